// The selection plane's merge: the combine modes and the feather's kernel
// values in tables, the fast paths of the feather against the kernel summed
// in full, and the bookkeeping (count and bounds) of recount and invert.
#include "docwindow/pixels/SelectionMask.h"

#include <gtest/gtest.h>

#include <stdint.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A plane of w x h with its area mask and scratch.
struct Planes {
    Planes(int32_t w, int32_t h)
        : selection(static_cast<size_t>(w) * h, 0), area(static_cast<size_t>(w) * h, 0),
          scratch(static_cast<size_t>(w) * h * 8 + static_cast<size_t>(w) * 16)
    {
        s.plane = selection.data();
        s.width = w;
        s.height = h;
    }
    // Rows of digits: '.' 0, '#' 255, 'a'..'z' 10..35 x 7 (soft values).
    static uint8_t Value(char c)
    {
        if (c == '#') return 255;
        if (c >= 'a' && c <= 'z') return static_cast<uint8_t>((c - 'a' + 10) * 7);
        return 0;
    }
    void Load(std::vector<uint8_t>& plane, const std::vector<std::string>& rows)
    {
        for (size_t y = 0; y < rows.size(); ++y)
            for (size_t x = 0; x < rows[y].size(); ++x) plane[y * s.width + x] = Value(rows[y][x]);
    }
    void LoadSelection(const std::vector<std::string>& rows)
    {
        Load(selection, rows);
        RecountSelectionPlane(s, true);
    }
    void Merge(const VMRect& rect, int32_t feather, int32_t mode)
    {
        MergeAreaIntoSelection(s, area.data(), rect, feather, mode, scratch.data(), scratch.size());
    }
    uint8_t At(int32_t x, int32_t y) const { return selection[static_cast<size_t>(y) * s.width + x]; }
    // Count and bounds recomputed from the bytes.
    void ExpectExact() const
    {
        int32_t count = 0, l = INT32_MAX, t = INT32_MAX, r = -1, b = -1;
        for (int32_t y = 0; y < s.height; ++y)
            for (int32_t x = 0; x < s.width; ++x) {
                if (!At(x, y)) continue;
                ++count;
                l = std::min(l, x);
                r = std::max(r, x);
                t = std::min(t, y);
                b = std::max(b, y);
            }
        EXPECT_EQ(s.count, count);
        if (count == 0) {
            EXPECT_TRUE(s.bounds.IsEmpty());
            EXPECT_EQ(s.bounds.left, 0);
            EXPECT_EQ(s.bounds.right, -1);
        } else {
            EXPECT_EQ(s.bounds.left, l);
            EXPECT_EQ(s.bounds.top, t);
            EXPECT_EQ(s.bounds.right, r);
            EXPECT_EQ(s.bounds.bottom, b);
        }
    }

    std::vector<uint8_t> selection;
    std::vector<uint8_t> area;
    std::vector<uint8_t> scratch;
    SelectionPlane s;
};

struct ModeCase {
    const char* name;
    int32_t mode;
    uint8_t before;  // the selection byte
    uint8_t area;    // the area byte
    uint8_t after;
};

TEST(SelectionMerge, CombineModeTable)
{
    // One pixel in the middle of a plane with a second selected pixel
    // elsewhere, so that replace visibly drops it and the others keep it.
    const ModeCase cases[] = {
        {"replace takes the area byte", kSelectReplace, 90, 40, 40},
        {"replace of a full pixel", kSelectReplace, 255, 40, 40},
        {"add sums", kSelectAdd, 90, 40, 130},
        {"add stops at 255", kSelectAdd, 200, 100, 255},
        {"add leaves a full pixel alone", kSelectAdd, 255, 100, 255},
        {"add to nothing", kSelectAdd, 0, 60, 60},
        {"subtract takes away", kSelectSubtract, 90, 40, 50},
        {"subtract stops at 0", kSelectSubtract, 40, 90, 0},
        {"subtract from nothing", kSelectSubtract, 0, 90, 0},
        {"area only changes nothing", kSelectAreaOnly, 90, 40, 90},
        {"an area byte of 0 changes nothing", kSelectAdd, 90, 0, 90},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Planes p(6, 5);
        p.selection[0] = 255;  // (0, 0), outside the merged rectangle
        p.selection[2 * 6 + 3] = c.before;
        RecountSelectionPlane(p.s, true);
        p.area[2 * 6 + 3] = c.area;
        p.Merge(VMRect(3, 2, 4, 3), 0, c.mode);
        EXPECT_EQ(p.At(3, 2), c.after);
        EXPECT_EQ(p.At(0, 0), c.mode == kSelectReplace ? 0 : 255);
        p.ExpectExact();
    }
}

