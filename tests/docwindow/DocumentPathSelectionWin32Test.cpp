// The Path menu's commands on the path selection: the enable tests, the
// selection cleared over a layer group, and the brush, width, colour and
// taper commands over several selected paths at once, each with exactly one
// undo step; a failure in the middle of the walk rolls back the paths it
// changed before.
#include <gtest/gtest.h>

#include <math.h>

#include <functional>
#include <string>
#include <vector>

#include "PathDocumentSupportWin32.h"
#include "core/TQMainHeap.h"
#include "docwindow/DocumentClipboard.h"
#include "document/BrushPressObject.h"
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
            snprintf(line, sizeof line, "%d.%d: (%g,%g) <(%g,%g) >(%g,%g) h%d s%d t%d%d%d%d c%08X b%p%s%s\n", s, i,
                     d.cp.anchor.x, d.cp.anchor.y, d.cp.prevHandle.x, d.cp.prevHandle.y, d.cp.nextHandle.x,
                     d.cp.nextHandle.y, d.cp.handleType, d.cp.straight ? 1 : 0, d.cp.prevShape, d.cp.prevExtent,
                     d.cp.nextShape, d.cp.nextExtent, d.cp.color, static_cast<void*>(d.cp.brush),
                     d.cp.hidden ? " hid" : "", d.selected ? " sel" : "");
            out += line;
        }
    }
    return out;
}

