// The fill graph: the segment operations, crossings, loops, duplicates, the
// faces of small figures and a property test over random closed paths
// (every face closed, faces never overlapping, the inside of every path
// covered), checked by rasterising the faces.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <vector>

#include "paths/PathFillGraph.h"
#include "tests/paths/PathTestSupport.h"

using pathtest::Hold;
using pathtest::Held;
using pathtest::MakePath;

namespace {

const double kPi = 3.14159265358979323846;

// Both ends are registered with FindOrAdd before the fit, because FitToVertices reads the position
// list through startVertex and endVertex. An end given twice gets the same index, which is how
// segments built by separate calls come to share a vertex.
PathFillSegment StraightSegment(TQVector2 a, TQVector2 b, PathFillVertexList& v, int32_t layer = 0,
                                int32_t subLayer = 0)
{
    PathFillSegment s;
    s.layer = layer;
    s.subLayer = subLayer;
    s.point = 0;
    s.part = kPathPartSegment;
    s.p0 = a;
    s.p3 = b;
    s.straight = true;
    s.startVertex = v.FindOrAdd(a);
    s.endVertex = v.FindOrAdd(b);
    // The ends already sit on their vertices, and with false such a segment would keep its
    // polyline untouched, so true is passed to have the polyline built. The last argument is the
    // minimum length, which the segment must exceed.
    s.FitToVertices(v.Positions(), true, 0.5);
    return s;
}

// b and c are the handles; only a and d become vertices. The straight flag keeps its default,
// which the duplicate test relies on to tell curves from lines.
PathFillSegment CurvedSegment(TQVector2 a, TQVector2 b, TQVector2 c, TQVector2 d, PathFillVertexList& v)
{
    PathFillSegment s;
    s.part = kPathPartSegment;
    s.layer = 0;
    s.subLayer = 0;
    s.p0 = a;
    s.p1 = b;
    s.p2 = c;
    s.p3 = d;
    s.startVertex = v.FindOrAdd(a);
    s.endVertex = v.FindOrAdd(d);
    s.FitToVertices(v.Positions(), true, 0.5);
    return s;
}

// A closed path of cubic arcs through n points around a centre (radii per
// point), handles along the tangent so that the outline is a smooth loop.
PathObject* MakeStarPath(LayerOwner* owner, double cx, double cy, const std::vector<double>& radii, bool curved)
{
    // The new path is returned as a raw pointer; Figure::Add wraps it in a Held that keeps it
    // alive.
    PathObject* path = new PathObject(owner, "star", 200, 200);
    const int32_t n = static_cast<int32_t>(radii.size());
    for (int32_t i = 0; i < n; ++i) {
        // Anchors start to the right of the centre and advance clockwise on the screen, since y
        // points down. With four radii, i = 1 gives 90 degrees and the anchor (cx, cy + r).
        const double a = 2.0 * kPi * i / n;
        const TQVector2 anchor(static_cast<float>(cx + radii[i] * cos(a)), static_cast<float>(cy + radii[i] * sin(a)));
        // The cubic approximation of a circular arc of 2 pi / n.
        const double h = curved ? radii[i] * 4.0 / 3.0 * tan(kPi / (2.0 * n)) : 0.0;
        // The direction of travel at angle a is (-sin a, cos a), so next lies ahead of the anchor
        // and prev the same distance behind. For n = 4 and r = 20, h is about 11.05, and the first
        // anchor (cx + 20, cy) gets handles at cy - 11.05 and cy + 11.05. With h = 0 both handles
        // fall on the anchor.
        const TQVector2 prev(static_cast<float>(anchor.x + h * sin(a)), static_cast<float>(anchor.y - h * cos(a)));
        const TQVector2 next(static_cast<float>(anchor.x - h * sin(a)), static_cast<float>(anchor.y + h * cos(a)));
        PathCPData point(anchor, prev, next, kPathHandleSmooth, 0, 0xFF000000u, !curved, nullptr);
        path->points.Add(point);
    }
    // OutlineOf reads the polylines of the points, so they have to be built before the path is
    // handed out.
    path->Flatten(0.0, true);
    return path;
}

// Four quarter arcs stay within about 0.03 percent of the radius of a true circle, so tests can
// compare face areas with the exact circle formulas.
PathObject* MakeCircle(LayerOwner* owner, double cx, double cy, double r)
{
    return MakeStarPath(owner, cx, cy, {r, r, r, r}, true);
}

// Collects paths and runs the face search over them as often as a test likes, with paths added
// between searches. The owner is declared before the paths, so it is destroyed after them. The
// sources hold plain pointers that are valid only because paths keeps the objects alive.
struct Figure {
    pathtest::PatternDocument owner;
    std::vector<Held<PathObject>> paths;
    std::vector<PathFillSource> sources;
    PathCPData corners[4];
    PathFillVertexList vertices;
    // Each Find refills this array, so a reference to a region must not be used after the next
    // Find.
    TQArray<PathFillRegion> regions;
    int32_t groups[4] = {0, 0, 0, 0};

