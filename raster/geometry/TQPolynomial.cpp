// Polynomials, cubic roots and cubic Bezier segments: evaluation, length,
// splitting, reshaping, fitting and comparison.
#include "raster/geometry/TQPolynomial.h"

#include <math.h>
#include <string.h>

#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "raster/geometry/TQMatrix.h"

namespace {

const double kEpsilon = 1e-6;
const double kTwoPiThird = 2.0943951023931953;
const double kFourPiThird = 4.1887902047863905;
const double kCubeRootExponent = 0.333333333333333;
const int32_t kMaxFitIterations = 100;

double Dot(const TQVector2Dbl& p, const TQVector2Dbl& q)
{
    return p.x * q.x + p.y * q.y;
}

TQVector2Dbl Lerp(const TQVector2Dbl& p, const TQVector2Dbl& q, double t)
{
    return TQVector2Dbl(p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t);
}

TQVector2Dbl Combine(const TQVector2Dbl& p0, const TQVector2Dbl& p1, const TQVector2Dbl& p2, const TQVector2Dbl& p3,
                     double w0, double w1, double w2, double w3)
{
    return TQVector2Dbl(p0.x * w0 + p1.x * w1 + p2.x * w2 + p3.x * w3, p0.y * w0 + p1.y * w1 + p2.y * w2 + p3.y * w3);
}

TQVector2Dbl GetBezierDerivative(const TQVector2Dbl& p0, const TQVector2Dbl& p1, const TQVector2Dbl& p2,
                                 const TQVector2Dbl& p3, double t)
{
    const double t2 = t * t;
    return Combine(p0, p1, p2, p3, -3.0 + 6.0 * t - 3.0 * t2, 3.0 - 12.0 * t + 9.0 * t2, 6.0 * t - 9.0 * t2,
                   3.0 * t2);
}

TQVector2Dbl GetBezierSecondDerivative(const TQVector2Dbl& p0, const TQVector2Dbl& p1, const TQVector2Dbl& p2,
                                       const TQVector2Dbl& p3, double t)
{
    return Combine(p0, p1, p2, p3, 6.0 - 6.0 * t, 18.0 * t - 12.0, 6.0 - 18.0 * t, 6.0 * t);
}

double SignedCubeRoot(double v)
{
    const double root = pow(fabs(v), kCubeRootExponent);
    return v < 0.0 ? -root : root;
}

// Inserts root into the ascending list unless one within 1e-6 is there.
void KeepRoot(double roots[3], int32_t& count, double root)
{
    for (int32_t i = 0; i < count; ++i) {
        if (fabs(roots[i] - root) < kEpsilon) return;
    }
    int32_t i = count;
    while (i > 0 && roots[i - 1] > root) {
        roots[i] = roots[i - 1];
        --i;
    }
    roots[i] = root;
    ++count;
}

} // namespace

// ---------------------------------------------------------------------------
// TQPolynomial

TQPolynomial::TQPolynomial(int32_t degreeValue, const double* source) : degree(-1), coefficients(nullptr)
{
    if (degreeValue < 0 || degreeValue > 1000000) return;
    coefficients = new (std::nothrow) double[static_cast<size_t>(degreeValue) + 1];
    if (!coefficients) return;
    degree = degreeValue;
    for (int32_t i = 0; i <= degree; ++i) coefficients[i] = source ? source[i] : 0.0;
}

TQPolynomial::~TQPolynomial()
{
    delete[] coefficients;
}

namespace {

double Evaluate(const TQPolynomial& p, double x)
{
    double sum = 0.0;
    double power = 1.0;
    for (int32_t j = 0; j <= p.degree; ++j) {
        sum += p.coefficients[j] * power;
        power *= x;
    }
    return sum;
}

} // namespace

double TQPolynomial::FindRoot(double start, double tolerance) const
{
    if (degree <= 0 || !coefficients) return start;
    TQPolynomial derivative(degree - 1);
    if (!derivative.coefficients) return start;
    for (int32_t j = 0; j < degree; ++j) derivative.coefficients[j] = (j + 1) * coefficients[j + 1];

    double x = start;
    for (int32_t iteration = 0; iteration < 20; ++iteration) {
        const double value = Evaluate(*this, x);
        const double slope = Evaluate(derivative, x);
        if (slope == 0.0) return x;
        const double next = x - value / slope;
        if (fabs(next - x) < tolerance) return next;
        x = next;
    }
    return x;
}

