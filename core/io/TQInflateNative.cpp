// Native stand-in for TQInflate::OpenPath's file (the Windows build opens a
// TQWin32File, TQInflateWin32.cpp): a reading TQFile over stdio.
#include "core/io/TQInflate_p.h"

#include "core/io/TQFile.h"

#include <new>
#include <stdio.h>
#include <sys/types.h>

namespace {

class NativeReadFile : public TQFile {
public:
    ~NativeReadFile() override { Close(true); }

    bool Open(const char* path)
    {
        file_ = fopen(path, "rb");
        if (file_ == nullptr) return false;
        if (fseeko(file_, 0, SEEK_END) != 0) return false;
        const int64_t end = int64_t(ftello(file_));
        if (end < 0 || fseeko(file_, 0, SEEK_SET) != 0) return false;
        bufferStart_ = buffer_;
        bufferSize_ = int32_t(sizeof buffer_);
        requestedSize_ = bufferSize_;
        bufferPointer_ = buffer_;
        bufferCount_ = 0;
        size_ = end;
        readStatus_ = true;
        return true;
    }

    bool Close(bool) override
    {
        if (file_ != nullptr) fclose(file_);
        file_ = nullptr;
        ResetState();
        bufferStart_ = bufferPointer_ = nullptr;
        bufferSize_ = 0;
        return true;
    }

    int32_t FillBuffer() override
    {
        if (file_ == nullptr) return -1;
        const size_t got = fread(buffer_, 1, sizeof buffer_, file_);
        bufferPointer_ = buffer_;
        bufferCount_ = int32_t(got);
        if (got > 0) return 1;
        return ferror(file_) ? -1 : 0;
    }

    int64_t Tell() override
    {
        if (file_ == nullptr) return 0;
        return int64_t(ftello(file_)) - bufferCount_;
    }

    bool Seek(int64_t offset, int32_t origin) override
    {
        if (file_ == nullptr) return false;
        int64_t target = offset;
        if (origin == kTQSeekCurrent) target += Tell();
        if (origin == kTQSeekEnd) target += size_;
        if (target < 0) target = 0;
        if (fseeko(file_, off_t(target), SEEK_SET) != 0) return false;
        bufferPointer_ = buffer_;
        bufferCount_ = 0;
        return true;
    }

private:
    FILE* file_ = nullptr;
    uint8_t buffer_[8192];
};

} // namespace

TQFile* OpenInflateSourceFile(const char* path)
{
    NativeReadFile* file = new (std::nothrow) NativeReadFile;
    if (file == nullptr) return nullptr;
    if (!file->Open(path)) {
        delete file;
        return nullptr;
    }
    return file;
}
