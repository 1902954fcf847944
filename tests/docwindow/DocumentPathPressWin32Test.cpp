// The path tools' press on existing paths and the joins of new paths:
// with the connect option and Shift a line from one open end to another
// joins the paths (from an end to the other end of the same path closes
// it), in one undo step; the press of the point-editing tools picks the
// part under the pointer, cycling through overlapping parts, saves what a
// shape edit moves and deselects on a second click; the gradient and
// selection tools pick their handles and selected parts; the fill bucket
// starts its state by the fill overlay; a snapped pen press shifts the
// pen's samples instead of the cursor.
#include <gtest/gtest.h>

#include <vector>

#include "PathDocumentSupportWin32.h"
#include "tests/docwindow/DocumentToolsSupportWin32.h"

using namespace docwindowtest;

namespace {

const int32_t kToolFreePath = 0;
const int32_t kToolLinePath = 1;
const int32_t kToolRectanglePath = 2;

class DocumentPathPress : public PathDocumentTest {
protected:
    void SetUp() override
    {
        PathDocumentTest::SetUp();
        MakePathCanvas(120, 80);
    }
    // A drag of the tool from one canvas pixel to another in nine steps.
    void Line(int32_t tool, VMPoint from, VMPoint to, bool shift)
    {
        shell.tool = tool;
        std::vector<TabletStatus> events;
        for (int32_t i = 0; i <= 8; ++i) {
            TabletStatus e = At(from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8);
            e.shift = shift;
            events.push_back(e);
        }
        doc().BeginTool(events[0], kDragMouse, -1, false);
        for (size_t i = 1; i < events.size(); ++i) doc().DragTool(events[i]);
        doc().EndTool(events.back());
    }
    // A press of the tool at a canvas pixel: the drag state it starts.
    int32_t Press(int32_t tool, int32_t x, int32_t y, bool shift = false, int32_t kind = kDragMouse)
    {
        shell.tool = tool;
        TabletStatus e = At(x, y);
        e.shift = shift;
        doc().BeginTool(e, kind, -1, false);
        return doc().toolInProgress;
    }
    // A click (press and release in place).
    int32_t Click(int32_t tool, int32_t x, int32_t y)
    {
        const int32_t state = Press(tool, x, y);
        TabletStatus e = At(x, y);
        doc().EndTool(e);
        return state;
    }
    void Cancel()
    {
        TabletStatus e = At(0, 0);
        doc().CancelTool(e);
    }
    // The sub-layer becomes the current path, with the overlay of the tool.
    void EditPath(int32_t sub, int32_t tool)
    {
        ASSERT_EQ(0, doc().RenderSubLayers(0, true, false));
        ASSERT_EQ(0, doc().SelectSubLayer(0, sub, false, true, true, false, true));
        shell.tool = tool;
        doc().ShowPathOverlay(false, tool);
    }
    int32_t SubLayers() { return PathLayer(0)->GetSubLayerCount(); }
    static std::vector<float> Xs(PathObject* path)
    {
        std::vector<float> xs;
        for (int32_t i = 0; path && i < path->points.GetCount(); ++i) xs.push_back(path->points[i].cp.anchor.x);
        return xs;
    }
};

} // namespace

TEST_F(DocumentPathPress, ALineBetweenTwoOpenEndsJoinsThemInOneStep)
{
    AddPath({TQVector2(20.5f, 20.5f), TQVector2(50.5f, 20.5f)}, false);
    AddPath({TQVector2(20.5f, 60.5f), TQVector2(50.5f, 60.5f)}, false);
    ASSERT_EQ(0, doc().RenderSubLayers(0, true, false));
    shell.toolBarOptions.pathSnap = true;
    shell.toolBarOptions.pathClose = true;  // "既存のパスに接続"
    const int32_t steps = Steps();

    // From the first path's last point to the second path's first point.
    Line(kToolLinePath, VMPoint(50, 20), VMPoint(20, 60), true);
    ASSERT_EQ(1, SubLayers());
    PathObject* joined = PathAt(0, 0);
    ASSERT_NE(nullptr, joined);
    EXPECT_EQ((std::vector<float>{20.5f, 50.5f, 20.5f, 50.5f}), Xs(joined));
    EXPECT_EQ(60.5f, joined->points[2].cp.anchor.y);
    EXPECT_FALSE(joined->IsClosed());
    EXPECT_EQ(kPathHandleSharp, joined->points[1].cp.handleType) << "the joints are sharp";
    EXPECT_EQ(kPathHandleSharp, joined->points[2].cp.handleType);
    EXPECT_EQ(kPathHandleEnd, joined->points[3].cp.handleType);
    EXPECT_EQ(4, PathLayer(0)->pointCount);
    EXPECT_EQ(steps + 1, Steps());

    // Undo gives both paths back and removes the line; redo joins again.
    ASSERT_TRUE(doc().Undo());
    ASSERT_EQ(2, SubLayers());
    EXPECT_EQ((std::vector<float>{20.5f, 50.5f}), Xs(PathAt(0, 0)));
    EXPECT_EQ(20.5f, PathAt(0, 0)->points[0].cp.anchor.y);
    EXPECT_EQ(60.5f, PathAt(0, 1)->points[0].cp.anchor.y);
    EXPECT_EQ(4, PathLayer(0)->pointCount);
    ASSERT_TRUE(doc().Redo(false));
    ASSERT_EQ(1, SubLayers());
    EXPECT_EQ(4, PathAt(0, 0)->points.GetCount());

    // Without Shift the ends only snap: a new path, nothing joined. (Undo
    // shows the current path's marks again, and a press on a shown mark
    // drags it: they are taken down first.)
    ASSERT_TRUE(doc().Undo());
    doc().HidePathOverlays(false);
    Line(kToolLinePath, VMPoint(50, 20), VMPoint(20, 60), false);
    EXPECT_EQ(3, SubLayers());
}

