// DocumentWindow: tool dispatch. Every pointer drag on the document runs
// through BeginTool (press), DragTool (each move), EndTool (release) and
// CancelTool (the right button during a mouse drag); they dispatch on the
// tool id (the tool-option bar's tools 0..20, the path tools' drag states
// 21..37, an extended layer's own tool 38). Brush strokes go through the
// stroke worker; shapes are previewed with XOR rubber bands and committed
// on release; selections and transforms are handed to their own code.
// UpdateToolMode switches the tool-option bar between its modes.
//
// The stroke worker is shared by every document: a brush press claims it
// only once everything else about the press is settled (a raster target,
// the tip, the point queue), and every way out of the press or the drag
// gives it back. The point queue has one owner at a time: the document
// from the press, the stroke's undo record from the moment its step is
// kept; whatever the document still holds at the end is deleted once.
//
// The extended layers' own tool (38) hands the press, the moves, the
// release and the cancel to the current extended layer
// (DocumentWindowExLayers.cpp).
//
// The fill-region state (29) fills the region at the release's point with
// the bar's fill settings (FillPathRegionAtClick, DocumentWindowPathFill.cpp).
#include "docwindow/DocumentWindow.h"

#include <new>

#include "core/TQMainHeap.h"
#include "docwindow/DocumentHistoryProc.h"
#include "docwindow/pixels/ShapeGeometry.h"
#include "document/LayerObject.h"
#include "document/ProcessThread.h"
#include "document/StrokeRenderer.h"
#include "raster/geometry/TQDragGeometry.h"
#include "raster/surface/TQWin32DIB.h"
#include "render3d/LayerObjectEx.h"

namespace {

// The rubber-band figures.
enum : int32_t {
    kFigureLine = 1,
    kFigureRectangle = 2,
    kFigurePolygon = 3,
    kFigureEllipse = 4,
};

// XOR drawing of the rubber bands: 128 added to R, G and B (mod 256).
const int32_t kBandShift = 128;

// The message a document sends the tool-option bar's window to enable or
// disable one of its tool buttons (wParam the button id, lParam the
// state).
const UINT kEnableCommandMessage = WM_USER + 1;
const int32_t kFirstToolButton = 500;
const int32_t kLastToolButton = 519;

bool IsBrushTool(int32_t tool)
{
    return tool == kToolBrush || (tool >= kToolFilterFirst && tool <= kToolFilterLast);
}

// Tools that get the common stroke set-up and need a raster target.
bool IsDrawingTool(int32_t tool)
{
    return (tool >= kToolBrush && tool <= kToolGradient) || (tool >= 21 && tool <= 28) || tool == 30 || tool == 32;
}

// Tools whose shape options honour from-centre.
bool HasCentreOption(int32_t tool)
{
    return (tool >= kToolRectangle && tool <= kToolFilledEllipse) || (tool >= 23 && tool <= 28);
}

// Tool buttons of the tool-option bar in path mode: the filter brushes
// (508-511), the text tool (514) and the magic wand (517) are off.
bool ToolButtonEnabled(int32_t mode, int32_t id)
{
    if (mode == 0) return true;
    if (mode != 1) return false;
    return !((id >= 508 && id <= 511) || id == 514 || id == 517);
}

void Widen(VMRect& target, const VMRect& r)
{
    if (r.right <= r.left || r.bottom <= r.top) return;
    if (target.right <= target.left || target.bottom <= target.top) {
        target = r;
        return;
    }
    if (r.left < target.left) target.left = r.left;
    if (r.top < target.top) target.top = r.top;
    if (r.right > target.right) target.right = r.right;
    if (r.bottom > target.bottom) target.bottom = r.bottom;
}

RECT ToRect(const VMRect& r)
{
    RECT out;
    out.left = r.left;
    out.top = r.top;
    out.right = r.right;
    out.bottom = r.bottom;
    return out;
}

} // namespace

// ---------------------------------------------------------------------------
// The press

void DocumentWindow::TakeToolOptions(int32_t tool)
{
    ToolBarOptions options;
    shell->GetToolOptions(tool, shell->GetToolBarMode(), options);
    gridSnapOption = options.gridSnap;
    pathCloseOption = options.pathClose;
    pathSnapOption = options.pathSnap;
    pathSelectDrawnOption = options.selectDrawnPath;
    pathFillKindOption = options.pathFillKind;
    pathFillAreaOption = options.pathFillArea;
    if (HasCentreOption(tool)) shapeOptions.fromCentre = options.fromCentre;
    if (tool == kToolFilledRectangle || tool == kToolFilledPolygon || tool == kToolFilledEllipse) {
        shapeOptions.outlineOn = options.outlineOn;
        shapeOptions.outlineOffsetPercent = options.outlineOffsetPercent;
        shapeOptions.smoothEdge = options.smoothEdge;
        shapeOptions.outlineTip = shell->GetOutlineTip();
    }
    if (tool == kToolPolygon || tool == kToolFilledPolygon || tool == 25 || tool == 26) {
        shapeOptions.polygonCorners = options.polygonCorners >= 3 ? options.polygonCorners : 3;
    }
    if (tool >= kToolFilterFirst && tool <= kToolFilterLast) {
        stroke.filterStrength = options.filterStrength;
        stroke.useMergedImage = options.useMergedImage;
    } else {
        stroke.useMergedImage = false;
    }
    if (tool == kToolBucket) {
        fillOptions.antialias = options.antialias;
        fillOptions.blur = options.blur;
        fillOptions.nonContiguous = options.nonContiguous;
        fillOptions.useMergedImage = options.useMergedImage;
        fillOptions.tolerance = options.tolerance;
    }
    if (tool == kToolGradient || tool == 30 || tool == 32) {
        gradientOptions.kind = options.gradientKind;
        gradientOptions.opacityA = options.gradientOpacityA;
        gradientOptions.useBackColor = options.gradientUseBackColor;
        gradientOptions.opacityB = options.gradientOpacityB;
        gradientOptions.reverse = options.gradientReverse;
    }
    if (tool == kToolSelectRectangle || tool == kToolLasso || tool == kToolMagicWand) {
        selectionOptions.feather = options.blur;
        if (tool != kToolSelectRectangle) selectionOptions.smoothEdges = options.antialias;
        if (tool == kToolMagicWand) {
            selectionOptions.nonContiguous = options.nonContiguous;
            selectionOptions.allLayers = options.useMergedImage;
            selectionOptions.tolerance = options.tolerance;
        }
    }
    if (tool == 34) shapeOptions.fromCentre = false;
}

