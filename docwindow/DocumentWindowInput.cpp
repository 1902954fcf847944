// DocumentWindow: pointer events and input. Mouse buttons, moves, the
// wheel, the keyboard and the pen become one TabletStatus event in canvas
// coordinates, handed to the tool dispatch (BeginTool, DragTool, EndTool,
// CancelTool); a move also updates the cursor shape, the brush outline and
// the pointer read-outs. Over an extended layer the right button goes to
// the layer first (a right-button drag of its own, or handled there) and
// the layer writes part 4 of the status bar.
#include "docwindow/DocumentWindow.h"

#include <math.h>

#include "document/LayerObject.h"
#include "docwindow/geometry/ViewMapping.h"
#include "render3d/LayerObjectEx.h"

namespace {

// The status-bar part of an extended layer's read-out.
const int32_t kLayerStatusPart = 4;

inline bool IsTransformTool(int32_t tool)
{
    return tool == kToolTransform || tool == kToolTransformAlt;
}

inline bool IsArrowKey(WPARAM key)
{
    return key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN;
}

} // namespace

DocumentWindow::ToolInputSink::~ToolInputSink() {}

void DocumentWindow::SendBeginTool(TabletStatus& event, int32_t kind, int32_t tool, bool doubleClick)
{
    if (toolSink) {
        toolSink->BeginTool(*this, event, kind, tool, doubleClick);
    } else {
        BeginTool(event, kind, tool, doubleClick);
    }
}

void DocumentWindow::SendDragTool(TabletStatus& event)
{
    if (toolSink) {
        toolSink->DragTool(*this, event);
    } else {
        DragTool(event);
    }
}

void DocumentWindow::SendEndTool(TabletStatus& event)
{
    if (toolSink) {
        toolSink->EndTool(*this, event);
    } else {
        EndTool(event);
    }
}

void DocumentWindow::SendCancelTool(TabletStatus& event)
{
    if (toolSink) {
        toolSink->CancelTool(*this, event);
    } else {
        CancelTool(event);
    }
}

void DocumentWindow::CanvasPointFromWindow(TabletStatus& event)
{
    const int32_t z = zoomPercent;
    const int32_t ox = canvasRect.left;
    const int32_t oy = canvasRect.top;
    event.position = VMPoint(WindowToCanvasCoord(event.position.x, ox, z, false),
                             WindowToCanvasCoord(event.position.y, oy, z, false));
    event.x = static_cast<float>(WindowToCanvasSubPixel(event.x, ox, z));
    event.y = static_cast<float>(WindowToCanvasSubPixel(event.y, oy, z));
}

void DocumentWindow::MakeMouseEvent(TabletStatus& event, WPARAM keys, LPARAM point)
{
    const int32_t x = static_cast<int16_t>(LOWORD(point));
    const int32_t y = static_cast<int16_t>(HIWORD(point));
    event.position = VMPoint(x, y);
    event.x = static_cast<float>(x + 0.5);
    event.y = static_cast<float>(y + 0.5);
    event.pressure = 1.0f;
    event.shift = (keys & MK_SHIFT) != 0;
    event.ctrl = (keys & MK_CONTROL) != 0;
    event.penOtherEnd = false;
    event.alt = GetKeyState(VK_MENU) < 0;
    event.windowPosition = VMPoint(x, y);
    CanvasPointFromWindow(event);
}

bool DocumentWindow::PastActivationGuard() const
{
    // Tick counts wrap after 49 days: the distance either way.
    int32_t elapsed = static_cast<int32_t>(GetTickCount() - activationTick);
    if (elapsed < 0) elapsed = -elapsed;
    return elapsed > 199;
}

int32_t DocumentWindow::OnLButtonDown(HWND, WPARAM wParam, LPARAM lParam)
{
    if (!workBuffer || toolInProgress != kToolIdle || !PastActivationGuard()) return 0;
    TabletStatus event;
    MakeMouseEvent(event, wParam, lParam);
    SendBeginTool(event, kDragMouse, -1, false);
    return 0;
}

int32_t DocumentWindow::OnMButtonDown(HWND, WPARAM wParam, LPARAM lParam)
{
    if (!workBuffer || toolInProgress != kToolIdle || !PastActivationGuard()) return 0;
    TabletStatus event;
    MakeMouseEvent(event, wParam, lParam);
    SendBeginTool(event, kDragMouse, kToolHandScroll, false);
    return 0;
}

