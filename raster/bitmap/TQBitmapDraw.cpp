// TQBitmap drawing: nearest-neighbour scaling into another bitmap (16.16
// fixed point), and blits, tiling, fitting (4 x 4 supersampled) and blend-
// mode compositing into plain 32-bit buffers.
//
// The source area is always the image size from the canvas's top-left
// corner; rows are stepped by the canvas width (32-bit) or the padded
// stride (palettised, indices looked up in the palette). Every operation
// works in place on caller memory, in one pass, without allocating.
#include "raster/bitmap/TQBitmap.h"

#include <string.h>

#include "raster/pixels/TQBlendModes_p.h"
#include "raster/pixels/TQPixelMath_p.h"

namespace {

// Reads image pixels of either layout as 0xAARRGGBB words.
class SourcePixels {
public:
    // Copies the pointers once, so the bitmap needs its pixels expanded before this runs. In a
    // palettised bitmap the pixel block holds the colour table and rows holds the indices, which
    // is why words_ and palette_ may be the same pointer.
    explicit SourcePixels(const TQBitmap& b)
        : words_(b.pixels), palette_(b.paletteCount > 0 ? b.pixels : nullptr), rows_(b.rows), width_(b.width),
          stride_(b.GetStride())
    {
        // The image lies inside the canvas; a caller-set image size larger
        // than the canvas is read as the canvas.
        iw_ = b.imageWidth < b.width ? b.imageWidth : b.width;
        ih_ = b.imageHeight < b.height ? b.imageHeight : b.height;
        // Without indices or without a pixel block the image reports 0 x 0, and the blit, tile,
        // fit and composite methods then return before their first At.
        if (palette_ && !rows_) iw_ = ih_ = 0;
        if (!words_) iw_ = ih_ = 0;
    }

    int32_t Width() const { return iw_; }
    int32_t Height() const { return ih_; }

    // Does no range check: column and row must lie inside Width and Height or at least inside the
    // canvas. In a 32-bit canvas 10 wide, column 3 of row 2 is word 23.
    uint32_t At(int32_t column, int32_t row) const
    {
        if (palette_) return palette_[rows_[static_cast<size_t>(row) * stride_ + column]];
        return words_[static_cast<size_t>(row) * width_ + column];
    }

private:
    const uint32_t* words_;
    // Null for a 32-bit image; At tells the two layouts apart by it.
    const uint32_t* palette_;
    const uint8_t* rows_;
    // Row step of the 32-bit layout. It is the canvas width and can be larger than iw_.
    int32_t width_;
    int32_t stride_;
    int32_t iw_;
    int32_t ih_;
};

// Opaque over black: alpha 0 leaves the target; any other alpha a writes
// alpha 255 and each channel (c x a) / 256.
inline void PutOpaqueOverBlack(uint32_t* target, uint32_t p)
{
    // The shift divides by 256, not 255, so even an opaque channel of 255 comes out as 254 (255 x
    // 255 = 65025, >> 8 = 254).
    const uint32_t a = p >> 24;
    if (a == 0) return;
    const uint32_t r = (((p >> 16) & 0xFF) * a) >> 8;
    const uint32_t g = (((p >> 8) & 0xFF) * a) >> 8;
    const uint32_t b = ((p & 0xFF) * a) >> 8;
    *target = 0xFF000000u | r << 16 | g << 8 | b;
}

// 16.16 step from an image of n samples to a target of t samples: the first
// and last target samples take the first and last source samples. A target
// of one sample takes the first source sample.
inline int64_t Step(int32_t n, int32_t t)
{
    // Also keeps the division below from dividing by zero.
    if (t <= 1) return 0;
    // For n = 4 and t = 8 the step is 3 x 65536 / 7 = 28086. It rounds down, so t - 1 steps never
    // pass sample n - 1 and the callers need no upper check.
    return (static_cast<int64_t>(n - 1) * 65536) / (t - 1);
}

// Expands a compressed bitmap that has no pixel block.
inline void EnsurePixels(TQBitmap* b)
{
    // Failure is not reported: callers find it by pixels still being null, or by SourcePixels
    // giving an empty size.
    if (!b->pixels && b->compressed) b->Expand();
}

inline int32_t Min32(int32_t a, int32_t b)
{
    return a < b ? a : b;
}

inline uint32_t ToByte(double v)
{
    // Fractions are cut off, not rounded. The clamp takes care of blend results below 0 or above
    // 255, which would otherwise spill into the neighbouring channel when shifted into place.
    const int32_t i = tqpixels::TruncToInt32(v);
    return i < 0 ? 0u : i > 255 ? 255u : static_cast<uint32_t>(i);
}

// The mode is a template argument of BlendModeX, so a run-time number has to be matched case by
// case. CompositeTo deals with 0, 13 and numbers out of range itself, which leaves 12 for the
// default case. Sca and Dca are the colours already multiplied by their alpha, on a 0 to 1 scale.
double BlendChannel(int32_t mode, double Sca, double Dca, double Sc, double Sa, double Da)
{
    using tqpixels::BlendModeX;
    switch (mode) {
    case 1: return BlendModeX<1>(Sca, Dca, Sc, Sa, Da);
    case 2: return BlendModeX<2>(Sca, Dca, Sc, Sa, Da);
    case 3: return BlendModeX<3>(Sca, Dca, Sc, Sa, Da);
    case 4: return BlendModeX<4>(Sca, Dca, Sc, Sa, Da);
    case 5: return BlendModeX<5>(Sca, Dca, Sc, Sa, Da);
    case 6: return BlendModeX<6>(Sca, Dca, Sc, Sa, Da);
    case 7: return BlendModeX<7>(Sca, Dca, Sc, Sa, Da);
    case 8: return BlendModeX<8>(Sca, Dca, Sc, Sa, Da);
    case 9: return BlendModeX<9>(Sca, Dca, Sc, Sa, Da);
    case 10: return BlendModeX<10>(Sca, Dca, Sc, Sa, Da);
    case 11: return BlendModeX<11>(Sca, Dca, Sc, Sa, Da);
    default: return BlendModeX<12>(Sca, Dca, Sc, Sa, Da);
    }
}

} // namespace

