// The layered image model: a small tree of image layers on the VM object
// layer, into which the layered texture reader of the 3D models loads a
// layered texture and which it then flattens into one TQBitmap.
//
// TQImageRootLayer (named "root") holds the flattened size; TQImageLevelLayer
// is a group with blend mode (0..13), opacity (percent), visibility and the
// mask-with-below flag; TQImageDrawLayer is a group with pixels: a
// VMBitmapObject drawn with its top-left corner at the placement
// rectangle's left and top. Child 0 is the top-most layer.
//
// Flattening (Composite): the children are drawn from the last index to
// index 0. A child masked with below is limited to the alpha of the child
// drawn just before it: that child writes its alpha into a clip buffer (one
// byte per pixel of the target) and every masked child of the run above it
// multiplies its alpha by the buffer. A group multiplies the opacity by its
// own and passes it on; its blend mode is not applied. Invisible layers
// and layers of effective opacity 0 draw nothing, their children included.
//
// Every layer is a reference-counted VM value: created with new (count 1)
// and ended through Release; the attached object and the bitmap object are
// counted references.
#pragma once

#include <stdint.h>

#include "core/vm/VMIntSeq.h"
#include "core/vm/VMObject.h"

class TQBitmap;
class VMBitmapObject;

// CRC-32 of the lower-case class names.
const uint32_t kTQTypeIdImageLayer = 0xCB7B223Eu;       // "tqimagelayer"
const uint32_t kTQTypeIdImageRootLayer = 0xD6E3EFB6u;   // "tqimagerootlayer"
const uint32_t kTQTypeIdImageLevelLayer = 0x3D4BE937u;  // "tqimagelevellayer"
const uint32_t kTQTypeIdImageDrawLayer = 0x382CF944u;   // "tqimagedrawlayer"

class TQImageLayer : public VMObjectLayer {
public:
    static const uint32_t kTypeId = kTQTypeIdImageLayer;

    // --- VMBase and VMValue -------------------------------------------------

    // Null or this layer: true. VMObjectLayer's copy (name of an unnamed
    // other, clones of the children), then the other layer's attached
    // object is shared.
    bool CopyFrom(const VMBase* other) override;
    bool IsKindOf(uint32_t typeId) const override;
    // Releases the attached object and the node content; deletes the layer.
    int32_t OnLastRelease(int32_t argument) override;

    // --- Image layer --------------------------------------------------------

    // Not counted for the caller.
    virtual VMObject* GetAttachedObject() const;
    // Retains object, then releases the old one (null clears).
    virtual void SetAttachedObject(VMObject* object);
    virtual bool IsDrawLayer() const;
    virtual bool IsMaskedWithBelow() const;
    // Draws the layer into target's 32-bit view with the layer's top-left
    // corner at (x, y); opacity in percent. alphaBuffer (one byte per pixel
    // of the view, or null) receives this layer's alpha when writeAlpha is
    // set, and limits a masked drawing layer's alpha otherwise.
    virtual void Composite(TQBitmap* target, int32_t x, int32_t y, int32_t opacity, uint8_t* alphaBuffer,
                           bool writeAlpha) = 0;

protected:
    explicit TQImageLayer(const VMString* name);
    ~TQImageLayer() override;
    // The children from the last to index 0 with the clip buffer of masked
    // runs; opacity passed on unchanged.
    void CompositeChildren(TQBitmap* target, int32_t x, int32_t y, int32_t opacity);
    // Releases the attached object.
    void ReleaseAttached();

    VMObject* attached_;
};

class TQImageRootLayer : public TQImageLayer {
public:
    static const uint32_t kTypeId = kTQTypeIdImageRootLayer;

    // Named "root", size 0 x 0.
    TQImageRootLayer();

    // The base copy, then width and height of another root.
    bool CopyFrom(const VMBase* other) override;
    uint32_t GetTypeId() const override;
    bool IsKindOf(uint32_t typeId) const override;
    // The children at (x, y) with the incoming opacity; the alpha buffer and
    // write flag are ignored.
    void Composite(TQBitmap* target, int32_t x, int32_t y, int32_t opacity, uint8_t* alphaBuffer,
                   bool writeAlpha) override;

    // The size of the flattened image, set by the reader.
    int32_t width;
    int32_t height;

protected:
    ~TQImageRootLayer() override;
};

class TQImageLevelLayer : public TQImageLayer {
public:
    static const uint32_t kTypeId = kTQTypeIdImageLevelLayer;

    // Blend mode 0, opacity 100, visible, not masked, flags 0.
    explicit TQImageLevelLayer(const VMString* name);

    // The base copy, then every group field of another group.
    bool CopyFrom(const VMBase* other) override;
    uint32_t GetTypeId() const override;
    bool IsKindOf(uint32_t typeId) const override;
    bool IsMaskedWithBelow() const override;
    // Nothing when invisible; otherwise the children with opacity x the
    // layer's opacity / 100 when that is above 0 (no alpha buffer passed on).
    void Composite(TQBitmap* target, int32_t x, int32_t y, int32_t opacity, uint8_t* alphaBuffer,
                   bool writeAlpha) override;

    int32_t blendMode;    // 0..13, the layer blend modes
    int32_t opacity;      // 0..100
    uint8_t visible;      // stored flags bit 0
    uint8_t maskedWithBelow;  // bit 14
    uint8_t flag15;       // bit 15, kept as stored
    int32_t flagsHigh;    // bits 16-31, kept as stored

protected:
    ~TQImageLevelLayer() override;
};

class TQImageDrawLayer : public TQImageLevelLayer {
public:
    static const uint32_t kTypeId = kTQTypeIdImageDrawLayer;

    // A group of that name with an empty rectangle and no bitmap object.
    explicit TQImageDrawLayer(const VMString* name);

    // The group copy, then the rectangle and the other's bitmap object
    // (shared).
    bool CopyFrom(const VMBase* other) override;
    uint32_t GetTypeId() const override;
    bool IsKindOf(uint32_t typeId) const override;
    // Also releases the bitmap object and empties the rectangle.
    int32_t OnLastRelease(int32_t argument) override;
    bool IsDrawLayer() const override;
    // Nothing when invisible or when opacity x layer opacity / 100 is 0 or
    // less; otherwise the children with that opacity, then the bitmap with
    // TQBitmap::CompositeTo at (x + left, y + top) in the layer's blend mode,
    // the incoming alpha buffer and write flag, its alpha multiplied by the
    // buffer when one is given and the layer is masked with below.
    void Composite(TQBitmap* target, int32_t x, int32_t y, int32_t opacity, uint8_t* alphaBuffer,
                   bool writeAlpha) override;

    // --- Drawing layer ------------------------------------------------------

    // Not counted for the caller.
    virtual VMBitmapObject* GetBitmapObject() const;
    // Retains object, then releases the old one.
    virtual void SetBitmapObject(VMBitmapObject* object);
    // The bitmap object's bitmap, or null. With detach the bitmap is taken
    // out of the object (which then holds none), the object is released and
    // the rectangle emptied: the caller owns the bitmap.
    virtual TQBitmap* GetBitmap(bool detach);

    // Where the bitmap is drawn (left, top); empty 0, 0, -1, -1.
    VMRect rect;

protected:
    ~TQImageDrawLayer() override;
    void ReleaseBitmapObject();

    VMBitmapObject* bitmapObject_;
};
