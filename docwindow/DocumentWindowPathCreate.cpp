// DocumentWindow: the path creation tools. A creation drag of the path
// tools on a path layer ends in a new path object built from the pen trail
// (the free line, fitted by FitFreePath) or from the drag geometry (line,
// rectangle, regular polygon, ellipse; paths/PathToolGeometry.h), which
// AddNewPath inserts as a sub-layer with one undo step, snapping its last
// point, joining its ends to open ends of other paths (the connect option
// with Shift; JoinPaths is in DocumentWindowPathTools.cpp), closing it
// when its ends meet and smoothing a free line first. The press of every
// path tool (its picks of existing parts are in DocumentWindowPathTools.cpp),
// the snapping of pointer events to paths and the pen trail are here too.
#include "docwindow/DocumentWindow.h"

#include <math.h>

#include <new>

#include "core/TQMainHeap.h"
#include "docwindow/DocumentHistoryPath.h"
#include "document/BrushPressObject.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathBrushObject.h"
#include "paths/PathObject.h"
#include "paths/PathToolGeometry.h"
#include "raster/geometry/TQDragGeometry.h"
#include "raster/surface/TQWin32DIB.h"

namespace {

// Entries of the default-name table.
const int32_t kNameFreePath = 3;
const int32_t kNameLinePath = 4;
const int32_t kNameRectanglePath = 5;
const int32_t kNamePolygonPath = 6;
const int32_t kNameEllipsePath = 7;
// Drags shorter than this many pointer events create nothing.
const int32_t kLeastDragMoves = 6;
// The addend of the pen trail in the frame buffer.
const int32_t kTrailShift = 128;

TQVector2 ToFloat(const TQVector2Dbl& v)
{
    return TQVector2(static_cast<float>(v.x), static_cast<float>(v.y));
}

TQVector2Dbl FloatPosition(const TabletStatus& e)
{
    return TQVector2Dbl(e.x, e.y);
}

// The window pixel of a canvas point at the view's zoom.
VMPoint CanvasToWindowFloat(const DocumentWindow& d, const TQVector2Dbl& p)
{
    const double z = d.zoomPercent / 100.0;
    return VMPoint(d.canvasRect.left + static_cast<int32_t>(floor(p.x * z)),
                   d.canvasRect.top + static_cast<int32_t>(floor(p.y * z)));
}

// What every creation tool starts with: the named path object, the stroke
// brush (one reference for the caller), the seed and the colours.
struct NewPathParts {
    PathObject* path = nullptr;
    PathBrushObject* brush = nullptr;
    int32_t seed = 0;
    uint32_t drawColor = 0;
    uint32_t backColor = 0;

