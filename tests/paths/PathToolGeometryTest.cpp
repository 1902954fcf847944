// The path creation tools' geometry: the free-line fit with its pressure
// profiles, the shape points, the smoothing of nearly smooth corners and
// the snapping and picking rules.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "paths/PathToolGeometry.h"
#include "raster/geometry/TQPolynomial.h"

namespace {

const double kPi = 3.14159265358979323846;

std::vector<PathStrokeSample> Trail(int32_t n, double (*y)(double), double (*pressure)(double))
{
    std::vector<PathStrokeSample> out(n);
    for (int32_t i = 0; i < n; ++i) {
        const double x = i * 2.0;
        out[i].position = TQVector2Dbl(10.0 + x, 100.0 + y(x));
        out[i].pressure = pressure(static_cast<double>(i) / (n - 1));
    }
    return out;
}

double Wave(double x)
{
    return 40.0 * sin(x / 40.0);
}

double Flat(double)
{
    return 0.0;
}

double FullPressure(double)
{
    return 1.0;
}

double RampPressure(double t)
{
    return 0.2 + 0.8 * t;
}

// The distances of the trail's samples from the fitted curve (sampled
// finely): the largest and the mean. The fit keeps the mean distance of the
// smoothed trail below its tolerance of 1.
std::vector<double> Deviations(const std::vector<PathStrokeSample>& trail, const FreePathFit& fit)
{
    std::vector<TQVector2Dbl> curve;
    for (int32_t i = 0; i + 1 < fit.points.GetCount(); ++i) {
        const FreePathPoint& a = fit.points[i];
        const FreePathPoint& b = fit.points[i + 1];
        for (int32_t k = 0; k <= 200; ++k) {
            curve.push_back(GetBezierPoint(a.anchor, a.nextHandle, b.prevHandle, b.anchor, k / 200.0));
        }
    }
    std::vector<double> out;
    for (const PathStrokeSample& s : trail) {
        double best = 1e300;
        for (const TQVector2Dbl& c : curve) best = fmin(best, s.position.DistanceTo(c));
        out.push_back(best);
    }
    return out;
}

double WorstDeviation(const std::vector<PathStrokeSample>& trail, const FreePathFit& fit)
{
    double worst = 0.0;
    for (double d : Deviations(trail, fit)) worst = fmax(worst, d);
    return worst;
}

double MeanDeviation(const std::vector<PathStrokeSample>& trail, const FreePathFit& fit)
{
    const std::vector<double> d = Deviations(trail, fit);
    double sum = 0.0;
    for (double v : d) sum += v;
    return d.empty() ? 0.0 : sum / d.size();
}

} // namespace

TEST(FitFreePath, SampleCountThresholdAndLengthlessTrail)
{
    std::vector<PathStrokeSample> trail = Trail(6, Wave, FullPressure);
    FreePathFit fit;
    EXPECT_EQ(FitFreePath(trail.data(), 5, fit), -1);
    EXPECT_EQ(fit.points.GetCount(), 0);
    EXPECT_EQ(FitFreePath(trail.data(), 6, fit), 0);
    EXPECT_GE(fit.points.GetCount(), 2);

    // Every sample at one place: no length, nothing made.
    for (PathStrokeSample& s : trail) s.position = TQVector2Dbl(50, 50);
    EXPECT_EQ(FitFreePath(trail.data(), 6, fit), -1);
    EXPECT_EQ(FitFreePath(nullptr, 10, fit), -1);
}

