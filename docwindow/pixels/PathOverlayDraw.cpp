// The marks of the path overlays (PathOverlayDraw.h).
#include "docwindow/pixels/PathOverlayDraw.h"

#include <math.h>

#include "paths/PathObject.h"

namespace {

const int32_t kShowAddend = -191;
// Half of the 13 pixel box without its centre: 2 x 6 + 1 = 13.
const int32_t kBoxHalf = 6;        // anchor boxes span x - 6 .. x + 6
const int32_t kMarkDiameter = 13;  // handle and gradient-end circles
const int32_t kDiamondSide = 14;   // the gradient start's diamond
const int32_t kEndPointType = 3;

// Draws each primitive through one shared pixel effect and widens the canvas's dirty rectangle by
// it. The effect is built from the canvas's addend in the constructor, so the addend has to be set
// before a Marks is made; a later change has no influence. The canvas is held by reference and
// must outlive the object.
class Marks {
public:
    explicit Marks(PathOverlayCanvas& canvas)
        : canvas_(canvas), effect_(TQPixelEffect::AddOffsets(canvas.addend, canvas.addend, canvas.addend))
    {
    }

    void Grow(int32_t left, int32_t top, int32_t right, int32_t bottom)
    {
        VMRect& d = canvas_.dirty;
        // An empty rectangle is replaced, not joined; joining with 0, 0, -1, -1 would drag the
        // window's corner into the dirty area.
        if (d.left > d.right || d.top > d.bottom) {
            d = VMRect(left, top, right, bottom);
            return;
        }
        if (left < d.left) d.left = left;
        if (top < d.top) d.top = top;
        if (right > d.right) d.right = right;
        if (bottom > d.bottom) d.bottom = bottom;
    }
    void Line(const VMPoint& a, const VMPoint& b, bool bothEnds)
    {
        if (!canvas_.surface.IsEmpty()) SurfaceApplyLine(canvas_.surface, a.x, a.y, b.x, b.y, effect_, bothEnds, nullptr);
        // The bounds take in both end points whatever bothEnds says, and sort them because a line
        // may run in any direction.
        Grow(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y);
    }
    void Circle(const VMPoint& c)
    {
        if (!canvas_.surface.IsEmpty()) SurfaceApplyCircle(canvas_.surface, c.x, c.y, kMarkDiameter, effect_, nullptr);
        // Reaches 7 pixels from the centre, one more than the radius of the 13 pixel circle.
        Grow(c.x - kBoxHalf - 1, c.y - kBoxHalf - 1, c.x + kBoxHalf + 1, c.y + kBoxHalf + 1);
    }
    void Box(const VMPoint& c, bool filled)
    {
        if (!canvas_.surface.IsEmpty()) {
            if (filled) {
                SurfaceApplyRect(canvas_.surface, c.x - kBoxHalf, c.y - kBoxHalf, 2 * kBoxHalf + 1, 2 * kBoxHalf + 1,
                                 effect_);
            } else {
                const TQPixelEffect sides[4] = {effect_, effect_, effect_, effect_};
                SurfaceApplyFrameRect(canvas_.surface, c.x - kBoxHalf, c.y - kBoxHalf, c.x + kBoxHalf, c.y + kBoxHalf,
                                      sides);
            }
        }
        Grow(c.x - kBoxHalf, c.y - kBoxHalf, c.x + kBoxHalf, c.y + kBoxHalf);
    }
    void Diamond(const VMPoint& c)
    {
        if (!canvas_.surface.IsEmpty())
            SurfaceApplyDiamond(canvas_.surface, c.x, c.y, kDiamondSide, kDiamondSide, effect_, false);
        // 14 / 2 + 1 = 8 pixels to each side of the centre, again with one pixel to spare.
        Grow(c.x - kDiamondSide / 2 - 1, c.y - kDiamondSide / 2 - 1, c.x + kDiamondSide / 2 + 1,
             c.y + kDiamondSide / 2 + 1);
    }
    // The segment's screen polyline, offset by the canvas origin.
    void ScreenPolyline(const PathCPData& data)
    {
        const int32_t n = data.screenPolyline.GetCount();
        // Starts at the second point, so a polyline of one point or none draws nothing.
        for (int32_t k = 1; k < n; ++k) {
            const VMPoint& a = data.screenPolyline[k - 1];
            const VMPoint& b = data.screenPolyline[k];
            Line(VMPoint(a.x + canvas_.originX, a.y + canvas_.originY),
                 VMPoint(b.x + canvas_.originX, b.y + canvas_.originY), false);
        }
    }
    // The segment's canvas polyline mapped to window pixels; points on the
    // pixel of the one before are passed over.
    void CanvasPolyline(const PathCPData& data)
    {
        const int32_t n = data.polyline.GetCount();
        if (n == 0) return;
        VMPoint previous = canvas_.Map(data.polyline[0].x, data.polyline[0].y);
        for (int32_t k = 1; k < n; ++k) {
            const VMPoint p = canvas_.Map(data.polyline[k].x, data.polyline[k].y);
            // When zoomed out, neighbouring canvas points share a window pixel: at zoom 25 and
            // origin 0, x = 4 and x = 7 both map to 1. Such a point is dropped and previous stays,
            // so no line without length is drawn.
            if (p.x == previous.x && p.y == previous.y) continue;
            Line(previous, p, false);
            previous = p;
        }
    }
    VMPoint Map(const TQVector2& v) const { return canvas_.Map(v.x, v.y); }

private:
    PathOverlayCanvas& canvas_;
    TQPixelEffect effect_;
};

} // namespace

