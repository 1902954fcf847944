// DocumentWindow: sub-layer primitives and commands. A layer that holds
// sub-layers (a path layer) changes its list only through the three
// primitives here (insert, remove, replace), which record the change as
// EditSubLayerDocumentHistoryProc records in a step their caller owns and
// composite the layer again; and the current sub-layer changes through
// SelectSubLayer, which the path index and the current path object follow.
//
// The records go into the step before the list changes: a record that
// cannot be had leaves the list as it was (2), so a step never lacks the
// undo of a change that was made. A refused insertion into the list is
// reported (2) with the records taken out again.
//
// The sub-layer commands (add, delete, duplicate, move, rename,
// visibility, properties, merging) build on the primitives: each builds its
// step around their records and adds the path selection before and after;
// a change whose step cannot be completed is taken back by the records it
// already has. Moves and visibility changes are PathCommandHistoryProc
// pairs whose redo record is applied to make the change.
#include "docwindow/DocumentWindow.h"

#include <string.h>

#include <new>
#include <typeinfo>

#include "docwindow/DocumentHistoryCommand.h"
#include "docwindow/DocumentHistoryPath.h"
#include "docwindow/DocumentWindowLayers_p.h"
#include "docwindow/geometry/CanvasArea.h"
#include "document/LayerObject.h"
#include "document/LayerObjectDraw.h"
#include "document/LayerObjectText.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathObject.h"
#include "raster/pixels/TQPixelKernels.h"

namespace {

// The whole path object as the path selection names it.
PathSelectStatus WholePath(int32_t layer, int32_t subLayer)
{
    return PathSelectStatus(layer, subLayer, -1, kPathPartWhole, 0.0);
}

// After a sub-layer went into or out of a list and the layer was
// composited again (result: CompositeSubLayers's, -1 when nothing was
// drawn): the composite refreshed the panel only when it drew, but the
// rows changed either way (undoing the addition of an empty sub-layer, or
// one to a converted layer, left its row shown). 0 or the composite's code.
int32_t RefreshRowsAfterListChange(DocumentWindow& d, int32_t result)
{
    if (result != 0 && !d.background) d.shell->RefreshLayerPanel(&d, true);
    return result > 0 ? result : 0;
}

} // namespace

// ---------------------------------------------------------------------------
// The list primitives

int32_t DocumentWindow::InsertSubLayer(int32_t layer, int32_t position, LayerObject* subLayer, TQHistoryData* step,
                                       bool refresh, const VMRect* extra, bool select)
{
    const int32_t index = ResolveLayerIndex(layer);
    if (index < 0 || !subLayer) return -1;
    LayerObject* object = layers[index];
    if (!object || !object->HoldsSubLayers(true)) return -1;
    const int32_t count = object->GetSubLayerCount();
    const int32_t before = object->GetCurrentSubLayer();
    // The place the list takes (an index past the end appends; a negative
    // one is the current sub-layer, or the end without one).
    int32_t at = position < 0 ? (before >= 0 ? before : count) : position;
    if (at > count) at = count;
    const VMRect area = extra ? *extra : VMRect();
    const int32_t option = refresh ? 1 : 0;

    EditSubLayerDocumentHistoryProc* undo = nullptr;
    EditSubLayerDocumentHistoryProc* redo = nullptr;
    if (step) {
        undo = new (std::nothrow) EditSubLayerDocumentHistoryProc(
            this, EditSubLayerDocumentHistoryProc::kRemove, index, at, nullptr, option, area,
            select ? WholePath(index, before) : PathSelectStatus());
        redo = new (std::nothrow) EditSubLayerDocumentHistoryProc(this, EditSubLayerDocumentHistoryProc::kInsert,
                                                                  index, at, subLayer, option, area,
                                                                  select ? WholePath(index, at) : PathSelectStatus());
        if (!AddRecordPair(step, undo, redo)) return 2;
    }
    const int32_t c = object->InsertSubLayer(position, subLayer);
    if (c < 0) {
        if (step) RemoveRecordPair(step, undo, redo);
        return 2;
    }
    if (step && c != at) {
        undo->subLayerIndex = c;
        redo->subLayerIndex = c;
        if (select) redo->selection.subLayer = c;
    }
    if (select) object->SetCurrentSubLayer(c);
    if (!refresh) return 0;
    VMRect r;
    object->UnionClipGroupBounds(c, r);
    canvasarea::Unite(r, area);
    // An empty sub-layer changes no pixels, only the panel's rows.
    const int32_t result = canvasarea::IsEmpty(r) ? -1 : CompositeSubLayers(index, &r);
    return RefreshRowsAfterListChange(*this, result);
}

int32_t DocumentWindow::RemoveSubLayer(int32_t layer, int32_t subLayer, TQHistoryData* step, bool refresh,
                                       const VMRect* extra, bool recordPathSelection)
{
    const int32_t index = ResolveLayerIndex(layer);
    if (index < 0) return -1;
    LayerObject* object = layers[index];
    if (!object || !object->HoldsSubLayers(true)) return -1;
    const int32_t k = subLayer < -1 ? object->GetCurrentSubLayer() : subLayer;
    if (k < 0 || k >= object->GetSubLayerCount()) return -1;
    LayerObject* removed = object->GetSubLayer(k);
    if (!removed) return -1;
    const VMRect area = extra ? *extra : VMRect();
    const int32_t option = refresh ? 1 : 0;

    // 1, 2. The selection afterwards, and the records.
    const PathSelectStatus after = WholePath(currentPathIndex.layer, currentPathIndex.subLayer);
    if (step) {
        PathSelectStatus restore;
        if (recordPathSelection) {
            restore = pathSelection.PathLayerIndex::IsValid() && pathSelection.LayerIndex::Equals(currentPathIndex)
                          ? pathSelection
                          : after;
        }
        EditSubLayerDocumentHistoryProc* undo = new (std::nothrow) EditSubLayerDocumentHistoryProc(
            this, EditSubLayerDocumentHistoryProc::kInsert, index, k, removed, option, area, restore);
        EditSubLayerDocumentHistoryProc* redo = new (std::nothrow) EditSubLayerDocumentHistoryProc(
            this, EditSubLayerDocumentHistoryProc::kRemove, index, k, nullptr, option, area);
        if (!AddRecordPair(step, undo, redo)) return 2;
    }

    // 3. What the group showed, then the removal.
    VMRect r;
    object->UnionClipGroupBounds(k, r);
    canvasarea::Unite(r, area);
    object->RemoveSubLayer(k);
    // 4.
    pathSelection = after;
    if (!refresh) return 0;
    const int32_t result = canvasarea::IsEmpty(r) ? CompositeSubLayers(index, nullptr, true) : CompositeSubLayers(index, &r);
    return RefreshRowsAfterListChange(*this, result);
}

