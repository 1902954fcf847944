#include <gtest/gtest.h>

#include <math.h>

#include "raster/geometry/TQMatrix.h"
#include "raster/geometry/TQVector.h"

namespace {

const double kPi = 3.141592653589793;

// A small deterministic generator for the property tables below.
struct Lcg {
    uint32_t state;
    double Next(double low, double high)
    {
        state = state * 1664525u + 1013904223u;
        return low + (high - low) * (state >> 8) / 16777216.0;
    }
};

} // namespace

TEST(TQVector2Dbl, NormalizeGivesUnitVectorAndLength)
{
    double length = -1.0;
    TQVector2Dbl v(3.0, 4.0);
    v.Normalize(&length);
    EXPECT_DOUBLE_EQ(v.x, 0.6);
    EXPECT_DOUBLE_EQ(v.y, 0.8);
    EXPECT_DOUBLE_EQ(length, 5.0);

    TQVector2Dbl zero;
    zero.Normalize(&length);
    EXPECT_EQ(zero.x, 0.0);
    EXPECT_EQ(zero.y, 0.0);
    EXPECT_EQ(length, 0.0);

    // Below the distance threshold counts as zero as well.
    TQVector2Dbl tiny(4e-7, 0.0);
    tiny.Normalize(&length);
    EXPECT_EQ(tiny.x, 0.0);
    EXPECT_EQ(length, 0.0);

    TQVector2Dbl direction;
    direction.SetDirection(TQVector2Dbl(1.0, 1.0), TQVector2Dbl(1.0, -4.0));
    EXPECT_DOUBLE_EQ(direction.x, 0.0);
    EXPECT_DOUBLE_EQ(direction.y, -1.0);
}

TEST(TQVector2Dbl, AnglesOfUnitVectors)
{
    struct Case {
        double x, y;
        double half, full;
    } cases[] = {
        {1.0, 0.0, 0.0, 0.0},
        {0.0, 1.0, kPi / 2, kPi / 2},
        {0.0, -1.0, -kPi / 2, 3 * kPi / 2},
        {-1.0, 0.0, kPi, kPi},
    };
    for (const Case& c : cases) {
        const TQVector2Dbl v(c.x, c.y);
        EXPECT_NEAR(v.GetAngle(false), c.half, 1e-12) << c.x << "," << c.y;
        EXPECT_NEAR(v.GetAngle(true), c.full, 1e-12) << c.x << "," << c.y;
    }
    EXPECT_NEAR(TQVector2Dbl(1.0, 0.0).SignedAngleTo(TQVector2Dbl(0.0, -1.0)), -kPi / 2, 1e-12);
    EXPECT_NEAR(TQVector2Dbl(1.0, 0.0).SignedAngleTo(TQVector2Dbl(0.0, 1.0)), kPi / 2, 1e-12);
    // A dot product a rounding step past 1 still gives an angle.
    const TQVector2Dbl u = TQVector2Dbl(0.6, 0.8).Scale(1.0000000000000002);
    EXPECT_EQ(u.AngleTo(u), 0.0);
}

TEST(TQVector2Dbl, ProjectOnSegment)
{
    double distance = -1.0;
    EXPECT_DOUBLE_EQ(TQVector2Dbl(5.0, 5.0).ProjectOnSegment(TQVector2Dbl(0.0, 0.0), TQVector2Dbl(10.0, 0.0), &distance),
                     0.5);
    EXPECT_NEAR(distance, 5.0, 1e-12);

    // A degenerate segment: t 0 and the distance to its point.
    EXPECT_EQ(TQVector2Dbl(5.0, 6.0).ProjectOnSegment(TQVector2Dbl(2.0, 2.0), TQVector2Dbl(2.0, 2.0), &distance), 0.0);
    EXPECT_DOUBLE_EQ(distance, 5.0);
    EXPECT_TRUE(TQVector2Dbl(5.0, 6.0).IsAlongSegment(TQVector2Dbl(2.0, 2.0), TQVector2Dbl(2.0, 2.0)));
    EXPECT_FALSE(TQVector2Dbl(5.0, 6.0).IsNearSegment(TQVector2Dbl(2.0, 2.0), TQVector2Dbl(2.0, 2.0), 4.9));
    EXPECT_TRUE(TQVector2Dbl(5.0, 6.0).IsNearSegment(TQVector2Dbl(2.0, 2.0), TQVector2Dbl(2.0, 2.0), 5.0));

    double t = 0.0;
    EXPECT_FALSE(TQVector2Dbl(10.1, 0.0).IsAlongSegment(TQVector2Dbl(0.0, 0.0), TQVector2Dbl(10.0, 0.0), &t));
    EXPECT_NEAR(t, 1.01, 1e-12);
    EXPECT_FALSE(TQVector2Dbl(-0.1, 3.0).IsAlongSegment(TQVector2Dbl(0.0, 0.0), TQVector2Dbl(10.0, 0.0)));
    EXPECT_TRUE(TQVector2Dbl(3.0, 2.0).IsNearSegment(TQVector2Dbl(0.0, 0.0), TQVector2Dbl(10.0, 0.0), 2.0));
    EXPECT_FALSE(TQVector2Dbl(3.0, 2.0).IsNearSegment(TQVector2Dbl(0.0, 0.0), TQVector2Dbl(10.0, 0.0), 1.9));
}

