// Private: the blend loops of the composite's second pass, written once
// over a lane set L and compiled once per vector width: two lanes
// (TQBlendLanes2_p.h: SSE2, or two plain doubles without it) and four lanes
// (TQBlendAvx2_p.h, chosen at run time where the processor has AVX2), each
// in several files of a few modes.
//
// Every lane does the scalar formula's IEEE double operations on its own
// pixel in the same order, and nothing is fused or reordered, so each width
// gives the same bits; the width only decides how many pixels share one
// instruction. The loops take the pixels in groups of L::kWidth, one pixel
// per lane. A lane whose alpha is 0 is worked out on whatever it holds and
// not stored (its pixel keeps its bits); the pixels after the last whole
// group are worked out in a group padded with transparent pixels of alpha
// 0. Such lanes divide by a result alpha of 1 (see ResultAlphas), so that
// they raise no floating-point exception where those are unmasked.
//
// Channel fractions (v / 65280) are computed with ChannelFraction, which
// gives the division's bits.
//
// L provides, for kWidth pixels in a row (A: their effective alphas, or
// null for the source pixels' own):
//   V, M                     the double vector and its per-lane condition
//   Classify(A, s)           the GroupKind of the alphas
//   StoreWhole<KeepAlpha, KeepColour>(t, s, present)
//                            mode 0 for alphas each 0 or full: the source's
//                            colour and full alpha into the present pixels
//   AlphaValues(A)           the effective alphas A (not null) as doubles
//   Load(p, r, g, b, a)      the channels as doubles
//   Store(p, r, g, b, a, present)
//                            the truncated channels into the pixels whose
//                            bit (1 << lane) is set in present
// and the arithmetic of TQPixelMath_p.h's D2 on V (All: every lane true).
//
// This header is included by each of those files after its own lane set;
// everything in it has internal linkage, so the two widths never share a
// compiled function (the four-lane copies are compiled for AVX2 only).
#pragma once

#include <stdint.h>

#include "raster/pixels/TQBlend.h"
#include "raster/pixels/TQBlendModes_p.h"
#include "raster/pixels/TQColor64.h"
#include "raster/pixels/TQPixelMath_p.h"

