// The selection of a windowless document: every selection command and tool
// undone and redone equal, one step each and never modifying; the
// commands' edge cases (nothing to invert or deselect, refusal during a
// drag, memory refused before anything changes); select by opacity (soft,
// empty, the stored combine mode and layer in the redo); the rectangle
// tool's click and square, the lasso's boundary and its trail, the magic
// wand over raw and premultiplied colours, the flood's lazy clearing and a
// large winding region; combine mode 3 of the fill bucket; the selection
// bitmap and the clipboard's question.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DocumentFixtureWin32.h"
#include "core/TQHeap.h"
#include "core/TQMainHeap.h"
#include "docwindow/DocumentHistoryProc.h"
#include "raster/bitmap/TQBitmap.h"

using docwindowtest::WindowlessDocument;

namespace {

struct Selection {
    std::vector<uint8_t> bytes;
    int32_t count = 0;
    VMRect bounds;

    bool operator==(const Selection& o) const
    {
        return bytes == o.bytes && count == o.count && bounds.left == o.bounds.left && bounds.top == o.bounds.top &&
               bounds.right == o.bounds.right && bounds.bottom == o.bounds.bottom;
    }
};

::std::ostream& operator<<(::std::ostream& os, const Selection& s)
{
    return os << "count " << s.count << " bounds " << s.bounds.left << "," << s.bounds.top << "-" << s.bounds.right
              << "," << s.bounds.bottom;
}

TabletStatus Event(int32_t x, int32_t y, bool shift = false, bool alt = false, bool ctrl = false)
{
    TabletStatus e;
    e.position = VMPoint(x, y);
    e.x = x + 0.5f;
    e.y = y + 0.5f;
    e.pressure = 1.0f;
    e.shift = shift;
    e.alt = alt;
    e.ctrl = ctrl;
    return e;
}

class DocumentSelection : public WindowlessDocument {
protected:
    static const int32_t W = 48;
    static const int32_t H = 36;

    void SetUp() override
    {
        WindowlessDocument::SetUp();
        ASSERT_TRUE(MakeCanvas(W, H, 0xFFFFFFFFu, false));
        // The bottom layer: a red rectangle and a half-transparent blue
        // one, a dark opaque square.
        LayerObjectDraw* bottom = Raster(0);
        ASSERT_TRUE(Paint(bottom, VMRect(10, 8, 30, 24), 0xFFE02020u));
        ASSERT_TRUE(Paint(bottom, VMRect(32, 4, 44, 14), 0x802040E0u));
        ASSERT_TRUE(Paint(bottom, VMRect(2, 26, 8, 32), 0xFF010101u));
        ASSERT_EQ(0, doc().CompositeLayers(VMRect(0, 0, W, H), false, false, false));
    }

    Selection Snap()
    {
        Selection s;
        s.bytes.assign(doc().selectionMask, doc().selectionMask + static_cast<size_t>(W) * H);
        s.count = doc().selectionCount;
        s.bounds = doc().selectionBounds;
        return s;
    }
    uint8_t At(int32_t x, int32_t y) { return doc().selectionMask[static_cast<size_t>(y) * W + x]; }
    int32_t Steps() { return doc().history.steps.GetCount(); }
    // Count and bounds as the bytes say.
    void ExpectExact()
    {
        const Selection s = Snap();
        int32_t count = 0;
        VMRect b;
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                if (!s.bytes[static_cast<size_t>(y) * W + x]) continue;
                ++count;
                if (b.IsEmpty()) b = VMRect(x, y, x, y);
                b.Union(VMRect(x, y, x, y));
            }
        EXPECT_EQ(s.count, count);
        EXPECT_EQ(s.bounds.left, b.left);
        EXPECT_EQ(s.bounds.top, b.top);
        EXPECT_EQ(s.bounds.right, b.right);
        EXPECT_EQ(s.bounds.bottom, b.bottom);
    }

