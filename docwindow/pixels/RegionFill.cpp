// The region fill.
#include "docwindow/pixels/RegionFill.h"

#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "document/BrushTip.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/pixels/TQPixelKernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The soft edge's disc: the offsets within the outer radius with their
// weights. Offsets inside the inner radius weigh 255 (the mask value
// counts whole); those between fall off linearly to the outer radius.
struct BlurDisc {
    struct Tap {
        int32_t dx;
        int32_t dy;
        int32_t fall;  // outer - d, or -1 inside the inner radius
    };

    // Works in squared distances. Blur 3 gives r = 2, inner 4, outer 9 and reach 2: thirteen taps
    // weigh 255, eight at squared distance 5 weigh 204 and four at 8 weigh 51, in all 5151. Call
    // it once per object, since a second call would lose the first list.
    bool Build(int32_t blur)
    {
        const double r = (blur + 1) * 0.5;
        outer = static_cast<int32_t>((r + 1) * (r + 1));
        inner = static_cast<int32_t>(r * r);
        reach = (blur + 1) >> 1;
        const int32_t side = 2 * reach + 1;
        taps = static_cast<Tap*>(malloc(sizeof(Tap) * static_cast<size_t>(side) * side));
        if (!taps) return false;
        count = 0;
        weights = 0;
        for (int32_t dy = -reach; dy <= reach; ++dy) {
            for (int32_t dx = -reach; dx <= reach; ++dx) {
                const int32_t d = dx * dx + dy * dy;
                if (d >= outer) continue;
                Tap& t = taps[count++];
                t.dx = dx;
                t.dy = dy;
                if (d <= inner) {
                    t.fall = -1;
                    weights += 255;
                } else {
                    t.fall = outer - d;
                    // The same integer steps as Coverage takes for a mask byte of 255, so a wholly
                    // selected window sums to exactly this total and comes out as 255. The divisor
                    // is not zero, as outer exceeds inner for a blur of 1 or more.
                    weights += (outer - d) * 255 / (outer - inner);
                }
            }
        }
        return true;
    }
    ~BlurDisc() { free(taps); }

    // Sums the mask bytes under the taps, scaled by their fall, and rescales to 0..255 with
    // rounding. Taps outside the bounds add nothing, yet the divisor stays the full weight, so
    // coverage also fades towards the edge of the bounds.
    int32_t Coverage(const uint8_t* mask, int32_t width, const VMRect& bounds, int32_t x, int32_t y) const
    {
        if (weights == 0) return 0;
        int32_t sum = 0;
        const int32_t span = outer - inner;
        for (int32_t i = 0; i < count; ++i) {
            const Tap& t = taps[i];
            const int32_t mx = x + t.dx, my = y + t.dy;
            if (mx < bounds.left || mx >= bounds.right || my < bounds.top || my >= bounds.bottom) continue;
            const int32_t m = mask[static_cast<size_t>(my) * width + mx];
            if (m == 0) continue;
            sum += t.fall < 0 ? m : m * t.fall / span;
        }
        return (sum * 255 + 127) / weights;
    }

    Tap* taps = nullptr;
    int32_t count = 0;
    int32_t weights = 0;
    int32_t outer = 0;
    int32_t inner = 0;
    int32_t reach = 0;
};

int32_t WrapIndex(int32_t v, int32_t n)
{
    // The remainder takes the sign of v, so -1 with n = 5 gives -1 and is moved to 4. n must not
    // be 0; Prepare turns away textures without width or height.
    const int32_t m = v % n;
    return m < 0 ? m + n : m;
}

// The texture of a tile brush as the fill samples it: 1:1 anchored at the
// canvas origin, or through the tip's angle and texture scale.
struct TextureSampler {
    // Expands a compressed texture that has no rows yet. False means the fill goes on untextured.
    // The row pointer is borrowed, so the bitmap must keep its rows while the sampler is used.
    bool Prepare(const BrushTip* tip)
    {
        if (!tip || !tip->texture) return false;
        TQBitmap* t = tip->texture;
        if (!t->rows && t->compressed) t->Expand();
        if (!t->rows || t->width <= 0 || t->height <= 0) return false;
        rows = t->rows;
        stride = t->GetStride();
        tw = t->width;
        th = t->height;
        soft = tip->softEdge;
        const int32_t angle = tip->angle % 360;
        double factor = 1.0;
        // The factor is texture pixels per canvas pixel: scale 100 gives 100 / 200 = 0.5, a
        // texture twice as large, and scale -100 gives 200 / 100 = 2, one half as large.
        if (tip->textureScale > 0) factor = 100.0 / (tip->textureScale + 100);
        if (tip->textureScale < 0) factor = (100 - tip->textureScale) / 100.0;
        transformed = angle != 0 || tip->textureScale != 0;
        v = factor * cos(angle * 0.01745329238474369);
        w = factor * sin(angle * 0.01745329238474369);
        return true;
    }

