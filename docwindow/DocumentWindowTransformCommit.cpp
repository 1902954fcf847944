// DocumentWindow: commit, cancel, flip, rotate, pivot.
//
// A transform ends in one undo step: the lift's records (the pixels before
// it, the selection, the conversions) and the commit's (the pixels before
// and after the merge, the pivots) together, so one undo puts every pixel
// back. A commit that fails keeps the region floating with its step: the
// lifted pixels, whose only other copy is in that step, are never lost, and
// the caller stops. Control points moved by a preview go back to the copies
// taken at the lift when the transform is cancelled.
#include <math.h>
#include <string.h>

#include <new>

#include "core/TQHistory.h"
#include "docwindow/DocumentHistory.h"
#include "docwindow/DocumentHistoryProc.h"
#include "docwindow/DocumentWindow.h"
#include "docwindow/DocumentWindowTransform_p.h"
#include "docwindow/ShellServices.h"
#include "document/ImageBlock.h"
#include "document/LayerObjectDraw.h"
#include "paths/PathObject.h"

using namespace transformdetail;

namespace {

// Coordinates within this distance of a whole number are taken as it, so
// that quarter and full turns land on the pixel grid.
const double kSnapToWhole = 0.00009999999747378752;

// Rounds to the nearest whole number and takes it only when the distance is within the tolerance:
// 11.99996 becomes 12, while 11.9998 and 2.5 come back as they were.
double SnapNearWhole(double v)
{
    const double whole = floor(v + 0.5);
    return fabs(v - whole) <= kSnapToWhole ? whole : v;
}

// Compares each corner with its setup position, one coordinate at a time. The tolerance absorbs
// floating-point noise only, so even a move of a hundredth of a pixel counts as a change.
bool CornersUnchanged(const TransformState& t)
{
    for (int32_t k = 0; k < 4; ++k) {
        if (fabs(t.corners[k].x - t.setupCorners[k].x) > 1e-6) return false;
        if (fabs(t.corners[k].y - t.setupCorners[k].y) > 1e-6) return false;
    }
    return true;
}

// Back to the tool the transform stood in for.
void RestoreReturnTool(DocumentWindow& d)
{
    // A negative value means there is no tool to go back to.
    if (d.returnTool < 0) return;
    const int32_t tool = d.returnTool;
    // Cleared before the tool switch, so a nested call during SetCurrentTool finds nothing left to
    // restore. A background document drops the value without touching the shell's tool.
    d.returnTool = -1;
    if (!d.background) d.shell->SetCurrentTool(tool, true);
}

// Recomposites the area without the preview and shows it.
void ShowLayers(DocumentWindow& d, const VMRect& area)
{
    // Clamping comes first because the transformed bounds can reach past the canvas; an area
    // wholly outside it then needs no work.
    const VMRect r = ClampToCanvas(d, area);
    if (HasNoArea(r)) return;
    if (d.CompositeLayers(r, false, false, false) <= 0 && !d.background) d.RenderView(nullptr, r, true, true, false, false, true);
}

} // namespace

