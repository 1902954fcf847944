// Dropped files: the Shift-JIS form of a name the shell delivers as UTF-16,
// and the listing of a dropped folder.
//
// A dropped folder is listed whole, sub-folders included, in the order the
// file system delivers the entries. Only "." and ".." are skipped by name
// (a folder named "..data" is listed); junctions, links and other reparse
// points are not followed, since they can lead back up the tree or
// anywhere else. A folder that is one already listed under another name (a
// link the file system shows as a plain folder, a mount) is not entered
// again, so a loop is walked once. The depth, the number of files taken
// and the number of folders entered are bounded. Names without a
// Shift-JIS form, and paths beyond 259 bytes, are left out: the program's
// paths are Shift-JIS.
#pragma once

#include <stdint.h>

#include <string>

#include "core/TQPlatform.h"
#include "core/containers/TQArray.h"
#include "core/text/TQString.h"

// How deep a dropped folder is listed: the folder itself is level 0, files
// at level kDropFolderDepth are the deepest taken.
const int32_t kDropFolderDepth = 32;
// At most this many files are taken from a drop's folders, and at most
// this many folders are entered.
const int32_t kDropFileLimit = 10000;
const int32_t kDropFolderLimit = 10000;

// What ToShiftJisPath found.
enum : int32_t {
    kPathConverted = 0,
    kPathNoShiftJis = 1,  // a character has no Shift-JIS form
    kPathTooLong = 2,     // the Shift-JIS form passes 259 bytes
};

// The Shift-JIS form of a wide path, only when it has one: every character
// converts and comes back unchanged (no best-fit substitute), and the
// result fits 259 bytes.
int32_t ToShiftJisPath(const std::wstring& wide, TQString* out);
// A wide path as far as a Shift-JIS message can show it ('?' for the rest).
TQString ShowableName(const std::wstring& wide);

// What tells two names of one folder apart from two folders: the volume
// and the file index of the folder.
struct FolderIdentity {
    uint32_t volume;
    uint32_t indexHigh;
    uint32_t indexLow;
};

// The file system calls of the listing (tests give a tree of their own).
// identify may be null (no folder is known twice); false when the folder
// cannot be identified (it is then entered by its name alone).
struct FolderListingCalls {
    HANDLE (*findFirst)(const wchar_t* pattern, WIN32_FIND_DATAW* found);
    BOOL (*findNext)(HANDLE search, WIN32_FIND_DATAW* found);
    BOOL (*findClose)(HANDLE search);
    bool (*identify)(const wchar_t* folder, FolderIdentity* identity);
};

// Appends the Shift-JIS path of every file below folder to files (see
// above). calls null: the system's.
void ListDroppedFolder(const std::wstring& folder, TQArray<TQString>* files, const FolderListingCalls* calls = nullptr);
