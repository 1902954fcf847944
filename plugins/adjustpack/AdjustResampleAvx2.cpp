// The four-lane row loops of the resampling (AdjustResample_p.h) for
// processors with AVX2, chosen at run time by AdjustResample.cpp. One
// premultiplied pixel or sum fills one vector (R x A, G x A, B x A, A);
// every lane does the portable loop's operation on its channel, in the same
// order and without fused multiply-adds (AVX2 brings none and the build
// never contracts), so the pixels are the same bits.
//
// Everything compiled for AVX2 lies between the target pragmas below and
// has internal linkage. Headers whose inline functions have external
// linkage are included before the pragmas, so the rest of the library
// never links an AVX2 copy of them.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "plugins/adjustpack/AdjustResample_p.h"
#include "raster/pixels/TQColor64.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TQ_RESAMPLE_AVX2 1
#include <immintrin.h>
#else
#define TQ_RESAMPLE_AVX2 0
#endif

#if TQ_RESAMPLE_AVX2

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace adjustpack {
namespace resample {
namespace {

#define TQ_RESAMPLE_INLINE inline __attribute__((always_inline))

const double kFadeLimit = 0.85;

TQ_RESAMPLE_INLINE __m256d Load(const Sum4* p)
{
    return _mm256_loadu_pd(&p->r);
}

TQ_RESAMPLE_INLINE void Store(Sum4* p, __m256d v)
{
    _mm256_storeu_pd(&p->r, v);
}

// (R A, G A, B A, A) of a pixel.
TQ_RESAMPLE_INLINE __m256d Premultiply(const TQColor64& p)
{
    const __m128i v = _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&p)));
    const __m256d c = _mm256_cvtepi32_pd(v);
    const __m256d a = _mm256_permute4x64_pd(c, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm256_mul_pd(c, _mm256_blend_pd(a, _mm256_set1_pd(1.0), 8));
}

TQ_RESAMPLE_INLINE double AlphaOf(__m256d v)
{
    const __m128d high = _mm256_extractf128_pd(v, 1);
    return _mm_cvtsd_f64(_mm_unpackhi_pd(high, high));
}

// The pixel of a sum: colour times the inverse alpha, alpha times its
// factor, each lifted by the bias and truncated to 0..65535; in the low 8
// bytes.
TQ_RESAMPLE_INLINE __m128i PackSum(__m256d t, double inverse, double alphaFactor)
{
    const __m256d scale = _mm256_blend_pd(_mm256_set1_pd(inverse), _mm256_set1_pd(alphaFactor), 8);
    const __m256d v = _mm256_add_pd(_mm256_mul_pd(t, scale), _mm256_set1_pd(kResultBias));
    const __m128i whole = _mm256_cvttpd_epi32(v);
    return _mm_packus_epi32(whole, whole);
}

TQ_RESAMPLE_INLINE void StoreOne(TQColor64* out, __m128i packed)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), packed);
}

// Writes the pixels pixelOf(j, packed) makes (false: leave pixel j) for
// j < count. Streaming, the pixels go four at a time past the caches where
// all four of an aligned group are written (a group with a pixel left, and
// the ends, are stored the plain way).
template <bool Stream, typename PixelOf>
TQ_RESAMPLE_INLINE void WriteRow(int32_t count, TQColor64* out, PixelOf pixelOf)
{
    int32_t j = 0;
    __m128i p0 = _mm_setzero_si128(), p1 = p0, p2 = p0, p3 = p0;
    if (Stream) {
        while (j < count && (reinterpret_cast<uintptr_t>(out + j) & 31) != 0) {
            if (pixelOf(j, p0)) StoreOne(out + j, p0);
            ++j;
        }
        for (; j + 4 <= count; j += 4) {
            int32_t written = pixelOf(j, p0) ? 1 : 0;
            written |= pixelOf(j + 1, p1) ? 2 : 0;
            written |= pixelOf(j + 2, p2) ? 4 : 0;
            written |= pixelOf(j + 3, p3) ? 8 : 0;
            if (written == 15) {
                _mm256_stream_si256(reinterpret_cast<__m256i*>(out + j),
                                    _mm256_set_m128i(_mm_unpacklo_epi64(p2, p3), _mm_unpacklo_epi64(p0, p1)));
                continue;
            }
            if (written & 1) StoreOne(out + j, p0);
            if (written & 2) StoreOne(out + j + 1, p1);
            if (written & 4) StoreOne(out + j + 2, p2);
            if (written & 8) StoreOne(out + j + 3, p3);
        }
    }
    for (; j < count; ++j) {
        if (pixelOf(j, p0)) StoreOne(out + j, p0);
    }
}

