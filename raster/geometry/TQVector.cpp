// Vector geometry: vectors, lines, projections, bounds and nearest points.
#include "raster/geometry/TQVector.h"

#include <math.h>

#include "core/vm/VMFloatSeq.h"
#include "raster/geometry/TQMatrix.h"

namespace {

// Does the arithmetic behind the vector and line types. The double-precision 2-D routines take
// lengths from LengthOf, which turns anything under the threshold into exactly 0.0, so later steps
// can test with == before dividing. Project builds on that and serves the three segment tests,
// while IsSegmentOnSegment combines normalising, line distance and projection. The setters write
// into their own object and return it for chaining. The only state that outlives a call is the
// point tolerance at the end of this namespace.
const double kTwoPi = 6.283185307179586;
// Segment parameters inside (-1e-6, 1.000001) count as on the segment.
const double kParameterLow = -1e-6;
const double kParameterHigh = 1.000001;

double Dot(const TQVector2Dbl& p, const TQVector2Dbl& q)
{
    return p.x * q.x + p.y * q.y;
}

// Rounding can push the dot product of two unit vectors slightly past 1, where acos would answer
// NaN.
double ClampUnit(double v)
{
    if (v > 1.0) return 1.0;
    if (v < -1.0) return -1.0;
    return v;
}

// A non-zero result is at least 1e-6, so callers may divide by it.
double LengthOf(double x, double y)
{
    const double length = sqrt(x * x + y * y);
    return length < kTQGeometryEpsilon ? 0.0 : length;
}

bool IsInsideParameter(double t)
{
    return t > kParameterLow && t < kParameterHigh;
}

// t of point's projection onto start-end and the perpendicular distance.
double Project(const TQVector2Dbl& point, const TQVector2Dbl& start, const TQVector2Dbl& end, double* outDistance)
{
    // Example: start (0,0), end (10,0), point (3,4) give a point distance of 5 and a cosine of
    // 0.6, hence a perpendicular distance of 0.8 * 5 = 4 and t = 0.6 * 5 / 10 = 0.3.
    const double segmentLength = start.DistanceTo(end);
    const double pointDistance = start.DistanceTo(point);
    if (segmentLength == 0.0) {
        if (outDistance) *outDistance = pointDistance;
        return 0.0;
    }
    // A point lying on start normalises to the zero vector; the cosine is then 0, and both t and
    // the distance come out as 0 without a branch.
    TQVector2Dbl toPoint;
    TQVector2Dbl along;
    toPoint.SetNormalized(point.Subtract(start));
    along.SetNormalized(end.Subtract(start));
    const double cosine = Dot(toPoint, along);
    // The dot product of two unit vectors may exceed 1 by a rounding step;
    // 1 - cos^2 then stays at 0 instead of making the distance NaN.
    if (outDistance) {
        const double sine2 = 1.0 - cosine * cosine;
        *outDistance = sqrt(sine2 > 0.0 ? sine2 : 0.0) * pointDistance;
    }
    // The cosine carries the sign: t is negative for a point behind start and exceeds 1 beyond
    // end.
    return cosine * pointDistance / segmentLength;
}

// Taking the floor first matters below zero: -0.5 becomes -1, where dropping the fraction would
// give 0.
int32_t FloorToInt(double v)
{
    return VMTruncateToInt32(floor(v));
}

int32_t CeilToInt(double v)
{
    return VMTruncateToInt32(ceil(v));
}

float g_pointTolerance = 0.5f;

} // namespace

// ---------------------------------------------------------------------------
// TQVector2Dbl

TQVector2Dbl TQVector2Dbl::Transform(const TQMatrix4Dbl& m) const
{
    // The point is taken to have z = 0, so row 2 drops out. Column 3 is not read and there is no
    // division by w, which suits affine matrices.
    return TQVector2Dbl(x * m.m[0][0] + y * m.m[1][0] + m.m[3][0], x * m.m[0][1] + y * m.m[1][1] + m.m[3][1]);
}

// With offset 0.5 halves go upward for both signs: 2.5 becomes 3 and -2.5 becomes -2.
VMPoint TQVector2Dbl::ToPoint(double offset) const
{
    return VMPoint(FloorToInt(x + offset), FloorToInt(y + offset));
}

double TQVector2Dbl::Length() const
{
    return LengthOf(x, y);
}

double TQVector2Dbl::DistanceTo(const TQVector2Dbl& other) const
{
    return LengthOf(x - other.x, y - other.y);
}

