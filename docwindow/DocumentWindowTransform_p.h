// Shared helpers of the free transform's files (DocumentWindowTransform*.cpp).
//
// The members of a transform are the raster layers and sub-layers that are
// lifted together and committed together: the layers of a layer group, the
// sub-layers of the current layer carrying a sub-layer group, every visible
// layer for kind 3, or the one focus; with path content only the raster
// content beside the paths (none at all without it). The affected paths
// are walked apart from them, always in the same order, so that the
// snapshot taken at the lift lines up with every later walk.
#pragma once

#include <stdint.h>

#include "docwindow/DocumentWindow.h"
#include "document/LayerObject.h"
#include "document/LayerObjectText.h"
#include "paths/LayerObjectPath.h"
#include "paths/PathObject.h"

namespace transformdetail {

// Target kinds.
const int32_t kKindPathPoints = 1;
const int32_t kKindLinkedSubLayers = 2;
const int32_t kKindVisibleLayers = 3;
const int32_t kKindPathObject = 4;
const int32_t kKindPathLayer = 5;
const int32_t kKindTextPlacement = 6;
const int32_t kKindSubLayer = 7;
const int32_t kKindLayer = 8;

// The layer or sub-layer (sub-layer -1: the layer itself), or null.
inline LayerObject* MemberObject(DocumentWindow& d, int32_t layer, int32_t subLayer)
{
    if (layer < 0 || layer >= d.layers.GetCount() || !d.layers[layer]) return nullptr;
    LayerObject* object = d.layers[layer];
    if (subLayer < 0) return object;
    if (subLayer >= object->GetSubLayerCount()) return nullptr;
    return object->GetSubLayer(subLayer);
}

// The focus of kinds 6 and 7: the current sub-layer when the current layer
// holds sub-layers and has one current, else the current layer itself.
inline int32_t FocusSubLayer(DocumentWindow& d)
{
    const int32_t kind = d.transform.targetKind;
    if (kind != kKindSubLayer && kind != kKindTextPlacement) return -1;
    LayerObject* current = MemberObject(d, d.currentLayer, -1);
    if (!current || !current->HoldsSubLayers(false)) return -1;
    const int32_t sub = current->GetCurrentSubLayer();
    return sub >= 0 && sub < current->GetSubLayerCount() ? sub : -1;
}

// Calls visit(layer, subLayer) for every member, from the last index to the
// first (bottom to top). Path objects are never members.
template <typename Visit>
void ForEachTransformMember(DocumentWindow& d, Visit visit)
{
    const TransformState& t = d.transform;
    const int32_t count = d.layers.GetCount();
    if (t.pathContent && !t.rasterContent) return;
    if (t.targetKind == kKindPathLayer) {
        // The raster layers of the group and the raster sub-layers of the
        // path layers, or of the current layer alone.
        for (int32_t i = count - 1; i >= 0; --i) {
            LayerObject* layer = d.layers[i];
            if (!layer || (t.layerGroup > 0 ? layer->GetGroupId() != t.layerGroup : i != d.currentLayer)) continue;
            if (!layer->IsPathLayer(false) && layer->IsRaster(false) && !layer->HoldsSubLayers(false)) visit(i, -1);
            for (int32_t s = layer->GetSubLayerCount() - 1; s >= 0; --s) {
                LayerObject* sub = layer->GetSubLayer(s);
                if (sub && !sub->IsPathObject(false) && sub->IsRaster(false)) visit(i, s);
            }
        }
        return;
    }
    if (t.targetKind == kKindVisibleLayers) {
        // The visible raster layers and the visible raster sub-layers of
        // the visible path layers.
        for (int32_t i = count - 1; i >= 0; --i) {
            LayerObject* layer = d.layers[i];
            if (!layer || !layer->visible) continue;
            if (!layer->IsPathLayer(false)) {
                if (layer->IsRaster(false)) visit(i, -1);
                continue;
            }
            for (int32_t s = layer->GetSubLayerCount() - 1; s >= 0; --s) {
                LayerObject* sub = layer->GetSubLayer(s);
                if (sub && sub->visible && !sub->IsPathObject(false) && sub->IsRaster(false)) visit(i, s);
            }
        }
        return;
    }
    if (t.layerGroup > 0) {
        for (int32_t i = count - 1; i >= 0; --i) {
            LayerObject* layer = d.layers[i];
            if (layer && layer->GetGroupId() == t.layerGroup && layer->IsRaster(false)) visit(i, -1);
        }
        return;
    }
    if (t.subLayerGroup > 0) {
        LayerObject* current = MemberObject(d, d.currentLayer, -1);
        if (!current) return;
        for (int32_t s = current->GetSubLayerCount() - 1; s >= 0; --s) {
            LayerObject* sub = current->GetSubLayer(s);
            if (sub && sub->GetGroupId() == t.subLayerGroup && !sub->IsPathObject(false) && sub->IsRaster(false))
                visit(d.currentLayer, s);
        }
        return;
    }
    const int32_t sub = FocusSubLayer(d);
    LayerObject* focus = MemberObject(d, d.currentLayer, sub);
    if (focus && focus->IsRaster(false)) visit(d.currentLayer, sub);
}

// The text layer has text placed on the canvas: characters, and a source
// rectangle inside the canvas (the text's own image is drawn there).
inline bool HasPlacedText(const DocumentWindow& d, const LayerObjectText& text)
{
    const VMRect& r = text.textData.region.sourceRect;
    return text.textData.text.GetLength() > 0 && r.right > r.left && r.bottom > r.top && r.left >= 0 &&
           r.top >= 0 && r.right <= d.width && r.bottom <= d.height;
}

// A transform of one layer or sub-layer (no group, not every visible layer,
// no paths).
inline bool IsSingleTarget(const TransformState& t)
{
    return t.targetKind != kKindVisibleLayers && t.layerGroup <= 0 && t.subLayerGroup <= 0 && !t.pathContent;
}

// Kind 1 moves the selected points only, every other kind every point.
inline bool MovesPoint(const TransformState& t, const PathCPData& point)
{
    return t.targetKind != kKindPathPoints || point.selected;
}

// The path object's gradient line moves with it: closed and filled, and
// for kind 1 every point selected.
inline bool MovesFill(const TransformState& t, const PathObject& path)
{
    if (!path.IsFilled()) return false;
    return t.targetKind != kKindPathPoints || path.selectedCount == path.points.GetCount();
}

// Calls visit(layer, subLayer, path) for every path object with points the
// transform moves, from the first layer and sub-layer index on: the path
// layers of the layer group, every visible path layer for kind 3, or the
// current layer; their live path objects that are visible (any for kind
// 5), the current one for kind 4, the members of the sub-layer group when
// there is one, and for kind 1 those with selected points.
template <typename Visit>
void ForEachTransformPath(DocumentWindow& d, Visit visit)
{
    const TransformState& t = d.transform;
    if (!t.pathContent) return;
    for (int32_t i = 0; i < d.layers.GetCount(); ++i) {
        LayerObject* layer = d.layers[i];
        if (!layer || !layer->IsPathLayer(false)) continue;
        if (t.targetKind == kKindVisibleLayers) {
            if (!layer->visible) continue;
        } else if (t.layerGroup > 0 ? layer->GetGroupId() != t.layerGroup : i != d.currentLayer) {
            continue;
        }
        LayerObjectPath* pathLayer = dynamic_cast<LayerObjectPath*>(layer);
        if (!pathLayer) continue;
        const int32_t current = pathLayer->GetCurrentSubLayer();
        for (int32_t s = 0; s < pathLayer->GetSubLayerCount(); ++s) {
            if (t.targetKind == kKindPathObject && (i != d.currentLayer || s != current)) continue;
            PathObject* path = pathLayer->GetPathObject(s, t.targetKind == kKindPathLayer);
            if (!path || path->points.GetCount() == 0) continue;
            if (t.subLayerGroup > 0 && path->GetGroupId() != t.subLayerGroup) continue;
            if (t.targetKind == kKindPathPoints && path->selectedCount < 1) continue;
            visit(i, s, *path);
        }
    }
}

// Inclusive pixel corners of the exclusive rectangle, clockwise from the
// top-left.
inline void SetRectCorners(TQVector2Dbl corners[4], const VMRect& r)
{
    corners[0] = TQVector2Dbl(r.left, r.top);
    corners[1] = TQVector2Dbl(r.right - 1, r.top);
    corners[2] = TQVector2Dbl(r.right - 1, r.bottom - 1);
    corners[3] = TQVector2Dbl(r.left, r.bottom - 1);
}

// An exclusive rectangle without area.
inline bool HasNoArea(const VMRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// The exclusive rectangle clipped to the canvas (possibly without area).
inline VMRect ClampToCanvas(const DocumentWindow& d, const VMRect& r)
{
    VMRect c = r;
    if (c.left < 0) c.left = 0;
    if (c.top < 0) c.top = 0;
    if (c.right > d.width) c.right = d.width;
    if (c.bottom > d.height) c.bottom = d.height;
    return c;
}

// Clears the work buffer over the exclusive rectangle (clipped).
void ClearWorkRect(DocumentWindow& d, const VMRect& r);

// Merges the work buffer into the member over r (clipped to the canvas) as
// one edit of the pending step: the pixels before it go first into the
// step's undo list, the pixels after it last into its redo list. False when
// memory runs out (the out-of-working-memory message is shown); the member
// is then as it was and the step unchanged.
bool MergeWorkIntoMember(DocumentWindow& d, int32_t layer, int32_t subLayer, const VMRect& r, bool pathFlag);

} // namespace transformdetail
