// DocumentWindow: the layer list commands (current layer, insert, add,
// delete, duplicate, move, rename) and the layer property commands (blend
// mode, opacity, visibility, lock, mask with the layer below, protect
// opacity, hiding the other layers, layer groups).
//
// Every command refuses (-1) while a drag runs, for a bad index and for a
// change to the value already set; it finishes pending edits before its
// first change unless it is a replay, and builds its undo step before it
// changes anything, so that a step that cannot be had (2) leaves the
// document as it was.
#include "docwindow/DocumentWindow.h"

#include <string.h>

#include "core/TQLog.h"
#include "docwindow/DocumentHistoryCommand.h"
#include "docwindow/DocumentWindowLayers_p.h"
#include "document/LayerObject.h"
#include "document/LayerObjectDraw.h"

using namespace doclayers;

// ---------------------------------------------------------------------------
// Current layer and insertion

void DocumentWindow::SetCurrentLayer(int32_t index, bool selectRow, bool alreadyFinished, bool refreshPanel)
{
    // A caller that has already finished the pending edits passes alreadyFinished, which skips the
    // drag test as well as FinishPendingEdits. The index is tested after the edits are finished,
    // against the count as it stands then. A refusal is silent, since nothing is returned.
    if (!alreadyFinished) {
        if (toolInProgress != kToolIdle) return;
        if (!FinishPendingEdits()) return;
    }
    if (index < 0 || index >= layers.GetCount()) return;
    currentLayer = index;
    BindStrokeState();
    // Either flag refreshes the panel, but refreshPanel alone decides the argument: selectRow by
    // itself asks for the lighter refresh.
    if (selectRow || refreshPanel) RefreshLayerPanelAfterChange(refreshPanel);
    SelectPathAfterLayerChange();
}

// Inserts a layer and makes it current without recording an undo step; callers such as
// AddDrawLayer build theirs first and push it after a 0. A result of -1 is a refusal, 2 a list
// that could not take the layer.
int32_t DocumentWindow::InsertLayer(int32_t index, LayerObject* layer, bool refresh)
{
    if (toolInProgress != kToolIdle || !layer) return -1;
    if (!FinishPendingEdits()) return -1;
    int32_t at = index;
    // A negative index means the current layer's place, so the new layer lands directly above it
    // and the current one moves down by one. An empty selection gives place 0. An index equal to
    // the count is accepted and appends at the bottom.
    if (at < 0) at = currentLayer < 0 ? 0 : currentLayer;
    // Beyond the end would leave empty places in the list, which the
    // compositor and every command would then take for layers.
    if (at > layers.GetCount()) return -1;
    if (layers.InsertAt(at, layer) < 0) {
        WriteLog("[DocumentWindow::InsertLayer]レイヤーを追加できませんでした。\n");
        return 2;
    }
    // The list's reference is taken after the insertion has succeeded. On the failure path above
    // the layer's count is untouched, and whoever passed the layer still has to dispose of it.
    layer->Acquire();
    currentLayer = at;
    BindStrokeState();
    if (refresh) {
        RefreshLayerPanelAfterChange(true);
        RefreshCanvasAfterLayerChange();
        RefreshPreviewAfterLayerChange();
    }
    SelectPathAfterLayerChange();
    return 0;
}