TQVector2Dbl& TQVector2Dbl::Normalize(double* outLength)
{
    const double length = Length();
    // A length of 0 can still come with tiny non-zero components, so they are cleared: the result
    // is either a unit vector or exactly zero.
    if (length == 0.0) {
        x = 0.0;
        y = 0.0;
    } else {
        x /= length;
        y /= length;
    }
    if (outLength) *outLength = length;
    return *this;
}

TQVector2Dbl& TQVector2Dbl::SetNormalized(const TQVector2Dbl& source, double* outLength)
{
    *this = source;
    return Normalize(outLength);
}

// The difference is a temporary made before anything is written, so from or to may be this very
// vector.
TQVector2Dbl& TQVector2Dbl::SetDirection(const TQVector2Dbl& from, const TQVector2Dbl& to)
{
    return SetNormalized(to.Subtract(from));
}

TQVector2Dbl& TQVector2Dbl::SetAlongRay(const TQVector2Dbl& origin, const TQVector2Dbl& direction, double t)
{
    x = origin.x + direction.x * t;
    y = origin.y + direction.y * t;
    return *this;
}

TQVector2Dbl& TQVector2Dbl::SetMidpoint(const TQVector2Dbl& p, const TQVector2Dbl& q)
{
    x = (p.x + q.x) * 0.5;
    y = (p.y + q.y) * 0.5;
    return *this;
}

// The lengths are not divided out, so both vectors must already be unit length. A zero vector
// gives a dot product of 0 and thus pi / 2.
double TQVector2Dbl::AngleTo(const TQVector2Dbl& other) const
{
    return acos(ClampUnit(Dot(*this, other)));
}

double TQVector2Dbl::SignedAngleTo(const TQVector2Dbl& other) const
{
    const double angle = AngleTo(other);
    // The cross product supplies the side that acos loses: (1,0) to (0,-1) has cross -1 and gives
    // -pi / 2. Opposite vectors with cross 0 give +pi.
    return (x * other.y - y * other.x < 0.0) ? -angle : angle;
}

// Example: (0,-1) has acos(0) = pi / 2 and gives 3 pi / 2 with the flag, -pi / 2 without it.
double TQVector2Dbl::GetAngle(bool fullCircle) const
{
    const double angle = acos(ClampUnit(x));
    if (y >= 0.0) return angle;
    return fullCircle ? kTwoPi - angle : -angle;
}

double TQVector2Dbl::DistanceToLine(const TQLine2Dbl& line, bool signedDistance) const
{
    // This is a true distance only while (a, b) has unit length. The zero line answers 0 for every
    // finite point, so test IsZero first where that matters.
    const double distance = line.a * x + line.b * y + line.c;
    return signedDistance ? distance : fabs(distance);
}

double TQVector2Dbl::ProjectOnSegment(const TQVector2Dbl& start, const TQVector2Dbl& end, double* outDistance) const
{
    return Project(*this, start, end, outDistance);
}

// On a segment shorter than 1e-6 t is 0, which counts as inside wherever the point lies; callers
// must rule out such segments themselves, as IsSegmentOnSegment does.
bool TQVector2Dbl::IsAlongSegment(const TQVector2Dbl& start, const TQVector2Dbl& end, double* outT) const
{
    const double t = Project(*this, start, end, nullptr);
    if (outT) *outT = t;
    return IsInsideParameter(t);
}

// The accepted area is a strip with square ends: a point slightly beyond an end fails even when it
// is closer than tolerance. For a degenerate segment it is a disc around start.
bool TQVector2Dbl::IsNearSegment(const TQVector2Dbl& start, const TQVector2Dbl& end, double tolerance) const
{
    double distance = 0.0;
    const double t = Project(*this, start, end, &distance);
    return IsInsideParameter(t) && distance <= tolerance;
}

bool TQVector2Dbl::IsNear(const TQVector2Dbl& other, double tolerance) const
{
    // This tests a square, not a circle: with tolerance 1 an offset of (0.9, 0.9) passes although
    // its length is about 1.27. A tolerance of 0 rejects even equal points.
    return fabs(x - other.x) < tolerance && fabs(y - other.y) < tolerance;
}

bool TQVector2Dbl::IsWithinSquaredDistance(const TQVector2Dbl& other, double squaredRadius) const
{
    const double dx = x - other.x;
    const double dy = y - other.y;
    // The slack lets points on the circle itself pass despite rounding; it is in squared units, as
    // is the radius.
    return squaredRadius - (dx * dx + dy * dy) >= -kTQGeometryEpsilon;
}

// ---------------------------------------------------------------------------
// TQVector3Dbl, TQVector4Dbl, TQVector3

TQVector3Dbl TQVector3Dbl::Transform(const TQMatrix4Dbl& m) const
{
    return TQVector3Dbl(x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0],
                        x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1],
                        x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2]);
}

