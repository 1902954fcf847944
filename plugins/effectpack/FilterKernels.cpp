// The pixel work of blur, sharpen, noise and channel swap (FilterKernels.h).
//
// Blur and sharpen sum each tap's alpha A and its colour times alpha C x A
// (times an integer weight for the sharpen) as integers: exact in any
// order, which lets the blur slide its window (add the entering taps, take
// away the leaving ones) instead of adding every tap of every pixel. A
// result is then the quotient of two integers, truncated: either whole, or
// at least 1 / (sum of weights x 65535) away from the next whole number,
// far more than a double division's rounding, so the truncation gives the
// exact floor of the weighted mean.
#include "plugins/effectpack/FilterKernels.h"

#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/ParallelParts.h"
#include "core/TQHeap.h"
#include "plugins/effectpack/FilterKernels_p.h"

namespace effectpack {

namespace {

// Two lanes of doubles: colour times alpha of red and green, and of blue
// with the alpha itself. Each lane does the scalar operation; kept at the
// alignment of a double so that loads and stores assume no more.
typedef double Pair __attribute__((vector_size(16), aligned(8)));

struct Sums {
    Pair rg;  // R x A, G x A
    Pair ba;  // B x A, A
};

inline void Premultiply(const TQColor64& p, Sums& s)
{
#if defined(__SSE2__)
    // The four channels widened to int32 and converted two at a time.
    __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&p));
    v = _mm_unpacklo_epi16(v, _mm_setzero_si128());
    const __m128d rg = _mm_cvtepi32_pd(v);
    const __m128d ba = _mm_cvtepi32_pd(_mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    const __m128d aa = _mm_unpackhi_pd(ba, ba);
    s.rg = reinterpret_cast<Pair>(_mm_mul_pd(rg, aa));
    s.ba = reinterpret_cast<Pair>(_mm_mul_pd(ba, _mm_move_sd(_mm_set1_pd(1.0), aa)));
#else
    const double a = p.a;
    s.rg = Pair{static_cast<double>(p.r), static_cast<double>(p.g)} * Pair{a, a};
    s.ba = Pair{static_cast<double>(p.b), a} * Pair{a, 1.0};
#endif
}

// A value limited to 0..65280, then truncated.
inline uint16_t LimitChannel(double v)
{
    if (!(v > 0.0)) return 0;
    if (v >= static_cast<double>(kChannelFull)) return static_cast<uint16_t>(kChannelFull);
    return static_cast<uint16_t>(static_cast<int32_t>(v));
}

// Scratch blocks of a kernel from a heap, given back when the scope ends.
class HeapBlocks {
public:
    explicit HeapBlocks(TQHeap* heap) : heap(heap) {}
    ~HeapBlocks()
    {
        for (int32_t i = 0; i < count; ++i) heap->Free(blocks[i]);
    }
    HeapBlocks(const HeapBlocks&) = delete;
    HeapBlocks& operator=(const HeapBlocks&) = delete;

    // A zero-filled block of count x size bytes; null when the size passes
    // the heap's largest block or the heap refuses.
    void* Alloc(int64_t elements, int64_t size)
    {
        if (count >= kMaxBlocks || elements < 0 || size <= 0) return nullptr;
        const int64_t bytes = elements * size;
        if (elements > static_cast<int64_t>(TQHeap::kMaxBlockBytes) / size) return nullptr;
        void* block = heap->Alloc(static_cast<uint32_t>(bytes > 0 ? bytes : 1));
        if (block) blocks[count++] = block;
        return block;
    }

private:
    static const int32_t kMaxBlocks = 12;
    TQHeap* heap;
    void* blocks[kMaxBlocks] = {};
    int32_t count = 0;
};

// The noise offset of a generator state: -128..127 levels of the 8-bit
// scale, in channel units.
inline int32_t NoiseOffset(uint32_t s)
{
    return (static_cast<int32_t>(s >> 24) - 128) * 256;
}

// A channel's 8-bit level plus an offset, limited to 0..65280.
inline uint16_t OffsetLevel(uint16_t channel, int32_t d)
{
    const int32_t v = static_cast<int32_t>(channel & 0xFF00) + d;
    return static_cast<uint16_t>(v < 0 ? 0 : (v > kChannelFull ? kChannelFull : v));
}

TQHeap* LibraryHeap()
{
    static TQHeap heap;
    return &heap;
}

} // namespace

