// The path fill dialog.
#include "app/processes/PathFillDialogWin32.h"

#include <new>

#include "app/processes/MenuDialogsWin32.h"
#include "app/processes/PathFillDialogOptions.h"
#include "docwindow/DocumentWindow.h"
#include "resources/menu_dialogs.h"
#include "win32/TQWin32DialogItemList.h"

namespace {

// Shows the path fill dialog and carries its choices between a PathFillOptions record, the combo
// boxes and the option store. RunPathFillDialog loads the stored values into a copy of the
// caller's record, and MakeCreateInfo turns that copy into combo boxes. On IDOK, OnCommand reads
// the boxes back through SelectionOf and saves them; the copy then replaces the caller's record.
// SelectionOf folds a missing control and every negative selection into -1.
int32_t SelectionOf(TQWin32DialogWindow& dialog, int32_t id)
{
    auto* combo = dynamic_cast<TQWin32DialogItemComboBox*>(dialog.FindItem(id));
    const int32_t selected = combo ? combo->GetSelection() : -1;
    return selected >= 0 ? selected : -1;
}

// The record's value, or none when it lies outside the list.
int32_t Shown(int32_t value, int32_t count)
{
    return value >= 0 && value < count ? value : -1;
}

} // namespace

// Only the pointer is kept, so the record must outlive the dialog: MakeCreateInfo reads through it
// and OnCommand writes through it.
PathFillDialog::PathFillDialog(HINSTANCE instance, PathFillOptions* o, bool intersectionForm)
    : TQWin32DialogWindow(instance), options(o), intersection(intersectionForm)
{
}

TQWin32DialogWindowCreateInfo* PathFillDialog::MakeCreateInfo()
{
    const PathFillOptions& o = *options;
    if (intersection) {
        // A failed allocation is not checked here: NewMenuDialogInfo accepts null items, frees the
        // rest and returns null.
        TQWin32DialogItem* items[1] = {
            new (std::nothrow) TQWin32DialogItemComboBox(IDC_PATH_FILL_TARGET, kPathFillTargetCount,
                                                         kPathFillTargetNames, Shown(o.Target, kPathFillTargetCount),
                                                         TQ_FOCUS_RETURN_NONE),
        };
        return NewMenuDialogInfo(IDD_PATH_INTERSECT, L"交点に制御点を挿入", 1, items);
    }
    TQWin32DialogItem* items[4] = {
        new (std::nothrow) TQWin32DialogItemComboBox(IDC_PATH_FILL_TYPE, kPathFillTypeCount, kPathFillTypeNames,
                                                     Shown(o.Type, kPathFillTypeCount), TQ_FOCUS_RETURN_NONE),
        new (std::nothrow) TQWin32DialogItemComboBox(IDC_PATH_FILL_REGION, kPathFillRegionCount,
                                                     kPathFillRegionNames, Shown(o.Region, kPathFillRegionCount),
                                                     TQ_FOCUS_RETURN_NONE),
        new (std::nothrow) TQWin32DialogItemComboBox(IDC_PATH_FILL_CREATE, kPathFillTargetCount,
                                                     kPathFillTargetNames, Shown(o.Create, kPathFillTargetCount),
                                                     TQ_FOCUS_RETURN_NONE),
        new (std::nothrow) TQWin32DialogItemComboBox(IDC_PATH_FILL_TARGET, kPathFillTargetCount,
                                                     kPathFillTargetNames, Shown(o.Target, kPathFillTargetCount),
                                                     TQ_FOCUS_RETURN_NONE),
    };
    return NewMenuDialogInfo(IDD_PATH_FILL_ALL, L"全領域を塗る", 4, items);
}

int32_t PathFillDialog::OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    const int32_t id = LOWORD(wParam);
    if (id == IDOK) {
        // The intersection form has no boxes for these three; reading them there would overwrite
        // the record's values with -1.
        if (!intersection) {
            options->Type = SelectionOf(*this, IDC_PATH_FILL_TYPE);
            options->Region = SelectionOf(*this, IDC_PATH_FILL_REGION);
            options->Create = SelectionOf(*this, IDC_PATH_FILL_CREATE);
        }
        options->Target = SelectionOf(*this, IDC_PATH_FILL_TARGET);
        // Saving happens on confirmation only, before the close that both buttons share.
        SavePathFillDialogOptions(*options, intersection);
    }
    if (id == IDOK || id == IDCANCEL) return CloseMenuDialog(this, id);
    return TQWin32DialogWindow::OnCommand(hwnd, wParam, lParam);
}

bool RunPathFillDialog(DocumentWindow* document, PathFillOptions& options, bool intersection)
{
    // The dialog edits a copy: "中止" and a failure leave the caller's record.
    PathFillOptions edited = options;
    // Valid stored values win over the caller's; the caller's remain only where the store has
    // nothing usable.
    LoadPathFillDialogOptions(edited, intersection);
    PathFillDialog dialog(GetModuleHandleW(nullptr), &edited, intersection);
    TQWin32DialogWindowCreateInfo* info = dialog.MakeCreateInfo();
    if (!info) return false;
    // NewMenuDialogInfo has already set the main window as owner; it is replaced only when the
    // document's window really exists.
    if (document && document->handle) info->parent = document;
    // Failure codes count as a refusal here, just like a cancel.
    if (RunMenuDialog(&dialog, info) != TQ_DIALOG_RESULT_OK) return false;
    options = edited;
    return true;
}
