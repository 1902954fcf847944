// Path objects: flattening counts and bounds, the hit test, the nearest
// point and line crossings, and the stored body of every version.
#include <gtest/gtest.h>

#include <math.h>

#include <memory>

#include "document/BrushPressObject.h"
#include "document/ImageBlock.h"
#include "paths/PathBrushObject.h"
#include "paths/PathObject.h"
#include "paths/PathSelection.h"
#include "tests/paths/PathTestSupport.h"

using namespace pathtest;

namespace {

// One curved segment from a to b with its handles at the thirds (constant
// speed: the arc length is |b - a|), as a closed one-point-per-end path
// opened at point 0.
PathObject* MakeLine(LayerOwner* owner, float length)
{
    // The path is returned unflattened, so the caller has to run Flatten before it reads polylines
    // or lengths.
    PathObject* path = new PathObject(owner, "curve", 64, 64);
    PathCPData a(TQVector2(0, 0), TQVector2(0, 0), TQVector2(length / 3, 0), kPathHandleEnd, 0, 0, false, nullptr);
    PathCPData b(TQVector2(length, 0), TQVector2(2 * length / 3, 0), TQVector2(length, 0), kPathHandleEnd, 0, 0,
                 false, nullptr);
    path->points.Add(a);
    path->points.Add(b);
    return path;
}

// With the least size equal to the full size and pressure switched off, the stroke has one width
// along the whole path, which lets the hit tests work with fixed distances.
PathBrushObject* RoundBrush(float size)
{
    PathBrushObject* brush = new PathBrushObject();
    brush->size = size;
    brush->minSize = size;
    brush->sizePressure = false;
    return brush;
}

} // namespace

TEST(PathFlatten, StepCountsFollowTheArcLength)
{
    LayerOwner owner;
    struct Case {
        float length;
        int32_t points;
    };
    // 100.5 pixels: 100 steps; 2.5 pixels: the least of 3 steps; a curve
    // from far left to far right: the cap.
    const Case cases[] = {{100.5f, 101}, {2.5f, 4}, {300000.0f, kPathMaxSegmentSteps + 1}};
    for (const Case& c : cases) {
        Held<PathObject> path = Hold(MakeLine(&owner, c.length));
        path->Flatten(0.0, true);
        // A segment of n steps has n + 1 points, since both ends are kept: 100 steps give 101
        // points and the least of 3 steps gives 4.
        EXPECT_EQ(c.points, path->points[0].polyline.GetCount()) << c.length;
        // A segment is stored at the point it starts from. The last point of an open path starts
        // none, so its polyline stays empty.
        EXPECT_EQ(0, path->points[1].polyline.GetCount());
        // The tolerance grows with the curve: 0.001 pixels for the 100.5 case, but 3 pixels for
        // the one of 300000.
        EXPECT_NEAR(c.length, path->totalLength, c.length * 1e-5) << c.length;
        EXPECT_NEAR(c.length, path->points[0].length, c.length * 1e-5);
    }
}

TEST(PathFlatten, OnePointPathsAndStraightSegments)
{
    LayerOwner owner;
    // Open: no segment; closed: one degenerate segment with empty polylines.
    Held<PathObject> open = Hold(MakePath(&owner, {TQVector2(5, 5)}, false, false));
    EXPECT_EQ(0, open->GetSegmentCount());
    Held<PathObject> closed = Hold(MakePath(&owner, {TQVector2(5, 5)}, true, false));
    EXPECT_EQ(1, closed->GetSegmentCount());
    EXPECT_EQ(0, closed->points[0].polyline.GetCount());

    // A straight triangle: two points per segment, bounds and total length.
    Held<PathObject> triangle =
        Hold(MakePath(&owner, {TQVector2(0, 0), TQVector2(30, 0), TQVector2(30, 40)}, true, true));
    // Point 2 carries the closing segment from (30, 40) back to (0, 0), which adds the 50 to the
    // total below.
    EXPECT_EQ(2, triangle->points[2].polyline.GetCount());
    EXPECT_NEAR(30 + 40 + 50, triangle->totalLength, 1e-4);
    VMRect bounds;
    triangle->GetPathBounds(bounds);
    EXPECT_EQ(0, bounds.left);
    EXPECT_EQ(0, bounds.top);
    EXPECT_EQ(30, bounds.right);
    EXPECT_EQ(40, bounds.bottom);

    // Opening the path drops the closing segment from the total at the next
    // flattening that rebuilds a segment.
    triangle->points[0].cp.handleType = kPathHandleEnd;
    triangle->points[2].cp.handleType = kPathHandleEnd;
    // The next Flatten is not forced, so it needs a dirty point to do any rebuilding. Marking
    // point 0 is enough for the whole total to be summed again, now without the closing 50.
    triangle->points[0].dirty = true;
    triangle->Flatten(0.0, false);
    EXPECT_NEAR(30 + 40, triangle->totalLength, 1e-4);
}

