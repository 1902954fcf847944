// TQColorPalette: the nearest-entry search with its candidate grid, the
// three mappings (nearest, ordered dither, error diffusion), the bitmap
// copy and ReduceColors. The palette building is TQColorReduction.cpp.
#include "plugins/common/TQColorPalette.h"

#include <string.h>

#include <algorithm>
#include <new>

#include "plugins/common/TQColorPalette_p.h"
#include "raster/bitmap/TQBitmap.h"

namespace {

using colorreduction::Channel;

const int32_t kGridCells = 4096;
// Palettes up to this many entries are searched linearly.
const int32_t kLinearEntries = 16;

inline uint32_t EntryWord(const TQColorPalette& e)
{
    return static_cast<uint32_t>(e.colour[0]) | static_cast<uint32_t>(e.colour[1]) << 8 |
           static_cast<uint32_t>(e.colour[2]) << 16 | static_cast<uint32_t>(e.colour[3]) << 24;
}

// Grid cell of a colour: three bits per channel, alpha highest.
inline int32_t CellOf(uint32_t key)
{
    return static_cast<int32_t>(((key >> 29) & 7u) << 9 | ((key >> 21) & 7u) << 6 | ((key >> 13) & 7u) << 3 |
                                ((key >> 5) & 7u));
}

// The squared distance of the search (the alpha term only in search mode 1)
// and the sum of absolute differences over all four channels.
inline void Measure(uint32_t key, const TQColorPalette& e, bool withAlpha, int32_t* d2, int32_t* sad, int32_t* da)
{
    const int32_t db = Channel(key, 0) - e.colour[0];
    const int32_t dg = Channel(key, 1) - e.colour[1];
    const int32_t dr = Channel(key, 2) - e.colour[2];
    int32_t a = Channel(key, 3) - e.colour[3];
    if (a < 0) a = -a;
    int32_t d = db * db + dg * dg + dr * dr;
    if (withAlpha) d += a * a;
    *d2 = d;
    *sad = (db < 0 ? -db : db) + (dg < 0 ? -dg : dg) + (dr < 0 ? -dr : dr) + a;
    *da = a;
}

inline uint8_t Clamp255(int32_t v)
{
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Ordered-dither threshold matrices by the bit length l of a channel's
// difference to its entry, indexed [l][y & 3][x & 3], and their offsets.
const uint8_t kPattern[9][4][4] = {
    {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {{0, 1, 0, 1}, {1, 0, 1, 0}, {0, 1, 0, 1}, {1, 0, 1, 0}},
    {{0, 2, 0, 2}, {3, 1, 3, 1}, {0, 2, 0, 2}, {3, 1, 3, 1}},
    {{0, 4, 1, 5}, {6, 2, 7, 3}, {1, 5, 0, 4}, {7, 3, 6, 2}},
    {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}},
    {{0, 17, 4, 21}, {25, 8, 29, 12}, {6, 23, 2, 19}, {31, 14, 27, 10}},
    {{0, 34, 8, 42}, {50, 17, 59, 25}, {13, 46, 4, 38}, {63, 29, 55, 21}},
    {{0, 68, 17, 87}, {102, 34, 119, 51}, {25, 93, 8, 76}, {127, 59, 110, 42}},
    {{0, 136, 34, 170}, {204, 68, 238, 102}, {51, 187, 17, 153}, {255, 119, 221, 85}},
};
const int32_t kPatternOffset[9] = {0, 1, 2, 4, 8, 16, 32, 64, 128};

inline int32_t BitLength(int32_t v)
{
    int32_t l = 0;
    while (v > 0) {
        ++l;
        v >>= 1;
    }
    return l;
}

} // namespace

TQColorPaletteArray::TQColorPaletteArray()
    : searchAlphaMode(0), cellStart(nullptr), cellCount(nullptr), candidates(nullptr), candidateBound(nullptr)
{
}

TQColorPaletteArray::~TQColorPaletteArray()
{
    FreeSearch();
}

void TQColorPaletteArray::FreeSearch()
{
    delete[] cellStart;
    delete[] cellCount;
    delete[] candidates;
    delete[] candidateBound;
    cellStart = cellCount = nullptr;
    candidates = nullptr;
    candidateBound = nullptr;
}

// --- Search --------------------------------------------------------------------

void TQColorPaletteArray::PrepareSearch()
{
    FreeSearch();
    const int32_t n = GetCount();
    const TQColorPalette* e = GetData();
    searchAlphaMode = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t a = e[i].colour[3];
        if (a > 0 && a < 255) {
            searchAlphaMode = 1;
            break;
        }
        if (a == 0) searchAlphaMode = -1;
    }
    if (n > kLinearEntries && n <= 256 && !BuildGrid()) FreeSearch();
}

