// The pixel walk of the document view.
#include "docwindow/pixels/ViewRender.h"

#include <emmintrin.h>

#include <new>

#include "raster/pixels/TQPixelKernels.h"

// Fills a rectangle of 32-bit frame words from the 16-bit-per-channel composite buffer.
// RenderViewPixels turns the rectangle's corner into a position on each axis and picks one of
// three routes: runs of equal words at whole multiples of 100 %, ReducedRows with its column table
// below 100 %, and a general walk for grids, outlines and the remaining jobs. Transparency is
// settled in ViewPixelWord, which puts the checkerboard behind a sample. The outline needs the
// general walk's top-down, left-to-right order, because it colours neighbours already written and
// remembers the selection of the previous row in the job's scratch row.
const uint32_t kOutlineColors[8] = {0xFF000000u, 0xFF404040u, 0xFFC0C0C0u, 0xFFFFFFFFu,
                                    0xFFFFFFFFu, 0xFFC0C0C0u, 0xFF404040u, 0xFF000000u};

// A fresh job has null buffers and an empty rectangle, so RenderViewPixels returns at once until
// the caller fills it in. The flags start at the plain case: pixels written, full redraw, no
// outline and no grid.
ViewRenderJob::ViewRenderJob()
    : composite(nullptr), canvasWidth(0), canvasHeight(0), frame(nullptr), frameStride(0), frameHeight(0),
      zoom(100), originX(0), originY(0), canvasRight(0), canvasBottom(0), left(0), top(0), right(0), bottom(0),
      writePixels(true), fullRedraw(true), selection(nullptr), drawOutline(false), outlinePhase(0),
      aboveRow(nullptr), gridOn(false), gridWidth(16), gridHeight(16), gridColor(0)
{
}

namespace {

// Where the walk stands on one axis: the canvas index and the units of it
// not yet covered.
struct Axis {
    int32_t c;
    // Stays between 1 and the zoom: Cover and Step refill it whenever they move c on.
    int32_t rem;
};

// The most canvas pixels one view pixel covers on an axis (10 %: 100 / 10,
// plus a partial one on each side).
const int32_t kMaxCover = 12;

// The canvas pixels (index and units) one view pixel covers on an axis,
// and the walk moved past it. 0 when the canvas has ended.
int32_t Cover(Axis& axis, int32_t zoom, int32_t limit, int32_t* index, int32_t* units)
{
    int32_t n = 0;
    int32_t left = 100;
    // At 33 % a view pixel that starts on a canvas pixel takes 33, 33, 33 and 1 units of four
    // canvas pixels, and the next one begins with the 32 units left over. The test against
    // kMaxCover keeps the writes inside the callers' arrays.
    while (left > 0 && axis.c < limit && n < kMaxCover) {
        const int32_t w = axis.rem < left ? axis.rem : left;
        index[n] = axis.c;
        units[n] = w;
        ++n;
        left -= w;
        axis.rem -= w;
        if (axis.rem == 0) {
            ++axis.c;
            axis.rem = zoom;
        }
    }
    // At the far edge of the canvas the units can add up to less than 100. The weights then total
    // less than 1024 and the averaged pixel comes out translucent, so the checkerboard shows
    // through it.
    return n;
}

// One view pixel at 100 % and above: it lies inside one canvas pixel.
inline void Step(Axis& axis, int32_t zoom)
{
    // At 150 % rem goes from 150 to 50 and then to -50, which moves on to the next canvas pixel
    // with 100 units left. A single advance is enough only because the zoom is at least 100 here.
    axis.rem -= 100;
    if (axis.rem <= 0) {
        ++axis.c;
        axis.rem += zoom;
    }
}

// The unsigned cast wraps negative values by a multiple of 8, so the pattern runs on evenly below
// zero: -1 gives index 7 and -3 gives index 5.
inline uint32_t OutlineColor(int32_t value)
{
    return kOutlineColors[static_cast<uint32_t>(value) & 7u];
}

// Scales a channel by alpha, where 65280 is full, and rounds to a byte. Even 65535 * 65535 stays
// below 2^32, so the product fits. With full alpha, c = 32640 gives 32767 >> 8 = 127.
inline uint32_t ChannelByte(uint32_t c, uint32_t a)
{
    return (c * a / 65280u + 127u) >> 8;
}

// Area weights wy * 1024 * wx / 10000 of every pair of covered units
// (1..100 each), out of 1024 for a whole view pixel.
struct WeightTable {
    uint16_t w[101][101];
    WeightTable()
    {
        // Entries are rounded down, so the weights of one view pixel total at most 1024. At 50 %
        // each of the four quarters weighs 50 * 1024 * 50 / 10000 = 256, which makes exactly 1024.
        // The largest product, 10240000, fits 32 bits.
        for (uint32_t y = 0; y <= 100; ++y)
            for (uint32_t x = 0; x <= 100; ++x) w[y][x] = static_cast<uint16_t>(y * 1024u * x / 10000u);
    }
};

const WeightTable& Weights()
{
    // Built on the first call and shared by later ones.
    static const WeightTable table;
    return table;
}

// The frame word of a canvas pixel at 100 % and above without grid: the
// checkerboard behind it unless it is opaque.
inline uint32_t SampleWord(const TQColor64& p, uint32_t checker)
{
    // An opaque pixel hides the checkerboard, so no blend is needed. Adding 127 before the shift
    // rounds, and 65280 becomes 255.
    if (p.a == kChannelFull)
        return 0xFF000000u | (((p.r + 127u) >> 8) << 16) | (((p.g + 127u) >> 8) << 8) | ((p.b + 127u) >> 8);
    return ViewPixelWord(p, checker, false, TQColor64{0, 0, 0, 0});
}

} // namespace

