// Private arithmetic of the pixel kernels: conversion of doubles back into
// channels, the result alpha of two alphas, the clipped transfer rule and a
// two-lane double vector used by the blend loops.
//
// Every double that goes back into a channel is truncated toward zero to a
// 32-bit integer of which the low 16 bits are stored. A value outside the
// 32-bit range (or NaN) converts to 0x80000000, as the x86 conversion
// instruction gives, so its low 16 bits are 0; the portable form below keeps
// that result where the conversion instruction is not used.
#pragma once

#include <stdint.h>

#include "raster/pixels/TQColor64.h"

#if defined(__SSE2__)
#define TQ_PIXELS_SSE2 1
#include <emmintrin.h>
#else
#define TQ_PIXELS_SSE2 0
#endif

// The per-pixel helpers of the blend loops must be inlined into them for
// the vectors to stay in registers.
#if defined(__GNUC__)
#define TQ_PIXELS_ALWAYS_INLINE __attribute__((always_inline))
#else
#define TQ_PIXELS_ALWAYS_INLINE
#endif
#define TQ_PIXELS_INLINE inline TQ_PIXELS_ALWAYS_INLINE

namespace tqpixels {

// Channel fraction: channel / 65280.
const double kFull = 65280.0;

inline int32_t TruncToInt32(double v)
{
#if TQ_PIXELS_SSE2
    return _mm_cvttsd_si32(_mm_set_sd(v));
#else
    if (v > -2147483649.0 && v < 2147483648.0)
        return (int32_t)v;
    return INT32_MIN;
#endif
}

inline uint16_t ToChannel(double v)
{
    return (uint16_t)(uint32_t)TruncToInt32(v);
}

// Result alpha of a source-over of two alpha fractions: a + b - a * b.
// Computed as written, (1 + b) - b can land one unit in the last place below
// 1, which would turn full alpha into 65279 when stored; when either alpha is
// full the result is therefore exactly 1, as it is mathematically.
inline double UnionAlpha(double a, double b)
{
    if (a == 1.0 || b == 1.0)
        return 1.0;
    return a + b - a * b;
}

// Source-over of a colour with alpha fraction sa (> 0) onto a pixel: each
// channel becomes (source * sa + destination * wd) * (1 / ra) with
// wd = (1 - sa) * da and ra the result alpha; the alpha becomes ra * 65280
// unless keepAlpha.
inline void BlendOver(TQColor64& d, uint32_t r, uint32_t g, uint32_t b, double sa, bool keepAlpha)
{
    double da = d.a / kFull;
    double ra = UnionAlpha(sa, da);
    double wd = (1 - sa) * da;
    double inv = 1 / ra;
    d.r = ToChannel((r * sa + d.r * wd) * inv);
    d.g = ToChannel((g * sa + d.g * wd) * inv);
    d.b = ToChannel((b * sa + d.b * wd) * inv);
    if (!keepAlpha)
        d.a = ToChannel(ra * kFull);
}

// The clipped transfer rule of the copy, conversion and masking kernels
// (source = the buffer read, target = the buffer written): a negative width
// or height means the source's; the rectangle is cut to the source, then to
// the target, moving the other start with it. False when nothing is left.
struct TransferRect {
    int32_t targetX, targetY, sourceX, sourceY, width, height;
};

inline bool ClipTransfer(int32_t targetWidth, int32_t targetHeight, int32_t targetX, int32_t targetY,
                         int32_t sourceWidth, int32_t sourceHeight, int32_t sourceX, int32_t sourceY,
                         int32_t width, int32_t height, TransferRect& out)
{
    int64_t w = width < 0 ? sourceWidth : width;
    int64_t h = height < 0 ? sourceHeight : height;
    int64_t sx = sourceX, sy = sourceY, tx = targetX, ty = targetY;
    if (sx < 0) {
        w += sx;
        tx -= sx;
        sx = 0;
    }
    if (sy < 0) {
        h += sy;
        ty -= sy;
        sy = 0;
    }
    if (sx + w > sourceWidth)
        w = sourceWidth - sx;
    if (sy + h > sourceHeight)
        h = sourceHeight - sy;
    if (w < 0 || h < 0)
        return false;
    if (tx < 0) {
        w += tx;
        sx -= tx;
        tx = 0;
    }
    if (ty < 0) {
        h += ty;
        sy -= ty;
        ty = 0;
    }
    if (tx + w > targetWidth)
        w = targetWidth - tx;
    if (ty + h > targetHeight)
        h = targetHeight - ty;
    if (w <= 0 || h <= 0)
        return false;
    out.targetX = (int32_t)tx;
    out.targetY = (int32_t)ty;
    out.sourceX = (int32_t)sx;
    out.sourceY = (int32_t)sy;
    out.width = (int32_t)w;
    out.height = (int32_t)h;
    return true;
}

// Smaller and larger of two values as the blend formulas take them:
// a < b ? a : b and a > b ? a : b (the SSE2 min and max instructions).
inline double Min(double a, double b)
{
    return a < b ? a : b;
}
inline double Max(double a, double b)
{
    return a > b ? a : b;
}
inline double Select(bool m, double a, double b)
{
    return m ? a : b;
}

// Two doubles processed lane by lane with exactly the operations of the
// scalar code, so both give the same bits; M2 is a per-lane condition. The
// blend loops keep one pixel in each lane.
#if TQ_PIXELS_SSE2
struct D2 {
    __m128d v;
    D2() {}
    explicit D2(__m128d x) : v(x) {}
    D2(double x) : v(_mm_set1_pd(x)) {}
    D2(double lo, double hi) : v(_mm_set_pd(hi, lo)) {}
};
struct M2 {
    __m128d m;
};
// A pixel's premultiplied channels as two pairs of exact products: (r a,
// g a) and (b a, a) (the separable scale's and the warp's reads).
inline void PremultiplyPairs(const TQColor64* p, __m128d& rg, __m128d& ba)
{
    const __m128i words = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
    const __m128d channelsRG = _mm_cvtepi32_pd(words);
    const __m128d channelsBA = _mm_cvtepi32_pd(_mm_shuffle_epi32(words, _MM_SHUFFLE(1, 0, 3, 2)));
    const __m128d a = _mm_unpackhi_pd(channelsBA, channelsBA);
    rg = _mm_mul_pd(channelsRG, a);
    ba = _mm_mul_pd(channelsBA, _mm_unpacklo_pd(a, _mm_set1_pd(1.0)));
}

inline D2 operator+(D2 a, D2 b) { return D2(_mm_add_pd(a.v, b.v)); }
inline D2 operator-(D2 a, D2 b) { return D2(_mm_sub_pd(a.v, b.v)); }
inline D2 operator*(D2 a, D2 b) { return D2(_mm_mul_pd(a.v, b.v)); }
inline D2 operator/(D2 a, D2 b) { return D2(_mm_div_pd(a.v, b.v)); }
inline M2 operator<(D2 a, D2 b) { return M2{_mm_cmplt_pd(a.v, b.v)}; }
inline M2 operator>(D2 a, D2 b) { return M2{_mm_cmpgt_pd(a.v, b.v)}; }
inline M2 operator<=(D2 a, D2 b) { return M2{_mm_cmple_pd(a.v, b.v)}; }
inline M2 operator>=(D2 a, D2 b) { return M2{_mm_cmpge_pd(a.v, b.v)}; }
inline M2 operator==(D2 a, D2 b) { return M2{_mm_cmpeq_pd(a.v, b.v)}; }
inline M2 operator|(M2 a, M2 b) { return M2{_mm_or_pd(a.m, b.m)}; }
inline bool All(M2 m) { return _mm_movemask_pd(m.m) == 3; }
inline D2 Min(D2 a, D2 b) { return D2(_mm_min_pd(a.v, b.v)); }
inline D2 Max(D2 a, D2 b) { return D2(_mm_max_pd(a.v, b.v)); }
inline D2 Select(M2 m, D2 a, D2 b) { return D2(_mm_or_pd(_mm_and_pd(m.m, a.v), _mm_andnot_pd(m.m, b.v))); }

// The channels of two pixels as doubles, lane 0 from p0 and lane 1 from p1.
inline void LoadPair(const TQColor64& p0, const TQColor64& p1, D2& r, D2& g, D2& b, D2& a)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i w0 = _mm_unpacklo_epi16(_mm_loadl_epi64((const __m128i*)&p0), zero);  // r0 g0 b0 a0
    const __m128i w1 = _mm_unpacklo_epi16(_mm_loadl_epi64((const __m128i*)&p1), zero);  // r1 g1 b1 a1
    const __m128i rg = _mm_unpacklo_epi32(w0, w1);  // r0 r1 g0 g1
    const __m128i ba = _mm_unpackhi_epi32(w0, w1);  // b0 b1 a0 a1
    r = D2(_mm_cvtepi32_pd(rg));
    g = D2(_mm_cvtepi32_pd(_mm_srli_si128(rg, 8)));
    b = D2(_mm_cvtepi32_pd(ba));
    a = D2(_mm_cvtepi32_pd(_mm_srli_si128(ba, 8)));
}

