// One-pixel blends, fills, clipped copies and conversions, channel and mask
// transfers, integer remapping and the bounding-box scan of TQColor64
// buffers. Gradients, lines and the quadrilateral warp have files of their
// own.
#include "raster/pixels/TQPixelKernels.h"

#include <string.h>

#include "raster/pixels/TQPixelMath_p.h"

using namespace tqpixels;

namespace {

// The fill rectangle rule: a negative left or top means 0, a negative right
// or bottom, or one past the edge, means the edge. False when empty.
bool ClipFillRect(int32_t width, int32_t height, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom)
{
    // A negative left becomes 0 without moving right, so the rectangle is cut rather than shifted:
    // with width 100, left -5 and right 20 give columns 0 to 19.
    if (left < 0)
        left = 0;
    if (top < 0)
        top = 0;
    // Only a negative right stands for the edge. A right of 0 stays 0, which makes the rectangle
    // empty. With width 100, a right of -1 or 250 becomes 100.
    if (right < 0 || right > width)
        right = width;
    if (bottom < 0 || bottom > height)
        bottom = height;
    return left < right && top < bottom;
}

// Channel 0 R, 1 G, 2 B, 3 A as a member of the pixel.
uint16_t TQColor64::*const kChannels[4] = {&TQColor64::r, &TQColor64::g, &TQColor64::b, &TQColor64::a};

// The callers pass 16-bit channels widened to 32-bit integers, so the subtraction cannot wrap
// below zero or overflow.
inline int32_t AbsDiff(int32_t a, int32_t b)
{
    return a > b ? a - b : b - a;
}

// The shared part of BlendColorUnder and BlendColorUnderDbl for a pixel that
// is neither transparent nor opaque: the pixel over the colour of alpha
// fraction c.
inline void PutUnder(TQColor64& pixel, double r, double g, double b, double c)
{
    // The weights are p for the pixel and (1 - p) * c for the colour behind it. Half-covered
    // pixels over a half-opaque colour, for example, weigh 0.5 and 0.25. Dividing by u brings the
    // sum back to a plain channel value, since colours are stored without alpha multiplied in. The
    // pixel must have some alpha left, or u could be zero.
    double p = pixel.a / kFull;
    double u = UnionAlpha(c, p);
    pixel.r = ToChannel((pixel.r * p + r * (1 - p) * c) / u);
    pixel.g = ToChannel((pixel.g * p + g * (1 - p) * c) / u);
    pixel.b = ToChannel((pixel.b * p + b * (1 - p) * c) / u);
    pixel.a = ToChannel(u * kFull);
}

inline void BlendUnderArgb(TQColor64& pixel, uint32_t argb)
{
    if (pixel.a == kChannelFull)
        return;
    // This test comes before the one for a colour of alpha 0, so a fully transparent pixel takes
    // even such a colour, RGB included.
    if (pixel.a == 0) {
        pixel = Argb32ToColor64(argb);
        return;
    }
    uint32_t alphaByte = argb >> 24;
    if (alphaByte == 0)
        return;
    // Each colour byte is moved to the high byte of a 16-bit channel; green already sits there, so
    // it only needs the mask. For 0xFFB0E0FF this passes 45056, 57344 and 65280 with an alpha
    // fraction of 1.
    PutUnder(pixel, ((argb >> 16) & 0xFF) << 8, argb & 0xFF00, (argb & 0xFF) << 8, alphaByte / 255.0);
}

} // namespace

bool IsSimilarPixel(const TQColor64& pixel, const TQColor64& reference, int32_t tolerance, bool allChannels)
{
    // The tolerance is inclusive: 0 accepts only identical channels, and a negative tolerance
    // accepts nothing.
    if (allChannels) {
        return AbsDiff(pixel.r, reference.r) <= tolerance && AbsDiff(pixel.g, reference.g) <= tolerance &&
               AbsDiff(pixel.b, reference.b) <= tolerance && AbsDiff(pixel.a, reference.a) <= tolerance;
    }
    // Alpha counts here only as zero or not zero, so alphas of 1 and 65280 pass as alike. Two
    // fully transparent pixels still have their R, G and B compared and can differ.
    if ((pixel.a == 0) != (reference.a == 0))
        return false;
    return AbsDiff(pixel.r, reference.r) <= tolerance && AbsDiff(pixel.g, reference.g) <= tolerance &&
           AbsDiff(pixel.b, reference.b) <= tolerance;
}

