// The tool bar: the tool bar control ("ToolbarWindow32") with a bitmap
// strip of button images, as a framework window docked at the top of its
// parent (the frame).
//
// The create info builds the buttons from a list of command ids: an id
// below 1 is a separator, every other id a button whose image is the next
// image of the strip. Light grey (0xC0C0C0) in the strip is transparent.
// The control keeps its own window procedure; the subclass cleans up when
// the control is destroyed and passes the pop-up menus of drop-down
// buttons (WM_INITMENUPOPUP) to the parent, so that the frame's usual menu
// code enables their items.
#pragma once

#include "win32/TQWin32Window.h"
// After the Windows definitions (TQWin32Window.h brings them).
#include <commctrl.h>

class TQWin32ToolBarCreateInfo : public TQWin32WindowCreateInfo {
public:
    // For each of buttonCount entries of commandIds: below 1 a separator,
    // else a button with the next image, that id, its state (TBSTATE_...,
    // none: TBSTATE_ENABLED) and style (BTNS_..., none: 0), and the entry's
    // index (separators counted) as its string. No ids: no buttons.
    TQWin32ToolBarCreateInfo(uint16_t bitmapId, int32_t imageCount, int32_t buttonCount, const int32_t* commandIds,
                             const uint8_t* styles, const uint8_t* states);
    ~TQWin32ToolBarCreateInfo() override;

    bool vertical;          // false; adds CCS_NOMOVEY | CCS_VERT
    bool flat;              // true; adds TBSTYLE_FLAT after creation
    bool wrapable;          // true; adds TBSTYLE_WRAPABLE
    uint16_t bitmap;        // resource id of the image strip
    int32_t imageCount;     // equal-width images in the strip
    TQArray<TBBUTTON> buttons;
};

class TQWin32ToolBar : public TQWin32Window {
public:
    explicit TQWin32ToolBar(HINSTANCE instance);
    // A control that outlives the object gets its procedure back and lets
    // go of the image list before the list goes.
    ~TQWin32ToolBar() override;

    // Class, style, dock kind 1; needs a TQWin32ToolBarCreateInfo with a
    // parent.
    bool PreCreate(TQWin32WindowCreateInfo* info) override;
    // Docks and subclasses the control, loads the strip into an image list
    // and adds the buttons.
    bool PostCreate(TQWin32WindowCreateInfo* info) override;
    void OnPostDestroy() override;
    // WM_SIZE to the control, which places itself at the top edge.
    void FitToParent(WPARAM wParam, LPARAM lParam) override;

    // ---- virtual operations appended, in slot order ----------------------

    // The subclassed control's messages: WM_DESTROY runs OnPostDestroy
    // first; WM_INITMENUPOPUP goes to the parent's OnInitMenuPopup (0);
    // everything else goes on to the control's own procedure.
    virtual LRESULT ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HIMAGELIST imageList;  // owned; 0 when none
    WNDPROC previousProc;
};
