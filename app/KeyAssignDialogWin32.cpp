// The key-assignment dialog (see KeyAssignDialogWin32.h).
#include "app/KeyAssignDialogWin32.h"

#include <new>

#include "app/AcceleratorFileWin32.h"
#include "app/CommandProcess.h"
#include "app/CommandTable.h"
#include "app/MainWindow.h"
#include "app/processes/MenuDialogsWin32.h"
#include "core/text/TQWideString.h"
#include "resources/menu_dialogs.h"
#include "win32/TQWin32MessageBox.h"

namespace {

// The key list's last row: no key.
const int32_t kNoKeyRow = kKeyNameCount;

// Adds one row from ANSI text, converted because the control takes UTF-16. The combo boxes must
// not sort: row numbers are used directly as category numbers and as indexes into kKeyNameTable
// and commandIds.
void SetComboText(HWND combo, const char* text)
{
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(TQWideString::FromAnsi(text, -1).GetData()));
}

// A null process gives an empty name.
TQString NameOf(CommandProcess* process)
{
    TQString name;
    if (process) process->GetName(name);
    return name;
}

// "category／name" of a command.
TQString Describe(CommandProcess* process)
{
    // Unlike NameOf, this needs a process that is not null.
    TQString text;
    process->GetCategoryName(text);
    text = TQString::ConcatText(text, "／");
    // GetData can be null for an empty name, so "" stands in. The temporary strings live until the
    // end of the statement, which keeps the pointer valid during the call.
    return TQString::ConcatText(text, NameOf(process).GetData() ? NameOf(process).GetData() : "");
}

} // namespace

// The command table is kept by reference and must outlive the dialog, while the keys are copied.
KeyAssignFileProcessDialog::KeyAssignFileProcessDialog(HINSTANCE instance, const CommandTable& table,
                                                       const TQArray<ACCEL>& keys)
    : TQWin32DialogWindow(instance), commands(table), modified(false), category(0), selected(-1)
{
    // All edits go to this copy; the main window's table changes only when RunKeyAssignDialog
    // copies it back.
    working.InsertRangeAt(0, keys.GetData(), keys.GetCount());
}

// The caller deletes the result, which is null when the allocation fails.
TQWin32DialogWindowCreateInfo* KeyAssignFileProcessDialog::MakeCreateInfo()
{
    TQWin32DialogWindowCreateInfo* info = new (std::nothrow) TQWin32DialogWindowCreateInfo(IDD_KEY_ASSIGN, true, 0, nullptr);
    if (!info) return nullptr;
    info->title.Assign(L"キーボード設定");
    info->parent = TQWin32MainWindow;
    info->placement = 4;
    return info;
}

bool KeyAssignFileProcessDialog::PostCreate(TQWin32WindowCreateInfo* info)
{
    // The base class goes first, since the code below needs dialogHandle and the dialog's items.
    if (!TQWin32DialogWindow::PostCreate(info)) return false;
    HWND categories = GetDlgItem(dialogHandle, IDC_KEY_CATEGORY);
    for (int32_t c = 0; c < kCategoryCount; ++c) SetComboText(categories, GetCommandCategoryName(c).GetData());
    SendMessageW(categories, CB_SETCURSEL, 0, 0);
    HWND keys = GetDlgItem(dialogHandle, IDC_KEY_KEY);
    for (int32_t k = 0; k < kKeyNameCount; ++k) SetComboText(keys, kKeyNameTable[k].name);
    // Added after the kKeyNameCount named keys, this row gets the index kNoKeyRow.
    SetComboText(keys, "未設定");
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the first category is loaded by hand. This comes
    // last because it also selects a row in the key list, which must be filled by then.
    FillCommandList(0);
    return true;
}

int32_t KeyAssignFileProcessDialog::FindCommandEntry(uint16_t command) const
{
    for (int32_t i = 0; i < working.GetCount(); ++i) {
        if (working[i].cmd == command) return i;
    }
    return -1;
}

void KeyAssignFileProcessDialog::FillCommandList(int32_t newCategory)
{
    // Also catches the -1 that CB_GETCURSEL answers when no row is selected.
    if (newCategory < 0 || newCategory >= kCategoryCount) return;
    category = newCategory;
    commandIds.SetSize(0);
    selected = -1;
    HWND list = dialogHandle ? GetDlgItem(dialogHandle, IDC_KEY_COMMAND) : nullptr;
    if (list) SendMessageW(list, CB_RESETCONTENT, 0, 0);
    for (int32_t i = 0; i < commands.GetCount(); ++i) {
        CommandProcess* process = commands.Get(i);
        if (!process || process->GetCategory() != category) continue;
        // The id is stored before the row is added, and a failed Add ends the loop, so row n of
        // the list stays the command commandIds[n].
        if (commandIds.Add(process->GetCommandId()) < 0) break;
        if (list) SetComboText(list, NameOf(process).GetData() ? NameOf(process).GetData() : "");
    }
    // In a category without commands this returns at its range check; selected stays -1 and
    // ChangeBinding then does nothing.
    SelectCommand(0);
}

