// The Path menu's commands on the active document (see
// PathCommandProcess.h): the route of the command in the current path-tool
// mode, then the document's operation.
#include "paths/commands/PathCommandProcess.h"

#include "app/processes/PathFillDialogWin32.h"

#include "docwindow/DocumentWindow.h"
#include "docwindow/ShellServices.h"
#include "document/LayerObject.h"
#include "paths/PathObject.h"

namespace {

typedef PathCommandOperation Op;

// 33130 / 33131: the colour of the selected point of the current path
// (point 0 without a selection on it) into the colour window. Nothing is
// recorded for undo.
int32_t PickPointColor(DocumentWindow& d, int32_t id)
{
    // Refused before FinishPendingEdits, so a command that cannot run leaves the pending edits as
    // they are.
    if (d.toolInProgress != -1 || !d.IsCurrentPathSelected()) return -1;
    d.FinishPendingEdits();
    // Fetched only after the pending edits are finished, so the path and its point count are those
    // that step leaves behind.
    PathObject* path = d.currentPathObject;
    if (!path || path->points.GetCount() == 0) return -1;
    int32_t point = 0;
    if (d.pathSelection.Equals(d.currentPathIndex) && d.pathSelection.point >= 0) point = d.pathSelection.point;
    // A selected index past the end of the path falls back to point 0; the count was checked
    // above, so point 0 exists.
    if (point >= path->points.GetCount()) point = 0;
    const uint32_t colour = path->points[point].cp.color;
    if (id == 33130) {
        d.shell->SetActiveColor(colour);
    } else {
        d.shell->SetOtherColor(colour);
    }
    return 0;
}

// 33211 in the point-editing and fill modes: the path selection dropped and
// the layer itself made current, so no path is addressable until one is
// picked again. Nothing is recorded for undo.
int32_t DeselectCurrentPath(DocumentWindow& d)
{
    // The selection is emptied before the layer is selected, so SelectSubLayer already runs
    // without the old path and point indexes. The -1 it gets as sub-layer stands for the layer
    // itself.
    d.pathSelection = PathSelectStatus(-1, -1, -1, kPathPartNone, 0.0);
    return d.SelectSubLayer(d.currentLayer, -1, false, true, true, false, true);
}

// Turns a routed operation into the document call for the current path and hands its result
// straight back. Several ids share one operation, so the id is passed on or reduced to the flag or
// index that tells them apart. Join has no case here, because RoutePathCommand yields it only in
// the selection mode.
int32_t RunOnCurrentPath(DocumentWindow& d, Op op, int32_t id)
{
    switch (op) {
    case Op::kInsertPoint: return d.InsertPathPoint();
    case Op::kInsertIntersections: return d.InsertPathPointsAtIntersections(id == 33250);
    case Op::kDeletePoint: return d.DeletePathPoint();
    case Op::kApplyBrush: return d.ApplyBrushToPath(id);
    case Op::kGetBrush: return d.GetBrushFromPath();
    case Op::kScaleWidth: return d.ScalePathWidth(id);
    case Op::kApplyColor: return d.ApplyColorToPath(id);
    case Op::kPickColor: return PickPointColor(d, id);
    case Op::kSetPressure: return d.SetPathPressure(id);
    // 33046, 33047 and 33048 become handle types 0, 1 and 2.
    case Op::kSetHandleType: return d.SetPathHandleType(id - 33046);
    case Op::kSetSegmentType: return d.SetPathSegmentType(id == 33056);
    case Op::kShowSegment: return d.ShowPathSegment(id == 33087);
    case Op::kShowWholePath: return d.ShowWholePath(id == 33088);
    // 33061 (no fill) becomes -1 and 33062 to 33065 become 0 to 3. The area commands below
    // therefore pass -2 as the type, a value no type command produces, and 33079 to 33084 become
    // areas 0 to 5.
    case Op::kChangeFillType: return d.ChangePathFill(id - 33062, -1);
    case Op::kChangeFillArea: return d.ChangePathFill(-2, id - 33079);
    case Op::kApplyFillColor: return d.ApplyColorToPathFill(id == 33236);
    case Op::kGetFillColor: return d.GetColorFromPathFill(id == 33237);
    case Op::kOpen: return d.OpenPath();
    case Op::kClose: return d.ClosePath();
    case Op::kSplit: return d.SplitPath();
    case Op::kReverse: return d.ReversePath();
    case Op::kMoveSubLayer: return d.MoveCurrentSubLayer(id);
    case Op::kMakeLayer: return d.CreateLayerFromPath();
    case Op::kSelectCrossing: return d.SelectPathsCrossingPath();
    case Op::kHide: return d.HidePaths(id);
    case Op::kShowHidden: return d.ShowHiddenPaths();
    case Op::kDeselect: return DeselectCurrentPath(d);
    default: return -1;
    }
}

// The selection twin of RunOnCurrentPath, with the same id arithmetic; an operation added to one
// table usually needs its case in the other. Hide and deselect also arrive here from the transform
// mode. Show hidden has no case, since its route is marked as not on the selection in every mode.
int32_t RunOnSelection(DocumentWindow& d, Op op, int32_t id)
{
    switch (op) {
    case Op::kInsertPoint: return d.InsertPathSelectionPoints();
    case Op::kInsertIntersections: return d.InsertPathSelectionIntersections(id == 33250);
    case Op::kDeletePoint: return d.DeletePathSelectionPoints();
    case Op::kApplyBrush: return d.ApplyBrushToPathSelection();
    case Op::kGetBrush: return d.GetBrushFromPathSelection();
    case Op::kScaleWidth: return d.ScalePathSelectionWidth(id);
    case Op::kApplyColor: return d.ApplyColorToPathSelection(id);
    case Op::kPickColor: return d.GetColorFromPathSelection(id);
    case Op::kSetPressure: return d.SetPathSelectionPressure(id);
    case Op::kSetHandleType: return d.SetPathSelectionHandleType(id - 33046);
    case Op::kSetSegmentType: return d.SetPathSelectionSegmentType(id == 33056);
    case Op::kShowSegment: return d.ShowPathSelectionSegments(id == 33087);
    case Op::kShowWholePath: return d.ShowWholeSelectedPaths(id == 33088);
    case Op::kChangeFillType: return d.ChangeSelectedPathsFill(id - 33062, -1);
    case Op::kChangeFillArea: return d.ChangeSelectedPathsFill(-2, id - 33079);
    case Op::kApplyFillColor: return d.ApplyColorToSelectedPathsFill(id == 33236);
    case Op::kGetFillColor: return d.GetColorFromSelectedPathsFill(id == 33237);
    case Op::kOpen: return d.OpenSelectedPaths();
    case Op::kClose: return d.CloseSelectedPaths();
    case Op::kSplit: return d.SplitPathSelection();
    case Op::kJoin: return d.JoinSelectedPaths();
    case Op::kReverse: return d.ReverseSelectedPaths();
    case Op::kMoveSubLayer: return d.MoveSelectedPaths(id);
    case Op::kMakeLayer: return d.MakeLayerFromPathSelection();
    case Op::kSelectCrossing: return d.SelectPathsCrossingSelection();
    case Op::kHide: return d.HideSelectedPaths(id);
    case Op::kDeselect: return d.ClearPathSelection();
    default: return -1;
    }
}

// Both ends are included, as in the ranges RoutePathCommand tests.
bool InRange(int32_t id, int32_t first, int32_t last)
{
    return id >= first && id <= last;
}

// The current sub-layer (it must exist) can move up (33108) or down (33109,
// 33110).
bool SubLayerCanMove(DocumentWindow* d, int32_t id)
{
    // The layer index, the layer and its sub-layer are checked in turn, because each later call
    // relies on the one before.
    if (d->currentLayer < 0 || d->currentLayer >= d->layers.GetCount()) return false;
    LayerObject* layer = d->layers[d->currentLayer];
    if (!layer || !layer->HoldsSubLayers(false)) return false;
    const int32_t sub = layer->GetCurrentSubLayer();
    if (sub < 0 || !layer->GetSubLayer(sub)) return false;
    // Index 0 is the top. With three sub-layers, index 0 can only go down, index 2 only up and
    // index 1 both ways; a single sub-layer can do neither.
    if (id == 33108) return sub > 0;
    return sub < layer->GetSubLayerCount() - 1;
}

// The path commands in the point-editing and fill modes (0 and 1), and in
// mode -1 for the sub-layer moves.
bool PathEnabledOnCurrentPath(DocumentWindow* d, int32_t id)
{
    // The first matching line decides, and an id that matches none is disabled. Each rule should
    // stay in step with what RunOnCurrentPath calls for the same id, or the menu offers a command
    // that then answers -1.
    if (id == 33040) return d->CanInsertPathPoint();
    if (id == 33127) return d->CanApplyBrushToPath();
    if (id == 33132) return d->CanGetBrushFromPath();
    if (InRange(id, 33137, 33140)) return d->CanScalePathWidth(id);
    if (id == 33128 || id == 33129) return d->CanApplyColorToPath(id);
    // The two ranges adjoin and together cover 33183 to 33203, the whole pressure block that
    // RoutePathCommand tests as one.
    if (InRange(id, 33197, 33203) || InRange(id, 33183, 33196)) return d->CanSetPathPressure(id);
    if (InRange(id, 33046, 33048)) return d->CanSetPathHandleType(id - 33046);
    if (id == 33055 || id == 33056) return d->CanSetPathSegmentType(id == 33056);
    if (id == 33087 || id == 33243) return d->CanShowPathSegment(id == 33087);
    if (id == 33088 || id == 33245) return d->CanShowWholePath(id == 33088);
    // Opening and the fill type and area commands need shape 1, while closing below needs shape 0,
    // so open and close are never enabled together.
    if (InRange(id, 33061, 33065) || InRange(id, 33079, 33084) || id == 33034) return d->GetCurrentPathShape() == 1;
    if (id == 33036) return d->GetCurrentPathShape() == 0;
    if (id == 33236 || id == 33239 || id == 33237 || id == 33241) {
        // The selected test comes first, so currentPathObject is read only once it has passed.
        return d->IsCurrentPathSelected() && d->currentPathObject->IsFilled();
    }
    if (id == 33030) return d->CanSplitPath();
    if (id == 33142) return d->CanHideOtherPaths();
    if (id == 33097) return d->HasHiddenPaths();
    // Moving to the top has its own document test and is taken out before the range below, so
    // SubLayerCanMove sees only 33108 to 33110.
    if (id == 33107) return d->CanMoveSubLayer(33107);
    if (InRange(id, 33108, 33110)) return SubLayerCanMove(d, id);
    // The intersections need a visible layer (a hidden one is no target).
    if (id == 33112 || id == 33250) return d->CanInsertPathIntersections();
    // These commands ask no more than that the current path is selected.
    if (id == 33028 || id == 33130 || id == 33131 || id == 33032 || id == 33209 || id == 33207 || id == 33095 ||
        id == 33211) {
        return d->IsCurrentPathSelected();
    }
    // 33038 (join) works on the selection only.
    return false;
}

// The path commands in the selection mode (2).
bool PathEnabledOnSelection(DocumentWindow* d, int32_t id)
{
    // The same chain for the selected paths, paired with RunOnSelection. All four sub-layer moves
    // share one test here, and join (33038) has a rule only in this chain.
    if (id == 33127) return d->CanApplyBrushToPathSelection();
    if (id == 33132) return d->CanGetBrushFromPathSelection();
    if (InRange(id, 33137, 33140)) return d->CanScalePathSelectionWidth(id);
    if (id == 33128 || id == 33129) return d->CanApplyColorToPathSelection(id);
    if (InRange(id, 33197, 33203) || InRange(id, 33183, 33196)) return d->CanSetPathSelectionPressure(id);
    if (InRange(id, 33046, 33048)) return d->CanSetPathSelectionHandleType(id - 33046);
    if (id == 33055 || id == 33056) return d->CanSetPathSelectionSegmentType(id == 33056);
    if (id == 33087 || id == 33243) return d->CanShowPathSelectionSegments(id == 33087);
    if (id == 33088 || id == 33245) return d->CanShowWholeSelectedPaths(id == 33088);
    if (id == 33030) return d->CanSplitPathSelection();
    if (InRange(id, 33107, 33110)) return d->CanMovePathSelection(id);
    if (id == 33097) return d->HasHiddenPaths();
    if (id == 33130 || id == 33131 || id == 33032) return d->HasPathSelection(false);
    if (id == 33028 || id == 33209) return d->HasPathSelection(false);
    if (id == 33034) return d->HasClosedPathInSelection();
    // Deselect passes true where the other commands pass false, and the transform mode in
    // IsEnabled makes the same distinction, so the two places must change together.
    if (id == 33211) return d->HasPathSelection(true);
    if (InRange(id, 33061, 33065) || InRange(id, 33079, 33084)) return d->HasClosedPathInSelection();
    if (id == 33236 || id == 33239 || id == 33237 || id == 33241) return d->HasFilledPathInSelection();
    if (id == 33207 || id == 33095) return d->HasPathSelection(false);
    if (id == 33142) return d->CanHideUnselectedPaths();
    // The intersections need a visible layer (a hidden one is no target).
    if (id == 33112 || id == 33250) return d->HasPathSelection(false) && d->layers[d->currentLayer]->visible;
    if (id == 33040) return d->CanInsertPathSelectionPoints();
    if (id == 33036) return d->CanCloseSelectedPaths();
    if (id == 33038) return d->CanJoinSelectedPaths();
    return false;
}

} // namespace

