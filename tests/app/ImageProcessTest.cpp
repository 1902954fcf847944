// The image processes' own work, without a document: canvas-size offsets,
// scaling sizes and factors, rotation geometry and pixel moves, flips,
// trimming phases, and the options read from the store.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "app/processes/ImageProcess.h"
#include "app/processes/ProcessOptions.h"
#include "raster/geometry/TQVector.h"
#include "tests/app/ProcessTestSupport.h"

namespace {

// ---- helpers ---------------------------------------------------------------

using tqprocesstest::Image;
using tqprocesstest::MemoryOptionStore;

// The numbered test images carry the source column in red and the row in green, scaled by 256.
// Reading them back from an output pixel tells which source pixel it came from.
int32_t SourceX(const TQColor64& p)
{
    return p.r / 256;
}
int32_t SourceY(const TQColor64& p)
{
    return p.g / 256;
}

// Holds the layer attributes that ProcessLayer takes by pointer, so a process may change them. The
// defaults describe a visible layer at opacity 100, and a test changes just the field it is about.
struct LayerArgs {
    int32_t action = 0;
    int32_t visible = 1;
    int32_t blend = 0;
    int32_t opacity = 100;
    int32_t mask = 0;
    char name[64] = "layer";
};

// Runs one layer through a phase. The output rectangle is first made empty, with right below left,
// so a process that writes nothing leaves a result the caller can recognise. A null inRect stands
// for a layer without pixels.
bool Process(ImageProcess& p, int32_t phase, Image& out, VMRect& outRect, const Image& in, const VMRect* inRect,
             LayerArgs& a, bool vector = false)
{
    outRect = VMRect(0, 0, -1, -1);
    return p.ProcessLayer(phase, 0, -1, 0, out.px.data(), &outRect, in.px.data(), inRect, vector, &a.action,
                          &a.visible, &a.blend, &a.opacity, &a.mask, a.name);
}

// Runs one phase and returns its code. As the tests below use it, 1 means the layers are visited,
// -1 skips them, -2 stops the apply and 0 ends it. The width and height go in as the current
// canvas and come back as the new one.
int32_t Phase(ImageProcess& p, int32_t phase, int32_t& w, int32_t& h, const uint8_t* mask = nullptr,
              const VMRect* bounds = nullptr)
{
    int32_t readOnly = 0;
    VMRect none(0, 0, -1, -1);
    return p.RunPhase(phase, &w, &h, nullptr, mask, bounds ? bounds : &none, &readOnly);
}

bool SameRect(const VMRect& a, const VMRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Swaps the global option store for the life of the scope. Declare it after the store and before
// any process that uses it, because processes write their options in their destructors and must
// still find the test's store.
class StoreScope {
public:
    // The old store is fetched in the initialiser list, before the new one is set in the body. The
    // other order would save the new store and restore nothing.
    explicit StoreScope(ProcessOptionStore* store) : previous(GetProcessOptionStore()) { SetProcessOptionStore(store); }
    ~StoreScope() { SetProcessOptionStore(previous); }

private:
    ProcessOptionStore* previous;
};

// Does for the dialog hook what StoreScope does for the store: the previous hook comes back even
// when an ASSERT leaves the test early.
class HookScope {
public:
    explicit HookScope(ImageProcessDialogHook hook) : previous(GetImageProcessDialogHook())
    {
        SetImageProcessDialogHook(hook);
    }
    ~HookScope() { SetImageProcessDialogHook(previous); }

private:
    ImageProcessDialogHook previous;
};

// ---- canvas size -------------------------------------------------------------

TEST(ResizeImageProcessTest, AnchorOffsetsTruncateTowardZero)
{
    // Anchors count row by row on a 3 x 3 grid: the column is anchor % 3 and the row anchor / 3.
    // Column 0 gives offset 0, column 1 half the difference and column 2 all of it, and rows do
    // the same downwards. Anchor 5 from 100 x 100 to 80 x 60 gives 80 - 100 = -20 and (60 - 100) /
    // 2 = -20.
    struct Case {
        int32_t anchor, oldW, oldH, newW, newH, phase, dx, dy;
    };
    const Case cases[] = {
        {4, 100, 100, 99, 99, 1, 0, 0},     // (99 - 100) / 2 truncates to 0
        {4, 100, 100, 97, 97, 1, -1, -1},
        {4, 100, 100, 103, 101, 1, 1, 0},
        {0, 100, 100, 150, 120, 1, 0, 0},
        {2, 100, 100, 150, 120, 1, 50, 0},
        {6, 100, 100, 150, 120, 1, 0, 20},
        {8, 100, 100, 150, 120, 1, 50, 20},
        {5, 100, 100, 80, 60, 1, -20, -20},
        {4, 100, 100, 100, 100, -1, 0, 0},  // same size: nothing to do
    };
    for (const Case& c : cases) {
        ResizeImageProcess p(32939);
        // Set explicitly because the constructor may take the anchor from stored options.
        p.anchor = c.anchor;
        p.Prepare(c.oldW, c.oldH, 1, 0, -1, 0, 0, 1);
        // The new size must be set after Prepare, which starts it at the size of the image.
        p.newWidth = c.newW;
        p.newHeight = c.newH;
        int32_t w = c.oldW, h = c.oldH;
        EXPECT_EQ(c.phase, Phase(p, 0, w, h)) << "anchor " << c.anchor;
        EXPECT_EQ(c.newW, w);
        EXPECT_EQ(c.newH, h);
        // When the size does not change the process has nothing to place, so the offsets are not
        // checked.
        if (c.phase > 0) {
            EXPECT_EQ(c.dx, p.offsetX) << "anchor " << c.anchor << " to " << c.newW;
            EXPECT_EQ(c.dy, p.offsetY) << "anchor " << c.anchor << " to " << c.newH;
        }
    }
}

TEST(ResizeImageProcessTest, MovesPixelsAndPointsByTheOffset)
{
    ResizeImageProcess p(32939);
    // Anchor 8 keeps the old image in the bottom right corner, so going from 4 x 4 to 6 x 5 moves
    // everything by 6 - 4 = 2 across and 5 - 4 = 1 down.
    p.anchor = 8;
    p.Prepare(4, 4, 1, 0, -1, 0, 0, 1);
    p.newWidth = 6;
    p.newHeight = 5;
    int32_t w = 4, h = 4;
    ASSERT_EQ(1, Phase(p, 0, w, h));
    Image in(4, 4), out(6, 5);
    in.Number();
    // Layer rectangles exclude their right and bottom edges. Moved by 2 and 1, (1, 1, 3, 4)
    // becomes (3, 2, 5, 5), and target pixel (4, 4) comes from source (2, 3).
    const VMRect content(1, 1, 3, 4);
    VMRect outRect;
    LayerArgs a;
    ASSERT_TRUE(Process(p, 0, out, outRect, in, &content, a));
    EXPECT_TRUE(SameRect(VMRect(3, 2, 5, 5), outRect));
    EXPECT_EQ(1, SourceX(out.at(3, 2)));
    EXPECT_EQ(1, SourceY(out.at(3, 2)));
    EXPECT_EQ(2, SourceX(out.at(4, 4)));
    EXPECT_EQ(3, SourceY(out.at(4, 4)));
    EXPECT_EQ(0, out.at(2, 2).a);  // outside the content: not copied
    // Points move by the same offset as pixels but keep their fractions: 1.5 + 2 = 3.5 and 0.25 +
    // 1 = 1.25.
    double x = 1.5, y = 0.25;
    ASSERT_TRUE(p.AdjustLocate(0, 0, -1, &x, &y));
    EXPECT_DOUBLE_EQ(3.5, x);
    EXPECT_DOUBLE_EQ(1.25, y);
    // A layer without pixels writes nothing.
    ASSERT_TRUE(Process(p, 0, out, outRect, in, nullptr, a));
    EXPECT_GT(outRect.left, outRect.right);
}

// ---- scaling ---------------------------------------------------------------------

TEST(ScaleImageProcessTest, BatchRatioTruncatesAndClampsEachSide)
{
    // The ratios are percentages and the two sides are worked out separately. 101 at 50 gives
    // 50.5, cut to 50; 2000 at 300 gives 6000, held at 5120; 10 at 5 gives 0.5, raised to 1.
    struct Case {
        int32_t w, h, rw, rh, ew, eh;
    };
    const Case cases[] = {
        {101, 101, 50, 50, 50, 50},
        {2000, 2000, 300, 300, 5120, 5120},
        {400, 300, 1, 1, 4, 3},
        {10, 10, 1, 5, 1, 1},  // below one pixel: 1
    };
    for (const Case& c : cases) {
        ScaleImageProcess p(32946);
        p.sizeByRatio = true;
        p.ratioWidth = c.rw;
        p.ratioHeight = c.rh;
        p.Prepare(c.w, c.h, 1, 0, -1, 0, 0, 1);
        // Needs the image size from Prepare, and replaces the new size only when sizeByRatio is
        // set.
        p.ApplyBatchRatio();
        EXPECT_EQ(c.ew, p.newWidth) << c.w << " at " << c.rw;
        EXPECT_EQ(c.eh, p.newHeight);
    }
    // In pixel mode the stored size is used unchanged.
    ScaleImageProcess fixed(32946);
    // At 2000 x 2000 a ratio would give quite different numbers, so 123 x 45 coming back shows
    // that the ratio was not applied.
    fixed.Prepare(2000, 2000, 1, 0, -1, 0, 0, 1);
    fixed.newWidth = 123;
    fixed.newHeight = 45;
    fixed.ApplyBatchRatio();
    EXPECT_EQ(123, fixed.newWidth);
    EXPECT_EQ(45, fixed.newHeight);
}

TEST(ScaleImageProcessTest, SameSizeSkipsAndFactorsFollowTheSize)
{
    ScaleImageProcess p(32946);
    p.Prepare(400, 300, 1, 0, -1, 0, 0, 1);
    p.newWidth = 400;
    p.newHeight = 300;
    int32_t w = 400, h = 300;
    EXPECT_EQ(-1, Phase(p, 0, w, h));
    // The same process is run again with a changed size, which shows that phase 0 works from the
    // current values and not from the earlier skip.
    p.newWidth = 200;
    p.newHeight = 600;
    EXPECT_EQ(1, Phase(p, 0, w, h));
    EXPECT_EQ(200, w);
    EXPECT_EQ(600, h);
    double sx = 1.0, sy = 1.0;
    // The factors are new size over old size, separately for each direction: 200 / 400 = 0.5 and
    // 600 / 300 = 2. They are multiplied into the values passed in, so these start at 1.
    p.AdjustScale(0, 0, &sx, &sy);
    EXPECT_DOUBLE_EQ(0.5, sx);
    EXPECT_DOUBLE_EQ(2.0, sy);
    // With this off, the brush scale must come back untouched, although the canvas still changes
    // size.
    p.changeBrush = false;
    sx = sy = 1.0;
    p.AdjustScale(0, 0, &sx, &sy);
    EXPECT_DOUBLE_EQ(1.0, sx);
    EXPECT_DOUBLE_EQ(1.0, sy);
    // Points move with the canvas whether or not the brushes do.
    double x = 100.0, y = 30.0;
    ASSERT_TRUE(p.AdjustLocate(0, 0, -1, &x, &y));
    EXPECT_DOUBLE_EQ(50.0, x);
    EXPECT_DOUBLE_EQ(60.0, y);
}

TEST(ScaleImageProcessTest, EnlargesEveryPixelOfAnOpaqueLayer)
{
    ScaleImageProcess p(32946);
    // With both options off, each target pixel takes one source pixel unmixed, so the source
    // numbers can be compared exactly.
    p.resample.bilinear = false;
    p.resample.antiAlias = false;
    p.Prepare(2, 2, 1, 0, -1, 0, 0, 1);
    p.newWidth = 6;
    p.newHeight = 4;
    int32_t w = 2, h = 2;
    ASSERT_EQ(1, Phase(p, 0, w, h));
    Image in(2, 2), out(6, 4);
    in.Number();
    const VMRect content(0, 0, 2, 2);
    VMRect outRect;
    LayerArgs a;
    ASSERT_TRUE(Process(p, 0, out, outRect, in, &content, a));
    EXPECT_TRUE(SameRect(VMRect(0, 0, 6, 4), outRect));
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 6; ++x) {
            // 0xFF00 is 255 * 256, full opacity in this pixel format. The edges count too: a
            // border that faded towards transparent would fail here.
            ASSERT_EQ(0xFF00, out.at(x, y).a) << x << "," << y;
            // The width grows from 2 to 6 and the height from 2 to 4, so a source pixel covers a
            // block 3 wide and 2 high. Target (4, 3) therefore comes from source (1, 1).
            EXPECT_EQ(x / 3, SourceX(out.at(x, y))) << x << "," << y;
            EXPECT_EQ(y / 2, SourceY(out.at(x, y))) << x << "," << y;
        }
    }
    // Vector content: only the rectangle, no pixels.
    Image blank(6, 4);
    ASSERT_TRUE(Process(p, 0, blank, outRect, in, &content, a, true));
    EXPECT_TRUE(SameRect(VMRect(0, 0, 6, 4), outRect));
    EXPECT_EQ(0, blank.at(0, 0).a);
}