    Figure()
    {
        TQVector2 c[4];
        GetFillFrameCorners(100, 100, c);
        for (int32_t k = 0; k < 4; ++k) corners[k] = PathCPData(c[k], TQVector2(), TQVector2(), kPathHandleSharp, 0, 0, true, nullptr);
    }
    void Add(PathObject* path, int32_t layer = 0)
    {
        paths.push_back(Hold(path));
        // The sub-layer is the number of paths added before this one: the first gets 0, the second
        // 1. Tests use it to tell which path a face's segments came from.
        sources.push_back({layer, static_cast<int32_t>(sources.size()), path});
    }
    // Returns the result of the search, 0 on success. With all set, the tests pass (-2, -2), a
    // point outside the canvas, since every face is wanted wherever the pointer is.
    int32_t Find(bool all, double x, double y, int32_t create = 0, int32_t currentLayer = 0)
    {
        PathFillSearch search;
        search.allRegions = all;
        search.pointer = TQVector2Dbl(x, y);
        // A cast alone would round towards zero and put -0.5 in pixel 0; floor puts it in pixel
        // -1.
        search.pointerPixel = VMPoint(static_cast<int32_t>(floor(x)), static_cast<int32_t>(floor(y)));
        search.rule = {currentLayer, create, 0, groups, 4};
        // The search adds its vertices to this list, so a second Find on the same figure has to
        // start from an empty one.
        vertices.Clear();
        return FindFillRegionsOfPaths(sources.data(), static_cast<int32_t>(sources.size()), corners, search, vertices,
                                      regions);
    }
};

// True when the region's segments run end to end and close.
bool IsClosedWalk(const PathFillRegion& r)
{
    const int32_t n = r.segments.GetCount();
    // The loop below would accept an empty region without a single comparison, so it is refused
    // here.
    if (n == 0) return false;
    // A segment walked backwards begins at its endVertex. Vertex indices are compared, not
    // positions, so two ends that merely lie close together do not count as joined.
    auto head = [&](int32_t i) { return r.segments[i].forward ? r.segments[i].startVertex : r.segments[i].endVertex; };
    auto tail = [&](int32_t i) { return r.segments[i].forward ? r.segments[i].endVertex : r.segments[i].startVertex; };
    for (int32_t i = 0; i < n; ++i) {
        // The modulo compares the last tail with the first head. A region of one segment therefore
        // passes only when that segment is a loop on one vertex.
        if (tail(i) != head((i + 1) % n)) return false;
    }
    return true;
}

// The outline of a region as one polygon in tracing order.
std::vector<TQVector2Dbl> Outline(const PathFillRegion& r)
{
    std::vector<TQVector2Dbl> out;
    for (int32_t i = 0; i < r.segments.GetCount(); ++i) {
        const PathFillSegment& s = r.segments[i];
        const int32_t n = s.polyline.GetCount();
        // The last point of each segment is left out because the next segment begins with it.
        // Walked backwards, the points run from n - 1 down to 1, so the dropped point is again the
        // one shared with the next segment.
        for (int32_t k = 0; k < n - 1; ++k) {
            const TQVector2& p = s.polyline[s.forward ? k : n - 1 - k];
            out.push_back(TQVector2Dbl(p.x, p.y));
        }
    }
    return out;
}

// Even-odd inside test of a polygon.
bool Inside(const std::vector<TQVector2Dbl>& poly, double x, double y)
{
    bool in = false;
    const size_t n = poly.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const TQVector2Dbl& a = poly[i];
        const TQVector2Dbl& b = poly[j];
        // One end must be strictly below y and the other not, so a vertex shared by two edges is
        // not counted twice and a horizontal edge is skipped before the division. For the square
        // from 20 to 60 and the point (40.5, 40.5), only the edge at x = 60 lies to the right, so
        // the result flips once to inside.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// The signed area (positive clockwise on the screen, y down).
double Area(const std::vector<TQVector2Dbl>& poly)
{
    double sum = 0.0;
    // Sums the cross products of neighbouring points, starting with the edge that closes the
    // polygon. A 40 by 40 square gives 3200 before halving. Callers take fabs of the result, so
    // they do not depend on the direction in which a face was traced.
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) sum += poly[j].x * poly[i].y - poly[i].x * poly[j].y;
    return sum / 2.0;
}

// Joins the polylines of the path's points, dropping the last point of each as Outline does. This
// reads the path itself and not the graph, which gives the property test an independent reference
// for what lies inside.
std::vector<TQVector2Dbl> OutlineOf(const PathObject& path)
{
    std::vector<TQVector2Dbl> out;
    for (int32_t j = 0; j < path.points.GetCount(); ++j) {
        const TQArray<TQVector2>& pl = path.points[j].polyline;
        for (int32_t k = 0; k + 1 < pl.GetCount(); ++k) out.push_back(TQVector2Dbl(pl[k].x, pl[k].y));
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------
// One segment

TEST(FillSegment, FlattensByArcLength)
{
    PathFillVertexList v;
    // A straight piece has two points whatever its handles.
    PathFillSegment s = StraightSegment(TQVector2(0, 0), TQVector2(10, 0), v);
    s.p1 = TQVector2(5, 40);
    ASSERT_TRUE(s.Flatten());
    EXPECT_EQ(s.polyline.GetCount(), 2);

    // The handles below sit at thirds of a straight line, so the arc length is exactly the length
    // given. 10.9 gives ten pieces and eleven points, while 2.5 still gives three pieces. A length
    // of 1e-7 gives no points at all, yet Flatten succeeds.
    struct Case {
        float length;
        int32_t points;
    } cases[] = {{2.5f, 4}, {10.9f, 11}, {1e-7f, 0}};
    for (const Case& c : cases) {
        PathFillSegment curve;
        curve.p0 = TQVector2(0, 0);
        curve.p1 = TQVector2(c.length / 3, 0);
        curve.p2 = TQVector2(2 * c.length / 3, 0);
        curve.p3 = TQVector2(c.length, 0);
        ASSERT_TRUE(curve.Flatten());
        EXPECT_EQ(curve.polyline.GetCount(), c.points) << c.length;
        ASSERT_TRUE(curve.UpdateLines());
        if (c.points == 0) {
            EXPECT_EQ(curve.lines.GetCount(), 0);
            TQArray<TQVector2> none;
            EXPECT_FALSE(curve.FitToVertices(none, false, 0.5));
            EXPECT_EQ(curve.length, 0.0);
            // With no points the bounds stay inverted, right below left, which marks them as
            // empty.
            EXPECT_LT(curve.bounds.right, curve.bounds.left);
            EXPECT_EQ(curve.startDir.x, 0.0);
        }
    }
}

TEST(FillSegment, FitsToVerticesAndComparesLengthStrictly)
{
    PathFillVertexList v;
    PathFillSegment s = CurvedSegment(TQVector2(0, 0), TQVector2(3, 3), TQVector2(7, 3), TQVector2(10, 0), v);
    const int32_t before = s.polyline.GetCount();
    // Ends closer than 0.0001 to their vertices: nothing moves, no flattening.
    TQArrayObject<TQVector2> old;
    // Shares the storage of the polyline, so comparing storage objects shows whether the polyline
    // was rebuilt, even if the new points were equal to the old ones.
    old.Share(s.polyline);
    EXPECT_TRUE(s.FitToVertices(v.Positions(), false, 0.5));
    EXPECT_EQ(s.polyline.GetStorageObject(), old.GetStorageObject());
    EXPECT_EQ(s.polyline.GetCount(), before);

    // A start moved by (2, 0) moves the first handle with it.
    TQArray<TQVector2> moved;
    // The vertex list was empty when the curve was made, so its ends have indices 0 and 1, and
    // these two positions stand in for them. The first handle goes from x = 3 to 5.
    moved.Add(TQVector2(2, 0));
    moved.Add(TQVector2(10, 0));
    EXPECT_TRUE(s.FitToVertices(moved, false, 0.5));
    EXPECT_FLOAT_EQ(s.p0.x, 2.0f);
    EXPECT_FLOAT_EQ(s.p1.x, 5.0f);
    EXPECT_NE(s.polyline.GetStorageObject(), old.GetStorageObject());

    PathFillSegment line = StraightSegment(TQVector2(0, 0), TQVector2(3, 0), v);
    EXPECT_FALSE(line.FitToVertices(v.Positions(), true, 3.0));  // exactly the minimum
    EXPECT_TRUE(line.FitToVertices(v.Positions(), true, 2.99));
}

TEST(FillSegment, TurnAnglesAtASharedVertex)
{
    PathFillVertexList v;
    // With y down, turning from east to south is clockwise and counts as positive. Swapping the
    // two segments only changes the sign.
    const PathFillSegment east = StraightSegment(TQVector2(0, 0), TQVector2(10, 0), v);
    const PathFillSegment south = StraightSegment(TQVector2(0, 0), TQVector2(0, 10), v);
    EXPECT_NEAR(east.TurnAngle(true, south, true, true), kPi / 2, 1e-9);
    EXPECT_NEAR(south.TurnAngle(true, east, true, true), -kPi / 2, 1e-9);
    // Coinciding all along: 2 pi by the tie sign.
    const PathFillSegment again = StraightSegment(TQVector2(0, 0), TQVector2(10, 0), v);
    EXPECT_NEAR(east.TurnAngle(true, again, true, true), 2 * kPi, 1e-9);
    EXPECT_NEAR(east.TurnAngle(true, again, true, false), -2 * kPi, 1e-9);
    // Leaving together, parting further on: told apart along the pieces.
    const PathFillSegment bend = CurvedSegment(TQVector2(0, 0), TQVector2(8, 0), TQVector2(10, 2), TQVector2(10, 10), v);
    // Both segments leave due east, so their starting directions alone would give the full-turn
    // tie above. An angle strictly between 0 and a quarter turn shows that the comparison went on
    // to where the curve bends away.
    const double w = east.TurnAngle(true, bend, true, true);
    EXPECT_GT(w, 0.0);
    EXPECT_LT(w, kPi / 2);
}

TEST(FillSegment, FindsTheNearPieceStrictlyWithinTolerance)
{
    PathFillVertexList v;
    const PathFillSegment s = StraightSegment(TQVector2(0, 0), TQVector2(10, 0), v);
    double u = -1;
    // The point is 0.4 from the line, under the tolerance of 0.5, and its foot at x = 4 on a
    // length of 10 gives u = 0.4.
    EXPECT_TRUE(s.FindPieceNear(v.Positions(), TQVector2Dbl(4, 0.4), &u, 0.5, false, false));
    EXPECT_NEAR(u, 0.4, 1e-9);
    // Exactly at the tolerance (straight above the start): not near.
    EXPECT_FALSE(s.FindPieceNear(v.Positions(), TQVector2Dbl(0, 0.5), &u, 0.5, false, false));
    // u is written even when the answer is false, so a caller must test the return value and not
    // u.
    EXPECT_EQ(u, 0.0);
    // At 0.1 the point is well within the tolerance, but with both flags set the only piece of
    // this segment is passed over.
    EXPECT_FALSE(s.FindPieceNear(v.Positions(), TQVector2Dbl(4, 0.1), &u, 0.5, true, true));
}

TEST(FillVertexList, FindsTheFirstAgreeingPositionAsTheLinearSearch)
{
    PathFillVertexList v;
    TQArray<TQVector2> linear;
    pathtest::Held<PathObject> none;
    // A fixed seed makes the sequence the same on each run. The coordinates are multiples of 0.01
    // from 0 to 39.99, and the unsigned overflow in the generator wraps by definition.
    uint32_t state = 5;
    auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>((state >> 8) % 4000) / 100.0f;
    };
    for (int32_t i = 0; i < 3000; ++i) {
        const TQVector2 p(next(), next());
        const int32_t expected = linear.FindNear(p);
        // Find is compared before either list grows, while both still hold the same positions.
        // After that both add or neither does, which keeps their indices in step for the next
        // round.
        ASSERT_EQ(v.Find(p), expected) << i;
        const int32_t added = v.FindOrAdd(p);
        if (expected < 0) {
            linear.Add(p);
            ASSERT_EQ(added, linear.GetCount() - 1);
        } else {
            ASSERT_EQ(added, expected);
        }
    }
    EXPECT_EQ(v.GetCount(), linear.GetCount());
}

// ---------------------------------------------------------------------------
// Crossings, loops and duplicates

TEST(FillGraph, TwoCrossingSegmentsSplitAtOneVertex)
{
    PathFillVertexList v;
    const PathFillSegment a = StraightSegment(TQVector2(0, 0), TQVector2(10, 10), v);
    const PathFillSegment b = StraightSegment(TQVector2(0, 10), TQVector2(10, 0), v, 1, 0);
    TQArray<PathFillSegment> pa, pb;
    // The call returns 0 when it splits and -1 when there is nothing to split. The four ends hold
    // vertices 0 to 3, so the crossing at (5, 5) becomes vertex 4.
    ASSERT_EQ(IntersectFillSegments(pa, pb, v, a, b), 0);
    ASSERT_EQ(pa.GetCount(), 2);
    ASSERT_EQ(pb.GetCount(), 2);
    EXPECT_EQ(v.GetCount(), 5);
    EXPECT_FLOAT_EQ(v[4].x, 5.0f);
    EXPECT_FLOAT_EQ(v[4].y, 5.0f);
    EXPECT_EQ(pa[0].endVertex, 4);
    EXPECT_EQ(pa[1].startVertex, 4);
    // Pieces keep their parameters on the segment they were cut from: the first half of a ends at
    // 0.5 and the second half of b starts there.
    EXPECT_NEAR(pa[0].endT, 0.5, 1e-9);
    EXPECT_NEAR(pb[1].StartT(), 0.5, 1e-9);

    // Two straight segments sharing an end, not collinear: no crossing.
    const PathFillSegment c = StraightSegment(TQVector2(10, 10), TQVector2(20, 0), v, 1, 0);
    EXPECT_EQ(IntersectFillSegments(pa, pb, v, a, c), -1);
    // One lying on the other: excluded.
    const PathFillSegment d = StraightSegment(TQVector2(2, 2), TQVector2(6, 6), v, 1, 0);
    EXPECT_EQ(IntersectFillSegments(pa, pb, v, a, d), -1);
}

TEST(FillGraph, ThreeCrossingsWithinHalfAPixelMakeOneVertex)
{
    PathFillVertexList v;
    TQArray<PathFillSegment> list;
    list.Add(StraightSegment(TQVector2(0, 0), TQVector2(20, 20), v, 0, 0));
    list.Add(StraightSegment(TQVector2(0, 20), TQVector2(20, 0), v, 1, 0));
    // The third line drops from 10.2 to 9.9, so it meets the first near (10.05, 10.05) and the
    // second near (9.95, 10.05), both about 0.07 from the crossing of the diagonals at (10, 10).
    list.Add(StraightSegment(TQVector2(0, 10.2f), TQVector2(20, 9.9f), v, 2, 0));
    const int32_t corners = v.GetCount();
    ASSERT_EQ(IntersectFillSegmentsAcrossSources(v, list), 0);
    EXPECT_EQ(v.GetCount(), corners + 1);
    // Each of the three lines is cut once, at the shared vertex, which makes six pieces. Separate
    // vertices would have left tiny slivers between them and a higher count.
    EXPECT_EQ(list.GetCount(), 6);
}

TEST(FillGraph, AFigureEightSplitsIntoThreePieces)
{
    PathFillVertexList v;
    TQArray<PathFillSegment> list;
    // The handles cross over, so the curve meets itself at about (20, 17.14), once at t = 0.173
    // and again at t = 0.827. The pieces are the lead-in, the loop and the way out.
    list.Add(CurvedSegment(TQVector2(0, 0), TQVector2(60, 40), TQVector2(-20, 40), TQVector2(40, 0), v));
    ASSERT_EQ(SplitFillSegmentLoop(v, list, 0), 0);
    ASSERT_EQ(list.GetCount(), 3);
    // The loop piece starts and ends on one vertex, so equal end indices do not mean that a
    // segment is empty.
    EXPECT_EQ(list[1].startVertex, list[1].endVertex);
    EXPECT_EQ(list[0].endVertex, list[1].startVertex);
    EXPECT_EQ(list[2].startVertex, list[1].endVertex);
    EXPECT_EQ(list[0].StartT(), 0.0);
    EXPECT_EQ(list[2].endT, 1.0);
    EXPECT_NEAR(list[0].endT, list[1].StartT(), 1e-12);
}

TEST(FillGraph, DuplicatesGoEitherWayRound)
{
    PathFillVertexList v;
    TQArray<PathFillSegment> list;
    // All five segments run between the same two vertices, so the ends cannot tell them apart and
    // their course has to. At the middle the curve is at y = 7.5 and the raised copy at 7.575,
    // close enough to be the same, while the line is at 0 and stays.
    list.Add(CurvedSegment(TQVector2(0, 0), TQVector2(5, 10), TQVector2(15, 10), TQVector2(20, 0), v));
    list.Add(CurvedSegment(TQVector2(20, 0), TQVector2(15, 10), TQVector2(5, 10), TQVector2(0, 0), v));
    list.Add(StraightSegment(TQVector2(0, 0), TQVector2(20, 0), v));
    list.Add(CurvedSegment(TQVector2(0, 0), TQVector2(5, 10.1f), TQVector2(15, 10.1f), TQVector2(20, 0), v));
    list.Add(StraightSegment(TQVector2(20, 0), TQVector2(0, 0), v));
    ASSERT_EQ(RemoveDuplicateFillSegments(list, 0), 0);
    // The reversed and the near copies of the curve and the reversed line go.
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_FALSE(list[0].straight);
    EXPECT_TRUE(list[1].straight);
    // Segments wholly below the minimum vertex are not examined.
    list.Add(StraightSegment(TQVector2(20, 0), TQVector2(0, 0), v));
    // Both ends of the new line have indices below 5, so it is not compared and the duplicate
    // survives. A caller that passes a minimum must have cleared the older segments already.
    ASSERT_EQ(RemoveDuplicateFillSegments(list, 5), 0);
    EXPECT_EQ(list.GetCount(), 3);
}

TEST(FillGraph, AnEndTouchingAMiddleSplitsOnlyTheOlderSegment)
{
    PathFillVertexList v;
    TQArray<PathFillSegment> list;
    list.Add(StraightSegment(TQVector2(0, 0), TQVector2(20, 0), v, 0, 0));
    list.Add(StraightSegment(TQVector2(10, 0), TQVector2(10, 10), v, 1, 0));
    // The second segment starts at (10, 0), which is vertex 2 and lies in the middle of the first.
    // The first is replaced in place by its two halves, so the second moves from index 1 to 2,
    // uncut because the vertex is already its own end.
    ASSERT_EQ(SplitFillSegmentsAtVertices(v, list), 0);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list[0].endVertex, 2);
    EXPECT_EQ(list[1].startVertex, 2);
    EXPECT_EQ(list[2].startVertex, 2);
}

// ---------------------------------------------------------------------------
// Faces of small figures

TEST(FillFaces, AClickInsideOneClosedPathGivesItsOutline)
{
    Figure f;
    f.Add(MakePath(&f.owner, {TQVector2(20, 20), TQVector2(20, 60), TQVector2(60, 60), TQVector2(60, 20)}, true, true));
    ASSERT_EQ(f.Find(false, 40.5, 40.5), 0);
    ASSERT_EQ(f.regions.GetCount(), 1);
    const PathFillRegion& r = f.regions[0];
    ASSERT_EQ(r.segments.GetCount(), 4);
    EXPECT_TRUE(IsClosedWalk(r));
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(r.segments[i].layer, 0);
    EXPECT_NEAR(fabs(Area(Outline(r))), 1600.0, 1e-3);
    EXPECT_EQ(r.bounds.left, 20);
    EXPECT_EQ(r.bounds.bottom, 60);

    // Outside every path: the canvas frame's face.
    ASSERT_EQ(f.Find(false, 5.5, 5.5), 0);
    ASSERT_EQ(f.regions.GetCount(), 1);
    // Layer -1 marks segments of the canvas frame, as against the layers of the paths.
    for (int32_t i = 0; i < f.regions[0].segments.GetCount(); ++i) EXPECT_EQ(f.regions[0].segments[i].layer, -1);
    // The frame's face is its full 101 by 101 outline. The square touches nothing of the frame, so
    // it is not cut out as a hole and the two faces overlap.
    EXPECT_NEAR(fabs(Area(Outline(f.regions[0]))), 101.0 * 101.0, 1e-2);

    // All regions: the square and the frame.
    ASSERT_EQ(f.Find(true, -2, -2), 0);
    EXPECT_EQ(f.regions.GetCount(), 2);
}

TEST(FillFaces, TwoOverlappingCirclesGiveLensCrescentsAndFrame)
{
    Figure f;
    f.Add(MakeCircle(&f.owner, 40, 50, 20));
    f.Add(MakeCircle(&f.owner, 60, 50, 20));
    ASSERT_EQ(f.Find(true, -2, -2, 0), 0);
    ASSERT_EQ(f.regions.GetCount(), 4);
    std::vector<double> areas;
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(IsClosedWalk(f.regions[i])) << i;
        areas.push_back(fabs(Area(Outline(f.regions[i]))));
    }
    // The order in which faces are found is not part of the test. Sorted by size, the lens comes
    // first, then the two crescents, then the frame.
    std::sort(areas.begin(), areas.end());
    // Lens of two radius-20 circles 20 apart: 2 r^2 acos(d / 2r) - d/2 sqrt(4r^2 - d^2).
    const double lens = 2 * 400 * acos(0.5) - 10 * sqrt(1600.0 - 400.0);
    EXPECT_NEAR(areas[0], lens, lens * 0.03);
    EXPECT_NEAR(areas[1], kPi * 400 - lens, 30.0);
    EXPECT_NEAR(areas[2], kPi * 400 - lens, 30.0);
    EXPECT_NEAR(areas[3], 101.0 * 101.0, 1.0);

