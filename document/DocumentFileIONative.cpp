// Native stand-in of the document files (the Windows build uses
// TQWin32File and TQSafeSave, DocumentFileIOWin32.cpp): a buffered stdio
// stream and a temporary-file-and-rename save. Only the tests run on it.
#include "document/DocumentFileIO.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <new>
#include <string>

namespace {

// The value stays set for later saves, so a test that installs a function has to pass null
// afterwards to get rename() back.
DocumentReplaceFunction g_replace = nullptr;

// The Shift-JIS path with every '\\' that starts a character as '/'.
std::string NativePath(const TQString& path)
{
    std::string result;
    if (!path.data || path.length <= 0) return result;
    result.assign(path.data, static_cast<size_t>(path.length));
    for (int32_t i = 0; i < path.length; ++i) {
        // The second byte of a double-byte Shift-JIS character can also be 0x5C, as in 0x95 0x5C,
        // and has to stay. Both separators are one byte long, so i fits the copy and the original
        // alike.
        if (path.IsCharAt(i, '\\')) result[static_cast<size_t>(i)] = '/';
    }
    return result;
}

// When writing, the bytes from bufferStart_ to bufferPointer_ still wait for fwrite; when reading,
// bufferCount_ is the number of fetched bytes not yet taken. Tell, Seek and Flush rest on these
// two facts.
class NativeDocumentFile : public TQFile {
public:
    ~NativeDocumentFile() override { Close(true); }

    bool Open(const std::string& path, bool write)
    {
        file_ = fopen(path.c_str(), write ? "wbx" : "rb");  // "x": never an existing file
        if (!file_) return false;
        int64_t size = 0;
        if (!write) {
            struct stat st;
            if (fstat(fileno(file_), &st) != 0) return false;
            size = static_cast<int64_t>(st.st_size);
        }
        bufferStart_ = buffer_;
        bufferSize_ = static_cast<int32_t>(sizeof buffer_);
        requestedSize_ = bufferSize_;
        bufferPointer_ = buffer_;
        bufferCount_ = 0;
        flags_ = write ? kTQFileWrite : 0;
        size_ = size;
        position_ = 0;
        readStatus_ = true;
        return true;
    }

    // Without force, a failed Flush leaves the file open with its pending bytes. With force the
    // file is closed anyway, and just the false result tells of the loss. A second call finds
    // file_ null and answers true.
    bool Close(bool force) override
    {
        bool ok = true;
        if (file_) {
            if ((flags_ & kTQFileWrite) && !Flush()) {
                if (!force) return false;
                ok = false;
            }
            if (fclose(file_) != 0) ok = false;
            file_ = nullptr;
        }
        ResetState();
        bufferStart_ = bufferPointer_ = nullptr;
        bufferSize_ = 0;
        return ok;
    }

    int32_t FillBuffer() override
    {
        if (!file_ || (flags_ & kTQFileWrite)) return -1;
        const size_t got = fread(buffer_, 1, sizeof buffer_, file_);
        bufferPointer_ = buffer_;
        bufferCount_ = static_cast<int32_t>(got);
        if (got > 0) return 1;
        return ferror(file_) ? -1 : 0;
    }

    int64_t Tell() override
    {
        if (!file_) return 0;
        const int64_t at = static_cast<int64_t>(ftello(file_));
        // The stdio position runs ahead of a reader and behind a writer. With 8192 bytes fetched
        // and 8000 not yet taken, the reader is at 192; with 8192 bytes written and 100 pending,
        // the writer is at 8292.
        return (flags_ & kTQFileWrite) ? at + (bufferPointer_ - bufferStart_) : at - bufferCount_;
    }

    // Reading files only (the container reader rewinds plain data).
    bool Seek(int64_t offset, int32_t origin) override
    {
        if (!file_ || (flags_ & kTQFileWrite)) return false;
        int64_t target = offset;
        if (origin == kTQSeekCurrent) target += Tell();
        if (origin == kTQSeekEnd) target += size_;
        if (target < 0) target = 0;
        if (fseeko(file_, static_cast<off_t>(target), SEEK_SET) != 0) return false;
        // The buffered bytes belong to the old position; a count of 0 makes the next read fetch
        // new ones.
        bufferPointer_ = buffer_;
        bufferCount_ = 0;
        return true;
    }

