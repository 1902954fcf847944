/*
 * Checks how a mouse drag, given as two points, becomes a snapped line, a rectangle, a circle, an
 * ellipse or a polygon, together with the rectangle that covers it. The drag functions yield
 * centre and size, and the outline generators from TQClip.h turn these into points. ExpectInside
 * then ties the two together: an outline must stay inside the rectangle computed for the same
 * drag. The double forms are checked separately because they do not round to pixels.
 */
#include <gtest/gtest.h>

#include <math.h>

#include "raster/geometry/TQClip.h"
#include "raster/geometry/TQDragGeometry.h"

namespace {

const double kPi = 3.141592653589793;

// A failure is reported with the line inside this helper, not the line of the call, so the printed
// values have to identify the case.
void ExpectRect(const VMRect& r, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, bottom);
}

// Every point lies inside the exclusive rectangle.
void ExpectInside(const VMClassArray<VMPoint>& points, const VMRect& r)
{
    // An empty array passes without a check, so a caller that needs points must test the count
    // itself.
    for (int32_t i = 0; i < points.GetCount(); ++i) {
        const VMPoint* p = points.ElementAt(i);
        EXPECT_TRUE(p->x >= r.left && p->x < r.right && p->y >= r.top && p->y < r.bottom)
            << p->x << "," << p->y << " outside " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

} // namespace

TEST(SnapLineEnd, FifteenDegreeSteps)
{
    struct Case {
        int32_t x, y;
        int32_t snappedX, snappedY;
    } cases[] = {
        {10, 1, 10, 0},
        {10, 4, 10, 2},    // 15 degrees: tan * 10 = 2.679 toward zero
        {10, 6, 10, 5},    // 30 degrees
        {10, 10, 10, 9},   // 45 x the single-precision degree lies just below pi / 4
        {-10, -4, -10, -2},
        {1, 10, 0, 10},    // steep: the vertical extent is kept
        {-4, 10, -2, 10},
        {0, -7, 0, -7},
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        VMPoint end(c.x, c.y);
        VMRect r;
        SnapLineEnd(&r, VMPoint(0, 0), end, true);
        EXPECT_EQ(end.x, c.snappedX) << c.x << "," << c.y;
        EXPECT_EQ(end.y, c.snappedY) << c.x << "," << c.y;
        // The rectangle is taken from the snapped end and spans just the two points, with no extra
        // pixel at the right or bottom.
        ExpectRect(r, std::min(0, end.x), std::min(0, end.y), std::max(0, end.x), std::max(0, end.y));

        VMPoint unchanged(c.x, c.y);
        // The rectangle is optional, and without snapping the end point must come back untouched.
        SnapLineEnd(nullptr, VMPoint(0, 0), unchanged, false);
        EXPECT_EQ(unchanged.x, c.x);
        EXPECT_EQ(unchanged.y, c.y);
    }
    VMPoint end(13, 8);
    VMRect r;
    SnapLineEnd(&r, VMPoint(3, 5), end, false);
    ExpectRect(r, 3, 5, 13, 8);
}

TEST(SnapLineEndVector2, FloatPoints)
{
    TQVector2 end(10.0f, 4.0f);
    VMRect r;
    SnapLineEndVector2(&r, TQVector2(0.0f, 0.0f), end, true);
    EXPECT_FLOAT_EQ(end.x, 10.0f);
    EXPECT_NEAR(end.y, 2.6794919f, 1e-5);
    // The float end keeps its fraction, 2.679, and the rectangle is rounded outward, so bottom is
    // 3.
    ExpectRect(r, 0, 0, 10, 3);

    // Extents of at most 0.0001 are not snapped.
    TQVector2 tiny(0.00005f, 0.00002f);
    SnapLineEndVector2(nullptr, TQVector2(0.0f, 0.0f), tiny, true);
    EXPECT_EQ(tiny.x, 0.00005f);
    EXPECT_EQ(tiny.y, 0.00002f);

    // The rectangle holds both points also left of and above the origin.
    TQVector2 left(-2.5f, -0.5f);
    SnapLineEndVector2(&r, TQVector2(-0.5f, -0.5f), left, false);
    // Rounding goes down for left and top and up for right and bottom: -2.5 gives -3 and -0.5
    // gives -1 or 0. Truncation toward zero would cut off the left point.
    ExpectRect(r, -3, -1, 0, 0);
    TQVector2 same(4.0f, 6.0f);
    SnapLineEndVector2(&r, TQVector2(4.0f, 6.0f), same, true);
    ExpectRect(r, 4, 6, 4, 6);
}

TEST(GetDragRect, RectangleAndSquare)
{
    VMRect r;
    GetDragRect(r, 5, 5, 2, 8, false);
    ExpectRect(r, 2, 5, 5, 8);
    GetDragRect(r, 5, 5, 2, 8, true);
    ExpectRect(r, 2, 5, 5, 8);
    // The longer extent, 7, becomes the side, and each axis keeps its own direction: x grows to
    // the right while y goes up to -7.
    GetDragRect(r, 0, 0, 3, -7, true);
    ExpectRect(r, 0, -7, 7, 0);
    GetDragRect(r, 0, 0, -9, 2, true);
    ExpectRect(r, -9, 0, 0, 9);
}

TEST(GetDragCircle, CentreDiameterAndRectangle)
{
    int32_t cx, cy, d;
    VMRect r;
    GetDragCircle(cx, cy, d, &r, 0, 0, 4, 2);
    EXPECT_EQ(cx, 2);
    EXPECT_EQ(cy, 2);
    EXPECT_EQ(d, 4);
    // Diameter 4 around 2 covers pixels 0 to 3, while the exclusive rectangle from -1 to 5 leaves
    // one spare pixel on each side.
    ExpectRect(r, -1, -1, 5, 5);

    GetDragCircle(cx, cy, d, &r, 10, 10, 7, 3);
    EXPECT_EQ(d, 7);
    EXPECT_EQ(cx, 7);   // 10 - (7 >> 1) toward the second point
    EXPECT_EQ(cy, 6);   // the midpoint on the longer axis
    ExpectRect(r, 4, 3, 11, 10);

    // The rectangle covers the outline that the tools draw.
    const int32_t drags[][4] = {{0, 0, 4, 2}, {0, 0, 5, 5}, {3, 3, -6, 1}, {0, 0, 1, 0}, {2, 2, 2, 9}};
    VMClassArray<VMPoint> points;
    for (const auto& g : drags) {
        GetDragCircle(cx, cy, d, &r, g[0], g[1], g[2], g[3]);
        MakeCirclePoints(points, cx, cy, d, nullptr);
        ExpectInside(points, r);
    }

    TQVector2Dbl centre;
    double diameter = 0.0;
    GetDragCircleDbl(centre, diameter, TQVector2Dbl(0, 0), TQVector2Dbl(4, 2));
    EXPECT_EQ(diameter, 4.0);
    EXPECT_EQ(centre.x, 2.0);
    EXPECT_EQ(centre.y, 2.0);
    // The shorter axis also moves by half the diameter toward the second point: x goes to -1.5
    // although the drag reaches only -1.
    GetDragCircleDbl(centre, diameter, TQVector2Dbl(0, 0), TQVector2Dbl(-1, -3));
    EXPECT_EQ(diameter, 3.0);
    EXPECT_EQ(centre.x, -1.5);
    EXPECT_EQ(centre.y, -1.5);
}

TEST(GetDragCircle, FromCentre)
{
    int32_t cx, cy, d;
    VMRect r;
    // The larger distance, 3, is the radius, so the diameter is 6. The rectangle reaches 3 + 1
    // pixels to either side, from 1 to the exclusive 9.
    GetDragCircleFromCenter(cx, cy, d, &r, 5, 5, 8, 6);
    EXPECT_EQ(cx, 5);
    EXPECT_EQ(cy, 5);
    EXPECT_EQ(d, 6);
    ExpectRect(r, 1, 1, 9, 9);

    VMClassArray<VMPoint> points;
    VMPoint centre;
    MakeCirclePointsFromCenter(points, &r, &centre, 5, 5, 8, 6);
    EXPECT_EQ(centre.x, 5);
    EXPECT_EQ(centre.y, 5);
    EXPECT_EQ(points.GetCount() > 0, true);
    ExpectInside(points, r);

    TQVector2Dbl c;
    double diameter = 0.0;
    GetDragCircleFromCenterDbl(c, diameter, TQVector2Dbl(1, 1), TQVector2Dbl(-2, 3));
    EXPECT_EQ(diameter, 6.0);
    EXPECT_EQ(c.x, 1.0);
}

TEST(GetDragEllipse, CentreSizeAndRectangle)
{
    int32_t cx, cy, w, h;
    VMRect r;
    // Both end pixels belong to the ellipse, so the size is the distance plus one: 4 and 2 give 5
    // x 3.
    GetDragEllipse(cx, cy, w, h, &r, 0, 0, 4, 2);
    EXPECT_EQ(cx, 2);
    EXPECT_EQ(cy, 1);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    ExpectRect(r, 0, 0, 5, 3);

    // An even width: one more column on the left, as the outline has.
    GetDragEllipse(cx, cy, w, h, &r, 0, 0, 3, 2);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(cx, 2);
    ExpectRect(r, -1, 0, 5, 3);

    const int32_t drags[][4] = {{0, 0, 4, 2}, {0, 0, 3, 2}, {0, 0, 3, 3}, {9, 9, 0, 2}, {0, 0, 0, 0}, {5, 1, 20, 30}};
    VMClassArray<VMPoint> points;
    for (const auto& g : drags) {
        GetDragEllipse(cx, cy, w, h, &r, g[0], g[1], g[2], g[3]);
        MakeEllipsePoints(points, cx, cy, w, h, nullptr);
        ASSERT_GT(points.GetCount(), 0);
        ExpectInside(points, r);
    }

    // From the centre the distances 3 and 2 are simply doubled to 6 x 4, without the extra pixel
    // that a drag from corner to corner adds.
    GetDragEllipseFromCenter(cx, cy, w, h, &r, 5, 5, 8, 7);
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 4);
    ExpectRect(r, 1, 2, 9, 8);
    VMPoint centre;
    MakeEllipsePointsFromCenter(points, &r, &centre, 5, 5, 8, 7);
    EXPECT_EQ(centre.x, 5);
    ExpectInside(points, r);
}

