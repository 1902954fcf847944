// The path selection's hiding, crossing, intersection and fill commands on
// a document of two path layers: each command that changes the document
// records exactly one step, undone and redone to the same layers; hiding
// unbinds the current path and undo binds it again; a failure in the middle
// of a fill walk rolls the paths before it back; the fill colours go to
// the colour palette without a step; undone, a command on the selection
// makes the path that was current current again.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "PathDocumentSupportWin32.h"
#include "core/TQMainHeap.h"
#include "tests/docwindow/DocumentToolsSupportWin32.h"

using namespace docwindowtest;

namespace {

// Every sub-layer of every path layer: visibility, fill and points.
std::string Describe(DocumentWindow& d)
{
    std::string out;
    char line[256];
    for (int32_t l = 0; l < d.layers.GetCount(); ++l) {
        LayerObjectPath* layer = dynamic_cast<LayerObjectPath*>(d.layers[l]);
        if (!layer) continue;
        for (int32_t s = 0; s < layer->GetSubLayerCount(); ++s) {
            PathObject* path = layer->GetPathObject(s, true);
            if (!path) continue;
            snprintf(line, sizeof line, "%d.%d: v%d k%d a%d s%d c%08X b%p g%08X n%d\n", l, s, path->visible ? 1 : 0,
                     path->fillKind, path->fillArea, path->fillSeed, path->fillColor,
                     static_cast<void*>(path->GetFillBrush()), path->backColor, path->points.GetCount());
            out += line;
            for (int32_t i = 0; i < path->points.GetCount(); ++i) {
                const PathCPData& p = path->points[i];
                snprintf(line, sizeof line, "  (%g,%g) h%d%s\n", p.cp.anchor.x, p.cp.anchor.y, p.cp.handleType,
                         p.selected ? " sel" : "");
                out += line;
            }
        }
    }
    return out;
}

// Layer 0: two closed squares (0, 1), a horizontal open line through the
// second square (2) and a closed square apart (3); layer 1 above it: a path
// layer with one closed square. Layer 0 is current.
class SelectionFill : public PathDocumentTest {
protected:
    void SetUp() override
    {
        PathDocumentTest::SetUp();
        Build();
    }
    void Build()
    {
        MakePathCanvas(120, 80);
        left = AddPath({TQVector2(4, 4), TQVector2(24, 4), TQVector2(24, 24), TQVector2(4, 24)}, true);
        square = AddPath({TQVector2(40, 20), TQVector2(70, 20), TQVector2(70, 50), TQVector2(40, 50)}, true);
        line = AddPath({TQVector2(30, 35), TQVector2(90, 35)}, false);
        apart = AddPath({TQVector2(95, 60), TQVector2(110, 60), TQVector2(110, 75), TQVector2(95, 75)}, true);
        ASSERT_EQ(0, doc().RenderSubLayers(0, true, false));
        ASSERT_EQ(0, doc().AddPathLayer(1, nullptr));
        PathObject* other = NewPath({TQVector2(4, 50), TQVector2(20, 50), TQVector2(20, 70)}, true);
        other->Acquire();
        PathLayer(1)->InsertSubLayer(0, other);
        other->Release();
        ASSERT_EQ(0, doc().RenderSubLayers(1, true, false));
        doc().currentLayer = 0;
        shell.tool = kToolSelectRectangle;
        shell.activeColor = 0xFF112233u;
        shell.otherColor = 0xFF445566u;
    }
    void Pick(PathObject* path, std::initializer_list<int32_t> points)
    {
        for (int32_t i : points) path->points[i].selected = true;
        path->CountSelected();
        PathLayer(0)->Recount();
    }
    // One command: one step, undo gives the layers back, redo the result.
    void ExpectOneStep(const std::function<int32_t()>& command, const char* what)
    {
        const std::string before = Describe(doc());
        const int32_t steps = Steps();
        ASSERT_EQ(0, command()) << what;
        const std::string after = Describe(doc());
        EXPECT_NE(before, after) << what;
        EXPECT_EQ(steps + 1, Steps()) << what;
        ASSERT_TRUE(doc().Undo()) << what;
        EXPECT_EQ(before, Describe(doc())) << what;
        ASSERT_TRUE(doc().Redo(false)) << what;
        EXPECT_EQ(after, Describe(doc())) << what;
    }
    // A command that must change nothing and record nothing.
    void ExpectNothing(int32_t expected, const std::function<int32_t()>& command, const char* what)
    {
        const std::string before = Describe(doc());
        const int32_t steps = Steps();
        EXPECT_EQ(expected, command()) << what;
        EXPECT_EQ(before, Describe(doc())) << what;
        EXPECT_EQ(steps, Steps()) << what;
    }

