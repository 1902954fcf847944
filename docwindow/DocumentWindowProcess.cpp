// DocumentWindow: image process application.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

int32_t DocumentWindow::ApplyImageProcess(ImageProcess*)
{
    return -1;
}

void DocumentWindow::FinishImageProcess(int32_t) {}

bool DocumentWindow::AdjustPointsByImageProcess(ImageProcessAdjustContext*, int32_t, double*, double*)
{
    return false;
}
