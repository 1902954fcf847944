// TQWin32File and the file-system functions of the class library.
#include "core/io/TQWin32File.h"

#include <new>
#include <stdlib.h>
#include <string.h>

#include "core/TQLog.h"
#include "core/text/TQStringUtil.h"

namespace {

const int32_t kDefaultBufferSize = 8192;
// Path buffers of the listing and the path getters (MAX_PATH).
const int32_t kPathBuffer = 260;

TQTickSource g_tickSource = nullptr;
TQMoveFileFunction g_moveFile = nullptr;

BOOL SystemMoveFile(const char* from, const char* to, DWORD flags)
{
    return MoveFileExA(from, to, flags);
}

struct OpenParameters {
    DWORD access;
    DWORD share;
    DWORD creation;
    DWORD attributes;
};

OpenParameters ParametersFor(uint32_t mode)
{
    OpenParameters p;
    p.share = ((mode & kTQFileShareRead) ? FILE_SHARE_READ : 0) | ((mode & kTQFileShareWrite) ? FILE_SHARE_WRITE : 0);
    if (mode & kTQFileDirectory) {
        p.access = GENERIC_READ | ((mode & kTQFileWrite) ? GENERIC_WRITE : 0);
        p.share = FILE_SHARE_READ;
        p.creation = OPEN_EXISTING;
        p.attributes = FILE_FLAG_BACKUP_SEMANTICS;
    } else if (mode & kTQFileWrite) {
        p.access = GENERIC_WRITE;
        if (mode & kTQFileCreateNew) {
            p.creation = CREATE_NEW;
        } else {
            p.creation = (mode & kTQFileAppend) ? OPEN_ALWAYS : CREATE_ALWAYS;
        }
        p.attributes = FILE_ATTRIBUTE_NORMAL;
    } else {
        p.access = GENERIC_READ;
        p.creation = OPEN_EXISTING;
        p.attributes = FILE_ATTRIBUTE_NORMAL;
    }
    return p;
}

// A zero-terminated copy of a string's view for a Windows call.
TQString Terminated(const TQString& text)
{
    TQString copy(text);
    copy.NullTerminate();
    return copy;
}

} // namespace

// ---------------------------------------------------------------------------
// TQWin32File
// ---------------------------------------------------------------------------

TQWin32File::TQWin32File() : handle_(INVALID_HANDLE_VALUE), rangeStart_(-1), rangeEnd_(-1) {}

TQWin32File::~TQWin32File()
{
    Close(true);
}

bool TQWin32File::Open(const char* path, uint32_t mode, int32_t bufferSize)
{
    Close(true);
    if (!path) return false;
    const OpenParameters p = ParametersFor(mode);
    HANDLE h = CreateFileA(path, p.access, p.share, nullptr, p.creation, p.attributes, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    return OpenHandle(h, mode, bufferSize);
}

bool TQWin32File::OpenW(const WCHAR* path, uint32_t mode, int32_t bufferSize)
{
    Close(true);
    if (!path) return false;
    const OpenParameters p = ParametersFor(mode);
    HANDLE h = CreateFileW(path, p.access, p.share, nullptr, p.creation, p.attributes, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    return OpenHandle(h, mode, bufferSize);
}

bool TQWin32File::OpenHandle(HANDLE handle, uint32_t mode, int32_t bufferSize)
{
    handle_ = handle;
    rangeStart_ = -1;
    rangeEnd_ = -1;
    readStatus_ = true;
    if (mode & kTQFileDirectory) {
        flags_ = mode;
        size_ = 0;
        position_ = 0;
        return true;
    }
    if (bufferSize < 1) bufferSize = kDefaultBufferSize;
    HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, static_cast<SIZE_T>(bufferSize));
    LARGE_INTEGER fileSize;
    if (!block || !GetFileSizeEx(handle, &fileSize)) {
        if (block) GlobalFree(block);
        CloseHandle(handle);
        handle_ = INVALID_HANDLE_VALUE;
        return false;
    }
    bufferStart_ = static_cast<uint8_t*>(block);
    bufferSize_ = bufferSize;
    requestedSize_ = bufferSize;
    bufferPointer_ = bufferStart_;
    bufferCount_ = 0;
    flags_ = mode;
    size_ = fileSize.QuadPart;
    position_ = 0;
    if ((mode & kTQFileWrite) && (mode & kTQFileAppend)) {
        if (!SetFilePointerTo(size_)) {
            Close(true);
            return false;
        }
        position_ = size_;
    }
    return true;
}

bool TQWin32File::Close(bool force)
{
    if (handle_ == INVALID_HANDLE_VALUE && !bufferStart_) {
        ResetState();
        return true;
    }
    if ((flags_ & kTQFileWrite) && !(flags_ & kTQFileDirectory) && (writeFailed_ || !Flush()) && !force)
        return false;
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    if (bufferStart_) GlobalFree(static_cast<HGLOBAL>(bufferStart_));
    bufferStart_ = nullptr;
    bufferSize_ = 0;
    ResetState();
    return true;
}

int64_t TQWin32File::FilePointer()
{
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    LARGE_INTEGER now;
    if (!SetFilePointerEx(handle_, zero, &now, FILE_CURRENT)) return -1;
    return now.QuadPart;
}

bool TQWin32File::SetFilePointerTo(int64_t absolute)
{
    LARGE_INTEGER to;
    to.QuadPart = absolute;
    return SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN) != 0;
}

