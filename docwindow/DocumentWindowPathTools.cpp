// DocumentWindow: the path tools on existing paths. The press of the
// point-editing tools picks a part of the current path (cycling through
// overlapping parts on repeated clicks) and saves what its drag moves; the
// gradient tool picks a handle of the current path's gradient line; the
// selection tools pick a part on selected points and save every selected
// point. The drags: a part of the current path (an anchor, a handle, a
// segment, or a shape tool's edit of the whole shape; dropped on its own
// other end it closes, with Shift on another open end it joins), the
// selected points with the gradient lines of the wholly selected paths,
// one gradient line, and a new gradient path. The selection tools select
// by click, rectangle and lasso. Two open paths are joined at their ends,
// or a path's last point merged into its first, with their undo records in
// the caller's step. The algebra is in paths/ (PathEditGeometry.h,
// PathDragGeometry.h, PathLasso.h); every drag computes from what the press
// saved and ends in one undo step, or puts everything back.
//
// (The intersection operations are DocumentWindowPathOrderFill.cpp.)
#include "docwindow/DocumentWindow.h"

#include <math.h>

#include <functional>
#include <memory>
#include <new>

#include "core/TQMainHeap.h"
#include "docwindow/DocumentHistoryPath.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathBrushObject.h"
#include "paths/PathDragGeometry.h"
#include "paths/PathLasso.h"
#include "paths/PathObject.h"
#include "paths/PathToolGeometry.h"
#include "raster/geometry/TQDragGeometry.h"