// Builds the layer, then the step, then inserts. The redo record holds the layer, so it survives
// an undo that takes it out of the list.
int32_t DocumentWindow::AddDrawLayer()
{
    // A document without a canvas has nothing to draw on.
    if (toolInProgress != kToolIdle || width <= 0 || height <= 0) return -1;
    if (!FinishPendingEdits()) return -1;
    TQString name = MakeDefaultLayerName(0);
    if (!name.NullTerminate()) return 2;
    LayerObjectDraw* layer =
        new (std::nothrow) LayerObjectDraw(this, name.data ? name.data : "", width, height);
    if (!layer) return 2;
    // The same rule as in InsertLayer, worked out here because both history records need the final
    // place before the insertion happens.
    const int32_t at = currentLayer < 0 ? 0 : currentLayer;
    CommandDocumentHistoryProc* redo = new (std::nothrow) CommandDocumentHistoryProc(this, kCmdAddDrawLayer, at);
    if (redo) redo->SetLayer(layer);
    RestoreCommandDocumentHistoryProc* undo =
        new (std::nothrow) RestoreCommandDocumentHistoryProc(this, kCmdAddDrawLayer, at, at);
    TQHistoryData* step = MakeHistoryStep(undo, redo);
    if (!step) {
        // The redo record may have held the layer: it went with it.
        if (!redo) DropUnheld(layer);
        return 2;
    }
    const int32_t result = InsertLayer(at, layer, true);
    if (result != 0) {
        // The redo record inside the step holds the layer, so deleting the step lets go of it too;
        // a DropUnheld here would be one release too many.
        delete step;
        return result;
    }
    PushLayerStep(step);
    return 0;
}

// ---------------------------------------------------------------------------
// Delete, duplicate, move, rename

int32_t DocumentWindow::DeleteLayer(int32_t index, bool replay, int32_t newCurrent, bool refresh)
{
    // Works out the later current layer first, then builds the step, then removes the layer. A
    // replay records nothing, because the step being replayed already exists.
    if (toolInProgress != kToolIdle) return -1;
    const int32_t at = ResolveLayerIndex(index);
    if (at < 0) return -1;
    const int32_t count = layers.GetCount();
    // The last layer is never deleted.
    if (count <= 1) return -1;
    if (!replay && !FinishPendingEdits()) return -1;

    // The current layer afterwards: a replay names it; otherwise the layer
    // that was current stays current (the one below a deleted current
    // layer, the new bottom layer when the bottom one went).
    int32_t current = currentLayer;
    if (replay && newCurrent >= 0) {
        current = newCurrent;
    } else if (at < current) {
        // Layers below the removed place move up by one. With current 2 and layer 0 deleted,
        // current becomes 1, which is the same layer. With current 1 and layer 1 deleted it stays
        // 1, now the layer that was at 2.
        --current;
    }
    // count is still the number before the removal, so the last valid place afterwards is count -
    // 2. Of four layers with the bottom one (3) current and deleted, 3 becomes 2. A number named
    // by a replay is limited in the same way.
    if (current >= count - 1) current = count - 2;
    if (current < 0) current = 0;

    LayerObject* layer = layers[at];
    TQHistoryData* step = nullptr;
    if (!replay) {
        CommandDocumentHistoryProc* redo =
            new (std::nothrow) CommandDocumentHistoryProc(this, kCmdDeleteLayer, at, current);
        RestoreCommandDocumentHistoryProc* undo =
            new (std::nothrow) RestoreCommandDocumentHistoryProc(this, kCmdDeleteLayer, at);
        // The undo record takes its own hold on the layer. Without it the Release after the
        // removal could destroy the layer that undo has to bring back.
        if (undo) undo->SetLayer(layer);
        step = MakeHistoryStep(undo, redo);
        if (!step) return 2;
        // The layer comes back current; when another layer was current, that
        // one becomes current again after it.
        if (currentLayer != at) {
            // The number is the one from before the deletion, which is right again once the layer
            // is back. With current 2 and layer 0 deleted, undo reinserts at 0 and then selects 2.
            // The record therefore has to come after the reinsertion.
            CommandDocumentHistoryProc* back =
                new (std::nothrow) CommandDocumentHistoryProc(this, kCmdSetCurrentLayer, currentLayer);
            if (!back || step->AddUndoProc(back, -1) < 0) {
                delete back;
                delete step;
                return 2;
            }
        }
    }
    layers.RemoveAt(at);
    currentLayer = current;
    BindStrokeState();
    if (step) PushLayerStep(step);
    // Gives up the reference the list held, which RemoveAt leaves to the caller. It comes last so
    // that the pointer stays valid through the removal and the push of the step.
    layer->Release();
    if (refresh && !background) {
        RefreshLayerPanelAfterChange(true);
        RecompositeAll();
        RefreshPreviewAfterLayerChange();
    }
    SelectPathAfterLayerChange();
    return 0;
}

