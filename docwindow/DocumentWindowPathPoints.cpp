// DocumentWindow: control-point edits with undo. Every change of a path's
// points goes through the four apply operations here, which the undo
// records of control-point edits (EditPathCPDocumentHistoryProc) run as
// well: insert points, delete points, replace points, apply point
// commands, each over a list of snapshots applied in order. And the one
// edit of its own: a point inserted by a double click on the selected
// segment.
//
// An edit builds its step before it changes the path (the snapshots of
// before and after in its records), applies its snapshots, and ends with
// PushOrRollBack: a failure after the points changed (a render error)
// rolls them back before the step is dropped.
#include "docwindow/DocumentWindow.h"

#include <new>

#include "core/TQMainHeap.h"
#include "docwindow/DocumentHistoryPath.h"
#include "document/BrushPressObject.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathObject.h"
#include "raster/geometry/TQPolynomial.h"

namespace {

// Point commands (the Path menu's ids).
const int32_t kCmdApplyBrush = 33127;
const int32_t kCmdApplyDrawColor = 33128;
const int32_t kCmdApplyBackColor = 33129;
const int32_t kCmdWidthFirst = 33137;
const int32_t kCmdWidthLast = 33140;
const int32_t kCmdTaperFirst = 33183;
const int32_t kCmdTaperLast = 33203;

// Marks the point and the one before it (the last for point 0): both
// segments next to the point are flattened again.
void MarkAround(PathObject& path, int32_t index)
{
    const int32_t count = path.points.GetCount();
    if (count == 0) return;
    if (index >= 0 && index < count) path.points[index].dirty = true;
    const int32_t before = index <= 0 ? count - 1 : index - 1;
    if (before >= 0 && before < count) path.points[before].dirty = true;
}

// Room for needed points, so that the inserts that follow cannot fail.
bool ReservePoints(TQArray<PathCPData>& points, int32_t needed)
{
    const auto* storage = points.GetStorage();
    const int32_t capacity = storage ? storage->capacity : 0;
    if (needed <= capacity) return true;
    const int32_t count = points.GetCount();
    if (!points.SetSize(needed)) return false;
    points.SetSize(count);
    return true;
}

// A data snapshot's point and selection into the path's point.
void ApplySnapshot(PathObject& path, const PathCPDataHist& s)
{
    PathCPData& point = path.points[s.index];
    point.cp.CopyFrom(s.cp, false);
    point.selected = s.selected;
    MarkAround(path, s.index);
}

uint8_t Clamped(uint8_t value, uint8_t most)
{
    return value > most ? most : value;
}

// A snapshot of a point for the snapshot heap.
bool AddSnapshot(TQHeapArray<PathCPDataHist>& list, int32_t index, const PathCP& cp, bool selected)
{
    PathCPDataHist h;
    h.index = index;
    h.cp.CopyFrom(cp, false);
    h.selected = selected;
    return list.Add(h) >= 0;
}

} // namespace

// ---------------------------------------------------------------------------
// The frame of the four operations

PathObject* DocumentWindow::ResolvePathTarget(int32_t& layer, int32_t& subLayer, LayerObjectPath*& pathLayer)
{
    pathLayer = nullptr;
    if (layer < 0) layer = currentLayer;
    if (layer < 0 || layer >= layers.GetCount() || !layers[layer] || !layers[layer]->IsPathLayer(false))
        return nullptr;
    pathLayer = dynamic_cast<LayerObjectPath*>(layers[layer]);
    if (!pathLayer) return nullptr;
    if (subLayer < 0) subLayer = pathLayer->GetCurrentSubLayer();
    if (subLayer < 0 || subLayer >= pathLayer->GetSubLayerCount()) return nullptr;
    return pathLayer->GetPathObject(subLayer, true);
}

namespace {

// The common end: the totals, the flattening and the render.
int32_t FinishPoints(DocumentWindow& d, LayerObjectPath& pathLayer, PathObject& path, int32_t layer, int32_t subLayer,
                     bool render, bool refresh, const VMRect* redraw, bool noRedraw)
{
    pathLayer.AddCounts(subLayer, true);
    if (refresh) path.Flatten(d.zoomPercent / 100.0, false);
    if (render) return d.RenderPath(layer, subLayer, false, redraw, noRedraw);
    return 0;
}

} // namespace

