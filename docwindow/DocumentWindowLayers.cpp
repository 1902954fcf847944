// DocumentWindow: layer command conventions and naming.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

TQString DocumentWindow::MakeDefaultLayerName(int32_t)
{
    return TQString();
}

TQString DocumentWindow::MakeNumberedLayerName(const char*)
{
    return TQString();
}

bool DocumentWindow::IsDefaultLayerName(const char*)
{
    return false;
}

bool DocumentWindow::HasLayerGroup(int32_t)
{
    return false;
}

int32_t DocumentWindow::NextFreeLayerGroup()
{
    return -1;
}
