// DocumentWindow: the path overlays. While a path layer is current and a
// path tool is chosen, the geometry of the paths is shown over the view:
// mode 0 the control points of the current path, mode 1 its outline for
// the fill tools (closed paths only), mode 2 the anchors and outlines of
// every visible path of the layer for the selection tools, mode 3 their
// outlines for the transform tools. The marks go straight into the frame
// buffer (pixels/PathOverlayDraw.h); each overlay remembers whether they
// are there and what they showed, so that removing them takes exactly the
// marks that were drawn, whatever changed since.
//
// The state rule of the four draw operations: nothing happens unless the
// overlay is armed and either forced, or asked to show and not drawn, or
// not asked and drawn. The view rendering removes drawn marks (forced)
// before it overwrites the frame buffer and shows the requested ones after
// it (DocumentWindowView.cpp).
#include "docwindow/DocumentWindow.h"

#include "docwindow/pixels/PathOverlayDraw.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathObject.h"
#include "raster/surface/TQWin32DIB.h"

namespace {

enum : int32_t {
    kOverlayEdit = 0,
    kOverlayFill = 1,
    kOverlaySelection = 2,
    kOverlayOutline = 3,
};

// The state rule: whether a draw call acts.
bool Acts(const PathOverlayState& state, bool force)
{
    if (!state.armed) return false;
    if (force) return true;
    return (state.showCount >= 1 && !state.drawn) || (state.showCount < 1 && state.drawn);
}

// The current layer as a path layer, or null.
LayerObjectPath* CurrentPathLayer(DocumentWindow& d)
{
    if (d.currentLayer < 0 || d.currentLayer >= d.layers.GetCount()) return nullptr;
    return dynamic_cast<LayerObjectPath*>(d.layers[d.currentLayer]);
}

} // namespace

void DocumentWindow::SetUpOverlayCanvas(PathOverlayCanvas& canvas, bool show)
{
    const int32_t bits = frameBuffer ? frameBuffer->GetBitCount() : 32;
    if (frameBuffer && frameBuffer->GetBits()) {
        canvas.surface =
            TQSurfacePixels{frameBuffer->GetBits(), frameBuffer->GetWidth(), frameBuffer->GetHeight(), bits};
    }
    canvas.zoom = zoomPercent;
    canvas.originX = canvasRect.left;
    canvas.originY = canvasRect.top;
    canvas.addend = PathOverlayAddend(show, bits);
}

void DocumentWindow::InvalidateOverlayArea(const VMRect& dirty)
{
    if (dirty.left > dirty.right || dirty.top > dirty.bottom) return;
    RECT r = {dirty.left, dirty.top, dirty.right + 1, dirty.bottom + 1};
    InvalidateFrame(&r);
}

// ---------------------------------------------------------------------------
// Arming

void DocumentWindow::BeginPathEditOverlay()
{
    if (currentPathIndex.layer != currentLayer || !currentPathObject) return;
    if (currentPathIndex.GetPathObject(layers, false) != currentPathObject) return;
    LayerObjectPath* pathLayer = currentPathIndex.GetPathLayer(layers);
    if (!pathLayer || !pathLayer->visible || currentPathObject->points.GetCount() < 1) return;
    currentPathObject->Flatten(zoomPercent / 100.0, false);
    pathOverlays[kOverlayEdit].showCount = 0;
    pathOverlays[kOverlayEdit].armed = true;
}

void DocumentWindow::BeginPathFillOverlay()
{
    if (currentPathIndex.layer != currentLayer || !currentPathObject) return;
    if (currentPathIndex.GetPathObject(layers, false) != currentPathObject) return;
    LayerObjectPath* pathLayer = currentPathIndex.GetPathLayer(layers);
    if (!pathLayer || !pathLayer->visible || currentPathObject->points.GetCount() < 1) return;
    if (!currentPathObject->IsClosed()) return;
    currentPathObject->Flatten(zoomPercent / 100.0, false);
    pathOverlays[kOverlayFill].showCount = 0;
    pathOverlays[kOverlayFill].armed = true;
}

// ---------------------------------------------------------------------------
// Drawing

