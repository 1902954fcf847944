// Drag geometry of the shape tools: snapped lines, rectangles, circles,
// ellipses and regular polygons from two drag points.
#include "raster/geometry/TQDragGeometry.h"

#include <math.h>

#include "core/vm/VMFloatSeq.h"
#include "raster/geometry/TQClip.h"

namespace {

// Line snapping in whole degrees, with the single-precision constants the
// tools have always used: half of 15 degrees, degrees per radian and
// radians per degree. (45 degrees thus lands just below pi / 4.)
const double kSnapOffset = 0.13089969288557768;
const double kDegreesPerRadian = 57.29578399658203;
// A little below pi / 180, so the tangent of 45 * kRadiansPerDegree is just under 1. The
// truncation in SnapLineEnd turns that into a whole pixel: a drag from (0, 0) to (10, 10) snaps to
// (10, 9).
const double kRadiansPerDegree = 0.01745329238474369;
const float kSnapOffsetF = 0.13089969f;
const float kDegreesPerRadianF = 57.295784f;
const float kRadiansPerDegreeF = 0.017453292f;
// Below this extent a float line has no direction to snap.
const float kMinimumSnapExtentF = 0.0001f;

// Used as the full turn in GetPolygonInBoxDbl and as the snap base of GetPolygonFromCenterDbl.
const double kTwoPi = 6.283185307179586;
// About 3e-7 less than kTwoPi. The other polygon forms, GetPolygonInBoxDbl included, snap with
// this one, so merging the two constants would move snapped angles.
const double kTwoPiSingle = 6.283185005187988;

// Callers compute in 64 bits and saturate here, so a drag near the end of the int32 range stops at
// the limit instead of wrapping to the opposite side.
int32_t ClampToInt32(int64_t v)
{
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Receives differences of two int32 values, at most 2^32 - 1 in size, so the negation cannot
// overflow.
int64_t Abs64(int64_t v)
{
    return v < 0 ? -v : v;
}

int32_t Min32(int32_t a, int32_t b)
{
    return a < b ? a : b;
}

int32_t Max32(int32_t a, int32_t b)
{
    return a > b ? a : b;
}

// from + amount toward to (minus when to lies below from).
int32_t Toward(int32_t from, int32_t to, int64_t amount)
{
    // Equal coordinates count as the positive direction: from 10 toward 4 by 3 gives 7, from 10
    // toward 10 by 3 gives 13. A shape dragged with no extent on one axis therefore grows right or
    // down.
    return ClampToInt32(to < from ? static_cast<int64_t>(from) - amount : static_cast<int64_t>(from) + amount);
}

// Same tie rule as Toward, but without rounding or clamping.
double TowardDbl(double from, double to, double amount)
{
    return to < from ? from - amount : from + amount;
}

// The angle brought down to a multiple of 15 degrees after adding 7.5.
double SnapLineAngle(double angle)
{
    // Adding half a step before the integer division rounds to the nearest step: 20 degrees
    // becomes 27 and then 15, 23 degrees becomes 30 and stays 30. Callers pass angles from 0 to 45
    // degrees, so truncation toward zero is the same as rounding down here.
    const int32_t degrees = VMTruncateToInt32((angle + kSnapOffset) * kDegreesPerRadian) / 15 * 15;
    return degrees * kRadiansPerDegree;
}

float SnapLineAngleF(float angle)
{
    // Kept in float up to the truncation; doing this in double could put an angle near a step
    // boundary on the other side.
    const float shifted = (angle + kSnapOffsetF) * kDegreesPerRadianF;
    const int32_t degrees = VMTruncateToInt32(shifted) / 15 * 15;
    return static_cast<float>(degrees) * kRadiansPerDegreeF;
}

// The rotation brought down to a multiple of half the corner angle.
double SnapPolygonAngle(double angle, int32_t n, double twoPi)
{
    // Without a corner there is no step to divide by, so the angle passes through unsnapped.
    if (n < 1) return angle;
    const double step = twoPi / n;
    const double half = step / 2.0;
    // fmod takes the sign of the angle; fabs leaves the distance from the next multiple of the
    // step on the side of zero.
    const double r = fabs(fmod(angle, step));
    // With n = 4 the step is 90 degrees and half is 45: 100 has r = 10 and gives 90, while 140 has
    // r = 50 and gives 90 + 45 = 135.
    if (angle > 0.0) return (r <= half) ? angle - r : angle - r + half;
    // Mirror of the positive case, moving toward zero as well: -140 gives -135. Rotations to the
    // left and right thus snap alike.
    if (angle < 0.0) return (r <= half) ? angle + r : angle + r - half;
    return angle;
}

// The exclusive bounds of the vertices, or (cx, cy, cx, cy) without any.
void PolygonResult(VMClassArray<VMPoint>& points, VMRect* result, VMPoint* center, int32_t cx, int32_t cy)
{
    if (result) {
        if (points.GetCount() > 0)
            GetPointBounds(*result, points.GetCount(), points.GetData(), false);
        else
            *result = VMRect(cx, cy, cx, cy);
    }
    // Both outputs are optional, and the centre is written even when there are no vertices.
    if (center) *center = VMPoint(cx, cy);
}

} // namespace

// ---------------------------------------------------------------------------
// Lines and rectangles

void SnapLineEnd(VMRect* result, const VMPoint& start, VMPoint& end, bool snap)
{
    if (snap) {
        // Widened before subtracting, since two int32 coordinates can lie further apart than an
        // int32 holds.
        const int64_t dx = static_cast<int64_t>(end.x) - start.x;
        const int64_t dy = static_cast<int64_t>(end.y) - start.y;
        int64_t ax = Abs64(dx);
        int64_t ay = Abs64(dy);
        bool snapped = false;
        // The angle is measured from the longer axis, so it stays within 0 to 45 degrees and the
        // recomputed shorter extent cannot exceed the longer one.
        if (ax < ay) {
            const double angle = SnapLineAngle(atan2(static_cast<double>(ax), static_cast<double>(ay)));
            ax = VMTruncateToInt32(tan(angle) * static_cast<double>(ay));
            snapped = true;
        } else if (ax > 0) {
            const double angle = SnapLineAngle(atan2(static_cast<double>(ay), static_cast<double>(ax)));
            // For a drag of (100, 30) the angle of 16.7 degrees snaps to 15, and tan(15) * 100 =
            // 26.8 is cut to 26, so the end lands at (100, 26).
            ay = VMTruncateToInt32(tan(angle) * static_cast<double>(ax));
            snapped = true;
        }
        // Stays false for a drag of no length, which has no angle; end then keeps its value.
        if (snapped) {
            // Only sizes were snapped above, so the signs of dx and dy put the end back into the
            // quadrant of the drag.
            end.x = ClampToInt32(dx < 0 ? start.x - ax : start.x + ax);
            end.y = ClampToInt32(dy < 0 ? start.y - ay : start.y + ay);
        }
    }
    if (result) {
        *result = VMRect(Min32(start.x, end.x), Min32(start.y, end.y), Max32(start.x, end.x), Max32(start.y, end.y));
    }
}

void SnapLineEndVector2(VMRect* result, const TQVector2& start, TQVector2& end, bool snap)
{
    if (snap) {
        const float dx = end.x - start.x;
        const float dy = end.y - start.y;
        float ax = fabsf(dx);
        float ay = fabsf(dy);
        bool snapped = false;
        if (ax < ay) {
            const float angle = SnapLineAngleF(VMNarrowToFloat(atan2(ax, ay)));
            // The extent stays fractional here; there is no truncation to whole pixels as in
            // SnapLineEnd.
            ax = VMNarrowToFloat(tan(angle) * ay);
            snapped = true;
        } else if (ax > kMinimumSnapExtentF) {
            const float angle = SnapLineAngleF(VMNarrowToFloat(atan2(ay, ax)));
            ay = VMNarrowToFloat(tan(angle) * ax);
            snapped = true;
        }
        if (snapped) {
            end.x = dx < 0.0f ? start.x - ax : start.x + ax;
            end.y = dy < 0.0f ? start.y - ay : start.y + ay;
        }
    }
    if (result) {
        // Copied after end has moved, so the bounds cover the snapped line and not the pointer
        // position.
        const TQVector2 both[2] = {start, end};
        GetVector2Bounds(*result, 2, both);
    }
}

void GetDragRect(VMRect& result, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool square)
{
    if (!square) {
        result = VMRect(Min32(x0, x1), Min32(y0, y1), Max32(x0, x1), Max32(y0, y1));
        return;
    }
    const int64_t ax = Abs64(static_cast<int64_t>(x1) - x0);
    const int64_t ay = Abs64(static_cast<int64_t>(y1) - y0);
    const int64_t side = ax > ay ? ax : ay;
    // From (10, 10) to (4, 30) the side is 20, giving the corner (-10, 30) and the rectangle (-10,
    // 10, 10, 30). The first point stays a corner. Near the int32 limits the clamp may shorten one
    // side.
    const int32_t otherX = Toward(x0, x1, side);
    const int32_t otherY = Toward(y0, y1, side);
    result = VMRect(Min32(x0, otherX), Min32(y0, otherY), Max32(x0, otherX), Max32(y0, otherY));
}

// ---------------------------------------------------------------------------
// Circles

void GetDragCircle(int32_t& centerX, int32_t& centerY, int32_t& diameter, VMRect* result, int32_t x0, int32_t y0,
                   int32_t x1, int32_t y1)
{
    // The shift rounds down, also below zero: -3 and 0 give -2. The branch below keeps this
    // midpoint for the longer axis and replaces the other.
    centerX = ClampToInt32((static_cast<int64_t>(x0) + x1) >> 1);
    centerY = ClampToInt32((static_cast<int64_t>(y0) + y1) >> 1);
    const int64_t ax = Abs64(static_cast<int64_t>(x1) - x0);
    const int64_t ay = Abs64(static_cast<int64_t>(y1) - y0);
    if (ay < ax) {
        diameter = ClampToInt32(ax);
        // A drag from (0, 0) to (10, 4) gives diameter 10 and centre (5, 5), so the circle reaches
        // past the pointer on the shorter axis but still touches the first point's row.
        centerY = Toward(y0, y1, ax >> 1);
    } else {
        diameter = ClampToInt32(ay);
        centerX = Toward(x0, x1, ay >> 1);
    }
    if (result) {
        const int64_t m = diameter >> 1;
        // An even diameter needs one more column on the left and row on top. Diameter 10 around 5
        // spans -1 to 11 exclusive; diameter 9 around 4 spans 0 to 9.
        const int64_t widen = (diameter & 1) ? 0 : 1;
        *result = VMRect(ClampToInt32(centerX - m - widen), ClampToInt32(centerY - m - widen),
                         ClampToInt32(centerX + m + 1), ClampToInt32(centerY + m + 1));
    }
}

void GetDragCircleDbl(TQVector2Dbl& center, double& diameter, const TQVector2Dbl& first, const TQVector2Dbl& second)
{
    // Written before the extents are read, so center must not be the same object as first or
    // second.
    center.SetMidpoint(first, second);
    const double ax = fabs(second.x - first.x);
    const double ay = fabs(second.y - first.y);
    if (ax > ay) {
        diameter = ax;
        center.y = TowardDbl(first.y, second.y, ax / 2.0);
    } else {
        diameter = ay;
        center.x = TowardDbl(first.x, second.x, ay / 2.0);
    }
}

void GetDragCircleFromCenter(int32_t& centerX, int32_t& centerY, int32_t& diameter, VMRect* result, int32_t x0,
                             int32_t y0, int32_t x1, int32_t y1)
{
    centerX = x0;
    centerY = y0;
    const int64_t ax = Abs64(static_cast<int64_t>(x1) - x0);
    const int64_t ay = Abs64(static_cast<int64_t>(y1) - y0);
    // Doubled in 64 bits; an extent of 2^30 or more saturates the diameter at INT32_MAX.
    diameter = ClampToInt32(2 * (ax > ay ? ax : ay));
    if (result) {
        // Taken from the clamped diameter, so the rectangle fits the size handed back. The extra 1
        // on both sides matches the even case of GetDragCircle.
        const int64_t half = diameter / 2;
        *result = VMRect(ClampToInt32(x0 - half - 1), ClampToInt32(y0 - half - 1), ClampToInt32(x0 + half + 1),
                         ClampToInt32(y0 + half + 1));
    }
}

void GetDragCircleFromCenterDbl(TQVector2Dbl& center, double& diameter, const TQVector2Dbl& first,
                                const TQVector2Dbl& second)
{
    // Set before second is read: if center were the same object as second, the diameter would come
    // out as 0.
    center = first;
    const double ax = fabs(second.x - first.x);
    const double ay = fabs(second.y - first.y);
    diameter = 2.0 * (ax > ay ? ax : ay);
}

void MakeCirclePointsFromCenter(VMClassArray<VMPoint>& points, VMRect* result, VMPoint* center, int32_t x0,
                                int32_t y0, int32_t x1, int32_t y1)
{
    int32_t cx, cy, diameter;
    GetDragCircleFromCenter(cx, cy, diameter, result, x0, y0, x1, y1);
    // The bounds were already filled in by GetDragCircleFromCenter, so the generator only adds the
    // outline for the same centre and diameter.
    MakeCirclePoints(points, cx, cy, diameter, nullptr);
    if (center) *center = VMPoint(cx, cy);
}

// ---------------------------------------------------------------------------
// Ellipses

void GetDragEllipse(int32_t& centerX, int32_t& centerY, int32_t& width, int32_t& height, VMRect* result, int32_t x0,
                    int32_t y0, int32_t x1, int32_t y1)
{
    // Counts both end pixels, so a click without movement gives a 1 by 1 ellipse on the first
    // point, and a drag from 0 to 9 gives a width of 10.
    const int64_t w = Abs64(static_cast<int64_t>(x1) - x0) + 1;
    const int64_t h = Abs64(static_cast<int64_t>(y1) - y0) + 1;
    width = ClampToInt32(w);
    height = ClampToInt32(h);
    centerX = Toward(x0, x1, w >> 1);
    centerY = Toward(y0, y1, h >> 1);
    if (result) {
        // Matches MakeEllipsePoints, which spans width + 2 columns (and
        // height + 2 rows) for an even size.
        const int64_t widenLeft = (w & 1) ? 0 : 1;
        // The parity is that of the unclamped size. A width of 10 centred at 5 gives -1 to 11, a
        // width of 9 centred at 4 gives 0 to 9.
        const int64_t widenTop = (h & 1) ? 0 : 1;
        *result = VMRect(ClampToInt32(centerX - (w >> 1) - widenLeft), ClampToInt32(centerY - (h >> 1) - widenTop),
                         ClampToInt32(centerX + (w >> 1) + 1), ClampToInt32(centerY + (h >> 1) + 1));
    }
}

void GetDragEllipseFromCenter(int32_t& centerX, int32_t& centerY, int32_t& width, int32_t& height, VMRect* result,
                              int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    const int64_t ax = Abs64(static_cast<int64_t>(x1) - x0);
    const int64_t ay = Abs64(static_cast<int64_t>(y1) - y0);
    centerX = x0;
    centerY = y0;
    // Twice the extent is even, so the rectangle below has a fixed margin of 1 instead of a parity
    // test. With no extent the width is 0 but the rectangle still spans two columns.
    width = ClampToInt32(2 * ax);
    height = ClampToInt32(2 * ay);
    if (result) {
        *result = VMRect(ClampToInt32(x0 - ax - 1), ClampToInt32(y0 - ay - 1), ClampToInt32(x0 + ax + 1),
                         ClampToInt32(y0 + ay + 1));
    }
}

void MakeEllipsePointsFromCenter(VMClassArray<VMPoint>& points, VMRect* result, VMPoint* center, int32_t x0,
                                 int32_t y0, int32_t x1, int32_t y1)
{
    int32_t cx, cy, width, height;
    GetDragEllipseFromCenter(cx, cy, width, height, result, x0, y0, x1, y1);
    MakeEllipsePoints(points, cx, cy, width, height, nullptr);
    if (center) *center = VMPoint(cx, cy);
}

// ---------------------------------------------------------------------------
// Regular polygons

void GetPolygonInBox(int32_t& centerX, int32_t& centerY, double& radius, double& angle, int32_t x0, int32_t y0,
                     int32_t x1, int32_t y1, int32_t n, bool snap)
{
    centerX = ClampToInt32((static_cast<int64_t>(x0) + x1) >> 1);
    centerY = ClampToInt32((static_cast<int64_t>(y0) + y1) >> 1);
    const int64_t dx = static_cast<int64_t>(x1) - x0;
    const int64_t dy = static_cast<int64_t>(y1) - y0;
    const int64_t ax = Abs64(dx);
    const int64_t ay = Abs64(dy);
    // Stays 0 for a drag of no length, where both extents are 0 and neither division may run.
    float rotation = 0.0f;
    if (ay < ax) {
        radius = static_cast<double>(ax) * 0.5;
        // This is half a turn times (1 - ay / ax): a box of 200 by 100 gives a quarter turn.
        rotation = static_cast<float>(ax - ay) * 180.0f * 0.017453292f / static_cast<float>(ax);
        centerY = Toward(y0, y1, ax >> 1);
    } else {
        radius = static_cast<double>(ay) * 0.5;
        // The tall case counts back from a full turn: 100 by 200 gives three quarters. A square
        // box comes here with nothing subtracted and gets the full turn, which is upright.
        if (ay != 0) rotation = 6.283185f - static_cast<float>(ay - ax) * 180.0f * 0.017453292f / static_cast<float>(ay);
        centerX = Toward(x0, x1, ay >> 1);
    }
    angle = rotation;
    // Dragging down-right or up-left reverses the rotation; the other two diagonals, and drags
    // along one axis, keep it.
    if ((dx > 0 && dy > 0) || (dx < 0 && dy < 0)) angle = -angle;
    // 6.283185f equals kTwoPiSingle exactly. For n = 4 a square box therefore leaves remainder 0
    // and stays upright, while kTwoPi would leave nearly a whole step and turn it by half a step.
    if (snap) angle = SnapPolygonAngle(angle, n, kTwoPiSingle);
}

void GetPolygonInBoxDbl(TQVector2Dbl& center, double& radius, double& angle, const TQVector2Dbl& first,
                        const TQVector2Dbl& second, int32_t n, bool snap)
{
    center.SetMidpoint(first, second);
    const double dx = second.x - first.x;
    const double dy = second.y - first.y;
    const double ax = fabs(dx);
    const double ay = fabs(dy);
    angle = 0.0;
    if (ax > ay) {
        radius = ax / 2.0;
        angle = (ax - ay) * 180.0 * 0.017453292519943295 / ax;
        center.y = TowardDbl(first.y, second.y, ax / 2.0);
    } else {
        radius = ay / 2.0;
        if (ay != 0.0) angle = kTwoPi - (ay - ax) * 180.0 * 0.017453292519943295 / ay;
        center.x = TowardDbl(first.x, second.x, ay / 2.0);
    }
    if (dy * dx > 0.0) angle = -angle;
    // The slightly short step leaves a square box a remainder of about 3e-7, which is dropped, so
    // it stays upright. A step larger than the true one would leave almost a full step.
    if (snap) angle = SnapPolygonAngle(angle, n, kTwoPiSingle);
}

void GetPolygonFromCenterDbl(TQVector2Dbl& center, double& radius, double& angle, const TQVector2Dbl& first,
                             const TQVector2Dbl& second, int32_t n, bool snap)
{
    center = first;
    TQVector2Dbl unit;
    // Also stores the length of the drag in radius, which puts the corner at the pointer while
    // snap is off.
    unit.SetNormalized(second.Subtract(first), &radius);
    const TQVector2Dbl up(0.0, -1.0);
    angle = unit.AngleTo(up);
    if (unit.x < 0.0) angle = -angle;
    if (snap) angle = SnapPolygonAngle(angle, n, kTwoPi);
}

void MakePolygonPointsFromCenter(VMClassArray<VMPoint>& points, VMRect* result, VMPoint* center, int32_t x0,
                                 int32_t y0, int32_t x1, int32_t y1, int32_t n, bool snap)
{
    // Single precision, as the raster tools have always measured the drag.
    const float dx = static_cast<float>(static_cast<int64_t>(x1) - x0);
    const float dy = static_cast<float>(static_cast<int64_t>(y1) - y0);
    float radius = sqrtf(dx * dx + dy * dy);
    float ux = 0.0f;
    float uy = 0.0f;
    // The inputs are integers, so only two equal points get here. The direction stays (0, 0),
    // which gives a quarter turn at radius 0.
    if (radius < 1e-4f) {
        radius = 0.0f;
    } else {
        ux = dx / radius;
        uy = dy / radius;
    }
    // Dot product with straight up, (0, -1). A drag of (3, -4) has length 5 and dot 0.8, hence
    // about 0.64 radians.
    float dot = -uy;
    // Rounding in the division can push the value just past 1, where acos would return NaN.
    if (dot > 1.0f) dot = 1.0f;
    if (dot < -1.0f) dot = -1.0f;
    double angle = VMNarrowToFloat(acos(dot));
    // acos yields 0 to pi without telling the sides apart; the sign of x supplies that.
    if (ux < 0.0f) angle = -angle;
    if (snap) angle = SnapPolygonAngle(angle, n, kTwoPiSingle);
    MakeRegularPolygonPoints(points, x0, y0, n, radius, angle);
    PolygonResult(points, result, center, x0, y0);
}

void MakePolygonPointsInBox(VMClassArray<VMPoint>& points, VMRect* result, VMPoint* center, int32_t x0, int32_t y0,
                            int32_t x1, int32_t y1, int32_t n, bool snap)
{
    int32_t cx, cy;
    double radius, angle;
    GetPolygonInBox(cx, cy, radius, angle, x0, y0, x1, y1, n, snap);
    MakeRegularPolygonPoints(points, cx, cy, n, radius, angle);
    // Uses the centre from GetPolygonInBox, which is the generator's centre and not necessarily
    // the middle of the drag.
    PolygonResult(points, result, center, cx, cy);
}
