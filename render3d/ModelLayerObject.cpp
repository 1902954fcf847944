// The model layer (ModelLayerObject.h): its pixels, its scene and the
// rectangle drag that renders the scene into them.
#include "render3d/ModelLayerObject.h"

#include <math.h>
#include <string.h>

#include <new>

#include "core/TQLog.h"
#include "core/text/TQStringUtil.h"
#include "document/ImageBlock.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/geometry/TQMatrix.h"
#include "raster/pixels/TQBlend.h"
#include "raster/surface/TQArgb32Buffer.h"
#include "raster/surface/TQSurfaceDraw.h"
#include "render3d/ExLayerDocument.h"
#include "render3d/Render3DSupport_p.h"
#include "render3d/TQRender3D.h"

using render3d::kEpsilon;

// Turns a loaded scene into pixels on a canvas-sized bitmap and hands those pixels to the
// compositor. The constructor makes the bitmap and local camera, then loads the scene, and later
// methods test for null because each of these can be absent. A press fixes camera, plane, axes and
// snap in the drag fields, and moves update only the current point. Release projects the four
// corners to a canvas box and renders into it. Copying, compositing and channel extraction first
// clip their region to the bitmap, then read the pixels that the last render left.
const char kModelLocalCameraName[] = "ローカルカメラ";

namespace {

// Canvas coordinates of a projected corner are kept within this range.
const double kCanvasLimit = 1.0e7;

// The plane number a pick returns (0 to 2) selects a row of kPlaneAxes, and that row's entries
// index this array, so the two orders must stay in step. Plane 1 gives entries 1 and 2, the Y and
// Z axes.
const TQVector3Dbl kWorldAxes[3] = {TQVector3Dbl(1.0, 0.0, 0.0), TQVector3Dbl(0.0, 1.0, 0.0),
                                    TQVector3Dbl(0.0, 0.0, 1.0)};
// The two axes of each grid plane: XZ, YZ, XY.
const int32_t kPlaneAxes[3][2] = {{0, 2}, {1, 2}, {0, 1}};

// Half away from zero.
double RoundHalfAway(double x)
{
    // Plain floor(x + 0.5) would turn -2.5 into -2; the split keeps both signs symmetric, so 2.5
    // gives 3 and -2.5 gives -3.
    return x >= 0.0 ? floor(x + 0.5) : ceil(x - 0.5);
}

// Nearest multiple of step: 0.26 with step 0.1 is 2.6 steps, rounded to 3, giving 0.3. The step
// must not be zero; OnPointerDown keeps it between 0.0001 and 100.
double Snapped(double x, double step)
{
    return RoundHalfAway(x / step) * step;
}

// The file gave the camera: anything that differs from the camera of a
// scene without a camera record.
bool DiffersFromSceneDefault(const TQRenderCamera& camera)
{
    // Starting from a copy means that a field the reset leaves alone compares equal and cannot
    // count as a difference.
    TQRenderCamera plain = camera;
    ResetRenderSceneCamera(plain);
    // The comparison is exact, so a file that stores precisely the default values counts as having
    // no camera.
    return camera.eye.x != plain.eye.x || camera.eye.y != plain.eye.y || camera.eye.z != plain.eye.z ||
           camera.target.x != plain.target.x || camera.target.y != plain.target.y ||
           camera.target.z != plain.target.z || camera.viewScale.x != plain.viewScale.x ||
           camera.viewScale.y != plain.viewScale.y || camera.nearZ != plain.nearZ || camera.farZ != plain.farZ ||
           camera.roll != plain.roll;
}

// view x projection of a camera for a target of width x height.
TQMatrix4Dbl CameraMatrix(const TQRenderCamera& camera, int32_t width, int32_t height)
{
    // The projection depends on the target size as well as the camera, so projecting the corners
    // and drawing the band must both pass the canvas size to agree.
    TQMatrix4Dbl view, projection;
    camera.GetViewMatrix(view);
    camera.GetProjectionMatrix(projection, width, height, 0.0);
    return render3d::Product(view, projection);
}

} // namespace

