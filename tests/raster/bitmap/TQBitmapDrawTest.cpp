// Tests of the TQBitmap drawing operations: scaled copies between bitmaps,
// blits, tiling, fitting and blend-mode compositing into 32-bit buffers.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "raster/bitmap/TQBitmap.h"
#include "raster/pixels/TQBlend.h"
#include "tests/raster/pixels/FloatExceptionGuard.h"

namespace {

// Pixel (x, y) of the source images: distinct opaque colours x, y.
uint32_t Code(int32_t x, int32_t y)
{
    return 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | 0x55u;
}

void FillCoded(TQBitmap& b)
{
    for (int32_t y = 0; y < b.height; ++y)
        for (int32_t x = 0; x < b.width; ++x) b.pixels[y * b.width + x] = Code(x, y);
}

int32_t ColumnOf(uint32_t p)
{
    return int32_t((p >> 16) & 0xFF);
}
int32_t RowOf(uint32_t p)
{
    return int32_t((p >> 8) & 0xFF);
}

// Opaque over black of an opaque coded pixel: each channel (c x 255) / 256.
uint32_t Blackened(uint32_t p)
{
    const uint32_t r = ((p >> 16) & 0xFF) * 255 / 256, g = ((p >> 8) & 0xFF) * 255 / 256, b = (p & 0xFF) * 255 / 256;
    return 0xFF000000u | r << 16 | g << 8 | b;
}

void MakePalettised(TQBitmap& b, int32_t w, int32_t h, int32_t count)
{
    ASSERT_TRUE(b.CreatePalettised(w, h, count));
    for (int32_t i = 0; i < count; ++i) b.pixels[i] = 0xFF000000u | uint32_t(i) * 0x030201u;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) b.rows[y * b.GetStride() + x] = uint8_t((x + 3 * y) % count);
}

// --- StretchTo ------------------------------------------------------------------

TEST(BitmapStretch, FourByTwoIntoSevenByTwoSamplesHalfSteps)
{
    TQBitmap source(4, 2);
    FillCoded(source);
    TQBitmap target(7, 2);
    source.StretchTo(&target);
    const int32_t columns[7] = {0, 1, 1, 2, 2, 3, 3};
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 7; ++x) EXPECT_EQ(target.pixels[y * 7 + x], Code(columns[x], y)) << x << "," << y;
    }
}

TEST(BitmapStretch, FirstAndLastPixelsMeetAndShrinkingWorks)
{
    TQBitmap source(9, 5);
    FillCoded(source);
    TQBitmap target(3, 3);
    source.StretchTo(&target);
    // stepX = 8 x 65536 / 2: columns 0, 4, 8; stepY = 4 x 65536 / 2: rows 0, 2, 4.
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(target.pixels[y * 3 + x], Code(4 * x, 2 * y));
    // A target one pixel wide or high takes the first column or row.
    TQBitmap column(1, 5);
    source.StretchTo(&column);
    for (int32_t y = 0; y < 5; ++y) EXPECT_EQ(column.pixels[y], Code(0, y));
    TQBitmap row(4, 1);
    source.StretchTo(&row);
    EXPECT_EQ(row.pixels[3], Code(8, 0));
}

TEST(BitmapStretch, SameSizeCopiesAndReadsTheImageSizeOnly)
{
    TQBitmap source(3, 2);
    FillCoded(source);
    source.Compress();  // expanded for the copy
    TQBitmap same(3, 2);
    source.StretchTo(&same);
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(same.pixels[i], Code(i % 3, i / 3));

    // A canvas whose image covers only its top-left 2 x 1 pixels.
    TQBitmap canvas(4, 4);
    FillCoded(canvas);
    canvas.imageWidth = 2;
    canvas.imageHeight = 1;
    TQBitmap wide(5, 2);
    canvas.StretchTo(&wide);
    for (int32_t i = 0; i < 10; ++i) EXPECT_LE(ColumnOf(wide.pixels[i]), 1) << i;
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(RowOf(wide.pixels[i]), 0) << i;
}

