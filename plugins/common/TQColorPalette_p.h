// Helpers shared by the colour reduction's two files.
#pragma once

#include <stdint.h>

#include "raster/bitmap/TQBitmap.h"

namespace colorreduction {

// Channel c (0 blue, 1 green, 2 red, 3 alpha) of a pixel word.
inline int32_t Channel(uint32_t word, int32_t c)
{
    return static_cast<int32_t>((word >> (8 * c)) & 0xFFu);
}

// A plain 32-bit bitmap's pixels, expanded when held compressed; null for a
// palettised, BMP-typed or empty bitmap.
inline const uint32_t* PlainPixels(TQBitmap* bitmap)
{
    if (!bitmap || bitmap->IsPalettised() || bitmap->pixelType >= 0) return nullptr;
    if (!bitmap->pixels && bitmap->compressed) bitmap->Expand();
    return bitmap->pixels;
}

} // namespace colorreduction
