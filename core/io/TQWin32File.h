// TQWin32File: the stream over a Windows file handle, and the file-system
// functions of the class library: temporary names and the replacement of a
// finished file (the safe save, TQSettingsFile.h), folder listing and
// creation, copying into a folder, the program's paths and the first
// command-line argument. The common dialogs are in TQWin32FileDialog.h.
//
// Mode flags (TQFile.h): kTQFileWrite, kTQFileAppend, kTQFileDirectory,
// kTQFileShareRead, kTQFileShareWrite, kTQFileCreateNew. Modes the system
// uses: 1 write a new file, 3 append (the debug log), 8 read with others
// reading too, 0 read exclusively.
#pragma once

#include "core/TQPlatform.h"
#include "core/containers/TQArray.h"
#include "core/io/TQFile.h"
#include "core/text/TQString.h"

class TQWin32File : public TQFile {
public:
    TQWin32File();
    ~TQWin32File() override;

    // A writing file flushes first; a failed flush without force keeps it
    // open (false). Otherwise the handle is closed and the buffer freed.
    bool Close(bool force) override;
    // Reading files only: moves by offset from the current position and
    // makes the next length bytes the whole stream (size, positions and
    // seeks count from the range start; reads end at its end).
    bool SetReadRange(int64_t offset, int64_t length) override;
    bool GetFileTime(FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite) override;
    bool SetFileTime(const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite) override;
    int64_t Tell() override;
    // A relative seek that stays inside the bytes already read only moves
    // the buffer pointer; any other seek sets the system file pointer.
    bool Seek(int64_t offset, int32_t origin) override;
    int32_t FillBuffer() override;
    // Writes the pending bytes; on a short write the unwritten rest stays
    // pending (nothing is written twice by a retry) and the answer is false.
    bool Flush() override;

    // Opens path (ANSI code page) with the mode flags above and a buffer of
    // bufferSize bytes (8,192 when below 1). False, closed, on failure.
    virtual bool Open(const char* path, uint32_t mode, int32_t bufferSize);
    // The same with a UTF-16 path.
    virtual bool OpenW(const WCHAR* path, uint32_t mode, int32_t bufferSize);

    // Flush, then FlushFileBuffers: true when the bytes are on the disk.
    bool FlushToDisk();
    HANDLE GetHandle() const { return handle_; }

private:
    bool OpenHandle(HANDLE handle, uint32_t mode, int32_t bufferSize);
    // The system file pointer; -1 on failure.
    int64_t FilePointer();
    bool SetFilePointerTo(int64_t absolute);
    bool HasRange() const { return rangeStart_ >= 0; }

    HANDLE handle_;
    int64_t rangeStart_;  // absolute offsets of the read range; -1 without one
    int64_t rangeEnd_;
};

// A new TQWin32File opened on path with an 8,192-byte buffer; null when the
// open fails.
TQWin32File* OpenWin32File(const char* path, uint32_t mode);

// Reserves a temporary name "%s.tmp.%08x" next to path (the number starts
// at the tick count and goes up while a file of that name exists) by
// creating the file empty, so that nobody else can take the name between
// this call and the caller's open. When that name would pass 259 bytes (a
// target of 247 bytes or more) the name in path's folder is "%08x.tmp", or
// as many hex digits of the number as the folder leaves room for, so every
// path that can be opened can be saved. Empty after ten names in use or
// any other failure.
TQString MakeTempFileName(const TQString& path);
// Creates and opens (mode kTQFileWrite) a new temporary file next to path
// the same way, without closing it; *name receives its path. Null on
// failure. An existing file is never opened, whatever appears in between.
TQWin32File* OpenTempFile(const TQString& path, TQString* name);

// Replaces target by the finished temporary file in one step (the file
// system swaps the names; the target keeps its old content until then).
// False when target is a folder (the temporary file stays). When an existing
// target cannot be replaced, the line "[TQWin32ReplaceFile]delete
// failure:%08x\n" is logged with the system error and the temporary file is
// deleted.
bool TQWin32ReplaceFile(const TQString& target, const TQString& temp);

// Adds the full path ("%s\\%s") of every file below folder, sub-folders
// included, to list. Only "." and ".." are skipped; an entry whose path
// would not fit the 260-byte path limit is left out. True when the listing
// ended normally or the folder could not be opened; false when it stopped
// with another error (what was found stays in the list).
bool ListFilesRecursive(TQArray<TQString>* list, const char* folder);

// Creates a folder and every missing parent (a trailing backslash is
// ignored). When the path exists the answer is whether it is a folder.
bool CreateFolderTree(const TQString& path);
bool CreateFolderTree(const char* path);
// Copies source to target (overwriting) after creating target's folder,
// and clears the read-only attribute of the copy.
bool CopyFileWithFolder(const char* target, const char* source);

// The names the rest of the program uses for the two functions above.
inline bool CreateFolderPath(const TQString& path)
{
    return CreateFolderTree(path);
}
inline bool CopyFileToPath(const char* target, const char* source)
{
    return CopyFileWithFolder(target, source);
}

// The absolute form of path (_fullpath), or path itself when that fails.
TQString GetFullPath(const TQString& path);

// Writes a path into buffer (size bytes); true on success.
typedef bool (*TQPathGetter)(char* buffer, int32_t size);
// A path from getter: 260 bytes first, then 2 more after each failure, four
// calls at most; empty after the fourth failure. Ends at the first zero.
TQString QueryPath(TQPathGetter getter);
// Getters: the executable's full path; its folder with a trailing
// backslash; the temporary folder with a trailing backslash.
bool GetModulePath(char* buffer, int32_t size);
bool GetModuleDirectory(char* buffer, int32_t size);
bool GetTempDirectory(char* buffer, int32_t size);

// The first argument after the program path of the command line (quotes
// group, and are dropped), into a buffer of 260 bytes; false when none.
bool GetCommandLineArgument(char* buffer);

// Test seam: the source of the first temporary-name number (null: the
// tick count).
typedef uint32_t (*TQTickSource)();
void SetTempFileTickSource(TQTickSource source);

// Test seam: the call that swaps the temporary file in (null: MoveFileExA).
typedef BOOL (*TQMoveFileFunction)(const char* from, const char* to, DWORD flags);
void SetReplaceFileFunction(TQMoveFileFunction function);
