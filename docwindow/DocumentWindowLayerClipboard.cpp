// DocumentWindow: the selection as a new layer, the selection tiled over a
// layer, and a layer (or sub-layer) to the clipboard.
#include "docwindow/DocumentWindow.h"

#include <string.h>

#include "core/io/TQMemoryFile.h"
#include "docwindow/DocumentClipboard.h"
#include "docwindow/DocumentHistoryCommand.h"
#include "docwindow/DocumentHistoryProc.h"
#include "docwindow/DocumentWindowLayers_p.h"
#include "document/LayerObject.h"
#include "document/LayerObjectDraw.h"
#include "document/LayerObjectText.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathObject.h"
#include "docwindow/exchange/ClipboardBlockData.h"
#include "raster/bitmap/TQBitmap.h"

using namespace doclayers;

namespace {

// The non-negative remainder.
int32_t Wrap(int32_t value, int32_t period)
{
    const int32_t r = value % period;
    return r < 0 ? r + period : r;
}

} // namespace

// Repeats the pixels inside r (exclusive) over the whole canvas-sized
// buffer, aligned so that r stays in place. Works in place: the rows of r
// are completed first (their outside columns take pixels from inside r),
// then every other row copies a completed row.
void DocumentWindow::TileCanvasBuffer(TQColor64* pixels, int32_t width, int32_t height, const VMRect& r)
{
    const int32_t w = r.right - r.left;
    const int32_t h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        TQColor64* row = pixels + static_cast<size_t>(y) * width;
        for (int32_t x = 0; x < width; ++x) {
            if (x >= r.left && x < r.right) continue;
            row[x] = row[r.left + Wrap(x - r.left, w)];
        }
    }
    for (int32_t y = 0; y < height; ++y) {
        if (y >= r.top && y < r.bottom) continue;
        const int32_t from = r.top + Wrap(y - r.top, h);
        memcpy(pixels + static_cast<size_t>(y) * width, pixels + static_cast<size_t>(from) * width,
               sizeof(TQColor64) * static_cast<size_t>(width));
    }
}

LayerObject* DocumentWindow::MakeTiledCopy(LayerObject* old)
{
    // The copy: same kind, name and properties, no pixels.
    LayerObject* copy = old->CloneResized(false, false, false, 0, 0);
    if (!copy) return nullptr;
    // Its pixels no longer follow text or path data.
    LayerObjectText* text = dynamic_cast<LayerObjectText*>(copy);
    if (text && text->IsEditableText(false)) text->turnedIntoDrawing = 1;
    LayerObjectPath* path = dynamic_cast<LayerObjectPath*>(copy);
    if (path && path->IsPathLayer(false)) path->converted = true;
    PathObject* pathObject = dynamic_cast<PathObject*>(copy);
    if (pathObject && pathObject->IsPathObject(false)) pathObject->converted = true;

    // The old layer inside the selection, through the selection as
    // coverage, repeated over the canvas: all in the work buffer first, so
    // that a failure changes nothing.
    const VMRect r(selectionBounds.left, selectionBounds.top, selectionBounds.right + 1, selectionBounds.bottom + 1);
    const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);
    memset(workBuffer, 0, pixelCount * sizeof(TQColor64));
    old->Composite(workBuffer, width, height, r, nullptr, 0, 0, nullptr, false, selectionMask, &selectionBounds,
                   false);
    TileCanvasBuffer(workBuffer, width, height, r);
    const VMRect whole(0, 0, width, height);
    if (!copy->DrawFromBuffer(workBuffer, width, height, whole, false, nullptr, nullptr, false)) {
        DropUnheld(copy);
        return nullptr;
    }
    return copy;
}

int32_t DocumentWindow::CommitClipboardFile(TQMemoryFile& file)
{
    // The clipboard keeps its old contents when the block cannot be made.
    const size_t size = static_cast<size_t>(file.GetSize());
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, size);
    if (!block) return 5;
    void* bytes = GlobalLock(block);
    if (!bytes) {
        GlobalFree(block);
        return 5;
    }
    memcpy(bytes, file.GetBuffer(), size);
    GlobalUnlock(block);
    // The shell takes the block in every case.
    if (!shell->CommitClipboard(block, -1)) return 5;
    shell->EnableCommand(kCommandPaste, true);
    return 0;
}

// ---------------------------------------------------------------------------
// Selection to layer

