// Dropped files: the Shift-JIS form of a name the shell delivers as UTF-16,
// and the listing of a dropped folder.
//
// A dropped folder is listed whole, sub-folders included, in the order the
// file system delivers the entries. Only "." and ".." are skipped by name
// (a folder named "..data" is listed); junctions, links and other reparse
// points are not followed, since they can lead back up the tree or
// anywhere else; the depth is bounded. Names without a Shift-JIS form, and
// paths beyond 259 bytes, are left out: the program's paths are Shift-JIS.
#pragma once

#include <stdint.h>

#include <string>

#include "core/TQPlatform.h"
#include "core/containers/TQArray.h"
#include "core/text/TQString.h"

// How deep a dropped folder is listed: the folder itself is level 0, files
// at level kDropFolderDepth are the deepest taken.
const int32_t kDropFolderDepth = 32;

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

// The file system calls of the listing (tests give a tree of their own).
struct FolderListingCalls {
    HANDLE (*findFirst)(const wchar_t* pattern, WIN32_FIND_DATAW* found);
    BOOL (*findNext)(HANDLE search, WIN32_FIND_DATAW* found);
    BOOL (*findClose)(HANDLE search);
};

// Appends the Shift-JIS path of every file below folder to files (see
// above). calls null: the system's.
void ListDroppedFolder(const std::wstring& folder, TQArray<TQString>* files, const FolderListingCalls* calls = nullptr);
