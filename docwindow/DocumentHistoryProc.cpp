// The document's snapshot and replay undo records.
#include "docwindow/DocumentHistoryProc.h"

#include <string.h>

#include "core/TQMainHeap.h"
#include "document/ImageBuffer.h"
#include "document/LayerObject.h"
#include "render3d/ExLayerDocument.h"
#include "render3d/LayerObjectEx.h"

namespace {

// The block must come from the main heap, because it goes back there and not through delete. Null
// is accepted, so a record that was given no block needs no test of its own.
void FreeBlock(void* block)
{
    if (block) GetMainHeap()->Free(block);
}

// The shell's message for a replay's error; true when the replay succeeded
// (-1, nothing to do, counts as success).
bool ReplaySucceeded(DocumentWindow* document, int32_t result)
{
    // Only a result above 0 is an error code: 16 would be shown and give false, while 0 and -1
    // pass without a message.
    if (result <= 0) return true;
    document->shell->ShowErrorMessage(result);
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// SetImageDocumentHistoryProc

SetImageDocumentHistoryProc::SetImageDocumentHistoryProc(DocumentWindow* document, int32_t layer, int32_t subLayer,
                                                         const VMRect& area, TQColor64* block, bool hide)
    : DocumentHistoryProc(document), layerIndex(layer), subLayerIndex(subLayer), rect(area), pixels(block),
      refreshPanel(1), hideOutline(hide ? 1 : 0)
{
}

SetImageDocumentHistoryProc::~SetImageDocumentHistoryProc()
{
    // Apply only lends the pixels to RestoreLayerPixels. The record keeps them, so it can be
    // applied again, and they are freed once, here.
    FreeBlock(pixels);
}

bool SetImageDocumentHistoryProc::Apply(void* context, int32_t)
{
    if (!owner) return true;
    HistoryApplyContext& c = ContextOf(context);
    // A refused restore returns before the context is touched, so no dirty area or outline flag is
    // reported for a change that was not made.
    if (!owner->RestoreLayerPixels(pixels, rect, layerIndex, subLayerIndex, refreshPanel != 0)) return false;
    // Right and bottom are exclusive: left 10 with right 11 is one pixel wide, left 10 with right
    // 10 is empty. An empty rectangle reports the whole canvas, (0, 0, 800, 600) for a document of
    // 800 by 600.
    const bool empty = rect.right <= rect.left || rect.bottom <= rect.top;
    AddDirtyArea(c, empty ? VMRect(0, 0, owner->width, owner->height) : rect);
    // Assigned, not combined with the old value, so when several records share a context the last
    // image record applied decides.
    c.hideOutline = hideOutline != 0;
    return true;
}

// ---------------------------------------------------------------------------
// SetLayerDocumentHistoryProc

SetLayerDocumentHistoryProc::SetLayerDocumentHistoryProc(DocumentWindow* document, int32_t index,
                                                         LayerObject* object)
    : DocumentHistoryProc(document), layerIndex(index), layer(object)
{
    // The record's own reference keeps the layer alive while the document no longer holds it. The
    // destructor gives it back under the same null test, so the two must stay paired.
    if (layer) layer->Acquire();
}

SetLayerDocumentHistoryProc::~SetLayerDocumentHistoryProc()
{
    if (layer) layer->Release();
}

bool SetLayerDocumentHistoryProc::Apply(void* context, int32_t)
{
    if (!owner) return true;
    HistoryApplyContext& c = ContextOf(context);
    if (!owner->ReplaceLayerObject(layer, layerIndex)) return false;
    // A replaced layer can differ anywhere, so a full recomposite is asked for instead of a dirty
    // rectangle. It is set only after the replacement succeeded.
    c.recompositeAll = true;
    return true;
}

// ---------------------------------------------------------------------------
// SetBufferDocumentHistoryProc

SetBufferDocumentHistoryProc::SetBufferDocumentHistoryProc(DocumentWindow* document, ImageBuffer* held)
    : DocumentHistoryProc(document), buffer(held)
{
    if (buffer) buffer->Acquire();
}

SetBufferDocumentHistoryProc::~SetBufferDocumentHistoryProc()
{
    if (buffer) buffer->Release();
}

bool SetBufferDocumentHistoryProc::Apply(void* context, int32_t)
{
    if (!owner) return true;
    // A missing buffer fails the record, unlike a missing document, which counts as success. The
    // test comes before the document's buffer is exchanged, so nothing has changed on failure.
    if (!buffer) return false;
    HistoryApplyContext& c = ContextOf(context);
    // The record keeps its own reference through this call and drops it only in its destructor, so
    // the buffer is still there for a later apply.
    owner->SetImageBuffer(buffer, true);
    c.recompositeAll = true;
    return true;
}

// ---------------------------------------------------------------------------
// RestoreSelectDocumentHistoryProc

RestoreSelectDocumentHistoryProc::RestoreSelectDocumentHistoryProc(DocumentWindow* document, bool clearFlag,
                                                                   const VMRect& area, uint8_t* bytes)
    : DocumentHistoryProc(document), clear(clearFlag), rect(area), mask(bytes)
{
}

RestoreSelectDocumentHistoryProc::~RestoreSelectDocumentHistoryProc()
{
    FreeBlock(mask);
}

bool RestoreSelectDocumentHistoryProc::IsMeaningful()
{
    // With the clear flag set the mask is not looked at. With neither flag nor mask there is
    // nothing to restore, and Apply fails before it touches the selection.
    return clear || mask != nullptr;
}

bool RestoreSelectDocumentHistoryProc::Apply(void* context, int32_t)
{
    if (!owner) return true;
    if (!IsMeaningful()) return false;
    HistoryApplyContext& c = ContextOf(context);
    // The outline areas of the selection before and after.
    VMRect area;
    // The old outline has to be collected before the mask changes, since afterwards the document
    // can only give the new one. The new outline is added to the same rectangle below, so both
    // places get redrawn.
    owner->GetSelectionRedrawRect(area);
    if (clear) {
        owner->ClearSelectionMask(true);
    } else {
        owner->SetSelectionMask(mask, rect, true);
    }
    owner->AddSelectionRedrawRect(area);
    c.dirtyRect.Union(area);
    c.fullRedraw = true;
    // Asked after the selection has been cleared or set, so the commands match the restored
    // selection. Cut and Copy share this one answer; Paste is asked for separately.
    const bool canCopy = owner->CanCopy();
    owner->shell->EnableCommand(kCommandCut, canCopy);
    owner->shell->EnableCommand(kCommandCopy, canCopy);
    owner->shell->EnableCommand(kCommandPaste, owner->CanPaste());
    return true;
}

// ---------------------------------------------------------------------------
// SetPivotDocumentHistoryProc

SetPivotDocumentHistoryProc::SetPivotDocumentHistoryProc(DocumentWindow* document, int32_t layer, int32_t subLayer,
                                                         int32_t set, float x, float y)
    : DocumentHistoryProc(document), layerIndex(layer), subLayerIndex(subLayer), pivotSet(set), pivotX(x), pivotY(y)
{
}

bool SetPivotDocumentHistoryProc::Apply(void*, int32_t)
{
    if (!owner) return true;
    // The layer is looked up only to see that it exists. This is the one way the record fails,
    // because the result of SetLayerPivot is not used.
    if (!owner->ResolveLayer(layerIndex, subLayerIndex)) return false;
    const float pivot[2] = {pivotX, pivotY};
    // 0 changed, -1 already so: both leave the pivot as recorded.
    owner->SetLayerPivot(layerIndex, subLayerIndex, pivotSet != 0, pivot, true, nullptr, false);
    return true;
}

// ---------------------------------------------------------------------------
// ExLayerDocumentHistoryProc

static_assert(ExLayerDocumentHistoryProc::kStateBytes == kExLayerValueBytes,
              "the record holds an extended layer's whole value record");

ExLayerDocumentHistoryProc::ExLayerDocumentHistoryProc(DocumentWindow* document, int32_t layer, int32_t k,
                                                       int32_t v, const void* bytes, void* block)
    : DocumentHistoryProc(document), layerIndex(layer), kind(k), value(v), data(block)
{
    // The source must hold at least the 128 bytes of state, as that many are copied whatever it
    // points to. Without a source the array is zeroed, so ApplyEdit is never handed uninitialised
    // bytes.
    if (bytes) {
        memcpy(state, bytes, sizeof(state));
    } else {
        memset(state, 0, sizeof(state));
    }
}

ExLayerDocumentHistoryProc::~ExLayerDocumentHistoryProc()
{
    FreeBlock(data);
}

bool ExLayerDocumentHistoryProc::Apply(void*, int32_t)
{
    // While a tool runs the record does nothing and still returns true, so the step it belongs to
    // is not stopped.
    if (!owner || owner->toolInProgress != kToolIdle) return true;
    // Done before the layer is looked up, so that the pointer used below reflects whatever
    // finishing the edits changed.
    owner->FinishPendingEdits();
    LayerObject* layer = owner->ResolveLayer(layerIndex, -1);
    // A layer that is gone or not an extended one is passed over as success; no message is shown
    // for it.
    if (!layer || !layer->IsExtended(true)) return true;
    LayerObjectEx* extended = dynamic_cast<LayerObjectEx*>(layer);
    // The layer refuses a state it cannot take (a set, record or snapshot
    // missing) and says so in the log; the user is told too. The history
    // moves on either way.
    if (extended && !extended->ApplyEdit(kind, value, state, data, true)) owner->shell->ShowErrorMessage(16);
    return true;
}

// ---------------------------------------------------------------------------
// DrawBrushDocumentHistoryProc

DrawBrushDocumentHistoryProc::DrawBrushDocumentHistoryProc(DocumentWindow* document, const TabletStatus& releaseEvent,
                                                           TQHeapArray<TabletStatus>* recorded)
    : DocumentHistoryProc(document), dragLayer(-1), dragSubLayer(-1), strokeSeed(0), eraseMode(false),
      sizePressure(false), densityPressure(false), drawColor(0), backColor(0), tool(kToolIdle),
      release(releaseEvent), points(recorded), filterStrength(100), useMergedImage(false), replayTarget(nullptr)
{
    // Without a document the record keeps the initial values above, with the tool idle, and Apply
    // returns at once.
    if (!document) return;
    const DocumentWindow& d = *document;
    dragLayer = d.dragLayer;
    dragSubLayer = d.dragSubLayer;
    strokeSeed = d.stroke.strokeSeed;
    brush = d.strokeBrush;
    eraseMode = d.stroke.eraseMode;
    sizePressure = d.stroke.sizePressure;
    densityPressure = d.stroke.densityPressure;
    drawColor = d.stroke.drawColor;
    backColor = d.stroke.backColor;
    // The record must be made while the tool is still in progress. Once the document has gone back
    // to idle, idle is what would be stored and replayed.
    tool = d.toolInProgress;
    dragStart = d.dragStart;
    shape = d.shapeOptions;
    lastLine = d.lastLine;
    filterStrength = d.stroke.filterStrength;
    useMergedImage = d.stroke.useMergedImage;
    gradient = d.gradientOptions;
    fill = d.fillOptions;
    selection = d.selectionOptions;
}

DrawBrushDocumentHistoryProc::~DrawBrushDocumentHistoryProc()
{
    // The events were taken over by the constructor. For tools without a point queue the pointer
    // is null and delete does nothing.
    delete points;
}

bool DrawBrushDocumentHistoryProc::Apply(void* context, int32_t)
{
    if (!owner) return true;
    HistoryApplyContext& c = ContextOf(context);
    DocumentWindow& d = *owner;
    ShellServices& shell = *d.shell;

    // The commit functions called below are members of the document and work on its fields, so the
    // recorded values are written there first.
    d.dragLayer = dragLayer;
    d.dragSubLayer = dragSubLayer;
    d.toolInProgress = tool;
    d.dragStart = dragStart;
    // Both the last and the previous event start at the press, so no movement left from an earlier
    // stroke enters the replay.
    d.lastEvent = dragStart;
    d.previousEvent = d.lastEvent;
    d.stroke.positionX = dragStart.x;
    d.stroke.positionY = dragStart.y;
    d.stroke.carry = 0.0;
    // The same seed goes to the stroke's seed, its running random value and the shell's generator.
    // All three must match the recording, or random variation in the stroke would come out
    // differently on replay.
    d.stroke.strokeSeed = strokeSeed;
    d.stroke.random = strokeSeed;
    shell.SetRandomState(strokeSeed);
    // Emptied here so that after the commit it covers only what this replay touched; the dirty
    // area at the end is taken from it.
    d.stroke.workArea = VMRect();

    BrushTip* tip = nullptr;
    if (c.replayTarget) {
        // The redraw: the current brush and colours.
        tip = shell.GetBrush(brush);
        replayTarget = c.replayTarget;
        uint32_t active = 0, other = 0;
        shell.GetColors(active, other);
        // The top byte is masked off, so 0xFF336699 becomes 0x00336699. The colours are written
        // into the record itself, so a later apply without a replay target draws with them too.
        drawColor = active & 0x00FFFFFFu;
        backColor = other & 0x00FFFFFFu;
    } else {
        tip = shell.GetTipForBrush(brush);
    }
    // Without a brush settings window the stroke keeps the tip it has.
    if (tip) d.stroke.strokeTip.CopyFrom(*tip);
    d.strokeBrush = brush;

    d.stroke.eraseMode = eraseMode;
    d.stroke.sizePressure = sizePressure;
    d.stroke.densityPressure = densityPressure;
    // Has to follow the brush and colour choice above, which may just have replaced the record's
    // colours.
    d.stroke.drawColor = drawColor;
    d.stroke.backColor = backColor;
    d.stroke.tool = tool;
    d.lastLine = lastLine;
    d.stroke.useMergedImage = useMergedImage;
    // Options are put back only for the tools that use them, so replaying a brush stroke leaves
    // the document's shape, filter, fill and gradient settings alone.
    if (tool >= kToolRectangle && tool <= kToolFilledEllipse) d.shapeOptions = shape;
    if (tool >= kToolFilterFirst && tool <= kToolFilterLast) d.stroke.filterStrength = filterStrength;
    if (tool == kToolBucket) d.fillOptions = fill;
    if (tool == kToolGradient) d.gradientOptions = gradient;
    // Must come after shapeOptions is restored, as that assignment would overwrite the tip. The
    // outline is therefore drawn with the tip the shell has now, not the recorded one.
    if (tool == kToolFilledRectangle || tool == kToolFilledPolygon || tool == kToolFilledEllipse)
        d.shapeOptions.outlineTip = shell.GetOutlineTip();

    int32_t result = 0;
    // The brush and tools 8 to 11 replay their whole event queue; the others need only the
    // release, with the press already stored in the document. A tool not listed leaves the result
    // at 0, which counts as success.
    switch (tool) {
    case kToolBrush:
    case 8:
    case 9:
    case 10:
    case 11:
        result = d.ReplayStroke(points, replayTarget);
        break;
    case kToolLine:
        result = d.DrawLine(release, true, replayTarget);
        break;
    case kToolRectangle:
        result = d.DrawRectangle(release, true, replayTarget);
        break;
    case kToolFilledRectangle:
        result = d.FillRectangle(release, true, replayTarget);
        break;
    case kToolPolygon:
        result = d.DrawPolygon(release, true, replayTarget);
        break;
    case kToolFilledPolygon:
        result = d.FillPolygon(release, true, replayTarget);
        break;
    case kToolEllipse:
        result = d.DrawEllipse(release, true, replayTarget);
        break;
    case kToolFilledEllipse:
        result = d.FillEllipse(release, true, replayTarget);
        break;
    case kToolBucket:
        result = d.BucketFill(release, true, replayTarget);
        break;
    case kToolGradient:
        result = d.DrawGradient(release, true, replayTarget);
        break;
    default:
        break;
    }
    // Back to idle before an error message can appear, and so that an extended-layer record
    // applied afterwards is not skipped because of a running tool.
    d.toolInProgress = kToolIdle;
    // The target belongs to the caller of this apply. Clearing it keeps the next apply from
    // drawing into a target that may be gone.
    replayTarget = nullptr;
    // The commit drew into the layer and redrew the view itself; what it
    // touched is the stroke's work area.
    if (result <= 0 && !d.stroke.workArea.IsEmpty()) AddDirtyArea(c, d.stroke.workArea);
    return ReplaySucceeded(owner, result);
}

// ---------------------------------------------------------------------------
// SelectDocumentHistoryProc

SelectDocumentHistoryProc::SelectDocumentHistoryProc(DocumentWindow* document, const TabletStatus& releaseEvent,
                                                     TQHeapArray<POINT>* trail)
    : DocumentHistoryProc(document), dragLayer(-1), dragSubLayer(-1), tool(kToolIdle), release(releaseEvent),
      lasso(trail)
{
    if (!document) return;
    dragLayer = document->dragLayer;
    dragSubLayer = document->dragSubLayer;
    tool = document->toolInProgress;
    dragStart = document->dragStart;
    options = document->selectionOptions;
}

SelectDocumentHistoryProc::~SelectDocumentHistoryProc()
{
    delete lasso;
}

bool SelectDocumentHistoryProc::IsMeaningful()
{
    // Only the lasso needs a trail: it is refused with a null or empty one, while the rectangle
    // and the magic wand pass with null.
    return !(tool == kToolLasso && (!lasso || lasso->GetCount() == 0));
}

bool SelectDocumentHistoryProc::Apply(void*, int32_t)
{
    if (!owner) return true;
    // Tested before any document field is written, so a refused lasso leaves the drag state and
    // options as they were.
    if (!IsMeaningful()) return false;
    DocumentWindow& d = *owner;
    d.dragLayer = dragLayer;
    d.dragSubLayer = dragSubLayer;
    d.toolInProgress = tool;
    d.dragStart = dragStart;
    // Unlike a drawing replay, which starts from the press, the pointer state is placed at the
    // release, because only the release step is run again.
    d.lastEvent = release;
    d.previousEvent = release;
    d.stroke.positionX = release.x;
    d.stroke.positionY = release.y;
    d.selectionOptions = options;
    int32_t result = 0;
    switch (tool) {
    case kToolSelectRectangle: {
        // Whether the release was snapped comes with the record, not from
        // the option of the present press.
        const bool option = d.gridSnapOption;
        // Borrowed for this one call. With the user's snap on and releaseSnapped false,
        // SelectRectangle sees the option off, and the next line but one turns it on again.
        d.gridSnapOption = releaseSnapped;
        result = d.SelectRectangle(release, true);
        d.gridSnapOption = option;
        break;
    }
    case kToolLasso:
        result = d.SelectLasso(release, lasso, true);
        break;
    case kToolMagicWand:
        result = d.SelectMagicWand(dragLayer, dragSubLayer, release, true);
        break;
    default:
        break;
    }
    // Reset before the result is examined, so the document is idle on failure as well as on
    // success.
    d.toolInProgress = kToolIdle;
    return ReplaySucceeded(owner, result);
}
