// DocumentWindow: layer process and filter application. A single-layer
// process rewrites one target (the current layer, or the current sub-layer
// of a layer that holds sub-layers): PrepareLayerProcess hands it the
// target's pixels, each ApplyLayerProcess (a preview or the final apply)
// rolls the previous one back and builds the pending step anew, and
// FinishLayerProcess keeps or discards that step when the dialog closes.
//
// Each application hands the process the target's pixels afresh: the
// previous one is rolled back first, and drawing texts again uses the work
// buffer.
//
// An editable text target (a text layer, or a text sub-layer) goes through
// the process as its pixels; its frame's corners then follow the position
// correction and the text is laid out and drawn again in the moved frame,
// so it stays editable. A frame that cannot follow, or a result that the
// selection restricts, turns it into drawing holding the output (its text
// stays with it, so it can be turned back). Undo brings the text back as
// it was.
//
// An extended target without output is copied and its points follow the
// process's position correction (AdjustLocate); with output it becomes a
// raster layer of the output.
//
// A path object's points (and a path layer's texts and paths) follow the
// position correction too, their brushes the process's scale, and they are
// drawn again from it; content that cannot follow keeps the output as a
// drawing. A path layer's raster sub-layers are processed one by one; one
// the process refuses keeps its pixels and turns the layer into drawing.
#include "docwindow/DocumentWindow.h"
#include "docwindow/DocumentWindowProcess_p.h"

#include <new>
#include <string.h>

#include "core/TQHistory.h"
#include "docwindow/DocumentHistoryCommand.h"
#include "docwindow/DocumentHistoryProc.h"
#include "docwindow/LayerProcessOperations.h"
#include "document/ImageAccess.h"
#include "document/LayerObject.h"
#include "document/LayerObjectDraw.h"
#include "document/LayerObjectText.h"
#include "document/ImageBlock.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathObject.h"
#include "render3d/LayerObjectEx.h"
#include "raster/pixels/TQPixelKernels.h"

namespace {

// A process that offers its own image, seen as a file loader by the
// import and the document loader: every Get call goes to the process.
class ProcessImageSource : public FileImageLoader {
public:
    explicit ProcessImageSource(ImageAccess* source) : source_(source) {}

    bool IsLoader() override { return source_->IsLoader(); }
    bool HasSubLayers() override { return source_->HasSubLayers(); }
    bool HasPaths() override { return source_->HasPaths(); }
    bool GetInfo(int32_t* width, int32_t* height, int32_t* count, uint32_t* colour, ImageGridInfo* grid,
                 int32_t* brushes) override
    {
        return source_->GetInfo(width, height, count, colour, grid, brushes);
    }
    bool GetPathBrush(int32_t index, PathBrushInfo* brush) override { return source_->GetPathBrush(index, brush); }
    bool GetLayerInfo(int32_t layer, char* name, int32_t* blend, int32_t* opacity, int32_t* visible, int32_t* mask,
                      int32_t* protect, int32_t* locked, int32_t* group, int32_t* subCount) override
    {
        return source_->GetLayerInfo(layer, name, blend, opacity, visible, mask, protect, locked, group, subCount);
    }
    bool GetSubLayerInfo(int32_t layer, int32_t sub, char* name, int32_t* blend, int32_t* opacity, int32_t* visible,
                         int32_t* mask, int32_t* protect, int32_t* locked, int32_t* group, int32_t* points,
                         int32_t* hasPixels) override
    {
        return source_->GetSubLayerInfo(layer, sub, name, blend, opacity, visible, mask, protect, locked, group,
                                        points, hasPixels);
    }
    bool GetLayerPixel(int32_t layer, int32_t sub, uint32_t* pixels) override
    {
        return source_->GetLayerPixel(layer, sub, pixels);
    }
    bool GetPathCp(int32_t layer, int32_t sub, int32_t point, PathPointInfo* record) override
    {
        return source_->GetPathCp(layer, sub, point, record);
    }
    bool GetPathFill(int32_t layer, int32_t sub, PathFillInfo* fill) override
    {
        return source_->GetPathFill(layer, sub, fill);
    }
    TQString GetName() override { return TQString(); }
    TQString GetExtensions() override { return TQString(); }
    int32_t Open(const char*, bool) override { return 1; }
    bool Close() override { return true; }

private:
    ImageAccess* source_;
};

bool IsEmptyRect(const VMRect& r)
{
    return r.right < r.left || r.bottom < r.top;
}

VMRect InclusiveToExclusive(const VMRect& r)
{
    return VMRect(r.left, r.top, r.right + 1, r.bottom + 1);
}

// Clears rect (inside the canvas) of a canvas-sized buffer.
void ClearRect(TQColor64* pixels, int32_t width, const VMRect& rect)
{
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        memset(pixels + static_cast<size_t>(y) * width + rect.left, 0,
               sizeof(TQColor64) * static_cast<size_t>(rect.right - rect.left));
    }
}