// ---- rotation ----------------------------------------------------------------------

TEST(RotationGeometryTest, SizesOfTheAngleClasses)
{
    // A result of -1 means the angle is a whole number of turns, within a small tolerance, and
    // nothing is to be done. The exact flag marks quarter and half turns, which move whole pixels
    // without resampling. Quarter turns swap width and height.
    struct Case {
        double angle;
        int32_t w, h, result, ew, eh;
        bool exact;
    };
    const Case cases[] = {
        {0.0, 100, 60, -1, 100, 60, false},
        {360.0, 100, 60, -1, 100, 60, false},
        {-360.0, 100, 60, -1, 100, 60, false},
        {0.0000004, 100, 60, -1, 100, 60, false},
        {359.9999999, 100, 60, -1, 100, 60, false},
        {720.0, 100, 60, -1, 100, 60, false},
        {90.0, 100, 60, 1, 60, 100, true},
        {-270.0, 100, 60, 1, 60, 100, true},
        {-90.0, 100, 60, 1, 60, 100, true},
        {270.0, 100, 60, 1, 60, 100, true},
        {180.0, 100, 60, 1, 100, 60, true},
        {-180.0, 100, 60, 1, 100, 60, true},
        {45.0, 100, 100, 1, 142, 142, false},  // corners at +-70.71: floors -71 and 70
    };
    for (const Case& c : cases) {
        RotationGeometry g;
        EXPECT_EQ(c.result, ComputeRotation(c.angle, c.w, c.h, g)) << c.angle;
        // With nothing to do, the geometry is not a result to rely on, so its fields are not
        // compared.
        if (c.result < 0) continue;
        EXPECT_EQ(c.ew, g.newWidth) << c.angle;
        EXPECT_EQ(c.eh, g.newHeight) << c.angle;
        EXPECT_EQ(c.exact, g.exact) << c.angle;
    }
    // Just past a quarter turn: the resampling path, a canvas slightly
    // larger than H x W.
    RotationGeometry g;
    // The box of the turned image is about 60.9 wide and 100.5 high, so the canvas must grow past
    // 60 x 100, but by no more than the few pixels that rounding outwards adds.
    ASSERT_EQ(1, ComputeRotation(90.5, 100, 60, g));
    EXPECT_FALSE(g.exact);
    EXPECT_GT(g.newWidth, 60);
    EXPECT_GT(g.newHeight, 100);
    EXPECT_LT(g.newWidth, 64);
    EXPECT_LT(g.newHeight, 104);
    // Not a number: nothing to do rather than a garbage canvas.
    EXPECT_EQ(-1, ComputeRotation(nan(""), 100, 60, g));
}

