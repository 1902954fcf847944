// DocumentWindow: the extended layers' side of the document. An extended
// layer (render3d/LayerObjectEx.h) brings its own tool, run with its kind
// (ExLayerKind): while the current layer is one, the kind's tool window is
// shown and, in the tool-bar mode of such layers, bound to the layer with
// the tool's state; presses, moves and releases go to the layer (tool 38),
// and so do the right button and the status text. After every render the
// visible extended layers draw their overlays into the frame buffer, the
// current one last over a save-under copy of the area it draws on, so that
// ending its tool takes exactly its overlay away again.
//
// Every edit of an extended layer is one undo step of two
// ExLayerDocumentHistoryProc records (the old and the new state); the
// newest one coalesces with a repeated edit of the same value within
// 5000 ms on the layer clock (SetLayerTickClock) while nothing was undone.
//
// The extended layers see the document through ExLayerSite
// (ExLayerDocument, docwindow/DocumentExLayerSite.h): the view mapping, the
// frame buffer, the current layer and these undo steps; the site also holds
// the kind whose tool runs.
#include "docwindow/DocumentExLayerSite.h"

#include <stdint.h>
#include <string.h>

#include <new>

#include "core/TQLog.h"
#include "core/TQMainHeap.h"
#include "docwindow/DocumentHistoryProc.h"
#include "docwindow/ImageProcessOperations.h"
#include "docwindow/geometry/ViewMapping.h"
#include "document/LayerObject.h"
#include "raster/surface/TQWin32DIB.h"
#include "render3d/LayerObjectEx.h"
#include "render3d/TQRenderCamera.h"

namespace {

// Repeated edits of one value within this time form one step.
const uint32_t kExLayerCoalesceMilliseconds = 5000;

// Null is accepted, so the failure paths of PushExLayerHistory can pass both blocks without
// testing which of them the edit had.
void FreeHeapBlock(void* block)
{
    if (block) GetMainHeap()->Free(block);
}

// The step's single extended-layer record on one side, or null.
ExLayerDocumentHistoryProc* SingleExLayerRecord(TQArray<TQHistoryProc*>& records)
{
    // Exactly one record is required: a step that carries more than the one edit is neither
    // coalesced with nor reverted. A record of another class comes out as null from the cast.
    if (records.GetCount() != 1) return nullptr;
    return dynamic_cast<ExLayerDocumentHistoryProc*>(records[0]);
}

// Copies the rectangle (clipped to both) from one surface of the same depth
// to another.
void CopySurfaceRect(TQWin32DIB* target, TQWin32DIB* source, const VMRect& rect)
{
    if (!target || !source || !target->GetBits() || !source->GetBits()) return;
    // The rows are copied as raw bytes, which only works between surfaces of one depth.
    if (target->GetBitCount() != source->GetBitCount()) return;
    // The surfaces may differ in size, so the smaller extent limits the copy. With a target 800
    // wide and a source 640 wide, a rectangle from -5 to 900 is cut to 0 to 640.
    const int32_t width = target->GetWidth() < source->GetWidth() ? target->GetWidth() : source->GetWidth();
    const int32_t height = target->GetHeight() < source->GetHeight() ? target->GetHeight() : source->GetHeight();
    const int32_t left = rect.left < 0 ? 0 : rect.left;
    const int32_t top = rect.top < 0 ? 0 : rect.top;
    const int32_t right = rect.right > width ? width : rect.right;
    const int32_t bottom = rect.bottom > height ? height : rect.bottom;
    // Must come before the copy: a negative width cast to size_t would become a huge length for
    // memcpy.
    if (right <= left || bottom <= top) return;
    const size_t pixelBytes = static_cast<size_t>(target->GetBitCount() / 8);
    uint8_t* to = static_cast<uint8_t*>(target->GetBits());
    const uint8_t* from = static_cast<const uint8_t*>(source->GetBits());
    for (int32_t y = top; y < bottom; ++y) {
        // Each side steps by its own width, as the same row starts at a different offset in
        // surfaces of different widths. Rows are taken to follow one another without padding.
        memcpy(to + (static_cast<size_t>(y) * target->GetWidth() + left) * pixelBytes,
               from + (static_cast<size_t>(y) * source->GetWidth() + left) * pixelBytes,
               static_cast<size_t>(right - left) * pixelBytes);
    }
}

// The image process's point mapping in the form of the layers' callback.
bool MapImageProcessPoint(void* context, int32_t operation, double* x, double* y)
{
    // The context is the ImageProcessAdjustContext that TransformExLayerForImage builds on its
    // stack, so the layer may use this callback only during that call.
    return DocumentWindow::AdjustPointsByImageProcess(static_cast<ImageProcessAdjustContext*>(context), operation, x,
                                                      y);
}

} // namespace

