// The document's undo list and the record base.
#include "docwindow/DocumentHistory.h"

#include <new>

#include "core/TQLog.h"
#include "docwindow/DocumentHistoryProc.h"
#include "docwindow/DocumentWindow.h"

namespace {

// The brush replays among the step's redo records get their replay target.
void SetReplayTargets(TQHistoryData* step, TQHistoryData* target)
{
    for (int32_t i = 0; i < step->redoProcs.GetCount(); ++i) {
        DrawBrushDocumentHistoryProc* record = dynamic_cast<DrawBrushDocumentHistoryProc*>(step->redoProcs[i]);
        if (record) record->replayTarget = target;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// DocumentHistoryProc

DocumentHistoryProc::~DocumentHistoryProc() {}

bool DocumentHistoryProc::IsMeaningful()
{
    return true;
}

HistoryApplyContext& DocumentHistoryProc::ContextOf(void* context)
{
    if (context) return *static_cast<HistoryApplyContext*>(context);
    static HistoryApplyContext scratch(true);
    scratch = HistoryApplyContext(true);
    return scratch;
}

void DocumentHistoryProc::AddDirtyArea(HistoryApplyContext& context, const VMRect& area) const
{
    if (area.right < area.left || area.bottom < area.top) return;
    VMRect grown = area;
    const int32_t zoom = owner ? owner->zoomPercent : 100;
    if (zoom > 0 && zoom < 100) {
        const int32_t d = 199 / zoom;
        grown.left -= d;
        grown.top -= d;
        grown.right += d;
        grown.bottom += d;
    }
    context.dirtyRect.Union(grown);
}

// ---------------------------------------------------------------------------
// DocumentHistory

bool DocumentHistory::ApplyActions(TQHistoryList<TQHistoryProc*>& list, void* context)
{
    const int32_t count = list.GetCount();
    int32_t first = -1;
    int32_t last = -1;
    for (int32_t i = 0; i < count; ++i) {
        if (!list[i]) continue;
        if (first < 0) first = i;
        last = i;
    }
    for (int32_t i = first; i >= 0 && i <= last; ++i) {
        if (!list[i]) continue;
        const int32_t phase = i == last ? 1 : (i == first ? -1 : 0);
        if (!list[i]->Apply(context, phase)) return false;
    }
    return true;
}

bool DocumentHistory::HoldsBrushReplay(TQHistoryData* step)
{
    if (!step) return false;
    for (int32_t i = 0; i < step->redoProcs.GetCount(); ++i) {
        if (dynamic_cast<DrawBrushDocumentHistoryProc*>(step->redoProcs[i])) return true;
    }
    return false;
}

bool DocumentHistory::CanRedraw()
{
    if (position <= 0 || position > steps.GetCount()) return false;
    return HoldsBrushReplay(steps[position - 1]);
}

bool DocumentHistory::Redraw(HistoryApplyContext& context)
{
    if (!CanRedraw()) return true;
    const int32_t index = position - 1;
    TQHistoryData* step = steps[index];

    // The replay records its new undo records into a scratch step; the
    // step keeps its old ones until the replay has succeeded and the new
    // ones are in place.
    TQHistoryData scratch;
    context.replayTarget = &scratch;
    bool replayed = DocumentHistory::ApplyActions(step->redoProcs, &context);
    const int32_t oldCount = step->undoProcs.GetCount();
    const int32_t newCount = scratch.undoProcs.GetCount();
    if (replayed && newCount > oldCount && !step->undoProcs.SetSize(newCount)) {
        WriteLog("[DocumentHistory::Redraw]取り消し情報を記録できませんでした。\n");
        replayed = false;
    }
    context.replayTarget = nullptr;
    SetReplayTargets(step, nullptr);
    if (!replayed) {
        // Take back what the replay changed; the scratch step deletes its
        // records when it goes.
        HistoryApplyContext undo(true);
        undo.dirtyRect = context.dirtyRect;
        DocumentHistory::ApplyActions(scratch.undoProcs, &undo);
        context.dirtyRect = undo.dirtyRect;
        context.recompositeAll = context.recompositeAll || undo.recompositeAll;
        context.hideOutline = context.hideOutline || undo.hideOutline;
        context.fullRedraw = context.fullRedraw || undo.fullRedraw;
        return false;
    }
    // Swap the records in without another allocation.
    for (int32_t i = 0; i < oldCount; ++i) {
        delete step->undoProcs[i];
        step->undoProcs[i] = nullptr;
    }
    for (int32_t i = 0; i < newCount; ++i) {
        step->undoProcs[i] = scratch.undoProcs[i];
        scratch.undoProcs[i] = nullptr;
    }
    step->undoProcs.SetSize(newCount);
    position = index;

    // The undone steps above it, oldest first: brush steps stay (their undo
    // records are recorded again when they are redone); from the first
    // other step on, every undone step goes.
    int32_t keepFrom = 0;
    for (int32_t i = index - 1; i >= 0; --i) {
        if (!HoldsBrushReplay(steps[i])) {
            keepFrom = i + 1;
            break;
        }
        SetReplayTargets(steps[i], steps[i]);
        steps[i]->ClearUndoProcs();
    }
    if (keepFrom > 0) {
        for (int32_t i = 0; i < keepFrom; ++i) delete steps[i];
        steps.RemoveAt(0, keepFrom);
        position -= keepFrom;
        if (position < 0) position = 0;
    }
    return true;
}

bool AddRecordPair(TQHistoryData* step, TQHistoryProc* undo, TQHistoryProc* redo)
{
    if (!step || !undo || !redo) {
        delete undo;
        delete redo;
        return false;
    }
    const int32_t at = step->AddUndoProc(undo, 0);
    if (at < 0) {
        delete undo;
        delete redo;
        return false;
    }
    if (step->redoProcs.Add(redo) < 0) {
        step->undoProcs.RemoveAt(at, 1);
        delete undo;
        delete redo;
        return false;
    }
    return true;
}

void RemoveRecordPair(TQHistoryData* step, TQHistoryProc* undo, TQHistoryProc* redo)
{
    if (!step) return;
    const int32_t u = step->undoProcs.Find(undo);
    if (u >= 0) step->undoProcs.RemoveAt(u, 1);
    const int32_t r = step->redoProcs.Find(redo);
    if (r >= 0) step->redoProcs.RemoveAt(r, 1);
    delete undo;
    delete redo;
}

TQHistoryData* MakeHistoryStep(TQHistoryProc* undo, TQHistoryProc* redo)
{
    TQHistoryData* step = (undo && redo) ? new (std::nothrow) TQHistoryData(undo, redo) : nullptr;
    if (!step) {
        delete undo;
        delete redo;
        return nullptr;
    }
    // A step that could not take its records has deleted them.
    if (step->undoProcs.GetCount() == 0 || step->redoProcs.GetCount() == 0) {
        delete step;
        return nullptr;
    }
    return step;
}
