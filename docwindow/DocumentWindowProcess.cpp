// DocumentWindow: image process application.
//
// ApplyImageProcess walks the phases of a process over every layer and
// builds one pending undo step; each call first rolls the previous call's
// step back, so the document always shows exactly one application with the
// dialog's current settings. FinishImageProcess keeps the step (pushed into
// the history) or rolls it back when the dialog closes.
//
// The step's records: the redo list in the order of the changes (deselect,
// the new canvas buffer, then the layers' records), the restore list in the
// reverse order (each record inserted at its front).
//
// An extended layer that the process leaves without pixels is copied for
// the new canvas and its points are mapped through the process's position
// correction (the camera layer's guide ends), then rebuilt from them.
//
// A layer with sub-layers is processed sub-layer by sub-layer after the
// layer itself: raster sub-layers take the output, a text sub-layer's frame
// and a path object's points follow the position correction (the paths'
// brushes follow the scale) and are drawn again at the end of the phase.
// Content that cannot follow turns into drawing; a sub-layer the process
// refuses keeps its pixels and turns the whole layer into drawing.
#include "docwindow/DocumentWindow.h"
#include "docwindow/DocumentWindowProcess_p.h"

#include <math.h>
#include <string.h>

#include <new>

#include "core/TQHistory.h"
#include "core/text/TQStringUtil.h"
#include "docwindow/DocumentHistoryCommand.h"
#include "docwindow/DocumentHistoryProc.h"
#include "docwindow/ImageProcessOperations.h"
#include "document/ImageBuffer.h"
#include "document/LayerObject.h"
#include "document/LayerObjectDraw.h"
#include "document/LayerObjectText.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathBrushObject.h"
#include "paths/PathObject.h"
#include "raster/pixels/TQPixelKernels.h"

// ---------------------------------------------------------------------------
// Vector content under a process's position correction

namespace processgeometry {

double BrushFactor(double horizontal, double vertical, bool& rescale)
{
    double factor = sqrt(fabs(horizontal * vertical));
    if (!(factor >= 1e-6)) factor = 1.0;
    rescale = fabs(factor - 1.0) >= 1e-6;
    return factor;
}

bool MapTextCorners(LayerObjectText* text, LocatePoint locate, void* context)
{
    if (!text) return false;
    TransformRegion& region = text->textData.region;
    TQVector2Dbl mapped[4];
    for (int32_t k = 0; k < 4; ++k) {
        mapped[k] = region.corners[k];
        if (!locate(context, &mapped[k].x, &mapped[k].y)) return false;
        // A corner that maps to no number, or far outside every canvas,
        // cannot carry a frame.
        if (!(fabs(mapped[k].x) <= kPathCoordinateLimit) || !(fabs(mapped[k].y) <= kPathCoordinateLimit))
            return false;
    }
    for (int32_t k = 0; k < 4; ++k) region.corners[k] = mapped[k];
    return true;
}

namespace {

bool MapPoint(LocatePoint locate, void* context, const TQVector2& in, TQVector2& out)
{
    double x = in.x, y = in.y;
    if (!locate(context, &x, &y)) return false;
    // A point that maps far outside every canvas is not stored: the path's
    // coordinates stay within what the file can hold.
    if (!(fabs(x) <= kPathCoordinateLimit) || !(fabs(y) <= kPathCoordinateLimit)) return false;
    out.x = static_cast<float>(x);
    out.y = static_cast<float>(y);
    return true;
}

} // namespace

bool MapPathObject(DocumentWindow& d, PathObject* path, LocatePoint locate, void* context, double factor,
                   bool rescale)
{
    if (!path) return false;
    const int32_t count = path->points.GetCount();
    // Every point is mapped before any is stored: a failure leaves the path
    // as it was.
    TQArray<TQVector2> mapped;
    if (!mapped.SetSize(count * 3)) return false;
    for (int32_t i = 0; i < count; ++i) {
        const PathCP& cp = path->points[i].cp;
        if (!MapPoint(locate, context, cp.anchor, mapped[i * 3]) ||
            !MapPoint(locate, context, cp.prevHandle, mapped[i * 3 + 1]) ||
            !MapPoint(locate, context, cp.nextHandle, mapped[i * 3 + 2]))
            return false;
    }
    const bool gradient = path->IsFilled() && path->fillKind == kPathFillGradient;
    TQVector2 start = path->gradientStart, end = path->gradientEnd;
    if (gradient && (!MapPoint(locate, context, path->gradientStart, start) ||
                     !MapPoint(locate, context, path->gradientEnd, end)))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        PathCPData& point = path->points[i];
        point.cp.anchor = mapped[i * 3];
        point.cp.prevHandle = mapped[i * 3 + 1];
        point.cp.nextHandle = mapped[i * 3 + 2];
        point.dirty = true;
        if (rescale && point.cp.brush) {
            // A brush the pool cannot resize stays as it is.
            PathBrushObject* resized = d.ResizePathBrush(0, factor, point.cp.brush);
            if (resized) {
                point.cp.SetBrush(resized);
                resized->Release();
            }
        }
    }
    if (gradient) {
        path->gradientStart = start;
        path->gradientEnd = end;
        if (rescale && path->gradientType == 4) {
            path->shapeOffset = static_cast<float>(path->shapeOffset * factor);
            path->shapeScale = static_cast<float>(path->shapeScale / factor);
        }
    }
    return true;
}

} // namespace processgeometry

