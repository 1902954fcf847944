// DocumentWindow: the text-layer commands and the text steps the undo
// records replay. An editable text layer's pixels are always a rendering
// of its text (RenderTextLayer); a converted one keeps its pixels and its
// text beside them. Every change here that needs a rendering first makes
// sure one can be made (the window's editor, or for a document without a
// window an editor bound for drawing only), so that a text layer is never
// emptied by a rendering that could not happen: such a change is refused
// with 2 and the layer stays as it was.
#include "docwindow/DocumentWindow.h"

#include <new>

#include "docwindow/DocumentHistoryCommand.h"
#include "docwindow/DocumentHistoryProc.h"
#include "document/LayerObjectText.h"
#include "document/TextImeData.h"

namespace {

// Carries out the commands that convert a text layer to a drawing and back, or reset its transform
// or character offsets, and the setters that put stored text state back. ResolveTextTarget turns
// the given indices into concrete ones, and the history records are built with those. The four
// user commands refuse to run during a tool drag and build their history step before changing
// anything. They push it only after the change succeeded. RenderTextLayer is the shared path from
// text to pixels. Results are 0 for done, -1 for nothing to act on, 2 for a failed allocation or
// rendering and 11 for a layer of the wrong kind or state.
inline bool HasArea(const VMRect& r)
{
    return r.right > r.left && r.bottom > r.top;
}

// Grows a to the smallest rectangle holding both. An empty b is ignored and an empty a is
// replaced, so a default rectangle does not drag the union to its own coordinates. For example,
// 10..50 united with 30..80 on one axis gives 10..80.
void UniteArea(VMRect& a, const VMRect& b)
{
    if (!HasArea(b)) return;
    if (!HasArea(a)) {
        a = b;
        return;
    }
    if (b.left < a.left) a.left = b.left;
    if (b.top < a.top) a.top = b.top;
    if (b.right > a.right) a.right = b.right;
    if (b.bottom > a.bottom) a.bottom = b.bottom;
}

} // namespace

// Both indices are written back, so callers go on with the resolved layer even if the current one
// changes later. On success code still holds -1: test the returned pointer, not the code.
LayerObjectText* DocumentWindow::ResolveTextTarget(int32_t& layer, int32_t& subLayer, int32_t& code)
{
    code = -1;
    const int32_t count = layers.GetCount();
    // A negative layer means the current one, and whatever subLayer the caller passed is dropped.
    // It becomes the current sublayer if the layer holds sublayers and one is selected, else -1,
    // the layer itself.
    if (layer < 0) {
        layer = currentLayer;
        subLayer = -1;
        if (layer >= 0 && layer < count && layers[layer] && layers[layer]->HoldsSubLayers(false)) {
            const int32_t k = layers[layer]->GetCurrentSubLayer();
            if (k >= 0) subLayer = k;
        }
    }
    if (layer < 0 || layer >= count || !layers[layer]) return nullptr;
    LayerObject* object = layers[layer];
    // With an explicit layer, -1 addresses the layer itself, while -2 or less asks for its current
    // sublayer and fails if there is none.
    if (subLayer < -1) {
        subLayer = object->GetCurrentSubLayer();
        if (subLayer < 0) return nullptr;
    }
    if (subLayer >= 0) {
        if (subLayer >= object->GetSubLayerCount()) return nullptr;
        object = object->GetSubLayer(subLayer);
        if (!object) return nullptr;
    }
    // From here on the target exists, so a failure means it is not editable text and is reported
    // as 11 instead of -1.
    LayerObjectText* text = object->IsEditableText(true) ? dynamic_cast<LayerObjectText*>(object) : nullptr;
    if (!text) code = 11;
    return text;
}