bool PathCommandProcess::IsEnabled(DocumentWindow* d, int32_t id)
{
    if (!d) return false;
    LayerObject* layer = nullptr;
    if (d->currentLayer >= 0 && d->currentLayer < d->layers.GetCount()) layer = d->layers[d->currentLayer];
    // Decided before the mode is asked for, because RoutePathCommand offers the two add commands
    // on a path layer in every mode, including 4.
    if (id == 33224 || id == 33230) return layer && layer->IsPathLayer(false);
    const int32_t mode = d->GetPathToolMode(-1);
    // Filling all regions asks its dialog first: on in every editing mode.
    if (id == 33205 && mode >= 0 && mode <= 2) return true;
    // The cases follow the modes of RoutePathCommand, so a command enabled here also has a route
    // in Execute.
    switch (mode) {
    case 0:
    case 1:
        return PathEnabledOnCurrentPath(d, id);
    case 2:
        return PathEnabledOnSelection(d, id);
    case 3:
        // The transform mode allows just the four ids that RoutePathCommand routes there.
        if (id == 33095) return d->HasPathSelection(false);
        if (id == 33142) return d->CanHideUnselectedPaths();
        if (id == 33211) return d->HasPathSelection(true);
        if (id == 33097) return d->HasHiddenPaths();
        return false;
    // Kept apart from the default case, which would otherwise enable the sub-layer moves;
    // RoutePathCommand routes those for negative modes but not for mode 4.
    case 4:
        return false;
    default:
        // No path mode: only the sub-layer moves of the point-editing rules.
        return InRange(id, 33107, 33110) && PathEnabledOnCurrentPath(d, id);
    }
}