void DocumentWindow::DrawPathEditOverlay(bool show, bool invalidate, bool force)
{
    PathOverlayState& state = pathOverlays[kOverlayEdit];
    if (!Acts(state, force)) return;
    PathOverlayCanvas canvas;
    SetUpOverlayCanvas(canvas, show);
    const PathSelectStatus& s = show ? pathSelection : shownPathSelection;
    PathEditMarks marks;
    marks.selectionOnPath = currentPathIndex.LayerIndex::Equals(s);
    marks.point = s.point;
    marks.part = s.part;
    marks.dragMode = show ? pathDragMode : shownDragMode;
    marks.markPoint = show ? pathMarkPoint : shownMarkPoint;
    if (currentPathObject) DrawPathEditMarks(canvas, *currentPathObject, marks);
    state.drawn = !state.drawn;
    if (show) {
        shownPathSelection = pathSelection;
        shownDragMode = pathDragMode;
        shownMarkPoint = pathMarkPoint;
    }
    if (invalidate) InvalidateOverlayArea(canvas.dirty);
}

void DocumentWindow::DrawPathFillOverlay(bool show, bool invalidate, bool force)
{
    PathOverlayState& state = pathOverlays[kOverlayFill];
    if (!Acts(state, force)) return;
    PathOverlayCanvas canvas;
    SetUpOverlayCanvas(canvas, show);
    if (currentPathObject) DrawPathFillMarks(canvas, *currentPathObject);
    state.drawn = !state.drawn;
    if (show) shownPathSelection = pathSelection;
    if (invalidate) InvalidateOverlayArea(canvas.dirty);
}

void DocumentWindow::DrawPathSelectionOverlay(bool show, bool invalidate, bool force)
{
    PathOverlayState& state = pathOverlays[kOverlaySelection];
    if (!Acts(state, force)) return;
    PathOverlayCanvas canvas;
    SetUpOverlayCanvas(canvas, show);
    LayerObjectPath* pathLayer = CurrentPathLayer(*this);
    int32_t only = selectionOverlaySubLayer;
    if (show) only = pathLayer && shell->IsShowCurrentPathOnly() ? pathLayer->GetCurrentSubLayer() : -1;
    if (pathLayer) {
        for (int32_t i = 0; i < pathLayer->GetSubLayerCount(); ++i) {
            if (only >= 0 && i != only) continue;
            PathObject* path = pathLayer->GetPathObject(i, false);
            if (path && path->points.GetCount() > 0) DrawPathSelectionMarks(canvas, *path, show);
        }
    }
    selectionOverlaySubLayer = only;
    state.drawn = !state.drawn;
    if (invalidate) InvalidateOverlayArea(canvas.dirty);
}

void DocumentWindow::DrawPathOutlineOverlay(bool show, bool invalidate, bool force)
{
    PathOverlayState& state = pathOverlays[kOverlayOutline];
    if (!Acts(state, force)) return;
    PathOverlayCanvas canvas;
    SetUpOverlayCanvas(canvas, show);
    LayerObjectPath* pathLayer = CurrentPathLayer(*this);
    if (pathLayer) {
        for (int32_t i = 0; i < pathLayer->GetSubLayerCount(); ++i) {
            PathObject* path = pathLayer->GetPathObject(i, false);
            if (path) DrawPathOutlineMarks(canvas, *path);
        }
    }
    state.drawn = !state.drawn;
    if (invalidate) InvalidateOverlayArea(canvas.dirty);
}

// ---------------------------------------------------------------------------
// The path selection

int32_t DocumentWindow::SetPathSelectStatus(const PathSelectStatus& status, bool render)
{
    if (status.PathLayerIndex::IsValid()) {
        SelectSubLayer(status.layer, status.subLayer, false, true, true, false, true);
        pathSelection.layer = status.layer;
        pathSelection.subLayer = status.subLayer;
        pathSelection.point = status.point;
        pathSelection.part = status.part;
        pathSelection.t = status.t;
        if (render) return RenderPath(status.layer, status.subLayer, false, nullptr, false);
        return 0;
    }
    pathSelection.PathLayerIndex::Reset();
    return SelectSubLayer(currentLayer, -1, false, true, true, false, true);
}
