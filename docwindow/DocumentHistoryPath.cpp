// The path undo records.
#include "docwindow/DocumentHistoryPath.h"

#include <math.h>

#include <new>

#include "core/TQMainHeap.h"
#include "docwindow/DocumentHistoryCommand.h"
#include "docwindow/DocumentWindow.h"
#include "document/LayerObject.h"
#include "paths/PathBrushObject.h"
#include "paths/PathObject.h"

// ---------------------------------------------------------------------------
// EditSubLayerDocumentHistoryProc

EditSubLayerDocumentHistoryProc::EditSubLayerDocumentHistoryProc(DocumentWindow* document, int32_t k, int32_t layer,
                                                                 int32_t subLayer, LayerObject* held, int32_t value,
                                                                 const VMRect& area,
                                                                 const PathSelectStatus& saved)
    : DocumentHistoryProc(document), kind(k), layerIndex(layer), subLayerIndex(subLayer), object(held),
      option(value), rect(area), selection(saved)
{
    // The record holds a reference of its own for as long as it lives, so the object stays usable
    // for a later insert or replace. A removal record may hold none, hence the null test here and
    // in the destructor.
    if (object) object->Acquire();
}

EditSubLayerDocumentHistoryProc::~EditSubLayerDocumentHistoryProc()
{
    if (object) object->Release();
}

bool EditSubLayerDocumentHistoryProc::IsMeaningful()
{
    // Only a negative kind is refused here. The held object is not tested, because a removal works
    // without one; Apply tests it in the branches that need it.
    return kind >= 0;
}

bool EditSubLayerDocumentHistoryProc::Apply(void*, int32_t)
{
    if (!IsMeaningful()) return false;
    if (!owner) return true;
    DocumentWindow& d = *owner;
    // An empty rectangle stands for "no area given" and goes to the document as a null pointer.
    // The pointer refers to the member, so it stays valid throughout the call.
    const VMRect* area = rect.IsEmpty() ? nullptr : &rect;
    const bool refresh = option != 0;
    int32_t result = 0;
    // Carries the answer past the removal: once DropCurrentPathObject and RemoveSubLayer have run,
    // the document can no longer be asked whether the removed sub-layer was the current path.
    bool removesCurrentPath = false;
    switch (kind) {
    case kInsert:
        // Fails before the document is touched, so a record without its object changes nothing.
        if (!object) return false;
        result = d.InsertSubLayer(layerIndex, subLayerIndex, object, nullptr, refresh, area);
        break;
    case kRemove:
        // The current path leaves with its marks before the layer is drawn
        // again (the render would draw them from the object kept current),
        // as the command that removed it did.
        if (d.currentPathObject && layerIndex >= 0 && layerIndex < d.layers.GetCount() && d.layers[layerIndex] &&
            subLayerIndex >= 0 && subLayerIndex < d.layers[layerIndex]->GetSubLayerCount()) {
            // The indexes were checked just above, since a record can be replayed with positions
            // that have no sub-layer. The cast brings the current path to the base type, so that
            // the two pointers are compared as the same kind of object.
            LayerObject* leaving = d.layers[layerIndex]->GetSubLayer(subLayerIndex);
            removesCurrentPath = leaving && leaving == static_cast<LayerObject*>(d.currentPathObject);
            d.DropCurrentPathObject(leaving);
        }
        result = d.RemoveSubLayer(layerIndex, subLayerIndex, nullptr, refresh, area);
        break;
    case kReplace:
        if (!object) return false;
        result = d.ReplaceSubLayer(layerIndex, subLayerIndex, object, nullptr, refresh, area);
        break;
    default:
        // A kind of 0 or above that the switch does not know counts as done, and leaves without
        // restoring the selection.
        return true;
    }
    // Only a result above 0 is a failure. With 0 or -1 the code goes on and still restores the
    // selection.
    if (result > 0) {
        d.shell->ShowErrorMessage(result);
        return false;
    }
    // The qualified call asks only the layer part of the saved selection. Without a valid one the
    // document's selection is left alone, and only a removed current path needs its overlay
    // switched off.
    if (selection.LayerIndex::IsValid()) {
        // Has to be read before SelectSubLayer, which can make another path current;
        // ShowMarksOfChangedPath then gets the path from before the change.
        const PathObject* was = d.currentPathObject;
        d.SelectSubLayer(selection.layer, selection.subLayer, false, true, true, false, true);
        // Assigned after SelectSubLayer, so that the complete saved selection stands whatever the
        // selecting left there.
        d.pathSelection = selection;
        d.ShowMarksOfChangedPath(was);
    } else if (removesCurrentPath) {
        d.ShowPathOverlay(false, -1);
    }
    return true;
}

