// The extended layer base and the scene layer (LayerObjectEx.h).
#include "render3d/LayerObjectEx.h"

#include <new>

#include "core/io/TQFile.h"
#include "core/io/TQInflate.h"
#include "render3d/ExLayerDocument.h"

// ---------------------------------------------------------------------------
// ExLayerKind

namespace {

// The kind whose tool window shows (user-interface thread only).
ExLayerKind* shownKind = nullptr;

} // namespace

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
    if (!ReadRecordHeader(stream, kLayerDataVersion, header)) return false;
    visible = (header.flags & kLayerFlagVisible) ? 1 : 0;
    locked = (header.flags & kLayerFlagLocked) ? 1 : 0;
    return true;
}

bool LayerObjectEx::WriteHeader(TQFile* file)
{
    if (!file || !file->WriteUInt32(GetTag())) return false;
    LayerRecordHeader header;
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
    if (zoom == 100 || zoom < 1) {
        return TQVector2Dbl(static_cast<double>(event.windowPosition.x - origin.x),
                            static_cast<double>(event.windowPosition.y - origin.y));
    }
    return TQVector2Dbl((event.windowPosition.x - origin.x) * 100.0 / zoom,
                        (event.windowPosition.y - origin.y) * 100.0 / zoom);
}

VMPoint LayerObjectEx::WindowOf(const TQVector2Dbl& canvas) const
{
    const int32_t zoom = document ? document->GetZoomPercent() : 100;
    const VMPoint origin = document ? document->GetCanvasOrigin() : VMPoint(0, 0);
    return VMPoint(Clip32(canvas.x * zoom / 100.0) + origin.x, Clip32(canvas.y * zoom / 100.0) + origin.y);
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
    target->document = document;
    return true;
}
