// Scan conversion of closed outlines: the lasso's pixel fill takes in its
// boundary and exactly what it encloses; the start vertex and direction and
// the outlines on one line; the path fills' sub-pixel coverage (the right
// and bottom boundary sub-pixels left out, the 9-of-18 rule), the clip
// rectangle, and the offsets to the nearest reference points.
#include "docwindow/pixels/PolygonScan.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>

#include <algorithm>
#include <vector>

#include "core/vm/VMClassArray.h"
#include "raster/geometry/TQClip.h"

namespace {

// The closed 8-connected chain through the vertices, as the lasso builds it.
std::vector<VMPoint> Chain(const std::vector<VMPoint>& vertices)
{
    VMClassArray<VMPoint> chain;
    const size_t n = vertices.size();
    AppendLinePoints(chain, vertices[n - 1].x, vertices[n - 1].y, vertices[0].x, vertices[0].y, true);
    for (size_t i = 0; i + 1 < n; ++i)
        AppendLinePoints(chain, vertices[i].x, vertices[i].y, vertices[i + 1].x, vertices[i + 1].y, false);
    std::vector<VMPoint> out;
    for (int32_t i = 0; i + 1 < chain.GetCount(); ++i) out.push_back(*chain.ElementAt(i));
    return out;
}

// Boundary plus what it encloses: everything a 4-connected walk from
// outside the outline's box cannot reach without crossing the boundary.
std::vector<uint8_t> Enclosed(const std::vector<VMPoint>& chain, int32_t w, int32_t h)
{
    int32_t l = 0, t = 0, r = w - 1, b = h - 1;
    for (const VMPoint& p : chain) {
        l = std::min(l, p.x);
        t = std::min(t, p.y);
        r = std::max(r, p.x);
        b = std::max(b, p.y);
    }
    --l, --t, ++r, ++b;
    const int32_t pw = r - l + 1, ph = b - t + 1;
    std::vector<uint8_t> state(static_cast<size_t>(pw) * ph, 0);  // 1 boundary, 2 outside
    for (const VMPoint& p : chain) state[(p.y - t) * pw + p.x - l] = 1;
    std::vector<int32_t> stack = {0};
    state[0] = 2;
    while (!stack.empty()) {
        const int32_t i = stack.back();
        stack.pop_back();
        const int32_t x = i % pw, y = i / pw;
        const int32_t next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (const auto& n : next) {
            if (n[0] < 0 || n[0] >= pw || n[1] < 0 || n[1] >= ph) continue;
            const int32_t j = n[1] * pw + n[0];
            if (state[j]) continue;
            state[j] = 2;
            stack.push_back(j);
        }
    }
    std::vector<uint8_t> in(static_cast<size_t>(w) * h, 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) in[y * w + x] = state[(y - t) * pw + x - l] != 2 ? 255 : 0;
    return in;
}

TEST(PolygonFill, ARectangleOutlineSelectsTheRectangleWithItsBorder)
{
    const int32_t w = 20, h = 16;
    std::vector<uint8_t> area(w * h, 9);
    const std::vector<VMPoint> chain = Chain({VMPoint(3, 2), VMPoint(12, 2), VMPoint(12, 10), VMPoint(3, 10)});
    VMRect filled;
    ASSERT_EQ(FillChainArea(area.data(), w, h, static_cast<int32_t>(chain.size()), chain.data(), filled), 1);
    EXPECT_EQ(filled.left, 3);
    EXPECT_EQ(filled.top, 2);
    EXPECT_EQ(filled.right, 12);
    EXPECT_EQ(filled.bottom, 10);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const bool inside = x >= 3 && x <= 12 && y >= 2 && y <= 10;
            // Outside the bounds the plane is not touched.
            ASSERT_EQ(area[y * w + x], inside ? 255 : 9) << x << "," << y;
        }
}