bool DocumentWindow::SetUpStroke(const TabletStatus& event, int32_t tool, int32_t kind, LayerObject* target)
{
    BindStrokeState();
    BeginStroke(stroke, event, shell->TakeStrokeSeed());
    // The stroke works on its own copy of the palette's tip; without a
    // brush settings window, on a tip of the brush it keeps.
    BrushTip* paletteTip = shell->GetBrush(strokeBrush);
    bool tipMade = false;
    if (paletteTip) {
        tipMade = stroke.strokeTip.CopyFrom(*paletteTip);
    } else {
        BrushTip* own = strokeBrush.CreateTip();
        tipMade = own && stroke.strokeTip.CopyFrom(*own);
        delete own;
    }
    if (!tipMade) return false;
    const int32_t mode = shell->GetBrushMode();
    stroke.eraseMode = (mode == 2 || mode == 3) != event.penOtherEnd;
    if (kind == kDragPen) {
        bool size = true, density = true;
        shell->GetPressureOptions(size, density);
        stroke.sizePressure = size;
        stroke.densityPressure = density;
    } else {
        stroke.sizePressure = stroke.densityPressure = false;
    }
    uint32_t active = 0, other = 0;
    shell->GetColors(active, other);
    stroke.drawColor = active & 0x00FFFFFFu;
    stroke.backColor = other & 0x00FFFFFFu;
    stroke.tool = tool;
    stroke.filter = tool >= kToolFilterFirst && tool <= kToolFilterLast ? this : nullptr;
    dragSubLayer = target ? target->GetCurrentSubLayer() : -1;
    return true;
}