void Premultiply4(const TQColor64* row, const int32_t* columns, int32_t count, Sum4* out)
{
    if (columns) {
        for (int32_t i = 0; i < count; ++i) Store(out + i, Premultiply(row[columns[i]]));
    } else {
        for (int32_t i = 0; i < count; ++i) Store(out + i, Premultiply(row[i]));
    }
}

void Blend4(const Sum4* a, double w0, const Sum4* b, double w1, int32_t count, Sum4* out)
{
    const __m256d f0 = _mm256_set1_pd(w0);
    const __m256d f1 = _mm256_set1_pd(w1);
    for (int32_t i = 0; i < count; ++i) {
        Store(out + i, _mm256_add_pd(_mm256_mul_pd(f0, Load(a + i)), _mm256_mul_pd(f1, Load(b + i))));
    }
}

void BlendRows4(const TQColor64* a, double w0, const TQColor64* b, double w1, const int32_t* columns, int32_t count,
                const TQColor64* const* next, Sum4* out)
{
    const __m256d f0 = _mm256_set1_pd(w0);
    const __m256d f1 = _mm256_set1_pd(w1);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t k = columns[i];
        if (next && (i & 1) == 0) {
            PrefetchPixel(next[0] + k);
            PrefetchPixel(next[1] + k);
        }
        Store(out + i, _mm256_add_pd(_mm256_mul_pd(f0, Premultiply(a[k])), _mm256_mul_pd(f1, Premultiply(b[k]))));
    }
}

void AccumulateRows4(const TQColor64* const* rows, const double* w, int32_t rowCount, bool first, int32_t count,
                     Sum4* acc)
{
    int32_t i = 0;
    // Four columns at a time: four sums, each down the rows in their order
    // as below, side by side (one row pointer and weight for the four).
    for (; i + 4 <= count; i += 4) {
        int32_t r = 0;
        __m256d t0, t1, t2, t3;
        if (first) {
            const TQColor64* row = rows[0] + i;
            const __m256d f = _mm256_set1_pd(w[0]);
            t0 = _mm256_mul_pd(f, Premultiply(row[0]));
            t1 = _mm256_mul_pd(f, Premultiply(row[1]));
            t2 = _mm256_mul_pd(f, Premultiply(row[2]));
            t3 = _mm256_mul_pd(f, Premultiply(row[3]));
            r = 1;
        } else {
            t0 = Load(acc + i);
            t1 = Load(acc + i + 1);
            t2 = Load(acc + i + 2);
            t3 = Load(acc + i + 3);
        }
        for (; r < rowCount; ++r) {
            const TQColor64* row = rows[r] + i;
            const __m256d f = _mm256_set1_pd(w[r]);
            t0 = _mm256_add_pd(t0, _mm256_mul_pd(f, Premultiply(row[0])));
            t1 = _mm256_add_pd(t1, _mm256_mul_pd(f, Premultiply(row[1])));
            t2 = _mm256_add_pd(t2, _mm256_mul_pd(f, Premultiply(row[2])));
            t3 = _mm256_add_pd(t3, _mm256_mul_pd(f, Premultiply(row[3])));
        }
        Store(acc + i, t0);
        Store(acc + i + 1, t1);
        Store(acc + i + 2, t2);
        Store(acc + i + 3, t3);
    }
    for (; i < count; ++i) {
        int32_t r = 0;
        __m256d t;
        if (first) {
            t = _mm256_mul_pd(_mm256_set1_pd(w[0]), Premultiply(rows[0][i]));
            r = 1;
        } else {
            t = Load(acc + i);
        }
        for (; r < rowCount; ++r) t = _mm256_add_pd(t, _mm256_mul_pd(_mm256_set1_pd(w[r]), Premultiply(rows[r][i])));
        Store(acc + i, t);
    }
}

// The four alphas of the last group divided and their inverses: a row of
// an opaque image, or of a scale whose column weights repeat every four
// columns or less, meets the same alphas again and again, and 1 / alpha is
// the same bits each time.
struct InverseCache {
    __m256d alpha;    // 0 before the first group: alphas above 0 never match
    __m256d inverse;
};

