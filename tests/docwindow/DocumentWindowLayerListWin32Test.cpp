// The layer list and property commands: their edge tables, each command
// undone and redone against the whole layer state (list, names,
// properties, pixels, current index, composite).
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LayerTestSupportWin32.h"
#include "docwindow/DocumentHistoryCommand.h"
#include "document/LayerObjectText.h"

using layertest::Capture;
using layertest::Difference;
using layertest::DocumentState;
using layertest::FakeNow;
using layertest::LayerDocument;
using layertest::NameOf;

namespace {

// Runs the layer list and property commands against a live document and checks the whole captured
// state around them. A test builds its layers, captures the state, runs a command that should
// return 0, and passes the earlier capture to ExpectUndoRedo. Commands that must be refused are
// expected to return -1, or 2 when memory runs out, without recording a step. History and current
// index carry over from command to command within a test, and ExpectUndoRedo leaves the command
// applied, so a test that needs the former list calls Undo once more.
class LayerList : public LayerDocument {
protected:
    // Three layers a (top), b, c with pixels of their own; b current.
    void MakeThree()
    {
        MakeLayers(12, 10, {"a", "b", "c"});
        // Red and green overlap from 2 to 4 and blue covers the whole canvas, so a change of
        // order, opacity or visibility shows in the composite.
        ASSERT_TRUE(Paint(Raster(0), VMRect(0, 0, 4, 4), 0xFFFF0000u));
        ASSERT_TRUE(Paint(Raster(1), VMRect(2, 2, 8, 8), 0x8000FF00u));
        ASSERT_TRUE(Paint(Raster(2), VMRect(0, 0, 12, 10), 0xFF0000FFu));
        // Written directly, not through a command, so the tests can count their steps from zero.
        // Recomposite must follow the painting, or the first capture would hold an outdated
        // composite.
        doc().currentLayer = 1;
        Recomposite();
    }
    // The command's effect, then undo back to before and redo back to after,
    // the same layer objects each time.
    void ExpectUndoRedo(const DocumentState& before)
    {
        // Call this right after the command: the state now becomes the one redo must reach, and
        // Undo takes back whatever step came last. The extra true makes Difference insist on the
        // same layer objects, not just equal contents.
        const DocumentState after = Capture(doc());
        ASSERT_TRUE(doc().Undo());
        EXPECT_EQ("", Difference(before, Capture(doc()), true)) << "after undo";
        ASSERT_TRUE(doc().Redo(false));
        EXPECT_EQ("", Difference(after, Capture(doc()), true)) << "after redo";
    }
    // Index 0 is the top layer, so the names read from top to bottom.
    std::vector<std::string> Names()
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < doc().layers.GetCount(); ++i) out.push_back(NameOf(doc().layers[i]));
        return out;
    }
};

TEST_F(LayerList, AddDrawLayerGoesAboveTheCurrentOne)
{
    MakeThree();
    const DocumentState before = Capture(doc());
    ASSERT_EQ(0, doc().AddDrawLayer());
    EXPECT_EQ((std::vector<std::string>{"a", "描画レイヤー1", "b", "c"}), Names());
    // The index stays 1 but means another layer: the new one went in at b's place and pushed b
    // down to 2.
    EXPECT_EQ(1, doc().currentLayer);
    EXPECT_EQ(1, Steps());
    LayerObject* added = doc().layers[1];
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ("", Difference(before, Capture(doc()), true));
    EXPECT_EQ(1, doc().currentLayer) << "b is current again";
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(added, doc().layers[1]) << "redo inserts the very same layer";
    EXPECT_EQ(1, doc().currentLayer);
    EXPECT_EQ(0, doc().AddDrawLayer());
    // The numbering goes on from the layer that is in the list again after the redo.
    EXPECT_EQ("描画レイヤー2", NameOf(doc().layers[1]));
}

