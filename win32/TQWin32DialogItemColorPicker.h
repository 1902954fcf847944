// Drawn colour pickers: the hue / saturation / value picker and the
// two-colour gradation picker. Both are subclassed owner-drawn statics
// (SS_NOTIFY added when bound) that follow a left-button drag with the
// mouse captured; they keep their values while unbound and draw only when
// a frame buffer exists.
//
// HSV picker: a saturation/value square at the left (saturation grows to
// the right, value downwards falls) and a hue bar at the right, each with
// an inverted marker. Event kind 0 (no arguments) on the press, every drag
// step and the release; the receiver reads hue, saturation and value and
// converts them with HSVToRGB (TQWin32DialogColors.h).
//
// Gradation picker: along its longer side the start swatch, a 4-pixel gap,
// the gradient between the two colours, a 4-pixel gap and the end swatch.
// Events: kind 0 with a = the colour (0xAARRGGBB) under the pointer while
// pressing or dragging in the gradient; kind 1 when the start swatch is
// pressed, kind 2 for the end swatch (neither starts a drag).
#pragma once

#include <stdint.h>

#include "win32/TQWin32DialogItemDIB.h"

class TQWin32DialogItemHSVColorPicker : public TQWin32DialogItemDIB {
public:
    enum : int32_t { kDragNone = 0, kDragHueBar = 1, kDragSquare = 2 };

    explicit TQWin32DialogItemHSVColorPicker(int32_t controlId, int32_t hue = 0, int32_t saturation = 0,
                                             int32_t value = 0, int32_t layoutFlags = 0);

    bool OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events) override;
    LRESULT SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void Draw() override;

    // Hue 0..359, saturation and value 0..255 (values outside are clamped);
    // repaints only what changed, then Redraw.
    void SetHSV(int32_t hue, int32_t saturation, int32_t value);
    // What lies under the point (client coordinates) at the current drag
    // mode: 2 the square (saturation and value set), 1 the hue bar (hue
    // set), 0 nothing (no change). While dragging the point is clamped to
    // the part being dragged.
    int32_t Pick(int32_t x, int32_t y);
    // The colour now chosen, 0xFFRRGGBB.
    uint32_t GetColor() const;

    int32_t hue;
    int32_t saturation;
    int32_t value;
    int32_t squareWidth;
    int32_t hueBarX;
    int32_t hueBarWidth;
    int32_t dragMode;

protected:
    void ComputeGeometry();
    void DrawHueBar();
    void DrawSquare();
    void InvertHueMarker();
    void InvertSquareMarker();
};

class TQWin32DialogItemGradationColorPicker : public TQWin32DialogItemDIB {
public:
    // Layout flags 0, subclassed; start colour 0xFF000000, end 0xFFFFFFFF.
    explicit TQWin32DialogItemGradationColorPicker(int32_t controlId);

    // Fails, with a log line, without a dialog window.
    bool OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events) override;
    LRESULT SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void Draw() override;

    // Store the colour and repaint that end (and the gradient), then Redraw.
    void SetStartColor(uint32_t colour);
    void SetEndColor(uint32_t colour);
    // True only for a point in the gradient (event kind 0 with its colour);
    // a swatch sends kind 1 or 2 and answers false. While dragging the
    // point is clamped along the gradient.
    bool Pick(int32_t x, int32_t y);
    // The colour at f of the gradient's length pixels: each byte
    // start + (end - start) x f / (length - 1).
    uint32_t ColorAt(int32_t f) const;

    bool dragging;
    uint32_t startColor;
    uint32_t endColor;
    bool horizontal;
    int32_t longSide;
    int32_t crossStart;
    int32_t crossEnd;
    int32_t swatchSize;
    int32_t gradientStart;
    int32_t gradientLength;
    int32_t endSwatchStart;

protected:
    void ComputeGeometry();
    void DrawSwatch(int32_t along, uint32_t colour);
    void DrawGradient();
};

// Each byte of the two colours mixed at f / n (integer, truncating toward
// zero): start + (end - start) x f / n. n below 1 gives the start colour.
uint32_t MixColorBytes(uint32_t start, uint32_t end, int32_t f, int32_t n);
