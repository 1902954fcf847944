// DocumentWindow: the selection tools (rectangle, lasso, magic wand) at the
// pointer's release and in their replay, colour and flood selection with a
// tolerance (also the fill bucket's region, in combine mode 3), and the
// area mask's edge smoothing, bounds and clearing (the kernels are in
// pixels/AreaSelect.h).
//
// Each tool draws its region into the area mask and merges it into the
// selection with the release's combine mode (Shift adds, Alt takes away,
// else replaces). Unless replayed it records one step: the selection's old
// bytes and the tool's replay record (SelectDocumentHistoryProc).
#include "docwindow/DocumentWindow.h"

#include <new>

#include "core/vm/VMClassArray.h"
#include "docwindow/DocumentHistoryProc.h"
#include "docwindow/DocumentWindowSelection_p.h"
#include "docwindow/pixels/AreaSelect.h"
#include "document/LayerObject.h"
#include "raster/geometry/TQClip.h"
#include "raster/geometry/TQDragGeometry.h"
#include "raster/pixels/TQPixelKernels.h"

using namespace docselect;

namespace {

// The area mask of a document: plane 1 of its mask block.
AreaMask AreaMaskState(DocumentWindow& d)
{
    AreaMask mask;
    mask.plane = AreaMaskOf(d);
    mask.width = d.width;
    mask.height = d.height;
    mask.bounds = d.areaBounds;
    return mask;
}

// The pixels the colour test reads over rect (exclusive, inside the
// canvas): the composite, or the layer or sub-layer (which must be a raster
// kind) copied over rect of the third buffer, transparent where it has no
// pixels. Null for a missing or non-raster target.
const TQColor64* ColorSource(DocumentWindow& d, int32_t layer, int32_t subLayer, bool composite, const VMRect& rect)
{
    if (composite) return d.compositeBuffer;
    LayerObject* object = d.ResolveLayer(layer, subLayer);
    if (!object || !object->IsRaster(false) || !d.scratchBuffer) return nullptr;
    TQColor64* source = reinterpret_cast<TQColor64*>(d.scratchBuffer);
    FillPixelRect(source, d.width, d.height, 0, rect.left, rect.top, rect.right, rect.bottom);
    const VMRect canvas(0, 0, d.width, d.height);
    object->CopyToPixels(source, canvas, &rect);
    return source;
}

// The tools' redraw area: the region (exclusive) and the current
// selection's outline areas, grown by half the feather and for the zoom.
VMRect ToolArea(DocumentWindow& d, const VMRect& region, int32_t feather)
{
    VMRect area;
    if (region.right > region.left && region.bottom > region.top)
        area = OutlineArea(VMRect(region.left, region.top, region.right - 1, region.bottom - 1));
    if (d.selectionCount > 0) UniteArea(area, OutlineArea(d.selectionBounds));
    if (!area.IsEmpty() && feather > 0) {
        const int32_t grow = (feather + 1) / 2;
        area.left -= grow;
        area.top -= grow;
        area.right += grow;
        area.bottom += grow;
    }
    AddZoomGrowth(d, area);
    return area;
}

// A step holding the replay record of the tool in progress, which takes
// the lasso trail once the step holds it; null when memory runs out (the
// trail stays the caller's).
TQHistoryData* NewToolStep(DocumentWindow* d, const TabletStatus& release, TQHeapArray<POINT>* trail)
{
    SelectDocumentHistoryProc* redo = new (std::nothrow) SelectDocumentHistoryProc(d, release, nullptr);
    if (!redo) return nullptr;
    TQHistoryData* step = new (std::nothrow) TQHistoryData(nullptr, redo);
    if (!step) {
        delete redo;
        return nullptr;
    }
    if (step->redoProcs.GetCount() == 0) {
        // The step could not keep the record (and deleted it).
        delete step;
        return nullptr;
    }
    redo->lasso = trail;
    return step;
}

// Discards a tool's step after a failed commit; the trail its record took
// goes back to the caller, who deletes it.
void DiscardToolStep(TQHistoryData* step)
{
    if (!step) return;
    for (int32_t i = 0; i < step->redoProcs.GetCount(); ++i) {
        SelectDocumentHistoryProc* record = dynamic_cast<SelectDocumentHistoryProc*>(step->redoProcs[i]);
        if (record) record->lasso = nullptr;
    }
    delete step;
}

} // namespace

// ---------------------------------------------------------------------------
// The tools

