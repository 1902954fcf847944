// DocumentWindow: text-layer commands.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

int32_t DocumentWindow::RenderTextLayer(int32_t, int32_t)
{
    return -1;
}

int32_t DocumentWindow::ConvertTextToDraw(int32_t, int32_t)
{
    return -1;
}

int32_t DocumentWindow::RevertToTextLayer(int32_t, int32_t, bool)
{
    return -1;
}

int32_t DocumentWindow::RevertTextTransform(int32_t, int32_t, bool)
{
    return -1;
}

int32_t DocumentWindow::RevertTextPositions(int32_t, int32_t, bool)
{
    return -1;
}

int32_t DocumentWindow::SetTextImeData(int32_t, int32_t, TextImeData*)
{
    return -1;
}

int32_t DocumentWindow::SetTextRegion(int32_t, int32_t, TransformRegion*, bool)
{
    return -1;
}

int32_t DocumentWindow::SetTextConverted(int32_t, int32_t, bool, bool)
{
    return -1;
}
