// Private: the warp's tile loops (TQPixelWarp_p.h), written once over
// generic four-double vectors and compiled per vector width: two lanes in
// TQPixelWarp.cpp (SSE2 pairs, or plain doubles without SSE2) and four in
// TQPixelWarpAvx2.cpp (compiled for AVX2, chosen at run time). The file
// that includes it sets TQ_WARP_LANES to its width. Each lane does the same
// IEEE operations in the same order and nothing is fused, so both widths
// give the same bits; the sums are exact besides (see TQPixelWarp_p.h).
//
// A tile's pixels are drawn a chunk of a row at a time in two passes:
//   1. the sample positions of the chunk, four at a time: the patch
//      parameters and the source position (affine, or the patch solved per
//      sample), the position in 1/256 of a pixel, the tap weights, and where
//      the taps lie: all inside the read region (the tile's premultiplied
//      cache, or the sampling clip of the source), or not (the slow reads:
//      clamped, wrapped or left out per tap), or no sample at all;
//   2. per pixel, its samples' exact sums in sample order, then the pixel.
// Pixels that take one nearest sample without supersampling are copied.
// The two-lane loops draw the interior of an affine warp with 3 x 3
// bilinear samples from a tile's cache by merging each pixel's tap weights
// onto the 3 x 3 source pixels they fall on (DrawMergedRun): the same exact
// sums from a quarter of the products, which the four-lane loops, with
// twice the width per product, do not need.
//
// Everything here has internal linkage, so the two widths never share a
// compiled function.
#pragma once

#include <math.h>
#include <stddef.h>
#include <string.h>

#include "raster/pixels/TQColor64.h"
#include "raster/pixels/TQPixelMath_p.h"
#include "raster/pixels/TQPixelWarp_p.h"

#if TQ_WARP_LANES == 4
#include <immintrin.h>
#endif

