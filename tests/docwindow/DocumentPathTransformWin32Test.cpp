// The free transform of path content on a windowless document: which path
// target a set-up chooses (selected points, one path object, the whole path
// layer with or without raster sub-layers), selected points moved and
// committed as one step that undo and redo repeat exactly, a scaled path
// object's handles and gradient line and a cancel that puts them back
// bit for bit, a whole path layer moved together with its drawing, and
// the brushes scaled with the frame.
#include <gtest/gtest.h>

#include <vector>

#include "PathDocumentSupportWin32.h"

using namespace docwindowtest;

namespace {

class DocumentPathTransform : public PathDocumentTest {
protected:
    void SetUp() override
    {
        PathDocumentTest::SetUp();
        MakePathCanvas(120, 80);
        shell.tool = kToolTransform;
    }
    TransformState& T() { return doc().transform; }
    void Render() { ASSERT_EQ(0, doc().RenderSubLayers(0, true, false)); }
    // Every corner moved by (dx, dy), then a preview.
    void Move(double dx, double dy)
    {
        ASSERT_TRUE(doc().FloatSelection(false));
        for (int32_t k = 0; k < 4; ++k) T().corners[k] = TQVector2Dbl(T().corners[k].x + dx, T().corners[k].y + dy);
        doc().UpdateTransformBounds();
        ASSERT_TRUE(doc().ApplyTransform(false));
    }
    // The corners scaled by s about corner 0, then a preview.
    void Scale(double s)
    {
        ASSERT_TRUE(doc().FloatSelection(false));
        const TQVector2Dbl o = T().corners[0];
        for (int32_t k = 0; k < 4; ++k)
            T().corners[k] = TQVector2Dbl(o.x + (T().corners[k].x - o.x) * s, o.y + (T().corners[k].y - o.y) * s);
        doc().UpdateTransformBounds();
        ASSERT_TRUE(doc().ApplyTransform(false));
    }
    // Anchors, handles and the gradient line of every path of the layer.
    std::vector<float> Geometry()
    {
        std::vector<float> v;
        for (int32_t s = 0; s < PathLayer(0)->GetSubLayerCount(); ++s) {
            PathObject* path = PathAt(0, s);
            if (!path) continue;
            for (float f : {path->gradientStart.x, path->gradientStart.y, path->gradientEnd.x, path->gradientEnd.y})
                v.push_back(f);
            for (int32_t i = 0; i < path->points.GetCount(); ++i) {
                const PathCP& p = path->points[i].cp;
                for (float f : {p.anchor.x, p.anchor.y, p.prevHandle.x, p.prevHandle.y, p.nextHandle.x, p.nextHandle.y})
                    v.push_back(f);
            }
        }
        return v;
    }
    void Select(PathObject* path, std::vector<int32_t> points)
    {
        for (int32_t i : points) path->points[i].selected = true;
        path->CountSelected();
    }
    // A closed square with curved handles and a gradient line inside it.
    PathObject* AddFilledSquare()
    {
        PathObject* path =
            AddPath({TQVector2(60.5f, 40.5f), TQVector2(80.5f, 40.5f), TQVector2(80.5f, 60.5f), TQVector2(60.5f, 60.5f)},
                    true, -1, false);
        path->points[0].cp.nextHandle = TQVector2(66.5f, 36.5f);
        path->points[1].cp.prevHandle = TQVector2(74.5f, 36.5f);
        path->fillKind = kPathFillGradient;
        path->gradientStart = TQVector2(62.5f, 42.5f);
        path->gradientEnd = TQVector2(78.5f, 58.5f);
        path->Flatten(1.0, true);
        return path;
    }
};

} // namespace

