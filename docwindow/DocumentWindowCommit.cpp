// DocumentWindow: the commit of the work buffer. Whatever a painting tool
// drew into the work buffer is merged into the drag's layer or sub-layer
// through the selection, after the layer's old pixels were recorded in the
// undo step's pixel record; then the canvas is recomposited over the
// rectangle and the layer panel and the preview are refreshed.
//
// Several commits of one step (a filled shape's fill and its outline) share
// one pixel record while they target the same layer: the record grows to
// the union, and the strips it grows by take the layer's pixels as they are
// before the commit that needs them.
//
// Painting on an editable text layer, a live path layer or a live path
// object turns it into plain drawing, with the command records of that in
// the step (117, 137, 146: undo clears the flag, redo sets it; the pixels
// are the pixel record's, so neither re-renders). The layer is marked only
// once the merge has succeeded: a failed merge (whose step the caller
// deletes) leaves the layer as it was.
#include "docwindow/DocumentWindow.h"

#include <string.h>

#include <new>

#include "core/TQMainHeap.h"
#include "docwindow/DocumentHistoryCommand.h"
#include "docwindow/DocumentHistoryProc.h"
#include "docwindow/pixels/RecordGrowth.h"
#include "document/LayerObjectDraw.h"
#include "document/LayerObjectText.h"

namespace {

bool Inside(const VMRect& inner, const VMRect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

} // namespace

// ---------------------------------------------------------------------------
// The commit

int32_t DocumentWindow::MarkConverted(int32_t command, int32_t layer, int32_t subLayer, bool converted)
{
    // Only the flag: the pixels are the pixel record's.
    switch (command) {
    case kCmdTextConverted:
        return SetTextConverted(layer, subLayer, converted, false);
    case kCmdPathLayerConvertedFlag:
        return SetPathLayerConverted(layer, converted, false);
    case kCmdPathObjectConvertedFlag:
        return SetPathObjectConverted(layer, subLayer, converted, false);
    default:
        return -1;
    }
}

LayerObject* DocumentWindow::CommitTarget(int32_t layer, int32_t subLayer)
{
    if (layer < 0 || layer >= layers.GetCount()) return nullptr;
    LayerObject* object = layers[layer];
    if (!object || subLayer < 0) return object;
    return object->GetSubLayer(subLayer);
}

bool DocumentWindow::GrowPixelRecord(SetImageDocumentHistoryProc& record, const VMRect& rect)
{
    VMRect grown;
    VMRect strips[4];
    const int32_t count = GetRecordGrowth(record.rect, rect, grown, strips);
    if (count == 0) return true;
    const int64_t w = grown.right - grown.left, h = grown.bottom - grown.top;
    const int64_t bytes = w * h * static_cast<int64_t>(sizeof(TQColor64));
    if (bytes <= 0 || bytes > UINT32_MAX) return false;
    TQColor64* block = static_cast<TQColor64*>(GetMainHeap()->Alloc(static_cast<uint32_t>(bytes)));
    if (!block) return false;
    // The old pixels in their place in the union ...
    const VMRect& old = record.rect;
    if (record.pixels) {
        const int32_t oldWidth = old.right - old.left;
        for (int32_t y = old.top; y < old.bottom; ++y) {
            memcpy(block + static_cast<size_t>(y - grown.top) * w + (old.left - grown.left),
                   record.pixels + static_cast<size_t>(y - old.top) * oldWidth,
                   static_cast<size_t>(oldWidth) * sizeof(TQColor64));
        }
    }
    // ... and the strips from the target as it is now, before this commit.
    LayerObject* target = CommitTarget(record.layerIndex < 0 ? currentLayer : record.layerIndex,
                                       record.subLayerIndex);
    if (target && target->IsRaster(false)) {
        for (int32_t i = 0; i < count; ++i) target->CopyToPixels(block, grown, &strips[i]);
    }
    if (record.pixels) GetMainHeap()->Free(record.pixels);
    record.pixels = block;
    record.rect = grown;
    return true;
}

int32_t DocumentWindow::CommitDrawing(const VMRect& rect, bool erase, int32_t layer, TQHistoryData* step,
                                      bool extendLast, bool recordConversion, bool useSelection, bool protectOpacity,
                                      const VMRect* mergeRect, int32_t subLayer, bool, bool refreshOnly)
{
    // 1. The rectangle on the canvas.
    VMRect r = rect;
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > width) r.right = width;
    if (r.bottom > height) r.bottom = height;
    if (r.right <= r.left || r.bottom <= r.top || !workBuffer) return 0;
    if (layer < 0) layer = currentLayer;
    LayerObject* object = layer >= 0 && layer < layers.GetCount() ? layers[layer] : nullptr;
    LayerObject* into = CommitTarget(layer, subLayer);