int32_t DocumentWindow::ReplaceSubLayer(int32_t layer, int32_t subLayer, LayerObject* replacement, TQHistoryData* step,
                                        bool refresh, const VMRect* extra, bool refreshOnReplay)
{
    const int32_t index = ResolveLayerIndex(layer);
    if (index < 0 || !replacement) return -1;
    LayerObject* object = layers[index];
    if (!object || !object->HoldsSubLayers(true)) return -1;
    const int32_t k = subLayer < -1 ? object->GetCurrentSubLayer() : subLayer;
    if (k < 0 || k >= object->GetSubLayerCount()) return -1;
    LayerObject* old = object->GetSubLayer(k);
    // 1. Only a raster kind (text and path objects are) is replaced.
    if (!old || !old->IsRaster(false)) return -1;
    if (old == replacement) return 0;
    const VMRect area = extra ? *extra : VMRect();
    const int32_t option = refresh || refreshOnReplay ? 1 : 0;

    // 2. The records.
    if (step) {
        EditSubLayerDocumentHistoryProc* undo = new (std::nothrow) EditSubLayerDocumentHistoryProc(
            this, EditSubLayerDocumentHistoryProc::kReplace, index, k, old, option, area);
        EditSubLayerDocumentHistoryProc* redo = new (std::nothrow) EditSubLayerDocumentHistoryProc(
            this, EditSubLayerDocumentHistoryProc::kReplace, index, k, replacement, option, area);
        if (!AddRecordPair(step, undo, redo)) return 2;
    }

    // 3. The group's bounds before and after.
    VMRect r;
    object->UnionClipGroupBounds(k, r);
    object->ReplaceSubLayer(k, replacement);
    object->UnionClipGroupBounds(k, r);
    canvasarea::Unite(r, area);
    if (!refresh) return 0;
    int32_t result = 0;
    if (!object->HoldsSubLayers(false)) {
        if (!background) shell->RefreshLayerPanel(this, true);
    } else {
        result = canvasarea::IsEmpty(r) ? CompositeSubLayers(index, nullptr, true) : CompositeSubLayers(index, &r);
        if (!background) shell->RefreshLayerPanel(this, false);
    }
    return result > 0 ? result : 0;
}

// ---------------------------------------------------------------------------
// The current sub-layer

int32_t DocumentWindow::SelectSubLayer(int32_t layer, int32_t subLayer, bool toggleOverlays, bool skipIdleTest,
                                       bool refreshPanel, bool keepForMinus1, bool takePathObject)
{
    // 1. The layer (negative: the current one with its current sub-layer).
    int32_t index = layer;
    int32_t k = subLayer;
    if (index < 0) {
        index = currentLayer;
        if (index < 0 || index >= layers.GetCount() || !layers[index]) return -1;
        k = layers[index]->GetCurrentSubLayer();
    } else if (index >= layers.GetCount()) {
        return -1;
    }
    LayerObject* object = layers[index];
    if (!object || !object->HoldsSubLayers(true)) return -1;
    if (k < -1 || k >= object->GetSubLayerCount()) return -1;

    // 2. The path object that becomes current.
    PathObject* path = nullptr;
    if (takePathObject && k >= 0 && object->IsPathLayer(false)) {
        LayerObjectPath* pathLayer = dynamic_cast<LayerObjectPath*>(object);
        if (pathLayer) path = pathLayer->GetPathObject(k, false);
    }

    // 3, 4.
    if (!skipIdleTest) {
        if (toolInProgress != kToolIdle) return -1;
        if (!FinishPendingEdits()) return -1;
    }
    const bool changes = k >= 0 && path != currentPathObject;
    // The marks of the old path leave the frame buffer while it still has
    // them to draw.
    if (toggleOverlays || (changes && (pathOverlays[0].drawn || pathOverlays[1].drawn))) HidePathOverlays(false);

    // 5, 6.
    if (!(keepForMinus1 && k == -1)) object->SetCurrentSubLayer(k);
    currentPathIndex = PathLayerIndex(index, k, -1);
    if (changes) {
        if (path) path->Acquire();
        if (currentPathObject) {
            currentPathObject->ClearScreenPolylines();
            currentPathObject->Release();
        }
        currentPathObject = path;
    }

    // 7, 8.
    if (toggleOverlays) ShowPathOverlay(false, -1);
    if (refreshPanel && !background) shell->RefreshLayerPanel(this, true);
    return 0;
}

void DocumentWindow::ShowMarksOfChangedPath(const PathObject* before)
{
    // The same path with marks up needs nothing. The same path with none
    // armed may be one that came back: undoing its removal makes the object
    // current that stayed current while it was out of the layer, whose marks
    // went with it.
    if (currentPathObject == before) {
        for (const PathOverlayState& state : pathOverlays) {
            if (state.armed) return;
        }
    }
    HidePathOverlays(false);
    ShowPathOverlay(false, -1);
}

int32_t DocumentWindow::NextFreeSubLayerGroup(int32_t layer)
{
    const int32_t index = ResolveLayerIndex(layer);
    if (index < 0 || !layers[index] || !layers[index]->HoldsSubLayers(true)) return 1;
    LayerObject* object = layers[index];
    int32_t n = 1;
    for (int32_t i = 0; i < object->GetSubLayerCount(); ++i) {
        LayerObject* sub = object->GetSubLayer(i);
        if (sub && sub->GetGroupId() == n) {
            ++n;
            i = -1;
        }
    }
    return n;
}

// ---------------------------------------------------------------------------
// The sub-layer commands

using namespace doclayers;

