// DocumentWindow: view geometry.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

void DocumentWindow::WindowToCanvas(VMPoint&, const VMPoint&, bool) {}

void DocumentWindow::WindowRectToCanvas(VMRect&, const VMRect&, bool) {}

void DocumentWindow::CanvasToWindow(VMPoint&, const VMPoint&) {}

void DocumentWindow::CanvasRectToWindow(VMRect&, const VMRect&) {}

bool DocumentWindow::ClipLineToView(VMPoint*, double, double, double)
{
    return false;
}

int32_t DocumentWindow::OnHScroll(HWND, WPARAM, LPARAM)
{
    return -1;
}

int32_t DocumentWindow::OnVScroll(HWND, WPARAM, LPARAM)
{
    return -1;
}

bool DocumentWindow::SnapPointToGrid(VMPoint&, const VMPoint&)
{
    return false;
}

bool DocumentWindow::SnapPointToGridDbl(TQVector2Dbl&, const TQVector2Dbl&)
{
    return false;
}

void DocumentWindow::UpdateSizeStatus(const VMRect*) {}
