// The adjustment plug-in's resampling (AdjustResample.h).
//
// Each routine prepares the rectangles once, makes a table of the visited
// destination columns (source positions, weights, coverage) and of the
// visited rows (their footprint start and coverage), and then works row by
// row: the average sums its rows' premultiplied source pixels down the
// footprint into one row of vertical sums and then adds each column's taps
// along it; the bilinear form blends its two source rows (kept
// premultiplied while consecutive rows use them) and then each column's two
// samples. A large destination is done in bands of rows on a few threads;
// every band's working rows are had before any pixel is written.
#include "plugins/adjustpack/AdjustResample.h"

#include <math.h>
#include <string.h>

#include <atomic>

#include "core/ParallelParts.h"
#include "core/TQHeap.h"
#include "core/vm/VMIntSeq.h"
#include "plugins/adjustpack/AdjustResample_p.h"

namespace adjustpack {

using resample::AverageColumn;
using resample::AverageTable;
using resample::AverageTap;
using resample::BilinearColumn;
using resample::BilinearRow;
using resample::BilinearTable;
using resample::RowLoops;
using resample::Sum4;

namespace {

const double kMinExtent = 1e-6;
const double kSampleOffset = 0.5;
const double kFadeLimit = 0.85;

// Bands of a destination with fewer pixels are not worth a thread.
const int64_t kPixelsPerThread = 1 << 16;
// A destination of more pixels than this (16 MB) is written past the
// caches: they could not keep it for whoever reads it next, and the lines
// need not be read before they are written.
const int64_t kStreamPixels = 1 << 21;
const int32_t kMaxThreads = kMaxPartThreads;

std::atomic<bool> vectorLoopsEnabled(true);
std::atomic<int32_t> threadSetting(0);

const RowLoops& Loops()
{
    const RowLoops* vector = vectorLoopsEnabled.load() ? resample::GetVectorRowLoops() : nullptr;
    return vector ? *vector : resample::GetPortableRowLoops();
}

TQHeap* LibraryHeap()
{
    static TQHeap heap;
    return &heap;
}

// Blocks from a heap, given back when the scope ends.
class Scratch {
public:
    explicit Scratch(TQHeap* h) : heap(h ? h : LibraryHeap()) {}
    ~Scratch()
    {
        for (int32_t i = 0; i < count; ++i) heap->Free(blocks[i]);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    // elements x T, or null when it cannot be had.
    template <typename T>
    T* Take(int64_t elements)
    {
        if (count >= kMaxBlocks || elements < 0) return nullptr;
        if (elements == 0) elements = 1;
        if (elements > static_cast<int64_t>(TQHeap::kMaxBlockBytes / sizeof(T))) return nullptr;
        void* block = heap->Alloc(static_cast<uint32_t>(elements * static_cast<int64_t>(sizeof(T))));
        if (block) blocks[count++] = block;
        return static_cast<T*>(block);
    }

private:
    // The tables, and up to three working rows a thread.
    static const int32_t kMaxBlocks = 16 + 3 * kMaxThreads;
    TQHeap* heap;
    void* blocks[kMaxBlocks] = {};
    int32_t count = 0;
};

// The rectangles after the cuts, the clip rectangle cut to the source, and
// the visited columns and rows.
struct Geometry {
    double dx, dy, dW, dH;
    double sx, sy, sW, sH;
    int32_t clipLeft, clipTop, clipRight, clipBottom;
    int32_t col0, col1;  // visited columns col0 .. col1 - 1
    int32_t row0, row1;
};

// Cuts [a, a + aW) to [0, limit); [b, b + bW) loses the same fraction at
// the same side.
void CutToImage(double& a, double& aW, double& b, double& bW, int32_t limit)
{
    if (a < 0) {
        const double f = -a / aW;
        b += f * bW;
        bW -= f * bW;
        aW += a;
        a = 0;
    }
    if (aW > 0 && a + aW > limit) {
        const double f = (a + aW - limit) / aW;
        bW -= f * bW;
        aW = limit - a;
    }
}

bool ExtentsUsable(const Geometry& g)
{
    return g.sW >= kMinExtent && g.sH >= kMinExtent && g.dW >= kMinExtent && g.dH >= kMinExtent;
}

int32_t ClampSide(int64_t v, int32_t limit)
{
    return static_cast<int32_t>(v < 0 ? 0 : (v > limit ? limit : v));
}

bool PrepareGeometry(const TQColor64* destination, int32_t dw, int32_t dh, const TQColor64* source, int32_t sw,
                     int32_t sh, const VMRect* clip, double dx, double dy, double dW, double dH, double sx, double sy,
                     double sW, double sH, Geometry& g)
{
    if (!destination || !source || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return false;
    if (!isfinite(dx) || !isfinite(dy) || !isfinite(dW) || !isfinite(dH) || !isfinite(sx) || !isfinite(sy) ||
        !isfinite(sW) || !isfinite(sH)) {
        return false;
    }
    if (sW < 0) sW = sw;
    if (sH < 0) sH = sh;
    g = Geometry{dx, dy, dW, dH, sx, sy, sW, sH, 0, 0, sw, sh, 0, 0, 0, 0};
    if (!ExtentsUsable(g)) return false;
    // Only source pixels may be read, whatever the clip rectangle says.
    if (clip) {
        g.clipLeft = ClampSide(clip->left, sw);
        g.clipTop = ClampSide(clip->top, sh);
        g.clipRight = ClampSide(clip->right, sw);
        g.clipBottom = ClampSide(clip->bottom, sh);
    }
    if (g.clipRight <= g.clipLeft || g.clipBottom <= g.clipTop) return false;

    CutToImage(g.sx, g.sW, g.dx, g.dW, sw);
    CutToImage(g.sy, g.sH, g.dy, g.dH, sh);
    if (!ExtentsUsable(g)) return false;
    CutToImage(g.dx, g.dW, g.sx, g.sW, dw);
    CutToImage(g.dy, g.dH, g.sy, g.sH, dh);
    if (!ExtentsUsable(g)) return false;

    g.col0 = ClampSide(static_cast<int64_t>(floor(g.dx)), dw);
    g.col1 = ClampSide(static_cast<int64_t>(ceil(g.dx + g.dW)), dw);
    g.row0 = ClampSide(static_cast<int64_t>(floor(g.dy)), dh);
    g.row1 = ClampSide(static_cast<int64_t>(ceil(g.dy + g.dH)), dh);
    return g.col1 > g.col0 && g.row1 > g.row0;
}

// The coverage of visited column (or row) j of a destination extent
// starting at d.
inline double Coverage(int32_t j, double d, double extent)
{
    const double at = j;
    if (at < d) return at - d + 1;
    const double rest = d + extent - at;
    return rest < 1 ? rest : 1;
}

// A visited row: where its footprint starts (the running sum of the
// coverages above it) and its coverage.
struct RowSpan {
    double start;
    double coverage;
};

RowSpan* MakeRowSpans(const Geometry& g, Scratch& scratch)
{
    RowSpan* rows = scratch.Take<RowSpan>(g.row1 - g.row0);
    if (!rows) return nullptr;
    double a = 0;
    for (int32_t i = g.row0; i < g.row1; ++i) {
        const double w = Coverage(i, g.dy, g.dH);
        rows[i - g.row0] = RowSpan{a, w};
        a += w;
    }
    return rows;
}

// The bands of rows of a destination: how many, and the rows of one.
int32_t BandCount(const Geometry& g)
{
    const int64_t pixels = static_cast<int64_t>(g.col1 - g.col0) * (g.row1 - g.row0);
    int32_t threads = threadSetting.load();
    if (threads <= 0) threads = GetPartThreadCount();
    if (threads > kMaxThreads) threads = kMaxThreads;
    int64_t bands = pixels / kPixelsPerThread;
    if (bands > threads) bands = threads;
    if (bands > g.row1 - g.row0) bands = g.row1 - g.row0;
    return bands < 1 ? 1 : static_cast<int32_t>(bands);
}

// Bands for a form that keeps nothing per band: four to a thread, so that
// a thread held up by the machine's other work delays only a small band.
int32_t SpreadBandCount(const Geometry& g)
{
    const int32_t bands = BandCount(g);
    if (bands < 2) return bands;
    const int32_t rows = g.row1 - g.row0;
    return 4 * bands < rows ? 4 * bands : rows;
}

bool Streams(const Geometry& g)
{
    return static_cast<int64_t>(g.col1 - g.col0) * (g.row1 - g.row0) > kStreamPixels;
}

inline int32_t BandStart(int32_t rows, int32_t bands, int32_t k)
{
    return static_cast<int32_t>(static_cast<int64_t>(rows) * k / bands);
}

// Runs work(band, first row index, end row index) over the bands (row
// indices relative to row0).
template <typename Work>
void RunBands(int32_t rows, int32_t bands, const Work& work)
{
    RunInParts(bands, bands, [&](int32_t begin, int32_t end) {
        for (int32_t k = begin; k < end; ++k) work(k, BandStart(rows, bands, k), BandStart(rows, bands, k + 1));
    });
}

// Runs work(slot, first row index, end row index) over bands of rows on
// up to slots threads, each thread with its own slot of working memory:
// every thread takes the next band not taken yet until none is left, so a
// thread held up by the machine's other work takes fewer bands rather than
// delaying the whole image (four bands to a thread when the image has the
// rows for it).
template <typename Work>
void RunBandsOnSlots(int32_t rows, int32_t slots, const Work& work)
{
    const int32_t bands = slots < 2 ? slots : (4 * slots < rows ? 4 * slots : rows);
    std::atomic<int32_t> nextBand(0);
    RunInParts(slots, slots, [&](int32_t begin, int32_t end) {
        for (int32_t slot = begin; slot < end; ++slot) {
            for (int32_t k = nextBand.fetch_add(1); k < bands; k = nextBand.fetch_add(1)) {
                work(slot, BandStart(rows, bands, k), BandStart(rows, bands, k + 1));
            }
        }
    });
}

// A source coordinate handled by a boundary mode against [low, high).
struct BoundaryIndex {
    int32_t index;  // a readable coordinate inside [low, high)
    bool inside;    // the coordinate was inside as it came
    bool skipped;   // clip mode: the sample counts for nothing
};

BoundaryIndex HandleBoundary(int64_t x, int32_t low, int32_t high, int32_t mode)
{
    BoundaryIndex b;
    b.inside = x >= low && x < high;
    b.skipped = false;
    if (b.inside) {
        b.index = static_cast<int32_t>(x);
        return b;
    }
    if (mode == kBoundaryRepeat) {
        const int64_t width = static_cast<int64_t>(high) - low;
        int64_t m = (x - low) % width;
        if (m < 0) m += width;
        b.index = static_cast<int32_t>(low + m);
        return b;
    }
    b.index = x < low ? low : high - 1;
    b.skipped = mode == kBoundaryClip;
    return b;
}

inline uint16_t NearestAlpha(double coverage, uint16_t a)
{
    return static_cast<uint16_t>(static_cast<int32_t>(coverage * a));
}

} // namespace

void SetResampleVectorLoops(bool enabled)
{
    vectorLoopsEnabled.store(enabled);
}

void SetResampleThreads(int32_t threads)
{
    threadSetting.store(threads);
}

// ---- nearest neighbour ---------------------------------------------------------

bool ResampleNearest(TQColor64* destination, int32_t destinationWidth, int32_t destinationHeight,
                     const TQColor64* source, int32_t sourceWidth, int32_t sourceHeight, const VMRect* clip, double dx,
                     double dy, double dW, double dH, double sx, double sy, double sW, double sH, TQHeap* heap)
{
    Geometry g;
    if (!PrepareGeometry(destination, destinationWidth, destinationHeight, source, sourceWidth, sourceHeight, clip,
                         dx, dy, dW, dH, sx, sy, sW, sH, g)) {
        return true;
    }
    struct Column {
        int32_t source;  // -1: outside the clip rectangle
        double coverage;
    };
    Scratch scratch(heap);
    const int32_t columnCount = g.col1 - g.col0;
    Column* columns = scratch.Take<Column>(columnCount);
    // The source columns alone, for the run of fully covered columns
    // inside the clip rectangle (all but the edges).
    int32_t* sources = scratch.Take<int32_t>(columnCount);
    RowSpan* rows = MakeRowSpans(g, scratch);
    if (!columns || !sources || !rows) return false;
    double a = 0;
    int32_t fullBegin = columnCount;
    int32_t fullEnd = 0;
    for (int32_t j = g.col0; j < g.col1; ++j) {
        const double w = Coverage(j, g.dx, g.dW);
        const double k = floor(g.sx + a * g.sW / g.dW);
        const bool inside = k >= g.clipLeft && k < g.clipRight;
        const int32_t c = j - g.col0;
        columns[c] = Column{inside ? static_cast<int32_t>(k) : -1, w};
        sources[c] = columns[c].source;
        if (inside && w == 1) {
            if (c < fullBegin) fullBegin = c;
            fullEnd = c + 1;
        }
        a += w;
    }
    // The run must hold nothing but such columns (it does: coverage below 1
    // only at the ends, the clip rectangle one run of source columns).
    for (int32_t c = fullBegin; c < fullEnd; ++c) {
        if (columns[c].source < 0 || columns[c].coverage != 1) {
            fullBegin = columnCount;
            fullEnd = 0;
            break;
        }
    }
    if (fullEnd <= fullBegin) fullBegin = fullEnd = 0;
    const bool stream = Streams(g);
    const RowLoops& loops = Loops();
    RunBands(g.row1 - g.row0, SpreadBandCount(g), [&](int32_t, int32_t begin, int32_t end) {
        // The source row of destination row r, or -1 outside the clip.
        const auto sourceRow = [&](int32_t r) -> int64_t {
            const double l = floor(g.sy + rows[r].start * g.sH / g.dH);
            return l >= g.clipTop && l < g.clipBottom ? static_cast<int64_t>(l) : -1;
        };
        // The columns from .. to - 1 of a row one by one.
        const auto oneByOne = [&](const TQColor64* line, double rowCoverage, int32_t from, int32_t to,
                                  TQColor64* out) {
            for (int32_t j = from; j < to; ++j) {
                const Column& c = columns[j];
                if (c.source < 0) continue;
                const TQColor64 p = line[c.source];
                if (p.a == 0) continue;
                const double f = c.coverage * rowCoverage;
                if (f == 1) {
                    out[j] = p;
                } else {
                    out[j] = TQColor64{p.r, p.g, p.b, NearestAlpha(f, p.a)};
                }
            }
        };
        const auto rowAt = [&](int32_t r) {
            return destination + static_cast<size_t>(g.row0 + r) * static_cast<size_t>(destinationWidth) + g.col0;
        };
        int64_t l = begin < end ? sourceRow(begin) : -1;
        for (int32_t r = begin; r < end;) {
            const RowSpan& span = rows[r];
            const int64_t here = l;
            // An enlarged image repeats rows: a row of coverage 1 after a
            // row of coverage 1 from the same source row (at the same
            // alignment) is made in the same pass.
            const bool full = span.coverage == 1 && fullEnd > fullBegin;
            int32_t made = 1;
            l = r + 1 < end ? sourceRow(r + 1) : -1;
            TQColor64* out = rowAt(r);
            TQColor64* twin = nullptr;
            if (full && here >= 0 && r + 1 < end && l == here && rows[r + 1].coverage == 1 &&
                (static_cast<size_t>(destinationWidth) * sizeof(TQColor64)) % 32 == 0) {
                twin = rowAt(r + 1);
                made = 2;
                l = r + 2 < end ? sourceRow(r + 2) : -1;
            }
            if (here >= 0) {
                const TQColor64* line = source + static_cast<size_t>(here) * static_cast<size_t>(sourceWidth);
                const TQColor64* next =
                    l >= 0 && l != here ? source + static_cast<size_t>(l) * static_cast<size_t>(sourceWidth) : nullptr;
                if (full) {
                    // Coverage 1 x 1: the pixel itself.
                    oneByOne(line, span.coverage, 0, fullBegin, out);
                    loops.nearestRun(line, sources + fullBegin, fullEnd - fullBegin, next, out + fullBegin,
                                     twin ? twin + fullBegin : nullptr, stream);
                    oneByOne(line, span.coverage, fullEnd, columnCount, out);
                    if (twin) {
                        oneByOne(line, 1, 0, fullBegin, twin);
                        oneByOne(line, 1, fullEnd, columnCount, twin);
                    }
                } else {
                    oneByOne(line, span.coverage, 0, columnCount, out);
                }
            }
            r += made;
        }
        if (stream) resample::StreamDone();
    });
    return true;
}

// ---- pixel average ----------------------------------------------------------------

bool ResampleAverage(TQColor64* destination, int32_t destinationWidth, int32_t destinationHeight,
                     const TQColor64* source, int32_t sourceWidth, int32_t sourceHeight, const VMRect* clip, double dx,
                     double dy, double dW, double dH, double sx, double sy, double sW, double sH, TQHeap* heap)
{
    Geometry g;
    if (!PrepareGeometry(destination, destinationWidth, destinationHeight, source, sourceWidth, sourceHeight, clip,
                         dx, dy, dW, dH, sx, sy, sW, sH, g)) {
        return true;
    }
    Scratch scratch(heap);
    const int32_t columnCount = g.col1 - g.col0;
    AverageColumn* columns = scratch.Take<AverageColumn>(columnCount);
    RowSpan* rows = MakeRowSpans(g, scratch);
    if (!columns || !rows) return false;

    // The columns' footprints: first the taps inside the clip rectangle
    // are counted and the span of source columns they reach is found.
    int64_t tapTotal = 0;
    int32_t spanLeft = g.clipRight;
    int32_t spanRight = g.clipLeft;
    double a = 0;
    for (int32_t j = g.col0; j < g.col1; ++j) {
        const double w = Coverage(j, g.dx, g.dW);
        const double x0 = g.sx + a * g.sW / g.dW;
        const double x1 = g.sx + (a + w) * g.sW / g.dW;
        a += w;
        const int64_t first = static_cast<int64_t>(floor(x0));
        const int64_t end = static_cast<int64_t>(ceil(x1));
        const int64_t from = first > g.clipLeft ? first : g.clipLeft;
        const int64_t to = end < g.clipRight ? end : g.clipRight;
        if (to <= from) continue;
        tapTotal += to - from;
        if (from < spanLeft) spanLeft = static_cast<int32_t>(from);
        if (to > spanRight) spanRight = static_cast<int32_t>(to);
    }
    if (spanRight <= spanLeft) return true;
    const int32_t spanWidth = spanRight - spanLeft;
    AverageTap* taps = scratch.Take<AverageTap>(tapTotal);
    double* factors = scratch.Take<double>(columnCount);
    uint8_t* usable = scratch.Take<uint8_t>(columnCount);
    if (!taps || !factors || !usable) return false;
    double minimumArea = -1;
    int32_t tapCount = 0;
    a = 0;
    for (int32_t j = g.col0; j < g.col1; ++j) {
        const double w = Coverage(j, g.dx, g.dW);
        const double x0 = g.sx + a * g.sW / g.dW;
        const double x1 = g.sx + (a + w) * g.sW / g.dW;
        a += w;
        AverageColumn& c = columns[j - g.col0];
        c.tapStart = tapCount;
        double area = 0;
        const int64_t end = static_cast<int64_t>(ceil(x1));
        for (int64_t k = static_cast<int64_t>(floor(x0)); k < end; ++k) {
            const double at = static_cast<double>(k);
            double cx = at < x0 ? at - x0 + 1 : x1 - at;
            if (!(at < x0) && cx > 1) cx = 1;
            area += cx;
            if (k >= g.clipLeft && k < g.clipRight) {
                taps[tapCount++] = AverageTap{static_cast<int32_t>(k - spanLeft), cx};
            }
        }
        c.tapCount = tapCount - c.tapStart;
        c.area = area;
        c.factor = area > 0 ? w / area : 0;
        factors[j - g.col0] = c.factor;
        usable[j - g.col0] = c.tapCount > 0 ? 1 : 0;
        if (c.tapCount > 0 && (minimumArea < 0 || area < minimumArea)) minimumArea = area;
    }
    const AverageTable table = {columns, taps, factors, usable, minimumArea, columnCount};

    // Each thread's row of vertical sums.
    const int32_t bands = BandCount(g);
    Sum4* sums[kMaxThreads];
    for (int32_t k = 0; k < bands; ++k) {
        sums[k] = scratch.Take<Sum4>(spanWidth);
        if (!sums[k]) return false;
    }
    const RowLoops& loops = Loops();
    const bool stream = Streams(g);
    RunBandsOnSlots(g.row1 - g.row0, bands, [&](int32_t slot, int32_t begin, int32_t end) {
        Sum4* v = sums[slot];
        // The rows and weights the vertical sums hold (a few, for reuse
        // by the next row when it covers the same).
        const int32_t kKept = 8;
        int64_t keptFirst = -1;
        int32_t keptCount = -1;
        double keptWeights[kKept];
        for (int32_t r = begin; r < end; ++r) {
            const RowSpan& span = rows[r];
            const double y0 = g.sy + span.start * g.sH / g.dH;
            const double y1 = g.sy + (span.start + span.coverage) * g.sH / g.dH;
            const int64_t first = static_cast<int64_t>(floor(y0));
            const int64_t last = static_cast<int64_t>(ceil(y1));
            double areaY = 0;
            int64_t insideFirst = -1;
            int32_t insideCount = 0;
            bool same = true;
            for (int64_t l = first; l < last; ++l) {
                const double at = static_cast<double>(l);
                double cy = at < y0 ? at - y0 + 1 : y1 - at;
                if (!(at < y0) && cy > 1) cy = 1;
                areaY += cy;
                if (l < g.clipTop || l >= g.clipBottom) continue;
                if (insideFirst < 0) insideFirst = l;
                same = same && insideCount < kKept && insideCount < keptCount && keptWeights[insideCount] == cy;
                ++insideCount;
            }
            if (insideCount == 0) continue;
            if (!(same && insideFirst == keptFirst && insideCount == keptCount)) {
                keptFirst = insideFirst;
                keptCount = insideCount;
                const TQColor64* lines[resample::kRowsAtOnce];
                double weights[resample::kRowsAtOnce];
                int32_t n = 0;
                int32_t pending = 0;
                for (int64_t l = first; l < last; ++l) {
                    if (l < g.clipTop || l >= g.clipBottom) continue;
                    const double at = static_cast<double>(l);
                    double cy = at < y0 ? at - y0 + 1 : y1 - at;
                    if (!(at < y0) && cy > 1) cy = 1;
                    if (n < kKept) keptWeights[n] = cy;
                    lines[pending] = source + static_cast<size_t>(l) * static_cast<size_t>(sourceWidth) + spanLeft;
                    weights[pending] = cy;
                    ++pending;
                    ++n;
                    if (pending == resample::kRowsAtOnce || n == insideCount) {
                        loops.accumulateRows(lines, weights, pending, n == pending, spanWidth, v);
                        pending = 0;
                    }
                }
                if (keptCount > kKept) keptCount = -1;
            }
            TQColor64* out = destination + static_cast<size_t>(g.row0 + r) * static_cast<size_t>(destinationWidth) +
                             g.col0;
            loops.storeAverage(areaY, areaY > 0 ? span.coverage / areaY : 0, table, v, out, stream);
        }
        if (stream) resample::StreamDone();
    });
    return true;
}

// ---- bilinear -----------------------------------------------------------------------

bool ResampleBilinear(TQColor64* destination, int32_t destinationWidth, int32_t destinationHeight,
                      const TQColor64* source, int32_t sourceWidth, int32_t sourceHeight, const VMRect* clip,
                      double dx, double dy, double dW, double dH, double sx, double sy, double sW, double sH,
                      int32_t boundary, bool fade, TQHeap* heap)
{
    Geometry g;
    if (!PrepareGeometry(destination, destinationWidth, destinationHeight, source, sourceWidth, sourceHeight, clip,
                         dx, dy, dW, dH, sx, sy, sW, sH, g)) {
        return true;
    }
    if (boundary != kBoundaryClamp && boundary != kBoundaryRepeat) boundary = kBoundaryClip;
    Scratch scratch(heap);
    const int32_t columnCount = g.col1 - g.col0;
    const int32_t clipWidth = g.clipRight - g.clipLeft;
    BilinearColumn* columns = scratch.Take<BilinearColumn>(columnCount);
    double* coverages = scratch.Take<double>(columnCount);
    double* insides = scratch.Take<double>(columnCount);
    double* interiorFactors = scratch.Take<double>(columnCount);
    uint8_t* interiorWritable = scratch.Take<uint8_t>(columnCount);
    RowSpan* rows = MakeRowSpans(g, scratch);
    // Where each source column of the clip rectangle sits in the row of
    // the columns the samples read (-1: read by none).
    int32_t* positionOf = scratch.Take<int32_t>(clipWidth);
    if (!columns || !coverages || !insides || !interiorFactors || !interiorWritable || !rows || !positionOf) {
        return false;
    }
    for (int32_t k = 0; k < clipWidth; ++k) positionOf[k] = -1;

    double a = 0;
    for (int32_t j = g.col0; j < g.col1; ++j) {
        const double w = Coverage(j, g.dx, g.dW);
        const double x = g.sx + (a + w / 2) * g.sW / g.dW;
        a += w;
        const double shifted = x + kSampleOffset;
        const double at = floor(shifted);
        const double fx = shifted - at;
        const int64_t sample = static_cast<int64_t>(at);
        const BoundaryIndex b0 = HandleBoundary(sample - 1, g.clipLeft, g.clipRight, boundary);
        const BoundaryIndex b1 = HandleBoundary(sample, g.clipLeft, g.clipRight, boundary);
        BilinearColumn& c = columns[j - g.col0];
        // A skipped sample reads the other one with no weight.
        const int32_t read0 = b0.skipped && !b1.skipped ? b1.index : b0.index;
        const int32_t read1 = b1.skipped && !b0.skipped ? b0.index : b1.index;
        c.position0 = read0;  // made positions below
        c.position1 = read1;
        c.weight0 = b0.skipped ? 0 : 1 - fx;
        c.weight1 = b1.skipped ? 0 : fx;
        double inside = 0;
        if (b0.inside) inside += 1 - fx;
        if (b1.inside) inside += fx;
        insides[j - g.col0] = inside;
        coverages[j - g.col0] = w;
        // A row of coverage 1 and inside weight 1 makes these of the
        // general factor and condition.
        double interior = w * 1.0;
        if (fade && boundary != kBoundaryClip && inside * 1.0 < kFadeLimit) {
            interior = interior * (inside * 1.0) / kFadeLimit;
        }
        interiorFactors[j - g.col0] = interior;
        interiorWritable[j - g.col0] = boundary == kBoundaryClip || inside * 1.0 > 0 ? 1 : 0;
        positionOf[read0 - g.clipLeft] = 0;
        positionOf[read1 - g.clipLeft] = 0;
    }
    int32_t usedCount = 0;
    for (int32_t k = 0; k < clipWidth; ++k) {
        if (positionOf[k] >= 0) positionOf[k] = usedCount++;
    }
    const BilinearTable table = {columns, coverages, insides, interiorFactors, interiorWritable, columnCount};
    int32_t* used = scratch.Take<int32_t>(usedCount);
    if (!used) return false;
    for (int32_t k = 0; k < clipWidth; ++k) {
        if (positionOf[k] >= 0) used[positionOf[k]] = g.clipLeft + k;
    }
    for (int32_t j = 0; j < columnCount; ++j) {
        columns[j].position0 = positionOf[columns[j].position0 - g.clipLeft];
        columns[j].position1 = positionOf[columns[j].position1 - g.clipLeft];
    }

    // Each thread's two premultiplied source rows and its row of vertical
    // sums. Enlarged rows read the same source rows again: those are kept
    // premultiplied; otherwise each row is premultiplied on the way.
    const bool reuseRows = g.dH > g.sH;
    const bool stream = Streams(g);
    const int32_t bands = BandCount(g);
    Sum4* premultiplied[kMaxThreads][2];
    Sum4* sums[kMaxThreads];
    for (int32_t k = 0; k < bands; ++k) {
        premultiplied[k][0] = reuseRows ? scratch.Take<Sum4>(usedCount) : nullptr;
        premultiplied[k][1] = reuseRows ? scratch.Take<Sum4>(usedCount) : nullptr;
        sums[k] = scratch.Take<Sum4>(usedCount);
        if ((reuseRows && (!premultiplied[k][0] || !premultiplied[k][1])) || !sums[k]) return false;
    }
    const RowLoops& loops = Loops();
    const bool clipMode = boundary == kBoundaryClip;
    const bool fading = fade && !clipMode;
    RunBandsOnSlots(g.row1 - g.row0, bands, [&](int32_t slot, int32_t begin, int32_t end) {
        Sum4* kept[2] = {premultiplied[slot][0], premultiplied[slot][1]};
        int32_t keptRow[2] = {-1, -1};
        // The premultiplied source row l, made into the slot that does not
        // hold row keep.
        const auto fetch = [&](int32_t l, int32_t keep) -> const Sum4* {
            for (int32_t s = 0; s < 2; ++s) {
                if (keptRow[s] == l) return kept[s];
            }
            const int32_t s = keptRow[0] == keep ? 1 : 0;
            keptRow[s] = l;
            loops.premultiply(source + static_cast<size_t>(l) * static_cast<size_t>(sourceWidth), used, usedCount,
                              kept[s]);
            return kept[s];
        };
        Sum4* v = sums[slot];
        // The two samples of destination row r.
        struct RowSamples {
            bool skipped;  // nothing to write
            double inside, h0, h1;
            int32_t l0, l1;
        };
        const auto samplesOf = [&](int32_t r) {
            RowSamples samples = {};
            const RowSpan& span = rows[r];
            const double y = g.sy + (span.start + span.coverage / 2) * g.sH / g.dH;
            const double shifted = y + kSampleOffset;
            const double at = floor(shifted);
            const double fy = shifted - at;
            const int64_t sample = static_cast<int64_t>(at);
            const BoundaryIndex b0 = HandleBoundary(sample - 1, g.clipTop, g.clipBottom, boundary);
            const BoundaryIndex b1 = HandleBoundary(sample, g.clipTop, g.clipBottom, boundary);
            double inside = 0;
            if (b0.inside) inside += 1 - fy;
            if (b1.inside) inside += fy;
            samples.skipped = (b0.skipped && b1.skipped) || (!clipMode && !(inside > 0));
            samples.inside = inside;
            samples.h0 = b0.skipped ? 0 : 1 - fy;
            samples.h1 = b1.skipped ? 0 : fy;
            // A skipped sample reads the other row with no weight.
            samples.l0 = b0.skipped ? b1.index : b0.index;
            samples.l1 = b1.skipped ? b0.index : b1.index;
            return samples;
        };
        RowSamples nextSamples = begin < end ? samplesOf(begin) : RowSamples{};
        for (int32_t r = begin; r < end; ++r) {
            const RowSpan& span = rows[r];
            const RowSamples samples = nextSamples;
            if (r + 1 < end) nextSamples = samplesOf(r + 1);
            if (samples.skipped) continue;
            const double inside = samples.inside;
            const double h0 = samples.h0;
            const double h1 = samples.h1;
            const int32_t l0 = samples.l0;
            const int32_t l1 = samples.l1;
            if (reuseRows) {
                const Sum4* p0 = fetch(l0, l1);
                const Sum4* p1 = fetch(l1, l0);
                loops.blend(p0, h0, p1, h1, usedCount, v);
            } else {
                const TQColor64* ahead[2] = {nullptr, nullptr};
                if (r + 1 < end && !nextSamples.skipped) {
                    ahead[0] = source + static_cast<size_t>(nextSamples.l0) * static_cast<size_t>(sourceWidth);
                    ahead[1] = source + static_cast<size_t>(nextSamples.l1) * static_cast<size_t>(sourceWidth);
                }
                loops.blendRows(source + static_cast<size_t>(l0) * static_cast<size_t>(sourceWidth), h0,
                                source + static_cast<size_t>(l1) * static_cast<size_t>(sourceWidth), h1, used,
                                usedCount, ahead[0] ? ahead : nullptr, v);
            }
            const BilinearRow row = {span.coverage, inside, clipMode, fading, span.coverage == 1 && inside == 1};
            TQColor64* out = destination + static_cast<size_t>(g.row0 + r) * static_cast<size_t>(destinationWidth) +
                             g.col0;
            loops.storeBilinear(row, table, v, out, stream);
        }
        if (stream) resample::StreamDone();
    });
    return true;
}

// ---- the portable row loops -----------------------------------------------------

namespace resample {

namespace {

inline Sum4 Premultiply(const TQColor64& p)
{
    const double a = p.a;
    return Sum4{p.r * a, p.g * a, p.b * a, a};
}

inline uint16_t Truncate(double v)
{
    const int32_t t = static_cast<int32_t>(v);
    return static_cast<uint16_t>(t < 0 ? 0 : (t > 65535 ? 65535 : t));
}

inline TQColor64 Store(const Sum4& t, double inverse, double alphaFactor)
{
    return TQColor64{Truncate(t.r * inverse + kResultBias), Truncate(t.g * inverse + kResultBias),
                     Truncate(t.b * inverse + kResultBias), Truncate(t.a * alphaFactor + kResultBias)};
}

void PortablePremultiply(const TQColor64* row, const int32_t* columns, int32_t count, Sum4* out)
{
    if (columns) {
        for (int32_t i = 0; i < count; ++i) out[i] = Premultiply(row[columns[i]]);
    } else {
        for (int32_t i = 0; i < count; ++i) out[i] = Premultiply(row[i]);
    }
}

void PortableBlend(const Sum4* a, double w0, const Sum4* b, double w1, int32_t count, Sum4* out)
{
    for (int32_t i = 0; i < count; ++i) {
        out[i] = Sum4{w0 * a[i].r + w1 * b[i].r, w0 * a[i].g + w1 * b[i].g, w0 * a[i].b + w1 * b[i].b,
                      w0 * a[i].a + w1 * b[i].a};
    }
}

void PortableBlendRows(const TQColor64* a, double w0, const TQColor64* b, double w1, const int32_t* columns,
                       int32_t count, const TQColor64* const* next, Sum4* out)
{
    for (int32_t i = 0; i < count; ++i) {
        if (next && (i & 1) == 0) {
            PrefetchPixel(next[0] + columns[i]);
            PrefetchPixel(next[1] + columns[i]);
        }
        const Sum4 p0 = Premultiply(a[columns[i]]);
        const Sum4 p1 = Premultiply(b[columns[i]]);
        out[i] = Sum4{w0 * p0.r + w1 * p1.r, w0 * p0.g + w1 * p1.g, w0 * p0.b + w1 * p1.b, w0 * p0.a + w1 * p1.a};
    }
}

void PortableAccumulateRows(const TQColor64* const* rows, const double* w, int32_t rowCount, bool first,
                            int32_t count, Sum4* acc)
{
    for (int32_t i = 0; i < count; ++i) {
        int32_t r = 0;
        Sum4 t = acc[i];
        if (first) {
            const Sum4 p = Premultiply(rows[0][i]);
            t = Sum4{w[0] * p.r, w[0] * p.g, w[0] * p.b, w[0] * p.a};
            r = 1;
        }
        for (; r < rowCount; ++r) {
            const Sum4 p = Premultiply(rows[r][i]);
            t = Sum4{t.r + w[r] * p.r, t.g + w[r] * p.g, t.b + w[r] * p.b, t.a + w[r] * p.a};
        }
        acc[i] = t;
    }
}

void PortableStoreBilinear(const BilinearRow& row, const BilinearTable& table, const Sum4* v, TQColor64* out, bool)
{
    const BilinearColumn* columns = table.columns;
    const int32_t count = table.count;
    double lastAlpha = -1;
    double inverse = 0;
    for (int32_t j = 0; j < count; ++j) {
        const BilinearColumn& c = columns[j];
        const Sum4& s0 = v[c.position0];
        const Sum4& s1 = v[c.position1];
        const double alpha = c.weight0 * s0.a + c.weight1 * s1.a;
        if (!(alpha > 0)) continue;
        const double inside = table.insides[j] * row.inside;
        if (!row.clipMode && !(inside > 0)) continue;
        double f = table.coverages[j] * row.coverage;
        if (row.fade && inside < kFadeLimit) f = f * inside / kFadeLimit;
        if (alpha != lastAlpha) {
            lastAlpha = alpha;
            inverse = 1 / alpha;
        }
        const Sum4 t = {c.weight0 * s0.r + c.weight1 * s1.r, c.weight0 * s0.g + c.weight1 * s1.g,
                        c.weight0 * s0.b + c.weight1 * s1.b, alpha};
        out[j] = Store(t, inverse, f);
    }
}

void PortableStoreAverage(double areaY, double factorY, const AverageTable& table, const Sum4* v, TQColor64* out,
                          bool)
{
    const AverageColumn* columns = table.columns;
    const AverageTap* taps = table.taps;
    const int32_t count = table.count;
    double lastAlpha = -1;
    double inverse = 0;
    for (int32_t j = 0; j < count; ++j) {
        const AverageColumn& c = columns[j];
        if (c.tapCount == 0 || !(c.area * areaY > kMinExtent)) continue;
        const AverageTap* tap = taps + c.tapStart;
        const Sum4& first = v[tap[0].position];
        Sum4 t = {tap[0].weight * first.r, tap[0].weight * first.g, tap[0].weight * first.b, tap[0].weight * first.a};
        for (int32_t k = 1; k < c.tapCount; ++k) {
            const Sum4& s = v[tap[k].position];
            const double w = tap[k].weight;
            t = Sum4{t.r + w * s.r, t.g + w * s.g, t.b + w * s.b, t.a + w * s.a};
        }
        if (!(t.a > 0)) continue;
        if (t.a != lastAlpha) {
            lastAlpha = t.a;
            inverse = 1 / t.a;
        }
        out[j] = Store(t, inverse, c.factor * factorY);
    }
}

void PortableNearestRun(const TQColor64* line, const int32_t* sources, int32_t count, const TQColor64* next,
                        TQColor64* out, TQColor64* twin, bool)
{
    for (int32_t j = 0; j < count; ++j) {
        if (next && (j & 1) == 0) PrefetchPixel(next + sources[j]);
        const TQColor64 p = line[sources[j]];
        if (p.a == 0) continue;
        out[j] = p;
        if (twin) twin[j] = p;
    }
}

const RowLoops kPortableLoops = {PortablePremultiply,   PortableBlend,        PortableBlendRows, PortableAccumulateRows,
                                 PortableStoreBilinear, PortableStoreAverage, PortableNearestRun};

} // namespace

const RowLoops& GetPortableRowLoops()
{
    return kPortableLoops;
}

} // namespace resample

} // namespace adjustpack