// Draws the text through workBuffer and replaces the layer's pixels with the result. It pushes no
// history; that is left to the callers.
int32_t DocumentWindow::RenderTextLayer(int32_t layer, int32_t subLayer)
{
    int32_t code = -1;
    LayerObjectText* text = ResolveTextTarget(layer, subLayer, code);
    if (!text) return code;
    // A converted layer counts as success without being drawn. A caller that wants it rendered
    // must therefore clear turnedIntoDrawing first.
    if (text->turnedIntoDrawing) {
        if (!background) shell->RefreshLayerPanel(this, true);
        return 0;
    }
    if (!workBuffer || !EnsureTextRenderer()) return 2;

    VMRect dirty;
    // The old extent has to be taken before Clear. United with the new bounds below, it makes the
    // refresh also cover places the text has left.
    text->GetContentBounds(dirty, true, false);
    UniteArea(dirty, text->textData.renderedArea);
    // The layer is cleared only after this drawing succeeded, so a failure here leaves its old
    // pixels in place.
    if (!DrawTextData(&text->textData, true, true)) return 2;
    text->Clear();
    const bool stored = text->DrawBufferOpaque(workBuffer, width, height, false, nullptr, nullptr);
    VMRect now;
    text->GetContentBounds(now, true, false);
    UniteArea(dirty, now);
    ClearTextWork();
    RefreshAfterText(layer, subLayer, dirty, false);
    if (!background) shell->RefreshLayerPanel(this, true);
    return stored ? 0 : 2;
}

// Only the flag changes, no pixel does, so the undo and redo records carry just the values 0 and
// 1. The target is looked up after FinishPendingEdits and so reflects the layers as that call
// leaves them.
int32_t DocumentWindow::ConvertTextToDraw(int32_t layer, int32_t subLayer)
{
    if (toolInProgress != kToolIdle) return -1;
    if (!FinishPendingEdits()) return -1;
    int32_t code = -1;
    LayerObjectText* text = ResolveTextTarget(layer, subLayer, code);
    if (!text) return code;
    if (text->turnedIntoDrawing) return 11;
    TQHistoryData* step =
        MakeHistoryStep(new (std::nothrow) CommandDocumentHistoryProc(this, kCmdConvertTextToDraw, layer, subLayer, 0),
                        new (std::nothrow) CommandDocumentHistoryProc(this, kCmdConvertTextToDraw, layer, subLayer, 1));
    if (!step) return 2;
    text->turnedIntoDrawing = 1;
    if (!background) shell->RefreshLayerPanel(this, true);
    PushHistory(step, true);
    return 0;
}

// Makes a converted layer editable again, which replaces its pixels by a fresh rendering. With
// replay true, pending edits are not finished and no step is built or pushed.
int32_t DocumentWindow::RevertToTextLayer(int32_t layer, int32_t subLayer, bool replay)
{
    if (toolInProgress != kToolIdle) return -1;
    if (!replay && !FinishPendingEdits()) return -1;
    int32_t code = -1;
    LayerObjectText* text = ResolveTextTarget(layer, subLayer, code);
    if (!text) return code;
    if (!text->turnedIntoDrawing) return 11;
    if (!EnsureTextRenderer()) return 2;

    TQHistoryData* step = nullptr;
    if (!replay) {
        // Undo: converted again without rendering, then the converted
        // pixels back over their bounds and wherever the text will draw.
        step = new (std::nothrow) TQHistoryData();
        if (!step) return 2;
        CommandDocumentHistoryProc* flag =
            new (std::nothrow) CommandDocumentHistoryProc(this, kCmdTextConverted, layer, subLayer, 0);
        // Deleting null does nothing, so one branch serves both a failed allocation and a refused
        // add.
        if (!flag || step->AddUndoProc(flag, -1) < 0) {
            delete flag;
            delete step;
            return 2;
        }
        VMRect area;
        text->GetContentBounds(area, true, false);
        VMRect textArea;
        text->textData.region.GetBounds(textArea);
        UniteArea(area, textArea);
        // Clipped to the document before the pixels are saved: in a 100 x 80 document, (-5, 10,
        // 120, 90) becomes (0, 10, 100, 80).
        area = VMRect(area.left < 0 ? 0 : area.left, area.top < 0 ? 0 : area.top,
                      area.right > width ? width : area.right, area.bottom > height ? height : area.bottom);
        // When nothing lies inside the document, the step goes without a pixel record and its undo
        // side holds the flag alone.
        if (HasArea(area)) {
            SetImageDocumentHistoryProc* pixels = CreateSetImageProc(area, layer, subLayer, false);
            if (!pixels || step->AddUndoProc(pixels, -1) < 0) {
                delete pixels;
                delete step;
                return 2;
            }
        }
        CommandDocumentHistoryProc* redo =
            new (std::nothrow) CommandDocumentHistoryProc(this, kCmdRevertToTextLayer, layer, subLayer);
        if (!redo || step->redoProcs.Add(redo) < 0) {
            delete redo;
            delete step;
            return 2;
        }
    }
    // Must come before the rendering, since RenderTextLayer returns 0 without drawing while the
    // flag is set.
    text->turnedIntoDrawing = 0;
    const int32_t result = RenderTextLayer(layer, subLayer);
    if (result > 0) {
        // The converted pixels and the flag come back from the step.
        if (step) {
            RollBackHistoryData(step);
            delete step;
        }
        // A replay has no step to roll back, so the flag is put back here for both cases.
        text->turnedIntoDrawing = 1;
        return result;
    }
    if (step) PushHistory(step, true);
    return 0;
}

