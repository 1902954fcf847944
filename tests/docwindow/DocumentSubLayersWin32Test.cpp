// The sub-layer primitives and the selection of a sub-layer: insert,
// remove and replace with their records undone and redone, the refused
// cases, the records that cannot be had (nothing changes), the current
// path object and the path selection that follow, the free group number.
#include <gtest/gtest.h>

#include "PathDocumentSupportWin32.h"
#include "docwindow/DocumentHistoryPath.h"
#include "tests/docwindow/DocumentToolsSupportWin32.h"

using namespace docwindowtest;

namespace {

// Runs the document's sub-layer calls on a small path canvas and checks what each leaves behind.
// Most tests build the list with AddPath or AddDrawing, hand an insert, remove or replace call a
// TQHistoryData, and compare List() with the expected objects by pointer and order. Pixels are
// probed where only one object draws, so a colour shows which object was composited. The step has
// to go through Push before Undo and Redo can play it. The current sub-layer, currentPathObject
// and pathSelection are shared state that must stay in agreement through all of this.
class DocumentSubLayers : public PathDocumentTest {
protected:
    // The sub-layers of the path layer, by object.
    std::vector<LayerObject*> List()
    {
        std::vector<LayerObject*> out;
        for (int32_t i = 0; i < PathLayer(0)->GetSubLayerCount(); ++i) out.push_back(PathLayer(0)->GetSubLayer(i));
        return out;
    }
    // A step pushed through the history's own path.
    void Push(TQHistoryData* step) { ASSERT_EQ(0, doc().PushOrRollBack(step, 0)); }
};

} // namespace

TEST_F(DocumentSubLayers, InsertAtTheTopUndoneAndRedone)
{
    MakePathCanvas();
    PathObject* a = AddPath({TQVector2(4, 4), TQVector2(40, 4)}, false);
    PathObject* b = AddPath({TQVector2(4, 20), TQVector2(40, 20)}, false);
    // Makes b current at index 1, so undo has to bring back something other than the inserted
    // index 0.
    PathLayer(0)->SetCurrentSubLayer(1);
    ASSERT_EQ(0, doc().RenderSubLayers(0, true, false));

    // A vertical stroke at x = 20. The probe at (20, 12) lies on it and between a at y = 4 and b
    // at y = 20, so only c can colour that pixel.
    PathObject* c = NewPath({TQVector2(20, 2), TQVector2(20, 30)}, false);
    // The test's own reference keeps c valid for the comparisons after undo has taken it out of
    // the list. The Release at the end gives it back.
    c->Acquire();
    TQHistoryData* step = new TQHistoryData();
    ASSERT_EQ(0, doc().InsertSubLayer(0, 0, c, step, true, nullptr, true));
    EXPECT_EQ((std::vector<LayerObject*>{c, a, b}), List());
    EXPECT_EQ(0, PathLayer(0)->GetCurrentSubLayer()) << "selected";
    // Three paths of two points each: 3 * 2 = 6.
    EXPECT_EQ(6, PathLayer(0)->pointCount) << "the layer's totals follow";
    Push(step);
    ASSERT_EQ(0, doc().RenderPath(0, 0, false, nullptr, false));
    EXPECT_EQ(0xFFFF0000u, PixelOf(PathLayer(0), 20, 12));

    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ((std::vector<LayerObject*>{a, b}), List());
    EXPECT_EQ(1, PathLayer(0)->GetCurrentSubLayer()) << "the sub-layer current before";
    // With c in front b stood at index 2. Taking c out moves it back to 1, and the layer, the
    // document's index and the object pointer must all name it again.
    EXPECT_EQ(1, doc().currentPathIndex.subLayer);
    EXPECT_EQ(b, doc().currentPathObject);
    // The shift leaves the alpha byte of the ARGB value, so zero means fully transparent whatever
    // the colour bits hold.
    EXPECT_EQ(0u, PixelOf(PathLayer(0), 20, 12) >> 24) << "composited without it";
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ((std::vector<LayerObject*>{c, a, b}), List());
    EXPECT_EQ(0, doc().currentPathIndex.subLayer);
    EXPECT_EQ(kPathPartWhole, doc().pathSelection.part);
    EXPECT_EQ(c, doc().currentPathObject);
    EXPECT_EQ(0xFFFF0000u, PixelOf(PathLayer(0), 20, 12));
    c->Release();
}