int32_t PathOverlayAddend(bool show, int32_t bitCount)
{
    if (show) return kShowAddend;
    // On 16 bits, -191 is 65 modulo 256, whose top five bits are 8; those of 192 are 24, and 8 +
    // 24 = 32 wraps to 0. With 191 they would be 23, leaving the channel one step off.
    return bitCount == 16 ? 192 : -kShowAddend;
}

VMPoint PathOverlayCanvas::Map(double x, double y) const
{
    if (zoom == 100) return VMPoint(VMTruncateToInt32(originX + x), VMTruncateToInt32(originY + y));
    // The origin is added before truncating: x = 10.6 at zoom 50 with originX 3 gives 8.3, hence
    // 8.
    return VMPoint(VMTruncateToInt32(x * zoom / 100.0 + originX), VMTruncateToInt32(y * zoom / 100.0 + originY));
}

void DrawPathEditMarks(PathOverlayCanvas& canvas, const PathObject& path, const PathEditMarks& marks)
{
    Marks m(canvas);
    const int32_t n = path.points.GetCount();
    // This is -1 for a path without points, but the loop, where it serves as an index, does not
    // run then.
    const int32_t last = n - 1;
    // Carries each segment's answer to the next point, so both handles of a segment are shown or
    // left out together.
    bool outgoingBefore = false;
    for (int32_t i = 0; i < n; ++i) {
        const PathCPData& data = path.points[i];
        const PathCP& cp = data.cp;
        // The handle into the point belongs to the segment that ends there
        // (for point 0 the closing segment); the handle out of it to its own
        // segment, which the last point of an open path does not have.
        bool incoming;
        if (i == 0) {
            const PathCP& end = path.points[last].cp;
            incoming = !end.straight && end.handleType != kEndPointType;
        } else {
            incoming = outgoingBefore;
        }
        // The end type counts here on the last point alone; it means that no segment leaves that
        // point.
        const bool open = i == last && cp.handleType == kEndPointType;
        const bool outgoing = !cp.straight && !open;
        outgoingBefore = outgoing;

        const int32_t before = i == 0 ? last : i - 1;
        // Part 5 fills the box at both ends of the segment that leaves the selected point. With
        // three points, point 2 and part 5 fill anchors 2 and 0, because the point before 0 wraps
        // to the last.
        const bool selected = marks.selectionOnPath &&
                              (marks.point == i || (marks.point == before && marks.part == 5));
        const VMPoint anchor = m.Map(cp.anchor);
        if (incoming) {
            const VMPoint handle = m.Map(cp.prevHandle);
            m.Line(handle, anchor, false);
            m.Circle(handle);
        }
        if (outgoing) {
            const VMPoint handle = m.Map(cp.nextHandle);
            m.Line(handle, anchor, false);
            m.Circle(handle);
        }
        m.Box(anchor, selected);
        m.ScreenPolyline(data);
    }
    if (marks.dragMode >= 25 && marks.dragMode <= 28 && marks.part != 0) {
        // The cross around the mark point's window position rounded down.
        const double fx = canvas.zoom == 100 ? canvas.originX + marks.markPoint.x
                                             : marks.markPoint.x * canvas.zoom / 100.0 + canvas.originX;
        const double fy = canvas.zoom == 100 ? canvas.originY + marks.markPoint.y
                                             : marks.markPoint.y * canvas.zoom / 100.0 + canvas.originY;
        // Floor and Map's truncation differ at negative positions: -0.5 becomes -1 here, but 0 in
        // Map.
        const int32_t cx = static_cast<int32_t>(floor(fx)), cy = static_cast<int32_t>(floor(fy));
        // Both diagonals touch the centre pixel, which therefore gets the addend twice; removal
        // runs through the same two lines and takes it off twice.
        m.Line(VMPoint(cx - kBoxHalf, cy - kBoxHalf), VMPoint(cx + kBoxHalf, cy + kBoxHalf), true);
        m.Line(VMPoint(cx - kBoxHalf, cy + kBoxHalf), VMPoint(cx + kBoxHalf, cy - kBoxHalf), true);
    }
}

void DrawPathFillMarks(PathOverlayCanvas& canvas, const PathObject& path)
{
    Marks m(canvas);
    for (int32_t i = 0; i < path.points.GetCount(); ++i) {
        const PathCPData& data = path.points[i];
        // Drawn as an outline whatever the selection, so removing this overlay does not depend on
        // selection state.
        m.Box(m.Map(data.cp.anchor), false);
        m.ScreenPolyline(data);
    }
    if (path.fillKind == kPathFillGradient) {
        const VMPoint start = m.Map(path.gradientStart);
        const VMPoint end = m.Map(path.gradientEnd);
        // The line and its two end marks overlap near the ends; the order does not matter because
        // the marks are additions.
        m.Line(start, end, false);
        m.Diamond(start);
        m.Circle(end);
    }
}

void DrawPathSelectionMarks(PathOverlayCanvas& canvas, PathObject& path, bool showing)
{
    Marks m(canvas);
    for (int32_t i = 0; i < path.points.GetCount(); ++i) {
        PathCPData& data = path.points[i];
        // Taken over when showing, and left alone when removing. The selection may change in
        // between, and removal has to repeat the box that was drawn: taking a filled box off as an
        // outline would leave its inside altered.
        if (showing) data.overlaySelected = data.selected;
        m.Box(m.Map(data.cp.anchor), data.overlaySelected);
        m.CanvasPolyline(data);
    }
}

void DrawPathOutlineMarks(PathOverlayCanvas& canvas, const PathObject& path)
{
    Marks m(canvas);
    // Leaves the anchors out and depends on no selection, so the same path, zoom and origin
    // produce the same pixels for showing and removing.
    for (int32_t i = 0; i < path.points.GetCount(); ++i) m.CanvasPolyline(path.points[i]);
}