int32_t DocumentWindow::InsertPathCPs(int32_t layer, int32_t subLayer, TQArray<PathCPDataHist>* snapshots,
                                      bool render, bool refresh, const VMRect* redraw, bool noRedraw)
{
    LayerObjectPath* pathLayer = nullptr;
    PathObject* path = ResolvePathTarget(layer, subLayer, pathLayer);
    if (!path || !snapshots) return -1;
    // The size the inserts reach, reserved first: an insert past the end
    // grows the points to its index + 1.
    int64_t size = path->points.GetCount();
    for (int32_t i = 0; i < snapshots->GetCount(); ++i) {
        const int32_t at = (*snapshots)[i].index;
        if (at < 0) continue;
        size = at >= size ? static_cast<int64_t>(at) + 1 : size + 1;
        if (size > INT32_MAX) return 2;
    }
    if (!ReservePoints(path->points, static_cast<int32_t>(size))) return 2;
    pathLayer->SubtractCounts(subLayer);
    for (int32_t i = 0; i < snapshots->GetCount(); ++i) {
        const PathCPDataHist& s = (*snapshots)[i];
        if (s.index < 0) continue;
        const PathCPData fresh;
        if (path->points.InsertAt(s.index, fresh) < 0) continue;  // room was reserved
        ApplySnapshot(*path, s);
    }
    return FinishPoints(*this, *pathLayer, *path, layer, subLayer, render, refresh, redraw, noRedraw);
}

int32_t DocumentWindow::DeletePathCPs(int32_t layer, int32_t subLayer, TQArray<PathCPIndexHist>* snapshots,
                                      bool render, bool refresh, const VMRect* redraw, bool noRedraw)
{
    LayerObjectPath* pathLayer = nullptr;
    PathObject* path = ResolvePathTarget(layer, subLayer, pathLayer);
    if (!path || !snapshots) return -1;
    pathLayer->SubtractCounts(subLayer);
    for (int32_t i = 0; i < snapshots->GetCount(); ++i) {
        const int32_t at = (*snapshots)[i].index;
        if (at < 0 || at >= path->points.GetCount()) continue;
        path->points.RemoveAt(at, 1);
        // The point now at the gap and the one before it.
        MarkAround(*path, at);
    }
    return FinishPoints(*this, *pathLayer, *path, layer, subLayer, render, refresh, redraw, noRedraw);
}

int32_t DocumentWindow::ReplacePathCPs(int32_t layer, int32_t subLayer, TQArray<PathCPDataHist>* snapshots,
                                       bool render, bool refresh, const VMRect* redraw, bool noRedraw)
{
    LayerObjectPath* pathLayer = nullptr;
    PathObject* path = ResolvePathTarget(layer, subLayer, pathLayer);
    if (!path || !snapshots) return -1;
    pathLayer->SubtractCounts(subLayer);
    for (int32_t i = 0; i < snapshots->GetCount(); ++i) {
        const PathCPDataHist& s = (*snapshots)[i];
        if (s.index < 0 || s.index >= path->points.GetCount()) continue;
        ApplySnapshot(*path, s);
    }
    return FinishPoints(*this, *pathLayer, *path, layer, subLayer, render, refresh, redraw, noRedraw);
}

int32_t DocumentWindow::ApplyPathCPCommands(int32_t layer, int32_t subLayer, TQArray<PathCPCommandHist>* snapshots,
                                            bool render, bool refresh, const VMRect* redraw, bool noRedraw)
{
    LayerObjectPath* pathLayer = nullptr;
    PathObject* path = ResolvePathTarget(layer, subLayer, pathLayer);
    if (!path || !snapshots) return -1;
    pathLayer->SubtractCounts(subLayer);
    for (int32_t i = 0; i < snapshots->GetCount(); ++i) {
        const PathCPCommandHist& s = (*snapshots)[i];
        if (s.index < 0 || s.index >= path->points.GetCount()) continue;
        PathCP& cp = path->points[s.index].cp;
        const int32_t id = s.command;
        if (id == kCmdApplyBrush || (id >= kCmdWidthFirst && id <= kCmdWidthLast)) {
            cp.SetBrush(s.brush);
        } else if (id == kCmdApplyDrawColor || id == kCmdApplyBackColor) {
            cp.color = static_cast<uint32_t>(s.value[0]) | static_cast<uint32_t>(s.value[1]) << 8 |
                       static_cast<uint32_t>(s.value[2]) << 16 | static_cast<uint32_t>(s.value[3]) << 24;
        } else if (id >= kCmdTaperFirst && id <= kCmdTaperLast) {
            // The low bytes of four 16-bit values: previous extent and shape,
            // next extent and shape.
            cp.prevExtent = Clamped(s.value[0], 2);
            cp.prevShape = Clamped(s.value[2], 3);
            cp.nextExtent = Clamped(s.value[4], 2);
            cp.nextShape = Clamped(s.value[6], 3);
        }
        MarkAround(*path, s.index);
    }
    return FinishPoints(*this, *pathLayer, *path, layer, subLayer, render, refresh, redraw, noRedraw);
}

