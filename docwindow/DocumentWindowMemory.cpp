// DocumentWindow: pending edits, work folder, memory guard.
//
// Incomplete: stubs, so that the class links and its callers build and run;
// the real methods replace this file. Nothing is pending and memory is never
// short: FinishPendingEdits answers true and EnsureMemory 0, the sidecar text is
// returned as given; the work folder cannot be made.
#include "docwindow/DocumentWindow.h"

bool DocumentWindow::FinishPendingEdits()
{
    return true;
}

bool DocumentWindow::CreateWorkFolder()
{
    return false;
}

int32_t DocumentWindow::EnsureMemory(bool&, int32_t, int32_t, int32_t, int32_t, int32_t, bool)
{
    return 0;
}

TQString DocumentWindow::ReadSidecarIni(TQString text)
{
    return text;
}
