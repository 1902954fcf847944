// BrushTip: round and pattern masks at fixed sample points, the 1:1 and
// scaled stamps (clipping, touched rectangle, lazy clearing of the work
// area, both blend rules, hard edges, texture scale and rotation, the
// filter hook), the fast scaled stamp against the plain 100-sample rule,
// private copies, the tip a brush makes, and the previews.
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <random>
#include <vector>

#include "document/BrushObject.h"
#include "document/BrushTip.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/bitmap/TQBitmapObject.h"
#include "tests/document/DabReference.h"

namespace {

typedef std::vector<TQColor64> Buffer;

Buffer MakeBuffer(int32_t w, int32_t h, TQColor64 fill = TQColor64{0, 0, 0, 0})
{
    return Buffer(static_cast<size_t>(w) * h, fill);
}

bool SamePixel(const TQColor64& a, const TQColor64& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// An 8-bit grey image (palettised, grey ramp) filled by f(x, y).
template <typename F>
TQBitmap* MakeGrey(int32_t w, int32_t h, F f)
{
    TQBitmap* b = new TQBitmap();
    EXPECT_TRUE(b->CreatePalettised(w, h, 256));
    for (int32_t i = 0; i < 256; ++i) b->pixels[i] = 0xFF000000u + static_cast<uint32_t>(i) * 0x010101u;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) b->rows[y * b->GetStride() + x] = static_cast<uint8_t>(f(x, y));
    return b;
}

uint16_t MaskAt(const BrushTip& tip, int32_t row, int32_t column)
{
    return tip.mask[row * tip.maskSide + column];
}

std::vector<uint16_t> MaskRow(const BrushTip& tip, int32_t row)
{
    return std::vector<uint16_t>(tip.mask + row * tip.maskSide, tip.mask + (row + 1) * tip.maskSide);
}

// Records what a stamp shows its filter.
class RecordingFilter : public DabFilter {
public:
    bool PrepareFilterDab(int32_t left, int32_t top, int32_t right, int32_t bottom) override
    {
        dabs.push_back({left, top, right, bottom});
        return acceptDab;
    }
    bool FilterDabPixel(int32_t x, int32_t, TQColor64& pixel) override
    {
        ++pixels;
        if (x == skipColumn) return false;
        if (recolour) pixel.r = pixel.g = pixel.b = 0x1200;
        return true;
    }
    struct Range {
        int32_t left, top, right, bottom;
    };
    std::vector<Range> dabs;
    int32_t pixels = 0;
    bool acceptDab = true;
    bool recolour = false;
    int32_t skipColumn = -1;
};

} // namespace

// ---------------------------------------------------------------------------
// Masks

TEST(BrushTipMask, HardRoundMasks)
{
    BrushTip tip;
    tip.softEdge = false;
    ASSERT_TRUE(tip.CreateRoundMask(1, -1));
    EXPECT_EQ(tip.maskSide, 1);
    EXPECT_EQ(MaskAt(tip, 0, 0), 65280);
    EXPECT_FLOAT_EQ(tip.innerRatio, 1.0f);

    ASSERT_TRUE(tip.CreateRoundMask(0, -1));  // below 1 counts as 1
    EXPECT_EQ(tip.maskSide, 1);

    // Diameter 5: the corners fall outside the disc, everything else is in.
    ASSERT_TRUE(tip.CreateRoundMask(5, -1));
    EXPECT_EQ(tip.maskSide, 5);
    for (int32_t i = 0; i < 5; ++i)
        for (int32_t j = 0; j < 5; ++j) {
            const bool corner = (i == 0 || i == 4) && (j == 0 || j == 4);
            EXPECT_EQ(MaskAt(tip, i, j), corner ? 0 : 65280) << i << "," << j;
        }
    EXPECT_EQ(tip.softEdgePosition, -1);
    EXPECT_FALSE(tip.maskFromPattern);
}

TEST(BrushTipMask, SoftRoundMasksAtSamplePoints)
{
    BrushTip tip;
    ASSERT_TRUE(tip.softEdge);

    // A soft mask is 10 pixels larger: diameter 1 gives side 11.
    ASSERT_TRUE(tip.CreateRoundMask(1, 100));
    EXPECT_EQ(tip.maskSide, 11);
    EXPECT_EQ(MaskRow(tip, 5),
              (std::vector<uint16_t>{122, 3416, 12978, 28877, 50751, 64977, 50751, 28877, 12978, 3416, 122}));
    EXPECT_FLOAT_EQ(tip.innerRatio, 0.1f);

    // Diameter 10, rim over 45 % of the radius.
    ASSERT_TRUE(tip.CreateRoundMask(10, 50));
    EXPECT_EQ(tip.maskSide, 20);
    EXPECT_EQ(MaskRow(tip, 10), (std::vector<uint16_t>{128, 3720, 14261, 31892, 56010, 65280, 65280, 65280, 65280,
                                                         65280, 65280, 65280, 65280, 65280, 65280, 56010, 31892,
                                                         14261, 3720, 128}));
    EXPECT_EQ(MaskRow(tip, 4), (std::vector<uint16_t>{0, 0, 385, 3720, 10812, 20655, 31892, 42846, 51640, 56010,
                                                        56010, 51640, 42846, 31892, 20655, 10812, 3720, 385, 0, 0}));
    EXPECT_FLOAT_EQ(tip.innerRatio, 0.55f);
    EXPECT_EQ(tip.softEdgePosition, 50);
}

