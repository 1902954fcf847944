// DocumentWindow: the Path menu's commands on the current path (the
// point-editing and fill modes): the base test and the enable rules that
// read the current path, the control-point commands (insert, delete, the
// handle and segment types), the structure commands (open, close, split,
// reverse, and a path layer converted to drawing and back) and the brush,
// width, colour and taper commands.
//
// Every command checks its precondition first (else -1, nothing changed,
// no pending edits finished), builds its whole undo step before it changes
// the path, and ends with PushOrRollBack: a failure after the path changed
// (a render error, a refused history step) rolls it back, so nothing stays
// changed without its undo step.
#include "docwindow/DocumentWindow.h"

#include <math.h>

#include <new>

#include "core/TQMainHeap.h"
#include "docwindow/DocumentHistory.h"
#include "docwindow/DocumentHistoryCommand.h"
#include "docwindow/DocumentHistoryPath.h"
#include "docwindow/DocumentHistoryProc.h"
#include "docwindow/DocumentWindowPathCommands_p.h"
#include "docwindow/geometry/CanvasArea.h"
#include "document/BrushObject.h"
#include "document/BrushPressObject.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathBrushObject.h"
#include "paths/PathBrushPool.h"
#include "paths/PathObject.h"
#include "raster/geometry/TQPolynomial.h"

using namespace pathcommands;

namespace {

// What the commands read of the current path: its points, whether it is
// closed, and the path selection when it is on the current path (same
// layer and sub-layer, point 0 or more).
struct CurrentPath {
    // Borrowed from the document without taking a reference. It stays null when the current path
    // is not addressable, so the commands test it, directly or through their Can... test, before
    // they use the other fields.
    PathObject* path = nullptr;
    int32_t count = 0;
    bool closed = false;
    bool onPath = false;
    // The selected point, or the point a selected segment starts from. It stays -1 while onPath is
    // false, so it must not be used as an index before PointSelection or SegmentSelection has been
    // asked.
    int32_t point = -1;
    int32_t part = kPathPartNone;

    int32_t Last() const { return count - 1; }
    // Every part value from kPathPartAnchor up to, but not including, kPathPartSegment counts as a
    // selection of its point. The test therefore depends on the numeric order of these constants.
    bool PointSelection() const { return onPath && part >= kPathPartAnchor && part < kPathPartSegment; }
    bool SegmentSelection() const { return onPath && part == kPathPartSegment; }
    // The end of segment p: p + 1, or 0 after the last point.
    int32_t Next(int32_t p) const { return p + 1 < count ? p + 1 : 0; }
    // Wraps from point 0 to the last point whether or not the path is closed, so callers on an
    // open path check the ends themselves. On a path of one point both Previous(0) and Next(0)
    // give 0, which is why several commands compare the two indices before they treat them as two
    // points.
    int32_t Previous(int32_t p) const { return p > 0 ? p - 1 : count - 1; }
};

} // namespace

// Tells whether the cached path pointer and the stored index still describe the same object on the
// current layer. The Path commands on points, structure and attributes rest on this test through
// ReadCurrentPath, so whatever moves or exchanges sub-layers has to keep the pointer and the index
// in step.
bool DocumentWindow::IsCurrentPathSelected()
{
    if (!currentPathObject || currentPathObject->points.GetCount() < 1) return false;
    if (!currentPathIndex.IsValid() || currentPathIndex.layer != currentLayer) return false;
    if (!currentPathIndex.GetPathLayer(layers)) return false;
    // The object is looked up again and compared by identity: a valid index is not enough, because
    // another path may have come to stand in that row.
    return currentPathIndex.GetPathObject(layers, false) == currentPathObject;
}

namespace {

// The current path as the commands see it; path null when it is not
// addressable.
CurrentPath ReadCurrentPath(DocumentWindow& d)
{
    // A plain snapshot: count, closed and point are copied once and do not follow later changes of
    // the path. The commands read it before they build their step and work in the old numbering
    // throughout.
    CurrentPath c;
    if (!d.IsCurrentPathSelected()) return c;
    c.path = d.currentPathObject;
    c.count = c.path->points.GetCount();
    c.closed = c.path->IsClosed();
    const PathSelectStatus& s = d.pathSelection;
    // A selection on another sub-layer, or one whose index lies beyond the points, is treated as
    // no selection. The attribute commands then cover every point of the path instead of failing.
    if (s.Equals(d.currentPathIndex) && s.point >= 0 && s.point < c.count) {
        c.onPath = true;
        c.point = s.point;
        c.part = s.part;
    }
    return c;
}

} // namespace

// Gives -1 without an addressable current path, 0 for an open path and 1 for a closed one.
int32_t DocumentWindow::GetCurrentPathShape()
{
    const CurrentPath c = ReadCurrentPath(*this);
    if (!c.path) return -1;
    return c.closed ? 1 : 0;
}

bool DocumentWindow::CanInsertPathPoint()
{
    const CurrentPath c = ReadCurrentPath(*this);
    if (!c.path || !c.SegmentSelection()) return false;
    // The last point of an open path starts no segment. With points 0 to 4 the segments 0 to 3 can
    // take a point; on a closed path segment 4 can as well, because it runs back to point 0.
    return c.closed || c.point < c.Last();
}

bool DocumentWindow::CanSplitPath()
{
    const CurrentPath c = ReadCurrentPath(*this);
    if (!c.path || !(c.PointSelection() || c.SegmentSelection())) return false;
    // A closed path needs at least 2 points and an open one at least 3. An open path of 2 points
    // is a single segment, so there is nothing to cut off it.
    if (c.closed ? c.count - 1 <= 0 : c.count - 1 <= 1) return false;
    if (c.SegmentSelection()) return c.closed || c.point < c.Last();
    // A point can be split only inside an open path: at either end one of the pieces would have no
    // segment. A point selected on a closed path is refused here.
    return !c.closed && c.point != 0 && c.point != c.Last();
}

