// The private clipboard block over plain bytes (ClipboardBlockData.h).
#include "docwindow/exchange/ClipboardBlockData.h"

#include <string.h>

#include "core/TQLog.h"
#include "core/io/TQDeflate.h"
#include "core/io/TQInflate.h"
#include "core/io/TQMemoryFile.h"
#include "document/LayerObject.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathLayerFactory.h"

namespace {

// Packs and unpacks the private clipboard block: a frame of kind and payload length, both
// little-endian, followed by the payload. ParseClipboardBlock must come first, because the readers
// take the view it fills and rely on its length being checked against the real size. Pixels are
// used in place after a rectangle, while layers and path objects are read through an inflate
// stream. The writers build the same frame, and the last two functions help a paste choose a
// position and new group numbers.
int32_t GetLE32(const uint8_t* p)
{
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// Shifts an unsigned copy so that negative coordinates are well defined: -2 is stored as FE FF FF
// FF.
void PutLE32(uint8_t* p, int32_t value)
{
    const uint32_t u = static_cast<uint32_t>(value);
    for (int32_t k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(u >> (8 * k));
}

} // namespace

// The view points into bytes and copies nothing, so bytes must stay valid while the view is used.
// On false, out is unchanged.
bool ParseClipboardBlock(const void* bytes, size_t size, ClipboardBlockView& out)
{
    if (!bytes || size < static_cast<size_t>(kClipboardFrameBytes)) return false;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    const int32_t length = GetLE32(p + 4);
    // The size test above keeps this subtraction from wrapping. Spare bytes after the payload are
    // accepted, because a global memory block may be larger than was requested.
    if (length < 0 || static_cast<uint64_t>(length) > static_cast<uint64_t>(size) - kClipboardFrameBytes) return false;
    out.kind = GetLE32(p);
    out.data = p + kClipboardFrameBytes;
    out.length = length;
    return true;
}

// Returns 0 with out filled, -1 for an empty rectangle, 9 for a side that is too long and 6 for a
// malformed block. out is written only on success.
int32_t ParseClipboardPixels(const ClipboardBlockView& block, ClipboardPixelRect& out)
{
    if (block.kind != kClipboardKindPixels || !block.data || block.length < kClipboardRectBytes) return 6;
    const int32_t left = GetLE32(block.data);
    const int32_t top = GetLE32(block.data + 4);
    const int32_t right = GetLE32(block.data + 8);
    const int32_t bottom = GetLE32(block.data + 12);
    // Widened before subtracting, since extreme 32-bit coordinates could overflow.
    const int64_t w = static_cast<int64_t>(right) - left;
    const int64_t h = static_cast<int64_t>(bottom) - top;
    if (w <= 0 || h <= 0) return -1;
    if (w > kClipboardMaxSide || h > kClipboardMaxSide) return 9;
    // The side limit has to be checked first, as it keeps this product small. A rectangle (10, 20,
    // 13, 22) is 3 x 2 pixels and needs 48 bytes after the rectangle; the length must match
    // exactly.
    const int64_t need = kClipboardRectBytes + 8 * w * h;
    if (static_cast<int64_t>(block.length) != need) return 6;
    const uint8_t* pixels = block.data + kClipboardRectBytes;
    // The pixels are read in place through a TQColor64 pointer, which requires its alignment.
    if (reinterpret_cast<uintptr_t>(pixels) % alignof(TQColor64) != 0) return 6;
    out.rect = VMRect(left, top, right, bottom);
    out.pixels = reinterpret_cast<const TQColor64*>(pixels);
    out.pixelCount = static_cast<size_t>(w * h);
    return 0;
}

// Returns a new layer that the caller owns, or null. Pixel and path-object blocks are refused
// here, as they have their own readers.
LayerObject* ReadClipboardLayer(const ClipboardBlockView& block, LayerOwner* owner)
{
    const int32_t kind = block.kind;
    if (kind != kClipboardKindRaster && kind != kClipboardKindText && kind != kClipboardKindPath &&
        kind != kClipboardKindExtended) {
        return nullptr;
    }
    if (!block.data || block.length <= 0) return nullptr;
    TQMemoryFile* file = new TQMemoryFile;
    file->Attach(block.data, 0, block.length);
    TQInflate stream(kTQContainerId);
    if (stream.Open(file) == 0) return nullptr;
    LayerObject* layer = CreateLayerObjectWithPaths(kind, owner, &stream);
    if (!layer) {
        WriteLog("[ReadClipboardLayer]クリップボードのレイヤーを読み込めませんでした。\n");
        return nullptr;
    }
    // The kind in the frame and the kind of the created layer must agree before the body is read.
    // A layer that fails either test is deleted, so no half-read layer reaches the caller.
    if (layer->GetKind() != kind || !layer->ReadBody(owner, &stream, 0, kLayerDataVersion)) {
        WriteLog("[ReadClipboardLayer]クリップボードのレイヤーを読み込めませんでした。\n");
        delete layer;
        return nullptr;
    }
    return layer;
}

// Reads the sub-layers straight into target and returns the reader's count; a negative value means
// failure.
int32_t ReadClipboardPathObjects(const ClipboardBlockView& block, LayerObjectPath* target, LayerOwner* owner)
{
    if (block.kind != kClipboardKindPathObjects || !target || !block.data || block.length <= 0) return -1;
    TQMemoryFile* file = new TQMemoryFile;
    file->Attach(block.data, 0, block.length);
    TQInflate stream(kTQContainerId);
    if (stream.Open(file) == 0) return -1;
    const int32_t count = target->ReadSubLayerList(owner, &stream, 0, kLayerDataVersion);
    if (count < 0) WriteLog("[ReadClipboardPathObjects]クリップボードのパスを読み込めませんでした。\n");
    return count;
}

bool WriteClipboardPathObjectsBlock(LayerObjectPath* layer, const TQArray<int32_t>& indexes, TQMemoryFile& out)
{
    if (!layer || indexes.GetCount() < 1) return false;
    // The callback writes just the payload; WriteClipboardBlock is given the kind for the frame.
    return WriteClipboardBlock(out, kClipboardKindPathObjects,
                               [&](TQMemoryFile& file) { return layer->WriteSubLayers(&file, &indexes); });
}

// Gives the bytes to allocate before WriteClipboardPixelHeader is called, or 0 for a side outside
// 1..kClipboardMaxSide. A 3 x 2 image takes 48 bytes of pixels plus the frame and the rectangle.
size_t GetClipboardPixelBlockSize(int32_t width, int32_t height)
{
    if (width < 1 || height < 1 || width > kClipboardMaxSide || height > kClipboardMaxSide) return 0;
    return static_cast<size_t>(kClipboardFrameBytes + kClipboardRectBytes) +
           8 * static_cast<size_t>(width) * static_cast<size_t>(height);
}

// Checks nothing: block must have the size from GetClipboardPixelBlockSize, and rect the same
// sides, so that the length fits in 32 bits. The pixels are left for the caller to write.
void WriteClipboardPixelHeader(void* block, const VMRect& rect)
{
    uint8_t* p = static_cast<uint8_t*>(block);
    const int64_t w = static_cast<int64_t>(rect.right) - rect.left;
    const int64_t h = static_cast<int64_t>(rect.bottom) - rect.top;
    PutLE32(p, kClipboardKindPixels);
    // The length counts the rectangle and the pixels but not the frame, as ParseClipboardBlock
    // expects.
    PutLE32(p + 4, static_cast<int32_t>(kClipboardRectBytes + 8 * w * h));
    PutLE32(p + 8, rect.left);
    PutLE32(p + 12, rect.top);
    PutLE32(p + 16, rect.right);
    PutLE32(p + 20, rect.bottom);
}

bool WriteClipboardLayerBlock(LayerObject* layer, TQMemoryFile& out)
{
    if (!layer) return false;
    // The header goes first because reading creates the layer before its body; if the header
    // fails, the body is not written.
    return WriteClipboardBlock(out, layer->GetKind(),
                               [&](TQMemoryFile& file) { return layer->WriteHeader(&file) && layer->WriteBody(&file); });
}

// Keeps a rectangle that overlaps the canvas, even partly, and centres one wholly outside. On a
// 100 x 80 canvas (120, 10, 140, 40) becomes (40, 25, 60, 55). A rectangle larger than the canvas
// gets a negative left or top.
VMRect PlacePastedRect(const VMRect& rect, int32_t canvasWidth, int32_t canvasHeight)
{
    const bool outside = rect.right <= 0 || rect.bottom <= 0 || rect.left >= canvasWidth || rect.top >= canvasHeight;
    if (!outside) return rect;
    const int64_t w = static_cast<int64_t>(rect.right) - rect.left;
    const int64_t h = static_cast<int64_t>(rect.bottom) - rect.top;
    const int32_t left = static_cast<int32_t>((canvasWidth - w) / 2);
    const int32_t top = static_cast<int32_t>((canvasHeight - h) / 2);
    return VMRect(left, top, static_cast<int32_t>(left + w), static_cast<int32_t>(top + h));
}

// Gives layers that shared a group before the paste one common new group. If the callback hands
// out 7 then 8, the old groups 3, 5, 3 map to 7, 8, 7. A result of 0 is remembered too, so the
// callback is not asked again for that group.
int32_t PasteGroupMap::Map(int32_t oldGroup)
{
    if (oldGroup <= 0) return 0;
    const int32_t at = old_.Find(oldGroup);
    if (at >= 0) return new_[at];
    const int32_t fresh = nextFree_ ? nextFree_(context_) : 0;
    const int32_t value = fresh > 0 ? fresh : 0;
    // old_ and new_ are matched by index, so when the second Add fails the first is taken back to
    // keep them the same length.
    if (old_.Add(oldGroup) >= 0 && new_.Add(value) < 0) old_.RemoveAt(old_.GetCount() - 1);
    return value;
}
