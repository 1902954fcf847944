// Shrinking and expanding the selection: the geometry of bands and
// rectangles, the canvas border, and the kernels against the method as the
// design states it step by step (column records, distances searched
// column by column, the edge spread cell by cell, every window summed), on
// hard and soft selections: the map bit for bit, the result byte for byte.
#include "docwindow/pixels/SelectionDistance.h"

#include <gtest/gtest.h>

#include "docwindow/pixels/SelectionDistance_p.h"

#include <math.h>
#include <stdint.h>

#include <algorithm>
#include <vector>

namespace {

// A test plane with all the buffers a kernel call needs: the selection to read, the area to write
// and the scratch memory. The area starts at 77, so a pixel that a kernel left alone can be told
// from one it set to 0 or 255.
struct Canvas {
    Canvas(int32_t w, int32_t h)
        : width(w), height(h), selection(static_cast<size_t>(w) * h, 0), area(static_cast<size_t>(w) * h, 77),
          scratch(DistanceScratchBytes(w, h))
    {
    }
    void Fill(int32_t l, int32_t t, int32_t r, int32_t b, uint8_t v)  // inclusive
    {
        for (int32_t y = t; y <= b; ++y)
            for (int32_t x = l; x <= r; ++x) selection[static_cast<size_t>(y) * width + x] = v;
    }
    // Returns the smallest rectangle around the nonzero pixels, with right and bottom inclusive,
    // or the default rectangle when nothing is selected. Any nonzero byte counts, so a soft value
    // of 1 widens the bounds as much as 255 does.
    VMRect Bounds() const
    {
        VMRect b;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                if (!selection[static_cast<size_t>(y) * width + x]) continue;
                // The first selected pixel seeds the rectangle. Without it the minimum and maximum
                // below would start from the default rectangle's own coordinates.
                if (b.IsEmpty()) b = VMRect(x, y, x, y);
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
        return b;
    }
    // The job holds plain pointers into this canvas's vectors and the bounds as they are at this
    // call. The canvas must outlive the job, and a job made before the selection changes has old
    // bounds and must be made again.
    SelectionDistanceJob Job(int32_t radius)
    {
        SelectionDistanceJob job;
        job.selection = selection.data();
        job.area = area.data();
        job.width = width;
        job.height = height;
        job.bounds = Bounds();
        job.radius = radius;
        job.scratch = scratch.data();
        job.scratchBytes = scratch.size();
        return job;
    }
    uint8_t Area(int32_t x, int32_t y) const { return area[static_cast<size_t>(y) * width + x]; }
    // The distance map lies at the start of the scratch memory, one double per canvas pixel and
    // indexed with the full canvas width, not the region's. It holds the map only after
    // BuildDistanceMap has run on a job of this canvas.
    const double* Map() const { return reinterpret_cast<const double*>(scratch.data()); }

    int32_t width, height;
    std::vector<uint8_t> selection;
    std::vector<uint8_t> area;
    std::vector<uint8_t> scratch;
};

// ---------------------------------------------------------------------------
// The method step by step.

struct Literal {
    Literal(const Canvas& c, int32_t radius, bool grow) : canvas(c), a(radius), expand(grow)
    {
        // About 14482, far above any distance on these canvases. In the map, plus big marks an
        // inside pixel whose distance is still to be found and minus big a pixel that is not
        // selected.
        big = sqrt(209715200.0);
        const VMRect b = c.Bounds();
        bl = b.left, bt = b.top, br = b.right, bb = b.bottom;
        l = bl, t = bt, r = br, bo = bb;
        // Only expanding can select pixels beyond the bounds, so only then does the region grow by
        // the radius, cut at the canvas. All four limits are inclusive here, unlike the region the
        // kernels return.
        if (expand) {
            l = std::max(0, bl - a);
            t = std::max(0, bt - a);
            r = std::min(c.width - 1, br + a);
            bo = std::min(c.height - 1, bb + a);
        }
        map.assign(static_cast<size_t>(c.width) * c.height, 0.0);
        out.assign(static_cast<size_t>(c.width) * c.height, 0);
        // The map value of an edge pixel. An inside pixel gets its distance to the nearest edge
        // pixel on top of this: with radius 3, a pixel 2 away from the edge holds 4 when shrinking
        // and 6 when expanding.
        edge = expand ? a + 1.0 : a - 1.0;
        Build();
    }
    uint8_t S(int32_t x, int32_t y) const { return canvas.selection[static_cast<size_t>(y) * canvas.width + x]; }
    double& M(int32_t x, int32_t y) { return map[static_cast<size_t>(y) * canvas.width + x]; }

