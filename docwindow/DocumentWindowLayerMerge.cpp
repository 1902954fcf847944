// DocumentWindow: merging layers. Merge down joins a layer with one below
// it, merge visible, all and group join every member of a set into one
// raster layer that looks the same on the canvas; when every layer to merge
// is a path layer the merge keeps the paths (one path layer holding the
// sub-layers of all of them).
//
// The merge composites into the composite buffer (the view is composited
// again afterwards) with the compositor's clipping groups; a layer that is
// not drawn may still shape its group's clip plane. Everything that can
// fail (the memory guard, the merged layer, its pixels, the undo step)
// comes before the layer list changes, so a failure leaves the document as
// it was.
#include "docwindow/DocumentWindow.h"

#include <string.h>

#include "docwindow/DocumentHistoryCommand.h"
#include "docwindow/DocumentHistoryProc.h"
#include "docwindow/DocumentWindowLayers_p.h"
#include "document/LayerObject.h"
#include "document/LayerObjectDraw.h"
#include "raster/pixels/TQBlend.h"
#include "raster/pixels/TQPixelKernels.h"

using namespace doclayers;

namespace {

bool BoundsEmpty(const VMRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

} // namespace

int32_t DocumentWindow::CompositeMerge(const TQArray<uint8_t>& draw, bool othersShape, VMRect& bounds)
{
    bounds = VMRect();
    if (!compositeBuffer || width <= 0 || height <= 0) return 2;
    const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);
    memset(compositeBuffer, 0, pixelCount * sizeof(TQColor64));
    const VMRect whole(0, 0, width, height);
    // Plane 1 is the stroke's scratch, plane 2 the clip plane of the groups.
    uint8_t* planes = selectionMask ? selectionMask + maskLength : nullptr;
    uint8_t* clip = planes ? planes + maskLength : nullptr;
    bool asked = false;
    bool inGroup = false;
    for (int32_t n = layers.GetCount() - 1; n >= 0; --n) {
        const int32_t code = EnsureMemory(asked, -1, n + 1, -1, 0, n);
        if (code > 0) return code;
        LayerObject* layer = layers[n];
        const LayerObject* above = n > 0 ? layers[n - 1] : nullptr;
        const bool continuesUp = above && above->maskWithBelow;
        const bool member = inGroup && layer && layer->maskWithBelow;
        uint32_t flags = 0;
        uint32_t mode = 0;
        if (member) {
            mode = kCompositeMaskWithPlane1;
        } else {
            inGroup = false;
            if (continuesUp && clip) {
                memset(clip, 0, pixelCount);
                flags |= kCompositeStorePlane1;
                inGroup = true;
            }
        }
        if (layer && n < draw.GetCount() && draw[n]) {
            layer->Composite(compositeBuffer, width, height, whole, planes, flags, mode, nullptr, false, nullptr,
                             nullptr, true);
        } else if (layer && othersShape && (flags & kCompositeStorePlane1) && workBuffer) {
            // Only the base of a group writes the clip plane: the layer's
            // coverage goes there, its pixels into the scratch of the work
            // buffer, so that neither the colour nor the alpha of the merge
            // changes.
            layer->Composite(workBuffer, width, height, whole, planes, kCompositeStorePlane1, 0, nullptr, false,
                             nullptr, nullptr, true);
        }
        if (member && !continuesUp) inGroup = false;
    }
    GetPixelBounds(bounds, compositeBuffer, width, height, nullptr);
    return 0;
}

// ---------------------------------------------------------------------------
// Merge down