void DropUnheld(LayerObject* layer)
{
    if (!layer) return;
    layer->Acquire();
    layer->Release();
}

} // namespace

LayerObject* DocumentWindow::FindLayerProcessTarget(int32_t& subLayer)
{
    subLayer = -1;
    if (currentLayer < 0 || currentLayer >= layers.GetCount()) return nullptr;
    LayerObject* layer = layers[currentLayer];
    if (!layer) return nullptr;
    if (!background && layer->HoldsSubLayers(false)) {
        const int32_t current = layer->GetCurrentSubLayer();
        if (LayerObject* sub = layer->GetSubLayer(current)) {
            subLayer = current;
            return sub;
        }
    }
    return layer;
}

int32_t DocumentWindow::PrepareLayerProcess()
{
    layerProcessSource = VMRect(0, 0, -1, -1);
    int32_t subLayer = -1;
    LayerObject* target = FindLayerProcessTarget(subLayer);
    if (!target || !workBuffer || width < 1 || height < 1) return 0;
    if (target->IsExtended(false)) return 0;
    // The whole work buffer is the process's source image: nothing but the
    // target's pixels may be in it.
    memset(workBuffer, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * sizeof(TQColor64));
    VMRect content;
    target->GetContentBounds(content, true, false);
    VMRect clipped;
    if (content.IsEmpty() || !IntersectRects(content, VMRect(0, 0, width, height), clipped)) return 0;
    const VMRect whole(0, 0, width, height);
    target->CopyToPixels(workBuffer, whole, &clipped);
    GetPixelBounds(layerProcessSource, workBuffer, width, height, &clipped);
    return 0;
}

int32_t DocumentWindow::RecompositeForLayerProcess()
{
    bool asked = false;
    for (int32_t i = 0; i < layers.GetCount(); ++i) {
        const int32_t code = EnsureMemory(asked, i, 0, layers.GetCount(), 0, -1);
        if (code > 0) return code;
    }
    return CompositeLayers(VMRect(0, 0, width, height), false, false, false);
}

int32_t DocumentWindow::ApplyFilterProcess(LayerProcessOperations* process)
{
    return ApplyLayerProcess(process);
}

