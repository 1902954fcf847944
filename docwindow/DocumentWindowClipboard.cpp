// DocumentWindow: clipboard, canvas colour, fill, paste.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

int32_t DocumentWindow::CutOrCopy(int32_t, int32_t, bool, bool)
{
    return -1;
}

bool DocumentWindow::CanPaste()
{
    return false;
}

int32_t DocumentWindow::SetCanvasColor(uint32_t, bool, bool)
{
    return -1;
}

int32_t DocumentWindow::FillLayer(int32_t)
{
    return -1;
}

int32_t DocumentWindow::EraseSelection(int32_t, int32_t, bool, bool)
{
    return -1;
}

int32_t DocumentWindow::Paste()
{
    return -1;
}

int32_t DocumentWindow::PasteFloating(int32_t, int32_t, const VMRect&, const TQColor64*, size_t)
{
    return -1;
}

bool DocumentWindow::LoadFromClipboard()
{
    return false;
}
