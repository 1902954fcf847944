// TransformRegion: setting the source, bounds, the corner classification,
// the point maps and drawing through the transform.
#include "document/TransformRegion.h"

#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "tests/document/DocumentTestSupport.h"

using namespace docsupport;

namespace {

void SetCorners(TransformRegion& region, double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                double y3)
{
    region.corners[0] = TQVector2Dbl(x0, y0);
    region.corners[1] = TQVector2Dbl(x1, y1);
    region.corners[2] = TQVector2Dbl(x2, y2);
    region.corners[3] = TQVector2Dbl(x3, y3);
}

bool At(const TQVector2Dbl& p, double x, double y)
{
    return p.x == x && p.y == y;
}

} // namespace

TEST(TransformRegion, ResetMakesTheUntransformedCornersOfTheRectangle)
{
    TransformRegion region;
    EXPECT_FALSE(region.IsTransformed());
    region.SetSourceRect(VMRect(10, 20, 110, 70), true);
    EXPECT_TRUE(At(region.corners[0], 10, 20));
    EXPECT_TRUE(At(region.corners[1], 109, 20));
    EXPECT_TRUE(At(region.corners[2], 109, 69));
    EXPECT_TRUE(At(region.corners[3], 10, 69));
    EXPECT_FALSE(region.IsTransformed());
    VMRect bounds;
    region.GetBounds(bounds);
    EXPECT_TRUE(bounds.left == 10 && bounds.top == 20 && bounds.right == 110 && bounds.bottom == 70);

    TransformRegion small;
    small.SetSourceRect(VMRect(0, 0, 2, 2), true);
    EXPECT_TRUE(At(small.corners[0], 0, 0));
    EXPECT_TRUE(At(small.corners[1], 3, 0));
    EXPECT_TRUE(At(small.corners[2], 3, 3));
    EXPECT_TRUE(At(small.corners[3], 0, 3));

    // A rectangle without area changes nothing.
    small.SetSourceRect(VMRect(5, 5, 5, 9), true);
    EXPECT_EQ(2, small.sourceRect.right);
}

TEST(TransformRegion, MovedIsNotTransformedMirroredIs)
{
    TransformRegion region;
    region.SetSourceRect(VMRect(0, 0, 10, 10), true);
    SetCorners(region, 5, 7, 14, 7, 14, 16, 5, 16);
    EXPECT_FALSE(region.IsTransformed());
    SetCorners(region, 9, 0, 0, 0, 0, 9, 9, 9);
    EXPECT_TRUE(region.IsTransformed());
    // Carried over without reset: scaling keeps the mirrored shape.
    region.SetSourceRect(VMRect(0, 0, 19, 10), false);
    EXPECT_TRUE(At(region.corners[0], 9, 0));
    EXPECT_TRUE(At(region.corners[1], -9, 0));
    EXPECT_TRUE(At(region.corners[2], -9, 9));
    EXPECT_TRUE(At(region.corners[3], 9, 9));
    // Moving the source rectangle moves the corners with it.
    region.SetSourceRect(VMRect(3, 4, 22, 14), false);
    EXPECT_TRUE(At(region.corners[0], 12, 4));
    EXPECT_TRUE(At(region.corners[2], -6, 13));
}

TEST(TransformRegion, ResizeOfAGeneralQuadMeetsTheScaledEdges)
{
    TransformRegion region;
    region.SetSourceRect(VMRect(0, 0, 11, 11), true);
    SetCorners(region, 0, 0, 10, 0, 12, 12, 0, 10);  // not a parallelogram
    ASSERT_TRUE(region.IsTransformed());
    region.SetSourceRect(VMRect(0, 0, 11, 11), false);  // same size: unchanged
    EXPECT_NEAR(12, region.corners[2].x, 1e-9);
    EXPECT_NEAR(12, region.corners[2].y, 1e-9);
    region.SetSourceRect(VMRect(0, 0, 21, 11), false);  // twice as wide
    EXPECT_NEAR(20, region.corners[1].x, 1e-9);
    EXPECT_NEAR(10, region.corners[3].y, 1e-9);
    EXPECT_GT(region.corners[2].x, 20);
}