TEST(FitFreePath, NearlyStraightStrokeIsTwoPoints)
{
    std::vector<PathStrokeSample> trail = Trail(60, Flat, FullPressure);
    for (size_t i = 0; i < trail.size(); ++i) trail[i].position.y += (i % 2) * 0.3;
    FreePathFit fit;
    ASSERT_EQ(FitFreePath(trail.data(), static_cast<int32_t>(trail.size()), fit), 0);
    ASSERT_EQ(fit.points.GetCount(), 2);
    EXPECT_DOUBLE_EQ(fit.points[0].anchor.x, trail.front().position.x);
    EXPECT_DOUBLE_EQ(fit.points[1].anchor.x, trail.back().position.x);
    // The open ends have no outer handles.
    EXPECT_EQ(fit.points[0].prevHandle.x, 0.0);
    EXPECT_EQ(fit.points[1].nextHandle.x, 0.0);
    EXPECT_EQ(fit.profile.GetCount(), 0);
}

TEST(FitFreePath, CurvedStrokeFollowsTheTrailAndMouseGivesNoProfiles)
{
    std::vector<PathStrokeSample> trail = Trail(300, Wave, FullPressure);
    FreePathFit fit;
    ASSERT_EQ(FitFreePath(trail.data(), static_cast<int32_t>(trail.size()), fit), 0);
    EXPECT_GT(fit.points.GetCount(), 2);
    EXPECT_LT(MeanDeviation(trail, fit), 1.0);
    EXPECT_LT(WorstDeviation(trail, fit), 4.0);
    EXPECT_EQ(fit.profile.GetCount(), 0);
    for (int32_t i = 0; i < fit.points.GetCount(); ++i) EXPECT_EQ(fit.points[i].profileCount, 0);
    // Anchors lie on the smoothed trail in increasing order.
    for (int32_t i = 1; i < fit.points.GetCount(); ++i) EXPECT_GT(fit.points[i].index, fit.points[i - 1].index);
}

TEST(FitFreePath, PenStrokeGetsPressureProfilesOverEverySegment)
{
    std::vector<PathStrokeSample> trail = Trail(300, Wave, RampPressure);
    FreePathFit fit;
    ASSERT_EQ(FitFreePath(trail.data(), static_cast<int32_t>(trail.size()), fit), 0);
    const int32_t segments = fit.points.GetCount() - 1;
    ASSERT_GE(segments, 1);
    for (int32_t i = 0; i < segments; ++i) {
        const FreePathPoint& p = fit.points[i];
        ASSERT_GE(p.profileCount, 2) << "segment " << i;
        const BrushPressData* d = fit.profile.GetData() + p.profileFirst;
        EXPECT_EQ(d[0].position, 0.0f);
        EXPECT_EQ(d[p.profileCount - 1].position, 1.0f);
        for (int32_t k = 1; k < p.profileCount; ++k) EXPECT_GE(d[k].position, d[k - 1].position);
        for (int32_t k = 0; k < p.profileCount; ++k) {
            EXPECT_GE(d[k].value, 0.2f);
            EXPECT_LE(d[k].value, 1.0f);
        }
    }
    // The ramp runs across the segments: the first starts low, the last ends full.
    EXPECT_NEAR(fit.profile[fit.points[0].profileFirst].value, 0.2f, 0.01f);
    const FreePathPoint& lastSegment = fit.points[segments - 1];
    EXPECT_NEAR(fit.profile[lastSegment.profileFirst + lastSegment.profileCount - 1].value, 1.0f, 0.01f);
    // The last point starts no segment.
    EXPECT_EQ(fit.points[segments].profileCount, 0);
}

TEST(FitFreePath, ZigzagIsSplitAtItsCorners)
{
    // A W of four straight arms: no single cubic follows it, so the fit
    // splits it at its most prominent corner, the middle one (each V half
    // is then within the tolerance of one cubic).
    std::vector<PathStrokeSample> trail(160);
    for (int32_t i = 0; i < 160; ++i) {
        const int32_t arm = i / 40, along = i % 40;
        const double y = (arm % 2 == 0) ? along * 3.0 : (40 - along) * 3.0;
        trail[i].position = TQVector2Dbl(i * 2.0, y);
        trail[i].pressure = 1.0;
    }
    FreePathFit fit;
    ASSERT_EQ(FitFreePath(trail.data(), 160, fit), 0);
    ASSERT_GE(fit.points.GetCount(), 3);
    EXPECT_LT(MeanDeviation(trail, fit), 1.5);
    EXPECT_LT(WorstDeviation(trail, fit), 8.0);
    double nearest = 1e300;
    for (int32_t i = 1; i + 1 < fit.points.GetCount(); ++i) {
        nearest = fmin(nearest, fit.points[i].anchor.DistanceTo(TQVector2Dbl(160.0, 0.0)));
    }
    EXPECT_LT(nearest, 4.0);
}

