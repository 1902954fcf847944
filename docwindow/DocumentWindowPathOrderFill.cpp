// DocumentWindow: the intersection, visibility, order and fill commands on
// the current path.
//
// Incomplete: refusing stubs (-1, false, nothing), so that the class links
// and the Path menu's routes build; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

bool DocumentWindow::HasHiddenPaths()
{
    return false;
}

bool DocumentWindow::CanMoveSubLayer(int32_t)
{
    return false;
}

int32_t DocumentWindow::MoveCurrentSubLayer(int32_t)
{
    return -1;
}

int32_t DocumentWindow::ReorderSubLayers(int32_t, const TQArray<int32_t>&, int32_t, bool, int32_t)
{
    return -1;
}

int32_t DocumentWindow::HidePaths(int32_t)
{
    return -1;
}

int32_t DocumentWindow::ShowHiddenPaths()
{
    return -1;
}

int32_t DocumentWindow::SetSubLayersVisibility(int32_t, const TQArray<int32_t>&, bool)
{
    return -1;
}

bool DocumentWindow::CanShowPathSegment(bool)
{
    return false;
}

int32_t DocumentWindow::ShowPathSegment(bool)
{
    return -1;
}

bool DocumentWindow::CanShowWholePath(bool)
{
    return false;
}

int32_t DocumentWindow::ShowWholePath(bool)
{
    return -1;
}

int32_t DocumentWindow::InsertPathPointsAtIntersections(bool)
{
    return -1;
}

int32_t DocumentWindow::SelectPathsCrossingPath()
{
    return -1;
}

int32_t DocumentWindow::ChangePathFill(int32_t, int32_t)
{
    return -1;
}

int32_t DocumentWindow::ApplyColorToPathFill(bool)
{
    return -1;
}

int32_t DocumentWindow::GetColorFromPathFill(bool)
{
    return -1;
}

int32_t DocumentWindow::GetPathFillSettings()
{
    return -1;
}

int32_t DocumentWindow::ApplyPathFillSettings()
{
    return -1;
}

int32_t DocumentWindow::GetPathGradientSettings()
{
    return -1;
}

int32_t DocumentWindow::ApplyPathGradientSettings()
{
    return -1;
}
