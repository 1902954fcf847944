// DocumentWindow: loading and saving.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

int32_t DocumentWindow::LoadFromImageLoader(FileImageLoader*)
{
    return -1;
}

bool DocumentWindow::SaveToImageSaver(FileImageSaver*, int32_t, bool, int32_t, int32_t)
{
    return false;
}

void DocumentWindow::MakeReducedImage(int32_t*, int32_t*, uint32_t*, int32_t, int32_t) {}

void DocumentWindow::ExportCompositePixels(uint32_t*, bool, int32_t) {}

void DocumentWindow::FlattenPixels(uint32_t*, bool, int32_t) {}
