// The selection plane's bookkeeping and the merge of the area mask.
#include "docwindow/pixels/SelectionMask.h"

#include <string.h>

#include <new>

namespace {

// The rectangle (exclusive) clipped to the plane; false when nothing is left.
bool ClipToPlane(const VMRect& rect, int32_t width, int32_t height, VMRect& out)
{
    // On a false return the result may be inverted or lie off the plane, so callers use it only
    // after true or when the input surely meets the plane.
    out = rect;
    if (out.left < 0) out.left = 0;
    if (out.top < 0) out.top = 0;
    if (out.right > width) out.right = width;
    if (out.bottom > height) out.bottom = height;
    return out.right > out.left && out.bottom > out.top;
}

// Non-zero bytes of a word of eight.
inline int32_t NonZeroBytes(uint64_t w)
{
    // Masking to seven bits keeps each byte's sum at 0xFE or less, so no carry reaches its
    // neighbour. 0x01 + 0x7F gives 0x80; 0x80 loses its top bit in the mask and gets it back from
    // the OR with w; 0x00 ends as 0x7F and is not counted.
    const uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    // High bit of each byte set exactly when that byte is not zero.
    const uint64_t t = ((w & low7) + low7) | w;
    return __builtin_popcountll(t & ~low7);
}

// Counts the non-zero bytes of row[from, to) and finds the first and the
// last of them (-1 when none).
int32_t ScanRow(const uint8_t* row, int32_t from, int32_t to, int32_t& first, int32_t& last)
{
    int32_t count = 0;
    first = -1;
    last = -1;
    int32_t x = from;
    // Single bytes until x is a multiple of 8; the last loop takes the fewer than eight that
    // remain, so no load reaches past `to`.
    while (x < to && (x & 7) != 0) {
        if (row[x]) {
            ++count;
            if (first < 0) first = x;
            last = x;
        }
        ++x;
    }
    for (; x + 8 <= to; x += 8) {
        uint64_t w;
        memcpy(&w, row + x, 8);
        // Skipping zero words is more than speed: the bit scans below are undefined for 0.
        if (!w) continue;
        count += NonZeroBytes(w);
        // Little-endian: byte k of the word is pixel x + k.
        const int32_t lo = __builtin_ctzll(w) >> 3;
        // With only bytes 2 and 5 set, each to 1, the lowest set bit is 16 and the highest 40, and
        // the shift by 3 turns them into byte numbers 2 and 5.
        const int32_t hi = (63 - __builtin_clzll(w)) >> 3;
        if (first < 0) first = x + lo;
        last = x + hi;
    }
    for (; x < to; ++x) {
        if (row[x]) {
            ++count;
            if (first < 0) first = x;
            last = x;
        }
    }
    return count;
}

// The feather's kernel: per row offset i the inner span |j| <= inner[i]
// (weight 1; -1 when the row has none) and the ring cells up to |j| <=
// outer[i], each with its weight's table T[k][o] = o k / e.
class FeatherKernel {
public:
    // Feather 3 gives n = 4, half = 2, d = 9, inner2 = 4 and e = 5. The 13 cells with m2 <= 4
    // count 255 each, the 8 with m2 = 5 count 4 * 255 / 5 = 204, the 4 with m2 = 8 count 51, so
    // sum = 3315 + 1632 + 204 = 5151.
    explicit FeatherKernel(int32_t feather)
    {
        const int32_t n = feather + 1;
        half = n >> 1;
        // Feather 0 or less ends here with half 0, nothing allocated and valid still false;
        // callers test half before valid to tell this from a failed allocation.
        if (half <= 0 || n < 0) {
            half = 0;
            return;
        }
        const double x = n * 0.5;
        d = static_cast<int32_t>((x + 1.0) * (x + 1.0));
        inner2 = static_cast<int32_t>(x * x);
        e = d - inner2;
        rows = 2 * half + 1;
        innerSpan = new (std::nothrow) int32_t[rows];
        outerSpan = new (std::nothrow) int32_t[rows];
        // Weights k = d - m2 lie in 1 .. e - 1 on the ring.
        tables = new (std::nothrow) uint8_t[static_cast<size_t>(e) * 256];
        if (!innerSpan || !outerSpan || !tables) {
            valid = false;
            return;
        }
        // One table row per weight replaces a division per ring cell in the pixel loop. Row 0 is
        // filled but no ring cell uses it.
        for (int32_t k = 0; k < e; ++k) {
            for (int32_t o = 0; o < 256; ++o) tables[k * 256 + o] = static_cast<uint8_t>(o * k / e);
        }
        sum = 0;
        for (int32_t i = -half; i <= half; ++i) {
            int32_t in = -1, out = -1;
            for (int32_t j = 0; j <= half; ++j) {
                const int32_t m2 = i * i + j * j;
                if (m2 >= d) break;
                out = j;
                if (m2 <= inner2) in = j;
                const int32_t cells = j == 0 ? 1 : 2;
                // Each cell is truncated just as its table entry for 255 is, so a window full of
                // 255 sums to exactly this total and its result is 255. Another rounding here
                // would break that.
                sum += cells * (m2 <= inner2 ? 255 : (d - m2) * 255 / e);
            }
            innerSpan[i + half] = in;
            outerSpan[i + half] = out;
        }
        valid = true;
    }
    ~FeatherKernel()
    {
        // The pointers start as null and deleting null does nothing, so this also holds after the
        // early return and after a partly failed allocation. Copying is deleted because two owners
        // would free the same arrays.
        delete[] innerSpan;
        delete[] outerSpan;
        delete[] tables;
    }
    FeatherKernel(const FeatherKernel&) = delete;
    FeatherKernel& operator=(const FeatherKernel&) = delete;

