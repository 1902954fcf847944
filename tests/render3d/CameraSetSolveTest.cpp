// Solving the camera from guide lines: cameras built from known parameters
// project their vanishing points; guides through those points must give
// the parameters back. And the degenerate guides that give no camera.
#include <gtest/gtest.h>

#include <math.h>

#include "core/TQCrc32.h"
#include "render3d/CameraSet.h"
#include "tests/render3d/Render3DTestSupport.h"

using namespace render3dtest;

namespace {

const TQVector2Dbl kCentre = kCanvasCentre;
const TQVector2Dbl kScale = kCanvasScale;

// Compares the angles, the view scale and offset, the eye and the target, each within an absolute
// tolerance. The camera mode and fingerprint are not compared here, so a test that cares about
// them checks them itself.
void ExpectCamera(const TQRenderCamera& expected, const TQRenderCamera& actual, double tolerance = 1e-9)
{
    EXPECT_NEAR(expected.pitch, actual.pitch, tolerance);
    EXPECT_NEAR(expected.yaw, actual.yaw, tolerance);
    EXPECT_NEAR(expected.roll, actual.roll, tolerance);
    EXPECT_NEAR(expected.viewScale.x, actual.viewScale.x, tolerance);
    EXPECT_NEAR(expected.viewScale.y, actual.viewScale.y, tolerance);
    EXPECT_NEAR(expected.viewOffset.x, actual.viewOffset.x, tolerance);
    EXPECT_NEAR(expected.viewOffset.y, actual.viewOffset.y, tolerance);
    EXPECT_NEAR(expected.eye.x, actual.eye.x, tolerance);
    EXPECT_NEAR(expected.eye.y, actual.eye.y, tolerance);
    EXPECT_NEAR(expected.eye.z, actual.eye.z, tolerance);
    EXPECT_NEAR(expected.target.x, actual.target.x, tolerance);
    EXPECT_NEAR(expected.target.y, actual.target.y, tolerance);
    EXPECT_NEAR(expected.target.z, actual.target.z, tolerance);
}

// The camera a fresh solve starts from (and keeps when it stops).
void ExpectResetCamera(const CameraSet& set)
{
    // Compares records instead of using a tolerance, so what the record holds must equal a
    // default-constructed camera exactly.
    EXPECT_EQ(CameraRecord(TQRenderCamera()), CameraRecord(set.camera));
    EXPECT_EQ(0, set.projection.count);
}

} // namespace

TEST(CameraSetSolve, DefaultGuidesGiveNoVanishingPoint)
{
    FakeDocument document;
    CameraSet set(&document, "a");
    // A pitch that is not the default, so the check below shows that a solve without vanishing
    // points resets the camera rather than leaving it as it was.
    set.camera.pitch = 0.7;
    set.SolveCamera(0, 0);
    for (int32_t i = 0; i < 3; ++i) EXPECT_FALSE(set.vanishingValid[i]);
    ExpectResetCamera(set);
    // The grid stays at its default place, 5 ahead of the default eye along negative z.
    EXPECT_EQ(-5.0, set.gridOrigins[0].z);
}

