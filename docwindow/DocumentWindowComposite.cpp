// DocumentWindow: canvas compositing.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

int32_t DocumentWindow::CompositeLayers(const VMRect&, bool, bool, bool, bool)
{
    return -1;
}

void DocumentWindow::RecompositeAll() {}

void DocumentWindow::RefreshCanvas(const VMRect*, bool, bool) {}
