// The path creation tools on a path layer, driven through the document's
// press, moves and release: a freehand pen drag gives a fitted path with
// pressure profiles, rendered, as one undo step (a mouse drag gives no
// profiles); the line, rectangle, polygon and ellipse tools give their
// points; the end of a new path snaps onto an existing path (the anchor
// with Shift), and a stroke whose ends meet closes.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "PathDocumentSupportWin32.h"
#include "document/BrushPressObject.h"
#include "tests/docwindow/DocumentToolsSupportWin32.h"

using namespace docwindowtest;

namespace {

const double kPi = 3.14159265358979323846;

const int32_t kToolFreePath = 0;
const int32_t kToolLinePath = 1;
const int32_t kToolRectanglePath = 2;
const int32_t kToolPolygonPath = 4;
const int32_t kToolEllipsePath = 6;

class DocumentPathCreate : public PathDocumentTest {
protected:
    void SetUp() override
    {
        PathDocumentTest::SetUp();
        MakePathCanvas(120, 80);
        // The brush stroke follows pressure, so a pen path has profiles
        // that matter.
        brush->sizePressure = true;
        // A drawn path that became the current one would take the next
        // press on its points as a drag of them: the drags here start
        // where paths were drawn before.
        shell.toolBarOptions.selectDrawnPath = false;
    }
    // A drag of the path tool through the points (canvas pixels), pressed
    // at the first and released at the last; pressures per point or 1.
    void Drag(int32_t tool, const std::vector<VMPoint>& points, int32_t kind = kDragMouse,
              const std::vector<float>& pressures = {}, bool shift = false)
    {
        shell.tool = tool;
        auto event = [&](size_t i) {
            TabletStatus e = At(points[i].x, points[i].y, pressures.empty() ? 1.0f : pressures[i]);
            e.shift = shift;
            return e;
        };
        TabletStatus press = event(0);
        doc().BeginTool(press, kind, -1, false);
        for (size_t i = 1; i + 1 < points.size(); ++i) {
            TabletStatus e = event(i);
            doc().DragTool(e);
        }
        TabletStatus release = event(points.size() - 1);
        doc().DragTool(release);
        doc().EndTool(release);
    }
    int32_t SubLayers() { return PathLayer(0)->GetSubLayerCount(); }
    // The newest path (the creation inserts at the current sub-layer, 0
    // when there is none).
    PathObject* Newest() { return PathAt(0, PathLayer(0)->GetCurrentSubLayer() < 0 ? 0 : PathLayer(0)->GetCurrentSubLayer()); }
    bool AnyInkAround(PathObject* path, int32_t x, int32_t y)
    {
        for (int32_t dy = -2; dy <= 2; ++dy) {
            for (int32_t dx = -2; dx <= 2; ++dx) {
                if ((PixelOf(path, x + dx, y + dy) >> 24) != 0) return true;
            }
        }
        return false;
    }
};

std::vector<VMPoint> Wave(int32_t n)
{
    std::vector<VMPoint> out;
    for (int32_t i = 0; i < n; ++i) {
        out.push_back(VMPoint(10 + i * 2, 40 + static_cast<int32_t>(lround(20.0 * sin(i / 6.0)))));
    }
    return out;
}

} // namespace

