// The Path menu's commands on the path selection: the enable tests, the
// selection cleared over a layer group, and the brush, width, colour and
// taper commands over several selected paths at once, each with exactly one
// undo step; a failure in the middle of the walk rolls back the paths it
// changed before.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PathDocumentSupportWin32.h"
#include "core/TQMainHeap.h"
#include "docwindow/DocumentClipboard.h"
#include "tests/docwindow/DocumentToolsSupportWin32.h"

using namespace docwindowtest;

namespace {

std::string Describe(LayerObjectPath* layer)
{
    std::string out;
    char line[256];
    for (int32_t s = 0; s < layer->GetSubLayerCount(); ++s) {
        PathObject* path = layer->GetPathObject(s, true);
        if (!path) continue;
        for (int32_t i = 0; i < path->points.GetCount(); ++i) {
            const PathCPData& d = path->points[i];
            snprintf(line, sizeof line, "%d.%d: (%g,%g) <(%g,%g) >(%g,%g) h%d s%d t%d%d%d%d c%08X b%p%s\n", s, i,
                     d.cp.anchor.x, d.cp.anchor.y, d.cp.prevHandle.x, d.cp.prevHandle.y, d.cp.nextHandle.x,
                     d.cp.nextHandle.y, d.cp.handleType, d.cp.straight ? 1 : 0, d.cp.prevShape, d.cp.prevExtent,
                     d.cp.nextShape, d.cp.nextExtent, d.cp.color, static_cast<void*>(d.cp.brush),
                     d.selected ? " sel" : "");
            out += line;
        }
    }
    return out;
}

class PathSelection : public PathDocumentTest {
protected:
    void SetUp() override
    {
        PathDocumentTest::SetUp();
        Build();
    }
    void Build()
    {
        MakePathCanvas(96, 64);
        // A small open path, a large closed one and an open 8-point line.
        small = AddPath({TQVector2(4, 4), TQVector2(10, 4), TQVector2(10, 10)}, false);
        large = AddPath({TQVector2(20, 4), TQVector2(90, 4), TQVector2(90, 60), TQVector2(20, 60)}, true);
        line = AddPath({TQVector2(4, 30), TQVector2(8, 30), TQVector2(12, 30), TQVector2(16, 30), TQVector2(20, 30),
                        TQVector2(24, 30), TQVector2(28, 30), TQVector2(32, 30)},
                       false);
        EXPECT_EQ(0, doc().RenderSubLayers(0, true, false));
        shell.tool = kToolSelectRectangle;
    }
    void Pick(PathObject* path, std::initializer_list<int32_t> points)
    {
        for (int32_t i : points) path->points[i].selected = true;
        path->CountSelected();
        PathLayer(0)->Recount();
    }
    // One command: one step, undo gives the layer back, redo the result.
    void ExpectOneStep(const std::function<int32_t()>& command, const char* what)
    {
        const std::string before = Describe(PathLayer(0));
        const int32_t steps = Steps();
        ASSERT_EQ(0, command()) << what;
        const std::string after = Describe(PathLayer(0));
        EXPECT_NE(before, after) << what;
        EXPECT_EQ(steps + 1, Steps()) << what;
        ASSERT_TRUE(doc().Undo()) << what;
        EXPECT_EQ(before, Describe(PathLayer(0))) << what;
        ASSERT_TRUE(doc().Redo(false)) << what;
        EXPECT_EQ(after, Describe(PathLayer(0))) << what;
    }

    PathObject* small = nullptr;
    PathObject* large = nullptr;
    PathObject* line = nullptr;
};

} // namespace

TEST_F(PathSelection, TheEnableTestsReadTheSelectedPoints)
{
    EXPECT_FALSE(doc().HasPathSelection(false));
    EXPECT_FALSE(doc().CanApplyColorToPathSelection(33128));
    Pick(small, {1});
    EXPECT_TRUE(doc().HasPathSelection(false));
    EXPECT_TRUE(doc().CanHideUnselectedPaths());
    EXPECT_FALSE(doc().HasClosedPathInSelection());
    Pick(large, {0});
    EXPECT_TRUE(doc().HasClosedPathInSelection());
    EXPECT_FALSE(doc().HasFilledPathInSelection());
    large->fillKind = 1;
    EXPECT_TRUE(doc().HasFilledPathInSelection());
    // The last point of an open path has no segment for the brush commands.
    PathLayer(0)->DeselectAll();
    Pick(small, {2});
    EXPECT_FALSE(doc().CanGetBrushFromPathSelection());
    EXPECT_FALSE(doc().CanApplyBrushToPathSelection());
    EXPECT_TRUE(doc().CanApplyColorToPathSelection(33128));
}