TEST_F(DocumentPathTransform, PathTargetTable)
{
    struct Case {
        const char* name;
        bool selectOnePoint;  // point 1 of the first path
        int32_t currentSub;   // the current sub-layer (-1: the layer itself)
        bool subLayersShown;
        bool linkFirstTwo;    // the first two paths carry one sub-layer group
        bool drawing;         // a drawing sub-layer beside the paths
        int32_t kind;
        int32_t pointCount;
        bool rasterContent;
        int32_t left, right;  // the bounds' range: left within 4 of left, right at least right
    };
    const Case cases[] = {
        {"one selected point", true, -1, true, false, false, 1, 1, false, 60, 61},
        {"the whole path layer", false, -1, true, false, false, 5, 7, false, 20, 101},
        {"the current path object", false, 1, true, false, false, 4, 2, false, 30, 51},
        {"the current path object, sub-layers not shown: the layer", false, 1, false, false, false, 5, 7, false, 20,
         101},
        {"two linked path objects", false, 1, true, true, false, 2, 5, false, 20, 61},
        {"the path layer with a drawing", false, -1, true, false, true, 5, 7, true, 20, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        PathObject* first = AddPath({TQVector2(20.5f, 20.5f), TQVector2(60.5f, 20.5f), TQVector2(60.5f, 50.5f)}, false);
        PathObject* second = AddPath({TQVector2(30.5f, 60.5f), TQVector2(50.5f, 70.5f)}, false);
        AddPath({TQVector2(90.5f, 60.5f), TQVector2(100.5f, 70.5f)}, false);
        if (c.linkFirstTwo) first->groupId = second->groupId = 5;
        if (c.drawing) AddDrawing(VMRect(110, 10, 120, 20), 0xFF00FF00u);
        Render();
        if (c.selectOnePoint) Select(first, {1});
        PathLayer(0)->SetCurrentSubLayer(c.currentSub);
        shell.subLayersShown = c.subLayersShown;
        doc().BeginTransform();
        ASSERT_EQ(1, T().handleState);
        EXPECT_EQ(c.kind, T().targetKind);
        EXPECT_EQ(1, T().pathContent);
        EXPECT_EQ(c.rasterContent ? 1 : 0, T().rasterContent);
        EXPECT_EQ(c.pointCount, T().pointCount);
        if (c.selectOnePoint) {
            // One point: four equal corners on its pixel.
            EXPECT_EQ(c.left, T().bounds.left);
            EXPECT_EQ(20, T().bounds.top);
            EXPECT_EQ(c.right, T().bounds.right);
            EXPECT_EQ(21, T().bounds.bottom);
            EXPECT_EQ(T().corners[0].x, T().corners[2].x);
        } else {
            EXPECT_LE(T().bounds.left, c.left);
            EXPECT_GE(T().bounds.left, c.left - 4);
            EXPECT_GE(T().bounds.right, c.right);
            EXPECT_LE(T().bounds.right, c.right + 4);
        }
        // Points are never lifted: no pixels, no step, before or after.
        ASSERT_TRUE(doc().FloatSelection(false));
        EXPECT_EQ(c.rasterContent, doc().transform.liftedBlock != nullptr);
        EXPECT_EQ(c.pointCount, T().pathSnapshot.GetCount());
        doc().CancelTransform(false);
    }
}

TEST_F(DocumentPathTransform, SelectedPointsMoveAsOneStepThatUndoAndRedoRepeatExactly)
{
    PathObject* path = AddPath({TQVector2(20.5f, 20.5f), TQVector2(60.5f, 20.5f), TQVector2(60.5f, 50.5f)}, false);
    Render();
    Select(path, {1, 2});
    const std::vector<float> before = Geometry();
    const int32_t steps = Steps();
    doc().BeginTransform();
    ASSERT_EQ(1, T().targetKind);
    Move(10, 5);
    EXPECT_EQ(70.5f, path->points[1].cp.anchor.x);
    EXPECT_EQ(25.5f, path->points[1].cp.anchor.y);
    EXPECT_EQ(55.5f, path->points[2].cp.anchor.y);
    EXPECT_EQ(20.5f, path->points[0].cp.anchor.x) << "an unselected point stays";
    EXPECT_EQ(steps, Steps()) << "a preview records nothing";
    ASSERT_TRUE(doc().CommitTransform());
    EXPECT_EQ(0, T().handleState);
    EXPECT_EQ(steps + 1, Steps());
    const std::vector<float> after = Geometry();
    EXPECT_NE(0u, PixelOf(path, 70, 25) >> 24) << "the path is rendered where it went";

    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(before, Geometry());
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(after, Geometry());
}

TEST_F(DocumentPathTransform, AScaledPathObjectTakesItsHandlesAndGradientLineAndCancelPutsThemBack)
{
    AddPath({TQVector2(10.5f, 10.5f), TQVector2(20.5f, 10.5f)}, false);
    PathObject* square = AddFilledSquare();
    Render();
    PathLayer(0)->SetCurrentSubLayer(1);
    const std::vector<float> before = Geometry();
    const int32_t steps = Steps();

    doc().BeginTransform();
    ASSERT_EQ(4, T().targetKind);
    const TQVector2Dbl o = T().corners[0];
    const VMRect source = T().initialBounds;
    Scale(2.0);
    // Through the quadrilateral: a point at f across the source's pixel
    // extent lands at f across the corners'.
    auto mapped = [&](double v, double lo, double hi, double c0) {
        return c0 + (v - lo) / (hi - lo) * (hi - lo) * 2.0;
    };
    EXPECT_NEAR(mapped(80.5, source.left, source.right - 1, o.x), square->points[1].cp.anchor.x, 1e-3);
    EXPECT_NEAR(mapped(36.5, source.top, source.bottom - 1, o.y), square->points[1].cp.prevHandle.y, 1e-3);
    EXPECT_NEAR(mapped(78.5, source.left, source.right - 1, o.x), square->gradientEnd.x, 1e-3);
    EXPECT_EQ(10.5f, PathAt(0, 0)->points[0].cp.anchor.x) << "the other path object stays";

    doc().CancelTransform(false);
    EXPECT_EQ(before, Geometry()) << "exactly as before";
    EXPECT_EQ(steps, Steps());

    // The same scale committed: one step, undone and redone exactly.
    doc().BeginTransform();
    Scale(2.0);
    ASSERT_TRUE(doc().CommitTransform());
    EXPECT_EQ(steps + 1, Steps());
    const std::vector<float> after = Geometry();
    EXPECT_NE(before, after);
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(before, Geometry());
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(after, Geometry());
}

TEST_F(DocumentPathTransform, AWholePathLayerMovesWithItsDrawingInOneStep)
{
    PathObject* path = AddPath({TQVector2(20.5f, 20.5f), TQVector2(40.5f, 20.5f)}, false);
    LayerObjectDraw* drawing = AddDrawing(VMRect(50, 30, 54, 34), 0xFF00FF00u);
    Render();
    PathLayer(0)->SetCurrentSubLayer(-1);
    const std::vector<float> before = Geometry();
    const int32_t steps = Steps();
    doc().BeginTransform();
    ASSERT_EQ(5, T().targetKind);
    ASSERT_EQ(1, T().rasterContent);
    Move(8, 4);
    ASSERT_TRUE(doc().CommitTransform());
    EXPECT_EQ(steps + 1, Steps());
    EXPECT_EQ(28.5f, path->points[0].cp.anchor.x);
    EXPECT_EQ(24.5f, path->points[0].cp.anchor.y);
    EXPECT_EQ(0xFF00FF00u, PixelOf(drawing, 58, 34)) << "the drawing moved by the same whole pixels";
    EXPECT_EQ(0u, PixelOf(drawing, 50, 30) >> 24);
    const std::vector<float> after = Geometry();

    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(before, Geometry());
    EXPECT_EQ(0xFF00FF00u, PixelOf(PathLayer(0)->GetSubLayer(1), 50, 30));
    EXPECT_EQ(0u, PixelOf(PathLayer(0)->GetSubLayer(1), 58, 34) >> 24);
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(after, Geometry());
    EXPECT_EQ(0xFF00FF00u, PixelOf(PathLayer(0)->GetSubLayer(1), 58, 34));
}

TEST_F(DocumentPathTransform, ScalingWithTheBrushOptionScalesTheMovedPointsBrushes)
{
    PathObject* path = AddPath({TQVector2(20.5f, 20.5f), TQVector2(40.5f, 30.5f)}, false);
    Render();
    PathLayer(0)->SetCurrentSubLayer(-1);
    shell.transformOptions.scaleBrushes = true;
    doc().BeginTransform();
    Scale(2.0);
    ASSERT_TRUE(doc().CommitTransform());
    ASSERT_NE(nullptr, PathAt(0, 0)->points[0].cp.brush);
    EXPECT_NEAR(8.0, PathAt(0, 0)->points[0].cp.brush->size, 1e-3);
    ASSERT_TRUE(doc().Undo());
    EXPECT_NEAR(4.0, PathAt(0, 0)->points[0].cp.brush->size, 1e-3);
    (void)path;
}