bool ClipFilterRect(const int32_t* rect, int32_t width, int32_t height, FilterRect* out)
{
    if (!rect) return false;
    FilterRect r = {rect[0], rect[1], rect[2], rect[3]};
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > width) r.right = width;
    if (r.bottom > height) r.bottom = height;
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    *out = r;
    return true;
}

FilterRect GrowFilterRect(const FilterRect& rect, int32_t by, int32_t width, int32_t height)
{
    const int64_t left = static_cast<int64_t>(rect.left) - by;
    const int64_t top = static_cast<int64_t>(rect.top) - by;
    const int64_t right = static_cast<int64_t>(rect.right) + by;
    const int64_t bottom = static_cast<int64_t>(rect.bottom) + by;
    FilterRect r;
    r.left = static_cast<int32_t>(left < 0 ? 0 : left);
    r.top = static_cast<int32_t>(top < 0 ? 0 : top);
    r.right = static_cast<int32_t>(right > width ? width : right);
    r.bottom = static_cast<int32_t>(bottom > height ? height : bottom);
    return r;
}

int32_t MapBoundaryCoordinate(int32_t c, int32_t n, int32_t boundary)
{
    if (c >= 0 && c < n) return c;
    if (n <= 0) return -1;
    switch (boundary) {
    case kBoundaryClamp: return c < 0 ? 0 : n - 1;
    case kBoundaryRepeat: {
        const int32_t m = c % n;
        return m < 0 ? m + n : m;
    }
    default: return -1;
    }
}

