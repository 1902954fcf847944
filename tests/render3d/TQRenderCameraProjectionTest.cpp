// The camera projection record: vanishing points, axes and guide lines of
// known cameras, and the stored record with its refusals.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include "core/io/TQMemoryFile.h"
#include "render3d/TQRenderCameraProjection.h"
#include "tests/render3d/Render3DTestSupport.h"

using namespace render3dtest;

namespace {

// Compares the record computed from a camera with points worked out separately from that camera's
// view and projection matrices. Most tests build a camera, have its record computed for the shared
// test canvas, and check list order, axis numbers and line coefficients. Others cover what carries
// over between computations: the fingerprint that lets Compute return early, and slots filled by a
// previous camera. The last two turn the record into bytes and back and damage single fields by
// offset, so they also depend on the stored layout.
const double kPi = 3.14159265358979323846;
const TQVector2Dbl kCentre = kCanvasCentre;
const TQVector2Dbl kScale = kCanvasScale;

// The equation is not divided by the length of (a, b), so the result is a distance in canvas units
// while that normal has length 1. An all-zero line gives 0 for every point.
double LineDistance(const TQLine2Dbl& line, const TQVector2Dbl& p)
{
    return fabs(line.a * p.x + line.b * p.y + line.c);
}

// The canvas point where the camera sees the world direction d.
TQVector2Dbl Vanishing(const TQRenderCamera& camera, const TQVector3Dbl& d)
{
    TQMatrix4Dbl v, p;
    camera.GetViewMatrix(v);
    camera.GetProjectionMatrix(p, 400, 300, 0.0);
    // A row vector times the upper three rows. The translation row is left out, because a
    // direction's vanishing point does not depend on where the eye stands.
    const TQVector3Dbl c(d.x * v.m[0][0] + d.y * v.m[1][0] + d.z * v.m[2][0],
                         d.x * v.m[0][1] + d.y * v.m[1][1] + d.z * v.m[2][1],
                         d.x * v.m[0][2] + d.y * v.m[1][2] + d.z * v.m[2][2]);
    // m[2][3] is -1, so a direction into the view (negative z) gets a positive w. Opposite
    // directions share one point, as the sign cancels in the division. A direction parallel to the
    // view plane gives w = 0 and has no finite point.
    const double w = c.z * p.m[2][3];
    const double x = (c.x * p.m[0][0] + c.z * p.m[2][0]) / w;
    const double y = (c.y * p.m[1][1] + c.z * p.m[2][1]) / w;
    return TQVector2Dbl((x + camera.viewOffset.x) * kScale.x + kCentre.x,
                        (y + camera.viewOffset.y) * kScale.y + kCentre.y);
}

void ExpectPoint(const TQVector2Dbl& expected, const TQVector2Dbl& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-9);
    EXPECT_NEAR(expected.y, actual.y, 1e-9);
}

} // namespace

TEST(TQRenderCameraProjection, ResetValues)
{
    TQRenderCameraProjection p;
    p.count = 2;
    p.mainAxis = 1;
    p.fingerprint = 9;
    p.guideLines[1] = TQLine2Dbl(1, 0, 3);
    p.vanishingPoints[0] = TQVector2Dbl(5, 6);
    p.hasVertical = true;
    p.Reset();
    EXPECT_EQ(0u, p.fingerprint);
    EXPECT_EQ(-1, p.mainAxis);
    EXPECT_EQ(-1, p.nextAxis);
    EXPECT_EQ(-1, p.previousAxis);
    EXPECT_EQ(-1, p.firstAxis);
    // With count at 0 no entry of the list is valid, so old coordinates may stay in it.
    EXPECT_EQ(0, p.count);
    EXPECT_TRUE(p.guideLines[1].IsZero());
    EXPECT_FALSE(p.hasVertical);
    EXPECT_EQ(5.0, p.vanishingPoints[0].x);  // left as it was
}

