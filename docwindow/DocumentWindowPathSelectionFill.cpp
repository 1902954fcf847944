// DocumentWindow: the Path menu's visibility, crossing, intersection and
// fill commands on the path selection (the selection tools' mode; hiding
// also under the transform tools): the paths of the current path layer
// that hold selected points, handed to the operations the current path's
// commands use (DocumentWindowPathOrderFill.cpp).
//
// Hiding records the listed sub-layers' visibility (the current path object
// follows it); the intersections swap the cut paths in with sub-layer
// records; the fill commands record each changed path's fill settings
// before and after. Every command records one undo step; a failure part
// way rolls the paths changed before back and drops the step.
#include "docwindow/DocumentWindow.h"

#include <stdint.h>

#include <initializer_list>
#include <new>

#include "docwindow/DocumentHistoryPath.h"
#include "docwindow/DocumentWindowPathOrderFill_p.h"
#include "docwindow/geometry/CanvasArea.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathBrushObject.h"
#include "paths/PathObject.h"

namespace {

const int32_t kCmdHideSelected = 33095;
const int32_t kCmdHideOthers = 33142;

// The current layer when it is an unconverted path layer holding selected
// points.
LayerObjectPath* SelectionLayer(DocumentWindow& d)
{
    if (d.currentLayer < 0 || d.currentLayer >= d.layers.GetCount()) return nullptr;
    LayerObject* layer = d.layers[d.currentLayer];
    if (!layer || !layer->IsPathLayer(false)) return nullptr;
    LayerObjectPath* paths = dynamic_cast<LayerObjectPath*>(layer);
    return paths && paths->selectedCount > 0 ? paths : nullptr;
}

// The start of the crossing and intersection commands: the preconditions,
// the pending edits finished, the shown paths holding selected points
// listed bottom up. 0 with the list, else the command's result (-1 nothing
// to do, 2 memory).
int32_t ListSelectedPaths(DocumentWindow& d, TQArray<int32_t>& out)
{
    LayerObjectPath* layer = SelectionLayer(d);
    if (d.toolInProgress != kToolIdle || !layer) return -1;
    if (!d.FinishPendingEdits()) return -1;
    for (int32_t i = 0; i < layer->GetSubLayerCount(); ++i) {
        PathObject* path = layer->GetPathObject(i, false);
        if (path && path->selectedCount > 0 && out.Add(i) < 0) return 2;
    }
    return out.GetCount() > 0 ? 0 : -1;
}

// The selection overlay taken down for a command and drawn again after it.
class OverlayPause {
public:
    explicit OverlayPause(DocumentWindow& document) : d(document) { d.HidePathOverlays(false); }
    ~OverlayPause() { d.ShowPathOverlay(false, -1); }
    OverlayPause(const OverlayPause&) = delete;
    OverlayPause& operator=(const OverlayPause&) = delete;

private:
    DocumentWindow& d;
};

// The current sub-layer (the layer itself: -1) and the path selection as a
// fill command finds them. The last record of either side of its step
// selects them again, which also redraws the layer panel's rows: the
// records render with the view's redraw deferred, so without it the
// panel would keep the thumbnails of before the undo or redo.
PathSelectStatus FillSelectionToKeep(DocumentWindow& d)
{
    const int32_t c = d.layers[d.currentLayer]->GetCurrentSubLayer();
    const PathSelectStatus& s = d.pathSelection;
    if (s.layer == d.currentLayer && s.subLayer == c) return s;
    return PathSelectStatus(d.currentLayer, c, -1, kPathPartNone, 0.0);
}

// One fill command's walk over the selected paths: each changed path's
// settings applied at once from its record pair, both records kept in one
// step (the restore records of the later paths in front). A failure stops
// the walk; Finish then rolls back the paths changed before.
class FillWalk {
public:
    explicit FillWalk(DocumentWindow& document)
        : d(document), overlay(document), step(new (std::nothrow) TQHistoryData()),
          keep(FillSelectionToKeep(document))
    {
    }
    ~FillWalk() { delete step; }
    FillWalk(const FillWalk&) = delete;
    FillWalk& operator=(const FillWalk&) = delete;

    // Takes both records. 0, or 2 when the apply or a list failed (the
    // path is as it was).
    int32_t Pair(PathFillHistoryProc* before, PathFillHistoryProc* after)
    {
        if (!step || !after->Apply(nullptr, 1)) {
            before->Apply(nullptr, 1);
            delete before;
            delete after;
            return 2;
        }
        if (step->AddUndoProc(before, 0) < 0) {
            before->Apply(nullptr, 1);
            delete before;
            delete after;
            return 2;
        }
        if (step->redoProcs.Add(after) < 0) {
            step->undoProcs.RemoveAt(0, 1);
            before->Apply(nullptr, 1);
            delete before;
            delete after;
            return 2;
        }
        return 0;
    }