void KeyAssignFileProcessDialog::SelectCommand(int32_t index)
{
    if (index < 0 || index >= commandIds.GetCount()) return;
    selected = index;
    if (!dialogHandle) return;
    // Needed when the call comes from FillCommandList, where no row is selected yet. The message
    // raises no CBN_SELCHANGE, so it does not lead back here.
    SendDlgItemMessageW(dialogHandle, IDC_KEY_COMMAND, CB_SETCURSEL, index, 0);
    const int32_t entry = FindCommandEntry(static_cast<uint16_t>(commandIds[index]));
    int32_t row = kNoKeyRow;
    uint8_t flags = 0;
    if (entry >= 0) {
        flags = working[entry].fVirt;
        // Without the virtual-key flag an entry's key is a character code, which must not be
        // looked up in the table of virtual keys. Such an entry, like a key the table does not
        // have, shows as the no-key row.
        const int32_t found = (flags & kAccelVirtKey) ? FindKeyNameRow(working[entry].key) : -1;
        if (found >= 0) row = found;
    }
    SendDlgItemMessageW(dialogHandle, IDC_KEY_KEY, CB_SETCURSEL, row, 0);
    CheckDlgButton(dialogHandle, IDC_KEY_CTRL, (flags & kAccelControl) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialogHandle, IDC_KEY_SHIFT, (flags & kAccelShift) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialogHandle, IDC_KEY_ALT, (flags & kAccelAlt) ? BST_CHECKED : BST_UNCHECKED);
    UpdateCurrentSetting();
}

// Modifiers alone are no combination: the result is false unless a key is chosen, though flags is
// filled in either way.
bool KeyAssignFileProcessDialog::ReadKeyCombination(uint8_t& flags, uint16_t& key)
{
    // Both bits are set in every combination read here. UpdateCurrentSetting compares the flags as
    // a whole, so an entry without the same bits counts as a different combination.
    flags = kAccelVirtKey | kAccelNoInvert;
    key = 0;
    if (!dialogHandle) return false;
    if (IsDlgButtonChecked(dialogHandle, IDC_KEY_CTRL) == BST_CHECKED) flags |= kAccelControl;
    if (IsDlgButtonChecked(dialogHandle, IDC_KEY_SHIFT) == BST_CHECKED) flags |= kAccelShift;
    if (IsDlgButtonChecked(dialogHandle, IDC_KEY_ALT) == BST_CHECKED) flags |= kAccelAlt;
    const LRESULT row = SendDlgItemMessageW(dialogHandle, IDC_KEY_KEY, CB_GETCURSEL, 0, 0);
    // The no-key row equals kKeyNameCount and an empty selection is -1; both fail the range test
    // and leave key at 0.
    if (row >= 0 && row < kKeyNameCount) key = kKeyNameTable[row].code;
    return key != 0;
}

void KeyAssignFileProcessDialog::UpdateCurrentSetting()
{
    if (!dialogHandle) return;
    uint8_t flags = 0;
    uint16_t key = 0;
    TQString text;
    if (ReadKeyCombination(flags, key)) {
        // The shown category is asked first, so that its own command is named when several
        // categories use the combination. Only after a miss is the search repeated with -1 as the
        // category.
        int32_t shown = FindAcceleratorEntry(working, commands, key, flags, category, 0);
        if (shown < 0) shown = FindAcceleratorEntry(working, commands, key, flags, -1, 0);
        if (shown < 0) {
            text = "未使用";
        } else {
            CommandProcess* process = commands.Find(working[shown].cmd);
            text = process ? Describe(process) : TQString("不明");
            int32_t added = 0;
            for (int32_t i = 0; i < working.GetCount(); ++i) {
                // Looks for further entries with the same key and flags, leaving out the one
                // already named.
                if (i == shown || working[i].key != key || working[i].fVirt != flags) continue;
                CommandProcess* other = commands.Find(working[i].cmd);
                if (!other) continue;
                text = TQString::ConcatText(text, "、");
                // At most one further command is named: with commands A, B, C and D on one
                // combination the text is "A、B、他".
                if (++added == 2) {
                    text = TQString::ConcatText(text, "他");
                    break;
                }
                text = TQString::ConcatText(text, Describe(other).GetData());
            }
        }
    }
    // Without a key the text is still empty here, and writing it clears what an earlier
    // combination left in the item.
    SetDlgItemTextW(dialogHandle, IDC_KEY_CURRENT, TQWideString::FromAnsi(text.GetData() ? text.GetData() : "", -1).GetData());
}

