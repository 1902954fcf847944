// Dropped files: Shift-JIS names and the listing of a dropped folder (see
// DroppedFilesWin32.h).
#include "app/DroppedFilesWin32.h"

#include <vector>

#include "app/SettingsFiles.h"
#include "core/TQLog.h"

namespace {

HANDLE SystemFindFirst(const wchar_t* pattern, WIN32_FIND_DATAW* found)
{
    return FindFirstFileW(pattern, found);
}

BOOL SystemFindNext(HANDLE search, WIN32_FIND_DATAW* found)
{
    return FindNextFileW(search, found);
}

BOOL SystemFindClose(HANDLE search)
{
    return FindClose(search);
}

const FolderListingCalls kSystemCalls = {SystemFindFirst, SystemFindNext, SystemFindClose};

void ListLevel(const std::wstring& folder, int32_t depth, TQArray<TQString>* files, const FolderListingCalls& calls)
{
    if (depth > kDropFolderDepth) {
        WriteLog("[MainWindow::OnDropFiles]フォルダの階層が深すぎるため以降は読みません。\n");
        return;
    }
    std::wstring base = folder;
    if (!base.empty() && base.back() != L'\\') base += L'\\';
    WIN32_FIND_DATAW found;
    HANDLE search = calls.findFirst((base + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
        const std::wstring full = base + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // No file below a folder this long fits 259 bytes (a character
            // takes at least one byte).
            if (full.size() + 2 > static_cast<size_t>(kSettingsPathLimit)) continue;
            ListLevel(full, depth + 1, files, calls);
            continue;
        }
        TQString path;
        if (ToShiftJisPath(full, &path) != kPathConverted) {
            WriteLog("[MainWindow::OnDropFiles]扱えないファイル名を除きました。\n");
            continue;
        }
        files->Add(path);
    } while (calls.findNext(search, &found));
    calls.findClose(search);
}

} // namespace

int32_t ToShiftJisPath(const std::wstring& wide, TQString* out)
{
    if (wide.empty()) return kPathNoShiftJis;
    const int wideLength = static_cast<int>(wide.size());
    BOOL usedDefault = FALSE;
    const int bytes =
        WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, nullptr, 0, nullptr, &usedDefault);
    if (bytes <= 0 || usedDefault) return kPathNoShiftJis;
    std::vector<char> text(static_cast<size_t>(bytes));
    WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, text.data(), bytes, nullptr,
                        &usedDefault);
    if (usedDefault) return kPathNoShiftJis;
    std::vector<wchar_t> back(static_cast<size_t>(wideLength) + 1);
    const int units = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, text.data(), bytes, back.data(), wideLength + 1);
    if (units != wideLength || std::wstring(back.data(), static_cast<size_t>(units)) != wide) return kPathNoShiftJis;
    if (bytes > kSettingsPathLimit) return kPathTooLong;
    *out = TQString(text.data(), bytes, 0);
    return kPathConverted;
}

TQString ShowableName(const std::wstring& wide)
{
    if (wide.empty()) return TQString();
    const int bytes = WideCharToMultiByte(932, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, "?", nullptr);
    if (bytes <= 0) return TQString();
    std::vector<char> text(static_cast<size_t>(bytes));
    WideCharToMultiByte(932, 0, wide.data(), static_cast<int>(wide.size()), text.data(), bytes, "?", nullptr);
    return TQString(text.data(), bytes, 0);
}

void ListDroppedFolder(const std::wstring& folder, TQArray<TQString>* files, const FolderListingCalls* calls)
{
    if (!files) return;
    ListLevel(folder, 0, files, calls ? *calls : kSystemCalls);
}
