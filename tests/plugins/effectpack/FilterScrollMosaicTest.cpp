// The scroll and mosaic filters: the scroll's rectangles and its wrap-around
// against the torus by definition (shifts smaller than, equal to and
// larger than the image), the vector data carried along; the mosaic's grid
// at the image's and the content's edges, its cell colours against their
// definition, and the cell sizes it refuses.
#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <algorithm>
#include <random>

#include "core/TQHeap.h"
#include "plugins/effectpack/FilterKernels.h"
#include "plugins/effectpack/ScrollFilterProcess.h"
#include "tests/plugins/effectpack/FilterTestSupport.h"

namespace {

using effectpack::FilterRect;
using filtertest::Image;
using filtertest::Same;

// Pixels that say where they came from (never transparent).
void Number(Image& image)
{
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            image.at(x, y) = TQColor64{uint16_t(x * 7 + 1), uint16_t(y * 11 + 1), uint16_t(x * y % 65280), 65280};
        }
    }
}

bool Equal(const FilterRect& a, const FilterRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The scroll through its job, as the host calls it.
struct ScrollRun {
    Image output;
    int32_t rect[4] = {0, 0, -1, -1};
    bool result = false;
};

ScrollRun Scroll(const Image& source, const FilterRect& s, int32_t moveX, int32_t moveY)
{
    effectpack::ScrollFilterProcess job;
    job.imageWidth = source.width;
    job.imageHeight = source.height;
    job.SetSetting(0, moveX);
    job.SetSetting(1, moveY);
    ScrollRun run;
    run.output = Image(source.width, source.height);
    const int32_t bounds[4] = {s.left, s.top, s.right, s.bottom};
    int32_t asNew = 0, index = 0;
    run.result = job.Execute(run.output.px.data(), run.rect, source.px.data(), bounds, nullptr, &asNew, &index);
    EXPECT_EQ(0, asNew);
    return run;
}

int64_t Wrap(int64_t c, int64_t n)
{
    const int64_t m = c % n;
    return m < 0 ? m + n : m;
}

} // namespace

// Shifts reduced to the image's side keep their sign; a multiple of the
// side moves nothing.
TEST(FilterScroll, ShiftsAreReducedModuloTheSide)
{
    struct Case {
        int64_t shift;
        int32_t side;
        int32_t reduced;
    } cases[] = {
        {10, 100, 10},   {99, 100, 99},     {100, 100, 0},          {-100, 100, 0},       {250, 100, 50},
        {-250, 100, -50}, {5119, 16, 15},   {-5119, 16, -15},       {INT32_MAX, 7, INT32_MAX % 7},
        {INT32_MIN, 7, INT32_MIN % 7},      {3, 1, 0},              {3, 0, 0},            {-3, -5, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.reduced, effectpack::ReduceScrollShift(c.shift, c.side)) << c.shift << " " << c.side;
    }
}

// The output rectangle: moved while it stays inside, moved back by the
// side when wholly beyond the edge, the whole side when it crosses it.
TEST(FilterScroll, Rectangles)
{
    struct Case {
        FilterRect source;
        int32_t dx, dy;
        FilterRect expected;
    } cases[] = {
        {{95, 0, 100, 10}, 10, 0, {5, 0, 10, 10}},     // wholly beyond the right edge
        {{0, 0, 100, 10}, 30, 0, {0, 0, 100, 10}},     // full width stays full width
        {{20, 30, 40, 50}, 0, 0, {20, 30, 40, 50}},    // no shift
        {{20, 30, 40, 50}, 10, -5, {30, 25, 50, 45}},  // inside
        {{80, 0, 95, 10}, 10, 0, {0, 0, 100, 10}},     // crosses the right edge
        {{0, 0, 10, 10}, -15, 0, {85, 0, 95, 10}},     // wholly beyond the left edge
        {{5, 0, 20, 10}, -10, 0, {0, 0, 100, 10}},     // crosses the left edge
        {{0, 70, 10, 80}, 0, 30, {0, 20, 10, 30}},     // wholly beyond the bottom edge (height 80)
        {{0, 60, 10, 75}, 0, 10, {0, 0, 10, 80}},      // crosses the bottom edge
        {{0, 0, 10, 5}, 0, -79, {0, 1, 10, 6}},        // wholly beyond the top edge
    };
    for (const Case& c : cases) {
        const FilterRect r = effectpack::ScrollFilterRect(c.source, c.dx, c.dy, 100, 80);
        EXPECT_TRUE(Equal(c.expected, r)) << c.dx << "," << c.dy << ": " << r.left << "," << r.top << ","
                                          << r.right << "," << r.bottom;
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.right, 100);
        EXPECT_LE(r.bottom, 80);
    }
}

