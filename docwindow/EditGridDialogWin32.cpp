// The grid settings dialog (see EditGridDialogWin32.h).
#include "docwindow/EditGridDialogWin32.h"

#include <new>

#include "win32/TQWin32ColorChoice.h"
#include "win32/TQWin32DialogItemButton.h"
#include "win32/TQWin32DialogItemColor.h"
#include "win32/TQWin32DialogItemSpin.h"

namespace {

// Lets the user edit grid spacing, colour and the own-grid choice, and leaves the result in the
// dialog's fields. The constructor's values seed the controls, and the check box then enables or
// disables the others. ownGrid and color follow the user at once, even before a cancel, while
// spacing is read only on OK, so the fields count only with an OK result. Spacing is held to 4 to
// 5120, the limits the spin controls get: 2 becomes 4.
int32_t ClampSpacing(int32_t value)
{
    return value < 4 ? 4 : (value > 5120 ? 5120 : value);
}

} // namespace

// The alpha byte is forced to opaque: 0x00336699 becomes 0xFF336699.
EditGridDialog::EditGridDialog(HINSTANCE instance, bool own, int32_t spacingX, int32_t spacingY, uint32_t argb)
    : TQWin32DialogWindow(instance), ownGrid(own), width(ClampSpacing(spacingX)), height(ClampSpacing(spacingY)),
      color(argb | 0xFF000000u)
{
}

// Returns null if any allocation fails, with nothing left behind. On success the items are
// reachable through the returned info and are not deleted here.
TQWin32DialogWindowCreateInfo* EditGridDialog::MakeCreateInfo(TQWin32Window* parent)
{
    TQWin32DialogItem* items[4] = {
        new (std::nothrow) TQWin32DialogItemSpin(kEditGridWidthSpin, width, 4, 5120, kEditGridWidthEdit),
        new (std::nothrow) TQWin32DialogItemSpin(kEditGridHeightSpin, height, 4, 5120, kEditGridHeightEdit),
        new (std::nothrow) TQWin32DialogItemColorButton(kEditGridColor, color),
        new (std::nothrow) TQWin32DialogItemCheckBox(kEditGridOwn, ownGrid),
    };
    for (TQWin32DialogItem* item : items) {
        if (item) continue;
        // Deleting a null pointer does nothing, so the items that failed need no test.
        for (TQWin32DialogItem* other : items) delete other;
        return nullptr;
    }
    TQWin32DialogWindowCreateInfo* info = new (std::nothrow) TQWin32DialogWindowCreateInfo(kEditGridTemplate, true, 4, items);
    if (!info) {
        for (TQWin32DialogItem* item : items) delete item;
        return nullptr;
    }
    info->title.Assign(L"グリッド設定");
    info->parent = parent;
    info->placement = 4;
    return info;
}

bool EditGridDialog::PostCreate(TQWin32WindowCreateInfo* info)
{
    if (!TQWin32DialogWindow::PostCreate(info)) return false;
    // Needs the controls, so it runs only after the base class has succeeded.
    EnableOwnItems(ownGrid);
    return true;
}

// The check box is left out on purpose of use: disabled with the rest, it could not be switched on
// again.
void EditGridDialog::EnableOwnItems(bool on)
{
    for (int32_t id : {kEditGridWidthSpin, kEditGridHeightSpin, kEditGridColor}) {
        if (TQWin32DialogItem* item = FindItem(id)) item->Enable(on);
    }
}

int32_t EditGridDialog::OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    const int32_t id = LOWORD(wParam);
    if (id == IDOK || id == IDCANCEL) {
        if (id == IDOK) {
            // If the item is not found or has another type, the previous spacing stays.
            if (auto* spin = dynamic_cast<TQWin32DialogItemSpin*>(FindItem(kEditGridWidthSpin))) {
                width = ClampSpacing(spin->GetValue());
            }
            if (auto* spin = dynamic_cast<TQWin32DialogItemSpin*>(FindItem(kEditGridHeightSpin))) {
                height = ClampSpacing(spin->GetValue());
            }
        }
        modalResult = id == IDOK ? TQ_DIALOG_RESULT_OK : TQ_DIALOG_RESULT_CANCEL;
        Close(false);
        return 0;
    }
    return TQWin32DialogWindow::OnCommand(hwnd, wParam, lParam);
}

int32_t EditGridDialog::OnItemEvent(HWND dialog, int32_t controlId, int32_t kind, intptr_t a, intptr_t b, intptr_t c,
                                    intptr_t d)
{
    if (controlId == kEditGridOwn && kind == 0) {
        // a carries the new state of the check box.
        ownGrid = a != 0;
        EnableOwnItems(ownGrid);
        return 1;
    }
    if (controlId == kEditGridColor && kind == 0) {
        // The chooser works on a copy, so a cancelled choice leaves color unchanged.
        uint32_t chosen = color;
        if (TQWin32ChooseColor(handle, &chosen)) {
            color = chosen | 0xFF000000u;
            if (auto* button = dynamic_cast<TQWin32DialogItemColorButton*>(FindItem(kEditGridColor))) {
                button->color = color;
                button->DrawColor();
            }
        }
        return 1;
    }
    return TQWin32DialogWindow::OnItemEvent(dialog, controlId, kind, a, b, c, d);
}
