// The command undo records: the id-to-call table (operation, arguments in
// order, the replay flag), the objects they hand on, meaningfulness, and
// a failed replay failing its step.
#include <string.h>

#include <vector>

#include <gtest/gtest.h>

#include "LayerTestSupportWin32.h"
#include "docwindow/DocumentHistoryCommand.h"
#include "docwindow/DocumentHistoryPath.h"

using layertest::LayerDocument;
using Op = ReplayOperation;

namespace {

// Checks how stored undo records turn into replay calls, and what happens when those calls run.
// The table tests build each record without a document, have DescribeCommandReplay or
// DescribeRestoreReplay fill a call, and compare operation and arguments with a row through
// ExpectCall. Two further tests look at the objects a record hands to its call and at which
// records count as meaningful. The fixture tests at the end create real layers, apply records
// directly or through the history, and read the result from the layers, the history counters and
// the shell's error list.
struct Row {
    int32_t id;
    int32_t a, b, c;
    Op operation;
    std::vector<int32_t> args;
};

// The id is streamed into each check because the rows share these lines, so a failure would
// otherwise not show which row it came from. A fatal failure in here ends only this helper, and
// the caller's loop goes on with the next row.
void ExpectCall(const Row& row, const CommandReplayCall& call)
{
    EXPECT_EQ(row.operation, call.operation) << row.id;
    // The count has to match before the loop runs, since the loop is bounded by the expected list
    // and would otherwise compare slots the call never filled.
    ASSERT_EQ(static_cast<int32_t>(row.args.size()), call.argCount) << row.id;
    for (size_t i = 0; i < row.args.size(); ++i) EXPECT_EQ(row.args[i], call.args[i]) << row.id << " argument " << i;
}

// One id can lead to different operations, chosen by the stored values. Id 32855 merges whole
// layers when a is -1 and sub-layers when a is a layer index; id 32872 inserts a layer when b is
// -1 and a sub-layer otherwise. Values can also be turned round: 32775 with c = 0 ends its
// arguments in 1, with c = 1 in 0. Ids that occur twice in the table are there to cover both
// branches.
TEST(CommandReplayTable, RedoAndSelfInverseRows)
{
    // a, b, c: the record's stored values; the expected arguments keep the
    // replay flag (1) where the operation takes one.
    const Row rows[] = {
        {110, 2, 0, 0, Op::MoveLayer, {2, 0, 1}},
        {111, 1, 40, 0, Op::SetLayerOpacity, {1, 40, 1}},
        {112, 1, 3, 0, Op::SetLayerBlendMode, {1, 3, 1}},
        {113, 1, 1, 0, Op::SetLayerMaskWithBelow, {1, 1, 1}},
        {114, 1, 0, 0, Op::SetLayerProtectOpacity, {1, 0, 1}},
        {115, 1, 2, 0, Op::SetTextImeData, {1, 2}},
        {116, 1, 2, 0, Op::SetTextRegion, {1, 2, 0}},
        {117, 1, 2, 5, Op::SetTextConverted, {1, 2, 1, 1}},
        {137, 3, 0, 0, Op::SetPathLayerConverted, {3, 1, 0}},
        {141, 1, 1, 0, Op::SetLayerLocked, {1, 1, 1}},
        {142, 1, 2, 7, Op::SetSubLayerBlendMode, {1, 2, 7, 1}},
        {143, 1, 2, 50, Op::SetSubLayerOpacity, {1, 2, 50, 1}},
        {144, 1, 2, 1, Op::SetSubLayerMaskWithBelow, {1, 2, 1, 1}},
        {146, 1, 2, 0, Op::SetPathObjectConverted, {1, 2, 1, 0}},
        {157, 1, 2, 1, Op::SetSubLayerProtectOpacity, {1, 2, 1, 1}},
        {32772, 4, 0, 0, Op::RenameLayer, {4, 1}},
        {32775, 4, 3, 0, Op::DeleteLayer, {4, 1, 3, 1}},
        {32775, 4, 3, 1, Op::DeleteLayer, {4, 1, 3, 0}},
        {32814, 0, 0, 0, Op::SelectAll, {1}},
        {32817, 0, 0, 0, Op::Deselect, {1}},
        {32818, 0, 0, 0, Op::InvertSelection, {1}},
        {32819, 9, 0, 0, Op::BlurSelection, {9, 1}},
        {32832, 1, 2, 0, Op::CutOrCopy, {1, 2, 1, 1}},
        {32835, 2, 0, 0, Op::SetCurrentLayer, {2, 0, 0, 0}},
        {32836, 1, 0, 0, Op::InsertLayer, {1, 1}},
        {32840, 1, 0, 1, Op::InsertLayer, {1, 0}},
        {32877, 1, 0, 0, Op::InsertLayer, {1, 1}},
        {32895, 1, 0, 0, Op::InsertLayer, {1, 1}},
        {33023, 1, 0, 0, Op::InsertLayer, {1, 1}},
        {33256, 1, 0, 0, Op::InsertLayer, {1, 1}},
        {33259, 1, 0, 0, Op::InsertLayer, {1, 1}},
        {33260, 1, 0, 0, Op::InsertLayer, {1, 1}},
        {32855, -1, 3, 2, Op::MergeLayerDown, {3, 2, 1}},
        {32855, 1, 3, 2, Op::MergeSubLayerDown, {1, 3, 2, 1}},
        {32858, 1, 0, 0, Op::SetLayerVisible, {1, 0, 1}},
        {32864, 1, 7, 0, Op::ToggleOtherLayersVisible, {1, 1}},
        {32867, -1, 1, 4, Op::MergeLayers, {1, 4, 1}},
        {32867, 2, 0, 0, Op::MergeSubLayers, {2, 0, 0, 1}},
        {32872, 2, -1, 0, Op::InsertLayer, {2, 1}},
        {32872, 2, 3, 0, Op::InsertSubLayer, {2, 3, 1}},
        {32874, 1, 2, 2, Op::SelectByOpacity, {1, 2, 1, 2}},
        {32881, 1, 2, 1, Op::EraseSelection, {1, 2, 1, 1}},
        {32899, 1, 2, 0, Op::RevertToTextLayer, {1, 2, 1}},
        {32900, 1, 2, 0, Op::RevertTextTransform, {1, 2, 1}},
        {32901, 1, 2, 0, Op::RevertTextPositions, {1, 2, 1}},
        {32970, 1, 2, 1, Op::SetTextConverted, {1, 2, 1, 1}},
        {33000, 1, -1, 3, Op::ToggleLayerGroup, {1, -1, 3, 1}},
        {33012, 4, 0, 0, Op::ShrinkSelection, {4, 1}},
        {33014, 4, 0, 0, Op::ExpandSelection, {4, 1}},
        {33024, 1, 1, 0, Op::SetPathLayerConverted, {1, 1, 1}},
        {33025, 1, 0, 0, Op::RevertToPathLayer, {1, 1}},
        {33090, static_cast<int32_t>(0xFF102030u), 1, 0, Op::SetCanvasColor,
         {static_cast<int32_t>(0xFF102030u), 1, 1}},
        {33214, 1, 2, 0, Op::RenameSubLayer, {1, 2, 1}},
        {33228, 1, 2, 1, Op::SetPathObjectConverted, {1, 2, 1, 1}},
        {33229, 1, 2, 0, Op::RevertToPathData, {1, 2, 1}},
        {33231, 1, 2, 3, Op::MergeSubLayerDown, {1, 2, 3, 1}},
        {33247, 1, 0, 0, Op::DiscardSubLayers, {1, 1}},
    };
    for (const Row& row : rows) {
        CommandDocumentHistoryProc record(nullptr, row.id, row.a, row.b, row.c);
        CommandReplayCall call;
        // A row that yields no call ends the whole test, because comparing a call that was not
        // described would say nothing.
        ASSERT_TRUE(DescribeCommandReplay(record, call)) << row.id;
        ExpectCall(row, call);
        EXPECT_EQ(row.id != 32835, call.showsError) << row.id << ": only the current-layer change hides its result";
    }
    // This id is in neither table. Describing it returns false, the same case that
    // NothingToDoCountsAsDone later runs through a real redo.
    CommandDocumentHistoryProc unknown(nullptr, 4242, 0);
    CommandReplayCall call;
    EXPECT_FALSE(DescribeCommandReplay(unknown, call));
}

// For the merge ids 32855 and 32867 the sign of b picks the direction: a negative b is a
// complemented index and means delete, a non-negative one means insert. With b = ~2, which is -3,
// the delete gets ~(-3) = 2 as its third argument. The complement rather than a minus sign lets
// index 0 take part, as ~0 is -1 and still negative.
TEST(CommandReplayTable, RestoreRows)
{
    const Row rows[] = {
        {115, 1, 2, 0, Op::SetTextImeData, {1, 2}},
        {116, 1, 2, 0, Op::SetTextRegion, {1, 2, 0}},
        {117, 1, 2, 1, Op::SetTextConverted, {1, 2, 0, 1}},
        {137, 1, 1, 0, Op::SetPathLayerConverted, {1, 0, 1}},
        {146, 1, 2, 0, Op::SetPathObjectConverted, {1, 2, 0, 0}},
        {32775, 3, 0, 0, Op::InsertLayer, {3, 1}},
        {32836, 1, 2, 0, Op::DeleteLayer, {1, 1, 2, 1}},
        {32840, 1, 0, 0, Op::DeleteLayer, {1, 1, 0, 1}},
        {32877, 1, 0, 0, Op::DeleteLayer, {1, 1, 0, 1}},
        {32895, 1, 0, 0, Op::DeleteLayer, {1, 1, 0, 1}},
        {33023, 1, 0, 0, Op::DeleteLayer, {1, 1, 0, 1}},
        {33256, 1, 0, 0, Op::DeleteLayer, {1, 1, 0, 1}},
        {32855, -1, ~2, 3, Op::DeleteLayer, {3, 1, 2, 1}},
        {32855, -1, 1, 0, Op::InsertLayer, {1, 1}},
        {32855, 2, ~1, 4, Op::DeleteSubLayer, {2, 4, 1}},
        {32855, 2, 1, 0, Op::InsertSubLayer, {2, 1, 1}},
        {32867, -1, ~0, 5, Op::DeleteLayer, {5, 1, 0, 1}},
        {32867, -1, 4, 0, Op::InsertLayer, {4, 1}},
        {32872, 2, -1, 1, Op::DeleteLayer, {2, 1, 1, 1}},
        {32872, 2, 3, 1, Op::DeleteSubLayer, {2, 3, 1}},
        {32900, 1, 2, 0, Op::SetTextRegion, {1, 2, 1}},
        {32901, 1, 2, 0, Op::RestoreTextPositions, {1, 2}},
        {33231, 1, 2, 0, Op::InsertSubLayer, {1, 2, 1}},
    };
    for (const Row& row : rows) {
        RestoreCommandDocumentHistoryProc record(nullptr, row.id, row.a, row.b, row.c);
        CommandReplayCall call;
        ASSERT_TRUE(DescribeRestoreReplay(record, call)) << row.id;
        ExpectCall(row, call);
    }
    // The sub-layer removals select a sub-layer when there is nothing to
    // remove.
    RestoreCommandDocumentHistoryProc merge(nullptr, 32855, 2, ~1, 4);
    CommandReplayCall call;
    ASSERT_TRUE(DescribeRestoreReplay(merge, call));
    // The fallback carries its own operation and arguments beside the main ones. Here b = ~1 is
    // decoded to 1 for the fallback, while the deletion itself uses c = 4.
    EXPECT_EQ(Op::SelectSubLayer, call.fallback);
    EXPECT_EQ(2, call.fallbackArgs[0]);
    EXPECT_EQ(1, call.fallbackArgs[1]);
    RestoreCommandDocumentHistoryProc import(nullptr, 32872, 2, 3, 6);
    ASSERT_TRUE(DescribeRestoreReplay(import, call));
    EXPECT_EQ(Op::SelectSubLayer, call.fallback);
    // For this id the index comes straight from c, with no complement. The call object is reused
    // from the merge above, so this also shows that describing a record replaces an earlier
    // fallback.
    EXPECT_EQ(6, call.fallbackArgs[1]);
    // Only undo rows exist: a property id does nothing.
    RestoreCommandDocumentHistoryProc property(nullptr, 111, 1, 50);
    // The same id is valid in a CommandDocumentHistoryProc, where it sets the layer opacity, so an
    // id has to be checked against the table of its own record type.
    EXPECT_FALSE(DescribeRestoreReplay(property, call));
}

TEST(CommandReplayTable, ObjectsAndDataGoToTheCall)
{
    LayerObjectDraw* layer = new LayerObjectDraw(nullptr, "x", 4, 4);
    CommandDocumentHistoryProc add(nullptr, 32836, 0);
    add.SetLayer(layer);
    // A count of 1 means the record holds the only reference, so the test has nothing to release
    // itself.
    EXPECT_EQ(1, layer->GetRefCount());
    CommandReplayCall call;
    ASSERT_TRUE(DescribeCommandReplay(add, call));
    EXPECT_EQ(layer, call.layer);

    CommandDocumentHistoryProc rename(nullptr, 32772, 0);
    ASSERT_TRUE(rename.SetText("新しい名前"));
    // The size is in bytes and includes the terminator. Encoded as UTF-8, the five characters take
    // three bytes each, giving 15 + 1 = 16.
    EXPECT_EQ(static_cast<int32_t>(strlen("新しい名前") + 1), rename.dataSize);
    ASSERT_TRUE(DescribeCommandReplay(rename, call));
    EXPECT_STREQ("新しい名前", call.text);

    CommandDocumentHistoryProc others(nullptr, 32864, 0, 1);
    ASSERT_GE(others.list.Add(2), 0);
    CommandDocumentHistoryProc shared(nullptr, 32864, 0, 0);
    // The second record never adds an entry itself, so the index 2 read back through its call can
    // only have come from the shared list.
    shared.list.Share(others.list);
    ASSERT_TRUE(DescribeCommandReplay(shared, call));
    ASSERT_NE(nullptr, call.list);
    EXPECT_EQ(1, call.list->GetCount());
    EXPECT_EQ(2, (*call.list)[0]);
}

// Meaningfulness is a consistency check on what a record stores. The cases change one thing at a
// time, such as a size without its data, an empty list or a negative index, next to a sound record
// of the same kind where there is one.
TEST(CommandReplayTable, MeaningfulnessOfTheRecords)
{
    CommandDocumentHistoryProc command(nullptr, 32772, 0);
    EXPECT_TRUE(command.IsMeaningful());
    command.dataSize = 12;
    EXPECT_FALSE(command.IsMeaningful()) << "a data size of 12 without a block";
    // The consistency check has to come before the test for a missing document, otherwise this
    // call would return true like any other record without one.
    EXPECT_FALSE(command.Apply(nullptr, 1)) << "a record without document does nothing; a broken one still fails";
    RestoreCommandDocumentHistoryProc restore(nullptr, 32775, 0);
    restore.dataSize = 1;
    EXPECT_FALSE(restore.IsMeaningful());

    TQArrayObject<int32_t> empty;
    PathCommandHistoryProc path(nullptr, 33107, 1, empty, false, 0);
    EXPECT_FALSE(path.IsMeaningful()) << "an empty index list";
    // The list holds just the index 0, so it is the number of entries that counts and not their
    // values.
    TQArrayObject<int32_t> one;
    ASSERT_GE(one.Add(0), 0);
    PathCommandHistoryProc listed(nullptr, 33107, 1, one, false, 0);
    EXPECT_TRUE(listed.IsMeaningful());
    PathCommandHistoryProc negative(nullptr, 33107, -1, one, false, 0);
    EXPECT_FALSE(negative.IsMeaningful());

    EditSubLayerDocumentHistoryProc edit(nullptr, -1, 0, 0, nullptr, 0, VMRect());
    EXPECT_FALSE(edit.IsMeaningful());
    PathSelectStatusHistoryProc none(nullptr, PathSelectStatus(), 0);
    EXPECT_FALSE(none.IsMeaningful());
}

// ---------------------------------------------------------------------------
// Records applied to a document

class CommandRecords : public LayerDocument {};

// The first record of the step is its undo side and the second its redo side, so Undo runs the one
// that cannot succeed.
TEST_F(CommandRecords, AFailedReplayFailsItsStep)
{
    MakeLayers(8, 8, {"a", "b"});
    // Reverting text positions on a raster layer answers 11.
    TQHistoryData* step = new TQHistoryData(new RestoreCommandDocumentHistoryProc(document.get(), 32901, 0, -1),
                                            new CommandDocumentHistoryProc(document.get(), 110, 1, 0));
    doc().PushHistory(step, true);
    ASSERT_EQ(1, Steps());
    // Creating the layers and pushing the step may have logged something, and the final comparison
    // expects exactly one entry.
    shell.errors.clear();
    EXPECT_FALSE(doc().Undo());
    EXPECT_EQ(0, Undone()) << "the step still counts as done";
    EXPECT_EQ(std::vector<int32_t>{11}, shell.errors);
}

TEST_F(CommandRecords, NothingToDoCountsAsDone)
{
    MakeLayers(8, 8, {"a", "b"});
    // Opacity 100 set to 100: -1, which is no failure; an unknown id.
    TQHistoryData* step = new TQHistoryData(new CommandDocumentHistoryProc(document.get(), 111, 0, 100),
                                            new CommandDocumentHistoryProc(document.get(), 4242, 0));
    doc().PushHistory(step, true);
    shell.errors.clear();
    // Undo runs the opacity record and Redo the unknown id. The undo must succeed first, or there
    // would be no undone step for Redo to take.
    EXPECT_TRUE(doc().Undo());
    EXPECT_TRUE(doc().Redo(false));
    EXPECT_TRUE(shell.errors.empty());
}

TEST_F(CommandRecords, ReplaysRunTheDocumentsOperations)
{
    MakeLayers(8, 8, {"a", "b", "c"});
    CommandDocumentHistoryProc move(document.get(), 110, 0, 2);
    // These records are applied with a null context, so the effect is read from the document
    // itself and not from a reported area.
    ASSERT_TRUE(move.Apply(nullptr, 1));
    EXPECT_EQ("c", layertest::NameOf(doc().layers[0]));
    CommandDocumentHistoryProc rename(document.get(), 32772, 1);
    ASSERT_TRUE(rename.SetText("renamed"));
    ASSERT_TRUE(rename.Apply(nullptr, 1));
    EXPECT_EQ("renamed", layertest::NameOf(doc().layers[1]));
    CommandDocumentHistoryProc current(document.get(), 32835, 2);
    ASSERT_TRUE(current.Apply(nullptr, 1));
    EXPECT_EQ(2, doc().currentLayer);
    // Were a replay to push a step of its own, undoing would change the very history it is walking
    // through. The replay flag in the expected arguments of the tables accompanies these same
    // operations.
    EXPECT_EQ(0, Steps()) << "replays record nothing";
    // Putting a missing layer back does nothing.
    CommandDocumentHistoryProc empty(document.get(), 32836, 0);
    // No SetLayer call was made, so the insertion has no object to insert. It still counts as
    // done, and the count of three shows that no empty entry entered the list.
    EXPECT_TRUE(empty.Apply(nullptr, 1));
    EXPECT_EQ(3, doc().layers.GetCount());
}

} // namespace