// Works on converted text too, but then only the stored region is reset and the pixels stay. A
// region that is not transformed gives -1.
int32_t DocumentWindow::RevertTextTransform(int32_t layer, int32_t subLayer, bool replay)
{
    if (toolInProgress != kToolIdle) return -1;
    if (!replay && !FinishPendingEdits()) return -1;
    int32_t code = -1;
    LayerObjectText* text = ResolveTextTarget(layer, subLayer, code);
    if (!text) return code;
    TransformRegion& region = text->textData.region;
    if (!region.IsTransformed()) return -1;
    const bool editable = !text->turnedIntoDrawing;
    if (editable && !EnsureTextRenderer()) return 2;

    TQHistoryData* step = nullptr;
    if (!replay) {
        RestoreCommandDocumentHistoryProc* undo =
            new (std::nothrow) RestoreCommandDocumentHistoryProc(this, kCmdRevertTextTransform, layer, subLayer);
        if (undo) {
            // The record gets a region object of its own, because the layer's region is
            // overwritten below.
            undo->region = new (std::nothrow) TransformRegion(region);
            if (!undo->region) {
                delete undo;
                undo = nullptr;
            }
        }
        step = MakeHistoryStep(
            undo, new (std::nothrow) CommandDocumentHistoryProc(this, kCmdRevertTextTransform, layer, subLayer));
        // Nothing has been changed yet, so running out of memory here needs no restoring.
        if (!step) return 2;
    }
    // Kept apart from the record's copy because a replay has no record, yet must still be able to
    // restore the region.
    const TransformRegion old(region);
    // The layout rectangle (or, never laid out, the source rectangle as it
    // stands) upright at the region's first corner.
    VMRect layout;
    text->textData.GetBounds(layout);
    if (!HasArea(layout)) layout = region.sourceRect;
    region.SetSourceRect(layout, true);
    if (editable) {
        const int32_t result = RenderTextLayer(layer, subLayer);
        if (result > 0) {
            // The old region is rendered again so that pixels and text agree, and the step is
            // dropped because there is nothing left to undo.
            region = old;
            RenderTextLayer(layer, subLayer);
            delete step;
            return result;
        }
    } else if (!background) {
        shell->RefreshLayerPanel(this, true);
    }
    if (step) PushHistory(step, true);
    return 0;
}

// Clears the characters' offsets and renders again. Converted text is refused with 11 here, unlike
// in RevertTextTransform.
int32_t DocumentWindow::RevertTextPositions(int32_t layer, int32_t subLayer, bool replay)
{
    if (toolInProgress != kToolIdle) return -1;
    if (!replay && !FinishPendingEdits()) return -1;
    int32_t code = -1;
    LayerObjectText* text = ResolveTextTarget(layer, subLayer, code);
    if (!text) return code;
    if (text->turnedIntoDrawing) return 11;
    TextImeData& data = text->textData;
    if (!data.HasOffsets()) return -1;
    if (!EnsureTextRenderer()) return 2;

    TQHistoryData* step = nullptr;
    if (!replay) {
        RestoreCommandDocumentHistoryProc* undo =
            new (std::nothrow) RestoreCommandDocumentHistoryProc(this, kCmdRevertTextPositions, layer, subLayer);
        if (undo) {
            // The whole character array is saved, which is what lets undo bring the offsets back.
            undo->characters = new (std::nothrow) TQArray<TQWin32ImeStatus>();
            if (!undo->characters || !undo->characters->Copy(data.GetCharacters())) {
                delete undo;
                undo = nullptr;
            }
        }
        step = MakeHistoryStep(
            undo, new (std::nothrow) CommandDocumentHistoryProc(this, kCmdRevertTextPositions, layer, subLayer));
        if (!step) return 2;
    }
    TQArray<TQWin32ImeStatus> old;
    // This copy serves the failure path below, also in a replay. It is made before ResetOffsets,
    // so a failed copy leaves the text unchanged.
    if (!old.Copy(data.GetCharacters())) {
        delete step;
        return 2;
    }
    data.ResetOffsets();
    const int32_t result = RenderTextLayer(layer, subLayer);
    if (result > 0) {
        data.SetCharacters(old);
        RenderTextLayer(layer, subLayer);
        delete step;
        return result;
    }
    if (step) PushHistory(step, true);
    return 0;
}