// Clones the layer and inserts the clone at the source's own place, so the copy lies directly
// above the source, which moves to at + 1, and becomes current.
int32_t DocumentWindow::DuplicateLayer(int32_t index)
{
    if (toolInProgress != kToolIdle) return -1;
    const int32_t at = ResolveLayerIndex(index);
    if (at < 0) return -1;
    if (!FinishPendingEdits()) return -1;
    // Kept for the undo record, because InsertLayer makes the copy current. With layer 4 current
    // and layer 1 duplicated, undo names 4, which is the right number again once the copy is gone.
    const int32_t previous = currentLayer;
    LayerObject* copy = layers[at]->CloneResized(true, true, true, 0, 0);
    if (!copy) return 2;
    // A number that no other layer carries forms no group: the copy takes
    // none. A copy of a member of a real group joins that group.
    LayerObjectDraw* raster = dynamic_cast<LayerObjectDraw*>(copy);
    if (raster && copy->IsRaster(false) && raster->groupId >= 0) {
        // The copy is not in the list yet, so the count covers the source and its companions. A
        // source that alone carries 3 gives one carrier and the copy gets 0; with a second layer
        // carrying 3 the copy keeps 3.
        int32_t carriers = 0;
        for (int32_t i = 0; i < layers.GetCount(); ++i) {
            if (layers[i] && layers[i]->GetGroupId() == raster->groupId) ++carriers;
        }
        if (carriers < 2) raster->groupId = 0;
    }
    CommandDocumentHistoryProc* redo = new (std::nothrow) CommandDocumentHistoryProc(this, kCmdDuplicateLayer, at);
    if (redo) redo->SetLayer(copy);
    RestoreCommandDocumentHistoryProc* undo =
        new (std::nothrow) RestoreCommandDocumentHistoryProc(this, kCmdDuplicateLayer, at, previous);
    TQHistoryData* step = MakeHistoryStep(undo, redo);
    if (!step) {
        // With a redo record the copy was held by it and went when the step could not be made.
        // Without one nobody holds the copy, so it is dropped here.
        if (!redo) DropUnheld(copy);
        return 2;
    }
    const int32_t result = InsertLayer(at, copy, true);
    if (result != 0) {
        delete step;
        return result;
    }
    PushLayerStep(step);
    return 0;
}

// The destination comes first and the source second; a negative source means the current layer.
// The destination has to be an existing place, so the count itself is refused, unlike in
// InsertLayer.
int32_t DocumentWindow::MoveLayer(int32_t to, int32_t from, bool replay)
{
    if (toolInProgress != kToolIdle) return -1;
    const int32_t source = from < 0 ? currentLayer : from;
    const int32_t count = layers.GetCount();
    if (to < 0 || to == source || source < 0 || to >= count || source >= count) return -1;
    if (!replay && !FinishPendingEdits()) return -1;
    TQHistoryData* step = nullptr;
    if (!replay) {
        // The undo record is passed first, and both store destination before source, as the
        // parameters do. For a move from 4 to 1, undo holds (4, 1) and redo (1, 4).
        step = MakeHistoryStep(new (std::nothrow) CommandDocumentHistoryProc(this, kCmdMoveLayer, source, to),
                               new (std::nothrow) CommandDocumentHistoryProc(this, kCmdMoveLayer, to, source));
        if (!step) return 2;
    }
    // In place: the layers between the two places shift by one.
    LayerObject** list = layers.GetData();
    // The pointer is saved before the shift overwrites its place. The list keeps the same layers,
    // so no reference changes, and nothing is allocated that could fail after the step was built.
    LayerObject* moved = list[source];
    if (to < source) {
        // Moving up from 3 to 1 turns A B C D into A D B C: B and C go down by one. The ranges
        // overlap, which memmove allows and memcpy does not.
        memmove(list + to + 1, list + to, sizeof(LayerObject*) * static_cast<size_t>(source - to));
    } else {
        // Moving down from 0 to 2 turns A B C D into B C A D: B and C go up by one, and A then
        // fills place 2.
        memmove(list + source, list + source + 1, sizeof(LayerObject*) * static_cast<size_t>(to - source));
    }
    list[to] = moved;
    // The moved layer becomes current even when another one was, in a replay as well.
    currentLayer = to;
    BindStrokeState();
    if (step) PushLayerStep(step);
    RefreshCanvasAfterLayerChange();
    RefreshLayerPanelAfterChange(true);
    RefreshPreviewAfterLayerChange();
    SelectPathAfterLayerChange();
    return 0;
}

