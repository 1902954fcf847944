// DocumentWindow: selection tools, colour selection.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

int32_t DocumentWindow::SelectRectangle(const TabletStatus&, bool)
{
    return -1;
}

int32_t DocumentWindow::SelectLasso(const TabletStatus&, TQHeapArray<POINT>*, bool)
{
    return -1;
}

int32_t DocumentWindow::SelectMagicWand(int32_t, int32_t, const TabletStatus&, bool)
{
    return -1;
}

int32_t DocumentWindow::SelectByColor(int32_t, int32_t, const VMPoint&, const VMRect*, int32_t, bool, bool, int32_t,
                                      int32_t, TQHistoryData*)
{
    return -1;
}

int32_t DocumentWindow::SelectByFlood(int32_t, int32_t, const VMPoint&, int32_t, bool, bool, int32_t, int32_t,
                                      TQHistoryData*)
{
    return -1;
}

void DocumentWindow::SmoothAreaMask(const VMRect&) {}

void DocumentWindow::GrowAreaBounds(int32_t, int32_t) {}

void DocumentWindow::ClearAreaMask(int32_t, int32_t, int32_t, int32_t) {}