namespace kernels {

// The blur's pixel from its window sums: colour = sum / alpha sum,
// alpha = alpha sum / taps, each truncated; nothing when the alpha sum is
// 0. The colour's division is one reciprocal times each sum: the product
// is within 2^-51 of the quotient (at most 3e-11 off for a quotient up to
// 65535), which a whole quotient may undershoot; kMeanBias (1e-9) lifts it
// back and is too small to reach the next whole number from a quotient
// that is not whole (those lie at least 1 / alpha sum > 9e-9 below it, the
// alpha sum staying below 41^2 x 65536). The alpha's constant divisor
// likewise, with half a step (0.5 / taps) as its bias.
MeanState MakeMeanState(int32_t taps)
{
    MeanState m;
    m.inverseTaps = 1.0 / static_cast<double>(taps);
    m.tapsBias = 0.5 / static_cast<double>(taps);
    m.lastAlpha = 0.0;
    m.inverse = 0.0;
    return m;
}

namespace {

inline Pair LoadPair(const double* p)
{
    Pair v;
    memcpy(&v, p, sizeof v);
    return v;
}

inline void StorePair(double* p, Pair v)
{
    memcpy(p, &v, sizeof v);
}

inline void StoreMean2(TQColor64& out, Pair rgSum, Pair baSum, MeanState& mean)
{
    const double a = baSum[1];
    if (!(a > 0.0)) return;
    if (a != mean.lastAlpha) {
        mean.lastAlpha = a;
        mean.inverse = 1.0 / a;
    }
    const Pair rg = rgSum * Pair{mean.inverse, mean.inverse} + Pair{kMeanBias, kMeanBias};
    const Pair ba = baSum * Pair{mean.inverse, mean.inverseTaps} + Pair{kMeanBias, mean.tapsBias};
#if defined(__SSE2__)
    // Truncated to int32, then packed to 16 bits: the signed pack holds
    // 0..65535 shifted down by 32768, and the shift is undone on the
    // 16-bit lanes.
    const __m128i lo = _mm_cvttpd_epi32(reinterpret_cast<__m128d>(rg));
    const __m128i hi = _mm_cvttpd_epi32(reinterpret_cast<__m128d>(ba));
    const __m128i v = _mm_sub_epi32(_mm_unpacklo_epi64(lo, hi), _mm_set1_epi32(32768));
    const __m128i packed = _mm_xor_si128(_mm_packs_epi32(v, v), _mm_set1_epi16(static_cast<int16_t>(0x8000)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&out), packed);
#else
    out.r = static_cast<uint16_t>(static_cast<int32_t>(rg[0]));
    out.g = static_cast<uint16_t>(static_cast<int32_t>(rg[1]));
    out.b = static_cast<uint16_t>(static_cast<int32_t>(ba[0]));
    out.a = static_cast<uint16_t>(static_cast<int32_t>(ba[1]));
#endif
}

void LoadTaps2(BlurSum* taps, const TQColor64* line, const int32_t* tapColumn, int32_t count)
{
    for (int32_t p = 0; p < count; ++p) {
        const int32_t col = tapColumn[p];
        Sums s = {{0.0, 0.0}, {0.0, 0.0}};
        if (col >= 0) Premultiply(line[col], s);
        StorePair(&taps[p].r, s.rg);
        StorePair(&taps[p].b, s.ba);
    }
}

void SlideRow2(const BlurSum* taps, int32_t span, int32_t width, BlurSum* slot, bool oldInWindow, BlurSum* window,
               TQColor64* out, MeanState& mean)
{
    Pair rg = {0.0, 0.0}, ba = {0.0, 0.0};
    if (taps) {
        for (int32_t p = 0; p < span; ++p) {
            rg += LoadPair(&taps[p].r);
            ba += LoadPair(&taps[p].b);
        }
    }
    MeanState m = mean;
    for (int32_t x = 0; x < width; ++x) {
        if (taps && x > 0) {
            rg += LoadPair(&taps[x + span - 1].r) - LoadPair(&taps[x - 1].r);
            ba += LoadPair(&taps[x + span - 1].b) - LoadPair(&taps[x - 1].b);
        }
        Pair wrg = LoadPair(&window[x].r), wba = LoadPair(&window[x].b);
        if (oldInWindow) {
            wrg += rg - LoadPair(&slot[x].r);
            wba += ba - LoadPair(&slot[x].b);
        } else {
            wrg += rg;
            wba += ba;
        }
        StorePair(&window[x].r, wrg);
        StorePair(&window[x].b, wba);
        StorePair(&slot[x].r, rg);
        StorePair(&slot[x].b, ba);
        if (out) StoreMean2(out[x], wrg, wba, m);
    }
    mean = m;
}

const BlurRowLoops kRowLoops2 = {&LoadTaps2, &SlideRow2};

int32_t forcedLanes = 0;

} // namespace

const BlurRowLoops& GetBlurRowLoops2()
{
    return kRowLoops2;
}

} // namespace kernels

bool SetFilterKernelLanes(int32_t lanes)
{
    if (lanes == 4 && !kernels::GetBlurRowLoops4()) return false;
    if (lanes != 0 && lanes != 2 && lanes != 4) return false;
    kernels::forcedLanes = lanes;
    return true;
}

namespace {

int32_t forcedThreads = 0;

// The bands of rows a kernel's work over `rows` rows of `columns` pixels is
// spread over: one per thread of ParallelParts for a large area, each of at
// least 64 rows; one for a small area (threads would cost more than they
// save).
int32_t CountBands(int32_t rows, int32_t columns)
{
    if (rows < 1) return 1;
    if (forcedThreads > 0) return forcedThreads < rows ? forcedThreads : rows;
    if (static_cast<int64_t>(rows) * columns < 512 * 512) return 1;
    const int32_t bands = GetPartThreadCount();
    return bands < rows / 64 ? bands : (rows / 64 > 0 ? rows / 64 : 1);
}

// Band k of `bands` over rows [top, bottom).
int32_t BandRow(int32_t top, int32_t bottom, int32_t k, int32_t bands)
{
    return top + static_cast<int32_t>(static_cast<int64_t>(bottom - top) * k / bands);
}

} // namespace

void SetFilterKernelThreads(int32_t threads)
{
    forcedThreads = threads > 0 ? (threads > kMaxFilterKernelThreads ? kMaxFilterKernelThreads : threads) : 0;
}

