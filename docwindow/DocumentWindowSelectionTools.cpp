// DocumentWindow: selection tools, colour selection.
//
// Incomplete: the rectangle, lasso and magic wand tools refuse (-1), and
// colour and flood selection merge nothing into the selection yet (the
// merge belongs to the selection commands); what the fill bucket needs of
// them is here: colour and flood selection into the area mask with the
// combine mode 3, which leaves the result there, the edge smoothing, and
// the area bounds (the kernels are in pixels/AreaSelect.h).
#include "docwindow/DocumentWindow.h"

#include "docwindow/pixels/AreaSelect.h"
#include "document/LayerObject.h"
#include "raster/pixels/TQPixelKernels.h"

namespace {

// The area mask of a document: plane 1 of its mask block.
AreaMask AreaMaskOf(DocumentWindow& d)
{
    AreaMask mask;
    mask.plane = d.selectionMask ? d.selectionMask + d.maskLength : nullptr;
    mask.width = d.width;
    mask.height = d.height;
    mask.bounds = d.areaBounds;
    return mask;
}

// The pixels the colour test reads: the composite, or the layer (or
// sub-layer, which must be raster) copied over the canvas into the third
// buffer.
const TQColor64* SelectionSource(DocumentWindow& d, int32_t layer, int32_t subLayer, bool composite)
{
    if (composite) return d.compositeBuffer;
    if (layer < 0) layer = d.currentLayer;
    if (layer < 0 || layer >= d.layers.GetCount() || !d.scratchBuffer) return nullptr;
    LayerObject* object = d.layers[layer];
    if (object && subLayer >= 0) object = object->GetSubLayer(subLayer);
    if (!object || !object->IsRaster(false)) return nullptr;
    // The layer's pixels over the canvas, in the third buffer.
    TQColor64* source = reinterpret_cast<TQColor64*>(d.scratchBuffer);
    const VMRect canvas(0, 0, d.width, d.height);
    FillPixelRect(source, d.width, d.height, 0, 0, 0, d.width, d.height);
    object->CopyToPixels(source, canvas, &canvas);
    return source;
}

} // namespace

int32_t DocumentWindow::SelectRectangle(const TabletStatus&, bool)
{
    return -1;
}

int32_t DocumentWindow::SelectLasso(const TabletStatus&, TQHeapArray<POINT>*, bool)
{
    return -1;
}

int32_t DocumentWindow::SelectMagicWand(int32_t, int32_t, const TabletStatus&, bool)
{
    return -1;
}

int32_t DocumentWindow::SelectByColor(int32_t layer, int32_t subLayer, const VMPoint& seed, const VMRect* rect,
                                      int32_t tolerance, bool smooth, bool composite, int32_t, int32_t mode,
                                      TQHistoryData*)
{
    if (!selectionMask || seed.x < 0 || seed.y < 0 || seed.x >= width || seed.y >= height) return -1;
    if (mode != 3) return -1;
    SelectionLimit limit;
    if (selectionCount > 0) {
        limit.plane = selectionMask;
        limit.bounds = selectionBounds;
        if (!limit.Allows(width, seed.x, seed.y)) return -1;
    }
    const TQColor64* source = SelectionSource(*this, layer, subLayer, composite);
    if (!source) return -1;
    const SimilarColor test(source[static_cast<size_t>(seed.y) * width + seed.x], tolerance);
    AreaMask mask = AreaMaskOf(*this);
    const VMRect whole(0, 0, width, height);
    SelectSimilarPixels(mask, source, rect ? *rect : whole, test, selectionCount > 0 ? &limit : nullptr);
    if (smooth) ::SmoothAreaMask(mask, mask.bounds);
    areaBounds = mask.bounds;
    return 0;
}

int32_t DocumentWindow::SelectByFlood(int32_t layer, int32_t subLayer, const VMPoint& seed, int32_t tolerance,
                                      bool smooth, bool composite, int32_t, int32_t mode, TQHistoryData*)
{
    if (!selectionMask || seed.x < 0 || seed.y < 0 || seed.x >= width || seed.y >= height) return -1;
    if (mode != 3) return -1;
    SelectionLimit limit;
    if (selectionCount > 0) {
        limit.plane = selectionMask;
        limit.bounds = selectionBounds;
    }
    const TQColor64* source = SelectionSource(*this, layer, subLayer, composite);
    if (!source) return -1;
    const SimilarColor test(source[static_cast<size_t>(seed.y) * width + seed.x], tolerance);
    AreaMask mask = AreaMaskOf(*this);
    const bool done = FloodSimilarPixels(mask, source, seed.x, seed.y, test, selectionCount > 0 ? &limit : nullptr);
    areaBounds = mask.bounds;
    if (!done) return 2;
    if (smooth) SmoothAreaMask(areaBounds);
    return 0;
}

void DocumentWindow::SmoothAreaMask(const VMRect& rect)
{
    if (!selectionMask) return;
    AreaMask mask = AreaMaskOf(*this);
    ::SmoothAreaMask(mask, rect);
}

void DocumentWindow::GrowAreaBounds(int32_t x, int32_t y)
{
    if (!selectionMask) return;
    AreaMask mask = AreaMaskOf(*this);
    ::GrowAreaBounds(mask, x, y);
    areaBounds = mask.bounds;
}

void DocumentWindow::ClearAreaMask(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (!selectionMask) return;
    AreaMask mask = AreaMaskOf(*this);
    ::ClearAreaMask(mask, left, top, right, bottom);
}
