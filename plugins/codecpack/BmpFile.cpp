// The codec plug-in's BMP reader and writer.
#include "plugins/codecpack/BmpFile.h"

#include <string.h>

#include <new>

#include "core/io/TQFile.h"
#include "core/io/TQInflate.h"
#include "plugins/codecpack/Bmp16Pack.h"
#include "plugins/codecpack/SaveOptions.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/bitmap/TQBitmapReader.h"

namespace codecpack {

namespace {

// Reads BMP streams into bitmaps and writes bitmaps as BMP files. Reading hands the stream to the
// raster library's decoder and keeps the result only if the stream then closes well. Writing
// starts at WriteBmp, which sends palettised bitmaps to WriteIndexedBmp and picks the row writer
// or 16-bit packer for the others from the format word. On every path WriteHeaders must come
// first, since it fixes the pixel offset and sizes that the palette and rows written after it have
// to match.
const int32_t kHeadersBytes = 14 + 40;
// The largest file whose sizes fit the headers' 32-bit fields.
const int64_t kMaxFileBytes = 0xFFFFFFFFll;

// Bytes of one stored row at a bit count.
int64_t RowBytes(int32_t bitCount, int32_t width)
{
    // The width is widened first so that the products below cannot overflow 32 bits. A width of 5
    // takes 4, 8, 12, 16 and 20 bytes at 4, 8, 16, 24 and 32 bits.
    const int64_t w = width;
    switch (bitCount) {
    case 4: return ((w + 1) / 2 + 3) & ~int64_t(3);
    case 8: return (w + 3) & ~int64_t(3);
    case 16: return ((w + 1) / 2) * 4;
    case 24: return (w * 3 + 3) & ~int64_t(3);
    default: return w * 4;
    }
}

void Put16(uint8_t* at, uint32_t v)
{
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

// Stores the low byte first, so a colour 0xAARRGGBB comes out as blue, green, red, alpha, the
// order of a BMP palette entry.
void Put32(uint8_t* at, uint32_t v)
{
    for (int32_t i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Writes the file header, the info header and the masks; false when the
// sizes do not fit the fields or a write fails.
bool WriteHeaders(TQFile* file, int32_t width, int32_t height, int32_t bitCount, uint32_t compression,
                  const uint32_t* masks, int32_t maskCount, int32_t paletteCount, uint32_t coloursUsed)
{
    const int64_t image = RowBytes(bitCount, width) * height;
    // The offset counts the palette although this method does not write it; the caller must write
    // exactly paletteCount entries next. A 3 x 2 image in 5-6-5 has 16 bytes of pixels at offset
    // 14 + 40 + 12 = 66, so the file size is 82.
    const int64_t offset = kHeadersBytes + int64_t(maskCount) * 4 + int64_t(paletteCount) * 4;
    if (image + offset > kMaxFileBytes) return false;
    // The 12 extra bytes hold three masks, so maskCount must not exceed 3.
    uint8_t h[kHeadersBytes + 12];
    // Fields not set below, such as the reserved words and the resolution, are written as zero.
    memset(h, 0, sizeof h);
    h[0] = 'B';
    h[1] = 'M';
    Put32(h + 2, static_cast<uint32_t>(offset + image));
    Put32(h + 10, static_cast<uint32_t>(offset));
    Put32(h + 14, 40);
    Put32(h + 18, static_cast<uint32_t>(width));
    // A positive height tells readers that the rows start at the bottom, which is the order every
    // row writer here uses.
    Put32(h + 22, static_cast<uint32_t>(height));
    Put16(h + 26, 1);
    Put16(h + 28, static_cast<uint32_t>(bitCount));
    Put32(h + 30, compression);
    Put32(h + 34, static_cast<uint32_t>(image));
    Put32(h + 46, coloursUsed);
    for (int32_t i = 0; i < maskCount; ++i) Put32(h + kHeadersBytes + 4 * i, masks[i]);
    return file->WriteBytes(h, kHeadersBytes + maskCount * 4);
}

// Unlike the test in the 16-bit packers this one accepts palettised bitmaps, because
// WriteIndexedBmp uses it too.
bool Expanded(TQBitmap* bitmap)
{
    if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0) return false;
    if (!bitmap->pixels && bitmap->compressed) bitmap->Expand();
    return bitmap->pixels != nullptr;
}

bool WriteRows32(TQBitmap* bitmap, TQFile* file)
{
    const int32_t w = bitmap->width;
    for (int32_t y = bitmap->height - 1; y >= 0; --y) {
        // Rows go out straight from memory: on a little-endian machine a pixel already lies as
        // blue, green, red, alpha, and four bytes a pixel need no padding.
        if (!file->WriteBytes(bitmap->pixels + static_cast<size_t>(y) * w, w * 4)) return false;
    }
    return true;
}

bool WriteRows24(TQBitmap* bitmap, TQFile* file)
{
    const int32_t w = bitmap->width;
    const int32_t bytes = static_cast<int32_t>(RowBytes(24, w));
    uint8_t* row = new (std::nothrow) uint8_t[static_cast<size_t>(bytes)];
    if (!row) return false;
    // The loop overwrites only the 3 * w colour bytes, so the padding cleared here stays zero for
    // every row.
    memset(row, 0, static_cast<size_t>(bytes));
    bool ok = true;
    for (int32_t y = bitmap->height - 1; y >= 0 && ok; --y) {
        const uint32_t* p = bitmap->pixels + static_cast<size_t>(y) * w;
        uint8_t* q = row;
        for (int32_t x = 0; x < w; ++x, q += 3) {
            const uint32_t v = p[x];
            q[0] = static_cast<uint8_t>(v);
            q[1] = static_cast<uint8_t>(v >> 8);
            // The top byte, alpha, is dropped.
            q[2] = static_cast<uint8_t>(v >> 16);
        }
        ok = file->WriteBytes(row, bytes);
    }
    delete[] row;
    return ok;
}

} // namespace

uint32_t MakeBmpFormatWord(int32_t bitCount, int32_t layout, int32_t dither, int32_t threshold)
{
    // The parts are made unsigned before shifting because layouts 8 and 9 reach bit 31. Bit count
    // 16, layout 7, dither 1 and threshold 0 give 0x71000010.
    return (static_cast<uint32_t>(layout) & 15u) << 28 | (static_cast<uint32_t>(dither) & 15u) << 24 |
           (static_cast<uint32_t>(threshold) & 255u) << 16 | (static_cast<uint32_t>(bitCount) & 0xFFFFu);
}

TQBitmap* ReadBmpFromStream(TQInflate* stream)
{
    if (!stream) return nullptr;
    TQBitmap* bitmap = CreateBitmapFromBmpStream(stream);
    // A container whose data fails its check (or a read that failed) gives
    // no image, whatever was decoded.
    const bool closed = stream->IsOpen() ? stream->Close() : false;
    if (bitmap && !closed) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

bool WriteBmp(TQBitmap* bitmap, TQFile* file, uint32_t formatWord)
{
    if (!bitmap || !file) return false;
    const int32_t bitCount = static_cast<int32_t>(formatWord & 0xFFFFu);
    // This test comes first because palettised bitmaps allow other bit counts; of the format word
    // only the bit count matters to them.
    if (bitmap->IsPalettised()) return WriteIndexedBmp(bitmap, file, bitCount);
    if (bitCount != 16 && bitCount != 24 && bitCount != 32) return false;
    if (!Expanded(bitmap)) return false;
    uint32_t threshold = (formatWord >> 16) & 255u;
    // Zero stands for the default, so a threshold of 0 itself cannot be asked for.
    if (threshold == 0) threshold = 127;
    const int32_t dither = static_cast<int32_t>((formatWord >> 24) & 15u);
    int32_t layout = static_cast<int32_t>(formatWord >> 28);
    if (layout < kLayout555 || layout > kLayout4444) layout = kLayout555;

    if (bitCount != 16) {
        if (!WriteHeaders(file, bitmap->width, bitmap->height, bitCount, BI_RGB, nullptr, 0, 0, 0)) return false;
        return bitCount == 32 ? WriteRows32(bitmap, file) : WriteRows24(bitmap, file);
    }
    static const uint32_t k565[3] = {0xF800, 0x07E0, 0x001F};
    // The masks are in the order red, green, blue and must agree with the shifts in PackBmp16Word.
    // The alpha bits 0xF000 of 4-4-4-4 are covered by no mask.
    static const uint32_t k4444[3] = {0x0F00, 0x00F0, 0x000F};
    // 5-5-5 and 1-5-5-5 need no masks, since a 16-bit BI_RGB file already means five bits a colour
    // with bit 15 outside them.
    const uint32_t* masks = layout == kLayout565 ? k565 : layout == kLayout4444 ? k4444 : nullptr;
    if (!WriteHeaders(file, bitmap->width, bitmap->height, 16, masks ? BI_BITFIELDS : BI_RGB, masks, masks ? 3 : 0,
                      0, 0)) {
        return false;
    }
    // The headers are in the file by now, so a packer that returns false leaves a partly written
    // file behind.
    switch (dither) {
    case kDitherPattern: return PackBmp16Pattern(file, bitmap, layout, threshold);
    case kDitherDiffusedSmall: return PackBmp16Diffused(file, bitmap, layout, 0, threshold);
    case kDitherDiffusedLarge: return PackBmp16Diffused(file, bitmap, layout, 1, threshold);
    default: return PackBmp16Plain(file, bitmap, layout, threshold);
    }
}

bool WriteIndexedBmp(TQBitmap* bitmap, TQFile* file, int32_t bitCount)
{
    if (!bitmap || !file || !bitmap->IsPalettised()) return false;
    if (bitCount != 4 && bitCount != 8) return false;
    const int32_t count = bitmap->paletteCount;
    // A 4-bit file has room for 16 entries; readers refuse more.
    if (bitCount == 4 && count > 16) return false;
    if (!Expanded(bitmap) || !bitmap->rows) return false;
    // Zero in the header means a full palette: 16 entries at 4 bits are written as 0, but at 8
    // bits as 16.
    const uint32_t used = count == (1 << bitCount) ? 0u : static_cast<uint32_t>(count);
    if (!WriteHeaders(file, bitmap->width, bitmap->height, bitCount, BI_RGB, nullptr, 0, count, used)) return false;
    // Palette entries as stored: blue, green, red and the entry's alpha.
    uint8_t palette[256 * 4];
    for (int32_t i = 0; i < count; ++i) Put32(palette + 4 * i, bitmap->GetPalette()[i]);
    if (!file->WriteBytes(palette, count * 4)) return false;

    const int32_t w = bitmap->width;
    const int32_t bytes = static_cast<int32_t>(RowBytes(bitCount, w));
    uint8_t* row = new (std::nothrow) uint8_t[static_cast<size_t>(bytes)];
    if (!row) return false;
    bool ok = true;
    for (int32_t y = bitmap->height - 1; y >= 0 && ok; --y) {
        // Rows of indices are GetStride() bytes apart, which need not equal the width, and hold
        // one index a byte even for a 4-bit file.
        const uint8_t* source = bitmap->rows + static_cast<size_t>(bitmap->GetStride()) * y;
        // Clearing is needed for each row, as the 4-bit branch ors its halves into the buffer and
        // would otherwise mix in the previous row.
        memset(row, 0, static_cast<size_t>(bytes));
        if (bitCount == 8) {
            memcpy(row, source, static_cast<size_t>(w));
        } else {
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t index = source[x] & 15u;
                // The left pixel of a pair takes the high half: indices 3, 10, 5 become 0x3A,
                // 0x50.
                row[x >> 1] |= (x & 1) ? index : static_cast<uint8_t>(index << 4);
            }
        }
        ok = file->WriteBytes(row, bytes);
    }
    delete[] row;
    return ok;
}

} // namespace codecpack
