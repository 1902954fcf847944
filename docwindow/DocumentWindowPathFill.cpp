// DocumentWindow: fill regions. The paint bucket of path layers builds the
// planar graph of the shown paths of the chosen layers and the canvas frame
// (paths/PathFillGraph.h), takes the face under the pointer (or every face)
// and adds each as a new closed path object, filled as the settings ask,
// to the current path layer in one undo step.
//
// The click handlers of the fill and gradient tools set the current path's
// fill with one undo step each (PathFillHistoryProc before and after).
//
// A fill that fails after some of its paths went in takes them out again
// (the step's records roll back) and reports the failure.
#include "docwindow/DocumentWindow.h"

#include <math.h>

#include <new>

#include "docwindow/DocumentHistoryPath.h"
#include "docwindow/geometry/CanvasArea.h"
#include "document/BrushPressObject.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathBrushObject.h"
#include "paths/PathFillGraph.h"
#include "paths/PathObject.h"
#include "raster/geometry/TQDragGeometry.h"
#include "raster/geometry/TQPolynomial.h"

namespace {

TQVector2Dbl ToDbl(const TQVector2& v)
{
    return TQVector2Dbl(v.x, v.y);
}

TQVector2 ToFloat(const TQVector2Dbl& v)
{
    return TQVector2(static_cast<float>(v.x), static_cast<float>(v.y));
}

// A settings record the operation can act on: Type -1..3, the three lists.
bool IsUsableFill(const PathFillOptions& o)
{
    return o.Type >= -1 && o.Type < kPathFillTypeCount && o.Region >= 0 && o.Region < kPathFillRegionCount &&
           o.Target >= 0 && o.Target < kPathFillTargetCount && o.Create >= 0 && o.Create < kPathFillTargetCount;
}

// The arc-length fraction of parameter t on a source segment.
double ArcFraction(const PathCPData& from, const PathCPData& to, double t)
{
    if (from.cp.straight || !(from.length >= 1e-6)) return t;
    const double f = GetBezierLength(ToDbl(from.cp.anchor), ToDbl(from.cp.nextHandle), ToDbl(to.cp.prevHandle),
                                     ToDbl(to.cp.anchor), t) /
                     from.length;
    return f < 0.0 ? 0.0 : (f > 1.0 ? 1.0 : f);
}

// The points of a region's path: point i from segment i, which also sets
// the incoming handle of point i + 1. False when memory ran out.
bool BuildRegionPoints(PathObject& path, const PathFillRegion& region, const TQArray<LayerObject*>& layers,
                       const PathCPData corners[4])
{
    const int32_t n = region.segments.GetCount();
    if (!path.points.SetSize(n)) return false;
    for (int32_t i = 0; i < n; ++i) {
        const PathFillSegment& s = region.segments[i];
        PathCPData& point = path.points[i];
        PathCP& cp = point.cp;
        PathCP& nextCp = path.points[(i + 1) % n].cp;
        const double t = s.forward ? s.StartT() : s.endT;
        const PathObject* source = s.layer >= 0 ? s.GetPathObject(layers, true) : nullptr;
        const bool frame = !source;
        const int32_t k = s.point;
        if (frame && (k < 0 || k > 3)) return false;
        if (!frame && (k < 0 || k >= source->points.GetCount())) return false;
        const PathCPData& from = frame ? corners[k] : source->points[k];
        const PathCPData& to = frame ? corners[(k + 1) % 4] : source->points[(k + 1) % source->points.GetCount()];
        const PathCP& src = from.cp;
        cp.seed = src.seed;
        cp.color = src.color;
        cp.SetBrush(src.brush);
        cp.prevShape = src.prevShape;
        cp.prevExtent = src.prevExtent;
        cp.nextShape = src.nextShape;
        cp.nextExtent = src.nextExtent;
        cp.handleType = kPathHandleSharp;
        point.dirty = true;
        if (frame || src.straight) {
            TQVector2Dbl at;
            at.SetAlongRay(ToDbl(src.anchor), ToDbl(to.cp.anchor).Subtract(ToDbl(src.anchor)), t);
            cp.anchor = ToFloat(at);
            cp.nextHandle = TQVector2();
            nextCp.prevHandle = TQVector2();
            cp.straight = true;
            cp.hidden = frame ? true : src.hidden;
        } else {
            TQVector2Dbl parts[10];
            SplitBezierTwice(ToDbl(src.anchor), ToDbl(src.nextHandle), ToDbl(to.cp.prevHandle), ToDbl(to.cp.anchor),
                             s.StartT(), s.endT, parts);
            cp.anchor = ToFloat(s.forward ? parts[3] : parts[6]);
            cp.nextHandle = ToFloat(s.forward ? parts[4] : parts[5]);
            nextCp.prevHandle = ToFloat(s.forward ? parts[5] : parts[4]);
            cp.straight = false;
            cp.hidden = src.hidden;
        }
        if (!frame && src.pressure) {
            const double f0 = ArcFraction(from, to, s.StartT());
            const double f1 = ArcFraction(from, to, s.endT);
            BrushPressObject* range = src.pressure->ExtractRange(f0, f1);
            if (range && !s.forward) {
                BrushPressObject* reversed = range->CreateReversed();
                range->Release();
                range = reversed;
            }
            cp.SetPressure(range);
            if (range) range->Release();
        } else {
            cp.SetPressure(nullptr);
        }
    }
    return true;
}

// The finishing stage: the regions become path objects on the current
// layer, inserted at their places and rendered, in one undo step.
int32_t FinishFillRegions(DocumentWindow& d, TQArray<PathFillRegion>& regions, const PathFillOptions& options,
                          const PathSelectStatus* hit, int32_t floor, const PathCPData corners[4])
{
    // 1.
    d.HidePathOverlays(false);
    TQHistoryData* step = new (std::nothrow) TQHistoryData();
    if (!step) {
        d.ShowPathOverlay(false, -1);
        return 2;
    }
    step->changesDocument = true;

    // 2, 3. The tile brush, the seed and the colour of the new paths.
    PathBrushObject* tile = options.Type == 2 || options.Type == 3 ? d.CreatePathBrush(2, true) : nullptr;
    d.newestPathSeed = static_cast<int32_t>(d.shell->TakeStrokeSeed());
    uint32_t drawColor = 0, backColor = 0;
    d.shell->GetColors(drawColor, backColor);
    const uint32_t color = options.Type == 1 || options.Type == 3 ? backColor : drawColor;

    // 4. The path objects, with the bookkeeping of their places.
    LayerObject* current = d.layers[d.currentLayer];
    const int32_t subLayerCount = current->GetSubLayerCount();
    int32_t result = 0;
    for (int32_t r = 0; r < regions.GetCount() && result == 0; ++r) {
        PathFillRegion& region = regions[r];
        TQString name = d.MakeDefaultLayerName(8);
        PathObject* path =
            new (std::nothrow) PathObject(&d, name.NullTerminate() && name.data ? name.data : "", d.width, d.height);
        if (!path) {
            result = 2;
            break;
        }
        path->Acquire();
        if (region.path) region.path->Release();
        region.path = path;
        if (!BuildRegionPoints(*path, region, d.layers, corners)) {
            result = 2;
            break;
        }
        if (options.Type != -1) {
            path->fillSeed = d.newestPathSeed;
            path->fillColor = color;
            path->fillArea = options.Region;
            path->fillKind = options.Type <= 1 ? kPathFillSolid : kPathFillTile;
            if (options.Type >= 2) path->SetFillBrush(tile);
        }
        path->Flatten(d.zoomPercent / 100.0, true);
        int32_t minFilled = subLayerCount;
        int32_t nextUnfilled = 0;
        for (int32_t i = 0; i < region.segments.GetCount(); ++i) {
            const PathFillSegment& s = region.segments[i];
            if (s.layer < 0) continue;
            if (s.layer > d.currentLayer) {
                nextUnfilled = subLayerCount;
            } else if (s.layer == d.currentLayer) {
                const PathObject* source = s.GetPathObject(d.layers, true);
                if (source && source->IsFilled()) {
                    if (s.subLayer < minFilled) minFilled = s.subLayer;
                } else if (s.subLayer + 1 > nextUnfilled) {
                    nextUnfilled = s.subLayer + 1;
                }
            }
        }
        region.insertIndex = minFilled < nextUnfilled ? minFilled : nextUnfilled;
    }

    // 5. The places never increase from the first region to the last.
    if (result == 0) {
        for (int32_t k = regions.GetCount() - 1; k >= 0; --k) {
            for (int32_t j = 0; j < k; ++j) {
                if (regions[j].insertIndex < regions[k].insertIndex) regions[j].insertIndex = regions[k].insertIndex;
            }
            if (regions[k].insertIndex < floor) regions[k].insertIndex = floor;
            if (hit && regions[k].insertIndex > hit->subLayer) regions[k].insertIndex = hit->subLayer;
        }
    }

    // 6. Insertion and rendering.
    VMRect changed;
    for (int32_t r = 0; r < regions.GetCount() && result == 0; ++r) {
        PathFillRegion& region = regions[r];
        const int32_t at = region.insertIndex;
        result = d.InsertSubLayer(d.currentLayer, at, static_cast<LayerObject*>(static_cast<PathObject*>(region.path)),
                                step, false, nullptr, false);
        if (result != 0) break;
        const int32_t rendered = d.RenderPathObject(d.currentLayer, at, true, nullptr, true);
        if (rendered != 0 && rendered != -1) {
            result = rendered;
            break;
        }
        // The new sub-layer's area with the sub-layers masked with it.
        VMRect b;
        current->UnionClipGroupBounds(at, b);
        canvasarea::Unite(changed, b);
    }

    // 7.
    if (tile) tile->Release();

    // 9. The step, or the roll back of what went in.
    if (result != 0) {
        // The paths that went in come out again with the step's records.
        result = d.PushOrRollBack(step, result);
        if (!canvasarea::IsEmpty(changed)) d.CompositeSubLayers(d.currentLayer, &changed);
        d.ShowPathOverlay(false, -1);
        return result;
    }
    // 8.
    if (!canvasarea::IsEmpty(changed) && current->HoldsSubLayers(false)) d.CompositeSubLayers(d.currentLayer, &changed);
    if (step->undoProcs.GetCount() == 0 && step->redoProcs.GetCount() == 0) {
        delete step;
        d.ShowPathOverlay(false, -1);
        return 0;
    }
    // The records run last on undo and redo recomposite what the step
    // covered (InsertSubLayer's records carry no redraw of their own).
    const int32_t lastUndo = step->undoProcs.GetCount() - 1;
    const int32_t lastRedo = step->redoProcs.GetCount() - 1;
    if (auto* undo = dynamic_cast<EditSubLayerDocumentHistoryProc*>(step->undoProcs[lastUndo])) {
        undo->option = 1;
        undo->rect = changed;
    }
    if (auto* redo = dynamic_cast<EditSubLayerDocumentHistoryProc*>(step->redoProcs[lastRedo])) {
        redo->option = 1;
        redo->rect = changed;
    }
    result = d.PushOrRollBack(step, 0);
    // 10.
    d.ShowPathOverlay(false, -1);
    return result;
}

} // namespace

