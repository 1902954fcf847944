// DocumentWindow: image process application.
//
// Incomplete: refusing stubs (-1, false, nothing) until the application
// lands in this file.
#include "docwindow/DocumentWindow.h"
#include "docwindow/ImageProcessOperations.h"

int32_t DocumentWindow::ApplyImageProcess(ImageProcessOperations*)
{
    return -1;
}

void DocumentWindow::FinishImageProcess(int32_t) {}

bool DocumentWindow::AdjustPointsByImageProcess(ImageProcessAdjustContext*, int32_t, double*, double*)
{
    return false;
}