    // The step pushed with code 0 (none without records), otherwise every
    // path changed so far rolled back.
    int32_t Finish(int32_t code)
    {
        TQHistoryData* taken = step;
        step = nullptr;
        if (!taken) return 2;
        if (code == 0) {
            for (TQHistoryList<TQHistoryProc*>* list : {&taken->undoProcs, &taken->redoProcs}) {
                if (list->GetCount() == 0) continue;
                if (auto* last = dynamic_cast<PathFillHistoryProc*>((*list)[list->GetCount() - 1])) last->status = keep;
            }
        }
        return d.PushOrRollBack(taken, code);
    }

private:
    DocumentWindow& d;
    OverlayPause overlay;
    TQHistoryData* step;
    PathSelectStatus keep;
};

// The walk of a fill command: change(path, before, after) sets the after
// record of a path that changes (false: the path is left out) over the
// closed (closedOnly) or filled selected paths.
template <typename F>
int32_t RunFillPairs(DocumentWindow& d, LayerObjectPath& layer, bool closedOnly, F change)
{
    FillWalk walk(d);
    int32_t code = 0;
    for (int32_t i = 0; i < layer.GetSubLayerCount() && code == 0; ++i) {
        PathObject* path = layer.GetPathObject(i, false);
        if (!path || path->selectedCount <= 0) continue;
        if (closedOnly ? !path->IsClosed() : !path->IsFilled()) continue;
        PathFillHistoryProc* before = nullptr;
        PathFillHistoryProc* after = nullptr;
        if (!PathFillHistoryProc::MakePair(&d, d.currentLayer, i, *path, before, after)) {
            code = 2;
            break;
        }
        if (!change(*path, *after)) {
            delete before;
            delete after;
            continue;
        }
        code = walk.Pair(before, after);
    }
    return walk.Finish(code);
}

} // namespace

// ---------------------------------------------------------------------------
// Visibility

int32_t DocumentWindow::HideSelectedPaths(int32_t commandId)
{
    if (commandId != kCmdHideSelected && commandId != kCmdHideOthers) return -1;
    LayerObjectPath* layer = SelectionLayer(*this);
    if (toolInProgress != kToolIdle || !layer) return -1;
    if (!FinishPendingEdits()) return -1;
    // 33095: the paths holding selected points (a hidden one counts none);
    // 33142: the shown paths holding none.
    TQArrayObject<int32_t> list;
    for (int32_t i = 0; i < layer->GetSubLayerCount(); ++i) {
        PathObject* path = layer->GetPathObject(i, commandId == kCmdHideSelected);
        if (!path || (path->selectedCount > 0) != (commandId == kCmdHideSelected)) continue;
        if (list.Add(i) < 0) return 2;
    }
    if (list.GetCount() == 0) return -1;
    OverlayPause overlay(*this);
    return pathorderfill::PushSubLayerVisibility(*this, commandId, currentLayer, list, false);
}

// ---------------------------------------------------------------------------
// Crossing paths and intersections

int32_t DocumentWindow::SelectPathsCrossingSelection()
{
    TQArray<int32_t> list;
    const int32_t listed = ListSelectedPaths(*this, list);
    if (listed != 0) return listed;
    OverlayPause overlay(*this);
    return SelectCrossingPaths(currentLayer, list);
}

int32_t DocumentWindow::InsertPathSelectionIntersections(bool dialog)
{
    TQArray<int32_t> list;
    const int32_t listed = ListSelectedPaths(*this, list);
    if (listed != 0) return listed;
    int32_t target = 0;
    if (dialog && !shell->AskPathIntersectionTarget(this, target)) return -1;
    TQHistoryData* step = new (std::nothrow) TQHistoryData();
    if (!step) return 2;
    OverlayPause overlay(*this);
    const int32_t result = InsertPathIntersectionPoints(currentLayer, list, target, step);
    static_cast<LayerObjectPath*>(layers[currentLayer])->Recount();
    if (result == 0 && step->undoProcs.GetCount() == 0 && step->redoProcs.GetCount() == 0) {
        delete step;
        return 0;
    }
    // A failure part way takes the paths already cut back.
    return PushOrRollBack(step, result);
}

