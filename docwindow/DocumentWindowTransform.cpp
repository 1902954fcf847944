// DocumentWindow: transform set-up and floating.
//
// BeginTransform chooses the target and its corners when a transform tool
// becomes current; FloatSelection lifts the target's pixels out of its
// layers into the lifted block, with the undo records that put them back,
// and copies the control points that the transform moves (they are never
// lifted: every preview maps them again from that copy). Until the first
// change the layers are untouched: the work buffer holds a copy of the
// raster target and only the frame is drawn.
//
// A text layer's placement (kind 6) is its region: the frame takes the
// region's corners, and the lift keeps the text's own image, drawn
// untransformed over its source rectangle, so that every preview and the
// commit draw the text through the new corners (the layer stays text).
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
#include "document/TransformRegion.h"
#include "paths/PathObject.h"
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

// The float box of what a path-content transform moves.
struct PathBox {
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    bool empty = true;
    void Grow(double x, double y)
    {
        if (empty || x < x0) x0 = x;
        if (empty || y < y0) y0 = y;
        if (empty || x > x1) x1 = x;
        if (empty || y > y1) y1 = y;
        empty = false;
    }
    // An exclusive rectangle: right and bottom one past the last pixel.
    void GrowExclusive(const VMRect& r)
    {
        if (HasNoArea(r)) return;
        Grow(r.left, r.top);
        Grow(r.right - 1, r.bottom - 1);
    }
};

// Set-up of the kinds with path content (1, 2, 4, 5): the bounds over the
// moved anchors (with the segments between moved points when only the
// current layer is affected) and the raster content beside them, the
// preview copy of that raster content, the pivot, the frame.
void SetUpTransformPaths(DocumentWindow& d)
{
    TransformState& t = d.transform;
    const bool single = t.layerGroup <= 0 && t.targetKind != kKindVisibleLayers;
    PathBox box;
    int32_t points = 0;
    int32_t fills = 0;
    bool onlyAnchors = true;
    ForEachTransformPath(d, [&](int32_t, int32_t, PathObject& path) {
        const int32_t n = path.points.GetCount();
        const bool closed = path.IsClosed();
        if (MovesFill(t, path)) ++fills;
        for (int32_t i = 0; i < n; ++i) {
            const PathCPData& point = path.points[i];
            if (!MovesPoint(t, point)) continue;
            ++points;
            box.Grow(point.cp.anchor.x, point.cp.anchor.y);
            if (!single) continue;
            const int32_t next = i + 1 < n ? i + 1 : (closed ? 0 : -1);
            if (next < 0 || next == i || !MovesPoint(t, path.points[next])) continue;
            const VMRect& r = point.polylineBounds;
            if (r.right < r.left || r.bottom < r.top) continue;
            box.Grow(r.left, r.top);
            box.Grow(r.right, r.bottom);
            onlyAnchors = false;
        }
        if (t.targetKind != kKindPathPoints && (!single || t.rasterContent)) {
            box.GrowExclusive(ContentOf(&path));
            onlyAnchors = false;
        }
    });
    ForEachTransformMember(d, [&](int32_t layer, int32_t sub) {
        const VMRect r = ContentOf(MemberObject(d, layer, sub));
        if (!HasNoArea(r)) onlyAnchors = false;
        box.GrowExclusive(r);
    });
    if (points == 0 || box.empty) {
        t.targetKind = 0;
        t.pathContent = 0;
        t.rasterContent = 0;
        t.layerGroup = 0;
        t.subLayerGroup = 0;
        return;
    }
    // A single point gives four equal corners on its pixel.
    const bool exactBox = points == 1 && onlyAnchors;
    const int32_t left = static_cast<int32_t>(floor(box.x0));
    const int32_t top = static_cast<int32_t>(floor(box.y0));
    const int32_t right = static_cast<int32_t>(exactBox ? floor(box.x1) : ceil(box.x1));
    const int32_t bottom = static_cast<int32_t>(exactBox ? floor(box.y1) : ceil(box.y1));
    t.pointCount = points;
    t.closedFillCount = fills;
    t.bounds = VMRect(left, top, right + 1, bottom + 1);
    t.previousBounds = t.bounds;
    t.initialBounds = t.bounds;
    SetRectCorners(t.corners, t.bounds);
    for (int32_t k = 0; k < 4; ++k) t.setupCorners[k] = t.corners[k];

    // The raster content's preview copy, whole and at full opacity.
    if (t.rasterContent) {
        memset(d.workBuffer, 0, static_cast<size_t>(d.width) * d.height * sizeof(TQColor64));
        const VMRect area = ClampToCanvas(d, t.bounds);
        uint8_t* plane = d.selectionMask ? d.selectionMask + d.maskLength : nullptr;
        ForEachTransformMember(d, [&](int32_t layer, int32_t sub) {
            LayerObject* object = MemberObject(d, layer, sub);
            if (object && !HasNoArea(area))
                object->Composite(d.workBuffer, d.width, d.height, area, plane, 0x20000, 0, nullptr, false, nullptr,
                                  nullptr, false);
        });
    }

    // The pivot: the mean of the raster members' pivots and, for the kinds
    // that move path objects of one layer, theirs.
    double sx = 0.0, sy = 0.0;
    int32_t found = 0;
    auto contribute = [&](LayerObject* object) {
        LayerObjectDraw* raster = dynamic_cast<LayerObjectDraw*>(object);
        if (!raster) return;
        t.pivotApplies = 1;
        if (!raster->pivotSet) return;
        sx += raster->pivotX;
        sy += raster->pivotY;
        ++found;
    };
    ForEachTransformMember(d, [&](int32_t layer, int32_t sub) { contribute(MemberObject(d, layer, sub)); });
    if (t.targetKind != kKindPathLayer && t.targetKind != kKindVisibleLayers) {
        ForEachTransformPath(d, [&](int32_t, int32_t, PathObject& path) {
            if (t.targetKind != kKindPathPoints || path.selectedCount == path.points.GetCount()) contribute(&path);
        });
    }
    if (found > 0) {
        t.pivot = TQVector2Dbl(sx / found, sy / found);
        t.hasPivot = 1;
    }
    t.handleState = 1;
    d.DrawTransformFrame(false, true);
}

