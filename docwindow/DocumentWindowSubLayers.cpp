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
// Incomplete: the sub-layer commands (add, delete, duplicate, move,
// rename, visibility, properties, merging: AddDrawSubLayer to
// MergeSubLayers) are refusing stubs until the sub-layer list, property and
// merge commands come.
#include "docwindow/DocumentWindow.h"

#include <new>

#include "docwindow/DocumentHistoryPath.h"
#include "docwindow/geometry/CanvasArea.h"
#include "document/LayerObject.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathObject.h"

namespace {

// The whole path object as the path selection names it.
PathSelectStatus WholePath(int32_t layer, int32_t subLayer)
{
    return PathSelectStatus(layer, subLayer, -1, kPathPartWhole, 0.0);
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
    if (canvasarea::IsEmpty(r)) return 0;
    if (!object->HoldsSubLayers(false)) {
        if (!background) shell->RefreshLayerPanel(this, true);
        return 0;
    }
    const int32_t result = CompositeSubLayers(index, &r);
    return result > 0 ? result : 0;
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
    if (!object->HoldsSubLayers(false)) {
        if (!background) shell->RefreshLayerPanel(this, true);
        return 0;
    }
    const int32_t result = canvasarea::IsEmpty(r) ? CompositeSubLayers(index, nullptr, true) : CompositeSubLayers(index, &r);
    return result > 0 ? result : 0;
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

int32_t DocumentWindow::AddDrawSubLayer(int32_t, int32_t)
{
    return -1;
}

int32_t DocumentWindow::AddTextSubLayer(int32_t, int32_t)
{
    return -1;
}

int32_t DocumentWindow::DeleteSubLayer(int32_t, int32_t, bool)
{
    return -1;
}

int32_t DocumentWindow::DuplicateSubLayer(int32_t, int32_t)
{
    return -1;
}

int32_t DocumentWindow::SelectionToSubLayer(int32_t, int32_t)
{
    return -1;
}

int32_t DocumentWindow::TileSelectionInSubLayer(int32_t, int32_t)
{
    return -1;
}

int32_t DocumentWindow::MoveSubLayer(int32_t, int32_t, int32_t)
{
    return -1;
}

int32_t DocumentWindow::RenameSubLayer(int32_t, int32_t, const char*, bool)
{
    return -1;
}

int32_t DocumentWindow::ToggleSubLayerVisible(int32_t, int32_t)
{
    return -1;
}

int32_t DocumentWindow::ToggleOtherSubLayersVisible(int32_t, int32_t)
{
    return -1;
}

CommandDocumentHistoryProc* DocumentWindow::MakeRenameSubLayerRecord(int32_t, int32_t)
{
    return nullptr;
}

int32_t DocumentWindow::SetSubLayerBlendMode(int32_t, int32_t, int32_t, bool)
{
    return -1;
}

int32_t DocumentWindow::SetSubLayerOpacity(int32_t, int32_t, int32_t, bool)
{
    return -1;
}

int32_t DocumentWindow::SetSubLayerMaskWithBelow(int32_t, int32_t, int32_t, bool)
{
    return -1;
}

int32_t DocumentWindow::SetSubLayerProtectOpacity(int32_t, int32_t, int32_t, bool)
{
    return -1;
}

int32_t DocumentWindow::MergeSubLayerDown(int32_t, int32_t, int32_t, bool)
{
    return -1;
}

int32_t DocumentWindow::MergeSubLayers(int32_t, bool, int32_t, bool)
{
    return -1;
}
