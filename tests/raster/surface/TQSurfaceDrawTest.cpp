// Tests of the surface pixel code: rectangles, segments, whole lines,
// patterned segments, polygons, circles and ellipses on both depths, the
// reversible overlays and the clipping of shapes far outside.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/vm/VMClassArray.h"
#include "raster/geometry/TQClip.h"
#include "raster/surface/TQSurfaceDraw.h"
#include "tests/raster/surface/SurfaceTestSupport.h"

using namespace surfacetest;

namespace {

const uint32_t kInk = 0xFF102030u;
const TQPixelEffect kSet = TQPixelEffect::SetColour(kInk);
const TQPixelEffect kAdd = TQPixelEffect::AddOffsets(-128, -128, -128);
const TQPixelEffect kInvert = TQPixelEffect::Invert();

PixelSet Drawn(Canvas& c)
{
    return c.Where(kInk);
}

PixelSet Outline(const VMClassArray<VMPoint>& points)
{
    PixelSet set;
    for (int32_t i = 0; i < points.GetCount(); ++i) set.insert({points.ElementAt(i)->x, points.ElementAt(i)->y});
    return set;
}

// --- Rectangles -------------------------------------------------------------------

TEST(SurfaceRect, FillIsClippedToTheSurface)
{
    struct Case {
        int32_t x, y, w, h;
        int32_t minX, minY, maxX, maxY;  // inclusive; maxX < minX: nothing
    } cases[] = {
        {1, 1, 2, 3, 1, 1, 2, 3},          {-2, -1, 4, 3, 0, 0, 1, 1},   {6, 4, 10, 10, 6, 4, 7, 5},
        {0, 0, 0, 5, 0, 0, -1, -1},        {3, 3, -2, 2, 0, 0, -1, -1}, {8, 0, 3, 3, 0, 0, -1, -1},
        {INT32_MIN, 0, INT32_MAX, 6, 0, 0, -1, -1}, {2, 2, INT32_MAX, INT32_MAX, 2, 2, 7, 5},
    };
    for (const Case& k : cases) {
        Canvas c(8, 6, 32);
        SurfaceApplyRect(c.Pixels(), k.x, k.y, k.w, k.h, kSet);
        PixelSet expected;
        for (int32_t y = k.minY; y <= k.maxY; ++y) {
            for (int32_t x = k.minX; x <= k.maxX; ++x) expected.insert({x, y});
        }
        EXPECT_EQ(expected, Drawn(c)) << k.x << "," << k.y << " " << k.w << "x" << k.h;
    }
}

TEST(SurfaceRect, OutlineGivesEachCornerToOneSide)
{
    Canvas c(10, 8, 32);
    const uint32_t left = 0xFF0000AAu, top = 0xFF00AA00u, right = 0xFFAA0000u, bottom = 0xFFAAAAAAu;
    const TQPixelEffect sides[4] = {TQPixelEffect::SetColour(left), TQPixelEffect::SetColour(top),
                                    TQPixelEffect::SetColour(right), TQPixelEffect::SetColour(bottom)};
    SurfaceApplyFrameRect(c.Pixels(), 5, 4, 2, 2, sides);  // corners in either order
    EXPECT_EQ(Pixels({{2, 2}, {3, 2}, {4, 2}}), c.Where(top));
    EXPECT_EQ(Pixels({{5, 2}, {5, 3}}), c.Where(right));
    EXPECT_EQ(Pixels({{2, 3}, {2, 4}}), c.Where(left));
    EXPECT_EQ(Pixels({{3, 4}, {4, 4}, {5, 4}}), c.Where(bottom));
}

TEST(SurfaceRect, ClippedOutlineKeepsTheVisibleSidesAndCorners)
{
    // Left and top fall off: the left and top sides are not drawn, the
    // remaining sides take the corners they would have shared.
    Canvas c(6, 6, 32);
    const uint32_t right = 0xFF000001u, bottom = 0xFF000002u;
    const TQPixelEffect sides[4] = {kSet, kSet, TQPixelEffect::SetColour(right), TQPixelEffect::SetColour(bottom)};
    SurfaceApplyFrameRect(c.Pixels(), -3, -3, 2, 2, sides);
    EXPECT_EQ(Pixels({{2, 0}, {2, 1}}), c.Where(right));
    EXPECT_EQ(Pixels({{0, 2}, {1, 2}, {2, 2}}), c.Where(bottom));
    EXPECT_TRUE(Drawn(c).empty());
    // Right and bottom fall off: the top side runs to the edge, the left
    // side down to the last row.
    Canvas d(6, 6, 32);
    const uint32_t left = 0xFF000003u, top = 0xFF000004u;
    const TQPixelEffect sides2[4] = {TQPixelEffect::SetColour(left), TQPixelEffect::SetColour(top), kSet, kSet};
    SurfaceApplyFrameRect(d.Pixels(), 3, 4, 9, 9, sides2);
    EXPECT_EQ(Pixels({{3, 4}, {4, 4}, {5, 4}}), d.Where(top));
    EXPECT_EQ(Pixels({{3, 5}}), d.Where(left));
    EXPECT_TRUE(Drawn(d).empty());
}

TEST(SurfaceRect, DegenerateOutlines)
{
    const TQPixelEffect sides[4] = {kSet, kSet, kSet, kSet};
    Canvas one(6, 6, 32);
    SurfaceApplyFrameRect(one.Pixels(), 3, 3, 3, 3, sides);
    EXPECT_TRUE(Drawn(one).empty()) << "a 1 x 1 outline draws nothing";
    Canvas outside(6, 6, 32);
    SurfaceApplyFrameRect(outside.Pixels(), 7, 1, 12, 4, sides);
    SurfaceApplyFrameRect(outside.Pixels(), -9, -9, -1, -1, sides);
    EXPECT_TRUE(Drawn(outside).empty());
    Canvas thin(6, 6, 32);
    SurfaceApplyFrameRect(thin.Pixels(), 1, 2, 4, 2, sides);
    EXPECT_EQ(Pixels({{1, 2}, {2, 2}, {3, 2}, {4, 2}}), Drawn(thin)) << "one row high: top and bottom overlap";
}

// --- Segments ----------------------------------------------------------------------

TEST(SurfaceLine, DrawLineStepsDiagonallyOnATie)
{
    Canvas c(8, 8, 32);
    SurfaceApplyLine(c.Pixels(), 0, 0, 4, 2, kSet, true, nullptr);
    EXPECT_EQ(Pixels({{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}), Drawn(c));
}

TEST(SurfaceLine, WithoutEndPointTheSecondPointGivenIsLeftOut)
{
    Canvas forward(8, 8, 32);
    SurfaceApplyLine(forward.Pixels(), 0, 0, 4, 2, kSet, false, nullptr);
    EXPECT_EQ(Pixels({{0, 0}, {1, 1}, {2, 1}, {3, 2}}), Drawn(forward));
    Canvas backward(8, 8, 32);
    SurfaceApplyLine(backward.Pixels(), 4, 2, 0, 0, kSet, false, nullptr);
    EXPECT_EQ(Pixels({{1, 1}, {2, 1}, {3, 2}, {4, 2}}), Drawn(backward));
}

TEST(SurfaceLine, ZeroLengthSegments)
{
    Canvas both(4, 4, 32), none(4, 4, 32);
    SurfaceApplyLine(both.Pixels(), 2, 1, 2, 1, kSet, true, nullptr);
    SurfaceApplyLine(none.Pixels(), 2, 1, 2, 1, kSet, false, nullptr);
    EXPECT_EQ(Pixels({{2, 1}}), Drawn(both));
    EXPECT_TRUE(Drawn(none).empty());
}

TEST(SurfaceLine, SegmentsAreClippedToTheSurface)
{
    Canvas c(8, 10, 32);
    SurfaceApplyLine(c.Pixels(), -10, 5, 10, 5, kSet, true, nullptr);
    PixelSet row;
    for (int32_t x = 0; x < 8; ++x) row.insert({x, 5});
    EXPECT_EQ(row, Drawn(c));
    // Wholly outside, and ends at the far corners of the int32 range.
    Canvas d(8, 10, 32);
    SurfaceApplyLine(d.Pixels(), -5, -1, 20, -9, kSet, true, nullptr);
    SurfaceApplyLine(d.Pixels(), 9, 0, 30, 9, kSet, true, nullptr);
    EXPECT_TRUE(Drawn(d).empty());
    SurfaceApplyLine(d.Pixels(), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, kSet, true, nullptr);
    EXPECT_FALSE(Drawn(d).empty());
}

TEST(SurfaceLine, ClipRectangleLimitsTheDrawnPixels)
{
    Canvas c(10, 10, 32);
    const VMRect clip(2, 0, 5, 10);  // right exclusive
    SurfaceApplyLine(c.Pixels(), 0, 3, 9, 3, kSet, true, &clip);
    EXPECT_EQ(Pixels({{2, 3}, {3, 3}, {4, 3}}), Drawn(c));
    Canvas d(10, 10, 32);
    const VMRect away(20, 20, 30, 30);
    SurfaceApplyLine(d.Pixels(), 0, 0, 9, 9, kSet, true, &away);
    EXPECT_TRUE(Drawn(d).empty());
}

TEST(SurfaceLine, FixedPointSegmentsMatchTheIntegerWalk)
{
    // Whole-pixel fixed-point coordinates walk the same pixels as the
    // integer segment; the slope is exact and the steps whole pixels.
    uint32_t state = 7;
    auto next = [&](int32_t range) {
        state = state * 1103515245u + 12345u;
        return static_cast<int32_t>((state >> 8) % static_cast<uint32_t>(range)) - 4;
    };
    for (int32_t i = 0; i < 200; ++i) {
        const int32_t x1 = next(40), y1 = next(30), x2 = next(40), y2 = next(30);
        if (x1 == x2 && y1 == y2) continue;
        Canvas integer(32, 24, 32), fixed(32, 24, 32), fixed0(32, 24, 32);
        SurfaceApplyLine(integer.Pixels(), x1, y1, x2, y2, kSet, true, nullptr);
        SurfaceApplyLineFixed(fixed.Pixels(), 7, x1 * 128, y1 * 128, x2 * 128, y2 * 128, kSet, nullptr);
        SurfaceApplyLineFixed(fixed0.Pixels(), 32, x1, y1, x2, y2, kSet, nullptr);  // 32 bits act as 0
        // Clipping by interpolation may move an end by a pixel; compare the
        // segments that lie inside.
        if (x1 >= 0 && x1 < 32 && x2 >= 0 && x2 < 32 && y1 >= 0 && y1 < 24 && y2 >= 0 && y2 < 24) {
            EXPECT_EQ(Drawn(integer), Drawn(fixed)) << x1 << "," << y1 << " " << x2 << "," << y2;
        }
        EXPECT_EQ(Drawn(fixed0), Drawn(fixed)) << x1 << "," << y1 << " " << x2 << "," << y2;
    }
}

TEST(SurfaceLine, FixedPointSegmentStaysInsideTheBoundsOfItsPoints)
{
    Canvas c(16, 16, 32);
    // (1.5, 1.25) to (6.75, 3.5) in 2 fraction bits.
    SurfaceApplyLineFixed(c.Pixels(), 2, 6, 5, 27, 14, kSet, nullptr);
    const PixelSet drawn = Drawn(c);
    ASSERT_FALSE(drawn.empty());
    for (const Pixel& p : drawn) {
        EXPECT_GE(p.first, 1);
        EXPECT_LE(p.first, 6);
        EXPECT_GE(p.second, 1);
        EXPECT_LE(p.second, 3);
    }
    EXPECT_EQ(6u, drawn.size()) << "one pixel per column of the x-major segment";
    Canvas none(16, 16, 32);
    SurfaceApplyLineFixed(none.Pixels(), 4, 50, 50, 50, 50, kSet, nullptr);
    EXPECT_TRUE(Drawn(none).empty()) << "equal points draw nothing";
}

TEST(SurfaceDiamond, VerticesAndSpan)
{
    Canvas c(16, 16, 32);
    SurfaceApplyDiamond(c.Pixels(), 8, 8, 6, 4, kSet, true);
    const PixelSet drawn = Drawn(c);
    for (const Pixel& v : {Pixel{8, 6}, Pixel{11, 8}, Pixel{8, 10}, Pixel{5, 8}}) EXPECT_EQ(1u, drawn.count(v));
    int32_t minX = 99, maxX = -1, minY = 99, maxY = -1;
    for (const Pixel& p : drawn) {
        minX = std::min(minX, p.first);
        maxX = std::max(maxX, p.first);
        minY = std::min(minY, p.second);
        maxY = std::max(maxY, p.second);
    }
    EXPECT_EQ(7, maxX - minX + 1) << "width + 1 columns";
    EXPECT_EQ(5, maxY - minY + 1) << "height + 1 rows";
}

TEST(SurfaceDiamond, InvertingTouchesEveryOutlinePixelOnce)
{
    for (int32_t depth : {32, 16}) {
        Canvas frame(24, 24, depth), inverted(24, 24, depth), original(24, 24, depth);
        original.FillNoise(3);
        inverted = original;
        SurfaceApplyDiamond(frame.Pixels(), 11, 12, 13, 9, kSet, true);
        SurfaceApplyDiamond(inverted.Pixels(), 11, 12, 13, 9, kInvert, false);
        const uint32_t mask = depth == 32 ? 0x00FFFFFFu : 0x7FFFu;
        for (const Pixel& p : inverted.Diff(original)) {
            EXPECT_EQ(mask, inverted.At(p.first, p.second) ^ original.At(p.first, p.second));
        }
        EXPECT_EQ(frame.Diff(Canvas(24, 24, depth)), inverted.Diff(original)) << depth;
    }
}

TEST(SurfaceLine, PatternPhaseContinuesAlongAPolyline)
{
    Canvas c(16, 16, 32);
    const uint32_t pattern[3] = {0xFF000001u, 0xFF000002u, 0xFF000003u};
    EXPECT_DOUBLE_EQ(7.0, SurfaceDrawPatternLine(c.Pixels(), 0, 0, 3, 4, 3, pattern, 2.0));
    // A horizontal run: one pixel per unit of phase.
    Canvas d(16, 4, 32);
    const double end = SurfaceDrawPatternLine(d.Pixels(), 0, 1, 5, 1, 3, pattern, 1.0);
    EXPECT_DOUBLE_EQ(6.0, end);
    const uint32_t expected[6] = {2, 3, 1, 2, 3, 1};
    for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(0xFF000000u | expected[x], d.At(x, 1)) << x;
    SurfaceDrawPatternLine(d.Pixels(), 6, 1, 8, 1, 3, pattern, end);
    EXPECT_EQ(0xFF000001u, d.At(6, 1)) << "the next segment continues at phase 6";
    // Negative phases wrap into the pattern; the result is still phase + length.
    Canvas e(16, 4, 32);
    EXPECT_DOUBLE_EQ(-1.0 + 4.0, SurfaceDrawPatternLine(e.Pixels(), 0, 0, 4, 0, 3, pattern, -1.0));
    EXPECT_EQ(pattern[2], e.At(0, 0));
}

TEST(SurfaceLine, PatternClippingMovesThePhase)
{
    Canvas c(8, 4, 32);
    const uint32_t pattern[4] = {0xFF000010u, 0xFF000011u, 0xFF000012u, 0xFF000013u};
    // Starts 3 pixels left of the surface: column 0 is at phase 3.
    EXPECT_DOUBLE_EQ(10.0, SurfaceDrawPatternLine(c.Pixels(), -3, 2, 7, 2, 4, pattern, 0.0));
    EXPECT_EQ(pattern[3], c.At(0, 2));
    EXPECT_EQ(pattern[0], c.At(1, 2));
    // Outside entirely: nothing drawn, the phase still advances.
    Canvas d(8, 4, 32);
    EXPECT_DOUBLE_EQ(5.0, SurfaceDrawPatternLine(d.Pixels(), 0, -5, 3, -1, 4, pattern, 0.0));
    EXPECT_EQ(Canvas(8, 4, 32), d);
    // A one-colour pattern on a diagonal: the step per pixel (1.41) is above
    // the pattern's length, and the position must still stay on its one
    // colour (a single wrap would read past it).
    Canvas e(8, 8, 32);
    const uint32_t single[1] = {0xFF000020u};
    SurfaceDrawPatternLine(e.Pixels(), 0, 0, 7, 7, 1, single, 0.25);
    EXPECT_EQ(8u, e.Where(single[0]).size());
    // An empty surface answers 0.
    EXPECT_DOUBLE_EQ(0.0, SurfaceDrawPatternLine(TQSurfacePixels{nullptr, 0, 0, 32}, 0, 0, 3, 4, 4, pattern, 2.0));
}

// --- Whole lines ----------------------------------------------------------------------

TEST(SurfaceFullLine, CoversTheWholeLineThroughTwoPoints)
{
    Canvas c(10, 10, 32);
    SurfaceApplyFullLine(c.Pixels(), 0, 2, 2, 3, 3, kSet, nullptr);
    PixelSet diagonal;
    for (int32_t i = 0; i < 10; ++i) diagonal.insert({i, i});
    EXPECT_EQ(diagonal, Drawn(c));
    VMPoint first, last;
    EXPECT_TRUE(ClipFullLineToBox(10, 10, &first, &last, 2, 2, 3, 3, nullptr));
    EXPECT_EQ(0, first.x);
    EXPECT_EQ(0, first.y);
    EXPECT_EQ(9, last.x);
    EXPECT_EQ(9, last.y);
}

TEST(SurfaceFullLine, ContainsTheSegmentBetweenItsPoints)
{
    // Forward from the anchor the whole line is the segment's own walk.
    uint32_t state = 11;
    auto next = [&](int32_t range) {
        state = state * 1103515245u + 12345u;
        return static_cast<int32_t>((state >> 8) % static_cast<uint32_t>(range));
    };
    for (int32_t i = 0; i < 300; ++i) {
        const int32_t x1 = next(30), y1 = next(20), x2 = next(30), y2 = next(20);
        if (x1 == x2 && y1 == y2) continue;
        Canvas segment(30, 20, 32), whole(30, 20, 32), fixed(30, 20, 32);
        SurfaceApplyLine(segment.Pixels(), x1, y1, x2, y2, kSet, true, nullptr);
        SurfaceApplyFullLine(whole.Pixels(), 0, x1, y1, x2, y2, kSet, nullptr);
        SurfaceApplyFullLine(fixed.Pixels(), 7, x1 * 128, y1 * 128, x2 * 128, y2 * 128, kSet, nullptr);
        const PixelSet s = Drawn(segment), w = Drawn(whole);
        for (const Pixel& p : s) {
            EXPECT_EQ(1u, w.count(p)) << x1 << "," << y1 << " " << x2 << "," << y2 << " misses " << p.first << ","
                                      << p.second;
        }
        EXPECT_EQ(w, Drawn(fixed)) << "the fixed-point form of whole pixels is the same line";
        VMPoint first, last;
        ASSERT_TRUE(ClipFullLineToBox(30, 20, &first, &last, x1, y1, x2, y2, nullptr));
        EXPECT_EQ(1u, w.count({first.x, first.y}));
        EXPECT_EQ(1u, w.count({last.x, last.y}));
        EXPECT_LE(first.y, last.y) << "the walk starts at the upper end";
    }
}

TEST(SurfaceFullLine, FarAnchorsJumpExactlyToTheBox)
{
    // A line of slope 1/3 anchored far to the left and far below: the visible
    // part is what the walk from the anchor would reach.
    const int32_t ax = -3000000, ay = -1000000;
    Canvas anchoredHere(20, 12, 32), anchoredFar(20, 12, 32);
    SurfaceApplyFullLine(anchoredHere.Pixels(), 0, 0, 0, 3, 1, kSet, nullptr);
    SurfaceApplyFullLine(anchoredFar.Pixels(), 0, ax, ay, ax + 3, ay + 1, kSet, nullptr);
    EXPECT_EQ(Drawn(anchoredHere), Drawn(anchoredFar));
    // Extreme anchors: no overflow, a diagonal remains a diagonal.
    Canvas extreme(10, 10, 32);
    SurfaceApplyFullLine(extreme.Pixels(), 0, INT32_MIN + 1, INT32_MIN + 1, INT32_MAX, INT32_MAX, kSet, nullptr);
    PixelSet diagonal;
    for (int32_t i = 0; i < 10; ++i) diagonal.insert({i, i});
    EXPECT_EQ(diagonal, Drawn(extreme));
    Canvas steep(10, 10, 32);
    SurfaceApplyFullLine(steep.Pixels(), 0, 5, INT32_MIN, 5, INT32_MAX, kSet, nullptr);
    PixelSet column;
    for (int32_t i = 0; i < 10; ++i) column.insert({5, i});
    EXPECT_EQ(column, Drawn(steep));
}

TEST(SurfaceFullLine, RightToLeftLinesAndClipRectangles)
{
    Canvas c(12, 12, 32);
    const VMRect clip(2, 2, 8, 9);
    SurfaceApplyFullLine(c.Pixels(), 0, 9, 0, 3, 6, kSet, &clip);  // slope -1, from the upper right
    PixelSet expected;
    for (int32_t y = 2; y <= 7; ++y) expected.insert({9 - y, y});  // x from 7 down to 2 inside the clip
    EXPECT_EQ(expected, Drawn(c));
    VMPoint first, last;
    ASSERT_TRUE(ClipFullLineToBox(12, 12, &first, &last, 9, 0, 3, 6, &clip));
    EXPECT_EQ(7, first.x);
    EXPECT_EQ(2, first.y);
    EXPECT_EQ(2, last.x);
    EXPECT_EQ(7, last.y);
}

TEST(SurfaceFullLine, NothingInsideAnswersTheGivenPoints)
{
    VMPoint first(-1, -1), last(-1, -1);
    EXPECT_FALSE(ClipFullLineToBox(10, 10, &first, &last, 0, 20, 5, 20, nullptr));
    EXPECT_EQ(0, first.x);
    EXPECT_EQ(20, first.y);
    EXPECT_EQ(5, last.x);
    EXPECT_EQ(20, last.y);
    EXPECT_FALSE(ClipFullLineToBox(10, 10, &first, &last, 4, 4, 4, 4, nullptr)) << "equal points";
    const VMRect empty(5, 5, 5, 9);
    EXPECT_FALSE(ClipFullLineToBox(10, 10, &first, &last, 0, 0, 9, 9, &empty));
    EXPECT_FALSE(ClipFullLineToBox(0, 0, &first, &last, 0, 0, 9, 9, nullptr)) << "no surface";
    Canvas c(10, 10, 32);
    SurfaceApplyFullLine(c.Pixels(), 0, 4, 4, 4, 4, kSet, nullptr);
    EXPECT_TRUE(Drawn(c).empty());
}

// --- Polygons ------------------------------------------------------------------------

TEST(SurfacePolygon, TriangleLeavesBottomRowAndRightEndOpen)
{
    Canvas c(8, 8, 32);
    const VMPoint t[3] = {VMPoint(0, 0), VMPoint(4, 0), VMPoint(0, 4)};
    SurfaceFillPolygon(c.Pixels(), 3, t, kSet);
    EXPECT_EQ(Pixels({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {0, 3}}), Drawn(c));
}

TEST(SurfacePolygon, ConvexPolygonClippedToTheSurface)
{
    // A square larger than the surface fills it whole: the clipped polygon
    // is the surface's closed rectangle.
    Canvas c(6, 5, 32);
    const VMPoint square[4] = {VMPoint(-10, -10), VMPoint(20, -10), VMPoint(20, 20), VMPoint(-10, 20)};
    SurfaceFillPolygon(c.Pixels(), 4, square, kSet);
    EXPECT_EQ(30u, Drawn(c).size());
    VMPoint out[64];
    const int32_t n = ClipPolygonToRect(6, 5, 4, square, out);
    PixelSet corners;
    for (int32_t i = 0; i < n; ++i) corners.insert({out[i].x, out[i].y});
    EXPECT_EQ(Pixels({{0, 0}, {6, 0}, {6, 5}, {0, 5}}), corners);
}

TEST(SurfacePolygon, ClippingCrossingsUseTruncatingDivision)
{
    // The edge from (-2, 0) to (3, 4) meets x = 0 at y = 1.6: computed from
    // (3, 4) as 4 + 12 / -5 with truncation, that is y = 2.
    const VMPoint tri[3] = {VMPoint(-2, 0), VMPoint(3, 4), VMPoint(3, 0)};
    VMPoint out[48];
    const int32_t n = ClipPolygonToRect(10, 10, 3, tri, out);
    PixelSet points;
    for (int32_t i = 0; i < n; ++i) points.insert({out[i].x, out[i].y});
    EXPECT_EQ(1u, points.count({0, 2}));
    EXPECT_EQ(1u, points.count({0, 0}));
    EXPECT_EQ(0, ClipPolygonToRect(10, 10, 13, tri, out)) << "more than 12 points";
}

TEST(SurfacePolygon, LimitsAndDegenerateShapes)
{
    VMPoint many[13];
    for (int32_t i = 0; i < 13; ++i) many[i] = VMPoint(i % 2 == 0 ? 0 : 7, i);
    Canvas c(8, 16, 32);
    SurfaceFillPolygon(c.Pixels(), 13, many, kSet);
    EXPECT_TRUE(Drawn(c).empty()) << "13 points are not filled";
    SurfaceFillPolygon(c.Pixels(), 12, many, kSet);
    EXPECT_FALSE(Drawn(c).empty()) << "12 points are";
    Canvas flat(8, 8, 32);
    const VMPoint line[3] = {VMPoint(0, 3), VMPoint(5, 3), VMPoint(7, 3)};
    SurfaceFillPolygon(flat.Pixels(), 3, line, kSet);
    const VMPoint away[3] = {VMPoint(20, 20), VMPoint(30, 20), VMPoint(25, 30)};
    SurfaceFillPolygon(flat.Pixels(), 3, away, kSet);
    SurfaceFillPolygon(flat.Pixels(), 2, line, kSet);
    EXPECT_TRUE(Drawn(flat).empty());
}

// --- Circles and ellipses -----------------------------------------------------------------

TEST(SurfaceCircle, SmallDiameters)
{
    for (int32_t depth : {32, 16}) {
        Canvas one(10, 10, depth), two(10, 10, depth), three(10, 10, depth), none(10, 10, depth);
        SurfaceApplyCircle(one.Pixels(), 5, 5, 1, kInvert, nullptr);
        SurfaceApplyCircle(two.Pixels(), 5, 5, 2, kInvert, nullptr);
        SurfaceApplyCircle(three.Pixels(), 5, 5, 3, kInvert, nullptr);
        SurfaceApplyCircle(none.Pixels(), 5, 5, 0, kInvert, nullptr);
        const Canvas blank(10, 10, depth);
        EXPECT_EQ(Pixels({{5, 5}}), one.Diff(blank)) << depth;
        EXPECT_EQ(Pixels({{4, 4}, {5, 4}, {4, 5}, {5, 5}}), two.Diff(blank)) << depth;
        EXPECT_EQ(Pixels({{5, 4}, {4, 5}, {6, 5}, {5, 6}}), three.Diff(blank)) << depth;
        EXPECT_TRUE(none.Diff(blank).empty());
    }
}

TEST(SurfaceCircle, BothDepthsDrawTheOutlineOfTheGenerator)
{
    for (int32_t d = 1; d <= 24; ++d) {
        for (int32_t depth : {32, 16}) {
            Canvas c(40, 40, depth);
            SurfaceApplyCircle(c.Pixels(), 20, 20, d, kInvert, nullptr);
            VMClassArray<VMPoint> points;
            MakeCirclePoints(points, 20, 20, d, nullptr);
            EXPECT_EQ(Outline(points), c.Diff(Canvas(40, 40, depth))) << "diameter " << d << ", " << depth << " bits";
        }
    }
}

TEST(SurfaceCircle, EvenDiameterSpansExactlyItsSize)
{
    Canvas c(40, 40, 32);
    SurfaceApplyCircle(c.Pixels(), 20, 20, 10, kSet, nullptr);
    int32_t minX = 99, maxX = -1;
    for (const Pixel& p : Drawn(c)) {
        minX = std::min(minX, p.first);
        maxX = std::max(maxX, p.first);
    }
    EXPECT_EQ(15, minX);
    EXPECT_EQ(24, maxX);
}

TEST(SurfaceCircle, ClippedByTheSurfaceAndTheClipRectangle)
{
    Canvas c(12, 12, 32);
    const VMRect clip(0, 0, 6, 12);
    SurfaceApplyCircle(c.Pixels(), 6, 6, 9, kSet, &clip);
    for (const Pixel& p : Drawn(c)) EXPECT_LT(p.first, 6);
    EXPECT_FALSE(Drawn(c).empty());
    Canvas edge(12, 12, 32);
    SurfaceApplyCircle(edge.Pixels(), -3, 5, 7, kSet, nullptr);  // spans columns -6 .. 0
    EXPECT_EQ(Pixels({{0, 4}, {0, 5}, {0, 6}}), Drawn(edge));
    Canvas away(12, 12, 32);
    SurfaceApplyCircle(away.Pixels(), -20, -20, 9, kSet, nullptr);
    SurfaceApplyCircle(away.Pixels(), INT32_MAX, INT32_MAX, INT32_MAX, kSet, nullptr);
    SurfaceApplyCircle(away.Pixels(), INT32_MIN, 0, 5, kSet, nullptr);
    EXPECT_TRUE(Drawn(away).empty());
}

TEST(SurfaceEllipse, OutlineIsTheGeneratorsClippedToTheSurface)
{
    Canvas c(16, 12, 32);
    SurfaceApplyEllipse(c.Pixels(), 8, 6, 11, 7, kSet);
    VMClassArray<VMPoint> points;
    const VMRect surface(0, 0, 16, 12);
    MakeEllipsePoints(points, 8, 6, 11, 7, &surface);
    EXPECT_EQ(Outline(points), Drawn(c));
    Canvas clipped(16, 12, 32);
    SurfaceApplyEllipse(clipped.Pixels(), 14, 10, 20, 9, kSet);
    EXPECT_FALSE(Drawn(clipped).empty());
    Canvas none(16, 12, 32);
    SurfaceApplyEllipse(none.Pixels(), 8, 6, 0, 7, kSet);
    SurfaceApplyEllipse(none.Pixels(), 8, 6, 5, -1, kSet);
    EXPECT_TRUE(Drawn(none).empty());
}

// --- Effects and reversible overlays ---------------------------------------------------------

TEST(SurfaceEffect, PixelEffectsOfBothDepths)
{
    Canvas c32(2, 1, 32, 0x80102030u);
    SurfaceApplyRect(c32.Pixels(), 0, 0, 1, 1, TQPixelEffect::AddOffsets(0x1F0, -0x30, 300));
    EXPECT_EQ(0x8000F05Cu, c32.At(0, 0)) << "low byte of each offset, modulo 256, alpha kept";
    SurfaceApplyRect(c32.Pixels(), 1, 0, 1, 1, kInvert);
    EXPECT_EQ(0x80EFDFCFu, c32.At(1, 0));
    SurfaceApplyRect(c32.Pixels(), 0, 0, 1, 1, TQPixelEffect::SetColour(0x12345678u));
    EXPECT_EQ(0x12345678u, c32.At(0, 0)) << "setting stores the alpha byte too";

    Canvas c16(3, 1, 16, 0x8000u);
    SurfaceApplyRect(c16.Pixels(), 0, 0, 1, 1, kAdd);
    EXPECT_EQ(0x8000u | 16u << 10 | 16u << 5 | 16u, c16.At(0, 0)) << "-128 moves each 5-bit channel by 16";
    SurfaceApplyRect(c16.Pixels(), 1, 0, 1, 1, TQPixelEffect::AddOffsets(8, 0, -8));
    EXPECT_EQ(0x8000u | 1u << 10 | 31u, c16.At(1, 0)) << "no channel spills into another";
    SurfaceApplyRect(c16.Pixels(), 2, 0, 1, 1, kInvert);
    EXPECT_EQ(0xFFFFu, c16.At(2, 0)) << "bit 15 unchanged";
    SurfaceApplyRect(c16.Pixels(), 2, 0, 1, 1, TQPixelEffect::SetColour(0xFF336699u));
    EXPECT_EQ(0x9993u, c16.At(2, 0));
}

struct Overlay {
    const char* name;
    std::function<void(const TQSurfacePixels&, const TQPixelEffect&)> draw;
};

TEST(SurfaceEffect, EveryReversibleOverlayRestoresTheSurfaceWhenDrawnTwice)
{
    const VMRect clip(3, 2, 20, 15);
    typedef const TQSurfacePixels& S;
    typedef const TQPixelEffect& E;
    const Overlay overlays[] = {
        {"rect", [](S s, E e) { SurfaceApplyRect(s, -3, 4, 12, 30, e); }},
        {"frame rect",
         [](S s, E e) {
             const TQPixelEffect sides[4] = {e, e, e, e};
             SurfaceApplyFrameRect(s, 2, 3, 17, 13, sides);
             SurfaceApplyFrameRect(s, -4, 20, 9, 8, sides);
         }},
        {"diamond", [](S s, E e) { SurfaceApplyDiamond(s, 10, 9, 13, 9, e, false); }},
        {"line", [](S s, E e) { SurfaceApplyLine(s, -5, 2, 30, 17, e, true, nullptr); }},
        {"polyline",
         [](S s, E e) {
             SurfaceApplyLine(s, 2, 2, 18, 5, e, false, nullptr);
             SurfaceApplyLine(s, 18, 5, 4, 16, e, false, nullptr);
             SurfaceApplyLine(s, 4, 16, 2, 2, e, false, nullptr);
         }},
        {"line in rect", [&clip](S s, E e) { SurfaceApplyLine(s, 0, 0, 23, 17, e, true, &clip); }},
        {"full line", [&clip](S s, E e) { SurfaceApplyFullLine(s, 0, 1, 1, 3, 2, e, &clip); }},
        {"circle", [](S s, E e) { SurfaceApplyCircle(s, 11, 9, 11, e, nullptr); }},
        {"even circle", [](S s, E e) { SurfaceApplyCircle(s, 1, 9, 14, e, nullptr); }},
        {"ellipse", [](S s, E e) { SurfaceApplyEllipse(s, 12, 8, 17, 12, e); }},
    };
    for (const Overlay& o : overlays) {
        for (int32_t depth : {32, 16}) {
            for (const TQPixelEffect& effect : {kAdd, kInvert}) {
                Canvas original(24, 18, depth);
                original.FillNoise(99);
                Canvas c = original;
                o.draw(c.Pixels(), effect);
                const PixelSet changed = c.Diff(original);
                EXPECT_FALSE(changed.empty()) << o.name;
                if (depth == 32) {
                    for (const Pixel& p : changed) {
                        EXPECT_EQ(original.At(p.first, p.second) >> 24, c.At(p.first, p.second) >> 24) << o.name;
                    }
                }
                o.draw(c.Pixels(), effect);
                EXPECT_EQ(original, c) << o.name << ", " << depth << " bits, kind " << effect.kind;
            }
        }
    }
}

TEST(SurfaceEffect, PolylineTouchesSharedVerticesOnce)
{
    Canvas original(16, 16, 32);
    original.FillNoise(5);
    Canvas c = original;
    const int32_t xs[4] = {2, 12, 9, 2}, ys[4] = {2, 4, 13, 2};
    for (int32_t i = 0; i < 3; ++i) {
        SurfaceApplyLine(c.Pixels(), xs[i], ys[i], xs[i + 1], ys[i + 1], kInvert, false, nullptr);
    }
    for (const Pixel& p : c.Diff(original)) {
        EXPECT_EQ(0x00FFFFFFu, c.At(p.first, p.second) ^ original.At(p.first, p.second));
    }
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(1u, c.Diff(original).count({xs[i], ys[i]})) << "vertex " << i;
}

TEST(SurfaceEffect, EmptySurfacesAreNeverWritten)
{
    const TQSurfacePixels none{nullptr, 0, 0, 32};
    const TQSurfacePixels odd{nullptr, 10, 10, 32};
    const VMPoint t[3] = {VMPoint(0, 0), VMPoint(4, 0), VMPoint(0, 4)};
    const TQPixelEffect sides[4] = {kSet, kSet, kSet, kSet};
    for (const TQSurfacePixels& s : {none, odd}) {
        SurfaceApplyRect(s, 0, 0, 5, 5, kSet);
        SurfaceApplyFrameRect(s, 0, 0, 5, 5, sides);
        SurfaceApplyLine(s, 0, 0, 5, 5, kSet, true, nullptr);
        SurfaceApplyLineFixed(s, 4, 0, 0, 50, 50, kSet, nullptr);
        SurfaceApplyDiamond(s, 5, 5, 4, 4, kSet, true);
        SurfaceApplyFullLine(s, 0, 0, 0, 5, 5, kSet, nullptr);
        SurfaceFillPolygon(s, 3, t, kSet);
        SurfaceApplyCircle(s, 5, 5, 5, kSet, nullptr);
        SurfaceApplyEllipse(s, 5, 5, 5, 3, kSet);
    }
    Canvas wrongDepth(4, 4, 32);
    TQSurfacePixels s = wrongDepth.Pixels();
    s.bitCount = 24;
    SurfaceApplyRect(s, 0, 0, 4, 4, kSet);
    EXPECT_TRUE(Drawn(wrongDepth).empty());
}

} // namespace