int32_t DocumentWindow::ApplyLayerProcess(LayerProcessOperations* process)
{
    if (!process || !workBuffer || !compositeBuffer || !scratchBuffer || width < 1 || height < 1) return 0;
    // 1. The previous application goes.
    if (pendingLayerStep) {
        TQHistoryData* previous = pendingLayerStep;
        pendingLayerStep = nullptr;
        RollBackHistoryData(previous);
        delete previous;
        const int32_t code = RecompositeForLayerProcess();
        if (code > 0) return code;
    }
    delete pendingResult;
    pendingResult = nullptr;
    // The source as the process first saw it: an earlier application may
    // have drawn texts through the work buffer.
    PrepareLayerProcess();

    // 2. The target and this application's step (a background document
    // keeps the step only to take a failed application back).
    int32_t subLayer = -1;
    LayerObject* target = FindLayerProcessTarget(subLayer);
    if (!target) return 0;
    // A locked target is refused as the tools refuse it (a batch run has
    // no one to ask and converts what the file holds).
    if (!background && IsEditLocked(currentLayer, subLayer)) return -1;
    pendingLayerStep = new (std::nothrow) TQHistoryData();
    if (!pendingLayerStep) return 2;
    pendingLayerStep->changesDocument = true;
    const int32_t oldCurrent = currentLayer;

    int32_t result = 0;
    const bool extended = target->IsExtended(false);
    // 3. The selection restricts a raster target's result (a path's result
    // is the whole path).
    // A text target is processed as its pixels (they stay when its frame
    // cannot follow); a path's points follow.
    const bool vector = target->IsPathLayer(false) || target->IsLivePathObject();
    const bool useSelection = !extended && !vector && selectionCount > 0 && selectionMask && !background;

    // 4. The process writes its result into the output buffer.
    TQColor64* output = reinterpret_cast<TQColor64*>(scratchBuffer);
    memset(output, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * sizeof(TQColor64));
    VMRect outputRect(0, 0, -1, -1);
    int32_t asNewLayer = 0;
    int32_t index = subLayer >= 0 ? subLayer : currentLayer;
    int32_t mode = 0;
    const bool processed = process->ProcessLayer(output, &outputRect, workBuffer,
                                                 IsEmptyRect(layerProcessSource) ? nullptr : &layerProcessSource,
                                                 compositeBuffer, vector, &asNewLayer, &index, &mode);
    if (processed) {
        if (mode != 0) {
            // 5, 6. An image source: a new document or imported layers.
            ImageAccess* source = process->GetImageSource();
            if (source && source->IsLoader()) result = ApplyLayerProcessSource(process, subLayer, mode, asNewLayer, index);
        } else {
            // 7. Pixels in the output buffer.
            result = ApplyLayerProcessPixels(process, target, subLayer, useSelection, outputRect, asNewLayer, index);
        }
        // 8. A changed sub-layer: its layer is rebuilt from its sub-layers.
        if (result == 0 && subLayer >= 0 && currentLayer >= 0 && currentLayer < layers.GetCount()) {
            if (layers[currentLayer]->HoldsSubLayers(false)) {
                const int32_t code = CompositeSubLayers(currentLayer, nullptr, true);
                if (code > 0) result = code;
            } else if (!background) {
                shell->RefreshLayerPanel(this, true);
            }
        }
    }

    // 9. The end.
    TQHistoryData* step = pendingLayerStep;
    const bool hasRecords = step->undoProcs.GetCount() > 0;
    if (background) {
        pendingLayerStep = nullptr;
        if (result > 0 && hasRecords) RollBackHistoryData(step);
        delete step;
        if (result != 0) return result;
        return CompositeLayers(VMRect(0, 0, width, height), false, false, false);
    }
    if (result == 0 && hasRecords) {
        RefreshLayerPanelAfterChange(true);
        RefreshCanvasAfterLayerChange();
        RefreshPreviewAfterLayerChange();
        return 0;
    }
    pendingLayerStep = nullptr;
    if (hasRecords) RollBackHistoryData(step);
    delete step;
    if (currentLayer != oldCurrent && oldCurrent >= 0 && oldCurrent < layers.GetCount()) currentLayer = oldCurrent;
    RefreshCanvasAfterLayerChange();
    return result;
}