namespace tqpixels {
namespace {

#define TQ_WARP_INLINE inline __attribute__((always_inline))

typedef int32_t Int4 __attribute__((vector_size(16)));

// The lane set: Quad, four doubles (a pixel's red, green, blue and alpha
// sums, or four samples' positions), and Mask, a condition per double,
// with the arithmetic, comparisons, Select (per double: mask ? a : b),
// Floor, Trunc (toward zero, of values within +-2^31), ToInt4 (truncation
// into int32 of such values), Lane and Premultiplied (r a, g a, b a, a of a
// pixel: exact products).
#if TQ_WARP_LANES == 4

struct Quad {
    __m256d v;
};
struct Mask {
    __m256d v;
};

TQ_WARP_INLINE Quad Splat(double v)
{
    return Quad{_mm256_set1_pd(v)};
}
TQ_WARP_INLINE Quad QuadOf(double a, double b, double c, double d)
{
    return Quad{_mm256_setr_pd(a, b, c, d)};
}
TQ_WARP_INLINE Quad operator+(Quad a, Quad b)
{
    return Quad{_mm256_add_pd(a.v, b.v)};
}
TQ_WARP_INLINE Quad operator-(Quad a, Quad b)
{
    return Quad{_mm256_sub_pd(a.v, b.v)};
}
TQ_WARP_INLINE Quad operator*(Quad a, Quad b)
{
    return Quad{_mm256_mul_pd(a.v, b.v)};
}
TQ_WARP_INLINE Quad operator/(Quad a, Quad b)
{
    return Quad{_mm256_div_pd(a.v, b.v)};
}
TQ_WARP_INLINE Mask operator<(Quad a, Quad b)
{
    return Mask{_mm256_cmp_pd(a.v, b.v, _CMP_LT_OS)};
}
TQ_WARP_INLINE Mask operator>(Quad a, Quad b)
{
    return Mask{_mm256_cmp_pd(a.v, b.v, _CMP_GT_OS)};
}
TQ_WARP_INLINE Mask operator<=(Quad a, Quad b)
{
    return Mask{_mm256_cmp_pd(a.v, b.v, _CMP_LE_OS)};
}
TQ_WARP_INLINE Mask operator>=(Quad a, Quad b)
{
    return Mask{_mm256_cmp_pd(a.v, b.v, _CMP_GE_OS)};
}
TQ_WARP_INLINE Mask operator==(Quad a, Quad b)
{
    return Mask{_mm256_cmp_pd(a.v, b.v, _CMP_EQ_OQ)};
}
TQ_WARP_INLINE Mask operator!=(Quad a, Quad b)
{
    return Mask{_mm256_cmp_pd(a.v, b.v, _CMP_NEQ_UQ)};
}
TQ_WARP_INLINE Mask operator&(Mask a, Mask b)
{
    return Mask{_mm256_and_pd(a.v, b.v)};
}
TQ_WARP_INLINE Quad Select(Mask m, Quad a, Quad b)
{
    return Quad{_mm256_blendv_pd(b.v, a.v, m.v)};
}
TQ_WARP_INLINE Quad LoadQuad(const double* p)
{
    return Quad{_mm256_loadu_pd(p)};
}
TQ_WARP_INLINE Quad LoadAlignedQuad(const double* p)
{
    return LoadQuad(p);
}
TQ_WARP_INLINE void StoreQuad(double* p, Quad v)
{
    _mm256_storeu_pd(p, v.v);
}
TQ_WARP_INLINE Quad Floor(Quad v)
{
    return Quad{_mm256_floor_pd(v.v)};
}
TQ_WARP_INLINE Quad Trunc(Quad v)
{
    return Quad{_mm256_round_pd(v.v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC)};
}
TQ_WARP_INLINE Int4 ToInt4(Quad v)
{
    return (Int4)_mm256_cvttpd_epi32(v.v);
}
TQ_WARP_INLINE double Lane(Quad v, int32_t k)
{
    double d[4];
    _mm256_storeu_pd(d, v.v);
    return d[k];
}
TQ_WARP_INLINE Quad Premultiplied(const TQColor64* p)
{
    const __m128i words = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    const __m256d v = _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(words));
    const __m256d a = _mm256_permute4x64_pd(v, 0xFF);
    return Quad{_mm256_mul_pd(v, _mm256_blend_pd(a, _mm256_set1_pd(1.0), 8))};
}

#elif TQ_PIXELS_SSE2

// Two SSE2 pairs: (r, g) and (b, a) of a pixel, or samples 0, 1 and 2, 3.
struct Quad {
    __m128d lo, hi;
};
struct Mask {
    __m128d lo, hi;
};

TQ_WARP_INLINE Quad Splat(double v)
{
    const __m128d p = _mm_set1_pd(v);
    return Quad{p, p};
}
TQ_WARP_INLINE Quad QuadOf(double a, double b, double c, double d)
{
    return Quad{_mm_setr_pd(a, b), _mm_setr_pd(c, d)};
}
TQ_WARP_INLINE Quad operator+(Quad a, Quad b)
{
    return Quad{_mm_add_pd(a.lo, b.lo), _mm_add_pd(a.hi, b.hi)};
}
TQ_WARP_INLINE Quad operator-(Quad a, Quad b)
{
    return Quad{_mm_sub_pd(a.lo, b.lo), _mm_sub_pd(a.hi, b.hi)};
}
TQ_WARP_INLINE Quad operator*(Quad a, Quad b)
{
    return Quad{_mm_mul_pd(a.lo, b.lo), _mm_mul_pd(a.hi, b.hi)};
}
TQ_WARP_INLINE Quad operator/(Quad a, Quad b)
{
    return Quad{_mm_div_pd(a.lo, b.lo), _mm_div_pd(a.hi, b.hi)};
}
TQ_WARP_INLINE Mask operator<(Quad a, Quad b)
{
    return Mask{_mm_cmplt_pd(a.lo, b.lo), _mm_cmplt_pd(a.hi, b.hi)};
}
TQ_WARP_INLINE Mask operator>(Quad a, Quad b)
{
    return Mask{_mm_cmpgt_pd(a.lo, b.lo), _mm_cmpgt_pd(a.hi, b.hi)};
}
TQ_WARP_INLINE Mask operator<=(Quad a, Quad b)
{
    return Mask{_mm_cmple_pd(a.lo, b.lo), _mm_cmple_pd(a.hi, b.hi)};
}
TQ_WARP_INLINE Mask operator>=(Quad a, Quad b)
{
    return Mask{_mm_cmpge_pd(a.lo, b.lo), _mm_cmpge_pd(a.hi, b.hi)};
}
TQ_WARP_INLINE Mask operator==(Quad a, Quad b)
{
    return Mask{_mm_cmpeq_pd(a.lo, b.lo), _mm_cmpeq_pd(a.hi, b.hi)};
}
TQ_WARP_INLINE Mask operator!=(Quad a, Quad b)
{
    return Mask{_mm_cmpneq_pd(a.lo, b.lo), _mm_cmpneq_pd(a.hi, b.hi)};
}
TQ_WARP_INLINE Mask operator&(Mask a, Mask b)
{
    return Mask{_mm_and_pd(a.lo, b.lo), _mm_and_pd(a.hi, b.hi)};
}
TQ_WARP_INLINE Quad Select(Mask m, Quad a, Quad b)
{
    return Quad{_mm_or_pd(_mm_and_pd(m.lo, a.lo), _mm_andnot_pd(m.lo, b.lo)),
                _mm_or_pd(_mm_and_pd(m.hi, a.hi), _mm_andnot_pd(m.hi, b.hi))};
}
TQ_WARP_INLINE Quad LoadQuad(const double* p)
{
    return Quad{_mm_loadu_pd(p), _mm_loadu_pd(p + 2)};
}
// At a 16-byte boundary (the loads then fold into the products).
TQ_WARP_INLINE Quad LoadAlignedQuad(const double* p)
{
    return Quad{_mm_load_pd(p), _mm_load_pd(p + 2)};
}
TQ_WARP_INLINE void StoreQuad(double* p, Quad v)
{
    _mm_storeu_pd(p, v.lo);
    _mm_storeu_pd(p + 2, v.hi);
}
TQ_WARP_INLINE Int4 ToInt4(Quad v)
{
    return (Int4)_mm_unpacklo_epi64(_mm_cvttpd_epi32(v.lo), _mm_cvttpd_epi32(v.hi));
}
TQ_WARP_INLINE __m128d FloorPair(__m128d v)
{
    const __m128d t = _mm_cvtepi32_pd(_mm_cvttpd_epi32(v));
    return _mm_sub_pd(t, _mm_and_pd(_mm_cmpgt_pd(t, v), _mm_set1_pd(1.0)));
}
TQ_WARP_INLINE Quad Floor(Quad v)
{
    return Quad{FloorPair(v.lo), FloorPair(v.hi)};
}
TQ_WARP_INLINE Quad Trunc(Quad v)
{
    return Quad{_mm_cvtepi32_pd(_mm_cvttpd_epi32(v.lo)), _mm_cvtepi32_pd(_mm_cvttpd_epi32(v.hi))};
}
TQ_WARP_INLINE double Lane(Quad v, int32_t k)
{
    double d[4];
    _mm_storeu_pd(d, v.lo);
    _mm_storeu_pd(d + 2, v.hi);
    return d[k];
}
TQ_WARP_INLINE Quad Premultiplied(const TQColor64* p)
{
    Quad q;
    PremultiplyPairs(p, q.lo, q.hi);
    return q;
}

#else

// Plain doubles.
struct Quad {
    double v[4];
};
struct Mask {
    bool v[4];
};

TQ_WARP_INLINE Quad Splat(double v)
{
    return Quad{{v, v, v, v}};
}
TQ_WARP_INLINE Quad QuadOf(double a, double b, double c, double d)
{
    return Quad{{a, b, c, d}};
}
#define TQ_WARP_PLAIN_OP(op, R)                                                                                      \
    TQ_WARP_INLINE R operator op(Quad a, Quad b)                                                                     \
    {                                                                                                                \
        return R{{a.v[0] op b.v[0], a.v[1] op b.v[1], a.v[2] op b.v[2], a.v[3] op b.v[3]}};                          \
    }
TQ_WARP_PLAIN_OP(+, Quad)
TQ_WARP_PLAIN_OP(-, Quad)
TQ_WARP_PLAIN_OP(*, Quad)
TQ_WARP_PLAIN_OP(/, Quad)
TQ_WARP_PLAIN_OP(<, Mask)
TQ_WARP_PLAIN_OP(>, Mask)
TQ_WARP_PLAIN_OP(<=, Mask)
TQ_WARP_PLAIN_OP(>=, Mask)
TQ_WARP_PLAIN_OP(==, Mask)
TQ_WARP_PLAIN_OP(!=, Mask)
#undef TQ_WARP_PLAIN_OP
TQ_WARP_INLINE Mask operator&(Mask a, Mask b)
{
    return Mask{{a.v[0] && b.v[0], a.v[1] && b.v[1], a.v[2] && b.v[2], a.v[3] && b.v[3]}};
}
TQ_WARP_INLINE Quad Select(Mask m, Quad a, Quad b)
{
    return Quad{{m.v[0] ? a.v[0] : b.v[0], m.v[1] ? a.v[1] : b.v[1], m.v[2] ? a.v[2] : b.v[2],
                 m.v[3] ? a.v[3] : b.v[3]}};
}
TQ_WARP_INLINE Quad LoadQuad(const double* p)
{
    Quad v;
    memcpy(v.v, p, sizeof v.v);
    return v;
}
TQ_WARP_INLINE Quad LoadAlignedQuad(const double* p)
{
    return LoadQuad(p);
}
TQ_WARP_INLINE void StoreQuad(double* p, Quad v)
{
    memcpy(p, v.v, sizeof v.v);
}
TQ_WARP_INLINE Quad Floor(Quad v)
{
    return Quad{{floor(v.v[0]), floor(v.v[1]), floor(v.v[2]), floor(v.v[3])}};
}
TQ_WARP_INLINE Quad Trunc(Quad v)
{
    return Quad{{trunc(v.v[0]), trunc(v.v[1]), trunc(v.v[2]), trunc(v.v[3])}};
}
TQ_WARP_INLINE Int4 ToInt4(Quad v)
{
    return Int4{TruncToInt32(v.v[0]), TruncToInt32(v.v[1]), TruncToInt32(v.v[2]), TruncToInt32(v.v[3])};
}
TQ_WARP_INLINE double Lane(Quad v, int32_t k)
{
    return v.v[k];
}
TQ_WARP_INLINE Quad Premultiplied(const TQColor64* p)
{
    const double a = p->a;
    return Quad{{p->r * a, p->g * a, p->b * a, a}};
}

#endif

TQ_WARP_INLINE Quad& operator+=(Quad& a, Quad b)
{
    a = a + b;
    return a;
}

TQ_WARP_INLINE Int4 LoadInt4(const int32_t* p)
{
    Int4 v;
    memcpy(&v, p, sizeof v);
    return v;
}

TQ_WARP_INLINE void StoreInt4(int32_t* p, Int4 v)
{
    memcpy(p, &v, sizeof v);
}

// Products of whole numbers in [0, 32767], exact in int32: one multiply-add
// of 16-bit halves where the vectors have it (the high halves are 0).
TQ_WARP_INLINE Int4 MulSmall(Int4 a, Int4 b)
{
#if TQ_WARP_LANES == 4 || TQ_PIXELS_SSE2
    return (Int4)_mm_madd_epi16((__m128i)a, (__m128i)b);
#else
    return a * b;
#endif
}

// The four int32 lanes as doubles (exact).
TQ_WARP_INLINE Quad ToQuad(Int4 v)
{
#if TQ_WARP_LANES == 4
    return Quad{_mm256_cvtepi32_pd((__m128i)v)};
#elif TQ_PIXELS_SSE2
    return Quad{_mm_cvtepi32_pd((__m128i)v), _mm_cvtepi32_pd(_mm_shuffle_epi32((__m128i)v, 0x0E))};
#else
    return QuadOf(v[0], v[1], v[2], v[3]);
#endif
}

// The weights of entries e .. e + 3 into a weight array of the sample list,
// and the weight of entry e as a vector.
TQ_WARP_INLINE void StoreWeights(double* w, int32_t e, Quad v)
{
    StoreQuad(w + e, v);
}
TQ_WARP_INLINE Quad Weight(const double* w, int32_t e)
{
    return Splat(w[e]);
}

// Read positions are kept within +-2^29 (beyond every clip; NaN gives the
// low end) before they become integers.
TQ_WARP_INLINE Quad ClampPosition(Quad v)
{
    const Quad low = Splat(-536870912.0), high = Splat(536870912.0);
    v = Select(v > low, v, low);
    return Select(v < high, v, high);
}

// The floored read position of a sample outside the patch.
const double kNoPosition = -2147483648.0;

TQ_WARP_INLINE bool InsidePatch(double p)
{
    return p > -1e-6 && p < 1.000001;
}

TQ_WARP_INLINE Mask InsidePatch(Quad p)
{
    return (p > Splat(-1e-6)) & (p < Splat(1.000001));
}

TQ_WARP_INLINE double Affine(const WarpAffine& f, double sx, double sy)
{
    return (f.c0 + f.cy * sy) + f.cx * sx;
}

// i for a given h; -1 (outside) when the chosen denominator vanishes.
TQ_WARP_INLINE double SolveI(const WarpPatch& p, double qx, double qy, double h)
{
    const double denX = h * p.dX + p.bX, denY = h * p.dY + p.bY;
    if (fabs(denX) >= fabs(denY)) {
        if (fabs(denX) < 1e-6) return -1;
        return (qx - h * p.aX) / denX;
    }
    if (fabs(denY) < 1e-6) return -1;
    return (qy - h * p.aY) / denY;
}

// The patch parameters of a sample position; false when it lies outside
// the patch.
bool SolvePatch(const WarpPatch& p, double sx, double sy, double& h, double& i)
{
    const double qx = sx - p.originX, qy = sy - p.originY;
    const double B = qy * p.dX - qx * p.dY + p.crossBA;
    const double C = qy * p.bX - qx * p.bY;
    if (fabs(p.quadA) >= 1e-6) {
        const double disc = B * B - 2 * p.quadA * C;
        if (disc < 0) return false;
        const double root = sqrt(disc);
        const double h1 = (root - B) / p.quadA;
        const double h2 = (-B - root) / p.quadA;
        if (InsidePatch(h1) && InsidePatch(h2)) {
            const double i1 = SolveI(p, qx, qy, h1), i2 = SolveI(p, qx, qy, h2);
            const bool in1 = InsidePatch(i1), in2 = InsidePatch(i2);
            if (in1 && in2) {
                if (sqrt(h2 * h2 + i2 * i2) < sqrt(h1 * h1 + i1 * i1)) {
                    h = h2;
                    i = i2;
                } else {
                    h = h1;
                    i = i1;
                }
                return true;
            }
            if (in1 || in2) {
                h = in1 ? h1 : h2;
                i = in1 ? i1 : i2;
                return true;
            }
            return false;
        }
        h = InsidePatch(h1) ? h1 : h2;
    } else if (fabs(B) >= 1e-6) {
        h = -C / B;
    } else {
        return false;
    }
    i = SolveI(p, qx, qy, h);
    return InsidePatch(h) && InsidePatch(i);
}

// Where the reads of a tile come from: the premultiplied cache of the
// rectangle [left, right) x [top, bottom) (stride its width), or the source
// pixels of the sampling clip (stride the source width).
struct ReadRegion {
    int32_t left, top, right, bottom, stride;
    const double* cache;       // null: the source
    const TQColor64* origin;   // the source pixel (left, top)
    // The cache holds one more column (stride = width + 1) and one more row
    // of zeros beyond the rectangle (the two-lane loops' merged reads).
    bool slack;
};

// The sample list of a chunk of pixels of one row: entry
// (row - firstRow) x rowEntries + pixel x steps + k for sample (k, row).
const int32_t kListEntries = kWarpListEntries;
const int32_t kNoSample = -1;
const int32_t kSlowReads = -2;

struct SampleList {
    int32_t rowEntries;
    int32_t where[kListEntries + 4];  // the first tap's index in the region, kSlowReads or kNoSample
    int32_t x[kListEntries + 4];      // the floored read position P (the slow reads)
    int32_t y[kListEntries + 4];
    double w[4][kListEntries + 4];    // bilinear tap weights
    double sx[kListEntries + 4];      // sample x of one row
    double xs[kListEntries + 4];      // read positions of one row (solved patches; kNoPosition outside)
    double ys[kListEntries + 4];
};

// What placing samples needs of the read region, as vectors (kept out of
// the list's memory, which the compiler cannot otherwise tell apart).
struct Placement {
    Quad left, top, stride, lastX, lastY;
    // The same in int32 lanes, and whether the region's rows and stride
    // are small enough (at most 32767) for MulSmall.
    Int4 leftInt, topInt, strideInt;
    bool small;