int32_t TQColorPaletteArray::FindNearest(uint32_t key) const
{
    const int32_t n = GetCount();
    const TQColorPalette* e = GetData();
    const bool withAlpha = searchAlphaMode == 1;
    int32_t best = -1, bestD2 = 0, bestSad = 0, bestDa = 0;
    for (int32_t i = 0; i < n; ++i) {
        int32_t d2, sad, da;
        Measure(key, e[i], withAlpha, &d2, &sad, &da);
        bool take;
        if (best < 0) {
            take = true;
        } else if (searchAlphaMode == -1 && da != bestDa) {
            // The alpha difference decides before the colour.
            take = da < bestDa;
        } else {
            take = d2 < bestD2 || (d2 == bestD2 && sad < bestSad);
        }
        if (!take) continue;
        best = i;
        bestD2 = d2;
        bestSad = sad;
        bestDa = da;
        // Nothing after it can be nearer: with the alpha first, only an
        // entry of the key's own alpha is surely the nearest.
        if (d2 == 0 && (searchAlphaMode != -1 || da == 0)) break;
    }
    return best;
}

int32_t TQColorPaletteArray::FindNearestInGrid(uint32_t key) const
{
    if (!cellStart) return -1;
    const int32_t cell = CellOf(key);
    const int32_t first = cellStart[cell];
    const int32_t end = first + cellCount[cell];
    const TQColorPalette* e = GetData();
    const bool withAlpha = searchAlphaMode == 1;
    int32_t best = -1, bestD2 = 0, bestSad = 0;
    for (int32_t j = first; j < end; ++j) {
        // Candidates come by their least distance to the cell: once that
        // passes the best distance, none of the rest can be nearer or tie.
        if (best >= 0 && candidateBound[j] > bestD2) break;
        const int32_t i = candidates[j];
        int32_t d2, sad, da;
        Measure(key, e[i], withAlpha, &d2, &sad, &da);
        // All candidates of a cell share one alpha in search mode -1, so
        // the alpha difference never decides here.
        if (best < 0 || d2 < bestD2 || (d2 == bestD2 && (sad < bestSad || (sad == bestSad && i < best)))) {
            best = i;
            bestD2 = d2;
            bestSad = sad;
        }
    }
    return best;
}

