// The rules of editing existing paths: joining two open paths at each pair
// of ends, the parts under the pointer and their order, the shape-edit
// ranges, the gradient-handle choice and the hits on selected points.
#include <gtest/gtest.h>

#include <vector>

#include "document/BrushPressObject.h"
#include "paths/PathBrushObject.h"
#include "paths/PathEditGeometry.h"
#include "paths/PathObject.h"
#include "paths/PathToolGeometry.h"

namespace {

// An open path along the anchors; point i has seed 10 * base + i and its
// next handle a quarter along its segment, its previous handle a quarter
// back.
void MakeOpen(TQArray<PathCPData>& out, const std::vector<TQVector2>& anchors, int32_t base)
{
    out.SetSize(0);
    const int32_t n = static_cast<int32_t>(anchors.size());
    for (int32_t i = 0; i < n; ++i) {
        const TQVector2 a = anchors[i];
        const TQVector2 next = i + 1 < n ? anchors[i + 1] : a;
        const TQVector2 prev = i > 0 ? anchors[i - 1] : a;
        PathCPData p(a, TQVector2(a.x + (prev.x - a.x) / 4, a.y + (prev.y - a.y) / 4),
                     TQVector2(a.x + (next.x - a.x) / 4, a.y + (next.y - a.y) / 4), kPathHandleSmooth,
                     10 * base + i, 0xFF000000u, false, nullptr);
        p.cp.prevShape = static_cast<uint8_t>(1);
        p.cp.nextShape = static_cast<uint8_t>(2);
        out.Add(p);
    }
    out[0].cp.handleType = kPathHandleEnd;
    out[n - 1].cp.handleType = kPathHandleEnd;
}

} // namespace

TEST(PathJoin, EveryPairOfEndsJoinsThroughTheJoint)
{
    // A runs (0,0) (10,0) (20,0); B runs (100,0) (110,0) (120,0).
    TQArray<PathCPData> a, b;
    MakeOpen(a, {TQVector2(0, 0), TQVector2(10, 0), TQVector2(20, 0)}, 1);
    MakeOpen(b, {TQVector2(100, 0), TQVector2(110, 0), TQVector2(120, 0)}, 2);
    struct Case {
        int32_t endA, endB;
        bool bAtStart;
        std::vector<float> xs;  // anchors of the joined path
        std::vector<int32_t> seeds;
    };
    const Case cases[] = {
        // A's end onto B's start: A[0], A[1], then B.
        {2, 0, true, {0, 10, 100, 110, 120}, {10, 11, 20, 21, 22}},
        // A's start onto B's start: A reversed (A[2], A[1]); each reversed
        // point takes its predecessor's segment.
        {0, 0, true, {20, 10, 100, 110, 120}, {11, 10, 20, 21, 22}},
        // A's start onto B's end: B, then A[1], A[2].
        {0, 2, false, {100, 110, 120, 10, 20}, {20, 21, 10, 11, 12}},
        // A's end onto B's end: B, then A reversed (A[1], A[0]); the joint
        // takes the segment of A[1] (reversed), A[0] keeps its own.
        {2, 2, false, {100, 110, 120, 10, 0}, {20, 21, 11, 10, 10}},
    };
    for (const Case& c : cases) {
        TQArray<PathCPData> out;
        bool bAtStart = !c.bAtStart;
        ASSERT_EQ(0, JoinPathPoints(a, c.endA, b, c.endB, out, bAtStart)) << c.endA << c.endB;
        EXPECT_EQ(c.bAtStart, bAtStart);
        ASSERT_EQ(5, out.GetCount());
        for (int32_t i = 0; i < 5; ++i) {
            EXPECT_EQ(c.xs[i], out[i].cp.anchor.x) << c.endA << c.endB << " point " << i;
            EXPECT_EQ(c.seeds[i], out[i].cp.seed) << c.endA << c.endB << " point " << i;
            EXPECT_TRUE(out[i].dirty);
        }
        EXPECT_EQ(kPathHandleEnd, out[0].cp.handleType);
        EXPECT_EQ(kPathHandleEnd, out[4].cp.handleType);
        const int32_t joint = 2;  // B's joint point sits there either way
        EXPECT_EQ(kPathHandleSharp, out[joint].cp.handleType);
        // The joint's handle toward A is the dropped end's, on the side
        // that faced the rest of A: a quarter from the dropped anchor
        // toward A's neighbour.
        const float droppedX = c.endA == 0 ? 0.0f : 20.0f;
        const float towardA = droppedX + (c.endA == 0 ? 10.0f : -10.0f) / 4;
        if (c.bAtStart) {
            EXPECT_EQ(towardA, out[joint].cp.prevHandle.x);
            EXPECT_EQ(110.0f - 100.0f, (out[joint].cp.nextHandle.x - 100.0f) * 4) << "its own side is B's";
        } else {
            EXPECT_EQ(towardA, out[joint].cp.nextHandle.x);
        }
    }
    // A reversed point's handles and tapers are exchanged.
    TQArray<PathCPData> out;
    bool bAtStart = false;
    ASSERT_EQ(0, JoinPathPoints(a, 0, b, 0, out, bAtStart));
    EXPECT_EQ(10.0f + 10.0f / 4, out[1].cp.prevHandle.x) << "A[1]'s next handle now comes first";
    EXPECT_EQ(2, out[1].cp.prevShape);
    EXPECT_EQ(1, out[1].cp.nextShape);
}