    // Create 1 or 2: the frame's face is not made.
    ASSERT_EQ(f.Find(true, -2, -2, 2), 0);
    EXPECT_EQ(f.regions.GetCount(), 3);
    ASSERT_EQ(f.Find(true, -2, -2, 1), 0);
    EXPECT_EQ(f.regions.GetCount(), 3);
}

TEST(FillFaces, BetweenACircleInsideASquareTheSquaresFaceIsTaken)
{
    Figure f;
    f.Add(MakePath(&f.owner, {TQVector2(10, 10), TQVector2(10, 90), TQVector2(90, 90), TQVector2(90, 10)}, true, true));
    f.Add(MakeCircle(&f.owner, 50, 50, 15));
    ASSERT_EQ(f.Find(false, 20.5, 20.5), 0);
    ASSERT_EQ(f.regions.GetCount(), 1);
    const PathFillRegion& r = f.regions[0];
    // The circle is not connected to the square, so the face keeps just the square's four sides
    // and runs on beneath the circle. A click picks the innermost face, as the second search
    // shows.
    ASSERT_EQ(r.segments.GetCount(), 4);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(r.segments[i].subLayer, 0);
    // Inside the circle: the circle's face.
    ASSERT_EQ(f.Find(false, 50.5, 50.5), 0);
    ASSERT_EQ(f.regions.GetCount(), 1);
    EXPECT_EQ(f.regions[0].segments[0].subLayer, 1);
}

