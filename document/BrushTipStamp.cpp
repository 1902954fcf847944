// BrushTip's stamps: the 1:1 stamp, the scaled stamp with its sampling,
// the shape cache and the blends, and the scaled preview, which samples
// like the stamp.
//
// The unrotated scaled stamp takes 10 x 10 samples per pixel at mask
// indices D x n / c (n the sample's offset in tenths from the dab box, c
// the diameter in tenths, D the mask side). The indices of one axis depend
// on that axis alone and grow with n, so each pixel's ten column samples
// (and ten row samples) fall into a few runs of equal index, and a pixel's
// sum of 100 samples is a short weighted sum over runs (ScaledCoverage).
// Everything is integer arithmetic that gives the sum of the 100 samples
// exactly. A stroke stamps the same shape again and again: the coverage of
// each sub-pixel phase is kept (DabCoverageCache) and reused.
//
// The build-up blend is the rule's double arithmetic; with SSE2 it runs on
// two pixels at once, each lane doing the scalar operations in the same
// order, so the bits are the same on every build.
#include "document/BrushTip.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "document/BrushTip_p.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/pixels/TQPixelKernels.h"

using brushtip::DarkenPixel;
using brushtip::FloorDiv10;
using brushtip::Texel;
using brushtip::TextureRows;
using brushtip::WrapIndex;

namespace {

// Degrees to radians as the stamp has always turned its dabs.
const double kDegreesToRadians = 0.01745329238474369;

// Scratch memory of one dab: InlineBytes on the stack, more from the C
// heap. Reserve is called once per scratch object; null when a large block
// is refused (the dab is then skipped).
template <size_t InlineBytes>
class DabScratch {
public:
    DabScratch() : heap_(nullptr) {}
    ~DabScratch() { free(heap_); }
    DabScratch(const DabScratch&) = delete;
    DabScratch& operator=(const DabScratch&) = delete;
    // A block of at least the given number of 32-bit words, 8-byte aligned.
    int32_t* Reserve(size_t words)
    {
        if (words * sizeof(int32_t) <= sizeof(local_)) return reinterpret_cast<int32_t*>(local_);
        heap_ = malloc(words * sizeof(int32_t));
        return static_cast<int32_t*>(heap_);
    }

private:
    void* heap_;
    double local_[InlineBytes / sizeof(double)];
};

// Clips the dab box (edges inclusive) to the buffer; false when nothing is
// left.
inline bool ClipRange(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom, int32_t width, int32_t height)
{
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    if (right > width - 1) right = width - 1;
    if (bottom > height - 1) bottom = height - 1;
    return left <= right && top <= bottom;
}

// Common steps 2 to 4 of both stamps: the touched rectangle, the lazy
// clearing of the work area and the filter's look at the dab. False when
// the filter skips the dab.
bool BeginDab(TQColor64* buffer, int32_t width, int32_t height, int32_t left, int32_t top, int32_t right,
              int32_t bottom, VMRect* touched, VMRect* workArea, DabFilter* filter)
{
    if (touched) {
        if (touched->IsEmpty()) {
            *touched = VMRect(left, top, right + 1, bottom + 1);
        } else {
            if (left < touched->left) touched->left = left;
            if (top < touched->top) touched->top = top;
            if (right + 1 > touched->right) touched->right = right + 1;
            if (bottom + 1 > touched->bottom) touched->bottom = bottom + 1;
        }
    }
    if (workArea) {
        VMRect& area = *workArea;
        if (area.IsEmpty()) {
            area = VMRect(left, top, right + 1, bottom + 1);
            FillPixelRect(buffer, width, height, 0, left, top, right + 1, bottom + 1);
        } else {
            // Only the strips the area grows by: left and right over the old
            // rows, then top and bottom over the widened width.
            if (left < area.left) {
                FillPixelRect(buffer, width, height, 0, left, area.top, area.left, area.bottom);
                area.left = left;
            }
            if (right + 1 > area.right) {
                FillPixelRect(buffer, width, height, 0, area.right, area.top, right + 1, area.bottom);
                area.right = right + 1;
            }
            if (top < area.top) {
                FillPixelRect(buffer, width, height, 0, area.left, top, area.right, area.top);
                area.top = top;
            }
            if (bottom + 1 > area.bottom) {
                FillPixelRect(buffer, width, height, 0, area.left, area.bottom, area.right, bottom + 1);
                area.bottom = bottom + 1;
            }
        }
    }
    return !filter || filter->PrepareFilterDab(left, top, right, bottom);
}

inline int32_t ClampDensity(int32_t density)
{
    return density < 0 ? 0 : density > kChannelFull ? kChannelFull : density;
}

// Alpha of a dab pixel: density x coverage / 65280, rounded with 12700
// (not half of 65280): the engine's dabs have always come out this light.
inline uint32_t DabAlpha(int32_t density, uint32_t coverage)
{
    return (static_cast<uint32_t>(density) * coverage + 12700u) / 65280u;
}

// One dab pixel into the buffer. Build-up lays it over the pixel (straight
// colour, doubles, truncated); otherwise the pixel with the larger alpha
// stays. With SSE2 the three colour quotients and the alpha go through two
// packed divisions (the alpha as out x 65280 / 1); each lane is the same
// IEEE double operation as the scalar code, so the bits agree.
inline void BlendDabPixel(TQColor64& target, const TQColor64& dab, bool buildUp)
{
    if (buildUp) {
        if (dab.a == 0) return;
        const double a = ChannelFraction(dab.a);
        const double t = ChannelFraction(target.a);
        const double out = t + a - t * a;
        const double keep = 1.0 - a;
#if defined(__SSE2__)
        const __m128d vt = _mm_set1_pd(t), va = _mm_set1_pd(a), vkeep = _mm_set1_pd(keep);
        const __m128d targetRG = _mm_set_pd(target.g, target.r), dabRG = _mm_set_pd(dab.g, dab.r);
        const __m128d numeratorRG = _mm_add_pd(_mm_mul_pd(_mm_mul_pd(targetRG, vkeep), vt), _mm_mul_pd(dabRG, va));
        const double numeratorB = target.b * keep * t + dab.b * a;
        const __m128i rg = _mm_cvttpd_epi32(_mm_div_pd(numeratorRG, _mm_set1_pd(out)));
        const __m128i ba = _mm_cvttpd_epi32(_mm_div_pd(_mm_set_pd(out * 65280.0, numeratorB), _mm_set_pd(1.0, out)));
        target.r = static_cast<uint16_t>(_mm_cvtsi128_si32(rg));
        target.g = static_cast<uint16_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(rg, 1)));
        target.b = static_cast<uint16_t>(_mm_cvtsi128_si32(ba));
        target.a = static_cast<uint16_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(ba, 1)));
#else
        target.r = static_cast<uint16_t>(static_cast<int32_t>((target.r * keep * t + dab.r * a) / out));
        target.g = static_cast<uint16_t>(static_cast<int32_t>((target.g * keep * t + dab.g * a) / out));
        target.b = static_cast<uint16_t>(static_cast<int32_t>((target.b * keep * t + dab.b * a) / out));
        target.a = static_cast<uint16_t>(static_cast<int32_t>(out * 65280.0));
#endif
    } else if (dab.a > target.a) {
        target = dab;
    }
}

#if defined(__SSE2__)
// ChannelFraction (TQColor64.h: v / 65280 with the division's bits) of two
// channel values.
inline __m128d Fraction2(__m128d v)
{
    return _mm_add_pd(_mm_mul_pd(v, _mm_set1_pd(kChannelFractionHigh)), _mm_mul_pd(v, _mm_set1_pd(kChannelFractionLow)));
}

