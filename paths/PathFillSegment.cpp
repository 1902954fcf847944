// The fill segment's own operations (flattening, line equations, fitting
// to the vertex list, the turn angle at a shared vertex, the nearest piece),
// the stable sort of segment lists and the fill vertex list.
#include "paths/PathFill.h"

#include <math.h>

#include "paths/PathCP.h"
#include "paths/PathFillGraph.h"
#include "raster/geometry/TQPolynomial.h"

namespace {

TQVector2Dbl ToDbl(const TQVector2& v)
{
    return TQVector2Dbl(v.x, v.y);
}

// The unit chord from base to the first point along the walk (from index
// first by step) at least 1e-6 away; false when the walk leaves the
// polyline first.
bool FirstChord(const TQVector2* points, int32_t count, int32_t base, int32_t first, int32_t step,
                TQVector2Dbl& out)
{
    // The walk stops at either end of the polyline, so one loop serves both directions:
    // FitToVertices passes step 1 from the start and step -1 from the end.
    for (int32_t j = first; j >= 0 && j < count; j += step) {
        TQVector2Dbl d(static_cast<double>(points[j].x) - points[base].x,
                       static_cast<double>(points[j].y) - points[base].y);
        double len = 0.0;
        d.Normalize(&len);
        if (len >= 1e-6) {
            out = d;
            return true;
        }
    }
    out = TQVector2Dbl();
    return false;
}

// The angle from u to v for unit vectors, between -pi and pi, taken from the dot product and
// signed by the cross product. From (1, 0) to (0, 1) the dot is 0 and the cross 1, giving pi / 2;
// to (0, -1) the cross is -1, giving -pi / 2. Opposite vectors have a cross of 0 and give +pi.
double SignedAngle(const TQVector2Dbl& u, const TQVector2Dbl& v)
{
    double dot = u.x * v.x + u.y * v.y;
    // Rounding can carry the dot of two unit vectors just past 1 or -1, where acos would return
    // NaN.
    if (dot > 1.0) dot = 1.0;
    if (dot < -1.0) dot = -1.0;
    const double angle = acos(dot);
    return (u.x * v.y - u.y * v.x < 0.0) ? -angle : angle;
}

// A full turn lies outside the range of SignedAngle, so TurnAngle can return it for a tie without
// it being mistaken for a measured angle.
const double kTwoPi = 6.283185307179586476925286766559;

} // namespace

// The vertex numbers start at -1, which the range checks in FitToVertices and FindPieceNear treat
// as having no vertex.
PathFillSegment::PathFillSegment()
    : PathSelectStatus(),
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

// The curve runs from the start point's anchor and next handle to the end point's previous handle
// and anchor, and the straight flag and the polyline are the start point's. Only the line
// equations are computed here; the length, the bounds and the end directions need a call to
// FitToVertices.
PathFillSegment::PathFillSegment(int32_t layerIndex, int32_t subLayerIndex, int32_t pointIndex,
                                 const PathCPData& start, const PathCPData& end, double d, int32_t startV,
                                 int32_t endV)
    : PathSelectStatus(layerIndex, subLayerIndex, pointIndex, kPathPartSegment, 0.0),
      distance(d),
      startVertex(startV),
      endVertex(endV),
      endT(1.0),
      p0(start.cp.anchor),
      p1(start.cp.nextHandle),
      p2(end.cp.prevHandle),
      p3(end.cp.anchor),
      straight(start.cp.straight),
      length(0.0),
      startLocal(-1),
      endLocal(-1),
      forward(false)
{
    const int32_t n = start.polyline.GetCount();
    if (n > 0 && polyline.SetSize(n)) {
        for (int32_t i = 0; i < n; ++i) polyline[i] = start.polyline[i];
    }
    UpdateLines();
}

