// The codec plug-in's GDI+ encoding: the image at the depth the user chose
// (8-bit indexed, 24-bit RGB or 32-bit ARGB) with the JPEG quality as the
// encoder's parameter, through the raster library's bridge.
#include "plugins/codecpack/CodecGdiplusEncode.h"

#include "raster/bitmap/TQWin32GdiplusBridge.h"

namespace codecpack {

bool EncodeImageGdiplusWithDepth(int32_t encoderSlot, TQFile* file, TQBitmap* bitmap, int32_t quality,
                                 int32_t bitDepth)
{
    return EncodeImageGdiplusAtDepth(bitmap, file, encoderSlot, bitDepth, quality);
}

} // namespace codecpack
