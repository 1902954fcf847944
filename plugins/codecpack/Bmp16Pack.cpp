// The 16-bit BMP packers: plain, ordered dithering, error diffusion.
#include "plugins/codecpack/Bmp16Pack.h"

#include <string.h>

#include <new>

#include "core/io/TQFile.h"
#include "raster/bitmap/TQBitmap.h"

namespace codecpack {

namespace {

// 4 x 4 Bayer matrix and its halves, indexed [y & 3][x & 3] with y the
// image row from the top.
const uint8_t kMatrix4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
// Each entry is the matching kMatrix4 entry halved and rounded down, so the thresholds run 0 to 7,
// the range of the three bits a 5-bit channel drops.
const uint8_t kMatrix3[4][4] = {{0, 4, 1, 5}, {6, 2, 7, 3}, {1, 5, 0, 4}, {7, 3, 6, 2}};
// Here kMatrix4 is divided by four: thresholds 0 to 3, for the two bits that 6-bit green drops.
const uint8_t kMatrix2[4][4] = {{0, 2, 0, 2}, {3, 1, 3, 1}, {0, 2, 0, 2}, {3, 1, 3, 1}};

int32_t NormalLayout(int32_t layout)
{
    return layout >= kLayout555 && layout <= kLayout4444 ? layout : kLayout555;
}

// A bitmap whose 32-bit pixels can be read, expanded when compressed.
bool HasPixels(TQBitmap* bitmap)
{
    if (!bitmap || bitmap->IsPalettised() || bitmap->width <= 0 || bitmap->height <= 0) return false;
    // Expand() works on the caller's bitmap, so the pixels stay expanded after packing. They are
    // tested again below because the expansion may leave none.
    if (!bitmap->pixels && bitmap->compressed) bitmap->Expand();
    return bitmap->pixels != nullptr;
}

// Bytes of one packed row: width words rounded up to an even count.
int32_t RowBytes(int32_t width)
{
    // Width 3 gives 8 bytes: three words and one padding word.
    return ((width + 1) / 2) * 4;
}

// Writes the low byte first whatever the machine's byte order, so 0xFC00 is stored as 00 FC.
inline void Store(uint8_t* at, uint16_t word)
{
    at[0] = static_cast<uint8_t>(word);
    at[1] = static_cast<uint8_t>(word >> 8);
}

// Lowers a channel by its threshold and stops at 0, since the unsigned subtraction would otherwise
// wrap to a huge value. The packing shift then cuts the result: 100 gives 12 in 5 bits for
// thresholds up to 4 (96 >> 3) and 11 from 5 on (95 >> 3). Full white survives the largest
// threshold, as 255 - 7 = 248 still gives 31.
inline uint32_t Dither(uint32_t v, uint32_t t)
{
    return v > t ? v - t : 0;
}

inline int32_t Clamp255(int32_t v)
{
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

// The error-diffusion quantiser of a layout per channel (blue, green, red,
// alpha): the value kept, whose difference to the input is the error.
struct Quantiser {
    uint32_t mask[4];
    uint32_t fill[4];     // or'ed in (colours)
    int32_t alphaShift;   // alpha fills with v >> alphaShift

    // The masks keep the bits that PackBmp16Word keeps for the layout, and must change together
    // with its shifts. Colours get their dropped bits set to ones, so in 5 bits 100 becomes 96 | 7
    // = 103 and its error is -3.
    explicit Quantiser(int32_t layout)
    {
        const bool four = layout == kLayout4444;
        const uint32_t colour = four ? 0xF0u : 0xF8u;
        const uint32_t colourFill = four ? 15u : 7u;
        mask[0] = mask[2] = colour;
        fill[0] = fill[2] = colourFill;
        mask[1] = layout == kLayout565 ? 0xFCu : colour;
        fill[1] = layout == kLayout565 ? 3u : colourFill;
        mask[3] = colour;
        fill[3] = 0;
        alphaShift = four ? 4 : 5;
    }
    int32_t Apply(int32_t channel, int32_t v) const
    {
        const uint32_t u = static_cast<uint32_t>(v);
        // Alpha repeats its own top bits instead of taking a constant fill, so 0 stays 0 and 255
        // stays 255; in 5 bits 128 becomes 128 | 4 = 132.
        const uint32_t f = channel == 3 ? u >> alphaShift : fill[channel];
        return static_cast<int32_t>((u & mask[channel]) | f);
    }
};

} // namespace

// Red 255, green 128, blue 0 give 0xFC00 in 5-6-5 (31 << 11 | 32 << 5) and, with alpha 255, 0xFF80
// in 4-4-4-4. Channels must not exceed 255, because nothing masks them and a larger one would
// spill into its neighbour's bits.
uint16_t PackBmp16Word(int32_t layout, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha,
                       uint32_t threshold)
{
    switch (NormalLayout(layout)) {
    case kLayout565:
        return static_cast<uint16_t>((red >> 3) << 11 | (green >> 2) << 5 | blue >> 3);
    case kLayout1555:
        // The comparison is strict: at threshold 127, alpha 127 leaves bit 15 clear and 128 sets
        // it.
        return static_cast<uint16_t>((alpha > threshold ? 0x8000u : 0u) | (red >> 3) << 10 | (green >> 3) << 5 |
                                     blue >> 3);
    case kLayout4444:
        return static_cast<uint16_t>((alpha >> 4) << 12 | (red >> 4) << 8 | (green >> 4) << 4 | blue >> 4);
    default:
        return static_cast<uint16_t>(0x8000u | (red >> 3) << 10 | (green >> 3) << 5 | blue >> 3);
    }
}

namespace {

// Packs and writes every row from the bottom up; word(x, y, pixel) gives a
// pixel's word.
template <class Word>
bool PackRows(TQFile* file, TQBitmap* bitmap, Word word)
{
    if (!file || !HasPixels(bitmap)) return false;
    const int32_t w = bitmap->width, h = bitmap->height;
    const int32_t bytes = RowBytes(w);
    uint8_t* row = new (std::nothrow) uint8_t[static_cast<size_t>(bytes)];
    if (!row) return false;
    // Clearing once is enough: the loop rewrites the w pixel words of each row and never touches
    // the padding word of an odd width, which stays zero.
    memset(row, 0, static_cast<size_t>(bytes));
    bool ok = true;
    for (int32_t y = h - 1; y >= 0 && ok; --y) {
        const uint32_t* p = bitmap->pixels + static_cast<size_t>(y) * w;
        for (int32_t x = 0; x < w; ++x) Store(row + 2 * x, word(x, y, p[x]));
        // A failed write ends the loop through ok, so the row buffer is still released below.
        ok = file->WriteBytes(row, bytes);
    }
    delete[] row;
    return ok;
}

} // namespace

bool PackBmp16Plain(TQFile* file, TQBitmap* bitmap, int32_t layout, uint32_t threshold)
{
    // Pixels hold alpha in the top byte, then red, green and blue. The position arguments go
    // unused, as each pixel is packed independently of its neighbours.
    return PackRows(file, bitmap, [=](int32_t, int32_t, uint32_t v) {
        return PackBmp16Word(layout, (v >> 16) & 255, (v >> 8) & 255, v & 255, v >> 24, threshold);
    });
}

bool PackBmp16Pattern(TQFile* file, TQBitmap* bitmap, int32_t layout, uint32_t threshold)
{
    // The layout is settled before the matrices are chosen, so an unknown value gets the 5-5-5
    // thresholds as well as the 5-5-5 packing.
    layout = NormalLayout(layout);
    // Blue, red and alpha share a matrix; green has its own in 5-6-5.
    const uint8_t(*colour)[4] = layout == kLayout4444 ? kMatrix4 : kMatrix3;
    // Each matrix spans exactly the bits its channel loses: 0 to 15 for four, 0 to 7 for three, 0
    // to 3 for two.
    const uint8_t(*green)[4] = layout == kLayout565 ? kMatrix2 : colour;
    return PackRows(file, bitmap, [=](int32_t x, int32_t y, uint32_t v) {
        const uint32_t t = colour[y & 3][x & 3], g = green[y & 3][x & 3];
        // Alpha is lowered before the 1-5-5-5 cut, so values just above the threshold become a
        // pattern: with threshold 127, alpha 130 sets bit 15 only where t is 0, 1 or 2.
        return PackBmp16Word(layout, Dither((v >> 16) & 255, t), Dither((v >> 8) & 255, g), Dither(v & 255, t),
                             Dither(v >> 24, t), threshold);
    });
}

// Errors flow from the top row down while the file wants the bottom row first, so the whole image
// is packed into memory and written afterwards. No pixel row reaches the file until all are made.
bool PackBmp16Diffused(TQFile* file, TQBitmap* bitmap, int32_t layout, int32_t variant, uint32_t threshold)
{
    if (!file || !HasPixels(bitmap)) return false;
    layout = NormalLayout(layout);
    const int32_t w = bitmap->width, h = bitmap->height;
    const int32_t bytes = RowBytes(w);
    const int64_t outputBytes = static_cast<int64_t>(bytes) * h;
    // The size is computed in 64 bits and images whose packed rows exceed INT32_MAX bytes are
    // refused before anything is allocated.
    if (outputBytes > INT32_MAX) return false;
    uint8_t* output = new (std::nothrow) uint8_t[static_cast<size_t>(outputBytes)];
    int16_t* errors = new (std::nothrow) int16_t[static_cast<size_t>(w) * 8];
    if (!output || !errors) {
        // Either allocation may have succeeded alone; delete[] on the null one does nothing.
        delete[] output;
        delete[] errors;
        return false;
    }
    memset(output, 0, static_cast<size_t>(outputBytes));
    // The zeros serve as the error row above the first image row, which has no predecessor.
    memset(errors, 0, static_cast<size_t>(w) * 8 * sizeof(int16_t));
    const Quantiser quantise(layout);
    const bool large = variant != 0;
    // Two rows of errors (blue, green, red, alpha per column): the row above
    // and the row being made, swapped after each row.
    int16_t* above = errors;
    int16_t* current = errors + static_cast<size_t>(w) * 4;
    for (int32_t y = 0; y < h; ++y) {
        memset(current, 0, static_cast<size_t>(w) * 4 * sizeof(int16_t));
        // Even rows run left to right and odd rows right to left. "Behind" and "ahead" below
        // follow this direction through step.
        const int32_t step = (y & 1) ? -1 : 1;
        const int32_t first = step > 0 ? 0 : w - 1;
        const uint32_t* source = bitmap->pixels + static_cast<size_t>(y) * w;
        uint8_t* out = output + static_cast<size_t>(y) * bytes;
        for (int32_t i = 0, x = first; i < w; ++i, x += step) {
            const uint32_t pixel = source[x];
            const int32_t s[4] = {static_cast<int32_t>(pixel & 255), static_cast<int32_t>((pixel >> 8) & 255),
                                  static_cast<int32_t>((pixel >> 16) & 255), static_cast<int32_t>(pixel >> 24)};
            const int16_t* e = above + static_cast<size_t>(x) * 4;
            int32_t q[4];
            int16_t* store = current + static_cast<size_t>(x) * 4;
            for (int32_t c = 0; c < 4; ++c) {
                // Every term is shifted on its own (arithmetic shifts).
                int32_t v = s[c] + ((e[c] * 5) >> 4);
                // The first pixel made in a row has no neighbour behind it and the last none
                // ahead; without these two tests the reads would leave the row.
                if (i > 0) {
                    const int32_t behind = x - step;
                    v += ((current[static_cast<size_t>(behind) * 4 + c] * 7) >> 4) +
                         ((above[static_cast<size_t>(behind) * 4 + c] * 3) >> 4);
                }
                if (i < w - 1) v += above[static_cast<size_t>(x + step) * 4 + c] >> 4;
                v = Clamp255(v);
                q[c] = quantise.Apply(c, v);
                // With an input of 100 corrected to 97 and quantised to 103 in 5 bits, the small
                // variant stores 100 - 103 = -3 and the large one 97 - 103 = -6. Alpha uses the
                // small rule in both variants.
                const int32_t t = (large && c < 3) ? v : s[c];
                store[c] = static_cast<int16_t>(t - q[c]);
            }
            // The fill bits in q vanish in the packing shifts; they matter only for the error. The
            // 1-5-5-5 cut, however, tests the quantised alpha, not the source alpha.
            Store(out + 2 * x, PackBmp16Word(layout, static_cast<uint32_t>(q[2]), static_cast<uint32_t>(q[1]),
                                             static_cast<uint32_t>(q[0]), static_cast<uint32_t>(q[3]), threshold));
        }
        int16_t* swap = above;
        above = current;
        current = swap;
    }
    bool ok = true;
    for (int32_t y = h - 1; y >= 0 && ok; --y) ok = file->WriteBytes(output + static_cast<size_t>(y) * bytes, bytes);
    delete[] output;
    delete[] errors;
    return ok;
}

} // namespace codecpack
