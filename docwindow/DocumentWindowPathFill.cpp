// DocumentWindow: fill regions.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

int32_t DocumentWindow::FillPathRegion(const TabletStatus&, const PathFillOptions&, bool)
{
    return -1;
}

int32_t DocumentWindow::ApplyFillToClickedPath(const TabletStatus&)
{
    return -1;
}

int32_t DocumentWindow::ApplyGradientToClickedPath(const TabletStatus&)
{
    return -1;
}

int32_t DocumentWindow::AddPathFillSegments(const TabletStatus&, TQArray<PathFillVertex>&, TQArray<PathFillSegment>&,
                                            int32_t, int32_t)
{
    return -1;
}
