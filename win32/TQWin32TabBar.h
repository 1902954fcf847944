// The tab bar: a tab control ("SysTabControl32") as a framework window at
// the top or the bottom edge of a palette window.
//
// The bar takes the dock kind its creator gives (1 top, 2 bottom) and
// places itself: the full width of the area its parent's docked bars of
// the same edge leave, as high as the tab strip. Its owner adds and selects
// the tabs with the control's own messages. With a font height the tabs
// use the system's icon-title font at that height (the bar owns the font).
#pragma once

#include "win32/TQWin32Window.h"

class TQWin32TabBarCreateInfo : public TQWin32WindowCreateInfo {
public:
    TQWin32TabBarCreateInfo();
    ~TQWin32TabBarCreateInfo() override;

    int32_t fontHeight;  // character height in pixels; 0 keeps the control's font
};

class TQWin32TabBar : public TQWin32Window {
public:
    explicit TQWin32TabBar(HINSTANCE instance);
    // A control that outlives the object gets its procedure and font back.
    ~TQWin32TabBar() override;

    // Class and style; needs an info with a parent.
    bool PreCreate(TQWin32WindowCreateInfo* info) override;
    // The font, docking and the subclass.
    bool PostCreate(TQWin32WindowCreateInfo* info) override;
    void OnPostDestroy() override;
    // Moves the bar to its edge of the layout rectangle, as high as the
    // tab strip (TCM_ADJUSTRECT).
    void FitToParent(WPARAM wParam, LPARAM lParam) override;

    // ---- virtual operations appended, in slot order ----------------------

    // The subclassed control's messages: WM_DESTROY runs OnPostDestroy
    // first; everything goes on to the control's own procedure.
    virtual LRESULT ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    // ---- non-virtual operations -------------------------------------------

    // Removes a tab; deleting the focused last tab moves the focus to the
    // tab before it first. An index outside the tabs does nothing.
    void DeleteTab(int32_t index);
    // The tab under the mouse cursor (edges included), or -1.
    int32_t GetTabAtCursor();

    WNDPROC previousProc;
    int32_t stripHeight;  // -1 until laid out
    HFONT font;           // owned; 0 when none
};
