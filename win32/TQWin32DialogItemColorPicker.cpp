// The HSV picker and the gradation picker.
#include "win32/TQWin32DialogItemColorPicker.h"

#include "core/TQLog.h"
#include "raster/surface/TQWin32DIB.h"
#include "win32/TQWin32DialogColors.h"

namespace {

// Both limits are inclusive. It bounds the HSV components as well as the points of a drag that has
// left its part of the control.
int32_t Clamp(int32_t v, int32_t low, int32_t high)
{
    return v < low ? low : v > high ? high : v;
}

// The divisor of the picks: the extent minus one, at least 1, so that a
// control of one pixel picks its only position instead of dividing by 0.
int32_t PickSpan(int32_t extent)
{
    return extent > 1 ? extent - 1 : 1;
}

} // namespace

// Blends each of the four bytes separately, alpha included: f = 0 gives start and f = n gives end.
// From 0xFF000000 to 0xFFFFFFFF with f = 50 and n = 99, each colour byte is 255 * 50 / 99 = 128,
// so the result is 0xFF808080.
uint32_t MixColorBytes(uint32_t start, uint32_t end, int32_t f, int32_t n)
{
    // Avoids the division by zero for a gradient of one position.
    if (n < 1) return start;
    uint32_t result = 0;
    for (int32_t shift = 0; shift < 32; shift += 8) {
        const int32_t s = static_cast<int32_t>((start >> shift) & 0xFF);
        const int32_t e = static_cast<int32_t>((end >> shift) & 0xFF);
        // Signed, because end may be smaller than start. While f stays within 0 to n the value
        // stays within 0 to 255, so the mask below loses nothing.
        const int32_t c = s + (e - s) * f / n;
        result |= static_cast<uint32_t>(c & 0xFF) << shift;
    }
    return result;
}

// ---------------------------------------------------------------------------
// HSV picker
// ---------------------------------------------------------------------------

TQWin32DialogItemHSVColorPicker::TQWin32DialogItemHSVColorPicker(int32_t id, int32_t h, int32_t s, int32_t v,
                                                                 int32_t flags)
    : TQWin32DialogItemDIB(id, flags, true),
      hue(Clamp(h, 0, 359)),
      saturation(Clamp(s, 0, 255)),
      value(Clamp(v, 0, 255)),
      squareWidth(0),
      hueBarX(0),
      hueBarWidth(0),
      dragMode(kDragNone)
{
}

bool TQWin32DialogItemHSVColorPicker::OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events)
{
    if (!TQWin32DialogItemDIB::OnInitDialog(window, dialog, events)) return false;
    AddControlStyle(controlHandle, SS_NOTIFY);
    return true;
}

uint32_t TQWin32DialogItemHSVColorPicker::GetColor() const
{
    return HSVToRGB(hue, saturation, value);
}

// From 48 pixels up the bar is 12 wide with a gap of 4: width 200 gives a square of 184 and a bar
// at 188. Below that all parts shrink in proportion: width 24 gives 16, 18 and 6. Both branches
// agree at 48.
void TQWin32DialogItemHSVColorPicker::ComputeGeometry()
{
    if (width >= 48) {
        squareWidth = width - 16;
        hueBarX = width - 12;
        hueBarWidth = 12;
    } else {
        squareWidth = 32 * width / 48;
        hueBarX = 36 * width / 48;
        hueBarWidth = 12 * width / 48;
    }
}

// The geometry comes first because the drawing uses it. The markers are inverted onto the finished
// picture, and from then on each is present exactly once, which SetHSV relies on.
void TQWin32DialogItemHSVColorPicker::Draw()
{
    ClearBackground();
    ComputeGeometry();
    DrawHueBar();
    DrawSquare();
    InvertHueMarker();
    InvertSquareMarker();
}

void TQWin32DialogItemHSVColorPicker::DrawHueBar()
{
    if (!frameBuffer || height < 1) return;
    for (int32_t y = 0; y < height; ++y) {
        // Row y stands for hue y * 360 / height, which stays below 360: at height 180 each row is
        // 2 degrees.
        frameBuffer->FillRect(hueBarX, y, hueBarWidth, 1, HSVToRGB(y * 360 / height, 255, 255));
    }
}

