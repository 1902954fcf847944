// Incomplete: the colour reduction and the indexed-colour conversion are
// not built yet; this least form makes no indexed image, so 4- and 8-bit
// BMP saves and 8-bit PNG and GIF saves fail (nothing is written over the
// target). The conversion over the shared colour reduction replaces it.
#include "plugins/codecpack/CodecIndexed.h"

namespace codecpack {

TQBitmap* ConvertToIndexed(TQBitmap* /*source*/, int32_t /*alphaMode*/, int32_t /*bitDepth*/, int32_t /*dither*/)
{
    return nullptr;
}

} // namespace codecpack
