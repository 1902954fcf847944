// LayerObjectDraw: the raster layer, whose pixels live in a list of
// ImageBlock rectangles.
//
// Blocks exist only where something was painted; painting a new area grows
// one block by merging (CoverRect) so that the blocks stay pairwise free of
// overlap (their edges may touch). Outside every block the layer is
// transparent. Every pixel operation pages the layer in first; rectangles
// stay in memory while the pixels are paged out, so bounds and overlap
// tests never page in. The text layer, the path layer and the path object
// derive from this class and reuse its body, blocks and operations.
//
// The block list takes its storage from the program heap like the pixels,
// so that a heap that runs full refuses a new entry the same way it refuses
// pixels.
//
// Raster body of a layer record (after the stored header, little-endian):
//   int32 block count n (>= 0), n block records (ImageBlock::Write), then
//   with a tag version character of "1" or higher: uint8 pivot set and
//   float32 pivot x, y. The writer always writes version "2" data.
//
// Work file of a paged-out layer (OpenDocumentFile), "%08x.dat" of the
// serial number in the document's work folder, created new ("%08x_01.dat"
// and on when that name is in use): the signature "TQwk", a uint64 mark
// unique to this page-out, int32 count n, then the records of all n blocks
// in list order. Page-out writes every block of the list and page-in reads
// exactly as many, after checking signature and mark, so a file that is
// not this layer's is refused.
#pragma once

#include <stdint.h>

#include "core/containers/TQHeapArray.h"
#include "document/ImageBlock.h"
#include "document/LayerObject.h"

class TQBitmap;

// Layer thumbnail size (the layer panel's rows).
const int32_t kLayerThumbnailWidth = 56;
const int32_t kLayerThumbnailHeight = 40;

class LayerObjectDraw : public LayerObject {
public:
    // A new raster layer: the name, the canvas size and its thumbnail
    // (SetCanvasSize (width, height, false)); no blocks, group 0, no pivot.
    LayerObjectDraw(LayerOwner* document, const char* name, int32_t width, int32_t height);
    // An empty layer without name, size, thumbnail or blocks (the factory,
    // the sub-layer readers).
    explicit LayerObjectDraw(LayerOwner* document);
    // The thumbnail, the work file and every block.
    ~LayerObjectDraw() override;

    // --- LayerObject ------------------------------------------------------
    void ReleaseResources() override;
    uint32_t GetTag() const override;
    int32_t GetKind() const override;
    // "%s【描画】" with the blend-mode name.
    void GetDisplayName(TQString& out) const override;
    // A new raster layer of the same document and name; the canvas size is
    // width (above 0) and height (1 or more), else the current one; then
    // CopyTo. Pixels are not scaled.
    LayerObject* CloneResized(bool copyPixels, bool copySubLayers, bool subLayerFlag, int32_t width,
                              int32_t height) override;
    bool IsRaster(bool flag) override;
    // Writes every block to a new work file in folder (see above) and gives
    // the pixels back. A file that cannot be created or written is deleted
    // and the layer stays in memory (false).
    bool PageOut(const TQString& folder, bool self, bool subLayers) override;
    // Reads the work file back and deletes it. A file that cannot be read,
    // or that another page-out wrote, leaves the layer paged out, with the
    // file kept (false).
    bool PageIn(bool subLayers) override;
    // The stored header; every check and read comes before the first
    // change, so a failed read leaves the layer as it was.
    bool ReadHeader(TQInflate* stream, int32_t version) override;
    // The raster body; blocks are appended, then cropped to the canvas (or
    // 5120 x 5120 without size) and the thumbnail is drawn. A bad tag, a
    // negative count, a block side outside 1..5120, a block larger than
    // what the stream still holds, blocks that overlap inside the canvas or
    // a short read fails (the blocks read so far stay; the caller discards
    // the layer). Channels above 65280 are read as 65280.
    bool ReadBody(LayerOwner* document, TQInflate* stream, uint32_t tag, int32_t version) override;
    // The stored header. A blend mode, opacity or group id that the reader
    // would refuse is not written (false); a name longer than 60 bytes is
    // stored cut to 60 (59 when byte 59 starts a double-byte character).
    bool WriteHeader(TQFile* file) override;
    bool WriteBody(TQFile* file) override;
    void GetContentBounds(VMRect& rect, bool useBlockRects, bool inclusive) override;
    bool HasBlendMode() override;
    bool HasOpacity() override;
    bool SupportsMaskWithBelow() override;
    bool SupportsProtectOpacity() override;
    int32_t GetGroupId() override;
    void CopyToArgb32(uint32_t* target, const VMRect& targetRect, const VMRect* region, bool composite) override;
    // Composites the blocks that overlap the region onto the canvas-sized
    // target (flags bit 0 sets the plane to 255 over the region first; bit
    // 0x10000 skips the blocks; 0x20000 composites at opacity 100), then,
    // unless a block holds the whole region, the overlay alone where the
    // plane still holds 255 (the stroke where the layer has no block yet).
    void Composite(TQColor64* target, int32_t targetWidth, int32_t targetHeight, const VMRect& region,
                   uint8_t* plane, uint32_t flags, uint32_t flags2, const TQColor64* overlay, bool overlayErases,
                   const uint8_t* mask, const VMRect* maskRect, bool honourProtect) override;
    void CopyToPixels(TQColor64* target, const VMRect& targetRect, const VMRect* region) override;
    // Covers the region with a block and draws the work buffer into it
    // (normal, or erase with erase set).
    bool DrawFromBuffer(const TQColor64* source, int32_t sourceWidth, int32_t sourceHeight, const VMRect& region,
                        bool erase, const uint8_t* mask, const VMRect* maskRect, bool honourProtect) override;
    void CopyChannelTo(int32_t channel, uint8_t* plane, int32_t planeWidth, int32_t planeHeight,
                       const VMRect* region) override;

