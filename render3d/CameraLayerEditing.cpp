// The camera layer's canvas tool: the press, the dispatch of the moves and
// the release, the grid-handle drag, the guide drag with their toggled
// previews, and the status text (CameraLayerObject.h). The free camera's
// drag is in CameraLayerFreeCamera.cpp.
//
// Pointer positions are mapped from the event's window position with the
// document's zoom z and canvas origin; the hit radius is 6 window pixels
// (600 / z canvas units). A drag changes nothing until its release: the
// first 5 moves are a click, later moves draw a preview by adding 128 to
// colour channels (so that drawing it again restores the view exactly),
// and the release applies one edit through ApplyEdit with its undo step.
#include <math.h>
#include <string.h>

#include "core/TQLog.h"
#include "core/text/TQStringUtil.h"
#include "raster/geometry/TQMatrix.h"
#include "raster/surface/TQSurfaceDraw.h"
#include "render3d/CameraLayerObject.h"
#include "render3d/ExLayerDocument.h"
#include "render3d/Render3DSupport_p.h"

using render3d::kEpsilon;

namespace {

// Moves before a drag counts as one (a press and up to 5 moves is a click).
const int32_t kClickMoves = 5;
// Window pixels of horizontal travel per world unit along the line of
// sight (Alt on a grid handle).
const double kAltPixelsPerUnit = 400.0;

const TQVector3Dbl kWorldAxes[3] = {TQVector3Dbl(1.0, 0.0, 0.0), TQVector3Dbl(0.0, 1.0, 0.0),
                                    TQVector3Dbl(0.0, 0.0, 1.0)};
// Axes and normal of each grid plane: XZ, YZ, XY.
const int32_t kPlaneAxes[3][3] = {{0, 2, 1}, {1, 2, 0}, {0, 1, 2}};

double Component(const TQVector3Dbl& v, int32_t axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

TQPixelEffect Toggle()
{
    return TQPixelEffect::AddOffsets(128, 128, 128);
}

void PutInt(uint8_t* value, int32_t offset, int32_t v)
{
    render3d::PutUInt32(value + offset, static_cast<uint32_t>(v));
}

void PutVector(uint8_t* value, int32_t offset, const TQVector3Dbl& v)
{
    render3d::PutDouble(value + offset, v.x);
    render3d::PutDouble(value + offset + 8, v.y);
    render3d::PutDouble(value + offset + 16, v.z);
}

// The camera of a set on the document's canvas: view x projection, the
// view mapping and the principal point.
struct DragView {
    TQMatrix4Dbl matrix;
    TQVector2Dbl centre, scale;
    TQVector2Dbl principal;
    const TQRenderCamera* camera;

    bool Make(const CameraSet& set, ExLayerDocument& document)
    {
        document.GetViewMapping(centre, scale);
        if (fabs(scale.x) < kEpsilon || fabs(scale.y) < kEpsilon) return false;
        TQMatrix4Dbl viewMatrix, projectionMatrix;
        set.camera.GetViewMatrix(viewMatrix);
        set.camera.GetProjectionMatrix(projectionMatrix, document.GetCanvasWidth(), document.GetCanvasHeight(),
                                       0.0);
        matrix = render3d::Product(viewMatrix, projectionMatrix);
        principal = TQVector2Dbl(centre.x + scale.x * set.camera.viewOffset.x,
                                 centre.y + scale.y * set.camera.viewOffset.y);
        camera = &set.camera;
        return true;
    }

    // The direction of the ray from the eye through a canvas point.
    bool Ray(const TQVector2Dbl& point, TQVector3Dbl& direction) const
    {
        double d[3];
        if (!matrix.UnprojectDirection((point.x - principal.x) / scale.x, (point.y - principal.y) / scale.y, d))
            return false;
        // Pointing into the view (its depth growing), so that a positive
        // distance along it is away from the camera.
        const double depth = d[0] * matrix.m[0][3] + d[1] * matrix.m[1][3] + d[2] * matrix.m[2][3];
        const double sign = depth < 0.0 ? -1.0 : 1.0;
        direction = TQVector3Dbl(sign * d[0], sign * d[1], sign * d[2]);
        return true;
    }

    // A point in front of the camera (its depth, in single precision).
    bool InFront(const TQVector3Dbl& p) const { return p.TransformToVector4(matrix).w > 0.0f; }
};

// The usable camera of a grid drag: free mode, or perspective mode with a
// solved camera.
bool IsGridDragUsable(const CameraSet& set, int32_t kind)
{
    return kind == kCameraSetFree || (kind == kCameraSetPerspective && set.projection.count > 0);
}

// The grid plane of a grid handle code.
int32_t PlaneOfHandle(int32_t target)
{
    if (target >= 0 && target <= 2) return target;
    if (target >= kGridHandleLine0 && target < kGridHandlePlane0) return (target - kGridHandleLine0) / 2;
    if (target >= kGridHandlePlane0 && target < kGridHandlePlane0 + 3) return target - kGridHandlePlane0;
    return -1;
}

} // namespace

// ---------------------------------------------------------------------------
// Press, moves, release, cancel

bool CameraLayerObject::OnPointerDown(TabletStatus& event, int32_t, int32_t, bool)
{
    CameraSet* set = GetCameraSet();
    if (!set || !document) return false;
    const int32_t zoom = document->GetZoomPercent();
    if (zoom < 1) return false;
    const TQVector2Dbl p = CanvasOf(event);
    const double radius = 600.0 / zoom;
    statusOverride = TQString();
    // Guides and camera handles win over grid handles.
    const int32_t hit = set->mode == kCameraSetPerspective ? set->HitTestGuides(radius, p)
                                                           : set->HitTestAxisHandles(radius, p);
    if (hit >= 0) {
        dragKind = set->mode;
        dragTarget = hit;
        previewLine = TQLine2Dbl();
        if (set->mode == kCameraSetFree) {
            previewProjection.Reset();
            previewCamera = set->camera;
        }
        return true;
    }
    TQVector2Dbl picked;
    TQVector3Dbl world;
    const int32_t handle = set->PickGridHandle(picked, world, p, -1, false, radius);
    if (handle < 0) return false;
    dragKind = set->mode;
    dragTarget = handle;
    grabPoint = picked;
    grabWorld = world;
    dragOffset = TQVector3Dbl(0.0, 0.0, 0.0);
    previewShown = false;
    // The pointer exactly on the handle: the drag measures from there.
    const VMPoint window = WindowOf(picked);
    event.windowPosition = window;
    document->MoveCursorToWindowPoint(window);
    return true;
}

void CameraLayerObject::OnPointerMove(TabletStatus& event)
{
    if (!document || document->GetDragMoveCount() <= kClickMoves || dragTarget < 0) return;
    if (dragTarget < kGuideHitFirst) {
        DragGridHandle(event, false, false);
    } else if (dragKind == kCameraSetPerspective) {
        DragGuide(event, false, false);
    } else if (dragKind == kCameraSetFree) {
        DragCamera(event, false, false);
    }
}

int32_t CameraLayerObject::OnPointerUp(TabletStatus& event)
{
    if (!document || document->GetDragMoveCount() <= kClickMoves || dragTarget < 0) return -1;
    if (dragTarget >= kGuideHitFirst) {
        if (dragKind == kCameraSetPerspective) DragGuide(event, true, false);
        if (dragKind == kCameraSetFree) DragCamera(event, true, false);
    } else {
        DragGridHandle(event, true, false);
    }
    return -1;
}

void CameraLayerObject::OnPointerCancel(TabletStatus& event)
{
    if (!document || document->GetDragMoveCount() <= kClickMoves || dragTarget < 0) return;
    if (dragTarget < kGuideHitFirst) {
        DragGridHandle(event, true, true);
    } else if (dragKind == kCameraSetFree) {
        DragCamera(event, true, true);
    } else if (GetCameraSet()) {
        DrawGuidePreview();
        previewLine = TQLine2Dbl();
        if (process) process->RefreshActiveDocument(2, 0);
    }
}

TQString CameraLayerObject::GetStatusText(const TabletStatus& event)
{
    if (!statusOverride.IsEmpty()) return statusOverride;
    CameraSet* set = GetCameraSet();
    if (!set || !document) return TQString();
    const int32_t zoom = document->GetZoomPercent();
    if (zoom < 1) return TQString();
    TQVector2Dbl picked;
    TQVector3Dbl world;
    if (set->PickGridPoint(picked, world, CanvasOf(event), 600.0 / zoom) < 0) return TQString();
    return FormatVector3(world.x, world.y, world.z);
}

// ---------------------------------------------------------------------------
// The undo step of a drag's edit

bool CameraLayerObject::ApplyDragEdit(int32_t kind, const uint8_t* oldValue, const uint8_t* newValue,
                                      int32_t keyBytes, int32_t valueFrom)
{
    if (!document) return false;
    int32_t *undoKind = nullptr, *undoRow = nullptr, *redoKind = nullptr, *redoRow = nullptr;
    uint8_t *undoValue = nullptr, *redoValue = nullptr;
    void **undoBlock = nullptr, **redoBlock = nullptr;
    if (document->PeekExLayerHistory(this, &undoKind, &undoRow, &undoValue, &undoBlock, &redoKind, &redoRow,
                                     &redoValue, &redoBlock) &&
        undoKind && redoKind && undoValue && redoValue && *undoKind == kind && *redoKind == kind &&
        *undoRow == currentIndex && *redoRow == currentIndex && memcmp(redoValue, newValue, size_t(keyBytes)) == 0 &&
        memcmp(undoValue, newValue, size_t(keyBytes)) == 0) {
        // The same thing dragged again: one step from the first drag's
        // state to this one (what lies before valueFrom stays the first
        // drag's).
        memcpy(redoValue + valueFrom, newValue + valueFrom, size_t(kExLayerValueBytes - valueFrom));
        return ApplyEdit(kind, currentIndex, redoValue, nullptr, false);
    }
    return RecordAndApply(kind, oldValue, nullptr, kind, newValue, nullptr, false);
}

// ---------------------------------------------------------------------------
// Grid-handle drag

TQVector3Dbl CameraLayerObject::GridDragOffset(const CameraSet& set, const TabletStatus& event, int32_t plane) const
{
    const TQVector3Dbl none(0.0, 0.0, 0.0);
    DragView view;
    if (!document || !view.Make(set, *document)) return none;
    const TQVector3Dbl eye = set.camera.eye;
    TQVector3Dbl d;
    TQVector3Dbl candidate;
    if (event.alt) {
        // Along the line of sight through the handle, by horizontal travel.
        if (!view.Ray(grabPoint, d) || fabs(d.z) < kEpsilon) return none;
        const TabletStatus press = document->GetDragStart();
        const double t = (grabWorld.z - eye.z) / d.z +
                         (event.windowPosition.x - press.windowPosition.x) / kAltPixelsPerUnit;
        candidate = render3d::Add(eye, d.Scale(t));
    } else {
        const TQVector2Dbl p = CanvasOf(event);
        if (!view.Ray(p, d)) return none;
        TQVector3Dbl n = render3d::Cross(kWorldAxes[kPlaneAxes[plane][0]], kWorldAxes[kPlaneAxes[plane][1]]);
        if (render3d::Length(n) < kEpsilon) return none;
        n.Normalize();
        const TQVector3Dbl& origin = set.gridOrigins[plane];
        const double e = -render3d::Dot(origin.Subtract(eye), n);
        if (event.ctrl) {
            // Along the plane's normal through the handle: the ray's point
            // nearest that line, by the axes other than the normal's
            // largest one.
            int32_t k = 0;
            if (fabs(n.y) > fabs(n.x)) k = 1;
            if (fabs(n.z) > fabs(Component(n, k))) k = 2;
            const double nk = Component(n, k);
            if (fabs(nk) < kEpsilon) return none;
            double sum = 0.0;
            int32_t found = 0;
            for (int32_t j = 0; j < 3; ++j) {
                if (j == k) continue;
                const double ratio = Component(n, j) / nk;
                const double q = Component(d, j) - ratio * Component(d, k);
                if (fabs(q) < kEpsilon) continue;
                sum += ((Component(grabWorld, j) - Component(eye, j)) -
                        ratio * (Component(grabWorld, k) - Component(eye, k))) /
                       q;
                ++found;
            }
            if (found == 0) return none;
            candidate = render3d::Add(eye, d.Scale(sum / found));
        } else {
            if (event.shift) {
                // Snapped onto a node or line of another plane.
                TQVector2Dbl picked;
                TQVector3Dbl world;
                const int32_t zoom = document->GetZoomPercent();
                if (zoom >= 1 && set.PickGridHandle(picked, world, p, plane, true, 600.0 / zoom) >= 0)
                    return world.Subtract(grabWorld);
            }
            const double dn = render3d::Dot(d, n);
            if (fabs(dn) < kEpsilon) return none;
            candidate = render3d::Add(eye, d.Scale(-e / dn));
        }
    }
    if (!view.InFront(candidate)) return none;
    return candidate.Subtract(grabWorld);
}

void CameraLayerObject::DragGridHandle(TabletStatus& event, bool release, bool cancel)
{
    CameraSet* set = GetCameraSet();
    if (!set || !document) return;
    if (previewShown) {
        DrawGridPreview();
        previewShown = false;
    }
    statusOverride = TQString();
    const int32_t plane = PlaneOfHandle(dragTarget);
    const bool usable = !cancel && plane >= 0 && IsGridDragUsable(*set, dragKind);
    if (!usable) {
        if (release && !cancel && process) {
            process->RefreshActiveDocument(2, 1);
        } else if (process) {
            process->RefreshActiveDocument(2, 0);
        }
        return;
    }
    dragOffset = GridDragOffset(*set, event, plane);
    const TQVector3Dbl moved = render3d::Add(set->gridOrigins[plane], dragOffset);
    if (!release) {
        statusOverride = FormatVector3(moved.x, moved.y, moved.z);
        DrawGridPreview();
        if (process) process->RefreshActiveDocument(2, 0);
        return;
    }
    // Edit 10: the plane (or -1 for all when the planes follow), the moved
    // flag, then the origins.
    const bool follow = set->gridFollows;
    const int32_t target = follow ? -1 : plane;
    const bool setsMoved = dragKind == kCameraSetPerspective && !set->gridMoved;
    uint8_t oldValue[kExLayerValueBytes] = {};
    uint8_t newValue[kExLayerValueBytes] = {};
    PutInt(oldValue, 0, target);
    PutInt(newValue, 0, target);
    PutInt(oldValue, 4, setsMoved ? 0 : -1);
    PutInt(newValue, 4, setsMoved ? 1 : -1);
    for (int32_t p = 0; p < 3; ++p) {
        if (!follow && p != plane) continue;
        const int32_t at = 8 + (follow ? 24 * p : 0);
        PutVector(oldValue, at, set->gridOrigins[p]);
        PutVector(newValue, at, render3d::Add(set->gridOrigins[p], dragOffset));
    }
    // The same plane dragged again updates the newest step's origins; its
    // moved flag stays that of the first drag.
    if (!ApplyDragEdit(kCameraEditGridOrigins, oldValue, newValue, 4, 8)) {
        WriteLog("[CameraLayerObject::DragGridHandle]グリッドの移動を記録できないため変更しません。\n");
    }
}

// ---------------------------------------------------------------------------
// Guide drag

void CameraLayerObject::DragGuide(TabletStatus& event, bool release, bool cancel)
{
    CameraSet* set = GetCameraSet();
    if (!set || !document) return;
    DrawGuidePreview();
    previewLine = TQLine2Dbl();
    if (cancel || dragTarget < kGuideHitFirst || dragTarget > kGuideHitLast) {
        if (process) process->RefreshActiveDocument(2, 0);
        return;
    }
    const int32_t k = dragTarget - kGuideHitFirst;
    double* line = set->guideLines[k / 2];
    const int32_t grabbedEnd = k % 2;
    const int32_t oppositeEnd = 1 - grabbedEnd;
    const TQVector2Dbl grabbed(line[2 * grabbedEnd], line[2 * grabbedEnd + 1]);
    const TQVector2Dbl opposite(line[2 * oppositeEnd], line[2 * oppositeEnd + 1]);
    const TQVector2Dbl p = CanvasOf(event);

    uint8_t oldValue[kExLayerValueBytes] = {};
    uint8_t newValue[kExLayerValueBytes] = {};
    bool moves = false;
    PutInt(oldValue, 0, k);
    PutInt(newValue, 0, k);
    if (event.ctrl) {
        // The whole line, parallel to itself through the pointer.
        TQVector2Dbl u = opposite.Subtract(grabbed);
        const double length = render3d::Length(u);
        if (length >= kEpsilon) {
            u = u.Scale(1.0 / length);
            const TQVector2Dbl normal(-u.y, u.x);
            const double f = render3d::Dot(normal, p.Subtract(grabbed));
            previewLine = TQLine2Dbl(normal.x, normal.y, -render3d::Dot(normal, grabbed) - f);
            const TQVector2Dbl shift = normal.Scale(f);
            const TQVector2Dbl newGrabbed = grabbed.Add(shift);
            const TQVector2Dbl newOpposite = opposite.Add(shift);
            const int32_t keys[2] = {grabbedEnd, oppositeEnd};
            PutInt(oldValue, 4, keys[0]);
            PutInt(newValue, 4, keys[0]);
            PutInt(oldValue, 8, keys[1]);
            PutInt(newValue, 8, keys[1]);
            const double before[4] = {grabbed.x, grabbed.y, opposite.x, opposite.y};
            const double after[4] = {newGrabbed.x, newGrabbed.y, newOpposite.x, newOpposite.y};
            for (int32_t i = 0; i < 4; ++i) {
                render3d::PutDouble(oldValue + 16 + 8 * i, before[i]);
                render3d::PutDouble(newValue + 16 + 8 * i, after[i]);
            }
            moves = true;
        }
    } else {
        // One end to the pointer: the grabbed one, or with Shift the other.
        const int32_t movingEnd = event.shift ? oppositeEnd : grabbedEnd;
        const TQVector2Dbl fixed = event.shift ? grabbed : opposite;
        const TQVector2Dbl moving = event.shift ? opposite : grabbed;
        if (render3d::Length(p.Subtract(fixed)) >= kEpsilon) {
            previewLine = render3d::LineThroughPoints(p, fixed);
            PutInt(oldValue, 4, movingEnd);
            PutInt(newValue, 4, movingEnd);
            PutInt(oldValue, 8, -1);
            PutInt(newValue, 8, -1);
            render3d::PutDouble(oldValue + 16, moving.x);
            render3d::PutDouble(oldValue + 24, moving.y);
            render3d::PutDouble(newValue + 16, p.x);
            render3d::PutDouble(newValue + 24, p.y);
            moves = true;
        }
    }
    if (!release || !moves) {
        DrawGuidePreview();
        if (process) process->RefreshActiveDocument(2, 0);
        return;
    }
    previewLine = TQLine2Dbl();
    // The end, the moving end and the second end name what is dragged.
    if (!ApplyDragEdit(kCameraEditGuideEnds, oldValue, newValue, 12, 12)) {
        WriteLog("[CameraLayerObject::DragGuide]消失線の移動を記録できないため変更しません。\n");
    }
}

void CameraLayerObject::DrawGuidePreview()
{
    if (!document || !document->HasFrameBuffer()) return;
    if (fabs(previewLine.a) < kEpsilon && fabs(previewLine.b) < kEpsilon && fabs(previewLine.c) < kEpsilon) return;
    const TQSurfacePixels surface = document->GetOverlaySurface();
    if (surface.IsEmpty()) return;
    VMPoint ends[2];
    if (!document->ClipLineToView(ends, previewLine.a, previewLine.b, previewLine.c)) return;
    SurfaceApplyLine(surface, ends[0].x, ends[0].y, ends[1].x, ends[1].y, Toggle(), true, nullptr);
}

// ---------------------------------------------------------------------------
// Grid preview

void CameraLayerObject::DrawGridPreview()
{
    CameraSet* set = GetCameraSet();
    if (!set || !document || !document->HasFrameBuffer()) return;
    const int32_t plane = PlaneOfHandle(dragTarget);
    if (plane < 0 || !IsGridDragUsable(*set, dragKind)) return;
    const TQSurfacePixels surface = document->GetOverlaySurface();
    const int32_t zoom = document->GetZoomPercent();
    if (surface.IsEmpty() || zoom < 1) return;
    for (int32_t i = 0; i < 3; ++i) {
        if (set->gridLineCounts[i] < kMinGridLineCount || set->gridLineCounts[i] > kMaxGridLineCount) return;
    }
    if (!(set->gridInterval >= kMinGridInterval && set->gridInterval <= kMaxGridInterval)) return;
    DragView view;
    if (!view.Make(*set, *document)) return;
    const TQRenderCamera& camera = set->camera;
    const VMPoint origin = document->GetCanvasOrigin();

    auto draw = [&](const TQVector3Dbl& a, const TQVector3Dbl& b) {
        DrawCameraSegment(surface, camera, view.matrix, view.centre, view.scale, a, b, Toggle());
    };
    (void)origin;

    const TQVector3Dbl moved = render3d::Add(set->gridOrigins[plane], dragOffset);
    const double s = set->gridInterval;
    const int32_t* n = set->gridLineCounts;
    for (int32_t family = 0; family < 2; ++family) {
        const int32_t g = kPlaneAxes[plane][family];
        const int32_t t = kPlaneAxes[plane][1 - family];
        TQArray<TQVector3Dbl>& starts = previewLines[2 * family];
        TQArray<TQVector3Dbl>& ends = previewLines[2 * family + 1];
        const int32_t count = 2 * n[g] + 1;
        if (!starts.SetSize(count) || !ends.SetSize(count)) continue;
        for (int32_t i = 0; i < count; ++i) {
            const double m = static_cast<double>(i - n[g]);
            const TQVector3Dbl along = render3d::Add(moved, kWorldAxes[g].Scale(s * m));
            starts[i] = render3d::Add(along, kWorldAxes[t].Scale(-s * n[t]));
            ends[i] = render3d::Add(along, kWorldAxes[t].Scale(s * n[t]));
            draw(starts[i], ends[i]);
        }
    }
    // The line through the moved handle along the plane's normal.
    const int32_t normal = kPlaneAxes[plane][2];
    const TQVector3Dbl handle = render3d::Add(grabWorld, dragOffset);
    draw(render3d::Add(handle, kWorldAxes[normal].Scale(-s * n[normal])),
         render3d::Add(handle, kWorldAxes[normal].Scale(s * n[normal])));
    previewShown = true;
}