TEST(PathJoin, RefusesWhatIsNoJoinOfTwoOpenEnds)
{
    TQArray<PathCPData> a, b, one, closed;
    MakeOpen(a, {TQVector2(0, 0), TQVector2(10, 0), TQVector2(20, 0)}, 1);
    MakeOpen(b, {TQVector2(100, 0), TQVector2(110, 0)}, 2);
    MakeOpen(closed, {TQVector2(0, 50), TQVector2(10, 50), TQVector2(10, 60)}, 3);
    closed[0].cp.handleType = kPathHandleSharp;
    one.Add(a[0]);
    TQArray<PathCPData> out;
    bool bAtStart = false;
    EXPECT_EQ(-1, JoinPathPoints(a, 1, b, 0, out, bAtStart)) << "a middle point";
    EXPECT_EQ(-1, JoinPathPoints(a, 0, b, 3, out, bAtStart)) << "past the end";
    EXPECT_EQ(-1, JoinPathPoints(closed, 0, b, 0, out, bAtStart)) << "a closed path";
    EXPECT_EQ(-1, JoinPathPoints(a, 0, one, 0, out, bAtStart)) << "a single point";
    EXPECT_EQ(0, out.GetCount());
}

TEST(PathPick, ThePartsUnderThePointerInTheirOrder)
{
    // An open path: a straight segment (0,0) -> (4,0), then a curve to
    // (60,0) with handles at (20,-10) and (40,-10); the last point has no
    // brush.
    PathObject path(nullptr);
    PathBrushObject* brush = new PathBrushObject();
    brush->Acquire();
    brush->size = 4.0f;
    auto add = [&](TQVector2 a, TQVector2 prev, TQVector2 next, bool straight, PathBrushObject* b) {
        PathCPData p(a, prev, next, kPathHandleSmooth, 0, 0xFF000000u, straight, b);
        path.points.Add(p);
    };
    add(TQVector2(0, 0), TQVector2(0, 0), TQVector2(0, 0), true, brush);
    add(TQVector2(4, 0), TQVector2(4, 0), TQVector2(20, -10), false, brush);
    add(TQVector2(60, 0), TQVector2(40, -10), TQVector2(60, 0), false, nullptr);
    path.points[0].cp.handleType = kPathHandleEnd;
    path.points[2].cp.handleType = kPathHandleEnd;
    path.Flatten(1.0, true);

    TQArray<PathPickCandidate> c;
    // At (2, 0), in point order: the first anchor (6 px reach), the
    // straight segment at its middle, the second anchor, the curve at its
    // start.
    ASSERT_EQ(4, CollectPathPickCandidates(path, TQVector2Dbl(2, 0), 1.0, c));
    EXPECT_EQ(0, c[0].point);
    EXPECT_EQ(kPathPartAnchor, c[0].part);
    EXPECT_EQ(kPathPartSegment, c[1].part);
    EXPECT_NEAR(0.5, c[1].t, 1e-6);
    EXPECT_EQ(1, c[2].point);
    EXPECT_EQ(kPathPartAnchor, c[2].part);
    EXPECT_EQ(kPathPartSegment, c[3].part);
    int32_t parts[4] = {c[0].part, c[1].part, c[2].part, c[3].part};
    // Successive clicks cycle through the anchors (point parts first).
    EXPECT_EQ(0, ChoosePathPick(parts, 4, -1));
    EXPECT_EQ(2, ChoosePathPick(parts, 4, 0));
    EXPECT_EQ(0, ChoosePathPick(parts, 4, 2));

    // At zoom 200 (k 0.5) the reach is 3: from (8, 0) the second anchor,
    // 4 away, is out of reach.
    ASSERT_GE(CollectPathPickCandidates(path, TQVector2Dbl(8, 0), 0.5, c), 0);
    for (int32_t i = 0; i < c.GetCount(); ++i) EXPECT_NE(kPathPartAnchor, c[i].part) << i;
    // At zoom 50 (k 2) it is 12.
    ASSERT_GE(CollectPathPickCandidates(path, TQVector2Dbl(14, 0), 2.0, c), 1);
    EXPECT_EQ(1, c[0].point);
    EXPECT_EQ(kPathPartAnchor, c[0].part);

    // Near the next handle of point 1 at (20, -10): its handle point and
    // its handle line; the handle part comes first.
    ASSERT_GE(CollectPathPickCandidates(path, TQVector2Dbl(19, -9.5), 1.0, c), 2);
    EXPECT_EQ(kPathPartNextHandle, c[0].part);
    bool line = false;
    for (int32_t i = 0; i < c.GetCount(); ++i) line = line || c[i].part == kPathPartNextLine;
    EXPECT_TRUE(line);

    // The straight segment leaving point 0 shows no handles: its handle
    // points are not candidates even where they lie.
    ASSERT_GE(CollectPathPickCandidates(path, TQVector2Dbl(0, 0), 1.0, c), 1);
    for (int32_t i = 0; i < c.GetCount(); ++i) {
        EXPECT_FALSE(c[i].point == 0 && (c[i].part == kPathPartNextHandle || c[i].part == kPathPartNextLine));
    }
    brush->Release();
}