TEST(BrushTipMask, SoftEdgePositionZeroIsASupersampledHardDisc)
{
    // Band 0: every sample inside the radius counts 1, the rest 0, so each
    // value is a whole number of the 25 samples.
    BrushTip tip;
    ASSERT_TRUE(tip.CreateRoundMask(4, 0));
    EXPECT_EQ(tip.maskSide, 14);
    EXPECT_EQ(MaskRow(tip, 7), (std::vector<uint16_t>{26112, 65280, 65280, 65280, 65280, 65280, 65280, 65280, 65280,
                                                        65280, 65280, 65280, 65280, 26112}));
    EXPECT_EQ(MaskRow(tip, 2), (std::vector<uint16_t>{0, 0, 39168, 65280, 65280, 65280, 65280, 65280, 65280, 65280,
                                                        65280, 39168, 0, 0}));
    for (int32_t i = 0; i < 14 * 14; ++i) {
        const int32_t v = tip.mask[i];
        bool whole = false;
        for (int32_t k = 0; k <= 25; ++k) whole |= v == k * 65280 / 25;
        EXPECT_TRUE(whole) << i << ": " << v;
    }
    EXPECT_FLOAT_EQ(tip.innerRatio, 1.0f);

    // A negative position (no soft edge asked for) also gives band 0.
    BrushTip other;
    ASSERT_TRUE(other.CreateRoundMask(4, -1));
    EXPECT_EQ(memcmp(other.mask, tip.mask, 14 * 14 * sizeof(uint16_t)), 0);
}

TEST(BrushTipMask, PatternMask)
{
    // 30 x 10, black except a white column 3 and a grey pixel.
    TQBitmap* image =
        MakeGrey(30, 10, [](int32_t x, int32_t y) { return x == 3 ? 255 : (x == 7 && y == 2) ? 127 : 0; });
    BrushTip tip;
    ASSERT_TRUE(tip.CreateBitmapMask(image));
    EXPECT_EQ(tip.maskSide, 30);
    EXPECT_TRUE(tip.maskFromPattern);
    EXPECT_EQ(tip.softEdgePosition, 0);
    EXPECT_FLOAT_EQ(tip.innerRatio, 1.0f);
    for (int32_t row = 0; row < 30; ++row) {
        const bool inImage = row >= 10 && row < 20;
        EXPECT_EQ(MaskAt(tip, row, 0), inImage ? 65280 : 0) << row;
        EXPECT_EQ(MaskAt(tip, row, 3), 0) << row;  // white gives no coverage
    }
    EXPECT_EQ(MaskAt(tip, 12, 7), 128 * 256);

    // 10 x 30 lies in columns 10..19.
    TQBitmap* tall = MakeGrey(10, 30, [](int32_t, int32_t) { return 0; });
    ASSERT_TRUE(tip.CreateBitmapMask(tall));
    EXPECT_EQ(MaskAt(tip, 0, 9), 0);
    EXPECT_EQ(MaskAt(tip, 0, 10), 65280);
    EXPECT_EQ(MaskAt(tip, 29, 19), 65280);
    EXPECT_EQ(MaskAt(tip, 29, 20), 0);

    // A later round mask clears the pattern flag.
    ASSERT_TRUE(tip.CreateRoundMask(3, 10));
    EXPECT_FALSE(tip.maskFromPattern);

    TQBitmap empty;
    EXPECT_FALSE(tip.CreateBitmapMask(&empty));
    EXPECT_FALSE(tip.CreateBitmapMask(nullptr));
    delete image;
    delete tall;
}

// ---------------------------------------------------------------------------
// Stamps