    void Build()
    {
        // Step 3: the map.
        for (int32_t y = t; y <= bo; ++y)
            for (int32_t x = l; x <= r; ++x) {
                double v = -big;
                // The bounds are tested before the selection is read, as an expanded region has
                // pixels outside them.
                if (x >= bl && x <= br && y >= bt && y <= bb && S(x, y)) {
                    // A pixel on the bounds is an edge pixel without a look at its neighbours.
                    // This also keeps the four reads on the next line inside the canvas when the
                    // selection touches its border.
                    const bool border = x == bl || x == br || y == bt || y == bb;
                    const bool open = border || !S(x - 1, y) || !S(x + 1, y) || !S(x, y - 1) || !S(x, y + 1);
                    v = open ? edge : big;
                }
                M(x, y) = v;
            }
        // Step 4: records and distances row by row (expand: the spread).
        const int32_t w = r - l + 1;
        // Steps from an inside pixel to the nearest edge pixel in each of the four directions, one
        // entry per column. Left and right are carried along a row, up and down from one row to
        // the next, and 0 means that the pixel is not an inside one.
        std::vector<int32_t> left(w), up(w), right(w), down(w);
        for (int32_t y = t; y <= bo; ++y) {
            for (int32_t x = l; x <= r; ++x) {
                const int32_t i = x - l;
                // Edge and unselected pixels clear their records, which makes the next inside
                // pixel in the row or column search afresh instead of counting on from an old run.
                if (M(x, y) != big) {
                    left[i] = up[i] = right[i] = down[i] = 0;
                    // The exact comparison of doubles holds because edge pixels were assigned this
                    // very value. Inside pixels end at least 1 above it and spread values stay
                    // below it, so neither can be mistaken for an edge pixel.
                    if (expand && M(x, y) == a + 1.0) Spread(x, y);
                    continue;
                }
                // The left neighbour is an inside pixel too, so the same two edge pixels enclose
                // both: one step further from the left one, one step nearer to the right one.
                if (x > l && left[i - 1] > 0) {
                    left[i] = left[i - 1] + 1;
                    right[i] = right[i - 1] - 1;
                } else {
                    // This search ends on an edge pixel before it leaves the region: the
                    // neighbours of an inside pixel are all selected, and selected pixels on the
                    // bounds are edge pixels.
                    int32_t c = x - 1;
                    while (c >= l && M(c, y) != edge) --c;
                    left[i] = x - c;
                    c = x + 1;
                    while (c <= r && M(c, y) != edge) ++c;
                    right[i] = c - x;
                }
                // At this point up[i] still holds the record of the row above, since this row has
                // not written it yet. A value above 0 means that the pixel above was an inside one
                // and its column run goes on.
                if (y > t && up[i] > 0) {
                    up[i] = up[i] + 1;
                    down[i] = down[i] - 1;
                } else {
                    int32_t c = y - 1;
                    while (c >= t && M(x, c) != edge) --c;
                    up[i] = y - c;
                    c = y + 1;
                    while (c <= bo && M(x, c) != edge) ++c;
                    down[i] = c - y;
                }
            }
            // The distances need a second pass over the row, because each one reads the up and
            // down records of columns on both sides, and those to the right are not ready during
            // the first pass.
            for (int32_t x = l; x <= r; ++x) {
                const int32_t i = x - l;
                if (M(x, y) != big) continue;
                // The nearest edge pixel straight along the row or column gives an upper limit m.
                // Something closer can only lie in a column fewer than m steps away, and those
                // columns are all inside pixels in this row, so their records are valid.
                const int32_t m = std::min(std::min(left[i], right[i]), std::min(up[i], down[i]));
                int64_t best = static_cast<int64_t>(m) * m;
                for (int32_t dx = 1 - m; dx <= m - 1; ++dx) {
                    // Each column offers its nearest edge pixel above or below this row. With m =
                    // 3 the best starts at 9; a column one step aside with an edge pixel 2 rows
                    // away gives 1 + 4 = 5, so the distance becomes the root of 5.
                    const int64_t v = std::min(up[i + dx], down[i + dx]);
                    best = std::min(best, static_cast<int64_t>(dx) * dx + v * v);
                }
                M(x, y) = std::min(M(x, y), sqrt(static_cast<double>(best)) + edge);
            }
        }
    }
    // Raises the unselected pixels around one edge pixel to a + 1 minus their distance from it. As
    // the maximum is kept, each ends with the value from its nearest edge pixel, whatever the
    // order of the calls. With a = 3, a pixel 2 away gets 2, and one 4 away stays at minus big.
    void Spread(int32_t x, int32_t y)
    {
        for (int32_t j = y - a; j <= y + a; ++j)
            for (int32_t i = x - a; i <= x + a; ++i) {
                if (i < l || i > r || j < t || j > bo) continue;
                const int32_t d2 = (i - x) * (i - x) + (j - y) * (j - y);
                // Values of a + 1 and more belong to selected pixels, whether their distance is
                // already found or still big. Skipping them is what allows the spread to run in
                // between the distance searches.
                if (M(i, j) >= a + 1.0 || d2 >= (a + 1) * (a + 1)) continue;
                M(i, j) = std::max(M(i, j), (a + 1) - sqrt(static_cast<double>(d2)));
            }
    }
    // Step 5.
    void Shrink()
    {
        for (int32_t y = t; y <= bo; ++y)
            for (int32_t x = l; x <= r; ++x) {
                const double u = M(x, y);
                out[static_cast<size_t>(y) * canvas.width + x] = 0;
                if (!(u > a - 1.0) || u == edge) continue;  // interior pixels only
                // For a = 3 and a pixel 3 from the edge, u is 5 and the range is 1.5 up to 3,
                // which takes in the edge value 2. A pixel only 2 from the edge has u = 4 and the
                // range 0.5 up to 2, which just leaves the edge out, so it becomes 0.
                const double lo = u - a - 0.5, hi = lo + 1.5;
                int64_t total = 0, weights = 0;
                for (int32_t j = y - a; j <= y + a; ++j)
                    for (int32_t i = x - a; i <= x + a; ++i) {
                        if (i < l || i > r || j < t || j > bo) continue;
                        const int32_t d2 = (i - x) * (i - x) + (j - y) * (j - y);
                        const double v = M(i, j);
                        if (d2 >= (a + 1) * (a + 1) || v < lo || v >= hi) continue;
                        // The weights times 2a + 1.
                        const int32_t wgt = d2 > a * a ? (a + 1) * (a + 1) - d2 : 2 * a + 1;
                        // The whole weights make this an integer sum with a truncating division.
                        // Inside the radius the weight is 2a + 1, and it falls off between a and a
                        // + 1: for a = 2, a squared distance of 5 weighs 9 - 5 = 4 against the
                        // full 5.
                        total += S(i, j) * wgt;
                        weights += wgt;
                    }
                if (weights > 0) out[static_cast<size_t>(y) * canvas.width + x] = static_cast<uint8_t>(total / weights);
            }
    }
    // Gives each pixel the spread has reached, and each selected one, a weighted mean of selected
    // values near it. The map value d sets how deep into the selection the mean may look: the
    // further out a pixel lies, the closer to the edge its sources are.
    void Expand()
    {
        for (int32_t y = t; y <= bo; ++y)
            for (int32_t x = l; x <= r; ++x) {
                const double d = M(x, y);
                out[static_cast<size_t>(y) * canvas.width + x] = 0;
                // Pixels out of reach still hold minus big. The test also keeps d away from zero,
                // as it is a divisor below.
                if (d < 1e-6) continue;
                double total = 0, weights = 0;
                for (int32_t j = y - a; j <= y + a; ++j)
                    for (int32_t i = x - a; i <= x + a; ++i) {
                        if (i < l || i > r || j < t || j > bo) continue;
                        const int32_t d2 = (i - x) * (i - x) + (j - y) * (j - y);
                        const double v = M(i, j);
                        // Only selected pixels have values of a + 1 or more, so unselected ones
                        // never dilute the mean.
                        if (d2 >= (a + 1) * (a + 1) || v < a + 1.0 || v >= d + a + 1.0) continue;
                        // The weight rises with the square of the depth up to 1. For a = 3 and a
                        // pixel 1 outside the edge, d is 3: an edge pixel (4) weighs 1/9, the next
                        // depth (5) 4/9, depth 6 weighs 1, and 7 is already beyond the limit.
                        const double f = v >= d + a ? 1.0 : ((v - a) / d) * ((v - a) / d);
                        const double wgt = d2 <= a * a ? f : ((a + 1.0) * (a + 1) - d2) / (2.0 * a + 1) * f;
                        total += S(i, j) * wgt;
                        weights += wgt;
                    }
                if (weights > 1e-6) {
                    // The cast truncates, so a mean that should be a whole number but came out a
                    // hair lower would lose one. The small addition prevents that, and the clamp
                    // keeps the result within a byte.
                    const double v = total / weights + 1e-9;
                    out[static_cast<size_t>(y) * canvas.width + x] = static_cast<uint8_t>(v >= 255 ? 255 : v);
                }
            }
    }

