// ImageBlock: one rectangle of a raster layer's pixels, the unit of raster
// storage.
//
// A block covers an axis-aligned rectangle of the canvas (left, top, right,
// bottom; right and bottom exclusive) with its own TQColor64 pixels, row-
// major without padding. It gets pixels only when its width and height both
// lie in 1..5120 (kImageBlockMaxSide); a block without pixels is useless and
// its creators delete it at once, except while its layer is paged out: the
// rectangle then stays and the pixels live in the layer's work file.
//
// Pixels come from the program heap (core/TQMainHeap.h) zero-filled and go
// back to the same heap; the block remembers which heap that was.
//
// Every pixel operation takes a region in canvas coordinates (null = the
// whole block), works on the part of it inside the block and does nothing
// when that part is empty or the block has no pixels.
//
// Block record (ImageBlock::Write, little-endian): int32 left, top, right,
// bottom, then width x height pixels, each four uint16 R, G, B, A. The
// pixels are written as they lie in memory; every target of the program is
// little-endian.
#pragma once

#include <stdint.h>

#include "core/vm/VMIntSeq.h"
#include "raster/pixels/TQColor64.h"

class TQBitmap;
class TQFile;
class TQHeap;
class TQInflate;

// Largest width and height of a block.
const int32_t kImageBlockMaxSide = 5120;

class ImageBlock {
public:
    // Copies the rectangle; takes width x height x 8 zeroed bytes from the
    // program heap when both sides lie in 1..5120, else has no pixels.
    explicit ImageBlock(const VMRect& rect);
    // Pixels back to their heap.
    virtual ~ImageBlock();

    ImageBlock(const ImageBlock&) = delete;
    ImageBlock& operator=(const ImageBlock&) = delete;