TEST_F(DocumentSubLayers, RemovingTheCurrentPathRestoresItAndItsSelection)
{
    MakePathCanvas();
    PathObject* a = AddPath({TQVector2(4, 4), TQVector2(40, 4)}, false);
    PathObject* b = AddPath({TQVector2(4, 20), TQVector2(40, 20)}, false);
    ASSERT_EQ(0, doc().RenderSubLayers(0, true, false));
    ASSERT_EQ(0, doc().SelectSubLayer(0, 1, false, false, true, false, true));
    // Narrows the selection by hand from the whole path to one anchor, point 1. Undo must then
    // restore this finer state, not merely select b again.
    doc().pathSelection = PathSelectStatus(0, 1, 1, kPathPartAnchor, 0.0);

    TQHistoryData* step = new TQHistoryData();
    ASSERT_EQ(0, doc().RemoveSubLayer(0, 1, step, true, nullptr, true));
    EXPECT_EQ((std::vector<LayerObject*>{a}), List());
    // The selected point belonged to the removed path, so the selection falls back to the whole
    // part with point -1.
    EXPECT_EQ(kPathPartWhole, doc().pathSelection.part);
    EXPECT_EQ(-1, doc().pathSelection.point);
    EXPECT_EQ(0u, PixelOf(PathLayer(0), 20, 20) >> 24);
    Push(step);
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ((std::vector<LayerObject*>{a, b}), List());
    EXPECT_EQ(1, doc().pathSelection.point);
    EXPECT_EQ(kPathPartAnchor, doc().pathSelection.part);
    EXPECT_EQ(b, doc().currentPathObject);
    EXPECT_EQ(0xFFFF0000u, PixelOf(PathLayer(0), 20, 20));
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ((std::vector<LayerObject*>{a}), List());
}

TEST_F(DocumentSubLayers, ReplaceTakesRasterKindsOnly)
{
    MakePathCanvas();
    PathObject* a = AddPath({TQVector2(4, 4), TQVector2(40, 4)}, false);
    ASSERT_EQ(0, doc().RenderSubLayers(0, true, false));
    LayerObjectDraw* drawing = new LayerObjectDraw(document.get(), "描画1", 48, 32);
    drawing->Acquire();
    // The band covers rows 10 to 13 and the path runs along y = 4. Row 4 therefore tests the old
    // object and row 12 the new one.
    ASSERT_TRUE(Paint(drawing, VMRect(0, 10, 48, 14), 0xFF0000FFu));

    EXPECT_EQ(-1, doc().ReplaceSubLayer(0, 0, nullptr, nullptr)) << "no object";
    EXPECT_EQ(-1, doc().ReplaceSubLayer(0, 3, drawing, nullptr)) << "no such sub-layer";
    EXPECT_EQ(-1, doc().ReplaceSubLayer(0, -1, drawing, nullptr)) << "the layer itself";
    AddLayer(-1, "下");
    EXPECT_EQ(-1, doc().ReplaceSubLayer(1, 0, drawing, nullptr)) << "a layer without sub-layers";

    // A path object counts as raster-like.
    TQHistoryData* step = new TQHistoryData();
    ASSERT_EQ(0, doc().ReplaceSubLayer(0, 0, drawing, step));
    EXPECT_EQ((std::vector<LayerObject*>{drawing}), List());
    EXPECT_EQ(0u, PixelOf(PathLayer(0), 20, 4) >> 24) << "the old bounds are composited too";
    EXPECT_EQ(0xFF0000FFu, PixelOf(PathLayer(0), 20, 12));
    // A drawing adds no points, so the total drops from 2 to 0, and undo brings the 2 back.
    EXPECT_EQ(0, PathLayer(0)->pointCount);
    Push(step);
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ((std::vector<LayerObject*>{a}), List());
    EXPECT_EQ(2, PathLayer(0)->pointCount);
    EXPECT_EQ(0xFFFF0000u, PixelOf(PathLayer(0), 20, 4));
    drawing->Release();
}

