// DocumentWindow: selection mask and commands.
//
// Incomplete: the mask primitives (set, clear, recount and the redraw
// rectangle) are complete, since the view and the undo records need them;
// the commands are refusing stubs (-1, false, null, nothing) that the real
// methods replace.
#include "docwindow/DocumentWindow.h"

#include <string.h>

int32_t DocumentWindow::SelectAll(bool)
{
    return -1;
}

int32_t DocumentWindow::InvertSelection(bool)
{
    return -1;
}

int32_t DocumentWindow::Deselect(bool)
{
    return -1;
}

int32_t DocumentWindow::BlurSelection(int32_t, bool)
{
    return -1;
}

int32_t DocumentWindow::ShrinkSelection(int32_t, bool)
{
    return -1;
}

int32_t DocumentWindow::ExpandSelection(int32_t, bool)
{
    return -1;
}

int32_t DocumentWindow::SelectByOpacity(int32_t, int32_t, bool, int32_t)
{
    return -1;
}

int32_t DocumentWindow::MergeAreaMask(const VMRect&, int32_t, int32_t, TQHistoryData*)
{
    return -1;
}

int32_t DocumentWindow::SelectRect(const VMRect*, int32_t, int32_t, TQHistoryData*)
{
    return -1;
}

int32_t DocumentWindow::RecordSelectionUndo(TQHistoryData*, bool)
{
    return -1;
}

void DocumentWindow::SetSelectionMask(const uint8_t* mask, const VMRect& rect, bool updateReadout)
{
    ClearSelectionMask(false);
    if (!selectionMask || !mask || rect.right <= rect.left || rect.bottom <= rect.top) return;
    const int32_t stride = rect.right - rect.left;
    VMRect r = rect;
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > width) r.right = width;
    if (r.bottom > height) r.bottom = height;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        if (r.right <= r.left) break;
        memcpy(selectionMask + static_cast<size_t>(y) * width + r.left,
               mask + static_cast<size_t>(y - rect.top) * stride + (r.left - rect.left),
               static_cast<size_t>(r.right - r.left));
    }
    RecountSelection(true);
    if (updateReadout) UpdateSizeStatus(nullptr);
}

void DocumentWindow::ClearSelectionMask(bool updateReadout)
{
    if (selectionMask && selectionCount > 0) {
        VMRect b = selectionBounds;
        if (b.left < 0) b.left = 0;
        if (b.top < 0) b.top = 0;
        if (b.right > width - 1) b.right = width - 1;
        if (b.bottom > height - 1) b.bottom = height - 1;
        for (int32_t y = b.top; y <= b.bottom && b.left <= b.right; ++y)
            memset(selectionMask + static_cast<size_t>(y) * width + b.left, 0, static_cast<size_t>(b.right - b.left + 1));
    }
    selectionCount = 0;
    selectionBounds = VMRect();
    if (updateReadout) UpdateSizeStatus(nullptr);
}

void DocumentWindow::RecountSelection(bool full)
{
    if (!selectionMask || (selectionCount == 0 && !full)) {
        selectionCount = 0;
        selectionBounds = VMRect();
        return;
    }
    VMRect scan = full ? VMRect(0, 0, width - 1, height - 1) : selectionBounds;
    if (scan.left < 0) scan.left = 0;
    if (scan.top < 0) scan.top = 0;
    if (scan.right > width - 1) scan.right = width - 1;
    if (scan.bottom > height - 1) scan.bottom = height - 1;
    int32_t count = 0;
    VMRect bounds;
    for (int32_t y = scan.top; y <= scan.bottom; ++y) {
        const uint8_t* row = selectionMask + static_cast<size_t>(y) * width;
        for (int32_t x = scan.left; x <= scan.right; ++x) {
            if (!row[x]) continue;
            ++count;
            if (bounds.IsEmpty()) {
                bounds = VMRect(x, y, x, y);
            } else {
                if (x < bounds.left) bounds.left = x;
                if (x > bounds.right) bounds.right = x;
                bounds.bottom = y;
            }
        }
    }
    selectionCount = count;
    selectionBounds = bounds;
}

void DocumentWindow::InvertSelectionMask(const VMRect*) {}

void DocumentWindow::GetSelectionRedrawRect(VMRect& out)
{
    out = VMRect();
    if (selectionCount <= 0) return;
    // The bounds grown so that the marching outline around them is inside.
    const VMRect& b = selectionBounds;
    out = VMRect(b.left - 1, b.top - 1, b.right + 2, b.bottom + 2);
    if (zoomPercent > 0 && zoomPercent < 100) {
        const int32_t d = 199 / zoomPercent;
        out.left -= d;
        out.top -= d;
        out.right += d;
        out.bottom += d;
    }
}

void DocumentWindow::AddSelectionRedrawRect(VMRect& rect)
{
    VMRect area;
    GetSelectionRedrawRect(area);
    rect.Union(area);
}

bool DocumentWindow::CanCopy()
{
    return false;
}

TQBitmap* DocumentWindow::GetSelectionBitmap()
{
    return nullptr;
}