TEST(RotationGeometryTest, EquivalentAnglesGiveTheSameMatrices)
{
    // The two angles in a pair describe the same turn, so they must end in the same case and not
    // in two nearly equal computations.
    const double pairs[][2] = {{90.0, -270.0}, {-90.0, 270.0}, {180.0, -180.0}};
    for (const auto& pair : pairs) {
        RotationGeometry a, b;
        ComputeRotation(pair[0], 400, 200, a);
        ComputeRotation(pair[1], 400, 200, b);
        // The bytes are compared, not the values within a tolerance. A tiny remainder from a sine
        // or cosine, or a -0.0 in place of 0.0, would make the point matrices differ.
        EXPECT_EQ(0, memcmp(a.pixelMatrix.m, b.pixelMatrix.m, sizeof a.pixelMatrix.m)) << pair[0];
        EXPECT_EQ(0, memcmp(a.pointMatrix.m, b.pointMatrix.m, sizeof a.pointMatrix.m)) << pair[0];
    }
}

// The centre of the source pixel that the index matrix puts into a target
// pixel is carried by the point matrix onto that target pixel's centre: on
// a canvas that is not square this catches an offset of H where W belongs
// (or the missing -1 of the index matrix).
void ExpectPixelAndPointMatricesAgree(const TQMatrix3Int& pixels, const TQMatrix4Dbl& points, int32_t newW,
                                      int32_t newH, const char* what)
{
    // The four corners show a wrong offset or swapped axes, and the inner point shows a wrong
    // step. They are target pixels, so they must lie within the new canvas.
    const int32_t samples[][2] = {{0, 0}, {newW - 1, 0}, {0, newH - 1}, {newW - 1, newH - 1}, {newW / 3, newH / 5}};
    for (const auto& t : samples) {
        // The pixel matrix goes from target index to source index. The index is multiplied as a
        // row vector, so row 2 of the matrix holds the shift.
        const int32_t sx = pixels.m[0][0] * t[0] + pixels.m[1][0] * t[1] + pixels.m[2][0];
        const int32_t sy = pixels.m[0][1] * t[0] + pixels.m[1][1] * t[1] + pixels.m[2][1];
        // The point matrix runs the other way, from source to target, in continuous coordinates
        // where a pixel's centre lies 0.5 inside it. For 90 degrees on 400 x 200, target (0, 0)
        // reads source (0, 199), whose centre (0.5, 199.5) lands on (200 - 199.5, 0.5) = (0.5,
        // 0.5).
        const TQVector2Dbl centre = TQVector2Dbl(sx + 0.5, sy + 0.5).Transform(points);
        EXPECT_DOUBLE_EQ(t[0] + 0.5, centre.x) << what << " target " << t[0] << "," << t[1];
        EXPECT_DOUBLE_EQ(t[1] + 0.5, centre.y) << what << " target " << t[0] << "," << t[1];
    }
}

