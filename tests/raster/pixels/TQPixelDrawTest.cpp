// Tests of the drawing kernels: the black and the pattern line, gradients
// and the quadrilateral warp.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "raster/pixels/TQPixelKernels.h"
#include "tests/raster/pixels/PixelTestSupport.h"

namespace {

const TQColor64 kClear = {0, 0, 0, 0};
const TQColor64 kBlack = {0, 0, 0, 65280};

typedef std::set<std::pair<int32_t, int32_t>> PixelSet;

PixelSet Drawn(const std::vector<TQColor64>& pixels, int32_t width)
{
    PixelSet set;
    for (size_t i = 0; i < pixels.size(); i++)
        if (pixels[i].a != 0)
            set.insert(std::make_pair((int32_t)(i % width), (int32_t)(i / width)));
    return set;
}

TEST(DrawBlackLine, SinglePointAndOutside)
{
    std::vector<TQColor64> pixels(10 * 10, kClear);
    DrawBlackLine(pixels.data(), 10, 10, 5, 5, 5, 5);
    EXPECT_EQ(Drawn(pixels, 10), (PixelSet{{5, 5}}));
    EXPECT_EQ(pixels[55], kBlack);
    std::vector<TQColor64> empty(10 * 10, kClear);
    DrawBlackLine(empty.data(), 10, 10, -5, -1, -1, 20);   // left of the buffer
    DrawBlackLine(empty.data(), 10, 10, 3, 10, 8, 30);     // below
    DrawBlackLine(empty.data(), 10, 10, 12, 0, 15, 9);     // right
    DrawBlackLine(empty.data(), 10, 10, 0, -3, 9, -1);     // above
    EXPECT_TRUE(Drawn(empty, 10).empty());
}

TEST(DrawBlackLine, BresenhamBothEndsAndClipping)
{
    std::vector<TQColor64> pixels(8 * 8, kClear);
    DrawBlackLine(pixels.data(), 8, 8, 0, 0, 4, 2);
    EXPECT_EQ(Drawn(pixels, 8), (PixelSet{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}));
    // The same line given bottom end first draws the same pixels.
    std::vector<TQColor64> reversed(8 * 8, kClear);
    DrawBlackLine(reversed.data(), 8, 8, 4, 2, 0, 0);
    EXPECT_EQ(Drawn(reversed, 8), Drawn(pixels, 8));
    // A line crossing the whole buffer is cut to it: one pixel per row.
    std::vector<TQColor64> steep(8 * 8, kClear);
    DrawBlackLine(steep.data(), 8, 8, 3, -20, 3, 40);
    PixelSet column;
    for (int32_t y = 0; y < 8; y++)
        column.insert(std::make_pair(3, y));
    EXPECT_EQ(Drawn(steep, 8), column);
    std::vector<TQColor64> wide(8 * 3, kClear);
    DrawBlackLine(wide.data(), 8, 3, -10, 1, 30, 1);
    EXPECT_EQ(Drawn(wide, 8).size(), 8u);
}

// Colour of the pattern at a distance along the line.
TQColor64 PatternAt(int32_t step)
{
    static const uint32_t table[8] = {0xFF000000u, 0xFF404040u, 0xFFC0C0C0u, 0xFFFFFFFFu,
                                      0xFFFFFFFFu, 0xFFC0C0C0u, 0xFF404040u, 0xFF000000u};
    return Argb32ToColor64(table[step & 7]);
}

TEST(DrawPatternLine, FollowsTheDistanceAndChains)
{
    std::vector<TQColor64> pixels(20 * 4, kClear);
    const double end = DrawPatternLine(pixels.data(), 20, 4, 0, 0, 11, 0, 0.0);
    EXPECT_EQ(end, 11.0);
    for (int32_t x = 0; x <= 11; x++)
        EXPECT_EQ(pixels[x], PatternAt(x)) << x;
    // The next segment starts at the returned distance: the pattern goes on.
    const double end2 = DrawPatternLine(pixels.data(), 20, 4, 11, 0, 11, 3, end);
    EXPECT_EQ(end2, 14.0);
    for (int32_t y = 0; y <= 3; y++)
        EXPECT_EQ(pixels[y * 20 + 11], PatternAt(11 + y)) << y;
    // Nothing drawn: the end distance all the same.
    EXPECT_EQ(DrawPatternLine(pixels.data(), 20, 4, 0, 10, 3, 14, 2.0), 7.0);
    EXPECT_EQ(DrawPatternLine(nullptr, 20, 4, 0, 0, 3, 4, 1.0), 6.0);
}

TEST(DrawPatternLine, SamePixelsFromEitherEnd)
{
    const int32_t lines[][4] = {{1, 1, 17, 6}, {2, 9, 15, 0}, {0, 0, 7, 0}, {4, 1, 4, 9}, {18, 2, 3, 8}};
    for (const auto& l : lines) {
        std::vector<TQColor64> forward(20 * 10, kClear), backward(20 * 10, kClear);
        DrawPatternLine(forward.data(), 20, 10, l[0], l[1], l[2], l[3], 0.0);
        DrawPatternLine(backward.data(), 20, 10, l[2], l[3], l[0], l[1], 0.0);
        EXPECT_EQ(Drawn(forward, 20), Drawn(backward, 20)) << l[0] << "," << l[1];
        // Each direction starts its pattern at its own start point.
        EXPECT_EQ(forward[l[1] * 20 + l[0]], PatternAt(0));
        EXPECT_EQ(backward[l[3] * 20 + l[2]], PatternAt(0));
    }
    // An eight-pixel line reads the same both ways (the pattern is
    // symmetric over one period).
    std::vector<TQColor64> a(8, kClear), b(8, kClear);
    DrawPatternLine(a.data(), 8, 1, 0, 0, 7, 0, 0.0);
    DrawPatternLine(b.data(), 8, 1, 7, 0, 0, 0, 0.0);
    EXPECT_TRUE(a == b);
}

TEST(DrawPatternLine, ClippingKeepsThePatternInPlace)
{
    // The part of a line inside a small buffer matches the same line drawn
    // into a larger buffer.
    std::vector<TQColor64> big(30 * 1, kClear), small(8 * 1, kClear);
    DrawPatternLine(big.data(), 30, 1, 0, 0, 13, 0, 0.5);
    DrawPatternLine(small.data(), 8, 1, -3, 0, 10, 0, 0.5);
    for (int32_t x = 0; x < 8; x++)
        EXPECT_EQ(small[x], big[x + 3]) << x;
}

TEST(FillGradient, LinearEndsAndOpacity)
{
    std::vector<TQColor64> pixels(12 * 2, kClear);
    FillGradient(0, pixels.data(), 12, 2, VMPoint(2, 0), 0xFFFF0000u, 100, VMPoint(7, 0), 0xFF0000FFu, 50, 0, 0,
                 -1, -1);
    const TQColor64 c1 = {65280, 0, 0, 65280}, c2 = {0, 0, 65280, 32640};
    for (int32_t y = 0; y < 2; y++) {
        for (int32_t x = 0; x <= 1; x++)
            EXPECT_EQ(pixels[y * 12 + x], c1) << x;  // behind point 1
        for (int32_t x = 8; x < 12; x++)
            EXPECT_EQ(pixels[y * 12 + x], c2) << x;  // beyond point 2
        // In between the colour moves from c1 to c2.
        for (int32_t x = 2; x < 8; x++) {
            EXPECT_LE(pixels[y * 12 + x].r, pixels[y * 12 + x - 1].r);
            EXPECT_GE(pixels[y * 12 + x].b, pixels[y * 12 + x - 1].b);
        }
    }
    EXPECT_EQ(pixels[0].r, 65280);
}

TEST(FillGradient, NothingForCoincidingPointsOrUnknownShape)
{
    std::vector<TQColor64> pixels(4 * 4, TQColor64{1, 2, 3, 4});
    const std::vector<TQColor64> before = pixels;
    FillGradient(0, pixels.data(), 4, 4, VMPoint(1, 1), 0xFFFFFFFFu, 100, VMPoint(1, 1), 0xFF000000u, 100, 0, 0, -1,
                 -1);
    FillGradient(4, pixels.data(), 4, 4, VMPoint(0, 0), 0xFFFFFFFFu, 100, VMPoint(3, 3), 0xFF000000u, 100, 0, 0, -1,
                 -1);
    // Mirrored and diamond shapes measure from the midpoint: coinciding
    // points have no length either.
    FillGradient(3, pixels.data(), 4, 4, VMPoint(2, 2), 0xFFFFFFFFu, 100, VMPoint(2, 2), 0xFF000000u, 100, 0, 0, -1,
                 -1);
    EXPECT_TRUE(pixels == before);
}

// Equal up to one unit per channel: mirrored samples are summed in another
// order, and a channel whose exact value is whole may land just below it.
void ExpectMirrored(const TQColor64& a, const TQColor64& b, uint32_t shape, int32_t d)
{
    EXPECT_NEAR(a.r, b.r, 1) << shape << " " << d;
    EXPECT_NEAR(a.g, b.g, 1) << shape << " " << d;
    EXPECT_NEAR(a.b, b.b, 1) << shape << " " << d;
    EXPECT_NEAR(a.a, b.a, 1) << shape << " " << d;
}

TEST(FillGradient, ShapesAreSymmetric)
{
    // Circular around point 1, mirrored and diamond around the midpoint of
    // (2, 5) and (12, 5): pixels at equal distances on either side match.
    for (uint32_t shape = 1; shape <= 3; shape++) {
        std::vector<TQColor64> pixels(15 * 11, kClear);
        const VMPoint p1 = shape == 1 ? VMPoint(7, 5) : VMPoint(2, 5);
        FillGradient(shape, pixels.data(), 15, 11, p1, 0xFF00FF00u, 100, VMPoint(12, 5), 0xFFFF00FFu, 100, -1, -1,
                     99, 99);
        EXPECT_GT(pixels[5 * 15 + 7].g, 55000) << shape;  // near colour 1 at the centre
        EXPECT_LT(pixels[5 * 15 + 7].r, 10000) << shape;
        for (int32_t d = 1; d <= 5; d++) {
            ExpectMirrored(pixels[5 * 15 + 7 - d], pixels[5 * 15 + 7 + d], shape, d);
            ExpectMirrored(pixels[(5 - d) * 15 + 7], pixels[(5 + d) * 15 + 7], shape, d);
        }
        EXPECT_EQ(pixels[5 * 15 + 14], (TQColor64{65280, 0, 65280, 65280})) << shape;  // beyond the radius
        // Mirrored linear depends only on the distance along the line.
        if (shape == 2) {
            for (int32_t y = 0; y < 11; y++)
                EXPECT_EQ(pixels[y * 15 + 4], pixels[5 * 15 + 4]) << y;
        }
    }
}

std::vector<TQColor64> RandomImage(tqtest::PixelRandom& random, int32_t w, int32_t h)
{
    std::vector<TQColor64> image(w * h);
    for (auto& p : image) {
        p = random.Pixel();
        if (p.a == 0)
            p.a = 1 + (uint16_t)random.Below(65535);
    }
    return image;
}

TEST(WarpPixelsToQuad, IdentityReproducesTheSource)
{
    tqtest::PixelRandom random(3);
    const int32_t w = 37, h = 23;
    const std::vector<TQColor64> source = RandomImage(random, w, h);
    // Corners and texture coordinates for each corner order.
    const double corners[3][8] = {{0, 0, w - 1.0, 0, w - 1.0, h - 1.0, 0, h - 1.0},
                                  {0, 0, w - 1.0, 0, 0, h - 1.0, w - 1.0, h - 1.0},
                                  {w - 1.0, 0, 0, h - 1.0, w - 1.0, h - 1.0, 0, 0}};
    const double tex[3][8] = {{0, 0, 1, 0, 1, 1, 0, 1}, {0, 0, 1, 0, 0, 1, 1, 1}, {1, 0, 0, 1, 1, 1, 0, 0}};
    for (int32_t order = 0; order < 3; order++) {
        std::vector<TQColor64> target(w * h, kClear);
        WarpPixelsToQuad(target.data(), w, h, source.data(), w, h, corners[order], tex[order], order, 0, false,
                         nullptr, 0, false, nullptr);
        for (int32_t i = 0; i < w * h; i++)
            ASSERT_EQ(target[i], source[i]) << "order " << order << " pixel " << i % w << "," << i / w;
    }
}

TEST(WarpPixelsToQuad, FlipAndTransparentSource)
{
    tqtest::PixelRandom random(4);
    const int32_t w = 16, h = 9;
    std::vector<TQColor64> source = RandomImage(random, w, h);
    source[3].a = 0;  // a transparent pixel writes nothing
    const double corners[8] = {0, 0, w - 1.0, 0, w - 1.0, h - 1.0, 0, h - 1.0};
    const double tex[8] = {1, 0, 0, 0, 0, 1, 1, 1};
    std::vector<TQColor64> target(w * h, TQColor64{7, 7, 7, 7});
    WarpPixelsToQuad(target.data(), w, h, source.data(), w, h, corners, tex, 0, 0, false, nullptr, 0, false, nullptr);
    for (int32_t y = 0; y < h; y++) {
        for (int32_t x = 0; x < w; x++) {
            const TQColor64& mirrored = source[y * w + (w - 1 - x)];
            const TQColor64 expected = mirrored.a ? mirrored : TQColor64{7, 7, 7, 7};
            EXPECT_EQ(target[y * w + x], expected) << x << "," << y;
        }
    }
}

TEST(WarpPixelsToQuad, OutsideModesAndEdgeFade)
{
    // A 3 x 2 source (red, green, blue columns) with the sampling clip on
    // its first two columns, mapped 1.5 times wider onto a 2 x 2 target
    // with 3 x 3 samples: target column 0 samples source columns 0, 0, 1
    // (all inside), column 1 samples 1, 2, 2 (a third inside).
    const TQColor64 red = {65280, 0, 0, 65280}, green = {0, 65280, 0, 65280}, blue = {0, 0, 65280, 65280};
    const std::vector<TQColor64> source = {red, green, blue, red, green, blue};
    const double corners[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const double tex[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const VMRect clip(0, 0, 2, 2), mapping(0, 0, 3, 2);
    auto run = [&](int32_t mode, bool fade) {
        std::vector<TQColor64> target(4, kClear);
        WarpPixelsToQuad(target.data(), 2, 2, source.data(), 3, 2, corners, tex, 0, 1, false, &clip, mode, fade,
                         &mapping);
        return target;
    };
    auto near = [](const TQColor64& p, double r, double g, double b, double a) {
        EXPECT_NEAR(p.r, r, 1.0);
        EXPECT_NEAR(p.g, g, 1.0);
        EXPECT_NEAR(p.b, b, 1.0);
        EXPECT_NEAR(p.a, a, 1.0);
    };
    // Mode 0: outside positions are not read: column 1 is green at a third.
    const std::vector<TQColor64> m0 = run(0, false);
    near(m0[0], 43520, 21760, 0, 65280);
    near(m0[1], 0, 65280, 0, 21760);
    // Mode 1 clamps into the clip: column 1 is opaque green.
    const std::vector<TQColor64> m1 = run(1, false);
    near(m1[1], 0, 65280, 0, 65280);
    // Mode 2 wraps: source column 2 reads column 0 (red).
    const std::vector<TQColor64> m2 = run(2, false);
    near(m2[1], 43520, 21760, 0, 65280);
    // Edge fade: a third covered gives alpha x (1/3) / 0.85.
    const std::vector<TQColor64> f1 = run(1, true);
    near(f1[1], 0, 65280, 0, 65280 / 3.0 / 0.85);
    near(f1[0], 43520, 21760, 0, 65280);  // fully covered: no fade
    // Fade only in modes 1 and 2.
    EXPECT_TRUE(run(0, true) == m0);
}

TEST(WarpPixelsToQuad, NothingForEmptyRectanglesOrUnknownOrder)
{
    const std::vector<TQColor64> source(4, TQColor64{1, 2, 3, 65280});
    const double corners[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const double tex[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    std::vector<TQColor64> target(4, kClear);
    const VMRect empty(1, 0, 1, 2);
    WarpPixelsToQuad(target.data(), 2, 2, source.data(), 2, 2, corners, tex, 0, 0, false, &empty, 0, false, nullptr);
    WarpPixelsToQuad(target.data(), 2, 2, source.data(), 2, 2, corners, tex, 0, 0, false, nullptr, 0, false, &empty);
    WarpPixelsToQuad(target.data(), 2, 2, source.data(), 2, 2, corners, tex, 3, 0, false, nullptr, 0, false, nullptr);
    WarpPixelsToQuad(target.data(), 2, 2, nullptr, 2, 2, corners, tex, 0, 0, false, nullptr, 0, false, nullptr);
    EXPECT_TRUE(Drawn(target, 2).empty());
    // Corners left of the target draw nothing either.
    const double away[8] = {-9, 0, -5, 0, -5, 1, -9, 1};
    WarpPixelsToQuad(target.data(), 2, 2, source.data(), 2, 2, away, tex, 0, 0, false, nullptr, 0, false, nullptr);
    EXPECT_TRUE(Drawn(target, 2).empty());
}

} // namespace
