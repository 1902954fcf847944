// The crossings of paths for the intersection commands (see PathIntersect.h).
#include "paths/PathIntersect.h"

#include <math.h>

#include "document/BrushPressObject.h"
#include "paths/PathCP.h"
#include "paths/PathObject.h"
#include "raster/geometry/TQPolynomial.h"

namespace {

TQVector2Dbl ToDbl(const TQVector2& v)
{
    return TQVector2Dbl(v.x, v.y);
}

TQVector2 ToFloat(const TQVector2Dbl& v)
{
    return TQVector2(static_cast<float>(v.x), static_cast<float>(v.y));
}

// Rectangles that only share an edge count as overlapping, so segments that merely touch are still
// examined, as are flat ones whose bounds have no width or height.
bool Overlap(const VMRect& a, const VMRect& b)
{
    return a.left <= b.right && a.right >= b.left && a.top <= b.bottom && a.bottom >= b.top;
}

// The segments of a target path whose cached bounds meet a record already
// in the list (the target's own records included) are appended, each split
// at its own loop and cut against the target's earlier records. added: any
// record appended.
int32_t AddTargetSegments(PathFillVertexList& vertices, TQArray<PathFillSegment>& list, const PathFillSource& target,
                          bool& added, const TQArray<bool>* used, bool* touches)
{
    added = false;
    const PathObject& path = *target.path;
    const int32_t n = path.points.GetCount();
    if (n == 0) return 0;
    const int32_t segments = path.GetSegmentCount();
    const double tolerance = GetPointTolerance();
    // The target's own records begin here. Cutting against records from s on handles its
    // self-crossings only; the callers cut it against the sources afterwards.
    const int32_t s = list.GetCount();
    auto isUsed = [used](int32_t v) { return used && v >= 0 && v < used->GetCount() && (*used)[v]; };
    int32_t previous = vertices.Find(path.points[0].cp.anchor);
    // The anchors are only looked up here, never added, so AddPathAnchors or an equivalent must
    // have run for the target first.
    if (previous < 0) return kPathFillNoVertex;
    // With touches given, one shared vertex settles the answer and the rest of the path is not
    // examined. Records appended before that stay in the list for the caller to drop.
    if (touches && isUsed(previous)) {
        *touches = true;
        return 0;
    }
    for (int32_t j = 0; j < segments; ++j) {
        // The last segment of a closed path runs back to point 0: with 4 points and 4 segments, j
        // = 3 ends at 0.
        const int32_t next = j + 1 < n ? j + 1 : 0;
        const int32_t end = vertices.Find(path.points[next].cp.anchor);
        if (end < 0) return kPathFillNoVertex;
        if (touches && isUsed(end)) {
            *touches = true;
            return 0;
        }
        const VMRect& b = path.points[j].polylineBounds;
        bool meets = false;
        // The cached bounds reject distant segments before any record is built. The list grows
        // during the loop, so a segment near an earlier piece of the same target is taken as well.
        for (int32_t i = 0; i < list.GetCount() && !meets; ++i) meets = Overlap(b, list[i].bounds);
        if (meets) {
            PathFillSegment seg(target.layer, target.subLayer, j, path.points[j], path.points[next], 0.0, previous,
                                end);
            seg.FitToVertices(vertices.Positions(), false, tolerance);
            const int32_t index = list.Add(seg);
            if (index < 0) return 2;
            added = true;
            int32_t r = SplitFillSegmentLoop(vertices, list, index);
            if (r > 0) return r;
            // Splitting a loop can turn the one record into several, so the range runs to the end
            // of the list.
            int32_t first = index, last = list.GetCount() - 1;
            if (first <= last) {
                r = IntersectFillSegmentRange(vertices, list, first, last, s, true);
                if (r > 0) return r;
            }
        }
        // Moves on for skipped segments too, since the next one starts at this anchor.
        previous = end;
    }
    return 0;
}

// The sources' segments with their own loops and self-crossings split,
// then split at the vertices on them and cut against each other.
int32_t CollectSources(PathFillVertexList& vertices, const PathFillSource* sources, int32_t count,
                       TQArray<PathFillSegment>& list)
{
    for (int32_t i = 0; i < count; ++i) {
        const int32_t r =
            AddPathFillSegments(vertices, list, sources[i].layer, sources[i].subLayer, *sources[i].path, 0.0);
        if (r > 0) return r;
    }
    // Vertices lying on a segment become ends of its pieces first; the crossing search then finds
    // shared ends there, which it does not cut again.
    int32_t r = SplitFillSegmentsAtVertices(vertices, list);
    if (r > 0) return r;
    r = IntersectFillSegmentsAcrossSources(vertices, list);
    // A result of -1 only means that no pair was split, which is no failure here.
    return r > 0 ? r : 0;
}

// Turns a curve parameter into a share of the arc length. If the part up to t measures 50 of a
// length of 200, the result is 0.25. Straight segments have equal shares already, and a segment of
// almost no length would divide by zero, so both return t.
double ArcFraction(const PathCPData& from, const PathCPData& to, double t)
{
    if (from.cp.straight || !(from.length >= 1e-6)) return t;
    return GetBezierLength(ToDbl(from.cp.anchor), ToDbl(from.cp.nextHandle), ToDbl(to.cp.prevHandle),
                           ToDbl(to.cp.anchor), t) /
           from.length;
}

void CopyTapers(PathCP& to, const PathCP& from)
{
    to.prevShape = from.prevShape;
    to.prevExtent = from.prevExtent;
    to.nextShape = from.nextShape;
    to.nextExtent = from.nextExtent;
}

} // namespace