// Writes the pixels directly, with rows GetWidth() pixels apart. Saturation grows to the right and
// value falls downwards. The loops are cut to the buffer so that they cannot write past its end.
void TQWin32DialogItemHSVColorPicker::DrawSquare()
{
    if (!frameBuffer || height < 1 || squareWidth < 1) return;
    uint32_t* bits = static_cast<uint32_t*>(frameBuffer->GetBits());
    const int32_t stride = frameBuffer->GetWidth();
    const int32_t w = squareWidth < stride ? squareWidth : stride;
    const int32_t h = height < frameBuffer->GetHeight() ? height : frameBuffer->GetHeight();
    for (int32_t y = 0; y < h; ++y) {
        const int32_t v = 255 - y * 256 / height;
        uint32_t* row = bits + static_cast<size_t>(y) * static_cast<size_t>(stride);
        for (int32_t x = 0; x < w; ++x) row[x] = HSVToRGB(hue, x * 256 / squareWidth, v);
    }
}

// Calling this twice with the same hue takes the marker away again, so the caller must erase
// before it changes hue. At height 180, hue 120 gives row 60 and a frame from 57 to 63.
void TQWin32DialogItemHSVColorPicker::InvertHueMarker()
{
    if (!frameBuffer) return;
    const int32_t m = height * hue / 360;
    frameBuffer->InvertFrameRect(hueBarX, m - 3, hueBarX + hueBarWidth - 1, m + 3);
}

void TQWin32DialogItemHSVColorPicker::InvertSquareMarker()
{
    if (!frameBuffer) return;
    // Dividing by 256 keeps the centre inside the square: with squareWidth 184, saturation 255
    // gives 183. The frame itself may reach 3 pixels beyond the edge.
    const int32_t x = squareWidth * saturation / 256;
    const int32_t y = height * (255 - value) / 256;
    frameBuffer->InvertFrameRect(x - 3, y - 3, x + 3, y + 3);
}

// Sends no event; the mouse handling does that. Without a buffer the values are only stored, for a
// later Draw to show.
void TQWin32DialogItemHSVColorPicker::SetHSV(int32_t h, int32_t s, int32_t v)
{
    h = Clamp(h, 0, 359);
    s = Clamp(s, 0, 255);
    v = Clamp(v, 0, 255);
    if (h == hue && s == saturation && v == value) return;
    if (!frameBuffer) {
        hue = h;
        saturation = s;
        value = v;
        return;
    }
    if (h == hue) {
        // Erased at the old position, before the members change. Redrawing the square alone would
        // not do, since the marker can stick out past its edge. The hue bar and its marker depend
        // only on hue and stay as they are.
        InvertSquareMarker();
        saturation = s;
        value = v;
        DrawSquare();
        InvertSquareMarker();
    } else {
        // Both markers are taken away with the old values and come back only after the new values
        // are stored and both parts are redrawn.
        InvertHueMarker();
        InvertSquareMarker();
        hue = h;
        saturation = s;
        value = v;
        DrawHueBar();
        DrawSquare();
        InvertHueMarker();
        InvertSquareMarker();
    }
    Redraw();
}

// Returns the part that was picked, which the press stores as the drag mode. Without a drag a
// point outside the control picks nothing; during one, the other part cannot take over.
int32_t TQWin32DialogItemHSVColorPicker::Pick(int32_t x, int32_t y)
{
    if (!frameBuffer) return kDragNone;
    if (dragMode == kDragNone) {
        if (x < 0 || y < 0 || x >= width || y >= height) return kDragNone;
    } else {
        y = Clamp(y, 0, height - 1);
        if (dragMode == kDragSquare) x = Clamp(x, 0, squareWidth - 1);
    }
    if (squareWidth > 0 && x < squareWidth && dragMode != kDragHueBar) {
        // Dividing by the extent minus one lets the last pixel reach the full value: in a square
        // 184 wide, x = 183 gives 255 and x = 92 gives 128. The top row gives value 255 and the
        // bottom row 0.
        SetHSV(hue, x * 255 / PickSpan(squareWidth), 255 - y * 255 / PickSpan(height));
        return kDragSquare;
    }
    // Points in the gap between square and bar match neither test and pick nothing.
    if (x >= hueBarX && dragMode != kDragSquare) {
        SetHSV(y * 359 / PickSpan(height), saturation, value);
        return kDragHueBar;
    }
    return kDragNone;
}

