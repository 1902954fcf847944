// Helpers shared by the two files of BrushTip (BrushTip.cpp: masks, copies
// and previews; BrushTipStamp.cpp: the stamps and their sampling).
#pragma once

#include <stdint.h>

#include "raster/bitmap/TQBitmap.h"
#include "raster/pixels/TQColor64.h"

namespace brushtip {

// The build-up blend of one row of dab pixels of colour dab with alphas
// alpha (0 = not covered) onto row: the double rule of the stamp, several
// pixels per vector, each lane doing the scalar operations in order.
typedef void (*BuildUpLineFn)(TQColor64* row, const uint32_t* alpha, int32_t n, const TQColor64& dab);

// The four-pixel form for processors with AVX2 (BrushTipAvx2.cpp); null
// where the processor or the build has none.
BuildUpLineFn GetAvx2BuildUpLine();

// Which form the stamp uses: 4 or 2 pixels per vector, 0 for the widest the
// processor runs; false (nothing changed) when it cannot run that one.
// For the tests that compare them; set it only while nothing is stamped.
bool SetBuildUpLanes(int32_t lanes);

// Floor of v / 10 (a dab box's pixel range: a box that ends less than a
// pixel left of or above the buffer must not reach its first column).
inline int32_t FloorDiv10(int32_t v)
{
    return v >= 0 ? v / 10 : -((9 - v) / 10);
}

// v modulo n, in 0..n-1 also for negative v.
inline int32_t WrapIndex(int32_t v, int32_t n)
{
    const int32_t m = v % n;
    return m < 0 ? m + n : m;
}

// The texel (0..255) of an 8-bit image at (column, row), both in range.
inline int32_t Texel(const TQBitmap* texture, int32_t column, int32_t row)
{
    return texture->rows[static_cast<size_t>(row) * texture->GetStride() + column];
}

// The rows of an 8-bit texture, expanding a compressed one; null when the
// image has none.
inline const uint8_t* TextureRows(TQBitmap* texture)
{
    if (!texture) return nullptr;
    if (!texture->rows && texture->compressed) texture->Expand();
    if (!texture->rows || texture->width <= 0 || texture->height <= 0) return nullptr;
    return texture->rows;
}

// Black laid over one ARGB32 pixel at opacity a (1..255).
inline void DarkenPixel(uint32_t& pixel, int32_t a)
{
    const double A = a / 255.0;
    const double T = static_cast<double>(pixel >> 24) / 255.0;
    const double out = T + A - A * T;
    const double keep = 1.0 - A;
    const uint32_t r = static_cast<uint32_t>(static_cast<int32_t>(((pixel >> 16) & 0xFF) * keep * T / out));
    const uint32_t g = static_cast<uint32_t>(static_cast<int32_t>(((pixel >> 8) & 0xFF) * keep * T / out));
    const uint32_t b = static_cast<uint32_t>(static_cast<int32_t>((pixel & 0xFF) * keep * T / out));
    const uint32_t alpha = static_cast<uint32_t>(static_cast<int32_t>(out * 255.0));
    pixel = (alpha << 24) | (r << 16) | (g << 8) | b;
}

} // namespace brushtip
