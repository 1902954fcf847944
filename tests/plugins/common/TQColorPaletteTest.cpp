// Tests of the colour reduction: exact palettes, the key modes, the median
// cut worked by hand, the removal of near entries, the three mappings on
// hand-computed cases, the nearest-entry search (the grid against the
// linear search), the gradual mode and the failures.
#include <gtest/gtest.h>

#include <memory>

#include "plugins/common/TQColorPalette.h"
#include "tests/plugins/common/ColorTestSupport.h"

using namespace colortest;

namespace {

typedef std::unique_ptr<TQBitmap> Bitmap;

const uint32_t kBlack = Argb(255, 0, 0, 0);
const uint32_t kWhite = Argb(255, 255, 255, 255);

uint32_t Grey(uint32_t v, uint32_t a = 255)
{
    return Argb(a, v, v, v);
}

// A bitmap whose rows are the given colours (one colour per row).
Bitmap Rows(int32_t width, const std::vector<uint32_t>& rowColours)
{
    Bitmap b(new TQBitmap(width, int32_t(rowColours.size())));
    for (int32_t y = 0; y < b->height; ++y)
        for (int32_t x = 0; x < width; ++x) b->pixels[y * width + x] = rowColours[y];
    return b;
}

// Maps the bitmap with a fixed palette.
Bitmap MapWith(const std::vector<uint32_t>& palette, TQBitmap* source, int32_t dither, int32_t keyMode = 1)
{
    TQColorPaletteArray p;
    FillPalette(p, palette);
    return Bitmap(p.MapBitmap(source, keyMode, dither));
}

TEST(ColorReduction, FewColoursGiveExactlyThoseInOrderOfFirstAppearance)
{
    const std::vector<uint32_t> colours = {Argb(255, 9, 8, 7), Argb(255, 200, 1, 3), Argb(128, 5, 5, 5),
                                           Argb(255, 9, 8, 7), Argb(255, 0, 0, 255)};
    Bitmap source(BitmapOf(5, 3, colours));
    for (int32_t dither = 0; dither <= 3; ++dither) {
        for (int32_t size : {2, 8, -4, -300}) {
            SCOPED_TRACE(testing::Message() << "dither " << dither << " size " << size);
            Bitmap result(ReduceColors(source.get(), 1, size, dither, false));
            ASSERT_TRUE(result);
            EXPECT_EQ(PaletteOf(*result), (std::vector<uint32_t>{colours[0], colours[1], colours[2], colours[4]}));
            for (int32_t i = 0; i < 15; ++i)
                EXPECT_EQ(result->pixels[IndexAt(*result, i % 5, i / 5)], source->pixels[i]);
        }
    }
}

TEST(ColorReduction, KeyModesShapeTheAlpha)
{
    // Keep-alpha: every fully transparent pixel is one key 0.
    Bitmap clear(BitmapOf(4, 4, {Argb(0, 1, 2, 3), Argb(0, 200, 100, 50), Argb(0, 255, 255, 255)}));
    Bitmap one(ReduceColors(clear.get(), 1, 8, 3, false));
    ASSERT_TRUE(one);
    EXPECT_EQ(PaletteOf(*one), std::vector<uint32_t>{0u});

    // Forced alpha 255: transparent and opaque black are one entry, and so
    // in a reduced palette every entry is opaque.
    Bitmap mixed(BitmapOf(2, 1, {Argb(0, 0, 0, 0), kBlack}));
    Bitmap forced(ReduceColors(mixed.get(), -1, 8, 0, false));
    ASSERT_TRUE(forced);
    EXPECT_EQ(PaletteOf(*forced), std::vector<uint32_t>{kBlack});
    Bitmap photo(PhotoLike(64, 64, 3));
    for (int32_t i = 0; i < 64 * 64; i += 3) photo->pixels[i] &= 0x00FFFFFFu;
    Bitmap reduced(ReduceColors(photo.get(), -1, 4, 2, false));
    ASSERT_TRUE(reduced);
    for (uint32_t w : PaletteOf(*reduced)) EXPECT_EQ(w >> 24, 255u);

    // Forced alpha 0.
    Bitmap zero(ReduceColors(photo.get(), 0, 4, 0, false));
    ASSERT_TRUE(zero);
    for (uint32_t w : PaletteOf(*zero)) EXPECT_EQ(w >> 24, 0u);
}

TEST(ColorReduction, TransparentHalfAndOpaquePixelsStayInSeparateBoxes)
{
    // Many colours in three alpha groups: the first splits separate them, so
    // no entry averages across groups, transparent pixels keep their one
    // entry 0 and no visible pixel maps to it.
    Bitmap photo(PhotoLike(48, 48, 11));
    for (int32_t i = 0; i < 48 * 48; ++i) {
        if (i % 3 == 0) photo->pixels[i] &= 0x00FFFFFFu;
        if (i % 3 == 1) photo->pixels[i] = (photo->pixels[i] & 0x00FFFFFFu) | 0x80000000u;
    }
    for (int32_t size : {4, 8}) {
        SCOPED_TRACE(size);
        Bitmap result(ReduceColors(photo.get(), 1, size, 0, false));
        ASSERT_TRUE(result);
        std::set<uint32_t> alphas;
        for (uint32_t w : PaletteOf(*result)) {
            const uint32_t a = w >> 24;
            alphas.insert(a);
            if (a == 0) {
                EXPECT_EQ(w, 0u);
            }
        }
        EXPECT_EQ(alphas, (std::set<uint32_t>{0, 128, 255}));
        for (int32_t i = 0; i < 48 * 48; ++i) {
            const uint32_t mapped = result->pixels[IndexAt(*result, i % 48, i / 48)];
            EXPECT_EQ(mapped == 0, i % 3 == 0) << i;
        }
    }
}

TEST(ColorReduction, PhotographGivesTheAskedCount)
{
    Bitmap photo(PhotoLike(96, 80, 5));
    for (int32_t size : {1, 2, 4, 5, -5, -100}) {
        SCOPED_TRACE(size);
        Bitmap result(ReduceColors(photo.get(), -1, size, 0, false));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->paletteCount, ReductionColorCount(size));
        const std::vector<uint32_t> p = PaletteOf(*result);
        EXPECT_EQ(std::set<uint32_t>(p.begin(), p.end()).size(), p.size());
    }
    // 256 colours: the boxes and their halves give at most 256 entries
    // (fewer where boxes cannot be halved); -1000 asks for the same.
    Bitmap full(ReduceColors(photo.get(), -1, 8, 0, false));
    Bitmap many(ReduceColors(photo.get(), -1, -1000, 0, false));
    ASSERT_TRUE(full && many);
    EXPECT_LE(full->paletteCount, 256);
    EXPECT_GT(full->paletteCount, 200);
    EXPECT_EQ(PaletteOf(*many), PaletteOf(*full));
    // 0 asks for one colour.
    Bitmap single(ReduceColors(photo.get(), -1, 0, 0, false));
    ASSERT_TRUE(single);
    EXPECT_EQ(single->paletteCount, 1);
}