    PathObject* left = nullptr;
    PathObject* square = nullptr;
    PathObject* line = nullptr;
    PathObject* apart = nullptr;
};

} // namespace

TEST_F(SelectionFill, HidingTheSelectedPathsUnbindsTheCurrentPathAndUndoBindsIt)
{
    ASSERT_EQ(0, doc().SelectSubLayer(0, 1, false, true, true, false, true));
    ASSERT_EQ(square, doc().currentPathObject);
    Pick(square, {0});
    Pick(line, {1});
    ExpectOneStep([&] { return doc().HideSelectedPaths(33095); }, "hide the selected");
    EXPECT_FALSE(square->visible);
    EXPECT_FALSE(line->visible);
    EXPECT_TRUE(left->visible);
    EXPECT_EQ(0, PathLayer(0)->selectedCount) << "hidden paths count no selected points";
    EXPECT_EQ(nullptr, doc().currentPathObject);
    EXPECT_EQ(-1, doc().HideSelectedPaths(33095)) << "no selection left";

    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(square, doc().currentPathObject);
    EXPECT_EQ(2, PathLayer(0)->selectedCount) << "the selection comes back with the paths";
    EXPECT_TRUE(PathAt(1, 0)->visible) << "the other layer is untouched";
}

TEST_F(SelectionFill, HidingTheOthersLeavesAPathHiddenBeforeHiddenAfterUndo)
{
    apart->visible = false;
    Pick(left, {0, 1});
    ExpectOneStep([&] { return doc().HideSelectedPaths(33142); }, "hide the others");
    EXPECT_TRUE(left->visible);
    EXPECT_FALSE(square->visible);
    EXPECT_FALSE(line->visible);
    ASSERT_TRUE(doc().Undo());
    EXPECT_TRUE(square->visible);
    EXPECT_FALSE(apart->visible) << "hidden before the command";
    // With every other path hidden there is nothing to hide.
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_FALSE(doc().CanHideUnselectedPaths());
    ExpectNothing(-1, [&] { return doc().HideSelectedPaths(33142); }, "nothing left to hide");
    ExpectNothing(-1, [&] { return doc().HideSelectedPaths(33097); }, "another command");
}

// The commands on the selection record no current path in their point,
// sub-layer and fill records, which alone leave the layer itself current
// (or the panel unrefreshed): the last restore record of the step makes the
// path that was current current again, with the path selection it had and
// the layer panel redrawn; a fill's redo redraws the panel too.
TEST_F(SelectionFill, UndoMakesThePathThatWasCurrentCurrentAgain)
{
    struct Case {
        const char* what;
        std::function<int32_t()> command;
        bool fill;
    };
    const Case cases[] = {
        {"fill type (fill records)", [&] { return doc().ChangeSelectedPathsFill(0, -1); }, true},
        {"colour (command records)", [&] { return doc().ApplyColorToPathSelection(33128); }, false},
        {"insert points (data and index records)", [&] { return doc().InsertPathSelectionPoints(); }, false},
        {"delete points: the square goes whole (sub-layer records)",
         [&] { return doc().DeletePathSelectionPoints(); }, false},
    };
    Pick(left, {0, 1});
    Pick(square, {0, 1, 2, 3});
    const PathSelectStatus picked(0, 1, 2, kPathPartWhole, 0.0);
    for (const Case& c : cases) {
        ASSERT_EQ(0, doc().SelectSubLayer(0, 1, false, true, true, false, true)) << c.what;
        doc().pathSelection = picked;
        const std::string before = Describe(doc());
        ASSERT_EQ(0, c.command()) << c.what;
        shell.panelRefreshes = 0;
        ASSERT_TRUE(doc().Undo()) << c.what;
        EXPECT_EQ(before, Describe(doc())) << c.what;
        EXPECT_EQ(1, PathLayer(0)->GetCurrentSubLayer()) << c.what;
        EXPECT_EQ(square, doc().currentPathObject) << c.what;
        EXPECT_TRUE(doc().pathSelection.IsSamePart(picked)) << c.what;
        EXPECT_LT(0, shell.panelRefreshes) << c.what << ": the panel's rows redrawn";
        if (!c.fill) continue;
        shell.panelRefreshes = 0;
        ASSERT_TRUE(doc().Redo(false)) << c.what;
        EXPECT_EQ(square, doc().currentPathObject) << c.what;
        EXPECT_LT(0, shell.panelRefreshes) << c.what << ": the panel's rows redrawn";
        ASSERT_TRUE(doc().Undo()) << c.what;
    }
}

