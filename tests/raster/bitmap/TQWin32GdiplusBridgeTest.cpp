// Tests of the GDI+ image bridge: encode and decode round trips of PNG,
// JPEG, GIF, TIFF and BMP through the own IStream over memory files, the
// palettised encoding, the encoder table and the failures.
//
// Under Wine a few results differ from Windows; the checks that depend on
// them say so and run on Windows only:
//  - Wine's GDI+ writes a 32-bit ARGB bitmap as a 24-bit BMP, so a BMP it
//    encoded holds no alpha (decoding itself keeps alpha everywhere);
//  - Wine's GIF encoder writes a broken file from a 32-bit bitmap although
//    it reports success (palettised bitmaps are fine).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "core/io/TQMemoryFile.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/bitmap/TQImageType.h"
#include "raster/bitmap/TQWin32GdiplusBridge.h"
#include "tests/raster/bitmap/GdiplusTestSupportWin32.h"
#include "tests/support/TestSupport.h"

namespace {

typedef std::vector<uint8_t> Bytes;

class GdiplusBridge : public gdiplustest::SessionTest {};

// Encodes into a new memory file and answers its bytes (empty on failure).
Bytes Encode(TQBitmap* bitmap, int32_t type)
{
    TQMemoryFile file;
    if (!file.Create(4096, false) || !EncodeImageGdiplus(bitmap, &file, type)) return Bytes();
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.GetSize());
}

TQBitmap* Decode(const Bytes& bytes)
{
    TQMemoryFile file;
    file.Attach(bytes.data(), 0, static_cast<int32_t>(bytes.size()));
    return DecodeImageGdiplus(&file);
}

// A 32-bit test image: opaque colours that differ per pixel, with one
// half-transparent pixel at (1, 1).
TQBitmap* MakeImage(int32_t w, int32_t h)
{
    TQBitmap* b = new TQBitmap(w, h);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            b->pixels[y * w + x] = 0xFF000000u | static_cast<uint32_t>(x * 40) << 16 |
                                   static_cast<uint32_t>(y * 60) << 8 | static_cast<uint32_t>(200 - x * 10);
        }
    }
    b->pixels[1 * w + 1] = 0x80C04020u;
    return b;
}

// Compares decoded pixels; the half-transparent one only where the encoded
// file kept its alpha.
void ExpectSamePixels(const TQBitmap* expected, const TQBitmap* actual, int32_t tolerance, const char* what,
                      bool alphaSurvives = true)
{
    ASSERT_NE(nullptr, actual) << what;
    ASSERT_EQ(expected->width, actual->width) << what;
    ASSERT_EQ(expected->height, actual->height) << what;
    for (int32_t i = 0; i < expected->width * expected->height; ++i) {
        const uint32_t e = expected->pixels[i], a = actual->pixels[i];
        if ((e >> 24) != 0xFF && !alphaSurvives) continue;
        for (int32_t shift = 0; shift < 32; shift += 8) {
            const int32_t de = static_cast<int32_t>((e >> shift) & 0xFF),
                          da = static_cast<int32_t>((a >> shift) & 0xFF);
            EXPECT_LE(abs(de - da), tolerance) << what << " pixel " << i << std::hex << " " << e << " " << a;
        }
    }
}

TEST_F(GdiplusBridge, LosslessRoundTrips)
{
    TQBitmap* image = MakeImage(5, 3);
    const struct {
        int32_t type;
        int32_t detected;
        const char* name;
    } formats[] = {{5, kTQImageTypePng, "PNG"}, {0, kTQImageTypeBmp, "BMP"}, {4, kTQImageTypeTiff, "TIFF"}};
    for (const auto& f : formats) {
        const Bytes bytes = Encode(image, f.type);
        ASSERT_FALSE(bytes.empty()) << f.name;
        EXPECT_EQ(f.detected, DetectImageType(bytes.data(), static_cast<uint32_t>(bytes.size()))) << f.name;
        TQBitmap* back = Decode(bytes);
        // Wine's BMP (and maybe TIFF) encoder drops the alpha; its PNG keeps it.
        ExpectSamePixels(image, back, 0, f.name, f.type == 5 || !tqtest::RunningOnWine());
        delete back;
        if (f.type == 5) {
            // The encoder got 32-bit ARGB pixels: the PNG is RGBA (IHDR
            // colour type 6), which is where the alpha is kept.
            ASSERT_GE(bytes.size(), 26u);
            EXPECT_EQ(6, bytes[25]);
        }
        if (f.type == 0 && !tqtest::RunningOnWine()) {
            // Wine writes 24 bits here (and so loses alpha when decoding).
            ASSERT_GE(bytes.size(), 30u);
            EXPECT_EQ(32, bytes[28]) << "biBitCount of the BMP";
        }
    }
    delete image;
}