TEST(BrushTipStamp, ClipsToTheBufferAndTouchesOnlyWhatItCovers)
{
    BrushTip tip;
    tip.softEdge = false;
    ASSERT_TRUE(tip.CreateRoundMask(6, -1));
    Buffer buffer = MakeBuffer(20, 10);

    // Half outside on the left: the range is clipped, the rectangle holds
    // it with right and bottom one past.
    VMRect touched, area;
    tip.StampDab(buffer.data(), 20, 10, 1, 5, 0x102030, 65280, false, &touched, &area, nullptr);
    EXPECT_EQ(touched.left, 0);
    EXPECT_EQ(touched.top, 2);
    EXPECT_EQ(touched.right, 4);
    EXPECT_EQ(touched.bottom, 8);
    EXPECT_EQ(area.left, 0);
    EXPECT_EQ(area.right, 4);
    EXPECT_EQ(buffer[5 * 20 + 0].a, 65280);
    EXPECT_EQ(buffer[5 * 20 + 0].r, 0x1000);
    EXPECT_EQ(buffer[5 * 20 + 0].g, 0x2000);
    EXPECT_EQ(buffer[5 * 20 + 0].b, 0x3000);

    // Wholly outside: neither rectangle changes, nothing is drawn.
    const VMRect before = touched, areaBefore = area;
    const Buffer copy = buffer;
    for (int32_t x : {-4, 24}) {
        tip.StampDab(buffer.data(), 20, 10, x, 5, 0x102030, 65280, false, &touched, &area, nullptr);
        tip.StampDabScaled(buffer.data(), 20, 10, x * 10, 50, 60, 0x102030, 65280, 0, false, &touched, &area,
                           nullptr);
    }
    // A scaled dab that ends less than a pixel left of the buffer.
    tip.StampDabScaled(buffer.data(), 20, 10, -35, 50, 60, 0x102030, 65280, 0, false, &touched, &area, nullptr);
    EXPECT_EQ(touched.left, before.left);
    EXPECT_EQ(touched.right, before.right);
    EXPECT_EQ(area.left, areaBefore.left);
    EXPECT_EQ(area.right, areaBefore.right);
    EXPECT_EQ(memcmp(buffer.data(), copy.data(), buffer.size() * sizeof(TQColor64)), 0);

    // Null rectangles and a null buffer are allowed.
    tip.StampDab(buffer.data(), 20, 10, 10, 5, 0, 65280, true, nullptr, nullptr, nullptr);
    tip.StampDab(nullptr, 20, 10, 10, 5, 0, 65280, true, nullptr, nullptr, nullptr);
}

TEST(BrushTipStamp, BlendRules)
{
    // A hard 1:1 dab has coverage 65280, so its alpha is the density.
    BrushTip tip;
    tip.softEdge = false;
    ASSERT_TRUE(tip.CreateRoundMask(3, -1));
    struct Case {
        bool buildUp;
        uint16_t expected;
    } cases[] = {{false, 30000}, {true, 46213}};
    for (const Case& c : cases) {
        Buffer buffer = MakeBuffer(8, 8);
        tip.StampDab(buffer.data(), 8, 8, 4, 4, 0xFF0000, 30000, c.buildUp, nullptr, nullptr, nullptr);
        EXPECT_EQ(buffer[4 * 8 + 4].a, 30000);
        tip.StampDab(buffer.data(), 8, 8, 4, 4, 0x0000FF, 30000, c.buildUp, nullptr, nullptr, nullptr);
        EXPECT_EQ(buffer[4 * 8 + 4].a, c.expected) << c.buildUp;
        if (c.buildUp) {
            // Over: the second colour weighs a / out, the first the rest.
            EXPECT_GT(buffer[4 * 8 + 4].b, 0);
            EXPECT_GT(buffer[4 * 8 + 4].r, 0);
        } else {
            // Not larger: the first dab stays, colour included.
            EXPECT_EQ(buffer[4 * 8 + 4].r, 0xFF00);
            EXPECT_EQ(buffer[4 * 8 + 4].b, 0);
        }
    }
    // Without build-up a dab with more alpha replaces the whole pixel.
    Buffer buffer = MakeBuffer(8, 8);
    tip.StampDab(buffer.data(), 8, 8, 4, 4, 0xFF0000, 20000, false, nullptr, nullptr, nullptr);
    tip.StampDab(buffer.data(), 8, 8, 4, 4, 0x00FF00, 40000, false, nullptr, nullptr, nullptr);
    EXPECT_TRUE(SamePixel(buffer[4 * 8 + 4], TQColor64{0, 0xFF00, 0, 40000}));
}

TEST(BrushTipStamp, HardTipScaledPutsDownFullCoverage)
{
    BrushTip tip;
    tip.softEdge = false;
    ASSERT_TRUE(tip.CreateRoundMask(8, -1));
    Buffer scaled = MakeBuffer(16, 16), plain = MakeBuffer(16, 16);
    tip.StampDabScaled(scaled.data(), 16, 16, 80, 80, 60, 0xFFFFFF, 1000, 0, false, nullptr, nullptr, nullptr);
    tip.StampDab(plain.data(), 16, 16, 8, 8, 0xFFFFFF, 1000, false, nullptr, nullptr, nullptr);
    int32_t covered = 0;
    for (const TQColor64& p : scaled) {
        EXPECT_TRUE(p.a == 0 || p.a == 65280);
        covered += p.a != 0;
    }
    EXPECT_GT(covered, 20);
    EXPECT_EQ(scaled[8 * 16 + 8].a, 65280);
    EXPECT_EQ(plain[8 * 16 + 8].a, 1000);
}

