// DocumentWindow: the Path menu's commands on the path selection (the
// selection tools' mode): the selected control points of the current path
// layer, over every visible path at once.
//
// The commands that change paths share one skeleton (SelectionWalk): the
// work is collected first (nothing to change: -1, nothing touched), the
// pending edits are finished, then each path is changed in sub-layer order
// with its records going into one step (the restore records of the later
// paths in front); a failure in the middle of the walk rolls the paths
// changed before it back and drops the step, and the step that is kept
// redraws the whole touched area once, after its last record.
#include "docwindow/DocumentWindow.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <initializer_list>

#include <new>

#include "core/TQMainHeap.h"
#include "core/io/TQMemoryFile.h"
#include "docwindow/exchange/ClipboardBlockData.h"
#include "docwindow/DocumentHistory.h"
#include "docwindow/DocumentHistoryPath.h"
#include "docwindow/DocumentWindowPathCommands_p.h"
#include "docwindow/geometry/CanvasArea.h"
#include "document/BrushPressObject.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathObject.h"
#include "paths/PathSplitCuts.h"
#include "raster/geometry/TQPolynomial.h"

using namespace pathcommands;

namespace {

typedef TQHeapArray<PathCPCommandHist> CommandList;
typedef TQHeapArray<PathCPDataHist> DataList;
typedef TQHeapArray<PathCPIndexHist> IndexList;

bool AddData(DataList& list, int32_t index, const PathCPData& point, const PathCP& cp)
{
    PathCPDataHist h;
    h.index = index;
    h.cp.CopyFrom(cp, false);
    h.selected = point.selected;
    return list.Add(h) >= 0;
}

// The current path layer: the current layer when it is an unconverted path
// layer.
LayerObjectPath* CurrentPathLayer(DocumentWindow& d)
{
    if (d.currentLayer < 0 || d.currentLayer >= d.layers.GetCount()) return nullptr;
    LayerObject* layer = d.layers[d.currentLayer];
    if (!layer || !layer->IsPathLayer(false)) return nullptr;
    return dynamic_cast<LayerObjectPath*>(layer);
}

// The current path layer when it holds selected points.
LayerObjectPath* SelectedPathLayer(DocumentWindow& d)
{
    LayerObjectPath* layer = CurrentPathLayer(d);
    return layer && layer->selectedCount > 0 ? layer : nullptr;
}

// Calls visit (sub-layer, path) for every visible path holding selected
// points, bottom up.
template <typename F>
void ForSelectedPaths(LayerObjectPath* layer, F visit)
{
    if (!layer) return;
    for (int32_t i = 0; i < layer->GetSubLayerCount(); ++i) {
        PathObject* path = layer->GetPathObject(i, false);
        if (path && path->selectedCount > 0) visit(i, *path);
    }
}

int32_t Next(const PathObject& path, int32_t j)
{
    return j + 1 < path.points.GetCount() ? j + 1 : 0;
}

// Segment j is affected by the brush and width commands: its start is
// selected and its end is selected or the point before its start is not.
bool IsAffected(const PathObject& path, int32_t j)
{
    const int32_t n = path.points.GetCount();
    const bool closed = path.IsClosed();
    if (j < 0 || j >= n || (!closed && j == n - 1) || !path.points[j].selected) return false;
    if (path.points[Next(path, j)].selected) return true;
    const bool before = j > 0 ? path.points[j - 1].selected : (closed && path.points[n - 1].selected);
    return !before;
}

// The taper of point i after the command; true when a side changed.
bool TaperSelected(const PathObject& path, int32_t i, const Taper& t, PathCP& cp)
{
    const bool closed = path.IsClosed();
    bool changed = false;
    if ((t.sides & 1) && (closed || i != 0)) changed |= TaperSide(t, cp.prevShape, cp.prevExtent);
    if ((t.sides & 2) && (closed || i != path.points.GetCount() - 1)) changed |= TaperSide(t, cp.nextShape, cp.nextExtent);
    return changed;
}

// The colour of a command: the drawing colour (33128) or the background
// colour (33129).
uint32_t SelectionColour(DocumentWindow& d, int32_t id)
{
    uint32_t active = 0, other = 0;
    d.shell->GetColors(active, other);
    return id == 33129 ? other : active;
}

// The undo records of the walk: each takes its list, also when it cannot
// be had (null). Data and index records with render set render the path
// again and flatten it; all defer their redraw to the end of the step.
EditPathCPDocumentHistoryProc* CommandsRecord(DocumentWindow& d, int32_t subLayer, CommandList* list)
{
    EditPathCPDocumentHistoryProc* r =
        list ? new (std::nothrow) EditPathCPDocumentHistoryProc(&d, d.currentLayer, subLayer, list, true) : nullptr;
    if (list && !r) delete list;
    return r;
}

EditPathCPDocumentHistoryProc* DataRecord(DocumentWindow& d, int32_t kind, int32_t subLayer, DataList* list,
                                          bool render)
{
    EditPathCPDocumentHistoryProc* r =
        list ? new (std::nothrow)
                   EditPathCPDocumentHistoryProc(&d, kind, d.currentLayer, subLayer, list, render, render, true)
             : nullptr;
    if (list && !r) delete list;
    return r;
}

EditPathCPDocumentHistoryProc* IndexRecord(DocumentWindow& d, int32_t subLayer, IndexList* list, bool render)
{
    EditPathCPDocumentHistoryProc* r =
        list ? new (std::nothrow)
                   EditPathCPDocumentHistoryProc(&d, d.currentLayer, subLayer, list, render, render, true)
             : nullptr;
    if (list && !r) delete list;
    return r;
}

// The current path and the path selection as a command on the selection
// finds them (none when the layer itself is current): the restore side of
// its step makes them current again, where its point and sub-layer records
// alone would leave the layer itself current.
PathSelectStatus SelectionToRestore(DocumentWindow& d)
{
    if (d.currentLayer < 0 || d.currentLayer >= d.layers.GetCount() || !d.layers[d.currentLayer]) {
        return PathSelectStatus();
    }
    const int32_t c = d.layers[d.currentLayer]->GetCurrentSubLayer();
    if (c < 0) return PathSelectStatus();
    const PathSelectStatus& s = d.pathSelection;
    if (s.layer == d.currentLayer && s.subLayer == c) return s;
    return PathSelectStatus(d.currentLayer, c, -1, kPathPartNone, 0.0);
}

// One command's walk over the selected paths of the current layer.
class SelectionWalk {
public:
    explicit SelectionWalk(DocumentWindow& document)
        : d(document), layer(document.currentLayer), step(new (std::nothrow) TQHistoryData()),
          selectionBefore(SelectionToRestore(document))
    {
        d.HidePathOverlays(false);
    }
    ~SelectionWalk()
    {
        delete step;
        d.ShowPathOverlay(false, -1);
    }
    SelectionWalk(const SelectionWalk&) = delete;
    SelectionWalk& operator=(const SelectionWalk&) = delete;

    // A path's point records: the redo records applied at once in order,
    // then all kept (the restore records in front, in their order). Takes
    // every record (null: memory was refused). 0, or the failure that stops
    // the walk (the path is as it was).
    int32_t Points(int32_t subLayer, std::initializer_list<EditPathCPDocumentHistoryProc*> back,
                   std::initializer_list<EditPathCPDocumentHistoryProc*> forth)
    {
        bool complete = step != nullptr;
        for (EditPathCPDocumentHistoryProc* r : back) complete = complete && r;
        for (EditPathCPDocumentHistoryProc* r : forth) complete = complete && r;
        auto drop = [&]() {
            for (EditPathCPDocumentHistoryProc* r : back) delete r;
            for (EditPathCPDocumentHistoryProc* r : forth) delete r;
        };
        auto restore = [&]() {
            for (EditPathCPDocumentHistoryProc* r : back) Apply(*r);
        };
        if (!complete) {
            drop();
            return 2;
        }
        LayerObject* owner = d.layers[layer];
        VMRect area;
        owner->UnionClipGroupBounds(subLayer, area);
        int32_t code = 0;
        for (EditPathCPDocumentHistoryProc* r : forth) {
            const int32_t applied = Apply(*r);
            if (applied > 0) {
                // The render failed after the points changed: this path back.
                code = applied;
                break;
            }
        }
        if (code > 0) {
            restore();
            drop();
            return code;
        }
        owner->UnionClipGroupBounds(subLayer, area);
        canvasarea::Unite(touched, area);
        int32_t front = 0, appended = 0;
        bool kept = true;
        for (EditPathCPDocumentHistoryProc* r : back) {
            if (!kept || step->AddUndoProc(r, front) < 0) {
                kept = false;
                break;
            }
            ++front;
        }
        for (EditPathCPDocumentHistoryProc* r : forth) {
            if (!kept || step->redoProcs.Add(r) < 0) {
                kept = false;
                break;
            }
            ++appended;
        }
        if (!kept) {
            // The records the step took go out again; the path goes back.
            if (front > 0) step->undoProcs.RemoveAt(0, front);
            if (appended > 0) step->redoProcs.RemoveAt(step->redoProcs.GetCount() - appended, appended);
            restore();
            drop();
            return 2;
        }
        return 0;
    }