namespace {

// Repeated changes of one property of one sub-layer within this time form
// one step, as for the layers.
const uint32_t kSubLayerCoalesceMilliseconds = 5000;

// What a sub-layer command addresses: the layer (negative: the current one)
// when it holds sub-layers, and the sub-layer k (negative: its current one)
// when it lies in the list. False, for -1, during a drag too.
bool ResolveSubLayerTarget(DocumentWindow& d, int32_t layer, int32_t subLayer, int32_t& index, int32_t& k)
{
    if (d.toolInProgress != kToolIdle) return false;
    index = d.ResolveLayerIndex(layer);
    if (index < 0 || !d.layers[index] || !d.layers[index]->HoldsSubLayers(true)) return false;
    LayerObject* object = d.layers[index];
    k = subLayer < 0 ? object->GetCurrentSubLayer() : subLayer;
    return k >= 0 && k < object->GetSubLayerCount() && object->GetSubLayer(k);
}

// The whole-path selection of the sub-layer as a record (all -1 for none).
PathSelectStatusHistoryProc* SelectionRecord(DocumentWindow* d, int32_t layer, int32_t subLayer)
{
    const PathSelectStatus status = subLayer >= 0 ? WholePath(layer, subLayer) : PathSelectStatus();
    return new (std::nothrow) PathSelectStatusHistoryProc(d, status, 0);
}

// The path selection before and after a change of the list, appended to
// the step's two lists (after the records of the change: undo runs them
// first); false when memory ran out.
bool AddSelectionRecords(DocumentWindow* d, TQHistoryData* step, int32_t layer, int32_t before, int32_t after)
{
    PathSelectStatusHistoryProc* redo = SelectionRecord(d, layer, after);
    if (!AddUndo(step, SelectionRecord(d, layer, before))) {
        delete redo;
        return false;
    }
    if (!redo || step->redoProcs.Add(redo) < 0) {
        delete redo;
        delete step->undoProcs[step->undoProcs.GetCount() - 1];
        step->undoProcs.RemoveAt(step->undoProcs.GetCount() - 1, 1);
        return false;
    }
    return true;
}

} // namespace

bool DocumentWindow::IsEditLocked(int32_t layer, int32_t subLayer) const
{
    const int32_t index = ResolveLayerIndex(layer);
    if (index < 0 || !layers[index]) return false;
    LayerObject* object = layers[index];
    if (object->locked) return true;
    const int32_t k = subLayer < -1 ? object->GetCurrentSubLayer() : subLayer;
    if (k < 0 || k >= object->GetSubLayerCount()) return false;
    LayerObject* sub = object->GetSubLayer(k);
    return sub && sub->locked;
}

int32_t DocumentWindow::AddSubLayerObject(int32_t layer, int32_t position, LayerObject* object)
{
    const int32_t index = ResolveLayerIndex(layer);
    LayerObject* owner = layers[index];
    const int32_t before = owner->GetCurrentSubLayer();
    const int32_t at = position;
    object->Acquire();
    TQHistoryData* step = new (std::nothrow) TQHistoryData();
    if (!step) {
        object->Release();
        return 2;
    }
    const int32_t inserted = InsertSubLayer(index, at, object, step, true, nullptr, false);
    object->Release();
    if (inserted != 0) {
        delete step;
        return inserted;
    }
    if (!AddSelectionRecords(this, step, index, before, at)) {
        // The list changed: the step's records take it back.
        UndoAndDeleteStep(step);
        return 2;
    }
    PushLayerStep(step);
    const PathObject* was = currentPathObject;
    SelectSubLayer(index, at, false, true, true, false, true);
    ShowMarksOfChangedPath(was);
    return 0;
}

void DocumentWindow::UndoAndDeleteStep(TQHistoryData* step)
{
    if (!step) return;
    for (int32_t i = 0; i < step->undoProcs.GetCount(); ++i) {
        if (step->undoProcs[i]) step->undoProcs[i]->Apply(nullptr, 0);
    }
    delete step;
}

int32_t DocumentWindow::AddNewSubLayer(int32_t layer, int32_t position, bool text)
{
    if (toolInProgress != kToolIdle || width <= 0 || height <= 0) return -1;
    const int32_t index = ResolveLayerIndex(layer);
    if (index < 0 || !layers[index] || !layers[index]->HoldsSubLayers(true)) return -1;
    LayerObject* owner = layers[index];
    if (position >= 0 && position >= owner->GetSubLayerCount()) return -1;
    if (!FinishPendingEdits()) return -1;
    const int32_t current = owner->GetCurrentSubLayer();
    const int32_t at = position >= 0 ? position : (current >= 0 ? current : 0);
    TQString name = MakeDefaultLayerName(text ? 1 : 0);
    if (!name.NullTerminate()) return 2;
    LayerObject* object = text ? static_cast<LayerObject*>(new (std::nothrow)
                                                               LayerObjectText(this, TextOf(name), width, height))
                               : new (std::nothrow) LayerObjectDraw(this, TextOf(name), width, height);
    if (!object) return 2;
    const int32_t result = AddSubLayerObject(index, at, object);
    if (result != 0) return result;
    // The new sub-layer is the current one: the panel shows it.
    if (!background && !shell->AreSubLayersShown()) shell->ShowSubLayersInPanel();
    if (!text) return 0;
    // The text tool edits the new text.
    if (!background && shell->GetCurrentTool() != kToolText) shell->SetCurrentTool(kToolText, true);
    return 0;
}

int32_t DocumentWindow::AddDrawSubLayer(int32_t layer, int32_t position)
{
    return AddNewSubLayer(layer, position, false);
}

int32_t DocumentWindow::AddTextSubLayer(int32_t layer, int32_t position)
{
    return AddNewSubLayer(layer, position, true);
}

int32_t DocumentWindow::DeleteSubLayer(int32_t layer, int32_t subLayer, bool replay)
{
    int32_t index = 0, k = 0;
    if (!ResolveSubLayerTarget(*this, layer, subLayer, index, k)) return -1;
    if (!replay && !FinishPendingEdits()) return -1;
    LayerObject* owner = layers[index];
    const int32_t c = owner->GetCurrentSubLayer();
    const int32_t n = owner->GetSubLayerCount();
    TQHistoryData* step = nullptr;
    if (!replay) {
        step = new (std::nothrow) TQHistoryData();
        if (!step) return 2;
    }
    const int32_t removed = RemoveSubLayer(index, k, step, true, nullptr, true);
    if (removed != 0) {
        delete step;
        return removed;
    }
    // The sub-layer that was current stays current where it can.
    int32_t next = c < 0 ? -1 : c;
    if (next > n - 2) next = n - 2;
    if (step) {
        if (!AddSelectionRecords(this, step, index, c, next)) {
            UndoAndDeleteStep(step);
            return 2;
        }
        PushLayerStep(step);
    }
    const PathObject* was = currentPathObject;
    SelectSubLayer(index, next, false, true, true, false, true);
    ShowMarksOfChangedPath(was);
    return 0;
}

