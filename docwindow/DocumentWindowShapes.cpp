// DocumentWindow: the shape tools (line, rectangle, regular polygon,
// ellipse and circle, outlined and filled), drawn on release into the work
// buffer and committed into the drag's layer with one undo step whose redo
// record replays the tool; and the region fill they, the fill bucket, the
// Edit menu's fill and path fills paint with.
//
// Outlines are stroked with the stroke's tip through the segment renderer
// at full pressure; filled shapes are painted by the region fill, with an
// antialiased edge drawn first by the fixed outline tip and, with the
// outline option, an outline in the other colour committed into the same
// pixel record. A document without a window changes the layer but keeps
// no undo step for the filled shapes and renders nothing.
//
// Every shape returns 0 or the first failed commit's code; the undo step
// the tool made is deleted on a failure (the work buffer then still holds
// the drawing, the layer is unchanged). The tips a shape stamps lose their
// coverage cache when it is done.
#include "docwindow/DocumentWindow.h"

#include <math.h>

#include <new>

#include "docwindow/DocumentHistoryProc.h"
#include "docwindow/pixels/RegionFill.h"
#include "docwindow/pixels/ShapeGeometry.h"
#include "raster/geometry/TQDragGeometry.h"
#include "raster/pixels/TQPixelKernels.h"