TEST_F(DocumentPathCreate, PenFreehandGivesAFittedRenderedPathWithProfilesAsOneStep)
{
    const std::vector<VMPoint> trail = Wave(45);
    std::vector<float> pressures;
    for (size_t i = 0; i < trail.size(); ++i) pressures.push_back(0.2f + 0.8f * i / (trail.size() - 1));
    const int32_t steps = Steps();
    Drag(kToolFreePath, trail, kDragPen, pressures);

    ASSERT_EQ(1, SubLayers());
    PathObject* path = PathAt(0, 0);
    ASSERT_NE(nullptr, path);
    ASSERT_GE(path->points.GetCount(), 2);
    EXPECT_FALSE(path->IsClosed());
    EXPECT_EQ(kPathHandleEnd, path->points[0].cp.handleType);
    EXPECT_EQ(kPathHandleEnd, path->points[path->points.GetCount() - 1].cp.handleType);
    int32_t profiles = 0;
    for (int32_t i = 0; i < path->points.GetCount(); ++i) {
        EXPECT_NE(nullptr, path->points[i].cp.brush) << i;
        if (path->points[i].cp.pressure) ++profiles;
    }
    EXPECT_GE(profiles, 1);
    EXPECT_EQ(nullptr, path->points[path->points.GetCount() - 1].cp.pressure) << "the last point starts no segment";
    // Rendered where the stroke ran (its far end, at full pressure).
    EXPECT_TRUE(AnyInkAround(path, trail.back().x, trail.back().y));
    EXPECT_EQ(steps + 1, Steps());

    // One step: undo removes the path, redo brings it back.
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(0, SubLayers());
    ASSERT_TRUE(doc().Redo(false));
    ASSERT_EQ(1, SubLayers());
    EXPECT_GE(PathAt(0, 0)->points.GetCount(), 2);
}

TEST_F(DocumentPathCreate, MouseFreehandHasNoProfilesAndShortDragsMakeNothing)
{
    Drag(kToolFreePath, Wave(40));
    ASSERT_EQ(1, SubLayers());
    PathObject* path = PathAt(0, 0);
    for (int32_t i = 0; i < path->points.GetCount(); ++i) EXPECT_EQ(nullptr, path->points[i].cp.pressure) << i;

    // A trail of five samples is refused, six are taken.
    const int32_t steps = Steps();
    Drag(kToolFreePath, {VMPoint(10, 10), VMPoint(14, 12), VMPoint(18, 10), VMPoint(22, 12), VMPoint(26, 10)});
    EXPECT_EQ(1, SubLayers());
    EXPECT_EQ(steps, Steps());
    Drag(kToolFreePath,
         {VMPoint(10, 10), VMPoint(14, 12), VMPoint(18, 10), VMPoint(22, 12), VMPoint(26, 10), VMPoint(30, 12)});
    EXPECT_EQ(2, SubLayers());
}

TEST_F(DocumentPathCreate, NearlyStraightFreehandIsTwoPoints)
{
    std::vector<VMPoint> line;
    for (int32_t i = 0; i < 30; ++i) line.push_back(VMPoint(10 + i * 3, 20));
    Drag(kToolFreePath, line);
    ASSERT_EQ(1, SubLayers());
    EXPECT_EQ(2, PathAt(0, 0)->points.GetCount());
}

TEST_F(DocumentPathCreate, ShapeToolsBuildTheirPoints)
{
    std::vector<VMPoint> drag;
    for (int32_t i = 0; i <= 8; ++i) drag.push_back(VMPoint(10 + i * 5, 10 + i * 3));  // to (50, 34)

    Drag(kToolLinePath, drag);
    ASSERT_EQ(1, SubLayers());
    PathObject* line = Newest();
    ASSERT_EQ(2, line->points.GetCount());
    EXPECT_EQ(10.5f, line->points[0].cp.anchor.x) << "the press's sub-pixel position";
    EXPECT_EQ(50.0f, line->points[1].cp.anchor.x) << "the release's whole pixels";
    EXPECT_TRUE(line->points[0].cp.straight);
    EXPECT_EQ(kPathHandleEnd, line->points[1].cp.handleType);

    Drag(kToolRectanglePath, drag);
    ASSERT_EQ(2, SubLayers());
    PathObject* rect = Newest();
    ASSERT_EQ(4, rect->points.GetCount());
    EXPECT_TRUE(rect->IsClosed());
    EXPECT_EQ(10.5f, rect->points[0].cp.anchor.x);
    EXPECT_EQ(10.5f, rect->points[0].cp.anchor.y);
    EXPECT_EQ(34.5f, rect->points[1].cp.anchor.y);
    EXPECT_EQ(50.5f, rect->points[2].cp.anchor.x);

    shell.toolBarOptions.polygonCorners = 5;
    Drag(kToolPolygonPath, drag);
    ASSERT_EQ(3, SubLayers());
    EXPECT_EQ(5, Newest()->points.GetCount());
    EXPECT_TRUE(Newest()->IsClosed());

    Drag(kToolEllipsePath, drag);
    ASSERT_EQ(4, SubLayers());
    PathObject* ellipse = Newest();
    ASSERT_EQ(4, ellipse->points.GetCount());
    EXPECT_EQ(kPathHandleSymmetric, ellipse->points[0].cp.handleType);
    // From the corner the box is 41 x 25 from the press (10.5, 10.5): the
    // top point at its middle.
    EXPECT_FLOAT_EQ(31.0f, ellipse->points[0].cp.anchor.x);
    EXPECT_FLOAT_EQ(10.5f, ellipse->points[0].cp.anchor.y);
    EXPECT_FLOAT_EQ(ellipse->points[0].cp.nextHandle.x - ellipse->points[0].cp.anchor.x,
                    static_cast<float>(20.5 * 0.55228474983));

    // Each creation was one step; undoing all four empties the layer.
    for (int32_t i = 0; i < 4; ++i) ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(0, SubLayers());
}

