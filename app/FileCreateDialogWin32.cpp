// The new-image dialog (see FileCreateDialogWin32.h).
#include "app/FileCreateDialogWin32.h"

#include <new>

#include "app/ShellDialogsWin32.h"
#include "resources/resource.h"
#include "win32/TQWin32DialogItemButton.h"
#include "win32/TQWin32DialogItemColor.h"
#include "win32/TQWin32DialogItemList.h"
#include "win32/TQWin32DialogItemSpin.h"

// Asks for the size, canvas colour, transparency and first layer kind of a new image.
// MakeCreateInfo fills the items from values, and on IDOK AcceptValues reads them back, all but
// the colour. The colour goes into values as soon as it is picked in OnItemEvent, so it may have
// changed even after a cancel, and the caller has to go by modalResult. The order of these names
// is the numbering of layerKind, since the combo box selection is stored as it is.
const char* const kNewLayerKindNames[3] = {"描画レイヤー", "テキストレイヤー", "パスレイヤー"};

FileCreateDialog::FileCreateDialog(HINSTANCE instance, const NewImageSettings& start)
    : TQWin32DialogWindow(instance), values(start)
{
    // The start settings may carry a true from elsewhere; the flag is to tell only whether a
    // colour was picked in this dialog.
    values.colorChosen = false;
}

TQWin32DialogWindowCreateInfo* FileCreateDialog::MakeCreateInfo(TQWin32Window* owner)
{
    // A kind outside 0..2 would select no entry of the three names, so 5, for example, falls back
    // to 0.
    const int32_t kind = values.layerKind >= 0 && values.layerKind <= 2 ? values.layerKind : 0;
    TQWin32DialogItem* items[5] = {
        new (std::nothrow) TQWin32DialogItemSpin(IDC_NEW_WIDTH_SPIN, values.width, 1, 5120, IDC_NEW_WIDTH_EDIT),
        new (std::nothrow) TQWin32DialogItemSpin(IDC_NEW_HEIGHT_SPIN, values.height, 1, 5120, IDC_NEW_HEIGHT_EDIT),
        new (std::nothrow) TQWin32DialogItemColorButton(IDC_NEW_CANVAS_COLOR, values.canvasColor | 0xFF000000u),
        new (std::nothrow) TQWin32DialogItemCheckBox(IDC_NEW_TRANSPARENT, values.transparent),
        new (std::nothrow)
            TQWin32DialogItemComboBox(IDC_NEW_LAYER_TYPE, 3, kNewLayerKindNames, kind, TQ_FOCUS_RETURN_NONE),
    };
    TQWin32DialogWindowCreateInfo* info = new (std::nothrow) TQWin32DialogWindowCreateInfo(IDD_FILE_CREATE, true, 5, items);
    if (!info) {
        // Nothing has taken the items yet, so they are freed here; null entries are harmless to
        // delete.
        for (TQWin32DialogItem* item : items) delete item;
        return nullptr;
    }
    info->title.Assign(L"新規作成");
    info->parent = owner;
    info->placement = 4;
    return info;
}

// Leaves canvasColor alone, because OnItemEvent has stored it already. Values whose item is
// missing keep what they had.
void FileCreateDialog::AcceptValues()
{
    if (auto* spin = dynamic_cast<TQWin32DialogItemSpin*>(FindItem(IDC_NEW_WIDTH_SPIN))) values.width = spin->GetValue();
    if (auto* spin = dynamic_cast<TQWin32DialogItemSpin*>(FindItem(IDC_NEW_HEIGHT_SPIN))) {
        values.height = spin->GetValue();
    }
    if (auto* box = dynamic_cast<TQWin32DialogItemCheckBox*>(FindItem(IDC_NEW_TRANSPARENT))) {
        HWND control = box->GetHandle(IDC_NEW_TRANSPARENT);
        // The live control knows the current check state; the item's own field serves only when
        // there is no window to ask.
        values.transparent = control ? SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED : box->checked;
    }
    if (auto* combo = dynamic_cast<TQWin32DialogItemComboBox*>(FindItem(IDC_NEW_LAYER_TYPE))) {
        const int32_t kind = combo->GetSelection();
        // A combo box without a selection reports a negative index, which must not replace the
        // kind.
        if (kind >= 0 && kind <= 2) values.layerKind = kind;
    }
}

int32_t FileCreateDialog::OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    const int32_t id = LOWORD(wParam);
    if (id == IDOK || id == IDCANCEL) {
        // Runs before Close, while the controls still exist to be read.
        if (id == IDOK) AcceptValues();
        modalResult = id == IDOK ? TQ_DIALOG_RESULT_OK : TQ_DIALOG_RESULT_CANCEL;
        Close(false);
        return 0;
    }
    return TQWin32DialogWindow::OnCommand(hwnd, wParam, lParam);
}

int32_t FileCreateDialog::OnItemEvent(HWND dialog, int32_t controlId, int32_t kind, intptr_t a, intptr_t b,
                                      intptr_t c, intptr_t d)
{
    if (controlId == IDC_NEW_CANVAS_COLOR && kind == 0) {
        auto* button = dynamic_cast<TQWin32DialogItemColorButton*>(FindItem(IDC_NEW_CANVAS_COLOR));
        uint32_t color = button ? button->color : values.canvasColor;
        // Only a confirmed choice gets inside: color starts as the button's colour and is replaced
        // by the picked one. Confirming the same colour also sets colorChosen, while backing out
        // leaves both values as they were.
        if (button && ChooseShellColor(handle, &color)) {
            button->color = color;
            button->DrawColor();
            values.canvasColor = color;
            values.colorChosen = true;
        }
        // The click counts as handled even when no colour was picked, and does not go on to the
        // base class.
        return 1;
    }
    return TQWin32DialogWindow::OnItemEvent(dialog, controlId, kind, a, b, c, d);
}