    Placement(const ReadRegion& r, bool bilinear)
        : left(Splat(r.left)), top(Splat(r.top)), stride(Splat(r.stride)),
          lastX(Splat(r.right - (bilinear ? 2.0 : 1.0))), lastY(Splat(r.bottom - (bilinear ? 2.0 : 1.0))),
          leftInt(Int4{r.left, r.left, r.left, r.left}), topInt(Int4{r.top, r.top, r.top, r.top}),
          strideInt(Int4{r.stride, r.stride, r.stride, r.stride}),
          small(r.stride >= 0 && r.stride <= 32767 && static_cast<int64_t>(r.bottom) - r.top <= 32767)
    {
    }
};

// PlaceSamples for interior bilinear samples in whole numbers: P, the
// truncated read positions (not negative in the interior), give the first
// tap P >> 8 and the fraction P & 255; the index and the weights are the
// same whole numbers as the doubles give, with fewer conversions (the
// two-lane loops' gain; the four-lane loops keep the doubles). Only where
// the placement is small.
TQ_WARP_INLINE void PlaceInteriorBilinear(const Placement& at, SampleList& list, int32_t e, Int4 px, Int4 py)
{
    const Int4 tx = px >> 8, ty = py >> 8;
    StoreInt4(list.where + e, MulSmall(ty - at.topInt, at.strideInt) + (tx - at.leftInt));
    const Int4 fx1 = px & 255, fy1 = py & 255;
    const Int4 fx0 = 256 - fx1, fy0 = 256 - fy1;
    StoreWeights(list.w[0], e, ToQuad(MulSmall(fx0, fy0)));
    StoreWeights(list.w[1], e, ToQuad(MulSmall(fx1, fy0)));
    StoreWeights(list.w[2], e, ToQuad(MulSmall(fx0, fy1)));
    StoreWeights(list.w[3], e, ToQuad(MulSmall(fx1, fy1)));
}

// Entries e .. e + 3 of the list from their floored read positions P
// (kNoPosition outside the patch). kInterior: every sample lies in the
// patch and its taps in the read region (the positions are then not
// negative, and truncation floors).
template <bool kInterior, bool kBilinear>
TQ_WARP_INLINE void PlaceSamples(const Placement& at, SampleList& list, int32_t e, Quad px, Quad py)
{
    Quad tx = px, ty = py;  // the first tap
    if (kBilinear) {
        tx = kInterior ? Trunc(px * Splat(1.0 / 256)) : Floor(px * Splat(1.0 / 256));
        ty = kInterior ? Trunc(py * Splat(1.0 / 256)) : Floor(py * Splat(1.0 / 256));
    }
    const Quad index = (ty - at.top) * at.stride + (tx - at.left);
    if (kInterior) {
        StoreInt4(list.where + e, ToInt4(index));
    } else {
        StoreInt4(list.x + e, ToInt4(px));
        StoreInt4(list.y + e, ToInt4(py));
        const Mask fast = (tx >= at.left) & (tx <= at.lastX) & (ty >= at.top) & (ty <= at.lastY);
        const Quad other = Select(px == Splat(kNoPosition), Splat(kNoSample), Splat(kSlowReads));
        StoreInt4(list.where + e, ToInt4(Select(fast, index, other)));
    }
    if (kBilinear) {
        const Quad fx1 = px - tx * Splat(256.0), fy1 = py - ty * Splat(256.0);
        const Quad fx0 = Splat(256.0) - fx1, fy0 = Splat(256.0) - fy1;
        StoreWeights(list.w[0], e, fx0 * fy0);
        StoreWeights(list.w[1], e, fx1 * fy0);
        StoreWeights(list.w[2], e, fx0 * fy1);
        StoreWeights(list.w[3], e, fx1 * fy1);
    }
}

// The list of sample rows [rowFrom, rowTo) of pixels x0 .. x0 + count - 1 in
// target row y.
template <bool kInterior, bool kBilinear>
void ListSamples(const WarpSetup& s, const ReadRegion& r, SampleList& list, int32_t y, int32_t x0, int32_t count,
                 int32_t rowFrom, int32_t rowTo)
{
    const int32_t steps = s.steps;
    const int32_t used = count * steps;
    const int32_t entries = (used + 3) & ~3;
    list.rowEntries = entries;
    for (int32_t p = 0; p < count; ++p) {
        const double x = x0 + p;
        for (int32_t k = 0; k < steps; ++k) list.sx[p * steps + k] = x + s.offsets[k];
    }
    for (int32_t j = used; j < entries; ++j) list.sx[j] = list.sx[used - 1];
    const Placement at(r, kBilinear);
    const double scale = kBilinear ? 256.0 : 1.0, shift = kBilinear ? -127.5 : 0.0;
    const bool bounded = s.bounded;
    for (int32_t l = rowFrom; l < rowTo; ++l) {
        const double sy = y + s.offsets[l];
        const int32_t base = (l - rowFrom) * entries;
        if (s.affine) {
            const Quad bh = Splat(s.h.c0 + s.h.cy * sy), bi = Splat(s.i.c0 + s.i.cy * sy);
            const Quad bx = Splat(s.x.c0 + s.x.cy * sy), by = Splat(s.y.c0 + s.y.cy * sy);
            const Quad ch = Splat(s.h.cx), ci = Splat(s.i.cx), cx = Splat(s.x.cx), cy = Splat(s.y.cx);
            for (int32_t j = 0; j < entries; j += 4) {
                const Quad sx = LoadQuad(list.sx + j);
                Quad px = bx + cx * sx, py = by + cy * sx;
                if (kInterior) {
                    if (kBilinear && TQ_WARP_LANES == 2 && at.small) {
                        PlaceInteriorBilinear(at, list, base + j, ToInt4(px), ToInt4(py));
                    } else {
                        PlaceSamples<true, kBilinear>(at, list, base + j, Trunc(px), Trunc(py));
                    }
                    continue;
                }
                if (!bounded) {
                    px = ClampPosition(px);
                    py = ClampPosition(py);
                }
                const Mask valid = InsidePatch(bh + ch * sx) & InsidePatch(bi + ci * sx);
                PlaceSamples<false, kBilinear>(at, list, base + j, Select(valid, Floor(px), Splat(kNoPosition)),
                                               Floor(py));
            }
        } else {
            for (int32_t j = 0; j < entries; ++j) {
                double h = 0.0, i = 0.0;
                const bool in = SolvePatch(s.patch, list.sx[j], sy, h, i);
                const double ts = s.sO + s.sdH * h + s.sdI * i + s.sdHI * h * i;
                const double tt = s.tO + s.tdH * h + s.tdI * i + s.tdHI * h * i;
                list.xs[j] = in ? (ts * s.mapWidth + s.mapLeft) * scale + shift : kNoPosition;
                list.ys[j] = in ? (tt * s.mapHeight + s.mapTop) * scale + shift : 0.0;
            }
            for (int32_t j = 0; j < entries; j += 4) {
                const Quad xs = LoadQuad(list.xs + j);
                const Mask valid = xs != Splat(kNoPosition);
                const Quad px = Floor(ClampPosition(xs)), py = Floor(ClampPosition(LoadQuad(list.ys + j)));
                PlaceSamples<false, kBilinear>(at, list, base + j, Select(valid, px, Splat(kNoPosition)), py);
            }
        }
    }
}

// One read of the slow path: a tap outside the read region, treated as the
// outside mode says.
TQ_WARP_INLINE void ReadTap(const WarpSetup& s, int64_t x, int64_t y, double weight, int64_t w, Quad& sum,
                            int64_t& coverage)
{
    const bool inside = x >= s.clipLeft && x < s.clipRight && y >= s.clipTop && y < s.clipBottom;
    if (inside) {
        coverage += w;
    } else if (s.outsideMode == 1) {
        x = x < s.clipLeft ? s.clipLeft : (x >= s.clipRight ? s.clipRight - 1 : x);
        y = y < s.clipTop ? s.clipTop : (y >= s.clipBottom ? s.clipBottom - 1 : y);
    } else if (s.outsideMode == 2) {
        const int64_t cw = static_cast<int64_t>(s.clipRight) - s.clipLeft;
        const int64_t ch = static_cast<int64_t>(s.clipBottom) - s.clipTop;
        int64_t ox = (x - s.clipLeft) % cw, oy = (y - s.clipTop) % ch;
        if (ox < 0) ox += cw;
        if (oy < 0) oy += ch;
        x = s.clipLeft + ox;
        y = s.clipTop + oy;
    } else {
        return;
    }
    sum += Premultiplied(s.source + static_cast<size_t>(y) * s.sourceWidth + static_cast<size_t>(x)) * Splat(weight);
}

// A sample whose taps do not all lie in the read region: its sum (the taps
// in the fast path's order) added to the pixel's.
void SlowSample(const WarpSetup& s, int32_t X, int32_t Y, Quad& pixel, int64_t& coverage)
{
    Quad sum = Splat(0.0);
    if (!s.bilinear) {
        ReadTap(s, X, Y, 1.0, 1, sum, coverage);
        pixel += sum;
        return;
    }
    const int32_t ix = X >> 8, iy = Y >> 8;
    const int32_t qx = X & 255, qy = Y & 255;
    const int32_t w00 = (256 - qx) * (256 - qy), w10 = qx * (256 - qy), w01 = (256 - qx) * qy, w11 = qx * qy;
    ReadTap(s, ix, iy, w00, w00, sum, coverage);
    ReadTap(s, static_cast<int64_t>(ix) + 1, iy, w10, w10, sum, coverage);
    ReadTap(s, ix, static_cast<int64_t>(iy) + 1, w01, w01, sum, coverage);
    ReadTap(s, static_cast<int64_t>(ix) + 1, static_cast<int64_t>(iy) + 1, w11, w11, sum, coverage);
    pixel += sum;
}

template <bool kCached>
TQ_WARP_INLINE Quad Tap(const ReadRegion& r, int32_t index)
{
    if (kCached) return LoadAlignedQuad(r.cache + static_cast<size_t>(index) * 4);
    return Premultiplied(r.origin + index);
}

// The four taps of a bilinear sample whose first tap is at index, each
// times its weight, summed: the products are below 2^48 and their sum
// below 2^49, so no addition rounds and their order changes nothing.
template <bool kCached>
TQ_WARP_INLINE Quad BilinearSample(const ReadRegion& r, const SampleList& list, int32_t e)
{
    const int32_t at = list.where[e];
    Quad t00, t10, t01, t11;
    if (kCached) {
        const double* q = r.cache + static_cast<ptrdiff_t>(at) * 4;
        const ptrdiff_t down = static_cast<ptrdiff_t>(r.stride) * 4;
        t00 = LoadAlignedQuad(q);
        t10 = LoadAlignedQuad(q + 4);
        t01 = LoadAlignedQuad(q + down);
        t11 = LoadAlignedQuad(q + down + 4);
    } else {
        const TQColor64* q = r.origin + at;
        t00 = Premultiplied(q);
        t10 = Premultiplied(q + 1);
        t01 = Premultiplied(q + r.stride);
        t11 = Premultiplied(q + r.stride + 1);
    }
    return (t00 * Weight(list.w[0], e) + t10 * Weight(list.w[1], e)) +
           (t01 * Weight(list.w[2], e) + t11 * Weight(list.w[3], e));
}

// Adds the listed samples of pixel p to its sums.
template <bool kCached, bool kBilinear>
TQ_WARP_INLINE void AddSamples(const WarpSetup& s, const ReadRegion& r, const SampleList& list, int32_t p,
                               int32_t rows, Quad& sum, int64_t& coverage)
{
    const int32_t steps = s.steps;
    // The sums stay in registers; the slow reads add into copies of their own.
    Quad acc = sum;
    int64_t covered = coverage;
    for (int32_t l = 0; l < rows; ++l) {
        const int32_t base = l * list.rowEntries + p * steps;
        for (int32_t k = 0; k < steps; ++k) {
            const int32_t e = base + k;
            const int32_t at = list.where[e];
            if (at >= 0) {
                if (kBilinear) {
                    acc += BilinearSample<kCached>(r, list, e);
                } else {
                    acc += Tap<kCached>(r, at);
                }
                covered += s.unit;
            } else if (at == kSlowReads) {
                Quad slow = acc;
                int64_t slowCovered = covered;
                SlowSample(s, list.x[e], list.y[e], slow, slowCovered);
                acc = slow;
                covered = slowCovered;
            }
        }
    }
    sum = acc;
    coverage = covered;
}

// The same for a pixel whose samples all read inside the region, with
// kSteps samples a row (0: the setup's).
template <bool kCached, bool kBilinear, int32_t kSteps>
TQ_WARP_INLINE void AddInteriorSamples(const WarpSetup& s, const ReadRegion& r, const SampleList& list, int32_t p,
                                       int32_t rows, Quad& sum, int64_t& coverage)
{
    const int32_t steps = kSteps ? kSteps : s.steps;
    if (kSteps == 3 && kBilinear && TQ_WARP_LANES == 4) {
        // Nine samples whose sums are exact (below 2^53): added as a tree
        // (with two lanes the registers hold one sample at a time).
        const int32_t e0 = p * 3, e1 = e0 + list.rowEntries, e2 = e1 + list.rowEntries;
        const Quad a = (BilinearSample<kCached>(r, list, e0) + BilinearSample<kCached>(r, list, e0 + 1)) +
                       (BilinearSample<kCached>(r, list, e0 + 2) + BilinearSample<kCached>(r, list, e1));
        const Quad b = (BilinearSample<kCached>(r, list, e1 + 1) + BilinearSample<kCached>(r, list, e1 + 2)) +
                       (BilinearSample<kCached>(r, list, e2) + BilinearSample<kCached>(r, list, e2 + 1));
        sum = sum + ((a + b) + BilinearSample<kCached>(r, list, e2 + 2));
        coverage += 9 * static_cast<int64_t>(s.unit);
        return;
    }
    Quad acc = sum;
    for (int32_t l = 0; l < rows; ++l) {
        const int32_t base = l * list.rowEntries + p * steps;
        for (int32_t k = 0; k < steps; ++k) {
            const int32_t e = base + k;
            if (kBilinear) {
                acc += BilinearSample<kCached>(r, list, e);
            } else {
                acc += Tap<kCached>(r, list.where[e]);
            }
        }
    }
    sum = acc;
    coverage += static_cast<int64_t>(rows) * steps * s.unit;
}

// A pixel from its sums: colour = colour sum / alpha sum, alpha = alpha
// sum / the whole pixel's weight (faded below a coverage of 0.85); nothing
// when the alpha sum is not above 0, or in the clamping and wrapping modes
// the coverage is not.
TQ_WARP_INLINE void FinishPixel(const WarpSetup& s, TQColor64& out, Quad sum, int64_t coverage)
{
#if TQ_WARP_LANES == 2 && TQ_PIXELS_SSE2
    // The same quotients in registers: (r, g) / (a, a), (b, a) / (a, whole),
    // truncated to int32 (0x80000000 outside the range, as ToChannel gives)
    // and the low 16 bits kept (sign-extended, so the saturating pack keeps
    // them).
    const __m128d sums = _mm_unpackhi_pd(sum.hi, sum.hi);
    const double sumOfAlpha = _mm_cvtsd_f64(sums);
    if (!(sumOfAlpha > 0) || (s.outsideMode != 0 && !(coverage > 0))) return;
    const __m128d qrg = _mm_div_pd(sum.lo, sums);
    __m128d qba = _mm_div_pd(sum.hi, _mm_unpacklo_pd(sums, _mm_set_sd(s.whole)));
    if (s.fade) {
        const double covered = static_cast<double>(coverage) / s.whole;
        if (covered < 0.85) {
            const double faded = _mm_cvtsd_f64(_mm_unpackhi_pd(qba, qba)) * covered / 0.85;
            qba = _mm_unpacklo_pd(qba, _mm_set_sd(faded));
        }
    }
    __m128i words = _mm_unpacklo_epi64(_mm_cvttpd_epi32(qrg), _mm_cvttpd_epi32(qba));
    words = _mm_srai_epi32(_mm_slli_epi32(words, 16), 16);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&out), _mm_packs_epi32(words, words));
