// Control points through the free transform's mappings: the exact matrix
// of a move or mirror, the quadrilateral of the corners (its own corners,
// straight lines of a parallelogram, a single-pixel source), the clamp to
// storable coordinates, and the brush and shape-gradient factors.
#include <gtest/gtest.h>

#include "paths/PathTransform.h"

namespace {

// The corners run top-left, top-right, bottom-right, bottom-left, the order the "unchanged" case
// below spells out. The exact flag and the matrix are not touched here; the tests of the matrix
// path set both themselves.
PathPointMapping Quad(const VMRect& source, TQVector2Dbl c0, TQVector2Dbl c1, TQVector2Dbl c2, TQVector2Dbl c3)
{
    PathPointMapping m;
    m.source = source;
    m.corners[0] = c0;
    m.corners[1] = c1;
    m.corners[2] = c2;
    m.corners[3] = c3;
    return m;
}

} // namespace

TEST(PathTransform, TheQuadrilateralTakesTheSourceCornersOntoItsCornersAndKeepsLinesOfAParallelogram)
{
    // Source pixels 10..19 x 20..29 (inclusive corners 10..19, 20..29).
    const VMRect source(10, 20, 20, 30);
    // The right and bottom of the source are exclusive, so its corner pixels lie 9 apart, not 10.
    // Scaled twice, x from 10 to 19 becomes 10 to 28: 14.5 is halfway and lands on 19, while 28 is
    // two widths from the left edge and lands on 10 + 2 * 18 = 46. The mirror is x' = 29 - x,
    // which takes 12 to 17.
    struct Case {
        const char* what;
        TQVector2Dbl c[4];
        TQVector2Dbl in, out;
    } cases[] = {
        {"unchanged", {{10, 20}, {19, 20}, {19, 29}, {10, 29}}, {14.5, 24.5}, {14.5, 24.5}},
        {"scaled twice about the top-left", {{10, 20}, {28, 20}, {28, 38}, {10, 38}}, {19, 29}, {28, 38}},
        {"scaled, the centre", {{10, 20}, {28, 20}, {28, 38}, {10, 38}}, {14.5, 24.5}, {19, 29}},
        {"beyond the source", {{10, 20}, {28, 20}, {28, 38}, {10, 38}}, {28, 20}, {46, 20}},
        {"mirrored left-right", {{19, 20}, {10, 20}, {10, 29}, {19, 29}}, {12, 22}, {17, 22}},
        {"sheared: the centre of the parallelogram", {{10, 20}, {19, 20}, {28, 29}, {19, 29}}, {14.5, 24.5},
         {19, 24.5}},
        {"the bottom-right corner of a trapezoid", {{10, 20}, {19, 20}, {25, 29}, {4, 29}}, {19, 29}, {25, 29}},
    };
    for (const Case& c : cases) {
        const PathPointMapping m = Quad(source, c.c[0], c.c[1], c.c[2], c.c[3]);
        const TQVector2Dbl got = m.Map(c.in);
        EXPECT_NEAR(c.out.x, got.x, 1e-9) << c.what;
        EXPECT_NEAR(c.out.y, got.y, 1e-9) << c.what;
    }
}

TEST(PathTransform, PointsTheQuadrilateralCannotMapStayWhereTheyAre)
{
    // Lies off the line y = 0 that the flat frame below collapses to, so a point left alone can be
    // told from one pressed onto that line.
    const TQVector2Dbl p(3, 4);
    // An empty source.
    PathPointMapping empty = Quad(VMRect(5, 5, 5, 9), {0, 0}, {9, 0}, {9, 9}, {0, 9});
    EXPECT_EQ(3.0, empty.Map(p).x);
    // Two edges on one line: the lines are parallel.
    PathPointMapping flat = Quad(VMRect(0, 0, 10, 10), {0, 0}, {9, 0}, {18, 0}, {9, 0});
    EXPECT_EQ(3.0, flat.Map(p).x);
    // Any mapping onto the flat frame would have given y = 0; 4 shows that the input came back
    // unchanged.
    EXPECT_EQ(4.0, flat.Map(p).y);
}