void KeyAssignFileProcessDialog::ChangeBinding()
{
    if (selected < 0 || selected >= commandIds.GetCount()) return;
    const uint16_t command = static_cast<uint16_t>(commandIds[selected]);
    uint8_t flags = 0;
    uint16_t key = 0;
    int32_t own = FindCommandEntry(command);
    if (ReadKeyCombination(flags, key)) {
        // Within one category a combination runs one command: another
        // command of the category loses it.
        const int32_t taken = FindAcceleratorEntry(working, commands, key, flags, category, 0);
        // When the command already owns the combination, taken equals own and nothing is removed.
        if (taken >= 0 && taken != own) {
            working.RemoveAt(taken);
            // Removing an entry moves the later ones down by one: with own = 5 and taken = 2 the
            // command's entry is now at 4.
            if (own > taken) --own;
        }
        // An existing entry is changed in place and keeps its position in the table; only a
        // command without one gets a new entry.
        if (own >= 0) {
            working[own].fVirt = flags;
            working[own].key = key;
        } else {
            ACCEL entry = {};
            entry.fVirt = flags;
            entry.key = key;
            entry.cmd = command;
            if (working.Add(entry) < 0) return;
        }
    } else if (own >= 0) {
        working.RemoveAt(own);
    }
    modified = true;
    UpdateCurrentSetting();
}

int32_t KeyAssignFileProcessDialog::OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    const int32_t id = LOWORD(wParam);
    const int32_t code = HIWORD(wParam);
    switch (id) {
    case IDOK:
    case IDCANCEL:
        // Only the result is set here; RunKeyAssignDialog decides from it whether the working
        // table is taken over.
        modalResult = id == IDOK ? TQ_DIALOG_RESULT_OK : TQ_DIALOG_RESULT_CANCEL;
        Close(false);
        return 0;
    case IDC_KEY_CATEGORY:
        // A combo box also reports opening, closing and focus changes. Refilling on those would
        // throw the user back to the first command.
        if (code == CBN_SELCHANGE) {
            FillCommandList(static_cast<int32_t>(SendDlgItemMessageW(dialogHandle, IDC_KEY_CATEGORY, CB_GETCURSEL, 0, 0)));
        }
        return 0;
    case IDC_KEY_COMMAND:
        if (code == CBN_SELCHANGE) {
            SelectCommand(static_cast<int32_t>(SendDlgItemMessageW(dialogHandle, IDC_KEY_COMMAND, CB_GETCURSEL, 0, 0)));
        }
        return 0;
    case IDC_KEY_KEY:
        // Changing the key or a modifier only refreshes the text of what the combination runs;
        // nothing is bound until the change button is pressed.
        if (code == CBN_SELCHANGE) UpdateCurrentSetting();
        return 0;
    case IDC_KEY_CTRL:
    case IDC_KEY_SHIFT:
    case IDC_KEY_ALT:
        if (code == BN_CLICKED) UpdateCurrentSetting();
        return 0;
    case IDC_KEY_CHANGE:
        if (code == BN_CLICKED) ChangeBinding();
        return 0;
    default:
        return TQWin32DialogWindow::OnCommand(hwnd, wParam, lParam);
    }
}

void RunKeyAssignDialog()
{
    MainWindow* main = GetMainWindow();
    if (!main) return;
    KeyAssignFileProcessDialog dialog(GetModuleHandleW(nullptr), main->commands, main->accelerators);
    TQWin32DialogWindowCreateInfo* info = dialog.MakeCreateInfo();
    const int32_t result = RunMenuDialog(&dialog, info);
    // The create info belongs to this function and is needed only while the dialog runs.
    delete info;
    if (result != TQ_DIALOG_RESULT_OK || !dialog.modified) return;
    // The table is replaced before the keys are rebuilt and the file is written, since both use
    // main->accelerators. When writing fails the user gets a message, and the new table stays in
    // effect.
    main->accelerators.SetSize(0);
    main->accelerators.InsertRangeAt(0, dialog.working.GetData(), dialog.working.GetCount());
    main->BuildAccelerators();
    if (!WriteAcceleratorFile(main->accelerators, main->acceleratorPath.GetData())) {
        ShowMessageBox(main, true, "キーボード設定の保存に失敗しました。", "エラー", -999, 0, nullptr, nullptr, 1);
    }
}
