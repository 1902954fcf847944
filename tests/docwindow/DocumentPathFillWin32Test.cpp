// Fill regions on a path layer: a click inside a closed path adds a filled
// copy of its outline just below it as one undo step; a click on a path
// selects it instead; the fill-all form makes every face; the frame's face
// is a rectangle of hidden sides; settings outside their lists do nothing;
// the fill and gradient clicks on the current path set its fill with one
// step, or nothing when it already is so, and a click on another layer's
// path at the same sub-layer index selects that path.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "PathDocumentSupportWin32.h"
#include "docwindow/DocumentHistoryPath.h"
#include "paths/PathFill.h"
#include "tests/docwindow/DocumentToolsSupportWin32.h"

using namespace docwindowtest;

namespace {

class DocumentPathFill : public PathDocumentTest {
protected:
    void SetUp() override
    {
        PathDocumentTest::SetUp();
        MakePathCanvas(100, 80);
        shell.activeColor = 0xFF112233u;
        shell.otherColor = 0xFF445566u;
    }
    int32_t SubLayers() { return PathLayer(0)->GetSubLayerCount(); }
    int32_t Fill(int32_t x, int32_t y, PathFillOptions o, bool all = false, bool alt = false)
    {
        TabletStatus e = At(x, y);
        e.alt = alt;
        return doc().FillPathRegion(e, o, all);
    }
    static PathFillOptions Options(int32_t type = 0, int32_t region = 0, int32_t target = 0, int32_t create = 0)
    {
        PathFillOptions o = {type, region, target, create};
        return o;
    }
    void MakeCurrent(int32_t layer, int32_t sub) { doc().SelectSubLayer(layer, sub, false, true, true, false, true); }
};

const std::vector<TQVector2> kSquare = {TQVector2(20, 20), TQVector2(20, 60), TQVector2(60, 60), TQVector2(60, 20)};

} // namespace

TEST_F(DocumentPathFill, AClickInsideAClosedPathAddsItsFilledOutlineBelowItAsOneStep)
{
    AddPath(kSquare, true);
    const int32_t steps = Steps();
    ASSERT_EQ(0, Fill(40, 40, Options(0, 2)));
    ASSERT_EQ(2, SubLayers());
    EXPECT_EQ(steps + 1, Steps());
    PathObject* fill = PathAt(0, 1);
    ASSERT_NE(nullptr, fill);
    TQString name = fill->GetName();
    ASSERT_TRUE(name.NullTerminate() && name.data);
    EXPECT_EQ(0, strncmp(name.data, "塗りパス", strlen("塗りパス")));
    EXPECT_TRUE(fill->IsClosed());
    EXPECT_EQ(kPathFillSolid, fill->fillKind);
    EXPECT_EQ(2, fill->fillArea);
    EXPECT_EQ(0xFF112233u, fill->fillColor);
    ASSERT_EQ(4, fill->points.GetCount());
    VMRect b;
    fill->GetPathBounds(b);
    EXPECT_EQ(20, b.left);
    EXPECT_EQ(60, b.bottom);
    // Rendered: its inside shows the fill colour.
    EXPECT_EQ(0xFF112233u, PixelOf(fill, 40, 40));

    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(1, SubLayers());
    ASSERT_TRUE(doc().Redo(false));
    ASSERT_EQ(2, SubLayers());
    EXPECT_EQ(kPathFillSolid, PathAt(0, 1)->fillKind);
}

TEST_F(DocumentPathFill, AClickOnAPathSelectsItUnlessAltIsHeld)
{
    AddPath(kSquare, true);
    const int32_t steps = Steps();
    EXPECT_EQ(-1, Fill(20, 40, Options()));
    EXPECT_EQ(0, doc().pathSelection.layer);
    EXPECT_EQ(0, doc().pathSelection.subLayer);
    EXPECT_EQ(kPathPartWhole, doc().pathSelection.part);
    EXPECT_EQ(1, SubLayers());
    EXPECT_EQ(steps, Steps());
    // With Alt the fill goes on.
    EXPECT_EQ(0, Fill(40, 40, Options(), false, true));
    EXPECT_EQ(2, SubLayers());
}

TEST_F(DocumentPathFill, FillAllMakesEveryFaceAndTilesShareOneBrush)
{
    AddPath(kSquare, true);
    AddPath({TQVector2(40, 40), TQVector2(40, 75), TQVector2(90, 75), TQVector2(90, 40)}, true);
    // Two overlapping squares: two L-shapes, the overlap and the frame.
    ASSERT_EQ(0, Fill(0, 0, Options(2, 0, 0, 0), true));
    ASSERT_EQ(6, SubLayers());
    const PathBrushObject* tile = nullptr;
    int32_t tiles = 0;
    for (int32_t i = 0; i < SubLayers(); ++i) {
        PathObject* p = PathAt(0, i);
        if (!p || p->fillKind != kPathFillTile) continue;
        if (!tile) tile = p->GetFillBrush();
        EXPECT_EQ(tile, p->GetFillBrush()) << i;
        ++tiles;
    }
    EXPECT_EQ(4, tiles);
    // One step takes all four out.
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(2, SubLayers());

    // Type -1: outlines without fill; Create 2: no frame face.
    ASSERT_EQ(0, Fill(0, 0, Options(-1, 0, 0, 2), true));
    ASSERT_EQ(5, SubLayers());
    for (int32_t i = 0; i < SubLayers(); ++i) EXPECT_EQ(kPathFillNone, PathAt(0, i)->fillKind) << i;
}

