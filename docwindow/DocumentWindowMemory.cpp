// DocumentWindow: pending edits, work folder, memory guard.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

bool DocumentWindow::FinishPendingEdits()
{
    return false;
}

bool DocumentWindow::CreateWorkFolder()
{
    return false;
}

int32_t DocumentWindow::EnsureMemory(bool&, int32_t, int32_t, int32_t, int32_t, int32_t, bool)
{
    return -1;
}

TQString DocumentWindow::ReadSidecarIni(TQString)
{
    return TQString();
}
