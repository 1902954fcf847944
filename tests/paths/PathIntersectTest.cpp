// The crossings of the intersection commands: two crossing curves give one
// sharp point with the exact parts of the cubic; an anchor lying on a
// segment cuts it; closed and open sources gain one point per crossing;
// the paths crossing a source or sharing a vertex with it are found, a path
// whose bounds only overlap is not.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "paths/PathIntersect.h"
#include "raster/geometry/TQPolynomial.h"
#include "tests/paths/PathTestSupport.h"

using pathtest::Hold;
using pathtest::Held;
using pathtest::MakePath;

namespace {

TQVector2Dbl D(const TQVector2& v)
{
    return TQVector2Dbl(v.x, v.y);
}

// A curved open path of two points: a bump from (10, 50) to (90, 50).
PathObject* MakeBump(LayerOwner* owner)
{
    PathObject* path = new PathObject(owner, "bump", 100, 100);
    PathCPData a(TQVector2(10, 50), TQVector2(10, 50), TQVector2(30, 10), kPathHandleEnd, 7, 0xFF00FF00u, false,
                 nullptr);
    PathCPData b(TQVector2(90, 50), TQVector2(70, 10), TQVector2(90, 50), kPathHandleEnd, 8, 0xFF0000FFu, false,
                 nullptr);
    path->points.Add(a);
    path->points.Add(b);
    path->Flatten(0.0, true);
    return path;
}

struct Cut {
    PathFillVertexList vertices;
    TQArray<PathFillSegment> pieces;
    TQArray<PathCPData> points;

    int32_t Run(std::vector<PathFillSource> sources, std::vector<PathFillSource> targets)
    {
        for (const PathFillSource& s : sources) AddPathAnchors(vertices, *s.path);
        for (const PathFillSource& t : targets) AddPathAnchors(vertices, *t.path);
        return CutPathsAtCrossings(vertices, sources.data(), static_cast<int32_t>(sources.size()), targets.data(),
                                   static_cast<int32_t>(targets.size()), pieces);
    }
    int32_t Build(const PathObject& source)
    {
        return BuildPointsFromPieces(source, pieces.GetData(), pieces.GetCount(), points);
    }
};

} // namespace

TEST(PathIntersect, TwoCrossingCurvesGiveOneSharpPointWithTheExactParts)
{
    pathtest::PatternDocument owner;
    Held<PathObject> bump = Hold(MakeBump(&owner));
    Held<PathObject> line = Hold(MakePath(&owner, {TQVector2(50, 0), TQVector2(50, 90)}, false, true));
    Cut c;
    ASSERT_EQ(0, c.Run({{0, 0, bump.get()}}, {{0, 1, line.get()}}));
    ASSERT_EQ(2, c.pieces.GetCount());
    ASSERT_EQ(0, c.Build(*bump));
    ASSERT_EQ(3, c.points.GetCount());
    const PathCP& middle = c.points[1].cp;
    EXPECT_EQ(kPathHandleSharp, middle.handleType);
    EXPECT_NEAR(50.0, middle.anchor.x, 0.05);
    EXPECT_EQ(kPathHandleEnd, c.points[0].cp.handleType);
    EXPECT_EQ(kPathHandleEnd, c.points[2].cp.handleType);
    // The end point keeps the old end point's attributes.
    EXPECT_EQ(8, c.points[2].cp.seed);
    EXPECT_EQ(0xFF0000FFu, c.points[2].cp.color);
    // The two new cubics run along the old one.
    const PathCP& a = bump->points[0].cp;
    const PathCP& b = bump->points[1].cp;
    for (int32_t part = 0; part < 2; ++part) {
        const PathCP& p = c.points[part].cp;
        const PathCP& q = c.points[part + 1].cp;
        for (int32_t k = 0; k <= 8; ++k) {
            const TQVector2Dbl on = GetBezierPoint(D(p.anchor), D(p.nextHandle), D(q.prevHandle), D(q.anchor), k / 8.0);
            double best = 1e9;
            for (int32_t i = 0; i <= 400; ++i) {
                const TQVector2Dbl o = GetBezierPoint(D(a.anchor), D(a.nextHandle), D(b.prevHandle), D(b.anchor), i / 400.0);
                best = fmin(best, o.DistanceTo(on));
            }
            EXPECT_LT(best, 0.1) << part << " " << k;
        }
    }
    // Symmetric bump, vertical line at its middle: the cut is at t = 0.5.
    EXPECT_NEAR(0.5, c.pieces[0].endT, 1e-3);
}

TEST(PathIntersect, AnAnchorLyingOnASegmentCutsIt)
{
    pathtest::PatternDocument owner;
    Held<PathObject> source = Hold(MakePath(&owner, {TQVector2(10, 50), TQVector2(90, 50)}, false, true));
    // A V whose tip touches the source without crossing it.
    Held<PathObject> touch =
        Hold(MakePath(&owner, {TQVector2(30, 10), TQVector2(40, 50.2f), TQVector2(50, 10)}, false, true));
    Cut c;
    ASSERT_EQ(0, c.Run({{0, 0, source.get()}}, {{0, 1, touch.get()}}));
    ASSERT_EQ(0, c.Build(*source));
    ASSERT_EQ(3, c.points.GetCount());
    EXPECT_NEAR(40.0, c.points[1].cp.anchor.x, 0.01);
    // A straight cut has (0, 0) handles on both sides.
    EXPECT_EQ(0.0f, c.points[0].cp.nextHandle.x);
    EXPECT_EQ(0.0f, c.points[1].cp.prevHandle.x);
}

