// The four-lane blend loops of multiply, add, subtract and screen (see
// TQBlendAvx2_p.h).
#include "raster/pixels/TQBlendAvx2_p.h"

#if TQ_BLEND_AVX2

void tqpixels::AddAvx2SpansMultiply(BlendSpanTable& table)
{
    AddSpanPart(table, Avx2SpanPart<1, 2, 3, 4>::kTable);
}

#endif
