/*
 * Checks clipping, bounds and outline generation on small integer and double inputs whose results
 * can be worked out by hand. The point generators fill a VMClassArray, which ToList turns into a
 * PointList; ExtentOf and ExpectClosedChain then test the size and the connectivity of the
 * outline. Exact lists pin down the order of the points for small shapes, while loops over many
 * sizes check only properties that hold for all of them. The arrays are reused between calls, so
 * these tests also depend on a generator replacing the old contents, except where AppendLinePoints
 * is told to continue.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <set>
#include <utility>
#include <vector>

#include "raster/geometry/TQClip.h"

namespace {

// Pairs compare by value, so a whole outline can be checked with one EXPECT_EQ, including the
// order of its points.
typedef std::vector<std::pair<int32_t, int32_t>> PointList;

PointList ToList(const VMClassArray<VMPoint>& points)
{
    PointList list;
    for (int32_t i = 0; i < points.GetCount(); ++i) list.push_back({points.ElementAt(i)->x, points.ElementAt(i)->y});
    return list;
}

struct Extent {
    int32_t minX, maxX, minY, maxY;
};

// Bounds are inclusive, so a width is maxX - minX + 1. An empty list leaves the inverted start
// values, with the minimum above the maximum.
Extent ExtentOf(const PointList& list)
{
    Extent e{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
    for (const auto& p : list) {
        e.minX = std::min(e.minX, p.first);
        e.maxX = std::max(e.maxX, p.first);
        e.minY = std::min(e.minY, p.second);
        e.maxY = std::max(e.maxY, p.second);
    }
    return e;
}

// Neighbouring outline points (the last joined to the first) touch:
// they differ by at most one in each coordinate and are not equal.
void ExpectClosedChain(const PointList& list, const char* what, int32_t size)
{
    // The set drops duplicates, so equal sizes mean that no point occurs twice. This also covers
    // the rule that neighbours are not equal, which the loop below does not test.
    std::set<std::pair<int32_t, int32_t>> seen(list.begin(), list.end());
    EXPECT_EQ(seen.size(), list.size()) << what << " " << size << ": repeated point";
    // A single point, as for diameter 1, has no neighbour and is skipped. The modulo pairs the
    // last point with the first, which makes the chain closed and not merely connected.
    for (size_t i = 0; i < list.size() && list.size() > 1; ++i) {
        const auto& a = list[i];
        const auto& b = list[(i + 1) % list.size()];
        EXPECT_LE(std::abs(a.first - b.first), 1) << what << " " << size << " at " << i;
        EXPECT_LE(std::abs(a.second - b.second), 1) << what << " " << size << " at " << i;
    }
}

} // namespace

TEST(TQRectDbl, ClipSegment)
{
    const TQRectDbl rect(0, 0, 10, 10);
    TQVector2Dbl a(-5, 5), b(15, 5);
    ASSERT_TRUE(rect.ClipSegment(a, b));
    EXPECT_DOUBLE_EQ(a.x, 0.0);
    EXPECT_DOUBLE_EQ(a.y, 5.0);
    EXPECT_DOUBLE_EQ(b.x, 10.0);
    EXPECT_DOUBLE_EQ(b.y, 5.0);

    // Wholly to the left: false, the points stay.
    TQVector2Dbl c(-5, 1), d(-1, 8);
    EXPECT_FALSE(rect.ClipSegment(c, d));
    EXPECT_EQ(c.x, -5.0);
    EXPECT_EQ(d.y, 8.0);

    // On the right edge (inclusive): whole.
    TQVector2Dbl e(10, 2), f(10, 8);
    ASSERT_TRUE(rect.ClipSegment(e, f));
    EXPECT_EQ(e.y, 2.0);
    EXPECT_EQ(f.y, 8.0);
    TQVector2Dbl g(10.5, 2), h(10.5, 8);
    EXPECT_FALSE(rect.ClipSegment(g, h));

    // A start outside and an end exactly on an edge (or a corner): the
    // visible part is that one point.
    const struct {
        TQVector2Dbl start, end;
    } onEdge[] = {
        {TQVector2Dbl(-5, 5), TQVector2Dbl(0, 5)},
        {TQVector2Dbl(4, -3), TQVector2Dbl(4, 0)},
        {TQVector2Dbl(15, 7), TQVector2Dbl(10, 7)},
        {TQVector2Dbl(2, 12), TQVector2Dbl(2, 10)},
        {TQVector2Dbl(-4, -4), TQVector2Dbl(0, 0)},
    };
    // The start is moved by interpolation and is compared with a small tolerance, whereas the end
    // already lies on the edge and must come back exactly as given.
    for (const auto& c : onEdge) {
        TQVector2Dbl s = c.start, t = c.end;
        ASSERT_TRUE(rect.ClipSegment(s, t)) << c.end.x << "," << c.end.y;
        EXPECT_DOUBLE_EQ(c.end.x, s.x);
        EXPECT_DOUBLE_EQ(c.end.y, s.y);
        EXPECT_EQ(c.end.x, t.x);
        EXPECT_EQ(c.end.y, t.y);
    }

    // A diagonal through two edges, given backwards.
    TQVector2Dbl i(15, 15), j(-5, -5);
    ASSERT_TRUE(rect.ClipSegment(i, j));
    EXPECT_DOUBLE_EQ(i.x, 10.0);
    EXPECT_DOUBLE_EQ(i.y, 10.0);
    EXPECT_DOUBLE_EQ(j.x, 0.0);
    EXPECT_DOUBLE_EQ(j.y, 0.0);
}

TEST(TQRectDbl, Union)
{
    // A default rectangle is empty, and a union with it takes over the other rectangle whole; its
    // own corner does not take part.
    TQRectDbl r;
    EXPECT_TRUE(r.IsEmpty());
    r.Union(TQRectDbl(1, 2, 3, 4));
    EXPECT_EQ(r.left, 1.0);
    EXPECT_EQ(r.bottom, 4.0);
    r.Union(TQRectDbl(5, 5, 4, 4));  // empty: nothing
    // Had the empty rectangle been counted, right would have grown from 3 to 4.
    EXPECT_EQ(r.right, 3.0);
    r.Union(TQRectDbl(-1, 3, 2, 9));
    EXPECT_EQ(r.left, -1.0);
    EXPECT_EQ(r.top, 2.0);
    EXPECT_EQ(r.right, 3.0);
    EXPECT_EQ(r.bottom, 9.0);
}

TEST(ClipSegmentToViewVolume, KeepsTheVisiblePartAndInterpolatesW)
{
    // The near limit is z = 0. The segment crosses it halfway, so w becomes 1 + 0.5 * (3 - 1) = 2;
    // b lies on the far limit z = 1 and is kept.
    TQVector4Dbl a(0.0, 0.0, -1.0, 1.0), b(0.0, 0.0, 1.0, 3.0);
    ASSERT_TRUE(ClipSegmentToViewVolume(a, b));
    EXPECT_DOUBLE_EQ(a.z, 0.0);
    EXPECT_DOUBLE_EQ(a.w, 2.0);
    EXPECT_DOUBLE_EQ(b.z, 1.0);
    EXPECT_DOUBLE_EQ(b.w, 3.0);

    // x is limited to -1 and 1 whatever w is. The cuts lie at 0.25 and 0.75 of the way, which
    // gives w = 1 + 0.25 * 4 = 2 and 1 + 0.75 * 4 = 4.
    TQVector4Dbl c(-2.0, 0.5, 0.5, 1.0), d(2.0, 0.5, 0.5, 5.0);
    ASSERT_TRUE(ClipSegmentToViewVolume(c, d));
    EXPECT_DOUBLE_EQ(c.x, -1.0);
    EXPECT_DOUBLE_EQ(c.w, 2.0);
    EXPECT_DOUBLE_EQ(d.x, 1.0);
    EXPECT_DOUBLE_EQ(d.w, 4.0);

    TQVector4Dbl e(0.0, 0.0, -2.0, 1.0), f(0.0, 0.0, -0.5, 1.0);
    EXPECT_FALSE(ClipSegmentToViewVolume(e, f));
    // A rejected segment keeps its end points, so a caller still has the original values after a
    // false result.
    EXPECT_EQ(e.z, -2.0);
}

TEST(StepGridWalk, VisitsCellsAlongARow)
{
    TQGridWalk walk;
    walk.Start(0.5, 0.5, 2.5, 0.5);
    EXPECT_EQ(walk.cellX, 0);
    std::vector<int32_t> cells;
    // The limit of ten steps ends the loop even if the walk never becomes inactive. The steps
    // reach t = 0.25, 0.75 and 1; only a fourth one clears active, and t stays at 1.
    for (int32_t i = 0; i < 10 && walk.active; ++i) {
        StepGridWalk(walk);
        if (walk.active) cells.push_back(walk.cellX);
    }
    EXPECT_FALSE(walk.active);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0], 1);
    EXPECT_EQ(cells[1], 2);
    EXPECT_EQ(cells[2], 2);  // the end point itself, t = 1
    EXPECT_EQ(walk.t, 1.0);
    EXPECT_EQ(walk.cellY, 0);
}

TEST(StepGridWalk, DiagonalThroughACornerClearsBothCaches)
{
    TQGridWalk walk;
    walk.Start(0.5, 0.5, 2.5, 2.5);
    // Both crossings fall at t = (1 - 0.5) / 2 = 0.25, so one step advances both cells. Both
    // cached crossings are then stale and must be marked for computing again; otherwise the next
    // step would use the old boundary.
    StepGridWalk(walk);
    EXPECT_DOUBLE_EQ(walk.t, 0.25);
    EXPECT_EQ(walk.cellX, 1);
    EXPECT_EQ(walk.cellY, 1);
    EXPECT_EQ(walk.crossingX, TQGridWalk::kNotComputed);
    EXPECT_EQ(walk.crossingY, TQGridWalk::kNotComputed);
    StepGridWalk(walk);
    EXPECT_EQ(walk.cellX, 2);
    EXPECT_EQ(walk.cellY, 2);

    // Leftward from a boundary: the next boundary is one cell further.
    TQGridWalk back;
    back.Start(2.0, 0.5, 0.5, 0.5);
    EXPECT_EQ(back.cellX, 2);
    StepGridWalk(back);
    EXPECT_EQ(back.cellX, 1);
    EXPECT_DOUBLE_EQ(back.currentX, 1.0);
}

TEST(ExtendRect, Cases)
{
    // Right below left marks an empty rectangle. Its corner (0, 0) is ignored, so the result is
    // exactly the given 2, 3, 5, 7 and does not start at the origin.
    RECT current = {0, 0, -1, -1};
    RECT result;
    ExtendRect(result, current, 2, 3, 5, 7);
    EXPECT_EQ(result.left, 2);
    EXPECT_EQ(result.top, 3);
    EXPECT_EQ(result.right, 5);
    EXPECT_EQ(result.bottom, 7);

    // Source and destination are the same object here, so the function must cope with aliasing:
    // left becomes min(2, -1) = -1, while right stays max(5, 3) = 5.
    ExtendRect(result, result, -1, 4, 3, 9);  // in place
    EXPECT_EQ(result.left, -1);
    EXPECT_EQ(result.top, 3);
    EXPECT_EQ(result.right, 5);
    EXPECT_EQ(result.bottom, 9);

    const RECT before = result;
    // Empty in x alone is enough: although top to bottom is a valid range, bottom stays at 9 and
    // does not grow to 20.
    ExtendRect(result, result, 10, 10, 9, 20);  // an empty given rectangle
    EXPECT_EQ(result.left, before.left);
    EXPECT_EQ(result.right, before.right);
    EXPECT_EQ(result.bottom, before.bottom);
}

TEST(GetPointBounds, ExclusiveAndInclusive)
{
    const VMPoint points[2] = {VMPoint(1, 2), VMPoint(4, 0)};
    VMRect r;
    GetPointBounds(r, 2, points, false);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 5);
    EXPECT_EQ(r.bottom, 3);
    GetPointBounds(r, 2, points, true);
    EXPECT_EQ(r.right, 4);
    EXPECT_EQ(r.bottom, 2);
    // No points give the inclusive empty form, with right one below left; the array is passed but
    // none of it counts.
    GetPointBounds(r, 0, points, true);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, -1);

    // The squared distances from the origin are 200, 25, 25 and 36. Points 1 and 2 tie, and the
    // earlier index wins.
    const VMPoint list[4] = {VMPoint(10, 10), VMPoint(3, 4), VMPoint(-3, -4), VMPoint(0, 6)};
    EXPECT_EQ(FindNearestPoint(VMPoint(0, 0), 4, list), 1);
    EXPECT_EQ(FindNearestPoint(VMPoint(0, 0), 0, list), -1);
    EXPECT_EQ(FindNearestPoint(VMPoint(9, 9), 4, list), 0);
}

TEST(AppendLinePoints, JoinsSegmentsWithoutRepeats)
{
    VMClassArray<VMPoint> points;
    // The last argument true starts a new list. With false the line continues the old one and
    // leaves out its own start point, which the previous segment has already stored.
    AppendLinePoints(points, 0, 0, 3, 1, true);
    EXPECT_EQ(ToList(points), (PointList{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
    AppendLinePoints(points, 3, 1, 5, 1, false);
    EXPECT_EQ(ToList(points), (PointList{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}));

    // On a steep line y advances by one for each point and x is rounded: 1/3 gives 0 and 2/3 gives
    // 1.
    AppendLinePoints(points, 0, 0, 1, 3, true);
    EXPECT_EQ(ToList(points), (PointList{{0, 0}, {0, 1}, {1, 2}, {1, 3}}));
    AppendLinePoints(points, 2, -2, -1, -2, true);
    EXPECT_EQ(ToList(points), (PointList{{2, -2}, {1, -2}, {0, -2}, {-1, -2}}));
    AppendLinePoints(points, 7, 7, 7, 7, true);
    EXPECT_EQ(ToList(points), (PointList{{7, 7}}));
    // A joined line of zero length consists only of its start point, which is left out, so the
    // count stays at one.
    AppendLinePoints(points, 7, 7, 7, 7, false);
    EXPECT_EQ(points.GetCount(), 1);
}

TEST(MakeCirclePoints, SmallDiameters)
{
    VMClassArray<VMPoint> points;
    MakeCirclePoints(points, 10, 20, 1, nullptr);
    EXPECT_EQ(ToList(points), (PointList{{10, 20}}));

    // The outline starts at the largest y and goes on through the largest x; with y pointing down
    // that is from the bottom to the right.
    MakeCirclePoints(points, 10, 20, 3, nullptr);
    EXPECT_EQ(ToList(points), (PointList{{10, 21}, {11, 20}, {10, 19}, {9, 20}}));

    // An even diameter has no middle pixel: the outline runs from -2 to 1, one further on the low
    // side than on the high side.
    MakeCirclePoints(points, 0, 0, 4, nullptr);
    EXPECT_EQ(ToList(points), (PointList{{0, 1}, {1, 0}, {1, -1}, {0, -2}, {-1, -2}, {-2, -1}, {-2, 0}, {-1, 1}}));

    MakeCirclePoints(points, 0, 0, 0, nullptr);
    EXPECT_EQ(points.GetCount(), 0);
    MakeCirclePoints(points, 0, 0, -3, nullptr);
    EXPECT_EQ(points.GetCount(), 0);
}

TEST(MakeCirclePoints, ExtentsAndChainsForManyDiameters)
{
    VMClassArray<VMPoint> points;
    for (int32_t d = 1; d <= 64; ++d) {
        MakeCirclePoints(points, 100, 50, d, nullptr);
        const PointList list = ToList(points);
        const Extent e = ExtentOf(list);
        // For d = 7 this gives r = 3 and low = -3; for d = 4 it gives r = 1 and low = -2. Both
        // span exactly d pixels.
        const int32_t r = (d - 1) >> 1;
        const int32_t low = (d & 1) ? -r : -r - 1;
        EXPECT_EQ(e.minX, 100 + low) << d;
        EXPECT_EQ(e.maxX, 100 + r) << d;
        EXPECT_EQ(e.minY, 50 + low) << d;
        EXPECT_EQ(e.maxY, 50 + r) << d;
        EXPECT_EQ(e.maxX - e.minX + 1, d) << d;
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list[0], std::make_pair(100, 50 + r)) << d;
        ExpectClosedChain(list, "circle", d);
    }
}

TEST(MakeCirclePoints, ClipRemovesPointsOutside)
{
    VMClassArray<VMPoint> points;
    const VMRect clip(0, 0, 10, 10);  // right and bottom exclusive
    MakeCirclePoints(points, 0, 0, 7, &clip);
    for (const auto& p : ToList(points)) {
        EXPECT_GE(p.first, 0);
        EXPECT_GE(p.second, 0);
    }
    EXPECT_EQ(ToList(points).front(), std::make_pair(0, 3));
    // The unclipped points are (10, 6), (11, 5), (10, 4) and (9, 5). Column 10 is already outside
    // because right is exclusive, so one point is left.
    MakeCirclePoints(points, 10, 5, 3, &clip);
    EXPECT_EQ(ToList(points), (PointList{{9, 5}}));
}

TEST(MakeEllipsePoints, Extents)
{
    VMClassArray<VMPoint> points;
    MakeEllipsePoints(points, 0, 0, 5, 3, nullptr);
    EXPECT_EQ(ToList(points), (PointList{{0, 1}, {1, 1}, {2, 0}, {1, -1}, {0, -1}, {-1, -1}, {-2, 0}, {-1, 1}}));

    struct Case {
        int32_t width, height;
    } cases[] = {{5, 3}, {4, 3}, {3, 4}, {4, 4}, {20, 7}, {7, 20}, {1, 9}, {9, 1}, {2, 2},
                 {1624, 900}, {1625, 900}, {2000, 1000}, {3001, 31}};
    for (const Case& c : cases) {
        MakeEllipsePoints(points, 0, 0, c.width, c.height, nullptr);
        const PointList list = ToList(points);
        const Extent e = ExtentOf(list);
        // Unlike the circle, an even width is not reduced first: width 4 gives rx = 2 and columns
        // -3 to 2, six in all.
        const int32_t rx = c.width >> 1;
        const int32_t ry = c.height >> 1;
        // An odd size spans itself; an even one 2r + 2 (size + 2).
        EXPECT_EQ(e.minX, (c.width & 1) ? -rx : -rx - 1) << c.width << "x" << c.height;
        EXPECT_EQ(e.maxX, rx) << c.width << "x" << c.height;
        EXPECT_EQ(e.minY, (c.height & 1) ? -ry : -ry - 1) << c.width << "x" << c.height;
        EXPECT_EQ(e.maxY, ry) << c.width << "x" << c.height;
        // Outlines one pixel across repeat points where the mirrors meet:
        // the others form a closed chain of distinct points.
        if (c.width > 1 && c.height > 1) ExpectClosedChain(list, "ellipse", c.width);
    }

    MakeEllipsePoints(points, 0, 0, 4, 0, nullptr);
    EXPECT_EQ(points.GetCount(), 0);
    const VMRect clip(0, 0, 100, 100);
    MakeEllipsePoints(points, 0, 0, 9, 9, &clip);
    for (const auto& p : ToList(points)) EXPECT_TRUE(p.first >= 0 && p.second >= 0);
}

// Flat and narrow ellipses, where the two regions of the quarter stop apart
// from each other: the points between them are filled in.
TEST(MakeEllipsePoints, FlatAndNarrowQuartersJoin)
{
    // Each quarter includes both axis points. The 5 x 32 list is the 32 x 5 one reversed with x
    // and y exchanged, so the two check each other.
    struct Case {
        int32_t width, height;
        PointList quarter;  // from (0, ry) to (rx, 0)
    } cases[] = {
        {32, 5, {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 2},
                 {10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}, {16, 0}}},
        {5, 32, {{0, 16}, {1, 15}, {1, 14}, {1, 13}, {1, 12}, {1, 11}, {1, 10}, {2, 9}, {2, 8},
                 {2, 7}, {2, 6}, {2, 5}, {2, 4}, {2, 3}, {2, 2}, {2, 1}, {2, 0}}},
        {1, 5, {{0, 2}, {0, 1}, {0, 0}}},
        {5, 1, {{0, 0}, {1, 0}, {2, 0}}},
        {2, 5, {{0, 2}, {1, 1}, {1, 0}}},
    };
    VMClassArray<VMPoint> points;
    for (const Case& c : cases) {
        MakeEllipsePoints(points, 0, 0, c.width, c.height, nullptr);
        const PointList list = ToList(points);
        // Must stop the test when the outline is too short, because the iterator range below would
        // otherwise run past the end of the list.
        ASSERT_GE(list.size(), c.quarter.size()) << c.width << "x" << c.height;
        EXPECT_EQ(PointList(list.begin(), list.begin() + c.quarter.size()), c.quarter)
            << c.width << "x" << c.height;
    }
    // One pixel wide: the column from the top to the bottom and back.
    MakeEllipsePoints(points, 0, 0, 1, 5, nullptr);
    // Five distinct pixels make eight entries, since the way back repeats the three inner ones.
    // This is why the check for distinct points leaves out such sizes.
    EXPECT_EQ(ToList(points), (PointList{{0, 2}, {0, 1}, {0, 0}, {0, -1}, {0, -2}, {0, -1}, {0, 0}, {0, 1}}));
}

// Every outline up to 40 x 40 (and some far flatter ones, in both number
// forms) is one 8-connected ring: neighbours in the list touch, the last
// touches the first, and it keeps its extents. A transposed size gives the
// transposed outline.
TEST(MakeEllipsePoints, EveryOutlineIsConnected)
{
    std::vector<std::pair<int32_t, int32_t>> sizes;
    for (int32_t w = 1; w <= 40; ++w)
        for (int32_t h = 1; h <= 40; ++h) sizes.push_back({w, h});
    for (auto extra : {std::pair<int32_t, int32_t>{200, 3}, {401, 7}, {1000, 12}, {1624, 5}, {1625, 5},
                       {3001, 31}, {5000, 2}, {4001, 9}})
        sizes.push_back(extra);
    VMClassArray<VMPoint> points;
    VMClassArray<VMPoint> transposed;
    for (const auto& size : sizes) {
        const int32_t w = size.first, h = size.second;
        MakeEllipsePoints(points, 0, 0, w, h, nullptr);
        const PointList list = ToList(points);
        ASSERT_FALSE(list.empty()) << w << "x" << h;
        // Gaps are counted and reported once for each size. Equal neighbours are not counted as a
        // gap, because one-pixel-wide outlines may repeat points.
        int32_t breaks = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            const auto& a = list[i];
            const auto& b = list[(i + 1) % list.size()];
            if (std::abs(a.first - b.first) > 1 || std::abs(a.second - b.second) > 1) ++breaks;
        }
        EXPECT_EQ(breaks, 0) << w << "x" << h;
        const Extent e = ExtentOf(list);
        const int32_t rx = w >> 1, ry = h >> 1;
        EXPECT_EQ(e.minX, (w & 1) ? -rx : -rx - 1) << w << "x" << h;
        EXPECT_EQ(e.maxX, rx) << w << "x" << h;
        EXPECT_EQ(e.minY, (h & 1) ? -ry : -ry - 1) << w << "x" << h;
        EXPECT_EQ(e.maxY, ry) << w << "x" << h;
        EXPECT_EQ(list[0], std::make_pair(0, ry)) << w << "x" << h;

        MakeEllipsePoints(transposed, 0, 0, h, w, nullptr);
        // Sets are compared because the two lists begin on different axes and so have different
        // orders; only the covered pixels must agree.
        std::set<std::pair<int32_t, int32_t>> mine(list.begin(), list.end()), theirs;
        for (const auto& p : ToList(transposed)) theirs.insert({p.second, p.first});
        EXPECT_EQ(mine, theirs) << w << "x" << h;
    }
}

TEST(MakeRegularPolygonPoints, Vertices)
{
    VMClassArray<VMPoint> points;
    // Angle 0 puts the first vertex straight above the centre, and the others follow clockwise on
    // a screen with y pointing down.
    MakeRegularPolygonPoints(points, 100, 100, 4, 10.0, 0.0);
    EXPECT_EQ(ToList(points), (PointList{{100, 90}, {110, 100}, {100, 110}, {90, 100}}));
    // A start angle of a whole step is reduced to 0.
    MakeRegularPolygonPoints(points, 100, 100, 4, 10.0, 6.283185005187988 / 4);
    EXPECT_EQ(ToList(points), (PointList{{100, 90}, {110, 100}, {100, 110}, {90, 100}}));
    // Half a step in doubles lies just past half the single-precision step:
    // the start angle is brought to -45 degrees.
    MakeRegularPolygonPoints(points, 0, 0, 4, 10.0, 3.141592653589793 / 4);
    // 10 * sin(45 degrees) = 7.07 rounds to 7. Without the reduction of the angle the list would
    // begin with (7, -7).
    EXPECT_EQ(ToList(points), (PointList{{-7, -7}, {7, -7}, {7, 7}, {-7, 7}}));
    MakeRegularPolygonPoints(points, 0, 0, 3, 10.0, 0.0);
    // The exact x is 8.66, and the expected 9 shows rounding to the nearest pixel, not truncation.
    EXPECT_EQ(ToList(points), (PointList{{0, -10}, {9, 5}, {-9, 5}}));

    // Fewer than three corners, or a radius as small as 0.5, empties the array, so no vertices of
    // the previous polygon remain.
    MakeRegularPolygonPoints(points, 0, 0, 2, 10.0, 0.0);
    EXPECT_EQ(points.GetCount(), 0);
    MakeRegularPolygonPoints(points, 0, 0, 5, 0.5, 0.0);
    EXPECT_EQ(points.GetCount(), 0);

    TQArray<TQVector2Dbl> exact;
    MakeRegularPolygonPointsDbl(exact, TQVector2Dbl(1.0, 2.0), 4, 10.0, 0.0);
    ASSERT_EQ(exact.GetCount(), 4);
    EXPECT_NEAR(exact[0].x, 1.0, 1e-12);
    EXPECT_NEAR(exact[0].y, -8.0, 1e-12);
    EXPECT_NEAR(exact[1].x, 11.0, 1e-12);
    EXPECT_NEAR(exact[1].y, 2.0, 1e-12);
    MakeRegularPolygonPointsDbl(exact, TQVector2Dbl(1.0, 2.0), 6, 0.9, 0.0);
    EXPECT_EQ(exact.GetCount(), 0);
}
