// Shrinking and expanding the selection.
#include "docwindow/pixels/SelectionDistance.h"

#include <math.h>
#include <string.h>

#include <atomic>
#include <new>

#include "core/ParallelParts.h"
#include "docwindow/pixels/SelectionDistance_p.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Pixel classes, kept in the area plane while the map is built.
enum : uint8_t { kOutside = 0, kEdge = 1, kInside = 2 };

struct Region {
    int32_t left, top, right, bottom;  // inclusive
    int32_t Width() const { return right - left + 1; }
};

class OffsetList {
public:
    ~OffsetList()
    {
        delete[] weights;
        delete[] rings;
        delete[] indices;
        delete[] runs;
    }
    // The offsets of [-a, a]^2 with minD2 < d2 < (a + 1)^2, row by row from
    // the top and each row from the left, in a plane of the width.
    bool Build(int32_t a, int64_t minD2Times4, int32_t width)
    {
        const int32_t limit = (a + 1) * (a + 1);
        const size_t side = 2 * static_cast<size_t>(a) + 1;
        weights = new (std::nothrow) int32_t[side * side];
        rings = new (std::nothrow) double[side * side];
        indices = new (std::nothrow) ptrdiff_t[side * side];
        runs = new (std::nothrow) OffsetRun[2 * side];  // a row of an annulus holds two at most
        if (!weights || !rings || !indices || !runs) return false;
        count = 0;
        runCount = 0;
        this->a = a;
        for (int32_t dy = -a; dy <= a; ++dy) {
            bool open = false;
            for (int32_t dx = -a; dx <= a; ++dx) {
                const int32_t d2 = dx * dx + dy * dy;
                if (d2 >= limit || 4 * static_cast<int64_t>(d2) <= minD2Times4) {
                    open = false;
                    continue;
                }
                if (!open) runs[runCount++] = OffsetRun{dy, dx, 0, count};
                open = true;
                ++runs[runCount - 1].count;
                weights[count] = d2 > a * a ? limit - d2 : 2 * a + 1;
                rings[count] = d2 <= a * a ? 1.0 : (static_cast<double>(limit) - d2) / (2.0 * a + 1.0);
                indices[count] = static_cast<ptrdiff_t>(dy) * width + dx;
                ++count;
            }
        }
        return true;
    }
    // Per offset: the distance weight times 2a + 1, and the distance weight
    // (1, or ((a + 1)^2 - d2) / (2a + 1) beyond a), and dy x width + dx.
    int32_t* weights = nullptr;
    double* rings = nullptr;
    ptrdiff_t* indices = nullptr;
    int32_t a = 0;
    OffsetRun* runs = nullptr;
    int32_t count = 0;
    int32_t runCount = 0;
};

// Calls each(k, at) for the offsets of the window of (x, y) that lie in the
// region, in the list's order: k the offset's index in the list, at the
// plane index of the cell.
template <typename Each>
inline void ForEachOffset(const OffsetList& list, const Region& r, int32_t width, int32_t x, int32_t y, Each each)
{
    const int32_t a = list.a;
    if (x - a >= r.left && x + a <= r.right && y - a >= r.top && y + a <= r.bottom) {
        // The whole window inside: no cell to test.
        const ptrdiff_t at = static_cast<ptrdiff_t>(y) * width + x;
        for (int32_t k = 0; k < list.count; ++k) each(k, static_cast<size_t>(at + list.indices[k]));
        return;
    }
    for (int32_t n = 0; n < list.runCount; ++n) {
        const OffsetRun& run = list.runs[n];
        const int32_t qy = y + run.dy;
        if (qy < r.top || qy > r.bottom) continue;
        int32_t from = run.dx, to = run.dx + run.count - 1;
        if (x + from < r.left) from = r.left - x;
        if (x + to > r.right) to = r.right - x;
        const size_t rowAt = static_cast<size_t>(qy) * width;
        for (int32_t dx = from; dx <= to; ++dx) each(run.first + dx - run.dx, rowAt + static_cast<size_t>(x + dx));
    }
}

double* MapOf(const SelectionDistanceJob& job)
{
    return static_cast<double*>(job.scratch);
}

int32_t* WorkOf(const SelectionDistanceJob& job)
{
    return reinterpret_cast<int32_t*>(static_cast<uint8_t*>(job.scratch) +
                                      static_cast<size_t>(job.width) * job.height * sizeof(double));
}

// The classes of the region's pixels into the area plane, rows [first,
// last] (all of the region's by default).
void Classify(const SelectionDistanceJob& job, const Region& r, int32_t first = -1, int32_t last = -1)
{
    const int32_t w = job.width;
    const VMRect& b = job.bounds;
    const uint8_t* s = job.selection;
    if (first < 0) {
        first = r.top;
        last = r.bottom;
    }
    for (int32_t y = first; y <= last; ++y) {
        uint8_t* cls = job.area + static_cast<size_t>(y) * w;
        memset(cls + r.left, kOutside, static_cast<size_t>(r.Width()));
        if (y < b.top || y > b.bottom) continue;
        const uint8_t* row = s + static_cast<size_t>(y) * w;
        const uint8_t* up = y > b.top ? row - w : nullptr;
        const uint8_t* down = y < b.bottom ? row + w : nullptr;
        int32_t x = b.left;
        auto classify = [&](int32_t at) {
            if (!row[at]) return;
            const bool edge = !up || !down || at == b.left || at == b.right || !row[at - 1] || !row[at + 1] ||
                              !up[at] || !down[at];
            cls[at] = edge ? kEdge : kInside;
        };
#if defined(__SSE2__)
        if (up && down && b.right - b.left >= 2) {
            // Sixteen pixels a step between the bounds' columns: a selected
            // byte counts 1, and 1 more when its four neighbours are selected.
            classify(x++);
            const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi8(1);
            for (; x + 16 <= b.right; x += 16) {
                auto isZero = [&](const uint8_t* p) {
                    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), zero);
                };
                const __m128i none = isZero(row + x);
                const __m128i someNone = _mm_or_si128(_mm_or_si128(none, isZero(row + x - 1)),
                                                      _mm_or_si128(_mm_or_si128(isZero(row + x + 1), isZero(up + x)),
                                                                   isZero(down + x)));
                const __m128i c = _mm_add_epi8(_mm_andnot_si128(none, one), _mm_andnot_si128(someNone, one));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(cls + x), c);
            }
        }
#endif
        for (; x <= b.right; ++x) classify(x);
    }
}

// True when every byte within the bounds is 0 or 255.
bool IsHard(const SelectionDistanceJob& job)
{
    const VMRect& b = job.bounds;
    for (int32_t y = b.top; y <= b.bottom; ++y) {
        const uint8_t* row = job.selection + static_cast<size_t>(y) * job.width;
        for (int32_t x = b.left; x <= b.right; ++x) {
            if (static_cast<uint8_t>(row[x] + 1) > 1) return false;
        }
    }
    return true;
}