// ---------------------------------------------------------------------------
// The site and the tool layer

DocumentWindow::ExLayerSite* DocumentWindow::GetExLayerSite()
{
    // Made on first use and kept. It stays null when memory runs out, so callers test the result,
    // and the next call tries again.
    if (!exLayerSite) exLayerSite = new (std::nothrow) ExLayerSite(*this);
    return exLayerSite;
}

// Resolves the current layer to the object the tools work on: its current sub-layer if it holds
// sub-layers and that index is valid, otherwise the layer itself. Null only when there is no
// current layer.
LayerObject* DocumentWindow::GetToolLayer()
{
    if (currentLayer < 0 || currentLayer >= layers.GetCount()) return nullptr;
    LayerObject* layer = layers[currentLayer];
    if (!layer) return nullptr;
    if (layer->HoldsSubLayers(false)) {
        const int32_t sub = layer->GetCurrentSubLayer();
        if (sub >= 0 && sub < layer->GetSubLayerCount() && layer->GetSubLayer(sub)) return layer->GetSubLayer(sub);
    }
    return layer;
}

// The tool layer if it is an extended one, else null. As it goes through GetToolLayer, the result
// can be a sub-layer and need not be an entry of the layers array.
LayerObjectEx* DocumentWindow::GetToolExLayer()
{
    LayerObject* layer = GetToolLayer();
    if (!layer || !layer->IsExtended(true)) return nullptr;
    return dynamic_cast<LayerObjectEx*>(layer);
}

void DocumentWindow::ShowExLayerToolWindow()
{
    LayerObjectEx* layer = GetToolExLayer();
    ExLayerKind* kind = layer ? layer->process : nullptr;
    ExLayerKind* shown = GetShownExLayerKind();
    // Covers two layers of the same kind, whose window simply stays, and the case where neither
    // the old nor the new layer is extended.
    if (kind == shown) return;
    // The old kind's window is hidden before the new kind is recorded and shown, so the two
    // windows are not up together.
    if (shown) shown->ShowToolWindow(false);
    SetShownExLayerKind(kind);
    if (kind) kind->ShowToolWindow(true);
}

// ---------------------------------------------------------------------------
// The layer's own tool

bool DocumentWindow::BeginLayerObjectTool(bool hideOutline)
{
    LayerObjectEx* layer = GetToolExLayer();
    ExLayerSite* site = GetExLayerSite();
    if (!layer || layer->locked || !site) return false;
    // A negative state means there is no tool to run for this layer. Asked before anything is
    // changed, so a refusal leaves the previous binding as it was.
    const int32_t state = layer->process->GetToolState(site, layer);
    if (state < 0) return false;
    if (hideOutline && outlineDrawn && selectionCount > 0) {
        VMRect area;
        GetSelectionRedrawRect(area);
        RenderView(nullptr, area, true, true, true, true, false);
    }
    // Compared before the fields are overwritten below. Binding another layer of the same kind in
    // the same state leaves the view layout alone and saves a full redraw.
    const bool changed = layer->process != site->toolKind || state != layerToolState;
    // No overlay has been drawn for this binding yet. An area left from an earlier one would make
    // EndLayerObjectTool copy back pixels that are out of date.
    layerToolArea = VMRect();
    layerToolState = state;
    site->toolKind = layer->process;
    layer->process->AttachLayer(site, layer);
    if (changed) {
        UpdateViewLayout();
        InvalidateFrame(nullptr);
    }
    SendClipboardStates();
    return true;
}

