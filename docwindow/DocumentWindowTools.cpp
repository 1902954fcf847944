// DocumentWindow: tool dispatch.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

void DocumentWindow::BeginTool(TabletStatus&, int32_t, int32_t, bool) {}

void DocumentWindow::DragTool(TabletStatus&) {}

void DocumentWindow::EndTool(TabletStatus&) {}

void DocumentWindow::CancelTool(TabletStatus&) {}

void DocumentWindow::TrackLine(TabletStatus&, bool, bool) {}

void DocumentWindow::TrackRectangle(TabletStatus&, bool, bool) {}

void DocumentWindow::TrackPolygon(TabletStatus&, bool, bool) {}

void DocumentWindow::TrackEllipse(TabletStatus&, bool, bool) {}

void DocumentWindow::TrackLasso(TabletStatus&, bool) {}

void DocumentWindow::ScrollByHand(TabletStatus&, bool) {}

void DocumentWindow::UpdateToolMode(int32_t) {}

bool DocumentWindow::ClaimStrokeWorker()
{
    return false;
}

void DocumentWindow::ReleaseStrokeWorker() {}