void DocumentWindow::BeginTool(TabletStatus& event, int32_t kind, int32_t tool, bool doubleClick)
{
    if (!workBuffer || toolInProgress != kToolIdle) return;

    // 1. The target: the current layer when it is a raster layer.
    LayerObject* current =
        currentLayer >= 0 && currentLayer < layers.GetCount() ? layers[currentLayer] : nullptr;
    LayerObject* target = current && current->IsRaster(false) ? current : nullptr;
    if (tool != kToolHandScroll && target && target->locked) return;
    dragSubLayer = target ? target->GetCurrentSubLayer() : -1;

    // 2. The tool: the bar's, or the path tools' drag state on a path layer.
    if (tool < 0) {
        tool = shell->GetCurrentTool();
        if (IsPathLayerActive(true)) {
            tool = BeginPathTool(event, kind, tool);
            if (tool < 0) return;
        } else if (current && current->IsExtended(false)) {
            // The extended layer's own tool: the layer takes the press or
            // nothing starts.
            if (!BeginExLayerTool(event, kind, doubleClick)) return;
            tool = kToolExLayer;
        }
    }
    // 3. A double click starts nothing but the path drag states.
    if (doubleClick && tool <= kToolHandScroll) return;

    // 4. A press inside the selection may become a move of it.
    selectionMovePending = 0;
    if ((tool == kToolSelectRectangle || tool == kToolLasso || tool == kToolMagicWand) && !event.shift &&
        !event.alt && selectionCount > 0 && selectionMask && !IsPathLayerActive(false)) {
        const int32_t x = event.position.x, y = event.position.y;
        const VMRect& b = selectionBounds;
        if (x >= b.left && x <= b.right && y >= b.top && y <= b.bottom && x < width && y < height &&
            selectionMask[static_cast<size_t>(y) * width + x] != 0) {
            selectionMovePending = 1;
            selectionMoveTool = tool;
        }
    }

    // 5, 6. What each tool needs before it can start, then the options
    // and the common stroke set-up. Nothing that has to be given back is
    // taken before every check that can refuse the press has passed.
    if (IsDrawingTool(tool) && !target) return;
    if (IsBrushTool(tool)) {
        ProcessThread* worker = shell->GetStrokeWorker();
        if (!worker || worker->stroke) return;  // another document's stroke runs
    }
    switch (tool) {
    case kToolText: {
        // The text under the point (or a new one there): on the text being
        // edited the press moves the caret and a drag extends the
        // selection; on another text its editing starts and no drag does.
        if (!target || !textEditor || event.position.x < 0 || event.position.y < 0 ||
            event.position.x >= width || event.position.y >= height) {
            return;
        }
        int32_t sub = -1;
        TextImeData* text = PickTextLayerAt(event.position, sub);
        if (!text || !BeginTextEdit(text, sub, event.position)) return;
        break;
    }
    case kToolMagicWand:
        if (!target) return;
        break;
    case kToolTransform:
    case kToolTransformAlt: {
        const int32_t handleCode = HitTestTransform(event.windowPosition, event.alt);
        if (handleCode < 2 || !FloatSelection(true)) return;
        for (int32_t i = 0; i < 4; ++i) transform.dragStartCorners[i] = transform.corners[i];
        transform.dragStartBounds = transform.bounds;
        transform.handleState = handleCode;
        PickTransformSnapCorner(event);
        break;
    }
    case kToolHandScroll:
        if (static_cast<int32_t>(horzScroll.nPage) > horzScroll.nMax - horzScroll.nMin &&
            static_cast<int32_t>(vertScroll.nPage) > vertScroll.nMax - vertScroll.nMin) {
            return;
        }
        handScrollStart[0] = horzScroll.nPos;
        handScrollStart[1] = vertScroll.nPos;
        break;
    case 21:
    case 29:
    case 31:
    case 33:
    case 34:
    case 35:
        if (doubleClick) return;
        break;
    case 22:
        if (doubleClick) return;
        break;
    default:
        break;
    }
    TakeToolOptions(tool);
    if (IsDrawingTool(tool) && !SetUpStroke(event, tool, kind, target)) return;

    switch (tool) {
    case kToolLine:
    case 22:
        lineStart = event.position;
        break;
    case kToolGradient:
    case 30:
    case 32:
        lineStart = event.position;
        break;
    case kToolSelectRectangle:
        if (gridSnapOption) {
            VMPoint snapped;
            if (SnapPointToGrid(snapped, event.position)) {
                event.position = snapped;
                event.x = static_cast<float>(snapped.x + 0.5);
                event.y = static_cast<float>(snapped.y + 0.5);
                VMPoint window = event.windowPosition;
                CanvasToWindow(window, snapped);
                event.windowPosition = window;
                if (handle) {
                    POINT screen = {window.x, window.y};
                    ClientToScreen(handle, &screen);
                    SetCursorPos(screen.x, screen.y);
                }
            }
        }
        break;
    case kToolLasso: {
        delete lassoPoints;
        lassoPoints = new (std::nothrow) TQHeapArray<POINT>(GetMainHeap());
        const POINT first = {event.position.x, event.position.y};
        if (!lassoPoints || lassoPoints->Add(first) < 0) {
            delete lassoPoints;
            lassoPoints = nullptr;
            return;
        }
        break;
    }
    default:
        break;
    }

    // Near the memory limit the work folder is made here: the memory
    // guard makes none on the worker. A failure was shown and the stroke
    // still runs.
    if (IsBrushTool(tool)) PrepareStrokeMemory();

    // The point queue (brushes and the path strokes), then the worker.
    if (IsBrushTool(tool) || tool == 21 || tool == 35) {
        delete stroke.strokeQueue;
        stroke.strokeQueue = new (std::nothrow) TQHeapArray<TabletStatus>(GetMainHeap());
        stroke.queueConsumed = 0;
        stroke.strokeEnded = false;
        if (!stroke.strokeQueue || stroke.strokeQueue->Add(event) < 0) {
            delete stroke.strokeQueue;
            stroke.strokeQueue = nullptr;
            return;
        }
        if (IsBrushTool(tool) && !ClaimStrokeWorker()) {
            delete stroke.strokeQueue;
            stroke.strokeQueue = nullptr;
            return;
        }
    }
    if (tool == 21 && kind == kDragPen) ShowCursor(FALSE);

    // 7. The drag starts.
    if (tool != kToolLine) lastLine.exists = false;
    dragStart = event;
    previousEvent = lastEvent = event;
    dragLayer = currentLayer;
    rubberBandShown = false;
    if (handle) SetCapture(handle);
    dragKind = kind;
    toolInProgress = tool;
    dragFromDoubleClick = doubleClick;
    dragMoveCount = 0;
    if (brushCursor.diameter > 0) {
        --brushCursor.balance;
        ToggleBrushCursor(true, false, nullptr);
    }
}

// ---------------------------------------------------------------------------
// The moves

