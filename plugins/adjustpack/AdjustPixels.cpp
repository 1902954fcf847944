// The pixel work of the gray scale, two-level and negative adjustments.
//
// The row loops are instantiated per gray mode, so that the choice of the
// formula is made once per rectangle; opaque and fully transparent pixels
// skip the normalisation's doubles (for alpha 65280, u is exactly 1 and the
// read gives the stored channels back).
#include "plugins/adjustpack/AdjustPixels.h"

#include <stddef.h>

namespace adjustpack {

namespace {

const uint32_t kFull = static_cast<uint32_t>(kChannelFull);

struct Channels {
    uint32_t r;
    uint32_t g;
    uint32_t b;
    uint32_t a;
};

inline Channels Normalize(const TQColor64& p)
{
    Channels c;
    if (p.a == kFull) {
        c.r = p.r;
        c.g = p.g;
        c.b = p.b;
        c.a = p.a;
        return c;
    }
    if (p.a == 0) {
        c.r = c.g = c.b = kFull;
        c.a = 0;
        return c;
    }
    const double u = static_cast<double>(p.a) / 65280.0;
    const double inverse = 1.0 / u;
    c.r = static_cast<uint32_t>((static_cast<double>(p.r) * u + 0.0) * inverse);
    c.g = static_cast<uint32_t>((static_cast<double>(p.g) * u + 0.0) * inverse);
    c.b = static_cast<uint32_t>((static_cast<double>(p.b) * u + 0.0) * inverse);
    c.a = static_cast<uint32_t>(u * 65280.0);
    return c;
}

inline uint32_t ClampGray(int32_t g)
{
    if (g < 0) return 0;
    if (g > 65535) return 65535;
    return static_cast<uint32_t>(g);
}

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
        if (hi == 0 || hi == lo) return 0;
        return (hi - lo) * 255 / hi * 256;
    }
    case 8: {
        const int32_t sum = (static_cast<int32_t>(b) + 65280) * 8192 - 5427 * static_cast<int32_t>(g) -
                            2765 * static_cast<int32_t>(r);
        return ClampGray(sum >> 14);
    }
    case 9: {
        const int32_t sum = (static_cast<int32_t>(r) + 65280) * 8192 - 6860 * static_cast<int32_t>(g) -
                            1332 * static_cast<int32_t>(b);
        return ClampGray(sum >> 14);
    }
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

template <int32_t Mode>
inline TQColor64 GrayOne(const TQColor64& source, const GrayColouring& colouring)
{
    const Channels c = Normalize(source);
    const uint32_t g = Gray<Mode>(c.r, c.g, c.b);
    TQColor64 out;
    out.r = static_cast<uint16_t>(g * colouring.r / 255);
    out.g = static_cast<uint16_t>(g * colouring.g / 255);
    out.b = static_cast<uint16_t>(g * colouring.b / 255);
    out.a = static_cast<uint16_t>(c.a);
    return out;
}

template <int32_t Mode>
void GrayRows(const TQColor64* source, TQColor64* destination, int32_t stride, const PixelRect& rect,
              const GrayColouring& colouring)
{
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(stride);
        const TQColor64* s = source + row;
        TQColor64* d = destination + row;
        for (int32_t x = rect.left; x < rect.right; ++x) d[x] = GrayOne<Mode>(s[x], colouring);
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
        return GrayColouring{(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF};
    }
    if (colouring < 0 || colouring > 6) colouring = 0;
    return kFixed[colouring];
}

TQColor64 NormalizePixel(const TQColor64& pixel)
{
    const Channels c = Normalize(pixel);
    TQColor64 out;
    out.r = static_cast<uint16_t>(c.r);
    out.g = static_cast<uint16_t>(c.g);
    out.b = static_cast<uint16_t>(c.b);
    out.a = static_cast<uint16_t>(c.a);
    return out;
}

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
    const uint32_t limit = static_cast<uint32_t>(threshold) * 256;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(stride);
        const TQColor64* s = source + row;
        TQColor64* d = destination + row;
        for (int32_t x = rect.left; x < rect.right; ++x) {
            const Channels c = Normalize(s[x]);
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
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(stride);
        const TQColor64* s = source + row;
        TQColor64* d = destination + row;
        for (int32_t x = rect.left; x < rect.right; ++x) d[x] = NegaPixel(s[x]);
    }
}

} // namespace adjustpack