// Both texts are stored in history records before the layer's name changes, so running out of
// memory leaves the old name in place.
int32_t DocumentWindow::RenameLayer(int32_t index, const char* name, bool replay)
{
    if (toolInProgress != kToolIdle) return -1;
    const int32_t at = ResolveLayerIndex(index);
    if (at < 0 || !name) return -1;
    // The limit counts bytes, not characters: a name in a multi-byte encoding reaches it with
    // fewer characters. A name of exactly kLayerNameLimit bytes is accepted.
    if (strlen(name) > static_cast<size_t>(kLayerNameLimit)) return -1;
    if (!replay && !FinishPendingEdits()) return -1;
    LayerObject* layer = layers[at];
    if (!replay) {
        // Renaming to the same name still records a step.
        TQString old = layer->GetName();
        if (!old.NullTerminate()) return 2;
        CommandDocumentHistoryProc* undo = new (std::nothrow) CommandDocumentHistoryProc(this, kCmdRenameLayer, at);
        // Until MakeHistoryStep takes them over, the records belong to this method, so each
        // failure before that deletes what exists. After it they are not deleted here, even when
        // no step comes back.
        if (!undo || !undo->SetText(old.data ? old.data : "")) {
            delete undo;
            return 2;
        }
        CommandDocumentHistoryProc* redo = new (std::nothrow) CommandDocumentHistoryProc(this, kCmdRenameLayer, at);
        if (!redo || !redo->SetText(name)) {
            delete undo;
            delete redo;
            return 2;
        }
        TQHistoryData* step = MakeHistoryStep(undo, redo);
        if (!step) return 2;
        layer->SetNameText(name);
        PushLayerStep(step);
    } else {
        layer->SetNameText(name);
    }
    // A name changes no pixels, so the canvas and the preview are left alone.
    RefreshLayerPanelAfterChange(false);
    return 0;
}

// ---------------------------------------------------------------------------
// Properties