// ---------------------------------------------------------------------------
// Cubic roots

int32_t SolveCubic(double d, double roots[3], double a, double b, double c)
{
    if (fabs(a) < kEpsilon) return 0;
    const double e = b / a;
    const double f = c / a;
    const double p3 = (f - e * e / 3.0) / 3.0;
    const double q2 = (2.0 * e * e * e / 27.0 - f * e / 3.0 + d / a) / 2.0;
    double discriminant = p3 * p3 * p3 + q2 * q2;

    double u, v, uAngle, vAngle;
    if (discriminant > -kEpsilon) {
        // One real root, or a double one.
        if (discriminant < kEpsilon) discriminant = 0.0;
        const double root = sqrt(discriminant);
        u = -q2 + root;
        v = -q2 - root;
        uAngle = 0.0;
        vAngle = 0.0;
    } else {
        const double r = sqrt(q2 * q2 - discriminant);
        double cosine = -q2 / r;
        if (cosine > 1.0) cosine = 1.0;
        if (cosine < -1.0) cosine = -1.0;
        u = r;
        v = r;
        uAngle = acos(cosine);
        vAngle = -uAngle;
    }
    const double cu = SignedCubeRoot(u);
    const double cv = SignedCubeRoot(v);
    uAngle /= 3.0;
    vAngle /= 3.0;

    // Candidate k pairs u's angle + 2 pi k / 3 with v's angle + 2 pi (3 - k) / 3.
    const double uTurn[3] = {0.0, kTwoPiThird, kFourPiThird};
    const double vTurn[3] = {0.0, kFourPiThird, kTwoPiThird};
    int32_t count = 0;
    for (int32_t k = 0; k < 3; ++k) {
        const double ua = uAngle + uTurn[k];
        const double va = vAngle + vTurn[k];
        const double imaginary = cu * sin(ua) + cv * sin(va);
        if (fabs(imaginary) >= kEpsilon) continue;
        KeepRoot(roots, count, cu * cos(ua) + cv * cos(va) - e / 3.0);
    }
    return count;
}

// ---------------------------------------------------------------------------
// Points, speed and length

void GetBernsteinWeights(double t, double weights[4])
{
    const double s = 1.0 - t;
    weights[0] = s * s * s;
    weights[1] = 3.0 * s * s * t;
    weights[2] = 3.0 * s * t * t;
    weights[3] = t * t * t;
}

TQVector2Dbl GetBezierPoint(const TQVector2Dbl& p0, const TQVector2Dbl& p1, const TQVector2Dbl& p2,
                            const TQVector2Dbl& p3, double t)
{
    double w[4];
    GetBernsteinWeights(t, w);
    return Combine(p0, p1, p2, p3, w[0], w[1], w[2], w[3]);
}

double GetBezierSpeed(const TQVector2Dbl& p0, const TQVector2Dbl& p1, const TQVector2Dbl& p2, const TQVector2Dbl& p3,
                      double t)
{
    return GetBezierDerivative(p0, p1, p2, p3, t).Length();
}

double IntegrateBezierSpeed(const TQVector2Dbl& p0, const TQVector2Dbl& p1, const TQVector2Dbl& p2,
                            const TQVector2Dbl& p3, double lower, double upper)
{
    const int32_t intervals = 20;
    const double h = (upper - lower) / intervals;
    double sum = GetBezierSpeed(p0, p1, p2, p3, lower) + GetBezierSpeed(p0, p1, p2, p3, upper);
    for (int32_t i = 1; i < intervals; ++i) {
        const double speed = GetBezierSpeed(p0, p1, p2, p3, lower + h * i);
        sum += (i % 2 == 1) ? 4.0 * speed : 2.0 * speed;
    }
    return sum * h / 3.0;
}

double GetBezierLength(const TQVector2Dbl& p0, const TQVector2Dbl& p1, const TQVector2Dbl& p2,
                       const TQVector2Dbl& p3, double t)
{
    return IntegrateBezierSpeed(p0, p1, p2, p3, 0.0, t);
}

