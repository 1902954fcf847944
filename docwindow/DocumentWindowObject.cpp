// DocumentWindow: the document object (construction and destruction, the
// window's creation and closing, title and modified state, the main
// window's broadcast, the timer tick and activation).
#include "docwindow/DocumentWindow.h"

#include <string.h>

#include <new>

#include "core/text/TQStringUtil.h"
#include "document/LayerObject.h"
#include "docwindow/DocumentExLayerSite.h"
#include "docwindow/geometry/ViewMapping.h"
#include "raster/surface/TQWin32DIB.h"
#include "win32/TQWin32Ime.h"

TransformState::TransformState()
    : handleState(0), targetKind(0), requestedKind(0), snapCorner(-1), snapOffsetX(0), snapOffsetY(0),
      forceCommit(0), pathContent(0), rasterContent(0), liftedBlock(nullptr), pendingStep(nullptr),
      dragStartHasPivot(0), previewPending(0), pointCount(0), closedFillCount(0), layerGroup(0), subLayerGroup(0),
      hasPivot(0), pivotChanged(0), pivotMarkerShown(0), pivotApplies(0), nudgeKeyHeld(0), nudgeTick(0),
      quadUsable(0), quadClass(0)
{
    memset(edgeDrawn, 0, sizeof(edgeDrawn));
    memset(cornerState, 0, sizeof(cornerState));
    memset(viewCorners, 0, sizeof(viewCorners));
    memset(edgeValid, 0, sizeof(edgeValid));
    memset(edgeLines, 0, sizeof(edgeLines));
}

DocumentToolState::~DocumentToolState() {}

void DocumentToolState::OnCanvasChanged(DocumentWindow&) {}

void DocumentToolState::OnClear(DocumentWindow&) {}

namespace {

void InitScroll(SCROLLINFO& info)
{
    memset(&info, 0, sizeof(info));
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    info.nMin = 0;
    info.nMax = 2;
    info.nPage = 2;
    info.nPos = 0;
}

} // namespace

DocumentWindow::DocumentWindow(HINSTANCE instance, ShellServices* shellServices)
    : TQWin32DIBWindow(instance),
      toolSink(nullptr),
      shell(shellServices ? shellServices : GetShellServices()),
      activationTick(0),
      width(0),
      height(0),
      canvasColor(0x00FFFFFFu),
      currentLayer(-1),
      modified(false),
      unsavedNew(false),
      formatId(-1),
      background(false),
      detached(false),
      ownGrid(false),
      gridOn(false),
      gridWidth(16),
      gridHeight(16),
      gridColor(0x3FFF0000u),
      imageBuffer(nullptr),
      compositeBuffer(nullptr),
      workBuffer(nullptr),
      scratchBuffer(nullptr),
      selectionMask(nullptr),
      maskLength(0),
      canvasDib(nullptr),
      viewHalfWidth(0.0),
      viewHalfHeight(0.0),
      viewNegHalfHeight(0.0),
      viewInverseWidth(1.0),
      viewInverseHeight(1.0),
      saveUnder(nullptr),
      selectionCount(0),
      outlinePhase(0),
      outlineDrawn(false),
      lassoPoints(nullptr),
      toolInProgress(kToolIdle),
      dragKind(kDragNone),
      dragFromDoubleClick(false),
      dragMoveCount(0),
      selectionMovePending(0),
      selectionMoveTool(-1),
      dragLayer(-1),
      dragSubLayer(-1),
      recompositeAfterStroke(false),
      zoomStep(kDefaultZoomStep),
      zoomPercent(100),
      zoomedWidth(0),
      zoomedHeight(0),
      layerToolState(-1),
      layerToolProcess(nullptr),
      lastEditTick(0),
      pendingImageStep(nullptr),
      pendingLayerStep(nullptr),
      pendingResult(nullptr),
      pendingTextHistory(nullptr),
      returnTool(-1),
      textEditor(nullptr),
      currentPathObject(nullptr),
      pathDragMode(-1),
      shownDragMode(-1),
      selectionOverlaySubLayer(-1),
      newestPathSeed(0),
      pathBrushTip(nullptr),
      pathBrushErases(false),
      pathBrushSizePressure(true),
      pathBrushDensityPressure(true),
      pathTools(nullptr),
      renderTools(nullptr),
      strokeWorker(nullptr),
      viewLockHeld(false),
      interfaceThread(GetCurrentThreadId()),
      strokeHost(*this),
      pathTips(*this)
{
    memset(&seedColor, 0, sizeof(seedColor));
    handScrollStart[0] = handScrollStart[1] = 0;
    viewCentre[0] = viewCentre[1] = 0;
    InitScroll(horzScroll);
    InitScroll(vertScroll);
    canvasRect = VMRect(0, 0, 0, 0);
    visibleRange = VMRect(0, 0, 0, 0);
    visibleArea = VMRect(0, 0, 0, 0);
    stroke.host = &strokeHost;
    // A document window's client area is never smaller than 128 x 128.
    minWidth = 128;
    minHeight = 128;
    history.maximum = shell->GetUndoLimit();
    if (history.maximum < 1) history.maximum = 1;
    history.Trim(false, false);
}