// Four sums of consecutive columns as their pixels, when all four alphas
// are above 0 (else false, nothing made): colours times the inverse alpha,
// alphas times their factors, each lifted by the bias and truncated, as the
// one-pixel form does lane by lane. low holds the first two pixels, high
// the last two.
TQ_RESAMPLE_INLINE bool PackFour(__m256d t0, __m256d t1, __m256d t2, __m256d t3, __m256d factors, __m128i& low,
                                 __m128i& high, InverseCache& cache)
{
    const __m256d a = _mm256_unpacklo_pd(t0, t1);  // r0 r1 b0 b1
    const __m256d b = _mm256_unpackhi_pd(t0, t1);  // g0 g1 a0 a1
    const __m256d c = _mm256_unpacklo_pd(t2, t3);  // r2 r3 b2 b3
    const __m256d d = _mm256_unpackhi_pd(t2, t3);  // g2 g3 a2 a3
    const __m256d alpha = _mm256_permute2f128_pd(b, d, 0x31);
    if (_mm256_movemask_pd(_mm256_cmp_pd(alpha, _mm256_setzero_pd(), _CMP_GT_OQ)) != 15) return false;
    if (_mm256_movemask_pd(_mm256_cmp_pd(alpha, cache.alpha, _CMP_EQ_OQ)) != 15) {
        cache.alpha = alpha;
        cache.inverse = _mm256_div_pd(_mm256_set1_pd(1.0), alpha);
    }
    const __m256d inverse = cache.inverse;
    const __m256d bias = _mm256_set1_pd(kResultBias);
    const __m128i r = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(_mm256_permute2f128_pd(a, c, 0x20), inverse), bias));
    const __m128i g = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(_mm256_permute2f128_pd(b, d, 0x20), inverse), bias));
    const __m128i bl = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(_mm256_permute2f128_pd(a, c, 0x31), inverse), bias));
    const __m128i al = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(alpha, factors), bias));
    const __m128i rg = _mm_packus_epi32(r, g);    // r0 .. r3 g0 .. g3
    const __m128i ba = _mm_packus_epi32(bl, al);  // b0 .. b3 a0 .. a3
    const __m128i x = _mm_unpacklo_epi16(rg, ba);  // r0 b0 r1 b1 r2 b2 r3 b3
    const __m128i y = _mm_unpackhi_epi16(rg, ba);  // g0 a0 g1 a1 g2 a2 g3 a3
    low = _mm_unpacklo_epi16(x, y);
    high = _mm_unpackhi_epi16(x, y);
    return true;
}

template <bool Stream>
TQ_RESAMPLE_INLINE void StoreFour(TQColor64* out, __m128i low, __m128i high)
{
    const __m256i both = _mm256_set_m128i(high, low);
    if (Stream) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(out), both);
    } else {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), both);
    }
}

// Writes count pixels in groups of four where group(j) makes four at once
// (false: the group goes pixel by pixel through one); streaming, the groups
// start where the destination is 32-byte aligned.
template <bool Stream, typename Group, typename One>
TQ_RESAMPLE_INLINE void WriteGroups(int32_t count, TQColor64* out, Group group, One one)
{
    int32_t j = 0;
    __m128i p = _mm_setzero_si128();
    if (Stream) {
        while (j < count && (reinterpret_cast<uintptr_t>(out + j) & 31) != 0) {
            if (one(j, p)) StoreOne(out + j, p);
            ++j;
        }
    }
    for (; j + 4 <= count; j += 4) {
        __m128i low, high;
        if (group(j, low, high)) {
            StoreFour<Stream>(out + j, low, high);
            continue;
        }
        for (int32_t k = j; k < j + 4; ++k) {
            if (one(k, p)) StoreOne(out + k, p);
        }
    }
    for (; j < count; ++j) {
        if (one(j, p)) StoreOne(out + j, p);
    }
}

TQ_RESAMPLE_INLINE bool AllSet(const uint8_t* flags)
{
    uint32_t four;
    memcpy(&four, flags, sizeof four);
    return four == 0x01010101u;
}

TQ_RESAMPLE_INLINE __m256d BilinearSum(const BilinearColumn& c, const Sum4* v)
{
    return _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(c.weight0), Load(v + c.position0)),
                         _mm256_mul_pd(_mm256_set1_pd(c.weight1), Load(v + c.position1)));
}