bool TQWin32File::SetReadRange(int64_t offset, int64_t length)
{
    if ((flags_ & (kTQFileWrite | kTQFileDirectory)) || !bufferStart_ || length < 0) return false;
    if (!Seek(offset, kTQSeekCurrent)) return false;
    const int64_t pointer = FilePointer();
    if (pointer < 0) return false;
    // Restart reading exactly at the range start, so that nothing buffered
    // from beyond its end can be delivered.
    const int64_t start = pointer - bufferCount_;
    if (!SetFilePointerTo(start)) return false;
    bufferPointer_ = bufferStart_;
    bufferCount_ = 0;
    rangeStart_ = start;
    rangeEnd_ = start + length;
    size_ = length;
    position_ = 0;
    return true;
}

bool TQWin32File::GetFileTime(FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite)
{
    if (handle_ == INVALID_HANDLE_VALUE) return false;
    return ::GetFileTime(handle_, creation, lastAccess, lastWrite) != 0;
}

bool TQWin32File::SetFileTime(const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite)
{
    if (handle_ == INVALID_HANDLE_VALUE) return false;
    return ::SetFileTime(handle_, creation, lastAccess, lastWrite) != 0;
}

int64_t TQWin32File::Tell()
{
    if ((flags_ & kTQFileDirectory) || handle_ == INVALID_HANDLE_VALUE) return 0;
    const int64_t pointer = FilePointer();
    if (pointer < 0) return -1;
    if (flags_ & kTQFileWrite) return pointer + (bufferPointer_ - bufferStart_);
    const int64_t absolute = pointer - bufferCount_;
    return HasRange() ? absolute - rangeStart_ : absolute;
}