uint32_t ViewPixelWord(TQColor64 sample, uint32_t checker, bool gridLine, const TQColor64& grid)
{
    // A fully transparent sample takes the checkerboard colour outright, so whatever its colour
    // channels hold cannot show.
    if (sample.a == 0) {
        sample = Argb32ToColor64(checker);
    } else if (sample.a != kChannelFull) {
        BlendColorUnder(sample, checker);
    }
    // The grid goes on after the checkerboard, so it is blended with the finished pixel and not
    // with the bare sample.
    if (gridLine) BlendPixelOver(sample, grid, false);
    const uint32_t a = sample.a;
    // With full alpha the multiplication and division in ChannelByte cancel out, so the rounding
    // shift alone gives the same bytes.
    if (a == static_cast<uint32_t>(kChannelFull)) {
        return 0xFF000000u | (((sample.r + 127u) >> 8) << 16) | (((sample.g + 127u) >> 8) << 8) |
               ((sample.b + 127u) >> 8);
    }
    return 0xFF000000u | (ChannelByte(sample.r, a) << 16) | (ChannelByte(sample.g, a) << 8) | ChannelByte(sample.b, a);
}

namespace {

// The canvas columns one view column covers, the same on every row.
struct ColumnCover {
    // Cover hands out consecutive canvas columns, so the first index and the count are enough to
    // find them all.
    int32_t first;
    int32_t count;
    // Units run from 1 to 100 and so fit a byte.
    uint8_t units[kMaxCover];
};

// A reduced view (below 100 %) without outline and grid, every pixel
// written: the column coverage is worked out once for all rows. False when
// its table cannot be had (the general walk then renders).
bool ReducedRows(const ViewRenderJob& j, const Axis& startColumn, Axis row, const WeightTable& weights)
{
    const int32_t z = j.zoom, w = j.canvasWidth, h = j.canvasHeight;
    const int32_t m = z >= 25 ? 8 : 4;
    const int32_t span = j.right - j.left;
    // This is the one step that can fail. It comes before the frame is touched, and row is a copy,
    // so the caller can still render everything with the general walk from the same start.
    ColumnCover* columns = new (std::nothrow) ColumnCover[static_cast<size_t>(span)];
    if (!columns) return false;
    int32_t index[kMaxCover], units[kMaxCover];
    Axis column = startColumn;
    int32_t used = 0;
    // used stays below span when the canvas ends first; the frame columns beyond it are then left
    // as they were.
    for (; used < span; ++used) {
        const int32_t n = Cover(column, z, w, index, units);
        if (n == 0) break;
        columns[used].first = index[0];
        columns[used].count = n;
        for (int32_t l = 0; l < n; ++l) columns[used].units[l] = static_cast<uint8_t>(units[l]);
    }
    // The index is 0 or 1 for the column plus 0 or 2 for the row, so a step in either direction
    // flips the colour. With m = 8, column 8 on row 0 gives entry 1, dark, and column 8 on row 8
    // gives entry 3, light.
    const uint32_t checkers[4] = {kCheckerLight, kCheckerDark, kCheckerDark, kCheckerLight};
    int32_t rowIndex[kMaxCover], rowUnits[kMaxCover];
    for (int32_t vy = j.top; vy < j.bottom; ++vy) {
        const int32_t rows = Cover(row, z, h, rowIndex, rowUnits);
        if (rows == 0) break;
        const int32_t checkerRow = (rowIndex[0] & m) ? 2 : 0;
        // Here out already includes j.left and is indexed by the table position i; the other loops
        // index it by the view column.
        uint32_t* out = j.frame + static_cast<size_t>(vy) * j.frameStride + j.left;
        for (int32_t i = 0; i < used; ++i) {
            const ColumnCover& c = columns[i];
            uint32_t sumA = 0, sumR = 0, sumG = 0, sumB = 0;
            for (int32_t k = 0; k < rows; ++k) {
                const TQColor64* p = j.composite + static_cast<size_t>(rowIndex[k]) * w + c.first;
                const uint16_t* rowWeights = weights.w[rowUnits[k]];
                for (int32_t l = 0; l < c.count; ++l) {
                    const uint32_t a8 = (p[l].a + 127u) >> 8;
                    // Colours are summed by weight times alpha. With weights totalling at most
                    // 1024 and bytes of at most 255, no sum passes 1024 * 255 * 255 = 66585600,
                    // which fits 32 bits.
                    const uint32_t wa = rowWeights[c.units[l]] * a8;
                    sumA += wa;
                    sumR += wa * ((p[l].r + 127u) >> 8);
                    sumG += wa * ((p[l].g + 127u) >> 8);
                    sumB += wa * ((p[l].b + 127u) >> 8);
                }
            }
            const uint32_t checker = checkers[((c.first & m) ? 1 : 0) + checkerRow];
            // Reached when the covered pixels are all opaque and their weights total exactly 1024,
            // as inside the canvas at 50 %. The word then needs no blending, and adding half the
            // divisor rounds to nearest.
            if (sumA == 255u * 1024u) {
                out[i] = 0xFF000000u | (((sumR + 255u * 512u) / (255u * 1024u)) << 16) |
                         (((sumG + 255u * 512u) / (255u * 1024u)) << 8) | ((sumB + 255u * 512u) / (255u * 1024u));
                continue;
            }
            TQColor64 sample = {0, 0, 0, 0};
            // Keeps a zero out of the divisions; the sample then stays fully transparent.
            if (sumA != 0) {
                sample.r = static_cast<uint16_t>(((sumR + sumA / 2) / sumA) << 8);
                sample.g = static_cast<uint16_t>(((sumG + sumA / 2) / sumA) << 8);
                sample.b = static_cast<uint16_t>(((sumB + sumA / 2) / sumA) << 8);
                // The shift by 10 removes the weight scale and the shift by 8 returns to 16 bits.
                // Three opaque pixels and one transparent one at 50 % give 255 * 768 >> 10 = 191.
                sample.a = static_cast<uint16_t>((sumA >> 10) << 8);
            }
            out[i] = ViewPixelWord(sample, checker, false, TQColor64{0, 0, 0, 0});
        }
    }
    delete[] columns;
    return true;
}

} // namespace

