// The four-lane row loops of the blur (FilterKernels_p.h) for processors
// with AVX2, chosen at run time by FilterKernels.cpp. The column sums are
// the portable loops' exact integers; the stores make the same exact
// floors (MeanReciprocal), so the pixels are the same bits.
//
// Columns: the core of a row (consecutive source columns) is read four
// pixels at a time; the 16-bit products colour x alpha are formed as low
// and high halves (two multiplications for four pixels), joined into
// 32-bit products and widened to the 64-bit sums. The few mapped or
// skipped tap positions at the row's ends take the portable path.
//
// Stores: four pixels at a time, their window sums turned into doubles,
// transposed into one vector per channel, scaled by the reciprocals of the
// four alpha sums (one division) and packed back to 16-bit pixels.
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

TQ_FILTER_INLINE __m256i Load(const ColumnSum* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

TQ_FILTER_INLINE void Store(ColumnSum* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// The taps of four consecutive pixels as 64-bit (R A, G A, B A, A) each,
// in pixel order.
struct FourTaps {
    __m256i p[4];
};

TQ_FILTER_INLINE FourTaps Premultiply4(const TQColor64* pixels)
{
    // Each pixel's alpha in its three colour words and 1 in its alpha word.
    const __m256i alphaWords = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, -1, -1, 14, 15, 14, 15, 14, 15, -1, -1, 6, 7, 6, 7,
                                                6, 7, -1, -1, 14, 15, 14, 15, 14, 15, -1, -1);
    const __m256i oneInAlpha = _mm256_setr_epi16(0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1);
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels));
    const __m256i m = _mm256_or_si256(_mm256_shuffle_epi8(v, alphaWords), oneInAlpha);
    const __m256i lo = _mm256_mullo_epi16(v, m);
    const __m256i hi = _mm256_mulhi_epu16(v, m);
    // Lane 0 holds pixels 0 and 1, lane 1 pixels 2 and 3.
    const __m256i even = _mm256_unpacklo_epi16(lo, hi);  // pixels 0 | 2, 32-bit products
    const __m256i odd = _mm256_unpackhi_epi16(lo, hi);   // pixels 1 | 3
    FourTaps t;
    t.p[0] = _mm256_cvtepu32_epi64(_mm256_castsi256_si128(even));
    t.p[1] = _mm256_cvtepu32_epi64(_mm256_castsi256_si128(odd));
    t.p[2] = _mm256_cvtepu32_epi64(_mm256_extracti128_si256(even, 1));
    t.p[3] = _mm256_cvtepu32_epi64(_mm256_extracti128_si256(odd, 1));
    return t;
}

template <bool kEnter, bool kLeave>
TQ_FILTER_INLINE void SlideCore(const TQColor64* enter, const TQColor64* leave, int32_t count, ColumnSum* sums)
{
    int32_t p = 0;
    for (; p + 4 <= count; p += 4) {
        FourTaps e, l;
        if (kEnter) e = Premultiply4(enter + p);
        if (kLeave) l = Premultiply4(leave + p);
        for (int32_t k = 0; k < 4; ++k) {
            __m256i s = Load(&sums[p + k]);
            if (kEnter) s = _mm256_add_epi64(s, e.p[k]);
            if (kLeave) s = _mm256_sub_epi64(s, l.p[k]);
            Store(&sums[p + k], s);
        }
    }
    for (; p < count; ++p) {
        ColumnSum& s = sums[p];
        if (kEnter) {
            const TQColor64& c = enter[p];
            s.r += static_cast<int64_t>(c.r) * c.a;
            s.g += static_cast<int64_t>(c.g) * c.a;
            s.b += static_cast<int64_t>(c.b) * c.a;
            s.a += c.a;
        }
        if (kLeave) {
            const TQColor64& c = leave[p];
            s.r -= static_cast<int64_t>(c.r) * c.a;
            s.g -= static_cast<int64_t>(c.g) * c.a;
            s.b -= static_cast<int64_t>(c.b) * c.a;
            s.a -= c.a;
        }
    }
}

// The mapped or skipped tap positions [begin, end).
void SlideMapped(const TQColor64* enter, const TQColor64* leave, const int32_t* tapColumn, int32_t begin,
                 int32_t end, ColumnSum* sums)
{
    for (int32_t p = begin; p < end; ++p) {
        const int32_t c = tapColumn[p];
        if (c < 0) continue;
        ColumnSum& s = sums[p];
        if (enter) {
            const TQColor64& e = enter[c];
            s.r += static_cast<int64_t>(e.r) * e.a;
            s.g += static_cast<int64_t>(e.g) * e.a;
            s.b += static_cast<int64_t>(e.b) * e.a;
            s.a += e.a;
        }
        if (leave) {
            const TQColor64& l = leave[c];
            s.r -= static_cast<int64_t>(l.r) * l.a;
            s.g -= static_cast<int64_t>(l.g) * l.a;
            s.b -= static_cast<int64_t>(l.b) * l.a;
            s.a -= l.a;
        }
    }
}

