// The pixel work of the gray scale, two-level and negative adjustments.
//
// The row loops are instantiated per gray mode, so that the choice of the
// formula is made once per rectangle; opaque and fully transparent pixels
// skip the normalisation's doubles (for alpha 65280, u is exactly 1 and the
// read gives the stored channels back).
#include "plugins/adjustpack/AdjustPixels.h"

#include <stddef.h>
#include <string.h>

namespace adjustpack {

namespace {

// Turns rectangles of 16-bit pixels into gray, two-level or negative ones. For gray, the mode
// picks a template instance, GrayRows picks the white or tinted form, and GrayRowsOf reads each
// pixel normalised, computes its gray value and stores it. MonoPixels uses the same normalised
// read, while the negative works on the stored channels. The one-pixel gray and two-level
// functions run the rectangle functions on a 1 x 1 rectangle, so both forms agree. The alpha
// table, filled on first use and only read afterwards, is the one piece of shared working state.
const uint32_t kFull = static_cast<uint32_t>(kChannelFull);

struct Channels {
    uint32_t r;
    uint32_t g;
    uint32_t b;
    uint32_t a;
};

// u = A / 65280 and 1 / u for every alpha value, made once: the
// normalised read of a translucent pixel is then four products.
struct AlphaFactors {
    double u;
    double inverse;
};

// The table is filled inside the initialiser of a function-local static, which C++ runs once even
// when several threads arrive together. Entry 0 is set by hand because 1 / u would divide by zero.
const AlphaFactors* AlphaTable()
{
    static const AlphaFactors* table = [] {
        static AlphaFactors factors[65536];
        factors[0] = AlphaFactors{0.0, 0.0};
        for (uint32_t a = 1; a < 65536; ++a) {
            const double u = static_cast<double>(a) / 65280.0;
            factors[a] = AlphaFactors{u, 1.0 / u};
        }
        return factors;
    }();
    return table;
}

inline Channels NormalizeTranslucent(const TQColor64& p, const AlphaFactors* table)
{
    Channels c;
    // The stored colour of a fully transparent pixel is dropped here. MonoPixels, for example,
    // turns such a pixel white with alpha 0 at any threshold from 1 to 255.
    if (p.a == 0) {
        c.r = c.g = c.b = kFull;
        c.a = 0;
        return c;
    }
    const double u = table[p.a].u;
    const double inverse = table[p.a].inverse;
    // The product must not be shortened to p.r: u times its rounded inverse can land just below a
    // whole number, and the cast then drops one unit that the results are meant to keep.
    c.r = static_cast<uint32_t>((static_cast<double>(p.r) * u + 0.0) * inverse);
    c.g = static_cast<uint32_t>((static_cast<double>(p.g) * u + 0.0) * inverse);
    c.b = static_cast<uint32_t>((static_cast<double>(p.b) * u + 0.0) * inverse);
    c.a = static_cast<uint32_t>(u * 65280.0);
    return c;
}

inline Channels Normalize(const TQColor64& p, const AlphaFactors* table)
{
    if (p.a == kFull) return Channels{p.r, p.g, p.b, p.a};
    return NormalizeTranslucent(p, table);
}

// Takes a signed value because the difference modes can go below zero: in mode 8, r = g = 65535
// with b = 0 gives -128, which would become a huge number if cast unclamped.
inline uint32_t ClampGray(int32_t g)
{
    if (g < 0) return 0;
    if (g > 65535) return 65535;
    return static_cast<uint32_t>(g);
}

// Rounds a channel in 0..65280 to a byte, with exact halves going down: 128 gives 0, 129 gives 1
// and 65280 gives 255.
inline uint32_t ByteOf(uint32_t channel)
{
    return (channel + 127) >> 8;
}

template <int32_t Mode>
inline uint32_t Gray(uint32_t r, uint32_t g, uint32_t b)
{
    switch (Mode) {
    case 1:
        return (r + g + b) / 3;
    case 2:
        // The weights add up to 16384, which the shift by 14 divides out, so r = g = b comes back
        // unchanged. Even 65535 in each channel stays within 32 bits.
        return (4897 * r + 9611 * g + 1876 * b) >> 14;
    case 3: {
        // The value of the 8-bit colour's HSV: its largest byte.
        uint32_t v = ByteOf(r);
        const uint32_t gb = ByteOf(g);
        const uint32_t bb = ByteOf(b);
        if (gb > v) v = gb;
        if (bb > v) v = bb;
        return v * 256;
    }
    case 4:
        return r;
    case 5:
        return g;
    case 6:
        return b;
    case 7: {
        // The saturation of the 8-bit colour's HSV: (max - min) x 255 / max.
        const uint32_t rb = ByteOf(r);
        const uint32_t gb = ByteOf(g);
        const uint32_t bb = ByteOf(b);
        uint32_t hi = rb;
        uint32_t lo = rb;
        if (gb > hi) hi = gb;
        if (bb > hi) hi = bb;
        if (gb < lo) lo = gb;
        if (bb < lo) lo = bb;
        // Black has to leave before the division by hi.
        if (hi == 0 || hi == lo) return 0;
        // The division truncates before the scaling by 256, so the result is a multiple of 256.
        // Bytes 200, 100 and 50 give 150 * 255 / 200 = 191, then 48896.
        return (hi - lo) * 255 / hi * 256;
    }
    case 8: {
        // Measures how far blue stands above a mix of green and red. The subtracted weights add up
        // to 8192, so r = g = b gives 32640, pure blue gives 65280 and pure yellow gives 0. The
        // largest sum still fits a signed 32-bit integer.
        const int32_t sum = (static_cast<int32_t>(b) + 65280) * 8192 - 5427 * static_cast<int32_t>(g) -
                            2765 * static_cast<int32_t>(r);
        return ClampGray(sum >> 14);
    }
    case 9: {
        // The same scheme for red: 6860 + 1332 is again 8192, so r = g = b gives 32640, pure red
        // 65280 and pure cyan 0.
        const int32_t sum = (static_cast<int32_t>(r) + 65280) * 8192 - 6860 * static_cast<int32_t>(g) -
                            1332 * static_cast<int32_t>(b);
        return ClampGray(sum >> 14);
    }
    // Mode 0 and unknown modes: the midpoint between the largest and the smallest channel.
    default: {
        uint32_t hi = r;
        uint32_t lo = r;
        if (g > hi) hi = g;
        if (b > hi) hi = b;
        if (g < lo) lo = g;
        if (b < lo) lo = b;
        return (hi + lo) / 2;
    }
    }
}

template <int32_t Mode, bool White>
inline TQColor64 GrayOne(const Channels& c, const GrayColouring& colouring)
{
    const uint32_t g = Gray<Mode>(c.r, c.g, c.b);
    TQColor64 out;
    if (White) {
        // g x 255 / 255
        out.r = out.g = out.b = static_cast<uint16_t>(g);
    } else {
        // Multiplying before dividing keeps the precision: g = 65280 with factor 128 gives 32768,
        // whereas g / 255 first would truncate for most other values.
        out.r = static_cast<uint16_t>(g * colouring.r / 255);
        out.g = static_cast<uint16_t>(g * colouring.g / 255);
        out.b = static_cast<uint16_t>(g * colouring.b / 255);
    }
    out.a = static_cast<uint16_t>(c.a);
    return out;
}

template <int32_t Mode, bool White>
void GrayRowsOf(const TQColor64* source, TQColor64* destination, int32_t stride, const PixelRect& rect,
                const GrayColouring& colouring)
{
    const AlphaFactors* table = AlphaTable();
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        // The offset is computed in size_t, as y * stride could overflow 32 bits in a large image.
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(stride);
        const TQColor64* s = source + row;
        TQColor64* d = destination + row;
        for (int32_t x = rect.left; x < rect.right; ++x) {
            // The pixel is copied before d[x] is written, which lets source and destination be the
            // same buffer.
            const TQColor64 p = s[x];
            if (p.a == kFull) {
                d[x] = GrayOne<Mode, White>(Channels{p.r, p.g, p.b, kFull}, colouring);
            } else {
                d[x] = GrayOne<Mode, White>(NormalizeTranslucent(p, table), colouring);
            }
        }
    }
}

template <int32_t Mode>
void GrayRows(const TQColor64* source, TQColor64* destination, int32_t stride, const PixelRect& rect,
              const GrayColouring& colouring)
{
    // With all three factors at 255 the tinting changes nothing, so the instance without
    // multiplications gives the same pixels.
    if (colouring.r == 255 && colouring.g == 255 && colouring.b == 255) {
        GrayRowsOf<Mode, true>(source, destination, stride, rect, colouring);
    } else {
        GrayRowsOf<Mode, false>(source, destination, stride, rect, colouring);
    }
}

bool IsEmpty(const PixelRect& rect)
{
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

} // namespace

GrayColouring GetGrayColouring(int32_t colouring, uint32_t drawColor, uint32_t backColor)
{
    static const GrayColouring kFixed[7] = {
        {255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 0},
    };
    if (colouring == 7 || colouring == 8) {
        const uint32_t c = colouring == 7 ? drawColor : backColor;
        // The top byte, alpha, is ignored: 0xFF336699 gives the factors 51, 102 and 153.
        return GrayColouring{(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF};
    }
    if (colouring < 0 || colouring > 6) colouring = 0;
    return kFixed[colouring];
}

TQColor64 NormalizePixel(const TQColor64& pixel)
{
    const Channels c = Normalize(pixel, AlphaTable());
    TQColor64 out;
    out.r = static_cast<uint16_t>(c.r);
    out.g = static_cast<uint16_t>(c.g);
    out.b = static_cast<uint16_t>(c.b);
    out.a = static_cast<uint16_t>(c.a);
    return out;
}

// Maps a run-time mode to its template instance. A new mode needs a case both here and in
// GrayScalePixels, or the one left out silently falls back to mode 0.
uint32_t ComputeGrayValue(int32_t mode, uint32_t r, uint32_t g, uint32_t b)
{
    switch (mode) {
    case 1: return Gray<1>(r, g, b);
    case 2: return Gray<2>(r, g, b);
    case 3: return Gray<3>(r, g, b);
    case 4: return Gray<4>(r, g, b);
    case 5: return Gray<5>(r, g, b);
    case 6: return Gray<6>(r, g, b);
    case 7: return Gray<7>(r, g, b);
    case 8: return Gray<8>(r, g, b);
    case 9: return Gray<9>(r, g, b);
    default: return Gray<0>(r, g, b);
    }
}

TQColor64 GrayScalePixel(const TQColor64& source, int32_t mode, const GrayColouring& colouring)
{
    TQColor64 out = source;
    GrayScalePixels(&source, &out, 1, PixelRect{0, 0, 1, 1}, mode, colouring);
    return out;
}

TQColor64 MonoPixel(const TQColor64& source, int32_t threshold)
{
    TQColor64 out = source;
    MonoPixels(&source, &out, 1, PixelRect{0, 0, 1, 1}, threshold);
    return out;
}

TQColor64 NegaPixel(const TQColor64& source)
{
    TQColor64 out;
    // A channel above 65280 wraps within 16 bits: 65535 becomes 65281. NegaPixels relies on this
    // form for leftover pixels, so the two must wrap alike.
    out.r = static_cast<uint16_t>(kFull - source.r);
    out.g = static_cast<uint16_t>(kFull - source.g);
    out.b = static_cast<uint16_t>(kFull - source.b);
    out.a = source.a;
    return out;
}

void GrayScalePixels(const TQColor64* source, TQColor64* destination, int32_t stride, const PixelRect& rect,
                     int32_t mode, const GrayColouring& colouring)
{
    if (!source || !destination || IsEmpty(rect)) return;
    switch (mode) {
    case 1: GrayRows<1>(source, destination, stride, rect, colouring); break;
    case 2: GrayRows<2>(source, destination, stride, rect, colouring); break;
    case 3: GrayRows<3>(source, destination, stride, rect, colouring); break;
    case 4: GrayRows<4>(source, destination, stride, rect, colouring); break;
    case 5: GrayRows<5>(source, destination, stride, rect, colouring); break;
    case 6: GrayRows<6>(source, destination, stride, rect, colouring); break;
    case 7: GrayRows<7>(source, destination, stride, rect, colouring); break;
    case 8: GrayRows<8>(source, destination, stride, rect, colouring); break;
    case 9: GrayRows<9>(source, destination, stride, rect, colouring); break;
    default: GrayRows<0>(source, destination, stride, rect, colouring); break;
    }
}

void MonoPixels(const TQColor64* source, TQColor64* destination, int32_t stride, const PixelRect& rect,
                int32_t threshold)
{
    if (!source || !destination || IsEmpty(rect)) return;
    // Threshold 128 gives a limit of 32768, and 255 gives 65280, which only full red reaches.
    // Threshold 0 would make every pixel white.
    const uint32_t limit = static_cast<uint32_t>(threshold) * 256;
    const AlphaFactors* table = AlphaTable();
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(stride);
        const TQColor64* s = source + row;
        TQColor64* d = destination + row;
        for (int32_t x = rect.left; x < rect.right; ++x) {
            const Channels c = Normalize(s[x], table);
            // Green and blue play no part: r = 0 with g = b = 65280 comes out black at threshold
            // 128.
            const uint16_t v = c.r >= limit ? static_cast<uint16_t>(kFull) : 0;
            d[x].r = v;
            d[x].g = v;
            d[x].b = v;
            d[x].a = static_cast<uint16_t>(c.a);
        }
    }
}

void NegaPixels(const TQColor64* source, TQColor64* destination, int32_t stride, const PixelRect& rect)
{
    if (!source || !destination || IsEmpty(rect)) return;
    // Two pixels at a time as eight 16-bit lanes: 65280 - v in the colour
    // lanes (wrapping within the lane, as the one-pixel form keeps 16
    // bits), alpha passed through.
    typedef uint16_t Lanes __attribute__((vector_size(16)));
    // Both masks depend on alpha being the fourth 16-bit field of each pixel. Zero in the alpha
    // lanes of full is harmless, since those lanes are masked out of the difference.
    const Lanes full = {65280, 65280, 65280, 0, 65280, 65280, 65280, 0};
    const Lanes alpha = {0, 0, 0, 0xFFFF, 0, 0, 0, 0xFFFF};
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(stride);
        const TQColor64* s = source + row;
        TQColor64* d = destination + row;
        int32_t x = rect.left;
        // The bound keeps each 16-byte load and store inside the rectangle. A width of 5 takes two
        // pairs and leaves one pixel to the loop below.
        for (; x + 2 <= rect.right; x += 2) {
            Lanes v;
            // memcpy permits any pixel alignment, and both pixels are loaded before either is
            // stored, so working in place is fine.
            memcpy(&v, s + x, sizeof v);
            const Lanes out = ((full - v) & ~alpha) | (v & alpha);
            memcpy(d + x, &out, sizeof out);
        }
        for (; x < rect.right; ++x) d[x] = NegaPixel(s[x]);
    }
}

} // namespace adjustpack
