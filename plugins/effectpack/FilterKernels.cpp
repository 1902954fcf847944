// The pixel work of blur, sharpen, noise, channel swap, scroll and mosaic
// (FilterKernels.h).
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
    // The tables and a working block a band.
    static const int32_t kMaxBlocks = 4 + kMaxFilterKernelThreads;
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

namespace {

void SlideColumnsPortable(const TQColor64* enter, const TQColor64* leave, const BlurColumns& columns,
                          ColumnSum* sums, void*)
{
    SlideMappedColumns(enter, leave, columns.tapColumn, 0, columns.count, sums);
}

inline uint16_t Truncate(double v)
{
    return static_cast<uint16_t>(static_cast<int32_t>(v));
}

void StoreRowPortable(const ColumnSum* sums, int32_t span, int32_t width, TQColor64* out, double inverseTaps)
{
    ColumnSum h = {0, 0, 0, 0};
    for (int32_t p = 0; p + 1 < span; ++p) {
        h.r += sums[p].r;
        h.g += sums[p].g;
        h.b += sums[p].b;
        h.a += sums[p].a;
    }
    for (int32_t x = 0; x < width; ++x) {
        const ColumnSum& in = sums[x + span - 1];
        h.r += in.r;
        h.g += in.g;
        h.b += in.b;
        h.a += in.a;
        if (h.a > 0) {
            const double inverse = MeanReciprocal(static_cast<double>(h.a));
            TQColor64& o = out[x];
            o.r = Truncate(static_cast<double>(h.r) * inverse);
            o.g = Truncate(static_cast<double>(h.g) * inverse);
            o.b = Truncate(static_cast<double>(h.b) * inverse);
            o.a = Truncate(static_cast<double>(h.a) * inverseTaps);
        }
        const ColumnSum& gone = sums[x];
        h.r -= gone.r;
        h.g -= gone.g;
        h.b -= gone.b;
        h.a -= gone.a;
    }
}

const BlurRowLoops kRowLoopsPortable = {0, &SlideColumnsPortable, &StoreRowPortable};

int32_t forcedLanes = 0;

} // namespace

