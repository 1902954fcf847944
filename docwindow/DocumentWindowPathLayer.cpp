// DocumentWindow: path layer commands: a new path layer (command 33023,
// also the layer panel's button and the new layer for pasted paths), one
// path object turned into plain drawing and back, and the layer panel's
// selection of the points of one or every path object.
#include "docwindow/DocumentWindow.h"

#include <new>

#include "docwindow/DocumentHistoryCommand.h"
#include "docwindow/DocumentHistoryProc.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathObject.h"

namespace {

// The path layer of a command (negative: the current one), live (not
// turned into drawing) when asked; null otherwise.
LayerObjectPath* PathLayerAt(DocumentWindow& d, int32_t layer, bool live, int32_t& index)
{
    index = layer < 0 ? d.currentLayer : layer;
    if (index < 0 || index >= d.layers.GetCount() || !d.layers[index]) return nullptr;
    if (!d.layers[index]->IsPathLayer(!live)) return nullptr;
    return dynamic_cast<LayerObjectPath*>(d.layers[index]);
}

// The path object sub-layer k (negative: the current one), converted or not.
PathObject* PathObjectAt(LayerObjectPath* layer, int32_t subLayer, int32_t& k)
{
    k = subLayer < 0 ? layer->GetCurrentSubLayer() : subLayer;
    if (k < 0 || k >= layer->GetSubLayerCount()) return nullptr;
    LayerObject* sub = layer->GetSubLayer(k);
    if (!sub || !sub->IsPathObject(true)) return nullptr;
    return dynamic_cast<PathObject*>(sub);
}

} // namespace

int32_t DocumentWindow::AddPathLayer(int32_t index, TQHistoryData* step)
{
    if (toolInProgress != kToolIdle || width <= 0 || height <= 0) return -1;
    if (!FinishPendingEdits()) return -1;
    TQString name = MakeDefaultLayerName(2);
    if (!name.NullTerminate()) return 2;
    LayerObjectPath* layer = new (std::nothrow) LayerObjectPath(this, name.data ? name.data : "", width, height);
    if (!layer) return 2;
    // Held while the records are made: each record takes its own.
    layer->Acquire();
    const int32_t current = currentLayer < 0 ? 0 : currentLayer;
    const int32_t at = index < 0 ? current : index;

    // The records first: the layer goes in only with its undo step.
    CommandDocumentHistoryProc* redo = new (std::nothrow) CommandDocumentHistoryProc(this, kCmdAddPathLayer, at);
    if (redo) redo->SetLayer(layer);
    RestoreCommandDocumentHistoryProc* undo =
        new (std::nothrow) RestoreCommandDocumentHistoryProc(this, kCmdAddPathLayer, at, current);
    TQHistoryData* own = nullptr;
    if (!step) {
        own = MakeHistoryStep(undo, redo);
        if (!own) {
            layer->Release();
            return 2;
        }
    } else if (!AddRecordPair(step, undo, redo)) {
        layer->Release();
        return 2;
    }

    const int32_t result = InsertLayer(at, layer, true);
    layer->Release();
    if (result != 0) {
        if (own) {
            delete own;
        } else {
            RemoveRecordPair(step, undo, redo);
        }
        return result;
    }
    if (own) PushLayerStep(own);
    return 0;
}

int32_t DocumentWindow::ConvertPathObjectToDraw(int32_t index, int32_t subLayer)
{
    if (toolInProgress != kToolIdle) return -1;
    int32_t at = 0, k = 0;
    LayerObjectPath* layer = PathLayerAt(*this, index, true, at);
    PathObject* path = layer ? PathObjectAt(layer, subLayer, k) : nullptr;
    if (!path || path->converted) return -1;
    // The path changes (it is no longer edited): a locked one refuses.
    if (IsEditLocked(at, k)) return -1;
    if (!FinishPendingEdits()) return -1;
    TQHistoryData* step =
        MakeHistoryStep(new (std::nothrow) CommandDocumentHistoryProc(this, kCmdPathObjectToDraw, at, k, 0),
                        new (std::nothrow) CommandDocumentHistoryProc(this, kCmdPathObjectToDraw, at, k, 1));
    if (!step) return 2;
    PushLayerStep(step);
    // The pixels stay as they are.
    path->converted = true;
    layer->Recount();
    if (!background) shell->RefreshLayerPanel(this, true);
    return 0;
}

