// The four-lane blend loops of lighten, darken and difference (see
// TQBlendAvx2_p.h).
#include "raster/pixels/TQBlendAvx2_p.h"

#if TQ_BLEND_AVX2

void tqpixels::AddAvx2SpansLighten(BlendSpanTable& table)
{
    AddSpanPart(table, Avx2SpanPart<10, 11, 12>::kTable);
}

#endif
