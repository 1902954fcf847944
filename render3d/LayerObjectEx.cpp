// The extended layer base and the scene layer (LayerObjectEx.h).
#include "render3d/LayerObjectEx.h"

#include <math.h>

#include <new>

#include "core/io/TQFile.h"
#include "core/io/TQInflate.h"
#include "raster/geometry/TQClip.h"
#include "render3d/ExLayerDocument.h"
#include "render3d/Render3DSupport_p.h"
#include "render3d/TQRenderCamera.h"

// ---------------------------------------------------------------------------
// ExLayerKind

namespace {

// The kind whose tool window shows (user-interface thread only).
ExLayerKind* shownKind = nullptr;

} // namespace

// The check leaves another kind's registration alone: destroying kind B while kind A is shown
// keeps A in place.
ExLayerKind::~ExLayerKind()
{
    // A kind that goes is not left behind as the shown one.
    if (shownKind == this) shownKind = nullptr;
}

ExLayerKind* GetShownExLayerKind()
{
    return shownKind;
}

void SetShownExLayerKind(ExLayerKind* kind)
{
    // Only the pointer is stored: ownership does not move, and the kind shown before is neither
    // told nor hidden here. Passing null clears the entry.
    shownKind = kind;
}

CameraLayerHost* ExLayerKind::GetCameraHost()
{
    return nullptr;
}

ModelLayerHost* ExLayerKind::GetModelHost()
{
    return nullptr;
}

// ---------------------------------------------------------------------------
// LayerObjectEx

LayerObjectEx::LayerObjectEx(LayerOwner* owner, ExLayerDocument* site, const char* name, ExLayerKind* kind)
    : LayerObject(owner, name), process(kind), document(site)
{
}

LayerObjectEx::~LayerObjectEx()
{
    DeleteWorkFile(false);
}

int32_t LayerObjectEx::GetKind() const
{
    return kLayerKindExtended;
}

bool LayerObjectEx::IsExtended(bool requireBound)
{
    return !requireBound || process != nullptr;
}

bool LayerObjectEx::ReadHeader(TQInflate* stream, int32_t)
{
    // Always the current 20-byte form: the extended kinds have no older one.
    LayerRecordHeader header;
    // The caller's version parameter is unnamed and unused; the current version constant goes in
    // instead. On failure visible and locked keep their earlier values, because they are assigned
    // only after this test.
    if (!ReadRecordHeader(stream, kLayerDataVersion, header)) return false;
    visible = (header.flags & kLayerFlagVisible) ? 1 : 0;
    locked = (header.flags & kLayerFlagLocked) ? 1 : 0;
    return true;
}

bool LayerObjectEx::WriteHeader(TQFile* file)
{
    // GetTag is virtual, so each kind writes its own tag through this one method. If the header
    // write below fails, the four tag bytes are already in the file, so a false result can leave a
    // partial record behind.
    if (!file || !file->WriteUInt32(GetTag())) return false;
    LayerRecordHeader header;
    // A layer both visible and locked gives bit 0 plus bit 3, which is 9; a hidden, unlocked one
    // gives 0.
    header.flags = (visible ? kLayerFlagVisible : 0u) | (locked ? kLayerFlagLocked : 0u);
    return WriteRecordHeader(file, header);
}

bool LayerObjectEx::OnPointerDown(TabletStatus&, int32_t, int32_t, bool)
{
    return false;
}

void LayerObjectEx::OnPointerMove(TabletStatus&) {}

int32_t LayerObjectEx::OnPointerUp(TabletStatus&)
{
    return -1;
}

void LayerObjectEx::OnPointerCancel(TabletStatus&) {}

TQString LayerObjectEx::GetStatusText(const TabletStatus&)
{
    return TQString("");
}

int32_t LayerObjectEx::OnRightButtonDown(TabletStatus&)
{
    return 0;
}

void LayerObjectEx::OnRightButtonUp(TabletStatus&) {}

intptr_t LayerObjectEx::HandleNotification(uint32_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, bool)
{
    return 0;
}

void LayerObjectEx::DrawOverlay(int32_t, const RECT*) {}

bool LayerObjectEx::ApplyEdit(int32_t, int32_t, const uint8_t*, void*, bool)
{
    return false;
}

bool LayerObjectEx::TransformPointsForImage(ExLayerPointCallback, void*)
{
    return false;
}

bool LayerObjectEx::TransformPointsForLayer(ExLayerPointCallback, void*)
{
    return false;
}

bool LayerObjectEx::AfterTransform()
{
    return false;
}

// ---------------------------------------------------------------------------
// Canvas and window points at the document's zoom and origin

namespace {

// Window points are kept within this range before they become integers.
const double kWindowLimit = 1.0e8;

// Converting a double outside the int32_t range is undefined, so the limits come before the cast.
// The comparisons are negated so that NaN, which fails every comparison, takes the first return
// and becomes -100000000. The cast drops the fraction toward zero: 7.9 becomes 7 and -7.9 becomes
// -7.
int32_t Clip32(double v)
{
    if (!(v > -kWindowLimit)) return static_cast<int32_t>(-kWindowLimit);
    if (!(v < kWindowLimit)) return static_cast<int32_t>(kWindowLimit);
    return static_cast<int32_t>(v);
}

} // namespace

