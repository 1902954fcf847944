// The drag algebra of path parts: anchors (with Ctrl alone, along a
// straight side with the line constraint), handles by handle type with the
// Ctrl, Shift and Alt rules and the handle line grabbed at a quarter,
// segments moved or bent, and the shape edits of the rectangle, polygon
// and ellipse tools.
#include <gtest/gtest.h>

#include <math.h>

#include "paths/PathDragGeometry.h"
#include "paths/PathSelection.h"
#include "raster/geometry/TQPolynomial.h"

namespace {

void Set(PathCP& p, TQVector2 anchor, TQVector2 prev, TQVector2 next, int8_t type, bool straight = false)
{
    p.anchor = anchor;
    p.prevHandle = prev;
    p.nextHandle = next;
    p.handleType = type;
    p.straight = straight;
}

void ExpectAt(const TQVector2& v, double x, double y, const char* what)
{
    EXPECT_NEAR(x, v.x, 1e-4) << what;
    EXPECT_NEAR(y, v.y, 1e-4) << what;
}

} // namespace

TEST(PathDrag, AnAnchorMovesWithItsHandlesOrAloneWithCtrl)
{
    // Point at (10, 10) between a straight incoming side from (0, 10) and
    // a curved outgoing one toward (40, 10).
    PathCP saved[1];
    Set(saved[0], TQVector2(10, 10), TQVector2(6, 6), TQVector2(14, 6), kPathHandleSmooth);
    PathDragContext c;
    c.hasPrev = c.hasNext = true;
    c.prevAnchor = TQVector2Dbl(0, 10);
    c.nextAnchor = TQVector2Dbl(40, 10);
    c.inStraight = true;
    PathPartDrag d;
    d.part = kPathPartAnchor;
    d.offset = TQVector2Dbl(3, -2);
    PathCP out[1];
    ASSERT_TRUE(ApplyPathPartDrag(saved, c, d, out));
    ExpectAt(out[0].anchor, 13, 8, "anchor");
    ExpectAt(out[0].prevHandle, 9, 4, "prev");
    ExpectAt(out[0].nextHandle, 17, 4, "next");
    EXPECT_EQ(kPathHandleSmooth, out[0].handleType);

    // Ctrl: the handles stay (the straight side's at its third) and the
    // point turns sharp.
    d.ctrl = true;
    ASSERT_TRUE(ApplyPathPartDrag(saved, c, d, out));
    ExpectAt(out[0].anchor, 13, 8, "anchor");
    ExpectAt(out[0].prevHandle, 10 - 10 * kPathDragThird, 10, "prev at the third");
    ExpectAt(out[0].nextHandle, 14, 6, "next stays");
    EXPECT_EQ(kPathHandleSharp, out[0].handleType);

    // An open path's end keeps its type; its missing side mirrors the
    // other.
    saved[0].handleType = kPathHandleEnd;
    PathDragContext end;
    end.hasNext = true;
    end.nextAnchor = TQVector2Dbl(40, 10);
    end.outStraight = true;
    end.firstOfOpen = true;
    ASSERT_TRUE(ApplyPathPartDrag(saved, end, d, out));
    EXPECT_EQ(kPathHandleEnd, out[0].handleType);
    ExpectAt(out[0].prevHandle, 10 - 30 * kPathDragThird, 10, "mirrored third");
    ExpectAt(out[0].nextHandle, 10 + 30 * kPathDragThird, 10, "third toward the next");
}