TEST(PathFlatten, ScreenPolylinesFollowTheZoomAndOffsetRebuildsTheCanvas)
{
    LayerOwner owner;
    Held<PathObject> path = Hold(MakeLine(&owner, 50.5f));
    // A zoom other than 0 also builds the screen polylines, in whole screen pixels, next to the
    // canvas ones.
    path->Flatten(2.0, true);
    const TQArray<VMPoint>& screen = path->points[0].screenPolyline;
    ASSERT_GT(screen.GetCount(), 1);
    EXPECT_EQ(0, screen[0].x);
    // The canvas end at 50.5 times the zoom of 2 gives 101.
    EXPECT_EQ(101, screen[screen.GetCount() - 1].x);
    // No L-shaped corners survive, and no pixel repeats.
    for (int32_t k = 1; k < screen.GetCount(); ++k) {
        EXPECT_FALSE(screen[k].x == screen[k - 1].x && screen[k].y == screen[k - 1].y);
    }
    EXPECT_DOUBLE_EQ(2.0, path->lastZoom);

    path->Offset(10, 3);
    // Offset forgets the zoom of the last flattening. If 2.0 were kept, the unforced Flatten(2.0)
    // below would find the zoom unchanged and leave the screen polyline at the old place.
    EXPECT_DOUBLE_EQ(0.0, path->lastZoom);
    EXPECT_FLOAT_EQ(10.0f, path->points[0].polyline[0].x);
    EXPECT_FLOAT_EQ(3.0f, path->points[0].polyline[0].y);
    // The screen polyline still shows the old place until the next view
    // flattening, which rebuilds it (a new zoom).
    EXPECT_EQ(0, path->points[0].screenPolyline[0].x);
    path->Flatten(2.0, false);
    // The shifted start (10, 3) times the zoom of 2 gives (20, 6).
    EXPECT_EQ(20, path->points[0].screenPolyline[0].x);
    EXPECT_EQ(6, path->points[0].screenPolyline[0].y);
}

TEST(PathFlatten, CoordinatesAreClampedIntoTheLimit)
{
    LayerOwner owner;
    Held<PathObject> path = Hold(MakePath(&owner, {TQVector2(0, 0), TQVector2(1e9f, 0)}, false, true));
    path->points[1].dirty = true;
    path->Flatten(0.0, true);
    // The limit is written back into the control point itself, so later readers of the anchor see
    // the clamped value and not 1e9.
    EXPECT_FLOAT_EQ(kPathCoordinateLimit, path->points[1].cp.anchor.x);
}