// Undoes BeginLayerObjectTool. It may be called with no tool bound, as ClearDocument does; then
// only the outline part can have an effect.
void DocumentWindow::EndLayerObjectTool(bool redrawOutline)
{
    // Read directly and not through GetExLayerSite, so that ending a tool does not create a site.
    ExLayerSite* site = exLayerSite;
    if (site && site->toolKind) {
        // Taken before the state is reset to -1, because the relayout further down depends on it
        // too.
        const bool wasRunning = layerToolState >= 0;
        if (wasRunning && frameBuffer && saveUnder) {
            const VMRect area = layerToolArea;
            if (area.left < area.right && area.top < area.bottom) {
                // Puts back the pixels saved by DrawLayerObjectOverlays before it drew the current
                // layer's overlay; the other layers' overlays are part of that copy and stay
                // visible.
                CopySurfaceRect(frameBuffer, saveUnder, area);
                RECT r = {area.left, area.top, area.right, area.bottom};
                InvalidateFrame(&r);
            }
        }
        layerToolArea = VMRect();
        // Kept in a local because the site's field is cleared before the detach. If DetachLayer
        // leads back into this method, it finds no bound kind and does not detach twice.
        ExLayerKind* process = site->toolKind;
        layerToolState = -1;
        site->toolKind = nullptr;
        process->DetachLayer(site);
        if (wasRunning && frameBuffer) {
            UpdateViewLayout();
            InvalidateFrame(nullptr);
        }
    }
    // Counterpart of hideOutline in BeginLayerObjectTool. It is outside the block above, so the
    // outline returns even if no tool was bound.
    if (redrawOutline && selectionCount > 0 && !outlineDrawn) {
        VMRect area;
        GetSelectionRedrawRect(area);
        RenderView(nullptr, area, true, true, true, false, false);
    }
}

// False when there is no extended tool layer or it is locked; otherwise the layer decides. The
// layer is told 2 for a pen drag and 1 for every other kind.
bool DocumentWindow::BeginExLayerTool(TabletStatus& event, int32_t kind, bool doubleClick)
{
    LayerObjectEx* layer = GetToolExLayer();
    if (!layer || layer->locked) return false;
    return layer->OnPointerDown(event, kind == kDragPen ? 2 : 1, layerToolState, doubleClick);
}

// Returns whether the press was used up. The layer's answer has three cases: positive starts a
// right-button drag, negative means handled without a drag, and zero leaves the press to the
// caller.
bool DocumentWindow::PressExLayerRightButton(TabletStatus& event)
{
    LayerObjectEx* layer = GetToolExLayer();
    if (!layer || layer->locked) return false;
    const int32_t answer = layer->OnRightButtonDown(event);
    if (answer > 0) {
        dragKind = kDragRightExLayer;
        dragStart = event;
        // With the capture the window keeps getting the mouse messages when the pointer leaves it
        // during the drag.
        if (handle) SetCapture(handle);
        return true;
    }
    return answer < 0;
}

TQString DocumentWindow::GetExLayerStatusText(const TabletStatus& event)
{
    LayerObjectEx* layer = GetToolExLayer();
    if (!layer) return TQString("");
    return layer->GetStatusText(event);
}

// Sends one notification to extended layers. Mode 0 asks only the tool layer; a positive mode goes
// through the layers and stops at the first answer that is not zero; a negative mode asks every
// match and returns the last answer. A kindTag of 0 matches every kind.
intptr_t DocumentWindow::QueryExLayers(uint32_t kindTag, int32_t mode, int32_t value)
{
    if (mode == 0) {
        LayerObjectEx* layer = GetToolExLayer();
        if (!layer || (kindTag != 0 && layer->process->GetLayerTag() != kindTag)) return 0;
        const bool toolActive = exLayerSite && exLayerSite->toolKind;
        return layer->HandleNotification(static_cast<uint32_t>(value), 0, 0, 0, 0, 0, toolActive);
    }
    intptr_t answer = 0;
    // Only the entries of the layers array are visited; a sub-layer is reached through mode 0
    // alone.
    for (int32_t i = 0; i < layers.GetCount(); ++i) {
        LayerObject* object = layers[i];
        if (!object || !object->IsExtended(true)) continue;
        LayerObjectEx* layer = dynamic_cast<LayerObjectEx*>(object);
        if (!layer || (kindTag != 0 && layer->process->GetLayerTag() != kindTag)) continue;
        answer = layer->HandleNotification(static_cast<uint32_t>(value), 0, 0, 0, 0, 0, false);
        // If three matching layers would answer 0, 7 and 0, mode 1 returns 7 and leaves the third
        // unasked, while mode -1 asks all three and returns 0.
        if (mode > 0 && answer != 0) return answer;
    }
    return answer;
}

