// The codec plug-in's GDI+ encoding: a bitmap written through the GDI+
// encoder of a slot at the bit depth the user chose, with the JPEG
// quality as encoder parameter.
#pragma once

#include <stdint.h>

class TQBitmap;
class TQFile;

namespace codecpack {

// Writes bitmap (palettised at depth 8, or 32-bit at depth 24 or 32) into
// file with the encoder of the slot; quality -1 passes no parameter. False
// when GDI+ is not running, the slot has no encoder, or a GDI+ call fails
// (the caller removes the partly written file). GDI+ must be started by
// the caller (GdiplusSession). Natively there is no GDI+: always false.
bool EncodeImageGdiplusWithDepth(int32_t encoderSlot, TQFile* file, TQBitmap* bitmap, int32_t quality,
                                 int32_t bitDepth);

} // namespace codecpack
