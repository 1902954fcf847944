// The keyboard table on Windows (see AcceleratorFileWin32.h).
#include "app/AcceleratorFileWin32.h"

#include <string>

#include "app/CommandProcess.h"
#include "app/CommandTable.h"
#include "app/DefaultAcceleratorsWin32.h"
#include "core/TQLog.h"
#include "core/io/TQWin32File.h"
#include "core/text/TQWideString.h"

namespace {

// The largest file that can hold a usable table; a longer one is damaged
// and is not read in.
const int64_t kMaxFileBytes = kAcceleratorHeaderBytes + static_cast<int64_t>(kMaxAcceleratorEntries) * kAcceleratorEntryBytes;

} // namespace

// ParseAcceleratorData judges the bytes and its code goes out through status, so -1 remains only
// for failures before parsing.
bool ReadAcceleratorFile(TQArray<ACCEL>& table, const char* path, int32_t* status)
{
    table.SetSize(0);
    if (status) *status = -1;
    TQWin32File file;
    if (!path || !file.Open(path, kTQFileShareRead, 0)) return false;
    // The limit is 12 + 32768 * 6 = 196620 bytes, so a longer file is read as 196621 bytes. No
    // accepted count needs that many, and the parser refuses it.
    const int64_t size = file.GetSize();
    // A file too long for any table is damaged whatever its count says.
    const int64_t take = size > kMaxFileBytes ? kMaxFileBytes + 1 : size;
    TQArray<uint8_t> bytes;
    if (take < 0 || (take > 0 && !bytes.SetSize(static_cast<int32_t>(take)))) {
        file.Close(true);
        return false;
    }
    // An empty file skips the read. The parser then gets size 0 and answers kAccelFileForeign, so
    // the file counts as damaged (1), not as unreadable (-1).
    const int32_t read = take > 0 ? file.Read(bytes.GetData(), 0, static_cast<int32_t>(take)) : 0;
    file.Close(true);
    if (read != take) return false;
    const int32_t result = ParseAcceleratorData(bytes.GetData(), static_cast<size_t>(take), table);
    if (status) *status = result;
    return result == kAccelFileRead;
}

// The table is serialized in memory first, so one with more than 32768 entries fails before a
// temporary file exists.
bool WriteAcceleratorFile(const TQArray<ACCEL>& table, const char* path)
{
    if (!path) return false;
    TQArray<uint8_t> bytes;
    if (!SerializeAcceleratorData(table.GetData(), table.GetCount(), bytes)) return false;
    TQString temp;
    TQWin32File* file = OpenTempFile(TQString(path), &temp);
    if (!file) return false;
    bool ok = file->WriteBytes(bytes.GetData(), bytes.GetCount());
    // Close stands before "&& ok" so that it runs even after a failed write. If Close itself
    // fails, the temporary file does not replace the old one.
    ok = file->Close(false) && ok;
    if (!ok) file->Close(true);
    delete file;
    if (ok) return TQWin32ReplaceFile(TQString(path), temp);
    DeleteFileA(temp.GetData());
    return false;
}

bool LoadAcceleratorTable(TQArray<ACCEL>& table, const char* path)
{
    int32_t status = -1;
    if (ReadAcceleratorFile(table, path, &status)) return true;
    // Only the parser's codes 1 to 4 are logged; a file that could not be opened or read leaves -1
    // and falls back to the defaults silently.
    if (status > 0) {
        WriteLog("[LoadAcceleratorTable]キーボード設定ファイルが壊れています(%d):%s\n", status, path ? path : "");
    }
    table.SetSize(0);
    table.InsertRangeAt(0, GetDefaultAccelerators(), kDefaultAcceleratorCount);
    return false;
}

TQString GetShortcutText(const TQArray<ACCEL>& table, int32_t commandId)
{
    // The range is checked before the cast, since 65537 would otherwise become 1 and find another
    // command's shortcut.
    if (commandId <= 0 || commandId > 0xFFFF) return TQString();
    return GetShortcutText(table.GetData(), table.GetCount(), static_cast<uint16_t>(commandId));
}

bool SetMenuItemShortcut(const TQArray<ACCEL>& table, HMENU menu, int32_t position, int32_t commandId)
{
    wchar_t buffer[256] = {};
    MENUITEMINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING;
    info.dwTypeData = buffer;
    info.cch = 255;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info)) return false;
    std::wstring text(buffer);

    const TQString shortcutAnsi = GetShortcutText(table, commandId);
    const std::wstring shortcut = shortcutAnsi.IsEmpty()
                                      ? std::wstring()
                                      : std::wstring(TQWideString::FromAnsi(shortcutAnsi.GetData(), -1).GetData());
    bool changed;
    const size_t tab = text.find(L'\t');
    if (tab != std::wstring::npos) {
        // With "Save\tCtrl+S" the part behind the first tab is "Ctrl+S". If the table gives the
        // same text nothing is written; otherwise the old part is cut off, tab included, before
        // the new one is added.
        changed = text.substr(tab + 1) != shortcut;
        text.erase(tab);
    } else {
        changed = !shortcut.empty();
    }
    if (!changed) return false;
    if (!shortcut.empty()) text += L"\t" + shortcut;

    MENUITEMINFOW write = {};
    write.cbSize = sizeof(write);
    // Only the string is set, so the item's id and state stay as they are.
    write.fMask = MIIM_STRING;
    write.dwTypeData = const_cast<wchar_t*>(text.c_str());
    return SetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &write) != 0;
}

bool UpdateMenuShortcuts(const TQArray<ACCEL>& table, HMENU menu)
{
    if (!menu) return false;
    bool any = false;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        HMENU sub = GetSubMenu(menu, i);
        if (sub) {
            // The recursive call stands left of "|| any"; the other way round, the first change
            // would short-circuit the remaining submenus and items.
            any = UpdateMenuShortcuts(table, sub) || any;
            continue;
        }
        const UINT id = GetMenuItemID(menu, i);
        // Separators have no command.
        if (id == 0 || id == static_cast<UINT>(-1)) continue;
        any = SetMenuItemShortcut(table, menu, i, static_cast<int32_t>(id)) || any;
    }
    return any;
}

// Flags must match exactly, the no-invert bit included. To walk through all the matches, pass the
// last result plus 1 as start.
int32_t FindAcceleratorEntry(const TQArray<ACCEL>& table, const CommandTable& commands, uint16_t key,
                             uint8_t flags, int32_t category, int32_t start)
{
    for (int32_t i = start < 0 ? 0 : start; i < table.GetCount(); ++i) {
        const ACCEL& e = table[i];
        if (e.key != key || e.fVirt != flags) continue;
        if (category < 0) return i;
        CommandProcess* process = commands.Find(e.cmd);
        // A command without a process outside 160..199 gets -1, which equals no category from 0
        // up, so only a negative category finds it.
        const int32_t of = process ? process->GetCategory() : (e.cmd >= 160 && e.cmd <= 199 ? kCategoryFile : -1);
        if (of == category) return i;
    }
    return -1;
}