    const Canvas& canvas;
    int32_t a;
    bool expand;
    double big, edge;
    int32_t bl, bt, br, bb, l, t, r, bo;
    std::vector<double> map;
    std::vector<uint8_t> out;
};

// Random blobs, hard or with soft values, on a canvas with room around.
Canvas MakeSelection(uint32_t seed, int32_t kind)
{
    // The generator is seeded by the caller, so a seed named in a failure trace brings back the
    // same selection.
    Canvas c(46, 38);
    uint32_t random = seed;
    auto next = [&](int32_t n) {
        random = random * 1664525u + 1013904223u;
        return static_cast<int32_t>((random >> 8) % static_cast<uint32_t>(n));
    };
    const int32_t blobs = 1 + next(4);
    for (int32_t k = 0; k < blobs; ++k) {
        const int32_t cx = 8 + next(30), cy = 8 + next(22), rad = 2 + next(9);
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x) {
                const int32_t d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                if (d2 > rad * rad) continue;
                uint8_t v = 255;
                // Kind 1 softens the outer two pixels of a blob to 40..239, kind 2 gives every
                // pixel 1..255, and kind 0 stays hard. None of the values is 0, so softness alone
                // never opens a hole.
                if (kind == 1 && d2 > (rad - 2) * (rad - 2)) v = static_cast<uint8_t>(40 + next(200));
                if (kind == 2) v = static_cast<uint8_t>(1 + next(255));
                c.selection[static_cast<size_t>(y) * c.width + x] = v;
            }
    }
    // A few holes and specks.
    for (int32_t k = 0; k < 6; ++k) c.selection[static_cast<size_t>(2 + next(34)) * c.width + 2 + next(42)] ^= 255;
    return c;
}

