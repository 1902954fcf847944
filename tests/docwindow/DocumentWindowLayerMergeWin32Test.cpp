// Merging layers: merge down, visible, all and group, the clipping groups
// kept, the names chosen, path layers keeping their paths; every merge
// undone (the very same layers back, the old current layer current) and
// redone.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LayerTestSupportWin32.h"
#include "docwindow/DocumentHistoryCommand.h"

using layertest::Capture;
using layertest::CaptureLayer;
using layertest::Difference;
using layertest::DocumentState;
using layertest::FakePathLayer;
using layertest::LayerDocument;
using layertest::NameOf;

namespace {

// Merges layers in pairs, by visibility, all together and by group, and checks the pixels, names,
// flags and list that result. MergeLayerDown takes the lower index first and then the upper;
// MergeLayers takes a visible-only flag and a group number, where 0 means no group. Tests paint
// separate areas in plain colours, so a single pixel tells which layer reached the result. A merge
// is then undone and redone against captures; undo must restore the very same layer objects, while
// redo is held only to the same contents.
const uint32_t kRed = 0xFFFF0000u;
const uint32_t kGreen = 0xFF00FF00u;
const uint32_t kBlue = 0xFF0000FFu;

class LayerMerge : public LayerDocument {
protected:
    // Reads the layer's own pixel, not the composite, so clipping and transparency baked in by a
    // merge can be seen. Alpha is the top byte, so a result shifted right by 24 is 0 where the
    // layer is transparent.
    uint32_t LayerPixel(int32_t index, int32_t x, int32_t y)
    {
        return Color64ToArgb32(*Raster(index)->PixelAtXY(x, y));
    }
    // Merge, then undo (the same layers back) and redo (the merged look).
    void ExpectUndoRedo(const DocumentState& before)
    {
        // Must run right after the merge, with that merge as the last step, and leaves the
        // document merged.
        const DocumentState after = Capture(doc());
        ASSERT_TRUE(doc().Undo());
        EXPECT_EQ("", Difference(before, Capture(doc()), true)) << "after undo";
        ASSERT_TRUE(doc().Redo(false));
        EXPECT_EQ("", Difference(after, Capture(doc()))) << "after redo";
    }
};

TEST_F(LayerMerge, HiddenUpperLayerKeepsItsPixelsAndTheResultIsShown)
{
    MakeLayers(10, 10, {"upper", "lower"});
    ASSERT_TRUE(Paint(Raster(0), VMRect(0, 0, 5, 5), kRed));
    ASSERT_TRUE(Paint(Raster(1), VMRect(5, 5, 10, 10), kGreen));
    doc().layers[0]->visible = 0;
    Recomposite();
    const DocumentState before = Capture(doc());
    // A merge down takes the pixels of a hidden upper layer too, and the result follows the
    // visible lower layer. So red appears at 1,1, where the composite did not show it before.
    ASSERT_EQ(0, doc().MergeLayerDown(1, 0, false));
    ASSERT_EQ(1, doc().layers.GetCount());
    EXPECT_EQ(1, doc().layers[0]->visible);
    EXPECT_EQ(kRed, LayerPixel(0, 1, 1));
    EXPECT_EQ(kGreen, LayerPixel(0, 7, 7));
    EXPECT_EQ(kRed, CompositeAt(1, 1));
    EXPECT_EQ(1, Steps());
    ExpectUndoRedo(before);
}

TEST_F(LayerMerge, MaskedLayerOntoItsBaseKeepsTheClippedLook)
{
    MakeLayers(10, 10, {"clipped", "base", "paper"});
    ASSERT_TRUE(Paint(Raster(0), VMRect(0, 0, 10, 10), kRed));
    // The base covers only 2 to 6, so red shows there and the paper shows elsewhere. After the
    // merge, 8,8 must be transparent in the layer itself.
    ASSERT_TRUE(Paint(Raster(1), VMRect(2, 2, 6, 6), kGreen));
    ASSERT_TRUE(Paint(Raster(2), VMRect(0, 0, 10, 10), kBlue));
    doc().layers[0]->maskWithBelow = 1;
    Recomposite();
    const DocumentState before = Capture(doc());
    ASSERT_EQ(0, doc().MergeLayerDown(1, 0, false));
    ASSERT_EQ(2, doc().layers.GetCount());
    EXPECT_EQ(0, doc().currentLayer);
    EXPECT_EQ(0, doc().layers[0]->maskWithBelow) << "the lower layer's flag";
    // The clip is now part of the pixels, so the result needs no mask flag to look the same over
    // the paper.
    EXPECT_EQ(before.composite, Capture(doc()).composite);
    EXPECT_EQ(0u, LayerPixel(0, 8, 8) >> 24) << "clipped away outside the base";
    ExpectUndoRedo(before);
}

TEST_F(LayerMerge, TheBaseBelowStillClipsAMaskedLowerLayer)
{
    MakeLayers(10, 10, {"above", "masked", "base"});
    ASSERT_TRUE(Paint(Raster(0), VMRect(0, 0, 2, 2), kBlue));
    ASSERT_TRUE(Paint(Raster(1), VMRect(0, 0, 10, 10), kRed));
    // The base covers 4 to 8 and is not part of the merge, yet it must clip the red layer first:
    // 5,5 stays red and 9,9 becomes transparent.
    ASSERT_TRUE(Paint(Raster(2), VMRect(4, 4, 8, 8), kGreen));
    doc().layers[1]->maskWithBelow = 1;
    Recomposite();
    const DocumentState before = Capture(doc());
    ASSERT_EQ(0, doc().MergeLayerDown(1, 0, false));
    EXPECT_EQ(kRed, LayerPixel(0, 5, 5)) << "inside the base";
    EXPECT_EQ(0u, LayerPixel(0, 9, 9) >> 24) << "outside the base the masked layer is clipped";
    // The clip applies to the masked layer alone: blue at 0,0 lies outside the base and still
    // reaches the merged pixels.
    EXPECT_EQ(kBlue, LayerPixel(0, 0, 0)) << "the layer above is not masked";
    EXPECT_EQ(1, doc().layers[0]->maskWithBelow);
    ExpectUndoRedo(before);
}

TEST_F(LayerMerge, NamesPreferWhatTheUserGave)
{
    struct Case {
        const char* upper;
        const char* lower;
        const char* expected;
    };
    // The lower name wins unless it is a numbered automatic one and the upper is not. Two
    // automatic names or two given ones both end with the lower.
    const Case cases[] = {
        {"レイヤーA", "描画レイヤー3", "レイヤーA"},
        {"描画レイヤー5", "背景", "背景"},
        {"描画レイヤー5", "描画レイヤー3", "描画レイヤー3"},
        {"上", "下", "下"},
    };
    for (const Case& c : cases) {
        MakeLayers(4, 4, {c.upper, c.lower});
        ASSERT_EQ(0, doc().MergeLayerDown(1, 0, false));
        EXPECT_EQ(std::string(c.expected), NameOf(doc().layers[0])) << c.upper << " onto " << c.lower;
    }
}

TEST_F(LayerMerge, MergeDownOfLayersApartIsUndoneExactly)
{
    MakeLayers(6, 6, {"a", "b", "c", "d"});
    // Layer i gets column i only, so each column shows whether its layer was merged.
    for (int32_t i = 0; i < 4; ++i) ASSERT_TRUE(Paint(Raster(i), VMRect(i, 0, i + 1, 6), kRed));
    doc().currentLayer = 3;
    Recomposite();
    const DocumentState before = Capture(doc());
    // Merges c into a across b, which stays in the list. The result at index 0 holds columns 0 and
    // 2, and undo must put a and c back on both sides of b, with d current at 3.
    ASSERT_EQ(0, doc().MergeLayerDown(2, 0, false));
    ASSERT_EQ(3, doc().layers.GetCount());
    EXPECT_EQ(kRed, LayerPixel(0, 0, 0));
    EXPECT_EQ(kRed, LayerPixel(0, 2, 0));
    ExpectUndoRedo(before);
}

TEST_F(LayerMerge, MergeDownEdges)
{
    MakeLayers(4, 4, {"a", "b"});
    EXPECT_EQ(-1, doc().MergeLayerDown(0, 0, false));
    EXPECT_EQ(-1, doc().MergeLayerDown(0, 1, false)) << "upper must be above lower";
    EXPECT_EQ(-1, doc().MergeLayerDown(2, 1, false));
    doc().currentLayer = 1;
    // -1 takes the current layer, 1, as the upper one. The lower would then be 2, which is past
    // the end of a list of two.
    EXPECT_EQ(-1, doc().MergeLayerDown(2, -1, false)) << "the bottom layer has none below";
    EXPECT_EQ(0, Steps());
}

TEST_F(LayerMerge, MergeAllDropsHiddenLayers)
{
    MakeLayers(8, 8, {"a", "b", "c"});
    ASSERT_TRUE(Paint(Raster(0), VMRect(0, 0, 2, 2), kRed));
    ASSERT_TRUE(Paint(Raster(1), VMRect(2, 2, 4, 4), kGreen));
    ASSERT_TRUE(Paint(Raster(2), VMRect(4, 4, 6, 6), kBlue));
    doc().layers[1]->visible = 0;
    doc().currentLayer = 1;
    Recomposite();
    const DocumentState before = Capture(doc());
    // Merging all removes the hidden b although it is the current layer, and its pixels do not
    // enter the result. The name comes from the bottom layer c.
    ASSERT_EQ(0, doc().MergeLayers(false, 0, false));
    ASSERT_EQ(1, doc().layers.GetCount());
    EXPECT_EQ(0, doc().currentLayer);
    EXPECT_EQ("c", NameOf(doc().layers[0]));
    EXPECT_EQ(kRed, LayerPixel(0, 0, 0));
    EXPECT_EQ(0u, LayerPixel(0, 2, 2) >> 24) << "the hidden layer's pixels are gone";
    EXPECT_EQ(kBlue, LayerPixel(0, 4, 4));
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ("", Difference(before, Capture(doc()), true)) << "every layer back, b current again";
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(1, doc().layers.GetCount());
}

TEST_F(LayerMerge, MergeVisibleKeepsTheHiddenLayer)
{
    MakeLayers(8, 8, {"a", "b", "c"});
    ASSERT_TRUE(Paint(Raster(0), VMRect(0, 0, 2, 2), kRed));
    ASSERT_TRUE(Paint(Raster(1), VMRect(2, 2, 4, 4), kGreen));
    ASSERT_TRUE(Paint(Raster(2), VMRect(4, 4, 6, 6), kBlue));
    doc().layers[1]->visible = 0;
    Recomposite();
    const DocumentState before = Capture(doc());
    // Only a and c are merged, and the result takes the place of c. With a gone, b moves to 0 and
    // the merged layer is at 1 and current.
    ASSERT_EQ(0, doc().MergeLayers(true, 0, false));
    ASSERT_EQ(2, doc().layers.GetCount());
    EXPECT_EQ("b", NameOf(doc().layers[0]));
    EXPECT_EQ(1, doc().currentLayer);
    EXPECT_EQ(kRed, LayerPixel(1, 0, 0));
    EXPECT_EQ(kBlue, LayerPixel(1, 4, 4));
    EXPECT_EQ(before.composite, Capture(doc()).composite);
    ExpectUndoRedo(before);
}

TEST_F(LayerMerge, MergeOnAnOpaqueCanvasCompositesOverTransparency)
{
    MakeLayers(8, 8, {"a", "b"}, false);
    ASSERT_TRUE(Paint(Raster(0), VMRect(0, 0, 2, 2), kRed));
    ASSERT_TRUE(Paint(Raster(1), VMRect(2, 2, 4, 4), kGreen));
    Recomposite();
    const DocumentState before = Capture(doc());
    ASSERT_EQ(0, doc().MergeLayers(false, 0, false));
    // Neither layer painted 6,6, so the merged layer stays transparent there and the canvas goes
    // on showing through, which keeps the composite equal.
    EXPECT_EQ(0u, LayerPixel(0, 6, 6) >> 24) << "the canvas colour is not merged in";
    EXPECT_EQ(before.composite, Capture(doc()).composite);
    ExpectUndoRedo(before);
}

TEST_F(LayerMerge, GroupMerges)
{
    MakeLayers(8, 8, {"a", "b", "c", "d"});
    ASSERT_TRUE(Paint(Raster(0), VMRect(0, 0, 2, 2), kRed));
    ASSERT_TRUE(Paint(Raster(2), VMRect(2, 2, 4, 4), kGreen));
    Raster(0)->groupId = 3;
    Raster(2)->groupId = 3;
    Recomposite();
    DocumentState before = Capture(doc());
    // The members a and c are not neighbours. The result takes the place of c, the lower one, so
    // b, c, d remain and c is at index 1 with the group number kept.
    ASSERT_EQ(0, doc().MergeLayers(false, 3, false));
    ASSERT_EQ(3, doc().layers.GetCount());
    EXPECT_EQ((std::vector<std::string>{"b", "c", "d"}),
              (std::vector<std::string>{NameOf(doc().layers[0]), NameOf(doc().layers[1]), NameOf(doc().layers[2])}));
    EXPECT_EQ(3, Raster(1)->groupId) << "the bottom member's group";
    EXPECT_EQ(kRed, LayerPixel(1, 0, 0));
    ExpectUndoRedo(before);
    // ExpectUndoRedo left the merge applied; this brings the four layers back so that indexes 0
    // and 2 are the members again.
    doc().Undo();

    // Hidden members merge into an empty layer.
    doc().layers[0]->visible = 0;
    doc().layers[2]->visible = 0;
    Recomposite();
    ASSERT_EQ(0, doc().MergeLayers(false, 3, false));
    // Hidden members add no pixels, but the merge still succeeds and leaves a layer without
    // blocks. A group number that no layer carries is refused instead.
    EXPECT_EQ(0, Raster(1)->GetBlockCount());
    EXPECT_EQ(-1, doc().MergeLayers(false, 7, false)) << "no members";
}

TEST_F(LayerMerge, AMergeThatCannotGetItsPixelsChangesNothing)
{
    MakeLayers(64, 64, {"a", "b"});
    ASSERT_TRUE(Paint(Raster(0), VMRect(0, 0, 64, 64), kRed));
    ASSERT_TRUE(Paint(Raster(1), VMRect(0, 0, 64, 64), kGreen));
    Recomposite();
    const DocumentState before = Capture(doc());
    // Leaves 1024 bytes to spare, too few for the 4096 pixels of a merged layer. Both kinds of
    // merge must then fail with 2 and leave the same layer objects in the list.
    GetMainHeap()->SetBudget(GetMainHeap()->GetUsedBytes() + 1024);
    EXPECT_EQ(2, doc().MergeLayerDown(1, 0, false));
    EXPECT_EQ(2, doc().MergeLayers(false, 0, false));
    GetMainHeap()->SetBudget(0);
    EXPECT_EQ("", Difference(before, Capture(doc()), true));
    EXPECT_EQ(0, Steps());
}

TEST_F(LayerMerge, PathLayersKeepTheirPaths)
{
    MakeLayers(8, 8, {"bottom"});
    FakePathLayer* upper = new FakePathLayer(document.get(), "パスレイヤー1", 8, 8);
    FakePathLayer* lower = new FakePathLayer(document.get(), "路", 8, 8);
    const char* upperSubs[] = {"u1", "u2"};
    for (int32_t k = 0; k < 2; ++k)
        ASSERT_EQ(k, upper->InsertSubLayer(k, new LayerObjectDraw(document.get(), upperSubs[k], 8, 8)));
    ASSERT_EQ(0, lower->InsertSubLayer(0, new LayerObjectDraw(document.get(), "l1", 8, 8)));
    // The layers go straight into the array below and not through InsertLayer, so the test takes
    // these references itself and does not release them.
    upper->Acquire();
    lower->Acquire();
    // Each goes in at 0, so the lower one must come first: the list ends as upper, lower, bottom.
    doc().layers.InsertAt(0, lower);
    doc().layers.InsertAt(0, upper);
    doc().currentLayer = 0;
    Recomposite();
    const DocumentState before = Capture(doc());
    ASSERT_EQ(0, doc().MergeLayerDown(1, 0, false));
    ASSERT_EQ(2, doc().layers.GetCount());
    EXPECT_TRUE(doc().layers[0]->IsPathLayer(false));
    EXPECT_EQ("路", NameOf(doc().layers[0]));
    // The paths of the upper layer come before those of the lower, which keeps their order from
    // top to bottom.
    EXPECT_EQ((std::vector<std::string>{"u1", "u2", "l1"}), CaptureLayer(doc(), doc().layers[0]).subLayerNames);
    EXPECT_EQ(0, doc().currentLayer);
    ExpectUndoRedo(before);

    // Merge all of them when every member is a path layer.
    ASSERT_TRUE(doc().Undo());
    // Hides the raster layer so that only the two path layers take part in the visible merge; it
    // stays in the list as the second layer. The capture comes after this change, because undo
    // must return to the hidden state.
    doc().layers[2]->visible = 0;
    const DocumentState shown = Capture(doc());
    ASSERT_EQ(0, doc().MergeLayers(true, 0, false));
    ASSERT_EQ(2, doc().layers.GetCount());
    EXPECT_EQ((std::vector<std::string>{"u1", "u2", "l1"}), CaptureLayer(doc(), doc().layers[0]).subLayerNames);
    ExpectUndoRedo(shown);
}

} // namespace