int32_t DocumentWindow::MergeLayerDown(int32_t lower, int32_t upper, bool replay)
{
    if (toolInProgress != kToolIdle) return -1;
    const int32_t top = upper < 0 ? currentLayer : upper;
    const int32_t count = layers.GetCount();
    if (!(0 <= top && top < lower && lower < count)) return -1;
    if (!layers[top] || !layers[lower] || !compositeBuffer) return -1;
    // The lower layer's pixels change: a locked one refuses the merge.
    if (!replay && IsEditLocked(lower, -1)) return -1;
    if (!replay && !FinishPendingEdits()) return -1;
    LayerObject* u = layers[top];
    LayerObject* l = layers[lower];
    if (u->IsPathLayer(false) && l->IsPathLayer(false)) return MergePathLayerDown(lower, top);

    // The two layers are drawn, shown or hidden; every other layer only
    // shapes the clip plane of its group.
    TQArray<uint8_t> draw;
    if (!draw.SetSize(count)) return 2;
    for (int32_t i = 0; i < count; ++i) draw[i] = (i == top || i == lower) ? 1 : 0;
    VMRect bounds;
    const int32_t code = CompositeMerge(draw, true, bounds);
    if (code > 0) {
        RefreshCanvasAfterLayerChange();
        return code;
    }

    // A name the user gave wins over a generated one.
    TQString name = NameOf(l);
    const TQString upperName = NameOf(u);
    if (IsDefaultLayerName(TextOf(name)) && !IsDefaultLayerName(TextOf(upperName))) name = upperName;
    LayerObjectDraw* merged = new (std::nothrow) LayerObjectDraw(this, TextOf(name), width, height);
    if (!merged) {
        RefreshCanvasAfterLayerChange();
        return 2;
    }
    merged->blendMode = l->blendMode;
    merged->maskWithBelow = l->maskWithBelow;
    merged->protectOpacity = l->protectOpacity;
    merged->groupId = l->GetGroupId();
    if (!BoundsEmpty(bounds) && !merged->DrawPixels(compositeBuffer, VMRect(0, 0, width, height), bounds)) {
        DropUnheld(merged);
        RefreshCanvasAfterLayerChange();
        return 2;
    }

    TQHistoryData* step = nullptr;
    if (!replay && !background) {
        // Undo puts both layers back and deletes the merged one, making the
        // old current layer current again. Next to each other: the upper
        // layer at its place, the lower one at its place, the merged layer
        // then below them. Apart: the merged layer still sits between them
        // while the lower layer goes in, so that one goes in a place further
        // down and the merged layer is the one just below the upper layer.
        const bool adjacent = lower == top + 1;
        const int32_t lowerAt = adjacent ? lower : lower + 1;
        const int32_t mergedAfterUndo = adjacent ? lower + 1 : top + 1;
        step = new (std::nothrow) TQHistoryData();
        bool built = step != nullptr;
        if (built) built = AddRedo(step, new (std::nothrow) CommandDocumentHistoryProc(this, kCmdMergeDown, -1, lower, top));
        RestoreCommandDocumentHistoryProc* putUpper =
            built ? new (std::nothrow) RestoreCommandDocumentHistoryProc(this, kCmdMergeDown, -1, top) : nullptr;
        if (putUpper) putUpper->SetLayer(u);
        if (built) built = AddUndo(step, putUpper, -1);
        RestoreCommandDocumentHistoryProc* putLower =
            built ? new (std::nothrow) RestoreCommandDocumentHistoryProc(this, kCmdMergeDown, -1, lowerAt) : nullptr;
        if (putLower) putLower->SetLayer(l);
        if (built) built = AddUndo(step, putLower, -1);
        if (built)
            built = AddUndo(step,
                            new (std::nothrow) RestoreCommandDocumentHistoryProc(this, kCmdMergeDown, -1, ~currentLayer,
                                                                                 mergedAfterUndo),
                            -1);
        if (!built) {
            delete step;
            DropUnheld(merged);
            RefreshCanvasAfterLayerChange();
            return 2;
        }
    }

    // The merged layer takes the upper layer's place; nothing here can fail.
    merged->Acquire();
    layers[top] = merged;
    layers.RemoveAt(lower);
    u->Release();
    l->Release();
    currentLayer = top;
    BindStrokeState();
    RefreshLayerPanelAfterChange(true);
    RefreshCanvasAfterLayerChange();
    RefreshPreviewAfterLayerChange();
    SelectPathAfterLayerChange();
    if (step) PushLayerStep(step);
    return 0;
}

// ---------------------------------------------------------------------------
// Merge visible, all, group

