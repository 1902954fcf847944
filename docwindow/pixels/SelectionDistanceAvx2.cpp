// The four-lane window sums of the soft expand (SelectionDistance_p.h) for
// processors with AVX2, chosen at run time by SelectionDistance.cpp. Four
// adjacent pixels of a row are summed at once, one per lane: each lane
// goes through its window's cells in the offset list's order and does the
// IEEE double operations of the one-pixel loop in the same order, so its
// sums have the same bits. A cell that does not qualify for a lane adds a
// weight of exactly zero to it (the sums are never negative, so adding
// zero leaves them as they are). Nothing is fused (AVX2 brings no fused
// multiply-add, and the build never contracts).
//
// Everything compiled for AVX2 lies between the target pragmas below and
// has internal linkage.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "docwindow/pixels/SelectionDistance_p.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TQ_DISTANCE_AVX2 1
#include <immintrin.h>
#else
#define TQ_DISTANCE_AVX2 0
#endif

#if TQ_DISTANCE_AVX2

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {

// One cell's terms added to the four lanes' sums; mask clears the lanes the
// cell is not in.
struct Lanes4 {
    __m256d low, va, one, vd, full, top;
    __m256d total, weights;

    explicit Lanes4(const ExpandWindow& wnd, const double* d)
    {
        const double a = wnd.a;
        low = _mm256_set1_pd(a + 1.0);
        va = _mm256_set1_pd(a);
        one = _mm256_set1_pd(1.0);
        vd = _mm256_loadu_pd(d);
        // top = d + a + 1, full = d + a, as the one-pixel loop forms them.
        full = _mm256_add_pd(vd, va);
        top = _mm256_add_pd(full, one);
        total = _mm256_setzero_pd();
        weights = _mm256_setzero_pd();
    }
    inline __attribute__((always_inline)) void Add(const double* map, const uint8_t* sel, double ring, __m256d mask)
    {
        const __m256d v = _mm256_loadu_pd(map);
        int32_t bytes;
        memcpy(&bytes, sel, 4);
        const __m256d s = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(bytes)));
        // Qualifies: a + 1 <= v < top.
        const __m256d in = _mm256_and_pd(
            mask, _mm256_and_pd(_mm256_cmp_pd(v, low, _CMP_GE_OQ), _mm256_cmp_pd(v, top, _CMP_LT_OQ)));
        // f = 1 from full on, ((v - a) / d)^2 below it.
        const __m256d t = _mm256_div_pd(_mm256_sub_pd(v, va), vd);
        const __m256d f = _mm256_blendv_pd(one, _mm256_mul_pd(t, t), _mm256_cmp_pd(v, full, _CMP_LT_OQ));
        const __m256d weight = _mm256_and_pd(_mm256_mul_pd(_mm256_set1_pd(ring), f), in);
        total = _mm256_add_pd(total, _mm256_mul_pd(s, weight));
        weights = _mm256_add_pd(weights, weight);
    }
    void Store(double* t, double* w) const
    {
        _mm256_storeu_pd(t, total);
        _mm256_storeu_pd(w, weights);
    }
};

// The cells i of a run whose four lanes (columns x + dx + i .. + 3 of row
// qy) can hold a selected byte: [from, to].
inline void SelectedCells(const ExpandWindow& wnd, const OffsetRun& run, int32_t x, int32_t qy, int32_t& from,
                          int32_t& to)
{
    from = 0;
    to = run.count - 1;
    if (!wnd.firstSelected) return;
    const int32_t qx = x + run.dx;
    const int32_t lo = wnd.firstSelected[qy] - 3 - qx, hi = wnd.lastSelected[qy] - qx;
    if (lo > from) from = lo;
    if (hi < to) to = hi;
}

void ExpandClippedSums4(const ExpandWindow& wnd, int32_t x, int32_t y, int32_t width, const VMRect& r,
                        const double* d, double* total, double* weights)
{
    Lanes4 lanes(wnd, d);
    const __m256d left = _mm256_set1_pd(r.left), right = _mm256_set1_pd(r.right);
    const __m256d step = _mm256_set_pd(3.0, 2.0, 1.0, 0.0);
    for (int32_t n = 0; n < wnd.runCount; ++n) {
        const OffsetRun& run = wnd.runs[n];
        const int32_t qy = y + run.dy;
        if (qy < r.top || qy > r.bottom) continue;
        const size_t rowAt = static_cast<size_t>(qy) * width;
        int32_t from, to;
        SelectedCells(wnd, run, x, qy, from, to);
        for (int32_t i = from; i <= to; ++i) {
            const int32_t qx = x + run.dx + i;
            // The lanes' columns qx .. qx + 3 inside the region's.
            const __m256d cols = _mm256_add_pd(_mm256_set1_pd(qx), step);
            const __m256d mask = _mm256_and_pd(_mm256_cmp_pd(cols, left, _CMP_GE_OQ), _mm256_cmp_pd(cols, right, _CMP_LE_OQ));
            lanes.Add(wnd.map + rowAt + qx, wnd.selection + rowAt + qx, wnd.rings[run.first + i], mask);
        }
    }
    lanes.Store(total, weights);
}