    // Only a ring cell's weight may index Table: an inner cell has m2 <= inner2, hence a weight of
    // e or more, past the last row.
    int32_t Weight(int32_t i, int32_t j) const { return d - (i * i + j * j); }
    const uint8_t* Table(int32_t k) const { return tables + static_cast<size_t>(k) * 256; }

    int32_t half = 0;
    int32_t d = 0;
    int32_t inner2 = 0;
    int32_t e = 1;
    int32_t rows = 0;
    int64_t sum = 0;
    int32_t* innerSpan = nullptr;
    int32_t* outerSpan = nullptr;
    uint8_t* tables = nullptr;
    bool valid = false;
};

// The 127 is a fixed addend, not half of sum, so faint results drop to 0. With sum 5151, acc 20
// gives 5227 / 5151 = 1, but acc 19 gives 4972 / 5151 = 0.
inline uint8_t FeatherResult(int64_t acc, int64_t sum)
{
    if (sum <= 0) return 0;
    const int64_t v = (acc * 255 + 127) / sum;
    return static_cast<uint8_t>(v > 255 ? 255 : v);
}

// The kernel summed at (x, y) over the area bytes of rect (exclusive).
// With prefix sums (rows of rect, stride rect width + 1) the inner spans
// take one difference each.
uint8_t FeatherPixel(const FeatherKernel& k, const uint8_t* area, int32_t width, const VMRect& rect, int32_t x,
                     int32_t y, const uint32_t* prefix)
{
    const int32_t stride = rect.right - rect.left + 1;
    int64_t acc = 0;
    for (int32_t i = -k.half; i <= k.half; ++i) {
        const int32_t yy = y + i;
        // Cells outside rect add nothing while k.sum stays the total of the whole kernel, which is
        // what makes the value fall off towards the rectangle's edges.
        if (yy < rect.top || yy >= rect.bottom) continue;
        const int32_t out = k.outerSpan[i + k.half];
        if (out < 0) continue;
        const int32_t in = k.innerSpan[i + k.half];
        const uint8_t* row = area + static_cast<size_t>(yy) * width;
        if (in >= 0) {
            int32_t a = x - in, b = x + in + 1;
            if (a < rect.left) a = rect.left;
            if (b > rect.right) b = rect.right;
            if (b > a) {
                if (prefix) {
                    const uint32_t* p = prefix + static_cast<size_t>(yy - rect.top) * stride;
                    // Inner cells have weight 1, so the difference of two prefix entries equals
                    // the loop below exactly; both paths must give the same value.
                    acc += p[b - rect.left] - p[a - rect.left];
                } else {
                    for (int32_t xx = a; xx < b; ++xx) acc += row[xx];
                }
            }
        }
        // half * half never exceeds inner2, so each row has an inner span of at least j = 0 and j
        // starts at 1 or more. Left and right are therefore two different cells and the centre
        // column is not counted twice.
        for (int32_t j = in + 1; j <= out; ++j) {
            const uint8_t* t = k.Table(k.Weight(i, j));
            const int32_t left = x - j, right = x + j;
            if (left >= rect.left && left < rect.right) acc += t[row[left]];
            if (right >= rect.left && right < rect.right) acc += t[row[right]];
        }
    }
    return FeatherResult(acc, k.sum);
}

// Applies the value v of one pixel under the mode; the caller tracks the
// bounds of the pixels stored.
inline bool StoreValue(uint8_t& c, int32_t v, int32_t mode, int32_t& count)
{
    // v must not be 0, since the counting relies on it. Subtract returns false even when it
    // changes the byte, because it can only shrink the bounds, which the caller recounts
    // afterwards. For example 40 - 100 is held at 0 and lowers the count.
    if (mode == kSelectSubtract) {
        if (c == 0) return false;
        const int32_t r = c - v;
        c = static_cast<uint8_t>(r < 0 ? 0 : r);
        if (c == 0) --count;
        return false;
    }
    // A full byte is already counted and within the bounds, so neither needs an update. The add
    // below saturates: 200 + 100 is stored as 255.
    if (c == 255) return false;
    if (c == 0) ++count;
    if (mode == kSelectAdd) {
        const int32_t r = c + v;
        c = static_cast<uint8_t>(r > 255 ? 255 : r);
    } else {
        c = static_cast<uint8_t>(v);
    }
    return true;
}

// Grows inclusive bounds by the columns left..right of row y. Empty bounds are replaced rather
// than united, or their 0, 0 corner would stay in the result.
inline void TakeIn(VMRect& bounds, int32_t left, int32_t right, int32_t y)
{
    if (bounds.IsEmpty()) {
        bounds = VMRect(left, y, right, y);
        return;
    }
    if (left < bounds.left) bounds.left = left;
    if (right > bounds.right) bounds.right = right;
    if (y < bounds.top) bounds.top = y;
    if (y > bounds.bottom) bounds.bottom = y;
}

} // namespace

