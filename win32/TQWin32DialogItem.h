// The dialog item base: the program-side object for one control (or one
// group of controls) of a dialog template.
//
// An item is made before its dialog exists, with the control id and its
// start value. When the dialog window has created the dialog it binds the
// item (OnInitDialog): the item finds its control by id, keeps its own
// address in the control's GWLP_USERDATA, takes over the control's window
// procedure when it needs the control's messages (subclassed), pushes its
// start value and remembers where the control sits so that a resizable
// dialog can move or stretch it. Afterwards it turns the control's
// notifications into item events (SendItemEvent, received as OnItemEvent by
// the dialog window and, when the dialog does not handle them, by its parent
// windows) and offers typed access to the value.
//
// TQWin32DialogBaseItem is the binding part; it also stands alone for the
// extra controls of a compound item (the buttons of a radio group, the
// up-down control beside a slider). TQWin32DialogItem adds the layout rule,
// the events switch and the message hooks; every item kind derives from it.
//
// Unbound items do not fail: what needs the control does nothing or answers
// the stored value or an empty text. Items are not reusable across dialogs.
// Members are public: the dialogs build several kinds member by member.
// The virtual operations are in their slot order; kinds append theirs.
// User-interface thread only.
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"
#include "core/text/TQString.h"
#include "core/text/TQWideString.h"

class TQWin32Window;
class TQWin32DialogWindow;

// Layout flags of TQWin32DialogItem (bits of one int32).
enum : int32_t {
    TQ_ITEM_MOVE_RIGHT = 0x01,      // moved right by the growth of the width
    TQ_ITEM_MOVE_DOWN = 0x02,       // moved down by the growth of the height
    TQ_ITEM_STRETCH_RIGHT = 0x04,   // right edge follows the growth of the width
    TQ_ITEM_STRETCH_DOWN = 0x08,    // bottom edge follows the growth of the height
    TQ_ITEM_KEEP_RECT = 0x10,       // only a forced reposition recomputes the place
    TQ_ITEM_START_DISABLED = 0x20,  // the control is disabled right after binding
};

// Where the keyboard focus goes after a left-button release on the control.
enum : int32_t {
    TQ_FOCUS_RETURN_NONE = 0,
    TQ_FOCUS_RETURN_DIALOG = 1,  // the dialog window's frame
    TQ_FOCUS_RETURN_MAIN = 2,    // the main window (TQWin32MainWindow)
};

class TQWin32DialogBaseItem {
public:
    explicit TQWin32DialogBaseItem(int32_t controlId);
    TQWin32DialogBaseItem(int32_t controlId, int32_t focusReturn, bool subclassed);

    // ---- virtual operations, in slot order --------------------------------

    // The control keeps no pointer to a deleted item: a procedure still
    // installed is given back first.
    virtual ~TQWin32DialogBaseItem();
    // True for the item's id (compound items: any of their ids).
    virtual bool IsId(int32_t id);
    virtual int32_t GetId(int32_t unused);
    // True for the control handle (compound items: any of their handles).
    virtual bool IsHandle(HWND hwnd);
    // The control handle; compound items pick the control by its id.
    virtual HWND GetHandle(int32_t id);
    // The dialog forwards mouse messages under a capture only to items that
    // answer true.
    virtual bool WantsCapturedMouse();
    virtual bool IsEnabled();
    virtual void Enable(bool on);
    // ShowWindow's answer (whether the control was visible); false without
    // control.
    virtual bool Show(bool on);
    // The control's text (Shift-JIS or UTF-16); empty without control. The
    // flag has a meaning for the edit box only (validate).
    virtual TQString GetText(bool flag);
    virtual TQWideString GetTextW(bool flag);
    // The flag has a meaning for the edit box only (select all).
    virtual void SetText(const char* text, bool flag);
    virtual void SetTextW(const WCHAR* text, bool flag);
    // Binds the item in the dialog (dialog window, dialog or page handle,
    // event receiver or none); false, with a log line, when the dialog or
    // the control is missing.
    virtual bool OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events);
    // Asked of every item once all are bound; false fails the dialog.
    virtual bool OnDialogReady();
    // The value kinds read the control's value into their members.
    virtual void CommitValue();
    // Gives the control its own procedure back.
    virtual void RestoreWindowProc();
    // The procedure of a subclassed control: the previous procedure, then
    // the focus return after WM_LBUTTONUP. Kinds that handle messages call
    // this at the end of their own.
    virtual LRESULT SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    // ---- non-virtual operations -------------------------------------------

    // Points a control (the item's, or a child of it such as the edit field
    // of a combo box) at this item: user data, and with subclass the item
    // window procedure; the control's previous procedure is answered (0
    // when not subclassed). A control that is a framework window keeps its
    // user data and procedure (0).
    WNDPROC AttachControl(HWND control, bool subclass);
    // The control's previous procedure back, and its user data cleared when
    // it still names this item.
    void DetachControl(HWND control, WNDPROC previous);

    // ---- members ------------------------------------------------------------

    int32_t controlId;
    TQWin32DialogWindow* dialogWindow;
    TQWin32Window* eventWindow;
    HWND dialogHandle;
    HWND controlHandle;
    int32_t focusReturn;
    bool subclassed;
    WNDPROC previousProc;
};