TEST_F(SelectionFill, CrossingPathsAreSelectedWithoutAStep)
{
    Pick(line, {0});
    const int32_t steps = Steps();
    ASSERT_EQ(0, doc().SelectPathsCrossingSelection());
    EXPECT_EQ(4, square->selectedCount) << "the square the line crosses";
    EXPECT_EQ(0, left->selectedCount);
    EXPECT_EQ(0, apart->selectedCount);
    EXPECT_EQ(2, line->selectedCount) << "a source is selected whole too";
    EXPECT_EQ(steps, Steps());
}

TEST_F(SelectionFill, IntersectionsCutTheSelectedPathsInOneStep)
{
    Pick(line, {0});
    Pick(square, {2});
    ExpectOneStep([&] { return doc().InsertPathSelectionIntersections(false); }, "intersections");
    PathObject* cutLine = PathAt(0, 2);
    PathObject* cutSquare = PathAt(0, 1);
    ASSERT_EQ(4, cutLine->points.GetCount()) << "two crossings on the line";
    EXPECT_NEAR(40.0f, cutLine->points[1].cp.anchor.x, 0.01f);
    EXPECT_NEAR(70.0f, cutLine->points[2].cp.anchor.x, 0.01f);
    EXPECT_EQ(kPathHandleSharp, cutLine->points[1].cp.handleType);
    EXPECT_EQ(6, cutSquare->points.GetCount()) << "the square is cut where the line meets it";
    EXPECT_EQ(4, PathAt(0, 0)->points.GetCount()) << "the unselected square keeps its points";
    // The cut paths keep their selection: the command can run again.
    EXPECT_TRUE(cutLine->points[0].selected);
    EXPECT_EQ(1, cutLine->selectedCount);
    EXPECT_EQ(2, PathLayer(0)->selectedCount);

    // Nothing left to cut: no step.
    ExpectNothing(0, [&] { return doc().InsertPathSelectionIntersections(false); }, "nothing to cut");
}

TEST_F(SelectionFill, TheIntersectionDialogChoosesTheTargetOrCancels)
{
    Pick(line, {0});
    ExpectNothing(-1, [&] { return doc().InsertPathSelectionIntersections(true); }, "cancelled");
    EXPECT_EQ(1, shell.intersectionAsks);
    // The layer's own paths: the line is cut by the square.
    shell.intersectionTarget = 2;
    ExpectOneStep([&] { return doc().InsertPathSelectionIntersections(true); }, "the layer's paths");
    EXPECT_EQ(4, PathAt(0, 2)->points.GetCount());
    EXPECT_EQ(4, PathAt(0, 1)->points.GetCount()) << "a target keeps its points";
}

TEST_F(SelectionFill, FillTypeAndAreaChangeTheClosedSelectedPathsOnly)
{
    Pick(left, {0});
    Pick(square, {1});
    Pick(line, {0});
    ExpectOneStep([&] { return doc().ChangeSelectedPathsFill(0, -1); }, "solid drawing colour");
    for (PathObject* p : {left, square}) {
        EXPECT_EQ(kPathFillSolid, p->fillKind);
        EXPECT_EQ(0xFF112233u, p->fillColor);
        EXPECT_NE(0, p->fillSeed);
    }
    EXPECT_EQ(left->fillSeed, square->fillSeed) << "one seed for every path";
    EXPECT_EQ(kPathFillNone, line->fillKind) << "an open path is never touched";
    EXPECT_EQ(kPathFillNone, apart->fillKind) << "not selected";

    // The type every selected path has already: nothing changes, 0, but a
    // new seed is drawn.
    const uint32_t random = shell.random;
    ExpectNothing(0, [&] { return doc().ChangeSelectedPathsFill(0, -1); }, "already so");
    EXPECT_NE(random, shell.random);

    // Tiles: the same pooled brush and the same seed in both.
    ExpectOneStep([&] { return doc().ChangeSelectedPathsFill(3, -1); }, "background tile");
    ASSERT_NE(nullptr, left->GetFillBrush());
    EXPECT_EQ(left->GetFillBrush(), square->GetFillBrush());
    EXPECT_EQ(kPathFillTile, square->fillKind);
    EXPECT_EQ(0xFF445566u, square->fillColor);

    // None clears kind, brush, colour and seed; the area is stored on an
    // unfilled path too and keeps the type.
    ExpectOneStep([&] { return doc().ChangeSelectedPathsFill(-1, -1); }, "none");
    EXPECT_EQ(nullptr, square->GetFillBrush());
    EXPECT_EQ(0u, square->fillColor);
    EXPECT_EQ(0, square->fillSeed);
    ExpectOneStep([&] { return doc().ChangeSelectedPathsFill(-2, 3); }, "area");
    EXPECT_EQ(3, left->fillArea);
    EXPECT_EQ(kPathFillNone, left->fillKind);
    ExpectNothing(0, [&] { return doc().ChangeSelectedPathsFill(-2, 3); }, "the same area");
    ExpectNothing(-1, [&] { return doc().ChangeSelectedPathsFill(4, -1); }, "no such type");
}