bool TQWin32File::Seek(int64_t offset, int32_t origin)
{
    if ((flags_ & kTQFileDirectory) || handle_ == INVALID_HANDLE_VALUE || !bufferStart_) return false;
    const bool writing = (flags_ & kTQFileWrite) != 0;
    if (writing && !Flush()) return false;
    int64_t target;
    if (origin == kTQSeekSet) {
        target = HasRange() ? rangeStart_ + offset : offset;
    } else if (origin == kTQSeekEnd) {
        if (HasRange()) {
            target = rangeEnd_ + offset;
        } else {
            LARGE_INTEGER end;
            if (!GetFileSizeEx(handle_, &end)) return false;
            target = end.QuadPart + offset;
        }
    } else if (origin == kTQSeekCurrent) {
        const int64_t now = Tell();
        if (now < 0) return false;
        target = (HasRange() ? rangeStart_ : 0) + now + offset;
    } else {
        return false;
    }
    if (target < 0) return false;
    if (HasRange() && (target < rangeStart_ || target > rangeEnd_)) return false;
    if (origin == kTQSeekCurrent && !writing) {
        // The buffer holds the bytes just before the file pointer, from the
        // buffer start to the end of the waiting bytes.
        const int64_t pointer = FilePointer();
        if (pointer < 0) return false;
        const int64_t filled = (bufferPointer_ - bufferStart_) + bufferCount_;
        const int64_t first = pointer - filled;
        if (target >= first && target <= pointer) {
            bufferPointer_ = bufferStart_ + (target - first);
            bufferCount_ = static_cast<int32_t>(pointer - target);
            return true;
        }
    }
    if (!SetFilePointerTo(target)) return false;
    bufferPointer_ = bufferStart_;
    bufferCount_ = 0;
    position_ = HasRange() ? target - rangeStart_ : target;
    return true;
}

int32_t TQWin32File::FillBuffer()
{
    if ((flags_ & (kTQFileDirectory | kTQFileWrite)) || handle_ == INVALID_HANDLE_VALUE || !bufferStart_) return -1;
    DWORD want = static_cast<DWORD>(bufferSize_);
    if (HasRange()) {
        // Never read past the range end.
        const int64_t pointer = FilePointer();
        if (pointer < 0) return -1;
        const int64_t left = rangeEnd_ - pointer;
        if (left <= 0) {
            bufferPointer_ = bufferStart_;
            bufferCount_ = 0;
            return 0;
        }
        if (left < static_cast<int64_t>(want)) want = static_cast<DWORD>(left);
    }
    DWORD got = 0;
    if (!ReadFile(handle_, bufferStart_, want, &got, nullptr)) return -1;
    bufferPointer_ = bufferStart_;
    bufferCount_ = static_cast<int32_t>(got);
    return got > 0 ? 1 : 0;
}

bool TQWin32File::Flush()
{
    if ((flags_ & kTQFileDirectory) || handle_ == INVALID_HANDLE_VALUE) return false;
    if (!(flags_ & kTQFileWrite)) return true;
    const DWORD pending = static_cast<DWORD>(bufferPointer_ - bufferStart_);
    if (pending == 0) return true;
    DWORD written = 0;
    const BOOL ok = ::WriteFile(handle_, bufferStart_, pending, &written, nullptr);
    if (written > pending) written = pending;
    if (!ok || written < pending) {
        // Keep exactly the bytes that did not reach the file.
        memmove(bufferStart_, bufferStart_ + written, pending - written);
        bufferPointer_ = bufferStart_ + (pending - written);
        return false;
    }
    bufferPointer_ = bufferStart_;
    return true;
}

bool TQWin32File::FlushToDisk()
{
    return !writeFailed_ && Flush() && FlushFileBuffers(handle_) != 0;
}

TQWin32File* OpenWin32File(const char* path, uint32_t mode)
{
    TQWin32File* file = new (std::nothrow) TQWin32File;
    if (!file) return nullptr;
    if (!file->Open(path, mode, kDefaultBufferSize)) {
        delete file;
        return nullptr;
    }
    return file;
}

// ---------------------------------------------------------------------------
// Temporary files and replacement
// ---------------------------------------------------------------------------

void SetTempFileTickSource(TQTickSource source)
{
    g_tickSource = source;
}

void SetReplaceFileFunction(TQMoveFileFunction function)
{
    g_moveFile = function;
}