TEST(PathDrag, TheLineConstraintSlidesAlongTheStraightSides)
{
    PathDragContext both;
    both.hasPrev = both.hasNext = true;
    both.prevAnchor = TQVector2Dbl(0, 0);
    both.nextAnchor = TQVector2Dbl(20, 20);
    both.inStraight = both.outStraight = true;
    TQLine2Dbl line;
    // Both sides straight: the line through the neighbours.
    ASSERT_TRUE(GetPathAnchorLine(TQVector2Dbl(10, 0), both, line));
    TQVector2Dbl d = GetOffsetOnLine(line, TQVector2Dbl(4, 8), TQVector2Dbl(10, 0));
    EXPECT_NEAR(-4.0, d.x, 1e-9);
    EXPECT_NEAR(6.0, d.y, 1e-9);
    // Only the incoming side: along it.
    PathDragContext in = both;
    in.outStraight = false;
    ASSERT_TRUE(GetPathAnchorLine(TQVector2Dbl(10, 0), in, line));
    d = GetOffsetOnLine(line, TQVector2Dbl(15, 7), TQVector2Dbl(10, 0));
    EXPECT_NEAR(5.0, d.x, 1e-9);
    EXPECT_NEAR(0.0, d.y, 1e-9);
    // Neither: no line.
    in.inStraight = false;
    EXPECT_FALSE(GetPathAnchorLine(TQVector2Dbl(10, 0), in, line));
}

TEST(PathDrag, HandlesFollowTheirHandleType)
{
    // The anchor at the origin, the previous handle at (-10, 0), the next
    // at (0, 5); the pointer drags the previous handle by (0, -10).
    struct Case {
        const char* name;
        int8_t type;
        bool ctrl;
        int8_t typeAfter;
        double nextX, nextY;  // the other handle afterwards
    };
    const double s = 5.0 / sqrt(2.0);
    const Case cases[] = {
        {"symmetric mirrors", kPathHandleSymmetric, false, kPathHandleSymmetric, 10, 10},
        {"smooth turns opposite, keeping its length", kPathHandleSmooth, false, kPathHandleSmooth, s, s},
        {"sharp stays", kPathHandleSharp, false, kPathHandleSharp, 0, 5},
        {"Ctrl makes symmetric sharp", kPathHandleSymmetric, true, kPathHandleSharp, 0, 5},
        {"Ctrl makes smooth sharp", kPathHandleSmooth, true, kPathHandleSharp, 0, 5},
        {"Ctrl makes sharp smooth", kPathHandleSharp, true, kPathHandleSmooth, s, s},
        {"an end stays an end", kPathHandleEnd, true, kPathHandleEnd, 0, 5},
    };
    for (const Case& k : cases) {
        PathCP saved[1];
        Set(saved[0], TQVector2(0, 0), TQVector2(-10, 0), TQVector2(0, 5), k.type);
        PathDragContext c;
        PathPartDrag d;
        d.part = kPathPartPrevHandle;
        d.ctrl = k.ctrl;
        d.pressPoint = TQVector2Dbl(-10, 0);
        d.pointer = TQVector2Dbl(-10, -10);
        d.offset = TQVector2Dbl(0, -10);
        PathCP out[1];
        ASSERT_TRUE(ApplyPathPartDrag(saved, c, d, out)) << k.name;
        ExpectAt(out[0].prevHandle, -10, -10, k.name);
        EXPECT_EQ(k.typeAfter, out[0].handleType) << k.name;
        ExpectAt(out[0].nextHandle, k.nextX, k.nextY, k.name);
        ExpectAt(out[0].anchor, 0, 0, k.name);
    }
}

TEST(PathDrag, HandleLinesShiftAndAlt)
{
    PathCP saved[1];
    Set(saved[0], TQVector2(0, 0), TQVector2(0, 0), TQVector2(20, 0), kPathHandleSharp);
    PathDragContext c;
    PathPartDrag d;
    // The handle line grabbed at a quarter: the end moves four times as far.
    d.part = kPathPartNextLine;
    d.pressPoint = TQVector2Dbl(5, 0);
    d.pointer = TQVector2Dbl(5, 2);
    d.offset = TQVector2Dbl(0, 2);
    PathCP out[1];
    ASSERT_TRUE(ApplyPathPartDrag(saved, c, d, out));
    ExpectAt(out[0].nextHandle, 20, 8, "four times");

    // Shift: the length alone (the pointer's projection).
    d.part = kPathPartNextHandle;
    d.shift = true;
    d.pressPoint = TQVector2Dbl(20, 0);
    d.pointer = TQVector2Dbl(30, 7);
    d.offset = TQVector2Dbl(10, 7);
    ASSERT_TRUE(ApplyPathPartDrag(saved, c, d, out));
    ExpectAt(out[0].nextHandle, 30, 0, "length only");
    // Alt: the direction alone.
    d.shift = false;
    d.alt = true;
    d.pointer = TQVector2Dbl(0, 5);
    ASSERT_TRUE(ApplyPathPartDrag(saved, c, d, out));
    ExpectAt(out[0].nextHandle, 0, 20, "direction only");
    // Both: freely.
    d.shift = true;
    ASSERT_TRUE(ApplyPathPartDrag(saved, c, d, out));
    ExpectAt(out[0].nextHandle, 30, 7, "free");
}