    // A new path object in the place of sub-layer subLayer (its records in
    // the step), rendered. Takes fresh's reference. 0, or the failure that
    // stops the walk (the step's roll-back puts the old object back).
    int32_t Swap(int32_t subLayer, PathObject* fresh)
    {
        if (!step || !fresh) {
            if (fresh) fresh->Release();
            return 2;
        }
        LayerObject* owner = d.layers[layer];
        VMRect area;
        owner->UnionClipGroupBounds(subLayer, area);
        fresh->CountSelected();
        int32_t code = d.ReplaceSubLayer(layer, subLayer, fresh, step, false, &area, true);
        fresh->Release();
        if (code == 0) {
            code = d.RenderPath(layer, subLayer, true, nullptr, true);
            if (code == -1) code = 0;
        }
        owner->UnionClipGroupBounds(subLayer, area);
        canvasarea::Unite(touched, area);
        return code;
    }

    // The end of the walk: the touched area refreshed; with code 0 the step
    // pushed (its last records redraw the area), otherwise every path
    // changed so far rolled back.
    int32_t Finish(int32_t code)
    {
        if (!canvasarea::IsEmpty(touched)) {
            const int32_t refreshed = d.RefreshLayer(layer, &touched, true, true);
            if (code == 0 && refreshed > 0) code = refreshed;
        }
        TQHistoryData* taken = step;
        step = nullptr;
        if (!taken) return 2;
        if (code == 0) {
            Close(taken->undoProcs, &selectionBefore);
            Close(taken->redoProcs, nullptr);
        }
        return d.PushOrRollBack(taken, code);
    }

    // The walk's step, for the sub-layer primitives that record into it
    // (null when it could not be had).
    TQHistoryData* Step() { return step; }
    // Unites the area that sub-layers first .. first + count - 1 show now
    // with the touched area.
    void Touch(int32_t first, int32_t count)
    {
        LayerObject* owner = d.layers[layer];
        VMRect area;
        for (int32_t k = 0; k < count; ++k) owner->UnionClipGroupBounds(first + k, area);
        canvasarea::Unite(touched, area);
    }

private:
    // A point record's operation, its render deferred to the end of the
    // walk.
    int32_t Apply(EditPathCPDocumentHistoryProc& r)
    {
        int32_t code = -1;
        switch (r.kind) {
        case EditPathCPDocumentHistoryProc::kInsert:
            code = d.InsertPathCPs(layer, r.subLayerIndex, r.points, r.render, r.refresh, nullptr, true);
            break;
        case EditPathCPDocumentHistoryProc::kDelete:
            code = d.DeletePathCPs(layer, r.subLayerIndex, r.indexes, r.render, r.refresh, nullptr, true);
            break;
        case EditPathCPDocumentHistoryProc::kReplace:
            code = d.ReplacePathCPs(layer, r.subLayerIndex, r.points, r.render, r.refresh, nullptr, true);
            break;
        case EditPathCPDocumentHistoryProc::kCommands:
            code = d.ApplyPathCPCommands(layer, r.subLayerIndex, r.commands, true, true, nullptr, true);
            break;
        default: break;
        }
        return code == -1 ? 0 : code;
    }
    // The last record of a list redraws the whole touched area and, on
    // the restore side, makes the current path of before current again
    // (selection, when valid).
    void Close(TQHistoryList<TQHistoryProc*>& list, const PathSelectStatus* selection)
    {
        if (list.GetCount() == 0) return;
        TQHistoryProc* last = list[list.GetCount() - 1];
        const bool select = selection && selection->IsValid();
        if (EditPathCPDocumentHistoryProc* points = dynamic_cast<EditPathCPDocumentHistoryProc*>(last)) {
            points->noRedraw = false;
            points->redraw = touched;
            if (select) points->selection = *selection;
        } else if (EditSubLayerDocumentHistoryProc* object = dynamic_cast<EditSubLayerDocumentHistoryProc*>(last)) {
            object->option = 1;
            object->rect = touched;
            if (select) object->selection = *selection;
        }
    }

    DocumentWindow& d;
    int32_t layer;
    TQHistoryData* step;
    VMRect touched;
    PathSelectStatus selectionBefore;
};

// One walk over the selected paths bottom up: change(walk, sub-layer,
// path) changes one path and answers 0 or the failure that stops the walk.
template <typename F>
int32_t WalkSelectedPaths(DocumentWindow& d, F change)
{
    SelectionWalk walk(d);
    int32_t code = 0;
    ForSelectedPaths(CurrentPathLayer(d), [&](int32_t i, PathObject& path) {
        if (code == 0) code = change(walk, i, path);
    });
    return walk.Finish(code);
}

// A command pair per selected path: entries(path, undo, redo) fills the two
// lists of one path (false: memory refused); paths without entries are left
// out. -1 when no path had any.
template <typename F>
int32_t RunPairs(DocumentWindow& d, F entries)
{
    return WalkSelectedPaths(d, [&](SelectionWalk& walk, int32_t i, PathObject& path) -> int32_t {
        CommandList* undo = new (std::nothrow) CommandList(GetMainHeap());
        CommandList* redo = new (std::nothrow) CommandList(GetMainHeap());
        const bool built = undo && redo && entries(path, *undo, *redo);
        if (!built || undo->GetCount() == 0) {
            delete undo;
            delete redo;
            return built ? 0 : 2;
        }
        return walk.Points(i, {CommandsRecord(d, i, undo)}, {CommandsRecord(d, i, redo)});
    });
}

} // namespace

bool DocumentWindow::HasPathSelection(bool includeGroup)
{
    LayerObjectPath* layer = CurrentPathLayer(*this);
    if (!layer) return false;
    if (layer->selectedCount > 0) return true;
    const int32_t group = layer->GetGroupId();
    if (!includeGroup || group <= 0) return false;
    for (int32_t i = 0; i < layers.GetCount(); ++i) {
        if (i == currentLayer || !layers[i] || !layers[i]->IsPathLayer(false)) continue;
        LayerObjectPath* other = dynamic_cast<LayerObjectPath*>(layers[i]);
        if (other && other->GetGroupId() == group && other->selectedCount > 0) return true;
    }
    return false;
}

bool DocumentWindow::CanHideUnselectedPaths()
{
    LayerObjectPath* layer = SelectedPathLayer(*this);
    if (!layer) return false;
    for (int32_t i = 0; i < layer->GetSubLayerCount(); ++i) {
        PathObject* path = layer->GetPathObject(i, false);
        if (path && path->selectedCount == 0) return true;
    }
    return false;
}

bool DocumentWindow::HasClosedPathInSelection()
{
    bool found = false;
    ForSelectedPaths(SelectedPathLayer(*this), [&](int32_t, PathObject& path) { found |= path.IsClosed(); });
    return found;
}

bool DocumentWindow::HasFilledPathInSelection()
{
    bool found = false;
    ForSelectedPaths(SelectedPathLayer(*this), [&](int32_t, PathObject& path) { found |= path.IsFilled(); });
    return found;
}