TEST(RotationGeometryTest, PixelAndPointMatricesAgreeOnAWideCanvas)
{
    // The sides 400 and 200 differ, so a width used in place of a height moves the result. On a
    // square canvas that mistake would not show.
    for (double angle : {90.0, -90.0, 180.0}) {
        RotationGeometry g;
        ASSERT_EQ(1, ComputeRotation(angle, 400, 200, g));
        ExpectPixelAndPointMatricesAgree(g.pixelMatrix, g.pointMatrix, g.newWidth, g.newHeight,
                                         angle == 90.0 ? "90" : (angle < 0 ? "-90" : "180"));
    }
    for (int32_t mode : {0, 1}) {
        // Flips have the same pair of matrices as the exact turns, filled in by phase 0, so the
        // same check applies. The canvas keeps its size.
        FlipImageProcess flip(mode == 0 ? 32952 : 32953, mode);
        flip.Prepare(400, 200, 1, 0, -1, 0, 0, 1);
        int32_t w = 400, h = 200;
        ASSERT_EQ(1, Phase(flip, 0, w, h));
        ExpectPixelAndPointMatricesAgree(flip.pixelMatrix, flip.pointMatrix, 400, 200, mode == 0 ? "flip h" : "flip v");
    }
}

TEST(RotationGeometryTest, FreeAngleCornersLieOnTheNewCanvas)
{
    RotationGeometry g;
    ASSERT_EQ(1, ComputeRotation(30.0, 400, 200, g));
    // The point matrix carries the canvas corners onto the quadrilateral.
    const double corners[4][2] = {{0, 0}, {400, 0}, {400, 200}, {0, 200}};
    double minX = 1e9, minY = 1e9;
    for (int32_t k = 0; k < 4; ++k) {
        const TQVector2Dbl p = TQVector2Dbl(corners[k][0], corners[k][1]).Transform(g.pointMatrix);
        // The quad array holds x and y in turn for the corners, in the order of the list above:
        // top left, top right, bottom right, bottom left.
        EXPECT_NEAR(g.quad[2 * k], p.x, 1e-9);
        EXPECT_NEAR(g.quad[2 * k + 1], p.y, 1e-9);
        // The small allowance takes up rounding in the sine and cosine, so a corner exactly on the
        // edge still passes.
        EXPECT_LT(p.x, g.newWidth + 1e-9);
        EXPECT_LT(p.y, g.newHeight + 1e-9);
        minX = fmin(minX, p.x);
        minY = fmin(minY, p.y);
    }
    // The turned image must be pushed up against the left and top edges. Without that shift the
    // corner (0, 200) would lie at x = -100, off the canvas.
    EXPECT_NEAR(0.0, minX, 1e-9);
    EXPECT_NEAR(0.0, minY, 1e-9);
    // Clockwise on the screen: the top-left corner moves right.
    EXPECT_GT(g.quad[0], 0.0);
    // For 30 degrees the top left corner is the highest one and stays at the top edge, while it
    // moves right by 200 * sin(30) = 100.
    EXPECT_NEAR(0.0, g.quad[1], 1e-9);
}

