// Small helpers of the path records' readers and writers (paths/ only).
#pragma once

#include <stdint.h>
#include <string.h>

#include "core/io/TQFile.h"
#include "core/io/TQInflate.h"

namespace pathrecord {

// Bytes the stream can still deliver.
inline int64_t Remaining(TQInflate* stream)
{
    return stream->GetSize() - stream->GetTotalRead();
}

inline bool ReadBytes(TQInflate* stream, void* buffer, int32_t count)
{
    return stream->Read(buffer, 0, count) == count;
}

inline bool ReadInt32(TQInflate* stream, int32_t& value)
{
    uint8_t b[4];
    if (!ReadBytes(stream, b, 4)) return false;
    value = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                 (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
    return true;
}

inline bool ReadFloat(TQInflate* stream, float& value)
{
    int32_t bits = 0;
    if (!ReadInt32(stream, bits)) return false;
    memcpy(&value, &bits, 4);
    return true;
}

// A stream that keeps nothing and counts the bytes written to it: a record
// is written to it first to learn its length, then for real, so a record
// framed by its length never has to be held in memory.
class CountingFile : public TQFile {
public:
    CountingFile() : count_(0) {}

    bool Write(const void* buffer, int32_t, int32_t count) override
    {
        if (count < 0 || (count > 0 && !buffer)) return false;
        count_ += count;
        return true;
    }
    int64_t GetSize() override { return count_; }
    int64_t GetCount() const { return count_; }

private:
    int64_t count_;
};

} // namespace pathrecord
