// DocumentWindow: view geometry. Window and canvas coordinates mapped onto
// each other at the zoom, a canvas line clipped to the view, the scroll
// bars, the grid snap and the size read-out. The arithmetic itself is
// geometry/ViewMapping.h; this file applies it with the document's state.
#include "docwindow/DocumentWindow.h"

#include "docwindow/geometry/ViewMapping.h"

// Converts between window and canvas through one shared state, canvasRect's left and top as origin
// and zoomPercent as scale, so results hold only for the layout last computed. Scrolling closes
// the circle: a scroll message changes nPos, UpdateViewLayout moves the origin, and later
// conversions follow it. Grid snap works purely in canvas coordinates and takes its spacing from
// GetGrid. For a single point, roundUp applies to both coordinates alike.
void DocumentWindow::WindowToCanvas(VMPoint& destination, const VMPoint& source, bool roundUp)
{
    const int32_t x = WindowToCanvasCoord(source.x, canvasRect.left, zoomPercent, roundUp);
    const int32_t y = WindowToCanvasCoord(source.y, canvasRect.top, zoomPercent, roundUp);
    destination = VMPoint(x, y);
}

// Only the far corner takes the caller's rounding; the near one is converted with it off. The
// right and bottom edges are measured from the same left and top origin, not from canvasRect's own
// right and bottom.
void DocumentWindow::WindowRectToCanvas(VMRect& destination, const VMRect& source, bool roundUp)
{
    const int32_t z = zoomPercent;
    const int32_t left = WindowToCanvasCoord(source.left, canvasRect.left, z, false);
    const int32_t top = WindowToCanvasCoord(source.top, canvasRect.top, z, false);
    const int32_t right = WindowToCanvasCoord(source.right, canvasRect.left, z, roundUp);
    const int32_t bottom = WindowToCanvasCoord(source.bottom, canvasRect.top, z, roundUp);
    destination = VMRect(left, top, right, bottom);
}

void DocumentWindow::CanvasToWindow(VMPoint& destination, const VMPoint& source)
{
    destination = VMPoint(CanvasToWindowCoord(source.x, canvasRect.left, zoomPercent),
                          CanvasToWindowCoord(source.y, canvasRect.top, zoomPercent));
}

// All four edges use the same origin and zoom. Nothing is clipped here, so a canvas area scrolled
// out of view yields coordinates outside the client area.
void DocumentWindow::CanvasRectToWindow(VMRect& destination, const VMRect& source)
{
    const int32_t z = zoomPercent;
    destination = VMRect(CanvasToWindowCoord(source.left, canvasRect.left, z),
                         CanvasToWindowCoord(source.top, canvasRect.top, z),
                         CanvasToWindowCoord(source.right, canvasRect.left, z),
                         CanvasToWindowCoord(source.bottom, canvasRect.top, z));
}

// The bounds passed are those of the client area, not of the canvas; origin and zoom relate them
// to the line's canvas coordinates.
bool DocumentWindow::ClipLineToView(VMPoint out[2], double a, double b, double c)
{
    return ClipCanvasLineToView(out, a, b, c, zoomPercent, canvasRect.left, canvasRect.top, clientWidth,
                                clientHeight);
}

// info is the document's own scroll state, so the position stored here is what UpdateViewLayout
// reads next. An unchanged position returns early and saves a complete render, for example when
// the bar is already at its end.
void DocumentWindow::ScrollView(int32_t bar, SCROLLINFO& info, WPARAM wParam)
{
    const int32_t minimum = info.nMin;
    const int32_t maximum = info.nMax + 1;
    const int32_t page = static_cast<int32_t>(info.nPage);
    // Only a view larger than its window scrolls.
    if (page >= maximum - minimum) return;
    const int32_t code = LOWORD(wParam);
    // The range reaches 82,176 at 1600 %: the message's high word holds only
    // 16 bits of the thumb, the scroll bar's track position all 32.
    int32_t track = HIWORD(wParam);
    if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
        SCROLLINFO tracking;
        tracking.cbSize = sizeof(tracking);
        tracking.fMask = SIF_TRACKPOS;
        // A thumb at 70,000 would arrive as 4,464 in the high word. That value remains as the
        // fallback when the query fails.
        if (handle && GetScrollInfo(handle, bar, &tracking)) track = tracking.nTrackPos;
    }
    const int32_t position = ScrollPositionFor(code, info.nPos, track, page, minimum, maximum);
    if (position == info.nPos) return;
    info.nPos = position;
    if (handle) {
        SCROLLINFO update;
        update.cbSize = sizeof(update);
        // Only the position is sent; range and page still hold from UpdateScrollRanges.
        update.fMask = SIF_POS;
        update.nPos = position;
        SetScrollInfo(handle, bar, &update, TRUE);
    }
    // Must follow the new nPos. It also recomputes viewCentre, so a later zoom keeps the place
    // scrolled to.
    UpdateViewLayout();
    InvalidateFrame(nullptr);
}

// Scrolling is ignored while a tool is at work, as the origin its coordinates depend on would move
// beneath it. The bar constant and the scroll state must belong to the same axis.
int32_t DocumentWindow::OnHScroll(HWND, WPARAM wParam, LPARAM)
{
    if (workBuffer && toolInProgress == kToolIdle) ScrollView(SB_HORZ, horzScroll, wParam);
    return 0;
}

int32_t DocumentWindow::OnVScroll(HWND, WPARAM wParam, LPARAM)
{
    if (workBuffer && toolInProgress == kToolIdle) ScrollView(SB_VERT, vertScroll, wParam);
    return 0;
}

// The result tells whether the grid is on, not whether the point moved. With the grid off the
// point is passed through, so destination is set either way.
bool DocumentWindow::SnapPointToGrid(VMPoint& destination, const VMPoint& source)
{
    GridSettings grid;
    GetGrid(grid);
    if (!grid.on) {
        destination = source;
        return false;
    }
    destination = VMPoint(SnapToGridCoord(source.x, grid.width), SnapToGridCoord(source.y, grid.height));
    return true;
}

// Snaps the whole part and then aims at the middle of the pixel: a snapped 16 becomes 16.5. With
// the grid off the source keeps its fraction, which is why it is copied rather than taken from the
// snapped point.
bool DocumentWindow::SnapPointToGridDbl(TQVector2Dbl& destination, const TQVector2Dbl& source)
{
    const VMPoint whole(TruncateToInt32(source.x), TruncateToInt32(source.y));
    VMPoint snapped;
    if (!SnapPointToGrid(snapped, whole)) {
        destination = source;
        return false;
    }
    destination = TQVector2Dbl(snapped.x + 0.5, snapped.y + 0.5);
    return true;
}

// The read-out is shared through the shell, so only the active document may write it. The first
// that applies wins: the given rectangle, the transform, the selection, the whole canvas.
void DocumentWindow::UpdateSizeStatus(const VMRect* rect)
{
    if (shell->GetActiveDocument() != this) return;
    if (rect) {
        shell->ShowSizeStatus(rect->right - rect->left, rect->bottom - rect->top);
    } else if (IsTransformShown()) {
        const VMRect& bounds = transform.bounds;
        shell->ShowSizeStatus(bounds.right - bounds.left, bounds.bottom - bounds.top);
    } else if (selectionCount > 0) {
        // Selection bounds include their last pixel, unlike the two rectangles above: left 10 and
        // right 19 are 10 pixels wide.
        shell->ShowSizeStatus(selectionBounds.right - selectionBounds.left + 1,
                              selectionBounds.bottom - selectionBounds.top + 1);
    } else {
        shell->ShowSizeStatus(width, height);
    }
}
