// The pixel work of the gray scale, two-level and negative adjustments:
// each destination pixel is computed from the source pixel at the same
// place alone.
//
// Buffers are TQColor64 pixels, row-major with stride pixels per row; a
// rectangle's right and bottom are exclusive and the caller keeps it inside
// both buffers.
//
// Gray scale and two-level read a pixel normalised as a blend over a fully
// transparent background, in doubles: alpha 0 reads as white with alpha 0;
// otherwise, with u = A / 65280, each channel c reads as
// trunc(c * u * (1 / u)) and alpha as trunc(u * 65280). Those equal the
// stored values but for one unit of truncation in some combinations, which
// the results keep. The negative reads the pixel as it is.
#pragma once

#include <stdint.h>

#include "raster/pixels/TQColor64.h"

namespace adjustpack {

struct PixelRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Gray scale calculation modes (0..9) and colourings (0..8).
enum : int32_t {
    kGrayModeCount = 10,
    kGrayColouringCount = 9,
};

// The factors (0..255) by which a colouring multiplies the gray value for
// red, green and blue: white, red, green, blue, magenta, cyan, yellow, the
// drawing colour's bytes, the background colour's bytes (0xAARRGGBB). A
// colouring outside 0..8 is white.
struct GrayColouring {
    uint32_t r;
    uint32_t g;
    uint32_t b;
};
GrayColouring GetGrayColouring(int32_t colouring, uint32_t drawColor, uint32_t backColor);

// The normalised read of one pixel.
TQColor64 NormalizePixel(const TQColor64& pixel);

// The gray value 0..65280 of normalised channels by the calculation mode (a
// mode outside 0..9 is mode 0).
uint32_t ComputeGrayValue(int32_t mode, uint32_t r, uint32_t g, uint32_t b);

// One pixel of each adjustment.
TQColor64 GrayScalePixel(const TQColor64& source, int32_t mode, const GrayColouring& colouring);
// Threshold 1..255: a normalised red of at least threshold x 256 is white.
TQColor64 MonoPixel(const TQColor64& source, int32_t threshold);
TQColor64 NegaPixel(const TQColor64& source);

// The same over a rectangle of a buffer pair (source and destination may
// be the same buffer).
void GrayScalePixels(const TQColor64* source, TQColor64* destination, int32_t stride, const PixelRect& rect,
                     int32_t mode, const GrayColouring& colouring);
void MonoPixels(const TQColor64* source, TQColor64* destination, int32_t stride, const PixelRect& rect,
                int32_t threshold);
void NegaPixels(const TQColor64* source, TQColor64* destination, int32_t stride, const PixelRect& rect);

} // namespace adjustpack
