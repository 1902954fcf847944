// MainWindow: the path fill dialog for the documents (their intersection
// commands ask for their target paths through ShellServices).
#include "app/MainWindow.h"

#include "app/processes/PathFillDialogWin32.h"

bool MainWindow::AskPathIntersectionTarget(DocumentWindow* document, int32_t& target)
{
    PathFillOptions options = {0, 0, 0, 0};
    if (!RunPathFillDialog(document, options, true)) return false;
    target = options.Target;
    return true;
}