double GetBezierNewtonStep(const TQVector2Dbl& p0, const TQVector2Dbl& p1, const TQVector2Dbl& p2,
                           const TQVector2Dbl& p3, const TQVector2Dbl& point, double t, double* outDistance)
{
    const TQVector2Dbl d = GetBezierPoint(p0, p1, p2, p3, t).Subtract(point);
    const TQVector2Dbl first = GetBezierDerivative(p0, p1, p2, p3, t);
    const TQVector2Dbl second = GetBezierSecondDerivative(p0, p1, p2, p3, t);
    if (outDistance) *outDistance = d.Length();
    const double denominator = Dot(first, first) + Dot(d, second);
    // A curve without speed at t (all control points together, or a cusp
    // met head-on) gives no direction to step in.
    if (fabs(denominator) < kEpsilon) return 0.0;
    return Dot(d, first) / denominator;
}

// ---------------------------------------------------------------------------
// Splitting and reshaping

void SplitBezier(const TQVector2Dbl& p0, const TQVector2Dbl& p1, const TQVector2Dbl& p2, const TQVector2Dbl& p3,
                 double t, TQVector2Dbl out[7])
{
    const TQVector2Dbl p01 = Lerp(p0, p1, t);
    const TQVector2Dbl p12 = Lerp(p1, p2, t);
    const TQVector2Dbl p23 = Lerp(p2, p3, t);
    const TQVector2Dbl p012 = Lerp(p01, p12, t);
    const TQVector2Dbl p123 = Lerp(p12, p23, t);
    out[0] = p0;
    out[1] = p01;
    out[2] = p012;
    out[3] = Lerp(p012, p123, t);
    out[4] = p123;
    out[5] = p23;
    out[6] = p3;
}

void SplitBezierTwice(const TQVector2Dbl& p0, const TQVector2Dbl& p1, const TQVector2Dbl& p2, const TQVector2Dbl& p3,
                      double t1, double t2, TQVector2Dbl out[10])
{
    TQVector2Dbl first[7];
    SplitBezier(p0, p1, p2, p3, t1, first);
    // t2 on the rest [t1, 1]; a rest without length is split at its start.
    const double rest = 1.0 - t1;
    const double local = (fabs(rest) < kEpsilon) ? 0.0 : (t2 - t1) / rest;
    TQVector2Dbl second[7];
    SplitBezier(first[3], first[4], first[5], first[6], local, second);
    out[0] = first[0];
    out[1] = first[1];
    out[2] = first[2];
    for (int32_t i = 0; i < 7; ++i) out[3 + i] = second[i];
}

bool MoveBezierPoint(const TQVector2Dbl& p0, const TQVector2Dbl& p1, const TQVector2Dbl& p2, const TQVector2Dbl& p3,
                     double t, const TQVector2Dbl& offset, TQVector2Dbl out[4])
{
    out[0] = p0;
    out[1] = p1;
    out[2] = p2;
    out[3] = p3;
    if (t < kEpsilon || t > 0.999999) return false;
    const double s = 1.0 - t;
    const double w1 = 3.0 * s * s * t;
    const double w2 = 3.0 * s * t * t;
    if (w1 >= w2) {
        const double r = (w2 * w2 * w2) / (w1 * w1 * w1);
        const TQVector2Dbl move1 = offset.Scale(1.0 / (r * w2 + w1));
        out[1] = p1.Add(move1);
        out[2] = p2.Add(move1.Scale(r));
    } else {
        const double r = (w1 * w1 * w1) / (w2 * w2 * w2);
        const TQVector2Dbl move2 = offset.Scale(1.0 / (r * w1 + w2));
        out[2] = p2.Add(move2);
        out[1] = p1.Add(move2.Scale(r));
    }
    return true;
}

// ---------------------------------------------------------------------------
// Fitting

