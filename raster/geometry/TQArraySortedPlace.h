// The place of a sorted insertion, shared by the array instances that keep
// their elements sorted by a key.
#pragma once

#include <stdint.h>

namespace tqsorted {

// Where a value whose key is not below the first key and below the last
// one goes, starting from an interpolated guess (1 .. count - 1): after
// every element whose key is less than or equal to it.
template <typename Key>
inline int32_t WalkToPlace(const Key& keyAt, double key, int32_t count, int32_t guess)
{
    if (keyAt(guess) > key) {
        int32_t i = guess - 1;
        while (i > 0 && keyAt(i) > key) --i;
        return i + 1;
    }
    int32_t i = guess + 1;
    while (i < count - 1 && keyAt(i) <= key) ++i;
    return i;
}

} // namespace tqsorted