bool BoxBlur(TQColor64* output, const TQColor64* source, int32_t width, int32_t height, const FilterRect& sourceRect,
             const FilterRect& outputRect, int32_t radius, int32_t boundary, TQHeap* heap)
{
    using kernels::BlurSum;
    const FilterRect& s = sourceRect;
    const FilterRect& o = outputRect;
    if (!output || !source || width <= 0 || height <= 0 || radius < 0 || s.IsEmpty() || o.IsEmpty()) return true;
    if (!heap) heap = LibraryHeap();
    const kernels::BlurRowLoops* loops = kernels::forcedLanes == 2 ? nullptr : kernels::GetBlurRowLoops4();
    if (!loops) loops = &kernels::GetBlurRowLoops2();

    const int32_t ow = o.Width();
    const int32_t span = 2 * radius + 1;
    const int32_t paddedWidth = ow + 2 * radius;
    const int32_t bands = CountBands(o.Height(), ow);

    // The source column of each tap position of a row (from o.left - r
    // on), or -1 for a tap that is skipped, shared by the bands; for each
    // band the premultiplied taps of the row entering the window, a ring of
    // the row sums of the window's 2r + 1 tap rows (slot (t - top + r) mod
    // span for tap row t of a band starting at row top) and the window
    // sums of the columns. All sums are whole numbers below 2^43, exact in
    // doubles in any order. Everything is had before any pixel is written.
    HeapBlocks blocks(heap);
    int32_t* tapColumn = static_cast<int32_t*>(blocks.Alloc(paddedWidth, sizeof(int32_t)));
    if (!tapColumn) return false;
    const int64_t bandSums = paddedWidth + (static_cast<int64_t>(span) + 1) * ow;
    BlurSum* scratch[kMaxFilterKernelThreads];
    for (int32_t k = 0; k < bands; ++k) {
        scratch[k] = static_cast<BlurSum*>(blocks.Alloc(bandSums, sizeof(BlurSum)));
        if (!scratch[k]) return false;
    }
    for (int32_t p = 0; p < paddedWidth; ++p) {
        const int32_t m = MapBoundaryCoordinate(o.left - radius + p, width, boundary);
        tapColumn[p] = (m >= s.left && m < s.right) ? m : -1;
    }

    auto band = [&](int32_t k) {
        BlurSum* taps = scratch[k];
        BlurSum* window = taps + paddedWidth;
        BlurSum* ring = window + ow;
        const int32_t top = BandRow(o.top, o.bottom, k, bands);
        const int32_t bottom = BandRow(o.top, o.bottom, k + 1, bands);
        // The taps of tap row t: those of the source row it maps to, when
        // that lies in the source rectangle; null for a row without taps.
        auto loadTaps = [&](int32_t t) -> const BlurSum* {
            const int32_t m = MapBoundaryCoordinate(t, height, boundary);
            if (m < s.top || m >= s.bottom) return nullptr;
            loops->loadTaps(taps, source + static_cast<size_t>(m) * width, tapColumn, paddedWidth);
            return taps;
        };
        kernels::MeanState mean = kernels::MakeMeanState(span * span);
        // The window of the band's first row less its last tap row.
        for (int32_t i = 0; i + 1 < span; ++i) {
            loops->slideRow(loadTaps(top - radius + i), span, ow, ring + static_cast<size_t>(i) * ow, false, window,
                            nullptr, mean);
        }
        for (int32_t y = top; y < bottom; ++y) {
            // Tap row y + r enters; y - r - 1 (none for the first row)
            // leaves from the same slot.
            const int32_t i = (y - top + 2 * radius) % span;
            loops->slideRow(loadTaps(y + radius), span, ow, ring + static_cast<size_t>(i) * ow, y > top, window,
                            output + static_cast<size_t>(y) * width + o.left, mean);
        }
    };
    RunInParts(bands, bands, [&](int32_t begin, int32_t end) {
        for (int32_t k = begin; k < end; ++k) band(k);
    });
    return true;
}

FilterKernel3x3 MakeSharpenKernel(int32_t coefficient)
{
    FilterKernel3x3 k;
    for (int32_t i = 0; i < 3; ++i) {
        for (int32_t j = 0; j < 3; ++j) k.weight[i][j] = -coefficient;
    }
    k.weight[1][1] = 8 * coefficient + 40;
    k.divisor = 40;
    return k;
}

