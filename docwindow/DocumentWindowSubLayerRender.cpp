// DocumentWindow: sub-layer rendering.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

int32_t DocumentWindow::RenderSubLayers(int32_t, bool, bool)
{
    return -1;
}

int32_t DocumentWindow::RefreshLayer(int32_t, const VMRect*, bool, bool)
{
    return -1;
}

int32_t DocumentWindow::CompositeSubLayers(int32_t, const VMRect*, bool, bool, bool, bool, int32_t, const int32_t*,
                                           int32_t)
{
    return -1;
}

int32_t DocumentWindow::DiscardSubLayers(int32_t, bool)
{
    return -1;
}
