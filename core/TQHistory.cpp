// The undo framework: TQHistoryProc, TQHistoryData and TQHistory.
#include "core/TQHistory.h"

#include "core/TQLog.h"

namespace {

// Applies the actions of one list in order with their phases (-1 first of
// several, 0 in between, 1 last); null places are skipped and do not count.
// False at the first action that fails.
bool ApplyList(TQHistoryList<TQHistoryProc*>& list, void* context)
{
    const int32_t count = list.GetCount();
    int32_t first = -1;
    int32_t last = -1;
    for (int32_t i = 0; i < count; ++i) {
        if (list[i] == nullptr) continue;
        if (first < 0) first = i;
        last = i;
    }
    for (int32_t i = first; i >= 0 && i <= last; ++i) {
        TQHistoryProc* action = list[i];
        if (action == nullptr) continue;
        const int32_t phase = i == last ? 1 : (i == first ? -1 : 0);
        if (!action->Apply(context, phase)) return false;
    }
    return true;
}

// Deletes every action of a list and frees it.
void DeleteActions(TQHistoryList<TQHistoryProc*>& list)
{
    const int32_t count = list.GetCount();
    for (int32_t i = 0; i < count; ++i) {
        delete list[i];
        list[i] = nullptr;
    }
    list.Clear();
}

} // namespace

// ---------------------------------------------------------------------------
// TQHistoryProc

TQHistoryProc::~TQHistoryProc() {}

int32_t TQHistoryProc::GetKind()
{
    return -1;
}

int64_t TQHistoryProc::GetMemorySize()
{
    return 0;
}

// ---------------------------------------------------------------------------
// TQHistoryData

TQHistoryData::TQHistoryData()
    : changesDocument(false), modifiedAfterUndo(false), modifiedAfterRedo(false), values{0, 0, 0, 0}
{
}

TQHistoryData::TQHistoryData(TQHistoryProc* undo, TQHistoryProc* redo, TQHeap* listHeap)
    : undoProcs(listHeap),
      redoProcs(listHeap),
      changesDocument(false),
      modifiedAfterUndo(false),
      modifiedAfterRedo(false),
      values{0, 0, 0, 0}
{
    const bool stored = (undo == nullptr || undoProcs.Add(undo) >= 0) && (redo == nullptr || redoProcs.Add(redo) >= 0);
    if (!stored) {
        WriteLog("[TQHistoryData::TQHistoryData]メモリが足りない\n");
        undoProcs.Clear();
        redoProcs.Clear();
        delete undo;
        delete redo;
    }
}

TQHistoryData::~TQHistoryData()
{
    DeleteActions(undoProcs);
    DeleteActions(redoProcs);
}

int32_t TQHistoryData::AddUndoProc(TQHistoryProc* action, int32_t index)
{
    if (index < 0) return undoProcs.Add(action);
    return undoProcs.InsertAt(index, action);
}

void TQHistoryData::ClearUndoProcs()
{
    DeleteActions(undoProcs);
}

// ---------------------------------------------------------------------------
// TQHistory

TQHistory::TQHistory(TQHeap* listHeap) : steps(listHeap), maximum(1), position(0) {}

TQHistory::~TQHistory()
{
    Clear();
    maximum = 0;
}

void TQHistory::DeleteSteps(int32_t first, int32_t n)
{
    if (n <= 0) return;
    for (int32_t i = first; i < first + n; ++i) {
        delete steps[i];
        steps[i] = nullptr;
    }
    steps.RemoveAt(first, n);
}