int32_t DocumentWindow::FillPathRegion(const TabletStatus& event, const PathFillOptions& options, bool allRegions)
{
    if (!IsUsableFill(options)) return -1;
    if (currentLayer < 0 || currentLayer >= layers.GetCount() || !layers[currentLayer]) return -1;
    LayerObject* current = layers[currentLayer];
    if (!current->IsPathLayer(false)) return -1;

    // 1. A path under the pointer is selected instead (single mode, no Alt).
    const TQVector2Dbl pointer(event.x, event.y);
    PathSelectStatus hit;
    HitTestPaths(hit, currentLayer, pointer, true, true, false, false, -1, -1, -1, false);
    const bool hitPath = hit.layer >= 0 && hit.subLayer >= 0;
    if (hitPath && !allRegions && !event.alt) {
        pathSelection = PathSelectStatus(hit.layer, hit.subLayer, -1, kPathPartWhole, 0.0);
        return -1;
    }

    // 2. The source layers.
    const int32_t group = current->GetGroupId();
    const int32_t filter = HasLayerGroup(group) ? group : 0;
    TQArray<int32_t> groups;
    if (!groups.SetSize(layers.GetCount())) return 2;
    for (int32_t i = 0; i < layers.GetCount(); ++i) groups[i] = layers[i] ? layers[i]->GetGroupId() : 0;

    // 3. The shown path objects of the source layers, and the floor.
    TQArray<PathFillSource> sources;
    VMRect sourceBounds;
    int32_t floor = 0;
    for (int32_t i = 0; i < layers.GetCount(); ++i) {
        LayerObject* layer = layers[i];
        if (!layer || !layer->IsPathLayer(false) || !layer->visible) continue;
        const bool take =
            i == currentLayer || (options.Target != 2 && (options.Target != 1 || (filter > 0 && groups[i] == filter)));
        if (!take) continue;
        LayerObjectPath* pathLayer = static_cast<LayerObjectPath*>(layer);
        for (int32_t j = 0; j < pathLayer->GetSubLayerCount(); ++j) {
            PathObject* path = pathLayer->GetPathObject(j, false);
            if (!path) continue;
            const PathFillSource source = {i, j, path};
            if (sources.Add(source) < 0) return 2;
            VMRect b;
            path->GetPathBounds(b);
            // Path bounds are inclusive: a line one pixel wide counts.
            if (b.right >= b.left && b.bottom >= b.top) {
                const bool first = sourceBounds.right < sourceBounds.left;
                if (first || b.left < sourceBounds.left) sourceBounds.left = b.left;
                if (first || b.top < sourceBounds.top) sourceBounds.top = b.top;
                if (first || b.right > sourceBounds.right) sourceBounds.right = b.right;
                if (first || b.bottom > sourceBounds.bottom) sourceBounds.bottom = b.bottom;
            }
            if (i == currentLayer && !path->IsFilled()) floor = j + 1;
        }
    }

    // 4. All regions: the reference point outside every path and the canvas.
    PathFillSearch search;
    search.allRegions = allRegions;
    search.pointer = pointer;
    search.pointerPixel = event.position;
    if (allRegions && sourceBounds.right >= sourceBounds.left) {
        const int32_t x = sourceBounds.left < -2 ? sourceBounds.left : -2;
        const int32_t y = sourceBounds.top < -2 ? sourceBounds.top : -2;
        search.pointer = TQVector2Dbl(x, y);
        search.pointerPixel = VMPoint(x, y);
    }
    search.rule.currentLayer = currentLayer;
    search.rule.create = options.Create;
    search.rule.filter = filter;
    search.rule.groups = groups.GetData();
    search.rule.groupCount = groups.GetCount();

    // 7. The canvas frame: the main window's own brush, a new seed, black.
    PathBrushObject* frameBrush = CreatePathBrush(-2, true);
    newestPathSeed = static_cast<int32_t>(shell->TakeStrokeSeed());
    PathCPData corners[4];
    TQVector2 frame[4];
    GetFillFrameCorners(width, height, frame);
    for (int32_t k = 0; k < 4; ++k) {
        corners[k] = PathCPData(frame[k], TQVector2(), TQVector2(), kPathHandleSharp, newestPathSeed, 0xff000000u,
                                true, frameBrush);
    }
    if (frameBrush) frameBrush->Release();

    // 5, 6, 8 to 12. The graph and its faces.
    PathFillVertexList vertices;
    TQArray<PathFillRegion> regions;
    const int32_t found = FindFillRegionsOfPaths(sources.GetData(), sources.GetCount(), corners, search, vertices,
                                                 regions);
    if (found != 0) return found;
    return FinishFillRegions(*this, regions, options, hitPath ? &hit : nullptr, floor, corners);
}

