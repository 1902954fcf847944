// ImageBlock: the pixel operations of one block, each clipped to the block
// once and handed to the raster kernels as whole row ranges.
#include "document/ImageBlock.h"

#include <string.h>

#include <algorithm>
#include <new>

#include "core/TQMainHeap.h"
#include "core/io/TQFile.h"
#include "core/io/TQInflate.h"
#include "core/ParallelParts.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/pixels/TQBlend.h"
#include "raster/pixels/TQPixelKernels.h"

namespace {

// The two tones of the chequer that DrawThumbnail puts under transparent pixels.
const uint32_t kThumbnailWhite = 0xFFFFFFFFu;
const uint32_t kThumbnailGrey = 0xFFC0C0C0u;

int32_t Max32(int32_t a, int32_t b)
{
    return a > b ? a : b;
}

int32_t Min32(int32_t a, int32_t b)
{
    return a < b ? a : b;
}

} // namespace

// Right and bottom are exclusive: 0..10 and 10..20 only touch, so the answer is false and out
// stays unchanged. All four edges are worked out before out is written, so out may be one of the
// inputs, as in DrawThumbnail.
bool IntersectRects(const VMRect& a, const VMRect& b, VMRect& out)
{
    const int32_t left = Max32(a.left, b.left);
    const int32_t top = Max32(a.top, b.top);
    const int32_t right = Min32(a.right, b.right);
    const int32_t bottom = Min32(a.bottom, b.bottom);
    if (left >= right || top >= bottom) return false;
    out = VMRect(left, top, right, bottom);
    return true;
}

// The 64-bit differences keep a rectangle with edges near both int32 limits from wrapping round to
// a small side that looks valid.
bool ImageBlock::IsValidSize(const VMRect& rect)
{
    const int64_t width = int64_t(rect.right) - rect.left;
    const int64_t height = int64_t(rect.bottom) - rect.top;
    return width >= 1 && width <= kImageBlockMaxSide && height >= 1 && height <= kImageBlockMaxSide;
}

// A constructor cannot return a failure: with a refused size or no memory pixels_ stays null, and
// the drawing methods then do nothing. Code that needs the pixels has to test for them, as Clone
// does.
ImageBlock::ImageBlock(const VMRect& rect) : rect_(rect), pixels_(nullptr), heap_(nullptr)
{
    AllocatePixels();
}

ImageBlock::~ImageBlock()
{
    FreePixels();
}

// A pixel takes 8 bytes, four channels of 16 bits. The result 0 marks a refused size, and
// AllocatePixels and ReadPixels stop on it.
uint32_t ImageBlock::GetPixelBytes() const
{
    if (!IsValidSize(rect_)) return 0;
    return static_cast<uint32_t>(GetWidth()) * static_cast<uint32_t>(GetHeight()) * 8u;
}

// Existing pixels are kept, so a second call changes nothing and answers true.
bool ImageBlock::AllocatePixels()
{
    if (pixels_) return true;
    const uint32_t bytes = GetPixelBytes();
    if (bytes == 0) return false;
    TQHeap* heap = GetMainHeap();
    pixels_ = static_cast<TQColor64*>(heap->Alloc(bytes));
    // The heap is remembered so that FreePixels returns the memory to where it came from; pixels_
    // and heap_ are set and cleared together.
    heap_ = pixels_ ? heap : nullptr;
    return pixels_ != nullptr;
}

// rect_ stays, so the size is still known when AllocatePixels or Read brings the pixels back.
void ImageBlock::FreePixels()
{
    if (pixels_ && heap_) heap_->Free(pixels_);
    pixels_ = nullptr;
    heap_ = nullptr;
}

// Just the place on the canvas changes. The buffer is addressed relative to rect_, so no pixel has
// to move.
void ImageBlock::Offset(int32_t dx, int32_t dy)
{
    rect_.left += dx;
    rect_.right += dx;
    rect_.top += dy;
    rect_.bottom += dy;
}