int32_t DocumentWindow::ClearPathSelection()
{
    LayerObjectPath* current = CurrentPathLayer(*this);
    if (toolInProgress != -1 || !current) return -1;
    FinishPendingEdits();
    HidePathOverlays(false);
    const int32_t group = current->GetGroupId();
    for (int32_t i = 0; i < layers.GetCount(); ++i) {
        if (!layers[i] || !layers[i]->IsPathLayer(false)) continue;
        LayerObjectPath* layer = dynamic_cast<LayerObjectPath*>(layers[i]);
        if (!layer || layer->selectedCount <= 0) continue;
        if (i == currentLayer || (group > 0 && layer->GetGroupId() == group)) layer->DeselectAll();
    }
    ShowPathOverlay(false, -1);
    return 0;
}

// ---------------------------------------------------------------------------
// Copy and cut

int32_t DocumentWindow::CopyPathSelection(bool cut)
{
    LayerObjectPath* layer = SelectedPathLayer(*this);
    if (!layer) return -1;
    FinishPendingEdits();
    // The selected paths' records as the private block of kind 5.
    TQArray<int32_t> list;
    bool listed = true;
    ForSelectedPaths(layer, [&](int32_t i, PathObject&) { listed = listed && list.Add(i) >= 0; });
    TQMemoryFile file;
    if (!listed || !file.Create(8192, false)) return 2;
    if (!layer->WriteSubLayers(&file, &list) || file.HasWriteFailed()) return 2;
    const int64_t size = file.GetSize();
    if (size < 0 || size > INT32_MAX - 8) return 2;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, static_cast<size_t>(size) + 8);
    if (!block) return 5;
    uint8_t* bytes = static_cast<uint8_t*>(GlobalLock(block));
    if (!bytes) {
        GlobalFree(block);
        return 5;
    }
    const int32_t header[2] = {kClipboardKindPathObjects, static_cast<int32_t>(size)};
    memcpy(bytes, header, sizeof header);
    if (size > 0) memcpy(bytes + 8, file.GetBuffer(), static_cast<size_t>(size));
    GlobalUnlock(block);
    if (!shell->CommitClipboard(block, -1)) return 5;
    shell->EnableCommand(kCommandPaste, true);
    if (!cut) return 0;

    // Cut: the selected paths removed bottom up, one step that redraws the
    // whole area once.
    TQHistoryData* step = new (std::nothrow) TQHistoryData();
    if (!step) return 2;
    HidePathOverlays(false);
    VMRect touched;
    int32_t code = 0;
    for (int32_t i = 0; i < layer->GetSubLayerCount() && code == 0;) {
        PathObject* path = layer->GetPathObject(i, false);
        if (!path || path->selectedCount <= 0) {
            ++i;
            continue;
        }
        VMRect area;
        layer->UnionClipGroupBounds(i, area);
        code = RemoveSubLayer(currentLayer, i, step, false, nullptr, true);
        canvasarea::Unite(touched, area);
    }
    if (!canvasarea::IsEmpty(touched)) {
        const int32_t refreshed = RefreshLayer(currentLayer, &touched, true, true);
        if (code == 0 && refreshed > 0) code = refreshed;
    }
    if (code == 0) {
        for (TQHistoryList<TQHistoryProc*>* records : {&step->undoProcs, &step->redoProcs}) {
            if (records->GetCount() == 0) continue;
            EditSubLayerDocumentHistoryProc* last =
                static_cast<EditSubLayerDocumentHistoryProc*>((*records)[records->GetCount() - 1]);
            last->option = 1;
            last->rect = touched;
        }
    }
    code = PushOrRollBack(step, code);
    ShowPathOverlay(false, -1);
    return code;
}

// ---------------------------------------------------------------------------
// Brush, width, colour and taper

bool DocumentWindow::CanApplyBrushToPathSelection()
{
    LayerObjectPath* layer = SelectedPathLayer(*this);
    if (!layer) return false;
    PathBrushObject* brush = CreatePathBrush(-1, false);
    if (!brush) return false;
    bool differs = false;
    ForSelectedPaths(layer, [&](int32_t, PathObject& path) {
        for (int32_t j = 0; j < path.points.GetCount(); ++j) {
            if (IsAffected(path, j) && path.points[j].cp.brush != brush) differs = true;
        }
    });
    brush->Release();
    return differs;
}

int32_t DocumentWindow::ApplyBrushToPathSelection()
{
    if (toolInProgress != -1 || !CanApplyBrushToPathSelection()) return -1;
    PathBrushObject* brush = CreatePathBrush(-1, false);
    if (!brush) return -1;
    FinishPendingEdits();
    AddPathBrushToPool(brush);
    const int32_t result = RunPairs(*this, [&](PathObject& path, CommandList& undo, CommandList& redo) {
        for (int32_t j = 0; j < path.points.GetCount(); ++j) {
            PathBrushObject* old = path.points[j].cp.brush;
            if (!IsAffected(path, j) || old == brush) continue;
            PathCPCommandHist before, after;
            before.index = after.index = j;
            before.command = after.command = 33127;
            before.SetBrush(old);
            after.SetBrush(brush);
            if (undo.Add(before) < 0 || redo.Add(after) < 0) return false;
        }
        return true;
    });
    brush->Release();
    return result;
}

bool DocumentWindow::CanGetBrushFromPathSelection()
{
    bool found = false;
    ForSelectedPaths(SelectedPathLayer(*this), [&](int32_t, PathObject& path) {
        for (int32_t j = 0; j < path.points.GetCount(); ++j) {
            if (IsAffected(path, j) && path.points[j].cp.brush) found = true;
        }
    });
    return found;
}

int32_t DocumentWindow::GetBrushFromPathSelection()
{
    LayerObjectPath* layer = SelectedPathLayer(*this);
    if (toolInProgress != -1 || !layer) return -1;
    FinishPendingEdits();
    // Each selected path's first affected segment with a brush: the last
    // path that has one decides.
    ForSelectedPaths(layer, [&](int32_t, PathObject& path) {
        for (int32_t j = 0; j < path.points.GetCount(); ++j) {
            if (IsAffected(path, j) && path.points[j].cp.brush) {
                shell->LoadBrushSettings(*path.points[j].cp.brush);
                return;
            }
        }
    });
    return 0;
}

bool DocumentWindow::CanScalePathSelectionWidth(int32_t commandId)
{
    const double factor = WidthFactor(commandId);
    bool changes = false;
    ForSelectedPaths(SelectedPathLayer(*this), [&](int32_t, PathObject& path) {
        for (int32_t j = 0; j < path.points.GetCount(); ++j) {
            if (IsAffected(path, j) && WidthChanges(path.points[j].cp.brush, factor)) changes = true;
        }
    });
    return changes;
}

int32_t DocumentWindow::ScalePathSelectionWidth(int32_t commandId)
{
    if (toolInProgress != -1 || !CanScalePathSelectionWidth(commandId)) return -1;
    const double factor = WidthFactor(commandId);
    FinishPendingEdits();
    return RunPairs(*this, [&](PathObject& path, CommandList& undo, CommandList& redo) {
        for (int32_t j = 0; j < path.points.GetCount(); ++j) {
            PathBrushObject* old = path.points[j].cp.brush;
            if (!IsAffected(path, j) || !WidthChanges(old, factor)) continue;
            PathBrushObject* resized = ResizePathBrush(0, factor, old);
            if (!resized) return false;
            PathCPCommandHist before, after;
            before.index = after.index = j;
            before.command = after.command = commandId;
            before.SetBrush(old);
            after.SetBrush(resized);
            resized->Release();
            if (undo.Add(before) < 0 || redo.Add(after) < 0) return false;
        }
        return true;
    });
}

bool DocumentWindow::CanApplyColorToPathSelection(int32_t commandId)
{
    if (commandId != 33128 && commandId != 33129) return false;
    const uint32_t colour = SelectionColour(*this, commandId);
    bool differs = false;
    ForSelectedPaths(SelectedPathLayer(*this), [&](int32_t, PathObject& path) {
        for (int32_t j = 0; j < path.points.GetCount(); ++j) {
            if (path.points[j].selected && path.points[j].cp.color != colour) differs = true;
        }
    });
    return differs;
}

