// The small dialogs of the Edit and Select menus (see MenuDialogsWin32.h).
#include "app/processes/MenuDialogsWin32.h"

#include <new>

#include "resources/menu_dialogs.h"
#include "win32/TQWin32ColorChoice.h"
#include "win32/TQWin32DialogItemButton.h"
#include "win32/TQWin32DialogItemColor.h"
#include "win32/TQWin32DialogItemList.h"
#include "win32/TQWin32DialogItemSlider.h"

// Builds and answers the small modal dialogs that ask for a fill kind, a canvas colour or a
// selection amount. A dialog object holds its values in fields: the constructor brings them into
// range, MakeCreateInfo passes them to the controls, and OnCommand takes over what the controls
// hold on OK before CloseMenuDialog sets the result. The colour is the exception, as OnItemEvent
// stores it as soon as it is picked. RunMenuDialog shows a dialog or hands it to a registered
// runner. fillKind is an index into the names here, so their order must stay.
const char* const kFillKindNames[4] = {"描画色", "背景色", "タイル(描画色)", "タイル(背景色)"};

namespace {

// Shared by all dialogs that go through RunMenuDialog; null means they are shown normally.
MenuDialogRunner gRunner = nullptr;
void* gRunnerContext = nullptr;

} // namespace

int32_t CloseMenuDialog(TQWin32DialogWindow* dialog, int32_t id)
{
    // The result is set before Close so that it is in place when the window goes. Any id other
    // than IDOK counts as cancel.
    dialog->modalResult = id == IDOK ? TQ_DIALOG_RESULT_OK : TQ_DIALOG_RESULT_CANCEL;
    dialog->Close(false);
    return 0;
}

TQWin32DialogWindowCreateInfo* NewMenuDialogInfo(int32_t templateId, const wchar_t* title, int32_t count,
                                                 TQWin32DialogItem* const* items)
{
    // This function takes over the items. If one allocation failed, the others are deleted here
    // (deleting null does nothing), so the caller must not touch them after a null result.
    for (int32_t i = 0; i < count; ++i) {
        if (items[i]) continue;
        for (int32_t k = 0; k < count; ++k) delete items[k];
        return nullptr;
    }
    TQWin32DialogWindowCreateInfo* info =
        new (std::nothrow) TQWin32DialogWindowCreateInfo(templateId, true, count, items);
    // The constructor never ran in this case, so the items still belong to this function and are
    // freed here.
    if (!info) {
        for (int32_t k = 0; k < count; ++k) delete items[k];
        return nullptr;
    }
    info->title.Assign(title);
    info->parent = TQWin32MainWindow;
    info->placement = 4;
    return info;
}

int32_t RunMenuDialog(TQWin32DialogWindow* dialog, TQWin32DialogWindowCreateInfo* info)
{
    // A null info is what MakeCreateInfo returns when memory ran out, so callers can pass its
    // result on unchecked.
    if (!dialog || !info) return TQ_DIALOG_RESULT_FAILED;
    if (gRunner) return gRunner(gRunnerContext, dialog, info);
    return dialog->RunModal(info);
}

void SetMenuDialogRunner(MenuDialogRunner runner, void* context)
{
    // Passing a null runner brings back RunModal. The context is handed to the runner as it is and
    // is not freed here.
    gRunner = runner;
    gRunnerContext = context;
}

// ---- fill --------------------------------------------------------------------

FillEditProcessDialog::FillEditProcessDialog(HINSTANCE instance, int32_t kind)
    : TQWin32DialogWindow(instance), fillKind(kind >= 0 && kind <= 3 ? kind : 0)
{
}

TQWin32DialogWindowCreateInfo* FillEditProcessDialog::MakeCreateInfo()
{
    // The count 4 must match kFillKindNames and the range 0 to 3 checked in the constructor and in
    // OnCommand.
    TQWin32DialogItem* items[1] = {
        new (std::nothrow) TQWin32DialogItemComboBox(IDC_FILL_KIND, 4, kFillKindNames, fillKind, TQ_FOCUS_RETURN_NONE),
    };
    return NewMenuDialogInfo(IDD_FILL_EDIT, L"塗りつぶし", 1, items);
}

int32_t FillEditProcessDialog::OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    const int32_t id = LOWORD(wParam);
    if (id == IDOK) {
        auto* combo = dynamic_cast<TQWin32DialogItemComboBox*>(FindItem(IDC_FILL_KIND));
        // A missing combo box or an index outside 0 to 3 keeps the former kind.
        const int32_t kind = combo ? combo->GetSelection() : -1;
        if (kind >= 0 && kind <= 3) fillKind = kind;
    }
    if (id == IDOK || id == IDCANCEL) return CloseMenuDialog(this, id);
    return TQWin32DialogWindow::OnCommand(hwnd, wParam, lParam);
}

// ---- canvas colour -------------------------------------------------------------

SetCanvasColorEditProcessDialog::SetCanvasColorEditProcessDialog(HINSTANCE instance, uint32_t argb,
                                                                 bool transparentFlag)
    : TQWin32DialogWindow(instance), color(argb | 0xFF000000u), transparent(transparentFlag)
{
}

