// The grid settings dialog of a document ("グリッド設定", template 220):
// the spacing (spins 1269 and 1274 over 4..5120, with their edit boxes
// 1267 and 1271), the colour button 1261 and the check box 1349
// "個別設定を有効にする" (the document's own grid). The spins and the colour
// are enabled exactly while the check box is ticked. "設定" reads the spins
// and closes with 1, "キャンセル" closes with 2.
//
// DocumentWindow::EditGrid runs it and stores the result.
// User-interface thread only.
#pragma once

#include <stdint.h>

#include "win32/TQWin32DialogWindow.h"

enum : int32_t {
    kEditGridTemplate = 220,
    kEditGridWidthEdit = 1267,
    kEditGridWidthSpin = 1269,
    kEditGridHeightEdit = 1271,
    kEditGridHeightSpin = 1274,
    kEditGridColor = 1261,
    kEditGridOwn = 1349,
};

class EditGridDialog : public TQWin32DialogWindow {
public:
    EditGridDialog(HINSTANCE instance, bool own, int32_t spacingX, int32_t spacingY, uint32_t argb);

    // A modal run over parent: the items filled, centred. The caller owns it.
    TQWin32DialogWindowCreateInfo* MakeCreateInfo(TQWin32Window* parent);
    bool PostCreate(TQWin32WindowCreateInfo* info) override;
    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnItemEvent(HWND dialog, int32_t controlId, int32_t kind, intptr_t a, intptr_t b, intptr_t c,
                        intptr_t d) override;
    // The spins and the colour button follow the check box.
    void EnableOwnItems(bool on);

    bool ownGrid;
    int32_t width;   // 4..5120
    int32_t height;
    uint32_t color;  // alpha 0xFF while editing
};
