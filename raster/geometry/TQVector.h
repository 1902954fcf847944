// Vector geometry: 2-D, 3-D and 4-D vectors in doubles and floats, lines in
// normal form, and the small routines on them (projection onto segments,
// intersection, curvature, bounds and nearest points of float point lists).
//
// Tolerances: a length, distance or normalisation divisor below 1e-6 counts
// as 0 (the results that would divide by it are the zero vector or 0); a
// segment parameter counts as inside the segment when it is greater than
// -1e-6 and less than 1.000001, so that a segment's own end points, whose
// projection may land one rounding step past 1, count as on it.
//
// Matrices (TQMatrix.h) act on row vectors from the left: a point (x, y)
// becomes x * row 0 + y * row 1 + row 3.
//
// Nothing here allocates or fails.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"
#include "core/vm/VMIntSeq.h"

struct TQMatrix4Dbl;  // 4 x 4 double matrix (TQMatrix.h)
struct TQLine2Dbl;
struct TQVector4;

// The distance threshold of the geometry library.
const double kTQGeometryEpsilon = 1e-6;

struct TQVector2Dbl {
    double x, y;

    TQVector2Dbl() : x(0.0), y(0.0) {}
    TQVector2Dbl(double px, double py) : x(px), y(py) {}

    TQVector2Dbl Add(const TQVector2Dbl& other) const { return TQVector2Dbl(x + other.x, y + other.y); }
    TQVector2Dbl Subtract(const TQVector2Dbl& other) const { return TQVector2Dbl(x - other.x, y - other.y); }
    TQVector2Dbl Scale(double factor) const { return TQVector2Dbl(x * factor, y * factor); }
    // No guard against a zero divisor.
    TQVector2Dbl Divide(double divisor) const { return TQVector2Dbl(x / divisor, y / divisor); }
    // Component-wise product.
    TQVector2Dbl Multiply(const TQVector2Dbl& other) const { return TQVector2Dbl(x * other.x, y * other.y); }
    TQVector2Dbl Negate() const { return TQVector2Dbl(-x, -y); }
    // (x * m00 + y * m10 + m30, x * m01 + y * m11 + m31).
    TQVector2Dbl Transform(const TQMatrix4Dbl& m) const;
    // (floor(x + offset), floor(y + offset)); an offset of 0.5 rounds.
    VMPoint ToPoint(double offset) const;

    // 0 below 1e-6.
    double Length() const;
    double DistanceTo(const TQVector2Dbl& other) const;

    // In place: this / length, and the former length into outLength. Below
    // 1e-6 the vector and the length become 0.
    TQVector2Dbl& Normalize(double* outLength = nullptr);
    // this = source / |source| (zero vector and length 0 below 1e-6).
    TQVector2Dbl& SetNormalized(const TQVector2Dbl& source, double* outLength = nullptr);
    // this = unit(to - from), the zero vector when closer than 1e-6.
    TQVector2Dbl& SetDirection(const TQVector2Dbl& from, const TQVector2Dbl& to);
    // this = origin + direction * t.
    TQVector2Dbl& SetAlongRay(const TQVector2Dbl& origin, const TQVector2Dbl& direction, double t);
    // this = (p + q) * 0.5.
    TQVector2Dbl& SetMidpoint(const TQVector2Dbl& p, const TQVector2Dbl& q);

    // Angles between unit vectors: acos of the dot product clamped to -1..1
    // (0..pi); the signed form is negative when this.x * other.y - this.y *
    // other.x < 0.
    double AngleTo(const TQVector2Dbl& other) const;
    double SignedAngleTo(const TQVector2Dbl& other) const;
    // Of a unit vector: acos(x) when y >= 0; for y < 0 its negation, or
    // 2 pi minus it with the full-circle flag.
    double GetAngle(bool fullCircle) const;

    // a * x + b * y + c; its absolute value unless signedDistance is set.
    double DistanceToLine(const TQLine2Dbl& line, bool signedDistance) const;
    // Parameter t of this point's projection onto start-end (0 at start, 1
    // at end, not clamped; 0 for a segment shorter than 1e-6) and the
    // perpendicular distance from the segment's line (for a degenerate
    // segment the distance to start).
    double ProjectOnSegment(const TQVector2Dbl& start, const TQVector2Dbl& end, double* outDistance = nullptr) const;
    // The projection parameter lies inside the segment (see the top).
    bool IsAlongSegment(const TQVector2Dbl& start, const TQVector2Dbl& end, double* outT = nullptr) const;
    // Along the segment and at most tolerance from its line.
    bool IsNearSegment(const TQVector2Dbl& start, const TQVector2Dbl& end, double tolerance) const;
    // |dx| < tolerance and |dy| < tolerance (strict).
    bool IsNear(const TQVector2Dbl& other, double tolerance) const;
    // squaredRadius - |this - other|^2 >= -1e-6.
    bool IsWithinSquaredDistance(const TQVector2Dbl& other, double squaredRadius) const;
};

struct TQVector3Dbl {
    double x, y, z;

    TQVector3Dbl() : x(0.0), y(0.0), z(0.0) {}
    TQVector3Dbl(double px, double py, double pz) : x(px), y(py), z(pz) {}

    TQVector3Dbl Subtract(const TQVector3Dbl& other) const { return TQVector3Dbl(x - other.x, y - other.y, z - other.z); }
    TQVector3Dbl Scale(double factor) const { return TQVector3Dbl(x * factor, y * factor, z * factor); }
    TQVector3Dbl Negate() const { return TQVector3Dbl(-x, -y, -z); }
    // (x, y, z, 1) times the matrix: the first three columns, or all four as
    // a float vector.
    TQVector3Dbl Transform(const TQMatrix4Dbl& m) const;
    TQVector4 TransformToVector4(const TQMatrix4Dbl& m) const;