int32_t DocumentWindow::FillPathRegionAtClick(const TabletStatus& release)
{
    ToolBarOptions bar;
    shell->GetToolOptions(kToolBucket, shell->GetToolBarMode(), bar);
    const PathFillOptions options = {bar.pathFillKind, bar.pathFillArea, bar.pathFillTarget, bar.pathFillCreate};
    pathSelection.Reset();
    const int32_t result = FillPathRegion(release, options, false);
    // A path under the pointer is selected instead of filled.
    if (result == -1 && pathSelection.IsValid() && pathSelection.part == kPathPartWhole) {
        SelectSubLayer(pathSelection.layer, pathSelection.subLayer, true, true, true, false, true);
    }
    return result;
}

namespace {

// Before and after of a fill change on the current path as one undo step:
// the after record applies (rendering and selecting the path), then the
// step is pushed. 0, or 2 when the apply or the step failed (nothing
// changed then).
int32_t PushFillChange(DocumentWindow& d, PathFillHistoryProc* before, PathFillHistoryProc* after)
{
    const PathSelectStatus status(d.currentPathIndex.layer, d.currentPathIndex.subLayer, -1, kPathPartWhole, 0.0);
    before->status = status;
    after->status = status;
    TQHistoryData* step = MakeHistoryStep(before, after);
    if (!step) return 2;  // both records went with it; nothing changed
    step->changesDocument = true;
    if (!after->Apply(nullptr, 1)) {
        // The path gets its settings back.
        before->Apply(nullptr, 1);
        delete step;
        return 2;
    }
    return d.PushOrRollBack(step, 0);
}

} // namespace