#else
    const double alphaSum = Lane(sum, 3);
    if (!(alphaSum > 0) || (s.outsideMode != 0 && !(coverage > 0))) return;
    const Quad q = sum / QuadOf(alphaSum, alphaSum, alphaSum, s.whole);
    double quotients[4];
    StoreQuad(quotients, q);
    double alpha = quotients[3];
    if (s.fade) {
        const double covered = static_cast<double>(coverage) / s.whole;
        if (covered < 0.85) alpha = alpha * covered / 0.85;
    }
    out.r = ToChannel(quotients[0]);
    out.g = ToChannel(quotients[1]);
    out.b = ToChannel(quotients[2]);
    out.a = ToChannel(alpha);
#endif
}

#if TQ_WARP_LANES == 2 && TQ_PIXELS_SSE2
// The two-lane form of the interior pixels of an affine warp with 3 x 3
// bilinear samples from a cache with slack, four pixels at a time (one in
// each int32 lane): where a pixel's nine samples have their first taps
// within two columns and two rows, their 36 tap weights are merged into
// the 3 x 3 source pixels they fall on (whole numbers, summed exactly in
// int32), and the pixel's sums take 9 products in place of 36. The sums
// are exact either way (every product and partial sum is a whole number
// below 2^53), so the pixels are those of the per-sample sums; groups
// whose samples spread further take the per-sample sums.
//
// The positions are those of ListSamples, computed the same way; they are
// monotone in the sample's column and row (each rounding step is), so the
// least and greatest first taps of a pixel lie at the corners of its
// samples picked by the signs of the affine coefficients.
void DrawMergedRun(const WarpSetup& s, const ReadRegion& r, SampleList& list, int32_t y, int32_t first, int32_t last)
{
    const Placement at(r, true);
    TQColor64* row = s.target + static_cast<size_t>(y) * s.targetWidth;
    double bx[3], by[3];
    for (int32_t l = 0; l < 3; ++l) {
        const double sy = y + s.offsets[l];
        bx[l] = s.x.c0 + s.x.cy * sy;
        by[l] = s.y.c0 + s.y.cy * sy;
    }
    const Quad cx = Splat(s.x.cx), cy = Splat(s.y.cx);
    // Samples are numbered l * 3 + k.
    const int32_t leastX = (s.x.cy >= 0 ? 0 : 6) + (s.x.cx >= 0 ? 0 : 2), mostX = 8 - leastX;
    const int32_t leastY = (s.y.cy >= 0 ? 0 : 6) + (s.y.cx >= 0 ? 0 : 2), mostY = 8 - leastY;
    const Int4 full = {256, 256, 256, 256}, fullPair = full | (full << 16), low = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    const int64_t coverage = 9 * static_cast<int64_t>(s.unit);
    const ptrdiff_t down = static_cast<ptrdiff_t>(r.stride) * 4;
    for (int32_t x0 = first; x0 < last; x0 += 4) {
        const int32_t count = last - x0 < 4 ? last - x0 : 4;
        // Lanes past the run repeat its last pixel (computed, not drawn).
        const double xl = last - 1;
        const Quad xs = QuadOf(x0, x0 + 1 < last ? x0 + 1.0 : xl, x0 + 2 < last ? x0 + 2.0 : xl,
                               x0 + 3 < last ? x0 + 3.0 : xl);
        Int4 tx[9], ty[9], fx[9], fy[9];
        for (int32_t l = 0; l < 3; ++l) {
            const Quad bxl = Splat(bx[l]), byl = Splat(by[l]);
            for (int32_t k = 0; k < 3; ++k) {
                const Quad sx = xs + Splat(s.offsets[k]);
                const Int4 px = ToInt4(bxl + cx * sx), py = ToInt4(byl + cy * sx);
                tx[l * 3 + k] = px >> 8;
                ty[l * 3 + k] = py >> 8;
                fx[l * 3 + k] = px & 255;
                fy[l * 3 + k] = py & 255;
            }
        }
        const Int4 x0s = tx[leastX], y0s = ty[leastY];
        const Int4 spread = (tx[mostX] - x0s) | (ty[mostY] - y0s);
        if (_mm_movemask_epi8(_mm_cmpgt_epi32((__m128i)spread, _mm_set1_epi32(1))) != 0) {
            ListSamples<true, true>(s, r, list, y, x0, count, 0, 3);
            for (int32_t p = 0; p < count; ++p) {
                Quad sum = Splat(0.0);
                int64_t covered = 0;
                AddInteriorSamples<true, true, 3>(s, r, list, p, 3, sum, covered);
                FinishPixel(s, row[x0 + p], sum, covered);
            }
            continue;
        }
        // The weights of the 3 x 3 source pixels from (x0s, y0s). A sample
        // one column on (m = -1) puts its two column weights one cell on:
        // the column parts are X = (fx0, fx1, 0) or (0, fx0, fx1), the row
        // parts Y likewise, and cell (a, b) takes X[a] Y[b]. Two samples
        // share each int32 lane, one in each 16-bit half (every part is at
        // most 256), so one multiply-add of halves sums both products.
        Int4 X[5][3], Y[5][3];
        for (int32_t q = 0; q < 5; ++q) {
            const int32_t j = 2 * q;
            Int4 mx = (x0s - tx[j]) & low, my = (y0s - ty[j]) & low, fx1 = fx[j], fy1 = fy[j], whole = full;
            if (j + 1 < 9) {
                mx |= (x0s - tx[j + 1]) << 16;
                my |= (y0s - ty[j + 1]) << 16;
                fx1 |= fx[j + 1] << 16;
                fy1 |= fy[j + 1] << 16;
                whole = fullPair;
            }
            const Int4 fx0 = whole - fx1, fy0 = whole - fy1;
            X[q][0] = fx0 & ~mx;
            X[q][1] = (fx1 & ~mx) | (fx0 & mx);
            X[q][2] = fx1 & mx;
            Y[q][0] = fy0 & ~my;
            Y[q][1] = (fy1 & ~my) | (fy0 & my);
            Y[q][2] = fy1 & my;
        }
        double weights[9][4];
        for (int32_t b = 0; b < 3; ++b) {
            Int4 w0 = MulSmall(X[0][0], Y[0][b]), w1 = MulSmall(X[0][1], Y[0][b]), w2 = MulSmall(X[0][2], Y[0][b]);
            for (int32_t q = 1; q < 5; ++q) {
                w0 += MulSmall(X[q][0], Y[q][b]);
                w1 += MulSmall(X[q][1], Y[q][b]);
                w2 += MulSmall(X[q][2], Y[q][b]);
            }
            StoreQuad(weights[b * 3], ToQuad(w0));
            StoreQuad(weights[b * 3 + 1], ToQuad(w1));
            StoreQuad(weights[b * 3 + 2], ToQuad(w2));
        }
        int32_t base[4];
        StoreInt4(base, MulSmall(y0s - at.topInt, at.strideInt) + (x0s - at.leftInt));
        for (int32_t p = 0; p < count; ++p) {
            const double* q = r.cache + static_cast<ptrdiff_t>(base[p]) * 4;
            Quad rows[3];
            for (int32_t b = 0; b < 3; ++b, q += down) {
                rows[b] = (LoadAlignedQuad(q) * Splat(weights[b * 3][p]) +
                           LoadAlignedQuad(q + 4) * Splat(weights[b * 3 + 1][p])) +
                          LoadAlignedQuad(q + 8) * Splat(weights[b * 3 + 2][p]);
            }
            FinishPixel(s, row[x0 + p], (rows[0] + rows[1]) + rows[2], coverage);
        }
    }
}
#endif