TEST(Polygons, FromCentre)
{
    VMClassArray<VMPoint> points;
    VMRect r;
    VMPoint centre;
    // The drag sets both radius and rotation: the first vertex is the dragged point itself, and
    // the other three follow clockwise.
    MakePolygonPointsFromCenter(points, &r, &centre, 0, 0, 0, -10, 4, false);
    ASSERT_EQ(points.GetCount(), 4);
    const int32_t expected[4][2] = {{0, -10}, {10, 0}, {0, 10}, {-10, 0}};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(points.ElementAt(i)->x, expected[i][0]);
        EXPECT_EQ(points.ElementAt(i)->y, expected[i][1]);
    }
    ExpectRect(r, -10, -10, 11, 11);

    // Snapped, a slightly turned drag gives the same vertices.
    MakePolygonPointsFromCenter(points, &r, &centre, 0, 0, 1, -10, 4, true);
    ASSERT_EQ(points.GetCount(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(points.ElementAt(i)->x, expected[i][0]);
        EXPECT_EQ(points.ElementAt(i)->y, expected[i][1]);
    }

    // A drag of zero length: no vertices and the centre as the rectangle.
    MakePolygonPointsFromCenter(points, &r, &centre, 3, 4, 3, 4, 5, false);
    EXPECT_EQ(points.GetCount(), 0);
    ExpectRect(r, 3, 4, 3, 4);
    EXPECT_EQ(centre.x, 3);
    EXPECT_EQ(centre.y, 4);

    TQVector2Dbl c;
    double radius = 0.0, angle = 0.0;
    // The angle is measured from straight up and is positive to the right, which is why a drag
    // along x gives a quarter turn.
    GetPolygonFromCenterDbl(c, radius, angle, TQVector2Dbl(0, 0), TQVector2Dbl(10, 0), 4, false);
    EXPECT_DOUBLE_EQ(radius, 10.0);
    EXPECT_NEAR(angle, kPi / 2, 1e-12);
    GetPolygonFromCenterDbl(c, radius, angle, TQVector2Dbl(0, 0), TQVector2Dbl(-10, 0), 4, false);
    EXPECT_NEAR(angle, -kPi / 2, 1e-12);
    // Snap: down to a multiple of half the corner angle (pi / 4 for n = 4).
    GetPolygonFromCenterDbl(c, radius, angle, TQVector2Dbl(0, 0), TQVector2Dbl(sin(0.3), -cos(0.3)), 4, true);
    EXPECT_NEAR(angle, 0.0, 1e-12);
    GetPolygonFromCenterDbl(c, radius, angle, TQVector2Dbl(0, 0), TQVector2Dbl(sin(1.0), -cos(1.0)), 4, true);
    EXPECT_NEAR(angle, kPi / 4, 1e-12);
    // Negative angles also snap toward zero: -1.0 becomes -pi / 4, where rounding down would give
    // -pi / 2.
    GetPolygonFromCenterDbl(c, radius, angle, TQVector2Dbl(0, 0), TQVector2Dbl(-sin(1.0), -cos(1.0)), 4, true);
    EXPECT_NEAR(angle, -kPi / 4, 1e-12);
    GetPolygonFromCenterDbl(c, radius, angle, TQVector2Dbl(2, 2), TQVector2Dbl(2, 2), 4, false);
    EXPECT_EQ(radius, 0.0);
}