TEST(PathIntersect, SourcesGainOnePointPerCrossing)
{
    pathtest::PatternDocument owner;
    Held<PathObject> square =
        Hold(MakePath(&owner, {TQVector2(20, 20), TQVector2(20, 60), TQVector2(60, 60), TQVector2(60, 20)}, true, true));
    Held<PathObject> other =
        Hold(MakePath(&owner, {TQVector2(40, 10), TQVector2(40, 70), TQVector2(80, 70), TQVector2(80, 10)}, true, true));
    Cut c;
    ASSERT_EQ(0, c.Run({{0, 0, square.get()}}, {{0, 1, other.get()}}));
    ASSERT_EQ(0, c.Build(*square));
    EXPECT_EQ(4 + 2, c.points.GetCount());
    for (int32_t i = 0; i < c.points.GetCount(); ++i) EXPECT_EQ(kPathHandleSharp, c.points[i].cp.handleType) << i;

    // Open: n + c as well.
    Held<PathObject> open = Hold(MakePath(&owner, {TQVector2(0, 30), TQVector2(100, 30), TQVector2(100, 50)}, false, true));
    Cut d;
    ASSERT_EQ(0, d.Run({{0, 2, open.get()}}, {{0, 0, square.get()}, {0, 1, other.get()}}));
    ASSERT_EQ(0, d.Build(*open));
    EXPECT_EQ(3 + 4, d.points.GetCount());

    // A source that meets others only at its own anchors gains nothing.
    Held<PathObject> corner = Hold(MakePath(&owner, {TQVector2(60, 60), TQVector2(90, 90)}, false, true));
    Cut e;
    ASSERT_EQ(0, e.Run({{0, 3, corner.get()}}, {{0, 0, square.get()}}));
    EXPECT_EQ(-1, e.Build(*corner));
}

TEST(PathIntersect, TheCutPointsKeepTheSourcesSelection)
{
    pathtest::PatternDocument owner;
    // An open line of three points crossing the square's left and right
    // sides in its first and second segment.
    Held<PathObject> square =
        Hold(MakePath(&owner, {TQVector2(20, 20), TQVector2(20, 60), TQVector2(60, 60), TQVector2(60, 20)}, true, true));
    Held<PathObject> line = Hold(MakePath(&owner, {TQVector2(0, 30), TQVector2(40, 30), TQVector2(80, 30)}, false, true));
    struct Case {
        std::vector<int32_t> selected;  // of the line's points
        std::vector<bool> expected;     // of the cut line's five points
    } cases[] = {
        {{}, {false, false, false, false, false}},
        {{0, 1}, {true, true, true, false, false}},  // the crossing in the selected segment
        {{1}, {false, false, true, false, false}},
        {{1, 2}, {false, false, true, true, true}},
        {{2}, {false, false, false, false, true}},  // the open end
    };
    for (const Case& k : cases) {
        for (int32_t i = 0; i < line->points.GetCount(); ++i) line->points[i].selected = false;
        for (int32_t i : k.selected) line->points[i].selected = true;
        Cut c;
        ASSERT_EQ(0, c.Run({{0, 1, line.get()}}, {{0, 0, square.get()}}));
        ASSERT_EQ(0, c.Build(*line));
        ASSERT_EQ(5, c.points.GetCount());
        for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(k.expected[i], c.points[i].selected) << k.selected.size() << " " << i;
    }
}

TEST(PathIntersect, FindsThePathsThatCrossOrShareAVertex)
{
    pathtest::PatternDocument owner;
    Held<PathObject> source = Hold(MakePath(&owner, {TQVector2(10, 50), TQVector2(90, 50)}, false, true));
    Held<PathObject> crossing = Hold(MakePath(&owner, {TQVector2(50, 10), TQVector2(50, 90)}, false, true));
    Held<PathObject> sharing = Hold(MakePath(&owner, {TQVector2(90.2f, 50), TQVector2(95, 95)}, false, true));
    Held<PathObject> beside =
        Hold(MakePath(&owner, {TQVector2(20, 40), TQVector2(30, 45), TQVector2(40, 40)}, false, true));
    PathFillVertexList v;
    for (PathObject* p : {source.get(), crossing.get(), sharing.get(), beside.get()}) AddPathAnchors(v, *p);
    const PathFillSource sources[] = {{0, 2, source.get()}};
    const PathFillSource others[] = {{0, 0, crossing.get()}, {0, 1, sharing.get()}, {0, 3, beside.get()}};
    TQArray<int32_t> selected;
    ASSERT_EQ(0, FindCrossingPaths(v, sources, 1, others, 3, selected));
    ASSERT_EQ(3, selected.GetCount());
    EXPECT_EQ(2, selected[0]);
    EXPECT_EQ(0, selected[1]);
    EXPECT_EQ(1, selected[2]);
}
