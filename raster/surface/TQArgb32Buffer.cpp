// Rectangle copies, channel extraction and visible bounds on ARGB32 buffers.
#include "raster/surface/TQArgb32Buffer.h"

#include <string.h>

namespace {

// A rectangle copy between two buffers after clipping.
struct CopyRect {
    // The inputs are int32 but the fields are 64-bit, so sums such as sx + w and tx + w in the
    // clipping can't overflow.
    int64_t tx, ty, sx, sy, w, h;
};

// Clips to the source (negative source positions shrink the size and move
// the target), then to the target; false when nothing is left.
bool ClipCopy(CopyRect& r, int64_t targetWidth, int64_t targetHeight, int64_t sourceWidth, int64_t sourceHeight)
{
    // With sx = -3, w = 10 and tx = 5, three columns are lost: w = 7, tx = 8, sx = 0.
    if (r.sx < 0) {
        r.w += r.sx;
        r.tx -= r.sx;
        r.sx = 0;
    }
    if (r.sy < 0) {
        r.h += r.sy;
        r.ty -= r.sy;
        r.sy = 0;
    }
    // A source position past the right edge makes w negative here.
    if (r.sx + r.w > sourceWidth) r.w = sourceWidth - r.sx;
    if (r.sy + r.h > sourceHeight) r.h = sourceHeight - r.sy;
    // The target clipping below only shrinks the size, so a negative one can stop here; a size of
    // 0 goes on to the final test.
    if (r.w < 0 || r.h < 0) return false;
    // Moving sx by the amount taken from w leaves sx + w unchanged, so the source limits set above
    // still hold.
    if (r.tx < 0) {
        r.w += r.tx;
        r.sx -= r.tx;
        r.tx = 0;
    }
    if (r.ty < 0) {
        r.h += r.ty;
        r.sy -= r.ty;
        r.ty = 0;
    }
    if (r.tx + r.w > targetWidth) r.w = targetWidth - r.tx;
    if (r.ty + r.h > targetHeight) r.h = targetHeight - r.ty;
    return r.w > 0 && r.h > 0;
}

// Rounds to the nearest byte, an exact half going down: 128 gives 0, 129 gives 1, and 65280 (255 x
// 256) gives 255.
uint32_t ToByte(int64_t value16)
{
    int64_t v = (value16 + 127) >> 8;
    if (v < 0) v = 0;
    if (v > 255) v = 255;
    return static_cast<uint32_t>(v);
}

// Source-over of straight colours on the 16-bit scale.
uint32_t BlendOver(uint32_t target, uint32_t source)
{
    const uint32_t sa = source >> 24;
    // Besides keeping the target, this exit guarantees out >= as > 0, so the division for scale is
    // defined.
    if (sa == 0) return target;
    const double as = sa / 255.0;
    const double ad = static_cast<double>((target >> 24) << 8) / 65280.0;
    const double out = ad + as - ad * as;
    // The target's share of the result. Source 0x80FF0000 over 0xFF0000FF has as = 0.502, kd =
    // 0.498 and out = 1, giving 0xFF80007F.
    const double kd = (1.0 - as) * ad;
    const double scale = 1.0 / out;
    uint32_t result = ToByte(static_cast<int64_t>(out * 65280.0)) << 24;
    for (int32_t shift = 0; shift <= 16; shift += 8) {
        const double s16 = static_cast<double>(((source >> shift) & 0xFFu) << 8);
        const double d16 = static_cast<double>(((target >> shift) & 0xFFu) << 8);
        result |= ToByte(static_cast<int64_t>((s16 * as + d16 * kd) * scale)) << shift;
    }
    return result;
}

} // namespace

