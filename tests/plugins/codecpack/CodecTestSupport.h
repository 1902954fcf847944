// Helpers of the codec plug-in's tests: bitmaps from pixel lists, BMP bytes
// written into memory, BMP bytes read back through a container reader, and
// an independent model of the 16-bit packers written from their rules (a
// whole error plane instead of two rows) to compare the writer's bytes with.
#pragma once

#include <stdint.h>
#include <string.h>

#include <memory>
#include <vector>

#include "core/io/TQInflate.h"
#include "core/io/TQMemoryFile.h"
#include "plugins/codecpack/BmpFile.h"
#include "raster/bitmap/TQBitmap.h"
#include "tests/raster/bitmap/BitmapTestSupport.h"

namespace codectest {

using bmptest::Bytes;
typedef std::vector<uint32_t> Pixels;

// A plain 32-bit bitmap holding the pixels (rows top to bottom).
inline std::unique_ptr<TQBitmap> MakeBitmap(int32_t w, int32_t h, const Pixels& pixels)
{
    std::unique_ptr<TQBitmap> b(new TQBitmap(w, h));
    if (b->pixels) memcpy(b->pixels, pixels.data(), pixels.size() * 4);
    return b;
}

// A palettised bitmap with the palette and index rows (width bytes each).
inline std::unique_ptr<TQBitmap> MakeIndexed(int32_t w, int32_t h, const Pixels& palette, const Bytes& indices)
{
    std::unique_ptr<TQBitmap> b(new TQBitmap());
    b->CreatePalettised(w, h, int32_t(palette.size()));
    memcpy(b->GetPalette(), palette.data(), palette.size() * 4);
    for (int32_t y = 0; y < h; ++y) memcpy(b->rows + size_t(b->GetStride()) * y, &indices[size_t(y) * w], size_t(w));
    return b;
}

// The bytes WriteBmp writes; empty when it fails.
inline Bytes Written(TQBitmap* bitmap, uint32_t formatWord)
{
    TQMemoryFile file;
    file.Create(4096, false);
    if (!codecpack::WriteBmp(bitmap, &file, formatWord)) return Bytes();
    return bmptest::Contents(file);
}

// ReadBmpFromStream over the bytes.
inline std::unique_ptr<TQBitmap> ReadBack(const Bytes& bytes)
{
    TQInflate* stream = new TQInflate(kTQContainerId);
    std::unique_ptr<TQBitmap> b;
    if (stream->Open(bmptest::FileOver(bytes)) != 0) b.reset(codecpack::ReadBmpFromStream(stream));
    delete stream;
    return b;
}

inline Pixels PixelsOf(const TQBitmap* b)
{
    return b ? bmptest::PixelsOf(*b) : Pixels();
}

// ---- model of the 16-bit packers --------------------------------------------

inline uint16_t ModelWord(int layout, int r, int g, int b, int a, int threshold)
{
    switch (layout) {
    case 7: return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
    case 8: return uint16_t((a > threshold ? 0x8000 : 0) | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
    case 9: return uint16_t((a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4));
    default: return uint16_t(0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
    }
}

// Channel c (0 blue, 1 green, 2 red, 3 alpha) of a pixel.
inline int Channel(uint32_t p, int c)
{
    static const int shift[4] = {0, 8, 16, 24};
    return int((p >> shift[c]) & 255);
}

// Words of the image, rows top to bottom, width words each (no pad), for
// dither 0 plain, 1 pattern, 2 small and 3 large diffusion.
inline std::vector<std::vector<uint16_t>> ModelWords(int w, int h, const Pixels& px, int layout, int dither,
                                                     int threshold)
{
    static const int m4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    std::vector<std::vector<uint16_t>> words(size_t(h), std::vector<uint16_t>(static_cast<size_t>(w)));
    // err[y][x][c], the error each pixel passes on.
    std::vector<int> err(size_t(w) * h * 4, 0);
    auto E = [&](int x, int y, int c) -> int { return err[(size_t(y) * w + x) * 4 + c]; };
    for (int y = 0; y < h; ++y) {
        const bool rtl = (y % 2) == 1;
        for (int i = 0; i < w; ++i) {
            const int x = rtl ? w - 1 - i : i;
            const int prevX = rtl ? x + 1 : x - 1;   // the pixel done just before
            const int nextX = rtl ? x - 1 : x + 1;   // the one done just after
            int q[4];
            for (int c = 0; c < 4; ++c) {
                const int s = Channel(px[size_t(y) * w + x], c);
                if (dither == 0) {
                    q[c] = s;
                } else if (dither == 1) {
                    int shift = layout == 9 ? 0 : 1;
                    if (layout == 7 && c == 1) shift = 2;
                    const int t = m4[y & 3][x & 3] >> shift;
                    q[c] = s - t < 0 ? 0 : s - t;
                } else {
                    int v = s;
                    if (y > 0) v += (E(x, y - 1, c) * 5) >> 4;
                    if (i > 0) {
                        v += (E(prevX, y, c) * 7) >> 4;
                        if (y > 0) v += (E(prevX, y - 1, c) * 3) >> 4;
                    }
                    if (i < w - 1 && y > 0) v += E(nextX, y - 1, c) >> 4;
                    v = v < 0 ? 0 : v > 255 ? 255 : v;
                    int mask, fill;
                    if (layout == 9) {
                        mask = 0xF0;
                        fill = c == 3 ? v >> 4 : 15;
                    } else if (layout == 7 && c == 1) {
                        mask = 0xFC;
                        fill = 3;
                    } else {
                        mask = 0xF8;
                        fill = c == 3 ? v >> 5 : 7;
                    }
                    q[c] = (v & mask) | fill;
                    const int t = (dither == 3 && c < 3) ? v : s;
                    err[(size_t(y) * w + x) * 4 + c] = t - q[c];
                }
            }
            words[size_t(y)][size_t(x)] = ModelWord(layout, q[2], q[1], q[0], q[3], threshold);
        }
    }
    return words;
}

// The whole 16-bit file the writer should make of the image.
inline Bytes ModelFile16(int w, int h, const Pixels& px, int layout, int dither, int threshold)
{
    const bool masks = layout == 7 || layout == 9;
    const uint32_t rowBytes = uint32_t((w + 1) / 2) * 4;
    const uint32_t offset = 54 + (masks ? 12 : 0);
    Bytes b = {'B', 'M'};
    bmptest::Put32(b, offset + rowBytes * uint32_t(h));
    bmptest::Put32(b, 0);
    bmptest::Put32(b, offset);
    bmptest::Put32(b, 40);
    bmptest::Put32(b, uint32_t(w));
    bmptest::Put32(b, uint32_t(h));
    bmptest::Put16(b, 1);
    bmptest::Put16(b, 16);
    bmptest::Put32(b, masks ? 3 : 0);
    bmptest::Put32(b, rowBytes * uint32_t(h));
    for (int i = 0; i < 4; ++i) bmptest::Put32(b, 0);
    if (layout == 7) {
        for (uint32_t m : {0xF800u, 0x07E0u, 0x001Fu}) bmptest::Put32(b, m);
    } else if (layout == 9) {
        for (uint32_t m : {0x0F00u, 0x00F0u, 0x000Fu}) bmptest::Put32(b, m);
    }
    const auto words = ModelWords(w, h, px, layout, dither, threshold);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) bmptest::Put16(b, words[size_t(y)][size_t(x)]);
        if (w % 2) bmptest::Put16(b, 0);
    }
    return b;
}

// Seeded pixels (a small linear congruential generator).
inline Pixels NoisePixels(size_t count, uint32_t seed)
{
    Pixels p(count);
    for (uint32_t& v : p) {
        seed = seed * 1664525u + 1013904223u;
        v = seed;
    }
    return p;
}

} // namespace codectest