// Compares the map first and the area bytes after it, so a failure shows which of the two stages
// went wrong.
TEST(SelectionDistance, KernelsFollowTheMethodOnHardAndSoftSelections)
{
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        for (int32_t kind = 0; kind < 3; ++kind) {
            for (int32_t radius : {1, 2, 3, 5, 9}) {
                for (bool expand : {false, true}) {
                    SCOPED_TRACE(::testing::Message() << "seed " << seed << " kind " << kind << " radius " << radius
                                                      << (expand ? " expand" : " shrink"));
                    Canvas c = MakeSelection(seed, kind);
                    if (c.Bounds().IsEmpty()) continue;
                    Literal literal(c, radius, expand);
                    SelectionDistanceJob job = c.Job(radius);
                    VMRect region;
                    ASSERT_TRUE(BuildDistanceMap(job, expand, region));
                    EXPECT_EQ(region.left, literal.l);
                    EXPECT_EQ(region.top, literal.t);
                    // The kernels return a region with right and bottom exclusive, while the
                    // reference keeps the last column and row.
                    EXPECT_EQ(region.right, literal.r + 1);
                    EXPECT_EQ(region.bottom, literal.bo + 1);
                    int32_t mapDiffs = 0;
                    // The map is read before the area kernel is handed the same scratch memory.
                    for (int32_t y = region.top; y < region.bottom; ++y)
                        for (int32_t x = region.left; x < region.right; ++x)
                            if (c.Map()[static_cast<size_t>(y) * c.width + x] != literal.M(x, y)) ++mapDiffs;
                    EXPECT_EQ(mapDiffs, 0);
                    if (expand) {
                        ASSERT_TRUE(ExpandSelectionArea(job, region));
                        literal.Expand();
                    } else {
                        ASSERT_TRUE(ShrinkSelectionArea(job, region));
                        literal.Shrink();
                    }
                    int32_t diffs = 0;
                    for (int32_t y = region.top; y < region.bottom; ++y)
                        for (int32_t x = region.left; x < region.right; ++x)
                            if (c.Area(x, y) != literal.out[static_cast<size_t>(y) * c.width + x]) {
                                // Only the first three differences are printed, but all are
                                // counted.
                                if (diffs++ < 3)
                                    ADD_FAILURE() << "at " << x << "," << y << ": " << int(c.Area(x, y)) << " vs "
                                                  << int(literal.out[static_cast<size_t>(y) * c.width + x]);
                            }
                    EXPECT_EQ(diffs, 0);
                    // Outside the region the area mask is not touched.
                    EXPECT_EQ(c.Area(0, 0) == 77, region.left > 0 || region.top > 0);
                }
            }
        }
    }
}

// A region large enough to be worked on several threads (the map in bands
// and strips, the windows in bands of rows, each band with its own running
// window): the same map and bytes as the method.
TEST(SelectionDistance, BandsOfRowsGiveTheBytesOfTheMethod)
{
    Canvas c(320, 240);
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x) {
            const int32_t d2 = (x - 150) * (x - 150) + (y - 120) * (y - 120);
            if (d2 > 100 * 100) continue;
            // A soft rim, and soft bytes scattered through the middle rows.
            uint8_t v = d2 > 90 * 90 ? static_cast<uint8_t>(30 + (x * 7 + y * 13) % 200) : 255;
            // Soft bytes are 1..250, never 0, so they change the values to be averaged without
            // making holes or new edge pixels.
            if ((x * 31 + y * 17) % 97 == 0) v = static_cast<uint8_t>(1 + (x + y) % 250);
            c.selection[static_cast<size_t>(y) * c.width + x] = v;
        }
    // The canvas is used again for every radius and direction. The area keeps bytes from the run
    // before, so only pixels inside the current region are compared.
    for (int32_t radius : {2, 6}) {
        for (bool expand : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "radius " << radius << (expand ? " expand" : " shrink"));
            Literal literal(c, radius, expand);
            SelectionDistanceJob job = c.Job(radius);
            VMRect region;
            ASSERT_TRUE(BuildDistanceMap(job, expand, region));
            int32_t mapDiffs = 0;
            for (int32_t y = region.top; y < region.bottom; ++y)
                for (int32_t x = region.left; x < region.right; ++x)
                    mapDiffs += c.Map()[static_cast<size_t>(y) * c.width + x] != literal.M(x, y);
            EXPECT_EQ(0, mapDiffs);
            if (expand) {
                ASSERT_TRUE(ExpandSelectionArea(job, region));
                literal.Expand();
            } else {
                ASSERT_TRUE(ShrinkSelectionArea(job, region));
                literal.Shrink();
            }
            int32_t diffs = 0;
            for (int32_t y = region.top; y < region.bottom; ++y)
                for (int32_t x = region.left; x < region.right; ++x)
                    diffs += c.Area(x, y) != literal.out[static_cast<size_t>(y) * c.width + x];
            EXPECT_EQ(0, diffs);
        }
    }
}