TEST_F(GdiplusBridge, JpegRoundTripIsClose)
{
    // A smooth opaque gradient survives the lossy coding within a few steps.
    TQBitmap image(16, 16);
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            image.pixels[y * 16 + x] = 0xFF000000u | static_cast<uint32_t>(100 + x * 4) << 16 |
                                       static_cast<uint32_t>(80 + y * 4) << 8 | 120u;
        }
    }
    for (int32_t type : {1, 2}) {
        const Bytes bytes = Encode(&image, type);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(kTQImageTypeJpeg, DetectImageType(bytes.data(), static_cast<uint32_t>(bytes.size())));
        TQBitmap* back = Decode(bytes);
        ExpectSamePixels(&image, back, 12, "JPEG");
        delete back;
    }
}

TEST_F(GdiplusBridge, PalettisedGifRoundTrip)
{
    TQBitmap image;
    ASSERT_TRUE(image.CreatePalettised(4, 3, 4));
    const uint32_t palette[4] = {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    memcpy(image.GetPalette(), palette, sizeof(palette));
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 4; ++x) image.rows[y * image.GetStride() + x] = static_cast<uint8_t>((x + y) % 4);
    }
    const Bytes bytes = Encode(&image, 3);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(kTQImageTypeGif, DetectImageType(bytes.data(), static_cast<uint32_t>(bytes.size())));
    TQBitmap* back = Decode(bytes);
    ASSERT_NE(nullptr, back);
    ASSERT_EQ(4, back->width);
    ASSERT_EQ(3, back->height);
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(palette[(x + y) % 4], back->pixels[y * 4 + x]) << x << "," << y;
    }
    delete back;
}

TEST_F(GdiplusBridge, ThirtyTwoBitGifDecodes)
{
    if (tqtest::RunningOnWine()) {
        GTEST_SKIP() << "Wine 8 writes a broken GIF from a 32-bit bitmap although the call succeeds";
    }
    TQBitmap* image = MakeImage(5, 3);
    const Bytes bytes = Encode(image, 3);
    ASSERT_FALSE(bytes.empty());
    TQBitmap* back = Decode(bytes);
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(5, back->width);
    EXPECT_EQ(3, back->height);
    delete back;
    delete image;
}

TEST_F(GdiplusBridge, DecodedAlphaIsKeptOrMadeOpaque)
{
    // Fully transparent everywhere: made opaque by the BMP reader.
    TQBitmap clear(2, 2);
    for (int32_t i = 0; i < 4; ++i) clear.pixels[i] = 0x00102030u;
    TQBitmap* back = Decode(Encode(&clear, 5));
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(0xFFu, back->pixels[0] >> 24);
    delete back;
    TQBitmap* image = MakeImage(3, 2);
    back = Decode(Encode(image, 5));
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(0x80C04020u, back->pixels[4]);
    delete back;
    delete image;
    // Every level of alpha comes back with its colour, not premultiplied
    // (a PNG with soft edges opened and saved again keeps them).
    const uint32_t levels[4] = {0x00FF8040u, 0x01FF8040u, 0x7F336699u, 0xFE0000FFu};
    TQBitmap soft(4, 1);
    memcpy(soft.pixels, levels, sizeof levels);
    back = Decode(Encode(&soft, 5));
    ASSERT_NE(nullptr, back);
    for (int32_t i = 1; i < 4; ++i) EXPECT_EQ(levels[i], back->pixels[i]) << i;
    EXPECT_EQ(0u, back->pixels[0] >> 24);
    delete back;
}

TEST_F(GdiplusBridge, PalettisedEncodingWritesIndexRowsAndThePalette)
{
    TQBitmap image;
    ASSERT_TRUE(image.CreatePalettised(3, 2, 3));
    const uint32_t palette[3] = {0xFF102030u, 0xFF405060u, 0xFF708090u};
    memcpy(image.GetPalette(), palette, sizeof(palette));
    const uint8_t indices[2][3] = {{0, 1, 2}, {2, 2, 1}};
    for (int32_t y = 0; y < 2; ++y) memcpy(image.rows + y * image.GetStride(), indices[y], 3);
    image.rows[3] = 0xEE;  // padding of the source row: not copied
    // The BMP encoder writes the GDI+ rows as they are: 8-bit indices, rows
    // padded to 4 bytes, bottom row first.
    const Bytes bmp = Encode(&image, 0);
    ASSERT_GE(bmp.size(), 54u);
    BITMAPFILEHEADER fh;
    BITMAPINFOHEADER ih;
    memcpy(&fh, bmp.data(), sizeof(fh));
    memcpy(&ih, bmp.data() + sizeof(fh), sizeof(ih));
    EXPECT_EQ(8, ih.biBitCount);
    EXPECT_EQ(3, ih.biWidth);
    const size_t paletteStart = sizeof(fh) + ih.biSize;
    const size_t entries = (fh.bfOffBits - paletteStart) / 4;
    ASSERT_GE(entries, 3u);
    for (size_t i = 0; i < 3; ++i) {
        uint32_t entry;
        memcpy(&entry, bmp.data() + paletteStart + 4 * i, 4);
        EXPECT_EQ(palette[i] & 0xFFFFFFu, entry & 0xFFFFFFu) << i;
    }
    ASSERT_GE(bmp.size(), fh.bfOffBits + 8u);
    const uint8_t* rows = bmp.data() + fh.bfOffBits;
    const bool bottomUp = ih.biHeight > 0;
    for (int32_t y = 0; y < 2; ++y) {
        const uint8_t* row = rows + 4 * (bottomUp ? 1 - y : y);
        EXPECT_EQ(0, memcmp(row, indices[y], 3)) << y;
        EXPECT_EQ(0, row[3]) << "the locked row is zero-padded";
    }
}