// ---------------------------------------------------------------------------
// Fills

int32_t DocumentWindow::ChangeSelectedPathsFill(int32_t fillType, int32_t fillArea)
{
    LayerObjectPath* layer = SelectionLayer(*this);
    if (toolInProgress != kToolIdle || !layer || fillType < -2 || fillType > 3 || fillArea < -1 ||
        fillArea >= kPathFillAreaCount)
        return -1;
    // The new fill: none, a solid colour or a tile in the drawing or the
    // background colour, one new seed for every path.
    int32_t kind = kPathFillNone;
    uint32_t colour = 0;
    int32_t seed = 0;
    PathBrushObject* tile = nullptr;  // one reference while held
    if (fillType >= 0) {
        kind = fillType >= 2 ? kPathFillTile : kPathFillSolid;
        if (kind == kPathFillTile) {
            tile = CreatePathBrush(2, false);
            if (!tile) return 2;
        }
        uint32_t drawColor = 0, backColor = 0;
        shell->GetColors(drawColor, backColor);
        colour = fillType == 1 || fillType == 3 ? backColor : drawColor;
        seed = static_cast<int32_t>(shell->TakeStrokeSeed());
    }
    if (tile) {
        bool pooled = false;
        for (int32_t i = 0; i < layer->GetSubLayerCount() && !pooled; ++i) {
            PathObject* path = layer->GetPathObject(i, false);
            pooled = path && path->selectedCount > 0 && path->IsClosed() && path->GetFillBrush() != tile;
        }
        if (pooled) AddPathBrushToPool(tile);
    }
    if (!FinishPendingEdits()) {
        if (tile) tile->Release();
        return -1;
    }
    const int32_t result = RunFillPairs(*this, *layer, true, [&](PathObject& path, PathFillHistoryProc& after) {
        const bool typeChanges = fillType != -2 &&
                                 (path.fillKind != kind || path.GetFillBrush() != tile || path.fillColor != colour);
        const bool areaChanges = fillArea != -1 && fillArea != path.fillArea;
        if (!typeChanges && !areaChanges) return false;
        if (fillType != -2) {
            after.fillKind = kind;
            after.SetBrush(tile);
            after.fillColor = colour;
            after.fillSeed = seed;
        }
        if (fillArea != -1) after.fillArea = fillArea;
        return true;
    });
    if (tile) tile->Release();
    return result;
}

int32_t DocumentWindow::ApplyColorToSelectedPathsFill(bool drawing)
{
    LayerObjectPath* layer = SelectionLayer(*this);
    if (toolInProgress != kToolIdle || !layer) return -1;
    uint32_t drawColor = 0, backColor = 0;
    shell->GetColors(drawColor, backColor);
    const uint32_t main = drawing ? drawColor : backColor;
    const uint32_t second = (drawing ? backColor : drawColor) & 0x00ffffffu;
    // The fill colour becomes main; a gradient that uses its second colour
    // takes the other one there.
    auto change = [&](const PathObject& path, PathFillHistoryProc* after) {
        const bool gradient = path.fillKind == kPathFillGradient && (path.backColor >> 24) != 0;
        if (path.fillColor == main && (!gradient || (path.backColor & 0x00ffffffu) == second)) return false;
        if (after) {
            after->fillColor = main;
            if (gradient) after->backColor = second | 0xff000000u;
        }
        return true;
    };
    bool any = false;
    for (int32_t i = 0; i < layer->GetSubLayerCount() && !any; ++i) {
        PathObject* path = layer->GetPathObject(i, false);
        any = path && path->selectedCount > 0 && path->IsFilled() && change(*path, nullptr);
    }
    if (!any) return -1;
    if (!FinishPendingEdits()) return -1;
    return RunFillPairs(*this, *layer, false,
                        [&](PathObject& path, PathFillHistoryProc& after) { return change(path, &after); });
}

int32_t DocumentWindow::GetColorFromSelectedPathsFill(bool drawing)
{
    LayerObjectPath* layer = SelectionLayer(*this);
    if (toolInProgress != kToolIdle || !layer || layer->GetSubLayerCount() == 0) return -1;
    // The first filled selected path; the pending edits stay.
    for (int32_t i = 0; i < layer->GetSubLayerCount(); ++i) {
        PathObject* path = layer->GetPathObject(i, false);
        if (!path || path->selectedCount <= 0 || !path->IsFilled()) continue;
        pathorderfill::PutFillColours(*this, *path, drawing);
        return 0;
    }
    return -1;
}
