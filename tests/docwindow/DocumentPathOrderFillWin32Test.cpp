// The intersection, visibility, order and fill commands on the current
// path: crossing paths give the current path a sharp point at the crossing
// with one undo step, the paths crossing it are selected; the order moves
// and their reverse runs follow the tables; hiding the current path leaves
// no current path and showing brings it back; the fill type, area and
// colour commands and the tool bar's apply buttons change the fill with
// one undo step each, or nothing when it is already so.
#include <gtest/gtest.h>

#include <vector>

#include "PathDocumentSupportWin32.h"
#include "docwindow/DocumentHistoryPath.h"
#include "tests/docwindow/DocumentToolsSupportWin32.h"

using namespace docwindowtest;

namespace {

class DocumentPathOrderFill : public PathDocumentTest {
protected:
    void SetUp() override
    {
        PathDocumentTest::SetUp();
        MakePathCanvas(100, 80);
        shell.activeColor = 0xFF112233u;
        shell.otherColor = 0xFF445566u;
    }
    int32_t SubLayers() { return PathLayer(0)->GetSubLayerCount(); }
    void MakeCurrent(int32_t sub)
    {
        doc().SelectSubLayer(0, sub, false, true, true, false, true);
        doc().pathSelection = PathSelectStatus(0, sub, -1, kPathPartWhole, 0.0);
    }
    // The sub-layers by their first anchor's x, top first.
    std::vector<float> Order()
    {
        std::vector<float> xs;
        for (int32_t i = 0; i < SubLayers(); ++i) xs.push_back(PathAt(0, i)->points[0].cp.anchor.x);
        return xs;
    }
    void AddMarkers(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i) {
            const float x = 5.0f + 10.0f * i;
            AddPath({TQVector2(x, 5), TQVector2(x, 15), TQVector2(x + 5, 15)}, true);
        }
    }
};

} // namespace

TEST_F(DocumentPathOrderFill, CrossingPathsGiveTheCurrentPathASharpPointWithOneStep)
{
    AddPath({TQVector2(10, 40), TQVector2(90, 40)}, false);
    AddPath({TQVector2(50, 10), TQVector2(50, 70)}, false);
    MakeCurrent(0);
    const int32_t steps = Steps();
    ASSERT_EQ(0, doc().InsertPathPointsAtIntersections(false));
    ASSERT_EQ(3, PathAt(0, 0)->points.GetCount());
    EXPECT_NEAR(50.0f, PathAt(0, 0)->points[1].cp.anchor.x, 0.01f);
    EXPECT_EQ(kPathHandleSharp, PathAt(0, 0)->points[1].cp.handleType);
    EXPECT_EQ(2, PathAt(0, 1)->points.GetCount());  // the target is unchanged
    EXPECT_EQ(steps + 1, Steps());
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(2, PathAt(0, 0)->points.GetCount());
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(3, PathAt(0, 0)->points.GetCount());

    // Nothing met: no step.
    MakeCurrent(1);
    ASSERT_EQ(0, doc().InsertPathPointsAtIntersections(false));
    // (the vertical line is now cut at its crossing as well)
    EXPECT_EQ(3, PathAt(0, 1)->points.GetCount());
    const int32_t after = Steps();
    ASSERT_EQ(0, doc().InsertPathPointsAtIntersections(false));
    EXPECT_EQ(after, Steps());
}

TEST_F(DocumentPathOrderFill, ThePathsCrossingTheCurrentPathAreSelected)
{
    AddPath({TQVector2(10, 40), TQVector2(90, 40)}, false);
    AddPath({TQVector2(50, 10), TQVector2(50, 70)}, false);
    AddPath({TQVector2(20, 50), TQVector2(30, 60)}, false);
    MakeCurrent(0);
    ASSERT_EQ(0, doc().SelectPathsCrossingPath());
    EXPECT_EQ(2, PathAt(0, 0)->selectedCount);
    EXPECT_EQ(2, PathAt(0, 1)->selectedCount);
    EXPECT_EQ(0, PathAt(0, 2)->selectedCount);
}

TEST_F(DocumentPathOrderFill, OrderMovesAndTheirReverseRunsFollowTheTables)
{
    AddMarkers(5);
    const std::vector<float> start = Order();
    struct Case {
        int32_t command;
        std::vector<int32_t> list;
        std::vector<int32_t> expected;  // original positions, top first
    } cases[] = {
        {33107, {1, 3}, {1, 3, 0, 2, 4}},
        {33108, {1, 2}, {1, 2, 0, 3, 4}},
        {33109, {1, 2}, {0, 3, 1, 2, 4}},
        {33110, {1, 3}, {0, 2, 4, 1, 3}},
        {145, {3, 4}, {0, 3, 4, 1, 2}},
    };
    for (const Case& c : cases) {
        TQArray<int32_t> list;
        for (int32_t v : c.list) list.Add(v);
        ASSERT_EQ(0, doc().ReorderSubLayers(0, list, c.command, false, 1)) << c.command;
        const std::vector<float> now = Order();
        for (size_t i = 0; i < now.size(); ++i) EXPECT_EQ(start[c.expected[i]], now[i]) << c.command << " " << i;
        ASSERT_EQ(0, doc().ReorderSubLayers(0, list, c.command, true, 1)) << c.command;
        EXPECT_EQ(start, Order()) << c.command;
    }
}