TEST(BrushTipStamp, WorkAreaIsClearedOnlyWhereItGrows)
{
    BrushTip tip;
    tip.softEdge = false;
    ASSERT_TRUE(tip.CreateRoundMask(4, -1));
    const TQColor64 stale = {0x1111, 0x2222, 0x3333, 0x4444};
    Buffer buffer = MakeBuffer(30, 30, stale);

    VMRect area;
    tip.StampDab(buffer.data(), 30, 30, 10, 10, 0xFFFFFF, 65280, true, nullptr, &area, nullptr);
    EXPECT_EQ(area.left, 8);
    EXPECT_EQ(area.top, 8);
    EXPECT_EQ(area.right, 12);
    EXPECT_EQ(area.bottom, 12);
    // The first dab's box was cleared, so its uncovered corner is 0 and its
    // covered pixels are the dab's own colour (nothing of the stale pixel).
    EXPECT_TRUE(SamePixel(buffer[8 * 30 + 8], TQColor64{0, 0, 0, 0}));
    EXPECT_TRUE(SamePixel(buffer[10 * 30 + 10], TQColor64{0xFF00, 0xFF00, 0xFF00, 65280}));
    EXPECT_TRUE(SamePixel(buffer[7 * 30 + 10], stale));

    // A second dab to the lower right: the new right and bottom strips are
    // cleared, the first dab survives, the area covers both boxes.
    tip.StampDab(buffer.data(), 30, 30, 13, 13, 0xFF0000, 65280, true, nullptr, &area, nullptr);
    EXPECT_EQ(area.left, 8);
    EXPECT_EQ(area.top, 8);
    EXPECT_EQ(area.right, 15);
    EXPECT_EQ(area.bottom, 15);
    EXPECT_TRUE(SamePixel(buffer[10 * 30 + 10], TQColor64{0xFF00, 0xFF00, 0xFF00, 65280}));
    EXPECT_TRUE(SamePixel(buffer[8 * 30 + 14], TQColor64{0, 0, 0, 0}));   // new right strip, top rows
    EXPECT_TRUE(SamePixel(buffer[14 * 30 + 8], TQColor64{0, 0, 0, 0}));   // new bottom strip, left columns
    EXPECT_TRUE(SamePixel(buffer[13 * 30 + 13], TQColor64{0xFF00, 0, 0, 65280}));
    // Outside the area the buffer keeps its stale pixels.
    EXPECT_TRUE(SamePixel(buffer[15 * 30 + 15], stale));
    EXPECT_TRUE(SamePixel(buffer[7 * 30 + 7], stale));

    // To the upper left: left and top strips.
    tip.StampDab(buffer.data(), 30, 30, 6, 6, 0x0000FF, 65280, true, nullptr, &area, nullptr);
    EXPECT_EQ(area.left, 4);
    EXPECT_EQ(area.top, 4);
    EXPECT_TRUE(SamePixel(buffer[4 * 30 + 14], TQColor64{0, 0, 0, 0}));  // top strip over the widened width
    EXPECT_TRUE(SamePixel(buffer[14 * 30 + 4], TQColor64{0, 0, 0, 0}));  // left strip over the old rows
    EXPECT_TRUE(SamePixel(buffer[13 * 30 + 13], TQColor64{0xFF00, 0, 0, 65280}));
}

TEST(BrushTipStamp, FilterHook)
{
    BrushTip tip;
    tip.softEdge = false;
    ASSERT_TRUE(tip.CreateRoundMask(3, -1));
    Buffer buffer = MakeBuffer(10, 10);

    RecordingFilter filter;
    filter.recolour = true;
    filter.skipColumn = 4;
    VMRect touched;
    tip.StampDab(buffer.data(), 10, 10, 5, 5, 0xFFFFFF, 65280, true, &touched, nullptr, &filter);
    ASSERT_EQ(filter.dabs.size(), 1u);
    EXPECT_EQ(filter.dabs[0].left, 4);  // inclusive edges
    EXPECT_EQ(filter.dabs[0].right, 6);
    EXPECT_EQ(filter.pixels, 9);
    EXPECT_EQ(buffer[5 * 10 + 4].a, 0);       // skipped pixel
    EXPECT_EQ(buffer[5 * 10 + 5].r, 0x1200);  // rewritten pixel

    // A refused dab still counts as touched but draws nothing.
    filter.acceptDab = false;
    filter.pixels = 0;
    Buffer fresh = MakeBuffer(10, 10);
    VMRect second;
    tip.StampDabScaled(fresh.data(), 10, 10, 50, 50, 30, 0xFFFFFF, 65280, 0, true, &second, nullptr, &filter);
    EXPECT_FALSE(second.IsEmpty());
    EXPECT_EQ(filter.pixels, 0);
    for (const TQColor64& p : fresh) EXPECT_EQ(p.a, 0);
}