    ~NewPathParts()
    {
        if (brush) brush->Release();
        if (path) path->Release();
    }
    // Appends one point; false when the array cannot grow.
    bool Add(const TQVector2Dbl& anchor, const TQVector2Dbl& prev, const TQVector2Dbl& next, int8_t type,
             uint32_t colour, bool straight)
    {
        PathCPData point(ToFloat(anchor), ToFloat(prev), ToFloat(next), type, seed, colour, straight, brush);
        return path->points.Add(point) >= 0;
    }
    // Hands the path over (the caller's reference goes with it).
    PathObject* Take()
    {
        PathObject* p = path;
        path = nullptr;
        return p;
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Building new paths

namespace {

// 1 to 4 of the common steps; 2 when the path object cannot be made.
int32_t StartNewPath(DocumentWindow& d, int32_t nameKind, NewPathParts& parts)
{
    TQString name = d.MakeDefaultLayerName(nameKind);
    parts.path = new (std::nothrow)
        PathObject(&d, name.NullTerminate() && name.data ? name.data : "", d.width, d.height);
    if (!parts.path) return 2;
    parts.path->Acquire();
    parts.brush = d.CreatePathBrush(-1, true);
    parts.seed = d.newestPathSeed;
    uint32_t active = 0, other = 0;
    d.shell->GetColors(active, other);
    parts.drawColor = active;
    parts.backColor = other;
    return 0;
}

// The fill of the filled shapes: fill kinds 0 and 2 fill in the drawing
// colour and stroke in the background colour, 1 and 3 the other way; 2
// and 3 are tile fills. The stroke colour is answered.
uint32_t ApplyShapeFill(DocumentWindow& d, NewPathParts& parts, bool filled)
{
    if (!filled) return parts.drawColor;
    const int32_t kind = d.pathFillKindOption;
    const bool inDrawColor = kind == 0 || kind == 2;
    const bool tile = kind >= 2;
    PathObject& path = *parts.path;
    path.fillSeed = parts.seed;
    path.fillColor = inDrawColor ? parts.drawColor : parts.backColor;
    const int32_t area = d.pathFillAreaOption;
    path.fillArea = area >= 0 && area < kPathFillAreaCount ? area : 0;
    path.fillKind = tile ? kPathFillTile : kPathFillSolid;
    if (tile) {
        PathBrushObject* tileBrush = d.CreatePathBrush(2, true);
        path.SetFillBrush(tileBrush);
        if (tileBrush) tileBrush->Release();
    }
    return inDrawColor ? parts.backColor : parts.drawColor;
}

} // namespace

int32_t DocumentWindow::CreateFreePath(int32_t layer, bool snapToPaths, bool shift, bool snapToGrid)
{
    if (layer < 0 || layer >= layers.GetCount() || !layers[layer] || !layers[layer]->IsPathLayer(false)) return -1;
    TQHeapArray<TabletStatus>* queue = stroke.strokeQueue;
    const int32_t n = queue ? queue->GetCount() : 0;
    if (n < kFreePathMinSamples) return -1;
    if (pathStrokeIncomplete) return 2;

    TQArray<PathStrokeSample> samples;
    if (!samples.SetSize(n)) return 2;
    for (int32_t k = 0; k < n; ++k) {
        samples[k].position = FloatPosition((*queue)[k]);
        samples[k].pressure = (*queue)[k].pressure;
    }
    FreePathFit fit;
    const int32_t fitted = FitFreePath(samples.GetData(), n, fit);
    if (fitted != 0) return fitted;

    NewPathParts parts;
    if (StartNewPath(*this, kNameFreePath, parts) != 0) return 2;
    const int32_t count = fit.points.GetCount();
    for (int32_t i = 0; i < count; ++i) {
        const FreePathPoint& f = fit.points[i];
        const int8_t type = i == 0 || i == count - 1 ? kPathHandleEnd : kPathHandleSharp;
        if (!parts.Add(f.anchor, f.prevHandle, f.nextHandle, type, parts.drawColor, false)) return 2;
        if (f.profileCount > 0) {
            BrushPressObject* profile = new (std::nothrow) BrushPressObject();
            if (!profile || !profile->points.SetSize(f.profileCount)) {
                delete profile;
                return 2;
            }
            for (int32_t k = 0; k < f.profileCount; ++k) profile->points[k] = fit.profile[f.profileFirst + k];
            parts.path->points[i].cp.SetPressure(profile);
        }
    }
    return AddNewPath(layer, parts.Take(), snapToPaths, shift, snapToGrid, true);
}

int32_t DocumentWindow::CreateLinePath(const TabletStatus& release)
{
    if (dragMoveCount < kLeastDragMoves) return -1;
    TQVector2 start(dragStart.x, dragStart.y);
    TQVector2 end(static_cast<float>(release.position.x), static_cast<float>(release.position.y));
    VMRect bounds;
    SnapLineEndVector2(&bounds, start, end, release.ctrl);
    if (bounds.left == bounds.right && bounds.top == bounds.bottom) return -1;
    NewPathParts parts;
    if (StartNewPath(*this, kNameLinePath, parts) != 0) return 2;
    const TQVector2Dbl none;
    if (!parts.Add(TQVector2Dbl(start.x, start.y), none, none, kPathHandleEnd, parts.drawColor, true) ||
        !parts.Add(TQVector2Dbl(end.x, end.y), none, none, kPathHandleEnd, parts.drawColor, true)) {
        return 2;
    }
    return AddNewPath(dragLayer, parts.Take(), pathSnapOption != release.alt, release.shift, gridSnapOption, false);
}

int32_t DocumentWindow::CreateRectanglePath(const TabletStatus& release, bool filled)
{
    if (dragMoveCount < kLeastDragMoves) return -1;
    TabletStatus end = release;
    SnapToPath(end, end.shift, -1, true);
    TQVector2Dbl corners[4];
    if (!MakeRectanglePathCorners(corners, dragStart.position, end.position, shapeOptions.fromCentre, end.ctrl)) {
        return 0;
    }
    NewPathParts parts;
    if (StartNewPath(*this, kNameRectanglePath, parts) != 0) return 2;
    const uint32_t colour = ApplyShapeFill(*this, parts, filled);
    const TQVector2Dbl none;
    for (int32_t i = 0; i < 4; ++i) {
        if (!parts.Add(corners[i], none, none, kPathHandleSharp, colour, true)) return 2;
    }
    return AddNewPath(dragLayer, parts.Take(), false, false, false, false);
}

int32_t DocumentWindow::CreatePolygonPath(const TabletStatus& release, bool filled)
{
    if (dragMoveCount < kLeastDragMoves) return -1;
    TabletStatus end = release;
    SnapToPath(end, end.shift, -1, true);
    TQVector2Dbl centre;
    double radius = 0.0, angle = 0.0;
    const int32_t n = shapeOptions.polygonCorners;
    GetPolygonPathFrame(centre, radius, angle, FloatPosition(dragStart), FloatPosition(end), n,
                        shapeOptions.fromCentre, end.ctrl);
    if (2.0 * radius < 1.0) return -1;
    TQArray<TQVector2Dbl> corners;
    const int32_t made = MakePolygonPathCorners(corners, centre, radius, angle, n);
    if (made < 0) return 2;
    if (made < 2) return -1;
    NewPathParts parts;
    if (StartNewPath(*this, kNamePolygonPath, parts) != 0) return 2;
    const uint32_t colour = ApplyShapeFill(*this, parts, filled);
    const TQVector2Dbl none;
    for (int32_t i = 0; i < made; ++i) {
        if (!parts.Add(corners[i], none, none, kPathHandleSharp, colour, true)) return 2;
    }
    return AddNewPath(dragLayer, parts.Take(), false, false, false, false);
}

int32_t DocumentWindow::CreateEllipsePath(const TabletStatus& release, bool filled)
{
    if (dragMoveCount < kLeastDragMoves) return -1;
    TabletStatus end = release;
    SnapToPath(end, end.shift, -1, true);
    TQVector2Dbl centre;
    double w = 0.0, h = 0.0;
    GetEllipsePathBox(centre, w, h, FloatPosition(dragStart), FloatPosition(end), shapeOptions.fromCentre, end.ctrl);
    TQVector2Dbl anchors[4], prev[4], next[4];
    if (!MakeEllipsePathPoints(anchors, prev, next, centre, w, h)) return -1;
    NewPathParts parts;
    if (StartNewPath(*this, kNameEllipsePath, parts) != 0) return 2;
    const uint32_t colour = ApplyShapeFill(*this, parts, filled);
    for (int32_t i = 0; i < 4; ++i) {
        if (!parts.Add(anchors[i], prev[i], next[i], kPathHandleSymmetric, colour, false)) return 2;
    }
    return AddNewPath(dragLayer, parts.Take(), false, false, false, false);
}

// ---------------------------------------------------------------------------
// Adding a new path

int32_t DocumentWindow::AddNewPath(int32_t layer, PathObject* path, bool snapToPaths, bool shift, bool snapToGrid,
                                   bool smooth)
{
    // The caller's reference is this operation's from here on.
    struct Held {
        PathObject* p;
        ~Held()
        {
            if (p) p->Release();
        }
    } held = {path};
    if (!path || layer < 0 || layer >= layers.GetCount() || !layers[layer] || !layers[layer]->IsPathLayer(false))
        return -1;
    LayerObjectPath* pathLayer = dynamic_cast<LayerObjectPath*>(layers[layer]);
    if (!pathLayer || path->points.GetCount() == 0) return -1;
    pathSelection.part = -1;

    int32_t e = path->points.GetCount() - 1;
    const bool join = pathCloseOption;
    bool snapLater = snapToPaths;
    bool gridSnap = snapToGrid;
    bool startSnapped = false;
    bool endJoin = false;
    PathSelectStatus endHit;
    int32_t endPoint = -1;

    // 3. The last point onto the path under it; with Shift and the connect
    // option an open end there is joined instead (unless the press joined
    // that very end).
    if (snapToPaths) {
        startSnapped = pathJoinTarget.IsValid();
        const TQVector2& a = path->points[e].cp.anchor;
        PathSelectStatus hit;
        HitTestPaths(hit, layer, TQVector2Dbl(a.x, a.y), false, false, shift, false, -1, -1, -1, true);
        if (hit.layer >= 0 && hit.subLayer >= 0) {
            TQVector2Dbl target;
            bool found = false;
            int32_t d = -1;
            PathObject* other = hit.GetPathObject(layers, true);
            if (shift) {
                const int32_t count = other ? other->points.GetCount() : 0;
                if (other && hit.point >= 0 && hit.point < count && hit.part >= 0 && hit.part <= kPathPartSegment) {
                    d = hit.point;
                    bool usable = true;
                    if (hit.part == kPathPartSegment) {
                        if (d == count - 1 && !other->IsClosed()) usable = false;
                        d = GetSegmentSnapEnd(d, count, hit.t);
                    }
                    if (usable) {
                        const TQVector2& p = other->points[d].cp.anchor;
                        target = TQVector2Dbl(p.x, p.y);
                        found = true;
                    } else {
                        d = -1;
                    }
                }
            } else {
                found = hit.PointAt(layers, target);
            }
            const bool sameAsStart = startSnapped && pathJoinTarget.LayerIndex::Equals(hit) &&
                                     pathJoinTarget.point == d;
            if (join && shift && found && other && other->visible && other->IsEndPoint(d) &&
                (layer < 0 || hit.layer == layer) && !sameAsStart) {
                endJoin = true;
                endHit = PathSelectStatus(hit.layer, hit.subLayer, d, kPathPartAnchor, 0.0);
                endPoint = d;
                snapLater = false;
            } else if (found) {
                path->points[e].cp.anchor = ToFloat(target);
                snapLater = false;
            }
        }
    }
    const bool joinActive = join && (startSnapped || endJoin);

    // 5. Ends that meet close the path (not when it joins others).
    if (snapToPaths && !joinActive && e >= 1 && PathEndsMeet(path->points[0].cp.anchor, path->points[e].cp.anchor)) {
        PathCP& first = path->points[0].cp;
        first.prevHandle = path->points[e].cp.prevHandle;
        first.handleType = kPathHandleSharp;
        path->points.RemoveAt(e);
        --e;
        snapLater = false;
        gridSnap = false;
    }
    path->Flatten(zoomPercent / 100.0, true);

    // 6, 7. The step and the insertion.
    const int32_t current = pathLayer->GetCurrentSubLayer();
    const int32_t s = current >= 0 ? current : 0;
    const PathSelectStatus before =
        current >= 0 ? PathSelectStatus(layer, current, -1, kPathPartNone, 0.0) : PathSelectStatus();
    TQHistoryData* step = new (std::nothrow) TQHistoryData();
    if (!step) return 2;
    step->changesDocument = true;
    int32_t result = InsertSubLayer(layer, s, path, step, false, nullptr, false);
    if (result != 0) {
        delete step;
        return result;
    }

    // 8, 9. The end snapped to another path or the grid, a free line smoothed.
    if (!endJoin && (snapLater || gridSnap)) {
        result = SnapPathEndPoint(layer, s, e, snapLater, shift, gridSnap);
        if (result >= 1) return PushOrRollBack(step, result);
    }
    if (smooth) {
        result = SmoothPath(layer, s);
        if (result >= 1) return PushOrRollBack(step, result);
    }

    // 10. The render (a join renders the joined path instead); the records
    // redraw what the path covers.
    if (!joinActive) {
        result = RenderPath(layer, s, true, nullptr, false);
        if (result != 0) return PushOrRollBack(step, result == -1 ? 2 : result);
        VMRect bounds;
        path->GetContentBounds(bounds, true, false);
        // A fill is composited into the layer, not drawn into the path's own
        // pixels: a filled path (the gradient tool's canvas-sized one has no
        // stroke at all) redraws the whole canvas. The insertion itself
        // composited nothing (the render did), but its undo and redo must.
        if (path->fillKind != kPathFillNone) bounds = VMRect(0, 0, width, height);
        for (int32_t i = 0; i < step->undoProcs.GetCount(); ++i) {
            if (auto* r = dynamic_cast<EditSubLayerDocumentHistoryProc*>(step->undoProcs[i])) {
                r->rect = bounds;
                r->option = 1;
            }
        }
        for (int32_t i = 0; i < step->redoProcs.GetCount(); ++i) {
            if (auto* r = dynamic_cast<EditSubLayerDocumentHistoryProc*>(step->redoProcs[i])) {
                r->rect = bounds;
                r->option = 1;
            }
        }
    }

    // 11, 12. The joins: the existing path's end stays, the new path's end
    // goes; a stroke from one end of a path to its other end closes it.
    PathLayerIndex newPath(layer, s, e);
    PathSelectStatus after(layer, s, -1, kPathPartNone, 0.0);
    if (joinActive) {
        if (startSnapped) {
            const int32_t target = pathJoinTarget.subLayer >= s ? pathJoinTarget.subLayer + 1 : pathJoinTarget.subLayer;
            result = JoinPaths(pathJoinTarget.layer, s, 0, target, pathJoinTarget.point, step, !endJoin, false,
                               &newPath);
            if (result != 0) return PushOrRollBack(step, result);
            after.subLayer = newPath.subLayer;
        }
        if (endJoin) {
            int32_t hitSub = endHit.subLayer;
            if (!startSnapped && s <= hitSub) ++hitSub;
            if (hitSub == newPath.subLayer) {
                result = MergeLastPointIntoFirst(endHit.layer, hitSub, pathJoinTarget.point != 0, step);
            } else {
                result = JoinPaths(endHit.layer, newPath.subLayer, newPath.point, hitSub, endPoint, step, true, false,
                                   &newPath);
                after.subLayer = newPath.subLayer;
            }
            if (result != 0) return PushOrRollBack(step, result);
        }
    }

    // 13, 14. The selections of before and after, then the step.
    PathSelectStatusHistoryProc* undoSelect = new (std::nothrow) PathSelectStatusHistoryProc(this, before, 0);
    if (!undoSelect || step->AddUndoProc(undoSelect, -1) < 0) {
        delete undoSelect;
        return PushOrRollBack(step, 2);
    }
    PathSelectStatusHistoryProc* redoSelect = new (std::nothrow) PathSelectStatusHistoryProc(this, after, 0);
    if (!redoSelect || step->redoProcs.Add(redoSelect) < 0) {
        delete redoSelect;
        return PushOrRollBack(step, 2);
    }
    result = PushOrRollBack(step, 0);
    if (result != 0) return result;
    pathSelection.Reset();
    if (pathSelectDrawnOption) {
        SelectSubLayer(layer, after.subLayer, false, true, true, false, true);
    }
    return 0;
}

int32_t DocumentWindow::SnapPathEndPoint(int32_t layer, int32_t subLayer, int32_t point, bool snapToPaths,
                                         bool anchorsToo, bool snapToGrid)
{
    // A negative sub-layer is the last one (where nothing else says).
    if (layer < 0) layer = currentLayer;
    if (subLayer < 0 && layer >= 0 && layer < layers.GetCount() && layers[layer]) {
        subLayer = layers[layer]->GetSubLayerCount() - 1;
        if (subLayer < 0) return -1;
    }
    LayerObjectPath* pathLayer = nullptr;
    PathObject* path = ResolvePathTarget(layer, subLayer, pathLayer);
    if (!path || !pathLayer->GetPathObject(subLayer, false) || point < 0 || point >= path->points.GetCount()) return -1;
    const TQVector2& a = path->points[point].cp.anchor;
    const TQVector2Dbl anchor(a.x, a.y);
    TQVector2Dbl offset;
    bool found = false;
    if (snapToPaths) {
        PathSelectStatus hit;
        HitTestPaths(hit, layer, anchor, false, false, anchorsToo, false, subLayer, -1, -1, true);
        TQVector2Dbl target;
        if (hit.layer >= 0 && hit.subLayer >= 0 &&
            (anchorsToo ? hit.GetPoint(layers, target) >= 0 : hit.PointAt(layers, target))) {
            offset = target.Subtract(anchor);
            found = true;
        }
    }
    if (!found && snapToGrid) {
        GridSettings grid;
        GetGrid(grid);
        TQVector2Dbl snapped;
        if (grid.on && SnapPointToGridDbl(snapped, anchor)) {
            offset = snapped.Subtract(anchor);
            found = true;
        }
    }
    if (!found) return -1;
    TQHeapArray<PathCPDataHist>* moved = SnapshotPathPoints(*path, &point, 1);
    if (!moved) return 2;
    PathCP& cp = (*moved)[0].cp;
    const TQVector2 d = ToFloat(offset);
    cp.anchor = TQVector2(cp.anchor.x + d.x, cp.anchor.y + d.y);
    cp.prevHandle = TQVector2(cp.prevHandle.x + d.x, cp.prevHandle.y + d.y);
    cp.nextHandle = TQVector2(cp.nextHandle.x + d.x, cp.nextHandle.y + d.y);
    const int32_t result = ReplacePathCPs(layer, subLayer, moved, false, false, nullptr, true);
    delete moved;
    return result == 0 ? 0 : result;
}

int32_t DocumentWindow::SmoothPath(int32_t layer, int32_t subLayer)
{
    LayerObjectPath* pathLayer = nullptr;
    PathObject* path = ResolvePathTarget(layer, subLayer, pathLayer);
    if (!path || !pathLayer->GetPathObject(subLayer, false)) return -1;
    TQArray<PathCPDataHist> changes;
    const int32_t result = SmoothPathPoints(path->points, path->IsClosed(), changes);
    if (result != 0) return result;
    pathLayer->SubtractCounts(subLayer);
    for (int32_t i = 0; i < changes.GetCount(); ++i) {
        PathCPData& point = path->points[changes[i].index];
        point.cp.CopyFrom(changes[i].cp, false);
        point.dirty = true;
    }
    path->CountSelected();
    pathLayer->AddCounts(subLayer, false);
    return 0;
}

// ---------------------------------------------------------------------------
// The press and the pointer events of the creation drags

bool DocumentWindow::SnapToPath(TabletStatus& event, bool anchorsOnly, int32_t skipSubLayer, bool allowGrid)
{
    const TQVector2Dbl at(event.x, event.y);
    TQVector2Dbl target;
    bool snapped = false;
    if (pathSnapOption != event.alt) {
        PathSelectStatus hit;
        HitTestPaths(hit, dragLayer, at, false, false, anchorsOnly, false, skipSubLayer, -1, -1, true);
        if (hit.layer >= 0 && hit.subLayer >= 0) {
            snapped = anchorsOnly ? hit.GetPoint(layers, target) >= 0 : hit.PointAt(layers, target);
        }
    }
    if (!snapped) {
        if (!allowGrid || !gridSnapOption) return false;
        VMPoint grid;
        if (!SnapPointToGrid(grid, event.position)) return false;
        target = TQVector2Dbl(grid.x + 0.5, grid.y + 0.5);
    }
    event.position = VMPoint(static_cast<int32_t>(target.x), static_cast<int32_t>(target.y));
    event.x = static_cast<float>(target.x);
    event.y = static_cast<float>(target.y);
    event.windowPosition = CanvasToWindowFloat(*this, target);
    return true;
}

int32_t DocumentWindow::BeginPathTool(TabletStatus& event, int32_t inputKind, int32_t tool)
{
    // 1. The drag state of the tool: a picked part of the current path, a
    // gradient handle or a selected part first.
    if (tool == kToolTransform || tool == kToolTransformAlt) return tool;
    const bool creation = tool >= 0 && tool <= 7;
    const bool gradient = tool == kToolGradient;
    int32_t state = -1;
    bool armed = false;
    if (creation) {
        state = 21 + tool;
        if (PickCurrentPathPart(event, state) == 36) return 36;
        armed = pathOverlays[0].armed;
    } else if (tool == kToolBucket) {
        armed = pathOverlays[1].armed;
        state = armed ? 31 : 29;
    } else if (gradient) {
        if (PickGradientHandle(event) == 33) return 33;
        armed = pathOverlays[1].armed;
        state = armed ? 32 : 30;
    } else if (tool == kToolSelectRectangle || tool == kToolLasso) {
        if (PickSelectedPathPart(event) == 37) return 37;
        state = 19 + tool;
    }
    pathStrokeIncomplete = false;

    // 2 to 4. The path under the pointer becomes the path selection (with
    // an armed overlay only on the current path's layer, which the hit test
    // then starts at, skipping the current path except for the gradient).
    pathSelection = PathSelectStatus(currentLayer, -1, -1, kPathPartNone, 0.0);
    PathSelectStatus hit;
    const int32_t from = armed ? currentPathIndex.layer : -1;
    const int32_t skip = armed && !gradient ? currentPathIndex.subLayer : -1;
    HitTestPaths(hit, from, TQVector2Dbl(event.x, event.y), tool == kToolBucket, true, event.shift, false, skip, -1,
                 -1, true);
    if (hit.layer >= 0 && hit.subLayer >= 0 && (!armed || hit.layer == currentPathIndex.layer)) {
        PathObject* hitPath = hit.GetPathObject(layers, true);
        if (!gradient || (hitPath && hitPath->IsClosed())) {
            pathSelection.layer = hit.layer;
            pathSelection.subLayer = hit.subLayer;
        }
    }
    if (!creation && state != 30 && state != 32) return state;

    // 5. The press snapped to a path (its anchor with Shift, where an open
    // end of a path on this layer is the end a new path joins) or the grid.
    HidePathOverlays(false);
    pathJoinTarget.Reset();
    ToolBarOptions options;
    shell->GetToolOptions(state, shell->GetToolBarMode(), options);
    const VMPoint kept = event.windowPosition;
    TQVector2Dbl target;
    bool snapped = false;
    if (options.pathSnap != event.alt && hit.layer >= 0 && hit.subLayer >= 0) {
        if (event.shift) {
            const int32_t anchor = hit.GetPoint(layers, target);
            snapped = anchor >= 0;
            PathObject* hitPath = hit.GetPathObject(layers, false);
            if (snapped && options.pathClose && hitPath && hitPath->IsEndPoint(anchor) &&
                (currentLayer < 0 || hit.layer == currentLayer)) {
                pathJoinTarget = PathLayerIndex(hit.layer, hit.subLayer, anchor);
            }
        } else {
            snapped = hit.PointAt(layers, target);
        }
    }
    if (!snapped && options.gridSnap) {
        VMPoint grid;
        if (SnapPointToGrid(grid, event.position)) {
            target = TQVector2Dbl(grid.x + 0.5, grid.y + 0.5);
            snapped = true;
        }
    }
    if (!snapped) return state;
    event.position = VMPoint(static_cast<int32_t>(target.x), static_cast<int32_t>(target.y));
    event.x = static_cast<float>(target.x);
    event.y = static_cast<float>(target.y);
    event.windowPosition = CanvasToWindowFloat(*this, target);
    // A pen's free line shifts every following sample by the snap (the pen
    // cannot be moved); otherwise the pointer follows the snap.
    const int32_t dx = event.windowPosition.x - kept.x, dy = event.windowPosition.y - kept.y;
    if (inputKind == kDragPen && state == 21) {
        if (dx != 0 || dy != 0) shell->SetTabletOffset(dx, dy);
    } else if (handle && (dx != 0 || dy != 0)) {
        POINT p = {event.windowPosition.x, event.windowPosition.y};
        ClientToScreen(handle, &p);
        SetCursorPos(p.x, p.y);
    }
    return state;
}

void DocumentWindow::TrackPathStroke(TabletStatus& event, bool release, bool cancel)
{
    TQHeapArray<TabletStatus>* queue = stroke.strokeQueue;
    if (!queue) return;
    const VMPoint& w = event.windowPosition;
    const VMPoint& current = lastEvent.windowPosition;
    const bool moved = w.x != current.x || w.y != current.y;
    if (!release && !cancel && !moved) return;

    // The trail is drawn by adding 128 to each channel (wrapping), its own
    // inverse.
    TQWin32DIB* frame = handle ? frameBuffer : nullptr;
    VMRect dirty;  // inclusive
    auto drawFrom = [&](int32_t first) {
        const int32_t n = queue->GetCount();
        for (int32_t i = first < 1 ? 1 : first; i < n; ++i) {
            const VMPoint& a = (*queue)[i - 1].windowPosition;
            const VMPoint& b = (*queue)[i].windowPosition;
            if (a.x == b.x && a.y == b.y) continue;
            if (frame) frame->AddLine(a.x, a.y, b.x, b.y, kTrailShift, kTrailShift, kTrailShift, 0);
            dirty.Union(VMRect(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.x > b.x ? a.x : b.x,
                               a.y > b.y ? a.y : b.y));
        }
    };
    // 2. Erase: on a move the last piece (it may be replaced), else all.
    const int32_t from = release || cancel ? 1 : queue->GetCount() - 1;
    drawFrom(from);

    // 3. The sample list: one sample per diagonal step of a staircase; a
    // release in place with another pressure replaces the last sample.
    if (!cancel) {
        const int32_t n = queue->GetCount();
        if (moved) {
            const VMPoint& previous = previousEvent.windowPosition;
            if (n > 1 && abs(w.x - previous.x) == 1 && abs(w.y - previous.y) == 1 &&
                (w.x == current.x || w.y == current.y)) {
                queue->RemoveAt(n - 1);
            }
            // A sample that cannot be kept fails the free line (no path with
            // samples missing).
            if (queue->Add(event) < 0) pathStrokeIncomplete = true;
        } else if (n > 0) {
            TabletStatus& last = (*queue)[n - 1];
            if (last.windowPosition.x == w.x && last.windowPosition.y == w.y && last.pressure != event.pressure) {
                last = event;
            }
        }
    }
    // 4. Drawn again on a move.
    if (!release && !cancel) drawFrom(from);

    // 5.
    if (!cancel) {
        previousEvent = lastEvent;
        lastEvent = event;
    }
    if (handle && !dirty.IsEmpty()) {
        // Grown by one pixel at the right and bottom.
        const RECT r = {dirty.left, dirty.top, dirty.right + 2, dirty.bottom + 2};
        InvalidateFrame(&r);
    }
}