namespace {

TabletStatus StrokeEvent(const TQVector2Dbl& p)
{
    TabletStatus e;
    e.position = VMPoint(static_cast<int32_t>(floor(p.x)), static_cast<int32_t>(floor(p.y)));
    e.x = static_cast<float>(p.x);
    e.y = static_cast<float>(p.y);
    e.pressure = 1.0f;
    e.windowPosition = e.position;
    return e;
}

bool IsEmptyArea(const VMRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

VMRect UnionArea(const VMRect& a, const VMRect& b)
{
    if (IsEmptyArea(a)) return b;
    if (IsEmptyArea(b)) return a;
    return VMRect(a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
                  a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom);
}

// The closed stroke of a shape's outline: from the last point through
// every point in order.
void ClosedPath(const TQVector2Dbl* points, int32_t n, TQArray<TQVector2Dbl>& out)
{
    out.SetSize(0);
    if (n <= 0) return;
    out.Add(points[n - 1]);
    for (int32_t i = 0; i < n; ++i) out.Add(points[i]);
}

} // namespace

// ---------------------------------------------------------------------------
// Common parts

TQHistoryData* DocumentWindow::NewDrawStep(const TabletStatus& release)
{
    DrawBrushDocumentHistoryProc* record = new (std::nothrow) DrawBrushDocumentHistoryProc(this, release, nullptr);
    if (!record) return nullptr;
    TQHistoryData* step = new (std::nothrow) TQHistoryData(nullptr, record);
    if (!step) {
        delete record;
        return nullptr;
    }
    if (step->redoProcs.GetCount() == 0) {  // the step refused the record (and deleted it)
        delete step;
        return nullptr;
    }
    return step;
}

void DocumentWindow::StrokeOutline(const TQVector2Dbl* points, int32_t count, BrushTip* tip, uint32_t colour,
                                   bool turnWithOutline)
{
    if (count < 1 || !tip || !workBuffer) return;
    const TabletStatus first = StrokeEvent(points[0]);
    stroke.previous = first;
    stroke.beforePrevious = first;
    stroke.positionX = points[0].x;
    stroke.positionY = points[0].y;
    stroke.carry = 0.0;
    // The points of a closed outline start with the last one: segment i
    // ends on point i - 1 of the shape, whose direction runs from two
    // points before it to two after it.
    const int32_t n = count - 1;
    for (int32_t i = 1; i < count; ++i) {
        TQVector2Dbl direction(0.0, 1.0);
        const TQVector2Dbl* along = nullptr;
        if (turnWithOutline && tip->rotateWithDirection && n >= 1) {
            const int32_t k = i - 1;
            const TQVector2Dbl& a = points[1 + ((k - 2) % n + n) % n];
            const TQVector2Dbl& b = points[1 + (k + 2) % n];
            const double dx = b.x - a.x, dy = b.y - a.y, length = sqrt(dx * dx + dy * dy);
            if (length >= 1e-6) direction = TQVector2Dbl(dx / length, dy / length);
            along = &direction;
        }
        DrawStrokeSegment(StrokeEvent(points[i]), tip, colour, false, false, false, nullptr, along, false);
    }
}

int32_t DocumentWindow::CommitShape(const TabletStatus& release, bool replay, TQHistoryData* step)
{
    const VMRect area = stroke.workArea;
    if (area.IsEmpty()) return 0;
    TQHistoryData* own = nullptr;
    if (!replay) {
        own = NewDrawStep(release);
        if (!own) return 2;
        step = own;
    }
    const int32_t result = CommitDrawing(area, stroke.eraseMode, dragLayer, step, true, true, true, true, nullptr,
                                         dragSubLayer, false, false);
    if (result != 0) {
        delete own;
        return result;
    }
    RenderView(nullptr, area, true, true, false, false, true);
    if (own) PushHistory(own, true);
    return 0;
}

int32_t DocumentWindow::FinishFilledShape(const TabletStatus& release, bool replay, TQHistoryData* step,
                                          const TQArray<TQVector2Dbl>* outline)
{
    TQHistoryData* own = nullptr;
    if (!replay) {
        own = NewDrawStep(release);
        if (!own) return 2;
        step = own;
    }
    const VMRect fillArea = stroke.workArea;
    int32_t result = CommitDrawing(fillArea, stroke.eraseMode, dragLayer, step, true, true, true, true, nullptr,
                                   dragSubLayer, false, false);
    VMRect shown = fillArea;
    if (result == 0 && outline && outline->GetCount() > 0) {
        // The outline in the other colour, into the same pixel record.
        stroke.workArea = VMRect();
        StrokeOutline(outline->GetData(), outline->GetCount(), &stroke.strokeTip, stroke.backColor, true);
        stroke.strokeTip.ForgetCoverage();
        const VMRect outlineArea = stroke.workArea;
        result = CommitDrawing(outlineArea, stroke.eraseMode, dragLayer, step, true, true, true, true, nullptr,
                               dragSubLayer, false, false);
        shown = UnionArea(fillArea, outlineArea);
        // Undo and redo redraw what both commits touched.
        stroke.workArea = shown;
    }
    if (result != 0) {
        delete own;
        return result;
    }
    // A document without a window has no view to draw into, but its step
    // is kept like every other shape's: the layer changed and one undo
    // puts it back. (A batch document's history drops it.)
    if (handle && !IsEmptyArea(shown)) RenderView(nullptr, shown, true, true, false, false, true);
    if (own) {
        if (own->undoProcs.GetCount() > 0) {
            PushHistory(own, true);
        } else {
            delete own;
        }
    }
    return 0;
}

void DocumentWindow::ClearWorkArea(const VMRect& area)
{
    stroke.workArea = area;
    if (!IsEmptyArea(area)) FillPixelRect(workBuffer, width, height, 0, area.left, area.top, area.right, area.bottom);
}

// ---------------------------------------------------------------------------
// Line

int32_t DocumentWindow::DrawLine(const TabletStatus& release, bool replay, TQHistoryData* step)
{
    if (!workBuffer) return 0;
    VMPoint start = dragStart.position;
    double carry = 0.0;
    if (lastLine.exists) {
        if (release.shift) {
            start = lastLine.end;
            carry = lastLine.length;
        } else if (release.alt) {
            start = lastLine.start;
        }
    }
    VMPoint end = release.position;
    SnapLineEnd(nullptr, start, end, release.ctrl);
    if (start.x == end.x && start.y == end.y) return 0;

    const double half = IsOddTipSize(stroke.strokeTip.size) ? 0.5 : 0.0;
    const TQVector2Dbl from(start.x + half, start.y + half), to(end.x + half, end.y + half);
    const TabletStatus first = StrokeEvent(from);
    stroke.previous = first;
    stroke.beforePrevious = first;
    stroke.positionX = from.x;
    stroke.positionY = from.y;
    stroke.carry = carry;
    DrawStrokeSegment(StrokeEvent(to), &stroke.strokeTip, stroke.drawColor, false, false, false, nullptr, nullptr,
                      false);
    stroke.strokeTip.ForgetCoverage();
    const double carryAfter = stroke.carry;
    // The undo record keeps the chain as it was before this line.
    const int32_t result = CommitShape(release, replay, step);
    lastLine.exists = true;
    lastLine.start = start;
    lastLine.end = end;
    lastLine.length = carryAfter;
    return result;
}

// ---------------------------------------------------------------------------
// Rectangle

int32_t DocumentWindow::DrawRectangle(const TabletStatus& release, bool replay, TQHistoryData* step)
{
    if (!workBuffer) return 0;
    const bool centre = release.shift != shapeOptions.fromCentre;
    const VMRect r = GetShapeRectangle(dragStart.position, release.position, centre, release.ctrl);
    if (r.left == r.right && r.top == r.bottom) return 0;
    TQVector2Dbl corners[5];
    GetRectangleOutline(r, IsOddTipSize(stroke.strokeTip.size), corners);
    StrokeOutline(corners, 5, &stroke.strokeTip, stroke.drawColor, false);
    stroke.strokeTip.ForgetCoverage();
    return CommitShape(release, replay, step);
}

int32_t DocumentWindow::FillRectangle(const TabletStatus& release, bool replay, TQHistoryData* step)
{
    if (!workBuffer) return 0;
    const bool centre = release.shift != shapeOptions.fromCentre;
    const VMRect r = GetShapeRectangle(dragStart.position, release.position, centre, release.ctrl);
    if (r.left == r.right && r.top == r.bottom) return 0;
    VMRect area(r.left > 0 ? r.left : 0, r.top > 0 ? r.top : 0, r.right + 1 < width ? r.right + 1 : width,
                r.bottom + 1 < height ? r.bottom + 1 : height);
    ClearWorkArea(area);
    const bool tile = strokeBrush.tipType == kBrushTipTile;
    if (shapeOptions.smoothEdge && !tile && shapeOptions.outlineTip) {
        const TQVector2Dbl edge[5] = {TQVector2Dbl(r.left + 0.5, r.top + 0.5), TQVector2Dbl(r.right + 0.5, r.top + 0.5),
                                      TQVector2Dbl(r.right + 0.5, r.bottom + 0.5),
                                      TQVector2Dbl(r.left + 0.5, r.bottom + 0.5),
                                      TQVector2Dbl(r.left + 0.5, r.top + 0.5)};
        StrokeOutline(edge, 5, shapeOptions.outlineTip, stroke.drawColor, false);
        shapeOptions.outlineTip->ForgetCoverage();
    }
    VMRect fillArea = stroke.workArea;
    FillRegion(fillArea, stroke.drawColor, static_cast<int32_t>(stroke.strokeTip.density * 65280), &area, nullptr, 0,
               shapeOptions.smoothEdge, tile ? &stroke.strokeTip : nullptr, nullptr, 0, false, false);

    TQArray<TQVector2Dbl> outline;
    if (shapeOptions.outlineOn) {
        const double o = stroke.strokeTip.size * 0.5 * shapeOptions.outlineOffsetPercent / 100.0;
        outline.Add(TQVector2Dbl(r.left - o, r.top - o));
        outline.Add(TQVector2Dbl(r.right + o + 1, r.top - o));
        outline.Add(TQVector2Dbl(r.right + o + 1, r.bottom + o + 1));
        outline.Add(TQVector2Dbl(r.left - o, r.bottom + o + 1));
        outline.Add(TQVector2Dbl(r.left - o, r.top - o));
    }
    return FinishFilledShape(release, replay, step, shapeOptions.outlineOn ? &outline : nullptr);
}

// ---------------------------------------------------------------------------
// Regular polygon

int32_t DocumentWindow::DrawPolygon(const TabletStatus& release, bool replay, TQHistoryData* step)
{
    if (!workBuffer) return 0;
    ShapeOutline shape;
    const bool centre = release.shift != shapeOptions.fromCentre;
    if (!MakePolygonOutline(shape, dragStart.position, release.position, shapeOptions.polygonCorners, centre,
                            release.ctrl)) {
        return 0;
    }
    TQArray<TQVector2Dbl> vertices, path;
    for (int32_t i = 0; i < shape.points.GetCount(); ++i) {
        const VMPoint& v = shape.points.GetData()[i];
        vertices.Add(TQVector2Dbl(v.x / 10.0 + 0.5, v.y / 10.0 + 0.5));
    }
    ClosedPath(vertices.GetData(), vertices.GetCount(), path);
    StrokeOutline(path.GetData(), path.GetCount(), &stroke.strokeTip, stroke.drawColor, false);
    stroke.strokeTip.ForgetCoverage();
    return CommitShape(release, replay, step);
}

int32_t DocumentWindow::FillPolygon(const TabletStatus& release, bool replay, TQHistoryData* step)
{
    if (!workBuffer) return 0;
    ShapeOutline shape;
    const bool centre = release.shift != shapeOptions.fromCentre;
    if (!MakePolygonOutline(shape, dragStart.position, release.position, shapeOptions.polygonCorners, centre,
                            release.ctrl)) {
        return 0;
    }
    ClearWorkArea(GetShapeFillArea(shape, width, height));
    const bool tile = strokeBrush.tipType == kBrushTipTile;
    if (shapeOptions.smoothEdge && !tile && shapeOptions.outlineTip) {
        TQArray<TQVector2Dbl> vertices, path;
        for (int32_t i = 0; i < shape.points.GetCount(); ++i) {
            const VMPoint& v = shape.points.GetData()[i];
            vertices.Add(TQVector2Dbl(v.x / 10.0 + 0.5, v.y / 10.0 + 0.5));
        }
        ClosedPath(vertices.GetData(), vertices.GetCount(), path);
        StrokeOutline(path.GetData(), path.GetCount(), shapeOptions.outlineTip, stroke.drawColor, false);
        shapeOptions.outlineTip->ForgetCoverage();
    }
    VMClassArray<VMPoint> fill;
    if (!GetPolygonFillPoints(shape, shapeOptions.smoothEdge, fill)) return 2;
    VMRect fillArea = stroke.workArea;
    FillRegion(fillArea, stroke.drawColor, static_cast<int32_t>(stroke.strokeTip.density * 65280), nullptr,
               fill.GetData(), fill.GetCount(), shapeOptions.smoothEdge, tile ? &stroke.strokeTip : nullptr, nullptr,
               0, false, false);

    TQArray<TQVector2Dbl> moved, outline;
    if (shapeOptions.outlineOn) {
        const double o = stroke.strokeTip.size * 0.5 * shapeOptions.outlineOffsetPercent / 100.0;
        if (!GetPolygonOffsetOutline(shape, o, moved)) return 2;
        ClosedPath(moved.GetData(), moved.GetCount(), outline);
    }
    return FinishFilledShape(release, replay, step, shapeOptions.outlineOn ? &outline : nullptr);
}

// ---------------------------------------------------------------------------
// Ellipse and circle

int32_t DocumentWindow::DrawEllipse(const TabletStatus& release, bool replay, TQHistoryData* step)
{
    if (!workBuffer) return 0;
    ShapeOutline shape;
    const bool centre = release.shift != shapeOptions.fromCentre;
    if (!MakeEllipseOutline(shape, dragStart.position, release.position, release.ctrl, centre)) return 0;
    const bool odd = IsOddTipSize(stroke.strokeTip.size);
    TQArray<TQVector2Dbl> points, path;
    for (int32_t i = 0; i < shape.points.GetCount(); ++i) {
        points.Add(EllipseStrokePoint(shape, shape.points.GetData()[i], odd));
    }
    ClosedPath(points.GetData(), points.GetCount(), path);
    StrokeOutline(path.GetData(), path.GetCount(), &stroke.strokeTip, stroke.drawColor, true);
    stroke.strokeTip.ForgetCoverage();
    return CommitShape(release, replay, step);
}

int32_t DocumentWindow::FillEllipse(const TabletStatus& release, bool replay, TQHistoryData* step)
{
    if (!workBuffer) return 0;
    ShapeOutline shape;
    const bool centre = release.shift != shapeOptions.fromCentre;
    if (!MakeEllipseOutline(shape, dragStart.position, release.position, release.ctrl, centre)) return 0;
    ClearWorkArea(GetShapeFillArea(shape, width, height));
    const bool tile = strokeBrush.tipType == kBrushTipTile;
    if (shapeOptions.smoothEdge && !tile && shapeOptions.outlineTip) {
        const bool odd = IsOddTipSize(shapeOptions.outlineTip->size);
        TQArray<TQVector2Dbl> points, path;
        for (int32_t i = 0; i < shape.points.GetCount(); ++i) {
            points.Add(EllipseEdgePoint(shape, shape.points.GetData()[i], odd));
        }
        ClosedPath(points.GetData(), points.GetCount(), path);
        StrokeOutline(path.GetData(), path.GetCount(), shapeOptions.outlineTip, stroke.drawColor, true);
        shapeOptions.outlineTip->ForgetCoverage();
    }
    VMClassArray<VMPoint> fill;
    if (!GetEllipseFillPoints(shape, shapeOptions.smoothEdge, fill)) return 2;
    VMRect fillArea = stroke.workArea;
    FillRegion(fillArea, stroke.drawColor, static_cast<int32_t>(stroke.strokeTip.density * 65280), nullptr,
               fill.GetData(), fill.GetCount(), shapeOptions.smoothEdge, tile ? &stroke.strokeTip : nullptr, nullptr,
               0, false, false);

    TQArray<TQVector2Dbl> moved, outline;
    if (shapeOptions.outlineOn) {
        const double o = stroke.strokeTip.size * 0.5 * shapeOptions.outlineOffsetPercent / 100.0;
        if (!GetEllipseOffsetOutline(shape, o, moved)) return 2;
        ClosedPath(moved.GetData(), moved.GetCount(), outline);
    }
    return FinishFilledShape(release, replay, step, shapeOptions.outlineOn ? &outline : nullptr);
}

// ---------------------------------------------------------------------------
// Region fill

void DocumentWindow::FillRegion(VMRect& area, uint32_t color, int32_t density, const VMRect* rectMask,
                                const VMPoint* points, int32_t pointCount, bool onlyLower, BrushTip* texture,
                                const uint8_t* areaMask, int32_t blur, bool under, bool colorFromThird)
{
    if (!workBuffer || density == 0) return;
    RegionFillSpec spec;
    spec.color = color & 0x00FFFFFFu;
    spec.density = density;
    spec.rectMask = rectMask;
    spec.points = points;
    spec.pointCount = pointCount;
    spec.onlyLower = onlyLower;
    spec.texture = texture && texture->texture ? texture : nullptr;
    spec.areaMask = areaMask;
    spec.areaBounds = areaBounds;
    spec.blur = blur;
    spec.under = under;
    spec.colorSource = colorFromThird ? reinterpret_cast<const TQColor64*>(scratchBuffer) : nullptr;
    // A refused span table paints nothing: the work area stays clear and
    // the commit records nothing.
    FillRegionPixels(workBuffer, width, height, area, spec);
}