// The picture is the content on the torus moved by the shift, whatever
// its size: every output pixel inside the rectangle whose source lies in
// the content is a copy of it, all others stay as handed in. Shifts
// smaller than, equal to and larger than the image (a batch's shift on a
// small document), negative ones and the extremes of int32.
TEST(FilterScroll, WrapAroundMatchesTheTorus)
{
    std::mt19937 random(56);
    struct Size {
        int32_t width, height;
        FilterRect source;
    } sizes[] = {
        {17, 11, {0, 0, 17, 11}}, {17, 11, {3, 2, 12, 9}}, {17, 11, {10, 0, 17, 4}}, {1, 5, {0, 1, 1, 4}},
        {40, 3, {0, 0, 40, 3}},
    };
    const int64_t shifts[] = {0, 1, -1, 5, -6, 16, 17, -17, 39, 40, 41, -80, 5119, -5119, INT32_MAX, INT32_MIN};
    for (const Size& z : sizes) {
        Image src(z.width, z.height);
        filtertest::Randomize(src, random);
        for (int64_t sx : shifts) {
            for (int64_t sy : {int64_t(0), int64_t(3), int64_t(-12), int64_t(z.height), int64_t(5119)}) {
                const ScrollRun run = Scroll(src, z.source, int32_t(sx), int32_t(sy));
                ASSERT_TRUE(run.result);
                const FilterRect o = {run.rect[0], run.rect[1], run.rect[2], run.rect[3]};
                ASSERT_TRUE(o.left >= 0 && o.top >= 0 && o.right <= z.width && o.bottom <= z.height)
                    << sx << "," << sy;
                for (int32_t y = 0; y < z.height; ++y) {
                    for (int32_t x = 0; x < z.width; ++x) {
                        const int32_t fx = int32_t(Wrap(x - sx, z.width)), fy = int32_t(Wrap(y - sy, z.height));
                        const bool fromContent = fx >= z.source.left && fx < z.source.right &&
                                                 fy >= z.source.top && fy < z.source.bottom;
                        const TQColor64 expected = fromContent ? src.at(fx, fy) : TQColor64{0, 0, 0, 0};
                        ASSERT_TRUE(Same(expected, run.output.at(x, y)))
                            << z.width << "x" << z.height << " shift " << sx << "," << sy << " at " << x << ","
                            << y;
                        if (fromContent) {
                            ASSERT_TRUE(x >= o.left && x < o.right && y >= o.top && y < o.bottom)
                                << "a written pixel outside the output rectangle";
                        }
                    }
                }
            }
        }
    }
}

// A shift of the image's side (or a multiple) copies the content in place,
// as no shift does; a shift larger than the image gives the picture of its
// remainder, with the same rectangle.
TEST(FilterScroll, ShiftsOfTheSideAndBeyond)
{
    Image src(100, 60);
    Number(src);
    const FilterRect s = {95, 10, 100, 20};
    const ScrollRun none = Scroll(src, s, 0, 0);
    for (const int32_t shift : {100, -100, 300}) {
        const ScrollRun run = Scroll(src, s, shift, 60);
        EXPECT_EQ(95, run.rect[0]);
        EXPECT_EQ(100, run.rect[2]);
        EXPECT_EQ(0, memcmp(none.output.px.data(), run.output.px.data(), none.output.px.size() * sizeof(TQColor64)));
    }
    const ScrollRun small = Scroll(src, s, 10, 0);
    const ScrollRun large = Scroll(src, s, 5110, 0);  // 5110 = 51 x 100 + 10
    EXPECT_EQ(5, large.rect[0]);
    EXPECT_EQ(10, large.rect[2]);
    EXPECT_EQ(0, memcmp(small.output.px.data(), large.output.px.data(), small.output.px.size() * sizeof(TQColor64)));
    EXPECT_TRUE(Same(src.at(95, 10), large.output.at(5, 10)));
}

