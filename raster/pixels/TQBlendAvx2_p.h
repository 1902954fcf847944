// Private: the four-lane blend loops (TQBlendSpans_p.h) for processors
// with AVX2, chosen at run time by TQBlend.cpp; they take eight pixels per
// group, in two vectors of four. Each lane does the IEEE double operations
// of the two-lane loops on its pixel, in the same order, with the same
// comparisons (the ordered, signalling ones of SSE2), so the bits are the
// same; nothing here is fused (AVX2 brings no fused multiply-add, and the
// build never contracts).
//
// The loops are compiled in several files (TQBlendAvx2*.cpp), a few modes
// each, so that they build in parallel: each file builds the table part of
// its modes (Avx2SpanPart) and TQBlendAvx2.cpp joins the parts. A loop's
// code does not depend on the file it is compiled in.
//
// Everything compiled for AVX2 lies between TQ_BLEND_AVX2_BEGIN and
// TQ_BLEND_AVX2_END and has internal linkage. Headers whose inline
// functions have external linkage are included before the region, so the
// rest of the program never links an AVX2 copy of them.
#pragma once

#include <stdint.h>

#include "raster/pixels/TQBlend.h"
#include "raster/pixels/TQColor64.h"
#include "raster/pixels/TQPixelMath_p.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TQ_BLEND_AVX2 1
#include <immintrin.h>
#else
#define TQ_BLEND_AVX2 0
#endif

namespace tqpixels {
struct BlendSpanTable;
const BlendSpanTable* GetAvx2BlendSpans();

// The table parts of the files of four-lane loops: each sets the entries
// of its own modes.
void AddAvx2SpansNormal(BlendSpanTable& table);
void AddAvx2SpansMultiply(BlendSpanTable& table);
void AddAvx2SpansOverlay(BlendSpanTable& table);
void AddAvx2SpansDodge(BlendSpanTable& table);
void AddAvx2SpansLighten(BlendSpanTable& table);
} // namespace tqpixels

#if TQ_BLEND_AVX2

#if defined(__clang__)
#define TQ_BLEND_AVX2_BEGIN _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define TQ_BLEND_AVX2_END _Pragma("clang attribute pop")
#else
#define TQ_BLEND_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define TQ_BLEND_AVX2_END _Pragma("GCC pop_options")
#endif

TQ_BLEND_AVX2_BEGIN

namespace tqpixels {
namespace {

struct D4 {
    __m256d v;
    D4() {}
    explicit D4(__m256d x) : v(x) {}
    D4(double x) : v(_mm256_set1_pd(x)) {}
};
struct M4 {
    __m256d m;
};
TQ_PIXELS_INLINE D4 operator+(D4 a, D4 b) { return D4(_mm256_add_pd(a.v, b.v)); }
TQ_PIXELS_INLINE D4 operator-(D4 a, D4 b) { return D4(_mm256_sub_pd(a.v, b.v)); }
TQ_PIXELS_INLINE D4 operator*(D4 a, D4 b) { return D4(_mm256_mul_pd(a.v, b.v)); }
TQ_PIXELS_INLINE D4 operator/(D4 a, D4 b) { return D4(_mm256_div_pd(a.v, b.v)); }
TQ_PIXELS_INLINE M4 operator<(D4 a, D4 b) { return M4{_mm256_cmp_pd(a.v, b.v, _CMP_LT_OS)}; }
TQ_PIXELS_INLINE M4 operator>(D4 a, D4 b) { return M4{_mm256_cmp_pd(a.v, b.v, _CMP_GT_OS)}; }
TQ_PIXELS_INLINE M4 operator<=(D4 a, D4 b) { return M4{_mm256_cmp_pd(a.v, b.v, _CMP_LE_OS)}; }
TQ_PIXELS_INLINE M4 operator>=(D4 a, D4 b) { return M4{_mm256_cmp_pd(a.v, b.v, _CMP_GE_OS)}; }
TQ_PIXELS_INLINE M4 operator==(D4 a, D4 b) { return M4{_mm256_cmp_pd(a.v, b.v, _CMP_EQ_OQ)}; }
TQ_PIXELS_INLINE M4 operator|(M4 a, M4 b) { return M4{_mm256_or_pd(a.m, b.m)}; }
TQ_PIXELS_INLINE bool All(M4 m) { return _mm256_movemask_pd(m.m) == 15; }
TQ_PIXELS_INLINE D4 Min(D4 a, D4 b) { return D4(_mm256_min_pd(a.v, b.v)); }
TQ_PIXELS_INLINE D4 Max(D4 a, D4 b) { return D4(_mm256_max_pd(a.v, b.v)); }
TQ_PIXELS_INLINE D4 Select(M4 m, D4 a, D4 b) { return D4(_mm256_blendv_pd(b.v, a.v, m.m)); }

// Eight pixels per group, as two vectors of four: the two halves' chains
// of operations are independent, which keeps more of them in flight.
struct D8 {
    D4 a, b;
    D8() {}
    D8(D4 x, D4 y) : a(x), b(y) {}
    D8(double x) : a(x), b(x) {}
};
struct M8 {
    M4 a, b;
};
TQ_PIXELS_INLINE D8 operator+(D8 x, D8 y) { return D8(x.a + y.a, x.b + y.b); }
TQ_PIXELS_INLINE D8 operator-(D8 x, D8 y) { return D8(x.a - y.a, x.b - y.b); }
TQ_PIXELS_INLINE D8 operator*(D8 x, D8 y) { return D8(x.a * y.a, x.b * y.b); }
TQ_PIXELS_INLINE D8 operator/(D8 x, D8 y) { return D8(x.a / y.a, x.b / y.b); }
TQ_PIXELS_INLINE M8 operator<(D8 x, D8 y) { return M8{x.a < y.a, x.b < y.b}; }
TQ_PIXELS_INLINE M8 operator>(D8 x, D8 y) { return M8{x.a > y.a, x.b > y.b}; }
TQ_PIXELS_INLINE M8 operator<=(D8 x, D8 y) { return M8{x.a <= y.a, x.b <= y.b}; }
TQ_PIXELS_INLINE M8 operator>=(D8 x, D8 y) { return M8{x.a >= y.a, x.b >= y.b}; }
TQ_PIXELS_INLINE M8 operator==(D8 x, D8 y) { return M8{x.a == y.a, x.b == y.b}; }
TQ_PIXELS_INLINE M8 operator|(M8 x, M8 y) { return M8{x.a | y.a, x.b | y.b}; }
TQ_PIXELS_INLINE bool All(M8 m) { return All(m.a) && All(m.b); }
TQ_PIXELS_INLINE D8 Min(D8 x, D8 y) { return D8(Min(x.a, y.a), Min(x.b, y.b)); }
TQ_PIXELS_INLINE D8 Max(D8 x, D8 y) { return D8(Max(x.a, y.a), Max(x.b, y.b)); }
TQ_PIXELS_INLINE D8 Select(M8 m, D8 x, D8 y) { return D8(Select(m.a, x.a, y.a), Select(m.b, x.b, y.b)); }

} // namespace
} // namespace tqpixels

