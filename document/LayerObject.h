// LayerObject: the abstract base of every layer of a document, the kind
// codes and four-character tags, the blend-mode names, and the factory that
// recreates a layer from a stored record.
//
// Kinds: the raster layer LayerObjectDraw (kind 2, "Lnm2"); the text layer
// (3, "Ltx2"), the path layer (4, "Lpt2") and the path object (5, "PtD2"),
// which derive from the raster layer; the extended kinds (6: scene, camera
// and model layers with numeric tags, render3d/LayerObjectEx.h). A tag is four bytes read as a
// little-endian word, three letters and a version character; readers take
// a tag whose letters match and whose version character is at most '2'.
//
// Layers are reference-counted TQObjects: the document, undo records and
// sub-layer lists hold references, and the last release deletes the layer.
//
// Stored header of a layer record (little-endian), written and read by the
// raster kinds through its one reader and writer (StoredLayerLayouts_p.h):
//   data version 9 and later         version 8 and earlier
//   0  int32 blend mode   0..13      0  int32 blend mode
//   4  int32 opacity      0..100     4  int32 opacity
//   8  int32 flags                   8  int32 flags
//   12 int32 group id     >= 0       (no group id: it reads as 0)
//   16 int32 name length  0..60      12 int32 name length  0..60
//   20 name bytes                    16 name bytes
// Flags: bit 0 visible, 1 masked with below, 2 protect opacity, 3 locked.
// Names are Shift-JIS without terminator, at most 60 bytes in every
// version. Blend mode, opacity and name length are checked as unsigned
// values.
//
// Work files: while its pixels are paged out a layer keeps the path of its
// work file "<folder>\\%08x.dat" (the serial number in lower-case hex).
#pragma once

#include <stdint.h>

#include "core/TQObject.h"
#include "core/containers/TQArray.h"
#include "core/io/TQSettingsFile.h"
#include "core/text/TQString.h"
#include "core/vm/VMIntSeq.h"
#include "raster/pixels/TQColor64.h"

class LayerOwner;
class TQFile;
class TQInflate;

// Kind codes (the clipboard block and the factory use them).
const int32_t kLayerKindDraw = 2;
const int32_t kLayerKindText = 3;
const int32_t kLayerKindPath = 4;
const int32_t kLayerKindPathObject = 5;
const int32_t kLayerKindExtended = 6;

// Current tags (version character "2").
const uint32_t kLayerTagDraw = TQFourCC("Lnm2");
const uint32_t kLayerTagText = TQFourCC("Ltx2");
const uint32_t kLayerTagPath = TQFourCC("Lpt2");
const uint32_t kLayerTagPathObject = TQFourCC("PtD2");
// Extended kinds.
const uint32_t kLayerTagScene = 0x3D6A454Du;
const uint32_t kLayerTagCamera = 0x5593FB48u;
const uint32_t kLayerTagModel = 0x3386D84Eu;

// The data version of current layer records.
const int32_t kLayerDataVersion = 14;
// Blend modes 0..13 (13 erase).
const int32_t kLayerBlendModeCount = 14;
// Longest stored name in bytes.
const int32_t kLayerNameLimit = 60;

// The blend mode's name as the layer panel shows it (Shift-JIS), or null
// outside 0..13.
const char* GetBlendModeName(int32_t blendMode);

// True when tag has the three letters of kindTag and a version character of
// at most '2'.
inline bool IsTagOfKind(uint32_t tag, uint32_t kindTag)
{
    return (tag & 0x00FFFFFFu) == (kindTag & 0x00FFFFFFu) && (tag >> 24) <= 0x32u;
}

// The stored header's bytes: the length of name that fits the 60-byte name
// field without cutting a double-byte character.
int32_t GetStoredNameLength(const TQString& name);

// The fields of a layer record's stored header (the layout at the top)
// besides the name.
struct LayerRecordHeader {
    int32_t blendMode;
    int32_t opacity;
    uint32_t flags;
    int32_t groupId;

    LayerRecordHeader() : blendMode(0), opacity(100), flags(0), groupId(0) {}
};

