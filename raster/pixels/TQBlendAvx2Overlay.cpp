// The four-lane blend loops of overlay, soft light and hard light (see
// TQBlendAvx2_p.h).
#include "raster/pixels/TQBlendAvx2_p.h"

#if TQ_BLEND_AVX2

void tqpixels::AddAvx2SpansOverlay(BlendSpanTable& table)
{
    AddSpanPart(table, Avx2SpanPart<5, 6, 7>::kTable);
}

#endif
