// LayerObjectDraw: block management (cover, crop, merge), compositing,
// thumbnails, the raster body and the work file.
#include "document/LayerObjectDraw.h"

#include <string.h>

#include <atomic>
#include <chrono>
#include <new>

#include "core/TQLog.h"
#include "core/TQMainHeap.h"
#include "core/io/TQFile.h"
#include "core/io/TQInflate.h"
#include "document/DocumentFileIO.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/pixels/TQBlend.h"
#include "raster/pixels/TQPixelKernels.h"

namespace {

// Keeps a raster layer as a list of rectangular pixel blocks and grows, crops, merges, composites,
// pages and stores them. Drawing goes through CoverRect, which makes one block contain the whole
// target rectangle, then writes into the blocks it meets and redraws that part of the thumbnail.
// Blocks must not overlap on the canvas: CoverRect keeps this by merging and ReadBody checks it. A
// paged-out layer keeps its block objects and rectangles but gives up their pixels, so pixel code
// calls PageIn first, directly or through CoverRect. While paged out, the list must keep its
// entries and their order, because the work file is matched against it.
const uint32_t kThumbnailWhite = 0xFFFFFFFFu;
const uint32_t kThumbnailGrey = 0xFFC0C0C0u;

// Composite option bits read here and not passed to the kernel.
const uint32_t kCompositeSkipBlocks = 0x10000;
const uint32_t kCompositeFullOpacity = 0x20000;

// Union of two exclusive rectangles, neither empty.
VMRect UnionRects(const VMRect& a, const VMRect& b)
{
    return VMRect(a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
                  a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom);
}

// Grows rect (a union starting from the empty 0, 0, -1, -1) by r.
void AddRect(VMRect& rect, const VMRect& r)
{
    // An empty rectangle must not reach the union: joining 0, 0, -1, -1 with 100, 100, 200, 200
    // would stretch the result to the origin.
    if (r.IsEmpty()) return;
    rect = rect.IsEmpty() ? r : UnionRects(rect, r);
}

// 1 when two blocks overlap inside clip, 0 when none do, -1 when the work
// plane cannot be had. Each block's part inside clip is marked in a bit
// plane over the bounds of those parts, so the cost follows the pixels the
// blocks hold, not the square of their count.
int32_t FindBlockOverlap(const TQHeapArray<ImageBlock*>& blocks, const VMRect& clip)
{
    VMRect bounds(0, 0, -1, -1);
    int32_t parts = 0;
    for (int32_t i = 0; i < blocks.GetCount(); ++i) {
        VMRect part;
        if (blocks[i] && IntersectRects(blocks[i]->GetRect(), clip, part)) {
            AddRect(bounds, part);
            ++parts;
        }
    }
    // Fewer than two parts cannot overlap, and leaving here also avoids a plane without size.
    if (parts < 2) return 0;
    const int32_t width = bounds.right - bounds.left;
    // Rounds up to whole 64-bit words: a width of 130 takes 3 words per row.
    const size_t wordsPerRow = (size_t(width) + 63) / 64;
    const size_t words = wordsPerRow * size_t(bounds.bottom - bounds.top);
    // The empty parentheses zero the plane, so each pixel starts out unclaimed.
    uint64_t* plane = new (std::nothrow) uint64_t[words]();
    if (!plane) return -1;
    int32_t found = 0;
    for (int32_t i = 0; !found && i < blocks.GetCount(); ++i) {
        VMRect part;
        if (!blocks[i] || !IntersectRects(blocks[i]->GetRect(), clip, part)) continue;
        const int32_t first = part.left - bounds.left;
        // The last column is inclusive, so a part ending exactly on a word boundary does not touch
        // the next word.
        const int32_t last = part.right - bounds.left - 1;
        for (int32_t y = part.top; !found && y < part.bottom; ++y) {
            uint64_t* row = plane + size_t(y - bounds.top) * wordsPerRow;
            for (int32_t w = first / 64; w <= last / 64; ++w) {
                const int32_t from = w == first / 64 ? first % 64 : 0;
                const int32_t to = w == last / 64 ? last % 64 : 63;
                // Builds a run of set bits within one word. Columns 60 to 70 give bits 60..63 in
                // word 0 (ones shifted right by 60, then left by 60) and bits 0..6 in word 1. Both
                // shift counts stay within 0..63, so a full word is fine too.
                const uint64_t bits = (~uint64_t(0) >> (63 - (to - from))) << from;
                // A block visits each of its pixels once, so a bit already set here was set by a
                // different block.
                if (row[w] & bits) {
                    found = 1;
                    break;
                }
                row[w] |= bits;
            }
        }
    }
    delete[] plane;
    return found;
}

// Work files: "TQwk", then the mark of the page-out that wrote the file.
const uint32_t kWorkFileSignature = TQFourCC("TQwk");
// Names tried for one work file: "%08x.dat", then "%08x_01.dat" ...
const int32_t kWorkFileNameTries = 256;

// A mark no other page-out of this run shares, and unlikely to match a
// file left by another run: a counter from a start that mixes the clock and
// an address, spread by the 64-bit finaliser of splitmix.
uint64_t NewWorkFileMark()
{
    static std::atomic<uint64_t> next{static_cast<uint64_t>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^
        static_cast<int64_t>(reinterpret_cast<uintptr_t>(&next)))};
    // fetch_add returns the value before the addition, so the step is added again to get this
    // call's own number. Concurrent callers receive different values, and the mixing below is
    // reversible, so different numbers stay different marks.
    uint64_t z = next.fetch_add(0x9E3779B97F4A7C15ull) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The thumbnail's pixels, expanded when it is kept compressed.
uint32_t* ThumbnailPixels(TQBitmap* thumbnail)
{
    if (!thumbnail) return nullptr;
    // Expands the bitmap in place, so later calls find the pixels ready.
    if (!thumbnail->pixels && thumbnail->compressed) thumbnail->Expand();
    // The callers read and write 32-bit pixels, so a bitmap with a palette is refused. They take
    // null to mean there is no thumbnail to work on.
    return thumbnail->paletteCount == 0 ? thumbnail->pixels : nullptr;
}

} // namespace