class LayerObject : public TQObject {
public:
    // owner = the document (not owned; may be null for a detached layer,
    // which then takes serial number 0); visible, opacity 100, blend mode 0,
    // not masked, protected or locked; the owner's next serial number.
    LayerObject(LayerOwner* document, const char* name);
    // Deletes the work file of the layer itself; kinds with sub-layers
    // delete theirs in their own destructors.
    ~LayerObject() override;

    // The work files (recursively); the raster layer also frees its blocks.
    virtual void ReleaseResources();
    virtual uint32_t GetTag() const = 0;
    virtual int32_t GetKind() const = 0;
    virtual void GetDisplayName(TQString& out) const = 0;
    // A new layer of the same kind for a canvas of width x height (values
    // below 1 keep the current size); null on failure.
    virtual LayerObject* CloneResized(bool copyPixels, bool copySubLayers, bool subLayerFlag, int32_t width,
                                      int32_t height) = 0;
    // IsEditableText, IsPathLayer or IsPathObject, in that order.
    virtual bool IsTextOrPath(bool includeConverted);
    virtual bool IsRaster(bool flag);
    virtual bool IsEditableText(bool includeConverted);
    virtual bool IsPathLayer(bool includeConverted);
    virtual bool IsPathObject(bool includeConverted);
    virtual bool IsExtended(bool requireBound);
    virtual bool HoldsSubLayers(bool includeConverted);
    virtual int32_t GetSubLayerCount();
    virtual LayerObject* GetSubLayer(int32_t index);
    virtual void ReplaceSubLayer(int32_t index, LayerObject* layer);
    virtual int32_t InsertSubLayer(int32_t index, LayerObject* layer);
    virtual bool RemoveSubLayer(int32_t index);
    virtual int32_t GetCurrentSubLayer();
    virtual void SetCurrentSubLayer(int32_t index);
    // Adds to rect the block rectangles of every raster sub-layer of the
    // clipping group that holds sub-layer n (sub-layer i + 1 lies below i).
    virtual void UnionClipGroupBounds(int32_t n, VMRect& rect);
    virtual bool IsLivePathObject();
    virtual bool IsPagedOut();
    // The base has no pixels: with subLayers, pages every sub-layer out.
    virtual bool PageOut(const TQString& folder, bool self, bool subLayers);
    virtual bool PageIn(bool subLayers);
    // Deletes the work file (and with subLayers those of the sub-layers);
    // the name is cleared even when the deletion fails. True when every
    // deletion tried succeeded.
    virtual bool DeleteWorkFile(bool subLayers);
    virtual bool ReadHeader(TQInflate* stream, int32_t version) = 0;
    virtual bool ReadBody(LayerOwner* document, TQInflate* stream, uint32_t tag, int32_t version) = 0;
    virtual bool WriteHeader(TQFile* file) = 0;
    virtual bool WriteBody(TQFile* file) = 0;
    virtual bool ReadSubLayers(TQInflate* stream, int32_t version);
    virtual bool WriteSubLayers(TQFile* file, const TQArray<int32_t>* indexes);
    // Adds (a union) the layer's content bounds to rect: block rectangles,
    // or the bounds of the pixels with alpha.
    virtual void GetContentBounds(VMRect& rect, bool useBlockRects, bool inclusive);
    virtual bool HasBlendMode();
    virtual bool HasOpacity();
    virtual bool SupportsMaskWithBelow();
    virtual bool SupportsProtectOpacity();
    virtual int32_t GetGroupId();
    // Copies the layer's pixels over the region into an ARGB32 buffer that
    // lies at targetRect (blended over it with composite).
    virtual void CopyToArgb32(uint32_t* target, const VMRect& targetRect, const VMRect* region, bool composite);
    // Composites the layer onto the canvas-sized composite buffer over the
    // region (see LayerObjectDraw).
    virtual void Composite(TQColor64* target, int32_t targetWidth, int32_t targetHeight, const VMRect& region,
                           uint8_t* plane, uint32_t flags, uint32_t flags2, const TQColor64* overlay,
                           bool overlayErases, const uint8_t* mask, const VMRect* maskRect, bool honourProtect);
    // Copies the layer's pixels over the region into a TQColor64 buffer that
    // lies at targetRect.
    virtual void CopyToPixels(TQColor64* target, const VMRect& targetRect, const VMRect* region);
    // Draws the canvas-sized work buffer into the layer over the region.
    virtual bool DrawFromBuffer(const TQColor64* source, int32_t sourceWidth, int32_t sourceHeight,
                                const VMRect& region, bool erase, const uint8_t* mask, const VMRect* maskRect,
                                bool honourProtect);
    virtual void CopyChannelTo(int32_t channel, uint8_t* plane, int32_t planeWidth, int32_t planeHeight,
                               const VMRect* region);
    // Owner, visible, locked, blend mode, opacity, masked with below and
    // protect opacity into target (not the name, serial, work file or group).
    virtual bool CopyPropertiesTo(LayerObject* target);

