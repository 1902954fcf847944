// Scaling a whole source onto a whole target: the quadrilateral warp's
// result for an upright rectangle, computed in two passes. Every sample of
// the warp then maps each axis on its own, so the weights of a target
// pixel are a product of a column part and a row part: each target column
// gets its list of source columns with summed weights (sub-samples and
// bilinear taps merged), each target row its list of source rows; source
// rows are filtered along x once into a small cache of premultiplied rows,
// and the target rows are summed from them. The sums are those of the warp
// (alpha-weighted colour, the coverage of the sampling clip, with the same
// whole-number weights), exact as the warp's are, so the result is the
// warp's wherever a sample's position rounds alike in both. A large scale
// draws its target rows in bands on the part threads (ParallelParts.h):
// a reduction reads far more than it writes, and several threads read it
// faster than one.
#include <math.h>
#include <string.h>

#include <atomic>
#include <new>
#include <thread>

#include "core/ParallelParts.h"

#include "raster/pixels/TQPixelKernels.h"
#include "raster/pixels/TQPixelMath_p.h"
#include "raster/pixels/TQPixelScale_p.h"

using namespace tqpixels;

namespace {

struct Tap {
    int32_t index;
    double weight;
};

typedef ScaleSum Sum4;
typedef ScaleAxisTaps AxisTaps;

inline bool InsidePatch(double p)
{
    return p > -1e-6 && p < 1.000001;
}

inline int32_t FloorToInt(double v)
{
    return TruncToInt32(floor(v));
}

// Builds the taps of every target coordinate 0..targetSize - 1 along one
// axis. Returns false when memory is refused or a tap would lie outside
// the source (the caller frees taps).
bool BuildAxis(int32_t targetSize, int32_t sourceSize, int32_t clipLow, int32_t clipHigh, int32_t n, bool bilinear,
               int32_t outsideMode, AxisTaps* axis, Tap*& taps, int32_t& tapCount)
{
    const int32_t steps = 2 * n + 1;
    const int32_t perTarget = steps * (bilinear ? 2 : 1);
    taps = new (std::nothrow) Tap[static_cast<size_t>(targetSize) * perTarget];
    if (!taps) return false;
    tapCount = 0;
    const int64_t span = static_cast<int64_t>(clipHigh) - clipLow;
    for (int32_t t = 0; t < targetSize; ++t) {
        AxisTaps& a = axis[t];
        a.first = tapCount;
        a.count = 0;
        a.coverage = 0.0;
        for (int32_t k = -n; k <= n; ++k) {
            // The patch of the upright rectangle widened by half a pixel:
            // the fraction along the axis is (t + k / steps + 0.5) / size.
            const double fraction = (t + static_cast<double>(k) / steps + 0.5) / targetSize;
            if (!InsidePatch(fraction)) continue;
            const double s = fraction * sourceSize;
            int64_t index[2];
            double weight[2];
            int32_t reads = 1;
            if (bilinear) {
                // The warp's bilinear read: the position in 1/256 of a
                // pixel, P = floor(256 s - 127.5), reads P / 256 with weight
                // 256 - P mod 256 and the next pixel with P mod 256.
                const int64_t P = FloorToInt(s * 256.0 - 127.5);
                index[0] = P >> 8;
                weight[0] = static_cast<double>(256 - (P & 255));
                index[1] = index[0] + 1;
                weight[1] = static_cast<double>(P & 255);
                reads = 2;
            } else {
                index[0] = FloorToInt(s);
                weight[0] = 1.0;
            }
            for (int32_t r = 0; r < reads; ++r) {
                int64_t i = index[r];
                const bool inside = i >= clipLow && i < clipHigh;
                if (inside) {
                    a.coverage += weight[r];
                } else if (outsideMode == 1) {
                    i = i < clipLow ? clipLow : clipHigh - 1;
                } else if (outsideMode == 2) {
                    int64_t o = (i - clipLow) % span;
                    if (o < 0) o += span;
                    i = clipLow + o;
                } else {
                    continue;
                }
                // Every tap reads the source: an index outside it (a clip
                // reaching past the source) refuses the whole scale, on
                // every build, before anything is read or drawn.
                if (i < 0 || i >= sourceSize) return false;
                // Merge with a tap of the same source index.
                bool merged = false;
                for (int32_t m = a.first; m < a.first + a.count; ++m) {
                    if (taps[m].index == i) {
                        taps[m].weight += weight[r];
                        merged = true;
                        break;
                    }
                }
                if (!merged) {
                    taps[a.first + a.count].index = static_cast<int32_t>(i);
                    taps[a.first + a.count].weight = weight[r];
                    ++a.count;
                }
            }
        }
        tapCount += a.count;
    }
    return true;
}

// Two doubles of a Sum4 taken together (red with green, blue with alpha):
// each lane does the scalar operation, in the same order, so the sums keep
// their bits. Kept at the alignment of a double, so that loads and stores
// never assume more than the arrays give.
typedef double Pair __attribute__((vector_size(16), aligned(8)));

inline Pair Load(const double* p)
{
    Pair v;
    memcpy(&v, p, sizeof v);
    return v;
}

inline void Store(double* p, Pair v)
{
    memcpy(p, &v, sizeof v);
}

// Colour times alpha, and alpha (times 1): exact products.
inline void Premultiply(const TQColor64& p, Pair& rg, Pair& ba)
{
#if TQ_PIXELS_SSE2
    __m128d lo, hi;
    PremultiplyPairs(&p, lo, hi);
    rg = (Pair)lo;
    ba = (Pair)hi;
#else
    const double a = p.a;
    rg = Pair{static_cast<double>(p.r), static_cast<double>(p.g)} * Pair{a, a};
    ba = Pair{static_cast<double>(p.b), a} * Pair{a, 1.0};
#endif
}

// The two-lane loops.
template <int32_t M>
void FilterSourceFixed(Sum4* filtered, int32_t targetWidth, const TQColor64* line, const TQColor64* next,
                       const int32_t* index, const double* weights, int32_t m)
{
    const int32_t count = M > 0 ? M : m;
    int32_t tx = 0;
    // Two target columns per step: their chains of additions are independent.
    for (; tx + 2 <= targetWidth; tx += 2) {
        Pair rg0 = {0.0, 0.0}, ba0 = {0.0, 0.0}, rg1 = {0.0, 0.0}, ba1 = {0.0, 0.0};
        const int32_t* i = index + static_cast<size_t>(tx) * count;
        const double* w = weights + static_cast<size_t>(tx) * count;
        if (next) __builtin_prefetch(next + i[0]);
        for (int32_t k = 0; k < count; ++k) {
            Pair prg, pba;
            Premultiply(line[i[k]], prg, pba);
            const Pair w0 = {w[k], w[k]};
            rg0 += prg * w0;
            ba0 += pba * w0;
            Premultiply(line[i[count + k]], prg, pba);
            const Pair w1 = {w[count + k], w[count + k]};
            rg1 += prg * w1;
            ba1 += pba * w1;
        }
        Store(&filtered[tx].r, rg0);
        Store(&filtered[tx].b, ba0);
        Store(&filtered[tx + 1].r, rg1);
        Store(&filtered[tx + 1].b, ba1);
    }
    for (; tx < targetWidth; ++tx) {
        Pair rg = {0.0, 0.0}, ba = {0.0, 0.0};
        const int32_t* i = index + static_cast<size_t>(tx) * count;
        const double* w = weights + static_cast<size_t>(tx) * count;
        for (int32_t k = 0; k < count; ++k) {
            Pair prg, pba;
            Premultiply(line[i[k]], prg, pba);
            const Pair w2 = {w[k], w[k]};
            rg += prg * w2;
            ba += pba * w2;
        }
        Store(&filtered[tx].r, rg);
        Store(&filtered[tx].b, ba);
    }
}

#if TQ_PIXELS_SSE2
// The x filter two taps at a time, one in each lane: the channels of both
// pixels side by side ((r0, r1), (g0, g1), ...), each alpha times its tap's
// weight first and the colours times that. Every product c a w is exact
// (below 2^49), and so is every partial sum of a column (below 65535^2
// times the column's weight sum, at most 511 x 256, which is below 2^53),
// so splitting a column's taps between the lanes and adding the lanes at
// the end gives the one-tap-at-a-time sums to the bit.
TQ_PIXELS_INLINE void AddTapPair(const TQColor64* p0, const TQColor64* p1, __m128d w, __m128d& r, __m128d& g,
                                 __m128d& b, __m128d& a)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i c0 = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p0)), zero);
    const __m128i c1 = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p1)), zero);
    const __m128i rg = _mm_unpacklo_epi32(c0, c1);  // r0 r1 g0 g1
    const __m128i ba = _mm_unpackhi_epi32(c0, c1);  // b0 b1 a0 a1
    const __m128d aw = _mm_mul_pd(_mm_cvtepi32_pd(_mm_srli_si128(ba, 8)), w);
    r = _mm_add_pd(r, _mm_mul_pd(_mm_cvtepi32_pd(rg), aw));
    g = _mm_add_pd(g, _mm_mul_pd(_mm_cvtepi32_pd(_mm_srli_si128(rg, 8)), aw));
    b = _mm_add_pd(b, _mm_mul_pd(_mm_cvtepi32_pd(ba), aw));
    a = _mm_add_pd(a, aw);
}