TEST(PolygonFill, OutlinesTakeInTheirBoundaryAndWhatTheyEnclose)
{
    const int32_t w = 48, h = 40;
    uint32_t random = 99;
    auto next = [&](int32_t n) {
        random = random * 1664525u + 1013904223u;
        return static_cast<int32_t>((random >> 8) % static_cast<uint32_t>(n));
    };
    // Triangles, convex shapes and star shapes with vertices around a
    // centre in angle order, some reaching past the canvas.
    for (int32_t k = 0; k < 60; ++k) {
        std::vector<VMPoint> vertices;
        const int32_t corners = 3 + next(6);
        const int32_t cx = 10 + next(28), cy = 10 + next(20);
        for (int32_t i = 0; i < corners; ++i) {
            const double angle = (i + 0.15 + next(70) / 100.0) * 6.283185307179586 / corners;
            const double radius = k % 2 ? 14.0 : 6.0 + next(14);
            vertices.push_back(VMPoint(cx + static_cast<int32_t>(radius * cos(angle)),
                                       cy + static_cast<int32_t>(radius * sin(angle))));
        }
        if (k % 3 == 0) std::reverse(vertices.begin(), vertices.end());
        const std::vector<VMPoint> chain = Chain(vertices);
        std::vector<uint8_t> area(w * h, 0);
        VMRect filled;
        const int32_t drawn = FillChainArea(area.data(), w, h, static_cast<int32_t>(chain.size()), chain.data(), filled);
        const std::vector<uint8_t> expected = Enclosed(chain, w, h);
        if (drawn == 0) {
            for (uint8_t v : expected) ASSERT_EQ(v, 0);
            continue;
        }
        int32_t diffs = 0;
        for (int32_t i = 0; i < w * h; ++i) diffs += area[i] != expected[i];
        EXPECT_EQ(diffs, 0) << "shape " << k;
    }
}

// A sharp tip: the outline passes (35, 16) twice, once on each side of the
// tip. The pixel is the outline's own and stays inside (the parity of the
// two edges over it alone would leave it out).
TEST(PolygonFill, APixelTheOutlinePassesTwiceIsInside)
{
    const int32_t w = 40, h = 20;
    std::vector<uint8_t> area(w * h, 0);
    const std::vector<VMPoint> chain = Chain({VMPoint(28, 2), VMPoint(10, 0), VMPoint(36, 17)});
    int32_t passes = 0;
    for (const VMPoint& p : chain) passes += p.x == 35 && p.y == 16;
    ASSERT_EQ(passes, 2);
    VMRect filled;
    ASSERT_EQ(FillChainArea(area.data(), w, h, static_cast<int32_t>(chain.size()), chain.data(), filled), 1);
    EXPECT_EQ(area[16 * w + 35], 255);
    EXPECT_EQ(area[16 * w + 36], 0);
    EXPECT_EQ(area[17 * w + 36], 255);
    EXPECT_EQ(area, Enclosed(chain, w, h));
}

TEST(PolygonFill, AChainOnOneLineDrawsNothing)
{
    const int32_t w = 20, h = 10;
    std::vector<uint8_t> area(w * h, 5);
    for (const auto& ends : {std::vector<VMPoint>{VMPoint(2, 3), VMPoint(15, 3)},
                             std::vector<VMPoint>{VMPoint(4, 1), VMPoint(4, 8)},
                             std::vector<VMPoint>{VMPoint(1, 1), VMPoint(8, 8), VMPoint(4, 4)}}) {
        const std::vector<VMPoint> chain = Chain(ends);
        int32_t start;
        EXPECT_EQ(FindChainStart(static_cast<int32_t>(chain.size()), chain.data(), start), 0);
        VMRect filled;
        EXPECT_EQ(FillChainArea(area.data(), w, h, static_cast<int32_t>(chain.size()), chain.data(), filled), 0);
        EXPECT_TRUE(filled.IsEmpty());
    }
    for (uint8_t v : area) EXPECT_EQ(v, 5);
    // Fewer than three points, and an outline wholly outside the plane.
    const VMPoint two[2] = {VMPoint(1, 1), VMPoint(2, 2)};
    VMRect filled;
    EXPECT_EQ(FillChainArea(area.data(), w, h, 2, two, filled), 0);
    const std::vector<VMPoint> away = Chain({VMPoint(30, 2), VMPoint(40, 2), VMPoint(40, 8)});
    EXPECT_EQ(FillChainArea(area.data(), w, h, static_cast<int32_t>(away.size()), away.data(), filled), 0);
}

