// DocumentWindow: path and extended-layer tool modes.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
// IsPathLayerActive and GetPathToolMode are there already (the tool mode
// of the tool-option bar needs them), in a least form: the layer panel's
// sub-layer display and the program's path-view option come with the
// panel and the paths, so the current sub-layer counts as shown and paths
// as visible.
#include "docwindow/DocumentWindow.h"

#include "document/LayerObject.h"

bool DocumentWindow::IsPathLayerActive(bool checkSubLayer)
{
    if (currentLayer < 0 || currentLayer >= layers.GetCount()) return false;
    LayerObject* layer = layers[currentLayer];
    if (!layer || !layer->IsPathLayer(false)) return false;
    if (checkSubLayer) {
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
    if (layers[currentLayer]->locked) return 4;
    if (tool < 0) tool = shell->GetCurrentTool();
    if (tool >= kToolBrush && tool <= kToolFilledEllipse) return 0;
    if (tool == kToolBucket || tool == kToolGradient) return 1;
    if (tool == kToolSelectRectangle || tool == kToolLasso) return 2;
    if (tool == kToolTransform || tool == kToolTransformAlt) return 3;
    return -1;
}

bool DocumentWindow::ShowPathOverlay(bool, int32_t)
{
    return false;
}

void DocumentWindow::HidePathOverlays(bool) {}

PathSelectStatus& DocumentWindow::HitTestPaths(PathSelectStatus& out, int32_t, const TQVector2Dbl&, bool, bool, bool,
                                               bool, int32_t, int32_t, int32_t, bool)
{
    return out;
}
