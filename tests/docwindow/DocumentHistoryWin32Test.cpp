// The undo history hookup on a windowless document: push, undo, redo and
// save-mark sequences with the modified flag and the tool-bar states, a
// failed undo or redo among them, the phases, the limit, the roll-back, the
// discard and the redraw of brush strokes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DocumentFixtureWin32.h"
#include "docwindow/DocumentHistoryProc.h"

using docwindowtest::WindowlessDocument;

namespace {

// A record that logs its applies ("name:phase") and can fail, report an
// area, ask for a full recomposite or record a record into the replay
// target.
class Probe : public DocumentHistoryProc {
public:
    Probe(DocumentWindow* document, std::vector<std::string>* log, const char* name)
        : DocumentHistoryProc(document), log_(log), name_(name)
    {
    }
    bool Apply(void* context, int32_t phase) override
    {
        HistoryApplyContext& c = ContextOf(context);
        log_->push_back(name_ + ":" + std::to_string(phase));
        busySeen = owner ? static_cast<docwindowtest::FakeShell*>(owner->shell)->undoBusy : 0;
        if (recordInto && c.replayTarget) {
            Probe* recorded = new Probe(owner, log_, "recorded");
            EXPECT_GE(c.replayTarget->AddUndoProc(recorded, 0), 0);
        }
        if (fail) return false;
        if (!dirty.IsEmpty()) c.dirtyRect.Union(dirty);
        if (all) c.recompositeAll = true;
        if (paint) paint();
        return true;
    }

    bool fail = false;
    bool all = false;
    bool recordInto = false;
    VMRect dirty;
    std::function<void()> paint;
    int32_t busySeen = 0;

private:
    std::vector<std::string>* log_;
    std::string name_;
};

class HistoryHookup : public WindowlessDocument {
protected:
    void SetUp() override
    {
        WindowlessDocument::SetUp();
        ASSERT_TRUE(MakeCanvas(8, 8));
        shell.ClearRecords();
    }
    // A step with one undo and one redo probe.
    TQHistoryData* Step(const char* name, Probe** undo = nullptr, Probe** redo = nullptr)
    {
        Probe* u = new Probe(&doc(), &log, (std::string(name) + "-undo").c_str());
        Probe* r = new Probe(&doc(), &log, (std::string(name) + "-redo").c_str());
        if (undo) *undo = u;
        if (redo) *redo = r;
        return new TQHistoryData(u, r);
    }
    int32_t Count() { return doc().history.steps.GetCount(); }