// A hard selection (bytes 0 and 255 only): every qualifying cell is fully
// selected, so a pixel's new value is 255 or 0 by its distance alone, and
// only whether an edge pixel lies within the radius matters. Per column
// the vertical distance g to the nearest edge pixel (capped beyond the
// radius), then per row whether some column x' reaches the pixel:
// (x - x')^2 + g(x')^2 within the radius, found from both sides with the
// reach of each g from a table. Exact, in integers, one pass whatever the
// radius. Shrink keeps the inside pixels with no edge pixel at a squared
// distance <= (a - 1)^2; expand takes every selected pixel and every pixel
// with an edge pixel at a squared distance < (a + 1)^2.
bool ResizeHard(const SelectionDistanceJob& job, const Region& r, bool expand)
{
    const int32_t a = job.radius;
    const int32_t w = job.width;
    const int32_t rw = r.Width();
    // Reach of a column with vertical distance g <= gMax.
    const int64_t limit = expand ? static_cast<int64_t>(a + 1) * (a + 1) - 1 : static_cast<int64_t>(a - 1) * (a - 1);
    const int32_t gMax = expand ? a : a - 1;
    if (gMax >= 65535) return false;
    int32_t local[64];
    int32_t* reachOf = gMax < 64 ? local : new (std::nothrow) int32_t[static_cast<size_t>(gMax) + 1];
    if (!reachOf) return false;
    for (int32_t g = 0; g <= gMax; ++g) {
        const int64_t rest = limit - static_cast<int64_t>(g) * g;
        int32_t k = static_cast<int32_t>(sqrt(static_cast<double>(rest)));
        while (static_cast<int64_t>(k) * k > rest) --k;
        while (static_cast<int64_t>(k + 1) * (k + 1) <= rest) ++k;
        reachOf[g] = k;
    }
    Classify(job, r);
    const uint16_t beyond = static_cast<uint16_t>(gMax + 1);
    uint16_t* g = static_cast<uint16_t*>(job.scratch);
    uint16_t* running = reinterpret_cast<uint16_t*>(WorkOf(job));
    uint8_t* fromLeft = reinterpret_cast<uint8_t*>(running + rw);
    // Columns: down, then up.
    for (int32_t x = 0; x < rw; ++x) running[x] = beyond;
    for (int32_t y = r.top; y <= r.bottom; ++y) {
        const uint8_t* cls = job.area + static_cast<size_t>(y) * w + r.left;
        uint16_t* gr = g + static_cast<size_t>(y) * w + r.left;
        for (int32_t x = 0; x < rw; ++x) {
            uint16_t v = running[x];
            v = cls[x] == kEdge ? 0 : (v < beyond ? static_cast<uint16_t>(v + 1) : beyond);
            running[x] = v;
            gr[x] = v;
        }
    }
    for (int32_t x = 0; x < rw; ++x) running[x] = beyond;
    for (int32_t y = r.bottom; y >= r.top; --y) {
        const uint8_t* cls = job.area + static_cast<size_t>(y) * w + r.left;
        uint16_t* gr = g + static_cast<size_t>(y) * w + r.left;
        for (int32_t x = 0; x < rw; ++x) {
            uint16_t v = running[x];
            v = cls[x] == kEdge ? 0 : (v < beyond ? static_cast<uint16_t>(v + 1) : beyond);
            running[x] = v;
            if (v < gr[x]) gr[x] = v;
        }
    }
    // Rows: reached from the left (the furthest x' + reach so far), then
    // from the right (the nearest x' - reach so far).
    for (int32_t y = r.top; y <= r.bottom; ++y) {
        uint8_t* row = job.area + static_cast<size_t>(y) * w + r.left;
        const uint16_t* gr = g + static_cast<size_t>(y) * w + r.left;
        int32_t furthest = -1;
        for (int32_t x = 0; x < rw; ++x) {
            if (gr[x] < beyond && x + reachOf[gr[x]] > furthest) furthest = x + reachOf[gr[x]];
            fromLeft[x] = furthest >= x;
        }
        int32_t nearest = INT32_MAX;
        for (int32_t x = rw - 1; x >= 0; --x) {
            if (gr[x] < beyond && x - reachOf[gr[x]] < nearest) nearest = x - reachOf[gr[x]];
            const bool reached = fromLeft[x] || nearest <= x;
            const uint8_t cls = row[x];
            const bool selected = expand ? (cls != kOutside || reached) : (cls == kInside && !reached);
            row[x] = selected ? 255 : 0;
        }
    }
    if (reachOf != local) delete[] reachOf;
    return true;
}

// ---------------------------------------------------------------------------
// Hard selections on bit planes: one bit a pixel, 64 pixels a word, so that
// a radius costs a few word operations per 64 pixels and row. The region's
// pixel x is bit (x - left) % 64 of word (x - left) / 64 of its row; each
// row has a zero word past its last.

class BitPlanes {
public:
    // Planes of the region's rows in the scratch (not cleared); false when
    // it is too small.
    bool Set(void* scratch, size_t bytes, const Region& r, int32_t planes)
    {
        left_ = r.left;
        width_ = r.Width();
        rows_ = r.bottom - r.top + 1;
        words_ = (width_ + 63) / 64 + 1;
        const size_t plane = static_cast<size_t>(words_) * rows_;
        if (plane * planes * sizeof(uint64_t) > bytes) return false;
        base_ = static_cast<uint64_t*>(scratch);
        plane_ = plane;
        return true;
    }
    uint64_t* Row(int32_t plane, int32_t row) const
    {
        return base_ + plane * plane_ + static_cast<size_t>(row) * words_;
    }
    int32_t Words() const { return words_; }
    int32_t Rows() const { return rows_; }
    int32_t Width() const { return width_; }
    int32_t Left() const { return left_; }

private:
    uint64_t* base_ = nullptr;
    size_t plane_ = 0;
    int32_t left_ = 0, width_ = 0, rows_ = 0, words_ = 0;
};

// The bits of count bytes (each non-zero byte a 1), 64 at most; soft is set
// when a byte is neither 0 nor 255. A byte's top bit is its bit when it is
// 0 or 255, which is so exactly when the byte equals its sign spread over
// all its bits.
uint64_t PackBytes(const uint8_t* bytes, int32_t count, bool& soft)
{
    uint64_t bits = 0;
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i odd = zero;
    for (; i + 16 <= count; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        odd = _mm_or_si128(odd, _mm_xor_si128(v, _mm_cmplt_epi8(v, zero)));
        bits |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(v))) << i;
    }
    soft = soft || _mm_movemask_epi8(_mm_cmpeq_epi8(odd, zero)) != 0xFFFF;
#endif
    for (; i < count; ++i) {
        bits |= static_cast<uint64_t>(bytes[i] != 0) << i;
        soft = soft || static_cast<uint8_t>(bytes[i] + 1) > 1;
    }
    return bits;
}

// Row's bits shifted by s pixels: toward higher x (up) or lower x.
inline uint64_t ShiftedWord(const uint64_t* row, int32_t words, int32_t k, int32_t s, bool up)
{
    const int32_t q = s >> 6, b = s & 63;
    if (up) {
        const int32_t j = k - q;
        const uint64_t hi = j >= 0 && j < words ? row[j] : 0;
        if (b == 0) return hi;
        const uint64_t lo = j - 1 >= 0 && j - 1 < words ? row[j - 1] : 0;
        return (hi << b) | (lo >> (64 - b));
    }
    const int32_t j = k + q;
    const uint64_t lo = j >= 0 && j < words ? row[j] : 0;
    if (b == 0) return lo;
    const uint64_t hi = j + 1 < words ? row[j + 1] : 0;
    return (lo >> b) | (hi << (64 - b));
}

// Row by row: out = in widened by step pixels each way.
void WidenBits(const BitPlanes& bits, int32_t in, int32_t out, int32_t step)
{
    const int32_t words = bits.Words();
    for (int32_t y = 0; y < bits.Rows(); ++y) {
        const uint64_t* row = bits.Row(in, y);
        uint64_t* widened = bits.Row(out, y);
        for (int32_t k = 0; k < words; ++k)
            widened[k] = row[k] | ShiftedWord(row, words, k, step, true) | ShiftedWord(row, words, k, step, false);
    }
}

