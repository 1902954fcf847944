// DocumentWindow: transform set-up and floating.
//
// BeginTransform chooses the target and its corners when a transform tool
// becomes current; FloatSelection lifts the target's pixels out of its
// layers into the lifted block, with the undo records that put them back.
// Until the first change the layers are untouched: the work buffer holds a
// copy of the target and only the frame is drawn.
//
// Incomplete: the targets with path content (kinds 1, 2, 4, 5: path points,
// path objects and path layers) and the text placement (kind 6) come with
// the vector paths and the text transform; their set-up shows no frame, and
// SnapshotTransformPaths has nothing to copy.
#include <math.h>
#include <string.h>

#include <new>

#include "core/TQMainHeap.h"
#include "docwindow/DocumentHistoryCommand.h"
#include "docwindow/DocumentHistoryProc.h"
#include "docwindow/DocumentWindow.h"
#include "docwindow/DocumentWindowTransform_p.h"
#include "docwindow/ShellServices.h"
#include "document/ImageBlock.h"
#include "document/LayerObjectDraw.h"
#include "document/LayerObjectText.h"
#include "raster/pixels/TQPixelKernels.h"

using namespace transformdetail;

namespace transformdetail {

void ClearWorkRect(DocumentWindow& d, const VMRect& r)
{
    if (!d.workBuffer) return;
    const VMRect c = ClampToCanvas(d, r);
    if (HasNoArea(c)) return;
    const size_t rowBytes = static_cast<size_t>(c.right - c.left) * sizeof(TQColor64);
    for (int32_t y = c.top; y < c.bottom; ++y)
        memset(d.workBuffer + static_cast<size_t>(y) * d.width + c.left, 0, rowBytes);
}

} // namespace transformdetail

namespace {

// The union of two exclusive rectangles; one without area gives the other.
VMRect UniteArea(const VMRect& a, const VMRect& b)
{
    if (HasNoArea(a)) return b;
    if (HasNoArea(b)) return a;
    return VMRect(a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
                  a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom);
}

// The content bounds of a layer (exclusive; no area when it has none).
VMRect ContentOf(LayerObject* layer)
{
    VMRect r;
    if (!layer) return VMRect(0, 0, 0, 0);
    layer->GetContentBounds(r, true, false);
    if (r.IsEmpty() || HasNoArea(r)) return VMRect(0, 0, 0, 0);
    return r;
}

} // namespace

