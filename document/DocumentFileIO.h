// The files of the document model: layer work files and the safe save of a
// finished document.
//
// On Windows these go through the class library's Windows file and its safe
// save (TQWin32File, TQSafeSave); the native build, which only runs the
// tests, has a small stdio stand-in with the same behaviour
// (DocumentFileIOWin32.cpp, DocumentFileIONative.cpp). Paths are Shift-JIS
// with '\\' separators; the native stand-in turns each separator into '/'.
#pragma once

#include <stdint.h>

#include "core/io/TQFile.h"
#include "core/text/TQString.h"

// A buffered stream over the file at path: for reading (write false; others
// may read it too) or a new file for writing, created new: an existing file
// is never opened or emptied (nameTaken, when given, then says the name was
// in use). Null on failure. The caller closes and deletes it.
TQFile* OpenDocumentFile(const TQString& path, bool write, bool* nameTaken = nullptr);

// Deletes the file; true when it was deleted.
bool DeleteDocumentFile(const TQString& path);

// True when path names an existing file or folder.
bool DocumentPathExists(const TQString& path);

// Writes count bytes to a new temporary file "<target>.tmp.%08x" beside the
// target, puts them on the disk and then swaps the file in for the target
// in one step. On any failure the temporary file is removed and the target
// (a folder, or an older document) is left exactly as it was.
bool SaveDocumentFileSafely(const TQString& target, const void* bytes, int64_t count);

// Test seam: the call that swaps the finished temporary file in for the
// target (null: the system's replacing rename). Answering false makes the
// save fail at its last step.
typedef bool (*DocumentReplaceFunction)(const char* temp, const char* target);
void SetDocumentReplaceFunction(DocumentReplaceFunction function);