TEST_F(DocumentSubLayers, RefusedRecordsAndListsChangeNothing)
{
    MakePathCanvas();
    PathObject* a = AddPath({TQVector2(4, 4), TQVector2(40, 4)}, false);
    PathObject* c = NewPath({TQVector2(20, 2), TQVector2(20, 30)}, false);
    c->Acquire();
    // A step whose lists cannot grow: 2, the list as it was, the step empty.
    TQHeap refusing(1);
    // The heap is declared before the step that uses it, so it is destroyed after it.
    TQHistoryData step(nullptr, nullptr, &refusing);
    // The result 2 means the record could not be had. Bad arguments give -1 instead, as below.
    EXPECT_EQ(2, doc().InsertSubLayer(0, 0, c, &step));
    EXPECT_EQ((std::vector<LayerObject*>{a}), List());
    EXPECT_EQ(2, doc().RemoveSubLayer(0, 0, &step));
    EXPECT_EQ(2, doc().ReplaceSubLayer(0, 0, c, &step));
    EXPECT_EQ((std::vector<LayerObject*>{a}), List());
    // Both lists are counted, since a record entered on one side only would undo or redo half a
    // change.
    EXPECT_EQ(0, step.undoProcs.GetCount());
    EXPECT_EQ(0, step.redoProcs.GetCount());

    // Bad layers and indexes.
    EXPECT_EQ(-1, doc().InsertSubLayer(3, 0, c, nullptr));
    EXPECT_EQ(-1, doc().InsertSubLayer(0, 0, nullptr, nullptr));
    // The list holds only a, so index 1 is one past the end. Remove refuses it, while insert takes
    // such an index as an append.
    EXPECT_EQ(-1, doc().RemoveSubLayer(0, 1, nullptr));
    EXPECT_EQ(-1, doc().RemoveSubLayer(0, -1, nullptr)) << "the layer itself is no sub-layer";
    // An index past the end appends.
    EXPECT_EQ(0, doc().InsertSubLayer(0, 9, c, nullptr));
    EXPECT_EQ((std::vector<LayerObject*>{a, c}), List());
    c->Release();
}

TEST_F(DocumentSubLayers, SelectSubLayerRules)
{
    MakePathCanvas();
    PathObject* a = AddPath({TQVector2(4, 4), TQVector2(40, 4)}, false);
    PathObject* b = AddPath({TQVector2(4, 20), TQVector2(40, 20)}, false);
    // Lands behind the two paths, at index 2.
    LayerObjectDraw* drawing = AddDrawing(VMRect(2, 2, 6, 6), 0xFF00FF00u);
    (void)drawing;
    ASSERT_EQ(0, doc().SelectSubLayer(0, 1, false, false, true, false, true));
    EXPECT_EQ(1, PathLayer(0)->GetCurrentSubLayer());
    EXPECT_EQ(b, doc().currentPathObject);
    EXPECT_EQ(0, doc().currentPathIndex.layer);
    EXPECT_EQ(1, doc().currentPathIndex.subLayer);

    // A negative layer: the current layer with its current sub-layer,
    // whatever the sub-layer given.
    ASSERT_EQ(0, doc().SelectSubLayer(-1, 0, false, false, true, false, true));
    EXPECT_EQ(1, PathLayer(0)->GetCurrentSubLayer());
    EXPECT_EQ(b, doc().currentPathObject);

    // The raster sub-layer: no current path object; -1 keeps it with the
    // keep flag, and without taking the path object it goes.
    ASSERT_EQ(0, doc().SelectSubLayer(0, 2, false, false, true, false, true));
    EXPECT_EQ(nullptr, doc().currentPathObject);
    ASSERT_EQ(0, doc().SelectSubLayer(0, 0, false, false, true, false, true));
    EXPECT_EQ(a, doc().currentPathObject);
    ASSERT_EQ(0, doc().SelectSubLayer(0, -1, false, false, true, true, true));
    EXPECT_EQ(0, PathLayer(0)->GetCurrentSubLayer()) << "kept for -1";
    EXPECT_EQ(a, doc().currentPathObject) << "-1 leaves the path object";
    // b is a visible path at a valid index, so the null that follows comes from the last argument
    // alone.
    ASSERT_EQ(0, doc().SelectSubLayer(0, 1, false, false, true, false, false));
    EXPECT_EQ(nullptr, doc().currentPathObject);

    // A hidden path object is never the current one.
    b->visible = 0;
    ASSERT_EQ(0, doc().SelectSubLayer(0, 1, false, false, true, false, true));
    EXPECT_EQ(nullptr, doc().currentPathObject);
    b->visible = 1;

    // Refusals: a bad index, a layer without sub-layers, a drag.
    EXPECT_EQ(-1, doc().SelectSubLayer(0, 3));
    // -1 is accepted as the layer itself, which makes -2 the first refused negative index.
    EXPECT_EQ(-1, doc().SelectSubLayer(0, -2));
    AddLayer(-1, "下");
    EXPECT_EQ(-1, doc().SelectSubLayer(1, 0));
    // Stands in for a running drag: a value other than kToolIdle is enough for the refusal.
    doc().toolInProgress = 0;
    EXPECT_EQ(-1, doc().SelectSubLayer(0, 0));
    EXPECT_EQ(0, doc().SelectSubLayer(0, 0, false, true)) << "the idle test skipped";
    doc().toolInProgress = kToolIdle;
}