int32_t DocumentWindow::DuplicateSubLayer(int32_t layer, int32_t subLayer)
{
    int32_t index = 0, k = 0;
    if (!ResolveSubLayerTarget(*this, layer, subLayer, index, k)) return -1;
    if (!FinishPendingEdits()) return -1;
    LayerObject* copy = layers[index]->GetSubLayer(k)->CloneResized(true, true, true, 0, 0);
    if (!copy) return 2;
    return AddSubLayerObject(index, k, copy);
}

int32_t DocumentWindow::SelectionToSubLayer(int32_t layer, int32_t subLayer)
{
    int32_t index = 0, k = 0;
    if (!ResolveSubLayerTarget(*this, layer, subLayer, index, k)) return -1;
    if (selectionCount <= 0 || !selectionMask) return -1;
    if (!FinishPendingEdits()) return -1;
    TQString name = MakeDefaultLayerName(0);
    if (!name.NullTerminate()) return 2;
    LayerObjectDraw* drawing = new (std::nothrow) LayerObjectDraw(this, TextOf(name), width, height);
    if (!drawing) return 2;
    const VMRect r = canvasarea::Clip(
        VMRect(selectionBounds.left, selectionBounds.top, selectionBounds.right + 1, selectionBounds.bottom + 1),
        width, height);
    if (drawing->CoverRect(r) < 0) {
        DropUnheld(drawing);
        return 2;
    }
    drawing->FillColor(0x00FFFFFFu);
    if (!drawing->SetAlphaFromBytes(nullptr, selectionMask, width, height, r)) {
        DropUnheld(drawing);
        return 2;
    }
    return AddSubLayerObject(index, k, drawing);
}

int32_t DocumentWindow::TileSelectionInSubLayer(int32_t layer, int32_t subLayer)
{
    int32_t index = 0, k = 0;
    if (!ResolveSubLayerTarget(*this, layer, subLayer, index, k)) return -1;
    if (selectionCount <= 0 || !selectionMask || !workBuffer) return -1;
    LayerObject* old = layers[index]->GetSubLayer(k);
    if (!old->IsRaster(false) || IsEditLocked(index, k)) return -1;
    if (!FinishPendingEdits()) return -1;

    // Everything that can fail before the list changes: the tiled pixels
    // go into a copy while the old sub-layer still stands.
    LayerObject* copy = MakeTiledCopy(old);
    if (!copy) return 2;
    const VMRect whole(0, 0, width, height);
    copy->Acquire();
    TQHistoryData* step = new (std::nothrow) TQHistoryData();
    const int32_t replaced = step ? ReplaceSubLayer(index, k, copy, step, true, &whole) : 2;
    copy->Release();
    if (replaced != 0) {
        delete step;
        return replaced;
    }
    PushLayerStep(step);
    if (!background) shell->RefreshLayerPanel(this, true);
    return 0;
}

int32_t DocumentWindow::MoveSubLayer(int32_t layer, int32_t subLayer, int32_t commandId)
{
    int32_t index = 0, k = 0;
    if (toolInProgress != kToolIdle) return -1;
    if (commandId == kCmdMoveSubLayer) {
        // The current sub-layer goes to the place k.
        index = ResolveLayerIndex(layer);
        if (index < 0 || !layers[index] || !layers[index]->HoldsSubLayers(true)) return -1;
        k = subLayer;
        if (k < 0 || k >= layers[index]->GetSubLayerCount()) return -1;
    } else if (!ResolveSubLayerTarget(*this, layer, subLayer, index, k)) {
        return -1;
    }
    LayerObject* owner = layers[index];
    // The moves work on the live sub-layers of a path layer.
    if (!owner->IsPathLayer(false)) return -1;
    const int32_t last = owner->GetSubLayerCount() - 1;
    int32_t moved = k;
    int32_t to = 0;
    switch (commandId) {
    case kCmdMoveSubLayerTop:
        if (k == 0) return -1;
        to = 0;
        break;
    case kCmdMoveSubLayerTop + 1:
        if (k == 0) return -1;
        to = k - 1;
        break;
    case kCmdMoveSubLayerTop + 2:
        if (k == last) return -1;
        to = k + 1;
        break;
    case kCmdMoveSubLayerBottom:
        if (k == last) return -1;
        to = last;
        break;
    case kCmdMoveSubLayer:
        moved = owner->GetCurrentSubLayer();
        if (moved < 0 || moved > last || moved == k) return -1;
        to = k;
        break;
    default:
        return -1;
    }
    if (!FinishPendingEdits()) return -1;

    // One list entry: the sub-layer that moves; the move to a place carries
    // its destination, the others follow from the id.
    TQArrayObject<int32_t> list;
    if (list.Add(moved) < 0) return 2;
    const int32_t destination = commandId == kCmdMoveSubLayer ? to : 0;
    PathCommandHistoryProc* undo =
        new (std::nothrow) PathCommandHistoryProc(this, commandId, index, list, true, destination);
    PathCommandHistoryProc* redo =
        new (std::nothrow) PathCommandHistoryProc(this, commandId, index, list, false, destination);
    if (!undo || !redo) {
        delete undo;
        delete redo;
        return 2;
    }
    // The redo record's own operation makes the move (its refusal too).
    TQArray<int32_t> moving;
    const int32_t moveResult =
        moving.Copy(list) ? ReorderSubLayers(index, moving, commandId, false, destination) : 2;
    if (moveResult != 0) {
        delete undo;
        delete redo;
        return moveResult;
    }
    TQHistoryData* step = MakeHistoryStep(undo, redo);
    if (!step || !AddSelectionRecords(this, step, index, moved, to)) {
        // The move stands without its step: take it back.
        if (step) {
            UndoAndDeleteStep(step);
        } else {
            TQArray<int32_t> indexes;
            if (indexes.Copy(list)) ReorderSubLayers(index, indexes, commandId, true, destination);
        }
        return 2;
    }
    PushLayerStep(step);
    SelectSubLayer(index, to, false, true, true, false, true);
    pathSelection = WholePath(index, to);
    return 0;
}

