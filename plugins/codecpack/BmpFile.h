// The codec plug-in's BMP files: the reader over a container reader (a
// BMP kept in the program's compressed container or a plain one) and the
// writer of 4- and 8-bit palettised and of 16-, 24- and 32-bit files.
//
// Files written: a 14-byte file header, a 40-byte info header, the three
// colour masks of the 16-bit layouts 5-6-5 and 4-4-4-4 (compression
// BI_BITFIELDS), the palette of a palettised bitmap, then the rows from the
// bottom row up, each padded with zero bytes to a multiple of 4.
//
// Format word of WriteBmp (unsigned 32 bits):
//   bits 0-15  bit count: 16, 24 or 32 for a 32-bit bitmap, 4 or 8 for a
//              palettised one;
//   bits 16-23 alpha threshold of the 1-5-5-5 layout (0 means 127);
//   bits 24-27 dither kind of the 16-bit layouts (0 none, 1 pattern,
//              2 and 3 error diffusion small and large);
//   bits 28-31 16-bit layout (Bmp16Pack.h; any other value is 5-5-5).
#pragma once

#include <stdint.h>

class TQBitmap;
class TQFile;
class TQInflate;

namespace codecpack {

// The format word of its parts.
uint32_t MakeBmpFormatWord(int32_t bitCount, int32_t layout, int32_t dither, int32_t threshold);

// Reads a BMP from an open reader and closes it: "BM", an info header of
// 40, 52, 56, 108 or 124 bytes (the masks of the longer forms used), masks
// or palette, and the rows from the file header's pixel offset, at 1, 4, 8,
// 16, 24 or 32 bits (no run-length data). A new plain 32-bit bitmap, or
// null (not a BMP, an unsupported form, a damaged header, too few bytes, a
// damaged container).
TQBitmap* ReadBmpFromStream(TQInflate* stream);

// Writes a whole BMP file into file (the caller closes it). A palettised
// bitmap goes to WriteIndexedBmp with the word's bit count; a 32-bit one
// is written at 16, 24 or 32 bits (other bit counts fail before anything
// is written). False at the first failed write, for a bitmap without
// pixels, or for an image whose file would pass 4 GB.
bool WriteBmp(TQBitmap* bitmap, TQFile* file, uint32_t formatWord);
// A palettised bitmap at 4 or 8 bits with its palette (4 bits: at most 16
// entries, indices taken modulo 16); colours used is the palette count
// unless it equals 2^bit count. False for other bit counts, a 32-bit
// bitmap, or a failed write.
bool WriteIndexedBmp(TQBitmap* bitmap, TQFile* file, int32_t bitCount);

} // namespace codecpack