// A segment's own end points lie on it, although their projection may land
// a rounding step past 1 and the perpendicular distance formula then sees
// 1 - cos^2 just below 0.
TEST(TQVector2Dbl, SegmentEndPointsAreOnTheSegment)
{
    Lcg random{12345u};
    for (int32_t i = 0; i < 2000; ++i) {
        const TQVector2Dbl s(random.Next(-1000, 1000), random.Next(-1000, 1000));
        const TQVector2Dbl e(random.Next(-1000, 1000), random.Next(-1000, 1000));
        double distance = -1.0;
        const double t = e.ProjectOnSegment(s, e, &distance);
        ASSERT_FALSE(isnan(distance)) << i;
        ASSERT_NEAR(t, 1.0, 1e-12) << i;
        ASSERT_TRUE(e.IsAlongSegment(s, e)) << i;
        ASSERT_TRUE(s.IsAlongSegment(s, e)) << i;
        ASSERT_LT(distance, 1e-3) << i;
        ASSERT_TRUE(e.IsNearSegment(s, e, 1e-3)) << i;
        ASSERT_TRUE(IsSegmentOnSegment(s, e, 1e-9, s, e)) << i;
        ASSERT_TRUE(IsSegmentOnSegment(e, s, 1e-9, s, e)) << i;
    }
}

TEST(TQVector2Dbl, NearnessTests)
{
    const TQVector2Dbl p(1.0, 1.0);
    EXPECT_TRUE(p.IsNear(TQVector2Dbl(1.4, 0.6), 0.5));
    EXPECT_FALSE(p.IsNear(TQVector2Dbl(1.5, 1.0), 0.5));  // strict
    EXPECT_TRUE(p.IsWithinSquaredDistance(TQVector2Dbl(4.0, 5.0), 25.0));
    EXPECT_TRUE(p.IsWithinSquaredDistance(TQVector2Dbl(4.0, 5.0), 25.0 - 5e-7));
    EXPECT_FALSE(p.IsWithinSquaredDistance(TQVector2Dbl(4.0, 5.0), 25.0 - 2e-6));
}

TEST(TQVector2Dbl, ToPointAndTransform)
{
    const VMPoint rounded = TQVector2Dbl(1.5, -1.5).ToPoint(0.5);
    EXPECT_EQ(rounded.x, 2);
    EXPECT_EQ(rounded.y, -1);
    const VMPoint floored = TQVector2Dbl(1.5, -1.5).ToPoint(0.0);
    EXPECT_EQ(floored.x, 1);
    EXPECT_EQ(floored.y, -2);

    TQMatrix4Dbl m;
    m.SetTranslation(TQVector3Dbl(10.0, 20.0, 30.0));
    const TQVector2Dbl moved = TQVector2Dbl(1.0, 2.0).Transform(m);
    EXPECT_EQ(moved.x, 11.0);
    EXPECT_EQ(moved.y, 22.0);
    const TQVector3Dbl moved3 = TQVector3Dbl(1.0, 2.0, 3.0).Transform(m);
    EXPECT_EQ(moved3.z, 33.0);
    m.SetScale(2.0, 3.0, 4.0);
    m.m[2][3] = 1.0;  // w picks up z
    const TQVector4 homogeneous = TQVector3Dbl(1.0, 1.0, 5.0).TransformToVector4(m);
    EXPECT_EQ(homogeneous.x, 2.0f);
    EXPECT_EQ(homogeneous.y, 3.0f);
    EXPECT_EQ(homogeneous.z, 20.0f);
    EXPECT_EQ(homogeneous.w, 6.0f);
}