// One column's taps in pairs (an odd last tap paired with itself at weight
// 0, which adds exactly nothing), the lanes added into the column's sums.
template <int32_t M>
TQ_PIXELS_INLINE void FilterColumnInPairs(Sum4& out, const TQColor64* line, const int32_t* i, const double* w,
                                          int32_t count)
{
    const int32_t n = M > 0 ? M : count;
    __m128d r = _mm_setzero_pd(), g = r, b = r, a = r;
    int32_t k = 0;
    for (; k + 2 <= n; k += 2) AddTapPair(line + i[k], line + i[k + 1], _mm_loadu_pd(w + k), r, g, b, a);
    if (k < n) AddTapPair(line + i[k], line + i[k], _mm_set_sd(w[k]), r, g, b, a);
    _mm_storeu_pd(&out.r, _mm_add_pd(_mm_unpacklo_pd(r, g), _mm_unpackhi_pd(r, g)));
    _mm_storeu_pd(&out.b, _mm_add_pd(_mm_unpacklo_pd(b, a), _mm_unpackhi_pd(b, a)));
}

template <int32_t M>
void FilterSourceInPairs(Sum4* filtered, int32_t targetWidth, const TQColor64* line, const TQColor64* next,
                         const int32_t* index, const double* weights, int32_t m)
{
    const int32_t count = M > 0 ? M : m;
    int32_t tx = 0;
    // Two target columns per step: their chains of additions are independent.
    for (; tx + 2 <= targetWidth; tx += 2) {
        const int32_t* i = index + static_cast<size_t>(tx) * count;
        const double* w = weights + static_cast<size_t>(tx) * count;
        if (next) __builtin_prefetch(next + i[0]);
        FilterColumnInPairs<M>(filtered[tx], line, i, w, count);
        FilterColumnInPairs<M>(filtered[tx + 1], line, i + count, w + count, count);
    }
    for (; tx < targetWidth; ++tx) {
        FilterColumnInPairs<M>(filtered[tx], line, index + static_cast<size_t>(tx) * count,
                               weights + static_cast<size_t>(tx) * count, count);
    }
}
#endif