    // Every pixel takes the ARGB32 colour (each byte << 8).
    virtual void Fill(uint32_t argb);
    virtual void FillRect(const VMRect* region, uint32_t argb);
    // Copies the overlap of the other block's pixels into this block.
    virtual void CopyFrom(const ImageBlock& other);
    // Composites the block at its canvas position onto a canvas-sized
    // target (CompositePixels): the overlay, the mask plane and the
    // coverage plane are canvas-sized too. maskRect null: no mask bounds.
    // Only the low byte of flags and flags2 reaches the kernel.
    virtual void CompositeTo(TQColor64* target, int32_t targetWidth, int32_t targetHeight, const VMRect* region,
                             int32_t blendMode, int32_t opacity, const TQColor64* overlay, bool overlayErases,
                             const uint8_t* mask, const VMRect* maskRect, uint8_t* coverage, uint32_t flags,
                             uint32_t flags2) const;
    // Composites into a buffer that lies on the canvas at targetRect (for
    // example another block). blendMode < 0 copies. With canvasSize the
    // plane is a canvas-sized plane, else one of the target's size.
    virtual void CompositeInto(TQColor64* target, const VMRect& targetRect, const VMRect* region, int32_t blendMode,
                               int32_t opacity, uint8_t* plane, uint32_t flags, uint32_t flags2,
                               const VMSize* canvasSize) const;
    // Into an ARGB32 buffer that lies at targetRect; with composite each
    // pixel is blended over the one already there.
    virtual void CopyToArgb32(uint32_t* target, const VMRect& targetRect, const VMRect* region, bool composite) const;
    // Draws a canvas-sized source (the work buffer) into the block: blend
    // mode >= 0 composites at opacity 100 (keeping the block's alpha with
    // protectOpacity), < 0 copies the rows unchanged. From 1 M pixels on
    // the composite runs in bands of rows on several threads.
    virtual void DrawFrom(const TQColor64* source, int32_t sourceWidth, int32_t sourceHeight, const VMRect* region,
                          int32_t blendMode, const TQColor64* overlay, bool overlayErases, const uint8_t* mask,
                          const VMRect* maskRect, bool protectOpacity);
    // The whole block from a canvas-sized ARGB32 buffer (clipped to it).
    // From 1 M pixels on the rows are converted on several threads
    // (ParallelParts.h).
    virtual void CopyFromArgb32(const uint32_t* source, int32_t sourceWidth, int32_t sourceHeight);
    static constexpr int64_t kPartedCopyPixels = 1 << 20;
    // From a buffer that lies at sourceRect, starting at the top-left of the
    // clipped region and copying as far as both buffers reach.
    virtual void CopyFromPixels(const TQColor64* source, const VMRect& sourceRect, const VMRect* region);
    // Same rectangle, copied pixels; null when the copy gets no pixels.
    virtual ImageBlock* Clone() const;
    // Channel 0 R, 1 G, 2 B, 3 A to or from a canvas-sized byte plane.
    virtual void CopyChannelTo(int32_t channel, uint8_t* plane, int32_t planeWidth, int32_t planeHeight,
                               const VMRect* region) const;
    virtual void CopyChannelFrom(int32_t channel, const uint8_t* plane, int32_t planeWidth, int32_t planeHeight,
                                 const VMRect* region);
    // alpha = alpha x (255 - m) / 255 with m the plane's byte.
    virtual void MaskAlpha(const uint8_t* plane, int32_t planeWidth, int32_t planeHeight, const VMRect* region);
    // The pixel at a canvas point inside the block, or null.
    virtual TQColor64* PixelAt(const VMPoint& point) const;
    // Bounds of the pixels whose alpha is not 0 (exclusive, or inclusive
    // with the flag); 0, 0, -1, -1 when there are none.
    virtual void GetOpaqueBounds(VMRect& out, bool inclusive) const;
    // True when a pixel of the square point +- radius (clipped to the
    // block) has alpha above threshold.
    virtual bool HasAlphaNear(const VMPoint& point, int32_t radius, int32_t threshold) const;
    // Draws the block's part of the region into a 32-bit thumbnail whose
    // imageRect shows the whole canvas (canvasWidth x canvasHeight),
    // nearest sampled over an 8 x 8 checkerboard, opaque.
    virtual void DrawThumbnail(TQBitmap* thumbnail, const VMRect& imageRect, int32_t canvasWidth, int32_t canvasHeight,
                               const VMRect* region) const;
    // Reads width x height x 8 bytes into the existing pixels; true when
    // all came. Channels above 65280 are read as 65280.
    virtual bool ReadPixels(TQInflate* stream);
    // The block record.
    virtual bool Write(TQFile* file) const;
    // Reads a block record into a block without pixels: the stored width and
    // height must be the block's own (the position may differ: a paged-out
    // layer can be moved). False on a short read, another size or a refused
    // allocation; the block is then without pixels again.
    virtual bool Read(TQFile* file);

    const VMRect& GetRect() const { return rect_; }
    int32_t GetWidth() const { return rect_.right - rect_.left; }
    int32_t GetHeight() const { return rect_.bottom - rect_.top; }
    TQColor64* GetPixels() const { return pixels_; }
    bool HasPixels() const { return pixels_ != nullptr; }
    // Bytes of the pixels (width x height x 8); 0 for a size outside the
    // limits.
    uint32_t GetPixelBytes() const;
    // Gives the pixels back (paging out); the rectangle stays.
    void FreePixels();
    // Moves the rectangle; the pixels stay as they are.
    void Offset(int32_t dx, int32_t dy);

    // True when width and height both lie in 1..5120.
    static bool IsValidSize(const VMRect& rect);

private:
    // Takes zeroed pixels for the rectangle from the program heap.
    bool AllocatePixels();
    // The part of the region (null: all) inside the block; false when empty
    // or the block has no pixels.
    bool Clip(const VMRect* region, VMRect& out) const;

    VMRect rect_;
    TQColor64* pixels_;
    TQHeap* heap_;  // where the pixels came from
};

// Strict overlap of two exclusive rectangles (edges that only touch do not
// overlap).
inline bool RectsOverlap(const VMRect& a, const VMRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// a lies inside b (exclusive rectangles).
inline bool RectInside(const VMRect& a, const VMRect& b)
{
    return b.left <= a.left && a.right <= b.right && b.top <= a.top && a.bottom <= b.bottom;
}

// The intersection of two exclusive rectangles; false (out untouched) when
// it is empty.
bool IntersectRects(const VMRect& a, const VMRect& b, VMRect& out);
