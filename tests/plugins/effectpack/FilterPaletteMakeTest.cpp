// The palette making filter: the strip across the top of the image (its
// rows, its columns per colour, its order from dark to bright), the
// content put over white, and the palette sizes it refuses.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "plugins/effectpack/PaletteMakeFilterProcess.h"
#include "tests/plugins/effectpack/FilterTestSupport.h"
#include "win32/TQColorHsv.h"

namespace {

using effectpack::FilterRect;
using effectpack::TQHSVColor;
using filtertest::Image;
using filtertest::Same;

struct PaletteRun {
    Image output;
    int32_t rect[4] = {0, 0, -1, -1};
    int32_t asNew = 0;
    bool result = false;
};

PaletteRun MakePalette(const Image& source, const FilterRect* s, int32_t size)
{
    effectpack::PaletteMakeFilterProcess job;
    job.imageWidth = source.width;
    job.imageHeight = source.height;
    job.SetSetting(0, size);
    PaletteRun run;
    run.output = Image(source.width, source.height);
    const int32_t bounds[4] = {s ? s->left : 0, s ? s->top : 0, s ? s->right : 0, s ? s->bottom : 0};
    int32_t index = 7;
    run.result = job.Execute(run.output.px.data(), run.rect, source.px.data(), s ? bounds : nullptr, nullptr,
                             &run.asNew, &index);
    EXPECT_EQ(7, index);
    return run;
}

// The 16-bit pixel of a colour 0xFFRRGGBB after the integer HSV round trip.
TQColor64 StripColour(uint32_t rgb)
{
    const uint32_t hsv = RGBToHSV(rgb);
    const uint32_t back = HSVToRGB(int32_t(hsv & 0x1FF), int32_t((hsv >> 9) & 0xFF), int32_t((hsv >> 17) & 0xFF));
    return TQColor64{uint16_t(((back >> 16) & 0xFF) << 8), uint16_t(((back >> 8) & 0xFF) << 8),
                     uint16_t((back & 0xFF) << 8), 65280};
}

TQColor64 Level(uint32_t r, uint32_t g, uint32_t b)
{
    return TQColor64{uint16_t(r << 8), uint16_t(g << 8), uint16_t(b << 8), 65280};
}

} // namespace

// A layer of one opaque colour gives a strip of that colour across the
// whole width, also beyond narrower content; the strip is an eighth of the
// image's height, at most 64 rows, and the result goes to a new layer even
// when the strip has no rows.
TEST(FilterPaletteMake, StripOfOneColour)
{
    struct Case {
        int32_t width, height, rows;
    } cases[] = {{100, 100, 12}, {40, 1000, 64}, {30, 7, 0}, {1, 8, 1}};
    for (const Case& c : cases) {
        Image src(c.width, c.height);
        const FilterRect s = {0, c.height / 2, (c.width + 1) / 2, c.height};
        src.Fill(s, Level(0x33, 0x66, 0xCC));
        const PaletteRun run = MakePalette(src, &s, 16);
        ASSERT_TRUE(run.result);
        EXPECT_EQ(1, run.asNew);
        EXPECT_EQ(0, run.rect[0]);
        EXPECT_EQ(0, run.rect[1]);
        EXPECT_EQ(c.width, run.rect[2]);
        EXPECT_EQ(c.rows, run.rect[3]);
        for (int32_t y = 0; y < c.height; ++y) {
            for (int32_t x = 0; x < c.width; ++x) {
                const TQColor64 expected = y < c.rows ? StripColour(0xFF3366CCu) : TQColor64{0, 0, 0, 0};
                ASSERT_TRUE(Same(expected, run.output.at(x, y))) << c.width << "x" << c.height << " " << x << "," << y;
            }
        }
    }
}

// Transparent pixels count as white; half-transparent ones as their colour
// mixed with white.
TEST(FilterPaletteMake, TransparencyOverWhite)
{
    Image clear(16, 16);
    const FilterRect all = {0, 0, 16, 16};
    PaletteRun run = MakePalette(clear, &all, 4);
    ASSERT_TRUE(run.result);
    EXPECT_TRUE(Same(Level(255, 255, 255), run.output.at(5, 0)));

    Image half(16, 16, TQColor64{65280, 0, 0, 32640});
    run = MakePalette(half, &all, 4);
    ASSERT_TRUE(run.result);
    // Red at half alpha over white: (255, 127, 127) as 8-bit levels.
    EXPECT_TRUE(Same(Level(255, 127, 127), run.output.at(0, 1)));
    EXPECT_TRUE(Same(Level(255, 127, 127), run.output.at(15, 0)));
}