namespace {

// One channel's least and greatest distance from a value to the cell
// interval [lo, lo + 31].
inline void IntervalDistance(int32_t v, int32_t lo, int32_t* least, int32_t* most)
{
    const int32_t hi = lo + 31;
    *least = v < lo ? lo - v : (v > hi ? v - hi : 0);
    const int32_t a = v - lo, b = hi - v;
    *most = a > b ? a : b;
}

// The candidates of one cell: every entry of the allowed set whose least
// squared distance to the cell is not above the smallest greatest squared
// distance of any allowed entry. Whatever key of the cell is asked, its
// nearest entry lies no farther than that bound, so it is among them.
// Writes them ordered by (least distance, index); answers their number.
int32_t CellCandidates(const TQColorPalette* e, int32_t n, int32_t cell, int32_t channels, int32_t alphaOnly,
                       uint8_t* outIndex, int32_t* outBound)
{
    int32_t lo[4];
    lo[0] = (cell & 7) * 32;
    lo[1] = ((cell >> 3) & 7) * 32;
    lo[2] = ((cell >> 6) & 7) * 32;
    lo[3] = ((cell >> 9) & 7) * 32;
    int32_t least[256];
    int32_t bound = INT32_MAX;
    for (int32_t i = 0; i < n; ++i) {
        if (alphaOnly >= 0 && e[i].colour[3] != alphaOnly) {
            least[i] = -1;
            continue;
        }
        int32_t l2 = 0, m2 = 0;
        for (int32_t c = 0; c < channels; ++c) {
            int32_t l, m;
            IntervalDistance(e[i].colour[c], lo[c], &l, &m);
            l2 += l * l;
            m2 += m * m;
        }
        least[i] = l2;
        if (m2 < bound) bound = m2;
    }
    int32_t k = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (least[i] < 0 || least[i] > bound) continue;
        outIndex[k] = static_cast<uint8_t>(i);
        outBound[k] = least[i];
        ++k;
    }
    // Stable by index among equal bounds: insertion sort on the pairs.
    for (int32_t a = 1; a < k; ++a) {
        const uint8_t index = outIndex[a];
        const int32_t b = outBound[a];
        int32_t p = a;
        while (p > 0 && outBound[p - 1] > b) {
            outIndex[p] = outIndex[p - 1];
            outBound[p] = outBound[p - 1];
            --p;
        }
        outIndex[p] = index;
        outBound[p] = b;
    }
    return k;
}

} // namespace

bool TQColorPaletteArray::BuildGrid()
{
    const int32_t n = GetCount();
    const TQColorPalette* e = GetData();
    bool hasClear = false, hasOpaque = false;
    for (int32_t i = 0; i < n; ++i) {
        if (e[i].colour[3] == 0) hasClear = true;
        if (e[i].colour[3] == 255) hasOpaque = true;
    }
    // Which cell answers for which: alpha takes no part in the distance of
    // search modes 0 and -1, so cells that differ only in alpha share their
    // candidates (in mode -1 the two halves of the alpha range each prefer
    // their own alpha group).
    auto representative = [this](int32_t cell) {
        if (searchAlphaMode == 1) return cell;
        const int32_t row = cell >> 9;
        const int32_t base = searchAlphaMode == -1 && row >= 4 ? 4 : 0;
        return (cell & 511) | base << 9;
    };
    auto alphaGroup = [this, hasClear, hasOpaque](int32_t cell) {
        if (searchAlphaMode != -1) return -1;
        const bool upper = (cell >> 9) >= 4;  // keys of alpha 128..255 are nearer to 255
        if (upper) return hasOpaque ? 255 : 0;
        return hasClear ? 0 : 255;
    };
    const int32_t channels = searchAlphaMode == 1 ? 4 : 3;

    cellStart = new (std::nothrow) int32_t[kGridCells];
    cellCount = new (std::nothrow) int32_t[kGridCells];
    if (!cellStart || !cellCount) return false;
    uint8_t index[256];
    int32_t bound[256];
    // First pass: how many candidates in all.
    int64_t total = 0;
    for (int32_t cell = 0; cell < kGridCells; ++cell) {
        if (representative(cell) != cell) continue;
        cellCount[cell] = CellCandidates(e, n, cell, channels, alphaGroup(cell), index, bound);
        total += cellCount[cell];
    }
    if (total <= 0 || total > static_cast<int64_t>(kGridCells) * 256) return false;
    candidates = new (std::nothrow) uint8_t[static_cast<size_t>(total)];
    candidateBound = new (std::nothrow) int32_t[static_cast<size_t>(total)];
    if (!candidates || !candidateBound) return false;
    int32_t at = 0;
    for (int32_t cell = 0; cell < kGridCells; ++cell) {
        const int32_t rep = representative(cell);
        if (rep != cell) {
            cellStart[cell] = cellStart[rep];
            cellCount[cell] = cellCount[rep];
            continue;
        }
        const int32_t k = CellCandidates(e, n, cell, channels, alphaGroup(cell), index, bound);
        cellStart[cell] = at;
        cellCount[cell] = k;
        memcpy(candidates + at, index, static_cast<size_t>(k));
        memcpy(candidateBound + at, bound, static_cast<size_t>(k) * sizeof(int32_t));
        at += k;
    }
    return true;
}

