// The document's undo list and the base of its undo records.
//
// HistoryApplyContext is what one undo, redo, redraw or roll-back pass
// hands to every record of the step: the records unite into it the canvas
// area they changed and set the redraw flags; the document redraws from it
// once the pass is over (DocumentWindowHistory.cpp).
//
// DocumentHistoryProc is the base of the document's records: a TQHistoryProc
// that knows its document. A record whose document is null does nothing
// and succeeds. DocumentHistory is the document's TQHistory with the
// redraw of the next undone brush stroke ("描き直す").
//
// User-interface thread only.
#pragma once

#include <stdint.h>

#include "core/TQHistory.h"
#include "core/vm/VMIntSeq.h"

class DocumentWindow;

// Built on the stack for one pass.
struct HistoryApplyContext {
    VMRect dirtyRect;            // canvas area to recomposite and redraw, right/bottom exclusive; empty 0,0,-1,-1
    bool fullRedraw;             // redraw with the full flag (the frame next to the canvas edges too): the
                                 // selection was replaced, control points moved
    bool hideOutline;            // redraw without the selection outline, its old area included
    bool recompositeAll;         // whole layers or the layer list changed: recomposite the whole canvas
    bool undoing;                // true for undo and roll back, false for redo and redraw
    TQHistoryData* replayTarget; // the step into which replayed operations record their undo records; null
                                 // for plain undo and redo, the redrawn step for the redraw

    explicit HistoryApplyContext(bool undo)
        : fullRedraw(false), hideOutline(false), recompositeAll(false), undoing(undo), replayTarget(nullptr)
    {
    }
};

class DocumentHistoryProc : public TQHistoryProc {
public:
    explicit DocumentHistoryProc(DocumentWindow* document) : owner(document) {}
    ~DocumentHistoryProc() override;

    // False when the record no longer changes anything (its builder then
    // drops the step); true unless a record says otherwise.
    virtual bool IsMeaningful();

    // The context of an apply (a null context: a scratch one).
    static HistoryApplyContext& ContextOf(void* context);
    // Unites a canvas area into the context's dirty rectangle; below 100 %
    // zoom the area first grows by 199 / zoom pixels on every side, so that
    // the reduced view covers all of it.
    void AddDirtyArea(HistoryApplyContext& context, const VMRect& area) const;

    DocumentWindow* owner;  // not owned
};

// A new step holding one undo and one redo record, or null (and both records
// deleted) when either is missing or the step could not hold them.
TQHistoryData* MakeHistoryStep(TQHistoryProc* undo, TQHistoryProc* redo);
// The records of one change into a step being built: undo at the front of
// its undo list (undone first), redo at the end of its redo list. False
// when either is missing or a list cannot grow: both are deleted and the
// step is as it was.
bool AddRecordPair(TQHistoryData* step, TQHistoryProc* undo, TQHistoryProc* redo);
// Takes a pair that AddRecordPair put in out of the step and deletes both
// (the change did not happen after all).
void RemoveRecordPair(TQHistoryData* step, TQHistoryProc* undo, TQHistoryProc* redo);

class DocumentHistory : public TQHistory {
public:
    DocumentHistory() {}

    // True when a step is undone (position > 0) and the next step to redo
    // holds a brush-stroke replay record among its redo records.
    bool CanRedraw();
    // Redoes the next undone step by replaying its brush strokes with the
    // current brush and colours; the step's undo records are recorded
    // anew. The undone steps above it stay as long as each holds a brush
    // replay (their undo records are recorded again when they are redone);
    // the first without one and all above it are deleted.
    // True without change when CanRedraw is false. A failed replay leaves
    // the step as it was: what the replay changed is rolled back with the
    // records it recorded, and the step keeps its old undo records, so it
    // can still be redone and undone as before; false.
    bool Redraw(HistoryApplyContext& context);

    // True when the step holds a brush-stroke replay among its redo records.
    static bool HoldsBrushReplay(TQHistoryData* step);
    // Applies the records of one list in order with their phases (-1 the
    // first of several, 0 in between, 1 the last; null places skipped);
    // false at the first that fails.
    static bool ApplyActions(TQHistoryList<TQHistoryProc*>& list, void* context);
};
