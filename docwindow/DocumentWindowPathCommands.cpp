// DocumentWindow: commands on the current path.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

bool DocumentWindow::IsCurrentPathSelected()
{
    return false;
}

int32_t DocumentWindow::InsertPathPoint()
{
    return -1;
}

int32_t DocumentWindow::DeletePathPoint()
{
    return -1;
}

bool DocumentWindow::CanSetPathHandleType(int32_t)
{
    return false;
}

int32_t DocumentWindow::SetPathHandleType(int32_t)
{
    return -1;
}

bool DocumentWindow::CanSetPathSegmentType(bool)
{
    return false;
}

int32_t DocumentWindow::SetPathSegmentType(bool)
{
    return -1;
}

int32_t DocumentWindow::OpenPath()
{
    return -1;
}

int32_t DocumentWindow::ClosePath()
{
    return -1;
}

int32_t DocumentWindow::SplitPath()
{
    return -1;
}

int32_t DocumentWindow::ReversePath()
{
    return -1;
}

int32_t DocumentWindow::ConvertToDrawLayer(int32_t)
{
    return -1;
}

int32_t DocumentWindow::RevertToPathLayer(int32_t, bool)
{
    return -1;
}

int32_t DocumentWindow::SetPathLayerConverted(int32_t, bool, bool)
{
    return -1;
}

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

int32_t DocumentWindow::HidePaths(int32_t)
{
    return -1;
}

int32_t DocumentWindow::ShowHiddenPaths()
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

bool DocumentWindow::CanApplyBrushToPath()
{
    return false;
}

int32_t DocumentWindow::ApplyBrushToPath(int32_t)
{
    return -1;
}

int32_t DocumentWindow::GetBrushFromPath()
{
    return -1;
}

bool DocumentWindow::CanScalePathWidth(int32_t)
{
    return false;
}

int32_t DocumentWindow::ScalePathWidth(int32_t)
{
    return -1;
}

bool DocumentWindow::CanApplyColorToPath(int32_t)
{
    return false;
}

int32_t DocumentWindow::ApplyColorToPath(int32_t)
{
    return -1;
}

bool DocumentWindow::CanSetPathPressure(int32_t)
{
    return false;
}

int32_t DocumentWindow::SetPathPressure(int32_t)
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