void DocumentWindow::BeginTransform()
{
    TransformState& t = transform;
    // A region that floats keeps its lifted pixels: only commit or cancel
    // end it.
    if (IsTransformFloating()) return;
    if (!workBuffer || currentLayer < 0 || currentLayer >= layers.GetCount() || !layers[currentLayer]) return;
    LayerObject* current = layers[currentLayer];
    if (current->locked) return;
    if (t.handleState != 0) DrawTransformFrame(true, true);

    t.handleState = 0;
    t.targetKind = 0;
    t.forceCommit = 0;
    t.pathContent = 0;
    t.rasterContent = 0;
    t.pointCount = 0;
    t.closedFillCount = 0;
    t.layerGroup = 0;
    t.subLayerGroup = 0;
    t.initialBounds = VMRect();
    t.bounds = VMRect();
    t.hasPivot = 0;
    t.pivotChanged = 0;
    t.pivotApplies = 0;
    t.snapCorner = -1;
    const int32_t requested = t.requestedKind;
    t.requestedKind = 0;

    // The facts the kind is chosen from.
    int32_t shownSub = -1;
    if (current->HoldsSubLayers(false)) {
        const int32_t s = current->GetCurrentSubLayer();
        if (s >= 0 && s < current->GetSubLayerCount()) shownSub = s;
    }
    LayerObject* shown = shownSub >= 0 ? current->GetSubLayer(shownSub) : nullptr;
    const int32_t group = current->GetGroupId();
    const bool linked = group > 0 && HasLayerGroup(group);
    const bool pathActive = IsPathLayerActive(true);
    const bool selected = selectionCount > 0;
    bool linkedPath = false;
    if (linked) {
        for (int32_t i = 0; i < layers.GetCount(); ++i) {
            LayerObject* layer = layers[i];
            if (!layer || layer->GetGroupId() != group) continue;
            for (int32_t s = 0; s < layer->GetSubLayerCount(); ++s) {
                LayerObject* sub = layer->GetSubLayer(s);
                if (sub && sub->IsPathObject(false)) linkedPath = true;
            }
        }
    }
    const bool subPath = shown && shown->IsPathObject(false);
    bool otherLinkedSub = false;
    bool linkedSubPath = false;
    const int32_t subGroup = shown ? shown->GetGroupId() : 0;
    if (shown && subGroup > 0) {
        int32_t carriers = 0;
        for (int32_t s = 0; s < current->GetSubLayerCount(); ++s) {
            LayerObject* sub = current->GetSubLayer(s);
            if (sub && sub->GetGroupId() == subGroup) ++carriers;
        }
        if (carriers >= 2) {
            for (int32_t s = 0; s < current->GetSubLayerCount(); ++s) {
                LayerObject* sub = current->GetSubLayer(s);
                if (!sub || sub->GetGroupId() != subGroup) continue;
                if (s != shownSub) otherLinkedSub = true;
                if (sub->IsPathObject(false)) linkedSubPath = true;
            }
        }
    }
    LayerObject* focus = shown ? shown : current;
    TransformOptions options;
    shell->GetTransformOptions(options);

    // The kind: the first rule that matches.
    int32_t kind = 0;
    if (requested == kKindPathObject && subPath) {
        kind = kKindPathObject;
    } else if (!pathActive && selected) {
        kind = shown ? kKindSubLayer : kKindLayer;
        if (linked && !shown) t.layerGroup = group;
        if (otherLinkedSub) t.subLayerGroup = subGroup;
    } else if (otherLinkedSub) {
        kind = linkedSubPath ? kKindLinkedSubLayers : kKindSubLayer;
        t.subLayerGroup = subGroup;
    } else if (!options.visibleLayers) {
        if (subPath) {
            kind = kKindPathObject;
        } else if (pathActive || linkedPath) {
            kind = kKindPathLayer;
        } else if (focus->IsEditableText(false) && !linked) {
            kind = kKindTextPlacement;
        } else {
            kind = shown ? kKindSubLayer : kKindLayer;
            if (linked && !shown) t.layerGroup = group;
        }
    } else {
        if (!focus->visible) return;
        kind = kKindVisibleLayers;
    }
    // Incomplete: path points, path objects, path layers and the text
    // placement are not transformed yet; they show no frame.
    if (kind != kKindSubLayer && kind != kKindLayer && kind != kKindVisibleLayers) {
        t.layerGroup = 0;
        t.subLayerGroup = 0;
        return;
    }
    t.targetKind = kind;

    // Bounds: the selection, the group's content, or the focus's content,
    // on the canvas; nothing at all stands for the whole canvas.
    VMRect bounds(0, 0, 0, 0);
    if (kind == kKindVisibleLayers) {
        for (int32_t i = 0; i < layers.GetCount(); ++i) {
            if (layers[i] && layers[i]->visible) bounds = UniteArea(bounds, ContentOf(layers[i]));
        }
    } else if (selected) {
        bounds = VMRect(selectionBounds.left, selectionBounds.top, selectionBounds.right + 1,
                        selectionBounds.bottom + 1);
    } else if (t.layerGroup > 0) {
        for (int32_t i = 0; i < layers.GetCount(); ++i) {
            if (layers[i] && layers[i]->GetGroupId() == t.layerGroup) bounds = UniteArea(bounds, ContentOf(layers[i]));
        }
    } else if (t.subLayerGroup > 0) {
        for (int32_t s = 0; s < current->GetSubLayerCount(); ++s) {
            LayerObject* sub = current->GetSubLayer(s);
            if (sub && sub->GetGroupId() == t.subLayerGroup) bounds = UniteArea(bounds, ContentOf(sub));
        }
    } else {
        bounds = ContentOf(kind == kKindSubLayer ? focus : current);
    }
    bounds = ClampToCanvas(*this, bounds);
    if (HasNoArea(bounds)) bounds = VMRect(0, 0, width, height);

    // The preview copy: every member at full opacity, through the
    // selection when there is one.
    memset(workBuffer, 0, static_cast<size_t>(width) * height * sizeof(TQColor64));
    const bool masked = selected && kind != kKindVisibleLayers;
    uint8_t* plane = selectionMask ? selectionMask + maskLength : nullptr;
    ForEachTransformMember(*this, [&](int32_t layer, int32_t sub) {
        LayerObject* object = MemberObject(*this, layer, sub);
        if (!object) return;
        object->Composite(workBuffer, width, height, bounds, plane, 0x20000, 0, nullptr, false,
                          masked ? selectionMask : nullptr, masked ? &selectionBounds : nullptr, false);
    });
    if (!selected) {
        VMRect opaque;
        GetPixelBounds(opaque, workBuffer, width, height, &bounds);
        // A fully transparent target: nothing to transform.
        if (opaque.IsEmpty() || HasNoArea(opaque)) {
            t.targetKind = 0;
            t.layerGroup = 0;
            t.subLayerGroup = 0;
            return;
        }
        bounds = opaque;
    }
    t.bounds = bounds;
    t.previousBounds = bounds;
    t.initialBounds = bounds;
    SetRectCorners(t.corners, bounds);
    for (int32_t k = 0; k < 4; ++k) t.setupCorners[k] = t.corners[k];

    // The pivot: the mean of the members' own pivots.
    if (kind != kKindVisibleLayers && !selected) t.pivotApplies = 1;
    if (kind == kKindVisibleLayers) t.pivotApplies = 1;
    if (t.pivotApplies) {
        double sx = 0.0, sy = 0.0;
        int32_t found = 0;
        ForEachTransformMember(*this, [&](int32_t layer, int32_t sub) {
            LayerObjectDraw* raster = dynamic_cast<LayerObjectDraw*>(MemberObject(*this, layer, sub));
            if (!raster || !raster->pivotSet) return;
            sx += raster->pivotX;
            sy += raster->pivotY;
            ++found;
        });
        if (found > 0) {
            t.pivot = TQVector2Dbl(sx / found, sy / found);
            t.hasPivot = 1;
        }
    }

    t.handleState = 1;
    if (selected && frameBuffer) {
        // The outline is not drawn while a transform is shown.
        VMRect outline;
        GetSelectionRedrawRect(outline);
        if (!outline.IsEmpty()) RenderView(nullptr, outline, true, true, false, true, true);
    }
    DrawTransformFrame(false, true);
}