template <int32_t M>
void FilterPremultipliedFixed(Sum4* filtered, int32_t targetWidth, const Sum4* premultiplied, const int32_t* index,
                              const double* weights, int32_t m)
{
    const int32_t count = M > 0 ? M : m;
    for (int32_t tx = 0; tx < targetWidth; ++tx) {
        Pair rg = {0.0, 0.0}, ba = {0.0, 0.0};
        const int32_t* i = index + static_cast<size_t>(tx) * count;
        const double* w = weights + static_cast<size_t>(tx) * count;
        for (int32_t k = 0; k < count; ++k) {
            const Sum4& p = premultiplied[i[k]];
            const Pair w2 = {w[k], w[k]};
            rg += Load(&p.r) * w2;
            ba += Load(&p.b) * w2;
        }
        Store(&filtered[tx].r, rg);
        Store(&filtered[tx].b, ba);
    }
}

// The loop for m taps: fixed lengths up to 6, a plain loop beyond.
void FilterSource2(Sum4* filtered, int32_t targetWidth, const TQColor64* line, const TQColor64* next,
                   const int32_t* index, const double* weights, int32_t m)
{
#if TQ_PIXELS_SSE2
    switch (m) {
    case 1: FilterSourceFixed<1>(filtered, targetWidth, line, next, index, weights, m); return;
    case 2: FilterSourceInPairs<2>(filtered, targetWidth, line, next, index, weights, m); return;
    case 3: FilterSourceInPairs<3>(filtered, targetWidth, line, next, index, weights, m); return;
    case 4: FilterSourceInPairs<4>(filtered, targetWidth, line, next, index, weights, m); return;
    case 5: FilterSourceInPairs<5>(filtered, targetWidth, line, next, index, weights, m); return;
    case 6: FilterSourceInPairs<6>(filtered, targetWidth, line, next, index, weights, m); return;
    default: FilterSourceInPairs<0>(filtered, targetWidth, line, next, index, weights, m); return;
    }
#else
    switch (m) {
    case 1: FilterSourceFixed<1>(filtered, targetWidth, line, next, index, weights, m); return;
    case 2: FilterSourceFixed<2>(filtered, targetWidth, line, next, index, weights, m); return;
    case 3: FilterSourceFixed<3>(filtered, targetWidth, line, next, index, weights, m); return;
    case 4: FilterSourceFixed<4>(filtered, targetWidth, line, next, index, weights, m); return;
    case 5: FilterSourceFixed<5>(filtered, targetWidth, line, next, index, weights, m); return;
    case 6: FilterSourceFixed<6>(filtered, targetWidth, line, next, index, weights, m); return;
    default: FilterSourceFixed<0>(filtered, targetWidth, line, next, index, weights, m); return;
    }
#endif
}