// KeepPath carries the vector data along by the shift the pixels moved
// (not wrapped); without it nothing is moved and the answer is false.
TEST(FilterScroll, AdjustLocate)
{
    effectpack::ScrollFilterProcess job;
    job.imageWidth = 100;
    job.imageHeight = 80;
    job.SetSetting(0, 3);
    job.SetSetting(1, -4);
    double x = 10.5, y = 20.25;
    EXPECT_FALSE(job.AdjustLocate(&x, &y));
    EXPECT_EQ(10.5, x);
    EXPECT_EQ(20.25, y);
    job.SetSetting(2, 1);
    EXPECT_TRUE(job.AdjustLocate(&x, &y));
    EXPECT_EQ(13.5, x);
    EXPECT_EQ(16.25, y);
    // Near the edge the point leaves the image rather than wrapping.
    x = 99;
    y = 1;
    EXPECT_TRUE(job.AdjustLocate(&x, &y));
    EXPECT_EQ(102, x);
    EXPECT_EQ(-3, y);
    // A shift larger than the image moves the data as far as the pixels.
    job.SetSetting(0, 203);
    job.SetSetting(1, -84);
    x = 10.5;
    y = 20.25;
    EXPECT_TRUE(job.AdjustLocate(&x, &y));
    EXPECT_EQ(13.5, x);
    EXPECT_EQ(16.25, y);
}

namespace {

// The mosaic by its definition: cell (i, j) of the grid from the image's
// corner, cut to the rectangle; colour = floor(sum of colour x alpha / sum
// of alpha), alpha = floor(sum of alpha / cell area); a cell without alpha
// unwritten.
void ReferenceMosaic(Image& out, const Image& src, const FilterRect& r, int32_t cw, int32_t ch)
{
    for (int32_t y = r.top; y < r.bottom; ++y) {
        for (int32_t x = r.left; x < r.right; ++x) {
            const int64_t x0 = std::max<int64_t>(int64_t(x) / cw * cw, r.left);
            const int64_t x1 = std::min<int64_t>((int64_t(x) / cw + 1) * cw, r.right);
            const int64_t y0 = std::max<int64_t>(int64_t(y) / ch * ch, r.top);
            const int64_t y1 = std::min<int64_t>((int64_t(y) / ch + 1) * ch, r.bottom);
            uint64_t sr = 0, sg = 0, sb = 0, sa = 0;
            for (int64_t v = y0; v < y1; ++v) {
                for (int64_t u = x0; u < x1; ++u) {
                    const TQColor64& p = src.at(int32_t(u), int32_t(v));
                    sr += uint64_t(p.r) * p.a;
                    sg += uint64_t(p.g) * p.a;
                    sb += uint64_t(p.b) * p.a;
                    sa += p.a;
                }
            }
            if (sa == 0) continue;
            const uint64_t area = uint64_t(x1 - x0) * uint64_t(y1 - y0);
            out.at(x, y) = TQColor64{uint16_t(sr / sa), uint16_t(sg / sa), uint16_t(sb / sa), uint16_t(sa / area)};
        }
    }
}

} // namespace