int32_t DocumentWindow::ApplyFillToClickedPath(const TabletStatus& release)
{
    PathObject* path = currentPathIndex.GetPathObject(layers, true);
    if (!path || path != currentPathObject) return -1;
    // 1. The bar's fill type and area (kept to their lists by the bar).
    ToolBarOptions bar;
    shell->GetToolOptions(kToolBucket, shell->GetToolBarMode(), bar);
    const int32_t type = bar.pathFillKind;
    const int32_t area = bar.pathFillArea;
    if (type < 0 || type >= kPathFillTypeCount || area < 0 || area >= kPathFillRegionCount) return -1;

    // 7. The click must hit the current path.
    const double tolerance = zoomPercent > 0 ? 100.0 / zoomPercent : 1.0;
    if (!path->HitTest(TQVector2Dbl(release.x, release.y), tolerance, nullptr, true, true, false, false, -1, -1))
        return -1;

    // 2 to 5. The tile brush, a new seed, the colour, the kind.
    PathBrushObject* tile = type >= 2 ? CreatePathBrush(2, true) : nullptr;
    newestPathSeed = static_cast<int32_t>(shell->TakeStrokeSeed());
    uint32_t drawColor = 0, backColor = 0;
    shell->GetColors(drawColor, backColor);
    const uint32_t color = type == 1 || type == 3 ? backColor : drawColor;

    // 6. The snapshots; the after one takes the new fill.
    PathFillHistoryProc* before = nullptr;
    PathFillHistoryProc* after = nullptr;
    if (!PathFillHistoryProc::MakePair(this, currentPathIndex.layer, currentPathIndex.subLayer, *path, before, after)) {
        if (tile) tile->Release();
        return 2;
    }
    after->fillKind = type <= 1 ? kPathFillSolid : kPathFillTile;
    after->fillArea = area;
    after->fillSeed = newestPathSeed;
    after->fillColor = color;
    after->SetBrush(tile);
    // 8.
    if (tile) tile->Release();

    // 9. Already so: nothing changes, not even the seed.
    if (after->Equals(*before)) {
        delete before;
        delete after;
        return 0;
    }
    // 10.
    return PushFillChange(*this, before, after);
}

