// The codec plug-in's indexed-colour conversion: the shared conversion of
// plugins/common (exact palettes of few colours, the colour reduction for
// more).
#include "plugins/codecpack/CodecIndexed.h"

#include "plugins/common/TQIndexedColor.h"

namespace codecpack {

TQBitmap* ConvertToIndexed(TQBitmap* source, int32_t alphaMode, int32_t bitDepth, int32_t dither)
{
    return ToIndexed(source, alphaMode, bitDepth, dither);
}

} // namespace codecpack