TQVector4 TQVector3Dbl::TransformToVector4(const TQMatrix4Dbl& m) const
{
    double out[4];
    // The sums are formed in doubles and narrowed once at the end, so float rounding does not
    // build up between terms.
    for (int32_t c = 0; c < 4; ++c) out[c] = x * m.m[0][c] + y * m.m[1][c] + z * m.m[2][c] + m.m[3][c];
    return TQVector4(VMNarrowToFloat(out[0]), VMNarrowToFloat(out[1]), VMNarrowToFloat(out[2]),
                     VMNarrowToFloat(out[3]));
}

TQVector3Dbl& TQVector3Dbl::Normalize(double* outLength)
{
    double length = sqrt(x * x + y * y + z * z);
    if (length < kTQGeometryEpsilon) {
        length = 0.0;
        x = 0.0;
        y = 0.0;
        z = 0.0;
    } else {
        x /= length;
        y /= length;
        z /= length;
    }
    if (outLength) *outLength = length;
    return *this;
}

TQVector3Dbl& TQVector3Dbl::SetNormalized(const TQVector3Dbl& source)
{
    *this = source;
    return Normalize(nullptr);
}

TQVector3Dbl& TQVector3Dbl::SetAlongRay(const TQVector3Dbl& origin, const TQVector3Dbl& direction, double t)
{
    x = origin.x + direction.x * t;
    y = origin.y + direction.y * t;
    z = origin.z + direction.z * t;
    return *this;
}

TQVector3Dbl& TQVector3Dbl::SetCentroid(const TQVector3Dbl& p, const TQVector3Dbl& q, const TQVector3Dbl& r)
{
    x = (p.x + q.x + r.x) / 3.0;
    y = (p.y + q.y + r.y) / 3.0;
    z = (p.z + q.z + r.z) / 3.0;
    return *this;
}

TQVector4Dbl& TQVector4Dbl::SetAlongRay(const TQVector4Dbl& origin, const TQVector4Dbl& direction, double t)
{
    x = origin.x + direction.x * t;
    y = origin.y + direction.y * t;
    z = origin.z + direction.z * t;
    w = origin.w + direction.w * t;
    return *this;
}

bool TQVector3::IsNear(const TQVector3& other, float tolerance) const
{
    return fabsf(x - other.x) < tolerance && fabsf(y - other.y) < tolerance && fabsf(z - other.z) < tolerance;
}

// ---------------------------------------------------------------------------
// Lines

TQLine2Dbl& TQLine2Dbl::SetThroughPoints(const TQVector2Dbl& p, const TQVector2Dbl& q, double minDistance)
{
    // The failure result is dropped here; a caller recognises it by IsZero.
    TrySetThroughPoints(p, q, minDistance, false);
    return *this;
}

bool TQLine2Dbl::TrySetThroughPoints(const TQVector2Dbl& p, const TQVector2Dbl& q, double minDistance, bool throughP)
{
    const double distance = p.DistanceTo(q);
    // Coincident points give no direction, whatever the minimum asked for.
    if (minDistance > distance || distance == 0.0) {
        a = 0.0;
        b = 0.0;
        c = 0.0;
        return false;
    }
    const double ux = (p.x - q.x) / distance;
    const double uy = (p.y - q.y) / distance;
    // The unit direction from q to p, turned a quarter circle, is the normal. Example: p (4,3) and
    // q (0,3) give direction (1,0), normal (0,1) and c = -3, the line y = 3.
    a = -uy;
    b = ux;
    const TQVector2Dbl& anchor = throughP ? p : q;
    c = -(b * anchor.y + a * anchor.x);
    return true;
}

TQLine2Dbl& TQLine2Dbl::SetPerpendicular(const TQLine2Dbl& line, const TQVector2Dbl& point)
{
    const double n = sqrt(line.a * line.a + line.b * line.b);
    if (n < kTQGeometryEpsilon) {
        a = 0.0;
        b = 0.0;
    } else {
        // Here line must be a different object from this one, because a is overwritten before
        // line.a is read for b.
        a = line.b / n;
        b = -line.a / n;
    }
    // Uses the new normal, so it has to follow the branch above. Example: y = 3, that is (0, 1,
    // -3), with point (2,5) gives (1, 0, -2), the line x = 2.
    c = -(a * point.x + b * point.y);
    return *this;
}