namespace {

// Least squares of the rows of a (m x 2) against r (m x k): the two rows
// of (A^T A)^-1 A^T R into solution (2 x k). False when a step fails.
// The symmetric system [n00 n01; n01 n11] (x0, x1) = (b0, b1), solved for
// both coordinates by elimination with the pivot rule of
// TQMatrixDbl::Invert (a pivot below 1e-6 in magnitude swaps rows, or
// fails when none is left).
bool SolveNormal2(double n00, double n01, double n11, TQVector2Dbl b0, TQVector2Dbl b1, TQVector2Dbl& x0,
                  TQVector2Dbl& x1)
{
    const double kPivot = 1e-6;
    double m00 = n00, m01 = n01, m10 = n01, m11 = n11;
    if (fabs(m00) < kPivot) {
        if (fabs(m10) < kPivot) return false;
        double s = m00;
        m00 = m10;
        m10 = s;
        s = m01;
        m01 = m11;
        m11 = s;
        const TQVector2Dbl r = b0;
        b0 = b1;
        b1 = r;
    }
    const double f = m10 / m00;
    m11 -= f * m01;
    b1 = b1.Subtract(b0.Scale(f));
    if (fabs(m11) < kPivot) return false;
    x1 = b1.Divide(m11);
    x0 = b0.Subtract(x1.Scale(m01)).Divide(m00);
    return true;
}

// The fit's two passes over the points. Both do, per point, exactly the
// IEEE double operations of the plain form (GetBernsteinWeights and
// GetBezierNewtonStep, in the same order, never fused), and add into each
// sum point after point in index order, so the fit gives the same bits
// with or without the two-lane form; the two-lane form only computes two
// points' terms side by side.
struct FitSums {
    double n00 = 0.0, n01 = 0.0, n11 = 0.0;
    TQVector2Dbl b0, b1;
};

inline void AddFitTerms(const TQVector2Dbl& point, double ti, const TQVector2Dbl& p0, const TQVector2Dbl& p3,
                        FitSums& sums)
{
    double w[4];
    GetBernsteinWeights(ti, w);
    const double rx = point.x - w[0] * p0.x - w[3] * p3.x;
    const double ry = point.y - w[0] * p0.y - w[3] * p3.y;
    sums.n00 += w[1] * w[1];
    sums.n01 += w[1] * w[2];
    sums.n11 += w[2] * w[2];
    sums.b0.x += w[1] * rx;
    sums.b0.y += w[1] * ry;
    sums.b1.x += w[2] * rx;
    sums.b1.y += w[2] * ry;
}

// One Newton step of t toward the curve point nearest point; the distance
// before the step is answered.
inline double StepFitParameter(const TQVector2Dbl& point, double& ti, const TQVector2Dbl& p0, const TQVector2Dbl& p1,
                               const TQVector2Dbl& p2, const TQVector2Dbl& p3)
{
    double distance = 0.0;
    const double step = GetBezierNewtonStep(p0, p1, p2, p3, point, ti, &distance);
    ti -= step;
    return distance;
}

#if defined(__SSE2__)

// Lane k of the result: lane k of a op lane k of b, as the scalar code.
inline __m128d Mul(__m128d a, __m128d b) { return _mm_mul_pd(a, b); }
inline __m128d Add(__m128d a, __m128d b) { return _mm_add_pd(a, b); }
inline __m128d Sub(__m128d a, __m128d b) { return _mm_sub_pd(a, b); }
inline __m128d Splat(double v) { return _mm_set1_pd(v); }

// sum + lane 0, then + lane 1.
inline double AddLanes(double sum, __m128d v)
{
    double lanes[2];
    _mm_storeu_pd(lanes, v);
    sum += lanes[0];
    sum += lanes[1];
    return sum;
}

// x and y of two consecutive points as two lane pairs.
inline void LoadPoints(const TQVector2Dbl* p, __m128d& x, __m128d& y)
{
    const __m128d a = _mm_set_pd(p[0].y, p[0].x);
    const __m128d b = _mm_set_pd(p[1].y, p[1].x);
    x = _mm_unpacklo_pd(a, b);
    y = _mm_unpackhi_pd(a, b);
}

// GetBernsteinWeights on two parameters.
inline void Weights2(__m128d t, __m128d w[4])
{
    const __m128d s = Sub(Splat(1.0), t);
    w[0] = Mul(Mul(s, s), s);
    w[1] = Mul(Mul(Mul(Splat(3.0), s), s), t);
    w[2] = Mul(Mul(Mul(Splat(3.0), s), t), t);
    w[3] = Mul(Mul(t, t), t);
}

// Combine on two parameters' weights for one coordinate.
inline __m128d Combine2(double c0, double c1, double c2, double c3, const __m128d w[4])
{
    return Add(Add(Add(Mul(Splat(c0), w[0]), Mul(Splat(c1), w[1])), Mul(Splat(c2), w[2])), Mul(Splat(c3), w[3]));
}

#endif

void GatherFitSums(const TQVector2Dbl* points, const double* t, int32_t inner, const TQVector2Dbl& p0,
                   const TQVector2Dbl& p3, FitSums& sums)
{
    int32_t i = 1;
#if defined(__SSE2__)
    for (; i + 1 <= inner; i += 2) {
        __m128d w[4];
        Weights2(_mm_loadu_pd(t + i), w);
        __m128d px, py;
        LoadPoints(points + i, px, py);
        const __m128d rx = Sub(Sub(px, Mul(w[0], Splat(p0.x))), Mul(w[3], Splat(p3.x)));
        const __m128d ry = Sub(Sub(py, Mul(w[0], Splat(p0.y))), Mul(w[3], Splat(p3.y)));
        sums.n00 = AddLanes(sums.n00, Mul(w[1], w[1]));
        sums.n01 = AddLanes(sums.n01, Mul(w[1], w[2]));
        sums.n11 = AddLanes(sums.n11, Mul(w[2], w[2]));
        sums.b0.x = AddLanes(sums.b0.x, Mul(w[1], rx));
        sums.b0.y = AddLanes(sums.b0.y, Mul(w[1], ry));
        sums.b1.x = AddLanes(sums.b1.x, Mul(w[2], rx));
        sums.b1.y = AddLanes(sums.b1.y, Mul(w[2], ry));
    }
#endif
    for (; i <= inner; ++i) AddFitTerms(points[i], t[i], p0, p3, sums);
}

// Steps every parameter once; the summed distances before the steps.
double StepFitParameters(const TQVector2Dbl* points, double* t, int32_t count, const TQVector2Dbl& p0,
                         const TQVector2Dbl& p1, const TQVector2Dbl& p2, const TQVector2Dbl& p3)
{
    double error = 0.0;
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128d epsilon = Splat(kEpsilon);
    const __m128d signBit = Splat(-0.0);
    for (; i + 1 < count; i += 2) {
        const __m128d ti = _mm_loadu_pd(t + i);
        __m128d w[4];
        Weights2(ti, w);
        // B(t) - point.
        __m128d px, py;
        LoadPoints(points + i, px, py);
        const __m128d dx = Sub(Combine2(p0.x, p1.x, p2.x, p3.x, w), px);
        const __m128d dy = Sub(Combine2(p0.y, p1.y, p2.y, p3.y, w), py);
        // B'(t).
        const __m128d t2 = Mul(ti, ti);
        __m128d f[4];
        f[0] = Sub(Add(Splat(-3.0), Mul(Splat(6.0), ti)), Mul(Splat(3.0), t2));
        f[1] = Add(Sub(Splat(3.0), Mul(Splat(12.0), ti)), Mul(Splat(9.0), t2));
        f[2] = Sub(Mul(Splat(6.0), ti), Mul(Splat(9.0), t2));
        f[3] = Mul(Splat(3.0), t2);
        const __m128d fx = Combine2(p0.x, p1.x, p2.x, p3.x, f);
        const __m128d fy = Combine2(p0.y, p1.y, p2.y, p3.y, f);
        // B''(t).
        __m128d g[4];
        g[0] = Sub(Splat(6.0), Mul(Splat(6.0), ti));
        g[1] = Sub(Mul(Splat(18.0), ti), Splat(12.0));
        g[2] = Sub(Splat(6.0), Mul(Splat(18.0), ti));
        g[3] = Mul(Splat(6.0), ti);
        const __m128d sx = Combine2(p0.x, p1.x, p2.x, p3.x, g);
        const __m128d sy = Combine2(p0.y, p1.y, p2.y, p3.y, g);

        const __m128d length = _mm_sqrt_pd(Add(Mul(dx, dx), Mul(dy, dy)));
        const __m128d distance = _mm_andnot_pd(_mm_cmplt_pd(length, epsilon), length);
        const __m128d denominator = Add(Add(Mul(fx, fx), Mul(fy, fy)), Add(Mul(dx, sx), Mul(dy, sy)));
        // A denominator below 1e-6 in magnitude steps by 0 (it is replaced
        // by 1 before dividing so that no lane divides by 0).
        const __m128d flat = _mm_cmplt_pd(_mm_andnot_pd(signBit, denominator), epsilon);
        const __m128d safe = _mm_or_pd(_mm_andnot_pd(flat, denominator), _mm_and_pd(flat, Splat(1.0)));
        const __m128d step = _mm_andnot_pd(flat, _mm_div_pd(Add(Mul(dx, fx), Mul(dy, fy)), safe));
        _mm_storeu_pd(t + i, Sub(ti, step));
        error = AddLanes(error, distance);
    }
#endif
    for (; i < count; ++i) error += StepFitParameter(points[i], t[i], p0, p1, p2, p3);
    return error;
}

bool SolveLeastSquares(const TQMatrixDbl& a, const TQMatrixDbl& r, TQMatrixDbl& solution)
{
    TQMatrixDbl transpose;
    transpose.SetTranspose(a);
    if (transpose.rows < 1) return false;
    TQMatrixDbl normal;
    normal.SetProduct(transpose, a);
    if (normal.rows < 1) return false;
    normal.Invert(nullptr);
    if (normal.rows < 1) return false;
    TQMatrixDbl projector;
    projector.SetProduct(normal, transpose);
    if (projector.rows < 1) return false;
    solution.SetProduct(projector, r);
    return solution.rows >= 1;
}

} // namespace