TQHeapArray<PathCPDataHist>* DocumentWindow::SnapshotPathPoints(const PathObject& path, const int32_t* indexes,
                                                               int32_t count)
{
    TQHeapArray<PathCPDataHist>* list = new (std::nothrow) TQHeapArray<PathCPDataHist>(GetMainHeap());
    if (!list) return nullptr;
    const int32_t n = indexes ? count : path.points.GetCount();
    for (int32_t k = 0; k < n; ++k) {
        const int32_t i = indexes ? indexes[k] : k;
        if (i < 0 || i >= path.points.GetCount()) continue;
        if (!AddSnapshot(*list, i, path.points[i].cp, path.points[i].selected)) {
            delete list;
            return nullptr;
        }
    }
    return list;
}

// ---------------------------------------------------------------------------
// A point inserted on the selected segment

int32_t DocumentWindow::InsertPathPointAtClick(const TabletStatus& release)
{
    // 1. A picked segment of a visible path object.
    const PathSelectStatus selected = pathSelection;
    if (!selected.IsSegment() || !selected.GetPathLayer(layers)) return -1;
    PathObject* path = selected.GetPathObject(layers, false);
    if (!path) return -1;
    const int32_t count = path->points.GetCount();
    const int32_t c = selected.point;
    if (c < 0 || c >= count) return -1;

    // 2. The click on that segment, not at its ends.
    PathSelectStatus hit(selected.layer, selected.subLayer, -1, kPathPartNone, 0.0);
    const double tolerance = zoomPercent > 0 ? 100.0 / zoomPercent : 1.0;
    if (!path->HitTest(TQVector2Dbl(release.x, release.y), tolerance, &hit, false, false, false, false, -1, -1))
        return -1;
    if (hit.part != kPathPartSegment || hit.point != c || !(hit.t > 0.02 && hit.t < 0.98)) return -1;
    TQVector2Dbl on;
    if (!hit.PointAt(layers, on)) return -1;

    // 3, 4. The split of segment c-n at t.
    const int32_t n = c + 1 < count ? c + 1 : 0;
    const PathCP& from = path->points[c].cp;
    const PathCP& to = path->points[n].cp;
    const double t = hit.t;
    TQVector2 fromNext, middle, middlePrev, middleNext, toPrev;
    double u = t;
    if (from.straight) {
        // Straight on both sides: the handles lie on their anchors.
        middle = TQVector2(static_cast<float>(from.anchor.x + t * (to.anchor.x - from.anchor.x)),
                           static_cast<float>(from.anchor.y + t * (to.anchor.y - from.anchor.y)));
        fromNext = from.anchor;
        middlePrev = middleNext = middle;
        toPrev = to.anchor;
    } else {
        const TQVector2Dbl p0(from.anchor.x, from.anchor.y), p1(from.nextHandle.x, from.nextHandle.y);
        const TQVector2Dbl p2(to.prevHandle.x, to.prevHandle.y), p3(to.anchor.x, to.anchor.y);
        TQVector2Dbl parts[7];
        SplitBezier(p0, p1, p2, p3, t, parts);
        auto single = [](const TQVector2Dbl& v) { return TQVector2(static_cast<float>(v.x), static_cast<float>(v.y)); };
        fromNext = single(parts[1]);
        middlePrev = single(parts[2]);
        middle = single(parts[3]);
        middleNext = single(parts[4]);
        toPrev = single(parts[5]);
        const double length = path->points[c].length;
        if (length >= 1e-6) {
            u = GetBezierLength(p0, p1, p2, p3, t) / length;
            if (u < 0.0) u = 0.0;
            if (u > 1.0) u = 1.0;
        }
    }
    // 5. The pressure profile split where the length divides.
    BrushPressObject* firstPart = nullptr;
    BrushPressObject* secondPart = nullptr;
    if (from.pressure) from.pressure->Split(u, &firstPart, &secondPart);
    if (firstPart) firstPart->Acquire();
    if (secondPart) secondPart->Acquire();
    auto dropParts = [&]() {
        if (firstPart) firstPart->Release();
        if (secondPart) secondPart->Release();
    };

    // 6.
    HidePathOverlays(false);

    // 7. The snapshots: old and new ends, the inserted point, its index.
    TQHeapArray<PathCPDataHist>* before = new (std::nothrow) TQHeapArray<PathCPDataHist>(GetMainHeap());
    TQHeapArray<PathCPDataHist>* after = new (std::nothrow) TQHeapArray<PathCPDataHist>(GetMainHeap());
    TQHeapArray<PathCPDataHist>* inserted = new (std::nothrow) TQHeapArray<PathCPDataHist>(GetMainHeap());
    TQHeapArray<PathCPIndexHist>* index = new (std::nothrow) TQHeapArray<PathCPIndexHist>(GetMainHeap());
    bool built = before && after && inserted && index;
    const bool fromSelected = path->points[c].selected, toSelected = path->points[n].selected;
    if (built) {
        built = AddSnapshot(*before, c, from, fromSelected) && AddSnapshot(*before, n, to, toSelected);
    }
    if (built) {
        PathCP changed;
        changed.CopyFrom(from, false);
        changed.nextHandle = fromNext;
        changed.SetPressure(firstPart);
        PathCP changedTo;
        changedTo.CopyFrom(to, false);
        changedTo.prevHandle = toPrev;
        built = AddSnapshot(*after, c, changed, fromSelected) && AddSnapshot(*after, n, changedTo, toSelected);
    }
    if (built) {
        PathCP point;
        point.CopyFrom(from, false);  // seed, colour, brush, tapers, straight, hidden
        point.anchor = middle;
        point.prevHandle = middlePrev;
        point.nextHandle = middleNext;
        point.handleType = kPathHandleSmooth;
        point.SetPressure(secondPart);
        built = AddSnapshot(*inserted, c + 1, point, fromSelected || toSelected) &&
                index->Add(PathCPIndexHist(c + 1)) >= 0;
    }
    dropParts();

    // 9 (built first). The step: undo deletes the point, then puts the
    // ends back (drawing once); redo changes the ends, then inserts it.
    TQHistoryData* step = built ? new (std::nothrow) TQHistoryData() : nullptr;
    const int32_t layer = selected.layer, subLayer = selected.subLayer;
    const PathSelectStatus insertedSelection(layer, subLayer, c + 1, kPathPartAnchor, 0.0);
    EditPathCPDocumentHistoryProc* undoDelete = nullptr;
    EditPathCPDocumentHistoryProc* undoReplace = nullptr;
    EditPathCPDocumentHistoryProc* redoReplace = nullptr;
    EditPathCPDocumentHistoryProc* redoInsert = nullptr;
    if (step) {
        undoDelete = new (std::nothrow) EditPathCPDocumentHistoryProc(this, layer, subLayer, index, false, false, false);
        if (undoDelete) index = nullptr;
        undoReplace = new (std::nothrow) EditPathCPDocumentHistoryProc(
            this, EditPathCPDocumentHistoryProc::kReplace, layer, subLayer, before, true, true, false, selected);
        if (undoReplace) before = nullptr;
        redoReplace = new (std::nothrow) EditPathCPDocumentHistoryProc(
            this, EditPathCPDocumentHistoryProc::kReplace, layer, subLayer, after, false, false, false);
        if (redoReplace) after = nullptr;
        redoInsert = new (std::nothrow) EditPathCPDocumentHistoryProc(this, EditPathCPDocumentHistoryProc::kInsert,
                                                                      layer, subLayer, inserted, true, true, false,
                                                                      insertedSelection);
        if (redoInsert) inserted = nullptr;
        bool added = undoDelete && undoReplace && redoReplace && redoInsert;
        if (added) {
            added = step->AddUndoProc(undoDelete, -1) >= 0;
            if (added) undoDelete = nullptr;
            if (added) added = step->AddUndoProc(undoReplace, -1) >= 0;
            if (added) undoReplace = nullptr;
            if (added) added = step->redoProcs.Add(redoReplace) >= 0;
            if (added) redoReplace = nullptr;
            if (added) added = step->redoProcs.Add(redoInsert) >= 0;
            if (added) redoInsert = nullptr;
        }
        if (!added) {
            delete step;
            step = nullptr;
        }
    }
    // Whatever no record took is freed here.
    delete undoDelete;
    delete undoReplace;
    delete redoReplace;
    delete redoInsert;
    delete before;
    delete after;
    delete inserted;
    delete index;
    if (!step) {
        ShowPathOverlay(false, -1);
        return 2;
    }

    // 8. The ends, then the point (rendered once).
    EditPathCPDocumentHistoryProc* changeEnds = static_cast<EditPathCPDocumentHistoryProc*>(step->redoProcs[0]);
    EditPathCPDocumentHistoryProc* addPoint = static_cast<EditPathCPDocumentHistoryProc*>(step->redoProcs[1]);
    int32_t result = ReplacePathCPs(layer, subLayer, changeEnds->points, false, false, nullptr, false);
    if (result <= 0) result = InsertPathCPs(layer, subLayer, addPoint->points, true, true, nullptr, false);
    result = PushOrRollBack(step, result);

    // 10.
    pathSelection = insertedSelection;
    if (result > 0) pathSelection = selected;
    ShowPathOverlay(false, -1);
    return result;
}