void TQBitmap::StretchTo(TQBitmap* target)
{
    // A bitmap stretched into itself would read pixels it had already overwritten.
    if (!target || target == this) return;
    EnsurePixels(this);
    EnsurePixels(target);
    if (!pixels || !target->pixels) return;
    const int32_t tw = target->width;
    const int32_t th = target->height;
    if (tw <= 0 || th <= 0) return;
    // The target keeps its own colour table: index numbers are copied unchanged and show whatever
    // colours the target has for them.
    if (target->paletteCount > 0) {
        // Indices only: a 32-bit source has none to give.
        if (paletteCount == 0 || !rows || !target->rows) return;
    }
    // The target's pixels change: a compressed copy it holds would no longer
    // be its content (and a later Compress would bring the old pixels back).
    if (target->compressed && !target->borrowed) {
        GlobalFree(target->compressed);
        // Cleared along with the memory, since EnsurePixels and others take a non-null pointer for
        // a block they can expand.
        target->compressed = nullptr;
        target->compressedSize = 0;
    }
    const SourcePixels source(*this);
    // Compares canvases, not images. A 64 x 64 canvas with a 40 x 40 image goes whole into a 64 x
    // 64 target, while a 32 x 32 target gets just the 40 x 40 image, scaled down.
    const bool sameSize = tw == width && th == height;
    if (target->paletteCount > 0) {
        const int32_t targetStride = target->GetStride();
        if (sameSize) {
            // Copies whole rows with their padding, relying on equal widths giving equal strides.
            memcpy(target->rows, rows, static_cast<size_t>(targetStride) * th);
            return;
        }
        const int32_t iw = source.Width(), ih = source.Height();
        if (iw <= 0 || ih <= 0) return;
        const int64_t stepX = Step(iw, tw), stepY = Step(ih, th);
        const int32_t stride = GetStride();
        // Starting at one half (32768) makes the shift by 16 round to the nearest source sample.
        // With the step 28086, target row 1 is at 60854 and takes source row 0; row 2 is at 88940
        // and takes row 1.
        int64_t py = 32768;
        for (int32_t y = 0; y < th; ++y, py += stepY) {
            const uint8_t* sourceRow = rows + static_cast<size_t>(py >> 16) * stride;
            uint8_t* targetRow = target->rows + static_cast<size_t>(y) * targetStride;
            int64_t px = 32768;
            for (int32_t x = 0; x < tw; ++x, px += stepX) targetRow[x] = sourceRow[px >> 16];
        }
        return;
    }
    if (sameSize) {
        if (paletteCount == 0) {
            memcpy(target->pixels, pixels, static_cast<size_t>(tw) * th * 4);
        } else {
            // The layouts differ here, so each index has to be looked up in the palette; the loop
            // covers the full canvas, like the memcpy above.
            for (int32_t y = 0; y < th; ++y)
                for (int32_t x = 0; x < tw; ++x) target->pixels[static_cast<size_t>(y) * tw + x] = source.At(x, y);
        }
        return;
    }
    const int32_t iw = source.Width(), ih = source.Height();
    if (iw <= 0 || ih <= 0) return;
    const int64_t stepX = Step(iw, tw), stepY = Step(ih, th);
    int64_t py = 32768;
    for (int32_t y = 0; y < th; ++y, py += stepY) {
        uint32_t* targetRow = target->pixels + static_cast<size_t>(y) * tw;
        const int32_t row = static_cast<int32_t>(py >> 16);
        int64_t px = 32768;
        for (int32_t x = 0; x < tw; ++x, px += stepX) targetRow[x] = source.At(static_cast<int32_t>(px >> 16), row);
    }
}