int32_t DocumentWindow::ApplyColorToPathSelection(int32_t commandId)
{
    if (toolInProgress != -1 || !CanApplyColorToPathSelection(commandId)) return -1;
    const uint32_t colour = SelectionColour(*this, commandId);
    FinishPendingEdits();
    return RunPairs(*this, [&](PathObject& path, CommandList& undo, CommandList& redo) {
        for (int32_t j = 0; j < path.points.GetCount(); ++j) {
            const uint32_t old = path.points[j].cp.color;
            if (!path.points[j].selected || old == colour) continue;
            PathCPCommandHist before, after;
            before.index = after.index = j;
            before.command = after.command = commandId;
            PutColour(before, old);
            PutColour(after, colour);
            if (undo.Add(before) < 0 || redo.Add(after) < 0) return false;
        }
        return true;
    });
}

int32_t DocumentWindow::GetColorFromPathSelection(int32_t commandId)
{
    LayerObjectPath* layer = SelectedPathLayer(*this);
    if (toolInProgress != -1 || !layer) return -1;
    FinishPendingEdits();
    // Each selected path's first selected point: the last path decides.
    ForSelectedPaths(layer, [&](int32_t, PathObject& path) {
        for (int32_t j = 0; j < path.points.GetCount(); ++j) {
            if (!path.points[j].selected) continue;
            if (commandId == 33131) {
                shell->SetOtherColor(path.points[j].cp.color);
            } else {
                shell->SetActiveColor(path.points[j].cp.color);
            }
            return;
        }
    });
    return 0;
}

bool DocumentWindow::CanSetPathSelectionPressure(int32_t commandId)
{
    const Taper t = TaperOf(commandId);
    if (t.sides == 0) return false;
    bool changes = false;
    ForSelectedPaths(SelectedPathLayer(*this), [&](int32_t, PathObject& path) {
        for (int32_t j = 0; j < path.points.GetCount(); ++j) {
            if (!path.points[j].selected) continue;
            PathCP cp;
            cp.CopyFrom(path.points[j].cp, false);
            if (TaperSelected(path, j, t, cp)) changes = true;
        }
    });
    return changes;
}

int32_t DocumentWindow::SetPathSelectionPressure(int32_t commandId)
{
    if (toolInProgress != -1 || !CanSetPathSelectionPressure(commandId)) return -1;
    const Taper t = TaperOf(commandId);
    FinishPendingEdits();
    return RunPairs(*this, [&](PathObject& path, CommandList& undo, CommandList& redo) {
        for (int32_t j = 0; j < path.points.GetCount(); ++j) {
            if (!path.points[j].selected) continue;
            const PathCP& old = path.points[j].cp;
            PathCP cp;
            cp.CopyFrom(old, false);
            if (!TaperSelected(path, j, t, cp)) continue;
            PathCPCommandHist before, after;
            before.index = after.index = j;
            before.command = after.command = commandId;
            PutTaper(before, old);
            PutTaper(after, cp);
            if (undo.Add(before) < 0 || redo.Add(after) < 0) return false;
        }
        return true;
    });
}

// ---------------------------------------------------------------------------
// Control points: handle and segment types, inserting points

namespace {

// Segment j is selected: its start and its end are (on an open path the
// last point has no segment).
bool IsSelectedSegment(const PathObject& path, int32_t j)
{
    const int32_t n = path.points.GetCount();
    if (j < 0 || j >= n || (!path.IsClosed() && j == n - 1)) return false;
    return path.points[j].selected && path.points[Next(path, j)].selected;
}

// Point j of the path takes the handle type: selected, no end point of an
// open path, another type.
bool TakesHandleType(const PathObject& path, int32_t j, int32_t type)
{
    const PathCPData& point = path.points[j];
    return point.selected && !path.IsEndPoint(j) && point.cp.handleType != type;
}

// Segment j is selected and has another straight flag.
bool TakesSegmentType(const PathObject& path, int32_t j, bool straight)
{
    return IsSelectedSegment(path, j) && path.points[j].cp.straight != straight;
}

// Some point j of a selected path answers test (path, j).
template <typename F>
bool AnyPoint(DocumentWindow& d, F test)
{
    bool found = false;
    ForSelectedPaths(SelectedPathLayer(d), [&](int32_t, PathObject& path) {
        for (int32_t j = 0; j < path.points.GetCount() && !found; ++j) found = test(path, j);
    });
    return found;
}

// The old and new snapshots of a path's changed points, each point once.
struct Snapshots {
    Snapshots() : before(new (std::nothrow) DataList(GetMainHeap())), after(new (std::nothrow) DataList(GetMainHeap()))
    {
    }
    ~Snapshots()
    {
        delete before;
        delete after;
    }
    Snapshots(const Snapshots&) = delete;
    Snapshots& operator=(const Snapshots&) = delete;

    // Point j's new snapshot, recorded on first use; null when memory was
    // refused.
    PathCP* At(const PathObject& path, int32_t j)
    {
        if (!before || !after) return nullptr;
        for (int32_t k = 0; k < after->GetCount(); ++k) {
            if ((*after)[k].index == j) return &(*after)[k].cp;
        }
        if (!AddData(*before, j, path.points[j], path.points[j].cp) ||
            !AddData(*after, j, path.points[j], path.points[j].cp)) {
            return nullptr;
        }
        return &(*after)[after->GetCount() - 1].cp;
    }
    bool Empty() const { return !after || after->GetCount() == 0; }
    // The lists go to their records.
    DataList* TakeBefore()
    {
        DataList* list = before;
        before = nullptr;
        return list;
    }
    DataList* TakeAfter()
    {
        DataList* list = after;
        after = nullptr;
        return list;
    }

    DataList* before;
    DataList* after;
};

// A snapshot pair per selected path: change(path, snapshots) records the
// points it changes (false: memory refused); paths without any are left
// out. Both records render the path again.
template <typename F>
int32_t RunReplacements(DocumentWindow& d, F change)
{
    return WalkSelectedPaths(d, [&](SelectionWalk& walk, int32_t i, PathObject& path) -> int32_t {
        Snapshots shots;
        if (!shots.before || !shots.after || !change(path, shots)) return 2;
        if (shots.Empty()) return 0;
        return walk.Points(i, {DataRecord(d, EditPathCPDocumentHistoryProc::kReplace, i, shots.TakeBefore(), true)},
                           {DataRecord(d, EditPathCPDocumentHistoryProc::kReplace, i, shots.TakeAfter(), true)});
    });
}

TQVector2Dbl Wide(const TQVector2& v)
{
    return TQVector2Dbl(v.x, v.y);
}

TQVector2 Narrow(const TQVector2Dbl& v)
{
    return TQVector2(static_cast<float>(v.x), static_cast<float>(v.y));
}

} // namespace

bool DocumentWindow::CanSetPathSelectionHandleType(int32_t type)
{
    if (type < kPathHandleSymmetric || type > kPathHandleSharp) return false;
    return AnyPoint(*this, [&](const PathObject& path, int32_t j) { return TakesHandleType(path, j, type); });
}

int32_t DocumentWindow::SetPathSelectionHandleType(int32_t type)
{
    if (toolInProgress != -1 || !CanSetPathSelectionHandleType(type)) return -1;
    FinishPendingEdits();
    return RunReplacements(*this, [&](PathObject& path, Snapshots& shots) {
        const int32_t n = path.points.GetCount();
        for (int32_t j = 0; j < n; ++j) {
            if (!TakesHandleType(path, j, type)) continue;
            PathCP* changed = shots.At(path, j);
            if (!changed) return false;
            changed->SetHandleType(static_cast<int8_t>(type), &path.points[j > 0 ? j - 1 : n - 1].cp,
                                   &path.points[Next(path, j)].cp);
        }
        return true;
    });
}

bool DocumentWindow::CanSetPathSelectionSegmentType(bool straight)
{
    return AnyPoint(*this, [&](const PathObject& path, int32_t j) { return TakesSegmentType(path, j, straight); });
}

