// The preferences dialog (see EnvironmentDialogWin32.h).
#include "app/EnvironmentDialogWin32.h"

#include <new>

#include "app/ShellDialogsWin32.h"
#include "core/io/TQFile.h"
#include "core/io/TQWin32File.h"
#include "resources/resource.h"
#include "win32/TQWin32DialogItemColor.h"
#include "win32/TQWin32DialogItemSpin.h"
#include "win32/TQWin32DialogItemText.h"
#include "win32/TQWin32MessageBox.h"

namespace {

// Edits a copy of the preferences in a modal dialog. MakeCreateInfo builds the items from values,
// and AcceptValues carries their contents back when OnCommand receives IDOK. The folder text is
// the one input that can be refused, and a refusal leaves the dialog open. The numbers and the
// colour are stored before the folder is checked, so values may have changed even when the dialog
// ends with cancel; the caller has to go by modalResult.
const int32_t kFolderTextLimit = 260;

// Null when the item is missing or is not a spin; AcceptValues then keeps the old number.
TQWin32DialogItemSpin* SpinOf(TQWin32DialogWindow* dialog, int32_t upDownId)
{
    return dynamic_cast<TQWin32DialogItemSpin*>(dialog->FindItem(upDownId));
}

// The folder text as the work-folder base keeps it: the full path of an
// existing folder with a trailing '\' that fits 259 bytes; false otherwise.
bool NormalizeFolderText(const TQString& text, TQString* folder)
{
    // Works on a copy, since the text needs a terminator for the system call and the caller's
    // string is const.
    TQString typed(text);
    if (!typed.NullTerminate() || !typed.data) return false;
    const DWORD attributes = GetFileAttributesA(typed.data);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    const TQString full = AddTrailingBackslash(GetFullPath(typed));
    // The length is taken after the backslash is added: a full path of 258 bytes without one
    // becomes 259 and passes, one of 259 becomes 260 and is refused.
    if (full.length <= 0 || full.length > 259) return false;
    *folder = full;
    return true;
}

} // namespace

// The largest limit is raised to at least 64 so that the range of the memory spin is never
// reversed: a largest of 40 gives 64..64.
EnvironmentDialog::EnvironmentDialog(HINSTANCE instance, const EnvironmentSettings& start, int32_t largest)
    : TQWin32DialogWindow(instance), values(start), largestLimitMB(largest < 64 ? 64 : largest)
{
}

TQWin32DialogWindowCreateInfo* EnvironmentDialog::MakeCreateInfo(TQWin32Window* owner)
{
    TQString folder(values.workFolder);
    folder.NullTerminate();
    // The count 6 is repeated in the create info below; a new item has to change both.
    TQWin32DialogItem* items[6] = {
        new (std::nothrow) TQWin32DialogItemSpin(IDC_ENV_UNDO_SPIN, values.undoSteps, 5, 100, IDC_ENV_UNDO_EDIT),
        new (std::nothrow) TQWin32DialogItemSpin(IDC_ENV_MEMORY_SPIN, values.memoryLimitMB, 64, largestLimitMB,
                                                 IDC_ENV_MEMORY_EDIT),
        new (std::nothrow)
            TQWin32DialogItemSpin(IDC_ENV_GRID_WIDTH_SPIN, values.gridWidth, 4, 5120, IDC_ENV_GRID_WIDTH_EDIT),
        new (std::nothrow)
            TQWin32DialogItemSpin(IDC_ENV_GRID_HEIGHT_SPIN, values.gridHeight, 4, 5120, IDC_ENV_GRID_HEIGHT_EDIT),
        new (std::nothrow) TQWin32DialogItemColorButton(IDC_ENV_GRID_COLOR, values.gridColor | 0xFF000000u),
        new (std::nothrow) TQWin32DialogItemEditBox(IDC_ENV_TEMP_FOLDER, folder.data, false, -1, -1),
    };
    TQWin32DialogWindowCreateInfo* info = new (std::nothrow) TQWin32DialogWindowCreateInfo(IDD_ENVIRONMENT, true, 6, items);
    if (!info) {
        // With no create info to take the items, they are deleted here; deleting one whose
        // allocation failed (null) does nothing.
        for (TQWin32DialogItem* item : items) delete item;
        return nullptr;
    }
    info->title.Assign(L"環境設定");
    info->parent = owner;
    info->placement = 4;
    return info;
}