// The grid starts at the image's corner, not at the content: with cells 10
// wide, content from column 15 gives cells 15..19, 20..29, 30..39; the last
// cell and the last band end at the content's edge.
TEST(FilterMosaic, GridIsAlignedToTheImage)
{
    Image src(64, 40), out(64, 40);
    Number(src);
    const FilterRect s = {15, 7, 43, 33};
    ASSERT_TRUE(effectpack::MosaicCells(out.px.data(), src.px.data(), 64, s, 10, 8, nullptr));
    // Cell boundaries: where a pixel differs from its left or upper
    // neighbour inside the content.
    std::vector<int32_t> columns, rows;
    for (int32_t x = s.left + 1; x < s.right; ++x) {
        if (!Same(out.at(x, s.top), out.at(x - 1, s.top))) columns.push_back(x);
    }
    for (int32_t y = s.top + 1; y < s.bottom; ++y) {
        if (!Same(out.at(s.left, y), out.at(s.left, y - 1))) rows.push_back(y);
    }
    EXPECT_EQ((std::vector<int32_t>{20, 30, 40}), columns);
    EXPECT_EQ((std::vector<int32_t>{8, 16, 24, 32}), rows);
    // Nothing outside the content is written.
    for (int32_t y = 0; y < 40; ++y) {
        for (int32_t x = 0; x < 64; ++x) {
            if (x >= s.left && x < s.right && y >= s.top && y < s.bottom) continue;
            ASSERT_TRUE(Same(TQColor64{0, 0, 0, 0}, out.at(x, y))) << x << "," << y;
        }
    }
    // The cut cell at the content's corner averages its own 5 x 1 pixels.
    Image expected(64, 40);
    ReferenceMosaic(expected, src, s, 10, 8);
    EXPECT_TRUE(Same(expected.at(15, 7), out.at(19, 7)));
}

// Random layers, cells of every shape (one pixel, thin, larger than the
// image), rectangles at the edges: the cells' colours are their
// definition's, bit for bit.
TEST(FilterMosaic, MatchesItsDefinition)
{
    std::mt19937 random(209);
    struct Case {
        int32_t width, height;
        FilterRect source;
        int32_t cw, ch;
    } cases[] = {
        {31, 23, {0, 0, 31, 23}, 1, 1},  {31, 23, {0, 0, 31, 23}, 4, 3},    {31, 23, {5, 2, 29, 21}, 7, 7},
        {31, 23, {0, 5, 9, 23}, 1, 23},  {31, 23, {3, 3, 4, 4}, 10, 10},    {31, 23, {0, 0, 31, 23}, 31, 23},
        {31, 23, {2, 1, 31, 23}, 5120, 5120}, {1, 9, {0, 0, 1, 9}, 2, 4}, {40, 3, {12, 0, 40, 3}, 16, 1},
    };
    for (const Case& c : cases) {
        Image src(c.width, c.height);
        filtertest::Randomize(src, random);
        Image out(c.width, c.height), expected(c.width, c.height);
        ASSERT_TRUE(effectpack::MosaicCells(out.px.data(), src.px.data(), c.width, c.source, c.cw, c.ch, nullptr));
        ReferenceMosaic(expected, src, c.source, c.cw, c.ch);
        for (size_t i = 0; i < out.px.size(); ++i) {
            ASSERT_TRUE(Same(expected.px[i], out.px[i])) << c.cw << "x" << c.ch << " pixel " << i;
        }
    }
}