TEST(FitFreePath, TinyJitteryTrailEndsInStraightPieces)
{
    // Sample-sized zigzags cannot be fitted by cubics of four points: the
    // division ends in one-step straight pieces with third-length handles.
    std::vector<PathStrokeSample> trail(8);
    const double ys[8] = {0, 9, 0, 9, 0, 9, 0, 9};
    for (int32_t i = 0; i < 8; ++i) {
        trail[i].position = TQVector2Dbl(i * 9.0, ys[i]);
        trail[i].pressure = 1.0;
    }
    FreePathFit fit;
    ASSERT_EQ(FitFreePath(trail.data(), 8, fit), 0);
    ASSERT_GE(fit.points.GetCount(), 2);
    for (int32_t i = 0; i + 1 < fit.points.GetCount(); ++i) {
        const FreePathPoint& a = fit.points[i];
        const FreePathPoint& b = fit.points[i + 1];
        if (b.index - a.index == 1) {
            const TQVector2Dbl v = b.anchor.Subtract(a.anchor).Scale(static_cast<double>(0.333333f));
            EXPECT_NEAR(a.nextHandle.x, a.anchor.x + v.x, 1e-9);
            EXPECT_NEAR(b.prevHandle.y, b.anchor.y - v.y, 1e-9);
        }
    }
}

// ---------------------------------------------------------------------------
// Shapes

TEST(PathShapes, RectangleCornersOrderSquareFromCentreAndCollapse)
{
    TQVector2Dbl c[4];
    ASSERT_TRUE(MakeRectanglePathCorners(c, VMPoint(10, 20), VMPoint(30, 25), false, false));
    EXPECT_EQ(c[0].x, 10.5);
    EXPECT_EQ(c[0].y, 20.5);
    EXPECT_EQ(c[1].x, 10.5);
    EXPECT_EQ(c[1].y, 25.5);
    EXPECT_EQ(c[2].x, 30.5);
    EXPECT_EQ(c[2].y, 25.5);
    EXPECT_EQ(c[3].x, 30.5);
    EXPECT_EQ(c[3].y, 20.5);

    // From the centre with Ctrl: a square whose half side is the larger extent.
    ASSERT_TRUE(MakeRectanglePathCorners(c, VMPoint(50, 50), VMPoint(54, 41), true, true));
    EXPECT_EQ(c[0].x, 41.5);
    EXPECT_EQ(c[0].y, 41.5);
    EXPECT_EQ(c[2].x, 59.5);
    EXPECT_EQ(c[2].y, 59.5);

    EXPECT_FALSE(MakeRectanglePathCorners(c, VMPoint(7, 7), VMPoint(7, 7), false, false));
    EXPECT_FALSE(MakeRectanglePathCorners(c, VMPoint(7, 7), VMPoint(7, 7), true, true));
    // A line is a rectangle of zero height, still made.
    EXPECT_TRUE(MakeRectanglePathCorners(c, VMPoint(7, 7), VMPoint(12, 7), false, false));
}