bool EnvironmentDialog::PostCreate(TQWin32WindowCreateInfo* info)
{
    if (!TQWin32DialogWindow::PostCreate(info)) return false;
    HWND edit = dialogHandle ? GetDlgItem(dialogHandle, IDC_ENV_TEMP_FOLDER) : nullptr;
    // EM_LIMITTEXT restricts only what the user types or pastes, not text set by the program, so
    // the length is checked again in NormalizeFolderText.
    if (edit) SendMessageW(edit, EM_LIMITTEXT, kFolderTextLimit, 0);
    return true;
}

// Reads every item into values, the folder last. An item that cannot be found leaves its value as
// it was, except the folder: without its edit box the text stays empty and workFolder is cleared.
bool EnvironmentDialog::AcceptValues()
{
    if (TQWin32DialogItemSpin* spin = SpinOf(this, IDC_ENV_UNDO_SPIN)) values.undoSteps = spin->GetValue();
    if (TQWin32DialogItemSpin* spin = SpinOf(this, IDC_ENV_MEMORY_SPIN)) values.memoryLimitMB = spin->GetValue();
    if (TQWin32DialogItemSpin* spin = SpinOf(this, IDC_ENV_GRID_WIDTH_SPIN)) values.gridWidth = spin->GetValue();
    if (TQWin32DialogItemSpin* spin = SpinOf(this, IDC_ENV_GRID_HEIGHT_SPIN)) values.gridHeight = spin->GetValue();
    if (auto* button = dynamic_cast<TQWin32DialogItemColorButton*>(FindItem(IDC_ENV_GRID_COLOR))) {
        // Forces alpha to 255 whatever the button holds: 0x0000FF00 is stored as 0xFF00FF00.
        values.gridColor = button->color | 0xFF000000u;
    }
    TQString text;
    if (TQWin32DialogItem* edit = FindItem(IDC_ENV_TEMP_FOLDER)) text = edit->GetText(false);
    // Empty text is a valid choice, the system's temporary folder, and must skip the check below,
    // which would refuse it.
    if (text.length <= 0) {
        values.workFolder = TQString();
        return true;
    }
    TQString folder;
    if (!NormalizeFolderText(text, &folder)) {
        ShowMessageBox(this, true,
                       "存在するパスを指定してください。\nシステムの一時ディレクトリを使用する場合は空白にしてください。",
                       "エラー", -999, 0, nullptr, nullptr, 1);
        return false;
    }
    // Stores the normalized path, not the typed one.
    values.workFolder = folder;
    return true;
}

int32_t EnvironmentDialog::OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    const int32_t id = LOWORD(wParam);
    if (id == IDOK) {
        // Returning before Close keeps the dialog open for another try.
        if (!AcceptValues()) return 0;
        modalResult = TQ_DIALOG_RESULT_OK;
        Close(false);
        return 0;
    }
    if (id == IDCANCEL) {
        modalResult = TQ_DIALOG_RESULT_CANCEL;
        Close(false);
        return 0;
    }
    if (id == IDC_ENV_TEMP_BROWSE) {
        // Other notifications of the button are swallowed here and do not reach the base class.
        if (HIWORD(wParam) != BN_CLICKED) return 0;
        TQWin32DialogItem* edit = FindItem(IDC_ENV_TEMP_FOLDER);
        // The buffer carries the current text in and the chosen folder out. The choice goes only
        // into the edit box and is checked like typed text on IDOK.
        char path[260] = {};
        if (edit) edit->GetText(false).CopyTo(path, sizeof(path));
        if (GetShellDialogCalls().chooseFolder(path, handle, nullptr) && edit) edit->SetText(path, false);
        return 0;
    }
    return TQWin32DialogWindow::OnCommand(hwnd, wParam, lParam);
}

int32_t EnvironmentDialog::OnItemEvent(HWND dialog, int32_t controlId, int32_t kind, intptr_t a, intptr_t b,
                                       intptr_t c, intptr_t d)
{
    // The new colour is kept in the button alone and reaches values through AcceptValues, so
    // cancelling drops it.
    if (controlId == IDC_ENV_GRID_COLOR && kind == 0) {
        auto* button = dynamic_cast<TQWin32DialogItemColorButton*>(FindItem(IDC_ENV_GRID_COLOR));
        uint32_t color = button ? button->color : values.gridColor;
        if (button && ChooseShellColor(handle, &color)) {
            button->color = color;
            button->DrawColor();
        }
        return 1;
    }
    return TQWin32DialogWindow::OnItemEvent(dialog, controlId, kind, a, b, c, d);
}