// Content smaller than one cell becomes one cell over exactly the content;
// cells of one pixel keep every pixel; a checkerboard of opaque red and
// transparent pixels becomes red at half the alpha; a uniform opaque
// cell keeps its colour and alpha exactly; a cell without alpha stays
// transparent.
TEST(FilterMosaic, Cells)
{
    {
        Image src(50, 50), out(50, 50);
        Number(src);
        const FilterRect s = {12, 13, 17, 16};
        ASSERT_TRUE(effectpack::MosaicCells(out.px.data(), src.px.data(), 50, s, 20, 20, nullptr));
        for (int32_t y = 0; y < 50; ++y) {
            for (int32_t x = 0; x < 50; ++x) {
                const bool inside = x >= 12 && x < 17 && y >= 13 && y < 16;
                EXPECT_EQ(inside, out.at(x, y).a != 0) << x << "," << y;
                if (inside) {
                    EXPECT_TRUE(Same(out.at(12, 13), out.at(x, y)));
                }
            }
        }
    }
    {
        std::mt19937 random(1);
        Image src(20, 10), out(20, 10);
        filtertest::Randomize(src, random);
        ASSERT_TRUE(effectpack::MosaicCells(out.px.data(), src.px.data(), 20, FilterRect{0, 0, 20, 10}, 1, 1, nullptr));
        for (size_t i = 0; i < src.px.size(); ++i) {
            if (src.px[i].a == 0) {
                EXPECT_TRUE(Same(TQColor64{0, 0, 0, 0}, out.px[i]));
            } else {
                EXPECT_TRUE(Same(src.px[i], out.px[i])) << i;
            }
        }
    }
    {
        Image src(8, 8), out(8, 8);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
                if ((x + y) % 2 == 0) src.at(x, y) = TQColor64{65280, 0, 0, 65280};
        ASSERT_TRUE(effectpack::MosaicCells(out.px.data(), src.px.data(), 8, FilterRect{0, 0, 8, 8}, 4, 4, nullptr));
        EXPECT_TRUE(Same(TQColor64{65280, 0, 0, 32640}, out.at(0, 0)));
        EXPECT_TRUE(Same(TQColor64{65280, 0, 0, 32640}, out.at(7, 7)));
    }
    {
        const TQColor64 colour = {1234, 56789, 255, 65280};
        Image src(30, 30, colour), out(30, 30);
        src.Fill(FilterRect{0, 0, 10, 10}, TQColor64{9, 9, 9, 0});
        ASSERT_TRUE(effectpack::MosaicCells(out.px.data(), src.px.data(), 30, FilterRect{0, 0, 30, 30}, 10, 7, nullptr));
        EXPECT_TRUE(Same(colour, out.at(29, 29)));
        EXPECT_TRUE(Same(colour, out.at(15, 3)));
        EXPECT_TRUE(Same(TQColor64{0, 0, 0, 0}, out.at(3, 3)));  // no alpha in the cell: not written
    }
}

// A cell side below 1 is refused before anything is divided or written;
// so is a job that never had its cells set; working memory refused fails
// the run.
TEST(FilterMosaic, RefusedCellSizes)
{
    Image src(16, 16, TQColor64{100, 200, 300, 65280});
    for (const int32_t cw : {0, -1, INT32_MIN}) {
        Image out(16, 16);
        EXPECT_FALSE(effectpack::MosaicCells(out.px.data(), src.px.data(), 16, FilterRect{0, 0, 16, 16}, cw, 4, nullptr));
        EXPECT_FALSE(effectpack::MosaicCells(out.px.data(), src.px.data(), 16, FilterRect{0, 0, 16, 16}, 4, cw, nullptr));
        for (const TQColor64& p : out.px) ASSERT_TRUE(Same(TQColor64{0, 0, 0, 0}, p));
    }
    effectpack::MosaicFilterProcess job;
    job.imageWidth = 16;
    job.imageHeight = 16;
    Image out(16, 16);
    int32_t rect[4] = {0, 0, -1, -1};
    const int32_t bounds[4] = {0, 0, 16, 16};
    int32_t asNew = 0, index = 0;
    EXPECT_FALSE(job.Execute(out.px.data(), rect, src.px.data(), bounds, nullptr, &asNew, &index));
    EXPECT_EQ(-1, rect[2]);
    // An empty layer is still nothing to do.
    EXPECT_TRUE(job.Execute(out.px.data(), rect, src.px.data(), nullptr, nullptr, &asNew, &index));

    TQHeap tiny(16);
    EXPECT_FALSE(effectpack::MosaicCells(out.px.data(), src.px.data(), 16, FilterRect{0, 0, 16, 16}, 1, 1, &tiny));
    for (const TQColor64& p : out.px) ASSERT_TRUE(Same(TQColor64{0, 0, 0, 0}, p));
}
