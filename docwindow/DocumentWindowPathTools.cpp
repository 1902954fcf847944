// DocumentWindow: path tools.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
// (The control-point edits the tools make are DocumentWindowPathPoints.cpp.)
#include "docwindow/DocumentWindow.h"

int32_t DocumentWindow::BeginPathTool(TabletStatus&, int32_t, int32_t)
{
    return -1;
}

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

bool DocumentWindow::SnapToPath(TabletStatus&, bool, int32_t, bool)
{
    return false;
}

void DocumentWindow::TrackPathStroke(TabletStatus&, bool, bool) {}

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

int32_t DocumentWindow::CreateFreePath(int32_t, bool, bool, bool)
{
    return -1;
}

int32_t DocumentWindow::CreateLinePath(const TabletStatus&)
{
    return -1;
}

int32_t DocumentWindow::CreateRectanglePath(const TabletStatus&, bool)
{
    return -1;
}

int32_t DocumentWindow::CreatePolygonPath(const TabletStatus&, bool)
{
    return -1;
}

int32_t DocumentWindow::CreateEllipsePath(const TabletStatus&, bool)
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

int32_t DocumentWindow::InsertPathIntersectionPoints(int32_t, const TQArray<int32_t>&, int32_t, TQHistoryData*)
{
    return -1;
}

int32_t DocumentWindow::SelectCrossingPaths(int32_t, const TQArray<int32_t>&)
{
    return -1;
}

int32_t DocumentWindow::AddNewPath(int32_t, PathObject*, bool, bool, bool, bool)
{
    return -1;
}

int32_t DocumentWindow::SnapPathEndPoint(int32_t, int32_t, int32_t, bool, bool, bool)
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

int32_t DocumentWindow::SmoothPath(int32_t, int32_t)
{
    return -1;
}