// out = the dilation of plane `from` by the disk of offsets with dx^2 +
// dy^2 <= limit (|dy| <= reach): the rows dy = +-reach .. 0 take ever wider
// horizontal dilations of the source (made in the planes spreadA and
// spreadB in turn), ORed along the columns.
void DilateBits(const BitPlanes& bits, int32_t from, int32_t spreadA, int32_t spreadB, int32_t out, int32_t reach,
                int64_t limit)
{
    const int32_t words = bits.Words(), rows = bits.Rows();
    // Half-width of the disk's row dy.
    auto halfWidth = [limit](int32_t dy) {
        const int64_t rest = limit - static_cast<int64_t>(dy) * dy;
        int64_t k = static_cast<int64_t>(sqrt(static_cast<double>(rest)));
        while (k * k > rest) --k;
        while ((k + 1) * (k + 1) <= rest) ++k;
        return static_cast<int32_t>(k);
    };
    int32_t spread = from, width = 0;  // the widest dilation made, and its width
    bool first = true;
    for (int32_t dy = reach; dy >= 0; --dy) {
        const int32_t w = halfWidth(dy);
        // Widen to w: the dilation of width shifted by up to 2 width + 1
        // each way still covers every pixel between.
        while (width < w) {
            const int32_t step = w - width <= 2 * width + 1 ? w - width : 2 * width + 1;
            const int32_t next = spread == spreadA ? spreadB : spreadA;
            WidenBits(bits, spread, next, step);
            spread = next;
            width += step;
        }
        for (int32_t y = 0; y < rows; ++y) {
            uint64_t* o = bits.Row(out, y);
            const uint64_t* up = y - dy >= 0 ? bits.Row(spread, y - dy) : nullptr;
            const uint64_t* down = dy > 0 && y + dy < rows ? bits.Row(spread, y + dy) : nullptr;
            if (first) {
                for (int32_t k = 0; k < words; ++k) o[k] = (up ? up[k] : 0) | (down ? down[k] : 0);
            } else {
                for (int32_t k = 0; k < words; ++k) o[k] |= (up ? up[k] : 0) | (down ? down[k] : 0);
            }
        }
        first = false;
    }
}

// The selection's bits of region row y (plane row y - r.top) within its
// bounds: whole words from the region's left (the region lies in the
// plane), the columns outside the bounds masked off; zero outside the
// bounds' rows. soft is set by a partly selected byte.
void PackRow(const SelectionDistanceJob& job, const Region& r, int32_t y, uint64_t* row, int32_t words, bool& soft)
{
    const VMRect& b = job.bounds;
    if (y < b.top || y > b.bottom) {
        memset(row, 0, words * sizeof(uint64_t));
        return;
    }
    const int32_t from = b.left - r.left, to = b.right - r.left;  // bits, inclusive
    const uint8_t* in = job.selection + static_cast<size_t>(y) * job.width + r.left;
    for (int32_t k = 0; k < words; ++k) {
        const int32_t x = 64 * k;
        if (x > to || x + 63 < from) {
            row[k] = 0;
            continue;
        }
        const int32_t lo = from > x ? from : x, hi = to < x + 63 ? to : x + 63;
        row[k] = PackBytes(in + lo, hi - lo + 1, soft) << (lo - x);
    }
}

// The bits of a row as bytes 0 or 255 into region row y of the area.
void UnpackRow(const SelectionDistanceJob& job, const Region& r, int32_t y, const uint64_t* o)
{
    const int32_t width = r.Width();
    uint8_t* out = job.area + static_cast<size_t>(y) * job.width + r.left;
    int32_t x = 0;
#if defined(__SSE2__)
    // Sixteen bits to sixteen bytes: each byte of the bits spread over
    // eight bytes, each byte keeping its own bit, then 0 or 255.
    const __m128i which = _mm_set_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
    for (; x + 64 <= width; x += 64) {
        const uint64_t word = o[x >> 6];
        if (word == 0 || word == ~uint64_t(0)) {
            // Inside or outside: most words of a selection.
            const __m128i fill = word ? _mm_set1_epi8(static_cast<char>(0xFF)) : _mm_setzero_si128();
            for (int32_t k = 0; k < 64; k += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + k), fill);
            continue;
        }
        for (int32_t k = 0; k < 64; k += 16) {
            __m128i v = _mm_cvtsi32_si128(static_cast<int32_t>((word >> k) & 0xFFFF));
            v = _mm_unpacklo_epi8(v, v);
            v = _mm_unpacklo_epi16(v, v);
            v = _mm_unpacklo_epi32(v, v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + k), _mm_cmpeq_epi8(_mm_and_si128(v, which), which));
        }
    }
#endif
    for (; x < width; ++x) out[x] = (o[x >> 6] >> (x & 63)) & 1 ? 255 : 0;
}

// Expand by 1 in one pass over the rows, three rows of bits at a time: the
// 3 x 3 square around each pixel (d^2 < 4). False (with rows of the area
// written) for a partly selected byte or a scratch too small for the rows.
bool ExpandHardRadiusOne(const SelectionDistanceJob& job, const Region& r)
{
    const int32_t words = (r.Width() + 63) / 64 + 1;
    if (static_cast<size_t>(words) * 7 * sizeof(uint64_t) > job.scratchBytes) return false;
    uint64_t* buffer = static_cast<uint64_t*>(job.scratch);
    uint64_t* rows[3] = {buffer, buffer + words, buffer + 2 * words};   // selection rows y - 1, y, y + 1
    uint64_t* wide[3] = {buffer + 3 * words, buffer + 4 * words, buffer + 5 * words};  // widened by 1
    uint64_t* out = buffer + 6 * words;
    bool soft = false;
    auto load = [&](int32_t y, int32_t slot) {
        if (y < r.top || y > r.bottom) {
            memset(rows[slot], 0, words * sizeof(uint64_t));
        } else {
            PackRow(job, r, y, rows[slot], words, soft);
        }
        const uint64_t* s = rows[slot];
        for (int32_t k = 0; k < words; ++k)
            wide[slot][k] = s[k] | ShiftedWord(s, words, k, 1, true) | ShiftedWord(s, words, k, 1, false);
    };
    load(r.top - 1, 0);
    load(r.top, 1);
    for (int32_t y = r.top; y <= r.bottom && !soft; ++y) {
        load(y + 1, 2);
        for (int32_t k = 0; k < words; ++k) out[k] = wide[0][k] | wide[1][k] | wide[2][k];
        UnpackRow(job, r, y, out);
        // The rows move up one.
        uint64_t* first = rows[0];
        rows[0] = rows[1];
        rows[1] = rows[2];
        rows[2] = first;
        first = wide[0];
        wide[0] = wide[1];
        wide[1] = wide[2];
        wide[2] = first;
    }
    return !soft;
}

// Shrink by 1 of a hard selection straight on the bytes (the region is the
// bounds): a pixel stays when it and its four direct neighbours are
// selected, and 0 and 255 being all bits or none, that is the AND of the
// five bytes. The bounds' outer rows and columns have a neighbour outside
// and go. False (with rows of the area written) for a partly selected
// byte, found in each row as it is read.
bool ShrinkHardRadiusOne(const SelectionDistanceJob& job, const Region& r)
{
    const int32_t w = job.width;
    for (int32_t y = r.top; y <= r.bottom; ++y) {
        const uint8_t* row = job.selection + static_cast<size_t>(y) * w;
        uint8_t* out = job.area + static_cast<size_t>(y) * w;
        int32_t x = r.left;
        bool soft = false;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        __m128i odd = zero;
        for (; x + 16 <= r.right + 1; x += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            odd = _mm_or_si128(odd, _mm_xor_si128(v, _mm_cmplt_epi8(v, zero)));
        }
        soft = _mm_movemask_epi8(_mm_cmpeq_epi8(odd, zero)) != 0xFFFF;
#endif
        for (; x <= r.right; ++x) soft = soft || static_cast<uint8_t>(row[x] + 1) > 1;
        if (soft) return false;
        if (y == r.top || y == r.bottom || r.right - r.left < 2) {
            memset(out + r.left, 0, static_cast<size_t>(r.Width()));
            continue;
        }
        const uint8_t* up = row - w;
        const uint8_t* down = row + w;
        out[r.left] = 0;
        out[r.right] = 0;
        x = r.left + 1;
#if defined(__SSE2__)
        for (; x + 16 <= r.right; x += 16) {
            auto at = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
            const __m128i kept = _mm_and_si128(_mm_and_si128(_mm_and_si128(at(row + x), at(row + x - 1)), at(row + x + 1)),
                                               _mm_and_si128(at(up + x), at(down + x)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), kept);
        }
#endif
        for (; x < r.right; ++x) out[x] = row[x] & row[x - 1] & row[x + 1] & up[x] & down[x];
    }
    return true;
}