    std::vector<std::string> log;
};

TEST_F(HistoryHookup, ModifiedFlagFollowsUndoRedoAndTheSavedMark)
{
    // Each row: action, then the modified flag and the Save state after it.
    struct Row {
        const char* action;
        bool modified;
    };
    const std::vector<Row> script = {
        {"push A", true}, {"push B", true}, {"undo", true},  {"undo", false},    {"redo", true},
        {"save", false},  {"undo", true},   {"redo", false}, {"redo", true},     {"push sel", true},
        {"undo", true},   {"undo", false},
    };
    for (const Row& row : script) {
        SCOPED_TRACE(row.action);
        const std::string a = row.action;
        if (a == "push A" || a == "push B") doc().PushHistory(Step(row.action), true);
        if (a == "push sel") doc().PushHistory(Step(row.action), false);  // a selection change
        if (a == "undo") doc().Undo();
        if (a == "redo") doc().Redo(false);
        if (a == "save") doc().SetFilePath("C:\\work\\picture.tq2");
        EXPECT_EQ(row.modified, doc().modified);
        EXPECT_EQ(row.modified ? 1 : 0, shell.LastState(kCommandSave) == -1 ? 0 : shell.LastState(kCommandSave));
    }
    EXPECT_EQ(std::string("picture.tq2"), std::string(doc().title.data, doc().title.length));
}

TEST_F(HistoryHookup, UnsavedNewKeepsSaveEnabledWhenUndoneToTheStart)
{
    doc().unsavedNew = true;
    doc().PushHistory(Step("A"), true);
    doc().Undo();
    EXPECT_FALSE(doc().modified);
    EXPECT_EQ(1, shell.LastState(kCommandSave));
}

TEST_F(HistoryHookup, FailedUndoKeepsTheModifiedFlagAndThePosition)
{
    Probe* undo = nullptr;
    doc().PushHistory(Step("A", &undo), true);
    ASSERT_TRUE(doc().modified);
    undo->fail = true;
    shell.ClearRecords();
    EXPECT_FALSE(doc().Undo());
    // The document still differs from its saved state: closing it asks.
    EXPECT_TRUE(doc().modified);
    EXPECT_EQ(0, doc().history.position);
    EXPECT_EQ(-1, shell.LastState(kCommandSave));
    EXPECT_EQ(1, shell.LastState(kCommandUndo));
    // Once the record works the step undoes.
    undo->fail = false;
    EXPECT_TRUE(doc().Undo());
    EXPECT_FALSE(doc().modified);
}

TEST_F(HistoryHookup, FailedRedoKeepsTheModifiedFlagAndThePosition)
{
    Probe* redo = nullptr;
    doc().PushHistory(Step("A", nullptr, &redo), true);
    ASSERT_TRUE(doc().Undo());
    ASSERT_FALSE(doc().modified);
    redo->fail = true;
    EXPECT_FALSE(doc().Redo(false));
    EXPECT_FALSE(doc().modified);
    EXPECT_EQ(1, doc().history.position);
}

TEST_F(HistoryHookup, UndoWithNothingToUndoResendsTheThreeStates)
{
    EXPECT_FALSE(doc().Undo());
    EXPECT_EQ((std::vector<int32_t>{kCommandUndo, kCommandRedo, kCommandRedraw}), shell.SentCommands());
    EXPECT_EQ(0, shell.LastState(kCommandUndo));
    EXPECT_EQ(0, shell.LastState(kCommandRedo));
}

TEST_F(HistoryHookup, UndoAndRedoDuringADragDoNothingAtAll)
{
    doc().PushHistory(Step("A"), true);
    ASSERT_TRUE(doc().Undo());
    doc().PushHistory(Step("B"), true);
    shell.ClearRecords();
    log.clear();
    doc().toolInProgress = kToolBrush;
    EXPECT_FALSE(doc().Undo());
    EXPECT_FALSE(doc().Redo(false));
    EXPECT_FALSE(doc().Redo(true));
    EXPECT_TRUE(shell.enabled.empty());
    EXPECT_TRUE(log.empty());
    doc().toolInProgress = kToolIdle;
}

TEST_F(HistoryHookup, PushAfterUndosDropsTheUndoneStepsAndDisablesRedo)
{
    doc().PushHistory(Step("A"), true);
    doc().PushHistory(Step("B"), true);
    doc().PushHistory(Step("C"), true);
    doc().Undo();
    doc().Undo();
    EXPECT_EQ(1, shell.LastState(kCommandRedo));
    doc().PushHistory(Step("D"), true);
    EXPECT_EQ(2, Count());
    EXPECT_EQ(0, doc().history.position);
    EXPECT_EQ(0, shell.LastState(kCommandRedo));
    EXPECT_EQ(1, shell.LastState(kCommandUndo));
}

TEST_F(HistoryHookup, AtMostTheUndoLimitIsKept)
{
    shell.undoLimit = 3;
    DocumentWindow small(GetModuleHandleW(nullptr), &shell);
    ASSERT_TRUE(small.InitNewDocument(4, 4, 0xFFFFFFFFu, false, kFirstLayerRaster));
    for (int32_t i = 0; i < 5; ++i) {
        Probe* u = new Probe(&small, &log, ("undo" + std::to_string(i)).c_str());
        small.PushHistory(new TQHistoryData(u, nullptr), true);
        EXPECT_LE(small.history.steps.GetCount(), 3);
    }
    EXPECT_EQ(3, small.history.steps.GetCount());
    // The oldest went: undoing everything reaches undo2 last.
    while (small.Undo()) {
    }
    ASSERT_FALSE(log.empty());
    EXPECT_EQ("undo2:1", log.back());
}

TEST_F(HistoryHookup, RecordsGetTheirPhasesInListOrder)
{
    TQHistoryData* step = new TQHistoryData;
    for (const char* name : {"a", "b", "c"}) ASSERT_GE(step->AddUndoProc(new Probe(&doc(), &log, name), -1), 0);
    doc().PushHistory(step, true);
    EXPECT_TRUE(doc().Undo());
    EXPECT_EQ((std::vector<std::string>{"a:-1", "b:0", "c:1"}), log);
}

TEST_F(HistoryHookup, UndoBusyIsRaisedOnlyWhileTheStepApplies)
{
    Probe* undo = nullptr;
    doc().PushHistory(Step("A", &undo), true);
    doc().Undo();
    EXPECT_EQ(1, undo->busySeen);
    EXPECT_EQ(0, shell.undoBusy);
}

TEST_F(HistoryHookup, StepsOfABackgroundDocumentOrWithoutRecordsAreDropped)
{
    doc().PushHistory(new TQHistoryData, true);
    EXPECT_EQ(0, Count());
    EXPECT_FALSE(doc().modified);
    MakeBackground();
    doc().PushHistory(Step("A"), true);
    EXPECT_EQ(0, Count());
    EXPECT_FALSE(doc().modified);
    doc().PushHistory(nullptr, true);
    EXPECT_EQ(0, Count());
}

TEST_F(HistoryHookup, RecompositeAllRedrawsAndRefreshesTheWholeCanvas)
{
    Probe* undo = nullptr;
    doc().PushHistory(Step("A", &undo), true);
    LayerObjectDraw* layer = Raster(0);
    undo->all = true;
    undo->paint = [layer]() { Paint(layer, VMRect(0, 0, 8, 8), 0xFF00FF00u); };
    shell.ClearRecords();
    EXPECT_TRUE(doc().Undo());
    EXPECT_EQ(0xFF00FF00u, CompositeAt(0, 0));
    EXPECT_EQ(0xFF00FF00u, CompositeAt(7, 7));
    ASSERT_EQ(1u, shell.previewRefreshes.size());
    const VMRect& r = shell.previewRefreshes[0];
    EXPECT_EQ(0, r.left);
    EXPECT_EQ(8, r.right);
    EXPECT_EQ(8, r.bottom);
}

TEST_F(HistoryHookup, OnlyTheReportedAreaIsRecomposited)
{
    Probe* undo = nullptr;
    doc().PushHistory(Step("A", &undo), true);
    LayerObjectDraw* layer = Raster(0);
    undo->dirty = VMRect(2, 2, 4, 4);
    undo->paint = [layer]() { Paint(layer, VMRect(0, 0, 8, 8), 0xFF0000FFu); };
    EXPECT_TRUE(doc().Undo());
    EXPECT_EQ(0xFF0000FFu, CompositeAt(2, 2));
    EXPECT_EQ(0xFF0000FFu, CompositeAt(3, 3));
    EXPECT_EQ(0xFFFFFFFFu, CompositeAt(4, 4));
    EXPECT_EQ(0xFFFFFFFFu, CompositeAt(1, 1));
}

TEST_F(HistoryHookup, RollBackAppliesTheUndoRecordsOnly)
{
    EXPECT_FALSE(doc().RollBackHistoryData(nullptr));
    doc().PushHistory(Step("kept"), true);
    shell.ClearRecords();
    Probe* undo = nullptr;
    TQHistoryData* step = Step("built", &undo);
    EXPECT_TRUE(doc().RollBackHistoryData(step));
    EXPECT_EQ((std::vector<std::string>{"built-undo:1"}), log);
    // Nothing of the history, the flag or the preview changed.
    EXPECT_EQ(1, Count());
    EXPECT_EQ(0, doc().history.position);
    EXPECT_TRUE(doc().modified);
    EXPECT_TRUE(shell.previewRefreshes.empty());
    undo->fail = true;
    EXPECT_FALSE(doc().RollBackHistoryData(step));
    delete step;
}

TEST_F(HistoryHookup, DiscardThroughRestoresTheFlagTheStepRecorded)
{
    doc().SetFilePath("C:\\a.tq2");
    TQHistoryData* first = Step("A");
    doc().PushHistory(first, true);
    doc().PushHistory(Step("B"), true);
    doc().DiscardHistoryThrough(first);
    EXPECT_EQ(0, Count());
    EXPECT_FALSE(doc().modified);
    EXPECT_EQ(0, shell.LastState(kCommandUndo));
    // A step not in the list changes nothing.
    doc().PushHistory(Step("C"), true);
    TQHistoryData stranger;
    stranger.modifiedAfterUndo = false;
    doc().DiscardHistoryThrough(&stranger);
    EXPECT_EQ(1, Count());
    EXPECT_TRUE(doc().modified);
}

// ---------------------------------------------------------------------------
// The redraw of brush strokes

class DocumentRedraw : public HistoryHookup {
protected:
    // A brush step: the replay record (no points: it draws nothing) and an
    // undo probe.
    TQHistoryData* BrushStep(const char* name, Probe** undo = nullptr)
    {
        doc().toolInProgress = kToolBrush;
        DrawBrushDocumentHistoryProc* replay = new DrawBrushDocumentHistoryProc(&doc(), TabletStatus(), nullptr);
        doc().toolInProgress = kToolIdle;
        Probe* u = new Probe(&doc(), &log, (std::string(name) + "-undo").c_str());
        if (undo) *undo = u;
        return new TQHistoryData(u, replay);
    }
};

TEST_F(DocumentRedraw, KeepsTheUndoneBrushStepsAndDropsTheFillAbove)
{
    doc().PushHistory(Step("before"), true);
    doc().PushHistory(BrushStep("b1"), true);
    doc().PushHistory(BrushStep("b2"), true);
    doc().PushHistory(BrushStep("b3"), true);
    doc().PushHistory(Step("fill"), true);
    for (int32_t i = 0; i < 4; ++i) ASSERT_TRUE(doc().Undo());
    ASSERT_TRUE(doc().history.CanRedraw());
    EXPECT_EQ(1, shell.LastState(kCommandRedraw));
    TQHistoryData* b1 = doc().history.steps[3];
    EXPECT_TRUE(doc().Redo(true));
    // b1 is done; b2 and b3 stay undone with their undo records gone; the
    // fill step went.
    EXPECT_EQ(4, Count());
    EXPECT_EQ(2, doc().history.position);
    EXPECT_EQ(b1, doc().history.steps[2]);
    EXPECT_EQ(0, doc().history.steps[0]->undoProcs.GetCount());
    EXPECT_EQ(0, doc().history.steps[1]->undoProcs.GetCount());
    EXPECT_TRUE(doc().modified);
}

TEST_F(DocumentRedraw, ARedrawMakesANewStateEvenRightAfterASave)
{
    // Save, undo the last stroke, redraw it (in another colour, say): the
    // document is no longer the saved one, whichever way it goes next.
    doc().PushHistory(BrushStep("b1"), true);
    doc().PushHistory(BrushStep("b2"), true);
    doc().SetFilePath("C:\\a.tq2");
    ASSERT_FALSE(doc().modified);
    ASSERT_TRUE(doc().Undo());
    ASSERT_TRUE(doc().modified);
    ASSERT_TRUE(doc().Redo(true));
    EXPECT_TRUE(doc().modified) << "the redrawn stroke is not the saved one";
    EXPECT_EQ(1, shell.LastState(kCommandSave));
    ASSERT_TRUE(doc().Undo());
    EXPECT_TRUE(doc().modified);
    ASSERT_TRUE(doc().Redo(false));
    EXPECT_TRUE(doc().modified);

    // Saved with the first stroke undone, then the first one redrawn: the
    // undone second stroke is redone on a new state too.
    doc().SetFilePath("C:\\a.tq2");
    ASSERT_TRUE(doc().Undo());
    ASSERT_TRUE(doc().Undo());
    doc().SetFilePath("C:\\a.tq2");
    ASSERT_FALSE(doc().modified);
    ASSERT_TRUE(doc().Redo(true));
    EXPECT_TRUE(doc().modified);
    ASSERT_TRUE(doc().Undo());
    EXPECT_FALSE(doc().modified) << "undone, the redrawn stroke leaves the saved state";
}

TEST_F(DocumentRedraw, NothingUndoneDoesNothing)
{
    doc().PushHistory(BrushStep("b"), true);
    EXPECT_FALSE(doc().history.CanRedraw());
    shell.ClearRecords();
    EXPECT_FALSE(doc().Redo(true));
    EXPECT_EQ(1, Count());
    EXPECT_EQ(0, doc().history.position);
}

TEST_F(DocumentRedraw, AFailedRedrawLeavesAStepThatStillUndoesAndRedoes)
{
    Probe* undo = nullptr;
    TQHistoryData* step = BrushStep("b", &undo);
    // After the replay a record records into the replay target, then fails.
    Probe* failing = new Probe(&doc(), &log, "failing");
    failing->recordInto = true;
    failing->fail = true;
    ASSERT_GE(step->redoProcs.Add(failing), 0);
    doc().PushHistory(step, true);
    ASSERT_TRUE(doc().Undo());
    log.clear();
    EXPECT_FALSE(doc().Redo(true));
    // What the replay recorded was taken back; the step keeps its own undo
    // record and stays undone.
    EXPECT_EQ((std::vector<std::string>{"failing:1", "recorded:1"}), log);
    EXPECT_EQ(1, doc().history.position);
    ASSERT_EQ(1, step->undoProcs.GetCount());
    EXPECT_EQ(undo, step->undoProcs[0]);
    EXPECT_FALSE(doc().modified);
    // The plain redo and undo of the step still work once it can.
    failing->fail = false;
    failing->recordInto = false;
    EXPECT_TRUE(doc().Redo(false));
    EXPECT_TRUE(doc().Undo());
    EXPECT_EQ("b-undo:1", log.back());
}

} // namespace