void DocumentWindow::DragTool(TabletStatus& event)
{
    if (toolInProgress == kToolIdle) return;
    ++dragMoveCount;
    if (selectionMovePending == 1 && dragMoveCount > 5) {
        // The press inside the selection becomes a move of it with the
        // transform tool.
        if (toolInProgress == kToolLasso) {
            delete lassoPoints;
            lassoPoints = nullptr;
        }
        shell->SetCurrentTool(kToolTransform, true);
        returnTool = selectionMoveTool;
        selectionMovePending = 0;
        if (!FloatSelection(true)) {
            shell->SetCurrentTool(returnTool, true);
            selectionMovePending = -1;
            return;
        }
        for (int32_t i = 0; i < 4; ++i) transform.dragStartCorners[i] = transform.corners[i];
        transform.dragStartBounds = transform.bounds;
        transform.handleState = 2;
        PickTransformSnapCorner(dragStart);
        toolInProgress = kToolTransform;
    }

    switch (toolInProgress) {
    case kToolBrush:
    case 8:
    case 9:
    case 10:
    case 11:
        // A point that cannot be queued is dropped.
        if (strokeWorker) strokeWorker->QueuePoint(event);
        break;
    case kToolLine:
    case kToolGradient:
        TrackLine(event, false, false);
        break;
    case kToolRectangle:
    case kToolFilledRectangle:
        TrackRectangle(event, false, true);
        break;
    case kToolPolygon:
    case kToolFilledPolygon:
        TrackPolygon(event, false, true);
        break;
    case kToolEllipse:
    case kToolFilledEllipse:
        TrackEllipse(event, false, true);
        break;
    case kToolText:
        DragTextSelection(event.position);
        break;
    case kToolSelectRectangle:
        if (selectionMovePending == 0) TrackRectangle(event, false, false);
        break;
    case kToolLasso:
        if (selectionMovePending == 0) TrackLasso(event, false);
        break;
    case kToolTransform:
    case kToolTransformAlt:
        // A move only moves the frame; the pixels follow on the timer's
        // next tick and at the release.
        DragTransform(event, false);
        break;
    case kToolHandScroll:
        ScrollByHand(event, false);
        break;
    case 21:
    case 35:
        TrackPathStroke(event, false, false);
        break;
    case 22:
    case 30:
    case 32:
        SnapToPath(event, event.shift, -1, true);
        TrackLine(event, false, false);
        break;
    case 23:
    case 24:
        SnapToPath(event, event.shift, -1, true);
        TrackRectangle(event, false, false);
        break;
    case 25:
    case 26:
        SnapToPath(event, event.shift, -1, true);
        TrackPolygon(event, false, false);
        break;
    case 27:
    case 28:
        SnapToPath(event, event.shift, -1, true);
        TrackEllipse(event, false, false);
        break;
    case 33:
        DragGradientLine(event, false, false);
        break;
    case 34:
        if (dragMoveCount > 5) TrackRectangle(event, false, false);
        break;
    case 36:
        if (!dragFromDoubleClick) DragPathPart(event, false, false);
        break;
    case 37:
        if (!dragFromDoubleClick && selectionMovePending == 0) DragPathSelection(event, false, false);
        break;
    case kToolExLayer:
        if (LayerObjectEx* layer = GetToolExLayer()) layer->OnPointerMove(event);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// The release

int32_t DocumentWindow::EndBrushStroke(const TabletStatus& event)
{
    // The end flag, then the wait for a running unit: from here on the
    // stroke state is this thread's again.
    if (strokeWorker) strokeWorker->EndStroke();
    ReleaseStrokeWorker();
    TQHeapArray<TabletStatus>* queue = stroke.strokeQueue;
    if (!queue) {
        stroke.strokeTip.ForgetCoverage();
        return 0;
    }
    // A release where the last move was, with another pressure, replaces
    // that point instead of adding a segment of length 0. A release that
    // cannot be queued ends at the last queued point.
    const int32_t queued = queue->GetCount();
    if (queued > 0) {
        TabletStatus& last = (*queue)[queued - 1];
        if (last.windowPosition.x == event.windowPosition.x && last.windowPosition.y == event.windowPosition.y &&
            last.pressure != event.pressure) {
            last = event;
        } else {
            queue->Add(event);
        }
    } else {
        queue->Add(event);
    }
    // The points the worker left, the last one final (a click leaves one
    // dab; the tip's coverage cache goes with the stroke).
    const int32_t count = queue->GetCount();
    int32_t from = stroke.queueConsumed;
    if (from < 0) from = 0;
    if (from > count) from = count;
    DrawStrokeEvents(stroke, queue->GetData() + from, count - from, true);
    const VMRect area = stroke.workArea;
    if (area.IsEmpty()) return 0;

    // The step: the replay of the stroke on its redo side. The record gets
    // the queue only once the commit has made the step one to keep.
    DrawBrushDocumentHistoryProc* record = new (std::nothrow) DrawBrushDocumentHistoryProc(this, event, nullptr);
    TQHistoryData* step = record ? new (std::nothrow) TQHistoryData(nullptr, record) : nullptr;
    if (!step) {
        delete record;
        return 2;
    }
    if (step->redoProcs.GetCount() == 0) {  // the step refused the record (and deleted it)
        delete step;
        return 2;
    }
    const int32_t result = CommitDrawing(area, stroke.eraseMode, dragLayer, step, true, true, true, true, nullptr,
                                         dragSubLayer, false, false);
    if (result != 0) {
        delete step;
        return result;
    }
    record->points = queue;
    stroke.strokeQueue = nullptr;
    RenderView(nullptr, area, true, true, false, false, true);
    PushHistory(step, true);
    return 0;
}

void DocumentWindow::EndDrag(int32_t result)
{
    if (dragKind == kDragPen) shell->ResetTabletOffset();
    if (handle && GetCapture() == handle) ReleaseCapture();
    // What the document still holds of the drag goes now, once.
    delete stroke.strokeQueue;
    stroke.strokeQueue = nullptr;
    delete lassoPoints;
    lassoPoints = nullptr;
    rubberBandShown = false;
    toolInProgress = kToolIdle;
    dragKind = kDragNone;
    // A redraw asked for while the worker composited this document comes
    // now that the stroke is over.
    if (recompositeAfterStroke && !strokeWorker) {
        recompositeAfterStroke = false;
        RefreshCanvas(nullptr, false, false);
    }
    if (brushCursor.diameter > 0) {
        ++brushCursor.balance;
        ToggleBrushCursor(true, false, nullptr);
    }
    if (result > 0) shell->ShowErrorMessage(result);
}

void DocumentWindow::AbandonDrag()
{
    if (strokeWorker) strokeWorker->EndStroke();
    ReleaseStrokeWorker();
    stroke.strokeTip.ForgetCoverage();
    if (toolInProgress == kToolIdle) return;
    if (handle && GetCapture() == handle) ReleaseCapture();
    delete stroke.strokeQueue;
    stroke.strokeQueue = nullptr;
    delete lassoPoints;
    lassoPoints = nullptr;
    rubberBandShown = false;
    toolInProgress = kToolIdle;
    dragKind = kDragNone;
}

void DocumentWindow::EndTool(TabletStatus& event)
{
    if (toolInProgress == kToolIdle) return;
    int32_t result = 0;
    const int32_t tool = toolInProgress;
    switch (tool) {
    case kToolBrush:
    case 8:
    case 9:
    case 10:
    case 11:
        result = EndBrushStroke(event);
        break;
    case kToolLine:
        TrackLine(event, true, false);
        result = DrawLine(event, false, nullptr);
        break;
    case kToolRectangle:
        TrackRectangle(event, true, true);
        result = DrawRectangle(event, false, nullptr);
        break;
    case kToolFilledRectangle:
        TrackRectangle(event, true, true);
        result = FillRectangle(event, false, nullptr);
        break;
    case kToolPolygon:
        TrackPolygon(event, true, true);
        result = DrawPolygon(event, false, nullptr);
        break;
    case kToolFilledPolygon:
        TrackPolygon(event, true, true);
        result = FillPolygon(event, false, nullptr);
        break;
    case kToolEllipse:
        TrackEllipse(event, true, true);
        result = DrawEllipse(event, false, nullptr);
        break;
    case kToolFilledEllipse:
        TrackEllipse(event, true, true);
        result = FillEllipse(event, false, nullptr);
        break;
    case kToolBucket:
        result = BucketFill(event, false, nullptr);
        break;
    case kToolGradient:
        TrackLine(event, true, false);
        result = DrawGradient(event, false, nullptr);
        break;
    case kToolText:
        DragTextSelection(event.position);
        break;
    case kToolSelectRectangle:
        TrackRectangle(event, true, false);
        result = SelectRectangle(event, false);
        break;
    case kToolLasso: {
        TrackLasso(event, true);
        // A kept step's record holds the trail from then on; otherwise
        // the drag's end deletes it.
        TQHeapArray<POINT>* trail = lassoPoints;
        result = SelectLasso(event, trail, false);
        if (result == 0) lassoPoints = nullptr;
        break;
    }
    case kToolMagicWand:
        result = SelectMagicWand(dragLayer, dragSubLayer, event, false);
        break;
    case kToolTransform:
    case kToolTransformAlt:
        DragTransform(event, true);
        transform.handleState = 1;
        break;
    case kToolHandScroll:
        ScrollByHand(event, true);
        break;
    case 21:
        TrackPathStroke(event, true, false);
        result = CreateFreePath(dragLayer, pathSnapOption != event.alt, event.shift, gridSnapOption);
        if (dragKind == kDragPen) ShowCursor(TRUE);
        break;
    case 22:
        TrackLine(event, true, false);
        result = CreateLinePath(event);
        break;
    case 23:
    case 24:
        TrackRectangle(event, true, false);
        result = CreateRectanglePath(event, tool == 24);
        break;
    case 25:
    case 26:
        TrackPolygon(event, true, false);
        result = CreatePolygonPath(event, tool == 26);
        break;
    case 27:
    case 28:
        TrackEllipse(event, true, false);
        result = CreateEllipsePath(event, tool == 28);
        break;
    case 29:
        result = FillPathRegionAtClick(event);
        break;
    case 30:
        TrackLine(event, true, false);
        result = CreateGradientPath(event);
        break;
    case 31:
        HidePathOverlays(false);
        result = ApplyFillToClickedPath(event);
        break;
    case 32:
        TrackLine(event, true, false);
        result = ApplyGradientToClickedPath(event);
        break;
    case 33:
        result = DragGradientLine(event, true, false);
        break;
    case 34:
        if (dragMoveCount > 5) {
            TrackRectangle(event, true, false);
            result = SelectPathPointsInRect(event);
        } else {
            result = SelectPathPointsAtClick(event);
        }
        break;
    case 35:
        TrackPathStroke(event, true, false);
        result = dragMoveCount < 6 ? SelectPathPointsAtClick(event) : SelectPathPointsInLasso(event);
        break;
    case 36:
        result = dragFromDoubleClick ? InsertPathPointAtClick(event) : DragPathPart(event, true, false);
        if (result == -1) {
            // A click: on the part picked before it deselects; the shape
            // edit ends either way.
            HidePathOverlays(false);
            if (pathPickRepeated) {
                pathSelection.part = kPathPartWhole;
                pathSelection.point = -1;
                pathPickRepeated = false;
            }
            pathDragMode = -1;
            ShowPathOverlay(false, -1);
        }
        break;
    case 37:
        result = dragFromDoubleClick ? SelectPathPointsAtClick(event) : DragPathSelection(event, true, false);
        break;
    case kToolExLayer:
        if (LayerObjectEx* layer = GetToolExLayer()) result = layer->OnPointerUp(event);
        break;
    default:
        break;
    }
    // The creation, fill-region and gradient-path presses hid the overlays:
    // the current mode's overlay comes back (on the drawn path when it was
    // made current).
    if (tool >= 21 && tool <= 30) ShowPathOverlay(false, -1);
    EndDrag(result);
}

// ---------------------------------------------------------------------------
// The cancel

void DocumentWindow::CancelTool(TabletStatus& event)
{
    if (toolInProgress == kToolIdle) return;
    const int32_t tool = toolInProgress;
    switch (tool) {
    case kToolBrush:
    case 8:
    case 9:
    case 10:
    case 11: {
        // The stroke leaves the view: its area again from the layers alone.
        if (strokeWorker) strokeWorker->EndStroke();
        ReleaseStrokeWorker();
        stroke.strokeTip.ForgetCoverage();
        VMRect area = stroke.workArea;
        if (area.left < 0) area.left = 0;
        if (area.top < 0) area.top = 0;
        if (area.right > width) area.right = width;
        if (area.bottom > height) area.bottom = height;
        if (area.right > area.left && area.bottom > area.top && CompositeLayers(area, false, false, false) <= 0) {
            RenderView(nullptr, area, true, true, false, false, true);
        }
        break;
    }
    case kToolLine:
    case kToolGradient:
    case 22:
    case 30:
    case 32:
        TrackLine(event, true, false);
        if (tool == 22) ShowPathOverlay(false, -1);
        break;
    case kToolRectangle:
    case kToolFilledRectangle:
        TrackRectangle(event, true, true);
        break;
    case kToolPolygon:
    case kToolFilledPolygon:
        TrackPolygon(event, true, true);
        break;
    case kToolEllipse:
    case kToolFilledEllipse:
        TrackEllipse(event, true, true);
        break;
    case kToolSelectRectangle:
        TrackRectangle(event, true, false);
        break;
    case kToolLasso:
        TrackLasso(event, true);
        break;
    case kToolTransform:
    case kToolTransformAlt:
        for (int32_t i = 0; i < 4; ++i) transform.corners[i] = transform.dragStartCorners[i];
        transform.bounds = transform.dragStartBounds;
        transform.hasPivot = transform.dragStartHasPivot;
        transform.pivot = transform.dragStartPivot;
        UpdateTransformBounds();
        ApplyTransform(false);
        transform.previewPending = 0;
        transform.handleState = 1;
        break;
    case kToolHandScroll:
        ScrollByHand(dragStart, true);
        break;
    case 21:
    case 35:
        TrackPathStroke(event, false, true);
        if (tool == 21) {
            ShowPathOverlay(false, -1);
            if (dragKind == kDragPen) ShowCursor(TRUE);
        }
        break;
    case 23:
    case 24:
        TrackRectangle(event, true, false);
        ShowPathOverlay(false, -1);
        break;
    case 25:
    case 26:
        TrackPolygon(event, true, false);
        break;
    case 27:
    case 28:
        TrackEllipse(event, true, false);
        break;
    case 33:
        HidePathOverlays(false);
        DragGradientLine(dragStart, false, true);
        ShowPathOverlay(false, -1);
        break;
    case 34:
        if (dragMoveCount > 5) TrackRectangle(event, true, false);
        break;
    case 36:
        if (!dragFromDoubleClick) DragPathPart(dragStart, false, true);
        break;
    case 37:
        if (!dragFromDoubleClick) DragPathSelection(dragStart, false, true);
        break;
    case kToolExLayer:
        if (LayerObjectEx* layer = GetToolExLayer()) layer->OnPointerCancel(event);
        break;
    default:
        break;
    }
    if (tool >= 21 && tool <= 30) ShowPathOverlay(false, -1);
    EndDrag(0);
}

// ---------------------------------------------------------------------------
// Rubber bands

VMPoint DocumentWindow::RubberBandPoint(int32_t x, int32_t y)
{
    const VMPoint canvas(x, y);
    VMPoint window(x, y);
    CanvasToWindow(window, canvas);
    // The centre of a magnified pixel.
    const int32_t offset = zoomPercent > 100 ? zoomPercent / 200 : 0;
    return VMPoint(window.x + offset, window.y + offset);
}

VMRect DocumentWindow::DrawRubberBand(int32_t figure, const TabletStatus& end, bool centreToggle)
{
    TQWin32DIB* frame = handle ? frameBuffer : nullptr;
    const int32_t tool = toolInProgress;
    VMPoint start = dragStart.position;
    VMPoint last = end.position;
    VMRect canvasRect;  // exclusive, for the size read-out
    VMRect box;         // window, exclusive
    auto addPoint = [&box](const VMPoint& p) {
        Widen(box, VMRect(p.x - 1, p.y - 1, p.x + 2, p.y + 2));
    };
    const bool centre =
        (HasCentreOption(tool) ? shapeOptions.fromCentre : false) != (centreToggle && end.shift);
    switch (figure) {
    case kFigureLine: {
        if (tool == kToolLine && lastLine.exists) {
            if (end.shift) {
                start = lastLine.end;
            } else if (end.alt) {
                start = lastLine.start;
            }
        }
        SnapLineEnd(nullptr, start, last, end.ctrl);
        const VMPoint a = RubberBandPoint(start.x, start.y), b = RubberBandPoint(last.x, last.y);
        if (frame) frame->AddLine(a.x, a.y, b.x, b.y, kBandShift, kBandShift, kBandShift, 1);
        addPoint(a);
        addPoint(b);
        canvasRect = VMRect(start.x < last.x ? start.x : last.x, start.y < last.y ? start.y : last.y,
                            (start.x > last.x ? start.x : last.x) + 1, (start.y > last.y ? start.y : last.y) + 1);
        break;
    }
    case kFigureRectangle: {
        const VMRect r = GetShapeRectangle(start, last, centre, end.ctrl);
        const VMPoint a = RubberBandPoint(r.left, r.top), b = RubberBandPoint(r.right, r.bottom);
        if (frame) frame->AddFrameRect(a.x, a.y, b.x, b.y, kBandShift, kBandShift, kBandShift);
        addPoint(a);
        addPoint(b);
        canvasRect = VMRect(r.left, r.top, r.right + 1, r.bottom + 1);
        break;
    }
    case kFigureEllipse: {
        int32_t cx, cy, w, h;
        VMRect r;
        if (end.ctrl) {
            int32_t d;
            if (centre) {
                GetDragCircleFromCenter(cx, cy, d, &r, start.x, start.y, last.x, last.y);
            } else {
                GetDragCircle(cx, cy, d, &r, start.x, start.y, last.x, last.y);
            }
            w = h = d;
        } else if (centre) {
            GetDragEllipseFromCenter(cx, cy, w, h, &r, start.x, start.y, last.x, last.y);
        } else {
            GetDragEllipse(cx, cy, w, h, &r, start.x, start.y, last.x, last.y);
        }
        const VMPoint c = RubberBandPoint(cx, cy);
        const int32_t ww = w * zoomPercent / 100, wh = h * zoomPercent / 100;
        if (frame) {
            if (end.ctrl) {
                frame->AddFrameCircle(c.x, c.y, ww, kBandShift, kBandShift, kBandShift);
            } else {
                frame->AddFrameEllipse(c.x, c.y, ww, wh, kBandShift, kBandShift, kBandShift);
            }
        }
        Widen(box, VMRect(c.x - ww / 2 - 2, c.y - wh / 2 - 2, c.x + ww / 2 + 3, c.y + wh / 2 + 3));
        canvasRect = r;
        break;
    }
    case kFigurePolygon: {
        VMClassArray<VMPoint> points;
        VMRect r;
        VMPoint c;
        const int32_t corners = shapeOptions.polygonCorners >= 3 ? shapeOptions.polygonCorners : 3;
        if (centre) {
            MakePolygonPointsFromCenter(points, &r, &c, start.x, start.y, last.x, last.y, corners, end.ctrl);
        } else {
            MakePolygonPointsInBox(points, &r, &c, start.x, start.y, last.x, last.y, corners, end.ctrl);
        }
        const int32_t n = points.GetCount();
        const VMPoint* p = points.GetData();
        for (int32_t i = 0; i < n; ++i) {
            const VMPoint a = RubberBandPoint(p[(i + n - 1) % n].x, p[(i + n - 1) % n].y);
            const VMPoint b = RubberBandPoint(p[i].x, p[i].y);
            if (frame && n >= 2) frame->AddLine(a.x, a.y, b.x, b.y, kBandShift, kBandShift, kBandShift, 0);
            addPoint(b);
        }
        canvasRect = r;
        break;
    }
    default:
        break;
    }
    if (canvasRect.right > canvasRect.left && canvasRect.bottom > canvasRect.top) UpdateSizeStatus(&canvasRect);
    return box;
}

void DocumentWindow::TrackFigure(int32_t figure, TabletStatus& event, bool final, bool centreToggle)
{
    VMRect dirty;
    if (rubberBandShown) {
        dirty = DrawRubberBand(figure, lastEvent, centreToggle);
        rubberBandShown = false;
    }
    if (final) {
        UpdateSizeStatus(nullptr);
        if (handle && dirty.right > dirty.left) {
            const RECT r = ToRect(dirty);
            InvalidateFrame(&r);
        }
        return;
    }
    // The rectangle tools snap the event itself, so that the release
    // commits the snapped point.
    if (figure == kFigureRectangle && gridSnapOption) {
        VMPoint snapped;
        if (SnapPointToGrid(snapped, event.position)) {
            event.position = snapped;
            event.x = static_cast<float>(snapped.x + 0.5);
            event.y = static_cast<float>(snapped.y + 0.5);
            VMPoint window = event.windowPosition;
            CanvasToWindow(window, snapped);
            event.windowPosition = window;
        }
    }
    Widen(dirty, DrawRubberBand(figure, event, centreToggle));
    rubberBandShown = true;
    if (handle && dirty.right > dirty.left) {
        const RECT r = ToRect(dirty);
        InvalidateFrame(&r);
    }
    previousEvent = lastEvent;
    lastEvent = event;
}

void DocumentWindow::TrackLine(TabletStatus& event, bool final, bool centreToggle)
{
    TrackFigure(kFigureLine, event, final, centreToggle);
}

void DocumentWindow::TrackRectangle(TabletStatus& event, bool final, bool centreToggle)
{
    TrackFigure(kFigureRectangle, event, final, centreToggle);
}

void DocumentWindow::TrackPolygon(TabletStatus& event, bool final, bool centreToggle)
{
    TrackFigure(kFigurePolygon, event, final, centreToggle);
}

void DocumentWindow::TrackEllipse(TabletStatus& event, bool final, bool centreToggle)
{
    TrackFigure(kFigureEllipse, event, final, centreToggle);
}

void DocumentWindow::TrackLasso(TabletStatus& event, bool final)
{
    TQWin32DIB* frame = handle ? frameBuffer : nullptr;
    if (!lassoPoints) return;
    const int32_t n = lassoPoints->GetCount();
    const POINT* trail = lassoPoints->GetData();
    VMRect dirty;
    if (final) {
        // Every segment drawn again: the trail disappears.
        for (int32_t i = 1; i < n; ++i) {
            const VMPoint a = RubberBandPoint(trail[i - 1].x, trail[i - 1].y);
            const VMPoint b = RubberBandPoint(trail[i].x, trail[i].y);
            if (frame) frame->AddLine(a.x, a.y, b.x, b.y, kBandShift, kBandShift, kBandShift, 0);
            Widen(dirty, VMRect(a.x - 1, a.y - 1, a.x + 2, a.y + 2));
            Widen(dirty, VMRect(b.x - 1, b.y - 1, b.x + 2, b.y + 2));
        }
        UpdateSizeStatus(nullptr);
    } else if (event.position.x != lastEvent.position.x || event.position.y != lastEvent.position.y) {
        const POINT p = {event.position.x, event.position.y};
        if (n > 0 && lassoPoints->Add(p) >= 0) {
            const POINT& from = lassoPoints->GetData()[n - 1];
            const VMPoint a = RubberBandPoint(from.x, from.y), b = RubberBandPoint(p.x, p.y);
            if (frame) frame->AddLine(a.x, a.y, b.x, b.y, kBandShift, kBandShift, kBandShift, 0);
            Widen(dirty, VMRect(a.x - 1, a.y - 1, a.x + 2, a.y + 2));
            Widen(dirty, VMRect(b.x - 1, b.y - 1, b.x + 2, b.y + 2));
        }
        previousEvent = lastEvent;
        lastEvent = event;
    }
    if (handle && dirty.right > dirty.left) {
        const RECT r = ToRect(dirty);
        InvalidateFrame(&r);
    }
}

// ---------------------------------------------------------------------------
// Hand scroll

void DocumentWindow::ScrollByHand(TabletStatus& event, bool final)
{
    SCROLLINFO* bars[2] = {&horzScroll, &vertScroll};
    const int32_t moved[2] = {dragStart.windowPosition.x - event.windowPosition.x,
                              dragStart.windowPosition.y - event.windowPosition.y};
    const int32_t kinds[2] = {SB_HORZ, SB_VERT};
    bool changed = false;
    for (int32_t i = 0; i < 2; ++i) {
        SCROLLINFO& bar = *bars[i];
        const int32_t page = static_cast<int32_t>(bar.nPage);
        if (page > bar.nMax - bar.nMin) continue;
        int32_t position = handScrollStart[i] + moved[i];
        if (position > bar.nMax - page) position = bar.nMax - page;
        if (position < bar.nMin) position = bar.nMin;
        if (position == bar.nPos && !final) continue;
        changed = changed || position != bar.nPos;
        bar.nPos = position;
        if (handle) {
            EnableScrollBar(handle, kinds[i], ESB_ENABLE_BOTH);
            bar.fMask = SIF_ALL;
            SetScrollInfo(handle, kinds[i], &bar, TRUE);
        }
    }
    // The view follows the hand while it moves, and settles at the end.
    if (changed || final) {
        UpdateViewLayout();
        InvalidateFrame(nullptr);
    }
}

// ---------------------------------------------------------------------------
// Tool mode

void DocumentWindow::UpdateToolMode(int32_t tool)
{
    if (tool < 0) tool = shell->GetCurrentTool();
    const bool active = shell->GetActiveDocument() == this;
    LayerObject* current =
        currentLayer >= 0 && currentLayer < layers.GetCount() ? layers[currentLayer] : nullptr;
    const bool extended = current && current->IsExtended(false);
    int32_t mode = 0;
    if (GetPathToolMode(tool) >= 0 || GetPathToolMode(shell->GetLastToolOfMode(1)) >= 0) {
        mode = 1;
    } else if (extended) {
        mode = 2;
    }

    // Another tool ends a transform: a floating region is merged, a frame
    // that lifted nothing goes (an unchanged frame is only cancelled).
    // The tool window of the current layer's kind (none for other layers).
    if (active) ShowExLayerToolWindow();

    if (active && mode != shell->GetToolBarMode()) {
        if (IsTransformFloating() || IsTransformShown()) CommitTransform();
        HWND bar = shell->GetToolBarWindow();
        if (bar) {
            for (int32_t id = kFirstToolButton; id <= kLastToolButton; ++id) {
                SendMessageW(bar, kEnableCommandMessage, static_cast<WPARAM>(id), ToolButtonEnabled(mode, id));
            }
            shell->SetToolBarMode(mode);
            const int32_t next = mode == 2 ? kToolBrush : shell->GetLastToolOfMode(mode);
            shell->SetCurrentTool(next, true);
        }
        // The bar tells every document but this one of its new tool: an
        // extended layer's own tool starts here (else it would wait for the
        // next tool change, without its overlay and with its tool window
        // unbound).
        if (mode == 2) BeginLayerObjectTool(true);
        return;
    }

    if (tool != kToolTransform && tool != kToolTransformAlt) {
        if (IsTransformFloating() || IsTransformShown()) CommitTransform();
    } else if (active && !IsTransformShown()) {
        BeginTransform();
    }
    if (tool < kToolBrush || tool > kToolFilterLast || extended) HideBrushCursor();
    if (active) {
        if (mode == 1) {
            ShowPathOverlay(true, tool);
        } else if (mode == 2) {
            BeginLayerObjectTool(true);
        }
    }
}
