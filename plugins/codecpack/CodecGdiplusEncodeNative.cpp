// Natively there is no GDI+: no JPEG, PNG or GIF is ever encoded.
#include "plugins/codecpack/CodecGdiplusEncode.h"

namespace codecpack {

bool EncodeImageGdiplusWithDepth(int32_t, TQFile*, TQBitmap*, int32_t, int32_t)
{
    return false;
}

} // namespace codecpack
