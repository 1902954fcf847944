// The colour swatch button and the pair of current colours.
#include "win32/TQWin32DialogItemColor.h"

#include "core/TQLog.h"
#include "raster/surface/TQWin32DIB.h"

// ---------------------------------------------------------------------------
// Colour button
// ---------------------------------------------------------------------------

TQWin32DialogItemColorButton::TQWin32DialogItemColorButton(int32_t id, uint32_t colour, int32_t flags)
    : TQWin32DialogItemDIB(id, flags, false), color(colour)
{
}

bool TQWin32DialogItemColorButton::OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events)
{
    if (!window) {
        WriteLog("[TQWin32DialogItemColorButton::OnInitDialog]ダイアログウィンドウが必要です。\n");
        return false;
    }
    if (!TQWin32DialogItemDIB::OnInitDialog(window, dialog, events)) return false;
    // Needs the handle that the base call has just bound.
    AddControlStyle(controlHandle, SS_NOTIFY);
    return true;
}

int32_t TQWin32DialogItemColorButton::OnCommand(int32_t id, int32_t code, LPARAM)
{
    if (id == controlId && code == STN_CLICKED) SendItemEvent(0, 0, 0, 0);
    return 1;
}

// DrawColor ends with Redraw, so none is needed here. It can also be called alone after a colour
// change, since its fill covers the old colour.
void TQWin32DialogItemColorButton::Draw()
{
    ClearBackground();
    DrawColor();
}

void TQWin32DialogItemColorButton::DrawColor()
{
    if (!frameBuffer || width < 4 || height < 4) return;
    DrawDialogFrame(frameBuffer, 0, 0, width - 1, height - 1, false);
    // The frame takes inclusive corners, the fill takes a size. A 40 x 20 buffer is filled from
    // (2, 2) with 36 x 16 pixels, which leaves 2 pixels on each side.
    frameBuffer->FillRect(2, 2, width - 4, height - 4, color);
    Redraw();
}

// ---------------------------------------------------------------------------
// Colour selector
// ---------------------------------------------------------------------------

TQWin32DialogItemColorSelector::TQWin32DialogItemColorSelector(int32_t id, uint32_t drawingColour,
                                                               uint32_t backgroundColour, int32_t flags)
    : TQWin32DialogItemDIB(id, flags, true),
      colors{drawingColour, backgroundColour},
      activeIndex(0),
      swatchSize(0),
      pressPoint{0, 0},
      pressing(false)
{
    // Until the first Draw sets the geometry, swatchSize is 0, so DrawColor and OnCommand do
    // nothing.
    swatchOrigin[0] = POINT{0, 0};
    swatchOrigin[1] = POINT{0, 0};
}

bool TQWin32DialogItemColorSelector::OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events)
{
    if (!window) {
        WriteLog("[TQWin32DialogItemColorSelector::OnInitDialog]ダイアログウィンドウが必要です。\n");
        return false;
    }
    if (!TQWin32DialogItemDIB::OnInitDialog(window, dialog, events)) return false;
    AddControlStyle(controlHandle, SS_NOTIFY);
    return true;
}

// The only place that computes the swatch geometry; hit tests and later DrawColor calls use what
// it stored. For 60 x 48 pixels unit is 8, swatchSize 32, swatch 0 starts at (6, 0) and swatch 1
// at (22, 16).
void TQWin32DialogItemColorSelector::Draw()
{
    ClearBackground();
    const int32_t unit = (width < height ? width : height) / 6;
    swatchSize = 4 * unit;
    swatchOrigin[0] = POINT{(width - 6 * unit) / 2, (height - 6 * unit) / 2};
    swatchOrigin[1] = POINT{swatchOrigin[0].x + 2 * unit, swatchOrigin[0].y + 2 * unit};
    // activeIndex is public; values other than 1 count as 0 here, which keeps both DrawColor calls
    // in range.
    const int32_t active = activeIndex == 1 ? 1 : 0;
    DrawColor(1 - active);
    DrawColor(active);
    Redraw();
}

void TQWin32DialogItemColorSelector::DrawColor(int32_t index)
{
    if (!frameBuffer || swatchSize <= 0 || index < 0 || index > 1) return;
    const int32_t x = swatchOrigin[index].x;
    const int32_t y = swatchOrigin[index].y;
    DrawDialogFrame(frameBuffer, x, y, x + swatchSize - 1, y + swatchSize - 1, false);
    frameBuffer->FillRect(x + 2, y + 2, swatchSize - 4, swatchSize - 4, colors[index]);
}

// In the 60 x 48 example the point (30, 20) lies in both squares and gives 3, (10, 5) gives 1 and
// (50, 40) gives 2. Right and bottom edges are exclusive.
int32_t TQWin32DialogItemColorSelector::HitSwatches(int32_t x, int32_t y) const
{
    int32_t hits = 0;
    for (int32_t i = 0; i < 2; ++i) {
        const POINT& o = swatchOrigin[i];
        if (x >= o.x && x < o.x + swatchSize && y >= o.y && y < o.y + swatchSize) hits |= 1 << i;
    }
    return hits;
}

LRESULT TQWin32DialogItemColorSelector::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_LBUTTONDOWN) return TQWin32DialogItemDIB::SubclassProc(hwnd, message, wParam, lParam);
    // The static control sends STN_CLICKED while it handles the press.
    pressPoint = POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
    pressing = true;
    // OnCommand runs inside this call, so pressing must be set before it and cleared only after it
    // returns.
    const LRESULT result = TQWin32DialogItemDIB::SubclassProc(hwnd, message, wParam, lParam);
    pressing = false;
    return result;
}

int32_t TQWin32DialogItemColorSelector::OnCommand(int32_t id, int32_t code, LPARAM)
{
    if (id != controlId || code != STN_CLICKED || swatchSize <= 0 || !controlHandle) return 1;
    POINT cursor = pressPoint;
    if (!pressing) {
        // The cursor position comes in screen coordinates, while the swatches are stored in client
        // coordinates.
        if (!GetCursorPos(&cursor)) return 1;
        ScreenToClient(controlHandle, &cursor);
    }
    const int32_t hits = HitSwatches(cursor.x, cursor.y);
    int32_t active = activeIndex;
    if (hits == 1) {
        active = 0;
    } else if (hits == 2) {
        active = 1;
    } else if (hits == 3) {
        // The overlap belongs to both swatches, so a click there picks the one that is not active.
        // This lets a click on the visible corner of the front swatch bring the other one forward.
        active = activeIndex == 0 ? 1 : 0;
    }
    if (hits == 0 || active == activeIndex) return 1;
    activeIndex = active;
    // The active swatch is drawn last so that it covers the overlap. The squares have not moved,
    // so the background needs no clearing.
    DrawColor(1 - activeIndex);
    DrawColor(activeIndex);
    Redraw();
    SendItemEvent(0, activeIndex, 0, 0);
    return 1;
}