int32_t DocumentWindow::RevertToPathData(int32_t index, int32_t subLayer, bool replay)
{
    if (toolInProgress != kToolIdle) return -1;
    int32_t at = 0, k = 0;
    LayerObjectPath* layer = PathLayerAt(*this, index, true, at);
    PathObject* path = layer ? PathObjectAt(layer, subLayer, k) : nullptr;
    if (!path || !path->converted) return -1;
    if (!replay && IsEditLocked(at, k)) return -1;
    if (!FinishPendingEdits()) return -1;
    VMRect r;
    path->GetContentBounds(r, true, false);

    // The undo: the pixels the converted object had, then the flag set again
    // without a render (which composites the layer with those pixels).
    TQHistoryData* step = nullptr;
    if (!replay) {
        step = new (std::nothrow) TQHistoryData();
        if (!step) return 2;
        if (!r.IsEmpty()) {
            SetImageDocumentHistoryProc* pixels = CreateSetImageProc(r, at, k, false);
            if (!pixels || step->AddUndoProc(pixels, -1) < 0) {
                delete pixels;
                delete step;
                return 2;
            }
        }
        CommandDocumentHistoryProc* flag =
            new (std::nothrow) CommandDocumentHistoryProc(this, kCmdPathObjectConvertedFlag, at, k, 0);
        if (!flag || step->AddUndoProc(flag, -1) < 0) {
            delete flag;
            delete step;
            return 2;
        }
        CommandDocumentHistoryProc* redo = new (std::nothrow) CommandDocumentHistoryProc(this, kCmdRevertToPathData, at, k);
        if (!redo || step->redoProcs.Add(redo) < 0) {
            delete redo;
            delete step;
            return 2;
        }
    }
    path->converted = false;
    layer->Recount();
    const int32_t rendered = RenderPath(at, k, true, r.IsEmpty() ? nullptr : &r, false);
    if (rendered > 0) {
        // The pixels the render may have touched come back with the step.
        if (step) {
            RollBackHistoryData(step);
            delete step;
        }
        return rendered;
    }
    if (step) PushLayerStep(step);
    if (!background) shell->RefreshLayerPanel(this, true);
    return 0;
}

int32_t DocumentWindow::SetPathObjectConverted(int32_t index, int32_t subLayer, bool converted, bool rerender)
{
    int32_t at = 0, k = 0;
    LayerObjectPath* layer = PathLayerAt(*this, index, false, at);
    PathObject* path = layer ? PathObjectAt(layer, subLayer, k) : nullptr;
    if (!path) return -1;
    path->converted = converted;
    layer->Recount();
    VMRect r;
    path->GetContentBounds(r, true, false);
    if (rerender && !converted) {
        const int32_t rendered = RenderPath(at, k, true, r.IsEmpty() ? nullptr : &r, false);
        return rendered > 0 ? rendered : 0;
    }
    // The pixels an undo put back before this show in the layer.
    if (!r.IsEmpty() && layer->HoldsSubLayers(false)) {
        const int32_t composed = CompositeSubLayers(at, &r);
        if (composed > 0) return composed;
    }
    if (!background) shell->RefreshLayerPanel(this, true);
    return 0;
}

int32_t DocumentWindow::SelectPathObjectPoints(int32_t index, int32_t pathIndex, int32_t mode)
{
    if (toolInProgress != kToolIdle || mode < 0 || mode > 2) return -1;
    int32_t at = 0;
    LayerObjectPath* layer = PathLayerAt(*this, index, true, at);
    if (!layer) return -1;
    if (pathIndex >= 0) {
        int32_t k = 0;
        PathObject* named = PathObjectAt(layer, pathIndex, k);
        if (!named || named->converted) return -1;
    }
    if (!FinishPendingEdits()) return -1;
    layer->selectedCount = 0;
    for (int32_t i = 0; i < layer->GetSubLayerCount(); ++i) {
        PathObject* path = layer->GetPathObject(i, false);
        // Hidden path objects keep their points' flags and count nothing.
        if (!path) continue;
        const bool named = pathIndex < 0 || i == pathIndex;
        path->selectedCount = 0;
        for (int32_t p = 0; p < path->points.GetCount(); ++p) {
            PathCPData& point = path->points[p];
            if (named) {
                point.selected = mode != 2;
            } else if (mode == 0) {
                point.selected = false;
            }
            if (point.selected) ++path->selectedCount;
        }
        layer->selectedCount += path->selectedCount;
    }
    return 0;
}