template <bool Stream>
void StoreBilinearRow(const BilinearRow& row, const BilinearTable& table, const Sum4* v, TQColor64* out)
{
    const BilinearColumn* columns = table.columns;
    const int32_t count = table.count;
    double lastAlpha = -1;
    double inverse = 0;
    const bool clipMode = row.clipMode;
    if (row.interior) {
        // Inside weight and coverage 1 in the row: each column's own.
        const auto one = [&](int32_t j, __m128i& packed) {
            const __m256d t = BilinearSum(columns[j], v);
            const double alpha = AlphaOf(t);
            if (!(alpha > 0) || !table.interiorWritable[j]) return false;
            if (alpha != lastAlpha) {
                lastAlpha = alpha;
                inverse = 1 / alpha;
            }
            packed = PackSum(t, inverse, table.interiorFactors[j]);
            return true;
        };
        InverseCache cache = {_mm256_setzero_pd(), _mm256_setzero_pd()};
        const auto group = [&](int32_t j, __m128i& low, __m128i& high) {
            if (!AllSet(table.interiorWritable + j)) return false;
            const BilinearColumn* c = columns + j;
            return PackFour(BilinearSum(c[0], v), BilinearSum(c[1], v), BilinearSum(c[2], v), BilinearSum(c[3], v),
                            _mm256_loadu_pd(table.interiorFactors + j), low, high, cache);
        };
        WriteGroups<Stream>(count, out, group, one);
        return;
    }
    const double rowInside = row.inside;
    const double rowCoverage = row.coverage;
    const bool fade = row.fade;
    WriteRow<Stream>(count, out, [&](int32_t j, __m128i& packed) {
        const BilinearColumn& c = columns[j];
        const __m256d t = BilinearSum(c, v);
        const double alpha = AlphaOf(t);
        if (!(alpha > 0)) return false;
        const double inside = table.insides[j] * rowInside;
        if (!clipMode && !(inside > 0)) return false;
        double f = table.coverages[j] * rowCoverage;
        if (fade && inside < kFadeLimit) f = f * inside / kFadeLimit;
        if (alpha != lastAlpha) {
            lastAlpha = alpha;
            inverse = 1 / alpha;
        }
        packed = PackSum(t, inverse, f);
        return true;
    });
}

void StoreBilinear4(const BilinearRow& row, const BilinearTable& table, const Sum4* v, TQColor64* out, bool stream)
{
    if (stream) {
        StoreBilinearRow<true>(row, table, v, out);
    } else {
        StoreBilinearRow<false>(row, table, v, out);
    }
}

TQ_RESAMPLE_INLINE __m256d AverageSum(const AverageColumn& c, const AverageTap* taps, const Sum4* v)
{
    const AverageTap* tap = taps + c.tapStart;
    __m256d t = _mm256_mul_pd(_mm256_set1_pd(tap[0].weight), Load(v + tap[0].position));
    for (int32_t k = 1; k < c.tapCount; ++k) {
        t = _mm256_add_pd(t, _mm256_mul_pd(_mm256_set1_pd(tap[k].weight), Load(v + tap[k].position)));
    }
    return t;
}

template <bool Stream>
void StoreAverageRow(double areaY, double factorY, const AverageTable& table, const Sum4* v, TQColor64* out)
{
    const double kMinExtent = 1e-6;
    const AverageColumn* columns = table.columns;
    const AverageTap* taps = table.taps;
    double lastAlpha = -1;
    double inverse = 0;
    const auto one = [&](int32_t j, __m128i& packed) {
        const AverageColumn& c = columns[j];
        if (c.tapCount == 0 || !(c.area * areaY > kMinExtent)) return false;
        const __m256d t = AverageSum(c, taps, v);
        const double alpha = AlphaOf(t);
        if (!(alpha > 0)) return false;
        if (alpha != lastAlpha) {
            lastAlpha = alpha;
            inverse = 1 / alpha;
        }
        packed = PackSum(t, inverse, c.factor * factorY);
        return true;
    };
    // Every column with taps passes the area test when the smallest does
    // (products of positive numbers keep their order).
    if (!(table.minimumArea >= 0 && table.minimumArea * areaY > kMinExtent)) {
        WriteRow<Stream>(table.count, out, one);
        return;
    }
    const __m256d fy = _mm256_set1_pd(factorY);
    InverseCache cache = {_mm256_setzero_pd(), _mm256_setzero_pd()};
    const auto group = [&](int32_t j, __m128i& low, __m128i& high) {
        if (!AllSet(table.usable + j)) return false;
        const AverageColumn* c = columns + j;
        return PackFour(AverageSum(c[0], taps, v), AverageSum(c[1], taps, v), AverageSum(c[2], taps, v),
                        AverageSum(c[3], taps, v), _mm256_mul_pd(_mm256_loadu_pd(table.factors + j), fy), low, high,
                        cache);
    };
    WriteGroups<Stream>(table.count, out, group, one);
}

