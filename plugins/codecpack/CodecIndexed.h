// The indexed-colour conversion the codec plug-in's savers need before a
// 4- or 8-bit BMP and an 8-bit PNG or GIF: a 32-bit bitmap reduced to a
// palette of at most 2^bitDepth entries.
#pragma once

#include <stdint.h>

class TQBitmap;

namespace codecpack {

// A new palettised bitmap of the same size, or null when it cannot be
// made. alphaMode 1 keeps transparency (the host has made alpha 0 or 255
// where the format wants on/off transparency), -1 ignores alpha; dither is
// the dither kind 0..3.
TQBitmap* ConvertToIndexed(TQBitmap* source, int32_t alphaMode, int32_t bitDepth, int32_t dither);

} // namespace codecpack