TEST(PathDrag, SegmentsMoveBodilyOrBend)
{
    PathCP saved[2];
    Set(saved[0], TQVector2(0, 0), TQVector2(0, 0), TQVector2(0, 0), kPathHandleSharp, true);
    Set(saved[1], TQVector2(30, 0), TQVector2(30, 0), TQVector2(30, 0), kPathHandleSharp, true);
    PathDragContext c;
    PathPartDrag d;
    d.part = kPathPartSegment;
    d.t = 0.5;
    d.offset = TQVector2Dbl(2, 6);
    PathCP out[2];
    // A straight segment moves bodily.
    ASSERT_TRUE(ApplyPathPartDrag(saved, c, d, out));
    ExpectAt(out[0].anchor, 2, 6, "start");
    ExpectAt(out[1].anchor, 32, 6, "end");
    EXPECT_TRUE(out[0].straight);
    // With Ctrl it bends, from inner points at the thirds: the curve point
    // at t moves by the offset, the anchors stay.
    d.ctrl = true;
    ASSERT_TRUE(ApplyPathPartDrag(saved, c, d, out));
    EXPECT_FALSE(out[0].straight);
    ExpectAt(out[0].anchor, 0, 0, "start stays");
    ExpectAt(out[1].anchor, 30, 0, "end stays");
    const TQVector2Dbl p0(0, 0), p3(30, 0);
    const TQVector2Dbl p1(out[0].nextHandle.x, out[0].nextHandle.y), p2(out[1].prevHandle.x, out[1].prevHandle.y);
    TQVector2Dbl parts[7];
    SplitBezier(p0, p1, p2, p3, 0.5, parts);
    EXPECT_NEAR(15 + 2, parts[3].x, 1e-3);
    EXPECT_NEAR(6, parts[3].y, 1e-3);

    // A curved segment bends; a symmetric end point mirrors its far handle.
    saved[0].straight = false;
    saved[1].handleType = kPathHandleSymmetric;
    saved[0].nextHandle = TQVector2(10, 0);
    saved[1].prevHandle = TQVector2(20, 0);
    saved[1].nextHandle = TQVector2(40, 0);
    d.ctrl = false;
    ASSERT_TRUE(ApplyPathPartDrag(saved, c, d, out));
    ExpectAt(out[1].nextHandle, 60 - out[1].prevHandle.x, -out[1].prevHandle.y, "mirrored");
    // Bent at its very end: nothing can change.
    d.t = 1.0;
    EXPECT_FALSE(ApplyPathPartDrag(saved, c, d, out));
}

