// TQMemoryFile: content in one memory block, owned (growing, zero-filled)
// or borrowed. SaveToFile is in TQMemoryFileWin32.cpp (and a native
// stand-in in TQMemoryFileNative.cpp).
#include "core/io/TQMemoryFile.h"

#include <new>
#include <string.h>

namespace {

const int64_t kMaxBlock = 0x7FFFFFFF;

} // namespace

TQMemoryFile::TQMemoryFile() {}

TQMemoryFile::~TQMemoryFile()
{
    Close(true);
}

bool TQMemoryFile::Close(bool)
{
    if (bufferStart_ && bufferSize_ > 0) GlobalFree(static_cast<HGLOBAL>(bufferStart_));
    bufferStart_ = nullptr;
    bufferSize_ = 0;
    ResetState();
    return true;
}

bool TQMemoryFile::OpenString(const TQString& text)
{
    Close(true);
    name_ = text;
    if (name_.data && name_.length > 0) {
        bufferStart_ = reinterpret_cast<uint8_t*>(name_.data);
        size_ = name_.length;
        bufferCount_ = name_.length;
    }
    bufferPointer_ = bufferStart_;
    readStatus_ = true;
    return true;
}

bool TQMemoryFile::Attach(const void* memory, int32_t offset, int32_t size)
{
    Close(true);
    if (memory && size > 0) {
        // The memory is only read, never written or freed (buffer size 0).
        bufferStart_ = static_cast<uint8_t*>(const_cast<void*>(memory));
        if (offset < 0) offset = 0;
        if (offset > size) offset = size;
        size_ = size;
        position_ = offset;
        bufferPointer_ = bufferStart_ + offset;
        bufferCount_ = size - offset;
    }
    readStatus_ = true;
    return true;
}

bool TQMemoryFile::Create(int32_t growStep, bool presized)
{
    Close(true);
    if (growStep < 1) return false;
    HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, static_cast<SIZE_T>(growStep));
    if (!block) return false;
    bufferStart_ = static_cast<uint8_t*>(block);
    bufferSize_ = growStep;
    requestedSize_ = growStep;
    bufferPointer_ = bufferStart_;
    bufferCount_ = 0;
    position_ = 0;
    size_ = presized ? growStep : 0;
    flags_ = kTQFileWrite;
    readStatus_ = true;
    return true;
}

bool TQMemoryFile::Grow(int32_t bytes)
{
    if (bufferStart_ && bufferSize_ == 0) return false; // borrowed memory
    if (bytes <= 0) return true;
    const int64_t step = requestedSize_ > 0 ? requestedSize_ : 1;
    const int64_t rounded = (bytes + step - 1) - ((bytes + step - 1) % step);
    const int64_t capacity = static_cast<int64_t>(bufferSize_) + rounded;
    if (capacity > kMaxBlock) return false;
    const int64_t offset = bufferStart_ ? bufferPointer_ - bufferStart_ : 0;
    HGLOBAL block;
    if (bufferStart_) {
        block = GlobalReAlloc(static_cast<HGLOBAL>(bufferStart_), static_cast<SIZE_T>(capacity),
                              GMEM_MOVEABLE | GMEM_ZEROINIT);
    } else {
        block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, static_cast<SIZE_T>(capacity));
    }
    if (!block) return false;
    bufferStart_ = static_cast<uint8_t*>(block);
    bufferSize_ = static_cast<int32_t>(capacity);
    bufferPointer_ = bufferStart_ + offset;
    return true;
}

bool TQMemoryFile::SetSize(int64_t size)
{
    if (!(flags_ & kTQFileWrite) || size < 0 || size > kMaxBlock) return false;
    const int64_t previous = Tell();
    if (!Seek(size, kTQSeekSet)) return false;
    // Keep the bytes behind the content zero, so that a later seek past the
    // end reads zeros and not the old content.
    if (size < size_) memset(bufferStart_ + size, 0, static_cast<size_t>(size_ - size));
    size_ = size;
    return Seek(previous > size ? size : previous, kTQSeekSet);
}

bool TQMemoryFile::Write(const void* buffer, int32_t position, int32_t count)
{
    if (!(flags_ & kTQFileWrite) || !bufferStart_ || count < 0) return false;
    if (count == 0) return true;
    if (!buffer) return false;
    const uint8_t* src = static_cast<const uint8_t*>(buffer) + position;
    int32_t done = 0;
    while (done < count) {
        int64_t offset = bufferPointer_ - bufferStart_;
        if (offset >= bufferSize_) {
            if (!Grow(count - done)) {
                bufferCount_ = static_cast<int32_t>(size_ - offset);
                writeFailed_ = true;  // part of the bytes are in: the content has a hole
                return false;
            }
            offset = bufferPointer_ - bufferStart_;
        }
        const int64_t room = bufferSize_ - offset;
        const int32_t n = room < count - done ? static_cast<int32_t>(room) : count - done;
        memcpy(bufferPointer_, src + done, static_cast<size_t>(n));
        bufferPointer_ += n;
        done += n;
        position_ = offset + n;
        if (position_ > size_) size_ = position_;
    }
    bufferCount_ = static_cast<int32_t>(size_ - position_);
    return true;
}

int64_t TQMemoryFile::Tell()
{
    return bufferStart_ ? bufferPointer_ - bufferStart_ : 0;
}

bool TQMemoryFile::Seek(int64_t offset, int32_t origin)
{
    if (!bufferStart_) return false;
    int64_t target = Tell();
    if (origin == kTQSeekSet) {
        target = offset;
    } else if (origin == kTQSeekCurrent) {
        target += offset;
    } else if (origin == kTQSeekEnd) {
        target = size_ + offset;
    }
    if (target < 0) target = 0;
    if (target > size_) {
        if (flags_ & kTQFileWrite) {
            if (target > kMaxBlock) return false;
            if (target > bufferSize_ && !Grow(static_cast<int32_t>(target - bufferSize_))) return false;
            size_ = target;
        } else {
            target = size_;
        }
    }
    bufferPointer_ = bufferStart_ + target;
    position_ = target;
    bufferCount_ = static_cast<int32_t>(size_ - target);
    return true;
}

int32_t TQMemoryFile::FillBuffer()
{
    return 0;
}

bool TQMemoryFile::Flush()
{
    return true;
}

TQMemoryFile* OpenMemoryFile(const TQString& text)
{
    TQMemoryFile* file = new (std::nothrow) TQMemoryFile;
    if (file && !file->OpenString(text)) {
        delete file;
        return nullptr;
    }
    return file;
}
