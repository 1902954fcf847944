// DocumentWindow: the fill bucket (tool 12), the gradient (13) and the
// filter brushes' hook into dab stamping (8 blur, 9 smudge, 10 dodge,
// 11 burn).
//
// The bucket fills the area that the colour or flood selection leaves in
// the area mask (plane 1 of the mask block), optionally with a soft edge;
// the gradient fills the whole canvas between the drawing and background
// colours. Both commit through the shapes' commit sequence.
//
// The filter brushes are brush strokes whose dab pixels take their colour
// from the image under the dab: before each dab PrepareFilterDab copies
// that image (the composite, or the current layer with the stroke so far)
// into the filter source (the third canvas buffer), and FilterDabPixel
// rewrites each dab pixel from it. Both run on the stroke worker while a
// stroke is live; they read only the stroke state, the buffers and the
// layers, which the user interface leaves alone until the release.
#include "docwindow/DocumentWindow.h"

#include <string.h>

#include "docwindow/pixels/FilterDab.h"
#include "docwindow/pixels/RegionFill.h"
#include "document/LayerObjectDraw.h"
#include "raster/geometry/TQDragGeometry.h"
#include "raster/pixels/TQPixelKernels.h"

namespace {

TQColor64* FilterSource(uint8_t* scratch)
{
    return reinterpret_cast<TQColor64*>(scratch);
}

} // namespace

void DocumentWindow::SendClipboardStates()
{
    const bool canCopy = CanCopy();
    shell->EnableCommand(kCommandCut, canCopy);
    shell->EnableCommand(kCommandCopy, canCopy);
    shell->EnableCommand(kCommandPaste, CanPaste());
}

int32_t DocumentWindow::FinishFill(const TabletStatus& release, bool replay, TQHistoryData* step, bool erase)
{
    const VMRect area = stroke.workArea;
    TQHistoryData* own = nullptr;
    if (!replay) {
        own = NewDrawStep(release);
        if (!own) return 2;
        step = own;
    }
    const int32_t result = CommitDrawing(area, erase, dragLayer, step, true, true, true, true, nullptr, dragSubLayer,
                                         false, false);
    if (result != 0) {
        delete own;
        return result;
    }
    RenderView(nullptr, area, true, true, false, false, true);
    SendClipboardStates();
    if (own) PushHistory(own, true);
    return 0;
}

int32_t DocumentWindow::BucketFill(const TabletStatus& release, bool replay, TQHistoryData* step)
{
    if (!workBuffer || !selectionMask) return 0;
    // 1. The area into the area mask (mode 3 leaves it there).
    const int32_t tolerance = fillOptions.tolerance * 65280 / 100;
    int32_t result;
    if (fillOptions.nonContiguous) {
        VMRect limit;
        const VMRect* rect = nullptr;
        if (selectionCount > 0) {
            limit = VMRect(selectionBounds.left, selectionBounds.top, selectionBounds.right + 1,
                           selectionBounds.bottom + 1);
            rect = &limit;
        }
        result = SelectByColor(dragLayer, dragSubLayer, release.position, rect, tolerance, fillOptions.antialias,
                               fillOptions.useMergedImage, 0, 3, nullptr);
    } else {
        result = SelectByFlood(dragLayer, dragSubLayer, release.position, tolerance, fillOptions.antialias,
                               fillOptions.useMergedImage, 0, 3, nullptr);
    }
    if (result != 0) return result;

    // 2. The work area: the area's bounds, grown by the soft edge's reach.
    VMRect area = areaBounds;
    const int32_t reach = (fillOptions.blur + 1) >> 1;
    if (reach >= 1) {
        area.left -= reach;
        area.top -= reach;
        area.right += reach;
        area.bottom += reach;
    }
    if (area.left < 0) area.left = 0;
    if (area.top < 0) area.top = 0;
    if (area.right > width) area.right = width;
    if (area.bottom > height) area.bottom = height;
    if (area.right <= area.left || area.bottom <= area.top) return 0;

    // 3. The fill (clearing the work area in the same pass where it can).
    const bool tile = strokeBrush.tipType == kBrushTipTile && stroke.strokeTip.texture;
    const int32_t density = static_cast<int32_t>(stroke.strokeTip.density * 65280);
    if (reach < 1 && !tile) {
        stroke.workArea = area;
        RegionFillSpec spec;
        spec.color = stroke.drawColor;
        spec.density = density;
        spec.areaMask = selectionMask + maskLength;
        spec.areaBounds = areaBounds;
        spec.clearOutside = true;
        VMRect filled = area;
        if (density == 0 || !FillRegionPixels(workBuffer, width, height, filled, spec)) ClearWorkArea(area);
    } else {
        ClearWorkArea(area);
        FillRegion(area, stroke.drawColor, density, nullptr, nullptr, 0, false, tile ? &stroke.strokeTip : nullptr,
                   selectionMask + maskLength, fillOptions.blur, false, false);
    }
    // 4, 5. Commit, show, keep the step.
    return FinishFill(release, replay, step, stroke.eraseMode);
}

