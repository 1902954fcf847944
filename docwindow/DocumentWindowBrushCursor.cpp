// DocumentWindow: brush outline and eyedropper.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

bool DocumentWindow::ShowBrushCursor(int32_t)
{
    return false;
}

void DocumentWindow::SetBrushCursorSize(int32_t) {}

void DocumentWindow::ResizeBrushCursor(int32_t, const VMPoint*) {}

int32_t DocumentWindow::MoveBrushCursor(const VMPoint*)
{
    return -1;
}

void DocumentWindow::ToggleBrushCursor(bool, bool, VMRect*) {}

void DocumentWindow::HideBrushCursor() {}

void DocumentWindow::PickColor(const VMPoint&) {}
