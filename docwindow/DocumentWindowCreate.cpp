// DocumentWindow: document creation and clearing.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

void DocumentWindow::SetImageBuffer(ImageBuffer*, bool) {}

bool DocumentWindow::InitNewDocument(int32_t, int32_t, uint32_t, bool, int32_t)
{
    return false;
}

void DocumentWindow::ClearDocument() {}

TQBitmap* DocumentWindow::GetLayerBitmap()
{
    return nullptr;
}
