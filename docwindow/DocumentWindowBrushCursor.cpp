// DocumentWindow: the brush outline cursor and the eyedropper.
//
// While a brush tool is chosen and no drag runs, a circle of the brush's
// size at the zoom follows the pointer, drawn into the displayed frame
// buffer by adding 128 to R, G and B (modulo 256), so that drawing it again
// restores the pixels. Whoever hides it for a while lowers its balance and
// raises it again afterwards; it is drawn exactly while the balance is
// above 0, so nested hides and shows leave it as it was.
//
// The eyedropper makes the composite pixel under a canvas point, over
// black, the colour window's active colour.
#include "docwindow/DocumentWindow.h"

#include <math.h>

#include "document/LayerObject.h"
#include "document/ProcessThread.h"
#include "docwindow/geometry/ViewMapping.h"
#include "raster/surface/TQWin32DIB.h"

namespace {

// The brush outline is shown for the brush, the shapes and the filter
// brushes.
const int32_t kLastOutlineTool = 11;
// Without a brush settings window.
const int32_t kFallbackDiameter = 16;

inline bool IsEmptyArea(const VMRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// Unites an exclusive area into another (an empty one takes it whole).
void UniteArea(VMRect& into, const VMRect& area)
{
    if (IsEmptyArea(area)) return;
    if (IsEmptyArea(into)) {
        into = area;
        return;
    }
    if (area.left < into.left) into.left = area.left;
    if (area.top < into.top) into.top = area.top;
    if (area.right > into.right) into.right = area.right;
    if (area.bottom > into.bottom) into.bottom = area.bottom;
}

} // namespace

int32_t DocumentWindow::WantedBrushCursorDiameter()
{
    int32_t diameter = BrushCursorDiameter(zoomPercent, shell->GetBrushSize());
    if (diameter < 1) {
        BrushObject brush;
        if (shell->GetBrush(brush)) {
            diameter = static_cast<int32_t>(ceil(brush.size));
        } else {
            diameter = kFallbackDiameter;
        }
    }
    return diameter < 1 ? 1 : diameter;
}

void DocumentWindow::ToggleBrushCursor(bool invalidate, bool force, VMRect* grow)
{
    BrushCursorState& c = brushCursor;
    if (c.diameter <= 0) return;
    const bool wanted = c.balance > 0;
    if (!force && c.drawn == wanted) return;
    // Without a frame buffer nothing is drawn, and nothing counts as drawn.
    if (!frameBuffer || !frameBuffer->GetBits()) return;
    frameBuffer->AddFrameCircle(c.position.x, c.position.y, c.diameter, 128, 128, 128);
    c.drawn = !c.drawn;
    const VMRect area = BrushCursorArea(c.position.x, c.position.y, c.diameter);
    if (grow) UniteArea(*grow, area);
    if (invalidate) {
        const RECT r = {area.left, area.top, area.right, area.bottom};
        InvalidateFrame(&r);
    }
}

void DocumentWindow::SetBrushCursorSize(int32_t diameter)
{
    // A circle still drawn at the old size is erased first, so that the
    // frame buffer keeps no stray outline.
    if (brushCursor.drawn) ToggleBrushCursor(true, true, nullptr);
    const int32_t d = diameter < 1 ? WantedBrushCursorDiameter() : diameter;
    brushCursor.diameter = d;
    brushCursor.position = VMPoint(-d, -d);
    brushCursor.balance = 0;
}

bool DocumentWindow::ShowBrushCursor(int32_t tool)
{
    if (tool < 0) tool = shell->GetCurrentTool();
    if (currentLayer >= 0 && currentLayer < layers.GetCount() && layers[currentLayer] &&
        layers[currentLayer]->IsExtended(false))
        return false;
    if (tool < 0 || tool > kLastOutlineTool) return false;
    if (brushCursor.diameter >= 1) return true;
    SetBrushCursorSize(0);
    MoveBrushCursor(nullptr);
    if (brushCursor.diameter > 0) {
        brushCursor.balance += 1;
        ToggleBrushCursor(true, false, nullptr);
    }
    return true;
}

int32_t DocumentWindow::MoveBrushCursor(const VMPoint* point)
{
    BrushCursorState& c = brushCursor;
    if (c.diameter <= 0) return 0;
    VMRect area;
    if (c.drawn) ToggleBrushCursor(false, true, &area);
    if (point) {
        c.position = *point;
    } else if (handle) {
        POINT cursor;
        if (GetCursorPos(&cursor) && ScreenToClient(handle, &cursor)) c.position = VMPoint(cursor.x, cursor.y);
    }
    ToggleBrushCursor(false, false, &area);
    if (IsEmptyArea(area) || !handle) return 0;
    const RECT r = {area.left, area.top, area.right, area.bottom};
    InvalidateFrame(&r);
    return 1;
}

void DocumentWindow::ResizeBrushCursor(int32_t diameter, const VMPoint* point)
{
    BrushCursorState& c = brushCursor;
    if (c.diameter <= 0) return;
    // The balance is kept across the resize: a resize while a drag hides
    // the outline leaves it hidden.
    const int32_t balance = c.balance;
    if (c.drawn) ToggleBrushCursor(true, true, nullptr);
    c.diameter = 0;
    c.balance = 0;
    SetBrushCursorSize(diameter);
    MoveBrushCursor(point);
    if (c.diameter > 0) {
        c.balance = balance;
        ToggleBrushCursor(true, false, nullptr);
    }
}

void DocumentWindow::HideBrushCursor()
{
    BrushCursorState& c = brushCursor;
    if (c.diameter <= 0) return;
    // Erased whatever its balance: an outline switched off is never left
    // in the frame buffer.
    c.balance = 0;
    if (c.drawn) ToggleBrushCursor(true, true, nullptr);
    c.diameter = 0;
}

void DocumentWindow::PickColor(const VMPoint& canvasPoint)
{
    if (!compositeBuffer || !workBuffer) return;
    const VMPoint& p = canvasPoint;
    if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) return;
    const size_t at = static_cast<size_t>(p.y) * width + p.x;
    TQColor64 pixel;
    // During this document's stroke the worker writes the composite buffer
    // under the view lock (unless this thread holds it already).
    ProcessThread* worker = viewLockHeld ? nullptr : strokeWorker;
    if (worker) {
        if (!worker->LockView(-1)) return;
        pixel = compositeBuffer[at];
        worker->UnlockView();
    } else {
        pixel = compositeBuffer[at];
    }
    uint32_t argb = 0;
    if (PickOpaqueColor(pixel, argb)) shell->SetActiveColor(argb);
}