// ---------------------------------------------------------------------------
// PathSelectStatusHistoryProc

PathSelectStatusHistoryProc::PathSelectStatusHistoryProc(DocumentWindow* document, const PathSelectStatus& saved,
                                                         int32_t value)
    : DocumentHistoryProc(document), selection(saved), flag(value)
{
}

bool PathSelectStatusHistoryProc::IsMeaningful()
{
    return selection.LayerIndex::IsValid();
}

bool PathSelectStatusHistoryProc::Apply(void*, int32_t)
{
    if (!owner) return true;
    // Taken before the selection is set, for the same reason as in the sub-layer record: the marks
    // are updated against the path that was current until now.
    const PathObject* was = owner->currentPathObject;
    owner->SetPathSelectStatus(selection, false);
    owner->ShowMarksOfChangedPath(was);
    return true;
}

// ---------------------------------------------------------------------------
// EditPathCPDocumentHistoryProc

EditPathCPDocumentHistoryProc::EditPathCPDocumentHistoryProc(DocumentWindow* document, int32_t k, int32_t layer,
                                                             int32_t subLayer, TQHeapArray<PathCPDataHist>* snapshots,
                                                             bool r, bool f, bool deferred,
                                                             const PathSelectStatus& saved)
    : DocumentHistoryProc(document), kind(k), layerIndex(layer), subLayerIndex(subLayer), points(snapshots),
      indexes(nullptr), commands(nullptr), render(r), refresh(f), noRedraw(deferred), selection(saved)
{
}

// The record for deleted points: the kind is fixed to match the index list, and the other two
// arrays stay null. The record takes over the list and deletes it.
EditPathCPDocumentHistoryProc::EditPathCPDocumentHistoryProc(DocumentWindow* document, int32_t layer,
                                                             int32_t subLayer, TQHeapArray<PathCPIndexHist>* snapshots,
                                                             bool r, bool f, bool deferred,
                                                             const PathSelectStatus& saved)
    : DocumentHistoryProc(document), kind(kDelete), layerIndex(layer), subLayerIndex(subLayer), points(nullptr),
      indexes(snapshots), commands(nullptr), render(r), refresh(f), noRedraw(deferred), selection(saved)
{
}

// The record for a command list. Rendering and refreshing are always on here, while the other two
// constructors let the caller choose.
EditPathCPDocumentHistoryProc::EditPathCPDocumentHistoryProc(DocumentWindow* document, int32_t layer,
                                                             int32_t subLayer,
                                                             TQHeapArray<PathCPCommandHist>* snapshots, bool deferred,
                                                             const PathSelectStatus& saved)
    : DocumentHistoryProc(document), kind(kCommands), layerIndex(layer), subLayerIndex(subLayer), points(nullptr),
      indexes(nullptr), commands(snapshots), render(true), refresh(true), noRedraw(deferred), selection(saved)
{
}

EditPathCPDocumentHistoryProc::~EditPathCPDocumentHistoryProc()
{
    // Each constructor fills at most one of the three arrays; deleting the null ones does nothing.
    delete points;
    delete indexes;
    delete commands;
}

bool EditPathCPDocumentHistoryProc::IsMeaningful()
{
    // Pairs each kind with the one array it reads. Apply relies on this: after the test its array
    // is present, and kCommands is the only kind left for its default branch.
    switch (kind) {
    case kInsert:
    case kReplace:
        return points != nullptr;
    case kDelete:
        return indexes != nullptr;
    case kCommands:
        return commands != nullptr;
    default:
        return false;
    }
}

