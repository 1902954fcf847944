// TQColorPalette: the colour reduction that each plug-in library carries.
//
// ReduceColors turns a 32-bit TQBitmap into a palettised one of at most N
// colours: a palette is built for the image (its exact colours when it has
// few enough, else a median cut over coarse colours refined at one bit more
// and thinned to N entries by removing the entry nearest to another, one at
// a time), then every pixel is mapped to an entry without dithering, with
// 4 x 4 ordered dithering or with error diffusion.
//
// Channels are handled in the byte order of a 32-bit pixel: blue, green,
// red, alpha (indices 0..3). A colour key is such a pixel word 0xAARRGGBB
// after the key mode (MakeColorKey): key mode 1 or more keeps alpha but
// turns every fully transparent pixel into 0; below 1 the alpha is forced
// to 255 (negative) or 0 (zero).
//
// The nearest entry of a key is the minimum of (alpha difference in search
// mode -1; squared distance; sum of absolute differences over the four
// channels; palette index), compared in that order. The candidate grid of a
// palette of more than 16 entries answers exactly that entry: each cell
// holds every entry that can be nearest to some key inside the cell.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"

class TQBitmap;

// One palette entry (an element of TQColorPaletteArray).
struct TQColorPalette {
    uint8_t colour[4];        // blue, green, red, alpha
    int32_t count;            // pixels of this exact colour (exact palettes; 0 for box averages)
    int32_t nearest;          // removal step: nearest other entry, -1 while not computed
    int32_t nearestDistance;  // removal step: squared distance to it
    int32_t greyDistance;     // removal step: sum over the channels of (value - 127)^2
};

// Dither kinds of the mapping, numbered alike in all plug-ins.
enum {
    kDitherNone = 0,
    kDitherPattern = 1,
    kDitherDiffusedSmall = 2,
    kDitherDiffusedLarge = 3,
};

// The key of a pixel word under a key mode (see the top of this file).
inline uint32_t MakeColorKey(uint32_t pixel, int32_t keyMode)
{
    if (keyMode >= 1) return (pixel >> 24) == 0 ? 0u : pixel;
    return (pixel & 0x00FFFFFFu) | (keyMode < 0 ? 0xFF000000u : 0u);
}

// The colour count N of a reduction size: 2^size for a size of 0..8 (above
// 8 counts as 8), min(-size, 256) for a negative size.
inline int32_t ReductionColorCount(int32_t size)
{
    if (size >= 0) return 1 << (size > 8 ? 8 : size);
    return size < -256 ? 256 : -size;
}

// The palette object: the entries, in palette order, with what the nearest
// entry search needs.
class TQColorPaletteArray : public TQArray<TQColorPalette> {
public:
    TQColorPaletteArray();
    ~TQColorPaletteArray() override;

    // --- Building (TQColorReduction.cpp) ------------------------------------

    // Fills the palette for a plain 32-bit bitmap: size is a number of bits
    // 0..8 (N = 2^size; above 8 counts as 8) or a negative colour count
    // (N = min(-size, 256)); keyMode forms the pixels' keys. Ends with
    // PrepareSearch. False for a null, palettised or BMP-typed bitmap, or
    // when memory runs out.
    bool MakePalette(TQBitmap* bitmap, int32_t keyMode, int32_t size);
    // The gradual form (keys keep alpha): a palette of up to 256 colours,
    // halved step by step (each step rebuilt from the image mapped to the
    // step before) until at most count entries remain.
    bool MakePaletteGradually(TQBitmap* bitmap, int32_t count);

    // --- Search --------------------------------------------------------------

    // Sets the search's alpha mode from the entries and, for more than 16
    // entries, builds the candidate grid (none when memory runs out: every
    // search is then linear). Called after every change of the entries.
    void PrepareSearch();
    // Frees the candidate grid.
    void FreeSearch();
    // 0: every entry has alpha 255; -1: the alphas are 0 or 255, some 0;
    // 1: some entry has an alpha between 1 and 254.
    int32_t GetSearchAlphaMode() const { return searchAlphaMode; }
    bool HasGrid() const { return cellStart != nullptr; }
    // The nearest entry by a linear search over all entries; -1 when empty.
    int32_t FindNearest(uint32_t key) const;
    // The nearest entry among the candidates of the key's grid cell (the
    // same entry as FindNearest); -1 without a grid.
    int32_t FindNearestInGrid(uint32_t key) const;
    // The grid search when a grid exists, else the linear one.
    int32_t FindNearestEntry(uint32_t key) const { return cellStart ? FindNearestInGrid(key) : FindNearest(key); }

    // --- Mapping ---------------------------------------------------------------

    // A new palettised bitmap of the source's size whose palette is the
    // entries' colours (count = entries) and whose indices map every pixel's
    // key: dither 0 nearest, 1 ordered, 2 and 3 error diffusion (small,
    // large). Null for a null, palettised or BMP-typed source, 0 or more
    // than 256 entries, a dither kind outside 0..3 or when memory runs out.
    TQBitmap* MapBitmap(TQBitmap* bitmap, int32_t keyMode, int32_t dither) const;

private:
    bool MapNearest(const uint32_t* pixels, int32_t width, int32_t height, int32_t keyMode, TQBitmap* result) const;
    bool MapPattern(const uint32_t* pixels, int32_t width, int32_t height, int32_t keyMode, TQBitmap* result) const;
    bool MapDiffused(const uint32_t* pixels, int32_t width, int32_t height, int32_t keyMode, bool large,
                     TQBitmap* result) const;
    // The candidates of grid cells, built by PrepareSearch.
    bool BuildGrid();

    int32_t searchAlphaMode;
    // Candidate grid: cell c's candidates are candidates[cellStart[c] ..
    // cellStart[c] + cellCount[c]), ordered by their least squared distance
    // to the cell (candidateBound), so a search stops at the first
    // candidate that cannot be nearer than the best so far.
    int32_t* cellStart;
    int32_t* cellCount;
    uint8_t* candidates;
    int32_t* candidateBound;
};

// A copy of a plain 32-bit or palettised bitmap (expanded when it was held
// compressed); null for a BMP-typed bitmap, one without pixels, or when
// memory runs out.
TQBitmap* CloneBitmap(TQBitmap* bitmap);

// The colour reduction: a palette by MakePalette (keyMode, size) or, with
// gradual, by MakePaletteGradually (keys keep alpha), then MapBitmap with
// keyMode and the dither kind. Null for a dither kind outside 0..3 and
// whenever a step fails. size as for MakePalette.
TQBitmap* ReduceColors(TQBitmap* bitmap, int32_t keyMode, int32_t size, int32_t dither, bool gradual);