LayerObjectDraw::LayerObjectDraw(LayerOwner* document, const char* name, int32_t width, int32_t height)
    : LayerObject(document, name),
      canvasWidth(0),
      canvasHeight(0),
      thumbnail(nullptr),
      groupId(0),
      pivotSet(0),
      pivotX(0.0f),
      pivotY(0.0f),
      blocks(GetMainHeap())
{
    // Relies on thumbnail being null already, because SetCanvasSize deletes the old one. There are
    // no blocks to draw yet.
    SetCanvasSize(width, height, false);
}

// The factory uses this form: the layer has no canvas size and no thumbnail until SetCanvasSize is
// called, and ReadBody copes with that by using the largest block side as its limit.
LayerObjectDraw::LayerObjectDraw(LayerOwner* document)
    : LayerObject(document, ""),
      canvasWidth(0),
      canvasHeight(0),
      thumbnail(nullptr),
      groupId(0),
      pivotSet(0),
      pivotX(0.0f),
      pivotY(0.0f),
      blocks(GetMainHeap())
{
}

LayerObjectDraw::~LayerObjectDraw()
{
    delete thumbnail;
    thumbnail = nullptr;
    // Also deletes the work file and clears its name, so the base destructor finds nothing left to
    // delete.
    FreeBlocks();
}

// ---------------------------------------------------------------------------
// Kind answers

void LayerObjectDraw::ReleaseResources()
{
    // FreeBlocks deletes just this layer's own work file, so those of the sub-layers are dealt
    // with here.
    DeleteWorkFile(true);
    FreeBlocks();
}

uint32_t LayerObjectDraw::GetTag() const
{
    return kLayerTagDraw;
}

int32_t LayerObjectDraw::GetKind() const
{
    return kLayerKindDraw;
}

void LayerObjectDraw::GetDisplayName(TQString& out) const
{
    const char* mode = GetBlendModeName(blendMode);
    // An unknown mode leaves just the suffix instead of passing null to the format.
    out.Format("%s【描画】", mode ? mode : "");
}

bool LayerObjectDraw::IsRaster(bool)
{
    return true;
}

bool LayerObjectDraw::HasBlendMode()
{
    return true;
}

bool LayerObjectDraw::HasOpacity()
{
    return true;
}

bool LayerObjectDraw::SupportsMaskWithBelow()
{
    return true;
}

bool LayerObjectDraw::SupportsProtectOpacity()
{
    return true;
}

int32_t LayerObjectDraw::GetGroupId()
{
    return groupId;
}