TEST(PathHitTest, Table)
{
    LayerOwner owner;
    PathBrushObject* brush = RoundBrush(10.0f);
    // The test keeps its own hold on the brush while the square uses it.
    Held<PathBrushObject> held = Hold(brush);
    Held<PathObject> square = Hold(MakePath(
        &owner, {TQVector2(10, 10), TQVector2(50, 10), TQVector2(50, 50), TQVector2(10, 50)}, true, true, brush));
    Held<PathObject> open = Hold(MakePath(&owner, {TQVector2(10, 10), TQVector2(50, 10)}, false, true, nullptr));

    // One row is one call of HitTest: the query point, the switches, the point and segment to
    // leave out, and the expected answer.
    struct Case {
        const char* what;
        PathObject* path;
        double x, y;
        bool closedOnly, acceptPixels, testAnchors, skipSelected;
        int32_t excludedPoint, excludedSegment;
        // The expected out values. A miss is part -1 with point -1 and t 0, so a row needs no
        // separate flag for the return value.
        int32_t part, point;
        double t;
    };
    // The square's segments run 0 top, 1 right, 2 bottom, 3 left, each 40 long. (30, 12) lies 20
    // along the top, so t = 20 / 40 = 0.5; (49, 20) lies 10 down the right edge, so t = 0.25.
    // Excluding point 0 drops segments 0 and 3, which meet there. Excluding segment 0 drops its
    // neighbours as well, leaving the bottom edge, which is 20 away from (10, 30).
    const Case cases[] = {
        {"on the top edge, within the brush", square.get(), 30, 12, false, false, false, false, -1, -1, 5, 0, 0.5},
        {"beyond half the brush + 3x + 1", square.get(), 30, 19.5, false, false, false, false, -1, -1, -1, -1, 0},
        {"inside an unfilled path", square.get(), 30, 30, false, false, false, false, -1, -1, -1, -1, 0},
        {"on an anchor", square.get(), 10.5, 10.5, false, false, true, false, -1, -1, 0, 0, 0},
        {"the right edge", square.get(), 49, 20, false, false, false, false, -1, -1, 5, 1, 0.25},
        {"the edge with point 0 excluded", square.get(), 30, 12, false, false, false, false, 0, -1, -1, -1, 0},
        {"segment 0 excluded: 3 and 1 too", square.get(), 10, 30, false, false, false, false, -1, 0, -1, -1, 0},
        {"an open path with closedOnly", open.get(), 30, 10, true, false, false, false, -1, -1, -1, -1, 0},
        {"no brush: only within 1", open.get(), 30, 10.5, false, false, false, false, -1, -1, 5, 0, 0.5},
        {"no brush, 2 away", open.get(), 30, 12, false, false, false, false, -1, -1, -1, -1, 0},
    };
    for (const Case& c : cases) {
        // A fresh status for each row keeps an earlier hit from showing through in a row that
        // misses.
        PathSelectStatus out;
        const bool hit = c.path->HitTest(TQVector2Dbl(c.x, c.y), 1.0, &out, c.closedOnly, c.acceptPixels,
                                         c.testAnchors, c.skipSelected, c.excludedPoint, c.excludedSegment);
        // The return value and out.part have to agree: true exactly when a part was found.
        EXPECT_EQ(c.part != -1, hit) << c.what;
        EXPECT_EQ(c.part, out.part) << c.what;
        EXPECT_EQ(c.point, out.point) << c.what;
        EXPECT_NEAR(c.t, out.t, 1e-9) << c.what;
        // Without an out value the answer is the same.
        EXPECT_EQ(hit, c.path->HitTest(TQVector2Dbl(c.x, c.y), 1.0, nullptr, c.closedOnly, c.acceptPixels,
                                       c.testAnchors, c.skipSelected, c.excludedPoint, c.excludedSegment))
            << c.what;
    }

    // Selected ends are skipped with skipSelected.
    square->points[0].selected = square->points[1].selected = true;
    // The same point hits segment 0 in the table's first row; here both ends of that segment are
    // selected, and no other edge is near enough to take its place.
    EXPECT_FALSE(square->HitTest(TQVector2Dbl(30, 12), 1.0, nullptr, false, false, false, true, -1, -1));
    square->points[0].selected = square->points[1].selected = false;

    // A hidden path is never hit, even on its stroke.
    square->visible = 0;
    PathSelectStatus out;
    // Pixels and anchors are both switched on here, so the miss shows that visibility is decided
    // ahead of every kind of hit.
    EXPECT_FALSE(square->HitTest(TQVector2Dbl(30, 10), 1.0, &out, false, true, true, false, -1, -1));
    EXPECT_EQ(-1, out.part);
    square->visible = 1;
}