TEST(PathShapes, PolygonFirstCornerStraightUpAndHalfPixelOffsets)
{
    TQVector2Dbl centre;
    double radius = 0.0, angle = 1.0;
    GetPolygonPathFrame(centre, radius, angle, TQVector2Dbl(100, 100), TQVector2Dbl(100, 60), 3, true, false);
    EXPECT_EQ(radius, 40.0);
    EXPECT_NEAR(angle, 0.0, 1e-12);

    TQArray<TQVector2Dbl> corners;
    ASSERT_EQ(MakePolygonPathCorners(corners, centre, radius, angle, 3), 3);
    // sin 0 = 0 becomes -0.5; cos 0 * r becomes r + 0.5.
    EXPECT_DOUBLE_EQ(corners[0].x, 99.5);
    EXPECT_DOUBLE_EQ(corners[0].y, 100.0 - 40.5);
    // The next corners turn clockwise on screen: right and below.
    EXPECT_GT(corners[1].x, 100.0);
    EXPECT_GT(corners[1].y, 100.0);
    EXPECT_LT(corners[2].x, 100.0);

    // A rotation of a whole step gives the same corners.
    TQArray<TQVector2Dbl> turned;
    ASSERT_EQ(MakePolygonPathCorners(turned, centre, radius, 2.0 * kPi / 3.0, 3), 3);
    EXPECT_NEAR(turned[0].x, corners[0].x, 1e-9);
    EXPECT_NEAR(turned[0].y, corners[0].y, 1e-9);

    EXPECT_EQ(MakePolygonPathCorners(corners, centre, 0.9, 0.0, 5), 0);
    EXPECT_EQ(MakePolygonPathCorners(corners, centre, 20.0, 0.0, 2), 0);
    EXPECT_EQ(corners.GetCount(), 0);
}

TEST(PathShapes, EllipseHandlesUseTheCircleFactor)
{
    TQVector2Dbl a[4], p[4], n[4];
    ASSERT_TRUE(MakeEllipsePathPoints(a, p, n, TQVector2Dbl(50, 40), 40.0, 20.0));
    // Top, right, bottom, left.
    EXPECT_EQ(a[0].x, 50.0);
    EXPECT_EQ(a[0].y, 30.0);
    EXPECT_EQ(a[1].x, 70.0);
    EXPECT_EQ(a[2].y, 50.0);
    EXPECT_EQ(a[3].x, 30.0);
    EXPECT_DOUBLE_EQ(n[0].x - a[0].x, 20.0 * 0.55228474983);
    EXPECT_DOUBLE_EQ(a[0].x - p[0].x, 20.0 * 0.55228474983);
    EXPECT_DOUBLE_EQ(n[1].y - a[1].y, 10.0 * 0.55228474983);
    EXPECT_DOUBLE_EQ(n[2].x - a[2].x, -20.0 * 0.55228474983);
    EXPECT_DOUBLE_EQ(n[3].y - a[3].y, -10.0 * 0.55228474983);
    // A quarter's middle lies on the ellipse within a hair.
    const TQVector2Dbl mid = GetBezierPoint(a[0], n[0], p[1], a[1], 0.5);
    const double ex = (mid.x - 50.0) / 20.0, ey = (mid.y - 40.0) / 10.0;
    EXPECT_NEAR(ex * ex + ey * ey, 1.0, 1e-3);

    EXPECT_FALSE(MakeEllipsePathPoints(a, p, n, TQVector2Dbl(0, 0), 0.9, 10.0));
}

TEST(PathShapes, EllipseBoxes)
{
    struct Case {
        bool fromCentre, circle;
        double cx, cy, w, h;
    } cases[] = {
        {true, false, 10, 10, 8, 4},      // twice the extents
        {true, true, 10, 10, 8, 8},       // a circle of the larger
        {false, false, 12.5, 11.5, 5, 3}, // the drag box plus one pixel
        {false, true, 12, 12, 4, 4},      // the larger extent, centred on the longer axis
    };
    for (const Case& c : cases) {
        TQVector2Dbl centre;
        double w = 0, h = 0;
        GetEllipsePathBox(centre, w, h, TQVector2Dbl(10, 10), TQVector2Dbl(14, 12), c.fromCentre, c.circle);
        EXPECT_DOUBLE_EQ(centre.x, c.cx) << c.fromCentre << c.circle;
        EXPECT_DOUBLE_EQ(centre.y, c.cy) << c.fromCentre << c.circle;
        EXPECT_DOUBLE_EQ(w, c.w) << c.fromCentre << c.circle;
        EXPECT_DOUBLE_EQ(h, c.h) << c.fromCentre << c.circle;
    }
}

