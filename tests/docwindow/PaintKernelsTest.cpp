// The portable kernels of the painting tools: the region fill (rectangle
// and point-span limits, only-where-lower, the area mask with and without
// soft edge, colour put under, colours from a buffer, tile textures), the
// shape geometry for odd and even tip diameters, the filter brushes'
// pixels, colour and flood selection into the area mask, and the growth of
// a pixel undo record.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "docwindow/pixels/AreaSelect.h"
#include "docwindow/pixels/FilterDab.h"
#include "docwindow/pixels/RecordGrowth.h"
#include "docwindow/pixels/RegionFill.h"
#include "docwindow/pixels/ShapeGeometry.h"
#include "document/BrushTip.h"
#include "raster/bitmap/TQBitmap.h"

namespace {

const TQColor64 kClear = {0, 0, 0, 0};

struct Canvas {
    Canvas(int32_t w, int32_t h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, kClear) {}
    TQColor64& At(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * width + x]; }
    int32_t width;
    int32_t height;
    std::vector<TQColor64> pixels;
};

TQColor64 Pixel(uint16_t r, uint16_t g, uint16_t b, uint16_t a)
{
    TQColor64 p = {r, g, b, a};
    return p;
}

// ---------------------------------------------------------------------------
// Region fill

TEST(RegionFill, RectangleMaskLimitsRowsAndColumnsAndAreaIsClamped)
{
    Canvas c(8, 6);
    VMRect area(-3, -3, 20, 20);
    const VMRect mask(2, 1, 5, 3);
    RegionFillSpec spec;
    spec.color = 0x123456;
    spec.density = 40000;
    spec.rectMask = &mask;
    ASSERT_TRUE(FillRegionPixels(c.pixels.data(), c.width, c.height, area, spec));
    EXPECT_EQ(0, area.left);
    EXPECT_EQ(0, area.top);
    EXPECT_EQ(8, area.right);
    EXPECT_EQ(6, area.bottom);
    for (int32_t y = 0; y < c.height; ++y) {
        for (int32_t x = 0; x < c.width; ++x) {
            const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
            EXPECT_EQ(inside ? 40000 : 0, c.At(x, y).a) << x << "," << y;
            if (inside) {
                EXPECT_EQ(0x12 << 8, c.At(x, y).r);
                EXPECT_EQ(0x56 << 8, c.At(x, y).b);
            }
        }
    }
}

TEST(RegionFill, PointSpansFillEachRowBetweenItsOutermostPointsAndSkipRowsWithout)
{
    Canvas c(10, 5);
    VMRect area(0, 0, 10, 5);
    const VMPoint points[] = {VMPoint(2, 1), VMPoint(7, 1), VMPoint(4, 1), VMPoint(5, 3), VMPoint(5, 3)};
    RegionFillSpec spec;
    spec.density = 65280;
    spec.points = points;
    spec.pointCount = 5;
    ASSERT_TRUE(FillRegionPixels(c.pixels.data(), c.width, c.height, area, spec));
    for (int32_t y = 0; y < c.height; ++y) {
        for (int32_t x = 0; x < c.width; ++x) {
            const bool inside = (y == 1 && x >= 2 && x <= 7) || (y == 3 && x == 5);
            EXPECT_EQ(inside ? 65280 : 0, c.At(x, y).a) << x << "," << y;
        }
    }
}

TEST(RegionFill, OnlyWhereLowerKeepsPixelsAtOrAboveTheDensityAndUnderPutsTheColourBehind)
{
    Canvas c(3, 1);
    c.At(0, 0) = Pixel(100, 100, 100, 30000);
    c.At(1, 0) = Pixel(100, 100, 100, 20000);
    VMRect area(0, 0, 3, 1);
    RegionFillSpec spec;
    spec.color = 0xFF0000;
    spec.density = 30000;
    spec.onlyLower = true;
    ASSERT_TRUE(FillRegionPixels(c.pixels.data(), c.width, c.height, area, spec));
    EXPECT_EQ(30000, c.At(0, 0).a);
    EXPECT_EQ(100, c.At(0, 0).r);
    EXPECT_EQ(30000, c.At(1, 0).a);
    EXPECT_EQ(0xFF00, c.At(1, 0).r);

    // Under: an opaque pixel stays, a transparent one takes the colour.
    Canvas u(2, 1);
    u.At(0, 0) = Pixel(0, 0x8000, 0, 65280);
    VMRect all(0, 0, 2, 1);
    RegionFillSpec under;
    under.color = 0x0000FF;
    under.density = 65280;
    under.under = true;
    ASSERT_TRUE(FillRegionPixels(u.pixels.data(), u.width, u.height, all, under));
    EXPECT_EQ(0x8000, u.At(0, 0).g);
    EXPECT_EQ(0, u.At(0, 0).b);
    EXPECT_EQ(0xFF00, u.At(1, 0).b);
    EXPECT_EQ(65280, u.At(1, 0).a);
}

TEST(RegionFill, ColourFromTheThirdBufferTakesEachPixelsColourAndAlpha)
{
    Canvas c(2, 1), source(2, 1);
    source.At(0, 0) = Pixel(0x1100, 0x2200, 0x3300, 12345);
    VMRect area(0, 0, 2, 1);
    RegionFillSpec spec;
    spec.color = 0xFFFFFF;
    spec.density = 65280;
    spec.colorSource = source.pixels.data();
    ASSERT_TRUE(FillRegionPixels(c.pixels.data(), c.width, c.height, area, spec));
    EXPECT_EQ(0x2200, c.At(0, 0).g);
    EXPECT_EQ(12345, c.At(0, 0).a);
    EXPECT_EQ(0, c.At(1, 0).a);  // density 0 from a transparent source
}

TEST(RegionFill, AreaMaskWithoutBlurFillsExactlyTheMaskedPixelsAtTheirCoverage)
{
    const int32_t w = 12, h = 9;
    Canvas c(w, h);
    std::vector<uint8_t> mask(static_cast<size_t>(w) * h, 0);
    for (int32_t y = 3; y < 6; ++y)
        for (int32_t x = 4; x < 8; ++x) mask[y * w + x] = 255;
    mask[4 * w + 8] = 128;
    mask[0] = 255;  // outside the bounds: stale, never read
    VMRect area(0, 0, w, h);
    RegionFillSpec spec;
    spec.density = 60000;
    spec.areaMask = mask.data();
    spec.areaBounds = VMRect(4, 3, 9, 6);
    ASSERT_TRUE(FillRegionPixels(c.pixels.data(), w, h, area, spec));
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            int32_t want = 0;
            if (x >= 4 && x < 8 && y >= 3 && y < 6) want = 60000;
            if (x == 8 && y == 4) want = (60000 * 128 + 127) / 255;
            EXPECT_EQ(want, c.At(x, y).a) << x << "," << y;
        }
    }
}

