// The layered image model and its flattening.
#include "raster/bitmap/TQLayeredImage.h"

#include <new>
#include <string.h>

#include "raster/bitmap/TQBitmap.h"
#include "raster/bitmap/VMBitmapObject.h"

namespace {

// The target seen as a 32-bit buffer: its pixels, or the palette of a
// palettised bitmap (palette-count words in one row).
struct View {
    // Not owned: this points into the target bitmap, so a View is good only while that bitmap
    // keeps its pixel block.
    uint32_t* pixels;
    int32_t width;
    int32_t height;
};

// A target held only in compressed form is expanded first. A null target, or one still without
// pixels after that, gives a null view of size 0 by 0, so callers test pixels before drawing. A
// palette of 256 entries is seen as an image 256 wide and 1 high, so blending changes the colours
// and not the indices.
View TargetView(TQBitmap* target)
{
    if (!target) return View{nullptr, 0, 0};
    if (!target->pixels && target->compressed) target->Expand();
    if (!target->pixels) return View{nullptr, 0, 0};
    if (target->IsPalettised()) return View{target->pixels, target->paletteCount, 1};
    return View{target->pixels, target->width, target->height};
}

// Gives null both for a missing child and for a node of another kind; the kind test is what makes
// the cast valid.
TQImageLayer* ImageChild(const VMObjectLayer* parent, int32_t i)
{
    VMObjectLayer* child = parent->GetChild(i);
    if (!child || !child->IsKindOf(kTQTypeIdImageLayer)) return nullptr;
    return static_cast<TQImageLayer*>(child);
}

// Moves a bitmap's whole content into a new bitmap and leaves the old one
// empty, so that the bitmap object that owns the old one no longer refers
// to the pixels. Null (nothing moved) when memory runs out.
TQBitmap* TakeBitmapContent(TQBitmap* owned)
{
    TQBitmap* taken = new (std::nothrow) TQBitmap();
    if (!taken) return nullptr;
    // The two array copies can fail, so they come before any pointer moves: on failure the new
    // bitmap holds no pixels yet and deleting it leaves the old one intact.
    if (!taken->subImageSizes.InsertArray(0, &owned->subImageSizes) ||
        !taken->subImageOffsets.Copy(owned->subImageOffsets)) {
        delete taken;
        return nullptr;
    }
    taken->width = owned->width;
    taken->height = owned->height;
    taken->pixels = owned->pixels;
    taken->imageWidth = owned->imageWidth;
    taken->imageHeight = owned->imageHeight;
    taken->valid = owned->valid;
    taken->borrowed = owned->borrowed;
    taken->paletteCount = owned->paletteCount;
    taken->rows = owned->rows;
    taken->compressed = owned->compressed;
    taken->compressedSize = owned->compressedSize;
    taken->pixelType = owned->pixelType;
    // The pointers are now held by the new bitmap. They must be null before Clear runs, so that it
    // cannot reach blocks the old bitmap has given up.
    owned->pixels = nullptr;
    owned->rows = nullptr;
    owned->compressed = nullptr;
    owned->Clear();
    return taken;
}

} // namespace

// --- TQImageLayer ---------------------------------------------------------------

TQImageLayer::TQImageLayer(const VMString* name) : VMObjectLayer(name), attached_(nullptr) {}

TQImageLayer::~TQImageLayer()
{
    ReleaseAttached();
}

// The field is nulled before the release, so a second call, such as the destructor's after
// OnLastRelease, does nothing.
void TQImageLayer::ReleaseAttached()
{
    VMObject* attached = attached_;
    attached_ = nullptr;
    if (attached) attached->Release(0);
}

// The attached object is shared, not duplicated: both layers hold a reference to it. A source that
// is not an image layer leaves the present attachment in place.
bool TQImageLayer::CopyFrom(const VMBase* other)
{
    if (!other || other == this) return true;
    if (!VMObjectLayer::CopyFrom(other)) return false;
    if (other->IsKindOf(kTQTypeIdImageLayer)) {
        SetAttachedObject(static_cast<const TQImageLayer*>(other)->GetAttachedObject());
    }
    return true;
}

bool TQImageLayer::IsKindOf(uint32_t typeId) const
{
    return typeId == kTQTypeIdImageLayer || VMObjectLayer::IsKindOf(typeId);
}

// Gives up what the layer holds and then deletes it, so the object must not be touched after this
// call.
int32_t TQImageLayer::OnLastRelease(int32_t)
{
    ReleaseAttached();
    ReleaseNodeContent();
    delete this;
    return 0;
}

VMObject* TQImageLayer::GetAttachedObject() const
{
    return attached_;
}

