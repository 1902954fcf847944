// The camera layer's free camera on the canvas (CameraLayerObject.h): a
// drag of one of the projection's handles (the principal point, a guide
// line, a vanishing point) turns, rolls, raises, shifts or zooms a preview
// camera; the modifiers held at each step choose which (Alt before Shift
// before Ctrl). The release records the preview as the set's camera, one
// undo step (repeated camera drags within the coalescing window update
// it). Every operation starts again from the set's camera, so a step only
// depends on the press and the pointer.
//
// Canvas points are taken into camera space at the near distance: the
// point of normalized device coordinates ((X - principal) / scale) on the
// near plane through the inverse projection, normalised.
#include <math.h>
#include <string.h>

#include "core/TQLog.h"
#include "core/TQMainHeap.h"
#include "raster/geometry/TQMatrix.h"
#include "raster/surface/TQSurfaceDraw.h"
#include "render3d/CameraLayerObject.h"
#include "render3d/ExLayerDocument.h"
#include "render3d/Render3DSupport_p.h"

using render3d::kEpsilon;

namespace {

const double kPi = 3.14159265358979323846;
const double kHalfPi = kPi / 2.0;
// Snapping steps: 5 degrees, a tenth of the view scale.
const double kAngleStep = 0.08726646259971647;
const double kZoomStep = 0.1;
// Both zoom limits are whole multiples of kZoomStep (1 and 100 steps), so snapping a factor after
// it was limited does not carry it out of the range.
const double kMinZoom = 0.1;
const double kMaxZoom = 10.0;
// The horizon-point line is taken across the pointer direction when that
// lies within 5 degrees of the horizon.
const double kParallelCosine = 0.99619469809174555;  // cos 5 degrees
// The projection's main axis code of the upward axis.
const int32_t kUpwardAxis = 4;

// The operations of the table.
enum Operation {
    // The default of Choice. RunOperation has no case for it and returns false, so the preview
    // stays a plain copy of the set's camera.
    kNothing,
    kPrincipal,
    kHeadingByVanishing,
    kHeadingByHorizon,
    kHeadingByRotation,
    kRollByRotation,
    kElevationByHorizon,
    kElevationByVertical,
    kZoomByLine,
    kZoomByVanishing,
};

// What Choose decides and RunOperation carries out. index is a vanishing point for
// kHeadingByVanishing and kZoomByVanishing and a guide line for kZoomByLine; for kHeadingByHorizon
// it says how the quarter turn is found.
struct Choice {
    Operation operation = kNothing;
    int32_t index = 0;      // vanishing point, guide line or selector
    bool snap = false;
    bool absolute = false;  // rotation from the set's angles
};

// Nearest whole multiple of step, halves away from zero: 0.37 with a step of 0.1 gives round(3.7)
// * 0.1 = 0.4. The step is a divisor and must not be zero. A wrapped angle can come out as +pi,
// since 179 degrees snaps to 180.
double Snap(double value, double step)
{
    return round(value / step) * step;
}

// Into [-pi, pi).
double Wrap(double angle)
{
    if (!isfinite(angle)) return 0.0;
    // fmod keeps the sign of its dividend, so a negative remainder needs one turn added. 270
    // degrees: fmod(450, 360) = 90, less 180 gives -90. -270 degrees: the remainder -90 becomes
    // 270 and gives 90.
    double a = fmod(angle + kPi, 2.0 * kPi);
    if (a < 0.0) a += 2.0 * kPi;
    return a - kPi;
}

// Both comparisons are false for NaN, which therefore comes back unchanged.
double Limit(double v, double low, double high)
{
    return v < low ? low : (v > high ? high : v);
}

// The signed distance of p from the line, multiplied by the length of the normal (a, b). Callers
// that want a true distance divide by that length; the others read only the sign, which tells the
// side.
double Evaluate(const TQLine2Dbl& line, const TQVector2Dbl& p)
{
    return line.a * p.x + line.b * p.y + line.c;
}

bool IsBlank(const TQLine2Dbl& line)
{
    // A line whose a and b are zero but whose c is not does not count as blank, so code that needs
    // a direction tests the length of the normal as well.
    return fabs(line.a) < kEpsilon && fabs(line.b) < kEpsilon && fabs(line.c) < kEpsilon;
}

// The unit direction along a line (zero for a line without a normal).
TQVector2Dbl Along(const TQLine2Dbl& line)
{
    const double length = sqrt(line.a * line.a + line.b * line.b);
    if (length < kEpsilon) return TQVector2Dbl(0.0, 0.0);
    // The normal turned by a quarter: the line y = 5, held as (0, 1, -5), gives (-1, 0). Negating
    // the coefficients flips the result, so callers must not depend on which way it points.
    return TQVector2Dbl(-line.b / length, line.a / length);
}

// Where two lines meet; false when they are parallel.
bool Meet(const TQLine2Dbl& p, const TQLine2Dbl& q, TQVector2Dbl& out)
{
    // Cramer's rule. x = 1 as (1, 0, -1) and y = 2 as (0, 1, -2) have the determinant 1 and meet
    // at (1, 2). A blank line makes the determinant zero and is refused like a parallel one.
    const double det = p.a * q.b - q.a * p.b;
    if (fabs(det) < kEpsilon) return false;
    out = TQVector2Dbl((p.b * q.c - q.b * p.c) / det, (q.a * p.c - p.a * q.c) / det);
    return isfinite(out.x) && isfinite(out.y);
}

// The line through a point with the given direction.
TQLine2Dbl LineAlong(const TQVector2Dbl& point, const TQVector2Dbl& direction)
{
    // The normal is the direction turned by a quarter, and c is then chosen so that the point
    // evaluates to zero. The direction need not have unit length; a zero direction yields a blank
    // line, which Meet refuses.
    const TQLine2Dbl line(-direction.y, direction.x, 0.0);
    return TQLine2Dbl(line.a, line.b, -(line.a * point.x + line.b * point.y));
}

// What the step works with: the set's camera on the document's canvas.
struct FreeView {
    const CameraSet* set;
    // Points into the set, so it describes the handles of the set's camera and not those of the
    // preview, which has its own projection.
    const TQRenderCameraProjection* projection;
    TQVector2Dbl centre, scale;
    TQMatrix4Dbl inverseProjection;
    TQVector2Dbl press, pointer;
    // The pick radius in canvas units, 600 / zoom: six window pixels at whatever zoom, for example
    // 3 canvas units at 200 percent.
    double radius;
    int32_t horizontal;  // q: the horizontal vanishing points
    bool pressedAtCentre;

