// Tests of the GDI+ saves at the chosen depth: PNG at 8, 24 and 32 bits,
// GIF at 8 bits (with and without a transparent entry) and JPEG with its
// quality, encoded through EncodeSaveFile and Wine's (or Windows') GDI+ and
// read back by decoders of the tests' own: a small PNG reader over zlib,
// stb_image for GIF and JPEG. Also the encoder parameter list (through the
// bridge's save seam) and the failures.
//
// Under Wine the JPEG encoder ignores the quality parameter; the check of
// the parameter itself is made at the call, so it holds on both.
#include <gtest/gtest.h>

#include <set>

#include "core/io/TQMemoryFile.h"
#include "plugins/codecpack/CodecEncode.h"
#include "plugins/codecpack/CodecFormats.h"
#include "plugins/codecpack/CodecGdiplusEncode.h"
#include "plugins/codecpack/CodecIndexed.h"
#include "plugins/codecpack/SaveOptions.h"
#include "raster/bitmap/TQWin32GdiplusBridge.h"
#include "tests/plugins/codecpack/CodecTestSupport.h"
#include "tests/plugins/codecpack/PngReadTestSupport.h"
#include "tests/plugins/common/ColorTestSupport.h"
#include "tests/raster/bitmap/GdiplusTestSupportWin32.h"
#include "tests/support/TestSupport.h"

#include <stb_image.h>

using namespace codecpack;
using namespace codectest;
using colortest::Argb;

namespace {

class CodecGdiplusEncode : public gdiplustest::SessionTest {};

// An image of few colours (at most 64): a 4 x 4 x 4 colour cube by position.
Pixels FewColours(int32_t w, int32_t h)
{
    Pixels p;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) p.push_back(Argb(255, (x % 4) * 85, (y % 4) * 85, ((x + y) % 4) * 85));
    return p;
}

// Saves the pixels in the format with the format index (JPEG: quality);
// the file's bytes, empty when the save failed.
Bytes Save(int32_t format, int32_t index, int32_t w, int32_t h, const Pixels& px, bool nonZeroBlack = false,
           int32_t dither = 0)
{
    SaveOptions o;
    SetFormatDefaults(&o, format);
    o.encoderSlot = GetFormatInfo(format)->encoderSlot;
    if (format == kFormatJpeg) {
        o.quality = index;
    } else {
        EXPECT_TRUE(SetFormatIndex(&o, format, index));
    }
    o.nonZeroBlack = nonZeroBlack;
    o.dither = dither;
    o.bitmap = MakeBitmap(w, h, px).release();
    TQMemoryFile file;
    file.Create(4096, false);
    const bool ok = EncodeSaveFile(format, o, &file);
    delete o.bitmap;
    return ok ? bmptest::Contents(file) : Bytes();
}

// stb_image's RGBA as ARGB words; empty when it cannot decode.
Pixels StbDecode(const Bytes& file, int* w, int* h)
{
    int comp = 0;
    stbi_uc* rgba = stbi_load_from_memory(file.data(), int(file.size()), w, h, &comp, 4);
    Pixels out;
    if (!rgba) return out;
    for (int i = 0; i < *w * *h; ++i)
        out.push_back(Argb(rgba[i * 4 + 3], rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2]));
    stbi_image_free(rgba);
    return out;
}

TEST_F(CodecGdiplusEncode, PngAt32BitsKeepsTheAlphaThatTheHostPassed)
{
    Pixels px = FewColours(37, 23);
    for (size_t i = 0; i < px.size(); ++i) px[i] = (px[i] & 0x00FFFFFFu) | uint32_t((i * 7) % 256) << 24;
    const pngtest::PngImage png = pngtest::ReadPng(Save(kFormatPng, 3, 37, 23, px));
    ASSERT_TRUE(png.ok) << png.error;
    EXPECT_EQ(png.colourType, 6);
    EXPECT_EQ(png.width, 37);
    EXPECT_EQ(png.height, 23);
    // Colour of fully transparent pixels is not kept by every encoder.
    for (size_t i = 0; i < px.size(); ++i) {
        const uint32_t mask = (px[i] >> 24) == 0 ? 0xFF000000u : 0xFFFFFFFFu;
        EXPECT_EQ(png.pixels[i] & mask, px[i] & mask) << i;
    }
}