// Stores lane 0 into p0 when write0 and lane 1 into p1 when write1; each
// channel is truncated toward zero to int32 (0x80000000 outside the range)
// and its low 16 bits are kept.
inline void StorePair(TQColor64& p0, TQColor64& p1, D2 r, D2 g, D2 b, D2 a, bool write0, bool write1)
{
    const __m128i rg = _mm_unpacklo_epi32(_mm_cvttpd_epi32(r.v), _mm_cvttpd_epi32(g.v));  // r0 g0 r1 g1
    const __m128i ba = _mm_unpacklo_epi32(_mm_cvttpd_epi32(b.v), _mm_cvttpd_epi32(a.v));  // b0 a0 b1 a1
    __m128i w0 = _mm_unpacklo_epi64(rg, ba), w1 = _mm_unpackhi_epi64(rg, ba);
    // Sign-extend the low 16 bits so that the saturating pack keeps them.
    w0 = _mm_srai_epi32(_mm_slli_epi32(w0, 16), 16);
    w1 = _mm_srai_epi32(_mm_slli_epi32(w1, 16), 16);
    const __m128i packed = _mm_packs_epi32(w0, w1);
    if (write0)
        _mm_storel_epi64((__m128i*)&p0, packed);
    if (write1)
        _mm_storel_epi64((__m128i*)&p1, _mm_srli_si128(packed, 8));
}
#else
struct D2 {
    double l, h;
    D2() {}
    D2(double x) : l(x), h(x) {}
    D2(double lo, double hi) : l(lo), h(hi) {}
};
struct M2 {
    bool l, h;
};
inline D2 operator+(D2 a, D2 b) { return D2(a.l + b.l, a.h + b.h); }
inline D2 operator-(D2 a, D2 b) { return D2(a.l - b.l, a.h - b.h); }
inline D2 operator*(D2 a, D2 b) { return D2(a.l * b.l, a.h * b.h); }
inline D2 operator/(D2 a, D2 b) { return D2(a.l / b.l, a.h / b.h); }
inline M2 operator<(D2 a, D2 b) { return M2{a.l < b.l, a.h < b.h}; }
inline M2 operator>(D2 a, D2 b) { return M2{a.l > b.l, a.h > b.h}; }
inline M2 operator<=(D2 a, D2 b) { return M2{a.l <= b.l, a.h <= b.h}; }
inline M2 operator>=(D2 a, D2 b) { return M2{a.l >= b.l, a.h >= b.h}; }
inline M2 operator==(D2 a, D2 b) { return M2{a.l == b.l, a.h == b.h}; }
inline M2 operator|(M2 a, M2 b) { return M2{a.l || b.l, a.h || b.h}; }
inline bool All(M2 m) { return m.l && m.h; }
inline D2 Min(D2 a, D2 b) { return D2(Min(a.l, b.l), Min(a.h, b.h)); }
inline D2 Max(D2 a, D2 b) { return D2(Max(a.l, b.l), Max(a.h, b.h)); }
inline D2 Select(M2 m, D2 a, D2 b) { return D2(m.l ? a.l : b.l, m.h ? a.h : b.h); }

inline void LoadPair(const TQColor64& p0, const TQColor64& p1, D2& r, D2& g, D2& b, D2& a)
{
    r = D2(p0.r, p1.r);
    g = D2(p0.g, p1.g);
    b = D2(p0.b, p1.b);
    a = D2(p0.a, p1.a);
}

inline void StorePair(TQColor64& p0, TQColor64& p1, D2 r, D2 g, D2 b, D2 a, bool write0, bool write1)
{
    if (write0) {
        p0.r = ToChannel(r.l);
        p0.g = ToChannel(g.l);
        p0.b = ToChannel(b.l);
        p0.a = ToChannel(a.l);
    }
    if (write1) {
        p1.r = ToChannel(r.h);
        p1.g = ToChannel(g.h);
        p1.b = ToChannel(b.h);
        p1.a = ToChannel(a.h);
    }
}
#endif

} // namespace tqpixels