// ---------------------------------------------------------------------------
// Undo steps of extended-layer edits

int32_t DocumentWindow::PushExLayerHistory(LayerObject* layer, int32_t undoKind, int32_t undoRow,
                                           const void* undoValue, void* undoBlock, int32_t redoKind,
                                           int32_t redoRow, const void* redoValue, void* redoBlock)
{
    // The caller gives up both blocks whatever the result, so each early return has to free them.
    // The result is 0 for a pushed step, -1 for a layer that is not in the array, and 2 when the
    // records or the step could not be made.
    const int32_t index = layer ? layers.Find(layer) : -1;
    if (index < 0) {
        FreeHeapBlock(undoBlock);
        FreeHeapBlock(redoBlock);
        return -1;
    }
    ExLayerDocumentHistoryProc* undo =
        new (std::nothrow) ExLayerDocumentHistoryProc(this, index, undoKind, undoRow, undoValue, undoBlock);
    // No record owns a block yet, so both are freed here.
    if (!undo) {
        FreeHeapBlock(undoBlock);
        FreeHeapBlock(redoBlock);
        return 2;
    }
    ExLayerDocumentHistoryProc* redo =
        new (std::nothrow) ExLayerDocumentHistoryProc(this, index, redoKind, redoRow, redoValue, redoBlock);
    // The undo record already owns undoBlock, so only redoBlock is freed; freeing both would
    // release undoBlock twice. The null record then goes to MakeHistoryStep, which fails and
    // cleans up the undo record.
    if (!redo) FreeHeapBlock(redoBlock);
    // MakeHistoryStep deletes both records (and with them their blocks)
    // when it cannot make the step.
    TQHistoryData* step = MakeHistoryStep(undo, redo);
    if (!step) {
        WriteLog("[DocumentWindow::PushExLayerHistory]元に戻す情報を作れませんでした。\n");
        return 2;
    }
    PushLayerStep(step);
    return 0;
}

// Gives the caller pointers into the newest step's two records, so that a repeated edit can change
// them in place instead of pushing a step. They are valid only as long as that step exists. Kind
// and row are not compared here: the caller must do so before it writes. Any output may be null if
// it is not wanted.
bool DocumentWindow::PeekExLayerHistory(LayerObject* layer, int32_t** undoKind, int32_t** undoRow,
                                        uint8_t** undoValue, void*** undoBlock, int32_t** redoKind,
                                        int32_t** redoRow, uint8_t** redoValue, void*** redoBlock)
{
    int32_t** kinds[2] = {undoKind, redoKind};
    int32_t** rows[2] = {undoRow, redoRow};
    uint8_t** values[2] = {undoValue, redoValue};
    void*** blocks[2] = {undoBlock, redoBlock};
    // Cleared first, so that after every false return the wanted outputs are null.
    for (int32_t k = 0; k < 2; ++k) {
        if (kinds[k]) *kinds[k] = nullptr;
        if (rows[k]) *rows[k] = nullptr;
        if (values[k]) *values[k] = nullptr;
        if (blocks[k]) *blocks[k] = nullptr;
    }
    const int32_t index = layer ? layers.Find(layer) : -1;
    // Position 0 means nothing is undone, and then steps[0] is the latest edit. After an undo,
    // changing that step would alter what redo brings back.
    if (index < 0 || history.position != 0 || history.steps.GetCount() < 1) return false;
    // The unsigned difference stays right when a 32-bit tick wraps: from 0xFFFFFF00 to 0x00000100
    // it is 512 ms. Exactly 5000 ms still coalesces.
    if (static_cast<uint32_t>(ReadLayerTick() - lastEditTick) > kExLayerCoalesceMilliseconds) return false;
    TQHistoryData* newest = history.steps[0];
    ExLayerDocumentHistoryProc* records[2] = {SingleExLayerRecord(newest->undoProcs),
                                              SingleExLayerRecord(newest->redoProcs)};
    if (!records[0] || !records[1] || records[0]->layerIndex != index || records[1]->layerIndex != index)
        return false;
    for (int32_t k = 0; k < 2; ++k) {
        if (kinds[k]) *kinds[k] = &records[k]->kind;
        // The record's names differ from the parameters': its value field holds the row, state the
        // value's bytes and data the block.
        if (rows[k]) *rows[k] = &records[k]->value;
        if (values[k]) *values[k] = records[k]->state;
        // The address of the record's block pointer, not the block itself, so the caller can
        // exchange the block within the record.
        if (blocks[k]) *blocks[k] = &records[k]->data;
    }
    return true;
}

