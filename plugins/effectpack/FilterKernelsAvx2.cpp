// The four-lane row loops of the blur (FilterKernels_p.h) for processors
// with AVX2, chosen at run time by FilterKernels.cpp. One tap's sums fill
// one vector (red, green, blue, alpha); the sums are exact whole numbers,
// and the store does the two-lane store's IEEE operations in each lane, so
// the pixels are the same bits. Nothing is fused (AVX2 brings no fused
// multiply-add, and the build never contracts).
//
// Everything compiled for AVX2 lies between the target pragmas below and
// has internal linkage. Headers whose inline functions have external
// linkage are included before the pragmas, so the rest of the library
// never links an AVX2 copy of them.
#include <stddef.h>
#include <stdint.h>

#include "plugins/effectpack/FilterKernels_p.h"
#include "raster/pixels/TQColor64.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TQ_FILTER_AVX2 1
#include <immintrin.h>
#else
#define TQ_FILTER_AVX2 0
#endif

#if TQ_FILTER_AVX2

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace effectpack {
namespace kernels {
namespace {

#define TQ_FILTER_INLINE inline __attribute__((always_inline))

TQ_FILTER_INLINE __m256d Load(const BlurSum* p)
{
    return _mm256_loadu_pd(&p->r);
}

TQ_FILTER_INLINE void Store(BlurSum* p, __m256d v)
{
    _mm256_storeu_pd(&p->r, v);
}

// (R A, G A, B A, A) of a pixel.
TQ_FILTER_INLINE __m256d Premultiply(const TQColor64& p)
{
    const __m128i v = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&p)), _mm_setzero_si128());
    const __m256d c = _mm256_cvtepi32_pd(v);
    const __m256d a = _mm256_permute4x64_pd(c, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm256_mul_pd(c, _mm256_blend_pd(a, _mm256_set1_pd(1.0), 8));
}

// The store's state in registers: the last alpha sum and the scale
// vector (its reciprocal thrice, then 1 / taps).
struct MeanRegisters {
    double lastAlpha;
    __m256d scale;
    __m256d bias;
};

TQ_FILTER_INLINE void StoreMean(TQColor64& out, __m256d sum, MeanRegisters& m, double inverseTaps)
{
    const double a = _mm_cvtsd_f64(_mm_unpackhi_pd(_mm256_extractf128_pd(sum, 1), _mm256_extractf128_pd(sum, 1)));
    if (!(a > 0.0)) return;
    if (a != m.lastAlpha) {
        m.lastAlpha = a;
        const double inverse = 1.0 / a;
        m.scale = _mm256_setr_pd(inverse, inverse, inverse, inverseTaps);
    }
    const __m128i v = _mm_sub_epi32(_mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(sum, m.scale), m.bias)),
                                    _mm_set1_epi32(32768));
    const __m128i packed = _mm_xor_si128(_mm_packs_epi32(v, v), _mm_set1_epi16(static_cast<int16_t>(0x8000)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&out), packed);
}

void LoadTaps4(BlurSum* taps, const TQColor64* line, const int32_t* tapColumn, int32_t count)
{
    for (int32_t p = 0; p < count; ++p) {
        const int32_t col = tapColumn[p];
        Store(&taps[p], col >= 0 ? Premultiply(line[col]) : _mm256_setzero_pd());
    }
}

void SlideRow4(const BlurSum* taps, int32_t span, int32_t width, BlurSum* slot, bool oldInWindow, BlurSum* window,
               TQColor64* out, MeanState& mean)
{
    __m256d sum = _mm256_setzero_pd();
    if (taps) {
        for (int32_t p = 0; p < span; ++p) sum = _mm256_add_pd(sum, Load(&taps[p]));
    }
    MeanRegisters m;
    m.lastAlpha = mean.lastAlpha;
    m.scale = _mm256_setr_pd(mean.inverse, mean.inverse, mean.inverse, mean.inverseTaps);
    m.bias = _mm256_setr_pd(kMeanBias, kMeanBias, kMeanBias, mean.tapsBias);
    const double inverseTaps = mean.inverseTaps;
    for (int32_t x = 0; x < width; ++x) {
        if (taps && x > 0) sum = _mm256_add_pd(sum, _mm256_sub_pd(Load(&taps[x + span - 1]), Load(&taps[x - 1])));
        __m256d w = Load(&window[x]);
        w = _mm256_add_pd(w, oldInWindow ? _mm256_sub_pd(sum, Load(&slot[x])) : sum);
        Store(&window[x], w);
        Store(&slot[x], sum);
        if (out) StoreMean(out[x], w, m, inverseTaps);
    }
    mean.lastAlpha = m.lastAlpha;
    mean.inverse = _mm256_cvtsd_f64(m.scale);
}

const BlurRowLoops kRowLoops4 = {&LoadTaps4, &SlideRow4};

} // namespace
} // namespace kernels
} // namespace effectpack

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif // TQ_FILTER_AVX2

namespace effectpack {
namespace kernels {

const BlurRowLoops* GetBlurRowLoops4()
{
#if TQ_FILTER_AVX2
    static const bool available = __builtin_cpu_supports("avx2") != 0;
    return available ? &kRowLoops4 : nullptr;
#else
    return nullptr;
#endif
}

} // namespace kernels
} // namespace effectpack