int32_t DocumentWindow::ChangeLayerProperty(int32_t commandId, int32_t index, int32_t value, bool replay)
{
    // Runs in three stages: the first switch checks the value and reads the present state without
    // changing anything, the middle records the undo step, and the second switch writes. A new
    // property needs a case in both switches.
    if (toolInProgress != kToolIdle) return -1;
    const int32_t at = ResolveLayerIndex(index);
    if (at < 0) return -1;
    LayerObject* layer = layers[at];
    int32_t present = 0;
    int32_t next = 0;
    switch (commandId) {
    case kCmdLayerBlendMode:
        if (!layer->HasBlendMode() || value < 0 || value >= kLayerBlendModeCount) return -1;
        present = layer->blendMode;
        next = value;
        break;
    case kCmdLayerOpacity:
        if (!layer->HasOpacity() || value < 0 || value > 100) return -1;
        present = layer->opacity;
        next = value;
        break;
    case kCmdLayerVisible:
        // The flag is reduced to 0 or 1, the form the comparison below and the undo record work
        // with. NewFlag derives the next state from the requested value and the present flag.
        present = layer->visible ? 1 : 0;
        next = NewFlag(value, layer->visible);
        break;
    case kCmdLayerLocked:
        present = layer->locked ? 1 : 0;
        next = NewFlag(value, layer->locked);
        break;
    case kCmdLayerMaskWithBelow:
        if (!layer->SupportsMaskWithBelow()) return -1;
        present = layer->maskWithBelow ? 1 : 0;
        next = NewFlag(value, layer->maskWithBelow);
        break;
    case kCmdLayerProtectOpacity:
        if (!layer->SupportsProtectOpacity()) return -1;
        present = layer->protectOpacity ? 1 : 0;
        next = NewFlag(value, layer->protectOpacity);
        break;
    default:
        // Unknown commands stop here, before a step is recorded, which is why the second switch
        // needs no default.
        return -1;
    }
    // Comes before FinishPendingEdits, so setting an opacity of 100 to 100 neither ends a pending
    // edit nor leaves an empty undo step.
    if (next == present) return -1;
    if (!replay) {
        if (!FinishPendingEdits()) return -1;
        // No path after this returns an error, so the recorded step and the layer cannot drift
        // apart.
        if (!RecordPropertyChange(commandId, at, present, next)) return 2;
    }
    bool composite = true;
    bool controls = false;
    switch (commandId) {
    case kCmdLayerBlendMode:
        layer->blendMode = next;
        // Unlike opacity, the blend mode refreshes the panel's controls after a user change too.
        controls = true;
        break;
    case kCmdLayerOpacity:
        layer->opacity = next;
        // The slider that made a user change already shows it.
        controls = replay;
        break;
    case kCmdLayerVisible:
        layer->visible = static_cast<uint8_t>(next);
        break;
    case kCmdLayerLocked:
        // No pixel changes: neither the canvas nor the preview.
        layer->locked = static_cast<uint8_t>(next);
        composite = false;
        break;
    case kCmdLayerMaskWithBelow:
        layer->maskWithBelow = static_cast<uint8_t>(next);
        controls = replay;
        break;
    case kCmdLayerProtectOpacity:
        layer->protectOpacity = static_cast<uint8_t>(next);
        controls = replay;
        break;
    }
    RefreshLayerPanelAfterChange(controls);
    if (composite) {
        RefreshCanvasAfterLayerChange();
        RefreshPreviewAfterLayerChange();
    }
    return 0;
}

// The six setters below differ in the command they pass; checks, undo and refresh all happen in
// ChangeLayerProperty, whose result they return unchanged.
int32_t DocumentWindow::SetLayerBlendMode(int32_t index, int32_t mode, bool replay)
{
    return ChangeLayerProperty(kCmdLayerBlendMode, index, mode, replay);
}

// Opacity runs from 0 to 100, both included; values outside are refused, not limited.
int32_t DocumentWindow::SetLayerOpacity(int32_t index, int32_t opacity, bool replay)
{
    return ChangeLayerProperty(kCmdLayerOpacity, index, opacity, replay);
}

int32_t DocumentWindow::SetLayerVisible(int32_t index, int32_t value, bool replay)
{
    return ChangeLayerProperty(kCmdLayerVisible, index, value, replay);
}

// ChangeLayerProperty does not consult the lock, so a locked layer can be unlocked through the
// same path.
int32_t DocumentWindow::SetLayerLocked(int32_t index, int32_t value, bool replay)
{
    return ChangeLayerProperty(kCmdLayerLocked, index, value, replay);
}

int32_t DocumentWindow::SetLayerMaskWithBelow(int32_t index, int32_t value, bool replay)
{
    return ChangeLayerProperty(kCmdLayerMaskWithBelow, index, value, replay);
}

