// Undo framework: action phases, failing actions, the history's position,
// trimming to the maximum, discarding, the saved state and refused list
// blocks.
#include "core/TQHistory.h"

#include "core/TQHeap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the test actions saw: "name:phase" per call, and the names of the
// deleted actions.
struct Journal {
    std::vector<std::string> calls;
    std::vector<std::string> deleted;
};

class TestProc : public TQHistoryProc {
public:
    TestProc(Journal* journal, std::string name, bool succeeds = true)
        : succeeds_(succeeds), journal_(journal), name_(std::move(name))
    {
    }
    ~TestProc() override { journal_->deleted.push_back(name_); }
    bool Apply(void* context, int32_t phase) override
    {
        EXPECT_EQ(static_cast<void*>(journal_), context);
        journal_->calls.push_back(name_ + ":" + std::to_string(phase));
        return succeeds_;
    }
    bool succeeds_;

private:
    Journal* journal_;
    std::string name_;
};

// A heap that hands out a given number of blocks, then refuses.
class RefusingHeap : public TQHeap {
public:
    explicit RefusingHeap(int32_t blocks) : blocks_(blocks) {}
    void* Alloc(uint32_t bytes) override
    {
        if (blocks_ <= 0) return nullptr;
        --blocks_;
        return TQHeap::Alloc(bytes);
    }
    int32_t blocks_;
};

typedef std::vector<std::string> Names;

// A step whose undo and redo actions are named "<name>u" and "<name>r".
TQHistoryData* MakeStep(Journal* j, const std::string& name, bool changes = true)
{
    TQHistoryData* step = new TQHistoryData(new TestProc(j, name + "u"), new TestProc(j, name + "r"));
    step->changesDocument = changes;
    return step;
}

// The steps of the history, newest first.
std::vector<TQHistoryData*> Steps(const TQHistory& h)
{
    std::vector<TQHistoryData*> out;
    for (int32_t i = 0; i < h.steps.GetCount(); ++i) out.push_back(h.steps[i]);
    return out;
}

// Adds n steps S(n-1) .. S0, so that S0 is the newest; answers them newest
// first, all done.
std::vector<TQHistoryData*> Fill(TQHistory* h, Journal* j, int32_t n, int32_t maximum = 100)
{
    h->maximum = maximum;
    std::vector<TQHistoryData*> made;
    for (int32_t i = n - 1; i >= 0; --i) {
        TQHistoryData* step = MakeStep(j, "S" + std::to_string(i));
        made.insert(made.begin(), step);
        EXPECT_TRUE(h->Add(step));
    }
    return made;
}

} // namespace

// ---------------------------------------------------------------------------
// Phases and failures

