// The camera set's canvas geometry: the reference grid drawn through the
// camera, the hit tests of guide lines and projection handles, and the
// picking of points on the grid planes.
//
// A world point is projected by the view matrix times the projection
// matrix; its fourth component is its depth, and it is usable when that is
// at least the near plane. Picks cast a ray from the eye through the point
// and intersect it with a plane; a hit counts only in front of the camera.
#include <math.h>

#include "core/vm/VMFloatSeq.h"
#include "raster/geometry/TQMatrix.h"
#include "raster/geometry/TQVector.h"
#include "render3d/CameraSet.h"
#include "render3d/Render3DSupport_p.h"

using render3d::kEpsilon;

namespace {

const TQVector3Dbl kWorldAxes[3] = {TQVector3Dbl(1.0, 0.0, 0.0), TQVector3Dbl(0.0, 1.0, 0.0),
                                    TQVector3Dbl(0.0, 0.0, 1.0)};
// The two axes of each grid plane: XZ, YZ, XY.
const int32_t kPlaneAxes[3][2] = {{0, 2}, {1, 2}, {0, 1}};
// Grid colours (32-bit values as drawn): the lines of a plane, and its
// middle lines through the origin.
const uint32_t kPlaneColors[3] = {0xff000060u, 0xff006000u, 0xff600000u};
const uint32_t kAxisColors[3] = {0xffc00000u, 0xff0000c0u, 0xff00c000u};

double Component(const TQVector3Dbl& v, int32_t axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// The camera as the picks and the grid see it on the document's canvas.
struct CanvasView {
    TQMatrix4Dbl matrix;  // view x projection
    TQVector2Dbl centre;
    TQVector2Dbl scale;
    TQVector2Dbl offset;
    TQVector3Dbl eye;
    double nearZ;

    // The clip-space point of a world point.
    TQVector4Dbl Clip(const TQVector3Dbl& p) const { return render3d::TransformPoint4(p, matrix); }

    double Depth(const TQVector3Dbl& p) const { return Clip(p).w; }

    // The canvas point of a world point whose depth is positive; false (out
    // unchanged) otherwise.
    bool Project(const TQVector3Dbl& p, TQVector2Dbl& out) const
    {
        const TQVector4Dbl c = Clip(p);
        if (!(c.w > 0.0)) return false;
        out = TQVector2Dbl((c.x / c.w + offset.x) * scale.x + centre.x, (c.y / c.w + offset.y) * scale.y + centre.y);
        return true;
    }

    // The direction of the ray from the eye through a canvas point.
    bool Ray(const TQVector2Dbl& point, TQVector3Dbl& direction) const
    {
        const double x = (point.x - (centre.x + scale.x * offset.x)) / scale.x;
        const double y = (point.y - (centre.y + scale.y * offset.y)) / scale.y;
        double d[3];
        if (!matrix.UnprojectDirection(x, y, d)) return false;
        direction = TQVector3Dbl(d[0], d[1], d[2]);
        return true;
    }

    // The ray meets the plane through q with unit normal n in front of the
    // camera (depth in single precision above 0).
    bool HitPlane(const TQVector3Dbl& direction, const TQVector3Dbl& n, const TQVector3Dbl& q,
                  TQVector3Dbl& hit) const
    {
        const double dn = render3d::Dot(direction, n);
        if (fabs(dn) < kEpsilon) return false;
        const double t = render3d::Dot(q.Subtract(eye), n) / dn;
        hit = render3d::Add(eye, direction.Scale(t));
        return hit.TransformToVector4(matrix).w > 0.0f;
    }
};

// The view of a camera that can be used: perspective mode with a solved
// camera, or free mode; a document with a view mapping of non-zero scale.
bool MakeCanvasView(const CameraSet& set, CanvasView& view)
{
    if (!set.document) return false;
    if (!set.HasUsableCamera()) return false;
    set.document->GetViewMapping(view.centre, view.scale);
    if (fabs(view.scale.x) < kEpsilon || fabs(view.scale.y) < kEpsilon) return false;
    TQMatrix4Dbl viewMatrix, projectionMatrix;
    set.camera.GetViewMatrix(viewMatrix);
    set.camera.GetProjectionMatrix(projectionMatrix, set.document->GetCanvasWidth(), set.document->GetCanvasHeight(),
                                   0.0);
    view.matrix = render3d::Product(viewMatrix, projectionMatrix);
    view.offset = set.camera.viewOffset;
    view.eye = set.camera.eye;
    view.nearZ = set.camera.nearZ;
    return true;
}

// Line counts and interval within the stored bounds: only then do they
// size arrays and divide.
bool IsGridUsable(const CameraSet& set)
{
    for (int32_t i = 0; i < 3; ++i) {
        if (set.gridLineCounts[i] < kMinGridLineCount || set.gridLineCounts[i] > kMaxGridLineCount) return false;
    }
    return set.gridInterval >= kMinGridInterval && set.gridInterval <= kMaxGridInterval;
}

// One grid plane of the set.
struct GridPlane {
    int32_t axes[2];
    TQVector3Dbl normal;
    TQVector3Dbl origin;
    double interval;
    int32_t counts[3];

    GridPlane(const CameraSet& set, int32_t plane)
    {
        axes[0] = kPlaneAxes[plane][0];
        axes[1] = kPlaneAxes[plane][1];
        normal = render3d::Cross(kWorldAxes[axes[0]], kWorldAxes[axes[1]]);
        normal.Normalize();
        origin = set.gridOrigins[plane];
        interval = set.gridInterval;
        for (int32_t i = 0; i < 3; ++i) counts[i] = set.gridLineCounts[i];
    }

    // The grid node nearest to a point (steps rounded half away from zero
    // on every axis, each within its count); false outside the grid.
    bool RoundToNode(const TQVector3Dbl& p, TQVector3Dbl& node, double cell[3]) const
    {
        const TQVector3Dbl d = p.Subtract(origin);
        for (int32_t a = 0; a < 3; ++a) {
            const double r = round(Component(d, a) / interval);
            if (!(r >= -counts[a] && r <= counts[a])) return false;
            cell[a] = r;
        }
        node = render3d::Add(origin, TQVector3Dbl(cell[0], cell[1], cell[2]).Scale(interval));
        return true;
    }
};

// A grid node as a candidate: its canvas point and distance from the
// point, when its depth reaches the near plane.
bool NodeCandidate(const CanvasView& view, const TQVector3Dbl& node, const TQVector2Dbl& point,
                   TQVector2Dbl& canvas, double& distance)
{
    if (!(view.Depth(node) >= view.nearZ) || !view.Project(node, canvas)) return false;
    distance = canvas.DistanceTo(point);
    return true;
}

// The grid line from a node one step along one of the plane's axes, on the
// side of the hit, clipped at the near plane and projected.
struct GridSegment {
    TQVector3Dbl worldStart, worldEnd;  // after the clip
    TQVector2Dbl start, end;            // on the canvas
    double distance;                    // of the point from the infinite line
    double t;                           // of the point's foot, not clamped
};

bool MakeGridSegment(const CanvasView& view, const GridPlane& plane, int32_t k, const TQVector3Dbl& node,
                     const double cell[3], const TQVector3Dbl& hit, const TQVector2Dbl& point, GridSegment& out)
{
    const int32_t axis = plane.axes[k];
    const TQVector3Dbl& direction = kWorldAxes[axis];
    const double side = render3d::Dot(hit.Subtract(node), direction) >= 0.0 ? 1.0 : -1.0;
    const double neighbour = cell[axis] + side;
    if (!(neighbour >= -plane.counts[axis] && neighbour <= plane.counts[axis])) return false;
    TQVector3Dbl a = node;
    TQVector3Dbl b = render3d::Add(node, direction.Scale(side * plane.interval));
    const double da = view.Depth(a);
    const double db = view.Depth(b);
    if (da < view.nearZ && db < view.nearZ) return false;
    if (da < view.nearZ) {
        a = render3d::Add(a, b.Subtract(a).Scale((view.nearZ - da) / (db - da)));
    } else if (db < view.nearZ) {
        b = render3d::Add(b, a.Subtract(b).Scale((view.nearZ - db) / (da - db)));
    }
    if (!view.Project(a, out.start) || !view.Project(b, out.end)) return false;
    const TQVector2Dbl ab = out.end.Subtract(out.start);
    const double length = render3d::Length(ab);
    if (length < kEpsilon) return false;
    const TQLine2Dbl line = render3d::LineThroughPoints(out.start, out.end);
    out.distance = fabs(line.a * point.x + line.b * point.y + line.c);
    out.t = render3d::Dot(point.Subtract(out.start), ab) / (length * length);
    out.worldStart = a;
    out.worldEnd = b;
    return true;
}

TQVector2Dbl PointAt(const GridSegment& segment, double t)
{
    return segment.start.Add(segment.end.Subtract(segment.start).Scale(t));
}

double Clamp01(double t)
{
    return t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
}

// The world point under a canvas point on a plane, or fallback when the
// ray misses it.
TQVector3Dbl WorldOnPlane(const CanvasView& view, const TQVector2Dbl& canvas, const GridPlane& plane,
                          const TQVector3Dbl& fallback)
{
    TQVector3Dbl direction, hit;
    if (view.Ray(canvas, direction) && view.HitPlane(direction, plane.normal, plane.origin, hit)) return hit;
    return fallback;
}

bool IsPlaneShown(const CameraSet& set, int32_t plane)
{
    return ((set.gridPlanes >> plane) & 1) != 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Hit tests

int32_t CameraSet::HitTestGuides(double radius, const TQVector2Dbl& point) const
{
    for (int32_t i = 0; i < 3; ++i) {
        for (int32_t j = 0; j < 2; ++j) {
            const double* g = guideLines[2 * i + j];
            const TQVector2Dbl first(g[0], g[1]);
            const TQVector2Dbl second(g[2], g[3]);
            const TQLine2Dbl line = render3d::LineThroughPoints(first, second);
            if (line.IsZero()) continue;
            if (fabs(line.a * point.x + line.b * point.y + line.c) <= radius) {
                const int32_t end = point.DistanceTo(first) > point.DistanceTo(second) ? 1 : 0;
                return kGuideHitFirst + 2 * (2 * i + j) + end;
            }
        }
    }
    return -1;
}

int32_t CameraSet::HitTestAxisHandles(double radius, const TQVector2Dbl& point) const
{
    const int32_t count = projection.count < kMaxVanishingPoints ? projection.count : kMaxVanishingPoints;
    if (count <= 0) return -1;
    const double squaredRadius = radius * radius;
    int32_t horizontalCount = count;
    if (projection.hasVertical) {
        if (point.IsWithinSquaredDistance(projection.vanishingPoints[count - 1], squaredRadius))
            return kHandleVerticalPoint;
        horizontalCount = count - 1;
    }
    if (projection.hasHorizontal) {
        for (int32_t i = 0; i < horizontalCount; ++i) {
            if (point.IsWithinSquaredDistance(projection.vanishingPoints[i], squaredRadius))
                return kHandleHorizontalPoint0 + i;
        }
    }
    for (int32_t i = 0; i < 3; ++i) {
        const TQLine2Dbl& line = projection.guideLines[i];
        if (render3d::IsZeroLine(line)) continue;
        if (fabs(line.a * point.x + line.b * point.y + line.c) <= radius) return kHandleGuideLine0 + i;
    }
    if (point.IsWithinSquaredDistance(projection.principalPoint, squaredRadius)) return kHandlePrincipalPoint;
    return -1;
}

// ---------------------------------------------------------------------------
// Grid lines

void CameraSet::DrawGrid(const RECT* clip, TQArray<TQVector3Dbl>* lineArrays) const
{
    if (!lineArrays || !document || !document->HasFrameBuffer() || !IsGridUsable(*this)) return;
    if (!(mode == kCameraSetFree || (mode == kCameraSetPerspective && projection.count > 0))) return;
    TQMatrix4Dbl viewMatrix, projectionMatrix;
    camera.GetViewMatrix(viewMatrix);
    camera.GetProjectionMatrix(projectionMatrix, document->GetCanvasWidth(), document->GetCanvasHeight(), 0.0);
    const TQMatrix4Dbl m = render3d::Product(viewMatrix, projectionMatrix);
    for (int32_t p = 0; p < 3; ++p) {
        if (!IsPlaneShown(*this, p)) continue;
        const TQVector3Dbl& origin = gridOrigins[p];
        const double s = gridInterval;
        for (int32_t family = 0; family < 2; ++family) {
            const int32_t e = kPlaneAxes[p][family];
            const int32_t t = kPlaneAxes[p][1 - family];
            const int32_t half = gridLineCounts[e];
            const int32_t count = 2 * half + 1;
            TQArray<TQVector3Dbl>& starts = lineArrays[4 * p + 2 * family];
            TQArray<TQVector3Dbl>& ends = lineArrays[4 * p + 2 * family + 1];
            if (!starts.SetSize(count) || !ends.SetSize(count)) continue;
            const TQVector3Dbl across = kWorldAxes[t].Scale(s * gridLineCounts[t]);
            for (int32_t i = 0; i < count; ++i) {
                const TQVector3Dbl along = render3d::Add(origin, kWorldAxes[e].Scale(s * (i - half)));
                starts[i] = along.Subtract(across);
                ends[i] = render3d::Add(along, across);
                const uint32_t color = (i == count / 2) ? kAxisColors[p] : kPlaneColors[p];
                document->DrawProjectedLine(camera, color, clip, render3d::TransformPoint4(starts[i], m),
                                            render3d::TransformPoint4(ends[i], m));
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Picks

int32_t CameraSet::PickGridPoint(TQVector2Dbl& outPoint, TQVector3Dbl& outWorld, const TQVector2Dbl& point,
                                 double tolerance) const
{
    CanvasView view;
    TQVector3Dbl direction;
    if ((gridPlanes & 7) == 0 || !IsGridUsable(*this) || !MakeCanvasView(*this, view) || !view.Ray(point, direction))
        return -1;
    int32_t result = -1;
    double best = 0.0;
    bool nodeTaken = false;
    for (int32_t p = 2; p >= 0; --p) {
        if (!IsPlaneShown(*this, p)) continue;
        const GridPlane plane(*this, p);
        TQVector3Dbl hit, node;
        double cell[3];
        if (!view.HitPlane(direction, plane.normal, plane.origin, hit) || !plane.RoundToNode(hit, node, cell)) continue;
        TQVector2Dbl canvas;
        double d = 0.0;
        if (NodeCandidate(view, node, point, canvas, d) && (result < 0 || d < best)) {
            result = p;
            best = d;
            if (d <= tolerance) {
                nodeTaken = true;
                outPoint = canvas;
                outWorld = node;
            } else {
                outPoint = point;
                outWorld = hit;
            }
        }
        if (nodeTaken) continue;
        for (int32_t k = 0; k < 2; ++k) {
            GridSegment segment;
            if (!MakeGridSegment(view, plane, k, node, cell, hit, point, segment)) continue;
            if (segment.distance > tolerance || (result >= 0 && !(segment.distance < best))) continue;
            // The snapped point is a whole window pixel of the view.
            outPoint = document->SnapToWindowPixel(PointAt(segment, Clamp01(segment.t)));
            outWorld = WorldOnPlane(view, outPoint, plane, hit);
            result = p;
            best = segment.distance;
        }
    }
    return result;
}

bool CameraSet::PickPlanePoint(TQVector2Dbl& outPoint, TQVector3Dbl& outWorld, const TQVector2Dbl& point,
                               int32_t row, const TQVector3Dbl& planePoint, const TQVector3Dbl& directionA,
                               const TQVector3Dbl& directionB, double tolerance) const
{
    CanvasView view;
    TQVector3Dbl direction, hit;
    if (!MakeCanvasView(*this, view) || !view.Ray(point, direction)) return false;
    TQVector3Dbl normal = render3d::Cross(directionA, directionB);
    normal.Normalize();
    if (!view.HitPlane(direction, normal, planePoint, hit)) return false;
    outPoint = point;
    outWorld = hit;
    if (row < 0 || row > 2 || !IsPlaneShown(*this, row) || !IsGridUsable(*this)) return true;
    const GridPlane plane(*this, row);
    TQVector3Dbl node;
    double cell[3];
    if (!plane.RoundToNode(hit, node, cell)) return true;
    TQVector2Dbl canvas;
    double d = 0.0;
    if (NodeCandidate(view, node, point, canvas, d) && d <= tolerance) {
        outPoint = canvas;
        outWorld = node;
        return true;
    }
    GridSegment nearest;
    bool found = false;
    for (int32_t k = 0; k < 2; ++k) {
        GridSegment segment;
        if (!MakeGridSegment(view, plane, k, node, cell, hit, point, segment) || segment.distance > tolerance) continue;
        if (!found || segment.distance < nearest.distance) {
            nearest = segment;
            found = true;
        }
    }
    if (found && nearest.t >= 0.0 && nearest.t <= 1.0) {
        outPoint = PointAt(nearest, nearest.t);
        outWorld = render3d::Add(nearest.worldStart, nearest.worldEnd.Subtract(nearest.worldStart).Scale(nearest.t));
    }
    return true;
}

int32_t CameraSet::PickGridHandle(TQVector2Dbl& outPoint, TQVector3Dbl& outWorld, const TQVector2Dbl& point,
                                  int32_t excludedPlane, bool extended, double tolerance) const
{
    CanvasView view;
    TQVector3Dbl direction;
    if ((gridPlanes & 7) == 0 || !IsGridUsable(*this) || !MakeCanvasView(*this, view) || !view.Ray(point, direction))
        return -1;
    int32_t code = -1;
    double best = 0.0;         // distance of a node or line code
    double bestMeasure = 0.0;  // of a bare-plane code
    for (int32_t p = 2; p >= 0; --p) {
        if (p == excludedPlane || !IsPlaneShown(*this, p)) continue;
        const GridPlane plane(*this, p);
        TQVector3Dbl hit, node;
        double cell[3];
        if (!view.HitPlane(direction, plane.normal, plane.origin, hit)) continue;
        if (plane.RoundToNode(hit, node, cell)) {
            const bool haveDistance = code >= 0 && code < kGridHandlePlane0;
            TQVector2Dbl canvas;
            double d = 0.0;
            if (NodeCandidate(view, node, point, canvas, d) && d <= tolerance && (!haveDistance || d < best)) {
                code = p;
                best = d;
                outPoint = canvas;
                outWorld = node;
            }
            for (int32_t k = 0; k < 2 && !(code >= 0 && code < kGridHandleLine0); ++k) {
                GridSegment segment;
                if (!MakeGridSegment(view, plane, k, node, cell, hit, point, segment) || segment.distance > tolerance)
                    continue;
                const bool distanceKept = code >= 0 && code < kGridHandlePlane0;
                if (distanceKept && !(segment.distance < best)) continue;
                const TQVector2Dbl foot = PointAt(segment, Clamp01(segment.t));
                outPoint = TQVector2Dbl(VMNarrowToFloat(foot.x), VMNarrowToFloat(foot.y));
                outWorld = WorldOnPlane(view, outPoint, plane, hit);
                code = kGridHandleLine0 + 2 * p + k;
                best = segment.distance;
            }
        }
        if (extended && (code < 0 || code >= kGridHandlePlane0)) {
            const double measure = fabs(render3d::Dot(plane.normal, view.eye));
            TQVector2Dbl canvas;
            if ((code < 0 || measure < bestMeasure) && view.Project(hit, canvas)) {
                code = kGridHandlePlane0 + p;
                bestMeasure = measure;
                outPoint = canvas;
                outWorld = hit;
            }
        }
    }
    return code;
}