TEST(PathHitTest, PixelsCountOnlyWhenAccepted)
{
    LayerOwner owner;
    Held<PathBrushObject> brush = Hold(RoundBrush(20.0f));
    Held<PathObject> square = Hold(MakePath(
        &owner, {TQVector2(10, 10), TQVector2(50, 10), TQVector2(50, 50), TQVector2(10, 50)}, true, true, brush.get()));
    // The block is filled by hand below, so the test needs no fill to be rendered.
    square->fillKind = kPathFillSolid;
    // The fill's pixels in the middle.
    const int32_t block = square->CoverRect(VMRect(20, 20, 40, 40));
    // CoverRect answers with a block index, and a negative one must not reach GetBlock.
    ASSERT_GE(block, 0);
    square->GetBlock(block)->Fill(0xFF00FF00u);

    PathSelectStatus out;
    // (30, 30) is 20 away from each edge while the brush of 20 reaches 10 to either side, so the
    // stroke cannot be what is hit. The next call differs in acceptPixels alone and has to miss.
    EXPECT_TRUE(square->HitTest(TQVector2Dbl(30, 30), 1.0, &out, false, true, false, false, -1, -1));
    EXPECT_EQ(kPathPartPixels, out.part);
    EXPECT_EQ(-1, out.point);
    EXPECT_FALSE(square->HitTest(TQVector2Dbl(30, 30), 1.0, &out, false, false, false, false, -1, -1));
    EXPECT_EQ(-1, out.part);
    // Near the stroke the segment wins over the pixels.
    EXPECT_TRUE(square->HitTest(TQVector2Dbl(30, 21), 1.0, &out, false, true, false, false, -1, -1));
    EXPECT_EQ(kPathPartSegment, out.part);
}

TEST(PathNearest, FindNearestAndIntersectLine)
{
    LayerOwner owner;
    Held<PathObject> square = Hold(MakePath(
        &owner, {TQVector2(10, 10), TQVector2(50, 10), TQVector2(50, 50), TQVector2(10, 50)}, true, true));
    TQVector2Dbl nearest;
    PathSelectStatus out;
    // The return value is the distance: straight down from (30, 0) to (30, 10) is 10.
    EXPECT_NEAR(10.0, square->FindNearest(TQVector2Dbl(30, 0), &nearest, &out), 1e-9);
    EXPECT_NEAR(30.0, nearest.x, 1e-9);
    EXPECT_NEAR(10.0, nearest.y, 1e-9);
    EXPECT_EQ(0, out.point);
    EXPECT_EQ(kPathPartSegment, out.part);
    // Equally near two segments: the first wins.
    square->FindNearest(TQVector2Dbl(60, 0), &nearest, &out);
    // (60, 0) is nearest to the corner (50, 10), which ends segment 0 and starts segment 1. A
    // later segment at the same distance must not replace the earlier one.
    EXPECT_EQ(0, out.point);

    Held<PathObject> empty = Hold(MakePath(&owner, {TQVector2(3, 3)}, false, true));
    // An open path of one point has no segment to measure. The answer is then distance 0 with the
    // query point itself as nearest, which looks like a perfect match, so callers have to check
    // part for -1.
    EXPECT_EQ(0.0, empty->FindNearest(TQVector2Dbl(7, 7), &nearest, &out));
    EXPECT_EQ(7.0, nearest.x);
    EXPECT_EQ(-1, out.part);
    EXPECT_EQ(-1, out.point);

    struct Case {
        const char* what;
        PathObject* path;
        TQLine2Dbl line;
        int32_t crossings;
    };
    Held<PathObject> open = Hold(MakePath(&owner, {TQVector2(0, 0), TQVector2(20, 0), TQVector2(30, 0)}, false, true));
    // A line (a, b, c) holds the points with a * x + b * y + c = 0, so (1, 0, -30) is x = 30. The
    // last three rows guard the vertices: an edge lying on the line counts once, the open end
    // still counts, and an inner vertex shared by two segments is not counted twice.
    const Case cases[] = {
        {"x = 30 through the square", square.get(), TQLine2Dbl(1, 0, -30), 2},
        {"x = 70 beside it", square.get(), TQLine2Dbl(1, 0, -70), 0},
        {"x = 50 along its right edge: where it leaves the line", square.get(), TQLine2Dbl(1, 0, -50), 1},
        {"x = 30 at the open end", open.get(), TQLine2Dbl(1, 0, -30), 1},
        {"x = 20 through an inner vertex", open.get(), TQLine2Dbl(1, 0, -20), 1},
    };
    for (const Case& c : cases) {
        TQArray<TQVector2Dbl> crossings;
        // The return value says whether there was a crossing, so it must match the count.
        EXPECT_EQ(c.crossings > 0, c.path->IntersectLine(c.line, crossings)) << c.what;
        EXPECT_EQ(c.crossings, crossings.GetCount()) << c.what;
    }
    TQArray<TQVector2Dbl> crossings;
    square->IntersectLine(TQLine2Dbl(1, 0, -30), crossings);
    // Crossings come in segment order: the top edge at y = 10 first, then the bottom edge at y =
    // 50.
    EXPECT_NEAR(30.0, crossings[0].x, 1e-9);
    EXPECT_NEAR(10.0, crossings[0].y, 1e-9);
    EXPECT_NEAR(50.0, crossings[1].y, 1e-9);
}