TEST(BrushTipStamp, TextureScale)
{
    // Stripes two texels wide: columns 0, 1 black (full coverage), 2, 3
    // white (none), repeating every 4.
    TQBitmap* texture = MakeGrey(4, 4, [](int32_t x, int32_t) { return (x & 2) ? 255 : 0; });
    BrushTip tip;
    tip.softEdge = false;
    ASSERT_TRUE(tip.CreateRoundMask(40, -1));
    tip.texture = texture;
    struct Case {
        int32_t scale;
        int32_t period;  // pixels of one black and one white stripe
    } cases[] = {{0, 4}, {100, 8}, {-100, 2}};
    for (const Case& c : cases) {
        tip.textureScale = c.scale;
        Buffer buffer = MakeBuffer(48, 48);
        tip.StampDabScaled(buffer.data(), 48, 48, 240, 240, 400, 0, 65280, 0, true, nullptr, nullptr, nullptr);
        const TQColor64* row = &buffer[24 * 48];
        for (int32_t x = 12; x < 36; ++x) {
            const bool black = (x % c.period) < c.period / 2;
            EXPECT_EQ(row[x].a, black ? 65280 : 0) << "scale " << c.scale << " x " << x;
        }
    }
    delete texture;
}

TEST(BrushTipStamp, PositiveAnglesTurnClockwise)
{
    // A pattern whose only ink is a block in the top-left corner.
    TQBitmap* image = MakeGrey(20, 20, [](int32_t x, int32_t y) { return x < 6 && y < 6 ? 0 : 255; });
    BrushTip tip;
    ASSERT_TRUE(tip.CreateBitmapMask(image));
    struct Case {
        int32_t angle;
        bool right, bottom;  // where the ink ends up
    } cases[] = {{0, false, false}, {90, true, false}, {180, true, true}, {-90, false, true}, {450, true, false}};
    for (const Case& c : cases) {
        Buffer buffer = MakeBuffer(40, 40);
        tip.StampDabScaled(buffer.data(), 40, 40, 200, 200, 200, 0, 65280, c.angle, true, nullptr, nullptr, nullptr);
        int64_t sx = 0, sy = 0, n = 0;
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 40; ++x) {
                const int64_t a = buffer[y * 40 + x].a;
                sx += a * x;
                sy += a * y;
                n += a;
            }
        ASSERT_GT(n, 0) << c.angle;
        EXPECT_EQ(sx / n > 20, c.right) << c.angle;
        EXPECT_EQ(sy / n > 20, c.bottom) << c.angle;
    }
    delete image;
}

// The fast scaled stamp sums runs of equal mask index; the plain rule takes
// each of a pixel's 100 samples one by one. Both must give the same bits for
// every kind of tip, size, position, angle and blend.
TEST(BrushTipStamp, ScaledStampMatchesThePlainRule)
{
    std::mt19937 rng(2024);
    TQBitmap* pattern = MakeGrey(23, 17, [](int32_t x, int32_t y) { return (x * 37 + y * 91) % 256; });
    TQBitmap* texture = MakeGrey(7, 5, [](int32_t x, int32_t y) { return (x * 53 + y * 29) % 256; });
    for (int32_t round = 0; round < 240; ++round) {
        BrushTip tip;
        const int32_t kind = round % 4;  // soft, hard, pattern, textured
        tip.softEdge = kind != 1;
        if (kind == 2) {
            ASSERT_TRUE(tip.CreateBitmapMask(pattern));
        } else {
            ASSERT_TRUE(tip.CreateRoundMask(1 + static_cast<int32_t>(rng() % 60), static_cast<int32_t>(rng() % 101)));
        }
        if (kind == 3) {
            tip.texture = texture;
            tip.textureScale = static_cast<int32_t>(rng() % 201) - 100;
            if (round % 8 == 3) tip.textureScale = 0;
        }
        const int32_t w = 50, h = 40;
        Buffer fast = MakeBuffer(w, h), plain = MakeBuffer(w, h);
        // Some old paint under the dabs.
        for (size_t i = 0; i < fast.size(); i += 3) fast[i] = plain[i] = TQColor64{0x4000, 0x8000, 0xC000, 0x2000};
        const bool buildUp = rng() % 2;
        for (int32_t dab = 0; dab < 3; ++dab) {
            const int32_t x10 = static_cast<int32_t>(rng() % 700) - 100, y10 = static_cast<int32_t>(rng() % 560) - 80;
            int32_t d10 = 2 + static_cast<int32_t>(rng() % 800);
            if (round % 5 == 0) d10 = 2 + static_cast<int32_t>(rng() % 30);  // far smaller than the mask
            const int32_t angle = round % 3 == 0 ? static_cast<int32_t>(rng() % 721) - 360 : 0;
            const int32_t density = static_cast<int32_t>(rng() % 65281);
            const uint32_t colour = rng() & 0xFFFFFF;
            tip.StampDabScaled(fast.data(), w, h, x10, y10, d10, colour, density, angle, buildUp, nullptr, nullptr,
                               nullptr);
            dabref::StampScaled(tip, plain.data(), w, h, x10, y10, d10, colour, density, angle, buildUp);
        }
        for (size_t i = 0; i < fast.size(); ++i) {
            ASSERT_TRUE(SamePixel(fast[i], plain[i])) << "round " << round << " pixel " << i;
        }
    }
    delete pattern;
    delete texture;
}