// ---------------------------------------------------------------------------
// Smoothing

namespace {

TQVector2 At(double x, double y)
{
    return TQVector2(static_cast<float>(x), static_cast<float>(y));
}

// An open three-point path along y = 0 whose middle point's next handle is
// turned by degrees from the line of its previous handle.
void BentPath(TQArray<PathCPData>& points, double degrees, double handle = 10.0)
{
    const double r = degrees * kPi / 180.0;
    points.SetSize(0);
    points.Add(PathCPData(At(0, 0), At(0, 0), At(30, 0), kPathHandleEnd, 0, 0, false, nullptr));
    points.Add(PathCPData(At(100, 0), At(100 - handle, 0), At(100 + handle * cos(r), handle * sin(r)),
                          kPathHandleSharp, 0, 0, false, nullptr));
    points.Add(PathCPData(At(200, 0), At(170, 0), At(0, 0), kPathHandleEnd, 0, 0, false, nullptr));
}

double HandleBend(const PathCP& cp)
{
    TQVector2Dbl u, w;
    u.SetNormalized(TQVector2Dbl(cp.prevHandle.x - cp.anchor.x, cp.prevHandle.y - cp.anchor.y));
    w.SetNormalized(TQVector2Dbl(cp.anchor.x - cp.nextHandle.x, cp.anchor.y - cp.nextHandle.y));
    return u.AngleTo(w);
}

} // namespace

TEST(SmoothPathPoints, ThirtyDegreeThreshold)
{
    TQArray<PathCPData> points;
    TQArray<PathCPDataHist> out;

    BentPath(points, 29.0);
    ASSERT_EQ(SmoothPathPoints(points, false, out), 0);
    int32_t middle = -1;
    for (int32_t i = 0; i < out.GetCount(); ++i) {
        if (out[i].index == 1) middle = i;
    }
    ASSERT_GE(middle, 0);
    EXPECT_EQ(out[middle].cp.handleType, kPathHandleSmooth);
    EXPECT_LT(HandleBend(out[middle].cp), 1e-3);
    // The anchors stay.
    for (int32_t i = 0; i < out.GetCount(); ++i) {
        EXPECT_EQ(out[i].cp.anchor.x, points[out[i].index].cp.anchor.x);
    }

    BentPath(points, 31.0);
    EXPECT_EQ(SmoothPathPoints(points, false, out), -1);
    EXPECT_EQ(out.GetCount(), 0);
}

TEST(SmoothPathPoints, ZeroHandleStraightSideAndEndsAreNeverSmoothed)
{
    TQArray<PathCPData> points;
    TQArray<PathCPDataHist> out;

    BentPath(points, 10.0);
    points[1].cp.prevHandle = points[1].cp.anchor;  // no direction
    EXPECT_EQ(SmoothPathPoints(points, false, out), -1);

    BentPath(points, 10.0);
    points[0].cp.straight = true;  // the segment into point 1 is straight
    EXPECT_EQ(SmoothPathPoints(points, false, out), -1);

    BentPath(points, 10.0);
    points[1].cp.straight = true;  // the segment out of point 1
    EXPECT_EQ(SmoothPathPoints(points, false, out), -1);
}