int32_t DocumentWindow::ApplyLayerProcessSource(LayerProcessOperations* process, int32_t subLayer, int32_t mode,
                                                int32_t asNewLayer, int32_t index)
{
    ProcessImageSource source(process->GetImageSource());
    if (mode < 0) {
        // The process's image as a new document, kept until the runner
        // shows it (a background document makes none).
        if (background) return 0;
        DocumentWindow* made = new (std::nothrow) DocumentWindow(instance, shell);
        if (!made) return 2;
        made->background = true;
        const int32_t code = made->LoadFromImageLoader(&source);
        made->background = false;
        if (code > 0) {
            delete made;
            return code;
        }
        pendingResult = made;
        return 0;
    }

    if (subLayer >= 0) {
        LayerObject* layer = layers[currentLayer];
        const int32_t count = layer->GetSubLayerCount();
        const int32_t at = index < 0 ? 0 : (index > count ? count : index);
        int32_t inserted = 0;
        const int32_t code = ImportLayers(currentLayer, at, nullptr, &source, pendingLayerStep, false, &inserted);
        if (code != 0) return code > 0 ? code : 0;
        if (asNewLayer != 0) return 0;
        // The target sub-layer moved down by the sub-layers inserted at or
        // above it.
        const int32_t targetAt = at <= subLayer ? subLayer + inserted : subLayer;
        const int32_t removed = RemoveSubLayer(currentLayer, targetAt, pendingLayerStep);
        return removed > 0 ? removed : 0;
    }

    // Imported layers: the current index becomes the place of the import;
    // ImportLayers takes only places of existing layers.
    const int32_t count = layers.GetCount();
    LayerObject* target = layers[currentLayer];
    const int32_t oldCurrent = currentLayer;
    const int32_t at = index < 0 ? 0 : (index >= count ? count - 1 : index);
    currentLayer = at;
    int32_t inserted = 0;
    const int32_t code = ImportLayers(at, -1, nullptr, &source, pendingLayerStep, false, &inserted);
    if (code != 0) {
        currentLayer = oldCurrent;
        return code > 0 ? code : 0;
    }
    if (asNewLayer != 0) return 0;
    // The replaced target moved down by every layer inserted at or above
    // it, however many the source had.
    int32_t targetAt = at <= oldCurrent ? oldCurrent + inserted : oldCurrent;
    if (targetAt >= layers.GetCount() || layers[targetAt] != target) targetAt = layers.Find(target);
    if (targetAt < 0) return 0;
    int32_t newCurrent = oldCurrent < layers.GetCount() - 1 ? oldCurrent : layers.GetCount() - 2;
    if (newCurrent < 0) newCurrent = 0;
    RestoreCommandDocumentHistoryProc* undo =
        new (std::nothrow) RestoreCommandDocumentHistoryProc(this, kCmdDeleteLayer, targetAt);
    CommandDocumentHistoryProc* redo =
        new (std::nothrow) CommandDocumentHistoryProc(this, kCmdDeleteLayer, targetAt, newCurrent);
    if (!undo || !redo) {
        delete undo;
        delete redo;
        return 2;
    }
    undo->SetLayer(target);
    if (pendingLayerStep->AddUndoProc(undo, 0) < 0) {
        delete undo;
        delete redo;
        return 2;
    }
    if (pendingLayerStep->redoProcs.Add(redo) < 0) {
        delete redo;
        return 2;
    }
    return DeleteLayer(targetAt, true, newCurrent, false) > 0 ? 2 : 0;
}

namespace {

// The result layer in the place of the current layer (the target), the
// exchange recorded in the pending step: -1 when it was placed, 0 when the
// step could not take it (the result dropped unless the step holds it), 2
// when the replacement failed.
int32_t PlaceResultLayer(DocumentWindow& d, LayerObject* target, LayerObject* result)
{
    SetLayerDocumentHistoryProc* undo = new (std::nothrow) SetLayerDocumentHistoryProc(&d, d.currentLayer, target);
    SetLayerDocumentHistoryProc* redo = new (std::nothrow) SetLayerDocumentHistoryProc(&d, d.currentLayer, result);
    if (!undo || !redo || d.pendingLayerStep->AddUndoProc(undo, 0) < 0) {
        delete undo;
        delete redo;
        DropUnheld(result);
        return 0;
    }
    if (d.pendingLayerStep->redoProcs.Add(redo) < 0) {
        delete redo;
        return 0;
    }
    return d.ReplaceLayerObject(result, d.currentLayer) ? -1 : 2;
}

} // namespace

