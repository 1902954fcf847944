// The recent submenus of the File menu (see RecentMenuWin32.h).
#include "app/RecentMenuWin32.h"

#include <vector>

// Makes a submenu mirror a recent list while changing only the items that differ.
// RefreshRecentMenu drops a leading placeholder, rewrites changed texts, appends missing items and
// deletes surplus ones, comparing the text ItemText reads back with the one RecentMenuText builds.
// Both carry doubled ampersands, so an unchanged entry "A&B", held in the menu as "A&&B", compares
// equal.
std::wstring RecentMenuText(const TQString& entry)
{
    std::wstring text;
    if (entry.length <= 0 || !entry.data) return text;
    // This call only measures. As the length is given explicitly, no terminating zero is counted.
    const int count = MultiByteToWideChar(932, 0, entry.data, entry.length, nullptr, 0);
    if (count <= 0) return text;
    std::vector<wchar_t> wide(static_cast<size_t>(count));
    MultiByteToWideChar(932, 0, entry.data, entry.length, wide.data(), count);
    for (wchar_t c : wide) {
        if (c == L'&') text += L'&';
        text += c;
    }
    return text;
}

namespace {

std::wstring ItemText(HMENU menu, int32_t position)
{
    MENUITEMINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING;
    info.dwTypeData = nullptr;
    // Without a buffer the call answers the text's length in cch, not counting the zero; hence the
    // extra element below.
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info)) return std::wstring();
    std::vector<wchar_t> text(info.cch + 1, 0);
    info.dwTypeData = text.data();
    info.cch = static_cast<UINT>(text.size());
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info)) return std::wstring();
    return std::wstring(text.data());
}

} // namespace

bool RefreshRecentMenu(HMENU submenu, const TQArray<TQString>& list, int32_t placeholderId, int32_t firstId)
{
    if (!submenu || list.GetCount() == 0) return false;
    bool changed = false;
    if (GetMenuItemCount(submenu) > 0 && GetMenuItemID(submenu, 0) == static_cast<UINT>(placeholderId)) {
        DeleteMenu(submenu, 0, MF_BYPOSITION);
        changed = true;
    }
    int32_t items = GetMenuItemCount(submenu);
    // GetMenuItemCount answers -1 on failure, which must not become the start index of the append
    // loop.
    if (items < 0) items = 0;
    const int32_t entries = list.GetCount();
    for (int32_t i = 0; i < items && i < entries; ++i) {
        const std::wstring text = RecentMenuText(list[i]);
        if (ItemText(submenu, i) == text) continue;
        MENUITEMINFOW info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_STRING;
        info.dwTypeData = const_cast<wchar_t*>(text.c_str());
        SetMenuItemInfoW(submenu, static_cast<UINT>(i), TRUE, &info);
        changed = true;
    }
    for (int32_t i = items; i < entries; ++i) {
        const std::wstring text = RecentMenuText(list[i]);
        AppendMenuW(submenu, MF_STRING | MF_ENABLED, static_cast<UINT_PTR>(firstId + i), text.c_str());
        changed = true;
    }
    // Deleting from the end leaves the positions of the other items, and so the match with their
    // ids, unchanged.
    while (GetMenuItemCount(submenu) > entries) {
        DeleteMenu(submenu, static_cast<UINT>(GetMenuItemCount(submenu) - 1), MF_BYPOSITION);
        changed = true;
    }
    return changed;
}