int32_t DocumentWindow::SetLayerProtectOpacity(int32_t index, int32_t value, bool replay)
{
    return ChangeLayerProperty(kCmdLayerProtectOpacity, index, value, replay);
}

// With no list this is the user's command, which chooses the new state itself and ignores value.
// With a list it is a replay, which sets the listed layers to value and records nothing.
int32_t DocumentWindow::ToggleOtherLayersVisible(int32_t index, TQArrayObject<int32_t, int32_t>* list, int32_t value)
{
    if (toolInProgress != kToolIdle) return -1;
    const int32_t at = ResolveLayerIndex(index);
    if (at < 0) return -1;
    const int32_t count = layers.GetCount();
    if (list) {
        // A replay: the listed layers take the value.
        const uint8_t state = value ? 1 : 0;
        for (int32_t k = 0; k < list->GetCount(); ++k) {
            const int32_t i = (*list)[k];
            // Listed places that no longer fit the document are skipped, not treated as an error.
            if (i >= 0 && i < count && layers[i]) layers[i]->visible = state;
        }
    } else {
        if (!FinishPendingEdits()) return -1;
        bool othersVisible = false;
        for (int32_t i = 0; i < count; ++i) {
            // The layer at index does not count, whether it is visible or not, and its own flag is
            // not changed.
            if (i != at && layers[i] && layers[i]->visible) othersVisible = true;
        }
        // Show them all when none is visible, else hide the visible ones.
        const uint8_t state = othersVisible ? 0 : 1;
        CommandDocumentHistoryProc* redo =
            new (std::nothrow) CommandDocumentHistoryProc(this, kCmdToggleOtherLayers, at, state);
        CommandDocumentHistoryProc* undo =
            new (std::nothrow) CommandDocumentHistoryProc(this, kCmdToggleOtherLayers, at, 1 - state);
        if (!redo || !undo) {
            delete redo;
            delete undo;
            return 2;
        }
        for (int32_t i = 0; i < count; ++i) {
            // Layers already in the new state stay off the list, so undo does not touch them. With
            // flags 1 1 0 1 and index 1, the others get hidden and the list is 0 and 3; undo shows
            // those two and leaves layer 2 hidden.
            if (i == at || !layers[i] || (layers[i]->visible != 0) == (state != 0)) continue;
            if (redo->list.Add(i) < 0) {
                delete redo;
                delete undo;
                return 2;
            }
        }
        // Empty means there is no other layer: if one were visible it would be listed for hiding,
        // and if all were hidden they would be listed for showing.
        if (redo->list.GetCount() == 0) {
            delete redo;
            delete undo;
            return -1;
        }
        // One list serves both directions, since undo applies the opposite value to the same
        // layers.
        undo->list.Share(redo->list);
        TQHistoryData* step = MakeHistoryStep(undo, redo);
        if (!step) return 2;
        // The step owns redo by now, so its list is read before the step is pushed. The entries
        // need no null test, because the loop above left empty places out.
        for (int32_t k = 0; k < redo->list.GetCount(); ++k) layers[redo->list[k]]->visible = state;
        PushLayerStep(step);
    }
    RefreshLayerPanelAfterChange(false);
    RefreshCanvasAfterLayerChange();
    RefreshPreviewAfterLayerChange();
    return 0;
}

