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

#include <stdint.h>
#include <string.h>

#include <new>

#include "core/TQMainHeap.h"
#include "core/io/TQMemoryFile.h"
#include "docwindow/exchange/ClipboardBlockData.h"
#include "docwindow/DocumentHistoryPath.h"
#include "docwindow/DocumentWindowPathCommands_p.h"
#include "docwindow/geometry/CanvasArea.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathObject.h"

using namespace pathcommands;

namespace {

typedef TQHeapArray<PathCPCommandHist> CommandList;
typedef TQHeapArray<PathCPDataHist> DataList;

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

// One command's walk over the selected paths of the current layer.
class SelectionWalk {
public:
    explicit SelectionWalk(DocumentWindow& document)
        : d(document), layer(document.currentLayer), step(new (std::nothrow) TQHistoryData())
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

    // A path's command pair: the redo list applied at once, then both
    // records kept (restore in front). Takes both lists. 0, or the failure
    // that stops the walk (the path is as it was).
    int32_t Pair(int32_t subLayer, CommandList* undo, CommandList* redo)
    {
        EditPathCPDocumentHistoryProc* back =
            undo ? new (std::nothrow) EditPathCPDocumentHistoryProc(&d, layer, subLayer, undo, true) : nullptr;
        if (undo && !back) delete undo;
        EditPathCPDocumentHistoryProc* forth =
            redo ? new (std::nothrow) EditPathCPDocumentHistoryProc(&d, layer, subLayer, redo, true) : nullptr;
        if (redo && !forth) delete redo;
        if (!step || !back || !forth) {
            delete back;
            delete forth;
            return 2;
        }
        LayerObject* owner = d.layers[layer];
        VMRect area;
        owner->UnionClipGroupBounds(subLayer, area);
        const int32_t code = d.ApplyPathCPCommands(layer, subLayer, forth->commands, true, true, nullptr, true);
        if (code > 0) {
            // The render failed after the points changed: this path back.
            d.ApplyPathCPCommands(layer, subLayer, back->commands, true, true, nullptr, true);
            delete back;
            delete forth;
            return code;
        }
        owner->UnionClipGroupBounds(subLayer, area);
        canvasarea::Unite(touched, area);
        if (!Keep(back, forth)) {
            d.ApplyPathCPCommands(layer, subLayer, back->commands, true, true, nullptr, true);
            delete back;
            delete forth;
            return 2;
        }
        return 0;
    }

    // A path's snapshot pair (kind 3): the new points applied at once, then
    // both records kept. Takes both lists. 0, or the failure that stops the
    // walk (the path is as it was).
    int32_t Replace(int32_t subLayer, DataList* before, DataList* after)
    {
        EditPathCPDocumentHistoryProc* back = before ? new (std::nothrow) EditPathCPDocumentHistoryProc(
                                                           &d, EditPathCPDocumentHistoryProc::kReplace, layer,
                                                           subLayer, before, true, true, true)
                                                     : nullptr;
        if (before && !back) delete before;
        EditPathCPDocumentHistoryProc* forth = after ? new (std::nothrow) EditPathCPDocumentHistoryProc(
                                                           &d, EditPathCPDocumentHistoryProc::kReplace, layer,
                                                           subLayer, after, true, true, true)
                                                     : nullptr;
        if (after && !forth) delete after;
        if (!step || !back || !forth) {
            delete back;
            delete forth;
            return 2;
        }
        LayerObject* owner = d.layers[layer];
        VMRect area;
        owner->UnionClipGroupBounds(subLayer, area);
        const int32_t code = d.ReplacePathCPs(layer, subLayer, forth->points, true, true, nullptr, true);
        if (code > 0 || !Keep(back, forth)) {
            d.ReplacePathCPs(layer, subLayer, back->points, true, true, nullptr, true);
            delete back;
            delete forth;
            return code > 0 ? code : 2;
        }
        owner->UnionClipGroupBounds(subLayer, area);
        canvasarea::Unite(touched, area);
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
            Close(taken->undoProcs);
            Close(taken->redoProcs);
        }
        return d.PushOrRollBack(taken, code);
    }

private:
    // The restore record in front, the redo record at the end; false (the
    // step unchanged, both still the caller's) when a list cannot grow.
    bool Keep(TQHistoryProc* back, TQHistoryProc* forth)
    {
        if (step->AddUndoProc(back, 0) < 0) return false;
        if (step->redoProcs.Add(forth) < 0) {
            step->undoProcs.RemoveAt(0, 1);
            return false;
        }
        return true;
    }
    // The last record of a list redraws the whole touched area.
    void Close(TQHistoryList<TQHistoryProc*>& list)
    {
        if (list.GetCount() == 0) return;
        TQHistoryProc* last = list[list.GetCount() - 1];
        if (EditPathCPDocumentHistoryProc* points = dynamic_cast<EditPathCPDocumentHistoryProc*>(last)) {
            points->noRedraw = false;
            points->redraw = touched;
        } else if (EditSubLayerDocumentHistoryProc* object = dynamic_cast<EditSubLayerDocumentHistoryProc*>(last)) {
            object->option = 1;
            object->rect = touched;
        }
    }

