// The pixel exporters of a document (DocumentExport.h). All arithmetic is
// in integers, so the thumbnail, the exported composite and a flattened
// layer are the same bits on every build.
#include "docwindow/exchange/DocumentExport.h"

#include <stddef.h>

namespace {

// Turns a 16-bit channel into a byte. A byte widened with << 8 comes back unchanged: 255 becomes
// 65280, and (65280 + 127) >> 8 is 255 again. The cap matters above 65408, where the shift would
// give 256 and spill into the neighbouring channel of the packed word.
inline uint32_t ToByte(uint32_t value16)
{
    const uint32_t b = (value16 + 127) >> 8;
    return b > 255 ? 255 : b;
}

// Callers subtract alpha from full in unsigned arithmetic, so a value above full would wrap around
// without this limit.
inline uint32_t ClampChannel(uint32_t channel)
{
    return channel > static_cast<uint32_t>(kChannelFull) ? static_cast<uint32_t>(kChannelFull) : channel;
}

// Below the threshold: alpha / full < threshold / 100, exactly.
inline bool BelowThreshold(uint32_t alpha, uint32_t full, int32_t threshold)
{
    // Cross-multiplied to avoid a rounded division: at 50 percent of 255, alpha 127 is below
    // (12700 < 12750) and 128 is not (12800). A negative threshold turns the test off, and 0
    // clears nothing.
    return threshold >= 0 && static_cast<uint64_t>(alpha) * 100u < static_cast<uint64_t>(threshold) * full;
}

// One pixel of the export: channels and alpha over full (65280 for the
// composite, 255 for a 32-bit pixel), the background's channels in 16-bit
// units.
inline uint32_t ExportPixel(uint32_t r, uint32_t g, uint32_t b, uint32_t alpha, uint32_t full, const uint32_t bg[3],
                            bool keepAlpha, int32_t threshold)
{
    // With keepAlpha the threshold plays no part.
    if (keepAlpha) {
        if (alpha == 0) return (ToByte(bg[0]) << 16) | (ToByte(bg[1]) << 8) | ToByte(bg[2]);
        // ToByte expects 16-bit units, so an alpha over 255 is widened first and leaves as the
        // same byte.
        const uint32_t a16 = full == static_cast<uint32_t>(kChannelFull) ? alpha : alpha << 8;
        return (ToByte(a16) << 24) | (ToByte(r) << 16) | (ToByte(g) << 8) | ToByte(b);
    }
    // Needs alpha <= full. The two weights add up to full, so a blended channel never exceeds the
    // larger of its two inputs.
    const uint32_t rest = full - alpha;
    const uint32_t fr = static_cast<uint32_t>((static_cast<uint64_t>(bg[0]) * rest + static_cast<uint64_t>(r) * alpha) / full);
    const uint32_t fg = static_cast<uint32_t>((static_cast<uint64_t>(bg[1]) * rest + static_cast<uint64_t>(g) * alpha) / full);
    const uint32_t fb = static_cast<uint32_t>((static_cast<uint64_t>(bg[2]) * rest + static_cast<uint64_t>(b) * alpha) / full);
    const uint32_t a = BelowThreshold(alpha, full, threshold) ? 0u : 255u;
    return (a << 24) | (ToByte(fr) << 16) | (ToByte(fg) << 8) | ToByte(fb);
}

// The top byte of canvasColor is ignored. Widening by << 8 puts 255 at 65280, the same scale as
// the composite's channels.
void Background(uint32_t canvasColor, uint32_t bg[3])
{
    bg[0] = ((canvasColor >> 16) & 0xFFu) << 8;
    bg[1] = ((canvasColor >> 8) & 0xFFu) << 8;
    bg[2] = (canvasColor & 0xFFu) << 8;
}

} // namespace

int32_t GetThumbnailDivisor(int32_t width, int32_t height)
{
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    const int32_t side = width > height ? width : height;
    // The longer side alone decides, rounded up: 257 gives 512 / 256 = 2, and so 129 pixels.
    int32_t d = (side + 255) / 256;
    if (d < 1) d = 1;
    while ((side + d - 1) / d > 256) ++d;
    return d;
}

