// LayerObject: base behaviour shared by every layer kind, the blend-mode
// names and the layer factory.
#include "document/LayerObject.h"

#include <atomic>
#include <new>

#include "core/TQLog.h"
#include "core/io/TQInflate.h"
#include "core/text/TQStringUtil.h"
#include "document/DocumentFileIO.h"
#include "document/LayerObjectDraw.h"
#include "document/LayerObjectText.h"
#include "document/LayerOwner.h"
#include "document/StoredLayerLayouts_p.h"

// Supplies the neutral defaults that concrete layer kinds override, along with the shared record
// header and the layer factory. Type and sub-layer queries answer false, zero, null or -1 and the
// pixel operations do nothing, so a caller can walk a mixed stack without testing kinds first.
// Paging and work-file deletion recurse through GetSubLayerCount and GetSubLayer, so a container
// kind joins in by overriding those two. Loading goes from CreateLayerObject to the new layer's
// ReadHeader, which can use ReadRecordHeader; the caller reads the body afterwards.
static_assert(kLayerNameLimit == kStoredLayerNameLimit, "one name limit for layers and their stored layouts");

namespace {

// The index is the stored blend mode number, so reordering the names would relabel existing
// layers. Too many entries fail to compile, but a missing one leaves a null pointer at the end.
const char* const kBlendModeNames[kLayerBlendModeCount] = {
    "通常",         "乗算",         "加算",     "減算",     "スクリーン", "オーバーレイ", "ソフトライト",
    "ハードライト", "覆い焼き",     "焼き込み", "比較（明）", "比較（暗）", "差の絶対値",   "削除",
};

} // namespace

const char* GetBlendModeName(int32_t blendMode)
{
    // With 14 modes, 13 is the last valid index; 14 and -1 give null, which a caller must handle
    // before formatting.
    if (blendMode < 0 || blendMode >= kLayerBlendModeCount) return nullptr;
    return kBlendModeNames[blendMode];
}

int32_t GetStoredNameLength(const TQString& name)
{
    // WriteRecordHeader uses this result both as the length field and as the number of bytes
    // written, so the two agree even for a cut name.
    if (!name.data || name.length <= 0) return 0;
    return ClampTextLength60(name.data, name.length);
}

// A null name becomes an empty one. Each layer built with a document takes a serial number from
// it, temporary clones included; detached layers all share 0, so the serial alone does not make a
// work file name unique.
LayerObject::LayerObject(LayerOwner* document, const char* name)
    : TQObject(name ? name : ""),
      owner(document),
      blendMode(0),
      opacity(100),
      maskWithBelow(0),
      protectOpacity(0),
      visible(1),
      locked(0),
      serialNumber(document ? document->TakeLayerSerial() : 0)
{
}

LayerObject::~LayerObject()
{
    // The virtual, recursive DeleteWorkFile would be no use here: the derived part is already
    // destroyed, so its calls would reach the base versions, which report no sub-layers.
    DeleteOwnWorkFile();
}

void LayerObject::ReleaseResources()
{
    DeleteWorkFile(true);
}

bool LayerObject::IsTextOrPath(bool includeConverted)
{
    return IsEditableText(includeConverted) || IsPathLayer(includeConverted) || IsPathObject(includeConverted);
}

bool LayerObject::IsRaster(bool)
{
    return false;
}

bool LayerObject::IsEditableText(bool)
{
    return false;
}

bool LayerObject::IsPathLayer(bool)
{
    return false;
}

bool LayerObject::IsPathObject(bool)
{
    return false;
}

bool LayerObject::IsExtended(bool)
{
    return false;
}

bool LayerObject::HoldsSubLayers(bool)
{
    return false;
}

int32_t LayerObject::GetSubLayerCount()
{
    return 0;
}

LayerObject* LayerObject::GetSubLayer(int32_t)
{
    return nullptr;
}

void LayerObject::ReplaceSubLayer(int32_t, LayerObject*) {}