// The object is still constructed when an allocation or the scene load fails; bitmap or
// localCamera then stays null, or the scene is not loaded.
ModelLayerObject::ModelLayerObject(LayerOwner* owner, ExLayerDocument* site, const char* name, int32_t width,
                                   int32_t height, ExLayerKind* kind)
    : LayerObjectEx(owner, site, name, kind), sceneHasCamera(false), dragState(-1), dragCamera(nullptr), snap(true),
      step(0.001), plane(0), planeOrigin(0.0, 0.0, 0.0), axisU(1.0, 0.0, 0.0), axisV(0.0, 0.0, 1.0),
      startPoint(0.0, 0.0, 0.0), currentPoint(0.0, 0.0, 0.0), bandShown(false), bitmap(nullptr),
      localCamera(nullptr), sceneLoaded(false)
{
    // Without a document a size below 1 stays as it is, and no bitmap is made below.
    if (width < 1 && site) width = site->GetCanvasWidth();
    if (height < 1 && site) height = site->GetCanvasHeight();
    bitmap = new (std::nothrow) TQBitmap();
    // A bitmap that cannot get its pixels is dropped at once, so a null pointer is the one sign of
    // a failed creation.
    if (bitmap && (width < 1 || height < 1 || !bitmap->Create(width, height))) {
        delete bitmap;
        bitmap = nullptr;
    }
    localCamera = new (std::nothrow) CameraSet(site, kModelLocalCameraName);
    if (localCamera) {
        localCamera->mode = kCameraSetFree;
        localCamera->camera.ConvertToOrbit();
    }
    // Set before loading, so the camera has defined values even when there is no host or the path
    // is empty.
    ResetRenderSceneCamera(sceneCamera);
    if (ModelLayerHost* host = Host()) {
        TQString path = host->GetModelFilePath();
        // The path goes on as a C string, hence the termination first; an empty path skips the
        // load and logs nothing.
        if (path.NullTerminate() && path.data && path.length > 0) LoadScene(path.data, host->GetModelImageDecoder());
    }
}

// dragCamera is not deleted here: it points either at a set owned elsewhere or at localCamera,
// which is freed once. After ReleaseResources both deletes act on null.
ModelLayerObject::~ModelLayerObject()
{
    scene.Clear();
    delete localCamera;
    delete bitmap;
}

ModelLayerHost* ModelLayerObject::Host() const
{
    return process ? process->GetModelHost() : nullptr;
}

bool ModelLayerObject::LoadScene(const char* path, TQRenderSceneImageDecoder decoder)
{
    sceneLoaded = LoadRenderScene(scene, sceneCamera, sceneLights, path, decoder);
    // A failed load clears the flag too, so RenderInto never takes a camera from a scene that did
    // not load.
    sceneHasCamera = sceneLoaded && DiffersFromSceneDefault(sceneCamera);
    if (!sceneLoaded) WriteLog("[ModelLayerObject::LoadScene]モデルファイルを読み込めません: %s\n", path ? path : "");
    return sceneLoaded;
}

// ---------------------------------------------------------------------------
// LayerObject

void ModelLayerObject::ReleaseResources()
{
    scene.Clear();
    sceneLoaded = false;
    // Cleared because it may point at the local camera deleted next; DragRectangle and the preview
    // test it for null and then do no picking or drawing.
    dragCamera = nullptr;
    delete localCamera;
    localCamera = nullptr;
    delete bitmap;
    bitmap = nullptr;
    DeleteWorkFile(false);
}

uint32_t ModelLayerObject::GetTag() const
{
    return kLayerTagModel;
}

void ModelLayerObject::GetDisplayName(TQString& out) const
{
    out = TQString("【モデル】");
}

// The clone goes through the constructor, so it reads the host's model file again rather than
// sharing this layer's scene. A width or height below 1 falls back to the canvas size there.
LayerObject* ModelLayerObject::CloneResized(bool copyContent, bool a, bool b, int32_t width, int32_t height)
{
    TQString text = GetName();
    if (!text.NullTerminate()) return nullptr;
    ModelLayerObject* clone =
        new (std::nothrow) ModelLayerObject(owner, document, text.data ? text.data : "", width, height, process);
    if (!clone) return nullptr;
    // The clone is not yet handed to anyone, so a refused copy must delete it here.
    if (!CopyTo(clone, copyContent, a, b, width, height)) {
        delete clone;
        return nullptr;
    }
    return clone;
}