// The pixels [first, last) of target row y, listed kInterior (see
// PlaceSamples).
template <bool kCached, bool kBilinear, bool kInterior, int32_t kSteps>
void DrawRun(const WarpSetup& s, const ReadRegion& r, SampleList& list, int32_t y, int32_t first, int32_t last)
{
    const int32_t steps = kSteps ? kSteps : s.steps;
    const int32_t perChunk = s.chunkPixels, rowsPerList = s.listRows;
    TQColor64* row = s.target + static_cast<size_t>(y) * s.targetWidth;
#if TQ_WARP_LANES == 2 && TQ_PIXELS_SSE2
    if (kCached && kBilinear && kInterior && kSteps == 3 && r.slack && s.affine && Placement(r, true).small) {
        DrawMergedRun(s, r, list, y, first, last);
        return;
    }
#endif
    if (kInterior && rowsPerList == steps) {
        // One list holds every sample of a chunk: each pixel is finished
        // from sums that never leave the registers.
        for (int32_t x0 = first; x0 < last;) {
            const int32_t count = last - x0 < perChunk ? last - x0 : perChunk;
            ListSamples<kInterior, kBilinear>(s, r, list, y, x0, count, 0, steps);
            for (int32_t p = 0; p < count; ++p) {
                Quad sum = Splat(0.0);
                int64_t coverage = 0;
                AddInteriorSamples<kCached, kBilinear, kSteps>(s, r, list, p, steps, sum, coverage);
                FinishPixel(s, row[x0 + p], sum, coverage);
            }
            x0 += count;
        }
        return;
    }
    Quad sums[64];
    int64_t coverages[64];
    for (int32_t x0 = first; x0 < last;) {
        int32_t count = last - x0;
        if (count > perChunk) count = perChunk;
        for (int32_t p = 0; p < count; ++p) {
            sums[p] = Splat(0.0);
            coverages[p] = 0;
        }
        for (int32_t l0 = 0; l0 < steps; l0 += rowsPerList) {
            const int32_t l1 = l0 + rowsPerList < steps ? l0 + rowsPerList : steps;
            ListSamples<kInterior, kBilinear>(s, r, list, y, x0, count, l0, l1);
            for (int32_t p = 0; p < count; ++p) {
                if (kInterior) {
                    AddInteriorSamples<kCached, kBilinear, kSteps>(s, r, list, p, l1 - l0, sums[p], coverages[p]);
                } else {
                    AddSamples<kCached, kBilinear>(s, r, list, p, l1 - l0, sums[p], coverages[p]);
                }
            }
        }
        for (int32_t p = 0; p < count; ++p) FinishPixel(s, row[x0 + p], sums[p], coverages[p]);
        x0 += count;
    }
}

