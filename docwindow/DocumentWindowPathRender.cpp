// DocumentWindow: path rendering. Whenever a path changes, its path object
// is rendered again into the work buffer (the stroke with its brushes, the
// fill under it: pixels/PathRender.h), the work buffer is committed into
// the path object over everything it showed before, the path layer is
// composited again from its sub-layers, and the view follows.
// The current path as a whole also moves: onto the clipboard (a cut takes
// it out of its layer) or into a new path layer of its own.
#include "docwindow/DocumentWindow.h"

#include <string.h>

#include <new>

#include "docwindow/DocumentHistoryPath.h"
#include "docwindow/exchange/ClipboardBlockData.h"
#include "docwindow/geometry/CanvasArea.h"
#include "document/StrokeState.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathObject.h"

BrushTip* DocumentWindow::PathTipAdapter::GetTipForBrush(PathBrushObject* brush)
{
    return brush ? document_.shell->GetTipForBrush(*brush) : nullptr;
}

void DocumentWindow::SetUpPathRenderJob(PathRenderJob& job)
{
    BindStrokeState();
    job.stroke = &stroke;
    job.areaMask = selectionMask ? selectionMask + maskLength : nullptr;
    job.gradient = scratchBuffer;
    job.host = &pathTips;
    job.segment = &pathStroke;
}

int32_t DocumentWindow::RenderPath(int32_t layer, int32_t subLayer, bool reflatten, const VMRect* extra,
                                   bool noRedraw)
{
    const int32_t index = layer < 0 ? currentLayer : layer;
    if (index < 0 || index >= layers.GetCount() || !layers[index] || !layers[index]->IsPathLayer(false)) return -1;
    LayerObject* pathLayer = layers[index];
    const int32_t sub = subLayer < 0 ? pathLayer->GetCurrentSubLayer() : subLayer;
    if (sub < 0 || sub >= pathLayer->GetSubLayerCount()) return -1;
    return RenderPathObject(index, sub, reflatten, extra, noRedraw);
}

int32_t DocumentWindow::RenderPathObject(int32_t layer, int32_t subLayer, bool reflatten, const VMRect* extra,
                                         bool noRedraw)
{
    VMRect rect;
    const int32_t rendered = RenderPathPixels(layer, subLayer, reflatten, extra, rect);
    if (rendered != 0 || canvasarea::IsEmpty(rect)) return rendered;
    // 5. The path layer from its sub-layers, and the view.
    const int32_t composed = CompositeSubLayers(layer, &rect, false, !noRedraw, !noRedraw);
    return composed > 0 ? composed : 0;
}

int32_t DocumentWindow::RenderPathPixels(int32_t layer, int32_t subLayer, bool reflatten, const VMRect* extra,
                                         VMRect& rect)
{
    rect = VMRect();
    lastPathRenderRect = VMRect();
    if (layer < 0 || layer >= layers.GetCount() || !workBuffer) return -1;
    LayerObjectPath* pathLayer = dynamic_cast<LayerObjectPath*>(layers[layer]);
    if (!pathLayer || subLayer < 0 || subLayer >= pathLayer->GetSubLayerCount()) return -1;
    PathObject* path = pathLayer->GetPathObject(subLayer, true);
    if (!path) return -1;

    // 1, 2. The stroke and the fill into the work buffer.
    if (reflatten) path->Flatten(zoomPercent / 100.0, false);
    const int32_t density = StrokePath(layer, path);
    const int32_t filled = FillPath(path, density);
    if (filled > 0) return filled;

    // 3. Everything the path showed before and what its group shows.
    rect = stroke.workArea;
    VMRect before;
    pathLayer->UnionClipGroupBounds(subLayer, before);
    canvasarea::Unite(rect, before);
    if (extra) canvasarea::Unite(rect, *extra);
    if (zoomPercent < 100 && !canvasarea::IsEmpty(rect)) {
        const int32_t grow = 199 / zoomPercent;
        rect = VMRect(rect.left - grow, rect.top - grow, rect.right + grow, rect.bottom + grow);
    }
    if (rect.left < 0) rect.left = 0;
    if (rect.top < 0) rect.top = 0;
    if (rect.right > width) rect.right = width;
    if (rect.bottom > height) rect.bottom = height;
    if (canvasarea::IsEmpty(rect)) {
        rect = VMRect();
        return 0;
    }
    lastPathRenderRect = rect;
    // Where nothing was drawn the commit must leave the path transparent.
    GrowClearedWorkArea(stroke, rect);

    // 4. The commit replaces the path object's pixels; no undo record (its
    // points are the record).
    return CommitDrawing(rect, false, layer, nullptr, false, false, false, false, nullptr, subLayer, false, true);
}