int32_t FitBezier(const TQVector2Dbl* points, int32_t count, const double* parameters, double tolerance,
                  TQVector2Dbl out[4])
{
    if (!points || count < 4) return 0;
    TQArray<double> t;
    if (!t.SetSize(count)) return 0;
    if (parameters) {
        for (int32_t i = 0; i < count; ++i) t[i] = parameters[i];
    } else {
        t[0] = 0.0;
        double total = 0.0;
        for (int32_t i = 1; i < count; ++i) {
            total += points[i].DistanceTo(points[i - 1]);
            t[i] = total;
        }
        if (total > 0.0) {
            for (int32_t i = 1; i < count - 1; ++i) t[i] /= total;
        } else {
            // All points coincide: no chord to measure; spread the
            // parameters evenly instead of dividing by a zero length.
            for (int32_t i = 1; i < count - 1; ++i) t[i] = static_cast<double>(i) / (count - 1);
        }
        t[count - 1] = 1.0;
    }

    const TQVector2Dbl& p0 = points[0];
    const TQVector2Dbl& p3 = points[count - 1];
    out[0] = p0;
    out[3] = p3;

    const int32_t inner = count - 2;

    bool written = false;
    double bestError = 0.0;
    for (int32_t iteration = 0; iteration < kMaxFitIterations; ++iteration) {
        // The least-squares system of the two inner points, its 2 x 2
        // normal equations gathered in one pass over the points (a long
        // freehand stroke fits thousands of points many times over).
        FitSums sums;
        GatherFitSums(points, t.GetData(), inner, p0, p3, sums);
        TQVector2Dbl p1, p2;
        if (!SolveNormal2(sums.n00, sums.n01, sums.n11, sums.b0, sums.b1, p1, p2)) break;

        const double error = StepFitParameters(points, t.GetData(), count, p0, p1, p2, p3);
        if (iteration > 0 && !(error < bestError)) break;
        out[1] = p1;
        out[2] = p2;
        written = true;
        bestError = error;
        if (bestError < inner * tolerance / 2.0) break;
    }
    if (!written) return 0;
    return (bestError < inner * tolerance) ? 1 : -1;
}