// The pixels x of target row y whose every sample (x + k / steps, y + l /
// steps) lies well inside the patch and reads its taps inside the region:
// [from, to) within [first, last), empty when there are none. Worked out
// from the affine functions with margins far beyond their rounding.
void InteriorOfRow(const WarpSetup& s, const ReadRegion& r, int32_t y, int32_t first, int32_t last, int32_t& from,
                   int32_t& to)
{
    const double reach = static_cast<double>(s.n) / s.steps;
    double low = -2147483648.0, high = 2147483647.0;  // the pixels x with low < x < high
    bool none = false;
    // lo < f(sx, sy) < hi for every sample of pixel x.
    auto require = [&](const WarpAffine& f, double lo, double hi) {
        const double spread = (fabs(f.cx) + fabs(f.cy)) * reach;
        const double base = f.c0 + f.cy * y;
        lo += spread;
        hi -= spread;
        if (f.cx == 0.0) {
            if (!(base > lo && base < hi)) none = true;
            return;
        }
        double a = (lo - base) / f.cx, b = (hi - base) / f.cx;
        if (f.cx < 0) {
            const double t = a;
            a = b;
            b = t;
        }
        low = fmax(low, a);
        high = fmin(high, b);
    };
    const double m = 1e-9;
    require(s.h, -1e-6 + m, 1.000001 - m);
    require(s.i, -1e-6 + m, 1.000001 - m);
    // Bilinear: the floor P of the read position gives the taps P / 256 and
    // one beyond; nearest: the pixel P.
    const double unit = s.bilinear ? 256.0 : 1.0, beyond = s.bilinear ? 1.0 : 0.0;
    require(s.x, r.left * unit + 0.5, (r.right - beyond) * unit - 0.5);
    require(s.y, r.top * unit + 0.5, (r.bottom - beyond) * unit - 0.5);
    from = to = first;
    if (none || !(low < high)) return;
    // Pixels strictly inside (low, high) but one on each side, for safety,
    // within [first, last).
    const double a = fmax(floor(low) + 2.0, first), b = fmin(ceil(high) - 1.0, last);
    if (!(a < b)) return;
    from = static_cast<int32_t>(a);
    to = static_cast<int32_t>(b);
}