CommandDocumentHistoryProc* DocumentWindow::MakeRenameSubLayerRecord(int32_t layer, int32_t subLayer)
{
    const int32_t index = ResolveLayerIndex(layer);
    if (index < 0 || !layers[index] || subLayer < 0 || subLayer >= layers[index]->GetSubLayerCount()) return nullptr;
    LayerObject* sub = layers[index]->GetSubLayer(subLayer);
    if (!sub) return nullptr;
    TQString name = NameOf(sub);
    CommandDocumentHistoryProc* record =
        new (std::nothrow) CommandDocumentHistoryProc(this, kCmdRenameSubLayer, index, subLayer);
    if (!record || !record->SetText(TextOf(name))) {
        delete record;
        return nullptr;
    }
    return record;
}

int32_t DocumentWindow::RenameSubLayer(int32_t layer, int32_t subLayer, const char* name, bool replay)
{
    int32_t index = 0, k = 0;
    if (!ResolveSubLayerTarget(*this, layer, subLayer, index, k)) return -1;
    if (!name || strnlen(name, kLayerNameLimit + 1) > static_cast<size_t>(kLayerNameLimit)) return -1;
    if (!replay && !FinishPendingEdits()) return -1;
    if (!replay) {
        CommandDocumentHistoryProc* undo = MakeRenameSubLayerRecord(index, k);
        if (!undo) return 2;
        CommandDocumentHistoryProc* redo =
            new (std::nothrow) CommandDocumentHistoryProc(this, kCmdRenameSubLayer, index, k);
        if (!redo || !redo->SetText(name)) {
            delete undo;
            delete redo;
            return 2;
        }
        TQHistoryData* step = MakeHistoryStep(undo, redo);
        if (!step) return 2;
        PushLayerStep(step);
    }
    layers[index]->GetSubLayer(k)->SetNameText(name);
    if (!background) shell->RefreshLayerPanel(this, false);
    return 0;
}

int32_t DocumentWindow::ApplySubLayerVisibility(int32_t index, TQArrayObject<int32_t, int32_t>& list, bool visible)
{
    // The undo record gives the listed sub-layers their present state back.
    PathCommandHistoryProc* undo = new (std::nothrow)
        PathCommandHistoryProc(this, visible ? kCmdHideSubLayers : kCmdShowSubLayers, index, list, !visible, 0);
    PathCommandHistoryProc* redo = new (std::nothrow)
        PathCommandHistoryProc(this, visible ? kCmdHideSubLayers : kCmdShowSubLayers, index, list, visible, 0);
    if (!undo || !redo) {
        delete undo;
        delete redo;
        return 2;
    }
    TQArray<int32_t> listed;
    const int32_t shown = listed.Copy(list) ? SetSubLayersVisibility(index, listed, visible) : 2;
    if (shown != 0) {
        delete undo;
        delete redo;
        return shown;
    }
    TQHistoryData* step = MakeHistoryStep(undo, redo);
    if (!step) {
        TQArray<int32_t> indexes;
        if (indexes.Copy(list)) SetSubLayersVisibility(index, indexes, !visible);
        return 2;
    }
    PushLayerStep(step);
    return 0;
}

int32_t DocumentWindow::ToggleSubLayerVisible(int32_t layer, int32_t subLayer)
{
    int32_t index = 0, k = 0;
    if (!ResolveSubLayerTarget(*this, layer, subLayer, index, k)) return -1;
    if (!layers[index]->IsPathLayer(false)) return -1;
    if (!FinishPendingEdits()) return -1;
    TQArrayObject<int32_t> list;
    if (list.Add(k) < 0) return 2;
    return ApplySubLayerVisibility(index, list, !layers[index]->GetSubLayer(k)->visible);
}

int32_t DocumentWindow::ToggleOtherSubLayersVisible(int32_t layer, int32_t subLayer)
{
    if (toolInProgress != kToolIdle) return -1;
    const int32_t index = ResolveLayerIndex(layer);
    if (index < 0 || !layers[index] || !layers[index]->IsPathLayer(false)) return -1;
    LayerObject* owner = layers[index];
    const int32_t count = owner->GetSubLayerCount();
    // Negative: the current sub-layer, or none (every sub-layer is another).
    const int32_t keep = subLayer < 0 ? owner->GetCurrentSubLayer() : subLayer;
    if (keep >= count) return -1;
    bool othersVisible = false;
    for (int32_t i = 0; i < count; ++i) {
        LayerObject* sub = owner->GetSubLayer(i);
        if (i != keep && sub && sub->visible) othersVisible = true;
    }
    // Hide the visible others; when none is visible, show them all.
    TQArrayObject<int32_t> list;
    for (int32_t i = 0; i < count; ++i) {
        LayerObject* sub = owner->GetSubLayer(i);
        if (i == keep || !sub || (sub->visible != 0) != othersVisible) continue;
        if (list.Add(i) < 0) return 2;
    }
    if (list.GetCount() == 0) return -1;
    if (!FinishPendingEdits()) return -1;
    return ApplySubLayerVisibility(index, list, !othersVisible);
}

// ---------------------------------------------------------------------------
// Sub-layer properties