// Median cut cases worked by hand. Each row of the image is one colour (10
// pixels); only blue varies.
struct CutCase {
    const char* name;
    int32_t size;
    std::vector<uint32_t> blues;        // one per row
    std::vector<uint32_t> paletteBlue;  // expected entries' blue, in order
    std::vector<int> rowIndex;          // expected index of each row
};

TEST(ColorReduction, MedianCutWorkedByHand)
{
    const CutCase cases[] = {
        // Two coarse values (s = 6): one cut on blue; the halves cannot be
        // refined (all pixels of a box share their fine value), so each box
        // gives its average: (0 + 10) / 2 = 5, (200 + 210) / 2 = 205.
        {"two boxes", 1, {0, 10, 200, 210}, {5, 205}, {0, 0, 1, 1}},
        // Three coarse boxes; two are refined into halves (0 | 40, 200 | 250),
        // giving five entries; the removal drops 40 (nearest distance 1600,
        // the smaller grey distance of the tie with 0).
        {"refined and thinned", 2, {0, 40, 200, 250, 100}, {0, 200, 250, 100}, {0, 0, 1, 2, 3}},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> rows;
        for (uint32_t b : c.blues) rows.push_back(Argb(255, 0, 0, b));
        Bitmap source(Rows(10, rows));
        TQColorPaletteArray palette;
        ASSERT_TRUE(palette.MakePalette(source.get(), 1, c.size));
        std::vector<uint32_t> expected;
        for (uint32_t b : c.paletteBlue) expected.push_back(Argb(255, 0, 0, b));
        std::vector<uint32_t> got;
        for (int32_t i = 0; i < palette.GetCount(); ++i) {
            const TQColorPalette& e = palette[i];
            got.push_back(Argb(e.colour[3], e.colour[2], e.colour[1], e.colour[0]));
        }
        EXPECT_EQ(got, expected);
        Bitmap mapped(palette.MapBitmap(source.get(), 1, 0));
        ASSERT_TRUE(mapped);
        for (int32_t y = 0; y < source->height; ++y) EXPECT_EQ(IndexAt(*mapped, 3, y), c.rowIndex[y]) << y;
    }
}

