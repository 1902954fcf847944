// The two-lane blend loops of multiply, add, subtract and screen (see
// TQBlendLanes2_p.h).
#include "raster/pixels/TQBlendLanes2_p.h"

void tqpixels::AddLanes2SpansMultiply(BlendSpanTable& table)
{
    AddSpanPart(table, Lanes2SpanPart<1, 2, 3, 4>::kTable);
}