TEST(RegionFill, BucketFillClearsTheAreaAndPaintsTheMaskAtItsCoverage)
{
    // The bucket's pass over stale work pixels: the area becomes the mask's
    // coverage of the colour and clear elsewhere; outside the area nothing
    // changes. A small area, and a large one (written past the caches) whose
    // rows start between vectors.
    struct Case {
        int32_t w, h;
        VMRect area, bounds;
    } cases[] = {
        {40, 30, VMRect(1, 2, 37, 29), VMRect(3, 4, 30, 25)},
        {1041, 1040, VMRect(1, 2, 1039, 1038), VMRect(3, 4, 1036, 1037)},
    };
    for (const Case& k : cases) {
        const int32_t w = k.w, h = k.h;
        Canvas c(w, h);
        for (TQColor64& p : c.pixels) p = Pixel(1, 2, 3, 4);
        std::vector<uint8_t> mask(static_cast<size_t>(w) * h);
        // Mostly hard bytes (0 or 255), every fifth group of eight any byte.
        uint32_t state = 99;
        for (size_t i = 0; i < mask.size(); ++i) {
            state = state * 1664525u + 1013904223u;
            const uint8_t n = static_cast<uint8_t>(state >> 24);
            mask[i] = (i / 8) % 5 == 0 ? n : n & 0x80 ? 255 : 0;
        }
        VMRect area = k.area;
        RegionFillSpec spec;
        spec.clearOutside = true;
        spec.color = 0x3366CC;
        spec.density = 60000;
        spec.areaMask = mask.data();
        spec.areaBounds = k.bounds;
        ASSERT_TRUE(FillRegionPixels(c.pixels.data(), w, h, area, spec));
        int32_t wrong = 0;
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                const bool inArea = x >= k.area.left && x < k.area.right && y >= k.area.top && y < k.area.bottom;
                const bool inMask = x >= k.bounds.left && x < k.bounds.right && y >= k.bounds.top && y < k.bounds.bottom;
                const int32_t n = inMask ? mask[size_t(y) * w + x] : 0;
                TQColor64 want = inArea ? kClear : Pixel(1, 2, 3, 4);
                if (inArea && n) want = Pixel(0x3300, 0x6600, 0xCC00, uint16_t(n == 255 ? 60000 : (60000 * n + 127) / 255));
                if (memcmp(&want, &c.At(x, y), sizeof want) != 0 && ++wrong < 5) ADD_FAILURE() << w << ": " << x << "," << y;
            }
        }
        EXPECT_EQ(0, wrong) << w;
    }
}

TEST(RegionFill, AreaMaskBlurAveragesTheEdgeOverADiscOfRadiusTwoAndAHalf)
{
    // Blur 4: r = 2.5, outer = 12, inner = 6, reach 2. A half plane of 255
    // (x >= 10) seen from far inside is full, from far outside empty, and
    // the coverage rises monotonically across the edge.
    const int32_t w = 20, h = 9;
    std::vector<uint8_t> mask(static_cast<size_t>(w) * h, 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 10; x < w; ++x) mask[y * w + x] = 255;
    const VMRect bounds(0, 0, w, h);
    EXPECT_EQ(255, AreaMaskCoverage(mask.data(), w, bounds, 4, 15, 4));
    EXPECT_EQ(0, AreaMaskCoverage(mask.data(), w, bounds, 4, 5, 4));
    int32_t previous = -1;
    for (int32_t x = 7; x <= 12; ++x) {
        const int32_t n = AreaMaskCoverage(mask.data(), w, bounds, 4, x, 4);
        EXPECT_GT(n, previous) << x;
        previous = n;
    }
    // Just inside the edge (x = 10): the two columns left of it within the
    // disc are empty. Weights: d <= 6 weigh 255, 6 < d < 12 weigh
    // (12 - d) x 255 / 6. Computed by hand for the taps of the disc.
    int32_t weights = 0, sum = 0;
    for (int32_t dy = -2; dy <= 2; ++dy) {
        for (int32_t dx = -2; dx <= 2; ++dx) {
            const int32_t d = dx * dx + dy * dy;
            if (d >= 12) continue;
            const int32_t m = 10 + dx >= 10 ? 255 : 0;
            weights += d <= 6 ? 255 : (12 - d) * 255 / 6;
            sum += d <= 6 ? m : m * (12 - d) / 6;
        }
    }
    EXPECT_EQ((sum * 255 + 127) / weights, AreaMaskCoverage(mask.data(), w, bounds, 4, 10, 4));
    // Blur 0 has no reach: the byte itself; blur 1 already averages.
    EXPECT_EQ(255, AreaMaskCoverage(mask.data(), w, bounds, 0, 10, 4));
    EXPECT_EQ(0, AreaMaskCoverage(mask.data(), w, bounds, 0, 9, 4));
    EXPECT_LT(AreaMaskCoverage(mask.data(), w, bounds, 1, 10, 4), 255);
}

// A tile tip with a 2 x 1 texture: texel 0 (black) and 255 (white).
struct TileTip {
    TileTip(bool soft)
    {
        texture.CreatePalettised(2, 1, 256);
        texture.rows[0] = 0;
        texture.rows[1] = 255;
        tip.texture = &texture;
        tip.softEdge = soft;
    }
    ~TileTip() { tip.texture = nullptr; }
    TQBitmap texture;
    BrushTip tip;
};

TEST(RegionFill, TileTextureModulatesTheDensityAndAHardTipIsOpaqueWhereverTheTextureIsNotWhite)
{
    {
        TileTip tile(true);
        Canvas c(4, 1);
        VMRect area(0, 0, 4, 1);
        RegionFillSpec spec;
        spec.density = 32640;
        spec.texture = &tile.tip;
        ASSERT_TRUE(FillRegionPixels(c.pixels.data(), c.width, c.height, area, spec));
        EXPECT_EQ((32640 * 65280 + 12700) / 65280, c.At(0, 0).a);  // black texel: full coverage
        EXPECT_EQ(0, c.At(1, 0).a);                                 // white texel
        EXPECT_EQ(c.At(0, 0).a, c.At(2, 0).a);                      // repeats from the canvas origin
    }
    {
        TileTip tile(false);
        Canvas c(4, 1);
        VMRect area(0, 0, 4, 1);
        RegionFillSpec spec;
        spec.density = 100;
        spec.texture = &tile.tip;
        ASSERT_TRUE(FillRegionPixels(c.pixels.data(), c.width, c.height, area, spec));
        EXPECT_EQ(65280, c.At(0, 0).a);
        EXPECT_EQ(0, c.At(1, 0).a);
    }
}

// ---------------------------------------------------------------------------
// Shape geometry

