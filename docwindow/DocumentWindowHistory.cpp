// DocumentWindow: the undo history hookup. Every change of the document
// ends with PushHistory; Undo, Redo and the redraw of a brush stroke apply
// a step and redraw what its records reported; the modified flag follows
// the step that was applied (and only an applied one); the frame's Save,
// Undo, Redo and Redraw buttons follow the history.
//
// Also the pixel and layer helpers the snapshot records call.
#include "docwindow/DocumentWindow.h"

#include <string.h>

#include "core/TQLog.h"
#include "core/TQMainHeap.h"
#include "docwindow/DocumentHistoryProc.h"
#include "document/LayerObject.h"
#include "document/LayerObjectDraw.h"

void DocumentWindow::SetModified(bool value)
{
    modified = value;
    UpdateTitle();
    shell->EnableCommand(kCommandSave, modified || unsavedNew);
}

namespace {

// Whether a step holds any record.
bool HoldsRecords(const TQHistoryData* step)
{
    return step->undoProcs.GetCount() > 0 || step->redoProcs.GetCount() > 0;
}

} // namespace

bool DocumentWindow::KeepHistoryStep(TQHistoryData* step, bool modifies)
{
    step->changesDocument = modifies;
    step->modifiedAfterUndo = modified;
    step->modifiedAfterRedo = modifies || modified;
    if (!history.Add(step)) {
        WriteLog("[DocumentWindow::PushHistory]履歴を追加できませんでした。\n");
        return false;
    }
    lastEditTick = GetTickCount();
    if (modifies && !modified) SetModified(true);
    UpdateHistoryMenu();
    return true;
}

void DocumentWindow::PushHistory(TQHistoryData* step, bool modifies)
{
    if (!step) return;
    if (background || !HoldsRecords(step)) {
        delete step;
        return;
    }
    // A refused step: the change stays made; it only cannot be undone.
    if (!KeepHistoryStep(step, modifies)) delete step;
}

int32_t DocumentWindow::PushOrRollBack(TQHistoryData* step, int32_t result)
{
    if (!step) return result;
    if (result == 0 && (background || !HoldsRecords(step))) {
        // A document without undo keeps the change as it is.
        delete step;
        return result;
    }
    if (result == 0 && KeepHistoryStep(step, true)) return 0;
    if (result != -1) {
        // Failed after the change, or the history refused its step: the
        // change goes back with the records made for it.
        RollBackHistoryData(step);
        if (result == 0) result = 2;
    }
    delete step;
    return result;
}

bool DocumentWindow::RedrawAfterHistory(const HistoryApplyContext& context, bool refreshPreview)
{
    const VMRect whole(0, 0, width, height);
    if (context.recompositeAll) {
        const int32_t code = CompositeLayers(whole, false, false, false);
        if (code <= 0) RenderView(nullptr, whole, true, true, true, false, true);
        if (refreshPreview && !background) shell->RefreshPreview(this, &whole, true, false);
        return code <= 0;
    }
    const VMRect& dirty = context.dirtyRect;
    if (dirty.left > dirty.right || dirty.top > dirty.bottom) return true;
    VMRect clipped = dirty;
    if (clipped.left < 0) clipped.left = 0;
    if (clipped.top < 0) clipped.top = 0;
    if (clipped.right > width) clipped.right = width;
    if (clipped.bottom > height) clipped.bottom = height;
    if (clipped.right - clipped.left <= 0 || clipped.bottom - clipped.top <= 0 || !compositeBuffer) return true;
    if (CompositeLayers(clipped, false, false, false) > 0) return false;
    RenderView(nullptr, dirty, true, true, context.fullRedraw, context.hideOutline, true);
    if (refreshPreview && !background) shell->RefreshPreview(this, &dirty, true, false);
    return true;
}

bool DocumentWindow::Undo()
{
    if (toolInProgress != kToolIdle) return false;
    if (!FinishPendingEdits()) return false;
    if (history.position < 0 || history.position >= history.steps.GetCount()) {
        UpdateHistoryMenu();
        return false;
    }
    TQHistoryData* step = history.steps[history.position];
    const bool before = step->modifiedAfterUndo;
    const int32_t position = history.position;
    shell->ChangeUndoBusy(1);
    HistoryApplyContext context(true);
    history.Undo(&context);
    // Whatever the records applied is redrawn, also after a failure.
    RedrawAfterHistory(context, true);
    shell->ChangeUndoBusy(-1);
    const bool applied = history.position != position;
    if (applied && before != modified) SetModified(before);
    UpdateHistoryMenu();
    return applied;
}