TEST(ColorReduction, PatternDitherByTheThresholdMatrices)
{
    // Grey 105 against black and white: each channel is 105 from black (bit
    // length 7), so the pixel moves by M7 - 64 before the second search;
    // 128 and above go to white. Row 0 ends in 87 (not 85): 105 + 23 = 128.
    Bitmap grey(BitmapOf(4, 4, {Grey(105)}));
    Bitmap result = MapWith({kBlack, kWhite}, grey.get(), 1);
    ASSERT_TRUE(result);
    EXPECT_EQ(IndicesOf(*result), (std::vector<int>{0, 0, 0, 1, 1, 0, 1, 0, 0, 1, 0, 0, 1, 0, 1, 0}));

    // A flat colour that is itself an entry is left as it is.
    Bitmap flat(BitmapOf(4, 4, {Grey(77)}));
    Bitmap same = MapWith({kBlack, Grey(77), kWhite}, flat.get(), 1);
    ASSERT_TRUE(same);
    EXPECT_EQ(IndicesOf(*same), std::vector<int>(16, 1));
}

struct DiffusionCase {
    const char* name;
    int32_t width, height, dither;
    std::vector<int> indices;
};

TEST(ColorReduction, ErrorDiffusionWorkedByHand)
{
    // Grey 100 between black and white. One column: only the 5/16 term
    // reaches a pixel. Small passes on source - entry, large the corrected
    // value - entry. 3 x 2: the second row runs right to left and gathers
    // 7/16 from the pixel behind, 3/16, 5/16 and 1/16 from the row above.
    const DiffusionCase cases[] = {
        {"column small", 1, 6, 2, {0, 1, 0, 1, 0, 1}},
        {"column large", 1, 6, 3, {0, 1, 0, 0, 1, 0}},
        {"serpentine small", 3, 2, 2, {0, 1, 0, 1, 0, 0}},
    };
    for (const DiffusionCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap grey(BitmapOf(c.width, c.height, {Grey(100)}));
        Bitmap result = MapWith({kBlack, kWhite}, grey.get(), c.dither);
        ASSERT_TRUE(result);
        EXPECT_EQ(IndicesOf(*result), c.indices);
    }
}

TEST(ColorReduction, MappingsAgreeOnExactColoursAndStayNearTheSource)
{
    Bitmap photo(PhotoLike(64, 48, 21));
    double error[4];
    for (int32_t dither = 0; dither <= 3; ++dither) {
        Bitmap result(ReduceColors(photo.get(), -1, 4, dither, false));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->paletteCount, 16);
        error[dither] = MeanSquaredError(*photo, *result);
    }
    // Nearest mapping has the least per-pixel error; dithering trades it.
    for (int32_t dither = 1; dither <= 3; ++dither) EXPECT_GE(error[dither], error[0]);
    EXPECT_LT(error[0], 400.0);
}

