// An array of boolean flags packed into 32-bit words.
//
// Flag i lives in word i / 32 at bit i mod 32. Flag indexes are the
// caller's to keep below the count.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"

class TQFlagArray {
public:
    TQFlagArray();
    // A refused block leaves the copy without flags (count 0).
    TQFlagArray(const TQFlagArray& other);
    TQFlagArray& operator=(const TQFlagArray& other);
    virtual ~TQFlagArray();

    // Makes room for n flags ((n + 31) / 32 words): words that come into
    // use are zero, words kept keep their bits. False for a negative n or a
    // refused block; the flags are then unchanged.
    bool SetCount(int32_t n);
    int32_t GetCount() const { return bitCount; }

    void Set(int32_t i, bool on);
    bool Test(int32_t i) const;

    // Copies count and words; false (unchanged) on a refused block.
    bool Assign(const TQFlagArray& other);

    const TQArray<uint32_t>& GetWords() const { return words; }

private:
    int32_t bitCount;
    TQArray<uint32_t> words;
};