void CopyArgb32Rect(uint32_t* target, int32_t targetWidth, int32_t targetHeight, int32_t targetX, int32_t targetY,
                    const uint32_t* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceX,
                    int32_t sourceY, int32_t w, int32_t h, bool blend)
{
    if (!target || !source) return;
    CopyRect r{targetX, targetY, sourceX, sourceY, w, h};
    // A negative w or h fails in ClipCopy and copies nothing, unlike in CopyArgb32ChannelToBytes.
    if (!ClipCopy(r, targetWidth, targetHeight, sourceWidth, sourceHeight)) return;
    for (int64_t row = 0; row < r.h; ++row) {
        uint32_t* out = target + (r.ty + row) * targetWidth + r.tx;
        const uint32_t* in = source + (r.sy + row) * sourceWidth + r.sx;
        if (!blend) {
            memmove(out, in, static_cast<size_t>(r.w) * 4);
            continue;
        }
        for (int64_t col = 0; col < r.w; ++col) out[col] = BlendOver(out[col], in[col]);
    }
}

void CopyArgb32ChannelToBytes(int32_t channel, uint8_t* target, int32_t targetWidth, int32_t targetHeight,
                              int32_t targetX, int32_t targetY, const uint32_t* source, int32_t sourceWidth,
                              int32_t sourceHeight, int32_t sourceX, int32_t sourceY, int32_t w, int32_t h)
{
    if (!target || !source) return;
    // The full extent is substituted before clipping: w = -1 with sourceX = 10 and sourceWidth =
    // 100 becomes 100, then 90.
    CopyRect r{targetX, targetY, sourceX, sourceY, w < 0 ? sourceWidth : w, h < 0 ? sourceHeight : h};
    if (!ClipCopy(r, targetWidth, targetHeight, sourceWidth, sourceHeight)) return;
    const int32_t shift = channel == 0 ? 16 : channel == 1 ? 8 : channel == 3 ? 24 : 0;
    for (int64_t row = 0; row < r.h; ++row) {
        uint8_t* out = target + (r.ty + row) * targetWidth + r.tx;
        const uint32_t* in = source + (r.sy + row) * sourceWidth + r.sx;
        // The cast keeps only the low byte after the shift, so channel 1 of 0x80FF4020 yields
        // 0x40.
        for (int64_t col = 0; col < r.w; ++col) out[col] = static_cast<uint8_t>(in[col] >> shift);
    }
}

VMRect& GetArgb32Bounds(VMRect& out, const uint32_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y,
                        int32_t w, int32_t h, bool colourTest)
{
    // Set before any return; left > right also marks that no visible pixel has been found yet,
    // which the scan tests.
    out = VMRect(0, 0, -1, -1);
    if (!pixels || width < 1 || height < 1) return out;
    int64_t left = x, top = y, cw = w < 0 ? width : w, ch = h < 0 ? height : h;
    if (left < 0) {
        cw += left;
        left = 0;
    }
    if (top < 0) {
        ch += top;
        top = 0;
    }
    if (left + cw > width) cw = width - left;
    if (top + ch > height) ch = height - top;
    // A rectangle wholly outside leaves cw or ch at 0 or below, so the loops don't run and out
    // stays empty.
    for (int64_t row = top; row < top + ch; ++row) {
        const uint32_t* line = pixels + row * width;
        for (int64_t col = left; col < left + cw; ++col) {
            const uint32_t p = line[col];
            // The colour test ignores alpha: 0x00010101 counts as visible, 0xFF010100 does not.
            const bool visible = colourTest ? ((p >> 16) & 0xFFu) + ((p >> 8) & 0xFFu) + (p & 0xFFu) >= 3
                                            : (p >> 24) != 0;
            if (!visible) continue;
            const int32_t px = static_cast<int32_t>(col), py = static_cast<int32_t>(row);
            // The first visible pixel replaces the starting values; comparing against them would
            // wrongly keep left at 0.
            if (out.left > out.right) {
                out.left = out.right = px;
            } else {
                if (px < out.left) out.left = px;
                if (px > out.right) out.right = px;
            }
            if (out.bottom < out.top) {
                out.top = out.bottom = py;
            } else {
                if (py < out.top) out.top = py;
                if (py > out.bottom) out.bottom = py;
            }
        }
    }
    if (!out.IsEmpty()) {
        // The scan stored the last visible column and row, so columns 5 to 9 end as left 5, right
        // 10.
        ++out.right;
        ++out.bottom;
    }
    return out;
}