void TQImageLayer::SetAttachedObject(VMObject* object)
{
    // The new reference is taken before the old one is dropped, so setting the object already
    // attached cannot destroy it.
    if (object) object->AddRef();
    VMObject* old = attached_;
    attached_ = object;
    if (old) old->Release(0);
}

bool TQImageLayer::IsDrawLayer() const
{
    return false;
}

bool TQImageLayer::IsMaskedWithBelow() const
{
    return false;
}

// Draws from the last child to the first, so child 0 ends up on top. A child directly below a
// masked one starts a run: it writes its alpha to the clip buffer, and the masked children above
// it are drawn through that buffer. With 0 and 1 masked and 2 and 3 plain, 3 gets no buffer, 2
// writes it, 1 and 0 read it.
void TQImageLayer::CompositeChildren(TQBitmap* target, int32_t x, int32_t y, int32_t opacity)
{
    const View view = TargetView(target);
    uint8_t* clip = nullptr;
    bool active = false;
    for (int32_t i = GetChildCount() - 1; i >= 0; --i) {
        TQImageLayer* child = ImageChild(this, i);
        if (!child) continue;
        TQImageLayer* above = i > 0 ? ImageChild(this, i - 1) : nullptr;
        const bool aboveMasked = above && above->IsMaskedWithBelow();
        bool write = false;
        if (aboveMasked && !active && view.pixels) {
            const size_t bytes = static_cast<size_t>(view.width) * static_cast<size_t>(view.height);
            if (!clip) clip = new (std::nothrow) uint8_t[bytes];
            // Without a buffer the masked layers are drawn unclipped.
            if (clip) {
                // The buffer is reused between runs, so it is zeroed at each start. If the run's
                // bottom layer is a hidden draw layer, it returns without writing and the zeros
                // stay.
                memset(clip, 0, bytes);
                active = true;
                write = true;
            }
        }
        child->Composite(target, x, y, opacity, active ? clip : nullptr, write);
        // The run lasts only while the next child up is masked; a plain child, or a node that is
        // not an image layer, ends it.
        active = active && aboveMasked;
    }
    delete[] clip;
}

// --- TQImageRootLayer -------------------------------------------------------------

TQImageRootLayer::TQImageRootLayer() : TQImageLayer(nullptr), width(0), height(0)
{
    VMString* name = new VMString();
    name->SetText("root", 0, nullptr);
    SetName(name);
    // Drops the local reference; from here the name depends on the layer's hold on it.
    name->Release(0);
}

TQImageRootLayer::~TQImageRootLayer() {}

bool TQImageRootLayer::CopyFrom(const VMBase* other)
{
    if (!other || other == this) return true;
    if (!TQImageLayer::CopyFrom(other)) return false;
    if (other->IsKindOf(kTypeId)) {
        const TQImageRootLayer* root = static_cast<const TQImageRootLayer*>(other);
        width = root->width;
        height = root->height;
    }
    return true;
}

uint32_t TQImageRootLayer::GetTypeId() const
{
    return kTypeId;
}

bool TQImageRootLayer::IsKindOf(uint32_t typeId) const
{
    return typeId == kTypeId || TQImageLayer::IsKindOf(typeId);
}

// The root has no visibility or opacity of its own, so the incoming opacity reaches the children
// unchanged.
void TQImageRootLayer::Composite(TQBitmap* target, int32_t x, int32_t y, int32_t opacity, uint8_t*, bool)
{
    CompositeChildren(target, x, y, opacity);
}

// --- TQImageLevelLayer ------------------------------------------------------------

TQImageLevelLayer::TQImageLevelLayer(const VMString* name)
    : TQImageLayer(name), blendMode(0), opacity(100), visible(1), maskedWithBelow(0), flag15(0), flagsHigh(0)
{
}

TQImageLevelLayer::~TQImageLevelLayer() {}

bool TQImageLevelLayer::CopyFrom(const VMBase* other)
{
    if (!other || other == this) return true;
    if (!TQImageLayer::CopyFrom(other)) return false;
    if (other->IsKindOf(kTypeId)) {
        const TQImageLevelLayer* group = static_cast<const TQImageLevelLayer*>(other);
        blendMode = group->blendMode;
        opacity = group->opacity;
        visible = group->visible;
        maskedWithBelow = group->maskedWithBelow;
        flag15 = group->flag15;
        flagsHigh = group->flagsHigh;
    }
    return true;
}

uint32_t TQImageLevelLayer::GetTypeId() const
{
    return kTypeId;
}

bool TQImageLevelLayer::IsKindOf(uint32_t typeId) const
{
    return typeId == kTypeId || TQImageLayer::IsKindOf(typeId);
}

bool TQImageLevelLayer::IsMaskedWithBelow() const
{
    return maskedWithBelow != 0;
}

