// Position, search and sort algorithms shared by the VM value arrays
// (VMValueArray.cpp) and the VM class arrays (VMClassArray.h).
//
// Each algorithm sees the array only through a count and a function that
// answers the key of the entry at an index, so both array families (and
// every key kind: unsigned and signed 32-bit keys and 64-bit keys carried
// as int64, double keys as double) run the same code.
//
// Sorted insertion and the interpolation search start from a guess
// interpolated between the first and the last key and scan from there; the
// scan alone decides the answer, so a poor guess (keys bunched together,
// or spread over the whole 64-bit range) costs time, never correctness.
#pragma once

#include <stdint.h>

namespace vmarray {

// The interpolated guess of where key k lies among count entries whose
// first and last keys are f and l, clamped to 1 .. count - 1. The 64-bit
// arithmetic wraps as the machine does instead of overflowing (for 32-bit
// keys it never wraps: |k - f| < 2^32 and count < 2^31).
inline int32_t GuessIndex(int64_t k, int64_t f, int64_t l, int32_t count)
{
    int64_t span = static_cast<int64_t>(static_cast<uint64_t>(l) - static_cast<uint64_t>(f) + 1u);
    if (span <= 0) span = 1;
    const int64_t diff = static_cast<int64_t>(static_cast<uint64_t>(k) - static_cast<uint64_t>(f));
    const int64_t product = static_cast<int64_t>(static_cast<uint64_t>(diff) * static_cast<uint64_t>(count));
    const int64_t g = product / span;
    if (g < 1) return 1;
    if (g > count - 1) return count - 1;
    return static_cast<int32_t>(g);
}

// The same for double keys; a span of at most 1e-6 (or NaN) counts as 1.
inline int32_t GuessIndex(double k, double f, double l, int32_t count)
{
    double span = l - f + 1.0;
    if (!(span > 1e-6)) span = 1.0;
    const double g = (k - f) * static_cast<double>(count) / span;
    if (!(g >= 1.0)) return 1;
    if (g >= static_cast<double>(count - 1)) return count - 1;
    return static_cast<int32_t>(g);
}

// Where a new entry of key k goes in a sorted array.
struct SortedPlace {
    int32_t index;     // the insertion index; count means at the end
    bool scanned;      // the place came from the scan after the guess
    bool equalKey;     // ... and the last key that scan compared equals k
};

// After every entry with an equal key. Ascending: k below the first key
// goes first, k at or above the last key goes last; otherwise the guess g
// is corrected by a scan forward (k >= key g) or backward.
template <typename K, typename KeyAt>
SortedPlace FindSortedPlace(int32_t count, K k, bool ascending, KeyAt keyAt)
{
    if (count <= 0) return SortedPlace{count, false, false};
    const K f = keyAt(0);
    if (ascending ? k < f : k > f) return SortedPlace{0, false, false};
    if (count == 1) return SortedPlace{count, false, false};
    const K l = keyAt(count - 1);
    if (ascending ? k >= l : k <= l) return SortedPlace{count, false, false};
    if (count == 2) return SortedPlace{1, false, false};

    const int32_t g = GuessIndex(k, f, l, count);
    K last = keyAt(g);
    if (ascending ? k >= last : k <= last) {
        for (int32_t j = g + 1; j <= count - 2; ++j) {
            last = keyAt(j);
            if (ascending ? last > k : last < k) return SortedPlace{j, true, last == k};
        }
        return SortedPlace{count - 1, true, last == k};
    }
    for (int32_t j = g - 1; j >= 1; --j) {
        last = keyAt(j);
        if (ascending ? last <= k : last >= k) return SortedPlace{j + 1, true, last == k};
    }
    return SortedPlace{1, true, last == k};
}

// Interpolation search: an index whose key equals k, or -1 (empty array, k
// outside the first .. last keys, or the scan passes k's place).
template <typename K, typename KeyAt>
int32_t FindSortedIndex(int32_t count, K k, bool ascending, KeyAt keyAt)
{
    if (count <= 0) return -1;
    const K f = keyAt(0);
    if (count == 1) return f == k ? 0 : -1;
    const K l = keyAt(count - 1);
    if (ascending ? (k < f || k > l) : (k > f || k < l)) return -1;
    const int32_t g = GuessIndex(k, f, l, count);
    const K kg = keyAt(g);
    if (kg == k) return g;
    if (ascending ? kg < k : kg > k) {
        for (int32_t j = g + 1; j < count; ++j) {
            const K kj = keyAt(j);
            if (kj == k) return j;
            if (ascending ? kj > k : kj < k) return -1;
        }
        return -1;
    }
    for (int32_t j = g - 1; j >= 0; --j) {
        const K kj = keyAt(j);
        if (kj == k) return j;
        if (ascending ? kj < k : kj > k) return -1;
    }
    return -1;
}

// Binary search on [0, count - 1] after testing both ends.
template <typename K, typename KeyAt>
int32_t BinarySearchIndex(int32_t count, K k, bool ascending, KeyAt keyAt)
{
    if (count <= 0) return -1;
    const K f = keyAt(0);
    if (f == k) return 0;
    if (count == 1) return -1;
    if (ascending ? k < f : k > f) return -1;
    const K l = keyAt(count - 1);
    if (l == k) return count - 1;
    if (count == 2) return -1;
    if (ascending ? k > l : k < l) return -1;
    int32_t lo = 0;
    int32_t hi = count - 1;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const K km = keyAt(mid);
        if (km == k) return mid;
        if (ascending ? km < k : km > k)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

// Selection sort of the entries from .. to: for each place c the best of
// c .. to is swapped into it. replaces (best, j) answers whether entry j
// beats the current best. Not stable; allocates nothing. True when
// something moved.
template <typename Replaces, typename SwapAt>
bool SelectionSort(int32_t from, int32_t to, Replaces replaces, SwapAt swapAt)
{
    bool moved = false;
    for (int32_t c = from; c < to; ++c) {
        int32_t best = c;
        for (int32_t j = c + 1; j <= to; ++j) {
            if (replaces(best, j)) best = j;
        }
        if (best != c) {
            swapAt(c, best);
            moved = true;
        }
    }
    return moved;
}

} // namespace vmarray