// Only the owner and document pointers are carried over; pixels, scene and drag state stay as the
// target has them, and the remaining arguments are ignored.
bool ModelLayerObject::CopyTo(ModelLayerObject* target, bool, bool, bool, int32_t, int32_t)
{
    if (!target) return false;
    target->owner = owner;
    target->document = document;
    return true;
}

// Tag 0 passes as well as the layer's own tag, and the stream is left where it was, in keeping
// with WriteBody, which stores nothing.
bool ModelLayerObject::ReadBody(LayerOwner*, TQInflate*, uint32_t tag, int32_t)
{
    return tag == 0 || tag == kLayerTagModel;
}

bool ModelLayerObject::WriteBody(TQFile*)
{
    return true;
}

void ModelLayerObject::GetContentBounds(VMRect& rect, bool whole, bool inclusive)
{
    // Without pixels the caller's rectangle is left exactly as it came in.
    if (!bitmap || !bitmap->pixels) return;
    const int32_t width = bitmap->width;
    const int32_t height = bitmap->height;
    if (whole) {
        // On input, right below left means no extent yet on that axis, so the bitmap's extent
        // replaces it; otherwise the rectangle only grows. On a 200 x 100 bitmap, (10, 10, 50, 50)
        // becomes (0, 0, 200, 100). The two axes are judged separately.
        if (rect.right < rect.left) {
            rect.left = 0;
            rect.right = width;
        } else {
            if (rect.left > 0) rect.left = 0;
            if (rect.right < width) rect.right = width;
        }
        if (rect.bottom < rect.top) {
            rect.top = 0;
            rect.bottom = height;
        } else {
            if (rect.top > 0) rect.top = 0;
            if (rect.bottom < height) rect.bottom = height;
        }
    } else {
        GetArgb32Bounds(rect, bitmap->pixels, width, height, 0, 0, width, height, false);
    }
    // Turns exclusive edges into inclusive ones, so 0 to 200 becomes 0 to 199. An inverted
    // rectangle is left alone, so it still reads as empty.
    if (inclusive && rect.right >= rect.left && rect.bottom >= rect.top) {
        rect.right -= 1;
        rect.bottom -= 1;
    }
}

bool ModelLayerObject::HasBlendMode()
{
    return true;
}

bool ModelLayerObject::HasOpacity()
{
    return true;
}

// Each edge is clamped on its own, so a region beside the bitmap comes out inverted: 300 to 400 on
// a width of 200 gives left 300 and right 200. Callers must test right <= left and bottom <= top
// before using the result, which also catches the (0, 0, -1, -1) given without a bitmap.
void ModelLayerObject::ClipToBitmap(const VMRect& region, VMRect& out) const
{
    out = VMRect(0, 0, -1, -1);
    if (!bitmap || !bitmap->pixels) return;
    out.left = region.left < 0 ? 0 : region.left;
    out.top = region.top < 0 ? 0 : region.top;
    out.right = region.right > bitmap->width ? bitmap->width : region.right;
    out.bottom = region.bottom > bitmap->height ? bitmap->height : region.bottom;
}

void ModelLayerObject::CopyToArgb32(uint32_t* target, const VMRect& targetRect, const VMRect* region, bool composite)
{
    if (!target || !bitmap || !bitmap->pixels) return;
    VMRect c;
    ClipToBitmap(region ? *region : VMRect(0, 0, bitmap->width, bitmap->height), c);
    VMRect inTarget;
    // The clipped region is cut again to the target's rectangle, so what is left exists in both
    // buffers.
    if (c.right <= c.left || c.bottom <= c.top || !IntersectRects(c, targetRect, inTarget)) return;
    // The source is addressed in canvas coordinates and the target relative to its own corner.
    // With targetRect.left 100 and an overlap starting at 120, pixels go from source column 120 to
    // target column 20.
    CopyArgb32Rect(target, targetRect.right - targetRect.left, targetRect.bottom - targetRect.top,
                   inTarget.left - targetRect.left, inTarget.top - targetRect.top, bitmap->pixels, bitmap->width,
                   bitmap->height, inTarget.left, inTarget.top, inTarget.right - inTarget.left,
                   inTarget.bottom - inTarget.top, composite);
}