// Build-up over a run of pixels, two at a time: each lane of every packed
// operation is the scalar rule's double operation on one pixel, in the
// same order, so the bits are those of BlendDabPixel. alpha[p] 0 leaves
// pixel p as it is.
void BlendLineOver(TQColor64* row, const uint32_t* alpha, int32_t n, const TQColor64& dab)
{
    const __m128d scale = _mm_set1_pd(65280.0);
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d dabR = _mm_set1_pd(dab.r), dabG = _mm_set1_pd(dab.g), dabB = _mm_set1_pd(dab.b);
    const __m128i zero = _mm_setzero_si128();
    const __m128i bias32 = _mm_set1_epi32(0x8000);
    const __m128i bias16 = _mm_set1_epi16(static_cast<int16_t>(-0x8000));
    int32_t p = 0;
    for (; p + 1 < n; p += 2) {
        const uint32_t a0 = alpha[p], a1 = alpha[p + 1];
        if ((a0 | a1) == 0) continue;
        TQColor64* pair = row + p;
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pair));
        const __m128i lo = _mm_unpacklo_epi16(old, zero);  // r0 g0 b0 a0
        const __m128i hi = _mm_unpackhi_epi16(old, zero);  // r1 g1 b1 a1
        const __m128i rg = _mm_unpacklo_epi32(lo, hi);     // r0 r1 g0 g1
        const __m128i ba = _mm_unpackhi_epi32(lo, hi);     // b0 b1 a0 a1
        const __m128d tr = _mm_cvtepi32_pd(rg), tg = _mm_cvtepi32_pd(_mm_srli_si128(rg, 8));
        const __m128d tb = _mm_cvtepi32_pd(ba);
        const __m128d t = Fraction2(_mm_cvtepi32_pd(_mm_srli_si128(ba, 8)));
        const __m128i alphas = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(alpha + p));
        const __m128d a = Fraction2(_mm_cvtepi32_pd(alphas));
        // A lane of alpha 0 is not stored; it divides by 1, not by an out of
        // 0 over a transparent pixel (no 0 / 0 where exceptions trap).
        const __m128d skipped = _mm_castsi128_pd(_mm_shuffle_epi32(_mm_cmpeq_epi32(alphas, zero), _MM_SHUFFLE(1, 1, 0, 0)));
        const __m128d out = _mm_or_pd(_mm_and_pd(skipped, one),
                                      _mm_andnot_pd(skipped, _mm_sub_pd(_mm_add_pd(t, a), _mm_mul_pd(t, a))));
        const __m128d keep = _mm_sub_pd(one, a);
        const __m128d nr = _mm_add_pd(_mm_mul_pd(_mm_mul_pd(tr, keep), t), _mm_mul_pd(dabR, a));
        const __m128d ng = _mm_add_pd(_mm_mul_pd(_mm_mul_pd(tg, keep), t), _mm_mul_pd(dabG, a));
        const __m128d nb = _mm_add_pd(_mm_mul_pd(_mm_mul_pd(tb, keep), t), _mm_mul_pd(dabB, a));
        const __m128i r = _mm_cvttpd_epi32(_mm_div_pd(nr, out));  // r0 r1 0 0
        const __m128i g = _mm_cvttpd_epi32(_mm_div_pd(ng, out));
        const __m128i b = _mm_cvttpd_epi32(_mm_div_pd(nb, out));
        const __m128i na = _mm_cvttpd_epi32(_mm_mul_pd(out, scale));
        const __m128i rgOut = _mm_unpacklo_epi32(r, g);   // r0 g0 r1 g1
        const __m128i baOut = _mm_unpacklo_epi32(b, na);  // b0 a0 b1 a1
        const __m128i p0 = _mm_unpacklo_epi64(rgOut, baOut), p1 = _mm_unpackhi_epi64(rgOut, baOut);
        // 0..65535 into 16 bits: signed saturation after a bias, then back.
        __m128i result = _mm_packs_epi32(_mm_sub_epi32(p0, bias32), _mm_sub_epi32(p1, bias32));
        result = _mm_xor_si128(result, bias16);
        const __m128i keepOld = _mm_castpd_si128(skipped);
        result = _mm_or_si128(_mm_and_si128(keepOld, old), _mm_andnot_si128(keepOld, result));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pair), result);
    }
    if (p < n && alpha[p] != 0) {
        TQColor64 pixel = dab;
        pixel.a = static_cast<uint16_t>(alpha[p]);
        BlendDabPixel(row[p], pixel, true);
    }
}
#endif

// The build-up line blend in use: four pixels per AVX2 vector where the
// processor has it, else two (SetBuildUpLanes chooses for the tests).
std::atomic<int32_t> g_buildUpLanes(0);

brushtip::BuildUpLineFn BuildUpLine()
{
    int32_t lanes = g_buildUpLanes.load(std::memory_order_relaxed);
    if (lanes == 0) {
        lanes = brushtip::GetAvx2BuildUpLine() ? 4 : 2;
        g_buildUpLanes.store(lanes, std::memory_order_relaxed);
    }
#if defined(__SSE2__)
    return lanes == 4 ? brushtip::GetAvx2BuildUpLine() : &BlendLineOver;
#else
    return nullptr;
#endif
}

// One row of dab pixels (alpha[p] 0 = not covered) into the buffer row
// from pixel x0 on.
void BlendLine(TQColor64* row, const uint32_t* alpha, int32_t n, TQColor64 dab, bool buildUp, DabFilter* filter,
               int32_t x0, int32_t y)
{
    if (buildUp && !filter) {
        if (const brushtip::BuildUpLineFn line = BuildUpLine()) {
            line(row, alpha, n, dab);
            return;
        }
    }
    for (int32_t p = 0; p < n; ++p) {
        if (alpha[p] == 0) continue;
        TQColor64 pixel = dab;
        pixel.a = static_cast<uint16_t>(alpha[p]);
        if (filter && !filter->FilterDabPixel(x0 + p, y, pixel)) continue;
        BlendDabPixel(row[p], pixel, buildUp);
    }
}

// The sample runs of one axis of an unrotated scaled dab. Pixel i (0 ..
// pixels-1) takes the ten samples at offsets n = first + 10 i + k (tenths
// from the dab box's edge), which read mask index side x n / diameter10,
// truncated toward zero as the stamp always has (so a sample just before
// the box's edge still reads index 0); indexes outside the mask add
// nothing. Runs of equal index: index[10 i + j], count[10 i + j], their
// number in runs[i]. Answers the largest number of runs of one pixel.
//
// While the mask is no larger in pixels than the dab in tenths (every dab
// above a tenth of its mask's size), an index covers at least one sample:
// the runs are stepped through with the boundary ceil((index + 1) x
// diameter10 / side) carried as quotient and remainder, without a division
// per sample.
int32_t GetAxisRuns(int32_t side, int32_t diameter10, int32_t first, int32_t pixels, int32_t* index, int32_t* count,
                    int32_t* runs)
{
    const int64_t c = diameter10, d = side;
    // Adds length samples of mask index value to pixel i's runs.
    auto add = [index, count](int32_t i, int32_t& r, int32_t value, int32_t length) {
        int32_t* pixelIndex = index + static_cast<size_t>(i) * 10;
        int32_t* pixelCount = count + static_cast<size_t>(i) * 10;
        if (r > 0 && pixelIndex[r - 1] == value) {
            pixelCount[r - 1] += length;
        } else {
            pixelIndex[r] = value;
            pixelCount[r] = length;
            ++r;
        }
    };
    int32_t most = 0;
    int64_t n = first;
    if (d > c) {
        // A dab below a tenth of its mask's size: indexes are skipped, one
        // sample at a time.
        for (int32_t i = 0; i < pixels; ++i) {
            int32_t r = 0;
            for (int32_t k = 0; k < 10; ++k, ++n) {
                const int64_t sample = d * n / c;
                if (sample >= 0 && sample < d) add(i, r, static_cast<int32_t>(sample), 1);
            }
            runs[i] = r;
            if (r > most) most = r;
        }
        return most;
    }
    // From the first sample at or after the box's edge on: the current index
    // and the first sample of the next one, ceil((at + 1) x c / d), carried.
    const int64_t start = n > 0 ? n : 0;
    int64_t at = d * start / c;
    int64_t boundQuotient = (at + 1) * c / d, boundRemainder = (at + 1) * c % d;
    int64_t next = boundQuotient + (boundRemainder > 0 ? 1 : 0);
    const int64_t stepQuotient = c / d, stepRemainder = c % d;
    for (int32_t i = 0; i < pixels; ++i) {
        const int64_t end = n + 10;
        int32_t r = 0;
        // Before the box's edge a sample reads index 0 while it lies within
        // one index of the edge (the division truncates toward zero).
        for (; n < end && n < 0; ++n)
            if (d * -n < c) add(i, r, 0, 1);
        while (n < end && at < d) {
            if (n >= next) {
                ++at;
                boundQuotient += stepQuotient;
                boundRemainder += stepRemainder;
                if (boundRemainder >= d) {
                    boundRemainder -= d;
                    ++boundQuotient;
                }
                next = boundQuotient + (boundRemainder > 0 ? 1 : 0);
                if (at >= d) break;
            }
            const int64_t stop = next < end ? next : end;
            add(i, r, static_cast<int32_t>(at), static_cast<int32_t>(stop - n));
            n = stop;
        }
        n = end;
        runs[i] = r;
        if (r > most) most = r;
    }
    return most;
}

// What the samplers keep of a mask row, four values a row at info + 4 x
// index: the span that holds coverage (first, last; first > last: none)
// and the longest run of full coverage (first, last; first > last: none).
// A first value of -2 means not looked at yet; the row is looked at the
// first time a dab reads it.
inline const int32_t* MaskRowInfo(const uint16_t* mask, int32_t side, int32_t* info, int32_t index)
{
    int32_t* row = info + 4 * index;
    if (row[0] == -2) {
        const uint16_t* values = mask + static_cast<size_t>(index) * side;
        int32_t lo = 0, hi = side - 1;
        while (lo <= hi && values[lo] == 0) ++lo;
        while (hi >= lo && values[hi] == 0) --hi;
        int32_t fullFirst = 0, fullLast = -1;
        for (int32_t j = lo; j <= hi; ++j) {
            if (values[j] != kChannelFull) continue;
            int32_t end = j;
            while (end < hi && values[end + 1] == kChannelFull) ++end;
            if (end - j > fullLast - fullFirst) {
                fullFirst = j;
                fullLast = end;
            }
            j = end;
        }
        row[0] = lo;
        row[1] = hi;
        row[2] = fullFirst;
        row[3] = fullLast;
    }
    return row;
}