void FilterPremultiplied2(Sum4* filtered, int32_t targetWidth, const Sum4* premultiplied, const int32_t* index,
                          const double* weights, int32_t m)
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

void Premultiply2(Sum4* premultiplied, const TQColor64* line, const int32_t* used, int32_t count)
{
    for (int32_t u = 0; u < count; ++u) {
        Pair rg, ba;
        Premultiply(line[used ? used[u] : u], rg, ba);
        Store(&premultiplied[u].r, rg);
        Store(&premultiplied[u].b, ba);
    }
}

void Start2(Sum4* acc, const Sum4* filtered, double weight, int32_t targetWidth)
{
    const Pair w2 = {weight, weight};
    for (int32_t tx = 0; tx < targetWidth; ++tx) {
        Store(&acc[tx].r, Load(&filtered[tx].r) * w2);
        Store(&acc[tx].b, Load(&filtered[tx].b) * w2);
    }
}

void Accumulate2(Sum4* acc, const Sum4* filtered, double weight, int32_t targetWidth)
{
    const Pair w2 = {weight, weight};
    for (int32_t tx = 0; tx < targetWidth; ++tx) {
        Store(&acc[tx].r, Load(&acc[tx].r) + Load(&filtered[tx].r) * w2);
        Store(&acc[tx].b, Load(&acc[tx].b) + Load(&filtered[tx].b) * w2);
    }
}

void Finish2(TQColor64* out, const Sum4* acc, const AxisTaps* columns, double rowCoverage, double whole,
             int32_t outsideMode, bool fade, int32_t targetWidth)
{
    // The coverage matters only to the clamping and wrapping modes (fading
    // is one of theirs).
    const bool covers = outsideMode != 0;
    for (int32_t tx = 0; tx < targetWidth; ++tx) {
        const Sum4& s = acc[tx];
        // s.a / whole > 0 exactly when s.a > 0 (whole is positive).
        if (!(s.a > 0)) continue;
        double coverage = 0.0;
        if (covers) {
            coverage = columns[tx].coverage * rowCoverage / whole;
            if (!(coverage > 0)) continue;
        }
#if TQ_PIXELS_SSE2
        // (r, g) / (a, a) and (b, a) / (a, whole) in two divisions: the
        // quotients of the scalar form, lane by lane.
        const __m128d rg = _mm_loadu_pd(&s.r), ba = _mm_loadu_pd(&s.b);
        const __m128d aa = _mm_unpackhi_pd(ba, ba);
        const __m128d qrg = _mm_div_pd(rg, aa);
        __m128d qba = _mm_div_pd(ba, _mm_unpackhi_pd(ba, _mm_set1_pd(whole)));
        if (fade && coverage < 0.85) {
            const double alpha = _mm_cvtsd_f64(_mm_unpackhi_pd(qba, qba));
            qba = _mm_unpacklo_pd(qba, _mm_set_sd(alpha * coverage / 0.85));
        }
        // Truncated to int32 (0x80000000 outside the range, as ToChannel
        // gives), the low 16 bits sign-extended so that the saturating pack
        // keeps them.
        __m128i words = _mm_unpacklo_epi64(_mm_cvttpd_epi32(qrg), _mm_cvttpd_epi32(qba));
        words = _mm_srai_epi32(_mm_slli_epi32(words, 16), 16);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + tx), _mm_packs_epi32(words, words));