void ClearWork(DocumentWindow& d)
{
    memset(d.workBuffer, 0, static_cast<size_t>(d.width) * d.height * sizeof(TQColor64));
}

// Set-up of kind 6: the frame is the text's region, nothing is copied
// until the lift. An empty text, or one without a source rectangle on the
// canvas, sets nothing up.
void SetUpTextPlacement(DocumentWindow& d, LayerObject* focus)
{
    TransformState& t = d.transform;
    t.layerGroup = 0;
    t.subLayerGroup = 0;
    LayerObjectText* text = focus && focus->IsEditableText(false) ? dynamic_cast<LayerObjectText*>(focus) : nullptr;
    if (!text || !HasPlacedText(d, *text)) return;
    const TransformRegion& region = text->textData.region;
    VMRect bounds;
    region.GetBounds(bounds);
    if (HasNoArea(bounds)) return;
    t.targetKind = kKindTextPlacement;
    t.bounds = bounds;
    t.initialBounds = bounds;
    // The first preview erases what the layer shows now.
    const VMRect shown = ContentOf(text);
    t.previousBounds = HasNoArea(shown) ? bounds : shown;
    for (int32_t k = 0; k < 4; ++k) {
        t.corners[k] = region.corners[k];
        t.setupCorners[k] = region.corners[k];
    }
    t.pivotApplies = 1;
    if (text->pivotSet) {
        t.pivot = TQVector2Dbl(text->pivotX, text->pivotY);
        t.hasPivot = 1;
    }
    t.handleState = 1;
    d.DrawTransformFrame(false, true);
}

// The lift of kind 6: the text's own image (laid out, not placed) becomes
// the lifted block over its source rectangle; the work buffer shows the
// layer as it is until the first preview; the layer loses its pixels, with
// the record that puts them back.
bool FloatTextPlacement(DocumentWindow& d, bool redraw)
{
    TransformState& t = d.transform;
    const int32_t sub = FocusSubLayer(d);
    LayerObject* focus = MemberObject(d, d.currentLayer, sub);
    LayerObjectText* text = focus && focus->IsEditableText(false) ? dynamic_cast<LayerObjectText*>(focus) : nullptr;
    if (!text || !HasPlacedText(d, *text)) return false;
    const VMRect canvas(0, 0, d.width, d.height);
    const VMRect rect = text->textData.region.sourceRect;
    if (!d.DrawTextData(&text->textData, false, false)) {
        ClearWork(d);
        d.shell->ShowErrorMessage(2);
        return false;
    }
    ImageBlock* block = new (std::nothrow) ImageBlock(rect);
    if (!block || !block->HasPixels()) {
        delete block;
        ClearWork(d);
        d.shell->ShowErrorMessage(2);
        return false;
    }
    block->CopyFromPixels(d.workBuffer, canvas, &rect);

    // The layer as shown, as the preview until the corners change.
    ClearWork(d);
    VMRect shown = ClampToCanvas(d, ContentOf(text));
    text->Composite(d.workBuffer, d.width, d.height, HasNoArea(shown) ? canvas : shown, nullptr, 0x20000, 0, nullptr,
                    false, nullptr, nullptr, false);

    // The step: the layer's pixels wherever it has them (they need not lie
    // over the source rectangle: the region places them), and the erase
    // that repeats the lift.
    TQHistoryData* step = new (std::nothrow) TQHistoryData();
    bool built = step != nullptr;
    if (built && !HasNoArea(shown)) {
        SetImageDocumentHistoryProc* undo = d.CreateSetImageProc(shown, d.currentLayer, sub, false);
        if (!undo || step->AddUndoProc(undo, 0) < 0) {
            delete undo;
            built = false;
        }
    }
    if (built) {
        CommandDocumentHistoryProc* redo =
            new (std::nothrow) CommandDocumentHistoryProc(&d, kCmdEraseSelection, d.currentLayer, sub);
        if (!redo || step->redoProcs.Add(redo) < 0) {
            delete redo;
            built = false;
        }
    }
    if (!built) {
        delete step;
        delete block;
        ClearWork(d);
        d.shell->ShowErrorMessage(2);
        return false;
    }
    text->Clear();
    if (sub >= 0 && d.layers[d.currentLayer]->HoldsSubLayers(false))
        d.CompositeSubLayers(d.currentLayer, nullptr, true, false, false);
    t.liftedBlock = block;
    t.floatedRect = rect;
    delete t.pendingStep;
    t.pendingStep = step;
    if (!d.background) d.shell->RefreshLayerPanel(&d, true);
    if (redraw) d.RedrawTransform(true, true, nullptr);
    return true;
}

