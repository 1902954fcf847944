// DocumentWindow: path rendering, current path to clipboard.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

int32_t DocumentWindow::RenderPath(int32_t, int32_t, bool, const VMRect*, bool)
{
    return -1;
}

int32_t DocumentWindow::RenderPathObject(int32_t, int32_t, bool, const VMRect*, bool)
{
    return -1;
}

int32_t DocumentWindow::StrokePath(int32_t, PathObject*)
{
    return -1;
}

int32_t DocumentWindow::FillPath(PathObject*, int32_t)
{
    return -1;
}

float DocumentWindow::GetPathPressureAt(double)
{
    return 1.0f;
}

uint32_t DocumentWindow::GetPathColorAt(double)
{
    return 0;
}

int32_t DocumentWindow::CopyCurrentPath(bool)
{
    return -1;
}

int32_t DocumentWindow::CreateLayerFromPath()
{
    return -1;
}