// Soft shapes for the soft expand's ways of summing at radii whose windows
// the small canvases above cannot hold whole: soft discs and rings, noise,
// and shapes against the plane's border.
struct SoftShape {
    const char* name;
    int32_t cx, cy, outer, inner;  // a disc of radius outer, soft beyond inner
    bool noise;                    // soft values at random inside too
};
// The noise flag goes before the ramp, so the inner radius of the noise shape has no effect. The
// last shape's centre is nearer to the left and top borders than its radius, so the canvas cuts it
// off there.
const SoftShape kSoftShapes[] = {
    {"soft disc", 90, 80, 40, 20, false},
    {"thin soft ring", 90, 80, 30, 28, false},
    {"soft noise", 85, 75, 35, 0, true},
    {"against the corner", 12, 10, 45, 25, false},
};
// Radius 32 needs a window 65 pixels wide and high, which the 180 by 160 canvas can hold.
const int32_t kSoftRadii[] = {1, 4, 8, 13, 32};

Canvas MakeSoftShape(const SoftShape& sh, int32_t radius)
{
    Canvas c(180, 160);
    uint32_t random = 7u + static_cast<uint32_t>(radius);
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x) {
            const double d = sqrt(double((x - sh.cx) * (x - sh.cx) + (y - sh.cy) * (y - sh.cy)));
            if (d > sh.outer) continue;
            random = random * 1664525u + 1013904223u;
            uint8_t v = 255;
            // The ramp runs from 255 at the inner radius to 1 at the outer one, so the rim stays
            // selected. For the soft disc (40 and 20), a pixel 30 from the centre gets 1 + 254 *
            // 10 / 20 = 128.
            if (sh.noise) v = static_cast<uint8_t>(1 + (random >> 8) % 255);
            else if (d > sh.inner) v = static_cast<uint8_t>(1 + 254 * (sh.outer - d) / (sh.outer - sh.inner));
            c.selection[static_cast<size_t>(y) * c.width + x] = v;
        }
    return c;
}

// The soft expand's four-pixel sums against its one-pixel sums, byte for
// byte.
TEST(SelectionDistance, FourPixelSumsGiveTheBytesOfOnePixelSums)
{
    // The switch returns false when the four-pixel sums cannot be turned on; there is then nothing
    // to compare.
    if (!SetExpandLanes(true)) GTEST_SKIP() << "no AVX2";
    for (const SoftShape& sh : kSoftShapes) {
        for (int32_t radius : kSoftRadii) {
            SCOPED_TRACE(::testing::Message() << sh.name << " radius " << radius);
            Canvas c = MakeSoftShape(sh, radius);
            SelectionDistanceJob job = c.Job(radius);
            VMRect region, oneRegion;
            ASSERT_TRUE(SetExpandLanes(false));
            ASSERT_TRUE(ExpandSelectionArea(job, oneRegion));
            // A copy is needed because the second run writes into the same area.
            const std::vector<uint8_t> one = c.area;
            ASSERT_TRUE(SetExpandLanes(true));
            ASSERT_TRUE(ExpandSelectionArea(job, region));
            EXPECT_TRUE(region.left == oneRegion.left && region.top == oneRegion.top && region.right == oneRegion.right &&
                        region.bottom == oneRegion.bottom);
            int32_t diffs = 0, soft = 0;
            for (size_t i = 0; i < one.size(); ++i) {
                diffs += c.area[i] != one[i];
                // Counts result bytes that are neither 0, 255 nor the untouched 77. The check that
                // some exist keeps the test from passing on shapes whose sums never gave a soft
                // value.
                soft += one[i] != 0 && one[i] != 255 && one[i] != 77;
            }
            EXPECT_EQ(0, diffs);
            EXPECT_GT(soft, 0) << "no soft byte summed";
        }
    }
}

