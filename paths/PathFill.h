// Records of the path fill regions: the segment of the planar graph, the
// crossing entry of the point-in-face test and the region found.
//
// Incomplete: this is the least form that the array instances over these
// records need (their fields, construction, copies, the segment sort and
// the sorted crossing insertion); the vector paths complete them (the
// segment's base, the path selection value, and the operations that build,
// flatten and trace the records).
#pragma once

#include <stdint.h>

#include "core/TQObject.h"
#include "core/containers/TQArray.h"
#include "core/containers/TQArrayObject.h"
#include "core/vm/VMIntSeq.h"
#include "raster/geometry/TQArraySortedPlace.h"
#include "raster/geometry/TQVector.h"

// One piece of one Bezier segment of a path (or of the canvas frame)
// between two entries of a shared vertex list. The polyline and its line
// equations are shared between copies (reference-counted storage); every
// other field is a plain value.
class PathFillSegment {
public:
    PathFillSegment()
        : layerIndex(-1),
          subLayerIndex(-1),
          pointIndex(-1),
          partCode(-1),
          t(0.0),
          distance(0.0),
          startVertex(-1),
          endVertex(-1),
          endT(1.0),
          straight(false),
          length(0.0),
          startLocal(-1),
          endLocal(-1),
          forward(false)
    {
    }
    // Every value field copied, polyline and lines shared, bounds copied.
    PathFillSegment(const PathFillSegment& other) : PathFillSegment() { Assign(other, true); }
    virtual ~PathFillSegment() {}

    // The element copy of the segment arrays (with geometry).
    PathFillSegment& operator=(const PathFillSegment& other)
    {
        Assign(other, true);
        return *this;
    }

    // Copies the value fields; with geometry also shares other's polyline
    // and lines (dropping its own) and copies length, bounds and the two
    // end directions. Assigning a segment to itself changes nothing.
    void Assign(const PathFillSegment& other, bool withGeometry)
    {
        if (&other == this) return;
        layerIndex = other.layerIndex;
        subLayerIndex = other.subLayerIndex;
        pointIndex = other.pointIndex;
        partCode = other.partCode;
        t = other.t;
        distance = other.distance;
        startVertex = other.startVertex;
        endVertex = other.endVertex;
        endT = other.endT;
        p0 = other.p0;
        p1 = other.p1;
        p2 = other.p2;
        p3 = other.p3;
        straight = other.straight;
        startLocal = other.startLocal;
        endLocal = other.endLocal;
        forward = other.forward;
        if (withGeometry) {
            polyline.Share(other.polyline);
            lines.Share(other.lines);
            length = other.length;
            bounds = other.bounds;
            startDir = other.startDir;
            endDir = other.endDir;
        }
    }

    // Of the path selection: the path object the piece comes from (both -1
    // for the canvas frame), the control point whose outgoing segment it
    // belongs to, the part code (5 segment, -1 removed or empty) and the
    // parameter where the piece starts on its source segment.
    int32_t layerIndex;
    int32_t subLayerIndex;
    int32_t pointIndex;
    int32_t partCode;
    double t;
    // Distance of the pointer from the source path; the sort key.
    double distance;
    int32_t startVertex;
    int32_t endVertex;
    double endT;
    TQVector2 p0, p1, p2, p3;
    bool straight;
    TQArrayObject<TQVector2> polyline;
    TQArrayObject<TQVector3Dbl> lines;
    double length;
    VMRect bounds;
    TQVector2Dbl startDir;
    TQVector2Dbl endDir;
    int32_t startLocal;
    int32_t endLocal;
    bool forward;
};

// Segment arrays sort in place by selection: descending by distance, equal
// distances ascending by layer, then sub-layer, then control-point index; a
// complete tie keeps the earlier segment.
namespace pathfill {

// True when e sorts before b: a greater distance, then a smaller layer,
// sub-layer and control-point index.
inline bool SortsBefore(const PathFillSegment& e, const PathFillSegment& b)
{
    if (e.distance > b.distance) return true;
    if (b.distance > e.distance) return false;
    if (e.layerIndex != b.layerIndex) return e.layerIndex < b.layerIndex;
    if (e.subLayerIndex != b.subLayerIndex) return e.subLayerIndex < b.subLayerIndex;
    return e.pointIndex < b.pointIndex;
}

} // namespace pathfill

template <>
inline void TQArrayBase<PathFillSegment>::Sort()
{
    const int32_t count = GetCount();
    if (count < 2) return;
    PathFillSegment* data = storage->data;
    for (int32_t p = 0; p < count - 1; ++p) {
        int32_t best = p;
        for (int32_t e = p + 1; e < count; ++e) {
            if (pathfill::SortsBefore(data[e], data[best])) best = e;
        }
        if (best != p) {
            PathFillSegment temporary;
            temporary.Assign(data[best], true);
            data[best].Assign(data[p], true);
            data[p].Assign(temporary, true);
        }
    }
}

// Where the test ray meets a face's outline: positions from .. to along the
// ray (equal for a crossing point), onRay for a piece lying along the ray,
// vertex the vertex-list index of a crossing at a segment end, else -1.
struct PathFillRegionEdge {
    double from;
    double to;
    bool onRay;
    int32_t vertex;
};

// Crossing lists stay ascending by from: InsertSorted puts value after the
// entries whose from is less than or equal to its own; its index, or -1
// when the array cannot grow.
template <>
inline int32_t TQArrayBase<PathFillRegionEdge>::InsertSorted(const PathFillRegionEdge& value)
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
    return InsertAt(tqsorted::WalkToPlace(keyAt, key, count, guess), value);
}

// A face found by the fill: its segments in tracing order (shared storage),
// their bounds, the path object made for it (a counted reference, null
// until made) and the sub-layer index at which that is inserted.
class PathFillRegion {
public:
    PathFillRegion() : path(nullptr), insertIndex(0) {}
    PathFillRegion(const PathFillRegion& other) : PathFillRegion() { Assign(other); }
    virtual ~PathFillRegion()
    {
        if (path) path->Release();
        path = nullptr;
    }

    // The element copy of the region arrays.
    PathFillRegion& operator=(const PathFillRegion& other) { return Assign(other); }

    // Shares other's segments, copies the bounds, takes a reference to
    // other's path before dropping its own, and copies the insert index.
    PathFillRegion& Assign(const PathFillRegion& other)
    {
        if (&other == this) return *this;
        segments.Share(other.segments);
        bounds = other.bounds;
        if (other.path) other.path->Acquire();
        if (path) path->Release();
        path = other.path;
        insertIndex = other.insertIndex;
        return *this;
    }

    TQArrayObject<PathFillSegment> segments;
    VMRect bounds;
    TQObject* path;  // the path object (a TQObject) made for the face
    int32_t insertIndex;
};