DocumentWindow::~DocumentWindow()
{
    // A drag still running (the window went while a button or the pen was
    // down) ends first: the stroke worker lets go of this document.
    AbandonDrag();
    ClearDocument();
    delete textEditor;
    textEditor = nullptr;
    delete pathTools;
    pathTools = nullptr;
    delete renderTools;
    renderTools = nullptr;
    delete saveUnder;
    saveUnder = nullptr;
    // After ClearDocument: ending an extended layer's tool goes through
    // the site.
    delete exLayerSite;
    exLayerSite = nullptr;
}

bool DocumentWindow::PostCreate(TQWin32WindowCreateInfo* info)
{
    // The standard window's registration, then the frame buffers: a window
    // without them is not created.
    if (!TQWin32DIBWindow::PostCreate(info)) return false;
    // The in-place text editor draws into the canvas DIB (none until the
    // document has its canvas; the canvas bundle sets it again). It starts
    // without focus and without text.
    delete textEditor;
    textEditor = new (std::nothrow) TQWin32Ime(this, canvasDib, 0, 0);
    if (textEditor) {
        if (textEditor->active) textEditor->OnKillFocus();
        textEditor->ownData.Clear();
    }
    return true;
}

bool DocumentWindow::QueryDestroy()
{
    // A drag still running (the stroke worker may be drawing into this
    // document's buffers) is cancelled first; one that will not end keeps
    // the window open.
    if (toolInProgress != kToolIdle) {
        TabletStatus event = lastEvent;
        SendCancelTool(event);
        if (toolInProgress != kToolIdle) return false;
    }
    // Lifted pixels are an unsaved change: the question comes before
    // anything is merged, so that cancelling leaves the region floating (a
    // save finishes the edits itself).
    bool asked = false;
    bool mayClose = true;
    if (modified || IsTransformFloating()) {
        asked = true;
        mayClose = shell->QuerySaveDocument(this);
    }
    if (mayClose) {
        // A commit that failed keeps the floating pixels only in the
        // pending step: the question is asked as for a modified document
        // (and ending a text edit may have made the document modified).
        const bool finished = FinishPendingEdits();
        if (!asked && (modified || !finished)) mayClose = shell->QuerySaveDocument(this);
    }
    if (!mayClose) {
        UpdateToolMode(-1);
        return false;
    }
    shell->SetOpenMaximized(handle && IsZoomed(handle));
    return TQWin32DIBWindow::QueryDestroy();
}

void DocumentWindow::OnPostDestroy()
{
    delete textEditor;
    textEditor = nullptr;
    if (saveUnder) saveUnder->Destroy();
    delete saveUnder;
    saveUnder = nullptr;
    if (frameBuffer) frameBuffer->Destroy();
    delete frameBuffer;
    frameBuffer = nullptr;
    TQWin32DIBWindow::OnPostDestroy();
}

void DocumentWindow::HandleBroadcast(int32_t type, int32_t arg)
{
    switch (type) {
    case kBroadcastRedraw:
        // The stroke worker composites this document now: redrawn after
        // the stroke.
        if (strokeWorker) {
            recompositeAfterStroke = true;
            return;
        }
        RefreshCanvas(nullptr, false, false);
        return;
    case kBroadcastUndoLimit: {
        const int32_t limit = shell->GetUndoLimit();
        history.maximum = limit < 1 ? 1 : limit;
        history.Trim(false, false);
        if (shell->GetActiveDocument() == this) UpdateHistoryMenu();
        return;
    }
    case kBroadcastDropOldestStep:
        // A done step from the oldest end, or an undone one from the newest:
        // the next redo never replays a step on a state it was not made on.
        history.DropOldestStep();
        return;
    case kBroadcastPageOut: {
        // The worker pages this document's layers itself during its stroke.
        if (strokeWorker || layers.GetCount() == 0) return;
        if (!CreateWorkFolder()) return;
        const bool activeDocument = shell->GetActiveDocument() == this;
        for (int32_t i = 0; i < layers.GetCount(); ++i) {
            if (activeDocument && i == currentLayer && arg <= 1) continue;
            LayerObject* layer = layers[i];
            if (layer && !layer->PageOut(workFolder, arg > 0, arg >= 0)) return;
        }
        return;
    }
    default:
        return;
    }
}