TEST(SmoothPathPoints, ClosedPathSmoothsAcrossTheClosingSegment)
{
    // A closed path whose point 0 is a nearly smooth corner (10 degrees),
    // the other two real corners.
    TQArray<PathCPData> points;
    const double r = 10.0 * kPi / 180.0;
    points.Add(PathCPData(At(100, 0), At(90, 0), At(100 + 10 * cos(r), 10 * sin(r)), kPathHandleSharp, 0, 0, false,
                          nullptr));
    points.Add(PathCPData(At(200, 100), At(200, 80), At(180, 100), kPathHandleSharp, 0, 0, false, nullptr));
    points.Add(PathCPData(At(0, 100), At(20, 100), At(0, 80), kPathHandleSharp, 0, 0, false, nullptr));
    TQArray<PathCPDataHist> out;
    ASSERT_EQ(SmoothPathPoints(points, true, out), 0);
    bool sawFirst = false, sawLast = false;
    for (int32_t i = 0; i < out.GetCount(); ++i) {
        if (out[i].index == 0) {
            sawFirst = true;
            EXPECT_EQ(out[i].cp.handleType, kPathHandleSmooth);
            EXPECT_LT(HandleBend(out[i].cp), 1e-3);
        }
        if (out[i].index == 2) sawLast = true;  // its segment to point 0 was refitted
        if (out[i].index != 0) {
            EXPECT_EQ(out[i].cp.handleType, kPathHandleSharp);
        }
    }
    EXPECT_TRUE(sawFirst);
    EXPECT_TRUE(sawLast);

    // Open, the same points have no corner to smooth at point 0.
    EXPECT_EQ(SmoothPathPoints(points, false, out), -1);
}

// ---------------------------------------------------------------------------
// Snapping and picking rules

TEST(PathSnapRules, EndsMeetWithinThreePixelsAfterTruncation)
{
    EXPECT_TRUE(PathEndsMeet(At(10.9, 10.9), At(13.2, 10.0)));   // 3, 0
    EXPECT_FALSE(PathEndsMeet(At(10.0, 10.0), At(13.0, 11.0)));  // 3, 1: 10 > 9
    EXPECT_TRUE(PathEndsMeet(At(-0.9, 0.0), At(2.9, 0.0)));      // toward zero: 0 and 2
    EXPECT_TRUE(PathEndsMeet(At(5, 5), At(7, 7)));               // 2, 2: 8
}

TEST(PathSnapRules, SegmentEndAndPickRadius)
{
    EXPECT_EQ(GetSegmentSnapEnd(2, 5, 0.49), 2);
    EXPECT_EQ(GetSegmentSnapEnd(2, 5, 0.5), 3);
    EXPECT_EQ(GetSegmentSnapEnd(4, 5, 0.9), 0);  // the closing segment's end
    EXPECT_DOUBLE_EQ(GetPathPickRadius(100), 6.0);
    EXPECT_DOUBLE_EQ(GetPathPickRadius(200), 3.0);
    EXPECT_DOUBLE_EQ(GetPathPickRadius(50), 12.0);
}

TEST(PathSnapRules, OverlappingPicksCycle)
{
    // Two anchors: first, then second, then first again.
    const int32_t anchors[] = {0, 0};
    EXPECT_EQ(ChoosePathPick(anchors, 2, -1), 0);
    EXPECT_EQ(ChoosePathPick(anchors, 2, 0), 1);
    EXPECT_EQ(ChoosePathPick(anchors, 2, 1), 0);
    // A handle on a segment: the point part wins, also after the segment.
    const int32_t handleOnSegment[] = {5, 2, 4};
    EXPECT_EQ(ChoosePathPick(handleOnSegment, 3, -1), 1);
    EXPECT_EQ(ChoosePathPick(handleOnSegment, 3, 1), 1);
    // No point part: the segment before the handle line, then cycling.
    const int32_t lines[] = {5, 4};
    EXPECT_EQ(ChoosePathPick(lines, 2, -1), 0);
    EXPECT_EQ(ChoosePathPick(lines, 2, 0), 1);
    EXPECT_EQ(ChoosePathPick(lines, 0, -1), -1);
}