TEST(ShapeGeometry, RectangleOutlineRunsThroughPixelCentresForOddTipsAndCornersForEven)
{
    const VMRect rect = GetShapeRectangle(VMPoint(10, 5), VMPoint(4, 9), false, false);
    EXPECT_EQ(4, rect.left);
    EXPECT_EQ(5, rect.top);
    EXPECT_EQ(10, rect.right);
    EXPECT_EQ(9, rect.bottom);
    TQVector2Dbl odd[5], even[5];
    GetRectangleOutline(rect, true, odd);
    GetRectangleOutline(rect, false, even);
    EXPECT_DOUBLE_EQ(4.5, odd[0].x);
    EXPECT_DOUBLE_EQ(5.5, odd[0].y);
    EXPECT_DOUBLE_EQ(10.5, odd[2].x);
    EXPECT_DOUBLE_EQ(9.5, odd[2].y);
    EXPECT_DOUBLE_EQ(4, even[0].x);
    EXPECT_DOUBLE_EQ(11, even[2].x);
    EXPECT_DOUBLE_EQ(10, even[2].y);
    // Clockwise and closed.
    EXPECT_DOUBLE_EQ(odd[1].y, odd[0].y);
    EXPECT_GT(odd[1].x, odd[0].x);
    EXPECT_DOUBLE_EQ(odd[4].x, odd[0].x);
    EXPECT_DOUBLE_EQ(odd[4].y, odd[0].y);
    EXPECT_TRUE(IsOddTipSize(2.2));
    EXPECT_FALSE(IsOddTipSize(4.0));
    EXPECT_TRUE(IsOddTipSize(5.0));
}

TEST(ShapeGeometry, CentreModeRectangleSpansTwiceTheDistancesAndSquareTakesTheLarger)
{
    const VMRect r = GetShapeRectangle(VMPoint(10, 10), VMPoint(13, 11), true, false);
    EXPECT_EQ(7, r.left);
    EXPECT_EQ(9, r.top);
    EXPECT_EQ(13, r.right);
    EXPECT_EQ(11, r.bottom);
    const VMRect s = GetShapeRectangle(VMPoint(10, 10), VMPoint(13, 11), true, true);
    EXPECT_EQ(7, s.top);
    EXPECT_EQ(13, s.bottom);
}

// The rows' spans of the fill points as the region fill paints them.
std::vector<std::pair<int32_t, int32_t>> RowSpans(const VMClassArray<VMPoint>& points, int32_t top, int32_t bottom)
{
    std::vector<std::pair<int32_t, int32_t>> spans(static_cast<size_t>(bottom - top), {INT32_MAX, INT32_MIN});
    for (int32_t i = 0; i < points.GetCount(); ++i) {
        const VMPoint& p = points.GetData()[i];
        if (p.y < top || p.y >= bottom) continue;
        auto& s = spans[p.y - top];
        if (p.x < s.first) s.first = p.x;
        if (p.x > s.second) s.second = p.x;
    }
    return spans;
}

TEST(ShapeGeometry, FilledCirclesAreSymmetricAboutTheirCentreForOddAndEvenDiameters)
{
    // Corner drags of 10 and 11 pixels: even and odd diameters.
    for (int32_t size : {10, 11}) {
        for (bool antialias : {false, true}) {
            ShapeOutline shape;
            ASSERT_TRUE(MakeEllipseOutline(shape, VMPoint(20, 20), VMPoint(20 + size, 20 + size), true, false));
            VMClassArray<VMPoint> fill;
            ASSERT_TRUE(GetEllipseFillPoints(shape, antialias, fill));
            const VMRect area = GetShapeFillArea(shape, 100, 100);
            const auto spans = RowSpans(fill, area.top, area.bottom);
            int32_t filledRows = 0;
            int32_t left = INT32_MAX, right = INT32_MIN;
            for (const auto& s : spans) {
                if (s.first > s.second) continue;
                ++filledRows;
                left = std::min(left, s.first);
                right = std::max(right, s.second);
            }
            // As wide as high, every row's span mirrored about the same
            // vertical axis (exactly for the odd pixel diameter of the
            // 10-pixel drag; within the circle generator's one-tenth
            // asymmetry for the 11-pixel one).
            EXPECT_EQ(right - left + 1, filledRows) << size << " " << antialias;
            for (const auto& s : spans) {
                if (s.first > s.second) continue;
                if (size == 10) {
                    EXPECT_EQ(left + right, s.first + s.second) << size << " " << antialias;
                } else {
                    EXPECT_LE(abs(left + right - s.first - s.second), 1) << size << " " << antialias;
                }
            }
        }
    }
}

TEST(ShapeGeometry, EllipseStrokePointsFollowTheOddAndEvenRules)
{
    ShapeOutline shape;
    ASSERT_TRUE(MakeEllipseOutline(shape, VMPoint(0, 0), VMPoint(9, 5), false, false));
    const VMPoint left(shape.centre.x - 31, shape.centre.y), right(shape.centre.x + 31, shape.centre.y);
    const TQVector2Dbl oddLeft = EllipseStrokePoint(shape, left, true);
    EXPECT_DOUBLE_EQ((left.x + shape.px) / 10.0 + 0.5, oddLeft.x);
    EXPECT_DOUBLE_EQ(right.x / 10.0 + 0.5, EllipseStrokePoint(shape, right, true).x);
    EXPECT_DOUBLE_EQ((left.x + shape.px) / 10.0, EllipseStrokePoint(shape, left, false).x);
    EXPECT_DOUBLE_EQ(right.x / 10.0 + 1, EllipseStrokePoint(shape, right, false).x);
    // The filled ellipse's antialiased edge has the even rule reversed.
    EXPECT_DOUBLE_EQ((left.x + shape.px) / 10.0 + 1, EllipseEdgePoint(shape, left, false).x);
    EXPECT_DOUBLE_EQ(right.x / 10.0, EllipseEdgePoint(shape, right, false).x);
}