    // The tools as the tool dispatch runs them at the release.
    int32_t Rectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool shift = false, bool alt = false,
                      bool ctrl = false, int32_t feather = 0)
    {
        doc().selectionOptions = SelectionToolOptions();
        doc().selectionOptions.feather = feather;
        return Release(kToolSelectRectangle, Event(x0, y0), Event(x1, y1, shift, alt, ctrl), nullptr);
    }
    int32_t Lasso(const std::vector<POINT>& points, bool shift = false, bool alt = false, bool smooth = false,
                  int32_t feather = 0, TQHeap* trailHeap = nullptr)
    {
        doc().selectionOptions = SelectionToolOptions();
        doc().selectionOptions.smoothEdges = smooth;
        doc().selectionOptions.feather = feather;
        TQHeapArray<POINT>* trail = new TQHeapArray<POINT>(trailHeap ? trailHeap : GetMainHeap());
        for (const POINT& p : points) trail->Add(p);
        const POINT& last = points.back();
        const int32_t result =
            Release(kToolLasso, Event(points[0].x, points[0].y), Event(last.x, last.y, shift, alt), trail);
        // A kept step's record holds the trail; otherwise the drag's end
        // deletes it.
        if (result != 0) delete trail;
        return result;
    }
    int32_t Wand(int32_t x, int32_t y, int32_t tolerance, bool nonContiguous = false, bool allLayers = false,
                 bool shift = false, bool alt = false, bool smooth = false, int32_t feather = 0)
    {
        SelectionToolOptions& o = doc().selectionOptions;
        o = SelectionToolOptions();
        o.tolerance = tolerance;
        o.nonContiguous = nonContiguous;
        o.allLayers = allLayers;
        o.smoothEdges = smooth;
        o.feather = feather;
        return Release(kToolMagicWand, Event(x, y), Event(x, y, shift, alt), nullptr);
    }
    int32_t Release(int32_t tool, const TabletStatus& start, const TabletStatus& release, TQHeapArray<POINT>* trail)
    {
        DocumentWindow& d = doc();
        d.toolInProgress = tool;
        d.dragStart = start;
        d.dragLayer = d.currentLayer;
        d.dragSubLayer = -1;
        int32_t result = -1;
        if (tool == kToolSelectRectangle) result = d.SelectRectangle(release, false);
        if (tool == kToolLasso) result = d.SelectLasso(release, trail, false);
        if (tool == kToolMagicWand) result = d.SelectMagicWand(d.dragLayer, d.dragSubLayer, release, false);
        d.toolInProgress = kToolIdle;
        return result;
    }
};

// ---------------------------------------------------------------------------
// Undo and redo

TEST_F(DocumentSelection, EveryCommandAndToolIsUndoneAndRedoneEqual)
{
    struct Action {
        const char* name;
        std::function<int32_t()> run;
    };
    const std::vector<Action> actions = {
        {"select all", [&] { return doc().SelectAll(false); }},
        {"deselect", [&] { return doc().Deselect(false); }},
        {"rectangle", [&] { return Rectangle(5, 5, 20, 15); }},
        {"rectangle added with a feather", [&] { return Rectangle(15, 10, 30, 25, true, false, false, 2); }},
        {"rectangle taken away", [&] { return Rectangle(8, 8, 12, 12, false, true); }},
        {"invert", [&] { return doc().InvertSelection(false); }},
        {"invert back", [&] { return doc().InvertSelection(false); }},
        {"blur", [&] { return doc().BlurSelection(3, false); }},
        {"shrink", [&] { return doc().ShrinkSelection(2, false); }},
        {"expand", [&] { return doc().ExpandSelection(3, false); }},
        {"by opacity", [&] { return doc().SelectByOpacity(0, -1, false, 0); }},
        {"lasso", [&] { return Lasso({{2, 2}, {40, 6}, {20, 33}}); }},
        {"lasso added, smoothed", [&] { return Lasso({{30, 20}, {46, 20}, {38, 34}}, true, false, true); }},
        {"by opacity taken away", [&] { return doc().SelectByOpacity(-1, -1, false, 2); }},
        {"by opacity added", [&] { return doc().SelectByOpacity(-1, -1, false, 1); }},
        {"wand", [&] { return Wand(15, 15, 0); }},
        {"wand added, not contiguous", [&] { return Wand(35, 6, 10, true, false, true); }},
        {"wand taken away, all layers", [&] { return Wand(12, 12, 5, false, true, false, true); }},
        {"wand with a feather and smoothing", [&] { return Wand(20, 20, 0, false, false, true, false, true, 3); }},
    };
    std::vector<Selection> states = {Snap()};
    for (const Action& a : actions) {
        SCOPED_TRACE(a.name);
        const int32_t steps = Steps();
        ASSERT_EQ(0, a.run());
        ExpectExact();
        EXPECT_EQ(steps + 1, Steps());
        EXPECT_FALSE(doc().modified);
        const Selection after = Snap();
        EXPECT_FALSE(after == states.back()) << "the action changed nothing";
        ASSERT_TRUE(doc().Undo());
        EXPECT_EQ(states.back(), Snap());
        ASSERT_TRUE(doc().Redo(false));
        EXPECT_EQ(after, Snap());
        EXPECT_FALSE(doc().modified);
        states.push_back(after);
    }
    // All the way back and forward again.
    for (size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(doc().Undo());
        ASSERT_EQ(states[i - 1], Snap()) << actions[i - 1].name;
    }
    for (size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(doc().Redo(false));
        ASSERT_EQ(states[i], Snap()) << actions[i - 1].name;
    }
    EXPECT_TRUE(shell.errors.empty());
}

