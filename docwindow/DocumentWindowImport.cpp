// DocumentWindow: importing layers from a file.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

int32_t DocumentWindow::ImportLayers(int32_t, int32_t, const char*, FileImageLoader*, TQHistoryData*, bool, int32_t*)
{
    return -1;
}
