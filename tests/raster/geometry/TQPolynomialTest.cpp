#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "raster/geometry/TQPolynomial.h"

namespace {

const TQVector2Dbl kCurve[4] = {TQVector2Dbl(0, 0), TQVector2Dbl(10, 40), TQVector2Dbl(50, -20), TQVector2Dbl(60, 30)};

TQVector2Dbl CurveAt(const TQVector2Dbl c[4], double t)
{
    return GetBezierPoint(c[0], c[1], c[2], c[3], t);
}

void ExpectNear(const TQVector2Dbl& a, const TQVector2Dbl& b, double tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
}

bool IsFinite(const TQVector2Dbl& p)
{
    return isfinite(p.x) && isfinite(p.y);
}

// Distance from p to the curve: the nearest of many samples, refined by
// Newton steps.
double DistanceToCurve(const TQVector2Dbl c[4], const TQVector2Dbl& p)
{
    double bestT = 0.0, best = 1e300;
    for (int32_t i = 0; i <= 200; ++i) {
        const double d = CurveAt(c, i / 200.0).DistanceTo(p);
        if (d < best) {
            best = d;
            bestT = i / 200.0;
        }
    }
    for (int32_t i = 0; i < 10; ++i) bestT -= GetBezierNewtonStep(c[0], c[1], c[2], c[3], p, bestT, nullptr);
    return fmin(best, CurveAt(c, bestT).DistanceTo(p));
}

} // namespace

TEST(SolveCubic, RootCounts)
{
    struct Case {
        double a, b, c, d;
        int32_t count;
        double roots[3];
    } cases[] = {
        {1, -6, 11, -6, 3, {1, 2, 3}},   // three distinct roots, ascending
        {2, -12, 22, -12, 3, {1, 2, 3}}, // scaled
        {1, 0, -3, 2, 2, {-2, 1}},       // (x - 1)^2 (x + 2): the double root once
        {1, 0, 0, 0, 1, {0}},            // x^3
        {1, 0, 0, -8, 1, {2}},           // one real root, two complex
        {-1, 0, -1, 10, 1, {2}},         // negative cubic coefficient
        {1e-7, 1, 1, 1, 0, {}},          // not a cubic
    };
    for (const Case& c : cases) {
        double roots[3] = {0, 0, 0};
        ASSERT_EQ(SolveCubic(c.d, roots, c.a, c.b, c.c), c.count) << c.a << " " << c.b << " " << c.c << " " << c.d;
        for (int32_t i = 0; i < c.count; ++i) EXPECT_NEAR(roots[i], c.roots[i], 1e-6) << i;
    }
}

TEST(TQPolynomial, FindRoot)
{
    const double square[3] = {-2, 0, 1};
    TQPolynomial p(2, square);
    EXPECT_NEAR(p.FindRoot(1.0, 1e-9), 1.4142135623730951, 1e-12);
    EXPECT_NEAR(p.FindRoot(-3.0, 1e-9), -1.4142135623730951, 1e-12);
    // A zero derivative at the start answers the start.
    EXPECT_EQ(p.FindRoot(0.0, 1e-9), 0.0);

    const double constant[1] = {5};
    TQPolynomial c(0, constant);
    EXPECT_EQ(c.FindRoot(3.25, 1e-9), 3.25);

    const double line[2] = {-3, 2};
    TQPolynomial l(1, line);
    EXPECT_DOUBLE_EQ(l.FindRoot(100.0, 1e-12), 1.5);

    TQPolynomial empty(-1);
    EXPECT_EQ(empty.FindRoot(7.0, 1e-9), 7.0);
}

