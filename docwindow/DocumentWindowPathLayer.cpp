// DocumentWindow: path layer commands.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

int32_t DocumentWindow::AddPathLayer(int32_t, TQHistoryData*)
{
    return -1;
}

int32_t DocumentWindow::ConvertPathObjectToDraw(int32_t, int32_t)
{
    return -1;
}

int32_t DocumentWindow::RevertToPathData(int32_t, int32_t, bool)
{
    return -1;
}

int32_t DocumentWindow::SetPathObjectConverted(int32_t, int32_t, bool, bool)
{
    return -1;
}

int32_t DocumentWindow::SelectPathObjectPoints(int32_t, int32_t, int32_t)
{
    return -1;
}
