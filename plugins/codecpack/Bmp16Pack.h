// The 16-bit BMP packers: the pixel rows of a plain 32-bit bitmap as
// 16-bit words in one of four layouts, written from the bottom row up,
// each row padded with one zero word when the width is odd. The three
// packers differ only in how a channel reaches its reduced precision:
// as it is, with 4 x 4 ordered dithering, or with serpentine error
// diffusion (the small variant passes on only each pixel's own rounding,
// the large one the rounding of the corrected value: Floyd-Steinberg).
#pragma once

#include <stdint.h>

class TQBitmap;
class TQFile;

namespace codecpack {

// Layouts (the BMP dialog's format indices).
enum Bmp16Layout : int32_t {
    kLayout555 = 6,   // bit 15 set, 5 bits each of red, green, blue
    kLayout565 = 7,   // 5, 6, 5 bits
    kLayout1555 = 8,  // bit 15 = alpha above the threshold
    kLayout4444 = 9,  // 4 bits each of alpha, red, green, blue
};

// The word of one pixel (channels 0..255) in a layout (any other value is
// 5-5-5); alpha counts as set in 1-5-5-5 when it is above threshold.
uint16_t PackBmp16Word(int32_t layout, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha,
                       uint32_t threshold);

// Each writes every row of the bitmap (expanded first when it is held
// compressed) into file, which is positioned after the headers. False when
// a write fails, the bitmap has no 32-bit pixels, or (error diffusion) the
// work buffers cannot be had; then no further row is written.
bool PackBmp16Plain(TQFile* file, TQBitmap* bitmap, int32_t layout, uint32_t threshold);
bool PackBmp16Pattern(TQFile* file, TQBitmap* bitmap, int32_t layout, uint32_t threshold);
// variant 0 small, 1 large.
bool PackBmp16Diffused(TQFile* file, TQBitmap* bitmap, int32_t layout, int32_t variant, uint32_t threshold);

} // namespace codecpack
