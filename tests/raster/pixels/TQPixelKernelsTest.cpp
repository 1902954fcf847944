// Tests of the RGBA64 pixel kernels: conversions, one-pixel blends, fills,
// clipped transfers, masks, remapping and bounds.
#include <gtest/gtest.h>

#include <vector>

#include "raster/pixels/TQPixelKernels.h"
#include "tests/raster/pixels/PixelTestSupport.h"

namespace {

TEST(PixelConversion, Argb32RoundTrips)
{
    const TQColor64 c = Argb32ToColor64(0xFF0000FFu);
    EXPECT_EQ(c, (TQColor64{0, 0, 65280, 65280}));
    EXPECT_EQ(Color64ToArgb32(c), 0xFF0000FFu);
    // Every byte value survives the round trip in every position.
    for (uint32_t v = 0; v < 256; v++) {
        const uint32_t word = v << 24 | (255 - v) << 16 | v << 8 | (v ^ 0x5A);
        EXPECT_EQ(Color64ToArgb32(Argb32ToColor64(word)), word);
    }
    // (c + 127) >> 8: half a step rounds down.
    EXPECT_EQ(ChannelToByte(65280), 255u);
    EXPECT_EQ(ChannelToByte(128), 0u);
    EXPECT_EQ(ChannelToByte(129), 1u);
    EXPECT_EQ(ChannelToByte(384), 1u);
    EXPECT_EQ(ChannelToByte(385), 2u);
}

TEST(PixelConversion, BuffersConvertThroughTheClippedRule)
{
    const uint32_t words[4] = {0xFF0000FFu, 0x80FF8000u, 0x00000000u, 0x01020304u};
    std::vector<TQColor64> pixels(4, TQColor64{1, 1, 1, 1});
    CopyArgb32ToPixels(pixels.data(), 4, 1, 0, 0, words, 4, 1, 0, 0, -1, -1);
    EXPECT_EQ(pixels[1], (TQColor64{65280, 32768, 0, 32768}));
    EXPECT_EQ(pixels[3], (TQColor64{0x0200, 0x0300, 0x0400, 0x0100}));
    uint32_t back[4] = {};
    CopyPixelsToArgb32(back, 4, 1, 0, 0, pixels.data(), 4, 1, 0, 0, -1, -1, false);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(back[i], words[i]);
    // Channels that are not whole bytes round by (c + 127) >> 8.
    const TQColor64 odd = {129, 128, 65152 + 127, 65280 - 129};
    uint32_t word = 0;
    CopyPixelsToArgb32(&word, 1, 1, 0, 0, &odd, 1, 1, 0, 0, -1, -1, false);
    EXPECT_EQ(word, 0xFE0100FFu);
}

TEST(PixelConversion, CompositeToArgb32BlendsOverTheTarget)
{
    uint32_t target[3] = {0xFF0000FFu, 0xFF0000FFu, 0x00000000u};
    const TQColor64 source[3] = {{65280, 0, 0, 0}, {65280, 0, 0, 32640}, {0, 65280, 0, 32640}};
    CopyPixelsToArgb32(target, 3, 1, 0, 0, source, 3, 1, 0, 0, -1, -1, true);
    EXPECT_EQ(target[0], 0xFF0000FFu);  // alpha 0 keeps the target
    TQColor64 expected = Argb32ToColor64(0xFF0000FFu);
    BlendPixelOver(expected, source[1], false);
    EXPECT_EQ(target[1], Color64ToArgb32(expected));
    EXPECT_EQ(target[1], 0xFF7F007Fu);
    EXPECT_EQ(target[2], 0x7F00FF00u);
}

TEST(PixelBlends, BlendPixelOver)
{
    TQColor64 d = {13056, 39168, 58624, 32640};
    const TQColor64 unchanged = d;
    BlendPixelOver(d, TQColor64{65280, 65280, 65280, 0}, false);
    EXPECT_EQ(d, unchanged);
    // Opaque source over a partly transparent pixel: the source, opaque.
    BlendPixelOver(d, TQColor64{52224, 26112, 6656, 65280}, false);
    EXPECT_EQ(d, (TQColor64{52224, 26112, 6656, 65280}));
    // Half over opaque: the average; keepAlpha leaves the alpha.
    TQColor64 e = {0, 65280, 0, 40000};
    BlendPixelOver(e, TQColor64{65280, 0, 0, 32640}, true);
    EXPECT_EQ(e.a, 40000);
    TQColor64 f = {0, 65280, 0, 65280};
    BlendPixelOver(f, TQColor64{65280, 0, 0, 32640}, false);
    EXPECT_EQ(f, (TQColor64{32640, 32640, 0, 65280}));
}

TEST(PixelBlends, BlendColorUnder)
{
    // Transparent pixel and a colour of alpha 0: transparent, carrying the
    // colour's R, G, B.
    TQColor64 p = {1, 2, 3, 0};
    BlendColorUnder(p, 0x00123456u);
    EXPECT_EQ(p, (TQColor64{0x1200, 0x3400, 0x5600, 0}));
    // Opaque pixel stays.
    TQColor64 q = {1, 2, 3, 65280};
    BlendColorUnder(q, 0xFFFFFFFFu);
    EXPECT_EQ(q, (TQColor64{1, 2, 3, 65280}));
    // Partly transparent pixel: a colour of alpha 0 changes nothing, an
    // opaque colour makes it opaque.
    TQColor64 r = {65280, 0, 0, 32640};
    BlendColorUnder(r, 0x0000FF00u);
    EXPECT_EQ(r, (TQColor64{65280, 0, 0, 32640}));
    BlendColorUnder(r, 0xFF0000FFu);
    EXPECT_EQ(r, (TQColor64{32640, 0, 32640, 65280}));
}

TEST(PixelBlends, BlendColorUnderDbl)
{
    TQColor64 p = {1, 2, 3, 0};
    BlendColorUnderDbl(p, 100.9, 200.5, 65280.0, 30000.7);
    EXPECT_EQ(p, (TQColor64{100, 200, 65280, 30000}));
    TQColor64 q = {65280, 0, 0, 32640};
    BlendColorUnderDbl(q, 0, 0, 65280, 0.0);
    EXPECT_EQ(q, (TQColor64{65280, 0, 0, 32640}));
    BlendColorUnderDbl(q, 0, 0, 65280, 65280.0);
    EXPECT_EQ(q, (TQColor64{32640, 0, 32640, 65280}));
}

TEST(PixelBlends, HighlightPutsColourBehind)
{
    std::vector<TQColor64> pixels = {{0, 0, 0, 0}, {0, 0, 0, 65280}, {65280, 0, 0, 32640}};
    HighlightPixelRect(pixels.data(), 3, 1, 0, 0, -1, -1);
    EXPECT_EQ(pixels[0], Argb32ToColor64(0xFFB0E0FFu));
    EXPECT_EQ(pixels[1], (TQColor64{0, 0, 0, 65280}));
    EXPECT_EQ(pixels[2].a, 65280);
}

TEST(PixelBlends, IsSimilarPixel)
{
    const TQColor64 a = {1000, 2000, 3000, 4000};
    EXPECT_TRUE(IsSimilarPixel(a, TQColor64{1010, 1990, 3010, 3990}, 10, true));
    EXPECT_FALSE(IsSimilarPixel(a, TQColor64{1010, 1990, 3010, 3989}, 10, true));
    // Without allChannels alpha is not compared, only its being 0.
    EXPECT_TRUE(IsSimilarPixel(a, TQColor64{1010, 1990, 3010, 60000}, 10, false));
    EXPECT_FALSE(IsSimilarPixel(a, TQColor64{1000, 2000, 3000, 0}, 10, false));
    EXPECT_TRUE(IsSimilarPixel(TQColor64{5, 5, 5, 0}, TQColor64{0, 0, 0, 0}, 10, false));
    EXPECT_FALSE(IsSimilarPixel(a, TQColor64{1011, 2000, 3000, 4000}, 10, false));
}

TEST(PixelFills, FillPixelRectClipsByTheRectangleRule)
{
    const TQColor64 a = Argb32ToColor64(0x80102030u), b = Argb32ToColor64(0xFF0000FFu);
    std::vector<TQColor64> pixels(5 * 4, TQColor64{0, 0, 0, 0});
    // Negative left and top mean 0, negative right and bottom the edge.
    FillPixelRect(pixels.data(), 5, 4, 0x80102030u, -3, -5, -1, -1);
    for (const TQColor64& p : pixels)
        EXPECT_EQ(p, a);
    // A right edge past the buffer means the edge; bottom is exclusive.
    FillPixelRect(pixels.data(), 5, 4, 0xFF0000FFu, 2, 1, 99, 3);
    for (int32_t y = 0; y < 4; y++)
        for (int32_t x = 0; x < 5; x++)
            EXPECT_EQ(pixels[y * 5 + x], (x >= 2 && y >= 1 && y < 3) ? b : a) << x << "," << y;
    // Colour 0 clears to transparent; an empty rectangle changes nothing.
    FillPixelRect(pixels.data(), 5, 4, 0, 0, 0, 1, 1);
    EXPECT_EQ(pixels[0], (TQColor64{0, 0, 0, 0}));
    const std::vector<TQColor64> copy = pixels;
    FillPixelRect(pixels.data(), 5, 4, 0xFFFFFFFFu, 3, 0, 3, 4);
    FillPixelRect(pixels.data(), 5, 4, 0xFFFFFFFFu, 6, 0, -1, 4);
    EXPECT_TRUE(pixels == copy);
    FillPixelRect(nullptr, 5, 4, 0xFFFFFFFFu, 0, 0, -1, -1);
}

TEST(PixelTransfers, CopyPixelRectClipsAtNegativeSource)
{
    std::vector<TQColor64> source(10 * 2), target(10 * 2, TQColor64{0, 0, 0, 0});
    for (int32_t i = 0; i < 20; i++)
        source[i] = TQColor64{(uint16_t)i, 0, 0, 65280};
    // Source x = -3: the target start moves 3 right, the width shrinks by 3.
    CopyPixelRect(target.data(), 10, 2, 1, 0, source.data(), 10, 2, -3, 0, 6, 1);
    for (int32_t x = 0; x < 10; x++)
        EXPECT_EQ(target[x].r, (x >= 4 && x < 7) ? x - 4 : 0) << x;
    EXPECT_EQ(target[4].a, 65280);
    EXPECT_EQ(target[3].a, 0);
    EXPECT_EQ(target[7].a, 0);
    // Cut at the target's far edge and below: only what fits; -1 sizes.
    std::vector<TQColor64> small(3 * 3, TQColor64{0, 0, 0, 0});
    CopyPixelRect(small.data(), 3, 3, 1, 2, source.data(), 10, 2, 0, 0, -1, -1);
    EXPECT_EQ(small[2 * 3 + 1].r, 0);
    EXPECT_EQ(small[2 * 3 + 1].a, 65280);
    EXPECT_EQ(small[2 * 3 + 2].r, 1);
    EXPECT_EQ(small[1 * 3 + 1].a, 0);
    // Negative target position moves the source start.
    std::vector<TQColor64> t2(4, TQColor64{0, 0, 0, 0});
    CopyPixelRect(t2.data(), 4, 1, -2, 0, source.data(), 10, 2, 0, 1, 4, 1);
    EXPECT_EQ(t2[0].r, 12);
    EXPECT_EQ(t2[1].r, 13);
    EXPECT_EQ(t2[2].a, 0);
}

TEST(PixelTransfers, ChannelsAndPlanes)
{
    std::vector<TQColor64> pixels(3, TQColor64{256, 512, 768, 65280});
    const uint8_t bytes[3] = {1, 128, 255};
    CopyBytesToChannel(2, pixels.data(), 3, 1, 0, 0, bytes, 3, 1, 0, 0, -1, -1);
    EXPECT_EQ(pixels[1], (TQColor64{256, 512, 32768, 65280}));
    std::vector<TQColor64> before = pixels;
    CopyBytesToChannel(4, pixels.data(), 3, 1, 0, 0, bytes, 3, 1, 0, 0, -1, -1);
    EXPECT_TRUE(pixels == before);

    pixels[0].a = 129;
    uint8_t plane[4] = {9, 9, 9, 9};
    CopyChannelToBytes(3, plane, 4, 1, 1, 0, pixels.data(), 3, 1, 0, 0, -1, -1);
    EXPECT_EQ(plane[0], 9);
    EXPECT_EQ(plane[1], 1);  // (129 + 127) >> 8
    EXPECT_EQ(plane[2], 255);
    CopyChannelToBytes(4, plane, 4, 1, 0, 0, pixels.data(), 3, 1, 0, 0, 2, 1);
    EXPECT_EQ(plane[0], 0);
    EXPECT_EQ(plane[1], 0);
    EXPECT_EQ(plane[2], 255);
}

TEST(PixelTransfers, MaskPixelAlpha)
{
    std::vector<TQColor64> pixels(3, TQColor64{1, 2, 3, 65280});
    const uint8_t mask[3] = {0, 128, 255};
    MaskPixelAlpha(pixels.data(), 3, 1, 0, 0, mask, 3, 1, 0, 0, -1, -1, false);
    EXPECT_EQ(pixels[0], (TQColor64{1, 2, 3, 65280}));
    EXPECT_EQ(pixels[1].a, 65280 * 127 / 255);
    EXPECT_EQ(pixels[2], (TQColor64{1, 2, 3, 0}));
    std::vector<TQColor64> q(3, TQColor64{1, 2, 3, 65280});
    MaskPixelAlpha(q.data(), 3, 1, 0, 0, mask, 3, 1, 0, 0, -1, -1, true);
    EXPECT_EQ(q[0].a, 0);
    EXPECT_EQ(q[1].a, 65280 * 128 / 255);
    EXPECT_EQ(q[2].a, 65280);
}

TEST(PixelTransfers, BlendColorByMask)
{
    // Mask words: coverage from the largest of R, G, B; alpha 0 skipped
    // with the flag.
    const uint32_t mask[4] = {0xFF000000u, 0x00FFFFFFu, 0xFF00FF00u, 0xFF008000u};
    std::vector<TQColor64> pixels(4, TQColor64{0, 0, 65280, 65280});
    BlendColorByMask(pixels.data(), 4, 1, 0, 0, mask, 4, 1, 0, 0, -1, -1, 0xFFFF0000u, true);
    EXPECT_EQ(pixels[0], (TQColor64{0, 0, 65280, 65280}));  // coverage 0
    EXPECT_EQ(pixels[1], (TQColor64{0, 0, 65280, 65280}));  // alpha 0, skipped
    EXPECT_EQ(pixels[2], (TQColor64{65280, 0, 0, 65280}));  // full coverage
    TQColor64 half = {0, 0, 65280, 65280};
    BlendPixelOver(half, TQColor64{65280, 0, 0, 0x8000}, false);
    EXPECT_EQ(pixels[3], half);
    // Without the flag the alpha-0 word counts; a colour of alpha 0 paints black.
    std::vector<TQColor64> q(4, TQColor64{0, 0, 65280, 65280});
    BlendColorByMask(q.data(), 4, 1, 0, 0, mask, 4, 1, 0, 0, -1, -1, 0x00FF0000u, false);
    EXPECT_EQ(q[1], (TQColor64{0, 0, 0, 65280}));
}

TEST(PixelRemap, QuarterTurnAndClip)
{
    // 3 x 2 source turned a quarter into a 2 x 3 target: target (tx, ty)
    // reads source (ty, 1 - tx).
    std::vector<TQColor64> source(6);
    for (int32_t i = 0; i < 6; i++)
        source[i] = TQColor64{(uint16_t)i, 0, 0, 65280};
    TQMatrix3Int m = {{{0, -1, 0}, {1, 0, 0}, {0, 1, 0}}};
    std::vector<TQColor64> target(6, TQColor64{9, 9, 9, 9});
    RemapPixelRect(target.data(), 2, 3, 0, 0, source.data(), 3, 2, m, 2, 3, nullptr);
    for (int32_t ty = 0; ty < 3; ty++)
        for (int32_t tx = 0; tx < 2; tx++)
            EXPECT_EQ(target[ty * 2 + tx].r, (1 - tx) * 3 + ty) << tx << "," << ty;
    // A source clip leaves the target pixels outside it unchanged.
    std::vector<TQColor64> t2(6, TQColor64{9, 9, 9, 9});
    const VMRect clip(1, 0, 3, 1);  // exclusive: source row 0, columns 1 and 2
    RemapPixelRect(t2.data(), 2, 3, -1, 0, source.data(), 3, 2, m, 3, 3, &clip);
    EXPECT_EQ(t2[0], (TQColor64{9, 9, 9, 9}));  // reads (0, 1): outside
    EXPECT_EQ(t2[1], (TQColor64{9, 9, 9, 9}));  // (0, 0): column 0 is outside the clip
    EXPECT_EQ(t2[3].r, 1);                       // (1, 0)
    EXPECT_EQ(t2[5].r, 2);                       // (2, 0)
}

TEST(PixelBounds, GetPixelBounds)
{
    std::vector<TQColor64> pixels(8 * 6, TQColor64{1, 1, 1, 0});
    VMRect r(5, 5, 5, 5);
    GetPixelBounds(r, pixels.data(), 8, 6, nullptr);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, -1);
    EXPECT_EQ(r.bottom, -1);
    pixels[4 * 8 + 3].a = 65280;
    GetPixelBounds(r, pixels.data(), 8, 6, nullptr);
    EXPECT_EQ(r.left, 3);
    EXPECT_EQ(r.top, 4);
    EXPECT_EQ(r.right, 4);
    EXPECT_EQ(r.bottom, 5);
    pixels[1 * 8 + 6].a = 1;
    pixels[5 * 8 + 0].a = 1;
    GetPixelBounds(r, pixels.data(), 8, 6, nullptr);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 1);
    EXPECT_EQ(r.right, 7);
    EXPECT_EQ(r.bottom, 6);
    const VMRect clip(1, 0, 6, 5);
    GetPixelBounds(r, pixels.data(), 8, 6, &clip);
    EXPECT_EQ(r.left, 3);
    EXPECT_EQ(r.top, 4);
    EXPECT_EQ(r.right, 4);
    EXPECT_EQ(r.bottom, 5);
}

} // namespace
