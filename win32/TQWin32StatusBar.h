// The status bar: the status control ("msctls_statusbar32") as a framework
// window docked at the bottom of its parent.
//
// It starts as one simple text field; SetParts divides it. The control
// keeps its own window procedure; the framework subclasses it only to
// clean up when it is destroyed (the bar then leaves its parent's docked
// children and gives the control its procedure back).
#pragma once

#include "win32/TQWin32Window.h"

class TQWin32StatusBar : public TQWin32Window {
public:
    explicit TQWin32StatusBar(HINSTANCE instance);
    // A control that outlives the object gets its procedure back.
    ~TQWin32StatusBar() override;

    // Class, style (a size grip when the parent has WS_THICKFRAME), dock
    // kind 2; needs a parent.
    bool PreCreate(TQWin32WindowCreateInfo* info) override;
    // Docks, subclasses and switches the control to simple mode.
    bool PostCreate(TQWin32WindowCreateInfo* info) override;
    void OnPostDestroy() override;
    // WM_SIZE to the control, which places itself at the bottom edge.
    void FitToParent(WPARAM wParam, LPARAM lParam) override;

    // ---- virtual operations appended, in slot order ----------------------

    // The subclassed control's messages: WM_DESTROY runs OnPostDestroy
    // first; everything goes on to the control's own procedure.
    virtual LRESULT ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Leaves simple mode and sets the parts (right edges in client pixels,
    // -1 for the last: to the edge); answers SB_SETPARTS's result.
    virtual LRESULT SetParts(int32_t count, const int32_t* rightEdges);
    // The part's text into buffer (bufferSize in characters, the zero
    // included): 1 when copied; minus the text length, buffer untouched,
    // when it does not fit; 0 without a control or buffer.
    virtual int32_t GetText(WCHAR* buffer, int32_t bufferSize, int32_t part);
    // SB_SETTEXTW / SB_SETTEXTA with part | flags (SBT_NOBORDERS ...).
    virtual LRESULT SetTextW(const WCHAR* text, int32_t part, uint32_t flags);
    virtual LRESULT SetText(const char* text, int32_t part, uint32_t flags);

    WNDPROC previousProc;
};