bool ImageBlock::Clip(const VMRect* region, VMRect& out) const
{
    if (!pixels_) return false;
    return IntersectRects(region ? *region : rect_, rect_, out);
}

void ImageBlock::Fill(uint32_t argb)
{
    if (!pixels_) return;
    const TQColor64 colour = Argb32ToColor64(argb);
    const size_t count = size_t(GetWidth()) * size_t(GetHeight());
    for (size_t i = 0; i < count; ++i) pixels_[i] = colour;
}

void ImageBlock::FillRect(const VMRect* region, uint32_t argb)
{
    VMRect c;
    if (!Clip(region, c)) return;
    FillPixelRect(pixels_, GetWidth(), GetHeight(), argb, c.left - rect_.left, c.top - rect_.top,
                  c.right - rect_.left, c.bottom - rect_.top);
}

// The other block's rectangle serves as the region, so the overlap on the canvas is copied. If
// this block spans x 0..64 and the other 40..104, they share 40..64, which starts at column 40
// here and column 0 there.
void ImageBlock::CopyFrom(const ImageBlock& other)
{
    VMRect c;
    if (!other.pixels_ || !Clip(&other.rect_, c)) return;
    CopyPixelRect(pixels_, GetWidth(), GetHeight(), c.left - rect_.left, c.top - rect_.top, other.pixels_,
                  other.GetWidth(), other.GetHeight(), c.left - other.rect_.left, c.top - other.rect_.top,
                  c.right - c.left, c.bottom - c.top);
}

// The target is taken to start at canvas (0, 0), so c.left and c.top address it directly.
// CompositeInto serves a target that has its own place on the canvas.
void ImageBlock::CompositeTo(TQColor64* target, int32_t targetWidth, int32_t targetHeight, const VMRect* region,
                             int32_t blendMode, int32_t opacity, const TQColor64* overlay, bool overlayErases,
                             const uint8_t* mask, const VMRect* maskRect, uint8_t* coverage, uint32_t flags,
                             uint32_t flags2) const
{
    VMRect c;
    if (!target || !Clip(region, c)) return;
    CompositePixels(target, targetWidth, targetHeight, c.left, c.top, pixels_, GetWidth(), GetHeight(),
                    c.left - rect_.left, c.top - rect_.top, static_cast<uint32_t>(blendMode), true, overlay,
                    overlayErases, mask, maskRect ? *maskRect : VMRect(), c.right - c.left, c.bottom - c.top, opacity,
                    coverage, static_cast<uint8_t>(flags & 0xFF), static_cast<uint8_t>(flags2 & 0xFF), nullptr);
}

void ImageBlock::CompositeInto(TQColor64* target, const VMRect& targetRect, const VMRect* region, int32_t blendMode,
                               int32_t opacity, uint8_t* plane, uint32_t flags, uint32_t flags2,
                               const VMSize* canvasSize) const
{
    VMRect c, inTarget;
    // Clipped twice, to the block and then to the target. inTarget is still in canvas coordinates,
    // so each buffer subtracts its own corner from it.
    if (!target || !Clip(region, c) || !IntersectRects(c, targetRect, inTarget)) return;
    const int32_t tw = targetRect.right - targetRect.left;
    const int32_t th = targetRect.bottom - targetRect.top;
    const int32_t w = inTarget.right - inTarget.left;
    const int32_t h = inTarget.bottom - inTarget.top;
    // A negative mode is a plain copy: opacity, plane, flags and canvas size play no part, and
    // transparent pixels also replace what was there.
    if (blendMode < 0) {
        CopyPixelRect(target, tw, th, inTarget.left - targetRect.left, inTarget.top - targetRect.top, pixels_,
                      GetWidth(), GetHeight(), inTarget.left - rect_.left, inTarget.top - rect_.top, w, h);
        return;
    }
    VMPointSize placement;
    // The kernel learns where the target lies on the canvas just when the caller gives the canvas
    // size; otherwise it receives null.
    if (canvasSize) placement = VMPointSize(targetRect.left, targetRect.top, canvasSize->cx, canvasSize->cy);
    CompositePixels(target, tw, th, inTarget.left - targetRect.left, inTarget.top - targetRect.top, pixels_,
                    GetWidth(), GetHeight(), inTarget.left - rect_.left, inTarget.top - rect_.top,
                    static_cast<uint32_t>(blendMode), true, nullptr, false, nullptr, VMRect(), w, h, opacity, plane,
                    static_cast<uint8_t>(flags & 0xFF), static_cast<uint8_t>(flags2 & 0xFF),
                    canvasSize ? &placement : nullptr);
}