// With 100 columns and 16 colours, colour i covers the columns c with
// c x 16 / 100 = i: colour 0 columns 0..6, colour 1 columns 7..12.
TEST(FilterPaletteMake, ColumnsPerColour)
{
    uint32_t colors[16];
    for (int32_t i = 0; i < 16; ++i) colors[i] = 0xFF000000u | uint32_t(i * 16);
    Image out(100, 2);
    effectpack::DrawPaletteStrip(out.px.data(), 100, 2, colors, 16);
    auto colourAt = [&](int32_t x) { return out.at(x, 1).b >> 8; };
    for (int32_t x = 0; x <= 6; ++x) EXPECT_EQ(0, colourAt(x)) << x;
    for (int32_t x = 7; x <= 12; ++x) EXPECT_EQ(16, colourAt(x)) << x;
    EXPECT_EQ(32, colourAt(13));
    EXPECT_EQ(15 * 16, colourAt(99));
    EXPECT_EQ(65280, out.at(50, 0).a);
}

// Dark to bright: by value, then hue, then saturation; of equal colours the
// first stays first.
TEST(FilterPaletteMake, SortOrder)
{
    TQHSVColor colors[] = {
        {240, 255, 255}, {0, 0, 255}, {0, 255, 255}, {0, 0, 0}, {120, 10, 128}, {60, 200, 128},
        {60, 100, 128},  {0, 0, 0},   {359, 1, 1},
    };
    effectpack::SortPaletteColors(colors, 9);
    const TQHSVColor expected[] = {
        {0, 0, 0}, {0, 0, 0}, {359, 1, 1}, {60, 100, 128}, {60, 200, 128}, {120, 10, 128},
        {0, 0, 255}, {0, 255, 255}, {240, 255, 255},
    };
    for (int32_t i = 0; i < 9; ++i) {
        EXPECT_EQ(expected[i].hue, colors[i].hue) << i;
        EXPECT_EQ(expected[i].saturation, colors[i].saturation) << i;
        EXPECT_EQ(expected[i].value, colors[i].value) << i;
    }
}

// A layer of five colours with five asked for: the strip shows each over a
// fifth of the width, from black to blue.
TEST(FilterPaletteMake, StripIsOrderedFromDarkToBright)
{
    Image src(100, 80);
    const TQColor64 colours[5] = {Level(255, 255, 255), Level(0, 0, 0), Level(255, 0, 0), Level(0, 0, 255),
                                  Level(128, 128, 128)};
    for (int32_t y = 0; y < 80; ++y)
        for (int32_t x = 0; x < 100; ++x) src.at(x, y) = colours[(x + y) % 5];
    const FilterRect all = {0, 0, 100, 80};
    const PaletteRun run = MakePalette(src, &all, 5);
    ASSERT_TRUE(run.result);
    EXPECT_EQ(10, run.rect[3]);
    const TQColor64 expected[5] = {Level(0, 0, 0), Level(128, 128, 128), Level(255, 255, 255), Level(255, 0, 0),
                                   Level(0, 0, 255)};
    for (int32_t x = 0; x < 100; ++x) {
        ASSERT_TRUE(Same(expected[x / 20], run.output.at(x, 9))) << x;
    }
}

// More colours than asked for: at most that many bars, values rising.
TEST(FilterPaletteMake, ReducedPaletteOfANoisyLayer)
{
    std::mt19937 random(211);
    Image src(128, 96);
    filtertest::Randomize(src, random);
    const FilterRect s = {10, 10, 100, 90};
    for (const int32_t size : {1, 2, 8, 256}) {
        const PaletteRun run = MakePalette(src, &s, size);
        ASSERT_TRUE(run.result) << size;
        std::set<uint64_t> seen;
        int32_t lastValue = -1;
        for (int32_t x = 0; x < 128; ++x) {
            const TQColor64 p = run.output.at(x, 11);
            seen.insert(uint64_t(p.r) << 32 | uint64_t(p.g) << 16 | p.b);
            const int32_t value = std::max(std::max(p.r, p.g), p.b) >> 8;
            EXPECT_GE(value, lastValue) << size << " column " << x;
            lastValue = value;
        }
        EXPECT_LE(seen.size(), size_t(size));
        EXPECT_GE(seen.size(), size_t(1));
    }
}

// A palette size outside 1..256 is refused: nothing written, no new
// layer asked for, never handed to the reduction (where a size of 0 or
// more counts bits). An empty layer is nothing to do.
TEST(FilterPaletteMake, RefusedSizesAndEmptyLayers)
{
    Image src(32, 32, Level(10, 20, 30));
    const FilterRect all = {0, 0, 32, 32};
    for (const int32_t size : {0, -1, -16, 257, INT32_MIN, INT32_MAX}) {
        const PaletteRun run = MakePalette(src, &all, size);
        EXPECT_FALSE(run.result) << size;
        EXPECT_EQ(0, run.asNew);
        EXPECT_EQ(-1, run.rect[2]);
        for (const TQColor64& p : run.output.px) ASSERT_TRUE(Same(TQColor64{0, 0, 0, 0}, p));
    }
    const PaletteRun none = MakePalette(src, nullptr, 16);
    EXPECT_TRUE(none.result);
    EXPECT_EQ(0, none.asNew);
    EXPECT_EQ(-1, none.rect[2]);
}