TEST_F(DocumentSelection, SelectByOpacityRedoesWithItsLayerAndCombineMode)
{
    // A second layer with a soft square; the first click adds it to a
    // rectangle selection.
    LayerObjectDraw* top = AddLayer(0, "top");
    ASSERT_TRUE(Paint(top, VMRect(20, 20, 30, 30), 0x40FFFFFFu));
    doc().currentLayer = 0;
    ASSERT_EQ(0, Rectangle(0, 0, 9, 9));
    ASSERT_EQ(0, doc().SelectByOpacity(-1, -1, false, 1));
    const Selection first = Snap();
    EXPECT_EQ(At(5, 5), 255);
    // A soft selection: (A + 127) >> 8 of the layer's alpha.
    EXPECT_EQ(At(25, 25), (0x40 * 257 + 127) >> 8);
    // Another layer becomes current before the redo.
    doc().currentLayer = 1;
    ASSERT_TRUE(doc().Undo());
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(first, Snap());
}

// ---------------------------------------------------------------------------
// The commands' edge cases

TEST_F(DocumentSelection, SelectAllSelectsTheCanvas)
{
    ASSERT_EQ(0, doc().SelectAll(false));
    EXPECT_EQ(W * H, doc().selectionCount);
    EXPECT_EQ(0, doc().selectionBounds.left);
    EXPECT_EQ(W - 1, doc().selectionBounds.right);
    EXPECT_EQ(H - 1, doc().selectionBounds.bottom);
    // Cut and Copy follow the selection.
    EXPECT_EQ(1, shell.LastState(kCommandCut));
    EXPECT_EQ(1, shell.LastState(kCommandCopy));
    EXPECT_TRUE(doc().CanCopy());
    ASSERT_EQ(0, doc().Deselect(false));
    EXPECT_EQ(0, shell.LastState(kCommandCopy));
    EXPECT_FALSE(doc().CanCopy());
}

TEST_F(DocumentSelection, NothingToInvertOrDeselectRecordsNoStep)
{
    EXPECT_EQ(0, doc().InvertSelection(false));
    EXPECT_EQ(0, doc().Deselect(false));
    EXPECT_EQ(0, Steps());
    // Blur, shrink and expand without a selection record a step that
    // changes nothing.
    for (int32_t k = 0; k < 3; ++k) {
        const int32_t result = k == 0 ? doc().BlurSelection(2, false)
                                      : (k == 1 ? doc().ShrinkSelection(2, false) : doc().ExpandSelection(2, false));
        EXPECT_EQ(0, result);
        EXPECT_EQ(k + 1, Steps());
        EXPECT_EQ(0, doc().selectionCount);
    }
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(0, doc().selectionCount);
}

TEST_F(DocumentSelection, CommandsRefuseDuringADrag)
{
    ASSERT_EQ(0, doc().SelectAll(false));
    const Selection before = Snap();
    doc().toolInProgress = kToolBrush;
    EXPECT_EQ(-1, doc().SelectAll(false));
    EXPECT_EQ(-1, doc().InvertSelection(false));
    EXPECT_EQ(-1, doc().Deselect(false));
    EXPECT_EQ(-1, doc().BlurSelection(2, false));
    EXPECT_EQ(-1, doc().ShrinkSelection(2, false));
    EXPECT_EQ(-1, doc().ExpandSelection(2, false));
    EXPECT_EQ(-1, doc().SelectByOpacity(-1, -1, false, 0));
    EXPECT_EQ(nullptr, doc().GetSelectionBitmap());
    doc().toolInProgress = kToolIdle;
    EXPECT_EQ(before, Snap());
    EXPECT_EQ(1, Steps());
}

