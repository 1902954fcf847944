// The four-lane row loops of the separable scale (TQPixelScale_p.h) for
// processors with AVX2, chosen at run time by TQPixelScale.cpp. One pixel's
// sums fill one vector (red, green, blue, alpha); each lane does the IEEE
// double operations of the two-lane loops on its channel, in the same
// order, so the bits are the same; nothing here is fused (AVX2 brings no
// fused multiply-add, and the build never contracts).
//
// Everything compiled for AVX2 lies between the target pragmas below and
// has internal linkage. Headers whose inline functions have external
// linkage are included before the pragmas, so the rest of the program
// never links an AVX2 copy of them.
#include <stddef.h>
#include <stdint.h>

#include "raster/pixels/TQColor64.h"
#include "raster/pixels/TQPixelScale_p.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TQ_SCALE_AVX2 1
#include <immintrin.h>
#else
#define TQ_SCALE_AVX2 0
#endif

#if TQ_SCALE_AVX2

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace tqpixels {
namespace {

#define TQ_SCALE_INLINE inline __attribute__((always_inline))

TQ_SCALE_INLINE __m256d LoadSum(const ScaleSum* p)
{
    return _mm256_loadu_pd(&p->r);
}

TQ_SCALE_INLINE void StoreSum(ScaleSum* p, __m256d v)
{
    _mm256_storeu_pd(&p->r, v);
}

// (r a, g a, b a, a 1): the products of the two-lane loops.
TQ_SCALE_INLINE __m256d Premultiply(const TQColor64* p)
{
    const __m128i words = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    const __m256d v = _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(words));
    const __m256d a = _mm256_permute4x64_pd(v, 0xFF);
    return _mm256_mul_pd(v, _mm256_blend_pd(a, _mm256_set1_pd(1.0), 8));
}

// Two target columns per step: their chains of additions are independent.
template <int32_t M>
void FilterSourceFixed(ScaleSum* filtered, int32_t targetWidth, const TQColor64* line, const TQColor64* next,
                       const int32_t* index, const double* weights, int32_t m)
{
    const int32_t count = M > 0 ? M : m;
    int32_t tx = 0;
    for (; tx + 2 <= targetWidth; tx += 2) {
        const int32_t* i = index + static_cast<size_t>(tx) * count;
        const double* w = weights + static_cast<size_t>(tx) * count;
        if (next) _mm_prefetch(reinterpret_cast<const char*>(next + i[0]), _MM_HINT_T0);
        __m256d s0 = _mm256_setzero_pd(), s1 = _mm256_setzero_pd();
        for (int32_t k = 0; k < count; ++k) {
            s0 = _mm256_add_pd(s0, _mm256_mul_pd(Premultiply(line + i[k]), _mm256_set1_pd(w[k])));
            s1 = _mm256_add_pd(s1, _mm256_mul_pd(Premultiply(line + i[count + k]), _mm256_set1_pd(w[count + k])));
        }
        StoreSum(filtered + tx, s0);
        StoreSum(filtered + tx + 1, s1);
    }
    for (; tx < targetWidth; ++tx) {
        const int32_t* i = index + static_cast<size_t>(tx) * count;
        const double* w = weights + static_cast<size_t>(tx) * count;
        __m256d s = _mm256_setzero_pd();
        for (int32_t k = 0; k < count; ++k)
            s = _mm256_add_pd(s, _mm256_mul_pd(Premultiply(line + i[k]), _mm256_set1_pd(w[k])));
        StoreSum(filtered + tx, s);
    }
}

template <int32_t M>
void FilterPremultipliedFixed(ScaleSum* filtered, int32_t targetWidth, const ScaleSum* premultiplied,
                              const int32_t* index, const double* weights, int32_t m)
{
    const int32_t count = M > 0 ? M : m;
    int32_t tx = 0;
    for (; tx + 2 <= targetWidth; tx += 2) {
        const int32_t* i = index + static_cast<size_t>(tx) * count;
        const double* w = weights + static_cast<size_t>(tx) * count;
        __m256d s0 = _mm256_setzero_pd(), s1 = _mm256_setzero_pd();
        for (int32_t k = 0; k < count; ++k) {
            s0 = _mm256_add_pd(s0, _mm256_mul_pd(LoadSum(premultiplied + i[k]), _mm256_set1_pd(w[k])));
            s1 = _mm256_add_pd(s1,
                               _mm256_mul_pd(LoadSum(premultiplied + i[count + k]), _mm256_set1_pd(w[count + k])));
        }
        StoreSum(filtered + tx, s0);
        StoreSum(filtered + tx + 1, s1);
    }
    for (; tx < targetWidth; ++tx) {
        const int32_t* i = index + static_cast<size_t>(tx) * count;
        const double* w = weights + static_cast<size_t>(tx) * count;
        __m256d s = _mm256_setzero_pd();
        for (int32_t k = 0; k < count; ++k)
            s = _mm256_add_pd(s, _mm256_mul_pd(LoadSum(premultiplied + i[k]), _mm256_set1_pd(w[k])));
        StoreSum(filtered + tx, s);
    }
}

void FilterSource4(ScaleSum* filtered, int32_t targetWidth, const TQColor64* line, const TQColor64* next,
                   const int32_t* index, const double* weights, int32_t m)
{
    switch (m) {
    case 1: FilterSourceFixed<1>(filtered, targetWidth, line, next, index, weights, m); return;
    case 2: FilterSourceFixed<2>(filtered, targetWidth, line, next, index, weights, m); return;
    case 3: FilterSourceFixed<3>(filtered, targetWidth, line, next, index, weights, m); return;
    case 4: FilterSourceFixed<4>(filtered, targetWidth, line, next, index, weights, m); return;
    case 5: FilterSourceFixed<5>(filtered, targetWidth, line, next, index, weights, m); return;
    case 6: FilterSourceFixed<6>(filtered, targetWidth, line, next, index, weights, m); return;
    default: FilterSourceFixed<0>(filtered, targetWidth, line, next, index, weights, m); return;
    }
}

void FilterPremultiplied4(ScaleSum* filtered, int32_t targetWidth, const ScaleSum* premultiplied,
                          const int32_t* index, const double* weights, int32_t m)
{
    switch (m) {
    case 1: FilterPremultipliedFixed<1>(filtered, targetWidth, premultiplied, index, weights, m); return;
    case 2: FilterPremultipliedFixed<2>(filtered, targetWidth, premultiplied, index, weights, m); return;
    case 3: FilterPremultipliedFixed<3>(filtered, targetWidth, premultiplied, index, weights, m); return;
    case 4: FilterPremultipliedFixed<4>(filtered, targetWidth, premultiplied, index, weights, m); return;
    case 5: FilterPremultipliedFixed<5>(filtered, targetWidth, premultiplied, index, weights, m); return;
    case 6: FilterPremultipliedFixed<6>(filtered, targetWidth, premultiplied, index, weights, m); return;
    default: FilterPremultipliedFixed<0>(filtered, targetWidth, premultiplied, index, weights, m); return;
    }
}

void Premultiply4(ScaleSum* premultiplied, const TQColor64* line, const int32_t* used, int32_t count)
{
    if (used) {
        for (int32_t u = 0; u < count; ++u) StoreSum(premultiplied + u, Premultiply(line + used[u]));
    } else {
        for (int32_t u = 0; u < count; ++u) StoreSum(premultiplied + u, Premultiply(line + u));
    }
}

void Start4(ScaleSum* acc, const ScaleSum* filtered, double weight, int32_t targetWidth)
{
    const __m256d w = _mm256_set1_pd(weight);
    for (int32_t tx = 0; tx < targetWidth; ++tx) StoreSum(acc + tx, _mm256_mul_pd(LoadSum(filtered + tx), w));
}

void Accumulate4(ScaleSum* acc, const ScaleSum* filtered, double weight, int32_t targetWidth)
{
    const __m256d w = _mm256_set1_pd(weight);
    for (int32_t tx = 0; tx < targetWidth; ++tx)
        StoreSum(acc + tx, _mm256_add_pd(LoadSum(acc + tx), _mm256_mul_pd(LoadSum(filtered + tx), w)));
}

// Colour sums over the alpha sum and the alpha sum over the whole in one
// division (the quotients of the scalar form, lane by lane), truncated
// toward zero to int32 (0x80000000 outside the range, as the scalar
// conversion gives) with the low 16 bits stored. s.a / whole > 0 exactly
// when s.a > 0 (whole is positive); the coverage matters only to the
// clamping and wrapping modes (fading is one of theirs).
void Finish4(TQColor64* out, const ScaleSum* acc, const ScaleAxisTaps* columns, double rowCoverage, double whole,
             int32_t outsideMode, bool fade, int32_t targetWidth)
{
    const __m128i low16 = _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256d wholes = _mm256_set1_pd(whole);
    const bool covers = outsideMode != 0;
    for (int32_t tx = 0; tx < targetWidth; ++tx) {
        if (!(acc[tx].a > 0)) continue;
        double coverage = 0.0;
        if (covers) {
            coverage = columns[tx].coverage * rowCoverage / whole;
            if (!(coverage > 0)) continue;
        }
        const __m256d sums = LoadSum(acc + tx);
        __m256d values = _mm256_div_pd(sums, _mm256_blend_pd(_mm256_permute4x64_pd(sums, 0xFF), wholes, 8));
        if (fade && coverage < 0.85) {
            const double alpha = _mm256_cvtsd_f64(_mm256_permute4x64_pd(values, 0xFF));
            values = _mm256_blend_pd(values, _mm256_set1_pd(alpha * coverage / 0.85), 8);
        }
        const __m128i words = _mm_shuffle_epi8(_mm256_cvttpd_epi32(values), low16);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + tx), words);
    }
}

const ScaleRowLoops kLoops4 = {FilterSource4, Premultiply4, FilterPremultiplied4, Start4, Accumulate4, Finish4};

} // namespace
} // namespace tqpixels

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

const tqpixels::ScaleRowLoops* tqpixels::GetAvx2ScaleLoops()
{
    static const bool usable = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return usable ? &kLoops4 : nullptr;
}

#else

const tqpixels::ScaleRowLoops* tqpixels::GetAvx2ScaleLoops()
{
    return nullptr;
}

#endif