TEST(BitmapStretch, PalettisedSources)
{
    TQBitmap source;
    MakePalettised(source, 5, 3, 11);
    // Into 32-bit at the same size: every index through the palette.
    TQBitmap plain(5, 3);
    source.StretchTo(&plain);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(plain.pixels[y * 5 + x], source.pixels[source.rows[y * 8 + x]]);
    // Into 32-bit scaled.
    TQBitmap scaled(9, 3);
    source.StretchTo(&scaled);
    // Step 0.5: target column x samples source column (x + 1) / 2.
    for (int32_t x = 0; x < 9; ++x) EXPECT_EQ(scaled.pixels[9 + x], source.pixels[source.rows[8 + (x + 1) / 2]]) << x;

    // Into a palettised bitmap of the same size: the index rows are copied,
    // the target's own palette stays.
    TQBitmap indexed;
    ASSERT_TRUE(indexed.CreatePalettised(5, 3, 2));
    indexed.pixels[0] = 0xFF123456u;
    indexed.pixels[1] = 0xFF654321u;
    source.StretchTo(&indexed);
    EXPECT_EQ(memcmp(indexed.rows, source.rows, 8 * 3), 0);
    EXPECT_EQ(indexed.pixels[0], 0xFF123456u);
    EXPECT_EQ(indexed.pixels[1], 0xFF654321u);
    EXPECT_EQ(indexed.pixels[2], 0u);
    // Scaled into palettised: stepped indices in the padded rows.
    TQBitmap indexedWide;
    ASSERT_TRUE(indexedWide.CreatePalettised(9, 3, 2));
    source.StretchTo(&indexedWide);
    EXPECT_EQ(indexedWide.rows[12 * 2 + 8], source.rows[8 * 2 + 4]);
    EXPECT_EQ(indexedWide.rows[12 * 2 + 9], 0);  // padding untouched

    // A 32-bit source gives a palettised target nothing.
    TQBitmap plainSource(5, 3);
    FillCoded(plainSource);
    TQBitmap untouched;
    ASSERT_TRUE(untouched.CreatePalettised(5, 3, 4));
    untouched.rows[0] = 3;
    plainSource.StretchTo(&untouched);
    EXPECT_EQ(untouched.rows[0], 3);
    EXPECT_EQ(untouched.rows[1], 0);
}

TEST(BitmapStretch, TargetLosesItsStaleCompressedCopy)
{
    TQBitmap source(2, 2);
    FillCoded(source);
    TQBitmap target(2, 2);
    target.Compress();  // held compressed: all zero
    source.StretchTo(&target);
    EXPECT_EQ(target.pixels[3], Code(1, 1));
    EXPECT_EQ(target.compressed, nullptr);
    // Compressing again keeps the new pixels, not the old zeros.
    target.Compress();
    ASSERT_NE(target.Expand(), nullptr);
    EXPECT_EQ(target.pixels[3], Code(1, 1));
    source.StretchTo(nullptr);  // nothing
}

// --- BlitToArgb32 ------------------------------------------------------------------

TEST(BitmapBlit, OpaqueOverBlack)
{
    TQBitmap source(2, 1);
    source.pixels[0] = 0x80C86400u;  // a 128, R 200, G 100, B 0
    source.pixels[1] = 0x00FFFFFFu;  // transparent
    uint32_t target[2] = {0x12345678u, 0x9ABCDEF0u};
    source.BlitToArgb32(target, 2, 1, 0, 0, nullptr);
    EXPECT_EQ(target[0], 0xFF643200u);
    EXPECT_EQ(target[1], 0x9ABCDEF0u);
    source.pixels[0] = 0xFFFFFFFFu;
    source.BlitToArgb32(target, 2, 1, 0, 0, nullptr);
    EXPECT_EQ(target[0], 0xFFFEFEFEu);  // 255 becomes 254
}