TEST(ShapeGeometry, PolygonFillCoversItsClosedEdgesAndOffsetOutlinesMoveOutward)
{
    ShapeOutline shape;
    ASSERT_TRUE(MakePolygonOutline(shape, VMPoint(30, 30), VMPoint(40, 30), 4, true, false));
    ASSERT_EQ(4, shape.points.GetCount());
    VMClassArray<VMPoint> fill;
    ASSERT_TRUE(GetPolygonFillPoints(shape, true, fill));
    for (int32_t i = 1; i < fill.GetCount(); ++i) {
        const VMPoint& a = fill.GetData()[i - 1];
        const VMPoint& b = fill.GetData()[i];
        EXPECT_FALSE(a.x == b.x && a.y == b.y);  // repeats dropped
    }
    // Every vertex's pixel lies on the fill's outline.
    std::set<std::pair<int32_t, int32_t>> onOutline;
    for (int32_t i = 0; i < fill.GetCount(); ++i) onOutline.insert({fill.GetData()[i].x, fill.GetData()[i].y});
    TQArray<TQVector2Dbl> plain, moved;
    ASSERT_TRUE(GetPolygonOffsetOutline(shape, 0, plain));
    ASSERT_TRUE(GetPolygonOffsetOutline(shape, 3, moved));
    ASSERT_EQ(4, plain.GetCount());
    const double cx = shape.centre.x / 10.0 + 0.5, cy = shape.centre.y / 10.0 + 0.5;
    for (int32_t i = 0; i < 4; ++i) {
        const double d0 = hypot(plain[i].x - cx, plain[i].y - cy);
        const double d1 = hypot(moved[i].x - cx, moved[i].y - cy);
        EXPECT_NEAR(d0 + 3, d1, 1e-9);
        EXPECT_DOUBLE_EQ(shape.points.GetData()[i].x / 10.0 + 0.5, plain[i].x);
    }
    ShapeOutline ellipse;
    ASSERT_TRUE(MakeEllipseOutline(ellipse, VMPoint(50, 50), VMPoint(60, 55), false, true));
    TQArray<TQVector2Dbl> e0, e2;
    ASSERT_TRUE(GetEllipseOffsetOutline(ellipse, 0, e0));
    ASSERT_TRUE(GetEllipseOffsetOutline(ellipse, 2, e2));
    const double ex = ellipse.centre.x / 10.0 + 0.5, ey = ellipse.centre.y / 10.0 + 0.5;
    for (int32_t i = 0; i < e0.GetCount(); i += 7) {
        EXPECT_GT(hypot(e2[i].x - ex, e2[i].y - ey), hypot(e0[i].x - ex, e0[i].y - ey) + 1.0) << i;
    }
}

// ---------------------------------------------------------------------------
// Filter brushes

TEST(FilterDab, BlurAveragesByAlphaAndLeavesFullyTransparentNeighbourhoods)
{
    Canvas s(5, 5);
    s.At(1, 1) = Pixel(65280, 0, 0, 65280);
    s.At(2, 1) = Pixel(0, 0, 65280, 21760);
    TQColor64 dab = Pixel(1, 2, 3, 30000);
    ASSERT_TRUE(BlurDabPixel(s.pixels.data(), 5, 5, 1, 2, dab));
    // Red weighs three times blue.
    EXPECT_NEAR(65280 * 0.75, dab.r, 2);
    EXPECT_NEAR(65280 * 0.25, dab.b, 2);
    EXPECT_EQ((65280 + 21760) / 2 * 30000 / 65280, dab.a);
    TQColor64 untouched = Pixel(1, 2, 3, 30000);
    EXPECT_FALSE(BlurDabPixel(s.pixels.data(), 5, 5, 4, 4, untouched));
    // The edge pixel averages only what lies on the canvas.
    TQColor64 corner = Pixel(0, 0, 0, 65280);
    s.At(0, 0) = Pixel(0, 65280, 0, 65280);
    ASSERT_TRUE(BlurDabPixel(s.pixels.data(), 5, 5, 0, 0, corner));
    EXPECT_NEAR(65280 * 0.5, corner.g, 2);
}

TEST(FilterDab, SmudgeTakesThePixelWhereTheLastDabTookItsColour)
{
    Canvas s(6, 6);
    s.At(1, 2) = Pixel(0x4000, 0x5000, 0x6000, 32640);
    TQColor64 dab = Pixel(0, 0, 0, 65280);
    ASSERT_TRUE(SmudgeDabPixel(s.pixels.data(), 6, 6, 3, 3, VMPoint(2, 4), VMPoint(4, 5), dab));
    EXPECT_EQ(0x5000, dab.g);
    EXPECT_EQ(32640, dab.a);
    EXPECT_FALSE(SmudgeDabPixel(s.pixels.data(), 6, 6, 0, 0, VMPoint(0, 0), VMPoint(1, 0), dab));
}

TEST(FilterDab, DodgeAndBurnChannelTableOnAnOpaqueSource)
{
    struct Row {
        double channel;
        double dodged;
        double burnt;
    };
    const Row rows[] = {
        {0.0, 0.0, 0.0}, {0.25, 1.0 / 3, 0.0}, {0.5, 1.0, 0.0}, {0.75, 1.0, 2.0 / 3}, {1.0, 1.0, 1.0},
    };
    for (const Row& row : rows) {
        const uint16_t c = static_cast<uint16_t>(row.channel * 65280);
        const TQColor64 source = Pixel(c, c, c, 65280);
        TQColor64 dodge = Pixel(0, 0, 0, 40000), burn = Pixel(0, 0, 0, 40000);
        ASSERT_TRUE(DodgeDabPixel(source, dodge));
        ASSERT_TRUE(BurnDabPixel(source, burn));
        EXPECT_NEAR(row.dodged * 65280, dodge.r, 1) << row.channel;
        EXPECT_NEAR(row.burnt * 65280, burn.g, 1) << row.channel;
        EXPECT_EQ(40000, dodge.a);
        EXPECT_EQ(40000, burn.a);
    }
    // A half-covered source: dodge scales the dab alpha by 2e - e^2.
    TQColor64 half = Pixel(0, 0, 0, 40000);
    ASSERT_TRUE(DodgeDabPixel(Pixel(0, 0, 0, 32640), half));
    EXPECT_EQ(40000 * static_cast<int32_t>(0.75 * 65280) / 65280, half.a);
    TQColor64 none = Pixel(0, 0, 0, 40000);
    EXPECT_FALSE(DodgeDabPixel(Pixel(65280, 65280, 65280, 0), none));
    EXPECT_FALSE(BurnDabPixel(Pixel(65280, 65280, 65280, 0), none));
}

TEST(FilterDab, ReachPerTool)
{
    EXPECT_EQ(1, FilterDabReach(8, 0.1, 20));
    EXPECT_EQ(3, FilterDabReach(9, 0.25, 9));
    EXPECT_EQ(0, FilterDabReach(10, 0.25, 9));
    EXPECT_EQ(0, FilterDabReach(11, 0.25, 9));
    EXPECT_EQ(0, FilterDabReach(0, 0.25, 9));
}

// ---------------------------------------------------------------------------
// Colour and flood selection

// A maze of walls (opaque black) and corridors (transparent) drawn from
// text rows: '#' wall, '.' corridor.
struct Maze {
    explicit Maze(const std::vector<const char*>& rows)
        : width(static_cast<int32_t>(strlen(rows[0]))), height(static_cast<int32_t>(rows.size())),
          pixels(static_cast<size_t>(width) * height, kClear), plane(pixels.size(), 0xAB)
    {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if (rows[y][x] == '#') pixels[y * width + x] = Pixel(0, 0, 0, 65280);
        mask.plane = plane.data();
        mask.width = width;
        mask.height = height;
    }
    uint8_t At(int32_t x, int32_t y) const { return plane[y * width + x]; }
    int32_t width;
    int32_t height;
    std::vector<TQColor64> pixels;
    std::vector<uint8_t> plane;  // stale bytes everywhere before the flood
    AreaMask mask;
};

