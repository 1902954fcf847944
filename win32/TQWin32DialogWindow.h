// The dialog window: a framework frame (TQWin32StandardWindow) holding a
// child dialog made from a template of the program's resources.
//
// The dialog window owns its items (TQWin32DialogItem and kinds), binds them
// once the dialog exists, routes the dialog's commands, notifications,
// owner drawing and scroll messages to them, and moves or stretches them
// when a resizable dialog changes size. Every program dialog derives from
// it, handles its buttons in its own OnCommand override and its items'
// events in OnItemEvent; an event it does not handle (answer 0) goes on to
// the dialog window's parent windows.
//
// Templates: the child dialog is made with CreateDialogParamA and the frame
// as its parent, so a template is a control-style page
// (DS_CONTROL | WS_CHILD | WS_VISIBLE, placed at 0, 0). The frame is sized to
// it (or, when resizable, the dialog follows the frame).
//
// Modal use: construct the dialog object and its items, a create info with
// modal true, then RunModal (which creates and shows the dialog, disables its
// owner and runs the main window's loop, keeping the frame's menus, until
// the dialog's WM_QUIT brings its result: 1 for OK, 2 for Cancel as the
// dialog's OnCommand sets it). A dialog that cannot come up runs no loop.
// Modeless use (palettes): CreateAndShow with modal false; the program
// destroys the window when it is no longer wanted.
//
// Enter and Escape are dialog keys only in modal dialogs (WantsDialogKeys):
// in a modeless palette they reach the accelerators and the focused control.
// User-interface thread only.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"
#include "win32/TQWin32DialogItem.h"
#include "win32/TQWin32StandardWindow.h"

// Modal results the program's dialogs set before they close.
enum : int32_t {
    TQ_DIALOG_RESULT_OK = 1,
    TQ_DIALOG_RESULT_CANCEL = 2,
    // RunModal: the dialog could not come up (nothing ran).
    TQ_DIALOG_RESULT_FAILED = -1,
};

class TQWin32DialogWindowCreateInfo : public TQWin32WindowCreateInfo {
public:
    // Takes the non-null pointers of items[0 .. count - 1]; the info owns
    // them until the dialog takes them. Style WS_POPUP | WS_CAPTION |
    // WS_SYSMENU, extended style WS_EX_DLGMODALFRAME.
    TQWin32DialogWindowCreateInfo(int32_t resourceId, bool modal, int32_t count, TQWin32DialogItem* const* items);
    // Deletes the items no dialog took (after a failed creation, say).
    ~TQWin32DialogWindowCreateInfo() override;

    int32_t resourceId;
    bool modal;
    TQArray<TQWin32DialogItem*> items;
    // Keeps the sizing border of a style with WS_THICKFRAME (cleared when
    // false); the items then follow their layout rules.
    bool resizable;
    bool focusFirstTabStop;  // the modal flag: the first tab stop takes the frame's focus
    // -1 leaves the position alone; 0..8 place the frame on a 3 x 3 grid of
    // the anchor's client area (column = placement mod 3, row = div 3).
    int32_t placement;
    // Null: the parent object's window, else parentHandle, else the desktop.
    HWND anchor;
};

class TQWin32DialogWindow : public TQWin32StandardWindow {
public:
    explicit TQWin32DialogWindow(HINSTANCE instance);
    // A frame still there is destroyed (without a modal result) and items
    // still held are unbound and deleted.
    ~TQWin32DialogWindow() override;

