// Dropped files: Shift-JIS names and the listing of a dropped folder (see
// DroppedFilesWin32.h).
#include "app/DroppedFilesWin32.h"

#include <vector>

#include "app/SettingsFiles.h"
#include "core/TQLog.h"

namespace {

// Turns the wide names of a drop into Shift-JIS paths and walks a dropped folder depth first.
// ListDroppedFolder sets up one Listing and hands it to ListLevel, which calls itself for
// sub-folders and appends each file that ToShiftJisPath accepts. That Listing is shared by all
// levels, so the bounds, the folders already seen and the stop flag hold for the whole walk. The
// file system is reached only through a table of calls, with the four thin wrappers here as the
// default.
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

bool SystemIdentify(const wchar_t* folder, FolderIdentity* identity)
{
    // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS. Asking for attributes alone
    // and sharing everything keeps the open from disturbing other users of the folder.
    HANDLE handle = CreateFileW(folder, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION information;
    const BOOL ok = GetFileInformationByHandle(handle, &information);
    CloseHandle(handle);
    if (!ok) return false;
    identity->volume = information.dwVolumeSerialNumber;
    identity->indexHigh = information.nFileIndexHigh;
    identity->indexLow = information.nFileIndexLow;
    return true;
}

const FolderListingCalls kSystemCalls = {SystemFindFirst, SystemFindNext, SystemFindClose, SystemIdentify};

// One listing: the calls, the folders entered so far and the bounds.
struct Listing {
    const FolderListingCalls& calls;
    TQArray<TQString>* files;
    std::vector<FolderIdentity> entered;
    int32_t folders;
    // Once set, every level leaves its loop, closes its search and returns.
    bool full;
};

bool SameFolder(const FolderIdentity& a, const FolderIdentity& b)
{
    return a.volume == b.volume && a.indexHigh == b.indexHigh && a.indexLow == b.indexLow;
}

// False when the folder was entered already under another name, or the
// folder bound is reached; otherwise it counts as entered.
bool Enter(Listing& listing, const std::wstring& folder)
{
    // Tested before the identity, so the walk ends here even if the next folder is one already
    // seen.
    if (listing.folders >= kDropFolderLimit) {
        WriteLog("[MainWindow::OnDropFiles]フォルダが多すぎるため以降は読みません。\n");
        listing.full = true;
        return false;
    }
    FolderIdentity identity = {};
    // A folder that cannot be identified skips the comparison but still counts toward the bound,
    // which then limits a loop together with the depth.
    if (listing.calls.identify && listing.calls.identify(folder.c_str(), &identity)) {
        for (const FolderIdentity& seen : listing.entered) {
            if (SameFolder(seen, identity)) return false;
        }
        listing.entered.push_back(identity);
    }
    ++listing.folders;
    return true;
}

// Lists one folder and recurses into its sub-folders. The search of each level stays open while
// deeper ones run, so up to 33 (levels 0 to 32) can be open at once.
void ListLevel(Listing& listing, const std::wstring& folder, int32_t depth)
{
    // Only this branch is cut off; unlike the two count bounds it leaves full unset, and the
    // siblings are still listed.
    if (depth > kDropFolderDepth) {
        WriteLog("[MainWindow::OnDropFiles]フォルダの階層が深すぎるため以降は読みません。\n");
        return;
    }
    if (listing.full || !Enter(listing, folder)) return;
    const FolderListingCalls& calls = listing.calls;
    std::wstring base = folder;
    // A drive root such as "C:\" already ends in a backslash and must not get a second one.
    if (!base.empty() && base.back() != L'\\') base += L'\\';
    WIN32_FIND_DATAW found;
    HANDLE search = calls.findFirst((base + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        // In this do-while, continue jumps to the findNext condition, so a skipped entry still
        // moves the search on.
        if (name == L"." || name == L"..") continue;
        // This drops linked files as well as linked folders. The dropped folder itself is not
        // tested, so a link dropped directly is listed.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
        const std::wstring full = base + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // No file below a folder this long fits 259 bytes (a character
            // takes at least one byte).
            if (full.size() + 2 > static_cast<size_t>(kSettingsPathLimit)) continue;
            // A folder of 257 characters still gets here: a backslash and a one-character name
            // make 259. One of 258 is skipped.
            ListLevel(listing, full, depth + 1);
            // Breaking instead of returning lets findClose below run.
            if (listing.full) break;
            continue;
        }
        TQString path;
        if (ToShiftJisPath(full, &path) != kPathConverted) {
            WriteLog("[MainWindow::OnDropFiles]扱えないファイル名を除きました。\n");
            continue;
        }
        if (listing.files->GetCount() >= kDropFileLimit) {
            WriteLog("[MainWindow::OnDropFiles]ファイルが多すぎるため以降は読みません。\n");
            listing.full = true;
            break;
        }
        listing.files->Add(path);
    } while (calls.findNext(search, &found));
    calls.findClose(search);
}

} // namespace

// Measures, converts, then converts back and compares. The length is tested last, so kPathTooLong
// means the name itself is convertible. On failure out is left untouched.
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
    // A failed conversion back gives 0 units, which differs from wideLength because an empty name
    // was refused above.
    if (units != wideLength || std::wstring(back.data(), static_cast<size_t>(units)) != wide) return kPathNoShiftJis;
    if (bytes > kSettingsPathLimit) return kPathTooLong;
    *out = TQString(text.data(), bytes, 0);
    return kPathConverted;
}

// For display only: without the flag and the round trip of ToShiftJisPath, the result may name a
// different file and must not be used to open one.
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
    // The count of folders and the identities start empty for each call, but paths already in
    // files count toward kDropFileLimit.
    Listing listing = {calls ? *calls : kSystemCalls, files, {}, 0, false};
    ListLevel(listing, folder, 0);
}