int32_t DocumentWindow::OnLButtonUp(HWND, WPARAM wParam, LPARAM lParam)
{
    if (!workBuffer || dragKind != kDragMouse) return 0;
    TabletStatus event;
    MakeMouseEvent(event, wParam, lParam);
    SendEndTool(event);
    return 0;
}

int32_t DocumentWindow::OnMButtonUp(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    return OnLButtonUp(hwnd, wParam, lParam);
}

int32_t DocumentWindow::OnLButtonDblClk(HWND, WPARAM wParam, LPARAM lParam)
{
    if (!workBuffer) return 0;
    if (IsTransformShown()) {
        // A double click commits the floating region and does nothing else.
        CommitTransform();
        UpdateToolMode(-1);
        return 0;
    }
    TabletStatus event;
    MakeMouseEvent(event, wParam, lParam);
    if (toolInProgress != kToolIdle) {
        // Ignored during a mouse drag; a pen stroke ends with it and the
        // double click starts a drag of its own.
        if (dragKind != kDragPen) return 0;
        SendEndTool(event);
    }
    if (toolInProgress == kToolIdle && PastActivationGuard()) SendBeginTool(event, kDragMouse, -1, true);
    return 0;
}

int32_t DocumentWindow::OnRButtonDown(HWND, WPARAM wParam, LPARAM lParam)
{
    if (!workBuffer) return 0;
    TabletStatus event;
    MakeMouseEvent(event, wParam, lParam);
    if (dragKind == kDragMouse) {
        SendCancelTool(event);
        return 0;
    }
    // While idle an extended layer takes the right button first; during a
    // pen stroke (and when the layer leaves it) it is the eyedropper.
    if (toolInProgress == kToolIdle && dragKind == kDragNone && PressExLayerRightButton(event)) return 0;
    if (event.position.x >= 0 && event.position.y >= 0 && event.position.x < width && event.position.y < height) {
        PickColor(event.position);
    }
    return 0;
}

int32_t DocumentWindow::OnRButtonUp(HWND, WPARAM wParam, LPARAM lParam)
{
    if (!workBuffer) return 0;
    // The right-button drag of an extended layer ends with the release.
    if (dragKind == kDragRightExLayer) {
        TabletStatus event;
        MakeMouseEvent(event, wParam, lParam);
        dragKind = kDragNone;
        if (handle && GetCapture() == handle) ReleaseCapture();
        if (LayerObjectEx* layer = GetToolExLayer()) layer->OnRightButtonUp(event);
    }
    return 0;
}

int32_t DocumentWindow::OnMouseMove(HWND, WPARAM wParam, LPARAM lParam)
{
    if (!workBuffer) return 0;
    TabletStatus event;
    MakeMouseEvent(event, wParam, lParam);
    if (dragKind == kDragMouse) SendDragTool(event);
    UpdatePointerFeedback(event);
    return 0;
}

void DocumentWindow::UpdatePointerFeedback(const TabletStatus& event)
{
    // Cursor shape: the transform tool's cursor over its frame, else the
    // arrow of the main window's table.
    if (handle) {
        POINT cursor;
        if (GetCursorPos(&cursor) && ScreenToClient(handle, &cursor)) {
            const VMPoint point(cursor.x, cursor.y);
            const bool alt = GetKeyState(VK_MENU) < 0;
            int32_t index = 0;
            if (IsTransformTool(toolInProgress)) {
                index = GetTransformCursor(point, -1);
            } else if (toolInProgress == kToolIdle && IsTransformTool(shell->GetCurrentTool())) {
                index = GetTransformCursor(point, HitTestTransform(point, alt));
            }
            HCURSOR shape = shell->GetCursor(index < 0 ? 0 : index);
            if (shape) SetCursor(shape);
        }
    }

    // The brush outline follows the pointer; a changed brush size or zoom
    // resizes it.
    if (brushCursor.diameter > 0) {
        VMPoint at = event.windowPosition;
        const int32_t wanted = WantedBrushCursorDiameter();
        if (wanted == brushCursor.diameter) {
            MoveBrushCursor(&at);
        } else {
            ResizeBrushCursor(wanted, &at);
        }
    }

    // Pointer read-out: the canvas point (a dragged corner of the floating
    // region shows that corner) and the composite pixel under it. While the
    // stroke worker writes the composite buffer, the pixel is left out.
    VMPoint shown = event.position;
    const int32_t handleState = transform.handleState;
    if (handleState >= 4 && handleState <= 7) {
        const TQVector2Dbl& corner = transform.corners[handleState - 4];
        shown = VMPoint(TruncateToInt32(floor(corner.x)), TruncateToInt32(floor(corner.y)));
    }
    const bool inside = shown.x >= 0 && shown.y >= 0 && shown.x < width && shown.y < height;
    if (inside && compositeBuffer && !strokeWorker) {
        const TQColor64 pixel = compositeBuffer[static_cast<size_t>(shown.y) * width + shown.x];
        shell->ShowPointerStatus(&shown, &pixel);
    } else {
        shell->ShowPointerStatus(&shown, nullptr);
    }

    // The layer read-out: only extended layers have one.
    TQString text = GetExLayerStatusText(event);
    shell->ShowStatusText(kLayerStatusPart, text.NullTerminate() && text.data ? text.data : "");
}