LRESULT TQWin32DialogItemHSVColorPicker::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Signed, because with the mouse captured the coordinates can be negative.
    const int32_t x = static_cast<int16_t>(LOWORD(lParam));
    const int32_t y = static_cast<int16_t>(HIWORD(lParam));
    switch (message) {
    case WM_LBUTTONDOWN:
        // Pick runs while no drag is active, so the bounds test applies and its result decides
        // what will be dragged.
        dragMode = Pick(x, y);
        // The capture keeps moves and the release coming here after the cursor has left the
        // control.
        if (dragMode != kDragNone) SetCapture(hwnd);
        SendItemEvent(0, 0, 0, 0);
        break;
    case WM_MOUSEMOVE:
        if (dragMode != kDragNone) {
            Pick(x, y);
            SendItemEvent(0, 0, 0, 0);
        }
        break;
    case WM_LBUTTONUP:
        if (dragMode != kDragNone) {
            // The last pick still clamps to the dragged part; the drag ends
            // before the capture goes, so WM_CAPTURECHANGED finds none.
            Pick(x, y);
            dragMode = kDragNone;
            if (GetCapture() == hwnd) ReleaseCapture();
            SendItemEvent(0, 0, 0, 0);
        }
        break;
    case WM_CAPTURECHANGED:
        // Another window took the mouse: the drag is over.
        dragMode = kDragNone;
        break;
    default:
        break;
    }
    // The base class gets every message, including the ones handled above.
    return TQWin32DialogItemDIB::SubclassProc(hwnd, message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// Gradation picker
// ---------------------------------------------------------------------------

TQWin32DialogItemGradationColorPicker::TQWin32DialogItemGradationColorPicker(int32_t id)
    : TQWin32DialogItemDIB(id, 0, true),
      dragging(false),
      startColor(0xFF000000),
      endColor(0xFFFFFFFF),
      horizontal(true),
      longSide(0),
      crossStart(0),
      crossEnd(0),
      swatchSize(0),
      gradientStart(0),
      gradientLength(0),
      endSwatchStart(0)
{
}

bool TQWin32DialogItemGradationColorPicker::OnInitDialog(TQWin32DialogWindow* window, HWND dialog,
                                                         TQWin32Window* events)
{
    if (!window) {
        WriteLog("[TQWin32DialogItemGradationColorPicker::OnInitDialog]ダイアログウィンドウが必要です。\n");
        return false;
    }
    if (!TQWin32DialogItemDIB::OnInitDialog(window, dialog, events)) return false;
    AddControlStyle(controlHandle, SS_NOTIFY);
    return true;
}

// The swatches are squares of the short side if the gradient then keeps more than 6/8 of the long
// side. 200 x 20 gives swatches of 20, a gradient from 24 with length 152 and the end swatch at
// 180. Otherwise the gradient part takes 6/8 and the swatches are centred across: 160 x 40 gives
// swatches of 20, from 10 to 30 across.
void TQWin32DialogItemGradationColorPicker::ComputeGeometry()
{
    horizontal = width >= height;
    longSide = horizontal ? width : height;
    const int32_t shortSide = horizontal ? height : width;
    int32_t c = longSide * 6 / 8;
    if (c + 2 * shortSide < longSide) {
        swatchSize = shortSide;
        crossStart = 0;
        crossEnd = shortSide;
        c = longSide - 2 * shortSide;
    } else {
        swatchSize = (longSide - c) / 2;
        crossStart = (shortSide - swatchSize) / 2;
        crossEnd = shortSide - crossStart;
    }
    // Leaves 4 free pixels between the gradient and each swatch.
    gradientStart = swatchSize + 4;
    gradientLength = c - 8;
    endSwatchStart = c + swatchSize;
}

void TQWin32DialogItemGradationColorPicker::Draw()
{
    ClearBackground();
    ComputeGeometry();
    DrawSwatch(0, startColor);
    DrawGradient();
    DrawSwatch(endSwatchStart, endColor);
}

// along runs on the long side; horizontal decides whether it becomes x or y. The frame takes
// inclusive corners, the fill a size.
void TQWin32DialogItemGradationColorPicker::DrawSwatch(int32_t along, uint32_t colour)
{
    if (!frameBuffer || swatchSize < 1) return;
    const int32_t x = horizontal ? along : crossStart;
    const int32_t y = horizontal ? crossStart : along;
    frameBuffer->FrameRect(x, y, x + swatchSize - 1, y + swatchSize - 1, DialogColorTable[5]);
    frameBuffer->FillRect(x + 1, y + 1, swatchSize - 2, swatchSize - 2, colour);
}

uint32_t TQWin32DialogItemGradationColorPicker::ColorAt(int32_t f) const
{
    // The divisor is the last position, so f = 0 is exactly startColor and f = gradientLength - 1
    // exactly endColor.
    return MixColorBytes(startColor, endColor, f, gradientLength - 1);
}

void TQWin32DialogItemGradationColorPicker::DrawGradient()
{
    if (!frameBuffer || gradientLength < 2) return;
    const int32_t a1 = gradientStart;
    const int32_t a2 = gradientStart + gradientLength - 1;
    const int32_t c1 = crossStart;
    const int32_t c2 = crossEnd - 1;
    if (horizontal) {
        frameBuffer->FrameRect(a1, c1, a2, c2, DialogColorTable[5]);
    } else {
        frameBuffer->FrameRect(c1, a1, c2, a2, DialogColorTable[5]);
    }
    const int32_t across = crossEnd - crossStart - 2;
    // The first and last positions belong to the frame: for length 152 the loop fills 1 to 150.
    for (int32_t i = 1; i <= gradientLength - 2; ++i) {
        const uint32_t colour = ColorAt(i);
        if (horizontal) {
            frameBuffer->FillRect(gradientStart + i, crossStart + 1, 1, across, colour);
        } else {
            frameBuffer->FillRect(crossStart + 1, gradientStart + i, across, 1, colour);
        }
    }
}

// The gradient depends on both end colours, so it is redrawn with the swatch, using the geometry
// of the last Draw. No event is sent.
void TQWin32DialogItemGradationColorPicker::SetStartColor(uint32_t colour)
{
    startColor = colour;
    if (!frameBuffer) return;
    DrawSwatch(0, startColor);
    DrawGradient();
    Redraw();
}

void TQWin32DialogItemGradationColorPicker::SetEndColor(uint32_t colour)
{
    endColor = colour;
    if (!frameBuffer) return;
    DrawGradient();
    DrawSwatch(endSwatchStart, endColor);
    Redraw();
}

// True only for a pick in the gradient, which is what starts a drag. A swatch sends kind 1 (start)
// or 2 (end) and returns false, so it never starts one.
bool TQWin32DialogItemGradationColorPicker::Pick(int32_t x, int32_t y)
{
    if (!frameBuffer || gradientLength <= 1) return false;
    int32_t along = horizontal ? x : y;
    const int32_t across = horizontal ? y : x;
    if (dragging) {
        // Keeps a drag inside the gradient, so moving over a swatch picks the nearest end colour
        // instead of sending the swatch's event.
        along = Clamp(along, gradientStart, gradientStart + gradientLength - 1);
    } else if (along < 0 || along >= longSide || across < crossStart || across >= crossEnd) {
        return false;
    }
    if (along < swatchSize) {
        SendItemEvent(1, 0, 0, 0);
        return false;
    }
    if (along >= endSwatchStart) {
        SendItemEvent(2, 0, 0, 0);
        return false;
    }
    const int32_t f = along - gradientStart;
    // Drops the gaps beside the gradient: in the 200 x 20 example, positions 20 to 23 give a
    // negative f and 176 to 179 give 152 or more.
    if (f < 0 || f >= gradientLength) return false;
    SendItemEvent(0, static_cast<intptr_t>(ColorAt(f)), 0, 0);
    return true;
}

LRESULT TQWin32DialogItemGradationColorPicker::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const int32_t x = static_cast<int16_t>(LOWORD(lParam));
    const int32_t y = static_cast<int16_t>(HIWORD(lParam));
    switch (message) {
    case WM_LBUTTONDOWN:
        dragging = Pick(x, y);
        if (dragging) SetCapture(hwnd);
        break;
    case WM_MOUSEMOVE:
        if (dragging) Pick(x, y);
        break;
    case WM_LBUTTONUP:
        if (dragging) {
            // Picked while dragging is still set, so the point is clamped. The flag is cleared
            // before ReleaseCapture, which itself causes WM_CAPTURECHANGED.
            Pick(x, y);
            dragging = false;
            if (GetCapture() == hwnd) ReleaseCapture();
        }
        break;
    case WM_CAPTURECHANGED:
        // Losing the capture to another window ends the drag without a further pick.
        dragging = false;
        break;
    default:
        break;
    }
    return TQWin32DialogItemDIB::SubclassProc(hwnd, message, wParam, lParam);
}
