// The two-lane blend loops of overlay, soft light and hard light (see
// TQBlendLanes2_p.h).
#include "raster/pixels/TQBlendLanes2_p.h"

void tqpixels::AddLanes2SpansOverlay(BlendSpanTable& table)
{
    AddSpanPart(table, Lanes2SpanPart<5, 6, 7>::kTable);
}
