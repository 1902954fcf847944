// The four-lane blend loops of colour dodge and colour burn (see
// TQBlendAvx2_p.h).
#include "raster/pixels/TQBlendAvx2_p.h"

#if TQ_BLEND_AVX2

void tqpixels::AddAvx2SpansDodge(BlendSpanTable& table)
{
    AddSpanPart(table, Avx2SpanPart<8, 9>::kTable);
}

#endif