// The group has no intermediate image: its children are drawn straight onto the target, and its
// blendMode is not used here. The clip buffer is not handed down either; CompositeChildren makes
// its own for runs inside the group.
void TQImageLevelLayer::Composite(TQBitmap* target, int32_t x, int32_t y, int32_t incoming, uint8_t*, bool)
{
    if (!visible) return;
    // Both values are percentages and the division truncates: 80 with 50 gives 40, while 1 with 50
    // gives 0 and skips the whole subtree.
    const int32_t effective = incoming * opacity / 100;
    if (effective > 0) CompositeChildren(target, x, y, effective);
}

// --- TQImageDrawLayer -------------------------------------------------------------

TQImageDrawLayer::TQImageDrawLayer(const VMString* name) : TQImageLevelLayer(name), bitmapObject_(nullptr) {}

TQImageDrawLayer::~TQImageDrawLayer()
{
    ReleaseBitmapObject();
}

void TQImageDrawLayer::ReleaseBitmapObject()
{
    VMBitmapObject* object = bitmapObject_;
    bitmapObject_ = nullptr;
    if (object) object->Release(0);
}

// The copy shares the bitmap object by reference, so changes to its pixels show in both layers;
// rect is copied by value.
bool TQImageDrawLayer::CopyFrom(const VMBase* other)
{
    if (!other || other == this) return true;
    if (!TQImageLevelLayer::CopyFrom(other)) return false;
    if (other->IsKindOf(kTypeId)) {
        const TQImageDrawLayer* layer = static_cast<const TQImageDrawLayer*>(other);
        SetBitmapObject(layer->bitmapObject_);
        rect = layer->rect;
    }
    return true;
}

uint32_t TQImageDrawLayer::GetTypeId() const
{
    return kTypeId;
}

bool TQImageDrawLayer::IsKindOf(uint32_t typeId) const
{
    return typeId == kTypeId || TQImageLevelLayer::IsKindOf(typeId);
}

// Repeats the base class's steps instead of calling its version, because each version ends by
// deleting the object.
int32_t TQImageDrawLayer::OnLastRelease(int32_t)
{
    ReleaseBitmapObject();
    rect = VMRect(0, 0, -1, -1);
    ReleaseAttached();
    ReleaseNodeContent();
    delete this;
    return 0;
}

bool TQImageDrawLayer::IsDrawLayer() const
{
    return true;
}

VMBitmapObject* TQImageDrawLayer::GetBitmapObject() const
{
    return bitmapObject_;
}

// Leaves rect alone, so a caller that changes the bitmap must set the matching placement itself.
void TQImageDrawLayer::SetBitmapObject(VMBitmapObject* object)
{
    if (object) object->AddRef();
    VMBitmapObject* old = bitmapObject_;
    bitmapObject_ = object;
    if (old) old->Release(0);
}

// Without detach the bitmap still belongs to the bitmap object. With detach the caller owns the
// result, and this layer loses its bitmap object and placement; another layer sharing that object
// is left with an emptied bitmap. If memory runs out, null comes back and the layer is unchanged.
TQBitmap* TQImageDrawLayer::GetBitmap(bool detach)
{
    if (!bitmapObject_) return nullptr;
    TQBitmap* bitmap = bitmapObject_->GetBitmap();
    if (!detach || !bitmap) return bitmap;
    TQBitmap* taken = TakeBitmapContent(bitmap);
    if (!taken) return nullptr;
    ReleaseBitmapObject();
    rect = VMRect(0, 0, -1, -1);
    return taken;
}

void TQImageDrawLayer::Composite(TQBitmap* target, int32_t x, int32_t y, int32_t incoming, uint8_t* alphaBuffer,
                                 bool writeAlpha)
{
    if (!visible) return;
    const int32_t effective = incoming * opacity / 100;
    if (effective <= 0) return;
    // Children are drawn first, so they lie beneath this layer's own bitmap, and they are drawn
    // even when it has none.
    CompositeChildren(target, x, y, effective);
    TQBitmap* bitmap = GetBitmap(false);
    const View view = TargetView(target);
    if (!bitmap || !view.pixels) return;
    // The run's bottom layer also receives the buffer, but to write it; only a layer marked as
    // masked has its alpha multiplied by it. A masked layer given no buffer is drawn unclipped.
    const bool multiplyAlpha = alphaBuffer != nullptr && IsMaskedWithBelow();
    // rect is relative to the incoming origin: x 10 with rect.left -3 places the bitmap's left
    // edge at 7.
    bitmap->CompositeTo(view.pixels, view.width, view.height, x + rect.left, y + rect.top, blendMode, effective,
                        alphaBuffer, writeAlpha, multiplyAlpha);
}