void SlideColumns4(const TQColor64* enter, const TQColor64* leave, const BlurColumns& columns, ColumnSum* sums)
{
    SlideMapped(enter, leave, columns.tapColumn, 0, columns.coreBegin, sums);
    const int32_t core = columns.coreEnd - columns.coreBegin;
    ColumnSum* coreSums = sums + columns.coreBegin;
    const TQColor64* e = enter ? enter + columns.coreColumn : nullptr;
    const TQColor64* l = leave ? leave + columns.coreColumn : nullptr;
    if (e && l) {
        SlideCore<true, true>(e, l, core, coreSums);
    } else if (e) {
        SlideCore<true, false>(e, l, core, coreSums);
    } else if (l) {
        SlideCore<false, true>(e, l, core, coreSums);
    }
    SlideMapped(enter, leave, columns.tapColumn, columns.coreEnd, columns.count, sums);
}

// Whole numbers below 2^52 as doubles: the integer's bits under the
// exponent of 2^52, less 2^52.
TQ_FILTER_INLINE __m256d ToDouble(__m256i v)
{
    const __m256i exponent = _mm256_set1_epi64x(0x4330000000000000LL);
    return _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(v, exponent)), _mm256_set1_pd(4503599627370496.0));
}

// Four pixels from their window sums w[0..3]: `count` of them (1..4) are
// stored at out; a pixel whose alpha sum is 0 is not written.
TQ_FILTER_INLINE void StoreFour(const __m256i* w, TQColor64* out, int32_t count, __m256d inverseTaps)
{
    const __m256d d0 = ToDouble(w[0]), d1 = ToDouble(w[1]), d2 = ToDouble(w[2]), d3 = ToDouble(w[3]);
    // (R, G, B, A) of each pixel into R, G, B and A of the four.
    const __m256d t0 = _mm256_unpacklo_pd(d0, d1);  // r0 r1 | b0 b1
    const __m256d t1 = _mm256_unpackhi_pd(d0, d1);  // g0 g1 | a0 a1
    const __m256d t2 = _mm256_unpacklo_pd(d2, d3);
    const __m256d t3 = _mm256_unpackhi_pd(d2, d3);
    const __m256d r = _mm256_permute2f128_pd(t0, t2, 0x20);
    const __m256d b = _mm256_permute2f128_pd(t0, t2, 0x31);
    const __m256d g = _mm256_permute2f128_pd(t1, t3, 0x20);
    const __m256d a = _mm256_permute2f128_pd(t1, t3, 0x31);
    // MeanReciprocal of each alpha sum: the quotient raised by two units in
    // the last place (an alpha sum of 0 gives no usable value; such a
    // pixel is not stored).
    __m256d inverse = _mm256_div_pd(_mm256_set1_pd(1.0), a);
    inverse = _mm256_castsi256_pd(_mm256_add_epi64(_mm256_castpd_si256(inverse), _mm256_set1_epi64x(2)));
    const __m128i ri = _mm256_cvttpd_epi32(_mm256_mul_pd(r, inverse));
    const __m128i gi = _mm256_cvttpd_epi32(_mm256_mul_pd(g, inverse));
    const __m128i bi = _mm256_cvttpd_epi32(_mm256_mul_pd(b, inverse));
    const __m128i ai = _mm256_cvttpd_epi32(_mm256_mul_pd(a, inverseTaps));
    // Back to R, G, B, A words per pixel.
    const __m128i rg = _mm_packus_epi32(ri, gi);   // r0..r3 g0..g3
    const __m128i ba = _mm_packus_epi32(bi, ai);   // b0..b3 a0..a3
    const __m128i u = _mm_unpacklo_epi16(rg, ba);  // r0 b0 r1 b1 r2 b2 r3 b3
    const __m128i v = _mm_unpackhi_epi16(rg, ba);  // g0 a0 g1 a1 g2 a2 g3 a3
    const __m128i first = _mm_unpacklo_epi16(u, v);
    const __m128i second = _mm_unpackhi_epi16(u, v);
    const int32_t empty = _mm256_movemask_pd(_mm256_cmp_pd(a, _mm256_setzero_pd(), _CMP_EQ_OQ));
    if (count == 4 && empty == 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), first);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2), second);
        return;
    }
    alignas(16) TQColor64 pixels[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(pixels), first);
    _mm_store_si128(reinterpret_cast<__m128i*>(pixels + 2), second);
    for (int32_t k = 0; k < count; ++k) {
        if ((empty & (1 << k)) == 0) out[k] = pixels[k];
    }
}

void StoreRow4(const ColumnSum* sums, int32_t span, int32_t width, TQColor64* out, double inverseTaps)
{
    const __m256d taps = _mm256_set1_pd(inverseTaps);
    __m256i h = _mm256_setzero_si256();
    for (int32_t p = 0; p + 1 < span; ++p) h = _mm256_add_epi64(h, Load(&sums[p]));
    const ColumnSum* entering = sums + span - 1;
    int32_t x = 0;
    __m256i w[4];
    for (; x + 4 <= width; x += 4) {
        for (int32_t k = 0; k < 4; ++k) {
            h = _mm256_add_epi64(h, Load(&entering[x + k]));
            w[k] = h;
            h = _mm256_sub_epi64(h, Load(&sums[x + k]));
        }
        StoreFour(w, out + x, 4, taps);
    }
    if (x < width) {
        const int32_t rest = width - x;
        for (int32_t k = 0; k < 4; ++k) {
            if (k < rest) {
                h = _mm256_add_epi64(h, Load(&entering[x + k]));
                w[k] = h;
                h = _mm256_sub_epi64(h, Load(&sums[x + k]));
            } else {
                w[k] = _mm256_setzero_si256();
            }
        }
        StoreFour(w, out + x, rest, taps);
    }
}

const BlurRowLoops kRowLoops4 = {&SlideColumns4, &StoreRow4};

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