TEST(BitmapBlit, ClippingByBufferAndRectangle)
{
    TQBitmap source(12, 4);
    FillCoded(source);
    const int32_t W = 16, H = 6;
    struct Case {
        const char* name;
        int32_t x, y;
        bool hasClip;
        VMRect clip;
        int32_t firstColumn, lastColumn, firstRow, lastRow;  // target area drawn
        int32_t sourceColumn0, sourceRow0;                     // source pixel at the area's corner
    } cases[] = {
        {"inside", 2, 1, false, VMRect(), 2, 13, 1, 4, 0, 0},
        {"left of the buffer", -3, 0, false, VMRect(), 0, 8, 0, 3, 3, 0},
        {"above the buffer", 0, -2, false, VMRect(), 0, 11, 0, 1, 0, 2},
        {"past the right edge", 10, 4, false, VMRect(), 10, 15, 4, 5, 0, 0},
        {"clip right 9", 0, 0, true, VMRect(-5, -5, 9, 100), 0, 9, 0, 3, 0, 0},
        {"clip inside", 1, 1, true, VMRect(3, 2, 6, 3), 3, 6, 2, 3, 2, 1},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> target(W * H, 0x01020304u);
        source.BlitToArgb32(target.data(), W, H, c.x, c.y, c.hasClip ? &c.clip : nullptr);
        for (int32_t y = 0; y < H; ++y) {
            for (int32_t x = 0; x < W; ++x) {
                const bool inside = x >= c.firstColumn && x <= c.lastColumn && y >= c.firstRow && y <= c.lastRow;
                const uint32_t expected = inside ? Blackened(Code(c.sourceColumn0 + x - c.firstColumn,
                                                                  c.sourceRow0 + y - c.firstRow))
                                                 : 0x01020304u;
                EXPECT_EQ(target[y * W + x], expected) << c.name << " at " << x << "," << y;
            }
        }
    }
    // Entirely outside: nothing drawn, nothing read or written out of bounds.
    std::vector<uint32_t> target(W * H, 7);
    for (auto xy : {std::pair<int32_t, int32_t>{-12, 0}, {16, 0}, {0, 6}, {0, -4}, {INT32_MIN, INT32_MIN},
                    {INT32_MAX, INT32_MAX}}) {
        source.BlitToArgb32(target.data(), W, H, xy.first, xy.second, nullptr);
    }
    const VMRect empty(5, 5, 4, 4);
    source.BlitToArgb32(target.data(), W, H, 0, 0, &empty);
    const VMRect huge(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    for (uint32_t p : target) EXPECT_EQ(p, 7u);
    source.BlitToArgb32(target.data(), W, H, 0, 0, &huge);
    EXPECT_EQ(target[0], Blackened(Code(0, 0)));
}

TEST(BitmapBlit, PalettisedSourceGoesThroughItsPalette)
{
    TQBitmap source;
    MakePalettised(source, 3, 2, 5);
    source.pixels[1] = 0x00FFFFFFu;  // entry 1 transparent
    std::vector<uint32_t> target(6, 9);
    source.BlitToArgb32(target.data(), 3, 2, 0, 0, nullptr);
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            const uint8_t index = source.rows[y * 4 + x];
            EXPECT_EQ(target[y * 3 + x], index == 1 ? 9u : Blackened(source.pixels[index]));
        }
    }
}

// --- TileToArgb32 -------------------------------------------------------------------