// The windows of selected pixels summed from prefix rows against the same
// windows summed cell by cell, byte for byte, with the four-pixel sums and
// without (each way also takes the pixels next to the region's edges one
// at a time). The cells beyond the radius, where the weight stops growing,
// are what the prefix rows must leave to the ring.
TEST(SelectionDistance, PrefixRowSumsGiveTheBytesOfCellByCellSums)
{
    // Records whether the four-pixel sums can be had at all. The one-pixel round runs in either
    // case, and the setting is put back at the end for the tests that follow.
    const bool lanes = SetExpandLanes(true);
    for (bool four : {false, true}) {
        if (four && !lanes) continue;
        ASSERT_TRUE(SetExpandLanes(four));
        for (const SoftShape& sh : kSoftShapes) {
            for (int32_t radius : kSoftRadii) {
                SCOPED_TRACE(::testing::Message() << sh.name << " radius " << radius << (four ? " four" : " one"));
                Canvas c = MakeSoftShape(sh, radius);
                SelectionDistanceJob job = c.Job(radius);
                VMRect region, cellRegion;
                // The cell-by-cell sums run first as the reference. The switch is on again after
                // each round, so the loop also ends with the prefix rows in use.
                SetExpandInsideSums(false);
                ASSERT_TRUE(ExpandSelectionArea(job, cellRegion));
                const std::vector<uint8_t> cells = c.area;
                SetExpandInsideSums(true);
                ASSERT_TRUE(ExpandSelectionArea(job, region));
                int32_t diffs = 0;
                for (size_t i = 0; i < cells.size(); ++i) diffs += c.area[i] != cells[i];
                EXPECT_EQ(0, diffs);
            }
        }
    }
    SetExpandLanes(lanes);
}

// Counts the selected columns of a row of the area.
int32_t SelectedInRow(const Canvas& c, int32_t y)
{
    int32_t n = 0;
    // Counts full 255 only, so soft bytes and the 77 of pixels outside the region are left out.
    for (int32_t x = 0; x < c.width; ++x) n += c.Area(x, y) == 255;
    return n;
}

// Each side of a hard band loses exactly a columns: a band of 5 with radius 2 keeps one column,
// the third, and a band no wider than 2a vanishes.
TEST(SelectionDistance, ShrinkingABandKeepsItsMiddleColumns)
{
    for (int32_t a = 1; a <= 4; ++a) {
        for (int32_t w = 1; w <= 12; ++w) {
            SCOPED_TRACE(::testing::Message() << "width " << w << " radius " << a);
            Canvas c(30, 40);
            c.Fill(5, 2, 5 + w - 1, 37, 255);
            SelectionDistanceJob job = c.Job(a);
            VMRect region;
            ASSERT_TRUE(ShrinkSelectionArea(job, region));
            // A row far from the band's ends.
            EXPECT_EQ(SelectedInRow(c, 20), std::max(0, w - 2 * a));
            if (w > 2 * a) {
                EXPECT_EQ(c.Area(5 + a - 1, 20), 0);
                EXPECT_EQ(c.Area(5 + a, 20), 255);
                EXPECT_EQ(c.Area(5 + w - 1 - a, 20), 255);
            }
        }
        // As wide as the canvas (select all, shrink): the canvas border is
        // the selection's border, so columns go at both side edges, and
        // rows at the top and bottom.
        SCOPED_TRACE(::testing::Message() << "the whole canvas, radius " << a);
        Canvas all(30, 40);
        all.Fill(0, 0, 29, 39, 255);
        SelectionDistanceJob job = all.Job(a);
        VMRect region;
        ASSERT_TRUE(ShrinkSelectionArea(job, region));
        // With radius 4, columns 4 to 25 of the 30 remain, which is 22.
        EXPECT_EQ(SelectedInRow(all, 20), 30 - 2 * a);
        EXPECT_EQ(all.Area(a - 1, 20), 0);
        EXPECT_EQ(all.Area(a, 20), 255);
        EXPECT_EQ(all.Area(29 - a, 20), 255);
        EXPECT_EQ(all.Area(30 - a, 20), 0);
        EXPECT_EQ(all.Area(29, 20), 0);
        EXPECT_EQ(SelectedInRow(all, a - 1), 0);
        EXPECT_EQ(SelectedInRow(all, a), 30 - 2 * a);
        EXPECT_EQ(SelectedInRow(all, 39 - a + 1), 0);
    }
}