TEST_F(DocumentSelection, RefusedMemoryChangesNothing)
{
    ASSERT_EQ(0, Rectangle(4, 4, 20, 20));
    const Selection before = Snap();
    const int32_t steps = Steps();
    TQHeap refusing(1), plenty;
    SetMainHeap(&refusing);
    const int32_t results[] = {
        doc().SelectAll(false),           doc().InvertSelection(false),      doc().Deselect(false),
        doc().BlurSelection(3, false),    doc().ShrinkSelection(1, false),   doc().ExpandSelection(1, false),
        doc().SelectByOpacity(0, -1, false, 0), Rectangle(1, 1, 30, 30), Wand(15, 15, 0),
        Lasso({{2, 2}, {40, 6}, {20, 33}}, false, false, false, 0, &plenty),
    };
    SetMainHeap(nullptr);
    for (int32_t r : results) EXPECT_EQ(2, r);
    EXPECT_EQ(before, Snap());
    EXPECT_EQ(steps, Steps());
}

TEST_F(DocumentSelection, SelectByOpacityOfAnEmptyLayer)
{
    AddLayer(0, "empty");
    doc().currentLayer = 0;
    ASSERT_EQ(0, Rectangle(4, 4, 20, 20));
    const Selection before = Snap();
    // Adding or taking away nothing keeps the selection.
    EXPECT_EQ(0, doc().SelectByOpacity(0, -1, false, 1));
    EXPECT_EQ(0, doc().SelectByOpacity(0, -1, false, 2));
    EXPECT_EQ(before, Snap());
    // Replacing with nothing deselects.
    EXPECT_EQ(0, doc().SelectByOpacity(0, -1, false, 0));
    EXPECT_EQ(0, doc().selectionCount);
    EXPECT_TRUE(doc().Undo());
    EXPECT_EQ(before, Snap());
    // Layers that are not there.
    EXPECT_EQ(-1, doc().SelectByOpacity(5, -1, false, 0));
    EXPECT_EQ(-1, doc().SelectByOpacity(0, 3, false, 0));
}

// ---------------------------------------------------------------------------
// The tools

TEST_F(DocumentSelection, RectangleToolClickAndSquare)
{
    // A click without movement selects its pixel.
    ASSERT_EQ(0, Rectangle(7, 9, 7, 9));
    EXPECT_EQ(1, doc().selectionCount);
    EXPECT_EQ(255, At(7, 9));
    // With Ctrl a drag by (+5, +2) is a square of side 5 from the start,
    // the last column and row included.
    ASSERT_EQ(0, Rectangle(10, 10, 15, 12, false, false, true));
    EXPECT_EQ(36, doc().selectionCount);
    EXPECT_EQ(10, doc().selectionBounds.left);
    EXPECT_EQ(15, doc().selectionBounds.right);
    EXPECT_EQ(15, doc().selectionBounds.bottom);
    // A drag toward the upper left, reaching past the canvas.
    ASSERT_EQ(0, Rectangle(3, 3, -10, -10));
    EXPECT_EQ(16, doc().selectionCount);
    // Shift adds, Alt takes away.
    ASSERT_EQ(0, Rectangle(10, 0, 11, 1, true));
    EXPECT_EQ(20, doc().selectionCount);
    ASSERT_EQ(0, Rectangle(0, 0, 1, 1, false, true));
    EXPECT_EQ(16, doc().selectionCount);
    ExpectExact();
}