int32_t DocumentWindow::StrokePath(int32_t, PathObject* path)
{
    if (!path || !workBuffer) return 0;
    PathRenderJob job;
    SetUpPathRenderJob(job);
    return StrokePathObject(job, *path);
}

int32_t DocumentWindow::FillPath(PathObject* path, int32_t maximumDensity)
{
    if (!path) return -1;
    if (!workBuffer) return path->IsFilled() ? 0 : -1;
    PathRenderJob job;
    SetUpPathRenderJob(job);
    const int32_t result = FillPathObject(job, *path, maximumDensity);
    if (!canvasarea::IsEmpty(job.areaBounds)) areaBounds = job.areaBounds;
    return result;
}

float DocumentWindow::GetPathPressureAt(double t)
{
    return pathStroke.PressureAt(t);
}

uint32_t DocumentWindow::GetPathColorAt(double t)
{
    return pathStroke.ColorAt(t);
}

void DocumentWindow::DropCurrentPathObject(LayerObject* removed)
{
    if (!currentPathObject || currentPathObject != removed) return;
    if (pathOverlays[0].drawn || pathOverlays[1].drawn) HidePathOverlays(false);
    currentPathObject->ClearScreenPolylines();
    currentPathObject->Release();
    currentPathObject = nullptr;
}

int32_t DocumentWindow::CopyCurrentPath(bool cut)
{
    if (toolInProgress != kToolIdle) return -1;
    // 1. A live path layer with a current sub-layer.
    const int32_t L = currentLayer;
    if (L < 0 || L >= layers.GetCount() || !layers[L] || !layers[L]->HoldsSubLayers(false)) return -1;
    LayerObject* layer = layers[L];
    const int32_t s = layer->GetCurrentSubLayer();
    if (s < 0 || s >= layer->GetSubLayerCount() || !layer->GetSubLayer(s)) return -1;
    if (cut && IsEditLocked(L, s)) return -1;
    // 2, 3. The one-entry sub-layer list.
    if (!FinishPendingEdits()) return -1;
    TQMemoryFile file;
    TQArray<int32_t> list;
    if (list.Add(s) < 0) return 2;
    if (!WriteClipboardBlock(file, kClipboardKindPathObjects,
                             [&](TQMemoryFile& out) { return layer->WriteSubLayers(&out, &list); }) ||
        file.GetSize() <= 0) {
        return 2;
    }
    // 4. The document stays as it was when the clipboard refuses it.
    const int32_t committed = CommitClipboardFile(file);
    if (committed != 0) return committed;
    if (!cut) return 0;

    // 5. The cut: the removal with its step; a failed rebuild of the layer
    // puts the path back (nothing goes with a discarded step).
    TQHistoryData* step = new (std::nothrow) TQHistoryData();
    if (!step) return 2;
    LayerObject* removed = layer->GetSubLayer(s);
    removed->Acquire();
    const int32_t result = RemoveSubLayer(L, s, step, true, nullptr, true);
    if (result != 0) {
        if (result > 0 && step->undoProcs.GetCount() > 0) {
            UndoAndDeleteStep(step);
        } else {
            delete step;
        }
        removed->Release();
        return result;
    }
    DropCurrentPathObject(removed);
    removed->Release();
    PushLayerStep(step);
    SelectSubLayer(L, layer->GetCurrentSubLayer(), false, true, true, false, true);
    pathSelection = PathSelectStatus(L, s, -1, kPathPartWhole, 0.0);
    return 0;
}