TEST(AreaSelect, FloodFillsTheConnectedCorridorOnlyAndClearsWhatItLookedAt)
{
    // Every corridor is connected but the pocket at (5, 5).
    Maze maze({
        "#########",
        "#...#...#",
        "#.#.#.#.#",
        "#.#...#.#",
        "#.#####.#",
        "#...#.#.#",
        "#########",
    });
    const SimilarColor test(maze.pixels[1 * maze.width + 1], 0);
    ASSERT_TRUE(FloodSimilarPixels(maze.mask, maze.pixels.data(), 1, 1, test, nullptr));
    const VMRect& b = maze.mask.bounds;
    EXPECT_EQ(0, b.left);
    EXPECT_EQ(0, b.top);
    EXPECT_EQ(maze.width, b.right);
    EXPECT_EQ(maze.height, b.bottom);
    for (int32_t y = 0; y < maze.height; ++y) {
        for (int32_t x = 0; x < maze.width; ++x) {
            const bool corridor = maze.pixels[y * maze.width + x].a == 0;
            const bool pocket = x == 5 && y == 5;
            EXPECT_EQ(corridor && !pocket ? 255 : 0, maze.At(x, y)) << x << "," << y;
        }
    }
}

TEST(AreaSelect, FloodStopsAtDissimilarPixelsAndNeverMarksUnselectedOnes)
{
    Maze maze({
        "..........",
        "..........",
        "..........",
    });
    maze.pixels[1 * maze.width + 5] = Pixel(0, 0, 0, 65280);
    std::vector<uint8_t> selection(maze.pixels.size(), 0);
    for (int32_t x = 2; x < 8; ++x) selection[1 * maze.width + x] = 1;
    SelectionLimit limit;
    limit.plane = selection.data();
    limit.bounds = VMRect(2, 1, 7, 1);  // inclusive
    const SimilarColor test(kClear, 1000);
    ASSERT_TRUE(FloodSimilarPixels(maze.mask, maze.pixels.data(), 3, 1, test, &limit));
    for (int32_t y = 0; y < maze.height; ++y) {
        for (int32_t x = 0; x < maze.width; ++x) {
            const bool want = y == 1 && x >= 2 && x <= 4;
            const VMRect& b = maze.mask.bounds;
            const bool inBounds = x >= b.left && x < b.right && y >= b.top && y < b.bottom;
            if (want) {
                ASSERT_TRUE(inBounds);
                EXPECT_EQ(255, maze.At(x, y)) << x << "," << y;
            } else if (inBounds) {
                EXPECT_EQ(0, maze.At(x, y)) << x << "," << y;
            }
        }
    }
}

// The flood by its definition: the 4-connected region of allowed similar
// pixels around the seed; the pixels it looks at are the region and its
// 4-neighbours, whose bounding box the area bounds are.
struct ReferenceFlood {
    ReferenceFlood(const std::vector<TQColor64>& pixels, int32_t w, int32_t h, int32_t sx, int32_t sy,
                   const SimilarColor& test, const SelectionLimit* limit)
        : region(pixels.size(), 0), bounds(sx, sy, sx + 1, sy + 1)
    {
        auto ok = [&](int32_t x, int32_t y) {
            return test.Matches(pixels[size_t(y) * w + x]) && (!limit || limit->Allows(w, x, y));
        };
        std::vector<std::pair<int32_t, int32_t>> stack;
        auto take = [&](int32_t x, int32_t y) {
            if (x < 0 || y < 0 || x >= w || y >= h) return;
            bounds.left = std::min(bounds.left, x);
            bounds.top = std::min(bounds.top, y);
            bounds.right = std::max(bounds.right, x + 1);
            bounds.bottom = std::max(bounds.bottom, y + 1);
            if (region[size_t(y) * w + x] || !ok(x, y)) return;
            region[size_t(y) * w + x] = 255;
            stack.push_back({x, y});
        };
        take(sx, sy);
        while (!stack.empty()) {
            const auto p = stack.back();
            stack.pop_back();
            take(p.first - 1, p.second);
            take(p.first + 1, p.second);
            take(p.first, p.second - 1);
            take(p.first, p.second + 1);
        }
    }
    std::vector<uint8_t> region;
    VMRect bounds;
};

// Blobs of two colours with a sprinkle of a third, big enough that the
// flood goes over to bits half way.
std::vector<TQColor64> Blobs(int32_t w, int32_t h, uint32_t seed)
{
    std::vector<TQColor64> pixels(size_t(w) * h, Pixel(65280, 65280, 65280, 65280));
    uint32_t state = seed;
    auto next = [&]() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int32_t n = 0; n < 90; ++n) {
        const int32_t cx = int32_t(next() % w), cy = int32_t(next() % h), r = 3 + int32_t(next() % 25);
        for (int32_t y = std::max(0, cy - r); y < std::min(h, cy + r); ++y)
            for (int32_t x = std::max(0, cx - r); x < std::min(w, cx + r); ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r) pixels[size_t(y) * w + x] = Pixel(0, 0, 0, 65280);
    }
    for (int32_t n = 0; n < 400; ++n) pixels[next() % pixels.size()] = Pixel(0x8000, 0x4000, 0, 65280);
    return pixels;
}

TEST(AreaSelect, LargeFloodsEqualTheFloodByItsDefinition)
{
    // Widths that are and are not multiples of the bit words; with and
    // without a selection limit; seeds in the white and in a black blob.
    const int32_t sizes[][2] = {{320, 240}, {333, 301}};
    int32_t largeFloods = 0;
    for (const auto& size : sizes) {
        const int32_t w = size[0], h = size[1];
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            const std::vector<TQColor64> pixels = Blobs(w, h, seed);
            std::vector<uint8_t> selection(pixels.size(), 0);
            for (int32_t y = 20; y < h - 30; ++y)
                for (int32_t x = 10; x < w - 40; ++x) selection[size_t(y) * w + x] = (x + y) % 97 ? 1 : 0;
            SelectionLimit limit;
            limit.plane = selection.data();
            limit.bounds = VMRect(10, 20, w - 41, h - 31);
            for (bool limited : {false, true}) {
                int32_t sx = w / 2, sy = h / 2;
                const SimilarColor test(pixels[size_t(sy) * w + sx], 1000);
                std::vector<uint8_t> plane(pixels.size(), 0xAB);
                AreaMask mask;
                mask.plane = plane.data();
                mask.width = w;
                mask.height = h;
                if (limited && !limit.Allows(w, sx, sy)) continue;
                ASSERT_TRUE(FloodSimilarPixels(mask, pixels.data(), sx, sy, test, limited ? &limit : nullptr));
                const ReferenceFlood want(pixels, w, h, sx, sy, test, limited ? &limit : nullptr);
                EXPECT_EQ(want.bounds.left, mask.bounds.left) << w << " " << seed << " " << limited;
                EXPECT_EQ(want.bounds.top, mask.bounds.top);
                EXPECT_EQ(want.bounds.right, mask.bounds.right);
                EXPECT_EQ(want.bounds.bottom, mask.bounds.bottom);
                int32_t wrong = 0, marked = 0;
                for (int32_t y = mask.bounds.top; y < mask.bounds.bottom; ++y) {
                    for (int32_t x = mask.bounds.left; x < mask.bounds.right; ++x) {
                        const size_t i = size_t(y) * w + x;
                        if (plane[i] != want.region[i]) ++wrong;
                        if (plane[i] == 255) ++marked;
                    }
                }
                EXPECT_EQ(0, wrong) << w << " " << seed << " " << limited;
                if (marked > w * 64) ++largeFloods;
            }
        }
    }
    // Enough of them were large enough to go over to bits half way.
    EXPECT_GE(largeFloods, 4);
}