void ImageBlock::CopyToArgb32(uint32_t* target, const VMRect& targetRect, const VMRect* region, bool composite) const
{
    VMRect c, inTarget;
    if (!target || !Clip(region, c) || !IntersectRects(c, targetRect, inTarget)) return;
    CopyPixelsToArgb32(target, targetRect.right - targetRect.left, targetRect.bottom - targetRect.top,
                       inTarget.left - targetRect.left, inTarget.top - targetRect.top, pixels_, GetWidth(),
                       GetHeight(), inTarget.left - rect_.left, inTarget.top - rect_.top,
                       inTarget.right - inTarget.left, inTarget.bottom - inTarget.top, composite);
}

void ImageBlock::DrawFrom(const TQColor64* source, int32_t sourceWidth, int32_t sourceHeight, const VMRect* region,
                          int32_t blendMode, const TQColor64* overlay, bool overlayErases, const uint8_t* mask,
                          const VMRect* maskRect, bool protectOpacity)
{
    VMRect c;
    if (!source || !Clip(region, c)) return;
    const int32_t w = c.right - c.left;
    const int32_t h = c.bottom - c.top;
    // The overlay, the mask and protectOpacity take effect only with a mode of 0 or more.
    if (blendMode < 0) {
        CopyPixelRect(pixels_, GetWidth(), GetHeight(), c.left - rect_.left, c.top - rect_.top, source, sourceWidth,
                      sourceHeight, c.left, c.top, w, h);
        return;
    }
    // Planes in source space: the mask and the overlay are canvas-sized.
    // Each pixel depends only on the same pixel of the source, the overlay
    // and the mask, so a large region goes in bands of rows on several
    // threads.
    const VMRect bounds = maskRect ? *maskRect : VMRect();
    // The area is multiplied in 64 bits so that it cannot overflow before the comparison.
    const int32_t parts = static_cast<int64_t>(w) * h >= kPartedCopyPixels ? GetPartThreadCount() : 1;
    RunInParts(h, parts, [&](int32_t begin, int32_t end) {
        // begin shifts the target row and the source row alike, so the bands stay aligned and no
        // two of them write the same pixel. The mask bounds are the same for each band.
        CompositePixels(pixels_, GetWidth(), GetHeight(), c.left - rect_.left, c.top - rect_.top + begin, source,
                        sourceWidth, sourceHeight, c.left, c.top + begin, static_cast<uint32_t>(blendMode), false,
                        overlay, overlayErases, mask, bounds, w, end - begin, 100, nullptr,
                        protectOpacity ? static_cast<uint8_t>(kCompositeKeepAlpha) : uint8_t(0), 0, nullptr);
    });
}

void ImageBlock::CopyFromArgb32(const uint32_t* source, int32_t sourceWidth, int32_t sourceHeight)
{
    if (!pixels_ || !source) return;
    // A large block (a whole layer of a document being read) is converted
    // in bands of rows on several threads: most of the time goes into the
    // system giving the block's new pages, which threads take side by side.
    const int32_t w = GetWidth(), h = GetHeight();
    const int32_t parts = static_cast<int64_t>(w) * h >= kPartedCopyPixels ? GetPartThreadCount() : 1;
    RunInParts(h, parts, [&](int32_t begin, int32_t end) {
        // Each band is passed as an image of its own, beginning at its first row. For a block at
        // (10, 20) that is 100 wide, the band from row 50 writes from pixel 5000 on and reads the
        // source from (10, 70).
        CopyArgb32ToPixels(pixels_ + static_cast<size_t>(begin) * static_cast<size_t>(w), w, end - begin, 0, 0, source,
                           sourceWidth, sourceHeight, rect_.left, rect_.top + begin, w, end - begin);
    });
}