int32_t LayerObject::InsertSubLayer(int32_t, LayerObject*)
{
    // A negative index means the layer was not taken and the caller still holds its reference;
    // LayerObjectDraw::CopyTo releases its clone on this answer.
    return -1;
}

bool LayerObject::RemoveSubLayer(int32_t)
{
    return false;
}

int32_t LayerObject::GetCurrentSubLayer()
{
    return -1;
}

void LayerObject::SetCurrentSubLayer(int32_t) {}

void LayerObject::UnionClipGroupBounds(int32_t n, VMRect& rect)
{
    const int32_t count = GetSubLayerCount();
    // An index outside the list leaves rect as it was, as does an entry that is null or not
    // raster.
    if (n < 0 || n >= count) return;
    LayerObject* layer = GetSubLayer(n);
    if (!layer || !layer->IsRaster(false)) return;
    layer->GetContentBounds(rect, true, false);
    // Downwards: the layers this one is clipped to, through the group's base.
    if (layer->maskWithBelow) {
        for (int32_t i = n + 1; i < count; ++i) {
            LayerObject* below = GetSubLayer(i);
            // Such entries are passed over without ending the group.
            if (!below || !below->IsRaster(false)) continue;
            below->GetContentBounds(rect, true, false);
            // The test follows the union, so the unmasked base is included. Take five raster
            // layers with maskWithBelow 0, 1, 1, 0, 0 and n = 2: this walk adds layer 3 and stops,
            // the upward one adds layer 1 and stops at 0, so the result spans layers 1 to 3.
            if (!below->maskWithBelow) break;
        }
    }
    // Upwards: the layers clipped to this one.
    if (n >= 1) {
        LayerObject* above = GetSubLayer(n - 1);
        if (above && above->IsRaster(false) && above->maskWithBelow) {
            for (int32_t i = n - 1; i >= 0; --i) {
                LayerObject* upper = GetSubLayer(i);
                if (!upper || !upper->IsRaster(false)) continue;
                // Here the test precedes the union: an unmasked layer above is the base of the
                // next group and does not belong to this one.
                if (!upper->maskWithBelow) break;
                upper->GetContentBounds(rect, true, false);
            }
        }
    }
}

bool LayerObject::IsLivePathObject()
{
    return false;
}

bool LayerObject::IsPagedOut()
{
    return !workFileName.IsEmpty();
}

bool LayerObject::PageOut(const TQString& folder, bool, bool subLayers)
{
    if (!subLayers) return true;
    const int32_t count = GetSubLayerCount();
    for (int32_t i = 0; i < count; ++i) {
        LayerObject* sub = GetSubLayer(i);
        // Stops at the first failure. Sub-layers handled before it stay paged out and the later
        // ones stay in memory; both states are valid, since each layer tracks its own work file.
        if (sub && !sub->PageOut(folder, true, true)) return false;
    }
    return true;
}

bool LayerObject::PageIn(bool subLayers)
{
    if (!subLayers) return true;
    const int32_t count = GetSubLayerCount();
    for (int32_t i = 0; i < count; ++i) {
        LayerObject* sub = GetSubLayer(i);
        // Layers read back before a failure stay in memory, so a repeated call has only the rest
        // to read.
        if (sub && !sub->PageIn(true)) return false;
    }
    return true;
}

bool LayerObject::DeleteOwnWorkFile()
{
    if (workFileName.IsEmpty()) return true;
    const bool deleted = DeleteDocumentFile(workFileName);
    if (!deleted) WriteLog("[LayerObject::DeleteWorkFile]作業ファイルの削除に失敗\n");
    // Clearing the name makes IsPagedOut false, even if the file is still on disk. Pixels that
    // exist only in the file must therefore be read back, or be unwanted, before this is called.
    workFileName = TQString();
    return deleted;
}

