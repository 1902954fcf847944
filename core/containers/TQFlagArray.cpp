// Boolean flags in 32-bit words; see TQFlagArray.h.
#include "core/containers/TQFlagArray.h"

TQFlagArray::TQFlagArray() : bitCount(0) {}

TQFlagArray::TQFlagArray(const TQFlagArray& other) : bitCount(0)
{
    Assign(other);
}

TQFlagArray& TQFlagArray::operator=(const TQFlagArray& other)
{
    Assign(other);
    return *this;
}

TQFlagArray::~TQFlagArray() {}

bool TQFlagArray::SetCount(int32_t n)
{
    if (n < 0) return false;
    const int32_t wordCount = static_cast<int32_t>((static_cast<int64_t>(n) + 31) / 32);
    // The count changes only with the words, so that Set and Test never
    // reach past the block.
    if (!words.SetSize(wordCount)) return false;
    bitCount = n;
    return true;
}

void TQFlagArray::Set(int32_t i, bool on)
{
    const uint32_t mask = 1u << (i % 32);
    uint32_t& word = words[i / 32];
    if (on)
        word |= mask;
    else
        word &= ~mask;
}

bool TQFlagArray::Test(int32_t i) const
{
    return (words[i / 32] & (1u << (i % 32))) != 0;
}

bool TQFlagArray::Assign(const TQFlagArray& other)
{
    if (this == &other) return true;
    if (!words.Copy(other.words)) return false;
    bitCount = other.bitCount;
    return true;
}
