// DocumentWindow: grid settings dialog.
//
// Incomplete: refusing stubs (-1, false, null, nothing), so that the class
// links and its callers build and run; the real methods replace this file.
#include "docwindow/DocumentWindow.h"

void DocumentWindow::EditGrid() {}