// Replaces the layer's whole text data without recording history or checking for a running tool.
// The caller's object is only read and not deleted.
int32_t DocumentWindow::SetTextImeData(int32_t layer, int32_t subLayer, TextImeData* data)
{
    if (!data) return -1;
    int32_t code = -1;
    LayerObjectText* text = ResolveTextTarget(layer, subLayer, code);
    if (!text) return code;
    if (text->turnedIntoDrawing) {
        // A converted text keeps its pixels: only the text is set.
        text->textData = *data;
        if (!background) shell->RefreshLayerPanel(this, false);
        return 0;
    }
    // Without a rendering the layer's pixels would no longer show its text:
    // refused, the text stays (the replaying record fails its step).
    if (!workBuffer || !EnsureTextRenderer()) return 2;
    const TextImeData old(text->textData);
    text->textData = *data;
    const int32_t result = RenderTextLayer(layer, subLayer);
    if (result > 0) {
        // Text and pixels go back together, and the caller still receives the first rendering's
        // error.
        text->textData = old;
        RenderTextLayer(layer, subLayer);
    }
    return result;
}

// With render false, or on converted text, only the region is stored and the pixels are left
// alone.
int32_t DocumentWindow::SetTextRegion(int32_t layer, int32_t subLayer, TransformRegion* region, bool render)
{
    if (!region) return -1;
    int32_t code = -1;
    LayerObjectText* text = ResolveTextTarget(layer, subLayer, code);
    if (!text) return code;
    const bool rerender = render && !text->turnedIntoDrawing;
    if (rerender && (!workBuffer || !EnsureTextRenderer())) return 2;
    const TransformRegion old(text->textData.region);
    text->textData.region = *region;
    if (rerender) {
        const int32_t result = RenderTextLayer(layer, subLayer);
        if (result > 0) {
            text->textData.region = old;
            RenderTextLayer(layer, subLayer);
            return result;
        }
    } else if (!background) {
        shell->RefreshLayerPanel(this, false);
    }
    return 0;
}

// Sets the flag without recording history. A rendering happens only when render is true and value
// is false; turning text into a drawing keeps the pixels it has.
int32_t DocumentWindow::SetTextConverted(int32_t layer, int32_t subLayer, bool value, bool render)
{
    int32_t code = -1;
    LayerObjectText* text = ResolveTextTarget(layer, subLayer, code);
    if (!text) return code;
    const uint8_t old = text->turnedIntoDrawing;
    const bool rerender = render && !value;
    if (rerender && (!workBuffer || !EnsureTextRenderer())) return 2;
    // Set before rendering for the same reason as in RevertToTextLayer: a converted layer would be
    // skipped.
    text->turnedIntoDrawing = value ? 1 : 0;
    if (rerender) {
        const int32_t result = RenderTextLayer(layer, subLayer);
        if (result > 0) {
            text->turnedIntoDrawing = old;
            return result;
        }
    }
    if (!background) shell->RefreshLayerPanel(this, true);
    // Makes the changed sublayer the current one if it is not already. A subLayer of -1 means the
    // layer itself, so there is nothing to select.
    if (subLayer >= 0 && layers[layer] && layers[layer]->GetCurrentSubLayer() != subLayer)
        SelectSubLayer(layer, subLayer);
    return 0;
}