// A stroke stamps one dab shape many times: the stamp keeps the coverage of
// each sub-pixel phase of the shape. Dabs drawn from it, clipped or not, and
// after the mask or the diameter changed, must still follow the rule.
TEST(BrushTipStamp, RepeatedShapesMatchThePlainRule)
{
    std::mt19937 rng(77);
    TQBitmap* texture = MakeGrey(5, 3, [](int32_t x, int32_t y) { return (x * 71 + y * 13) % 256; });
    BrushTip tip;
    ASSERT_TRUE(tip.CreateRoundMask(14, 60));
    const int32_t w = 64, h = 48;
    Buffer fast = MakeBuffer(w, h), plain = MakeBuffer(w, h);
    struct Phase {
        int32_t diameter10;
        int32_t dabs;
        int32_t maskPosition;  // -1: keep the mask; else make it anew
        bool textured;
    } phases[] = {{140, 300, -1, false}, {97, 200, -1, false}, {97, 150, 20, false}, {97, 120, -1, true},
                  {231, 150, -1, false}};
    for (const Phase& phase : phases) {
        if (phase.maskPosition >= 0) {
            ASSERT_TRUE(tip.CreateRoundMask(14, phase.maskPosition));
        }
        tip.texture = phase.textured ? texture : nullptr;
        for (int32_t i = 0; i < phase.dabs; ++i) {
            // Every phase of the corner, some dabs hanging over the edges.
            const int32_t x10 = static_cast<int32_t>(rng() % 760) - 60, y10 = static_cast<int32_t>(rng() % 600) - 60;
            const int32_t density = 20000 + static_cast<int32_t>(rng() % 45000);
            const bool buildUp = i % 3 != 0;
            tip.StampDabScaled(fast.data(), w, h, x10, y10, phase.diameter10, 0x40A0F0, density, 0, buildUp, nullptr,
                               nullptr, nullptr);
            dabref::StampScaled(tip, plain.data(), w, h, x10, y10, phase.diameter10, 0x40A0F0, density, 0, buildUp);
        }
        for (size_t i = 0; i < fast.size(); ++i)
            ASSERT_TRUE(SamePixel(fast[i], plain[i])) << "diameter " << phase.diameter10 << " pixel " << i;
    }
    tip.texture = nullptr;
    delete texture;
}

// A stroke whose size follows the pen meets many diameters, each with every
// corner phase: the stamp keeps per-diameter sampling tables and must drop
// and remake them as the diameters and the mask change.
TEST(BrushTipStamp, SizeFollowingThePenMatchesThePlainRule)
{
    std::mt19937 rng(4242);
    BrushTip tip;
    ASSERT_TRUE(tip.CreateRoundMask(9, 40));
    const int32_t w = 72, h = 56;
    Buffer fast = MakeBuffer(w, h), plain = MakeBuffer(w, h);
    for (int32_t i = 0; i < 1500; ++i) {
        if (i == 700) {
            ASSERT_TRUE(tip.CreateRoundMask(33, 75));
        }
        if (i == 1100) tip.softEdge = false;
        // Mostly a slow swell and fade of pressure, now and then a jump.
        int32_t d10 = 60 + (i % 400 < 200 ? i % 200 : 200 - i % 200) * 2;
        if (i % 37 == 0) d10 = 10 + static_cast<int32_t>(rng() % 600);
        const int32_t x10 = static_cast<int32_t>(rng() % 840) - 60, y10 = static_cast<int32_t>(rng() % 680) - 60;
        const int32_t density = 10000 + static_cast<int32_t>(rng() % 55000);
        const bool buildUp = i % 4 != 0;
        tip.StampDabScaled(fast.data(), w, h, x10, y10, d10, 0xF08020, density, 0, buildUp, nullptr, nullptr,
                           nullptr);
        dabref::StampScaled(tip, plain.data(), w, h, x10, y10, d10, 0xF08020, density, 0, buildUp);
        if (i % 100 == 99) {
            for (size_t j = 0; j < fast.size(); ++j)
                ASSERT_TRUE(SamePixel(fast[j], plain[j])) << "dab " << i << " pixel " << j;
        }
    }
}

// ---------------------------------------------------------------------------
// Copies and the tip of a brush