TEST(PathPick, ASegmentWithoutABrushIsPickedWithinOnePixel)
{
    PathObject path(nullptr);
    PathCPData a(TQVector2(0, 0), TQVector2(0, 0), TQVector2(0, 0), kPathHandleEnd, 0, 0, true, nullptr);
    PathCPData b(TQVector2(100, 0), TQVector2(100, 0), TQVector2(100, 0), kPathHandleEnd, 0, 0, true, nullptr);
    path.points.Add(a);
    path.points.Add(b);
    path.Flatten(1.0, true);
    TQArray<PathPickCandidate> c;
    EXPECT_EQ(1, CollectPathPickCandidates(path, TQVector2Dbl(50, 0.9), 1.0, c));
    EXPECT_EQ(0, CollectPathPickCandidates(path, TQVector2Dbl(50, 1.1), 1.0, c));
}

TEST(PathPick, ShapeEditRanges)
{
    struct Case {
        int32_t state, part, point, count;
        bool closed;
        bool started;
        int32_t first, last, saved;
    };
    const Case cases[] = {
        {23, kPathPartAnchor, 0, 4, true, true, 3, 1, 3},    // a corner of a closed rectangle and its neighbours
        {23, kPathPartAnchor, 2, 4, true, true, 1, 3, 3},
        {24, kPathPartAnchor, 0, 4, false, true, 0, 0, 1},   // an open path's end alone
        {23, kPathPartAnchor, 3, 4, false, true, 3, 3, 1},
        {23, kPathPartSegment, 3, 4, true, true, 3, 0, 2},   // the closing segment's two ends
        {23, kPathPartAnchor, 1, 2, true, true, 0, 1, 2},    // a closed path of two points
        {23, kPathPartNextHandle, 1, 4, true, false, 0, 0, 0},
        {25, kPathPartNextHandle, 1, 5, true, true, 0, 4, 5},  // polygons and ellipses move all
        {28, kPathPartSegment, 2, 4, true, true, 0, 3, 4},
        {22, kPathPartAnchor, 1, 4, true, false, 0, 0, 0},   // the line tool has none
        {25, kPathPartAnchor, 0, 1, true, false, 0, 0, 0},   // nor a single point
    };
    for (const Case& c : cases) {
        int32_t first = 0, last = 0, saved = 0;
        const bool started = GetPathShapeEditRange(c.state, c.part, c.point, c.count, c.closed, first, last, saved);
        EXPECT_EQ(c.started, started) << c.state << " " << c.part << " " << c.point;
        if (!started || !c.started) continue;
        EXPECT_EQ(c.first, first) << c.state << " " << c.part << " " << c.point;
        EXPECT_EQ(c.last, last) << c.state << " " << c.part << " " << c.point;
        EXPECT_EQ(c.saved, saved) << c.state << " " << c.part << " " << c.point;
    }
}