// Coverage (the sum of a pixel's 100 samples / 100) to dab alpha:
// density x coverage / 65280 rounded with 12700 (the engine's dabs have
// always come out this light); a hard edge puts any alpha down in full.
struct AlphaRule {
    uint32_t density;
    bool hard;
};

template <bool Hard>
struct AlphaOf {
    uint32_t density;
    uint32_t operator()(uint32_t coverage) const
    {
        const uint32_t alpha = (density * coverage + 12700u) / 65280u;
        return Hard && alpha != 0 ? static_cast<uint32_t>(kChannelFull) : alpha;
    }
};

struct CoverageOf {
    uint32_t operator()(uint32_t coverage) const { return coverage; }
};

// Sum of the K weighted column runs of pixels first..last of a combined
// mask row, through finish.
template <int K, typename Finish>
void SumColumnRuns(const int32_t* combined, const int32_t* index, const int32_t* count, int32_t first, int32_t last,
                   uint32_t* out, const Finish& finish)
{
    for (int32_t p = first; p <= last; ++p) {
        int32_t sum = 0;
        for (int32_t j = 0; j < K; ++j) sum += count[p * K + j] * combined[index[p * K + j]];
        out[p] = finish(static_cast<uint32_t>(sum) / 100u);
    }
}

template <typename Finish>
void SumColumnRunsAny(const int32_t* combined, const int32_t* index, const int32_t* count, int32_t k, int32_t first,
                      int32_t last, uint32_t* out, const Finish& finish)
{
    for (int32_t p = first; p <= last; ++p) {
        int32_t sum = 0;
        for (int32_t j = 0; j < k; ++j) sum += count[p * k + j] * combined[index[p * k + j]];
        out[p] = finish(static_cast<uint32_t>(sum) / 100u);
    }
}

// combined[first .. last] = the weighted sum of the given mask rows (may
// write up to 7 values further; the rows must be readable 7 values past
// last).
inline void CombineMaskRows(const uint16_t* const* rows, const int32_t* weights, int32_t n, int32_t first,
                            int32_t last, int32_t* combined)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (int32_t i = first; i <= last; i += 8) {
        __m128i low = zero, high = zero;
        for (int32_t j = 0; j < n; ++j) {
            // 16 x 16 -> 32-bit products from their low and high halves.
            const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[j] + i));
            const __m128i c = _mm_set1_epi16(static_cast<int16_t>(weights[j]));
            const __m128i lo16 = _mm_mullo_epi16(m, c), hi16 = _mm_mulhi_epu16(m, c);
            low = _mm_add_epi32(low, _mm_unpacklo_epi16(lo16, hi16));
            high = _mm_add_epi32(high, _mm_unpackhi_epi16(lo16, hi16));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(combined + i), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(combined + i + 4), high);
    }
#else
    for (int32_t i = first; i <= last; ++i) {
        int32_t sum = 0;
        for (int32_t j = 0; j < n; ++j) sum += weights[j] * rows[j][i];
        combined[i] = sum;
    }
#endif
}

// The coverage of the rows of a scaled dab, before the texture. Prepare
// once per dab, then Row for each pixel row (the coverage, or what a finish
// makes of it: the dab alpha).
//
// Unrotated, the samples of one axis depend on that axis alone: a pixel
// row's ten row samples fall into a few runs of equal mask row, a pixel
// column's ten column samples into K runs of equal mask column. For each
// pixel row the mask rows of its runs are first combined, weighted by their
// sample counts, into one row of the mask's width; each pixel is then the
// weighted sum of its column runs in that row. Integer arithmetic
// throughout: the result is the sum of the pixel's 100 samples exactly.
// Only the span of the mask that holds coverage is combined, and only the
// pixels that can see it are summed.
class ScaledCoverage {
public:
    ScaledCoverage() {}
    ScaledCoverage(const ScaledCoverage&) = delete;
    ScaledCoverage& operator=(const ScaledCoverage&) = delete;

    // Unrotated sampling of the box starting at (left10, top10) over the
    // pixels x0..x1, y0..y1. The mask must be readable 8 values past its
    // last row. False when memory runs out.
    // extents: what is known of the mask rows (MaskRowInfo, four values a
    // row, -2 = not looked at yet) kept by the caller across dabs of the
    // same mask, or null to find it for this dab alone.
    bool PrepareUnrotated(const uint16_t* mask, int32_t side, int32_t diameter10, int32_t left10, int32_t top10,
                          int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t* extents = nullptr)
    {
        mask_ = mask;
        side_ = side;
        rotated_ = false;
        columns_ = x1 - x0 + 1;
        y0_ = y0;
        const int32_t rows = y1 - y0 + 1;
        const size_t columnSamples = static_cast<size_t>(columns_) * 10;
        const size_t rowSamples = static_cast<size_t>(rows) * 10;
        const size_t columns = static_cast<size_t>(columns_), sideValues = static_cast<size_t>(side);
        // The arrays of the work block (32-bit values each), in order: the
        // row of results; column runs at stride 10 (compacted to stride K
        // below); row runs; the map from mask columns to pixel columns; the
        // extents of the mask rows; the combined row (8 values spare for the
        // combiner); for the prefix sums the samples per mask column, their
        // running sums and the pixel boundaries.
        enum Part {
            kLine, kColumnIndex, kColumnCount, kColumnRuns, kRowIndex, kRowCount, kRowRuns, kFirstPixel,
            kLastPixel, kOwnExtents, kCombined, kSamplesAt, kPrefix, kBoundaryIndex, kBoundaryOffset, kParts
        };
        const size_t sizes[kParts] = {
            columns,         columnSamples,   columnSamples,   columns,     rowSamples,
            rowSamples,      size_t(rows),    sideValues,      sideValues,  sideValues * 4,
            sideValues + 8,  sideValues + 1,  sideValues + 1,  columns + 1, columns + 1,
        };
        size_t offsets[kParts];
        size_t total = 0;
        for (int32_t part = 0; part < kParts; ++part) {
            offsets[part] = total;
            total += sizes[part];
        }
        int32_t* block = scratch_.Reserve(total);
        if (!block) return false;
        line_ = reinterpret_cast<uint32_t*>(block + offsets[kLine]);
        int32_t* columnIndex = block + offsets[kColumnIndex];
        int32_t* columnCount = block + offsets[kColumnCount];
        int32_t* columnRuns = block + offsets[kColumnRuns];
        rowIndex_ = block + offsets[kRowIndex];
        rowCount_ = block + offsets[kRowCount];
        rowRuns_ = block + offsets[kRowRuns];
        firstPixel_ = block + offsets[kFirstPixel];
        lastPixel_ = block + offsets[kLastPixel];
        int32_t* ownExtents = block + offsets[kOwnExtents];
        combined_ = block + offsets[kCombined];
        samplesAt_ = block + offsets[kSamplesAt];
        prefix_ = reinterpret_cast<uint32_t*>(block + offsets[kPrefix]);
        boundaryIndex_ = block + offsets[kBoundaryIndex];
        boundaryOffset_ = block + offsets[kBoundaryOffset];
        k_ = GetAxisRuns(side, diameter10, 10 * x0 - left10, columns_, columnIndex, columnCount, columnRuns);
        if (GetAxisRuns(side, diameter10, 10 * y0 - top10, rows, rowIndex_, rowCount_, rowRuns_) == 0) k_ = 0;
        if (k_ == 0) return true;  // nothing sampled: every row is empty

        // For each mask column, the first pixel column that samples it or
        // one to its right, and the last that samples it or one to its left:
        // a mask row's covered span becomes a span of pixel columns.
        for (int32_t i = 0; i < side; ++i) firstPixel_[i] = lastPixel_[i] = -1;
        for (int32_t p = 0; p < columns_; ++p) {
            for (int32_t j = 0; j < columnRuns[p]; ++j) {
                const int32_t i = columnIndex[p * 10 + j];
                if (firstPixel_[i] < 0) firstPixel_[i] = p;
                lastPixel_[i] = p;
            }
        }
        for (int32_t i = side - 1, next = columns_; i >= 0; --i) {
            if (firstPixel_[i] < 0) firstPixel_[i] = next;
            next = firstPixel_[i];
        }
        for (int32_t i = 0, previous = -1; i < side; ++i) {
            if (lastPixel_[i] < 0) lastPixel_[i] = previous;
            previous = lastPixel_[i];
        }
        // Three or more runs in a column: a pixel's sum is the difference of
        // the running sums over the row's samples at its two edges. The
        // samples before edge p are every sample of the mask columns below
        // index boundaryIndex_[p] and boundaryOffset_[p] of that column's.
        prefixed_ = k_ >= 3;
        if (prefixed_) {
            for (int32_t i = 0; i <= side; ++i) samplesAt_[i] = 0;
            for (int32_t p = 0; p < columns_; ++p)
                for (int32_t j = 0; j < columnRuns[p]; ++j)
                    samplesAt_[columnIndex[p * 10 + j]] += columnCount[p * 10 + j];
            int32_t* used = ownExtents;  // scratch here, reset below
            for (int32_t i = 0; i < side; ++i) used[i] = 0;
            // The first mask column at or after each edge (side past the
            // last), then the samples of it the pixels before the edge use.
            boundaryIndex_[columns_] = side;
            for (int32_t p = columns_ - 1; p >= 0; --p)
                boundaryIndex_[p] = columnRuns[p] > 0 ? columnIndex[p * 10] : boundaryIndex_[p + 1];
            for (int32_t p = 0; p <= columns_; ++p) {
                const int32_t at = boundaryIndex_[p];
                boundaryOffset_[p] = at < side ? used[at] : 0;
                if (p < columns_)
                    for (int32_t j = 0; j < columnRuns[p]; ++j)
                        used[columnIndex[p * 10 + j]] += columnCount[p * 10 + j];
            }
        }
        // The column runs in k_ slots per column, in place (slot p * k_ + j
        // never lies beyond p * 10 + j). Padding slots count 0 at the
        // column's last index, so every index read lies in the columns'
        // own range.
        for (int32_t p = 0; p < columns_; ++p) {
            const int32_t runs = columnRuns[p];
            const int32_t pad = runs > 0 ? columnIndex[p * 10 + runs - 1] : 0;
            for (int32_t j = 0; j < k_; ++j) {
                const bool used = j < runs;
                columnIndex[p * k_ + j] = used ? columnIndex[p * 10 + j] : pad;
                columnCount[p * k_ + j] = used ? columnCount[p * 10 + j] : 0;
            }
        }
        columnIndex_ = columnIndex;
        columnCount_ = columnCount;
        extents_ = extents;
        if (!extents_) {
            extents_ = ownExtents;
            for (int32_t i = 0; i < side; ++i) extents_[4 * i] = -2;
        }
        return true;
    }

