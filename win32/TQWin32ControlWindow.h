// The control-hosting window: a standard window that hosts one child
// control filling the area its docked bars leave free.
//
// After the window exists, PostCreate asks the kind for the control's
// creation record (CreateClient) and makes the control (PreCreateControl,
// CreateControl, PostCreateControl). On every restore or maximise, after
// the docked bars are placed, the control takes the client area between
// the top-docked and the bottom-docked bars (LayoutChildren). The MDI frame
// (TQWin32MDIWindow) is the kind whose control is the MDI client.
#pragma once

#include "win32/TQWin32StandardWindow.h"

// What CreateControl makes: a window of a system or registered class.
class TQWin32ControlCreateInfo {
public:
    // The two middle values are taken and ignored (callers pass the
    // control's position there; the layout places it).
    TQWin32ControlCreateInfo(const char* controlClassName, uint32_t controlStyle, int32_t ignoredA,
                             int32_t ignoredB, void* parameter);
    virtual ~TQWin32ControlCreateInfo();

    TQString className;   // narrow class name; empty: nothing can be made
    uint32_t style;
    uint32_t exStyle;     // 0
    HMENU menuOrId;       // 0
    void* createParameter;
};

class TQWin32ControlWindow : public TQWin32StandardWindow {
public:
    explicit TQWin32ControlWindow(HINSTANCE instance);
    ~TQWin32ControlWindow() override;

    // The bars are placed first (the window's OnSize), then the control,
    // for SIZE_RESTORED and SIZE_MAXIMIZED. Answers 0 (handled): a frame's
    // default procedure must neither resize the control over the bars nor
    // take the focus. Only a window whose default procedure is
    // DefMDIChildProcW answers 1.
    int32_t OnSize(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    // The control gets the focus; answers as OnSize.
    int32_t OnSetFocus(HWND hwnd, WPARAM wParam, LPARAM lParam) override;

    // ---- virtual operations appended, in slot order ----------------------

    // The control's creation record (owned by the caller); none fails the
    // window's PostCreate.
    virtual TQWin32ControlCreateInfo* CreateClient(TQWin32WindowCreateInfo* info) = 0;
    virtual bool PreCreateControl(TQWin32WindowCreateInfo* info, TQWin32ControlCreateInfo* controlInfo);
    virtual bool PostCreateControl(TQWin32WindowCreateInfo* info, TQWin32ControlCreateInfo* controlInfo);
    // CreateWindowExA of the control as a child of this window; on success
    // the control is laid out and gets the focus.
    virtual bool CreateControl(TQWin32WindowCreateInfo* info, TQWin32ControlCreateInfo* controlInfo);
    // Moves the control onto the client area that the docked bars leave.
    virtual void LayoutChildren();

    // The window's create steps: the standard window's, then the control.
    bool PostCreate(TQWin32WindowCreateInfo* info) override;

    // The hosted control; 0 until created.
    HWND control;
};
