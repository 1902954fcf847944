// Polynomials and cubic Bezier mathematics: a Newton root finder, the real
// roots of a cubic, points, speeds, lengths, splits and reshaping of one
// cubic segment, the least-squares fit of a cubic to a point sequence, the
// refit of a segment along fixed handle directions, the test whether one
// cubic lies on another, and the recursive choice of split points along a
// polyline (freehand paths).
//
// A cubic segment is four control points P0 (start), P1, P2, P3 (end):
// B(t) = b0 P0 + b1 P1 + b2 P2 + b3 P3 with the Bernstein weights
// b0 = (1 - t)^3, b1 = 3 (1 - t)^2 t, b2 = 3 (1 - t) t^2, b3 = t^3.
//
// Lengths and distances below 1e-6 count as 0; nothing here produces NaN
// from finite input (coincident points, a curve without speed).
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"
#include "raster/geometry/TQVector.h"

// Polynomial of the given degree with degree + 1 coefficients, the constant
// term first. Degree -1 (no coefficients) when the block is refused.
class TQPolynomial {
public:
    // The coefficients are copied from coefficients, or zero when it is null.
    explicit TQPolynomial(int32_t degree, const double* coefficients = nullptr);
    virtual ~TQPolynomial();
    TQPolynomial(const TQPolynomial&) = delete;
    TQPolynomial& operator=(const TQPolynomial&) = delete;

    // A root near start by Newton's method: at most 20 steps, ending when a
    // step moves less than tolerance or the derivative is exactly 0 (the
    // current value is then answered). A polynomial of degree 0 or less
    // gives start back.
    double FindRoot(double start, double tolerance) const;

    int32_t degree;
    double* coefficients;
};

// Real roots of a x^3 + b x^2 + c x + d, distinct within 1e-6, ascending in
// roots; their number (0 to 3), 0 when |a| < 1e-6.
int32_t SolveCubic(double d, double roots[3], double a, double b, double c);

// b0 .. b3 at t.
void GetBernsteinWeights(double t, double weights[4]);

TQVector2Dbl GetBezierPoint(const TQVector2Dbl& p0, const TQVector2Dbl& p1, const TQVector2Dbl& p2,
                            const TQVector2Dbl& p3, double t);
// |B'(t)|, 0 below 1e-6.
double GetBezierSpeed(const TQVector2Dbl& p0, const TQVector2Dbl& p1, const TQVector2Dbl& p2, const TQVector2Dbl& p3,
                      double t);
// Arc length between the two parameters: Simpson's rule over 20 intervals.
double IntegrateBezierSpeed(const TQVector2Dbl& p0, const TQVector2Dbl& p1, const TQVector2Dbl& p2,
                            const TQVector2Dbl& p3, double lower, double upper);
// Arc length from 0 to t.
double GetBezierLength(const TQVector2Dbl& p0, const TQVector2Dbl& p1, const TQVector2Dbl& p2,
                       const TQVector2Dbl& p3, double t);
// The Newton correction of t toward the curve point nearest point, to be
// subtracted from t: (d . B') / (B' . B' + d . B'') with d = B(t) - point;
// 0 where that denominator vanishes (below 1e-6). The distance |d| (0 below
// 1e-6) into outDistance.
double GetBezierNewtonStep(const TQVector2Dbl& p0, const TQVector2Dbl& p1, const TQVector2Dbl& p2,
                           const TQVector2Dbl& p3, const TQVector2Dbl& point, double t, double* outDistance);

// De Casteljau at t: P0, P01, P012, B(t), P123, P23, P3 (the two halves
// share the middle point).
void SplitBezier(const TQVector2Dbl& p0, const TQVector2Dbl& p1, const TQVector2Dbl& p2, const TQVector2Dbl& p3,
                 double t, TQVector2Dbl out[7]);
// The segments [0, t1], [t1, t2] and [t2, 1] (t1 <= t2, both parameters of
// the whole curve) as ten points, neighbours sharing their end points.
void SplitBezierTwice(const TQVector2Dbl& p0, const TQVector2Dbl& p1, const TQVector2Dbl& p2, const TQVector2Dbl& p3,
                      double t1, double t2, TQVector2Dbl out[10]);
// Moves P1 and P2 so that B(t) moves by offset, the inner point nearer to t
// taking the larger share; false and an unchanged copy for t < 1e-6 or
// t > 0.999999.
bool MoveBezierPoint(const TQVector2Dbl& p0, const TQVector2Dbl& p1, const TQVector2Dbl& p2, const TQVector2Dbl& p3,
                     double t, const TQVector2Dbl& offset, TQVector2Dbl out[4]);

// Least-squares fit of one cubic to count points (at least 4), P0 and P3
// fixed to the first and last point. parameters (count values) or null for
// chord-length parameters; each iteration refines them by a Newton step.
// Every accepted iteration writes P1 and P2 into out. 1 when the smallest
// summed distance is below (count - 2) x tolerance, -1 when a segment was
// written without reaching that, 0 when none was.
int32_t FitBezier(const TQVector2Dbl* points, int32_t count, const double* parameters, double tolerance,
                  TQVector2Dbl out[4]);

// Keeps P0, P3 and the directions from P0 toward handle1 and from P3 toward
// handle2, and chooses the handle lengths so that the curve follows the
// eleven points of the current segment at t = 0, 0.1 .. 1. 1 when the
// smallest summed distance is below 22 x tolerance, -1 when the segment was
// rewritten without reaching that, 0 when it was not.
int32_t RefitBezierHandles(TQVector2Dbl segment[4], const TQVector2Dbl& handle1, const TQVector2Dbl& handle2,
                           double tolerance);

// True when candidate coincides, within tolerance in every coordinate
// (strict), with the part of curve between the parameters at which curve
// passes through candidate's end points (in either direction).
bool IsBezierOnBezier(const TQVector2Dbl curve[4], const TQVector2Dbl candidate[4], double tolerance);

// Indexes, ascending, of the points kept by recursive chord splitting: a
// range is split at its inner point farthest from its chord when the
// summed distance of all its inner points exceeds (range size) x
// tolerance. The ends are always kept. False for fewer than 2 points or
// when the list cannot grow.
bool GetPolylineSplitPoints(TQArray<int>& indexes, int32_t count, double tolerance, const TQVector2Dbl* points);

// Ascending int arrays (the fitter's index lists): inserts value after the
// elements equal to it; its index, or -1 when growing fails.
template <>
int32_t TQArrayBase<int>::InsertSorted(int value);