// Checks every pixel of the region against its distance to the rectangle, which has a closed form
// here: the steps past its right side and past its top or bottom, squared and added.
TEST(SelectionDistance, ExpandingARectangleRoundsItsCornersAndStopsAtTheBorder)
{
    for (int32_t a = 1; a <= 6; ++a) {
        SCOPED_TRACE(a);
        Canvas c(40, 30);
        // A rectangle touching the left border.
        c.Fill(0, 10, 14, 17, 255);
        SelectionDistanceJob job = c.Job(a);
        VMRect region;
        ASSERT_TRUE(ExpandSelectionArea(job, region));
        EXPECT_EQ(region.left, 0);
        EXPECT_EQ(region.top, 10 - a);
        EXPECT_EQ(region.right, 15 + a);
        EXPECT_EQ(region.bottom, 18 + a);
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x) {
                // Distance from the rectangle.
                const int32_t dx = x > 14 ? x - 14 : 0;
                const int32_t dy = y < 10 ? 10 - y : (y > 17 ? y - 17 : 0);
                // The limit is below a + 1, not up to a, so pixels a fraction beyond the radius
                // are still taken in.
                const bool close = dx * dx + dy * dy < (a + 1) * (a + 1);
                const bool inRegion = x >= region.left && x < region.right && y >= region.top && y < region.bottom;
                if (!inRegion) continue;
                ASSERT_EQ(c.Area(x, y), close ? 255 : 0) << x << "," << y;
            }
        // a more on every free side, and the corner rounded.
        EXPECT_EQ(c.Area(14 + a, 13), 255);
        EXPECT_EQ(c.Area(5, 10 - a), 255);
        // The outermost corner pixel is a steps away both ways. It stays for a = 2, where 8 is
        // below 9, and goes from a = 3 on, where 18 is not below 16.
        EXPECT_EQ(c.Area(14 + a, 10 - a), 2 * a * a < (a + 1) * (a + 1) ? 255 : 0);
    }
}

// A hard selection at radii across and beyond 64 pixels (a word of the bit
// planes) and on a canvas too narrow for them: every pixel of the region
// against its squared distance to the nearest selected pixel (expand: kept
// below (a + 1)^2) or to the nearest edge pixel (shrink: an inside pixel
// kept beyond (a - 1)^2), found by search.
TEST(SelectionDistance, HardSelectionsFollowTheirDistancesAtAnyRadius)
{
    struct Shape {
        int32_t width, height;
    };
    for (const Shape& shape : {Shape{230, 150}, Shape{7, 90}}) {
        Canvas c(shape.width, shape.height);
        uint32_t state = 12345;
        auto next = [&state](uint32_t n) {
            state = state * 1103515245u + 12345u;
            return (state >> 8) % n;
        };
        // Blobs, a ring and specks, away from the border and touching it.
        for (int32_t k = 0; k < 9; ++k) {
            const int32_t cx = static_cast<int32_t>(next(shape.width)), cy = static_cast<int32_t>(next(shape.height));
            const int32_t rx = 1 + static_cast<int32_t>(next(30)), ry = 1 + static_cast<int32_t>(next(20));
            for (int32_t y = 0; y < c.height; ++y)
                for (int32_t x = 0; x < c.width; ++x) {
                    const double u = double(x - cx) / rx, v = double(y - cy) / ry;
                    const double d = u * u + v * v;
                    // Shape 4 leaves out its middle and so becomes a ring, which gives the
                    // selection an inner edge as well.
                    if (d < 1.0 && (k != 4 || d > 0.4)) c.selection[static_cast<size_t>(y) * c.width + x] = 255;
                }
        }
        for (int32_t k = 0; k < 20; ++k)
            c.selection[static_cast<size_t>(next(shape.height)) * c.width + next(shape.width)] ^= 255;
        const VMRect b = c.Bounds();
        // The bounds are tested first, so the neighbour reads in edge below may ask for x = -1 or
        // a row past the last one. Such places count as not selected, which makes the canvas
        // border an edge.
        auto selected = [&](int32_t x, int32_t y) {
            return x >= b.left && x <= b.right && y >= b.top && y <= b.bottom &&
                   c.selection[static_cast<size_t>(y) * c.width + x] != 0;
        };
        auto edge = [&](int32_t x, int32_t y) {
            return selected(x, y) && (!selected(x - 1, y) || !selected(x + 1, y) || !selected(x, y - 1) ||
                                      !selected(x, y + 1));
        };
        std::vector<int32_t> selectedX, selectedY, edgeX, edgeY;
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x) {
                if (selected(x, y)) {
                    selectedX.push_back(x);
                    selectedY.push_back(y);
                }
                if (edge(x, y)) {
                    edgeX.push_back(x);
                    edgeY.push_back(y);
                }
            }
        // Searches the whole list and returns the squared distance to its nearest point, or
        // INT64_MAX for an empty list. Squared whole numbers keep the comparisons below exact.
        auto nearest = [](const std::vector<int32_t>& xs, const std::vector<int32_t>& ys, int32_t x, int32_t y) {
            int64_t best = INT64_MAX;
            for (size_t i = 0; i < xs.size(); ++i) {
                const int64_t dx = xs[i] - x, dy = ys[i] - y;
                best = std::min(best, dx * dx + dy * dy);
            }
            return best;
        };
        // The distances do not depend on the radius, so the costly search runs once per canvas and
        // serves all radii and both directions.
        std::vector<int64_t> toSelected(c.selection.size()), toEdge(c.selection.size());
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x) {
                toSelected[static_cast<size_t>(y) * c.width + x] = nearest(selectedX, selectedY, x, y);
                toEdge[static_cast<size_t>(y) * c.width + x] = nearest(edgeX, edgeY, x, y);
            }
        for (int32_t a : {1, 2, 7, 40, 63, 64, 65, 90}) {
            for (bool expand : {false, true}) {
                SCOPED_TRACE(::testing::Message() << shape.width << "x" << shape.height << " radius " << a
                                                  << (expand ? " expand" : " shrink"));
                // Sets the area back to 77, so that a pixel the kernel fails to write cannot pass
                // with a matching byte left by the run before.
                std::fill(c.area.begin(), c.area.end(), 77);
                SelectionDistanceJob job = c.Job(a);
                VMRect region;
                ASSERT_TRUE(expand ? ExpandSelectionArea(job, region) : ShrinkSelectionArea(job, region));
                int32_t diffs = 0;
                for (int32_t y = region.top; y < region.bottom; ++y)
                    for (int32_t x = region.left; x < region.right; ++x) {
                        const size_t i = static_cast<size_t>(y) * c.width + x;
                        // With a = 7, expanding keeps squared distances below 64 and shrinking
                        // keeps those above 36. With a = 1 shrinking asks for more than 0, so it
                        // takes away the edge pixels alone.
                        const bool keep = expand ? toSelected[i] < static_cast<int64_t>(a + 1) * (a + 1)
                                                 : selected(x, y) && !edge(x, y) &&
                                                       toEdge[i] > static_cast<int64_t>(a - 1) * (a - 1);
                        if (c.area[i] != (keep ? 255 : 0) && diffs++ < 3)
                            ADD_FAILURE() << "at " << x << "," << y << ": " << int(c.area[i]);
                    }
                EXPECT_EQ(diffs, 0);
            }
        }
    }
}