int32_t DocumentWindow::SelectionToLayer(int32_t index)
{
    if (toolInProgress != kToolIdle || selectionCount <= 0 || !selectionMask) return -1;
    const int32_t at = ResolveLayerIndex(index);
    if (at < 0) return -1;
    if (!FinishPendingEdits()) return -1;
    TQString name = MakeDefaultLayerName(0);
    if (!name.NullTerminate()) return 2;
    LayerObjectDraw* layer = new (std::nothrow) LayerObjectDraw(this, name.data ? name.data : "", width, height);
    if (!layer) return 2;
    // One block over the selection bounds: white, the selection's strength
    // as alpha.
    VMRect r(selectionBounds.left, selectionBounds.top, selectionBounds.right + 1, selectionBounds.bottom + 1);
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > width) r.right = width;
    if (r.bottom > height) r.bottom = height;
    if (layer->CoverRect(r) < 0) {
        DropUnheld(layer);
        return 2;
    }
    layer->FillColor(0x00FFFFFFu);
    if (!layer->SetAlphaFromBytes(nullptr, selectionMask, width, height, r)) {
        DropUnheld(layer);
        return 2;
    }

    // The whole step (with the selection it clears) before anything changes.
    const int32_t previous = currentLayer;
    TQHistoryData* step = new (std::nothrow) TQHistoryData();
    CommandDocumentHistoryProc* insert =
        step ? new (std::nothrow) CommandDocumentHistoryProc(this, kCmdSelectionToLayer, at) : nullptr;
    if (insert) insert->SetLayer(layer);
    bool built = insert && step->redoProcs.Add(insert) >= 0;
    if (!built) delete insert;
    if (built) {
        CommandDocumentHistoryProc* deselect = new (std::nothrow) CommandDocumentHistoryProc(this, kCmdDeselect, 0);
        built = deselect && step->redoProcs.Add(deselect) >= 0;
        if (!built) delete deselect;
    }
    if (built) {
        RestoreCommandDocumentHistoryProc* remove =
            new (std::nothrow) RestoreCommandDocumentHistoryProc(this, kCmdSelectionToLayer, at, previous);
        built = remove && step->AddUndoProc(remove, -1) >= 0;
        if (!built) delete remove;
    }
    if (built && RecordSelectionUndo(step, true) > 0) built = false;
    if (!built) {
        // The layer went with the record that held it, or is dropped here.
        if (!insert || !step) DropUnheld(layer);
        delete step;
        return 2;
    }
    const int32_t result = InsertLayer(at, layer, true);
    if (result != 0) {
        delete step;
        return result;
    }

    // The selection goes; its outline area is redrawn.
    VMRect redraw(selectionBounds.left - 1, selectionBounds.top - 1, selectionBounds.right + 2,
                  selectionBounds.bottom + 2);
    if (zoomPercent > 0 && zoomPercent < 100) {
        const int32_t d = 199 / zoomPercent;
        redraw = VMRect(redraw.left - d, redraw.top - d, redraw.right + d, redraw.bottom + d);
    }
    ClearSelectionMask(true);
    if (!background) RenderView(nullptr, redraw, true, true, false, false, true);
    const bool canCopy = CanCopy();
    shell->EnableCommand(kCommandCut, canCopy);
    shell->EnableCommand(kCommandCopy, canCopy);
    shell->EnableCommand(kCommandPaste, CanPaste());
    PushLayerStep(step);
    return 0;
}

// ---------------------------------------------------------------------------
// Tiling

int32_t DocumentWindow::TileSelection(int32_t index)
{
    if (toolInProgress != kToolIdle || selectionCount <= 0 || !selectionMask || !workBuffer) return -1;
    const int32_t at = ResolveLayerIndex(index);
    if (at < 0) return -1;
    LayerObject* old = layers[at];
    if (!old->IsRaster(false) || IsEditLocked(at, -1)) return -1;
    if (!FinishPendingEdits()) return -1;

    LayerObject* copy = MakeTiledCopy(old);
    if (!copy) return 2;

    SetLayerDocumentHistoryProc* undo = new (std::nothrow) SetLayerDocumentHistoryProc(this, at, old);
    SetLayerDocumentHistoryProc* redo = new (std::nothrow) SetLayerDocumentHistoryProc(this, at, copy);
    TQHistoryData* step = (undo && redo) ? new (std::nothrow) TQHistoryData(undo, redo) : nullptr;
    if (!step || step->redoProcs.GetCount() == 0) {
        if (!step) {
            delete undo;
            delete redo;
        }
        delete step;
        // The records that held the copy released it; else nobody did.
        if (!redo) DropUnheld(copy);
        return 2;
    }

    copy->Acquire();
    layers[at] = copy;
    old->Release();
    BindStrokeState();
    PushLayerStep(step);
    RefreshLayerPanelAfterChange(true);
    RefreshCanvasAfterLayerChange();
    RefreshPreviewAfterLayerChange();
    return 0;
}