bool DocumentWindow::FloatSelection(bool redraw)
{
    TransformState& t = transform;
    // A move of the selection may lift before the tool switch set the
    // transform up.
    if (t.handleState == 0) BeginTransform();
    if (t.handleState == 0) return false;
    // Incomplete: path content is never set up yet (see the top).
    if (t.pathContent && !t.rasterContent) return true;
    if (t.liftedBlock) return true;
    if (HasNoArea(t.bounds) || !workBuffer) return false;

    const VMRect rect = ClampToCanvas(*this, t.bounds);
    if (HasNoArea(rect)) return false;
    const bool selected = selectionCount > 0 && t.targetKind != kKindVisibleLayers;

    ImageBlock* block = new (std::nothrow) ImageBlock(rect);
    if (!block || !block->HasPixels()) {
        delete block;
        shell->ShowErrorMessage(2);
        return false;
    }
    block->CopyFromPixels(workBuffer, VMRect(0, 0, width, height), &rect);

    // The step: per member its pixels before the lift (undo, at the front)
    // and the erase that repeats the lift (redo).
    TQHistoryData* step = new (std::nothrow) TQHistoryData();
    bool built = step != nullptr;
    const bool pathFlag = MemberObject(*this, currentLayer, -1) &&
                          MemberObject(*this, currentLayer, -1)->IsPathLayer(false) &&
                          t.targetKind != kKindSubLayer;
    ForEachTransformMember(*this, [&](int32_t layer, int32_t sub) {
        if (!built) return;
        SetImageDocumentHistoryProc* undo = CreateSetImageProc(rect, layer, sub, pathFlag);
        if (!undo || step->AddUndoProc(undo, 0) < 0) {
            delete undo;
            built = false;
            return;
        }
        CommandDocumentHistoryProc* redo = new (std::nothrow) CommandDocumentHistoryProc(this, kCmdEraseSelection, layer, sub);
        if (!redo || step->redoProcs.Add(redo) < 0) {
            delete redo;
            built = false;
        }
    });
    if (built && selected) {
        // A text layer that loses selected pixels is drawing from then on.
        ForEachTransformMember(*this, [&](int32_t layer, int32_t sub) {
            if (!built) return;
            LayerObject* object = MemberObject(*this, layer, sub);
            if (!object || !object->IsEditableText(false)) return;
            RestoreCommandDocumentHistoryProc* undo =
                new (std::nothrow) RestoreCommandDocumentHistoryProc(this, kCmdTextConverted, layer, sub);
            if (!undo || step->AddUndoProc(undo, 0) < 0) {
                delete undo;
                built = false;
                return;
            }
            CommandDocumentHistoryProc* redo =
                new (std::nothrow) CommandDocumentHistoryProc(this, kCmdTextConverted, layer, sub);
            if (!redo || step->redoProcs.Add(redo) < 0) {
                delete redo;
                built = false;
            }
        });
    }
    // The selection goes with the lift. Every visible layer is lifted whole
    // whatever is selected: its redo drops the selection before the erases,
    // which then take the whole layers too.
    if (built && selectionCount > 0) {
        CommandDocumentHistoryProc* deselect = new (std::nothrow) CommandDocumentHistoryProc(this, kCmdDeselect, 0, 0);
        if (!deselect || (selected ? step->redoProcs.Add(deselect) : step->redoProcs.InsertAt(0, deselect)) < 0) {
            delete deselect;
            built = false;
        }
        if (built && RecordSelectionUndo(step, false) > 0) built = false;
    }
    if (!built) {
        // Nothing was cut yet: the layers are as they were.
        delete step;
        delete block;
        shell->ShowErrorMessage(2);
        return false;
    }

    // Cut the target out of its members.
    bool subLayersCut = false;
    ForEachTransformMember(*this, [&](int32_t layer, int32_t sub) {
        LayerObjectDraw* raster = dynamic_cast<LayerObjectDraw*>(MemberObject(*this, layer, sub));
        if (!raster) return;
        if (selected && raster->IsEditableText(false)) {
            LayerObjectText* text = dynamic_cast<LayerObjectText*>(raster);
            if (text) text->turnedIntoDrawing = 1;
        }
        if (selected) {
            raster->EraseByMask(selectionMask, width, height, rect);
        } else {
            raster->Clear();
        }
        if (sub >= 0) subLayersCut = true;
    });
    if (subLayersCut && layers[currentLayer]->HoldsSubLayers(false))
        CompositeSubLayers(currentLayer, nullptr, true, false, false);

    t.liftedBlock = block;
    t.floatedRect = rect;
    delete t.pendingStep;
    t.pendingStep = step;
    ClearSelectionMask(true);
    if (!background) shell->RefreshLayerPanel(this, true);
    if (redraw) RedrawTransform(true, true, nullptr);
    return true;
}

void DocumentWindow::SnapshotTransformPaths()
{
    // Incomplete: the path snapshot is filled once path content can be
    // transformed (see the top); no target has path content yet.
}

void DocumentWindow::UpdateTransformBounds()
{
    TransformState& t = transform;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t x = static_cast<int32_t>(floor(t.corners[k].x));
        const int32_t y = static_cast<int32_t>(floor(t.corners[k].y));
        if (k == 0 || x < left) left = x;
        if (k == 0 || y < top) top = y;
        if (k == 0 || x > right) right = x;
        if (k == 0 || y > bottom) bottom = y;
    }
    t.bounds = VMRect(left, top, right + 1, bottom + 1);
}
