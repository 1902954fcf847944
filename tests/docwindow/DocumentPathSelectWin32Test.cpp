// The path selection tools and the drags of selected points and gradient
// lines, through the document's press, moves and release: a click picks a
// point, a segment's ends or (on its selected segment or inside) the whole
// path; the rectangle takes in points up to six screen pixels outside it,
// with Shift adding and Alt removing; a figure-eight lasso takes the
// points of both loops; the show-current-path-only option leaves other
// paths alone; a selection move carries the gradient lines of wholly
// selected paths and undoes both in one step; a gradient handle drag and a
// gradient path drawn where no closed path is current.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "PathDocumentSupportWin32.h"
#include "tests/docwindow/DocumentToolsSupportWin32.h"

using namespace docwindowtest;

namespace {

const int32_t kToolSelect = 15;
const int32_t kToolLassoSelect = 16;
const int32_t kToolGradientFill = 13;

class DocumentPathSelect : public PathDocumentTest {
protected:
    void SetUp() override
    {
        PathDocumentTest::SetUp();
        MakePathCanvas(120, 80);
    }
    void Arm(int32_t sub, int32_t tool)
    {
        ASSERT_EQ(0, doc().RenderSubLayers(0, true, false));
        ASSERT_EQ(0, doc().SelectSubLayer(0, sub, false, true, true, false, true));
        shell.tool = tool;
        doc().ShowPathOverlay(false, tool);
    }
    TabletStatus Event(VMPoint p, bool shift, bool alt, bool ctrl = false)
    {
        TabletStatus e = At(p.x, p.y);
        e.shift = shift;
        e.alt = alt;
        e.ctrl = ctrl;
        return e;
    }
    // A drag through the points (a click when there is one).
    int32_t Drag(int32_t tool, const std::vector<VMPoint>& points, bool shift = false, bool alt = false,
                 bool ctrl = false, bool cancel = false)
    {
        shell.tool = tool;
        TabletStatus press = Event(points[0], shift, alt, ctrl);
        doc().BeginTool(press, kDragMouse, -1, false);
        const int32_t state = doc().toolInProgress;
        for (size_t i = 1; i < points.size(); ++i) {
            TabletStatus e = Event(points[i], shift, alt, ctrl);
            doc().DragTool(e);
        }
        TabletStatus release = Event(points.back(), shift, alt, ctrl);
        if (cancel) {
            doc().CancelTool(release);
        } else {
            doc().EndTool(release);
        }
        return state;
    }
    static std::vector<VMPoint> Run(VMPoint from, VMPoint to, int32_t n = 8)
    {
        std::vector<VMPoint> v;
        for (int32_t i = 0; i <= n; ++i) {
            v.push_back(VMPoint(from.x + (to.x - from.x) * i / n, from.y + (to.y - from.y) * i / n));
        }
        return v;
    }
    static std::vector<bool> Selected(PathObject* path)
    {
        std::vector<bool> v;
        for (int32_t i = 0; i < path->points.GetCount(); ++i) v.push_back(path->points[i].selected);
        return v;
    }
    static std::vector<float> Anchors(PathObject* path)
    {
        std::vector<float> v;
        for (int32_t i = 0; i < path->points.GetCount(); ++i) {
            v.push_back(path->points[i].cp.anchor.x);
            v.push_back(path->points[i].cp.anchor.y);
        }
        return v;
    }
    PathObject* Box()
    {
        return AddPath({TQVector2(20.5f, 20.5f), TQVector2(20.5f, 60.5f), TQVector2(60.5f, 60.5f),
                        TQVector2(60.5f, 20.5f)},
                       true);
    }
};

} // namespace

TEST_F(DocumentPathSelect, ClicksPickPointsSegmentsAndWholePaths)
{
    PathObject* box = Box();
    PathObject* line = AddPath({TQVector2(80.5f, 10.5f), TQVector2(110.5f, 10.5f)}, false);
    line->points[1].selected = true;
    line->CountSelected();
    PathLayer(0)->Recount();
    Arm(0, kToolSelect);
    // A segment: its two ends; the other path's point is deselected.
    Drag(kToolSelect, {VMPoint(40, 60)});
    EXPECT_EQ((std::vector<bool>{false, true, true, false}), Selected(box));
    EXPECT_EQ((std::vector<bool>{false, false}), Selected(line));
    EXPECT_EQ(2, PathLayer(0)->selectedCount);
    // The same segment again (both ends selected): the whole path.
    Drag(kToolSelect, {VMPoint(40, 60)});
    EXPECT_EQ((std::vector<bool>{true, true, true, true}), Selected(box));
    // With Alt an anchor is deselected, the others kept.
    Drag(kToolSelect, {VMPoint(20, 20)}, false, true);
    EXPECT_EQ((std::vector<bool>{false, true, true, true}), Selected(box));
    // With Shift an anchor of the other path is added.
    Drag(kToolSelect, {VMPoint(80, 10)}, true);
    EXPECT_EQ((std::vector<bool>{true, false}), Selected(line));
    EXPECT_EQ(4, PathLayer(0)->selectedCount);
    // Nothing under the click: nothing changes.
    Drag(kToolSelect, {VMPoint(100, 70)});
    EXPECT_EQ(4, PathLayer(0)->selectedCount);
}