TEST_F(CodecGdiplusEncode, PngAt24BitsHasNoAlphaChannel)
{
    const Pixels px = FewColours(30, 17);
    const pngtest::PngImage png = pngtest::ReadPng(Save(kFormatPng, 2, 30, 17, px));
    ASSERT_TRUE(png.ok) << png.error;
    EXPECT_EQ(png.colourType, 2);
    EXPECT_FALSE(png.hasTransparency);
    EXPECT_EQ(png.pixels, px);
}

TEST_F(CodecGdiplusEncode, PngAt8BitsIsIndexedWithTheConvertedPalette)
{
    // Width 3: the GDI+ rows are padded past the indices.
    for (int32_t w : {3, 29}) {
        SCOPED_TRACE(w);
        const Pixels px = FewColours(w, 11);
        const pngtest::PngImage png = pngtest::ReadPng(Save(kFormatPng, 0, w, 11, px));
        ASSERT_TRUE(png.ok) << png.error;
        EXPECT_EQ(png.colourType, 3);
        EXPECT_EQ(png.pixels, px);
        std::unique_ptr<TQBitmap> source = MakeBitmap(w, 11, px);
        std::unique_ptr<TQBitmap> indexed(ConvertToIndexed(source.get(), -1, 8, 0));
        ASSERT_TRUE(indexed);
        const Pixels palette(indexed->pixels, indexed->pixels + indexed->paletteCount);
        EXPECT_EQ(Pixels(png.palette.begin(), png.palette.begin() + std::min(png.palette.size(), palette.size())),
                  palette);
    }
    // A photograph past 256 colours is reduced.
    std::unique_ptr<TQBitmap> photo(colortest::PhotoLike(64, 40, 2));
    const Pixels px(photo->pixels, photo->pixels + 64 * 40);
    const pngtest::PngImage png = pngtest::ReadPng(Save(kFormatPng, 0, 64, 40, px, false, 3));
    ASSERT_TRUE(png.ok) << png.error;
    EXPECT_EQ(png.colourType, 3);
    EXPECT_LE(std::set<uint32_t>(png.pixels.begin(), png.pixels.end()).size(), 256u);
    double error = 0;
    for (size_t i = 0; i < px.size(); ++i)
        for (int c = 0; c < 3; ++c) error += std::abs(Channel(px[i], c) - Channel(png.pixels[i], c));
    EXPECT_LT(error / (px.size() * 3), 12.0);
}

TEST_F(CodecGdiplusEncode, PngTransparentPaletteAndNonZeroBlack)
{
    // Index 1 (transparent 8 bits): the host made alpha 0 or 255. Opaque
    // black becomes 1, 1, 1 with non-zero black; the transparent entry stays
    // 0, 0, 0, 0.
    Pixels px = FewColours(16, 12);
    for (size_t i = 0; i < px.size(); ++i) {
        if (i % 5 == 0) px[i] = 0;
        if (i % 5 == 1) px[i] = Argb(255, 0, 0, 0);
    }
    for (bool nonZero : {false, true}) {
        SCOPED_TRACE(nonZero);
        const pngtest::PngImage png = pngtest::ReadPng(Save(kFormatPng, 1, 16, 12, px, nonZero));
        ASSERT_TRUE(png.ok) << png.error;
        EXPECT_EQ(png.colourType, 3);
        EXPECT_TRUE(png.hasTransparency);
        const std::set<uint32_t> palette(png.palette.begin(), png.palette.end());
        EXPECT_EQ(palette.count(0u), 1u);
        EXPECT_EQ(palette.count(Argb(255, 0, 0, 0)), nonZero ? 0u : 1u);
        EXPECT_EQ(palette.count(Argb(255, 1, 1, 1)), nonZero ? 1u : 0u);
        for (size_t i = 0; i < px.size(); ++i) {
            uint32_t expected = px[i];
            if (expected == Argb(255, 0, 0, 0) && nonZero) expected = Argb(255, 1, 1, 1);
            EXPECT_EQ(png.pixels[i], expected) << i;
        }
    }
}