int32_t RefitBezierHandles(TQVector2Dbl segment[4], const TQVector2Dbl& handle1, const TQVector2Dbl& handle2,
                           double tolerance)
{
    const int32_t sampleCount = 11;
    const TQVector2Dbl p0 = segment[0];
    const TQVector2Dbl p3 = segment[3];
    TQVector2Dbl samples[sampleCount];
    double t[sampleCount];
    for (int32_t i = 0; i < sampleCount; ++i) {
        t[i] = i / 10.0;
        samples[i] = GetBezierPoint(segment[0], segment[1], segment[2], segment[3], t[i]);
    }
    samples[0] = p0;
    samples[sampleCount - 1] = p3;

    TQVector2Dbl u = handle1.Subtract(p0);
    TQVector2Dbl v = handle2.Subtract(p3);
    TQMatrixDbl a(sampleCount - 2, 2);
    TQMatrixDbl r(sampleCount - 2, 1);
    if (a.rows != sampleCount - 2 || r.rows != sampleCount - 2) return 0;
    TQMatrixDbl solution;

    bool written = false;
    double bestError = 0.0;
    for (int32_t iteration = 0; iteration < kMaxFitIterations; ++iteration) {
        const double uu = Dot(u, u);
        const double vv = Dot(v, v);
        const double uv = Dot(u, v);
        for (int32_t i = 1; i < sampleCount - 1; ++i) {
            double w[4];
            GetBernsteinWeights(t[i], w);
            a.At(i - 1, 0) = w[1] * w[1] * uu + w[1] * w[2] * uv;
            a.At(i - 1, 1) = w[2] * w[2] * vv + w[1] * w[2] * uv;
            const TQVector2Dbl rest(samples[i].x - (w[0] + w[1]) * p0.x - (w[2] + w[3]) * p3.x,
                                    samples[i].y - (w[0] + w[1]) * p0.y - (w[2] + w[3]) * p3.y);
            const TQVector2Dbl along(w[1] * u.x + w[2] * v.x, w[1] * u.y + w[2] * v.y);
            r.At(i - 1, 0) = Dot(rest, along);
        }
        if (!SolveLeastSquares(a, r, solution)) break;
        u = u.Scale(solution.At(0, 0));
        v = v.Scale(solution.At(1, 0));
        const TQVector2Dbl p1 = p0.Add(u);
        const TQVector2Dbl p2 = p3.Add(v);

        double error = 0.0;
        for (int32_t i = 0; i < sampleCount; ++i) {
            double distance = 0.0;
            const double step = GetBezierNewtonStep(p0, p1, p2, p3, samples[i], t[i], &distance);
            error += distance;
            t[i] -= step;
        }
        if (iteration > 0 && !(error < bestError)) break;
        segment[1] = p1;
        segment[2] = p2;
        written = true;
        bestError = error;
        if (!(bestError >= sampleCount * tolerance)) break;
    }
    if (!written) return 0;
    return (bestError < 2 * sampleCount * tolerance) ? 1 : -1;
}