// Without withGeometry the polyline, the lines, the length, the bounds and the end directions stay
// those of the old course, so they have to be rebuilt (FitToVertices with force) before they are
// used with the new control points.
void PathFillSegment::Assign(const PathFillSegment& other, bool withGeometry)
{
    if (&other == this) return;
    layer = other.layer;
    subLayer = other.subLayer;
    point = other.point;
    part = other.part;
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

bool PathFillSegment::Flatten()
{
    polyline.Clear();
    lines.Clear();
    if (straight) {
        return polyline.Add(p0) >= 0 && polyline.Add(p3) >= 0;
    }
    const TQVector2Dbl a = ToDbl(p0), b = ToDbl(p1), c = ToDbl(p2), d = ToDbl(p3);
    const double arc = GetBezierLength(a, b, c, d, 1.0);
    // A curve of no length, or one whose length is NaN, keeps an empty polyline and still counts
    // as success; FitToVertices then gives it zero directions and a length of 0.
    if (!(arc > 1e-6)) return true;
    // Bounded like the path's own flattening.
    double whole = floor(arc);
    // The cap is applied while the count is still a double, because converting a huge arc length
    // to int32_t would be undefined.
    if (whole > kPathMaxFillSteps) whole = kPathMaxFillSteps;
    int32_t n = static_cast<int32_t>(whole);
    if (n < 3) n = 3;
    if (!polyline.SetSize(n + 1)) return false;
    polyline[0] = p0;
    for (int32_t i = 1; i <= n; ++i) {
        // The points are evenly spaced in the curve parameter, not in arc length, which lets
        // FindPieceNear turn a piece index back into a parameter.
        const double u = static_cast<double>(i) / n;
        double w[4];
        GetBernsteinWeights(u, w);
        polyline[i] = TQVector2(static_cast<float>(w[0] * a.x + w[1] * b.x + w[2] * c.x + w[3] * d.x),
                                static_cast<float>(w[0] * a.y + w[1] * b.y + w[2] * c.y + w[3] * d.y));
    }
    return true;
}

// Stores for each piece the normalised line (A, B, C) with A * x + B * y + C = 0, so putting a
// point into it gives the signed distance from the line. The piece (0, 2) to (4, 2) gives A = 0, B
// = 1, C = -2, and the point (3, 5) then yields 3.
bool PathFillSegment::UpdateLines()
{
    lines.Clear();
    const int32_t n = polyline.GetCount();
    if (n < 2) return true;
    if (!lines.SetSize(n - 1)) return false;
    for (int32_t i = 0; i + 1 < n; ++i) {
        const double x0 = polyline[i].x, y0 = polyline[i].y;
        const double dx = static_cast<double>(polyline[i + 1].x) - x0;
        const double dy = static_cast<double>(polyline[i + 1].y) - y0;
        const double len = sqrt(dx * dx + dy * dy);
        // A piece too short to have a direction gets a zero line rather than being left out, so
        // that lines[i] still belongs to the piece from point i to point i + 1.
        if (len < 1e-6)
            lines[i] = TQVector3Dbl(0.0, 0.0, 0.0);
        else
            lines[i] = TQVector3Dbl(-dy / len, dx / len, (x0 * dy - y0 * dx) / len);
    }
    return true;
}

// Moves the ends onto their vertices, then refreshes everything derived from the polyline. The
// result is true only when the length exceeds minLength; false can also mean that the polyline or
// the lines could not be allocated.
bool PathFillSegment::FitToVertices(const TQArray<TQVector2>& vertices, bool force, double minLength)
{
    bool moved = false;
    if (startVertex >= 0 && startVertex < vertices.GetCount()) {
        const TQVector2& q = vertices[startVertex];
        if (fabsf(q.x - p0.x) >= 0.0001f || fabsf(q.y - p0.y) >= 0.0001f) {
            // The handle takes the same offset as its anchor, which keeps the tangent at that end.
            // It has to move before p0 is overwritten, since the offset is measured from the old
            // p0: with p0.x = 10, q.x = 10.5 and p1.x = 13 the handle goes to 13.5.
            p1.x += q.x - p0.x;
            p1.y += q.y - p0.y;
            p0 = q;
            moved = true;
        }
    }
    if (endVertex >= 0 && endVertex < vertices.GetCount()) {
        const TQVector2& q = vertices[endVertex];
        if (fabsf(q.x - p3.x) >= 0.0001f || fabsf(q.y - p3.y) >= 0.0001f) {
            p2.x += q.x - p3.x;
            p2.y += q.y - p3.y;
            p3 = q;
            moved = true;
        }
    }
    // When no end moved and force is off, the present polyline is kept, such as the one the
    // constructor copied from the path.
    if (moved || force) {
        if (!Flatten() || !UpdateLines()) return false;
    }
    const int32_t n = polyline.GetCount();
    const TQVector2* pts = polyline.GetData();
    if (n > 0) {
        FirstChord(pts, n, 0, 1, 1, startDir);
        // Walked backwards, so endDir points from the end into the segment just as startDir does
        // from the start. TurnAngle relies on both directions leaving the shared vertex.
        FirstChord(pts, n, n - 1, n - 2, -1, endDir);
    } else {
        startDir = TQVector2Dbl();
        endDir = TQVector2Dbl();
    }
    float total = 0.0f;
    for (int32_t i = 0; i + 1 < n; ++i) {
        const float dx = pts[i + 1].x - pts[i].x;
        const float dy = pts[i + 1].y - pts[i].y;
        const float piece = sqrtf(dx * dx + dy * dy);
        if (piece >= 0.0001f) total += piece;
    }
    length = total;
    GetVector2Bounds(bounds, n, pts);
    return minLength < length;
}

// The signed turn at a shared vertex from this segment to the other, each taken from its start or
// its end. The stored end directions decide unless they agree within 1e-6. Both need a preceding
// FitToVertices.
double PathFillSegment::TurnAngle(bool fromStart, const PathFillSegment& other, bool otherFromStart,
                                  bool tieSign) const
{
    TQVector2Dbl u = fromStart ? startDir : endDir;
    TQVector2Dbl v = otherFromStart ? other.startDir : other.endDir;
    double angle = SignedAngle(u, v);
    if (angle <= -1e-6 || angle >= 1e-6) return angle;

    // The pieces leave the vertex together: walk along both until they part.
    struct Side {
        const TQVector2* points;
        int32_t count;
        int32_t base;
        int32_t cursor;
        int32_t step;
        bool alive;
        TQVector2Dbl direction;
    };
    // The direction of a side is the chord from the shared vertex to its cursor, not the direction
    // of the single piece there. Each cursor starts on the vertex and steps away from it.
    Side sides[2];
    const PathFillSegment* owners[2] = {this, &other};
    const bool starts[2] = {fromStart, otherFromStart};
    for (int32_t s = 0; s < 2; ++s) {
        Side& side = sides[s];
        side.points = owners[s]->polyline.GetData();
        side.count = owners[s]->polyline.GetCount();
        side.step = starts[s] ? 1 : -1;
        side.base = starts[s] ? 0 : side.count - 1;
        side.cursor = starts[s] ? 0 : side.count - 1;
        side.alive = side.count > 0;
        side.direction = s == 0 ? u : v;
    }
    // The sides advance in turn, the other segment first, and the angle is measured again after
    // each step. With (0,0), (1,0), (2,0) here and (0,0), (1,0), (2,1) there, the first two passes
    // find no angle; the third moves the other side to (2,1) and returns about 0.46.
    for (int64_t pass = 0;; ++pass) {
        Side& side = sides[(pass % 2 == 0) ? 1 : 0];
        if (side.alive) {
            for (;;) {
                side.cursor += side.step;
                if (side.cursor < 0 || side.cursor >= side.count) {
                    // A side that has run out keeps its last direction, so the longer segment can
                    // still part from it.
                    side.alive = false;
                    break;
                }
                TQVector2Dbl d(static_cast<double>(side.points[side.cursor].x) - side.points[side.base].x,
                               static_cast<double>(side.points[side.cursor].y) - side.points[side.base].y);
                double len = 0.0;
                d.Normalize(&len);
                if (len >= 1e-6) {
                    side.direction = d;
                    break;
                }
            }
        }
        // Both polylines are used up without parting, which also ends the loop; tieSign lets the
        // caller choose on which side such a pair sorts.
        if (!sides[0].alive && !sides[1].alive) return tieSign ? kTwoPi : -kTwoPi;
        angle = SignedAngle(sides[0].direction, sides[1].direction);
        if (angle <= -1e-6 || angle >= 1e-6) return angle;
    }
}

// Looks for the piece nearest to the point within tolerance and reports the place as a fraction of
// the whole polyline in outU, which is 0 when nothing was found. The skip flags leave out the
// ends, so that a point close to an end vertex is not reported as lying on the course.
bool PathFillSegment::FindPieceNear(const TQArray<TQVector2>& vertices, const TQVector2Dbl& point, double* outU,
                                    double tolerance, bool skipFirst, bool skipLast) const
{
    const int32_t n = polyline.GetCount();
    const int32_t first = skipFirst ? 1 : 0;
    const int32_t end = n - 1 - (skipLast ? 1 : 0);
    // Starting from the tolerance makes the limit exclusive, and the strict comparison below keeps
    // the earlier of two equally near pieces.
    double best = tolerance;
    int32_t found = -1;
    double foundT = 0.0;
    const bool hasStart = startVertex >= 0 && startVertex < vertices.GetCount();
    const bool hasEnd = endVertex >= 0 && endVertex < vertices.GetCount();
    for (int32_t i = first; i < end; ++i) {
        const TQVector2Dbl a = ToDbl(polyline[i]), b = ToDbl(polyline[i + 1]);
        double d = 0.0;
        const double pt = point.ProjectOnSegment(a, b, &d);
        if (!(pt >= 0.0 && pt <= 1.0 && d < best)) continue;
        // Leaving out the first piece is not enough where the polyline is finely divided: further
        // pieces that begin within tolerance of the start vertex are passed over too.
        if (skipFirst && hasStart && fabs(a.x - vertices[startVertex].x) < tolerance &&
            fabs(a.y - vertices[startVertex].y) < tolerance)
            continue;
        if (skipLast && hasEnd && fabs(a.x - vertices[endVertex].x) < tolerance &&
            fabs(a.y - vertices[endVertex].y) < tolerance)
            continue;
        best = d;
        found = i;
        foundT = pt;
    }
    if (outU) {
        *outU = 0.0;
        if (found >= 0 && n - 1 > 0) {
            // Each piece covers an equal share of the range 0 to 1. With 5 points, a hit halfway
            // along piece 2 lies between 0.5 and 0.75 and gives 0.625.
            const double lo = static_cast<double>(found) / (n - 1);
            const double hi = static_cast<double>(found + 1) / (n - 1);
            *outU = lo + (hi - lo) * foundT;
        }
    }
    return found >= 0;
}

// ---------------------------------------------------------------------------
// The stable sort

bool pathfill::SortOrder(const PathFillSegment* data, int32_t count, TQArray<int32_t>& order)
{
    // A bottom-up merge sort of indexes: data stays where it is and order[i] tells which element
    // belongs at place i. Runs of width 1, 2, 4 and so on are merged from one index array into the
    // other.
    TQArray<int32_t> buffer;
    if (!order.SetSize(count) || !buffer.SetSize(count)) return false;
    for (int32_t i = 0; i < count; ++i) order[i] = i;
    int32_t* from = order.GetData();
    int32_t* to = buffer.GetData();
    for (int32_t width = 1; width < count; width *= 2) {
        for (int32_t lo = 0; lo < count; lo += 2 * width) {
            const int32_t mid = lo + width < count ? lo + width : count;
            const int32_t hi = lo + 2 * width < count ? lo + 2 * width : count;
            int32_t a = lo, b = mid, k = lo;
            while (a < mid && b < hi) {
                // The right run's element goes first only when it sorts
                // strictly before: ties keep their order.
                if (SortsBefore(data[from[b]], data[from[a]]))
                    to[k++] = from[b++];
                else
                    to[k++] = from[a++];
            }
            while (a < mid) to[k++] = from[a++];
            while (b < hi) to[k++] = from[b++];
        }
        int32_t* swap = from;
        from = to;
        to = swap;
        // A width above half the count has merged everything into one run. Leaving here also keeps
        // the doubling of width from overflowing for very large counts.
        if (width > count / 2) break;
    }
    // After an odd number of passes the result lies in the buffer. Five elements take the widths
    // 1, 2 and 4, so they are copied back.
    if (from != order.GetData()) {
        for (int32_t i = 0; i < count; ++i) order[i] = from[i];
    }
    return true;
}

// ---------------------------------------------------------------------------
// The vertex list

PathFillVertexList::PathFillVertexList() : cellSize(0.0f) {}

PathFillVertexList::~PathFillVertexList() {}

// Resetting the cell size along with the buckets makes the next FindOrAdd build a new hash.
void PathFillVertexList::Clear()
{
    positions.Clear();
    next.Clear();
    buckets.Clear();
    cellSize = 0.0f;
}

// Grows both arrays to the wanted size and sets the sizes back, so a refusal shows up here and not
// halfway through a build. The number of vertices is the same afterwards, whether it succeeds or
// not.
bool PathFillVertexList::Reserve(int32_t count)
{
    if (count <= positions.GetCount()) return true;
    const int32_t had = positions.GetCount();
    if (!positions.SetSize(count) || !next.SetSize(count)) {
        positions.SetSize(had);
        next.SetSize(had);
        return false;
    }
    positions.SetSize(had);
    next.SetSize(had);
    return true;
}

int64_t PathFillVertexList::CellOf(float v) const
{
    // Rounding down, not towards zero, keeps all cells equally wide: with a cell size of 0.5, -0.2
    // falls in cell -1 and 0.2 in cell 0.
    const double c = floor(static_cast<double>(v) / cellSize);
    // Coordinates beyond any canvas share the outermost cells.
    if (c > 1e15) return static_cast<int64_t>(1e15);
    if (c < -1e15) return static_cast<int64_t>(-1e15);
    // NaN passes both comparisons above and has no defined integer conversion, so it gets a fixed
    // cell.
    if (c != c) return 0;
    return static_cast<int64_t>(c);
}

// The mask works only for a bucket count that is a power of two, which the first size of 1024 and
// the growth by 4 preserve. Different cells may share a bucket, so Find still compares the
// positions themselves.
uint32_t PathFillVertexList::BucketOf(int64_t cx, int64_t cy) const
{
    const uint64_t h = static_cast<uint64_t>(cx) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(cy) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<uint32_t>((h ^ (h >> 29)) & static_cast<uint64_t>(buckets.GetCount() - 1));
}

// Rebuilds all chains for the current cellSize, which must be set before the call. Count has to be
// a power of two for BucketOf.
bool PathFillVertexList::Rehash(int32_t count)
{
    TQArray<int32_t> fresh;
    if (!fresh.SetSize(count)) return false;
    for (int32_t i = 0; i < count; ++i) fresh[i] = -1;
    buckets.Clear();
    if (!buckets.SetSize(count)) return false;
    for (int32_t i = 0; i < count; ++i) buckets[i] = -1;
    // Chains keep ascending indexes: insert from the last position down.
    for (int32_t i = positions.GetCount() - 1; i >= 0; --i) {
        const uint32_t b = BucketOf(CellOf(positions[i].x), CellOf(positions[i].y));
        next[i] = buckets[b];
        buckets[b] = i;
    }
    return true;
}

// Returns the lowest index whose position is less than the tolerance away on both axes, or -1. The
// hashed search gives the same answer as the linear one.
int32_t PathFillVertexList::Find(const TQVector2& p) const
{
    const int32_t count = positions.GetCount();
    const float tolerance = GetPointTolerance();
    if (count == 0) return -1;
    if (buckets.GetCount() == 0 || cellSize != tolerance || !(tolerance > 0.0f)) {
        // No hash for this tolerance: the linear search.
        for (int32_t i = 0; i < count; ++i) {
            if (fabsf(positions[i].x - p.x) < tolerance && fabsf(positions[i].y - p.y) < tolerance) return i;
        }
        return -1;
    }
    const int64_t cx = CellOf(p.x), cy = CellOf(p.y);
    int32_t best = -1;
    // A cell is as wide as the tolerance, so a match can lie at most one cell away on each axis,
    // and nine cells cover every candidate.
    for (int64_t dy = -1; dy <= 1; ++dy) {
        for (int64_t dx = -1; dx <= 1; ++dx) {
            for (int32_t i = buckets[BucketOf(cx + dx, cy + dy)]; i >= 0; i = next[i]) {
                // Chains ascend, so nothing further along this one can beat the match already
                // found.
                if (best >= 0 && i >= best) break;
                if (fabsf(positions[i].x - p.x) < tolerance && fabsf(positions[i].y - p.y) < tolerance) {
                    best = i;
                    break;
                }
            }
        }
    }
    return best;
}

// Returns the index of a matching vertex or of a newly added one, and -1 only when the arrays
// cannot grow. The hash is built on first use and again whenever the point tolerance has changed.
int32_t PathFillVertexList::FindOrAdd(const TQVector2& p)
{
    const float tolerance = GetPointTolerance();
    if (tolerance > 0.0f && (cellSize != tolerance || buckets.GetCount() == 0)) {
        cellSize = tolerance;
        if (!Rehash(1024)) {
            // Without memory for the hash the list goes on working, since Find falls back to the
            // linear search.
            buckets.Clear();
            cellSize = 0.0f;
        }
    }
    const int32_t found = Find(p);
    if (found >= 0) return found;
    const int32_t index = positions.Add(p);
    if (index < 0) return -1;
    if (next.Add(-1) < 0) {
        // positions and next must stay equally long, so the position just added is taken back.
        positions.SetSize(index);
        return -1;
    }
    if (buckets.GetCount() > 0) {
        // More than two positions per bucket on average make the table grow fourfold: the 2049th
        // position takes it from 1024 to 4096 buckets. Rehash already enters the new position, so
        // it must not be chained again below.
        if (positions.GetCount() > buckets.GetCount() * 2) {
            if (!Rehash(buckets.GetCount() * 4)) {
                buckets.Clear();
                cellSize = 0.0f;
                return index;
            }
            return index;
        }
        // Appended at the chain's end so that chains stay ascending.
        const uint32_t b = BucketOf(CellOf(p.x), CellOf(p.y));
        if (buckets[b] < 0) {
            buckets[b] = index;
        } else {
            int32_t i = buckets[b];
            while (next[i] >= 0) i = next[i];
            next[i] = index;
        }
    }
    return index;
}