TEST(RotateImageProcessTest, QuarterTurnsMovePixelsExactly)
{
    struct Case {
        int32_t id, mode;
        // Where source (x, y) of a 3 x 2 image lands on the 2 x 3 canvas.
        int32_t tx00, ty00, tx21, ty21;
    };
    // With W = 3 and H = 2, the right turn sends (0, 0) to (1, 0) and (2, 1) to (0, 2). The left
    // turn sends them to (0, 2) and (1, 0).
    const Case cases[] = {
        {32959, 1, 1, 0, 0, 2},  // right: (x, y) -> (H - 1 - y, x)
        {32960, 2, 0, 2, 1, 0},  // left: (x, y) -> (y, W - 1 - x)
    };
    for (const Case& c : cases) {
        RotateImageProcess p(c.id, c.mode);
        p.Prepare(3, 2, 1, 0, -1, 0, 0, 1);
        int32_t w = 3, h = 2;
        ASSERT_EQ(1, Phase(p, 0, w, h));
        ASSERT_EQ(2, w);
        ASSERT_EQ(3, h);
        Image in(3, 2), out(2, 3);
        in.Number();
        const VMRect content(0, 0, 3, 2);
        VMRect outRect;
        LayerArgs a;
        ASSERT_TRUE(Process(p, 0, out, outRect, in, &content, a));
        EXPECT_TRUE(SameRect(VMRect(0, 0, 2, 3), outRect));
        // Two opposite source corners are followed. Both turns give a 2 x 3 canvas, so the size
        // alone would not tell right from left.
        EXPECT_EQ(0, SourceX(out.at(c.tx00, c.ty00))) << c.mode;
        EXPECT_EQ(0, SourceY(out.at(c.tx00, c.ty00))) << c.mode;
        EXPECT_EQ(2, SourceX(out.at(c.tx21, c.ty21))) << c.mode;
        EXPECT_EQ(1, SourceY(out.at(c.tx21, c.ty21))) << c.mode;
    }
    // The half turn keeps the size and maps a part of the content onto the
    // mirrored box.
    RotateImageProcess half(32961, 3);
    half.Prepare(4, 3, 1, 0, -1, 0, 0, 1);
    int32_t w = 4, h = 3;
    ASSERT_EQ(1, Phase(half, 0, w, h));
    Image in(4, 3), out(4, 3);
    in.Number();
    // On the 4 x 3 canvas the box is mirrored in both directions: left = 4 - 2 = 2, top = 3 - 1 =
    // 2, right = 4 - 0 = 4 and bottom = 3 - 0 = 3.
    const VMRect part(0, 0, 2, 1);
    VMRect outRect;
    LayerArgs a;
    ASSERT_TRUE(Process(half, 0, out, outRect, in, &part, a));
    EXPECT_TRUE(SameRect(VMRect(2, 2, 4, 3), outRect));
    // Source (x, y) goes to (3 - x, 2 - y), so (0, 0) arrives at (3, 2) and (1, 0) at (2, 2).
    EXPECT_EQ(0, SourceX(out.at(3, 2)));
    EXPECT_EQ(1, SourceX(out.at(2, 2)));
    EXPECT_EQ(0, out.at(0, 0).a);  // outside the content: nothing taken
}

