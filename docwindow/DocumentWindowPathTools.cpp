// DocumentWindow: the path tools' picks and joins. The press of the
// point-editing tools picks a part of the current path (cycling through
// overlapping parts on repeated clicks) and saves what its drag moves; the
// gradient tool picks a handle of the current path's gradient line; the
// selection tools pick a part on selected points and save every selected
// point; and two open paths are joined at their ends, or a path's last
// point merged into its first, with their undo records in the caller's
// step (paths/PathEditGeometry.h has the rules).
//
// Incomplete: refusing stubs (-1) for the drags of path parts, of the
// selected points and of gradient lines, the gradient path, the point
// selections by click, rectangle and lasso, and the intersections.
#include "docwindow/DocumentWindow.h"

#include <new>

#include "core/TQMainHeap.h"
#include "docwindow/DocumentHistoryPath.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathObject.h"
#include "paths/PathToolGeometry.h"

namespace {

TQVector2Dbl Dbl(const TQVector2& v)
{
    return TQVector2Dbl(v.x, v.y);
}

// The pointer's canvas position from its window position.
TQVector2Dbl PointerOnCanvas(const DocumentWindow& d, const TabletStatus& event)
{
    const double k = d.zoomPercent > 0 ? 100.0 / d.zoomPercent : 1.0;
    return TQVector2Dbl((event.windowPosition.x - d.canvasRect.left) * k,
                        (event.windowPosition.y - d.canvasRect.top) * k);
}

// The path object of a path layer's sub-layer (negative: the last one),
// visible and live; the index made explicit.
PathObject* VisiblePath(DocumentWindow& d, int32_t layer, int32_t& subLayer, LayerObjectPath*& pathLayer)
{
    pathLayer = nullptr;
    if (layer < 0 || layer >= d.layers.GetCount() || !d.layers[layer] || !d.layers[layer]->IsPathLayer(false))
        return nullptr;
    pathLayer = dynamic_cast<LayerObjectPath*>(d.layers[layer]);
    if (!pathLayer) return nullptr;
    if (subLayer < 0) subLayer = pathLayer->GetSubLayerCount() - 1;
    if (subLayer < 0 || subLayer >= pathLayer->GetSubLayerCount()) return nullptr;
    return pathLayer->GetPathObject(subLayer, false);
}

// The last undo and the last redo record of the step redraw rect when
// applied.
void SetLastRedraw(TQHistoryData* step, const VMRect& rect)
{
    TQHistoryProc* lists[2] = {
        step->undoProcs.GetCount() > 0 ? step->undoProcs[step->undoProcs.GetCount() - 1] : nullptr,
        step->redoProcs.GetCount() > 0 ? step->redoProcs[step->redoProcs.GetCount() - 1] : nullptr};
    for (TQHistoryProc* last : lists) {
        if (auto* sub = dynamic_cast<EditSubLayerDocumentHistoryProc*>(last)) {
            sub->rect = rect;
            sub->option = 1;
        } else if (auto* points = dynamic_cast<EditPathCPDocumentHistoryProc*>(last)) {
            points->render = true;
            points->redraw = rect;
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------
// The picks of the press

int32_t DocumentWindow::PickCurrentPathPart(TabletStatus& event, int32_t dragState)
{
    if (!pathOverlays[0].armed || !currentPathObject) return -1;
    PathObject& path = *currentPathObject;
    const double k = zoomPercent > 0 ? 100.0 / zoomPercent : 1.0;
    const TQVector2Dbl p = PointerOnCanvas(*this, event);

    // 1 to 5. The parts under the pointer; the one after the part picked
    // before (cyclically) among the point parts when there are any.
    TQArray<PathPickCandidate> candidates;
    const int32_t n = CollectPathPickCandidates(path, p, k, candidates);
    if (n <= 0) return -1;
    TQArray<int32_t> parts;
    if (!parts.SetSize(n)) return -1;
    int32_t repeated = -1;
    const int32_t layer = currentPathIndex.layer, subLayer = currentPathIndex.subLayer;
    for (int32_t i = 0; i < n; ++i) {
        parts[i] = candidates[i].part;
        const PathSelectStatus c(layer, subLayer, candidates[i].point, candidates[i].part, candidates[i].t);
        if (c.IsSamePart(pathSelection)) repeated = i;
    }
    const int32_t chosen = ChoosePathPick(parts.GetData(), n, repeated);
    if (chosen < 0) return -1;
    const PathPickCandidate& c = candidates[chosen];
    const PathSelectStatus picked(layer, subLayer, c.point, c.part, c.t);

    // 6, 7. The pick and, for the shape tools, the points their edit moves.
    const int32_t count = path.points.GetCount();
    const bool closed = path.IsClosed();
    int32_t first = -1, last = -1, saved = c.part == kPathPartSegment ? 2 : 1;
    const bool shapeEdit = GetPathShapeEditRange(dragState, c.part, c.point, count, closed, first, last, saved);
    TQArray<PathCPData> points;
    if (!points.SetSize(saved)) return -1;
    pathPickRepeated = pathSelection.IsSamePart(picked);
    pathSelection = picked;
    pathDragMode = -1;
    pathDragFirst = pathDragLast = -1;

    // 8. What the drag moves, as it is.
    if (shapeEdit) {
        pathDragMode = dragState;
        pathDragFirst = first;
        pathDragLast = last;
        for (int32_t i = 0; i < saved; ++i) points[i] = path.points[(first + i) % count];
        if (dragState >= 25) {
            TQVector2Dbl sum;
            for (int32_t i = 0; i < count; ++i) sum = sum.Add(Dbl(path.points[i].cp.anchor));
            pathDragCentroid = sum.Scale(1.0 / count);
        }
    } else {
        const int32_t next = c.point + 1 < count ? c.point + 1 : 0;
        points[0] = path.points[c.point];
        if (c.part == kPathPartSegment) {
            points[1] = path.points[next];
            // A segment grabbed at its very ends is its end's anchor.
            if (c.t < 0.02) {
                pathSelection.part = kPathPartAnchor;
                pathSelection.t = 0.0;
                points.SetSize(1);
            } else if (c.t > 0.98) {
                pathSelection.point = next;
                pathSelection.part = kPathPartAnchor;
                pathSelection.t = 0.0;
                points[0] = path.points[next];
                points.SetSize(1);
            }
        }
    }
    savedPathPoints.SetSize(0);
    if (!savedPathPoints.Copy(points)) return -1;
    if (!pathSelection.PointAt(layers, pathGrabPoint)) pathGrabPoint = TQVector2Dbl(event.x, event.y);
    pathMarkPoint = pathGrabPoint;
    return 36;
}

int32_t DocumentWindow::PickGradientHandle(TabletStatus& event)
{
    if (!pathOverlays[1].armed || !currentPathObject || currentPathObject->fillKind != kPathFillGradient) return -1;
    PathObject& path = *currentPathObject;
    const double radius = 6.0 * (zoomPercent > 0 ? 100.0 / zoomPercent : 1.0);
    gradientHandle = ChooseGradientHandle(PointerOnCanvas(*this, event), Dbl(path.gradientStart),
                                          Dbl(path.gradientEnd), radius, gradientHandle);
    if (gradientHandle < 0) return -1;
    if (!savedGradients.SetSize(1)) return -1;
    GradationCP& g = savedGradients[0];
    g.start = path.gradientStart;
    g.end = path.gradientEnd;
    g.shapeOffset = path.shapeOffset;
    g.shapeScale = path.shapeScale;
    return 33;
}

int32_t DocumentWindow::PickSelectedPathPart(TabletStatus& event)
{
    if (!pathOverlays[2].armed || event.alt || event.shift) return -1;
    if (currentLayer < 0 || currentLayer >= layers.GetCount() || !layers[currentLayer]) return -1;
    LayerObjectPath* pathLayer = dynamic_cast<LayerObjectPath*>(layers[currentLayer]);
    if (!pathLayer || !pathLayer->IsPathLayer(false) || pathLayer->selectedCount < 1) return -1;
    const double k = zoomPercent > 0 ? 100.0 / zoomPercent : 1.0;
    const TQVector2Dbl at(event.x, event.y);

    // 1. The first hit on selected points, sub-layer by sub-layer.
    const int32_t subLayers = pathLayer->GetSubLayerCount();
    int32_t hitSub = -1;
    PathSelectStatus hit;
    for (int32_t f = 0; f < subLayers && hitSub < 0; ++f) {
        PathObject* path = pathLayer->GetPathObject(f, false);
        if (!path || path->selectedCount < 1) continue;
        PathSelectStatus h(currentLayer, f, -1, kPathPartNone, 0.0);
        if (path->HitTest(at, k, &h, false, true, true, false, -1, -1) && IsSelectedPathHit(*path, h)) {
            hitSub = f;
            hit = PathSelectStatus(currentLayer, f, h.point, h.part, h.t);
        }
    }
    if (hitSub < 0) return -1;

    // 2. Every selected point as it is, and the gradient lines of the
    // wholly selected gradient-filled paths, in sub-layer order.
    TQArray<PathCPData> points;
    TQArray<GradationCP> gradients;
    int32_t clicked = -1;
    for (int32_t f = 0; f < subLayers; ++f) {
        PathObject* path = pathLayer->GetPathObject(f, false);
        if (!path || path->selectedCount < 1) continue;
        const int32_t count = path->points.GetCount();
        if (path->selectedCount == count && path->IsFilled() && path->fillKind == kPathFillGradient) {
            GradationCP g;
            g.start = path->gradientStart;
            g.end = path->gradientEnd;
            g.shapeOffset = path->shapeOffset;
            g.shapeScale = path->shapeScale;
            if (gradients.Add(g) < 0) return -1;
        }
        for (int32_t i = 0; i < count; ++i) {
            if (!path->points[i].selected) continue;
            // The clicked point (the first selected one of a path picked
            // inside).
            if (f == hitSub && clicked < 0 && (hit.point == i || hit.point < 0)) clicked = points.GetCount();
            if (points.Add(path->points[i]) < 0) return -1;
        }
    }
    savedPathPoints.SetSize(0);
    savedGradients.SetSize(0);
    if (!savedPathPoints.Copy(points) || !savedGradients.Copy(gradients)) return -1;
    pathSelection = hit;
    savedClickIndex = clicked < 0 ? 0 : clicked;
    return 37;
}

int32_t DocumentWindow::DragPathPart(TabletStatus&, bool, bool)
{
    return -1;
}

int32_t DocumentWindow::DragPathSelection(TabletStatus&, bool, bool)
{
    return -1;
}

int32_t DocumentWindow::DragGradientLine(TabletStatus&, bool, bool)
{
    return -1;
}

int32_t DocumentWindow::CreateGradientPath(TabletStatus&)
{
    return -1;
}

int32_t DocumentWindow::SelectPathPointsAtClick(const TabletStatus&)
{
    return -1;
}

int32_t DocumentWindow::SelectPathPointsInRect(const TabletStatus&)
{
    return -1;
}

int32_t DocumentWindow::SelectPathPointsInLasso(const TabletStatus&)
{
    return -1;
}

int32_t DocumentWindow::InsertPathIntersectionPoints(int32_t, const TQArray<int32_t>&, int32_t, TQHistoryData*)
{
    return -1;
}

int32_t DocumentWindow::SelectCrossingPaths(int32_t, const TQArray<int32_t>&)
{
    return -1;
}


// ---------------------------------------------------------------------------
// Joining

int32_t DocumentWindow::JoinPaths(int32_t layer, int32_t subLayerA, int32_t endA, int32_t subLayerB, int32_t endB,
                                  TQHistoryData* step, bool render, bool select, PathLayerIndex* out)
{
    // 1, 2. Two visible open paths of the layer, at their ends.
    LayerObjectPath* pathLayer = nullptr;
    PathObject* a = VisiblePath(*this, layer, subLayerA, pathLayer);
    PathObject* b = VisiblePath(*this, layer, subLayerB, pathLayer);
    if (!a || !b || subLayerA == subLayerB) return -1;

    // 3 to 5. The joined path: B's settings, the points of both.
    TQString name = b->GetName();
    PathObject* joined = new (std::nothrow)
        PathObject(b->owner, name.NullTerminate() && name.data ? name.data : "", b->canvasWidth, b->canvasHeight);
    if (!joined) return 2;
    joined->Acquire();
    struct Held {
        PathObject* p;
        ~Held() { p->Release(); }
    } held = {joined};
    if (!b->CopyPathTo(joined, false, false, false, b->canvasWidth, b->canvasHeight, false)) return 2;
    bool bAtStart = false;
    const int32_t made = JoinPathPoints(a->points, endA, b->points, endB, joined->points, bAtStart);
    if (made != 0) return made;
    joined->CountSelected();
    joined->Flatten(zoomPercent / 100.0, true);
    const int32_t na = a->points.GetCount(), nb = b->points.GetCount();

    // 6, 7. B replaced by the joined path, A removed; the records go into
    // the step first (undo: A back, then B; redo: the joined path, then
    // A's removal).
    VMRect rect;
    a->GetContentBounds(rect, true, false);
    VMRect bBounds;
    b->GetContentBounds(bBounds, true, false);
    rect.Union(bBounds);
    const PathSelectStatus previous = pathSelection;
    int32_t result = ReplaceSubLayer(layer, subLayerB, joined, step, false, nullptr, false);
    if (result == 0) result = RemoveSubLayer(layer, subLayerA, step, false, nullptr, false);
    if (result != 0) return result;
    pathLayer->Recount();
    const int32_t h = subLayerA < subLayerB ? subLayerB - 1 : subLayerB;

    // 8. The joined path drawn. A failure keeps the records in the step, so
    // that the caller's roll-back takes the join back as well.
    if (render) {
        result = RenderPath(layer, h, false, &rect, false);
        if (result == -1) result = 0;
        VMRect now;
        joined->GetContentBounds(now, true, false);
        rect.Union(now);
        if (result != 0) return result;
    }

    // 9, 10. The selection of the joined path; the redraws.
    const PathSelectStatus whole(layer, h, -1, kPathPartWhole, 0.0);
    if (select) {
        SelectSubLayer(layer, h, false, true, true, false, true);
        pathSelection = whole;
    }
    if (step) {
        SetLastRedraw(step, rect);
        if (select) {
            PathSelectStatusHistoryProc* undo = new (std::nothrow) PathSelectStatusHistoryProc(this, previous, 0);
            if (!undo || step->AddUndoProc(undo, 2) < 0) {
                delete undo;
                return 2;
            }
            PathSelectStatusHistoryProc* redo = new (std::nothrow) PathSelectStatusHistoryProc(this, whole, 0);
            if (!redo || step->redoProcs.Add(redo) < 0) {
                delete redo;
                return 2;
            }
        }
    }

    // 11. Where A's far end lies now.
    if (out) {
        out->layer = layer;
        out->subLayer = h;
        out->point = bAtStart ? 0 : na + nb - 2;
    }
    return 0;
}

int32_t DocumentWindow::MergeLastPointIntoFirst(int32_t layer, int32_t subLayer, bool keepFirst, TQHistoryData* step)
{
    // 1. An open path of at least two points (else nothing to do).
    LayerObjectPath* pathLayer = nullptr;
    PathObject* path = VisiblePath(*this, layer, subLayer, pathLayer);
    if (!path) return -1;
    const int32_t count = path->points.GetCount();
    if (count < 2 || path->points[0].cp.handleType != kPathHandleEnd) return 0;
    const int32_t e = count - 1;

    // 2. The snapshots: the first point as it is and as it becomes (the
    // last point's incoming handle, its anchor unless kept, sharp), the
    // last point for its re-insertion, and its index.
    const int32_t zero = 0;
    TQHeapArray<PathCPDataHist>* oldFirst = SnapshotPathPoints(*path, &zero, 1);
    TQHeapArray<PathCPDataHist>* newFirst = SnapshotPathPoints(*path, &zero, 1);
    TQHeapArray<PathCPDataHist>* lastPoint = SnapshotPathPoints(*path, &e, 1);
    TQHeapArray<PathCPIndexHist>* index = new (std::nothrow) TQHeapArray<PathCPIndexHist>(GetMainHeap());
    auto freeAll = [&]() {
        delete oldFirst;
        delete newFirst;
        delete lastPoint;
        delete index;
    };
    if (!oldFirst || !newFirst || !lastPoint || !index || index->Add(PathCPIndexHist(e)) < 0) {
        freeAll();
        return 2;
    }
    PathCP& first = (*newFirst)[0].cp;
    const PathCP& end = path->points[e].cp;
    first.prevHandle = end.prevHandle;
    if (!keepFirst) first.anchor = end.anchor;
    first.handleType = kPathHandleSharp;

    // 4 (made first, so that nothing changes without its records): undo
    // puts the last point back, then the first; redo deletes the last
    // point, then changes the first. The step's arrays are those applied.
    TQHeapArray<PathCPIndexHist>* removal = index;
    TQHeapArray<PathCPDataHist>* change = newFirst;
    if (step) {
        auto* undoFirst = new (std::nothrow) EditPathCPDocumentHistoryProc(
            this, EditPathCPDocumentHistoryProc::kReplace, layer, subLayer, oldFirst, false, false, false);
        if (undoFirst) oldFirst = nullptr;
        auto* redoDelete =
            new (std::nothrow) EditPathCPDocumentHistoryProc(this, layer, subLayer, index, false, false, false);
        if (redoDelete) index = nullptr;
        if (!AddRecordPair(step, undoFirst, redoDelete)) {
            freeAll();
            return 2;
        }
        auto* undoInsert = new (std::nothrow) EditPathCPDocumentHistoryProc(
            this, EditPathCPDocumentHistoryProc::kInsert, layer, subLayer, lastPoint, false, false, false);
        if (undoInsert) lastPoint = nullptr;
        auto* redoFirst = new (std::nothrow) EditPathCPDocumentHistoryProc(
            this, EditPathCPDocumentHistoryProc::kReplace, layer, subLayer, newFirst, false, false, false);
        if (redoFirst) newFirst = nullptr;
        if (!AddRecordPair(step, undoInsert, redoFirst)) {
            RemoveRecordPair(step, undoFirst, redoDelete);
            freeAll();
            return 2;
        }
    }

    // 3. The last point goes, the first takes its place.
    VMRect rect;
    path->GetContentBounds(rect, true, false);
    int32_t result = DeletePathCPs(layer, subLayer, removal, false, false, nullptr, false);
    if (result <= 0) result = ReplacePathCPs(layer, subLayer, change, true, true, &rect, false);
    if (result == -1) result = 0;
    VMRect now;
    path->GetContentBounds(now, true, false);
    rect.Union(now);
    if (step) {
        SetLastRedraw(step, rect);
    }
    freeAll();
    return result;
}