// The path tools' new path, join and close, their undo and their redo
// leave the path tool's marks on the path that is current then (and on no
// path when none is): the path the tool made or changed after the stroke
// and the redo, the one that was current before it after the undo.
TEST_F(DocumentPathPress, ToolStrokesUndoAndRedoKeepTheMarksOnTheCurrentPath)
{
    shell.toolBarOptions.pathSnap = true;
    shell.toolBarOptions.pathClose = true;  // "既存のパスに接続"
    shell.undoLimit = 100;
    const struct {
        const char* name;
        VMPoint from, to;
        bool shift;
    } cases[] = {
        {"a new line", VMPoint(70, 10), VMPoint(100, 40), false},
        {"a join of two paths", VMPoint(50, 20), VMPoint(20, 60), true},
        {"a path closed", VMPoint(20, 20), VMPoint(50, 20), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PathLayer(0)->RemoveAllSubLayers();
        AddPath({TQVector2(20.5f, 20.5f), TQVector2(50.5f, 20.5f)}, false);
        AddPath({TQVector2(20.5f, 60.5f), TQVector2(50.5f, 60.5f)}, false);
        PathLayer(0)->Recount();
        EditPath(1, kToolLinePath);
        doc().HidePathOverlays(false);
        ASSERT_EQ(0, doc().SelectSubLayer(0, 0, false, true, true, false, true));
        doc().pathSelection = PathSelectStatus(0, 0, -1, kPathPartWhole, 0.0);
        doc().ShowPathOverlay(false, kToolLinePath);
        ASSERT_TRUE(doc().pathOverlays[0].drawn);
        const PathObject* before = doc().currentPathObject;
        doc().HidePathOverlays(false);  // a press on a shown mark would drag it

        Line(kToolLinePath, c.from, c.to, c.shift);
        doc().ShowPathOverlay(false, kToolLinePath);  // as the tool's release does
        const PathObject* after = doc().currentPathObject;
        EXPECT_EQ(doc().IsCurrentPathSelected(), doc().pathOverlays[0].drawn);
        ASSERT_TRUE(doc().Undo());
        EXPECT_EQ(before, doc().currentPathObject);
        EXPECT_TRUE(doc().IsCurrentPathSelected());
        EXPECT_TRUE(doc().pathOverlays[0].drawn);
        ASSERT_TRUE(doc().Redo(false));
        EXPECT_EQ(after, doc().currentPathObject);
        EXPECT_EQ(doc().IsCurrentPathSelected(), doc().pathOverlays[0].drawn);
        ASSERT_TRUE(doc().Undo());
        EXPECT_EQ(before, doc().currentPathObject);
        EXPECT_TRUE(doc().pathOverlays[0].drawn);
        doc().HidePathOverlays(false);
    }
}

TEST_F(DocumentPathPress, ALineFromOneEndToTheOtherClosesThePath)
{
    AddPath({TQVector2(20.5f, 20.5f), TQVector2(60.5f, 20.5f), TQVector2(60.5f, 60.5f)}, false);
    ASSERT_EQ(0, doc().RenderSubLayers(0, true, false));
    shell.toolBarOptions.pathSnap = true;
    shell.toolBarOptions.pathClose = true;
    Line(kToolLinePath, VMPoint(20, 20), VMPoint(60, 60), true);
    ASSERT_EQ(1, SubLayers());
    PathObject* path = PathAt(0, 0);
    ASSERT_EQ(3, path->points.GetCount());
    EXPECT_TRUE(path->IsClosed());
    EXPECT_EQ(kPathHandleSharp, path->points[0].cp.handleType);
    ASSERT_TRUE(doc().Undo());
    ASSERT_EQ(1, SubLayers());
    EXPECT_EQ(3, PathAt(0, 0)->points.GetCount());
    EXPECT_FALSE(PathAt(0, 0)->IsClosed());
}

TEST_F(DocumentPathPress, ClicksCycleThroughOverlappingPartsAndASecondClickDeselects)
{
    // Two anchors four pixels apart.
    AddPath({TQVector2(20.5f, 20.5f), TQVector2(24.5f, 20.5f), TQVector2(80.5f, 20.5f)}, false);
    EditPath(0, kToolLinePath);
    ASSERT_TRUE(doc().pathOverlays[0].armed);
    std::vector<int32_t> picked;
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(36, Click(kToolLinePath, 22, 20));
        EXPECT_EQ(kPathPartAnchor, doc().pathSelection.part);
        picked.push_back(doc().pathSelection.point);
    }
    EXPECT_EQ((std::vector<int32_t>{0, 1, 0}), picked);

    // A lone part clicked twice: the second click deselects it.
    EXPECT_EQ(36, Click(kToolLinePath, 80, 20));
    EXPECT_EQ(2, doc().pathSelection.point);
    EXPECT_EQ(36, Click(kToolLinePath, 80, 20));
    EXPECT_EQ(kPathPartWhole, doc().pathSelection.part);
    EXPECT_EQ(-1, doc().pathSelection.point);

    // A segment grabbed near its end is that end's anchor; in its middle
    // the segment, with both ends saved.
    EXPECT_EQ(36, Press(kToolLinePath, 78, 20));
    EXPECT_EQ(kPathPartAnchor, doc().pathSelection.part);
    Cancel();
    EXPECT_EQ(36, Press(kToolLinePath, 50, 20));
    EXPECT_EQ(kPathPartSegment, doc().pathSelection.part);
    EXPECT_EQ(1, doc().pathSelection.point);
    EXPECT_EQ(2, doc().savedPathPoints.GetCount());
    EXPECT_EQ(-1, doc().pathDragMode);
    Cancel();

    // Away from the path the press draws a new one.
    EXPECT_EQ(22, Press(kToolLinePath, 50, 60));
    Cancel();
}

