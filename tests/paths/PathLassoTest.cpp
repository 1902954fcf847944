// The free-form selection outline: a figure-eight takes in both loops and
// not what lies beside them, a concave outline leaves its notch out
// whichever way it is drawn, the margin reaches a little way past the
// outline, and outlines of too few points are refused.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "paths/PathLasso.h"

namespace {

const double kPi = 3.14159265358979323846;

std::vector<TQVector2Dbl> FigureEight(int32_t n)
{
    // A lemniscate from x 10 to 90 about (50, 50), crossing itself there.
    std::vector<TQVector2Dbl> v;
    for (int32_t i = 0; i < n; ++i) {
        const double t = 2.0 * kPi * (i + 0.25) / n;  // no sample on the crossing itself
        v.push_back(TQVector2Dbl(50 + 40 * sin(t) / (1 + cos(t) * cos(t)),
                                 50 + 40 * sin(t) * cos(t) / (1 + cos(t) * cos(t))));
    }
    return v;
}

bool Inside(const std::vector<TQVector2Dbl>& outline, double margin, TQVector2Dbl p)
{
    TQArray<PathLassoPiece> pieces;
    EXPECT_EQ(0, BuildPathLasso(outline.data(), static_cast<int32_t>(outline.size()), margin, pieces));
    return IsInsidePathLasso(pieces, p);
}

} // namespace

TEST(PathLasso, AFigureEightTakesInBothLoops)
{
    const std::vector<TQVector2Dbl> eight = FigureEight(200);
    EXPECT_TRUE(Inside(eight, 0.0, TQVector2Dbl(25, 50)));
    EXPECT_TRUE(Inside(eight, 0.0, TQVector2Dbl(75, 50)));
    EXPECT_FALSE(Inside(eight, 0.0, TQVector2Dbl(50, 30))) << "above the crossing";
    EXPECT_FALSE(Inside(eight, 0.0, TQVector2Dbl(50, 70))) << "below it";
    EXPECT_FALSE(Inside(eight, 0.0, TQVector2Dbl(100, 50)));
}

TEST(PathLasso, AConcaveOutlineLeavesItsNotchOutEitherWay)
{
    // An L: the notch is the square (20..40, 0..20).
    std::vector<TQVector2Dbl> l = {TQVector2Dbl(0, 0),   TQVector2Dbl(20, 0),  TQVector2Dbl(20, 20),
                                   TQVector2Dbl(40, 20), TQVector2Dbl(40, 40), TQVector2Dbl(0, 40)};
    for (int32_t turn = 0; turn < 2; ++turn) {
        EXPECT_TRUE(Inside(l, 0.0, TQVector2Dbl(10, 10))) << turn;
        EXPECT_TRUE(Inside(l, 0.0, TQVector2Dbl(30, 30))) << turn;
        EXPECT_TRUE(Inside(l, 0.0, TQVector2Dbl(10, 30))) << turn;
        EXPECT_FALSE(Inside(l, 0.0, TQVector2Dbl(30, 10))) << turn;
        std::vector<TQVector2Dbl> reversed(l.rbegin(), l.rend());
        l = reversed;
    }
}

TEST(PathLasso, TheMarginReachesPastTheOutline)
{
    const std::vector<TQVector2Dbl> square = {TQVector2Dbl(0, 0), TQVector2Dbl(40, 0), TQVector2Dbl(40, 40),
                                              TQVector2Dbl(0, 40)};
    EXPECT_FALSE(Inside(square, 0.0, TQVector2Dbl(20, 43)));
    EXPECT_TRUE(Inside(square, 6.0, TQVector2Dbl(20, 43)));
    EXPECT_FALSE(Inside(square, 6.0, TQVector2Dbl(20, 46)));
}

TEST(PathLasso, TooFewDistinctPointsAreRefused)
{
    const TQVector2Dbl two[4] = {TQVector2Dbl(0, 0), TQVector2Dbl(0, 0), TQVector2Dbl(10, 0), TQVector2Dbl(10, 0)};
    TQArray<PathLassoPiece> pieces;
    EXPECT_EQ(-1, BuildPathLasso(two, 4, 0.0, pieces));
    EXPECT_EQ(0, pieces.GetCount());
    EXPECT_EQ(-1, BuildPathLasso(nullptr, 0, 0.0, pieces));
}