int32_t DocumentWindow::SetPathSelectionSegmentType(bool straight)
{
    if (toolInProgress != -1 || !CanSetPathSelectionSegmentType(straight)) return -1;
    FinishPendingEdits();
    return RunReplacements(*this, [&](PathObject& path, Snapshots& shots) {
        for (int32_t j = 0; j < path.points.GetCount(); ++j) {
            if (!TakesSegmentType(path, j, straight)) continue;
            // The segment's start, and for a curve its end with its handle
            // on the chord.
            PathCP* start = shots.At(path, j);
            if (!start) return false;
            start->straight = straight;
            if (straight) continue;
            const int32_t e = Next(path, j);
            const TQVector2 a = path.points[j].cp.anchor, z = path.points[e].cp.anchor;
            const TQVector2 third((z.x - a.x) * 0.333333f, (z.y - a.y) * 0.333333f);
            start->nextHandle = TQVector2(a.x + third.x, a.y + third.y);
            PathCP* end = shots.At(path, e);
            if (!end) return false;
            end->prevHandle = TQVector2(z.x - third.x, z.y - third.y);
        }
        return true;
    });
}

bool DocumentWindow::CanInsertPathSelectionPoints()
{
    return AnyPoint(*this, IsSelectedSegment);
}

int32_t DocumentWindow::InsertPathSelectionPoints()
{
    if (toolInProgress != -1 || !CanInsertPathSelectionPoints()) return -1;
    FinishPendingEdits();
    return WalkSelectedPaths(*this, [&](SelectionWalk& walk, int32_t i, PathObject& path) -> int32_t {
        const int32_t n = path.points.GetCount();
        int32_t k = 0;
        for (int32_t j = 0; j < n; ++j) k += IsSelectedSegment(path, j) ? 1 : 0;
        if (k == 0) return 0;
        Snapshots shots;
        DataList* inserted = new (std::nothrow) DataList(GetMainHeap());
        IndexList* indexes = new (std::nothrow) IndexList(GetMainHeap());
        bool built = shots.before && shots.after && inserted && indexes;
        // From the last segment down, so that every insert index stays valid.
        int32_t r = 0;
        for (int32_t j = n - 1; j >= 0 && built; --j) {
            if (!IsSelectedSegment(path, j)) continue;
            const int32_t e = Next(path, j);
            const PathCP& a = path.points[j].cp;
            const SegmentHalves h = SplitSegmentInHalves(a, path.points[e].cp, path.points[j].length);
            // The profile split at the first half's share of the length.
            BrushPressObject* left = nullptr;
            BrushPressObject* right = nullptr;
            if (a.pressure) a.pressure->Split(h.share, &left, &right);
            if (left) left->Acquire();
            if (right) right->Acquire();
            PathCP* end = shots.At(path, e);
            if (end) end->prevHandle = h.endPrev;
            PathCP* start = end ? shots.At(path, j) : nullptr;
            if (start) {
                start->nextHandle = h.startNext;
                start->SetPressure(left);
            }
            PathCP point;
            point.CopyFrom(a, false);  // seed, colour, brush, tapers, straight, hidden
            point.anchor = h.middle;
            point.prevHandle = h.middlePrev;
            point.nextHandle = h.middleNext;
            point.handleType = kPathHandleSmooth;
            point.SetPressure(right);
            PathCPData data;
            data.selected = true;
            built = start && AddData(*inserted, j + 1, data, point) &&
                    indexes->Add(PathCPIndexHist(j + 1 + (k - 1 - r))) >= 0;
            if (left) left->Release();
            if (right) right->Release();
            ++r;
        }
        // Room for the new points first: the insert then cannot fail
        // before it changes the path.
        if (!built || !ReservePoints(path.points, n + k)) {
            delete inserted;
            delete indexes;
            return 2;
        }
        return walk.Points(i,
                           {IndexRecord(*this, i, indexes, false),
                            DataRecord(*this, EditPathCPDocumentHistoryProc::kReplace, i, shots.TakeBefore(), true)},
                           {DataRecord(*this, EditPathCPDocumentHistoryProc::kReplace, i, shots.TakeAfter(), false),
                            DataRecord(*this, EditPathCPDocumentHistoryProc::kInsert, i, inserted, true)});
    });
}

// ---------------------------------------------------------------------------
// Deleting points

namespace {

// The profile over a run's joined segments: each segment's profile scaled
// into its share of the joined length and shifted to its place, positions
// snapped to the ends; an entry repeating the one before it (both within
// 0.0001) is left out. Null without entries or when every value is 0.9999
// or more. One reference for the caller.
BrushPressObject* ConcatenateProfiles(const PathObject& path, const TQArray<int32_t>& starts, double total)
{
    BrushPressObject* joined = new (std::nothrow) BrushPressObject();
    if (!joined) return nullptr;
    joined->Acquire();
    double at = 0.0;
    bool effect = false;
    for (int32_t s = 0; s < starts.GetCount(); ++s) {
        const PathCPData& point = path.points[starts[s]];
        const double share = total > 0.0 ? point.length / total : 0.0;
        const BrushPressObject* profile = point.cp.pressure;
        for (int32_t e = 0; profile && e < profile->points.GetCount(); ++e) {
            double position = at + profile->points[e].position * share;
            if (position < 0.0001) position = 0.0;
            if (position > 0.9999) position = 1.0;
            const float value = profile->points[e].value;
            const int32_t count = joined->points.GetCount();
            if (e == 0 && count > 0 && fabs(joined->points[count - 1].position - position) < 0.0001 &&
                fabs(joined->points[count - 1].value - value) < 0.0001) {
                continue;
            }
            if (joined->points.Add(BrushPressData(static_cast<float>(position), value)) < 0) {
                joined->Release();
                return nullptr;
            }
            effect |= value < 0.9999f;
        }
        at += share;
    }
    if (!effect) {
        joined->Release();
        return nullptr;
    }
    return joined;
}

// A run of several points b .. e deleted between i and k: one cubic
// fitted through the anchors at their shares of the joined length (at most
// eleven: the inner sample closest to the one before it goes first),
// straight when every segment was or the fit fails.
MergedSegment MergeAroundRun(const PathObject& path, int32_t i, const TQArray<int32_t>& run, int32_t k, double total)
{
    MergedSegment out;
    bool straight = path.points[i].cp.straight;
    for (int32_t r = 0; r < run.GetCount(); ++r) straight = straight && path.points[run[r]].cp.straight;
    out.straight = true;
    if (straight) return out;
    TQArray<TQVector2Dbl> samples;
    TQArray<double> parameters;
    double along = 0.0;
    bool listed = samples.Add(Wide(path.points[i].cp.anchor)) >= 0 && parameters.Add(0.0) >= 0;
    along += path.points[i].length;
    for (int32_t r = 0; r < run.GetCount() && listed; ++r) {
        listed = samples.Add(Wide(path.points[run[r]].cp.anchor)) >= 0 &&
                 parameters.Add(total > 0.0 ? along / total : 0.0) >= 0;
        along += path.points[run[r]].length;
    }
    listed = listed && samples.Add(Wide(path.points[k].cp.anchor)) >= 0 && parameters.Add(1.0) >= 0;
    if (!listed) return out;
    while (samples.GetCount() > 11) {
        int32_t drop = 1;
        for (int32_t s = 2; s < samples.GetCount() - 1; ++s) {
            if (parameters[s] - parameters[s - 1] < parameters[drop] - parameters[drop - 1]) drop = s;
        }
        samples.RemoveAt(drop, 1);
        parameters.RemoveAt(drop, 1);
    }
    TQVector2Dbl fit[4];
    if (FitBezier(samples.GetData(), samples.GetCount(), parameters.GetData(), 1.0, fit) == 0) return out;
    out.straight = false;
    out.next = Narrow(fit[1]);
    out.prev = Narrow(fit[2]);
    return out;
}

// The new snapshots of the points beside the selected runs of a path that
// keeps some of its points; false when memory was refused.
bool MergeRuns(const PathObject& path, Snapshots& shots)
{
    const int32_t n = path.points.GetCount();
    const bool closed = path.IsClosed();
    auto selected = [&](int32_t j) { return path.points[(j % n + n) % n].selected; };
    // The runs start after an unselected point (on an open path also at 0).
    for (int32_t b = 0; b < n; ++b) {
        if (!path.points[b].selected) continue;
        const bool startsRun = closed ? !selected(b - 1) : (b == 0 || !path.points[b - 1].selected);
        if (!startsRun) continue;
        TQArray<int32_t> run;
        int32_t e = b;
        if (run.Add(b) < 0) return false;
        while (closed ? selected(e + 1) && run.GetCount() < n : e + 1 < n && path.points[e + 1].selected) {
            e = (e + 1) % n;
            if (run.Add(e) < 0) return false;
        }
        const int32_t i = closed || b > 0 ? (b + n - 1) % n : -1;
        const int32_t k = closed || e < n - 1 ? (e + 1) % n : -1;
        if (i < 0 || k < 0) {
            // An end cut off: the neighbour left is the new end.
            if (k >= 0) {
                PathCP* end = shots.At(path, k);
                if (!end) return false;
                end->handleType = kPathHandleEnd;
                end->prevHandle = TQVector2(0.0f, 0.0f);
            }
            if (i >= 0) {
                PathCP* end = shots.At(path, i);
                if (!end) return false;
                end->handleType = kPathHandleEnd;
                end->SetPressure(nullptr);
                end->straight = false;
                end->nextHandle = TQVector2(0.0f, 0.0f);
            }
            continue;
        }
        MergedSegment merged;
        BrushPressObject* profile = nullptr;
        if (run.GetCount() == 1) {
            double share = 0.0;
            merged = MergeAroundPoint(path, i, b, k, &share);
            profile = BrushPressObject::Join(path.points[i].cp.pressure, path.points[b].cp.pressure, share, 1.0 - share);
            if (profile) profile->Acquire();
        } else {
            double total = path.points[i].length;
            for (int32_t r = 0; r < run.GetCount(); ++r) total += path.points[run[r]].length;
            merged = MergeAroundRun(path, i, run, k, total);
            TQArray<int32_t> starts;
            if (starts.Add(i) < 0) return false;
            for (int32_t r = 0; r < run.GetCount(); ++r) {
                if (starts.Add(run[r]) < 0) return false;
            }
            profile = ConcatenateProfiles(path, starts, total);
        }
        // The one point left of a closed path of two: a curve to itself.
        if (closed && n == 2 && merged.straight) {
            merged.straight = false;
            merged.next = merged.prev = TQVector2(0.0f, 0.0f);
        }
        PathCP* before = shots.At(path, i);
        if (before) {
            if (before->handleType != kPathHandleEnd) before->handleType = kPathHandleSharp;
            before->SetPressure(profile);
            before->straight = merged.straight;
            if (!merged.straight) before->nextHandle = merged.next;
        }
        PathCP* after = before ? shots.At(path, k) : nullptr;
        if (after) {
            if (after->handleType != kPathHandleEnd) after->handleType = kPathHandleSharp;
            if (!merged.straight) after->prevHandle = merged.prev;
        }
        if (profile) profile->Release();
        if (!after) return false;
    }
    return true;
}

} // namespace

