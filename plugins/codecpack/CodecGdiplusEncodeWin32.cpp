// Incomplete: the encoding at the chosen bit depth with the quality
// parameter is not built yet. This least form hands a 32-bit bitmap to the
// class library's bridge (32-bit ARGB, no quality parameter, no depth
// conversion) and refuses everything else.
#include "plugins/codecpack/CodecGdiplusEncode.h"

#include "raster/bitmap/TQBitmap.h"
#include "raster/bitmap/TQWin32GdiplusBridge.h"

namespace codecpack {

bool EncodeImageGdiplusWithDepth(int32_t encoderSlot, TQFile* file, TQBitmap* bitmap, int32_t /*quality*/,
                                 int32_t bitDepth)
{
    if (!bitmap || bitmap->IsPalettised() || bitDepth != 32) return false;
    return EncodeImageGdiplus(bitmap, file, encoderSlot);
}

} // namespace codecpack