    int32_t Texel(int32_t column, int32_t row) const { return rows[static_cast<size_t>(row) * stride + column]; }

    // The coverage 0..65280 at the canvas pixel.
    int32_t Coverage(int32_t x, int32_t y) const
    {
        // Dark texels paint and light ones do not: 0 gives 255 * 256 = 65280, 255 gives 0.
        if (!transformed) return (255 - Texel(WrapIndex(x, tw), WrapIndex(y, th))) * 256;
        int32_t sum = 0;
        for (int32_t k = 0; k < 10; ++k) {
            const double ty = y + k / 10.0;
            for (int32_t l = 0; l < 10; ++l) {
                const double tx = x + l / 10.0;
                const int32_t column = WrapIndex(static_cast<int32_t>(tx * v + ty * w), tw);
                const int32_t row = WrapIndex(static_cast<int32_t>(ty * v - tx * w), th);
                sum += 255 - Texel(column, row);
            }
        }
        return static_cast<int32_t>(static_cast<int64_t>(sum) * 65280 / 25500);
    }

    const uint8_t* rows = nullptr;
    int32_t stride = 0;
    int32_t tw = 0;
    int32_t th = 0;
    bool soft = true;
    bool transformed = false;
    double v = 1.0;
    double w = 0.0;
};

inline uint16_t Channel(uint32_t color, int32_t shift)
{
    return static_cast<uint16_t>(((color >> shift) & 0xFFu) << 8);
}

// From this many pixels on the fill bucket's area (8 MB and more, beyond
// the caches) is written with streaming stores.
const int64_t kStreamedFillPixels = int64_t(1) << 20;

} // namespace

int32_t AreaMaskCoverage(const uint8_t* mask, int32_t width, const VMRect& bounds, int32_t blur, int32_t x, int32_t y)
{
    if (!mask) return 255;
    if (((blur + 1) >> 1) < 1) {
        if (x < bounds.left || x >= bounds.right || y < bounds.top || y >= bounds.bottom) return 0;
        return mask[static_cast<size_t>(y) * width + x];
    }
    // The disc is rebuilt at each call, whereas FillRegionPixels builds one for all its pixels.
    // Without memory the answer is 0.
    BlurDisc disc;
    if (!disc.Build(blur)) return 0;
    return disc.Coverage(mask, width, bounds, x, y);
}

