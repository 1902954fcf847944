// Dragging parts of the current path through the document's press, moves
// and release: an anchor moved as one undo step (a cancel leaves the
// points exactly as they were), an open path's end dropped on its other
// end closes it and dropped with Shift on another path's end joins the two
// (each one step), as does a segment moved bodily with Shift onto such an
// end, the rectangle tool's corner keeps the sides parallel,
// and a release whose records cannot be made puts the points back.
#include <gtest/gtest.h>

#include <vector>

#include "PathDocumentSupportWin32.h"
#include "tests/docwindow/DocumentToolsSupportWin32.h"

using namespace docwindowtest;

namespace {

const int32_t kToolLinePath = 1;
const int32_t kToolRectanglePath = 2;

class DocumentPathDrag : public PathDocumentTest {
protected:
    void SetUp() override
    {
        PathDocumentTest::SetUp();
        MakePathCanvas(120, 80);
    }
    void EditPath(int32_t sub, int32_t tool)
    {
        ASSERT_EQ(0, doc().RenderSubLayers(0, true, false));
        ASSERT_EQ(0, doc().SelectSubLayer(0, sub, false, true, true, false, true));
        shell.tool = tool;
        doc().ShowPathOverlay(false, tool);
    }
    // A drag of the tool from one canvas pixel to another in eight moves;
    // cancelled before the release when asked.
    int32_t Drag(int32_t tool, VMPoint from, VMPoint to, bool shift = false, bool cancel = false)
    {
        shell.tool = tool;
        auto at = [&](int32_t i) {
            TabletStatus e = At(from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8);
            e.shift = shift;
            return e;
        };
        TabletStatus press = at(0);
        doc().BeginTool(press, kDragMouse, -1, false);
        const int32_t state = doc().toolInProgress;
        for (int32_t i = 1; i <= 8; ++i) {
            TabletStatus e = at(i);
            doc().DragTool(e);
        }
        TabletStatus release = at(8);
        if (cancel) {
            doc().CancelTool(release);
        } else {
            doc().EndTool(release);
        }
        return state;
    }
    static std::vector<float> Coordinates(PathObject* path)
    {
        std::vector<float> v;
        for (int32_t i = 0; path && i < path->points.GetCount(); ++i) {
            const PathCP& p = path->points[i].cp;
            for (float f : {p.anchor.x, p.anchor.y, p.prevHandle.x, p.prevHandle.y, p.nextHandle.x, p.nextHandle.y})
                v.push_back(f);
        }
        return v;
    }
    int32_t SubLayers() { return PathLayer(0)->GetSubLayerCount(); }
};

} // namespace

TEST_F(DocumentPathDrag, AnAnchorDragIsOneStepAndACancelRestoresExactly)
{
    PathObject* path = AddPath({TQVector2(20.5f, 20.5f), TQVector2(60.5f, 20.5f), TQVector2(60.5f, 60.5f)}, false);
    EditPath(0, kToolLinePath);
    const std::vector<float> before = Coordinates(path);
    const int32_t steps = Steps();

    EXPECT_EQ(36, Drag(kToolLinePath, VMPoint(60, 20), VMPoint(76, 28), false, true));
    EXPECT_EQ(before, Coordinates(path)) << "cancelled";
    EXPECT_EQ(steps, Steps());

    EXPECT_EQ(36, Drag(kToolLinePath, VMPoint(60, 20), VMPoint(76, 28)));
    EXPECT_EQ(76.5f, path->points[1].cp.anchor.x);
    EXPECT_EQ(28.5f, path->points[1].cp.anchor.y);
    EXPECT_EQ(20.5f, path->points[0].cp.anchor.x) << "its neighbours stay";
    EXPECT_EQ(steps + 1, Steps());
    const std::vector<float> dragged = Coordinates(path);
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(before, Coordinates(PathAt(0, 0)));
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(dragged, Coordinates(PathAt(0, 0)));
}