TQWin32DialogWindowCreateInfo* SetCanvasColorEditProcessDialog::MakeCreateInfo()
{
    // The constructor has already forced the alpha byte to FF, so 0x00336699 reaches the button as
    // 0xFF336699.
    TQWin32DialogItem* items[2] = {
        new (std::nothrow) TQWin32DialogItemColorButton(IDC_CANVAS_COLOR_BUTTON, color),
        new (std::nothrow) TQWin32DialogItemCheckBox(IDC_CANVAS_TRANSPARENT, transparent),
    };
    return NewMenuDialogInfo(IDD_CANVAS_COLOR, L"キャンバス色の変更", 2, items);
}

int32_t SetCanvasColorEditProcessDialog::OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    const int32_t id = LOWORD(wParam);
    if (id == IDOK) {
        // Read on OK only, so cancelling leaves the flag alone; without a window or control it
        // also keeps its value.
        HWND box = dialogHandle ? GetDlgItem(dialogHandle, IDC_CANVAS_TRANSPARENT) : nullptr;
        if (box) transparent = SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    if (id == IDOK || id == IDCANCEL) return CloseMenuDialog(this, id);
    return TQWin32DialogWindow::OnCommand(hwnd, wParam, lParam);
}

int32_t SetCanvasColorEditProcessDialog::OnItemEvent(HWND dialog, int32_t controlId, int32_t kind, intptr_t a,
                                                     intptr_t b, intptr_t c, intptr_t d)
{
    if (controlId == IDC_CANVAS_COLOR_BUTTON && kind == 0) {
        // The choice is made on a copy, so color changes only when the colour dialog is confirmed.
        uint32_t chosen = color;
        if (TQWin32ChooseColor(handle, &chosen)) {
            // Takes effect at once and is not undone if this dialog is cancelled later, so callers
            // must check the modal result before using color.
            color = chosen | 0xFF000000u;
            if (auto* button = dynamic_cast<TQWin32DialogItemColorButton*>(FindItem(IDC_CANVAS_COLOR_BUTTON))) {
                button->color = color;
                button->DrawColor();
            }
        }
        // The click counts as handled even when no colour was chosen.
        return 1;
    }
    return TQWin32DialogWindow::OnItemEvent(dialog, controlId, kind, a, b, c, d);
}

// ---- selection amounts ------------------------------------------------------------

SelectAmountDialog::SelectAmountDialog(HINSTANCE instance, int32_t kindOf, int32_t maximumOf, int32_t start)
    : TQWin32DialogWindow(instance), kind(kindOf), maximum(maximumOf < 1 ? 1 : maximumOf), value(start)
{
    // maximum is at least 1 by now, so the two limits cannot conflict: a start of 50 with a
    // maximum of 30 becomes 30, and a maximum of 0 leaves 1.
    if (value < 1) value = 1;
    if (value > maximum) value = maximum;
}

TQWin32DialogWindowCreateInfo* SelectAmountDialog::MakeCreateInfo()
{
    // Kind 0 has a template of its own; kinds 1 and 2 share the zoom template and differ in title
    // and label.
    if (kind == 0) {
        TQWin32DialogItem* items[1] = {new (std::nothrow) TQWin32DialogItemSlider(
            IDC_GRADATION_SLIDER, value, 1, maximum, IDC_GRADATION_EDIT, IDC_GRADATION_SPIN)};
        return NewMenuDialogInfo(IDD_SELECT_GRADATION, L"選択範囲をぼかす", 1, items);
    }
    TQWin32DialogItem* items[1] = {
        new (std::nothrow) TQWin32DialogItemSlider(IDC_ZOOM_SLIDER, value, 1, maximum, IDC_ZOOM_EDIT, IDC_ZOOM_SPIN)};
    return NewMenuDialogInfo(IDD_SELECT_ZOOM, kind == 1 ? L"選択範囲を縮小" : L"選択範囲を拡大", 1, items);
}

bool SelectAmountDialog::PostCreate(TQWin32WindowCreateInfo* info)
{
    if (!TQWin32DialogWindow::PostCreate(info)) return false;
    // The shared template needs its label changed for enlarging; kind 1 keeps the text it comes
    // with.
    if (kind == 2 && dialogHandle) SetDlgItemTextW(dialogHandle, IDC_ZOOM_LABEL, L"拡大量");
    return true;
}

int32_t SelectAmountDialog::OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    const int32_t id = LOWORD(wParam);
    if (id == IDOK) {
        // The id must follow the same choice by kind as in MakeCreateInfo. If the slider is not
        // found, the former value stays.
        auto* slider = dynamic_cast<TQWin32DialogItemSlider*>(FindItem(kind == 0 ? IDC_GRADATION_SLIDER : IDC_ZOOM_SLIDER));
        if (slider) value = slider->GetValue();
    } else if (id == IDCANCEL) {
        // 0 lies outside the range 1 to maximum, so the amount alone tells a cancelled dialog from
        // a confirmed one.
        value = 0;
    }
    if (id == IDOK || id == IDCANCEL) return CloseMenuDialog(this, id);
    return TQWin32DialogWindow::OnCommand(hwnd, wParam, lParam);
}