// Clears only inside the bounds, so it depends on them enclosing every non-zero byte; one outside
// would survive with a count of 0. The + 1 turns the inclusive edges into exclusive ones.
void ClearSelectionPlane(SelectionPlane& s)
{
    if (s.plane && s.count > 0) {
        VMRect b;
        if (ClipToPlane(VMRect(s.bounds.left, s.bounds.top, s.bounds.right + 1, s.bounds.bottom + 1), s.width,
                        s.height, b)) {
            for (int32_t y = b.top; y < b.bottom; ++y)
                memset(s.plane + static_cast<size_t>(y) * s.width + b.left, 0, static_cast<size_t>(b.right - b.left));
        }
    }
    s.count = 0;
    s.bounds = VMRect();
}

// Without `full` the old bounds must still enclose everything selected, which holds after steps
// that only removed pixels. They are copied into `area` before being reset, and that order must
// stay.
void RecountSelectionPlane(SelectionPlane& s, bool full)
{
    if (!s.plane || (s.count == 0 && !full)) {
        s.count = 0;
        s.bounds = VMRect();
        return;
    }
    VMRect scan;
    const VMRect area = full ? VMRect(0, 0, s.width, s.height)
                             : VMRect(s.bounds.left, s.bounds.top, s.bounds.right + 1, s.bounds.bottom + 1);
    s.count = 0;
    s.bounds = VMRect();
    if (!ClipToPlane(area, s.width, s.height, scan)) return;
    int32_t count = 0;
    VMRect bounds;
    for (int32_t y = scan.top; y < scan.bottom; ++y) {
        int32_t first, last;
        const int32_t n = ScanRow(s.plane + static_cast<size_t>(y) * s.width, scan.left, scan.right, first, last);
        if (!n) continue;
        count += n;
        TakeIn(bounds, first, last, y);
    }
    s.count = count;
    s.bounds = bounds;
}

