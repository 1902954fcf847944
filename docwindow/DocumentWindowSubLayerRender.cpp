// DocumentWindow: sub-layer rendering. A layer that holds sub-layers (a
// path layer with its path objects, raster and text sub-layers) keeps as
// its own pixels the composite of its visible sub-layers; whenever a
// sub-layer changes, the composite is rebuilt over the touched area and
// the canvas, the view, the preview and the layer panel follow.
//
// Clipping groups work as in the layer stack (document/LayerComposite.h):
// a base sub-layer with the run of sub-layers directly above it that are
// masked with the one below records its coverage into the clip plane
// (plane 2 of the mask block, cleared first), and each member of the run
// is drawn with its alpha multiplied by it. Under a filter (a list or a
// group) a base that is not drawn still records its coverage for the
// members that are.
//
// Failures are reported as what they are: a refused block is 2, a memory
// guard's code from the canvas composite is passed on; the layer then
// holds a partial composite until the next successful call.
#include "docwindow/DocumentWindow.h"

#include <new>

#include "docwindow/DocumentHistoryProc.h"
#include "docwindow/geometry/CanvasArea.h"
#include "document/LayerObjectDraw.h"
#include "document/LayerObjectText.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathObject.h"
#include "raster/pixels/TQBlend.h"
#include "raster/pixels/TQPixelKernels.h"

namespace {

bool Listed(int32_t index, int32_t count, const int32_t* list)
{
    for (int32_t i = 0; i < count; ++i) {
        if (list[i] == index) return true;
    }
    return false;
}

// Store the coverage, draw nothing: the target keeps colour and alpha.
const uint32_t kRecordOnly = kCompositeStorePlane1 | kCompositeKeepAlpha | kCompositeKeepColor;

} // namespace

int32_t DocumentWindow::CompositeSubLayers(int32_t layer, const VMRect* rect, bool whole, bool redraw, bool panel,
                                           bool intoCanvas, int32_t count, const int32_t* list, int32_t group)
{
    // 1. A raster layer that holds live sub-layers.
    const int32_t index = layer < 0 ? currentLayer : layer;
    if (index < 0 || index >= layers.GetCount() || !layers[index]) return -1;
    LayerObject* object = layers[index];
    LayerObjectDraw* target = dynamic_cast<LayerObjectDraw*>(object);
    if (!target || !object->IsRaster(false) || !object->HoldsSubLayers(false)) return -1;
    const int32_t subCount = object->GetSubLayerCount();

    // 2. The rectangle: the given one, or everything the layer and its
    // sub-layers cover.
    VMRect r;
    if (rect) {
        r = *rect;
    } else {
        object->GetContentBounds(r, true, false);
        for (int32_t i = 0; i < subCount; ++i) {
            LayerObject* sub = object->GetSubLayer(i);
            if (sub && sub->IsRaster(false)) sub->GetContentBounds(r, true, false);
        }
    }
    r = canvasarea::Clip(r, width, height);
    if (canvasarea::IsEmpty(r)) return -1;

    // 3. The target, cleared.
    if (intoCanvas) {
        if (!compositeBuffer) return -1;
        if (rect && !whole) {
            FillPixelRect(compositeBuffer, width, height, 0, r.left, r.top, r.right, r.bottom);
        } else {
            FillPixelRect(compositeBuffer, width, height, 0, 0, 0, width, height);
        }
    } else {
        if (whole) {
            target->Clear();
        } else {
            target->FillRect(r, 0);
        }
        if (target->CoverRect(r) < 0) return 2;
    }

    // 4, 5. The sub-layers from the bottom up.
    uint8_t* planes = selectionMask ? selectionMask + maskLength : nullptr;
    uint8_t* clip = planes ? planes + maskLength : nullptr;
    const bool filtered = count > 0 || group > 0;
    bool recording = false;
    for (int32_t i = subCount - 1; i >= 0; --i) {
        LayerObject* sub = object->GetSubLayer(i);
        if (!sub || !sub->IsRaster(false)) continue;
        LayerObject* above = i > 0 ? object->GetSubLayer(i - 1) : nullptr;
        const bool continuesUp = above && above->IsRaster(false) && above->maskWithBelow;
        const bool member = recording && sub->maskWithBelow;
        uint32_t flags = 0, mode = 0;
        if (member) {
            mode = kCompositeMaskWithPlane1;
        } else {
            recording = false;
            if (continuesUp && clip) {
                for (int32_t y = r.top; y < r.bottom; ++y)
                    memset(clip + static_cast<size_t>(y) * width + r.left, 0, static_cast<size_t>(r.right - r.left));
                flags |= kCompositeStorePlane1;
                recording = true;
            }
        }
        const bool drawn = count > 0 ? Listed(i, count, list)
                                     : sub->visible && (group <= 0 || sub->GetGroupId() == group);
        if (!drawn) {
            // A base of the run that the filter leaves out still shapes it.
            if (!(filtered && (flags & kCompositeStorePlane1))) {
                if (member && !continuesUp) recording = false;
                continue;
            }
            flags = kRecordOnly;
        }
        if (intoCanvas) {
            sub->Composite(compositeBuffer, width, height, r, planes, flags, mode, nullptr, false, nullptr, nullptr,
                           false);
        } else {
            LayerObjectDraw* source = dynamic_cast<LayerObjectDraw*>(sub);
            if (!source || !source->MergeInto(target, r, drawn, planes, flags, mode)) return 2;
        }
        if (member && !continuesUp) recording = false;
    }
    if (intoCanvas) return 0;
    target->DrawThumbnail(r);

    // 6. The canvas, the view, the preview and the panel.
    if (background) return 0;
    if (redraw && compositeBuffer) {
        VMRect area = r;
        if (outlineDrawn && selectionCount > 0) AddSelectionRedrawRect(area);
        area = canvasarea::Clip(area, width, height);
        const int32_t guard = CompositeLayers(area, false, false, false);
        if (guard > 0) return guard;
        RenderView(nullptr, area, true, true, false, false, true);
        shell->RefreshPreview(this, &r, true, false);
    }
    if (panel) shell->RefreshLayerPanel(this, true);
    return 0;
}

