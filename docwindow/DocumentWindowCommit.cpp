// DocumentWindow: commit of the work buffer.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

int32_t DocumentWindow::CommitDrawing(const VMRect&, bool, int32_t, TQHistoryData*, bool, bool, bool, bool,
                                      const VMRect*, int32_t, bool, bool)
{
    return -1;
}
