// The common open, save and folder dialogs with the program's fixed
// titles, and the text helpers behind them (filters, extension switching,
// folder results), which work without showing a dialog.
//
// Buffers are 260 bytes (MAX_PATH) unless stated. Each Show function
// answers true when the user confirmed and writes the chosen filter index
// back to the caller. A name the narrow result cannot carry (a character
// without a form in the ANSI code page, or a path longer than the buffer)
// is refused with a message box and the dialog is shown again.
#pragma once

#include "core/TQPlatform.h"
#include "core/containers/TQArray.h"
#include "core/text/TQString.h"

// Result buffer of ShowOpenImagesDialog.
const int32_t kOpenImagesBufferBytes = 33280;

// Open dialog; the file must exist. defaultExtension and initialFolder may
// be null.
bool ShowOpenFileDialog(char* file, const char* title, int32_t* filterIndex, const char* filter,
                        const char* defaultExtension, const char* initialFolder, HWND owner);
// Multi-select open dialog "画像を開く" into a buffer of
// kOpenImagesBufferBytes: one full path and an empty string, or a folder,
// the file names and an empty string.
bool ShowOpenImagesDialog(char* file, int32_t* filterIndex, const char* filter, const char* initialFolder,
                          HWND owner);
// Save dialog with the caller's flags. extensions (may be null) holds one
// extension per filter entry: choosing another file type replaces the
// extension of the typed name by that entry's. Asks no overwrite question
// unless the flags do.
bool ShowSaveFileDialog(char* file, const char* title, int32_t* filterIndex, const char* filter,
                        const char* defaultExtension, const char* initialFolder, HWND owner, DWORD flags,
                        TQArray<TQString>* extensions);
// Import and export of one palette tab: a single filter "%s(*.%s)" /
// "*.%s" of description and extension, titles "タブを開く" and "タブを保存"
// (the save form asks before overwriting).
bool ShowOpenTabDialog(char* file, const char* description, const char* extension, HWND owner);
bool ShowSaveTabDialog(char* file, const char* description, const char* extension, HWND owner);
// Chooses a folder with an open dialog that shows only folders, titled
// title (null: "一時パスを取得", the preferences' question); path receives
// it with a trailing backslash.
bool ShowFolderDialog(char* path, HWND owner, const char* title = nullptr);

// Hook procedures of the dialogs above.
UINT_PTR CALLBACK OpenFileDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
UINT_PTR CALLBACK SaveFileDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
UINT_PTR CALLBACK FolderDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The file name the folder dialog shows and recognises in its result.
extern const char* const kFolderDialogPlaceholder;

// Text helpers.
// True when the (UTF-16) text comes back unchanged through the ANSI code
// page: the dialogs refuse, at the user's OK, a file name that does not
// (the narrow result would name another file).
bool HasAnsiCodePageForm(const wchar_t* text);
// The one-entry filter of the tab dialogs, "%s(*.%s)" then "*.%s", each
// zero-terminated and a final zero, into filter (size bytes); false when it
// does not fit (filter then holds an empty list).
bool BuildTabDialogFilter(char* filter, int32_t size, const char* description, const char* extension);
// What the save dialog does to its file-name field (name, 260 bytes) when
// the file type changes: cuts the old extension (the last '.' of the name
// after its last '\', not a '.' at its first byte) and appends "." and
// extension when the two stay below 258 bytes. True when the field changed.
bool ReplaceFileNameExtension(char* name, const char* extension);
// The folder of a confirmed folder dialog (returned path) into path (260
// bytes, trailing backslash): the returned path's folder when its last
// component is the placeholder, else the returned path itself.
bool ResolveFolderDialogResult(char* path, const char* returned);
