// Tests of the 4- and 8-bit BMP saves through the indexed-colour
// conversion: written by EncodeSaveFile and read back by the BMP reader.
// Few colours stay exact; more are reduced to what the depth holds; the
// transparent formats keep transparent pixels transparent.
#include <gtest/gtest.h>

#include <set>

#include "plugins/codecpack/CodecEncode.h"
#include "plugins/codecpack/CodecFormats.h"
#include "plugins/codecpack/CodecIndexed.h"
#include "plugins/codecpack/SaveOptions.h"
#include "tests/plugins/codecpack/CodecTestSupport.h"
#include "tests/plugins/common/ColorTestSupport.h"

using namespace codecpack;
using namespace codectest;

namespace {

// count distinct opaque colours repeated over w x h pixels.
Pixels Palette(int32_t count)
{
    Pixels p;
    for (int32_t i = 0; i < count; ++i) p.push_back(colortest::Argb(255, (i * 53) & 255, (i * 29 + 7) & 255, (i * 3) & 255));
    return p;
}

Pixels Repeat(const Pixels& colours, int32_t n)
{
    Pixels p;
    for (int32_t i = 0; i < n; ++i) p.push_back(colours[size_t(i) % colours.size()]);
    return p;
}

// Saves the pixels as BMP with the format index and dither, and reads the
// file back.
std::unique_ptr<TQBitmap> SaveAndRead(int32_t w, int32_t h, const Pixels& px, int32_t index, int32_t dither = 3)
{
    SaveOptions o;
    EXPECT_TRUE(SetFormatIndex(&o, kFormatBmp, index));
    o.dither = dither;
    o.bitmap = MakeBitmap(w, h, px).release();
    TQMemoryFile file;
    file.Create(4096, false);
    const bool ok = EncodeSaveFile(kFormatBmp, o, &file);
    delete o.bitmap;
    if (!ok) return nullptr;
    return ReadBack(bmptest::Contents(file));
}

TEST(CodecIndexedSave, ColoursUpToTheDepthStayExact)
{
    struct Case {
        int32_t index, colours;
    };
    // Indices 0 and 3: 4- and 8-bit colour without alpha.
    for (const Case& c : {Case{0, 16}, Case{0, 3}, Case{3, 256}, Case{3, 40}}) {
        for (int32_t dither : {0, 3}) {
            SCOPED_TRACE(testing::Message() << "index " << c.index << ", " << c.colours << " colours");
            const Pixels px = Repeat(Palette(c.colours), 19 * 15);
            std::unique_ptr<TQBitmap> back = SaveAndRead(19, 15, px, c.index, dither);
            ASSERT_TRUE(back);
            EXPECT_EQ(PixelsOf(back.get()), px);
        }
    }
}

TEST(CodecIndexedSave, MoreColoursAreReducedToTheDepth)
{
    struct Case {
        int32_t index, colours, limit;
    };
    for (const Case& c : {Case{0, 17, 16}, Case{3, 600, 256}}) {
        SCOPED_TRACE(c.index);
        std::unique_ptr<TQBitmap> photo(colortest::PhotoLike(40, 30, 4));
        Pixels px(photo->pixels, photo->pixels + 40 * 30);
        if (c.colours == 17) px = Repeat(Palette(17), 40 * 30);
        std::unique_ptr<TQBitmap> back = SaveAndRead(40, 30, px, c.index);
        ASSERT_TRUE(back);
        const Pixels got = PixelsOf(back.get());
        EXPECT_LE(std::set<uint32_t>(got.begin(), got.end()).size(), size_t(c.limit));
        for (uint32_t p : got) EXPECT_EQ(p >> 24, 255u);
    }
}

TEST(CodecIndexedSave, TransparentFormatsKeepTransparentPixels)
{
    // The host has made every alpha 0 or 255 for the transparent formats (4
    // bits: index 1, 8 bits: index 4); a photograph has more colours than
    // either depth holds.
    std::unique_ptr<TQBitmap> photo(colortest::PhotoLike(36, 28, 9));
    Pixels px(photo->pixels, photo->pixels + 36 * 28);
    for (size_t i = 0; i < px.size(); ++i)
        if (i % 7 == 0 || (i / 36) < 3) px[i] &= 0x00FFFFFFu;
    for (int32_t index : {1, 4}) {
        for (int32_t dither : {0, 1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << "index " << index << " dither " << dither);
            std::unique_ptr<TQBitmap> back = SaveAndRead(36, 28, px, index, dither);
            ASSERT_TRUE(back);
            const Pixels got = PixelsOf(back.get());
            for (size_t i = 0; i < px.size(); ++i) ASSERT_EQ(got[i] >> 24, px[i] >> 24) << i;
        }
    }
}

} // namespace