    // The vector u of a canvas point through the inverse projection
    // (camera space at the near plane), not normalised.
    TQVector3Dbl Unproject(const TQVector2Dbl& x) const
    {
        const TQVector2Dbl& pp = projection->principalPoint;
        const double nearZ = set->camera.nearZ;
        // Homogeneous coordinates already multiplied by w = nearZ, with depth 0. Both scales are
        // divisors, which is why DragCamera tests them before it runs an operation.
        const double u[4] = {(x.x - pp.x) * nearZ / scale.x, (x.y - pp.y) * nearZ / scale.y, 0.0, nearZ};
        double out[4];
        for (int32_t c = 0; c < 4; ++c) {
            // A row vector times the matrix: the row index runs over u. The order must stay this
            // way round, or the result is that of the transposed matrix. The fourth component is
            // dropped, since callers use the result only as a direction.
            out[c] = u[0] * inverseProjection.m[0][c] + u[1] * inverseProjection.m[1][c] +
                     u[2] * inverseProjection.m[2][c] + u[3] * inverseProjection.m[3][c];
        }
        return TQVector3Dbl(out[0], out[1], out[2]);
    }
    // The camera direction of a canvas point; false when it has no length.
    bool Direction(const TQVector2Dbl& x, TQVector3Dbl& out) const
    {
        out = Unproject(x);
        // The length is tested before Normalize, which would otherwise divide by nearly zero. out
        // has been written by then, so its content means nothing after false.
        if (render3d::Length(out) < kEpsilon) return false;
        out.Normalize();
        return true;
    }
    // There is no range check here: the index must be below Count(), which callers test or know
    // from the number of horizontal points.
    const TQVector2Dbl& Vanishing(int32_t i) const { return projection->vanishingPoints[i]; }
    // The horizontal points come first and a vertical one last, so Count() - 1 is the index of the
    // vertical point when there is one.
    int32_t Count() const { return projection->count < kMaxVanishingPoints ? projection->count : kMaxVanishingPoints; }
};

// Only reads its arguments. It runs again at every step of the drag, so pressing or releasing a
// modifier midway switches the operation, and the new one starts from the same press point.
Choice Choose(const FreeView& v, int32_t target, const TabletStatus& event)
{
    const TQRenderCameraProjection& pr = *v.projection;
    Choice c;
    if (target == kHandlePrincipalPoint) {
        c.operation = kPrincipal;
        return c;
    }
    // At most one of the three is true, so the branches below need not test combinations: Alt with
    // Ctrl counts as Alt alone.
    const bool alt = event.alt, shift = !alt && event.shift, ctrl = !alt && !shift && event.ctrl;
    if (alt && v.pressedAtCentre) {
        c.operation = kPrincipal;
        return c;
    }
    if (target == kHandleGuideLine0) {
        if (alt) {
            c.operation = kZoomByLine;
        } else if (shift) {
            c.operation = kRollByRotation;
        } else if (ctrl) {
            c.operation = kElevationByHorizon;
        } else if (v.horizontal == 2) {
            c.operation = kHeadingByVanishing;
            // The horizon can carry two vanishing points; the one nearer to the press is taken,
            // and point 0 on a tie. The press is fixed for the whole drag, so the choice does not
            // jump as the pointer moves.
            c.index = v.press.DistanceTo(v.Vanishing(1)) < v.press.DistanceTo(v.Vanishing(0)) ? 1 : 0;
        } else if (v.horizontal == 1) {
            // The only horizontal point is index 0, the default. With none at all the operation
            // stays kNothing and a plain drag of the horizon leaves the camera alone.
            c.operation = kHeadingByVanishing;
        }
        return c;
    }
    if (target == kHandleGuideLine0 + 1 || target == kHandleGuideLine0 + 2) {
        const int32_t line = target - kHandleGuideLine0;
        if (alt) {
            c.operation = kZoomByLine;
            c.index = line;
        } else if (shift) {
            c.operation = kRollByRotation;
        } else if (ctrl) {
            c.operation = kElevationByVertical;
        } else if (pr.hasHorizontal) {
            c.operation = kHeadingByHorizon;
            c.index = line - 1;
        } else {
            c.operation = kHeadingByRotation;
        }
        return c;
    }
    // From here on the handles are points, whose angles and zoom factors snap; the guide lines
    // above return with snap still false.
    c.snap = true;
    if (target == kHandleVerticalPoint) {
        if (alt) {
            if (pr.hasVertical) {
                c.operation = kZoomByVanishing;
                c.index = v.Count() - 1;
            }
        } else if (shift) {
            c.operation = kRollByRotation;
            // Without horizontal points the base angle comes from the set's yaw and roll instead
            // of the press. A press on the principal point has no angle of its own and would
            // otherwise stop the rotation.
            c.absolute = !pr.hasHorizontal;
        } else if (ctrl) {
            if (pr.hasHorizontal) {
                c.operation = kHeadingByHorizon;
                c.index = 2;
            } else {
                c.operation = kHeadingByRotation;
                c.absolute = true;
            }
        } else {
            c.operation = kElevationByVertical;
        }
        return c;
    }
    if (target == kHandleHorizontalPoint0 || target == kHandleHorizontalPoint0 + 1) {
        const int32_t point = target - kHandleHorizontalPoint0;
        if (alt) {
            c.operation = kZoomByVanishing;
            c.index = point;
        } else if (shift) {
            c.operation = kRollByRotation;
        } else if (ctrl) {
            c.operation = kElevationByHorizon;
        } else {
            c.operation = kHeadingByVanishing;
            c.index = point;
        }
        return c;
    }
    c.snap = false;
    return c;
}

// The heading that looks at the horizon point h with the quarter selector w.
bool HeadingFromHorizonPoint(const FreeView& v, const TQVector2Dbl& h, int32_t w, bool snap, double& heading)
{
    const TQRenderCamera& camera = v.set->camera;
    const TQVector3Dbl u = v.Unproject(h);
    TQMatrix4Dbl undo;
    if (!render3d::Product(render3d::RotationX(camera.pitch), render3d::RotationZ(camera.roll)).GetInverse(undo))
        return false;
    // Roll and elevation undone (a direction: no translation).
    const TQVector3Dbl level = render3d::TransformDirection(u, undo);
    const double x = level.x, z = level.z;
    // A direction straight up or down has no heading, and atan2 of two values near zero would
    // return noise.
    if (fabs(x) < kEpsilon && fabs(z) < kEpsilon) return false;
    // Zero when the point lies along -z; a direction along -x gives 90 degrees. w adds quarter
    // turns, because the second horizontal point lies a right angle away from the first and both
    // must lead to the same heading.
    const double a = atan2(-x, -z) + kHalfPi * w;
    // The start of the quarter that holds the present yaw, so the result stays in that quarter's
    // frame: a yaw of 100 degrees gives the base 90, and an angle of 20 then becomes 110.
    double base = floor(camera.yaw / kHalfPi) * kHalfPi;
    base = Limit(base, -kPi, kPi);
    double result = Wrap(a + base);
    if (snap) result = Snap(result, kAngleStep);
    heading = result;
    return true;
}

// The angle about the principal point of a canvas point's camera direction.
bool AngleAboutCentre(const FreeView& v, const TQVector2Dbl& x, double& angle)
{
    TQVector3Dbl d;
    if (!v.Direction(x, d)) return false;
    // On the viewing axis the angle is undefined. The direction has unit length here, so the
    // threshold does not depend on the zoom.
    if (fabs(d.x) < kEpsilon && fabs(d.y) < kEpsilon) return false;
    angle = atan2(d.y, d.x);
    return true;
}

// Runs the chosen operation on the preview camera (a copy of the set's
// camera); false when degenerate geometry leaves it as the set has it.
bool RunOperation(const FreeView& v, const Choice& c, TQRenderCamera& preview, double& angleOut, char& angleAxis)
{
    const TQRenderCamera& camera = v.set->camera;
    const TQRenderCameraProjection& pr = *v.projection;
    const TQLine2Dbl& horizon = pr.guideLines[0];
    const TQVector2Dbl& pp = pr.principalPoint;
    // Set only by the heading and roll operations. It stays 0 for the rest, and DragCamera then
    // logs no angle.
    angleAxis = 0;
    switch (c.operation) {
    case kPrincipal:
        // Puts the principal point under the pointer, whatever the offset of the press: with the
        // centre at 400 and a scale of 400, a pointer at 500 gives 0.25.
        preview.viewOffset = TQVector2Dbl((v.pointer.x - v.centre.x) / v.scale.x, (v.pointer.y - v.centre.y) / v.scale.y);
        preview.ApplyAngles();
        return true;
    case kHeadingByVanishing: {
        if (c.index >= v.Count()) return false;
        const TQVector2Dbl t = Along(horizon);
        // Only the movement along the horizon counts. A drag by (30, 40) on a level horizon moves
        // the point by 30. The sign of t cancels, as it enters both the projection and the
        // addition.
        const double travel = render3d::Dot(v.pointer.Subtract(v.press), t);
        const TQVector2Dbl h = v.Vanishing(c.index).Add(t.Scale(travel));
        double heading = 0.0;
        if (!HeadingFromHorizonPoint(v, h, c.index == 1 ? 1 : 0, c.snap, heading)) return false;
        preview.yaw = heading;
        preview.ApplyAngles();
        angleOut = heading;
        angleAxis = 'y';
        return true;
    }
    case kHeadingByHorizon: {
        const int32_t n = v.Count();
        TQLine2Dbl line;
        if (pr.hasVertical && n > 0) {
            // The dragged line has to pass through the vertical vanishing point, so the pointer
            // only sets its slope, and the heading follows from where it crosses the horizon.
            const TQVector2Dbl& last = v.Vanishing(n - 1);
            const TQVector2Dbl toPointer = v.pointer.Subtract(last);
            if (render3d::Length(toPointer) < 0.0001) return false;
            // Single precision, as the direction is taken.
            const float fx = static_cast<float>(toPointer.x), fy = static_cast<float>(toPointer.y);
            const float fl = sqrtf(fx * fx + fy * fy);
            const TQVector2Dbl direction(fx / fl, fy / fl);
            const TQVector2Dbl t = Along(horizon);
            // A line almost parallel to the horizon would cross it far away or not at all, so the
            // perpendicular is used to keep the crossing near.
            if (fabs(render3d::Dot(direction, t)) >= kParallelCosine) {
                line = LineAlong(last, TQVector2Dbl(-direction.y, direction.x));
            } else {
                line = LineAlong(last, direction);
            }
        } else {
            line = LineAlong(v.pointer, TQVector2Dbl(horizon.a, horizon.b));
        }
        TQVector2Dbl h;
        // A blank horizon ends here too, since its determinant with the other line is zero.
        if (!Meet(line, horizon, h)) return false;
        int32_t w = 0;
        if (c.index == 1) {
            w = 1;
            if (pr.hasVertical && n == 2) w = Evaluate(pr.guideLines[1], h) < 0.0 ? 1 : -1;
        } else if (c.index == 2 && n != 2 && n > 1) {
            w = h.DistanceTo(v.Vanishing(1)) < h.DistanceTo(v.Vanishing(0)) ? 1 : 0;
        }
        double heading = 0.0;
        if (!HeadingFromHorizonPoint(v, h, w, c.snap, heading)) return false;
        preview.yaw = heading;
        preview.ApplyAngles();
        angleOut = heading;
        angleAxis = 'y';
        return true;
    }
    case kHeadingByRotation:
    case kRollByRotation: {
        const bool heading = c.operation == kHeadingByRotation;
        const double sign = pr.mainAxis == kUpwardAxis ? -1.0 : 1.0;
        double base = 0.0, b = 0.0;
        if (c.absolute) {
            // Since sign * sign is 1, the present angle cancels: the heading becomes (b - roll) *
            // sign and the roll b - yaw * sign. With sign 1, roll 10 and the pointer at 50
            // degrees, the heading is 40 whatever the yaw was.
            base = camera.yaw * sign + camera.roll;
        } else if (!AngleAboutCentre(v, v.press, base)) {
            return false;
        }
        if (!AngleAboutCentre(v, v.pointer, b)) return false;
        const double d = b - base;
        // Wrap also absorbs the jump of atan2 at half a turn: a press at 170 and a pointer at -170
        // degrees give d = -340, and a roll of 0 becomes 20.
        double result = heading ? Wrap(camera.yaw + d * sign) : Wrap(camera.roll + d);
        if (c.snap) result = Snap(result, kAngleStep);
        if (heading) {
            preview.yaw = result;
        } else {
            preview.roll = result;
        }
        preview.ApplyAngles();
        angleOut = result;
        angleAxis = heading ? 'y' : 'z';
        return true;
    }
    case kElevationByHorizon: {
        if (IsBlank(horizon) || sqrt(horizon.a * horizon.a + horizon.b * horizon.b) < kEpsilon) return false;
        const TQLine2Dbl parallel(horizon.a, horizon.b, -(horizon.a * v.pointer.x + horizon.b * v.pointer.y));
        // Crosses the moved horizon at a right angle, so e is the point of that horizon nearest to
        // the principal point.
        const TQLine2Dbl across = LineAlong(pp, TQVector2Dbl(horizon.a, horizon.b));
        TQVector2Dbl e;
        if (!Meet(parallel, across, e)) return false;
        TQVector3Dbl d;
        if (!v.Direction(e, d)) return false;
        // The angle between the viewing direction -z and the direction to e. Rounding can push the
        // cosine slightly past 1, where acos returns NaN, hence the limit.
        double elevation = acos(Limit(-d.z, -1.0, 1.0));
        if (Evaluate(parallel, pp) < 0.0) elevation = -elevation;
        elevation = Limit(elevation, -kHalfPi, kHalfPi);
        if (c.snap) elevation = Snap(elevation, kAngleStep);
        preview.pitch = elevation;
        preview.ApplyAngles();
        return true;
    }
    case kElevationByVertical: {
        const int32_t n = v.Count();
        if (n < 1) return false;
        TQVector2Dbl normal;
        bool side = false;
        if (IsBlank(horizon)) {
            normal = TQVector2Dbl(sin(camera.roll), cos(camera.roll));
            side = pr.mainAxis == kUpwardAxis;
        } else {
            const double length = sqrt(horizon.a * horizon.a + horizon.b * horizon.b);
            if (length < kEpsilon) return false;
            normal = TQVector2Dbl(horizon.a / length, horizon.b / length);
            side = Evaluate(horizon, pp) < 0.0;
        }
        auto distance = [&](const TQVector2Dbl& x) { return render3d::Dot(normal, x.Subtract(pp)); };
        // The vertical point's offset from the principal point along the normal, plus the drag
        // along it: an offset of 200, a press at 210 and a pointer at 160 give 150.
        double c0 = distance(v.Vanishing(n - 1)) + distance(v.pointer) - distance(v.press);
        // The point may reach the principal point, which is the camera looking straight up or
        // down, but not pass to the other side, where the sign of the elevation would no longer
        // fit.
        if (!side && c0 < 0.0) c0 = 0.0;
        if (side && c0 >= 0.0) c0 = 0.0;
        TQVector3Dbl d;
        if (!v.Direction(pp.Subtract(normal.Scale(c0)), d)) return false;
        const double x = Limit(-d.z, -1.0, 1.0);
        // The vertical direction stands at a right angle to the level one: a point 30 degrees off
        // the axis means an elevation of 60, or -60 on the other side.
        double elevation = side ? acos(x) - kHalfPi : kHalfPi - acos(x);
        elevation = Limit(elevation, -kHalfPi, kHalfPi);
        if (c.snap) elevation = Snap(elevation, kAngleStep);
        preview.pitch = elevation;
        preview.ApplyAngles();
        return true;
    }
    case kZoomByLine:
    case kZoomByVanishing: {
        TQVector2Dbl direction;
        double reference = 0.0;
        if (c.operation == kZoomByLine) {
            const TQLine2Dbl& line = pr.guideLines[c.index];
            const double length = sqrt(line.a * line.a + line.b * line.b);
            if (length < kEpsilon) return false;
            const TQVector2Dbl unit(line.a / length, line.b / length);
            const double atCentre = Evaluate(line, pp) / length;
            // For a line through the principal point the foot of the perpendicular would be that
            // point itself and give no direction; the press projected onto the line is used
            // instead.
            const TQVector2Dbl from = fabs(atCentre) < kEpsilon ? v.press : pp;
            const TQVector2Dbl foot = from.Subtract(unit.Scale(Evaluate(line, from) / length));
            const TQVector2Dbl toFoot = foot.Subtract(pp);
            const double footDistance = render3d::Length(toFoot);
            if (footDistance < kEpsilon) return false;
            direction = toFoot.Scale(1.0 / footDistance);
            // At least the pick radius, so that a line close to the principal point does not turn
            // a small movement into a huge factor.
            reference = footDistance > v.radius ? footDistance : v.radius;
        } else {
            if (c.index < 0 || c.index >= v.Count()) return false;
            const TQVector2Dbl toPoint = v.Vanishing(c.index).Subtract(pp);
            reference = render3d::Length(toPoint);
            if (reference < kEpsilon) return false;
            direction = toPoint.Scale(1.0 / reference);
        }
        double along = render3d::Dot(direction, v.pointer.Subtract(pp));
        if (along < 0.0) along = 0.0;
        // The zoom grows with the pointer's distance relative to the handle's: 300 against a
        // reference of 200 turns a scale of 1.0 into 1.5. A pointer behind the principal point
        // counts as 0 and ends at kMinZoom.
        double factor = Limit(along / reference * camera.viewScale.x, kMinZoom, kMaxZoom);
        if (c.snap) factor = Snap(factor, kZoomStep);
        preview.viewScale = TQVector2Dbl(factor, factor);
        preview.ApplyAngles();
        return true;
    }
    default:
        return false;
    }
}

} // namespace

