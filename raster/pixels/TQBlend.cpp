// Layer compositing with blend modes (CompositePixels,
// CompositeArgb32Pixels) and the one-colour form of the mode formulas
// (BlendColorDbl and its helpers).
//
// The composite runs row by row in chunks of up to kChunk pixels. A first
// pass over a chunk does the integer work of every pixel in order (mask
// coverage, overlay merge, opacity, the work planes) and leaves the
// source's effective alpha per pixel, 0 for a skipped one; a second pass
// blends the chunk by the mode in doubles, two pixels at a time in the two
// lanes of a vector, with one loop per mode and protect flags so that
// nothing is decided per pixel that is fixed per call. Channel fractions
// come from a table of the exact quotients. Every result has the bits of
// the formulas computed one pixel at a time; per pixel the order of reads
// and writes of the planes and the target is that of a plain loop.
#include "raster/pixels/TQBlend.h"

#include <string.h>

#include "raster/pixels/TQBlendModes_p.h"
#include "raster/pixels/TQPixelMath_p.h"

using namespace tqpixels;

namespace {

const int32_t kChunk = 256;

// Blends n pixels of colour src with effective alphas onto dst. The
// alphas come from alpha (0 = skip), or from src's own alpha when alpha is
// null.
typedef void (*BlendSpanFn)(TQColor64* dst, const TQColor64* src, const int32_t* alpha, int32_t n);

// Channel fractions v / 65280 of every 16-bit value, the same doubles the
// division gives, so the loops look them up instead of dividing. The entry
// of v lies at v with its two bytes swapped: the whole-byte values v = b << 8
// that most pixels hold then fill 2 KB in a row instead of one entry every
// 2 KB, which would all fall into the same few cache sets.
struct FractionTable {
    double v[65536];
    FractionTable()
    {
        for (uint32_t i = 0; i < 65536; i++)
            v[((i & 0xFF) << 8) | (i >> 8)] = i / kFull;
    }
};

const double* Fractions()
{
    static const FractionTable table;
    return table.v;
}

// v / 65280 for a 16-bit value.
inline double Fraction(const double* fractions, uint32_t v)
{
    return fractions[((v & 0xFF) << 8) | (v >> 8)];
}

// Alpha fraction of an effective alpha, which opacities above 100 can push
// past the table.
inline double AlphaFraction(const double* fractions, int32_t A)
{
    return (uint32_t)A < 65536u ? Fraction(fractions, (uint32_t)A) : A / kFull;
}

inline int32_t EffectiveAlpha(const int32_t* alpha, const TQColor64* src, int32_t k)
{
    return alpha ? alpha[k] : src[k].a;
}

// Result alpha fraction; exactly 1 when either alpha is full (see
// UnionAlpha), decided on the integers.
inline double ResultAlpha(int32_t A, int32_t targetAlpha, double Sa, double Da)
{
    if (A == kChannelFull || targetAlpha == kChannelFull)
        return 1.0;
    return Sa + Da - Sa * Da;
}

// The blend loops take the pixels in pairs, one pixel per vector lane, so
// that every channel of both is worked out with one vector operation. A
// lane whose alpha is 0 is worked out on whatever it holds and not stored;
// an odd last pixel is paired with a dummy of alpha 0. Such a lane divides
// by a result alpha of 1 (see AlphasOf), so that it raises no
// floating-point exception where those are unmasked.
//
// With a whole function (mode 0), a pair whose alphas are each 0 or full
// goes to it pixel by pixel instead: it copies on integers what the double
// formula would give.
template <bool HasWhole, class PairFn, class WholeFn>
void ForEachPair(TQColor64* dst, const TQColor64* src, const int32_t* alpha, int32_t n, PairFn pair, WholeFn whole)
{
    const TQColor64 none = {0, 0, 0, 0};
    TQColor64 spare = none;
    for (int32_t k = 0; k < n; k += 2) {
        const bool last = k + 1 == n;
        const int32_t A0 = EffectiveAlpha(alpha, src, k);
        const int32_t A1 = last ? 0 : EffectiveAlpha(alpha, src, k + 1);
        if ((A0 | A1) == 0)
            continue;
        if (HasWhole && (A0 == 0 || A0 == kChannelFull) && (A1 == 0 || A1 == kChannelFull)) {
            if (A0 != 0)
                whole(dst[k], src[k]);
            if (A1 != 0)
                whole(dst[k + 1], src[k + 1]);
            continue;
        }
        pair(dst[k], last ? spare : dst[k + 1], src[k], last ? none : src[k + 1], A0, A1);
    }
}

// Alpha fractions of a pair, Sa and Da, and the result alpha Ra: exactly 1
// in a lane where either alpha is full (see UnionAlpha), and 1 in a lane
// whose source alpha is 0: that lane is not stored, and over a transparent
// target its Ra would be 0 and its colours 0 / 0.
struct PairAlpha {
    D2 Sa, Da, Ra;
    bool opaque;  // Ra is 1 in both lanes (the colours need no division)
};

TQ_PIXELS_INLINE PairAlpha AlphasOf(const double* fractions, int32_t A0, int32_t A1, const TQColor64& t0,
                          const TQColor64& t1)
{
    PairAlpha p;
    p.Sa = D2(AlphaFraction(fractions, A0), AlphaFraction(fractions, A1));
    p.Da = D2(Fraction(fractions, t0.a), Fraction(fractions, t1.a));
    const D2 one(1.0), zero(0.0);
    const M2 full = (p.Sa == one) | (p.Da == one) | (p.Sa == zero);
    p.Ra = Select(full, one, p.Sa + p.Da - p.Sa * p.Da);
    p.opaque = All(full);
    return p;
}

// Mode 0: colour = (target * (1 - Sa) * Da + source * Sa) / Ra, alpha Ra.
// Where Ra is 1 (an opaque source or target) the division changes nothing
// and is left out.
template <bool KeepAlpha, bool KeepColour>
void BlendNormal(TQColor64* dst, const TQColor64* src, const int32_t* alpha, int32_t n)
{
    const double* fractions = Fractions();
    const D2 one(1.0), full(kFull);
    auto whole = [](TQColor64& t, const TQColor64& s) {
        // An opaque source: Ra = 1 and 1 - Sa = 0, the colour is the source's.
        if (!KeepColour) {
            t.r = s.r;
            t.g = s.g;
            t.b = s.b;
        }
        if (!KeepAlpha)
            t.a = (uint16_t)kChannelFull;
    };
    auto pair = [&](TQColor64& t0, TQColor64& t1, const TQColor64& s0, const TQColor64& s1, int32_t A0,
                    int32_t A1) TQ_PIXELS_ALWAYS_INLINE {
        const PairAlpha p = AlphasOf(fractions, A0, A1, t0, t1);
        D2 tr, tg, tb, ta;
        LoadPair(t0, t1, tr, tg, tb, ta);
        const D2 newAlpha = KeepAlpha ? ta : p.Ra * full;
        if (KeepColour) {
            StorePair(t0, t1, tr, tg, tb, newAlpha, A0 != 0, A1 != 0);
            return;
        }
        D2 sr, sg, sb, sa;
        LoadPair(s0, s1, sr, sg, sb, sa);
        const D2 keep = one - p.Sa;
        D2 r = tr * keep * p.Da + sr * p.Sa;
        D2 g = tg * keep * p.Da + sg * p.Sa;
        D2 b = tb * keep * p.Da + sb * p.Sa;
        if (!p.opaque) {
            r = r / p.Ra;
            g = g / p.Ra;
            b = b / p.Ra;
        }
        StorePair(t0, t1, r, g, b, newAlpha, A0 != 0, A1 != 0);
    };
    ForEachPair<true>(dst, src, alpha, n, pair, whole);
}

// Modes 1 to 12: alpha Ra, each colour channel X * 65280 / Ra.
template <uint32_t Mode, bool KeepAlpha, bool KeepColour>
void BlendSeparable(TQColor64* dst, const TQColor64* src, const int32_t* alpha, int32_t n)
{
    const double* fractions = Fractions();
    const D2 full(kFull);
    auto pair = [&](TQColor64& t0, TQColor64& t1, const TQColor64& s0, const TQColor64& s1, int32_t A0,
                    int32_t A1) TQ_PIXELS_ALWAYS_INLINE {
        const PairAlpha p = AlphasOf(fractions, A0, A1, t0, t1);
        D2 tr, tg, tb, ta;
        LoadPair(t0, t1, tr, tg, tb, ta);
        const D2 newAlpha = KeepAlpha ? ta : p.Ra * full;
        if (KeepColour) {
            StorePair(t0, t1, tr, tg, tb, newAlpha, A0 != 0, A1 != 0);
            return;
        }
        const D2 scr(Fraction(fractions, s0.r), Fraction(fractions, s1.r));
        const D2 scg(Fraction(fractions, s0.g), Fraction(fractions, s1.g));
        const D2 scb(Fraction(fractions, s0.b), Fraction(fractions, s1.b));
        const D2 dcr(Fraction(fractions, t0.r), Fraction(fractions, t1.r));
        const D2 dcg(Fraction(fractions, t0.g), Fraction(fractions, t1.g));
        const D2 dcb(Fraction(fractions, t0.b), Fraction(fractions, t1.b));
        D2 r = BlendModeX<Mode>(scr * p.Sa, dcr * p.Da, scr, p.Sa, p.Da) * full;
        D2 g = BlendModeX<Mode>(scg * p.Sa, dcg * p.Da, scg, p.Sa, p.Da) * full;
        D2 b = BlendModeX<Mode>(scb * p.Sa, dcb * p.Da, scb, p.Sa, p.Da) * full;
        if (!p.opaque) {
            r = r / p.Ra;
            g = g / p.Ra;
            b = b / p.Ra;
        }
        StorePair(t0, t1, r, g, b, newAlpha, A0 != 0, A1 != 0);
    };
    ForEachPair<false>(dst, src, alpha, n, pair, [](TQColor64&, const TQColor64&) {});
}

// Mode 13: alpha (1 - Sa) * Da; colour untouched.
void BlendErase(TQColor64* dst, const TQColor64* src, const int32_t* alpha, int32_t n)
{
    const double* fractions = Fractions();
    for (int32_t k = 0; k < n; k++) {
        const int32_t A = EffectiveAlpha(alpha, src, k);
        if (A == 0)
            continue;
        TQColor64& t = dst[k];
        t.a = ToChannel((1 - AlphaFraction(fractions, A)) * Fraction(fractions, t.a) * kFull);
    }
}

// Modes above 13: alpha Ra only.
template <bool KeepAlpha>
void BlendAlphaOnly(TQColor64* dst, const TQColor64* src, const int32_t* alpha, int32_t n)
{
    if (KeepAlpha)
        return;
    const double* fractions = Fractions();
    for (int32_t k = 0; k < n; k++) {
        const int32_t A = EffectiveAlpha(alpha, src, k);
        if (A == 0)
            continue;
        TQColor64& t = dst[k];
        const int32_t targetAlpha = t.a;
        t.a = ToChannel(ResultAlpha(A, targetAlpha, AlphaFraction(fractions, A), Fraction(fractions, (uint32_t)targetAlpha)) *
                        kFull);
    }
}

template <uint32_t Mode, bool KeepAlpha, bool KeepColour>
constexpr BlendSpanFn SpanFor()
{
    if constexpr (Mode == 0)
        return &BlendNormal<KeepAlpha, KeepColour>;
    else if constexpr (Mode <= 12)
        return &BlendSeparable<Mode, KeepAlpha, KeepColour>;
    else if constexpr (Mode == 13)
        return &BlendErase;
    else
        return &BlendAlphaOnly<KeepAlpha>;
}

template <uint32_t Mode>
constexpr void FillSpans(BlendSpanFn (&table)[15][4])
{
    table[Mode][0] = SpanFor<Mode, false, false>();
    table[Mode][1] = SpanFor<Mode, true, false>();
    table[Mode][2] = SpanFor<Mode, false, true>();
    table[Mode][3] = SpanFor<Mode, true, true>();
}

struct SpanTable {
    BlendSpanFn spans[15][4];
    constexpr SpanTable() : spans()
    {
        FillSpans<0>(spans);
        FillSpans<1>(spans);
        FillSpans<2>(spans);
        FillSpans<3>(spans);
        FillSpans<4>(spans);
        FillSpans<5>(spans);
        FillSpans<6>(spans);
        FillSpans<7>(spans);
        FillSpans<8>(spans);
        FillSpans<9>(spans);
        FillSpans<10>(spans);
        FillSpans<11>(spans);
        FillSpans<12>(spans);
        FillSpans<13>(spans);
        FillSpans<14>(spans);
    }
};

constexpr SpanTable kSpans;

BlendSpanFn SelectSpan(uint32_t mode, uint8_t flags)
{
    const uint32_t index = mode > 13 ? 14 : mode;
    return kSpans.spans[index][((flags & kCompositeKeepAlpha) ? 1 : 0) | ((flags & kCompositeKeepColor) ? 2 : 0)];
}

// Everything of one composite that is fixed per call.
struct Composite {
    TQColor64* target;
    int32_t targetWidth;
    const TQColor64* source;    // TQColor64 source, or
    const uint32_t* sourceArgb;  // ARGB32 source
    int32_t sourceWidth;
    TransferRect rect;
    const TQColor64* overlay;
    bool overlayErases;
    const uint8_t* mask;
    VMRect maskBounds;
    int32_t opacity;
    uint8_t* plane0;  // null unless plane 0 is cleared
    uint8_t* plane1;  // null without work planes
    bool storePlane1;
    bool maskWithPlane1;
    bool overlayKeepsAlpha;
    int64_t stride;
    int64_t planeX, planeY;  // plane position of the first pixel
    BlendSpanFn span;
};

// First pass over one chunk of a row: the effective alpha of each pixel
// (0 when it is skipped) and, where the colour is not the source's own
// TQColor64, the colour in colours. Answers the colours the second pass
// blends; alpha becomes null when the alphas are the colours' own.
const TQColor64* PrepareChunk(const Composite& c, int32_t row, int32_t first, int32_t n, int32_t*& alpha,
                              TQColor64* colours)
{
    const TQColor64* src =
        c.source ? c.source + (size_t)(c.rect.sourceY + row) * c.sourceWidth + c.rect.sourceX + first : nullptr;
    const uint32_t* argb =
        c.sourceArgb ? c.sourceArgb + (size_t)(c.rect.sourceY + row) * c.sourceWidth + c.rect.sourceX + first
                     : nullptr;
    const int64_t py = c.planeY + row;
    const int64_t px0 = c.planeX + first;
    const int64_t base = py * c.stride + px0;

    // Plain case: the source's own alpha (alpha becomes null).
    if (!c.mask && !c.overlay && c.opacity == 100 && !c.storePlane1 && !c.maskWithPlane1) {
        alpha = nullptr;
        if (src)
            return src;
        for (int32_t k = 0; k < n; k++)
            colours[k] = Argb32ToColor64(argb[k]);
        return colours;
    }

    const bool rowInBounds = py >= c.maskBounds.top && py <= c.maskBounds.bottom;
    const bool merge = c.overlay && !c.overlayErases;
    const bool ownColours = merge || !src;
    for (int32_t k = 0; k < n; k++) {
        const int64_t px = px0 + k;
        const int64_t pos = base + k;
        int32_t v = 255;
        if (c.mask) {
            if (rowInBounds && px >= c.maskBounds.left && px <= c.maskBounds.right) {
                v = c.mask[pos];
                if (v == 0) {
                    alpha[k] = 0;
                    continue;
                }
            } else if (!c.overlay) {
                alpha[k] = 0;
                continue;
            }
        }
        TQColor64 colour = src ? src[k] : Argb32ToColor64(argb[k]);
        int64_t A = colour.a;
        if (c.overlay) {
            const TQColor64& o = c.overlay[pos];
            if (c.overlayErases) {
                if (o.a != 0)
                    A = TruncToInt32((1 - o.a / kFull) * (double)A);
            } else {
                const int32_t O = v != 255 ? o.a * v / 255 : o.a;
                if (O != 0) {
                    BlendOver(colour, o.r, o.g, o.b, O / kFull, c.overlayKeepsAlpha);
                    A = colour.a;
                }
                v = 255;
            }
        }
        if (ownColours)
            colours[k] = colour;
        if (c.opacity != 100)
            A = A * c.opacity / 100;
        if (c.storePlane1)
            c.plane1[pos] = (uint8_t)((A + 127) >> 8);
        if (c.maskWithPlane1)
            A = A * c.plane1[pos] / 255;
        if (v != 255)
            A = A * v / 255;
        alpha[k] = (int32_t)A;
    }
    return ownColours ? colours : src;
}

void RunComposite(const Composite& c)
{
    int32_t alphaChunk[kChunk];
    TQColor64 colours[kChunk];
    for (int32_t row = 0; row < c.rect.height; row++) {
        TQColor64* dst = c.target + (size_t)(c.rect.targetY + row) * c.targetWidth + c.rect.targetX;
        for (int32_t first = 0; first < c.rect.width; first += kChunk) {
            const int32_t n = c.rect.width - first < kChunk ? c.rect.width - first : kChunk;
            int32_t* alpha = alphaChunk;
            const TQColor64* colour = PrepareChunk(c, row, first, n, alpha, colours);
            c.span(dst + first, colour, alpha, n);
            if (c.plane0)
                memset(c.plane0 + ((c.planeY + row) * c.stride + c.planeX + first), 0, (size_t)n);
        }
    }
}

void SetUpComposite(Composite& c, uint32_t blendMode, const TQColor64* overlay, bool overlayErases,
                    const uint8_t* mask, const VMRect& maskBounds, int32_t opacity, uint8_t* workPlanes,
                    uint8_t flags, uint8_t flags2, int64_t planeHeight)
{
    c.overlay = overlay;
    c.overlayErases = overlayErases;
    c.mask = mask;
    c.maskBounds = maskBounds;
    c.opacity = opacity;
    c.plane0 = (workPlanes && (flags & kCompositeClearPlane0)) ? workPlanes : nullptr;
    c.plane1 = workPlanes ? workPlanes + c.stride * planeHeight : nullptr;
    c.storePlane1 = workPlanes && (flags & kCompositeStorePlane1);
    c.maskWithPlane1 = workPlanes && (flags2 & kCompositeMaskWithPlane1);
    c.overlayKeepsAlpha = (flags & kCompositeOverlayKeepsAlpha) != 0;
    c.span = SelectSpan(blendMode, flags);
}

} // namespace