TEST_F(PathSelection, ClearingTakesTheGroupAlong)
{
    ASSERT_EQ(0, doc().AddPathLayer(1, nullptr));
    LayerObjectPath* other = PathLayer(1);
    ASSERT_NE(nullptr, other);
    PathObject* path = NewPath({TQVector2(4, 4), TQVector2(30, 30)}, false);
    path->Acquire();
    other->InsertSubLayer(0, path);
    path->Release();
    path->points[0].selected = true;
    path->CountSelected();
    other->Recount();
    doc().currentLayer = 0;
    EXPECT_FALSE(doc().HasPathSelection(true)) << "no group";
    PathLayer(0)->groupId = 3;
    other->groupId = 3;
    EXPECT_TRUE(doc().HasPathSelection(true));
    EXPECT_FALSE(doc().HasPathSelection(false));
    const int32_t steps = Steps();
    EXPECT_EQ(0, doc().ClearPathSelection());
    EXPECT_EQ(0, other->selectedCount);
    EXPECT_FALSE(path->points[0].selected);
    EXPECT_EQ(steps, Steps()) << "nothing to undo";
}

TEST_F(PathSelection, ColourOverSeveralPathsIsOneStep)
{
    Pick(small, {0, 2});
    Pick(line, {5});
    shell.activeColor = 0xFF123456u;
    ExpectOneStep([&] { return doc().ApplyColorToPathSelection(33128); }, "colour");
    EXPECT_EQ(0xFF123456u, small->points[0].cp.color);
    EXPECT_EQ(0xFFFF0000u, small->points[1].cp.color);
    EXPECT_EQ(0xFF123456u, line->points[5].cp.color);
    EXPECT_EQ(0xFFFF0000u, large->points[0].cp.color);
    EXPECT_EQ(-1, doc().ApplyColorToPathSelection(33128)) << "nothing left to change";

    // Picking the colour: each path's first selected point, the last decides.
    line->points[5].cp.color = 0xFF00FF00u;
    EXPECT_EQ(0, doc().GetColorFromPathSelection(33131));
    ASSERT_EQ(2u, shell.otherColorsSet.size());
    EXPECT_EQ(0xFF123456u, shell.otherColorsSet[0]);
    EXPECT_EQ(0xFF00FF00u, shell.otherColorsSet[1]);
}

TEST_F(PathSelection, BrushAndWidthWorkOnTheAffectedSegments)
{
    // Points 2, 3, 4 change segments 2 and 3; point 6 alone changes 6; the
    // last point contributes nothing.
    Pick(line, {2, 3, 4, 6, 7});
    ExpectOneStep([&] { return doc().ApplyBrushToPathSelection(); }, "brush");
    std::vector<int32_t> changed;
    for (int32_t j = 0; j < line->points.GetCount(); ++j) {
        if (line->points[j].cp.brush != brush) changed.push_back(j);
    }
    EXPECT_EQ((std::vector<int32_t>{2, 3, 6}), changed);

    // A circle brush of size 0.25 made thinner stops at 0.2.
    PathBrushObject* thin = new PathBrushObject(*brush);
    thin->Acquire();
    thin->size = 0.25f;
    thin->minSize = 0.0f;
    line->points[2].cp.SetBrush(thin);
    thin->Release();
    ExpectOneStep([&] { return doc().ScalePathSelectionWidth(33139); }, "thinner");
    EXPECT_FLOAT_EQ(0.2f, line->points[2].cp.brush->size);
    ASSERT_TRUE(doc().CanGetBrushFromPathSelection());
    EXPECT_EQ(0, doc().GetBrushFromPathSelection());
    ASSERT_EQ(1u, shell.brushSizesLoaded.size());
    EXPECT_FLOAT_EQ(0.2f, shell.brushSizesLoaded[0]);
}

TEST_F(PathSelection, TaperOnlyWhereASideExists)
{
    // Point 0 of an open path has only its next side; extents need shapes.
    Pick(small, {0});
    Pick(large, {0});
    EXPECT_FALSE(doc().CanSetPathSelectionPressure(33201));
    ExpectOneStep([&] { return doc().SetPathSelectionPressure(33198); }, "round");
    EXPECT_EQ(0, small->points[0].cp.prevShape);
    EXPECT_EQ(1, small->points[0].cp.nextShape);
    EXPECT_EQ(1, large->points[0].cp.prevShape) << "the closing segment's side";
    EXPECT_EQ(1, large->points[0].cp.nextShape);
    ExpectOneStep([&] { return doc().SetPathSelectionPressure(33202); }, "from the middle");
    EXPECT_EQ(1, small->points[0].cp.nextExtent);
    EXPECT_EQ(0, small->points[0].cp.prevExtent);
}