// ---------------------------------------------------------------------------
// Curve on curve

namespace {

// SolveCoordinate's answer for a coordinate that is constant at the value
// (within the tolerance): every parameter reaches it.
const int32_t kAnyParameter = -1;

// Roots of a t^2 + b t + c = 0 (|a| not below 1e-6) in ascending order,
// with SolveCubic's conventions: a discriminant (of the monic form) within
// 1e-6 of 0 gives the double root once, one below -1e-6 none.
int32_t SolveQuadratic(double c, double roots[3], double a, double b)
{
    const double half = b / a / 2.0;
    const double q = c / a;
    const double discriminant = half * half - q;
    if (!(discriminant > -kEpsilon)) return 0;
    int32_t count = 0;
    if (discriminant < kEpsilon) {
        KeepRoot(roots, count, -half);
        return count;
    }
    // The root whose terms add, then the other from the product q, so that
    // neither loses digits to cancellation.
    const double root = sqrt(discriminant);
    const double first = half > 0.0 ? -half - root : -half + root;
    KeepRoot(roots, count, first);
    KeepRoot(roots, count, q / first);
    return count;
}

// Roots of the curve coordinate (power form) reaching value. SolveCubic
// gives nothing when the cubic term vanishes, as it does for straight
// segments with their handles at the thirds and for evenly spaced
// coordinates; those are solved as the quadratic or linear equation they
// are. A constant coordinate answers kAnyParameter when it equals the value
// within the tolerance, else no root.
int32_t SolveCoordinate(double c0, double c1, double c2, double c3, double value, double tolerance,
                        double roots[3])
{
    const double a3 = -c0 + 3.0 * c1 - 3.0 * c2 + c3;
    const double a2 = 3.0 * c0 - 6.0 * c1 + 3.0 * c2;
    const double a1 = 3.0 * c1 - 3.0 * c0;
    const double a0 = c0 - value;
    if (!(fabs(a3) < kEpsilon)) return SolveCubic(a0, roots, a3, a2, a1);
    if (!(fabs(a2) < kEpsilon)) return SolveQuadratic(a0, roots, a2, a1);
    if (!(fabs(a1) < kEpsilon)) {
        roots[0] = -a0 / a1;
        return 1;
    }
    return fabs(a0) < tolerance ? kAnyParameter : 0;
}

bool IsInsideParameter(double t)
{
    return t > -1e-6 && t < 1.000001;
}

// The curve parameter at which it passes through point: the mean of the x
// and the y root (both inside the curve) that lie closest together. When
// one coordinate of the curve is constant at the point's, the first inside
// root of the other decides alone (0 when both are).
bool FindParameter(const TQVector2Dbl curve[4], const TQVector2Dbl& point, double tolerance, double& out)
{
    double xRoots[3];
    double yRoots[3];
    const int32_t xCount =
        SolveCoordinate(curve[0].x, curve[1].x, curve[2].x, curve[3].x, point.x, tolerance, xRoots);
    const int32_t yCount =
        SolveCoordinate(curve[0].y, curve[1].y, curve[2].y, curve[3].y, point.y, tolerance, yRoots);
    bool found = false;
    if (xCount == kAnyParameter || yCount == kAnyParameter) {
        const double* roots = xCount == kAnyParameter ? yRoots : xRoots;
        const int32_t count = xCount == kAnyParameter ? yCount : xCount;
        if (count == kAnyParameter) {
            out = 0.0;
            found = true;
        }
        for (int32_t i = 0; i < count && !found; ++i) {
            if (!IsInsideParameter(roots[i])) continue;
            out = roots[i];
            found = true;
        }
    } else {
        double bestDifference = 0.0;
        for (int32_t i = 0; i < xCount; ++i) {
            if (!IsInsideParameter(xRoots[i])) continue;
            for (int32_t j = 0; j < yCount; ++j) {
                if (!IsInsideParameter(yRoots[j])) continue;
                const double difference = fabs(xRoots[i] - yRoots[j]);
                if (!found || difference < bestDifference) {
                    found = true;
                    bestDifference = difference;
                    out = (xRoots[i] + yRoots[j]) / 2.0;
                }
            }
        }
    }
    if (!found) return false;
    if (out < kEpsilon) out = 0.0;
    if (out > 0.999999) out = 1.0;
    return true;
}

} // namespace