void TQBitmap::BlitToArgb32(uint32_t* target, int32_t targetWidth, int32_t targetHeight, int32_t x, int32_t y,
                            const VMRect* clip)
{
    if (!target || targetWidth <= 0 || targetHeight <= 0) return;
    EnsurePixels(this);
    const SourcePixels source(*this);
    int64_t left = 0, top = 0, right = targetWidth, bottom = targetHeight;
    // The clip's right and bottom are inclusive, hence the + 1: 10 to 19 becomes the half-open
    // range 10 to 20. It is added in 64 bits so that INT32_MAX does not overflow. A clip can
    // narrow the target area but not widen it.
    if (clip) {
        if (clip->left > left) left = clip->left;
        if (clip->top > top) top = clip->top;
        if (static_cast<int64_t>(clip->right) + 1 < right) right = static_cast<int64_t>(clip->right) + 1;
        if (static_cast<int64_t>(clip->bottom) + 1 < bottom) bottom = static_cast<int64_t>(clip->bottom) + 1;
    }
    // Whatever is cut off at the left or top is skipped in the source too. With no clip and x =
    // -5, the copy starts at source column 5 and target column 0, and a 20-wide image has 15
    // columns left.
    int64_t tx = x, ty = y, sx = 0, sy = 0;
    if (tx < left) {
        sx = left - tx;
        tx = left;
    }
    if (ty < top) {
        sy = top - ty;
        ty = top;
    }
    // Turns zero or negative when the image lies wholly outside the area, which the check below
    // catches.
    int64_t columns = source.Width() - sx;
    if (right - tx < columns) columns = right - tx;
    int64_t rowCount = source.Height() - sy;
    if (bottom - ty < rowCount) rowCount = bottom - ty;
    if (columns <= 0 || rowCount <= 0) return;
    for (int64_t r = 0; r < rowCount; ++r) {
        uint32_t* targetRow = target + static_cast<size_t>(ty + r) * targetWidth + static_cast<size_t>(tx);
        const int32_t row = static_cast<int32_t>(sy + r);
        for (int64_t c = 0; c < columns; ++c)
            PutOpaqueOverBlack(targetRow + c, source.At(static_cast<int32_t>(sx + c), row));
    }
}