// Every visible path layer with a visible path object that has points.
bool HasVisiblePaths(DocumentWindow& d)
{
    for (int32_t i = 0; i < d.layers.GetCount(); ++i) {
        LayerObjectPath* pathLayer = d.layers[i] && d.layers[i]->visible && d.layers[i]->IsPathLayer(false)
                                         ? dynamic_cast<LayerObjectPath*>(d.layers[i])
                                         : nullptr;
        for (int32_t s = 0; pathLayer && s < pathLayer->GetSubLayerCount(); ++s) {
            PathObject* path = pathLayer->GetPathObject(s, false);
            if (path && path->points.GetCount() > 0) return true;
        }
    }
    return false;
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
    t.pathSnapshot.Clear();
    t.fillSnapshot.Clear();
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
    if (current->HoldsSubLayers(false) && shell->AreSubLayersShown()) {
        const int32_t s = current->GetCurrentSubLayer();
        if (s >= 0 && s < current->GetSubLayerCount()) shownSub = s;
    }
    LayerObject* shown = shownSub >= 0 ? current->GetSubLayer(shownSub) : nullptr;
    const int32_t group = current->GetGroupId();
    const bool linked = group > 0 && HasLayerGroup(group);
    const bool pathActive = IsPathLayerActive(true);
    const bool selected = selectionCount > 0;
    bool linkedPath = false;
    bool linkedRaster = false;
    if (linked) {
        for (int32_t i = 0; i < layers.GetCount(); ++i) {
            LayerObject* layer = layers[i];
            if (!layer || layer->GetGroupId() != group) continue;
            if (!layer->IsPathLayer(false)) linkedRaster = true;
            for (int32_t s = 0; s < layer->GetSubLayerCount(); ++s) {
                LayerObject* sub = layer->GetSubLayer(s);
                if (!sub) continue;
                if (sub->IsPathObject(false)) {
                    linkedPath = true;
                } else {
                    linkedRaster = true;
                }
            }
        }
    }
    bool pointsSelected = false;
    bool subRaster = false;
    if (current->IsPathLayer(false)) {
        LayerObjectPath* pathLayer = dynamic_cast<LayerObjectPath*>(current);
        for (int32_t s = 0; pathLayer && s < pathLayer->GetSubLayerCount(); ++s) {
            PathObject* path = pathLayer->GetPathObject(s, true);
            if (path && path->selectedCount > 0) pointsSelected = true;
        }
    }
    for (int32_t s = 0; s < current->GetSubLayerCount(); ++s) {
        LayerObject* sub = current->GetSubLayer(s);
        if (sub && !sub->IsPathObject(false)) subRaster = true;
    }
    const bool subPath = shown && shown->IsPathObject(false);
    bool otherLinkedSub = false;
    bool linkedSubPath = false;
    bool linkedSubRaster = false;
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
                if (sub->IsPathObject(false)) {
                    linkedSubPath = true;
                } else {
                    linkedSubRaster = true;
                }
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
        t.pathContent = 1;
    } else if (!pathActive && selected) {
        kind = shown ? kKindSubLayer : kKindLayer;
        if (linked && !shown) t.layerGroup = group;
        if (otherLinkedSub) t.subLayerGroup = subGroup;
    } else if (pointsSelected) {
        kind = kKindPathPoints;
        t.pathContent = 1;
        if (linked) t.layerGroup = group;
    } else if (otherLinkedSub) {
        kind = linkedSubPath ? kKindLinkedSubLayers : kKindSubLayer;
        t.pathContent = linkedSubPath ? 1 : 0;
        t.rasterContent = linkedSubPath && linkedSubRaster ? 1 : 0;
        t.subLayerGroup = subGroup;
    } else if (!options.visibleLayers) {
        if (subPath) {
            kind = kKindPathObject;
            t.pathContent = 1;
        } else if (pathActive || linkedPath) {
            kind = kKindPathLayer;
            t.pathContent = 1;
            t.rasterContent = linkedRaster || subRaster ? 1 : 0;
            if (linked) t.layerGroup = group;
        } else if (focus->IsEditableText(false) && !linked) {
            kind = kKindTextPlacement;
        } else {
            kind = shown ? kKindSubLayer : kKindLayer;
            if (linked && !shown) t.layerGroup = group;
        }
    } else {
        if (!focus->visible) return;
        kind = kKindVisibleLayers;
        t.pathContent = HasVisiblePaths(*this) ? 1 : 0;
    }
    if (kind == 0) {
        t.layerGroup = 0;
        t.subLayerGroup = 0;
        return;
    }
    if (kind == kKindTextPlacement) {
        SetUpTextPlacement(*this, focus);
        return;
    }
    t.targetKind = kind;
    if (kind == kKindVisibleLayers && t.pathContent) {
        // Raster content: any visible raster layer or sub-layer beside the
        // paths.
        t.rasterContent = 1;
        bool any = false;
        ForEachTransformMember(*this, [&](int32_t, int32_t) { any = true; });
        t.rasterContent = any ? 1 : 0;
    }
    if (t.pathContent) {
        SetUpTransformPaths(*this);
        return;
    }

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
    if (t.targetKind == kKindTextPlacement) return t.liftedBlock || FloatTextPlacement(*this, redraw);
    if (t.pathContent && t.pathSnapshot.GetCount() == 0) SnapshotTransformPaths();
    if (t.pathContent && !t.rasterContent) return true;
    if (t.liftedBlock) return true;
    if (HasNoArea(t.bounds) || !workBuffer) return false;

    const VMRect rect = ClampToCanvas(*this, t.bounds);
    if (HasNoArea(rect)) return false;
    // With path content the raster content is lifted whole and the
    // selection stays.
    const bool selected = selectionCount > 0 && t.targetKind != kKindVisibleLayers && !t.pathContent;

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
    const bool pathFlag = t.pathContent || (MemberObject(*this, currentLayer, -1) &&
                                            MemberObject(*this, currentLayer, -1)->IsPathLayer(false) &&
                                            t.targetKind != kKindSubLayer);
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
    if (built && selectionCount > 0 && !t.pathContent) {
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

    // Cut the target out of its members; the layers whose sub-layers were
    // cut are composited again.
    int32_t parent = -1;
    auto compositeParent = [&]() {
        if (parent >= 0 && layers[parent]->HoldsSubLayers(false))
            CompositeSubLayers(parent, nullptr, true, false, false);
        parent = -1;
    };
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
        if (sub < 0 || layer == parent) return;
        // A layer's sub-layers are visited one after another.
        compositeParent();
        parent = layer;
    });
    compositeParent();

    t.liftedBlock = block;
    t.floatedRect = rect;
    delete t.pendingStep;
    t.pendingStep = step;
    if (!t.pathContent) ClearSelectionMask(true);
    if (!background) shell->RefreshLayerPanel(this, true);
    if (redraw) RedrawTransform(true, true, nullptr);
    return true;
}

void DocumentWindow::SnapshotTransformPaths()
{
    TransformState& t = transform;
    t.pathSnapshot.Clear();
    t.fillSnapshot.Clear();
    if (!t.pathContent) return;
    bool complete = true;
    ForEachTransformPath(*this, [&](int32_t, int32_t, PathObject& path) {
        if (MovesFill(t, path)) {
            GradationCP line;
            line.start = path.gradientStart;
            line.end = path.gradientEnd;
            line.shapeOffset = path.shapeOffset;
            line.shapeScale = path.shapeScale;
            if (t.fillSnapshot.Add(line) < 0) complete = false;
        }
        for (int32_t i = 0; i < path.points.GetCount(); ++i) {
            if (MovesPoint(t, path.points[i]) && t.pathSnapshot.Add(path.points[i]) < 0) complete = false;
        }
    });
    // A copy that could not be completed would put points back wrongly:
    // without it nothing moves.
    if (!complete) {
        t.pathSnapshot.Clear();
        t.fillSnapshot.Clear();
    }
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