TEST_F(PathSelection, AFailureInTheMiddleRollsTheEarlierPathsBack)
{
    // How many pixel blocks the first path's change takes alone.
    int32_t firstPathBlocks = 0;
    {
        BudgetHeap heap;
        SetMainHeap(&heap);
        Pick(small, {0, 1});
        EXPECT_EQ(0, doc().ApplyColorToPathSelection(33128));
        firstPathBlocks = heap.largeSeen;
        document.reset();  // its step's lists are the heap's
        SetMainHeap(nullptr);
    }
    // The same document with two more selected paths: the first path
    // changes, the second finds no memory for its pixels; the first goes
    // back and no step is left.
    document.reset(new DocumentWindow(GetModuleHandleW(nullptr), &shell));
    Build();
    Pick(small, {0, 1});
    Pick(large, {1});
    Pick(line, {3});
    const std::string before = Describe(PathLayer(0));
    BudgetHeap heap;
    heap.largeAllowed = firstPathBlocks;
    SetMainHeap(&heap);
    const int32_t result = doc().ApplyColorToPathSelection(33128);
    EXPECT_GT(heap.refused, 0);
    EXPECT_EQ(2, result) << "the render's failure";
    EXPECT_EQ(before, Describe(PathLayer(0)));
    EXPECT_EQ(0, Steps());
    // The pixels the document holds now are the heap's.
    document.reset();
    SetMainHeap(nullptr);
}

TEST_F(PathSelection, CopyAndCutTakeTheVisibleSelectedPaths)
{
    Pick(small, {0});
    Pick(line, {1});
    // A hidden path counts no selected points.
    large->points[0].selected = true;
    large->visible = false;
    large->CountSelected();
    PathLayer(0)->Recount();
    EXPECT_EQ(0, large->selectedCount);

    ASSERT_EQ(0, doc().CopyPathSelection(false));
    EXPECT_EQ(5, shell.PeekClipboardKind());
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(GetDocumentClipboardFormat());
    ASSERT_NE(nullptr, data);
    const int32_t* header = static_cast<const int32_t*>(GlobalLock(data));
    ASSERT_NE(nullptr, header);
    EXPECT_EQ(5, header[0]);
    EXPECT_EQ(static_cast<int64_t>(GlobalSize(data)) - 8, header[1]);
    GlobalUnlock(data);
    CloseClipboard();
    EXPECT_EQ(0, Steps()) << "a copy changes nothing";
    EXPECT_EQ(3, PathLayer(0)->GetSubLayerCount());

    // Cut: the two visible selected paths go in one step; undo brings both.
    const std::string before = Describe(PathLayer(0));
    ASSERT_EQ(0, doc().CopyPathSelection(true));
    EXPECT_EQ(1, PathLayer(0)->GetSubLayerCount());
    EXPECT_EQ(large, PathLayer(0)->GetSubLayer(0));
    EXPECT_EQ(1, Steps());
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(before, Describe(PathLayer(0)));
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(1, PathLayer(0)->GetSubLayerCount());
}

TEST_F(PathSelection, TypesOpeningAndReversingOverSeveralPaths)
{
    // Handle types: an open path's end point keeps its own.
    Pick(small, {0, 1});
    Pick(large, {2});
    EXPECT_FALSE(doc().CanSetPathSelectionHandleType(kPathHandleSharp));
    ExpectOneStep([&] { return doc().SetPathSelectionHandleType(kPathHandleSmooth); }, "smooth");
    EXPECT_EQ(kPathHandleEnd, small->points[0].cp.handleType);
    EXPECT_EQ(kPathHandleSmooth, small->points[1].cp.handleType);
    EXPECT_EQ(kPathHandleSmooth, large->points[2].cp.handleType);
    EXPECT_EQ(kPathHandleSharp, large->points[1].cp.handleType);

    // A curve on the selected segments: handles on the chord at thirds.
    PathLayer(0)->DeselectAll();
    Pick(line, {2, 3});
    EXPECT_FALSE(doc().CanSetPathSelectionSegmentType(true));
    ExpectOneStep([&] { return doc().SetPathSelectionSegmentType(false); }, "curve");
    EXPECT_FALSE(line->points[2].cp.straight);
    EXPECT_TRUE(line->points[3].cp.straight) << "segment 3 is not selected";
    EXPECT_NEAR(12.0f + 4.0f / 3.0f, line->points[2].cp.nextHandle.x, 1e-4);
    EXPECT_NEAR(16.0f - 4.0f / 3.0f, line->points[3].cp.prevHandle.x, 1e-4);

    // Opening takes the closed paths at their lowest selected point;
    // reversing takes every selected path; one step each.
    PathLayer(0)->DeselectAll();
    Pick(small, {1});
    Pick(large, {2, 3});
    ExpectOneStep([&] { return doc().OpenSelectedPaths(); }, "open");
    PathObject* opened = PathAt(0, 1);
    ASSERT_EQ(5, opened->points.GetCount());
    EXPECT_EQ(90.0f, opened->points[0].cp.anchor.x);
    EXPECT_EQ(60.0f, opened->points[0].cp.anchor.y);
    EXPECT_EQ(3, PathAt(0, 0)->points.GetCount()) << "the open path stays";
    ExpectOneStep([&] { return doc().ReverseSelectedPaths(); }, "reverse");
    EXPECT_EQ(10.0f, PathAt(0, 0)->points[0].cp.anchor.y) << "the small path starts at its old end";
    EXPECT_EQ(8, PathAt(0, 2)->points.GetCount());
    EXPECT_EQ(4.0f, PathAt(0, 2)->points[0].cp.anchor.x) << "the line is not selected";
}
