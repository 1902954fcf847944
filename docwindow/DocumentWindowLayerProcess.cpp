// DocumentWindow: layer process and filter application.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

int32_t DocumentWindow::PrepareLayerProcess()
{
    return -1;
}

int32_t DocumentWindow::ApplyLayerProcess(LayerProcess*)
{
    return -1;
}

int32_t DocumentWindow::ApplyFilterProcess(FilterProcess*)
{
    return -1;
}

void DocumentWindow::FinishLayerProcess(int32_t) {}

bool DocumentWindow::AdjustPointsByLayerProcess(void*, int32_t, double*, double*)
{
    return false;
}