LayerObject* LayerObjectDraw::CloneResized(bool copyPixels, bool copySubLayers, bool subLayerFlag, int32_t width,
                                           int32_t height)
{
    TQString ownName(name);
    // The constructor takes a C string, so the copied name needs a terminator; failing to add one
    // ends the clone.
    if (!ownName.NullTerminate()) return nullptr;
    // The constructor takes a fresh serial number from the owner, so the clone pages out under a
    // name of its own. Sizes below 1 fall back to this layer's canvas.
    LayerObjectDraw* copy = new (std::nothrow) LayerObjectDraw(owner, ownName.data ? ownName.data : "",
                                                               width > 0 ? width : canvasWidth,
                                                               height >= 1 ? height : canvasHeight);
    if (!copy) return nullptr;
    // The sizes are passed on as received, not as resolved above: CopyTo reads two values below 1
    // as an unchanged canvas and can then copy the thumbnail.
    if (!CopyTo(copy, copyPixels, copySubLayers, subLayerFlag, width, height)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// Clones are appended to whatever blocks the target already holds. On failure the clones added so
// far stay with the target, and CloneResized deletes it.
bool LayerObjectDraw::CopyTo(LayerObjectDraw* target, bool copyBlocks, bool copySubLayers, bool subLayerFlag,
                             int32_t newWidth, int32_t newHeight)
{
    if (!target) return false;
    target->owner = owner;
    target->visible = visible;
    target->locked = locked;
    target->blendMode = blendMode;
    target->opacity = opacity;
    target->maskWithBelow = maskWithBelow;
    target->protectOpacity = protectOpacity;
    target->groupId = groupId;
    target->pivotSet = pivotSet;
    target->pivotX = pivotX;
    target->pivotY = pivotY;
    if (copyBlocks) {
        // The clones join the target's list only with its own pixels in
        // memory: appended to a paged-out list they would no longer match
        // its work file, and the target could never page in again.
        if (!PageIn(false) || !target->PageIn(false)) return false;
        for (int32_t i = 0; i < blocks.GetCount(); ++i) {
            const ImageBlock* block = blocks[i];
            if (!block) continue;
            ImageBlock* clone = block->Clone();
            if (!clone) return false;
            // The list did not take the clone, so it still belongs to this function.
            if (target->blocks.Add(clone) < 0) {
                delete clone;
                return false;
            }
        }
        if (target->thumbnail) {
            uint32_t* to = ThumbnailPixels(target->thumbnail);
            uint32_t* from = ThumbnailPixels(thumbnail);
            // With the canvas unchanged, the finished thumbnail can be copied at 4 bytes a pixel.
            // A change of either side alters the scale, so the picture is drawn again from the
            // blocks. The test of from also shows that this layer's thumbnail exists before its
            // size is read.
            if (newWidth < 1 && newHeight < 1) {
                if (to && from && target->thumbnail->width == thumbnail->width &&
                    target->thumbnail->height == thumbnail->height)
                    memcpy(to, from, size_t(thumbnail->width) * size_t(thumbnail->height) * 4u);
            } else {
                target->DrawThumbnail(VMRect(0, 0, target->canvasWidth, target->canvasHeight));
            }
        }
    }
    if (copySubLayers) {
        const int32_t count = GetSubLayerCount();
        for (int32_t i = 0; i < count; ++i) {
            LayerObject* sub = GetSubLayer(i);
            // subLayerFlag decides whether the sub-layers' pixels are copied; the two false
            // arguments keep the copy to one level. A null entry or a failed clone is handed to
            // InsertSubLayer as null.
            LayerObject* clone = sub ? sub->CloneResized(subLayerFlag, false, false, newWidth, newHeight) : nullptr;
            // A refused clone is in no list, so the reference from its creation is given up here.
            if (target->InsertSubLayer(i, clone) < 0 && clone) clone->Release();
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Canvas size and thumbnail

void LayerObjectDraw::SetCanvasSize(int32_t width, int32_t height, bool drawBlocks)
{
    // The thumbnail is built anew because its scale depends on the canvas. The blocks are left as
    // they are; cropping them is up to the caller.
    delete thumbnail;
    thumbnail = nullptr;
    canvasWidth = width;
    canvasHeight = height;
    // Without a usable size there is nothing to scale, and the divisions below would meet zero.
    // The layer stays without a thumbnail.
    if (width < 1 || height < 1) return;
    thumbnail = new (std::nothrow) TQBitmap(kLayerThumbnailWidth, kLayerThumbnailHeight);
    // A bitmap whose pixels could not be had counts as no thumbnail at all.
    if (thumbnail && !thumbnail->pixels) {
        delete thumbnail;
        thumbnail = nullptr;
    }
    // Fit the canvas into 56 x 40 keeping its aspect, centred.
    int64_t fw = int64_t(width) * kLayerThumbnailHeight / height;
    int64_t fh = kLayerThumbnailHeight;
    // A canvas of 1600 x 1200 gives fw = 53 at height 40, so the rectangle is 1, 0, 54, 40. One of
    // 2000 x 1000 gives fw = 80, too wide, so it becomes 56 x 28 and the rectangle is 0, 6, 56,
    // 34. The products are 64-bit so that large sides cannot overflow.
    if (fw >= kLayerThumbnailWidth + 1) {
        fh = int64_t(height) * kLayerThumbnailWidth / width;
        fw = kLayerThumbnailWidth;
    }
    const int32_t left = static_cast<int32_t>((kLayerThumbnailWidth - fw) / 2);
    const int32_t top = static_cast<int32_t>((kLayerThumbnailHeight - fh) / 2);
    thumbnailRect = VMRect(left, top, left + static_cast<int32_t>(fw), top + static_cast<int32_t>(fh));
    if (!thumbnail) return;
    DrawThumbnailBackground(VMRect(0, 0, kLayerThumbnailWidth, kLayerThumbnailHeight));
    // Comes after the background, because the blocks are drawn on top of it.
    if (drawBlocks) DrawThumbnail(VMRect(0, 0, width, height));
}

void LayerObjectDraw::DrawThumbnailBackground(const VMRect& r)
{
    uint32_t* pixels = ThumbnailPixels(thumbnail);
    if (!pixels) return;
    VMRect c;
    if (!IntersectRects(r, VMRect(0, 0, thumbnail->width, thumbnail->height), c)) return;
    for (int32_t y = c.top; y < c.bottom; ++y) {
        uint32_t* row = pixels + size_t(y) * size_t(thumbnail->width);
        for (int32_t x = c.left; x < c.right; ++x) {
            const bool inside = x >= thumbnailRect.left && x < thumbnailRect.right && y >= thumbnailRect.top &&
                                y < thumbnailRect.bottom;
            // Squares of 8 pixels alternate: (0, 0) is white, (8, 0) grey and (8, 8) white again.
            // Outside the canvas rectangle it is all grey, so the margins stand apart.
            row[x] = inside && ((x / 8 + y / 8) & 1) == 0 ? kThumbnailWhite : kThumbnailGrey;
        }
    }
}

void LayerObjectDraw::DrawThumbnail(const VMRect& region)
{
    // PageIn comes last, so a layer without a thumbnail is not read back from disk for nothing.
    if (!thumbnail || !ThumbnailPixels(thumbnail) || !PageIn(false)) return;
    for (int32_t i = 0; i < blocks.GetCount(); ++i) {
        const ImageBlock* block = blocks[i];
        if (block && RectsOverlap(block->GetRect(), region))
            block->DrawThumbnail(thumbnail, thumbnailRect, canvasWidth, canvasHeight, &region);
    }
}

// ---------------------------------------------------------------------------
// Blocks

void LayerObjectDraw::FreeBlocks()
{
    // The work file of a paged-out layer holds these blocks: it goes with
    // them, so that the empty layer is in memory and pages in again.
    DeleteWorkFile(false);
    // Deleting the blocks is enough even after a page-out, since their pixels were freed then.
    for (int32_t i = 0; i < blocks.GetCount(); ++i) delete blocks[i];
    blocks.Clear();
}

void LayerObjectDraw::DropEmptyEntries()
{
    // Runs backwards, so that removing an entry does not shift those still to be visited.
    for (int32_t i = blocks.GetCount() - 1; i >= 0; --i) {
        ImageBlock* block = blocks[i];
        if (block && block->HasPixels()) continue;
        delete block;
        blocks.RemoveAt(i);
    }
}

// Makes sure a single block contains rect and returns its index, or -1 on failure. The index holds
// until the list changes next, so callers use it at once or find the blocks again by overlap.
int32_t LayerObjectDraw::CoverRect(const VMRect& rect)
{
    // A rectangle without area covers nothing: it would still "overlap" the
    // blocks it crosses and merge them for nothing.
    if (rect.right <= rect.left || rect.bottom <= rect.top) return -1;
    if (!PageIn(false)) return -1;
    const int32_t count = blocks.GetCount();
    VMRect united = rect;
    bool merged = false;
    for (int32_t i = 0; i < count; ++i) {
        const ImageBlock* block = blocks[i];
        if (!block) continue;
        // A block that holds the rectangle needs no merging. Nothing has been changed yet, so
        // leaving in the middle of the scan is harmless.
        if (RectInside(rect, block->GetRect())) return i;
        if (RectsOverlap(block->GetRect(), rect)) {
            united = UnionRects(united, block->GetRect());
            merged = true;
        }
    }
    // Draw in the blocks that reach the union only through other blocks.
    for (bool changed = merged; changed;) {
        // For a rect of 90, 90, 150, 150 and a block 0, 0, 100, 100 the union is 0, 0, 150, 150. A
        // block 0, 120, 50, 200 misses the rect but crosses that union, so it is drawn in and the
        // union becomes 0, 0, 150, 200. Left out, it would overlap the new block.
        changed = false;
        for (int32_t i = 0; i < count; ++i) {
            const ImageBlock* block = blocks[i];
            if (block && !RectInside(block->GetRect(), united) && RectsOverlap(block->GetRect(), united)) {
                united = UnionRects(united, block->GetRect());
                changed = true;
                // The scan restarts because the larger union may now reach blocks passed over
                // before. Each restart has taken in one more block, so the loop ends.
                break;
            }
        }
    }
    // A union too large for one block ends in failure with the existing blocks untouched.
    ImageBlock* cover = ImageBlock::IsValidSize(united) ? new (std::nothrow) ImageBlock(united) : nullptr;
    if (!cover || !cover->HasPixels()) {
        delete cover;
        return -1;
    }
    // The list's place for the new block is taken before any block goes, so
    // that nothing can fail once pixels start moving.
    if (blocks.Add(cover) < 0) {
        delete cover;
        return -1;
    }
    // The block is transparent already: the program heap hands out zeroed
    // memory (a second pass over up to 200 MB would only cost time).
    if (merged) {
        // Starts at the old count minus one, which leaves out the new block at the end. By now
        // each block that crosses the union lies inside it, so its pixels are moved whole.
        for (int32_t i = count - 1; i >= 0; --i) {
            ImageBlock* block = blocks[i];
            if (!block || !RectInside(block->GetRect(), united)) continue;
            cover->CopyFrom(*block);
            delete block;
            blocks.RemoveAt(i);
        }
    }
    // The new block is still the last, but removals have moved it down: with three blocks, two of
    // them merged, it goes from index 3 to 1.
    return blocks.GetCount() - 1;
}

// Cuts the blocks back to rect and drops those outside. The thumbnail is not redrawn, so the
// caller does that, as ReadBody does. A failure part-way leaves the blocks already handled cropped
// and the rest whole.
bool LayerObjectDraw::CropToRect(const VMRect& rect, bool subLayers)
{
    if (!PageIn(false)) return false;
    for (int32_t i = blocks.GetCount() - 1; i >= 0; --i) {
        ImageBlock* block = blocks[i];
        if (!block) {
            blocks.RemoveAt(i);
            continue;
        }
        if (RectInside(block->GetRect(), rect)) continue;
        VMRect part;
        if (IntersectRects(block->GetRect(), rect, part)) {
            // The smaller block is complete before the old one is deleted, so running out of
            // memory loses no pixels.
            ImageBlock* cropped = new (std::nothrow) ImageBlock(part);
            if (!cropped || !cropped->HasPixels()) {
                delete cropped;
                return false;
            }
            cropped->CopyFrom(*block);
            delete block;
            // Replaced in place, so the order of the list is kept.
            blocks[i] = cropped;
        } else {
            delete block;
            blocks.RemoveAt(i);
        }
    }
    if (subLayers) {
        const int32_t count = GetSubLayerCount();
        for (int32_t i = 0; i < count; ++i) {
            // The cast also yields null for an empty entry or a layer that does not derive from
            // this class, and both are passed over.
            LayerObjectDraw* sub = dynamic_cast<LayerObjectDraw*>(GetSubLayer(i));
            if (sub && sub->IsRaster(false) && !sub->CropToRect(rect, true)) return false;
        }
    }
    return true;
}

// Moves the rectangles and leaves the thumbnail as it was. The result counts list entries, null
// ones included.
int32_t LayerObjectDraw::Offset(int32_t dx, int32_t dy)
{
    for (int32_t i = 0; i < blocks.GetCount(); ++i) {
        if (blocks[i]) blocks[i]->Offset(dx, dy);
    }
    return blocks.GetCount();
}

void LayerObjectDraw::GetContentBounds(VMRect& rect, bool useBlockRects, bool inclusive)
{
    // Block rectangles stay in memory while the layer is paged out, so that mode needs no disk
    // access. If the pixels cannot be read back, rect is left unchanged.
    if (!useBlockRects && !PageIn(false)) return;
    for (int32_t i = 0; i < blocks.GetCount(); ++i) {
        const ImageBlock* block = blocks[i];
        if (!block) continue;
        VMRect r = block->GetRect();
        if (useBlockRects) {
            // An inclusive result names the last pixel: 0, 0, 64, 64 becomes 0, 0, 63, 63.
            if (inclusive) {
                r.right -= 1;
                r.bottom -= 1;
            }
        } else {
            block->GetOpaqueBounds(r, inclusive);
        }
        AddRect(rect, r);
    }
}

// ---------------------------------------------------------------------------
// Pixel operations

void LayerObjectDraw::FillColor(uint32_t argb)
{
    // Fills the existing blocks and creates none, so canvas areas without a block stay
    // transparent. The thumbnail is left for the caller to redraw.
    if (!PageIn(false)) return;
    for (int32_t i = 0; i < blocks.GetCount(); ++i) {
        if (blocks[i]) blocks[i]->Fill(argb);
    }
}

void LayerObjectDraw::FillRect(const VMRect& rect, uint32_t argb)
{
    if (!PageIn(false)) return;
    for (int32_t i = 0; i < blocks.GetCount(); ++i) {
        // As in FillColor, the fill reaches existing blocks alone; rect parts without a block are
        // not filled.
        if (blocks[i]) blocks[i]->FillRect(&rect, argb);
    }
    DrawThumbnail(rect);
}

void LayerObjectDraw::CopyIntoBlock(ImageBlock* target, const VMRect* region)
{
    // The target must have its pixels in memory, because they are written directly. The layer's
    // own blend mode and opacity are not passed on, unlike in MergeInto.
    if (!target || !target->HasPixels() || !PageIn(false)) return;
    for (int32_t i = 0; i < blocks.GetCount(); ++i) {
        const ImageBlock* block = blocks[i];
        if (block && RectsOverlap(block->GetRect(), target->GetRect()))
            block->CompositeInto(target->GetPixels(), target->GetRect(), region, -1, 100, nullptr, 0, 0, nullptr);
    }
}

bool LayerObjectDraw::MergeInto(LayerObjectDraw* target, const VMRect& region, bool useOwnBlendMode, uint8_t* plane,
                                uint32_t flags, uint32_t flags2)
{
    if (!target) return false;
    // One target block now contains the whole region, so there is a single destination for all the
    // source blocks. If this layer then fails to page in, the target may have gained a transparent
    // block, but its picture is the same.
    const int32_t index = target->CoverRect(region);
    if (index < 0 || !PageIn(false)) return false;
    // The pointer stays good through the loop, which does not alter the target's list.
    ImageBlock* into = target->blocks[index];
    const VMSize canvas(canvasWidth, canvasHeight);
    for (int32_t i = 0; i < blocks.GetCount(); ++i) {
        // The layer's opacity applies in either case; useOwnBlendMode chooses between its blend
        // mode and mode 0.
        const ImageBlock* block = blocks[i];
        if (block && RectsOverlap(block->GetRect(), region))
            block->CompositeInto(into->GetPixels(), into->GetRect(), &region, useOwnBlendMode ? blendMode : 0,
                                 opacity, plane, flags, flags2, &canvas);
    }
    target->DrawThumbnail(region);
    return true;
}

void LayerObjectDraw::Composite(TQColor64* target, int32_t targetWidth, int32_t targetHeight, const VMRect& region,
                                uint8_t* plane, uint32_t flags, uint32_t flags2, const TQColor64* overlay,
                                bool overlayErases, const uint8_t* mask, const VMRect* maskRect, bool honourProtect)
{
    if (!target || !PageIn(false)) return;
    VMRect onCanvas;
    // The region may reach past the buffer. onCanvas is its part inside and is used below only
    // when there is one.
    const bool visibleArea = IntersectRects(region, VMRect(0, 0, targetWidth, targetHeight), onCanvas);
    if (plane && (flags & kCompositeClearPlane0) && visibleArea) {
        // Starts the plane at 255, meaning not yet covered by a block. Rows are targetWidth apart,
        // the plane being as large as the target, and just the region's part is reset.
        for (int32_t y = onCanvas.top; y < onCanvas.bottom; ++y)
            memset(plane + size_t(y) * size_t(targetWidth) + size_t(onCanvas.left), 255,
                   size_t(onCanvas.right - onCanvas.left));
    }
    // Protection takes effect when the caller honours it, the kind supports it and the layer has
    // it switched on.
    const bool protect = honourProtect && SupportsProtectOpacity() && protectOpacity;
    // The flag lets a caller composite the layer as if its opacity were 100 without changing the
    // layer.
    const int32_t effectiveOpacity = (flags & kCompositeFullOpacity) ? 100 : opacity;
    bool regionHeld = false;
    if (!(flags & kCompositeSkipBlocks)) {
        const uint32_t blockFlags = flags | (protect ? uint32_t(kCompositeOverlayKeepsAlpha) : 0u);
        for (int32_t i = 0; i < blocks.GetCount(); ++i) {
            const ImageBlock* block = blocks[i];
            if (!block || !RectsOverlap(block->GetRect(), region)) continue;
            block->CompositeTo(target, targetWidth, targetHeight, &region, blendMode, effectiveOpacity, overlay,
                               overlayErases, mask, maskRect, plane, blockFlags, flags2);
            // Once a single block contains the region, no pixel is left without a block and the
            // pass after the loop can be skipped.
            if (RectInside(region, block->GetRect())) regionHeld = true;
        }
    }
    // The rest handles an overlay beyond the blocks. An erasing or protected overlay is left out
    // there, since the layer has no pixels to erase and no alpha to keep.
    if (regionHeld) return;
    // The stroke where the layer has no block yet: the plane still holds 255
    // exactly there. A selection limits it there too (0 outside its bounds).
    if (plane && (flags & kCompositeClearPlane0) && overlay && !overlayErases && !protect && visibleArea) {
        if (mask) {
            const VMRect bounds = maskRect ? *maskRect : VMRect();
            for (int32_t y = onCanvas.top; y < onCanvas.bottom; ++y) {
                const size_t row = size_t(y) * size_t(targetWidth);
                for (int32_t x = onCanvas.left; x < onCanvas.right; ++x) {
                    uint8_t& coverage = plane[row + size_t(x)];
                    // The selection bounds are inclusive at right and bottom, unlike the region,
                    // hence the <= tests.
                    const bool inside =
                        x >= bounds.left && x <= bounds.right && y >= bounds.top && y <= bounds.bottom;
                    // Scales the free coverage by the selection: 255 with a mask value of 128
                    // gives 128, while 0, already covered by a block, stays 0.
                    coverage = inside ? uint8_t(coverage * mask[row + size_t(x)] / 255) : 0;
                }
            }
        }
        // The plane's bounds are passed with inclusive edges while the width and height stay
        // counts: 0, 0, 64, 64 becomes 0, 0, 63, 63 with a width of 64.
        const VMRect planeBounds(onCanvas.left, onCanvas.top, onCanvas.right - 1, onCanvas.bottom - 1);
        CompositePixels(target, targetWidth, targetHeight, onCanvas.left, onCanvas.top, overlay, targetWidth,
                        targetHeight, onCanvas.left, onCanvas.top, static_cast<uint32_t>(blendMode), true, nullptr,
                        false, plane, planeBounds, onCanvas.right - onCanvas.left, onCanvas.bottom - onCanvas.top,
                        effectiveOpacity, plane, static_cast<uint8_t>(flags & 0xFF), static_cast<uint8_t>(flags2 & 0xFF),
                        nullptr);
    }
}

void LayerObjectDraw::CompositeWithCoverage(TQColor64* target, int32_t targetWidth, int32_t targetHeight,
                                            const VMRect& region, uint8_t* plane, const TQColor64* overlay,
                                            bool overlayErases, const uint8_t* mask, const VMRect* maskRect)
{
    // Passes just the plane-clearing flag, so the blocks are composited at the layer's own opacity
    // and protection is honoured. The plane must be as large as the target.
    Composite(target, targetWidth, targetHeight, region, plane, kCompositeClearPlane0, 0, overlay, overlayErases, mask,
              maskRect, true);
}

bool LayerObjectDraw::DrawFromBuffer(const TQColor64* source, int32_t sourceWidth, int32_t sourceHeight,
                                     const VMRect& region, bool erase, const uint8_t* mask, const VMRect* maskRect,
                                     bool honourProtect)
{
    // CoverRect answers -1 for a rectangle without area, which would look like a failure, so
    // drawing nothing is reported as success here.
    if (region.right <= region.left || region.bottom <= region.top) return true;
    // Also pages the layer in, so the loop below finds pixels in the blocks.
    if (CoverRect(region) < 0) return false;
    const bool protect = honourProtect && SupportsProtectOpacity() && protectOpacity;
    for (int32_t i = 0; i < blocks.GetCount(); ++i) {
        ImageBlock* block = blocks[i];
        // Blocks are found again by overlap instead of by the index CoverRect returned. Since
        // blocks do not overlap, the covering block is normally the one that matches.
        if (block && RectsOverlap(block->GetRect(), region))
            block->DrawFrom(source, sourceWidth, sourceHeight, &region, erase ? kBlendErase : kBlendNormal, nullptr,
                            false, mask, maskRect, protect);
    }
    DrawThumbnail(region);
    return true;
}

bool LayerObjectDraw::DrawBufferOpaque(const TQColor64* source, int32_t width, int32_t height, bool erase,
                                       const uint8_t* mask, const VMRect* maskRect)
{
    VMRect bounds;
    // Drawing just the bounds of the buffer's pixels, rather than the whole canvas, keeps
    // CoverRect from making a larger block than needed.
    GetPixelBounds(bounds, source, width, height, nullptr);
    if (bounds.IsEmpty()) return true;
    return DrawFromBuffer(source, width, height, bounds, erase, mask, maskRect, true);
}

bool LayerObjectDraw::DrawArgb32(const uint32_t* source, int32_t width, int32_t height, const VMRect& rect)
{
    // Unlike DrawFromBuffer, a rectangle without area is reported as a failure here, because
    // CoverRect refuses it.
    if (CoverRect(rect) < 0) return false;
    for (int32_t i = 0; i < blocks.GetCount(); ++i) {
        ImageBlock* block = blocks[i];
        // The copy is not given rect: it chooses the blocks that take part and the thumbnail area
        // to redraw.
        if (block && RectsOverlap(block->GetRect(), rect)) block->CopyFromArgb32(source, width, height);
    }
    DrawThumbnail(rect);
    return true;
}

bool LayerObjectDraw::DrawPixels(const TQColor64* source, const VMRect& sourceRect, const VMRect& region)
{
    if (CoverRect(region) < 0) return false;
    for (int32_t i = 0; i < blocks.GetCount(); ++i) {
        ImageBlock* block = blocks[i];
        // sourceRect tells where the buffer lies and region which part of it is taken, so the
        // buffer may be larger than the area drawn.
        if (block && RectsOverlap(block->GetRect(), region)) block->CopyFromPixels(source, sourceRect, &region);
    }
    DrawThumbnail(region);
    return true;
}

bool LayerObjectDraw::SetAlphaFromBytes(const void*, const uint8_t* plane, int32_t planeWidth, int32_t planeHeight,
                                        const VMRect& region)
{
    // Where the layer had no block, CoverRect supplies transparent pixels for the plane's values
    // to be written into.
    if (CoverRect(region) < 0) return false;
    for (int32_t i = 0; i < blocks.GetCount(); ++i) {
        ImageBlock* block = blocks[i];
        if (block && RectsOverlap(block->GetRect(), region))
            block->CopyChannelFrom(3, plane, planeWidth, planeHeight, &region);
    }
    DrawThumbnail(region);
    return true;
}

void LayerObjectDraw::EraseByMask(const uint8_t* plane, int32_t planeWidth, int32_t planeHeight, const VMRect& region)
{
    // No CoverRect here: an area without a block has nothing to erase, so the list does not grow.
    if (!PageIn(false)) return;
    for (int32_t i = 0; i < blocks.GetCount(); ++i) {
        ImageBlock* block = blocks[i];
        if (block && RectsOverlap(block->GetRect(), region)) block->MaskAlpha(plane, planeWidth, planeHeight, &region);
    }
    DrawThumbnail(region);
}

void LayerObjectDraw::Clear()
{
    DeleteWorkFile(false);
    FreeBlocks();
    // DrawThumbnail draws blocks and none are left, so the background has to be painted to wipe
    // the old picture. Canvas size, pivot and the other layer settings are kept.
    DrawThumbnailBackground(VMRect(0, 0, kLayerThumbnailWidth, kLayerThumbnailHeight));
}

TQColor64* LayerObjectDraw::PixelAtXY(int32_t x, int32_t y)
{
    return PixelAtPoint(VMPoint(x, y));
}

TQColor64* LayerObjectDraw::PixelAtPoint(const VMPoint& point)
{
    // One pixel for all layers, returned when no block holds the point or the layer cannot be
    // paged in, so callers need no null test. What is written into it does not reach any layer.
    static TQColor64 transparent;
    if (PageIn(false)) {
        for (int32_t i = 0; i < blocks.GetCount(); ++i) {
            TQColor64* pixel = blocks[i] ? blocks[i]->PixelAt(point) : nullptr;
            // The first match is enough because blocks do not overlap. The pointer leads into the
            // block and is good until the block is merged, cropped, freed or paged out.
            if (pixel) return pixel;
        }
    }
    // Shared by every caller: put back whatever a caller wrote into it.
    transparent = TQColor64{0, 0, 0, 0};
    return &transparent;
}

void LayerObjectDraw::CopyToArgb32(uint32_t* target, const VMRect& targetRect, const VMRect* region, bool composite)
{
    if (!PageIn(false)) return;
    for (int32_t i = 0; i < blocks.GetCount(); ++i) {
        const ImageBlock* block = blocks[i];
        // A null region takes in all the blocks. Target pixels that no block covers are not
        // touched, so the caller prepares the buffer.
        if (block && (!region || RectsOverlap(block->GetRect(), *region)))
            block->CopyToArgb32(target, targetRect, region, composite);
    }
}

void LayerObjectDraw::CopyToPixels(TQColor64* target, const VMRect& targetRect, const VMRect* region)
{
    if (!PageIn(false)) return;
    for (int32_t i = 0; i < blocks.GetCount(); ++i) {
        const ImageBlock* block = blocks[i];
        // Uses the same plain arguments as CopyIntoBlock, so the layer's blend mode and opacity do
        // not enter the copy.
        if (block && (!region || RectsOverlap(block->GetRect(), *region)))
            block->CompositeInto(target, targetRect, region, -1, 100, nullptr, 0, 0, nullptr);
    }
}

void LayerObjectDraw::CopyChannelTo(int32_t channel, uint8_t* plane, int32_t planeWidth, int32_t planeHeight,
                                    const VMRect* region)
{
    // If the layer cannot be paged in, the plane keeps its former contents and the caller is not
    // told.
    if (!PageIn(false)) return;
    for (int32_t i = 0; i < blocks.GetCount(); ++i) {
        const ImageBlock* block = blocks[i];
        if (block && (!region || RectsOverlap(block->GetRect(), *region)))
            block->CopyChannelTo(channel, plane, planeWidth, planeHeight, region);
    }
}

// ---------------------------------------------------------------------------
// Work file

bool LayerObjectDraw::PageOut(const TQString& folder, bool self, bool subLayers)
{
    // A layer already paged out skips its own part, which keeps its file and mark as they are, but
    // its sub-layers are still visited.
    if (self && !IsPagedOut()) {
        TQString base(folder);
        if (!base.NullTerminate() || !base.data || base.length <= 0) return false;
        // Every entry that is written must be one that page-in can read back.
        DropEmptyEntries();
        // The file is created new: a name in use (a layer without document
        // takes serial 0, a layer from another document keeps its number)
        // is passed over, never emptied.
        TQString path;
        // Serial 26 tries 0000001a.dat, then 0000001a_01.dat and so on up to 0000001a_ff.dat,
        // which makes 256 names.
        TQFile* file = nullptr;
        for (int32_t attempt = 0; !file && attempt < kWorkFileNameTries; ++attempt) {
            const unsigned int serial = static_cast<unsigned int>(serialNumber);
            path = attempt == 0 ? FormatString("%s\\%08x.dat", base.data, serial)
                                : FormatString("%s\\%08x_%02x.dat", base.data, serial, static_cast<unsigned int>(attempt));
            if (path.IsEmpty()) return false;
            bool taken = false;
            file = OpenDocumentFile(path, true, &taken);
            // Failing for a reason other than a name in use, such as a missing folder, would
            // repeat with each name, so the search ends.
            if (!file && !taken) break;
        }
        if (!file) {
            WriteLog("[LayerObjectDraw::PageOut]作業ファイルを作成できない\n");
            return false;
        }
        // Renewed just before writing; PageIn compares it to tell this file from another one under
        // the same name.
        workFileMark_ = NewWorkFileMark();
        // The order is signature, mark, block count, then the blocks in list order, and PageIn
        // reads it back the same way.
        bool ok = file->WriteUInt32(kWorkFileSignature) && file->WriteUInt64(workFileMark_) &&
                  file->WriteInt32(blocks.GetCount());
        // No null test is needed, because DropEmptyEntries has removed such entries.
        for (int32_t i = 0; ok && i < blocks.GetCount(); ++i) ok = blocks[i]->Write(file);
        // Closing may be where a write error first shows, so its result counts. The file is also
        // closed before it may be deleted below.
        if (!file->Close(false)) ok = false;
        delete file;
        if (!ok) {
            WriteLog("[LayerObjectDraw::PageOut]作業ファイルに書き込めない\n");
            // The pixels are still in memory and workFileName is still empty, so after this the
            // layer is as usable as before the attempt.
            DeleteDocumentFile(path);
            return false;
        }
        // Pixels are given up only once the file is complete and closed. The rectangles stay, so
        // bounds and overlap tests keep working.
        for (int32_t i = 0; i < blocks.GetCount(); ++i) blocks[i]->FreePixels();
        // From here on IsPagedOut answers true and PageIn knows which file to read.
        workFileName = path;
    }
    return LayerObject::PageOut(folder, false, subLayers);
}

bool LayerObjectDraw::PageIn(bool subLayers)
{
    // A layer in memory skips all this, so pixel code can call PageIn at the start without cost.
    if (IsPagedOut()) {
        TQFile* file = OpenDocumentFile(workFileName, false);
        if (!file) {
            WriteLog("[LayerObjectDraw::PageIn]作業ファイルを開けない\n");
            return false;
        }
        // The file holds a count of real blocks, so null entries are left out of the comparison.
        int32_t present = 0;
        for (int32_t i = 0; i < blocks.GetCount(); ++i) {
            if (blocks[i]) ++present;
        }
        // The file must be the one this layer wrote: its signature and the
        // mark of this page-out come first.
        bool ok = file->ReadUInt32(0) == kWorkFileSignature && file->ReadUInt64(0) == workFileMark_ &&
                  file->GetReadStatus() && file->ReadInt32(-1) == present;
        // Pixels return to the blocks in list order, the order in which PageOut wrote them.
        int32_t read = 0;
        for (; ok && read < blocks.GetCount(); ++read) {
            if (blocks[read] && !blocks[read]->Read(file)) ok = false;
        }
        file->Close(true);
        delete file;
        if (!ok) {
            // Stay paged out as a whole: the file keeps every block.
            for (int32_t i = 0; i < blocks.GetCount(); ++i) {
                if (blocks[i]) blocks[i]->FreePixels();
            }
            WriteLog("[LayerObjectDraw::PageIn]作業ファイルを読み込めない\n");
            return false;
        }
        // The pixels are in memory again, so the result does not matter: a failed deletion leaves
        // a stray file, but the name is cleared and the layer counts as paged in.
        LayerObject::DeleteWorkFile(false);
    }
    return LayerObject::PageIn(subLayers);
}

// ---------------------------------------------------------------------------
// Stored record

bool LayerObjectDraw::ReadHeader(TQInflate* stream, int32_t version)
{
    LayerRecordHeader header;
    // The settings are assigned after the whole header has passed its checks, so a failed read
    // leaves them as they were.
    if (!ReadRecordHeader(stream, version, header)) return false;
    SetStoredFlags(header.flags);
    blendMode = header.blendMode;
    opacity = header.opacity;
    groupId = header.groupId;
    return true;
}

bool LayerObjectDraw::WriteHeader(TQFile* file)
{
    // Paging in before the header is written means a lost work file shows up before any bytes of
    // this record go out.
    if (!file || !PageIn(false)) return false;
    LayerRecordHeader header;
    header.blendMode = blendMode;
    header.opacity = opacity;
    header.flags = GetStoredFlags();
    header.groupId = groupId;
    if (!WriteRecordHeader(file, header)) {
        WriteLog("[LayerObjectDraw::WriteHeader]レイヤーの設定が範囲外\n");
        return false;
    }
    return true;
}

bool LayerObjectDraw::ReadBody(LayerOwner*, TQInflate* stream, uint32_t tag, int32_t)
{
    if (!stream) return false;
    // Zero stands for the current form, as the factory's callers pass it.
    if (tag == 0) tag = GetTag();
    if (!IsTagOfKind(tag, kLayerTagDraw)) return false;
    // Typed values are read through the view and pixels straight from the stream, in turn, so both
    // have to advance the same position.
    TQInflateFile view;
    if (!view.Open(stream, false)) return false;
    const int32_t count = view.ReadInt32(-1);
    if (!view.GetReadStatus() || count < 0) return false;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t left = view.ReadInt32(0);
        const int32_t top = view.ReadInt32(0);
        const int32_t right = view.ReadInt32(0);
        const int32_t bottom = view.ReadInt32(0);
        // The reads return 0 on failure, which could pass for a coordinate, so the status is
        // checked before the rectangle is used.
        if (!view.GetReadStatus()) return false;
        const VMRect rect(left, top, right, bottom);
        if (!ImageBlock::IsValidSize(rect)) return false;
        // Nothing is allocated for pixels the stream cannot hold.
        const int64_t bytes = (int64_t(right) - left) * (int64_t(bottom) - top) * 8;
        // A pixel takes 8 bytes, so a block of 1000 x 1000 needs 8,000,000 bytes still to come; a
        // smaller bound ends the read before the block is allocated.
        if (bytes > stream->GetRemainingBound()) return false;
        ImageBlock* block = new (std::nothrow) ImageBlock(rect);
        // The tests run in this order, so pixels are read only into a block that has them. The
        // list did not take a block that fails here, so it is deleted; earlier blocks stay in the
        // layer, which the caller should discard.
        if (!block || !block->HasPixels() || !block->ReadPixels(stream) || blocks.Add(block) < 0) {
            delete block;
            return false;
        }
    }
    // The tag's top byte is its version character. Tags with '1' or '2' carry a pivot after the
    // blocks; with '0' the layer keeps the pivot it has.
    if ((tag >> 24) >= '1') {
        const uint8_t set = view.ReadUInt8(0);
        const float x = view.ReadFloat(0.0f);
        const float y = view.ReadFloat(0.0f);
        // The values go through locals, so a record cut short leaves the pivot unchanged.
        if (!view.GetReadStatus()) return false;
        pivotSet = set != 0 ? 1 : 0;
        pivotX = x;
        pivotY = y;
    }
    // A layer without a canvas size, as the factory makes it, is limited by the largest block side
    // instead.
    const int32_t w = canvasWidth >= 1 ? canvasWidth : kImageBlockMaxSide;
    const int32_t h = canvasHeight >= 1 ? canvasHeight : kImageBlockMaxSide;
    // The layer relies on its blocks never overlapping (two half-transparent
    // blocks over one pixel would composite twice). What lies outside the
    // canvas is cropped away below, so only overlap inside it counts.
    const int32_t overlap = FindBlockOverlap(blocks, VMRect(0, 0, w, h));
    // A negative result means the check could not get its memory. The record is refused then as
    // well, without the log line about overlap.
    if (overlap != 0) {
        if (overlap > 0) WriteLog("[LayerObjectDraw::ReadBody]ブロックが重なっている\n");
        return false;
    }
    // Has to follow the overlap check, which looks at the same area, and comes before the
    // thumbnail so that the picture shows the final blocks.
    if (!CropToRect(VMRect(0, 0, w, h), true)) return false;
    DrawThumbnail(VMRect(0, 0, canvasWidth, canvasHeight));
    return true;
}

bool LayerObjectDraw::WriteBody(TQFile* file)
{
    if (!file || !PageIn(false)) return false;
    int32_t present = 0;
    for (int32_t i = 0; i < blocks.GetCount(); ++i) {
        // The test must match the one in the writing loop below, or the count would not agree with
        // the blocks that follow and ReadBody would misread the rest.
        if (blocks[i] && blocks[i]->HasPixels()) ++present;
    }
    if (!file->WriteInt32(present)) return false;
    for (int32_t i = 0; i < blocks.GetCount(); ++i) {
        if (blocks[i] && blocks[i]->HasPixels() && !blocks[i]->Write(file)) return false;
    }
    // The pivot is written even when unset, because ReadBody expects it for the current tag
    // version.
    return file->WriteUInt8(pivotSet ? 1 : 0) && file->WriteFloat(pivotX) && file->WriteFloat(pivotY);
}