TEST(SelectionMerge, SubtractShrinksTheBoundsAndAddNeverExceeds255)
{
    Planes p(8, 6);
    p.LoadSelection({
        "........",
        ".######.",
        ".#kkkk#.",
        ".######.",
        "........",
        "........",
    });
    // Take away the left half fully.
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 4; ++x) p.area[y * 8 + x] = 255;
    p.Merge(VMRect(0, 0, 4, 6), 0, kSelectSubtract);
    p.ExpectExact();
    EXPECT_EQ(p.s.bounds.left, 4);
    EXPECT_EQ(p.s.bounds.right, 6);
    // Add everywhere a soft value: full pixels stay 255, soft ones grow.
    for (uint8_t& a : p.area) a = 200;
    p.Merge(VMRect(0, 0, 8, 6), 0, kSelectAdd);
    p.ExpectExact();
    for (uint8_t v : p.selection) EXPECT_GE(v, 200);
    EXPECT_EQ(p.s.count, 48);
}

TEST(SelectionMerge, FeatherTable)
{
    // A single full area pixel at (4, 4) of a 9 x 9 plane.
    struct Row {
        int32_t feather;
        // Values at the offsets 0 .. 3 along a row from the centre, and at
        // (1, 1).
        int32_t along[4];
        int32_t diagonal;
    };
    // Feather 1: x = 1.0, d = 4, e = 3: five inner cells of 255 and four
    // corners of 2 x 255 / 3 = 170, sum 1955; one pixel of 255 gives
    // (255 x 255 + 127) / 1955 = 33 where it is an inner cell of the
    // kernel, (170 x 255 + 127) / 1955 = 22 where it is a corner.
    // Feather 2: x = 1.5, d = 6, e = 4, the 3 x 3 square all inner (m2 <=
    // 2): 255 x 255 + 127 over 9 x 255 = 28.
    // Feather 3: x = 2.0, d = 9, e = 5, half 2: inner m2 <= 4 (13 cells),
    // ring m2 = 5 (8 cells, 4 x 255 / 5 = 204) and 8 (4 cells, 255 / 5 =
    // 51): sum 3315 + 1632 + 204 = 5151; 255 / 5151 x 255 + 127 -> 12 on
    // inner cells, (204 x 255 + 127) / 5151 = 10 at (1, 2), 2 at (2, 2).
    const Row rows[] = {
        {0, {255, 0, 0, 0}, 0},
        {1, {33, 33, 0, 0}, 22},
        {2, {28, 28, 0, 0}, 28},
        {3, {12, 12, 12, 0}, 12},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.feather);
        Planes p(9, 9);
        p.area[4 * 9 + 4] = 255;
        p.Merge(VMRect(4, 4, 5, 5), row.feather, kSelectReplace);
        for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(p.At(4 + i, 4), row.along[i]) << "offset " << i;
        EXPECT_EQ(p.At(5, 5), row.diagonal);
        p.ExpectExact();
    }
    Planes p(9, 9);
    p.area[4 * 9 + 4] = 255;
    p.Merge(VMRect(4, 4, 5, 5), 3, kSelectReplace);
    EXPECT_EQ(p.At(5, 6), 10);
    EXPECT_EQ(p.At(6, 6), 2);
}

TEST(SelectionMerge, FeatherIgnoresAreaBytesOutsideTheRectangle)
{
    Planes p(12, 12);
    for (uint8_t& a : p.area) a = 255;
    // Only the middle 4 x 4 is merged: the bytes around it count 0.
    p.Merge(VMRect(4, 4, 8, 8), 4, kSelectReplace);
    p.ExpectExact();
    EXPECT_LT(p.At(4, 4), 255);
    EXPECT_GT(p.At(3, 3), 0);
    EXPECT_EQ(p.At(0, 0), 0);
    EXPECT_EQ(p.At(6, 6), FeatherValueAt(p.area.data(), 12, VMRect(4, 4, 8, 8), 4, 6, 6));
}

// The feather value as the merge describes it, term by term.
uint8_t LiteralFeather(const std::vector<uint8_t>& area, int32_t w, const VMRect& r, int32_t f, int32_t x, int32_t y)
{
    const int32_t n = f + 1, half = n >> 1;
    const double kx = n * 0.5;
    const int32_t d = static_cast<int32_t>((kx + 1) * (kx + 1)), e = d - static_cast<int32_t>(kx * kx);
    int64_t sum = 0, acc = 0;
    for (int32_t i = -half; i <= half; ++i)
        for (int32_t j = -half; j <= half; ++j) {
            const int32_t m2 = i * i + j * j;
            if (m2 >= d) continue;
            const int32_t xx = x + j, yy = y + i;
            const int32_t o = xx >= r.left && xx < r.right && yy >= r.top && yy < r.bottom ? area[yy * w + xx] : 0;
            if (static_cast<int32_t>(kx * kx) < m2) {
                sum += (d - m2) * 255 / e;
                acc += o * (d - m2) / e;
            } else {
                sum += 255;
                acc += o;
            }
        }
    return sum ? static_cast<uint8_t>((acc * 255 + 127) / sum) : 0;
}