void CompositePixels(TQColor64* target, int32_t targetWidth, int32_t targetHeight, int32_t targetX, int32_t targetY,
                     const TQColor64* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceX,
                     int32_t sourceY, uint32_t blendMode, bool targetSpace, const TQColor64* overlay,
                     bool overlayErases, const uint8_t* mask, const VMRect& maskBounds, int32_t width, int32_t height,
                     int32_t opacity, uint8_t* workPlanes, uint8_t flags, uint8_t flags2,
                     const VMPointSize* placement)
{
    Composite c;
    if (!target || !source ||
        !ClipTransfer(targetWidth, targetHeight, targetX, targetY, sourceWidth, sourceHeight, sourceX, sourceY, width,
                      height, c.rect))
        return;
    c.target = target;
    c.targetWidth = targetWidth;
    c.source = source;
    c.sourceArgb = nullptr;
    c.sourceWidth = sourceWidth;
    int64_t planeHeight;
    const int64_t startX = targetSpace ? c.rect.targetX : c.rect.sourceX;
    const int64_t startY = targetSpace ? c.rect.targetY : c.rect.sourceY;
    if (placement) {
        c.stride = placement->cx;
        planeHeight = placement->cy;
        c.planeX = startX + placement->x;
        c.planeY = startY + placement->y;
    } else {
        c.stride = targetSpace ? targetWidth : sourceWidth;
        planeHeight = targetSpace ? targetHeight : sourceHeight;
        c.planeX = startX;
        c.planeY = startY;
    }
    SetUpComposite(c, blendMode, overlay, overlayErases, mask, maskBounds, opacity, workPlanes, flags, flags2,
                   planeHeight);
    RunComposite(c);
}