    // --- Raster operations ------------------------------------------------
    // Stores the canvas size and rebuilds the 56 x 40 thumbnail (none when
    // a side is below 1); with drawBlocks the blocks are drawn into it.
    virtual void SetCanvasSize(int32_t width, int32_t height, bool drawBlocks);
    virtual void FillColor(uint32_t argb);
    // Changes existing pixels only; no block is created.
    virtual void FillRect(const VMRect& rect, uint32_t argb);
    // Moves every block (pixels unchanged); the block count.
    virtual int32_t Offset(int32_t dx, int32_t dy);
    // The index of one block that holds the whole rectangle, with its
    // pixels in memory: an existing one, or a new one that merges every
    // block the rectangle reaches (transitively) and is appended last.
    // -1 for a rectangle without area (right <= left or bottom <= top), a
    // failed page-in, a merged block wider or higher than 5120, or when
    // memory runs out; the blocks are then exactly as they were.
    virtual int32_t CoverRect(const VMRect& rect);
    // Crops every block to the rectangle and removes the blocks outside it.
    // False when a cropped block gets no pixels (the blocks done so far stay
    // cropped, the others untouched).
    virtual bool CropToRect(const VMRect& rect, bool subLayers);
    // Copies every block that overlaps the target's rectangle into it.
    virtual void CopyIntoBlock(ImageBlock* target, const VMRect* region);
    // Composites this layer over the region into the target layer's block
    // that covers the region.
    virtual bool MergeInto(LayerObjectDraw* target, const VMRect& region, bool useOwnBlendMode, uint8_t* plane,
                           uint32_t flags, uint32_t flags2);
    // DrawFromBuffer over the bounds of the source's pixels with alpha,
    // protect opacity honoured; true when there are none.
    virtual bool DrawBufferOpaque(const TQColor64* source, int32_t width, int32_t height, bool erase,
                                  const uint8_t* mask, const VMRect* maskRect);
    // Composite with flags 1, flags2 0, protect opacity honoured.
    virtual void CompositeWithCoverage(TQColor64* target, int32_t targetWidth, int32_t targetHeight,
                                       const VMRect& region, uint8_t* plane, const TQColor64* overlay,
                                       bool overlayErases, const uint8_t* mask, const VMRect* maskRect);
    // Covers the rectangle; every block that overlaps it takes the canvas-
    // sized ARGB32 source's pixels over its whole area.
    virtual bool DrawArgb32(const uint32_t* source, int32_t width, int32_t height, const VMRect& rect);
    virtual bool DrawPixels(const TQColor64* source, const VMRect& sourceRect, const VMRect& region);
    // The first argument is not used.
    virtual bool SetAlphaFromBytes(const void* unused, const uint8_t* plane, int32_t planeWidth, int32_t planeHeight,
                                   const VMRect& region);
    virtual void EraseByMask(const uint8_t* plane, int32_t planeWidth, int32_t planeHeight, const VMRect& region);
    // Drops the work file and every block; the thumbnail shows only its
    // background.
    virtual void Clear();
    virtual TQColor64* PixelAtXY(int32_t x, int32_t y);
    // The pixel of the first block that holds the point; else, and when
    // page-in fails, a shared pixel whose channels are 0.
    virtual TQColor64* PixelAtPoint(const VMPoint& point);
    // Deletes every block and empties the list; a paged-out layer's work
    // file is deleted with them (the layer is then in memory, empty).
    virtual void FreeBlocks();
    // Background of the thumbnail over r: grey outside the image rectangle,
    // an 8 x 8 white and grey checkerboard inside.
    virtual void DrawThumbnailBackground(const VMRect& r);
    virtual void DrawThumbnail(const VMRect& region);
    // Copies the properties, the group, the pivot and (with copyBlocks) the
    // blocks and thumbnail into target; with copySubLayers clones of the
    // sub-layers. With copyBlocks both layers are paged in first; false
    // when either cannot be (nothing appended).
    virtual bool CopyTo(LayerObjectDraw* target, bool copyBlocks, bool copySubLayers, bool subLayerFlag,
                        int32_t newWidth, int32_t newHeight);

    int32_t GetBlockCount() const { return blocks.GetCount(); }
    ImageBlock* GetBlock(int32_t index) const { return blocks.GetData()[index]; }

    int32_t canvasWidth;
    int32_t canvasHeight;
    TQBitmap* thumbnail;     // 56 x 40, 32-bit; owned; null without a size
    VMRect thumbnailRect;    // where the whole canvas lies in the thumbnail
    int32_t groupId;         // 0 none; layers sharing an id above 0 are linked
    uint8_t pivotSet;
    float pivotX;
    float pivotY;
    TQHeapArray<ImageBlock*> blocks;  // owned; entries may be null transiently

private:
    // Deletes and removes the null entries and blocks without pixels (which
    // hold nothing) so that every entry can be written.
    void DropEmptyEntries();

    uint64_t workFileMark_ = 0;  // the mark the work file must carry while paged out
};
