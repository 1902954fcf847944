// The four-lane row loops of the blur (FilterKernels_p.h) for processors
// with AVX2, chosen at run time by FilterKernels.cpp. The column sums are
// the portable loops' exact integers; the stores make the same exact
// floors (MeanReciprocal), so the pixels are the same bits.
//
// Columns: the core of a row (consecutive source columns) is read four
// pixels at a time; the 16-bit products colour x alpha are formed as low
// and high halves (two multiplications for four pixels), joined into
// 32-bit products, kept for the row's leaving (16 bytes a column) and
// widened to the 64-bit sums. The few mapped or skipped tap positions at
// the row's ends, and the core's last columns short of four, are
// multiplied again when they leave.
//
// Stores: four pixels at a time, their window sums (kept biased, so that
// they are doubles already) transposed into one vector per channel,
// scaled by the reciprocals of the four alpha sums (one division for the
// four), truncated by adding 2^52 in the rounding toward zero and packed
// back to 16-bit pixels by byte shuffles.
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

// The 32-bit products (R A, G A, B A, A) of four consecutive pixels, as
// kept: pixels 0 | 2 in the first vector, 1 | 3 in the second.
struct FourProducts {
    __m256i even, odd;
};

TQ_FILTER_INLINE FourProducts Multiply4(const TQColor64* pixels)
{
    // Each pixel's alpha in its three colour words and 1 in its alpha word.
    const __m256i alphaWords = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, -1, -1, 14, 15, 14, 15, 14, 15, -1, -1, 6, 7, 6, 7,
                                                6, 7, -1, -1, 14, 15, 14, 15, 14, 15, -1, -1);
    const __m256i oneInAlpha = _mm256_setr_epi16(0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1);
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels));
    const __m256i m = _mm256_or_si256(_mm256_shuffle_epi8(v, alphaWords), oneInAlpha);
    const __m256i lo = _mm256_mullo_epi16(v, m);
    const __m256i hi = _mm256_mulhi_epu16(v, m);
    // Lane 0 holds pixels 0 and 1, lane 1 pixels 2 and 3: low and high
    // halves joined into 32-bit products.
    FourProducts f;
    f.even = _mm256_unpacklo_epi16(lo, hi);
    f.odd = _mm256_unpackhi_epi16(lo, hi);
    return f;
}

// The products of pixels 0..3 widened to the 64-bit sums: pixel 0 is the
// low half of `even`, 2 its high half; 1 and 3 those of `odd`.
TQ_FILTER_INLINE __m256i WidenLow(const __m256i* v)
{
    return _mm256_cvtepu32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v)));
}

TQ_FILTER_INLINE __m256i WidenHigh(const __m256i* v)
{
    return _mm256_cvtepu32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v) + 1));
}

TQ_FILTER_INLINE void Slide(ColumnSum* sum, __m256i add, __m256i subtract, bool adds, bool subtracts)
{
    __m256i s = Load(sum);
    if (adds) s = _mm256_add_epi64(s, add);
    if (subtracts) s = _mm256_sub_epi64(s, subtract);
    Store(sum, s);
}

template <bool kEnter, bool kLeave>
TQ_FILTER_INLINE void SlideCore(const TQColor64* enter, const TQColor64* leave, int32_t count, ColumnSum* sums,
                                __m256i* kept)
{
    int32_t p = 0;
    const __m256i none = _mm256_setzero_si256();
    for (; p + 4 <= count; p += 4, kept += 2) {
        // The leaving row's products come from its slot, which then takes
        // the entering row's.
        const __m256i l0 = kLeave ? WidenLow(kept) : none;
        const __m256i l1 = kLeave ? WidenLow(kept + 1) : none;
        const __m256i l2 = kLeave ? WidenHigh(kept) : none;
        const __m256i l3 = kLeave ? WidenHigh(kept + 1) : none;
        __m256i e0 = none, e1 = none, e2 = none, e3 = none;
        if (kEnter) {
            const FourProducts e = Multiply4(enter + p);
            _mm256_storeu_si256(kept, e.even);
            _mm256_storeu_si256(kept + 1, e.odd);
            e0 = _mm256_cvtepu32_epi64(_mm256_castsi256_si128(e.even));
            e1 = _mm256_cvtepu32_epi64(_mm256_castsi256_si128(e.odd));
            e2 = _mm256_cvtepu32_epi64(_mm256_extracti128_si256(e.even, 1));
            e3 = _mm256_cvtepu32_epi64(_mm256_extracti128_si256(e.odd, 1));
        }
        Slide(&sums[p], e0, l0, kEnter, kLeave);
        Slide(&sums[p + 1], e1, l1, kEnter, kLeave);
        Slide(&sums[p + 2], e2, l2, kEnter, kLeave);
        Slide(&sums[p + 3], e3, l3, kEnter, kLeave);
    }
    for (; p < count; ++p) {
        if (kEnter) AddTap(sums[p], enter[p]);
        if (kLeave) SubtractTap(sums[p], leave[p]);
    }
}

