// The drawn dialog items' base: an owner-drawn static control (SS_OWNERDRAW
// in the template) whose picture the item paints into an off-screen 32-bit
// frame buffer of the control's client size and copies to the screen when
// Windows asks for the control's drawing (WM_DRAWITEM through the dialog
// window).
//
// The colour swatch button, the pair of current colours, the hue /
// saturation / value picker, the two-colour gradation picker
// (TQWin32DialogItemColor.h, TQWin32DialogItemColorPicker.h) and the
// picture list (TQWin32DialogItemPictureList.h) stand on it.
//
// The frame buffer exists from binding to RestoreWindowProc; a size change
// of the control makes a new one when the old one no longer fits. Every
// drawing operation does nothing without a buffer. Frame buffer pixels are
// 0xAARRGGBB, row length rounded up to a multiple of 4 pixels (GetWidth is
// the control's width, not the row length). User-interface thread only.
#pragma once

#include <stdint.h>

#include "win32/TQWin32DialogItem.h"

class TQWin32DIB32;  // 32-bit DIB section with its own memory DC (raster/surface/TQWin32DIB.h)
class TQWin32DIB;

class TQWin32DialogItemDIB : public TQWin32DialogItem {
public:
    // Focus return 0.
    TQWin32DialogItemDIB(int32_t controlId, int32_t layoutFlags, bool subclassed);
    ~TQWin32DialogItemDIB() override;

    // The base binding, then CreateFrameBuffer; false when either fails.
    bool OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events) override;
    // DestroyFrameBuffer, then the base restoring.
    void RestoreWindowProc() override;
    // The base rule, then the buffer follows the control's new client size:
    // a buffer that still fits (same row length and height) is drawn again
    // when the width changed; one that does not is made anew.
    void Reposition(int32_t width, int32_t height, int32_t baseWidth, int32_t baseHeight, const POINT* offset,
                    bool force) override;
    // Copies the item rectangle from the frame buffer to the given DC.
    void DrawItem(int32_t id, DRAWITEMSTRUCT* draw) override;

    // ---- virtual operations appended, in slot order ----------------------

    // Invalidates the control without erasing; the picture follows through
    // DrawItem.
    virtual void Redraw();
    virtual TQWin32DIB32* GetFrameBuffer();
    virtual int32_t GetWidth();
    virtual int32_t GetHeight();
    // 0xAARRGGBB; 0 means DialogColorTable entry 0.
    virtual void SetBackgroundColor(uint32_t colour);
    // A buffer of the control's client size, then Draw. False, with a log
    // line, when there is no control or the buffer cannot be made.
    virtual bool CreateFrameBuffer();
    virtual void DestroyFrameBuffer();
    // Paints the whole picture; the default only clears the background.
    virtual void Draw();
    // Fills the whole buffer with the background colour.
    virtual void ClearBackground();

    // ---- non-virtual operations -------------------------------------------

    // The buffer of the given size (any earlier one goes first), then Draw;
    // CreateFrameBuffer passes the control's client size. False, with the
    // log line, when the buffer cannot be made (a size below 1 pixel).
    // Tests draw unbound items through it.
    bool CreateFrameBufferOfSize(int32_t width, int32_t height);
    // The background colour in effect (entry 0 for 0).
    uint32_t EffectiveBackground() const;
    // The pixel at (x, y) of the buffer; 0 outside it or without one.
    uint32_t PixelAt(int32_t x, int32_t y);

    // ---- members ------------------------------------------------------------

    int32_t width;
    int32_t height;
    TQWin32DIB32* frameBuffer;
    uint32_t backgroundColor;
};

// The raised frame of the interface (entry 4 top and left, entry 5 bottom
// and right, and one pixel inside entry 2 top and left, entry 3 bottom and
// right) between two inclusive corners; sunken swaps each outline's two
// colours.
void DrawDialogFrame(TQWin32DIB* surface, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool sunken);

// Adds styles to a control's GWL_STYLE (nothing without control).
void AddControlStyle(HWND control, uint32_t style);