bool FillRegionPixels(TQColor64* work, int32_t width, int32_t height, VMRect& area, const RegionFillSpec& spec)
{
    if (!work || spec.density == 0) return true;
    // The clamp changes the caller's rectangle; the row and column indexes below rely on it, as
    // nothing later tests against the canvas.
    if (area.left < 0) area.left = 0;
    if (area.top < 0) area.top = 0;
    if (area.right > width) area.right = width;
    if (area.bottom > height) area.bottom = height;
    if (area.right <= area.left || area.bottom <= area.top) return true;

    TextureSampler texture;
    const bool textured = texture.Prepare(spec.texture);

    BlurDisc disc;
    const bool blurred = spec.areaMask && ((spec.blur + 1) >> 1) >= 1;
    // Both allocations come before the first write, so a false answer leaves the buffer as it was.
    // This one fails before spans exists, so there is nothing to free.
    if (blurred && !disc.Build(spec.blur)) return false;

    // The rows' spans of a point list: smallest and largest x per row of
    // the area (left > right: no point on the row).
    const int32_t rows = area.bottom - area.top;
    int32_t* spans = nullptr;
    if (spec.points) {
        spans = static_cast<int32_t*>(malloc(sizeof(int32_t) * 2 * static_cast<size_t>(rows)));
        if (!spans) return false;
        for (int32_t i = 0; i < rows; ++i) {
            // An inverted pair marks an empty row. Points at x = 12 and x = 30 leave 12..30,
            // whatever their order.
            spans[2 * i] = INT32_MAX;
            spans[2 * i + 1] = INT32_MIN;
        }
        for (int32_t i = 0; i < spec.pointCount; ++i) {
            const VMPoint& p = spec.points[i];
            if (p.y < area.top || p.y >= area.bottom) continue;
            int32_t* s = spans + 2 * (p.y - area.top);
            if (p.x < s[0]) s[0] = p.x;
            if (p.x > s[1]) s[1] = p.x;
        }
    }

    const uint16_t r = Channel(spec.color, 16), g = Channel(spec.color, 8), b = Channel(spec.color, 0);
    // Only taken when no option needs a decision per pixel beyond the mask byte; an added option
    // that does must be listed here too, or this path would ignore it.
    if (spec.areaMask && !blurred && !textured && !spans && !spec.rectMask && !spec.onlyLower && !spec.under &&
        !spec.colorSource) {
        // The fill bucket's usual case: one colour through the mask as it
        // is, which is valid only within its bounds.
        const VMRect& mb = spec.areaBounds;
        const int32_t top = area.top > mb.top ? area.top : mb.top;
        const int32_t bottom = area.bottom < mb.bottom ? area.bottom : mb.bottom;
        const int32_t left = area.left > mb.left ? area.left : mb.left;
        const int32_t right = area.right < mb.right ? area.right : mb.right;
        const uint32_t density = static_cast<uint32_t>(spec.density);
        // A pixel as one 64-bit value, with alpha added later at bit 48. This counts on TQColor64
        // lying in memory as r, g, b, a and on a little-endian machine.
        const uint64_t colour = uint64_t(r) | (uint64_t(g) << 16) | (uint64_t(b) << 32);
        const bool clear = spec.clearOutside;
#if defined(__SSE2__)
        // A large area cleared as it is painted is written past the caches:
        // none of it is read first, and it would only push out what is.
        const bool stream =
            clear && static_cast<int64_t>(right - left) * (bottom - top) >= kStreamedFillPixels && left < right;
#endif
        for (int32_t y = area.top; y < area.bottom; ++y) {
            TQColor64* row = work + static_cast<size_t>(y) * width;
            // left and right may cross when the mask's bounds miss the area; this test keeps such
            // rows from the two partial clears below, which would then reach outside the area.
            const bool rowInside = y >= top && y < bottom && left < right;
            if (clear) {
                // What lies outside the mask's bounds is outside the mask.
                if (!rowInside) {
                    memset(row + area.left, 0, sizeof(TQColor64) * static_cast<size_t>(area.right - area.left));
                    continue;
                }
                memset(row + area.left, 0, sizeof(TQColor64) * static_cast<size_t>(left - area.left));
                memset(row + right, 0, sizeof(TQColor64) * static_cast<size_t>(area.right - right));
            }
            if (!rowInside) continue;
            const uint8_t* mask = spec.areaMask + static_cast<size_t>(y) * width;
            auto paintOne = [&](int32_t x) {
                // Written without a branch: masks change every few pixels
                // along a region's edges.
                const uint32_t n = mask[x];
                // Rounded scaling: density 65280 with mask byte 128 gives (8355840 + 127) / 255 =
                // 32768.
                const uint32_t alpha = n == 255 ? density : (density * n + 127) / 255;
                uint64_t pixel = 0;
                if (!clear) memcpy(&pixel, row + x, sizeof(pixel));
                const uint64_t painted = colour | (uint64_t(alpha) << 48);
                pixel = n ? painted : pixel;
                memcpy(row + x, &pixel, sizeof(pixel));
            };
            int32_t x = left;
#if defined(__SSE2__)
            // Eight pixels a step where their mask bytes are all 0 or 255
            // (a hard mask: all of it but a soft edge): each pixel the full
            // paint or what it was, chosen by its byte spread over it.
            const uint64_t full = colour | (uint64_t(density) << 48);
            const __m128i paint = _mm_set_epi32(static_cast<int32_t>(full >> 32), static_cast<int32_t>(full),
                                                static_cast<int32_t>(full >> 32), static_cast<int32_t>(full));
            const __m128i zero = _mm_setzero_si128();
            // Streaming stores need 16-byte alignment and a pixel takes 8 bytes, so painting at
            // most one pixel singly aligns the rest of the row.
            if (stream && (reinterpret_cast<uintptr_t>(row + x) & 15) != 0 && x < right) paintOne(x++);
            for (; x + 8 <= right; x += 8) {
                const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask + x));
                // A byte other than 0 and 255 differs from its sign spread.
                if (_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_cmplt_epi8(bytes, zero))) != 0xFFFF) {
                    for (int32_t j = x; j < x + 8; ++j) paintOne(j);
                    continue;
                }
                // Three doublings turn each mask byte into eight equal bytes, the size of a pixel;
                // each resulting vector covers two pixels, stored in order from 0 and 1 to 6 and
                // 7.
                const __m128i words = _mm_unpacklo_epi8(bytes, bytes);
                const __m128i pairs[2] = {_mm_unpacklo_epi16(words, words), _mm_unpackhi_epi16(words, words)};
                __m128i* to = reinterpret_cast<__m128i*>(row + x);
                for (int32_t half = 0; half < 2; ++half) {
                    const __m128i each[2] = {_mm_unpacklo_epi32(pairs[half], pairs[half]),
                                             _mm_unpackhi_epi32(pairs[half], pairs[half])};
                    for (int32_t q = 0; q < 2; ++q) {
                        __m128i* at = to + 2 * half + q;
                        // Clearing does not read the target; otherwise the old pixel stays where
                        // the mask is 0.
                        const __m128i kept = clear ? zero : _mm_andnot_si128(each[q], _mm_loadu_si128(at));
                        const __m128i pixels = _mm_or_si128(_mm_and_si128(each[q], paint), kept);
                        if (stream) {
                            _mm_stream_si128(at, pixels);
                        } else {
                            _mm_storeu_si128(at, pixels);
                        }
                    }
                }
            }