TEST_F(GdiplusBridge, CompressedBitmapsAreExpandedFirst)
{
    TQBitmap* image = MakeImage(4, 4);
    image->Compress();
    ASSERT_EQ(nullptr, image->pixels);
    const Bytes bytes = Encode(image, 5);
    EXPECT_FALSE(bytes.empty());
    delete image;
}

TEST_F(GdiplusBridge, FailuresLeaveTheFiles)
{
    TQBitmap* image = MakeImage(3, 3);
    // A type without encoder: the file is not touched.
    {
        gdiplustest::SlotOverride noTiff(4, -1);
        TQMemoryFile file;
        ASSERT_TRUE(file.Create(64, false));
        EXPECT_FALSE(EncodeImageGdiplus(image, &file, 4));
        EXPECT_EQ(0, file.GetSize());
        EXPECT_EQ(0, file.Tell());
    }
    TQMemoryFile file;
    ASSERT_TRUE(file.Create(64, false));
    EXPECT_FALSE(EncodeImageGdiplus(image, &file, 6)) << "codes above 5 have no encoder";
    EXPECT_FALSE(EncodeImageGdiplus(image, &file, -1));
    TQBitmap empty;
    EXPECT_FALSE(EncodeImageGdiplus(&empty, &file, 5));
    EXPECT_FALSE(EncodeImageGdiplus(nullptr, &file, 5));
    EXPECT_EQ(0, file.GetSize());

    // Data GDI+ cannot read: null, and the caller's file stays usable.
    const char junk[] = "this is not an image at all";
    TQMemoryFile input;
    input.Attach(junk, 0, static_cast<int32_t>(sizeof(junk)));
    EXPECT_EQ(nullptr, DecodeImageGdiplus(&input));
    EXPECT_EQ(static_cast<int64_t>(sizeof(junk)), input.GetSize());
    EXPECT_TRUE(input.Rewind());
    char first = 0;
    EXPECT_EQ(1, input.ReadBytes(&first, 1));
    EXPECT_EQ('t', first);
    EXPECT_EQ(nullptr, DecodeImageGdiplus(nullptr));

    // Decoding needs the BMP encoder; nothing works while GDI+ is not running.
    const Bytes png = Encode(image, 5);
    ASSERT_FALSE(png.empty());
    {
        gdiplustest::SlotOverride noBmp(0, -1);
        EXPECT_EQ(nullptr, Decode(png));
    }
    ClearGdiplusEncoderTable();
    EXPECT_EQ(nullptr, Decode(png));
    EXPECT_FALSE(EncodeImageGdiplus(image, &file, 5));
    EXPECT_EQ(nullptr, GetGdiplusEncoderClsid(5));
    ASSERT_TRUE(FillGdiplusEncoderTable());
    TQBitmap* back = Decode(png);
    EXPECT_NE(nullptr, back);
    delete back;
    delete image;
}

TEST_F(GdiplusBridge, EncoderTableSlots)
{
    const GdiplusEncoderTable& table = GetGdiplusEncoderTable();
    EXPECT_GT(table.encoderCount, 0u);
    for (int32_t slot = 0; slot < kGdiplusEncoderSlots; ++slot) {
        EXPECT_GE(table.indices[slot], 0) << "the system has an encoder for slot " << slot;
        EXPECT_NE(nullptr, GetGdiplusEncoderClsid(slot));
    }
    EXPECT_EQ(table.indices[1], table.indices[2]) << "jpg and jpeg share the JPEG encoder";
    EXPECT_NE(table.indices[0], table.indices[5]);
    EXPECT_EQ(nullptr, GetGdiplusEncoderClsid(6));
    EXPECT_EQ(nullptr, GetGdiplusEncoderClsid(-1));
}

} // namespace