TEST(TransformRegion, ClassifiesConvexBowTieAndDart)
{
    TQVector2Dbl out[4], units[4], directions[4];
    {
        const TQVector2Dbl in[4] = {TQVector2Dbl(0, 0), TQVector2Dbl(10, 0), TQVector2Dbl(10, 10),
                                    TQVector2Dbl(0, 10)};
        EXPECT_EQ(0, ClassifyQuad(out, units, directions, in));
        EXPECT_TRUE(At(out[1], 10, 0) && At(out[3], 0, 10));
        EXPECT_TRUE(At(directions[0], 1, 0) && At(directions[1], 0, 1));
    }
    {
        // The bow tie: edges 1 and 3 cross; reordered around the square.
        const TQVector2Dbl in[4] = {TQVector2Dbl(0, 0), TQVector2Dbl(10, 0), TQVector2Dbl(0, 10),
                                    TQVector2Dbl(10, 10)};
        EXPECT_EQ(1, ClassifyQuad(out, units, directions, in));
        EXPECT_TRUE(At(out[0], 0, 0));
        EXPECT_TRUE(At(out[1], 10, 0));
        EXPECT_TRUE(At(out[2], 10, 10));
        EXPECT_TRUE(At(out[3], 0, 10));
        // Each corner keeps its place in the source.
        EXPECT_TRUE(At(units[2], 0, 1));
        EXPECT_TRUE(At(units[3], 1, 1));
    }
    {
        // Edges 0 and 2 cross.
        const TQVector2Dbl in[4] = {TQVector2Dbl(0, 0), TQVector2Dbl(10, 10), TQVector2Dbl(10, 0),
                                    TQVector2Dbl(0, 10)};
        EXPECT_EQ(2, ClassifyQuad(out, units, directions, in));
    }
    {
        // Turned the other way round: swapped into the same turn.
        const TQVector2Dbl in[4] = {TQVector2Dbl(0, 0), TQVector2Dbl(0, 10), TQVector2Dbl(10, 10),
                                    TQVector2Dbl(10, 0)};
        EXPECT_EQ(0, ClassifyQuad(out, units, directions, in));
        EXPECT_TRUE(At(out[1], 10, 0) && At(units[1], 0, 1));
    }
    {
        // A dart: corner (5, 4) lies inside the triangle of the others.
        const TQVector2Dbl in[4] = {TQVector2Dbl(0, 0), TQVector2Dbl(10, 0), TQVector2Dbl(5, 10),
                                    TQVector2Dbl(5, 4)};
        EXPECT_EQ(3, ClassifyQuad(out, units, directions, in));
        EXPECT_TRUE(At(out[3], 5, 4));
        EXPECT_TRUE(At(directions[3], 0, 0));
    }
}

TEST(TransformRegion, ContainsAndMapsPoints)
{
    TransformRegion region;
    region.SetSourceRect(VMRect(0, 0, 11, 11), true);
    EXPECT_TRUE(region.Contains(TQVector2Dbl(5, 5)));
    EXPECT_TRUE(region.Contains(TQVector2Dbl(0, 0)));
    EXPECT_FALSE(region.Contains(TQVector2Dbl(11, 5)));
    EXPECT_FALSE(region.Contains(TQVector2Dbl(-0.5, 5)));

    VMPoint out;
    ASSERT_TRUE(region.MapToSource(out, VMPoint(5, 5)));
    EXPECT_EQ(5, out.x);
    EXPECT_EQ(5, out.y);
    // Outside the quad: false, and the point comes back unchanged.
    EXPECT_FALSE(region.MapToSource(out, VMPoint(20, 3)));
    EXPECT_EQ(20, out.x);
    EXPECT_EQ(3, out.y);
    EXPECT_FALSE(region.MapToSource(out, VMPoint(-4, -7)));
    EXPECT_EQ(-4, out.x);
    EXPECT_EQ(-7, out.y);

    // Mirrored: the canvas's right side is the source's left.
    SetCorners(region, 10, 0, 0, 0, 0, 10, 10, 10);
    ASSERT_TRUE(region.MapToSource(out, VMPoint(8, 5)));
    EXPECT_EQ(2, out.x);
    EXPECT_EQ(5, out.y);
    VMPoint canvas;
    region.MapToCanvas(canvas, VMPoint(1, 1));  // the source's first pixel
    EXPECT_EQ(10, canvas.x);
    EXPECT_EQ(0, canvas.y);

    // A dart cannot be mapped back.
    SetCorners(region, 0, 0, 10, 0, 5, 10, 5, 4);
    EXPECT_FALSE(region.MapToSource(out, VMPoint(5, 2)));
}