// A subLayer of -1 groups whole layers, a lower value means the layer's current sub-layer, and 0
// or more names one. The partner is taken from the same level, so a layer is not grouped with a
// sub-layer.
int32_t DocumentWindow::ToggleLayerGroup(int32_t index, int32_t subLayer, int32_t group, bool replay)
{
    if (toolInProgress != kToolIdle) return -1;
    int32_t sub = subLayer;
    // A negative index addresses the current sub-layer, whatever subLayer says.
    if (index < 0) sub = -2;
    const int32_t at = ResolveLayerIndex(index);
    if (at < 0) return -1;
    LayerObject* owner = layers[at];
    if (!owner->IsRaster(false)) return -1;

    // Target T and partner P (the current layer, or its current sub-layer).
    LayerObject* target = owner;
    if (sub != -1) {
        if (sub < -1) sub = owner->GetCurrentSubLayer();
        if (sub < 0 || sub >= owner->GetSubLayerCount()) return -1;
        target = owner->GetSubLayer(sub);
    }
    LayerObjectDraw* t = dynamic_cast<LayerObjectDraw*>(target);
    if (!t || !target->IsRaster(false)) return -1;
    // A replay sets the target alone and needs no partner.
    const bool replaySet = replay && group >= 0;
    LayerObjectDraw* p = nullptr;
    int32_t partnerSub = -1;
    if (!replaySet) {
        if (currentLayer < 0 || currentLayer >= layers.GetCount() || !layers[currentLayer]) return -1;
        LayerObject* partner = layers[currentLayer];
        if (sub != -1) {
            partnerSub = partner->GetCurrentSubLayer();
            if (partnerSub < 0 || partnerSub >= partner->GetSubLayerCount()) return -1;
            partner = partner->GetSubLayer(partnerSub);
        }
        p = dynamic_cast<LayerObjectDraw*>(partner);
        if (!p || !partner->IsRaster(false)) return -1;
    }
    if (!replay && !FinishPendingEdits()) return -1;

    bool partnerJoins = false;
    int32_t value = group;
    if (!replaySet) {
        // With T and P both in 3, T goes to 0. With P in 3 and T in 0 or 5, T joins 3. With P in
        // no group, both take a new number, even if T was in 5. This test precedes t == p so that
        // the current layer can leave its own group.
        if (t->groupId != 0 && t->groupId == p->groupId) {
            value = 0;  // T leaves the group
        } else if (t == p) {
            return -1;
        } else if (p->groupId > 0) {
            value = p->groupId;
        } else {
            value = sub == -1 ? NextFreeLayerGroup() : NextFreeSubLayerGroup(at);
            // 0 stands for no group, so a number below 1 cannot be given to the pair.
            if (value < 1) return -1;
            partnerJoins = true;
        }
    }
    if (!replay) {
        // The records carry the resolved places and explicit group numbers, so a replay does not
        // depend on which layer is current. Leaving a group is stored as 0, which is why a replay
        // accepts group >= 0.
        TQHistoryData* step =
            MakeHistoryStep(new (std::nothrow) CommandDocumentHistoryProc(this, kCmdToggleLayerGroup, at, sub, t->groupId),
                            new (std::nothrow) CommandDocumentHistoryProc(this, kCmdToggleLayerGroup, at, sub, value));
        if (!step) return 2;
        if (partnerJoins) {
            // One command is one step: the partner's records join the
            // target's. They address the partner where it lives: the
            // current layer, or its current sub-layer.
            CommandDocumentHistoryProc* undo =
                new (std::nothrow) CommandDocumentHistoryProc(this, kCmdToggleLayerGroup, currentLayer, partnerSub,
                                                              p->groupId);
            CommandDocumentHistoryProc* redo =
                new (std::nothrow) CommandDocumentHistoryProc(this, kCmdToggleLayerGroup, currentLayer, partnerSub,
                                                              value);
            const bool held = undo && redo && step->AddUndoProc(undo, -1) >= 0;
            // The step owns the undo record from here on. Clearing the pointer keeps the cleanup
            // below from deleting it twice, once directly and once with the step.
            if (held) undo = nullptr;
            if (!held || step->redoProcs.Add(redo) < 0) {
                delete undo;
                delete redo;
                delete step;
                return 2;
            }
        }
        PushLayerStep(step);
    }
    // Written after the last possible failure, and after the records above have read the old
    // number from the same field.
    t->groupId = value;
    if (partnerJoins && !replay) p->groupId = value;
    // Group numbers change no pixels, so the panel alone is refreshed.
    RefreshLayerPanelAfterChange(false);
    return 0;
}