namespace {

// The longest ANSI path the system opens (MAX_PATH with its terminator).
const int32_t kLongestPath = MAX_PATH - 1;

// The temporary name of attempt number beside path: "<path>.tmp.%08x" when
// that fits the longest path; else, in the same folder, "%08x.tmp" or as
// many hex digits of the number as the folder leaves room for (at least
// one: the target's own name is that long).
TQString TempNameCandidate(const TQString& path, uint32_t number)
{
    if (path.length + 13 <= kLongestPath) return FormatString("%.*s.tmp.%08x", path.length, path.data, number);
    // The folder part ends after the last separator, found from the start
    // so that a second byte of 0x5C is never taken for one.
    int32_t folder = 0;
    for (int32_t i = 0; i < path.length; ++i) {
        const char c = path.data[i];
        if (IsShiftJisLeadByte(static_cast<uint8_t>(c)) && i + 1 < path.length) {
            ++i;
        } else if (c == '\\' || c == '/' || c == ':') {
            folder = i + 1;
        }
    }
    const int32_t room = kLongestPath - folder;
    if (room >= 12) return FormatString("%.*s%08x.tmp", folder, path.data, number);
    if (room < 1) return TQString();
    const uint32_t digits = static_cast<uint32_t>(room > 8 ? 8 : room);
    const uint32_t mask = digits >= 8 ? 0xFFFFFFFFu : (1u << (4 * digits)) - 1u;
    return FormatString("%.*s%0*x", folder, path.data, static_cast<int>(digits), number & mask);
}

} // namespace

TQWin32File* OpenTempFile(const TQString& path, TQString* name)
{
    if (!path.data || path.length <= 0) return nullptr;
    uint32_t number = g_tickSource ? g_tickSource() : GetTickCount();
    for (int32_t attempt = 0; attempt < 10; ++attempt, ++number) {
        TQString candidate = TempNameCandidate(path, number);
        if (candidate.IsEmpty() || !candidate.NullTerminate()) return nullptr;
        TQWin32File* file = new (std::nothrow) TQWin32File;
        if (!file) return nullptr;
        // CREATE_NEW: the name is taken atomically, never an existing file.
        if (file->Open(candidate.data, kTQFileWrite | kTQFileCreateNew, kDefaultBufferSize)) {
            if (name) *name = candidate;
            return file;
        }
        const DWORD error = GetLastError();
        delete file;
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return nullptr;
    }
    return nullptr;
}

TQString MakeTempFileName(const TQString& path)
{
    TQString name;
    TQWin32File* file = OpenTempFile(path, &name);
    if (!file) return TQString();
    file->Close(true);
    delete file;
    return name;
}

bool TQWin32ReplaceFile(const TQString& target, const TQString& temp)
{
    const TQString to = Terminated(target);
    const TQString from = Terminated(temp);
    if (!to.data || !from.data) return false;
    const DWORD attributes = GetFileAttributesA(to.data);
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    TQMoveFileFunction move = g_moveFile ? g_moveFile : SystemMoveFile;
    // One step: the target keeps its old content unless the new one is in.
    if (move(from.data, to.data, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    const DWORD error = GetLastError();
    if (exists) {
        WriteLog("[TQWin32ReplaceFile]delete failure:%08x\n", static_cast<unsigned int>(error));
        DeleteFileA(from.data);
    }
    return false;
}

// ---------------------------------------------------------------------------
// Folders
// ---------------------------------------------------------------------------

namespace {

// "a\\b" into a kPathBuffer array; false when it would not fit.
bool JoinPath(char* out, const char* folder, const char* name)
{
    const size_t a = strlen(folder);
    const size_t b = strlen(name);
    if (a + 1 + b + 1 > static_cast<size_t>(kPathBuffer)) return false;
    memcpy(out, folder, a);
    out[a] = '\\';
    memcpy(out + a + 1, name, b + 1);
    return true;
}

} // namespace

bool ListFilesRecursive(TQArray<TQString>* list, const char* folder)
{
    if (!list || !folder) return false;
    char pattern[kPathBuffer];
    if (!JoinPath(pattern, folder, "*.*")) return true; // cannot be opened
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return true;
    bool ok = true;
    do {
        const char* name = found.cFileName;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        char full[kPathBuffer];
        if (!JoinPath(full, folder, name)) continue; // beyond the path limit
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!ListFilesRecursive(list, full)) {
                ok = false;
                break;
            }
        } else {
            list->Add(TQString(full));
        }
    } while (FindNextFileA(search, &found));
    if (ok && GetLastError() != ERROR_NO_MORE_FILES) ok = false;
    FindClose(search);
    return ok;
}