TEST_F(DocumentPathPress, TheRectangleToolsSaveTheCornerAndItsNeighbours)
{
    AddPath({TQVector2(20.5f, 20.5f), TQVector2(20.5f, 60.5f), TQVector2(80.5f, 60.5f), TQVector2(80.5f, 20.5f)},
            true);
    EditPath(0, kToolRectanglePath);
    EXPECT_EQ(36, Press(kToolRectanglePath, 80, 60));
    EXPECT_EQ(23, doc().pathDragMode);
    EXPECT_EQ(1, doc().pathDragFirst);
    EXPECT_EQ(3, doc().pathDragLast);
    ASSERT_EQ(3, doc().savedPathPoints.GetCount());
    EXPECT_EQ(20.5f, doc().savedPathPoints[0].cp.anchor.x);
    EXPECT_EQ(80.5f, doc().savedPathPoints[1].cp.anchor.x);
    EXPECT_EQ(20.5f, doc().savedPathPoints[2].cp.anchor.y);
    Cancel();
}

TEST_F(DocumentPathPress, GradientHandlesSelectedPartsAndTheFillBucketsStates)
{
    PathObject* box =
        AddPath({TQVector2(20.5f, 20.5f), TQVector2(20.5f, 60.5f), TQVector2(80.5f, 60.5f), TQVector2(80.5f, 20.5f)},
                true);
    box->fillKind = kPathFillGradient;
    box->gradientStart = TQVector2(30, 40);
    box->gradientEnd = TQVector2(70, 40);
    AddPath({TQVector2(10.5f, 70.5f), TQVector2(100.5f, 70.5f)}, false);

    // The fill bucket: the clicked path's fill with the fill overlay, a
    // fill region without it.
    ASSERT_EQ(0, doc().RenderSubLayers(0, true, false));
    EXPECT_EQ(29, Press(12, 50, 40));
    Cancel();
    EditPath(0, 13);
    ASSERT_TRUE(doc().pathOverlays[1].armed);
    EXPECT_EQ(31, Press(12, 50, 40));
    Cancel();

    // The gradient tool on the line's end, its middle, off it.
    EditPath(0, 13);
    EXPECT_EQ(33, Press(13, 69, 40));
    EXPECT_EQ(1, doc().gradientHandle);
    ASSERT_EQ(1, doc().savedGradients.GetCount());
    EXPECT_EQ(70.0f, doc().savedGradients[0].end.x);
    Cancel();
    EditPath(0, 13);
    EXPECT_EQ(33, Press(13, 50, 42));
    EXPECT_EQ(2, doc().gradientHandle);
    Cancel();
    EditPath(0, 13);
    EXPECT_EQ(32, Press(13, 50, 50)) << "the fill overlay is armed: the gradient goes to the clicked path";
    Cancel();

    // The selection tools on a selected part move the selection; with
    // Shift or elsewhere they select.
    PathObject* line = PathAt(0, 1);
    line->points[0].selected = true;
    line->points[1].selected = true;
    box->points[2].selected = true;
    box->CountSelected();
    line->CountSelected();
    PathLayer(0)->Recount();
    EditPath(0, 15);
    ASSERT_TRUE(doc().pathOverlays[2].armed);
    EXPECT_EQ(37, Press(15, 60, 70));
    EXPECT_EQ(kPathPartSegment, doc().pathSelection.part);
    EXPECT_EQ(1, doc().pathSelection.subLayer);
    ASSERT_EQ(3, doc().savedPathPoints.GetCount()) << "every selected point, in sub-layer order";
    EXPECT_EQ(80.5f, doc().savedPathPoints[0].cp.anchor.x);
    EXPECT_EQ(1, doc().savedClickIndex);
    Cancel();
    EditPath(0, 15);
    EXPECT_EQ(37, Press(16, 80, 60));
    EXPECT_EQ(0, doc().savedClickIndex);
    Cancel();
    EditPath(0, 15);
    EXPECT_EQ(34, Press(15, 60, 70, true));
    Cancel();
    EditPath(0, 15);
    EXPECT_EQ(34, Press(15, 20, 20)) << "an unselected corner";
    Cancel();
}

