// The plug-in list plugin.ini, read into its entries, and the rule that
// keeps every library it names inside the plug-in folder.
//
// The list (a Shift-JIS INI text, TQIniFile.h):
//   [File]      File0 .. File9: one file plug-in (loader and saver) each;
//   [Image0] .. [Image9], [Filter0] .. [Filter9]: one menu group each, with
//               either "Folder" (the text of a sub-menu) and File0 .. File9
//               (its entries), or a single "File" (one entry placed in the
//               menu itself).
// Sections are found by their whole name, keys by their whole name, both
// with ASCII letters compared without case; a section named twice is one
// section (the reader merges them) and the first of two equal keys counts.
// An entry's value is the library's file name relative to the plug-in
// folder, a ';' and the operation key; it is split at the first ';' that is
// not the second byte of a double-byte character, and without one the whole
// value names the library and the key is empty. An entry whose library part
// is empty is left out.
//
// Portable: the program reads the list through it, the tests and the fuzz
// target run it natively.
#pragma once

#include <stdint.h>

#include "core/text/TQString.h"
#include "plugins/PluginProtocol.h"

class TQFile;

// One entry of the list: a library and its operation key.
struct PluginEntry {
    bool present = false;  // a value with a library part was found
    TQString library;      // as written: relative to the plug-in folder
    TQString key;          // the text after the ';', empty without one
};

// One menu group ([ImageN] or [FilterN]).
struct PluginGroup {
    bool present = false;    // the section exists
    bool hasFolder = false;  // a "Folder" key: the entries go into a sub-menu
    TQString folder;         // its text
    // With a folder: File0 .. File9. Without: entries[0] is "File".
    PluginEntry entries[kPluginGroupEntryCount];
};

struct PluginList {
    PluginEntry files[kPluginFileEntryCount];
    PluginGroup images[kPluginGroupCount];
    PluginGroup filters[kPluginGroupCount];
};

// Splits an entry's value (library, then key); both empty for null.
void SplitPluginValue(const char* value, TQString* library, TQString* key);

// Reads the list text that file delivers (the reader takes the file over
// and deletes it). False, with the list left empty, when the text cannot
// be read (a missing file, a read error, a malformed section header).
bool ReadPluginList(TQFile* file, PluginList* list);

// True when a library name from the list stays inside the plug-in folder:
// not empty, at most 200 bytes, no drive or stream (':'), no root or
// network share (a leading '\' or '/'), no part that Windows reduces to
// nothing or to a parent ("." , "..", "...", trailing blanks and dots), no
// character a file name may not hold (control bytes, * ? " < > |), no
// broken double-byte character. The separators '\' and '/' count only as
// whole characters (never as the second byte of a double-byte one).
bool IsPluginLibraryNameSafe(const TQString& name);

// folder (with its trailing separator) + name when the name is safe;
// false (path left empty) otherwise.
bool MakePluginLibraryPath(const TQString& folder, const TQString& name, TQString* path);