TEST(PathPick, GradientHandles)
{
    const TQVector2Dbl start(10, 10), end(14, 10), distant(100, 10);
    // Both ends under the pointer: the end first, then the same handle
    // again; after the start, the start again.
    EXPECT_EQ(1, ChooseGradientHandle(TQVector2Dbl(12, 10), start, end, 6.0, -1));
    EXPECT_EQ(1, ChooseGradientHandle(TQVector2Dbl(12, 10), start, end, 6.0, 1));
    EXPECT_EQ(0, ChooseGradientHandle(TQVector2Dbl(12, 10), start, end, 6.0, 0));
    EXPECT_EQ(1, ChooseGradientHandle(TQVector2Dbl(12, 10), start, end, 6.0, 2));
    // The middle of a long line is the whole line; nothing far off.
    EXPECT_EQ(2, ChooseGradientHandle(TQVector2Dbl(55, 13), start, distant, 6.0, -1));
    EXPECT_EQ(-1, ChooseGradientHandle(TQVector2Dbl(55, 30), start, distant, 6.0, -1));
    // The radius is inclusive.
    EXPECT_EQ(0, ChooseGradientHandle(TQVector2Dbl(10, 16), start, distant, 6.0, -1));
}

TEST(PathPick, HitsOnSelectedPoints)
{
    PathObject path(nullptr);
    for (int32_t i = 0; i < 4; ++i) {
        PathCPData p(TQVector2(i * 10.0f, 0), TQVector2(i * 10.0f, 0), TQVector2(i * 10.0f, 0), kPathHandleSharp, 0,
                     0, true, nullptr);
        path.points.Add(p);
    }
    auto select = [&](std::vector<int32_t> which) {
        for (int32_t i = 0; i < 4; ++i) path.points[i].selected = false;
        for (int32_t i : which) path.points[i].selected = true;
    };
    auto hit = [&](int32_t point, int32_t part) {
        return IsSelectedPathHit(path, PathSelectStatus(0, 0, point, part, 0.5));
    };
    select({1});
    EXPECT_TRUE(hit(1, kPathPartAnchor));
    EXPECT_TRUE(hit(1, kPathPartNextHandle));
    EXPECT_FALSE(hit(2, kPathPartAnchor));
    EXPECT_FALSE(hit(1, kPathPartSegment)) << "one selected point starts no selected segment";
    select({1, 2});
    EXPECT_TRUE(hit(1, kPathPartSegment));
    EXPECT_FALSE(hit(2, kPathPartSegment));
    EXPECT_FALSE(hit(-1, kPathPartPixels));
    select({3, 0});
    EXPECT_TRUE(hit(3, kPathPartSegment)) << "the closing segment of a closed path";
    path.points[0].cp.handleType = kPathHandleEnd;
    EXPECT_FALSE(hit(3, kPathPartSegment)) << "an open path's last point starts none";
    select({0, 1, 2, 3});
    EXPECT_TRUE(hit(-1, kPathPartPixels));
}