bool LayerObject::DeleteWorkFile(bool subLayers)
{
    bool ok = DeleteOwnWorkFile();
    if (subLayers) {
        const int32_t count = GetSubLayerCount();
        for (int32_t i = 0; i < count; ++i) {
            LayerObject* sub = GetSubLayer(i);
            // Unlike paging, deletion carries on after a failure, so one stubborn file does not
            // keep the others on disk.
            if (sub && !sub->DeleteWorkFile(true)) ok = false;
        }
    }
    return ok;
}

bool LayerObject::ReadSubLayers(TQInflate*, int32_t)
{
    return true;
}

bool LayerObject::WriteSubLayers(TQFile*, const TQArray<int32_t>*)
{
    return false;
}

void LayerObject::GetContentBounds(VMRect&, bool, bool) {}

bool LayerObject::HasBlendMode()
{
    return false;
}

bool LayerObject::HasOpacity()
{
    return false;
}

bool LayerObject::SupportsMaskWithBelow()
{
    return false;
}

bool LayerObject::SupportsProtectOpacity()
{
    return false;
}

int32_t LayerObject::GetGroupId()
{
    return 0;
}

void LayerObject::CopyToArgb32(uint32_t*, const VMRect&, const VMRect*, bool) {}

void LayerObject::Composite(TQColor64*, int32_t, int32_t, const VMRect&, uint8_t*, uint32_t, uint32_t,
                            const TQColor64*, bool, const uint8_t*, const VMRect*, bool)
{
}

void LayerObject::CopyToPixels(TQColor64*, const VMRect&, const VMRect*) {}

bool LayerObject::DrawFromBuffer(const TQColor64*, int32_t, int32_t, const VMRect&, bool, const uint8_t*,
                                 const VMRect*, bool)
{
    // Having nothing to draw into counts as success, so a caller does not take it for an error.
    return true;
}

void LayerObject::CopyChannelTo(int32_t, uint8_t*, int32_t, int32_t, const VMRect*) {}

// LayerObjectDraw::CopyTo assigns these same fields itself, so a new shared property has to be
// added in both places.
bool LayerObject::CopyPropertiesTo(LayerObject* target)
{
    if (!target) return false;
    target->owner = owner;
    target->visible = visible;
    target->locked = locked;
    target->blendMode = blendMode;
    target->opacity = opacity;
    target->maskWithBelow = maskWithBelow;
    target->protectOpacity = protectOpacity;
    return true;
}

bool LayerObject::ReadRecordHeader(TQInflate* stream, int32_t version, LayerRecordHeader& out)
{
    if (!stream) return false;
    const int32_t headerBytes = GetLayerRecordHeaderBytes(version);
    // Sized for the longest layout, so the shorter header of older versions fits as well.
    uint8_t header[kStoredLayerFieldsMaxBytes];
    StoredLayerFields f;
    if (stream->Read(header, 0, headerBytes) != headerBytes || !ReadLayerRecordHeader(header, version, &f))
        return false;
    const int32_t nameLength = f.nameLength;
    // Relies on ReadLayerRecordHeader having refused lengths outside 0..60; the assertion at the
    // top of the file ties that limit to this buffer.
    char text[kLayerNameLimit + 1];
    if (nameLength > 0 && stream->Read(text, 0, nameLength) != nameLength) return false;
    TQString newName(text, nameLength, 0);
    // A string that did not take in all the bytes shows it by its length, and is refused rather
    // than set as a shortened name.
    if (nameLength > 0 && newName.GetLength() != nameLength) return false;
    // Done after the last check, so a failed read leaves the old name in place, though the stream
    // has moved on.
    SetName(newName);
    out.blendMode = f.blendMode;
    out.opacity = f.opacity;
    out.flags = f.flags;
    out.groupId = f.groupId;
    return true;
}

bool LayerObject::WriteRecordHeader(TQFile* file, const LayerRecordHeader& header)
{
    if (!file) return false;
    StoredLayerFields f;
    f.blendMode = header.blendMode;
    f.opacity = header.opacity;
    f.flags = header.flags;
    f.groupId = header.groupId;
    f.subLayerCount = -1;
    f.nameLength = GetStoredNameLength(name);
    uint8_t bytes[kStoredLayerFieldsMaxBytes];
    // The fields are checked before any byte goes out. A later write failure can still leave a
    // partial header in the file.
    if (!WriteLayerRecordHeader(f, bytes)) return false;
    if (!file->WriteBytes(bytes, GetLayerRecordHeaderBytes(kLayerDataVersion))) return false;
    return f.nameLength == 0 || file->WriteBytes(name.data, f.nameLength);
}