TEST(Bezier, PointsWeightsAndLength)
{
    double w[4];
    GetBernsteinWeights(0.5, w);
    EXPECT_DOUBLE_EQ(w[0], 0.125);
    EXPECT_DOUBLE_EQ(w[1], 0.375);
    EXPECT_DOUBLE_EQ(w[2], 0.375);
    EXPECT_DOUBLE_EQ(w[3], 0.125);

    const TQVector2Dbl p0(0, 0), p1(1, 0), p2(2, 0), p3(3, 0);
    EXPECT_NEAR(GetBezierLength(p0, p1, p2, p3, 1.0), 3.0, 1e-12);
    EXPECT_NEAR(GetBezierLength(p0, p1, p2, p3, 0.5), 1.5, 1e-12);
    EXPECT_NEAR(IntegrateBezierSpeed(p0, p1, p2, p3, 0.25, 0.75), 1.5, 1e-12);
    EXPECT_DOUBLE_EQ(GetBezierSpeed(p0, p1, p2, p3, 0.3), 3.0);

    // A quarter circle of radius 100 with the usual handle factor.
    const double k = 0.5522847498 * 100;
    const double quarter =
        GetBezierLength(TQVector2Dbl(100, 0), TQVector2Dbl(100, k), TQVector2Dbl(k, 100), TQVector2Dbl(0, 100), 1.0);
    EXPECT_NEAR(quarter, 3.141592653589793 * 50, 0.05);

    // A curve without speed: length 0, Newton step 0, no NaN.
    const TQVector2Dbl q(4, 4);
    EXPECT_EQ(GetBezierLength(q, q, q, q, 1.0), 0.0);
    double distance = -1.0;
    EXPECT_EQ(GetBezierNewtonStep(q, q, q, q, TQVector2Dbl(7, 8), 0.5, &distance), 0.0);
    EXPECT_DOUBLE_EQ(distance, 5.0);
}

TEST(Bezier, NewtonStepFollowsTheSecondDerivative)
{
    // (d . B') / (B' . B' + d . B'') for kCurve and the point (20, 30),
    // worked out by hand in fractions: B''(0) = (180, -600), B''(1/4) =
    // (90, -285), B''(1) = (-180, 660), so every coefficient of the second
    // derivative counts.
    const struct {
        double t;
        double step;
        double distance;
    } cases[] = {
        {0.0, -14.0 / 99.0, 36.05551275463989},
        {0.25, -439.0 / 5364.0, 17.32966770634971},
        {1.0, 2.0 / 27.0, 40.0},
    };
    for (const auto& c : cases) {
        double distance = -1.0;
        EXPECT_NEAR(c.step, GetBezierNewtonStep(kCurve[0], kCurve[1], kCurve[2], kCurve[3], TQVector2Dbl(20, 30), c.t,
                                                &distance),
                    1e-12)
            << c.t;
        EXPECT_NEAR(c.distance, distance, 1e-9) << c.t;
    }
}

TEST(Bezier, SplitBezier)
{
    TQVector2Dbl parts[7];
    SplitBezier(kCurve[0], kCurve[1], kCurve[2], kCurve[3], 0.3, parts);
    ExpectNear(parts[0], kCurve[0], 0);
    ExpectNear(parts[6], kCurve[3], 0);
    ExpectNear(parts[3], CurveAt(kCurve, 0.3), 1e-12);
    // Each half traces its part of the curve.
    for (double u : {0.0, 0.25, 0.5, 0.8, 1.0}) {
        ExpectNear(GetBezierPoint(parts[0], parts[1], parts[2], parts[3], u), CurveAt(kCurve, 0.3 * u), 1e-9);
        ExpectNear(GetBezierPoint(parts[3], parts[4], parts[5], parts[6], u), CurveAt(kCurve, 0.3 + 0.7 * u), 1e-9);
    }
}