void InvertSelectionPlane(SelectionPlane& s, const VMRect* rect)
{
    if (!s.plane) return;
    VMRect r;
    if (!ClipToPlane(rect ? *rect : VMRect(0, 0, s.width, s.height), s.width, s.height, r)) return;
    // Stale bounds are dropped first, or TakeIn would unite the new pixels with them.
    if (s.count <= 0) {
        s.count = 0;
        s.bounds = VMRect();
    }
    int32_t count = s.count;
    VMRect bounds = s.bounds;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        uint8_t* row = s.plane + static_cast<size_t>(y) * s.width;
        int32_t first = -1, last = -1;
        for (int32_t x = r.left; x < r.right; ++x) {
            const uint8_t c = row[x];
            // Only 0 and 255 change whether a byte counts: 1..254 map onto 254..1 and stay
            // selected. Bytes that turn to 0 may leave the bounds too wide, which the recount at
            // the end corrects.
            if (c == 0) {
                ++count;
                if (first < 0) first = x;
                last = x;
            } else if (c == 255) {
                --count;
            }
            row[x] = static_cast<uint8_t>(255 - c);
        }
        if (first >= 0) TakeIn(bounds, first, last, y);
    }
    s.count = count;
    s.bounds = bounds;
    RecountSelectionPlane(s, false);
}

// A plane of 100 x 50 needs 50 * 101 * 4 + 100 * 4 = 20600 bytes. The extra entry per row is the
// leading zero of its prefix sums.
size_t FeatherScratchBytes(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) return 0;
    return static_cast<size_t>(height) * (static_cast<size_t>(width) + 1) * 4 + static_cast<size_t>(width) * 4;
}

// rect is not clipped here, so it must lie within the area plane. If the kernel's arrays cannot be
// allocated the result is 0, whereas the merge falls back to the plain area bytes.
uint8_t FeatherValueAt(const uint8_t* area, int32_t width, const VMRect& rect, int32_t feather, int32_t x, int32_t y)
{
    FeatherKernel k(feather);
    if (k.half == 0) {
        const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
        return inside ? area[static_cast<size_t>(y) * width + x] : 0;
    }
    if (!k.valid) return 0;
    return FeatherPixel(k, area, width, rect, x, y, nullptr);
}

