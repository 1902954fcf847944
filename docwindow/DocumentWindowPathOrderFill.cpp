// DocumentWindow: the intersection, visibility, order and fill commands on
// the current path, and the intersection operations they and the path
// selection's commands share.
//
// The intersection operations cut paths with the fill graph's crossings
// (paths/PathIntersect.h) and swap the cut sources in with sub-layer
// records. The order and visibility changes go through PathCommandHistoryProc
// records, whose apply step is ReorderSubLayers or SetSubLayersVisibility
// (DocumentWindowSubLayers.cpp);
// segment visibility through control-point snapshots; the fill settings
// through PathFillHistoryProc before and after, or a new path object swapped
// in for the fill type and area.
//
// Every command records one undo step; a change that fails part way is
// rolled back before its step is dropped.
//
// The tool-option bar's get buttons and the fill colour commands write the
// path's settings into the bar and the colour palette; nothing is recorded
// for undo.
#include "docwindow/DocumentWindow.h"

#include <new>

#include "core/TQMainHeap.h"
#include "docwindow/DocumentHistoryPath.h"
#include "docwindow/DocumentWindowPathOrderFill_p.h"
#include "docwindow/geometry/CanvasArea.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathBrushObject.h"
#include "paths/PathIntersect.h"
#include "paths/PathObject.h"

namespace {

// Command ids.
const int32_t kCmdHideSelected = 33095;
const int32_t kCmdShowHidden = 33097;
const int32_t kCmdHideOthers = 33142;
// These ids do more than name a menu entry: CanMoveSubLayer tests them against the position,
// MoveCurrentSubLayer picks the new index by them, and the history records carry them so that
// their apply step knows which change to make.
const int32_t kCmdTop = 33107;
const int32_t kCmdUp = 33108;
const int32_t kCmdDown = 33109;
const int32_t kCmdBottom = 33110;
const int32_t kToolSelectPathRectangle = 15;

// Finds the path layer the commands here work on; a negative index stands for the current layer.
// The result is null for an index out of range, an empty slot, or a layer that is no path layer or
// was turned into drawing, so callers test it before use.
LayerObjectPath* LivePathLayer(DocumentWindow& d, int32_t layer)
{
    if (layer < 0) layer = d.currentLayer;
    if (layer < 0 || layer >= d.layers.GetCount() || !d.layers[layer]) return nullptr;
    // This test is what makes the static_cast below valid; with true as the argument, converted
    // layers would pass as well.
    if (!d.layers[layer]->IsPathLayer(false)) return nullptr;
    return static_cast<LayerObjectPath*>(d.layers[layer]);
}

PathSelectStatus WholePath(const PathLayerIndex& index)
{
    // Point -1 with the whole part means that no single anchor or segment is picked.
    return PathSelectStatus(index.layer, index.subLayer, -1, kPathPartWhole, 0.0);
}

// The path selection to bring back on undo: as it was when it was on the
// current path, else the whole current path.
PathSelectStatus UndoSelection(DocumentWindow& d)
{
    const PathSelectStatus& s = d.pathSelection;
    // Both indices must match. With the current path at layer 2, sub-layer 1, a selection at layer
    // 2, sub-layer 3 belongs to another path, so undo brings back the whole of path (2, 1)
    // instead.
    if (s.layer == d.currentPathIndex.layer && s.subLayer == d.currentPathIndex.subLayer) return s;
    return WholePath(d.currentPathIndex);
}

// Appends the selection records to a step: undo brings before back, redo
// after. False when a list cannot grow (both deleted).
bool AddSelectionRecords(DocumentWindow& d, TQHistoryData* step, const PathSelectStatus& before,
                         const PathSelectStatus& after)
{
    // Both records are made before either list grows, so running out of memory here leaves the
    // step as it was. Once added they belong to the step; on a false return the caller still owns
    // the step and has to roll it back or delete it.
    PathSelectStatusHistoryProc* undo = new (std::nothrow) PathSelectStatusHistoryProc(&d, before, 0);
    PathSelectStatusHistoryProc* redo = new (std::nothrow) PathSelectStatusHistoryProc(&d, after, 0);
    if (!undo || !redo || step->undoProcs.Add(undo) < 0) {
        delete undo;
        delete redo;
        return false;
    }
    if (step->redoProcs.Add(redo) < 0) {
        // The undo record is already in the list, so it is taken out before it is deleted;
        // otherwise the step would keep a pointer to a freed record.
        step->undoProcs.RemoveAt(step->undoProcs.GetCount() - 1);
        delete undo;
        delete redo;
        return false;
    }
    return true;
}

// The shown path objects of a layer as fill sources, the listed sub-layers
// left out (skip, sorted ascending, may be null).
bool ShownPaths(LayerObjectPath& layer, int32_t index, const TQArray<int32_t>* skip, TQArray<PathFillSource>& out)
{
    // Collects in ascending sub-layer order. False means that out could not grow, and it may then
    // hold part of the paths; a layer with nothing to show still gives true.
    for (int32_t j = 0; j < layer.GetSubLayerCount(); ++j) {
        bool skipped = false;
        for (int32_t k = 0; skip && k < skip->GetCount() && !skipped; ++k) skipped = (*skip)[k] == j;
        if (skipped) continue;
        // With false, hidden and converted path objects come back as null, so they never become
        // fill sources.
        PathObject* path = layer.GetPathObject(j, false);
        if (!path) continue;
        const PathFillSource s = {index, j, path};
        if (out.Add(s) < 0) return false;
    }
    return true;
}

// The records of a step that run last get the refresh and the area.
void MarkLastRecords(TQHistoryData* step, const VMRect& area)
{
    // Works on the records ReplaceSubLayer has put into the step, so it is called before
    // AddSelectionRecords appends its own. An empty list, or a last record of another class, is
    // left alone.
    if (step->undoProcs.GetCount() > 0) {
        if (auto* r = dynamic_cast<EditSubLayerDocumentHistoryProc*>(step->undoProcs[step->undoProcs.GetCount() - 1])) {
            r->option = 1;
            r->rect = area;
        }
    }
    if (step->redoProcs.GetCount() > 0) {
        if (auto* r = dynamic_cast<EditSubLayerDocumentHistoryProc*>(step->redoProcs[step->redoProcs.GetCount() - 1])) {
            r->option = 1;
            r->rect = area;
        }
    }
}

// Applies a record pair's redo and pushes the step [undo] / [redo] with
// the selection records; 2 when the apply or a list failed (undone).
int32_t ApplyAndPush(DocumentWindow& d, DocumentHistoryProc* undo, DocumentHistoryProc* redo,
                     const PathSelectStatus* undoSelection, const PathSelectStatus* redoSelection)
{
    // From here the step holds both records, so the failure paths below delete the step and not
    // the records. The raw pointers undo and redo stay usable until then.
    TQHistoryData* step = MakeHistoryStep(undo, redo);
    if (!step) return 2;
    step->changesDocument = true;
    // The change itself is made by the redo record, so doing and redoing run the same code. When
    // it fails, the undo record is applied before the step is deleted, because a failed apply may
    // already have changed part of the document.
    if (!redo->Apply(nullptr, 1)) {
        undo->Apply(nullptr, 1);
        delete step;
        return 2;
    }
    // The change has been applied by now, so a failure to add the selection records must roll the
    // document back as well as drop the step.
    if (undoSelection && redoSelection && !AddSelectionRecords(d, step, *undoSelection, *redoSelection)) {
        return d.PushOrRollBack(step, 2);
    }
    return d.PushOrRollBack(step, 0);
}

} // namespace