// Works out the route afresh from the mode at the time of the call and does not consult IsEnabled,
// so the operations must cope with a command that was disabled in the menu.
int32_t PathCommandProcess::Execute(DocumentWindow* document)
{
    if (!document) return -1;
    DocumentWindow& d = *document;
    LayerObject* layer = nullptr;
    // An index out of range leaves layer null, which makes pathLayer false and so rules out the
    // add commands.
    if (d.currentLayer >= 0 && d.currentLayer < d.layers.GetCount()) layer = d.layers[d.currentLayer];
    const bool pathLayer = layer && layer->IsPathLayer(false);
    const PathCommandRoute route = RoutePathCommand(commandId, d.GetPathToolMode(-1), pathLayer);
    switch (route.operation) {
    case Op::kNone: return -1;
    case Op::kAddDrawSubLayer: return d.AddDrawSubLayer(-1, -1);
    case Op::kAddTextSubLayer: return d.AddTextSubLayer(-1, -1);
    // Handled here because neither dispatch table has a case for it; falling through to them would
    // answer -1.
    case Op::kFillAllRegions: {
        // The fill-all form of the fill dialog, then every region filled
        // from an event at the window's corner (Alt as held now).
        PathFillOptions options = {0, 0, 0, 0};  // the stored values replace the zeros
        // When the dialog returns false, the command ends before any event is built or region
        // filled.
        if (!RunPathFillDialog(&d, options, false)) return -1;
        TabletStatus event;
        event.position = VMPoint(0, 0);
        event.x = 0.5f;
        event.y = 0.5f;
        event.pressure = 1.0f;
        event.shift = false;
        event.ctrl = false;
        event.penOtherEnd = false;
        // GetKeyState returns a negative value while the key is down. It is read after the dialog
        // has closed, so Alt counts as it is then, not as it was when the command was chosen.
        event.alt = GetKeyState(VK_MENU) < 0;
        event.windowPosition = VMPoint(0, 0);
        // Called once windowPosition is set, since the canvas point is derived from the window
        // position; the fill then uses this event.
        d.CanvasPointFromWindow(event);
        return d.FillPathRegion(event, options, true);
    }
    default: break;
    }
    // Without a path mode a sub-layer move arrives with onSelection false and so runs through the
    // current-path table.
    return route.onSelection ? RunOnSelection(d, route.operation, commandId)
                             : RunOnCurrentPath(d, route.operation, commandId);
}
