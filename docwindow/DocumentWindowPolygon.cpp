// DocumentWindow: polygon scan conversion.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

int32_t DocumentWindow::SelectPolygon(int32_t, const VMPoint*, bool, int32_t, int32_t, TQHistoryData*)
{
    return -1;
}

int32_t DocumentWindow::ScanConvertPolygons(int32_t, const VMPoint*, int32_t, const VMPoint*, VMRect&, const VMRect*)
{
    return -1;
}