// What the save seam saw of the encoder parameters.
struct SeenParameters {
    int calls = 0;
    Gdiplus::PixelFormat format = 0;
    UINT paletteFlags = 0;
    bool transparentEntry = false;
    bool list = false;
    UINT count = 0;
    GUID guid = {};
    ULONG type = 0, values = 0, value = 0;
};
SeenParameters g_seen;

int32_t RecordingSave(void* image, void* stream, const CLSID* encoder, const void* parameters)
{
    namespace G = Gdiplus::DllExports;
    ++g_seen.calls;
    Gdiplus::GpImage* gp = static_cast<Gdiplus::GpImage*>(image);
    G::GdipGetImagePixelFormat(gp, &g_seen.format);
    INT paletteBytes = 0;
    if (G::GdipGetImagePaletteSize(gp, &paletteBytes) == Gdiplus::Ok && paletteBytes > 0) {
        std::vector<uint8_t> block(static_cast<size_t>(paletteBytes));
        Gdiplus::ColorPalette* palette = reinterpret_cast<Gdiplus::ColorPalette*>(block.data());
        if (G::GdipGetImagePalette(gp, palette, paletteBytes) == Gdiplus::Ok) {
            g_seen.paletteFlags = palette->Flags;
            for (UINT i = 0; i < palette->Count; ++i)
                if (palette->Entries[i] == 0) g_seen.transparentEntry = true;
        }
    }
    g_seen.list = parameters != nullptr;
    if (parameters) {
        const Gdiplus::EncoderParameters* p = static_cast<const Gdiplus::EncoderParameters*>(parameters);
        g_seen.count = p->Count;
        if (p->Count > 0) {
            g_seen.guid = p->Parameter[0].Guid;
            g_seen.type = p->Parameter[0].Type;
            g_seen.values = p->Parameter[0].NumberOfValues;
            g_seen.value = *static_cast<const ULONG*>(p->Parameter[0].Value);
        }
    }
    return G::GdipSaveImageToStream(gp, static_cast<IStream*>(stream), encoder,
                                    static_cast<const Gdiplus::EncoderParameters*>(parameters));
}

TEST_F(CodecGdiplusEncode, GifIsIndexedAndKeepsItsTransparentEntry)
{
    Pixels px = FewColours(21, 13);
    for (int32_t index : {0, 1}) {
        SCOPED_TRACE(index);
        if (index == 1)
            for (size_t i = 0; i < px.size(); i += 4) px[i] = 0;
        SetGdiplusSaveFunction(RecordingSave);
        g_seen = SeenParameters();
        const Bytes file = Save(kFormatGif, index, 21, 13, px);
        SetGdiplusSaveFunction(nullptr);
        ASSERT_GT(file.size(), 6u);
        EXPECT_EQ(std::string(file.begin(), file.begin() + 3), "GIF");
        // The encoder got an indexed image whose palette has alpha, with the
        // entry 0, 0, 0, 0 when transparent.
        EXPECT_EQ(g_seen.format, PixelFormat8bppIndexed);
        EXPECT_EQ(g_seen.paletteFlags & Gdiplus::PaletteFlagsHasAlpha, UINT(Gdiplus::PaletteFlagsHasAlpha));
        EXPECT_EQ(g_seen.transparentEntry, index == 1);
        int w = 0, h = 0;
        const Pixels back = StbDecode(file, &w, &h);
        ASSERT_EQ(w, 21);
        ASSERT_EQ(h, 13);
        // Wine's GIF encoder writes no transparency extension: the entry 0,
        // 0, 0, 0 comes back as opaque black there.
        const uint32_t clear = tqtest::RunningOnWine() ? Argb(255, 0, 0, 0) : 0u;
        for (size_t i = 0; i < px.size(); ++i) {
            const uint32_t expected = px[i] == 0 ? clear : px[i];
            const uint32_t mask = expected == 0 ? 0xFF000000u : 0xFFFFFFFFu;
            EXPECT_EQ(back[i] & mask, expected) << i;
        }
    }
}