TEST(TQLine2Dbl, LinesThroughPoints)
{
    TQLine2Dbl line;
    line.SetThroughPoints(TQVector2Dbl(2.0, 2.0), TQVector2Dbl(2.0, 2.0), 0.0);
    EXPECT_TRUE(line.IsZero());
    line.SetThroughPoints(TQVector2Dbl(2.0, 2.0), TQVector2Dbl(2.0, 2.0), 1e-6);
    EXPECT_TRUE(line.IsZero());
    line.SetThroughPoints(TQVector2Dbl(0.0, 0.0), TQVector2Dbl(0.5, 0.0), 1.0);
    EXPECT_TRUE(line.IsZero());

    // (a, b) is a unit normal: the signed distance of a point.
    line.SetThroughPoints(TQVector2Dbl(0.0, 0.0), TQVector2Dbl(10.0, 0.0), 1e-6);
    EXPECT_DOUBLE_EQ(TQVector2Dbl(5.0, 3.0).DistanceToLine(line, true), -3.0);
    EXPECT_DOUBLE_EQ(TQVector2Dbl(5.0, 3.0).DistanceToLine(line, false), 3.0);

    const TQVector2Dbl p(0.3, 0.7);
    const TQVector2Dbl q(7.9, 3.1);
    EXPECT_TRUE(line.TrySetThroughPoints(p, q, 1e-6, true));
    EXPECT_EQ(p.DistanceToLine(line, false), 0.0);
    EXPECT_TRUE(line.TrySetThroughPoints(p, q, 1e-6, false));
    EXPECT_EQ(q.DistanceToLine(line, false), 0.0);
    EXPECT_FALSE(line.TrySetThroughPoints(p, q, 100.0, false));
    EXPECT_TRUE(line.IsZero());

    TQLine2Dbl perpendicular;
    perpendicular.SetPerpendicular(TQLine2Dbl(0.0, 1.0, -2.0), TQVector2Dbl(3.0, 4.0));
    EXPECT_EQ(TQVector2Dbl(3.0, 100.0).DistanceToLine(perpendicular, false), 0.0);
    EXPECT_EQ(TQVector2Dbl(5.0, 100.0).DistanceToLine(perpendicular, false), 2.0);
}

TEST(TQLine2Dbl, IntersectLines)
{
    TQVector2Dbl crossing;
    EXPECT_TRUE(IntersectLines(TQLine2Dbl(1.0, 0.0, -1.0), TQLine2Dbl(0.0, 1.0, -2.0), crossing));
    EXPECT_DOUBLE_EQ(crossing.x, 1.0);
    EXPECT_DOUBLE_EQ(crossing.y, 2.0);

    crossing = TQVector2Dbl(9.0, 9.0);
    EXPECT_FALSE(IntersectLines(TQLine2Dbl(0.0, 1.0, -2.0), TQLine2Dbl(0.0, 1.0, 5.0), crossing));
    EXPECT_EQ(crossing.x, 0.0);
    EXPECT_EQ(crossing.y, 0.0);
}

TEST(IsSegmentOnSegment, Cases)
{
    const TQVector2Dbl q1(0.0, 0.0), q2(10.0, 0.0);
    struct Case {
        TQVector2Dbl p1, p2;
        double tolerance;
        bool on;
    } cases[] = {
        {{2.0, 0.0}, {8.0, 0.0}, 1e-6, true},
        {{8.0, 0.0}, {2.0, 0.0}, 1e-6, true},   // either direction
        {{2.0, 0.5}, {8.0, 0.5}, 1.0, true},    // within the tolerance of the line
        {{2.0, 0.5}, {8.0, 0.5}, 0.1, false},
        {{5.0, 0.0}, {12.0, 0.0}, 1e-6, false}, // runs past the end
        {{2.0, 0.0}, {8.0, 1.0}, 10.0, false},  // not parallel
        {{3.0, 0.0}, {3.0, 0.0}, 1.0, false},   // no direction
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSegmentOnSegment(c.p1, c.p2, c.tolerance, q1, q2), c.on)
            << c.p1.x << "," << c.p1.y << " " << c.p2.x << "," << c.p2.y;
    }
    EXPECT_FALSE(IsSegmentOnSegment(q1, q2, 1.0, TQVector2Dbl(1.0, 1.0), TQVector2Dbl(1.0, 1.0)));
}

TEST(GetCircleCurvature, Cases)
{
    EXPECT_DOUBLE_EQ(GetCircleCurvature(TQVector2Dbl(0, 1), TQVector2Dbl(1, 0), TQVector2Dbl(0, -1), 1e-6), 1.0);
    EXPECT_DOUBLE_EQ(GetCircleCurvature(TQVector2Dbl(0, 2), TQVector2Dbl(2, 0), TQVector2Dbl(0, -2), 1e-6), 0.5);
    EXPECT_EQ(GetCircleCurvature(TQVector2Dbl(0, 0), TQVector2Dbl(1, 1), TQVector2Dbl(2, 2), 1e-6), 0.0);
    // h = 2 * 4 * 2 = 16 below the threshold: 0.
    EXPECT_EQ(GetCircleCurvature(TQVector2Dbl(0, 1), TQVector2Dbl(1, 0), TQVector2Dbl(0, -1), 17.0), 0.0);
    EXPECT_EQ(GetCircleCurvature(TQVector2Dbl(1, 1), TQVector2Dbl(1, 1), TQVector2Dbl(1, 1), 0.0), 0.0);
}

