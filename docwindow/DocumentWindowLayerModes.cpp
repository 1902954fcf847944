// DocumentWindow: path and extended-layer tool modes.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

bool DocumentWindow::IsPathLayerActive(bool)
{
    return false;
}

int32_t DocumentWindow::GetPathToolMode(int32_t)
{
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

bool DocumentWindow::BeginLayerObjectTool(bool)
{
    return false;
}

void DocumentWindow::EndLayerObjectTool(bool) {}

int32_t DocumentWindow::QueryExLayers(uint32_t, int32_t, int32_t)
{
    return -1;
}

int32_t DocumentWindow::PushExLayerHistory(LayerObject*, int32_t, int32_t, const void*, void*, int32_t, int32_t,
                                           const void*, void*)
{
    return -1;
}

bool DocumentWindow::PeekExLayerHistory(LayerObject*, int32_t**, int32_t**, uint8_t**, void***, int32_t**, int32_t**,
                                        uint8_t**, void***)
{
    return false;
}

bool DocumentWindow::RevertExLayerHistory(LayerObject*)
{
    return false;
}

void DocumentWindow::DrawLayerObjectOverlays(const RECT*) {}

void DocumentWindow::DrawProjectedLine(const ProjectedLine&) {}
