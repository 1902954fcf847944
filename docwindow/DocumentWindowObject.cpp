// DocumentWindow: the document object (construction and destruction, the
// window's creation and closing, title and modified state, broadcast,
// timer and activation).
//
// Incomplete: the constructor, the destructor, SetFilePath, UpdateTitle and
// the transform predicates are complete; creation and closing do only what
// the frame-buffer window needs (the text editor, the close question and
// the tool mode are missing); HandleBroadcast, TimerTick and
// OnDocumentActivate do nothing yet.
#include "docwindow/DocumentWindow.h"

#include <string.h>

#include "core/text/TQStringUtil.h"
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
      missingTexture(false),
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
      pathTools(nullptr),
      renderTools(nullptr),
      strokeWorker(nullptr),
      viewLockHeld(false),
      interfaceThread(GetCurrentThreadId()),
      strokeHost(*this)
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
}

bool DocumentWindow::PostCreate(TQWin32WindowCreateInfo* info)
{
    return TQWin32DIBWindow::PostCreate(info);
}

bool DocumentWindow::QueryDestroy()
{
    return TQWin32DIBWindow::QueryDestroy();
}

void DocumentWindow::OnPostDestroy()
{
    delete textEditor;
    textEditor = nullptr;
    delete saveUnder;
    saveUnder = nullptr;
    delete frameBuffer;
    frameBuffer = nullptr;
    TQWin32DIBWindow::OnPostDestroy();
}

void DocumentWindow::HandleBroadcast(int32_t, int32_t) {}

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

void DocumentWindow::TimerTick() {}

void DocumentWindow::OnDocumentActivate(bool, HWND, bool) {}

bool DocumentWindow::IsTransformShown() const
{
    return transform.handleState != 0;
}

bool DocumentWindow::IsTransformFloating() const
{
    return transform.liftedBlock != nullptr || transform.pointCount > 0;
}