void BlendPixelOver(TQColor64& destination, const TQColor64& source, bool keepAlpha)
{
    // Returning early leaves the destination exactly as it was, with no trip through floating
    // point and back.
    if (source.a == 0)
        return;
    BlendOver(destination, source.r, source.g, source.b, source.a / kFull, keepAlpha);
}

// Takes the same path as HighlightPixelRect, so a change to BlendUnderArgb affects both.
void BlendColorUnder(TQColor64& pixel, uint32_t argb)
{
    BlendUnderArgb(pixel, argb);
}

void BlendColorUnderDbl(TQColor64& pixel, double r, double g, double b, double alpha)
{
    if (pixel.a == kChannelFull)
        return;
    // A transparent pixel has no colour worth mixing, so all four values are stored as given,
    // truncated. This happens even when alpha is 0, which is why the alpha test comes later.
    if (pixel.a == 0) {
        pixel.r = ToChannel(r);
        pixel.g = ToChannel(g);
        pixel.b = ToChannel(b);
        pixel.a = ToChannel(alpha);
        return;
    }
    // The negated comparison also catches NaN, so an alpha that is zero, negative or not a number
    // leaves a partly transparent pixel alone.
    if (!(alpha > 0.0))
        return;
    // PutUnder expects alpha as a fraction, while this function receives it on the channel scale;
    // r, g and b are already on that scale.
    PutUnder(pixel, r, g, b, alpha / kFull);
}

// This overwrites rather than blends, so a colour of alpha 0 erases the rectangle to transparent.
void FillPixelRect(TQColor64* pixels, int32_t width, int32_t height, uint32_t argb, int32_t left, int32_t top,
                   int32_t right, int32_t bottom)
{
    if (!pixels || !ClipFillRect(width, height, left, top, right, bottom))
        return;
    const TQColor64 c = Argb32ToColor64(argb);
    for (int32_t y = top; y < bottom; y++) {
        // The cast makes the row offset a size_t product, since y * width can exceed a 32-bit int:
        // row 50000 of a buffer 50000 wide starts at pixel 2500000000.
        TQColor64* row = pixels + (size_t)y * width;
        for (int32_t x = left; x < right; x++)
            row[x] = c;
    }
}

void HighlightPixelRect(TQColor64* pixels, int32_t width, int32_t height, int32_t left, int32_t top, int32_t right,
                        int32_t bottom)
{
    if (!pixels || !ClipFillRect(width, height, left, top, right, bottom))
        return;
    for (int32_t y = top; y < bottom; y++) {
        TQColor64* row = pixels + (size_t)y * width;
        // Opaque pixels keep their colour, so the highlight shows only through transparent and
        // partly transparent ones.
        for (int32_t x = left; x < right; x++)
            BlendUnderArgb(row[x], 0xFFB0E0FFu);
    }
}

void CopyPixelRect(TQColor64* target, int32_t targetWidth, int32_t targetHeight, int32_t targetX, int32_t targetY,
                   const TQColor64* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceX,
                   int32_t sourceY, int32_t width, int32_t height)
{
    TransferRect r;
    // The null tests come first, then ClipTransfer fills r with the starts and size that fit both
    // buffers. The loops below rely on r alone and test no bounds themselves; the unclipped
    // arguments must not be used after this point.
    if (!target || !source ||
        !ClipTransfer(targetWidth, targetHeight, targetX, targetY, sourceWidth, sourceHeight, sourceX, sourceY, width,
                      height, r))
        return;
    for (int32_t y = 0; y < r.height; y++) {
        // memmove allows the two row spans to overlap, as when a buffer is shifted sideways within
        // itself. Rows run from top to bottom, so an upward shift within one buffer reads each row
        // before overwriting it.
        memmove(target + (size_t)(r.targetY + y) * targetWidth + r.targetX,
                source + (size_t)(r.sourceY + y) * sourceWidth + r.sourceX, (size_t)r.width * sizeof(TQColor64));
    }
}

