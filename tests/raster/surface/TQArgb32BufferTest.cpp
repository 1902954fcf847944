// Tests of the ARGB32 buffer operations: rectangle copies with and without
// source-over, channel extraction and visible bounds.
#include <gtest/gtest.h>

#include <vector>

#include "raster/surface/TQArgb32Buffer.h"

namespace {

// Pixel i holds 0xFF000000 + i + 1, so in a 3 x 3 buffer (2, 1) is 0xFF000006. No two pixels are
// equal and none is 0, so a copied pixel tells where it came from and stands out in a zeroed
// target.
std::vector<uint32_t> Numbered(int32_t w, int32_t h)
{
    std::vector<uint32_t> v(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < v.size(); ++i) v[i] = 0xFF000000u | static_cast<uint32_t>(i + 1);
    return v;
}

TEST(Argb32Rect, CopyClipsToSourceThenTarget)
{
    struct Case {
        int32_t tx, ty, sx, sy, w, h;
        // target pixel that receives source pixel (sx0, sy0), and the copied size
        int32_t firstTx, firstTy, firstSx, firstSy, cw, ch;
    } cases[] = {
        {1, 1, 0, 0, 2, 2, 1, 1, 0, 0, 2, 2},
        {0, 0, -2, -1, 4, 3, 2, 1, 0, 0, 2, 2},   // negative source moves the target
        {-1, 0, 1, 0, 3, 1, 0, 0, 2, 0, 1, 1},    // negative target moves the source
        {3, 2, 0, 0, 9, 9, 3, 2, 0, 0, 1, 1},     // cut to the target's edges
        {0, 0, 2, 1, 9, 9, 0, 0, 2, 1, 1, 2},     // cut to the source's edges
    };
    // The third case traced: target x -1 drops one column, giving target x 0, source x 2 and width
    // 2; the source has one column left from there, so one pixel is copied.
    for (const Case& k : cases) {
        const std::vector<uint32_t> source = Numbered(3, 3);
        std::vector<uint32_t> target(4 * 3, 0);
        CopyArgb32Rect(target.data(), 4, 3, k.tx, k.ty, source.data(), 3, 3, k.sx, k.sy, k.w, k.h, false);
        int32_t copied = 0;
        // Counting non-zero pixels gives the copied area only because the target starts at 0 and
        // the source has no 0.
        for (uint32_t v : target) copied += v != 0 ? 1 : 0;
        EXPECT_EQ(k.cw * k.ch, copied) << k.tx << "," << k.ty << " from " << k.sx << "," << k.sy;
        EXPECT_EQ(source[k.firstSy * 3 + k.firstSx], target[k.firstTy * 4 + k.firstTx]);
    }
}

TEST(Argb32Rect, NothingForEmptyOrNegativeRectangles)
{
    const std::vector<uint32_t> source = Numbered(3, 3);
    std::vector<uint32_t> target(9, 0);
    // A width of 0 means nothing here, unlike the -1 sizes of the channel and bounds tests.
    CopyArgb32Rect(target.data(), 3, 3, 0, 0, source.data(), 3, 3, 0, 0, 0, 3, false);
    CopyArgb32Rect(target.data(), 3, 3, 0, 0, source.data(), 3, 3, 5, 0, 2, 2, false);
    CopyArgb32Rect(target.data(), 3, 3, -5, 0, source.data(), 3, 3, 0, 0, 2, 2, false);
    // INT32_MIN + INT32_MAX is -1, so the rectangle ends before the source begins; negating that
    // origin would not fit in 32 bits.
    CopyArgb32Rect(target.data(), 3, 3, 0, 0, source.data(), 3, 3, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, false);
    CopyArgb32Rect(nullptr, 3, 3, 0, 0, source.data(), 3, 3, 0, 0, 2, 2, false);
    CopyArgb32Rect(target.data(), 3, 3, 0, 0, nullptr, 3, 3, 0, 0, 2, 2, false);
    for (uint32_t v : target) EXPECT_EQ(0u, v);
}

// Colours are not premultiplied. In the last case alpha is 128 + 128 * 127 / 255 = 191.75, rounded
// to 0xC0; red is 255 * 128 / 191.75, about 170 (0xAA), and blue gets the remaining 85 (0x55).
TEST(Argb32Rect, BlendIsSourceOverOfStraightColours)
{
    struct Case {
        uint32_t target, source, expected;
    } cases[] = {
        {0x00000000u, 0x80C86432u, 0x80C86432u},  // onto transparent: the source as it is
        {0xFF000000u, 0x80FFFFFFu, 0xFF808080u},  // half white over opaque black
        {0xFF123456u, 0x00FFFFFFu, 0xFF123456u},  // alpha 0 leaves the target
        {0x80FF0000u, 0xFF0000FFu, 0xFF0000FFu},  // opaque source replaces
        {0x800000FFu, 0x80FF0000u, 0xC0AA0055u},  // both half: alpha 0.75, red 2/3
    };
    for (const Case& k : cases) {
        uint32_t target = k.target;
        CopyArgb32Rect(&target, 1, 1, 0, 0, &k.source, 1, 1, 0, 0, 1, 1, true);
        EXPECT_EQ(k.expected, target) << std::hex << k.source << " over " << k.target;
    }
}

TEST(Argb32Channel, CopiesOneByteOfEachPixel)
{
    const uint32_t source[4] = {0x11223344u, 0x55667788u, 0x99AABBCCu, 0xDDEEFF00u};
    const struct {
        int32_t channel;
        uint8_t first;
    } channels[] = {{0, 0x22}, {1, 0x33}, {2, 0x44}, {3, 0x11}, {7, 0x44}};
    // Channels 0 to 3 are red, green, blue and alpha; 7 gives the same byte as blue. The size -1,
    // -1 takes the whole source.
    for (const auto& c : channels) {
        uint8_t plane[4] = {0, 0, 0, 0};
        CopyArgb32ChannelToBytes(c.channel, plane, 2, 2, 0, 0, source, 2, 2, 0, 0, -1, -1);
        EXPECT_EQ(c.first, plane[0]) << c.channel;
    }
    uint8_t plane[6] = {0, 0, 0, 0, 0, 0};
    // Placed at (1, 1) in a 3 x 2 plane, only the source's top row fits, so its alphas land at
    // indices 4 and 5.
    CopyArgb32ChannelToBytes(3, plane, 3, 2, 1, 1, source, 2, 2, 0, 0, -1, -1);
    const uint8_t expected[6] = {0, 0, 0, 0, 0x11, 0x55};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(expected[i], plane[i]) << i;
    // There is nothing to compare: the call only has to return with a null plane.
    CopyArgb32ChannelToBytes(3, nullptr, 3, 2, 0, 0, source, 2, 2, 0, 0, -1, -1);
}

TEST(Argb32Bounds, VisiblePixelsAndTheColourTest)
{
    std::vector<uint32_t> pixels(8 * 6, 0);
    VMRect out;
    EXPECT_TRUE(GetArgb32Bounds(out, pixels.data(), 8, 6, 0, 0, -1, -1, false).IsEmpty());
    // An empty result is recognised by right lying below left, not by all zeros.
    EXPECT_EQ(0, out.left);
    EXPECT_EQ(-1, out.right);
    // Alpha 1 is enough to count as visible. Right and bottom are exclusive, so the single pixel
    // (4, 2) gives 4, 2, 5, 3.
    pixels[2 * 8 + 4] = 0x01000000u;
    GetArgb32Bounds(out, pixels.data(), 8, 6, 0, 0, -1, -1, false);
    EXPECT_EQ(4, out.left);
    EXPECT_EQ(2, out.top);
    EXPECT_EQ(5, out.right);
    EXPECT_EQ(3, out.bottom);
    EXPECT_TRUE(GetArgb32Bounds(out, pixels.data(), 8, 6, 0, 0, -1, -1, true).IsEmpty()) << "black is not visible";
    // With the colour test on, alpha plays no part: these two pixels at (1, 5) and (7, 0) span the
    // box 1, 0, 8, 6.
    pixels[5 * 8 + 1] = 0x00010101u;  // R + G + B = 3, alpha 0
    pixels[0 * 8 + 7] = 0x00000102u;  // R + G + B = 3
    GetArgb32Bounds(out, pixels.data(), 8, 6, 0, 0, -1, -1, true);
    EXPECT_EQ(1, out.left);
    EXPECT_EQ(0, out.top);
    EXPECT_EQ(8, out.right);
    EXPECT_EQ(6, out.bottom);
    // The search rectangle: a negative origin shrinks it, the buffer cuts it.
    GetArgb32Bounds(out, pixels.data(), 8, 6, -2, -2, 6, 6, true);
    EXPECT_TRUE(out.IsEmpty()) << "(0..3, 0..3) holds no bright pixel";
    // Back on the alpha test, the two pixels of alpha 0 drop out and only (4, 2) is found.
    GetArgb32Bounds(out, pixels.data(), 8, 6, 3, 1, 100, 100, false);
    EXPECT_EQ(4, out.left);
    EXPECT_EQ(5, out.right);
    EXPECT_TRUE(GetArgb32Bounds(out, nullptr, 8, 6, 0, 0, -1, -1, false).IsEmpty());
    EXPECT_TRUE(GetArgb32Bounds(out, pixels.data(), 0, 6, 0, 0, -1, -1, false).IsEmpty());
}

} // namespace