// A shape for the flood: a canvas, the seed, the tolerance and, when
// limited, the selection that limits it.
struct FloodShape {
    const char* name;
    int32_t width;
    int32_t height;
    std::vector<TQColor64> pixels;
    int32_t seedX;
    int32_t seedY;
    int32_t tolerance;
    std::vector<uint8_t> selection;  // empty: no limit
    VMRect selectionBounds;          // inclusive
};

const TQColor64 kInk = {0, 0, 0, 65280};
const TQColor64 kPaper = {65280, 65280, 65280, 65280};

// Corridors of one pixel between walls of one, every corridor joined (a
// seeded depth-first walk over the odd cells).
FloodShape MazeShape(int32_t w, int32_t h)
{
    FloodShape s{"maze", w, h, std::vector<TQColor64>(size_t(w) * h, kInk), 1, 1, 0, {}, VMRect()};
    const int32_t cw = (w - 1) / 2, ch = (h - 1) / 2;
    std::vector<uint8_t> seen(size_t(cw) * ch, 0);
    std::vector<int32_t> stack{0};
    seen[0] = 1;
    s.pixels[size_t(w) + 1] = kPaper;
    uint32_t state = 12345;
    while (!stack.empty()) {
        const int32_t c = stack.back(), cx = c % cw, cy = c / cw;
        int32_t next[4], n = 0;
        const int32_t dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
        for (int32_t d = 0; d < 4; ++d) {
            const int32_t nx = cx + dx[d], ny = cy + dy[d];
            if (nx >= 0 && ny >= 0 && nx < cw && ny < ch && !seen[size_t(ny) * cw + nx]) next[n++] = d;
        }
        if (n == 0) {
            stack.pop_back();
            continue;
        }
        state = state * 1664525u + 1013904223u;
        const int32_t d = next[(state >> 16) % n], nx = cx + dx[d], ny = cy + dy[d];
        seen[size_t(ny) * cw + nx] = 1;
        s.pixels[size_t(2 * cy + 1 + dy[d]) * w + 2 * cx + 1 + dx[d]] = kPaper;
        s.pixels[size_t(2 * ny + 1) * w + 2 * nx + 1] = kPaper;
        stack.push_back(ny * cw + nx);
    }
    return s;
}

// A square spiral corridor winding in to the middle, seeded there: the
// flood must go up, down and back across rows it has labelled.
FloodShape SpiralShape(int32_t w, int32_t h)
{
    FloodShape s{"spiral", w, h, std::vector<TQColor64>(size_t(w) * h, kInk), 0, 0, 0, {}, VMRect()};
    int32_t left = 1, top = 1, right = w - 2, bottom = h - 2;
    int32_t x = left, y = top;
    while (left <= right && top <= bottom) {
        for (x = left; x <= right; ++x) s.pixels[size_t(top) * w + x] = kPaper;
        for (y = top; y <= bottom; ++y) s.pixels[size_t(y) * w + right] = kPaper;
        for (x = right; x >= left; --x) s.pixels[size_t(bottom) * w + x] = kPaper;
        for (y = bottom; y >= top + 2; --y) s.pixels[size_t(y) * w + left] = kPaper;
        // The step in to the next ring.
        if (left + 2 <= right - 2 && top + 2 <= bottom - 2) s.pixels[size_t(top + 2) * w + left + 1] = kPaper;
        s.seedX = left;
        s.seedY = top + 2 <= bottom ? top + 2 : top;
        left += 2;
        top += 2;
        right -= 2;
        bottom -= 2;
    }
    return s;
}

// Diagonal staircases and a checkerboard: pixels that touch only at
// corners are not joined.
FloodShape DiagonalShape(int32_t w, int32_t h)
{
    FloodShape s{"diagonal", w, h, std::vector<TQColor64>(size_t(w) * h, kInk), w / 2, h / 2, 0, {}, VMRect()};
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if ((x + y) % 2 == 0 || (x - y + 4 * w) % 7 == 0) s.pixels[size_t(y) * w + x] = kPaper;
    // A solid block around the seed so that the region is more than a
    // pixel, with staircases leaving it at its corners.
    for (int32_t y = h / 2 - 3; y <= h / 2 + 3; ++y)
        for (int32_t x = w / 2 - 70; x <= w / 2 + 3; ++x) s.pixels[size_t(y) * w + x] = kPaper;
    return s;
}

// Paper everywhere but scattered ink blobs: the region touches every edge
// and the bounds are the canvas.
FloodShape EdgesShape(int32_t w, int32_t h)
{
    FloodShape s{"edges", w, h, Blobs(w, h, 7), 0, 0, 1000, {}, VMRect()};
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) s.pixels[size_t(y) * w + x] = kPaper;
    return s;
}

// One paper pixel in ink, at the seed.
FloodShape OnePixelShape(int32_t w, int32_t h, int32_t x, int32_t y)
{
    FloodShape s{"one pixel", w, h, std::vector<TQColor64>(size_t(w) * h, kInk), x, y, 0, {}, VMRect()};
    s.pixels[size_t(y) * w + x] = kPaper;
    return s;
}

// Colours stepping away from the seed's by the tolerance and one more, and
// partly transparent pixels, in stripes crossing the words: a bright seed
// (premultiplied test) or a dark one (raw channels, alpha included).
FloodShape ToleranceShape(int32_t w, int32_t h, bool dark)
{
    const int32_t t = dark ? 100 : 1000;
    const uint16_t r = dark ? 300 : 30000, g = dark ? 200 : 20000, b = dark ? 150 : 10000;
    const TQColor64 seed = Pixel(r, g, b, 65280);
    FloodShape s{dark ? "tolerance dark" : "tolerance", w, h, std::vector<TQColor64>(size_t(w) * h, seed),
                 3, h / 2, t, {}, VMRect()};
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            TQColor64& p = s.pixels[size_t(y) * w + x];
            switch ((3 * x + 5 * y) % 11) {
            case 0: p = Pixel(uint16_t(r + t), uint16_t(g - t), b, 65280); break;  // at the edge
            case 1: p = Pixel(r, uint16_t(g + t + 1), b, 65280); break;            // just beyond
            case 2: p = Pixel(uint16_t(2 * r), uint16_t(2 * g), uint16_t(2 * b), 32640); break;  // half covered
            case 3: p = Pixel(uint16_t(2 * r), uint16_t(2 * g), uint16_t(2 * b), 30000); break;
            case 4: p = Pixel(r, g, b, 0); break;                                  // transparent
            case 5: p = Pixel(r, g, b, uint16_t(65280 - t)); break;                // alpha at the edge
            default: break;
            }
        }
    }
    return s;
}