bool IntersectLines(const TQLine2Dbl& line1, const TQLine2Dbl& line2, TQVector2Dbl& out)
{
    // For unit normals this is the sine of the angle between the lines; longer or shorter normals
    // scale it and so shift what counts as parallel.
    const double det = line1.a * line2.b - line1.b * line2.a;
    if (det > -kTQGeometryEpsilon && det < kTQGeometryEpsilon) {
        out = TQVector2Dbl();
        return false;
    }
    // Cramer's rule. Example: (1, 0, -2) and (0, 1, -3) have det 1 and meet at (2, 3).
    out.x = (line1.b * line2.c - line2.b * line1.c) / det;
    out.y = (line1.c * line2.a - line2.c * line1.a) / det;
    return true;
}

bool IsSegmentOnSegment(const TQVector2Dbl& p1, const TQVector2Dbl& p2, double tolerance, const TQVector2Dbl& q1,
                        const TQVector2Dbl& q2)
{
    TQVector2Dbl qDirection;
    TQVector2Dbl pDirection;
    double qLength = 0.0;
    qDirection.SetNormalized(q2.Subtract(q1), &qLength);
    pDirection.SetNormalized(p2.Subtract(p1));
    // The absolute value accepts segments running in opposite directions. For small angles 1 - cos
    // is about half the squared angle, so about 0.0014 radians pass. A p segment shorter than 1e-6
    // has a zero direction and is rejected here.
    if (1.0 - fabs(Dot(qDirection, pDirection)) > kTQGeometryEpsilon) return false;
    if (qLength < kTQGeometryEpsilon) return false;

    TQLine2Dbl line(-qDirection.y, qDirection.x, 0.0);
    line.c = -(line.a * q1.x + line.b * q1.y);
    if (p1.DistanceToLine(line, false) > tolerance || p2.DistanceToLine(line, false) > tolerance) return false;
    return p1.IsAlongSegment(q1, q2) && p2.IsAlongSegment(q1, q2);
}

double GetCircleCurvature(const TQVector2Dbl& p1, const TQVector2Dbl& p2, const TQVector2Dbl& p3, double threshold)
{
    const TQVector2Dbl a = p2.Subtract(p3);
    const TQVector2Dbl b = p1.Subtract(p2);
    const TQVector2Dbl c = p3.Subtract(p1);
    const double h = Dot(a, a) * Dot(b, b) * Dot(c, c);
    // The second test keeps the division below valid when threshold is 0 or negative and two
    // points coincide.
    if (h < threshold || h <= 0.0) return 0.0;
    const TQVector2Dbl u = p2.Subtract(p1);
    const TQVector2Dbl v = p3.Subtract(p1);
    const double cross = u.x * v.y - u.y * v.x;
    // Example: (1,0), (0,1), (-1,0) have squared sides 2, 2 and 4, so h = 16, cross = 2 and the
    // result is 2 * 2 / 4 = 1, the unit circle. Collinear points give cross 0 and curvature 0.
    return 2.0 * fabs(cross) / sqrt(h);
}

// ---------------------------------------------------------------------------
// Float point lists

void GetVector2Bounds(VMRect& result, int32_t count, const TQVector2* points)
{
    if (count <= 0 || !points) {
        result = VMRect(0, 0, -1, -1);
        return;
    }
    float minX = points[0].x, maxX = points[0].x;
    float minY = points[0].y, maxY = points[0].y;
    for (int32_t i = 1; i < count; ++i) {
        if (points[i].x < minX) minX = points[i].x;
        if (points[i].x > maxX) maxX = points[i].x;
        if (points[i].y < minY) minY = points[i].y;
        if (points[i].y > maxY) maxY = points[i].y;
    }
    // Rounding outward keeps fractional points inside: x from 1.2 to 3.7 gives 1 to 4.
    result = VMRect(FloorToInt(minX), FloorToInt(minY), CeilToInt(maxX), CeilToInt(maxY));
}

int32_t FindNearestVector2(const TQVector2& point, int32_t count, const TQVector2* points, double* outDistance)
{
    if (count <= 0 || !points) return -1;
    int32_t best = -1;
    float bestSquared = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const float dx = points[i].x - point.x;
        const float dy = points[i].y - point.y;
        const float squared = dx * dx + dy * dy;
        // The test on best takes the first point unconditionally, so bestSquared needs no large
        // starting value.
        if (best < 0 || squared < bestSquared) {
            best = i;
            bestSquared = squared;
        }
    }
    // Squares rank points in the same order as distances, so one root at the end is enough.
    if (outDistance) *outDistance = sqrt(static_cast<double>(bestSquared));
    return best;
}

float GetPointTolerance()
{
    return g_pointTolerance;
}

void SetPointTolerance(float tolerance)
{
    // Stored as given, with no range check; later GetPointTolerance calls answer this value.
    g_pointTolerance = tolerance;
}
