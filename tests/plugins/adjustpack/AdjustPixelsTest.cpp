// The pixel work of the gray scale, two-level and negative adjustments:
// the weights of every gray mode, the colourings, the normalised read,
// the threshold and the negative.
#include "plugins/adjustpack/AdjustPixels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace adjustpack;

namespace {

// Channels come in as 32-bit values so that loop counters and sums can be passed straight in; the
// casts keep the low 16 bits, and braces would refuse the narrowing without them. Alpha defaults
// to 65280, which is opaque.
TQColor64 C(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 65280)
{
    return TQColor64{static_cast<uint16_t>(r), static_cast<uint16_t>(g), static_cast<uint16_t>(b),
                     static_cast<uint16_t>(a)};
}

// Checks the channels separately and without stopping, so one failure shows each wrong channel. A
// failure is reported at a line in this helper, which leaves the label as the way to find the
// table row.
void ExpectPixel(const TQColor64& want, const TQColor64& got, const char* what)
{
    EXPECT_EQ(want.r, got.r) << what;
    EXPECT_EQ(want.g, got.g) << what;
    EXPECT_EQ(want.b, got.b) << what;
    EXPECT_EQ(want.a, got.a) << what;
}

TEST(AdjustPixels, GrayValueOfEveryMode)
{
    // (mode, R, G, B) -> g, from the formulas worked out by hand.
    const struct {
        int32_t mode;
        uint32_t r, g, b;
        uint32_t gray;
    } cases[] = {
        // 0 lightness: (max + min) / 2
        {0, 65280, 0, 0, 32640},
        {0, 1000, 2001, 3000, 2000},
        {0, 65280, 65280, 65280, 65280},
        // 1 RGB mean
        {1, 65280, 0, 0, 21760},
        {1, 1, 1, 0, 0},
        {1, 30000, 20000, 10000, 20000},
        // 2 NTSC: (4897 R + 9611 G + 1876 B) >> 14
        {2, 65280, 0, 0, 19511},
        {2, 0, 65280, 0, 38293},
        {2, 0, 0, 65280, 7474},
        {2, 65280, 65280, 65280, 65280},
        // 3 value of the 8-bit colour x 256: bytes (c + 127) >> 8
        {3, 65280, 0, 0, 65280},
        {3, 128, 0, 0, 0},    // (128 + 127) >> 8 = 0
        {3, 129, 0, 0, 256},  // (129 + 127) >> 8 = 1
        {3, 12800, 25600, 100, 25600},
        // 4, 5, 6 the channels
        {4, 111, 222, 333, 111},
        {5, 111, 222, 333, 222},
        {6, 111, 222, 333, 333},
        // 7 saturation of the 8-bit colour x 256: (max - min) x 255 / max
        {7, 65280, 0, 0, 65280},
        {7, 25600, 12800, 12800, 32512},  // bytes 100, 50, 50: 50 * 255 / 100 = 127
        {7, 0, 0, 0, 0},
        {7, 12800, 12800, 12800, 0},
        // 8 Cb: ((B + 65280) x 8192 - 5427 G - 2765 R) >> 14
        {8, 65280, 0, 0, 21623},
        {8, 0, 0, 65280, 65280},
        {8, 0, 0, 0, 32640},
        {8, 65280, 65280, 65280, 32640},
        // 9 Cr: ((R + 65280) x 8192 - 6860 G - 1332 B) >> 14
        {9, 65280, 0, 0, 65280},
        {9, 0, 65280, 0, 5307},
        {9, 0, 0, 0, 32640},
    };
    // The weights explain the round results. NTSC's add up to 16384, which the shift by 14 divides
    // out, so white stays at 65280. In Cb, 5427 + 2765 = 8192 balances the weight of B, so white
    // and black both land on the middle, 32640; 6860 + 1332 does the same for Cr.
    for (const auto& c : cases) {
        EXPECT_EQ(c.gray, ComputeGrayValue(c.mode, c.r, c.g, c.b))
            << "mode " << c.mode << " (" << c.r << ", " << c.g << ", " << c.b << ")";
    }
}

TEST(AdjustPixels, GrayModesStayInRangeForEveryValidPixel)
{
    // The fixed seed repeats the same pixels on each run, so a failure can be reproduced. The
    // distribution includes both ends, 0 and 65280.
    std::mt19937 random(7);
    std::uniform_int_distribution<uint32_t> channel(0, 65280);
    for (int32_t i = 0; i < 20000; ++i) {
        const uint32_t r = channel(random), g = channel(random), b = channel(random);
        for (int32_t mode = 0; mode < kGrayModeCount; ++mode) {
            EXPECT_LE(ComputeGrayValue(mode, r, g, b), 65280u) << mode;
        }
    }
    // Cb and Cr at the corners of the range.
    for (uint32_t r : {0u, 65280u}) {
        for (uint32_t g : {0u, 65280u}) {
            for (uint32_t b : {0u, 65280u}) {
                // Both formulas are linear, so their extremes lie at these corners. Cb peaks at
                // 65280 with only B full and falls to exactly 0 with R and G full and B at 0, so
                // neither bound has room for a larger weight.
                EXPECT_LE(ComputeGrayValue(8, r, g, b), 65280u);
                EXPECT_LE(ComputeGrayValue(9, r, g, b), 65280u);
            }
        }
    }
    // Channels beyond the pixel's range never wrap around.
    EXPECT_EQ(0u, ComputeGrayValue(8, 65535, 65535, 0));
}

TEST(AdjustPixels, ColouringsScaleTheGrayValue)
{
    const TQColor64 red = C(65280, 0, 0);  // mode 2 gives 19511
    const struct {
        int32_t colouring;
        TQColor64 want;
    } cases[] = {
        {0, C(19511, 19511, 19511)}, {1, C(19511, 0, 0)}, {2, C(0, 19511, 0)},    {3, C(0, 0, 19511)},
        {4, C(19511, 0, 19511)},     {5, C(0, 19511, 19511)}, {6, C(19511, 19511, 0)},
        // drawing colour 0xFF804020: 19511 * 128 / 255, * 64 / 255, * 32 / 255
        {7, C(9793, 4896, 2448)},
        // background colour 0x00FF0000 (alpha ignored)
        {8, C(19511, 0, 0)},
        // out of range: white
        {9, C(19511, 19511, 19511)},
        {-1, C(19511, 19511, 19511)},
    };
    for (const auto& c : cases) {
        // Only colourings 7 and 8 depend on the two colours passed here, read as alpha, red,
        // green, blue from the top byte down. The scaled value is cut, not rounded: 19511 * 128 /
        // 255 is 9793.8 and gives 9793.
        const GrayColouring f = GetGrayColouring(c.colouring, 0xFF804020u, 0x00FF0000u);
        // The temporary string lives until the end of this statement, so its pointer stays valid
        // for the whole call.
        ExpectPixel(c.want, GrayScalePixel(red, 2, f), std::to_string(c.colouring).c_str());
    }
}

TEST(AdjustPixels, NormalisedReadOfTranslucentPixels)
{
    // Opaque and fully transparent pixels.
    ExpectPixel(C(1, 2, 3), NormalizePixel(C(1, 2, 3)), "opaque");
    ExpectPixel(C(65280, 65280, 65280, 0), NormalizePixel(C(1, 2, 3, 0)), "transparent");
    // Every channel of every alpha reads back as itself or one below, and
    // exactly as the doubles of the definition give it.
    for (uint32_t a = 1; a <= 65280; a += 37) {
        // Alpha as a fraction of full. The loop starts at 1 because the reciprocal below has no
        // value for alpha 0, which is the case checked above.
        const double u = a / 65280.0;
        // The steps of 37 and 251 sample the ranges: 1765 alphas by 261 channel values, about
        // 460,000 pixels.
        for (uint32_t c = 0; c <= 65280; c += 251) {
            const TQColor64 n = NormalizePixel(C(c, c, c, a));
            // The product and the reciprocal are each rounded, so a result a hair under c is cut
            // to c - 1. Keep the order of the operations: a simplified form could lose the one for
            // other values of c.
            const uint32_t want = static_cast<uint32_t>((c * u + 0.0) * (1.0 / u));
            ASSERT_EQ(want, n.r) << c << " " << a;
            ASSERT_TRUE(n.r == c || n.r + 1u == c) << c << " " << a;
            // Alpha goes through the fraction as well, so it is held to the cut product and not to
            // a itself.
            ASSERT_EQ(static_cast<uint32_t>(u * 65280.0), n.a);
        }
    }
}

TEST(AdjustPixels, GrayScaleOfPixels)
{
    const GrayColouring white = GetGrayColouring(0, 0, 0);
    const struct {
        const char* what;
        TQColor64 in;
        int32_t mode;
        TQColor64 want;
    } cases[] = {
        {"NTSC of opaque red", C(65280, 0, 0), 2, C(19511, 19511, 19511)},
        {"Cr of opaque red", C(65280, 0, 0), 9, C(65280, 65280, 65280)},
        {"Cb of opaque red", C(65280, 0, 0), 8, C(21623, 21623, 21623)},
        {"transparent reads white", C(12, 34, 56, 0), 1, C(65280, 65280, 65280, 0)},
        {"transparent, lightness", C(0, 0, 0, 0), 0, C(65280, 65280, 65280, 0)},
        {"half alpha keeps alpha", C(30000, 30000, 30000, 32640), 1, C(30000, 30000, 30000, 32640)},
    };
    // The mode works on the normalised pixel: the mean of 12, 34, 56 would be 34, but at alpha 0
    // the pixel reads white first and gives 65280. Alpha 32640 is exactly one half, so 30000
    // survives the normalised read without losing one.
    for (const auto& c : cases) ExpectPixel(c.want, GrayScalePixel(c.in, c.mode, white), c.what);
}

// Red is compared with threshold x 256, and equality counts as white: 128 puts the limit at 32768,
// 1 at 256 and 255 at 65280, the largest valid channel. A transparent pixel therefore passes even
// at 255, because it reads as white.
TEST(AdjustPixels, TwoLevelDecidesByRedAlone)
{
    const struct {
        const char* what;
        TQColor64 in;
        int32_t threshold;
        TQColor64 want;
    } cases[] = {
        {"at the threshold", C(32768, 0, 0), 128, C(65280, 65280, 65280)},
        {"one below", C(32767, 65280, 65280), 128, C(0, 0, 0)},
        {"green and blue ignored", C(32768, 0, 65280), 128, C(65280, 65280, 65280)},
        {"threshold 1", C(256, 0, 0), 1, C(65280, 65280, 65280)},
        {"threshold 1, below", C(255, 0, 0), 1, C(0, 0, 0)},
        {"threshold 255", C(65280, 0, 0), 255, C(65280, 65280, 65280)},
        {"threshold 255, below", C(65279, 0, 0), 255, C(0, 0, 0)},
        {"transparent reads white", C(0, 0, 0, 0), 255, C(65280, 65280, 65280, 0)},
        {"alpha kept", C(65280, 0, 0, 1000), 128, C(65280, 65280, 65280, 1000)},
    };
    for (const auto& c : cases) ExpectPixel(c.want, MonoPixel(c.in, c.threshold), c.what);
}

TEST(AdjustPixels, NegativeAndItsInverse)
{
    // Each colour channel becomes 65280 minus itself, and alpha passes through. Unlike the gray
    // scale and two-level pixels, this one is not normalised first; otherwise the round trip below
    // would lose the colours stored under alpha 0.
    ExpectPixel(C(65280, 0, 65280 - 256, 1000), NegaPixel(C(0, 65280, 256, 1000)), "example");
    ExpectPixel(C(0, 0, 0, 0), NegaPixel(C(65280, 65280, 65280, 0)), "alpha kept at 0");
    // Every channel value: twice is the identity (also beyond 65280, kept to 16 bits).
    for (uint32_t v = 0; v <= 65535; ++v) {
        // Going up, going down and with bits flipped, each colour channel meets all 65536 values
        // in a different order. Beyond the range the subtraction wraps: 65535 gives 65281, and
        // that gives 65535 again.
        const TQColor64 p = C(v, 65535 - v, v ^ 0x5555, v);
        const TQColor64 twice = NegaPixel(NegaPixel(p));
        ASSERT_EQ(p.r, twice.r);
        ASSERT_EQ(p.g, twice.g);
        ASSERT_EQ(p.b, twice.b);
        ASSERT_EQ(p.a, twice.a);
    }
}

TEST(AdjustPixels, RectanglesTouchOnlyTheirPixels)
{
    const int32_t w = 7, h = 5;
    // For these values the results are gray 2000, black (1000 is below 32768) and the negative
    // 64280, 63280, 62280, all opaque.
    std::vector<TQColor64> source(w * h, C(1000, 2000, 3000));
    // The marker's alpha of 4 matches none of those results, so a written pixel cannot be mistaken
    // for an untouched one.
    const TQColor64 marker = C(1, 2, 3, 4);
    // Right and bottom are exclusive: columns 2 to 4 and rows 1 to 3, nine pixels with a margin on
    // every side.
    const PixelRect rect = {2, 1, 5, 4};
    for (int32_t kind = 0; kind < 3; ++kind) {
        // A fresh buffer for each kind, so that pixels written by one function cannot hide a gap
        // left by the next.
        std::vector<TQColor64> out(w * h, marker);
        if (kind == 0) GrayScalePixels(source.data(), out.data(), w, rect, 1, GetGrayColouring(0, 0, 0));
        if (kind == 1) MonoPixels(source.data(), out.data(), w, rect, 128);
        if (kind == 2) NegaPixels(source.data(), out.data(), w, rect);
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
                const TQColor64& p = out[y * w + x];
                const bool untouched = p.r == marker.r && p.g == marker.g && p.b == marker.b && p.a == marker.a;
                // Fails both ways: for a pixel written outside the rectangle and for one missed
                // inside it.
                EXPECT_EQ(!inside, untouched) << kind << " " << x << "," << y;
            }
        }
    }
}

} // namespace