#include "raster/pixels/TQBlendModes_p.h"
#include "raster/pixels/TQBlendSpans_p.h"

namespace tqpixels {
namespace {

// Four pixels in one vector: the parts Lanes8 is made of.
struct Lanes4 {
    // The four effective alphas as integers.
    static TQ_PIXELS_INLINE __m128i AlphaInts(const int32_t* A, const TQColor64* s)
    {
        if (A)
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(A));
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        const __m256i a = _mm256_srli_epi64(x, 48);  // the alpha of each pixel, in its 64 bits
        return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(a, _mm256_set_epi32(7, 5, 3, 1, 6, 4, 2, 0)));
    }
    static TQ_PIXELS_INLINE GroupKind Classify(const int32_t* A, const TQColor64* s)
    {
        const __m128i a = AlphaInts(A, s);
        const __m128i zero = _mm_cmpeq_epi32(a, _mm_setzero_si128());
        const __m128i full = _mm_cmpeq_epi32(a, _mm_set1_epi32(kChannelFull));
        GroupKind kind;
        kind.present = (uint32_t)_mm_movemask_ps(_mm_castsi128_ps(zero)) ^ 15u;
        kind.whole = _mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(zero, full))) == 15;
        return kind;
    }
    // An opaque source: Ra = 1 and 1 - Sa = 0, the colour is the source's.
    template <bool KeepAlpha, bool KeepColour>
    static TQ_PIXELS_INLINE void StoreWhole(TQColor64* t, const TQColor64* s, uint32_t present)
    {
        __m256i* target = reinterpret_cast<__m256i*>(t);
        const __m256i old = _mm256_loadu_si256(target);
        const __m256i source = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        const __m256i alphaBits = _mm256_set1_epi64x((int64_t)0xFFFF000000000000ull);
        const __m256i fullAlpha = _mm256_set1_epi64x((int64_t)((uint64_t)kChannelFull << 48));
        __m256i pixels = KeepColour ? old : source;
        pixels = KeepAlpha ? _mm256_blendv_epi8(pixels, old, alphaBits)
                           : _mm256_or_si256(_mm256_andnot_si256(alphaBits, pixels), fullAlpha);
        const __m256i lanes = _mm256_set_epi64x(8, 4, 2, 1);
        const __m256i stored = _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_set1_epi64x(present), lanes), lanes);
        _mm256_storeu_si256(target, _mm256_blendv_epi8(old, pixels, stored));
    }
    static TQ_PIXELS_INLINE D4 AlphaValues(const int32_t* A)
    {
        return D4(_mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(A))));
    }
    static TQ_PIXELS_INLINE void Load(const TQColor64* p, D4& r, D4& g, D4& b, D4& a)
    {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i lo = _mm256_unpacklo_epi16(x, zero);   // r0 g0 b0 a0 | r2 g2 b2 a2
        const __m256i hi = _mm256_unpackhi_epi16(x, zero);   // r1 g1 b1 a1 | r3 g3 b3 a3
        const __m256i rg = _mm256_permute4x64_epi64(_mm256_unpacklo_epi32(lo, hi), 0xD8);  // r0..r3 | g0..g3
        const __m256i ba = _mm256_permute4x64_epi64(_mm256_unpackhi_epi32(lo, hi), 0xD8);  // b0..b3 | a0..a3
        r = D4(_mm256_cvtepi32_pd(_mm256_castsi256_si128(rg)));
        g = D4(_mm256_cvtepi32_pd(_mm256_extracti128_si256(rg, 1)));
        b = D4(_mm256_cvtepi32_pd(_mm256_castsi256_si128(ba)));
        a = D4(_mm256_cvtepi32_pd(_mm256_extracti128_si256(ba, 1)));
    }
    // Each channel truncated toward zero to int32 (0x80000000 outside the
    // range) and its low 16 bits kept; pixels whose bit in present is clear
    // keep their bits.
    static TQ_PIXELS_INLINE void Store(TQColor64* p, D4 r, D4 g, D4 b, D4 a, uint32_t present)
    {
        // Low 16 bits of r and b, then g and a, in each 32-bit word; the two
        // interleaved give the pixels.
        const __m128i rb = _mm_blend_epi16(_mm256_cvttpd_epi32(r.v), _mm_slli_epi32(_mm256_cvttpd_epi32(b.v), 16), 0xAA);
        const __m128i ga = _mm_blend_epi16(_mm256_cvttpd_epi32(g.v), _mm_slli_epi32(_mm256_cvttpd_epi32(a.v), 16), 0xAA);
        __m256i pixels = _mm256_set_m128i(_mm_unpackhi_epi16(rb, ga), _mm_unpacklo_epi16(rb, ga));
        __m256i* target = reinterpret_cast<__m256i*>(p);
        if (present != 15) {
            const __m256i lanes = _mm256_set_epi64x(8, 4, 2, 1);
            const __m256i kept = _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_set1_epi64x(present), lanes),
                                                    _mm256_setzero_si256());
            pixels = _mm256_blendv_epi8(pixels, _mm256_loadu_si256(target), kept);
        }
        _mm256_storeu_si256(target, pixels);
    }
};

