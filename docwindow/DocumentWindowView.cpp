// DocumentWindow: view rendering, zoom and scrolling.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

void DocumentWindow::SetZoom(int32_t) {}

void DocumentWindow::RenderView(VMRect*, const VMRect&, bool, bool, bool, bool, bool) {}

bool DocumentWindow::CreateFrameBuffer()
{
    return false;
}

void DocumentWindow::OnFrameBufferCreated() {}

void DocumentWindow::UpdateScrollRanges() {}

void DocumentWindow::UpdateViewLayout() {}

void DocumentWindow::CenterViewOn(const VMPoint&) {}

void DocumentWindow::DrawOverlays() {}

void DocumentWindow::EraseOverlays() {}

void DocumentWindow::RenderStrokeArea() {}

int32_t DocumentWindow::OnAppMessage(HWND, UINT, WPARAM, LPARAM)
{
    return -1;
}

void DocumentWindow::GetGrid(GridSettings&) {}
