// The file framing the tab lists share (the brush list, the texture list
// and the colour palettes), little-endian:
//   list file   "TQa2" tag version, int32 tab count, tab records
//   tab file    "TQa2" tag version, one tab record
//   tab record  int32 name length n (1..20), n bytes Shift-JIS, int32 entry
//               count, the entry records
// The entry records are each list's own: a tab record is read by
// readTab(file, version, ListTab<T>*) and written by writeTab(file, const
// ListTab<T>&); ReadListTabRecord and WriteListTabRecord build those from
// how one entry is read (readEntry(T&)) and written (writeEntry(const T&)). Counts are outside input: a count the rest of
// the file cannot hold at the smallest record size is refused before
// anything is read for it. Portable; user-interface thread only.
#pragma once

#include <stdint.h>

#include <new>

#include "core/TQLog.h"
#include "core/io/TQFile.h"
#include "core/io/TQSettingsFile.h"
#include "palettes/ListTabs.h"

// One tab record into tab (name and entries; the tab is the caller's),
// whose entries take at least minimumEntryBytes each; the first entry
// becomes the chosen one. False for a name length outside 1..20, a count
// below 0 or above what the rest of the file can hold, a short read or a
// failed entry.
template <class T, class ReadEntry>
bool ReadListTabRecord(TQFile* file, int64_t minimumEntryBytes, ListTab<T>* tab, ReadEntry readEntry)
{
    if (!file || !tab) return false;
    const int32_t nameLength = file->ReadInt32(0);
    if (!file->GetReadStatus() || nameLength < 1 || nameLength > kListTabNameLimit) return false;
    const TQString name = file->ReadString(nameLength);
    if (!file->GetReadStatus() || name.GetLength() != nameLength) return false;
    const int32_t count = file->ReadInt32(-1);
    if (!file->GetReadStatus() || count < 0) return false;
    if (static_cast<int64_t>(count) * minimumEntryBytes > RemainingBytes(file)) return false;
    tab->name = name;
    tab->chosen = -1;
    tab->entries.SetSize(0);
    for (int32_t i = 0; i < count; ++i) {
        T entry;
        if (!readEntry(entry) || tab->entries.Add(entry) < 0) return false;
    }
    if (count > 0) tab->chosen = 0;
    return true;
}

// False for a name outside 1..20 bytes, a failed entry or a failed write.
template <class T, class WriteEntry>
bool WriteListTabRecord(TQFile* file, const ListTab<T>& tab, WriteEntry writeEntry)
{
    if (!file || !IsValidTabName(tab.name)) return false;
    if (!file->WriteInt32(tab.name.GetLength()) || !file->WriteBytes(tab.name.GetData(), tab.name.GetLength()) ||
        !file->WriteInt32(tab.entries.GetCount())) {
        return false;
    }
    for (int32_t i = 0; i < tab.entries.GetCount(); ++i) {
        if (!writeEntry(tab.entries[i])) return false;
    }
    return !file->HasWriteFailed();
}

// A whole list file of versions 0..maxVersion: appends the tabs in order
// and stops at the first tab record that fails (the tabs before it stay,
// the failure is logged under owner's name). False for a wrong header, a
// bad tab count or a failed tab; with wholeFile also when anything follows
// the last tab (a file of another kind that carries the same tag, such as
// BrushParam.dat for the brush list, is refused, not misread).
template <class T, class ReadTab>
bool ReadListTabsFile(ListTabs<T>& list, TQFile* file, uint32_t tag, uint32_t maxVersion, const char* owner,
                      ReadTab readTab, bool wholeFile = false)
{
    uint32_t version = 0;
    if (!CheckSettingsFileHeader(file, tag, 0, maxVersion, &version)) return false;
    const int32_t count = file->ReadInt32(-1);
    if (!file->GetReadStatus() || count < 0) return false;
    // A tab record takes at least 9 bytes (length, one name byte, count).
    if (static_cast<int64_t>(count) * 9 > RemainingBytes(file)) return false;
    for (int32_t i = 0; i < count; ++i) {
        ListTab<T>* tab = new (std::nothrow) ListTab<T>();
        if (!tab) return false;
        if (!readTab(file, static_cast<int32_t>(version), tab) || list.InsertTabObject(tab, -1) < 0) {
            delete tab;
            WriteLog("[%s::ReadListFile]タブ%dを読み込めませんでした。\n", owner, static_cast<int>(i));
            return false;
        }
    }
    if (wholeFile && RemainingBytes(file) != 0) {
        WriteLog("[%s::ReadListFile]ファイルの種類が違います。\n", owner);
        return false;
    }
    return true;
}

template <class T, class WriteTab>
bool WriteListTabsFile(const ListTabs<T>& list, TQFile* file, uint32_t tag, uint32_t version, WriteTab writeTab)
{
    if (!WriteSettingsFileHeader(file, tag, version)) return false;
    if (!file->WriteInt32(list.GetTabCount())) return false;
    for (int32_t t = 0; t < list.GetTabCount(); ++t) {
        if (!writeTab(file, *list.GetTab(t))) return false;
    }
    return !file->HasWriteFailed();
}

// A tab file read whole into a new tab at position (-1: at the end); the
// position, or -1 with the list unchanged for a wrong header or any damage.
template <class T, class ReadTab>
int32_t ImportListTabFile(ListTabs<T>& list, TQFile* file, int32_t position, uint32_t tag, uint32_t maxVersion,
                          ReadTab readTab)
{
    uint32_t version = 0;
    if (!CheckSettingsFileHeader(file, tag, 0, maxVersion, &version)) return -1;
    ListTab<T>* tab = new (std::nothrow) ListTab<T>();
    if (!tab) return -1;
    const int32_t at = readTab(file, static_cast<int32_t>(version), tab) ? list.InsertTabObject(tab, position) : -1;
    if (at < 0) delete tab;
    return at;
}

template <class T, class WriteTab>
bool ExportListTabFile(const ListTabs<T>& list, TQFile* file, int32_t tab, uint32_t tag, uint32_t version,
                       WriteTab writeTab)
{
    const ListTab<T>* t = list.GetTab(tab);
    if (!t || !WriteSettingsFileHeader(file, tag, version)) return false;
    return writeTab(file, *t);
}
