// The scaled stamp's build-up blend at each vector width the processor runs
// (two pixels per SSE2 vector, four per AVX2 one): the same bits as the
// plain rule, and no floating-point exception where those trap, also for
// the lanes of uncovered pixels beside covered ones over transparent paint
// (which are worked out and not stored).
#include <gtest/gtest.h>

#include <stdint.h>

#include <random>
#include <vector>

#include "document/BrushTip.h"
#include "document/BrushTip_p.h"
#include "tests/document/DabReference.h"
#include "tests/raster/pixels/FloatExceptionGuard.h"

namespace {

typedef std::vector<TQColor64> Buffer;

bool SamePixel(const TQColor64& a, const TQColor64& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Dabs of changing size and sub-pixel position over a buffer that is
// partly transparent and partly painted (with channels up to 65535), each
// stamped by the tip and by the plain rule; answers the first pixel where
// they differ, or -1.
int64_t StampAndCompare(uint32_t seed)
{
    std::mt19937 rng(seed);
    BrushTip tip;
    tip.softEdge = true;
    if (!tip.CreateRoundMask(21, 45)) return -2;
    const int32_t w = 61, h = 47;
    Buffer fast(static_cast<size_t>(w) * h, TQColor64{0, 0, 0, 0});
    for (size_t i = 0; i < fast.size(); ++i) {
        if (i % 5 < 2) continue;  // transparent
        fast[i] = TQColor64{static_cast<uint16_t>(rng()), static_cast<uint16_t>(rng()), static_cast<uint16_t>(rng()),
                            static_cast<uint16_t>(rng() % 65536)};
    }
    Buffer plain = fast;
    for (int32_t dab = 0; dab < 60; ++dab) {
        const int32_t x10 = static_cast<int32_t>(rng() % 700) - 50, y10 = static_cast<int32_t>(rng() % 540) - 50;
        const int32_t d10 = 60 + static_cast<int32_t>(rng() % 260);
        const int32_t density = 1 + static_cast<int32_t>(rng() % 65280);
        const uint32_t colour = rng() & 0xFFFFFF;
        tip.StampDabScaled(fast.data(), w, h, x10, y10, d10, colour, density, 0, true, nullptr, nullptr, nullptr);
        dabref::StampScaled(tip, plain.data(), w, h, x10, y10, d10, colour, density, 0, true);
    }
    for (size_t i = 0; i < fast.size(); ++i)
        if (!SamePixel(fast[i], plain[i])) return static_cast<int64_t>(i);
    return -1;
}

TEST(BrushTipBuildUp, EveryWidthFollowsThePlainRuleAndRaisesNothing)
{
    int32_t widths = 0;
    for (int32_t lanes : {2, 4}) {
        if (!brushtip::SetBuildUpLanes(lanes)) continue;
        ++widths;
        tqtest::ClearFloatFlags();
        EXPECT_EQ(StampAndCompare(91), -1) << "lanes " << lanes;
        EXPECT_FALSE(tqtest::RaisedTrappingException()) << "lanes " << lanes;
        tqtest::UnmaskedFloatExceptions scope;
        ASSERT_TRUE(tqtest::UnmaskedFloatExceptions::VectorUnitTraps());
        EXPECT_EQ(StampAndCompare(92), -1) << "lanes " << lanes;
    }
    EXPECT_GE(widths, 1);
    EXPECT_TRUE(brushtip::SetBuildUpLanes(0));
    EXPECT_FALSE(brushtip::SetBuildUpLanes(3));
}

} // namespace