template <bool kCached, bool kBilinear>
void DrawSpan(const WarpSetup& s, const ReadRegion& r, SampleList& list, int32_t y, int32_t first, int32_t last)
{
    int32_t from = first, to = first;
    if (s.affine && s.bounded) InteriorOfRow(s, r, y, first, last, from, to);
    if (from >= to) {
        DrawRun<kCached, kBilinear, false, 0>(s, r, list, y, first, last);
        return;
    }
    if (first < from) DrawRun<kCached, kBilinear, false, 0>(s, r, list, y, first, from);
    if (s.steps == 1) {
        DrawRun<kCached, kBilinear, true, 1>(s, r, list, y, from, to);
    } else if (s.steps == 3) {
        DrawRun<kCached, kBilinear, true, 3>(s, r, list, y, from, to);
    } else {
        DrawRun<kCached, kBilinear, true, 0>(s, r, list, y, from, to);
    }
    if (to < last) DrawRun<kCached, kBilinear, false, 0>(s, r, list, y, to, last);
}

// One nearest sample a pixel on an affine patch: the source pixel itself
// (its sums give it back unchanged) where it lies in the patch and the
// clip and is not transparent.
void CopySpan(const WarpSetup& s, int32_t y, int32_t first, int32_t last)
{
    TQColor64* row = s.target + static_cast<size_t>(y) * s.targetWidth;
    const double sy = y;
    const Quad bh = Splat(s.h.c0 + s.h.cy * sy), bi = Splat(s.i.c0 + s.i.cy * sy);
    const Quad bx = Splat(s.x.c0 + s.x.cy * sy), by = Splat(s.y.c0 + s.y.cy * sy);
    const Quad ch = Splat(s.h.cx), ci = Splat(s.i.cx), cx = Splat(s.x.cx), cy = Splat(s.y.cx);
    const Quad left = Splat(s.clipLeft), top = Splat(s.clipTop);
    const Quad right = Splat(s.clipRight - 1.0), bottom = Splat(s.clipBottom - 1.0);
    for (int32_t x = first; x < last; x += 4) {
        const double x0 = x;
        const Quad sx = QuadOf(x0, x0 + 1.0, x0 + 2.0, x0 + 3.0);
        const Quad X = Floor(ClampPosition(bx + cx * sx)), Y = Floor(ClampPosition(by + cy * sx));
        const Mask take = InsidePatch(bh + ch * sx) & InsidePatch(bi + ci * sx) & (X >= left) & (X <= right) &
                          (Y >= top) & (Y <= bottom);
        const Int4 at = ToInt4(Select(take, (Y - top) * Splat(s.sourceWidth) + (X - left), Splat(-1.0)));
        const TQColor64* origin =
            s.source + static_cast<size_t>(s.clipTop) * s.sourceWidth + static_cast<size_t>(s.clipLeft);
        const int32_t n = last - x < 4 ? last - x : 4;
        for (int32_t k = 0; k < n; ++k) {
            if (at[k] < 0) continue;
            const TQColor64& p = origin[at[k]];
            if (p.a != 0) row[x + k] = p;
        }
    }
}