TEST_F(LayerList, DeleteKeepsTheLastLayerAndTheLayerBelowCurrent)
{
    MakeLayers(8, 8, {"only"});
    // Index -1 stands for the current layer. A document must keep one layer, so this is refused.
    EXPECT_EQ(-1, doc().DeleteLayer(-1, false, -1, true));
    EXPECT_EQ(1, doc().layers.GetCount());

    MakeThree();
    doc().currentLayer = 2;
    DocumentState before = Capture(doc());
    ASSERT_EQ(0, doc().DeleteLayer(-1, false, -1, true));
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), Names());
    EXPECT_EQ(1, doc().currentLayer) << "the new bottom layer";
    ExpectUndoRedo(before);
    // ExpectUndoRedo ended with the deletion redone, so one more undo is needed to have three
    // layers again for the next case.
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(2, doc().currentLayer) << "the deleted bottom layer is back and current";

    // The current layer deleted: the one below it becomes current.
    doc().currentLayer = 0;
    before = Capture(doc());
    ASSERT_EQ(0, doc().DeleteLayer(-1, false, -1, true));
    // With a gone from index 0, b slides up into it, and the unchanged index now means b.
    EXPECT_EQ("b", NameOf(doc().layers[doc().currentLayer]));
    ExpectUndoRedo(before);

    EXPECT_EQ(-1, doc().DeleteLayer(5, false, -1, true));
}

TEST_F(LayerList, DeletingAnotherLayerKeepsTheCurrentLayer)
{
    MakeThree();
    doc().currentLayer = 2;
    const DocumentState before = Capture(doc());
    ASSERT_EQ(0, doc().DeleteLayer(0, false, -1, true));
    // Checked by name because the index has to change: c moves from 2 to 1 when a is removed above
    // it.
    EXPECT_EQ("c", NameOf(doc().layers[doc().currentLayer]));
    ExpectUndoRedo(before);
}

TEST_F(LayerList, DuplicateKeepsTheNameAndJoinsOnlyRealGroups)
{
    MakeThree();
    // Only b carries the number 4, so there is no partner and the copy gets 0 in place of it.
    Raster(1)->groupId = 4;
    DocumentState before = Capture(doc());
    ASSERT_EQ(0, doc().DuplicateLayer(1));
    EXPECT_EQ((std::vector<std::string>{"a", "b", "b", "c"}), Names());
    EXPECT_EQ(1, doc().currentLayer);
    EXPECT_EQ(0, Raster(1)->groupId) << "a number of its own forms no group";
    EXPECT_EQ(before.layers[1].pixels, layertest::CaptureLayer(doc(), doc().layers[1]).pixels);
    ExpectUndoRedo(before);
    // Takes the copy away but leaves b in group 4, since that number was set directly before the
    // capture. Giving c the same number then makes a real group of two for the copy to join.
    UndoAll();

    Raster(2)->groupId = 4;
    before = Capture(doc());
    ASSERT_EQ(0, doc().DuplicateLayer(1));
    EXPECT_EQ(4, Raster(1)->groupId) << "a third member of group 4";
    ExpectUndoRedo(before);
}

TEST_F(LayerList, MoveAndItsEdges)
{
    MakeThree();
    doc().currentLayer = 2;
    const DocumentState before = Capture(doc());
    // The destination comes first and the source second: c goes from 2 to 0, and the current index
    // follows it.
    ASSERT_EQ(0, doc().MoveLayer(0, 2, false));
    EXPECT_EQ((std::vector<std::string>{"c", "a", "b"}), Names());
    EXPECT_EQ(0, doc().currentLayer);
    ExpectUndoRedo(before);
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), Names());
    EXPECT_EQ(2, doc().currentLayer);

    // The refused moves are measured against this count because the history already holds the move
    // undone above.
    const int32_t steps = Steps();
    EXPECT_EQ(-1, doc().MoveLayer(-1, 0, false)) << "the top layer up";
    EXPECT_EQ(-1, doc().MoveLayer(3, 2, false)) << "the bottom layer down";
    EXPECT_EQ(-1, doc().MoveLayer(1, 1, false));
    EXPECT_EQ(steps, Steps());
    // The destination is the index the layer ends up at: taking a out leaves b, c, and index 2 is
    // then the end of the list.
    ASSERT_EQ(0, doc().MoveLayer(2, 0, false));
    EXPECT_EQ((std::vector<std::string>{"b", "c", "a"}), Names());
}