void ReduceCompositeImage(const TQColor64* composite, int32_t width, int32_t height, uint32_t canvasColor,
                          int32_t xFactor, int32_t yFactor, int32_t* outWidth, int32_t* outHeight, uint32_t* out)
{
    if (!composite || !out || xFactor < 1 || yFactor < 1 || width < 1 || height < 1) return;
    const int32_t ow = static_cast<int32_t>((static_cast<int64_t>(width) + xFactor - 1) / xFactor);
    const int32_t oh = static_cast<int32_t>((static_cast<int64_t>(height) + yFactor - 1) / yFactor);
    if (outWidth) *outWidth = ow;
    if (outHeight) *outHeight = oh;
    // Centred grid: origins 0 or negative, rounded toward 0.
    const int64_t x0 = (static_cast<int64_t>(width) - static_cast<int64_t>(xFactor) * ow) / 2;
    // Half of the overhang goes to each side, an odd pixel to the right or bottom. Width 10 with
    // factor 4 gives 3 boxes spanning 12, origin -1, which clip to columns 0-2, 3-6 and 7-9.
    const int64_t y0 = (static_cast<int64_t>(height) - static_cast<int64_t>(yFactor) * oh) / 2;
    // The full box area, even for boxes clipped at the edge. An opaque box with one of its 4
    // columns outside averages 65280 * 12 / 16 = 48960, so its alpha byte is 191.
    const uint64_t n = static_cast<uint64_t>(xFactor) * static_cast<uint64_t>(yFactor);
    const uint32_t background = canvasColor & 0x00FFFFFFu;
    for (int32_t i = 0; i < oh; ++i) {
        int64_t top = y0 + static_cast<int64_t>(i) * yFactor;
        int64_t bottom = top + yFactor;
        if (top < 0) top = 0;
        if (bottom > height) bottom = height;
        for (int32_t j = 0; j < ow; ++j) {
            int64_t left = x0 + static_cast<int64_t>(j) * xFactor;
            int64_t right = left + xFactor;
            if (left < 0) left = 0;
            if (right > width) right = width;
            uint64_t sumA = 0, sumR = 0, sumG = 0, sumB = 0;
            for (int64_t y = top; y < bottom; ++y) {
                const TQColor64* row = composite + static_cast<size_t>(y) * static_cast<size_t>(width);
                for (int64_t x = left; x < right; ++x) {
                    const TQColor64& p = row[x];
                    const uint64_t a = ClampChannel(p.a);
                    sumA += a;
                    // Weighting by alpha keeps the colour of transparent pixels out of the mean:
                    // one opaque red pixel in a 2 x 2 box stays pure red, with alpha byte 64.
                    sumR += a * ClampChannel(p.r);
                    sumG += a * ClampChannel(p.g);
                    sumB += a * ClampChannel(p.b);
                }
            }
            uint32_t pixel = background;
            if (sumA > 0) {
                // Alpha is divided by the box area but colour by sumA, so partial coverage lowers
                // alpha without darkening the colour.
                const uint32_t a16 = static_cast<uint32_t>(sumA / n);
                pixel = (ToByte(a16) << 24) | (ToByte(static_cast<uint32_t>(sumR / sumA)) << 16) |
                        (ToByte(static_cast<uint32_t>(sumG / sumA)) << 8) | ToByte(static_cast<uint32_t>(sumB / sumA));
            }
            out[static_cast<size_t>(i) * static_cast<size_t>(ow) + static_cast<size_t>(j)] = pixel;
        }
    }
}

void ExportCompositePixels(const TQColor64* composite, int32_t width, int32_t height, uint32_t canvasColor,
                           bool keepAlpha, int32_t alphaThreshold, uint32_t* out)
{
    if (!composite || !out || width < 1 || height < 1) return;
    uint32_t bg[3];
    Background(canvasColor, bg);
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    const uint32_t full = static_cast<uint32_t>(kChannelFull);
    for (size_t i = 0; i < count; ++i) {
        const TQColor64& p = composite[i];
        const uint32_t a = ClampChannel(p.a);
        // A shortcut with the result ExportPixel would give, since the background's weight is 0
        // here. A threshold above 100 must take the long way, because it clears opaque pixels too.
        if (a == full && !BelowThreshold(full, full, alphaThreshold)) {
            // Opaque: the colour as it is.
            out[i] = 0xFF000000u | (ToByte(p.r) << 16) | (ToByte(p.g) << 8) | ToByte(p.b);
            continue;
        }
        out[i] = ExportPixel(ClampChannel(p.r), ClampChannel(p.g), ClampChannel(p.b), a, full, bg, keepAlpha,
                             alphaThreshold);
    }
}

void FlattenArgb32Pixels(uint32_t* pixels, size_t count, uint32_t canvasColor, bool keepAlpha,
                         int32_t alphaThreshold)
{
    if (!pixels) return;
    uint32_t bg[3];
    Background(canvasColor, bg);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        const uint32_t a = p >> 24;
        // An opaque pixel stays as it is (unless a threshold above 100 %
        // clears everything).
        if (a == 255 && !BelowThreshold(255u, 255u, alphaThreshold)) continue;
        // Colours are widened to match bg while alpha stays over 255. Flattening 0x80FF0000 onto
        // white gives 0xFFFF7F7F, or 0x00FF7F7F with a threshold of 60.
        pixels[i] = ExportPixel(((p >> 16) & 0xFFu) << 8, ((p >> 8) & 0xFFu) << 8, (p & 0xFFu) << 8, a, 255u, bg,
                                keepAlpha, alphaThreshold);
    }
}