bool ConvolveKernel3x3(TQColor64* destination, int32_t destinationWidth, int32_t destinationHeight, int32_t left,
                       int32_t top, const TQColor64* source, int32_t sourceWidth, int32_t sourceHeight,
                       const FilterKernel3x3& kernel, int32_t regionWidth, int32_t regionHeight,
                       const FilterRect* valid)
{
    if (!destination || !source || kernel.divisor <= 0) return true;

    // The region limited to the destination.
    int64_t x0 = left < 0 ? 0 : left;
    int64_t y0 = top < 0 ? 0 : top;
    int64_t w = static_cast<int64_t>(left) + regionWidth > destinationWidth
                    ? destinationWidth - x0
                    : static_cast<int64_t>(left) + regionWidth - x0;
    int64_t h = static_cast<int64_t>(top) + regionHeight > destinationHeight
                    ? destinationHeight - y0
                    : static_cast<int64_t>(top) + regionHeight - y0;
    if (w < 0 || h < 0) return true;

    // The taps that count: inside the valid rectangle and the source.
    FilterRect v = {0, 0, sourceWidth, sourceHeight};
    if (valid) {
        if (valid->left > v.left) v.left = valid->left;
        if (valid->top > v.top) v.top = valid->top;
        if (valid->right < v.right) v.right = valid->right;
        if (valid->bottom < v.bottom) v.bottom = valid->bottom;
    }
    if (v.IsEmpty()) return true;
    // Pixels farther than one from those taps have none and stay as they
    // are: the work is limited to the valid rectangle grown by one.
    int64_t x1 = x0 + w, y1 = y0 + h;
    if (x0 < v.left - 1) x0 = v.left - 1;
    if (y0 < v.top - 1) y0 = v.top - 1;
    if (x1 > static_cast<int64_t>(v.right) + 1) x1 = static_cast<int64_t>(v.right) + 1;
    if (y1 > static_cast<int64_t>(v.bottom) + 1) y1 = static_cast<int64_t>(v.bottom) + 1;
    if (x1 <= x0 || y1 <= y0) return true;

    // The premultiplied taps of three source rows, from column x0 - 1 to
    // x1 (zero outside the valid taps), for each band of rows; had before
    // any pixel is written.
    const int32_t rowWidth = static_cast<int32_t>(x1 - x0) + 2;
    const int32_t bands = CountBands(static_cast<int32_t>(y1 - y0), rowWidth);
    HeapBlocks blocks(LibraryHeap());
    Sums* scratch[kMaxFilterKernelThreads];
    for (int32_t k = 0; k < bands; ++k) {
        scratch[k] = static_cast<Sums*>(blocks.Alloc(3 * static_cast<int64_t>(rowWidth), sizeof(Sums)));
        if (!scratch[k]) return false;
    }
    auto fillRow = [&](Sums* out, int64_t y) {
        for (int32_t i = 0; i < rowWidth; ++i) {
            const int64_t x = x0 - 1 + i;
            if (y >= v.top && y < v.bottom && x >= v.left && x < v.right) {
                Premultiply(source[static_cast<size_t>(y) * sourceWidth + static_cast<size_t>(x)], out[i]);
            } else {
                out[i].rg = Pair{0.0, 0.0};
                out[i].ba = Pair{0.0, 0.0};
            }
        }
    };

    double weight[3][3];
    for (int32_t i = 0; i < 3; ++i) {
        for (int32_t j = 0; j < 3; ++j) weight[i][j] = kernel.weight[i][j];
    }
    const double divisor = kernel.divisor;
    auto band = [&](int32_t k) {
        const int64_t top = y0 + (y1 - y0) * k / bands;
        const int64_t bottom = y0 + (y1 - y0) * (k + 1) / bands;
        Sums* line[3] = {scratch[k], scratch[k] + rowWidth, scratch[k] + 2 * rowWidth};
        fillRow(line[0], top - 1);
        fillRow(line[1], top);
        for (int64_t y = top; y < bottom; ++y) {
            fillRow(line[2], y + 1);
            TQColor64* out = destination + static_cast<size_t>(y) * destinationWidth;
            for (int32_t i = 0; i < rowWidth - 2; ++i) {
                Sums sum = {{0.0, 0.0}, {0.0, 0.0}};
                for (int32_t dy = 0; dy < 3; ++dy) {
                    const Sums* taps = line[dy] + i;
                    for (int32_t dx = 0; dx < 3; ++dx) {
                        const Pair w = {weight[dy][dx], weight[dy][dx]};
                        sum.rg += taps[dx].rg * w;
                        sum.ba += taps[dx].ba * w;
                    }
                }
                const double a = sum.ba[1];
                if (!(a > 0.0)) continue;
                const Pair rg = sum.rg / Pair{a, a};
                const Pair ba = sum.ba / Pair{a, divisor};
                TQColor64& p = out[x0 + i];
                p.r = LimitChannel(rg[0]);
                p.g = LimitChannel(rg[1]);
                p.b = LimitChannel(ba[0]);
                p.a = LimitChannel(ba[1]);
            }
            Sums* first = line[0];
            line[0] = line[1];
            line[1] = line[2];
            line[2] = first;
        }
    };
    RunInParts(bands, bands, [&](int32_t begin, int32_t end) {
        for (int32_t k = begin; k < end; ++k) band(k);
    });
    return true;
}