TEST_F(DocumentPathCreate, NewPathEndSnapsToAnExistingPath)
{
    // An existing straight path along y = 60 from x 20 to 100.
    AddPath({TQVector2(20.5f, 60.5f), TQVector2(100.5f, 60.5f)}, false);
    ASSERT_EQ(0, doc().RenderSubLayers(0, true, false));
    shell.toolBarOptions.pathSnap = true;
    std::vector<VMPoint> drag;
    for (int32_t i = 0; i <= 8; ++i) drag.push_back(VMPoint(40 + i, 20 + i * 5));  // ends at (48, 60)

    // Without Shift onto the outline at the hit point.
    Drag(kToolLinePath, drag);
    ASSERT_EQ(2, SubLayers());
    PathObject* line = Newest();
    ASSERT_EQ(2, line->points.GetCount());
    EXPECT_NEAR(60.5f, line->points[1].cp.anchor.y, 0.01f);
    EXPECT_NEAR(48.0f, line->points[1].cp.anchor.x, 1.0f);

    // With Shift onto the nearer end anchor of the hit segment.
    std::vector<VMPoint> toEnd;
    for (int32_t i = 0; i <= 8; ++i) toEnd.push_back(VMPoint(90 + i, 20 + i * 5));  // ends at (98, 60)
    Drag(kToolLinePath, toEnd, kDragMouse, {}, true);
    ASSERT_EQ(3, SubLayers());
    line = Newest();
    EXPECT_EQ(100.5f, line->points[1].cp.anchor.x);
    EXPECT_EQ(60.5f, line->points[1].cp.anchor.y);
}

TEST_F(DocumentPathCreate, FreehandWhoseEndsMeetCloses)
{
    shell.toolBarOptions.pathSnap = true;
    std::vector<VMPoint> loop;
    for (int32_t i = 0; i <= 40; ++i) {
        const double a = i * 2.0 * kPi / 40.0;
        loop.push_back(VMPoint(60 + static_cast<int32_t>(lround(25.0 * sin(a))),
                               40 - static_cast<int32_t>(lround(25.0 * cos(a)))));
    }
    Drag(kToolFreePath, loop);
    ASSERT_EQ(1, SubLayers());
    PathObject* path = PathAt(0, 0);
    EXPECT_TRUE(path->IsClosed());
    EXPECT_NE(kPathHandleEnd, path->points[path->points.GetCount() - 1].cp.handleType);

    // Without the path snapping the same loop stays open.
    shell.toolBarOptions.pathSnap = false;
    Drag(kToolFreePath, loop);
    ASSERT_EQ(2, SubLayers());
    EXPECT_FALSE(Newest()->IsClosed());
}