TEST_F(CodecGdiplusEncode, JpegHasTheSizeAndStaysNearTheImageWithOneQualityParameter)
{
    // A smooth image (JPEG's loss is small there).
    Pixels px;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 56; ++x) px.push_back(Argb(255, 60 + 3 * x, 40 + 4 * y, 200 - 2 * x));
    SetGdiplusSaveFunction(RecordingSave);
    g_seen = SeenParameters();
    const Bytes file = Save(kFormatJpeg, 80, 56, 40, px);
    SetGdiplusSaveFunction(nullptr);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(g_seen.calls, 1);
    ASSERT_TRUE(g_seen.list);
    EXPECT_EQ(g_seen.count, 1u);
    static const GUID kQuality = {0x1d5be4b5, 0xfa4a, 0x452d, {0x9c, 0xdd, 0x5d, 0xb3, 0x51, 0x05, 0xe7, 0xeb}};
    EXPECT_EQ(memcmp(&g_seen.guid, &kQuality, sizeof(GUID)), 0);
    EXPECT_EQ(g_seen.type, ULONG(Gdiplus::EncoderParameterValueTypeLong));
    EXPECT_EQ(g_seen.values, 1u);
    EXPECT_EQ(g_seen.value, 80u);
    int w = 0, h = 0;
    const Pixels back = StbDecode(file, &w, &h);
    ASSERT_EQ(w, 56);
    ASSERT_EQ(h, 40);
    double error = 0;
    for (size_t i = 0; i < px.size(); ++i)
        for (int c = 0; c < 3; ++c) error += std::abs(Channel(px[i], c) - Channel(back[i], c));
    EXPECT_LT(error / (px.size() * 3), 6.0);

    // Quality -1: no parameter list at all.
    std::unique_ptr<TQBitmap> b = MakeBitmap(56, 40, px);
    SetGdiplusSaveFunction(RecordingSave);
    g_seen = SeenParameters();
    TQMemoryFile plain;
    plain.Create(4096, false);
    EXPECT_TRUE(EncodeImageGdiplusWithDepth(2, &plain, b.get(), -1, 32));
    SetGdiplusSaveFunction(nullptr);
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_FALSE(g_seen.list);
}

TEST_F(CodecGdiplusEncode, Failures)
{
    std::unique_ptr<TQBitmap> plain = MakeBitmap(4, 4, FewColours(4, 4));
    std::unique_ptr<TQBitmap> indexed(ConvertToIndexed(plain.get(), -1, 8, 0));
    TQMemoryFile file;
    file.Create(4096, false);
    // Depths that do not fit the bitmap.
    EXPECT_FALSE(EncodeImageGdiplusWithDepth(5, &file, plain.get(), -1, 8));
    EXPECT_FALSE(EncodeImageGdiplusWithDepth(5, &file, indexed.get(), -1, 24));
    EXPECT_FALSE(EncodeImageGdiplusWithDepth(5, &file, plain.get(), -1, 16));
    EXPECT_FALSE(EncodeImageGdiplusWithDepth(5, &file, nullptr, -1, 32));
    EXPECT_EQ(file.GetSize(), 0);
    // A slot without encoder: nothing is written.
    {
        gdiplustest::SlotOverride none(5, -1);
        EXPECT_FALSE(EncodeImageGdiplusWithDepth(5, &file, plain.get(), -1, 32));
        EXPECT_EQ(file.GetSize(), 0);
    }
    // The encoder refuses (an unknown class): false.
    {
        const CLSID unknown = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
        gdiplustest::ClsidOverride refusing(5, unknown);
        ASSERT_TRUE(refusing.Applied());
        EXPECT_FALSE(EncodeImageGdiplusWithDepth(5, &file, plain.get(), -1, 24));
    }
    EXPECT_TRUE(EncodeImageGdiplusWithDepth(5, &file, indexed.get(), -1, 8));
}

} // namespace