// A hard selection (bytes 0 and 255 only) through bit planes; false when a
// byte is partly selected or the scratch cannot hold the planes (the area's
// region may then hold partial results: every caller's next path writes
// all of it).
bool ResizeHardBits(const SelectionDistanceJob& job, const Region& r, bool expand)
{
    const int32_t a = job.radius;
    if (a == 1) return expand ? ExpandHardRadiusOne(job, r) : ShrinkHardRadiusOne(job, r);
    enum { kSelected, kEdges, kSpreadA, kSpreadB, kOut, kPlanes };
    BitPlanes bits;
    if (!bits.Set(job.scratch, job.scratchBytes, r, kPlanes)) return false;
    const int32_t words = bits.Words();
    bool soft = false;
    for (int32_t y = 0; y < bits.Rows() && !soft; ++y) PackRow(job, r, r.top + y, bits.Row(kSelected, y), words, soft);
    if (soft) return false;
    if (expand) {
        // Every pixel with a selected pixel at d^2 < (a + 1)^2 (the nearest
        // selected pixel of an unselected one is an edge pixel).
        DilateBits(bits, kSelected, kSpreadA, kSpreadB, kOut, a, static_cast<int64_t>(a + 1) * (a + 1) - 1);
    } else {
        // Edge pixels: selected with an unselected direct neighbour (outside
        // the bounds counts as unselected); shrink keeps the selected pixels
        // with no edge pixel at d^2 <= (a - 1)^2.
        const int32_t rows = bits.Rows();
        for (int32_t y = 0; y < rows; ++y) {
            const uint64_t* s = bits.Row(kSelected, y);
            const uint64_t* up = y > 0 ? bits.Row(kSelected, y - 1) : nullptr;
            const uint64_t* down = y + 1 < rows ? bits.Row(kSelected, y + 1) : nullptr;
            uint64_t* e = bits.Row(kEdges, y);
            for (int32_t k = 0; k < words; ++k) {
                const uint64_t all = ShiftedWord(s, words, k, 1, true) & ShiftedWord(s, words, k, 1, false) &
                                     (up ? up[k] : 0) & (down ? down[k] : 0);
                e[k] = s[k] & ~all;
            }
        }
        DilateBits(bits, kEdges, kSpreadA, kSpreadB, kOut, a - 1, static_cast<int64_t>(a - 1) * (a - 1));
        for (int32_t y = 0; y < rows; ++y) {
            const uint64_t* s = bits.Row(kSelected, y);
            uint64_t* o = bits.Row(kOut, y);
            for (int32_t k = 0; k < words; ++k) o[k] = s[k] & ~o[k];
        }
    }
    for (int32_t y = 0; y < bits.Rows(); ++y) UnpackRow(job, r, r.top + y, bits.Row(kOut, y));
    return true;
}

// Classes into the area plane and the exact squared distances to the
// nearest edge pixel, turned into map values by finish(class, best).
// Whether a region is large enough to build its map on several threads,
// and in how many parts.
int32_t MapParts(const Region& r)
{
    const int32_t threads = GetPartThreadCount();
    const int64_t pixels = static_cast<int64_t>(r.Width()) * (r.bottom - r.top + 1);
    if (threads < 2 || pixels < (1 << 16)) return 1;
    const int32_t rows = r.bottom - r.top + 1;
    const int32_t parts = 4 * threads;
    return rows < parts ? 1 : parts;
}

// The lower envelope of the parabolas (x - i)^2 + g(i)^2 along rows [first,
// last], g read from each row's map bytes and the row then written as map
// values; work holds 3 x the region's width. Every term fits in int32: g <=
// infinity < 2 x 5200 + 2.
template <typename Finish>
void MapRows(const SelectionDistanceJob& job, const Region& r, double* map, int32_t* work, int32_t first,
             int32_t last, Finish& finish)
{
    const int32_t w = job.width;
    const int32_t rw = r.Width();
    auto gRow = [&](int32_t y) { return reinterpret_cast<int32_t*>(map + static_cast<size_t>(y) * w) + r.left; };
    int32_t* squares = work;
    int32_t* starts = work + rw;
    int32_t* from = work + 2 * static_cast<size_t>(rw);
    for (int32_t y = first; y <= last; ++y) {
        double* m = map + static_cast<size_t>(y) * w + r.left;
        const uint8_t* cls = job.area + static_cast<size_t>(y) * w + r.left;
        // Read as bytes: the doubles written below take the same memory.
        memcpy(squares, gRow(y), static_cast<size_t>(rw) * sizeof(int32_t));
        for (int32_t x = 0; x < rw; ++x) squares[x] *= squares[x];
        auto f = [&](int32_t x, int32_t i) { return (x - i) * (x - i) + squares[i]; };
        int32_t q = 0;
        starts[0] = 0;
        from[0] = 0;
        for (int32_t u = 1; u < rw; ++u) {
            const int32_t su = squares[u];
            while (q >= 0) {
                const int32_t t = from[q], i = starts[q];
                if ((t - i) * (t - i) + squares[i] <= (t - u) * (t - u) + su) break;
                --q;
            }
            if (q < 0) {
                q = 0;
                starts[0] = u;
            } else {
                const int32_t i = starts[q];
                // floor(numerator / denominator) through a double quotient
                // (cheaper than an integer division): below 2^31 over below
                // 2^15, a quotient that is not an integer lies at least
                // 2^-15 from one, far beyond the rounding, so truncating it
                // and stepping down once for a negative one is exact.
                const int32_t numerator = u * u - i * i + su - squares[i];
                const int32_t denominator = 2 * (u - i);
                int32_t sep = static_cast<int32_t>(static_cast<double>(numerator) / denominator);
                if (sep * denominator > numerator) --sep;  // truncated toward zero below 0
                const int32_t next = 1 + sep;
                if (next < rw) {
                    ++q;
                    starts[q] = u;
                    from[q] = next;
                }
            }
        }
        for (int32_t u = rw - 1; u >= 0; --u) {
            m[u] = finish(cls[u], f(u, starts[q]));
            if (u == from[q]) --q;
        }
    }
}

// Classes into the area plane and the exact squared distances to the
// nearest edge pixel, turned into map values by finish(class, best). A
// large region is worked on the pool's threads: the classes in bands of
// rows, the column distances in strips of columns, the rows' envelopes in
// bands of rows (each band with work of its own); every value is the same.
template <typename Finish>
void BuildMap(const SelectionDistanceJob& job, const Region& r, double* map, int32_t* work, Finish finish)
{
    const int32_t w = job.width;
    const int32_t rw = r.Width();
    const int32_t rows = r.bottom - r.top + 1;
    int32_t parts = MapParts(r);
    int32_t* bandWork = parts > 1 ? new (std::nothrow) int32_t[static_cast<size_t>(parts) * 3 * rw] : nullptr;
    if (!bandWork) parts = 1;
    auto bandRow = [&](int32_t k) { return r.top + static_cast<int32_t>(static_cast<int64_t>(rows) * k / parts); };
    RunInParts(parts, parts, [&](int32_t begin, int32_t end) {
        for (int32_t k = begin; k < end; ++k) Classify(job, r, bandRow(k), bandRow(k + 1) - 1);
    });
    // Column distances g: down the rows, then up, a strip of columns at a
    // time. They are kept as int32 in the first half of each row's map
    // bytes, which the row's doubles replace once the row has been read.
    const int32_t infinity = rw + rows + 2;
    int32_t* column = work;
    auto gRow = [&](int32_t y) { return reinterpret_cast<int32_t*>(map + static_cast<size_t>(y) * w) + r.left; };
    RunInParts(rw, parts, [&](int32_t x0, int32_t x1) {
        for (int32_t x = x0; x < x1; ++x) column[x] = infinity;
        for (int32_t y = r.top; y <= r.bottom; ++y) {
            const uint8_t* cls = job.area + static_cast<size_t>(y) * w + r.left;
            int32_t* g = gRow(y);
            for (int32_t x = x0; x < x1; ++x) {
                int32_t v = column[x];
                v = cls[x] == kEdge ? 0 : (v != infinity ? v + 1 : infinity);
                column[x] = v;
                g[x] = v;
            }
        }
        for (int32_t x = x0; x < x1; ++x) column[x] = infinity;
        for (int32_t y = r.bottom; y >= r.top; --y) {
            const uint8_t* cls = job.area + static_cast<size_t>(y) * w + r.left;
            int32_t* g = gRow(y);
            for (int32_t x = x0; x < x1; ++x) {
                int32_t v = column[x];
                v = cls[x] == kEdge ? 0 : (v != infinity ? v + 1 : infinity);
                column[x] = v;
                if (v < g[x]) g[x] = v;
            }
        }
    });
    if (parts == 1) {
        MapRows(job, r, map, work, r.top, r.bottom, finish);
        return;
    }
    RunInParts(parts, parts, [&](int32_t begin, int32_t end) {
        for (int32_t k = begin; k < end; ++k) {
            MapRows(job, r, map, bandWork + static_cast<size_t>(k) * 3 * rw, bandRow(k), bandRow(k + 1) - 1, finish);
        }
    });
    delete[] bandWork;
}

