// The camera set on the canvas: guide and handle hit codes, the grid lines
// drawn through the camera, and the picks of grid nodes, grid lines and
// plane points.
//
// The pick fixture: a free camera at the origin looking along -z (view
// scale 2, canvas 400 x 300), the XZ grid through (0, -1, -4) with
// interval 1. Grid node (i, -1, -4 + j) lies on the canvas at
// x = 200 + 300 i / (4 - j), y = 150 + 300 / (4 - j): node (0, -1, -4) at
// (200, 225) exactly, its neighbour along X at (275, 225).
#include <gtest/gtest.h>

#include <math.h>

#include "render3d/CameraSet.h"
#include "tests/render3d/Render3DTestSupport.h"

using namespace render3dtest;

namespace {

const TQVector2Dbl kCentre = kCanvasCentre;
const TQVector2Dbl kScale = kCanvasScale;

class PickFixture : public testing::Test {
protected:
    PickFixture() : set(&document, "pick")
    {
        set.mode = kCameraSetFree;
        for (int32_t p = 0; p < 3; ++p) set.gridOrigins[p] = TQVector3Dbl(0, -1, -4);
        set.gridPlanes = 1;
    }

    FakeDocument document;
    CameraSet set;
    TQVector2Dbl point;
    TQVector3Dbl world;
};

void ExpectPoint(double x, double y, const TQVector2Dbl& p, double tolerance = 1e-9)
{
    EXPECT_NEAR(x, p.x, tolerance);
    EXPECT_NEAR(y, p.y, tolerance);
}

void ExpectWorld(double x, double y, double z, const TQVector3Dbl& p, double tolerance = 1e-9)
{
    EXPECT_NEAR(x, p.x, tolerance);
    EXPECT_NEAR(y, p.y, tolerance);
    EXPECT_NEAR(z, p.z, tolerance);
}

} // namespace

TEST(CameraSetHit, GuideHitCodes)
{
    FakeDocument document;
    CameraSet set(&document, "g");
    // Line L = 2 x point + line lies at y = 20 + 40 L from x = 0 to 400.
    for (int32_t l = 0; l < 6; ++l) {
        const double line[4] = {0.0, 20.0 + 40.0 * l, 400.0, 20.0 + 40.0 * l};
        memcpy(set.guideLines[l], line, sizeof line);
    }
    const struct {
        double x, y;
        int32_t code;
    } cases[] = {
        {100, 20, 12},   {300, 20, 13},   {100, 60, 14},  {300, 64, 15},  {50, 100, 16}, {399, 100, 17},
        {10, 140, 18},   {390, 145, 19},  {100, 180, 20}, {300, 175, 21}, {0, 220, 22},  {400, 220, 23},
        {200, 20, 12},   // exactly halfway: end 0
        {200, 226, 22},  // at the radius
        {200, 226.01, -1}, {200, 40, -1},
        {-5000, 100, 16},  // the line is infinite
    };
    for (const auto& c : cases) EXPECT_EQ(c.code, set.HitTestGuides(6.0, TQVector2Dbl(c.x, c.y))) << c.x << "," << c.y;
    // A line shorter than 1e-6 is never hit.
    const double dot[4] = {50.0, 20.0, 50.0, 20.0};
    memcpy(set.guideLines[0], dot, sizeof dot);
    EXPECT_EQ(-1, set.HitTestGuides(6.0, TQVector2Dbl(50, 20)));
}