// Takes the newest edit of this layer back without leaving a redo entry. The conditions are those
// of PeekExLayerHistory except the time limit, so an older step can be reverted too.
bool DocumentWindow::RevertExLayerHistory(LayerObject* layer)
{
    const int32_t index = layer ? layers.Find(layer) : -1;
    if (index < 0 || history.position != 0 || history.steps.GetCount() < 1) return false;
    TQHistoryData* newest = history.steps[0];
    ExLayerDocumentHistoryProc* undo = SingleExLayerRecord(newest->undoProcs);
    ExLayerDocumentHistoryProc* redo = SingleExLayerRecord(newest->redoProcs);
    if (!undo || !redo || undo->layerIndex != index || redo->layerIndex != index) return false;
    // The old state straight into the layer: the edit that reverts it runs
    // inside the layer's own tool, which stays as it is.
    LayerObjectEx* extended = dynamic_cast<LayerObjectEx*>(layer);
    // Has to run before the discard below, because it reads the old state out of the step that is
    // dropped there.
    if (extended) extended->ApplyEdit(undo->kind, undo->value, undo->state, undo->data, true);
    DiscardHistoryThrough(newest);
    return true;
}

// ---------------------------------------------------------------------------
// Overlays and projected lines

void DocumentWindow::DrawLayerObjectOverlays(const RECT* rect)
{
    if (!frameBuffer || !frameBuffer->GetBits()) return;
    // Left out of the loop and drawn last, so that the save-under copy holds every other overlay
    // but not this one.
    LayerObject* current = GetToolLayer();
    for (int32_t i = layers.GetCount() - 1; i >= 0; --i) {
        LayerObject* object = layers[i];
        if (!object || object == current || !object->visible || !object->IsExtended(true)) continue;
        // State -1 is what layerToolState holds while no tool runs: these layers draw their
        // overlay without one.
        if (LayerObjectEx* layer = dynamic_cast<LayerObjectEx*>(object)) layer->DrawOverlay(-1, rect);
    }
    LayerObjectEx* layer = GetToolExLayer();
    if (!layer || !layer->visible) return;
    // A null rectangle stands for the whole frame buffer.
    const VMRect area = rect ? VMRect(rect->left, rect->top, rect->right, rect->bottom)
                             : VMRect(0, 0, frameBuffer->GetWidth(), frameBuffer->GetHeight());
    // What lies under the current layer's overlay, for ending its tool.
    if (saveUnder) CopySurfaceRect(saveUnder, frameBuffer, area);
    // Must follow the copy above; otherwise the overlay itself would be saved and
    // EndLayerObjectTool could not remove it.
    layer->DrawOverlay(layerToolState, rect);
    // The area grows to the bounding box of all redraws since the tool was bound, as each may have
    // left a part of the overlay. (10, 10, 50, 50) and then (10, 40, 50, 90) give (10, 10, 50,
    // 90). An empty area is replaced, or its zeros would stretch the box to the origin.
    if (layerToolArea.left < layerToolArea.right && layerToolArea.top < layerToolArea.bottom) {
        if (area.left < layerToolArea.left) layerToolArea.left = area.left;
        if (area.top < layerToolArea.top) layerToolArea.top = area.top;
        if (area.right > layerToolArea.right) layerToolArea.right = area.right;
        if (area.bottom > layerToolArea.bottom) layerToolArea.bottom = area.bottom;
    } else {
        layerToolArea = area;
    }
}