TEST(TQRenderCameraProjection, DefaultCameraHasOnePointAtThePrincipalPoint)
{
    TQRenderCamera camera;
    camera.viewOffset = TQVector2Dbl(0.1, -0.2);
    const TQRenderCameraProjection p = ProjectionOf(camera);
    ASSERT_EQ(1, p.count);
    EXPECT_TRUE(p.hasHorizontal);
    EXPECT_FALSE(p.hasVertical);
    ExpectPoint(TQVector2Dbl(220.0, 180.0), p.principalPoint);
    ExpectPoint(p.principalPoint, p.vanishingPoints[0]);
    EXPECT_EQ(0, p.mainAxis);
    EXPECT_EQ(1, p.nextAxis);
    EXPECT_EQ(3, p.previousAxis);
    EXPECT_EQ(0, p.firstAxis);
    // Line 0 horizontal and line 1 vertical through the point; line 2 unset.
    EXPECT_NEAR(0.0, p.guideLines[0].a, 1e-12);
    // Negating a, b and c describes the same line, so the sizes are compared and not the signs.
    EXPECT_NEAR(1.0, fabs(p.guideLines[0].b), 1e-12);
    EXPECT_NEAR(1.0, fabs(p.guideLines[1].a), 1e-12);
    EXPECT_NEAR(0.0, p.guideLines[1].b, 1e-12);
    EXPECT_NEAR(0.0, LineDistance(p.guideLines[0], p.vanishingPoints[0]), 1e-9);
    EXPECT_NEAR(0.0, LineDistance(p.guideLines[1], p.vanishingPoints[0]), 1e-9);
    EXPECT_TRUE(p.guideLines[2].IsZero());
    EXPECT_EQ(0u, p.fingerprint);
}

TEST(TQRenderCameraProjection, TwoPointOrder)
{
    // Positive yaw turns towards +x. At pi / 4 the camera has -z (axis 0) on its left and +x (axis
    // 1) on its right; at -pi / 4 it has -x (axis 3) on the left and -z on the right. The list
    // runs from left to right, and firstAxis is the axis of its first entry.
    const struct {
        double yaw;
        int32_t axes[2];  // in list order
        int32_t firstAxis;
    } cases[] = {
        {-kPi / 4, {3, 0}, 3},
        {kPi / 4, {0, 1}, 0},
        {-0.3, {3, 0}, 3},
        {1.0, {0, 1}, 0},
    };
    // Indexed by axis number, a quarter turn per step, which is why the neighbours of the main
    // axis are found modulo 4.
    const TQVector3Dbl axes[4] = {TQVector3Dbl(0, 0, -1), TQVector3Dbl(1, 0, 0), TQVector3Dbl(0, 0, 1),
                                  TQVector3Dbl(-1, 0, 0)};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yaw);
        const TQRenderCamera camera = MakeCamera(0.0, c.yaw, 0.0, 2.0);
        const TQRenderCameraProjection p = ProjectionOf(camera);
        ASSERT_EQ(2, p.count);
        EXPECT_EQ(c.firstAxis, p.firstAxis);
        EXPECT_TRUE(p.hasHorizontal);
        EXPECT_FALSE(p.hasVertical);
        for (int32_t i = 0; i < 2; ++i) ExpectPoint(Vanishing(camera, axes[c.axes[i]]), p.vanishingPoints[i]);
        // Line 0 is the horizon through both points; 1 and 2 cross it there.
        for (int32_t i = 0; i < 2; ++i) {
            EXPECT_NEAR(0.0, LineDistance(p.guideLines[0], p.vanishingPoints[i]), 1e-9);
            EXPECT_NEAR(0.0, LineDistance(p.guideLines[1 + i], p.vanishingPoints[i]), 1e-9);
            EXPECT_NEAR(0.0, p.guideLines[0].a * p.guideLines[1 + i].a + p.guideLines[0].b * p.guideLines[1 + i].b,
                        1e-12);
        }
        // The main axis points most into the view.
        const int32_t main = fabs(c.yaw) < kPi / 4 ? 0 : (c.yaw > 0 ? 1 : 3);
        // At exactly pi / 4 two axes point equally far into the view and rounding decides between
        // them, so the main axis is not compared there. Yaw 1.0 is past pi / 4 (about 0.785) and
        // gives 1; -0.3 stays at 0.
        if (fabs(fabs(c.yaw) - kPi / 4) > 1e-9) {
            EXPECT_EQ(main, p.mainAxis);
        }
        EXPECT_EQ((p.mainAxis + 1) % 4, p.nextAxis);
        EXPECT_EQ((p.mainAxis + 3) % 4, p.previousAxis);
    }
}