TEST_F(DocumentPathOrderFill, MovingTheCurrentPathToTheTopIsOneStep)
{
    AddMarkers(5);
    const std::vector<float> start = Order();
    MakeCurrent(3);
    ASSERT_TRUE(doc().CanMoveSubLayer(33107));
    ASSERT_EQ(0, doc().MoveCurrentSubLayer(33107));
    EXPECT_EQ(start[3], Order()[0]);
    EXPECT_EQ(0, PathLayer(0)->GetCurrentSubLayer());
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(start, Order());
    EXPECT_EQ(3, PathLayer(0)->GetCurrentSubLayer());
    // The bottom one cannot move down.
    MakeCurrent(4);
    EXPECT_FALSE(doc().CanMoveSubLayer(33110));
    EXPECT_EQ(-1, doc().MoveCurrentSubLayer(33110));
}

TEST_F(DocumentPathOrderFill, HidingTheCurrentPathUnbindsItAndShowingRebindsIt)
{
    AddMarkers(2);
    MakeCurrent(1);
    ASSERT_EQ(0, doc().HidePaths(33095));
    EXPECT_FALSE(PathLayer(0)->GetSubLayer(1)->visible);
    EXPECT_EQ(nullptr, doc().currentPathObject);
    EXPECT_TRUE(doc().HasHiddenPaths());
    ASSERT_EQ(0, doc().ShowHiddenPaths());
    EXPECT_TRUE(PathLayer(0)->GetSubLayer(1)->visible);
    EXPECT_EQ(PathAt(0, 1), doc().currentPathObject);
    ASSERT_TRUE(doc().Undo());
    EXPECT_FALSE(PathLayer(0)->GetSubLayer(1)->visible);
    // Hiding the others with only one other path; with none: -1.
    ASSERT_TRUE(doc().Undo());
    MakeCurrent(0);
    ASSERT_EQ(0, doc().HidePaths(33142));
    EXPECT_FALSE(PathLayer(0)->GetSubLayer(1)->visible);
    EXPECT_EQ(-1, doc().HidePaths(33142));
}

TEST_F(DocumentPathOrderFill, FillTypeAreaAndColourCommandsChangeTheFillOnce)
{
    AddPath({TQVector2(20, 20), TQVector2(20, 60), TQVector2(60, 60), TQVector2(60, 20)}, true);
    MakeCurrent(0);
    const int32_t steps = Steps();
    ASSERT_EQ(0, doc().ChangePathFill(0, -1));
    EXPECT_EQ(kPathFillSolid, PathAt(0, 0)->fillKind);
    EXPECT_EQ(0xFF112233u, PathAt(0, 0)->fillColor);
    EXPECT_EQ(steps + 1, Steps());
    // Already so: -1.
    EXPECT_EQ(-1, doc().ChangePathFill(0, -1));
    // The area command keeps the type; the area it already has: -1.
    const int32_t area = PathAt(0, 0)->fillArea == 3 ? 1 : 3;
    ASSERT_EQ(0, doc().ChangePathFill(-2, area));
    EXPECT_EQ(area, PathAt(0, 0)->fillArea);
    EXPECT_EQ(kPathFillSolid, PathAt(0, 0)->fillKind);
    EXPECT_EQ(-1, doc().ChangePathFill(-2, area));
    ASSERT_EQ(0, doc().ApplyColorToPathFill(false));
    EXPECT_EQ(0xFF445566u, PathAt(0, 0)->fillColor);
    EXPECT_EQ(-1, doc().ApplyColorToPathFill(false));
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(0xFF112233u, PathAt(0, 0)->fillColor);

    // The bar's apply: its type and area.
    shell.toolBarOptions.pathFillKind = 1;
    shell.toolBarOptions.pathFillArea = 4;
    ASSERT_EQ(0, doc().ApplyPathFillSettings());
    EXPECT_EQ(0xFF445566u, PathAt(0, 0)->fillColor);
    EXPECT_EQ(4, PathAt(0, 0)->fillArea);
    EXPECT_EQ(-1, doc().ApplyPathFillSettings());
    // The gradient page's apply needs a gradient fill.
    EXPECT_EQ(-1, doc().ApplyPathGradientSettings());

    // None clears the fill; the open path refuses the type commands.
    ASSERT_EQ(0, doc().ChangePathFill(-1, -1));
    EXPECT_EQ(kPathFillNone, PathAt(0, 0)->fillKind);
    EXPECT_EQ(-1, doc().ChangePathFill(-1, -1));
}

