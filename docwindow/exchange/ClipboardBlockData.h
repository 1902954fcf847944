// The private clipboard block ("tequo2 clipboard data"): its reading and
// writing over plain bytes, apart from the Windows clipboard.
//
// Layout (little-endian): int32 kind, int32 length = the bytes from offset
// 8 to the end, then the data of the kind:
//   1 pixel rectangle: int32 left, top, right, bottom (canvas pixels of the
//     source, right and bottom exclusive), then (right - left) x (bottom -
//     top) TQColor64 pixels row by row; length = 16 + 8 x width x height.
//   2, 3, 4, 6 one layer (its kind code): the layer record, stored header
//     then body (document/LayerObject.h), written plain; a reader also takes
//     it inside a compressed container (id 0xFA41).
//   5 path objects: a path layer's sub-layer list (LayerObjectPath::
//     WriteSubLayers: the brush table, the count, the tagged records).
// Records are read as data version 14.
//
// Any program can put a block on the clipboard, so a block is outside
// input: the reader is given the block's real size (GlobalSize of the
// copy), the length must fit inside it, a pixel rectangle's length must be
// exactly 16 + 8 x w x h (in 64 bits) for sides of 1..5120, and a layer
// record goes through the layer readers' own checks. Every refusal leaves
// nothing behind.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "core/containers/TQArray.h"
#include "core/io/TQMemoryFile.h"
#include "core/vm/VMIntSeq.h"
#include "raster/pixels/TQColor64.h"

class LayerObject;
class LayerObjectPath;
class LayerOwner;

// Kinds of the block.
const int32_t kClipboardKindPixels = 1;
const int32_t kClipboardKindRaster = 2;
const int32_t kClipboardKindText = 3;
const int32_t kClipboardKindPath = 4;
const int32_t kClipboardKindPathObjects = 5;
const int32_t kClipboardKindExtended = 6;
// Bytes of the frame (kind and length) and of the pixel rectangle.
const int32_t kClipboardFrameBytes = 8;
const int32_t kClipboardRectBytes = 16;
// Largest side of a pixel rectangle.
const int32_t kClipboardMaxSide = 5120;

// The frame of a block of size bytes.
struct ClipboardBlockView {
    int32_t kind;
    const uint8_t* data;  // length bytes
    int32_t length;
};

// True when size holds the frame and the length lies within the rest.
bool ParseClipboardBlock(const void* bytes, size_t size, ClipboardBlockView& out);

// The pixel rectangle of a kind 1 block.
struct ClipboardPixelRect {
    VMRect rect;               // right and bottom exclusive
    const TQColor64* pixels;   // width x height, inside the block
    size_t pixelCount;
};

// 0 with the rectangle; -1 for a width or height of 0 or less; 9 for a side
// beyond 5120; 6 for anything else (not kind 1, a length that is not the
// rectangle's, pixels that are not aligned for reading in place).
int32_t ParseClipboardPixels(const ClipboardBlockView& block, ClipboardPixelRect& out);

// The layer of a kind 2, 3, 4 or 6 block read as a new object of the owner
// (no reference taken): the kind's factory reads the stored header, the
// body follows. Null for another kind, a kind that cannot be made, or a
// record any check refuses.
LayerObject* ReadClipboardLayer(const ClipboardBlockView& block, LayerOwner* owner);

// The path objects of a kind 5 block inserted into target at its current
// sub-layer (LayerObjectPath::ReadSubLayerList), their brushes joining the
// owner's pool: the number inserted, or -1 for another kind or a list any
// check refuses (nothing inserted).
int32_t ReadClipboardPathObjects(const ClipboardBlockView& block, LayerObjectPath* target, LayerOwner* owner);
// The frame and sub-layer list of a kind 5 block of the listed sub-layers
// of layer in a new memory file; false for an empty list, an index outside
// the layer or a failed write.
bool WriteClipboardPathObjectsBlock(LayerObjectPath* layer, const TQArray<int32_t>& indexes, TQMemoryFile& out);

// Bytes of a kind 1 block of w x h pixels, 0 when that is no valid block
// (a side outside 1..5120).
size_t GetClipboardPixelBlockSize(int32_t width, int32_t height);
// The frame and the rectangle at the start of such a block; the pixels
// follow at offset 24.
void WriteClipboardPixelHeader(void* block, const VMRect& rect);

// A block of kind in a new memory file (growing in steps of 8192 bytes):
// the frame, then what write (called with the file) puts there, the length
// patched in afterwards. False when anything fails.
template <typename F>
bool WriteClipboardBlock(TQMemoryFile& out, int32_t kind, F write)
{
    if (!out.Create(8192, false)) return false;
    uint8_t frame[kClipboardFrameBytes];
    for (int32_t k = 0; k < 4; ++k) {
        frame[k] = static_cast<uint8_t>(static_cast<uint32_t>(kind) >> (8 * k));
        frame[4 + k] = 0;
    }
    if (!out.Write(frame, 0, kClipboardFrameBytes) || !write(out) || out.HasWriteFailed()) return false;
    const int64_t size = out.GetSize();
    if (size - kClipboardFrameBytes > INT32_MAX) return false;
    const uint32_t length = static_cast<uint32_t>(size - kClipboardFrameBytes);
    for (int32_t k = 0; k < 4; ++k) frame[4 + k] = static_cast<uint8_t>(length >> (8 * k));
    if (!out.Seek(4, 0) || !out.Write(frame + 4, 0, 4) || !out.Seek(size, 0)) return false;
    return !out.HasWriteFailed();
}

// The frame and record of a layer block (kind = the layer's kind) written
// into a new memory file; false when the layer refuses to write itself.
bool WriteClipboardLayerBlock(LayerObject* layer, TQMemoryFile& out);

// Where pasted pixels float: the rectangle as it was copied, unless it lies
// wholly outside the canvas; then it keeps its size and its left top
// becomes ((W - width) / 2, (H - height) / 2), centring it.
VMRect PlacePastedRect(const VMRect& rect, int32_t canvasWidth, int32_t canvasHeight);

// The group numbers of one paste: a number above 0 of the pasted objects
// is replaced by a new one, the same old number always by the same new
// one; a new number is asked for (the next free group of the destination
// at that time) only when an old number is first met. 0 stays 0, and so
// does any number when no free group could be found.
class PasteGroupMap {
public:
    typedef int32_t (*NextFreeFunction)(void* context);
    PasteGroupMap(NextFreeFunction nextFree, void* context) : nextFree_(nextFree), context_(context) {}

    int32_t Map(int32_t oldGroup);

private:
    NextFreeFunction nextFree_;
    void* context_;
    TQArray<int32_t> old_;
    TQArray<int32_t> new_;
};
