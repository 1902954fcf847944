// Records of the path fill regions and the planar graph they are found in:
// the segment of the graph (PathFillSegment: one piece of one Bezier segment
// of a path or of the canvas frame, between two entries of a shared vertex
// list), the vertex list with its near search (PathFillVertexList), the
// vertex table entry and the extreme-list entry of the face search, the
// crossing entry of the point-in-face test, the region found and the four
// fill settings (PathFillOptions).
//
// The operations that build, split, intersect and trace these records are
// in PathFillGraph.h; PathFillSegment.cpp holds the operations on one
// segment.
//
// Tolerances: T, the point tolerance of the geometry library
// (GetPointTolerance, 0.5 canvas pixels), merges positions: two points
// agree when both coordinate differences are below T (strict).
#pragma once

#include <stdint.h>

#include "core/TQObject.h"
#include "core/containers/TQArray.h"
#include "core/containers/TQArrayObject.h"
#include "core/vm/VMIntSeq.h"
#include "paths/PathSelection.h"
#include "raster/geometry/TQArraySortedPlace.h"
#include "raster/geometry/TQVector.h"

class PathCPData;

// The four fill settings: Type 0 drawing colour, 1 background colour, 2
// tile in the drawing colour, 3 tile in the background colour (-1 none
// chosen); Region the fill area of the new path (0..5); Target which paths
// bound the regions or are intersected and Create which regions are made
// (0 all shown paths, 1 the paths of the current layer's group, 2 the
// current layer's paths).
struct PathFillOptions {
    int32_t Type;
    int32_t Region;
    int32_t Target;
    int32_t Create;
};

// The number of entries of each setting's list.
const int32_t kPathFillTypeCount = 4;
const int32_t kPathFillRegionCount = 6;
const int32_t kPathFillTargetCount = 3;

// One piece of one Bezier segment of a path (or of the canvas frame)
// between two entries of a shared vertex list. Of the path selection it
// keeps the source: layer and sub-layer (both -1 for the canvas frame),
// point (the control point whose outgoing segment the piece belongs to,
// 0..3 for the frame sides), part (5 for a built piece, -1 in an empty
// record and for a piece taken out of a graph) and t, the parameter where
// the piece starts on its source segment. The polyline and its line
// equations are shared between copies (reference-counted storage); every
// other field is a plain value.
class PathFillSegment : public PathSelectStatus {
public:
    // The empty record: part -1, both vertices -1, endT 1, no geometry.
    PathFillSegment();
    // A piece covering the whole outgoing segment of start towards end
    // (the next control point): part 5, t 0, endT 1, the cubic from the two
    // points, start's straight flag, a copy of start's cached polyline and
    // its lines; length, bounds and directions wait for FitToVertices.
    PathFillSegment(int32_t layer, int32_t subLayer, int32_t point, const PathCPData& start, const PathCPData& end,
                    double distance, int32_t startVertex, int32_t endVertex);
    // Every value field copied, polyline and lines shared, bounds copied.
    PathFillSegment(const PathFillSegment& other) : PathFillSegment() { Assign(other, true); }
    ~PathFillSegment() override {}

    // The element copy of the segment arrays (with geometry).
    PathFillSegment& operator=(const PathFillSegment& other)
    {
        Assign(other, true);
        return *this;
    }

    // Copies the value fields; with geometry also shares other's polyline
    // and lines (dropping its own) and copies length, bounds and the two
    // end directions. Assigning a segment to itself changes nothing.
    void Assign(const PathFillSegment& other, bool withGeometry);

    // Live while the part is not -1 (the face search takes pieces out by
    // setting it to -1).
    bool IsLive() const { return part != kPathPartNone; }
    double StartT() const { return t; }

    // Rebuilds the polyline from the four points: [p0, p3] when straight;
    // else the cubic at n + 1 parameters uniform in t, n the whole part of
    // its arc length and at least 3 (none when that length is not above
    // 1e-6). Fresh storage: copies that shared the old one keep it.
    bool Flatten();
    // One normalised line (a, b, c) per polyline piece, (0, 0, 0) for a
    // piece shorter than 1e-6; false when the list cannot grow.
    bool UpdateLines();
    // Moves the ends onto their vertex positions (the handles follow),
    // re-flattens when an end moved or force is set, and refreshes the end
    // directions, the length and the bounds. True when the length exceeds
    // minLength (false also when memory ran out while re-flattening).
    bool FitToVertices(const TQArray<TQVector2>& vertices, bool force, double minLength);
    // Signed angle at a shared vertex from this piece's direction (meeting
    // it at its start when fromStart) to the other's; pieces that leave in
    // one direction are told apart further along, and pieces that coincide
    // all along give 2 pi signed by tieSign.
    double TurnAngle(bool fromStart, const PathFillSegment& other, bool otherFromStart, bool tieSign) const;
    // The polyline piece nearest to point within tolerance (strictly
    // nearer, projection inside the piece), skipping the first and last
    // pieces on request (and pieces starting at those ends' vertices); the
    // position along the whole polyline into outU (0 without one).
    bool FindPieceNear(const TQArray<TQVector2>& vertices, const TQVector2Dbl& point, double* outU, double tolerance,
                       bool skipFirst, bool skipLast) const;