// The fast paths (uniform squares known without the sum, the inner spans
// from prefix sums) give what the kernel summed in full gives, on masks of
// every kind and for feathers from 1 up.
TEST(SelectionMerge, FeatherFastPathsEqualTheFullKernel)
{
    uint32_t random = 12345;
    auto next = [&]() {
        random = random * 1103515245u + 12345u;
        return random >> 16;
    };
    for (int32_t feather : {1, 2, 3, 4, 7, 8, 13, 20}) {
        for (int32_t kind = 0; kind < 3; ++kind) {
            const int32_t w = 37, h = 29;
            Planes p(w, h);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    uint8_t v = 0;
                    if (kind == 0) v = (x - 18) * (x - 18) + (y - 14) * (y - 14) < 90 ? 255 : 0;  // a disc
                    if (kind == 1) v = next() % 3 == 0 ? 255 : 0;                                // speckles
                    if (kind == 2) v = static_cast<uint8_t>(next() % 256);                       // soft
                    p.area[y * w + x] = v;
                }
            const VMRect rect(3, 2, 33, 27);
            p.Merge(rect, feather, kSelectReplace);
            p.ExpectExact();
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    ASSERT_EQ(p.At(x, y), LiteralFeather(p.area, w, rect, feather, x, y))
                        << "feather " << feather << " kind " << kind << " at " << x << "," << y;
            // Without scratch the kernel is summed in full: the same.
            Planes q(w, h);
            q.area = p.area;
            MergeAreaIntoSelection(q.s, q.area.data(), rect, feather, kSelectReplace, nullptr, 0);
            EXPECT_EQ(q.selection, p.selection);
        }
    }
}

TEST(SelectionPlaneBookkeeping, InvertKeepsPartlySelectedPixelsAndCountsOnlyZerosAndFulls)
{
    Planes p(10, 4);
    p.LoadSelection({
        "..........",
        "..#k#.....",
        "..###.....",
        "..........",
    });
    const int32_t before = p.s.count;
    EXPECT_EQ(before, 6);
    InvertSelectionPlane(p.s, nullptr);
    p.ExpectExact();
    EXPECT_EQ(p.s.count, 40 - 5);  // the soft pixel stays selected
    EXPECT_EQ(p.At(3, 1), 255 - Planes::Value('k'));
    // Twice is the selection it was.
    InvertSelectionPlane(p.s, nullptr);
    p.ExpectExact();
    EXPECT_EQ(p.s.count, before);
    EXPECT_EQ(p.At(3, 1), Planes::Value('k'));
}

TEST(SelectionPlaneBookkeeping, InvertOfARectangleOnAnEmptySelection)
{
    Planes p(10, 6);
    const VMRect rect(2, 1, 6, 4);
    InvertSelectionPlane(p.s, &rect);
    p.ExpectExact();
    EXPECT_EQ(p.s.count, 12);
    EXPECT_EQ(p.s.bounds.left, 2);
    EXPECT_EQ(p.s.bounds.bottom, 3);
    InvertSelectionPlane(p.s, &rect);
    p.ExpectExact();
    EXPECT_EQ(p.s.count, 0);
}

TEST(SelectionPlaneBookkeeping, RecountFindsRowsWiderThanAWord)
{
    Planes p(70, 3);
    p.selection[1 * 70 + 9] = 1;
    p.selection[1 * 70 + 63] = 2;
    p.selection[2 * 70 + 64] = 3;
    p.selection[0 * 70 + 17] = 4;
    RecountSelectionPlane(p.s, true);
    p.ExpectExact();
    EXPECT_EQ(p.s.count, 4);
    // Within the bounds only.
    p.selection[1 * 70 + 65] = 9;
    RecountSelectionPlane(p.s, false);
    EXPECT_EQ(p.s.count, 4);
    ClearSelectionPlane(p.s);
    EXPECT_EQ(p.s.count, 0);
    EXPECT_EQ(p.selection[1 * 70 + 63], 0);
    EXPECT_EQ(p.selection[1 * 70 + 65], 9);  // outside the bounds it cleared
}

} // namespace