TEST(GetVector2Bounds, ContainsEveryPoint)
{
    VMRect r(5, 5, 5, 5);
    GetVector2Bounds(r, 0, nullptr);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, -1);
    EXPECT_EQ(r.bottom, -1);

    struct Case {
        float x0, y0, x1, y1;
        int32_t left, top, right, bottom;
    } cases[] = {
        {0.5f, 0.5f, 2.25f, 1.75f, 0, 0, 3, 2},
        {1.0f, 2.0f, 4.0f, 0.0f, 1, 0, 4, 2},
        // Negative coordinates: floor of the least, ceiling of the greatest,
        // so the rectangle still holds the points.
        {-2.5f, 3.5f, -2.5f, 3.5f, -3, 3, -2, 4},
        {-10.5f, -0.25f, -2.3f, 0.25f, -11, -1, -2, 1},
    };
    for (const Case& c : cases) {
        const TQVector2 points[2] = {TQVector2(c.x0, c.y0), TQVector2(c.x1, c.y1)};
        GetVector2Bounds(r, 2, points);
        EXPECT_EQ(r.left, c.left);
        EXPECT_EQ(r.top, c.top);
        EXPECT_EQ(r.right, c.right);
        EXPECT_EQ(r.bottom, c.bottom);
        for (const TQVector2& p : points) {
            EXPECT_GE(p.x, r.left);
            EXPECT_LE(p.x, r.right);
            EXPECT_GE(p.y, r.top);
            EXPECT_LE(p.y, r.bottom);
        }
    }
}

TEST(FindNearestVector2, FirstOfEqualsAndEmptyList)
{
    double distance = -7.0;
    EXPECT_EQ(FindNearestVector2(TQVector2(0, 0), 0, nullptr, &distance), -1);
    EXPECT_EQ(distance, -7.0);

    const TQVector2 points[] = {TQVector2(5, 5), TQVector2(3, 4), TQVector2(-4, 3), TQVector2(3, 4)};
    EXPECT_EQ(FindNearestVector2(TQVector2(0, 0), 4, points, &distance), 1);
    EXPECT_DOUBLE_EQ(distance, 5.0);
    EXPECT_EQ(FindNearestVector2(TQVector2(5, 5.5f), 4, points, nullptr), 0);
}

TEST(TQVector3, IsNearIsStrict)
{
    const TQVector3 v(1.0f, 1.0f, 1.0f);
    EXPECT_TRUE(v.IsNear(TQVector3(1.00005f, 1.0f, 1.0f), 1e-4f));
    EXPECT_FALSE(v.IsNear(TQVector3(1.0002f, 1.0f, 1.0f), 1e-4f));
    EXPECT_FALSE(v.IsNear(TQVector3(1.0f, 1.0f, 1.0002f), 1e-4f));
    EXPECT_FALSE(TQVector3(0.0f, 0.0f, 0.0f).IsNear(TQVector3(0.5f, 0.0f, 0.0f), 0.5f));
}

TEST(TQVector3Dbl, NormalizeAndCentroid)
{
    double length = 0.0;
    TQVector3Dbl v(2.0, 3.0, 6.0);
    v.Normalize(&length);
    EXPECT_DOUBLE_EQ(length, 7.0);
    EXPECT_DOUBLE_EQ(v.z, 6.0 / 7.0);
    TQVector3Dbl zero;
    zero.SetNormalized(TQVector3Dbl(1e-7, 0.0, 0.0));
    EXPECT_EQ(zero.x, 0.0);
    TQVector3Dbl c;
    c.SetCentroid(TQVector3Dbl(0, 0, 0), TQVector3Dbl(3, 0, 0), TQVector3Dbl(0, 6, 9));
    EXPECT_DOUBLE_EQ(c.x, 1.0);
    EXPECT_DOUBLE_EQ(c.y, 2.0);
    EXPECT_DOUBLE_EQ(c.z, 3.0);
    TQVector4Dbl w;
    w.SetAlongRay(TQVector4Dbl(1, 2, 3, 4), TQVector4Dbl(1, 1, 1, 2), 0.5);
    EXPECT_EQ(w.w, 5.0);
}