TEST(FillFaces, OpenStrokesArePrunedOrSplitAFace)
{
    Figure f;
    f.Add(MakePath(&f.owner, {TQVector2(20, 20), TQVector2(20, 60), TQVector2(60, 60), TQVector2(60, 20)}, true, true));
    // Crossing nothing: pruned.
    f.Add(MakePath(&f.owner, {TQVector2(70, 70), TQVector2(90, 80), TQVector2(80, 95)}, false, true));
    // Create 2 leaves out the frame's face, so the counts here are those of the paths alone.
    ASSERT_EQ(f.Find(true, -2, -2, 2), 0);
    EXPECT_EQ(f.regions.GetCount(), 1);
    // Crossing the square twice: two halves.
    f.Add(MakePath(&f.owner, {TQVector2(10, 40), TQVector2(70, 40)}, false, true));
    ASSERT_EQ(f.Find(true, -2, -2, 2), 0);
    ASSERT_EQ(f.regions.GetCount(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(IsClosedWalk(f.regions[i]));
        EXPECT_NEAR(fabs(Area(Outline(f.regions[i]))), 800.0, 1e-2);
    }
    // A click in the lower half takes it alone.
    ASSERT_EQ(f.Find(false, 30.5, 50.5, 0), 0);
    ASSERT_EQ(f.regions.GetCount(), 1);
    EXPECT_EQ(f.regions[0].bounds.top, 40);
}

TEST(FillFaces, TheCreateRuleFollowsLayersAndGroups)
{
    // Indexed by layer: layers 0 and 2 are in group 3, the others in group 0. The current layer is
    // 1.
    int32_t groups[4] = {3, 0, 3, 0};
    const PathFillCreateRule rule = {1, 1, 3, groups, 4};
    PathFillSegment s;
    struct Case {
        int32_t layer;
        int32_t create;
        int32_t filter;
        // Create 2 lets through the current layer only. Create 1 compares the layer's group with
        // the filter: layer 0 passes with 3, layer 3 fails, and layer 2 fails against a filter of
        // 0. The frame at -1 passes with create 0 but not with 1, and layer 7, beyond the four
        // groups, is refused.
        bool passes;
    } cases[] = {{1, 2, 3, true},  {0, 2, 3, false}, {0, 1, 3, true},  {3, 1, 3, false},
                 {-1, 1, 3, false}, {-1, 0, 0, true}, {2, 1, 0, false}, {7, 1, 3, false}};
    for (const Case& c : cases) {
        PathFillCreateRule r = rule;
        r.create = c.create;
        r.filter = c.filter;
        s.layer = c.layer;
        EXPECT_EQ(r.Passes(s), c.passes) << c.layer << " " << c.create;
    }
}

TEST(FillFaces, PointInFaceCountsACrossingAtAVertexOnce)
{
    Figure f;
    // A diamond: the horizontal ray through its left and right corners
    // meets the outline at vertices only.
    f.Add(MakePath(&f.owner, {TQVector2(50, 20), TQVector2(20, 50), TQVector2(50, 80), TQVector2(80, 50)}, true, true));
    ASSERT_EQ(f.Find(false, 50, 50), 0);
    ASSERT_EQ(f.regions.GetCount(), 1);
    const PathFillRegion& r = f.regions[0];
    EXPECT_EQ(r.segments[0].layer, 0);
    EXPECT_TRUE(IsPointInFillRegion(r, TQVector2Dbl(50, 50)));
    // From the inner points one side corner lies on each side; from (10, 50) and (90, 50) both lie
    // on the same side. Counting a corner once for each of its two edges would turn the inner
    // answers to outside, whichever way the ray runs.
    EXPECT_TRUE(IsPointInFillRegion(r, TQVector2Dbl(25, 50)));
    EXPECT_FALSE(IsPointInFillRegion(r, TQVector2Dbl(10, 50)));
    EXPECT_FALSE(IsPointInFillRegion(r, TQVector2Dbl(90, 50)));
}

// ---------------------------------------------------------------------------
// Random closed paths

TEST(FillFacesProperty, FacesAreClosedCoverEveryPathAndNeverOverlap)
{
    // The seed is fixed, so a failing round number is enough to reproduce the figure.
    uint32_t state = 12345;
    auto uniform = [&state](double lo, double hi) {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^24 give a fraction from 0 up to but not including 1, so hi
        // itself is not meant to come up. For the number of points, uniform(0, 5) cut to an
        // integer gives 0 to 4, hence 3 to 7 points.
        return lo + (hi - lo) * ((state >> 8) / 16777216.0);
    };
    const int32_t side = 100;
    for (int32_t round = 0; round < 24; ++round) {
        Figure f;
        // Star-shaped paths around centres on one line, tied together by
        // an open stroke along it, so that the figure is one component.
        const int32_t count = 2 + round % 4;
        for (int32_t p = 0; p < count; ++p) {
            const double cx = uniform(25, 75), cy = 50;
            const int32_t n = 3 + static_cast<int32_t>(uniform(0, 5));
            std::vector<double> radii;
            for (int32_t k = 0; k < n; ++k) radii.push_back(uniform(6, 22));
            f.Add(MakeStarPath(&f.owner, cx, cy, radii, (round + p) % 2 == 0));
        }
        // Without this stroke a small path could lie loose inside a larger one, and their faces
        // would overlap as the circle and square do above, failing the check for at most one face.
        // The stroke must stay the last source, because the outlines below are taken from all
        // sources but the last.
        f.Add(MakePath(&f.owner, {TQVector2(2, 50.3f), TQVector2(98, 50.3f)}, false, true));
        // Create 2 keeps out the frame's face, which would cover every pixel and raise each count
        // by one.
        ASSERT_EQ(f.Find(true, -2, -2, 2), 0) << round;
        ASSERT_GT(f.regions.GetCount(), 0) << round;

        std::vector<std::vector<TQVector2Dbl>> faces;
        for (int32_t i = 0; i < f.regions.GetCount(); ++i) {
            ASSERT_TRUE(IsClosedWalk(f.regions[i])) << round << " face " << i;
            faces.push_back(Outline(f.regions[i]));
        }
        std::vector<std::vector<TQVector2Dbl>> outlines;
        for (size_t p = 0; p + 1 < f.sources.size(); ++p) outlines.push_back(OutlineOf(*f.sources[p].path));

        // Pixels within 1.5 of any outline are left out of the count.
        std::vector<uint8_t> nearEdge(side * side, 0);
        auto markNear = [&](const std::vector<TQVector2Dbl>& poly, bool closed) {
            // A closed polygon has an edge from its last point back to the first; an open one
            // stops one edge earlier.
            for (size_t i = 0; i + (closed ? 0 : 1) < poly.size(); ++i) {
                const TQVector2Dbl& a = poly[i];
                const TQVector2Dbl& b = poly[(i + 1) % poly.size()];
                // The box around each edge is widened by 2, more than the 1.5 tested below, so no
                // near pixel is missed, and it is clamped to the raster so that the index stays in
                // range.
                const int32_t x0 = std::max(0, static_cast<int32_t>(floor(std::min(a.x, b.x) - 2)));
                const int32_t x1 = std::min(side - 1, static_cast<int32_t>(ceil(std::max(a.x, b.x) + 2)));
                const int32_t y0 = std::max(0, static_cast<int32_t>(floor(std::min(a.y, b.y) - 2)));
                const int32_t y1 = std::min(side - 1, static_cast<int32_t>(ceil(std::max(a.y, b.y) + 2)));
                for (int32_t y = y0; y <= y1; ++y) {
                    for (int32_t x = x0; x <= x1; ++x) {
                        double d = 0.0;
                        const TQVector2Dbl c(x + 0.5, y + 0.5);
                        const double t = c.ProjectOnSegment(a, b, &d);
                        // A parameter outside 0 to 1 means that the foot of the perpendicular lies
                        // beyond an end, so the distance to that end is what counts.
                        if (t < 0.0) d = c.DistanceTo(a);
                        if (t > 1.0) d = c.DistanceTo(b);
                        if (d < 1.5) nearEdge[y * side + x] = 1;
                    }
                }
            }
        };
        for (const auto& o : outlines) markNear(o, true);
        markNear({TQVector2Dbl(2, 50.3), TQVector2Dbl(98, 50.3)}, false);

        int32_t checked = 0;
        for (int32_t y = 0; y < side; ++y) {
            for (int32_t x = 0; x < side; ++x) {
                // Crossings close together are merged and segments are fitted to the merged
                // vertices, so a face's edge can differ slightly from the path's own outline.
                // Pixels near an edge could fall on either side and prove nothing.
                if (nearEdge[y * side + x]) continue;
                const double px = x + 0.5, py = y + 0.5;
                int32_t covering = 0;
                for (const auto& face : faces) covering += Inside(face, px, py) ? 1 : 0;
                bool inPath = false;
                for (const auto& o : outlines) inPath = inPath || Inside(o, px, py);
                // This holds for pixels outside every path too: a gap enclosed between paths may
                // have a face of its own, so there 0 and 1 are both right. Inside a path exactly
                // one face is required.
                ASSERT_LE(covering, 1) << "round " << round << " at " << x << "," << y;
                if (inPath) {
                    ASSERT_EQ(covering, 1) << "round " << round << " at " << x << "," << y;
                    ++checked;
                }
            }
        }
        // Guards against a round that passes only because every inside pixel was left out as too
        // near an edge.
        EXPECT_GT(checked, 0);
    }
}

TEST(FillGraph, AnAnchorWithoutItsVertexIsTwelveAndAPathWithoutSegmentsNothing)
{
    pathtest::PatternDocument owner;
    Held<PathObject> square = Hold(MakePath(&owner, {TQVector2(0, 0), TQVector2(0, 9), TQVector2(9, 9)}, true, true));
    Held<PathObject> dot = Hold(MakePath(&owner, {TQVector2(5, 5)}, false, true));
    PathFillVertexList v;
    TQArray<PathFillSegment> list;
    // The call looks its anchors up and does not add them, so the vertices must be in the list
    // beforehand. It fails with no vertices and also with only the first of the three.
    EXPECT_EQ(kPathFillNoVertex, AddPathFillSegments(v, list, 0, 0, *square, 0.0));
    v.FindOrAdd(TQVector2(0, 0));
    EXPECT_EQ(kPathFillNoVertex, AddPathFillSegments(v, list, 0, 0, *square, 0.0));
    v.FindOrAdd(TQVector2(0, 9));
    v.FindOrAdd(TQVector2(9, 9));
    // A failed call may have added segments before it met the missing anchor, so the list is
    // emptied before the count is checked.
    list.SetSize(0);
    EXPECT_EQ(0, AddPathFillSegments(v, list, 0, 0, *square, 0.0));
    // Three anchors in a closed path give three segments, the last one leading back to the first
    // anchor.
    EXPECT_EQ(3, list.GetCount());
    // A single open point has no segment to add. The result is -1, distinct from both success and
    // the missing vertex, although (5, 5) is not in the list either.
    EXPECT_EQ(-1, AddPathFillSegments(v, list, 0, 1, *dot, 0.0));
}