TEST_F(DocumentPathSelect, TheRectangleReachesSixScreenPixelsOut)
{
    PathObject* box = Box();
    Arm(0, kToolSelect);
    // The rectangle spans x 26 .. 40: the left anchors (x 20.5) lie 5.5
    // pixels outside it, within the reach.
    Drag(kToolSelect, Run(VMPoint(26, 10), VMPoint(40, 70)));
    EXPECT_EQ((std::vector<bool>{true, true, false, false}), Selected(box));
    // From x 28 they lie 7.5 outside: none.
    Drag(kToolSelect, Run(VMPoint(28, 10), VMPoint(40, 70)));
    EXPECT_EQ((std::vector<bool>{false, false, false, false}), Selected(box));
    // Shift adds the right side, Alt takes the top row away.
    Drag(kToolSelect, Run(VMPoint(26, 10), VMPoint(40, 70)));
    Drag(kToolSelect, Run(VMPoint(50, 10), VMPoint(70, 70)), true);
    EXPECT_EQ((std::vector<bool>{true, true, true, true}), Selected(box));
    Drag(kToolSelect, Run(VMPoint(10, 10), VMPoint(70, 30)), false, true);
    EXPECT_EQ((std::vector<bool>{false, true, true, false}), Selected(box));
}

TEST_F(DocumentPathSelect, AFigureEightLassoTakesBothLoops)
{
    // Points in each loop, and one between them above the crossing.
    PathObject* points = AddPath({TQVector2(30.5f, 40.5f), TQVector2(90.5f, 40.5f), TQVector2(60.5f, 25.5f)}, false);
    Arm(0, kToolLassoSelect);
    std::vector<VMPoint> eight;
    for (int32_t i = 0; i <= 80; ++i) {
        const double t = 2.0 * 3.14159265358979 * (i + 0.25) / 80;
        const double q = 1 + cos(t) * cos(t);
        eight.push_back(VMPoint(60 + static_cast<int32_t>(lround(50 * sin(t) / q)),
                                40 + static_cast<int32_t>(lround(50 * sin(t) * cos(t) / q))));
    }
    EXPECT_EQ(35, Drag(kToolLassoSelect, eight));
    EXPECT_EQ((std::vector<bool>{true, true, false}), Selected(points));
}

TEST_F(DocumentPathSelect, ShowingTheCurrentPathOnlyLeavesTheOthersAlone)
{
    PathObject* box = Box();
    PathObject* line = AddPath({TQVector2(80.5f, 10.5f), TQVector2(110.5f, 10.5f)}, false);
    line->SelectAll(true);
    line->CountSelected();
    PathLayer(0)->Recount();
    shell.currentPathOnly = true;
    Arm(0, kToolSelect);
    Drag(kToolSelect, Run(VMPoint(10, 10), VMPoint(70, 70)));
    EXPECT_EQ((std::vector<bool>{true, true, true, true}), Selected(box));
    EXPECT_EQ((std::vector<bool>{true, true}), Selected(line)) << "kept, with its count";
    EXPECT_EQ(2, line->selectedCount);
    EXPECT_EQ(6, PathLayer(0)->selectedCount);
}

TEST_F(DocumentPathSelect, ASelectionMoveCarriesGradientLinesInOneStep)
{
    PathObject* box = Box();
    box->fillKind = kPathFillGradient;
    box->gradientStart = TQVector2(30, 40);
    box->gradientEnd = TQVector2(50, 40);
    box->SelectAll(true);
    box->CountSelected();
    PathObject* line = AddPath({TQVector2(80.5f, 10.5f), TQVector2(110.5f, 10.5f)}, false);
    line->points[0].selected = true;
    line->CountSelected();
    PathLayer(0)->Recount();
    Arm(0, kToolSelect);
    const std::vector<float> boxBefore = Anchors(box), lineBefore = Anchors(line);
    const int32_t steps = Steps();

    // A cancelled move leaves everything as it was.
    EXPECT_EQ(37, Drag(kToolSelect, Run(VMPoint(60, 60), VMPoint(70, 65)), false, false, false, true));
    EXPECT_EQ(boxBefore, Anchors(box));
    EXPECT_EQ(30.0f, box->gradientStart.x);

    Arm(0, kToolSelect);
    EXPECT_EQ(37, Drag(kToolSelect, Run(VMPoint(60, 60), VMPoint(70, 65))));
    EXPECT_EQ(30.5f, box->points[0].cp.anchor.x);
    EXPECT_EQ(25.5f, box->points[0].cp.anchor.y);
    EXPECT_EQ(90.5f, line->points[0].cp.anchor.x) << "the selected point of the other path";
    EXPECT_EQ(110.5f, line->points[1].cp.anchor.x) << "its unselected point stays";
    EXPECT_EQ(40.0f, box->gradientStart.x);
    EXPECT_EQ(45.0f, box->gradientEnd.y);
    EXPECT_EQ(steps + 1, Steps());
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(boxBefore, Anchors(PathAt(0, 0)));
    EXPECT_EQ(lineBefore, Anchors(PathAt(0, 1)));
    EXPECT_EQ(30.0f, PathAt(0, 0)->gradientStart.x);
    EXPECT_EQ(40.0f, PathAt(0, 0)->gradientEnd.y);
    EXPECT_TRUE(PathAt(0, 0)->points[0].selected) << "the selection is not part of the step";
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(40.0f, PathAt(0, 0)->gradientStart.x);
}

