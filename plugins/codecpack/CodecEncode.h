// What a committed save writes: the record's image encoded by its format
// and options into an open file (the safe replacement of the target is
// the caller's, CodecSaveFileWin32.h).
//   BMP 4 and 8 bits: indexed conversion, then the palettised writer;
//   BMP 16 bits: the 16-bit packers with the layout (the format index) and
//     the dither kind; the 1-5-5-5 alpha bit is cut at the default
//     threshold 127 (the host has made every alpha 0 or 255 already);
//   BMP 24 and 32 bits: the writer at that bit count;
//   PNG and GIF at 8 bits: indexed conversion (PNG with non-zero black:
//     opaque black entries become 1,1,1), then GDI+;
//   JPEG, and PNG at 24 or 32 bits: GDI+ of the image as it is.
#pragma once

#include <stdint.h>

class TQBitmap;
class TQFile;

namespace codecpack {

struct SaveOptions;

// False when the record has no image, the options name no known depth, or
// the encoding or a write fails. GDI+ formats need GDI+ started by the
// caller.
bool EncodeSaveFile(int32_t format, SaveOptions& options, TQFile* file);

// PNG's non-zero black: every palette entry with red, green and blue 0 and
// alpha not 0 becomes 0xFF010101; fully transparent entries stay.
void ApplyNonZeroBlack(TQBitmap* palettised);

} // namespace codecpack