TEST_F(DocumentPathDrag, DroppingAnEndOnItsOtherEndClosesThePath)
{
    PathObject* path = AddPath({TQVector2(20.5f, 20.5f), TQVector2(60.5f, 20.5f), TQVector2(60.5f, 60.5f)}, false);
    shell.toolBarOptions.pathSnap = true;
    EditPath(0, kToolLinePath);
    const std::vector<float> before = Coordinates(path);
    EXPECT_EQ(36, Drag(kToolLinePath, VMPoint(60, 60), VMPoint(22, 21)));
    PathObject* closed = PathAt(0, 0);
    ASSERT_EQ(2, closed->points.GetCount());
    EXPECT_TRUE(closed->IsClosed());
    EXPECT_EQ(kPathHandleSharp, closed->points[0].cp.handleType);
    EXPECT_EQ(kPathPartWhole, doc().pathSelection.part);
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(before, Coordinates(PathAt(0, 0))) << "the open path with its last point";
    EXPECT_FALSE(PathAt(0, 0)->IsClosed());
}

TEST_F(DocumentPathDrag, DroppingAnEndOnAnotherPathsEndWithShiftJoinsThem)
{
    AddPath({TQVector2(20.5f, 20.5f), TQVector2(50.5f, 20.5f)}, false);
    AddPath({TQVector2(20.5f, 60.5f), TQVector2(50.5f, 60.5f)}, false);
    shell.toolBarOptions.pathSnap = true;
    shell.toolBarOptions.pathClose = true;
    EditPath(0, kToolLinePath);
    const int32_t steps = Steps();
    // The first path's end (50, 20) onto the second's start (20, 60).
    EXPECT_EQ(36, Drag(kToolLinePath, VMPoint(50, 20), VMPoint(20, 60), true));
    ASSERT_EQ(1, SubLayers());
    PathObject* joined = PathAt(0, 0);
    ASSERT_EQ(3, joined->points.GetCount());
    EXPECT_EQ(20.5f, joined->points[0].cp.anchor.y);
    EXPECT_EQ(60.5f, joined->points[1].cp.anchor.y);
    EXPECT_EQ(50.5f, joined->points[2].cp.anchor.x);
    EXPECT_EQ(steps + 1, Steps());
    ASSERT_TRUE(doc().Undo());
    ASSERT_EQ(2, SubLayers());
    EXPECT_EQ(50.5f, PathAt(0, 0)->points[1].cp.anchor.x) << "the dragged end back in place";
    EXPECT_EQ(20.5f, PathAt(0, 0)->points[1].cp.anchor.y);
}

TEST_F(DocumentPathDrag, ASegmentMovedWithShiftOntoAnotherPathsEndJoinsThemInOneStep)
{
    AddPath({TQVector2(20.5f, 20.5f), TQVector2(50.5f, 20.5f)}, false);
    AddPath({TQVector2(80.5f, 60.5f), TQVector2(110.5f, 60.5f)}, false);
    shell.toolBarOptions.pathSnap = true;
    shell.toolBarOptions.pathClose = true;
    EditPath(0, kToolLinePath);
    const int32_t steps = Steps();
    // The straight segment grabbed in its middle and moved bodily so that
    // its end (50, 20) lands on the second path's start (80, 60); its other
    // end lands on nothing.
    EXPECT_EQ(36, Drag(kToolLinePath, VMPoint(35, 20), VMPoint(65, 60), true));
    ASSERT_EQ(1, SubLayers());
    PathObject* joined = PathAt(0, 0);
    ASSERT_EQ(3, joined->points.GetCount());
    EXPECT_EQ(50.5f, joined->points[0].cp.anchor.x);
    EXPECT_EQ(60.5f, joined->points[0].cp.anchor.y);
    EXPECT_EQ(80.5f, joined->points[1].cp.anchor.x);
    EXPECT_EQ(110.5f, joined->points[2].cp.anchor.x);
    EXPECT_EQ(steps + 1, Steps());
    ASSERT_TRUE(doc().Undo());
    ASSERT_EQ(2, SubLayers());
    EXPECT_EQ(20.5f, PathAt(0, 0)->points[0].cp.anchor.x) << "the segment back in place";
    EXPECT_EQ(20.5f, PathAt(0, 0)->points[1].cp.anchor.y);
    EXPECT_EQ(80.5f, PathAt(0, 1)->points[0].cp.anchor.x);

    // Without the join option the segment only snaps there.
    ASSERT_TRUE(doc().Redo(false));
    ASSERT_TRUE(doc().Undo());
    shell.toolBarOptions.pathClose = false;
    EditPath(0, kToolLinePath);
    EXPECT_EQ(36, Drag(kToolLinePath, VMPoint(35, 20), VMPoint(65, 60), true));
    ASSERT_EQ(2, SubLayers());
    EXPECT_EQ(80.5f, PathAt(0, 0)->points[1].cp.anchor.x);
    EXPECT_EQ(60.5f, PathAt(0, 0)->points[1].cp.anchor.y);
}