TEST_F(DocumentPathSelect, GradientHandlesAndGradientPaths)
{
    PathObject* box = Box();
    box->fillKind = kPathFillGradient;
    box->gradientStart = TQVector2(30, 40);
    box->gradientEnd = TQVector2(50, 40);
    Arm(0, kToolGradientFill);
    // The end dragged down by ten; with Ctrl it keeps to 15-degree steps.
    EXPECT_EQ(33, Drag(kToolGradientFill, Run(VMPoint(50, 40), VMPoint(50, 50))));
    EXPECT_EQ(50.0f, box->gradientEnd.x);
    EXPECT_EQ(50.0f, box->gradientEnd.y);
    EXPECT_EQ(30.0f, box->gradientStart.x) << "the start stays";
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(40.0f, PathAt(0, 0)->gradientEnd.y);
    Arm(0, kToolGradientFill);
    EXPECT_EQ(33, Drag(kToolGradientFill, Run(VMPoint(50, 40), VMPoint(60, 43)), false, false, true));
    const double angle = atan2(box->gradientEnd.y - 40.0, box->gradientEnd.x - 30.0) * 180.0 / 3.14159265358979;
    EXPECT_NEAR(0.0, fmod(angle + 360.0, 15.0) < 7.5 ? fmod(angle + 360.0, 15.0) : fmod(angle + 360.0, 15.0) - 15.0,
                1e-3);

    // Off every closed path (none current): a new gradient path round the
    // canvas; a drag back to its own pixel makes nothing.
    ASSERT_EQ(0, doc().SelectSubLayer(0, -1, false, true, true, false, true));
    doc().currentPathIndex.Reset();
    doc().HidePathOverlays(false);
    const int32_t before = PathLayer(0)->GetSubLayerCount();
    EXPECT_EQ(30, Drag(kToolGradientFill, Run(VMPoint(5, 75), VMPoint(100, 75))));
    ASSERT_EQ(before + 1, PathLayer(0)->GetSubLayerCount());
    PathObject* made = nullptr;
    for (int32_t i = 0; i < PathLayer(0)->GetSubLayerCount(); ++i) {
        if (PathAt(0, i) != box) made = PathAt(0, i);
    }
    ASSERT_NE(nullptr, made);
    ASSERT_EQ(4, made->points.GetCount());
    EXPECT_TRUE(made->IsClosed());
    EXPECT_EQ(-0.5f, made->points[0].cp.anchor.x);
    EXPECT_EQ(80.5f, made->points[1].cp.anchor.y);
    EXPECT_EQ(kPathFillGradient, made->fillKind);
    EXPECT_EQ(5.0f, made->gradientStart.x);
    EXPECT_EQ(100.0f, made->gradientEnd.x);
    std::vector<VMPoint> back = Run(VMPoint(5, 75), VMPoint(30, 75), 4);
    std::vector<VMPoint> ret = Run(VMPoint(30, 75), VMPoint(5, 75), 4);
    back.insert(back.end(), ret.begin() + 1, ret.end());
    doc().HidePathOverlays(false);
    ASSERT_EQ(0, doc().SelectSubLayer(0, -1, false, true, true, false, true));
    Drag(kToolGradientFill, back);
    EXPECT_EQ(before + 1, PathLayer(0)->GetSubLayerCount());
}

TEST_F(DocumentPathSelect, UndoingAGradientPathCompositesTheLayerAgain)
{
    Box();
    Arm(0, kToolGradientFill);
    ASSERT_EQ(0, doc().SelectSubLayer(0, -1, false, true, true, false, true));
    doc().currentPathIndex.Reset();
    doc().HidePathOverlays(false);
    const uint32_t corner = PixelOf(PathLayer(0), 115, 5);
    const uint32_t edge = PixelOf(PathLayer(0), 30, 20);
    EXPECT_EQ(30, Drag(kToolGradientFill, Run(VMPoint(5, 75), VMPoint(100, 75))));
    ASSERT_NE(corner, PixelOf(PathLayer(0), 115, 5)) << "the gradient path covers the canvas";
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(corner, PixelOf(PathLayer(0), 115, 5));
    EXPECT_EQ(edge, PixelOf(PathLayer(0), 30, 20));
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_NE(corner, PixelOf(PathLayer(0), 115, 5));
}