bool DocumentWindow::RecordSubLayerPropertyChange(int32_t commandId, int32_t index, int32_t subLayer,
                                                  int32_t oldValue, int32_t newValue)
{
    const uint32_t now = ReadLayerTick();
    // As for the layers' properties: the newest step, when it changed the
    // same property of the same sub-layer a moment ago with nothing undone,
    // takes the new value (and goes when the value is back where it began).
    if (history.position == 0 && history.steps.GetCount() > 0 && history.steps[0]->modifiedAfterRedo &&
        static_cast<uint32_t>(now - lastEditTick) <= kSubLayerCoalesceMilliseconds) {
        TQHistoryData* newest = history.steps[0];
        CommandDocumentHistoryProc* redo =
            newest->redoProcs.GetCount() == 1 ? dynamic_cast<CommandDocumentHistoryProc*>(newest->redoProcs[0])
                                              : nullptr;
        if (redo && typeid(*redo) == typeid(CommandDocumentHistoryProc) && redo->commandId == commandId &&
            redo->a == index && redo->b == subLayer) {
            redo->c = newValue;
            CommandDocumentHistoryProc* undo =
                newest->undoProcs.GetCount() == 1 ? dynamic_cast<CommandDocumentHistoryProc*>(newest->undoProcs[0])
                                                  : nullptr;
            if (undo && typeid(*undo) == typeid(CommandDocumentHistoryProc) && undo->commandId == commandId &&
                undo->a == index && undo->b == subLayer && undo->c == newValue) {
                DiscardHistoryThrough(newest);
                // The step below was pushed earlier: the next change does
                // not join it.
                lastEditTick = now - kSubLayerCoalesceMilliseconds - 1;
            } else if (!modified) {
                SetModified(true);
            }
            return true;
        }
    }
    TQHistoryData* step =
        MakeHistoryStep(new (std::nothrow) CommandDocumentHistoryProc(this, commandId, index, subLayer, oldValue),
                        new (std::nothrow) CommandDocumentHistoryProc(this, commandId, index, subLayer, newValue));
    if (!step) return false;
    PushLayerStep(step);
    return true;
}

int32_t DocumentWindow::ChangeSubLayerProperty(int32_t commandId, int32_t layer, int32_t subLayer, int32_t value,
                                               bool replay)
{
    int32_t index = 0, k = 0;
    if (!ResolveSubLayerTarget(*this, layer, subLayer, index, k)) return -1;
    LayerObject* sub = layers[index]->GetSubLayer(k);
    int32_t present = 0;
    int32_t next = value;
    switch (commandId) {
    case kCmdSubLayerBlendMode:
        if (!sub->HasBlendMode()) return -1;
        present = sub->blendMode;
        break;
    case kCmdSubLayerOpacity:
        if (!sub->HasOpacity()) return -1;
        present = sub->opacity;
        break;
    case kCmdSubLayerMaskWithBelow:
        if (!sub->SupportsMaskWithBelow()) return -1;
        present = sub->maskWithBelow ? 1 : 0;
        next = NewFlag(value, sub->maskWithBelow);
        break;
    case kCmdSubLayerProtectOpacity:
        if (!sub->SupportsProtectOpacity()) return -1;
        present = sub->protectOpacity ? 1 : 0;
        next = NewFlag(value, sub->protectOpacity);
        break;
    default:
        return -1;
    }
    if (next == present) return -1;
    if (!FinishPendingEdits()) return -1;
    if (!replay && !RecordSubLayerPropertyChange(commandId, index, k, present, next)) return 2;
    switch (commandId) {
    case kCmdSubLayerBlendMode:
        sub->blendMode = next;
        break;
    case kCmdSubLayerOpacity:
        sub->opacity = next;
        break;
    case kCmdSubLayerMaskWithBelow:
        sub->maskWithBelow = static_cast<uint8_t>(next);
        break;
    default:
        // Protect opacity changes no pixel: nothing is composited.
        sub->protectOpacity = static_cast<uint8_t>(next);
        if (replay && !background) shell->RefreshLayerPanel(this, true);
        return 0;
    }
    if (layers[index]->HoldsSubLayers(false)) {
        const int32_t result = CompositeSubLayers(index, nullptr, true);
        if (result > 0) return result;
    }
    if (!background) shell->RefreshLayerPanel(this, replay);
    return 0;
}

int32_t DocumentWindow::SetSubLayerBlendMode(int32_t layer, int32_t subLayer, int32_t value, bool replay)
{
    return ChangeSubLayerProperty(kCmdSubLayerBlendMode, layer, subLayer, value, replay);
}

int32_t DocumentWindow::SetSubLayerOpacity(int32_t layer, int32_t subLayer, int32_t value, bool replay)
{
    return ChangeSubLayerProperty(kCmdSubLayerOpacity, layer, subLayer, value, replay);
}

int32_t DocumentWindow::SetSubLayerMaskWithBelow(int32_t layer, int32_t subLayer, int32_t value, bool replay)
{
    return ChangeSubLayerProperty(kCmdSubLayerMaskWithBelow, layer, subLayer, value, replay);
}

int32_t DocumentWindow::SetSubLayerProtectOpacity(int32_t layer, int32_t subLayer, int32_t value, bool replay)
{
    return ChangeSubLayerProperty(kCmdSubLayerProtectOpacity, layer, subLayer, value, replay);
}

// ---------------------------------------------------------------------------
// Merging sub-layers

int32_t DocumentWindow::StoreSubLayerMerge(int32_t index, TQArray<int32_t>& members, LayerObject* merged,
                                           TQHistoryData* step, int32_t at)
{
    LayerObject* owner = layers[index];
    // Every member leaves the list, from the bottom up; the merged one goes
    // in where the bottom member ends up.
    for (int32_t i = members.GetCount() - 1; i >= 0; --i) owner->RemoveSubLayer(members[i]);
    merged->Acquire();
    const int32_t inserted = InsertSubLayer(index, at, merged, nullptr, false, nullptr, false);
    merged->Release();
    if (inserted != 0) {
        delete step;
        return inserted;
    }
    const int32_t composed = CompositeSubLayers(index, nullptr, true);
    if (step) PushLayerStep(step);
    const PathObject* was = currentPathObject;
    SelectSubLayer(index, at, false, true, true, false, true);
    ShowMarksOfChangedPath(was);
    return composed > 0 ? composed : 0;
}