    // Rotated sampling around (x10, y10) with the given cosine and sine.
    bool PrepareRotated(const uint16_t* mask, int32_t side, int32_t diameter10, int32_t x10, int32_t y10,
                        double cosine, double sine, int32_t x0, int32_t x1)
    {
        mask_ = mask;
        side_ = side;
        c_ = diameter10;
        y10_ = y10;
        columns_ = x1 - x0 + 1;
        rotated_ = true;
        cosine_ = cosine;
        sine_ = sine;
        const size_t samples = static_cast<size_t>(columns_) * 10;
        // Two doubles per column sample, px x cos and px x sin, then the row
        // of results.
        int32_t* block = scratch_.Reserve(samples * 4 + columns_);
        if (!block) return false;
        pxCos_ = reinterpret_cast<double*>(block);
        pxSin_ = pxCos_ + samples;
        line_ = reinterpret_cast<uint32_t*>(pxSin_ + samples);
        for (int32_t p = 0; p < columns_; ++p) {
            for (int32_t l = 0; l < 10; ++l) {
                const double px = static_cast<double>(10 * (x0 + p) + l - x10);
                pxCos_[p * 10 + l] = px * cosine;
                pxSin_[p * 10 + l] = px * sine;
            }
        }
        return true;
    }

    // A row of results for Row (index 0 = pixel x0).
    uint32_t* Line() const { return line_; }

    // Coverage of the row's pixels through finish (coverage to the value
    // kept) into out, written for out[first .. last]; the pixels outside
    // that span are uncovered. False when the whole row is uncovered.
    template <typename Finish>
    bool Row(int32_t y, uint32_t* out, int32_t& first, int32_t& last, const Finish& finish)
    {
        if (!rotated_) return UnrotatedRow(y, out, first, last, finish);
        if (!RotatedRow(y, out, first, last)) return false;
        for (int32_t p = first; p <= last; ++p) out[p] = finish(out[p]);
        return true;
    }
    bool Row(int32_t y, uint32_t* out, int32_t& first, int32_t& last) { return Row(y, out, first, last, CoverageOf()); }

private:
    // The span of mask row index that holds coverage (first > last: none),
    // found the first time a dab of this mask needs it.
    void Extent(int32_t index, int32_t& first, int32_t& last)
    {
        const int32_t* extent = MaskRowInfo(mask_, side_, extents_, index);
        first = extent[0];
        last = extent[1];
    }

    // combined[first .. last] = the weighted sum of the runs' mask rows
    // (may write up to 7 values further).
    void CombineRows(const int32_t* index, const int32_t* count, int32_t runs, int32_t first, int32_t last)
    {
        const uint16_t* rows[10];
        for (int32_t j = 0; j < runs; ++j) rows[j] = mask_ + static_cast<size_t>(index[j]) * side_;
        CombineMaskRows(rows, count, runs, first, last, combined_);
    }

    template <typename Finish>
    bool UnrotatedRow(int32_t y, uint32_t* out, int32_t& first, int32_t& last, const Finish& finish)
    {
        if (k_ == 0) return false;
        const int32_t r = y - y0_;
        const int32_t runs = rowRuns_[r];
        const int32_t* index = rowIndex_ + r * 10;
        const int32_t* count = rowCount_ + r * 10;
        // The mask span the row's runs cover, and the pixels that see it.
        int32_t lo = side_, hi = -1;
        for (int32_t j = 0; j < runs; ++j) {
            int32_t a, b;
            Extent(index[j], a, b);
            if (a > b) continue;
            if (a < lo) lo = a;
            if (b > hi) hi = b;
        }
        if (lo > hi) return false;
        first = firstPixel_[lo];
        last = lastPixel_[hi];
        if (first > last) return false;
        CombineRows(index, count, runs, lo, hi);
        if (prefixed_) {
            // Running sums (modulo 2^32: their differences are exact) from
            // the span's left edge to its right edge.
            const int32_t from = boundaryIndex_[first], to = boundaryIndex_[last + 1];
            for (int32_t i = from; i < lo && i <= to; ++i) combined_[i] = 0;
            for (int32_t i = hi + 1 > from ? hi + 1 : from; i <= to; ++i) combined_[i] = 0;
            uint32_t running = 0;
            for (int32_t i = from; i < to; ++i) {
                prefix_[i] = running;
                running += static_cast<uint32_t>(samplesAt_[i]) * static_cast<uint32_t>(combined_[i]);
            }
            prefix_[to] = running;
            uint32_t left = prefix_[from] + static_cast<uint32_t>(boundaryOffset_[first]) *
                                                static_cast<uint32_t>(combined_[from]);
            for (int32_t p = first; p <= last; ++p) {
                const int32_t at = boundaryIndex_[p + 1];
                const uint32_t right =
                    prefix_[at] + static_cast<uint32_t>(boundaryOffset_[p + 1]) * static_cast<uint32_t>(combined_[at]);
                out[p] = finish((right - left) / 100u);
                left = right;
            }
            return true;
        }
        // The span's pixels read mask columns from their first index to
        // their last; outside lo..hi the combined row is 0.
        const int32_t readFirst = columnIndex_[first * k_], readLast = columnIndex_[last * k_ + k_ - 1];
        for (int32_t i = readFirst; i < lo; ++i) combined_[i] = 0;
        for (int32_t i = hi + 1; i <= readLast; ++i) combined_[i] = 0;
        switch (k_) {
        case 1: SumColumnRuns<1>(combined_, columnIndex_, columnCount_, first, last, out, finish); break;
        case 2: SumColumnRuns<2>(combined_, columnIndex_, columnCount_, first, last, out, finish); break;
        case 3: SumColumnRuns<3>(combined_, columnIndex_, columnCount_, first, last, out, finish); break;
        case 4: SumColumnRuns<4>(combined_, columnIndex_, columnCount_, first, last, out, finish); break;
        default: SumColumnRunsAny(combined_, columnIndex_, columnCount_, k_, first, last, out, finish); break;
        }
        return true;
    }

    bool RotatedRow(int32_t y, uint32_t* out, int32_t& first, int32_t& last)
    {
        first = 0;
        last = columns_ - 1;
        const double c = static_cast<double>(c_);
        const double d = static_cast<double>(side_);
        const double half = static_cast<double>(side_ / 2);
        double pyCos[10], pySin[10];
        for (int32_t k = 0; k < 10; ++k) {
            const double py = static_cast<double>(10 * y + k - y10_);
            pyCos[k] = py * cosine_;
            pySin[k] = py * sine_;
        }
        for (int32_t p = 0; p < columns_; ++p) {
            uint32_t sum = 0;
            for (int32_t k = 0; k < 10; ++k) {
                for (int32_t l = 0; l < 10; ++l) {
                    const double u = ((pxCos_[p * 10 + l] + pySin[k]) / c + 0.5) * d;
                    const double v = ((pyCos[k] - pxSin_[p * 10 + l]) / c + 0.5) * d;
                    // Index rounding as the stamp has always done it: half
                    // up from the mask's middle on, half down before it.
                    const int32_t column = static_cast<int32_t>(u >= half ? u + 0.5 : u - 0.5);
                    const int32_t row = static_cast<int32_t>(v >= half ? v + 0.5 : v - 0.5);
                    if (column < 0 || column >= side_ || row < 0 || row >= side_) continue;
                    sum += mask_[static_cast<size_t>(row) * side_ + column];
                }
            }
            out[p] = sum / 100u;
        }
        return true;
    }