#else
        const double alpha = s.a / whole;
        TQColor64& p = out[tx];
        p.r = ToChannel(s.r / s.a);
        p.g = ToChannel(s.g / s.a);
        p.b = ToChannel(s.b / s.a);
        p.a = fade && coverage < 0.85 ? ToChannel(alpha * coverage / 0.85) : ToChannel(alpha);
#endif
    }
}

const ScaleRowLoops kLoops2 = {FilterSource2, Premultiply2, FilterPremultiplied2, Start2, Accumulate2, Finish2};

// The loops in use; 0 until the first scale decides.
std::atomic<int32_t> g_lanes(0);

const ScaleRowLoops* LoopsOfWidth(int32_t lanes)
{
    if (lanes == 2) return &kLoops2;
    if (lanes == 4) return GetAvx2ScaleLoops();
    return nullptr;
}

const ScaleRowLoops* CurrentLoops()
{
    int32_t lanes = g_lanes.load(std::memory_order_relaxed);
    if (lanes == 0) {
        lanes = GetAvx2ScaleLoops() ? 4 : 2;
        g_lanes.store(lanes, std::memory_order_relaxed);
    }
    return LoopsOfWidth(lanes);
}

// The cache of rows filtered along x: direct-mapped by source row, in a
// power of two of slots from 4 up to kSlots, enough for every source row
// one target row reads and the next target row's first (more would only
// push the rows out of the processor's cache).
const int32_t kSlots = 16;

int32_t SlotCount(const AxisTaps* rows, int32_t targetHeight, const Tap* rowTaps)
{
    int32_t span = 0;
    for (int32_t ty = 0; ty < targetHeight; ++ty) {
        const AxisTaps& row = rows[ty];
        if (row.count == 0) continue;
        int32_t low = rowTaps[row.first].index, high = low;
        for (int32_t rt = row.first + 1; rt < row.first + row.count; ++rt) {
            const int32_t sy = rowTaps[rt].index;
            low = sy < low ? sy : low;
            high = sy > high ? sy : high;
        }
        span = high - low + 1 > span ? high - low + 1 : span;
    }
    int32_t slots = 4;
    while (slots < kSlots && slots < span + 1) slots *= 2;
    return slots;
}

// The parts a scale is split into; 0 until a test asks for a number.
std::atomic<int32_t> g_parts(0);

// Below this many tap products (column taps times row taps) a scale runs
// on the caller's thread alone: handing out the parts would cost more than
// it saves.
const int64_t kSerialWork = 1 << 18;

// The memory the row spaces of a scale may take beyond the target's size.
const int64_t kSpaceBytes = 16 << 20;

// Bands of target rows per thread, so that a thread that is held up (the
// machine is shared) leaves its later bands to the others.
const int32_t kBandsPerThread = 4;

// How many bands of target rows a scale of this much work is split into.
int32_t BandCount(int32_t targetHeight, int64_t work)
{
    int32_t parts = g_parts.load(std::memory_order_relaxed);
    if (parts == 0) parts = work < kSerialWork ? 1 : GetPartThreadCount() * kBandsPerThread;
    return parts < targetHeight ? parts : targetHeight;
}

// What one thread needs to draw bands of target rows: the row cache and
// its tags (which stay valid from band to band: a filtered row depends on
// its source row alone), the sums of a target row, and the premultiplied
// read columns of a source row. Claimed by one band at a time.
struct RowSpace {
    Sum4* cache = nullptr;
    Sum4* acc = nullptr;
    Sum4* premultiplied = nullptr;
    int32_t tags[kSlots];
    std::atomic<bool> busy{false};