int32_t DocumentWindow::MergeSubLayerDown(int32_t layer, int32_t lower, int32_t upper, bool replay)
{
    if (toolInProgress != kToolIdle || !compositeBuffer) return -1;
    const int32_t index = ResolveLayerIndex(layer);
    if (index < 0 || !layers[index] || !layers[index]->HoldsSubLayers(true)) return -1;
    LayerObject* owner = layers[index];
    const int32_t top = upper < 0 ? owner->GetCurrentSubLayer() : upper;
    const int32_t count = owner->GetSubLayerCount();
    if (!(0 <= top && top < lower && lower < count)) return -1;
    // The lower sub-layer's pixels change.
    if (!replay && IsEditLocked(index, lower)) return -1;
    LayerObject* u = owner->GetSubLayer(top);
    LayerObject* l = owner->GetSubLayer(lower);
    if (!u || !l) return -1;
    if (!replay && !FinishPendingEdits()) return -1;

    // The two, shown or hidden, as the layer shows them.
    const int32_t list[2] = {top, lower};
    const VMRect whole(0, 0, width, height);
    const int32_t code = CompositeSubLayers(index, &whole, true, false, false, true, 2, list);
    if (code > 0) return code;
    VMRect bounds;
    GetPixelBounds(bounds, compositeBuffer, width, height, nullptr);

    TQString name = NameOf(l);
    const TQString upperName = NameOf(u);
    if (IsDefaultLayerName(TextOf(name)) && !IsDefaultLayerName(TextOf(upperName))) name = upperName;
    LayerObjectDraw* merged = new (std::nothrow) LayerObjectDraw(this, TextOf(name), width, height);
    if (!merged) return 2;
    merged->blendMode = l->blendMode;
    merged->maskWithBelow = l->maskWithBelow;
    merged->protectOpacity = l->protectOpacity;
    merged->groupId = l->GetGroupId();
    if (!canvasarea::IsEmpty(bounds) && !merged->DrawPixels(compositeBuffer, whole, bounds)) {
        DropUnheld(merged);
        return 2;
    }

    TQHistoryData* step = nullptr;
    if (!replay && !background) {
        // Undo puts the upper one back at its place, then the lower one; the
        // merged one, which sat at the upper place, then lies below the
        // upper one (apart: the lower one goes in below it).
        const bool adjacent = lower == top + 1;
        const int32_t lowerAt = adjacent ? lower : lower + 1;
        const int32_t mergedAfterUndo = adjacent ? lower + 1 : top + 1;
        step = new (std::nothrow) TQHistoryData();
        bool built = step != nullptr;
        if (built) built = AddRedo(step, new (std::nothrow) CommandDocumentHistoryProc(this, kCmdMergeDown, index, lower, top));
        RestoreCommandDocumentHistoryProc* putUpper =
            built ? new (std::nothrow) RestoreCommandDocumentHistoryProc(this, kCmdMergeDown, index, top) : nullptr;
        if (putUpper) putUpper->SetLayer(u);
        if (built) built = AddUndo(step, putUpper);
        RestoreCommandDocumentHistoryProc* putLower =
            built ? new (std::nothrow) RestoreCommandDocumentHistoryProc(this, kCmdMergeDown, index, lowerAt) : nullptr;
        if (putLower) putLower->SetLayer(l);
        if (built) built = AddUndo(step, putLower);
        if (built) {
            built = AddUndo(step, new (std::nothrow) RestoreCommandDocumentHistoryProc(
                                      this, kCmdMergeDown, index, ~owner->GetCurrentSubLayer(), mergedAfterUndo));
        }
        // The sub-layer current before comes back current.
        const int32_t current = owner->GetCurrentSubLayer();
        if (built && current >= 0) built = AddUndo(step, SelectionRecord(this, index, current));
        if (!built) {
            delete step;
            DropUnheld(merged);
            return 2;
        }
    }
    TQArray<int32_t> members;
    if (members.Add(top) < 0 || members.Add(lower) < 0) {
        delete step;
        DropUnheld(merged);
        return 2;
    }
    return StoreSubLayerMerge(index, members, merged, step, top);
}

int32_t DocumentWindow::MergeSubLayers(int32_t layer, bool visibleOnly, int32_t group, bool replay)
{
    if (toolInProgress != kToolIdle || !compositeBuffer) return -1;
    const int32_t index = ResolveLayerIndex(layer);
    if (index < 0 || !layers[index] || !layers[index]->HoldsSubLayers(true)) return -1;
    LayerObject* owner = layers[index];
    const int32_t count = owner->GetSubLayerCount();
    const int32_t c = owner->GetCurrentSubLayer();

    // The members and the bottom one.
    TQArray<int32_t> members;
    for (int32_t i = 0; i < count; ++i) {
        LayerObject* sub = owner->GetSubLayer(i);
        if (!sub) continue;
        const bool member = group >= 1 ? sub->GetGroupId() == group : (!visibleOnly || sub->visible);
        if (!member) continue;
        // Every member's pixels change.
        if (sub->locked && !replay) return -1;
        if (members.Add(i) < 0) return 2;
    }
    const int32_t m = members.GetCount();
    if (m < 2) return -1;
    if (owner->locked && !replay) return -1;
    const int32_t z = members[m - 1];
    if (!replay && !FinishPendingEdits()) return -1;

    // The members as the layer shows them (hidden ones are not drawn).
    const VMRect whole(0, 0, width, height);
    const int32_t code = CompositeSubLayers(index, &whole, true, false, false, true, 0, nullptr, group);
    if (code > 0) return code;
    VMRect bounds;
    GetPixelBounds(bounds, compositeBuffer, width, height, nullptr);

    // The bottom member's name, unless only another member carries a name
    // the user gave.
    TQString name = NameOf(owner->GetSubLayer(z));
    if (IsDefaultLayerName(TextOf(name))) {
        for (int32_t j = 0; j < m - 1; ++j) {
            TQString other = NameOf(owner->GetSubLayer(members[j]));
            if (!IsDefaultLayerName(TextOf(other))) {
                name = other;
                break;
            }
        }
    }
    LayerObjectDraw* merged = new (std::nothrow) LayerObjectDraw(this, TextOf(name), width, height);
    if (!merged) return 2;
    merged->groupId = group >= 1 ? group : 0;
    if (!canvasarea::IsEmpty(bounds) && !merged->DrawPixels(compositeBuffer, whole, bounds)) {
        DropUnheld(merged);
        return 2;
    }

    TQHistoryData* step = nullptr;
    if (!replay && !background) {
        step = new (std::nothrow) TQHistoryData();
        bool built = step != nullptr;
        if (built) {
            built = AddRedo(step, new (std::nothrow)
                                      CommandDocumentHistoryProc(this, kCmdMergeAll, index, visibleOnly ? 1 : 0, group));
        }
        // Every member back at its place in ascending order, then the
        // merged one (pushed below them all) goes.
        for (int32_t j = 0; built && j < m; ++j) {
            RestoreCommandDocumentHistoryProc* put =
                new (std::nothrow) RestoreCommandDocumentHistoryProc(this, kCmdMergeAll, index, members[j]);
            if (put) put->SetLayer(owner->GetSubLayer(members[j]));
            built = AddUndo(step, put);
        }
        if (built) {
            built = AddUndo(step, new (std::nothrow) RestoreCommandDocumentHistoryProc(this, kCmdMergeAll, index, ~c, z + 1));
        }
        if (built && c >= 0) built = AddUndo(step, SelectionRecord(this, index, c));
        if (!built) {
            delete step;
            DropUnheld(merged);
            return 2;
        }
    }
    return StoreSubLayerMerge(index, members, merged, step, z - m + 1);
}