// Anchors within the point tolerance of each other end up sharing one vertex. False means the list
// could not grow; the anchors added until then stay in it.
bool AddPathAnchors(PathFillVertexList& vertices, const PathObject& path)
{
    for (int32_t j = 0; j < path.points.GetCount(); ++j) {
        if (vertices.FindOrAdd(path.points[j].cp.anchor) < 0) return false;
    }
    return true;
}

// Cuts the sources among themselves, then against one target after another, and leaves only the
// source pieces in list. The anchors of the sources and targets must be in vertices beforehand.
int32_t CutPathsAtCrossings(PathFillVertexList& vertices, const PathFillSource* sources, int32_t sourceCount,
                            const PathFillSource* targets, int32_t targetCount, TQArray<PathFillSegment>& list)
{
    list.SetSize(0);
    int32_t r = CollectSources(vertices, sources, sourceCount, list);
    if (r > 0) return r;
    for (int32_t t = 0; t < targetCount; ++t) {
        int32_t first = list.GetCount();
        bool added = false;
        r = AddTargetSegments(vertices, list, targets[t], added, nullptr, nullptr);
        if (r > 0) return r;
        if (!added) continue;
        int32_t last = list.GetCount() - 1;
        // The target's crossings with itself are done already, so pairs from one path are left
        // out. Splitting a source piece inserts records ahead of the target's, and first moves up
        // with them: with 10 source pieces of which one is cut in two, first goes from 10 to 11,
        // and cutting the list there keeps all 11.
        r = IntersectFillSegmentRange(vertices, list, first, last, 0, false);
        if (r > 0) return r;
        // Only the source pieces stay for the next target.
        list.SetSize(first);
    }
    return 0;
}

// Turns the pieces of one path into a new point list. The pieces must be in path order, each
// ending where the next begins, because each one also writes the incoming handle of the following
// point. -1 means there is nothing to change, 2 that memory was refused or a piece names a point
// the source lacks.
int32_t BuildPointsFromPieces(const PathObject& source, const PathFillSegment* pieces, int32_t m,
                              TQArray<PathCPData>& out)
{
    out.SetSize(0);
    const int32_t n = source.points.GetCount();
    if (m <= 0 || n == 0) return -1;
    const bool closed = source.IsClosed();
    // An open path needs one point more than it has pieces. Three points cut once give 3 pieces
    // and 4 points; no more points than before means that nothing was cut.
    const int32_t w = closed ? m : m + 1;
    if (w <= n) return -1;
    if (!out.SetSize(w)) return 2;
    for (int32_t j = 0; j < m; ++j) {
        const PathFillSegment& u = pieces[j];
        const int32_t v = u.point;
        if (v < 0 || v >= n) return 2;
        const int32_t nextIndex = v + 1 < n ? v + 1 : 0;
        const PathCPData& cv = source.points[v];
        const PathCPData& cn = source.points[nextIndex];
        PathCP& q = out[j].cp;
        // In a closed path the last piece wraps round and sets the incoming handle of point 0; in
        // an open one it reaches the extra end point.
        PathCP& following = out[(j + 1) % w].cp;
        q.seed = cv.cp.seed;
        q.color = cv.cp.color;
        q.SetBrush(cv.cp.brush);
        q.straight = cv.cp.straight;
        q.hidden = cv.cp.hidden;
        // A piece that starts at its source point continues it (its
        // selection too); a new point inside a selected segment is
        // selected.
        const bool atSourcePoint = u.StartT() <= 1e-9;
        if (atSourcePoint) CopyTapers(q, cv.cp);
        out[j].selected = atSourcePoint ? cv.selected : cv.selected && cn.selected;
        TQVector2Dbl endPoint, endHandle;
        if (cv.cp.straight) {
            TQVector2Dbl at;
            const TQVector2Dbl d = ToDbl(cn.cp.anchor).Subtract(ToDbl(cv.cp.anchor));
            at.SetAlongRay(ToDbl(cv.cp.anchor), d, u.StartT());
            q.anchor = ToFloat(at);
            q.nextHandle = TQVector2();
            following.prevHandle = TQVector2();
            endPoint.SetAlongRay(ToDbl(cv.cp.anchor), d, u.endT);
            endHandle = TQVector2Dbl();
        } else {
            // The ten points are three curves joined at shared ends; entries 3 to 6 are the middle
            // one, from StartT to endT, which is this piece.
            TQVector2Dbl parts[10];
            SplitBezierTwice(ToDbl(cv.cp.anchor), ToDbl(cv.cp.nextHandle), ToDbl(cn.cp.prevHandle),
                             ToDbl(cn.cp.anchor), u.StartT(), u.endT, parts);
            q.anchor = ToFloat(parts[3]);
            q.nextHandle = ToFloat(parts[4]);
            following.prevHandle = ToFloat(parts[5]);
            endPoint = parts[6];
            endHandle = parts[5];
        }
        q.handleType = (!closed && j == 0) ? kPathHandleEnd : kPathHandleSharp;
        out[j].dirty = true;
        if (cv.cp.pressure) {
            // The pressure range is given in shares of arc length, so the curve parameters are
            // converted first; on a curve the two differ.
            const double u0 = ArcFraction(cv, cn, u.StartT());
            const double u1 = ArcFraction(cv, cn, u.endT);
            BrushPressObject* range = cv.cp.pressure->ExtractRange(u0, u1);
            q.SetPressure(range);
            // The reference held here is dropped once the point has been given the range.
            if (range) range->Release();
        }
        // The end point of an open path starts no piece, so its attributes come from the source
        // point that ends the last segment.
        if (!closed && j == m - 1) {
            PathCP& e = out[m].cp;
            e.seed = cn.cp.seed;
            e.color = cn.cp.color;
            e.SetBrush(cn.cp.brush);
            CopyTapers(e, cn.cp);
            e.straight = cn.cp.straight;
            e.hidden = cn.cp.hidden;
            e.anchor = ToFloat(endPoint);
            e.prevHandle = ToFloat(endHandle);
            e.nextHandle = e.prevHandle;
            e.handleType = kPathHandleEnd;
            out[m].selected = cn.selected;
            out[m].dirty = true;
        }
    }
    // No segment leads into the first point of an open path, so no piece has set this handle.
    if (!closed) out[0].cp.prevHandle = TQVector2();
    return 0;
}