TEST(TQHistoryTest, ActionsGetPhasesByTheirPlaceInTheList)
{
    struct Case {
        int32_t actions;
        Names calls;
    } cases[] = {
        {1, {"a0:1"}},
        {2, {"a0:-1", "a1:1"}},
        {3, {"a0:-1", "a1:0", "a2:1"}},
        {4, {"a0:-1", "a1:0", "a2:0", "a3:1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.actions);
        Journal j;
        TQHistory h;
        h.maximum = 5;
        TQHistoryData* step = new TQHistoryData;
        for (int32_t i = 0; i < c.actions; ++i) {
            ASSERT_EQ(i, step->AddUndoProc(new TestProc(&j, "a" + std::to_string(i)), -1));
            ASSERT_EQ(i, step->redoProcs.Add(new TestProc(&j, "a" + std::to_string(i))));
        }
        ASSERT_TRUE(h.Add(step));
        EXPECT_TRUE(h.Undo(&j));
        EXPECT_EQ(c.calls, j.calls);
        EXPECT_EQ(1, h.position);
        j.calls.clear();
        EXPECT_TRUE(h.Redo(&j));
        EXPECT_EQ(c.calls, j.calls);
        EXPECT_EQ(0, h.position);
    }
}

TEST(TQHistoryTest, NullPlacesAreSkippedAndDoNotTakeAPhase)
{
    Journal j;
    TQHistory h;
    h.maximum = 5;

    // Inserting past the end leaves nulls before the action: a lone action.
    TQHistoryData* lone = new TQHistoryData;
    ASSERT_EQ(3, lone->AddUndoProc(new TestProc(&j, "x"), 3));
    EXPECT_EQ(4, lone->undoProcs.GetCount());
    EXPECT_EQ(nullptr, lone->undoProcs[0]);

    // A null between and after two actions: first and last of two.
    TQHistoryData* gaps = new TQHistoryData;
    ASSERT_EQ(0, gaps->AddUndoProc(new TestProc(&j, "a"), 0));
    ASSERT_EQ(2, gaps->AddUndoProc(new TestProc(&j, "b"), 2));
    ASSERT_EQ(4, gaps->AddUndoProc(new TestProc(&j, "-"), 4));
    delete gaps->undoProcs[4];
    gaps->undoProcs[4] = nullptr;

    ASSERT_TRUE(h.Add(lone));
    ASSERT_TRUE(h.Add(gaps));
    j.calls.clear();
    EXPECT_TRUE(h.Undo(&j));
    EXPECT_EQ((Names{"a:-1", "b:1"}), j.calls);
    j.calls.clear();
    EXPECT_TRUE(h.Undo(&j));
    EXPECT_EQ((Names{"x:1"}), j.calls);
}

TEST(TQHistoryTest, AddUndoProcInsertsAtTheIndexOrAppends)
{
    Journal j;
    TQHistory h;
    h.maximum = 2;
    TQHistoryData* step = new TQHistoryData(new TestProc(&j, "b"), nullptr);
    EXPECT_EQ(0, step->AddUndoProc(new TestProc(&j, "a"), 0));   // to the front
    EXPECT_EQ(2, step->AddUndoProc(new TestProc(&j, "c"), -1));  // appended
    EXPECT_EQ(1, step->AddUndoProc(new TestProc(&j, "m"), 1));
    EXPECT_EQ(0, step->redoProcs.GetCount());
    ASSERT_TRUE(h.Add(step));
    EXPECT_TRUE(h.Undo(&j));
    EXPECT_EQ((Names{"a:-1", "m:0", "b:0", "c:1"}), j.calls);
    // A step without redo actions redoes as a no-op.
    j.calls.clear();
    EXPECT_TRUE(h.Redo(&j));
    EXPECT_TRUE(j.calls.empty());
    EXPECT_EQ(0, h.position);
}

TEST(TQHistoryTest, FirstFailingActionStopsTheStepAndKeepsThePosition)
{
    Journal j;
    TQHistory h;
    h.maximum = 5;
    TQHistoryData* older = MakeStep(&j, "old");
    ASSERT_TRUE(h.Add(older));
    TQHistoryData* step = new TQHistoryData;
    TestProc* failing = new TestProc(&j, "u1", false);
    ASSERT_EQ(0, step->AddUndoProc(new TestProc(&j, "u0"), -1));
    ASSERT_EQ(1, step->AddUndoProc(failing, -1));
    ASSERT_EQ(2, step->AddUndoProc(new TestProc(&j, "u2"), -1));
    TestProc* failingRedo = new TestProc(&j, "r0", false);
    step->redoProcs.Add(failingRedo);
    step->redoProcs.Add(new TestProc(&j, "r1"));
    ASSERT_TRUE(h.Add(step));

    EXPECT_FALSE(h.Undo(&j));
    EXPECT_EQ((Names{"u0:-1", "u1:0"}), j.calls);  // u2 never ran
    EXPECT_EQ(0, h.position);
    EXPECT_EQ((std::vector<TQHistoryData*>{step, older}), Steps(h));

    // A retry runs the step again from its first action.
    failing->succeeds_ = true;
    j.calls.clear();
    EXPECT_TRUE(h.Undo(&j));
    EXPECT_EQ((Names{"u0:-1", "u1:0", "u2:1"}), j.calls);
    EXPECT_EQ(1, h.position);

    j.calls.clear();
    EXPECT_FALSE(h.Redo(&j));
    EXPECT_EQ((Names{"r0:-1"}), j.calls);
    EXPECT_EQ(1, h.position);
    failingRedo->succeeds_ = true;
    EXPECT_TRUE(h.Redo(&j));
    EXPECT_EQ(0, h.position);
}

TEST(TQHistoryTest, NothingToUndoOrRedoAnswersTrueWithoutCalls)
{
    Journal j;
    TQHistory h;
    EXPECT_TRUE(h.Undo(&j));
    EXPECT_TRUE(h.Redo(&j));
    Fill(&h, &j, 2);
    EXPECT_TRUE(h.Redo(&j));  // position 0
    j.calls.clear();
    EXPECT_TRUE(h.Undo(&j));
    EXPECT_TRUE(h.Undo(&j));
    EXPECT_EQ(2, h.position);
    j.calls.clear();
    EXPECT_TRUE(h.Undo(&j));  // position = number of steps
    EXPECT_TRUE(j.calls.empty());
    EXPECT_EQ(2, h.position);
}

// ---------------------------------------------------------------------------
// Adding, the maximum and trimming

TEST(TQHistoryTest, AddAtTheMaximumDeletesTheOldest)
{
    Journal j;
    TQHistory h;
    std::vector<TQHistoryData*> s = Fill(&h, &j, 3, 3);
    TQHistoryData* added = MakeStep(&j, "N");
    ASSERT_TRUE(h.Add(added));
    EXPECT_EQ((std::vector<TQHistoryData*>{added, s[0], s[1]}), Steps(h));
    EXPECT_EQ((Names{"S2u", "S2r"}), j.deleted);
}

TEST(TQHistoryTest, NeverHoldsMoreThanTheMaximum)
{
    Journal j;
    TQHistory h;
    h.maximum = 4;
    std::vector<TQHistoryData*> added;
    for (int32_t i = 0; i < 10; ++i) {
        added.insert(added.begin(), MakeStep(&j, "S" + std::to_string(i)));
        ASSERT_TRUE(h.Add(added.front()));
        EXPECT_LE(h.steps.GetCount(), 4);
    }
    added.resize(4);
    EXPECT_EQ(added, Steps(h));
    EXPECT_EQ(12u, j.deleted.size());  // six steps of two actions

    // A maximum below 1 keeps one step rather than none.
    h.maximum = 0;
    TQHistoryData* last = MakeStep(&j, "L");
    ASSERT_TRUE(h.Add(last));
    EXPECT_EQ((std::vector<TQHistoryData*>{last}), Steps(h));
}

TEST(TQHistoryTest, AddDropsTheUndoneStepsFirst)
{
    Journal j;
    TQHistory h;
    std::vector<TQHistoryData*> s = Fill(&h, &j, 4);
    EXPECT_TRUE(h.Undo(&j));
    EXPECT_TRUE(h.Undo(&j));
    ASSERT_EQ(2, h.position);
    TQHistoryData* added = MakeStep(&j, "N");
    ASSERT_TRUE(h.Add(added));
    EXPECT_EQ((std::vector<TQHistoryData*>{added, s[2], s[3]}), Steps(h));
    EXPECT_EQ(0, h.position);
    EXPECT_EQ((Names{"S0u", "S0r", "S1u", "S1r"}), j.deleted);
    j.calls.clear();
    EXPECT_TRUE(h.Redo(&j));  // no redo branch is left
    EXPECT_TRUE(j.calls.empty());
}

TEST(TQHistoryTest, TrimAfterLoweringTheMaximumDropsDoneStepsOldestFirstThenUndoneNewestFirst)
{
    // Four of five undone: the one done step goes from the oldest end, then
    // undone steps from the newest end, so that every redo that is left
    // still replays on the state it was made on.
    Journal j;
    TQHistory h;
    std::vector<TQHistoryData*> s = Fill(&h, &j, 5);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(h.Undo(&j));
    h.maximum = 2;
    h.Trim(false, false);
    EXPECT_EQ((std::vector<TQHistoryData*>{s[2], s[3]}), Steps(h));
    EXPECT_EQ(2, h.position);
    EXPECT_EQ((Names{"S4u", "S4r", "S0u", "S0r", "S1u", "S1r"}), j.deleted);
    j.calls.clear();
    EXPECT_TRUE(h.Redo(&j));
    EXPECT_EQ((Names{"S3r:1"}), j.calls) << "the oldest undone step is redone first";

    // Done steps only: the oldest go, nothing undone is touched.
    Journal k;
    TQHistory done;
    std::vector<TQHistoryData*> d = Fill(&done, &k, 5);
    EXPECT_TRUE(done.Undo(&k));
    done.maximum = 3;
    done.Trim(false, false);
    EXPECT_EQ((std::vector<TQHistoryData*>{d[0], d[1], d[2]}), Steps(done));
    EXPECT_EQ(1, done.position);
}

TEST(TQHistoryTest, TrimNeverLeavesThePositionPastTheSteps)
{
    // All three steps undone; making room removes the newest undone one,
    // and the position follows the step count so that Redo reaches a real
    // step: the oldest, whose state is the present one.
    Journal j;
    TQHistory h;
    std::vector<TQHistoryData*> s = Fill(&h, &j, 3, 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(h.Undo(&j));
    h.Trim(false, true);
    EXPECT_EQ((std::vector<TQHistoryData*>{s[1], s[2]}), Steps(h));
    EXPECT_EQ(2, h.position);
    j.calls.clear();
    EXPECT_TRUE(h.Redo(&j));
    EXPECT_EQ((Names{"S2r:1"}), j.calls);

    // With dropUndone the undone steps go and the position is 0.
    h.Trim(true, false);
    EXPECT_EQ((std::vector<TQHistoryData*>{s[2]}), Steps(h));
    EXPECT_EQ(0, h.position);
}

TEST(TQHistoryTest, DropOldestStepTakesADoneStepFromTheOldEndOrElseAnUndoneOneFromTheNewEnd)
{
    Journal j;
    TQHistory h;
    EXPECT_FALSE(h.DropOldestStep()) << "an empty history has nothing to drop";
    std::vector<TQHistoryData*> s = Fill(&h, &j, 4);
    ASSERT_TRUE(h.Undo(&j));
    ASSERT_TRUE(h.Undo(&j));
    // Two done (S2, S3) and two undone (S0, S1).
    ASSERT_TRUE(h.DropOldestStep());
    EXPECT_EQ((std::vector<TQHistoryData*>{s[0], s[1], s[2]}), Steps(h));
    EXPECT_EQ(2, h.position);
    ASSERT_TRUE(h.DropOldestStep());
    EXPECT_EQ((std::vector<TQHistoryData*>{s[0], s[1]}), Steps(h));
    EXPECT_EQ(2, h.position);
    // Only undone steps are left: the newest of them goes, and the next
    // redo is still the oldest one's.
    ASSERT_TRUE(h.DropOldestStep());
    EXPECT_EQ((std::vector<TQHistoryData*>{s[1]}), Steps(h));
    EXPECT_EQ(1, h.position);
    j.calls.clear();
    EXPECT_TRUE(h.Redo(&j));
    EXPECT_EQ((Names{"S1r:1"}), j.calls);
    ASSERT_TRUE(h.DropOldestStep());
    EXPECT_EQ(0, h.steps.GetCount());
    EXPECT_EQ(0, h.position);
}

// ---------------------------------------------------------------------------
// Discarding and clearing

TEST(TQHistoryTest, DiscardThroughDeletesTheNewestStepsUpToTheGivenOne)
{
    Journal j;
    TQHistory h;
    std::vector<TQHistoryData*> s = Fill(&h, &j, 5);
    h.DiscardThrough(s[2]);
    EXPECT_EQ((std::vector<TQHistoryData*>{s[3], s[4]}), Steps(h));
    EXPECT_EQ(0, h.position);
    EXPECT_EQ(6u, j.deleted.size());

    TQHistoryData stranger;
    h.DiscardThrough(&stranger);
    h.DiscardThrough(nullptr);
    EXPECT_EQ((std::vector<TQHistoryData*>{s[3], s[4]}), Steps(h));
}

TEST(TQHistoryTest, DiscardThroughKeepsTheUndoneStepsBehindItUndone)
{
    Journal j;
    TQHistory h;
    std::vector<TQHistoryData*> s = Fill(&h, &j, 5);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(h.Undo(&j));
    // S0 goes; S1 and S2 are still undone, so the next redo is S2's.
    h.DiscardThrough(s[0]);
    EXPECT_EQ((std::vector<TQHistoryData*>{s[1], s[2], s[3], s[4]}), Steps(h));
    EXPECT_EQ(2, h.position);
    j.calls.clear();
    EXPECT_TRUE(h.Redo(&j));
    EXPECT_EQ((Names{"S2r:1"}), j.calls);
    // Discarding past every undone step leaves none undone.
    h.DiscardThrough(s[2]);
    EXPECT_EQ(0, h.position);
    EXPECT_EQ((std::vector<TQHistoryData*>{s[3], s[4]}), Steps(h));
}

TEST(TQHistoryTest, ClearDeletesEveryStepAndKeepsTheMaximum)
{
    Journal j;
    TQHistory h;
    Fill(&h, &j, 3, 7);
    EXPECT_TRUE(h.Undo(&j));
    h.Clear();
    EXPECT_EQ(0, h.steps.GetCount());
    EXPECT_EQ(nullptr, h.steps.GetData());
    EXPECT_EQ(0, h.position);
    EXPECT_EQ(7, h.maximum);
    EXPECT_EQ(6u, j.deleted.size());
}

TEST(TQHistoryTest, StepsOwnTheirActions)
{
    Journal j;
    TQHistoryData* step = new TQHistoryData(new TestProc(&j, "u"), new TestProc(&j, "r"));
    EXPECT_EQ(0, step->AddUndoProc(new TestProc(&j, "u0"), 0));
    step->ClearUndoProcs();
    EXPECT_EQ((Names{"u0", "u"}), j.deleted);
    EXPECT_EQ(0, step->undoProcs.GetCount());
    EXPECT_EQ(1, step->redoProcs.GetCount());
    {
        TQHistory h;
        ASSERT_TRUE(h.Add(step));
    }
    EXPECT_EQ((Names{"u0", "u", "r"}), j.deleted);
}

// ---------------------------------------------------------------------------
// The saved state

TEST(TQHistoryTest, MarkSavedAtTheNewestStep)
{
    Journal j;
    TQHistory h;
    h.maximum = 5;
    TQHistoryData* c = MakeStep(&j, "C", true);
    TQHistoryData* b = MakeStep(&j, "B", false);
    TQHistoryData* a = MakeStep(&j, "A", true);
    ASSERT_TRUE(h.Add(c));
    ASSERT_TRUE(h.Add(b));
    ASSERT_TRUE(h.Add(a));  // [A, B, C], position 0
    a->modifiedAfterRedo = true;
    b->modifiedAfterUndo = false;
    h.MarkSaved();
    EXPECT_TRUE(a->modifiedAfterUndo);
    EXPECT_FALSE(a->modifiedAfterRedo);
    EXPECT_TRUE(b->modifiedAfterUndo);
    EXPECT_TRUE(b->modifiedAfterRedo);
    EXPECT_TRUE(c->modifiedAfterUndo);
    EXPECT_TRUE(c->modifiedAfterRedo);
}

TEST(TQHistoryTest, MarkSavedBetweenUndoneAndDoneSteps)
{
    // Newest first: U0 (changes), U1 (changes), U2 (no change) | D0 (no
    // change), D1 (changes), D2 (changes); saved with U0..U2 undone.
    Journal j;
    TQHistory h;
    h.maximum = 10;
    const char* names[] = {"D2", "D1", "D0", "U2", "U1", "U0"};  // oldest first
    const bool changes[] = {true, true, false, false, true, true};
    std::vector<TQHistoryData*> s;
    for (int i = 0; i < 6; ++i) {
        s.insert(s.begin(), MakeStep(&j, names[i], changes[i]));
        s.front()->modifiedAfterUndo = (i % 2) == 0;  // stale values to be replaced
        s.front()->modifiedAfterRedo = (i % 2) != 0;
        ASSERT_TRUE(h.Add(s.front()));
    }
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(h.Undo(&j));
    h.MarkSaved();
    struct Expect {
        const char* name;
        bool afterUndo;
        bool afterRedo;
    } expected[] = {
        {"U0", true, true},    // newer than the first changing undone step
        {"U1", false, true},   // the first changing undone step: redoing it leaves the saved state
        {"U2", false, false},  // redoing it changes nothing
        {"D0", false, false},  // undoing it changes nothing
        {"D1", true, false},   // the first changing done step
        {"D2", true, true},    // older
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(expected[i].afterUndo, s[i]->modifiedAfterUndo);
        EXPECT_EQ(expected[i].afterRedo, s[i]->modifiedAfterRedo);
    }
}

TEST(TQHistoryTest, MarkSavedFollowsUndoAndRedoBackToTheSavedState)
{
    // The owner's reading of the flags: after each undo or redo the modified
    // state is the step's flag; back at the saved position it is clear.
    Journal j;
    TQHistory h;
    std::vector<TQHistoryData*> s = Fill(&h, &j, 3);
    EXPECT_TRUE(h.Undo(&j));
    h.MarkSaved();  // saved with S0 undone
    EXPECT_TRUE(h.Undo(&j));
    EXPECT_TRUE(s[1]->modifiedAfterUndo);
    EXPECT_TRUE(h.Redo(&j));
    EXPECT_FALSE(s[1]->modifiedAfterRedo);  // back at the saved state
    EXPECT_TRUE(h.Redo(&j));
    EXPECT_TRUE(s[0]->modifiedAfterRedo);
    EXPECT_TRUE(h.Undo(&j));
    EXPECT_FALSE(s[0]->modifiedAfterUndo);  // back at the saved state
}

// ---------------------------------------------------------------------------
// Refused list blocks

TEST(TQHistoryTest, AddThatCannotGrowChangesNothingAndLeavesTheStepToTheCaller)
{
    Journal j;
    RefusingHeap heap(1);  // the first block (one place), then nothing
    {
        TQHistory h(&heap);
        h.maximum = 5;
        TQHistoryData* first = MakeStep(&j, "A");
        ASSERT_TRUE(h.Add(first));

        TQHistoryData* refused = MakeStep(&j, "B");
        EXPECT_FALSE(h.Add(refused));
        EXPECT_EQ((std::vector<TQHistoryData*>{first}), Steps(h));
        EXPECT_EQ(0, h.position);
        EXPECT_TRUE(j.deleted.empty());

        // The history still works, and the caller still owns the step.
        EXPECT_TRUE(h.Undo(&j));
        EXPECT_EQ((Names{"Au:1"}), j.calls);
        EXPECT_EQ(1, refused->undoProcs.GetCount());
        delete refused;
        EXPECT_EQ((Names{"Bu", "Br"}), j.deleted);
        EXPECT_FALSE(h.Add(nullptr));
        EXPECT_EQ(1, h.position);

        // Room that trimming makes needs no block: dropping the undone A,
        // or the oldest step at the maximum, frees the place.
        TQHistoryData* second = MakeStep(&j, "C");
        EXPECT_TRUE(h.Add(second));
        EXPECT_EQ((std::vector<TQHistoryData*>{second}), Steps(h));
        EXPECT_EQ(0, h.position);
        h.maximum = 1;
        TQHistoryData* third = MakeStep(&j, "D");
        EXPECT_TRUE(h.Add(third));
        EXPECT_EQ((std::vector<TQHistoryData*>{third}), Steps(h));
        EXPECT_EQ((Names{"Bu", "Br", "Au", "Ar", "Cu", "Cr"}), j.deleted);
    }
    EXPECT_EQ(0, heap.GetUsedBytes());
}

TEST(TQHistoryTest, AddUndoProcThatCannotGrowLeavesTheActionToTheCaller)
{
    Journal j;
    RefusingHeap heap(1);
    {
        TQHistoryData step(nullptr, nullptr, &heap);
        ASSERT_EQ(0, step.AddUndoProc(new TestProc(&j, "a"), -1));  // takes the one block
        TestProc* refused = new TestProc(&j, "b");
        EXPECT_EQ(-1, step.AddUndoProc(refused, 0));
        EXPECT_EQ(-1, step.AddUndoProc(refused, 5));
        EXPECT_EQ(1, step.undoProcs.GetCount());
        EXPECT_TRUE(j.deleted.empty());
        delete refused;
    }
    EXPECT_EQ((Names{"b", "a"}), j.deleted);
    EXPECT_EQ(0, heap.GetUsedBytes());
}

TEST(TQHistoryTest, StepConstructorThatCannotStoreBothActionsMakesAnEmptyStep)
{
    Journal j;
    RefusingHeap heap(1);  // the undo list gets its block, the redo list none
    {
        TQHistoryData step(new TestProc(&j, "u"), new TestProc(&j, "r"), &heap);
        EXPECT_EQ(0, step.undoProcs.GetCount());
        EXPECT_EQ(0, step.redoProcs.GetCount());
        EXPECT_EQ((Names{"u", "r"}), j.deleted);
    }
    EXPECT_EQ(0, heap.GetUsedBytes());
    EXPECT_EQ(2u, j.deleted.size());
}