void TQBitmap::TileToArgb32(uint32_t* target, int32_t targetWidth, int32_t targetHeight, int32_t columns,
                            int32_t rowCount, int32_t phaseX, int32_t phaseY)
{
    if (!target) return;
    EnsurePixels(this);
    const SourcePixels source(*this);
    const int32_t iw = source.Width(), ih = source.Height();
    if (iw <= 0 || ih <= 0) return;
    // Limited to the target so that a row cannot run on into the next one; a target size of 0 or
    // less ends at the check below.
    const int32_t cols = Min32(columns, targetWidth);
    const int32_t rws = Min32(rowCount, targetHeight);
    if (cols <= 0 || rws <= 0) return;
    // The remainder takes the sign of the phase, so a negative one is moved up by one image: phase
    // -3 with width 8 gives -3, then 5, and the columns run 5, 6, 7, 0, 1.
    int32_t startX = phaseX % iw;
    if (startX < 0) startX += iw;
    int32_t sy = phaseY % ih;
    if (sy < 0) sy += ih;
    for (int32_t r = 0; r < rws; ++r) {
        uint32_t* targetRow = target + static_cast<size_t>(r) * targetWidth;
        int32_t sx = startX;
        for (int32_t c = 0; c < cols; ++c) {
            PutOpaqueOverBlack(targetRow + c, source.At(sx, sy));
            if (++sx == iw) sx = 0;
        }
        if (++sy == ih) sy = 0;
    }
}

void TQBitmap::FitToArgb32(uint32_t* target, int32_t targetWidth, int32_t targetHeight, int32_t columns,
                           int32_t rowCount)
{
    if (!target) return;
    EnsurePixels(this);
    const SourcePixels source(*this);
    const int64_t iw = source.Width(), ih = source.Height();
    if (iw <= 0 || ih <= 0) return;
    const int64_t cols = Min32(columns, targetWidth);
    const int64_t rws = Min32(rowCount, targetHeight);
    if (cols <= 0 || rws <= 0) return;
    // Scale S / T fits the larger image side to the matching target side.
    const int64_t S = iw > ih ? iw : ih;
    // A square image goes by the target's columns.
    const int64_t T = ih > iw ? rws : cols;
    for (int64_t y = 0; y < rws; ++y) {
        uint32_t* targetRow = target + static_cast<size_t>(y) * targetWidth;
        for (int64_t x = 0; x < cols; ++x) {
            uint32_t sumR = 0, sumG = 0, sumB = 0, n = 0;
            for (int64_t k = 0; k < 4; ++k) {
                // Works in quarter pixels measured from the centres: 4 * y - 2 * rws is the
                // distance from the target's centre, k - 2 picks one of four sub-rows, S / T
                // scales to the source, and 2 * ih moves to the image's centre. With an 8-row
                // image in 4 rows, y = 1 gives source rows 1, 1, 2 and 2. Multiplying before
                // dividing keeps the precision.
                const int64_t sourceRow = ((4 * y - 2 - 2 * rws + k) * S / T + 2 * ih) / 4;
                if (sourceRow < 0 || sourceRow >= ih) continue;
                for (int64_t j = 0; j < 4; ++j) {
                    const int64_t sourceColumn = ((4 * x - 2 - 2 * cols + j) * S / T + 2 * iw) / 4;
                    if (sourceColumn < 0 || sourceColumn >= iw) continue;
                    const uint32_t p = source.At(static_cast<int32_t>(sourceColumn), static_cast<int32_t>(sourceRow));
                    const uint32_t a = p >> 24;
                    sumR += (((p >> 16) & 0xFF) * a) >> 8;
                    sumG += (((p >> 8) & 0xFF) * a) >> 8;
                    sumB += ((p & 0xFF) * a) >> 8;
                    // Counts samples that hit the image, so pixels on its edge are averaged over
                    // these and not darkened by the misses. Transparent samples do count, as
                    // black.
                    ++n;
                }
            }
            // Pixels that no sample maps into the image keep their old content, such as the
            // margins beside a narrow image.
            if (n > 0) targetRow[x] = 0xFF000000u | (sumR / n) << 16 | (sumG / n) << 8 | (sumB / n);
        }
    }
}