void SlideColumns4(const TQColor64* enter, const TQColor64* leave, const BlurColumns& columns, ColumnSum* sums,
                   void* kept)
{
    SlideMappedColumns(enter, leave, columns.tapColumn, 0, columns.coreBegin, sums);
    const int32_t core = columns.coreEnd - columns.coreBegin;
    ColumnSum* coreSums = sums + columns.coreBegin;
    const TQColor64* e = enter ? enter + columns.coreColumn : nullptr;
    const TQColor64* l = leave ? leave + columns.coreColumn : nullptr;
    __m256i* products = static_cast<__m256i*>(kept);
    if (e && l) {
        SlideCore<true, true>(e, l, core, coreSums, products);
    } else if (e) {
        SlideCore<true, false>(e, l, core, coreSums, products);
    } else if (l) {
        SlideCore<false, true>(e, l, core, coreSums, products);
    }
    SlideMappedColumns(enter, leave, columns.tapColumn, columns.coreEnd, columns.count, sums);
}

// The stores keep the window sums biased: a whole number n below 2^52 is
// held as the bits of the double 2^52 + n (the exponent of 2^52 over the
// integer's bits), so integer additions of plain sums keep it a double
// and 2^52 + n - 2^52 gives n exactly.
const int64_t kBiasBits = 0x4330000000000000LL;
const double kBias = 4503599627370496.0;  // 2^52

// The stores run with the rounding toward zero (all exceptions masked,
// whatever the caller's state, which comes back afterwards): a quotient q
// at most 65535 then becomes floor(q) as the low bits of 2^52 + q, and the
// products and quotients before it are truncated too. Truncation loses at
// most one unit in the last place, so a reciprocal raised by two units
// still lies above 1 / d, and MeanReciprocal's argument holds as it does
// for rounding to the nearest.
const uint32_t kTruncatingCsr = 0x7F80;  // exceptions masked, rounding toward zero

// Byte shuffles that put the low 16 bits of each 64-bit lane at word 0
// (red), 1 (green), 2 (blue) or 3 (alpha) of that lane, the rest 0
// (indexes count from the start of each 128-bit lane).
alignas(32) const int8_t kChannelWords[4][32] = {
    {0, 1, -1, -1, -1, -1, -1, -1, 8, 9, -1, -1, -1, -1, -1, -1, 0, 1, -1, -1, -1, -1, -1, -1, 8, 9, -1, -1, -1, -1, -1, -1},  // red
    {-1, -1, 0, 1, -1, -1, -1, -1, -1, -1, 8, 9, -1, -1, -1, -1, -1, -1, 0, 1, -1, -1, -1, -1, -1, -1, 8, 9, -1, -1, -1, -1},  // green
    {-1, -1, -1, -1, 0, 1, -1, -1, -1, -1, -1, -1, 8, 9, -1, -1, -1, -1, -1, -1, 0, 1, -1, -1, -1, -1, -1, -1, 8, 9, -1, -1},  // blue
    {-1, -1, -1, -1, -1, -1, 0, 1, -1, -1, -1, -1, -1, -1, 8, 9, -1, -1, -1, -1, -1, -1, 0, 1, -1, -1, -1, -1, -1, -1, 8, 9},  // alpha
};

TQ_FILTER_INLINE __m256i ChannelWords(int32_t word)
{
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(kChannelWords[word]));
}

struct StoreConstants {
    __m256i red, green, blue, alpha;  // ChannelWords
    __m256d bias;
    __m256d one;
    __m256d inverseTaps;
    __m256i raise;  // two units in the last place
};