TEST_F(SelectionFill, FillColoursApplyToTheFilledPathsAndGoToThePalette)
{
    left->fillKind = kPathFillSolid;
    left->fillColor = 0xFF000001u;
    square->fillKind = kPathFillGradient;
    square->fillColor = 0xFF000002u;
    square->backColor = 0xFF000003u;  // uses its second colour
    Pick(left, {0});
    Pick(square, {0});
    Pick(line, {0});
    ASSERT_TRUE(doc().HasFilledPathInSelection());

    // Taking the colours: the first filled selected path only, its
    // gradient's second colour into the other slot; nothing to undo.
    std::swap(left->fillKind, square->fillKind);
    std::swap(left->fillColor, square->fillColor);
    std::swap(left->backColor, square->backColor);
    ExpectNothing(0, [&] { return doc().GetColorFromSelectedPathsFill(false); }, "background from the fill");
    ASSERT_EQ(1u, shell.otherColorsSet.size());
    EXPECT_EQ(0xFF000002u, shell.otherColorsSet[0]);
    ASSERT_EQ(1u, shell.activeColorsSet.size());
    EXPECT_EQ(0xFF000003u, shell.activeColorsSet[0]) << "the second colour";
    std::swap(left->fillKind, square->fillKind);
    std::swap(left->fillColor, square->fillColor);
    std::swap(left->backColor, square->backColor);

    // The drawing colour into every filled selected path; the gradient's
    // second colour becomes the background colour.
    ExpectOneStep([&] { return doc().ApplyColorToSelectedPathsFill(true); }, "drawing colour");
    EXPECT_EQ(0xFF112233u, left->fillColor);
    EXPECT_EQ(0xFF112233u, square->fillColor);
    EXPECT_EQ(0xFF445566u, square->backColor);
    EXPECT_EQ(0u, apart->fillColor);
    ExpectNothing(-1, [&] { return doc().ApplyColorToSelectedPathsFill(true); }, "applied already");

    PathLayer(0)->DeselectAll();
    Pick(line, {0});
    ExpectNothing(-1, [&] { return doc().GetColorFromSelectedPathsFill(true); }, "no filled path selected");
}

TEST_F(SelectionFill, AFillFailingInTheMiddleRollsTheEarlierPathsBack)
{
    // The large blocks the first path's render takes alone.
    int32_t firstPathBlocks = 0;
    {
        BudgetHeap heap;
        SetMainHeap(&heap);
        Pick(left, {0});
        EXPECT_EQ(0, doc().ChangeSelectedPathsFill(0, -1));
        firstPathBlocks = heap.largeSeen;
        document.reset();
        SetMainHeap(nullptr);
    }
    document.reset(new DocumentWindow(GetModuleHandleW(nullptr), &shell));
    Build();
    Pick(left, {0});
    Pick(square, {0});
    const std::string before = Describe(doc());
    const int32_t steps = Steps();
    BudgetHeap heap;
    heap.largeAllowed = firstPathBlocks;
    SetMainHeap(&heap);
    const int32_t result = doc().ChangeSelectedPathsFill(0, -1);
    EXPECT_GT(heap.refused, 0);
    EXPECT_EQ(2, result);
    EXPECT_EQ(before, Describe(doc()));
    EXPECT_EQ(steps, Steps());
    document.reset();
    SetMainHeap(nullptr);
}