    DabScratch<48 * 1024> scratch_;
    uint32_t* line_ = nullptr;
    const uint16_t* mask_ = nullptr;
    int32_t side_ = 0;
    int32_t columns_ = 0;
    bool rotated_ = false;
    // Unrotated sampling.
    int32_t y0_ = 0;
    int32_t k_ = 0;                   // runs per pixel column (padded); 0: nothing sampled
    int32_t* columnIndex_ = nullptr;  // per pixel column, k_ slots: mask column
    int32_t* columnCount_ = nullptr;  // and its sample count (0 = padding)
    int32_t* rowIndex_ = nullptr;     // per pixel row, 10 slots: mask row of each run
    int32_t* rowCount_ = nullptr;     // samples in it
    int32_t* rowRuns_ = nullptr;      // runs per pixel row
    int32_t* firstPixel_ = nullptr;   // per mask column: first pixel column at or right of it
    int32_t* lastPixel_ = nullptr;    // per mask column: last pixel column at or left of it
    int32_t* extents_ = nullptr;      // per mask row: MaskRowInfo's four values, -2 = not looked at yet
    int32_t* combined_ = nullptr;     // the current pixel row's combined mask row (side + 8)
    bool prefixed_ = false;           // columns summed through running sums
    int32_t* samplesAt_ = nullptr;    // per mask column: samples of the row that read it
    uint32_t* prefix_ = nullptr;      // running sums of the current row (side + 1)
    int32_t* boundaryIndex_ = nullptr;   // per pixel edge (columns + 1): the mask column there
    int32_t* boundaryOffset_ = nullptr;  // and how many of its samples lie before the edge
    // Rotated sampling.
    int32_t c_ = 1;
    int32_t y10_ = 0;
    double cosine_ = 1.0;
    double sine_ = 0.0;
    double* pxCos_ = nullptr;
    double* pxSin_ = nullptr;
};

// ---------------------------------------------------------------------------
// The unrotated dab of a mask no larger in pixels than the dab in tenths
//
// Then every mask index one pixel's ten samples read covers at least one
// sample, so the indices of a pixel are consecutive: pixel p of an axis
// reads indices base[p] .. base[p] + k - 1 with weight[p k + m] samples
// each (padding weights 0). An axis's sampling depends only on the mask
// side, the diameter and the sub-pixel phase of the box's corner, so it is
// kept per (diameter, phase) across dabs (DabCoverageCache::Axis): a
// stroke whose size follows the pen meets the same few diameters again and
// again. A row's coverage is then found as in ScaledCoverage (the row's
// mask rows combined, each pixel the weighted sum of its columns), but only
// for the pixels at the dab's rim: pixels whose 100 samples all read full
// coverage (the inner disc of a soft mask) are known without a sum.
struct AxisTable {
    int32_t side = 0;         // key: the mask side, the diameter in tenths, the corner's phase (0..9)
    int32_t diameter10 = -1;
    int32_t phase = -1;
    int32_t pixels = 0;       // box pixels along the axis
    int32_t k = 0;            // index slots per pixel; 0: no pixel reads the mask
    int32_t fullFirst = 0;    // the pixels whose ten samples all lie in the mask
    int32_t fullLast = -1;
    int32_t* base = nullptr;        // [pixels] first index a pixel reads
    int32_t* weight = nullptr;      // [pixels * k] samples of base + m
    int32_t* firstPixel = nullptr;  // [side] first pixel reading index i or one after it (pixels: none)
    int32_t* lastPixel = nullptr;   // [side] last pixel reading index i or one before it (-1: none)
    int32_t* innerFirst = nullptr;  // [side] first of fullFirst..fullLast reading no index before i
    int32_t* innerLast = nullptr;   // [side] last of fullFirst..fullLast reading no index after i
    void* block = nullptr;          // owned memory of the arrays
    size_t capacity = 0;            // its bytes

    AxisTable() {}
    ~AxisTable() { free(block); }
    AxisTable(const AxisTable&) = delete;
    AxisTable& operator=(const AxisTable&) = delete;

    size_t Bytes() const { return capacity; }

    // Samples the axis for the key; runs is scratch for GetAxisRuns (at
    // least 21 x pixels values). False when memory runs out or the mask is
    // larger than the dab allows (the caller then samples as
    // ScaledCoverage does); the table is then empty.
    bool Make(int32_t maskSide, int32_t c, int32_t corner, int32_t* runs)
    {
        diameter10 = -1;
        side = maskSide;
        phase = corner;
        pixels = FloorDiv10(c + corner - 1) + 1;
        if (maskSide > c) return false;
        int32_t* index = runs + pixels;
        int32_t* count = index + static_cast<size_t>(pixels) * 10;
        k = GetAxisRuns(maskSide, c, -corner, pixels, index, count, runs);
        const size_t values = static_cast<size_t>(pixels) * (1 + k) + static_cast<size_t>(maskSide) * 4;
        if (values * sizeof(int32_t) > capacity) {
            void* more = malloc(values * sizeof(int32_t));
            if (!more) return false;
            free(block);
            block = more;
            capacity = values * sizeof(int32_t);
        }
        base = static_cast<int32_t*>(block);
        weight = base + pixels;
        firstPixel = weight + static_cast<size_t>(pixels) * k;
        lastPixel = firstPixel + maskSide;
        innerFirst = lastPixel + maskSide;
        innerLast = innerFirst + maskSide;
        // The pixels that read the mask come first (the samples grow from
        // the box's edge on); each pixel's indices follow one another.
        int32_t reading = 0;
        fullFirst = 0;
        fullLast = -1;
        for (int32_t p = 0; p < pixels; ++p) {
            const int32_t r = runs[p];
            const int32_t* pixelIndex = index + static_cast<size_t>(p) * 10;
            const int32_t* pixelCount = count + static_cast<size_t>(p) * 10;
            int32_t total = 0;
            for (int32_t m = 0; m < r; ++m) {
                if (pixelIndex[m] != pixelIndex[0] + m) return false;
                total += pixelCount[m];
            }
            if (r > 0 && reading != p) return false;
            if (r > 0) reading = p + 1;
            base[p] = r > 0 ? pixelIndex[0] : 0;
            for (int32_t m = 0; m < k; ++m) weight[static_cast<size_t>(p) * k + m] = m < r ? pixelCount[m] : 0;
            runs[p] = r > 0 ? pixelIndex[0] + r - 1 : -1;  // the last index read, from here on
            if (total == 10) {
                if (fullLast < 0) fullFirst = p;
                else if (fullLast != p - 1) return false;
                fullLast = p;
            }
        }
        const int32_t* lastRead = runs;
        for (int32_t i = 0, p = 0; i < maskSide; ++i) {
            while (p < reading && lastRead[p] < i) ++p;
            firstPixel[i] = p < reading ? p : pixels;
        }
        for (int32_t i = 0, p = -1; i < maskSide; ++i) {
            while (p + 1 < reading && base[p + 1] <= i) ++p;
            lastPixel[i] = p;
        }
        for (int32_t i = 0, p = fullFirst; i < maskSide; ++i) {
            while (p <= fullLast && base[p] < i) ++p;
            innerFirst[i] = p;
        }
        for (int32_t i = 0, p = fullFirst - 1; i < maskSide; ++i) {
            while (p + 1 <= fullLast && lastRead[p + 1] <= i) ++p;
            innerLast[i] = p;
        }
        diameter10 = c;
        return true;
    }
};

// Sum of the K weighted columns of pixels from..to of a combined row,
// through finish, into out[p - offset] (K 1 to 4, written out: the
// compiler does not unroll every count).
template <int K, typename Finish>
inline void SumConsecutive(const int32_t* combined, const int32_t* base, const int32_t* weight, int32_t from,
                           int32_t to, uint32_t* out, int32_t offset, const Finish& finish)
{
    static_assert(K >= 1 && K <= 4, "1 to 4 slots");
    const int32_t* w = weight + static_cast<size_t>(from) * K;
    for (int32_t p = from; p <= to; ++p, w += K) {
        const int32_t* column = combined + base[p];
        int32_t sum = w[0] * column[0];
        if (K > 1) sum += w[1] * column[1];
        if (K > 2) sum += w[2] * column[2];
        if (K > 3) sum += w[3] * column[3];
        out[p - offset] = finish(static_cast<uint32_t>(sum) / 100u);
    }
}