// ---------------------------------------------------------------------------
// Layer to clipboard

namespace {

// The layer or sub-layer a clipboard command names (no "current" forms
// here: the shell passes real indexes), or null.
LayerObject* ClipboardObject(TQArray<LayerObject*>& layers, int32_t index, int32_t subLayer)
{
    if (index < 0 || index >= layers.GetCount() || !layers[index]) return nullptr;
    LayerObject* layer = layers[index];
    if (subLayer == -1) return layer;
    if (subLayer < 0 || subLayer >= layer->GetSubLayerCount()) return nullptr;
    return layer->GetSubLayer(subLayer);
}

} // namespace

int32_t DocumentWindow::CopyLayerToClipboard(int32_t index, int32_t subLayer)
{
    if (toolInProgress != kToolIdle) return -1;
    LayerObject* object = ClipboardObject(layers, index, subLayer);
    if (!object) return -1;
    // A path object still edited as a path goes as a one-entry sub-layer
    // list (kind 5); one turned into drawing is the raster layer it has
    // become (kind 2), so that kind 5 always means a sub-layer list.
    const bool livePath = subLayer >= 0 && object->IsPathObject(false);
    const bool drawnPath = !livePath && object->IsPathObject(true);
    // An empty raster layer has nothing to give; a path layer still has its
    // paths, a live path object its points.
    if (object->IsRaster(false) && !livePath && !object->IsPathLayer(true)) {
        VMRect bounds;
        object->GetContentBounds(bounds, true, false);
        if (bounds.right <= bounds.left || bounds.bottom <= bounds.top) return 7;
    }
    if (!FinishPendingEdits()) return -1;

    TQMemoryFile file;
    bool written = false;
    if (livePath) {
        LayerObject* owner = layers[index];
        TQArray<int32_t> list;
        written = list.Add(subLayer) >= 0 &&
                  WriteClipboardBlock(file, kClipboardKindPathObjects,
                                      [&](TQMemoryFile& out) { return owner->WriteSubLayers(&out, &list); });
    } else if (drawnPath) {
        LayerObjectDraw* raster = dynamic_cast<LayerObjectDraw*>(object);
        written = raster && WriteClipboardBlock(file, kClipboardKindRaster, [&](TQMemoryFile& out) {
                      return raster->WriteHeader(&out) && raster->LayerObjectDraw::WriteBody(&out);
                  });
    } else {
        written = WriteClipboardLayerBlock(object, file);
    }
    if (!written || file.GetSize() <= 0) return 2;
    return CommitClipboardFile(file);
}

int32_t DocumentWindow::CopyLayerImageToClipboard(int32_t index, int32_t subLayer)
{
    if (toolInProgress != kToolIdle) return -1;
    LayerObject* object = ClipboardObject(layers, index, subLayer);
    if (!object) return -1;
    if (!FinishPendingEdits()) return -1;
    // Exactly the pixels with alpha.
    VMRect bounds;
    object->GetContentBounds(bounds, false, false);
    if (bounds.right <= bounds.left || bounds.bottom <= bounds.top) return -1;
    const int32_t w = bounds.right - bounds.left;
    const int32_t h = bounds.bottom - bounds.top;
    TQBitmap* bitmap = new (std::nothrow) TQBitmap;
    if (!bitmap) return 2;
    if (!bitmap->Create(w, h) || !bitmap->pixels) {
        delete bitmap;
        return 2;
    }
    uint32_t* pixels = bitmap->pixels;
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    for (size_t i = 0; i < count; ++i) pixels[i] = 0x00FFFFFFu;
    object->CopyToArgb32(pixels, bounds, &bounds, false);
    return CopyBitmapToClipboard(bitmap, shell);
}