void ModelLayerObject::Composite(TQColor64* target, int32_t targetWidth, int32_t targetHeight, const VMRect& region,
                                 uint8_t* plane, uint32_t flags, uint32_t flags2, const TQColor64* overlay,
                                 bool overlayErases, const uint8_t* mask, const VMRect* maskRect, bool)
{
    if (!target || !bitmap || !bitmap->pixels) return;
    VMRect c;
    ClipToBitmap(region, c);
    if (c.right <= c.left || c.bottom <= c.top) return;
    const VMRect bounds = maskRect ? *maskRect : VMRect();
    // Source and target start at the same position because the bitmap's origin is the canvas
    // origin. Only the low byte of each flag word is passed on.
    CompositeArgb32Pixels(target, targetWidth, targetHeight, c.left, c.top, bitmap->pixels, bitmap->width,
                          bitmap->height, c.left, c.top, static_cast<uint32_t>(blendMode), true, overlay,
                          overlayErases, mask, bounds, c.right - c.left, c.bottom - c.top, opacity, plane,
                          static_cast<uint8_t>(flags & 0xFF), static_cast<uint8_t>(flags2 & 0xFF));
}

void ModelLayerObject::CopyChannelTo(int32_t channel, uint8_t* plane, int32_t planeWidth, int32_t planeHeight,
                                     const VMRect* region)
{
    if (!plane || !bitmap || !bitmap->pixels) return;
    VMRect c;
    ClipToBitmap(region ? *region : VMRect(0, 0, bitmap->width, bitmap->height), c);
    if (c.right <= c.left || c.bottom <= c.top) return;
    // Bitmap and plane share one origin, so the same left and top serve for both.
    CopyArgb32ChannelToBytes(channel, plane, planeWidth, planeHeight, c.left, c.top, bitmap->pixels, bitmap->width,
                             bitmap->height, c.left, c.top, c.right - c.left, c.bottom - c.top);
}

// ---------------------------------------------------------------------------
// The render

bool ModelLayerObject::RenderInto(const VMRect* placement)
{
    if (!bitmap || !bitmap->pixels) return false;
    VMRect box(0, 0, bitmap->width, bitmap->height);
    // A rectangle without area is ignored in favour of the whole bitmap, so the box always starts
    // with a usable size unless its extent is too large.
    if (placement && placement->right > placement->left && placement->bottom > placement->top) box = *placement;
    // Taken in 64 bits because the difference of two 32-bit edges can overflow 32 bits.
    const int64_t width = int64_t(box.right) - box.left;
    const int64_t height = int64_t(box.bottom) - box.top;
    // Each side is bounded before the product is formed, so the product fits in 64 bits. 8192 x
    // 8192 is just allowed; 8192 x 8193 is refused.
    if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX ||
        width * height > kModelRenderMaxPixels) {
        WriteLog("[ModelLayerObject::RenderInto]描画範囲が大きすぎます: %lld x %lld\n", static_cast<long long>(width),
                 static_cast<long long>(height));
        return false;
    }
    const size_t pixels = static_cast<size_t>(width * height);
    uint32_t* colour = new (std::nothrow) uint32_t[pixels];
    int32_t* depth = new (std::nothrow) int32_t[pixels];
    TQRender3D* renderer = new (std::nothrow) TQRender3D();
    // All three allocations are tried before this one test, and the shared cleanup at the end
    // copes with any mix of failures, since deleting null does nothing.
    bool drawn = colour && depth && renderer;
    if (drawn) {
        renderer->SetTarget(static_cast<int32_t>(width), static_cast<int32_t>(height), colour, depth);
        renderer->SetCamera(&sceneCamera);
        renderer->SetLights(&sceneLights);
        renderer->Clear(0);
        // A model with a camera of its own is rendered where it stands;
        // without one it is placed one unit before the default camera.
        TQRenderModelTransform placed;
        placed.position = TQVector3Dbl(0.0, 0.0, -1.0);
        placed.UpdateLocal();
        // The null parent makes the local placement the world placement. UpdateLocal comes first
        // because the world transform is built from its result.
        placed.UpdateWorld(nullptr);
        for (int32_t i = 0; i < scene.GetCount(); ++i) {
            TQRenderModelObject* object = scene[i];
            if (!object || !object->visible) continue;
            renderer->RenderObject(object, sceneHasCamera ? nullptr : &placed, 0);
        }
        // The old picture is cleared only once the new render is complete, so a failure further up
        // leaves the bitmap untouched. It also empties the pixels outside the box, so each render
        // replaces the previous one.
        memset(bitmap->pixels, 0, static_cast<size_t>(bitmap->width) * static_cast<size_t>(bitmap->height) * 4u);
        // Only the part of the render that lies on the bitmap.
        CopyArgb32Rect(bitmap->pixels, bitmap->width, bitmap->height, box.left, box.top, colour,
                       static_cast<int32_t>(width), static_cast<int32_t>(height), 0, 0, static_cast<int32_t>(width),
                       static_cast<int32_t>(height), false);
    } else {
        WriteLog("[ModelLayerObject::RenderInto]描画のメモリが足りません。\n");
    }
    // The renderer goes before the two buffers it was given as its target.
    delete renderer;
    delete[] depth;
    delete[] colour;
    return drawn;
}