TEST(CameraSetHit, AxisHandleCodes)
{
    FakeDocument document;
    CameraSet set(&document, "h");
    EXPECT_EQ(-1, set.HitTestAxisHandles(6.0, TQVector2Dbl(200, 150)));  // no projection

    set.projection.Compute(400, 300, kCentre, kScale, MakeCamera(0.3, 0.25, 0.1, 1.6, 0.05, -0.08));
    const TQRenderCameraProjection& p = set.projection;
    ASSERT_EQ(3, p.count);
    const TQVector2Dbl* v = p.vanishingPoints;
    const TQVector2Dbl middle01 = v[0].Add(v[1]).Scale(0.5);
    const TQVector2Dbl middle02 = v[0].Add(v[2]).Scale(0.5);
    const TQVector2Dbl middle12 = v[1].Add(v[2]).Scale(0.5);
    const struct {
        const char* what;
        TQVector2Dbl point;
        int32_t code;
    } cases[] = {
        {"vertical point", v[2], 16},
        {"vertical point at the radius", v[2].Add(TQVector2Dbl(6.0, 0.0)), 16},
        {"horizontal point 0", v[0].Add(TQVector2Dbl(0.0, -4.0)), 17},
        {"horizontal point 1", v[1], 18},
        {"horizon", middle01, 13},
        {"line 1", middle02, 14},
        {"line 2", middle12, 15},
        {"principal point", p.principalPoint, 12},
        {"nothing", p.principalPoint.Add(TQVector2Dbl(7.0, 0.0)), -1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.code, set.HitTestAxisHandles(6.0, c.point)) << c.what;

    // Two points, the second vertical: it is not a horizontal handle.
    set.projection.Compute(400, 300, kCentre, kScale, MakeCamera(0.4, 0.0, 0.0, 2.0));
    ASSERT_EQ(2, set.projection.count);
    ASSERT_TRUE(set.projection.hasVertical);
    EXPECT_EQ(16, set.HitTestAxisHandles(6.0, set.projection.vanishingPoints[1]));
    EXPECT_EQ(17, set.HitTestAxisHandles(6.0, set.projection.vanishingPoints[0]));
    // One point at the principal point: the point wins.
    set.projection.Compute(400, 300, kCentre, kScale, TQRenderCamera());
    EXPECT_EQ(17, set.HitTestAxisHandles(6.0, TQVector2Dbl(200, 150)));
    EXPECT_EQ(14, set.HitTestAxisHandles(6.0, TQVector2Dbl(203, 10)));  // the vertical line 1
    EXPECT_EQ(13, set.HitTestAxisHandles(6.0, TQVector2Dbl(10, 147)));  // the horizontal line 0
}

TEST_F(PickFixture, DrawGridFillsTheLineArrays)
{
    set.gridLineCounts[0] = 2;
    set.gridLineCounts[1] = 5;
    set.gridLineCounts[2] = 3;
    TQArray<TQVector3Dbl> arrays[kGridLineArrayCount];
    const RECT clip = {1, 2, 3, 4};
    set.DrawGrid(&clip, arrays);
    // Plane XZ only: family 0 runs along Z at steps along X (2 x 2 + 1
    // lines), family 1 along X at steps along Z (2 x 3 + 1).
    ASSERT_EQ(5, arrays[0].GetCount());
    ASSERT_EQ(5, arrays[1].GetCount());
    ASSERT_EQ(7, arrays[2].GetCount());
    ASSERT_EQ(7, arrays[3].GetCount());
    for (int32_t i = 4; i < kGridLineArrayCount; ++i) EXPECT_EQ(0, arrays[i].GetCount());
    for (int32_t m = -2; m <= 2; ++m) {
        ExpectWorld(m, -1, -7, arrays[0][m + 2]);
        ExpectWorld(m, -1, -1, arrays[1][m + 2]);
    }
    for (int32_t m = -3; m <= 3; ++m) {
        ExpectWorld(-2, -1, -4 + m, arrays[2][m + 3]);
        ExpectWorld(2, -1, -4 + m, arrays[3][m + 3]);
    }
    ASSERT_EQ(size_t(12), document.lines.size());
    TQMatrix4Dbl v, p;
    set.camera.GetViewMatrix(v);
    set.camera.GetProjectionMatrix(p, 400, 300, 0.0);
    for (size_t i = 0; i < document.lines.size(); ++i) {
        const FakeDocument::Line& line = document.lines[i];
        const bool middle = (i == 2) || (i == 5 + 3);
        EXPECT_EQ(middle ? 0xffc00000u : 0xff000060u, line.color) << i;
        EXPECT_EQ(&clip, line.clip);
        const TQVector3Dbl& start = i < 5 ? arrays[0][int32_t(i)] : arrays[2][int32_t(i) - 5];
        // Clip coordinates: x m00, y m11, depth -z.
        EXPECT_NEAR(start.x * p.m[0][0], line.a.x, 1e-12);
        EXPECT_NEAR(start.y * p.m[1][1], line.a.y, 1e-12);
        EXPECT_NEAR(-start.z, line.a.w, 1e-12);
    }
    // The three planes' colours.
    set.gridPlanes = 6;
    document.lines.clear();
    set.DrawGrid(nullptr, arrays);
    // YZ: 2 x 5 + 1 lines along Y steps, 7 along Z; XY: 5 and 11.
    ASSERT_EQ(size_t(11 + 7 + 5 + 11), document.lines.size());
    EXPECT_EQ(0xff006000u, document.lines[0].color);
    EXPECT_EQ(0xff0000c0u, document.lines[5].color);
    EXPECT_EQ(0xff600000u, document.lines[18].color);
    EXPECT_EQ(0xff00c000u, document.lines[20].color);
}

TEST_F(PickFixture, DrawGridDrawsNothingWithoutAUsableCamera)
{
    void (*states[])(CameraSet&, FakeDocument&) = {
        [](CameraSet&, FakeDocument& d) { d.frameBuffer = false; },
        [](CameraSet& s, FakeDocument&) { s.mode = kCameraSetPerspective; },  // no solved camera
        [](CameraSet& s, FakeDocument&) { s.mode = 2; },
        [](CameraSet& s, FakeDocument&) { s.gridLineCounts[1] = 0; },
        [](CameraSet& s, FakeDocument&) { s.gridLineCounts[0] = 100000; },
        [](CameraSet& s, FakeDocument&) { s.gridInterval = 0.0; },
        [](CameraSet& s, FakeDocument&) { s.gridInterval = NAN; },
        [](CameraSet& s, FakeDocument&) { s.gridPlanes = 0; },
    };
    for (auto state : states) {
        FakeDocument document;
        CameraSet copy(set);
        copy.document = &document;
        state(copy, document);
        TQArray<TQVector3Dbl> arrays[kGridLineArrayCount];
        copy.DrawGrid(nullptr, arrays);
        EXPECT_TRUE(document.lines.empty());
        for (int32_t i = 0; i < kGridLineArrayCount; ++i) EXPECT_EQ(0, arrays[i].GetCount());
        TQVector2Dbl p;
        TQVector3Dbl w;
        if (!document.frameBuffer) continue;
        EXPECT_EQ(-1, copy.PickGridPoint(p, w, TQVector2Dbl(200, 225), 3.0));
        EXPECT_EQ(-1, copy.PickGridHandle(p, w, TQVector2Dbl(200, 225), -1, true, 3.0));
    }
    set.DrawGrid(nullptr, nullptr);  // no arrays: nothing
    EXPECT_TRUE(document.lines.empty());
}

TEST_F(PickFixture, PickGridPointTakesNodesAndLines)
{
    EXPECT_EQ(0, set.PickGridPoint(point, world, TQVector2Dbl(200, 225), 3.0));
    ExpectPoint(200, 225, point);
    ExpectWorld(0, -1, -4, world);

    // A node exactly at the tolerance distance is taken.
    EXPECT_EQ(0, set.PickGridPoint(point, world, TQVector2Dbl(203, 225), 3.0));
    ExpectPoint(200, 225, point);
    ExpectWorld(0, -1, -4, world);

    // Beyond it, the grid line along X through the node: the point on the
    // line in whole window pixels, and the world point under it.
    EXPECT_EQ(0, set.PickGridPoint(point, world, TQVector2Dbl(203.3, 225.4), 2.5));
    ExpectPoint(203, 225, point);
    ExpectWorld(0.04, -1, -4, world);
    document.zoom = 200;
    document.originX = 10;
    document.originY = 20;
    EXPECT_EQ(0, set.PickGridPoint(point, world, TQVector2Dbl(205.7, 224.8), 2.5));
    ExpectPoint(205, 225, point);

    // Nothing within the tolerance: the nearest node's plane, the point
    // itself and the raw hit.
    EXPECT_EQ(0, set.PickGridPoint(point, world, TQVector2Dbl(237.5, 233), 2.0));
    ExpectPoint(237.5, 233, point);
    EXPECT_NEAR(-1.0, world.y, 1e-9);

    // Above the horizon the ray misses the floor.
    EXPECT_EQ(-1, set.PickGridPoint(point, world, TQVector2Dbl(200, 100), 3.0));
    // Every plane hidden.
    set.gridPlanes = 0;
    EXPECT_EQ(-1, set.PickGridPoint(point, world, TQVector2Dbl(200, 225), 3.0));
}

// Planes are tried XY, YZ, XZ; on equal distances the first keeps it.
TEST_F(PickFixture, PickGridPointPlaneOrder)
{
    set.gridPlanes = 7;
    EXPECT_EQ(2, set.PickGridPoint(point, world, TQVector2Dbl(200, 225), 3.0));
    ExpectWorld(0, -1, -4, world);
    // The XY wall's node (1, 0, -4), off the floor.
    EXPECT_EQ(2, set.PickGridPoint(point, world, TQVector2Dbl(275, 150), 3.0));
    ExpectWorld(1, 0, -4, world);
    set.gridPlanes = 1;
    EXPECT_EQ(-1, set.PickGridPoint(point, world, TQVector2Dbl(275, 150), 3.0));
}

TEST_F(PickFixture, PickGridHandleCodes)
{
    const struct {
        const char* what;
        TQVector2Dbl at;
        int32_t excluded;
        bool extended;
        int32_t code;
    } cases[] = {
        {"node", {200, 225}, -1, false, 0},
        {"node at the tolerance", {203, 225}, -1, false, 0},
        {"line along X", {230, 225}, -1, false, kGridHandleLine0 + 0},
        {"line along Z", {200, 240}, -1, false, kGridHandleLine0 + 1},
        {"plane only, not extended", {390, 160}, -1, false, -1},
        {"plane only, extended", {390, 160}, -1, true, kGridHandlePlane0 + 0},
        {"excluded plane", {200, 225}, 0, true, -1},
        {"above the horizon", {200, 100}, -1, true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.code, set.PickGridHandle(point, world, c.at, c.excluded, c.extended, 3.0));
    }
    // A line's foot is the output point itself (single precision).
    EXPECT_EQ(3, set.PickGridHandle(point, world, TQVector2Dbl(230.3, 226), -1, false, 3.0));
    ExpectPoint(double(230.3f), 225, point, 1e-6);
    // A bare plane: the projected raw hit.
    EXPECT_EQ(9, set.PickGridHandle(point, world, TQVector2Dbl(390, 160), -1, true, 3.0));
    ExpectPoint(390, 160, point, 1e-6);
    EXPECT_NEAR(-1.0, world.y, 1e-9);
    set.gridPlanes = 0;
    EXPECT_EQ(-1, set.PickGridHandle(point, world, TQVector2Dbl(200, 225), -1, true, 3.0));
}

TEST_F(PickFixture, PickPlanePoint)
{
    const TQVector3Dbl x(1, 0, 0), z(0, 0, 1);
    const TQVector3Dbl floor(0, -1, 0);
    // Snapped to a node of the XZ grid.
    EXPECT_TRUE(set.PickPlanePoint(point, world, TQVector2Dbl(202, 226), 0, floor, x, z, 3.0));
    ExpectPoint(200, 225, point);
    ExpectWorld(0, -1, -4, world);
    // Onto a grid line at the foot's own parameter.
    EXPECT_TRUE(set.PickPlanePoint(point, world, TQVector2Dbl(250, 226), 0, floor, x, z, 3.0));
    ExpectPoint(250, 225, point);
    EXPECT_NEAR(-1.0, world.y, 1e-12);
    EXPECT_NEAR(-4.0, world.z, 1e-12);
    EXPECT_NEAR(2.0 / 3.0, world.x, 1e-12);
    // No row: the raw hit.
    EXPECT_TRUE(set.PickPlanePoint(point, world, TQVector2Dbl(202, 226), -1, floor, x, z, 3.0));
    ExpectPoint(202, 226, point);
    EXPECT_NEAR(-1.0, world.y, 1e-9);
    // A plane behind the camera, or along the ray.
    EXPECT_FALSE(set.PickPlanePoint(point, world, TQVector2Dbl(200, 100), 0, floor, x, z, 3.0));
    EXPECT_FALSE(set.PickPlanePoint(point, world, TQVector2Dbl(200, 225), 0, floor, x, x, 3.0));
    // The hidden grid does not snap, but the plane still answers.
    set.gridPlanes = 0;
    EXPECT_TRUE(set.PickPlanePoint(point, world, TQVector2Dbl(202, 226), 0, floor, x, z, 3.0));
    ExpectPoint(202, 226, point);
}
