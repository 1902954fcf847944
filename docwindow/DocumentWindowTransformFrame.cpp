// DocumentWindow: frame, handles and dragging.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

void DocumentWindow::DrawTransformFrame(bool, bool) {}

void DocumentWindow::ToggleTransformFrame() {}

void DocumentWindow::UpdateTransformGeometry() {}

int32_t DocumentWindow::HitTestTransform(const VMPoint&, bool)
{
    return -1;
}

int32_t DocumentWindow::GetTransformCursor(const VMPoint&, int32_t)
{
    return -1;
}

void DocumentWindow::PickTransformSnapCorner(const TabletStatus&) {}

void DocumentWindow::DragTransform(const TabletStatus&, bool) {}

void DocumentWindow::NudgeTransform(bool) {}