TEST(FlipImageProcessTest, FlippingTwiceRestoresPixelsAndPoints)
{
    // Mode 0 mirrors left and right, mode 1 top and bottom.
    for (int32_t mode : {0, 1}) {
        FlipImageProcess p(mode == 0 ? 32952 : 32953, mode);
        p.Prepare(5, 3, 1, 0, -1, 0, 0, 1);
        int32_t w = 5, h = 3;
        ASSERT_EQ(1, Phase(p, 0, w, h));
        EXPECT_EQ(5, w);
        EXPECT_EQ(3, h);
        Image in(5, 3), once(5, 3), twice(5, 3);
        in.Number();
        const VMRect all(0, 0, 5, 3);
        VMRect outRect;
        LayerArgs a;
        ASSERT_TRUE(Process(p, 0, once, outRect, in, &all, a));
        // Checked after a single flip, because a process that just copied the image would also
        // pass the test of flipping twice. On 5 x 3 the first pixel must now come from column 4 or
        // from row 2.
        EXPECT_EQ(mode == 0 ? 4 : 0, SourceX(once.at(0, 0)));
        EXPECT_EQ(mode == 0 ? 0 : 2, SourceY(once.at(0, 0)));
        ASSERT_TRUE(Process(p, 0, twice, outRect, once, &all, a));
        EXPECT_EQ(0, memcmp(in.px.data(), twice.px.data(), in.px.size() * sizeof(TQColor64))) << mode;
        // These fractions are exact in binary, so two flips must give back the same numbers.
        // Flipped left to right, 1.25 becomes 5 - 1.25 = 3.75 and then 1.25 again.
        double x = 1.25, y = 2.5;
        p.AdjustLocate(0, 0, -1, &x, &y);
        p.AdjustLocate(0, 0, -1, &x, &y);
        EXPECT_DOUBLE_EQ(1.25, x);
        EXPECT_DOUBLE_EQ(2.5, y);
    }
}

// ---- trimming ------------------------------------------------------------------------

VMRect hookRect;
// The hook receives nothing but the process, so the tests pass it their wishes through these
// variables. They keep their values from one test to the next, so a test must set them before a
// phase that opens the dialog.
bool hookAnswer = true;
// The rectangle the dialog was offered, copied before the hook changes it.
VMRect seenRect;

// Plays the user of the trim dialog: notes the proposal, may replace it and returns the answer,
// where false means cancel. The cast is valid because these tests run the hook with trim processes
// alone.
bool TrimHook(ImageProcess* process)
{
    TrimImageProcess* trim = static_cast<TrimImageProcess*>(process);
    seenRect = trim->trimRect;
    // A hookRect with a negative right edge means the proposal is accepted as it stands.
    if (hookAnswer && hookRect.right >= 0) trim->trimRect = hookRect;
    return hookAnswer;
}

TEST(TrimImageProcessTest, ProposesTheVisibleContentAndCuts)
{
    HookScope hook(TrimHook);
    TrimImageProcess p(32944);
    p.Prepare(10, 8, 3, 0, -1, 0, 0, 1);
    int32_t w = 10, h = 8;
    ASSERT_EQ(1, Phase(p, 0, w, h));  // no selection: the layers are visited
    Image in(10, 8), out(10, 8);
    in.Number();
    VMRect outRect;
    LayerArgs shown, hidden;
    hidden.visible = 0;
    // The first two belong to visible layers and unite to (2, 1, 7, 6). The third covers the whole
    // canvas but belongs to the hidden layer, so counting it would visibly spoil the result.
    const VMRect a(2, 3, 5, 4), b(4, 1, 7, 6), c(0, 0, 10, 8);
    ASSERT_TRUE(Process(p, 0, out, outRect, in, &a, shown));
    ASSERT_TRUE(Process(p, 0, out, outRect, in, &b, shown));
    ASSERT_TRUE(Process(p, 0, out, outRect, in, &c, hidden));  // hidden layers do not count
    // A layer without pixels must leave the united bounds alone, not pull them towards the origin.
    ASSERT_TRUE(Process(p, 0, out, outRect, in, nullptr, shown));
    // The dialog is offered the united bounds (inclusive) and takes them.
    hookAnswer = true;
    hookRect = VMRect(0, 0, -1, -1);
    w = 10, h = 8;
    ASSERT_EQ(1, Phase(p, 1, w, h));
    // The union excludes its right and bottom edges, while the trim rectangle includes them, so
    // (2, 1, 7, 6) is offered as (2, 1, 6, 5). The new size is then 6 - 2 + 1 = 5 by 5 - 1 + 1 =
    // 5.
    EXPECT_TRUE(SameRect(VMRect(2, 1, 6, 5), seenRect));
    EXPECT_EQ(5, w);
    EXPECT_EQ(5, h);
    Image cut(5, 5);
    ASSERT_TRUE(Process(p, 1, cut, outRect, in, &b, shown));
    // The layer's box (4, 1, 7, 6) moves by the cut corner (2, 1) and becomes (2, 0, 5, 5), so
    // target (2, 0) holds source (4, 1).
    EXPECT_TRUE(SameRect(VMRect(2, 0, 5, 5), outRect));
    EXPECT_EQ(4, SourceX(cut.at(2, 0)));
    EXPECT_EQ(1, SourceY(cut.at(2, 0)));
    double x = 4.0, y = 1.0;
    // Asked for phase 1, since phase 0 just collects bounds and phase 1 is the one that cuts.
    p.AdjustLocate(1, 0, -1, &x, &y);
    EXPECT_DOUBLE_EQ(2.0, x);
    EXPECT_DOUBLE_EQ(0.0, y);
}