namespace tqpixels {

// Blends n pixels of colour src with effective alphas onto dst. The
// alphas come from alpha (0 = skip), or from src's own alpha when alpha is
// null.
typedef void (*BlendSpanFn)(TQColor64* dst, const TQColor64* src, const int32_t* alpha, int32_t n);

// The loops of one width: [mode 0..13, 14 for the modes above 13][protect
// flags: 1 keep alpha | 2 keep colour].
struct BlendSpanTable {
    BlendSpanFn spans[15][4];
};

namespace {

// ChannelFraction of TQColor64.h (v / 65280 with the division's bits,
// without dividing) on a vector of channel values.
template <class V>
TQ_PIXELS_INLINE V ChannelFraction(V v)
{
    return v * V(kChannelFractionHigh) + v * V(kChannelFractionLow);
}

inline int32_t EffectiveAlpha(const int32_t* alpha, const TQColor64* src, int32_t k)
{
    return alpha ? alpha[k] : src[k].a;
}

// How far ahead of a group the loops fetch its rows: 256 pixels, 2 KB.
const int32_t kPrefetchPixels = 256;

// What a group's alphas ask for: the lanes to store (bit i for lane i,
// alpha not 0) and whether every alpha is 0 or full.
struct GroupKind {
    uint32_t present;
    bool whole;
};

// Calls group(dst + k, src + k, A, present) for each group of kWidth pixels
// with their effective alphas (A = alpha + k, or null: the source pixels'
// own) and the lanes to store, skipping groups whose alphas are all 0. With
// HasWhole (mode 0), a group whose alphas are each 0 or full goes to
// L::StoreWhole instead: it copies on integers what the double formula
// would give.
template <class L, bool HasWhole, bool KeepAlpha, bool KeepColour, class GroupFn>
TQ_PIXELS_INLINE void ForEachGroup(TQColor64* dst, const TQColor64* src, const int32_t* alpha, int32_t n,
                                   GroupFn group)
{
    const int32_t W = L::kWidth;
    // One group: A null or its W alphas.
    auto run = [&](TQColor64* t, const TQColor64* s, const int32_t* A) TQ_PIXELS_ALWAYS_INLINE {
        const GroupKind kind = L::Classify(A, s);
        if (kind.present == 0)
            return;
        if (HasWhole && kind.whole) {
            L::template StoreWhole<KeepAlpha, KeepColour>(t, s, kind.present);
            return;
        }
        group(t, s, A, kind.present);
    };
    int32_t k = 0;
    for (; k + W <= n; k += W) {
        // Layers and canvases are far larger than the caches: their lines
        // are asked for 2 KB ahead (a line of 8 pixels at a time), so the
        // pixels are at hand when the group reaches them. Past the end of a
        // row the addresses belong to the next row, or to nothing (a
        // prefetch never faults).
        if ((k & 7) == 0) {
            __builtin_prefetch(dst + k + kPrefetchPixels, 1, 3);
            __builtin_prefetch(src + k + kPrefetchPixels, 0, 3);
        }
        run(dst + k, src + k, alpha ? alpha + k : nullptr);
    }
    if (k == n)
        return;
    TQColor64 t[W], s[W];
    int32_t A[W];
    for (int32_t i = 0; i < W; i++) {
        const bool in = k + i < n;
        const TQColor64 none = {0, 0, 0, 0};
        t[i] = in ? dst[k + i] : none;
        s[i] = in ? src[k + i] : none;
        A[i] = in ? EffectiveAlpha(alpha, src, k + i) : 0;
    }
    run(t, s, A);
    for (int32_t i = 0; k + i < n; i++)
        dst[k + i] = t[i];
}

// The channels of a group's source and target as doubles, the alpha
// fractions Sa and Da and the result alpha Ra: exactly 1 in a lane where
// either alpha is full (see UnionAlpha), and 1 in a lane whose source alpha
// is 0: that lane is not stored, and over a transparent target its Ra would
// be 0 and its colours 0 / 0.
template <class L>
struct GroupValues {
    typename L::V sr, sg, sb, sa;
    typename L::V tr, tg, tb, ta;
    typename L::V Sa, Da, Ra;
    bool opaque;  // Ra is 1 in every lane (the colours need no division)
};

template <class L, class V = typename L::V>
TQ_PIXELS_INLINE GroupValues<L> LoadGroup(const int32_t* A, const TQColor64* s, V tr, V tg, V tb, V ta)
{
    typedef typename L::M M;
    GroupValues<L> p;
    L::Load(s, p.sr, p.sg, p.sb, p.sa);
    p.tr = tr;
    p.tg = tg;
    p.tb = tb;
    p.ta = ta;
    p.Sa = ChannelFraction(A ? L::AlphaValues(A) : p.sa);
    p.Da = ChannelFraction(p.ta);
    const V one(1.0), zero(0.0);
    const M full = (p.Sa == one) | (p.Da == one) | (p.Sa == zero);
    p.Ra = Select(full, one, p.Sa + p.Da - p.Sa * p.Da);
    p.opaque = All(full);
    return p;
}

// A group whose target alphas are all full (the usual canvas) has Da = 1
// and Ra = 1 exactly (see UnionAlpha): the colours need no division and
// every product with Da is the other factor. The loops below leave those
// out, which keeps each stored channel (see OpaqueAlpha); the separable
// modes do the same with Sa where the sources are opaque too.
//
// Mode 0: colour = (target * (1 - Sa) * Da + source * Sa) / Ra, alpha Ra.
// Where Ra is 1 (an opaque source or target) the division changes nothing
// and is left out.
template <class L, bool KeepAlpha, bool KeepColour>
void BlendNormal(TQColor64* dst, const TQColor64* src, const int32_t* alpha, int32_t n)
{
    typedef typename L::V V;
    auto group = [](TQColor64* t, const TQColor64* s, const int32_t* A, uint32_t present) TQ_PIXELS_ALWAYS_INLINE {
        const V one(1.0), full(kFull);
        V tr, tg, tb, ta;
        L::Load(t, tr, tg, tb, ta);
        if (!KeepColour && All(ta == full)) {
            V sr, sg, sb, sa;
            L::Load(s, sr, sg, sb, sa);
            const V Sa = ChannelFraction(A ? L::AlphaValues(A) : sa);
            const V keep = one - Sa;
            L::Store(t, tr * keep + sr * Sa, tg * keep + sg * Sa, tb * keep + sb * Sa, full, present);
            return;
        }
        const GroupValues<L> p = LoadGroup<L>(A, s, tr, tg, tb, ta);
        const V newAlpha = KeepAlpha ? p.ta : p.Ra * full;
        if (KeepColour) {
            L::Store(t, p.tr, p.tg, p.tb, newAlpha, present);
            return;
        }
        const V keep = one - p.Sa;
        V r = p.tr * keep * p.Da + p.sr * p.Sa;
        V g = p.tg * keep * p.Da + p.sg * p.Sa;
        V b = p.tb * keep * p.Da + p.sb * p.Sa;
        if (!p.opaque) {
            r = r / p.Ra;
            g = g / p.Ra;
            b = b / p.Ra;
        }
        L::Store(t, r, g, b, newAlpha, present);
    };
    ForEachGroup<L, true, KeepAlpha, KeepColour>(dst, src, alpha, n, group);
}

// Modes 1 to 12: alpha Ra, each colour channel X * 65280 / Ra.
template <class L, uint32_t Mode, bool KeepAlpha, bool KeepColour>
void BlendSeparable(TQColor64* dst, const TQColor64* src, const int32_t* alpha, int32_t n)
{
    typedef typename L::V V;
    auto group = [](TQColor64* t, const TQColor64* s, const int32_t* A, uint32_t present) TQ_PIXELS_ALWAYS_INLINE {
        const V full(kFull);
        V tr, tg, tb, ta;
        L::Load(t, tr, tg, tb, ta);
        if (!KeepColour && All(ta == full)) {
            V sr, sg, sb, sa;
            L::Load(s, sr, sg, sb, sa);
            const V Sa = ChannelFraction(A ? L::AlphaValues(A) : sa);
            const OpaqueAlpha Da;
            const V scr = ChannelFraction(sr), scg = ChannelFraction(sg), scb = ChannelFraction(sb);
            const V dcr = ChannelFraction(tr), dcg = ChannelFraction(tg), dcb = ChannelFraction(tb);
            if (All(Sa == V(1.0))) {
                // Opaque over opaque: Sca is Sc.
                const OpaqueAlpha opaque;
                L::Store(t, BlendModeX<Mode>(scr, dcr, scr, opaque, Da) * full,
                         BlendModeX<Mode>(scg, dcg, scg, opaque, Da) * full,
                         BlendModeX<Mode>(scb, dcb, scb, opaque, Da) * full, full, present);
                return;
            }
            const V r = BlendModeX<Mode>(scr * Sa, dcr, scr, Sa, Da) * full;
            const V g = BlendModeX<Mode>(scg * Sa, dcg, scg, Sa, Da) * full;
            const V b = BlendModeX<Mode>(scb * Sa, dcb, scb, Sa, Da) * full;
            L::Store(t, r, g, b, full, present);
            return;
        }
        const GroupValues<L> p = LoadGroup<L>(A, s, tr, tg, tb, ta);
        const V newAlpha = KeepAlpha ? p.ta : p.Ra * full;
        if (KeepColour) {
            L::Store(t, p.tr, p.tg, p.tb, newAlpha, present);
            return;
        }
        const V scr = ChannelFraction(p.sr), scg = ChannelFraction(p.sg), scb = ChannelFraction(p.sb);
        const V dcr = ChannelFraction(p.tr), dcg = ChannelFraction(p.tg), dcb = ChannelFraction(p.tb);
        V r = BlendModeX<Mode>(scr * p.Sa, dcr * p.Da, scr, p.Sa, p.Da) * full;
        V g = BlendModeX<Mode>(scg * p.Sa, dcg * p.Da, scg, p.Sa, p.Da) * full;
        V b = BlendModeX<Mode>(scb * p.Sa, dcb * p.Da, scb, p.Sa, p.Da) * full;
        if (!p.opaque) {
            r = r / p.Ra;
            g = g / p.Ra;
            b = b / p.Ra;
        }
        L::Store(t, r, g, b, newAlpha, present);
    };
    ForEachGroup<L, false, KeepAlpha, KeepColour>(dst, src, alpha, n, group);
}

// Mode 13: alpha (1 - Sa) * Da; colour untouched. One pixel at a time: with
// one channel to work out, vectors gain nothing here.
inline void BlendErase(TQColor64* dst, const TQColor64* src, const int32_t* alpha, int32_t n)
{
    for (int32_t k = 0; k < n; k++) {
        if ((k & 7) == 0) {
            __builtin_prefetch(dst + k + kPrefetchPixels, 1, 3);
            __builtin_prefetch(src + k + kPrefetchPixels, 0, 3);
        }
        const int32_t A = EffectiveAlpha(alpha, src, k);
        if (A == 0)
            continue;
        TQColor64& t = dst[k];
        t.a = ToChannel((1 - ChannelFraction((double)A)) * ChannelFraction((double)t.a) * kFull);
    }
}

// Result alpha fraction; exactly 1 when either alpha is full (see
// UnionAlpha), decided on the integers.
inline double ResultAlpha(int32_t A, int32_t targetAlpha, double Sa, double Da)
{
    if (A == kChannelFull || targetAlpha == kChannelFull)
        return 1.0;
    return Sa + Da - Sa * Da;
}

// Modes above 13: alpha Ra only, one pixel at a time.
template <bool KeepAlpha>
void BlendAlphaOnly(TQColor64* dst, const TQColor64* src, const int32_t* alpha, int32_t n)
{
    if (KeepAlpha)
        return;
    for (int32_t k = 0; k < n; k++) {
        if ((k & 7) == 0) {
            __builtin_prefetch(dst + k + kPrefetchPixels, 1, 3);
            __builtin_prefetch(src + k + kPrefetchPixels, 0, 3);
        }
        const int32_t A = EffectiveAlpha(alpha, src, k);
        if (A == 0)
            continue;
        TQColor64& t = dst[k];
        const int32_t targetAlpha = t.a;
        t.a = ToChannel(
            ResultAlpha(A, targetAlpha, ChannelFraction((double)A), ChannelFraction((double)targetAlpha)) * kFull);
    }
}

template <class L, uint32_t Mode, bool KeepAlpha, bool KeepColour>
constexpr BlendSpanFn SpanFor()
{
    if constexpr (Mode == 0)
        return &BlendNormal<L, KeepAlpha, KeepColour>;
    else if constexpr (Mode <= 12)
        return &BlendSeparable<L, Mode, KeepAlpha, KeepColour>;
    else if constexpr (Mode == 13)
        return &BlendErase;
    else
        return &BlendAlphaOnly<KeepAlpha>;
}

template <class L, uint32_t Mode>
constexpr void FillSpans(BlendSpanTable& table)
{
    table.spans[Mode][0] = SpanFor<L, Mode, false, false>();
    table.spans[Mode][1] = SpanFor<L, Mode, true, false>();
    table.spans[Mode][2] = SpanFor<L, Mode, false, true>();
    table.spans[Mode][3] = SpanFor<L, Mode, true, true>();
}

// The loops of lane set L for the given modes, every protect flag; the
// entries of the other modes are null.
template <class L, uint32_t... Modes>
constexpr BlendSpanTable MakeSpanTableOf()
{
    BlendSpanTable table = {};
    (FillSpans<L, Modes>(table), ...);
    return table;
}

// Copies the non-null entries of part (the loops of some modes) into table.
// In the four-lane files this is compiled for AVX2 too: it runs only where
// the processor has it.
inline void AddSpanPart(BlendSpanTable& table, const BlendSpanTable& part)
{
    for (int32_t mode = 0; mode < 15; mode++)
        for (int32_t flags = 0; flags < 4; flags++)
            if (part.spans[mode][flags])
                table.spans[mode][flags] = part.spans[mode][flags];
}

} // namespace
} // namespace tqpixels