TEST(BitmapTile, PhasesWrapAndTheAreaIsLimited)
{
    TQBitmap source(4, 3);
    FillCoded(source);
    const int32_t W = 10, H = 5;
    std::vector<uint32_t> target(W * H, 1);
    source.TileToArgb32(target.data(), W, H, 9, 20, -1, 7);
    for (int32_t y = 0; y < H; ++y) {
        for (int32_t x = 0; x < W; ++x) {
            // phaseX -1 starts each row at column 3; phaseY 7 at row 1.
            const uint32_t expected = x < 9 ? Blackened(Code((x + 3) % 4, (y + 1) % 3)) : 1u;
            EXPECT_EQ(target[y * W + x], expected) << x << "," << y;
        }
    }
    std::vector<uint32_t> untouched(4, 2);
    source.TileToArgb32(untouched.data(), 2, 2, -1, 2, 0, 0);
    TQBitmap().TileToArgb32(untouched.data(), 2, 2, 2, 2, 0, 0);
    for (uint32_t p : untouched) EXPECT_EQ(p, 2u);
    // INT32_MIN phases reduce without overflow.
    source.TileToArgb32(untouched.data(), 2, 2, 2, 2, INT32_MIN, INT32_MIN);
    EXPECT_EQ(untouched[0], Blackened(Code(0, INT32_MIN % 3 + 3)));
}

// --- FitToArgb32 --------------------------------------------------------------------

TEST(BitmapFit, WideImageIsCentredVertically)
{
    TQBitmap source(100, 50);
    for (int32_t i = 0; i < 100 * 50; ++i) source.pixels[i] = 0xFFC86432u;
    const int32_t W = 50, H = 50;
    std::vector<uint32_t> target(W * H, 0x11111111u);
    source.FitToArgb32(target.data(), W, H, 50, 50);
    for (int32_t y = 0; y < H; ++y) {
        const bool filled = y >= 12 && y <= 37;
        for (int32_t x = 0; x < W; ++x)
            EXPECT_EQ(target[y * W + x], filled ? Blackened(0xFFC86432u) : 0x11111111u) << x << "," << y;
    }
}

TEST(BitmapFit, SupersamplesWithAlphaWeightedChannels)
{
    // 4 x 4 into 2 x 2, a checkerboard of opaque red and blue at alpha 128.
    // Target row and column 0 sample source row and column 0 three times
    // (the fourth sample falls at -1); row and column 1 sample 1, 1, 2, 2.
    TQBitmap source(4, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) source.pixels[y * 4 + x] = (x + y) % 2 ? 0xFFFF0000u : 0x800000FFu;
    std::vector<uint32_t> target(4, 0);
    source.FitToArgb32(target.data(), 2, 2, 2, 2);
    EXPECT_EQ(target[0], 0xFF00007Fu);  // 9 samples of blue: 255 x 128 / 256
    // Half the samples red (254), half blue (127), sums divided by the count.
    EXPECT_EQ(target[1], 0xFF7F003Fu);
    EXPECT_EQ(target[2], 0xFF7F003Fu);
    EXPECT_EQ(target[3], 0xFF7F003Fu);
    // A tall image fits its height and leaves the side columns.
    TQBitmap tall(1, 4);
    for (int32_t i = 0; i < 4; ++i) tall.pixels[i] = 0xFF000000u | uint32_t(i * 60);
    std::vector<uint32_t> narrow(16, 5);
    tall.FitToArgb32(narrow.data(), 4, 4, 4, 4);
    for (int32_t y = 0; y < 4; ++y) {
        EXPECT_EQ(narrow[y * 4 + 0], 5u);
        EXPECT_EQ(narrow[y * 4 + 3], 5u);
        EXPECT_NE(narrow[y * 4 + 1], 5u);
    }
    // Nothing for empty areas or images.
    std::vector<uint32_t> none(4, 3);
    source.FitToArgb32(none.data(), 2, 2, 0, 2);
    source.FitToArgb32(none.data(), 2, 2, 2, -1);
    TQBitmap().FitToArgb32(none.data(), 2, 2, 2, 2);
    for (uint32_t p : none) EXPECT_EQ(p, 3u);
}

// --- CompositeTo ---------------------------------------------------------------------

