// Drawn colour items: the colour swatch button and the pair of current
// colours (drawing colour and background colour).
//
// Both are owner-drawn statics that get SS_NOTIFY when bound, so a click
// arrives as STN_CLICKED. The dialogs read and write the colour members
// directly and then call DrawColor.
//
// Events: the button sends kind 0 (no arguments) for a click; the dialog
// decides what a click does (the program opens the system colour chooser).
// The selector sends kind 0 with a = the new active index when a click
// changed it.
#pragma once

#include <stdint.h>

#include "win32/TQWin32DialogItemDIB.h"

class TQWin32DialogItemColorButton : public TQWin32DialogItemDIB {
public:
    explicit TQWin32DialogItemColorButton(int32_t controlId, uint32_t colour = 0xFF000000, int32_t layoutFlags = 0);

    // Fails, with a log line, without a dialog window.
    bool OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events) override;
    // STN_CLICKED of its own id: event kind 0. Always 1.
    int32_t OnCommand(int32_t id, int32_t code, LPARAM lParam) override;
    void Draw() override;

    // A raised frame around the whole buffer and the colour inside it
    // (inset 2 pixels), then Redraw; nothing without a buffer or for one
    // smaller than 4 x 4 pixels.
    void DrawColor();

    uint32_t color;
};

class TQWin32DialogItemColorSelector : public TQWin32DialogItemDIB {
public:
    TQWin32DialogItemColorSelector(int32_t controlId, uint32_t drawingColour = 0xFF000000,
                                   uint32_t backgroundColour = 0xFFFFFFFF, int32_t layoutFlags = 0);

    // Fails, with a log line, without a dialog window.
    bool OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events) override;
    // STN_CLICKED of its own id: the swatch under the click becomes the
    // active one; a click where both overlap toggles. Always 1. The point
    // is the press that sent the notification (the cursor may have moved
    // on since), or the cursor for a notification without a press.
    int32_t OnCommand(int32_t id, int32_t code, LPARAM lParam) override;
    // Keeps the point of a press for the STN_CLICKED the press sends.
    LRESULT SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Two squares of 4c (c = the smaller side / 6), swatch 0 top-left and
    // swatch 1 moved by (2c, 2c), overlapping in a 2c corner; the inactive
    // one first, the active one over it, then Redraw.
    void Draw() override;

    // Swatch 0 or 1: raised frame and colour (inset 2 pixels); no Redraw.
    // Nothing without a buffer, with swatch size 0 or another index.
    void DrawColor(int32_t index);
    // Which swatches contain the point (client coordinates; left and top
    // inclusive): bit 0 swatch 0, bit 1 swatch 1.
    int32_t HitSwatches(int32_t x, int32_t y) const;

    uint32_t colors[2];
    int32_t activeIndex;
    POINT swatchOrigin[2];
    int32_t swatchSize;
    POINT pressPoint;  // client point of the press being handled
    bool pressing;     // a press is being handled: pressPoint holds
};