bool ModelLayerObject::ProjectRectangle(const CameraSet& set, const TQVector3Dbl corners[4], VMRect& out) const
{
    if (!document) return false;
    TQVector2Dbl centre, scale;
    document->GetViewMapping(centre, scale);
    // A view scale near zero would squeeze the corners onto a line or point, so no box can be
    // derived from it.
    if (fabs(scale.x) < kEpsilon || fabs(scale.y) < kEpsilon) return false;
    const TQMatrix4Dbl m = CameraMatrix(set.camera, document->GetCanvasWidth(), document->GetCanvasHeight());
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
    for (int32_t i = 0; i < 4; ++i) {
        const TQVector4Dbl p = render3d::TransformPoint4(corners[i], m);
        // Checked before the division by w. The negated comparisons also refuse a NaN, which a
        // plain p.w < nearZ would let through.
        if (!(p.w >= set.camera.nearZ) || !(p.w > kEpsilon)) return false;
        // Perspective division, then the camera's view offset, then the document's scale and
        // centre. With centre 400, scale 300, offset 0 and p.x / p.w = 0.5, x is 550.
        const double x = centre.x + scale.x * (p.x / p.w + set.camera.viewOffset.x);
        const double y = centre.y + scale.y * (p.y / p.w + set.camera.viewOffset.y);
        // Keeps the conversion to int32_t below within range, and refuses NaN and infinity too.
        if (!(fabs(x) < kCanvasLimit) || !(fabs(y) < kCanvasLimit)) return false;
        if (i == 0 || x < left) left = x;
        if (i == 0 || x > right) right = x;
        if (i == 0 || y < top) top = y;
        if (i == 0 || y > bottom) bottom = y;
    }
    // Rounded outwards so that the box covers the corners completely: 10.2 to 19.1 becomes 10 to
    // 20.
    out = VMRect(static_cast<int32_t>(floor(left)), static_cast<int32_t>(floor(top)),
                 static_cast<int32_t>(ceil(right)), static_cast<int32_t>(ceil(bottom)));
    return out.right > out.left && out.bottom > out.top;
}

// ---------------------------------------------------------------------------
// The camera

CameraSet* ModelLayerObject::GetCameraSet()
{
    // Looked up anew on each call, so the answer can change when camera layers do. A drag
    // therefore keeps the set it began with in dragCamera.
    if (document) {
        CameraSet* set = document->GetFirstCameraSet();
        if (set && set->HasUsableCamera()) return set;
    }
    return localCamera;
}

// ---------------------------------------------------------------------------
// The rectangle drag