// Returns true when nothing is left floating, which includes having no transform at all, and false
// when the caller must stop because the region still floats.
bool DocumentWindow::CommitTransform()
{
    TransformState& t = transform;
    if (t.handleState == 0) return true;
    // An untouched region is put back by cancelling instead of being merged, so no pixel step is
    // recorded; passing true still records a moved pivot. A nonzero forceCommit skips this
    // shortcut.
    if (!t.forceCommit && CornersUnchanged(t)) {
        CancelTransform(true);
        return true;
    }
    bool committed = false;
    VMRect shown = t.previousBounds;
    // Path content needs copied control points or raster content alongside them; otherwise there
    // must be a lifted block. If neither holds, the lift did not finish and is rolled back below.
    const bool commits = t.pathContent ? t.pathSnapshot.GetCount() > 0 || t.rasterContent : t.liftedBlock != nullptr;
    if (commits) {
        if (!t.pendingStep) {
            t.pendingStep = new (std::nothrow) TQHistoryData();
            if (!t.pendingStep) {
                shell->ShowErrorMessage(2);
                return false;
            }
        }
        TQHistoryData* step = t.pendingStep;
        // These counts mark where the lift's records end and this attempt's begin. With 3 undo and
        // 3 redo records before and 5 of each after, the failure path applies and deletes undo
        // entries 0 and 1, and deletes redo entries 3 and 4. New undo records are thus expected at
        // the front of their list and new redo records at the tail.
        const int32_t undoBefore = step->undoProcs.GetCount();
        const int32_t redoBefore = step->redoProcs.GetCount();
        if (!ApplyTransform(true)) {
            // The members go back to their state before this attempt, and
            // the step to the lift's records alone: the region still floats
            // and a later commit or cancel finds everything as it was.
            const int32_t added = step->undoProcs.GetCount() - undoBefore;
            HistoryApplyContext context(true);
            // Running up from index 0 undoes the newest record first, since each new undo record
            // goes in front of the older ones.
            for (int32_t i = 0; i < added; ++i) {
                TQHistoryProc* record = step->undoProcs[i];
                if (record) record->Apply(&context, 1);
                delete record;
            }
            if (added > 0) step->undoProcs.RemoveAt(0, added);
            for (int32_t i = redoBefore; i < step->redoProcs.GetCount(); ++i) delete step->redoProcs[i];
            if (step->redoProcs.GetCount() > redoBefore)
                step->redoProcs.RemoveAt(redoBefore, step->redoProcs.GetCount() - redoBefore);
            // Wipes what the failed attempt may have left in the work buffer before the preview is
            // drawn again. The cast makes the size multiply in size_t rather than 32-bit int.
            memset(workBuffer, 0, static_cast<size_t>(width) * height * sizeof(TQColor64));
            ApplyTransform(false);
            return false;
        }
        // The transform lets go of the step before it enters the history, so a later cancel cannot
        // roll back or delete a step that the history now holds.
        t.pendingStep = nullptr;
        if (step->undoProcs.GetCount() > 0 || step->redoProcs.GetCount() > 0) {
            PushHistory(step, true);
        } else {
            delete step;
        }
        // The block can go only after the merge has succeeded; the failure path above returns with
        // it intact.
        delete t.liftedBlock;
        t.liftedBlock = nullptr;
        committed = true;
    } else if (t.pendingStep) {
        // A lift that could not be completed.
        RollBackHistoryData(t.pendingStep);
        delete t.pendingStep;
        t.pendingStep = nullptr;
    }
    // Both the committed case and the rolled-back lift end here, with the state reset so that a
    // second commit returns at once.
    t.pathSnapshot.Clear();
    t.fillSnapshot.Clear();
    t.pointCount = 0;
    t.closedFillCount = 0;
    t.handleState = 0;
    t.forceCommit = 0;
    HidePathOverlays(false);
    DrawTransformFrame(true, true);
    if (committed) {
        if (workBuffer) memset(workBuffer, 0, static_cast<size_t>(width) * height * sizeof(TQColor64));
        // Uses the current bounds when no earlier preview bounds were kept.
        if (shown.IsEmpty() || HasNoArea(shown)) shown = t.bounds;
        ShowLayers(*this, shown);
    }
    t.targetKind = 0;
    RestoreReturnTool(*this);
    return true;
}

void DocumentWindow::CancelTransform(bool recordPivot)
{
    TransformState& t = transform;
    if (t.handleState == 0) return;
    // Cleared first, so a nested commit or cancel returns immediately instead of rolling back the
    // same step twice.
    t.handleState = 0;
    t.forceCommit = 0;
    HidePathOverlays(false);
    DrawTransformFrame(true, true);
    if (t.pendingStep) {
        // The lifted pixels return to their layers, the selection and the
        // conversions are undone.
        RollBackHistoryData(t.pendingStep);
        delete t.pendingStep;
        t.pendingStep = nullptr;
    }
    // Must run before the snapshots are cleared, because it does nothing when the point snapshot
    // is empty.
    RestoreTransformPaths(true);
    t.pathSnapshot.Clear();
    t.fillSnapshot.Clear();
    t.pointCount = 0;
    t.closedFillCount = 0;
    delete t.liftedBlock;
    t.liftedBlock = nullptr;
    if (workBuffer) memset(workBuffer, 0, static_cast<size_t>(width) * height * sizeof(TQColor64));
    ShowLayers(*this, VMRect(0, 0, width, height));

    if (recordPivot && t.pivotChanged && t.pivotApplies) {
        TQHistoryData* step = new (std::nothrow) TQHistoryData();
        if (step) {
            const float pivot[2] = {static_cast<float>(t.pivot.x), static_cast<float>(t.pivot.y)};
            // All members write into one step, so a single undo restores every pivot. A member
            // whose pivot already matches adds no records, which is why the step can end up empty
            // and is then deleted.
            ForEachTransformMember(*this, [&](int32_t layer, int32_t sub) {
                SetLayerPivot(layer, sub, t.hasPivot != 0, pivot, false, step, false);
            });
            if (step->undoProcs.GetCount() > 0 || step->redoProcs.GetCount() > 0) {
                PushHistory(step, true);
            } else {
                delete step;
            }
        }
    }
    t.targetKind = 0;
    RestoreReturnTool(*this);
}

