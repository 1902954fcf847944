// TQColorReduction: building a palette for an image.
//
// MakePalette: the image's own colours when there are at most N of them;
// otherwise its keys are made coarse (2 to 4 bits per channel), the list of
// distinct coarse keys is cut into up to 256 boxes by median cuts, each box
// is split once more at one bit finer precision over the pixels, the boxes'
// (or their halves') average colours form up to 256 entries, and the entry
// nearest to another is removed until N remain. MakePaletteGradually halves
// a 256-colour palette step by step.
//
// The coarse list is looked up through a table indexed by the coarse key
// (at most 16 values per channel), so a pixel finds its list entry, and
// through it its box, without a search; boxes never overlap, so a pixel's
// box is the one that holds its list entry.
#include <string.h>

#include <new>

#include "plugins/common/TQColorPalette.h"
#include "plugins/common/TQColorPalette_p.h"
#include "raster/bitmap/TQBitmap.h"

namespace {

using colorreduction::Channel;

const int32_t kMaxBoxes = 256;

// A distinct coarse key and its pixel count.
struct CoarseEntry {
    uint8_t value[4];
    int32_t count;
};

// The distinct coarse keys of an image in order of first appearance, with
// the table from a coarse key to its entry (index + 1, 0 = absent).
class CoarseList {
public:
    ~CoarseList()
    {
        delete[] entries;
        delete[] table;
    }

    // Builds the list at shift s (4..6) over the pixels' keys.
    bool Build(const uint32_t* pixels, int64_t count, int32_t keyMode, int32_t s)
    {
        shift = s;
        bits = 8 - s;
        const int32_t cells = 1 << (4 * bits);
        if (!table) table = new (std::nothrow) int32_t[1 << 16];
        if (!entries) entries = new (std::nothrow) CoarseEntry[1 << 16];
        if (!table || !entries) return false;
        memset(table, 0, static_cast<size_t>(cells) * sizeof(int32_t));
        size = 0;
        for (int64_t i = 0; i < count; ++i) {
            const uint32_t key = MakeColorKey(pixels[i], keyMode);
            const int32_t cell = CellOf(key);
            const int32_t at = table[cell];
            if (at > 0) {
                ++entries[at - 1].count;
                continue;
            }
            CoarseEntry& e = entries[size];
            for (int32_t c = 0; c < 4; ++c) e.value[c] = static_cast<uint8_t>(Channel(key, c) >> shift);
            e.count = 1;
            table[cell] = ++size;
        }
        return true;
    }

    // The table cell of a key at the list's shift.
    int32_t CellOf(uint32_t key) const
    {
        return (Channel(key, 0) >> shift) | (Channel(key, 1) >> shift) << bits |
               (Channel(key, 2) >> shift) << (2 * bits) | (Channel(key, 3) >> shift) << (3 * bits);
    }
    // The list entry of a key seen while building.
    int32_t EntryOf(uint32_t key) const { return table[CellOf(key)] - 1; }