void StoreAverage4(double areaY, double factorY, const AverageTable& table, const Sum4* v, TQColor64* out,
                   bool stream)
{
    if (stream) {
        StoreAverageRow<true>(areaY, factorY, table, v, out);
    } else {
        StoreAverageRow<false>(areaY, factorY, table, v, out);
    }
}

template <bool Stream>
TQ_RESAMPLE_INLINE void StoreTwice(TQColor64* out, TQColor64* twin, __m256i four)
{
    if (Stream) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(out), four);
        if (twin) _mm256_stream_si256(reinterpret_cast<__m256i*>(twin), four);
    } else {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), four);
        if (twin) _mm256_storeu_si256(reinterpret_cast<__m256i*>(twin), four);
    }
}

// Four source pixels of a run, and whether all four are to be written (no
// alpha 0).
TQ_RESAMPLE_INLINE bool LoadFour(const TQColor64* line, const int32_t* sources, __m256i& four)
{
    const __m128i p0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(line + sources[0]));
    const __m128i p1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(line + sources[1]));
    const __m128i p2 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(line + sources[2]));
    const __m128i p3 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(line + sources[3]));
    four = _mm256_set_m128i(_mm_unpacklo_epi64(p2, p3), _mm_unpacklo_epi64(p0, p1));
    // The alpha words (bytes 6 and 7 of each pixel) all above 0.
    const uint32_t zero = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi16(four, _mm256_setzero_si256())));
    return (zero & 0xC0C0C0C0u) == 0;
}

template <bool Stream>
void NearestRow(const TQColor64* line, const int32_t* sources, int32_t count, const TQColor64* next, TQColor64* out,
                TQColor64* twin)
{
    const auto one = [&](int32_t j) {
        const TQColor64 p = line[sources[j]];
        if (p.a == 0) return;
        out[j] = p;
        if (twin) twin[j] = p;
    };
    // Eight pixels, a whole cache line of each row, at a time; streaming,
    // from where the destination lies on a line.
    int32_t j = 0;
    if (Stream) {
        while (j < count && (reinterpret_cast<uintptr_t>(out + j) & 63) != 0) one(j++);
    }
    for (; j + 8 <= count; j += 8) {
        if (next) {
            PrefetchPixel(next + sources[j]);
            PrefetchPixel(next + sources[j + 2]);
            PrefetchPixel(next + sources[j + 4]);
            PrefetchPixel(next + sources[j + 6]);
        }
        __m256i a, b;
        const bool full = LoadFour(line, sources + j, a) & LoadFour(line, sources + j + 4, b);
        if (!full) {
            for (int32_t k = j; k < j + 8; ++k) one(k);
            continue;
        }
        StoreTwice<Stream>(out + j, nullptr, a);
        StoreTwice<Stream>(out + j + 4, nullptr, b);
        if (twin) {
            StoreTwice<Stream>(twin + j, nullptr, a);
            StoreTwice<Stream>(twin + j + 4, nullptr, b);
        }
    }
    for (; j < count; ++j) one(j);
}

void NearestRun4(const TQColor64* line, const int32_t* sources, int32_t count, const TQColor64* next,
                 TQColor64* out, TQColor64* twin, bool stream)
{
    if (stream) {
        NearestRow<true>(line, sources, count, next, out, twin);
    } else {
        NearestRow<false>(line, sources, count, next, out, twin);
    }
}

const RowLoops kVectorLoops = {Premultiply4,   Blend4,        BlendRows4, AccumulateRows4,
                               StoreBilinear4, StoreAverage4, NearestRun4};

} // namespace
} // namespace resample
} // namespace adjustpack

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif // TQ_RESAMPLE_AVX2

namespace adjustpack {
namespace resample {

const RowLoops* GetVectorRowLoops()
{
#if TQ_RESAMPLE_AVX2
    static const bool available = __builtin_cpu_supports("avx2") != 0;
    return available ? &kVectorLoops : nullptr;
#else
    return nullptr;
#endif
}

} // namespace resample
} // namespace adjustpack