// ---------------------------------------------------------------------------
// Image and layer processes

bool DocumentWindow::TransformExLayerForImage(LayerObject* object, ImageProcessOperations* process, int32_t phase,
                                              int32_t index)
{
    LayerObjectEx* layer = object && object->IsExtended(false) ? dynamic_cast<LayerObjectEx*>(object) : nullptr;
    if (!layer || !process) return false;
    ImageProcessAdjustContext context = {process, phase, index, -1};
    // The answer is kept and not returned at once, so that AfterTransform runs whatever the
    // mapping reported.
    const bool all = layer->TransformPointsForImage(&MapImageProcessPoint, &context);
    layer->AfterTransform();
    return all;
}

// ---------------------------------------------------------------------------
// ExLayerSite

int32_t DocumentWindow::ExLayerSite::GetCanvasWidth()
{
    return document_.width;
}

int32_t DocumentWindow::ExLayerSite::GetCanvasHeight()
{
    return document_.height;
}

// Mapping is centre plus scale times the point. On an 800 x 600 canvas the centre is (400, 300)
// and the scale (400, -300), so (1, 1) lands on (800, 0): y is negated because canvas rows count
// downwards.
void DocumentWindow::ExLayerSite::GetViewMapping(TQVector2Dbl& centre, TQVector2Dbl& scale)
{
    centre = TQVector2Dbl(document_.viewHalfWidth, document_.viewHalfHeight);
    scale = TQVector2Dbl(document_.viewHalfWidth, document_.viewNegHalfHeight);
}

// Converts a canvas point to a whole window pixel and back, so the result lies on the pixel grid
// at the current zoom. At 200 percent x = 10.7 becomes 21.4, is cut to 21 and returns as 10.5.
TQVector2Dbl DocumentWindow::ExLayerSite::SnapToWindowPixel(const TQVector2Dbl& p)
{
    // A zoom of zero or less counts as 100, which also keeps the division below from dividing by
    // zero.
    const int32_t zoom = document_.zoomPercent > 0 ? document_.zoomPercent : 100;
    const int32_t ox = document_.canvasRect.left;
    const int32_t oy = document_.canvasRect.top;
    const int32_t wx = TruncateToInt32(p.x * zoom / 100.0) + ox;
    const int32_t wy = TruncateToInt32(p.y * zoom / 100.0) + oy;
    return TQVector2Dbl((static_cast<double>(wx) - ox) * 100.0 / zoom, (static_cast<double>(wy) - oy) * 100.0 / zoom);
}

bool DocumentWindow::ExLayerSite::HasFrameBuffer()
{
    return document_.frameBuffer && document_.frameBuffer->GetBits();
}

void DocumentWindow::ExLayerSite::DrawProjectedLine(const TQRenderCamera& camera, uint32_t color, const RECT* clip,
                                                    const TQVector4Dbl& a, const TQVector4Dbl& b)
{
    if (!document_.frameBuffer || !document_.frameBuffer->GetBits()) return;
    VMPoint ends[2];
    // Uses the same centre and scale as GetViewMapping, followed by the zoom and the canvas
    // origin, so the line agrees with points the layer maps itself. On false nothing is drawn.
    if (!ProjectLineToWindow(ends, a, b, camera.nearZ, camera.farZ, camera.viewOffset,
                             TQVector2Dbl(document_.viewHalfWidth, document_.viewHalfHeight),
                             TQVector2Dbl(document_.viewHalfWidth, document_.viewNegHalfHeight),
                             document_.zoomPercent, document_.canvasRect.left, document_.canvasRect.top))
        return;
    // Declared outside the if, because clipRect points to it until DrawLine returns. Without a
    // clip the pointer stays null.
    VMRect box;
    const VMRect* clipRect = nullptr;
    if (clip) {
        box = VMRect(clip->left, clip->top, clip->right, clip->bottom);
        clipRect = &box;
    }
    document_.frameBuffer->DrawLine(ends[0].x, ends[0].y, ends[1].x, ends[1].y, color, clipRect);
}