int32_t DocumentWindow::MergeLayers(bool visibleOnly, int32_t group, bool replay)
{
    if (toolInProgress != kToolIdle) return -1;
    const int32_t count = layers.GetCount();
    TQArray<uint8_t> member;
    if (!member.SetSize(count)) return 2;
    int32_t members = 0;
    int32_t bottom = -1;
    bool allPaths = true;
    for (int32_t i = 0; i < count; ++i) {
        LayerObject* layer = layers[i];
        bool in = false;
        if (layer) {
            if (group > 0) {
                in = layer->GetGroupId() == group;
            } else {
                in = !visibleOnly || layer->visible;
            }
        }
        member[i] = in ? 1 : 0;
        if (!in) continue;
        ++members;
        bottom = i;
        if (!layer->IsPathLayer(false)) allPaths = false;
    }
    if (members < 2 || !compositeBuffer) return -1;
    // Every member's pixels change: a locked member refuses the merge.
    for (int32_t i = 0; !replay && i < count; ++i) {
        if (member[i] && IsEditLocked(i, -1)) return -1;
    }
    if (allPaths && !background) return MergePathLayers(visibleOnly, group, bottom, members);
    if (!replay && !FinishPendingEdits()) return -1;

    // Hidden layers are never drawn; in a group merge the layers that are
    // not drawn shape the clip plane of their groups.
    VMRect bounds;
    if (group <= 0 && (canvasColor >> 24) == 0 && !background) {
        // The composite already holds the visible layers over a transparent
        // canvas (a background document's composite does not follow its
        // changes, so it is composited again).
        GetPixelBounds(bounds, compositeBuffer, width, height, nullptr);
    } else {
        TQArray<uint8_t> draw;
        if (!draw.SetSize(count)) return 2;
        for (int32_t i = 0; i < count; ++i)
            draw[i] = (layers[i] && layers[i]->visible && (group <= 0 || member[i])) ? 1 : 0;
        const int32_t code = CompositeMerge(draw, group > 0, bounds);
        if (code > 0) {
            RefreshCanvasAfterLayerChange();
            return code;
        }
    }

    // The bottom member's name, unless it is a generated one and a member
    // above carries a name the user gave.
    LayerObject* bottomLayer = layers[bottom];
    TQString name = NameOf(bottomLayer);
    if (IsDefaultLayerName(TextOf(name))) {
        for (int32_t i = 0; i < bottom; ++i) {
            if (!member[i]) continue;
            const TQString other = NameOf(layers[i]);
            if (!IsDefaultLayerName(TextOf(other))) {
                name = other;
                break;
            }
        }
    }
    LayerObjectDraw* merged = new (std::nothrow) LayerObjectDraw(this, TextOf(name), width, height);
    if (!merged) {
        RefreshCanvasAfterLayerChange();
        return 2;
    }
    merged->groupId = bottomLayer->GetGroupId();
    if (!BoundsEmpty(bounds) && !merged->DrawPixels(compositeBuffer, VMRect(0, 0, width, height), bounds)) {
        DropUnheld(merged);
        RefreshCanvasAfterLayerChange();
        return 2;
    }

    TQHistoryData* step = nullptr;
    if (!replay && !background) {
        step = new (std::nothrow) TQHistoryData();
        bool built = step != nullptr;
        if (built)
            built = AddRedo(step, new (std::nothrow) CommandDocumentHistoryProc(this, kCmdMergeAll, -1,
                                                                                 visibleOnly ? 1 : 0, group));
        for (int32_t i = 0; built && i < count; ++i) {
            if (!member[i]) continue;
            RestoreCommandDocumentHistoryProc* put =
                new (std::nothrow) RestoreCommandDocumentHistoryProc(this, kCmdMergeAll, -1, i);
            if (put) put->SetLayer(layers[i]);
            built = AddUndo(step, put, -1);
        }
        if (built)
            built = AddUndo(step,
                            new (std::nothrow) RestoreCommandDocumentHistoryProc(this, kCmdMergeAll, -1, ~currentLayer,
                                                                                 bottom + 1),
                            -1);
        if (!built) {
            delete step;
            DropUnheld(merged);
            RefreshCanvasAfterLayerChange();
            return 2;
        }
    }

    // The merged layer takes the bottom member's place; the other members
    // go, from the bottom up. Nothing here can fail.
    merged->Acquire();
    layers[bottom] = merged;
    bottomLayer->Release();
    for (int32_t i = bottom - 1; i >= 0; --i) {
        if (!member[i]) continue;
        LayerObject* gone = layers[i];
        layers.RemoveAt(i);
        gone->Release();
    }
    currentLayer = bottom - members + 1;
    BindStrokeState();
    RefreshLayerPanelAfterChange(true);
    RefreshCanvasAfterLayerChange();
    RefreshPreviewAfterLayerChange();
    SelectPathAfterLayerChange();
    if (step) PushLayerStep(step);
    return 0;
}