// Selects the sub-layers of all sources, then of each other path that shares a vertex with a
// source piece or is cut against one. The anchors of all these paths must be in vertices
// beforehand.
int32_t FindCrossingPaths(PathFillVertexList& vertices, const PathFillSource* sources, int32_t sourceCount,
                          const PathFillSource* others, int32_t otherCount, TQArray<int32_t>& selected)
{
    selected.SetSize(0);
    TQArray<PathFillSegment> list;
    int32_t r = 0;
    for (int32_t i = 0; i < sourceCount; ++i) {
        r = AddPathFillSegments(vertices, list, sources[i].layer, sources[i].subLayer, *sources[i].path, 0.0);
        if (r > 0) return r;
        if (selected.Add(sources[i].subLayer) < 0) return 2;
    }
    r = SplitFillSegmentsAtVertices(vertices, list);
    if (r > 0) return r;
    r = IntersectFillSegmentsAcrossSources(vertices, list);
    if (r > 0) return r;

    // The vertices the source pieces use.
    TQArray<bool> used;
    // Sized after the sources are cut, so that the vertices made by their own crossings are marked
    // too.
    if (!used.SetSize(vertices.GetCount())) return 2;
    for (int32_t v = 0; v < vertices.GetCount(); ++v) used[v] = false;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        if (list[i].startVertex >= 0 && list[i].startVertex < used.GetCount()) used[list[i].startVertex] = true;
        if (list[i].endVertex >= 0 && list[i].endVertex < used.GetCount()) used[list[i].endVertex] = true;
    }
    for (int32_t k = 0; k < otherCount; ++k) {
        const int32_t first = list.GetCount();
        bool added = false, touches = false;
        r = AddTargetSegments(vertices, list, others[k], added, &used, &touches);
        if (r > 0) return r;
        bool select = touches;
        int32_t from = first;
        // A shared vertex has already decided, so the costlier crossing search runs only for paths
        // without one.
        if (!select && added) {
            int32_t last = list.GetCount() - 1;
            r = IntersectFillSegmentRange(vertices, list, from, last, 0, false);
            if (r > 0) return r;
            // Only 0 reports a split; -1 means the bounds met but no crossing was found.
            select = r == 0;
        }
        if (select && selected.Add(others[k].subLayer) < 0) return 2;
        // Crossings made new vertices: the used marks grow with the list.
        while (used.GetCount() < vertices.GetCount()) {
            if (used.Add(false) < 0) return 2;
        }
        // Drops this path's records, including those left by an early return, and keeps the source
        // pieces for the next path.
        list.SetSize(from);
    }
    return 0;
}