TEST_F(DocumentPathCreate, FilledShapesTakeTheirColoursFromTheFillKind)
{
    shell.activeColor = 0xFF102030u;
    shell.otherColor = 0xFFA0B0C0u;
    std::vector<VMPoint> drag;
    for (int32_t i = 0; i <= 8; ++i) drag.push_back(VMPoint(10 + i * 5, 10 + i * 3));

    // Kind 3, a tile in the background colour: the stroke in the drawing colour.
    shell.toolBarOptions.pathFillKind = 3;
    shell.toolBarOptions.pathFillArea = 2;
    Drag(kToolEllipsePath + 1, drag);
    ASSERT_EQ(1, SubLayers());
    PathObject* ellipse = Newest();
    EXPECT_EQ(kPathFillTile, ellipse->fillKind);
    EXPECT_EQ(shell.otherColor, ellipse->fillColor);
    EXPECT_EQ(2, ellipse->fillArea);
    EXPECT_EQ(shell.activeColor, ellipse->points[0].cp.color);
    EXPECT_EQ(ellipse->points[0].cp.seed, ellipse->fillSeed);

    // Kind 0, solid in the drawing colour: the stroke in the background colour.
    shell.toolBarOptions.pathFillKind = 0;
    Drag(kToolRectanglePath + 1, drag);
    ASSERT_EQ(2, SubLayers());
    PathObject* rect = Newest();
    EXPECT_EQ(kPathFillSolid, rect->fillKind);
    EXPECT_EQ(shell.activeColor, rect->fillColor);
    EXPECT_EQ(shell.otherColor, rect->points[0].cp.color);
    EXPECT_TRUE(rect->IsFilled());
}

TEST_F(DocumentPathCreate, TheTrailKeepsOrthogonalRunsAndFoldsStaircases)
{
    shell.tool = kToolFreePath;
    auto run = [&](const std::vector<VMPoint>& points) {
        TabletStatus press = At(points[0].x, points[0].y);
        doc().BeginTool(press, kDragMouse, -1, false);
        for (size_t i = 1; i < points.size(); ++i) {
            TabletStatus e = At(points[i].x, points[i].y);
            doc().DragTool(e);
        }
        EXPECT_NE(nullptr, doc().stroke.strokeQueue);
        const int32_t count = doc().stroke.strokeQueue ? doc().stroke.strokeQueue->GetCount() : -1;
        const VMPoint last =
            count > 0 ? (*doc().stroke.strokeQueue)[count - 1].windowPosition : VMPoint(-1, -1);
        TabletStatus cancel = press;
        doc().CancelTool(cancel);
        EXPECT_EQ(points.back().x, last.x);
        EXPECT_EQ(points.back().y, last.y);
        return count;
    };
    // A straight run keeps every sample; a move to the same pixel adds none.
    EXPECT_EQ(5, run({VMPoint(10, 10), VMPoint(11, 10), VMPoint(12, 10), VMPoint(12, 10), VMPoint(13, 10),
                      VMPoint(14, 10)}));
    // An orthogonal staircase (right, down, ...) drops its corner samples.
    const int32_t folded = run({VMPoint(10, 10), VMPoint(11, 10), VMPoint(11, 11), VMPoint(12, 11), VMPoint(12, 12),
                                VMPoint(13, 12), VMPoint(13, 13)});
    EXPECT_LT(folded, 7);
    EXPECT_GE(folded, 2);
    EXPECT_EQ(0, SubLayers()) << "cancelled drags make nothing";
}

TEST_F(DocumentPathCreate, AFailedRenderTakesTheNewPathBackAndIsReported)
{
    std::vector<VMPoint> drag;
    for (int32_t i = 0; i <= 8; ++i) drag.push_back(VMPoint(10 + i * 8, 10 + i * 6));
    const int32_t steps = Steps();
    shell.errors.clear();
    {
        HeapScope scope;
        scope.heap.refuseFrom = 4096;
        Drag(kToolRectanglePath, drag);
    }
    EXPECT_EQ(0, SubLayers()) << "the inserted path is rolled back";
    EXPECT_EQ(steps, Steps()) << "no step";
    ASSERT_FALSE(shell.errors.empty()) << "the failure is shown, not taken as nothing done";
    EXPECT_EQ(2, shell.errors.back());
}
