// Helpers shared by the VMString sources (VMString.cpp, VMStringSearch.cpp,
// VMStringFormat.cpp, VMStringSplit.cpp).
#pragma once

#include <stdint.h>
#include <string.h>

#include "core/text/TQString.h"

namespace vmstring {

inline uint8_t ByteAt(const char* p, int32_t i)
{
    return static_cast<uint8_t>(p[i]);
}

// Whether the character starting at i of a text of n bytes is double-byte
// (a lead byte with a second byte inside the text).
inline bool IsDoubleByteAt(const char* p, int32_t n, int32_t i)
{
    return i + 1 < n && IsShiftJisLeadByte(ByteAt(p, i));
}

inline uint8_t FoldAscii(uint8_t b)
{
    return (b >= 'A' && b <= 'Z') ? static_cast<uint8_t>(b + ('a' - 'A')) : b;
}

inline int32_t TextLength(const char* text)
{
    if (!text) return 0;
    const size_t n = strlen(text);
    return n > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(n);
}

// Set membership of the trims and replacements: a zero byte is a member of
// every set; a null set holds nothing else.
inline bool InSetOrZero(uint8_t b, const char* set)
{
    if (b == 0) return true;
    return set && strchr(set, b) != nullptr;
}

// Set membership of the searches: the terminating zero is not a member.
inline bool InSet(uint8_t b, const char* set)
{
    return set && b != 0 && strchr(set, b) != nullptr;
}

// Keeps a buffer alive while an operation reads source bytes that lie in
// it: the extra reference makes the buffer shared, so the operation writes
// into a new buffer and the source bytes stay where they are.
class SourceGuard {
public:
    SourceGuard(TQStringBuffer* buffer, const char* source)
    {
        if (!buffer || !buffer->chars || !source) return;
        const int32_t span = buffer->capacity > buffer->length ? buffer->capacity : buffer->length;
        const uintptr_t start = reinterpret_cast<uintptr_t>(buffer->chars);
        const uintptr_t p = reinterpret_cast<uintptr_t>(source);
        if (p >= start && p < start + static_cast<uintptr_t>(span)) {
            held_ = buffer;
            ++held_->refs;
        }
    }
    ~SourceGuard()
    {
        if (held_) held_->Release();
    }
    SourceGuard(const SourceGuard&) = delete;
    SourceGuard& operator=(const SourceGuard&) = delete;

private:
    TQStringBuffer* held_ = nullptr;
};

// Block sizes of VMString::FormatV (VMStringFormat.cpp). The first block
// for a format of formatLength bytes holding `percents` '%' bytes; the next
// one after a block of `size` bytes proved too small. Both follow the size
// rule (rounded down to 16, below 1024 the next power of two from 16); a
// retry at least doubles, so a long argument costs a logarithmic number of
// tries.
int64_t FormatFirstBlockSize(int64_t formatLength, int64_t percents);
int64_t FormatNextBlockSize(int64_t size, int64_t percents);

} // namespace vmstring
