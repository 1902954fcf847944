// DocumentWindow: commit, cancel, flip, rotate, pivot.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

bool DocumentWindow::CommitTransform()
{
    return false;
}

void DocumentWindow::CancelTransform(bool) {}

void DocumentWindow::RestoreTransformPaths(bool) {}

void DocumentWindow::FlipTransform(bool) {}

void DocumentWindow::RotateTransform90(bool) {}

void DocumentWindow::RotateTransform(double) {}

int32_t DocumentWindow::SetLayerPivot(int32_t, int32_t, bool, const float*, bool, TQHistoryData*, bool)
{
    return -1;
}