bool DocumentWindow::Redo(bool redraw)
{
    if (toolInProgress != kToolIdle) return false;
    if (!FinishPendingEdits()) return false;
    if (history.position <= 0 || history.position > history.steps.GetCount() || (redraw && !history.CanRedraw())) {
        UpdateHistoryMenu();
        return false;
    }
    TQHistoryData* step = history.steps[history.position - 1];
    const bool after = step->modifiedAfterRedo;
    const int32_t position = history.position;
    shell->ChangeUndoBusy(1);
    HistoryApplyContext context(false);
    if (redraw) {
        history.Redraw(context);
    } else {
        history.Redo(&context);
    }
    RedrawAfterHistory(context, true);
    shell->ChangeUndoBusy(-1);
    // The redraw may also have dropped undone steps above: the step is done
    // when the position fell below where it was.
    const bool applied = history.position < position;
    if (applied && redraw) {
        // A redraw makes a state no save has seen: the step leads to it,
        // and the undone steps kept above it are redone onto new states too
        // (undoing the step still returns to the state before it).
        step->modifiedAfterRedo = true;
        for (int32_t i = 0; i < history.position; ++i) {
            history.steps[i]->modifiedAfterUndo = true;
            history.steps[i]->modifiedAfterRedo = true;
        }
        if (!modified) SetModified(true);
    } else if (applied && after != modified) {
        SetModified(after);
    }
    UpdateHistoryMenu();
    return applied;
}

bool DocumentWindow::RollBackHistoryData(TQHistoryData* step)
{
    if (!step) return false;
    HistoryApplyContext context(true);
    if (!DocumentHistory::ApplyActions(step->undoProcs, &context)) return false;
    if (context.recompositeAll) {
        RedrawAfterHistory(context, false);
        return true;
    }
    return RedrawAfterHistory(context, false);
}

void DocumentWindow::DiscardHistoryThrough(TQHistoryData* step)
{
    if (step && history.steps.Find(step) >= 0 && step->modifiedAfterUndo != modified)
        SetModified(step->modifiedAfterUndo);
    history.DiscardThrough(step);
    UpdateHistoryMenu();
}

void DocumentWindow::UpdateHistoryMenu()
{
    shell->EnableCommand(kCommandUndo, history.position < history.steps.GetCount());
    shell->EnableCommand(kCommandRedo, history.position > 0);
    shell->EnableCommand(kCommandRedraw, history.CanRedraw());
}

// ---------------------------------------------------------------------------
// The helpers of the snapshot records

LayerObject* DocumentWindow::ResolveLayer(int32_t layer, int32_t subLayer)
{
    const int32_t index = layer < 0 ? currentLayer : layer;
    if (index < 0 || index >= layers.GetCount()) return nullptr;
    LayerObject* object = layers[index];
    if (!object || subLayer == -1) return object;
    const int32_t sub = subLayer < -1 ? object->GetCurrentSubLayer() : subLayer;
    if (sub < 0 || sub >= object->GetSubLayerCount()) return nullptr;
    return object->GetSubLayer(sub);
}

SetImageDocumentHistoryProc* DocumentWindow::CreateSetImageProc(const VMRect& rect, int32_t layer, int32_t subLayer,
                                                                bool hideOutline)
{
    LayerObject* object = ResolveLayer(layer, subLayer);
    if (!object) return nullptr;
    VMRect r = rect;
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > width) r.right = width;
    if (r.bottom > height) r.bottom = height;
    TQColor64* pixels = nullptr;
    if (r.right > r.left && r.bottom > r.top) {
        const size_t count = static_cast<size_t>(r.right - r.left) * static_cast<size_t>(r.bottom - r.top);
        if (count > UINT32_MAX / sizeof(TQColor64)) return nullptr;
        pixels = static_cast<TQColor64*>(GetMainHeap()->Alloc(static_cast<uint32_t>(count * sizeof(TQColor64))));
        if (!pixels) return nullptr;
        memset(pixels, 0, count * sizeof(TQColor64));
        object->CopyToPixels(pixels, r, &r);
    } else {
        r = VMRect();
    }
    SetImageDocumentHistoryProc* record =
        new (std::nothrow) SetImageDocumentHistoryProc(this, layer, subLayer, r, pixels, hideOutline);
    if (!record) GetMainHeap()->Free(pixels);
    return record;
}

bool DocumentWindow::RestoreLayerPixels(const TQColor64* pixels, const VMRect& rect, int32_t layer, int32_t subLayer,
                                        bool refresh)
{
    LayerObjectDraw* target = dynamic_cast<LayerObjectDraw*>(ResolveLayer(layer, subLayer));
    if (!target) return false;
    const bool empty = rect.right <= rect.left || rect.bottom <= rect.top;
    if (empty) {
        // A snapshot of nothing: the layer held no pixels.
        target->Clear();
    } else if (pixels) {
        if (!target->DrawPixels(pixels, rect, rect)) return false;
    } else {
        target->FillRect(rect, 0);
    }
    // A sub-layer's layer shows its sub-layers' composite: rebuilt over the
    // restored area (the whole layer for a cleared sub-layer).
    const int32_t index = layer < 0 ? currentLayer : layer;
    if (refresh && subLayer != -1 && layers[index]->HoldsSubLayers(false)) {
        if (CompositeSubLayers(index, empty ? nullptr : &rect, empty, false, !background) > 0) return false;
        return true;
    }
    if (refresh && !background) shell->RefreshLayerPanel(this, false);
    return true;
}

bool DocumentWindow::ReplaceLayerObject(LayerObject* layer, int32_t index)
{
    const int32_t at = index < 0 ? currentLayer : index;
    if (!layer || at < 0 || at >= layers.GetCount()) return false;
    LayerObject* old = layers[at];
    if (old == layer) return true;
    layer->Acquire();
    layers[at] = layer;
    if (old) old->Release();
    BindStrokeState();
    if (!background) shell->RefreshLayerPanel(this, true);
    return true;
}