void ExpandSums4(const ExpandWindow& wnd, int32_t x, int32_t y, int32_t width, const double* d, double* total,
                 double* weights)
{
    Lanes4 lanes(wnd, d);
    const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    for (int32_t n = 0; n < wnd.runCount; ++n) {
        const OffsetRun& run = wnd.runs[n];
        const int32_t qy = y + run.dy;
        int32_t from, to;
        SelectedCells(wnd, run, x, qy, from, to);
        const size_t at = static_cast<size_t>(qy) * width + static_cast<size_t>(x + run.dx);
        for (int32_t i = from; i <= to; ++i) {
            lanes.Add(wnd.map + at + i, wnd.selection + at + i, wnd.rings[run.first + i], all);
        }
    }
    lanes.Store(total, weights);
}

// The prefix rows' spans, then the ring cells, four pixels a vector and
// each disc row or ring cell for all of the run's pixels before the next.
void InsideRunSums(const InsideRun& run, double* total, double* weights)
{
    const int32_t count = run.count;
    const __m256d zero = _mm256_setzero_pd();
    for (int32_t j = 0; j < count; j += 4) {
        _mm256_storeu_pd(total + j, zero);
        _mm256_storeu_pd(weights + j, zero);
    }
    for (int32_t r = 0; r < run.rows; ++r) {
        const double* gh = run.prefix[4 * r];
        const double* gl = run.prefix[4 * r + 1];
        const double* nh = run.prefix[4 * r + 2];
        const double* nl = run.prefix[4 * r + 3];
        const int32_t span = run.spans[r];
        for (int32_t j = 0; j < count; j += 4) {
            const __m256d g = _mm256_add_pd(_mm256_sub_pd(_mm256_loadu_pd(gh + j + span), _mm256_loadu_pd(gh + j)),
                                            _mm256_sub_pd(_mm256_loadu_pd(gl + j + span), _mm256_loadu_pd(gl + j)));
            const __m256d n = _mm256_add_pd(_mm256_sub_pd(_mm256_loadu_pd(nh + j + span), _mm256_loadu_pd(nh + j)),
                                            _mm256_sub_pd(_mm256_loadu_pd(nl + j + span), _mm256_loadu_pd(nl + j)));
            _mm256_storeu_pd(weights + j, _mm256_add_pd(_mm256_loadu_pd(weights + j), g));
            _mm256_storeu_pd(total + j, _mm256_add_pd(_mm256_loadu_pd(total + j), n));
        }
    }
    const __m256d va = _mm256_set1_pd(run.a), low = _mm256_set1_pd(run.a + 1.0);
    __m256d full[16], square[16];
    for (int32_t j = 0; j < count; j += 4) {
        const __m256d d = _mm256_loadu_pd(run.map + j);
        full[j / 4] = _mm256_add_pd(d, va);
        square[j / 4] = _mm256_mul_pd(d, d);
    }
    for (int32_t k = 0; k < run.ringCount; ++k) {
        const double* v = run.map + run.ringAt[k];
        const uint8_t* sel = run.selection + run.ringAt[k];
        const __m256d ring = _mm256_set1_pd(run.ringWeights[k]);
        for (int32_t j = 0; j < count; j += 4) {
            const __m256d vv = _mm256_loadu_pd(v + j);
            const __m256d t = _mm256_sub_pd(vv, va);
            // g = d^2 from d + a on, (v - a)^2 below; a cell below a + 1
            // (not selected) weighs +0.
            const __m256d g = _mm256_blendv_pd(_mm256_mul_pd(t, t), square[j / 4],
                                               _mm256_cmp_pd(vv, full[j / 4], _CMP_GE_OQ));
            const __m256d weight = _mm256_and_pd(_mm256_cmp_pd(vv, low, _CMP_GE_OQ), _mm256_mul_pd(ring, g));
            int32_t bytes;
            memcpy(&bytes, sel + j, 4);
            const __m256d s = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(bytes)));
            _mm256_storeu_pd(weights + j, _mm256_add_pd(_mm256_loadu_pd(weights + j), weight));
            _mm256_storeu_pd(total + j, _mm256_add_pd(_mm256_loadu_pd(total + j), _mm256_mul_pd(s, weight)));
        }
    }
}

} // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

ExpandSums4Proc GetAvx2ExpandSums()
{
    static const bool usable = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return usable ? ExpandSums4 : nullptr;
}

ExpandClippedSums4Proc GetAvx2ExpandClippedSums()
{
    return GetAvx2ExpandSums() ? ExpandClippedSums4 : nullptr;
}

InsideRunSumsProc GetAvx2InsideRunSums()
{
    return GetAvx2ExpandSums() ? InsideRunSums : nullptr;
}

#else

ExpandSums4Proc GetAvx2ExpandSums()
{
    return nullptr;
}

ExpandClippedSums4Proc GetAvx2ExpandClippedSums()
{
    return nullptr;
}

InsideRunSumsProc GetAvx2InsideRunSums()
{
    return nullptr;
}

#endif
