// Members of the array instances over geometry and path, model and fitter
// records: vertex welding, mesh-edge uniqueness, the fill points' near
// search, the fill-segment sort and the sorted insertions of crossing
// entries and index lists. Each is declared beside its element type.
#include <math.h>

#include "paths/PathFill.h"
#include "raster/geometry/TQPolynomial.h"
#include "raster/geometry/TQVector.h"
#include "render3d/TQRenderModelMeshEdge.h"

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

template <>
int32_t TQArrayBase<TQRenderModelMeshEdge>::AddUnique(const TQRenderModelMeshEdge& value)
{
    // Only ordered keys are looked up: a key whose first index is not below
    // its second never matches.
    if (value.vertex0 < value.vertex1) {
        const int32_t count = GetCount();
        for (int32_t i = 0; i < count; ++i) {
            const TQRenderModelMeshEdge& edge = storage->data[i];
            if (edge.vertex0 == value.vertex0 && edge.vertex1 == value.vertex1) return i;
        }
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

namespace {

// True when e sorts before b: a greater distance, then a smaller layer,
// sub-layer and control-point index.
bool SortsBefore(const PathFillSegment& e, const PathFillSegment& b)
{
    if (e.distance > b.distance) return true;
    if (b.distance > e.distance) return false;
    if (e.layerIndex != b.layerIndex) return e.layerIndex < b.layerIndex;
    if (e.subLayerIndex != b.subLayerIndex) return e.subLayerIndex < b.subLayerIndex;
    return e.pointIndex < b.pointIndex;
}

} // namespace

template <>
void TQArrayBase<PathFillSegment>::Sort()
{
    const int32_t count = GetCount();
    if (count < 2) return;
    PathFillSegment* data = storage->data;
    for (int32_t p = 0; p < count - 1; ++p) {
        int32_t best = p;
        for (int32_t e = p + 1; e < count; ++e) {
            if (SortsBefore(data[e], data[best])) best = e;
        }
        if (best != p) {
            PathFillSegment temporary;
            temporary.Assign(data[best], true);
            data[best].Assign(data[p], true);
            data[p].Assign(temporary, true);
        }
    }
}

// ---------------------------------------------------------------------------
// Sorted insertion

namespace {

// Where a value whose key is not below the first key and below the last
// one goes, starting from an interpolated guess (1 .. count - 1): after
// every element whose key is less than or equal to it.
template <typename Key>
int32_t WalkToPlace(const Key& keyAt, double key, int32_t count, int32_t guess)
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

} // namespace

template <>
int32_t TQArrayBase<PathFillRegionEdge>::InsertSorted(const PathFillRegionEdge& value)
{
    const int32_t count = GetCount();
    const double key = value.from;
    if (count == 0) return Add(value);
    const PathFillRegionEdge* data = storage->data;
    const double firstKey = data[0].from;
    const double lastKey = data[count - 1].from;
    if (key < firstKey) return InsertAt(0, value);
    if (count == 1 || key >= lastKey) return Add(value);
    if (count == 2) return InsertAt(1, value);

    double range = lastKey - firstKey + 1.0;
    if (!(range > 1e-6)) range = 1.0;
    const double estimate = (key - firstKey) * count / range;
    // Clamped before it becomes an integer (an unordered key stays in range).
    int32_t guess = 1;
    if (estimate >= count - 1)
        guess = count - 1;
    else if (estimate >= 1.0)
        guess = static_cast<int32_t>(estimate);
    auto keyAt = [data](int32_t i) { return data[i].from; };
    return InsertAt(WalkToPlace(keyAt, key, count, guess), value);
}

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
    return InsertAt(WalkToPlace(keyAt, static_cast<double>(value), count, static_cast<int32_t>(guess)), value);
}