TEST(Bezier, SplitBezierTwice)
{
    TQVector2Dbl parts[10];
    SplitBezierTwice(kCurve[0], kCurve[1], kCurve[2], kCurve[3], 0.3, 0.7, parts);
    ExpectNear(GetBezierPoint(parts[3], parts[4], parts[5], parts[6], 0.5), CurveAt(kCurve, 0.5), 1e-9);
    ExpectNear(parts[3], CurveAt(kCurve, 0.3), 1e-9);
    ExpectNear(parts[6], CurveAt(kCurve, 0.7), 1e-9);
    ExpectNear(GetBezierPoint(parts[6], parts[7], parts[8], parts[9], 0.5), CurveAt(kCurve, 0.85), 1e-9);

    // Both parameters at the end: the last two parts shrink onto P3.
    SplitBezierTwice(kCurve[0], kCurve[1], kCurve[2], kCurve[3], 1.0, 1.0, parts);
    for (const TQVector2Dbl& p : parts) EXPECT_TRUE(IsFinite(p));
    ExpectNear(parts[6], kCurve[3], 1e-12);
}

TEST(Bezier, MoveBezierPoint)
{
    const TQVector2Dbl p0(0, 0), p1(10, 20), p2(30, 20), p3(40, 0);
    TQVector2Dbl out[4];
    ASSERT_TRUE(MoveBezierPoint(p0, p1, p2, p3, 0.5, TQVector2Dbl(0, 3), out));
    ExpectNear(out[0], p0, 0);
    ExpectNear(out[3], p3, 0);
    ExpectNear(out[1], TQVector2Dbl(10, 24), 1e-12);
    ExpectNear(out[2], TQVector2Dbl(30, 24), 1e-12);
    ExpectNear(GetBezierPoint(out[0], out[1], out[2], out[3], 0.5), GetBezierPoint(p0, p1, p2, p3, 0.5).Add({0, 3}),
               1e-12);

    // Off the middle the nearer inner point takes the larger share, and
    // B(t) still moves by exactly the offset.
    for (double t : {0.1, 0.3, 0.7, 0.95}) {
        ASSERT_TRUE(MoveBezierPoint(p0, p1, p2, p3, t, TQVector2Dbl(5, -2), out));
        ExpectNear(GetBezierPoint(out[0], out[1], out[2], out[3], t), GetBezierPoint(p0, p1, p2, p3, t).Add({5, -2}),
                   1e-9);
        const double move1 = out[1].DistanceTo(p1);
        const double move2 = out[2].DistanceTo(p2);
        if (t < 0.5)
            EXPECT_GT(move1, move2) << t;
        else
            EXPECT_GT(move2, move1) << t;
    }

    for (double t : {0.0, 5e-7, 0.9999995, 1.0}) {
        EXPECT_FALSE(MoveBezierPoint(p0, p1, p2, p3, t, TQVector2Dbl(1, 1), out)) << t;
        ExpectNear(out[1], p1, 0);
        ExpectNear(out[2], p2, 0);
    }
}

TEST(FitBezier, TooFewPoints)
{
    const TQVector2Dbl points[3] = {TQVector2Dbl(0, 0), TQVector2Dbl(1, 1), TQVector2Dbl(2, 0)};
    TQVector2Dbl out[4] = {TQVector2Dbl(9, 9), TQVector2Dbl(9, 9), TQVector2Dbl(9, 9), TQVector2Dbl(9, 9)};
    EXPECT_EQ(FitBezier(points, 3, nullptr, 1.0, out), 0);
    ExpectNear(out[0], TQVector2Dbl(9, 9), 0);
}

TEST(FitBezier, SampledCubicsFitWithinTolerance)
{
    const TQVector2Dbl curves[][4] = {
        {{0, 0}, {10, 40}, {50, -20}, {60, 30}},
        {{0, 0}, {30, 0}, {60, 30}, {60, 60}},
        {{100, 100}, {80, 150}, {20, 150}, {0, 100}},
    };
    const double tolerance = 0.05;
    for (const auto& curve : curves) {
        // Samples at uneven parameters, so chord lengths start off wrong.
        std::vector<TQVector2Dbl> samples;
        for (int32_t i = 0; i <= 24; ++i) {
            const double u = i / 24.0;
            samples.push_back(CurveAt(curve, u * u * (3 - 2 * u)));
        }
        const int32_t n = static_cast<int32_t>(samples.size());
        TQVector2Dbl out[4];
        ASSERT_EQ(FitBezier(samples.data(), n, nullptr, tolerance, out), 1);
        ExpectNear(out[0], samples.front(), 0);
        ExpectNear(out[3], samples.back(), 0);
        // The fit's measure: the summed distance of the points.
        double sum = 0.0;
        for (const TQVector2Dbl& p : samples) sum += DistanceToCurve(out, p);
        EXPECT_LT(sum, (n - 2) * tolerance);
    }
}