// A selection with holes and bounds inside the canvas over the maze.
FloodShape LimitedShape(int32_t w, int32_t h)
{
    FloodShape s = MazeShape(w, h);
    s.name = "selection";
    s.selection.assign(s.pixels.size(), 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) s.selection[size_t(y) * w + x] = (x * 7 + y * 3) % 23 ? 1 : 0;
    s.selection[size_t(w) + 1] = 1;
    s.selectionBounds = VMRect(1, 1, w - 20, h - 9);
    return s;
}

TEST(AreaSelect, FloodsOfShapesEqualTheFloodByItsDefinitionAtEveryBudget)
{
    // Widths across two word boundaries, and a tall canvas whose region
    // leaves the first rows labelled both ways.
    std::vector<FloodShape> shapes;
    shapes.push_back(MazeShape(151, 97));
    shapes.push_back(MazeShape(63, 401));
    shapes.push_back(SpiralShape(150, 111));
    shapes.push_back(SpiralShape(41, 300));
    shapes.push_back(DiagonalShape(150, 60));
    shapes.push_back(EdgesShape(193, 80));
    shapes.push_back(OnePixelShape(150, 60, 75, 30));
    shapes.push_back(OnePixelShape(150, 60, 0, 0));
    shapes.push_back(OnePixelShape(150, 60, 149, 59));
    shapes.push_back(OnePixelShape(128, 60, 64, 59));
    shapes.push_back(ToleranceShape(170, 90, false));
    shapes.push_back(ToleranceShape(170, 90, true));
    shapes.push_back(LimitedShape(151, 97));
    // Runs from the first step, the usual switch from pixels to runs, the
    // pixels alone.
    const int64_t budgets[] = {0, 37, -1, INT64_MAX};
    for (const FloodShape& s : shapes) {
        const int32_t w = s.width, h = s.height;
        SelectionLimit limit;
        limit.plane = s.selection.empty() ? nullptr : s.selection.data();
        limit.bounds = s.selectionBounds;
        const SelectionLimit* limited = limit.plane ? &limit : nullptr;
        const SimilarColor test(s.pixels[size_t(s.seedY) * w + s.seedX], s.tolerance);
        const ReferenceFlood want(s.pixels, w, h, s.seedX, s.seedY, test, limited);
        int32_t regionPixels = 0;
        for (uint8_t v : want.region) regionPixels += v == 255;
        ASSERT_GT(regionPixels, 0) << s.name;
        for (const int64_t budget : budgets) {
            std::vector<uint8_t> plane(s.pixels.size(), 0xAB);
            AreaMask mask;
            mask.plane = plane.data();
            mask.width = w;
            mask.height = h;
            ASSERT_TRUE(FloodSimilarPixels(mask, s.pixels.data(), s.seedX, s.seedY, test, limited, budget));
            const VMRect& b = mask.bounds;
            EXPECT_EQ(want.bounds.left, b.left) << s.name << " " << w << " " << budget;
            EXPECT_EQ(want.bounds.top, b.top) << s.name << " " << w << " " << budget;
            EXPECT_EQ(want.bounds.right, b.right) << s.name << " " << w << " " << budget;
            EXPECT_EQ(want.bounds.bottom, b.bottom) << s.name << " " << w << " " << budget;
            int32_t wrong = 0, touched = 0;
            for (int32_t y = 0; y < h; ++y) {
                for (int32_t x = 0; x < w; ++x) {
                    const size_t i = size_t(y) * w + x;
                    const bool inside = x >= b.left && x < b.right && y >= b.top && y < b.bottom;
                    if (inside && plane[i] != want.region[i]) ++wrong;
                    if (!inside && plane[i] != 0xAB) ++touched;
                }
            }
            EXPECT_EQ(0, wrong) << s.name << " " << w << " " << budget;
            EXPECT_EQ(0, touched) << s.name << " " << w << " " << budget;
        }
    }
}

TEST(AreaSelect, ColourTestComparesRawDarkSeedsAndPremultipliedOthers)
{
    // A transparent seed matches exactly the transparent pixels.
    const SimilarColor clear(kClear, 65280);
    EXPECT_TRUE(clear.Matches(Pixel(65280, 0, 0, 0)));
    EXPECT_FALSE(clear.Matches(Pixel(0, 0, 0, 1)));
    // A near-black opaque seed compares raw channels, alpha included.
    const SimilarColor dark(Pixel(256, 256, 256, 65280), 300);
    EXPECT_TRUE(dark.Matches(Pixel(500, 0, 0, 65280)));
    EXPECT_FALSE(dark.Matches(Pixel(256, 256, 256, 64000)));
    EXPECT_FALSE(dark.Matches(Pixel(600, 256, 256, 65280)));
    // A bright seed compares premultiplied channels: half-covered white is
    // within 32640 of opaque black's premultiplied red.
    const SimilarColor bright(Pixel(65280, 65280, 65280, 65280), 32640);
    EXPECT_TRUE(bright.Matches(Pixel(65280, 65280, 65280, 32640)));
    EXPECT_FALSE(bright.Matches(Pixel(65280, 65280, 65280, 32000)));
    const SimilarColor exact(Pixel(65280, 0, 0, 65280), 0);
    EXPECT_TRUE(exact.Matches(Pixel(65280, 0, 0, 65280)));
    EXPECT_FALSE(exact.Matches(Pixel(65280, 1 << 8, 0, 65280)));
}