bool ModelLayerObject::OnPointerDown(TabletStatus& event, int32_t, int32_t toolState, bool)
{
    ModelLayerHost* host = Host();
    if (!host || !host->HasModelToolWindow() || !document) return false;
    CameraSet* set = GetCameraSet();
    if (!set) return false;
    const int32_t zoom = document->GetZoomPercent();
    if (zoom < 1) return false;
    TQVector2Dbl picked;
    TQVector3Dbl world;
    // The last argument shrinks as the view is magnified: 6 at 100 percent, 3 at 200 percent. The
    // zoom check above keeps the divisor from being zero.
    const int32_t hit = set->PickGridPoint(picked, world, CanvasOf(event), 600.0 / zoom);
    // Plane numbers outside 0 to 2 are refused because hit indexes the axis table and the grid
    // origins. Up to here no drag field has changed.
    if (toolState != 1 || hit < 0 || hit > 2) return false;
    dragState = 1;
    dragCamera = set;
    // The host may leave either value untouched, so the defaults go in first rather than those of
    // the last drag.
    snap = true;
    step = 0.001;
    host->GetModelSnap(snap, step);
    // Written as a negated range so that NaN also falls back to 0.001; Snapped divides by this
    // value.
    if (!(step >= 0.0001 && step <= 100.0)) step = 0.001;
    plane = hit;
    // The rectangle lies on the grid plane that was hit, in steps from its
    // origin (a plane through the world origin would leave the grid shown).
    planeOrigin = set->gridOrigins[hit];
    axisU = kWorldAxes[kPlaneAxes[hit][0]];
    axisV = kWorldAxes[kPlaneAxes[hit][1]];
    if (snap) {
        // The snap is measured from the grid's origin, not the world's. With origin x 1, step 0.5
        // and a pick at x 1.8, the offset 0.8 snaps to 1.0 and the start lies at x 2.0. Rebuilding
        // from the two axes also puts the point exactly on the plane.
        const TQVector3Dbl d(world.x - planeOrigin.x, world.y - planeOrigin.y, world.z - planeOrigin.z);
        const double u = Snapped(render3d::Dot(d, axisU), step);
        const double v = Snapped(render3d::Dot(d, axisV), step);
        startPoint = render3d::Add(render3d::Add(planeOrigin, axisU.Scale(u)), axisV.Scale(v));
    } else {
        startPoint = world;
    }
    currentPoint = startPoint;
    bandShown = false;
    // The pointer exactly on the picked point.
    const VMPoint window = WindowOf(picked);
    // The event is changed along with the cursor, so both hold the same window position.
    event.windowPosition = window;
    document->MoveCursorToWindowPoint(window);
    return true;
}

void ModelLayerObject::OnPointerMove(TabletStatus& event)
{
    if (dragState == 1) DragRectangle(event, false, false);
}

int32_t ModelLayerObject::OnPointerUp(TabletStatus& event)
{
    if (dragState == 1) DragRectangle(event, true, false);
    return -1;
}

// Passing release and cancel together is enough to erase the band: cancel skips both the picking
// and the render, and a refresh still follows.
void ModelLayerObject::OnPointerCancel(TabletStatus& event)
{
    if (dragState == 1) DragRectangle(event, true, true);
}

// The sides are signed lengths along the two axes, so dragging backwards works, and the snap
// counts from the start point. From (0, 0, 0) to (0.26, 0, 0.74) on the XZ plane with step 0.1,
// the corners are (0, 0, 0), (0.3, 0, 0), (0.3, 0, 0.7) and (0, 0, 0.7).
void ModelLayerObject::GetCorners(TQVector3Dbl corners[4]) const
{
    const TQVector3Dbl d(currentPoint.x - startPoint.x, currentPoint.y - startPoint.y, currentPoint.z - startPoint.z);
    double a = render3d::Dot(d, axisU);
    double b = render3d::Dot(d, axisV);
    if (snap) {
        a = Snapped(a, step);
        b = Snapped(b, step);
    }
    corners[0] = startPoint;
    corners[1] = render3d::Add(startPoint, axisU.Scale(a));
    corners[2] = render3d::Add(corners[1], axisV.Scale(b));
    corners[3] = render3d::Add(startPoint, axisV.Scale(b));
}