int32_t DocumentWindow::DeletePathSelectionPoints()
{
    LayerObjectPath* layer = SelectedPathLayer(*this);
    if (toolInProgress != -1 || !layer) return -1;
    FinishPendingEdits();
    SelectionWalk walk(*this);
    int32_t code = 0;
    for (int32_t i = 0; i < layer->GetSubLayerCount() && code == 0;) {
        PathObject* path = layer->GetPathObject(i, false);
        if (!path || path->selectedCount <= 0) {
            ++i;
            continue;
        }
        const int32_t n = path->points.GetCount();
        int32_t k = 0;
        for (int32_t j = 0; j < n; ++j) k += path->points[j].selected ? 1 : 0;
        if (n - k < (path->IsClosed() ? 1 : 2)) {
            // Too few points would remain: the whole path goes, and the
            // next one comes to this index.
            walk.Touch(i, 1);
            code = RemoveSubLayer(currentLayer, i, walk.Step(), false, nullptr, true);
            continue;
        }
        Snapshots shots;
        DataList* removed = new (std::nothrow) DataList(GetMainHeap());
        IndexList* indexes = new (std::nothrow) IndexList(GetMainHeap());
        bool built = shots.before && shots.after && removed && indexes && MergeRuns(*path, shots);
        // The removed points ascending (put back in that order), their
        // indices descending (deleted in that order).
        for (int32_t j = 0; j < n && built; ++j) {
            if (path->points[j].selected) built = AddData(*removed, j, path->points[j], path->points[j].cp);
        }
        for (int32_t j = n - 1; j >= 0 && built; --j) {
            if (path->points[j].selected) built = indexes->Add(PathCPIndexHist(j)) >= 0;
        }
        if (!built) {
            delete removed;
            delete indexes;
            code = 2;
            break;
        }
        code = walk.Points(i,
                           {DataRecord(*this, EditPathCPDocumentHistoryProc::kInsert, i, removed, false),
                            DataRecord(*this, EditPathCPDocumentHistoryProc::kReplace, i, shots.TakeBefore(), true)},
                           {DataRecord(*this, EditPathCPDocumentHistoryProc::kReplace, i, shots.TakeAfter(), false),
                            IndexRecord(*this, i, indexes, true)});
        ++i;
    }
    return walk.Finish(code);
}

// ---------------------------------------------------------------------------
// Structure: open, close, split, join, reverse

int32_t DocumentWindow::OpenSelectedPaths()
{
    if (toolInProgress != -1 || !SelectedPathLayer(*this)) return -1;
    FinishPendingEdits();
    return WalkSelectedPaths(*this, [&](SelectionWalk& walk, int32_t i, PathObject& path) -> int32_t {
        if (!path.IsClosed()) return 0;
        int32_t s = 0;
        while (s < path.points.GetCount() && !path.points[s].selected) ++s;
        return walk.Swap(i, MakeOpenedPath(path, s));
    });
}

int32_t DocumentWindow::ReverseSelectedPaths()
{
    if (toolInProgress != -1 || !SelectedPathLayer(*this)) return -1;
    FinishPendingEdits();
    return WalkSelectedPaths(*this, [&](SelectionWalk& walk, int32_t i, PathObject& path) {
        return walk.Swap(i, MakeReversedPath(path));
    });
}

bool DocumentWindow::CanCloseSelectedPaths()
{
    bool found = false;
    ForSelectedPaths(SelectedPathLayer(*this), [&](int32_t, PathObject& path) { found |= !path.IsClosed(); });
    return found;
}

int32_t DocumentWindow::CloseSelectedPaths()
{
    if (toolInProgress != -1 || !SelectedPathLayer(*this)) return -1;
    FinishPendingEdits();
    const double zoom = zoomPercent / 100.0;
    return WalkSelectedPaths(*this, [&](SelectionWalk& walk, int32_t i, PathObject& path) -> int32_t {
        if (path.IsClosed()) return 0;
        // Every point selected: the ends merge; otherwise a closing segment
        // from the last point, styled after point 0's segment when point 0
        // is selected.
        const ClosingKind kind = path.points.GetCount() >= 2 && path.selectedCount >= path.points.GetCount()
                                     ? ClosingKind::kMerge
                                     : (path.points[0].selected ? ClosingKind::kJoinAtStart : ClosingKind::kJoinAtEnd);
        return walk.Swap(i, MakeClosedPath(path, kind, zoom));
    });
}

namespace {

// The selected flags of a path's points.
bool SelectedFlags(const PathObject& path, TQArray<uint8_t>& flags)
{
    const int32_t n = path.points.GetCount();
    if (!flags.SetSize(n)) return false;
    for (int32_t j = 0; j < n; ++j) flags[j] = path.points[j].selected ? 1 : 0;
    return true;
}

bool QualifiesForSplit(const PathObject& path)
{
    TQArray<uint8_t> flags;
    return SelectedFlags(path, flags) && SplitQualifies(flags.GetData(), flags.GetCount(), path.IsClosed());
}

} // namespace

bool DocumentWindow::CanSplitPathSelection()
{
    bool found = false;
    ForSelectedPaths(SelectedPathLayer(*this), [&](int32_t, PathObject& path) { found = found || QualifiesForSplit(path); });
    return found;
}

