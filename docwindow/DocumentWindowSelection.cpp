// DocumentWindow: selection mask and commands.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

int32_t DocumentWindow::SelectAll(bool)
{
    return -1;
}

int32_t DocumentWindow::InvertSelection(bool)
{
    return -1;
}

int32_t DocumentWindow::Deselect(bool)
{
    return -1;
}

int32_t DocumentWindow::BlurSelection(int32_t, bool)
{
    return -1;
}

int32_t DocumentWindow::ShrinkSelection(int32_t, bool)
{
    return -1;
}

int32_t DocumentWindow::ExpandSelection(int32_t, bool)
{
    return -1;
}

int32_t DocumentWindow::SelectByOpacity(int32_t, int32_t, bool, int32_t)
{
    return -1;
}

int32_t DocumentWindow::MergeAreaMask(const VMRect&, int32_t, int32_t, TQHistoryData*)
{
    return -1;
}

int32_t DocumentWindow::SelectRect(const VMRect*, int32_t, int32_t, TQHistoryData*)
{
    return -1;
}

int32_t DocumentWindow::RecordSelectionUndo(TQHistoryData*, bool)
{
    return -1;
}

void DocumentWindow::SetSelectionMask(const uint8_t*, const VMRect&, bool) {}

void DocumentWindow::ClearSelectionMask(bool) {}

void DocumentWindow::RecountSelection(bool) {}

void DocumentWindow::InvertSelectionMask(const VMRect*) {}

void DocumentWindow::GetSelectionRedrawRect(VMRect&) {}

void DocumentWindow::AddSelectionRedrawRect(VMRect&) {}

bool DocumentWindow::CanCopy()
{
    return false;
}

TQBitmap* DocumentWindow::GetSelectionBitmap()
{
    return nullptr;
}