template <typename Finish>
inline void SumConsecutiveAny(const int32_t* combined, const int32_t* base, const int32_t* weight, int32_t k,
                              int32_t from, int32_t to, uint32_t* out, int32_t offset, const Finish& finish)
{
    for (int32_t p = from; p <= to; ++p) {
        const int32_t* column = combined + base[p];
        const int32_t* w = weight + static_cast<size_t>(p) * k;
        int32_t sum = 0;
        for (int32_t m = 0; m < k; ++m) sum += w[m] * column[m];
        out[p - offset] = finish(static_cast<uint32_t>(sum) / 100u);
    }
}

// One unrotated dab sampled through two axis tables.
struct ConsecutiveSampler {
    const uint16_t* mask;
    int32_t side;
    int32_t* rowInfo;        // MaskRowInfo of the mask, kept across dabs
    const AxisTable* x;
    const AxisTable* y;
    int32_t* combined;       // side + k + 8 values, all of them defined

    // Coverage of box row r over box pixels clipFirst..clipLast through
    // finish into out[p - clipFirst]; first and last (also relative to
    // clipFirst) bound what was written. False when the row is uncovered.
    template <typename Finish>
    bool Row(int32_t r, int32_t clipFirst, int32_t clipLast, uint32_t* out, int32_t& first, int32_t& last,
             const Finish& finish) const
    {
        const AxisTable& X = *x;
        const AxisTable& Y = *y;
        if (X.k == 0 || Y.k == 0) return false;
        const int32_t* rowWeight = Y.weight + static_cast<size_t>(r) * Y.k;
        const int32_t rowBase = Y.base[r];
        const uint16_t* rows[10];
        int32_t weights[10];
        int32_t n = 0;
        int32_t lo = side, hi = -1, fullLo = 0, fullHi = side - 1;
        for (int32_t m = 0; m < Y.k; ++m) {
            if (rowWeight[m] == 0) continue;
            const int32_t index = rowBase + m;
            const int32_t* info = MaskRowInfo(mask, side, rowInfo, index);
            if (info[0] <= info[1]) {
                if (info[0] < lo) lo = info[0];
                if (info[1] > hi) hi = info[1];
            }
            if (info[2] > fullLo) fullLo = info[2];
            if (info[3] < fullHi) fullHi = info[3];
            rows[n] = mask + static_cast<size_t>(index) * side;
            weights[n] = rowWeight[m];
            ++n;
        }
        if (lo > hi) return false;
        int32_t from = X.firstPixel[lo], to = X.lastPixel[hi];
        if (from < clipFirst) from = clipFirst;
        if (to > clipLast) to = clipLast;
        if (from > to) return false;
        // The pixels in full coverage: fullFrom..fullTo (empty: to + 1, to).
        int32_t fullFrom = to + 1, fullTo = to;
        if (r >= Y.fullFirst && r <= Y.fullLast && fullLo <= fullHi) {
            const int32_t a = X.innerFirst[fullLo] > from ? X.innerFirst[fullLo] : from;
            const int32_t b = X.innerLast[fullHi] < to ? X.innerLast[fullHi] : to;
            if (a <= b) {
                fullFrom = a;
                fullTo = b;
            }
        }
        if (from < fullFrom) Rim(rows, weights, n, from, fullFrom - 1, out, clipFirst, finish);
        if (fullFrom <= fullTo) {
            const uint32_t full = finish(static_cast<uint32_t>(kChannelFull));
            for (int32_t p = fullFrom; p <= fullTo; ++p) out[p - clipFirst] = full;
        }
        if (fullTo < to && fullTo >= fullFrom) Rim(rows, weights, n, fullTo + 1, to, out, clipFirst, finish);
        first = from - clipFirst;
        last = to - clipFirst;
        return true;
    }

private:
    // Pixels from..to summed from the combined mask rows.
    template <typename Finish>
    void Rim(const uint16_t* const* rows, const int32_t* weights, int32_t n, int32_t from, int32_t to, uint32_t* out,
             int32_t offset, const Finish& finish) const
    {
        const AxisTable& X = *x;
        const int32_t k = X.k;
        const int32_t columnFirst = X.base[from];
        int32_t columnLast = X.base[to] + k - 1;
        if (columnLast > side - 1) columnLast = side - 1;
        CombineMaskRows(rows, weights, n, columnFirst, columnLast, combined);
        switch (k) {
        case 1: SumConsecutive<1>(combined, X.base, X.weight, from, to, out, offset, finish); break;
        case 2: SumConsecutive<2>(combined, X.base, X.weight, from, to, out, offset, finish); break;
        case 3: SumConsecutive<3>(combined, X.base, X.weight, from, to, out, offset, finish); break;
        case 4: SumConsecutive<4>(combined, X.base, X.weight, from, to, out, offset, finish); break;
        default: SumConsecutiveAny(combined, X.base, X.weight, k, from, to, out, offset, finish); break;
        }
    }
};

} // namespace

// What a tip keeps across scaled dabs.
//
// The coverage of whole unrotated dab boxes for one diameter, one entry
// per sub-pixel phase of the box's corner (the tenths of left10 and top10):
// a dab of the same diameter and phase has the same coverage, wherever it
// lies and however the buffer clips it. Each entry holds, for every row of
// the box, its covered span and the span's coverage (at most 65280, so 16
// bits). A new diameter makes every entry stale (their memory is reused).
// Entries are made while their total stays within the budget (enough for
// every phase of a 200-pixel soft dab); beyond it dabs are sampled as they
// come.
//
// Besides: the axis tables of recent (diameter, phase) pairs, one slot per
// pair of a hash (a stroke of changing size meets a few hundred pairs; the
// tables of a 200-pixel dab take some 7 KB each, and they are kept while
// their total stays within kAxisBudget), what is known of the mask's rows,
// and the combined row of the consecutive sampler.
class DabCoverageCache {
public:
    static const size_t kBudget = 8u << 20;
    static const size_t kAxisBudget = 8u << 20;
    static const int32_t kAxisSlots = 2048;

    struct Entry {
        int32_t columns = 0;
        int32_t rows = 0;
        uint32_t generation = 0;  // valid while it equals the cache's
        size_t capacity = 0;      // bytes of block
        void* block = nullptr;    // per row first, last, offset (int32), then the spans' coverage (uint16)
        const int32_t* Rows() const { return static_cast<const int32_t*>(block); }
        const uint16_t* Coverage() const { return reinterpret_cast<const uint16_t*>(Rows() + 3 * rows); }
    };

    DabCoverageCache() {}
    ~DabCoverageCache()
    {
        for (Entry& e : entries_) free(e.block);
        free(work_);
        free(extents_);
        free(runs_);
        free(combined_);
    }
    DabCoverageCache(const DabCoverageCache&) = delete;
    DabCoverageCache& operator=(const DabCoverageCache&) = delete;

    // What is known of the mask's rows (MaskRowInfo), found as dabs need
    // it; null when memory runs out.
    int32_t* Extents(const uint16_t* mask, int32_t side)
    {
        if (mask != extentMask_ || side != extentSide_) {
            free(extents_);
            extents_ = static_cast<int32_t*>(malloc(static_cast<size_t>(side) * 4 * sizeof(int32_t)));
            extentMask_ = extents_ ? mask : nullptr;
            extentSide_ = extents_ ? side : 0;
            for (int32_t i = 0; extents_ && i < side; ++i) extents_[4 * i] = -2;
        }
        return extents_;
    }

    // The consecutive sampler of an unrotated dab box of the given diameter
    // whose corner lies at (left10, top10); false when the mask is larger
    // than the dab allows or memory runs out (the dab is then sampled by
    // ScaledCoverage). Valid until the next call.
    bool Consecutive(const uint16_t* mask, int32_t side, int32_t diameter10, int32_t left10, int32_t top10,
                     ConsecutiveSampler& sampler)
    {
        if (side > diameter10) return false;
        const int32_t phaseX = left10 - 10 * FloorDiv10(left10), phaseY = top10 - 10 * FloorDiv10(top10);
        sampler.mask = mask;
        sampler.side = side;
        sampler.rowInfo = Extents(mask, side);
        sampler.x = Axis(side, diameter10, phaseX, 0);
        sampler.y = Axis(side, diameter10, phaseY, 1);
        if (!sampler.rowInfo || !sampler.x || !sampler.y) return false;
        const size_t values = static_cast<size_t>(side) + static_cast<size_t>(sampler.x->k) + 16;
        if (values > combinedValues_) {
            int32_t* more = static_cast<int32_t*>(calloc(values, sizeof(int32_t)));
            if (!more) return false;
            free(combined_);
            combined_ = more;
            combinedValues_ = values;
        }
        sampler.combined = combined_;
        return true;
    }