class TQWin32DialogItem : public TQWin32DialogBaseItem {
public:
    explicit TQWin32DialogItem(int32_t controlId, int32_t layoutFlags = 0);
    TQWin32DialogItem(int32_t controlId, int32_t layoutFlags, int32_t focusReturn, bool subclassed);
    ~TQWin32DialogItem() override;

    // The base binding, then the control's rectangles and client offset and
    // the start-disabled flag.
    bool OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events) override;

    // ---- virtual operations appended, in slot order ----------------------

    virtual bool IsEventEnabled();
    virtual void EnableEvent(bool on);
    // Moves or stretches the control for a dialog of the new size that was
    // designed for the base size (layout flags), plus an offset when given;
    // a dialog smaller than its base leaves the control where it was put.
    virtual void Reposition(int32_t width, int32_t height, int32_t baseWidth, int32_t baseHeight, const POINT* offset,
                            bool force);
    // The dialog window starts or ends a size or move loop.
    virtual void OnEnterSizeMove();
    virtual void OnExitSizeMove();
    // Owner drawing; nothing in the base.
    virtual void DrawItem(int32_t id, DRAWITEMSTRUCT* draw);
    // WM_COMMAND of the control; the base answers 1 (not handled).
    virtual int32_t OnCommand(int32_t id, int32_t code, LPARAM lParam);
    // WM_NOTIFY of the control and the messages the dialog forwards
    // (scroll messages); the base answers 0.
    virtual int32_t OnNotify(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    // ---- non-virtual operations -------------------------------------------

    // Reports a change (kind 0 is the item's main change). Events off: 1.
    // An event window: its answer. Unbound: 0. Otherwise the frame of the
    // dialog, then its parent windows in turn until one answers non-zero;
    // 0 when none handled it.
    int32_t SendItemEvent(int32_t kind, intptr_t a, intptr_t b, intptr_t c);
    // Client offset = the control's client origin minus the dialog's, in
    // screen pixels.
    void RefreshClientOffset();
    // A control's window rectangle in the dialog's client coordinates.
    RECT GetRectInDialog(HWND control) const;
    // A companion control of a compound item (an edit box or up-down beside
    // the main control): moved right by as much as the main control's right
    // edge moved from its initial place, keeping its size and its initial
    // vertical place.
    void MoveCompanion(HWND control, const RECT& initial, RECT* current);

    // ---- members ------------------------------------------------------------

    RECT initialRect;
    RECT currentRect;
    POINT clientOffset;
    int32_t layoutFlags;
    bool eventsOn;
};

// The layout rule of Reposition as plain rectangle maths: false when the
// control does not move at all (flags 0); otherwise the rectangle to give
// it. Flag 0x10 without force keeps the current rectangle; else the initial
// one grows by the positive growth dx = width - base width (0x01 moves both
// edges, 0x04 the right edge) and dy likewise (0x02, 0x08), and a given
// offset moves both corners.
bool ComputeItemRect(int32_t flags, const RECT& initial, const RECT& current, int32_t width, int32_t height,
                     int32_t baseWidth, int32_t baseHeight, const POINT* offset, bool force, RECT* result);

// A control's whole text as Shift-JIS or UTF-16; empty for an empty text
// or no control.
TQString ReadControlText(HWND control);
TQWideString ReadControlTextW(HWND control);

// The window procedure of subclassed controls: the item in the control's
// user data gets SubclassProc; a control without one gets DefWindowProcW.
// It runs as an item dispatch (below).
LRESULT CALLBACK TQWin32DialogItemWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Item code runs inside a dispatch: a control's message through the item
// procedure, or the dialog forwarding a command, a notification, a scroll
// or a drawing to an item. An event handler there may destroy the dialog,
// and the dialog its items, while the item's code is still to return to.
// So an item released while any dispatch runs is unbound at once (its
// procedures given back, its handles and windows cleared, its events off:
// an unbound item does nothing) and deleted when the outermost dispatch
// ends. User-interface thread only.
class TQWin32ItemDispatch {
public:
    TQWin32ItemDispatch();
    // The outermost one deletes the items released meanwhile.
    ~TQWin32ItemDispatch();
    TQWin32ItemDispatch(const TQWin32ItemDispatch&) = delete;
    TQWin32ItemDispatch& operator=(const TQWin32ItemDispatch&) = delete;
};

// Gives the item its control's procedure back and deletes it: at once
// outside every dispatch, else unbound now and deleted after the dispatch.
void ReleaseDialogItem(TQWin32DialogItem* item);