uint32_t LayerObject::GetStoredFlags() const
{
    return (visible ? kLayerFlagVisible : 0u) | (maskWithBelow ? kLayerFlagMaskWithBelow : 0u) |
           (protectOpacity ? kLayerFlagProtectOpacity : 0u) | (locked ? kLayerFlagLocked : 0u);
}

// Bits above the four known ones are dropped: 0x15 sets visible and protectOpacity, and
// GetStoredFlags then gives 0x05.
void LayerObject::SetStoredFlags(uint32_t flags)
{
    visible = (flags & kLayerFlagVisible) ? 1 : 0;
    maskWithBelow = (flags & kLayerFlagMaskWithBelow) ? 1 : 0;
    protectOpacity = (flags & kLayerFlagProtectOpacity) ? 1 : 0;
    locked = (flags & kLayerFlagLocked) ? 1 : 0;
}

namespace {

std::atomic<ExtendedLayerFactory*> extendedLayerFactory(nullptr);

} // namespace

void SetExtendedLayerFactory(ExtendedLayerFactory* factory)
{
    // The slot holds a bare pointer, so the factory must outlive any layer creation that may have
    // loaded it.
    extendedLayerFactory.store(factory);
}

ExtendedLayerFactory* GetExtendedLayerFactory()
{
    return extendedLayerFactory.load();
}

LayerObject* CreateLayerObject(int32_t kind, LayerOwner* document, TQInflate* stream)
{
    return CreateLayerObject(kind, document, stream, nullptr);
}

LayerObject* CreateLayerObject(int32_t kind, LayerOwner* document, TQInflate* stream, bool* unknownKind)
{
    // Set before the first exit, so the caller can read it after any null result.
    if (unknownKind) *unknownKind = false;
    if (!stream) return nullptr;
    LayerObject* layer = nullptr;
    switch (kind) {
    case kLayerKindDraw:
        layer = new (std::nothrow) LayerObjectDraw(document);
        break;
    case kLayerKindText:
        layer = new (std::nothrow) LayerObjectText(document);
        break;
    case kLayerKindExtended: {
        // The extended kinds are recognised by their tag.
        uint8_t bytes[4];
        if (stream->Read(bytes, 0, 4) != 4) return nullptr;
        // Least significant byte first: 4D 45 6A 3D gives 0x3D6A454D, the scene tag.
        const uint32_t tag = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                             uint32_t(bytes[3]) << 24;
        // Loaded once, so the null test and the calls below deal with the same factory even if the
        // slot changes meanwhile.
        ExtendedLayerFactory* factory = GetExtendedLayerFactory();
        layer = factory ? factory->CreateExtendedLayer(tag, document) : nullptr;
        // A layer of another kind or tag would read the rest of the record with the wrong reader,
        // so it is refused too.
        if (!layer || layer->GetKind() != kLayerKindExtended || layer->GetTag() != tag) {
            WriteLog("[CreateLayerObject]拡張レイヤーの種類が登録されていない\n");
            // No memory for a known kind is no unknown kind.
            if (unknownKind && !layer && (!factory || !factory->MakesTag(tag))) *unknownKind = true;
            delete layer;
            return nullptr;
        }
        break;
    }
    default:
        // Path and path-object layers are made above the document model;
        // any other code is unknown.
        return nullptr;
    }
    if (!layer) return nullptr;
    // For an extended layer the tag has been consumed by now, so the stream stands at the header
    // for each kind alike.
    if (!layer->ReadHeader(stream, kLayerDataVersion)) {
        delete layer;
        return nullptr;
    }
    return layer;
}