    CoarseEntry* entries = nullptr;
    int32_t size = 0;
    int32_t shift = 0;

private:
    int32_t* table = nullptr;
    int32_t bits = 0;
};

// The median cut's work record.
struct ColorBox {
    int32_t min[4], max[4];  // inclusive ranges in coarse values
    int32_t count;           // pixels in the box
    int32_t histogram[4][256];
    int64_t sums[4];
    uint8_t average[4];
    bool blocked[4];
    // The two halves at one bit finer precision; half 0 starts as the
    // box's own fine extent.
    int32_t fineMin[2][4], fineMax[2][4];
    bool fineBlocked[4];
    int32_t subCount[2];
    int64_t subSums[2][4];
    uint8_t subAverage[2][4];
};

inline bool Inside(const int32_t* min, const int32_t* max, const uint8_t* v)
{
    for (int32_t c = 0; c < 4; ++c)
        if (v[c] < min[c] || v[c] > max[c]) return false;
    return true;
}

// Counts the list entries into the box: all of them from empty ranges and
// cleared blocks, or (limited) only those inside its ranges; the ranges
// then shrink to the values seen.
void Measure(ColorBox& box, const CoarseList& list, bool limited)
{
    if (!limited) {
        for (int32_t c = 0; c < 4; ++c) {
            box.min[c] = 256;
            box.max[c] = -1;
            box.blocked[c] = false;
        }
    }
    box.count = 0;
    memset(box.histogram, 0, sizeof(box.histogram));
    int32_t seenMin[4] = {256, 256, 256, 256}, seenMax[4] = {-1, -1, -1, -1};
    for (int32_t i = 0; i < list.size; ++i) {
        const CoarseEntry& e = list.entries[i];
        if (limited && !Inside(box.min, box.max, e.value)) continue;
        box.count += e.count;
        for (int32_t c = 0; c < 4; ++c) {
            const int32_t v = e.value[c];
            box.histogram[c][v] += e.count;
            if (v < seenMin[c]) seenMin[c] = v;
            if (v > seenMax[c]) seenMax[c] = v;
        }
    }
    for (int32_t c = 0; c < 4; ++c) {
        box.min[c] = seenMin[c];
        box.max[c] = seenMax[c];
    }
}

// Splits the box on a channel: it keeps [min, value], the new box gets
// [next, max] (next < 0: the first occupied value above value).
bool SplitAt(ColorBox& box, ColorBox& added, const CoarseList& list, int32_t channel, int32_t value, int32_t next)
{
    if (value >= box.max[channel]) return false;
    if (next < 0) {
        for (int32_t v = value + 1; v <= box.max[channel]; ++v) {
            if (box.histogram[channel][v] != 0) {
                next = v;
                break;
            }
        }
        if (next < 0) return false;
    }
    for (int32_t c = 0; c < 4; ++c) {
        added.min[c] = box.min[c];
        added.max[c] = box.max[c];
        added.blocked[c] = box.blocked[c];
    }
    added.min[channel] = next;
    box.max[channel] = value;
    Measure(box, list, true);
    Measure(added, list, true);
    return true;
}

// The channel to split: not blocked, largest range; on equal ranges alpha,
// then green, red, blue. -1 when every channel is blocked.
int32_t ChooseChannel(const bool* blocked, const int32_t* min, const int32_t* max)
{
    static const int32_t kOrder[4] = {3, 1, 2, 0};
    int32_t best = -1, bestRange = 0;
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t c = kOrder[k];
        if (blocked[c]) continue;
        const int32_t range = max[c] - min[c];
        if (best < 0 || range > bestRange) {
            best = c;
            bestRange = range;
        }
    }
    return best;
}

// Where a histogram over [min, max] is cut: false to block the channel.
// total, half, d and rest as in the median cut; strictLow asks that both
// bins of a two-value range hold at least d.
bool FindCut(const int32_t* histogram, int32_t min, int32_t max, int32_t total, int32_t d, int32_t* lowEnd,
             int32_t* next, bool* give_up)
{
    const int32_t half = total >> 1;
    const int32_t rest = total - d;
    *give_up = false;
    if (max - min == 1) {
        if (histogram[min] < d || histogram[max] < d) return false;
        *lowEnd = min;
        *next = max;
        return true;
    }
    int32_t sum = 0, v = -1, acc = 0, prev = 0;
    for (int32_t x = min; x <= max; ++x) {
        prev = sum;
        sum += histogram[x];
        if (sum > half) {
            v = x;
            acc = sum;
            break;
        }
    }
    if (v < 0) {
        *give_up = true;
        return false;
    }
    if (v == min) {
        if (acc > rest) return false;
        *lowEnd = v;
        *next = v + 1;
    } else if (v == max) {
        if (prev < d) return false;
        *lowEnd = v - 1;
        *next = v;
    } else if (acc > rest && prev > d) {
        *lowEnd = v - 1;
        *next = v;
    } else {
        *lowEnd = v;
        *next = v + 1;
    }
    return true;
}