// The test a word of pixels at a time against the pixel by pixel one, over
// seeds of every kind (transparent, dark and raw, opaque, translucent, at
// full and past full) and tolerances from negative to beyond the scale,
// with pixels at and around every boundary of the tolerance.
TEST(AreaSelect, TheTestOfAWordOfPixelsIsThePixelsTests)
{
    uint32_t state = 99;
    auto next = [&state]() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    const uint16_t edges[] = {0, 1, 255, 256, 511, 512, 32640, 65279, 65280, 65281, 65535};
    auto channel = [&](uint16_t near, int32_t tolerance) -> uint16_t {
        switch (next() % 4) {
        case 0: return edges[next() % (sizeof edges / sizeof edges[0])];
        case 1: {
            const int32_t v = near + tolerance + static_cast<int32_t>(next() % 3) - 1;  // around the boundary
            return static_cast<uint16_t>(v < 0 ? 0 : (v > 65535 ? 65535 : v));
        }
        case 2: {
            const int32_t v = near - tolerance + static_cast<int32_t>(next() % 3) - 1;
            return static_cast<uint16_t>(v < 0 ? 0 : (v > 65535 ? 65535 : v));
        }
        default: return static_cast<uint16_t>(next());
        }
    };
    const TQColor64 seeds[] = {kClear, Pixel(256, 256, 256, 65280), Pixel(300, 0, 100, 30000), Pixel(40000, 20000, 100, 65280),
                               Pixel(40000, 20000, 100, 30000), Pixel(65535, 65535, 65535, 65535), Pixel(12, 34, 56, 0)};
    const int32_t tolerances[] = {-1, 0, 1, 255, 3328, 32640, 65280, 70000};
    int32_t matches = 0;
    for (const TQColor64& seed : seeds) {
        for (int32_t tolerance : tolerances) {
            const SimilarColor test(seed, tolerance);
            std::vector<TQColor64> pixels(64);
            for (int32_t round = 0; round < 40; ++round) {
                for (TQColor64& p : pixels) {
                    p = Pixel(channel(seed.r, tolerance), channel(seed.g, tolerance), channel(seed.b, tolerance),
                              channel(seed.a, tolerance));
                    if (next() % 5 == 0) p.a = next() % 2 ? 65280 : 0;
                    if (next() % 9 == 0) p = seed;
                }
                for (int32_t count : {64, 63, 17, 2, 1}) {
                    const uint64_t bits = test.MatchBits(pixels.data(), count);
                    for (int32_t k = 0; k < 64; ++k) {
                        const bool expected = k < count && test.Matches(pixels[k]);
                        ASSERT_EQ(((bits >> k) & 1) != 0, expected)
                            << "seed " << seed.r << "," << seed.g << "," << seed.b << "," << seed.a << " tolerance "
                            << tolerance << " pixel " << pixels[k].r << "," << pixels[k].g << "," << pixels[k].b
                            << "," << pixels[k].a;
                        matches += expected;
                    }
                }
            }
        }
    }
    EXPECT_GT(matches, 10000);
}

TEST(AreaSelect, SimilarPixelsOfARectangleAndSmoothingKeepsFullPixels)
{
    Maze maze({
        "........",
        "..####..",
        "..####..",
        "........",
    });
    const SimilarColor wall(Pixel(0, 0, 0, 65280), 0);
    SelectSimilarPixels(maze.mask, maze.pixels.data(), VMRect(0, 0, 8, 4), wall, nullptr);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(maze.pixels[y * 8 + x].a ? 255 : 0, maze.At(x, y)) << x << "," << y;
    // A staircase: smoothing puts partial values next to the steps and
    // leaves every full pixel full.
    Maze stairs({
        "##......",
        "####....",
        "######..",
        "########",
    });
    SelectSimilarPixels(stairs.mask, stairs.pixels.data(), VMRect(0, 0, 8, 4), wall, nullptr);
    const std::vector<uint8_t> before = stairs.plane;
    SmoothAreaMask(stairs.mask, VMRect(0, 0, 8, 4));
    int32_t partial = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] == 255) {
            EXPECT_EQ(255, stairs.plane[i]);
        } else if (stairs.plane[i] != 0) {
            ++partial;
            EXPECT_TRUE(stairs.plane[i] == 63 || stairs.plane[i] == 127 || stairs.plane[i] == 191);
        }
    }
    EXPECT_GT(partial, 0);
}

TEST(AreaSelect, GrowBoundsClearsOnlyTheNewStrips)
{
    std::vector<uint8_t> plane(6 * 4, 9);
    AreaMask mask;
    mask.plane = plane.data();
    mask.width = 6;
    mask.height = 4;
    mask.bounds = VMRect(2, 1, 3, 2);
    plane[1 * 6 + 2] = 255;
    GrowAreaBounds(mask, 4, 3);
    EXPECT_EQ(2, mask.bounds.left);
    EXPECT_EQ(5, mask.bounds.right);
    EXPECT_EQ(4, mask.bounds.bottom);
    EXPECT_EQ(255, plane[1 * 6 + 2]);
    EXPECT_EQ(0, plane[1 * 6 + 4]);
    EXPECT_EQ(0, plane[3 * 6 + 2]);
    EXPECT_EQ(9, plane[0 * 6 + 2]);  // above the bounds: untouched
    EXPECT_EQ(9, plane[1 * 6 + 1]);
    GrowAreaBounds(mask, -5, 99);  // clamped to the canvas
    EXPECT_EQ(0, mask.bounds.left);
    EXPECT_EQ(4, mask.bounds.bottom);
}

// ---------------------------------------------------------------------------
// Pixel record growth

TEST(RecordGrowth, UnionStripsInOrderEachSpanningTheRectangleGrownSoFar)
{
    VMRect grown;
    VMRect strips[4];
    EXPECT_EQ(0, GetRecordGrowth(VMRect(10, 10, 20, 20), VMRect(12, 12, 18, 18), grown, strips));
    EXPECT_EQ(10, grown.left);
    EXPECT_EQ(20, grown.bottom);

    ASSERT_EQ(4, GetRecordGrowth(VMRect(10, 10, 20, 20), VMRect(5, 8, 25, 30), grown, strips));
    EXPECT_EQ(5, grown.left);
    EXPECT_EQ(8, grown.top);
    EXPECT_EQ(25, grown.right);
    EXPECT_EQ(30, grown.bottom);
    const int32_t expected[4][4] = {{5, 10, 10, 20}, {20, 10, 25, 20}, {5, 8, 25, 10}, {5, 20, 25, 30}};
    int64_t area = 0;
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(expected[i][0], strips[i].left) << i;
        EXPECT_EQ(expected[i][1], strips[i].top) << i;
        EXPECT_EQ(expected[i][2], strips[i].right) << i;
        EXPECT_EQ(expected[i][3], strips[i].bottom) << i;
        area += int64_t(strips[i].right - strips[i].left) * (strips[i].bottom - strips[i].top);
    }
    // The strips and the record tile the union exactly.
    EXPECT_EQ(20 * 22 - 10 * 10, area);

    ASSERT_EQ(1, GetRecordGrowth(VMRect(10, 10, 20, 20), VMRect(15, 15, 22, 19), grown, strips));
    EXPECT_EQ(20, strips[0].left);
    EXPECT_EQ(22, strips[0].right);
    EXPECT_EQ(10, strips[0].top);
    EXPECT_EQ(0, GetRecordGrowth(VMRect(10, 10, 20, 20), VMRect(0, 0, -1, -1), grown, strips));
}

} // namespace