TEST_F(DocumentSelection, RectangleToolSnapsItsReleaseToTheGridAndRedoesSo)
{
    // The tool-option bar's grid snap (taken at the press) with the grid
    // shown: the release (13, 11) snaps to the grid point (16, 8), which
    // stays exclusive.
    shell.grid.on = true;
    shell.grid.width = 8;
    shell.grid.height = 8;
    doc().gridSnapOption = true;
    ASSERT_EQ(0, Rectangle(0, 0, 13, 11));
    EXPECT_EQ(16 * 8, doc().selectionCount);
    EXPECT_EQ(15, doc().selectionBounds.right);
    EXPECT_EQ(7, doc().selectionBounds.bottom);
    const Selection snapped = Snap();
    // Redo gives the same rectangle, whatever the option is by then.
    doc().gridSnapOption = false;
    ASSERT_EQ(0, Rectangle(20, 20, 23, 23, true));
    ASSERT_TRUE(doc().Undo());
    ASSERT_TRUE(doc().Undo());
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(snapped.bytes, Snap().bytes);
    EXPECT_EQ(snapped.count, doc().selectionCount);
    // A release already on a grid point is taken as it is, and so redone.
    doc().gridSnapOption = true;
    ASSERT_EQ(0, Rectangle(0, 0, 8, 8));
    EXPECT_EQ(8 * 8 + 8 + 8 + 1, doc().selectionCount) << "not moved by the snap: the release pixel counts";
    const Selection onPoint = Snap();
    ASSERT_TRUE(doc().Undo());
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(onPoint.bytes, Snap().bytes);
    // Without the option nothing snaps.
    doc().gridSnapOption = false;
    ASSERT_EQ(0, Rectangle(0, 0, 13, 11));
    EXPECT_EQ(14 * 12, doc().selectionCount);
    ExpectExact();
}

TEST_F(DocumentSelection, LassoSelectsItsBoundaryAndWhatItEncloses)
{
    ASSERT_EQ(0, Lasso({{5, 5}, {20, 5}, {20, 15}, {5, 15}}));
    EXPECT_EQ(16 * 11, doc().selectionCount);
    EXPECT_EQ(255, At(5, 5));
    EXPECT_EQ(255, At(20, 15));
    EXPECT_EQ(0, At(21, 15));
    // The kept step's record holds the trail.
    TQHistoryData* step = doc().history.steps[doc().history.position];
    ASSERT_EQ(1, step->redoProcs.GetCount());
    SelectDocumentHistoryProc* record = dynamic_cast<SelectDocumentHistoryProc*>(step->redoProcs[0]);
    ASSERT_NE(nullptr, record);
    ASSERT_NE(nullptr, record->lasso);
    EXPECT_EQ(4, record->lasso->GetCount());
    // Too short a trail: -1 and no step.
    const int32_t steps = Steps();
    EXPECT_EQ(-1, Lasso({{3, 3}}));
    // A lasso dragged along a line selects nothing but keeps its step.
    EXPECT_EQ(0, Lasso({{3, 3}, {30, 3}}));
    EXPECT_EQ(16 * 11, doc().selectionCount);
    EXPECT_EQ(steps + 1, Steps());
}

TEST_F(DocumentSelection, MagicWandOverRawAndPremultipliedColours)
{
    // Tolerance 0 on the red rectangle: exactly its pixels.
    ASSERT_EQ(0, Wand(12, 10, 0));
    EXPECT_EQ(20 * 16, doc().selectionCount);
    EXPECT_EQ(10, doc().selectionBounds.left);
    EXPECT_EQ(29, doc().selectionBounds.right);
    // The transparent area around the shapes: exactly the transparent
    // pixels, whatever the tolerance.
    ASSERT_EQ(0, Wand(0, 0, 100));
    int32_t transparent = 0;
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            const TQColor64* p = Raster(0)->PixelAtXY(x, y);
            transparent += p->a == 0;
            ASSERT_EQ(At(x, y) != 0, p->a == 0) << x << "," << y;
        }
    EXPECT_EQ(transparent, doc().selectionCount);
    // An opaque near-black seed compares the raw channels with alpha: the
    // transparent pixels (premultiplied they would be black) stay out.
    ASSERT_EQ(0, Wand(3, 27, 2, true));
    EXPECT_EQ(36, doc().selectionCount);
    // The half-transparent blue premultiplied: a pixel of the same colour
    // at full alpha is another colour.
    LayerObjectDraw* layer = Raster(0);
    *layer->PixelAtXY(40, 12) = Argb32ToColor64(0xFF2040E0u);
    ASSERT_EQ(0, doc().CompositeLayers(VMRect(0, 0, W, H), false, false, false));
    ASSERT_EQ(0, Wand(33, 5, 0, true));
    EXPECT_EQ(12 * 10 - 1, doc().selectionCount);
    EXPECT_EQ(0, At(40, 12));
    // All layers: the composite over the white canvas, where the blue is
    // opaque and mixed with white.
    ASSERT_EQ(0, Wand(33, 5, 0, true, true));
    EXPECT_EQ(12 * 10 - 1, doc().selectionCount);
    ASSERT_EQ(0, Wand(1, 1, 0, true, true));
    EXPECT_EQ(W * H - 20 * 16 - 12 * 10 - 36, doc().selectionCount);
}

