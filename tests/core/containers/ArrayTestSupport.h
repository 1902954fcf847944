// Helpers of the array tests: an element that counts its live instances and
// has a constructor default, and an array that records (or refuses) its
// block requests.
#pragma once

#include "core/containers/TQArray.h"

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace arraytest {

// A class element: default value -1, counts constructions minus
// destructions in `live`, and scribbles over itself when destroyed so that
// a use after destruction shows as a wrong value.
struct Tracked {
    static inline int live = 0;
    int value;

    Tracked() : value(-1) { ++live; }
    Tracked(int v) : value(v) { ++live; }
    Tracked(const Tracked& other) : value(other.value) { ++live; }
    Tracked& operator=(const Tracked& other)
    {
        value = other.value;
        return *this;
    }
    ~Tracked()
    {
        --live;
        value = -999;
    }
    bool operator==(const Tracked& other) const { return value == other.value; }
};

// A TQArray whose block requests are counted and can be refused.
template <typename T>
class ProbeArray : public TQArray<T> {
public:
    // Empties here so that FreeStorage below still counts the last block.
    ~ProbeArray() override { this->Clear(); }

    int allocations = 0;
    int frees = 0;
    size_t lastBytes = 0;
    bool refuse = false;

    using TQArrayBase<T>::CopyRangeReverse;

protected:
    void* AllocateStorage(size_t bytes) override
    {
        if (refuse) return nullptr;
        ++allocations;
        lastBytes = bytes;
        return TQArray<T>::AllocateStorage(bytes);
    }
    void FreeStorage(void* block) override
    {
        ++frees;
        TQArray<T>::FreeStorage(block);
    }
};

template <typename T, typename A>
int32_t CapacityOf(const TQArrayBase<T, A>& array)
{
    return array.GetStorage() ? array.GetStorage()->capacity : 0;
}

// The values of an int-like array, for comparing with an expected list.
template <typename T, typename A>
std::vector<int> ValuesOf(const TQArrayBase<T, A>& array)
{
    std::vector<int> values;
    for (int32_t i = 0; i < array.GetCount(); ++i) values.push_back(static_cast<int>(array[i]));
    return values;
}

template <typename A>
std::vector<int> ValuesOf(const TQArrayBase<Tracked, A>& array)
{
    std::vector<int> values;
    for (int32_t i = 0; i < array.GetCount(); ++i) values.push_back(array[i].value);
    return values;
}

// Appends 0 .. n-1 (or the given values).
template <typename T, typename A>
void Fill(TQArrayBase<T, A>& array, const std::vector<int>& values)
{
    for (int v : values) array.Add(T(v));
}

} // namespace arraytest