bool CreateFolderTree(const TQString& path)
{
    const TQString folder = Terminated(RemoveTrailingBackslash(path));
    if (!folder.data || folder.length <= 0) return false;
    const DWORD attributes = GetFileAttributesA(folder.data);
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (CreateDirectoryA(folder.data, nullptr)) return true;
    const TQString parent = GetParentPath(folder);
    if (parent.length > 0 && parent.length < folder.length) CreateFolderTree(parent);
    if (CreateDirectoryA(folder.data, nullptr)) return true;
    // Somebody else may have made it in between.
    const DWORD now = GetFileAttributesA(folder.data);
    return now != INVALID_FILE_ATTRIBUTES && (now & FILE_ATTRIBUTE_DIRECTORY);
}

bool CreateFolderTree(const char* path)
{
    return path && CreateFolderTree(TQString(path));
}

bool CopyFileWithFolder(const char* target, const char* source)
{
    if (!target || !source) return false;
    const TQString folder = RemoveTrailingBackslash(GetPathDirectory(TQString(target)));
    const bool bareDrive = folder.length == 2 && folder.data[1] == ':';
    if (folder.length > 0 && !bareDrive && !CreateFolderTree(folder)) return false;
    if (!CopyFileA(source, target, FALSE)) return false;
    const DWORD attributes = GetFileAttributesA(target);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetFileAttributesA(target, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    }
    return true;
}

// ---------------------------------------------------------------------------
// Paths of the program
// ---------------------------------------------------------------------------

TQString GetFullPath(const TQString& path)
{
    const TQString text = Terminated(path);
    if (!text.data) return path;
    char* full = _fullpath(nullptr, text.data, 0);
    if (!full) return path;
    TQString result(full);
    free(full);
    return result;
}

TQString QueryPath(TQPathGetter getter)
{
    if (!getter) return TQString();
    int32_t size = kPathBuffer;
    for (int32_t call = 0; call < 4; ++call, size += 2) {
        char* buffer = new (std::nothrow) char[static_cast<size_t>(size)]();
        if (!buffer) return TQString();
        if (getter(buffer, size)) {
            buffer[size - 1] = 0;
            TQString result(buffer);
            delete[] buffer;
            return result;
        }
        delete[] buffer;
    }
    return TQString();
}

bool GetModulePath(char* buffer, int32_t size)
{
    if (!buffer || size < 1) return false;
    const DWORD n = GetModuleFileNameA(nullptr, buffer, static_cast<DWORD>(size));
    return n > 0 && n < static_cast<DWORD>(size);
}

bool GetModuleDirectory(char* buffer, int32_t size)
{
    if (!GetModulePath(buffer, size)) return false;
    CopyPathDirectory(nullptr, buffer);
    return AddTrailingBackslashInPlace(buffer, size);
}

bool GetTempDirectory(char* buffer, int32_t size)
{
    if (!buffer || size < 1) return false;
    const DWORD n = GetTempPathA(static_cast<DWORD>(size), buffer);
    if (n == 0 || n >= static_cast<DWORD>(size)) return false;
    return AddTrailingBackslashInPlace(buffer, size);
}

bool GetCommandLineArgument(char* buffer)
{
    if (!buffer) return false;
    buffer[0] = 0;
    const char* line = GetCommandLineA();
    if (!line) return false;
    // The program path may be longer than a path buffer: skip it through a
    // buffer as long as the whole line, so that no part of it is taken for
    // the argument.
    const size_t length = strlen(line);
    char* program = new (std::nothrow) char[length + 1];
    if (!program) return false;
    const char* rest = ReadToken(program, static_cast<int32_t>(length + 1), line, nullptr, true, true);
    delete[] program;
    if (!rest) return false;
    return ReadToken(buffer, kPathBuffer, rest, nullptr, true, true) != nullptr;
}
