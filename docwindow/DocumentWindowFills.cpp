// DocumentWindow: fill bucket, gradient and filter tools.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

int32_t DocumentWindow::BucketFill(const TabletStatus&, bool, TQHistoryData*)
{
    return -1;
}

int32_t DocumentWindow::DrawGradient(const TabletStatus&, bool, TQHistoryData*)
{
    return -1;
}

bool DocumentWindow::PrepareFilterDab(int32_t, int32_t, int32_t, int32_t)
{
    return false;
}

bool DocumentWindow::FilterDabPixel(int32_t, int32_t, TQColor64&)
{
    return false;
}