uint32_t CompositeOne(uint32_t source, uint32_t target, int32_t mode, int32_t opacity = 100)
{
    TQBitmap b(1, 1);
    b.pixels[0] = source;
    b.CompositeTo(&target, 1, 1, 0, 0, mode, opacity, nullptr, false, false);
    return target;
}

TEST(BitmapComposite, NormalOpacityAndErase)
{
    for (uint32_t targetAlpha : {0u, 1u, 77u, 128u, 254u, 255u}) {
        const uint32_t target = targetAlpha << 24 | 0x336699u;
        EXPECT_EQ(CompositeOne(0xFFC86400u, target, 0), 0xFFC86400u) << targetAlpha;
        EXPECT_EQ(CompositeOne(0xFFC86400u, target, 0, 0), target) << targetAlpha;
        EXPECT_EQ(CompositeOne(0xFFC86400u, target, 13), 0x00336699u) << targetAlpha;
    }
    // Half-transparent source over an opaque target: alpha stays 255, colour
    // (Cd x (1 - As) x Ad + Cs x As) / A.
    const double As = 128 / 255.0;
    const uint32_t r = uint32_t((0x33 * (1 - As) + 0xC8 * As) / 1.0);
    EXPECT_EQ((CompositeOne(0x80C80000u, 0xFF330000u, 0) >> 16) & 0xFF, r);
    EXPECT_EQ(CompositeOne(0x80C80000u, 0xFF330000u, 0) >> 24, 255u);
    // Onto a transparent target: the source alone, alpha its own (the
    // colour is Cs x As / As, which may truncate one below Cs).
    const uint32_t alone = CompositeOne(0x80C86432u, 0x00000000u, 0);
    EXPECT_EQ(alone >> 24, 0x80u);
    EXPECT_NEAR(double((alone >> 16) & 0xFF), 0xC8, 1.0);
    EXPECT_NEAR(double(alone & 0xFF), 0x32, 1.0);
    // Opacity 50 halves the alpha first: erase of a full source leaves half.
    EXPECT_EQ(CompositeOne(0xFF000000u, 0xFF000000u, 13, 50) >> 24, uint32_t((1 - 127 / 255.0) * 255));
    // A transparent source leaves the target.
    EXPECT_EQ(CompositeOne(0x00FFFFFFu, 0x12345678u, 4), 0x12345678u);
}

TEST(BitmapComposite, ModesFollowTheBlendTable)
{
    std::mt19937 random(12345);
    for (int32_t mode = 1; mode <= 12; ++mode) {
        for (int i = 0; i < 200; ++i) {
            const uint32_t s = random(), t = random();
            if ((s >> 24) == 0) continue;
            const uint32_t result = CompositeOne(s, t, mode);
            // The one-colour blend on the 0..65280 scale: the same formulas.
            TQColorDbl d, c;
            UnpackColorDbl(d, t);
            UnpackColorDbl(c, s);
            BlendColorDbl(d, c, uint32_t(mode));
            const double expected[3] = {d.r / 256, d.g / 256, d.b / 256};
            for (int k = 0; k < 3; ++k) {
                const int32_t got = int32_t((result >> (16 - 8 * k)) & 0xFF);
                EXPECT_NEAR(got, expected[k], 1.0) << "mode " << mode << " s " << std::hex << s << " t " << t;
            }
            EXPECT_NEAR(double(result >> 24), d.a * 255, 1.0) << "mode " << mode;
        }
    }
    // Multiply of opaque white over opaque grey keeps the grey exactly.
    EXPECT_EQ(CompositeOne(0xFFFFFFFFu, 0xFF808080u, 1), 0xFF808080u);
    // Difference of equal opaque colours is black.
    EXPECT_EQ(CompositeOne(0xFF4080C0u, 0xFF4080C0u, 12), 0xFF000000u);
}