// Unlike in DrawFrom, the source has its own rectangle on the canvas: canvas column 30 is column
// 10 of a source that starts at 20.
void ImageBlock::CopyFromPixels(const TQColor64* source, const VMRect& sourceRect, const VMRect* region)
{
    VMRect c;
    if (!source || !Clip(region, c)) return;
    CopyPixelRect(pixels_, GetWidth(), GetHeight(), c.left - rect_.left, c.top - rect_.top, source,
                  sourceRect.right - sourceRect.left, sourceRect.bottom - sourceRect.top, c.left - sourceRect.left,
                  c.top - sourceRect.top, -1, -1);
}

ImageBlock* ImageBlock::Clone() const
{
    if (!pixels_) return nullptr;
    ImageBlock* copy = new (std::nothrow) ImageBlock(rect_);
    if (!copy) return nullptr;
    // The constructor may have found no memory, and the memcpy below would then write through
    // null.
    if (!copy->pixels_) {
        delete copy;
        return nullptr;
    }
    memcpy(copy->pixels_, pixels_, GetPixelBytes());
    return copy;
}

// The plane is addressed from canvas (0, 0), as in CopyChannelFrom and MaskAlpha, while the
// block's side needs its corner subtracted.
void ImageBlock::CopyChannelTo(int32_t channel, uint8_t* plane, int32_t planeWidth, int32_t planeHeight,
                               const VMRect* region) const
{
    VMRect c;
    if (!plane || !Clip(region, c)) return;
    CopyChannelToBytes(channel, plane, planeWidth, planeHeight, c.left, c.top, pixels_, GetWidth(), GetHeight(),
                       c.left - rect_.left, c.top - rect_.top, c.right - c.left, c.bottom - c.top);
}

void ImageBlock::CopyChannelFrom(int32_t channel, const uint8_t* plane, int32_t planeWidth, int32_t planeHeight,
                                 const VMRect* region)
{
    VMRect c;
    if (!plane || !Clip(region, c)) return;
    CopyBytesToChannel(channel, pixels_, GetWidth(), GetHeight(), c.left - rect_.left, c.top - rect_.top, plane,
                       planeWidth, planeHeight, c.left, c.top, c.right - c.left, c.bottom - c.top);
}

void ImageBlock::MaskAlpha(const uint8_t* plane, int32_t planeWidth, int32_t planeHeight, const VMRect* region)
{
    VMRect c;
    if (!plane || !Clip(region, c)) return;
    MaskPixelAlpha(pixels_, GetWidth(), GetHeight(), c.left - rect_.left, c.top - rect_.top, plane, planeWidth,
                   planeHeight, c.left, c.top, c.right - c.left, c.bottom - c.top, false);
}

// The pointer leads into the block's own buffer: writing through it changes the block, and
// FreePixels ends its life. In a block at (100, 50) that is 64 wide, the point (103, 52) is pixel
// 2 * 64 + 3 = 131.
TQColor64* ImageBlock::PixelAt(const VMPoint& point) const
{
    if (!pixels_ || point.x < rect_.left || point.x >= rect_.right || point.y < rect_.top || point.y >= rect_.bottom)
        return nullptr;
    return pixels_ + size_t(point.y - rect_.top) * size_t(GetWidth()) + size_t(point.x - rect_.left);
}

