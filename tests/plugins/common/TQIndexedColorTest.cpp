// Tests of the indexed-colour conversion: exact palettes up to the depth's
// limit, the reduction one colour past it, the key modes, palettes with a
// transparent entry, palettised sources (copied, or reduced when their
// palette does not fit the depth) and the failures.
#include <gtest/gtest.h>

#include <memory>

#include "plugins/common/TQIndexedColor.h"
#include "tests/plugins/common/ColorTestSupport.h"

using namespace colortest;

namespace {

typedef std::unique_ptr<TQBitmap> Bitmap;

// count distinct opaque colours, each on a few pixels, in a scattered order.
std::vector<uint32_t> Distinct(int32_t count)
{
    std::vector<uint32_t> words;
    for (int32_t i = 0; i < count; ++i)
        words.push_back(Argb(255, (i * 37) & 255, (i * 91) & 255, (i & 255) ^ (i >> 8) * 0x55));
    return words;
}

TEST(IndexedColor, UpToTheLimitEveryColourStaysExactly)
{
    struct Case {
        int32_t bits, colours;
    };
    for (const Case& c : {Case{4, 16}, Case{4, 5}, Case{8, 256}, Case{8, 1}}) {
        const std::vector<uint32_t> words = Distinct(c.colours);
        Bitmap source(BitmapOf(23, 17, words));
        for (int32_t dither = 0; dither <= 3; ++dither) {
            SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.colours << " colours, dither " << dither);
            Bitmap result(ToIndexed(source.get(), -1, c.bits, dither));
            ASSERT_TRUE(result);
            // In order of first appearance, every pixel its own colour.
            EXPECT_EQ(PaletteOf(*result), words);
            for (int32_t i = 0; i < 23 * 17; ++i)
                ASSERT_EQ(result->pixels[IndexAt(*result, i % 23, i / 23)], source->pixels[i]);
        }
    }
}

TEST(IndexedColor, OneColourPastTheLimitIsReduced)
{
    struct Case {
        int32_t bits, colours;
    };
    for (const Case& c : {Case{4, 17}, Case{8, 257}}) {
        Bitmap source(BitmapOf(40, 30, Distinct(c.colours)));
        for (int32_t dither = 0; dither <= 3; ++dither) {
            SCOPED_TRACE(testing::Message() << c.bits << " bits, dither " << dither);
            Bitmap result(ToIndexed(source.get(), -1, c.bits, dither));
            Bitmap reduced(ReduceColors(source.get(), -1, c.bits, dither, false));
            ASSERT_TRUE(result && reduced);
            EXPECT_LE(result->paletteCount, 1 << c.bits);
            EXPECT_EQ(PaletteOf(*result), PaletteOf(*reduced));
            EXPECT_EQ(IndicesOf(*result), IndicesOf(*reduced));
        }
    }
}

TEST(IndexedColor, KeyModes)
{
    // Keep alpha: transparent pixels of any colour are one entry 0.
    Bitmap clear(BitmapOf(3, 2, {Argb(0, 9, 9, 9), Argb(255, 1, 2, 3), Argb(0, 200, 0, 0), Argb(0, 0, 0, 0)}));
    Bitmap kept(ToIndexed(clear.get(), 1, 8, 3));
    ASSERT_TRUE(kept);
    EXPECT_EQ(PaletteOf(*kept), (std::vector<uint32_t>{0u, Argb(255, 1, 2, 3)}));
    EXPECT_EQ(IndicesOf(*kept), (std::vector<int>{0, 1, 0, 0, 0, 1}));
    // Forced alpha: a half-transparent and an opaque red are one entry.
    Bitmap reds(BitmapOf(2, 1, {Argb(128, 255, 0, 0), Argb(255, 255, 0, 0)}));
    Bitmap forced(ToIndexed(reds.get(), -1, 4, 0));
    ASSERT_TRUE(forced);
    EXPECT_EQ(PaletteOf(*forced), std::vector<uint32_t>{Argb(255, 255, 0, 0)});
}

