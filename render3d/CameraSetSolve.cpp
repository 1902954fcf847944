// The camera set's solve: the six guide lines of perspective mode become up
// to three vanishing points, and these a camera (principal point, focal
// length, pitch, yaw and roll) whose projection shows the same points.
//
// With two points the principal point is the canvas centre; when it lies
// off the line through them, the third point follows from the altitudes of
// the triangle whose orthocentre is the principal point, and the camera is
// solved from three points. Degenerate guides end the solve quietly with
// the camera as far as it was set and an empty projection.
#include <math.h>

#include "raster/geometry/TQVector.h"
#include "render3d/CameraSet.h"
#include "render3d/Render3DSupport_p.h"

using render3d::kEpsilon;

namespace {

// Vanishing points are kept within this box (canvas pixels) and away from
// the canvas centre by this many pixels in both axes.
const double kVanishingBox = 500000.0;
const double kCentreExclusion = 6.0;
const double kPi = 3.14159265358979323846;
const double kHalfPi = kPi / 2.0;

bool InBox(const TQVector2Dbl& p)
{
    return p.x >= -kVanishingBox && p.x <= kVanishingBox && p.y >= -kVanishingBox && p.y <= kVanishingBox;
}

// v / |v| and |v|, the zero vector and 0 below 1e-6.
TQVector2Dbl Unit(const TQVector2Dbl& v, double* outLength)
{
    TQVector2Dbl u = v;
    u.Normalize(outLength);
    return u;
}

// The roll that turns the canvas direction d (the horizon, left to right)
// level: minus its angle from the x axis, y counted downwards.
double RollFromDirection(const TQVector2Dbl& d)
{
    const TQVector2Dbl e = Unit(d, nullptr);
    const double x = e.x < -1.0 ? -1.0 : (e.x > 1.0 ? 1.0 : e.x);
    double r = acos(x);
    if (e.y < 0.0) r = -r;
    return -r;
}

struct SolveView {
    int32_t width, height;
    TQVector2Dbl centre, scale;
};

// Steps 2 to 5 of the three-point solve with principal point p; true when
// the camera is complete (finishing runs).
bool SolveFromThreePoints(TQRenderCamera& camera, const TQVector2Dbl v[3], const TQVector2Dbl& p,
                          const SolveView& view)
{
    const double cy = view.centre.y;
    if (fabs(view.scale.x) < kEpsilon || fabs(view.scale.y) < kEpsilon || fabs(cy) < kEpsilon) return false;
    camera.viewOffset = TQVector2Dbl((p.x - view.centre.x) / view.scale.x, (p.y - view.centre.y) / view.scale.y);

    double length = 0.0;
    const TQVector2Dbl u = Unit(v[1].Subtract(v[0]), &length);
    if (length < kEpsilon) return false;
    const TQLine2Dbl horizon = render3d::LineThroughPoints(v[0], v[1]);
    const TQVector2Dbl q = Unit(p.Subtract(v[2]), &length);
    if (length < kEpsilon) return false;
    // The vertical through the third point and the principal point.
    const TQLine2Dbl vertical = render3d::LineThroughPoints(v[2], p);

    const double det = q.x * -u.y + q.y * u.x;
    if (fabs(det) < kEpsilon) return false;
    const double s0 = vertical.a * v[0].x + vertical.b * v[0].y + vertical.c;
    const double s1 = vertical.a * v[1].x + vertical.b * v[1].y + vertical.c;
    const double r = sqrt(fabs(s0) * fabs(s1));
    if (r >= kEpsilon) {
        // A is the point on the left of the vertical as the camera sees it.
        const int32_t a = ((s0 <= 0.0) != (p.y <= v[2].y)) ? 1 : 0;
        const int32_t b = 1 - a;
        const double sa = fabs(a == 0 ? s0 : s1);
        const double sb = fabs(b == 0 ? s0 : s1);
        camera.yaw = (sb >= sa) ? atan2(sa, r) : -atan2(sb, r);
        camera.roll = RollFromDirection(v[b].Subtract(v[a]));
    }
    TQVector2Dbl foot;
    if (!IntersectLines(horizon, vertical, foot)) return false;
    const double m = render3d::Length(p.Subtract(foot));
    const double g = render3d::Length(v[2].Subtract(p));
    const double f = sqrt(m * g);
    if (f < kEpsilon) return false;
    camera.pitch = atan2(m, f);
    if (v[2].y < p.y) camera.pitch = -camera.pitch;
    camera.viewScale = TQVector2Dbl(f / cy, f / cy);
    return true;
}

// The orthocentre of the triangle, false when it is degenerate.
bool Orthocentre(const TQVector2Dbl v[3], TQVector2Dbl& out)
{
    const double d = v[0].x * (v[1].y - v[2].y) + v[1].x * (v[2].y - v[0].y) + v[2].x * (v[0].y - v[1].y);
    if (fabs(d) < kEpsilon) return false;
    // (H - V0) . (V1 - V2) = 0 and (H - V1) . (V0 - V2) = 0.
    const TQVector2Dbl a1 = v[1].Subtract(v[2]);
    const TQVector2Dbl a2 = v[0].Subtract(v[2]);
    const double r1 = render3d::Dot(a1, v[0]);
    const double r2 = render3d::Dot(a2, v[1]);
    const double det = a1.x * a2.y - a1.y * a2.x;
    if (fabs(det) < kEpsilon) return false;
    out = TQVector2Dbl((r1 * a2.y - a1.y * r2) / det, (a1.x * r2 - r1 * a2.x) / det);
    return true;
}

} // namespace