bool EditPathCPDocumentHistoryProc::Apply(void* context, int32_t)
{
    if (!IsMeaningful()) return false;
    if (!owner) return true;
    DocumentWindow& d = *owner;
    const VMRect* area = redraw.IsEmpty() ? nullptr : &redraw;
    int32_t result = 0;
    switch (kind) {
    case kInsert:
        result = d.InsertPathCPs(layerIndex, subLayerIndex, points, render, refresh, area, noRedraw);
        break;
    case kDelete:
        result = d.DeletePathCPs(layerIndex, subLayerIndex, indexes, render, refresh, area, noRedraw);
        break;
    case kReplace:
        result = d.ReplacePathCPs(layerIndex, subLayerIndex, points, render, refresh, area, noRedraw);
        break;
    default:
        result = d.ApplyPathCPCommands(layerIndex, subLayerIndex, commands, render, refresh, area, noRedraw);
        break;
    }
    // The message needs a context; a replay without one fails silently. A result of 0 or below
    // continues to the selection.
    if (result > 0) {
        if (context) d.shell->ShowErrorMessage(result);
        return false;
    }
    // A deferred render is redrawn when the pass is over.
    if (render && noRedraw) AddDirtyArea(ContextOf(context), d.lastPathRenderRect);
    const PathObject* was = d.currentPathObject;
    // Here the path part of the selection is asked, not just the layer part as in the sub-layer
    // record.
    if (selection.PathLayerIndex::IsValid()) {
        d.SelectSubLayer(selection.layer, selection.subLayer, false, true, true, false, true);
        d.pathSelection = selection;
    } else {
        // Without a saved path the point selection is cleared and the current layer is selected
        // with sub-layer -1, so no sub-layer index of the old state remains in use.
        d.pathSelection.Reset();
        d.SelectSubLayer(d.currentLayer, -1, false, true, true, false, true);
    }
    d.ShowMarksOfChangedPath(was);
    return true;
}

// ---------------------------------------------------------------------------
// PathCommandHistoryProc

PathCommandHistoryProc::PathCommandHistoryProc(DocumentWindow* document, int32_t id, int32_t layer,
                                               const TQArrayObject<int32_t>& indexes, bool f, int32_t v)
    : DocumentHistoryProc(document), commandId(id), layerIndex(layer), flag(f), value(v), dataSize(0), data(nullptr)
{
    // Shares the list with the caller's array instead of copying its elements, which is why Apply
    // makes a copy before it hands the indexes on.
    list.Share(indexes);
}

PathCommandHistoryProc::~PathCommandHistoryProc()
{
    if (data) GetMainHeap()->Free(data);
}

bool PathCommandHistoryProc::IsMeaningful()
{
    // A size above 0 promises a data block, so a missing one makes the record unusable. An empty
    // index list does too, as there would be no sub-layer to act on.
    if (dataSize > 0 && !data) return false;
    if (layerIndex < 0) return false;
    return list.GetCount() > 0;
}

bool PathCommandHistoryProc::Apply(void* context, int32_t)
{
    if (!IsMeaningful()) return false;
    if (!owner) return true;
    DocumentWindow& d = *owner;
    TQArray<int32_t> indexes;
    // The document gets a private copy, so nothing it does to the array can reach the shared list.
    // If the copy fails, the replay ends before the document changes.
    if (!indexes.Copy(list)) return false;
    int32_t result = 0;
    switch (commandId) {
    // One operation serves all the moves: 145 and the run 33107, 33108, 33109, 33110. It receives
    // the id itself, with flag and value, to tell them apart.
    case kCmdMoveSubLayer:
    case kCmdMoveSubLayerTop:
    case kCmdMoveSubLayerTop + 1:
    case kCmdMoveSubLayerTop + 2:
    case kCmdMoveSubLayerBottom:
        result = d.ReorderSubLayers(layerIndex, indexes, commandId, flag, value);
        break;
    // The id only picks the operation; the visibility comes from flag alone, so these three ids
    // run exactly the same call.
    case kCmdShowSubLayers:
    case kCmdHideSubLayers:
    case kCmdShowAllSubLayers:
        result = d.SetSubLayersVisibility(layerIndex, indexes, flag);
        break;
    default:
        return true;
    }
    if (result <= 0) return true;
    if (context) d.shell->ShowErrorMessage(result);
    return false;
}

// ---------------------------------------------------------------------------
// PathFillHistoryProc

PathFillHistoryProc::PathFillHistoryProc(DocumentWindow* document, int32_t layer, int32_t subLayer,
                                         const PathObject& path, bool r)
    : DocumentHistoryProc(document),
      layerIndex(layer),
      subLayerIndex(subLayer),
      render(r),
      fillKind(path.fillKind),
      fillArea(path.fillArea),
      fillSeed(path.fillSeed),
      fillColor(path.fillColor),
      brush(nullptr),
      gradientType(path.gradientType),
      gradientStart(path.gradientStart),
      gradientEnd(path.gradientEnd),
      shapeOffset(path.shapeOffset),
      shapeScale(path.shapeScale),
      startOpacity(path.startOpacity),
      backColor(path.backColor),
      endOpacity(path.endOpacity),
      reverse(path.reverse)
{
    // The initializer list has set brush to null first, because SetBrush releases whatever the
    // member holds.
    SetBrush(path.GetFillBrush());
}

PathFillHistoryProc::~PathFillHistoryProc()
{
    SetBrush(nullptr);
}