TEST(TransformRegion, DrawsMirrorsAndQuarterTurnsExactly)
{
    const int32_t sw = 4, sh = 3;
    std::vector<TQColor64> source(sw * sh);
    for (int32_t y = 0; y < sh; ++y)
        for (int32_t x = 0; x < sw; ++x) source[y * sw + x] = PatternPixel(x, y, 3);
    const int32_t tw = 12, th = 12;

    TransformRegion region;
    region.SetSourceRect(VMRect(0, 0, sw, sh), true);
    // Mirrored in x, moved to 5, 2 (its corner 0 on the right).
    SetCorners(region, 8, 2, 5, 2, 5, 4, 8, 4);
    ASSERT_TRUE(region.IsTransformed());
    std::vector<TQColor64> target(tw * th, TQColor64{0, 0, 0, 0});
    region.DrawImage(source.data(), sw, sh, target.data(), tw, th, true);
    for (int32_t y = 0; y < sh; ++y)
        for (int32_t x = 0; x < sw; ++x)
            EXPECT_TRUE(SamePixel(source[y * sw + x], target[(2 + y) * tw + (8 - x)])) << x << "," << y;
    EXPECT_EQ(0, target[2 * tw + 4].a);
    EXPECT_EQ(0, target[5 * tw + 6].a);

    // A quarter turn: source x runs down from corner 0, source y to the left.
    SetCorners(region, 7, 1, 7, 4, 5, 4, 5, 1);
    std::vector<TQColor64> turned(tw * th, TQColor64{0, 0, 0, 0});
    region.DrawImage(source.data(), sw, sh, turned.data(), tw, th, false);
    for (int32_t y = 0; y < sh; ++y)
        for (int32_t x = 0; x < sw; ++x)
            EXPECT_TRUE(SamePixel(source[y * sw + x], turned[(1 + x) * tw + (7 - y)])) << x << "," << y;

    // Scaled up twice: warped, every target pixel of the quad covered.
    SetCorners(region, 0, 0, 7, 0, 7, 5, 0, 5);
    std::vector<TQColor64> scaled(tw * th, TQColor64{0, 0, 0, 0});
    region.DrawImage(source.data(), sw, sh, scaled.data(), tw, th, false);
    EXPECT_TRUE(SamePixel(source[0], scaled[0]));
    EXPECT_TRUE(SamePixel(source[sw * sh - 1], scaled[5 * tw + 7]));
    EXPECT_EQ(0, scaled[6 * tw + 8].a);
}

namespace {

struct Point2 {
    double x, y;
};

// Whether p lies inside the triangle t (either turn) at least margin away
// from each of its edges.
bool InsideTriangle(const Point2& p, const Point2 t[3], double margin)
{
    const double turn = (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[1].y - t[0].y) * (t[2].x - t[0].x);
    for (int32_t k = 0; k < 3; ++k) {
        const Point2& s = t[k];
        const Point2& e = t[(k + 1) % 3];
        const double length = sqrt((e.x - s.x) * (e.x - s.x) + (e.y - s.y) * (e.y - s.y));
        const double side = ((e.x - s.x) * (p.y - s.y) - (e.y - s.y) * (p.x - s.x)) / length;
        if ((turn > 0 ? side : -side) < margin) return false;
    }
    return true;
}

} // namespace

