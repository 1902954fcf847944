// The stamp's build-up blend of a row of dab pixels, four pixels per AVX2
// vector, for processors that have it (chosen at run time by
// BrushTipStamp.cpp). Each lane does the double operations of the scalar
// rule (BlendDabPixel) on its pixel in the same order, so the bits are
// the same as the two-pixel SSE2 form's; nothing is fused (AVX2 brings no
// fused multiply-add, and the build never contracts).
//
// Everything compiled for AVX2 lies between the target pragmas and has
// internal linkage; headers with inline functions of external linkage are
// included before them, so no AVX2 copy of those reaches the rest of the
// program.
#include "document/BrushTip_p.h"

#include <stdint.h>

#include "raster/pixels/TQColor64.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TQ_BRUSHTIP_AVX2 1
#include <immintrin.h>
#else
#define TQ_BRUSHTIP_AVX2 0
#endif

#if TQ_BRUSHTIP_AVX2

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {

// ChannelFraction (v / 65280 with the division's bits) of four values.
inline __attribute__((always_inline)) __m256d Fraction4(__m256d v)
{
    return _mm256_add_pd(_mm256_mul_pd(v, _mm256_set1_pd(kChannelFractionHigh)),
                         _mm256_mul_pd(v, _mm256_set1_pd(kChannelFractionLow)));
}

// The scalar rule, for the pixels after the last group of four.
inline void BlendOne(TQColor64& target, const TQColor64& dab, uint32_t alpha)
{
    const double a = ChannelFraction(alpha);
    const double t = ChannelFraction(target.a);
    const double out = t + a - t * a;
    const double keep = 1.0 - a;
    target.r = static_cast<uint16_t>(static_cast<int32_t>((target.r * keep * t + dab.r * a) / out));
    target.g = static_cast<uint16_t>(static_cast<int32_t>((target.g * keep * t + dab.g * a) / out));
    target.b = static_cast<uint16_t>(static_cast<int32_t>((target.b * keep * t + dab.b * a) / out));
    target.a = static_cast<uint16_t>(static_cast<int32_t>(out * 65280.0));
}

// alpha[p] 0 leaves pixel p as it is; such a lane divides by 1.
void BuildUpLine4(TQColor64* row, const uint32_t* alpha, int32_t n, const TQColor64& dab)
{
    const __m256d one = _mm256_set1_pd(1.0), scale = _mm256_set1_pd(65280.0);
    const __m256d dabR = _mm256_set1_pd(dab.r), dabG = _mm256_set1_pd(dab.g), dabB = _mm256_set1_pd(dab.b);
    const __m256i zero = _mm256_setzero_si256();
    int32_t p = 0;
    for (; p + 3 < n; p += 4) {
        const __m128i alphas = _mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha + p));
        const __m128i none = _mm_cmpeq_epi32(alphas, _mm_setzero_si128());
        const int skippedLanes = _mm_movemask_ps(_mm_castsi128_ps(none));
        if (skippedLanes == 15) continue;
        __m256i* group = reinterpret_cast<__m256i*>(row + p);
        const __m256i old = _mm256_loadu_si256(group);
        const __m256i lo = _mm256_unpacklo_epi16(old, zero);  // r0 g0 b0 a0 | r2 g2 b2 a2
        const __m256i hi = _mm256_unpackhi_epi16(old, zero);  // r1 g1 b1 a1 | r3 g3 b3 a3
        const __m256i rg = _mm256_permute4x64_epi64(_mm256_unpacklo_epi32(lo, hi), 0xD8);  // r0..r3 | g0..g3
        const __m256i ba = _mm256_permute4x64_epi64(_mm256_unpackhi_epi32(lo, hi), 0xD8);  // b0..b3 | a0..a3
        const __m256d tr = _mm256_cvtepi32_pd(_mm256_castsi256_si128(rg));
        const __m256d tg = _mm256_cvtepi32_pd(_mm256_extracti128_si256(rg, 1));
        const __m256d tb = _mm256_cvtepi32_pd(_mm256_castsi256_si128(ba));
        const __m256d t = Fraction4(_mm256_cvtepi32_pd(_mm256_extracti128_si256(ba, 1)));
        const __m256d a = Fraction4(_mm256_cvtepi32_pd(alphas));
        const __m256d skipped = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(none));
        const __m256d out = _mm256_blendv_pd(_mm256_sub_pd(_mm256_add_pd(t, a), _mm256_mul_pd(t, a)), one, skipped);
        const __m256d keep = _mm256_sub_pd(one, a);
        const __m256d nr = _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(tr, keep), t), _mm256_mul_pd(dabR, a));
        const __m256d ng = _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(tg, keep), t), _mm256_mul_pd(dabG, a));
        const __m256d nb = _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(tb, keep), t), _mm256_mul_pd(dabB, a));
        const __m128i r = _mm256_cvttpd_epi32(_mm256_div_pd(nr, out));
        const __m128i g = _mm256_cvttpd_epi32(_mm256_div_pd(ng, out));
        const __m128i b = _mm256_cvttpd_epi32(_mm256_div_pd(nb, out));
        const __m128i na = _mm256_cvttpd_epi32(_mm256_mul_pd(out, scale));
        // Low 16 bits of r and b, then g and a, in each 32-bit word (every
        // value lies in 0..65535); the two interleaved give the pixels.
        const __m128i rb = _mm_blend_epi16(r, _mm_slli_epi32(b, 16), 0xAA);
        const __m128i ga = _mm_blend_epi16(g, _mm_slli_epi32(na, 16), 0xAA);
        __m256i pixels = _mm256_set_m128i(_mm_unpackhi_epi16(rb, ga), _mm_unpacklo_epi16(rb, ga));
        if (skippedLanes != 0) pixels = _mm256_blendv_epi8(pixels, old, _mm256_castpd_si256(skipped));
        _mm256_storeu_si256(group, pixels);
    }
    for (; p < n; ++p)
        if (alpha[p] != 0) BlendOne(row[p], dab, alpha[p]);
}

} // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

brushtip::BuildUpLineFn brushtip::GetAvx2BuildUpLine()
{
    static const bool usable = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return usable ? &BuildUpLine4 : nullptr;
}

#else

brushtip::BuildUpLineFn brushtip::GetAvx2BuildUpLine()
{
    return nullptr;
}

#endif
