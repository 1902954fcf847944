// Private part of the software renderer (TQRender3D.cpp): the row loop of
// a flat triangle whose pixel is the same everywhere (opaque, the default
// blend code). The portable loop always exists; the four-lane loop
// (TQRender3DAvx2.cpp) runs where the processor has AVX2. Both compute
// every depth with the same IEEE double operations (z = zRow + column x
// zStep, then the depth conversion) and write the same pixels.
#pragma once

#include <stdint.h>

namespace render3d {

// Columns first .. last of one row: where the depth of the column is less
// than or equal to the stored one, the pixel and the depth are written.
typedef void (*ConstantSpanFill)(uint32_t* colourRow, int32_t* depthRow, int32_t first, int32_t last, double zRow,
                                 double zStep, uint32_t pixel);

// The truncated depth of z within 0 .. 2147483647 (NaN and anything not
// above 0 give 0).
inline int32_t DepthOf(double z)
{
    const double d = z * 2147483647.0;
    if (!(d > 0.0)) return 0;
    if (d >= 2147483647.0) return 2147483647;
    return int32_t(d);
}

void FillConstantSpanPortable(uint32_t* colourRow, int32_t* depthRow, int32_t first, int32_t last, double zRow,
                              double zStep, uint32_t pixel);
// Null where the processor has no AVX2.
ConstantSpanFill GetVectorConstantSpanFill();

// Test seam: false makes the renderer use the portable loop even where the
// processor has AVX2 (both write the same pixels).
void SetVectorSpans(bool enabled);

} // namespace render3d
