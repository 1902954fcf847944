// The two-lane blend loops of colour dodge and colour burn (see
// TQBlendLanes2_p.h).
#include "raster/pixels/TQBlendLanes2_p.h"

void tqpixels::AddLanes2SpansDodge(BlendSpanTable& table)
{
    AddSpanPart(table, Lanes2SpanPart<8, 9>::kTable);
}