TEST(ColorReduction, GradualHalvesDownToTheCount)
{
    Bitmap photo(PhotoLike(64, 64, 8));
    for (int32_t size : {1, 4, 5, -20}) {
        SCOPED_TRACE(size);
        Bitmap result(ReduceColors(photo.get(), 1, size, 0, true));
        ASSERT_TRUE(result);
        EXPECT_LE(result->paletteCount, ReductionColorCount(size));
        EXPECT_GE(result->paletteCount, 1);
        // Every pixel is mapped to its nearest entry.
        TQColorPaletteArray p;
        FillPalette(p, PaletteOf(*result));
        for (int32_t i = 0; i < 64 * 64; i += 7)
            EXPECT_EQ(IndexAt(*result, i % 64, i / 64), p.FindNearest(photo->pixels[i]));
    }
    // Few colours: the gradual palette is the exact one.
    Bitmap few(BitmapOf(4, 4, {kBlack, kWhite, Grey(9)}));
    Bitmap exact(ReduceColors(few.get(), 1, 4, 0, true));
    ASSERT_TRUE(exact);
    EXPECT_EQ(PaletteOf(*exact), (std::vector<uint32_t>{kBlack, kWhite, Grey(9)}));
}

TEST(ColorReduction, FailuresAreNullResults)
{
    Bitmap photo(PhotoLike(8, 8, 1));
    EXPECT_EQ(ReduceColors(photo.get(), 1, 8, 4, false), nullptr);
    EXPECT_EQ(ReduceColors(photo.get(), 1, 8, -1, false), nullptr);
    EXPECT_EQ(ReduceColors(nullptr, 1, 8, 0, false), nullptr);
    TQBitmap palettised;
    ASSERT_TRUE(palettised.CreatePalettised(4, 4, 2));
    EXPECT_EQ(ReduceColors(&palettised, 1, 8, 0, false), nullptr);
    TQColorPaletteArray p;
    EXPECT_FALSE(p.MakePalette(&palettised, 1, 8));
    // An empty image gives an empty palette, which maps nothing.
    TQBitmap empty;
    EXPECT_TRUE(p.MakePalette(&empty, 1, 8));
    EXPECT_EQ(p.GetCount(), 0);
    EXPECT_EQ(p.MapBitmap(photo.get(), 1, 0), nullptr);
    // A compressed source is expanded first.
    Bitmap copy(CloneBitmap(photo.get()));
    copy->Compress();
    ASSERT_EQ(copy->pixels, nullptr);
    Bitmap fromCompressed(ReduceColors(copy.get(), 1, 2, 0, false));
    Bitmap fromPlain(ReduceColors(photo.get(), 1, 2, 0, false));
    ASSERT_TRUE(fromCompressed && fromPlain);
    EXPECT_EQ(PaletteOf(*fromCompressed), PaletteOf(*fromPlain));
    EXPECT_EQ(IndicesOf(*fromCompressed), IndicesOf(*fromPlain));
}

// --- The nearest-entry search ----------------------------------------------

TEST(ColorSearch, LinearSearchOrder)
{
    TQColorPaletteArray p;
    // Equal squared distance: the smaller sum of absolute differences wins
    // (|3|+|4| = 7 against |5| = 5, both 25); then palette order.
    FillPalette(p, {Argb(255, 0, 3, 4), Argb(255, 0, 0, 5), Argb(255, 0, 5, 0)});
    EXPECT_EQ(p.GetSearchAlphaMode(), 0);
    EXPECT_EQ(p.FindNearest(Argb(255, 0, 0, 0)), 1);
    // Search mode 1 counts the alpha difference in the distance.
    FillPalette(p, {Argb(255, 10, 10, 10), Argb(100, 0, 0, 0)});
    EXPECT_EQ(p.GetSearchAlphaMode(), 1);
    EXPECT_EQ(p.FindNearest(Argb(110, 0, 0, 0)), 1);
    // Search mode -1: the alpha difference decides first.
    FillPalette(p, {Argb(255, 0, 0, 0), Argb(0, 90, 90, 90)});
    EXPECT_EQ(p.GetSearchAlphaMode(), -1);
    EXPECT_EQ(p.FindNearest(Argb(20, 0, 0, 0)), 1);
    EXPECT_EQ(p.FindNearest(Argb(200, 90, 90, 90)), 0);
}