    // The stored flags word of the four switches.
    uint32_t GetStoredFlags() const;
    void SetStoredFlags(uint32_t flags);

    LayerOwner* owner;  // the document holding the layer, or null
    int32_t blendMode;
    int32_t opacity;
    uint8_t maskWithBelow;
    uint8_t protectOpacity;
    uint8_t visible;
    uint8_t locked;
    int32_t serialNumber;
    TQString workFileName;  // full path while paged out, else empty

protected:
    // Deletes this layer's own work file; true when there was none or it
    // was deleted. The name is cleared either way.
    bool DeleteOwnWorkFile();
    // The stored header of a layer record in the layout of the data
    // version: its fields into out (checked) and the name into the layer.
    // False for a short read or a field out of range; the name is then
    // unchanged.
    bool ReadRecordHeader(TQInflate* stream, int32_t version, LayerRecordHeader& out);
    // The current form of the header with the layer's name (cut to the
    // 60-byte field); false when a field is out of range (nothing written)
    // or a write fails.
    bool WriteRecordHeader(TQFile* file, const LayerRecordHeader& header);
};

// Flag bits of the stored header and the native file.
const uint32_t kLayerFlagVisible = 0x01;
const uint32_t kLayerFlagMaskWithBelow = 0x02;
const uint32_t kLayerFlagProtectOpacity = 0x04;
const uint32_t kLayerFlagLocked = 0x08;

// What makes the extended kinds' layers (kind 6): the layer of a tag,
// empty and unnamed, for the document. The shell installs its table of
// extended-layer commands; tests install their own.
class ExtendedLayerFactory {
public:
    virtual ~ExtendedLayerFactory() {}
    // Null for a tag no kind answers (or when memory is refused).
    virtual LayerObject* CreateExtendedLayer(uint32_t tag, LayerOwner* document) = 0;
    // A kind answers the tag (a null layer of it means no memory). A
    // factory that cannot tell answers true.
    virtual bool MakesTag(uint32_t) { return true; }
};

// The factory of the extended kinds (not owned; null: none, every tag is
// refused). The slot is read and written atomically: a batch run reads
// documents on its worker thread while the shell owns the factory.
void SetExtendedLayerFactory(ExtendedLayerFactory* factory);
ExtendedLayerFactory* GetExtendedLayerFactory();

// Recreates a layer from a stored record: creates the kind's empty layer
// and reads the stored header from the stream (data version 14), which must
// be positioned at the record; the caller then reads the body with
// ReadBody (document, stream, 0, 14). Kind 6 first reads the four-byte tag
// of the extended kind, whose layer the installed ExtendedLayerFactory
// makes. Null for an unknown kind or tag, a kind whose layers are not
// available, a short read or a header that fails its checks (the
// half-built layer is deleted).
//
// The path layer and the path object live above the document model: their
// codes give null here, and CreateLayerObjectWithPaths (paths/
// PathLayerFactory.h) makes them as well.
LayerObject* CreateLayerObject(int32_t kind, LayerOwner* document, TQInflate* stream);
// The same; unknownKind (when given) tells a null result for an extended
// tag that no installed kind makes (the record cannot be read by this
// program at all) from one for a record that failed.
LayerObject* CreateLayerObject(int32_t kind, LayerOwner* document, TQInflate* stream, bool* unknownKind);