// Every path layer of the document, its index first.
std::string DescribeAll(DocumentWindow& d)
{
    std::string out;
    for (int32_t l = 0; l < d.layers.GetCount(); ++l) {
        LayerObjectPath* layer = dynamic_cast<LayerObjectPath*>(d.layers[l]);
        if (!layer) continue;
        out += "layer " + std::to_string(l) + " (" + std::to_string(layer->GetSubLayerCount()) + ")\n" +
               Describe(layer);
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
        const std::string before = DescribeAll(doc());
        const int32_t steps = Steps();
        ASSERT_EQ(0, command()) << what;
        const std::string after = DescribeAll(doc());
        EXPECT_NE(before, after) << what;
        EXPECT_EQ(steps + 1, Steps()) << what;
        ASSERT_TRUE(doc().Undo()) << what;
        EXPECT_EQ(before, DescribeAll(doc())) << what;
        ASSERT_TRUE(doc().Redo(false)) << what;
        EXPECT_EQ(after, DescribeAll(doc())) << what;
    }
    // A second path layer above the first (index 1) holding an open line;
    // the first stays current.
    PathObject* AddOtherLayer()
    {
        EXPECT_EQ(0, doc().AddPathLayer(1, nullptr));
        LayerObjectPath* other = PathLayer(1);
        if (!other) return nullptr;
        PathObject* path = NewPath({TQVector2(40, 40), TQVector2(60, 40), TQVector2(60, 50)}, false);
        path->Acquire();
        other->InsertSubLayer(0, path);
        path->Release();
        path->points[1].selected = true;
        path->CountSelected();
        other->Recount();
        doc().currentLayer = 0;
        return path;
    }
    // Which points of the path are selected, as "0110...".
    static std::string Flags(const PathObject* path)
    {
        std::string out;
        for (int32_t i = 0; i < path->points.GetCount(); ++i) out += path->points[i].selected ? '1' : '0';
        return out;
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

TEST_F(PathSelection, SegmentVisibilityOverSeveralPaths)
{
    // Hiding the selected segments: the small path's first segment and the
    // closed path's segment from its last point back to its first.
    Pick(small, {0, 1});
    Pick(large, {3, 0});
    EXPECT_FALSE(doc().CanShowPathSelectionSegments(true)) << "nothing hidden yet";
    ASSERT_TRUE(doc().CanShowPathSelectionSegments(false));
    ExpectOneStep([&] { return doc().ShowPathSelectionSegments(false); }, "hide selected");
    EXPECT_TRUE(small->points[0].cp.hidden);
    EXPECT_FALSE(small->points[1].cp.hidden) << "segment 1 is not selected";
    EXPECT_TRUE(large->points[3].cp.hidden) << "the closing segment starts at the last point";
    EXPECT_FALSE(large->points[0].cp.hidden);
    EXPECT_FALSE(line->points[0].cp.hidden) << "the line is not selected";
    EXPECT_FALSE(doc().CanShowPathSelectionSegments(false)) << "every selected segment is hidden";
    ASSERT_TRUE(doc().CanShowPathSelectionSegments(true));
    ExpectOneStep([&] { return doc().ShowPathSelectionSegments(true); }, "show selected");
    EXPECT_FALSE(small->points[0].cp.hidden);

    // The whole paths: every segment of each selected path, an open path's
    // last point starting none.
    ExpectOneStep([&] { return doc().ShowWholeSelectedPaths(false); }, "hide whole");
    EXPECT_TRUE(small->points[0].cp.hidden && small->points[1].cp.hidden);
    EXPECT_FALSE(small->points[2].cp.hidden) << "an open path's last point starts no segment";
    for (int32_t i = 0; i < 4; ++i) EXPECT_TRUE(large->points[i].cp.hidden) << i;
    EXPECT_FALSE(line->points[0].cp.hidden);
    EXPECT_FALSE(doc().CanShowWholeSelectedPaths(false));
    EXPECT_EQ(-1, doc().ShowWholeSelectedPaths(false)) << "nothing left to hide";
    ExpectOneStep([&] { return doc().ShowWholeSelectedPaths(true); }, "show whole");
    for (int32_t i = 0; i < 4; ++i) EXPECT_FALSE(large->points[i].cp.hidden) << i;
}

TEST_F(PathSelection, InsertingPutsAPointInEverySelectedSegment)
{
    PathObject* other = AddOtherLayer();
    // Every segment of the closed path, one segment of the line; the open
    // path's two ends are no segment.
    Pick(large, {0, 1, 2, 3});
    Pick(line, {2, 3});
    Pick(small, {0, 2});
    ExpectOneStep([&] { return doc().InsertPathSelectionPoints(); }, "insert");
    PathObject* square = PathAt(0, 1);
    ASSERT_EQ(8, square->points.GetCount());
    // The closing segment's point comes last, at its middle.
    EXPECT_EQ(20.0f, square->points[7].cp.anchor.x);
    EXPECT_EQ(32.0f, square->points[7].cp.anchor.y);
    EXPECT_EQ(55.0f, square->points[1].cp.anchor.x);
    for (int32_t i = 0; i < 8; ++i) EXPECT_TRUE(square->points[i].selected) << i;
    PathObject* longer = PathAt(0, 2);
    ASSERT_EQ(9, longer->points.GetCount());
    const PathCP& added = longer->points[3].cp;
    EXPECT_EQ(14.0f, added.anchor.x);
    EXPECT_EQ(kPathHandleSmooth, added.handleType);
    EXPECT_TRUE(added.straight);
    EXPECT_EQ(0.0f, added.prevHandle.x);
    EXPECT_EQ(0.0f, longer->points[2].cp.nextHandle.x);
    EXPECT_EQ(3, PathAt(0, 0)->points.GetCount());
    EXPECT_EQ(3, other->points.GetCount()) << "another layer's selection is not touched";

    // Two selected points that are no neighbours: nothing to insert.
    PathLayer(0)->DeselectAll();
    Pick(small, {0, 2});
    EXPECT_FALSE(doc().CanInsertPathSelectionPoints());
    EXPECT_EQ(-1, doc().InsertPathSelectionPoints());
}

TEST_F(PathSelection, InsertingIntoACurveSplitsItsProfileByLength)
{
    // A curve whose handles crowd its start: its first half by the
    // parameter is much shorter than half of it.
    PathObject* curve = AddPath({TQVector2(10, 50), TQVector2(90, 50)}, false, -1, false);
    curve->points[0].cp.nextHandle = TQVector2(12, 20);
    curve->points[1].cp.prevHandle = TQVector2(14, 20);
    BrushPressObject* profile = new BrushPressObject();
    profile->points.Add(BrushPressData(0.0f, 0.2f));
    profile->points.Add(BrushPressData(1.0f, 1.0f));
    curve->points[0].cp.SetPressure(profile);
    curve->Flatten(1.0, true);
    const double length = curve->points[0].length;
    Pick(curve, {0, 1});
    ExpectOneStep([&] { return doc().InsertPathSelectionPoints(); }, "insert into a curve");
    PathObject* split = PathAt(0, 3);
    ASSERT_EQ(3, split->points.GetCount());
    EXPECT_FALSE(split->points[0].cp.straight);
    ASSERT_NE(nullptr, split->points[0].cp.pressure);
    ASSERT_NE(nullptr, split->points[1].cp.pressure);
    // The first part ends on the value at the first half's share of the
    // length, which is far from a half.
    const double share = split->points[0].length / length;
    EXPECT_GT(fabs(share - 0.5), 0.1) << "the curve is uneven";
    EXPECT_NEAR(0.2 + 0.8 * share, split->points[0].cp.pressure->GetValueAt(1.0), 0.05);
}

TEST_F(PathSelection, DeletingJoinsTheNeighboursOfEveryRun)
{
    // An open path's first point, the line's last, the closed path's inner
    // point 1: new ends, and one straight segment from 0 to 2.
    Pick(small, {0});
    Pick(line, {7});
    Pick(large, {1});
    ExpectOneStep([&] { return doc().DeletePathSelectionPoints(); }, "delete");
    PathObject* first = PathAt(0, 0);
    ASSERT_EQ(2, first->points.GetCount());
    EXPECT_EQ(10.0f, first->points[0].cp.anchor.x);
    EXPECT_EQ(kPathHandleEnd, first->points[0].cp.handleType);
    EXPECT_EQ(0.0f, first->points[0].cp.prevHandle.x);
    PathObject* square = PathAt(0, 1);
    ASSERT_EQ(3, square->points.GetCount());
    EXPECT_EQ(90.0f, square->points[1].cp.anchor.x);
    EXPECT_EQ(60.0f, square->points[1].cp.anchor.y);
    EXPECT_TRUE(square->points[0].cp.straight);
    PathObject* shorter = PathAt(0, 2);
    ASSERT_EQ(7, shorter->points.GetCount());
    const PathCP& end = shorter->points[6].cp;
    EXPECT_EQ(kPathHandleEnd, end.handleType);
    EXPECT_FALSE(end.straight) << "the new end has no outgoing segment";
    EXPECT_EQ(nullptr, end.pressure);

    // Too few points left: the whole path goes (every point of the closed
    // one, all but one of an open one), in one step with the others.
    PathLayer(0)->DeselectAll();
    Pick(PathAt(0, 0), {0});
    Pick(PathAt(0, 1), {0, 1, 2});
    ExpectOneStep([&] { return doc().DeletePathSelectionPoints(); }, "delete whole paths");
    ASSERT_EQ(1, PathLayer(0)->GetSubLayerCount());
    EXPECT_EQ(shorter, PathAt(0, 0));
}

TEST_F(PathSelection, DeletingALongRunFitsOneCurve)
{
    // 24 points on the upper half of a circle; the 20 inner ones from 2 go:
    // one cubic from point 1 to point 22 that keeps to the arc.
    std::vector<TQVector2> arc;
    const double pi = 3.14159265358979;
    for (int32_t i = 0; i < 24; ++i) {
        const double a = pi + pi * i / 23.0;
        arc.push_back(TQVector2(static_cast<float>(48 + 30 * cos(a)), static_cast<float>(60 + 30 * sin(a))));
    }
    PathObject* curve = AddPath(arc, false, -1, false);
    for (int32_t i = 2; i <= 21; ++i) curve->points[i].selected = true;
    curve->CountSelected();
    PathLayer(0)->Recount();
    ExpectOneStep([&] { return doc().DeletePathSelectionPoints(); }, "delete a run");
    PathObject* left = PathAt(0, 3);
    ASSERT_EQ(4, left->points.GetCount());
    const PathCP& start = left->points[1].cp;
    const PathCP& stop = left->points[2].cp;
    ASSERT_FALSE(start.straight);
    EXPECT_EQ(kPathHandleSharp, start.handleType);
    // The middle of the cubic lies near the top of the circle.
    const double t = 0.5, u = 0.5;
    const double x = u * u * u * start.anchor.x + 3 * u * u * t * start.nextHandle.x +
                     3 * u * t * t * stop.prevHandle.x + t * t * t * stop.anchor.x;
    const double y = u * u * u * start.anchor.y + 3 * u * u * t * start.nextHandle.y +
                     3 * u * t * t * stop.prevHandle.y + t * t * t * stop.anchor.y;
    EXPECT_NEAR(48.0, x, 2.0);
    EXPECT_NEAR(30.0, y, 3.0);
}

TEST_F(PathSelection, SplittingCutsAtTheSelectedPoints)
{
    // The line at its run 2..4; the closed path at an inner point and its
    // last point (both pieces there, which the last point makes possible).
    Pick(line, {2, 3, 4});
    Pick(large, {1, 3});
    ASSERT_TRUE(doc().CanSplitPathSelection());
    ExpectOneStep([&] { return doc().SplitPathSelection(); }, "split");
    LayerObjectPath* layer = PathLayer(0);
    ASSERT_EQ(6, layer->GetSubLayerCount());
    struct Piece {
        int32_t sub;
        float firstX, firstY;
        int32_t count;
        const char* selected;
    } pieces[] = {
        {0, 4, 4, 3, "000"},          // the small path, not selected
        {1, 20, 60, 3, "000"},        // the closed path from 3 to 1
        {2, 90, 4, 3, "111"},         // from 1 to 3
        {3, 20, 30, 4, "0000"},       // the line from 4 to 7
        {4, 12, 30, 3, "111"},        // from 2 to 4
        {5, 4, 30, 3, "000"},         // from 0 to 2
    };
    for (const Piece& p : pieces) {
        PathObject* path = PathAt(0, p.sub);
        ASSERT_NE(nullptr, path) << p.sub;
        EXPECT_EQ(p.count, path->points.GetCount()) << p.sub;
        EXPECT_EQ(p.firstX, path->points[0].cp.anchor.x) << p.sub;
        EXPECT_EQ(p.firstY, path->points[0].cp.anchor.y) << p.sub;
        EXPECT_EQ(p.selected, Flags(path)) << p.sub;
        EXPECT_FALSE(path->IsClosed()) << p.sub;
        EXPECT_EQ(kPathHandleEnd, path->points[path->points.GetCount() - 1].cp.handleType) << p.sub;
    }

    // One selected end point of an open path: nothing to cut.
    layer->DeselectAll();
    Pick(PathAt(0, 0), {0});
    EXPECT_FALSE(doc().CanSplitPathSelection());
}

TEST_F(PathSelection, ClosingJoinsOrMergesTheEnds)
{
    // Inner points only: a closing segment in the old order; every point:
    // the ends merge into one sharp point between them.
    Pick(small, {1});
    Pick(line, {0, 1, 2, 3, 4, 5, 6, 7});
    Pick(large, {0});
    ASSERT_TRUE(doc().CanCloseSelectedPaths());
    ExpectOneStep([&] { return doc().CloseSelectedPaths(); }, "close");
    PathObject* triangle = PathAt(0, 0);
    ASSERT_TRUE(triangle->IsClosed());
    ASSERT_EQ(3, triangle->points.GetCount());
    EXPECT_EQ(4.0f, triangle->points[0].cp.anchor.x);
    EXPECT_EQ(kPathHandleSharp, triangle->points[0].cp.handleType);
    PathObject* merged = PathAt(0, 2);
    ASSERT_TRUE(merged->IsClosed());
    ASSERT_EQ(7, merged->points.GetCount());
    EXPECT_EQ(18.0f, merged->points[0].cp.anchor.x);
    EXPECT_EQ(kPathHandleSharp, merged->points[0].cp.handleType);
    EXPECT_EQ(4, PathAt(0, 1)->points.GetCount()) << "the closed path stays";

    // Only closed paths selected: disabled.
    PathLayer(0)->DeselectAll();
    Pick(PathAt(0, 1), {0});
    EXPECT_FALSE(doc().CanCloseSelectedPaths());
}

TEST_F(PathSelection, JoiningPairsTheClosestSelectedEnds)
{
    // Three open paths whose selected ends lie 5, 20 and 40 apart: the
    // closest pair joins, the third stays.
    PathLayer(0)->DeselectAll();
    while (PathLayer(0)->GetSubLayerCount() > 0) PathLayer(0)->RemoveSubLayer(0);
    PathObject* a = AddPath({TQVector2(10, 10), TQVector2(30, 10)}, false);
    PathObject* b = AddPath({TQVector2(35, 10), TQVector2(50, 20)}, false);
    PathObject* c = AddPath({TQVector2(50, 40), TQVector2(70, 50)}, false);
    Pick(a, {1});
    Pick(b, {0});
    Pick(c, {0});
    ASSERT_TRUE(doc().CanJoinSelectedPaths());
    ExpectOneStep([&] { return doc().JoinSelectedPaths(); }, "join");
    ASSERT_EQ(2, PathLayer(0)->GetSubLayerCount());
    PathObject* joined = PathAt(0, 0);
    ASSERT_EQ(3, joined->points.GetCount());
    EXPECT_EQ(32.5f, joined->points[1].cp.anchor.x);
    EXPECT_EQ(kPathHandleSharp, joined->points[1].cp.handleType);
    EXPECT_EQ(50.0f, joined->points[2].cp.anchor.x);
    EXPECT_EQ(c, PathAt(0, 1));

    // At two first points the second path runs the other way, its profile
    // turned around; one undo gives both paths back at their places.
    PathLayer(0)->DeselectAll();
    while (PathLayer(0)->GetSubLayerCount() > 0) PathLayer(0)->RemoveSubLayer(0);
    a = AddPath({TQVector2(10, 10), TQVector2(30, 10), TQVector2(30, 30)}, false);
    b = AddPath({TQVector2(12, 10), TQVector2(12, 40), TQVector2(20, 40)}, false);
    BrushPressObject* profile = new BrushPressObject();
    profile->points.Add(BrushPressData(0.0f, 0.2f));
    profile->points.Add(BrushPressData(1.0f, 1.0f));
    b->points[0].cp.SetPressure(profile);
    Pick(a, {0});
    Pick(b, {0});
    ExpectOneStep([&] { return doc().JoinSelectedPaths(); }, "join at first points");
    ASSERT_EQ(1, PathLayer(0)->GetSubLayerCount());
    joined = PathAt(0, 0);
    ASSERT_EQ(5, joined->points.GetCount());
    EXPECT_EQ(20.0f, joined->points[0].cp.anchor.x) << "b's far end first";
    EXPECT_EQ(11.0f, joined->points[2].cp.anchor.x) << "the joint halfway";
    EXPECT_EQ(kPathHandleSharp, joined->points[2].cp.handleType);
    // b's first segment now runs into the joint, its profile turned.
    ASSERT_NE(nullptr, joined->points[1].cp.pressure);
    EXPECT_NEAR(1.0, joined->points[1].cp.pressure->GetValueAt(0.0), 0.01);
    EXPECT_NEAR(0.2, joined->points[1].cp.pressure->GetValueAt(1.0), 0.01);
    ASSERT_TRUE(doc().Undo());
    ASSERT_EQ(2, PathLayer(0)->GetSubLayerCount());
    EXPECT_EQ(a, PathAt(0, 0));
    EXPECT_EQ(b, PathAt(0, 1));

    // A single candidate: nothing.
    PathLayer(0)->DeselectAll();
    Pick(a, {0});
    EXPECT_FALSE(doc().CanJoinSelectedPaths());
    EXPECT_EQ(-1, doc().JoinSelectedPaths());
}

TEST_F(PathSelection, MovingTakesTheMarkedPathsAsABlock)
{
    // Sub-layers 0 and 2 marked: they can go down and to the bottom, and
    // up (2 is not at the top yet).
    Pick(small, {0});
    Pick(line, {0});
    EXPECT_TRUE(doc().CanMovePathSelection(33107));
    EXPECT_TRUE(doc().CanMovePathSelection(33110));
    EXPECT_FALSE(doc().CanMovePathSelection(33111));
    ExpectOneStep([&] { return doc().MoveSelectedPaths(33107); }, "to the top");
    EXPECT_EQ(small, PathAt(0, 0));
    EXPECT_EQ(line, PathAt(0, 1));
    EXPECT_EQ(large, PathAt(0, 2));
    EXPECT_FALSE(doc().CanMovePathSelection(33108)) << "already at the top";
    EXPECT_EQ(-1, doc().MoveSelectedPaths(33108));
    ExpectOneStep([&] { return doc().MoveSelectedPaths(33110); }, "to the bottom");
    EXPECT_EQ(large, PathAt(0, 0));
    EXPECT_EQ(small, PathAt(0, 1));
    EXPECT_EQ(line, PathAt(0, 2));
}

TEST_F(PathSelection, ANewLayerTakesTheSelectedPathsInTheirOrder)
{
    PathObject* other = AddOtherLayer();
    Pick(small, {0});
    Pick(line, {3});
    ExpectOneStep([&] { return doc().MakeLayerFromPathSelection(); }, "new layer");
    ASSERT_EQ(3, doc().layers.GetCount());
    LayerObjectPath* made = PathLayer(0);
    LayerObjectPath* source = PathLayer(1);
    ASSERT_NE(nullptr, made);
    ASSERT_NE(nullptr, source);
    ASSERT_EQ(2, made->GetSubLayerCount());
    EXPECT_EQ(small, made->GetSubLayer(0));
    EXPECT_EQ(line, made->GetSubLayer(1));
    ASSERT_EQ(1, source->GetSubLayerCount());
    EXPECT_EQ(large, source->GetSubLayer(0));
    EXPECT_EQ(other, PathAt(2, 0)) << "the other layer moved up one";
    ASSERT_TRUE(doc().Undo());
    ASSERT_EQ(2, doc().layers.GetCount());
    EXPECT_EQ(3, PathLayer(0)->GetSubLayerCount());
    EXPECT_EQ(line, PathAt(0, 2));
}

TEST_F(PathSelection, AFailedStructureCommandRollsTheEarlierPathsBack)
{
    // Each command with the blocks of 256 bytes or more (pixels and lists)
    // refused from the n-th on, for every n until it succeeds: every
    // failure leaves the document as it was with no step, and a success had
    // every block it asked for. Over two selected paths more of the
    // failures fall after the first path's change than over one.
    struct Case {
        const char* what;
        std::function<int32_t(DocumentWindow&)> command;
    } cases[] = {
        {"insert", [](DocumentWindow& d) { return d.InsertPathSelectionPoints(); }},
        {"close", [](DocumentWindow& d) { return d.CloseSelectedPaths(); }},
        {"split", [](DocumentWindow& d) { return d.SplitPathSelection(); }},
        // The small path goes whole, the line loses a run.
        {"delete", [](DocumentWindow& d) { return d.DeletePathSelectionPoints(); }},
    };
    for (const Case& c : cases) {
        int32_t failures[2] = {0, 0};
        for (int32_t paths = 1; paths <= 2; ++paths) {
            for (int32_t allowed = 0; allowed < 400; ++allowed) {
                document.reset(new DocumentWindow(GetModuleHandleW(nullptr), &shell));
                Build();
                Pick(small, {1, 2});
                if (paths == 2) Pick(line, {1, 2});
                const std::string before = DescribeAll(doc());
                BudgetHeap heap;
                heap.largeAllowed = allowed;
                heap.large = 256;  // the small paths' pixels and the lists too
                SetMainHeap(&heap);
                const int32_t result = c.command(doc());
                if (result == 0) {
                    EXPECT_EQ(0, heap.refused) << c.what << " succeeded without a block, " << allowed;
                } else {
                    ++failures[paths - 1];
                    EXPECT_EQ(2, result) << c.what << ", " << allowed;
                    EXPECT_EQ(before, DescribeAll(doc())) << c.what << ", " << allowed;
                    EXPECT_EQ(0, Steps()) << c.what << ", " << allowed;
                }
                // The pixels the document holds now are the heap's.
                document.reset();
                SetMainHeap(nullptr);
                if (result == 0) break;
            }
        }
        EXPECT_GT(failures[1], failures[0]) << c.what;
    }
    document.reset(new DocumentWindow(GetModuleHandleW(nullptr), &shell));
    Build();
}