TEST(FitBezier, ExactParametersRecoverTheCurve)
{
    std::vector<TQVector2Dbl> samples;
    std::vector<double> parameters;
    for (int32_t i = 0; i <= 10; ++i) {
        parameters.push_back(i / 10.0);
        samples.push_back(CurveAt(kCurve, i / 10.0));
    }
    TQVector2Dbl out[4];
    ASSERT_EQ(FitBezier(samples.data(), 11, parameters.data(), 0.01, out), 1);
    ExpectNear(out[1], kCurve[1], 1e-6);
    ExpectNear(out[2], kCurve[2], 1e-6);
}

// Coincident points have no chord length to divide by: the fitter must
// not hand out NaN.
TEST(FitBezier, CoincidentPointsStayFinite)
{
    const TQVector2Dbl same[5] = {{3, 4}, {3, 4}, {3, 4}, {3, 4}, {3, 4}};
    TQVector2Dbl out[4] = {};
    const int32_t result = FitBezier(same, 5, nullptr, 1.0, out);
    EXPECT_EQ(result, 1);
    for (const TQVector2Dbl& p : out) {
        EXPECT_TRUE(IsFinite(p));
        ExpectNear(p, TQVector2Dbl(3, 4), 1e-9);
    }

    // Repeated points inside a stroke: equal parameters, a singular system
    // (nothing fitted), still nothing but finite numbers.
    const TQVector2Dbl repeated[6] = {{0, 0}, {0, 0}, {10, 5}, {10, 5}, {20, 0}, {20, 0}};
    TQVector2Dbl out2[4] = {};
    EXPECT_EQ(FitBezier(repeated, 6, nullptr, 1.0, out2), 0);
    for (const TQVector2Dbl& p : out2) EXPECT_TRUE(IsFinite(p));
    const TQVector2Dbl doubled[7] = {{0, 0}, {0, 0}, {5, 4}, {10, 5}, {10, 5}, {15, 4}, {20, 0}};
    TQVector2Dbl out3[4] = {};
    EXPECT_NE(FitBezier(doubled, 7, nullptr, 1.0, out3), 0);
    for (const TQVector2Dbl& p : out3) EXPECT_TRUE(IsFinite(p));
}