// Puts the copied control points and gradient ends back into the paths; with rerender it also
// flattens each path that got points back.
void DocumentWindow::RestoreTransformPaths(bool rerender)
{
    TransformState& t = transform;
    if (!t.pathContent || t.pathSnapshot.GetCount() == 0) return;
    const double zoom = zoomPercent / 100.0;
    // k and g run on across all paths, so the walk must visit paths and points in the order the
    // copies were taken, with the same MovesPoint and MovesFill tests. If two points move in the
    // first path and one in the second, they take copies 0, 1 and 2.
    int32_t k = 0, g = 0;
    ForEachTransformPath(*this, [&](int32_t, int32_t, PathObject& path) {
        if (MovesFill(t, path) && g < t.fillSnapshot.GetCount()) {
            path.gradientStart = t.fillSnapshot[g].start;
            path.gradientEnd = t.fillSnapshot[g].end;
            ++g;
        }
        bool restored = false;
        for (int32_t i = 0; i < path.points.GetCount() && k < t.pathSnapshot.GetCount(); ++i) {
            if (!MovesPoint(t, path.points[i])) continue;
            path.points[i] = t.pathSnapshot[k++];
            restored = true;
        }
        if (restored && rerender) path.Flatten(zoom, false);
    });
}

// Mirrors the corners about the pivot, or about the middle of the bounds when there is none;
// vertical changes y, otherwise x.
void DocumentWindow::FlipTransform(bool vertical)
{
    TransformState& t = transform;
    if (t.handleState != 1 || !FloatSelection(false)) return;
    for (int32_t k = 0; k < 4; ++k) {
        double& v = vertical ? t.corners[k].y : t.corners[k].x;
        if (t.hasPivot) {
            // With the pivot at 12, a corner at 10 goes to 14.
            v = 2.0 * (vertical ? t.pivot.y : t.pivot.x) - v;
        } else if (vertical) {
            v = static_cast<double>(t.bounds.top) + t.bounds.bottom - 1 - v;
        } else {
            // The right edge is exclusive, hence the minus 1: with left 10 and right 20, corner 10
            // goes to 19 and 19 to 10, so the region keeps its place.
            v = static_cast<double>(t.bounds.left) + t.bounds.right - 1 - v;
        }
    }
    UpdateTransformBounds();
    ApplyTransform(false);
}

void DocumentWindow::RotateTransform90(bool clockwise)
{
    TransformState& t = transform;
    if (t.handleState != 1) return;
    // Turning about a pivot needs the general rotation, which floats the selection itself.
    if (t.hasPivot) {
        RotateTransform(clockwise ? 90.0 : -90.0);
        return;
    }
    if (!FloatSelection(false)) return;
    const int32_t l = t.bounds.left, top = t.bounds.top, r = t.bounds.right, b = t.bounds.bottom;
    const int32_t w = r - l, h = b - top;
    // Whole-number centres keep the result on the pixel grid. Turning a 3 by 2 region about its
    // exact centre would leave the corners on half pixels.
    const int32_t cx = (l + r) >> 1, cy = (top + b) >> 1;
    const int32_t l2 = cx - (h >> 1), t2 = cy - (w >> 1);
    for (int32_t k = 0; k < 4; ++k) {
        const double x = t.corners[k].x, y = t.corners[k].y;
        if (clockwise) {
            // For bounds 10 to 14 across and 20 to 22 down, cx is 12, cy 21 and l2 11. Corner (10,
            // 20) goes to (12, 19) and (13, 21) to (11, 22), so a 4 by 2 region becomes 2 by 4.
            t.corners[k] = TQVector2Dbl(static_cast<double>(l2) + b - 1 - y, x - cx + cy);
        } else {
            t.corners[k] = TQVector2Dbl(y - cy + cx, static_cast<double>(t2) + r - 1 - x);
        }
    }
    UpdateTransformBounds();
    ApplyTransform(false);
}