TEST_F(DocumentSubLayers, TheFreeGroupNumber)
{
    MakePathCanvas();
    LayerObjectDraw* one = AddDrawing(VMRect(0, 0, 2, 2), 0xFF000000u);
    LayerObjectDraw* two = AddDrawing(VMRect(0, 0, 2, 2), 0xFF000000u);
    EXPECT_EQ(1, doc().NextFreeSubLayerGroup(0));
    one->groupId = 1;
    two->groupId = 3;
    // With 1 and 3 taken the answer is the gap at 2, not the highest number plus one.
    EXPECT_EQ(2, doc().NextFreeSubLayerGroup(0));
    two->groupId = 2;
    EXPECT_EQ(3, doc().NextFreeSubLayerGroup(0));
    // The order does not matter: 2 before 1.
    one->groupId = 2;
    two->groupId = 1;
    // A single pass that raises its candidate on a match would fail here: 1 passes the 2, meets
    // the 1, and ends at 2, which is taken.
    EXPECT_EQ(3, doc().NextFreeSubLayerGroup(0));
    AddLayer(-1, "下");
    // A layer without sub-layers has no number in use, so it gives 1 and not an error.
    EXPECT_EQ(1, doc().NextFreeSubLayerGroup(1));
}

// The tools on a path layer whose current sub-layer is a drawing: the bar's
// brush draws into that sub-layer (not into the path layer's own pixels,
// which are rebuilt from the sub-layers), with one undo step.
TEST_F(DocumentSubLayers, TheBrushDrawsIntoTheCurrentRasterSubLayer)
{
    MakePathCanvas();
    AddPath({TQVector2(4, 6), TQVector2(44, 6)}, false);
    LayerObjectDraw* drawing = AddDrawing(VMRect(0, 0, 4, 4), 0xFF00FF00u);
    ASSERT_EQ(0, doc().RenderSubLayers(0, true, false));
    ASSERT_EQ(0, doc().SelectSubLayer(0, 1, false, false, true, false, true));
    ProcessThread worker;
    ASSERT_TRUE(worker.Create());
    shell.worker = &worker;
    shell.tool = kToolBrush;
    shell.activeColor = 0xFF0000FFu;
    const int32_t steps = Steps();
    // The stroke runs from x = 30 to 38 at y = 20. Its middle, (34, 20), is clear of the path at y
    // = 6 and of the drawing's first 4 x 4 square, so only the brush can colour it.
    TabletStatus press = At(30, 20), move = At(34, 20), release = At(38, 20);
    doc().BeginTool(press, kDragMouse, -1, false);
    EXPECT_NE(kToolIdle, doc().toolInProgress) << "the brush starts";
    doc().DragTool(move);
    doc().EndTool(release);
    // The worker is a local object, so the shell must drop its pointer before the test's scope
    // ends.
    shell.worker = nullptr;
    EXPECT_EQ(kToolIdle, doc().toolInProgress);
    EXPECT_EQ(steps + 1, Steps());
    EXPECT_EQ(0xFF0000FFu, PixelOf(drawing, 34, 20)) << "into the drawing";
    EXPECT_EQ(0u, PixelOf(PathAt(0, 0), 34, 20) >> 24) << "not into the path";
    EXPECT_EQ(0xFF0000FFu, PixelOf(PathLayer(0), 34, 20)) << "the layer shows it";
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(0u, PixelOf(drawing, 34, 20) >> 24);
    // The layer's pixels are composited from its sub-layers, so undo has to rebuild them as well
    // as restore the drawing.
    EXPECT_EQ(0u, PixelOf(PathLayer(0), 34, 20) >> 24);
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(0xFF0000FFu, PixelOf(drawing, 34, 20));
}
