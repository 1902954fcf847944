// The filters' pixel work: blur and sharpen on edges and flat areas (and
// against their definitions on random layers), the noise generator with a
// fixed seed, and the channel swap's selectors.
#include <gtest/gtest.h>

#include <random>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "core/TQHeap.h"
#include "plugins/effectpack/FilterKernels.h"
#include "tests/plugins/effectpack/FilterTestSupport.h"

namespace {

using effectpack::BoxBlur;
using effectpack::ConvolveKernel3x3;
using effectpack::FilterRect;
using effectpack::GrowFilterRect;
using effectpack::MakeSharpenKernel;
using filtertest::Image;
using filtertest::Same;

const TQColor64 kClear = {0, 0, 0, 0};

::testing::AssertionResult ImagesEqual(const Image& expected, const Image& actual)
{
    for (int32_t y = 0; y < expected.height; ++y) {
        for (int32_t x = 0; x < expected.width; ++x) {
            const TQColor64 e = expected.at(x, y), a = actual.at(x, y);
            if (!Same(e, a)) {
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << "): expected " << e.r << "," << e.g << "," << e.b << ","
                       << e.a << " got " << a.r << "," << a.g << "," << a.b << "," << a.a;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

bool Blur(Image& out, const Image& src, const FilterRect& s, int32_t r, int32_t boundary, TQHeap* heap = nullptr)
{
    const FilterRect o = GrowFilterRect(s, r, src.width, src.height);
    return BoxBlur(out.px.data(), src.px.data(), src.width, src.height, s, o, r, boundary, heap);
}

} // namespace

// Inside a uniform opaque area the weights add up to 1 and the colour is a
// mean of equal values: every radius and edge mode keeps colour and alpha
// exactly.
TEST(FilterBlur, UniformAreaKeepsColourAndAlpha)
{
    const TQColor64 colour = {65280, 32768, 256, 65280};
    for (int32_t r : {1, 3, 7, 20}) {
        for (int32_t boundary : {0, 1, 2}) {
            Image src(64, 64, colour), out(64, 64);
            ASSERT_TRUE(Blur(out, src, FilterRect{0, 0, 64, 64}, r, boundary));
            // Clip mode loses alpha near the image edge; the middle and,
            // with clamp and repeat, everything keeps the colour.
            const int32_t margin = boundary == 0 ? r : 0;
            for (int32_t y = margin; y < 64 - margin; ++y) {
                for (int32_t x = margin; x < 64 - margin; ++x) {
                    ASSERT_TRUE(Same(colour, out.at(x, y))) << "r " << r << " mode " << boundary << " at " << x
                                                            << "," << y;
                }
            }
        }
    }
}

// One opaque pixel on a transparent layer becomes a uniform 3 x 3 square:
// one tap of nine, alpha 65280 / 9 = 7253; the colour is kept exactly.
TEST(FilterBlur, SinglePixelSpreadsIntoAUniformSquare)
{
    Image src(9, 9), out(9, 9);
    src.at(4, 4) = TQColor64{65280, 32768, 256, 65280};
    ASSERT_TRUE(Blur(out, src, FilterRect{4, 4, 5, 5}, 1, 0));
    for (int32_t y = 0; y < 9; ++y) {
        for (int32_t x = 0; x < 9; ++x) {
            const bool inside = x >= 3 && x <= 5 && y >= 3 && y <= 5;
            const TQColor64 expected = inside ? TQColor64{65280, 32768, 256, 7253} : kClear;
            EXPECT_TRUE(Same(expected, out.at(x, y))) << x << "," << y;
        }
    }
}

// Edges: a row of content reaching the image's left edge, blurred with
// radius 1. Clamp repeats the edge column, repeat takes the right edge's
// pixels, clip counts the outside as transparent (the edge loses alpha).
TEST(FilterBlur, EdgeModes)
{
    const TQColor64 a = {65280, 0, 0, 65280}, b = {0, 0, 65280, 65280};
    Image src(4, 1);
    src.at(0, 0) = a;
    src.at(1, 0) = a;
    src.at(2, 0) = a;
    src.at(3, 0) = b;
    struct Case {
        int32_t boundary;
        TQColor64 left;  // pixel 0 after the blur
    } cases[] = {
        // Taps -1, 0, 1 of a one-row image, rows -1 and 1 mapped as well
        // (clip: skipped; clamp and repeat: row 0 again).
        {0, {65280, 0, 0, 2 * 65280 / 9}},  // (a, a) of nine taps
        {1, {65280, 0, 0, 65280}},          // (a, a, a), three rows of it
        {2, {43520, 0, 21760, 65280}},      // (b, a, a), three rows of it
    };
    for (const Case& c : cases) {
        Image out(4, 1);
        ASSERT_TRUE(Blur(out, src, FilterRect{0, 0, 4, 1}, 1, c.boundary));
        EXPECT_TRUE(Same(c.left, out.at(0, 0))) << "mode " << c.boundary << ": " << out.at(0, 0).r << ","
                                                << out.at(0, 0).g << "," << out.at(0, 0).b << ","
                                                << out.at(0, 0).a;
    }
}

// Inside the image only the source rectangle's pixels count, whatever the
// buffer holds around it (the host leaves older pixels there), in every
// mode; a mapped tap outside the rectangle is skipped too.
TEST(FilterBlur, PixelsOutsideTheSourceRectangleTakeNoPart)
{
    std::mt19937 random(7);
    Image src(24, 16);
    filtertest::Randomize(src, random);
    const FilterRect s = {5, 4, 15, 12};
    Image clean(24, 16);
    for (int32_t y = s.top; y < s.bottom; ++y)
        for (int32_t x = s.left; x < s.right; ++x) clean.at(x, y) = src.at(x, y);
    for (int32_t boundary : {0, 1, 2}) {
        Image out(24, 16), expected(24, 16);
        ASSERT_TRUE(Blur(out, src, s, 3, boundary));
        ASSERT_TRUE(Blur(expected, clean, s, 3, boundary));
        EXPECT_TRUE(ImagesEqual(expected, out)) << "mode " << boundary;
    }
}

// The sliding sums give what summing every tap of every pixel gives, for
// random layers, rectangles touching and missing the edges, every mode and
// radii up to and beyond the image's side, in the portable loops and the
// widest the processor has; pixels whose taps hold no alpha are not
// written.
TEST(FilterBlur, MatchesTheTapByTapDefinition)
{
    std::mt19937 random(20240601);
    struct Case {
        int32_t width, height;
        FilterRect source;
    } cases[] = {
        {31, 23, {0, 0, 31, 23}}, {31, 23, {4, 3, 20, 17}}, {31, 23, {0, 5, 9, 23}},
        {7, 5, {0, 0, 7, 5}},     {1, 9, {0, 0, 1, 9}},     {40, 3, {12, 0, 40, 3}},
    };
    for (int32_t lanes : {2, 0}) {
        ASSERT_TRUE(effectpack::SetFilterKernelLanes(lanes));
        for (const Case& c : cases) {
            for (int32_t r : {1, 2, 5, 20}) {
                for (int32_t boundary : {0, 1, 2}) {
                    Image src(c.width, c.height);
                    filtertest::Randomize(src, random);
                    const FilterRect o = GrowFilterRect(c.source, r, c.width, c.height);
                    // Pixels whose taps hold no alpha keep what the buffer held.
                    const TQColor64 held = {1, 2, 3, 4};
                    Image out(c.width, c.height, held), expected(c.width, c.height, held);
                    ASSERT_TRUE(BoxBlur(out.px.data(), src.px.data(), c.width, c.height, c.source, o, r, boundary,
                                        nullptr));
                    filtertest::ReferenceBlur(expected, src, c.source, o, r, boundary);
                    ASSERT_TRUE(ImagesEqual(expected, out))
                        << c.width << "x" << c.height << " r " << r << " mode " << boundary << " lanes " << lanes;
                }
            }
        }
    }
    effectpack::SetFilterKernelLanes(0);
}

// The blur's stores work in a rounding mode of their own: afterwards the
// caller's rounding and exception masks are as they were, a division by
// zero unmasked by the caller does not trap, and a radius beyond
// kMaxBlurRadius is refused.
TEST(FilterBlur, KeepsTheCallersFloatingPointStateAndRefusesHugeRadii)
{
#if defined(__SSE__) || defined(__x86_64__)
    // Sparse content: many windows hold no alpha (their quotients would
    // divide by zero).
    std::mt19937 random(11);
    Image src(40, 20);
    filtertest::Randomize(src, random);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 40; ++x)
            if ((x * 7 + y * 3) % 23 != 0) src.at(x, y) = TQColor64{0, 0, 0, 0};
    const uint32_t before = _mm_getcsr();
    // Rounding up, the division-by-zero exception unmasked, no flags.
    const uint32_t state = (before & ~0x603Fu & ~0x0200u) | 0x4000u;
    _mm_setcsr(state);
    for (int32_t lanes : {2, 0}) {
        ASSERT_TRUE(effectpack::SetFilterKernelLanes(lanes));
        Image out(40, 20), expected(40, 20);
        const FilterRect s = {3, 2, 30, 18};
        ASSERT_TRUE(Blur(out, src, s, 4, 0));
        // Rounding and masks as they were; no invalid or division-by-zero
        // flag raised (inexact results may be flagged, as any arithmetic's).
        const uint32_t after = _mm_getcsr();
        EXPECT_EQ(state & ~0x3Fu, after & ~0x3Fu) << "lanes " << lanes;
        EXPECT_EQ(0u, after & 0x05u) << "lanes " << lanes;
        _mm_setcsr(before);
        filtertest::ReferenceBlur(expected, src, s, GrowFilterRect(s, 4, 40, 20), 4, 0);
        EXPECT_TRUE(ImagesEqual(expected, out)) << "lanes " << lanes;
        _mm_setcsr(state);
    }
    _mm_setcsr(before);
    effectpack::SetFilterKernelLanes(0);
#endif
    Image src2(8, 8, TQColor64{1, 2, 3, 65280}), out2(8, 8);
    EXPECT_FALSE(Blur(out2, src2, FilterRect{0, 0, 8, 8}, effectpack::kMaxBlurRadius + 1, 1));
    EXPECT_TRUE(ImagesEqual(Image(8, 8), out2));
    EXPECT_TRUE(Blur(out2, src2, FilterRect{0, 0, 8, 8}, effectpack::kMaxBlurRadius, 1));
    EXPECT_TRUE(Same(TQColor64{1, 2, 3, 65280}, out2.at(4, 4)));
}

// Spread over bands of rows (on threads), blur and sharpen give the
// pixels of one pass, also with bands thinner than the blur's reach.
TEST(FilterKernelBands, SameAsOnePass)
{
    std::mt19937 random(5);
    Image src(150, 97);
    filtertest::Randomize(src, random);
    const FilterRect s = {10, 3, 140, 90};
    for (int32_t r : {1, 9}) {
        const FilterRect o = GrowFilterRect(s, r, 150, 97);
        effectpack::SetFilterKernelThreads(1);
        Image one(150, 97), sharpOne(150, 97);
        ASSERT_TRUE(BoxBlur(one.px.data(), src.px.data(), 150, 97, s, o, r, 2, nullptr));
        ASSERT_TRUE(ConvolveKernel3x3(sharpOne.px.data(), 150, 97, 0, 0, src.px.data(), 150, 97,
                                      MakeSharpenKernel(r), 150, 97, &s));
        for (int32_t threads : {2, 3, 8, 16}) {
            effectpack::SetFilterKernelThreads(threads);
            Image banded(150, 97), sharpBanded(150, 97);
            ASSERT_TRUE(BoxBlur(banded.px.data(), src.px.data(), 150, 97, s, o, r, 2, nullptr));
            ASSERT_TRUE(ConvolveKernel3x3(sharpBanded.px.data(), 150, 97, 0, 0, src.px.data(), 150, 97,
                                          MakeSharpenKernel(r), 150, 97, &s));
            EXPECT_TRUE(ImagesEqual(one, banded)) << r << " " << threads;
            EXPECT_TRUE(ImagesEqual(sharpOne, sharpBanded)) << r << " " << threads;
        }
    }
    effectpack::SetFilterKernelThreads(0);
}

// Without working memory the blur fails and writes nothing.
TEST(FilterBlur, RefusedWorkingMemoryWritesNothing)
{
    Image src(16, 16, TQColor64{100, 200, 300, 65280}), out(16, 16);
    TQHeap tiny(64);
    EXPECT_FALSE(Blur(out, src, FilterRect{0, 0, 16, 16}, 2, 1, &tiny));
    EXPECT_TRUE(ImagesEqual(Image(16, 16), out));
}

// The sharpen kernel adds up to one: a uniform opaque area keeps colour and
// alpha at every strength.
TEST(FilterSharpen, UniformAreaKeepsColourAndAlpha)
{
    const TQColor64 colour = {40000, 20000, 512, 65280};
    for (int32_t c : {1, 7, 20}) {
        Image src(12, 12, colour), out(12, 12);
        const FilterRect all = {0, 0, 12, 12};
        ASSERT_TRUE(ConvolveKernel3x3(out.px.data(), 12, 12, 0, 0, src.px.data(), 12, 12, MakeSharpenKernel(c), 12,
                                      12, &all));
        for (int32_t y = 1; y < 11; ++y)
            for (int32_t x = 1; x < 11; ++x) ASSERT_TRUE(Same(colour, out.at(x, y))) << c << " " << x << "," << y;
    }
}

// An opaque rectangle on a transparent layer: a pixel just outside sees
// only negative neighbour weights and stays transparent; a pixel on the
// inner edge has fewer negative taps, weights above 1, and its alpha is
// limited to 65280; a corner pixel too.
TEST(FilterSharpen, EdgesOfAnOpaqueRectangle)
{
    const TQColor64 colour = {30000, 30000, 30000, 65280};
    Image src(10, 10);
    const FilterRect content = {3, 3, 7, 7};
    src.Fill(content, colour);
    Image out(10, 10);
    ASSERT_TRUE(ConvolveKernel3x3(out.px.data(), 10, 10, 0, 0, src.px.data(), 10, 10, MakeSharpenKernel(20), 10, 10,
                                  &content));
    EXPECT_TRUE(Same(kClear, out.at(2, 4)));
    EXPECT_TRUE(Same(kClear, out.at(2, 2)));
    EXPECT_TRUE(Same(colour, out.at(3, 4)));  // colour mean of equal taps, alpha limited
    EXPECT_TRUE(Same(colour, out.at(3, 3)));
    EXPECT_TRUE(Same(colour, out.at(4, 4)));  // inside: all nine taps
}

// A colour step: the dark side of the edge gets darker, the light side
// lighter, each limited to 0..65280 (strength 20: neighbours -0.5, centre
// 5). Middle pixel of a 3-wide dark band next to a light band:
// taps light x3 (-0.5 each), dark x6 (-0.5 x 5, centre 5) -> colour
// (5 x 10000 - 2.5 x 10000 - 1.5 x 50000) / 1 < 0 -> 0.
TEST(FilterSharpen, ColourStepIsSteepenedAndLimited)
{
    Image src(6, 3);
    src.Fill(FilterRect{0, 0, 3, 3}, TQColor64{10000, 10000, 10000, 65280});
    src.Fill(FilterRect{3, 0, 6, 3}, TQColor64{50000, 50000, 50000, 65280});
    Image out(6, 3);
    const FilterRect all = {0, 0, 6, 3};
    ASSERT_TRUE(ConvolveKernel3x3(out.px.data(), 6, 3, 0, 0, src.px.data(), 6, 3, MakeSharpenKernel(20), 6, 3, &all));
    EXPECT_EQ(0, out.at(2, 1).r);
    EXPECT_EQ(65280, out.at(3, 1).r);
    EXPECT_EQ(65280, out.at(2, 1).a);
    // Strength 1 (neighbours -1/40): (1.2 x 10000 - 5 / 40 x 10000 - 3 / 40 x 50000) / 1 = 7000 and, on
    // the light side, (1.2 x 50000 - 5 / 40 x 50000 - 3 / 40 x 10000) = 53000.
    Image weak(6, 3);
    ASSERT_TRUE(ConvolveKernel3x3(weak.px.data(), 6, 3, 0, 0, src.px.data(), 6, 3, MakeSharpenKernel(1), 6, 3, &all));
    EXPECT_EQ(7000, weak.at(2, 1).r);
    EXPECT_EQ(53000, weak.at(3, 1).r);
    EXPECT_EQ(65280, weak.at(2, 1).a);
}

// The row-cached convolution gives what summing the nine taps of each
// pixel gives, for random layers, valid rectangles inside and at the edges,
// and regions that hang over the destination (limited first).
TEST(FilterSharpen, MatchesTheTapByTapDefinition)
{
    std::mt19937 random(99);
    struct Case {
        int32_t left, top, width, height;  // the region
        FilterRect valid;
    } cases[] = {
        {0, 0, 20, 15, {0, 0, 20, 15}}, {-5, -3, 40, 30, {2, 3, 17, 12}}, {4, 4, 6, 5, {0, 0, 20, 15}},
        {-20, 0, 22, 15, {0, 0, 20, 15}}, {0, 0, 20, 15, {19, 14, 20, 15}},
    };
    for (const Case& c : cases) {
        for (int32_t s : {1, 10, 20}) {
            Image src(20, 15);
            filtertest::Randomize(src, random);
            Image out(20, 15), expected(20, 15);
            ASSERT_TRUE(ConvolveKernel3x3(out.px.data(), 20, 15, c.left, c.top, src.px.data(), 20, 15,
                                          MakeSharpenKernel(s), c.width, c.height, &c.valid));
            FilterRect region = {c.left < 0 ? 0 : c.left, c.top < 0 ? 0 : c.top, c.left + c.width, c.top + c.height};
            if (region.right > 20) region.right = 20;
            if (region.bottom > 15) region.bottom = 15;
            filtertest::ReferenceConvolve(expected, src, region, c.valid, MakeSharpenKernel(s));
            ASSERT_TRUE(ImagesEqual(expected, out)) << "region " << c.left << "," << c.top << " strength " << s;
        }
    }
}

// The region is limited to the destination: hanging over on every side
// writes nothing outside; a valid rectangle beyond the source is limited
// to it (nothing is read outside the buffer).
TEST(FilterSharpen, RegionAndValidRectangleAreLimited)
{
    Image src(5, 4, TQColor64{1000, 2000, 3000, 65280}), out(5, 4);
    const FilterRect beyond = {-10, -10, 100, 100};
    ASSERT_TRUE(ConvolveKernel3x3(out.px.data(), 5, 4, -3, -3, src.px.data(), 5, 4, MakeSharpenKernel(5), 100, 100,
                                  &beyond));
    EXPECT_TRUE(Same(src.at(2, 2), out.at(2, 2)));
    // A region that ends left of the destination does nothing.
    Image untouched(5, 4);
    ASSERT_TRUE(ConvolveKernel3x3(untouched.px.data(), 5, 4, -9, 0, src.px.data(), 5, 4, MakeSharpenKernel(5), 3, 4,
                                  nullptr));
    EXPECT_TRUE(ImagesEqual(Image(5, 4), untouched));
}

// The draw count uses the sides less one, in 64 bits.
TEST(FilterNoise, DrawCount)
{
    EXPECT_EQ(10000, effectpack::CountNoiseDraws(100, 101, 101));
    EXPECT_EQ(int64_t(400) * 5119 * 5119 / 100, effectpack::CountNoiseDraws(400, 5120, 5120));
    EXPECT_EQ(0, effectpack::CountNoiseDraws(400, 1, 500));
    EXPECT_EQ(0, effectpack::CountNoiseDraws(400, 500, 1));
    EXPECT_EQ(0, effectpack::CountNoiseDraws(1, 2, 2));  // 1 x 1 x 1 / 100
}

namespace {

struct NoisePixel {
    int32_t x, y;
    TQColor64 value;
};

Image NoiseInput()
{
    Image img(8, 6);
    for (int32_t y = 0; y < 6; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            img.at(x, y) = TQColor64{uint16_t((x * 37 + y * 11) % 256 * 256 + 0x34), uint16_t((x * 53 + y * 7) % 256 * 256),
                                     uint16_t((x * 13 + y * 29) % 256 * 256 + 0xFF),
                                     uint16_t((x + y) % 5 == 0 ? 0 : 65280)};
        }
    }
    return img;
}

} // namespace

// Seed 12345, strength 400 on the 5 x 4 rectangle at (1, 1) of an 8 x 6
// layer with some transparent pixels: the pixels that change and their
// values, worked out from the generator's definition apart from the
// library (the rest of the layer, and transparent pixels, stay).
TEST(FilterNoise, SeededPatternInColourAndGray)
{
    const NoisePixel colour[] = {
        {1, 1, {0, 0, 31744, 65280}},         {2, 1, {55040, 65280, 4096, 65280}},
        {3, 1, {58112, 5888, 26880, 65280}},  {5, 1, {20480, 38912, 29440, 65280}},
        {2, 2, {0, 2304, 27136, 65280}},      {4, 2, {63232, 28928, 0, 65280}},
        {5, 2, {59904, 25600, 51200, 65280}}, {1, 3, {47616, 17408, 23552, 65280}},
        {3, 3, {8192, 20992, 15104, 65280}},  {4, 3, {65280, 7680, 48640, 65280}},
        {5, 3, {65280, 37376, 37120, 65280}}, {2, 4, {65280, 52480, 47104, 65280}},
        {5, 4, {1792, 11520, 61952, 65280}},
    };
    const NoisePixel gray[] = {
        {1, 1, {2048, 5120, 512, 65280}},     {2, 1, {0, 0, 0, 65280}},
        {3, 1, {65280, 65280, 52992, 65280}}, {5, 1, {37120, 13568, 13568, 65280}},
        {1, 2, {48128, 48128, 48128, 65280}}, {2, 2, {7680, 13824, 4608, 65280}},
        {4, 2, {44544, 44544, 34304, 65280}}, {5, 2, {26880, 0, 5376, 65280}},
        {1, 3, {64768, 65280, 65280, 65280}}, {3, 3, {65280, 65280, 65280, 65280}},
        {4, 3, {0, 11520, 0, 65280}},         {2, 4, {0, 1792, 3840, 65280}},
        {3, 4, {37632, 37632, 37632, 65280}}, {4, 4, {58368, 65280, 52224, 65280}},
        {5, 4, {47616, 31488, 47616, 65280}},
    };
    struct Case {
        bool gray;
        const NoisePixel* changed;
        size_t count;
    } cases[] = {{false, colour, sizeof colour / sizeof colour[0]}, {true, gray, sizeof gray / sizeof gray[0]}};
    for (const Case& c : cases) {
        const Image input = NoiseInput();
        Image expected = input, out = input;
        for (size_t i = 0; i < c.count; ++i) expected.at(c.changed[i].x, c.changed[i].y) = c.changed[i].value;
        effectpack::AddNoise(out.px.data(), 8, FilterRect{1, 1, 6, 5}, 400, c.gray, 12345);
        EXPECT_TRUE(ImagesEqual(expected, out)) << (c.gray ? "gray" : "colour");
    }
}

// Gray noise moves R, G and B of a drawn pixel by one offset: where no
// channel reached a limit, the differences between the channels' levels
// stay. One draw each (a 2 x 2 rectangle at strength 100), many seeds.
TEST(FilterNoise, GrayNoiseKeepsChannelDifferences)
{
    int32_t changed = 0;
    for (uint32_t seed = 1; seed < 400; ++seed) {
        Image out(2, 2, TQColor64{30000, 32000, 34000, 65280});
        effectpack::AddNoise(out.px.data(), 2, FilterRect{0, 0, 2, 2}, 100, true, seed);
        for (const TQColor64& p : out.px) {
            if (p.r == 30000) continue;  // not drawn (a drawn level has a low byte of 0)
            ++changed;
            if (p.r == 0 || p.b == 65280) continue;
            EXPECT_EQ((32000 & 0xFF00) - (30000 & 0xFF00), p.g - p.r) << seed;
            EXPECT_EQ((34000 & 0xFF00) - (30000 & 0xFF00), p.b - p.r) << seed;
        }
    }
    EXPECT_EQ(399, changed);
}

// A side of 1 makes no draws (an exact copy is all there is); a fully
// transparent layer is drawn on but never changed.
TEST(FilterNoise, ThinAndTransparentContentStays)
{
    const Image input = NoiseInput();
    Image out = input;
    effectpack::AddNoise(out.px.data(), 8, FilterRect{0, 2, 8, 3}, 400, false, 1);
    effectpack::AddNoise(out.px.data(), 8, FilterRect{3, 0, 4, 6}, 400, false, 1);
    EXPECT_TRUE(ImagesEqual(input, out));
    Image clear(8, 6, TQColor64{65280, 65280, 65280, 0});
    Image noisy = clear;
    effectpack::AddNoise(noisy.px.data(), 8, FilterRect{0, 0, 8, 6}, 400, false, 5);
    EXPECT_TRUE(ImagesEqual(clear, noisy));
}

// Every selector of each output channel, for one pixel.
TEST(FilterChannelSwap, SelectorsOfEachChannel)
{
    const TQColor64 in = {1000, 2000, 3000, 4000};
    const uint16_t expected[6] = {1000, 2000, 3000, 4000, 0, 65280};
    for (int32_t channel = 0; channel < 4; ++channel) {
        for (int32_t selector = 0; selector < 6; ++selector) {
            int32_t selectors[4] = {0, 1, 2, 3};
            selectors[channel] = selector;
            Image src(1, 1, in), out(1, 1);
            effectpack::SwapChannels(out.px.data(), src.px.data(), 1, FilterRect{0, 0, 1, 1}, selectors);
            const uint16_t got[4] = {out.at(0, 0).r, out.at(0, 0).g, out.at(0, 0).b, out.at(0, 0).a};
            const uint16_t keep[4] = {1000, 2000, 3000, 4000};
            for (int32_t k = 0; k < 4; ++k) {
                EXPECT_EQ(k == channel ? expected[selector] : keep[k], got[k]) << channel << " " << selector;
            }
        }
    }
}

// Whole permutations over a rectangle, transparent pixels included; a
// selector outside 0..5 leaves the output channel as handed in.
TEST(FilterChannelSwap, Permutations)
{
    Image src(3, 2, TQColor64{100, 200, 300, 65280});
    src.at(1, 0) = TQColor64{7, 8, 9, 0};
    struct Case {
        int32_t sel[4];
        TQColor64 opaque, transparent;
    } cases[] = {
        {{0, 1, 2, 3}, {100, 200, 300, 65280}, {7, 8, 9, 0}},          // defaults: a copy
        {{2, 0, 1, 3}, {300, 100, 200, 65280}, {9, 7, 8, 0}},          // a rotation
        {{0, 1, 2, 5}, {100, 200, 300, 65280}, {7, 8, 9, 65280}},      // made opaque, transparent ones too
        {{4, 4, 4, 3}, {0, 0, 0, 65280}, {0, 0, 0, 0}},                // black with its alpha
        {{3, 3, 3, 5}, {65280, 65280, 65280, 65280}, {0, 0, 0, 65280}},  // alpha as gray
        {{9, -1, 1, 6}, {0, 0, 200, 0}, {0, 0, 8, 0}},                 // outside 0..5: left as handed in
    };
    for (const Case& c : cases) {
        Image out(3, 2);
        effectpack::SwapChannels(out.px.data(), src.px.data(), 3, FilterRect{0, 0, 3, 2}, c.sel);
        EXPECT_TRUE(Same(c.opaque, out.at(0, 0)));
        EXPECT_TRUE(Same(c.opaque, out.at(2, 1)));
        EXPECT_TRUE(Same(c.transparent, out.at(1, 0)));
    }
}

// Host rectangles are limited to the image and never reversed.
TEST(FilterRects, ClipAndGrow)
{
    FilterRect r;
    const int32_t inside[4] = {2, 3, 8, 9};
    ASSERT_TRUE(effectpack::ClipFilterRect(inside, 10, 10, &r));
    EXPECT_EQ(2, r.left);
    EXPECT_EQ(9, r.bottom);
    const int32_t over[4] = {-5, -5, 50, 50};
    ASSERT_TRUE(effectpack::ClipFilterRect(over, 10, 8, &r));
    EXPECT_EQ(0, r.left);
    EXPECT_EQ(10, r.right);
    EXPECT_EQ(8, r.bottom);
    const int32_t reversed[4] = {7, 7, 2, 2};
    ASSERT_TRUE(effectpack::ClipFilterRect(reversed, 10, 10, &r));
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_GE(r.right, r.left);
    EXPECT_FALSE(effectpack::ClipFilterRect(nullptr, 10, 10, &r));
    const FilterRect g = GrowFilterRect(FilterRect{1, 2, 5, 6}, 3, 7, 20);
    EXPECT_EQ(0, g.left);
    EXPECT_EQ(0, g.top);
    EXPECT_EQ(7, g.right);
    EXPECT_EQ(9, g.bottom);
}