    // The entry for a dab box of the given diameter whose corner lies at
    // (left10, top10), sampled now when it is not there; null when memory
    // or the budget says no, and for the first dab of a new diameter (a
    // stroke whose size changes from dab to dab gains nothing here).
    const Entry* Get(const uint16_t* mask, int32_t side, int32_t diameter10, int32_t left10, int32_t top10)
    {
        if (diameter10 != diameter10_ || mask != mask_ || side != side_) {
            if (++generation_ == 0) {
                // Wrapped round: no old entry may pass for a new one.
                for (Entry& stale : entries_) stale.generation = 0;
                generation_ = 1;
            }
            diameter10_ = diameter10;
            mask_ = mask;
            side_ = side;
            return nullptr;
        }
        const int32_t phaseX = left10 - 10 * FloorDiv10(left10), phaseY = top10 - 10 * FloorDiv10(top10);
        Entry& e = entries_[phaseX * 10 + phaseY];
        if (e.generation == generation_) return &e;

        // The unclipped box in pixels, from a corner at phase (phaseX,
        // phaseY): its rows' spans and coverage, then packed into the entry.
        const int32_t x1 = FloorDiv10(diameter10 + phaseX - 1), y1 = FloorDiv10(diameter10 + phaseY - 1);
        const int32_t columns = x1 + 1, rows = y1 + 1;
        const size_t workBytes = static_cast<size_t>(rows) * 3 * sizeof(int32_t) +
                                 static_cast<size_t>(rows) * columns * sizeof(uint16_t) +
                                 static_cast<size_t>(columns) * sizeof(uint32_t);
        if (workBytes > workCapacity_) {
            void* work = malloc(workBytes);
            if (!work) return nullptr;
            free(work_);
            work_ = work;
            workCapacity_ = workBytes;
        }
        int32_t* spans = static_cast<int32_t*>(work_);
        uint32_t* line = reinterpret_cast<uint32_t*>(spans + static_cast<size_t>(rows) * 3);
        uint16_t* box = reinterpret_cast<uint16_t*>(line + columns);
        int32_t covered = 0;
        // One row's span and coverage into the work block.
        auto keep = [&](int32_t r, bool any, int32_t first, int32_t last) {
            if (!any) {
                first = 0;
                last = -1;
            }
            spans[3 * r] = first;
            spans[3 * r + 1] = last;
            spans[3 * r + 2] = covered;
            for (int32_t p = first; p <= last; ++p) box[covered + p - first] = static_cast<uint16_t>(line[p]);
            covered += last - first + 1;
        };
        ConsecutiveSampler consecutive;
        if (Consecutive(mask, side, diameter10, left10, top10, consecutive)) {
            for (int32_t r = 0; r < rows; ++r) {
                int32_t first, last;
                const bool any = consecutive.Row(r, 0, x1, line, first, last, CoverageOf());
                keep(r, any, first, last);
            }
        } else {
            ScaledCoverage sampler;
            if (!sampler.PrepareUnrotated(mask, side, diameter10, phaseX, phaseY, 0, x1, 0, y1, Extents(mask, side)))
                return nullptr;
            for (int32_t r = 0; r < rows; ++r) {
                int32_t first, last;
                const bool any = sampler.Row(r, line, first, last);
                keep(r, any, first, last);
            }
        }
        const size_t spanBytes = static_cast<size_t>(rows) * 3 * sizeof(int32_t);
        const size_t bytes = spanBytes + static_cast<size_t>(covered) * sizeof(uint16_t);
        if (!Reserve(e, bytes)) return nullptr;
        memcpy(e.block, spans, spanBytes);
        memcpy(static_cast<uint8_t*>(e.block) + spanBytes, box, static_cast<size_t>(covered) * sizeof(uint16_t));
        e.columns = columns;
        e.rows = rows;
        e.generation = generation_;
        return &e;
    }

private:
    // Memory for the entry within the budget.
    bool Reserve(Entry& e, size_t bytes)
    {
        if (bytes <= e.capacity) return true;
        if (bytes_ - e.capacity + bytes > kBudget) return false;
        void* block = malloc(bytes);
        if (!block) return false;
        free(e.block);
        bytes_ = bytes_ - e.capacity + bytes;
        e.block = block;
        e.capacity = bytes;
        return true;
    }

    // The axis table of the key, made now when its slot holds another; a
    // table that would take the slots past their budget is made in the
    // spare of its axis (which: 0 columns, 1 rows) instead. Null when the
    // table cannot be had.
    const AxisTable* Axis(int32_t side, int32_t diameter10, int32_t phase, int32_t which)
    {
        AxisTable& slot = axes_[(static_cast<uint32_t>(diameter10) * 10u + static_cast<uint32_t>(phase)) %
                                static_cast<uint32_t>(kAxisSlots)];
        if (slot.diameter10 == diameter10 && slot.phase == phase && slot.side == side) return &slot;
        const int32_t pixels = FloorDiv10(diameter10 + phase - 1) + 1;
        const size_t runValues = static_cast<size_t>(pixels) * 21;
        if (runValues > runValues_) {
            int32_t* more = static_cast<int32_t*>(malloc(runValues * sizeof(int32_t)));
            if (!more) return nullptr;
            free(runs_);
            runs_ = more;
            runValues_ = runValues;
        }
        const size_t need = (static_cast<size_t>(pixels) * 5 + static_cast<size_t>(side) * 4) * sizeof(int32_t);
        AxisTable* table = &slot;
        if (need > slot.Bytes() && axisBytes_ - slot.Bytes() + need > kAxisBudget) table = &spare_[which];
        const size_t before = table->Bytes();
        const bool made = table->Make(side, diameter10, phase, runs_);
        if (table != &spare_[which]) axisBytes_ = axisBytes_ - before + table->Bytes();
        return made ? table : nullptr;
    }

    Entry entries_[100];
    uint32_t generation_ = 1;
    int32_t diameter10_ = -1;
    const uint16_t* mask_ = nullptr;
    int32_t side_ = 0;
    size_t bytes_ = 0;
    void* work_ = nullptr;  // one box's spans and coverage before packing
    size_t workCapacity_ = 0;
    int32_t* extents_ = nullptr;
    const uint16_t* extentMask_ = nullptr;
    int32_t extentSide_ = 0;
    AxisTable axes_[kAxisSlots];
    AxisTable spare_[2];
    size_t axisBytes_ = 0;
    int32_t* runs_ = nullptr;  // GetAxisRuns's scratch for a new table
    size_t runValues_ = 0;
    int32_t* combined_ = nullptr;  // the consecutive sampler's combined row
    size_t combinedValues_ = 0;
};

// ---------------------------------------------------------------------------
// The shape cache of a tip

void BrushTip::ForgetCoverage()
{
    delete coverage_;
    coverage_ = nullptr;
}

// ---------------------------------------------------------------------------
// Stamps

void BrushTip::StampDab(TQColor64* buffer, int32_t width, int32_t height, int32_t x, int32_t y, uint32_t colour,
                        int32_t dabDensity, bool blendOver, VMRect* touched, VMRect* workArea,
                        DabFilter* filter) const
{
    if (!buffer || !mask || maskSide <= 0) return;
    const int32_t side = maskSide;
    const int32_t maskLeft = x - side / 2, maskTop = y - side / 2;
    int32_t left = maskLeft, top = maskTop, right = maskLeft + side - 1, bottom = maskTop + side - 1;
    if (!ClipRange(left, top, right, bottom, width, height)) return;
    if (!BeginDab(buffer, width, height, left, top, right, bottom, touched, workArea, filter)) return;

    const int32_t d = ClampDensity(dabDensity);
    TQColor64 dab;
    dab.r = static_cast<uint16_t>(((colour >> 16) & 0xFF) << 8);
    dab.g = static_cast<uint16_t>(((colour >> 8) & 0xFF) << 8);
    dab.b = static_cast<uint16_t>((colour & 0xFF) << 8);
    for (int32_t py = top; py <= bottom; ++py) {
        const uint16_t* source = mask + static_cast<size_t>(py - maskTop) * side;
        TQColor64* row = buffer + static_cast<size_t>(py) * width;
        for (int32_t px = left; px <= right; ++px) {
            const uint32_t coverage = source[px - maskLeft];
            if (coverage == 0) continue;
            TQColor64 pixel = dab;
            pixel.a = static_cast<uint16_t>(DabAlpha(d, coverage));
            if (filter && !filter->FilterDabPixel(px, py, pixel)) continue;
            BlendDabPixel(row[px], pixel, blendOver);
        }
    }
}

