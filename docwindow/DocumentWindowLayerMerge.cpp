// DocumentWindow: merging layers.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

int32_t DocumentWindow::MergeLayerDown(int32_t, int32_t, bool)
{
    return -1;
}

int32_t DocumentWindow::MergeLayers(bool, int32_t, bool)
{
    return -1;
}

int32_t DocumentWindow::MergePathLayerDown(int32_t, int32_t)
{
    return -1;
}

int32_t DocumentWindow::MergePathLayers(bool, int32_t, int32_t, int32_t)
{
    return -1;
}