int32_t DocumentWindow::SplitPathSelection()
{
    LayerObjectPath* layer = SelectedPathLayer(*this);
    if (toolInProgress != -1 || !layer) return -1;
    FinishPendingEdits();
    SelectionWalk walk(*this);
    int32_t code = 0;
    // From the highest sub-layer down: the pieces inserted never move a
    // path still to come.
    for (int32_t i = layer->GetSubLayerCount() - 1; i >= 0 && code == 0; --i) {
        PathObject* path = layer->GetPathObject(i, false);
        if (!path || path->selectedCount <= 0) continue;
        const int32_t n = path->points.GetCount();
        TQArray<uint8_t> flags;
        TQArray<int32_t> cuts;
        if (!SelectedFlags(*path, flags) || !cuts.SetSize(n + 1)) {
            code = 2;
            break;
        }
        const bool closed = path->IsClosed();
        if (!SplitQualifies(flags.GetData(), n, closed)) continue;
        const int32_t count = FindSplitCuts(flags.GetData(), n, closed, cuts.GetData());
        if (count < 3) continue;
        // Piece p runs from cut p to cut p + 1; its points all take the
        // piece's selected state.
        TQArray<PathObject*> pieces;
        bool built = true;
        for (int32_t p = 0; p + 1 < count && built; ++p) {
            PathObject* piece = NewPathLike(*path);
            built = piece && pieces.Add(piece) >= 0;
            if (!built) {
                if (piece) piece->Release();
                break;
            }
            built = AppendRange(*piece, *path, cuts[p], cuts[p + 1]);
            if (!built) break;
            MarkEnds(*piece);
            const bool selected = SplitPieceSelected(flags.GetData(), n, closed, p);
            for (int32_t j = 0; j < piece->points.GetCount(); ++j) piece->points[j].selected = selected;
            piece->CountSelected();
        }
        // The first piece in the old one's place, the others inserted at
        // the same index (they read, upwards: the last piece, ..., the
        // first).
        if (built) {
            code = walk.Swap(i, pieces[0]);
            pieces[0] = nullptr;
        } else {
            code = 2;
        }
        int32_t inserted = 0;
        for (int32_t p = 1; p < pieces.GetCount(); ++p) {
            if (code == 0) {
                code = InsertSubLayer(currentLayer, i, pieces[p], walk.Step(), false, nullptr, false);
                if (code == 0) {
                    ++inserted;
                    code = RenderPath(currentLayer, i, true, nullptr, true);
                    if (code == -1) code = 0;
                }
            }
            pieces[p]->Release();
        }
        if (pieces.GetCount() > 0 && pieces[0]) pieces[0]->Release();
        walk.Touch(i, inserted + 1);
    }
    return walk.Finish(code);
}

namespace {

// One end of a path that the join can take.
struct JoinEnd {
    int32_t candidate = -1;
    bool first = false;  // point 0, else the last point
};

// A path that the join takes: open, two points or more, an end selected.
bool JoinCandidate(const PathObject& path)
{
    const int32_t n = path.points.GetCount();
    return !path.IsClosed() && n >= 2 && (path.points[0].selected || path.points[n - 1].selected);
}

const PathCPData& EndPoint(const PathObject& path, bool first)
{
    return path.points[first ? 0 : path.points.GetCount() - 1];
}

// A joined into B at the given ends (A's properties): A's points and B's
// others, B turned around when both ends are first or both last points;
// the joint halfway between the two ends, sharp. One reference for the
// caller; null when memory was refused.
PathObject* MakeJoinedPath(PathObject& a, bool aFirst, PathObject& b, bool bFirst)
{
    const int32_t nA = a.points.GetCount(), nB = b.points.GetCount();
    const bool reversed = aFirst == bFirst;
    PathObject* fresh = NewPathLike(a);
    if (!fresh) return nullptr;
    // B's points other than its joined end, in the order they take.
    auto appendB = [&](bool towardsEnd) -> bool {
        const int32_t from = towardsEnd ? (reversed ? nB - 1 : 0) : (reversed ? nB - 2 : 1);
        const int32_t to = towardsEnd ? (reversed ? 1 : nB - 2) : (reversed ? 0 : nB - 1);
        const int32_t stepBy = reversed ? -1 : 1;
        for (int32_t j = from; reversed ? j >= to : j <= to; j += stepBy) {
            if (!AppendPoint(*fresh, b, j)) return false;
            if (!reversed) continue;
            // Turned around: its outgoing segment is the old one between
            // the same anchors (the point before it), its profile reversed.
            PathCP& cp = fresh->points[fresh->points.GetCount() - 1].cp;
            cp.CopyFrom(b.points[j].cp, true);
            if (j > 0) cp.CopySegmentFrom(b.points[j - 1].cp, true);
        }
        return true;
    };
    bool built = true;
    if (!aFirst) built = AppendRange(*fresh, a, 0, nA - 1) && appendB(false);
    else built = appendB(true) && AppendRange(*fresh, a, 0, nA - 1);
    if (!built) {
        fresh->Release();
        return nullptr;
    }
    const int32_t at = aFirst ? nB - 1 : nA - 1;
    PathCP& joint = fresh->points[at].cp;
    const PathCP& ea = EndPoint(a, aFirst).cp;
    const PathCP& eb = EndPoint(b, bFirst).cp;
    joint.anchor = TQVector2(0.5f * (ea.anchor.x + eb.anchor.x), 0.5f * (ea.anchor.y + eb.anchor.y));
    joint.handleType = kPathHandleSharp;
    if (!aFirst) {
        // Out along B's first segment.
        joint.nextHandle = bFirst ? eb.nextHandle : eb.prevHandle;
        if (bFirst) {
            joint.CopySegmentFrom(eb, false);
        } else {
            joint.CopySegmentFrom(b.points[nB - 2].cp, true);
        }
    } else {
        joint.prevHandle = bFirst ? eb.nextHandle : eb.prevHandle;
    }
    fresh->CountSelected();
    return fresh;
}

// The sub-layers of the join's candidates, ascending; false when memory
// was refused.
bool JoinCandidates(LayerObjectPath* layer, TQArray<int32_t>& candidates)
{
    bool listed = true;
    ForSelectedPaths(layer, [&](int32_t i, PathObject& path) {
        if (JoinCandidate(path)) listed = listed && candidates.Add(i) >= 0;
    });
    return listed;
}

} // namespace

bool DocumentWindow::CanJoinSelectedPaths()
{
    int32_t count = 0;
    ForSelectedPaths(SelectedPathLayer(*this), [&](int32_t, PathObject& path) { count += JoinCandidate(path) ? 1 : 0; });
    return count >= 2;
}

int32_t DocumentWindow::JoinSelectedPaths()
{
    LayerObjectPath* layer = SelectedPathLayer(*this);
    if (toolInProgress != -1 || !layer) return -1;
    TQArray<int32_t> candidates;
    if (!JoinCandidates(layer, candidates)) return 2;
    if (candidates.GetCount() < 2) return -1;

    // The pairs: the closest selected ends of two unpaired candidates
    // first (the first found on equal distances).
    struct Pair {
        JoinEnd a, b;
    };
    TQArray<Pair> pairs;
    TQArray<uint8_t> paired;
    if (!paired.SetSize(candidates.GetCount())) return 2;
    for (int32_t c = 0; c < paired.GetCount(); ++c) paired[c] = 0;
    for (;;) {
        double best = -1.0;
        Pair found;
        for (int32_t x = 0; x < candidates.GetCount(); ++x) {
            if (paired[x]) continue;
            PathObject* a = layer->GetPathObject(candidates[x], false);
            for (int32_t y = x + 1; y < candidates.GetCount(); ++y) {
                if (paired[y]) continue;
                PathObject* b = layer->GetPathObject(candidates[y], false);
                for (bool aFirst : {true, false}) {
                    const PathCPData& ea = EndPoint(*a, aFirst);
                    if (!ea.selected) continue;
                    for (bool bFirst : {true, false}) {
                        const PathCPData& eb = EndPoint(*b, bFirst);
                        if (!eb.selected) continue;
                        const double dx = ea.cp.anchor.x - eb.cp.anchor.x, dy = ea.cp.anchor.y - eb.cp.anchor.y;
                        double distance = sqrt(dx * dx + dy * dy);
                        if (distance < 0.0001) distance = 0.0;
                        if (best < 0.0 || distance < best) {
                            best = distance;
                            found.a.candidate = x;
                            found.a.first = aFirst;
                            found.b.candidate = y;
                            found.b.first = bFirst;
                        }
                    }
                }
            }
        }
        if (best < 0.0) break;
        if (pairs.Add(found) < 0) return 2;
        paired[found.a.candidate] = paired[found.b.candidate] = 1;
    }

    FinishPendingEdits();
    SelectionWalk walk(*this);
    int32_t code = 0;
    for (int32_t p = 0; p < pairs.GetCount() && code == 0; ++p) {
        const Pair& pair = pairs[p];
        const int32_t a = candidates[pair.a.candidate];
        const int32_t b = candidates[pair.b.candidate];
        PathObject* pathA = layer->GetPathObject(a, false);
        PathObject* pathB = layer->GetPathObject(b, false);
        walk.Touch(b, 1);
        // A's place takes the joined path (rendered), B's goes.
        code = walk.Swap(a, MakeJoinedPath(*pathA, pair.a.first, *pathB, pair.b.first));
        if (code == 0) code = RemoveSubLayer(currentLayer, b, walk.Step(), false, nullptr, false);
        for (int32_t c = 0; c < candidates.GetCount(); ++c) {
            if (candidates[c] > b) --candidates[c];
        }
    }
    return walk.Finish(code);
}