void CopyArgb32ToPixels(TQColor64* target, int32_t targetWidth, int32_t targetHeight, int32_t targetX,
                        int32_t targetY, const uint32_t* source, int32_t sourceWidth, int32_t sourceHeight,
                        int32_t sourceX, int32_t sourceY, int32_t width, int32_t height)
{
    TransferRect r;
    if (!target || !source ||
        !ClipTransfer(targetWidth, targetHeight, targetX, targetY, sourceWidth, sourceHeight, sourceX, sourceY, width,
                      height, r))
        return;
    for (int32_t y = 0; y < r.height; y++) {
        // Each buffer has its own row length, so the target row steps by targetWidth and the
        // source row by sourceWidth, never by the width of the clipped rectangle.
        TQColor64* t = target + (size_t)(r.targetY + y) * targetWidth + r.targetX;
        const uint32_t* s = source + (size_t)(r.sourceY + y) * sourceWidth + r.sourceX;
        for (int32_t x = 0; x < r.width; x++)
            t[x] = Argb32ToColor64(s[x]);
    }
}

void CopyPixelsToArgb32(uint32_t* target, int32_t targetWidth, int32_t targetHeight, int32_t targetX,
                        int32_t targetY, const TQColor64* source, int32_t sourceWidth, int32_t sourceHeight,
                        int32_t sourceX, int32_t sourceY, int32_t width, int32_t height, bool composite)
{
    TransferRect r;
    if (!target || !source ||
        !ClipTransfer(targetWidth, targetHeight, targetX, targetY, sourceWidth, sourceHeight, sourceX, sourceY, width,
                      height, r))
        return;
    for (int32_t y = 0; y < r.height; y++) {
        uint32_t* t = target + (size_t)(r.targetY + y) * targetWidth + r.targetX;
        const TQColor64* s = source + (size_t)(r.sourceY + y) * sourceWidth + r.sourceX;
        // Without composite the target word is replaced outright, so transparent source pixels
        // overwrite what was there too.
        if (!composite) {
            for (int32_t x = 0; x < r.width; x++)
                t[x] = Color64ToArgb32(s[x]);
            continue;
        }
        for (int32_t x = 0; x < r.width; x++) {
            if (s[x].a == 0)
                continue;
            // The target word is widened to 16-bit channels for the blend and narrowed again
            // afterwards, so rounding to bytes happens once per pixel and per call.
            TQColor64 d = Argb32ToColor64(t[x]);
            BlendOver(d, s[x].r, s[x].g, s[x].b, s[x].a / kFull, false);
            t[x] = Color64ToArgb32(d);
        }
    }
}

void BlendColorByMask(TQColor64* target, int32_t targetWidth, int32_t targetHeight, int32_t targetX,
                      int32_t targetY, const uint32_t* mask, int32_t maskWidth, int32_t maskHeight, int32_t maskX,
                      int32_t maskY, int32_t width, int32_t height, uint32_t argb, bool skipTransparent)
{
    TransferRect r;
    if (!target || !mask ||
        !ClipTransfer(targetWidth, targetHeight, targetX, targetY, maskWidth, maskHeight, maskX, maskY, width, height,
                      r))
        return;
    // Clearing the whole word turns the RGB part to black. Beyond this test the colour's alpha
    // plays no part: the opacity of the paint comes from the mask alone.
    if ((argb >> 24) == 0)
        argb = 0;
    const uint32_t cr = ((argb >> 16) & 0xFF) << 8, cg = argb & 0xFF00, cb = (argb & 0xFF) << 8;
    for (int32_t y = 0; y < r.height; y++) {
        TQColor64* t = target + (size_t)(r.targetY + y) * targetWidth + r.targetX;
        const uint32_t* m = mask + (size_t)(r.sourceY + y) * maskWidth + r.sourceX;
        for (int32_t x = 0; x < r.width; x++) {
            const uint32_t w = m[x];
            // Without skipTransparent, a mask word of alpha 0 still paints if its colour bytes are
            // set: 0x00204060 gives a coverage of 0x60.
            if (skipTransparent && (w >> 24) == 0)
                continue;
            uint32_t coverage = (w >> 16) & 0xFF;
            if (((w >> 8) & 0xFF) > coverage)
                coverage = (w >> 8) & 0xFF;
            if ((w & 0xFF) > coverage)
                coverage = w & 0xFF;
            if (coverage == 0)
                continue;
            // The coverage byte is shifted to the channel scale before the division, so 0x80
            // becomes 0x8000 and then a fraction of about one half.
            BlendOver(t[x], cr, cg, cb, (coverage << 8) / kFull, false);
        }
    }
}