    // In place, as TQVector2Dbl::Normalize.
    TQVector3Dbl& Normalize(double* outLength = nullptr);
    // this = unit(source), zero below 1e-6.
    TQVector3Dbl& SetNormalized(const TQVector3Dbl& source);
    TQVector3Dbl& SetAlongRay(const TQVector3Dbl& origin, const TQVector3Dbl& direction, double t);
    // (p + q + r) / 3.
    TQVector3Dbl& SetCentroid(const TQVector3Dbl& p, const TQVector3Dbl& q, const TQVector3Dbl& r);
};

// The renderer's clip-space vertex.
struct TQVector4Dbl {
    double x, y, z, w;

    TQVector4Dbl() : x(0.0), y(0.0), z(0.0), w(0.0) {}
    TQVector4Dbl(double px, double py, double pz, double pw) : x(px), y(py), z(pz), w(pw) {}

    TQVector4Dbl Subtract(const TQVector4Dbl& other) const
    {
        return TQVector4Dbl(x - other.x, y - other.y, z - other.z, w - other.w);
    }
    TQVector4Dbl& SetAlongRay(const TQVector4Dbl& origin, const TQVector4Dbl& direction, double t);
};

// Float point of path point lists, fill vertices and layers.
struct TQVector2 {
    float x, y;

    TQVector2() : x(0.0f), y(0.0f) {}
    TQVector2(float px, float py) : x(px), y(py) {}
};

// Float model vertex.
struct TQVector3 {
    float x, y, z;

    TQVector3() : x(0.0f), y(0.0f), z(0.0f) {}
    TQVector3(float px, float py, float pz) : x(px), y(py), z(pz) {}

    // All three |differences| < tolerance (strict); vertex welding uses 1e-4.
    bool IsNear(const TQVector3& other, float tolerance) const;
};

// Float homogeneous vertex.
struct TQVector4 {
    float x, y, z, w;

    TQVector4() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    TQVector4(float px, float py, float pz, float pw) : x(px), y(py), z(pz), w(pw) {}
};

// a * x + b * y + c = 0. Built from two distinct points, (a, b) is a unit
// normal and a * x + b * y + c the signed distance; the zero line (0, 0, 0)
// stands for no line.
struct TQLine2Dbl {
    double a, b, c;

    TQLine2Dbl() : a(0.0), b(0.0), c(0.0) {}
    TQLine2Dbl(double pa, double pb, double pc) : a(pa), b(pb), c(pc) {}

    bool IsZero() const { return a == 0.0 && b == 0.0 && c == 0.0; }

    // The line through p and q, c taken through q; the zero line when
    // |p - q| is below minDistance or below 1e-6 (no direction).
    TQLine2Dbl& SetThroughPoints(const TQVector2Dbl& p, const TQVector2Dbl& q, double minDistance);
    // The same, c through p when throughP is set, else through q; false
    // (and the zero line) when the points are too close.
    bool TrySetThroughPoints(const TQVector2Dbl& p, const TQVector2Dbl& q, double minDistance, bool throughP);
    // The line through point perpendicular to line (normal (0, 0) when the
    // line's normal is shorter than 1e-6).
    TQLine2Dbl& SetPerpendicular(const TQLine2Dbl& line, const TQVector2Dbl& point);
};

// The crossing point of two lines: true, or false and the zero point when
// the determinant lies within 1e-6 of 0 (parallel).
bool IntersectLines(const TQLine2Dbl& line1, const TQLine2Dbl& line2, TQVector2Dbl& out);

// True when the segment p1-p2 lies on q1-q2: parallel within 1e-6, both end
// points within tolerance of q's line and both projecting inside q1-q2.
// Merges coincident edges of path fill regions.
bool IsSegmentOnSegment(const TQVector2Dbl& p1, const TQVector2Dbl& p2, double tolerance, const TQVector2Dbl& q1,
                        const TQVector2Dbl& q2);

// 1 / radius of the circle through the three points: 2 |cross| / sqrt(h)
// with h the product of the three squared side lengths; 0 when h is below
// threshold. The freehand path tool finds corners with it.
double GetCircleCurvature(const TQVector2Dbl& p1, const TQVector2Dbl& p2, const TQVector2Dbl& p3, double threshold);

// Integer bounds (inclusive) of float points: floor of the least and
// ceiling of the greatest coordinates, so the rectangle always contains
// every point; 0, 0, -1, -1 for an empty list.
void GetVector2Bounds(VMRect& result, int32_t count, const TQVector2* points);

// Index of the point nearest to point (squared distances in floats, the
// first of equal ones wins) and its distance into outDistance; -1 (and
// outDistance untouched) for an empty list.
int32_t FindNearestVector2(const TQVector2& point, int32_t count, const TQVector2* points, double* outDistance);

// ---------------------------------------------------------------------------
// Array instances over the vectors

// Model vertices weld: AddUnique answers the first element that IsNear the
// value with tolerance 1e-4, else appends the value.
template <>
int32_t TQArrayBase<TQVector3>::AddUnique(const TQVector3& value);

// Path fill vertices: index of the first point whose x and y each differ
// from point by strictly less than the point tolerance; -1 when none.
template <>
int32_t TQArrayBase<TQVector2>::FindNear(const TQVector2& point) const;

// The point tolerance of FindNear, in canvas pixels: 0.5 until the program
// sets it (the main window sets it to 0.5 when it is constructed).
float GetPointTolerance();
void SetPointTolerance(float tolerance);