int32_t DocumentWindow::ApplyLayerProcessPixels(LayerProcessOperations* process, LayerObject* target,
                                                int32_t subLayer, bool useSelection, const VMRect& output,
                                                int32_t asNewLayer, int32_t index)
{
    const bool hasOutput = !IsEmptyRect(output);
    const bool extended = target->IsExtended(false);
    // 7.1 Nothing to replace the target with (an extended target still
    // moves its points).
    if (asNewLayer == 0 && !hasOutput && !extended) return 0;

    // 7.2 The result layer: a new one, or a copy of the target that keeps
    // its pixels only where the selection leaves them (an extended target:
    // its whole content).
    LayerObject* result = nullptr;
    if (extended && asNewLayer == 0 && !hasOutput) {
        if (subLayer >= 0) return 0;
        result = target->CloneResized(true, true, true, width, height);
        if (!result) return 0;
        const int32_t placed = PlaceResultLayer(*this, target, result);
        if (placed >= 0) return placed;
        // 7.5 The points follow the process; a layer whose points all moved
        // must rebuild from them.
        LayerObjectEx* layer = dynamic_cast<LayerObjectEx*>(result);
        if (layer && layer->TransformPointsForLayer(&DocumentWindow::AdjustPointsByLayerProcess, process) &&
            !layer->AfterTransform())
            return 15;
        return 0;
    }
    if (asNewLayer != 0 || extended) {
        TQString name = MakeDefaultLayerName(0);
        if (!name.IsEmpty() && !name.NullTerminate()) return 0;
        result = new (std::nothrow) LayerObjectDraw(this, name.IsEmpty() ? "" : name.data, width, height);
    } else {
        result = target->CloneResized(useSelection, true, false, width, height);
        // A text that the selection restricts mixes its old pixels with the
        // result: the copy is drawing now.
        if (LayerObjectText* text = dynamic_cast<LayerObjectText*>(result)) {
            if (useSelection) text->turnedIntoDrawing = 1;
        }
    }
    LayerObjectDraw* raster = dynamic_cast<LayerObjectDraw*>(result);
    if (!raster) {
        DropUnheld(result);
        return 0;
    }

    // 7.3 Placement, recorded in the pending step.
    if (asNewLayer == 0 && subLayer < 0) {
        const int32_t placed = PlaceResultLayer(*this, target, result);
        if (placed >= 0) return placed;
    } else if (asNewLayer == 0) {
        // Not refreshed now (step 8 rebuilds the layer), but its records
        // rebuild it when they are replayed.
        const int32_t code = ReplaceSubLayer(currentLayer, subLayer, result, pendingLayerStep, false, nullptr, true);
        if (code != 0) {
            DropUnheld(result);
            return code > 0 ? code : 0;
        }
    } else if (subLayer < 0) {
        const int32_t count = layers.GetCount();
        const int32_t at = index < 0 ? 0 : (index > count ? count : index);
        const int32_t previous = currentLayer;
        RestoreCommandDocumentHistoryProc* undo =
            new (std::nothrow) RestoreCommandDocumentHistoryProc(this, kCmdAddDrawLayer, at, previous);
        CommandDocumentHistoryProc* redo = new (std::nothrow) CommandDocumentHistoryProc(this, kCmdAddDrawLayer, at);
        if (!undo || !redo) {
            delete undo;
            delete redo;
            DropUnheld(result);
            return 0;
        }
        const int32_t code = InsertLayer(at, result, false);
        if (code != 0) {
            delete undo;
            delete redo;
            DropUnheld(result);
            return code > 0 ? code : 0;
        }
        redo->SetLayer(result);
        if (pendingLayerStep->AddUndoProc(undo, 0) < 0) {
            delete undo;
            delete redo;
            DeleteLayer(at, true, previous, false);
            return 2;
        }
        if (pendingLayerStep->redoProcs.Add(redo) < 0) {
            delete redo;
            return 2;
        }
    } else {
        const int32_t count = target ? layers[currentLayer]->GetSubLayerCount() : 0;
        const int32_t at = index < 0 ? 0 : (index > count ? count : index);
        const int32_t code = InsertSubLayer(currentLayer, at, result, pendingLayerStep, true, nullptr, true);
        if (code != 0) {
            DropUnheld(result);
            return code > 0 ? code : 0;
        }
    }

    // 7.4 The pixels inside the canvas: with a selection the selected ones
    // take the result, mixed by the mask value; the others stay.
    VMRect clipped;
    if (hasOutput && IntersectRects(output, VMRect(0, 0, width, height), clipped) && !clipped.IsEmpty()) {
        const TQColor64* pixels = reinterpret_cast<const TQColor64*>(scratchBuffer);
        if (useSelection) {
            VMRect selected;
            if (IntersectRects(clipped, InclusiveToExclusive(selectionBounds), selected) && !selected.IsEmpty()) {
                raster->EraseByMask(selectionMask, width, height, selected);
                if (!raster->DrawFromBuffer(pixels, width, height, selected, false, selectionMask, &selectionBounds,
                                            false))
                    return 2;
            }
        } else if (!raster->DrawFromBuffer(pixels, width, height, clipped, false, nullptr, nullptr, false)) {
            return 2;
        }
    }

    // 7.5 The vector content of a replaced text or path target follows the
    // process.
    if (asNewLayer != 0) return 0;
    if (result->IsEditableText(false)) {
        if (LayerObjectText* text = dynamic_cast<LayerObjectText*>(result))
            return FollowTextFrame(process, text, subLayer);
    }
    if (subLayer < 0 && result->HoldsSubLayers(false)) {
        return ApplyLayerProcessSubLayers(process, target, result, hasOutput ? output : VMRect(0, 0, -1, -1));
    }
    if (subLayer >= 0 && result->IsLivePathObject()) {
        double sx = 1.0, sy = 1.0;
        process->AdjustScale(&sx, &sy);
        bool rescale = false;
        const double factor = processgeometry::BrushFactor(sx, sy, rescale);
        PathObject* path = dynamic_cast<PathObject*>(result);
        if (path && processgeometry::MapPathObject(*this, path, &LocateByLayerProcess, process, factor, rescale)) {
            // Drawn again from the moved points (its result is not used:
            // the output stays where the path cannot be drawn).
            RenderSubLayers(currentLayer, true, false);
        } else if (path) {
            // The points stay the target's; the path keeps the output as a
            // drawing.
            path->converted = true;
            if (LayerObjectPath* owner = dynamic_cast<LayerObjectPath*>(layers[currentLayer])) owner->Recount();
        }
    }
    return 0;
}