bool IsBezierOnBezier(const TQVector2Dbl curve[4], const TQVector2Dbl candidate[4], double tolerance)
{
    double start = 0.0;
    double end = 0.0;
    if (!FindParameter(curve, candidate[0], tolerance, start) || !FindParameter(curve, candidate[3], tolerance, end))
        return false;
    bool reversed = false;
    if (end < start) {
        const double swap = start;
        start = end;
        end = swap;
        reversed = true;
    }
    TQVector2Dbl parts[10];
    SplitBezierTwice(curve[0], curve[1], curve[2], curve[3], start, end, parts);
    for (int32_t i = 0; i < 4; ++i) {
        const TQVector2Dbl& mine = parts[3 + i];
        const TQVector2Dbl& theirs = candidate[reversed ? 3 - i : i];
        if (!(fabs(mine.x - theirs.x) < tolerance) || !(fabs(mine.y - theirs.y) < tolerance)) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Polyline split points

bool GetPolylineSplitPoints(TQArray<int>& indexes, int32_t count, double tolerance, const TQVector2Dbl* points)
{
    indexes.SetSize(0);
    if (count < 2 || !points) return false;

    // Ranges still to search, as (first, last) pairs: an explicit stack in
    // place of recursion, so long strokes cannot exhaust the thread's stack.
    TQArray<int32_t> pending;
    if (pending.Add(0) < 0 || pending.Add(count - 1) < 0) return false;
    while (pending.GetCount() >= 2) {
        const int32_t n = pending.GetCount();
        const int32_t first = pending[n - 2];
        const int32_t last = pending[n - 1];
        pending.RemoveAt(n - 2, 2);
        if (last - first + 1 < 3) continue;

        TQLine2Dbl chord;
        chord.SetThroughPoints(points[first], points[last], kEpsilon);
        double sum = 0.0;
        double farthestDistance = -1.0;
        int32_t farthest = -1;
        for (int32_t i = first + 1; i <= last - 1; ++i) {
            const double distance = points[i].DistanceToLine(chord, false);
            sum += distance;
            if (distance > farthestDistance) {
                farthestDistance = distance;
                farthest = i;
            }
        }
        if (farthest < 0 || sum <= (last - first + 1) * tolerance) continue;
        if (indexes.InsertSorted(farthest) < 0) return false;
        if (pending.Add(first) < 0 || pending.Add(farthest) < 0) return false;
        if (pending.Add(farthest) < 0 || pending.Add(last) < 0) return false;
    }
    if (indexes.InsertSorted(0) < 0 || indexes.InsertSorted(count - 1) < 0) return false;
    return true;
}