TEST_F(DocumentPathOrderFill, SegmentsHideAndShowWithOneStepAndAHiddenLayerOffersNoIntersections)
{
    AddPath({TQVector2(20, 20), TQVector2(20, 60), TQVector2(60, 60), TQVector2(60, 20)}, true);
    MakeCurrent(0);
    EXPECT_FALSE(doc().CanShowWholePath(true));
    ASSERT_TRUE(doc().CanShowWholePath(false));
    ASSERT_EQ(0, doc().ShowWholePath(false));
    for (int32_t i = 0; i < 4; ++i) EXPECT_TRUE(PathAt(0, 0)->points[i].cp.hidden) << i;
    // One segment shown again, selected on the path.
    doc().pathSelection = PathSelectStatus(0, 0, 2, kPathPartSegment, 0.5);
    ASSERT_TRUE(doc().CanShowPathSegment(true));
    ASSERT_EQ(0, doc().ShowPathSegment(true));
    EXPECT_FALSE(PathAt(0, 0)->points[2].cp.hidden);
    ASSERT_TRUE(doc().Undo());
    EXPECT_TRUE(PathAt(0, 0)->points[2].cp.hidden);
    ASSERT_TRUE(doc().Undo());
    EXPECT_FALSE(PathAt(0, 0)->points[0].cp.hidden);

    EXPECT_TRUE(doc().CanInsertPathIntersections());
    doc().layers[0]->visible = 0;
    EXPECT_FALSE(doc().CanInsertPathIntersections());
}

TEST_F(DocumentPathOrderFill, TheGetButtonsAndColourCommandsFillTheBarAndThePaletteWithoutAStep)
{
    AddPath({TQVector2(20, 20), TQVector2(20, 60), TQVector2(60, 60), TQVector2(60, 20)}, true);
    MakeCurrent(0);
    PathObject& path = *PathAt(0, 0);
    EXPECT_EQ(-1, doc().GetPathFillSettings()) << "an unfilled path is no target";
    EXPECT_EQ(-1, doc().GetColorFromPathFill(true));

    // A gradient using its second colour.
    path.fillKind = kPathFillGradient;
    path.fillArea = 4;
    path.fillColor = 0xFF0000AAu;
    path.backColor = 0x010000BBu;
    path.gradientType = 2;
    path.startOpacity = 40;
    path.endOpacity = 300;  // outside 0..100: the bar keeps its own
    path.reverse = true;
    shell.toolBarOptions.pathFillKind = 3;
    shell.toolBarOptions.gradientOpacityB = 70;
    ASSERT_EQ(0, doc().GetPathFillSettings());
    EXPECT_EQ(0, shell.toolBarOptions.pathFillKind) << "every kind but a tile gives 描画色";
    EXPECT_EQ(4, shell.toolBarOptions.pathFillArea);
    ASSERT_EQ(0, doc().GetPathGradientSettings());
    EXPECT_EQ(2, shell.toolBarOptions.gradientKind);
    EXPECT_EQ(40, shell.toolBarOptions.gradientOpacityA);
    EXPECT_EQ(70, shell.toolBarOptions.gradientOpacityB);
    EXPECT_TRUE(shell.toolBarOptions.gradientUseBackColor);
    EXPECT_TRUE(shell.toolBarOptions.gradientReverse);
    EXPECT_EQ((std::vector<uint32_t>{0xFF0000AAu, 0xFF0000AAu}), shell.activeColorsSet);
    EXPECT_EQ((std::vector<uint32_t>{0xFF0000BBu}), shell.otherColorsSet) << "the second colour, opaque";

    // The colour commands: the fill colour to the chosen slot, the second
    // colour to the other.
    shell.activeColorsSet.clear();
    shell.otherColorsSet.clear();
    ASSERT_EQ(0, doc().GetColorFromPathFill(false));
    EXPECT_EQ((std::vector<uint32_t>{0xFF0000AAu}), shell.otherColorsSet);
    EXPECT_EQ((std::vector<uint32_t>{0xFF0000BBu}), shell.activeColorsSet);

    // A tile: type タイル(描画色), its brush into the brush settings; the
    // gradient page's get does nothing.
    path.fillKind = kPathFillTile;
    path.SetFillBrush(brush);
    shell.barSettingsSet = 0;
    ASSERT_EQ(0, doc().GetPathFillSettings());
    EXPECT_EQ(2, shell.toolBarOptions.pathFillKind);
    EXPECT_EQ((std::vector<float>{4.0f}), shell.brushSizesLoaded);
    EXPECT_EQ(-1, doc().GetPathGradientSettings());
    EXPECT_EQ(1, shell.barSettingsSet);
    EXPECT_EQ(0, Steps()) << "nothing to undo";
}