void ImageBlock::GetOpaqueBounds(VMRect& out, bool inclusive) const
{
    out = VMRect();
    if (!pixels_) return;
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    // left and right start at the opposite ends, so the first row with content sets both. A
    // negative top means that no such row has been found yet.
    int32_t left = w, right = -1, top = -1, bottom = -1;
    for (int32_t y = 0; y < h; ++y) {
        const TQColor64* row = pixels_ + size_t(y) * size_t(w);
        int32_t first = 0;
        while (first < w && row[first].a == 0) ++first;
        if (first == w) continue;
        // This scan needs no lower bound, because it stops at first at the latest.
        int32_t last = w - 1;
        while (row[last].a == 0) --last;
        if (top < 0) top = y;
        bottom = y;
        left = Min32(left, first);
        right = Max32(right, last);
    }
    if (top < 0) return;
    // The scan yields the outermost pixels themselves. Columns 3 to 7 of a block at x 100 give
    // 103..107 when inclusive and 103..108 otherwise. A fully transparent block has already
    // returned with the default rectangle.
    out = VMRect(rect_.left + left, rect_.top + top, rect_.left + right, rect_.top + bottom);
    if (!inclusive) {
        out.right += 1;
        out.bottom += 1;
    }
}

// The searched area is a square with both ends included: radius 2 around x = 10 covers 8 to 12, so
// at most 25 pixels. Alpha has to exceed threshold, not just reach it. A square that misses the
// block leaves the loops empty and gives false.
bool ImageBlock::HasAlphaNear(const VMPoint& point, int32_t radius, int32_t threshold) const
{
    if (!pixels_) return false;
    // Calculated in 64 bits, since the point plus or minus the radius can leave the int32 range.
    const int64_t left = std::max<int64_t>(int64_t(point.x) - radius, rect_.left);
    const int64_t right = std::min<int64_t>(int64_t(point.x) + radius, int64_t(rect_.right) - 1);
    const int64_t top = std::max<int64_t>(int64_t(point.y) - radius, rect_.top);
    const int64_t bottom = std::min<int64_t>(int64_t(point.y) + radius, int64_t(rect_.bottom) - 1);
    for (int64_t y = top; y <= bottom; ++y) {
        const TQColor64* row = pixels_ + size_t(y - rect_.top) * size_t(GetWidth());
        for (int64_t x = left; x <= right; ++x) {
            if (row[x - rect_.left].a > threshold) return true;
        }
    }
    return false;
}

// Works backwards from each thumbnail pixel to one canvas position and takes that single block
// pixel, without averaging. Pixels that map outside this block keep their value, so several blocks
// can fill one thumbnail in turn. A painted pixel starts from the chequer, not from its old
// colour.
void ImageBlock::DrawThumbnail(TQBitmap* thumbnail, const VMRect& imageRect, int32_t canvasWidth,
                               int32_t canvasHeight, const VMRect* region) const
{
    if (!thumbnail || !thumbnail->pixels || thumbnail->paletteCount != 0 || canvasWidth < 1 || canvasHeight < 1)
        return;
    const int64_t w = int64_t(imageRect.right) - imageRect.left;
    const int64_t h = int64_t(imageRect.bottom) - imageRect.top;
    if (w < 1 || h < 1) return;
    // The part of the region inside the block and on the canvas.
    VMRect c;
    if (!Clip(region, c) || !IntersectRects(c, VMRect(0, 0, canvasWidth, canvasHeight), c)) return;
    const int64_t W = canvasWidth, H = canvasHeight;
    // The start is rounded down and the end up, so even a very narrow region reaches one column.
    // On a canvas 1000 wide with w = 100, the region 205..215 gives 20500 / 1000 = 20 and (21500 +
    // 999) / 1000 = 22, that is columns 20 and 21.
    int64_t col0 = c.left * w / W, col1 = (c.right * w + W - 1) / W;
    int64_t row0 = c.top * h / H, row1 = (c.bottom * h + H - 1) / H;
    // Never outside the image rectangle or the bitmap.
    col1 = std::min<int64_t>(col1, w);
    row1 = std::min<int64_t>(row1, h);
    const int64_t bw = thumbnail->width, bh = thumbnail->height;
    for (int64_t r = row0; r < row1; ++r) {
        const int64_t ty = imageRect.top + r;
        const int64_t cy = H * r / h;
        // The rounded-down start can map to a row before the block, and the source pointer would
        // then lie outside the buffer. The column test below does the same for x.
        if (ty < 0 || ty >= bh || cy < rect_.top || cy >= rect_.bottom) continue;
        const TQColor64* source = pixels_ + size_t(cy - rect_.top) * size_t(GetWidth());
        uint32_t* out = thumbnail->pixels + size_t(ty) * size_t(bw);
        for (int64_t col = col0; col < col1; ++col) {
            const int64_t tx = imageRect.left + col;
            const int64_t cx = W * col / w;
            if (tx < 0 || tx >= bw || cx < rect_.left || cx >= rect_.right) continue;
            // The squares are counted from the bitmap's corner, not from the region, so the
            // chequer still matches after a partial redraw.
            const bool white = ((tx / 8 + ty / 8) & 1) == 0;
            TQColor64 p = Argb32ToColor64(white ? kThumbnailWhite : kThumbnailGrey);
            const TQColor64& s = source[cx - rect_.left];
            if (s.a != 0) BlendPixelOver(p, s, false);
            out[tx] = 0xFF000000u | (ChannelToByte(p.r) << 16) | (ChannelToByte(p.g) << 8) | ChannelToByte(p.b);
        }
    }
}