void CopyBytesToChannel(int32_t channel, TQColor64* target, int32_t targetWidth, int32_t targetHeight,
                        int32_t targetX, int32_t targetY, const uint8_t* source, int32_t sourceWidth,
                        int32_t sourceHeight, int32_t sourceX, int32_t sourceY, int32_t width, int32_t height)
{
    TransferRect r;
    // The channel must be checked here, before it indexes the four entries of kChannels.
    if (channel < 0 || channel > 3 || !target || !source ||
        !ClipTransfer(targetWidth, targetHeight, targetX, targetY, sourceWidth, sourceHeight, sourceX, sourceY, width,
                      height, r))
        return;
    uint16_t TQColor64::*const member = kChannels[channel];
    for (int32_t y = 0; y < r.height; y++) {
        TQColor64* t = target + (size_t)(r.targetY + y) * targetWidth + r.targetX;
        const uint8_t* s = source + (size_t)(r.sourceY + y) * sourceWidth + r.sourceX;
        // Only the chosen channel is written and the other three keep their values. A byte of 255
        // becomes 65280, the top of the channel scale.
        for (int32_t x = 0; x < r.width; x++)
            t[x].*member = (uint16_t)(s[x] << 8);
    }
}

void CopyChannelToBytes(int32_t channel, uint8_t* target, int32_t targetWidth, int32_t targetHeight,
                        int32_t targetX, int32_t targetY, const TQColor64* source, int32_t sourceWidth,
                        int32_t sourceHeight, int32_t sourceX, int32_t sourceY, int32_t width, int32_t height)
{
    TransferRect r;
    if (!target || !source ||
        !ClipTransfer(targetWidth, targetHeight, targetX, targetY, sourceWidth, sourceHeight, sourceX, sourceY, width,
                      height, r))
        return;
    // An unknown channel is not rejected up front, because the clipped rectangle must still be
    // zeroed. The kChannels lookup therefore waits until after the test in the loop.
    const bool known = channel >= 0 && channel <= 3;
    for (int32_t y = 0; y < r.height; y++) {
        uint8_t* t = target + (size_t)(r.targetY + y) * targetWidth + r.targetX;
        if (!known) {
            memset(t, 0, (size_t)r.width);
            continue;
        }
        uint16_t TQColor64::*const member = kChannels[channel];
        const TQColor64* s = source + (size_t)(r.sourceY + y) * sourceWidth + r.sourceX;
        for (int32_t x = 0; x < r.width; x++)
            t[x] = (uint8_t)ChannelToByte(s[x].*member);
    }
}

void MaskPixelAlpha(TQColor64* target, int32_t targetWidth, int32_t targetHeight, int32_t targetX,
                    int32_t targetY, const uint8_t* mask, int32_t maskWidth, int32_t maskHeight, int32_t maskX,
                    int32_t maskY, int32_t width, int32_t height, bool keepWhereSet)
{
    TransferRect r;
    if (!target || !mask ||
        !ClipTransfer(targetWidth, targetHeight, targetX, targetY, maskWidth, maskHeight, maskX, maskY, width, height,
                      r))
        return;
    for (int32_t y = 0; y < r.height; y++) {
        TQColor64* t = target + (size_t)(r.targetY + y) * targetWidth + r.targetX;
        const uint8_t* m = mask + (size_t)(r.sourceY + y) * maskWidth + r.sourceX;
        // Only alpha changes; R, G and B stay, as they are not multiplied by alpha. The product is
        // at most 65535 * 255, which fits in 32 bits. With alpha 65280 and a mask byte of 128,
        // this branch gives 32768 and the other one 32512.
        if (keepWhereSet) {
            for (int32_t x = 0; x < r.width; x++)
                t[x].a = (uint16_t)(t[x].a * (uint32_t)m[x] / 255);
        } else {
            for (int32_t x = 0; x < r.width; x++)
                t[x].a = (uint16_t)(t[x].a * (uint32_t)(255 - m[x]) / 255);
        }
    }
}