    bool IsModal() override;
    void Relayout() override;
    int32_t OnDestroy(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnMouseWheel(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    // The first item that takes the id; else 105 closes the dialog window,
    // 104 shows the about box, anything else answers 1.
    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnNotify(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnSetFocus(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnSize(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnEnterSizeMove(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnExitSizeMove(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnDrawItem(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    // Style, the colour table (first dialog of the process), the common
    // control classes; then the standard window's step.
    bool PreCreate(TQWin32WindowCreateInfo* info) override;
    // The dialog, its items bound, the frame's size and place, the owner
    // disabled when modal.
    bool PostCreate(TQWin32WindowCreateInfo* info) override;
    // Enables the owner a modal dialog disabled.
    bool QueryDestroy() override;
    void OnPostDestroy() override;

    // ---- virtual operations appended, in slot order ----------------------

    virtual HWND GetDialogHandle();
    virtual void EnableItems(bool on);
    virtual void ToggleItemsEnabled();
    virtual TQArray<TQWin32DialogItem*>* GetItems();
    virtual TQWin32DialogItem* FindItemByHandle(HWND hwnd);
    virtual TQWin32DialogItem* FindItem(int32_t id);
    virtual int32_t FindItemIndex(int32_t id);
    virtual TQWin32DialogItem* GetItem(int32_t index);
    // Whether the message loop lets Enter and Escape reach IsDialogMessageW.
    virtual bool WantsDialogKeys(int32_t keyCode);
    // The first item that owns the control gets OnNotify with the message.
    virtual int32_t ForwardToItem(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
    // The procedure of every dialog the framework makes calls this.
    virtual INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // WM_INITDIALOG; the default answers 1.
    virtual INT_PTR OnDialogInit(HWND hwnd, WPARAM wParam, LPARAM lParam);
    // WM_SETFOCUS of the dialog; nothing in the default.
    virtual void OnDialogSetFocus(WPARAM wParam);
    // One item against the current layout size and the base size; nothing
    // unless frame and dialog exist, the window is resizable and an item is
    // given.
    virtual void RepositionItem(TQWin32DialogItem* item, bool force);
    // Resizable dialogs: the dialog takes the frame's client area less the
    // docked bars, the items follow their layout rules.
    virtual void LayoutItems();

    // ---- non-virtual operations -------------------------------------------

    // The modal run: CreateAndShow, then the main window's loop (this
    // window's own when there is none) with keep-menus set, so that the
    // frame's menus survive. Answers the modal result, or
    // TQ_DIALOG_RESULT_FAILED without running a loop when the info is not
    // modal or the dialog cannot come up (what was made is destroyed). A
    // WM_QUIT that is not the dialog's own (the program ending) destroys the
    // dialog, is posted again for the outer loop, and gives 0.
    int32_t RunModal(TQWin32DialogWindowCreateInfo* info);

    // ---- members ------------------------------------------------------------

    HWND dialogHandle;
    TQArray<TQWin32DialogItem*> items;
    bool resizable;
    bool focusFirstTabStop;
    int32_t baseWidth;
    int32_t baseHeight;
    bool modal;
    bool parentDisabled;
    int32_t modalResult;
    bool relayoutRunning;
    // PostCreate finished: only a dialog that came up ends a loop when it
    // goes (a modal one with its result, one without parent with 0).
    bool cameUp;

protected:
    // The layout rectangle (frame client area less the docked bars) and
    // its size; false without frame.
    bool ComputeLayoutArea(int32_t* width, int32_t* height);
    // Places the frame on the anchor's grid (placement 0..8).
    void ApplyPlacement(TQWin32DialogWindowCreateInfo* info);
    // Items: unbound and deleted, array emptied.
    void ReleaseItems();
};

// The position of a frame of the given size placed on the 3 x 3 grid of an
// anchor whose client area starts at origin (screen) with the given size:
// column placement mod 3 (left, centre, right), row placement div 3 (top,
// middle, bottom); integer division toward zero, so a frame larger than its
// anchor lands partly above and left of it. False for a placement outside
// 0..8.
bool ComputeDialogPlacement(int32_t placement, POINT origin, int32_t anchorWidth, int32_t anchorHeight,
                            int32_t frameWidth, int32_t frameHeight, POINT* position);

// The dialog procedure of every dialog and dialog page the framework makes:
// the dialog window object of the parent (the frame) gets DialogProc; TRUE
// while the frame has no object.
INT_PTR CALLBACK TQWin32DialogProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
