// The document view's arithmetic (ViewMapping.h).
#include "docwindow/geometry/ViewMapping.h"

#include <math.h>

#include "raster/geometry/TQClip.h"
#include "raster/geometry/TQVector.h"

namespace {

// Converts positions, lines and areas between canvas and window at a percentage zoom, and works
// out scroll positions and the eyedropper's colour. The functions keep no state, so they can be
// called in any order. Integer mappings multiply in 64 bits and saturate on return, while the line
// functions work in doubles and round or truncate only at the end. The zoom is applied before the
// origin is added and undone after it is subtracted, so the rounding does not shift as the view
// scrolls.
int32_t ClampToInt32(int64_t v)
{
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

} // namespace

int32_t WindowToCanvasCoord(int32_t v, int32_t origin, int32_t zoom, bool roundUp)
{
    const int64_t offset = static_cast<int64_t>(v) - origin;
    if (zoom == 100 || zoom < 1) return ClampToInt32(offset);
    // Adding zoom - 1 lifts a positive quotient to the next whole pixel: offset 5 at 200 % gives
    // 699 / 200 = 3, where the truncating form below gives 2.
    if (roundUp) return ClampToInt32((offset * 100 + zoom - 1) / zoom);
    return ClampToInt32(offset * 100 / zoom);
}

double WindowToCanvasSubPixel(double v, int32_t origin, int32_t zoom)
{
    const double offset = v - origin;
    if (zoom == 100 || zoom < 1) return offset;
    // The 100.0 keeps the factor fractional; an integer 100 / zoom would be 0 at every zoom above
    // 100 %.
    return offset * (100.0 / zoom);
}

int32_t CanvasToWindowCoord(int32_t v, int32_t origin, int32_t zoom)
{
    if (zoom == 100) return ClampToInt32(static_cast<int64_t>(v) + origin);
    // Truncation makes this lossy below 100 %: at 50 % with origin 0, canvas 3 maps to window 1,
    // which WindowToCanvasCoord maps back to 2.
    return ClampToInt32(static_cast<int64_t>(zoom) * v / 100 + origin);
}

int32_t SnapToGridCoord(int32_t v, int32_t cell)
{
    if (cell < 1) return v;
    // Not below 0: a cell of 1 leaves every point where it is.
    const int64_t half = cell > 1 ? cell / 2 - 1 : 0;
    // Adding half away from zero mirrors the snap about 0: with a cell of 10 half is 4, so 5
    // becomes 9 and snaps to 0, 6 becomes 10 and stays, and -6 gives -10.
    const int64_t moved = v >= 0 ? static_cast<int64_t>(v) + half : static_cast<int64_t>(v) - half;
    // The remainder takes the sign of the dividend: the result moves toward zero.
    return ClampToInt32(moved - moved % cell);
}

int32_t TruncateToInt32(double v)
{
    // Only not-a-number differs from itself. It would pass both range tests below and reach the
    // cast, which is undefined for it.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

bool ClipCanvasLineToView(VMPoint out[2], double a, double b, double c, int32_t zoom, int32_t originX,
                          int32_t originY, int32_t width, int32_t height)
{
    if (fabs(a) < 1e-6 && fabs(b) < 1e-6) return false;
    // The same line in window coordinates: a X + b Y + c' = 0.
    const double shift = a * originX + b * originY;
    // Putting x = (X - originX) * 100 / zoom into the line and scaling by zoom / 100 leaves a and
    // b unchanged. For x = 50 (a 1, b 0, c -50) at 200 % with originX 10, cw is -100 - 10 = -110,
    // so the line stands at X = 110.
    const double cw = zoom == 100 ? c - shift : c * zoom / 100.0 - shift;
    TQVector2Dbl start;
    TQVector2Dbl end;
    // Dividing by the larger coefficient keeps the divisor at 1e-6 or more. The points found may
    // lie outside the view sideways; ClipSegment cuts them.
    if (fabs(a) >= fabs(b)) {
        // Steep: where it meets the top and bottom edges.
        start = TQVector2Dbl(-cw / a, 0.0);
        end = TQVector2Dbl(-(b * height + cw) / a, static_cast<double>(height));
    } else {
        // Flat: where it meets the left and right edges.
        start = TQVector2Dbl(0.0, -cw / b);
        end = TQVector2Dbl(static_cast<double>(width), -(a * width + cw) / b);
    }
    const TQRectDbl view(0.0, 0.0, static_cast<double>(width), static_cast<double>(height));
    if (!view.ClipSegment(start, end)) return false;
    out[0] = start.ToPoint(5e-7);
    out[1] = end.ToPoint(5e-7);
    return true;
}

bool ProjectLineToWindow(VMPoint out[2], const TQVector4Dbl& a, const TQVector4Dbl& b, double nearDepth,
                         double farDepth, const TQVector2Dbl& viewOffset, const TQVector2Dbl& centre,
                         const TQVector2Dbl& scale, int32_t zoom, int32_t originX, int32_t originY)
{
    // The negated comparisons also refuse not-a-number depths. A near depth above 0 keeps the
    // later divisions by w away from zero.
    if (zoom < 1 || !(nearDepth > 0.0) || !(farDepth >= nearDepth)) return false;
    TQVector4Dbl p = a;
    TQVector4Dbl q = b;
    if (!(p.w == p.w) || !(q.w == q.w)) return false;
    // Once both ends beyond the same depth are refused, each cut has its other end on or across
    // the plane, so its divisor is not 0.
    if ((p.w < nearDepth && q.w < nearDepth) || (p.w > farDepth && q.w > farDepth)) return false;
    // Cut at a depth: the end beyond it moves along the segment onto it.
    auto cut = [](TQVector4Dbl& moved, const TQVector4Dbl& other, double depth) {
        // The fraction of the way to the other end: from w 1 towards w 5, a cut at depth 2 gives t
        // = 0.25.
        const double t = (depth - moved.w) / (other.w - moved.w);
        moved = TQVector4Dbl(moved.x + (other.x - moved.x) * t, moved.y + (other.y - moved.y) * t,
                             moved.z + (other.z - moved.z) * t, depth);
    };
    if (p.w < nearDepth) cut(p, q, nearDepth);
    if (q.w < nearDepth) cut(q, p, nearDepth);
    if (p.w > farDepth) cut(p, q, farDepth);
    if (q.w > farDepth) cut(q, p, farDepth);
    TQVector2Dbl start(p.x / p.w + viewOffset.x, p.y / p.w + viewOffset.y);
    TQVector2Dbl end(q.x / q.w + viewOffset.x, q.y / q.w + viewOffset.y);
    const TQRectDbl box(-1.0, -1.0, 1.0, 1.0);
    // Infinite inputs can still turn into not-a-number in the cuts or the division; such ends are
    // refused before the clip.
    if (!(start.x == start.x) || !(start.y == start.y) || !(end.x == end.x) || !(end.y == end.y)) return false;
    if (!box.ClipSegment(start, end)) return false;
    const TQVector2Dbl ends[2] = {start, end};
    for (int32_t i = 0; i < 2; ++i) {
        const double cx = centre.x + ends[i].x * scale.x;
        const double cy = centre.y + ends[i].y * scale.y;
        out[i] = VMPoint(TruncateToInt32(cx * zoom / 100.0) + originX, TruncateToInt32(cy * zoom / 100.0) + originY);
    }
    return true;
}

int32_t ScrollPositionFor(int32_t code, int32_t position, int32_t track, int32_t page, int32_t minimum,
                          int32_t maximum)
{
    int64_t p = position;
    switch (code) {
    case 0: p -= page / 16; break;   // SB_LINELEFT, SB_LINEUP
    case 1: p += page / 16; break;   // SB_LINERIGHT, SB_LINEDOWN
    case 2: p -= page; break;        // SB_PAGELEFT, SB_PAGEUP
    case 3: p += page; break;        // SB_PAGERIGHT, SB_PAGEDOWN
    case 4:                          // SB_THUMBPOSITION
    case 5: p = track; break;        // SB_THUMBTRACK
    case 6: p = minimum; break;      // SB_LEFT, SB_TOP
    case 7: p = maximum; break;      // SB_RIGHT, SB_BOTTOM
    // The position stays but still passes the clamp below, so it is corrected if the range or page
    // no longer fits it.
    default: break;                  // SB_ENDSCROLL and above
    }
    if (p < minimum) p = minimum;
    // The page must end within the range: with maximum 1000 and page 200, a page down from 700
    // reaches 900 and is cut to 800.
    if (p + page > maximum) p = static_cast<int64_t>(maximum) - page;
    return ClampToInt32(p);
}

VMRect OutlineRedrawArea(const VMRect& selectionBounds, const VMRect& visibleRange, int32_t zoom)
{
    VMRect r(selectionBounds.left > visibleRange.left ? selectionBounds.left : visibleRange.left,
             selectionBounds.top > visibleRange.top ? selectionBounds.top : visibleRange.top,
             selectionBounds.right < visibleRange.right ? selectionBounds.right : visibleRange.right,
             selectionBounds.bottom < visibleRange.bottom ? selectionBounds.bottom : visibleRange.bottom);
    if (selectionBounds.IsEmpty() || visibleRange.IsEmpty() || r.IsEmpty()) return VMRect();
    // Inclusive bounds to an exclusive area, with the outline's own pixel
    // on each side.
    r.left -= 1;
    r.top -= 1;
    // One for the step from inclusive to exclusive and one for the outline: 10..19 becomes 9 to
    // 21. The result is not clipped to the canvas, so a selection at column 0 starts at -1.
    r.right += 2;
    r.bottom += 2;
    if (zoom >= 1 && zoom < 100) {
        // A reduced view draws a canvas pixel's outline up to 199 / zoom
        // pixels away from it.
        const int32_t grow = 199 / zoom;
        r.left -= grow;
        r.top -= grow;
        r.right += grow;
        r.bottom += grow;
    }
    return r;
}

VMRect BrushCursorArea(int32_t x, int32_t y, int32_t diameter)
{
    const int32_t half = diameter / 2;
    VMRect r(x - half, y - half, x + half + 1, y + half + 1);
    if ((diameter & 1) == 0) {
        r.left -= 1;
        r.top -= 1;
    }
    return r;
}

int32_t BrushCursorDiameter(int32_t zoom, int32_t brushSize)
{
    // Rounds up, so a positive size never shrinks to 0: size 1 at 10 % gives 109 / 100 = 1.
    return ClampToInt32((static_cast<int64_t>(zoom) * brushSize + 99) / 100);
}

bool PickOpaqueColor(const TQColor64& pixel, uint32_t& argb)
{
    const uint32_t alpha = pixel.a;
    // argb is left untouched when the pixel is refused.
    if (alpha < 512) return false;
    const auto channel = [alpha](uint32_t c) -> uint32_t {
        const uint32_t over = static_cast<uint32_t>(static_cast<uint64_t>(c) * alpha / kChannelFull);
        const uint32_t c8 = (over + 127) >> 8;
        // A channel of 65535 at alpha 65280 gives (65535 + 127) >> 8 = 256, which would spill into
        // the neighbouring channel of argb without this cap.
        return c8 > 255 ? 255 : c8;
    };
    argb = 0xFF000000u | channel(pixel.r) << 16 | channel(pixel.g) << 8 | channel(pixel.b);
    return true;
}
