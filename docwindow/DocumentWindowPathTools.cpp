// DocumentWindow: path tools.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
// (The control-point edits the tools make are DocumentWindowPathPoints.cpp.)
#include "docwindow/DocumentWindow.h"

int32_t DocumentWindow::PickCurrentPathPart(TabletStatus&, int32_t)
{
    return -1;
}

int32_t DocumentWindow::PickSelectedPathPart(TabletStatus&)
{
    return -1;
}

int32_t DocumentWindow::PickGradientHandle(TabletStatus&)
{
    return -1;
}

int32_t DocumentWindow::DragPathPart(TabletStatus&, bool, bool)
{
    return -1;
}

int32_t DocumentWindow::DragPathSelection(TabletStatus&, bool, bool)
{
    return -1;
}

int32_t DocumentWindow::DragGradientLine(TabletStatus&, bool, bool)
{
    return -1;
}

int32_t DocumentWindow::CreateGradientPath(TabletStatus&)
{
    return -1;
}

int32_t DocumentWindow::SelectPathPointsAtClick(const TabletStatus&)
{
    return -1;
}

int32_t DocumentWindow::SelectPathPointsInRect(const TabletStatus&)
{
    return -1;
}

int32_t DocumentWindow::SelectPathPointsInLasso(const TabletStatus&)
{
    return -1;
}

int32_t DocumentWindow::JoinPaths(int32_t, int32_t, int32_t, int32_t, int32_t, TQHistoryData*, bool, bool,
                                  PathLayerIndex*)
{
    return -1;
}

int32_t DocumentWindow::MergeLastPointIntoFirst(int32_t, int32_t, bool, TQHistoryData*)
{
    return -1;
}