int32_t pathorderfill::PushSubLayerVisibility(DocumentWindow& d, int32_t commandId, int32_t layer,
                                              const TQArrayObject<int32_t>& list, bool visible)
{
    // The two records share one list and differ in the flag alone. This holds only if each listed
    // sub-layer has the opposite visibility beforehand: a path that was hidden already and stood
    // in a hide list would be shown by the undo. HidePaths and ShowHiddenPaths build their lists
    // accordingly.
    PathCommandHistoryProc* undo = new (std::nothrow) PathCommandHistoryProc(&d, commandId, layer, list, !visible, 0);
    PathCommandHistoryProc* redo = new (std::nothrow) PathCommandHistoryProc(&d, commandId, layer, list, visible, 0);
    if (!undo || !redo) {
        delete undo;
        delete redo;
        return 2;
    }
    return ApplyAndPush(d, undo, redo, nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// The intersection operations

int32_t DocumentWindow::InsertPathIntersectionPoints(int32_t layer, const TQArray<int32_t>& sourceList,
                                                     int32_t targetKind, TQHistoryData* step)
{
    // The source list refers to sub-layers of this layer, while the targets are chosen around
    // currentLayer below. The step must exist: the replacements are recorded in it, and pushing it
    // or rolling it back is left to the caller.
    if (layer < 0) layer = currentLayer;
    LayerObjectPath* pathLayer = LivePathLayer(*this, layer);
    if (!pathLayer || !step) return -1;

    // 2. The target layers.
    const int32_t group = currentLayer >= 0 && currentLayer < layers.GetCount() && layers[currentLayer]
                              ? layers[currentLayer]->GetGroupId()
                              : 0;
    // Group ids below 1 mean no group. Without this check, a target kind of 1 on an ungrouped
    // layer would take in the other ungrouped layers too, since their ids are equal.
    const bool groupCounts = group >= 1 && HasLayerGroup(group);
    TQArray<int32_t> targetLayers;
    for (int32_t i = 0; i < layers.GetCount(); ++i) {
        LayerObject* l = layers[i];
        if (!l || !l->IsPathLayer(false) || !l->visible) continue;
        // Kind 0 takes each visible live path layer, kind 1 the current layer and those of its
        // group, another value the current layer alone. With layers 0, 1 and 2, the current layer
        // 1 and layer 2 in one group, kind 0 gives 0, 1, 2; kind 1 gives 1, 2; kind 2 gives 1.
        const bool take = targetKind == 0 || i == currentLayer ||
                          (targetKind == 1 && groupCounts && l->GetGroupId() == group);
        if (take && targetLayers.Add(i) < 0) return 2;
    }

    // 3. The vertex list: the anchors of the target layers' shown paths.
    PathFillVertexList vertices;
    TQArray<PathFillSource> targets;
    for (int32_t k = 0; k < targetLayers.GetCount(); ++k) {
        LayerObjectPath* l = static_cast<LayerObjectPath*>(layers[targetLayers[k]]);
        for (int32_t j = 0; j < l->GetSubLayerCount(); ++j) {
            PathObject* path = l->GetPathObject(j, false);
            // The anchors of the sources go in too when their layer is a target; the cutting looks
            // up the vertices of both sides in this one list.
            if (path && !AddPathAnchors(vertices, *path)) return 2;
        }
        // The sources are left out on their own layer only, since sub-layer numbers count per
        // layer: source 3 of this layer says nothing about sub-layer 3 of another one.
        if (!ShownPaths(*l, targetLayers[k], targetLayers[k] == layer ? &sourceList : nullptr, targets)) return 2;
    }

    // 4 to 7. The sources cut at every crossing.
    TQArray<PathFillSource> sources;
    for (int32_t k = 0; k < sourceList.GetCount(); ++k) {
        PathObject* path = pathLayer->GetPathObject(sourceList[k], false);
        // A source that is hidden, converted or gone is passed over rather than failing the whole
        // command.
        if (!path) continue;
        const PathFillSource s = {layer, sourceList[k], path};
        if (sources.Add(s) < 0) return 2;
    }
    TQArray<PathFillSegment> pieces;
    int32_t result = CutPathsAtCrossings(vertices, sources.GetData(), sources.GetCount(), targets.GetData(),
                                         targets.GetCount(), pieces);
    // Up to this point nothing in the document has changed, so an early return leaves nothing to
    // roll back. After the first replacement below, errors leave the loop by break so that the
    // swapped paths are still composited.
    if (result != 0) return result;

    // 8. Each source that gained points is swapped for its cut copy, from
    // the last source to the first.
    VMRect changed;
    int32_t end = pieces.GetCount();
    // The pieces lie in source order, so each source takes its run from the tail. With sources 2
    // and 5 and pieces of sub-layers 2, 2, 5, 5, 5, end starts at 5: source 5 takes pieces 2 to 4
    // and moves end to 2, then source 2 takes pieces 0 and 1.
    for (int32_t k = sources.GetCount() - 1; k >= 0 && end > 0; --k) {
        const PathFillSource& source = sources[k];
        int32_t begin = end;
        while (begin > 0 && pieces[begin - 1].subLayer == source.subLayer) --begin;
        // No pieces for this source; end stays where it is, so the run found there goes to an
        // earlier source.
        if (begin == end) continue;
        TQArray<PathCPData> points;
        const int32_t built = BuildPointsFromPieces(*source.path, pieces.GetData() + begin, end - begin, points);
        // Moved before the result is looked at, so that a source skipped by the next line has
        // still used up its run.
        end = begin;
        // Here -1 means that this source needs no replacement, not an error: it keeps its object
        // and gets no record.
        if (built == -1) continue;
        if (built != 0) {
            result = built;
            break;
        }
        TQString name = source.path->GetName();
        PathObject* fresh = new (std::nothrow)
            PathObject(this, name.NullTerminate() && name.data ? name.data : "", width, height);
        if (!fresh) {
            result = 2;
            break;
        }
        // This reference keeps the copy alive through the steps below; each way out of the loop
        // body after this line gives it back, on success once ReplaceSubLayer has run.
        fresh->Acquire();
        // The copy brings over the path's settings; its points are then replaced by the cut list,
        // which has the crossings as additional anchors.
        if (!source.path->CopyPathTo(fresh, false, false, false, width, height, false) || !fresh->points.Copy(points)) {
            fresh->Release();
            result = 2;
            break;
        }
        // The points were copied in directly, so their dirty marks and the count of selected
        // points do not yet fit this object; both are set before it goes into the layer.
        for (int32_t i = 0; i < fresh->points.GetCount(); ++i) fresh->points[i].dirty = true;
        fresh->CountSelected();
        VMRect r;
        // The bounds are taken from the old path before the swap and again after the render into
        // the same r, so the area to composite covers the old pixels as well as the new ones.
        pathLayer->UnionClipGroupBounds(source.subLayer, r);
        result = ReplaceSubLayer(layer, source.subLayer, fresh, step, false, nullptr);
        fresh->Release();
        if (result != 0) break;
        const int32_t rendered = RenderPathObject(layer, source.subLayer, true, nullptr, true);
        // A render result of -1 counts as nothing to draw and goes on, as it does in
        // ChangePathFill; other non-zero values end the loop.
        if (rendered != 0 && rendered != -1) {
            result = rendered;
            break;
        }
        pathLayer->UnionClipGroupBounds(source.subLayer, r);
        canvasarea::Unite(changed, r);
    }

    // 9, 10.
    if (!canvasarea::IsEmpty(changed) && pathLayer->HoldsSubLayers(false)) CompositeSubLayers(layer, &changed);
    if (result == 0) MarkLastRecords(step, changed);
    return result;
}

// Looks for crossings within one layer, unlike the insertion, which can reach other layers. The
// points of the paths found are selected in addition to what is selected already, as nothing is
// cleared first. The document's drawing stays the same and no step is recorded.
int32_t DocumentWindow::SelectCrossingPaths(int32_t layer, const TQArray<int32_t>& sourceList)
{
    if (layer < 0) layer = currentLayer;
    LayerObjectPath* pathLayer = LivePathLayer(*this, layer);
    if (!pathLayer) return -1;
    PathFillVertexList vertices;
    for (int32_t j = 0; j < pathLayer->GetSubLayerCount(); ++j) {
        PathObject* path = pathLayer->GetPathObject(j, false);
        if (path && !AddPathAnchors(vertices, *path)) return 2;
    }
    // The listed paths are the sources and the layer's other shown paths the candidates, so a path
    // is not tested against itself as a candidate.
    TQArray<PathFillSource> sources, others;
    for (int32_t k = 0; k < sourceList.GetCount(); ++k) {
        PathObject* path = pathLayer->GetPathObject(sourceList[k], false);
        if (!path) continue;
        const PathFillSource s = {layer, sourceList[k], path};
        if (sources.Add(s) < 0) return 2;
    }
    if (!ShownPaths(*pathLayer, layer, &sourceList, others)) return 2;
    TQArray<int32_t> selected;
    const int32_t result = FindCrossingPaths(vertices, sources.GetData(), sources.GetCount(), others.GetData(),
                                             others.GetCount(), selected);
    if (result != 0) return result;
    for (int32_t k = 0; k < selected.GetCount(); ++k) {
        if (PathObject* path = pathLayer->GetPathObject(selected[k], true)) path->SelectAll(true);
    }
    // SelectAll works on the single paths, so the layer's own totals are brought up to date once
    // after the loop.
    pathLayer->Recount();
    return 0;
}

// Asks for the targets when dialog is set, otherwise uses kind 0, the visible path layers of the
// whole document. Cancelling the question returns -1 before pending edits are touched. The path is
// swapped and recorded by InsertPathIntersectionPoints; this method adds the selection and pushes
// the step.
int32_t DocumentWindow::InsertPathPointsAtIntersections(bool dialog)
{
    if (!IsCurrentPathSelected()) return -1;
    int32_t target = 0;
    if (dialog && !shell->AskPathIntersectionTarget(this, target)) return -1;
    if (!FinishPendingEdits()) return -1;
    const PathLayerIndex index = currentPathIndex;
    // Read before the swap, since SelectSubLayer and the last lines of this method change the
    // selection that undo has to bring back.
    const PathSelectStatus before = UndoSelection(*this);
    TQArray<int32_t> list;
    if (list.Add(index.subLayer) < 0) return 2;
    TQHistoryData* step = new (std::nothrow) TQHistoryData();
    if (!step) return 2;
    step->changesDocument = true;
    const int32_t result = InsertPathIntersectionPoints(index.layer, list, target, step);
    // Two cases end here: an error, and a run that found no crossing to add and so recorded
    // nothing. The second gives the step up without an undo entry and returns 0, with the
    // selection unchanged.
    if (result != 0 || (step->undoProcs.GetCount() == 0 && step->redoProcs.GetCount() == 0)) {
        // A failure part way takes the replaced sources back.
        return PushOrRollBack(step, result == 0 ? -1 : result) == -1 ? (result == 0 ? 0 : result) : result;
    }
    // The sub-layer now holds a new object, so it is selected again by index. Its anchors are
    // numbered differently after the cut, which is why the whole path is selected and not the
    // former point.
    SelectSubLayer(index.layer, index.subLayer, false, true, true, false, true);
    const PathSelectStatus whole = WholePath(index);
    if (!AddSelectionRecords(*this, step, before, whole)) return PushOrRollBack(step, 2);
    const int32_t pushed = PushOrRollBack(step, 0);
    if (pushed == 0) pathSelection = whole;
    return pushed;
}

// Uses the current path as the single source. The switch to the path selection tool comes only
// after success and only when there is a tool bar window.
int32_t DocumentWindow::SelectPathsCrossingPath()
{
    if (!IsCurrentPathSelected()) return -1;
    if (!FinishPendingEdits()) return -1;
    TQArray<int32_t> list;
    if (list.Add(currentPathIndex.subLayer) < 0) return 2;
    const int32_t result = SelectCrossingPaths(currentPathIndex.layer, list);
    if (result == 0 && shell->GetToolBarWindow()) shell->SetCurrentTool(kToolSelectPathRectangle, true);
    return result;
}

// ---------------------------------------------------------------------------
// Visibility and order

bool DocumentWindow::HasHiddenPaths()
{
    LayerObjectPath* layer = LivePathLayer(*this, -1);
    if (!layer) return false;
    for (int32_t j = 0; j < layer->GetSubLayerCount(); ++j) {
        LayerObject* sub = layer->GetSubLayer(j);
        // Looks at any kind of sub-layer, not path objects alone. ShowHiddenPaths collects by the
        // same test, so a true answer here means its list will have an entry.
        if (sub && !sub->visible) return true;
    }
    return false;
}

// Index 0 is the top of the order. Of three sub-layers, number 0 can go down or to the bottom,
// number 1 either way, number 2 up or to the top; a single one cannot move. Any layer that holds
// sub-layers will do, not just a path layer.
bool DocumentWindow::CanMoveSubLayer(int32_t commandId)
{
    if (currentLayer < 0 || currentLayer >= layers.GetCount() || !layers[currentLayer]) return false;
    LayerObject* layer = layers[currentLayer];
    if (!layer->HoldsSubLayers(false)) return false;
    const int32_t count = layer->GetSubLayerCount();
    const int32_t c = layer->GetCurrentSubLayer();
    if (c < 0 || c > count - 1 || !layer->GetSubLayer(c)) return false;
    if (commandId == kCmdDown || commandId == kCmdBottom) return c < count - 1;
    if (commandId == kCmdTop || commandId == kCmdUp) return c > 0;
    return false;
}

int32_t DocumentWindow::MoveCurrentSubLayer(int32_t commandId)
{
    if (toolInProgress != kToolIdle || !CanMoveSubLayer(commandId)) return -1;
    if (!FinishPendingEdits()) return -1;
    LayerObject* layer = layers[currentLayer];
    const int32_t count = layer->GetSubLayerCount();
    const int32_t c = layer->GetCurrentSubLayer();
    int32_t t = c;
    // With five sub-layers and number 2 current, the target is 0 for top, 1 for up, 3 for down and
    // 4 for bottom. CanMoveSubLayer has ruled out the moves that would leave this range.
    switch (commandId) {
    case kCmdTop: t = 0; break;
    case kCmdUp: t = c - 1; break;
    case kCmdDown: t = c + 1; break;
    case kCmdBottom: t = count - 1; break;
    default: return -1;
    }
    const int32_t l = currentLayer;
    TQArrayObject<int32_t> list;
    if (list.Add(c) < 0) return 2;
    // Both records name the old index and the same command; the flag true marks the one that takes
    // the move back. The target index t is not stored in them, it serves the selection.
    PathCommandHistoryProc* undo = new (std::nothrow) PathCommandHistoryProc(this, commandId, l, list, true, 0);
    PathCommandHistoryProc* redo = new (std::nothrow) PathCommandHistoryProc(this, commandId, l, list, false, 0);
    if (!undo || !redo) {
        delete undo;
        delete redo;
        return 2;
    }
    const PathSelectStatus before(l, c, -1, kPathPartWhole, 0.0);
    const PathSelectStatus after(l, t, -1, kPathPartWhole, 0.0);
    const int32_t result = ApplyAndPush(*this, undo, redo, &before, &after);
    // The selection follows the moved path to t, or returns to c when the move was undone.
    // pathSelection is set after SelectSubLayer so that the value written here is the one that
    // stays.
    SelectSubLayer(l, result == 0 ? t : c, false, true, true, false, true);
    pathSelection = result == 0 ? after : before;
    // The marks that finishing the pending edits took down.
    ShowPathOverlay(false, -1);
    return result;
}

int32_t DocumentWindow::HidePaths(int32_t commandId)
{
    if (toolInProgress != kToolIdle || !IsCurrentPathSelected()) return -1;
    const PathLayerIndex index = currentPathIndex;
    LayerObjectPath* pathLayer = LivePathLayer(*this, index.layer);
    if (!pathLayer) return -1;
    TQArrayObject<int32_t> list;
    if (commandId == kCmdHideSelected) {
        if (list.Add(index.subLayer) < 0) return 2;
    } else if (commandId == kCmdHideOthers) {
        for (int32_t j = 0; j < pathLayer->GetSubLayerCount(); ++j) {
            PathObject* path = pathLayer->GetPathObject(j, false);
            // Paths hidden before come back null and stay out of the list, so undoing this command
            // does not show them.
            if (path && path != currentPathObject && list.Add(j) < 0) return 2;
        }
    } else {
        return -1;
    }
    // Reached when the current path is the layer's only shown one: there are no others to hide,
    // and an empty undo step is avoided.
    if (list.GetCount() == 0) return -1;
    if (!FinishPendingEdits()) return -1;
    // Both commands are recorded under one id, because the list already says which paths to hide.
    return pathorderfill::PushSubLayerVisibility(*this, kCmdHideSelected, index.layer, list, false);
}

int32_t DocumentWindow::ShowHiddenPaths()
{
    if (toolInProgress != kToolIdle) return -1;
    LayerObjectPath* pathLayer = LivePathLayer(*this, -1);
    if (!pathLayer) return -1;
    if (!FinishPendingEdits()) return -1;
    TQArrayObject<int32_t> list;
    for (int32_t j = 0; j < pathLayer->GetSubLayerCount(); ++j) {
        LayerObject* sub = pathLayer->GetSubLayer(j);
        // The list holds hidden sub-layers only, so undo hides exactly those again and leaves the
        // ones that were visible alone.
        if (sub && !sub->visible && list.Add(j) < 0) return 2;
    }
    if (list.GetCount() == 0) return -1;
    return pathorderfill::PushSubLayerVisibility(*this, kCmdShowHidden, currentLayer, list, true);
}

namespace {

// The segments of the current path whose hidden flag equals show (a
// closed path's last segment included), or the one selected segment.
bool SegmentsToChange(DocumentWindow& d, bool show, bool selectedOnly, TQArray<int32_t>& out)
{
    out.SetSize(0);
    // The callers rely on this check: after a true result they dereference currentPathObject
    // without testing it.
    if (!d.IsCurrentPathSelected()) return false;
    PathObject& path = *d.currentPathObject;
    const int32_t n = path.points.GetCount();
    const int32_t segments = path.GetSegmentCount();
    if (selectedOnly) {
        const PathSelectStatus& s = d.pathSelection;
        if (!(s.layer == d.currentPathIndex.layer && s.subLayer == d.currentPathIndex.subLayer) || !s.IsSegment())
            return false;
        // A segment is named by the anchor it starts from. An open path of four points has three
        // segments, numbers 0 to 2, so its last point starts none and is refused.
        if (s.point < 0 || s.point >= n || s.point >= segments) return false;
        // To show, the segment must be hidden now; to hide, it must be visible. A segment already
        // in the wanted state gives false, which also makes CanShowPathSegment answer no.
        if (path.points[s.point].cp.hidden != show) return false;
        return out.Add(s.point) >= 0;
    }
    for (int32_t i = 0; i < segments; ++i) {
        if (path.points[i].cp.hidden == show && out.Add(i) < 0) return false;
    }
    return out.GetCount() > 0;
}

int32_t ChangeSegmentsHidden(DocumentWindow& d, bool show, bool selectedOnly)
{
    TQArray<int32_t> list;
    if (d.toolInProgress != kToolIdle || !SegmentsToChange(d, show, selectedOnly, list)) return -1;
    if (!d.FinishPendingEdits()) return -1;
    PathObject& path = *d.currentPathObject;
    const PathLayerIndex index = d.currentPathIndex;
    // Two snapshots of the same points are taken, and the loop below turns the hidden flag in the
    // second one. The path itself is still unchanged, so failures up to ReplacePathCPs have
    // nothing to restore.
    TQHeapArray<PathCPDataHist>* before = d.SnapshotPathPoints(path, list.GetData(), list.GetCount());
    TQHeapArray<PathCPDataHist>* after = d.SnapshotPathPoints(path, list.GetData(), list.GetCount());
    if (!before || !after) {
        delete before;
        delete after;
        return 2;
    }
    for (int32_t i = 0; i < after->GetCount(); ++i) (*after)[i].cp.hidden = !show;
    const PathSelectStatus selection = UndoSelection(d);
    // The step first (its records own the snapshots), then the change.
    auto* undo = new (std::nothrow) EditPathCPDocumentHistoryProc(&d, EditPathCPDocumentHistoryProc::kReplace,
                                                                  index.layer, index.subLayer, before, true, true,
                                                                  false, selection);
    if (!undo) {
        delete before;
        delete after;
        return 2;
    }
    auto* redo = new (std::nothrow) EditPathCPDocumentHistoryProc(&d, EditPathCPDocumentHistoryProc::kReplace,
                                                                  index.layer, index.subLayer, after, true, true,
                                                                  false, selection);
    if (!redo) {
        // The undo record owns the before snapshot by now, so deleting the record frees it; the
        // after snapshot has no owner yet and is deleted by hand.
        delete undo;
        delete after;
        return 2;
    }
    TQHistoryData* step = MakeHistoryStep(undo, redo);
    if (!step) return 2;
    step->changesDocument = true;
    const int32_t result = d.ReplacePathCPs(index.layer, index.subLayer, after, true, true, nullptr, false);
    if (result != 0) {
        // The before snapshot belongs to the step, so the points are put back from it first and
        // the step is deleted afterwards.
        d.ReplacePathCPs(index.layer, index.subLayer, before, true, true, nullptr, false);
        delete step;
        return result;
    }
    return d.PushOrRollBack(step, 0);
}

} // namespace

bool DocumentWindow::CanShowPathSegment(bool show)
{
    TQArray<int32_t> list;
    return SegmentsToChange(*this, show, true, list);
}

int32_t DocumentWindow::ShowPathSegment(bool show)
{
    return ChangeSegmentsHidden(*this, show, true);
}

bool DocumentWindow::CanShowWholePath(bool show)
{
    TQArray<int32_t> list;
    return SegmentsToChange(*this, show, false, list);
}

int32_t DocumentWindow::ShowWholePath(bool show)
{
    return ChangeSegmentsHidden(*this, show, false);
}

// ---------------------------------------------------------------------------
// Fill

namespace {

// The current layer's current sub-layer when it is a live, filled path
// object (the tool-option bar's get and apply buttons work on it).
PathObject* FillTarget(DocumentWindow& d, int32_t& subLayer)
{
    // Set to -1 first, so that callers get no stale index together with a null result.
    subLayer = -1;
    if (d.currentLayer < 0 || d.currentLayer >= d.layers.GetCount() || !d.layers[d.currentLayer]) return nullptr;
    LayerObject* layer = d.layers[d.currentLayer];
    if (!layer->HoldsSubLayers(false)) return nullptr;
    const int32_t c = layer->GetCurrentSubLayer();
    PathObject* path = c >= 0 ? dynamic_cast<PathObject*>(layer->GetSubLayer(c)) : nullptr;
    if (!path || !path->IsPathObject(false) || !path->IsFilled()) return nullptr;
    subLayer = c;
    return path;
}

} // namespace

void pathorderfill::PutFillColours(DocumentWindow& d, const PathObject& path, bool drawing)
{
    // The fill colour into the chosen slot; a gradient's second colour
    // into the other one.
    if (drawing) {
        d.shell->SetActiveColor(path.fillColor);
    } else {
        d.shell->SetOtherColor(path.fillColor);
    }
    // The top byte of backColor is a flag for the second colour being in use. A value of
    // 0x00336699 leaves the other slot as it is, while 0x80336699 puts 0xff336699 there.
    if (path.fillKind != kPathFillGradient || (path.backColor >> 24) == 0) return;
    const uint32_t second = path.backColor | 0xff000000u;
    if (drawing) {
        d.shell->SetOtherColor(second);
    } else {
        d.shell->SetActiveColor(second);
    }
}

namespace {

// The step of a fill change: nothing when after equals before (-1),
// else after applied and the step pushed (2 when that failed).
int32_t PushFill(DocumentWindow& d, PathFillHistoryProc* before, PathFillHistoryProc* after)
{
    // The after record starts as a copy of the path's settings, so applying the same settings
    // twice ends here with no undo step. This function takes over both records, whichever way it
    // returns.
    if (after->Equals(*before)) {
        delete before;
        delete after;
        return -1;
    }
    return ApplyAndPush(d, before, after, nullptr, nullptr);
}

} // namespace

// fillType -2 keeps the fill and -1 removes it; 0 and 1 are solid, 2 and 3 tiled, the even ones in
// the drawing colour and the odd ones in the background colour. fillArea -1 keeps the area. So (3,
// -1) asks for a tile in the background colour with the area as it is. Only a closed current path
// is accepted.
int32_t DocumentWindow::ChangePathFill(int32_t fillType, int32_t fillArea)
{
    if (toolInProgress != kToolIdle || fillType < -2 || fillType > 3 || fillArea < -1 ||
        fillArea >= kPathFillAreaCount || !IsCurrentPathSelected() || !currentPathObject->IsClosed())
        return -1;
    PathObject& path = *currentPathObject;
    int32_t kind = path.fillKind;
    uint32_t colour = path.fillColor;
    int32_t seed = path.fillSeed;
    PathBrushObject* brush = nullptr;  // one reference while held
    if (fillType >= 0) {
        kind = fillType >= 2 ? kPathFillTile : kPathFillSolid;
        bool brushChanged = false;
        if (kind == kPathFillTile) {
            brush = CreatePathBrush(2, false);
            if (brush && brush != path.GetFillBrush()) {
                AddPathBrushToPool(brush);
                brushChanged = true;
            }
        }
        uint32_t drawColor = 0, backColor = 0;
        shell->GetColors(drawColor, backColor);
        colour = fillType == 1 || fillType == 3 ? backColor : drawColor;
        seed = static_cast<int32_t>(shell->TakeStrokeSeed());
        // The seed is left out of the comparison: it is newly taken each time, so counting it
        // would make a repeated command look like a change. With the same colour, kind and brush,
        // the type falls back to -2, keep.
        if (!brushChanged && colour == path.fillColor && kind == path.fillKind) fillType = -2;
    } else if (fillType == -1) {
        if (path.fillKind != kPathFillNone) {
            kind = kPathFillNone;
            colour = 0;
            seed = 0;
        } else {
            // Removing a fill that is not there is no change either, so it becomes -2 and the test
            // below can end the command.
            fillType = -2;
        }
    }
    // An area equal to the present one is treated as keep. If the type is -2 as well, the command
    // ends without finishing the pending edits or making a step.
    if (fillArea == path.fillArea) fillArea = -1;
    if (fillType == -2 && fillArea == -1) {
        if (brush) brush->Release();
        return -1;
    }
    if (!FinishPendingEdits()) {
        if (brush) brush->Release();
        return -1;
    }

    // A new object with every setting and point, the fill changed.
    const PathLayerIndex index = currentPathIndex;
    TQString name = path.GetName();
    PathObject* fresh =
        new (std::nothrow) PathObject(this, name.NullTerminate() && name.data ? name.data : "", width, height);
    if (!fresh) {
        if (brush) brush->Release();
        return 2;
    }
    fresh->Acquire();
    if (!path.CopyPathTo(fresh, false, false, false, width, height, true)) {
        fresh->Release();
        if (brush) brush->Release();
        return 2;
    }
    if (fillType != -2) {
        fresh->fillKind = kind;
        // A fill other than a tile drops the brush copied from the old path. The reference held by
        // this method is given back only after the new object has been handed the brush.
        fresh->SetFillBrush(kind == kPathFillTile ? brush : nullptr);
        fresh->fillColor = colour;
        fresh->fillSeed = seed;
    }
    if (brush) brush->Release();
    if (fillArea != -1) fresh->fillArea = fillArea;
    fresh->CountSelected();

    // Swapped in with its records; a failed render takes it out again.
    const PathSelectStatus before = UndoSelection(*this);
    const PathSelectStatus whole = WholePath(index);
    TQHistoryData* step = new (std::nothrow) TQHistoryData();
    if (!step) {
        fresh->Release();
        return 2;
    }
    step->changesDocument = true;
    int32_t result = ReplaceSubLayer(index.layer, index.subLayer, fresh, step, false, nullptr);
    // The object is still used below for its bounds, so this relies on ReplaceSubLayer having put
    // it into the layer with a reference of its own.
    fresh->Release();
    if (result != 0) {
        delete step;
        return result;
    }
    if (step->undoProcs.GetCount() > 0) {
        if (auto* r = dynamic_cast<EditSubLayerDocumentHistoryProc*>(step->undoProcs[0])) r->selection = before;
    }
    if (step->redoProcs.GetCount() > 0) {
        if (auto* r = dynamic_cast<EditSubLayerDocumentHistoryProc*>(step->redoProcs[step->redoProcs.GetCount() - 1]))
            r->selection = whole;
    }
    result = RenderPathObject(index.layer, index.subLayer, true, nullptr, false);
    // Nothing to draw is no failure; left at -1, the value would make PushOrRollBack treat the
    // swap as failed and take it back.
    if (result == -1) result = 0;
    VMRect area;
    fresh->GetContentBounds(area, true, false);
    MarkLastRecords(step, area);
    result = PushOrRollBack(step, result);
    // Needed in both outcomes: the object at this index was exchanged, and after a failure
    // exchanged back, so the selection is made anew by index.
    SelectSubLayer(index.layer, index.subLayer, false, true, true, false, true);
    pathSelection = result == 0 ? whole : before;
    return result;
}

int32_t DocumentWindow::ApplyColorToPathFill(bool drawing)
{
    if (toolInProgress != kToolIdle || !IsCurrentPathSelected() || !currentPathObject->IsFilled()) return -1;
    PathObject& path = *currentPathObject;
    uint32_t drawColor = 0, backColor = 0;
    shell->GetColors(drawColor, backColor);
    const uint32_t fill = drawing ? drawColor : backColor;
    const bool second = path.fillKind == kPathFillGradient && (path.backColor >> 24) != 0;
    const uint32_t other = ((drawing ? backColor : drawColor) & 0x00ffffffu) | 0xff000000u;
    // The second colour counts only for a gradient that uses one, and is compared without its top
    // byte, which is a flag. A stored 0x80336699 therefore equals 0xff336699, and no step is made
    // for it.
    if (path.fillColor == fill && (!second || (path.backColor & 0x00ffffffu) == (other & 0x00ffffffu))) return -1;
    if (!FinishPendingEdits()) return -1;
    const PathLayerIndex index = currentPathIndex;
    PathFillHistoryProc* before = nullptr;
    PathFillHistoryProc* after = nullptr;
    if (!PathFillHistoryProc::MakePair(this, index.layer, index.subLayer, path, before, after)) return 2;
    // Both records start with the path's present settings. The undo keeps the user's former
    // selection, and the redo selects the whole path and carries the changed colours.
    before->status = UndoSelection(*this);
    after->status = WholePath(index);
    after->fillColor = fill;
    if (second) after->backColor = other;
    return ApplyAndPush(*this, before, after, nullptr, nullptr);
}

int32_t DocumentWindow::GetColorFromPathFill(bool drawing)
{
    if (toolInProgress != kToolIdle || !IsCurrentPathSelected() || !currentPathObject->IsFilled()) return -1;
    pathorderfill::PutFillColours(*this, *currentPathObject, drawing);
    return 0;
}

int32_t DocumentWindow::GetPathFillSettings()
{
    int32_t sub = -1;
    PathObject* path = FillTarget(*this, sub);
    if (!path) return -1;
    // A tile fill gives its brush to the brush settings and the bar the
    // type "タイル(描画色)"; every other kind the type "描画色".
    const bool tile = path->fillKind == kPathFillTile;
    // The bar is told a type by kind alone, 2 for a tile and 0 for the rest. Whether the fill once
    // came from the background colour is not kept in the path, so its colour goes into the active
    // slot instead.
    shell->SetPathFillOptions(tile ? 2 : 0, path->fillArea);
    if (tile && path->GetFillBrush()) shell->LoadBrushSettings(*path->GetFillBrush());
    shell->SetActiveColor(path->fillColor);
    return 0;
}

int32_t DocumentWindow::GetPathGradientSettings()
{
    int32_t sub = -1;
    PathObject* path = FillTarget(*this, sub);
    if (!path || path->fillKind != kPathFillGradient) return -1;
    const bool useBack = (path->backColor >> 24) != 0;
    shell->SetPathFillOptions(-1, path->fillArea);
    shell->SetActiveColor(path->fillColor);
    if (useBack) shell->SetOtherColor(path->backColor | 0xff000000u);
    // An opacity outside 0..100 keeps the bar's.
    shell->SetGradientOptions(path->gradientType, path->startOpacity, useBack, path->endOpacity, path->reverse);
    return 0;
}

int32_t DocumentWindow::ApplyPathFillSettings()
{
    int32_t sub = -1;
    PathObject* path = FillTarget(*this, sub);
    if (!path) return -1;
    if (!FinishPendingEdits()) return -1;
    ToolBarOptions bar;
    shell->GetToolOptions(kToolBucket, shell->GetToolBarMode(), bar);
    // The bar's type and area are checked before a brush or record is made, so an unusable setting
    // returns -1 with nothing to free.
    const int32_t type = bar.pathFillKind;
    if (type < 0 || type >= kPathFillTypeCount || bar.pathFillArea < 0 || bar.pathFillArea >= kPathFillAreaCount)
        return -1;
    PathBrushObject* tile = type >= 2 ? CreatePathBrush(2, true) : nullptr;
    uint32_t drawColor = 0, backColor = 0;
    shell->GetColors(drawColor, backColor);
    PathFillHistoryProc* before = nullptr;
    PathFillHistoryProc* after = nullptr;
    if (!PathFillHistoryProc::MakePair(this, currentLayer, sub, *path, before, after)) {
        if (tile) tile->Release();
        return 2;
    }
    // Types 0 to 3 read as in ChangePathFill: type 3 gives a tile in the background colour. The
    // path object is not replaced here; the changed settings travel in the after record.
    after->fillKind = type >= 2 ? kPathFillTile : kPathFillSolid;
    after->fillArea = bar.pathFillArea;
    after->fillColor = type == 1 || type == 3 ? backColor : drawColor;
    after->SetBrush(tile);
    // The record has been given the brush by now, so the reference from CreatePathBrush is
    // returned here, as on the error path above.
    if (tile) tile->Release();
    const PathSelectStatus whole(currentLayer, sub, -1, kPathPartWhole, 0.0);
    before->status = whole;
    after->status = whole;
    return PushFill(*this, before, after);
}

int32_t DocumentWindow::ApplyPathGradientSettings()
{
    int32_t sub = -1;
    PathObject* path = FillTarget(*this, sub);
    if (!path || path->fillKind != kPathFillGradient) return -1;
    if (!FinishPendingEdits()) return -1;
    const int32_t mode = shell->GetToolBarMode();
    ToolBarOptions bar;
    shell->GetToolOptions(kToolGradient, mode, bar);
    uint32_t drawColor = 0, backColor = 0;
    shell->GetColors(drawColor, backColor);
    PathFillHistoryProc* before = nullptr;
    PathFillHistoryProc* after = nullptr;
    if (!PathFillHistoryProc::MakePair(this, currentLayer, sub, *path, before, after)) return 2;
    // The settings go into the after record only: the path changes when
    // the step applies.
    if (bar.pathFillArea >= 0 && bar.pathFillArea < kPathFillAreaCount) after->fillArea = bar.pathFillArea;
    after->fillColor = drawColor;
    // The bar's gradient kind is read in modes 0 and 1 only; in other modes, or for a kind outside
    // the known range, the type becomes 0.
    const int32_t kind = mode == 0 || mode == 1 ? bar.gradientKind : 0;
    after->gradientType = kind >= 0 && kind < kPathGradientTypeCount ? kind : 0;
    after->startOpacity = bar.gradientOpacityA;
    // The colour is stored even when it is not used, with the top byte telling which: 0xff336699
    // becomes 0x00336699 when the bar's background option is off, and GetPathGradientSettings
    // reads that back as not in use.
    after->backColor = (backColor & 0x00ffffffu) | (bar.gradientUseBackColor ? 0xff000000u : 0u);
    after->endOpacity = bar.gradientOpacityB;
    after->reverse = bar.gradientReverse;
    const PathSelectStatus whole(currentLayer, sub, -1, kPathPartWhole, 0.0);
    before->status = whole;
    after->status = whole;
    return PushFill(*this, before, after);
}

bool DocumentWindow::CanInsertPathIntersections()
{
    // A hidden current layer is no target layer: its path would find no
    // vertex for its anchors.
    return IsCurrentPathSelected() && layers[currentLayer]->visible;
}