// ---------------------------------------------------------------------------
// Stored bodies

namespace {

// Reads stored bytes into an existing path, under the owner it was constructed with. The table and
// its count resolve the brush ids found in the body.
bool ReadBody(PathObject& path, const Bytes& bytes, int32_t version, PathBrushObject* const* table, int32_t count)
{
    ByteStream stream(bytes);
    return path.ReadPathBody(path.owner, stream.Get(), 0, version, table, count);
}

// A small valid body that the tests below change field by field before it is turned into bytes.
BodyFields TwoPoints()
{
    BodyFields f;
    PointFields a = Point(1, 1), b = Point(20, 5);
    a.kinds[0] = 3;
    b.kinds[0] = 3;
    f.points = {a, b};
    return f;
}

} // namespace

TEST(PathBody, VersionRules)
{
    LayerOwner owner;
    Held<PathBrushObject> brush = Hold(RoundBrush(3.0f));
    // Seed and colour are given values that can be recognised, because the version 4 body has to
    // pick them up from here.
    brush->seed = 77;
    brush->colour = 0x55AA55AA;
    PathBrushObject* table[1] = {brush.get()};

    // Version 4: fill kind 1 is a tile fill with the named brush, seed and
    // colour taken from it; no header, the old name.
    {
        BodyFields f = TwoPoints();
        f.fill.kind = 1;
        f.fill.area = 4;
        // Brush ids count from 1, so this names table[0]; 0 stands for no brush.
        f.fill.brush = 1;
        Held<PathObject> path = Hold(new PathObject(&owner));
        ASSERT_TRUE(ReadBody(*path, PathBody(f, 4), 4, table, 1));
        EXPECT_EQ(kPathFillTile, path->fillKind);
        EXPECT_EQ(4, path->fillArea);
        EXPECT_EQ(brush.get(), path->GetFillBrush());
        EXPECT_EQ(77, path->fillSeed);
        EXPECT_EQ(0x55AA55AAu, path->fillColor);
        TQString name = path->GetName();
        // The name has to be terminated before its data can be compared as a C string.
        ASSERT_TRUE(name.NullTerminate());
        EXPECT_STREQ(kPathObjectOldName, name.data);
        EXPECT_EQ(2, path->points.GetCount());
        // The ends are 19 apart in x and 4 in y, sqrt(377) = 19.4, so there are 19 steps and 20
        // points.
        EXPECT_EQ(20, path->points[0].polyline.GetCount());  // flattened once read (19.4 pixels)
    }
    // Version 7: the header is in the body.
    {
        BodyFields f = TwoPoints();
        f.headerName = "線7";
        Held<PathObject> path = Hold(new PathObject(&owner));
        // No point or fill of this body names a brush, so an empty table is enough.
        ASSERT_TRUE(ReadBody(*path, PathBody(f, 7), 7, nullptr, 0));
        TQString name = path->GetName();
        ASSERT_TRUE(name.NullTerminate());
        EXPECT_STREQ("線7", name.data);
    }
    // Version 9 has no converted byte; version 10 has, and 16 gradient
    // bytes; version 11 reads gradient type 4's reverse inverted, 12 not.
    struct GradientCase {
        int32_t version;
        uint8_t stored;
        bool reverse;
        float shapeOffset;
    };
    // The 16 bytes up to version 10 hold four floats, the two gradient points, so gradient[4] has
    // no place there and shapeOffset stays 0. From version 11 it is read as 0.5. The stored
    // reverse byte 1 becomes false in 9 and 11 but true in 12, and the 0 in version 10 becomes
    // true.
    const GradientCase gradients[] = {{9, 1, false, 0}, {10, 0, true, 0}, {11, 1, false, 0.5f}, {12, 1, true, 0.5f}};
    for (const GradientCase& g : gradients) {
        BodyFields f = TwoPoints();
        // Set for each version, though version 9 cannot store it; that path must come back with
        // converted false.
        f.converted = 1;
        f.fill.kind = 3;
        f.fill.gradientType = 4;
        f.fill.gradient[0] = 3;
        f.fill.gradient[3] = 9;
        f.fill.gradient[4] = 0.5f;
        f.fill.gradient[5] = 2.0f;
        f.fill.startOpacity = 40;
        f.fill.backColour = 0xFF0000FFu;
        f.fill.endOpacity = 60;
        f.fill.reverse = g.stored;
        Held<PathObject> path = Hold(new PathObject(&owner));
        ASSERT_TRUE(ReadBody(*path, PathBody(f, g.version), g.version, nullptr, 0)) << g.version;
        EXPECT_EQ(g.version > 9, path->converted) << g.version;
        EXPECT_EQ(kPathFillGradient, path->fillKind);
        EXPECT_EQ(g.reverse, path->reverse) << g.version;
        EXPECT_FLOAT_EQ(3.0f, path->gradientStart.x);
        EXPECT_FLOAT_EQ(9.0f, path->gradientEnd.y);
        EXPECT_FLOAT_EQ(g.shapeOffset, path->shapeOffset) << g.version;
        EXPECT_EQ(40, path->startOpacity);
        EXPECT_EQ(0xFF0000FFu, path->backColor);
        EXPECT_EQ(60, path->endOpacity);
    }
}