void CopyFilterRect(TQColor64* output, const TQColor64* source, int32_t width, const FilterRect& rect)
{
    if (rect.IsEmpty()) return;
    const size_t bytes = static_cast<size_t>(rect.Width()) * sizeof(TQColor64);
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        const size_t at = static_cast<size_t>(y) * width + rect.left;
        memcpy(output + at, source + at, bytes);
    }
}

int64_t CountNoiseDraws(int32_t coefficient, int32_t width, int32_t height)
{
    if (width < 2 || height < 2 || coefficient <= 0) return 0;
    return static_cast<int64_t>(coefficient) * (height - 1) * (width - 1) / 100;
}

void AddNoise(TQColor64* output, int32_t width, const FilterRect& rect, int32_t coefficient, bool grayScale,
              uint32_t seed)
{
    const int32_t w = rect.Width();
    const int32_t h = rect.Height();
    const int64_t draws = CountNoiseDraws(coefficient, w, h);
    uint32_t s = seed;
    for (int64_t n = 0; n < draws; ++n) {
        s = StepNoiseState(s);
        const uint32_t column = static_cast<uint32_t>((static_cast<uint64_t>(s >> 16) * w) >> 16);
        s = StepNoiseState(s);
        const uint32_t row = static_cast<uint32_t>((static_cast<uint64_t>(s >> 16) * h) >> 16);
        TQColor64& p = output[static_cast<size_t>(rect.top + row) * width + rect.left + column];
        if (p.a == 0) continue;
        if (grayScale) {
            s = StepNoiseState(s);
            const int32_t d = NoiseOffset(s);
            p.r = OffsetLevel(p.r, d);
            p.g = OffsetLevel(p.g, d);
            p.b = OffsetLevel(p.b, d);
        } else {
            s = StepNoiseState(s);
            p.b = OffsetLevel(p.b, NoiseOffset(s));
            s = StepNoiseState(s);
            p.g = OffsetLevel(p.g, NoiseOffset(s));
            s = StepNoiseState(s);
            p.r = OffsetLevel(p.r, NoiseOffset(s));
        }
        if (p.a > kChannelFull) p.a = static_cast<uint16_t>(kChannelFull);
    }
}

void SwapChannels(TQColor64* output, const TQColor64* source, int32_t width, const FilterRect& rect,
                  const int32_t selectors[4])
{
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        const size_t at = static_cast<size_t>(y) * width;
        for (int32_t x = rect.left; x < rect.right; ++x) {
            const TQColor64 in = source[at + x];
            const uint16_t values[6] = {in.r, in.g, in.b, in.a, 0, static_cast<uint16_t>(kChannelFull)};
            TQColor64& out = output[at + x];
            uint16_t* channels[4] = {&out.r, &out.g, &out.b, &out.a};
            for (int32_t k = 0; k < 4; ++k) {
                const int32_t sel = selectors[k];
                if (sel >= 0 && sel <= 5) *channels[k] = values[sel];
            }
        }
    }
}

} // namespace effectpack
