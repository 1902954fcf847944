// DocumentWindow: text layers and editing.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

intptr_t DocumentWindow::OnImeNotify(int32_t, intptr_t, intptr_t, intptr_t, intptr_t)
{
    return -1;
}

TextImeData* DocumentWindow::PickTextLayerAt(const VMPoint&, int32_t&)
{
    return nullptr;
}

bool DocumentWindow::EndTextEdit(bool)
{
    return false;
}

void DocumentWindow::SetTextVertical(bool) {}

void DocumentWindow::DrawTextCaret(bool, bool) {}

void DocumentWindow::DrawTextData(TextImeData*, bool, bool) {}

int32_t DocumentWindow::AddTextLayer(int32_t)
{
    return -1;
}