TEST_F(DocumentSelection, AWandClickOutsideTheCanvasOrOnAnotherKindDoesNothing)
{
    ASSERT_EQ(0, Rectangle(4, 4, 8, 8));
    const Selection before = Snap();
    const int32_t steps = Steps();
    EXPECT_EQ(0, Wand(-3, 5, 10));
    EXPECT_EQ(0, Wand(5, H, 10));
    doc().currentLayer = 7;  // no such layer
    EXPECT_EQ(0, Wand(5, 5, 10));
    doc().currentLayer = 0;
    EXPECT_EQ(before, Snap());
    EXPECT_EQ(steps, Steps());
}

TEST_F(DocumentSelection, SmoothingNeverTouchesAFullPixel)
{
    // A staircase of red.
    LayerObjectDraw* layer = Raster(0);
    for (int32_t i = 0; i < 10; ++i) ASSERT_TRUE(Paint(layer, VMRect(30, 26 + i, 31 + i, 27 + i), 0xFF00FF00u));
    ASSERT_EQ(0, Wand(30, 30, 0, false, false, false, false, false));
    const Selection hard = Snap();
    ASSERT_EQ(0, Wand(30, 30, 0, false, false, false, false, true));
    int32_t partial = 0;
    for (size_t i = 0; i < hard.bytes.size(); ++i) {
        if (hard.bytes[i] == 255) {
            ASSERT_EQ(255, doc().selectionMask[i]);
        }
        const uint8_t v = doc().selectionMask[i];
        if (v && v != 255) {
            ++partial;
            EXPECT_TRUE(v == 63 || v == 127 || v == 191) << int(v);
        }
    }
    EXPECT_GT(partial, 0);
    ExpectExact();
}

// ---------------------------------------------------------------------------
// Colour and flood selection

TEST_F(DocumentSelection, TheFloodClearsOnlyWhereItLooked)
{
    uint8_t* area = doc().selectionMask + doc().maskLength;
    memset(area, 0x5A, static_cast<size_t>(W) * H);
    ASSERT_EQ(0, doc().SelectByFlood(0, -1, VMPoint(4, 28), 0, false, false, 0, 3, nullptr));
    const VMRect b = doc().areaBounds;
    // The dark square and the ring of pixels the flood tested around it.
    EXPECT_EQ(1, b.left);
    EXPECT_EQ(25, b.top);
    EXPECT_EQ(9, b.right);
    EXPECT_EQ(33, b.bottom);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            const uint8_t v = area[static_cast<size_t>(y) * W + x];
            const bool inside = x >= b.left && x < b.right && y >= b.top && y < b.bottom;
            const bool square = x >= 2 && x < 8 && y >= 26 && y < 32;
            ASSERT_EQ(v, inside ? (square ? 255 : 0) : 0x5A) << x << "," << y;
        }
    // Mode 3 leaves the selection alone.
    EXPECT_EQ(0, doc().selectionCount);
}

TEST_F(DocumentSelection, AFloodOfALargeWindingRegion)
{
    // A canvas-filling maze: walls every other column with gaps alternating
    // top and bottom, so the region winds through every column. Its pending
    // seeds outgrow any queue of twice the width.
    WindowlessDocument::TearDown();
    WindowlessDocument::SetUp();
    const int32_t w = 301, h = 240;
    ASSERT_TRUE(MakeCanvas(w, h, 0xFFFFFFFFu, false));
    LayerObjectDraw* layer = Raster(0);
    ASSERT_TRUE(Paint(layer, VMRect(0, 0, w, h), 0xFF000000u));
    int32_t open = 0;
    for (int32_t x = 0; x < w; ++x)
        for (int32_t y = 0; y < h; ++y) {
            const bool wall = x % 2 == 1 && ((x / 2) % 2 == 0 ? y != h - 1 : y != 0);
            if (wall) continue;
            *layer->PixelAtXY(x, y) = Argb32ToColor64(0xFFFFFFFFu);
            ++open;
        }
    doc().selectionOptions = SelectionToolOptions();
    doc().toolInProgress = kToolMagicWand;
    doc().dragStart = Event(0, 0);
    ASSERT_EQ(0, doc().SelectMagicWand(0, -1, Event(0, 0), false));
    doc().toolInProgress = kToolIdle;
    EXPECT_EQ(open, doc().selectionCount);
    EXPECT_EQ(255, doc().selectionMask[static_cast<size_t>(h - 1) * w + w - 1]);
}