// One median cut of a box into the new box with divisor D: the channel, or
// -1 when the box cannot be split now.
int32_t Split(ColorBox& box, ColorBox& added, const CoarseList& list, int32_t divisor)
{
    const int32_t total = box.count;
    const int32_t d = total / divisor;
    for (;;) {
        const int32_t c = ChooseChannel(box.blocked, box.min, box.max);
        if (c < 0 || box.max[c] - box.min[c] < 1) return -1;
        int32_t lowEnd = 0, next = 0;
        bool giveUp = false;
        if (!FindCut(box.histogram[c], box.min[c], box.max[c], total, d, &lowEnd, &next, &giveUp)) {
            if (giveUp) return -1;
            box.blocked[c] = true;
            continue;
        }
        int32_t low = 0;
        for (int32_t v = box.min[c]; v <= lowEnd; ++v) low += box.histogram[c][v];
        if (low > 1 && total - low > 1) return SplitAt(box, added, list, c, lowEnd, next) ? c : -1;
        box.blocked[c] = true;
    }
}

// The finer split of a box over its pixels' fine histogram (4 x 32 bins):
// sets half 1 and narrows half 0; -1 when no channel can be cut.
int32_t SplitPixels(ColorBox& box, const int32_t (*fine)[32])
{
    const int32_t total = box.count;
    const int32_t d = total / 4;
    for (;;) {
        const int32_t c = ChooseChannel(box.fineBlocked, box.fineMin[0], box.fineMax[0]);
        if (c < 0 || box.fineMax[0][c] - box.fineMin[0][c] < 1) return -1;
        int32_t lowEnd = 0, next = 0;
        bool giveUp = false;
        if (!FindCut(fine[c], box.fineMin[0][c], box.fineMax[0][c], total, d, &lowEnd, &next, &giveUp)) {
            if (giveUp) return -1;
            box.fineBlocked[c] = true;
            continue;
        }
        for (int32_t k = 0; k < 4; ++k) {
            box.fineMin[1][k] = box.fineMin[0][k];
            box.fineMax[1][k] = box.fineMax[0][k];
        }
        box.fineMin[1][c] = next;
        box.fineMax[0][c] = lowEnd;
        return c;
    }
}

// The selection sort of both orderings: position by position the first
// strictly greatest of the rest is swapped in (so equal keys keep no
// particular order; the palette depends on exactly this order).
template <typename Greater>
void SelectionSort(int32_t* order, int32_t n, Greater greater)
{
    for (int32_t k = 0; k + 1 < n; ++k) {
        int32_t best = k;
        for (int32_t j = k + 1; j < n; ++j)
            if (greater(order[j], order[best])) best = j;
        if (best != k) {
            const int32_t t = order[k];
            order[k] = order[best];
            order[best] = t;
        }
    }
}

inline int32_t SquaredDistance(const TQColorPalette& a, const TQColorPalette& b)
{
    int32_t d = 0;
    for (int32_t c = 0; c < 4; ++c) {
        const int32_t v = a.colour[c] - b.colour[c];
        d += v * v;
    }
    return d;
}

} // namespace