// ---------------------------------------------------------------------------
// Path layers

int32_t DocumentWindow::MergePathLayerDown(int32_t lower, int32_t upper)
{
    const int32_t count = layers.GetCount();
    if (!(0 <= upper && upper < lower && lower < count)) return -1;
    LayerObject* u = layers[upper];
    LayerObject* l = layers[lower];
    if (!u || !l) return -1;
    LayerObject* copy = l->CloneResized(true, false, false, 0, 0);
    if (!copy) return 2;
    TQString name = NameOf(l);
    const TQString upperName = NameOf(u);
    if (IsDefaultLayerName(TextOf(name)) && !IsDefaultLayerName(TextOf(upperName))) name = upperName;
    copy->SetName(name);
    // The sub-layers are shared, not copied: the upper layer's first.
    int32_t position = 0;
    LayerObject* sources[2] = {u, l};
    for (LayerObject* source : sources) {
        const int32_t subCount = source->GetSubLayerCount();
        for (int32_t k = 0; k < subCount; ++k) {
            LayerObject* sub = source->GetSubLayer(k);
            if (!sub) continue;
            if (copy->InsertSubLayer(position, sub) < 0) {
                DropUnheld(copy);
                return 2;
            }
            ++position;
        }
    }

    TQHistoryData* step = nullptr;
    if (!background) {
        step = new (std::nothrow) TQHistoryData();
        bool built = step != nullptr;
        CommandDocumentHistoryProc* putUpper =
            built ? new (std::nothrow) CommandDocumentHistoryProc(this, kCmdAddDrawLayer, upper) : nullptr;
        if (putUpper) putUpper->SetLayer(u);
        if (built) built = AddUndo(step, putUpper, -1);
        if (built) built = AddUndo(step, new (std::nothrow) SetLayerDocumentHistoryProc(this, lower, l), -1);
        if (built) built = AddRedo(step, new (std::nothrow) SetLayerDocumentHistoryProc(this, lower, copy));
        // The redo leaves the merged layer current, as the merge does.
        if (built)
            built = AddRedo(step,
                            new (std::nothrow) CommandDocumentHistoryProc(this, kCmdDeleteLayer, upper, lower - 1));
        if (!built) {
            delete step;
            DropUnheld(copy);
            return 2;
        }
    }

    VMRect area;
    u->GetContentBounds(area, true, false);
    l->GetContentBounds(area, true, false);
    copy->Acquire();
    layers[lower] = copy;
    l->Release();
    layers.RemoveAt(upper);
    u->Release();
    // The merged layer has moved up by the one taken out above it.
    currentLayer = lower - 1;
    BindStrokeState();
    // The copy's pixels are rebuilt from its sub-layers.
    if (copy->GetSubLayerCount() > 0) CompositeSubLayers(lower - 1, BoundsEmpty(area) ? nullptr : &area, BoundsEmpty(area));
    RefreshLayerPanelAfterChange(true);
    if (step) PushLayerStep(step);
    RefreshCanvasAfterLayerChange();
    RefreshPreviewAfterLayerChange();
    SelectPathAfterLayerChange();
    return 0;
}