// --- Mapping -----------------------------------------------------------------------

TQBitmap* TQColorPaletteArray::MapBitmap(TQBitmap* bitmap, int32_t keyMode, int32_t dither) const
{
    const uint32_t* pixels = colorreduction::PlainPixels(bitmap);
    if (!pixels) return nullptr;
    const int32_t n = GetCount();
    if (n < 1 || n > 256 || dither < 0 || dither > 3) return nullptr;
    const int32_t width = bitmap->width, height = bitmap->height;
    TQBitmap* result = new (std::nothrow) TQBitmap();
    if (!result) return nullptr;
    if (!result->CreatePalettised(width, height, n)) {
        delete result;
        return nullptr;
    }
    const TQColorPalette* e = GetData();
    for (int32_t i = 0; i < n; ++i) result->pixels[i] = EntryWord(e[i]);
    bool ok;
    switch (dither) {
    case kDitherNone: ok = MapNearest(pixels, width, height, keyMode, result); break;
    case kDitherPattern: ok = MapPattern(pixels, width, height, keyMode, result); break;
    default: ok = MapDiffused(pixels, width, height, keyMode, dither == kDitherDiffusedLarge, result); break;
    }
    if (!ok) {
        delete result;
        return nullptr;
    }
    return result;
}

bool TQColorPaletteArray::MapNearest(const uint32_t* pixels, int32_t width, int32_t height, int32_t keyMode,
                                     TQBitmap* result) const
{
    const int32_t stride = result->GetStride();
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* row = pixels + static_cast<size_t>(y) * width;
        uint8_t* out = result->rows + static_cast<size_t>(y) * stride;
        // Runs of one colour ask once.
        uint32_t lastKey = 0;
        int32_t lastIndex = -1;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t key = MakeColorKey(row[x], keyMode);
            if (lastIndex < 0 || key != lastKey) {
                lastKey = key;
                lastIndex = FindNearestEntry(key);
                if (lastIndex < 0) return false;
            }
            out[x] = static_cast<uint8_t>(lastIndex);
        }
    }
    return true;
}

bool TQColorPaletteArray::MapPattern(const uint32_t* pixels, int32_t width, int32_t height, int32_t keyMode,
                                     TQBitmap* result) const
{
    const TQColorPalette* e = GetData();
    const int32_t stride = result->GetStride();
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* row = pixels + static_cast<size_t>(y) * width;
        uint8_t* out = result->rows + static_cast<size_t>(y) * stride;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t key = MakeColorKey(row[x], keyMode);
            int32_t index = FindNearestEntry(key);
            if (index < 0) return false;
            uint32_t moved = 0;
            for (int32_t c = 0; c < 4; ++c) {
                int32_t v = Channel(key, c);
                const int32_t d = v - e[index].colour[c];
                if (d != 0) {
                    const int32_t l = BitLength(d < 0 ? -d : d);
                    v = Clamp255(v + kPattern[l][y & 3][x & 3] - kPatternOffset[l]);
                }
                moved |= static_cast<uint32_t>(v) << (8 * c);
            }
            if (moved != key) index = FindNearestEntry(moved);
            if (index < 0) return false;
            out[x] = static_cast<uint8_t>(index);
        }
    }
    return true;
}