TEST(TrimImageProcessTest, SelectionWholeCanvasAndCancel)
{
    HookScope hook(TrimHook);
    // One entry for each of the 10 * 8 pixels. What it marks does not match the bounds passed
    // below, so the check on the proposal shows that the bounds decide the rectangle.
    uint8_t mask[80] = {1};
    // With a selection: its bounds, no layer pass.
    TrimImageProcess p(32944);
    p.Prepare(10, 8, 1, 0, -1, 0, 0, 1);
    int32_t w = 10, h = 8;
    // Selection bounds include their right and bottom edges and are proposed unchanged, so the new
    // size is 3 - 1 + 1 = 3 by 4 - 2 + 1 = 3.
    const VMRect bounds(1, 2, 3, 4);
    EXPECT_EQ(-1, Phase(p, 0, w, h, mask, &bounds));
    hookAnswer = true;
    hookRect = VMRect(0, 0, -1, -1);
    EXPECT_EQ(1, Phase(p, 1, w, h));
    EXPECT_TRUE(SameRect(bounds, seenRect));
    EXPECT_EQ(3, w);
    EXPECT_EQ(3, h);
    // No visible content: the whole canvas is proposed, and taking it does
    // nothing.
    TrimImageProcess q(32944);
    q.Prepare(10, 8, 1, 0, -1, 0, 0, 1);
    // The first process has changed these to 3 x 3, so they must be set back to the canvas before
    // another one runs.
    w = 10, h = 8;
    EXPECT_EQ(1, Phase(q, 0, w, h));
    // The dialog is still shown, as the next check proves, but keeping the whole canvas leaves
    // nothing to cut and the layers are skipped.
    EXPECT_EQ(-1, Phase(q, 1, w, h));
    EXPECT_TRUE(SameRect(VMRect(0, 0, 9, 7), seenRect));
    // Cancel stops the apply (-2).
    hookAnswer = false;
    TrimImageProcess r(32944);
    r.Prepare(10, 8, 1, 0, -1, 0, 0, 1);
    EXPECT_EQ(1, Phase(r, 0, w, h));
    EXPECT_EQ(-2, Phase(r, 1, w, h));
    // Put back because the variable outlives this test. The phase after the cut reports 0, that no
    // work is left.
    hookAnswer = true;
    EXPECT_EQ(0, Phase(r, 2, w, h));
}

// ---- options ---------------------------------------------------------------------------

TEST(ImageProcessOptionsTest, StoredValuesOutOfRangeKeepTheDefaults)
{
    MemoryOptionStore store;
    StoreScope scope(&store);
    // The store's keys join section and name with a bar. Anchors end at 8, so 9 must be refused.
    store.dwords["\\Option\\Image\\Resize|Origin"] = 9;
    store.dwords["\\Option\\Image\\Scale|RatioWidth"] = 0;
    store.dwords["\\Option\\Image\\Scale|RatioHeight"] = 512001;
    store.dwords["\\Option\\Image\\Scale|BoundaryType"] = 0xFFFFFFFFu;  // -1
    // A switch takes 0 or 1. The value 2 is refused and does not count as true or replace the
    // default.
    store.dwords["\\Option\\Image\\Scale|Bilinear"] = 2;
    store.dwords["\\Option\\Image\\Scale|FixRatio"] = 0;
    {
        // The inner block ends the processes before the store is inspected, because the write
        // happens in their destructors.
        ResizeImageProcess resize(32939);
        EXPECT_EQ(4, resize.anchor);
        ScaleImageProcess scale(32946);
        EXPECT_EQ(100, scale.ratioWidth);
        EXPECT_EQ(100, scale.ratioHeight);
        EXPECT_EQ(0, scale.resample.boundaryType);
        EXPECT_TRUE(scale.resample.bilinear);
        EXPECT_FALSE(scale.fixRatio);  // an accepted value is taken
        // Both differ from the stored values and from the defaults, so finding them in the store
        // proves that they were written.
        resize.anchor = 6;
        scale.ratioWidth = 250;
    }
    // The destructors write the current values back.
    EXPECT_EQ(6u, store.dwords["\\Option\\Image\\Resize|Origin"]);
    EXPECT_EQ(250u, store.dwords["\\Option\\Image\\Scale|RatioWidth"]);
    EXPECT_EQ(0u, store.dwords["\\Option\\Image\\Scale|FixRatio"]);
    // A new process reads what the first one wrote, which closes the circle from saving to
    // loading.
    ResizeImageProcess again(32939);
    EXPECT_EQ(6, again.anchor);
}