int32_t DocumentWindow::ApplyGradientToClickedPath(const TabletStatus& release)
{
    // 1. A closed current path.
    PathObject* path = currentPathIndex.GetPathObject(layers, true);
    if (!path || !path->IsClosed()) return -1;

    // 2, 3. The gradient line, or a click on the path.
    const VMPoint a = dragStart.position;
    VMPoint b = release.position;
    bool changed = path->fillKind != kPathFillGradient;
    if (dragMoveCount < 6) {
        PathSelectStatus hit;
        HitTestPaths(hit, currentLayer, TQVector2Dbl(release.x, release.y), true, true, false, false, -1, -1, -1,
                     false);
        if (hit.layer < 0 || hit.subLayer < 0) return -1;
        // Another path, on this layer or another one, is selected instead.
        if (hit.layer != currentPathIndex.layer || hit.subLayer != currentPathIndex.subLayer) {
            pathSelection = PathSelectStatus(hit.layer, hit.subLayer, -1, kPathPartWhole, 0.0);
            return -1;
        }
    } else {
        VMRect line;
        SnapLineEnd(&line, a, b, release.ctrl);
        changed = line.left != line.right || line.top != line.bottom;
    }

    // 4. Before (and the after record the gradient goes into).
    PathFillHistoryProc* before = nullptr;
    PathFillHistoryProc* after = nullptr;
    if (!PathFillHistoryProc::MakePair(this, currentPathIndex.layer, currentPathIndex.subLayer, *path, before, after))
        return 2;

    // 5. The brush state, a new seed, the colours.
    if (PathBrushObject* brush = CreatePathBrush(-1, true)) brush->Release();
    newestPathSeed = static_cast<int32_t>(shell->TakeStrokeSeed());
    uint32_t drawColor = 0, backColor = 0;
    shell->GetColors(drawColor, backColor);
    ToolBarOptions bar;
    shell->GetToolOptions(32, shell->GetToolBarMode(), bar);
    const int32_t area = bar.pathFillArea >= 0 && bar.pathFillArea < kPathFillRegionCount ? bar.pathFillArea : 0;
    const int32_t kind =
        bar.gradientKind >= 0 && bar.gradientKind < kPathGradientTypeCount ? bar.gradientKind : 0;

    // 6, 7. The gradient, into the after record only: the path changes
    // when the step applies.
    after->fillKind = kPathFillGradient;
    after->fillArea = area;
    after->fillSeed = newestPathSeed;
    after->fillColor = drawColor;
    after->gradientType = kind;
    after->startOpacity = bar.gradientOpacityA;
    after->backColor = (backColor & 0x00ffffffu) | (bar.gradientUseBackColor ? 0xff000000u : 0u);
    after->endOpacity = bar.gradientOpacityB;
    after->reverse = bar.gradientReverse;
    if (changed) {
        TQVector2 start(static_cast<float>(a.x), static_cast<float>(a.y));
        TQVector2 end(static_cast<float>(b.x), static_cast<float>(b.y));
        if (kind == 4) {
            const double dS = path->FindNearest(ToDbl(start), nullptr, nullptr);
            const double dE = path->FindNearest(ToDbl(end), nullptr, nullptr);
            const float dx = end.x - start.x, dy = end.y - start.y;
            float length = sqrtf(dx * dx + dy * dy);
            if (length < 0.0001f) length = 0.0f;
            if (dS > dE) {
                after->shapeOffset = static_cast<float>(3.0 * dE);
                const TQVector2 swap = start;
                start = end;
                end = swap;
            } else {
                after->shapeOffset = static_cast<float>(3.0 * dS);
            }
            after->shapeScale = fabsf(3.0f * length) >= 1e-6f ? 1.0f / (3.0f * length) : 1.0f;
        }
        after->gradientStart = start;
        after->gradientEnd = end;
    }

    // 8, 9.
    if (after->Equals(*before)) {
        delete before;
        delete after;
        return 0;
    }
    return PushFillChange(*this, before, after);
}