// The read region of a tile: its premultiplied cache when the affine
// positions of its samples fall in a rectangle small enough for the cache
// and worth filling (fewer pixels than reads), else the source's clip.
ReadRegion TileRegion(const WarpSetup& s, const WarpTile& tile, WarpCache& cache)
{
    ReadRegion r;
    r.left = s.clipLeft;
    r.top = s.clipTop;
    r.right = s.clipRight;
    r.bottom = s.clipBottom;
    r.stride = s.sourceWidth;
    r.cache = nullptr;
    r.slack = false;
    r.origin = s.source + static_cast<size_t>(s.clipTop) * s.sourceWidth + static_cast<size_t>(s.clipLeft);
    // Indices into the source must fit int32: a larger clip reads through
    // the slow path.
    if (static_cast<int64_t>(s.clipBottom - s.clipTop) * s.sourceWidth >= INT32_MAX) r.right = r.left;
    if (!cache.pixels || !s.affine) return r;
    int64_t pixels = 0;
    int32_t rowLow = tile.bottom, rowHigh = tile.top, colLow = tile.right, colHigh = tile.left;
    for (int32_t y = tile.top; y < tile.bottom; ++y) {
        const int32_t first = tile.firsts[y - tile.top] > tile.left ? tile.firsts[y - tile.top] : tile.left;
        const int32_t last = tile.lasts[y - tile.top] < tile.right ? tile.lasts[y - tile.top] : tile.right;
        if (first >= last) continue;
        pixels += last - first;
        rowLow = y < rowLow ? y : rowLow;
        rowHigh = y > rowHigh ? y : rowHigh;
        colLow = first < colLow ? first : colLow;
        colHigh = last - 1 > colHigh ? last - 1 : colHigh;
    }
    if (pixels == 0) return r;
    const int64_t reads = pixels * s.steps * s.steps * (s.bilinear ? 4 : 1);
    // The source positions of the corners of the samples' rectangle bound
    // every sample's (the positions are affine).
    const double reach = static_cast<double>(s.n) / s.steps;
    const double xs[2] = {colLow - reach, colHigh + reach}, ys[2] = {rowLow - reach, rowHigh + reach};
    const double unit = s.bilinear ? 256.0 : 1.0;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int32_t c = 0; c < 4; ++c) {
        const double px = Affine(s.x, xs[c & 1], ys[c >> 1]) / unit, py = Affine(s.y, xs[c & 1], ys[c >> 1]) / unit;
        minX = c == 0 || px < minX ? px : minX;
        maxX = c == 0 || px > maxX ? px : maxX;
        minY = c == 0 || py < minY ? py : minY;
        maxY = c == 0 || py > maxY ? py : maxY;
    }
    if (!(maxX - minX < 1e6) || !(maxY - minY < 1e6)) return r;
    // Taps reach from floor(P / 256) to one beyond (bilinear) or the pixel
    // P; a pixel's margin covers the rounding of the positions.
    const double left = fmax(floor(minX) - 1.0, s.clipLeft), right = fmin(floor(maxX) + 3.0, s.clipRight);
    const double top = fmax(floor(minY) - 1.0, s.clipTop), bottom = fmin(floor(maxY) + 3.0, s.clipBottom);
    if (!(left < right) || !(top < bottom)) return r;
    const int64_t width = static_cast<int64_t>(right - left), height = static_cast<int64_t>(bottom - top);
    const int64_t slack = TQ_WARP_LANES == 2 ? 1 : 0;
    if ((width + slack) * (height + slack) > cache.capacity || width * height * 3 > reads * 2) return r;
    r.left = static_cast<int32_t>(left);
    r.top = static_cast<int32_t>(top);
    r.right = static_cast<int32_t>(right);
    r.bottom = static_cast<int32_t>(bottom);
    r.stride = static_cast<int32_t>(width + slack);
    r.slack = slack != 0;
    double* out = cache.pixels;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        const TQColor64* in = s.source + static_cast<size_t>(y) * s.sourceWidth;
        for (int32_t x = r.left; x < r.right; ++x, out += 4) StoreQuad(out, Premultiplied(in + x));
        if (slack) {
            StoreQuad(out, Splat(0.0));
            out += 4;
        }
    }
    for (int64_t x = 0; slack && x < width + slack; ++x, out += 4) StoreQuad(out, Splat(0.0));
    r.cache = cache.pixels;
    r.origin = nullptr;
    return r;
}

void DrawTile(const WarpSetup& s, const WarpTile& tile, WarpCache& cache)
{
    const bool copies = s.affine && s.n == 0 && !s.bilinear;
    SampleList list;
    ReadRegion r = {};
    if (!copies) r = TileRegion(s, tile, cache);
    for (int32_t y = tile.top; y < tile.bottom; ++y) {
        const int32_t first = tile.firsts[y - tile.top] > tile.left ? tile.firsts[y - tile.top] : tile.left;
        const int32_t last = tile.lasts[y - tile.top] < tile.right ? tile.lasts[y - tile.top] : tile.right;
        if (first >= last) continue;
        if (copies) {
            CopySpan(s, y, first, last);
        } else if (r.cache) {
            if (s.bilinear) {
                DrawSpan<true, true>(s, r, list, y, first, last);
            } else {
                DrawSpan<true, false>(s, r, list, y, first, last);
            }
        } else if (s.bilinear) {
            DrawSpan<false, true>(s, r, list, y, first, last);
        } else {
            DrawSpan<false, false>(s, r, list, y, first, last);
        }
    }
}

} // namespace
} // namespace tqpixels
