// The undo framework: actions, steps and the bounded history.
//
// TQHistoryProc is one action applied to a context (the document's records
// derive from it). TQHistoryData is one step: the actions that undo it and
// the actions that redo it, which it owns, and the modified flags on either
// side of it. TQHistory is the list of steps, newest first (index 0), with
// `position` = the number of undone steps: indexes 0 .. position-1 are
// undone, the step at `position` is the newest done one. Adding a step drops
// the undone steps first, so there is never a redo branch.
//
// The actions of one list are applied in list order; each gets a phase: 1
// for the last action of its list (so a lone action gets 1), -1 for the
// first of several, 0 for those in between. Null places in a list (left by
// inserting past its end) are skipped and do not count: the phases go to the
// actions that are there. The first action that answers false stops the
// pass.
//
// Failures are results. Growing a list can fail (the lists take their blocks
// from the general heap, or from a heap given to the constructor: the test
// seam for refused blocks); the functions below say what such a failure
// leaves.
//
// User-interface thread only.
#pragma once

#include <stdint.h>

#include "core/TQHeap.h"
#include "core/containers/TQArray.h"

// A list of the undo framework: a TQArray whose blocks come from the general
// heap, or from `heap` when one is given (it must outlive the list).
template <typename T>
class TQHistoryList : public TQArray<T> {
public:
    explicit TQHistoryList(TQHeap* source = nullptr) : heap(source) {}
    ~TQHistoryList() override { this->Clear(); }

protected:
    void* AllocateStorage(size_t bytes) override
    {
        if (!heap) return TQArray<T>::AllocateStorage(bytes);
        if (bytes > UINT32_MAX) return nullptr;
        return heap->Alloc(static_cast<uint32_t>(bytes));
    }
    void FreeStorage(void* block) override
    {
        if (!heap) {
            TQArray<T>::FreeStorage(block);
        } else {
            heap->Free(block);
        }
    }

private:
    TQHeap* heap;
};

// One action of a step.
class TQHistoryProc {
public:
    virtual ~TQHistoryProc();
    // -1; no record overrides it.
    virtual int32_t GetKind();
    // Applies the action to context; phase as described at the top of this
    // file. False when the action failed.
    virtual bool Apply(void* context, int32_t phase) = 0;
    // 0; no record overrides it.
    virtual int64_t GetMemorySize();
};

// One step: owns its actions.
class TQHistoryData {
public:
    // An empty step: both lists empty, flags and values 0.
    TQHistoryData();
    // A step holding each action that is not null (undo in undoProcs, redo in
    // redoProcs); the step takes ownership of both. When a list cannot grow,
    // the step deletes both actions and stays empty (no actions in either
    // list) and logs a line: a half-made step, which could undo but not redo
    // the edit, never exists, and the empty step is recognisable (the
    // document discards steps without actions). listHeap: see the top.
    TQHistoryData(TQHistoryProc* undo, TQHistoryProc* redo, TQHeap* listHeap = nullptr);
    // Deletes every undo action, then every redo action.
    virtual ~TQHistoryData();

    TQHistoryData(const TQHistoryData&) = delete;
    TQHistoryData& operator=(const TQHistoryData&) = delete;

    // Inserts the action into undoProcs at index (the later actions move up;
    // an index at or past the end grows the list to index + 1, the places in
    // between null), or appends it for a negative index. Answers the action's
    // index; the step then owns it. -1 when the list cannot grow: the list is
    // unchanged and the CALLER STILL OWNS the action (it must delete it or
    // keep it elsewhere), and the step lacks it.
    [[nodiscard]] int32_t AddUndoProc(TQHistoryProc* action, int32_t index);
    // Deletes every undo action and frees the undo list.
    void ClearUndoProcs();

    TQHistoryList<TQHistoryProc*> undoProcs;  // applied in list order by Undo
    TQHistoryList<TQHistoryProc*> redoProcs;  // applied in list order by Redo
    bool changesDocument;    // the step changes the document (set by the creator)
    bool modifiedAfterUndo;  // the document differs from its saved state once this step is undone
    bool modifiedAfterRedo;  // ... while this step is the newest done step
    int32_t values[4];       // 0; kept for the owner, unused here
};

// The bounded list of steps; owns its steps.
class TQHistory {
public:
    // An empty history with maximum 1. listHeap: see the top.
    explicit TQHistory(TQHeap* listHeap = nullptr);
    // Deletes every step; maximum 0.
    virtual ~TQHistory();

    TQHistory(const TQHistory&) = delete;
    TQHistory& operator=(const TQHistory&) = delete;

    // Makes step the newest done step: drops the undone steps and the oldest
    // ones beyond maximum - 1 (Trim (true, true)), then inserts it at index 0;
    // the history owns it from then on. When trimming would not free a
    // place, the list grows before anything is dropped, so on failure
    // NOTHING has changed: false when step is null or the list cannot grow;
    // the steps and the position are as before and the CALLER STILL OWNS the
    // step (it can roll the edit back with the step's undo actions, or
    // delete it).
    [[nodiscard]] bool Add(TQHistoryData* step);

    // Undoes the step at `position` (its undo actions in list order) and
    // moves the position one step older. True without change when nothing is
    // left to undo (position = number of steps) or the step has no actions.
    // False when an action fails: the pass stops there, the steps and the
    // position are unchanged (the step still counts as done), and the actions
    // of the step before the failing one stay applied; nothing is rolled
    // back. A retry applies the step's actions again from its first.
    bool Undo(void* context);
    // Redoes the step at `position` - 1 (its redo actions in list order) and
    // moves the position one step newer. True without change at position 0.
    // A failure leaves the same state as Undo's: position and steps
    // unchanged (the step still counts as undone), earlier actions applied.
    bool Redo(void* context);

    // With dropUndone, deletes the undone steps and sets the position to 0;
    // then drops steps (DropOldestStep) while more than the limit remain
    // (maximum, or maximum - 1 with makeRoom; a maximum below 1 counts as
    // 1). The owner calls Trim (false, false) after lowering maximum.
    void Trim(bool dropUndone, bool makeRoom);
    // Deletes one step so that every step left still applies to the state
    // it was made on: the oldest step while it is done; when every step is
    // undone, the newest one (index 0, the last a redo would reach), and
    // the position drops by one. False for an empty history.
    bool DropOldestStep();
    // Deletes the steps from the newest (index 0) through step; the undone
    // steps among them go with them, so the position drops by the number of
    // undone steps deleted (to 0 when all undone steps were deleted). Nothing
    // when step is not in the list.
    void DiscardThrough(TQHistoryData* step);
    // Deletes every step, frees the list, position 0 (maximum unchanged).
    void Clear();
    // Makes the current position the saved state: recomputes every step's
    // modifiedAfterUndo and modifiedAfterRedo from the changesDocument flags.
    // After an undo the owner reads the undone step's modifiedAfterUndo as
    // the document's modified state; after a redo the redone step's
    // modifiedAfterRedo.
    void MarkSaved();

    TQHistoryList<TQHistoryData*> steps;  // index 0 the newest
    int32_t maximum;   // the most steps kept (the owner's undo limit), at least 1
    int32_t position;  // the number of undone steps

private:
    // Deletes the steps at indexes first .. first + n - 1 and removes them.
    void DeleteSteps(int32_t first, int32_t n);
};