// Four pixels from their biased window sums w0..w3: `count` of them (1..4)
// are stored at out; a pixel whose alpha sum is 0 is not written.
TQ_FILTER_INLINE void StoreFour(__m256i w0, __m256i w1, __m256i w2, __m256i w3, TQColor64* out, int32_t count,
                                const StoreConstants& k)
{
    const __m256d d0 = _mm256_sub_pd(_mm256_castsi256_pd(w0), k.bias);
    const __m256d d1 = _mm256_sub_pd(_mm256_castsi256_pd(w1), k.bias);
    const __m256d d2 = _mm256_sub_pd(_mm256_castsi256_pd(w2), k.bias);
    const __m256d d3 = _mm256_sub_pd(_mm256_castsi256_pd(w3), k.bias);
    // (R, G, B, A) of each pixel into R, G, B and A of the four.
    const __m256d t0 = _mm256_unpacklo_pd(d0, d1);  // r0 r1 | b0 b1
    const __m256d t1 = _mm256_unpackhi_pd(d0, d1);  // g0 g1 | a0 a1
    const __m256d t2 = _mm256_unpacklo_pd(d2, d3);
    const __m256d t3 = _mm256_unpackhi_pd(d2, d3);
    const __m256d r = _mm256_permute2f128_pd(t0, t2, 0x20);
    const __m256d b = _mm256_permute2f128_pd(t0, t2, 0x31);
    const __m256d g = _mm256_permute2f128_pd(t1, t3, 0x20);
    const __m256d a = _mm256_permute2f128_pd(t1, t3, 0x31);
    // MeanReciprocal of each alpha sum (an alpha sum of 0 gives no usable
    // value; such a pixel is not stored).
    __m256d inverse = _mm256_div_pd(k.one, a);
    inverse = _mm256_castsi256_pd(_mm256_add_epi64(_mm256_castpd_si256(inverse), k.raise));
    // 2^52 + floor(quotient): the pixel's channel in the low bits.
    const __m256i ri = _mm256_castpd_si256(_mm256_add_pd(_mm256_mul_pd(r, inverse), k.bias));
    const __m256i gi = _mm256_castpd_si256(_mm256_add_pd(_mm256_mul_pd(g, inverse), k.bias));
    const __m256i bi = _mm256_castpd_si256(_mm256_add_pd(_mm256_mul_pd(b, inverse), k.bias));
    const __m256i ai = _mm256_castpd_si256(_mm256_add_pd(_mm256_mul_pd(a, k.inverseTaps), k.bias));
    // Lane j of each is pixel j: its words go to pixel j's 8 bytes.
    const __m256i pixels = _mm256_or_si256(
        _mm256_or_si256(_mm256_shuffle_epi8(ri, k.red), _mm256_shuffle_epi8(gi, k.green)),
        _mm256_or_si256(_mm256_shuffle_epi8(bi, k.blue), _mm256_shuffle_epi8(ai, k.alpha)));
    const int32_t empty = _mm256_movemask_pd(_mm256_cmp_pd(a, _mm256_setzero_pd(), _CMP_EQ_OQ));
    if (count == 4 && empty == 0) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), pixels);
        return;
    }
    alignas(32) TQColor64 four[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(four), pixels);
    for (int32_t j = 0; j < count; ++j) {
        if ((empty & (1 << j)) == 0) out[j] = four[j];
    }
}

__attribute__((noinline)) void StoreRowTruncating(const ColumnSum* sums, int32_t span, int32_t width, TQColor64* out,
                                                  double inverseTaps)
{
    StoreConstants k;
    k.red = ChannelWords(0);
    k.green = ChannelWords(1);
    k.blue = ChannelWords(2);
    k.alpha = ChannelWords(3);
    k.bias = _mm256_set1_pd(kBias);
    k.one = _mm256_set1_pd(1.0);
    k.inverseTaps = _mm256_set1_pd(inverseTaps);
    k.raise = _mm256_set1_epi64x(2);
    __m256i h = _mm256_set1_epi64x(kBiasBits);
    for (int32_t p = 0; p + 1 < span; ++p) h = _mm256_add_epi64(h, Load(&sums[p]));
    // Window x is h + the entering column x + span - 1; then column x
    // leaves. Of four windows only the first waits for h: the others add
    // the differences of entering and leaving columns, which do not.
    const ColumnSum* entering = sums + span - 1;
    int32_t x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m256i w0 = _mm256_add_epi64(h, Load(&entering[x]));
        const __m256i d1 = _mm256_sub_epi64(Load(&entering[x + 1]), Load(&sums[x]));
        const __m256i d2 = _mm256_sub_epi64(Load(&entering[x + 2]), Load(&sums[x + 1]));
        const __m256i d3 = _mm256_sub_epi64(Load(&entering[x + 3]), Load(&sums[x + 2]));
        const __m256i d12 = _mm256_add_epi64(d1, d2);
        const __m256i w1 = _mm256_add_epi64(w0, d1);
        const __m256i w2 = _mm256_add_epi64(w0, d12);
        const __m256i w3 = _mm256_add_epi64(w0, _mm256_add_epi64(d12, d3));
        h = _mm256_sub_epi64(w3, Load(&sums[x + 3]));
        StoreFour(w0, w1, w2, w3, out + x, 4, k);
    }
    if (x < width) {
        const int32_t rest = width - x;
        __m256i w[4];
        for (int32_t j = 0; j < 4; ++j) {
            if (j < rest) {
                h = _mm256_add_epi64(h, Load(&entering[x + j]));
                w[j] = h;
                h = _mm256_sub_epi64(h, Load(&sums[x + j]));
            } else {
                w[j] = _mm256_set1_epi64x(kBiasBits);
            }
        }
        StoreFour(w[0], w[1], w[2], w[3], out + x, rest, k);
    }
}

void StoreRow4(const ColumnSum* sums, int32_t span, int32_t width, TQColor64* out, double inverseTaps)
{
    const uint32_t callers = _mm_getcsr();
    _mm_setcsr(kTruncatingCsr);
    StoreRowTruncating(sums, span, width, out, inverseTaps);
    _mm_setcsr(callers);
}

const BlurRowLoops kRowLoops4 = {16, &SlideColumns4, &StoreRow4};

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