const BlurRowLoops& GetBlurRowLoopsPortable()
{
    return kRowLoopsPortable;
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
    int32_t bands = GetPartThreadCount();
    if (bands > kMaxFilterKernelThreads) bands = kMaxFilterKernelThreads;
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
    using kernels::ColumnSum;
    const FilterRect& s = sourceRect;
    const FilterRect& o = outputRect;
    if (radius > kMaxBlurRadius) return false;
    if (!output || !source || width <= 0 || height <= 0 || radius < 0 || s.IsEmpty() || o.IsEmpty()) return true;
    if (!heap) heap = LibraryHeap();
    const kernels::BlurRowLoops* loops = kernels::forcedLanes == 2 ? nullptr : kernels::GetBlurRowLoops4();
    if (!loops) loops = &kernels::GetBlurRowLoopsPortable();

    const int32_t ow = o.Width();
    const int32_t span = 2 * radius + 1;
    const int32_t paddedWidth = ow + 2 * radius;
    const int32_t bands = CountBands(o.Height(), ow);

    // The source column of each tap position of a row (from o.left - r
    // on), or -1 for a tap that is skipped, shared by the bands; the
    // positions whose columns lie inside the image and the source
    // rectangle need no mapping and take consecutive columns (the core).
    kernels::BlurColumns columns;
    const int32_t firstColumn = o.left - radius;
    const int32_t coreLeft = s.left > firstColumn ? s.left : firstColumn;
    const int32_t coreRight = s.right < firstColumn + paddedWidth ? s.right : firstColumn + paddedWidth;
    columns.count = paddedWidth;
    columns.coreBegin = coreLeft - firstColumn;
    columns.coreEnd = coreRight > coreLeft ? coreRight - firstColumn : columns.coreBegin;
    columns.coreColumn = coreLeft;
    // Each band has the column sums of its window and, when the loops keep
    // them, the core products of its 2r + 1 tap rows (a slot per row, in
    // chunks of four columns). Everything is had before any pixel is
    // written.
    const int64_t sumBytes = static_cast<int64_t>(paddedWidth) * sizeof(ColumnSum);
    const int64_t slotBytes =
        static_cast<int64_t>((columns.coreEnd - columns.coreBegin + 3) / 4) * 4 * loops->keptBytesPerColumn;
    HeapBlocks blocks(heap);
    int32_t* tapColumn = static_cast<int32_t*>(blocks.Alloc(paddedWidth, sizeof(int32_t)));
    if (!tapColumn) return false;
    uint8_t* scratch[kMaxFilterKernelThreads];
    for (int32_t k = 0; k < bands; ++k) {
        scratch[k] = static_cast<uint8_t*>(blocks.Alloc(sumBytes + span * slotBytes, 1));
        if (!scratch[k]) return false;
    }
    for (int32_t p = 0; p < paddedWidth; ++p) {
        const int32_t m = MapBoundaryCoordinate(firstColumn + p, width, boundary);
        tapColumn[p] = (m >= s.left && m < s.right) ? m : -1;
    }
    columns.tapColumn = tapColumn;
    const double inverseTaps = kernels::MeanReciprocal(static_cast<double>(span) * span);

    // A band slides its window down the rows: for each output row the tap
    // row r below it enters the column sums and the one r + 1 above leaves
    // them (its slot of kept products then takes the entering row's); then
    // each pixel sums 2r + 1 columns. Only rows of the source rectangle
    // (after mapping) have taps.
    auto band = [&](int32_t k) {
        ColumnSum* sums = reinterpret_cast<ColumnSum*>(scratch[k]);
        uint8_t* kept = scratch[k] + sumBytes;
        const int32_t top = BandRow(o.top, o.bottom, k, bands);
        const int32_t bottom = BandRow(o.top, o.bottom, k + 1, bands);
        auto tapRow = [&](int32_t t) -> const TQColor64* {
            const int32_t m = MapBoundaryCoordinate(t, height, boundary);
            if (m < s.top || m >= s.bottom) return nullptr;
            return source + static_cast<size_t>(m) * width;
        };
        // Tap row t keeps its products in slot (t - top + r) mod (2r + 1),
        // which the row 2r + 1 below takes over when it enters.
        auto slot = [&](int32_t t) { return kept + static_cast<size_t>((t - top + radius) % span) * slotBytes; };
        for (int32_t t = top - radius; t < top + radius; ++t) {
            if (const TQColor64* row = tapRow(t)) loops->slideColumns(row, nullptr, columns, sums, slot(t));
        }
        for (int32_t y = top; y < bottom; ++y) {
            const TQColor64* enter = tapRow(y + radius);
            const TQColor64* leave = y > top ? tapRow(y - radius - 1) : nullptr;
            if (enter || leave) loops->slideColumns(enter, leave, columns, sums, slot(y + radius));
            loops->storeRow(sums, span, ow, output + static_cast<size_t>(y) * width + o.left, inverseTaps);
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

int32_t ReduceScrollShift(int64_t shift, int32_t side)
{
    if (side < 1) return 0;
    return static_cast<int32_t>(shift % side);
}

namespace {

// One axis of ScrollFilterRect: [low, high) moved by d within 0..side.
void ScrollSpan(int32_t low, int32_t high, int32_t d, int32_t side, int32_t* outLow, int32_t* outHigh)
{
    int32_t a = low + d, b = high + d;
    if (d > 0 && a >= side) {
        a -= side;
        b -= side;
    } else if (d > 0 && b >= side) {
        a = 0;
        b = side;
    } else if (d < 0 && b < 0) {
        a += side;
        b += side;
    } else if (d < 0 && a < 0) {
        a = 0;
        b = side;
    }
    *outLow = a;
    *outHigh = b;
}

// The source coordinate of output coordinate c under a reduced shift d.
inline int32_t ScrollSource(int32_t c, int32_t d, int32_t side)
{
    int32_t s = c - d;
    if (d > 0 && s < 0) s += side;
    if (d < 0 && s >= side) s -= side;
    return s;
}

} // namespace

FilterRect ScrollFilterRect(const FilterRect& rect, int32_t dx, int32_t dy, int32_t width, int32_t height)
{
    FilterRect r;
    ScrollSpan(rect.left, rect.right, dx, width, &r.left, &r.right);
    ScrollSpan(rect.top, rect.bottom, dy, height, &r.top, &r.bottom);
    return r;
}

void ScrollPixels(TQColor64* output, const TQColor64* source, int32_t width, int32_t height,
                  const FilterRect& sourceRect, const FilterRect& outputRect, int32_t dx, int32_t dy)
{
    const FilterRect& s = sourceRect;
    const FilterRect& o = outputRect;
    if (!output || !source || s.IsEmpty() || o.IsEmpty()) return;
    // Along a row the source column is x - dx, wrapped once: the output
    // columns split at the wrap into two runs of consecutive source
    // columns, each copied where it meets the source rectangle.
    int32_t split = o.left;
    if (dx > 0) split = dx;
    if (dx < 0) split = width + dx;
    struct Run {
        int32_t begin, end, offset;  // output columns [begin, end) read column x + offset
    } runs[2] = {
        {o.left, split < o.right ? split : o.right, dx > 0 ? width - dx : -dx},
        {split > o.left ? split : o.left, o.right, dx < 0 ? -dx - width : -dx},
    };
    for (int32_t y = o.top; y < o.bottom; ++y) {
        const int32_t sy = ScrollSource(y, dy, height);
        if (sy < s.top || sy >= s.bottom) continue;
        TQColor64* out = output + static_cast<size_t>(y) * width;
        const TQColor64* in = source + static_cast<size_t>(sy) * width;
        for (const Run& run : runs) {
            // Source columns x + offset within [s.left, s.right).
            const int32_t begin = run.begin > s.left - run.offset ? run.begin : s.left - run.offset;
            const int32_t end = run.end < s.right - run.offset ? run.end : s.right - run.offset;
            if (end > begin) memcpy(out + begin, in + begin + run.offset, static_cast<size_t>(end - begin) * sizeof(TQColor64));
        }
    }
}

namespace {

// The sums of one mosaic cell: colour times alpha and alpha, exact.
struct CellSum {
    uint64_t r, g, b, a;
};

// The end of the grid cell that holds c (cells of `size` from 0 on),
// limited to `limit`.
inline int32_t CellEnd(int32_t c, int32_t size, int32_t limit)
{
    const int64_t end = (static_cast<int64_t>(c) / size + 1) * size;
    return end < limit ? static_cast<int32_t>(end) : limit;
}

} // namespace

bool MosaicCells(TQColor64* output, const TQColor64* source, int32_t width, const FilterRect& rect, int32_t cellWidth,
                 int32_t cellHeight, TQHeap* heap)
{
    if (cellWidth < 1 || cellHeight < 1) return false;
    if (!output || !source || rect.IsEmpty()) return true;
    // The cells across the rectangle: the first ends at the next multiple
    // of the cell width after its left, each further one is a cell wide.
    int32_t cells = 0;
    for (int32_t x = rect.left; x < rect.right; x = CellEnd(x, cellWidth, rect.right)) ++cells;
    HeapBlocks blocks(heap ? heap : LibraryHeap());
    CellSum* sums = static_cast<CellSum*>(blocks.Alloc(cells, sizeof(CellSum)));
    int32_t* ends = static_cast<int32_t*>(blocks.Alloc(cells, sizeof(int32_t)));
    if (!sums || !ends) return false;
    for (int32_t x = rect.left, j = 0; x < rect.right; x = ends[j++]) ends[j] = CellEnd(x, cellWidth, rect.right);

    for (int32_t top = rect.top; top < rect.bottom;) {
        const int32_t bottom = CellEnd(top, cellHeight, rect.bottom);
        memset(sums, 0, static_cast<size_t>(cells) * sizeof(CellSum));
        for (int32_t y = top; y < bottom; ++y) {
            const TQColor64* row = source + static_cast<size_t>(y) * width;
            for (int32_t j = 0, x = rect.left; j < cells; ++j) {
                CellSum& sum = sums[j];
                for (; x < ends[j]; ++x) {
                    const TQColor64& p = row[x];
                    const uint64_t a = p.a;
                    sum.r += p.r * a;
                    sum.g += p.g * a;
                    sum.b += p.b * a;
                    sum.a += a;
                }
            }
        }
        const uint64_t rows = static_cast<uint64_t>(bottom - top);
        for (int32_t j = 0, x = rect.left; j < cells; x = ends[j++]) {
            const CellSum& sum = sums[j];
            if (sum.a == 0) continue;
            const uint64_t area = rows * static_cast<uint64_t>(ends[j] - x);
            const TQColor64 cell = {static_cast<uint16_t>(sum.r / sum.a), static_cast<uint16_t>(sum.g / sum.a),
                                    static_cast<uint16_t>(sum.b / sum.a), static_cast<uint16_t>(sum.a / area)};
            for (int32_t y = top; y < bottom; ++y) {
                TQColor64* out = output + static_cast<size_t>(y) * width;
                for (int32_t k = x; k < ends[j]; ++k) out[k] = cell;
            }
        }
        top = bottom;
    }
    return true;
}

} // namespace effectpack