int32_t DocumentWindow::RefreshLayer(int32_t layer, const VMRect* rect, bool redraw, bool panel)
{
    if (layer < 0 || layer >= layers.GetCount() || !layers[layer]) return 0;
    if (layers[layer]->HoldsSubLayers(false)) {
        const bool valid = rect && !canvasarea::IsEmpty(*rect);
        return CompositeSubLayers(layer, valid ? rect : nullptr, !valid, redraw, panel);
    }
    if (!background) shell->RefreshLayerPanel(this, true);
    return 0;
}

int32_t DocumentWindow::RenderSubLayers(int32_t layer, bool pathFlag, bool refresh)
{
    // 1, 2. The layer and what it covers now; its own pixels are remade.
    const int32_t index = layer < 0 ? currentLayer : layer;
    if (index < 0 || index >= layers.GetCount() || !layers[index]) return -1;
    LayerObject* object = layers[index];
    if (!object->HoldsSubLayers(false)) return -1;
    VMRect r;
    object->GetContentBounds(r, true, false);
    LayerObjectDraw* own = dynamic_cast<LayerObjectDraw*>(object);
    if (own) own->Clear();

    // 3. Every text and path sub-layer from its data.
    int32_t failure = 0;
    for (int32_t i = 0; i < object->GetSubLayerCount() && failure == 0; ++i) {
        LayerObject* sub = object->GetSubLayer(i);
        if (!sub) continue;
        if (sub->IsEditableText(false)) {
            LayerObjectText* text = dynamic_cast<LayerObjectText*>(sub);
            if (!text || !workBuffer || !EnsureTextRenderer()) {
                failure = 2;
                break;
            }
            text->GetContentBounds(r, true, false);
            if (!DrawTextData(&text->textData, true, true)) {
                failure = 2;
                break;
            }
            text->Clear();
            const bool stored = text->DrawBufferOpaque(workBuffer, width, height, false, nullptr, nullptr);
            ClearTextWork();
            if (!stored) failure = 2;
        } else if (sub->IsPathObject(false)) {
            VMRect drawn;
            const int32_t result = RenderPathPixels(index, i, pathFlag, nullptr, drawn);
            canvasarea::Unite(r, drawn);
            if (result > 0) failure = result;
        }
        if (sub->IsRaster(false)) sub->GetContentBounds(r, true, false);
    }

    // 4. The layer from its sub-layers; a stopped loop still refreshes.
    const int32_t refreshed = RefreshLayer(index, &r, refresh, refresh);
    if (failure > 0) return failure;
    return refreshed;
}

int32_t DocumentWindow::DiscardSubLayers(int32_t layer, bool replay)
{
    if (toolInProgress != kToolIdle) return -1;
    const int32_t index = layer < 0 ? currentLayer : layer;
    if (index < 0 || index >= layers.GetCount() || !layers[index]) return -1;
    LayerObject* old = layers[index];
    LayerObjectDraw* source = dynamic_cast<LayerObjectDraw*>(old);
    if (!source || !old->IsRaster(false) || !old->HoldsSubLayers(true)) return -1;
    if (!replay && !FinishPendingEdits()) return -1;

    TQString name = old->GetName();
    LayerObjectDraw* plain = new (std::nothrow)
        LayerObjectDraw(this, name.NullTerminate() && name.data ? name.data : "", width, height);
    if (!plain) return 2;
    plain->Acquire();
    if (!source->CopyTo(plain, true, false, false, width, height)) {
        plain->Release();
        return 2;
    }
    TQHistoryData* step = nullptr;
    if (!replay && !background) {
        step = MakeHistoryStep(new (std::nothrow) SetLayerDocumentHistoryProc(this, index, old),
                               new (std::nothrow) SetLayerDocumentHistoryProc(this, index, plain));
        if (!step) {
            plain->Release();
            return 2;
        }
    }
    // The list holds the new layer; the undo record keeps the old one.
    layers[index] = plain;
    old->Release();
    if (currentPathIndex.layer == index) {
        if (currentPathObject) currentPathObject->Release();
        currentPathObject = nullptr;
        currentPathIndex.Reset();
    }
    BindStrokeState();
    if (!background) shell->RefreshLayerPanel(this, true);
    if (step) PushHistory(step, true);
    RefreshCanvasAfterLayerChange();
    RefreshPreviewAfterLayerChange();
    return 0;
}