bool PrepareJob(const SelectionDistanceJob& job, Region& r, bool expand)
{
    const VMRect& b = job.bounds;
    if (!job.selection || !job.area || job.width <= 0 || job.height <= 0 || job.radius < 1 || b.IsEmpty())
        return false;
    if (b.left < 0 || b.top < 0 || b.right >= job.width || b.bottom >= job.height) return false;
    if (!job.scratch || job.scratchBytes < DistanceScratchBytes(job.width, job.height)) return false;
    const int32_t a = job.radius;
    r = Region{b.left, b.top, b.right, b.bottom};
    if (expand) {
        const int64_t left = static_cast<int64_t>(b.left) - a, top = static_cast<int64_t>(b.top) - a;
        const int64_t right = static_cast<int64_t>(b.right) + a, bottom = static_cast<int64_t>(b.bottom) + a;
        r.left = left < 0 ? 0 : static_cast<int32_t>(left);
        r.top = top < 0 ? 0 : static_cast<int32_t>(top);
        r.right = right > job.width - 1 ? job.width - 1 : static_cast<int32_t>(right);
        r.bottom = bottom > job.height - 1 ? job.height - 1 : static_cast<int32_t>(bottom);
    }
    return true;
}

// Running counts of partly selected bytes in each column of the rows [y -
// a, y + a] within the region, row by row from the top; a pixel's window
// [x - a, x + a] x [y - a, y + a] holds one when a column of it counts one.
class SoftWindow {
public:
    // A window to be moved to row first next: it holds the rows [first - 1 -
    // a, first - 1 + a] of the region.
    SoftWindow(const SelectionDistanceJob& job, const Region& r, int32_t* columns, int32_t first)
        : job_(job), r_(r), columns_(columns), a_(job.radius)
    {
        memset(columns_, 0, static_cast<size_t>(r.Width()) * sizeof(int32_t));
        const int32_t from = first - 1 - a_ > r.top ? first - 1 - a_ : r.top;
        for (int32_t y = from; y <= first - 1 + a_ && y <= r.bottom; ++y) AddRow(y, 1);
    }
    // Moves the window to row y (called for each row in order from first).
    void Row(int32_t y)
    {
        if (y + a_ <= r_.bottom) AddRow(y + a_, 1);
        if (y - a_ - 1 >= r_.top) AddRow(y - a_ - 1, -1);
    }
    // Calls each(x) in order for the pixels x of the row whose window holds
    // a partly selected byte: the union of [i - a, i + a] over the counting
    // columns i.
    template <typename Each>
    void ForEachSoft(Each each) const
    {
        ForEachSoftSpan([&](int32_t lo, int32_t hi) {
            for (int32_t x = lo; x <= hi; ++x) each(x);
        });
    }
    // The same pixels as spans [lo, hi], in order, each as long as it can
    // be (the windows of adjacent counting columns join into one span, so
    // that the span's pixels can be summed four at a time).
    template <typename EachSpan>
    void ForEachSoftSpan(EachSpan eachSpan) const
    {
        const int32_t rw = r_.Width();
        int32_t lo = -1, hi = -2;  // the span being joined
        for (int32_t i = 0; i < rw; ++i) {
            if (columns_[i] == 0) continue;
            const int32_t from = i - a_ > 0 ? i - a_ : 0;
            const int32_t to = i + a_ < rw - 1 ? i + a_ : rw - 1;
            if (from > hi + 1) {
                if (hi >= lo) eachSpan(r_.left + lo, r_.left + hi);
                lo = from;
            }
            hi = to;
        }
        if (hi >= lo) eachSpan(r_.left + lo, r_.left + hi);
    }

private:
    void AddRow(int32_t y, int32_t delta)
    {
        const uint8_t* row = job_.selection + static_cast<size_t>(y) * job_.width + r_.left;
        const int32_t rw = r_.Width();
        for (int32_t x = 0; x < rw; ++x) columns_[x] += static_cast<uint8_t>(row[x] + 1) > 1 ? delta : 0;
    }

    const SelectionDistanceJob& job_;
    Region r_;
    int32_t* columns_;
    int32_t a_;
};

// Calls rowWork(soft, y) for each row y of the region, soft the running
// window moved to y. Large regions go in bands of rows on the pool's
// threads (more bands than threads, so that rows of much work spread),
// each band with its own window; rowWork must write only row y.
template <typename RowWork>
void ForEachRowInBands(const SelectionDistanceJob& job, const Region& r, RowWork rowWork)
{
    struct None {
        None(const int32_t&, int32_t) {}
    };
    const int32_t nothing = 0;
    ForEachRowInBands<None>(job, r, nothing, [&](None&, const SoftWindow& soft, int32_t y) { rowWork(soft, y); });
}

// The same with a state of each band's own, made as State(context, first
// row) and given to rowWork(state, soft, y) for the band's rows in order.
template <typename State, typename Context, typename RowWork>
void ForEachRowInBands(const SelectionDistanceJob& job, const Region& r, const Context& context, RowWork rowWork)
{
    const int32_t rows = r.bottom - r.top + 1;
    const size_t rw = static_cast<size_t>(r.Width());
    const int32_t threads = GetPartThreadCount();
    int32_t bands = threads > 1 && static_cast<int64_t>(rows) * r.Width() >= (1 << 16) ? rows / 16 : 1;
    if (bands > 4 * threads) bands = 4 * threads;
    int32_t* columns = bands > 1 ? new (std::nothrow) int32_t[static_cast<size_t>(bands) * rw] : nullptr;
    if (!columns) {
        SoftWindow soft(job, r, WorkOf(job), r.top);
        State state(context, r.top);
        for (int32_t y = r.top; y <= r.bottom; ++y) {
            soft.Row(y);
            rowWork(state, soft, y);
        }
        return;
    }
    RunInParts(bands, bands, [&](int32_t begin, int32_t end) {
        for (int32_t k = begin; k < end; ++k) {
            const int32_t first = r.top + static_cast<int32_t>(static_cast<int64_t>(rows) * k / bands);
            const int32_t last = r.top + static_cast<int32_t>(static_cast<int64_t>(rows) * (k + 1) / bands);
            SoftWindow soft(job, r, columns + static_cast<size_t>(k) * rw, first);
            State state(context, first);
            for (int32_t y = first; y < last; ++y) {
                soft.Row(y);
                rowWork(state, soft, y);
            }
        }
    });
    delete[] columns;
}

// The soft expand's window sums for a pixel p inside the selection (map
// value d >= a + 1). Every selected cell q of its window qualifies: the
// map's distances change by at most the step (|dist(q) - dist(p)| <=
// |q - p| < a + 1), so v(q) < d + a + 1. Its weight is the ring weight
// times ((v(q) - a) / d)^2, or 1 from v(q) >= d + a on; in the disc (d2 <=
// a^2, ring weight 1) v(q) <= d + a, where the square is 1 too. So over
// the disc the sums times d^2 are those of G(q) x s(q) and of G(q), G =
// (v - a)^2 on selected cells and 0 elsewhere: fixed planes, summed a row
// of the disc at a time from prefix sums along the rows. The thin ring
// beyond a (where v(q) may pass d + a) is summed cell by cell with the
// weights times d^2. Per pixel 2a + 1 rows and the ring, not the disc. The quotient matches the cell-by-cell sums to the
// rounding of the sums (about 1e-13 of a level), far inside the 1e-9 that
// the byte is read with.
struct InsideContext {
    const SelectionDistanceJob& job;
    Region r;
    const double* map;
    InsideRunSumsProc runSums;  // the AVX2 run sums, or null
};