TEST_F(LayerList, RenameUpToSixtyBytes)
{
    MakeThree();
    const std::string sixty(60, 'n');
    const std::string sixtyOne(61, 'n');
    // The limit counts bytes without the terminator: 60 pass and 61 are refused, as is a null
    // name, before any step is recorded.
    EXPECT_EQ(-1, doc().RenameLayer(0, sixtyOne.c_str(), false));
    EXPECT_EQ(-1, doc().RenameLayer(0, nullptr, false));
    EXPECT_EQ(0, Steps());
    DocumentState before = Capture(doc());
    ASSERT_EQ(0, doc().RenameLayer(0, sixty.c_str(), false));
    EXPECT_EQ(sixty, NameOf(doc().layers[0]));
    ExpectUndoRedo(before);
    // The same name still makes a step.
    ASSERT_EQ(0, doc().RenameLayer(0, sixty.c_str(), false));
    // The redo in ExpectUndoRedo put the first rename back on the history, so the second one makes
    // two.
    EXPECT_EQ(2, Steps());
}

TEST_F(LayerList, RenameThatCannotKeepItsTextChangesNothing)
{
    MakeThree();
    // A budget equal to the bytes already in use leaves the heap nothing to hand out, so the
    // rename must fail with 2 before it touches the old name.
    GetMainHeap()->SetBudget(GetMainHeap()->GetUsedBytes());
    EXPECT_EQ(2, doc().RenameLayer(0, "new", false));
    GetMainHeap()->SetBudget(0);
    EXPECT_EQ("a", NameOf(doc().layers[0]));
    EXPECT_EQ(0, Steps());
}

TEST_F(LayerList, ReplayedCommandsRecordNoStep)
{
    MakeThree();
    // The true flag marks a replay; in DeleteLayer it is the second argument. The list goes from
    // r, b, c to b, c, r by the move and to c, r by the deletion, so the two property calls act on
    // c.
    EXPECT_EQ(0, doc().RenameLayer(0, "r", true));
    EXPECT_EQ(0, doc().MoveLayer(2, 0, true));
    EXPECT_EQ(0, doc().DeleteLayer(0, true, 0, true));
    EXPECT_EQ(0, doc().SetLayerOpacity(0, 10, true));
    EXPECT_EQ(0, doc().SetLayerVisible(0, 0, true));
    EXPECT_EQ(0, Steps());
    EXPECT_EQ((std::vector<std::string>{"c", "r"}), Names());
}

TEST_F(LayerList, InsertBeyondTheEndIsRefused)
{
    MakeThree();
    LayerObjectDraw* extra = new LayerObjectDraw(document.get(), "x", 12, 10);
    extra->Acquire();
    // Three layers allow insertion at 0 to 3, so 4 is refused and the reference count stays at the
    // caller's 1. Insertion at 3 succeeds and the list adds its own reference, making 2.
    EXPECT_EQ(-1, doc().InsertLayer(4, extra, true));
    EXPECT_EQ(3, doc().layers.GetCount());
    EXPECT_EQ(1, extra->GetRefCount());
    ASSERT_EQ(0, doc().InsertLayer(3, extra, true)) << "at the count: the new bottom layer";
    EXPECT_EQ(3, doc().currentLayer);
    EXPECT_EQ(2, extra->GetRefCount());
    for (int32_t i = 0; i < doc().layers.GetCount(); ++i) EXPECT_NE(nullptr, doc().layers[i]);
    // Gives back only the test's own reference; the list still holds the layer.
    extra->Release();
    EXPECT_EQ(0, Steps());
}