namespace {

// A process may insert at most this many layers above one layer in a phase
// (a channel split inserts three); one that keeps inserting fails with 15
// instead of growing the list without end.
const int32_t kMaxInsertsPerLayer = 64;
const int32_t kNameBytes = 64;

bool IsEmptyRect(const VMRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

VMRect ClipRect(const VMRect& r, int32_t w, int32_t h)
{
    VMRect c = r;
    if (c.left < 0) c.left = 0;
    if (c.top < 0) c.top = 0;
    if (c.right > w) c.right = w;
    if (c.bottom > h) c.bottom = h;
    return c;
}

void ClearPixels(TQColor64* pixels, int32_t w, int32_t h, const VMRect& rect)
{
    const VMRect c = ClipRect(rect, w, h);
    if (!pixels || IsEmptyRect(c)) return;
    for (int32_t y = c.top; y < c.bottom; ++y) {
        memset(pixels + static_cast<size_t>(y) * w + c.left, 0, sizeof(TQColor64) * (c.right - c.left));
    }
}

// The layer's pixels inside the canvas copied into the work buffer (over
// its content bounds, cleared first): their opaque bounds, the source
// rectangle of the process (empty without pixels).
VMRect CopySourcePixels(LayerObject* layer, TQColor64* work, int32_t width, int32_t height)
{
    VMRect source(0, 0, -1, -1);
    VMRect content(0, 0, -1, -1);
    layer->GetContentBounds(content, true, false);
    content = ClipRect(content, width, height);
    if (IsEmptyRect(content)) return source;
    ClearPixels(work, width, height, content);
    layer->CopyToPixels(work, VMRect(0, 0, width, height), &content);
    GetPixelBounds(source, work, width, height, &content);
    return source;
}

// The layer's values as the process sees them.
struct LayerValues {
    char name[kNameBytes];
    int32_t action;
    int32_t visible;
    int32_t blendMode;
    int32_t opacity;
    int32_t maskWithBelow;

    void From(LayerObject* layer)
    {
        memset(name, 0, sizeof name);
        const TQString n = layer->GetName();
        int32_t length = n.data ? n.length : 0;
        if (length > kNameBytes - 1) length = kNameBytes - 1;
        if (length > 0) memcpy(name, n.data, static_cast<size_t>(length));
        action = kImageLayerReplace;
        visible = layer->visible ? 1 : 0;
        blendMode = layer->blendMode;
        opacity = layer->opacity;
        maskWithBelow = layer->maskWithBelow ? 1 : 0;
    }
    // Cuts the name to 60 bytes on a character boundary; false for values
    // the document does not accept.
    bool Check()
    {
        name[kNameBytes - 1] = '\0';
        const int32_t length = ClampTextLength60(name, static_cast<int32_t>(strlen(name)));
        name[length] = '\0';
        if (length <= 0) return false;
        if (action < 0 || action > kImageLayerInsert) return false;
        if (blendMode < 0 || blendMode >= kLayerBlendModeCount) return false;
        if (opacity < 0 || opacity > 100) return false;
        return true;
    }
    bool SameAs(const LayerValues& other) const
    {
        return strcmp(name, other.name) == 0 && action == kImageLayerReplace && (visible != 0) == (other.visible != 0) &&
               blendMode == other.blendMode && opacity == other.opacity &&
               (maskWithBelow != 0) == (other.maskWithBelow != 0);
    }
    void ApplyTo(LayerObject* layer) const
    {
        layer->SetNameText(name);
        layer->visible = visible ? 1 : 0;
        layer->maskWithBelow = maskWithBelow ? 1 : 0;
        layer->blendMode = blendMode;
        layer->opacity = opacity;
    }
};

} // namespace

// ---------------------------------------------------------------------------

bool DocumentWindow::AdjustPointsByImageProcess(ImageProcessAdjustContext* context, int32_t operation, double* a,
                                                double* b)
{
    if (!context || !context->process || !a || !b) return false;
    if (operation == 0) return context->process->AdjustLocate(context->phase, context->layer, context->subLayer, a, b);
    if (operation == 1) {
        context->process->AdjustScale(context->phase, context->layer, a, b);
        return true;
    }
    return false;
}

void DocumentWindow::RollBackImageProcessStep()
{
    if (!pendingImageStep) return;
    RollBackHistoryData(pendingImageStep);
    delete pendingImageStep;
    pendingImageStep = nullptr;
    BindStrokeState();
}

bool DocumentWindow::AddImageProcessRecords(TQHistoryProc* restore, TQHistoryProc* redo)
{
    if (!pendingImageStep) {
        delete restore;
        delete redo;
        return true;
    }
    if (!restore || !redo) {
        delete restore;
        delete redo;
        return false;
    }
    if (pendingImageStep->AddUndoProc(restore, 0) < 0) {
        delete restore;
        delete redo;
        return false;
    }
    if (pendingImageStep->redoProcs.Add(redo) < 0) {
        // The restore record stays: undoing more than was done puts the
        // same state back.
        delete redo;
        return false;
    }
    return true;
}

int32_t DocumentWindow::ApplyImageProcess(ImageProcessOperations* process)
{
    if (!process || !workBuffer || width <= 0 || height <= 0) return -1;
    // 1. The previous application goes.
    RollBackImageProcessStep();
    if (!background) {
        pendingImageStep = new (std::nothrow) TQHistoryData();
        if (!pendingImageStep) return 2;
    }

    // 2. Whether the selection is handed over.
    bool useSelection = selectionCount > 0 && !background && selectionMask && !IsPathLayerActive(true);
    if (useSelection && currentLayer >= 0 && currentLayer < layers.GetCount() && layers[currentLayer] &&
        layers[currentLayer]->IsExtended(false)) {
        useSelection = false;
    }
    const int32_t phases = process->GetPhaseCount();
    const int32_t oldWidth = width;
    const int32_t oldHeight = height;
    int32_t result = 0;

    // 3. The phases.
    for (int32_t phase = 0; phase < phases && result == 0; ++phase) {
        int32_t w = width;
        int32_t h = height;
        int32_t readOnly = 0;
        VMRect bounds = selectionBounds;
        const int32_t r = process->RunPhase(phase, &w, &h, compositeBuffer, useSelection ? selectionMask : nullptr,
                                            &bounds, &readOnly);
        if (r == -1) continue;
        if (r == 0 || r < -1) {
            result = -1;
            break;
        }
        result = RunImageProcessPhase(process, phase, w, h, readOnly != 0, useSelection);
        // Only the first phase may hand the selection: a size change drops it.
        if (width != oldWidth || height != oldHeight) useSelection = false;
    }

    // 9. The end.
    if (background) {
        if (result == 0) {
            FillPixelRect(compositeBuffer, width, height, canvasColor, 0, 0, width, height);
            const int32_t code = CompositeLayers(VMRect(0, 0, width, height), false, false, false);
            if (code > 0) result = code;
        }
        return result;
    }
    const bool recorded = pendingImageStep &&
                          (pendingImageStep->undoProcs.GetCount() > 0 || pendingImageStep->redoProcs.GetCount() > 0);
    if (result == 0 && recorded) {
        BindStrokeState();
        shell->RefreshLayerPanel(this, true);
        const bool sized = width != oldWidth || height != oldHeight;
        RecompositeAll();
        if (sized) UpdateScrollRanges();
        const VMRect whole(0, 0, width, height);
        shell->RefreshPreview(this, &whole, true, sized);
        UpdateSizeStatus(nullptr);
        return 0;
    }
    RollBackImageProcessStep();
    return result;
}

int32_t DocumentWindow::RunImageProcessPhase(ImageProcessOperations* process, int32_t phase, int32_t newWidth,
                                             int32_t newHeight, bool readOnly, bool useSelection)
{
    // 4. The canvas size of the phase and its output buffer.
    const bool sizeChange = newWidth != width || newHeight != height;
    ImageBuffer* newBuffer = nullptr;
    TQColor64* output = reinterpret_cast<TQColor64*>(scratchBuffer);
    if (sizeChange) {
        if (readOnly || newWidth < 1 || newHeight < 1) return 15;
        if (newWidth > kImageProcessMaxSide || newHeight > kImageProcessMaxSide) return 9;
        newBuffer = new (std::nothrow) ImageBuffer();
        if (!newBuffer) return 2;
        newBuffer->Acquire();
        if (!newBuffer->Allocate(newWidth, newHeight)) {
            newBuffer->Release();
            return 2;
        }
        if (pendingImageStep) {
            bool ok = true;
            if (useSelection) {
                CommandDocumentHistoryProc* deselect =
                    new (std::nothrow) CommandDocumentHistoryProc(this, kCmdDeselect, 0);
                ok = deselect && pendingImageStep->redoProcs.Add(deselect) >= 0;
                if (!ok) delete deselect;
                if (ok) ok = RecordSelectionUndo(pendingImageStep, false) == 0;
            }
            if (ok) {
                ok = AddImageProcessRecords(new (std::nothrow) SetBufferDocumentHistoryProc(this, imageBuffer),
                                            new (std::nothrow) SetBufferDocumentHistoryProc(this, newBuffer));
            }
            if (!ok) {
                newBuffer->Release();
                return 2;
            }
        }
        output = reinterpret_cast<TQColor64*>(newBuffer->scratch);
    }
    const int32_t outWidth = newWidth;
    const int32_t outHeight = newHeight;
    ClearPixels(output, outWidth, outHeight, VMRect(0, 0, outWidth, outHeight));

    // 5. The layer pass.
    int32_t result = 0;
    VMRect dirty(0, 0, outWidth, outHeight);
    TQArray<int32_t> changed;
    if (!changed.SetSize(layers.GetCount())) result = 2;
    int32_t insertsHere = 0;
    for (int32_t i = 0; result == 0 && i < layers.GetCount(); ++i) {
        LayerObject* layer = layers[i];
        if (!layer) continue;
        changed[i] = 0;
        const bool extended = layer->IsExtended(false);
        const VMRect sourceRect = extended ? VMRect(0, 0, -1, -1) : CopySourcePixels(layer, workBuffer, width, height);
        const bool hasSource = !IsEmptyRect(sourceRect);
        ClearPixels(output, outWidth, outHeight, dirty);
        dirty = VMRect(0, 0, -1, -1);
        LayerValues own;
        own.From(layer);
        LayerValues values = own;
        VMRect outRect(0, 0, -1, -1);
        if (!process->ProcessLayer(phase, i, -1, layer->GetGroupId(), output, &outRect, workBuffer,
                                   hasSource ? &sourceRect : nullptr, layer->IsTextOrPath(false), &values.action,
                                   &values.visible, &values.blendMode, &values.opacity, &values.maskWithBelow,
                                   values.name)) {
            result = -1;
            break;
        }
        if (!values.Check()) {
            result = 15;
            break;
        }
        const VMRect outClip = ClipRect(outRect, outWidth, outHeight);
        if (readOnly) {
            // A pass that only reads: nothing may change.
            if (!values.SameAs(own) || !IsEmptyRect(outClip)) {
                result = 15;
                break;
            }
            continue;
        }
        if (!sizeChange && IsEmptyRect(outClip) && values.action == kImageLayerReplace && !extended) {
            // Nothing written: the layer stays exactly as it is.
            insertsHere = 0;
            continue;
        }
        // 6. Removal (the only layer is replaced instead).
        if (values.action == kImageLayerRemove && layers.GetCount() > 1) {
            RestoreCommandDocumentHistoryProc* restore =
                new (std::nothrow) RestoreCommandDocumentHistoryProc(this, kCmdDeleteLayer, i);
            if (restore) restore->SetLayer(layer);
            layers.RemoveAt(i);
            changed.RemoveAt(i);
            if (currentLayer >= layers.GetCount()) currentLayer = layers.GetCount() - 1;
            const bool ok = AddImageProcessRecords(
                restore, new (std::nothrow) CommandDocumentHistoryProc(this, kCmdDeleteLayer, i, currentLayer));
            layer->Release();
            if (!ok) {
                result = 2;
                break;
            }
            insertsHere = 0;
            --i;
            continue;
        }
        // 7. The result layer.
        LayerObject* made = nullptr;
        if (layer->HoldsSubLayers(false)) {
            // The sub-layers come without pixels: the sub-layer pass gives
            // each its own.
            made = layer->CloneResized(false, true, false, outWidth, outHeight);
        } else if (extended && !IsEmptyRect(outClip)) {
            made = new (std::nothrow) LayerObjectDraw(this, own.name, outWidth, outHeight);
        } else {
            made = layer->CloneResized(extended, true, extended, outWidth, outHeight);
        }
        if (!made) {
            result = 2;
            break;
        }
        made->Acquire();
        if (values.action == kImageLayerInsert) {
            // 8. A new layer above this one; this layer comes again at i + 1.
            if (++insertsHere > kMaxInsertsPerLayer) {
                made->Release();
                result = 15;
                break;
            }
            RestoreCommandDocumentHistoryProc* restore =
                new (std::nothrow) RestoreCommandDocumentHistoryProc(this, kCmdAddDrawLayer, i, currentLayer);
            CommandDocumentHistoryProc* redo = new (std::nothrow) CommandDocumentHistoryProc(this, kCmdAddDrawLayer, i);
            if (redo) redo->SetLayer(made);
            if (layers.InsertAt(i, made) < 0) {
                delete restore;
                delete redo;
                made->Release();
                result = 2;
                break;
            }
            if (changed.InsertAt(i, 0) < 0 || !AddImageProcessRecords(restore, redo)) {
                result = 2;
                break;
            }
            // The current layer stays the layer it was.
            if (currentLayer >= i) ++currentLayer;
        } else {
            // 9. The result replaces the layer.
            insertsHere = 0;
            if (!AddImageProcessRecords(new (std::nothrow) SetLayerDocumentHistoryProc(this, i, layer),
                                        new (std::nothrow) SetLayerDocumentHistoryProc(this, i, made))) {
                made->Release();
                result = 2;
                break;
            }
            layers[i] = made;
            layer->Release();
        }
        // 10. Values and pixels.
        values.ApplyTo(made);
        if (!IsEmptyRect(outClip)) {
            if (!made->DrawFromBuffer(output, outWidth, outHeight, outClip, false, nullptr, nullptr, false)) {
                result = 2;
                break;
            }
            dirty = outClip;
        }
        // 11. Geometry by kind.
        if (made->HoldsSubLayers(false)) {
            result = RunImageProcessSubLayers(process, phase, i, layer == made ? nullptr : layer, made, output,
                                              outWidth, outHeight, dirty, changed);
        } else if (values.action == kImageLayerReplace || values.action == kImageLayerRemove) {
            result = AdjustImageProcessGeometry(process, phase, i, made, outClip, changed);
        }
    }

    // 8 (end of the phase): the new canvas, then the layers that rebuild
    // their pixels.
    if (newBuffer) {
        SetImageBuffer(newBuffer, false);
        newBuffer->Release();
    }
    for (int32_t i = 0; result == 0 && i < layers.GetCount() && i < changed.GetCount(); ++i) {
        if (!changed[i]) continue;
        LayerObject* layer = layers[i];
        if (layer && layer->IsEditableText(false)) {
            const int32_t code = RenderTextLayer(i, -1);
            if (code > 0) result = code;
        } else if (layer && layer->HoldsSubLayers(false)) {
            // Texts and paths drawn at their new places, the layer rebuilt
            // from its sub-layers.
            const int32_t code = RenderSubLayers(i, true, false);
            if (code > 0) result = code;
        }
    }
    return result;
}

namespace {

struct ImageLocateContext {
    ImageProcessOperations* process;
    int32_t phase;
    int32_t layer;
    int32_t subLayer;
};

bool LocateByImageProcess(void* context, double* x, double* y)
{
    ImageLocateContext* c = static_cast<ImageLocateContext*>(context);
    return c->process->AdjustLocate(c->phase, c->layer, c->subLayer, x, y);
}

// The source rectangle (the pixels copied into the work buffer, in the old
// canvas) drawn into the sub-layer inside the new canvas.
bool DrawSourceBack(LayerObject* sub, const TQColor64* work, int32_t width, int32_t height, const VMRect& source,
                    int32_t outWidth, int32_t outHeight)
{
    const VMRect clip = ClipRect(ClipRect(source, width, height), outWidth, outHeight);
    if (IsEmptyRect(clip)) return true;
    return sub->DrawFromBuffer(work, width, height, clip, false, nullptr, nullptr, false);
}

} // namespace

int32_t DocumentWindow::RunImageProcessSubLayers(ImageProcessOperations* process, int32_t phase, int32_t index,
                                                 LayerObject* source, LayerObject* made, TQColor64* output,
                                                 int32_t outWidth, int32_t outHeight, VMRect& dirty,
                                                 TQArray<int32_t>& changed)
{
    // A read-only phase looks at the layer itself; its sub-layers are not
    // offered again.
    if (!source) return 0;
    double sx = 1.0, sy = 1.0;
    process->AdjustScale(phase, index, &sx, &sy);
    bool rescale = false;
    const double factor = processgeometry::BrushFactor(sx, sy, rescale);
    bool kept = false;
    int32_t k = 0, m = 0;
    while (k < made->GetSubLayerCount() && m < source->GetSubLayerCount()) {
        LayerObject* target = made->GetSubLayer(k);
        LayerObject* from = source->GetSubLayer(m);
        if (!target || !from || !target->IsRaster(false) || !from->IsRaster(false)) {
            ++k;
            ++m;
            continue;
        }
        // 1. The sub-layer's pixels as the process's source.
        const VMRect sourceRect = CopySourcePixels(from, workBuffer, width, height);
        const bool hasSource = !IsEmptyRect(sourceRect);
        ClearPixels(output, outWidth, outHeight, dirty);
        dirty = VMRect(0, 0, -1, -1);
        LayerValues values;
        values.From(target);
        VMRect outRect(0, 0, -1, -1);
        if (!process->ProcessLayer(phase, index, k, target->GetGroupId(), output, &outRect, workBuffer,
                                   hasSource ? &sourceRect : nullptr, target->IsTextOrPath(false), &values.action,
                                   &values.visible, &values.blendMode, &values.opacity, &values.maskWithBelow,
                                   values.name)) {
            // 2. Refused: the sub-layer keeps its pixels, and the layer,
            // which can no longer be rebuilt from its paths, turns into
            // drawing.
            if (hasSource && !DrawSourceBack(target, workBuffer, width, height, sourceRect, outWidth, outHeight))
                return 2;
            kept = true;
            ++k;
            ++m;
            continue;
        }
        // 3. The values.
        if (!values.Check()) return 15;
        if (values.action == kImageLayerRemove) {
            made->RemoveSubLayer(k);
            ++m;
            continue;
        }
        LayerObject* sub = target;
        if (values.action == kImageLayerInsert) {
            // A new sub-layer above this one; this one comes again at k + 1.
            LayerObject* inserted = target->CloneResized(false, false, false, outWidth, outHeight);
            if (!inserted) return 2;
            inserted->Acquire();
            const int32_t at = made->InsertSubLayer(k, inserted);
            inserted->Release();
            if (at != k) return 2;
            sub = inserted;
        }
        values.ApplyTo(sub);
        // 4. Geometry: a text's frame and a path's points follow the
        // process and are drawn again at the end of the phase.
        bool needsPixels = true;
        ImageLocateContext locate = {process, phase, index, k};
        if (sub->IsEditableText(false)) {
            LayerObjectText* text = dynamic_cast<LayerObjectText*>(sub);
            if (processgeometry::MapTextCorners(text, &LocateByImageProcess, &locate)) {
                needsPixels = false;
            } else if (text) {
                text->turnedIntoDrawing = 1;
            }
        } else if (sub->IsLivePathObject()) {
            PathObject* path = dynamic_cast<PathObject*>(sub);
            if (path && processgeometry::MapPathObject(*this, path, &LocateByImageProcess, &locate, factor, rescale)) {
                needsPixels = false;
            } else if (path) {
                // The points stay those of the source (the clone's); the
                // path keeps the process's pixels as a drawing.
                path->converted = true;
                if (LayerObjectPath* owner = dynamic_cast<LayerObjectPath*>(made)) owner->Recount();
            }
        }
        // 5. Pixels.
        if (needsPixels) {
            const VMRect outClip = ClipRect(outRect, outWidth, outHeight);
            if (!IsEmptyRect(outClip)) {
                if (!sub->DrawFromBuffer(output, outWidth, outHeight, outClip, false, nullptr, nullptr, false))
                    return 2;
                dirty = outClip;
            } else if (hasSource &&
                       !DrawSourceBack(sub, workBuffer, width, height, sourceRect, outWidth, outHeight)) {
                return 2;
            }
        }
        ++k;
        if (values.action != kImageLayerInsert) ++m;
    }
    if (!kept) {
        changed[index] = 1;
    } else if (LayerObjectPath* path = dynamic_cast<LayerObjectPath*>(made)) {
        // The layer keeps the output drawn into its own pixels.
        path->converted = true;
    }
    return 0;
}

int32_t DocumentWindow::AdjustImageProcessGeometry(ImageProcessOperations* process, int32_t phase, int32_t index,
                                                   LayerObject* layer, const VMRect& outRect,
                                                   TQArray<int32_t>& changed)
{
    if (layer->IsExtended(false)) {
        TransformExLayerForImage(layer, process, phase, index);
        return 0;
    }
    if (layer->IsEditableText(false)) {
        LayerObjectText* text = static_cast<LayerObjectText*>(layer);
        ImageLocateContext locate = {process, phase, index, -1};
        if (processgeometry::MapTextCorners(text, &LocateByImageProcess, &locate)) {
            changed[index] = 1;
        } else {
            // Corners that do not map: the text becomes a drawing holding
            // the output pixels.
            text->turnedIntoDrawing = true;
        }
        (void)outRect;
        return 0;
    }
    return 0;
}

void DocumentWindow::FinishImageProcess(int32_t dialogResult)
{
    if (dialogResult > 0) {
        if (pendingImageStep) {
            TQHistoryData* step = pendingImageStep;
            pendingImageStep = nullptr;
            PushHistory(step, true);
        }
        return;
    }
    RollBackImageProcessStep();
    if (!background) {
        shell->RefreshLayerPanel(this, true);
        shell->RefreshPreview(this, nullptr, true, true);
    }
}