TEST_F(DocumentPathPress, ASnappedPenPressShiftsThePenInsteadOfTheCursor)
{
    AddPath({TQVector2(20.5f, 60.5f), TQVector2(100.5f, 60.5f)}, false);
    ASSERT_EQ(0, doc().RenderSubLayers(0, true, false));
    shell.toolBarOptions.pathSnap = true;
    EXPECT_EQ(21, Press(kToolFreePath, 40, 58, false, kDragPen));
    EXPECT_EQ(0, shell.tabletOffset.x);
    EXPECT_EQ(2, shell.tabletOffset.y) << "onto the outline two pixels down";
    EXPECT_EQ(60, doc().dragStart.windowPosition.y);
    Cancel();
    EXPECT_EQ(0, shell.tabletOffset.y) << "dropped when the drag ends";

    // The mouse gets no offset.
    EXPECT_EQ(21, Press(kToolFreePath, 40, 58, false, kDragMouse));
    EXPECT_EQ(0, shell.tabletOffset.y);
    Cancel();
}

TEST_F(DocumentPathPress, AJoinWhoseRenderFailsIsTakenBackWithTheNewPath)
{
    AddPath({TQVector2(20.5f, 20.5f), TQVector2(50.5f, 20.5f)}, false);
    AddPath({TQVector2(20.5f, 60.5f), TQVector2(50.5f, 60.5f)}, false);
    ASSERT_EQ(0, doc().RenderSubLayers(0, true, false));
    shell.toolBarOptions.pathSnap = true;
    shell.toolBarOptions.pathClose = true;
    const int32_t steps = Steps();
    shell.errors.clear();
    {
        HeapScope scope;
        scope.heap.refuseFrom = 4096;
        Line(kToolLinePath, VMPoint(50, 20), VMPoint(20, 60), true);
    }
    ASSERT_EQ(2, SubLayers()) << "both paths back, the line gone";
    EXPECT_EQ((std::vector<float>{20.5f, 50.5f}), Xs(PathAt(0, 0)));
    EXPECT_EQ(20.5f, PathAt(0, 0)->points[0].cp.anchor.y);
    EXPECT_EQ(60.5f, PathAt(0, 1)->points[0].cp.anchor.y);
    EXPECT_EQ(steps, Steps());
    ASSERT_FALSE(shell.errors.empty()) << "the failure is shown";
    EXPECT_EQ(2, shell.errors.back());
}