bool TQColorPaletteArray::MakePalette(TQBitmap* bitmap, int32_t keyMode, int32_t size)
{
    const uint32_t* pixels = colorreduction::PlainPixels(bitmap);
    if (!bitmap || bitmap->IsPalettised() || bitmap->pixelType >= 0) return false;
    FreeSearch();
    SetSize(0);
    const int64_t count = pixels ? static_cast<int64_t>(bitmap->width) * bitmap->height : 0;

    // Limits: N colours, b working bits, coarse threshold T, starting shift s.
    const int32_t n = ReductionColorCount(size);
    const int32_t b = size >= 0 ? (size > 8 ? 8 : size) : (n <= 16 ? 4 : 8);
    const int32_t threshold = b == 8 ? 64 : (b == 0 ? 0 : 1 << (b - 1));
    int32_t s = b == 8 ? 5 : 6;

    // Exact pass: the image's own colours while there are at most N.
    {
        const int32_t kSlots = 1024;
        uint32_t slotKey[kSlots];
        int16_t slotIndex[kSlots];
        memset(slotIndex, 0xFF, sizeof(slotIndex));
        uint32_t lastKey = 0;
        int32_t last = -1;
        for (int64_t i = 0; i < count; ++i) {
            if (GetCount() > n) break;
            const uint32_t key = MakeColorKey(pixels[i], keyMode);
            if (last < 0 || key != lastKey) {
                uint32_t slot = (key * 0x9E3779B1u) >> 22;
                while (slotIndex[slot] >= 0 && slotKey[slot] != key) slot = (slot + 1) & (kSlots - 1);
                if (slotIndex[slot] < 0) {
                    TQColorPalette e;
                    for (int32_t c = 0; c < 4; ++c) e.colour[c] = static_cast<uint8_t>(Channel(key, c));
                    e.count = 0;
                    e.nearest = -1;
                    e.nearestDistance = 0;
                    e.greyDistance = 0;
                    const int32_t at = Add(e);
                    if (at < 0) return false;
                    slotKey[slot] = key;
                    slotIndex[slot] = static_cast<int16_t>(at);
                }
                lastKey = key;
                last = slotIndex[slot];
            }
            ++(*this)[last].count;
        }
        if (GetCount() <= n) {
            PrepareSearch();
            return true;
        }
    }

    // Coarse list: made finer while it stays within T entries.
    SetSize(0);
    CoarseList list;
    for (;;) {
        if (!list.Build(pixels, count, keyMode, s)) return false;
        if (s < 5 || list.size > threshold) break;
        --s;
    }

    ColorBox* boxes = new (std::nothrow) ColorBox[kMaxBoxes];
    int32_t* entryBox = new (std::nothrow) int32_t[list.size];
    int32_t (*fine)[4][32] = new (std::nothrow) int32_t[kMaxBoxes][4][32];
    int32_t* active = new (std::nothrow) int32_t[kMaxBoxes];
    auto release = [&]() {
        delete[] boxes;
        delete[] entryBox;
        delete[] fine;
        delete[] active;
    };
    if (!boxes || !entryBox || !fine || !active) {
        release();
        return false;
    }
    auto byCount = [boxes](int32_t a, int32_t b2) { return boxes[a].count > boxes[b2].count; };

    // Box 0 holds the whole list; transparent and fully opaque keys get
    // boxes of their own first.
    Measure(boxes[0], list, false);
    int32_t used = 1;
    active[0] = 0;
    bool split = false;
    if (boxes[0].min[3] == 0 && boxes[0].max[3] != 0 && SplitAt(boxes[0], boxes[1], list, 3, 0, -1)) {
        active[used++] = 1;
        split = true;
    }
    {
        const int32_t c = used - 1;
        const int32_t w = 1 << (8 - s);
        if (boxes[c].max[3] == w - 1 && boxes[c].min[3] != w - 1 &&
            SplitAt(boxes[c], boxes[c + 1], list, 3, w - 2, w - 1)) {
            active[used++] = c + 1;
            split = true;
        }
    }
    if (split) SelectionSort(active, used, byCount);

    // Median cut: every box in turn while splits succeed; when a whole pass
    // splits nothing, the divisor doubles (at most three times in a row).
    int32_t divisor = 4, idle = 0;
    while (used <= 255) {
        const int32_t passStart = used;
        bool made = false;
        for (int32_t k = 0; k < passStart && used < kMaxBoxes; ++k) {
            if (Split(boxes[active[k]], boxes[used], list, divisor) >= 0) {
                active[used] = used;
                ++used;
                made = true;
            }
        }
        if (made) {
            idle = 0;
            SelectionSort(active, used, byCount);
            continue;
        }
        if (idle > 2) break;
        divisor *= 2;
        ++idle;
        for (int32_t i = 0; i < used; ++i)
            for (int32_t c = 0; c < 4; ++c) boxes[i].blocked[c] = false;
    }

    // Each list entry's box: the first, in order of creation, that holds it.
    for (int32_t i = 0; i < list.size; ++i) {
        entryBox[i] = -1;
        for (int32_t k = 0; k < used; ++k) {
            if (Inside(boxes[k].min, boxes[k].max, list.entries[i].value)) {
                entryBox[i] = k;
                break;
            }
        }
    }

    // Refinement: each box's pixels at one bit finer precision, split once.
    const bool refine = used < kMaxBoxes;
    const int32_t fineShift = s - 1;
    if (refine) {
        memset(fine, 0, sizeof(int32_t) * kMaxBoxes * 4 * 32);
        for (int32_t k = 0; k < used; ++k) {
            for (int32_t c = 0; c < 4; ++c) {
                boxes[k].fineMin[0][c] = boxes[k].fineMin[1][c] = 256;
                boxes[k].fineMax[0][c] = boxes[k].fineMax[1][c] = -1;
                boxes[k].fineBlocked[c] = false;
            }
        }
        for (int64_t i = 0; i < count; ++i) {
            const uint32_t key = MakeColorKey(pixels[i], keyMode);
            const int32_t k = entryBox[list.EntryOf(key)];
            if (k < 0) continue;
            ColorBox& box = boxes[k];
            for (int32_t c = 0; c < 4; ++c) {
                const int32_t v = Channel(key, c) >> fineShift;
                ++fine[k][c][v];
                if (v < box.fineMin[0][c]) box.fineMin[0][c] = v;
                if (v > box.fineMax[0][c]) box.fineMax[0][c] = v;
            }
        }
        for (int32_t k = 0; k < used; ++k) SplitPixels(boxes[k], fine[k]);
    }

    // Sums and averages of the boxes and their halves.
    for (int32_t k = 0; k < used; ++k) {
        ColorBox& box = boxes[k];
        box.count = 0;
        box.subCount[0] = box.subCount[1] = 0;
        for (int32_t c = 0; c < 4; ++c) {
            box.sums[c] = box.subSums[0][c] = box.subSums[1][c] = 0;
            box.average[c] = box.subAverage[0][c] = box.subAverage[1][c] = 0;
        }
    }
    for (int64_t i = 0; i < count; ++i) {
        const uint32_t key = MakeColorKey(pixels[i], keyMode);
        const int32_t k = entryBox[list.EntryOf(key)];
        if (k < 0) continue;
        ColorBox& box = boxes[k];
        ++box.count;
        for (int32_t c = 0; c < 4; ++c) box.sums[c] += Channel(key, c);
        if (!refine) continue;
        uint8_t v[4];
        for (int32_t c = 0; c < 4; ++c) v[c] = static_cast<uint8_t>(Channel(key, c) >> fineShift);
        for (int32_t h = 0; h < 2; ++h) {
            if (!Inside(box.fineMin[h], box.fineMax[h], v)) continue;
            ++box.subCount[h];
            for (int32_t c = 0; c < 4; ++c) box.subSums[h][c] += Channel(key, c);
            break;
        }
    }
    auto average = [](int64_t sum, int32_t c) { return static_cast<uint8_t>((sum + c / 2) / c); };
    for (int32_t k = 0; k < used; ++k) {
        ColorBox& box = boxes[k];
        for (int32_t c = 0; c < 4; ++c) {
            if (box.count > 0) box.average[c] = average(box.sums[c], box.count);
            for (int32_t h = 0; h < 2; ++h)
                if (box.subCount[h] > 0) box.subAverage[h][c] = average(box.subSums[h][c], box.subCount[h]);
        }
    }

    // Assembly: a box with two filled halves gives both averages while the
    // 256 entries leave room, else its own average; no colour twice.
    auto append = [this](const uint8_t* colour) {
        const int32_t m = GetCount();
        const TQColorPalette* e = GetData();
        for (int32_t i = 0; i < m; ++i)
            if (memcmp(e[i].colour, colour, 4) == 0) return 0;
        TQColorPalette entry;
        memcpy(entry.colour, colour, 4);
        entry.count = 0;
        entry.nearest = -1;
        entry.nearestDistance = 0;
        entry.greyDistance = 0;
        return Add(entry) >= 0 ? 1 : -1;
    };
    int32_t spare = kMaxBoxes - used;
    for (int32_t k = 0; k < used; ++k) {
        const ColorBox& box = boxes[active[k]];
        if (spare >= 1 && box.subCount[0] >= 1 && box.subCount[1] >= 1) {
            const int32_t first = append(box.subAverage[0]);
            const int32_t second = append(box.subAverage[1]);
            if (first < 0 || second < 0) {
                release();
                return false;
            }
            if (first + second == 2) --spare;
            if (first + second == 0) ++spare;
        } else if (append(box.average) < 0) {
            release();
            return false;
        }
    }
    release();

    // Removal: while more than N entries, drop the one nearest to another
    // (on equal distances the one nearest to middle grey).
    const int32_t entries = GetCount();
    if (entries > n) {
        TQColorPalette* e = GetData();
        int32_t order[kMaxBoxes];
        int32_t kept = entries;
        for (int32_t i = 0; i < entries; ++i) {
            order[i] = i;
            int32_t g = 0;
            for (int32_t c = 0; c < 4; ++c) g += (e[i].colour[c] - 127) * (e[i].colour[c] - 127);
            e[i].greyDistance = g;
            e[i].nearest = -1;
        }
        auto byDistance = [e](int32_t a, int32_t b2) {
            if (e[a].nearestDistance != e[b2].nearestDistance) return e[a].nearestDistance > e[b2].nearestDistance;
            return e[a].greyDistance > e[b2].greyDistance;
        };
        while (kept > n) {
            for (int32_t p = 0; p < kept; ++p) {
                TQColorPalette& entry = e[order[p]];
                if (entry.nearest >= 0) continue;
                // The first in palette order among the smallest distances.
                int32_t best = -1, bestDistance = 0;
                for (int32_t q = 0; q < kept; ++q) {
                    const int32_t other = order[q];
                    if (other == order[p]) continue;
                    const int32_t d = SquaredDistance(entry, e[other]);
                    if (best < 0 || d < bestDistance || (d == bestDistance && other < best)) {
                        best = other;
                        bestDistance = d;
                    }
                }
                entry.nearest = best;
                entry.nearestDistance = bestDistance;
            }
            SelectionSort(order, kept, byDistance);
            const int32_t dropped = order[--kept];
            for (int32_t p = 0; p < kept; ++p)
                if (e[order[p]].nearest == dropped) e[order[p]].nearest = -1;
        }
        bool keep[kMaxBoxes] = {};
        for (int32_t p = 0; p < kept; ++p) keep[order[p]] = true;
        int32_t at = 0;
        for (int32_t i = 0; i < entries; ++i)
            if (keep[i]) e[at++] = e[i];
        SetSize(at);
    }
    PrepareSearch();
    return true;
}

bool TQColorPaletteArray::MakePaletteGradually(TQBitmap* bitmap, int32_t n)
{
    TQBitmap* working = CloneBitmap(bitmap);
    if (!working) return false;
    bool ok = !working->IsPalettised() && MakePalette(working, 1, -256);
    while (ok && GetCount() > n) {
        const int32_t half = GetCount() / 2;
        const int32_t next = half > n ? half : n;
        TQBitmap* mapped = MapBitmap(bitmap, 1, kDitherNone);
        if (!mapped) {
            ok = false;
            break;
        }
        mapped->StretchTo(working);
        delete mapped;
        ok = MakePalette(working, 1, -next);
    }
    delete working;
    return ok;
}