TEST(BrushTipCopy, CopyIsIndependentOfItsSource)
{
    TQBitmap* texture = MakeGrey(4, 4, [](int32_t x, int32_t) { return x * 60; });
    BrushTip source;
    ASSERT_TRUE(source.CreateRoundMask(12, 30));
    source.size = 12.0f;
    source.angleJitter = 7;
    source.texture = texture;
    source.textureScale = 40;

    BrushTip copy;
    ASSERT_TRUE(copy.CopyFrom(source));
    EXPECT_EQ(copy.maskSide, source.maskSide);
    EXPECT_EQ(memcmp(copy.mask, source.mask, source.maskSide * source.maskSide * sizeof(uint16_t)), 0);
    EXPECT_NE(copy.mask, source.mask);
    ASSERT_NE(copy.texture, nullptr);
    EXPECT_NE(copy.texture, texture);
    EXPECT_EQ(copy.texture->rows[2], texture->rows[2]);
    EXPECT_EQ(copy.angleJitter, 7);
    EXPECT_EQ(copy.textureScale, 40);
    EXPECT_FLOAT_EQ(copy.innerRatio, source.innerRatio);

    Buffer before = MakeBuffer(30, 30);
    copy.StampDabScaled(before.data(), 30, 30, 150, 150, 120, 0x00FF00, 40000, 0, true, nullptr, nullptr, nullptr);

    // The palette changes its tip and drops the texture while the copy is
    // in use: the copy draws as before.
    ASSERT_TRUE(source.CreateRoundMask(3, -1));
    memset(texture->rows, 255, 16);
    delete texture;
    source.texture = nullptr;
    Buffer after = MakeBuffer(30, 30);
    copy.StampDabScaled(after.data(), 30, 30, 150, 150, 120, 0x00FF00, 40000, 0, true, nullptr, nullptr, nullptr);
    EXPECT_EQ(memcmp(before.data(), after.data(), before.size() * sizeof(TQColor64)), 0);
}

TEST(BrushTipCopy, TipOfABrush)
{
    BrushObject brush;
    brush.size = 9.5f;
    brush.minSize = 2.0f;
    brush.sizeJitter = 20;
    brush.interval = 20;
    brush.density = 80;
    brush.minDensity = 30;
    brush.softEdge = true;
    brush.softEdgePosition = 40;
    brush.angle = 15;
    brush.buildUp = false;
    BrushTip* tip = brush.CreateTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_FLOAT_EQ(tip->size, 9.5f);
    EXPECT_FLOAT_EQ(tip->minSize, 2.0f);
    EXPECT_FLOAT_EQ(tip->sizeJitter, 1.9f);
    EXPECT_FLOAT_EQ(tip->interval, 0.1f);
    EXPECT_FLOAT_EQ(tip->density, 0.8f);
    EXPECT_FLOAT_EQ(tip->minDensity, 0.3f);
    EXPECT_EQ(tip->maskSide, 20);  // ceil(9.5) + 10
    EXPECT_EQ(tip->softEdgePosition, 40);
    EXPECT_EQ(tip->angle, 15);
    EXPECT_FALSE(tip->buildUp);
    EXPECT_EQ(tip->texture, nullptr);
    delete tip;

    // Density that does not follow pressure has no minimum; a hard brush
    // gets a hard mask.
    brush.densityPressure = false;
    brush.softEdge = false;
    tip = brush.CreateTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_FLOAT_EQ(tip->minDensity, 0.0f);
    EXPECT_EQ(tip->maskSide, 10);
    EXPECT_EQ(tip->softEdgePosition, -1);
    EXPECT_FALSE(tip->IsScaled());
    delete tip;

    // Pattern and tile brushes need their image.
    brush.tipType = kBrushTipPattern;
    EXPECT_EQ(brush.CreateTip(), nullptr);
    brush.tipType = kBrushTipTile;
    EXPECT_EQ(brush.CreateTip(), nullptr);

    TQBitmapObject* pattern = new TQBitmapObject("pattern");
    pattern->bitmap = MakeGrey(40, 20, [](int32_t, int32_t) { return 0; });
    pattern->Acquire();  // the brush's one reference
    brush.pattern = pattern;
    tip = brush.CreateTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->texture, pattern->bitmap);
    EXPECT_FALSE(tip->maskFromPattern);
    EXPECT_TRUE(tip->IsScaled());
    delete tip;

    brush.tipType = kBrushTipPattern;
    brush.size = 50.0f;
    brush.minSize = 10.0f;
    tip = brush.CreateTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_FLOAT_EQ(tip->size, 20.0f);  // 50 % of the larger side, 40
    EXPECT_FLOAT_EQ(tip->minSize, 4.0f);
    EXPECT_FLOAT_EQ(tip->sizeJitter, 4.0f);
    EXPECT_TRUE(tip->maskFromPattern);
    EXPECT_EQ(tip->maskSide, 40);
    EXPECT_EQ(tip->texture, nullptr);
    delete tip;
}

// ---------------------------------------------------------------------------
// Previews