namespace {

TQVector2Dbl Dbl(const TQVector2& v)
{
    return TQVector2Dbl(v.x, v.y);
}

// The pointer's canvas position from its window position.
TQVector2Dbl PointerOnCanvas(const DocumentWindow& d, const TabletStatus& event)
{
    // At a zoom of 200 percent, ten window pixels from the canvas rectangle's edge are five canvas
    // units. A zoom of zero or less counts as 100 percent, which also keeps the division valid.
    const double k = d.zoomPercent > 0 ? 100.0 / d.zoomPercent : 1.0;
    return TQVector2Dbl((event.windowPosition.x - d.canvasRect.left) * k,
                        (event.windowPosition.y - d.canvasRect.top) * k);
}

// The path object of a path layer's sub-layer (negative: the last one),
// visible and live; the index made explicit.
PathObject* VisiblePath(DocumentWindow& d, int32_t layer, int32_t& subLayer, LayerObjectPath*& pathLayer)
{
    // Cleared first, so that a refused layer leaves the caller with null and not with the pointer
    // of an earlier call. When only the sub-layer is refused, pathLayer stays set although the
    // result is null.
    pathLayer = nullptr;
    if (layer < 0 || layer >= d.layers.GetCount() || !d.layers[layer] || !d.layers[layer]->IsPathLayer(false))
        return nullptr;
    pathLayer = dynamic_cast<LayerObjectPath*>(d.layers[layer]);
    if (!pathLayer) return nullptr;
    // The index is a reference, so the caller sees the resolved value: -1 on a layer of three
    // sub-layers becomes 2. On an empty layer it stays -1 and the range test below refuses it.
    if (subLayer < 0) subLayer = pathLayer->GetSubLayerCount() - 1;
    if (subLayer < 0 || subLayer >= pathLayer->GetSubLayerCount()) return nullptr;
    return pathLayer->GetPathObject(subLayer, false);
}

// The last undo and the last redo record of the step redraw rect when
// applied.
void SetLastRedraw(TQHistoryData* step, const VMRect& rect)
{
    // An empty list gives null here. Both casts below then yield null as well, so a step with
    // records on one side only is handled without a further test.
    TQHistoryProc* lists[2] = {
        step->undoProcs.GetCount() > 0 ? step->undoProcs[step->undoProcs.GetCount() - 1] : nullptr,
        step->redoProcs.GetCount() > 0 ? step->redoProcs[step->redoProcs.GetCount() - 1] : nullptr};
    for (TQHistoryProc* last : lists) {
        // The two record classes keep their redraw area in different members, hence the two casts.
        // A last record of another class is left as it is, so this has to run while the record
        // that should redraw is still the last one.
        if (auto* sub = dynamic_cast<EditSubLayerDocumentHistoryProc*>(last)) {
            sub->rect = rect;
            sub->option = 1;
        } else if (auto* points = dynamic_cast<EditPathCPDocumentHistoryProc*>(last)) {
            points->render = true;
            points->redraw = rect;
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------
// The picks of the press

int32_t DocumentWindow::PickCurrentPathPart(TabletStatus& event, int32_t dragState)
{
    if (!pathOverlays[0].armed || !currentPathObject) return -1;
    PathObject& path = *currentPathObject;
    const double k = zoomPercent > 0 ? 100.0 / zoomPercent : 1.0;
    const TQVector2Dbl p = PointerOnCanvas(*this, event);

    // 1 to 5. The parts under the pointer; the one after the part picked
    // before (cyclically) among the point parts when there are any.
    TQArray<PathPickCandidate> candidates;
    const int32_t n = CollectPathPickCandidates(path, p, k, candidates);
    if (n <= 0) return -1;
    TQArray<int32_t> parts;
    if (!parts.SetSize(n)) return -1;
    // Stays -1 when none of the candidates is the part picked before. Otherwise it is the place
    // from which ChoosePathPick goes on, which is what makes repeated clicks step through parts
    // lying on top of each other.
    int32_t repeated = -1;
    const int32_t layer = currentPathIndex.layer, subLayer = currentPathIndex.subLayer;
    for (int32_t i = 0; i < n; ++i) {
        parts[i] = candidates[i].part;
        const PathSelectStatus c(layer, subLayer, candidates[i].point, candidates[i].part, candidates[i].t);
        if (c.IsSamePart(pathSelection)) repeated = i;
    }
    const int32_t chosen = ChoosePathPick(parts.GetData(), n, repeated);
    if (chosen < 0) return -1;
    const PathPickCandidate& c = candidates[chosen];
    const PathSelectStatus picked(layer, subLayer, c.point, c.part, c.t);

    // 6, 7. The pick and, for the shape tools, the points their edit moves.
    const int32_t count = path.points.GetCount();
    const bool closed = path.IsClosed();
    // A segment drag needs both end points and the other parts need one. A shape tool's edit gets
    // its own range and count from the call below, and the array is then sized by that count.
    int32_t first = -1, last = -1, saved = c.part == kPathPartSegment ? 2 : 1;
    const bool shapeEdit = GetPathShapeEditRange(dragState, c.part, c.point, count, closed, first, last, saved);
    // Sized before any member changes, so a failure at this point leaves the former pick and its
    // drag state as they were.
    TQArray<PathCPData> points;
    if (!points.SetSize(saved)) return -1;
    // Compared before pathSelection is overwritten on the next line; afterwards the two would be
    // equal on every press.
    pathPickRepeated = pathSelection.IsSamePart(picked);
    pathSelection = picked;
    pathDragMode = -1;
    pathDragFirst = pathDragLast = -1;

    // 8. What the drag moves, as it is.
    if (shapeEdit) {
        pathDragMode = dragState;
        pathDragFirst = first;
        pathDragLast = last;
        // The range may run over the end of the point list. With 4 points, first 3 and two points
        // to save, entries 0 and 1 hold points 3 and 0. DragPathPart maps them back with the same
        // remainder.
        for (int32_t i = 0; i < saved; ++i) points[i] = path.points[(first + i) % count];
        // The centre is the plain average of all anchors: (0,0), (4,0), (4,2) and (0,2) give
        // (2,1). It is fixed at the press, so the turn and scale of the drag keep one centre while
        // the points move. The modes up to 24 do not use it.
        if (dragState >= 25) {
            TQVector2Dbl sum;
            for (int32_t i = 0; i < count; ++i) sum = sum.Add(Dbl(path.points[i].cp.anchor));
            pathDragCentroid = sum.Scale(1.0 / count);
        }
    } else {
        const int32_t next = c.point + 1 < count ? c.point + 1 : 0;
        points[0] = path.points[c.point];
        if (c.part == kPathPartSegment) {
            points[1] = path.points[next];
            // A segment grabbed at its very ends is its end's anchor.
            if (c.t < 0.02) {
                // With t at 0.01 the pick becomes the anchor of the segment's start point, which
                // is already in points[0]. From then on the drag treats it like an anchor that was
                // hit directly, with the anchor's snapping, closing and joining.
                pathSelection.part = kPathPartAnchor;
                pathSelection.t = 0.0;
                // DragPathPart moves as many points as were saved, so the second entry has to go
                // once the pick is a single anchor.
                points.SetSize(1);
            } else if (c.t > 0.98) {
                pathSelection.point = next;
                pathSelection.part = kPathPartAnchor;
                pathSelection.t = 0.0;
                // Entry 0 must be the point that pathSelection.point names, because DragPathPart
                // writes saved entry 0 back to that index. Here this is the segment's far end, so
                // its data replaces the start point's.
                points[0] = path.points[next];
                points.SetSize(1);
            }
        }
    }
    savedPathPoints.SetSize(0);
    if (!savedPathPoints.Copy(points)) return -1;
    // The grab point is the exact spot on the picked part where there is one, and the pointer
    // position otherwise. The polygon and ellipse edits measure their turn and scale from it.
    if (!pathSelection.PointAt(layers, pathGrabPoint)) pathGrabPoint = TQVector2Dbl(event.x, event.y);
    pathMarkPoint = pathGrabPoint;
    return 36;
}

// Picks one end or the whole of the current path's gradient line and saves the line with its shape
// terms as the single entry of savedGradients. DragGradientLine computes from that entry and puts
// it back on cancel, so it relies on this having run at the press.
int32_t DocumentWindow::PickGradientHandle(TabletStatus& event)
{
    if (!pathOverlays[1].armed || !currentPathObject || currentPathObject->fillKind != kPathFillGradient) return -1;
    PathObject& path = *currentPathObject;
    // Six window pixels at any zoom: 3 canvas units at 200 percent, 12 at 50 percent.
    const double radius = 6.0 * (zoomPercent > 0 ? 100.0 / zoomPercent : 1.0);
    // The handle picked before goes in as the last argument, so the choice can depend on it. The
    // result replaces it even when nothing was hit, which leaves gradientHandle negative.
    gradientHandle = ChooseGradientHandle(PointerOnCanvas(*this, event), Dbl(path.gradientStart),
                                          Dbl(path.gradientEnd), radius, gradientHandle);
    if (gradientHandle < 0) return -1;
    if (!savedGradients.SetSize(1)) return -1;
    GradationCP& g = savedGradients[0];
    g.start = path.gradientStart;
    g.end = path.gradientEnd;
    g.shapeOffset = path.shapeOffset;
    g.shapeScale = path.shapeScale;
    return 33;
}

// Works in two passes: the first looks for a hit on a selected part, the second saves every
// selected point of the layer's shown paths. Alt and Shift are refused at once, as those keys
// change the selection instead of moving it. The order in which the second pass saves is a
// contract with DragPathSelection, which finds the entries again by counting in the same order.
int32_t DocumentWindow::PickSelectedPathPart(TabletStatus& event)
{
    if (!pathOverlays[2].armed || event.alt || event.shift) return -1;
    if (currentLayer < 0 || currentLayer >= layers.GetCount() || !layers[currentLayer]) return -1;
    LayerObjectPath* pathLayer = dynamic_cast<LayerObjectPath*>(layers[currentLayer]);
    if (!pathLayer || !pathLayer->IsPathLayer(false) || pathLayer->selectedCount < 1) return -1;
    const double k = zoomPercent > 0 ? 100.0 / zoomPercent : 1.0;
    const TQVector2Dbl at(event.x, event.y);

    // 1. The first hit on selected points, sub-layer by sub-layer.
    const int32_t subLayers = pathLayer->GetSubLayerCount();
    int32_t hitSub = -1;
    PathSelectStatus hit;
    // Ends at the lowest sub-layer index with an accepted hit. Paths without selected points are
    // passed over, so they do not block the ones after them.
    for (int32_t f = 0; f < subLayers && hitSub < 0; ++f) {
        PathObject* path = pathLayer->GetPathObject(f, false);
        if (!path || path->selectedCount < 1) continue;
        PathSelectStatus h(currentLayer, f, -1, kPathPartNone, 0.0);
        // Being hit is not enough: the hit must also count as one on selected points. A path that
        // fails the second test leaves hitSub negative and the search goes on with the next
        // sub-layer.
        if (path->HitTest(at, k, &h, false, true, true, false, -1, -1) && IsSelectedPathHit(*path, h)) {
            hitSub = f;
            hit = PathSelectStatus(currentLayer, f, h.point, h.part, h.t);
        }
    }
    if (hitSub < 0) return -1;

    // 2. Every selected point as it is, and the gradient lines of the
    // wholly selected gradient-filled paths, in sub-layer order.
    TQArray<PathCPData> points;
    // Everything is gathered in local arrays. The members are replaced after the last addition, so
    // running out of memory in the loop leaves the data of the former press whole.
    TQArray<GradationCP> gradients;
    int32_t clicked = -1;
    for (int32_t f = 0; f < subLayers; ++f) {
        PathObject* path = pathLayer->GetPathObject(f, false);
        if (!path || path->selectedCount < 1) continue;
        const int32_t count = path->points.GetCount();
        // The same test as CarriesGradient, which the drag uses to count these entries off again.
        // If the two differed, a saved line would be given to the wrong path.
        if (path->selectedCount == count && path->IsFilled() && path->fillKind == kPathFillGradient) {
            GradationCP g;
            g.start = path->gradientStart;
            g.end = path->gradientEnd;
            g.shapeOffset = path->shapeOffset;
            g.shapeScale = path->shapeScale;
            if (gradients.Add(g) < 0) return -1;
        }
        for (int32_t i = 0; i < count; ++i) {
            if (!path->points[i].selected) continue;
            // The clicked point (the first selected one of a path picked
            // inside).
            if (f == hitSub && clicked < 0 && (hit.point == i || hit.point < 0)) clicked = points.GetCount();
            // The index recorded as clicked counts over all paths. If sub-layer 0 has two selected
            // points and sub-layer 1 has points 1 and 3 selected, a hit on point 3 of sub-layer 1
            // gives 3.
            if (points.Add(path->points[i]) < 0) return -1;
        }
    }
    savedPathPoints.SetSize(0);
    savedGradients.SetSize(0);
    if (!savedPathPoints.Copy(points) || !savedGradients.Copy(gradients)) return -1;
    pathSelection = hit;
    // When the hit point itself is not among the saved ones, the first saved point serves as the
    // reference for snapping.
    savedClickIndex = clicked < 0 ? 0 : clicked;
    return 37;
}

// ---------------------------------------------------------------------------
// Dragging a part of the current path

namespace {

// The neighbours of point i in the live path.
PathDragContext MakeDragContext(const PathObject& path, int32_t i)
{
    // Reads the live path and not the saved points, so the neighbours' current anchors are used.
    // On an open path the first point has no previous and the last no next neighbour, and their
    // anchors in the context are then left at their defaults.
    PathDragContext c;
    const int32_t count = path.points.GetCount();
    const bool closed = path.IsClosed();
    // With four points, point 0 has point 3 before it on a closed path and nothing (-1) on an open
    // one.
    const int32_t prev = i > 0 ? i - 1 : (closed ? count - 1 : -1);
    const int32_t next = i + 1 < count ? i + 1 : (closed ? 0 : -1);
    // On a closed path of one point both indices wrap round to the point itself, which does not
    // count as a neighbour.
    c.hasPrev = prev >= 0 && prev != i;
    c.hasNext = next >= 0 && next != i;
    if (c.hasPrev) c.prevAnchor = Dbl(path.points[prev].cp.anchor);
    if (c.hasNext) c.nextAnchor = Dbl(path.points[next].cp.anchor);
    // A point's straight flag describes the segment that leaves it. The incoming side is therefore
    // read from the previous point and the outgoing side from this one.
    c.inStraight = c.hasPrev && path.points[prev].cp.straight;
    c.outStraight = c.hasNext && path.points[i].cp.straight;
    c.firstOfOpen = !closed && i == 0;
    c.lastOfOpen = !closed && i == count - 1;
    return c;
}

// The nearest of the points to p (false for none).
bool NearestTo(const TQArray<TQVector2Dbl>& points, const TQVector2Dbl& p, TQVector2Dbl& out)
{
    // A negative value means that no point has been seen yet. The strict comparison keeps the
    // first of several equally near points, and for an empty list out is not written.
    double best = -1.0;
    for (int32_t k = 0; k < points.GetCount(); ++k) {
        const double d = points[k].DistanceTo(p);
        if (best < 0.0 || d < best) {
            best = d;
            out = points[k];
        }
    }
    return best >= 0.0;
}

// A segment moved bodily by offset: the end a target moves least decides
// (snapAt(end, moved end, target) gives the target of a moved end; the
// start wins a tie); without any target and with the grid, the end the
// grid moves least. The corrected offset; snapped receives the end that
// snapped onto a path (-1 for none).
TQVector2Dbl SnapSegmentEnds(DocumentWindow& d, const TQVector2Dbl ends[2], const TQVector2Dbl& offset, bool pathSnap,
                             bool grid,
                             const std::function<bool(int32_t, const TQVector2Dbl&, TQVector2Dbl&)>& snapAt,
                             int32_t* snapped = nullptr)
{
    // The sign of best also records whether there was any target. A target that needs no
    // correction gives 0, which still counts as a snap and keeps the grid out.
    double best = -1.0;
    TQVector2Dbl correction;
    if (snapped) *snapped = -1;
    for (int32_t e = 0; e < 2 && pathSnap; ++e) {
        const TQVector2Dbl moved = ends[e].Add(offset);
        TQVector2Dbl target;
        if (!snapAt(e, moved, target)) continue;
        const TQVector2Dbl c = target.Subtract(moved);
        // If the start would have to move by 3 units and the end by 2, the end's correction is
        // taken and both ends move by it, so the segment keeps its length and direction.
        if (best < 0.0 || c.Length() < best) {
            best = c.Length();
            correction = c;
            if (snapped) *snapped = e;
        }
    }
    if (best >= 0.0) return offset.Add(correction);
    if (!grid) return offset;
    double least = -1.0;
    TQVector2Dbl chosen = offset;
    for (int32_t e = 0; e < 2; ++e) {
        // This local point hides the parameter of the same name. The caller's index therefore
        // stays at -1 after a grid snap, and DragPathPart does not take it for a landing on
        // another path.
        TQVector2Dbl snapped;
        const TQVector2Dbl moved = ends[e].Add(offset);
        if (!d.SnapPointToGridDbl(snapped, moved)) continue;
        if (least < 0.0 || snapped.DistanceTo(moved) < least) {
            least = snapped.DistanceTo(moved);
            // The full offset from the press, not a correction: an end at (10,10) moved to
            // (13.2,10) and snapped to (13.5,10.5) gives (3.5,0.5).
            chosen = snapped.Subtract(ends[e]);
        }
    }
    return chosen;
}

} // namespace

// Called for each move, for the release and for a cancel. Each call computes the points afresh
// from savedPathPoints and the whole distance since the press, so rounding and snapping do not add
// up over the moves. A move changes the live points and stops there. The release builds all undo
// records first, then applies the change through them, so a lack of memory can be answered by
// restoring the saved points.
int32_t DocumentWindow::DragPathPart(TabletStatus& event, bool release, bool cancel)
{
    // Fewer than six moves do not make a drag, even at the release, and the points are not
    // touched. A cancel passes, as it has to restore in either case.
    if (!cancel && dragMoveCount < 6) return -1;
    PathObject* path = currentPathObject;
    const int32_t layer = pathSelection.layer, subLayer = pathSelection.subLayer;
    // The pick must still lead to the current path object. If the layer or the path has changed
    // since the press, the saved points would be written into a different path.
    if (!path || pathSelection.GetPathObject(layers, true) != path || savedPathPoints.GetCount() == 0) return -1;
    const int32_t count = path->points.GetCount();
    const int32_t i = pathSelection.point;
    const bool shapeEdit = pathDragMode >= 0;
    const int32_t savedCount = savedPathPoints.GetCount();
    // The live index of saved entry k.
    auto indexOf = [&](int32_t k) {
        // For a shape edit on 4 points starting at 3, entries 0, 1 and 2 are points 3, 0 and 1.
        // Otherwise entry 0 is the picked point and entry 1 the one after it, which is point 0
        // behind the last.
        if (shapeEdit) return (pathDragFirst + k) % count;
        return k == 0 ? i : (i + 1 < count ? i + 1 : 0);
    };
    // More saved entries than points would map two entries to one point in a shape edit, so such a
    // state is refused along with an empty path and an index out of range.
    if (count == 0 || i < 0 || i >= count || (shapeEdit && (pathDragFirst < 0 || savedCount > count))) return -1;
    HidePathOverlays(false);
    const double zoom = zoomPercent / 100.0;

    // Cancel: the points as they were.
    auto restore = [&]() {
        // Whole point records are copied back, so the selected and dirty flags return to their
        // state at the press together with the coordinates.
        for (int32_t k = 0; k < savedCount; ++k) path->points[indexOf(k)] = savedPathPoints[k];
        path->Flatten(zoom, false);
    };
    if (cancel) {
        restore();
        pathDragMode = -1;
        ShowPathOverlay(false, -1);
        return 0;
    }

    const double k = zoomPercent > 0 ? 100.0 / zoomPercent : 1.0;
    TQVector2Dbl offset((event.windowPosition.x - dragStart.windowPosition.x) * k,
                        (event.windowPosition.y - dragStart.windowPosition.y) * k);
    const TQVector2Dbl at(event.x, event.y);
    // Alt reverses the option for the time it is held: it turns snapping off when the option is
    // on, and on when it is off.
    const bool pathSnap = pathSnapOption != event.alt;
    bool closing = false;
    bool joining = false;
    PathLayerIndex joinEnd;
    int32_t joinPoint = i;  // the current path's end that joins
    std::unique_ptr<PathCP[]> moved(new (std::nothrow) PathCP[savedCount]);
    std::unique_ptr<PathCP[]> saved(new (std::nothrow) PathCP[savedCount]);
    if (!moved || !saved) {
        // The overlay was hidden further up, so an exit from here on has to show it again.
        ShowPathOverlay(false, -1);
        return -1;
    }
    for (int32_t e = 0; e < savedCount; ++e) saved[e].CopyFrom(savedPathPoints[e].cp, false);

    if (!shapeEdit) {
        const int32_t part = pathSelection.part;
        const PathCP& a0cp = savedPathPoints[0].cp;
        const TQVector2Dbl a0 = Dbl(a0cp.anchor);
        const PathDragContext context = MakeDragContext(*path, i);
        // 1. The line tool's Ctrl: the anchor slides along its straight
        // sides.
        TQLine2Dbl line;
        const bool constrained = part == kPathPartAnchor && event.ctrl && shell->GetCurrentTool() == kToolLine &&
                                 GetPathAnchorLine(a0, context, line);
        // Replaces the pointer's free offset by one along the line. Grid snapping is then left
        // out, since a grid point could pull the anchor off that line.
        if (constrained) offset = GetOffsetOnLine(line, at, a0);
        const bool gridSnap = gridSnapOption && !constrained;

        // 2. Snapping of anchors and segments.
        if (part == kPathPartAnchor || part == kPathPartSegment) {
            const bool end = !path->IsClosed() && (i == 0 || i == count - 1);
            bool found = false;
            if (pathSnap && part == kPathPartAnchor && !constrained && end) {
                // a. Onto the path's other end: the release closes it.
                const TQVector2& other = path->points[i == 0 ? count - 1 : 0].cp.anchor;
                const double dx = static_cast<int32_t>(other.x) - event.position.x;
                const double dy = static_cast<int32_t>(other.y) - event.position.y;
                // The limit is three units, measured from the whole-numbered pointer position: a
                // gap of (3,0) gives 9 and closes, (3,1) gives 10 and does not. A path of one
                // point is excluded because its other end is the point being dragged.
                if (count > 1 && dx * dx + dy * dy <= 9.0) {
                    offset = Dbl(other).Subtract(a0);
                    closing = true;
                    found = true;
                }
            }
            if (!found && pathSnap) {
                // b. Onto another path (this one's own neighbouring
                // segments excluded).
                PathSelectStatus hit;
                HitTestPaths(hit, layer, at, false, false, event.shift, false, subLayer,
                             part == kPathPartAnchor ? i : -1, part == kPathPartSegment ? i : -1, true);
                if (hit.layer >= 0 && hit.subLayer >= 0) {
                    TQVector2Dbl target;
                    bool hasTarget = false;
                    if (constrained) {
                        PathObject* other = hit.GetPathObject(layers, true);
                        TQArray<TQVector2Dbl> crossings;
                        // A constrained anchor may stop only where its line crosses the path that
                        // was hit. Of several crossings the one nearest to the slid position
                        // counts; without a crossing there is no snap and the slid offset stays.
                        if (other && other->IntersectLine(line, crossings)) {
                            hasTarget = NearestTo(crossings, a0.Add(offset), target);
                        }
                    } else if (event.shift) {
                        const int32_t anchor = hit.GetPoint(layers, target);
                        hasTarget = anchor >= 0;
                        // Reached only when the path's own other end was not hit, so closing and
                        // joining are never both set. Shift alone just snaps to the anchor; the
                        // join also needs the option and a point that passes the test.
                        if (hasTarget && part == kPathPartAnchor && pathCloseOption &&
                            PathLayerIndex(hit.layer, hit.subLayer, anchor).Test(layers, anchor, layer, subLayer, i)) {
                            joining = true;
                            joinEnd = PathLayerIndex(hit.layer, hit.subLayer, anchor);
                        }
                    } else {
                        hasTarget = hit.PointAt(layers, target);
                    }
                    if (hasTarget) {
                        // An anchor lands exactly on the target. A segment moves by the gap
                        // between pointer and target, so the place where it was grabbed is kept:
                        // offset (5,0), pointer (20,10) and target (21,12) give (6,2).
                        offset = part == kPathPartAnchor ? target.Subtract(a0) : offset.Add(target.Subtract(at));
                        found = true;
                    }
                }
            }
            // True for a straight segment without Ctrl and for a curved one with Ctrl. In the
            // other two cases the ends are not tried for snapping and the offset stays as the
            // pointer gives it.
            if (!found && part == kPathPartSegment && (a0cp.straight != event.ctrl)) {
                // c. A segment moved bodily: the end nearer to a target (or
                // to its grid point) decides; with Shift that end joins the
                // other path's open end it lands on.
                const TQVector2Dbl ends[2] = {a0, Dbl(savedPathPoints[1].cp.anchor)};
                const int32_t endIndex[2] = {i, i + 1 < count ? i + 1 : 0};
                // Kept for each end because the winning end is known only after both have been
                // tried. A joinable end that loses to the other must not start a join.
                PathLayerIndex endJoins[2];
                bool endJoinable[2] = {false, false};
                int32_t snappedEnd = -1;
                offset = SnapSegmentEnds(
                    *this, ends, offset, pathSnap, gridSnap,
                    [&](int32_t e, const TQVector2Dbl& p, TQVector2Dbl& target) {
                        PathSelectStatus hit;
                        HitTestPaths(hit, layer, p, false, false, event.shift, false, subLayer, -1, i, true);
                        if (hit.layer < 0 || hit.subLayer < 0) return false;
                        if (!event.shift) return hit.PointAt(layers, target);
                        const int32_t anchor = hit.GetPoint(layers, target);
                        // With Shift only an anchor counts as a target, so a hit in the middle of
                        // a segment gives no snap for this end.
                        if (anchor < 0) return false;
                        endJoins[e] = PathLayerIndex(hit.layer, hit.subLayer, anchor);
                        endJoinable[e] = pathCloseOption && endJoins[e].Test(layers, anchor, layer, subLayer,
                                                                             endIndex[e]);
                        return true;
                    },
                    &snappedEnd);
                if (snappedEnd >= 0 && endJoinable[snappedEnd]) {
                    joining = true;
                    joinEnd = endJoins[snappedEnd];
                    joinPoint = endIndex[snappedEnd];
                }
            } else if (!found && part == kPathPartAnchor && gridSnap) {
                TQVector2Dbl snapped;
                // The pointer itself is snapped and the anchor is put on that grid point, so a
                // small distance between pointer and anchor at the press does not carry over.
                if (SnapPointToGridDbl(snapped, at)) offset = snapped.Subtract(a0);
            }
        }

        // 3. The points from their saved state and the offset.
        PathPartDrag drag;
        drag.part = part;
        drag.t = pathSelection.t;
        drag.ctrl = event.ctrl;
        drag.shift = event.shift;
        drag.alt = event.alt;
        drag.lineConstraint = constrained;
        drag.offset = offset;
        drag.pressPoint = PointerOnCanvas(*this, dragStart);
        drag.pointer = PointerOnCanvas(*this, event);
        PathCP out[2];
        // When the drag cannot be applied, the live points are copied instead, so the common write
        // below leaves them where the last move put them. The bound of two matches the size of
        // out.
        if (ApplyPathPartDrag(saved.get(), context, drag, out)) {
            for (int32_t e = 0; e < savedCount && e < 2; ++e) moved[e].CopyFrom(out[e], false);
        } else {
            for (int32_t e = 0; e < savedCount && e < 2; ++e) moved[e].CopyFrom(path->points[indexOf(e)].cp, false);
        }
    } else if (pathDragMode <= 24) {
        // The rectangle tools: the sides parallel to themselves.
        const bool snapped = SnapToPath(event, event.shift, subLayer, false);
        TQVector2Dbl neighbour;
        // A single saved point has one neighbour in the list that limits its edit: point 1 for
        // point 0, otherwise the point before the last. With three points and point 2 dragged,
        // that is point 1.
        if (savedCount == 1) neighbour = Dbl(path->points[indexOf(0) == 0 ? 1 : count - 2].cp.anchor);
        ApplyRectangleShapeEdit(saved.get(), savedCount, neighbour,
                                TQVector2Dbl(dragStart.position.x, dragStart.position.y),
                                TQVector2Dbl(event.position.x, event.position.y), event.ctrl, moved.get());
        if (!snapped && gridSnapOption) {
            for (int32_t e = 0; e < savedCount; ++e) {
                PathCP& p = moved[e];
                VMPoint grid;
                // The grid works on whole pixels, so the fraction is cut off before the lookup,
                // and each point is looked up on its own.
                const VMPoint whole(static_cast<int32_t>(p.anchor.x), static_cast<int32_t>(p.anchor.y));
                if (!SnapPointToGrid(grid, whole)) continue;
                // The half puts the anchor on the pixel's centre. For an anchor at (11.3,8.9) and
                // grid pixel (12,8), dx is 1.2 and dy -0.4, so it lands on (12.5,8.5). Both
                // handles take the same shift, which keeps the curve's shape at this point.
                const float dx = static_cast<float>(grid.x + 0.5) - p.anchor.x;
                const float dy = static_cast<float>(grid.y + 0.5) - p.anchor.y;
                p.anchor = TQVector2(p.anchor.x + dx, p.anchor.y + dy);
                p.prevHandle = TQVector2(p.prevHandle.x + dx, p.prevHandle.y + dy);
                p.nextHandle = TQVector2(p.nextHandle.x + dx, p.nextHandle.y + dy);
            }
        }
    } else {
        // The polygon and ellipse tools: turned and scaled about the centre.
        SnapToPath(event, event.shift, subLayer, true);
        TQVector2Dbl mark;
        ApplyCentroidShapeEdit(saved.get(), savedCount, pathDragCentroid, pathGrabPoint,
                               TQVector2Dbl(event.x, event.y), pathSelection.part, event.ctrl, moved.get(), mark);
        pathMarkPoint = mark;
    }
    for (int32_t e = 0; e < savedCount; ++e) {
        PathCPData& live = path->points[indexOf(e)];
        live.cp.CopyFrom(moved[e], false);
        live.dirty = true;
    }
    if (!release) {
        // A move ends here without records. The live points are the preview, and savedPathPoints
        // still has what a cancel or the release needs.
        ShowPathOverlay(false, -1);
        return 0;
    }

    // Release. 1, 2. Before and after (closing: point 0 and the last point's
    // removal), on the snapshot heap.
    TQHeapArray<PathCPDataHist>* before = new (std::nothrow) TQHeapArray<PathCPDataHist>(GetMainHeap());
    TQHeapArray<PathCPDataHist>* after = new (std::nothrow) TQHeapArray<PathCPDataHist>(GetMainHeap());
    TQHeapArray<PathCPDataHist>* reinsert = nullptr;
    TQHeapArray<PathCPIndexHist>* removal = nullptr;
    bool built = before && after;
    auto snapshot = [&](TQHeapArray<PathCPDataHist>* list, int32_t index, const PathCP& cp, bool selected) {
        PathCPDataHist h;
        h.index = index;
        h.cp.CopyFrom(cp, false);
        h.selected = selected;
        return list->Add(h) >= 0;
    };
    // The saved entry of a live point, or null when it was not dragged.
    auto savedOf = [&](int32_t index) -> const PathCPData* {
        // The live points already carry the drag, so the undo side has to take a dragged point
        // from the saved entries. A point that was not dragged is still unchanged in the path and
        // may be read there.
        for (int32_t e = 0; e < savedCount; ++e) {
            if (indexOf(e) == index) return &savedPathPoints[e];
        }
        return nullptr;
    };
    const int32_t last = count - 1;
    if (built && closing) {
        reinsert = new (std::nothrow) TQHeapArray<PathCPDataHist>(GetMainHeap());
        removal = new (std::nothrow) TQHeapArray<PathCPIndexHist>(GetMainHeap());
        const PathCPData* first = savedOf(0);
        const PathCPData* end = savedOf(last);
        // The merged point 0. The last point disappears, so its incoming handle moves here;
        // otherwise the segment before it would change its curve. The sharp type replaces the end
        // type, by which MergeLastPointIntoFirst knows an open path. Of five points, point 4 goes
        // and point 0 stands for both.
        PathCP closed;
        closed.CopyFrom(path->points[0].cp, false);
        closed.handleType = kPathHandleSharp;
        closed.prevHandle = path->points[last].cp.prevHandle;
        built = reinsert && removal &&
                snapshot(before, 0, first ? first->cp : path->points[0].cp,
                         first ? first->selected : path->points[0].selected) &&
                snapshot(after, 0, closed, path->points[0].selected) &&
                snapshot(reinsert, last, end ? end->cp : path->points[last].cp,
                         end ? end->selected : path->points[last].selected) &&
                removal->Add(PathCPIndexHist(last)) >= 0;
    } else {
        for (int32_t e = 0; built && e < savedCount; ++e) {
            const int32_t index = indexOf(e);
            built = snapshot(before, index, savedPathPoints[e].cp, savedPathPoints[e].selected) &&
                    snapshot(after, index, path->points[index].cp, path->points[index].selected);
        }
    }
    // 3. No memory: the points go back as they were, nothing is recorded.
    TQHistoryData* step = built ? new (std::nothrow) TQHistoryData() : nullptr;
    // Nothing outside the live points has been changed yet, so putting back the saved ones undoes
    // the whole drag.
    if (!step) {
        delete before;
        delete after;
        delete reinsert;
        delete removal;
        restore();
        pathDragMode = -1;
        ShowPathOverlay(false, -1);
        return 2;
    }
    step->changesDocument = true;

    // 4. The records (the closing pair first).
    const PathSelectStatus selection = pathSelection;
    // After closing, the picked point may be the one that was removed, so the redo and the final
    // selection name the whole path instead of a point.
    PathSelectStatus redoSelection = selection;
    if (closing) {
        redoSelection.part = kPathPartWhole;
        redoSelection.point = -1;
    }
    // With a join to follow, JoinPaths draws the joined path. Rendering this path first would be
    // wasted work, as it is about to be replaced.
    const bool render = !joining;
    bool added = true;
    EditPathCPDocumentHistoryProc* finalRecord = nullptr;
    // A second pointer to the index list: removal becomes null as soon as a record owns the array,
    // but the list is still needed further down to delete the point. It stays valid as long as the
    // step lives.
    TQHeapArray<PathCPIndexHist>* removalApplied = removal;
    if (closing) {
        auto* undoInsert = new (std::nothrow) EditPathCPDocumentHistoryProc(
            this, EditPathCPDocumentHistoryProc::kInsert, layer, subLayer, reinsert, false, false, false);
        // From here the record owns the array. Clearing the local pointer keeps the deletes below
        // from freeing it a second time; the other arrays follow the same pattern.
        if (undoInsert) reinsert = nullptr;
        auto* redoRemove =
            new (std::nothrow) EditPathCPDocumentHistoryProc(this, layer, subLayer, removal, false, false, false);
        if (redoRemove) removal = nullptr;
        added = AddRecordPair(step, undoInsert, redoRemove);
    }
    if (added) {
        auto* undoReplace = new (std::nothrow) EditPathCPDocumentHistoryProc(
            this, EditPathCPDocumentHistoryProc::kReplace, layer, subLayer, before, render, true, false, selection);
        if (undoReplace) before = nullptr;
        // When joining, the record gets an empty selection, because JoinPaths adds its own
        // selection record for the path that results.
        auto* redoReplace = new (std::nothrow) EditPathCPDocumentHistoryProc(
            this, EditPathCPDocumentHistoryProc::kReplace, layer, subLayer, after, render, true, false,
            joining ? PathSelectStatus() : redoSelection);
        if (redoReplace) after = nullptr;
        finalRecord = redoReplace;
        added = AddRecordPair(step, undoReplace, redoReplace);
        // Undo puts the last point back before the replace renders.
        if (added && closing) {
            TQHistoryProc* first = step->undoProcs[0];
            step->undoProcs.RemoveAt(0, 1);
            // The record was taken out of the list without being freed. If it cannot be added
            // again, the step no longer knows it, so it is deleted here and the step is given up.
            if (step->undoProcs.Add(first) < 0) {
                delete first;
                added = false;
            }
        }
    }
    // Only arrays that no record has taken are still set at this point; for the others the pointer
    // is null and the delete does nothing.
    delete before;
    delete after;
    delete reinsert;
    delete removal;
    if (!added) {
        delete step;
        restore();
        pathDragMode = -1;
        ShowPathOverlay(false, -1);
        return 2;
    }

    // 5, 6. The change made final, then the join.
    int32_t result = 0;
    // The last point goes first, then point 0 takes its merged form. A result of -1 does not stop
    // the sequence; a positive one is an error and skips the replacement. The arrays are those
    // held by the redo records, so the redo repeats exactly what is done here.
    if (closing) result = DeletePathCPs(layer, subLayer, removalApplied, false, false, nullptr, false);
    if (result <= 0) result = ReplacePathCPs(layer, subLayer, finalRecord->points, render, true, nullptr, false);
    if (result == -1) result = 0;
    if (result == 0 && joining) {
        // The join writes into the same step, so a single undo takes back both the join and the
        // drag that led to it.
        result = JoinPaths(layer, subLayer, joinPoint, joinEnd.subLayer, joinEnd.point, step, true, true, nullptr);
    }
    // 7.
    result = PushOrRollBack(step, result);
    // Set only on success. After a roll-back the path is open again and the part picked at the
    // press still exists.
    if (result == 0 && closing) pathSelection = redoSelection;
    pathDragMode = -1;
    ShowPathOverlay(false, -1);
    return result;
}

// ---------------------------------------------------------------------------
// Moving the selected points and gradient lines

namespace {

GradationCP GradientOf(const PathObject& path)
{
    GradationCP g;
    g.start = path.gradientStart;
    g.end = path.gradientEnd;
    g.shapeOffset = path.shapeOffset;
    g.shapeScale = path.shapeScale;
    return g;
}

// Writes the four values that belong together. The shape terms are derived from the line, so
// restoring the ends alone would leave an offset and a scale that fit another line.
void SetGradient(PathObject& path, const GradationCP& g)
{
    path.gradientStart = g.start;
    path.gradientEnd = g.end;
    path.shapeOffset = g.shapeOffset;
    path.shapeScale = g.shapeScale;
}

// A path object's gradient line put back or forward (start, end and the
// shape terms), the path rendered again when asked.
class GradientLineHistoryProc : public DocumentHistoryProc {
public:
    // Holds one state of one line, so a step needs two of these, one per direction. They share
    // this class and differ only in the stored value.
    GradientLineHistoryProc(DocumentWindow* document, int32_t layer, int32_t subLayer, const GradationCP& value,
                            bool render)
        : DocumentHistoryProc(document), layer_(layer), subLayer_(subLayer), value_(value), render_(render)
    {
    }
    bool Apply(void* context, int32_t) override
    {
        if (!owner) return true;
        // The path is looked up by index at each use. A stored pointer could go stale, since
        // commands such as JoinPaths replace and remove sub-layer objects. If the lookup fails,
        // the record reports failure and changes nothing.
        PathObject* path = PathLayerIndex(layer_, subLayer_, -1).GetPathObject(owner->layers, true);
        if (!path) return false;
        SetGradient(*path, value_);
        if (!render_) return true;
        const int32_t result = owner->RenderPath(layer_, subLayer_, false, nullptr, false);
        // Only a positive result is a failure. The message is shown only if a context came with
        // the call; without one the caller just learns that the record failed.
        if (result > 0) {
            if (context) owner->shell->ShowErrorMessage(result);
            return false;
        }
        return true;
    }

private:
    int32_t layer_;
    int32_t subLayer_;
    GradationCP value_;
    // DragGradientLine sets it, since its step has no other record to draw the path.
    // DragPathSelection leaves it off and relies on the points record of the same path, which
    // renders.
    bool render_;
};

// The gradient-filled paths whose line moves with a selection: wholly
// selected, filled, a gradient.
bool CarriesGradient(const PathObject& path)
{
    // A path with 3 of 4 points selected keeps its line in place, one with 4 of 4 takes it along.
    // The first comparison keeps out an empty path, where both counts are zero.
    return path.selectedCount > 0 && path.selectedCount == path.points.GetCount() && path.IsFilled() &&
           path.fillKind == kPathFillGradient;
}

} // namespace

// Moves everything PickSelectedPathPart saved, across all shown paths of the layer. The saved
// entries carry no index; they are matched to live points by walking the layer in the order of the
// press, so the selection flags and the sub-layers must not change during the drag. A release
// without enough movement is passed on as a click, and a cancel restores and records nothing.
int32_t DocumentWindow::DragPathSelection(TabletStatus& event, bool release, bool cancel)
{
    // 1. A click selects.
    if (!cancel && dragMoveCount < 6) return release ? SelectPathPointsAtClick(event) : -1;
    const int32_t layer = pathSelection.layer;
    LayerObjectPath* pathLayer = layer >= 0 && layer < layers.GetCount() && layers[layer] && layers[layer]->IsPathLayer(false)
                                     ? dynamic_cast<LayerObjectPath*>(layers[layer])
                                     : nullptr;
    if (!pathLayer || savedPathPoints.GetCount() == 0) return -1;
    HidePathOverlays(false);
    const double zoom = zoomPercent / 100.0;
    const int32_t subLayers = pathLayer->GetSubLayerCount();

    // The saved entries in the order of the press: (sub-layer, point) of
    // each saved point, checked against what the press saved.
    auto walk = [&](const std::function<void(int32_t f, PathObject& path, int32_t i, int32_t k)>& point,
                    const std::function<void(int32_t f, PathObject& path, int32_t g)>& gradient) {
        // Both counters run on over the sub-layers. With two selected points in the first path and
        // three in the next, the second path's points get k 2 to 4. The limits keep the walk
        // inside the saved arrays if the live selection has grown.
        int32_t k = 0, g = 0;
        for (int32_t f = 0; f < subLayers; ++f) {
            PathObject* path = pathLayer->GetPathObject(f, false);
            if (!path || path->selectedCount < 1) continue;
            if (CarriesGradient(*path) && g < savedGradients.GetCount()) gradient(f, *path, g++);
            for (int32_t i = 0; i < path->points.GetCount() && k < savedPathPoints.GetCount(); ++i) {
                if (path->points[i].selected) point(f, *path, i, k++);
            }
        }
    };
    auto flattenMoved = [&]() {
        for (int32_t f = 0; f < subLayers; ++f) {
            PathObject* path = pathLayer->GetPathObject(f, false);
            if (path && path->selectedCount > 0) path->Flatten(zoom, false);
        }
    };
    // 2. Cancel.
    auto restore = [&]() {
        // Only selected points were saved, so copying them back leaves the flags set and the walk
        // still finds the same points while it writes.
        walk([&](int32_t, PathObject& path, int32_t i, int32_t k) { path.points[i] = savedPathPoints[k]; },
             [&](int32_t, PathObject& path, int32_t g) { SetGradient(path, savedGradients[g]); });
        flattenMoved();
    };
    if (cancel) {
        restore();
        ShowPathOverlay(false, -1);
        return 0;
    }

    // 3. The offset, snapped.
    const double k = zoomPercent > 0 ? 100.0 / zoomPercent : 1.0;
    TQVector2Dbl offset((event.windowPosition.x - dragStart.windowPosition.x) * k,
                        (event.windowPosition.y - dragStart.windowPosition.y) * k);
    // An index outside the saved points falls back to the first one, so there is always an anchor
    // to measure from.
    const int32_t clicked = savedClickIndex >= 0 && savedClickIndex < savedPathPoints.GetCount() ? savedClickIndex : 0;
    const TQVector2Dbl anchor = Dbl(savedPathPoints[clicked].cp.anchor);
    const TQVector2Dbl at(event.x, event.y);
    const bool pathSnap = pathSnapOption != event.alt;
    const bool anchorPick = pathSelection.part == kPathPartAnchor;
    const bool segmentPick = pathSelection.part == kPathPartSegment;
    auto snapAt = [&](const TQVector2Dbl& p, TQVector2Dbl& target) {
        PathSelectStatus hit;
        HitTestPaths(hit, layer, p, false, false, event.shift, true, pathSelection.subLayer,
                     anchorPick ? pathSelection.point : -1, segmentPick ? pathSelection.point : -1, true);
        if (hit.layer < 0 || hit.subLayer < 0) return false;
        return event.shift ? hit.GetPoint(layers, target) >= 0 : hit.PointAt(layers, target);
    };
    TQVector2Dbl target;
    if (pathSnap && snapAt(at, target)) {
        // A picked anchor at (10,10) with a target at (30,12) gives (20,2), wherever near the
        // anchor the press was. For the other parts the offset is only corrected by the gap
        // between pointer and target.
        offset = anchorPick ? target.Subtract(anchor) : offset.Add(target.Subtract(at));
    } else if (anchorPick && gridSnapOption) {
        TQVector2Dbl snapped;
        if (SnapPointToGridDbl(snapped, at)) offset = snapped.Subtract(anchor);
    } else if (segmentPick) {
        // The segment's two ends moved, the one nearer to a target (or to
        // its grid point) decides.
        TQVector2Dbl ends[2] = {anchor, anchor};
        walk([&](int32_t f, PathObject& path, int32_t i, int32_t e) {
                 const int32_t next = pathSelection.point + 1 < path.points.GetCount() ? pathSelection.point + 1 : 0;
                 if (f == pathSelection.subLayer && i == next) ends[1] = Dbl(savedPathPoints[e].cp.anchor);
             },
             [](int32_t, PathObject&, int32_t) {});
        offset = SnapSegmentEnds(*this, ends, offset, pathSnap, gridSnapOption,
                                 [&](int32_t, const TQVector2Dbl& p, TQVector2Dbl& end) { return snapAt(p, end); });
    }

    // 4. Every selected point and carried gradient line from its saved
    // state.
    const TQVector2 d(static_cast<float>(offset.x), static_cast<float>(offset.y));
    auto shifted = [&](const TQVector2& v) { return TQVector2(v.x + d.x, v.y + d.y); };
    walk(
        [&](int32_t, PathObject& path, int32_t i, int32_t e) {
            // Anchor and handles get the same shift, so a segment between two selected points
            // keeps its shape, while one that leads to an unselected point is stretched.
            PathCP& cp = path.points[i].cp;
            const PathCP& s = savedPathPoints[e].cp;
            cp.anchor = shifted(s.anchor);
            cp.prevHandle = shifted(s.prevHandle);
            cp.nextHandle = shifted(s.nextHandle);
            path.points[i].dirty = true;
        },
        [&](int32_t, PathObject& path, int32_t g) {
            // The shape terms stay as they are. They depend on the line's length and its distance
            // from the outline, and neither changes when line and path move together.
            path.gradientStart = shifted(savedGradients[g].start);
            path.gradientEnd = shifted(savedGradients[g].end);
        });
    flattenMoved();
    if (!release) {
        ShowPathOverlay(false, -1);
        return 0;
    }

    // 5. One step: per path the gradient line and the points, before and
    // after; the points written and rendered; a failure rolls it all back.
    TQHistoryData* step = new (std::nothrow) TQHistoryData();
    if (!step) {
        restore();
        ShowPathOverlay(false, -1);
        return 2;
    }
    step->changesDocument = true;
    int32_t result = 0;
    VMRect area;
    TQArray<TQHeapArray<PathCPDataHist>*> applied;
    // Records are made and applied path by path, with the records in the step before the points
    // are written. A failure at the third path therefore finds the first two in the step, ready to
    // be rolled back.
    for (int32_t f = 0; f < subLayers && result == 0; ++f) {
        PathObject* path = pathLayer->GetPathObject(f, false);
        if (!path || path->selectedCount < 1) continue;
        TQHeapArray<PathCPDataHist>* before = new (std::nothrow) TQHeapArray<PathCPDataHist>(GetMainHeap());
        TQHeapArray<PathCPDataHist>* after = new (std::nothrow) TQHeapArray<PathCPDataHist>(GetMainHeap());
        bool built = before && after;
        GradationCP savedLine;
        bool carried = false;
        walk(
            [&](int32_t g, PathObject& p, int32_t i, int32_t e) {
                // The walk has to cover all paths each time, because the saved index e is right
                // only when counted from the first one. Entries of other paths are passed over
                // here.
                if (g != f || !built) return;
                PathCPDataHist h;
                h.index = i;
                h.cp.CopyFrom(savedPathPoints[e].cp, false);
                h.selected = savedPathPoints[e].selected;
                built = before->Add(h) >= 0;
                h.cp.CopyFrom(p.points[i].cp, false);
                h.selected = p.points[i].selected;
                built = built && after->Add(h) >= 0;
            },
            [&](int32_t g, PathObject&, int32_t e) {
                if (g != f) return;
                savedLine = savedGradients[e];
                carried = true;
            });
        if (built && carried) {
            built = AddRecordPair(step, new (std::nothrow) GradientLineHistoryProc(this, layer, f, savedLine, false),
                                  new (std::nothrow) GradientLineHistoryProc(this, layer, f, GradientOf(*path), false));
        }
        EditPathCPDocumentHistoryProc* undo = nullptr;
        EditPathCPDocumentHistoryProc* redo = nullptr;
        if (built) {
            undo = new (std::nothrow) EditPathCPDocumentHistoryProc(this, EditPathCPDocumentHistoryProc::kReplace,
                                                                    layer, f, before, true, true, true);
            if (undo) before = nullptr;
            redo = new (std::nothrow) EditPathCPDocumentHistoryProc(this, EditPathCPDocumentHistoryProc::kReplace,
                                                                    layer, f, after, true, true, true);
            if (redo) after = nullptr;
            built = AddRecordPair(step, undo, redo);
        }
        delete before;
        delete after;
        if (!built) {
            result = 2;
            break;
        }
        VMRect bounds;
        // The bounds go into the area both before and after the points are written, so the refresh
        // covers the ground the path leaves as well as the ground it takes.
        pathLayer->GetSubLayer(f)->GetContentBounds(bounds, true, false);
        area.Union(bounds);
        result = ReplacePathCPs(layer, f, redo->points, true, true, nullptr, true);
        // -1 is not an error here. Cleared to 0, it lets the loop continue with the next path.
        if (result == -1) result = 0;
        pathLayer->GetSubLayer(f)->GetContentBounds(bounds, true, false);
        area.Union(bounds);
    }
    if (result == 0 && !area.IsEmpty()) RefreshLayer(layer, &area, true, true);
    if (result == 0) {
        // The last records of the step redraw the whole area.
        for (TQHistoryProc* last : {step->undoProcs.GetCount() > 0 ? step->undoProcs[step->undoProcs.GetCount() - 1]
                                                                  : nullptr,
                                    step->redoProcs.GetCount() > 0 ? step->redoProcs[step->redoProcs.GetCount() - 1]
                                                                  : nullptr}) {
            if (auto* points = dynamic_cast<EditPathCPDocumentHistoryProc*>(last)) {
                // One redraw of the combined area at the end of an undo or redo stands for all
                // paths, so only the last record on each side is set to do it.
                points->noRedraw = false;
                points->redraw = area;
            }
        }
    }
    result = PushOrRollBack(step, result);
    ShowPathOverlay(false, -1);
    return result;
}

// Works on the one line saved by PickGradientHandle. The moves change only the path's fields and
// the overlay; the path is rendered once, at the release. The cancel is tested before the move
// count, so that it restores the line however short the drag was.
int32_t DocumentWindow::DragGradientLine(TabletStatus& event, bool release, bool cancel)
{
    PathObject* path = currentPathObject;
    if (!path || savedGradients.GetCount() < 1) return -1;
    const GradationCP saved = savedGradients[0];
    if (cancel) {
        SetGradient(*path, saved);
        return 0;
    }
    if (dragMoveCount < 6) return -1;
    HidePathOverlays(false);
    const double k = zoomPercent > 0 ? 100.0 / zoomPercent : 1.0;
    const TQVector2Dbl offset((event.windowPosition.x - dragStart.windowPosition.x) * k,
                              (event.windowPosition.y - dragStart.windowPosition.y) * k);
    // 2, 3. The snapped end, or the saved one moved; Ctrl turns it in
    // 15-degree steps about the other end.
    const bool snapped = SnapToPath(event, event.shift, -1, true);
    const TQVector2 d(static_cast<float>(offset.x), static_cast<float>(offset.y));
    // Read after SnapToPath because the event then holds the snapped position. With no snap, the
    // saved end plus the offset is used instead, which keeps the distance between pointer and
    // handle at the press.
    const TQVector2 at(event.x, event.y);
    VMRect ignored;
    if (gradientHandle == 0) {
        TQVector2 start = snapped ? at : TQVector2(saved.start.x + d.x, saved.start.y + d.y);
        // Handle 0 is the start, so the end is the fixed point of the turn; for handle 1 it is the
        // other way round. The rectangle the helper fills in is not needed here.
        SnapLineEndVector2(&ignored, path->gradientEnd, start, event.ctrl);
        path->gradientStart = start;
    } else if (gradientHandle == 1) {
        TQVector2 end = snapped ? at : TQVector2(saved.end.x + d.x, saved.end.y + d.y);
        SnapLineEndVector2(&ignored, path->gradientStart, end, event.ctrl);
        path->gradientEnd = end;
    } else {
        // The whole line moves by the plain offset. A snapped position does not enter, as neither
        // end is the point being held.
        path->gradientStart = TQVector2(saved.start.x + d.x, saved.start.y + d.y);
        path->gradientEnd = TQVector2(saved.end.x + d.x, saved.end.y + d.y);
    }
    if (!release) {
        ShowPathOverlay(false, -1);
        return 0;
    }
    // 4. The shape terms of a shape gradient; one step that renders.
    if (path->gradientType == 4) SetShapeGradientTerms(*path);
    const int32_t layer = currentPathIndex.layer, subLayer = currentPathIndex.subLayer;
    auto* undo = new (std::nothrow) GradientLineHistoryProc(this, layer, subLayer, saved, true);
    auto* redo = new (std::nothrow) GradientLineHistoryProc(this, layer, subLayer, GradientOf(*path), true);
    // Without a step nothing can be undone, so the line is set back and the result stays at the 2
    // it starts with.
    TQHistoryData* step = MakeHistoryStep(undo, redo);
    int32_t result = 2;
    if (step) {
        step->changesDocument = true;
        result = RenderPath(layer, subLayer, false, nullptr, false);
        if (result == -1) result = 0;
        result = PushOrRollBack(step, result);
    } else {
        SetGradient(*path, saved);
    }
    ShowPathOverlay(false, -1);
    return result;
}

// For a line of length 10 whose start lies 5 units from the outline, the offset becomes 15 and the
// scale 1/30. Both have to be set again after the start, the end or the outline changes relative
// to the others, as both creating and dragging such a gradient do.
void DocumentWindow::SetShapeGradientTerms(PathObject& path)
{
    const TQVector2Dbl start = Dbl(path.gradientStart);
    const double nearest = path.FindNearest(start, nullptr, nullptr);
    path.shapeOffset = static_cast<float>(3.0 * nearest);
    double length = Dbl(path.gradientEnd).DistanceTo(start);
    // A line of almost no length is treated as zero, and the next line then uses a scale of 1
    // instead of dividing by zero.
    if (length < 0.0001) length = 0.0;
    path.shapeScale = fabs(3.0 * length) < 1e-6 ? 1.0f : static_cast<float>(1.0 / (3.0 * length));
}

int32_t DocumentWindow::CreateGradientPath(TabletStatus& release)
{
    // 1, 2. The line of the drag (Ctrl: in 15-degree steps).
    if (dragMoveCount < 6) return -1;
    const TQVector2 start(static_cast<float>(dragStart.position.x), static_cast<float>(dragStart.position.y));
    TQVector2 end(static_cast<float>(release.position.x), static_cast<float>(release.position.y));
    VMRect bounds;
    SnapLineEndVector2(&bounds, start, end, release.ctrl);
    // The line has no extent in either direction, so it gives the gradient no course. This can
    // happen after more than enough moves, when the pointer returns to where it was pressed.
    if (bounds.left == bounds.right && bounds.top == bounds.bottom) return -1;

    // 3 to 6. A closed path round the canvas, filled with the gradient.
    TQString name = MakeDefaultLayerName(8);
    PathObject* path = new (std::nothrow)
        PathObject(this, name.NullTerminate() && name.data ? name.data : "", width, height);
    if (!path) return 2;
    // Holds a reference while the path is being built; the exit for a failed point list gives it
    // back.
    path->Acquire();
    PathBrushObject* brush = CreatePathBrush(-1, true);
    const int32_t seed = newestPathSeed;
    uint32_t active = 0, other = 0;
    shell->GetColors(active, other);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // Half a unit outside the canvas on each side, so that the edge pixels are fully covered. On a
    // canvas of 100 by 80 the corners run from (-0.5,-0.5) to (100.5,80.5).
    const TQVector2 corners[4] = {TQVector2(-0.5f, -0.5f), TQVector2(-0.5f, h + 0.5f), TQVector2(w + 0.5f, h + 0.5f),
                                  TQVector2(w + 0.5f, -0.5f)};
    bool built = true;
    for (int32_t i = 0; i < 4 && built; ++i) {
        PathCPData point(corners[i], TQVector2(), TQVector2(), kPathHandleSharp, seed, other, true, brush);
        built = path->points.Add(point) >= 0;
    }
    if (brush) brush->Release();
    if (!built) {
        path->Release();
        return 2;
    }
    ToolBarOptions options;
    shell->GetToolOptions(30, shell->GetToolBarMode(), options);
    path->fillKind = kPathFillGradient;
    // A stored option outside the known fill areas becomes 0 and does not reach the path.
    path->fillArea = pathFillAreaOption >= 0 && pathFillAreaOption < kPathFillAreaCount ? pathFillAreaOption : 0;
    path->fillSeed = seed;
    path->fillColor = active;
    path->gradientType = options.gradientKind;
    path->gradientStart = start;
    path->gradientEnd = end;
    path->startOpacity = options.gradientOpacityA;
    path->endOpacity = options.gradientOpacityB;
    path->reverse = options.gradientReverse;
    // The top byte is a switch, not an opacity: 0x123456 is stored as 0xFF123456 when the second
    // colour is used and as 0x00123456 when it is not. ApplyColorToSelectedPathsFill reads the
    // same byte to decide whether to change this colour.
    path->backColor = (other & 0x00FFFFFFu) | (options.gradientUseBackColor ? 0xFF000000u : 0u);
    // Done before the shape terms, which are measured against the outline and so need all four
    // corners in place.
    path->Flatten(zoomPercent / 100.0, true);
    if (path->gradientType == 4) SetShapeGradientTerms(*path);
    // 7. Added to the layer of the press as it is.
    return AddNewPath(dragLayer, path, false, false, false, false);
}

// ---------------------------------------------------------------------------
// The selection tools

namespace {

// The modifier rule of the selection tools for one point: picked points
// are selected (Alt: deselected); the others deselected without a key and
// kept with Shift or Alt.
bool NextSelected(bool selected, bool picked, const TabletStatus& release)
{
    // Alt is tested first and therefore wins when Shift is held as well. With Alt a picked point
    // ends up deselected whether or not it was selected before, so neither key toggles.
    if (release.alt) return picked ? false : selected;
    if (release.shift) return picked ? true : selected;
    return picked;
}

} // namespace

// The common end of the click, rectangle and lasso selections: they only supply a test for
// sub-layer and point, and the keys are applied here. The test is called for shown paths alone, so
// callers may fetch the path again without checking it. No undo step is recorded.
int32_t DocumentWindow::ApplyPathPointSelection(const TabletStatus& release,
                                                const std::function<bool(int32_t, int32_t)>& picked)
{
    LayerObjectPath* pathLayer = currentLayer >= 0 && currentLayer < layers.GetCount()
                                     ? dynamic_cast<LayerObjectPath*>(layers[currentLayer])
                                     : nullptr;
    if (!pathLayer) return -1;
    HidePathOverlays(false);
    const bool currentOnly = shell->IsShowCurrentPathOnly();
    const int32_t current = pathLayer->GetCurrentSubLayer();
    for (int32_t f = 0; f < pathLayer->GetSubLayerCount(); ++f) {
        // When only the current path is shown, the others keep their selection, even on a plain
        // click that would otherwise clear them.
        if (currentOnly && f != current) continue;
        PathObject* path = pathLayer->GetPathObject(f, false);
        if (!path) continue;
        for (int32_t i = 0; i < path->points.GetCount(); ++i) {
            PathCPData& point = path->points[i];
            point.selected = NextSelected(point.selected, picked(f, i), release);
        }
        // Each path's count is brought up to date before the layer is recounted. Both counts
        // decide later whether a press finds anything to drag.
        path->CountSelected();
    }
    pathLayer->Recount();
    ShowPathOverlay(false, -1);
    return 0;
}

// Turns the hit into two point indices or the whole path, then leaves the keys to
// ApplyPathPointSelection. A click that hits no path returns -1 and does not clear the selection.
int32_t DocumentWindow::SelectPathPointsAtClick(const TabletStatus& release)
{
    if (!pathOverlays[2].armed || !IsPathLayerActive(false)) return -1;
    LayerObjectPath* pathLayer = dynamic_cast<LayerObjectPath*>(layers[currentLayer]);
    const double k = zoomPercent > 0 ? 100.0 / zoomPercent : 1.0;
    // 1, 2. The path under the click.
    PathSelectStatus hit(currentLayer, -1, -1, kPathPartNone, 0.0);
    const TQVector2Dbl at(release.position.x, release.position.y);
    if (!pathLayer->HitTest(at, k, &hit, false, true, true, false, -1, -1, -1, 0, true)) return -1;
    PathObject* path = hit.subLayer >= 0 ? pathLayer->GetPathObject(hit.subLayer, false) : nullptr;
    if (!path) return -1;
    // 3. An anchor; a segment's two ends (the whole path once both are
    // selected); the whole path for any other part.
    const int32_t count = path->points.GetCount();
    int32_t first = -1, second = -1;
    bool whole = true;
    if (hit.part == kPathPartAnchor && hit.point >= 0 && hit.point < count) {
        first = hit.point;
        whole = false;
    } else if (hit.part == kPathPartSegment && hit.point >= 0 && hit.point < count) {
        const int32_t d = hit.point + 1 < count ? hit.point + 1 : 0;
        // The first click on a segment selects its two ends, a second one the whole path. With Alt
        // the same rule works in reverse: on a segment whose ends are both selected it deselects
        // the whole path.
        if (!(path->points[hit.point].selected && path->points[d].selected)) {
            first = hit.point;
            second = d;
            whole = false;
        }
    }
    const int32_t sub = hit.subLayer;
    return ApplyPathPointSelection(release, [&](int32_t f, int32_t i) {
        // An unused index is -1 and matches no point, as i starts at 0. After a click on an anchor
        // only first takes part.
        return f == sub && (whole || i == first || i == second);
    });
}

// Tests anchors only, so a segment crossing the rectangle with both ends outside selects nothing.
// An empty rectangle without a key clears the selection of the paths it may change.
int32_t DocumentWindow::SelectPathPointsInRect(const TabletStatus& release)
{
    if (!pathOverlays[2].armed || !IsPathLayerActive(false)) return -1;
    VMRect r;
    GetDragRect(r, dragStart.position.x, dragStart.position.y, release.position.x, release.position.y, release.ctrl);
    // Six window pixels to spare on each side; the last pixel taken whole.
    const float m = static_cast<float>(6.0 * 100.0 / (zoomPercent > 0 ? zoomPercent : 100));
    // At 100 percent a rectangle from 10 to 20 takes anchors from 3.9999 to 27.0001; at 200
    // percent the margin is 3 units instead of 6. The small extra keeps anchors lying exactly on
    // the limit inside.
    const float left = r.left - m - 0.0001f, top = r.top - m - 0.0001f;
    const float right = r.right + m + 1.0001f, bottom = r.bottom + m + 1.0001f;
    LayerObjectPath* pathLayer = dynamic_cast<LayerObjectPath*>(layers[currentLayer]);
    return ApplyPathPointSelection(release, [&](int32_t f, int32_t i) {
        const TQVector2& a = pathLayer->GetPathObject(f, false)->points[i].cp.anchor;
        return a.x >= left && a.x <= right && a.y >= top && a.y <= bottom;
    });
}

int32_t DocumentWindow::SelectPathPointsInLasso(const TabletStatus& release)
{
    if (!pathOverlays[2].armed || !IsPathLayerActive(false)) return -1;
    TQHeapArray<TabletStatus>* queue = stroke.strokeQueue;
    const int32_t n = queue ? queue->GetCount() : 0;
    // Fewer than six recorded positions do not make an outline. The selection is left alone, in
    // contrast to an empty lasso of enough points, which clears it when no key is held.
    if (n < 6) return -1;
    TQArray<TQVector2Dbl> outline;
    if (!outline.SetSize(n)) return 2;
    for (int32_t k = 0; k < n; ++k) outline[k] = TQVector2Dbl((*queue)[k].x, (*queue)[k].y);
    TQArray<PathLassoPiece> pieces;
    const double margin = 6.0 * 100.0 / (zoomPercent > 0 ? zoomPercent : 100);
    const int32_t built = BuildPathLasso(outline.GetData(), n, margin, pieces);
    // The pieces are complete before any flag changes, so an error in building them leaves the
    // selection as it was.
    if (built != 0) return built;
    LayerObjectPath* pathLayer = dynamic_cast<LayerObjectPath*>(layers[currentLayer]);
    return ApplyPathPointSelection(release, [&](int32_t f, int32_t i) {
        const TQVector2& a = pathLayer->GetPathObject(f, false)->points[i].cp.anchor;
        return IsInsidePathLasso(pieces, TQVector2Dbl(a.x, a.y));
    });
}

// ---------------------------------------------------------------------------
// Joining

int32_t DocumentWindow::JoinPaths(int32_t layer, int32_t subLayerA, int32_t endA, int32_t subLayerB, int32_t endB,
                                  TQHistoryData* step, bool render, bool select, PathLayerIndex* out)
{
    // 1, 2. Two visible open paths of the layer, at their ends.
    LayerObjectPath* pathLayer = nullptr;
    PathObject* a = VisiblePath(*this, layer, subLayerA, pathLayer);
    PathObject* b = VisiblePath(*this, layer, subLayerB, pathLayer);
    // Compared after VisiblePath has resolved negative indices, so naming the last sub-layer once
    // as -1 and once by its number is also recognised as the same path.
    if (!a || !b || subLayerA == subLayerB) return -1;

    // 3 to 5. The joined path: B's settings, the points of both.
    TQString name = b->GetName();
    PathObject* joined = new (std::nothrow)
        PathObject(b->owner, name.NullTerminate() && name.data ? name.data : "", b->canvasWidth, b->canvasHeight);
    if (!joined) return 2;
    joined->Acquire();
    // Gives back the reference taken above on every way out of the function, including the early
    // returns on errors.
    struct Held {
        PathObject* p;
        ~Held() { p->Release(); }
    } held = {joined};
    if (!b->CopyPathTo(joined, false, false, false, b->canvasWidth, b->canvasHeight, false)) return 2;
    bool bAtStart = false;
    const int32_t made = JoinPathPoints(a->points, endA, b->points, endB, joined->points, bAtStart);
    // Up to here only the new object has been filled. Both paths and the step are untouched, so
    // the result can be returned without any roll-back.
    if (made != 0) return made;
    joined->CountSelected();
    joined->Flatten(zoomPercent / 100.0, true);
    // Counted now because a and b must not be used any more once their sub-layers have been
    // replaced and removed.
    const int32_t na = a->points.GetCount(), nb = b->points.GetCount();

    // 6, 7. B replaced by the joined path, A removed; the records go into
    // the step first (undo: A back, then B; redo: the joined path, then
    // A's removal).
    VMRect rect;
    a->GetContentBounds(rect, true, false);
    VMRect bBounds;
    b->GetContentBounds(bBounds, true, false);
    rect.Union(bBounds);
    const PathSelectStatus previous = pathSelection;
    // The replacement comes first, while subLayerB still holds. Removing A beforehand would shift
    // B's index whenever A lies below it.
    int32_t result = ReplaceSubLayer(layer, subLayerB, joined, step, false, nullptr, false);
    if (result == 0) result = RemoveSubLayer(layer, subLayerA, step, false, nullptr, false);
    if (result != 0) return result;
    pathLayer->Recount();
    // Removing A moves the sub-layers above it down by one: with A at 1 and B at 3 the joined path
    // is at 2, with A at 3 and B at 1 it stays at 1.
    const int32_t h = subLayerA < subLayerB ? subLayerB - 1 : subLayerB;

    // 8. The joined path drawn. A failure keeps the records in the step, so
    // that the caller's roll-back takes the join back as well.
    if (render) {
        result = RenderPath(layer, h, false, &rect, false);
        if (result == -1) result = 0;
        VMRect now;
        joined->GetContentBounds(now, true, false);
        // The area covers both old paths and the joined one, so that the later redraw by undo or
        // redo reaches whichever of them appears or disappears.
        rect.Union(now);
        if (result != 0) return result;
    }

    // 9, 10. The selection of the joined path; the redraws.
    const PathSelectStatus whole(layer, h, -1, kPathPartWhole, 0.0);
    if (select) {
        SelectSubLayer(layer, h, false, true, true, false, true);
        pathSelection = whole;
    }
    if (step) {
        // Has to come before the selection records are added. SetLastRedraw looks only at the last
        // record of each list, and a selection record is neither of the classes it can set.
        SetLastRedraw(step, rect);
        if (select) {
            PathSelectStatusHistoryProc* undo = new (std::nothrow) PathSelectStatusHistoryProc(this, previous, 0);
            if (!undo || step->AddUndoProc(undo, 2) < 0) {
                delete undo;
                return 2;
            }
            PathSelectStatusHistoryProc* redo = new (std::nothrow) PathSelectStatusHistoryProc(this, whole, 0);
            if (!redo || step->redoProcs.Add(redo) < 0) {
                delete redo;
                return 2;
            }
        }
    }

    // 11. Where A's far end lies now.
    if (out) {
        out->layer = layer;
        out->subLayer = h;
        // The two joined ends become one point, so paths of 3 and 4 points give 6 and the last
        // index is 5, which is na + nb - 2.
        out->point = bAtStart ? 0 : na + nb - 2;
    }
    return 0;
}

// Closes an open path by giving its first point the last one's incoming handle and deleting the
// last point. With keepFirst the first anchor stays, otherwise it moves to where the last one was.
// The records go into the caller's step if there is one; on a failure in applying them they remain
// there for the caller to roll back.
int32_t DocumentWindow::MergeLastPointIntoFirst(int32_t layer, int32_t subLayer, bool keepFirst, TQHistoryData* step)
{
    // 1. An open path of at least two points (else nothing to do).
    LayerObjectPath* pathLayer = nullptr;
    PathObject* path = VisiblePath(*this, layer, subLayer, pathLayer);
    if (!path) return -1;
    const int32_t count = path->points.GetCount();
    // The first point's end type marks an open path. For a closed path or a single point the
    // result is 0, so the caller goes on as after a success.
    if (count < 2 || path->points[0].cp.handleType != kPathHandleEnd) return 0;
    const int32_t e = count - 1;

    // 2. The snapshots: the first point as it is and as it becomes (the
    // last point's incoming handle, its anchor unless kept, sharp), the
    // last point for its re-insertion, and its index.
    const int32_t zero = 0;
    TQHeapArray<PathCPDataHist>* oldFirst = SnapshotPathPoints(*path, &zero, 1);
    TQHeapArray<PathCPDataHist>* newFirst = SnapshotPathPoints(*path, &zero, 1);
    TQHeapArray<PathCPDataHist>* lastPoint = SnapshotPathPoints(*path, &e, 1);
    TQHeapArray<PathCPIndexHist>* index = new (std::nothrow) TQHeapArray<PathCPIndexHist>(GetMainHeap());
    auto freeAll = [&]() {
        delete oldFirst;
        delete newFirst;
        delete lastPoint;
        delete index;
    };
    // Any of the four may be null here, and freeAll copes with that because deleting null does
    // nothing. The path has not been changed yet.
    if (!oldFirst || !newFirst || !lastPoint || !index || index->Add(PathCPIndexHist(e)) < 0) {
        freeAll();
        return 2;
    }
    PathCP& first = (*newFirst)[0].cp;
    const PathCP& end = path->points[e].cp;
    // Written into the copy for the redo side, not into the path. The path gets it below through
    // the replacement, so the do and the redo use the same data.
    first.prevHandle = end.prevHandle;
    if (!keepFirst) first.anchor = end.anchor;
    first.handleType = kPathHandleSharp;

    // 4 (made first, so that nothing changes without its records): undo
    // puts the last point back, then the first; redo deletes the last
    // point, then changes the first. The step's arrays are those applied.
    TQHeapArray<PathCPIndexHist>* removal = index;
    // Like removal, this outlives the local owner: newFirst is set to null once a record takes the
    // array, yet it still has to be applied.
    TQHeapArray<PathCPDataHist>* change = newFirst;
    if (step) {
        auto* undoFirst = new (std::nothrow) EditPathCPDocumentHistoryProc(
            this, EditPathCPDocumentHistoryProc::kReplace, layer, subLayer, oldFirst, false, false, false);
        if (undoFirst) oldFirst = nullptr;
        auto* redoDelete =
            new (std::nothrow) EditPathCPDocumentHistoryProc(this, layer, subLayer, index, false, false, false);
        if (redoDelete) index = nullptr;
        if (!AddRecordPair(step, undoFirst, redoDelete)) {
            freeAll();
            return 2;
        }
        auto* undoInsert = new (std::nothrow) EditPathCPDocumentHistoryProc(
            this, EditPathCPDocumentHistoryProc::kInsert, layer, subLayer, lastPoint, false, false, false);
        if (undoInsert) lastPoint = nullptr;
        auto* redoFirst = new (std::nothrow) EditPathCPDocumentHistoryProc(
            this, EditPathCPDocumentHistoryProc::kReplace, layer, subLayer, newFirst, false, false, false);
        if (redoFirst) newFirst = nullptr;
        if (!AddRecordPair(step, undoInsert, redoFirst)) {
            // The first pair is already in the caller's step. It is taken out again, since one
            // half alone would undo or redo a deletion without the matching change of the first
            // point.
            RemoveRecordPair(step, undoFirst, redoDelete);
            freeAll();
            return 2;
        }
    }

    // 3. The last point goes, the first takes its place.
    VMRect rect;
    // Taken while the last point is still there, so the redraw also covers the part of the path
    // that is lost when the end moves.
    path->GetContentBounds(rect, true, false);
    int32_t result = DeletePathCPs(layer, subLayer, removal, false, false, nullptr, false);
    // Runs only if the deletion did not report an error, as a closed first point would otherwise
    // stand beside a last point that still exists.
    if (result <= 0) result = ReplacePathCPs(layer, subLayer, change, true, true, &rect, false);
    if (result == -1) result = 0;
    VMRect now;
    path->GetContentBounds(now, true, false);
    rect.Union(now);
    if (step) {
        SetLastRedraw(step, rect);
    }
    // Must come after both changes. Without a step, removal and change still point to arrays owned
    // here, and this is what frees them; with a step, those are already null.
    freeAll();
    return result;
}