TEST(ColorSearch, TransparentKeyFindsTheTransparentEntryAfterAnOpaqueBlack)
{
    // An opaque black listed before the transparent entry is at colour
    // distance 0 from a transparent key; the alpha still decides.
    for (int32_t extra : {0, 20}) {
        std::vector<uint32_t> words = {kBlack, 0u};
        for (int32_t i = 0; i < extra; ++i) words.push_back(Argb(255, 10 * i, 255 - 10 * i, 7 * i));
        TQColorPaletteArray p;
        FillPalette(p, words);
        EXPECT_EQ(p.HasGrid(), extra > 0);
        EXPECT_EQ(p.FindNearestEntry(0u), 1);
        EXPECT_EQ(p.FindNearestEntry(kBlack), 0);
    }
}

TEST(ColorSearch, GridLooksAsFarAboveACellAsBelow)
{
    // The key (blue 31) lies at the top of cell 0; its nearest entry (blue
    // 33) is in the cell above, nearer than the cell's own entry (blue 0).
    std::vector<uint32_t> words = {kBlack, Argb(255, 0, 0, 33)};
    for (int32_t i = 0; i < 15; ++i) words.push_back(Argb(255, 200 + 3 * i, 200, 200));
    TQColorPaletteArray p;
    FillPalette(p, words);
    ASSERT_TRUE(p.HasGrid());
    EXPECT_EQ(p.FindNearest(Argb(255, 0, 0, 31)), 1);
    EXPECT_EQ(p.FindNearestInGrid(Argb(255, 0, 0, 31)), 1);
    // And the other way: green 32 is nearer to 30 below than to 63 above.
    words[1] = Argb(255, 0, 30, 0);
    words[0] = Argb(255, 0, 63, 0);
    FillPalette(p, words);
    EXPECT_EQ(p.FindNearestInGrid(Argb(255, 0, 32, 0)), 1);
}

TEST(ColorSearch, GridFindsTheSameEntryAsTheLinearSearch)
{
    std::mt19937 random(1234);
    std::uniform_int_distribution<uint32_t> byte(0, 255), any;
    // Palettes of each search mode, sizes from just above the linear limit
    // to 256, some clustered; keys random and next to entries.
    for (int32_t mode : {0, -1, 1}) {
        for (int32_t count : {17, 40, 128, 256}) {
            for (int32_t clustered = 0; clustered < 2; ++clustered) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << " count " << count << " cl " << clustered);
                std::vector<uint32_t> words;
                for (int32_t i = 0; i < count; ++i) {
                    uint32_t w = clustered ? Argb(0, 100 + byte(random) / 8, 100 + byte(random) / 8, byte(random) / 4)
                                           : (any(random) & 0x00FFFFFFu);
                    uint32_t a = 255;
                    if (mode == -1) a = (i % 3 == 0) ? 0 : 255;
                    if (mode == 1) a = byte(random);
                    words.push_back(w | a << 24);
                }
                if (mode == 1) words[0] = (words[0] & 0x00FFFFFFu) | 0x80000000u;
                TQColorPaletteArray p;
                FillPalette(p, words);
                ASSERT_TRUE(p.HasGrid());
                ASSERT_EQ(p.GetSearchAlphaMode(), mode);
                for (int32_t k = 0; k < 6000; ++k) {
                    uint32_t key = any(random);
                    if (k % 2) {
                        // Near an entry, across cell borders.
                        const uint32_t e = words[k % count];
                        key = 0;
                        for (int c = 0; c < 4; ++c) {
                            int v = int((e >> (8 * c)) & 0xFF) + int(byte(random) % 9) - 4;
                            v = v < 0 ? 0 : (v > 255 ? 255 : v);
                            key |= uint32_t(v) << (8 * c);
                        }
                    }
                    ASSERT_EQ(p.FindNearestInGrid(key), p.FindNearest(key)) << std::hex << key;
                }
            }
        }
    }
}

} // namespace
