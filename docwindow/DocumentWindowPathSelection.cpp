// DocumentWindow: commands on the path selection.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

bool DocumentWindow::HasPathSelection(bool)
{
    return false;
}

bool DocumentWindow::CanHideUnselectedPaths()
{
    return false;
}

bool DocumentWindow::HasClosedPathInSelection()
{
    return false;
}

bool DocumentWindow::HasFilledPathInSelection()
{
    return false;
}

int32_t DocumentWindow::ClearPathSelection()
{
    return -1;
}

int32_t DocumentWindow::CopyPathSelection(bool)
{
    return -1;
}

int32_t DocumentWindow::MakeLayerFromPathSelection()
{
    return -1;
}

int32_t DocumentWindow::InsertPathSelectionPoints()
{
    return -1;
}

int32_t DocumentWindow::DeletePathSelectionPoints()
{
    return -1;
}

bool DocumentWindow::CanSetPathSelectionHandleType(int32_t)
{
    return false;
}

int32_t DocumentWindow::SetPathSelectionHandleType(int32_t)
{
    return -1;
}

bool DocumentWindow::CanSetPathSelectionSegmentType(bool)
{
    return false;
}

int32_t DocumentWindow::SetPathSelectionSegmentType(bool)
{
    return -1;
}

int32_t DocumentWindow::OpenSelectedPaths()
{
    return -1;
}

int32_t DocumentWindow::CloseSelectedPaths()
{
    return -1;
}

bool DocumentWindow::CanSplitPathSelection()
{
    return false;
}

int32_t DocumentWindow::SplitPathSelection()
{
    return -1;
}

int32_t DocumentWindow::JoinSelectedPaths()
{
    return -1;
}

int32_t DocumentWindow::ReverseSelectedPaths()
{
    return -1;
}

bool DocumentWindow::CanShowPathSelectionSegments(bool)
{
    return false;
}

int32_t DocumentWindow::ShowPathSelectionSegments(bool)
{
    return -1;
}

bool DocumentWindow::CanShowWholeSelectedPaths(bool)
{
    return false;
}

int32_t DocumentWindow::ShowWholeSelectedPaths(bool)
{
    return -1;
}

int32_t DocumentWindow::HideSelectedPaths(int32_t)
{
    return -1;
}

bool DocumentWindow::CanMovePathSelection(int32_t)
{
    return false;
}

int32_t DocumentWindow::MoveSelectedPaths(int32_t)
{
    return -1;
}

int32_t DocumentWindow::InsertPathSelectionIntersections(bool)
{
    return -1;
}

int32_t DocumentWindow::SelectPathsCrossingSelection()
{
    return -1;
}

bool DocumentWindow::CanApplyBrushToPathSelection()
{
    return false;
}

int32_t DocumentWindow::ApplyBrushToPathSelection()
{
    return -1;
}

bool DocumentWindow::CanGetBrushFromPathSelection()
{
    return false;
}

int32_t DocumentWindow::GetBrushFromPathSelection()
{
    return -1;
}

bool DocumentWindow::CanScalePathSelectionWidth(int32_t)
{
    return false;
}

int32_t DocumentWindow::ScalePathSelectionWidth(int32_t)
{
    return -1;
}

bool DocumentWindow::CanApplyColorToPathSelection(int32_t)
{
    return false;
}

int32_t DocumentWindow::ApplyColorToPathSelection(int32_t)
{
    return -1;
}

int32_t DocumentWindow::GetColorFromPathSelection(int32_t)
{
    return -1;
}

bool DocumentWindow::CanSetPathSelectionPressure(int32_t)
{
    return false;
}

int32_t DocumentWindow::SetPathSelectionPressure(int32_t)
{
    return -1;
}

int32_t DocumentWindow::ChangeSelectedPathsFill(int32_t, int32_t)
{
    return -1;
}

int32_t DocumentWindow::ApplyColorToSelectedPathsFill(bool)
{
    return -1;
}

int32_t DocumentWindow::GetColorFromSelectedPathsFill(bool)
{
    return -1;
}