    // 2. The undo data, before the layer is touched.
    int32_t conversion = 0;
    DocumentHistoryProc* undoConversion = nullptr;
    DocumentHistoryProc* redoConversion = nullptr;
    if (step) {
        SetImageDocumentHistoryProc* last = nullptr;
        if (step->undoProcs.GetCount() > 0) {
            last = dynamic_cast<SetImageDocumentHistoryProc*>(step->undoProcs[0]);
        }
        if (extendLast && last && last->layerIndex == layer && last->subLayerIndex == subLayer) {
            if (!Inside(r, last->rect) && !GrowPixelRecord(*last, r)) return 2;
        } else {
            SetImageDocumentHistoryProc* record = CreateSetImageProc(r, layer, subLayer, false);
            if (!record) return 2;
            if (step->AddUndoProc(record, 0) < 0) {
                delete record;
                return 2;
            }
            if (recordConversion && into) {
                if (into->IsEditableText(false)) {
                    conversion = kCmdTextConverted;
                } else if (subLayer < 0 && into->IsPathLayer(false)) {
                    conversion = kCmdPathLayerConvertedFlag;
                } else if (into->IsLivePathObject()) {
                    conversion = kCmdPathObjectConvertedFlag;
                }
            }
            if (conversion) {
                // The records' arguments: (layer, sub-layer, no re-render);
                // the path layer's are (layer, no re-render).
                const int32_t b = conversion == kCmdPathLayerConvertedFlag ? 0 : subLayer;
                undoConversion =
                    new (std::nothrow) RestoreCommandDocumentHistoryProc(this, conversion, layer, b, 0);
                redoConversion = new (std::nothrow) CommandDocumentHistoryProc(this, conversion, layer, b, 0);
                if (!undoConversion || !redoConversion) {
                    delete undoConversion;
                    delete redoConversion;
                    return 2;
                }
                const int32_t undoAt = step->AddUndoProc(undoConversion, -1);
                if (undoAt < 0) {
                    delete undoConversion;
                    delete redoConversion;
                    return 2;
                }
                if (step->redoProcs.Add(redoConversion) < 0) {
                    step->undoProcs.RemoveAt(undoAt);
                    delete undoConversion;
                    delete redoConversion;
                    return 2;
                }
            }
        }
    }
    // The records of a conversion that did not happen leave the step.
    auto dropConversion = [&]() {
        if (!undoConversion) return;
        const int32_t u = step->undoProcs.Find(undoConversion);
        if (u >= 0) step->undoProcs.RemoveAt(u);
        const int32_t d = step->redoProcs.Find(redoConversion);
        if (d >= 0) step->redoProcs.RemoveAt(d);
        delete undoConversion;
        delete redoConversion;
        undoConversion = redoConversion = nullptr;
    };

    // 3. The merge into a raster layer or sub-layer.
    const bool masked = useSelection && selectionCount > 0 && selectionMask;
    const VMRect& mergeArea = mergeRect ? *mergeRect : r;
    if (object && object->IsRaster(false)) {
        LayerObject* target = subLayer >= 0 ? object->GetSubLayer(subLayer) : object;
        if (target && target->IsRaster(false)) {
            if (subLayer >= 0 && target->IsLivePathObject()) {
                LayerObjectDraw* draw = dynamic_cast<LayerObjectDraw*>(target);
                if (draw) draw->Clear();
            }
            if (!target->DrawFromBuffer(workBuffer, width, height, mergeArea, erase, masked ? selectionMask : nullptr,
                                        masked ? &selectionBounds : nullptr, protectOpacity)) {
                dropConversion();
                return 2;
            }
            // Only now is the layer plain drawing.
            if (conversion) MarkConverted(conversion, layer, subLayer, true);
            if (subLayer >= 0) {
                if (refreshOnly) {
                    if (!background) shell->RefreshLayerPanel(this, false);
                    return 0;
                }
                const int32_t composed = CompositeSubLayers(layer, &r);
                if (composed > 0) return composed;
            }
        } else {
            dropConversion();
        }
    } else {
        dropConversion();
    }

    // 4. The canvas over the rectangle.
    if (!refreshOnly) {
        const int32_t guard = CompositeLayers(r, false, false, false);
        if (guard > 0) return guard;
    }
    // 5. The panel and the preview.
    if (!background) {
        shell->RefreshLayerPanel(this, true);
        shell->RefreshPreview(this, &r, true, false);
    }
    return 0;
}