int32_t DocumentWindow::CreateLayerFromPath()
{
    // 1. The current path object, shown, on the current path layer.
    if (toolInProgress != kToolIdle || !currentPathObject || currentPathObject->points.GetCount() < 1) return -1;
    const int32_t L = currentPathIndex.layer;
    const int32_t s = currentPathIndex.subLayer;
    if (L < 0 || L != currentLayer || L >= layers.GetCount() || !layers[L] || !layers[L]->IsPathLayer(false))
        return -1;
    LayerObjectPath* old = dynamic_cast<LayerObjectPath*>(layers[L]);
    if (!old || s < 0 || s >= old->GetSubLayerCount() || old->GetPathObject(s, false) != currentPathObject)
        return -1;
    // The path leaves its layer: a locked one keeps it.
    if (IsEditLocked(L, s)) return -1;
    if (!FinishPendingEdits()) return -1;
    PathObject* path = currentPathObject;
    path->Acquire();
    VMRect rect;
    old->UnionClipGroupBounds(s, rect);

    // 2. The new layer at the path layer's place, its records in the step.
    TQHistoryData* step = new (std::nothrow) TQHistoryData();
    if (!step) {
        path->Release();
        return 2;
    }
    const int32_t a = L;
    int32_t result = AddPathLayer(a, step);
    if (result != 0) {
        delete step;
        path->Release();
        return result;
    }
    LayerObjectPath* made = dynamic_cast<LayerObjectPath*>(layers[a]);
    // 3. The move's records. Undo runs them before the new layer goes (at
    // the front): sub-layer 0 out of the new layer, the path back into the
    // old one at s.
    const int32_t option = 1;
    EditSubLayerDocumentHistoryProc* backOut = new (std::nothrow)
        EditSubLayerDocumentHistoryProc(this, EditSubLayerDocumentHistoryProc::kRemove, a, 0, nullptr, option, VMRect());
    EditSubLayerDocumentHistoryProc* backIn = new (std::nothrow) EditSubLayerDocumentHistoryProc(
        this, EditSubLayerDocumentHistoryProc::kInsert, a + 1, s, path, option, rect,
        PathSelectStatus(a + 1, s, -1, kPathPartWhole, 0.0));
    EditSubLayerDocumentHistoryProc* moveOut = new (std::nothrow)
        EditSubLayerDocumentHistoryProc(this, EditSubLayerDocumentHistoryProc::kRemove, a + 1, s, nullptr, option, rect);
    EditSubLayerDocumentHistoryProc* moveIn = new (std::nothrow) EditSubLayerDocumentHistoryProc(
        this, EditSubLayerDocumentHistoryProc::kInsert, a, 0, path, option, rect,
        PathSelectStatus(a, 0, -1, kPathPartWhole, 0.0));
    bool built = made && backOut && backIn && moveOut && moveIn;
    if (built) built = step->AddUndoProc(backIn, 0) >= 0;
    if (built) {
        backIn = nullptr;
        built = step->AddUndoProc(backOut, 0) >= 0;
    }
    if (built) {
        backOut = nullptr;
        built = step->redoProcs.Add(moveOut) >= 0;
    }
    if (built) {
        moveOut = nullptr;
        built = step->redoProcs.Add(moveIn) >= 0;
    }
    if (built) moveIn = nullptr;
    delete backOut;
    delete backIn;
    delete moveOut;
    delete moveIn;
    if (!built) {
        // Only the new layer is there: its own record takes it out.
        UndoAndDeleteStep(step);
        path->Release();
        return 2;
    }

    // 4. The move.
    if (made->InsertSubLayer(0, path) < 0) {
        UndoAndDeleteStep(step);
        path->Release();
        return 2;
    }
    old->RemoveSubLayer(s);
    old->Recount();
    made->Recount();
    path->Release();

    // 5. Both layers composited again; a failure takes everything back.
    result = RefreshLayer(a + 1, canvasarea::IsEmpty(rect) ? nullptr : &rect, true, true);
    if (result <= 0 && made->HoldsSubLayers(false)) {
        result = canvasarea::IsEmpty(rect) ? CompositeSubLayers(a, nullptr, true) : CompositeSubLayers(a, &rect);
    } else if (result <= 0 && !background) {
        shell->RefreshLayerPanel(this, true);
    }
    if (result > 0) {
        UndoAndDeleteStep(step);
        return result;
    }
    PushLayerStep(step);
    // 6.
    SelectSubLayer(a, 0, false, true, true, false, true);
    pathSelection = PathSelectStatus(a, 0, -1, kPathPartWhole, 0.0);
    return 0;
}