bool TQHistory::Add(TQHistoryData* step)
{
    if (step == nullptr) return false;
    // Make sure of the place first: when the list could not hold one more
    // step after trimming, grow it now (and fail before anything is
    // dropped); the trimming below then only removes and the insertion
    // cannot fail.
    const int32_t count = steps.GetCount();
    const int32_t keep = maximum < 1 ? 1 : maximum;
    int32_t remaining = count - (position > 0 ? (position < count ? position : count) : 0);
    if (remaining > keep - 1) remaining = keep - 1;
    const TQArrayBase<TQHistoryData*>::ArrayStorage* record = steps.GetStorage();
    if (record == nullptr || record->data == nullptr || record->capacity < remaining + 1) {
        if (!steps.SetSize(count + 1)) return false;
        steps.SetSize(count);
    }
    Trim(true, true);
    return steps.InsertAt(0, step) == 0;
}

bool TQHistory::Undo(void* context)
{
    if (position < 0 || position >= steps.GetCount()) return true;
    TQHistoryData* step = steps[position];
    if (step != nullptr && !ApplyList(step->undoProcs, context)) return false;
    ++position;
    return true;
}

bool TQHistory::Redo(void* context)
{
    if (position <= 0 || position > steps.GetCount()) return true;
    TQHistoryData* step = steps[position - 1];
    if (step != nullptr && !ApplyList(step->redoProcs, context)) return false;
    --position;
    return true;
}

void TQHistory::Trim(bool dropUndone, bool makeRoom)
{
    const int32_t keep = maximum < 1 ? 1 : maximum;
    if (dropUndone && position > 0) {
        const int32_t undone = position < steps.GetCount() ? position : steps.GetCount();
        DeleteSteps(0, undone);
        position = 0;
    }
    const int32_t limit = makeRoom ? keep - 1 : keep;
    while (steps.GetCount() > limit && DropOldestStep()) {
    }
    if (position > steps.GetCount()) position = steps.GetCount();
    if (position < 0) position = 0;
}

bool TQHistory::DropOldestStep()
{
    const int32_t count = steps.GetCount();
    if (count == 0) return false;
    if (position < count) {
        // A done step: the undo of every newer step still starts from the
        // state the others leave.
        DeleteSteps(count - 1, 1);
        return true;
    }
    // Every step is undone: the oldest one's redo is the next to come, so
    // the newest goes instead; the redo chain keeps its start.
    DeleteSteps(0, 1);
    position = count - 1;
    return true;
}

void TQHistory::DiscardThrough(TQHistoryData* step)
{
    const int32_t index = steps.Find(step);
    if (index < 0) return;
    DeleteSteps(0, index + 1);
    position = position > index + 1 ? position - (index + 1) : 0;
}

void TQHistory::Clear()
{
    DeleteSteps(0, steps.GetCount());
    steps.Clear();
    position = 0;
}

void TQHistory::MarkSaved()
{
    const int32_t count = steps.GetCount();
    // Done steps, from the newest done one towards the oldest: undoing back
    // to (and past) the first step that changes the document leaves the
    // saved state.
    bool changed = false;
    for (int32_t i = position; i < count; ++i) {
        TQHistoryData* step = steps[i];
        if (step == nullptr) continue;
        if (changed) {
            step->modifiedAfterUndo = true;
            step->modifiedAfterRedo = true;
        } else if (step->changesDocument) {
            step->modifiedAfterUndo = true;
            step->modifiedAfterRedo = false;
            changed = true;
        } else {
            step->modifiedAfterUndo = false;
            step->modifiedAfterRedo = false;
        }
    }
    // Undone steps, from the oldest undone one towards the newest: redoing
    // the first step that changes the document leaves the saved state.
    changed = false;
    for (int32_t i = (position < count ? position : count) - 1; i >= 0; --i) {
        TQHistoryData* step = steps[i];
        if (step == nullptr) continue;
        if (changed) {
            step->modifiedAfterUndo = true;
            step->modifiedAfterRedo = true;
        } else if (step->changesDocument) {
            step->modifiedAfterUndo = false;
            step->modifiedAfterRedo = true;
            changed = true;
        } else {
            step->modifiedAfterUndo = false;
            step->modifiedAfterRedo = false;
        }
    }
}
