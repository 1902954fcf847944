// DocumentWindow: pointer events and input.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

int32_t DocumentWindow::OnKeyDown(HWND, WPARAM, LPARAM)
{
    return -1;
}

int32_t DocumentWindow::OnMouseMove(HWND, WPARAM, LPARAM)
{
    return -1;
}

int32_t DocumentWindow::OnLButtonDown(HWND, WPARAM, LPARAM)
{
    return -1;
}

int32_t DocumentWindow::OnLButtonUp(HWND, WPARAM, LPARAM)
{
    return -1;
}

int32_t DocumentWindow::OnLButtonDblClk(HWND, WPARAM, LPARAM)
{
    return -1;
}

int32_t DocumentWindow::OnRButtonDown(HWND, WPARAM, LPARAM)
{
    return -1;
}

int32_t DocumentWindow::OnRButtonUp(HWND, WPARAM, LPARAM)
{
    return -1;
}

int32_t DocumentWindow::OnMButtonDown(HWND, WPARAM, LPARAM)
{
    return -1;
}

int32_t DocumentWindow::OnMButtonUp(HWND, WPARAM, LPARAM)
{
    return -1;
}

int32_t DocumentWindow::OnMouseWheel(HWND, WPARAM, LPARAM)
{
    return -1;
}

int32_t DocumentWindow::OnTabletEvent(int32_t, const TabletSample&)
{
    return -1;
}

void DocumentWindow::CanvasPointFromWindow(TabletStatus&) {}