// Cameras with known angles, focal factor and principal point; the guides
// of each vanishing point are two lines through it.
TEST(CameraSetSolve, SolvesKnownCameras)
{
    const struct {
        const char* what;
        double pitch, yaw, roll, focal, offsetX, offsetY;
        int32_t guidePoints[3];  // projection point for guide pair 0, 1, 2 (-1: parallel guides)
        int32_t points;          // expected count
    } cases[] = {
        {"two horizontal, yaw right", 0.0, 0.3, 0.0, 1.8, 0, 0, {0, 1, -1}, 2},
        {"two horizontal, yaw left, rolled", 0.0, -0.35, 0.12, 2.4, 0, 0, {1, 0, -1}, 2},
        {"two horizontal, listed the other way", 0.0, 0.5, -0.2, 1.2, 0, 0, {1, 0, -1}, 2},
        {"horizontal and vertical, down", 0.4, 0.0, 0.0, 2.2, 0, 0, {0, -1, 1}, 2},
        {"horizontal and vertical, up, rolled", -0.25, 0.0, -0.15, 1.6, 0, 0, {0, -1, 1}, 2},
        {"three points", 0.3, 0.25, 0.1, 1.6, 0.05, -0.08, {0, 1, 2}, 3},
        {"three points, looking up", -0.5, -0.6, -0.05, 2.0, -0.1, 0.02, {0, 1, 2}, 3},
        {"three points, centred", 0.45, 0.7, 0.0, 1.4, 0, 0, {1, 0, 2}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The test runs in a circle: the known camera is projected to its vanishing points, guides
        // are drawn through them, and the solve must return the same camera.
        const TQRenderCamera known = MakeCamera(c.pitch, c.yaw, c.roll, c.focal, c.offsetX, c.offsetY);
        const TQRenderCameraProjection p = ProjectionOf(known);
        // Stops the case if the camera projects to another number of points than the table
        // assumes, since guidePoints indexes p.vanishingPoints below.
        ASSERT_EQ(c.points, p.count);
        FakeDocument document;
        CameraSet set(&document, "a");
        for (int32_t g = 0; g < 3; ++g) {
            // A pair without a projected point gets parallel guides. They have no intersection, so
            // the solve sees that vanishing point as absent.
            if (c.guidePoints[g] < 0)
                ParallelGuides(set, g);
            else
                GuidesThrough(set, g, p.vanishingPoints[c.guidePoints[g]]);
        }
        set.SolveCamera(0, 0);
        ExpectCamera(known, set.camera);
        // ExpectCamera does not look at the mode, so it is checked apart.
        EXPECT_EQ(kCameraModeLook, set.camera.mode);
        ASSERT_EQ(c.points, set.projection.count);
        // Each projected point maps to the guide point it came from.
        for (int32_t k = 0; k < set.projection.count; ++k) {
            // The projection lists its points in its own order, which need not be the order of the
            // guide pairs. For point k, axisVanishing gives the guide pair; in the cases with {1,
            // 0, -1} the pairs are swapped against the projection on purpose.
            const int32_t g = set.axisVanishing[k];
            // Must hold before g is used as an index on the next line.
            ASSERT_GE(g, 0);
            EXPECT_NEAR(0.0, set.projection.vanishingPoints[k].DistanceTo(set.vanishingPoints[g]), 1e-6);
        }
        // The grid follows the solved camera: 5 ahead, 1 below.
        const TQVector3Dbl& t = set.camera.target;
        // The eye is at the origin here because no camera offset is set, so the target is also the
        // view direction. The grid origin is then 5 times the target, with 1 taken off y.
        EXPECT_NEAR(5.0 * t.x, set.gridOrigins[2].x, 1e-9);
        EXPECT_NEAR(5.0 * t.y - 1.0, set.gridOrigins[2].y, 1e-9);
        // The fingerprint is the CRC of the camera's byte image, so the solve has to renew it
        // after its last change to the camera.
        EXPECT_EQ(set.camera.fingerprint, ComputeCrc32(set.camera.ToBytes().data, kRenderCameraImageBytes));
    }
}

// The camera offset moves the solved eye and target.
TEST(CameraSetSolve, CameraOffsetMovesTheCamera)
{
    const TQRenderCamera known = MakeCamera(0.0, 0.3, 0.0, 1.8);
    const TQRenderCameraProjection p = ProjectionOf(known);
    FakeDocument document;
    CameraSet set(&document, "a");
    GuidesThrough(set, 0, p.vanishingPoints[0]);
    GuidesThrough(set, 1, p.vanishingPoints[1]);
    // Set before the solve, which adds it to the result.
    set.cameraOffset = TQVector3Dbl(1, 2, 3);
    set.SolveCamera(0, 0);
    // Without an offset the solved eye is at the origin, so the eye equals the offset itself.
    EXPECT_NEAR(1.0, set.camera.eye.x, 1e-12);
    EXPECT_NEAR(3.0, set.camera.eye.z, 1e-12);
    // The target moves by the same amount as the eye. The view direction is therefore unchanged,
    // and the yaw below must still match the known camera.
    EXPECT_NEAR(known.target.x + 1.0, set.camera.target.x, 1e-9);
    EXPECT_NEAR(known.yaw, set.camera.yaw, 1e-9);
}

// Two points whose third lies in the box: solved as three with the
// principal point at the centre, the third point marked valid.
TEST(CameraSetSolve, TwoPointsCompletedToThree)
{
    const TQRenderCamera known = MakeCamera(0.35, 0.4, 0.08, 1.5);
    const TQRenderCameraProjection p = ProjectionOf(known);
    // The camera has three vanishing points, but guides are drawn through the first two alone. The
    // third is kept back as the answer to compare with.
    ASSERT_EQ(3, p.count);
    FakeDocument document;
    CameraSet set(&document, "a");
    GuidesThrough(set, 0, p.vanishingPoints[0]);
    GuidesThrough(set, 1, p.vanishingPoints[1]);
    ParallelGuides(set, 2);
    set.SolveCamera(0, 0);
    // The guides of pair 2 are parallel, so this point can only come from the solve. Three
    // vanishing points of perpendicular axes form a triangle whose orthocentre is the principal
    // point; two corners and that centre fix the third.
    EXPECT_TRUE(set.vanishingValid[2]);
    EXPECT_NEAR(p.vanishingPoints[2].x, set.vanishingPoints[2].x, 1e-6);
    EXPECT_NEAR(p.vanishingPoints[2].y, set.vanishingPoints[2].y, 1e-6);
    // Exactly zero, not merely near it: the principal point is taken as the canvas centre and is
    // not solved for.
    EXPECT_EQ(0.0, fabs(set.camera.viewOffset.x));
    EXPECT_EQ(0.0, fabs(set.camera.viewOffset.y));
    ExpectCamera(known, set.camera);
    EXPECT_EQ(3, set.projection.count);
}

// The explicit size replaces the document's mapping.
TEST(CameraSetSolve, ExplicitSize)
{
    const TQRenderCamera known = MakeCamera(0.0, -0.3, 0.0, 2.0);
    TQRenderCameraProjection p;
    // The projection uses an 800 by 600 canvas with its centre at (400, 300). The y scale is
    // negative because canvas y grows downwards.
    p.Compute(800, 600, TQVector2Dbl(400, 300), TQVector2Dbl(400, -300), known);
    // Half the explicit size, so a solve that still used the document's mapping would put the
    // principal point at x = 200 instead of 400.
    FakeDocument document(400, 300);
    CameraSet set(&document, "a");
    GuidesThrough(set, 0, p.vanishingPoints[0]);
    GuidesThrough(set, 1, p.vanishingPoints[1]);
    set.SolveCamera(800, 600);
    ExpectCamera(known, set.camera);
    EXPECT_NEAR(400.0, set.projection.principalPoint.x, 1e-9);
}

TEST(CameraSetSolve, CentreExclusionAndBox)
{
    const struct {
        const char* what;
        // Each line is x1, y1, x2, y2, and the canvas centre is (200, 150). In the first case the
        // lines meet at (205.9, 153), 5.9 and 3 away, so both distances are under 6 and the point
        // is dropped. At (206, 150) one distance reaches 6 and the point counts. The box takes in
        // its edge: 500000 is valid, 500001 is not.
        double lineA[4], lineB[4];
        bool valid;
    } cases[] = {
        {"within 6 px in both axes", {0, 153, 400, 153}, {205.9, 0, 205.9, 300}, false},
        {"6 px away in x", {0, 150, 400, 150}, {206, 0, 206, 300}, true},
        {"6 px away in y", {0, 144, 400, 144}, {200, 0, 200, 300}, true},
        {"inside the box", {0, 150, 400, 150}, {500000, 0, 500000, 300}, true},
        {"outside the box", {0, 150, 400, 150}, {500001, 0, 500001, 300}, false},
        {"parallel", {0, 10, 400, 10}, {0, 20, 400, 20}, false},
        {"a line too short", {0, 10, 0.0000005, 10}, {200, 0, 200, 300}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDocument document;
        CameraSet set(&document, "a");
        memcpy(set.guideLines[0], c.lineA, sizeof c.lineA);
        memcpy(set.guideLines[1], c.lineB, sizeof c.lineB);
        set.SolveCamera(0, 0);
        EXPECT_EQ(c.valid, set.vanishingValid[0]);
        if (!c.valid) {
            // A rejected intersection is not left behind in the field; the point reads as zero.
            EXPECT_EQ(0.0, set.vanishingPoints[0].x);
        }
        // One point alone solves nothing.
        ExpectResetCamera(set);
    }
}

TEST(CameraSetSolve, DegenerateGuidesGiveNoCamera)
{
    // Perpendicular directions need (v1 - c) · (v2 - c) = -f², which is negative. With c = (200,
    // 150), the first case gives 300 * 700 = 210000 and the second -500 * -50 = 25000, so no real
    // focal length exists. In the third case both steps have slope 0.02, so the triangle has no
    // area and no orthocentre.
    const struct {
        const char* what;
        TQVector2Dbl points[3];
        bool use[3];
    } cases[] = {
        {"two horizontal points on the same side", {{500, 150}, {900, 150}, {}}, {true, true, false}},
        {"the centre on one of the points' side", {{-300, 150}, {150, 150}, {}}, {true, true, false}},
        {"three points on one line", {{-300, 100}, {700, 120}, {1200, 130}}, {true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDocument document;
        CameraSet set(&document, "a");
        for (int32_t g = 0; g < 3; ++g) {
            if (c.use[g])
                GuidesThrough(set, g, c.points[g]);
            else
                ParallelGuides(set, g);
        }
        set.SolveCamera(0, 0);
        // The vanishing points themselves are found. The refusal comes from the later step that
        // turns them into a camera.
        for (int32_t g = 0; g < 3; ++g) EXPECT_EQ(c.use[g], set.vanishingValid[g]);
        ExpectResetCamera(set);
    }
}

TEST(CameraSetSolve, MovedGridSurvivesGuideEdits)
{
    FakeDocument document;
    CameraSet set(&document, "a");
    // With this flag set, a solve leaves the grid settings alone instead of resetting them.
    set.gridMoved = true;
    set.gridOrigins[1] = TQVector3Dbl(4, 5, 6);
    set.gridInterval = 2.5;
    set.gridPlanes = 7;
    const TQRenderCameraProjection p = ProjectionOf(MakeCamera(0.0, 0.3, 0.0, 1.8));
    // Rounds 0, 1 and 2 edit pairs 0, 1 and 0. Hit code 13 resets a single guide line, which must
    // leave the flag and the grid as they are.
    for (int32_t round = 0; round < 3; ++round) {
        GuidesThrough(set, round % 2, p.vanishingPoints[round % 2]);
        set.SolveCamera(0, 0);
        set.ResetGuides(13, false);
    }
    EXPECT_EQ(5.0, set.gridOrigins[1].y);
    EXPECT_EQ(2.5, set.gridInterval);
    EXPECT_EQ(7, set.gridPlanes);
    // Resetting all guides clears the flag, and the grid is reset.
    set.ResetGuides(-1, false);
    EXPECT_FALSE(set.gridMoved);
    // Back at the default without another solve, so ResetGuides itself resets the grid.
    EXPECT_EQ(1, set.gridPlanes);
}