void TQBitmap::CompositeTo(uint32_t* target, int32_t targetWidth, int32_t targetHeight, int32_t x, int32_t y,
                           int32_t blendMode, int32_t opacity, uint8_t* alphaBuffer, bool writeAlpha,
                           bool multiplyAlpha)
{
    if (!target || targetWidth <= 0 || targetHeight <= 0) return;
    EnsurePixels(this);
    const SourcePixels source(*this);
    int64_t tx = x, ty = y, sx = 0, sy = 0;
    if (tx < 0) {
        sx = -tx;
        tx = 0;
    }
    if (ty < 0) {
        sy = -ty;
        ty = 0;
    }
    int64_t columns = source.Width() - sx;
    if (targetWidth - tx < columns) columns = targetWidth - tx;
    int64_t rowCount = source.Height() - sy;
    if (targetHeight - ty < rowCount) rowCount = targetHeight - ty;
    if (columns <= 0 || rowCount <= 0) return;
    // Lets the loop index alphaBuffer without a null check. The buffer is laid out like the
    // target, one byte per target pixel.
    if (!alphaBuffer) writeAlpha = multiplyAlpha = false;
    for (int64_t r = 0; r < rowCount; ++r) {
        const size_t rowStart = static_cast<size_t>(ty + r) * targetWidth + static_cast<size_t>(tx);
        const int32_t row = static_cast<int32_t>(sy + r);
        for (int64_t c = 0; c < columns; ++c) {
            const uint32_t s = source.At(static_cast<int32_t>(sx + c), row);
            int32_t a = static_cast<int32_t>(s >> 24);
            // Opacity 50 turns alpha 200 into 100. The product is formed in 64 bits because
            // opacity may be any int here.
            if (opacity != 100) a = static_cast<int32_t>(static_cast<int64_t>(opacity) * a / 100);
            // Opacity is a percentage; keep the alpha a byte.
            if (a < 0) a = 0;
            if (a > 255) a = 255;
            const size_t index = rowStart + static_cast<size_t>(c);
            // Order matters. The write comes before the skip of zero alpha, so transparent pixels
            // store 0, and before the multiply, so with both flags set the alpha is multiplied by
            // itself: 128 becomes 128 x 128 / 255 = 64.
            if (writeAlpha) alphaBuffer[index] = static_cast<uint8_t>(a);
            if (multiplyAlpha) a = a * alphaBuffer[index] / 255;
            // Leaves the target pixel alone, and means that the divisions by A below run with a
            // source alpha of at least 1 / 255.
            if (a == 0) continue;
            uint32_t& t = target[index];
            const double As = a / 255.0;
            const double Ad = static_cast<double>(t >> 24) / 255.0;
            const double A = tqpixels::UnionAlpha(As, Ad);
            // Mode 13 erases: the target's alpha shrinks by the source's and its colour bits stay.
            // A source alpha of 255 brings it to 0.
            if (blendMode == 13) {
                t = (t & 0x00FFFFFFu) | ToByte((1 - As) * Ad * 255) << 24;
                continue;
            }
            const uint32_t alpha = ToByte(A * 255);
            if (blendMode < 0 || blendMode > 13) {
                // Not a layer mode: only the alpha is combined.
                t = (t & 0x00FFFFFFu) | alpha << 24;
                continue;
            }
            uint32_t out = alpha << 24;
            for (int32_t shift = 16; shift >= 0; shift -= 8) {
                const double Cs = static_cast<double>((s >> shift) & 0xFF);
                const double Cd = static_cast<double>((t >> shift) & 0xFF);
                double value;
                if (blendMode == 0) {
                    // Target and source are each weighted by alpha; dividing by the combined alpha
                    // gives back a plain colour, the form in which the target stores it.
                    value = (Cd * (1 - As) * Ad + Cs * As) / A;
                } else {
                    const double Sc = Cs / 255, Dc = Cd / 255;
                    // Blend functions take colours from 0 to 1, so the result is scaled back by
                    // 255 as well as divided by A.
                    const double X = BlendChannel(blendMode, Sc * As, Dc * Ad, Sc, As, Ad);
                    value = X * 255 / A;
                }
                out |= ToByte(value) << shift;
            }
            // Stored after the loop, because each pass still reads the old channels from t.
            t = out;
        }
    }
}