TEST_F(LayerList, NothingWhileADragRuns)
{
    MakeThree();
    const DocumentState before = Capture(doc());
    doc().toolInProgress = kToolBrush;
    EXPECT_EQ(-1, doc().AddDrawLayer());
    EXPECT_EQ(-1, doc().DeleteLayer(0, false, -1, true));
    EXPECT_EQ(-1, doc().DuplicateLayer(0));
    EXPECT_EQ(-1, doc().MoveLayer(0, 1, false));
    EXPECT_EQ(-1, doc().RenameLayer(0, "z", false));
    EXPECT_EQ(-1, doc().SetLayerOpacity(0, 5, false));
    EXPECT_EQ(-1, doc().ToggleOtherLayersVisible(0, nullptr, 0));
    EXPECT_EQ(-1, doc().ToggleLayerGroup(0, -1, -1, false));
    EXPECT_EQ(-1, doc().MergeLayerDown(1, 0, false));
    EXPECT_EQ(-1, doc().MergeLayers(false, 0, false));
    // Returns nothing to check, so the comparison below has to show that the current index is
    // still 1 and not 2.
    doc().SetCurrentLayer(2, false, false, false);
    doc().toolInProgress = kToolIdle;
    EXPECT_EQ("", Difference(before, Capture(doc())));
    EXPECT_EQ(0, Steps());
}

// ---------------------------------------------------------------------------
// Properties