void ModelLayerObject::DragRectangle(TabletStatus& event, bool release, bool cancel)
{
    // The old band is erased by drawing it a second time, so this must come before currentPoint
    // changes; otherwise other lines would be toggled and the old ones would remain.
    if (bandShown) {
        DrawRectanglePreview();
        bandShown = false;
    }
    bool rendered = false;
    if (!cancel && dragCamera && document) {
        const int32_t zoom = document->GetZoomPercent();
        TQVector2Dbl picked;
        TQVector3Dbl world;
        const bool hit = zoom >= 1 && dragCamera->PickPlanePoint(picked, world, CanvasOf(event), plane, planeOrigin,
                                                                 axisU, axisV, 600.0 / zoom);
        // When the pointer misses the plane the last good point stays, so a release there still
        // renders the rectangle reached before.
        if (hit) currentPoint = world;
        if (release) {
            TQVector3Dbl corners[4];
            GetCorners(corners);
            VMRect box;
            const bool placed = ProjectRectangle(*dragCamera, corners, box);
            // A rectangle that cannot be projected does not cancel the render; the null placement
            // makes it fill the whole bitmap.
            rendered = RenderInto(placed ? &box : nullptr);
        } else if (hit) {
            DrawRectanglePreview();
            bandShown = true;
        }
    }
    if (!process) return;
    if (rendered) {
        process->RefreshActiveDocument(1, 0);
    } else {
        process->RefreshActiveDocument(2, 0);
    }
}

// Recomputes the lines from the current drag fields and view on each call, so a drawing and its
// erasing match only while those are the same.
void ModelLayerObject::DrawRectanglePreview()
{
    if (!dragCamera || !document || !document->HasFrameBuffer()) return;
    const TQSurfacePixels surface = document->GetOverlaySurface();
    if (surface.IsEmpty() || document->GetZoomPercent() < 1) return;
    TQVector2Dbl centre, scale;
    document->GetViewMapping(centre, scale);
    if (fabs(scale.x) < kEpsilon || fabs(scale.y) < kEpsilon) return;
    const TQRenderCamera& camera = dragCamera->camera;
    const TQMatrix4Dbl m = CameraMatrix(camera, document->GetCanvasWidth(), document->GetCanvasHeight());
    TQVector3Dbl c[4];
    GetCorners(c);
    // Adding 128 twice makes 256, which is no change modulo 256; this is what lets a second
    // drawing undo the first.
    const TQPixelEffect toggle = TQPixelEffect::AddOffsets(128, 128, 128);
    auto draw = [&](const TQVector3Dbl& a, const TQVector3Dbl& b) {
        DrawCameraSegment(surface, camera, m, centre, scale, a, b, toggle);
    };
    draw(c[3], c[0]);
    draw(c[0], c[1]);
    draw(c[1], c[2]);
    draw(c[2], c[3]);
}

// The picked point is shown as the camera set returns it, without the drag's snap step. An empty
// string comes back when nothing can be picked.
TQString ModelLayerObject::GetStatusText(const TabletStatus& event)
{
    CameraSet* set = GetCameraSet();
    if (!set || !document) return TQString();
    const int32_t zoom = document->GetZoomPercent();
    if (zoom < 1) return TQString();
    TQVector2Dbl picked;
    TQVector3Dbl world;
    if (set->PickGridPoint(picked, world, CanvasOf(event), 600.0 / zoom) < 0) return TQString();
    return FormatVector3(world.x, world.y, world.z);
}

void ModelLayerObject::DrawOverlay(int32_t toolState, const RECT* clip)
{
    // The grid to drag on: a camera layer with a usable camera draws its
    // own; otherwise the local camera's shows while the layer's tool runs.
    if (toolState < 0 || !localCamera || !document || !document->HasFrameBuffer()) return;
    // Comparing the pointers tells whether picks go to the local camera, so the grid drawn is the
    // one OnPointerDown would hit.
    if (GetCameraSet() != localCamera) return;
    localCamera->DrawGrid(clip, gridLines);
}

int32_t ModelLayerObject::OnRightButtonDown(TabletStatus&)
{
    return 1;
}

bool ModelLayerObject::ApplyEdit(int32_t, int32_t, const uint8_t*, void* block, bool)
{
    // The kind records no edits; a block handed over is the caller's to
    // free, as the base does.
    (void)block;
    return true;
}