TEST(TransformRegion, DartsAndBowTiesDrawTheirPixels)
{
    // A 4 x 4 opaque source of distinct pixels; sampled once, nearest,
    // every drawn pixel is one source pixel unchanged.
    const int32_t sw = 4, sh = 4, tw = 16, th = 16;
    std::vector<TQColor64> source(sw * sh);
    for (int32_t y = 0; y < sh; ++y)
        for (int32_t x = 0; x < sw; ++x) {
            source[y * sw + x] = PatternPixel(x, y, 9);
            source[y * sw + x].a = 65280;
        }
    struct Probe {
        int32_t x, y;    // target pixel
        int32_t sx, sy;  // the source pixel it shows
    };
    struct Case {
        const char* what;
        double corners[8];
        int32_t kind;  // ClassifyQuad's answer
        // The drawn shape as two triangles: every pixel at least 0.75 inside
        // one of them is drawn.
        Point2 shape[2][3];
        std::vector<Probe> shows;
        std::vector<VMPoint> empty;  // outside the shape, inside the bounds
    } cases[] = {
        // Corner 3 dragged inwards, into the triangle of the others.
        {"dart",
         {0, 0, 12, 0, 6, 12, 6, 4},
         3,
         {{{0, 0}, {12, 0}, {6, 4}}, {{12, 0}, {6, 12}, {6, 4}}},
         {{1, 0, 0, 0}, {11, 0, 3, 0}, {6, 11, 3, 3}},
         {VMPoint(0, 6), VMPoint(1, 8), VMPoint(11, 8), VMPoint(12, 6), VMPoint(2, 10)}},
        // Edges 1 and 3 cross: the top row upright, the bottom row mirrored.
        {"bow tie",
         {0, 0, 10, 0, 0, 10, 10, 10},
         1,
         {{{0, 0}, {10, 0}, {5, 5}}, {{5, 5}, {0, 10}, {10, 10}}},
         {{1, 0, 0, 0}, {9, 0, 3, 0}, {1, 10, 3, 3}, {9, 10, 0, 3}},
         {VMPoint(0, 5), VMPoint(1, 4), VMPoint(10, 5), VMPoint(9, 6)}},
        // Edges 0 and 2 cross: the hourglass on its side.
        {"bow tie across",
         {0, 0, 10, 10, 10, 0, 0, 10},
         2,
         {{{0, 0}, {0, 10}, {5, 5}}, {{10, 0}, {10, 10}, {5, 5}}},
         {{0, 1, 0, 0}, {0, 9, 0, 3}, {10, 9, 3, 0}, {10, 1, 3, 3}},
         {VMPoint(5, 0), VMPoint(4, 1), VMPoint(5, 10), VMPoint(6, 9)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransformRegion region;
        region.SetSourceRect(VMRect(0, 0, sw, sh), true);
        SetCorners(region, c.corners[0], c.corners[1], c.corners[2], c.corners[3], c.corners[4], c.corners[5],
                   c.corners[6], c.corners[7]);
        TQVector2Dbl q[4], units[4], directions[4];
        EXPECT_EQ(c.kind, ClassifyQuad(q, units, directions, region.corners));
        VMRect bounds;
        region.GetBounds(bounds);
        for (const bool quality : {false, true}) {
            SCOPED_TRACE(quality ? "quality" : "preview");
            region.supersampling = 1;
            std::vector<TQColor64> target(tw * th, TQColor64{0, 0, 0, 0});
            region.DrawImage(source.data(), sw, sh, target.data(), tw, th, quality);
            int32_t drawn = 0;
            for (int32_t y = 0; y < th; ++y) {
                for (int32_t x = 0; x < tw; ++x) {
                    const TQColor64& p = target[y * tw + x];
                    drawn += p.a != 0;
                    if (x < bounds.left || x >= bounds.right || y < bounds.top || y >= bounds.bottom) {
                        EXPECT_EQ(0, p.a) << "outside the bounds at " << x << "," << y;
                    }
                    for (const auto& triangle : c.shape) {
                        if (InsideTriangle(Point2{double(x), double(y)}, triangle, 0.75)) {
                            EXPECT_EQ(65280, p.a) << "not drawn at " << x << "," << y;
                        }
                    }
                }
            }
            EXPECT_GT(drawn, 30);
            for (const VMPoint& e : c.empty) EXPECT_EQ(0, target[e.y * tw + e.x].a) << e.x << "," << e.y;
            if (quality) continue;  // supersampled: blends of neighbours
            for (const Probe& s : c.shows)
                EXPECT_TRUE(SamePixel(source[s.sy * sw + s.sx], target[s.y * tw + s.x])) << s.x << "," << s.y;
        }
    }
}