TEST(Polygons, InBox)
{
    int32_t cx, cy;
    double radius = 0.0, angle = 0.0;
    // A square box gives the upright polygon.
    GetPolygonInBox(cx, cy, radius, angle, 0, 0, 10, 10, 4, false);
    EXPECT_EQ(cx, 5);
    EXPECT_EQ(cy, 5);
    EXPECT_EQ(radius, 5.0);
    // A full turn stands for the upright position. Only the magnitude is tested here; the double
    // form below also pins the sign.
    EXPECT_NEAR(fabs(angle), 6.283185, 1e-6);
    VMClassArray<VMPoint> points;
    VMRect r;
    VMPoint centre;
    MakePolygonPointsInBox(points, &r, &centre, 0, 0, 10, 10, 4, false);
    ASSERT_EQ(points.GetCount(), 4);
    const int32_t expected[4][2] = {{5, 0}, {10, 5}, {5, 10}, {0, 5}};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(points.ElementAt(i)->x, expected[i][0]);
        EXPECT_EQ(points.ElementAt(i)->y, expected[i][1]);
    }
    // Right and bottom are exclusive, so vertices at 10 need 11.
    ExpectRect(r, 0, 0, 11, 11);

    // A flat box: radius half the width, the rotation half a turn, the
    // centre half the width below the first point.
    GetPolygonInBox(cx, cy, radius, angle, 0, 0, 10, 0, 3, false);
    EXPECT_EQ(radius, 5.0);
    EXPECT_EQ(cx, 5);
    EXPECT_EQ(cy, 5);
    EXPECT_NEAR(angle, kPi, 1e-6);
    GetPolygonInBox(cx, cy, radius, angle, 0, 0, 10, 5, 3, false);
    EXPECT_NEAR(angle, -kPi / 2, 1e-6);  // negated when dx and dy share a sign
    GetPolygonInBox(cx, cy, radius, angle, 0, 0, 10, -5, 3, false);
    EXPECT_NEAR(angle, kPi / 2, 1e-6);

    // A drag of zero length clears the vertices left from the square above and gives an empty
    // rectangle at the point.
    MakePolygonPointsInBox(points, &r, &centre, 7, 7, 7, 7, 5, true);
    EXPECT_EQ(points.GetCount(), 0);
    ExpectRect(r, 7, 7, 7, 7);

    TQVector2Dbl c;
    GetPolygonInBoxDbl(c, radius, angle, TQVector2Dbl(0, 0), TQVector2Dbl(10, 10), 4, false);
    EXPECT_EQ(c.x, 5.0);
    EXPECT_EQ(c.y, 5.0);
    EXPECT_EQ(radius, 5.0);
    EXPECT_NEAR(angle, -2 * kPi, 1e-12);
    // The longer side alone sets radius and centre, so the centre at y = 5 lies below the box,
    // which ends at 4. The rotation is half a turn times 1 - 4 / 10, negated because both extents
    // are positive.
    GetPolygonInBoxDbl(c, radius, angle, TQVector2Dbl(0, 0), TQVector2Dbl(10, 4), 4, false);
    EXPECT_EQ(radius, 5.0);
    EXPECT_EQ(c.y, 5.0);
    EXPECT_NEAR(angle, -kPi * 0.6, 1e-12);
}