    ~RowSpace()
    {
        delete[] premultiplied;
        delete[] acc;
        delete[] cache;
    }
    bool Allocate(int32_t slots, int32_t targetWidth, int32_t premultipliedCount)
    {
        for (int32_t s = 0; s < kSlots; ++s) tags[s] = -1;
        cache = new (std::nothrow) Sum4[static_cast<size_t>(slots) * targetWidth];
        acc = cache ? new (std::nothrow) Sum4[targetWidth] : nullptr;
        if (acc && premultipliedCount > 0) premultiplied = new (std::nothrow) Sum4[premultipliedCount];
        return acc && (premultipliedCount == 0 || premultiplied);
    }
};

// The read-only part of a separable scale, shared by every band.
struct SeparableScale {
    const ScaleRowLoops* loops;
    TQColor64* target;
    int32_t targetWidth;
    const TQColor64* source;
    int32_t sourceWidth;
    const AxisTaps* columns;
    const AxisTaps* rows;
    const Tap* rowTaps;
    int32_t rowTapCount;
    const int32_t* index;   // the column taps, m per target column
    const double* weights;
    int32_t m;
    bool onTheWay;          // premultiplied as the x filter reads them
    const int32_t* used;    // the read source columns (null when all are)
    int32_t usedCount;
    int32_t slots;          // of each row cache
    double whole;
    int32_t outsideMode;
    bool fade;
};

// Target rows [begin, end) of a separable scale.
void FilterRows(const SeparableScale& j, RowSpace& space, int32_t begin, int32_t end)
{
    const ScaleRowLoops& loops = *j.loops;
    for (int32_t ty = begin; ty < end; ++ty) {
        const AxisTaps& row = j.rows[ty];
        if (row.count == 0) continue;
        for (int32_t rt = row.first; rt < row.first + row.count; ++rt) {
            const int32_t sy = j.rowTaps[rt].index;
            const int32_t slot = sy & (j.slots - 1);
            Sum4* filtered = space.cache + static_cast<size_t>(slot) * j.targetWidth;
            if (space.tags[slot] != sy) {
                const TQColor64* line = j.source + static_cast<size_t>(sy) * j.sourceWidth;
                if (j.onTheWay) {
                    // Taps are stored target row after target row: the next
                    // one is the row read next.
                    const TQColor64* next =
                        rt + 1 < j.rowTapCount ? j.source + static_cast<size_t>(j.rowTaps[rt + 1].index) * j.sourceWidth
                                               : nullptr;
                    loops.filterSource(filtered, j.targetWidth, line, next, j.index, j.weights, j.m);
                } else {
                    loops.premultiply(space.premultiplied, line, j.used, j.usedCount);
                    loops.filterPremultiplied(filtered, j.targetWidth, space.premultiplied, j.index, j.weights, j.m);
                }
                space.tags[slot] = sy;
            }
            (rt == row.first ? loops.start : loops.accumulate)(space.acc, filtered, j.rowTaps[rt].weight,
                                                              j.targetWidth);
        }
        loops.finish(j.target + static_cast<size_t>(ty) * j.targetWidth, space.acc, j.columns, row.coverage, j.whole,
                     j.outsideMode, j.fade, j.targetWidth);
    }
}