int32_t DocumentWindow::OnMouseWheel(HWND, WPARAM wParam, LPARAM)
{
    if (!workBuffer || toolInProgress != kToolIdle) return 0;
    const int32_t delta = static_cast<int16_t>(HIWORD(wParam));
    int32_t step = zoomStep;
    if (delta < 0 && step > 0) --step;
    if (delta > 0 && step < kZoomStepCount - 1) ++step;
    if (step != zoomStep) SetZoom(step);
    return 0;
}

void DocumentWindow::StartTransformByKey()
{
    bool movable = false;
    if (IsPathLayerActive(false)) {
        const int32_t mode = GetPathToolMode(-1);
        if ((mode == 0 || mode == 1) && currentLayer >= 0 && currentLayer < layers.GetCount()) {
            LayerObject* layer = layers[currentLayer];
            LayerObject* target = layer;
            if (layer && layer->GetSubLayerCount() > 0) target = layer->GetSubLayer(layer->GetCurrentSubLayer());
            if (target && target->IsPathObject(false)) {
                transform.requestedKind = 4;
                movable = true;
            }
        } else if (mode == 2) {
            movable = HasPathSelection(false);
        } else {
            movable = selectionCount > 0;
        }
    } else {
        movable = selectionCount > 0;
    }
    if (!movable) return;
    const int32_t previous = shell->GetCurrentTool();
    shell->SetCurrentTool(kToolTransform, true);
    returnTool = previous;
}

int32_t DocumentWindow::OnKeyDown(HWND, WPARAM wParam, LPARAM)
{
    if (!workBuffer) return 1;
    if (toolInProgress == kToolIdle && IsArrowKey(wParam) && !IsTransformShown()) StartTransformByKey();
    if (!IsTransformShown()) return 1;
    switch (wParam) {
    case VK_RETURN:
        CommitTransform();
        UpdateToolMode(-1);
        return 0;
    case VK_ESCAPE:
        CancelTransform(false);
        UpdateToolMode(-1);
        return 0;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        // The key's own repeat is ignored: the timer repeats the nudge
        // while the key is held.
        if (!transform.nudgeKeyHeld) NudgeTransform(false);
        return 0;
    default:
        return 1;
    }
}

int32_t DocumentWindow::OnTabletEvent(int32_t kind, const TabletSample& sample)
{
    if (!workBuffer) return 0;
    TabletStatus event;
    static_cast<TabletSample&>(event) = sample;
    // The sample is in screen coordinates: move the integer point into the
    // client area and the sub-pixel point by the same whole offset.
    POINT client = {sample.position.x, sample.position.y};
    if (handle) MapWindowPoints(HWND_DESKTOP, handle, &client, 1);
    const int32_t dx = client.x - sample.position.x;
    const int32_t dy = client.y - sample.position.y;
    event.position = VMPoint(client.x, client.y);
    event.x = sample.x + static_cast<float>(dx);
    event.y = sample.y + static_cast<float>(dy);
    event.windowPosition = VMPoint(client.x, client.y);
    CanvasPointFromWindow(event);

    switch (kind) {
    case 1:
        if (dragKind == kDragPen) SendDragTool(event);
        return 0;
    case 2:
        if (dragKind == kDragPen) SendEndTool(event);
        return 0;
    case 0: {
        if (toolInProgress != kToolIdle) return 0;
        const POINT& p = client;
        if (p.x < 0 || p.y < 0 || p.x >= clientWidth || p.y >= clientHeight) return 0;
        if (!active && handle) SetFocus(handle);
        // Ctrl at pen-down scrolls with the hand whatever the tool; a pen
        // down is not delayed after an activation.
        SendBeginTool(event, kDragPen, event.ctrl ? kToolHandScroll : -1, false);
        return 1;
    }
    default:
        return 0;
    }
}