TEST(ImageProcessOptionsTest, RotationAngleFallsBackFromAngleDToAngle)
{
    // AngleD wins if it is present and within -360 to 360. Otherwise the whole-number Angle is
    // tried under the same limits, and after that 45 is used. So 400 with 30 gives 30, and 400
    // with 400 gives 45.
    struct Case {
        bool hasD;
        double d;
        bool hasInt;
        uint32_t i;
        double expected;
    };
    const Case cases[] = {
        {true, 12.5, true, 30, 12.5},
        {true, 400.0, true, 30, 30.0},
        {true, 400.0, true, 400, 45.0},
        {true, nan(""), true, static_cast<uint32_t>(-20), -20.0},
        {false, 0, false, 0, 45.0},
        {true, -360.0, false, 0, -360.0},
    };
    for (const Case& c : cases) {
        MemoryOptionStore store;
        StoreScope scope(&store);
        if (c.hasD) store.SetDouble("\\Option\\Image\\Rotate", "AngleD", c.d);
        // Stored as an unsigned 32-bit value, so -20 goes in by its bit pattern and must come back
        // negative.
        if (c.hasInt) store.dwords["\\Option\\Image\\Rotate|Angle"] = c.i;
        {
            RotateImageProcess p(32954, 0);
            EXPECT_DOUBLE_EQ(c.expected, p.angle) << c.d << " / " << static_cast<int32_t>(c.i);
            // Differs from all the starting angles in the table, so the value found after the
            // block can only come from the destructor.
            p.angle = 33.25;
        }
        EXPECT_DOUBLE_EQ(33.25, store.GetDouble("\\Option\\Image\\Rotate", "AngleD"));
        // "Angle" is only read, never written.
        if (!c.hasInt) {
            EXPECT_EQ(0u, store.dwords.count("\\Option\\Image\\Rotate|Angle"));
        }
    }
    // The fixed-angle commands neither read nor write.
    MemoryOptionStore store;
    StoreScope scope(&store);
    store.SetDouble("\\Option\\Image\\Rotate", "AngleD", 12.0);
    {
        // The stored 12 must neither replace the fixed 90 degrees nor be overwritten by it when
        // the process ends.
        RotateImageProcess right(32959, 1);
        EXPECT_DOUBLE_EQ(90.0, right.angle);
    }
    EXPECT_DOUBLE_EQ(12.0, store.GetDouble("\\Option\\Image\\Rotate", "AngleD"));
    // No resampling option or other number may have been written either, so the store must still
    // be empty of them.
    EXPECT_EQ(0u, store.dwords.size());
}

TEST(ImageProcessCloneTest, ClonesCarryEverySetting)
{
    ScaleImageProcess scale(32946);
    scale.Prepare(300, 200, 2, 0, -1, 0, 0, 1);
    // These values are chosen to differ from what Prepare and the defaults give, so a field the
    // clone forgot would show.
    scale.newWidth = 77;
    scale.sizeByRatio = true;
    scale.ratioWidth = 333;
    scale.resample.boundaryType = 2;
    scale.changeBrush = false;
    // The clone is a separate object that belongs to the caller, which is why it is deleted below.
    CommandProcess* copy = scale.Clone();
    ASSERT_NE(nullptr, copy);
    // The result comes back as the base type. The dynamic cast proves that the whole scale process
    // was copied and not just its base part.
    ScaleImageProcess* s = dynamic_cast<ScaleImageProcess*>(copy);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(32946, s->GetCommandId());
    EXPECT_EQ(300, s->imageWidth);
    EXPECT_EQ(77, s->newWidth);
    EXPECT_TRUE(s->sizeByRatio);
    EXPECT_EQ(333, s->ratioWidth);
    EXPECT_EQ(2, s->resample.boundaryType);
    EXPECT_FALSE(s->changeBrush);
    delete copy;
    RotateImageProcess rotate(32954, 0);
    rotate.angle = 12.0;
    CommandProcess* r = rotate.Clone();
    // Once this has passed, the static casts below are known to be right. The mode must be carried
    // along with the angle, since it decides whether the angle is free or fixed.
    ASSERT_NE(nullptr, dynamic_cast<RotateImageProcess*>(r));
    EXPECT_DOUBLE_EQ(12.0, static_cast<RotateImageProcess*>(r)->angle);
    EXPECT_EQ(0, static_cast<RotateImageProcess*>(r)->mode);
    delete r;
}

} // namespace