// ---------------------------------------------------------------------------
// Moving the selected paths in the sub-layer order

namespace {

// The sub-layers whose path objects (hidden ones too) hold selected
// points, ascending.
bool MarkedSubLayers(LayerObjectPath* layer, TQArrayObject<int32_t>& list)
{
    if (!layer) return true;
    for (int32_t i = 0; i < layer->GetSubLayerCount(); ++i) {
        PathObject* path = layer->GetPathObject(i, true);
        if (path && path->selectedCount > 0 && list.Add(i) < 0) return false;
    }
    return true;
}

} // namespace

bool DocumentWindow::CanMovePathSelection(int32_t commandId)
{
    LayerObjectPath* layer = SelectedPathLayer(*this);
    TQArrayObject<int32_t> list;
    if (!layer || !MarkedSubLayers(layer, list)) return false;
    const int32_t k = list.GetCount();
    const int32_t highest = layer->GetSubLayerCount() - 1;
    for (int32_t m = 0; m < k; ++m) {
        // The m-th marked sub-layer (from either end) not at its place there.
        if ((commandId == 33107 || commandId == 33108) && list[m] > m) return true;
        if ((commandId == 33109 || commandId == 33110) && list[k - 1 - m] < highest - m) return true;
    }
    return false;
}

int32_t DocumentWindow::MoveSelectedPaths(int32_t commandId)
{
    if (toolInProgress != -1 || !CanMovePathSelection(commandId)) return -1;
    FinishPendingEdits();
    TQArrayObject<int32_t> list;
    if (!MarkedSubLayers(SelectedPathLayer(*this), list)) return 2;
    if (list.GetCount() == 0) return -1;
    PathCommandHistoryProc* back = new (std::nothrow) PathCommandHistoryProc(this, commandId, currentLayer, list, true, 0);
    PathCommandHistoryProc* forth =
        new (std::nothrow) PathCommandHistoryProc(this, commandId, currentLayer, list, false, 0);
    TQHistoryData* step = new (std::nothrow) TQHistoryData();
    if (!step) {
        delete back;
        delete forth;
        return 2;
    }
    if (!AddRecordPair(step, back, forth)) {
        delete step;
        return 2;
    }
    HidePathOverlays(false);
    const int32_t result = PushOrRollBack(step, forth->Apply(nullptr, 1) ? 0 : 2);
    ShowPathOverlay(false, -1);
    return result;
}

// ---------------------------------------------------------------------------
// A new layer from the selection

int32_t DocumentWindow::MakeLayerFromPathSelection()
{
    if (!SelectedPathLayer(*this)) return -1;
    FinishPendingEdits();
    const int32_t index = currentLayer;
    TQHistoryData* step = new (std::nothrow) TQHistoryData();
    if (!step) return 2;
    HidePathOverlays(false);
    // The new layer takes the source's place; the source moves up one.
    int32_t code = AddPathLayer(index, step);
    const int32_t source = index + 1;
    VMRect touched;
    if (code == 0) {
        LayerObjectPath* from = source < layers.GetCount() ? dynamic_cast<LayerObjectPath*>(layers[source]) : nullptr;
        if (!from) code = 2;
        // From the top down, each to sub-layer 0 of the new layer: the
        // paths keep their order.
        for (int32_t a = from ? from->GetSubLayerCount() - 1 : -1; a >= 0 && code == 0; --a) {
            PathObject* path = from->GetPathObject(a, false);
            if (!path || path->selectedCount <= 0) continue;
            path->Acquire();
            VMRect area;
            from->UnionClipGroupBounds(a, area);
            code = RemoveSubLayer(source, a, step, false, nullptr, false);
            if (code == 0) code = InsertSubLayer(index, 0, path, step, false, nullptr, false);
            path->Release();
            canvasarea::Unite(touched, area);
        }
    }
    if (code == 0 && !canvasarea::IsEmpty(touched)) {
        code = RefreshLayer(source, &touched, true, true);
        if (code <= 0) code = RefreshLayer(index, &touched, true, true);
        if (code < 0) code = 0;
    }
    if (code == 0) {
        // The last records that touch each layer redraw the area: the
        // source's last restore (the new layer's own goes last) and the
        // last two redo records.
        auto close = [&](TQHistoryProc* record) {
            if (EditSubLayerDocumentHistoryProc* r = dynamic_cast<EditSubLayerDocumentHistoryProc*>(record)) {
                r->option = 1;
                r->rect = touched;
            }
        };
        const int32_t undos = step->undoProcs.GetCount(), redos = step->redoProcs.GetCount();
        if (undos >= 2) close(step->undoProcs[undos - 2]);
        if (redos >= 3) {
            close(step->redoProcs[redos - 1]);
            close(step->redoProcs[redos - 2]);
        }
    }
    code = PushOrRollBack(step, code);
    ShowPathOverlay(false, -1);
    return code;
}

// ---------------------------------------------------------------------------
// Segment visibility

namespace {

// Segment j of the path exists: every point of a closed path starts one, an
// open path's last point none.
bool HasSegment(const PathObject& path, int32_t j)
{
    const int32_t n = path.points.GetCount();
    return j >= 0 && j < n && (path.IsClosed() || j < n - 1);
}

// Segment j changes when its hidden flag equals show (showing needs a hidden
// segment, hiding a shown one); selectedOnly limits it to selected segments.
bool SegmentChanges(const PathObject& path, int32_t j, bool show, bool selectedOnly)
{
    if (selectedOnly ? !IsSelectedSegment(path, j) : !HasSegment(path, j)) return false;
    return path.points[j].cp.hidden == show;
}

bool AnySegmentChanges(DocumentWindow& d, bool show, bool selectedOnly)
{
    return AnyPoint(d, [&](const PathObject& path, int32_t j) { return SegmentChanges(path, j, show, selectedOnly); });
}

// The segments' flags live on their start points: one snapshot pair per
// selected path, one step for all.
int32_t ChangeSelectedSegments(DocumentWindow& d, bool show, bool selectedOnly)
{
    if (d.toolInProgress != -1 || !AnySegmentChanges(d, show, selectedOnly)) return -1;
    d.FinishPendingEdits();
    return RunReplacements(d, [&](PathObject& path, Snapshots& shots) {
        for (int32_t j = 0; j < path.points.GetCount(); ++j) {
            if (!SegmentChanges(path, j, show, selectedOnly)) continue;
            PathCP* changed = shots.At(path, j);
            if (!changed) return false;
            changed->hidden = !show;
        }
        return true;
    });
}

} // namespace

bool DocumentWindow::CanShowPathSelectionSegments(bool show)
{
    return AnySegmentChanges(*this, show, true);
}

int32_t DocumentWindow::ShowPathSelectionSegments(bool show)
{
    return ChangeSelectedSegments(*this, show, true);
}

bool DocumentWindow::CanShowWholeSelectedPaths(bool show)
{
    return AnySegmentChanges(*this, show, false);
}

int32_t DocumentWindow::ShowWholeSelectedPaths(bool show)
{
    return ChangeSelectedSegments(*this, show, false);
}