TEST(PathDrag, RectangleShapeEdits)
{
    // The corner (40, 30) of a rectangle with its neighbours (0, 30) and
    // (40, 0), dragged from (40, 30) to (45, 33).
    PathCP saved[3];
    Set(saved[0], TQVector2(0, 30), TQVector2(0, 30), TQVector2(0, 30), kPathHandleSharp, true);
    Set(saved[1], TQVector2(40, 30), TQVector2(40, 30), TQVector2(40, 30), kPathHandleSharp, true);
    Set(saved[2], TQVector2(40, 0), TQVector2(40, 0), TQVector2(40, 0), kPathHandleSharp, true);
    PathCP out[3];
    ApplyRectangleShapeEdit(saved, 3, TQVector2Dbl(), TQVector2Dbl(40, 30), TQVector2Dbl(45, 33), false, out);
    ExpectAt(out[0].anchor, 0, 33, "the bottom side moves down");
    ExpectAt(out[1].anchor, 45, 33, "the corner follows both");
    ExpectAt(out[2].anchor, 45, 0, "the right side moves right");
    // Ctrl: both sides by the larger offset.
    ApplyRectangleShapeEdit(saved, 3, TQVector2Dbl(), TQVector2Dbl(40, 30), TQVector2Dbl(45, 33), true, out);
    ExpectAt(out[0].anchor, 0, 35, "bottom by 5");
    ExpectAt(out[1].anchor, 45, 35, "corner");
    ExpectAt(out[2].anchor, 45, 0, "right by 5");
    // One side (a segment) follows the pointer, outward and inward, with
    // Ctrl as without it (there is no second side to even out).
    ApplyRectangleShapeEdit(saved, 2, TQVector2Dbl(), TQVector2Dbl(20, 30), TQVector2Dbl(20, 34), false, out);
    ExpectAt(out[0].anchor, 0, 34, "segment start");
    ExpectAt(out[1].anchor, 40, 34, "segment end");
    ApplyRectangleShapeEdit(saved, 2, TQVector2Dbl(), TQVector2Dbl(20, 30), TQVector2Dbl(20, 26), true, out);
    ExpectAt(out[0].anchor, 0, 26, "inward with Ctrl");
    ExpectAt(out[1].anchor, 40, 26, "inward with Ctrl");
    // An open path's end moves along its side by the change of distance.
    ApplyRectangleShapeEdit(saved + 1, 1, TQVector2Dbl(0, 30), TQVector2Dbl(40, 30), TQVector2Dbl(50, 32), false,
                            out);
    EXPECT_NEAR(30.0f, out[0].anchor.y, 1e-4);
    EXPECT_NEAR(40 + sqrt(50.0 * 50 + 4) - 40, out[0].anchor.x, 1e-4);
}

TEST(PathDrag, PolygonAndEllipseShapeEdits)
{
    // A square about the origin.
    PathCP saved[4];
    const TQVector2 corners[4] = {TQVector2(10, 0), TQVector2(0, 10), TQVector2(-10, 0), TQVector2(0, -10)};
    for (int32_t i = 0; i < 4; ++i) {
        Set(saved[i], corners[i], corners[i], corners[i], kPathHandleSharp, true);
    }
    PathCP out[4];
    TQVector2Dbl mark;
    const TQVector2Dbl centre(0, 0);
    // An anchor dragged a quarter turn and twice as far: rotated and
    // scaled.
    ASSERT_TRUE(ApplyCentroidShapeEdit(saved, 4, centre, TQVector2Dbl(10, 0), TQVector2Dbl(0, 20), kPathPartAnchor,
                                       false, out, mark));
    ExpectAt(out[0].anchor, 0, 20, "0");
    ExpectAt(out[1].anchor, -20, 0, "1");
    EXPECT_NEAR(0.0, mark.x, 1e-4);
    EXPECT_NEAR(20.0, mark.y, 1e-4);
    // Ctrl: rotated only.
    ASSERT_TRUE(ApplyCentroidShapeEdit(saved, 4, centre, TQVector2Dbl(10, 0), TQVector2Dbl(0, 20), kPathPartAnchor,
                                       true, out, mark));
    ExpectAt(out[0].anchor, 0, 10, "0 rotated");
    // A segment dragged across the centre mirrors the shape.
    ASSERT_TRUE(ApplyCentroidShapeEdit(saved, 4, centre, TQVector2Dbl(5, 5), TQVector2Dbl(-5, -5), kPathPartSegment,
                                       false, out, mark));
    ExpectAt(out[0].anchor, -10, 0, "mirrored");
    ExpectAt(out[1].anchor, 0, -10, "mirrored");
    // A handle with Ctrl leaves it; on the centre nothing changes.
    ASSERT_TRUE(ApplyCentroidShapeEdit(saved, 4, centre, TQVector2Dbl(10, 0), TQVector2Dbl(30, 0),
                                       kPathPartNextHandle, true, out, mark));
    ExpectAt(out[0].anchor, 10, 0, "kept");
    EXPECT_FALSE(ApplyCentroidShapeEdit(saved, 4, centre, centre, TQVector2Dbl(30, 0), kPathPartAnchor, false, out,
                                        mark));
}
