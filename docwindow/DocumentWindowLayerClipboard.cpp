// DocumentWindow: selection to layer, tiling, layer to clipboard.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

int32_t DocumentWindow::SelectionToLayer(int32_t)
{
    return -1;
}

int32_t DocumentWindow::TileSelection(int32_t)
{
    return -1;
}

int32_t DocumentWindow::CopyLayerToClipboard(int32_t, int32_t)
{
    return -1;
}

int32_t DocumentWindow::CopyLayerImageToClipboard(int32_t, int32_t)
{
    return -1;
}
