// The layer commands' shared rules: default names and their numbering,
// layer groups, and the coalescing of repeated property changes into one
// undo step (on the layer clock, which the tests drive).
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LayerTestSupportWin32.h"
#include "docwindow/DocumentHistoryCommand.h"

using layertest::FakeNow;
using layertest::FakePathLayer;
using layertest::LayerDocument;
using layertest::NameOf;

namespace {

// Copies by the stored length and not up to a terminator; a negative length counts as zero.
std::string Text(const TQString& s)
{
    return std::string(s.data ? s.data : "", static_cast<size_t>(s.length > 0 ? s.length : 0));
}

class LayerNaming : public LayerDocument {};

// The kind picks the base name, and the result is that base with one more than the highest number
// found after it. Names with another base are passed over: a text layer 4 beside a drawing layer 9
// gives text layer 5.
TEST_F(LayerNaming, NextNumberAfterTheHighestOfLayersAndSubLayers)
{
    struct Case {
        std::vector<const char*> names;
        const char* subLayer;  // a sub-layer of a path layer, or null
        int32_t kind;
        const char* expected;
    };
    // The rows also fix how a number is read: "+5" counts as 5, while "2a", "-3" and a number too
    // big for 32 bits do not raise the result. After 2147483647 the next number is written as
    // 2147483648 and does not wrap to a negative one. Kinds 12 and -1 have no default name and
    // give an empty one.
    const Case cases[] = {
        {{"描画レイヤー1", "描画レイヤー7", "描画レイヤー"}, nullptr, 0, "描画レイヤー8"},
        {{"描画レイヤー1"}, "描画レイヤー12", 0, "描画レイヤー13"},
        {{"描画レイヤー0", "描画レイヤー", "描画レイヤー2a", "描画"}, nullptr, 0, "描画レイヤー1"},
        {{"描画レイヤー+5"}, nullptr, 0, "描画レイヤー6"},
        {{"描画レイヤー-3"}, nullptr, 0, "描画レイヤー1"},
        {{"描画レイヤー99999999999"}, nullptr, 0, "描画レイヤー1"},
        {{"描画レイヤー2147483647"}, nullptr, 0, "描画レイヤー2147483648"},
        {{"テキストレイヤー4", "描画レイヤー9"}, nullptr, 1, "テキストレイヤー5"},
        {{"x"}, nullptr, 2, "パスレイヤー1"},
        {{"円パス2"}, nullptr, 7, "円パス3"},
        {{"x"}, nullptr, 11, "シーンレイヤー1"},
        {{"x"}, nullptr, 12, ""},
        {{"x"}, nullptr, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // A new document for each row, so that layers of the row before cannot raise the number.
        document.reset(new DocumentWindow(GetModuleHandleW(nullptr), &shell));
        MakeLayers(16, 16, c.names);
        if (c.subLayer) {
            // The path layer's own name has no default base, so only the sub-layer's 12 can lead
            // to the expected 13.
            FakePathLayer* path = new FakePathLayer(document.get(), "path", 16, 16);
            path->Acquire();
            doc().layers.Add(path);
            LayerObjectDraw* sub = new LayerObjectDraw(document.get(), c.subLayer, 16, 16);
            ASSERT_EQ(0, path->InsertSubLayer(0, sub));
        }
        EXPECT_EQ(std::string(c.expected), Text(doc().MakeDefaultLayerName(c.kind)));
    }
}

TEST_F(LayerNaming, DefaultNamesCarryANumberOtherThanZero)
{
    struct Case {
        const char* name;
        bool expected;
    };
    // The name must be a known base followed by a number and nothing else: a trailing space spoils
    // it, as does an unknown base. A negative number passes here, although it does not count when
    // the next name is numbered.
    const Case cases[] = {
        {"描画レイヤー0", false}, {"パスレイヤー", false}, {"円パス3", true},  {"描画レイヤー-2", true},
        {"レイヤーA", false},     {"背景", false},        {"塗りパス10", true}, {"描画レイヤー3 ", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, doc().IsDefaultLayerName(c.name)) << c.name;
    EXPECT_FALSE(doc().IsDefaultLayerName(nullptr));
}

TEST_F(LayerNaming, GroupNumbers)
{
    MakeLayers(8, 8, {"a", "b", "c"});
    EXPECT_EQ(1, doc().NextFreeLayerGroup());
    EXPECT_FALSE(doc().HasLayerGroup(0));
    // The group ids are set directly on the layers, so no command can tidy up a group that has a
    // single member.
    Raster(0)->groupId = 2;
    EXPECT_EQ(1, doc().NextFreeLayerGroup());
    EXPECT_FALSE(doc().HasLayerGroup(2)) << "one member is no group";
    Raster(1)->groupId = 2;
    EXPECT_TRUE(doc().HasLayerGroup(2));
    Raster(2)->groupId = 1;
    // The lowest unused number is wanted, not the highest plus one: with only 2 in use the answer
    // was 1, and with 1 and 2 in use it is 3. A lone member still occupies its number, although
    // HasLayerGroup says no for it.
    EXPECT_EQ(3, doc().NextFreeLayerGroup());
    EXPECT_FALSE(doc().HasLayerGroup(1));

    document.reset(new DocumentWindow(GetModuleHandleW(nullptr), &shell));
    EXPECT_EQ(1, doc().NextFreeLayerGroup()) << "no layers";
}

// ---------------------------------------------------------------------------
// Coalescing

class LayerCoalescing : public LayerDocument {
protected:
    void SetUp() override
    {
        LayerDocument::SetUp();
        // Indices 0 to 3 exist; the refusal test takes 4 as the first index past the end.
        MakeLayers(8, 8, {"a", "b", "c", "d"});
    }
    // Needs at least one step with a redo entry. The cast gives null if that entry is of another
    // type.
    CommandDocumentHistoryProc* NewestRedo()
    {
        return dynamic_cast<CommandDocumentHistoryProc*>(doc().history.steps[0]->redoProcs[0]);
    }
};

TEST_F(LayerCoalescing, ChangesWithinFiveSecondsOfThePushFormOneStep)
{
    ASSERT_EQ(0, doc().SetLayerOpacity(3, 80, false));
    ASSERT_EQ(1, Steps());
    FakeNow() += 3000;
    ASSERT_EQ(0, doc().SetLayerOpacity(3, 60, false));
    EXPECT_EQ(1, Steps()) << "3 s after the push: the same step";
    // The coalesced step must redo to the latest value, 60, and not to the 80 it was pushed with.
    EXPECT_EQ(60, NewestRedo()->b);
    FakeNow() += 3000;  // 6 s after the first push
    ASSERT_EQ(0, doc().SetLayerOpacity(3, 40, false));
    EXPECT_EQ(2, Steps()) << "coalescing does not renew the push time";

    // The first step kept its original old value when 60 was folded in, so two undos go from 40 to
    // 60 and then to 100, without stopping at 80.
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(60, doc().layers[3]->opacity);
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(100, doc().layers[3]->opacity);
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(60, doc().layers[3]->opacity);
}

TEST_F(LayerCoalescing, BackToTheStartLeavesNoStepAndTheModifiedFlag)
{
    ASSERT_FALSE(doc().modified);
    ASSERT_EQ(0, doc().SetLayerOpacity(1, 40, false));
    EXPECT_TRUE(doc().modified);
    FakeNow() += 2000;
    // 100 is the value before the run, so the merged step would change nothing. It is removed, and
    // the modified flag goes back with it.
    ASSERT_EQ(0, doc().SetLayerOpacity(1, 100, false));
    EXPECT_EQ(0, Steps());
    EXPECT_FALSE(doc().modified);

    // Visibility toggled twice within 5 s: no step; 6 s apart: two.
    ASSERT_EQ(0, doc().SetLayerVisible(2, -1, false));
    FakeNow() += 4000;
    ASSERT_EQ(0, doc().SetLayerVisible(2, -1, false));
    EXPECT_EQ(0, Steps());
    // The pair before left no step, so this toggle begins a new run. The next one comes 6 s later
    // and cannot join it.
    ASSERT_EQ(0, doc().SetLayerVisible(2, -1, false));
    FakeNow() += 6000;
    ASSERT_EQ(0, doc().SetLayerVisible(2, -1, false));
    EXPECT_EQ(2, Steps());
}

TEST_F(LayerCoalescing, OnlyTheSamePropertyOfTheSameLayerWithNothingUndone)
{
    ASSERT_EQ(0, doc().SetLayerOpacity(1, 50, false));
    ASSERT_EQ(0, doc().SetLayerOpacity(2, 50, false));
    EXPECT_EQ(2, Steps()) << "another layer";
    ASSERT_EQ(0, doc().SetLayerBlendMode(2, 3, false));
    EXPECT_EQ(3, Steps()) << "another property";
    ASSERT_TRUE(doc().Undo());
    // The count stays at 3 because the undone blend step is dropped as the new one is pushed.
    // Undone() being 0 tells this apart from a change that was merged.
    ASSERT_EQ(0, doc().SetLayerBlendMode(2, 4, false));
    EXPECT_EQ(3, Steps()) << "after an undo: a new step (the undone one is gone)";
    EXPECT_EQ(0, Undone());
    // A step of another kind in between ends the run.
    ASSERT_EQ(0, doc().RenameLayer(2, "x", false));
    // The clock has not moved, so time alone would allow merging with the blend step. The rename
    // between them makes it five steps: the three from before, the rename and this one.
    ASSERT_EQ(0, doc().SetLayerBlendMode(2, 5, false));
    EXPECT_EQ(5, Steps());
}

TEST_F(LayerCoalescing, TheStepASaveMarkedIsNeverCoalescedInto)
{
    // Drag the opacity, save, nudge it again within the coalescing time:
    // the nudge is a change of its own, so the document is modified and the
    // close question is asked.
    ASSERT_EQ(0, doc().SetLayerOpacity(2, 80, false));
    // Stands in for a save: setting the path marks the present state, opacity 80, as the saved
    // one.
    doc().SetFilePath("C:\\a.tq2");
    ASSERT_FALSE(doc().modified);
    FakeNow() += 1000;
    // Merging here would turn the marked step from 80 into 70, and no undo could reach the saved
    // state any more.
    ASSERT_EQ(0, doc().SetLayerOpacity(2, 70, false));
    EXPECT_TRUE(doc().modified);
    EXPECT_EQ(2, Steps());
    // The shell's refusal must make QueryDestroy answer false, and the counter shows that the
    // question was asked exactly once.
    shell.saveAnswer = false;
    EXPECT_FALSE(doc().QueryDestroy());
    EXPECT_EQ(1, shell.saveQuestions);
    // Undo leaves the saved state (80), redo leaves it again (70).
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(80, doc().layers[2]->opacity);
    EXPECT_FALSE(doc().modified);
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(70, doc().layers[2]->opacity);
    EXPECT_TRUE(doc().modified);
    // Back to the saved value within the run: a step of no change, gone,
    // and the document is as saved.
    FakeNow() += 1000;
    ASSERT_EQ(0, doc().SetLayerOpacity(2, 80, false));
    EXPECT_EQ(1, Steps());
    EXPECT_FALSE(doc().modified);
}

TEST_F(LayerCoalescing, MemoryReliefAndALowerLimitKeepEveryRedoOnItsOwnState)
{
    // Add a layer, set its opacity, undo both, relieve: the redo that is
    // left is the added layer's, and it comes back.
    const int32_t before = doc().layers.GetCount();
    ASSERT_EQ(0, doc().AddDrawLayer());
    const int32_t added = doc().currentLayer;
    ASSERT_EQ(before + 1, doc().layers.GetCount());
    ASSERT_EQ(0, doc().SetLayerOpacity(added, 30, false));
    ASSERT_EQ(2, Steps());
    UndoAll();
    ASSERT_EQ(before, doc().layers.GetCount());
    // Both steps are undone here, so the one to give up is the opacity change, the last that redo
    // would reach. Dropping the add instead would leave a redo for a layer that does not exist.
    doc().HandleBroadcast(kBroadcastDropOldestStep, 0);
    ASSERT_EQ(1, Steps());
    for (int32_t i = 0; i < doc().layers.GetCount(); ++i) EXPECT_EQ(100, doc().layers[i]->opacity) << i;
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(before + 1, doc().layers.GetCount()) << "the added layer comes back";
    // All layers at 100 shows that the redo restored only the add and did not bring the 30 with
    // it.
    for (int32_t i = 0; i < doc().layers.GetCount(); ++i) EXPECT_EQ(100, doc().layers[i]->opacity) << i;

    // The same through a lowered undo limit.
    ASSERT_EQ(0, doc().SetLayerOpacity(doc().currentLayer, 40, false));
    UndoAll();
    ASSERT_EQ(before, doc().layers.GetCount());
    // The limit is changed in the shell first; the broadcast then makes the document cut its
    // history from two steps to one.
    shell.undoLimit = 1;
    doc().HandleBroadcast(kBroadcastUndoLimit, 0);
    ASSERT_EQ(1, Steps());
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_EQ(before + 1, doc().layers.GetCount());
    for (int32_t i = 0; i < doc().layers.GetCount(); ++i) EXPECT_EQ(100, doc().layers[i]->opacity) << i;
}

TEST_F(LayerCoalescing, SameValueAndMissingPropertyRefuseWithoutAStep)
{
    // The first four calls ask for the values a new layer already has: blend mode 0, opacity 100,
    // visible, unlocked. The next two are the first values past the valid ranges.
    EXPECT_EQ(-1, doc().SetLayerBlendMode(0, 0, false));
    EXPECT_EQ(-1, doc().SetLayerOpacity(0, 100, false));
    EXPECT_EQ(-1, doc().SetLayerVisible(0, 1, false));
    EXPECT_EQ(-1, doc().SetLayerLocked(0, 0, false));
    EXPECT_EQ(-1, doc().SetLayerOpacity(0, 101, false));
    EXPECT_EQ(-1, doc().SetLayerBlendMode(0, kLayerBlendModeCount, false));
    EXPECT_EQ(-1, doc().SetLayerOpacity(4, 50, false)) << "no such layer";
    EXPECT_EQ(0, Steps());
}

} // namespace