int32_t DocumentWindow::SelectRectangle(const TabletStatus& release, bool replay)
{
    if (!selectionMask) return -1;
    TabletStatus event = release;
    // 1. The release snapped to the grid when the tool-option bar's option
    // (taken at the press) is on and the snap moves it; its window position
    // follows. A replay's release was recorded where the snap put it, and
    // its record says whether it was snapped (through the option).
    bool snapped = false;
    if (replay) {
        snapped = gridSnapOption;
    } else if (gridSnapOption) {
        VMPoint point;
        if (SnapPointToGrid(point, release.position) &&
            (point.x != release.position.x || point.y != release.position.y)) {
            snapped = true;
            event.position = point;
            event.x = static_cast<float>(point.x + 0.5);
            event.y = static_cast<float>(point.y + 0.5);
            const int32_t z = zoomPercent > 0 ? zoomPercent : 100;
            event.windowPosition = VMPoint(static_cast<int32_t>(event.x * z / 100.0) + canvasRect.left,
                                           static_cast<int32_t>(event.y * z / 100.0) + canvasRect.top);
        }
    }
    // 2, 3. The rectangle spanned by the drag (a square with Ctrl); the
    // release pixel included unless the corners are grid points.
    VMRect rect;
    GetDragRect(rect, dragStart.position.x, dragStart.position.y, event.position.x, event.position.y, event.ctrl);
    if (!snapped) {
        ++rect.right;
        ++rect.bottom;
    }
    // 4. Nothing for an empty drag; a side of 0 still merges (nothing).
    if (rect.right == rect.left && rect.bottom == rect.top) return 0;
    if (rect.left < 0) rect.left = 0;
    if (rect.top < 0) rect.top = 0;
    if (rect.right > width) rect.right = width;
    if (rect.bottom > height) rect.bottom = height;
    if (rect.right < rect.left) rect.right = rect.left;
    if (rect.bottom < rect.top) rect.bottom = rect.top;
    const int32_t feather = selectionOptions.feather;
    const VMRect area = ToolArea(*this, rect, feather);
    // 5. The step, the merge.
    TQHistoryData* step = nullptr;
    if (!replay) {
        step = NewToolStep(this, event, nullptr);
        if (!step) return 2;
        static_cast<SelectDocumentHistoryProc*>(step->redoProcs[0])->releaseSnapped = snapped;
    }
    const int32_t result = SelectRect(&rect, feather, CombineModeOf(event), step);
    if (result != 0) {
        DiscardToolStep(step);
        return result;
    }
    FinishSelectionChange(*this, area, step);
    return 0;
}

int32_t DocumentWindow::SelectLasso(const TabletStatus& release, TQHeapArray<POINT>* trail, bool replay)
{
    if (!selectionMask) return -1;
    if (!trail || trail->GetCount() < 2) return -1;
    // The closed chain: the line from the last trail point to the first,
    // then the trail; the repeated first point at the end goes.
    const int32_t n = trail->GetCount();
    const POINT* points = trail->GetData();
    VMClassArray<VMPoint> chain;
    AppendLinePoints(chain, points[n - 1].x, points[n - 1].y, points[0].x, points[0].y, true);
    for (int32_t i = 0; i + 1 < n; ++i)
        AppendLinePoints(chain, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, false);
    int32_t count = chain.GetCount();
    if (count > 1) {
        const VMPoint& first = *chain.ElementAt(0);
        const VMPoint& last = *chain.ElementAt(count - 1);
        if (first.x == last.x && first.y == last.y) --count;
    }
    if (count < 3) return -1;
    // The array's elements are VMPoint objects in place.
    VMPoint* vertices = new (std::nothrow) VMPoint[count];
    if (!vertices) return 2;
    for (int32_t i = 0; i < count; ++i) vertices[i] = *chain.ElementAt(i);
    VMRect bounds;
    GetPointBounds(bounds, count, vertices, false);
    if (bounds.left < 0) bounds.left = 0;
    if (bounds.top < 0) bounds.top = 0;
    if (bounds.right > width) bounds.right = width;
    if (bounds.bottom > height) bounds.bottom = height;
    const int32_t feather = selectionOptions.feather;
    const VMRect area = ToolArea(*this, bounds, feather);
    TQHistoryData* step = nullptr;
    if (!replay) {
        step = NewToolStep(this, release, trail);
        if (!step) {
            delete[] vertices;
            return 2;
        }
    }
    const int32_t result =
        SelectPolygon(count, vertices, selectionOptions.smoothEdges, feather, CombineModeOf(release), step);
    delete[] vertices;
    if (result != 0) {
        DiscardToolStep(step);
        return result;
    }
    FinishSelectionChange(*this, area, step);
    return 0;
}

