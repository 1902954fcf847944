// The blend table: the pixel value of every blend mode under protect
// alpha, protect colour, opacity and a mask, for six pixel pairs, as fixed
// numbers. The same table holds on every build, so the native and the
// Windows kernels give the same bits.
#include <gtest/gtest.h>

#include "raster/pixels/TQBlend.h"
#include "tests/raster/pixels/BlendTableCases.h"
#include "tests/raster/pixels/PixelTestSupport.h"

namespace {

const TQColor64 kExpected[] = {
#include "tests/raster/pixels/data/BlendTable.inc"
};

TEST(BlendTable, EveryModeAndOption)
{
    const std::vector<tqtest::BlendCase> cases = tqtest::BlendTableCases();
    ASSERT_EQ(cases.size(), sizeof(kExpected) / sizeof(kExpected[0]));
    for (size_t i = 0; i < cases.size(); i++) {
        const tqtest::BlendCase& c = cases[i];
        TQColor64 target = c.target;
        const uint8_t mask = (uint8_t)(c.mask < 0 ? 0 : c.mask);
        CompositePixels(&target, 1, 1, 0, 0, &c.source, 1, 1, 0, 0, c.mode, false, nullptr, false,
                        c.mask < 0 ? nullptr : &mask, VMRect(0, 0, 0, 0), -1, -1, c.opacity, nullptr, c.flags, 0,
                        nullptr);
        EXPECT_EQ(target, kExpected[i]) << "case " << i << ": mode " << c.mode << " flags " << (int)c.flags
                                        << " opacity " << c.opacity << " mask " << c.mask << " source " << c.source
                                        << " target " << c.target;
    }
}

// A few rows worked out by hand from the mode formulas.
TEST(BlendTable, HandChecks)
{
    auto row = [&](uint32_t mode, size_t pair, size_t option) { return kExpected[(mode * 6 + pair) * 6 + option]; };
    // Multiply, opaque 0.8 / 0.4 / 0.102 over 0.2 / 0.6 / 0.898: products.
    EXPECT_EQ(row(1, 0, 0), (TQColor64{10444, 15667, 5977, 65280}));
    // Screen: a + b - ab.
    EXPECT_EQ(row(4, 0, 0), (TQColor64{54835, 49612, 59302, 65280}));
    // Lighten and darken pick per channel.
    EXPECT_EQ(row(10, 0, 0), (TQColor64{52224, 39168, 58624, 65280}));
    EXPECT_EQ(row(11, 0, 0), (TQColor64{13056, 26112, 6656, 65280}));
    // Difference: |a - b| (green: 0.4 + 0.6 - 2 x 0.4 comes out just below
    // 0.2, and truncation gives 13055).
    EXPECT_EQ(row(12, 0, 0), (TQColor64{39168, 13055, 51968, 65280}));
    // Erase with an opaque source clears alpha; colour stays.
    EXPECT_EQ(row(13, 0, 0), (TQColor64{13056, 39168, 58624, 0}));
    // Normal at opacity 50 over opaque: the average.
    EXPECT_EQ(row(0, 0, 3), (TQColor64{32640, 32640, 32640, 65280}));
}

} // namespace
