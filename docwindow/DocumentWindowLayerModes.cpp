// DocumentWindow: path and extended-layer tool modes. On a path layer the
// tools of the tool-option bar edit paths: each tool has a path mode
// (GetPathToolMode), and the overlay of that mode is shown over the view
// (DocumentWindowPathOverlays.cpp) while the others are hidden. The
// extended layers' own tool is in DocumentWindowExLayers.cpp.
#include "docwindow/DocumentWindow.h"

#include "document/LayerObject.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathObject.h"

namespace {

// The overlays by path mode.
enum : int32_t {
    kModeEdit = 0,
    kModeFill = 1,
    kModeSelection = 2,
    kModeOutline = 3,
    kModeOff = 4,
};

} // namespace

bool DocumentWindow::IsPathLayerActive(bool checkSubLayer)
{
    if (currentLayer < 0 || currentLayer >= layers.GetCount()) return false;
    LayerObject* layer = layers[currentLayer];
    if (!layer || !layer->IsPathLayer(false)) return false;
    if (checkSubLayer && shell->AreSubLayersShown()) {
        const int32_t sub = layer->GetCurrentSubLayer();
        if (sub >= 0) {
            LayerObject* object = layer->GetSubLayer(sub);
            if (!object || !object->IsPathObject(false)) return false;
        }
    }
    return true;
}

int32_t DocumentWindow::GetPathToolMode(int32_t tool)
{
    if (!IsPathLayerActive(true)) return -1;
    if (!shell->IsPathViewOn() || layers[currentLayer]->locked) return kModeOff;
    if (tool < 0) tool = shell->GetCurrentTool();
    if (tool >= kToolBrush && tool <= kToolFilledEllipse) return kModeEdit;
    if (tool == kToolBucket || tool == kToolGradient) return kModeFill;
    if (tool == kToolSelectRectangle || tool == kToolLasso) return kModeSelection;
    if (tool == kToolTransform || tool == kToolTransformAlt) return kModeOutline;
    return -1;
}

namespace {

// The draw operation of an overlay by mode.
typedef void (DocumentWindow::*OverlayDraw)(bool show, bool invalidate, bool force);
const OverlayDraw kOverlayDraws[4] = {&DocumentWindow::DrawPathEditOverlay, &DocumentWindow::DrawPathFillOverlay,
                                      &DocumentWindow::DrawPathSelectionOverlay,
                                      &DocumentWindow::DrawPathOutlineOverlay};
// The order in which the overlays are taken down.
const int32_t kHideOrder[4] = {kModeSelection, kModeOutline, kModeFill, kModeEdit};

// Takes one mode's overlay down: its request withdrawn, its marks
// removed, unarmed.
void TakeDown(DocumentWindow& d, int32_t mode)
{
    PathOverlayState& state = d.pathOverlays[mode];
    if (!state.armed) return;
    state.showCount -= 1;
    (d.*kOverlayDraws[mode])(false, true, false);
    state.armed = false;
    state.showCount = 0;
}

} // namespace

void DocumentWindow::HidePathOverlays(bool redrawOutline)
{
    for (int32_t k = 0; k < 4; ++k) TakeDown(*this, kHideOrder[k]);
    if (redrawOutline && selectionCount > 0 && !outlineDrawn && compositeBuffer) {
        VMRect area;
        GetSelectionRedrawRect(area);
        RenderView(nullptr, area, true, true, true, false, true);
    }
}

bool DocumentWindow::ShowPathOverlay(bool hideOutline, int32_t tool)
{
    // 1. The mode of the tool, or of the bar's last path tool.
    int32_t mode = GetPathToolMode(tool);
    if (mode < 0) {
        if (tool < 0) return false;
        mode = GetPathToolMode(shell->GetLastToolOfMode(1));
        if (mode < 0) return false;
    }
    // 2. On a path layer the view shows no selection outline.
    if (hideOutline && outlineDrawn && selectionCount > 0 && compositeBuffer) {
        VMRect area;
        GetSelectionRedrawRect(area);
        RenderView(nullptr, area, true, true, true, false, true);
    }
    // 3. The other modes' overlays go.
    for (int32_t k = 0; k < 4; ++k) {
        if (kHideOrder[k] != mode) TakeDown(*this, kHideOrder[k]);
    }
    // 4. This mode's overlay, unless it is shown already.
    if (mode != kModeOff && !pathOverlays[mode].armed) {
        if (mode == kModeEdit) {
            BeginPathEditOverlay();
        } else if (mode == kModeFill) {
            BeginPathFillOverlay();
        } else {
            LayerObjectPath* layer = dynamic_cast<LayerObjectPath*>(layers[currentLayer]);
            if (layer && layer->visible && layer->pointCount >= 1) {
                // The current zoom's screen polylines for what is drawn.
                for (int32_t i = 0; i < layer->GetSubLayerCount(); ++i) {
                    PathObject* path = layer->GetPathObject(i, false);
                    if (path) path->Flatten(zoomPercent / 100.0, false);
                }
                pathOverlays[mode].showCount = 0;
                pathOverlays[mode].armed = true;
            }
        }
        if (pathOverlays[mode].armed) {
            pathOverlays[mode].showCount += 1;
            (this->*kOverlayDraws[mode])(true, true, false);
        }
    }
    // 5. Cut, Copy and Paste follow the mode.
    SendClipboardStates();
    return true;
}

PathSelectStatus& DocumentWindow::HitTestPaths(PathSelectStatus& out, int32_t layer, const TQVector2Dbl& canvasPoint,
                                               bool closedOnly, bool acceptPixels, bool testAnchors,
                                               bool skipSelectedEnds, int32_t exclusionSubLayer, int32_t excludedPoint,
                                               int32_t excludedSegment, bool includeLocked)
{
    out.Reset();
    const int32_t index = layer < 0 ? currentLayer : layer;
    if (index < 0 || index >= layers.GetCount()) return out;
    const double tolerance = zoomPercent > 0 ? 100.0 / zoomPercent : 1.0;
    auto hitsIn = [&](int32_t i, bool all) {
        LayerObjectPath* pathLayer = dynamic_cast<LayerObjectPath*>(layers[i]);
        if (!pathLayer || !pathLayer->IsPathLayer(false)) return false;
        if (pathLayer->locked && !includeLocked) return false;
        const bool hit = all ? pathLayer->HitTest(canvasPoint, tolerance, &out, closedOnly, acceptPixels, testAnchors,
                                                  skipSelectedEnds, exclusionSubLayer, excludedPoint,
                                                  excludedSegment, 0, false)
                             : pathLayer->HitTest(canvasPoint, tolerance, &out, closedOnly, acceptPixels, testAnchors,
                                                  false, -1, -1, -1, 0, false);
        if (!hit) return false;
        out.layer = i;
        return true;
    };
    if (hitsIn(index, true)) return out;
    for (int32_t i = 0; i < layers.GetCount(); ++i) {
        if (i != index && hitsIn(i, false)) return out;
    }
    out.Reset();
    return out;
}