bool DocumentWindow::CanHideOtherPaths()
{
    if (!IsCurrentPathSelected()) return false;
    // Not null here, because IsCurrentPathSelected has already found the path layer through the
    // same index.
    LayerObjectPath* layer = currentPathIndex.GetPathLayer(layers);
    for (int32_t i = 0; i < layer->GetSubLayerCount(); ++i) {
        PathObject* path = layer->GetPathObject(i, false);
        if (path && path != currentPathObject) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// The undo step of a command on the current path's points

namespace {

typedef TQHeapArray<PathCPDataHist> DataList;
typedef TQHeapArray<PathCPIndexHist> IndexList;
typedef TQHeapArray<PathCPCommandHist> CommandList;

// Handles placed a third of the way along the chord from each end give a cubic Bezier that runs
// along the straight line at even speed.
const double kThird = 0.333333;

// Null when memory was refused. Callers need no test of their own, since AddData and FindSnapshot
// accept a null list and PointStep turns one into a failed step.
DataList* NewDataList()
{
    return new (std::nothrow) DataList(GetMainHeap());
}

// Copies one point's state into the list. When it returns false the list still belongs to the
// caller, who has to delete it.
bool AddData(DataList* list, int32_t index, const PathCP& cp, bool selected)
{
    if (!list) return false;
    PathCPDataHist h;
    h.index = index;
    h.cp.CopyFrom(cp, false);
    h.selected = selected;
    return list->Add(h) >= 0;
}

// The snapshot of one point of the path (null when memory was refused).
DataList* Snapshot(const PathObject& path, std::initializer_list<int32_t> indexes)
{
    DataList* list = NewDataList();
    for (int32_t i : indexes) {
        if (!AddData(list, i, path.points[i].cp, path.points[i].selected)) {
            delete list;
            return nullptr;
        }
    }
    return list;
}

// Returns a pointer into the list, so that the caller can edit the recorded copy in place before
// the list goes to a PointStep. It should be used only while nothing more is added to the list. A
// null list or an index without a record gives null, which lets the builders skip the edit and
// leave the failure to the step.
PathCP* FindSnapshot(DataList* list, int32_t index)
{
    if (!list) return nullptr;
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        if ((*list)[i].index == index) return &(*list)[i].cp;
    }
    return nullptr;
}

// The curve calculations run in double precision while the points store floats, so values pass
// through Wide on the way in and through Narrow on the way out.
TQVector2Dbl Wide(const TQVector2& v)
{
    return TQVector2Dbl(v.x, v.y);
}

TQVector2 Narrow(const TQVector2Dbl& v)
{
    return TQVector2(static_cast<float>(v.x), static_cast<float>(v.y));
}

// from + k (to - from) in single precision.
TQVector2 Toward(const TQVector2& from, const TQVector2& to, float k)
{
    return TQVector2(from.x + k * (to.x - from.x), from.y + k * (to.y - from.y));
}

// The records of one command, in the order the undo and the redo apply
// them. The redo records are also what the command applies first: each
// through its point operation, so that a failure comes back as its own
// code. A refused record or list leaves the step failed (2), with nothing
// applied.
class PointStep {
public:
    // If the history data cannot be allocated, ok is false from the start. The later calls then
    // just free what they are given and Run returns 2, so the commands can add their records
    // without testing each one.
    PointStep(DocumentWindow& document, int32_t layerIndex, int32_t subLayerIndex)
        : d(document), layer(layerIndex), subLayer(subLayerIndex), step(new (std::nothrow) TQHistoryData()),
          ok(step != nullptr)
    {
    }
    // Deletes the step only if Run has not handed it over. Run sets the pointer to null first, and
    // it also returns early, leaving the step here, when the building failed.
    ~PointStep() { delete step; }
    // The class owns a raw pointer, and a copy would delete the same step a second time.
    PointStep(const PointStep&) = delete;
    PointStep& operator=(const PointStep&) = delete;

    // Each takes its list in every case. render: the record renders the
    // path again and flattens it.
    void Data(bool undo, int32_t kind, DataList* list, bool render,
              const PathSelectStatus& selection = PathSelectStatus())
    {
        // A null list leaves r null, and Keep then marks the step as failed. This is how a refused
        // Snapshot in a command ends as result 2 without a test at the call.
        EditPathCPDocumentHistoryProc* r = nullptr;
        if (list) {
            r = new (std::nothrow)
                EditPathCPDocumentHistoryProc(&d, kind, layer, subLayer, list, render, render, false, selection);
            // The record was not created, so nothing took the list and it has to be freed here.
            if (!r) delete list;
        }
        Keep(undo, r);
    }
    void Indexes(bool undo, IndexList* list, bool render, const PathSelectStatus& selection = PathSelectStatus())
    {
        EditPathCPDocumentHistoryProc* r = nullptr;
        if (list) {
            r = new (std::nothrow) EditPathCPDocumentHistoryProc(&d, layer, subLayer, list, render, render, false,
                                                                 selection);
            if (!r) delete list;
        }
        Keep(undo, r);
    }
    // Carries one attribute command per point, such as a brush, a colour or a taper. There is no
    // render argument, because Apply asks for rendering and refreshing itself for this kind.
    void Commands(bool undo, CommandList* list, const PathSelectStatus& selection)
    {
        EditPathCPDocumentHistoryProc* r = nullptr;
        if (list) {
            r = new (std::nothrow) EditPathCPDocumentHistoryProc(&d, layer, subLayer, list, false, selection);
            if (!r) delete list;
        }
        Keep(undo, r);
    }

    // Applies the redo records in order and pushes the step, or rolls the
    // path back when an apply failed or the history refused the step. 0,
    // 2, or the failed apply's code.
    int32_t Run()
    {
        // Nothing has been applied at this point, so a failed build needs no rollback and the
        // destructor frees the records that were kept.
        if (!ok) return 2;
        int32_t result = 0;
        // Stops at the first code above 0. Codes of 0 or below let the loop go on and do not count
        // as a failure.
        for (int32_t i = 0; i < step->redoProcs.GetCount() && result <= 0; ++i) {
            // The cast holds because Keep, which accepts this record type alone, is the sole place
            // that adds to the redo list.
            const int32_t code = Apply(*static_cast<EditPathCPDocumentHistoryProc*>(step->redoProcs[i]));
            if (code > 0) result = code;
        }
        // Ownership passes to PushOrRollBack, both when the step is pushed and when it is rolled
        // back. Clearing the member first keeps the destructor from deleting the step again.
        TQHistoryData* taken = step;
        step = nullptr;
        return d.PushOrRollBack(taken, result);
    }

private:
    void Keep(bool undo, EditPathCPDocumentHistoryProc* r)
    {
        // Once one record has been refused, each later one is dropped too, so an incomplete step
        // can never reach the apply loop in Run.
        if (!r || !ok) {
            delete r;
            ok = false;
            return;
        }
        // Both lists are filled in call order, so the order of the Data, Indexes and Commands
        // calls in a command is the order of the replay. Those calls have to keep the point
        // indices valid from one record to the next.
        const bool added = undo ? step->AddUndoProc(r, -1) >= 0 : step->redoProcs.Add(r) >= 0;
        if (!added) {
            delete r;
            ok = false;
        }
    }
    // The first run goes through the document's point operations with the redo record's own data,
    // so what is shown after the command is what a redo will produce.
    int32_t Apply(EditPathCPDocumentHistoryProc& r)
    {
        switch (r.kind) {
        case EditPathCPDocumentHistoryProc::kInsert:
            return d.InsertPathCPs(r.layerIndex, r.subLayerIndex, r.points, r.render, r.refresh, nullptr, false);
        case EditPathCPDocumentHistoryProc::kDelete:
            return d.DeletePathCPs(r.layerIndex, r.subLayerIndex, r.indexes, r.render, r.refresh, nullptr, false);
        case EditPathCPDocumentHistoryProc::kReplace:
            return d.ReplacePathCPs(r.layerIndex, r.subLayerIndex, r.points, r.render, r.refresh, nullptr, false);
        case EditPathCPDocumentHistoryProc::kCommands:
            return d.ApplyPathCPCommands(r.layerIndex, r.subLayerIndex, r.commands, true, true, nullptr, false);
        default:
            return -1;
        }
    }

    DocumentWindow& d;
    int32_t layer;
    int32_t subLayer;
    TQHistoryData* step;
    bool ok;
};

// Runs a built step over the current path: the overlays come down while the
// points change; the selection becomes after on success and stays as it was
// otherwise.
int32_t RunCurrentPathStep(DocumentWindow& d, PointStep& step, const PathSelectStatus& after)
{
    // Copied so that a failed step gets the old selection back whatever was done to it meanwhile.
    // The after argument may refer to d.pathSelection itself, as it does for the handle, segment
    // and attribute commands; success then leaves the selection as the step left it.
    const PathSelectStatus before = d.pathSelection;
    d.HidePathOverlays(false);
    const int32_t result = step.Run();
    d.pathSelection = result == 0 ? after : before;
    d.ShowPathOverlay(false, -1);
    return result;
}

} // namespace

// ---------------------------------------------------------------------------
// Control points

int32_t DocumentWindow::InsertPathPoint()
{
    // Splits the selected segment at its middle without changing its shape. The start point gets a
    // shorter next handle, the end point a shorter previous handle, and a new point between them
    // takes the other two handles. The new point's anchor is selected afterwards.
    const CurrentPath c = ReadCurrentPath(*this);
    if (!c.path || !c.SegmentSelection() || (!c.closed && c.point >= c.Last())) return -1;
    FinishPendingEdits();
    PathObject& path = *c.path;
    // The room is reserved before a and b are bound, because they refer to elements of the array,
    // which may move when it grows. A refusal here leaves the path as it was.
    if (!ReservePoints(path.points, c.count + 1)) return 2;
    // For the closing segment of a closed path with 4 points p is 3 and q is 0, while the new
    // point still gets index p + 1 = 4, after the last one.
    const int32_t p = c.point, q = c.Next(p);
    const PathCP& a = path.points[p].cp;
    const PathCP& b = path.points[q].cp;

    // The split of the segment at its middle.
    const SegmentHalves h = SplitSegmentInHalves(a, b, path.points[p].length);
    const TQVector2 aNext = h.startNext, middle = h.middle, middlePrev = h.middlePrev, middleNext = h.middleNext,
                    bPrev = h.endPrev;
    BrushPressObject* first = nullptr;
    BrushPressObject* second = nullptr;
    // The pressure profile is divided by length, not by curve parameter: h.share is the part of
    // the segment's length that lies before the new point.
    if (a.pressure) a.pressure->Split(h.share, &first, &second);
    // Both halves are held while the recorded points take them over. The matching Release calls
    // below also free a half that no record took, for instance because a snapshot was refused.
    if (first) first->Acquire();
    if (second) second->Acquire();

    // The snapshots: the two ends before and after, the new point and its
    // index (after the last point for the closing segment).
    const bool selected = path.points[p].selected || path.points[q].selected;
    // On a closed path of one point the segment starts and ends at the same point. A single record
    // then carries both handle changes; two records for one index would overwrite each other.
    DataList* before = p == q ? Snapshot(path, {p}) : Snapshot(path, {p, q});
    DataList* after = p == q ? Snapshot(path, {p}) : Snapshot(path, {p, q});
    if (PathCP* changed = FindSnapshot(after, p)) {
        changed->nextHandle = aNext;
        changed->SetPressure(first);
    }
    if (PathCP* changed = FindSnapshot(after, q)) changed->prevHandle = bPrev;
    DataList* inserted = NewDataList();
    PathCP point;
    point.CopyFrom(a, false);  // seed, colour, brush, tapers, straight, hidden
    point.anchor = middle;
    point.prevHandle = middlePrev;
    point.nextHandle = middleNext;
    point.handleType = kPathHandleSmooth;
    point.SetPressure(second);
    if (!AddData(inserted, p + 1, point, selected)) {
        delete inserted;
        inserted = nullptr;
    }
    if (first) first->Release();
    if (second) second->Release();
    IndexList* index = new (std::nothrow) IndexList(GetMainHeap());
    if (index && index->Add(PathCPIndexHist(p + 1)) < 0) {
        delete index;
        index = nullptr;
    }

    // The new anchor becomes the selection both after the command and after a redo, since the same
    // value goes into the last redo record.
    const int32_t layer = currentPathIndex.layer, subLayer = currentPathIndex.subLayer;
    const PathSelectStatus added(layer, subLayer, p + 1, kPathPartAnchor, 0.0);
    PointStep step(*this, layer, subLayer);
    // The undo removes the new point first, because the neighbours' records use the old numbering:
    // q = p + 1 is right only once that point is gone. For the same reason the redo replaces the
    // neighbours before it inserts. Only the last record of each list renders, so the path is
    // drawn once per direction.
    step.Indexes(true, index, false);
    step.Data(true, EditPathCPDocumentHistoryProc::kReplace, before, true, pathSelection);
    step.Data(false, EditPathCPDocumentHistoryProc::kReplace, after, false);
    step.Data(false, EditPathCPDocumentHistoryProc::kInsert, inserted, true, added);
    return RunCurrentPathStep(*this, step, added);
}

namespace pathcommands {

// One point b deleted between P and N (both segments curved or not).
MergedSegment MergeAroundPoint(const PathObject& path, int32_t pi, int32_t bi, int32_t ni, double* share)
{
    // P, b and N follow each other on the path. The result gives the handles of one segment from P
    // to N, and share receives the part of the joined length that lay before b, which the caller
    // uses to join the two pressure profiles.
    const PathCP& P = path.points[pi].cp;
    const PathCP& b = path.points[bi].cp;
    const PathCP& N = path.points[ni].cp;
    MergedSegment out;
    const double l1 = path.points[pi].length, l2 = path.points[bi].length, l = l1 + l2;
    // With lengths of 30 and 10 the share is 0.75. Two segments of practically no length give 0,
    // which avoids a division by zero.
    const double f = l < 1e-6 ? 0.0 : l1 / l;
    *share = f;
    // Two straight segments become one straight segment from P to N. The line moves away from b if
    // b was not on it.
    if (P.straight && b.straight) {
        out.straight = true;
        return out;
    }
    out.next = P.nextHandle;
    out.prev = N.prevHandle;
    // A straight segment does not use its handles, so a chord handle a third of the way towards b
    // stands in for the missing one.
    if (P.straight) out.next = Toward(P.anchor, b.anchor, static_cast<float>(kThird));
    if (b.straight) out.prev = Toward(N.anchor, b.anchor, static_cast<float>(kThird));
    if (!P.straight && !b.straight && l >= 1e-6) {
        // Eleven samples along the joined stroke, at their share of its length.
        TQVector2Dbl samples[11];
        double parameters[11];
        samples[0] = Wide(P.anchor);
        samples[10] = Wide(N.anchor);
        for (int32_t i = 0; i <= 10; ++i) parameters[i] = i / 10.0;
        for (int32_t i = 1; i <= 9; ++i) {
            const double u = i / 10.0;
            // Picks the old segment that contains the share u and turns u into a parameter on it.
            // With lengths 30 and 10, u = 0.5 gives 20 / 30 = 0.67 on the first segment and u =
            // 0.8 gives 2 / 10 = 0.2 on the second. Neither division can be by zero: f >= u needs
            // a positive l1, and f < u a positive l2.
            if (f >= u) {
                samples[i] = GetBezierPoint(Wide(P.anchor), Wide(P.nextHandle), Wide(b.prevHandle), Wide(b.anchor),
                                            u * l / l1);
            } else {
                samples[i] = GetBezierPoint(Wide(b.anchor), Wide(b.nextHandle), Wide(N.prevHandle), Wide(N.anchor),
                                            (u * l - l1) / l2);
            }
        }
        TQVector2Dbl fit[4];
        // FitBezier returns 0 for failure. A successful fit is used as it stands; otherwise the
        // joined handles chosen above are kept and corrected below.
        if (FitBezier(samples, 11, parameters, 1.0, fit) != 0) {
            out.next = Narrow(fit[1]);
            out.prev = Narrow(fit[2]);
            return out;
        }
    }
    // The joined cubic moved so that it passes through the deleted anchor.
    const TQVector2Dbl p0 = Wide(P.anchor), p1 = Wide(out.next), p2 = Wide(out.prev), p3 = Wide(N.anchor);
    const TQVector2Dbl at = GetBezierPoint(p0, p1, p2, p3, f);
    const TQVector2Dbl offset(b.anchor.x - at.x, b.anchor.y - at.y);
    TQVector2Dbl moved[4];
    // No cubic with these ends could be moved as asked, so the merged segment falls back to a
    // straight line.
    if (MoveBezierPoint(p0, p1, p2, p3, f, offset, moved)) {
        out.next = Narrow(moved[1]);
        out.prev = Narrow(moved[2]);
    } else {
        out.straight = true;
    }
    return out;
}

} // namespace pathcommands

namespace {

// The segment b-c deleted between P and N: one cubic with fixed ends fitted
// through the four anchors, straight when all three were or the fit fails.
MergedSegment MergeAroundSegment(const PathObject& path, int32_t pi, int32_t bi, int32_t ci, int32_t ni,
                                 double shares[3])
{
    const double l1 = path.points[pi].length, l2 = path.points[bi].length, l3 = path.points[ci].length;
    const double l = l1 + l2 + l3;
    // Lengths of 10, 20 and 10 give shares of 0.25, 0.5 and 0.25. When there is practically no
    // length, equal thirds keep the later join of the pressure profiles defined.
    shares[0] = l < 1e-6 ? 1.0 / 3.0 : l1 / l;
    shares[1] = l < 1e-6 ? 1.0 / 3.0 : l2 / l;
    shares[2] = l < 1e-6 ? 1.0 / 3.0 : l3 / l;
    MergedSegment out;
    if (path.points[pi].cp.straight && path.points[bi].cp.straight && path.points[ci].cp.straight) {
        out.straight = true;
        return out;
    }
    const TQVector2Dbl anchors[4] = {Wide(path.points[pi].cp.anchor), Wide(path.points[bi].cp.anchor),
                                     Wide(path.points[ci].cp.anchor), Wide(path.points[ni].cp.anchor)};
    // The parameters are the running sums of the lengths, so each anchor is fitted at its place
    // along the old stroke: 10, 20 and 10 give 0, 0.25, 0.75 and 1.
    const double parameters[4] = {0.0, l < 1e-6 ? 0.0 : l1 / l, l < 1e-6 ? 0.0 : (l1 + l2) / l, 1.0};
    TQVector2Dbl fit[4];
    if (FitBezier(anchors, 4, parameters, 1.0, fit) == 0) {
        out.straight = true;
        return out;
    }
    out.next = Narrow(fit[1]);
    out.prev = Narrow(fit[2]);
    return out;
}

} // namespace

// Deletes the selected point or both ends of the selected segment and closes the gap with one
// fitted segment. At an end of an open path the rest is just cut shorter. Without a usable
// selection, or when too few points would remain, the whole sub-layer is removed instead.
int32_t DocumentWindow::DeletePathPoint()
{
    const CurrentPath c = ReadCurrentPath(*this);
    if (!c.path || toolInProgress != -1) return -1;
    FinishPendingEdits();
    PathObject& path = *c.path;
    const int32_t layer = currentPathIndex.layer, subLayer = currentPathIndex.subLayer;
    const bool segment = c.SegmentSelection();
    // An open path has to keep 2 points and a closed one 1. Deleting a point from an open path
    // gives least = 2, so the last index must be at least 2 and the path needs 3 points; deleting
    // a segment from it needs 4. A closed path needs 2 points for a point and 3 for a segment.
    const int32_t least = 1 + (c.closed ? 0 : 1) + (segment ? 1 : 0);
    if (!(segment || c.PointSelection()) || c.Last() < least) {
        // Too few points would remain: the whole path goes. The sub-layer
        // that takes its row (the layer panel's current row) becomes
        // current, after the redo as well; the removed path stays current
        // with none left (undo makes it current again, with its marks).
        HidePathOverlays(false);
        TQHistoryData* removal = new (std::nothrow) TQHistoryData();
        if (!removal) {
            ShowPathOverlay(false, -1);
            return 2;
        }
        int32_t result = RemoveSubLayer(layer, subLayer, removal, true, nullptr, true);
        const int32_t next = result == 0 ? layers[layer]->GetCurrentSubLayer() : -1;
        const PathSelectStatus taking(layer, next, -1, kPathPartWhole, 0.0);
        // The selection goes into the last redo record, so that a redo ends on the same sub-layer
        // as the command. It is skipped when no sub-layer is left to take the row.
        if (result == 0 && next >= 0 && removal->redoProcs.GetCount() > 0) {
            static_cast<EditSubLayerDocumentHistoryProc*>(removal->redoProcs[removal->redoProcs.GetCount() - 1])
                ->selection = taking;
        }
        result = PushOrRollBack(removal, result);
        if (result == 0) {
            // Done only after the step has been accepted. After a rollback the path is back in its
            // layer and has to stay the current one.
            DropCurrentPathObject(&path);
            if (next >= 0) {
                SelectSubLayer(layer, next, false, true, true, false, true);
                pathSelection = taking;
            }
        }
        ShowPathOverlay(false, -1);
        return result;
    }

    // The deleted points (first, and second for a segment) and the
    // neighbours that stay: P before them, N after them (-1: none).
    const int32_t b = c.point;
    const int32_t e = segment ? c.Next(b) : b;  // the last deleted point
    int32_t pi = c.closed || b != 0 ? c.Previous(b) : -1;
    // For the closing segment of a closed path with 5 points b is 4 and e is 0, so P is 3 and N is
    // 1. On an open path a deleted first point leaves no P, and a deleted last point leaves no N.
    int32_t ni = c.closed || e != c.Last() ? c.Next(e) : -1;
    // On a closed path of 2 points with point 1 deleted, P and N are both point 0. One record must
    // then hold all changes to it, so N is dropped and single becomes true.
    if (pi >= 0 && pi == ni) ni = -1;  // one point remains on a closed path
    const bool merge = c.closed || (b != 0 && e != c.Last());
    const bool single = pi >= 0 && ni < 0 && c.closed;

    // Separate copies for the undo and the redo. Only the after copies are edited below; the path
    // itself stays untouched until the step runs.
    DataList* beforeP = pi >= 0 ? Snapshot(path, {pi}) : nullptr;
    DataList* afterP = pi >= 0 ? Snapshot(path, {pi}) : nullptr;
    DataList* beforeN = ni >= 0 ? Snapshot(path, {ni}) : nullptr;
    DataList* afterN = ni >= 0 ? Snapshot(path, {ni}) : nullptr;
    PathCP* newP = FindSnapshot(afterP, pi);
    PathCP* newN = FindSnapshot(afterN, ni);
    BrushPressObject* joined = nullptr;
    if (merge && single && newP) {
        // The one point left: its segment runs to itself.
        newP->prevHandle = newP->nextHandle = TQVector2(0.0f, 0.0f);
        newP->straight = false;
        joined = segment ? BrushPressObject::JoinThree(path.points[pi].cp.pressure, path.points[b].cp.pressure,
                                                       path.points[e].cp.pressure, 1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0)
                         : BrushPressObject::Join(path.points[pi].cp.pressure, path.points[b].cp.pressure, 0.5, 0.5);
    } else if (merge && newP && newN) {
        MergedSegment merged;
        if (segment) {
            double shares[3];
            merged = MergeAroundSegment(path, pi, b, e, ni, shares);
            joined = BrushPressObject::JoinThree(path.points[pi].cp.pressure, path.points[b].cp.pressure,
                                                 path.points[e].cp.pressure, shares[0], shares[1], shares[2]);
        } else {
            double share = 0.0;
            merged = MergeAroundPoint(path, pi, b, ni, &share);
            joined = BrushPressObject::Join(path.points[pi].cp.pressure, path.points[b].cp.pressure, share,
                                            1.0 - share);
        }
        // A straight result sets the flag alone and leaves the recorded handles as they were,
        // because a straight segment does not use them.
        newP->straight = merged.straight;
        if (!merged.straight) {
            newP->nextHandle = merged.next;
            newN->prevHandle = merged.prev;
        }
    }
    // The joined profile is held across SetPressure and then released, so it lives on only if the
    // record for P took it. The merged segment starts at P, so P is the point that carries the
    // profile.
    if (merge) {
        if (joined) joined->Acquire();
        if (newP) newP->SetPressure(joined);
        if (joined) joined->Release();
        // The merged handles are worked out without regard to the handle on the other side of each
        // anchor, so the two sides need not line up any more and the point becomes sharp. The end
        // points of an open path keep their type.
        if (newP && newP->handleType != kPathHandleEnd) newP->handleType = kPathHandleSharp;
        if (newN && newN->handleType != kPathHandleEnd) newN->handleType = kPathHandleSharp;
    } else {
        // An end cut off: the neighbour that remains is the new end.
        if (newP) newP->handleType = kPathHandleEnd;
        if (newN) newN->handleType = kPathHandleEnd;
    }

    // The deleted points ascending (re-inserted in that order), their
    // indices descending (deleted in that order).
    const int32_t low = b < e ? b : e, high = b < e ? e : b;
    // A segment takes two points and a single point one, so the same index is not recorded twice.
    DataList* removed = low == high ? Snapshot(path, {low}) : Snapshot(path, {low, high});
    IndexList* index = new (std::nothrow) IndexList(GetMainHeap());
    // The higher index has to go first. With points 2 and 3, removing 3 leaves 2 in its place,
    // while removing 2 first would turn the old point 3 into point 2.
    if (index && (index->Add(PathCPIndexHist(high)) < 0 || (low != high && index->Add(PathCPIndexHist(low)) < 0))) {
        delete index;
        index = nullptr;
    }

    const PathSelectStatus whole(layer, subLayer, -1, kPathPartWhole, 0.0);
    PointStep step(*this, layer, subLayer);
    // The undo puts the deleted points back first, which restores the old numbering that the
    // neighbours' records need. This insertion does not render, because the path is still half
    // restored.
    step.Data(true, EditPathCPDocumentHistoryProc::kInsert, removed, false);
    if (pi >= 0) {
        // When there is no N this is the last undo record, so it takes over the rendering and the
        // old selection that the record for N carries otherwise.
        step.Data(true, EditPathCPDocumentHistoryProc::kReplace, beforeP, ni < 0, ni < 0 ? pathSelection
                                                                                          : PathSelectStatus());
    }
    if (ni >= 0) step.Data(true, EditPathCPDocumentHistoryProc::kReplace, beforeN, true, pathSelection);
    // The redo changes the neighbours while the old indices still hold and then deletes. The
    // deletion comes last, renders once and leaves the whole path selected.
    if (pi >= 0) step.Data(false, EditPathCPDocumentHistoryProc::kReplace, afterP, false);
    if (ni >= 0) step.Data(false, EditPathCPDocumentHistoryProc::kReplace, afterN, false);
    step.Indexes(false, index, true, whole);
    return RunCurrentPathStep(*this, step, whole);
}

namespace {

// The points whose direction-point type the handle commands set: a point
// selection's point unless it ends an open path; a segment selection's two
// ends, of which an open path's end points never change.
int32_t HandleTargets(const CurrentPath& c, int32_t targets[2])
{
    int32_t count = 0;
    if (c.PointSelection()) {
        // The end points of an open path have a handle on one side only, so there is no pair of
        // handles for a type to relate.
        if (c.closed || (c.point != 0 && c.point != c.Last())) targets[count++] = c.point;
    } else if (c.SegmentSelection()) {
        const int32_t p = c.point, q = c.Next(p);
        if (c.closed) {
            targets[count++] = p;
            if (q != p) targets[count++] = q;
        } else if (c.count >= 3 && p < c.Last()) {
            if (p != 0) targets[count++] = p;
            if (q != c.Last()) targets[count++] = q;
        }
    }
    return count;
}

// The segment the segment-type commands change: the segment selection's
// start, or -1.
int32_t SegmentTarget(const CurrentPath& c)
{
    // Besides the segment selection itself, the last point of an open path is excluded because no
    // segment starts there.
    if (!c.SegmentSelection()) return -1;
    if (!c.closed && c.point >= c.Last()) return -1;
    return c.point;
}

} // namespace

bool DocumentWindow::CanSetPathHandleType(int32_t type)
{
    const CurrentPath c = ReadCurrentPath(*this);
    // Only the types from kPathHandleSymmetric to kPathHandleSharp can be chosen, which relies on
    // the order of the constants.
    if (!c.path || type < kPathHandleSymmetric || type > kPathHandleSharp) return false;
    int32_t targets[2];
    const int32_t count = HandleTargets(c, targets);
    for (int32_t k = 0; k < count; ++k) {
        // One target with another type is enough to enable the command. Points that already have
        // the type are passed over later, when the records are built.
        if (c.path->points[targets[k]].cp.handleType != type) return true;
    }
    return false;
}

int32_t DocumentWindow::SetPathHandleType(int32_t type)
{
    if (!CanSetPathHandleType(type)) return -1;
    const CurrentPath c = ReadCurrentPath(*this);
    FinishPendingEdits();
    PathObject& path = *c.path;
    int32_t targets[2];
    const int32_t count = HandleTargets(c, targets);
    DataList* before = NewDataList();
    DataList* after = NewDataList();
    bool built = before && after;
    for (int32_t k = 0; k < count && built; ++k) {
        const int32_t i = targets[k];
        const PathCPData& point = path.points[i];
        // A point that already has the type gets no record, so neither undo nor redo touches it.
        // CanSetPathHandleType has made sure that at least one record remains.
        if (point.cp.handleType == type) continue;
        PathCP changed;
        changed.CopyFrom(point.cp, false);
        // The neighbours are read from the unchanged path, not from the records. When both ends of
        // a segment are targets, the second result therefore does not depend on the first.
        changed.SetHandleType(static_cast<int8_t>(type), &path.points[c.Previous(i)].cp, &path.points[c.Next(i)].cp);
        built = AddData(before, i, point.cp, point.selected) && AddData(after, i, changed, point.selected);
    }
    // No PointStep has taken the lists yet, so they are freed here.
    if (!built) {
        delete before;
        delete after;
        return 2;
    }
    const int32_t layer = currentPathIndex.layer, subLayer = currentPathIndex.subLayer;
    PointStep step(*this, layer, subLayer);
    step.Data(true, EditPathCPDocumentHistoryProc::kReplace, before, true, pathSelection);
    step.Data(false, EditPathCPDocumentHistoryProc::kReplace, after, true, pathSelection);
    return RunCurrentPathStep(*this, step, pathSelection);
}

bool DocumentWindow::CanSetPathSegmentType(bool straight)
{
    const CurrentPath c = ReadCurrentPath(*this);
    if (!c.path) return false;
    const int32_t p = SegmentTarget(c);
    // A straight segment cannot be made straight again, nor a curved one curved, so no step
    // without effect gets into the history.
    return p >= 0 && c.path->points[p].cp.straight != straight;
}

int32_t DocumentWindow::SetPathSegmentType(bool straight)
{
    if (!CanSetPathSegmentType(straight)) return -1;
    const CurrentPath c = ReadCurrentPath(*this);
    FinishPendingEdits();
    PathObject& path = *c.path;
    const int32_t p = SegmentTarget(c), q = c.Next(p);
    // Making a segment curved sets a handle at both ends and needs both points. Making it straight
    // changes only the flag on the start point. On a closed path of one point both ends are the
    // same point and one record is enough.
    const bool both = !straight && q != p;
    DataList* before = both ? Snapshot(path, {p, q}) : Snapshot(path, {p});
    DataList* after = both ? Snapshot(path, {p, q}) : Snapshot(path, {p});
    PathCP* start = FindSnapshot(after, p);
    // Null when a segment between two points becomes straight, since the end was not recorded
    // then. On a path of one point it is the same record as start.
    PathCP* end = FindSnapshot(after, q);
    if (start) {
        start->straight = straight;
        if (!straight && end) {
            // Handles on the chord: the curve keeps the straight shape.
            const TQVector2 a = path.points[p].cp.anchor, z = path.points[q].cp.anchor;
            // With anchors at (0, 0) and (30, 0) the handles go to about (10, 0) and (20, 0). The
            // handles stored before are replaced, because they may describe quite another curve.
            start->nextHandle = Toward(a, z, static_cast<float>(kThird));
            end->prevHandle = Toward(z, a, static_cast<float>(kThird));
        }
    }
    const int32_t layer = currentPathIndex.layer, subLayer = currentPathIndex.subLayer;
    PointStep step(*this, layer, subLayer);
    step.Data(true, EditPathCPDocumentHistoryProc::kReplace, before, true, pathSelection);
    step.Data(false, EditPathCPDocumentHistoryProc::kReplace, after, true, pathSelection);
    return RunCurrentPathStep(*this, step, pathSelection);
}

// ---------------------------------------------------------------------------
// Structure: open, close, split, reverse

namespace pathcommands {

// Works out the two halves without changing either point, so InsertPathPoint can put the results
// into its records. The length is the segment's stored length and is needed only for a curved
// segment's share.
SegmentHalves SplitSegmentInHalves(const PathCP& a, const PathCP& b, double length)
{
    SegmentHalves h;
    if (a.straight) {
        h.middle = Toward(a.anchor, b.anchor, 0.5f);
        return h;
    }
    const TQVector2Dbl p0 = Wide(a.anchor), p1 = Wide(a.nextHandle), p2 = Wide(b.prevHandle), p3 = Wide(b.anchor);
    TQVector2Dbl parts[7];
    // The seven points are two cubics that share parts[3], the new anchor: 0 to 3 form the first
    // half and 3 to 6 the second. Points 0 and 6 are the unchanged ends and are not passed on.
    SplitBezier(p0, p1, p2, p3, 0.5, parts);
    h.startNext = Narrow(parts[1]);
    h.middlePrev = Narrow(parts[2]);
    h.middle = Narrow(parts[3]);
    h.middleNext = Narrow(parts[4]);
    h.endPrev = Narrow(parts[5]);
    // The middle by parameter need not be the middle by length. If the first half measures 30 of
    // 100, the share is 0.3. A segment of practically no length keeps the default share.
    if (length >= 1e-6) h.share = GetBezierLength(p0, p1, p2, p3, 0.5) / length;
    return h;
}

// Builds a new path and leaves the old one alone, so the caller can exchange the two in one undo
// step. The caller owns the returned reference; null means that nothing was built or that memory
// was refused.
PathObject* MakeClosedPath(PathObject& old, ClosingKind kind, double zoom)
{
    const int32_t n = old.points.GetCount(), last = n - 1;
    if (n == 0) return nullptr;
    const bool start = kind == ClosingKind::kJoinAtStart;
    PathObject* fresh = NewPathLike(old);
    if (!fresh) return nullptr;
    bool built = true;
    if (kind == ClosingKind::kMerge) {
        // Merge: the two ends become one sharp point halfway between them.
        built = n < 2 || AppendRange(*fresh, old, 0, n - 2);
        if (built && n >= 2) {
            PathCP& first = fresh->points[0].cp;
            const PathCP& end = old.points[last].cp;
            first.anchor = Toward(old.points[0].cp.anchor, end.anchor, 0.5f);
            // The last segment now ends at the merged point, so it brings along the handle it used
            // to arrive with. The old last point itself is not copied.
            first.prevHandle = end.prevHandle;
            first.handleType = kPathHandleSharp;
        }
    } else {
        // Join: a closing segment from the old last point to the old first.
        built = start ? AppendPoint(*fresh, old, last) && (n < 2 || AppendRange(*fresh, old, 0, n - 2))
                      : AppendRange(*fresh, old, 0, last);
        if (built) {
            // Joining at the start puts the old last point in front. Old points 0 to 3 become 3,
            // 0, 1, 2, so the old first point stands at index 1 and the closing segment is segment
            // 0. Joining at the end keeps the order, and the closing segment is the last one.
            const int32_t firstAt = start ? 1 : 0, lastAt = start ? 0 : last;
            PathCP& first = fresh->points[firstAt].cp;
            PathCP& end = fresh->points[lastAt].cp;
            // The missing handle is the existing one mirrored through the anchor, so the closing
            // segment continues the stroke's direction. An anchor at (10, 10) with its next handle
            // at (14, 12) gets its previous handle at (6, 8).
            first.prevHandle = TQVector2(2.0f * first.anchor.x - first.nextHandle.x,
                                         2.0f * first.anchor.y - first.nextHandle.y);
            end.nextHandle = TQVector2(2.0f * end.anchor.x - end.prevHandle.x, 2.0f * end.anchor.y - end.prevHandle.y);
            first.handleType = kPathHandleSharp;
            end.handleType = kPathHandleSharp;
            // The closing segment takes the look of the segment beside it.
            const int32_t sourceOld = start ? 0 : (n >= 2 ? n - 2 : 0);
            // A segment's look is stored in the point it starts from, and the closing segment
            // starts from the old last point. That point started no segment before, so it takes
            // the values of the neighbouring one.
            const PathCP& source = old.points[sourceOld].cp;
            end.seed = source.seed;
            end.color = source.color;
            end.SetBrush(source.brush);
            end.prevShape = source.prevShape;
            end.prevExtent = source.prevExtent;
            end.nextShape = source.nextShape;
            end.nextExtent = source.nextExtent;
            // Flattening has to come before the lengths are read below: the closing segment is new
            // and has no measured length yet.
            fresh->Flatten(zoom, false);
            // The neighbour's pressure profile split over the two segments.
            const int32_t earlier = start ? 0 : (last >= 1 ? last - 1 : 0);
            const int32_t later = start ? 1 : last;
            // The profile comes from the segment that existed before: the old first segment, now
            // at index 1, or the old last one. After the split it runs on over the old and the
            // closing segment together.
            const int32_t sourceNew = start ? 1 : earlier;
            BrushPressObject* profile = fresh->points[sourceNew].cp.pressure;
            const double l1 = fresh->points[earlier].length, l2 = fresh->points[later].length;
            BrushPressObject* parts[2] = {nullptr, nullptr};
            // With lengths of 20 and 60 the profile is cut at 0.25. The split has to happen before
            // SetPressure, which replaces the profile being read. Without a profile or a length
            // both parts stay null.
            if (profile && l1 + l2 >= 1e-6) profile->Split(l1 / (l1 + l2), &parts[0], &parts[1]);
            for (BrushPressObject* part : parts) {
                if (part) part->Acquire();
            }
            fresh->points[earlier].cp.SetPressure(parts[0]);
            fresh->points[later].cp.SetPressure(parts[1]);
            for (BrushPressObject* part : parts) {
                if (part) part->Release();
            }
        }
    }
    if (!built) {
        // A partly filled path is released, so the caller sees either a complete path or null.
        fresh->Release();
        return nullptr;
    }
    return fresh;
}

} // namespace pathcommands

namespace {

// The area a sub-layer shows.
VMRect AreaOf(LayerObject* object)
{
    // A null object leaves the default rectangle, so callers need not test the pointer first.
    VMRect area;
    if (object) object->GetContentBounds(area, true, false);
    return area;
}

// The common end of open, close and reverse: fresh replaces the current
// path with one undo step (undo restores undoSelection, redo the whole
// path); a render failure rolls the replacement back. Takes fresh's
// reference.

int32_t SwapInCurrentPath(DocumentWindow& d, PathObject* fresh, const PathSelectStatus& undoSelection)
{
    const int32_t layer = d.currentPathIndex.layer, subLayer = d.currentPathIndex.subLayer;
    const PathSelectStatus whole(layer, subLayer, -1, kPathPartWhole, 0.0);
    fresh->CountSelected();
    TQHistoryData* step = new (std::nothrow) TQHistoryData();
    if (!step) {
        fresh->Release();
        return 2;
    }
    d.HidePathOverlays(false);
    // Measured before the exchange, while the old path is still in its place. Rendering with it
    // also redraws the parts that the new path no longer covers.
    const VMRect area = AreaOf(d.currentPathObject);
    int32_t result = d.ReplaceSubLayer(layer, subLayer, fresh, step, false, &area, true);
    // The local reference ends here whether or not the exchange succeeded, and fresh must not be
    // used after this.
    fresh->Release();
    if (result == 0) {
        // The selections are set only after a successful exchange, because the records they go
        // into are added by ReplaceSubLayer.
        static_cast<EditSubLayerDocumentHistoryProc*>(step->undoProcs[0])->selection = undoSelection;
        static_cast<EditSubLayerDocumentHistoryProc*>(step->redoProcs[step->redoProcs.GetCount() - 1])->selection =
            whole;
        result = d.RenderPath(layer, subLayer, true, &area, false);
        // Here -1 is not a failure; only codes above 0 should undo the exchange.
        if (result == -1) result = 0;
    }
    result = d.PushOrRollBack(step, result);
    // Runs after success and after a rollback alike, because the object standing in the row may
    // have been exchanged in either case. The selection is assigned afterwards, so that it has the
    // last word.
    d.SelectSubLayer(layer, subLayer, false, true, true, false, true);
    d.pathSelection = result == 0 ? whole : undoSelection;
    d.ShowPathOverlay(false, -1);
    return result;
}

// The selection the undo of a structure command restores: the selection
// when it is on the current path, else the whole path.
PathSelectStatus StructureUndoSelection(const CurrentPath& c, DocumentWindow& d)
{
    if (c.onPath) return d.pathSelection;
    return PathSelectStatus(d.currentPathIndex.layer, d.currentPathIndex.subLayer, -1, kPathPartWhole, 0.0);
}

} // namespace

int32_t DocumentWindow::OpenPath()
{
    const CurrentPath c = ReadCurrentPath(*this);
    if (!c.path || toolInProgress != -1 || !c.closed) return -1;
    FinishPendingEdits();
    // The path is opened at the selected point or at the start of the selected segment, and at
    // point 0 when nothing is selected on it.
    const int32_t s = c.PointSelection() || c.SegmentSelection() ? c.point : 0;
    PathObject* fresh = MakeOpenedPath(*c.path, s);
    if (!fresh) return 2;
    return SwapInCurrentPath(*this, fresh, StructureUndoSelection(c, *this));
}

int32_t DocumentWindow::ClosePath()
{
    const CurrentPath c = ReadCurrentPath(*this);
    if (!c.path || toolInProgress != -1 || c.closed) return -1;
    FinishPendingEdits();
    const int32_t last = c.Last();
    // The selection decides how the ends meet. With points 0 to 4, point 0 or segment 0 joins at
    // the start, point 4 or segment 3 joins at the end, and anything else merges the two ends into
    // one point. On a path of 2 points segment 0 fits both tests, and the start wins.
    const bool startSelected = (c.PointSelection() || c.SegmentSelection()) && c.point == 0;
    const bool endSelected = (c.PointSelection() && c.point == last) || (c.SegmentSelection() && c.point + 1 == last);
    const ClosingKind kind = startSelected ? ClosingKind::kJoinAtStart
                                           : (endSelected ? ClosingKind::kJoinAtEnd : ClosingKind::kMerge);
    // The zoom is passed as a factor, so 150 percent becomes 1.5. It is used when the new path is
    // flattened to measure its segments.
    PathObject* fresh = MakeClosedPath(*c.path, kind, zoomPercent / 100.0);
    if (!fresh) return 2;
    return SwapInCurrentPath(*this, fresh, StructureUndoSelection(c, *this));
}

int32_t DocumentWindow::ReversePath()
{
    const CurrentPath c = ReadCurrentPath(*this);
    if (!c.path || toolInProgress != -1) return -1;
    FinishPendingEdits();
    PathObject* fresh = MakeReversedPath(*c.path);
    if (!fresh) return 2;
    return SwapInCurrentPath(*this, fresh, StructureUndoSelection(c, *this));
}

int32_t DocumentWindow::SplitPath()
{
    if (toolInProgress != -1 || !CanSplitPath()) return -1;
    const CurrentPath c = ReadCurrentPath(*this);
    FinishPendingEdits();
    PathObject& old = *c.path;
    const int32_t p = c.point, last = c.Last();
    // The pieces as ranges of old points (ends shared); d: the offset of the
    // piece that ends up selected.
    int32_t ranges[3][2];
    // The pieces end up in reverse order, so with two pieces offset 1 is the first piece and
    // offset 0 the second. The values of d below are chosen so that a selected segment ends up as
    // the selected piece; for a selected point it is the part before the point.
    int32_t pieces = 0, d = 1;
    auto piece = [&](int32_t a, int32_t b) {
        ranges[pieces][0] = a;
        ranges[pieces][1] = b;
        ++pieces;
    };
    if (c.PointSelection()) {
        piece(0, p);
        piece(p, last);
    } else if (c.closed) {
        // The first range runs the long way round. With 5 points and segment 1 it goes from 2
        // through 3, 4 and 0 to 1, and the second range is the segment from 1 to 2.
        piece(c.Next(p), p);
        piece(p, c.Next(p));
        d = 0;
    } else if (p == 0) {
        piece(0, 1);
        piece(1, last);
    } else if (p + 1 == last) {
        piece(0, p);
        piece(p, last);
        d = 0;
    } else {
        // A segment inside an open path gives three pieces. With points 0 to 5 and segment 2 they
        // are 0 to 2, 2 to 3 and 3 to 5, and d = 1 selects the middle one.
        piece(0, p);
        piece(p, p + 1);
        piece(p + 1, last);
    }
    PathObject* made[3] = {nullptr, nullptr, nullptr};
    bool built = true;
    for (int32_t i = 0; i < pieces && built; ++i) {
        made[i] = NewPathLike(old);
        built = made[i] && AppendRange(*made[i], old, ranges[i][0], ranges[i][1]);
        if (built) {
            // The new ends may have been inner points of the old path, so their marks have to be
            // set again for each piece.
            MarkEnds(*made[i]);
            made[i]->CountSelected();
        }
    }
    // Drops the local references. Entries that were not built are null and are skipped, so it also
    // serves the early exit.
    auto release = [&]() {
        for (PathObject* m : made) {
            if (m) m->Release();
        }
    };
    // A piece that could not be built leaves step null as well, so both failures share one exit
    // before the document is touched.
    TQHistoryData* step = built ? new (std::nothrow) TQHistoryData() : nullptr;
    if (!step) {
        release();
        return 2;
    }
    const int32_t layer = currentPathIndex.layer, subLayer = currentPathIndex.subLayer;
    const PathSelectStatus selected(layer, subLayer + d, -1, kPathPartWhole, 0.0);
    HidePathOverlays(false);
    VMRect area = AreaOf(currentPathObject);
    // The first piece in the old one's place, the others inserted at the
    // same index (so they read, upwards: last piece, ..., first piece).
    int32_t result = ReplaceSubLayer(layer, subLayer, made[0], step, false, &area, true);
    if (result == 0) static_cast<EditSubLayerDocumentHistoryProc*>(step->undoProcs[0])->selection = pathSelection;
    for (int32_t i = 1; i < pieces && result == 0; ++i) {
        // Each insertion at the same index pushes the earlier pieces one row up, which gives the
        // reversed order that d counts on.
        result = InsertSubLayer(layer, subLayer, made[i], step, false, &area, false);
        if (result == 0 && i == pieces - 1) {
            static_cast<EditSubLayerDocumentHistoryProc*>(step->redoProcs[step->redoProcs.GetCount() - 1])
                ->selection = selected;
        }
    }
    release();
    // The pieces are rendered only after all of them are in place, and the layer is then refreshed
    // once over the common area instead of once for each piece.
    for (int32_t i = 0; i < pieces && result == 0; ++i) {
        const int32_t code = RenderPath(layer, subLayer + i, true, nullptr, true);
        if (code > 0) result = code;
    }
    if (result == 0 && !canvasarea::IsEmpty(area)) {
        const int32_t code = RefreshLayer(layer, &area, true, false);
        if (code > 0) result = code;
    }
    if (result == 0) {
        // The last records of each list redraw the area once.
        static_cast<EditSubLayerDocumentHistoryProc*>(step->undoProcs[step->undoProcs.GetCount() - 1])->rect = area;
        EditSubLayerDocumentHistoryProc* lastRedo =
            static_cast<EditSubLayerDocumentHistoryProc*>(step->redoProcs[step->redoProcs.GetCount() - 1]);
        lastRedo->rect = area;
        lastRedo->option = 1;
    }
    result = PushOrRollBack(step, result);
    // Kept because SelectSubLayer may set a selection of its own, and the failure branch has to
    // put this one back.
    const PathSelectStatus before = pathSelection;
    if (result == 0) {
        SelectSubLayer(layer, subLayer + d, false, true, true, false, true);
        pathSelection = selected;
    } else {
        SelectSubLayer(layer, subLayer, false, true, true, false, true);
        pathSelection = before;
    }
    ShowPathOverlay(false, -1);
    return result;
}

// ---------------------------------------------------------------------------
// A path layer converted to drawing and back

int32_t DocumentWindow::ConvertToDrawLayer(int32_t index)
{
    // A negative index stands for the current layer, as in RevertToPathLayer.
    const int32_t at = index < 0 ? currentLayer : index;
    if (toolInProgress != -1 || at < 0 || at >= layers.GetCount() || !layers[at] || !layers[at]->IsPathLayer(false))
        return -1;
    // The cast also guards against a layer that calls itself a path layer but is not a
    // LayerObjectPath.
    LayerObjectPath* layer = dynamic_cast<LayerObjectPath*>(layers[at]);
    if (!layer) return -1;
    FinishPendingEdits();
    // Replaying 33024 with a value sets the flag to it and re-renders.
    TQHistoryData* step = new (std::nothrow) TQHistoryData();
    if (!step) return 2;
    // The undo record sets the flag to 0 and the redo record sets it to 1. Both are in the step
    // before the layer changes, so a refusal leaves nothing to restore.
    if (!AddRecordPair(step, new (std::nothrow) CommandDocumentHistoryProc(this, kCmdSetPathLayerConverted, at, 0),
                       new (std::nothrow) CommandDocumentHistoryProc(this, kCmdSetPathLayerConverted, at, 1))) {
        delete step;
        return 2;
    }
    HidePathOverlays(false);
    // Only the flag changes. The layer keeps the pixels its paths were last rendered to, and
    // drawing continues on those, so no rendering is needed here.
    layer->converted = true;
    if (!background) shell->RefreshLayerPanel(this, true);
    const int32_t result = PushOrRollBack(step, 0);
    ShowPathOverlay(false, -1);
    return result;
}

// Makes a converted layer render from its paths again, which replaces what was drawn on it since.
// With replay set no step is recorded and the result of the rendering is the whole effect;
// otherwise the drawn pixels are saved for the undo first.
int32_t DocumentWindow::RevertToPathLayer(int32_t index, bool replay)
{
    const int32_t at = index < 0 ? currentLayer : index;
    if (toolInProgress != -1 || at < 0 || at >= layers.GetCount() || !layers[at]) return -1;
    LayerObjectPath* layer = dynamic_cast<LayerObjectPath*>(layers[at]);
    // IsPathLayer(true) accepts a converted layer and IsPathLayer(false) does not, so the two
    // together let through just the converted ones.
    if (!layer || !layer->IsPathLayer(true) || layer->IsPathLayer(false)) return -1;
    FinishPendingEdits();
    TQHistoryData* step = nullptr;
    if (!replay) {
        // Undo: the flag set again without re-rendering, then the pixels the
        // drawing layer had.
        step = new (std::nothrow) TQHistoryData();
        if (!step) return 2;
        VMRect area;
        layer->GetContentBounds(area, true, false);
        bool built = true;
        if (!canvasarea::IsEmpty(area)) {
            // The pixels have to be captured before the rendering below overwrites them. An empty
            // layer needs no such record.
            SetImageDocumentHistoryProc* pixels = CreateSetImageProc(area, at, -1, false);
            built = pixels && step->AddUndoProc(pixels, -1) >= 0;
            if (!built) delete pixels;
        }
        CommandDocumentHistoryProc* flag =
            built ? new (std::nothrow) CommandDocumentHistoryProc(this, kCmdPathLayerConvertedFlag, at, 0) : nullptr;
        // Position 0 puts the flag in front of the pixels, so an undo makes the layer a drawing
        // layer before it writes the saved pixels back.
        built = flag && step->AddUndoProc(flag, 0) >= 0;
        if (!built) {
            delete flag;
            delete step;
            return 2;
        }
    }
    // Cleared before the rendering, so that the layer counts as a path layer again while its
    // sub-layers are drawn.
    layer->converted = false;
    const int32_t result = RenderSubLayers(at, true, true);
    if (result > 0) {
        // A failed render leaves the layer a drawing layer with its pixels.
        if (step) {
            RollBackHistoryData(step);
            delete step;
        }
        layer->converted = true;
        if (!background) shell->RefreshLayerPanel(this, true);
        return result;
    }
    if (!step) return 0;
    // The whole layer cleared first on undo; redo replays the revert.
    SetImageDocumentHistoryProc* clear =
        new (std::nothrow) SetImageDocumentHistoryProc(this, at, -1, VMRect(), nullptr, false);
    CommandDocumentHistoryProc* redo = new (std::nothrow) CommandDocumentHistoryProc(this, kCmdRevertToPathLayer, at);
    // Also placed at position 0, now in front of the flag. The undo therefore clears the layer,
    // sets the flag and then restores the saved pixels; without the clearing, path pixels outside
    // the saved area would remain.
    bool kept = clear && step->AddUndoProc(clear, 0) >= 0;
    if (!kept) delete clear;
    if (kept) kept = redo && step->redoProcs.Add(redo) >= 0;
    if (!kept) delete redo;
    // When a record was refused, code 2 makes PushOrRollBack undo the change instead of keeping it
    // without a complete step.
    return PushOrRollBack(step, kept ? 0 : 2);
}

// Sets the flag without recording an undo step and without finishing pending edits, unlike the two
// commands above. It takes an exact index; a negative one is refused and does not mean the current
// layer.
int32_t DocumentWindow::SetPathLayerConverted(int32_t index, bool converted, bool rerender)
{
    if (index < 0 || index >= layers.GetCount() || !layers[index] || !layers[index]->IsPathLayer(true)) return -1;
    LayerObjectPath* layer = dynamic_cast<LayerObjectPath*>(layers[index]);
    if (!layer) return -1;
    layer->converted = converted;
    // A layer without sub-layers has nothing to composite, so it gets only the panel refresh, and
    // that not for a background document.
    if (rerender && layer->GetSubLayerCount() > 0) {
        CompositeSubLayers(index, nullptr, true, true);
    } else if (!background) {
        shell->RefreshLayerPanel(this, true);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Brush, width, colour and taper

namespace {

// The segment range: the segment of a point or segment selection on the
// current path (none for an open path's last point), else every point.
// The point range: a point selection's point, a segment selection's two
// ends, else every point. Walked upwards from first, count points.
struct Range {
    int32_t first = 0;
    // With a count of 0 Walk visits nothing, so a Can... test over the range returns false and the
    // command stays disabled.
    int32_t count = 0;
};

Range SegmentRange(const CurrentPath& c)
{
    Range r;
    if (c.PointSelection() || c.SegmentSelection()) {
        r.first = c.point;
        // With points 0 to 4 and point 4 selected, a closed path gives the closing segment, while
        // an open one gives nothing because no segment starts there.
        r.count = !c.closed && c.point == c.Last() ? 0 : 1;
    } else {
        r.count = c.count;
    }
    return r;
}

Range PointRange(const CurrentPath& c)
{
    Range r;
    if (c.PointSelection()) {
        r.first = c.point;
        r.count = 1;
    } else if (c.SegmentSelection()) {
        r.first = c.point;
        const bool openEnd = !c.closed && c.point == c.Last();
        // Both ends of the segment count, except where there is no second one: at the last point
        // of an open path or on a path of one point. Segment 4 of a closed path with 5 points
        // gives points 4 and 0, reached by the wrap in Walk.
        r.count = openEnd || c.Next(c.point) == c.point ? 1 : 2;
    } else {
        r.count = c.count;
    }
    return r;
}

template <typename F>
void Walk(const CurrentPath& c, const Range& r, F visit)
{
    // The visitor cannot end the walk early. The commands therefore test their built flag inside
    // it and do nothing more once a record has been refused.
    for (int32_t k = 0, i = r.first; k < r.count; ++k, i = c.Next(i)) visit(i);
}

// The selection the command's records restore.
PathSelectStatus CommandSelection(const CurrentPath& c, const PathLayerIndex& index)
{
    if (c.onPath) return PathSelectStatus(index.layer, index.subLayer, c.point, c.part, 0.0);
    return PathSelectStatus(index.layer, index.subLayer, -1, kPathPartWhole, 0.0);
}

// The taper of point i after the command; true when either side changed.
bool TaperPoint(const CurrentPath& c, int32_t i, const Taper& t, PathCP& cp)
{
    // Bit 1 of sides stands for the previous side and bit 2 for the next. The outer sides of an
    // open path's ends are passed over because no segment lies there. The point is changed in
    // place, so callers hand in a copy.
    bool changed = false;
    if ((t.sides & 1) && (c.closed || i != 0)) changed |= TaperSide(t, cp.prevShape, cp.prevExtent);
    if ((t.sides & 2) && (c.closed || i != c.Last())) changed |= TaperSide(t, cp.nextShape, cp.nextExtent);
    return changed;
}

uint32_t ColourOf(DocumentWindow& d, int32_t id)
{
    uint32_t active = 0, other = 0;
    d.shell->GetColors(active, other);
    return id == 33129 ? other : active;
}

// The two command lists of a point-attribute command applied and pushed
// as one step (both taken in every case; null: memory was refused).
int32_t RunCommandLists(DocumentWindow& d, CommandList* undo, CommandList* redo, const PathSelectStatus& selection)
{
    PointStep step(d, d.currentPathIndex.layer, d.currentPathIndex.subLayer);
    step.Commands(true, undo, selection);
    step.Commands(false, redo, selection);
    // The attribute commands do not move or renumber points, so the current selection is passed as
    // the one to keep.
    return RunCurrentPathStep(d, step, d.pathSelection);
}

} // namespace

// Brushes are compared by pointer, which works because CreatePathBrush passes the new brush
// through the document's pool, where equal ones are shared. Each call also takes a new stroke seed
// and updates the document's path-brush fields.
bool DocumentWindow::CanApplyBrushToPath()
{
    const CurrentPath c = ReadCurrentPath(*this);
    if (!c.path) return false;
    PathBrushObject* brush = CreatePathBrush(-1, false);
    if (!brush) return false;
    bool differs = false;
    Walk(c, SegmentRange(c), [&](int32_t i) { differs |= c.path->points[i].cp.brush != brush; });
    brush->Release();
    return differs;
}

int32_t DocumentWindow::ApplyBrushToPath(int32_t)
{
    const CurrentPath c = ReadCurrentPath(*this);
    if (!c.path) return -1;
    // Asked for without adding it to the pool, since the command may still find nothing to change.
    // AddPathBrushToPool follows once at least one segment is known to differ.
    PathBrushObject* brush = CreatePathBrush(-1, false);
    if (!brush) return -1;
    const Range range = SegmentRange(c);
    int32_t differing = 0;
    Walk(c, range, [&](int32_t i) { differing += c.path->points[i].cp.brush != brush ? 1 : 0; });
    if (differing == 0) {
        brush->Release();
        return -1;
    }
    FinishPendingEdits();
    AddPathBrushToPool(brush);
    CommandList* undo = new (std::nothrow) CommandList(GetMainHeap());
    CommandList* redo = new (std::nothrow) CommandList(GetMainHeap());
    bool built = undo && redo;
    Walk(c, range, [&](int32_t i) {
        PathBrushObject* old = c.path->points[i].cp.brush;
        // Segments that already have this brush are left out, so the undo writes back only what
        // was changed.
        if (!built || old == brush) return;
        PathCPCommandHist before, after;
        before.index = after.index = i;
        before.command = after.command = 33127;
        before.SetBrush(old);
        after.SetBrush(brush);
        built = undo->Add(before) >= 0 && redo->Add(after) >= 0;
    });
    // The command's own reference is given up after the records have been given the brush. It is
    // released on the failure path too.
    brush->Release();
    if (!built) {
        delete undo;
        delete redo;
        return 2;
    }
    return RunCommandLists(*this, undo, redo, CommandSelection(c, currentPathIndex));
}

bool DocumentWindow::CanGetBrushFromPath()
{
    const CurrentPath c = ReadCurrentPath(*this);
    if (!c.path) return false;
    bool found = false;
    Walk(c, SegmentRange(c), [&](int32_t i) { found |= c.path->points[i].cp.brush != nullptr; });
    return found;
}

// Loads the first brush found in the range into the program's settings. The path is not changed,
// so there is no undo step.
int32_t DocumentWindow::GetBrushFromPath()
{
    const CurrentPath c = ReadCurrentPath(*this);
    if (!c.path || toolInProgress != -1) return -1;
    PathBrushObject* found = nullptr;
    Walk(c, SegmentRange(c), [&](int32_t i) {
        if (!found) found = c.path->points[i].cp.brush;
    });
    if (!found) return -1;
    FinishPendingEdits();
    shell->LoadBrushSettings(*found);
    return 0;
}

bool DocumentWindow::CanScalePathWidth(int32_t commandId)
{
    const CurrentPath c = ReadCurrentPath(*this);
    if (!c.path) return false;
    const double factor = WidthFactor(commandId);
    bool changes = false;
    // Uses the same factor and the same test as ScalePathWidth, so an enabled command finds at
    // least one brush to resize.
    Walk(c, SegmentRange(c), [&](int32_t i) { changes |= WidthChanges(c.path->points[i].cp.brush, factor); });
    return changes;
}

int32_t DocumentWindow::ScalePathWidth(int32_t commandId)
{
    if (!CanScalePathWidth(commandId)) return -1;
    const CurrentPath c = ReadCurrentPath(*this);
    const double factor = WidthFactor(commandId);
    FinishPendingEdits();
    CommandList* undo = new (std::nothrow) CommandList(GetMainHeap());
    CommandList* redo = new (std::nothrow) CommandList(GetMainHeap());
    bool built = undo && redo;
    Walk(c, SegmentRange(c), [&](int32_t i) {
        PathBrushObject* old = c.path->points[i].cp.brush;
        if (!built || !WidthChanges(old, factor)) return;
        // Each segment's brush is scaled from its own size, so segments of different widths stay
        // different. A null result is treated like refused memory and stops the building.
        PathBrushObject* resized = ResizePathBrush(0, factor, old);
        PathCPCommandHist before, after;
        before.index = after.index = i;
        before.command = after.command = commandId;
        before.SetBrush(old);
        after.SetBrush(resized);
        built = resized && undo->Add(before) >= 0 && redo->Add(after) >= 0;
        // Balances the reference that ResizePathBrush returned; the record was given the brush
        // just before.
        if (resized) resized->Release();
    });
    if (!built) {
        delete undo;
        delete redo;
        return 2;
    }
    return RunCommandLists(*this, undo, redo, CommandSelection(c, currentPathIndex));
}

bool DocumentWindow::CanApplyColorToPath(int32_t commandId)
{
    const CurrentPath c = ReadCurrentPath(*this);
    if (!c.path || (commandId != 33128 && commandId != 33129)) return false;
    const uint32_t colour = ColourOf(*this, commandId);
    bool differs = false;
    // Colour goes by points, not by segments: a selected segment covers both of its ends, and the
    // last point of an open path is included.
    Walk(c, PointRange(c), [&](int32_t i) { differs |= c.path->points[i].cp.color != colour; });
    return differs;
}

int32_t DocumentWindow::ApplyColorToPath(int32_t commandId)
{
    if (!CanApplyColorToPath(commandId)) return -1;
    const CurrentPath c = ReadCurrentPath(*this);
    const uint32_t colour = ColourOf(*this, commandId);
    FinishPendingEdits();
    CommandList* undo = new (std::nothrow) CommandList(GetMainHeap());
    CommandList* redo = new (std::nothrow) CommandList(GetMainHeap());
    bool built = undo && redo;
    Walk(c, PointRange(c), [&](int32_t i) {
        const uint32_t old = c.path->points[i].cp.color;
        // Points that already have the colour get no record, so the undo and redo lists stay
        // paired and cover just the changed points.
        if (!built || old == colour) return;
        PathCPCommandHist before, after;
        before.index = after.index = i;
        before.command = after.command = commandId;
        PutColour(before, old);
        PutColour(after, colour);
        built = undo->Add(before) >= 0 && redo->Add(after) >= 0;
    });
    if (!built) {
        delete undo;
        delete redo;
        return 2;
    }
    return RunCommandLists(*this, undo, redo, CommandSelection(c, currentPathIndex));
}

bool DocumentWindow::CanSetPathPressure(int32_t commandId)
{
    const CurrentPath c = ReadCurrentPath(*this);
    const Taper t = TaperOf(commandId);
    // No side to change means that the command is not a taper command this table knows, so it is
    // disabled.
    if (!c.path || t.sides == 0) return false;
    bool changes = false;
    Walk(c, PointRange(c), [&](int32_t i) {
        // TaperPoint writes into the point it gets, so the test runs on a throwaway copy and the
        // path stays as it is.
        PathCP cp;
        cp.CopyFrom(c.path->points[i].cp, false);
        changes |= TaperPoint(c, i, t, cp);
    });
    return changes;
}

int32_t DocumentWindow::SetPathPressure(int32_t commandId)
{
    if (!CanSetPathPressure(commandId)) return -1;
    const CurrentPath c = ReadCurrentPath(*this);
    const Taper t = TaperOf(commandId);
    FinishPendingEdits();
    CommandList* undo = new (std::nothrow) CommandList(GetMainHeap());
    CommandList* redo = new (std::nothrow) CommandList(GetMainHeap());
    bool built = undo && redo;
    Walk(c, PointRange(c), [&](int32_t i) {
        const PathCP& old = c.path->points[i].cp;
        PathCP cp;
        cp.CopyFrom(old, false);
        // The copy holds the new taper after this test, while old still refers to the path's
        // point. Both are read below to fill the undo and the redo record.
        if (!built || !TaperPoint(c, i, t, cp)) return;
        PathCPCommandHist before, after;
        before.index = after.index = i;
        before.command = after.command = commandId;
        PutTaper(before, old);
        PutTaper(after, cp);
        built = undo->Add(before) >= 0 && redo->Add(after) >= 0;
    });
    // The path has not been changed yet, so freeing the two lists is all the cleanup a refused
    // record needs.
    if (!built) {
        delete undo;
        delete redo;
        return 2;
    }
    return RunCommandLists(*this, undo, redo, CommandSelection(c, currentPathIndex));
}