    // Distance of the pointer position from the source path; the sort key.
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
    // The ends' indexes in the vertex table of the component being traced.
    int32_t startLocal;
    int32_t endLocal;
    // The last face that used the piece ran from its start to its end.
    bool forward;
};

// Segment arrays sort in place by selection: descending by distance, equal
// distances ascending by layer, then sub-layer, then control-point index; a
// complete tie keeps the earlier segment (a stable sort).
namespace pathfill {

// True when e sorts before b: a greater distance, then a smaller layer,
// sub-layer and control-point index.
inline bool SortsBefore(const PathFillSegment& e, const PathFillSegment& b)
{
    if (e.distance > b.distance) return true;
    if (b.distance > e.distance) return false;
    if (e.layer != b.layer) return e.layer < b.layer;
    if (e.subLayer != b.subLayer) return e.subLayer < b.subLayer;
    return e.point < b.point;
}

// The stable order of the segments as indexes (a merge sort, n log n);
// false when memory ran out.
bool SortOrder(const PathFillSegment* data, int32_t count, TQArray<int32_t>& order);

} // namespace pathfill

template <>
inline void TQArrayBase<PathFillSegment>::Sort()
{
    const int32_t count = GetCount();
    if (count < 2) return;
    TQArray<int32_t> order;
    TQArray<PathFillSegment> sorted;
    // Without memory for the order the list stays as it was.
    if (!pathfill::SortOrder(storage->data, count, order) || !sorted.SetSize(count)) return;
    PathFillSegment* data = storage->data;
    for (int32_t i = 0; i < count; ++i) sorted[i].Assign(data[order[i]], true);
    for (int32_t i = 0; i < count; ++i) data[i].Assign(sorted[i], true);
}

// A fill vertex list: positions in canvas pixels, each appended once and
// never moved, with the near search of the point tolerance. Find answers
// the first position (lowest index) that agrees with a point, as a linear
// search would, through a hash of cells one tolerance wide.
class PathFillVertexList {
public:
    PathFillVertexList();
    ~PathFillVertexList();
    PathFillVertexList(const PathFillVertexList&) = delete;
    PathFillVertexList& operator=(const PathFillVertexList&) = delete;

    int32_t GetCount() const { return positions.GetCount(); }
    const TQVector2& operator[](int32_t i) const { return positions[i]; }
    // The positions, as the segment operations take them.
    const TQArray<TQVector2>& Positions() const { return positions; }

    // The first position that agrees with point, -1 when none.
    int32_t Find(const TQVector2& point) const;
    // Find, else the point appended; -1 when the list cannot grow.
    int32_t FindOrAdd(const TQVector2& point);
    // Room for count positions; false when memory ran out.
    bool Reserve(int32_t count);
    void Clear();

private:
    bool Rehash(int32_t buckets);
    int64_t CellOf(float v) const;
    uint32_t BucketOf(int64_t cx, int64_t cy) const;

    TQArray<TQVector2> positions;
    TQArray<int32_t> next;      // the chain of each position within its bucket
    TQArray<int32_t> buckets;   // first position of each bucket, -1 empty
    float cellSize;             // the tolerance the hash was built for
};

// One entry of the vertex table of a component: the vertex-list index, the
// number of live segment ends at it (a segment that starts and ends here
// counts twice) and the component indexes of the live segments touching
// it, each once, in the order they were added.
class PathFillVertex {
public:
    PathFillVertex() : vertex(-1), degree(0) {}
    PathFillVertex(const PathFillVertex& other) : vertex(other.vertex), degree(other.degree) { edges.Share(other.edges); }
    PathFillVertex& operator=(const PathFillVertex& other)
    {
        if (this != &other) {
            vertex = other.vertex;
            degree = other.degree;
            edges.Share(other.edges);
        }
        return *this;
    }
    virtual ~PathFillVertex() {}

    int32_t vertex;
    int32_t degree;
    TQArrayObject<int32_t> edges;
};

// An entry of an extreme list of the face search: with point -1 a vertex
// entry (id a vertex-table index), else an interior point (id a component
// index, point an index into that segment's polyline); value is the
// coordinate the list compares.
class PathFillEdge {
public:
    PathFillEdge() : id(-1), point(-1), value(0.0) {}
    PathFillEdge(int32_t i, int32_t p, double v) : id(i), point(p), value(v) {}
    virtual ~PathFillEdge() {}

    int32_t id;
    int32_t point;
    double value;
};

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