// The fit as a plain loop, one point after the other, through the public
// per-point functions: the fitter's two-lane passes must give these bits.
int32_t PlainFitBezier(const TQVector2Dbl* points, int32_t count, const double* parameters, double tolerance,
                       TQVector2Dbl out[4])
{
    std::vector<double> t(count);
    double total = 0.0;
    for (int32_t i = 1; i < count; ++i) {
        total += points[i].DistanceTo(points[i - 1]);
        t[i] = total;
    }
    for (int32_t i = 1; i < count - 1; ++i) t[i] = parameters ? parameters[i] : t[i] / total;
    t[0] = parameters ? parameters[0] : 0.0;
    t[count - 1] = parameters ? parameters[count - 1] : 1.0;
    const TQVector2Dbl p0 = points[0], p3 = points[count - 1];
    out[0] = p0;
    out[3] = p3;
    const int32_t inner = count - 2;
    bool written = false;
    double bestError = 0.0;
    for (int32_t iteration = 0; iteration < 100; ++iteration) {
        double n00 = 0.0, n01 = 0.0, n11 = 0.0, b0x = 0.0, b0y = 0.0, b1x = 0.0, b1y = 0.0;
        for (int32_t i = 1; i <= inner; ++i) {
            double w[4];
            GetBernsteinWeights(t[i], w);
            const double rx = points[i].x - w[0] * p0.x - w[3] * p3.x;
            const double ry = points[i].y - w[0] * p0.y - w[3] * p3.y;
            n00 += w[1] * w[1];
            n01 += w[1] * w[2];
            n11 += w[2] * w[2];
            b0x += w[1] * rx;
            b0y += w[1] * ry;
            b1x += w[2] * rx;
            b1y += w[2] * ry;
        }
        // The strokes below keep the first pivot well away from 0.
        if (fabs(n00) < 1e-6) return -9;
        const double f = n01 / n00;
        const double m11 = n11 - f * n01;
        if (fabs(m11) < 1e-6) break;
        const TQVector2Dbl p2 = TQVector2Dbl(b1x - b0x * f, b1y - b0y * f).Divide(m11);
        const TQVector2Dbl p1 = TQVector2Dbl(b0x - p2.x * n01, b0y - p2.y * n01).Divide(n00);
        double error = 0.0;
        for (int32_t i = 0; i < count; ++i) {
            double distance = 0.0;
            t[i] -= GetBezierNewtonStep(p0, p1, p2, p3, points[i], t[i], &distance);
            error += distance;
        }
        if (iteration > 0 && !(error < bestError)) break;
        out[1] = p1;
        out[2] = p2;
        written = true;
        bestError = error;
        if (bestError < inner * tolerance / 2.0) break;
    }
    if (!written) return 0;
    return bestError < inner * tolerance ? 1 : -1;
}