class InsideSums {
public:
    // Prefix rows for the band from row first on, kept for the 2a + 1 rows
    // around the current row; Ok() false when there is no memory for them.
    InsideSums(const InsideContext& c, int32_t first)
        : job_(c.job), r_(c.r), map_(c.map), a_(c.job.radius), slots_(2 * c.job.radius + 1), stride_(c.r.Width() + 1),
          runSums_(c.runSums)
    {
        const Region& r = c.r;
        const size_t doubles = 4 * static_cast<size_t>(slots_) * stride_;
        halfWidths_ = new (std::nothrow) int32_t[static_cast<size_t>(slots_)];
        prefix_ = halfWidths_ ? new (std::nothrow) double[doubles] : nullptr;
        if (!prefix_) return;
        for (int32_t dy = -a_; dy <= a_; ++dy) {
            const int64_t rest = static_cast<int64_t>(a_) * a_ - static_cast<int64_t>(dy) * dy;
            int64_t h = static_cast<int64_t>(sqrt(static_cast<double>(rest)));
            while (h * h > rest) --h;
            while ((h + 1) * (h + 1) <= rest) ++h;
            halfWidths_[dy + a_] = static_cast<int32_t>(h);
        }
        // The ring: a^2 < d2 < (a + 1)^2.
        const int32_t limit = (a_ + 1) * (a_ + 1);
        for (int32_t pass = 0; pass < 2; ++pass) {
            ringCount_ = 0;
            for (int32_t dy = -a_; dy <= a_; ++dy)
                for (int32_t dx = -a_; dx <= a_; ++dx) {
                    const int32_t d2 = dx * dx + dy * dy;
                    if (d2 <= a_ * a_ || d2 >= limit) continue;
                    if (pass == 1) ring_[ringCount_] = RingCell{dx, dy, (static_cast<double>(limit) - d2) / (2.0 * a_ + 1.0)};
                    ++ringCount_;
                }
            if (pass == 0) {
                ring_ = new (std::nothrow) RingCell[static_cast<size_t>(ringCount_) + 1];
                if (!ring_) return;
            }
        }
        if (runSums_) {
            // The run sums' tables: the rows' pointers and widths (set for
            // each run), the ring's offsets and weights.
            rowPrefix_ = new (std::nothrow) const double*[4 * static_cast<size_t>(slots_)];
            spans_ = new (std::nothrow) int32_t[static_cast<size_t>(slots_)];
            ringAt_ = new (std::nothrow) ptrdiff_t[static_cast<size_t>(ringCount_) + 1];
            ringWeights_ = new (std::nothrow) double[static_cast<size_t>(ringCount_) + 1];
            if (!rowPrefix_ || !spans_ || !ringAt_ || !ringWeights_) return;
            for (int32_t k = 0; k < ringCount_; ++k) {
                ringAt_[k] = static_cast<ptrdiff_t>(ring_[k].dy) * job_.width + ring_[k].dx;
                ringWeights_[k] = ring_[k].weight;
            }
        }
        next_ = first - a_ > r.top ? first - a_ : r.top;
        ok_ = true;
    }
    ~InsideSums()
    {
        delete[] ringWeights_;
        delete[] ringAt_;
        delete[] spans_;
        delete[] rowPrefix_;
        delete[] ring_;
        delete[] prefix_;
        delete[] halfWidths_;
    }
    InsideSums(const InsideSums&) = delete;
    InsideSums& operator=(const InsideSums&) = delete;
    bool Ok() const { return ok_; }
    // Makes the prefix rows up to y + a (call for the rows in order).
    void Row(int32_t y)
    {
        const int32_t upTo = y + a_ < r_.bottom ? y + a_ : r_.bottom;
        for (; next_ <= upTo; ++next_) {
            double* gh = Prefix(next_, 0);
            double* gl = Prefix(next_, 1);
            double* nh = Prefix(next_, 2);
            double* nl = Prefix(next_, 3);
            const double* m = map_ + static_cast<size_t>(next_) * job_.width + r_.left;
            const uint8_t* s = job_.selection + static_cast<size_t>(next_) * job_.width + r_.left;
            const double low = a_ + 1.0, va = a_;
            double sg = 0.0, eg = 0.0, sn = 0.0, en = 0.0;
            gh[0] = gl[0] = nh[0] = nl[0] = 0.0;
            for (int32_t i = 0; i < stride_ - 1; ++i) {
                const double v = m[i];
                if (v >= low) {
                    const double t = v - va;
                    const double weight = t * t;
                    AddTwo(sg, eg, weight);
                    AddTwo(sn, en, s[i] * weight);
                }
                gh[i + 1] = sg;
                gl[i + 1] = eg;
                nh[i + 1] = sn;
                nl[i + 1] = en;
            }
        }
    }
    // The longest run of pixels summed at once by ValueRun.
    static const int32_t kRunPixels = 64;
    // The bytes of the count pixels x .. x + count - 1 of the current row
    // (count a multiple of 4, at most kRunPixels), whose windows lie whole
    // inside the region, into out[0..count - 1]: each pixel with the
    // operations of Value in the same order, so with the same bits. The
    // pixels are summed side by side, a row of the disc (or a ring cell)
    // for all of them before the next, so that each of its reads runs along
    // a row of the prefix sums or of the map instead of jumping between the
    // window's rows for every few pixels.
    void ValueRun(int32_t x, int32_t count, int32_t y, uint8_t* out) const
    {
        double total[kRunPixels], weights[kRunPixels];
        const int32_t qx = x - r_.left;
        if (runSums_) {
            for (int32_t dy = -a_; dy <= a_; ++dy) {
                const int32_t h = halfWidths_[dy + a_];
                const int32_t row = dy + a_;
                for (int32_t plane = 0; plane < 4; ++plane) rowPrefix_[4 * row + plane] = Prefix(y + dy, plane) + qx - h;
                spans_[row] = 2 * h + 1;
            }
            const size_t at = static_cast<size_t>(y) * job_.width + x;
            const InsideRun run{count,         slots_,  rowPrefix_,         spans_, map_ + at, job_.selection + at,
                                ringAt_,       ringWeights_, ringCount_, a_};
            runSums_(run, total, weights);
            for (int32_t j = 0; j < count; ++j) out[j] = Byte(total[j], weights[j], map_[at + j]);
            return;
        }
        for (int32_t j = 0; j < count; ++j) total[j] = weights[j] = 0.0;
        for (int32_t dy = -a_; dy <= a_; ++dy) {
            const int32_t h = halfWidths_[dy + a_];
            const int32_t qy = y + dy;
            const int32_t from = qx - h, span = 2 * h + 1;
            const double* gh = Prefix(qy, 0) + from;
            const double* gl = Prefix(qy, 1) + from;
            const double* nh = Prefix(qy, 2) + from;
            const double* nl = Prefix(qy, 3) + from;
            for (int32_t b = 0; b < count; b += 4) {
                for (int32_t j = b; j < b + 4; ++j) {
                    weights[j] += (gh[j + span] - gh[j]) + (gl[j + span] - gl[j]);
                    total[j] += (nh[j + span] - nh[j]) + (nl[j + span] - nl[j]);
                }
            }
        }
        const double low = a_ + 1.0, va = a_;
        const double* d = map_ + static_cast<size_t>(y) * job_.width + x;
        double full[kRunPixels], square[kRunPixels];
        for (int32_t j = 0; j < count; ++j) {
            full[j] = d[j] + va;
            square[j] = d[j] * d[j];
        }
        for (int32_t k = 0; k < ringCount_; ++k) {
            const RingCell& c = ring_[k];
            const size_t at = static_cast<size_t>(y + c.dy) * job_.width + (x + c.dx);
            const double* v = map_ + at;
            const uint8_t* sel = job_.selection + at;
            const double ring = c.weight;
#if defined(__SSE2__)
            // Two pixels a vector: the comparisons select with masks what
            // the scalar loop below selects with branches (the same values,
            // a weight of +0 where a cell does not count).
            const __m128d vva = _mm_set1_pd(va), vlow = _mm_set1_pd(low), vring = _mm_set1_pd(ring);
            const __m128i zero = _mm_setzero_si128();
            for (int32_t j = 0; j < count; j += 2) {
                const __m128d vv = _mm_loadu_pd(v + j);
                const __m128d t = _mm_sub_pd(vv, vva);
                const __m128d reached = _mm_cmpge_pd(vv, _mm_loadu_pd(full + j));
                const __m128d g = _mm_or_pd(_mm_and_pd(reached, _mm_loadu_pd(square + j)),
                                            _mm_andnot_pd(reached, _mm_mul_pd(t, t)));
                const __m128d weight = _mm_and_pd(_mm_cmpge_pd(vv, vlow), _mm_mul_pd(vring, g));
                uint16_t pair;
                memcpy(&pair, sel + j, sizeof(pair));
                const __m128i bytes = _mm_cvtsi32_si128(pair);
                const __m128d s = _mm_cvtepi32_pd(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
                _mm_storeu_pd(weights + j, _mm_add_pd(_mm_loadu_pd(weights + j), weight));
                _mm_storeu_pd(total + j, _mm_add_pd(_mm_loadu_pd(total + j), _mm_mul_pd(s, weight)));
            }
            continue;
#endif
            for (int32_t b = 0; b < count; b += 4) {
                for (int32_t j = b; j < b + 4; ++j) {
                    const double t = v[j] - va;
                    // A cell below a + 1 (not selected) adds zero.
                    const double g = v[j] >= full[j] ? square[j] : t * t;
                    const double weight = v[j] >= low ? ring * g : 0.0;
                    weights[j] += weight;
                    total[j] += sel[j] * weight;
                }
            }
        }
        for (int32_t j = 0; j < count; ++j) out[j] = Byte(total[j], weights[j], d[j]);
    }
    // Whether the windows of x .. x + count - 1 of row y lie whole inside
    // the region.
    bool Inside(int32_t x, int32_t count, int32_t y) const
    {
        return x - a_ >= r_.left && x + count - 1 + a_ <= r_.right && y - a_ >= r_.top && y + a_ <= r_.bottom;
    }
    // The byte of pixel (x, y) of the current row.
    uint8_t Value(int32_t x, int32_t y) const
    {
        double total = 0.0, weights = 0.0;
        const int32_t qx = x - r_.left;
        const int32_t last = r_.Width() - 1;
        for (int32_t dy = -a_; dy <= a_; ++dy) {
            const int32_t qy = y + dy;
            if (qy < r_.top || qy > r_.bottom) continue;
            const int32_t h = halfWidths_[dy + a_];
            const int32_t lo = qx - h > 0 ? qx - h : 0;
            const int32_t hi = qx + h < last ? qx + h : last;
            weights += Span(qy, 0, lo, hi + 1);
            total += Span(qy, 2, lo, hi + 1);
        }
        const double low = a_ + 1.0, va = a_;
        const double d = map_[static_cast<size_t>(y) * job_.width + x];
        const double full = d + va, square = d * d;
        for (int32_t k = 0; k < ringCount_; ++k) {
            const RingCell& c = ring_[k];
            const int32_t cx = x + c.dx, cy = y + c.dy;
            if (cx < r_.left || cx > r_.right || cy < r_.top || cy > r_.bottom) continue;
            const size_t at = static_cast<size_t>(cy) * job_.width + cx;
            const double v = map_[at];
            if (v < low) continue;
            const double t = v - va;
            const double weight = c.weight * (v >= full ? square : t * t);
            weights += weight;
            total += job_.selection[at] * weight;
        }
        return Byte(total, weights, d);
    }

private:
    // The byte from the sums, as ExpandValue from the one-pixel sums
    // (whose weights are these over d^2).
    static uint8_t Byte(double total, double weights, double d)
    {
        if (!(weights > 1e-6 * d * d)) return 0;
        const double value = total / weights + 1e-9;
        return static_cast<uint8_t>(value >= 255.0 ? 255 : static_cast<int32_t>(value));
    }
    struct RingCell {
        int32_t dx, dy;
        double weight;
    };
    // A row's prefix sums are kept as two doubles (the rounded sum and its
    // rounding error), so that a window's span, the difference of two
    // large prefixes, keeps the precision of the span itself.
    static void AddTwo(double& sum, double& error, double value)
    {
        const double next = sum + value;
        const double back = next - sum;
        error += (sum - (next - back)) + (value - back);
        sum = next;
    }
    // The sum over the cells [from, to) of prefix row qy: plane 0 the
    // weights, 2 the weighted selection.
    double Span(int32_t qy, int32_t plane, int32_t from, int32_t to) const
    {
        const double* high = Prefix(qy, plane);
        const double* low = Prefix(qy, plane + 1);
        return (high[to] - high[from]) + (low[to] - low[from]);
    }
    double* Prefix(int32_t qy, int32_t plane) const
    {
        return prefix_ + (static_cast<size_t>(qy % slots_) * 4 + plane) * stride_;
    }

    const SelectionDistanceJob& job_;
    Region r_;
    const double* map_;
    int32_t a_;
    int32_t slots_;
    int32_t stride_;
    int32_t next_ = 0;
    int32_t* halfWidths_ = nullptr;
    double* prefix_ = nullptr;
    RingCell* ring_ = nullptr;
    int32_t ringCount_ = 0;
    InsideRunSumsProc runSums_;
    const double** rowPrefix_ = nullptr;
    int32_t* spans_ = nullptr;
    ptrdiff_t* ringAt_ = nullptr;
    double* ringWeights_ = nullptr;
    bool ok_ = false;
};

// Whether the soft expand sums four pixels at once where it can, and
// sums the windows of selected pixels from prefix rows.
std::atomic<bool> g_expandLanes(true);
std::atomic<bool> g_insideSums(true);

// A soft expand's new value from its window's sums.
inline uint8_t ExpandValue(double total, double weights)
{
    if (!(weights > 1e-6)) return 0;
    // The quotient of an exactly uniform average may land a hair below its
    // integer: it is read with that hair allowed.
    const double value = total / weights + 1e-9;
    return static_cast<uint8_t>(value >= 255.0 ? 255 : static_cast<int32_t>(value));
}

} // namespace