TEST(PathTransform, ASourceOnePixelWideOrHighStillScalesAlongItsLine)
{
    // With inclusive corners such a source has no extent across its line, so its opposite corners
    // coincide and the position along the line alone decides the result. In the first case y runs
    // from 0 to 9; 4.5 is halfway, and halfway along 0 to 18 is 9.
    struct Case {
        const char* what;
        VMRect source;
        TQVector2Dbl c[4];
        TQVector2Dbl in, out;
    } cases[] = {
        {"a column scaled twice downwards", VMRect(5, 0, 6, 10), {{5, 0}, {5, 0}, {5, 18}, {5, 18}}, {5, 4.5}, {5, 9}},
        {"a column turned onto a row", VMRect(5, 0, 6, 10), {{5, 0}, {5, 0}, {-4, 0}, {-4, 0}}, {5, 9}, {-4, 0}},
        {"a row moved and stretched", VMRect(0, 7, 10, 8), {{10, 7}, {28, 7}, {28, 7}, {10, 7}}, {9, 7}, {28, 7}},
        {"a single pixel", VMRect(3, 3, 4, 4), {{6, 6}, {6, 6}, {6, 6}, {6, 6}}, {3, 3}, {6, 6}},
    };
    for (const Case& c : cases) {
        const PathPointMapping m = Quad(c.source, c.c[0], c.c[1], c.c[2], c.c[3]);
        const TQVector2Dbl got = m.Map(c.in);
        EXPECT_NEAR(c.out.x, got.x, 1e-9) << c.what;
        EXPECT_NEAR(c.out.y, got.y, 1e-9) << c.what;
    }
}

TEST(PathTransform, AControlPointTakesItsAnchorAndHandlesThroughTheExactMatrixAndKeepsTheRest)
{
    // Left-right mirror of pixels 0..9 onto 20..29: x' = 29 - x, y' = y + 5.
    PathPointMapping m;
    m.exact = true;
    m.matrix.SetIdentity();
    m.matrix.m[0][0] = -1;
    // The translation sits in row 3 of the matrix, not in its last column.
    m.matrix.m[3][0] = 29;
    m.matrix.m[3][1] = 5;
    PathCP from;
    from.anchor = TQVector2(2, 3);
    // Handles are absolute positions, not offsets from the anchor: (0, 1) has to arrive at (29,
    // 6), translation included.
    from.prevHandle = TQVector2(0, 1);
    from.nextHandle = TQVector2(4, 5);
    from.handleType = kPathHandleSharp;
    from.color = 0xff102030u;
    PathCP to;
    // Type and colour differ from those of the source point, so copying them over by mistake would
    // show.
    to.handleType = kPathHandleSmooth;
    to.color = 0xff405060u;
    MapPathCPGeometry(from, m, to);
    EXPECT_EQ(27.0f, to.anchor.x);
    EXPECT_EQ(8.0f, to.anchor.y);
    EXPECT_EQ(29.0f, to.prevHandle.x);
    EXPECT_EQ(6.0f, to.prevHandle.y);
    EXPECT_EQ(25.0f, to.nextHandle.x);
    EXPECT_EQ(10.0f, to.nextHandle.y);
    EXPECT_EQ(kPathHandleSmooth, to.handleType);
    EXPECT_EQ(0xff405060u, to.color);
}

TEST(PathTransform, MappedCoordinatesStayStorable)
{
    // A frame squeezed almost flat sends points far away; they stop at the
    // limit the path reader accepts.
    PathPointMapping m;
    m.exact = true;
    m.matrix.SetIdentity();
    // x = 1 would go to 1e9 and x = -1 to -1e9. The clamp works on both signs and on each axis by
    // itself, so y keeps its 1.
    m.matrix.m[0][0] = 1e9;
    const TQVector2 far = m.Map(TQVector2(1, 1));
    EXPECT_EQ(kPathCoordinateLimit, far.x);
    const TQVector2 below = m.Map(TQVector2(-1, 1));
    EXPECT_EQ(-kPathCoordinateLimit, below.x);
    EXPECT_EQ(1.0f, far.y);
}

TEST(PathTransform, BrushFactorIsThePerimeterRatio)
{
    // The perimeter is 40 here and 80 for the doubled square, hence the factor 2. Moving the
    // square keeps the edge lengths. A perimeter of zero on either side gives 1, so a brush
    // neither vanishes nor is divided by zero.
    const TQVector2Dbl setUp[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const TQVector2Dbl doubled[4] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
    const TQVector2Dbl moved[4] = {{5, 5}, {15, 5}, {15, 15}, {5, 15}};
    const TQVector2Dbl point[4] = {{3, 3}, {3, 3}, {3, 3}, {3, 3}};
    EXPECT_DOUBLE_EQ(2.0, TransformBrushFactor(setUp, doubled));
    EXPECT_DOUBLE_EQ(1.0, TransformBrushFactor(setUp, moved));
    EXPECT_DOUBLE_EQ(1.0, TransformBrushFactor(setUp, point));   // collapsed now
    EXPECT_DOUBLE_EQ(1.0, TransformBrushFactor(point, doubled)); // degenerate as set up

    float offset = 6.0f, scale = 0.25f;
    // Both terms are changed in place and in opposite directions: the offset is multiplied by the
    // factor, 6 * 2 = 12, and the scale divided by it, 0.25 / 2 = 0.125.
    ScaleShapeGradientTerms(offset, scale, 2.0);
    EXPECT_FLOAT_EQ(12.0f, offset);
    EXPECT_FLOAT_EQ(0.125f, scale);
}
