// The free transform on a windowless document: which target a set-up
// chooses, the lift, pixel-exact moves, mirrors and quarter turns, one undo
// step per commit, Escape, a commit that runs out of memory, the pivot, the
// handles' hit test and cursors, drags and the arrow keys.
#include <math.h>
#include <string.h>

#include <vector>

#include <gtest/gtest.h>

#include "core/TQHeap.h"
#include "core/TQMainHeap.h"
#include "docwindow/DocumentWindow.h"
#include "document/LayerObjectDraw.h"
#include "tests/docwindow/DocumentFixtureWin32.h"

using namespace docwindowtest;

namespace {

// One packed value per pixel, row by row, so two states of a whole layer compare with a single ==.
typedef std::vector<uint64_t> Pixels;

// Copies the colour's bytes, so comparisons are exact in all channels. The tests shift the result
// right by 48 and take 0 there as an empty pixel.
uint64_t Bits(const TQColor64& c)
{
    uint64_t v = 0;
    memcpy(&v, &c, sizeof(v));
    return v;
}

// A colour that differs for every pixel of a small area.
uint32_t PatternAt(int32_t x, int32_t y)
{
    return 0xFF000000u | (static_cast<uint32_t>(x * 37 + 11) & 0xFF) << 16 | (static_cast<uint32_t>(y * 53 + 7) & 0xFF) << 8 |
           static_cast<uint32_t>((x * y + 3) & 0xFF);
}

// The clock and the keyboard the transform sees during a test. A test advances the tick itself, so
// the key repeat does not depend on real time.
uint32_t tick = 0;
bool keys[256];

uint32_t FakeTick()
{
    return tick;
}

// A key code outside the table reads as not pressed instead of indexing past the array.
bool FakeKeyDown(int32_t key)
{
    return key >= 0 && key < 256 && keys[key];
}

// Each test starts with a 64 x 48 canvas, one raster layer and the transform tool. The helpers
// change corners and drag state directly, so a test can enter the transform at any stage without
// going through mouse input.
class DocumentTransform : public WindowlessDocument {
protected:
    void SetUp() override
    {
        WindowlessDocument::SetUp();
        ASSERT_TRUE(MakeCanvas(64, 48, 0xFFFFFFFFu, true));
        ASSERT_NE(nullptr, Raster(0));
        shell.tool = kToolTransform;
        memset(keys, 0, sizeof(keys));
        tick = 1000;
        // The two functions are set on the class and not on one document, so they would outlast
        // this test; TearDown has to take them out again.
        DocumentWindow::SetTransformInput(&FakeTick, &FakeKeyDown);
    }
    void TearDown() override
    {
        DocumentWindow::SetTransformInput(nullptr, nullptr);
        WindowlessDocument::TearDown();
    }

    // Paints the pattern over the rectangle (exclusive) of a layer.
    void PaintPattern(LayerObjectDraw* layer, const VMRect& r)
    {
        ASSERT_TRUE(Paint(layer, r, 0xFF000000u));
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) *layer->PixelAtXY(x, y) = Argb32ToColor64(PatternAt(x, y));
    }
    // Reads the whole canvas and not just the painted area, so a stray pixel elsewhere also breaks
    // a comparison.
    Pixels LayerPixels(int32_t index)
    {
        Pixels out;
        LayerObjectDraw* layer = Raster(index);
        for (int32_t y = 0; y < doc().height; ++y)
            for (int32_t x = 0; x < doc().width; ++x) out.push_back(Bits(*layer->PixelAtXY(x, y)));
        return out;
    }
    uint64_t At(int32_t layer, int32_t x, int32_t y) { return Bits(*Raster(layer)->PixelAtXY(x, y)); }
    // Goes through the same conversion as PaintPattern, so the expected value can be compared bit
    // for bit.
    uint64_t Pattern(int32_t x, int32_t y) { return Bits(Argb32ToColor64(PatternAt(x, y))); }
    int32_t Steps() { return doc().history.steps.GetCount(); }
    TransformState& T() { return doc().transform; }

    // Lifts, shifts the corners, derives the bounds from them and renders the preview, in that
    // order; the commit is left to the test. A failed ASSERT in here ends only this helper, and
    // the test itself goes on.
    void Move(int32_t dx, int32_t dy)
    {
        ASSERT_TRUE(doc().FloatSelection(true));
        for (int32_t k = 0; k < 4; ++k) T().corners[k] = TQVector2Dbl(T().corners[k].x + dx, T().corners[k].y + dy);
        doc().UpdateTransformBounds();
        ASSERT_TRUE(doc().ApplyTransform(false));
    }
    // Compares the doubles exactly, so a rounding residue fails. An unturned region lists its
    // corners as top-left, top-right, bottom-right, bottom-left.
    void ExpectCorners(const double expected[4][2])
    {
        for (int32_t k = 0; k < 4; ++k) {
            EXPECT_EQ(expected[k][0], T().corners[k].x) << "corner " << k;
            EXPECT_EQ(expected[k][1], T().corners[k].y) << "corner " << k;
        }
    }
    // Starts a drag of the handle as the input handling does.
    void StartDrag(int32_t code, double x, double y)
    {
        ASSERT_TRUE(doc().FloatSelection(true));
        // DragTransform measures from these saved values and not from the last drag position, so
        // they must be taken after the lift and before the first drag call.
        for (int32_t k = 0; k < 4; ++k) T().dragStartCorners[k] = T().corners[k];
        T().dragStartBounds = T().bounds;
        T().dragStartHasPivot = T().hasPivot;
        T().dragStartPivot = T().pivot;
        doc().dragStart = Event(x, y);
        T().handleState = code;
        doc().PickTransformSnapCorner(doc().dragStart);
    }
    static TabletStatus Event(double x, double y)
    {
        TabletStatus e;
        e.x = static_cast<float>(x);
        e.y = static_cast<float>(y);
        // floor and not a cast: -0.5 belongs to pixel -1, while a cast would give 0. Window and
        // canvas positions are taken as equal, which suits a view at 100 % without an offset.
        e.position = VMPoint(static_cast<int32_t>(floor(x)), static_cast<int32_t>(floor(y)));
        e.windowPosition = e.position;
        return e;
    }
};