bool TQColorPaletteArray::MapDiffused(const uint32_t* pixels, int32_t width, int32_t height, int32_t keyMode,
                                      bool large, TQBitmap* result) const
{
    const TQColorPalette* e = GetData();
    const size_t rowValues = static_cast<size_t>(width) * 4;
    int16_t* errors = new (std::nothrow) int16_t[rowValues * 2];
    if (!errors) return false;
    memset(errors, 0, rowValues * 2 * sizeof(int16_t));
    int16_t* above = errors;
    int16_t* current = errors + rowValues;
    const int32_t stride = result->GetStride();
    for (int32_t y = 0; y < height; ++y) {
        memset(current, 0, rowValues * sizeof(int16_t));
        const uint32_t* row = pixels + static_cast<size_t>(y) * width;
        uint8_t* out = result->rows + static_cast<size_t>(y) * stride;
        // Even rows run left to right, odd rows right to left.
        const int32_t step = (y & 1) ? -1 : 1;
        int32_t x = (y & 1) ? width - 1 : 0;
        for (int32_t k = 0; k < width; ++k, x += step) {
            const uint32_t key = MakeColorKey(row[x], keyMode);
            const bool first = k == 0, last = k == width - 1;
            const int16_t* up = above + static_cast<size_t>(x) * 4;
            const int16_t* behindUp = above + static_cast<size_t>(x - step) * 4;
            const int16_t* behind = current + static_cast<size_t>(x - step) * 4;
            const int16_t* aheadUp = above + static_cast<size_t>(x + step) * 4;
            uint32_t v = 0;
            uint8_t value[4];
            for (int32_t c = 0; c < 4; ++c) {
                // Each weighted term is shifted on its own (arithmetically).
                int32_t s = Channel(key, c) + ((up[c] * 5) >> 4);
                if (!first) s += ((behind[c] * 7) >> 4) + ((behindUp[c] * 3) >> 4);
                if (!last) s += aheadUp[c] >> 4;
                value[c] = Clamp255(s);
                v |= static_cast<uint32_t>(value[c]) << (8 * c);
            }
            const int32_t index = FindNearestEntry(v);
            if (index < 0) {
                delete[] errors;
                return false;
            }
            out[x] = static_cast<uint8_t>(index);
            int16_t* mine = current + static_cast<size_t>(x) * 4;
            for (int32_t c = 0; c < 3; ++c) {
                const int32_t source = large ? value[c] : Channel(key, c);
                mine[c] = static_cast<int16_t>(source - e[index].colour[c]);
            }
            mine[3] = static_cast<int16_t>(Channel(key, 3) - e[index].colour[3]);
        }
        int16_t* t = above;
        above = current;
        current = t;
    }
    delete[] errors;
    return true;
}

// --- Copies and the reduction ----------------------------------------------------

TQBitmap* CloneBitmap(TQBitmap* bitmap)
{
    if (!bitmap || bitmap->pixelType >= 0) return nullptr;
    if (!bitmap->pixels && bitmap->compressed) bitmap->Expand();
    if (!bitmap->pixels) return nullptr;
    TQBitmap* copy = new (std::nothrow) TQBitmap();
    if (!copy) return nullptr;
    const bool made = bitmap->IsPalettised()
                          ? copy->CreatePalettised(bitmap->width, bitmap->height, bitmap->paletteCount)
                          : copy->Create(bitmap->width, bitmap->height);
    if (!made) {
        delete copy;
        return nullptr;
    }
    memcpy(copy->pixels, bitmap->pixels, static_cast<size_t>(bitmap->GetPixelBlockBytes()));
    copy->imageWidth = bitmap->imageWidth;
    copy->imageHeight = bitmap->imageHeight;
    return copy;
}

TQBitmap* ReduceColors(TQBitmap* bitmap, int32_t keyMode, int32_t size, int32_t dither, bool gradual)
{
    if (dither < 0 || dither > 3) return nullptr;
    TQColorPaletteArray palette;
    bool built;
    if (gradual) {
        built = palette.MakePaletteGradually(bitmap, ReductionColorCount(size));
    } else {
        built = palette.MakePalette(bitmap, keyMode, size);
    }
    if (!built) return nullptr;
    return palette.MapBitmap(bitmap, keyMode, dither);
}
