// The indexed-colour conversion of the savers: a 32-bit image becomes a
// palettised bitmap of at most 16 or 256 entries before a 4- or 8-bit file
// is written.
#pragma once

#include <stdint.h>

class TQBitmap;

// A new palettised bitmap of the source's size with at most 2^bitCount
// entries (bitCount 4 or 8; index bytes in both cases). An image with few
// enough distinct keys (MakeColorKey with keyMode) keeps each exactly, in
// the order they first appear from the top-left pixel, without dithering;
// otherwise it goes through ReduceColors with the dither kind (0..3). A
// palettised source is copied when its palette fits, else its colours are
// reduced like a 32-bit image's. Null for a BMP-typed or empty source, a
// bit count other than 4 or 8, a dither kind outside 0..3 or when memory
// runs out.
TQBitmap* ToIndexed(TQBitmap* source, int32_t keyMode, int32_t bitCount, int32_t dither);