void MergeAreaIntoSelection(SelectionPlane& s, const uint8_t* area, const VMRect& rect, int32_t feather, int32_t mode,
                            void* scratch, size_t scratchBytes)
{
    if (!s.plane || !area) return;
    // Clearing comes before the rectangle is tested, so a replace with a rectangle off the plane
    // leaves an empty selection. The area must be a separate buffer from the selection: this would
    // wipe it, and the feather reads neighbours while storing.
    if (mode == kSelectReplace) ClearSelectionPlane(s);
    if (mode == kSelectAreaOnly) return;
    if (s.count <= 0) {
        s.count = 0;
        s.bounds = VMRect();
    }
    VMRect r;
    if (!ClipToPlane(rect, s.width, s.height, r)) {
        if (mode == kSelectSubtract) RecountSelectionPlane(s, false);
        return;
    }
    const int32_t w = s.width;
    int32_t count = s.count;
    VMRect bounds = s.bounds;
    FeatherKernel k(feather);

    if (k.half == 0 || !k.valid) {
        // No feather: the area bytes themselves. (A kernel without memory
        // for its tables merges unfeathered rather than not at all.)
        for (int32_t y = r.top; y < r.bottom; ++y) {
            const uint8_t* a = area + static_cast<size_t>(y) * w;
            uint8_t* c = s.plane + static_cast<size_t>(y) * w;
            int32_t first = -1, last = -1;
            for (int32_t x = r.left; x < r.right; ++x) {
                const uint8_t v = a[x];
                if (!v) continue;
                if (StoreValue(c[x], v, mode, count)) {
                    if (first < 0) first = x;
                    last = x;
                }
            }
            if (first >= 0) TakeIn(bounds, first, last, y);
        }
    } else {
        const int32_t h = k.half;
        VMRect work;
        // The result needs no test: r is not empty and lies in the plane, so the grown rectangle
        // contains at least r.
        ClipToPlane(VMRect(r.left - h, r.top - h, r.right + h, r.bottom + h), s.width, s.height, work);
        const int32_t rw = r.right - r.left, rh = r.bottom - r.top;
        const int32_t ww = work.right - work.left;
        const size_t prefixCount = static_cast<size_t>(rh) * (static_cast<size_t>(rw) + 1);
        uint32_t* prefix = nullptr;
        uint32_t* box = nullptr;
        // The size needed for this rectangle is never above FeatherScratchBytes of the plane. A
        // smaller buffer only costs speed, as prefix stays null and each pixel sums its kernel in
        // full. The memory is used as uint32_t and must be aligned for it.
        if (scratch && scratchBytes >= (prefixCount + static_cast<size_t>(ww)) * 4) {
            prefix = static_cast<uint32_t*>(scratch);
            box = prefix + prefixCount;
        }
        if (prefix) {
            for (int32_t y = r.top; y < r.bottom; ++y) {
                const uint8_t* a = area + static_cast<size_t>(y) * w;
                uint32_t* p = prefix + static_cast<size_t>(y - r.top) * (rw + 1);
                uint32_t acc = 0;
                p[0] = 0;
                for (int32_t x = 0; x < rw; ++x) {
                    acc += a[r.left + x];
                    // Entry x + 1 holds the sum of the first x + 1 bytes: a row 0, 255, 255 gives
                    // 0, 0, 255, 510.
                    p[x + 1] = acc;
                }
            }
            memset(box, 0, static_cast<size_t>(ww) * 4);
        }
        // The square's sum of one row of rect at the work column x.
        auto rowBox = [&](int32_t row, int32_t x) -> uint32_t {
            int32_t a = x - h - r.left, b = x + h + 1 - r.left;
            if (a < 0) a = 0;
            if (b > rw) b = rw;
            if (b <= a) return 0;
            const uint32_t* p = prefix + static_cast<size_t>(row - r.top) * (rw + 1);
            return p[b] - p[a];
        };
        // Adds or removes one row in the column boxes. Rows outside r are ignored both ways, so
        // exactly what was added is later taken off.
        auto slide = [&](int32_t row, bool add) {
            if (row < r.top || row >= r.bottom) return;
            for (int32_t x = work.left; x < work.right; ++x) {
                const uint32_t v = rowBox(row, x);
                if (add)
                    box[x - work.left] += v;
                else
                    box[x - work.left] -= v;
            }
        };
        if (prefix) {
            // Loads all rows of the first window but its last, which the main loop adds. With h =
            // 2 and work.top = 0 this covers rows -2..1; y = 0 adds row 2, then y = 1 adds row 3
            // and drops row -2.
            for (int32_t row = work.top - h; row < work.top + h; ++row) slide(row, true);
        }
        const uint32_t fullBox = 255u * static_cast<uint32_t>(2 * h + 1) * static_cast<uint32_t>(2 * h + 1);
        for (int32_t y = work.top; y < work.bottom; ++y) {
            if (prefix) {
                slide(y + h, true);
                if (y > work.top) slide(y - h - 1, false);
            }
            const bool rowsInside = y - h >= r.top && y + h < r.bottom;
            uint8_t* c = s.plane + static_cast<size_t>(y) * w;
            int32_t first = -1, last = -1;
            for (int32_t x = work.left; x < work.right; ++x) {
                int32_t v;
                if (prefix) {
                    const uint32_t sum = box[x - work.left];
                    // The disc lies within the square, so a square sum of 0 means a kernel sum of
                    // 0 and there is nothing to store. This test must follow the slides, which
                    // have to run for each row.
                    if (sum == 0) continue;
                    // For h = 2 the full square is 255 * 25 = 6375. FeatherPixel would also return
                    // 255 there, as its sum then equals the kernel's total.
                    if (sum == fullBox && rowsInside && x - h >= r.left && x + h < r.right)
                        v = 255;
                    else
                        v = FeatherPixel(k, area, w, r, x, y, prefix);
                } else {
                    v = FeatherPixel(k, area, w, r, x, y, nullptr);
                }
                if (!v) continue;
                if (StoreValue(c[x], v, mode, count)) {
                    if (first < 0) first = x;
                    last = x;
                }
            }
            if (first >= 0) TakeIn(bounds, first, last, y);
        }
    }
    s.count = count;
    // Subtract leaves the bounds as they were while bytes inside fell to 0, so its recount needs
    // them stored first as the range to scan.
    s.bounds = count > 0 ? bounds : VMRect();
    if (mode == kSelectSubtract) RecountSelectionPlane(s, false);
}