    bool Flush() override
    {
        if (!file_) return false;
        if (!(flags_ & kTQFileWrite)) return true;
        const size_t pending = static_cast<size_t>(bufferPointer_ - bufferStart_);
        // This hands the bytes to stdio, not to the disk, so a write error may first show in the
        // fclose of Close.
        if (pending > 0 && fwrite(bufferStart_, 1, pending, file_) != pending) return false;
        bufferPointer_ = bufferStart_;
        return true;
    }

private:
    FILE* file_ = nullptr;
    uint8_t buffer_[8192];
};

bool WriteAll(FILE* file, const void* bytes, int64_t count)
{
    const uint8_t* next = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        // At most 1 GiB goes out per call: 2.5 GiB are written as 1, 1 and 0.5. A count of 0 skips
        // the loop and succeeds, which allows an empty file.
        const size_t piece = count > (1 << 30) ? size_t(1) << 30 : static_cast<size_t>(count);
        if (fwrite(next, 1, piece, file) != piece) return false;
        next += piece;
        count -= static_cast<int64_t>(piece);
    }
    return true;
}

} // namespace

TQFile* OpenDocumentFile(const TQString& path, bool write, bool* nameTaken)
{
    if (nameTaken) *nameTaken = false;
    const std::string p = NativePath(path);
    if (p.empty()) return nullptr;
    NativeDocumentFile* file = new (std::nothrow) NativeDocumentFile;
    if (!file) return nullptr;
    errno = 0;
    if (!file->Open(p, write)) {
        // errno is read before the delete, which could change it.
        if (write && nameTaken) *nameTaken = errno == EEXIST;
        delete file;
        return nullptr;
    }
    return file;
}

bool DeleteDocumentFile(const TQString& path)
{
    const std::string p = NativePath(path);
    return !p.empty() && unlink(p.c_str()) == 0;
}

bool DocumentPathExists(const TQString& path)
{
    const std::string p = NativePath(path);
    struct stat st;
    return !p.empty() && stat(p.c_str(), &st) == 0;
}

bool SaveDocumentFileSafely(const TQString& target, const void* bytes, int64_t count)
{
    const std::string to = NativePath(target);
    if (to.empty() || count < 0 || (count > 0 && !bytes)) return false;
    // A fresh name: "x" never opens a file that exists already.
    uint32_t number = static_cast<uint32_t>(time(nullptr)) ^ (static_cast<uint32_t>(getpid()) << 12);
    std::string temp;
    FILE* file = nullptr;
    // A leftover temporary file costs one attempt, since the next one takes the following number.
    // After ten taken names the save fails.
    for (int32_t attempt = 0; attempt < 10 && !file; ++attempt, ++number) {
        char suffix[32];
        snprintf(suffix, sizeof suffix, ".tmp.%08x", number);
        temp = to + suffix;
        file = fopen(temp.c_str(), "wbx");
        // Another name would not help against a missing folder or a refused permission.
        if (!file && errno != EEXIST) break;
    }
    if (!file) return false;
    // The order matters: stdio's buffer goes to the system, then the system's to the disk, and
    // both before the rename. Otherwise a crash could leave the target's name on a file with
    // missing content.
    bool ok = WriteAll(file, bytes, count) && fflush(file) == 0 && fsync(fileno(file)) == 0;
    if (fclose(file) != 0) ok = false;
    // The temporary file lies in the target's folder, so rename stays on one file system and can
    // replace the target in one step.
    if (ok) ok = g_replace ? g_replace(temp.c_str(), to.c_str()) : rename(temp.c_str(), to.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

void SetDocumentReplaceFunction(DocumentReplaceFunction function)
{
    g_replace = function;
}