TEST(PathBody, Refusals)
{
    LayerOwner owner;
    Held<PathBrushObject> brush = Hold(RoundBrush(3.0f));
    PathBrushObject* table[1] = {brush.get()};
    struct Case {
        const char* what;
        int32_t version;
        // The lambdas below capture nothing, so they convert to this plain function pointer.
        void (*change)(BodyFields&);
    };
    const Case cases[] = {
        {"fill kind 4", 14, [](BodyFields& f) { f.fill.kind = 4; }},
        {"fill kind -1", 14, [](BodyFields& f) { f.fill.kind = -1; }},
        {"tile brush 2 of one", 14, [](BodyFields& f) {
             f.fill.kind = 2;
             // With one brush in the table, id 1 is the last valid one and 2 the first to be
             // refused.
             f.fill.brush = 2;
         }},
        {"fill area 6", 14, [](BodyFields& f) {
             f.fill.kind = 1;
             // Area 5 is accepted in the round trip below, so 6 is the first value past the end.
             f.fill.area = 6;
         }},
        {"gradient type 5", 14, [](BodyFields& f) {
             f.fill.kind = 3;
             // Type 4 is read without complaint in the version test, so this too is just past the
             // end.
             f.fill.gradientType = 5;
         }},
        {"start opacity 101", 14, [](BodyFields& f) {
             f.fill.kind = 3;
             f.fill.startOpacity = 101;
         }},
        {"gradient point far outside", 14, [](BodyFields& f) {
             f.fill.kind = 3;
             f.fill.gradient[1] = 1e7f;
         }},
        {"a bad point", 14, [](BodyFields& f) { f.points[1].brush = 5; }},
    };
    for (const Case& c : cases) {
        // Each case starts from a good body and spoils one thing, so a refusal can be traced to
        // that change.
        BodyFields f = TwoPoints();
        c.change(f);
        Held<PathObject> path = Hold(new PathObject(&owner));
        EXPECT_FALSE(ReadBody(*path, PathBody(f, c.version), c.version, table, 1)) << c.what;
    }

    // A point count that the stream cannot hold is refused before the
    // array is sized (2^28 points would ask for gigabytes).
    Bytes body = PathBody(TwoPoints(), 14);
    // The count is overwritten in place and the other bytes stay as they were, so nothing else in
    // the body gives a reason to refuse it.
    docsupport::SetI32(body, 13 + 1, 0x10000000);
    Held<PathObject> path = Hold(new PathObject(&owner));
    EXPECT_FALSE(ReadBody(*path, body, 14, table, 1));
    // A short body.
    Bytes cut = PathBody(TwoPoints(), 14);
    // Two bytes are missing at the end, so the reader gets through nearly the whole body before it
    // runs out and must still report failure.
    cut.resize(cut.size() - 2);
    EXPECT_FALSE(ReadBody(*path, cut, 14, table, 1));
}

