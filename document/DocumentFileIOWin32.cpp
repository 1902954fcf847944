// Document files on Windows: TQWin32File streams and the class library's
// safe save (see DocumentFileIO.h).
#include "document/DocumentFileIO.h"

#include <new>

#include "core/TQPlatform.h"
#include "core/io/TQSettingsFile.h"
#include "core/io/TQWin32File.h"

namespace {

DocumentReplaceFunction g_replace = nullptr;

// Adapts the two-argument test function to the three-argument form the class library calls; the
// flags are dropped. With no function set it reports a failed replacement.
BOOL ReplaceThroughSeam(const char* from, const char* to, DWORD)
{
    return g_replace && g_replace(from, to) ? TRUE : FALSE;
}

// The path as a zero-terminated Shift-JIS text for the Windows calls.
bool Terminated(TQString& path)
{
    // Terminating may change the string, so callers pass a copy of their own and leave the
    // caller's path alone.
    return path.NullTerminate() && path.data != nullptr && path.length > 0;
}

} // namespace

TQFile* OpenDocumentFile(const TQString& path, bool write, bool* nameTaken)
{
    if (nameTaken) *nameTaken = false;
    TQString p(path);
    if (!Terminated(p)) return nullptr;
    if (!write) return OpenWin32File(p.data, kTQFileShareRead);
    TQWin32File* file = new (std::nothrow) TQWin32File;
    if (!file) return nullptr;
    if (file->Open(p.data, kTQFileWrite | kTQFileCreateNew, 0)) return file;
    // The error code is fetched before the delete, which may make system calls that overwrite it.
    const DWORD error = GetLastError();
    if (nameTaken) *nameTaken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
    delete file;
    return nullptr;
}

bool DeleteDocumentFile(const TQString& path)
{
    TQString p(path);
    return Terminated(p) && DeleteFileA(p.data) != 0;
}

bool DocumentPathExists(const TQString& path)
{
    TQString p(path);
    return Terminated(p) && GetFileAttributesA(p.data) != INVALID_FILE_ATTRIBUTES;
}

bool SaveDocumentFileSafely(const TQString& target, const void* bytes, int64_t count)
{
    if (count < 0 || (count > 0 && !bytes)) return false;
    TQSafeSave save;
    TQFile* file = save.Begin(target);
    if (!file) return false;
    const uint8_t* next = static_cast<const uint8_t*>(bytes);
    int64_t left = count;
    while (left > 0) {
        // Write takes a 32-bit count, so larger data goes in pieces of at most 1 GiB.
        const int32_t piece = left > (1 << 30) ? (1 << 30) : static_cast<int32_t>(left);
        if (!file->Write(next, 0, piece)) {
            // From a successful Begin on, each way out ends in Abandon or Commit.
            save.Abandon();
            return false;
        }
        next += piece;
        left -= piece;
    }
    return save.Commit();
}

void SetDocumentReplaceFunction(DocumentReplaceFunction function)
{
    g_replace = function;
    // The adapter is installed just while there is a function to call. g_replace is set first, so
    // the adapter finds it ready.
    SetReplaceFileFunction(function ? ReplaceThroughSeam : nullptr);
}