bool SetExpandLanes(bool four)
{
    if (four && !GetAvx2ExpandSums()) return false;
    g_expandLanes.store(four, std::memory_order_relaxed);
    return true;
}

void SetExpandInsideSums(bool prefix)
{
    g_insideSums.store(prefix, std::memory_order_relaxed);
}

size_t DistanceScratchBytes(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) return 0;
    return static_cast<size_t>(width) * height * sizeof(double) + static_cast<size_t>(width) * 16;
}

double DistanceSentinel()
{
    static const double big = sqrt(209715200.0);
    return big;
}

bool BuildDistanceMap(const SelectionDistanceJob& job, bool expand, VMRect& region)
{
    Region r;
    region = VMRect();
    if (!PrepareJob(job, r, expand)) return false;
    const double big = DistanceSentinel();
    const int32_t a = job.radius;
    const double edge = expand ? a + 1.0 : a - 1.0;
    const int64_t reach = static_cast<int64_t>(a + 1) * (a + 1);
    BuildMap(job, r, MapOf(job), WorkOf(job), [&](uint8_t cls, int64_t best) -> double {
        if (cls == kEdge) return edge;
        if (cls == kInside) return sqrt(static_cast<double>(best)) + edge;
        // Outside: the spread of the edge (expand only).
        if (expand && best < reach) return (a + 1.0) - sqrt(static_cast<double>(best));
        return -big;
    });
    region = VMRect(r.left, r.top, r.right + 1, r.bottom + 1);
    return true;
}