void CameraSet::SolveCamera(int32_t width, int32_t height)
{
    SolveView view;
    if (width < 1 || height < 1) {
        view.width = document ? document->GetCanvasWidth() : 0;
        view.height = document ? document->GetCanvasHeight() : 0;
        if (document) document->GetViewMapping(view.centre, view.scale);
    } else {
        view.width = width;
        view.height = height;
        view.centre = TQVector2Dbl(width * 0.5, height * 0.5);
        view.scale = TQVector2Dbl(width * 0.5, -height * 0.5);
    }
    const TQVector2Dbl centre = view.centre;

    // The vanishing point of each pair of guide lines.
    int32_t valid[3];
    int32_t validCount = 0;
    for (int32_t i = 0; i < 3; ++i) {
        vanishingPoints[i] = TQVector2Dbl();
        vanishingValid[i] = false;
        const double* a = guideLines[2 * i];
        const double* b = guideLines[2 * i + 1];
        const TQLine2Dbl l1 = render3d::LineThroughPoints(TQVector2Dbl(a[0], a[1]), TQVector2Dbl(a[2], a[3]));
        const TQLine2Dbl l2 = render3d::LineThroughPoints(TQVector2Dbl(b[0], b[1]), TQVector2Dbl(b[2], b[3]));
        if (l1.IsZero() || l2.IsZero()) continue;
        TQVector2Dbl crossing;
        if (!IntersectLines(l1, l2, crossing)) continue;
        if (!InBox(crossing)) continue;
        if (fabs(crossing.x - centre.x) < kCentreExclusion && fabs(crossing.y - centre.y) < kCentreExclusion)
            continue;
        vanishingPoints[i] = crossing;
        vanishingValid[i] = true;
        valid[validCount++] = i;
    }

    // The camera and its projection start over; the camera keeps its mode.
    camera.eye = TQVector3Dbl(0.0, 0.0, 0.0);
    camera.target = TQVector3Dbl(0.0, 0.0, -1.0);
    camera.pitch = 0.0;
    camera.yaw = 0.0;
    camera.roll = 0.0;
    camera.viewScale = TQVector2Dbl(2.0, 2.0);
    camera.viewOffset = TQVector2Dbl(0.0, 0.0);
    camera.nearZ = 0.1;
    camera.farZ = 1000.0;
    camera.UpdateAngles();
    projection.Reset();

    bool solved = false;
    if (validCount == 2) {
        const int32_t i = valid[0];
        const int32_t j = valid[1];
        const TQVector2Dbl& vi = vanishingPoints[i];
        const TQVector2Dbl& vj = vanishingPoints[j];
        double length = 0.0;
        const TQVector2Dbl u = Unit(vj.Subtract(vi), &length);
        const double ti = render3d::Dot(u, vi.Subtract(centre));
        const double tj = render3d::Dot(u, vj.Subtract(centre));
        double lengthA = 0.0, lengthB = 0.0;
        const TQVector2Dbl a = Unit(centre.Subtract(vi), &lengthA);
        const TQVector2Dbl b = Unit(centre.Subtract(vj), &lengthB);
        // The centre must lie strictly between the two points along their
        // line.
        if (length >= kEpsilon && ti * tj < 0.0 && lengthA >= kEpsilon && lengthB >= kEpsilon) {
            const int32_t k = 3 - i - j;
            const double c1 = -render3d::Dot(a, vj);
            const double c2 = -render3d::Dot(b, vi);
            const double det = a.x * b.y - a.y * b.x;
            bool asThree = false;
            if (det <= -kEpsilon || det >= kEpsilon) {
                vanishingPoints[k] = TQVector2Dbl((a.y * c2 - b.y * c1) / det, (b.x * c1 - a.x * c2) / det);
                if (InBox(vanishingPoints[k])) {
                    vanishingValid[k] = true;
                    asThree = true;
                }
            } else {
                vanishingPoints[k] = TQVector2Dbl();
            }
            if (asThree) {
                solved = SolveFromThreePoints(camera, vanishingPoints, centre, view);
            } else {
                const double f = sqrt(fabs(ti) * fabs(tj));
                if (f >= kEpsilon && fabs(centre.y) >= kEpsilon) {
                    if (j == 2) {
                        // One horizontal point and the vertical one.
                        camera.pitch = atan2(-ti, f);
                        camera.roll = RollFromDirection(TQVector2Dbl(vj.y - vi.y, -(vj.x - vi.x)));
                        // The vertical point above the horizontal one is a
                        // camera looking up, not one looking down turned
                        // upside down: the same guides, but the world the
                        // right way up (as the three-point solve takes it).
                        if (fabs(camera.roll) > kHalfPi) {
                            camera.roll += camera.roll > 0.0 ? -kPi : kPi;
                            camera.pitch = -camera.pitch;
                        }
                    } else {
                        const int32_t left = (vanishingPoints[1].x < vanishingPoints[0].x) ? 1 : 0;
                        const int32_t right = 1 - left;
                        const double tl = fabs(left == 0 ? ti : tj);
                        const double tr = fabs(right == 0 ? ti : tj);
                        camera.yaw = (tl <= tr) ? atan2(tl, f) : -atan2(tr, f);
                        camera.roll = RollFromDirection(vanishingPoints[right].Subtract(vanishingPoints[left]));
                    }
                    camera.viewScale = TQVector2Dbl(f / centre.y, f / centre.y);
                    solved = true;
                }
            }
        }
    } else if (validCount == 3) {
        TQVector2Dbl principal;
        if (Orthocentre(vanishingPoints, principal))
            solved = SolveFromThreePoints(camera, vanishingPoints, principal, view);
    }

    if (solved) {
        camera.eye = render3d::Add(camera.eye, cameraOffset);
        camera.target = render3d::Add(camera.target, cameraOffset);
        camera.ApplyAngles();
        projection.Compute(view.width, view.height, view.centre, view.scale, camera);
        const int32_t count = projection.count < kMaxVanishingPoints ? projection.count : kMaxVanishingPoints;
        for (int32_t k = 0; k < count; ++k) {
            int32_t nearest = -1;
            double nearestDistance = 0.0;
            for (int32_t g = 0; g < 3; ++g) {
                if (!vanishingValid[g]) continue;
                const double d = render3d::Length(projection.vanishingPoints[k].Subtract(vanishingPoints[g]));
                if (nearest < 0 || d < nearestDistance) {
                    nearest = g;
                    nearestDistance = d;
                }
            }
            axisVanishing[k] = nearest;
        }
    } else {
        // A solve that stopped part way may have set an angle or the offset.
        camera.UpdateFingerprint();
    }

    if (!gridMoved) ResetGrid(-1);
}