    DocumentWindow& d;
    int32_t layer;
    TQHistoryData* step;
    VMRect touched;
};

// A command pair per selected path: entries(path, undo, redo) fills the two
// lists of one path (false: memory refused); paths without entries are left
// out. -1 when no path had any.
template <typename F>
int32_t RunPairs(DocumentWindow& d, F entries)
{
    SelectionWalk walk(d);
    int32_t code = 0;
    ForSelectedPaths(CurrentPathLayer(d), [&](int32_t i, PathObject& path) {
        if (code != 0) return;
        CommandList* undo = new (std::nothrow) CommandList(GetMainHeap());
        CommandList* redo = new (std::nothrow) CommandList(GetMainHeap());
        if (!undo || !redo || !entries(path, *undo, *redo)) {
            delete undo;
            delete redo;
            code = 2;
            return;
        }
        if (undo->GetCount() == 0) {
            delete undo;
            delete redo;
            return;
        }
        code = walk.Pair(i, undo, redo);
    });
    return walk.Finish(code);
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
// Handle and segment types

namespace {

// Point j of the path takes the handle type: selected, no end point of an
// open path, another type.
bool TakesHandleType(const PathObject& path, int32_t j, int32_t type)
{
    const PathCPData& point = path.points[j];
    return point.selected && !path.IsEndPoint(j) && point.cp.handleType != type;
}

// Segment j is selected (both its ends are) and has another straight flag.
bool TakesSegmentType(const PathObject& path, int32_t j, bool straight)
{
    const int32_t n = path.points.GetCount();
    if (!path.IsClosed() && j >= n - 1) return false;
    return path.points[j].selected && path.points[Next(path, j)].selected && path.points[j].cp.straight != straight;
}

} // namespace

bool DocumentWindow::CanSetPathSelectionHandleType(int32_t type)
{
    if (type < kPathHandleSymmetric || type > kPathHandleSharp) return false;
    bool found = false;
    ForSelectedPaths(SelectedPathLayer(*this), [&](int32_t, PathObject& path) {
        for (int32_t j = 0; j < path.points.GetCount(); ++j) found |= TakesHandleType(path, j, type);
    });
    return found;
}

int32_t DocumentWindow::SetPathSelectionHandleType(int32_t type)
{
    if (toolInProgress != -1 || !CanSetPathSelectionHandleType(type)) return -1;
    FinishPendingEdits();
    SelectionWalk walk(*this);
    int32_t code = 0;
    ForSelectedPaths(CurrentPathLayer(*this), [&](int32_t i, PathObject& path) {
        if (code != 0) return;
        const int32_t n = path.points.GetCount();
        DataList* before = new (std::nothrow) DataList(GetMainHeap());
        DataList* after = new (std::nothrow) DataList(GetMainHeap());
        bool built = before && after;
        for (int32_t j = 0; j < n && built; ++j) {
            if (!TakesHandleType(path, j, type)) continue;
            PathCP changed;
            changed.CopyFrom(path.points[j].cp, false);
            changed.SetHandleType(static_cast<int8_t>(type), &path.points[j > 0 ? j - 1 : n - 1].cp,
                                  &path.points[Next(path, j)].cp);
            built = AddData(*before, j, path.points[j], path.points[j].cp) && AddData(*after, j, path.points[j], changed);
        }
        if (!built) {
            delete before;
            delete after;
            code = 2;
        } else if (before->GetCount() == 0) {
            delete before;
            delete after;
        } else {
            code = walk.Replace(i, before, after);
        }
    });
    return walk.Finish(code);
}

bool DocumentWindow::CanSetPathSelectionSegmentType(bool straight)
{
    bool found = false;
    ForSelectedPaths(SelectedPathLayer(*this), [&](int32_t, PathObject& path) {
        for (int32_t j = 0; j < path.points.GetCount(); ++j) found |= TakesSegmentType(path, j, straight);
    });
    return found;
}

int32_t DocumentWindow::SetPathSelectionSegmentType(bool straight)
{
    if (toolInProgress != -1 || !CanSetPathSelectionSegmentType(straight)) return -1;
    FinishPendingEdits();
    SelectionWalk walk(*this);
    int32_t code = 0;
    ForSelectedPaths(CurrentPathLayer(*this), [&](int32_t i, PathObject& path) {
        if (code != 0) return;
        const int32_t n = path.points.GetCount();
        // The changed points, each once: the segment's start, and for a
        // curve its end with its handle on the chord.
        DataList* before = new (std::nothrow) DataList(GetMainHeap());
        DataList* after = new (std::nothrow) DataList(GetMainHeap());
        bool built = before && after;
        auto record = [&](int32_t j) -> PathCP* {
            for (int32_t k = 0; k < after->GetCount(); ++k) {
                if ((*after)[k].index == j) return &(*after)[k].cp;
            }
            if (!AddData(*before, j, path.points[j], path.points[j].cp) ||
                !AddData(*after, j, path.points[j], path.points[j].cp)) {
                return nullptr;
            }
            return &(*after)[after->GetCount() - 1].cp;
        };
        for (int32_t j = 0; j < n && built; ++j) {
            if (!TakesSegmentType(path, j, straight)) continue;
            PathCP* start = record(j);
            built = start != nullptr;
            if (!built) break;
            start->straight = straight;
            if (straight) continue;
            const int32_t e = Next(path, j);
            const TQVector2 a = path.points[j].cp.anchor, z = path.points[e].cp.anchor;
            const TQVector2 third((z.x - a.x) * 0.333333f, (z.y - a.y) * 0.333333f);
            start->nextHandle = TQVector2(a.x + third.x, a.y + third.y);
            PathCP* end = record(e);
            built = end != nullptr;
            if (built) end->prevHandle = TQVector2(z.x - third.x, z.y - third.y);
        }
        if (!built) {
            delete before;
            delete after;
            code = 2;
        } else if (before->GetCount() == 0) {
            delete before;
            delete after;
        } else {
            code = walk.Replace(i, before, after);
        }
    });
    return walk.Finish(code);
}

// ---------------------------------------------------------------------------
// Open and reverse

int32_t DocumentWindow::OpenSelectedPaths()
{
    if (toolInProgress != -1 || !SelectedPathLayer(*this)) return -1;
    FinishPendingEdits();
    SelectionWalk walk(*this);
    int32_t code = 0;
    ForSelectedPaths(CurrentPathLayer(*this), [&](int32_t i, PathObject& path) {
        if (code != 0 || !path.IsClosed()) return;
        int32_t s = 0;
        while (s < path.points.GetCount() && !path.points[s].selected) ++s;
        code = walk.Swap(i, MakeOpenedPath(path, s));
    });
    return walk.Finish(code);
}

int32_t DocumentWindow::ReverseSelectedPaths()
{
    if (toolInProgress != -1 || !SelectedPathLayer(*this)) return -1;
    FinishPendingEdits();
    SelectionWalk walk(*this);
    int32_t code = 0;
    ForSelectedPaths(CurrentPathLayer(*this), [&](int32_t i, PathObject& path) {
        if (code == 0) code = walk.Swap(i, MakeReversedPath(path));
    });
    return walk.Finish(code);
}

// ---------------------------------------------------------------------------
// Incomplete: refusing stubs for the selection's new layer, inserting and
// deleting points, closing, splitting and joining, segment visibility and
// order; the Path menu keeps them disabled until they are built. (Hiding,
// crossing paths, intersections and fills: DocumentWindowPathSelectionFill.cpp.)

int32_t DocumentWindow::MakeLayerFromPathSelection()
{
    return -1;
}

int32_t DocumentWindow::InsertPathSelectionPoints()
{
    return -1;
}

int32_t DocumentWindow::DeletePathSelectionPoints()
{
    return -1;
}

int32_t DocumentWindow::CloseSelectedPaths()
{
    return -1;
}

bool DocumentWindow::CanSplitPathSelection()
{
    return false;
}

int32_t DocumentWindow::SplitPathSelection()
{
    return -1;
}

int32_t DocumentWindow::JoinSelectedPaths()
{
    return -1;
}

bool DocumentWindow::CanShowPathSelectionSegments(bool)
{
    return false;
}

int32_t DocumentWindow::ShowPathSelectionSegments(bool)
{
    return -1;
}

bool DocumentWindow::CanShowWholeSelectedPaths(bool)
{
    return false;
}

int32_t DocumentWindow::ShowWholeSelectedPaths(bool)
{
    return -1;
}

bool DocumentWindow::CanMovePathSelection(int32_t)
{
    return false;
}

int32_t DocumentWindow::MoveSelectedPaths(int32_t)
{
    return -1;
}