TEST(PolygonFill, StartVertexAndDirection)
{
    // Clockwise on the screen (y down) walks forward.
    const std::vector<VMPoint> clockwise = Chain({VMPoint(5, 2), VMPoint(9, 6), VMPoint(1, 6)});
    int32_t start;
    EXPECT_EQ(FindChainStart(static_cast<int32_t>(clockwise.size()), clockwise.data(), start), 1);
    EXPECT_EQ(clockwise[start].x, 5);
    EXPECT_EQ(clockwise[start].y, 2);
    std::vector<VMPoint> reversed(clockwise.rbegin(), clockwise.rend());
    EXPECT_EQ(FindChainStart(static_cast<int32_t>(reversed.size()), reversed.data(), start), -1);
    // A flat top: the leftmost of the topmost points; its neighbours lie on
    // one line with it until the search moves them apart.
    const std::vector<VMPoint> flat = Chain({VMPoint(2, 1), VMPoint(6, 1), VMPoint(6, 5), VMPoint(2, 5)});
    EXPECT_NE(FindChainStart(static_cast<int32_t>(flat.size()), flat.data(), start), 0);
    EXPECT_EQ(flat[start].x, 2);
    EXPECT_EQ(flat[start].y, 1);
}

TEST(PolygonEdges, RunsTurnWhereTheOutlineTouchesALineAndTurnsBack)
{
    // A triangle pointing up: its apex row holds one turning edge, the rows
    // below two crossing edges, the flat bottom one turning edge.
    const std::vector<VMPoint> chain = Chain({VMPoint(6, 1), VMPoint(10, 5), VMPoint(2, 5)});
    int32_t start;
    const int32_t direction = FindChainStart(static_cast<int32_t>(chain.size()), chain.data(), start);
    ASSERT_NE(direction, 0);
    ChainEdgeLists rows;
    ASSERT_TRUE(rows.Build(static_cast<int32_t>(chain.size()), chain.data(), start, direction, false, 0, 6));
    EXPECT_EQ(rows.Count(0), 0);
    ASSERT_EQ(rows.Count(1), 1);
    EXPECT_EQ(rows.Edges(1)[0].turning, 1);
    ASSERT_EQ(rows.Count(3), 2);
    EXPECT_EQ(rows.Edges(3)[0].first, 4);
    EXPECT_EQ(rows.Edges(3)[1].first, 8);
    EXPECT_EQ(rows.Edges(3)[0].turning, 0);
    ASSERT_EQ(rows.Count(5), 1);
    EXPECT_EQ(rows.Edges(5)[0].first, 2);
    EXPECT_EQ(rows.Edges(5)[0].last, 10);
    EXPECT_EQ(rows.Edges(5)[0].turning, 1);
}

// ---------------------------------------------------------------------------
// Sub-pixel coverage

struct Coverage {
    Coverage(int32_t w, int32_t h) : width(w), height(h), area(w * h, 99), offsets(2 * w * h, 12345) {}
    int32_t Run(const std::vector<VMPoint>& chain, const std::vector<VMPoint>& refs, const VMRect* clip, VMRect& out)
    {
        ChainCoverageJob job;
        job.area = area.data();
        job.offsets = offsets.data();
        job.width = width;
        job.height = height;
        job.count = static_cast<int32_t>(chain.size());
        job.chain = chain.data();
        job.referenceCount = static_cast<int32_t>(refs.size());
        job.references = refs.empty() ? nullptr : refs.data();
        job.clip = clip;
        return ScanConvertChainCoverage(job, out);
    }
    uint8_t At(int32_t x, int32_t y) const { return area[y * width + x]; }
    const int32_t* Pair(int32_t x, int32_t y) const { return &offsets[2 * (y * width + x)]; }
    int32_t width, height;
    std::vector<uint8_t> area;
    std::vector<int32_t> offsets;
};

// The sub-pixel rectangle (l, t)-(r, b) as a closed outline.
std::vector<VMPoint> SubRect(int32_t l, int32_t t, int32_t r, int32_t b)
{
    return Chain({VMPoint(l, t), VMPoint(r, t), VMPoint(r, b), VMPoint(l, b)});
}