// Gives two records or none. Both are snapshots of the same path state, so they are equal until
// one of them is changed. If either allocation fails, the other record is deleted and both
// pointers come back null.
bool PathFillHistoryProc::MakePair(DocumentWindow* document, int32_t layer, int32_t subLayer, const PathObject& path,
                                   PathFillHistoryProc*& before, PathFillHistoryProc*& after)
{
    before = new (std::nothrow) PathFillHistoryProc(document, layer, subLayer, path, true);
    after = new (std::nothrow) PathFillHistoryProc(document, layer, subLayer, path, true);
    if (before && after) return true;
    delete before;
    delete after;
    before = after = nullptr;
    return false;
}

void PathFillHistoryProc::SetBrush(PathBrushObject* newBrush)
{
    // Acquire comes before Release in case both are the same brush: a count of 1 goes to 2 and
    // back to 1, whereas the other order would drop it to 0 and lose the brush.
    if (newBrush) newBrush->Acquire();
    if (brush) brush->Release();
    brush = newBrush;
}

// Compares what the fill kind uses: the brush counts only for a tile fill, the gradient values
// only for a gradient. Two plain fills with different leftover gradient points are therefore
// equal.
bool PathFillHistoryProc::Equals(const PathFillHistoryProc& o) const
{
    if (fillKind != o.fillKind || fillArea != o.fillArea || fillColor != o.fillColor) return false;
    // Brushes are compared by identity, so two separate objects with the same content count as
    // different.
    if (fillKind == kPathFillTile && brush != o.brush) return false;
    if (fillKind != kPathFillGradient) return true;
    // Each coordinate may differ by less than 0.0001: 1.0 and 1.00005 match, 1.0 and 1.0002 do
    // not. The remaining gradient values must match exactly.
    auto within = [](const TQVector2& a, const TQVector2& b) {
        return fabsf(a.x - b.x) < 0.0001f && fabsf(a.y - b.y) < 0.0001f;
    };
    return gradientType == o.gradientType && within(gradientStart, o.gradientStart) &&
           within(gradientEnd, o.gradientEnd) && startOpacity == o.startOpacity && endOpacity == o.endOpacity &&
           backColor == o.backColor && reverse == o.reverse;
}

// Writes the values of every fill kind, not just the active one, so the settings of the inactive
// kinds return to their stored state as well.
void PathFillHistoryProc::CopyInto(PathObject& path) const
{
    path.fillKind = fillKind;
    path.fillArea = fillArea;
    path.fillSeed = fillSeed;
    path.fillColor = fillColor;
    path.SetFillBrush(brush);
    path.gradientType = gradientType;
    path.gradientStart = gradientStart;
    path.gradientEnd = gradientEnd;
    path.shapeOffset = shapeOffset;
    path.shapeScale = shapeScale;
    path.startOpacity = startOpacity;
    path.backColor = backColor;
    path.endOpacity = endOpacity;
    path.reverse = reverse;
}

bool PathFillHistoryProc::IsMeaningful()
{
    return layerIndex >= 0 && subLayerIndex >= 0;
}

bool PathFillHistoryProc::Apply(void* context, int32_t)
{
    // A record without document fails here, while the other records above answer true in that
    // case.
    if (!IsMeaningful() || !owner) return false;
    DocumentWindow& d = *owner;
    // The path is looked up by its indexes on each replay instead of being kept as a pointer, so
    // the record works on whichever object is at that place now.
    PathObject* path = PathLayerIndex(layerIndex, subLayerIndex, -1).GetPathObject(d.layers, true);
    if (!path) return false;
    // Has to precede RenderPath, so that the path is drawn with the restored fill.
    CopyInto(*path);
    if (render) {
        const int32_t result = d.RenderPath(layerIndex, subLayerIndex, false, nullptr, context != nullptr);
        if (result > 0) {
            if (context) d.shell->ShowErrorMessage(result);
            return false;
        }
        // Only a result of exactly 0 adds the rendered rectangle to the dirty area. A negative
        // result is no failure but adds nothing, and without a context there is nowhere to collect
        // it.
        if (context && result == 0) AddDirtyArea(ContextOf(context), d.lastPathRenderRect);
    }
    // The selection is restored only when a valid one was stored; otherwise the replay changes the
    // fill and leaves the current selection as it is.
    if (status.LayerIndex::IsValid()) {
        const PathObject* was = d.currentPathObject;
        d.SelectSubLayer(status.layer, status.subLayer, false, true, true, false, true);
        d.pathSelection = status;
        d.ShowMarksOfChangedPath(was);
    }
    return true;
}
