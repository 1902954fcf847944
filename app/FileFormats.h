// The portable part of the program's file operations: the registered
// formats' extension lists and the lookup by extension, the filter texts of
// the open and save dialogs, the batch saver list, the recent lists, and
// the checks of paths that the dialogs return.
//
// The main window keeps the registries (two arrays of loaders and savers
// in registration order, entries may be null) and the recent lists; these
// functions work on them without any window, so that they are also tested
// natively.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"
#include "core/text/TQString.h"
#include "core/text/TQStringUtil.h"
#include "document/ImageAccess.h"

// ---- extension lists ----------------------------------------------------------

// The tokens of an extension list ("jpg;jpeg"): runs of bytes other than
// ';', empty runs skipped, each cut to 259 bytes.
void SplitExtensionList(const TQString& list, TQArray<TQString>* tokens);
// "*.a;*.b" of the tokens.
TQString JoinExtensionPatterns(const TQArray<TQString>& tokens);
// True when one of the list's tokens equals the extension (ASCII letters
// without case, equal lengths). An empty extension matches nothing.
bool ExtensionListHas(const TQString& list, const TQString& extension);

// The format that reads or writes a path: index 0 or more names the
// registry entry (null when beyond the count); below 0 the first entry
// whose extension list has the path's extension (GetPathExtension).
template <class Format>
Format* FindFormatFor(const TQArray<Format*>& registry, const TQString& path, int32_t index)
{
    if (index >= 0) return index < registry.GetCount() ? registry[index] : nullptr;
    const TQString extension = GetPathExtension(path);
    if (extension.length <= 0) return nullptr;
    for (int32_t i = 0; i < registry.GetCount(); ++i) {
        Format* format = registry[i];
        if (format && ExtensionListHas(format->GetExtensions(), extension)) return format;
    }
    return nullptr;
}

// ---- dialog filters -------------------------------------------------------------

// The open dialog's filter: one entry "name(patterns)" / patterns per
// loader, then "全ての画像" with each loader's first extension. Each text
// is followed by a zero byte inside the string; the string's own
// terminator supplies the final one. *count: the loader entries (0: the
// filter is empty).
TQString BuildOpenFilterText(const TQArray<FileImageLoader*>& loaders, int32_t* count);

// The save dialog's filter, one entry per saver (no all-images entry), and
// each saver's first extension in saver order. While *saverIndex is below
// 0 and extension is not empty, the first saver listing the extension
// becomes *saverIndex. *count: the saver entries.
TQString BuildSaveFilterText(const TQArray<FileImageSaver*>& savers, const TQString& extension,
                             int32_t* saverIndex, TQArray<TQString>* firstExtensions, int32_t* count);

// The batch dialog's savers: "name(patterns)" and the registry index of
// each batch-capable saver. Both lists are emptied first.
void BuildBatchSaverLines(const TQArray<FileImageSaver*>& savers, TQArray<TQString>* lines,
                          TQArray<int32_t>* indices);

// ---- save and open dialog results ----------------------------------------------

// The buffer size of a path (259 bytes and the terminator).
const int32_t kPathBufferBytes = 260;

// The saver that writes a name chosen in the save dialog: the chosen type's
// (index), unless the name's extension belongs to another saver and not to
// the chosen one; then the first saver listing it. Readers are chosen by
// the extension, so "x.bmp" typed while the native type shows must become
// a BMP, or the file could not be opened again. A name without extension,
// or with one no saver lists ("b.txt"), keeps the chosen type.
int32_t SaverForSaveName(const TQArray<FileImageSaver*>& savers, const TQString& name, int32_t chosen);

// A chosen save name without extension (name, kPathBufferBytes) gets "."
// and the extension when the whole still fits with its terminator; true
// when it was appended.
bool AppendDefaultExtension(char* name, const TQString& extension);

// The paths of a multi-select open dialog's result (size bytes): one full
// path and an empty string, or a folder, file names and an empty string
// (each name joined to the folder with one '\'). A joined path that would
// pass 259 bytes is left out; a result without its terminating empty string
// within the buffer gives nothing. paths is appended to.
void SplitMultiSelectResult(const char* buffer, int32_t size, TQArray<TQString>* paths);

// ---- recent lists -------------------------------------------------------------------

// Puts text at the front of a recent list: an entry equal to it (ASCII
// letters without case) is moved there and takes its spelling, otherwise
// the list is cut to 9 entries when it holds 10 or more and text goes in
// first.
void AddToRecentList(TQArray<TQString>* list, const TQString& text);
// The folder entry of a file path: its folder without the trailing '\'
// ("C:\a\b.png" gives "C:\a", "C:\b.png" gives "C:").
TQString RecentFolderOf(const TQString& path);

// ---- work folders ---------------------------------------------------------------

// True for an absolute path of a folder on a drive ("X:\...") or a share
// ("\\server\share..."), at most 259 bytes; "C:foo", "\foo" and relative
// paths are not.
bool IsAbsolutePath(const TQString& path);
