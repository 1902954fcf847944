// DocumentWindow: path overlays.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

void DocumentWindow::BeginPathEditOverlay() {}

void DocumentWindow::BeginPathFillOverlay() {}

void DocumentWindow::DrawPathEditOverlay(bool, bool, bool) {}

void DocumentWindow::DrawPathFillOverlay(bool, bool, bool) {}

void DocumentWindow::DrawPathSelectionOverlay(bool, bool, bool) {}

void DocumentWindow::DrawPathOutlineOverlay(bool, bool, bool) {}

int32_t DocumentWindow::SetPathSelectStatus(const PathSelectStatus&, bool)
{
    return -1;
}