TEST(BrushTipPreview, PreviewsDrawBlackOverThePicture)
{
    BrushTip tip;
    tip.softEdge = false;
    ASSERT_TRUE(tip.CreateRoundMask(3, -1));
    std::vector<uint32_t> picture(9 * 9, 0xFFFFFFFFu);
    tip.DrawPreview(picture.data(), 9, 9, 4, 4);
    EXPECT_EQ(picture[4 * 9 + 4], 0xFF000000u);  // full coverage over opaque white: black
    EXPECT_EQ(picture[3 * 9 + 3], 0xFF000000u);
    EXPECT_EQ(picture[2 * 9 + 2], 0xFFFFFFFFu);

    // Partial coverage over a half-transparent pixel.
    BrushTip soft;
    ASSERT_TRUE(soft.CreateRoundMask(1, 100));  // side 11, centre row known
    std::vector<uint32_t> grey(11 * 11, 0x80FF8040u);
    soft.DrawPreview(grey.data(), 11, 11, 5, 5);
    // e = 28877 at (5, 3): a = (28877 x 255 + 127) / 65280 = 112.
    const double A = 112 / 255.0, T = 128 / 255.0, out = T + A - A * T;
    const uint32_t expected =
        (uint32_t)(int32_t)(out * 255) << 24 | (uint32_t)(int32_t)(255 * (1 - A) * T / out) << 16 |
        (uint32_t)(int32_t)(128 * (1 - A) * T / out) << 8 | (uint32_t)(int32_t)(64 * (1 - A) * T / out);
    EXPECT_EQ(grey[5 * 11 + 3], expected);
}

TEST(BrushTipPreview, PreviewControlPicture)
{
    const uint32_t face = 0xFFD4D0C8u;
    std::vector<uint32_t> picture(20 * 16, 0x12345678u);
    EXPECT_FALSE(DrawBrushImageTip(picture.data(), 20, 16, nullptr, face));
    EXPECT_EQ(picture[100], 0x12345678u);  // a null tip leaves it untouched

    // A hard round tip is drawn 1:1.
    BrushTip hard;
    hard.softEdge = false;
    ASSERT_TRUE(hard.CreateRoundMask(4, -1));
    EXPECT_TRUE(DrawBrushImageTip(picture.data(), 20, 16, &hard, face));
    EXPECT_EQ(picture[0], 0xFF404040u);
    EXPECT_EQ(picture[19], 0xFF404040u);
    EXPECT_EQ(picture[15 * 20], 0xFF404040u);
    EXPECT_EQ(picture[15 * 20 + 19], 0xFF404040u);
    EXPECT_EQ(picture[1 * 20 + 1], face);
    EXPECT_EQ(picture[8 * 20 + 10], 0xFF000000u);
    EXPECT_EQ(picture[8 * 20 + 12], face);  // the 4-pixel disc covers columns 8..11

    // A soft tip is drawn scaled to its size: a 6-pixel dab, not its
    // 16-pixel mask.
    BrushTip soft;
    soft.size = 6.0f;
    ASSERT_TRUE(soft.CreateRoundMask(6, 0));
    ASSERT_EQ(soft.maskSide, 16);
    EXPECT_TRUE(DrawBrushImageTip(picture.data(), 20, 16, &soft, face));
    EXPECT_NE(picture[8 * 20 + 10], face);
    EXPECT_EQ(picture[8 * 20 + 3], face);
    EXPECT_EQ(picture[8 * 20 + 16], face);
}

TEST(BrushTipPreview, TextureIsTiledCentredInThePicture)
{
    // A full 8 x 8 pattern mask drawn 1:1 (80 tenths) with a 4 x 3 texture
    // in a 23 x 21 picture: the texel under picture pixel (X, Y) is at
    // ((X - 9) mod 4, (Y - 9) mod 3), the picture's centre, not its origin.
    TQBitmap* pattern = MakeGrey(8, 8, [](int32_t, int32_t) { return 0; });
    TQBitmap* texture = MakeGrey(4, 3, [](int32_t x, int32_t y) { return x * 60 + y * 10; });
    BrushTip tip;
    ASSERT_TRUE(tip.CreateBitmapMask(pattern));
    tip.texture = texture;
    const int32_t w = 23, h = 21;
    std::vector<uint32_t> picture(static_cast<size_t>(w) * h, 0xFFFFFFFFu);
    tip.DrawPreviewScaled(picture.data(), w, h, 120, 110, 80);  // box columns 8..15, rows 7..14

    // Black at a = (coverage x 255 + 127) / 65280 over opaque white.
    auto darkened = [](int32_t a) {
        const double A = a / 255.0, T = 1.0, out = T + A - A * T;
        const uint32_t c = static_cast<uint32_t>(static_cast<int32_t>(255 * (1 - A) * T / out));
        return static_cast<uint32_t>(static_cast<int32_t>(out * 255)) << 24 | c << 16 | c << 8 | c;
    };
    int32_t checked = 0;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint32_t expected = 0xFFFFFFFFu;
            if (x >= 8 && x <= 15 && y >= 7 && y <= 14) {
                const int32_t column = ((x - 9) % 4 + 4) % 4, row = ((y - 9) % 3 + 3) % 3;
                const int32_t coverage = (255 - (column * 60 + row * 10)) * 65280 / 255;
                expected = darkened((coverage * 255 + 127) / 65280);
                ++checked;
            }
            ASSERT_EQ(picture[static_cast<size_t>(y) * w + x], expected) << x << "," << y;
        }
    }
    EXPECT_EQ(checked, 64);
    tip.texture = nullptr;
    delete texture;
    delete pattern;
}