struct Lanes8 {
    static const int32_t kWidth = 8;
    typedef D8 V;
    typedef M8 M;
    static TQ_PIXELS_INLINE GroupKind Classify(const int32_t* A, const TQColor64* s)
    {
        const GroupKind a = Lanes4::Classify(A, s), b = Lanes4::Classify(A ? A + 4 : nullptr, s + 4);
        return GroupKind{a.present | (b.present << 4), a.whole && b.whole};
    }
    template <bool KeepAlpha, bool KeepColour>
    static TQ_PIXELS_INLINE void StoreWhole(TQColor64* t, const TQColor64* s, uint32_t present)
    {
        Lanes4::StoreWhole<KeepAlpha, KeepColour>(t, s, present & 15);
        Lanes4::StoreWhole<KeepAlpha, KeepColour>(t + 4, s + 4, present >> 4);
    }
    static TQ_PIXELS_INLINE D8 AlphaValues(const int32_t* A)
    {
        return D8(Lanes4::AlphaValues(A), Lanes4::AlphaValues(A + 4));
    }
    static TQ_PIXELS_INLINE void Load(const TQColor64* p, D8& r, D8& g, D8& b, D8& a)
    {
        Lanes4::Load(p, r.a, g.a, b.a, a.a);
        Lanes4::Load(p + 4, r.b, g.b, b.b, a.b);
    }
    static TQ_PIXELS_INLINE void Store(TQColor64* p, D8 r, D8 g, D8 b, D8 a, uint32_t present)
    {
        Lanes4::Store(p, r.a, g.a, b.a, a.a, present & 15);
        Lanes4::Store(p + 4, r.b, g.b, b.b, a.b, present >> 4);
    }
};

// The entries of the given modes in a table whose other entries are null.
template <uint32_t... Modes>
struct Avx2SpanPart {
    static constexpr BlendSpanTable kTable = MakeSpanTableOf<Lanes8, Modes...>();
};

} // namespace
} // namespace tqpixels

TQ_BLEND_AVX2_END

#endif