int32_t DocumentWindow::SelectMagicWand(int32_t layer, int32_t subLayer, const TabletStatus& release, bool replay)
{
    if (!selectionMask) return 0;
    TQHistoryData* step = nullptr;
    if (!replay) {
        step = NewToolStep(this, release, nullptr);
        if (!step) return 2;
    }
    VMRect area;
    if (selectionCount > 0) area = OutlineArea(selectionBounds);
    const int32_t tolerance = selectionOptions.tolerance * 65280 / 100;
    const int32_t mode = CombineModeOf(release);
    const SelectionToolOptions& o = selectionOptions;
    const int32_t result =
        o.nonContiguous ? SelectByColor(layer, subLayer, release.position, nullptr, tolerance, o.smoothEdges,
                                        o.allLayers, o.feather, mode, step)
                        : SelectByFlood(layer, subLayer, release.position, tolerance, o.smoothEdges, o.allLayers,
                                        o.feather, mode, step);
    if (result != 0) {
        DiscardToolStep(step);
        // A click outside the canvas or on a layer that is not raster does
        // nothing.
        return result == -1 ? 0 : result;
    }
    if (selectionCount > 0) UniteArea(area, OutlineArea(selectionBounds));
    AddZoomGrowth(*this, area);
    FinishSelectionChange(*this, area, step);
    return 0;
}

// ---------------------------------------------------------------------------
// Colour and flood selection

int32_t DocumentWindow::SelectByColor(int32_t layer, int32_t subLayer, const VMPoint& seed, const VMRect* rect,
                                      int32_t tolerance, bool smooth, bool composite, int32_t feather, int32_t mode,
                                      TQHistoryData* step)
{
    if (!selectionMask || seed.x < 0 || seed.y < 0 || seed.x >= width || seed.y >= height) return -1;
    VMRect r = rect ? *rect : VMRect(0, 0, width, height);
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > width) r.right = width;
    if (r.bottom > height) r.bottom = height;
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    // In mode 3 an existing selection limits the region, and the seed must
    // lie in it.
    SelectionLimit limit;
    const bool limited = mode == kSelectAreaOnly && selectionCount > 0;
    if (limited) {
        limit.plane = selectionMask;
        limit.bounds = selectionBounds;
        if (!limit.Allows(width, seed.x, seed.y)) return -1;
    }
    // The seed's pixel is read with the region, so the source covers both.
    VMRect read = r;
    if (read.right <= read.left || read.bottom <= read.top) {
        read = VMRect(seed.x, seed.y, seed.x + 1, seed.y + 1);
    } else {
        if (seed.x < read.left) read.left = seed.x;
        if (seed.x >= read.right) read.right = seed.x + 1;
        if (seed.y < read.top) read.top = seed.y;
        if (seed.y >= read.bottom) read.bottom = seed.y + 1;
    }
    const TQColor64* source = ColorSource(*this, layer, subLayer, composite, read);
    if (!source) return -1;
    seedColor = source[static_cast<size_t>(seed.y) * width + seed.x];
    areaBounds = r;
    const SimilarColor test(seedColor, tolerance);
    AreaMask mask = AreaMaskState(*this);
    SelectSimilarPixels(mask, source, r, test, limited ? &limit : nullptr);
    areaBounds = mask.bounds;
    if (smooth) SmoothAreaMask(r);
    if (mode == kSelectAreaOnly) return 0;
    return MergeAreaMask(r, feather, mode, step);
}

int32_t DocumentWindow::SelectByFlood(int32_t layer, int32_t subLayer, const VMPoint& seed, int32_t tolerance,
                                      bool smooth, bool composite, int32_t feather, int32_t mode, TQHistoryData* step)
{
    if (!selectionMask || seed.x < 0 || seed.y < 0 || seed.x >= width || seed.y >= height) return -1;
    SelectionLimit limit;
    const bool limited = mode == kSelectAreaOnly && selectionCount > 0;
    if (limited) {
        limit.plane = selectionMask;
        limit.bounds = selectionBounds;
    }
    const TQColor64* source = ColorSource(*this, layer, subLayer, composite, VMRect(0, 0, width, height));
    if (!source) return -1;
    seedColor = source[static_cast<size_t>(seed.y) * width + seed.x];
    const SimilarColor test(seedColor, tolerance);
    AreaMask mask = AreaMaskState(*this);
    // The pending seeds grow as the region needs them; only when memory
    // runs out does the flood stop (2, the selection unchanged).
    const bool done = FloodSimilarPixels(mask, source, seed.x, seed.y, test, limited ? &limit : nullptr);
    areaBounds = mask.bounds;
    if (!done) return 2;
    if (smooth) SmoothAreaMask(areaBounds);
    if (mode == kSelectAreaOnly) return 0;
    return MergeAreaMask(areaBounds, feather, mode, step);
}

// ---------------------------------------------------------------------------
// The area mask

void DocumentWindow::SmoothAreaMask(const VMRect& rect)
{
    if (!selectionMask) return;
    AreaMask mask = AreaMaskState(*this);
    ::SmoothAreaMask(mask, rect);
}

void DocumentWindow::GrowAreaBounds(int32_t x, int32_t y)
{
    if (!selectionMask) return;
    AreaMask mask = AreaMaskState(*this);
    ::GrowAreaBounds(mask, x, y);
    areaBounds = mask.bounds;
}

void DocumentWindow::ClearAreaMask(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (!selectionMask) return;
    AreaMask mask = AreaMaskState(*this);
    ::ClearAreaMask(mask, left, top, right, bottom);
}