// Positive angles turn clockwise on screen, because y grows downwards.
void DocumentWindow::RotateTransform(double degrees)
{
    TransformState& t = transform;
    if (t.handleState != 1 || !FloatSelection(false)) return;
    double cx = 0.0, cy = 0.0;
    if (t.hasPivot) {
        cx = t.pivot.x;
        cy = t.pivot.y;
    } else {
        // The centre lies between the first and last pixel, so bounds 10 to 14 give 11.5.
        cx = (static_cast<double>(t.bounds.left) + t.bounds.right - 1) * 0.5;
        cy = (static_cast<double>(t.bounds.top) + t.bounds.bottom - 1) * 0.5;
    }
    const double theta = degrees * 0.017453292519943295;
    const double c = cos(theta), s = sin(theta);
    for (int32_t k = 0; k < 4; ++k) {
        const double x = t.corners[k].x - cx, y = t.corners[k].y - cy;
        // The cosine of 90 degrees comes out as a tiny nonzero number, so the results are snapped
        // to stop quarter turns drifting off whole pixels.
        t.corners[k] = TQVector2Dbl(SnapNearWhole(x * c + cx - y * s), SnapNearWhole(x * s + cy + y * c));
    }
    UpdateTransformBounds();
    ApplyTransform(false);
}

// Returns 0 when the pivot was set and -1 when the call was refused, failed or would change
// nothing. A negative layer means the current one; a subLayer of -1 means the layer itself, and
// anything lower its current sublayer.
int32_t DocumentWindow::SetLayerPivot(int32_t layer, int32_t subLayer, bool hasPivot, const float pivot[2],
                                      bool replay, TQHistoryData* step, bool finish)
{
    if (toolInProgress != kToolIdle || !pivot) return -1;
    if (layer < 0) layer = currentLayer;
    if (layer < 0 || layer >= layers.GetCount() || !layers[layer] || !layers[layer]->IsRaster(false)) return -1;
    LayerObject* object = layers[layer];
    if (subLayer < -1) subLayer = object->GetCurrentSubLayer();
    if (subLayer >= 0) {
        if (subLayer >= object->GetSubLayerCount()) return -1;
        object = object->GetSubLayer(subLayer);
        if (!object || !object->IsRaster(false)) return -1;
    }
    LayerObjectDraw* raster = dynamic_cast<LayerObjectDraw*>(object);
    if (!raster) return -1;
    if (!hasPivot && !raster->pivotSet) return -1;
    if (hasPivot && raster->pivotSet && fabsf(raster->pivotX - pivot[0]) <= 1e-4f &&
        fabsf(raster->pivotY - pivot[1]) <= 1e-4f)
        return -1;
    // Comes after the checks, so a call that would change nothing does not end pending edits.
    if (finish && !FinishPendingEdits()) return -1;
    // A replay makes no records of its own. Otherwise the undo record must copy the old pivot
    // here, before it is overwritten below.
    if (!replay) {
        SetPivotDocumentHistoryProc* undo =
            new (std::nothrow) SetPivotDocumentHistoryProc(this, layer, subLayer, raster->pivotSet, raster->pivotX,
                                                           raster->pivotY);
        SetPivotDocumentHistoryProc* redo =
            new (std::nothrow) SetPivotDocumentHistoryProc(this, layer, subLayer, hasPivot ? 1 : 0, pivot[0], pivot[1]);
        if (!undo || !redo) {
            delete undo;
            delete redo;
            return -1;
        }
        // With a step from the caller, the records only join it and the caller pushes it; without
        // one, they form their own undo step.
        if (step) {
            if (step->AddUndoProc(undo, 0) < 0) {
                delete undo;
                delete redo;
                return -1;
            }
            if (step->redoProcs.Add(redo) < 0) {
                // The undo record alone only restores what is already there.
                delete redo;
                return -1;
            }
        } else {
            TQHistoryData* own = new (std::nothrow) TQHistoryData(undo, redo);
            if (!own) {
                delete undo;
                delete redo;
                return -1;
            }
            PushHistory(own, true);
        }
    }
    // Assigned only once the records are stored, so every failure above leaves the layer's pivot
    // as it was. The coordinates are written even when the pivot is being switched off.
    raster->pivotSet = hasPivot ? 1 : 0;
    raster->pivotX = pivot[0];
    raster->pivotY = pivot[1];
    return 0;
}
