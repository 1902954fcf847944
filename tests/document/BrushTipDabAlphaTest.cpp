// BrushTip: the alpha of a 1:1 dab where coverage is partial (a soft mask),
// exact to the unit. With full coverage (the other stamp tests) the
// rounding of density x coverage / 65280 drops out.
#include <gtest/gtest.h>

#include <vector>

#include "document/BrushTip.h"

TEST(BrushTipDabAlpha, PartialCoverageRoundsWith12700)
{
    BrushTip tip;
    ASSERT_TRUE(tip.CreateRoundMask(3, 50));  // soft: a 13 x 13 mask
    ASSERT_EQ(13, tip.maskSide);
    // Three pixels of the centre row get chosen coverage values: 30000 x
    // 20006 / 65280 is 9193.98 and 30000 x 40003 / 65280 is 18383.6, so
    // truncating (9193) and rounding half up (18384) both miss.
    uint16_t* row = tip.mask + 6 * tip.maskSide;
    row[5] = 20006;
    row[6] = 40003;
    row[7] = 65280;
    const int32_t w = 16, h = 16;
    std::vector<TQColor64> buffer(size_t(w) * h, TQColor64{0, 0, 0, 0});
    tip.StampDab(buffer.data(), w, h, 8, 8, 0x804020, 30000, false, nullptr, nullptr, nullptr);
    const TQColor64* centre = buffer.data() + 8 * w;
    EXPECT_EQ(9194, centre[7].a);
    EXPECT_EQ(18383, centre[8].a);
    EXPECT_EQ(30000, centre[9].a);
    EXPECT_EQ(0x8000, centre[8].r);
    EXPECT_EQ(0x4000, centre[8].g);
    EXPECT_EQ(0x2000, centre[8].b);
}