TQVector2Dbl LayerObjectEx::CanvasOf(const TabletStatus& event) const
{
    const int32_t zoom = document ? document->GetZoomPercent() : 100;
    const VMPoint origin = document ? document->GetCanvasOrigin() : VMPoint(0, 0);
    // At 100 the offset from the origin is already the canvas distance, and a zoom below 1 takes
    // the same path so that the division below never sees zero.
    if (zoom == 100 || zoom < 1) {
        return TQVector2Dbl(static_cast<double>(event.windowPosition.x - origin.x),
                            static_cast<double>(event.windowPosition.y - origin.y));
    }
    // The factor 100.0 makes the arithmetic floating point, so zoomed-in points keep their
    // fraction: window x 13 with origin 10 at zoom 200 gives 1.5.
    return TQVector2Dbl((event.windowPosition.x - origin.x) * 100.0 / zoom,
                        (event.windowPosition.y - origin.y) * 100.0 / zoom);
}

VMPoint LayerObjectEx::WindowOf(const TQVector2Dbl& canvas) const
{
    const int32_t zoom = document ? document->GetZoomPercent() : 100;
    const VMPoint origin = document ? document->GetCanvasOrigin() : VMPoint(0, 0);
    // The origin is added after the truncation, so fractions drop toward canvas zero, not toward
    // window zero. Canvas x 1.5 at zoom 200 with origin 10 gives 3 + 10 = 13.
    return VMPoint(Clip32(canvas.x * zoom / 100.0) + origin.x, Clip32(canvas.y * zoom / 100.0) + origin.y);
}

void LayerObjectEx::DrawCameraSegment(const TQSurfacePixels& surface, const TQRenderCamera& camera,
                                      const TQMatrix4Dbl& matrix, const TQVector2Dbl& centre,
                                      const TQVector2Dbl& scale, const TQVector3Dbl& a, const TQVector3Dbl& b,
                                      const TQPixelEffect& effect) const
{
    TQVector4Dbl p = render3d::TransformPoint4(a, matrix);
    TQVector4Dbl q = render3d::TransformPoint4(b, matrix);
    // Written as negated comparisons so that a NaN depth counts as nearer than the near depth.
    // Past this line at least one end has a valid depth, so at most one of the two cuts below
    // runs.
    if (!(p.w >= camera.nearZ) && !(q.w >= camera.nearZ)) return;
    // Moves one end along the segment to the near depth. The ends lie on different sides of it, so
    // the divisor is not zero. With near depth 1, moved.w -1 and other.w 3, t is 2 / 4 = 0.5. The
    // new w is set to nearZ itself, which keeps rounding from leaving it slightly short.
    auto cut = [&](TQVector4Dbl& moved, const TQVector4Dbl& other) {
        const double t = (camera.nearZ - moved.w) / (other.w - moved.w);
        moved = TQVector4Dbl(moved.x + (other.x - moved.x) * t, moved.y + (other.y - moved.y) * t,
                             moved.z + (other.z - moved.z) * t, camera.nearZ);
    };
    if (!(p.w >= camera.nearZ)) cut(p, q);
    if (!(q.w >= camera.nearZ)) cut(q, p);
    // The view offset is added after the division by depth, so it shifts near and far points
    // equally.
    TQVector2Dbl s(p.x / p.w + camera.viewOffset.x, p.y / p.w + camera.viewOffset.y);
    TQVector2Dbl e(q.x / q.w + camera.viewOffset.x, q.y / q.w + camera.viewOffset.y);
    // A NaN from the matrix or a division by zero depth ends here, before clipping and window
    // conversion.
    if (!isfinite(s.x) || !isfinite(s.y) || !isfinite(e.x) || !isfinite(e.y)) return;
    if (!TQRectDbl(-1.0, -1.0, 1.0, 1.0).ClipSegment(s, e)) return;
    // With centre 400 and scale 300, an x of -1 lands on canvas 100 and 0.5 on 550.
    const VMPoint ws = WindowOf(TQVector2Dbl(centre.x + scale.x * s.x, centre.y + scale.y * s.y));
    const VMPoint we = WindowOf(TQVector2Dbl(centre.x + scale.x * e.x, centre.y + scale.y * e.y));
    SurfaceApplyLine(surface, ws.x, ws.y, we.x, we.y, effect, true, nullptr);
}

// ---------------------------------------------------------------------------
// SceneLayerObject

SceneLayerObject::SceneLayerObject(LayerOwner* owner, ExLayerDocument* site, const char* name, ExLayerKind* kind)
    : LayerObjectEx(owner, site, name, kind)
{
}

SceneLayerObject::~SceneLayerObject() {}

uint32_t SceneLayerObject::GetTag() const
{
    return kLayerTagScene;
}

void SceneLayerObject::GetDisplayName(TQString& out) const
{
    out = TQString("【シーン】");
}

LayerObject* SceneLayerObject::CloneResized(bool copyContent, bool a, bool b, int32_t width, int32_t height)
{
    TQString text = GetName();
    // The constructor takes a C string, so the copied name needs its terminator first; a null data
    // pointer is passed on as an empty string.
    if (!text.NullTerminate()) return nullptr;
    SceneLayerObject* clone =
        new (std::nothrow) SceneLayerObject(owner, document, text.data ? text.data : "", process);
    if (!clone) return nullptr;
    if (!CopyTo(clone, copyContent, a, b, width, height)) {
        delete clone;
        return nullptr;
    }
    return clone;
}

bool SceneLayerObject::ReadBody(LayerOwner*, TQInflate*, uint32_t tag, int32_t)
{
    // The stream is not touched, so reading continues right where the header ended.
    return tag == 0 || tag == kLayerTagScene;
}

bool SceneLayerObject::WriteBody(TQFile*)
{
    return true;
}

bool SceneLayerObject::CopyTo(SceneLayerObject* target, bool, bool, bool, int32_t, int32_t)
{
    if (!target) return false;
    // A scene layer has no sub-layers and no content: only the document
    // goes over. The clone starts visible and unlocked.
    target->owner = owner;
    // Name and process are not copied here; CloneResized hands them to the constructor, so any
    // other target keeps its own.
    target->document = document;
    return true;
}
