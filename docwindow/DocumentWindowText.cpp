// DocumentWindow: text layers and in-place text editing. The document is
// the owner of its text editor (TQWin32Ime): the editor lays the text out
// and draws white glyphs into the canvas DIB; the document paints them in
// their colours into the work buffer, draws that through the text's
// transform region onto the canvas, composites it over the text layer
// (whose stored pixels are left out meanwhile) and draws the caret itself.
// When the edit ends the text is stored into the layer's pixels as one undo
// step; an edit that changed nothing leaves none.
//
// The work buffer holds the live text while a text is edited. Everything
// the text code writes there is remembered (textWorkArea), so that each
// redraw clears only that area instead of the whole canvas.
//
// A document without a window has no editor of its own; when it has to
// render text (a replayed step, a batch run's process) it makes one bound
// for drawing only, so that its text layers keep their rendering.
#include "docwindow/DocumentWindow.h"

#include <string.h>

#include <new>

#include "docwindow/DocumentHistoryCommand.h"
#include "document/LayerObjectText.h"
#include "document/TextImeData.h"
#include "raster/pixels/TQPixelKernels.h"
#include "raster/surface/TQWin32DIB.h"
#include "win32/TQWin32Ime.h"

namespace {

// The size of a new text's region before anything is typed (pixels).
const int32_t kNewTextSize = 4;
// The frame-buffer offset that toggles the caret (128 added mod 256).
const int32_t kCaretToggle = -128;

inline bool HasArea(const VMRect& r)
{
    return r.right > r.left && r.bottom > r.top;
}

// a grows to hold b; rectangles without area count as none.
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

VMRect ClipArea(const VMRect& r, int32_t w, int32_t h)
{
    VMRect c(r.left < 0 ? 0 : r.left, r.top < 0 ? 0 : r.top, r.right > w ? w : r.right, r.bottom > h ? h : r.bottom);
    return HasArea(c) ? c : VMRect();
}

// A point of the text's layout space on the canvas. The region counts
// source pixels from 1 (its corner 0 is the canvas place of source pixel
// left + 1), the layout from 0.
VMPoint LayoutToCanvas(const TransformRegion& region, int32_t x, int32_t y)
{
    VMPoint out(x, y);
    region.MapToCanvas(out, VMPoint(x + 1, y + 1));
    return out;
}

// A canvas point in the text's layout space; false when it cannot be
// mapped (outside a transformed region). An untransformed region is a
// plain move, so points outside it map too (a drag past the text's edge).
bool CanvasToLayout(const TransformRegion& region, const VMPoint& point, VMPoint& out)
{
    if (region.sourceRect.IsEmpty()) return false;
    VMPoint relative;
    if (region.MapToSource(relative, point)) {
        out = VMPoint(relative.x + region.sourceRect.left, relative.y + region.sourceRect.top);
        return true;
    }
    if (region.IsTransformed()) return false;
    const int32_t x0 = static_cast<int32_t>(region.corners[0].x);
    const int32_t y0 = static_cast<int32_t>(region.corners[0].y);
    out = VMPoint(point.x - x0 + region.sourceRect.left, point.y - y0 + region.sourceRect.top);
    return true;
}

// COLORREF 0x00BBGGRR as opaque 0xFFRRGGBB, and back.
uint32_t OpaqueFromColorRef(uint32_t c)
{
    return 0xFF000000u | (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
}

uint32_t ColorRefFromArgb(uint32_t argb)
{
    return (argb >> 16 & 0xFFu) | (argb & 0xFF00u) | (argb & 0xFFu) << 16;
}

VMRect LineBox(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    return VMRect(x0 < x1 ? x0 : x1, y0 < y1 ? y0 : y1, (x0 > x1 ? x0 : x1) + 1, (y0 > y1 ? y0 : y1) + 1);
}

} // namespace

// ---------------------------------------------------------------------------
// The editor and the work buffer

TextImeData* DocumentWindow::GetEditedText() const
{
    return textEditor ? editedText : nullptr;
}

TextImeData* DocumentWindow::EditorText() const
{
    if (!textEditor || !textEditor->currentData || textEditor->currentData == &textEditor->ownData) return nullptr;
    // The document points its editor only at text layers' data.
    return static_cast<TextImeData*>(textEditor->currentData);
}

bool DocumentWindow::EnsureTextRenderer()
{
    if (!canvasDib) return false;
    if (!textEditor) {
        // A window makes its editor when it is created; one that could not
        // has none, and its text cannot be drawn.
        if (handle) return false;
        textEditor = new (std::nothrow) TQWin32Ime(nullptr, nullptr, 0, 0);
        if (!textEditor) return false;
        textEditor->currentData = nullptr;
        if (!textEditor->InitializeForDrawing(this, canvasDib)) {
            delete textEditor;
            textEditor = nullptr;
            return false;
        }
    }
    if (!textEditor->owner) return false;
    textEditor->target = canvasDib;
    // The editor's own data is never edited here.
    if (textEditor->currentData == &textEditor->ownData) textEditor->currentData = nullptr;
    return true;
}

void DocumentWindow::NoteTextWork(const VMRect& rect)
{
    UniteArea(textWorkArea, ClipArea(rect, width, height));
}

void DocumentWindow::ClearTextWork()
{
    if (workBuffer && HasArea(textWorkArea)) {
        FillPixelRect(workBuffer, width, height, 0, textWorkArea.left, textWorkArea.top, textWorkArea.right,
                      textWorkArea.bottom);
    }
    textWorkArea = VMRect();
}

void DocumentWindow::ClearWorkBuffer()
{
    if (workBuffer && width > 0 && height > 0)
        memset(workBuffer, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * sizeof(TQColor64));
    textWorkArea = VMRect();
}

LayerObjectText* DocumentWindow::FindTextLayer(const TextImeData* data, int32_t& layer, int32_t& subLayer)
{
    layer = -1;
    subLayer = -1;
    if (!data) return nullptr;
    for (int32_t i = 0; i < layers.GetCount(); ++i) {
        LayerObject* object = layers[i];
        if (!object) continue;
        LayerObjectText* text = dynamic_cast<LayerObjectText*>(object);
        if (text && &text->textData == data) {
            layer = i;
            return text;
        }
        const int32_t subCount = object->GetSubLayerCount();
        for (int32_t k = 0; k < subCount; ++k) {
            LayerObjectText* sub = dynamic_cast<LayerObjectText*>(object->GetSubLayer(k));
            if (sub && &sub->textData == data) {
                layer = i;
                subLayer = k;
                return sub;
            }
        }
    }
    return nullptr;
}

void DocumentWindow::RefreshAfterText(int32_t layer, int32_t subLayer, const VMRect& dirty, bool whole)
{
    if (background) return;
    const VMRect canvas(0, 0, width, height);
    const VMRect area = whole ? canvas : ClipArea(dirty, width, height);
    if (subLayer >= 0 && layer >= 0 && layer < layers.GetCount() && layers[layer]) {
        if (layers[layer]->HoldsSubLayers(false)) {
            if (HasArea(area)) CompositeSubLayers(layer, &area, false, false, false);
        } else {
            shell->RefreshLayerPanel(this, true);
        }
    }
    if (compositeBuffer && HasArea(area)) {
        if (CompositeLayers(area, false, false, false) <= 0)
            RenderView(nullptr, area, true, true, whole, false, true);
    }
    shell->RefreshLayerPanel(this, false);
    if (HasArea(area)) shell->RefreshPreview(this, whole ? nullptr : &area, true, false);
}

// ---------------------------------------------------------------------------
// The editor's notifications

intptr_t DocumentWindow::OnImeNotify(int32_t code, intptr_t a, intptr_t b, intptr_t c, intptr_t d)
{
    switch (code) {
    case kImeNotifyRedraw:
        if (a != 0) return 1;
        return PresentText(c != 0);

    case kImeNotifyRemoved:
        shell->ReleaseUnusedFonts();
        return 0;

    case kImeNotifySelection:
        if (!background) {
            const bool copyable = CanCopy();
            shell->EnableCommand(kCommandCut, copyable);
            shell->EnableCommand(kCommandCopy, copyable);
            shell->EnableCommand(kCommandPaste, CanPaste());
        }
        return 0;

    case kImeNotifyEscape:
        if (textEditor && textEditor->active) textEditor->OnKillFocus();
        EndTextEdit(true);
        return 0;

    case kImeNotifyDefaultFont:
        return reinterpret_cast<intptr_t>(shell->GetTextFont());

    case kImeNotifyDefaultColor: {
        uint32_t active = 0, other = 0;
        shell->GetColors(active, other);
        return static_cast<intptr_t>(ColorRefFromArgb(shell->IsTextColorOther() ? other : active));
    }

    case kImeNotifyClear: {
        const VMRect* r = reinterpret_cast<const VMRect*>(a);
        if (r && workBuffer) {
            const VMRect area = ClipArea(*r, width, height);
            if (HasArea(area))
                FillPixelRect(workBuffer, width, height, 0, area.left, area.top, area.right, area.bottom);
        }
        // The editor clears its own target as well.
        return 0;
    }

    case kImeNotifyGlyph: {
        const VMRect* r = reinterpret_cast<const VMRect*>(a);
        if (!r || !workBuffer || !canvasDib || !canvasDib->GetBits()) return 0;
        const VMRect box = ClipArea(*r, width, height);
        if (!HasArea(box)) return 0;
        // GDI may still hold drawing for the DIB in its batch.
        GdiFlush();
        BlendColorByMask(workBuffer, width, height, box.left, box.top,
                         static_cast<const uint32_t*>(canvasDib->GetBits()), canvasDib->GetWidth(),
                         canvasDib->GetHeight(), box.left, box.top, box.right - box.left, box.bottom - box.top,
                         OpaqueFromColorRef(static_cast<uint32_t>(b)), c != 0);
        NoteTextWork(box);
        return 0;
    }

    case kImeNotifySelectedBox: {
        const VMRect* r = reinterpret_cast<const VMRect*>(a);
        if (!r || !workBuffer) return 0;
        const VMRect box = ClipArea(*r, width, height);
        if (!HasArea(box)) return 0;
        HighlightPixelRect(workBuffer, width, height, box.left, box.top, box.right, box.bottom);
        NoteTextWork(box);
        return 0;
    }

    case kImeNotifyClause: {
        const VMPoint* pa = reinterpret_cast<const VMPoint*>(a);
        const VMPoint* pb = reinterpret_cast<const VMPoint*>(b);
        if (!pa || !pb || !workBuffer) return 0;
        const VMPoint A = *pa, B = *pb;
        const bool vertical = d != 0;
        TQColor64* w = workBuffer;
        const int32_t W = width, H = height;
        if (c == 0) {
            DrawPatternLine(w, W, H, A.x, A.y, B.x, B.y, 0.0);
        } else if (c == 1) {
            if (vertical) {
                DrawBlackLine(w, W, H, A.x - 1, A.y, B.x - 1, B.y - 1);
                DrawBlackLine(w, W, H, A.x, A.y, B.x, B.y - 1);
            } else {
                DrawBlackLine(w, W, H, A.x, A.y - 1, B.x - 1, B.y - 1);
                DrawBlackLine(w, W, H, A.x, A.y, B.x - 1, B.y);
            }
        } else if (vertical) {
            DrawBlackLine(w, W, H, A.x, A.y, B.x, B.y - 1);
        } else {
            DrawBlackLine(w, W, H, A.x, A.y, B.x - 1, B.y);
        }
        VMRect area = LineBox(A.x, A.y, B.x, B.y);
        area.left -= 1;
        area.top -= 1;
        NoteTextWork(area);
        return 0;
    }

    case kImeNotifyCaretCreate:
        if (caret.drawn) DrawTextCaret(true, true);
        caret.width = static_cast<int32_t>(a);
        caret.height = static_cast<int32_t>(b);
        caret.x = 0;
        caret.y = 0;
        caret.visibleCount = 0;
        return 0;

    case kImeNotifyCaretDestroy:
        if (caret.drawn) DrawTextCaret(true, true);
        caret.width = 0;
        caret.height = 0;
        caret.visibleCount = 0;
        return 0;

    case kImeNotifyCaretShow:
        ++caret.visibleCount;
        DrawTextCaret(true, false);
        return 0;

    case kImeNotifyCaretHide:
        --caret.visibleCount;
        DrawTextCaret(true, false);
        return 0;

    case kImeNotifyCaretMove:
        caret.x = static_cast<int32_t>(a);
        caret.y = static_cast<int32_t>(b);
        return 0;

    case kImeNotifyCandidate: {
        RECT* r = reinterpret_cast<RECT*>(a);
        TextImeData* data = EditorText();
        if (!r || !data) return 0;
        const int32_t xs[4] = {r->left, r->right, r->right, r->left};
        const int32_t ys[4] = {r->top, r->top, r->bottom, r->bottom};
        VMRect box;
        for (int32_t k = 0; k < 4; ++k) {
            VMPoint view;
            CanvasToWindow(view, LayoutToCanvas(data->region, xs[k], ys[k]));
            UniteArea(box, VMRect(view.x, view.y, view.x + 1, view.y + 1));
        }
        if (HasArea(box)) {
            r->left = box.left;
            r->top = box.top;
            r->right = box.right - 1;
            r->bottom = box.bottom - 1;
        }
        return 0;
    }

    default:
        return 0;
    }
}

intptr_t DocumentWindow::PresentText(bool quality)
{
    TextImeData* data = EditorText();
    if (!workBuffer || !scratchBuffer || !data) return 1;
    textPresented = true;
    const VMRect canvas(0, 0, width, height);
    // The layout rectangle in the editor's target, at most the canvas.
    VMRect r;
    data->GetBounds(r);
    r = ClipArea(r, width, height);

    VMRect refresh = ClipArea(data->renderedArea, width, height);
    VMRect drawn;
    if (HasArea(r)) {
        const int32_t w = r.right - r.left, h = r.bottom - r.top;
        TQColor64* image = reinterpret_cast<TQColor64*>(scratchBuffer);
        memset(image, 0, static_cast<size_t>(w) * static_cast<size_t>(h) * sizeof(TQColor64));
        CopyPixelRect(image, w, h, 0, 0, workBuffer, width, height, r.left, r.top, w, h);
        data->region.SetSourceRect(r, false);
        if (data->region.sourceRect.IsEmpty()) return 1;
        ClearTextWork();
        data->region.DrawImage(image, w, h, workBuffer, width, height, quality);
        data->region.GetBounds(drawn);
        drawn = ClipArea(drawn, width, height);
        NoteTextWork(drawn);
    } else {
        // Nothing laid out any more (the last character went): the text
        // drawn before goes.
        ClearTextWork();
    }
    UniteArea(refresh, drawn);

    // Only the text being edited is shown live; a text drawn for its layer
    // is composited by the caller once its pixels are stored.
    if (!textDrawDetached && !background && compositeBuffer && HasArea(refresh)) {
        if (CompositeLayers(refresh, true, false, true) > 0) return 0;
        RenderView(nullptr, refresh, true, true, false, false, true);
    }
    (void)canvas;
    data->renderedArea = drawn;
    return 1;
}

// ---------------------------------------------------------------------------
// Picking and starting a text

TextImeData* DocumentWindow::PickTextLayerAt(const VMPoint& canvasPoint, int32_t& outSubLayer)
{
    outSubLayer = -1;
    // 1. The topmost visible, unlocked, editable text under the point.
    for (int32_t i = 0; i < layers.GetCount(); ++i) {
        LayerObject* object = layers[i];
        if (!object || !object->visible || object->locked) continue;
        if (object->HoldsSubLayers(false)) {
            const int32_t subCount = object->GetSubLayerCount();
            for (int32_t k = 0; k < subCount; ++k) {
                LayerObjectText* sub = dynamic_cast<LayerObjectText*>(object->GetSubLayer(k));
                if (!sub || !sub->visible || sub->locked || !sub->IsEditableText(false)) continue;
                if (!sub->ContainsPoint(canvasPoint)) continue;
                if (i != currentLayer) {
                    SetCurrentLayer(i, true, false, true);
                    if (currentLayer != i) return nullptr;
                }
                if (object->GetCurrentSubLayer() != k) SelectSubLayer(i, k);
                outSubLayer = k;
                return &sub->textData;
            }
            continue;
        }
        LayerObjectText* text = dynamic_cast<LayerObjectText*>(object);
        if (!text || !text->IsEditableText(false) || !text->ContainsPoint(canvasPoint)) continue;
        if (i != currentLayer) {
            SetCurrentLayer(i, true, false, true);
            if (currentLayer != i) return nullptr;
        }
        return &text->textData;
    }

    // 2. A click beside every text only ends the text edit that was open.
    if (EndTextEdit(false)) return nullptr;

    // 3. The current empty text is used again (a hidden one is not: what
    // is typed would not show).
    TextImeData* data = nullptr;
    LayerObject* current = currentLayer >= 0 && currentLayer < layers.GetCount() ? layers[currentLayer] : nullptr;
    if (current && !current->HoldsSubLayers(false)) {
        LayerObjectText* text = dynamic_cast<LayerObjectText*>(current);
        if (text && text->visible && !text->locked && text->IsEditableText(false) && text->textData.IsEmpty())
            data = &text->textData;
    } else if (current) {
        const int32_t k = current->GetCurrentSubLayer();
        LayerObjectText* sub = k >= 0 ? dynamic_cast<LayerObjectText*>(current->GetSubLayer(k)) : nullptr;
        if (sub && sub->visible && !sub->locked && sub->IsEditableText(false) && sub->textData.IsEmpty()) {
            data = &sub->textData;
            outSubLayer = k;
        }
    }

    // 4. Otherwise a new text: a text sub-layer at the current sub-layer of
    // a layer that holds them, else a text layer at the current place.
    if (!data) {
        int32_t result = -1;
        if (current && current->HoldsSubLayers(false) && current->GetCurrentSubLayer() >= 0) {
            const int32_t layer = currentLayer;
            const int32_t position = current->GetCurrentSubLayer();
            result = AddTextSubLayer(layer, position);
            if (result == 0 && layer == currentLayer) {
                const int32_t k = layers[layer]->GetCurrentSubLayer();
                LayerObjectText* sub = k >= 0 ? dynamic_cast<LayerObjectText*>(layers[layer]->GetSubLayer(k)) : nullptr;
                if (sub) {
                    data = &sub->textData;
                    outSubLayer = k;
                }
            }
        } else {
            result = AddTextLayer(-1);
            if (result == 0 && currentLayer >= 0 && currentLayer < layers.GetCount()) {
                LayerObjectText* text = dynamic_cast<LayerObjectText*>(layers[currentLayer]);
                if (text) data = &text->textData;
            }
        }
        if (result > 0) shell->ShowErrorMessage(result);
        if (!data) return nullptr;
    }

    // 5. The text is placed at the click, in the bar's writing direction.
    data->region.sourceRect = VMRect(0, 0, kNewTextSize, kNewTextSize);
    const double x = canvasPoint.x, y = canvasPoint.y, e = kNewTextSize - 1;
    data->region.corners[0] = TQVector2Dbl(x, y);
    data->region.corners[1] = TQVector2Dbl(x + e, y);
    data->region.corners[2] = TQVector2Dbl(x + e, y + e);
    data->region.corners[3] = TQVector2Dbl(x, y + e);
    data->SetVertical(shell->GetTextVertical());
    return data;
}

bool DocumentWindow::BeginTextEdit(TextImeData* data, int32_t subLayer, const VMPoint& canvasPoint)
{
    if (!data || !textEditor || !textEditor->owner || !workBuffer || !canvasDib) return false;
    TQWin32Ime& editor = *textEditor;
    editor.target = canvasDib;

    if (editedText == data && editor.currentData == data) {
        // A click into the text being edited only moves the caret.
        if (!editor.active) editor.OnSetFocus();
        VMPoint p;
        if (CanvasToLayout(data->region, canvasPoint, p)) {
            if (data->vertical) {
                editor.MoveCaretToPointVertical(p.x, p.y, false);
            } else {
                editor.MoveCaretToPoint(p.x, p.y, false);
            }
        }
        return true;
    }
    // Another text still open (a caller that skipped the pick) ends first.
    if (editedText) EndTextEdit(false);

    int32_t layer = -1, sub = -1;
    LayerObjectText* text = FindTextLayer(data, layer, sub);
    if (!text || !text->IsEditableText(false)) return false;
    if (subLayer >= 0 && sub != subLayer) return false;

    // The undo snapshot of the text as it is now, first in the pending step.
    bool madeStep = false;
    if (!pendingTextHistory) {
        pendingTextHistory = new (std::nothrow) TQHistoryData();
        madeStep = pendingTextHistory != nullptr;
    }
    RestoreCommandDocumentHistoryProc* snapshot =
        pendingTextHistory ? new (std::nothrow) RestoreCommandDocumentHistoryProc(this, kCmdTextData, layer, sub)
                           : nullptr;
    if (snapshot) snapshot->textData = new (std::nothrow) TextImeData(*data);
    if (!snapshot || !snapshot->textData || pendingTextHistory->AddUndoProc(snapshot, 0) < 0) {
        // Without its snapshot the edit could not be undone: it does not
        // start.
        delete snapshot;
        if (madeStep) {
            delete pendingTextHistory;
            pendingTextHistory = nullptr;
        }
        shell->ShowErrorMessage(2);
        return false;
    }

    ClearWorkBuffer();
    if (editor.active) editor.OnKillFocus();
    editedText = data;
    editor.currentData = data;
    shell->SetTextVertical(data->vertical != 0);

    if (sub >= 0) {
        // A text sub-layer shows only through the live text while edited.
        VMRect old;
        text->GetContentBounds(old, true, false);
        text->Clear();
        if (layers[layer]->HoldsSubLayers(false)) {
            if (HasArea(old)) CompositeSubLayers(layer, &old, false, true, true);
        } else if (!background) {
            shell->RefreshLayerPanel(this, true);
        }
    }
    // Laid out and shown through the editor; the caret follows the focus.
    editor.Refresh(1, 0);
    editor.OnSetFocus();
    // The selection outline is not shown while text is edited.
    if (outlineDrawn && selectionCount > 0) {
        VMRect area;
        GetSelectionRedrawRect(area);
        RenderView(nullptr, area, true, true, true, true, true);
    }
    return false;
}

void DocumentWindow::DragTextSelection(const VMPoint& canvasPoint)
{
    TextImeData* data = GetEditedText();
    if (!data || textEditor->currentData != data) return;
    VMPoint p;
    if (!CanvasToLayout(data->region, canvasPoint, p)) return;
    if (data->vertical) {
        textEditor->MoveCaretToPointVertical(p.x, p.y, true);
    } else {
        textEditor->MoveCaretToPoint(p.x, p.y, true);
    }
}

// ---------------------------------------------------------------------------
// Ending a text edit

bool DocumentWindow::EndTextEdit(bool fromEditor)
{
    TextImeData* data = GetEditedText();
    if (!data) return false;
    TQWin32Ime& editor = *textEditor;

    // 1. The editor lets go of the text; a selection is dropped.
    if (editor.active) editor.OnKillFocus();
    const bool droppedSelection = data->anchor != -1;
    data->anchor = -1;
    editor.currentData = nullptr;
    editedText = nullptr;

    // 2. The layer that holds the text.
    int32_t layer = -1, sub = -1;
    LayerObjectText* target = FindTextLayer(data, layer, sub);
    if (!target || !target->IsEditableText(false)) {
        ClearTextWork();
        return false;
    }

    // 3. The snapshot taken when the edit started.
    const TextImeData* snapshot = nullptr;
    TQHistoryData* step = pendingTextHistory;
    if (step && step->undoProcs.GetCount() > 0) {
        RestoreCommandDocumentHistoryProc* first =
            dynamic_cast<RestoreCommandDocumentHistoryProc*>(step->undoProcs[0]);
        if (first && first->commandId == kCmdTextData && first->a == layer && first->b == sub)
            snapshot = first->textData;
    }

    // 4. Drawn afresh without caret, selection or composition marks.
    const bool drawnAfresh = !fromEditor || droppedSelection;
    if (drawnAfresh) DrawTextData(data, true, true);

    // A step left pending by a store that failed holds that edit's change
    // (its redo record): it is stored now even when this edit changed
    // nothing more, instead of being rolled back with it.
    const bool onlyThisEdit = step && step->redoProcs.GetCount() == 0;
    bool refresh = drawnAfresh;
    if (snapshot && onlyThisEdit && data->Equals(const_cast<TextImeData*>(snapshot))) {
        // 5. Unchanged: the step's records put everything back; no step.
        RollBackHistoryData(step);
        delete step;
        pendingTextHistory = nullptr;
    } else {
        // 6. Changed: one step whose redo sets the final text.
        VMRect layout;
        data->GetBounds(layout);
        data->region.SetSourceRect(ClipArea(layout, width, height), false);
        if (!step) step = pendingTextHistory = new (std::nothrow) TQHistoryData();
        CommandDocumentHistoryProc* redo =
            step ? new (std::nothrow) CommandDocumentHistoryProc(this, kCmdTextData, layer, sub) : nullptr;
        if (redo) redo->textData = new (std::nothrow) TextImeData(*data);
        bool stored = false;
        if (redo && redo->textData && step->redoProcs.Add(redo) >= 0) {
            redo = nullptr;
            target->Clear();
            stored = workBuffer && target->DrawBufferOpaque(workBuffer, width, height, false, nullptr, nullptr);
            if (stored) {
                VMRect drawn;
                data->region.GetBounds(drawn);
                data->renderedArea = ClipArea(drawn, width, height);
            }
        }
        delete redo;
        if (stored) {
            PushHistory(step, true);
            pendingTextHistory = nullptr;
            refresh = true;
        } else {
            // The step stays pending: the next end of a text edit takes it.
            shell->ShowErrorMessage(2);
        }
    }
    ClearTextWork();

    // 7. The canvas and the panels.
    if (refresh) {
        VMRect bounds;
        target->GetContentBounds(bounds, true, false);
        if (sub >= 0 && HasArea(bounds) && layers[layer]->HoldsSubLayers(false))
            CompositeSubLayers(layer, &bounds, false, false, false);
        RefreshAfterText(layer, -1, VMRect(), true);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Direction, caret, drawing, adding

void DocumentWindow::SetTextVertical(bool vertical)
{
    TextImeData* data = GetEditedText();
    if (!data || !textEditor->owner || (data->vertical != 0) == vertical) return;
    TQWin32Ime& editor = *textEditor;
    data->SetVertical(vertical);
    editor.Layout();
    if (editor.active) {
        // The caret takes the direction's shape: hidden, destroyed, made
        // anew, placed and shown.
        OnImeNotify(kImeNotifyCaretHide, 0, 0, 0, 0);
        OnImeNotify(kImeNotifyCaretDestroy, 0, 0, 0, 0);
        OnImeNotify(kImeNotifyCaretCreate, vertical ? 16 : 1, vertical ? 1 : 16, 0, 0);
        editor.UpdateCaret();
        OnImeNotify(kImeNotifyCaretShow, 0, 0, 0, 0);
    }
    editor.Redraw(1, 0);
}

void DocumentWindow::DrawTextCaret(bool invalidate, bool force)
{
    const bool show = caret.visibleCount >= 1 && caret.width > 0 && caret.height > 0;
    if (!force && show == caret.drawn) return;
    if (!frameBuffer || !frameBuffer->GetBits()) {
        caret.drawn = false;
        return;
    }
    if (!caret.drawn) {
        // Drawn where the text's region puts it now; erased where it was
        // drawn, whatever the region did since.
        TextImeData* data = EditorText();
        VMPoint ends[2] = {VMPoint(caret.x, caret.y),
                           VMPoint(caret.x + caret.width - 1, caret.y + caret.height - 1)};
        for (int32_t k = 0; k < 2; ++k) {
            const VMPoint p = data ? LayoutToCanvas(data->region, ends[k].x, ends[k].y) : ends[k];
            CanvasToWindow(caretLine[k], p);
        }
    }
    const VMPoint& a = caretLine[0];
    const VMPoint& b = caretLine[1];
    frameBuffer->AddLine(a.x, a.y, b.x, b.y, kCaretToggle, kCaretToggle, kCaretToggle, 1);
    caret.drawn = !caret.drawn;
    if (invalidate) {
        const VMRect box = LineBox(a.x, a.y, b.x, b.y);
        const RECT rect = {box.left, box.top, box.right, box.bottom};
        InvalidateFrame(&rect);
    }
}

bool DocumentWindow::DrawTextData(TextImeData* data, bool clear, bool draw)
{
    if (!data || !workBuffer) return false;
    if (!EnsureTextRenderer()) return false;
    TQWin32Ime& editor = *textEditor;
    const bool hadFocus = editor.active;
    if (hadFocus) editor.OnKillFocus();
    TQWin32ImeData* previous = editor.currentData;
    const bool savedDetached = textDrawDetached;
    textDrawDetached = data != editedText;
    editor.currentData = data;
    ClearWorkBuffer();
    textPresented = false;
    editor.Refresh(draw ? 1 : 0, clear ? 0 : 1);
    // Nothing to lay out draws nothing.
    if (!textPresented && clear) data->renderedArea = VMRect();
    textDrawDetached = savedDetached;
    editor.currentData = previous;
    if (hadFocus) editor.OnSetFocus();
    return true;
}

int32_t DocumentWindow::AddTextLayer(int32_t index)
{
    if (toolInProgress != kToolIdle || width <= 0 || height <= 0) return -1;
    if (!FinishPendingEdits()) return -1;
    const int32_t at = index < 0 ? (currentLayer < 0 ? 0 : currentLayer) : index;
    if (at > layers.GetCount()) return -1;
    TQString name = MakeDefaultLayerName(1);
    if (!name.NullTerminate()) return 2;
    LayerObjectText* layer = new (std::nothrow) LayerObjectText(this, name.data ? name.data : "", width, height);
    if (!layer) return 2;
    layer->Acquire();  // held here until the list and the step have theirs

    CommandDocumentHistoryProc* redo = new (std::nothrow) CommandDocumentHistoryProc(this, kCmdAddTextLayer, at);
    if (redo) redo->SetLayer(layer);
    RestoreCommandDocumentHistoryProc* undo =
        new (std::nothrow) RestoreCommandDocumentHistoryProc(this, kCmdAddTextLayer, at, currentLayer);
    TQHistoryData* step = redo && undo ? new (std::nothrow) TQHistoryData(undo, redo) : nullptr;
    if (!step || step->undoProcs.GetCount() == 0 || step->redoProcs.GetCount() == 0) {
        if (step) {
            delete step;
        } else {
            delete undo;
            delete redo;
        }
        layer->Release();
        return 2;
    }
    const int32_t result = InsertLayer(at, layer, true);
    layer->Release();
    if (result != 0) {
        delete step;
        return result;
    }
    PushHistory(step, true);

    // The text tool becomes the tool (or the one the bar's normal mode
    // comes back to).
    if (!background && shell->GetCurrentTool() != kToolText) shell->SetCurrentTool(kToolText, true);
    return 0;
}