TEST_F(DocumentSelection, ModeThreeNeverMarksUnselectedPixels)
{
    // A selection over half of the red rectangle.
    ASSERT_EQ(0, Rectangle(0, 0, 19, H - 1));
    uint8_t* area = doc().selectionMask + doc().maskLength;
    for (int32_t flood = 0; flood < 2; ++flood) {
        SCOPED_TRACE(flood ? "flood" : "colour");
        const int32_t r = flood ? doc().SelectByFlood(0, -1, VMPoint(12, 12), 0, false, false, 0, 3, nullptr)
                                : doc().SelectByColor(0, -1, VMPoint(12, 12), nullptr, 0, false, false, 0, 3, nullptr);
        ASSERT_EQ(0, r);
        const VMRect& b = doc().areaBounds;
        int32_t marked = 0;
        for (int32_t y = b.top; y < b.bottom; ++y)
            for (int32_t x = b.left; x < b.right; ++x) {
                const uint8_t v = area[static_cast<size_t>(y) * W + x];
                if (!v) continue;
                ++marked;
                ASSERT_LT(x, 20);
            }
        EXPECT_EQ(10 * 16, marked);
    }
    // The seed outside the selection: colour selection refuses, the flood
    // finds no pixel it may take.
    EXPECT_EQ(-1, doc().SelectByColor(0, -1, VMPoint(25, 12), nullptr, 0, false, false, 0, 3, nullptr));
    ASSERT_EQ(0, doc().SelectByFlood(0, -1, VMPoint(25, 12), 0, false, false, 0, 3, nullptr));
    const VMRect& b = doc().areaBounds;
    for (int32_t y = b.top; y < b.bottom; ++y)
        for (int32_t x = b.left; x < b.right; ++x) ASSERT_EQ(0, area[static_cast<size_t>(y) * W + x]);
    EXPECT_EQ(20 * H, doc().selectionCount);
}

TEST_F(DocumentSelection, ColourSelectionWithinARectangle)
{
    const VMRect rect(0, 0, 20, 20);
    ASSERT_EQ(0, doc().SelectByColor(0, -1, VMPoint(12, 12), &rect, 0, false, false, 0, 0, nullptr));
    EXPECT_EQ(10 * 12, doc().selectionCount);
    EXPECT_EQ(19, doc().selectionBounds.right);
    EXPECT_EQ(19, doc().selectionBounds.bottom);
    EXPECT_EQ(0, doc().areaBounds.left);
    EXPECT_EQ(20, doc().areaBounds.right);
}

// ---------------------------------------------------------------------------
// What the clipboard reads

TEST_F(DocumentSelection, SelectionBitmapIsTheLayerOverWhiteInTheBounds)
{
    EXPECT_EQ(nullptr, doc().GetSelectionBitmap());
    ASSERT_EQ(0, Rectangle(28, 10, 33, 12));
    TQBitmap* bitmap = doc().GetSelectionBitmap();
    ASSERT_NE(nullptr, bitmap);
    EXPECT_EQ(6, bitmap->width);
    EXPECT_EQ(3, bitmap->height);
    const uint32_t* p = bitmap->pixels;
    EXPECT_EQ(0xFFE02020u, p[0]);  // (28, 10): red
    EXPECT_EQ(0xFFFFFFFFu, p[3]);  // (31, 10): nothing, white
    // (32, 10): the half-transparent blue over white.
    const uint32_t blended = p[4];
    EXPECT_EQ(0xFFu, blended >> 24);
    EXPECT_GT(blended & 0xFFu, 0xE0u);
    EXPECT_LT((blended >> 16) & 0xFFu, 0xA0u);
    delete bitmap;
}

} // namespace
