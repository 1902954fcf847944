// DocumentWindow: shape tools and region fill.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

int32_t DocumentWindow::DrawLine(const TabletStatus&, bool, TQHistoryData*)
{
    return -1;
}

int32_t DocumentWindow::DrawRectangle(const TabletStatus&, bool, TQHistoryData*)
{
    return -1;
}

int32_t DocumentWindow::FillRectangle(const TabletStatus&, bool, TQHistoryData*)
{
    return -1;
}

int32_t DocumentWindow::DrawPolygon(const TabletStatus&, bool, TQHistoryData*)
{
    return -1;
}

int32_t DocumentWindow::FillPolygon(const TabletStatus&, bool, TQHistoryData*)
{
    return -1;
}

int32_t DocumentWindow::DrawEllipse(const TabletStatus&, bool, TQHistoryData*)
{
    return -1;
}

int32_t DocumentWindow::FillEllipse(const TabletStatus&, bool, TQHistoryData*)
{
    return -1;
}

void DocumentWindow::FillRegion(VMRect&, uint32_t, int32_t, const VMRect*, const TQArray<VMPoint>*, bool, BrushTip*,
                                const uint8_t*, int32_t, bool, bool)
{
}
