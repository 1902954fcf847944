// DocumentWindow: the grid settings dialog.
#include "docwindow/DocumentWindow.h"

#include "docwindow/EditGridDialogWin32.h"

void DocumentWindow::EditGrid()
{
    GridSettings global;
    shell->GetGlobalGrid(global);
    // The values shown: the document's own while they apply, else the
    // program's.
    EditGridDialog dialog(GetModuleHandleW(nullptr), ownGrid, ownGrid ? gridWidth : global.width,
                          ownGrid ? gridHeight : global.height, ownGrid ? gridColor : global.color);
    TQWin32DialogWindowCreateInfo* info = dialog.MakeCreateInfo(TQWin32MainWindow);
    if (!info) return;
    const int32_t result = dialog.RunModal(info);
    delete info;
    if (result != TQ_DIALOG_RESULT_OK) return;

    bool changed = false;
    if (dialog.ownGrid != ownGrid) {
        ownGrid = dialog.ownGrid;
        // A document taking its own grid starts visible exactly when the
        // program's grid is.
        if (ownGrid) gridOn = global.on;
        changed = true;
    }
    if (ownGrid) {
        if (gridWidth != dialog.width || gridHeight != dialog.height) {
            gridWidth = dialog.width;
            gridHeight = dialog.height;
            changed = true;
        }
        // The stored colour keeps its own alpha; only its RGB follows the
        // dialog.
        if ((gridColor | 0xFF000000u) != (dialog.color | 0xFF000000u)) {
            gridColor = (gridColor & 0xFF000000u) | (dialog.color & 0x00FFFFFFu);
            changed = true;
        }
    }
    // With the box cleared the values shown were the program's: nothing of
    // them is stored, and the document's own stay as they were.
    if (!changed) return;
    const VMRect whole = {0, 0, width, height};
    if (workBuffer && CompositeLayers(whole, false, false, false) == 0) {
        RenderView(nullptr, whole, true, true, true, false, true);
    }
    shell->UpdateViewToolButtons();
}