// ---------------------------------------------------------------------------
// The list operations of the move and visibility records

int32_t DocumentWindow::ReorderSubLayers(int32_t layer, const TQArray<int32_t>& list, int32_t commandId, bool reverse,
                                         int32_t position)
{
    if (toolInProgress != kToolIdle || list.GetCount() == 0) return -1;
    const int32_t index = ResolveLayerIndex(layer);
    if (index < 0 || !layers[index] || !layers[index]->IsPathLayer(false)) return -1;
    LayerObject* owner = layers[index];
    const int32_t e = owner->GetSubLayerCount();
    const int32_t k = list.GetCount();
    for (int32_t i = 0; i < k; ++i) {
        if (list[i] < 0 || list[i] >= e) return -1;
    }
    switch (commandId) {
    case kCmdMoveSubLayer:
        if (position < 0 || position + k > e) return -1;
        break;
    case kCmdMoveSubLayerTop:
    case kCmdMoveSubLayerTop + 1:
    case kCmdMoveSubLayerTop + 2:
    case kCmdMoveSubLayerBottom:
        break;
    default:
        return -1;
    }
    if (!FinishPendingEdits()) return -1;

    VMRect dirty;
    // One entry: the sub-layer at from goes to to, its area before and
    // after into the rectangle.
    // A sub-layer that heads a clip group takes its members' area along.
    auto move = [&](int32_t from, int32_t to) -> bool {
        if (from == to) return true;
        LayerObject* sub = owner->GetSubLayer(from);
        if (!sub) return true;
        VMRect r;
        owner->UnionClipGroupBounds(from, r);
        canvasarea::Unite(dirty, r);
        sub->Acquire();
        owner->RemoveSubLayer(from);
        const bool inserted = owner->InsertSubLayer(to, sub) >= 0;
        sub->Release();
        if (!inserted) return false;
        VMRect after;
        owner->UnionClipGroupBounds(to, after);
        canvasarea::Unite(dirty, after);
        return true;
    };
    // The walks: forward moves entry t to f, reverse moves f back to t.
    const bool downward = commandId == kCmdMoveSubLayerTop + 2 || commandId == kCmdMoveSubLayerBottom;
    const bool fromFirst = reverse ? downward : !downward;
    for (int32_t step = 0; step < k; ++step) {
        const int32_t n = fromFirst ? step : k - 1 - step;
        const int32_t t = list[n];
        int32_t f = t;
        switch (commandId) {
        case kCmdMoveSubLayerTop:
            f = n < t ? n : t;
            break;
        case kCmdMoveSubLayerTop + 1:
            f = n < t ? t - 1 : t;
            break;
        case kCmdMoveSubLayerTop + 2: {
            const int32_t b = e - k + n;
            f = t < b ? t + 1 : t;
            break;
        }
        case kCmdMoveSubLayerBottom: {
            const int32_t b = e - k + n;
            f = b <= t ? t : b;
            break;
        }
        default:
            f = position + n;
            break;
        }
        if (!(reverse ? move(f, t) : move(t, f))) return 2;
    }

    if (owner->HoldsSubLayers(false)) {
        const int32_t result = canvasarea::IsEmpty(dirty) ? CompositeSubLayers(index, nullptr, true)
                                                          : CompositeSubLayers(index, &dirty);
        if (result > 0) return result;
    }
    if (!background) shell->RefreshLayerPanel(this, true);
    return 0;
}

int32_t DocumentWindow::SetSubLayersVisibility(int32_t layer, const TQArray<int32_t>& list, bool visible)
{
    if (toolInProgress != kToolIdle || list.GetCount() == 0) return -1;
    const int32_t index = ResolveLayerIndex(layer);
    if (index < 0 || !layers[index] || !layers[index]->IsPathLayer(false)) return -1;
    LayerObjectPath* owner = dynamic_cast<LayerObjectPath*>(layers[index]);
    if (!owner) return -1;
    if (!FinishPendingEdits()) return -1;
    const int32_t count = owner->GetSubLayerCount();
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        if (list[i] < 0 || list[i] >= count) continue;
        LayerObject* sub = owner->GetSubLayer(list[i]);
        if (!sub) continue;
        sub->visible = visible ? 1 : 0;
        // A hidden path counts no selected points.
        if (PathObject* path = dynamic_cast<PathObject*>(sub)) path->CountSelected();
    }
    owner->Recount();
    if (owner->HoldsSubLayers(false)) {
        const int32_t result = CompositeSubLayers(index, nullptr, true);
        if (result > 0) return result;
    }

    // The current path object follows the visibility of the current
    // sub-layer of the current layer.
    if (currentLayer >= 0 && currentLayer < layers.GetCount() && layers[currentLayer] &&
        layers[currentLayer]->HoldsSubLayers(true)) {
        LayerObject* current = layers[currentLayer];
        const int32_t c = current->GetCurrentSubLayer();
        if (c >= -1 && c < current->GetSubLayerCount()) {
            PathObject* shown = nullptr;
            if (c >= 0 && current->IsPathLayer(false)) {
                if (LayerObjectPath* pathLayer = dynamic_cast<LayerObjectPath*>(current)) {
                    shown = pathLayer->GetPathObject(c, false);
                }
            }
            currentPathIndex = PathLayerIndex(currentLayer, c, -1);
            if (c >= 0 && shown != currentPathObject) {
                if (currentPathObject && (pathOverlays[0].drawn || pathOverlays[1].drawn)) HidePathOverlays(false);
                if (shown) shown->Acquire();
                if (currentPathObject) {
                    currentPathObject->ClearScreenPolylines();
                    currentPathObject->Release();
                }
                currentPathObject = shown;
            }
        }
    }
    if (!background) shell->RefreshLayerPanel(this, true);
    return 0;
}