int32_t DocumentWindow::FollowTextFrame(LayerProcessOperations* process, LayerObjectText* text, int32_t subLayer)
{
    if (!processgeometry::MapTextCorners(text, &LocateByLayerProcess, process)) {
        text->turnedIntoDrawing = 1;
        return 0;
    }
    // The moved frame: the text laid out and drawn again over the output.
    const int32_t code = RenderTextLayer(currentLayer, subLayer);
    return code > 0 ? code : 0;
}

bool DocumentWindow::LocateByLayerProcess(void* context, double* x, double* y)
{
    return static_cast<LayerProcessOperations*>(context)->AdjustLocate(x, y);
}

int32_t DocumentWindow::ApplyLayerProcessSubLayers(LayerProcessOperations* process, LayerObject* target,
                                                   LayerObject* result, const VMRect& output)
{
    double sx = 1.0, sy = 1.0;
    process->AdjustScale(&sx, &sy);
    bool rescale = false;
    const double factor = processgeometry::BrushFactor(sx, sy, rescale);
    TQColor64* pixels = reinterpret_cast<TQColor64*>(scratchBuffer);
    const VMRect whole(0, 0, width, height);
    // The output buffer's part in use: the layer's own output first.
    VMRect dirty = output;
    bool kept = false;
    const int32_t count = result->GetSubLayerCount() < target->GetSubLayerCount() ? result->GetSubLayerCount()
                                                                                  : target->GetSubLayerCount();
    for (int32_t k = 0; k < count; ++k) {
        LayerObject* sub = result->GetSubLayer(k);
        LayerObject* from = target->GetSubLayer(k);
        if (!sub || !from || !sub->IsRaster(false) || !from->IsRaster(false)) continue;
        if (sub->IsEditableText(false)) {
            LayerObjectText* text = dynamic_cast<LayerObjectText*>(sub);
            if (processgeometry::MapTextCorners(text, &LocateByLayerProcess, process)) continue;
            if (text) text->turnedIntoDrawing = 1;
        } else if (sub->IsLivePathObject()) {
            PathObject* path = dynamic_cast<PathObject*>(sub);
            if (path && processgeometry::MapPathObject(*this, path, &LocateByLayerProcess, process, factor, rescale))
                continue;
            // The points stay the target's; it goes on as a drawing.
            if (path) path->converted = true;
            if (LayerObjectPath* owner = dynamic_cast<LayerObjectPath*>(result)) owner->Recount();
        }
        // A plain sub-layer: its own pixels through the process.
        VMRect source(0, 0, -1, -1);
        VMRect content;
        from->GetContentBounds(content, true, false);
        VMRect clipped;
        if (!content.IsEmpty() && IntersectRects(content, whole, clipped) && !clipped.IsEmpty()) {
            ClearRect(workBuffer, width, clipped);
            from->CopyToPixels(workBuffer, whole, &clipped);
            GetPixelBounds(source, workBuffer, width, height, &clipped);
        }
        if (!IsEmptyRect(dirty)) ClearRect(pixels, width, dirty);
        dirty = VMRect(0, 0, -1, -1);
        VMRect outRect(0, 0, -1, -1);
        int32_t asNew = 0, index = k, mode = 0;
        if (!process->ProcessLayer(pixels, &outRect, workBuffer, IsEmptyRect(source) ? nullptr : &source,
                                   compositeBuffer, false, &asNew, &index, &mode)) {
            VMRect back;
            if (!IsEmptyRect(source) && IntersectRects(source, whole, back) && !back.IsEmpty() &&
                !sub->DrawFromBuffer(workBuffer, width, height, back, false, nullptr, nullptr, false))
                return 2;
            kept = true;
            continue;
        }
        VMRect drawn;
        if (!IsEmptyRect(outRect) && IntersectRects(outRect, whole, drawn) && !drawn.IsEmpty()) {
            if (!sub->DrawFromBuffer(pixels, width, height, drawn, false, nullptr, nullptr, false)) return 2;
            dirty = drawn;
        }
    }
    if (kept) {
        // The layer keeps the output drawn into its own pixels.
        if (LayerObjectPath* path = dynamic_cast<LayerObjectPath*>(result)) path->converted = true;
        return 0;
    }
    // Texts and paths drawn at their new places, the layer rebuilt from its
    // sub-layers (its result is not used).
    RenderSubLayers(currentLayer, true, false);
    return 0;
}

void DocumentWindow::FinishLayerProcess(int32_t dialogResult)
{
    TQHistoryData* step = pendingLayerStep;
    pendingLayerStep = nullptr;
    if (dialogResult < 1) {
        delete pendingResult;
        pendingResult = nullptr;
    }
    if (!step) return;
    if (dialogResult >= 1 && step->undoProcs.GetCount() > 0 && !background) {
        PushLayerStep(step);
        return;
    }
    if (step->undoProcs.GetCount() > 0) {
        RollBackHistoryData(step);
        RefreshLayerPanelAfterChange(true);
        RefreshCanvasAfterLayerChange();
        RefreshPreviewAfterLayerChange();
    }
    delete step;
}

bool DocumentWindow::AdjustPointsByLayerProcess(void* context, int32_t operation, double* a, double* b)
{
    LayerProcessOperations* process = static_cast<LayerProcessOperations*>(context);
    if (!process || !a || !b) return false;
    if (operation == 0) return process->AdjustLocate(a, b);
    if (operation == 1) {
        process->AdjustScale(a, b);
        return true;
    }
    return false;
}
