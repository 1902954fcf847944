// The two-lane blend loops of lighten, darken and difference (see
// TQBlendLanes2_p.h).
#include "raster/pixels/TQBlendLanes2_p.h"

void tqpixels::AddLanes2SpansLighten(BlendSpanTable& table)
{
    AddSpanPart(table, Lanes2SpanPart<10, 11, 12>::kTable);
}