int32_t CameraLayerObject::DragCamera(TabletStatus& event, bool release, bool cancel)
{
    CameraSet* set = GetCameraSet();
    if (!set || !document) return 0;
    // The overlay toggles colours, so drawing the same projection a second time takes the previous
    // preview off. This has to happen before previewProjection changes.
    DrawCameraPreview();
    if (cancel) {
        previewProjection.Reset();
        if (process) process->RefreshActiveDocument(2, 0);
        return 0;
    }
    FreeView v;
    v.set = set;
    v.projection = &set->projection;
    document->GetViewMapping(v.centre, v.scale);
    const int32_t zoom = document->GetZoomPercent();
    previewCamera = set->camera;
    double angle = 0.0;
    char axis = 0;
    TQMatrix4Dbl projectionMatrix;
    set->camera.GetProjectionMatrix(projectionMatrix, document->GetCanvasWidth(), document->GetCanvasHeight(), 0.0);
    // Zoom and both scales are divisors below, and the inverse projection is filled in by this
    // test. If it fails, the preview stays equal to the set's camera.
    if (zoom >= 1 && fabs(v.scale.x) >= kEpsilon && fabs(v.scale.y) >= kEpsilon &&
        projectionMatrix.GetInverse(v.inverseProjection)) {
        v.press = CanvasOf(document->GetDragStart());
        v.pointer = CanvasOf(event);
        v.radius = 600.0 / zoom;
        const int32_t n = v.Count();
        v.horizontal = set->projection.hasHorizontal ? (set->projection.hasVertical ? n - 1 : n) : 0;
        const TQVector2Dbl toCentre = v.press.Subtract(set->projection.principalPoint);
        v.pressedAtCentre = render3d::Dot(toCentre, toCentre) <= v.radius * v.radius + kEpsilon;
        const Choice choice = Choose(v, dragTarget, event);
        // The result can be ignored: the paths that return false do so before they write to the
        // preview.
        RunOperation(v, choice, previewCamera, angle, axis);
    }
    if (!release) {
        TQVector2Dbl centre, scale;
        document->GetViewMapping(centre, scale);
        previewProjection.Compute(document->GetCanvasWidth(), document->GetCanvasHeight(), centre, scale,
                                  previewCamera);
        DrawCameraPreview();
        if (process) process->RefreshActiveDocument(2, 0);
        return 0;
    }
    previewProjection.Reset();

    // The preview becomes the set's camera: one step, or the newest camera
    // step of this set updated.
    int32_t newLength = 0;
    void* newBlock = previewCamera.SaveSnapshot(&newLength);
    if (!newBlock) {
        WriteLog("[CameraLayerObject::DragCamera]カメラを保存できないため変更しません。\n");
        if (process) process->RefreshActiveDocument(2, 1);
        return 0;
    }
    int32_t *undoKind = nullptr, *undoRow = nullptr, *redoKind = nullptr, *redoRow = nullptr;
    uint8_t *undoValue = nullptr, *redoValue = nullptr;
    void **undoBlock = nullptr, **redoBlock = nullptr;
    bool applied = false;
    // The pointers lead into the document's own step. It is reused only if both of its sides
    // restore a camera of this same row and the new snapshot has exactly the size of the stored
    // block.
    if (document->PeekExLayerHistory(this, &undoKind, &undoRow, &undoValue, &undoBlock, &redoKind, &redoRow,
                                     &redoValue, &redoBlock) &&
        undoKind && redoKind && *undoKind == kCameraEditRestoreCamera && *redoKind == kCameraEditRestoreCamera &&
        *undoRow == currentIndex && *redoRow == currentIndex && redoBlock && *redoBlock &&
        GetMainHeap()->GetBlockSize(*redoBlock) == newLength) {
        // Only the redo side is overwritten. The undo side keeps the camera from before the first
        // drag, so one undo takes back the whole run of drags.
        memcpy(*redoBlock, newBlock, static_cast<size_t>(newLength));
        GetMainHeap()->Free(newBlock);
        applied = ApplyEdit(kCameraEditRestoreCamera, currentIndex, redoValue, *redoBlock, false);
    } else {
        void* oldBlock = set->camera.SaveSnapshot(nullptr);
        if (!oldBlock) {
            GetMainHeap()->Free(newBlock);
            WriteLog("[CameraLayerObject::DragCamera]元のカメラを保存できないため変更しません。\n");
            if (process) process->RefreshActiveDocument(2, 1);
            return 0;
        }
        uint8_t oldValue[kExLayerValueBytes] = {};
        uint8_t newValue[kExLayerValueBytes] = {};
        // -1 leaves the edited flag as it is. On the first edit the undo clears it and the redo
        // sets it; later edits carry -1 on both sides.
        render3d::PutUInt32(oldValue, static_cast<uint32_t>(set->freeCameraEdited ? -1 : 0));
        render3d::PutUInt32(newValue, static_cast<uint32_t>(set->freeCameraEdited ? -1 : 1));
        // The step holds the blocks from here on, also when it is refused.
        if (document->PushExLayerHistory(this, kCameraEditRestoreCamera, currentIndex, oldValue, oldBlock,
                                         kCameraEditRestoreCamera, currentIndex, newValue, newBlock) != 0) {
            WriteLog("[CameraLayerObject::DragCamera]元に戻す情報を作れないため変更しません。\n");
            if (process) process->RefreshActiveDocument(2, 1);
            return 0;
        }
        // The record's copy of the block: the new state applied from it.
        if (document->PeekExLayerHistory(this, &undoKind, &undoRow, &undoValue, &undoBlock, &redoKind, &redoRow,
                                         &redoValue, &redoBlock) &&
            redoBlock && *redoBlock) {
            applied = ApplyEdit(kCameraEditRestoreCamera, currentIndex, redoValue, *redoBlock, false);
        } else {
            // The document's step is not one it shows again (it cannot
            // happen right after the push): the preview is taken as it is.
            set->camera = previewCamera;
            set->freeCameraEdited = true;
            applied = true;
            if (process) process->RefreshActiveDocument(2, 1);
        }
    }
    if (applied && axis != 0) WriteLog("Camera.angle.%c=%.2f\n", axis, angle);
    return 0;
}