int32_t DocumentWindow::DrawGradient(const TabletStatus& release, bool replay, TQHistoryData* step)
{
    if (!workBuffer) return 0;
    VMPoint start = dragStart.position;
    VMPoint end = release.position;
    SnapLineEnd(nullptr, start, end, release.ctrl);
    if (start.x == end.x && start.y == end.y) return 0;

    stroke.workArea = VMRect(0, 0, width, height);
    // The end colours: the drawing colour, or the background colour with
    // the options, each with its opacity.
    const uint32_t a = 0xFF000000u | stroke.drawColor, b = 0xFF000000u | stroke.backColor;
    uint32_t first, second;
    int32_t firstOpacity, secondOpacity;
    const GradientOptions& g = gradientOptions;
    if (!g.reverse) {
        first = a;
        firstOpacity = g.opacityA;
        second = g.useBackColor ? b : a;
        secondOpacity = g.opacityB;
    } else {
        first = b;
        firstOpacity = g.opacityB;
        second = g.useBackColor ? a : b;
        secondOpacity = g.opacityA;
    }
    FillGradient(static_cast<uint32_t>(g.kind), workBuffer, width, height, start, first, firstOpacity, end, second,
                 secondOpacity, 0, 0, width, height);
    // The gradient never erases.
    return FinishFill(release, replay, step, false);
}

// ---------------------------------------------------------------------------
// The filter brushes

bool DocumentWindow::PrepareFilterDab(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const int32_t tool = stroke.tool;
    if (tool < kToolFilterFirst || tool > kToolFilterLast) return true;
    if (!scratchBuffer) return false;
    const int32_t reach = FilterDabReach(tool, stroke.strokeTip.interval, stroke.strokeTip.size);
    VMRect r(left - reach > 0 ? left - reach : 0, top - reach > 0 ? top - reach : 0,
             right + reach + 1 < width ? right + reach + 1 : width,
             bottom + reach + 1 < height ? bottom + reach + 1 : height);
    if (r.right <= r.left || r.bottom <= r.top) return false;
    TQColor64* source = FilterSource(scratchBuffer);
    if (stroke.useMergedImage) {
        if (!compositeBuffer) return false;
        for (int32_t y = r.top; y < r.bottom; ++y) {
            memcpy(source + static_cast<size_t>(y) * width + r.left,
                   compositeBuffer + static_cast<size_t>(y) * width + r.left,
                   static_cast<size_t>(r.right - r.left) * sizeof(TQColor64));
        }
        return true;
    }
    FillPixelRect(source, width, height, 0, r.left, r.top, r.right, r.bottom);
    // The layer with the stroke so far, where the work buffer is valid.
    const VMRect& work = stroke.workArea;
    if (r.left < work.left) r.left = work.left;
    if (r.top < work.top) r.top = work.top;
    if (r.right > work.right) r.right = work.right;
    if (r.bottom > work.bottom) r.bottom = work.bottom;
    if (r.right <= r.left || r.bottom <= r.top) return true;
    LayerObject* layer = currentLayer >= 0 && currentLayer < layers.GetCount() ? layers[currentLayer] : nullptr;
    if (layer && dragSubLayer >= 0) layer = layer->GetSubLayer(dragSubLayer);
    LayerObjectDraw* draw = layer && layer->IsRaster(false) ? dynamic_cast<LayerObjectDraw*>(layer) : nullptr;
    if (draw) {
        const bool masked = selectionCount > 0 && selectionMask;
        draw->CompositeWithCoverage(source, width, height, r, selectionMask ? selectionMask + maskLength : nullptr,
                                    workBuffer, stroke.eraseMode, masked ? selectionMask : nullptr,
                                    masked ? &selectionBounds : nullptr);
    }
    return true;
}

bool DocumentWindow::FilterDabPixel(int32_t x, int32_t y, TQColor64& pixel)
{
    const TQColor64* source = FilterSource(scratchBuffer);
    switch (stroke.tool) {
    case 8:
        return BlurDabPixel(source, width, height, x, y, pixel);
    case 9:
        return SmudgeDabPixel(source, width, height, x, y, stroke.smudgeSource, stroke.smudgeTarget, pixel);
    case 10:
        return DodgeDabPixel(source[static_cast<size_t>(y) * width + x], pixel);
    case 11:
        return BurnDabPixel(source[static_cast<size_t>(y) * width + x], pixel);
    default:
        return true;
    }
}