TEST(BitmapComposite, PlacementClippingAndTheAlphaBuffer)
{
    TQBitmap source(3, 2);
    for (int32_t i = 0; i < 6; ++i) source.pixels[i] = 0xFF000000u | uint32_t(i + 1);
    source.pixels[4] = 0x40000005u;
    const int32_t W = 4, H = 3;
    std::vector<uint32_t> target(W * H, 0xFF000000u);
    std::vector<uint8_t> alpha(W * H, 0xEE);
    // At (2, 1): only source columns 0, 1 fit.
    source.CompositeTo(target.data(), W, H, 2, 1, 0, 50, alpha.data(), true, false);
    for (int32_t y = 0; y < H; ++y) {
        for (int32_t x = 0; x < W; ++x) {
            const bool covered = x >= 2 && y >= 1;
            const int32_t i = (y - 1) * 3 + (x - 2);
            const uint8_t a = covered ? uint8_t(50 * (source.pixels[i] >> 24) / 100) : 0xEE;
            EXPECT_EQ(alpha[y * W + x], a) << x << "," << y;
            if (!covered) {
                EXPECT_EQ(target[y * W + x], 0xFF000000u);
            }
        }
    }
    EXPECT_EQ(target[1 * W + 2] & 0xFF, uint32_t(1 * (127 / 255.0)));
    // multiplyAlpha scales by the buffer byte: 0 leaves the target.
    std::vector<uint32_t> t2(W * H, 0xFF000000u);
    std::vector<uint8_t> zero(W * H, 0);
    source.CompositeTo(t2.data(), W, H, -1, -1, 0, 100, zero.data(), false, true);
    for (uint32_t p : t2) EXPECT_EQ(p, 0xFF000000u);
    // Fully left or above the buffer: nothing.
    source.CompositeTo(t2.data(), W, H, -3, 0, 0, 100, nullptr, true, true);
    source.CompositeTo(t2.data(), W, H, 0, INT32_MAX, 0, 100, nullptr, false, false);
    for (uint32_t p : t2) EXPECT_EQ(p, 0xFF000000u);
    // At (-1, -1) the source pixel (1, 1) lands on (0, 0).
    source.CompositeTo(t2.data(), W, H, -1, -1, 0, 100, nullptr, false, false);
    EXPECT_EQ(t2[0] >> 24, 255u);
    EXPECT_EQ(t2[0] & 0xFF, uint32_t(5 * (64 / 255.0) / 1.0));
    EXPECT_EQ(t2[1] & 0xFF, 6u);
}

// Colour dodge at a full source channel and colour burn at a zero one drop
// their dividing branch without dividing by zero: the composite runs with
// the floating-point exceptions unmasked and gives the bits it gives
// masked.
TEST(BitmapComposite, DodgeAndBurnRaiseNoFloatException)
{
    TQBitmap source(4, 1);
    const uint32_t sources[4] = {0xFFFF00FFu, 0x80FF0000u, 0x0100FFFFu, 0xC0000000u};
    const uint32_t targets[4] = {0xFF336699u, 0x00000000u, 0x80FFFFFFu, 0x40102030u};
    for (int32_t i = 0; i < 4; ++i) source.pixels[i] = sources[i];
    auto run = [&] {
        std::vector<uint32_t> results;
        for (int32_t mode = 0; mode <= 14; ++mode) {
            for (int32_t opacity : {100, 50}) {
                std::vector<uint32_t> t(targets, targets + 4);
                source.CompositeTo(t.data(), 4, 1, 0, 0, mode, opacity, nullptr, false, false);
                results.insert(results.end(), t.begin(), t.end());
            }
        }
        return results;
    };
    tqtest::ClearFloatFlags();
    const std::vector<uint32_t> masked = run();
    EXPECT_FALSE(tqtest::RaisedTrappingException());
    std::vector<uint32_t> unmasked;
    {
        tqtest::UnmaskedFloatExceptions scope;
        ASSERT_TRUE(tqtest::UnmaskedFloatExceptions::VectorUnitTraps());
        unmasked = run();
    }
    EXPECT_EQ(unmasked, masked);
}

} // namespace
