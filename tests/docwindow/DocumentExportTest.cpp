// The pixel exporters: the thumbnail divisor, the reduced image with its
// alpha-weighted colour and 64-bit sums, the exported composite with and
// without alpha and its threshold, and the in-place flattening, which
// agrees with the export for 8-bit pixels.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "docwindow/exchange/DocumentExport.h"

namespace {

TQColor64 Pixel(uint16_t r, uint16_t g, uint16_t b, uint16_t a)
{
    TQColor64 c;
    c.r = r;
    c.g = g;
    c.b = b;
    c.a = a;
    return c;
}

} // namespace

TEST(DocumentExport, ThumbnailDivisor)
{
    EXPECT_EQ(4, GetThumbnailDivisor(1000, 300));
    EXPECT_EQ(1, GetThumbnailDivisor(256, 256));
    EXPECT_EQ(2, GetThumbnailDivisor(257, 10));
    EXPECT_EQ(3, GetThumbnailDivisor(513, 1));
    EXPECT_EQ(20, GetThumbnailDivisor(5120, 5120));
    EXPECT_EQ(1, GetThumbnailDivisor(1, 1));
}

TEST(DocumentExport, ReducedImageWeightsColourByAlpha)
{
    // Two pixels per box: opaque red and a transparent blue. The blue does
    // not tint the result; the box is half covered.
    std::vector<TQColor64> composite = {Pixel(65280, 0, 0, 65280), Pixel(0, 0, 65280, 0)};
    int32_t w = 0, h = 0;
    uint32_t out = 0;
    ReduceCompositeImage(composite.data(), 2, 1, 0xFF00FF00u, 2, 1, &w, &h, &out);
    EXPECT_EQ(1, w);
    EXPECT_EQ(1, h);
    EXPECT_EQ(0x7FFF0000u, out);  // 32640: (32640 + 127) >> 8 = 127
    // A box without coverage takes the canvas colour with alpha 0.
    composite[0].a = 0;
    ReduceCompositeImage(composite.data(), 2, 1, 0xFF00FF00u, 2, 1, &w, &h, &out);
    EXPECT_EQ(0x0000FF00u, out);
    // A factor below 1 does nothing.
    w = h = -7;
    ReduceCompositeImage(composite.data(), 2, 1, 0, 0, 1, &w, &h, &out);
    EXPECT_EQ(-7, w);
}

TEST(DocumentExport, ReducedImageSumsDoNotOverflow)
{
    // One box of 300 x 300 opaque pixels: the colour sum is about 3.8e14,
    // far beyond 32 bits.
    const int32_t side = 300;
    std::vector<TQColor64> composite(size_t(side) * side, Pixel(65280, 32768, 256, 65280));
    int32_t w = 0, h = 0;
    uint32_t out = 0;
    ReduceCompositeImage(composite.data(), side, side, 0, side, side, &w, &h, &out);
    EXPECT_EQ(0xFFFF8001u, out);
}

TEST(DocumentExport, ReducedImageGridIsCentred)
{
    // 5 x 1 by 2: three boxes, the grid starts at (5 - 6) / 2 = 0 (rounded
    // toward 0), so the last box reaches one column past the canvas.
    std::vector<TQColor64> composite(5, Pixel(65280, 65280, 65280, 65280));
    int32_t w = 0, h = 0;
    uint32_t out[3] = {};
    ReduceCompositeImage(composite.data(), 5, 1, 0, 2, 1, &w, &h, out);
    ASSERT_EQ(3, w);
    EXPECT_EQ(0xFFFFFFFFu, out[0]);
    EXPECT_EQ(0xFFFFFFFFu, out[1]);
    EXPECT_EQ(0x7FFFFFFFu, out[2]);
    // 1 x 5 by 4 in both directions: the origin is (1 - 4) / 2 = -1.
    std::vector<TQColor64> column(5, Pixel(65280, 65280, 65280, 65280));
    uint32_t two[2] = {};
    ReduceCompositeImage(column.data(), 1, 5, 0, 4, 4, &w, &h, two);
    ASSERT_EQ(1, w);
    ASSERT_EQ(2, h);
    // Box rows -1..2 hold three canvas pixels of 16 places.
    EXPECT_EQ(0x30FFFFFFu, two[0]);
}

TEST(DocumentExport, ExportThresholdTable)
{
    struct Case {
        uint16_t alpha;
        bool keepAlpha;
        int32_t threshold;
        uint32_t expected;
    };
    // Black at the given alpha over a white canvas.
    const Case cases[] = {
        {0x7F00, false, 50, 0x00808080u},  // about 0.498: below 50 %
        {0x8000, false, 50, 0xFF7F7F7Fu},
        {0x7F00, false, -1, 0xFF808080u},
        {0, false, -1, 0xFFFFFFFFu},
        {0, false, 1, 0x00FFFFFFu},
        {65280, false, 100, 0xFF000000u},
        {0x8000, true, 50, 0x80000000u},   // the threshold applies only to a flattened image
        {0, true, -1, 0x00FFFFFFu},        // transparent: the canvas colour with alpha 0
    };
    for (const Case& c : cases) {
        const TQColor64 p = Pixel(0, 0, 0, c.alpha);
        uint32_t out = 0;
        ExportCompositePixels(&p, 1, 1, 0xFFFFFFFFu, c.keepAlpha, c.threshold, &out);
        EXPECT_EQ(c.expected, out) << std::hex << c.alpha << " " << c.keepAlpha << " " << std::dec << c.threshold;
    }
    // Kept alpha gives the straight colour of a partly covered pixel.
    const TQColor64 p = Pixel(0x1200, 0x3400, 0x5600, 0x4000);
    uint32_t out = 0;
    ExportCompositePixels(&p, 1, 1, 0xFF000000u, true, -1, &out);
    EXPECT_EQ(0x40123456u, out);
}

TEST(DocumentExport, FlatteningAgreesWithTheExport)
{
    std::mt19937 random(0x51A7u);
    const uint32_t canvases[] = {0xFFFFFFFFu, 0x00000000u, 0xFF3366CCu};
    for (uint32_t canvas : canvases) {
        for (bool keep : {false, true}) {
            for (int32_t threshold : {-1, 0, 37, 50, 100}) {
                std::vector<uint32_t> argb(257);
                std::vector<TQColor64> pixels(argb.size());
                for (size_t i = 0; i < argb.size(); ++i) {
                    argb[i] = uint32_t(random());
                    if (i < 256) argb[i] = (argb[i] & 0x00FFFFFFu) | (uint32_t(i) << 24);  // every alpha
                    pixels[i] = Argb32ToColor64(argb[i]);
                }
                std::vector<uint32_t> exported(argb.size());
                ExportCompositePixels(pixels.data(), int32_t(argb.size()), 1, canvas, keep, threshold, exported.data());
                FlattenArgb32Pixels(argb.data(), argb.size(), canvas, keep, threshold);
                EXPECT_EQ(exported, argb) << std::hex << canvas << " " << keep << " " << std::dec << threshold;
            }
        }
    }
}