void CompositeArgb32Pixels(TQColor64* target, int32_t targetWidth, int32_t targetHeight, int32_t targetX,
                           int32_t targetY, const uint32_t* source, int32_t sourceWidth, int32_t sourceHeight,
                           int32_t sourceX, int32_t sourceY, uint32_t blendMode, bool /*targetSpace*/,
                           const TQColor64* overlay, bool overlayErases, const uint8_t* mask,
                           const VMRect& maskBounds, int32_t width, int32_t height, int32_t opacity,
                           uint8_t* workPlanes, uint8_t flags, uint8_t flags2)
{
    Composite c;
    if (!target || !source ||
        !ClipTransfer(targetWidth, targetHeight, targetX, targetY, sourceWidth, sourceHeight, sourceX, sourceY, width,
                      height, c.rect))
        return;
    c.target = target;
    c.targetWidth = targetWidth;
    c.source = nullptr;
    c.sourceArgb = source;
    c.sourceWidth = sourceWidth;
    c.stride = targetWidth;
    c.planeX = c.rect.targetX;
    c.planeY = c.rect.targetY;
    SetUpComposite(c, blendMode, overlay, overlayErases, mask, maskBounds, opacity, workPlanes, flags, flags2,
                   targetHeight);
    RunComposite(c);
}