void RenderViewPixels(const ViewRenderJob& j)
{
    if (!j.composite || !j.frame || j.zoom < 1 || j.left >= j.right || j.top >= j.bottom) return;
    // The outline cannot be traced without the scratch row, so nothing at all is rendered, not
    // even the pixels.
    if (j.drawOutline && !j.aboveRow) return;
    const int32_t z = j.zoom;
    const int32_t w = j.canvasWidth;
    const int32_t h = j.canvasHeight;
    const bool single = z >= 100;
    const int32_t m = z >= 25 ? 8 : 4;
    const uint32_t checkers[4] = {kCheckerLight, kCheckerDark, kCheckerDark, kCheckerLight};
    const TQColor64 grid = Argb32ToColor64(j.gridColor);
    const bool gridRows = j.gridOn && j.gridHeight > 0;
    const bool gridColumns = j.gridOn && j.gridWidth > 0;
    const VMRect& b = j.selectionBounds;
    const uint8_t* mask = j.drawOutline ? j.selection : nullptr;

    // The canvas pixel under the rectangle's first view pixel and the
    // units of it left on each axis.
    const int64_t ux = static_cast<int64_t>(j.left - j.originX) * 100;
    const int64_t uy = static_cast<int64_t>(j.top - j.originY) * 100;
    // A start left of or above the canvas would give negative canvas indices, so the rectangle
    // must be clipped to the canvas before the call.
    if (ux < 0 || uy < 0) return;
    // The offset in units is split into whole canvas pixels and a rest. At 33 % a view offset of 5
    // is 500 units: canvas column 15, which began at 495, with 28 of its 33 units left.
    const Axis startColumn = {static_cast<int32_t>(ux / z), static_cast<int32_t>(z - ux % z)};
    Axis row = {static_cast<int32_t>(uy / z), static_cast<int32_t>(z - uy % z)};

    // fullRedraw needs no test, because without an outline every pixel is written anyway. A zoom
    // such as 150 % is left to the general walk, since its canvas pixels alternate between two
    // view columns and one.
    if (single && z % 100 == 0 && !j.drawOutline && !j.gridOn && j.writePixels) {
        // Every pixel is written and none needs its neighbours: each canvas
        // pixel of a row becomes one run of view pixels.
        for (int32_t vy = j.top; vy < j.bottom && row.c < h; ++vy) {
            const TQColor64* line = j.composite + static_cast<size_t>(row.c) * w;
            const int32_t checkerRow = (row.c & m) ? 2 : 0;
            uint32_t* out = j.frame + static_cast<size_t>(vy) * j.frameStride;
            int32_t x = startColumn.c;
            int32_t vx = j.left;
            if (z == 100) {
                // Opaque pixels first, in a loop the compiler can widen; the
                // few translucent ones get their checkerboard afterwards.
                const int32_t n = (j.right - vx < w - x) ? j.right - vx : w - x;
                const TQColor64* src = line + x;
                uint32_t* dst = out + vx;
                // Becomes non-zero as soon as one pixel is not fully opaque; the second pass runs
                // only then.
                uint32_t translucent = 0;
                int32_t k = 0;
                // Four pixels at a time: channels + 127 >> 8, in B, G, R
                // order, alpha byte 0xFF (SSE2 is there on every target).
                const __m128i round = _mm_set1_epi16(127);
                // Alpha sits in lanes 3 and 7 of a register that holds two pixels. The mask zeroes
                // the colour lanes, so they match the zeros in alphaFull and only alpha decides
                // the comparison.
                const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
                const __m128i alphaFull = _mm_set_epi16(static_cast<int16_t>(0xFF00), 0, 0, 0,
                                                        static_cast<int16_t>(0xFF00), 0, 0, 0);
                const __m128i alphaByte = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
                for (; k + 4 <= n; k += 4) {
                    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
                    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k + 2));
                    // All 16 bytes of both comparisons must match, giving 0xFFFF, for the four
                    // pixels to count as opaque.
                    const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(a, alphaLanes), alphaFull)) &
                                       _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(b, alphaLanes), alphaFull));
                    if (opaque != 0xFFFF) translucent = 1;
                    // Swaps lanes 0 and 2 of each pixel, which puts blue in the lowest byte of the
                    // little-endian frame word after packing.
                    a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, _MM_SHUFFLE(3, 0, 1, 2)), _MM_SHUFFLE(3, 0, 1, 2));
                    b = _mm_shufflehi_epi16(_mm_shufflelo_epi16(b, _MM_SHUFFLE(3, 0, 1, 2)), _MM_SHUFFLE(3, 0, 1, 2));
                    // The saturating add keeps 65535 + 127 from wrapping to 126, which would turn
                    // a full channel into 0. After the shift each lane is at most 255, so the pack
                    // clips nothing.
                    a = _mm_srli_epi16(_mm_adds_epu16(a, round), 8);
                    b = _mm_srli_epi16(_mm_adds_epu16(b, round), 8);
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), _mm_or_si128(_mm_packus_epi16(a, b), alphaByte));
                }
                // Handles the last pixels, three at most, with the same rounding. The XOR is
                // non-zero for any alpha other than full.
                for (; k < n; ++k) {
                    const TQColor64 p = src[k];
                    dst[k] = 0xFF000000u | (((p.r + 127u) >> 8) << 16) | (((p.g + 127u) >> 8) << 8) | ((p.b + 127u) >> 8);
                    translucent |= p.a ^ static_cast<uint32_t>(kChannelFull);
                }
                if (translucent) {
                    for (int32_t k = 0; k < n; ++k)
                        if (src[k].a != kChannelFull)
                            dst[k] = ViewPixelWord(src[k], checkers[((x + k) & m ? 1 : 0) + checkerRow], false,
                                                   TQColor64{0, 0, 0, 0});
                }
            } else {
                // The first canvas pixel may be partly left of the
                // rectangle; every later one is z / 100 view pixels wide
                // (the zooms above 100 % are whole multiples of it).
                int32_t n = (startColumn.rem + 99) / 100;
                const int32_t run = z / 100;
                while (vx < j.right && x < w) {
                    // With 200 units left at 300 %, n starts at (200 + 99) / 100 = 2 columns and
                    // is 3 for the pixels after it. The clip keeps the last run inside the
                    // rectangle.
                    if (n > j.right - vx) n = j.right - vx;
                    const uint32_t word = SampleWord(line[x], checkers[(x & m ? 1 : 0) + checkerRow]);
                    uint32_t* at = out + vx;
                    for (int32_t k = 0; k < n; ++k) at[k] = word;
                    vx += n;
                    n = run;
                    ++x;
                }
            }
            Step(row, z);
        }
        return;
    }

    const WeightTable& weights = Weights();
    if (!single && !j.drawOutline && !j.gridOn && j.writePixels && ReducedRows(j, startColumn, row, weights)) return;
    int32_t rowIndex[kMaxCover], rowUnits[kMaxCover];
    int32_t columnIndex[kMaxCover], columnUnits[kMaxCover];
    // Starting at 0 keeps canvas row 0 free of a line, since y / gridHeight is 0 there.
    int32_t lastGridRow = 0;
    for (int32_t vy = j.top; vy < j.bottom; ++vy) {
        int32_t rows;
        if (single) {
            if (row.c >= h) break;
            rowIndex[0] = row.c;
            rowUnits[0] = 100;
            rows = 1;
            Step(row, z);
        } else {
            rows = Cover(row, z, h, rowIndex, rowUnits);
            if (rows == 0) break;
        }
        bool gridRow = false;
        if (gridRows) {
            for (int32_t k = 0; k < rows; ++k) {
                const int32_t y = rowIndex[k];
                // The second condition stops a line from thickening with the zoom. At 400 % with a
                // spacing of 16, canvas row 16 spans four view rows; the first sets lastGridRow to
                // 1 and the other three no longer match.
                if (y % j.gridHeight == 0 && y / j.gridHeight != lastGridRow) {
                    gridRow = true;
                    lastGridRow = y / j.gridHeight;
                    break;
                }
            }
        }
        const int32_t checkerRow = (rowIndex[0] & m) ? 2 : 0;
        uint32_t* out = j.frame + static_cast<size_t>(vy) * j.frameStride;
        // Each view row starts again at the left edge, and so do the two states carried from pixel
        // to pixel along it.
        Axis column = startColumn;
        int32_t lastGridColumn = 0;
        bool leftSelected = false;
        for (int32_t vx = j.left; vx < j.right; ++vx) {
            TQColor64 sample;
            bool selected = false;
            bool gridColumn = false;
            int32_t firstColumn;
            if (single) {
                if (column.c >= w) break;
                const int32_t x = column.c, y = rowIndex[0];
                firstColumn = x;
                const size_t at = static_cast<size_t>(y) * w + x;
                sample = j.composite[at];
                if (mask && x >= b.left && x <= b.right && y >= b.top && y <= b.bottom && mask[at]) selected = true;
                if (gridColumns && x % j.gridWidth == 0 && x / j.gridWidth != lastGridColumn) {
                    gridColumn = true;
                    lastGridColumn = x / j.gridWidth;
                }
                Step(column, z);
            } else {
                const int32_t columns = Cover(column, z, w, columnIndex, columnUnits);
                if (columns == 0) break;
                firstColumn = columnIndex[0];
                // Area weights out of 1024; colours weighted by alpha too.
                uint32_t sumA = 0, sumR = 0, sumG = 0, sumB = 0;
                for (int32_t k = 0; k < rows; ++k) {
                    const int32_t y = rowIndex[k];
                    const TQColor64* line = j.composite + static_cast<size_t>(y) * w;
                    const bool rowInBounds = mask && y >= b.top && y <= b.bottom;
                    for (int32_t l = 0; l < columns; ++l) {
                        const int32_t x = columnIndex[l];
                        const TQColor64& p = line[x];
                        // One selected canvas pixel under the view pixel is enough, so a thin
                        // selection does not vanish in a reduced view.
                        if (rowInBounds && x >= b.left && x <= b.right && mask[static_cast<size_t>(y) * w + x])
                            selected = true;
                        const uint32_t a8 = (p.a + 127u) >> 8;
                        // This skip must follow the selection test, because a fully transparent
                        // pixel can be selected too; it only adds nothing to the sums.
                        if (a8 == 0) continue;
                        const uint32_t weight = weights.w[rowUnits[k]][columnUnits[l]];
                        const uint32_t wa = weight * a8;
                        sumA += wa;
                        sumR += wa * ((p.r + 127u) >> 8);
                        sumG += wa * ((p.g + 127u) >> 8);
                        sumB += wa * ((p.b + 127u) >> 8);
                    }
                }
                if (sumA == 0) {
                    sample.r = sample.g = sample.b = sample.a = 0;
                } else if (sumA == 255u * 1024u) {
                    // Opaque pixels over the whole view pixel (the usual
                    // case): the same quotients by a constant.
                    sample.r = static_cast<uint16_t>(((sumR + 255u * 512u) / (255u * 1024u)) << 8);
                    sample.g = static_cast<uint16_t>(((sumG + 255u * 512u) / (255u * 1024u)) << 8);
                    sample.b = static_cast<uint16_t>(((sumB + 255u * 512u) / (255u * 1024u)) << 8);
                    sample.a = 255u << 8;
                } else {
                    // Dividing by sumA takes the alpha weighting out again, so one opaque red
                    // pixel among three transparent ones still gives red 255. Adding sumA / 2
                    // rounds to nearest.
                    sample.r = static_cast<uint16_t>(((sumR + sumA / 2) / sumA) << 8);
                    sample.g = static_cast<uint16_t>(((sumG + sumA / 2) / sumA) << 8);
                    sample.b = static_cast<uint16_t>(((sumB + sumA / 2) / sumA) << 8);
                    sample.a = static_cast<uint16_t>((sumA >> 10) << 8);
                }
                if (gridColumns) {
                    for (int32_t l = 0; l < columns; ++l) {
                        const int32_t x = columnIndex[l];
                        if (x % j.gridWidth == 0 && x / j.gridWidth != lastGridColumn) {
                            gridColumn = true;
                            lastGridColumn = x / j.gridWidth;
                            break;
                        }
                    }
                }
            }
            // Without a drawn outline every pixel counts as selected.
            const bool s = mask ? selected : true;
            const bool gridLine = gridRow || gridColumn;
            // With writePixels off the samples are not stored, but the selection is still followed
            // and the outline drawn.
            if (j.writePixels && (j.fullRedraw || s || gridLine)) {
                const uint32_t checker = checkers[((firstColumn & m) ? 1 : 0) + checkerRow];
                out[vx] = ViewPixelWord(sample, checker, gridLine, grid);
            }
            if (j.drawOutline) {
                uint8_t& aboveFlag = j.aboveRow[vx - j.left];
                // The scratch row is not cleared beforehand, so its bytes mean nothing on the top
                // row and are ignored there.
                const bool u = vy != j.top && aboveFlag != 0;
                const bool l = vx != j.left && leftSelected;
                const int32_t phase = j.outlinePhase;
                // The outline lies on the unselected pixels around the selection. A selected pixel
                // colours the neighbours above and to the left, which the walk has already passed;
                // the right and lower sides are drawn when the walk reaches the unselected pixel
                // there.
                if (s) {
                    // On the top row of a partial redraw the pixel above lies outside the
                    // rectangle and its selection is not known, so no edge is drawn on it.
                    if (!u && vy > 1 && (j.fullRedraw || vy != j.top))
                        j.frame[static_cast<size_t>(vy - 1) * j.frameStride + vx] = OutlineColor(vx - phase - 1);
                    if (!l && vx > 1 && (j.fullRedraw || vx != j.left)) out[vx - 1] = OutlineColor(vy - phase - 1);
                    // At the canvas's last column the walk never reaches a pixel that could carry
                    // the right side, so it goes into the margin, provided the frame has a column
                    // there. The last row is closed the same way below.
                    if (vx + 1 == j.canvasRight && vx + 1 < j.frameStride) out[vx + 1] = OutlineColor(vy - phase + 1);
                    if (vy + 1 == j.canvasBottom && vy + 1 < j.frameHeight)
                        j.frame[static_cast<size_t>(vy + 1) * j.frameStride + vx] = OutlineColor(vx - phase + 1);
                } else if (l) {
                    // Where both the left and the upper neighbour are selected, the left one
                    // decides the colour.
                    out[vx] = OutlineColor(vy - phase);
                } else if (u) {
                    out[vx] = OutlineColor(vx - phase);
                }
                // Replaced only after u was read; from here on the byte describes this row for the
                // next one.
                aboveFlag = s ? 1 : 0;
                leftSelected = s;
            }
        }
    }
}