// Both passes, the target rows in bands on the part threads (each target
// row is summed alike whichever thread draws it, so the bits do not depend
// on the split). A reduction reads each source column about once: its
// pixels are premultiplied as the x filter reads them. Otherwise only the
// source columns some tap reads are premultiplied, once per source row,
// packed in source order. Both give the same sums. False when memory is
// refused (before anything is drawn).
bool FilterSeparably(TQColor64* target, int32_t targetWidth, int32_t targetHeight, const TQColor64* source,
                     int32_t sourceWidth, const AxisTaps* columns, const Tap* columnTaps, int32_t columnTapCount,
                     const AxisTaps* rows, const Tap* rowTaps, int32_t rowTapCount, double whole, int32_t outsideMode,
                     bool fade)
{
    int32_t m = 0;
    for (int32_t tx = 0; tx < targetWidth; ++tx) m = columns[tx].count > m ? columns[tx].count : m;
    if (m == 0 || columnTapCount == 0) return true;  // no column reads anything: nothing is drawn
    int32_t* packed = new (std::nothrow) int32_t[sourceWidth];
    int32_t* used = packed ? new (std::nothrow) int32_t[sourceWidth] : nullptr;
    int32_t* index = used ? new (std::nothrow) int32_t[static_cast<size_t>(targetWidth) * m] : nullptr;
    double* weights = index ? new (std::nothrow) double[static_cast<size_t>(targetWidth) * m] : nullptr;
    bool ok = weights != nullptr;
    RowSpace* spaces = nullptr;
    if (ok) {
        for (int32_t x = 0; x < sourceWidth; ++x) packed[x] = -1;
        for (int32_t t = 0; t < columnTapCount; ++t) packed[columnTaps[t].index] = 0;
        int32_t usedCount = 0;
        for (int32_t x = 0; x < sourceWidth; ++x) {
            if (packed[x] < 0) continue;
            packed[x] = usedCount;
            used[usedCount++] = x;
        }
        // Premultiplying on the way costs a premultiply per tap, beforehand
        // one per read column plus a store and a load.
        const bool onTheWay = static_cast<int64_t>(targetWidth) * m <= static_cast<int64_t>(usedCount);
        for (int32_t tx = 0; tx < targetWidth; ++tx) {
            const AxisTaps& column = columns[tx];
            for (int32_t k = 0; k < m; ++k) {
                const size_t slot = static_cast<size_t>(tx) * m + k;
                if (k < column.count) {
                    const int32_t x = columnTaps[column.first + k].index;
                    index[slot] = onTheWay ? x : packed[x];
                    weights[slot] = columnTaps[column.first + k].weight;
                } else {
                    index[slot] = onTheWay ? used[0] : 0;
                    weights[slot] = 0.0;
                }
            }
        }
        const SeparableScale job = {CurrentLoops(), target,  targetWidth, source,   sourceWidth,
                                    columns,        rows,    rowTaps,     rowTapCount, index,
                                    weights,        m,       onTheWay,    usedCount == sourceWidth ? nullptr : used,
                                    usedCount,      SlotCount(rows, targetHeight, rowTaps), whole, outsideMode,
                                    fade};
        const int32_t bands = BandCount(targetHeight, static_cast<int64_t>(columnTapCount) * rowTapCount);
        // A row space for each thread that can run a band at once (the
        // caller's and the pool's), but their memory kept within the
        // target's own size (or kSpaceBytes if that is more); the first is
        // needed, the others only speed
        // the scale up, so fewer are used when memory is short.
        const int64_t spaceBytes =
            static_cast<int64_t>(sizeof(Sum4)) * ((job.slots + 1) * static_cast<int64_t>(targetWidth) + usedCount);
        const int64_t targetBytes = static_cast<int64_t>(sizeof(TQColor64)) * targetWidth * targetHeight;
        int64_t spaceCount = GetPartThreadCount();
        spaceCount = spaceCount < bands ? spaceCount : bands;
        const int64_t spaceLimit = targetBytes > kSpaceBytes ? targetBytes : kSpaceBytes;
        if (spaceCount * spaceBytes > spaceLimit) spaceCount = spaceLimit / spaceBytes > 1 ? spaceLimit / spaceBytes : 1;
        spaces = new (std::nothrow) RowSpace[spaceCount];
        ok = spaces != nullptr;
        int32_t ready = 0;
        while (ok && ready < spaceCount && spaces[ready].Allocate(job.slots, targetWidth, onTheWay ? 0 : usedCount)) ++ready;
        ok = ok && ready > 0;
        if (ok && bands <= 1) {
            FilterRows(job, spaces[0], 0, targetHeight);
        } else if (ok) {
            // Each band takes a free row space: no more bands run at once
            // than there are threads, so one is free unless memory limited
            // their number, and then a band waits for one.
            RunInParts(targetHeight, bands, [&](int32_t begin, int32_t end) {
                for (;;) {
                    for (int32_t s = 0; s < ready; ++s) {
                        if (spaces[s].busy.load(std::memory_order_relaxed) ||
                            spaces[s].busy.exchange(true, std::memory_order_acquire))
                            continue;
                        FilterRows(job, spaces[s], begin, end);
                        spaces[s].busy.store(false, std::memory_order_release);
                        return;
                    }
                    std::this_thread::yield();
                }
            });
        }
    }
    delete[] spaces;
    delete[] weights;
    delete[] index;
    delete[] used;
    delete[] packed;
    return ok;
}

} // namespace