TEST(PathBody, WrittenBodiesReadBackTheSame)
{
    LayerOwner owner;
    Held<PathBrushObject> brush = Hold(RoundBrush(3.0f));
    // The id written for this brush. It has to match the brush's place in the table given to the
    // reader, counted from 1.
    brush->tableId = 1;
    PathBrushObject* table[1] = {brush.get()};

    Held<PathObject> path = Hold(MakePath(&owner, {TQVector2(1, 2), TQVector2(30, 4), TQVector2(12, 40)}, true,
                                          false, brush.get()));
    path->points[1].cp.SetPressure(new BrushPressObject());
    // One point carries a pressure curve and the others none, so both forms are written and read.
    path->points[1].cp.pressure->points.Add(BrushPressData(0.5f, 0.25f));
    struct FillCase {
        int32_t kind;
        PathBrushObject* brush;
    };
    // A tile fill without a brush is written with id 0 and comes back as a
    // tile fill without a brush.
    const FillCase fills[] = {{0, nullptr}, {1, nullptr}, {2, brush.get()}, {2, nullptr}, {3, nullptr}};
    for (const FillCase& fill : fills) {
        path->fillKind = fill.kind;
        // The path is reused for each fill, so a null brush has to be set as well, to clear the
        // one from the round before.
        path->SetFillBrush(fill.brush);
        path->fillArea = 5;
        path->fillSeed = 31;
        path->fillColor = 0xFF445566u;
        path->gradientType = 2;
        path->gradientStart = TQVector2(1, 2);
        path->shapeScale = 0.25f;
        path->reverse = true;
        TQMemoryFile file;
        ASSERT_TRUE(file.Create(8192, false));
        ASSERT_TRUE(path->WriteBody(&file)) << fill.kind;
        // The bytes are taken out of the file so that they can both feed the reader and be
        // compared with the second writing.
        const Bytes bytes = ContentOf(file);
        Held<PathObject> back = Hold(new PathObject(&owner, "", 64, 64));
        ASSERT_TRUE(ReadBody(*back, bytes, 14, table, 1)) << fill.kind;
        EXPECT_EQ(fill.kind, back->fillKind);
        // The same brush object is expected, found through its id in the table, and not an equal
        // copy.
        EXPECT_EQ(fill.brush, back->GetFillBrush());
        ASSERT_EQ(3, back->points.GetCount());
        for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(back->points[i].cp.Equals(path->points[i].cp)) << i;
        ASSERT_NE(nullptr, back->points[1].cp.pressure);
        // And writing what was read gives the same bytes.
        TQMemoryFile again;
        ASSERT_TRUE(again.Create(8192, false));
        ASSERT_TRUE(back->WriteBody(&again));
        // This covers the fields not compared one by one above, such as area, seed and gradient: a
        // stored value lost or altered in reading would change the second set of bytes.
        EXPECT_EQ(bytes, ContentOf(again)) << fill.kind;
    }
}