// Seeded wobbly strokes of even and odd lengths (the two-lane passes end
// with a single point on odd counts), with chord-length and with given
// parameters, fitted to a loose and a tight tolerance: same result, same
// bits as the plain loop.
TEST(FitBezier, SameBitsAsThePlainPointLoop)
{
    uint32_t seed = 12345u;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) & 0xffff) / 65536.0;
    };
    int32_t checked = 0;
    for (int32_t count : {4, 5, 6, 7, 33, 100, 257, 1001}) {
        for (int32_t shape = 0; shape < 3; ++shape) {
            std::vector<TQVector2Dbl> points(count);
            std::vector<double> parameters(count);
            for (int32_t i = 0; i < count; ++i) {
                const double u = static_cast<double>(i) / (count - 1);
                points[i] = TQVector2Dbl(300.0 * u + 40.0 * cos(u * (3 + shape * 4)) + next() - 0.5,
                                         80.0 * sin(u * (2 + shape * 5)) + next() - 0.5);
                parameters[i] = u;
            }
            const double* const givens[2] = {nullptr, parameters.data()};
            for (const double* given : givens) {
                for (double tolerance : {2.0, 0.05}) {
                    TQVector2Dbl fast[4], plain[4];
                    const int32_t result = FitBezier(points.data(), count, given, tolerance, fast);
                    ASSERT_EQ(result, PlainFitBezier(points.data(), count, given, tolerance, plain)) << count;
                    if (result == 0) continue;
                    for (int32_t k = 0; k < 4; ++k) {
                        EXPECT_EQ(memcmp(&fast[k], &plain[k], sizeof(TQVector2Dbl)), 0) << count << " " << k;
                    }
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 0);
}

TEST(RefitBezierHandles, KeepsDirectionsAndFindsLengths)
{
    const TQVector2Dbl original[4] = {{0, 0}, {30, 40}, {70, 40}, {100, 0}};
    TQVector2Dbl segment[4] = {original[0], original[1], original[2], original[3]};
    // Handle points along the same directions, at other distances.
    const TQVector2Dbl handle1(60, 80);
    const TQVector2Dbl handle2(85, 20);
    ASSERT_EQ(RefitBezierHandles(segment, handle1, handle2, 0.01), 1);
    ExpectNear(segment[0], original[0], 0);
    ExpectNear(segment[3], original[3], 0);
    ExpectNear(segment[1], original[1], 1e-3);
    ExpectNear(segment[2], original[2], 1e-3);

    // Directions that cannot follow the shape: not within the tolerance,
    // but the handles still point along the given directions.
    TQVector2Dbl bent[4] = {original[0], original[1], original[2], original[3]};
    const int32_t result = RefitBezierHandles(bent, TQVector2Dbl(10, -10), TQVector2Dbl(90, -10), 0.01);
    EXPECT_NE(result, 1);
    if (result == -1) {
        EXPECT_NEAR(bent[1].x + bent[1].y, 0.0, 1e-9);
        EXPECT_NEAR((bent[2].x - 100) - bent[2].y, 0.0, 1e-9);
    }
}

TEST(IsBezierOnBezier, MiddleThirdInBothDirections)
{
    TQVector2Dbl parts[10];
    SplitBezierTwice(kCurve[0], kCurve[1], kCurve[2], kCurve[3], 1.0 / 3, 2.0 / 3, parts);
    const TQVector2Dbl middle[4] = {parts[3], parts[4], parts[5], parts[6]};
    const TQVector2Dbl reversed[4] = {parts[6], parts[5], parts[4], parts[3]};
    EXPECT_TRUE(IsBezierOnBezier(kCurve, middle, 1e-3));
    EXPECT_TRUE(IsBezierOnBezier(kCurve, reversed, 1e-3));
    EXPECT_TRUE(IsBezierOnBezier(kCurve, kCurve, 1e-3));

    TQVector2Dbl moved[4] = {middle[0], middle[1].Add({0.5, 0}), middle[2], middle[3]};
    EXPECT_FALSE(IsBezierOnBezier(kCurve, moved, 1e-3));
    const TQVector2Dbl away[4] = {{200, 200}, {210, 210}, {220, 200}, {230, 210}};
    EXPECT_FALSE(IsBezierOnBezier(kCurve, away, 1e-3));
}

// Curves whose coordinates have no cubic term (straight segments with the
// handles at the thirds, evenly spaced controls) or are constant (horizontal
// and vertical edges, as rectangles give): the parameters come from the
// quadratic or linear equation, and a constant coordinate equal to the
// point's accepts any parameter, the other axis deciding.
TEST(IsBezierOnBezier, CoordinatesWithoutCubicTermOrConstant)
{
    struct Case {
        const char* name;
        TQVector2Dbl curve[4];
    } cases[] = {
        {"arc with evenly spaced x", {{0, 0}, {10, 20}, {20, 20}, {30, 0}}},
        {"horizontal, handles at the thirds", {{0, 5}, {10, 5}, {20, 5}, {30, 5}}},
        {"vertical, handles at the thirds, upwards", {{7, 30}, {7, 20}, {7, 10}, {7, 0}}},
        {"horizontal, handles on the end points", {{0, 0}, {0, 0}, {100, 0}, {100, 0}}},
        {"vertical, handles uneven", {{-3, 0}, {-3, 5}, {-3, 25}, {-3, 40}}},
        {"diagonal, handles at the thirds", {{0, 0}, {10, 10}, {20, 20}, {30, 30}}},
    };
    // 0.5 starts the arc's part at its apex, where y has a double root.
    const double spans[][2] = {{0.25, 0.75}, {0.0, 0.5}, {0.4, 1.0}, {0.1, 0.2}, {0.5, 1.0}};
    for (const Case& c : cases) {
        const TQVector2Dbl* k = c.curve;
        EXPECT_TRUE(IsBezierOnBezier(k, k, 1e-3)) << c.name;
        for (const auto& span : spans) {
            TQVector2Dbl parts[10];
            SplitBezierTwice(k[0], k[1], k[2], k[3], span[0], span[1], parts);
            const TQVector2Dbl part[4] = {parts[3], parts[4], parts[5], parts[6]};
            const TQVector2Dbl reversed[4] = {parts[6], parts[5], parts[4], parts[3]};
            EXPECT_TRUE(IsBezierOnBezier(k, part, 1e-3)) << c.name << " " << span[0] << ".." << span[1];
            EXPECT_TRUE(IsBezierOnBezier(k, reversed, 1e-3)) << c.name << " " << span[0] << ".." << span[1];
            // Off the curve by more than the tolerance, sideways or along.
            const TQVector2Dbl sideways[4] = {part[0].Add({0.01, -0.01}), part[1].Add({0.01, -0.01}),
                                              part[2].Add({0.01, -0.01}), part[3].Add({0.01, -0.01})};
            EXPECT_FALSE(IsBezierOnBezier(k, sideways, 1e-3)) << c.name << " " << span[0] << ".." << span[1];
            const TQVector2Dbl bentHandle[4] = {part[0], part[1].Add({0.5, -0.5}), part[2], part[3]};
            EXPECT_FALSE(IsBezierOnBezier(k, bentHandle, 1e-3)) << c.name << " " << span[0] << ".." << span[1];
        }
    }
    // Past the end of a horizontal edge.
    const TQVector2Dbl edge[4] = {{0, 5}, {10, 5}, {20, 5}, {30, 5}};
    const TQVector2Dbl beyond[4] = {{20, 5}, {26.6667, 5}, {33.3333, 5}, {40, 5}};
    EXPECT_FALSE(IsBezierOnBezier(edge, beyond, 1e-3));
    // A curve shrunk to a point lies on itself.
    const TQVector2Dbl dot[4] = {{4, 4}, {4, 4}, {4, 4}, {4, 4}};
    EXPECT_TRUE(IsBezierOnBezier(dot, dot, 1e-3));
    EXPECT_FALSE(IsBezierOnBezier(edge, dot, 1e-3));
}

TEST(GetPolylineSplitPoints, Cases)
{
    TQArray<int> indexes;
    const TQVector2Dbl two[2] = {{0, 0}, {5, 5}};
    ASSERT_TRUE(GetPolylineSplitPoints(indexes, 2, 1.0, two));
    ASSERT_EQ(indexes.GetCount(), 2);
    EXPECT_EQ(indexes[0], 0);
    EXPECT_EQ(indexes[1], 1);
    EXPECT_FALSE(GetPolylineSplitPoints(indexes, 1, 1.0, two));
    EXPECT_EQ(indexes.GetCount(), 0);

    struct Case {
        std::vector<TQVector2Dbl> points;
        double tolerance;
        std::vector<int> expected;
    } cases[] = {
        // A straight run keeps its ends only.
        {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, 0.1, {0, 4}},
        // Three points: the one inner point takes part in the test.
        {{{0, 0}, {5, 5}, {10, 0}}, 1.0, {0, 1, 2}},
        {{{0, 0}, {5, 0.5}, {10, 0}}, 1.0, {0, 2}},
        // The farthest point is the last inner one.
        {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 6}, {5, 0}}, 0.5, {0, 3, 4, 5}},
        // An L: split at the corner.
        {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}}, 0.1, {0, 3, 6}},
        // Ends that coincide give no chord: no split.
        {{{0, 0}, {5, 5}, {10, 0}, {0, 0}}, 0.1, {0, 3}},
    };
    for (const Case& c : cases) {
        const int32_t n = static_cast<int32_t>(c.points.size());
        ASSERT_TRUE(GetPolylineSplitPoints(indexes, n, c.tolerance, c.points.data()));
        ASSERT_EQ(indexes.GetCount(), static_cast<int32_t>(c.expected.size())) << n;
        for (int32_t i = 0; i < indexes.GetCount(); ++i) EXPECT_EQ(indexes[i], c.expected[i]) << n << " " << i;
    }
}