int32_t DocumentWindow::MergePathLayers(bool visibleOnly, int32_t group, int32_t bottom, int32_t memberCount)
{
    const int32_t count = layers.GetCount();
    if (bottom < 0 || bottom >= count || memberCount < 2 || !layers[bottom]) return -1;
    if (!FinishPendingEdits()) return -1;
    TQArray<uint8_t> member;
    if (!member.SetSize(count)) return 2;
    int32_t members = 0;
    for (int32_t i = 0; i < count; ++i) {
        LayerObject* layer = layers[i];
        const bool in = layer && (group > 0 ? layer->GetGroupId() == group : (!visibleOnly || layer->visible));
        member[i] = in ? 1 : 0;
        if (in) ++members;
    }
    if (members != memberCount || !member[bottom]) return -1;

    LayerObject* bottomLayer = layers[bottom];
    VMRect area;
    TQString name = NameOf(bottomLayer);
    const bool generated = IsDefaultLayerName(TextOf(name));
    bool named = false;
    for (int32_t i = 0; i < count; ++i) {
        if (!member[i]) continue;
        layers[i]->GetContentBounds(area, true, false);
        if (generated && !named && i != bottom) {
            const TQString other = NameOf(layers[i]);
            if (!IsDefaultLayerName(TextOf(other))) {
                name = other;
                named = true;
            }
        }
    }
    LayerObject* copy = bottomLayer->CloneResized(true, false, false, 0, 0);
    if (!copy) return 2;
    copy->SetName(name);
    int32_t position = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (!member[i]) continue;
        const int32_t subCount = layers[i]->GetSubLayerCount();
        for (int32_t k = 0; k < subCount; ++k) {
            LayerObject* sub = layers[i]->GetSubLayer(k);
            if (!sub) continue;
            if (copy->InsertSubLayer(position, sub) < 0) {
                DropUnheld(copy);
                return 2;
            }
            ++position;
        }
    }

    // The step: the copy replaces the bottom member; every other member is
    // deleted from the bottom up (redo) and put back top first (undo, only
    // the last re-insertion refreshing); then the old bottom member returns.
    const int32_t merged = bottom - memberCount + 1;
    TQHistoryData* step = nullptr;
    if (!background) {
        step = new (std::nothrow) TQHistoryData();
        bool built = step != nullptr;
        if (built) built = AddRedo(step, new (std::nothrow) SetLayerDocumentHistoryProc(this, bottom, copy));
        CommandDocumentHistoryProc* lastPut = nullptr;
        for (int32_t i = bottom - 1; built && i >= 0; --i) {
            if (!member[i]) continue;
            CommandDocumentHistoryProc* put =
                new (std::nothrow) CommandDocumentHistoryProc(this, kCmdAddDrawLayer, i, 0, 1);
            if (put) put->SetLayer(layers[i]);
            if (!lastPut) lastPut = put;
            built = AddUndo(step, put, 0);
            if (built)
                built = AddRedo(step, new (std::nothrow) CommandDocumentHistoryProc(this, kCmdDeleteLayer, i, merged));
        }
        if (built && lastPut) lastPut->c = 0;
        if (built) built = AddUndo(step, new (std::nothrow) SetLayerDocumentHistoryProc(this, bottom, bottomLayer), -1);
        if (!built) {
            delete step;
            DropUnheld(copy);
            return 2;
        }
    }

    copy->Acquire();
    layers[bottom] = copy;
    bottomLayer->Release();
    for (int32_t i = bottom - 1; i >= 0; --i) {
        if (!member[i]) continue;
        LayerObject* gone = layers[i];
        layers.RemoveAt(i);
        gone->Release();
    }
    currentLayer = merged;
    BindStrokeState();
    RefreshLayer(merged, BoundsEmpty(area) ? nullptr : &area, true, true);
    RefreshLayerPanelAfterChange(true);
    if (step) PushLayerStep(step);
    RefreshCanvasAfterLayerChange();
    RefreshPreviewAfterLayerChange();
    SelectPathAfterLayerChange();
    return 0;
}