int32_t DocumentWindow::ExLayerSite::GetZoomPercent()
{
    return document_.zoomPercent;
}

VMPoint DocumentWindow::ExLayerSite::GetCanvasOrigin()
{
    return VMPoint(document_.canvasRect.left, document_.canvasRect.top);
}

TQSurfacePixels DocumentWindow::ExLayerSite::GetOverlaySurface()
{
    // Returned as it is when there is no frame buffer: callers recognise that by the null bits.
    // Otherwise the bits still belong to the frame buffer and must not be kept beyond it.
    TQSurfacePixels pixels = {nullptr, 0, 0, 32};
    TQWin32DIB* frame = document_.frameBuffer;
    if (!frame || !frame->GetBits()) return pixels;
    pixels.bits = frame->GetBits();
    pixels.width = frame->GetWidth();
    pixels.height = frame->GetHeight();
    pixels.bitCount = frame->GetBitCount();
    return pixels;
}

bool DocumentWindow::ExLayerSite::ClipLineToView(VMPoint out[2], double a, double b, double c)
{
    return document_.ClipLineToView(out, a, b, c);
}

void DocumentWindow::ExLayerSite::MoveCursorToWindowPoint(const VMPoint& point)
{
    if (!document_.handle) return;
    POINT screen = {point.x, point.y};
    // SetCursorPos expects screen coordinates, so the cursor stays where it is if the conversion
    // fails.
    if (ClientToScreen(document_.handle, &screen)) SetCursorPos(screen.x, screen.y);
}

int32_t DocumentWindow::ExLayerSite::GetDragMoveCount()
{
    return document_.dragMoveCount;
}

TabletStatus DocumentWindow::ExLayerSite::GetDragStart()
{
    return document_.dragStart;
}

bool DocumentWindow::ExLayerSite::IsCurrentExLayer(const LayerObject* layer)
{
    // The null test matters: without a current layer GetToolLayer returns null as well, and a null
    // argument would compare equal.
    return layer && document_.GetToolLayer() == layer;
}

CameraSet* DocumentWindow::ExLayerSite::GetFirstCameraSet()
{
    // The notification's integer answer carries the pointer. Mode 1 takes the first camera layer
    // that gives one, and the result is null if none does.
    return reinterpret_cast<CameraSet*>(document_.QueryExLayers(kLayerTagCamera, 1, 0));
}

int32_t DocumentWindow::ExLayerSite::PushExLayerHistory(LayerObject* layer, int32_t undoKind, int32_t undoRow,
                                                         const void* undoValue, void* undoBlock, int32_t redoKind,
                                                         int32_t redoRow, const void* redoValue, void* redoBlock)
{
    // Ownership of both blocks passes on with the call, so the layer must not free them even when
    // the result is not 0.
    return document_.PushExLayerHistory(layer, undoKind, undoRow, undoValue, undoBlock, redoKind, redoRow, redoValue,
                                        redoBlock);
}

bool DocumentWindow::ExLayerSite::PeekExLayerHistory(LayerObject* layer, int32_t** undoKind, int32_t** undoRow,
                                                     uint8_t** undoValue, void*** undoBlock, int32_t** redoKind,
                                                     int32_t** redoRow, uint8_t** redoValue, void*** redoBlock)
{
    return document_.PeekExLayerHistory(layer, undoKind, undoRow, undoValue, undoBlock, redoKind, redoRow, redoValue,
                                        redoBlock);
}

bool DocumentWindow::ExLayerSite::RevertExLayerHistory(LayerObject* layer)
{
    return document_.RevertExLayerHistory(layer);
}