void CameraLayerObject::DrawCameraPreview()
{
    if (!document || !document->HasFrameBuffer()) return;
    const int32_t count =
        previewProjection.count < kMaxVanishingPoints ? previewProjection.count : kMaxVanishingPoints;
    // Nothing is drawn for an empty projection, so the erasing call at the start of a drag does no
    // harm.
    if (count <= 0) return;
    const TQSurfacePixels surface = document->GetOverlaySurface();
    if (surface.IsEmpty()) return;
    // Line i keeps the channel of its axis colour (0 blue, 1 red, 2 green)
    // and toggles the other two; the circles toggle red and green.
    const TQPixelEffect lineEffects[3] = {TQPixelEffect::AddOffsets(128, 128, 0),
                                          TQPixelEffect::AddOffsets(0, 128, 128),
                                          TQPixelEffect::AddOffsets(128, 0, 128)};
    for (int32_t i = 2; i >= 0; --i) {
        const TQLine2Dbl& line = previewProjection.guideLines[i];
        if (IsBlank(line)) continue;
        VMPoint ends[2];
        if (!document->ClipLineToView(ends, line.a, line.b, line.c)) continue;
        SurfaceApplyLine(surface, ends[0].x, ends[0].y, ends[1].x, ends[1].y, lineEffects[i], true, nullptr);
    }
    // A diameter of 12 agrees with the pick radius of six window pixels.
    const TQPixelEffect circle = TQPixelEffect::AddOffsets(128, 128, 0);
    for (int32_t k = 0; k < count; ++k) {
        const VMPoint at = WindowOf(previewProjection.vanishingPoints[k]);
        SurfaceApplyCircle(surface, at.x, at.y, 12, circle, nullptr);
    }
    const VMPoint centre = WindowOf(previewProjection.principalPoint);
    SurfaceApplyCircle(surface, centre.x, centre.y, 12, circle, nullptr);
}
