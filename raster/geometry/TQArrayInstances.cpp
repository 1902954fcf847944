// Members of the array instances over geometry records: vertex welding,
// the fill points' near search and the sorted insertion of index lists.
// Each is declared beside its element type; the path and model records' own
// members are defined inline in their headers.
#include <math.h>

#include "raster/geometry/TQArraySortedPlace.h"
#include "raster/geometry/TQPolynomial.h"
#include "raster/geometry/TQVector.h"

// ---------------------------------------------------------------------------
// Model vertices and edges

template <>
int32_t TQArrayBase<TQVector3>::AddUnique(const TQVector3& value)
{
    const float weldTolerance = 1e-4f;
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i) {
        if (storage->data[i].IsNear(value, weldTolerance)) return i;
    }
    return Add(value);
}


// ---------------------------------------------------------------------------
// Path fill vertices

template <>
int32_t TQArrayBase<TQVector2>::FindNear(const TQVector2& point) const
{
    const float tolerance = GetPointTolerance();
    const int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i) {
        const TQVector2& p = storage->data[i];
        if (fabsf(p.x - point.x) < tolerance && fabsf(p.y - point.y) < tolerance) return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Path fill segments



// ---------------------------------------------------------------------------
// Sorted insertion



template <>
int32_t TQArrayBase<int>::InsertSorted(int value)
{
    const int32_t count = GetCount();
    if (count == 0) return Add(value);
    const int* data = storage->data;
    const int first = data[0];
    const int last = data[count - 1];
    if (value >= last) return Add(value);
    if (value < first) return InsertAt(0, value);
    if (count == 2) return InsertAt(1, value);

    // value - first < last - first + 1, so the guess stays below count.
    int64_t guess = (static_cast<int64_t>(value) - first) * count / (static_cast<int64_t>(last) - first + 1);
    if (guess < 1) guess = 1;
    if (guess > count - 1) guess = count - 1;
    auto keyAt = [data](int32_t i) { return static_cast<double>(data[i]); };
    return InsertAt(tqsorted::WalkToPlace(keyAt, static_cast<double>(value), count, static_cast<int32_t>(guess)), value);
}
