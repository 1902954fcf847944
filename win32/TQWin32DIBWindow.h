// The frame-buffer window: a standard window whose client area is drawn
// only from an off-screen DIB of the client size.
//
// Subclasses render into the frame buffer whenever their content changes
// and invalidate what changed (InvalidateFrame); WM_PAINT copies exactly
// the invalid rectangle, with no background erase (the class has no brush),
// so nothing flickers. The buffer is made in PostCreate (a window without
// one is not created) and rebuilt on every restore or maximise; minimizing
// keeps it. Abstract: each kind supplies OnFrameBufferCreated.
#pragma once

#include "win32/TQWin32StandardWindow.h"

class TQWin32DIB;

class TQWin32DIBWindow : public TQWin32StandardWindow {
public:
    explicit TQWin32DIBWindow(HINSTANCE instance);
    // Deletes a frame buffer the kind has not freed in its OnPostDestroy.
    ~TQWin32DIBWindow() override;

    int32_t OnPaint(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnSize(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    bool PreCreate(TQWin32WindowCreateInfo* info) override;
    bool PostCreate(TQWin32WindowCreateInfo* info) override;

    // ---- virtual operations appended, in slot order ----------------------

    // InvalidateRect without erasing (none: the whole client area).
    virtual void InvalidateFrame(const RECT* rect);
    virtual TQWin32DIB* GetFrameBuffer();
    // (Re)makes the frame buffer at the client size and calls
    // OnFrameBufferCreated; false for a bit depth other than 16 and 32 or a
    // buffer that cannot be made (also for an empty client area).
    virtual bool CreateFrameBuffer();
    // After every successful creation: render the content again.
    virtual void OnFrameBufferCreated() = 0;
    // Drawing under and over the copied frame buffer.
    virtual void PrePaint(HDC dc);
    virtual void PostPaint(HDC dc);

    // 16 (RGB555) or 32.
    int32_t bitDepth;
    // Owned; null until the first CreateFrameBuffer.
    TQWin32DIB* frameBuffer;
};