// Unlike Read, this needs the buffer to exist already and expects no rectangle before the pixels.
// A short read answers false and may leave some pixels overwritten.
bool ImageBlock::ReadPixels(TQInflate* stream)
{
    const uint32_t bytes = GetPixelBytes();
    if (!stream || !pixels_ || bytes == 0) return false;
    if (stream->Read(pixels_, 0, static_cast<int32_t>(bytes)) != static_cast<int32_t>(bytes)) return false;
    // Outside data: a channel above full (65280) would carry into the next
    // byte when converted, so it is brought into range.
    uint16_t* channel = reinterpret_cast<uint16_t*>(pixels_);
    const uint32_t channels = bytes / 2;
    for (uint32_t i = 0; i < channels; ++i) {
        if (channel[i] > kChannelFull) channel[i] = static_cast<uint16_t>(kChannelFull);
    }
    return true;
}

// The rectangle goes before the pixels, in the order Read expects. After a successful Write the
// caller can give up the memory with FreePixels and fetch the content again with Read.
bool ImageBlock::Write(TQFile* file) const
{
    if (!file || !pixels_) return false;
    const int32_t bytes = static_cast<int32_t>(GetPixelBytes());
    return file->WriteInt32(rect_.left) && file->WriteInt32(rect_.top) && file->WriteInt32(rect_.right) &&
           file->WriteInt32(rect_.bottom) && file->WriteBytes(pixels_, bytes);
}

// Refuses a block that still has pixels, so existing content is not overwritten.
bool ImageBlock::Read(TQFile* file)
{
    if (!file || pixels_) return false;
    const int32_t left = file->ReadInt32(0);
    const int32_t top = file->ReadInt32(0);
    const int32_t right = file->ReadInt32(0);
    const int32_t bottom = file->ReadInt32(0);
    // One test covers all four reads, and it comes before their values are used.
    if (!file->GetReadStatus()) return false;
    // The size has to match, but the stored place is ignored: a block moved with Offset since the
    // Write keeps its new place.
    if (int64_t(right) - left != int64_t(GetWidth()) || int64_t(bottom) - top != int64_t(GetHeight())) return false;
    if (!AllocatePixels()) return false;
    const int32_t bytes = static_cast<int32_t>(GetPixelBytes());
    if (file->Read(pixels_, 0, bytes) != bytes) {
        // Half-read content must not pass for a valid block, and with pixels_ null again Read can
        // be called once more.
        FreePixels();
        return false;
    }
    return true;
}