void RemapPixelRect(TQColor64* target, int32_t targetWidth, int32_t targetHeight, int32_t x, int32_t y,
                    const TQColor64* source, int32_t sourceWidth, int32_t sourceHeight, const TQMatrix3Int& matrix,
                    int32_t width, int32_t height, const VMRect* sourceClip)
{
    if (!target || !source)
        return;
    // Working in 64 bits keeps sums such as left + w from overflowing. Cutting the left edge needs
    // no matching move in the source, because the matrix is applied to absolute target
    // coordinates: x = -3 with width 10 becomes columns 0 to 6, each mapped as before.
    int64_t left = x, top = y, w = width, h = height;
    if (left < 0) {
        w += left;
        left = 0;
    }
    if (top < 0) {
        h += top;
        top = 0;
    }
    if (left + w > targetWidth)
        w = targetWidth - left;
    if (top + h > targetHeight)
        h = targetHeight - top;
    // A rectangle wholly outside the target ends up negative here. A size of 0 passes, and the
    // loops then do nothing.
    if (w < 0 || h < 0)
        return;
    int64_t clipLeft = 0, clipTop = 0, clipRight = sourceWidth, clipBottom = sourceHeight;
    // The caller's clip replaces the whole-source limits and is not intersected with them. It is
    // the only bound on the source read below, so it must lie inside the source.
    if (sourceClip) {
        clipLeft = sourceClip->left;
        clipTop = sourceClip->top;
        clipRight = sourceClip->right;
        clipBottom = sourceClip->bottom;
    }
    const int64_t m00 = matrix.m[0][0], m01 = matrix.m[0][1];
    const int64_t m10 = matrix.m[1][0], m11 = matrix.m[1][1];
    const int64_t m20 = matrix.m[2][0], m21 = matrix.m[2][1];
    for (int64_t ty = top; ty < top + h; ty++) {
        TQColor64* row = target + (size_t)ty * targetWidth;
        // The position is computed in full once per row and then advanced by m00 and m01 per
        // column, which is exact in integers. With m00 = -1, m10 = 0 and m20 = 99, column 0 reads
        // source column 99, column 1 reads 98, and so on, mirroring the row.
        int64_t sx = m00 * left + m10 * ty + m20;
        int64_t sy = m01 * left + m11 * ty + m21;
        for (int64_t tx = left; tx < left + w; tx++, sx += m00, sy += m01) {
            // The signed comparison must come before the casts to size_t, as sx and sy can be
            // negative. The pixel is copied whole, alpha included, without blending.
            if (sx >= clipLeft && sx < clipRight && sy >= clipTop && sy < clipBottom)
                row[tx] = source[(size_t)sy * sourceWidth + (size_t)sx];
        }
    }
}

void GetPixelBounds(VMRect& result, const TQColor64* pixels, int32_t width, int32_t height, const VMRect* clip)
{
    // A null buffer leaves result untouched, unlike a scan that finds nothing, which stores the
    // empty marker.
    if (!pixels)
        return;
    int32_t left = 0, top = 0, right = width, bottom = height;
    if (clip) {
        left = clip->left;
        top = clip->top;
        right = clip->right;
        bottom = clip->bottom;
    }
    // The extremes start inverted, so the first row with a visible pixel sets them all.
    int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    for (int32_t y = top; y < bottom; y++) {
        const TQColor64* row = pixels + (size_t)y * width;
        int32_t first = left;
        while (first < right && row[first].a == 0)
            first++;
        if (first == right)
            continue;
        int32_t last = right - 1;
        // No bound is tested because the pixel at first is known to have alpha, so the scan stops
        // there at the latest.
        while (row[last].a == 0)
            last--;
        if (first < minX)
            minX = first;
        if (last > maxX)
            maxX = last;
        if (y < minY)
            minY = y;
        // Rows are visited in ascending order, so the latest row with a visible pixel is the
        // lowest so far and needs no comparison.
        maxY = y;
    }
    // maxY is set only by a row with a visible pixel, so its starting value means none was found.
    // Otherwise 1 is added to make right and bottom exclusive: visible pixels in columns 3 to 7
    // give left 3 and right 8.
    if (maxY == INT32_MIN)
        result = VMRect(0, 0, -1, -1);
    else
        result = VMRect(minX, minY, maxX + 1, maxY + 1);
}