TEST(IndexedColor, ManyColoursWithTransparencyKeepOneTransparentEntry)
{
    // A photograph with holes, past 256 colours: the palette holds the
    // entry 0, 0, 0, 0; transparent pixels map to it and no visible pixel
    // does, with every dither kind.
    Bitmap photo(PhotoLike(80, 60, 17));
    for (int32_t i = 0; i < 80 * 60; ++i)
        if ((i / 80 + i % 80) % 5 == 0) photo->pixels[i] &= 0x00FFFFFFu;
    for (int32_t dither = 0; dither <= 3; ++dither) {
        SCOPED_TRACE(dither);
        Bitmap result(ToIndexed(photo.get(), 1, 8, dither));
        ASSERT_TRUE(result);
        const std::vector<uint32_t> palette = PaletteOf(*result);
        int32_t clearEntries = 0;
        for (uint32_t w : palette) {
            EXPECT_TRUE((w >> 24) == 0 || (w >> 24) == 255);
            if ((w >> 24) == 0) {
                EXPECT_EQ(w, 0u);
                ++clearEntries;
            }
        }
        EXPECT_EQ(clearEntries, 1);
        for (int32_t i = 0; i < 80 * 60; ++i) {
            const uint32_t mapped = palette[IndexAt(*result, i % 80, i / 80)];
            ASSERT_EQ(mapped == 0, (photo->pixels[i] >> 24) == 0) << i;
        }
    }
}

TEST(IndexedColor, PalettisedSources)
{
    // A palette that fits is copied as it is.
    TQBitmap small;
    ASSERT_TRUE(small.CreatePalettised(5, 3, 12));
    for (int32_t i = 0; i < 12; ++i) small.pixels[i] = Argb(255, i * 20, 0, 0);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x) small.rows[y * small.GetStride() + x] = uint8_t((x + 5 * y) % 12);
    Bitmap copy(ToIndexed(&small, 1, 4, 0));
    ASSERT_TRUE(copy);
    EXPECT_EQ(PaletteOf(*copy), PaletteOf(small));
    EXPECT_EQ(IndicesOf(*copy), IndicesOf(small));

    // 200 entries at 4 bits: never written with indices past 16. With only
    // 10 entries in use the colours stay exact; with all of them in use they
    // are reduced to 16.
    for (int32_t used : {10, 200}) {
        SCOPED_TRACE(used);
        TQBitmap big;
        ASSERT_TRUE(big.CreatePalettised(20, 10, 200));
        for (int32_t i = 0; i < 200; ++i) big.pixels[i] = Argb(255, i, 255 - i, (i * 7) & 255);
        for (int32_t i = 0; i < 200; ++i) big.rows[(i / 20) * big.GetStride() + i % 20] = uint8_t((i * 3) % used);
        Bitmap result(ToIndexed(&big, 1, 4, 2));
        ASSERT_TRUE(result);
        EXPECT_LE(result->paletteCount, 16);
        for (int index : IndicesOf(*result)) ASSERT_LT(index, result->paletteCount);
        if (used == 10) {
            for (int32_t i = 0; i < 200; ++i)
                EXPECT_EQ(result->pixels[IndexAt(*result, i % 20, i / 20)], big.pixels[big.rows[(i / 20) * big.GetStride() + i % 20]]);
        } else {
            EXPECT_EQ(result->paletteCount, 16);
        }
    }
}

TEST(IndexedColor, Failures)
{
    Bitmap source(BitmapOf(4, 4, {Argb(255, 1, 2, 3)}));
    EXPECT_EQ(ToIndexed(source.get(), 1, 5, 0), nullptr);
    EXPECT_EQ(ToIndexed(source.get(), 1, 16, 0), nullptr);
    EXPECT_EQ(ToIndexed(source.get(), 1, 8, 4), nullptr);
    EXPECT_EQ(ToIndexed(nullptr, 1, 8, 0), nullptr);
    TQBitmap empty;
    EXPECT_EQ(ToIndexed(&empty, 1, 8, 0), nullptr);
    source->pixelType = 3;  // still a decoder's pixels
    EXPECT_EQ(ToIndexed(source.get(), 1, 8, 0), nullptr);
    source->pixelType = -1;
}

} // namespace