bool ShrinkSelectionArea(const SelectionDistanceJob& job, VMRect& region)
{
    Region hard;
    region = VMRect();
    if (!PrepareJob(job, hard, false)) return false;
    if (ResizeHardBits(job, hard, false) || (IsHard(job) && ResizeHard(job, hard, false))) {
        region = VMRect(hard.left, hard.top, hard.right + 1, hard.bottom + 1);
        return true;
    }
    if (!BuildDistanceMap(job, false, region)) return false;
    const Region r{region.left, region.top, region.right - 1, region.bottom - 1};
    const int32_t a = job.radius;
    const int32_t w = job.width;
    const double* map = MapOf(job);
    // Only cells farther than a - 1 can qualify (the distance changes by no
    // more than the step); the annulus keeps half a pixel's margin.
    OffsetList annulus;
    const int64_t inner = a >= 2 ? static_cast<int64_t>(2 * a - 3) * (2 * a - 3) : -1;
    const bool listed = annulus.Build(a, inner, w);
    const double limit = 2.0 * a - 2.0;
    ForEachRowInBands(job, r, [&](const SoftWindow& soft, int32_t y) {
        const double* m = map + static_cast<size_t>(y) * w;
        uint8_t* out = job.area + static_cast<size_t>(y) * w;
        // Unselected and edge pixels, and pixels within a - 1 of the edge,
        // find no qualifying cell; the others keep a fully selected one, and
        // where their window holds no partly selected byte every one.
        for (int32_t x = r.left; x <= r.right; ++x) out[x] = m[x] > limit ? 255 : 0;
        if (!listed) return;
        soft.ForEachSoft([&](int32_t x) {
            const double u = m[x];
            if (!(u > limit)) return;
            const double lo = u - a - 0.5;
            const double hi = lo + 1.5;
            int64_t total = 0, weights = 0;
            ForEachOffset(annulus, r, w, x, y, [&](int32_t k, size_t qi) {
                const double v = map[qi];
                if (v < lo || v >= hi) return;
                const int32_t weight = annulus.weights[k];
                total += static_cast<int64_t>(job.selection[qi]) * weight;
                weights += weight;
            });
            out[x] = weights > 0 ? static_cast<uint8_t>(total / weights) : 0;
        });
    });
    return true;
}

bool ExpandSelectionArea(const SelectionDistanceJob& job, VMRect& region)
{
    Region hard;
    region = VMRect();
    if (!PrepareJob(job, hard, true)) return false;
    if (ResizeHardBits(job, hard, true) || (IsHard(job) && ResizeHard(job, hard, true))) {
        region = VMRect(hard.left, hard.top, hard.right + 1, hard.bottom + 1);
        return true;
    }
    if (!BuildDistanceMap(job, true, region)) return false;
    const Region r{region.left, region.top, region.right - 1, region.bottom - 1};
    const int32_t a = job.radius;
    const int32_t w = job.width;
    const double* map = MapOf(job);
    OffsetList disc;
    const bool listed = disc.Build(a, -1, w);
    const ExpandSums4Proc sums4 = g_expandLanes.load(std::memory_order_relaxed) ? GetAvx2ExpandSums() : nullptr;
    const ExpandClippedSums4Proc clipped4 = sums4 ? GetAvx2ExpandClippedSums() : nullptr;
    const VMRect inclusive(r.left, r.top, r.right, r.bottom);
    // Each row's first and last selected column, for the four-pixel sums
    // to pass over cells that cannot count.
    int32_t* firstSelected = sums4 ? new (std::nothrow) int32_t[2 * static_cast<size_t>(job.height)] : nullptr;
    int32_t* lastSelected = firstSelected ? firstSelected + job.height : nullptr;
    if (firstSelected) {
        const VMRect& b = job.bounds;
        for (int32_t y = 0; y < job.height; ++y) {
            firstSelected[y] = b.right + 1;
            lastSelected[y] = b.left - 1;
            if (y < b.top || y > b.bottom) continue;
            const uint8_t* row = job.selection + static_cast<size_t>(y) * w;
            int32_t x = b.left;
            while (x <= b.right && !row[x]) ++x;
            if (x > b.right) continue;
            firstSelected[y] = x;
            x = b.right;
            while (!row[x]) --x;
            lastSelected[y] = x;
        }
    }
    const ExpandWindow window{map,    job.selection, disc.indices,  disc.rings, disc.count,
                              disc.runs, disc.runCount, a, firstSelected, lastSelected};
    const InsideContext insideContext{job, r, map, sums4 ? GetAvx2InsideRunSums() : nullptr};
    const bool insideSums = g_insideSums.load(std::memory_order_relaxed);
    ForEachRowInBands<InsideSums>(job, r, insideContext, [&](InsideSums& inside, const SoftWindow& soft, int32_t y) {
        const double* m = map + static_cast<size_t>(y) * w;
        uint8_t* out = job.area + static_cast<size_t>(y) * w;
        // A selected pixel qualifies itself, an outside one with a map value
        // its nearest edge pixel: with no partly selected byte near, 255.
        for (int32_t x = r.left; x <= r.right; ++x) out[x] = m[x] < 1e-6 ? 0 : 255;
        if (!listed) return;
        const bool byPrefix = insideSums && inside.Ok();
        if (byPrefix) inside.Row(y);
        // The four-pixel sums need the four windows whole inside the region.
        const bool rowInside = y - a >= r.top && y + a <= r.bottom;
        const double selected = a + 1.0;
        soft.ForEachSoftSpan([&](int32_t lo, int32_t hi) {
            int32_t x = lo;
            while (x <= hi) {
                if (byPrefix && m[x] >= selected) {
                    // The selected pixels from x on whose windows lie inside
                    // the region, up to a run's length, in fours.
                    int32_t end = x;
                    const int32_t last = hi < x + InsideSums::kRunPixels - 1 ? hi : x + InsideSums::kRunPixels - 1;
                    while (end <= last && m[end] >= selected) ++end;
                    int32_t count = (end - x) & ~3;
                    if (count > 0 && !inside.Inside(x, count, y)) {
                        count = 0;
                        if (inside.Inside(x, 1, y)) {
                            // Up to the last pixel whose window stays inside.
                            const int32_t room = r.right - a - x + 1;
                            count = (room < end - x ? room : end - x) & ~3;
                        }
                    }
                    if (count > 0) {
                        inside.ValueRun(x, count, y, out + x);
                        x += count;
                    } else {
                        out[x] = inside.Value(x, y);
                        ++x;
                    }
                    continue;
                }
                if (sums4 && x + 3 <= hi && x - a >= 0 && x + 3 + a < w && m[x] >= 1e-6 && m[x + 1] >= 1e-6 &&
                    m[x + 2] >= 1e-6 && m[x + 3] >= 1e-6) {
                    double total[4], weights[4];
                    if (rowInside && x - a >= r.left && x + 3 + a <= r.right) {
                        sums4(window, x, y, w, m + x, total, weights);
                    } else {
                        clipped4(window, x, y, w, inclusive, m + x, total, weights);
                    }
                    for (int32_t j = 0; j < 4; ++j) out[x + j] = ExpandValue(total[j], weights[j]);
                    x += 4;
                    continue;
                }
                const double d = m[x];
                if (d < 1e-6) {
                    ++x;
                    continue;
                }
                double total = 0.0, weights = 0.0;
                const double top = d + a + 1.0, full = d + a;
                ForEachOffset(disc, r, w, x, y, [&](int32_t k, size_t qi) {
                    const double v = map[qi];
                    if (v < a + 1.0 || v >= top) return;
                    double f = 1.0;
                    if (v < full) {
                        const double t = (v - a) / d;
                        f = t * t;
                    }
                    // The ring weight is 1 within a.
                    const double weight = disc.rings[k] * f;
                    total += job.selection[qi] * weight;
                    weights += weight;
                });
                out[x] = ExpandValue(total, weights);
                ++x;
            }
        });
    });
    delete[] firstSelected;
    return true;
}
