// DocumentWindow: transform set-up and floating.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

void DocumentWindow::BeginTransform() {}

bool DocumentWindow::FloatSelection(bool)
{
    return false;
}

void DocumentWindow::SnapshotTransformPaths() {}

void DocumentWindow::UpdateTransformBounds() {}