// The kernels must refuse such jobs with false and leave the area as it was.
TEST(SelectionDistance, NothingForAnEmptySelectionOrARadiusBelowOne)
{
    Canvas c(10, 10);
    VMRect region;
    SelectionDistanceJob job = c.Job(2);
    EXPECT_FALSE(ShrinkSelectionArea(job, region));
    EXPECT_FALSE(ExpandSelectionArea(job, region));
    c.Fill(2, 2, 6, 6, 255);
    // The job is made again after the fill, since the first one still carries the empty bounds.
    job = c.Job(0);
    EXPECT_FALSE(ShrinkSelectionArea(job, region));
    EXPECT_FALSE(ExpandSelectionArea(job, region));
    EXPECT_EQ(c.Area(4, 4), 77);
    job = c.Job(1);
    // Selection and radius are valid now, so the false can only come from the scratch size. 16
    // bytes hold two doubles, while the map of this canvas needs 100.
    job.scratchBytes = 16;
    EXPECT_FALSE(ShrinkSelectionArea(job, region));
}

// Shows on one row what the depth range in the shrink does with a soft rim: the ramp is moved
// inward, not cut off or blurred.
TEST(SelectionDistance, ASoftEdgeMovesInwardWithItsSoftness)
{
    // A ramp across a band: 0 | 64 128 192 | 255 ... 255 | 192 128 64 | 0.
    Canvas c(40, 20);
    const uint8_t ramp[] = {64, 128, 192};
    for (int32_t y = 2; y <= 17; ++y) {
        for (int32_t i = 0; i < 3; ++i) {
            c.selection[static_cast<size_t>(y) * 40 + 5 + i] = ramp[i];
            c.selection[static_cast<size_t>(y) * 40 + 34 - i] = ramp[i];
        }
        for (int32_t x = 8; x <= 31; ++x) c.selection[static_cast<size_t>(y) * 40 + x] = 255;
    }
    SelectionDistanceJob job = c.Job(3);
    VMRect region;
    ASSERT_TRUE(ShrinkSelectionArea(job, region));
    // The edge pixels' values reappear three columns further in, in order.
    std::vector<int32_t> row;
    // Entry i is column 5 + i. Columns 5 to 7 are less than 3 from the edge and become 0; by the
    // method, columns 8, 9 and 10 then take the values of columns 5, 6 and 7, that is 64, 128 and
    // 192.
    for (int32_t x = 5; x <= 14; ++x) row.push_back(c.Area(x, 10));
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[2], 0);
    EXPECT_GT(row[3], 0);
    EXPECT_LT(row[3], row[4]);
    EXPECT_LE(row[4], row[5]);
    // Column 14 is deep enough that its sources all lie in the full part of the band.
    EXPECT_EQ(row[9], 255);
}

} // namespace