bool SetScaleLanes(int32_t lanes)
{
    if (lanes == 0) {
        g_lanes.store(GetAvx2ScaleLoops() ? 4 : 2, std::memory_order_relaxed);
        return true;
    }
    if (!LoopsOfWidth(lanes)) return false;
    g_lanes.store(lanes, std::memory_order_relaxed);
    return true;
}

int32_t GetScaleLanes()
{
    CurrentLoops();
    return g_lanes.load(std::memory_order_relaxed);
}

void SetScaleParts(int32_t parts)
{
    g_parts.store(parts > 0 ? parts : 0, std::memory_order_relaxed);
}

bool ScalePixelsToRect(TQColor64* target, int32_t targetWidth, int32_t targetHeight, const TQColor64* source,
                       int32_t sourceWidth, int32_t sourceHeight, uint8_t supersampling, bool bilinear,
                       const VMRect* samplingClip, int32_t outsideMode, bool edgeFade)
{
    if (!target || !source || targetWidth <= 0 || targetHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return true;
    const VMRect clip = samplingClip ? *samplingClip : VMRect(0, 0, sourceWidth, sourceHeight);
    if (clip.right <= clip.left || clip.bottom <= clip.top) return true;
    const int32_t n = supersampling;
    const int32_t steps = 2 * n + 1;
    // The weight of a whole pixel: steps^2 samples of 256 x 256 (bilinear)
    // or 1 (nearest).
    const double whole = static_cast<double>(steps) * steps * (bilinear ? 65536.0 : 1.0);
    const bool fade = edgeFade && (outsideMode == 1 || outsideMode == 2);

    AxisTaps* columns = new (std::nothrow) AxisTaps[targetWidth];
    AxisTaps* rows = new (std::nothrow) AxisTaps[targetHeight];
    Tap* columnTaps = nullptr;
    Tap* rowTaps = nullptr;
    int32_t columnTapCount = 0, rowTapCount = 0;
    bool ok = columns && rows &&
              BuildAxis(targetWidth, sourceWidth, clip.left, clip.right, n, bilinear, outsideMode, columns,
                        columnTaps, columnTapCount) &&
              BuildAxis(targetHeight, sourceHeight, clip.top, clip.bottom, n, bilinear, outsideMode, rows, rowTaps,
                        rowTapCount);
    const bool copies = n == 0 && !bilinear;
    if (ok && copies) {
        // One read per pixel with weight 1: the sums give back the source
        // pixel unchanged, so it is copied. An axis has at most one tap, and
        // in the clamping and wrapping modes a tap outside the clip (coverage
        // 0) draws nothing.
        auto copyRows = [&](int32_t begin, int32_t end) {
            for (int32_t ty = begin; ty < end; ++ty) {
                const AxisTaps& row = rows[ty];
                if (row.count == 0 || (outsideMode != 0 && !(row.coverage > 0))) continue;
                const TQColor64* line = source + static_cast<size_t>(rowTaps[row.first].index) * sourceWidth;
                TQColor64* out = target + static_cast<size_t>(ty) * targetWidth;
                for (int32_t tx = 0; tx < targetWidth; ++tx) {
                    const AxisTaps& column = columns[tx];
                    if (column.count == 0 || (outsideMode != 0 && !(column.coverage > 0))) continue;
                    const TQColor64& p = line[columnTaps[column.first].index];
                    if (p.a != 0) out[tx] = p;
                }
            }
        };
        RunInParts(targetHeight, BandCount(targetHeight, static_cast<int64_t>(targetWidth) * targetHeight), copyRows);
    } else if (ok) {
        ok = FilterSeparably(target, targetWidth, targetHeight, source, sourceWidth, columns, columnTaps,
                             columnTapCount, rows, rowTaps, rowTapCount, whole, outsideMode, fade);
    }
    delete[] rowTaps;
    delete[] columnTaps;
    delete[] rows;
    delete[] columns;
    return ok;
}