TEST_F(DocumentPathFill, OutsideEveryPathTheFrameRectangleOfHiddenSidesGoesToTheFloor)
{
    AddPath(kSquare, true);
    ASSERT_EQ(0, Fill(5, 5, Options(1)));
    ASSERT_EQ(2, SubLayers());
    PathObject* frame = PathAt(0, 1);
    ASSERT_EQ(4, frame->points.GetCount());
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(frame->points[i].cp.straight) << i;
        EXPECT_TRUE(frame->points[i].cp.hidden) << i;
    }
    EXPECT_EQ(0xFF445566u, frame->fillColor);
}

TEST_F(DocumentPathFill, SettingsOutsideTheirListsDoNothing)
{
    AddPath(kSquare, true);
    const int32_t steps = Steps();
    const PathFillOptions bad[] = {Options(4), Options(-2), Options(0, 6), Options(0, 0, 3), Options(0, 0, 0, -1)};
    for (const PathFillOptions& o : bad) EXPECT_EQ(-1, Fill(40, 40, o));
    EXPECT_EQ(1, SubLayers());
    EXPECT_EQ(steps, Steps());
}

TEST_F(DocumentPathFill, TheFillClickSetsTheCurrentPathsFillOnceWithOneStep)
{
    AddPath(kSquare, true);
    MakeCurrent(0, 0);
    shell.toolBarOptions.pathFillKind = 1;
    shell.toolBarOptions.pathFillArea = 3;
    const int32_t steps = Steps();
    // Beside the path: nothing.
    EXPECT_EQ(-1, doc().ApplyFillToClickedPath(At(90, 70)));
    EXPECT_EQ(steps, Steps());
    // On its outline (the path is not rendered yet, so its inside is not
    // part of it).
    ASSERT_EQ(0, doc().ApplyFillToClickedPath(At(20, 40)));
    PathObject* path = PathAt(0, 0);
    EXPECT_EQ(kPathFillSolid, path->fillKind);
    EXPECT_EQ(3, path->fillArea);
    EXPECT_EQ(0xFF445566u, path->fillColor);
    EXPECT_EQ(steps + 1, Steps());
    // The same again: nothing recorded, the seed kept.
    const int32_t seed = path->fillSeed;
    ASSERT_EQ(0, doc().ApplyFillToClickedPath(At(40, 40)));  // rendered filled now
    EXPECT_EQ(steps + 1, Steps());
    EXPECT_EQ(seed, path->fillSeed);
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(kPathFillNone, PathAt(0, 0)->fillKind);
}

TEST_F(DocumentPathFill, AGradientClickOnAnotherLayersPathSelectsItWithoutChangingAnything)
{
    AddPath(kSquare, true);
    // A second path layer above, its path at the same sub-layer index.
    LayerObjectPath* upper = new LayerObjectPath(document.get(), "パス2", doc().width, doc().height);
    upper->Acquire();
    PathObject* other = NewPath({TQVector2(70, 10), TQVector2(70, 30), TQVector2(95, 30), TQVector2(95, 10)}, true);
    other->Acquire();
    upper->InsertSubLayer(0, other);
    other->Release();
    ASSERT_GE(doc().layers.Add(upper), 0);
    MakeCurrent(0, 0);
    const int32_t steps = Steps();
    doc().dragStart = At(70, 20);
    doc().dragMoveCount = 0;
    EXPECT_EQ(-1, doc().ApplyGradientToClickedPath(At(70, 20)));
    EXPECT_EQ(1, doc().pathSelection.layer);
    EXPECT_EQ(0, doc().pathSelection.subLayer);
    EXPECT_EQ(kPathFillNone, PathAt(0, 0)->fillKind);
    EXPECT_EQ(steps, Steps());

    // A drag across the current path gives it a gradient along the drag.
    doc().dragStart = At(25, 30);
    doc().dragMoveCount = 8;
    ASSERT_EQ(0, doc().ApplyGradientToClickedPath(At(55, 30)));
    PathObject* path = PathAt(0, 0);
    EXPECT_EQ(kPathFillGradient, path->fillKind);
    EXPECT_FLOAT_EQ(25.0f, path->gradientStart.x);
    EXPECT_FLOAT_EQ(55.0f, path->gradientEnd.x);
    EXPECT_EQ(steps + 1, Steps());
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(kPathFillNone, PathAt(0, 0)->fillKind);
}

TEST_F(DocumentPathFill, TheTargetChoosesTheLayersWhosePathsBoundTheRegions)
{
    AddPath(kSquare, true);
    // A second path layer below, its square over the first one's corner.
    LayerObjectPath* lower = new LayerObjectPath(document.get(), "パス2", doc().width, doc().height);
    lower->Acquire();
    PathObject* other = NewPath({TQVector2(40, 40), TQVector2(40, 75), TQVector2(90, 75), TQVector2(90, 40)}, true);
    other->Acquire();
    lower->InsertSubLayer(0, other);
    other->Release();
    ASSERT_GE(doc().layers.Add(lower), 0);
    struct Case {
        int32_t target;
        int32_t left;  // of the region made by a click in the overlap
    } cases[] = {{0, 40}, {1, 20}, {2, 20}};
    for (const Case& c : cases) {
        ASSERT_EQ(0, Fill(50, 50, Options(0, 0, c.target, 0))) << c.target;
        ASSERT_EQ(2, SubLayers()) << c.target;
        VMRect b;
        PathAt(0, 1)->GetPathBounds(b);
        EXPECT_EQ(c.left, b.left) << c.target;
        EXPECT_EQ(60, b.right) << c.target;
        ASSERT_TRUE(doc().Undo());
    }
}