// ---------------------------------------------------------------------------
// Set-up

TEST_F(DocumentTransform, TargetKindTable)
{
    struct Case {
        const char* name;
        bool select;            // a selection of (4, 4)-(20, 12)
        int32_t group0, group1; // groups of layers 0 and 1
        bool visibleLayers;
        bool locked;
        int32_t kind;           // 0: no transform
        int32_t layerGroup;
        VMRect bounds;
    };
    // Bounds are exclusive at the right and bottom. Where both layers count, they are the union of
    // (10, 8)-(16, 12) and (30, 20)-(41, 31), thus (10, 8)-(41, 31). A selection gives its own
    // bounds, even where its pixels are empty.
    const Case cases[] = {
        {"the layer's opaque pixels", false, 0, 0, false, false, 8, 0, VMRect(10, 8, 16, 12)},
        {"the selection's bounds", true, 0, 0, false, false, 8, 0, VMRect(4, 4, 20, 12)},
        {"two layers of one group", false, 3, 3, false, false, 8, 3, VMRect(10, 8, 41, 31)},
        {"a group no other layer carries", false, 3, 0, false, false, 8, 0, VMRect(10, 8, 16, 12)},
        {"every visible layer", false, 0, 0, true, false, 3, 0, VMRect(10, 8, 41, 31)},
        {"a locked layer", false, 0, 0, false, true, 0, 0, VMRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilds the fixture for each case, so no group, lock or selection carries over. Layer
        // pointers from the previous round are dead after this.
        TearDown();
        SetUp();
        LayerObjectDraw* lower = AddLayer();
        PaintPattern(Raster(0), VMRect(10, 8, 16, 12));
        PaintPattern(lower, VMRect(30, 20, 41, 31));
        Raster(0)->groupId = c.group0;
        lower->groupId = c.group1;
        Raster(0)->locked = c.locked;
        shell.transformOptions.visibleLayers = c.visibleLayers;
        if (c.select) {
            doc().ClearSelectionMask(false);
            // The mask has one byte per pixel and rows of 64, the canvas width: 16 bytes from
            // column 4 select columns 4 to 19. Writing the mask does not update the count and
            // bounds; RecountSelection does.
            for (int32_t y = 4; y < 12; ++y) memset(doc().selectionMask + y * 64 + 4, 255, 16);
            doc().RecountSelection(true);
        }
        doc().BeginTransform();
        EXPECT_EQ(c.kind == 0 ? 0 : 1, T().handleState);
        if (c.kind == 0) continue;
        EXPECT_EQ(c.kind, T().targetKind);
        EXPECT_EQ(c.layerGroup, T().layerGroup);
        EXPECT_EQ(c.bounds.left, T().bounds.left);
        EXPECT_EQ(c.bounds.top, T().bounds.top);
        EXPECT_EQ(c.bounds.right, T().bounds.right);
        EXPECT_EQ(c.bounds.bottom, T().bounds.bottom);
        // Inclusive corners: a w x h area has corners w - 1 and h - 1 apart.
        EXPECT_EQ(c.bounds.left, T().corners[0].x);
        EXPECT_EQ(c.bounds.right - 1, T().corners[2].x);
        EXPECT_EQ(c.bounds.bottom - 1, T().corners[2].y);
        // Nothing is lifted before the first change.
        EXPECT_FALSE(doc().IsTransformFloating());
    }
}

// The corners name pixels inclusively, so those of a single pixel coincide, while the exclusive
// bounds are still 1 x 1. Code that takes the size from the corners must add 1.
TEST_F(DocumentTransform, OnePixelAndTransparentTargets)
{
    doc().BeginTransform();
    EXPECT_EQ(0, T().handleState) << "a fully transparent layer starts nothing";
    PaintPattern(Raster(0), VMRect(7, 9, 8, 10));
    doc().BeginTransform();
    ASSERT_EQ(1, T().handleState);
    const double one[4][2] = {{7, 9}, {7, 9}, {7, 9}, {7, 9}};
    ExpectCorners(one);
    EXPECT_EQ(1, T().bounds.right - T().bounds.left);
    EXPECT_EQ(1, T().bounds.bottom - T().bounds.top);
}

// A second lift would find the layer already cut out and would replace the block that holds the
// pixels. The same block and step pointers show that the second call keeps the first lift.
TEST_F(DocumentTransform, FloatingTwiceLiftsOnce)
{
    PaintPattern(Raster(0), VMRect(10, 8, 16, 12));
    doc().BeginTransform();
    ASSERT_TRUE(doc().FloatSelection(false));
    ImageBlock* block = T().liftedBlock;
    TQHistoryData* step = T().pendingStep;
    ASSERT_NE(nullptr, block);
    ASSERT_NE(nullptr, step);
    EXPECT_EQ(0u, At(0, 12, 10)) << "the lift cuts the pixels out of the layer";
    ASSERT_TRUE(doc().FloatSelection(false));
    EXPECT_EQ(block, T().liftedBlock);
    EXPECT_EQ(step, T().pendingStep);
}

// ---------------------------------------------------------------------------
// Commit, undo and cancel

TEST_F(DocumentTransform, MoveCommitsExactlyAndUndoRestoresEveryPixel)
{
    // Both quality options are on, to show that a move by whole pixels is copied and not
    // resampled.
    shell.transformOptions.antialias = true;
    shell.transformOptions.bilinear = true;
    PaintPattern(Raster(0), VMRect(10, 8, 16, 12));
    const Pixels before = LayerPixels(0);
    const int32_t steps = Steps();
    doc().BeginTransform();
    Move(7, -3);
    ASSERT_TRUE(doc().CommitTransform());
    EXPECT_EQ(0, T().handleState);
    EXPECT_EQ(steps + 1, Steps()) << "one step for the whole transform";
    // Pixel (10, 8) lands on (17, 5). The new area starts at column 17, so nothing covers the old
    // place and it must read as empty.
    for (int32_t y = 8; y < 12; ++y)
        for (int32_t x = 10; x < 16; ++x) ASSERT_EQ(Pattern(x, y), At(0, x + 7, y - 3)) << x << "," << y;
    EXPECT_EQ(0u, At(0, 10, 8) >> 48) << "the old place is empty";
    EXPECT_EQ(PatternAt(10, 8), CompositeAt(17, 5));
    const Pixels after = LayerPixels(0);

    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(before, LayerPixels(0));
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(after, LayerPixels(0));
}

// The pattern differs between neighbouring pixels, so one exact comparison per pixel catches a
// wrong direction as well as a shift by one.
TEST_F(DocumentTransform, FlipsAndQuarterTurnsAreExact)
{
    struct Case {
        const char* name;
        int32_t op;  // 0 flip left-right, 1 flip top-bottom, 2 clockwise, 3 counter-clockwise
    };
    const Case cases[] = {{"left-right", 0}, {"top-bottom", 1}, {"clockwise", 2}, {"counter-clockwise", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // 10 x 20 at (20, 10).
        const VMRect r(20, 10, 30, 30);
        PaintPattern(Raster(0), r);
        doc().BeginTransform();
        switch (c.op) {
        case 0: doc().FlipTransform(false); break;
        case 1: doc().FlipTransform(true); break;
        case 2: doc().RotateTransform90(true); break;
        default: doc().RotateTransform90(false); break;
        }
        ASSERT_TRUE(doc().IsTransformFloating());
        // Taken before the commit, which ends the transform. The turn keeps the centre (24.5,
        // 19.5), so the 10 x 20 area becomes (15, 15)-(35, 25).
        const VMRect b = T().bounds;
        if (c.op >= 2) {
            EXPECT_EQ(20, b.right - b.left);
            EXPECT_EQ(10, b.bottom - b.top);
        }
        ASSERT_TRUE(doc().CommitTransform());
        for (int32_t v = 0; v < 20; ++v) {
            for (int32_t u = 0; u < 10; ++u) {
                int32_t x = 0, y = 0;
                // Maps column u and row v of the source to the place expected after the operation.
                // Clockwise, the top-left pixel (20, 10) goes to the top right (34, 15);
                // counter-clockwise it goes to the bottom left (15, 24).
                switch (c.op) {
                case 0: x = r.right - 1 - u; y = r.top + v; break;
                case 1: x = r.left + u; y = r.bottom - 1 - v; break;
                case 2: x = b.right - 1 - v; y = b.top + u; break;
                default: x = b.left + v; y = b.bottom - 1 - u; break;
                }
                ASSERT_EQ(Pattern(r.left + u, r.top + v), At(0, x, y)) << u << "," << v;
            }
        }
    }
}

TEST_F(DocumentTransform, QuarterTurnCornersKeepTheCentre)
{
    PaintPattern(Raster(0), VMRect(0, 0, 10, 4));
    doc().BeginTransform();
    doc().RotateTransform90(true);
    // The centre is (4.5, 1.5). Corner 0 lies (-4.5, -1.5) from it, a clockwise turn makes that
    // (1.5, -4.5), and the corner lands on (6, -3). Negative coordinates are kept: the region may
    // reach past the canvas.
    const double turned[4][2] = {{6, -3}, {6, 6}, {3, 6}, {3, -3}};
    ExpectCorners(turned);
    EXPECT_EQ(3, T().bounds.left);
    EXPECT_EQ(-3, T().bounds.top);
    EXPECT_EQ(7, T().bounds.right);
    EXPECT_EQ(7, T().bounds.bottom);
    // Four turns, and a full turn by angle, come back exactly.
    for (int32_t i = 0; i < 3; ++i) doc().RotateTransform90(true);
    const double start[4][2] = {{0, 0}, {9, 0}, {9, 3}, {0, 3}};
    ExpectCorners(start);
    doc().RotateTransform(360.0);
    ExpectCorners(start);
    doc().FlipTransform(false);
    doc().FlipTransform(false);
    ExpectCorners(start);
}

// Ten rows of ten mask bytes select 100 pixels, columns and rows 5 to 14. The lift clears that
// selection, so undo has to restore the mask along with the pixels.
TEST_F(DocumentTransform, SelectedPixelsMoveAndUndoBringsTheSelectionBack)
{
    PaintPattern(Raster(0), VMRect(0, 0, 40, 30));
    for (int32_t y = 5; y < 15; ++y) memset(doc().selectionMask + y * 64 + 5, 255, 10);
    doc().RecountSelection(true);
    const Pixels before = LayerPixels(0);
    doc().BeginTransform();
    ASSERT_EQ(8, T().targetKind);
    Move(20, 10);
    EXPECT_EQ(0, doc().selectionCount) << "the lift drops the selection";
    ASSERT_TRUE(doc().CommitTransform());
    EXPECT_EQ(0u, At(0, 5, 5) >> 48);
    // The column just left of the selection.
    EXPECT_EQ(Pattern(4, 5), At(0, 4, 5)) << "unselected pixels stay";
    EXPECT_EQ(Pattern(5, 5), At(0, 25, 15));
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(before, LayerPixels(0));
    EXPECT_EQ(100, doc().selectionCount);
    EXPECT_EQ(5, doc().selectionBounds.left);
    // Unlike the transform's bounds, the selection's bounds are inclusive: 14 is the last selected
    // row.
    EXPECT_EQ(14, doc().selectionBounds.bottom);
}

// Both layers move by one set of corners, but each must get back its own pixels. The regions do
// not overlap, so a pixel of one layer found in the other shows that they were merged.
TEST_F(DocumentTransform, LinkedLayersKeepTheirOwnPixels)
{
    LayerObjectDraw* lower = AddLayer();
    PaintPattern(Raster(0), VMRect(10, 8, 16, 12));
    ASSERT_TRUE(Paint(lower, VMRect(20, 8, 24, 12), 0xFF00FF00u));
    Raster(0)->groupId = lower->groupId = 2;
    const Pixels top = LayerPixels(0), bottom = LayerPixels(1);
    doc().BeginTransform();
    ASSERT_EQ(2, T().layerGroup);
    Move(3, 20);
    ASSERT_TRUE(doc().CommitTransform());
    EXPECT_EQ(Pattern(10, 8), At(0, 13, 28));
    // The lower layer's (20, 8) lands here, inside the common bounds but outside what the upper
    // layer had.
    EXPECT_EQ(0u, At(0, 23, 28) >> 48) << "the upper layer gets none of the lower one's pixels";
    EXPECT_EQ(Bits(Argb32ToColor64(0xFF00FF00u)), At(1, 23, 28));
    EXPECT_EQ(0u, At(1, 13, 28) >> 48);
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(top, LayerPixels(0));
    EXPECT_EQ(bottom, LayerPixels(1));
}

TEST_F(DocumentTransform, EveryVisibleLayerLiftsWholeAndRedoesSo)
{
    LayerObjectDraw* lower = AddLayer();
    PaintPattern(Raster(0), VMRect(10, 8, 16, 12));
    ASSERT_TRUE(Paint(lower, VMRect(20, 8, 30, 20), 0xFF00FF00u));
    shell.transformOptions.visibleLayers = true;
    // A selection comes first: its pixels on the current layer.
    for (int32_t y = 8; y < 10; ++y) memset(doc().selectionMask + y * 64 + 10, 255, 4);
    doc().RecountSelection(true);
    doc().BeginTransform();
    // The selection wins over the visible-layers option.
    EXPECT_EQ(8, T().targetKind);
    doc().CancelTransform(false);
    // With the selection gone, the next BeginTransform falls through to the visible layers. The
    // snapshots are taken after this, so they hold the state the undo must reach.
    doc().ClearSelectionMask(false);
    const Pixels top = LayerPixels(0), bottom = LayerPixels(1);
    doc().BeginTransform();
    ASSERT_EQ(3, T().targetKind);
    Move(20, 20);
    ASSERT_TRUE(doc().CommitTransform());
    EXPECT_EQ(Pattern(15, 11), At(0, 35, 31));
    EXPECT_EQ(0u, At(0, 15, 11) >> 48);
    // The last pixel of the lower layer, (29, 19), moved by (20, 20).
    EXPECT_EQ(Bits(Argb32ToColor64(0xFF00FF00u)), At(1, 49, 39));
    const Pixels movedTop = LayerPixels(0), movedBottom = LayerPixels(1);
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(top, LayerPixels(0));
    EXPECT_EQ(bottom, LayerPixels(1));
    // Redo has to cut and place both layers without the lifted block of the first run, and must
    // give the same bits as the commit.
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(movedTop, LayerPixels(0));
    EXPECT_EQ(movedBottom, LayerPixels(1));
}

TEST_F(DocumentTransform, TurnedRegionsAreResampled)
{
    PaintPattern(Raster(0), VMRect(16, 12, 40, 32));
    std::vector<Pixels> results;
    // Both rounds start from the same pixels because each ends with an undo, so a difference
    // between the results comes from the options alone.
    for (bool quality : {false, true}) {
        shell.transformOptions.antialias = quality;
        shell.transformOptions.bilinear = quality;
        doc().BeginTransform();
        doc().RotateTransform(45.0);
        ASSERT_TRUE(doc().IsTransformFloating());
        // The preview samples once per pixel whatever the options: the
        // pixel at the centre is one of the source's own.
        const TQColor64 centre = doc().workBuffer[22 * 64 + 28];
        bool found = false;
        for (int32_t y = 12; y < 32 && !found; ++y)
            for (int32_t x = 16; x < 40 && !found; ++x) found = Bits(centre) == Pattern(x, y);
        EXPECT_TRUE(found);
        ASSERT_TRUE(doc().CommitTransform());
        results.push_back(LayerPixels(0));
        ASSERT_TRUE(doc().Undo());
    }
    EXPECT_NE(results[0], results[1]) << "3 x 3 bilinear samples at commit";

    // Two corners dragged across each other: a bow tie still renders.
    doc().BeginTransform();
    ASSERT_TRUE(doc().FloatSelection(false));
    // The outline now runs (16, 12), (39, 31), (39, 12), (16, 31) and crosses itself. What is
    // checked is that rendering, commit and undo succeed, not which pixels come out.
    std::swap(T().corners[1], T().corners[2]);
    doc().UpdateTransformBounds();
    EXPECT_TRUE(doc().ApplyTransform(false));
    ASSERT_TRUE(doc().CommitTransform());
    ASSERT_TRUE(doc().Undo());
}

// Seven rows of six mask bytes make the 42 selected pixels. The move and the turn before the
// cancel show that it goes back to the state before the lift and not just before the last change.
TEST_F(DocumentTransform, EscapeRestoresTheStateBeforeTheTransform)
{
    PaintPattern(Raster(0), VMRect(0, 0, 30, 20));
    for (int32_t y = 2; y < 9; ++y) memset(doc().selectionMask + y * 64 + 3, 255, 6);
    doc().RecountSelection(true);
    const Pixels before = LayerPixels(0);
    const int32_t steps = Steps();
    doc().BeginTransform();
    Move(11, 4);
    doc().RotateTransform(30.0);
    T().pivotChanged = 1;  // Escape records no pivot either
    doc().CancelTransform(false);
    EXPECT_EQ(0, T().handleState);
    EXPECT_FALSE(doc().IsTransformFloating());
    // The step was opened by the lift and is dropped here; the unchanged step count shows that it
    // did not reach the history.
    EXPECT_EQ(nullptr, T().pendingStep);
    EXPECT_EQ(before, LayerPixels(0));
    EXPECT_EQ(42, doc().selectionCount);
    EXPECT_EQ(steps, Steps());
    EXPECT_EQ(PatternAt(5, 5), CompositeAt(5, 5));
}

// The lift has already cut the layer, so the commit still has to put the pixels back; it reports
// success although there is nothing to undo.
TEST_F(DocumentTransform, UnchangedCommitPushesNothing)
{
    PaintPattern(Raster(0), VMRect(10, 8, 16, 12));
    const Pixels before = LayerPixels(0);
    const int32_t steps = Steps();
    doc().BeginTransform();
    ASSERT_TRUE(doc().FloatSelection(true));
    ASSERT_TRUE(doc().CommitTransform());
    EXPECT_EQ(steps, Steps());
    EXPECT_EQ(before, LayerPixels(0));
}

// Shown and floating are separate states: here the frame is up but no pixel has left the layer, so
// the change of tool has nothing to merge.
TEST_F(DocumentTransform, AnotherToolEndsAFrameThatLiftedNothing)
{
    PaintPattern(Raster(0), VMRect(10, 8, 16, 12));
    const Pixels before = LayerPixels(0);
    const int32_t steps = Steps();
    doc().BeginTransform();
    ASSERT_TRUE(doc().IsTransformShown());
    ASSERT_FALSE(doc().IsTransformFloating());
    doc().UpdateToolMode(kToolBrush);
    EXPECT_FALSE(doc().IsTransformShown());
    EXPECT_EQ(steps, Steps());
    EXPECT_EQ(before, LayerPixels(0));
}

TEST_F(DocumentTransform, FailedCommitKeepsEveryLiftedPixel)
{
    PaintPattern(Raster(0), VMRect(10, 8, 16, 12));
    const Pixels before = LayerPixels(0);
    const int32_t steps = Steps();
    doc().BeginTransform();
    Move(5, 5);
    // While this heap is the main one, the calls find no memory. It lives on the stack and is used
    // twice below, so the main heap must be set back before the test ends.
    TQHeap refusing(1);
    SetMainHeap(&refusing);
    const bool committed = doc().CommitTransform();
    const bool finished = doc().FinishPendingEdits();
    // The results are kept in variables so that the normal heap is back before anything is
    // checked.
    SetMainHeap(nullptr);
    EXPECT_FALSE(committed);
    EXPECT_FALSE(finished) << "the command that asked for the commit stops";
    ASSERT_FALSE(shell.errors.empty());
    EXPECT_EQ(2, shell.errors.back());
    // The region and its pending step have to outlive the failure: the lifted block holds the
    // pixels that were cut from the layer, and the step is what a retry or a cancel needs.
    EXPECT_TRUE(doc().IsTransformFloating());
    ASSERT_NE(nullptr, T().pendingStep);
    EXPECT_EQ(steps, Steps());

    // With memory again the same commit succeeds, and its undo restores
    // every pixel.
    ASSERT_TRUE(doc().CommitTransform());
    EXPECT_EQ(Pattern(10, 8), At(0, 15, 13));
    EXPECT_EQ(Pattern(15, 11), At(0, 20, 16));
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(before, LayerPixels(0));

    // A cancel after a failed commit puts the pixels back too.
    doc().BeginTransform();
    Move(2, 0);
    SetMainHeap(&refusing);
    EXPECT_FALSE(doc().CommitTransform());
    SetMainHeap(nullptr);
    // The failed commit must not have used up what the cancel restores from.
    doc().CancelTransform(false);
    EXPECT_EQ(before, LayerPixels(0));
}

TEST_F(DocumentTransform, TheCloseQuestionComesBeforeTheFloatingRegionMerges)
{
    PaintPattern(Raster(0), VMRect(10, 8, 16, 12));
    const Pixels before = LayerPixels(0);
    const int32_t steps = Steps();
    doc().BeginTransform();
    Move(7, 3);
    ASSERT_TRUE(doc().IsTransformFloating());
    // Cancel: asked once, and nothing merged; the region still floats.
    shell.saveAnswer = false;
    // The document is not marked as modified, yet the question is asked, because the floating
    // region counts as a change.
    EXPECT_FALSE(doc().QueryDestroy());
    EXPECT_EQ(1, shell.saveQuestions);
    EXPECT_TRUE(doc().IsTransformFloating());
    // No new step and no modified mark: the refusal came before the merge, which is what keeps the
    // cancel below possible.
    EXPECT_EQ(steps, Steps());
    EXPECT_FALSE(doc().modified);
    // Escape still gives back the state before the transform.
    doc().CancelTransform(false);
    EXPECT_EQ(before, LayerPixels(0));

    // Asked and answered: the close goes on (once).
    doc().BeginTransform();
    Move(2, 2);
    shell.saveAnswer = true;
    EXPECT_TRUE(doc().QueryDestroy());
    // One more question than before, although the close also has a region to merge.
    EXPECT_EQ(2, shell.saveQuestions);
}

TEST_F(DocumentTransform, LiftWithoutMemoryChangesNothing)
{
    PaintPattern(Raster(0), VMRect(10, 8, 16, 12));
    const Pixels before = LayerPixels(0);
    doc().BeginTransform();
    TQHeap refusing(1);
    // Swapped in after BeginTransform, so the failure hits the lift itself and not the set-up.
    SetMainHeap(&refusing);
    EXPECT_FALSE(doc().FloatSelection(true));
    SetMainHeap(nullptr);
    EXPECT_FALSE(doc().IsTransformFloating());
    EXPECT_EQ(before, LayerPixels(0));
    // The frame stays up, so the lift can be tried again.
    EXPECT_EQ(1, T().handleState);
}

// ---------------------------------------------------------------------------
// Pivot

TEST_F(DocumentTransform, PivotRules)
{
    PaintPattern(Raster(0), VMRect(4, 4, 10, 8));
    doc().BeginTransform();
    T().hasPivot = 1;
    // The region's own centre is at 6.5 and would send corner 0 to 9; the pivot at 10.5 sends it
    // to 17, so the result tells which of the two was used.
    T().pivot = TQVector2Dbl(10.5, 6);
    doc().FlipTransform(false);
    EXPECT_EQ(17, T().corners[0].x) << "mirrored about the pivot: 2 x 10.5 - 4";
    doc().CancelTransform(false);

    // A pivot within 1e-4 of the layer's is no change and no step.
    const float p[2] = {5.0f, 7.0f};
    const int32_t steps = Steps();
    // Returns 0 when the pivot was set, with a step of its own, and -1 when nothing changed.
    EXPECT_EQ(0, doc().SetLayerPivot(0, -1, true, p, false, nullptr, false));
    EXPECT_EQ(steps + 1, Steps());
    const float nearby[2] = {5.00005f, 7.0f};
    EXPECT_EQ(-1, doc().SetLayerPivot(0, -1, true, nearby, false, nullptr, false));
    EXPECT_EQ(steps + 1, Steps());

    // The next transform starts from the layer's pivot; a moved pivot goes
    // into the commit's step and its undo.
    doc().BeginTransform();
    EXPECT_EQ(1, T().hasPivot);
    EXPECT_EQ(5.0, T().pivot.x);
    Move(1, 1);
    T().pivot = TQVector2Dbl(8, 9);
    // The commit records the pivot only with this flag set; the corner changes in Move do not set
    // it.
    T().pivotChanged = 1;
    ASSERT_TRUE(doc().CommitTransform());
    EXPECT_EQ(8.0f, Raster(0)->pivotX);
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(5.0f, Raster(0)->pivotX);
    EXPECT_EQ(7.0f, Raster(0)->pivotY);

    // Enter after moving only the pivot: a step with the pivot records and
    // no pixels.
    const Pixels pixels = LayerPixels(0);
    doc().BeginTransform();
    T().pivot = TQVector2Dbl(2, 3);
    T().pivotChanged = 1;
    ASSERT_TRUE(doc().CommitTransform());
    EXPECT_EQ(2.0f, Raster(0)->pivotX);
    EXPECT_EQ(pixels, LayerPixels(0));
    // The undo above brought the layer's pivot back to 5, so that is the value this one has to
    // reach.
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(5.0f, Raster(0)->pivotX);
    EXPECT_EQ(pixels, LayerPixels(0));
}

// ---------------------------------------------------------------------------
// Frame, handles, cursors

TEST_F(DocumentTransform, HitAndCursorTables)
{
    // Corners (10, 10) .. (89, 39) at 100 %; the pivot marker at (49, 24).
    document.reset(new DocumentWindow(GetModuleHandleW(nullptr), &shell));
    // The fixture's document was replaced just above, so the canvas is made again, large enough to
    // leave room around the frame for the outside hits.
    ASSERT_TRUE(MakeCanvas(200, 120, 0xFFFFFFFFu, true));
    PaintPattern(Raster(0), VMRect(10, 10, 90, 40));
    doc().BeginTransform();
    ASSERT_EQ(1, T().handleState);
    struct Hit {
        int32_t x, y;
        bool alt;
        int32_t code, cursor;
    };
    // The order of precedence shows where areas meet: (92, 37) is 3 right of and 2 above corner 2
    // and counts as the corner, not the edge. The pivot wins over the inside, and (60, 24), 11
    // pixels from the marker, falls on its ring.
    const Hit hits[] = {
        {150, 100, false, 1, 0},  // outside
        {25, 30, false, 2, 1},    // inside
        {10, 10, false, 4, 4},    // corner 0
        {89, 10, false, 5, 5},    // corner 1
        {92, 37, false, 6, 4},    // corner 2, also near an edge
        {10, 39, false, 7, 5},    // corner 3
        {10, 25, false, 8, 2},    // left edge
        {40, 10, false, 9, 3},    // top edge
        {89, 25, false, 10, 2},   // right edge
        {40, 41, false, 11, 3},   // bottom edge, outside
        {99, 10, false, 2, 1},    // 10 right of corner 1, same row
        {99, 0, false, 3, 0},     // 10 right and 10 up: rotate
        {49, 24, false, 14, 10},  // the pivot
        {49, 24, true, 12, 1},    // the pivot with Alt
        {60, 24, false, 13, 0},   // the ring around it
    };
    for (const Hit& h : hits) {
        SCOPED_TRACE(testing::Message() << h.x << "," << h.y);
        const int32_t code = doc().HitTestTransform(VMPoint(h.x, h.y), h.alt);
        EXPECT_EQ(h.code, code);
        // The table holds a 0 for these two codes that is not compared. The cursor for code 3
        // depends on where the pointer is and is checked below the loop.
        if (code != 3 && code != 13) {
            EXPECT_EQ(h.cursor, doc().GetTransformCursor(VMPoint(h.x, h.y), code));
        }
    }
    // Rotation cursors by the quadrant around the centre (49.5, 24.5).
    EXPECT_EQ(9, doc().GetTransformCursor(VMPoint(80, 30), 3));
    EXPECT_EQ(8, doc().GetTransformCursor(VMPoint(20, 30), 3));
    EXPECT_EQ(7, doc().GetTransformCursor(VMPoint(20, 10), 3));
    EXPECT_EQ(6, doc().GetTransformCursor(VMPoint(80, 10), 3));
}

TEST_F(DocumentTransform, ThinRegionHandles)
{
    // 1 x 40: corners 0 and 1 coincide, and 2 and 3.
    PaintPattern(Raster(0), VMRect(20, 2, 21, 42));
    doc().BeginTransform();
    ASSERT_EQ(1, T().handleState);
    // Frame drawing inverts pixels, so a second handle on the same spot would erase the first.
    // Corners 1 and 3 are therefore left out, and 0 and 2 stay.
    EXPECT_EQ(0, T().cornerState[1]);
    EXPECT_EQ(0, T().cornerState[3]);
    EXPECT_EQ(1, T().cornerState[2]);
    // The two long edges fall on the same column, and drawing both would cancel out; one of them
    // is dropped and three of four remain.
    const int32_t edges = T().edgeDrawn[0] + T().edgeDrawn[1] + T().edgeDrawn[2] + T().edgeDrawn[3];
    EXPECT_EQ(3, edges) << "the vertical line is drawn once";
    doc().CancelTransform(false);
    // Below 13 pixels high corner 2's handle is small.
    TearDown();
    SetUp();
    PaintPattern(Raster(0), VMRect(20, 2, 21, 12));
    doc().BeginTransform();
    EXPECT_EQ(-1, T().cornerState[2]);
}

// ---------------------------------------------------------------------------
// Drags and arrow keys

TEST_F(DocumentTransform, RotateDragOfAQuarterIsExact)
{
    PaintPattern(Raster(0), VMRect(10, 10, 50, 30));
    doc().BeginTransform();
    // From 3 o'clock to 6 o'clock around the centre (29.5, 19.5).
    StartDrag(3, 49.5, 19.5);
    doc().DragTransform(Event(29.5, 39.5), true);
    // On a screen with y pointing down, 3 to 6 o'clock is clockwise. Corner 0 lies (-19.5, -9.5)
    // from the centre, which turns into (9.5, -19.5) and gives (39, 0).
    const double turned[4][2] = {{39, 0}, {39, 39}, {20, 39}, {20, 0}};
    ExpectCorners(turned);
    // StartDrag set the handle by hand and no EndTool follows, so the test puts the state back to
    // no drag before it commits.
    T().handleState = 1;
    ASSERT_TRUE(doc().CommitTransform());
    // A quarter turn takes the exact path: the pixels are unchanged.
    EXPECT_EQ(Pattern(10, 10), At(0, 39, 0));
    EXPECT_EQ(Pattern(49, 29), At(0, 20, 39));
}

TEST_F(DocumentTransform, DragsThroughTheToolDispatch)
{
    PaintPattern(Raster(0), VMRect(10, 10, 30, 20));
    const Pixels before = LayerPixels(0);
    doc().BeginTransform();
    // Press, one move to the halfway point, release at the end. A result that added up the steps
    // instead of measuring from the press would overshoot.
    auto drag = [&](double x0, double y0, double x1, double y1) {
        TabletStatus press = Event(x0, y0), move = Event((x0 + x1) / 2, (y0 + y1) / 2), release = Event(x1, y1);
        doc().BeginTool(press, 1, kToolTransform, false);
        doc().DragTool(move);
        doc().EndTool(release);
    };
    // Inside: a move by (5, 7).
    drag(20, 15, 25, 22);
    EXPECT_EQ(1, T().handleState);
    // The region now covers columns 15 to 34 and rows 17 to 26, which is why the next press at x =
    // 34 takes the right edge.
    EXPECT_EQ(15, T().corners[0].x);
    EXPECT_EQ(17, T().corners[0].y);
    // The right edge pushed out by 10: the region is 30 wide.
    drag(34, 20, 44, 20);
    EXPECT_EQ(15, T().corners[0].x);
    EXPECT_EQ(44, T().corners[1].x);
    ASSERT_TRUE(doc().CommitTransform());
    // Corner 0 stays fixed while the region is stretched, so its pixel is still exact. At the far
    // corner (44, 26) the colour comes from scaling, so the test only asks that something is
    // there.
    EXPECT_EQ(Pattern(10, 10), At(0, 15, 17));
    EXPECT_NE(0u, At(0, 44, 26) >> 48);
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(before, LayerPixels(0));
    // Escape after a drag puts everything back.
    doc().BeginTransform();
    drag(20, 15, 40, 35);
    doc().CancelTransform(false);
    EXPECT_EQ(before, LayerPixels(0));
}

TEST_F(DocumentTransform, DragMovesOnlyTheFrameUntilTheTimerAndTheRightButtonPutsThePivotBack)
{
    PaintPattern(Raster(0), VMRect(4, 4, 60, 44));
    const int32_t w = doc().width;
    // Reads the composited preview, not the layer, which stays cut out while the region floats.
    auto work = [&](int32_t x, int32_t y) { return Bits(doc().workBuffer[static_cast<size_t>(y) * w + x]); };
    doc().BeginTransform();
    TabletStatus press = Event(12, 12), move = Event(14, 15);
    doc().BeginTool(press, 1, kToolTransform, false);
    ASSERT_EQ(2, T().handleState);
    doc().DragTool(move);
    // The corners moved, the pixels did not yet.
    EXPECT_EQ(6, T().corners[0].x);
    EXPECT_EQ(7, T().corners[0].y);
    EXPECT_EQ(1, T().previewPending);
    // The corner is already at (6, 7), but the buffer still shows the unmoved pattern there.
    // Rendering is left to the timer, so a fast drag does not render once per move.
    EXPECT_EQ(Pattern(6, 7), work(6, 7));
    // The timer's tick renders the pending preview once.
    doc().TimerTick();
    EXPECT_EQ(0, T().previewPending);
    // The source pixel (4, 4) has arrived at its moved place (6, 7).
    EXPECT_EQ(Pattern(4, 4), work(6, 7));
    doc().EndTool(move);
    EXPECT_EQ(1, T().handleState);

    // Alt on the pivot moves it; the right button puts it and its flag back.
    const VMPoint marker = T().pivotViewPoint;
    // The flag is remembered and not assumed: the drag sets it to 1, so the cancel has to restore
    // it separately from the position.
    const bool hadPivot = T().hasPivot != 0;
    const TQVector2Dbl pivot = T().pivot;
    TabletStatus onPivot = Event(marker.x, marker.y);
    onPivot.alt = 1;
    doc().BeginTool(onPivot, 1, kToolTransform, false);
    ASSERT_EQ(12, T().handleState);
    TabletStatus away = Event(marker.x + 9, marker.y + 4);
    doc().DragTool(away);
    EXPECT_EQ(1, T().hasPivot);
    EXPECT_EQ(pivot.x + 9, T().pivot.x);
    // Ends this one drag and not the transform: the frame stays up, and the move made by the first
    // drag is kept.
    doc().CancelTool(away);
    EXPECT_EQ(1, T().handleState);
    EXPECT_EQ(hadPivot, T().hasPivot != 0);
    EXPECT_EQ(pivot.x, T().pivot.x);
    EXPECT_EQ(pivot.y, T().pivot.y);
    EXPECT_EQ(0, T().previewPending);
    EXPECT_EQ(Pattern(4, 4), work(6, 7)) << "the region stays where the first drag left it";
}

TEST_F(DocumentTransform, MoveDragWithShiftAndCtrl)
{
    PaintPattern(Raster(0), VMRect(10, 10, 20, 20));
    doc().BeginTransform();
    StartDrag(2, 15, 15);
    // The pointer is (7, 4) from the press. Ctrl drops the 7 and shift the 4, so corner 0 goes
    // from (10, 10) to (10, 14) or (17, 10).
    TabletStatus e = Event(22, 19);
    e.ctrl = true;
    doc().DragTransform(e, false);
    EXPECT_EQ(10, T().corners[0].x) << "ctrl keeps the horizontal position";
    EXPECT_EQ(14, T().corners[0].y);
    EXPECT_EQ(1, T().previewPending);
    e.ctrl = false;
    e.shift = true;
    // The corner's y is back at 10 although the call before had moved it to 14, because each call
    // starts from the saved corners. The second argument asks for the preview at once and so
    // clears the pending mark.
    doc().DragTransform(e, true);
    EXPECT_EQ(17, T().corners[0].x);
    EXPECT_EQ(10, T().corners[0].y) << "shift keeps the vertical position";
    EXPECT_EQ(0, T().previewPending);
}

TEST_F(DocumentTransform, ScaleAboutThePivotIsBounded)
{
    PaintPattern(Raster(0), VMRect(10, 10, 20, 20));
    doc().BeginTransform();
    StartDrag(14, 14.5, 14.5);
    doc().DragTransform(Event(4.5, 14.5), false);
    EXPECT_GT(T().corners[0].x, 10) << "dragging left shrinks";
    doc().DragTransform(Event(60000, 14.5), false);
    // The factor is bounded by 5120 over the larger of 16 and the farthest
    // corner's distance: 320 + 1 here.
    EXPECT_DOUBLE_EQ(4.5 * 321, fabs(T().corners[0].x - 14.5));
}

TEST_F(DocumentTransform, ArrowKeysRepeatAfterHalfASecond)
{
    PaintPattern(Raster(0), VMRect(10, 10, 20, 20));
    doc().BeginTransform();
    keys[VK_RIGHT] = true;
    // With false the call stands for the key press and steps at once; with true it stands for the
    // timer, which must wait out the delay first.
    doc().NudgeTransform(false);
    EXPECT_EQ(11, T().corners[0].x) << "one step at once";
    EXPECT_TRUE(doc().IsTransformFloating());
    tick += 400;
    doc().NudgeTransform(true);
    EXPECT_EQ(11, T().corners[0].x) << "nothing before 500 ms";
    tick += 100;
    // 400 + 100 ms since the press: exactly 500 already counts as reached.
    doc().NudgeTransform(true);
    EXPECT_EQ(12, T().corners[0].x);
    tick += 100;
    doc().NudgeTransform(true);
    EXPECT_EQ(13, T().corners[0].x) << "then one step per tick";
    keys[VK_RIGHT] = false;
    // The release is noticed by polling the key on the next call, which clears the held mark
    // without another step.
    doc().NudgeTransform(true);
    EXPECT_EQ(0, T().nudgeKeyHeld);
    EXPECT_EQ(13, T().corners[0].x);
    // The steps moved the corners only; the pixels still wait for the timer to render them.
    EXPECT_EQ(1, T().previewPending);
}

TEST_F(DocumentTransform, ShiftArrowsOnAOnePixelRegion)
{
    PaintPattern(Raster(0), VMRect(10, 10, 11, 20));
    doc().BeginTransform();
    keys[VK_SHIFT] = true;
    keys[VK_LEFT] = true;
    doc().NudgeTransform(false);
    // Shift with an arrow resizes instead of moving. The region is already one pixel wide, its
    // left and right corners coincide, and shrinking it further would turn it inside out, so
    // nothing changes.
    const double same[4][2] = {{10, 10}, {10, 10}, {10, 19}, {10, 19}};
    ExpectCorners(same);
    keys[VK_LEFT] = false;
    keys[VK_RIGHT] = true;
    doc().NudgeTransform(false);
    // Only the right corners, 1 and 2, go to 11: the region is now two pixels wide and its left
    // side stays.
    const double wider[4][2] = {{10, 10}, {11, 10}, {11, 19}, {10, 19}};
    ExpectCorners(wider);
}

} // namespace