void DocumentWindow::SetFilePath(const char* path)
{
    filePath = TQString(path ? path : "");
    unsavedNew = false;
    modified = false;
    if (filePath.length > 0) title = GetPathFileName(filePath);
    UpdateTitle();
    history.MarkSaved();
    shell->EnableCommand(kCommandSave, modified || unsavedNew);
}

void DocumentWindow::UpdateTitle()
{
    if (filePath.length > 0) title = GetPathFileName(filePath);
    if (!handle) return;
    TQString text = modified ? TQString::ConcatText(title, "*") : TQString::ConcatText(title, "");
    SetWindowTextA(handle, text.NullTerminate() && text.data ? text.data : "");
}

void DocumentWindow::TimerTick()
{
    // The animated selection outline: one phase on, redrawn over the part
    // of the selection in view (the pixels stay, only the outline moves).
    if (toolInProgress == kToolIdle && selectionCount > 0) {
        outlinePhase = (outlinePhase + 1) & 7;
        if (!IsTransformShown()) {
            const VMRect area = OutlineRedrawArea(selectionBounds, visibleRange, zoomPercent);
            if (!area.IsEmpty()) RenderView(nullptr, area, true, false, false, false, true);
        }
    }
    // The held arrow key's nudge, then a preview the transform deferred.
    NudgeTransform(true);
    if (transform.previewPending) {
        transform.previewPending = 0;
        ApplyTransform(false);
    }
}

namespace {

// Whether a tool shows the brush outline on the current layer.
bool ToolShowsBrushCursor(DocumentWindow& document, int32_t tool)
{
    if (tool < kToolBrush || tool > kToolFilterLast) return false;
    const int32_t current = document.currentLayer;
    if (current < 0 || current >= document.layers.GetCount()) return true;
    LayerObject* layer = document.layers[current];
    return !layer || !layer->IsExtended(false);
}

} // namespace

void DocumentWindow::OnDocumentActivate(bool activate, HWND other, bool keepTool)
{
    if (!activate) {
        if (textEditor && textEditor->active) textEditor->OnKillFocus();
        HideBrushCursor();
        return;
    }
    // A click that merely switches documents, or comes back from one of the
    // program's own windows (a tool window: a colour picked, a tool chosen),
    // is taken at once; one that activates the program from outside waits
    // 200 ms.
    const uint32_t now = GetTickCount();
    const bool fromInside = shell->IsDocumentWindow(other) ||
                            (other && GetWindowThreadProcessId(other, nullptr) == GetCurrentThreadId());
    activationTick = fromInside ? now - 200 : now;

    shell->EnableCommand(kCommandSave, modified || unsavedNew);
    UpdateHistoryMenu();
    const bool copyable = CanCopy();
    shell->EnableCommand(kCommandCut, copyable);
    shell->EnableCommand(kCommandCopy, copyable);
    shell->EnableCommand(kCommandPaste, CanPaste());
    shell->UpdateViewToolButtons();
    shell->ShowPointerStatus(nullptr, nullptr);
    shell->ShowZoomStatus(zoomPercent);
    UpdateSizeStatus(nullptr);
    shell->ShowDocumentInPanels(this);

    const int32_t tool = shell->GetCurrentTool();
    if (!keepTool) {
        UpdateToolMode(tool);
    } else if (!ToolShowsBrushCursor(*this, tool)) {
        HideBrushCursor();
    }
    // A text being edited takes the keys again.
    if (tool == kToolText && textEditor && pendingTextHistory && !textEditor->active) textEditor->OnSetFocus();
}

bool DocumentWindow::IsTransformShown() const
{
    return transform.handleState != 0;
}

bool DocumentWindow::IsTransformFloating() const
{
    return transform.liftedBlock != nullptr || transform.pointCount > 0;
}