TEST_F(DocumentPathDrag, TheRectangleToolsCornerMovesItsSidesParallel)
{
    PathObject* box =
        AddPath({TQVector2(20.5f, 20.5f), TQVector2(20.5f, 60.5f), TQVector2(80.5f, 60.5f), TQVector2(80.5f, 20.5f)},
                true);
    EditPath(0, kToolRectanglePath);
    EXPECT_EQ(36, Drag(kToolRectanglePath, VMPoint(80, 60), VMPoint(90, 70)));
    EXPECT_EQ(20.5f, box->points[0].cp.anchor.x) << "the far corner stays";
    EXPECT_EQ(70.5f, box->points[1].cp.anchor.y);
    EXPECT_EQ(20.5f, box->points[1].cp.anchor.x);
    EXPECT_EQ(90.5f, box->points[2].cp.anchor.x);
    EXPECT_EQ(70.5f, box->points[2].cp.anchor.y);
    EXPECT_EQ(90.5f, box->points[3].cp.anchor.x);
    EXPECT_EQ(20.5f, box->points[3].cp.anchor.y);
    EXPECT_EQ(-1, doc().pathDragMode);
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(80.5f, PathAt(0, 0)->points[2].cp.anchor.x);
}

TEST_F(DocumentPathDrag, AReleaseWithoutMemoryPutsThePointsBack)
{
    PathObject* path = AddPath({TQVector2(20.5f, 20.5f), TQVector2(60.5f, 20.5f), TQVector2(60.5f, 60.5f)}, false);
    EditPath(0, kToolLinePath);
    const std::vector<float> before = Coordinates(path);
    const int32_t steps = Steps();
    shell.errors.clear();
    {
        HeapScope scope;
        scope.heap.refuseFrom = 1;
        Drag(kToolLinePath, VMPoint(60, 20), VMPoint(76, 28));
    }
    EXPECT_EQ(before, Coordinates(PathAt(0, 0)));
    EXPECT_EQ(steps, Steps());
    ASSERT_FALSE(shell.errors.empty());
    EXPECT_EQ(2, shell.errors.back());
}

TEST_F(DocumentPathDrag, AStraightSegmentMovesBodilyOntoThePathItsEndMeets)
{
    PathObject* path = AddPath({TQVector2(20.5f, 20.5f), TQVector2(60.5f, 20.5f)}, false);
    AddPath({TQVector2(10.5f, 40.5f), TQVector2(25.5f, 40.5f)}, false);
    EditPath(0, kToolLinePath);
    // Without snapping the segment follows the pointer, 18 down.
    EXPECT_EQ(36, Drag(kToolLinePath, VMPoint(40, 20), VMPoint(40, 38)));
    EXPECT_EQ(38.5f, path->points[0].cp.anchor.y);
    ASSERT_TRUE(doc().Undo());
    // With it, the start end (the only one near the other path) lands on
    // that path, and the segment with it.
    shell.toolBarOptions.pathSnap = true;
    EditPath(0, kToolLinePath);
    EXPECT_EQ(36, Drag(kToolLinePath, VMPoint(40, 20), VMPoint(40, 38)));
    path = PathAt(0, 0);
    EXPECT_EQ(40.5f, path->points[0].cp.anchor.y);
    EXPECT_EQ(40.5f, path->points[1].cp.anchor.y);
    EXPECT_EQ(60.5f, path->points[1].cp.anchor.x);
}