TEST(PolygonCoverage, RectanglesCountTheirSubPixelsRowsThenColumns)
{
    // Sub-pixel rectangles with corners inside and on pixel edges.
    const int32_t rects[][4] = {{6, 6, 17, 17}, {6, 6, 15, 15}, {4, 7, 13, 11}, {1, 1, 2, 2}, {0, 0, 29, 5}};
    for (const auto& q : rects) {
        SCOPED_TRACE(::testing::Message() << q[0] << "," << q[1] << " " << q[2] << "," << q[3]);
        Coverage c(10, 8);
        VMRect out;
        ASSERT_EQ(c.Run(SubRect(q[0], q[1], q[2], q[3]), {}, nullptr, out), 0);
        EXPECT_EQ(out.left, q[0] / 3);
        EXPECT_EQ(out.top, q[1] / 3);
        EXPECT_EQ(out.right, std::min(9, (q[2] + 2) / 3));
        EXPECT_EQ(out.bottom, std::min(7, (q[3] + 2) / 3));
        for (int32_t y = out.top; y <= out.bottom; ++y)
            for (int32_t x = out.left; x <= out.right; ++x) {
                // The row pass covers [l, r) x [t, b], the column pass
                // [l, r] x [t, b).
                int32_t n = 0;
                for (int32_t sy = 3 * y; sy < 3 * y + 3; ++sy)
                    for (int32_t sx = 3 * x; sx < 3 * x + 3; ++sx) {
                        n += sx >= q[0] && sx < q[2] && sy >= q[1] && sy <= q[3];
                        n += sx >= q[0] && sx <= q[2] && sy >= q[1] && sy < q[3];
                    }
                ASSERT_EQ(c.At(x, y), std::min(n, 9) * 510 / 18) << x << "," << y;
                EXPECT_EQ(c.Pair(x, y)[0], INT32_MIN);
            }
    }
}

TEST(PolygonCoverage, AClipLargerThanTheShapeIsTheOutRectangle)
{
    Coverage c(12, 10);
    const VMRect clip(1, 1, 10, 8);
    VMRect out;
    const std::vector<VMPoint> refs = {VMPoint(12, 12)};
    ASSERT_EQ(c.Run(SubRect(12, 12, 20, 20), refs, &clip, out), 0);
    EXPECT_EQ(out.left, 1);
    EXPECT_EQ(out.top, 1);
    EXPECT_EQ(out.right, 10);
    EXPECT_EQ(out.bottom, 8);
    for (int32_t y = 1; y <= 8; ++y)
        for (int32_t x = 1; x <= 10; ++x) {
            const bool shape = x >= 4 && x <= 6 && y >= 4 && y <= 6;
            if (shape) continue;
            EXPECT_EQ(c.At(x, y), 0) << x << "," << y;
            EXPECT_EQ(c.Pair(x, y)[0], INT32_MIN) << x << "," << y;
        }
    // Outside the out rectangle nothing is written.
    EXPECT_EQ(c.At(0, 0), 99);
    EXPECT_EQ(c.Pair(11, 9)[0], 12345);
}

TEST(PolygonCoverage, EveryCoveredPixelPointsAtAReferencePoint)
{
    Coverage c(16, 14);
    // A diamond, with reference points on its outline.
    const std::vector<VMPoint> chain = Chain({VMPoint(24, 3), VMPoint(42, 21), VMPoint(24, 39), VMPoint(6, 21)});
    const std::vector<VMPoint> refs = {VMPoint(24, 3), VMPoint(42, 21), VMPoint(24, 39), VMPoint(6, 21)};
    VMRect out;
    ASSERT_EQ(c.Run(chain, refs, nullptr, out), 0);
    int32_t covered = 0;
    for (int32_t y = out.top; y <= out.bottom; ++y)
        for (int32_t x = out.left; x <= out.right; ++x) {
            const int32_t* pair = c.Pair(x, y);
            if (c.At(x, y) == 0) {
                EXPECT_EQ(pair[0], INT32_MIN);
                continue;
            }
            ++covered;
            ASSERT_NE(pair[0], INT32_MIN) << x << "," << y;
            // From one of the pixel's sub-pixels the offset reaches a
            // reference point.
            bool reaches = false;
            for (int32_t sy = 3 * y; sy < 3 * y + 3; ++sy)
                for (int32_t sx = 3 * x; sx < 3 * x + 3; ++sx)
                    for (const VMPoint& r : refs) reaches |= sx + pair[0] == r.x && sy + pair[1] == r.y;
            EXPECT_TRUE(reaches) << x << "," << y;
        }
    EXPECT_GT(covered, 40);
}

TEST(PolygonCoverage, NothingForAChainOnOneLine)
{
    Coverage c(8, 8);
    VMRect out;
    EXPECT_EQ(c.Run(Chain({VMPoint(1, 1), VMPoint(20, 20)}), {VMPoint(0, 0)}, nullptr, out), 0);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(c.At(3, 3), 99);
}

} // namespace