#endif
            for (; x < right; ++x) paintOne(x);
        }
#if defined(__SSE2__)
        // Streaming stores are weakly ordered; the fence makes them visible before any store that
        // follows, such as one telling another thread that the fill is done.
        if (stream) _mm_sfence();
#endif
        free(spans);
        return true;
    }
    for (int32_t y = area.top; y < area.bottom; ++y) {
        int32_t from = area.left, to = area.right;  // columns [from, to)
        if (spec.rectMask) {
            if (y < spec.rectMask->top || y >= spec.rectMask->bottom) continue;
            if (spec.rectMask->left > from) from = spec.rectMask->left;
            if (spec.rectMask->right < to) to = spec.rectMask->right;
        }
        if (spans) {
            const int32_t* s = spans + 2 * (y - area.top);
            if (s[0] > s[1]) continue;
            if (s[0] > from) from = s[0];
            if (s[1] + 1 < to) to = s[1] + 1;
        }
        TQColor64* row = work + static_cast<size_t>(y) * width;
        const TQColor64* sourceRow = spec.colorSource ? spec.colorSource + static_cast<size_t>(y) * width : nullptr;
        for (int32_t x = from; x < to; ++x) {
            uint16_t pr = r, pg = g, pb = b;
            int32_t density = spec.density;
            // With a source the pixel's own alpha replaces spec.density, whose value then matters
            // only in the zero test at the top of the function.
            if (sourceRow) {
                const TQColor64& s = sourceRow[x];
                pr = s.r;
                pg = s.g;
                pb = s.b;
                density = s.a;
            }
            TQColor64& pixel = row[x];
            // Compared with the density before mask and texture scale it, and equality keeps the
            // pixel.
            if (spec.onlyLower && pixel.a >= density) continue;

            int32_t n = 255;
            if (spec.areaMask) {
                if (blurred) {
                    // No bounds test here: a pixel outside the mask's bounds may still have
                    // selected pixels within the disc, which is how the soft edge spreads outward.
                    n = disc.Coverage(spec.areaMask, width, spec.areaBounds, x, y);
                } else {
                    const VMRect& mb = spec.areaBounds;
                    if (x < mb.left || x >= mb.right || y < mb.top || y >= mb.bottom) continue;
                    n = spec.areaMask[static_cast<size_t>(y) * width + x];
                }
                if (n == 0) continue;
            }

            int32_t alpha;
            if (textured) {
                const int32_t c = texture.Coverage(x, y);
                // The product can reach 65280 * 65280, about 4.26 billion, beyond int32, hence the
                // 64-bit step. Density and coverage both 32640 give 16320.
                alpha = static_cast<int32_t>((static_cast<int64_t>(density) * c + 12700) / 65280);
                if (n < 255) alpha = (n * alpha + 127) / 255;
                // A tip without a soft edge makes the result all or nothing: whatever is not 0
                // becomes 65280, even at a lower density.
                if (!texture.soft) alpha = alpha != 0 ? 65280 : 0;
            } else {
                alpha = n == 255 ? density : (density * n + 127) / 255;
            }
            // Zero leaves the pixel alone, so gaps in the texture do not erase earlier paint.
            if (alpha == 0) continue;
            if (spec.under) {
                BlendColorUnderDbl(pixel, pr, pg, pb, alpha);
            } else {
                pixel.r = pr;
                pixel.g = pg;
                pixel.b = pb;
                pixel.a = static_cast<uint16_t>(alpha);
            }
        }
    }
    free(spans);
    return true;
}