TEST(TQRenderCameraProjection, ThreePointTriangle)
{
    // Positive pitch looks down, so the third point belongs to -y. With yaw at pi / 4 no world
    // axis is parallel to the view plane, and all three points are finite.
    const TQRenderCamera camera = MakeCamera(kPi / 6, kPi / 4, 0.0, 2.0);
    const TQRenderCameraProjection p = ProjectionOf(camera);
    ASSERT_EQ(3, p.count);
    EXPECT_TRUE(p.hasHorizontal);
    EXPECT_TRUE(p.hasVertical);
    ExpectPoint(Vanishing(camera, TQVector3Dbl(0, 0, -1)), p.vanishingPoints[0]);
    ExpectPoint(Vanishing(camera, TQVector3Dbl(1, 0, 0)), p.vanishingPoints[1]);
    ExpectPoint(Vanishing(camera, TQVector3Dbl(0, -1, 0)), p.vanishingPoints[2]);  // down
    // Side j joins these two list entries: 0 is the horizon, 1 and 2 run to the vertical point.
    // The segment ends must come in this order too.
    const int32_t sides[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (int32_t j = 0; j < 3; ++j) {
        for (int32_t e = 0; e < 2; ++e) {
            EXPECT_NEAR(0.0, LineDistance(p.guideLines[j], p.vanishingPoints[sides[j][e]]), 1e-9);
            ExpectPoint(p.vanishingPoints[sides[j][e]], p.guideSegments[j][e]);
        }
    }
    // The same camera looking up shows the up axis instead.
    const TQRenderCameraProjection up = ProjectionOf(MakeCamera(-kPi / 6, kPi / 4, 0.0, 2.0));
    ASSERT_EQ(3, up.count);
    ExpectPoint(Vanishing(MakeCamera(-kPi / 6, kPi / 4, 0.0, 2.0), TQVector3Dbl(0, 1, 0)), up.vanishingPoints[2]);
}

TEST(TQRenderCameraProjection, StraightDownHasOnlyTheVerticalPoint)
{
    const TQRenderCamera camera = MakeCamera(kPi / 2, 0.0, 0.0, 2.0);
    const TQRenderCameraProjection p = ProjectionOf(camera);
    ASSERT_EQ(1, p.count);
    EXPECT_FALSE(p.hasHorizontal);
    EXPECT_TRUE(p.hasVertical);
    // Axis 5 lies outside the four horizontal numbers, so the modulo rule does not apply: next and
    // previous are 1 and 3, and with no horizontal point in the list there is no first axis.
    EXPECT_EQ(5, p.mainAxis);
    EXPECT_EQ(1, p.nextAxis);
    EXPECT_EQ(3, p.previousAxis);
    EXPECT_EQ(-1, p.firstAxis);
    EXPECT_TRUE(p.guideLines[0].IsZero());
    // Needed beside the distance checks, which an all-zero line would pass as well.
    EXPECT_FALSE(p.guideLines[1].IsZero());
    EXPECT_FALSE(p.guideLines[2].IsZero());
    EXPECT_NEAR(0.0, LineDistance(p.guideLines[1], p.vanishingPoints[0]), 1e-9);
    EXPECT_NEAR(0.0, LineDistance(p.guideLines[2], p.vanishingPoints[0]), 1e-9);
}

TEST(TQRenderCameraProjection, SameFingerprintSkipsTheComputation)
{
    const TQRenderCamera camera = MakeCamera(0.2, 0.3, 0.0, 2.0);
    TQRenderCameraProjection p;
    // Equal fingerprints make Compute return before it touches the record, so count stays 0
    // although this camera has three points. Since a full computation leaves 0 here, a caller who
    // wants the next call skipped has to store the camera's fingerprint.
    p.fingerprint = camera.fingerprint;
    p.count = 0;
    p.Compute(400, 300, kCentre, kScale, camera);
    EXPECT_EQ(0, p.count);
    p.fingerprint = camera.fingerprint + 1;
    p.Compute(400, 300, kCentre, kScale, camera);
    EXPECT_EQ(3, p.count);
    // The computation does not keep the camera's fingerprint.
    EXPECT_EQ(0u, p.fingerprint);

    // A zero-size canvas projects with the identity.
    TQRenderCameraProjection flat;
    flat.Compute(0, 0, kCentre, kScale, TQRenderCamera());
    EXPECT_EQ(1, flat.count);
}

// The record depends on the camera alone: a projection computed after a
// three-point camera holds exactly what a fresh one of the same camera
// holds (the unused slots zero), and so do their stored bytes.
TEST(TQRenderCameraProjection, UnusedSlotsDoNotKeepAnEarlierCamerasValues)
{
    const TQRenderCamera cameras[] = {MakeCamera(0.0, 0.0, 0.0, 2.0), MakeCamera(kPi / 2, 0.0, 0.0, 2.0),
                                      MakeCamera(0.0, kPi / 4, 0.0, 2.0)};
    for (const TQRenderCamera& camera : cameras) {
        TQRenderCameraProjection reused = ProjectionOf(MakeCamera(kPi / 6, kPi / 4, 0.0, 2.0));
        ASSERT_EQ(3, reused.count);
        reused.Compute(400, 300, kCentre, kScale, camera);
        const TQRenderCameraProjection fresh = ProjectionOf(camera);
        ASSERT_EQ(fresh.count, reused.count);
        // With all three slots in use the loop below would check nothing.
        ASSERT_LT(reused.count, 3);
        for (int32_t i = reused.count; i < kMaxVanishingPoints; ++i) {
            EXPECT_EQ(0.0, reused.vanishingPoints[i].x) << i;
            EXPECT_EQ(0.0, reused.vanishingPoints[i].y) << i;
        }
        TQMemoryFile a, b;
        ASSERT_TRUE(a.Create(1024, false));
        ASSERT_TRUE(b.Create(1024, false));
        ASSERT_TRUE(reused.Write(&a));
        ASSERT_TRUE(fresh.Write(&b));
        ASSERT_EQ(a.GetSize(), b.GetSize());
        EXPECT_EQ(0, memcmp(a.GetBuffer(), b.GetBuffer(), size_t(a.GetSize()))) << "the stored bytes";
    }
}

TEST(TQRenderCameraProjection, RecordRoundTripIsBitExact)
{
    TQRenderCameraProjection p = ProjectionOf(MakeCamera(0.4, -0.6, 0.15, 1.7, 0.02, -0.03));
    ASSERT_EQ(3, p.count);
    p.fingerprint = 0x01020304u;
    // Negative zero equals 0.0 in an ordinary comparison, so the last check has to compare bits to
    // see that the sign survived.
    p.axisDirections[2].y = -0.0;
    const Bytes expected = ProjectionRecord(p);
    ASSERT_EQ(size_t(kRenderCameraProjectionRecordBytes), expected.size());
    const Bytes written = Written(p);
    EXPECT_EQ(expected, written);
    ByteReader reader(written);
    TQRenderCameraProjection back;
    ASSERT_TRUE(back.Read(&reader.file));
    EXPECT_EQ(expected, ProjectionRecord(back));
    EXPECT_TRUE(SameBits(-0.0, back.axisDirections[2].y));
}

TEST(TQRenderCameraProjection, RecordRefusals)
{
    const TQRenderCameraProjection good = ProjectionOf(MakeCamera(0.4, 0.6, 0.0, 2.0));
    const Bytes bytes = ProjectionRecord(good);
    // Each case overwrites one field of a valid record. Main axis may be -1 to 5, the other axes
    // at most 3, count 0 to 3, and a flag 0 or 1.
    const struct {
        const char* what;
        size_t offset;
        uint32_t value;
        bool byte;
    } cases[] = {
        {"tag", 0, 0x31735043u, false},       // "CPs1"
        {"main axis 6", 8, 6, false},
        {"main axis -2", 8, uint32_t(-2), false},
        {"next axis 4", 12, 4, false},
        {"previous axis 5", 16, 5, false},
        {"first axis 4", 20, 4, false},
        {"count 4", 184, 4, false},
        {"count -1", 184, uint32_t(-1), false},
        {"count huge", 184, 0x7FFFFFFFu, false},
        {"horizontal flag 2", 404, 2, true},
        {"vertical flag 255", 405, 255, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes damaged = bytes;
        // The flags are neighbouring single bytes; a 32-bit write at 404 would change the one at
        // 405 as well.
        if (c.byte)
            damaged[c.offset] = static_cast<uint8_t>(c.value);
        else
            Put32(damaged, c.offset, c.value);
        ByteReader reader(damaged);
        TQRenderCameraProjection back;
        EXPECT_FALSE(back.Read(&reader.file));
        EXPECT_FALSE(reader.file.GetReadStatus());
        // Even after a refusal count and main axis stay in range, so a loop up to count remains
        // inside the arrays.
        EXPECT_GE(back.count, 0);
        EXPECT_LE(back.count, kMaxVanishingPoints);
        EXPECT_GE(back.mainAxis, -1);
        EXPECT_LE(back.mainAxis, 5);
    }
    // The bounds themselves are accepted.
    Bytes edge = bytes;
    // Read checks the range of a field, not whether the fields agree: main axis 5 with count 0
    // passes in a record taken from a three-point camera.
    Put32(edge, 8, 5);
    Put32(edge, 12, uint32_t(-1));
    Put32(edge, 184, 0);
    ByteReader reader(edge);
    TQRenderCameraProjection back;
    EXPECT_TRUE(back.Read(&reader.file));
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        const Bytes shorter(bytes.begin(), bytes.begin() + cut);
        ByteReader cutReader(shorter);
        TQRenderCameraProjection part;
        EXPECT_FALSE(part.Read(&cutReader.file)) << cut;
    }
}