void BrushTip::StampDabScaled(TQColor64* buffer, int32_t width, int32_t height, int32_t x10, int32_t y10,
                              int32_t diameter10, uint32_t colour, int32_t dabDensity, int32_t dabAngle,
                              bool blendOver, VMRect* touched, VMRect* workArea, DabFilter* filter) const
{
    if (!buffer || !mask || maskSide <= 0 || diameter10 <= 0) return;
    const int32_t c = diameter10;
    const bool rotated = dabAngle != 0;
    double cosine = 1.0, sine = 0.0;
    int32_t box = c;
    if (rotated) {
        const double radians = (dabAngle % 360) * kDegreesToRadians;
        cosine = cos(radians);
        sine = sin(radians);
        box = static_cast<int32_t>((fabs(cosine) + fabs(sine)) * c + 0.5);
    }
    const int32_t left10 = x10 - box / 2, top10 = y10 - box / 2;
    int32_t left = FloorDiv10(left10), top = FloorDiv10(top10);
    int32_t right = FloorDiv10(box + left10 - 1), bottom = FloorDiv10(box + top10 - 1);
    if (!ClipRange(left, top, right, bottom, width, height)) return;
    if (!BeginDab(buffer, width, height, left, top, right, bottom, touched, workArea, filter)) return;

    // The coverage rows: from the shape cache (unrotated dabs), else
    // sampled for this dab alone, through the kept axis tables where the
    // mask allows (unrotated dabs), else by ScaledCoverage.
    const DabCoverageCache::Entry* cached = nullptr;
    if (!rotated) {
        if (!coverage_) coverage_ = new (std::nothrow) DabCoverageCache();
        if (coverage_) cached = coverage_->Get(mask, maskSide, c, left10, top10);
    }
    const int32_t columns = right - left + 1;
    // Two rows of alphas: each row is blended after the next one is sampled,
    // so that the blend's wide reads meet alphas already written out rather
    // than still on their way from the sampler's one-value stores.
    DabScratch<8 * 1024> lineScratch;
    uint32_t* const lines = reinterpret_cast<uint32_t*>(lineScratch.Reserve(static_cast<size_t>(columns) * 2));
    if (!lines) return;
    uint32_t* line = lines;
    ScaledCoverage sampler;
    ConsecutiveSampler consecutive;
    bool isConsecutive = false;
    if (!cached && !rotated && coverage_)
        isConsecutive = coverage_->Consecutive(mask, maskSide, c, left10, top10, consecutive);
    if (!cached && !isConsecutive) {
        const bool prepared = rotated
                                  ? sampler.PrepareRotated(mask, maskSide, c, x10, y10, cosine, sine, left, right)
                                  : sampler.PrepareUnrotated(mask, maskSide, c, left10, top10, left, right, top, bottom,
                                                             coverage_ ? coverage_->Extents(mask, maskSide) : nullptr);
        if (!prepared) return;
    }
    // The cached box starts at the unclipped corner.
    const int32_t boxLeft = FloorDiv10(left10), boxTop = FloorDiv10(top10);
    const int32_t shift = left - boxLeft;

    TQColor64 dab;
    dab.r = static_cast<uint16_t>(((colour >> 16) & 0xFF) << 8);
    dab.g = static_cast<uint16_t>(((colour >> 8) & 0xFF) << 8);
    dab.b = static_cast<uint16_t>((colour & 0xFF) << 8);
    const AlphaRule rule = {static_cast<uint32_t>(ClampDensity(dabDensity)), !softEdge};
    const AlphaOf<false> softAlpha = {rule.density};
    const AlphaOf<true> hardAlpha = {rule.density};

    // One row's coverage into line (index 0 = pixel left), through finish.
    auto coverageRow = [&](int32_t py, int32_t& first, int32_t& last, auto finish) {
        if (isConsecutive) return consecutive.Row(py - boxTop, shift, shift + columns - 1, line, first, last, finish);
        if (!cached) return sampler.Row(py, line, first, last, finish);
        const int32_t* row = cached->Rows() + 3 * (py - boxTop);
        first = row[0] > shift ? row[0] : shift;
        last = row[1] < shift + columns - 1 ? row[1] : shift + columns - 1;
        if (first > last) return false;
        const uint16_t* rowCoverage = cached->Coverage() + row[2];
        for (int32_t p = first; p <= last; ++p) line[p - shift] = finish(rowCoverage[p - row[0]]);
        first -= shift;
        last -= shift;
        return true;
    };

    // The row sampled last and not blended yet.
    struct Pending {
        const uint32_t* alphas = nullptr;
        int32_t py = 0, first = 0, last = -1;
    } pending;
    auto blendPending = [&]() {
        if (!pending.alphas) return;
        BlendLine(buffer + static_cast<size_t>(pending.py) * width + left + pending.first,
                  pending.alphas + pending.first, pending.last - pending.first + 1, dab, blendOver, filter,
                  left + pending.first, pending.py);
        pending.alphas = nullptr;
    };
    // Row py, sampled into line, is ready: the one before goes in, this one
    // waits, and the next row is sampled into the other line.
    auto rowDone = [&](int32_t py, int32_t first, int32_t last) {
        // Buffer rows lie a whole canvas width apart and so share the
        // first-level cache's sets: the row is fetched while the one before
        // is blended and the next one sampled.
        const TQColor64* pixels = buffer + static_cast<size_t>(py) * width + left;
        for (int32_t p = first; p <= last; p += 8) __builtin_prefetch(pixels + p, 1);
        __builtin_prefetch(pixels + last, 1);
        blendPending();
        pending.alphas = line;
        pending.py = py;
        pending.first = first;
        pending.last = last;
        line = line == lines ? lines + columns : lines;
    };

    const uint8_t* textureRows = TextureRows(texture);
    if (!textureRows) {
        for (int32_t py = top; py <= bottom; ++py) {
            int32_t first, last;
            const bool covered =
                rule.hard ? coverageRow(py, first, last, hardAlpha) : coverageRow(py, first, last, softAlpha);
            if (covered) rowDone(py, first, last);
        }
        blendPending();
    } else {
        // Texture: anchored to the canvas origin, or sampled through the
        // dab's rotation and the texture scale.
        const bool transformTexture = rotated || textureScale != 0;
        double v = 0.0, w = 0.0;
        if (transformTexture) {
            double factor = 1.0;
            if (textureScale > 0) factor = 100.0 / (textureScale + 100);
            if (textureScale < 0) factor = (100 - textureScale) / 100.0;
            v = factor * cosine;
            w = factor * sine;
        }
        const int32_t tw = texture->width, th = texture->height;
        for (int32_t py = top; py <= bottom; ++py) {
            int32_t first, last;
            if (!coverageRow(py, first, last, CoverageOf())) continue;
            // Coverage through the texture to alpha in place (0: not
            // covered), then the blend.
            for (int32_t p = first; p <= last; ++p) {
                uint32_t coverage = line[p];
                if (coverage == 0) continue;
                const int32_t px = left + p;
                if (!transformTexture) {
                    coverage = (255 - Texel(texture, px % tw, py % th)) * coverage / 255;
                } else {
                    int32_t sum = 0;
                    for (int32_t k = 0; k < 10; ++k) {
                        const double ty = py + k / 10.0;
                        for (int32_t l = 0; l < 10; ++l) {
                            const double tx = px + l / 10.0;
                            const int32_t column = WrapIndex(static_cast<int32_t>(tx * v + ty * w), tw);
                            const int32_t textureRow = WrapIndex(static_cast<int32_t>(ty * v - tx * w), th);
                            sum += 255 - Texel(texture, column, textureRow);
                        }
                    }
                    coverage = static_cast<uint32_t>(static_cast<uint64_t>(coverage) * sum / 25500);
                }
                line[p] = rule.hard ? hardAlpha(coverage) : softAlpha(coverage);
            }
            rowDone(py, first, last);
        }
        blendPending();
    }
}

// ---------------------------------------------------------------------------
// The scaled preview

void BrushTip::DrawPreviewScaled(uint32_t* pixels, int32_t width, int32_t height, int32_t cx10, int32_t cy10,
                                 int32_t size10) const
{
    if (!pixels || !mask || maskSide <= 0 || size10 <= 0) return;
    const int32_t left10 = cx10 - size10 / 2, top10 = cy10 - size10 / 2;
    int32_t left = FloorDiv10(left10), top = FloorDiv10(top10);
    int32_t right = FloorDiv10(size10 + left10 - 1), bottom = FloorDiv10(size10 + top10 - 1);
    if (!ClipRange(left, top, right, bottom, width, height)) return;
    ScaledCoverage sampler;
    if (!sampler.PrepareUnrotated(mask, maskSide, size10, left10, top10, left, right, top, bottom)) return;
    uint32_t* line = sampler.Line();
    const uint8_t* textureRows = TextureRows(texture);
    for (int32_t y = top; y <= bottom; ++y) {
        int32_t first, last;
        if (!sampler.Row(y, line, first, last)) continue;
        for (int32_t p = first; p <= last; ++p) {
            int32_t coverage = static_cast<int32_t>(line[p]);
            if (coverage == 0) continue;
            const int32_t x = left + p;
            if (textureRows) {
                const int32_t tw = texture->width, th = texture->height;
                const int32_t column = WrapIndex(x - (width - tw) / 2, tw);
                const int32_t row = WrapIndex(y - (height - th) / 2, th);
                coverage = (255 - Texel(texture, column, row)) * coverage / 255;
            }
            int32_t a = (coverage * 255 + 127) / 65280;
            if (!softEdge && a != 0) a = 255;
            if (a > 0) DarkenPixel(pixels[static_cast<size_t>(y) * width + x], a);
        }
    }
}

bool brushtip::SetBuildUpLanes(int32_t lanes)
{
    if (lanes == 0) lanes = GetAvx2BuildUpLine() ? 4 : 2;
#if defined(__SSE2__)
    if (lanes != 2 && !(lanes == 4 && GetAvx2BuildUpLine())) return false;
#else
    if (lanes != 2) return false;
#endif
    g_buildUpLanes.store(lanes, std::memory_order_relaxed);
    return true;
}