void BlendColorDbl(TQColorDbl& destination, const TQColorDbl& source, uint32_t blendMode)
{
    const double sa = source.a, da = destination.a;
    if (!(sa > 0.0))
        return;
    if (blendMode == 13) {
        destination.a = (1 - sa) * da;
        return;
    }
    const double ra = UnionAlpha(sa, da);
    if (blendMode == 0) {
        destination.r = (source.r * sa + destination.r * (1 - sa) * da) / ra;
        destination.g = (source.g * sa + destination.g * (1 - sa) * da) / ra;
        destination.b = (source.b * sa + destination.b * (1 - sa) * da) / ra;
    } else if (blendMode <= 12) {
        double* channels[3] = {&destination.r, &destination.g, &destination.b};
        const double sources[3] = {source.r, source.g, source.b};
        for (int k = 0; k < 3; k++) {
            const double Sc = sources[k] / kFull, Dc = *channels[k] / kFull;
            const double Sca = Sc * sa, Dca = Dc * da;
            double x = 0;
            switch (blendMode) {
            case 1: x = BlendModeX<1>(Sca, Dca, Sc, sa, da); break;
            case 2: x = BlendModeX<2>(Sca, Dca, Sc, sa, da); break;
            case 3: x = BlendModeX<3>(Sca, Dca, Sc, sa, da); break;
            case 4: x = BlendModeX<4>(Sca, Dca, Sc, sa, da); break;
            case 5: x = BlendModeX<5>(Sca, Dca, Sc, sa, da); break;
            case 6: x = BlendModeX<6>(Sca, Dca, Sc, sa, da); break;
            case 7: x = BlendModeX<7>(Sca, Dca, Sc, sa, da); break;
            case 8: x = BlendModeX<8>(Sca, Dca, Sc, sa, da); break;
            case 9: x = BlendModeX<9>(Sca, Dca, Sc, sa, da); break;
            case 10: x = BlendModeX<10>(Sca, Dca, Sc, sa, da); break;
            case 11: x = BlendModeX<11>(Sca, Dca, Sc, sa, da); break;
            default: x = BlendModeX<12>(Sca, Dca, Sc, sa, da); break;
            }
            *channels[k] = x * kFull / ra;
        }
    }
    destination.a = ra;
}

void UnpackColorDbl(TQColorDbl& colour, uint32_t argb)
{
    colour.r = (double)(((argb >> 16) & 0xFF) << 8);
    colour.g = (double)(argb & 0xFF00);
    colour.b = (double)((argb & 0xFF) << 8);
    colour.a = (double)((argb >> 24) << 8) / kFull;
}

void ScaleColorDbl(const TQColorDbl& input, double factor, TQColorDbl& output)
{
    output.r = input.r * factor;
    output.g = input.g * factor;
    output.b = input.b * factor;
    output.a = input.a * factor;
}