TEST_F(LayerList, EachPropertyUndoneAndRedone)
{
    struct Case {
        const char* name;
        // The property commands share one signature of index, value and replay flag, so a single
        // loop can run them through a member pointer.
        int32_t (DocumentWindow::*command)(int32_t, int32_t, bool);
        int32_t value;
    };
    // Each value must differ from what a new layer has, or the check for a difference after the
    // command would fail. The value -1 toggles: visible goes from 1 to 0.
    const Case cases[] = {
        {"blend mode", &DocumentWindow::SetLayerBlendMode, 1},
        {"opacity", &DocumentWindow::SetLayerOpacity, 30},
        {"visible", &DocumentWindow::SetLayerVisible, 0},
        {"visible toggle", &DocumentWindow::SetLayerVisible, -1},
        {"locked", &DocumentWindow::SetLayerLocked, 1},
        {"mask with below", &DocumentWindow::SetLayerMaskWithBelow, -1},
        {"protect opacity", &DocumentWindow::SetLayerProtectOpacity, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh document for each case starts with an empty history, so exactly one step can be
        // expected.
        document.reset(new DocumentWindow(GetModuleHandleW(nullptr), &shell));
        MakeThree();
        const DocumentState before = Capture(doc());
        ASSERT_EQ(0, (doc().*c.command)(1, c.value, false));
        EXPECT_EQ(1, Steps());
        EXPECT_NE("", Difference(before, Capture(doc())));
        ExpectUndoRedo(before);
    }
}

TEST_F(LayerList, LockingDoesNotRedraw)
{
    MakeThree();
    shell.ClearRecords();
    ASSERT_EQ(0, doc().SetLayerLocked(0, 1, false));
    // A lock does not alter the picture. The visibility change after it proves that refreshes are
    // being recorded at all.
    EXPECT_TRUE(shell.previewRefreshes.empty());
    ASSERT_EQ(0, doc().SetLayerVisible(0, 0, false));
    EXPECT_EQ(1u, shell.previewRefreshes.size());
}

TEST_F(LayerList, OpacitySliderFromHundredToForty)
{
    MakeThree();
    // Six changes, 90 down to 40, each 300 later on the fake clock, must join into one step. Undo
    // therefore returns to 100 and not to 50.
    for (int32_t v = 90; v >= 40; v -= 10) {
        FakeNow() += 300;
        ASSERT_EQ(0, doc().SetLayerOpacity(0, v, false));
    }
    EXPECT_EQ(1, Steps());
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(100, doc().layers[0]->opacity);
}

TEST_F(LayerList, HideOthersThenShowThemAll)
{
    MakeLayers(8, 8, {"A", "B", "C"});
    doc().layers[2]->visible = 0;
    doc().currentLayer = 0;
    Recomposite();
    const DocumentState before = Capture(doc());
    // B is still visible beside the current layer A, so the toggle hides the others. Undo must
    // bring back B but leave C hidden as it was.
    ASSERT_EQ(0, doc().ToggleOtherLayersVisible(-1, nullptr, 0));
    EXPECT_EQ(1, doc().layers[0]->visible);
    EXPECT_EQ(0, doc().layers[1]->visible) << "B hidden";
    EXPECT_EQ(0, doc().layers[2]->visible);
    ExpectUndoRedo(before);
    const DocumentState hidden = Capture(doc());
    // Now no other layer is visible, so the same call shows them all, including C, which was
    // hidden from the start.
    ASSERT_EQ(0, doc().ToggleOtherLayersVisible(-1, nullptr, 0));
    EXPECT_EQ(1, doc().layers[1]->visible);
    EXPECT_EQ(1, doc().layers[2]->visible) << "B and C shown";
    ExpectUndoRedo(hidden);

    // Alone: nothing to change.
    MakeLayers(8, 8, {"only"});
    EXPECT_EQ(-1, doc().ToggleOtherLayersVisible(0, nullptr, 0));
}

TEST_F(LayerList, GroupsFormAndBreakWithOneStepEach)
{
    MakeLayers(8, 8, {"A", "B", "C"});
    doc().currentLayer = 0;
    const DocumentState before = Capture(doc());
    // The current layer A is the partner. Neither is in a group yet, so both get the number 1.
    ASSERT_EQ(0, doc().ToggleLayerGroup(1, -1, -1, false));
    EXPECT_EQ(1, Raster(0)->groupId);
    EXPECT_EQ(1, Raster(1)->groupId);
    EXPECT_EQ(1, Steps()) << "one command, one step, also when the partner joins";
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ("", Difference(before, Capture(doc())));
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(1, Raster(0)->groupId);
    EXPECT_EQ(1, Raster(1)->groupId);

    // B again: it leaves A's group.
    ASSERT_EQ(0, doc().ToggleLayerGroup(1, -1, -1, false));
    EXPECT_EQ(0, Raster(1)->groupId);
    // A keeps its number without a partner, which is why C can join group 1 next.
    EXPECT_EQ(1, Raster(0)->groupId);
    // C joins A's existing group with one step.
    const int32_t steps = Steps();
    ASSERT_EQ(0, doc().ToggleLayerGroup(2, -1, -1, false));
    EXPECT_EQ(1, Raster(2)->groupId);
    EXPECT_EQ(steps + 1, Steps());

    // The current layer itself: out of its group; then nothing to leave.
    ASSERT_EQ(0, doc().ToggleLayerGroup(0, -1, -1, false));
    EXPECT_EQ(0, Raster(0)->groupId);
    // A is already at 0 and is itself the current layer, so there is no partner to group with.
    EXPECT_EQ(-1, doc().ToggleLayerGroup(0, -1, -1, false));
}

TEST_F(LayerList, GroupToggleNeedsRasterLayers)
{
    MakeLayers(8, 8, {"A", "B"});
    doc().currentLayer = 0;
    EXPECT_EQ(-1, doc().ToggleLayerGroup(2, -1, -1, false));
    // The second argument picks a sub-layer; -1 means the layer itself.
    EXPECT_EQ(-1, doc().ToggleLayerGroup(1, 0, -1, false)) << "a raster layer has no sub-layer 0";
}

TEST_F(LayerList, SetCurrentLayerRecordsNothing)
{
    MakeThree();
    doc().SetCurrentLayer(2, true, false, true);
    EXPECT_EQ(2, doc().currentLayer);
    // The list has indexes 0 to 2, so 7 leaves the earlier selection in place.
    doc().SetCurrentLayer(7, true, false, true);
    EXPECT_EQ(2, doc().currentLayer) << "an index beyond the end is ignored";
    EXPECT_EQ(0, Steps());
}

TEST_F(LayerList, BackgroundDocumentsKeepNoStepsAndRefreshNothing)
{
    MakeThree();
    MakeBackground();
    // Clears what building the layers recorded, so the counts below come from the four commands
    // alone.
    shell.ClearRecords();
    ASSERT_EQ(0, doc().AddDrawLayer());
    ASSERT_EQ(0, doc().SetLayerOpacity(0, 20, false));
    ASSERT_EQ(0, doc().MoveLayer(0, 1, false));
    ASSERT_EQ(0, doc().DeleteLayer(0, false, -1, true));
    EXPECT_EQ(0, Steps());
    EXPECT_EQ(0, shell.panelRefreshes);
    EXPECT_TRUE(shell.previewRefreshes.empty());
}

} // namespace
