// The dialog item base: binding, subclassing, text, layout and events.
#include "win32/TQWin32DialogItem.h"

#include "core/containers/TQArray.h"

#include <new>

#include "core/TQLog.h"
#include "win32/TQWin32DialogWindow.h"
#include "win32/TQWin32Window.h"

// ---------------------------------------------------------------------------
// Item window procedure
// ---------------------------------------------------------------------------

namespace {

// The dispatches running, and the items released inside them.
int32_t dispatchDepth = 0;
// Items wait here, already unbound, until dispatchDepth falls back to zero. The list owns them
// from ReleaseDialogItem until the outermost dispatch deletes them.
TQArray<TQWin32DialogItem*> releasedItems;

} // namespace

TQWin32ItemDispatch::TQWin32ItemDispatch()
{
    ++dispatchDepth;
}

TQWin32ItemDispatch::~TQWin32ItemDispatch()
{
    // An inner dispatch only counts down, because item code further up the call stack still has to
    // return into its object.
    if (--dispatchDepth > 0) return;
    dispatchDepth = 0;
    // Deleting an item runs no item code that could release another, but
    // the list is taken first all the same.
    while (releasedItems.GetCount() > 0) {
        // Items are taken from the end, so the one released last is deleted first. Removing the
        // entry before the delete keeps a dead pointer out of the list.
        const int32_t last = releasedItems.GetCount() - 1;
        TQWin32DialogItem* item = releasedItems[last];
        releasedItems.RemoveAt(last);
        delete item;
    }
}

void ReleaseDialogItem(TQWin32DialogItem* item)
{
    if (!item) return;
    // This has to come before the handles are cleared below, since RestoreWindowProc finds the
    // control through controlHandle. It is virtual, so a kind that attached further controls can
    // give those back too.
    item->RestoreWindowProc();
    if (dispatchDepth == 0 || releasedItems.Add(item) < 0) {
        delete item;
        return;
    }
    // Unbound: what the item's code still does after the event finds no
    // control, no dialog and no receiver.
    item->eventsOn = false;
    item->controlHandle = nullptr;
    // SendItemEvent reads this null after a handler returns, as the sign that the dialog went away
    // during the event.
    item->dialogHandle = nullptr;
    item->dialogWindow = nullptr;
    item->eventWindow = nullptr;
}

LRESULT CALLBACK TQWin32DialogItemWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // AttachControl stored the pointer as a TQWin32DialogBaseItem, so it is read back as that same
    // type and the virtual call then reaches the derived kind.
    TQWin32DialogBaseItem* item = reinterpret_cast<TQWin32DialogBaseItem*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!item) return DefWindowProcW(hwnd, message, wParam, lParam);
    // Declared before the call so that its destructor runs after SubclassProc has returned. A
    // handler that releases this very item therefore leaves the object alive until its code is
    // finished.
    TQWin32ItemDispatch dispatch;
    return item->SubclassProc(hwnd, message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// TQWin32DialogBaseItem
// ---------------------------------------------------------------------------

TQWin32DialogBaseItem::TQWin32DialogBaseItem(int32_t id)
    : controlId(id),
      dialogWindow(nullptr),
      eventWindow(nullptr),
      dialogHandle(nullptr),
      controlHandle(nullptr),
      focusReturn(TQ_FOCUS_RETURN_NONE),
      subclassed(false),
      previousProc(nullptr)
{
}

TQWin32DialogBaseItem::TQWin32DialogBaseItem(int32_t id, int32_t focus, bool subclass)
    : TQWin32DialogBaseItem(id)
{
    focusReturn = focus;
    subclassed = subclass;
}

TQWin32DialogBaseItem::~TQWin32DialogBaseItem()
{
    // Normally done by the dialog window; an item deleted while its control
    // still runs the item procedure must not leave it pointing here.
    if (previousProc && controlHandle && IsWindow(controlHandle)) TQWin32DialogBaseItem::RestoreWindowProc();
}

bool TQWin32DialogBaseItem::IsId(int32_t id)
{
    return id == controlId;
}

int32_t TQWin32DialogBaseItem::GetId(int32_t)
{
    return controlId;
}

bool TQWin32DialogBaseItem::IsHandle(HWND hwnd)
{
    // An unbound item has a null controlHandle; without the first test it would claim a null hwnd
    // as its own.
    return hwnd && hwnd == controlHandle;
}

HWND TQWin32DialogBaseItem::GetHandle(int32_t)
{
    return controlHandle;
}

bool TQWin32DialogBaseItem::WantsCapturedMouse()
{
    return false;
}

bool TQWin32DialogBaseItem::IsEnabled()
{
    return controlHandle && IsWindowEnabled(controlHandle);
}

void TQWin32DialogBaseItem::Enable(bool on)
{
    if (controlHandle) EnableWindow(controlHandle, on ? TRUE : FALSE);
}

bool TQWin32DialogBaseItem::Show(bool on)
{
    if (!controlHandle) return false;
    return ShowWindow(controlHandle, on ? SW_SHOW : SW_HIDE) != FALSE;
}

// The text of a control as Shift-JIS: empty for an empty text or no control.
// The length asked first may be an upper bound (code page conversion): the
// text read is taken as it came.
TQString ReadControlText(HWND control)
{
    if (!control) return TQString();
    const int32_t length = GetWindowTextLengthA(control);
    if (length <= 0) return TQString();
    char* buffer = new (std::nothrow) char[static_cast<size_t>(length) + 1];
    if (!buffer) return TQString();
    // The size passed includes the terminator, the answer does not: a text of 5 bytes asks for 6
    // and gets 5. When nothing was read the text stays empty.
    const int32_t got = GetWindowTextA(control, buffer, length + 1);
    TQString text;
    if (got > 0) text = TQString(buffer, got, 0);
    delete[] buffer;
    return text;
}

TQWideString ReadControlTextW(HWND control)
{
    if (!control) return TQWideString();
    const int32_t length = GetWindowTextLengthW(control);
    if (length <= 0) return TQWideString();
    WCHAR* buffer = new (std::nothrow) WCHAR[static_cast<size_t>(length) + 1];
    if (!buffer) return TQWideString();
    const int32_t got = GetWindowTextW(control, buffer, length + 1);
    TQWideString text;
    if (got > 0) {
        // Assign is given no length, so the end of the text must be marked at the count really
        // read, which can be below the length asked first.
        buffer[got] = 0;
        text.Assign(buffer);
    }
    delete[] buffer;
    return text;
}

TQString TQWin32DialogBaseItem::GetText(bool)
{
    return ReadControlText(controlHandle);
}

TQWideString TQWin32DialogBaseItem::GetTextW(bool)
{
    return ReadControlTextW(controlHandle);
}

void TQWin32DialogBaseItem::SetText(const char* text, bool)
{
    // A null text empties the control.
    if (controlHandle) SetWindowTextA(controlHandle, text ? text : "");
}

void TQWin32DialogBaseItem::SetTextW(const WCHAR* text, bool)
{
    if (controlHandle) SetWindowTextW(controlHandle, text ? text : L"");
}

WNDPROC TQWin32DialogBaseItem::AttachControl(HWND control, bool subclass)
{
    if (!control) return nullptr;
    // A framework window keeps its object in its user data; it is never
    // taken over by an item.
    if (TQWin32Window::FromHandle(control)) return nullptr;
    // The user data is set before the procedure: a message arriving at the item procedure without
    // an item there would go to DefWindowProcW and bypass the control's own behaviour. The former
    // user data is not kept.
    SetWindowLongPtrW(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    if (!subclass) return nullptr;
    return reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TQWin32DialogItemWindowProc)));
}

void TQWin32DialogBaseItem::DetachControl(HWND control, WNDPROC previous)
{
    // The control may already be destroyed when its item is released, and then there is nothing to
    // give back.
    if (!control || !IsWindow(control)) return;
    // Reverse order of AttachControl: the procedure goes first, so the item procedure is not left
    // running with its user data cleared. A null previous means the control was not subclassed,
    // and its procedure is left alone.
    if (previous) SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    // Another item may have attached itself to the control since; its pointer must survive.
    if (GetWindowLongPtrW(control, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this)) {
        SetWindowLongPtrW(control, GWLP_USERDATA, 0);
    }
}

bool TQWin32DialogBaseItem::OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events)
{
    if (!dialog) {
        WriteLog("[TQWin32DialogBaseItem::OnInitDialog]ダイアログが生成されていません。\n");
        return false;
    }
    // These fields are set before the control is looked up, so after a failure for a missing
    // control dialogHandle is set while controlHandle is null. The operations test controlHandle
    // for that reason.
    dialogWindow = window;
    eventWindow = events;
    dialogHandle = dialog;
    controlHandle = GetDlgItem(dialog, controlId);
    // The unnamed labels: 0xFFFF in classic templates, -1 in extended ones.
    if (!controlHandle && controlId == 0xFFFF) controlHandle = GetDlgItem(dialog, -1);
    if (!controlHandle) {
        WriteLog("[TQWin32DialogBaseItem::OnInitDialog]ダイアログにアイテムID%dが存在しません\n",
                 static_cast<int>(controlId));
        return false;
    }
    // Stays null for a control that is not subclassed or is a framework window, and
    // RestoreWindowProc then changes no procedure.
    previousProc = AttachControl(controlHandle, subclassed);
    return true;
}

bool TQWin32DialogBaseItem::OnDialogReady()
{
    return true;
}

void TQWin32DialogBaseItem::CommitValue() {}

void TQWin32DialogBaseItem::RestoreWindowProc()
{
    if (!controlHandle) return;
    DetachControl(controlHandle, previousProc);
    // Cleared so that a second call, such as the one from the destructor, does not install the old
    // procedure again over one set later.
    previousProc = nullptr;
}

LRESULT TQWin32DialogBaseItem::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // CallWindowProcW is required because the value SetWindowLongPtrW answered may be a special
    // handle rather than a callable address. The control handles the message first; if that led to
    // the dialog's end, dialogWindow is null by the time the focus return below tests it.
    const LRESULT result = previousProc ? CallWindowProcW(previousProc, hwnd, message, wParam, lParam)
                                        : DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_LBUTTONUP) {
        if (focusReturn == TQ_FOCUS_RETURN_DIALOG) {
            if (dialogWindow && dialogWindow->handle) SetFocus(dialogWindow->handle);
        } else if (focusReturn == TQ_FOCUS_RETURN_MAIN) {
            if (TQWin32MainWindow && TQWin32MainWindow->handle) SetFocus(TQWin32MainWindow->handle);
        }
    }
    return result;
}

// ---------------------------------------------------------------------------
// TQWin32DialogItem
// ---------------------------------------------------------------------------

TQWin32DialogItem::TQWin32DialogItem(int32_t id, int32_t flags)
    : TQWin32DialogBaseItem(id),
      initialRect{0, 0, 0, 0},
      currentRect{0, 0, 0, 0},
      clientOffset{0, 0},
      layoutFlags(flags),
      eventsOn(true)
{
}

TQWin32DialogItem::TQWin32DialogItem(int32_t id, int32_t flags, int32_t focus, bool subclass)
    : TQWin32DialogItem(id, flags)
{
    focusReturn = focus;
    subclassed = subclass;
}

TQWin32DialogItem::~TQWin32DialogItem() {}

RECT TQWin32DialogItem::GetRectInDialog(HWND control) const
{
    RECT rect = {0, 0, 0, 0};
    if (!control) return rect;
    GetWindowRect(control, &rect);
    // GetWindowRect answers screen coordinates; the two corners are mapped together as two points.
    // Without a dialog the rectangle stays in screen coordinates.
    if (dialogHandle) MapWindowPoints(nullptr, dialogHandle, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void TQWin32DialogItem::RefreshClientOffset()
{
    if (!controlHandle || !dialogHandle) return;
    POINT control = {0, 0};
    POINT dialog = {0, 0};
    ClientToScreen(controlHandle, &control);
    ClientToScreen(dialogHandle, &dialog);
    // With the control's client origin at (340,260) and the dialog's at (300,200) on the screen,
    // the offset is (40,60). A border of the control counts in it, unlike in currentRect, which
    // starts at the window's outer edge.
    clientOffset.x = control.x - dialog.x;
    clientOffset.y = control.y - dialog.y;
}

bool TQWin32DialogItem::OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events)
{
    if (!TQWin32DialogBaseItem::OnInitDialog(window, dialog, events)) return false;
    // The template's place, kept as the fixed base of later layouts. It must be taken before the
    // first Reposition, or growth would be added twice.
    initialRect = GetRectInDialog(controlHandle);
    currentRect = initialRect;
    RefreshClientOffset();
    // Needs the control handle, so it follows the base binding.
    if (layoutFlags & TQ_ITEM_START_DISABLED) Enable(false);
    return true;
}

bool TQWin32DialogItem::IsEventEnabled()
{
    return eventsOn;
}

void TQWin32DialogItem::EnableEvent(bool on)
{
    eventsOn = on;
}

bool ComputeItemRect(int32_t flags, const RECT& initial, const RECT& current, int32_t width, int32_t height,
                     int32_t baseWidth, int32_t baseHeight, const POINT* offset, bool force, RECT* result)
{
    // Any non-zero flags pass, even TQ_ITEM_START_DISABLED alone: such an item gets its initial
    // rectangle, plus the offset if given, and is put there again by Reposition.
    if (flags == 0 || !result) return false;
    if ((flags & TQ_ITEM_KEEP_RECT) && !force) {
        *result = current;
        return true;
    }
    RECT rect = initial;
    // Only growth counts: a dialog below its base size keeps the template's
    // places.
    const int32_t dx = width - baseWidth;
    // The rectangle starts from the initial one at each call, so repeated resizing does not
    // accumulate. Base 400 x 300 and size 500 x 280 give dx = 100 and dy = -20: the width rules
    // apply, the height rules do not.
    const int32_t dy = height - baseHeight;
    if (dx > 0) {
        if (flags & TQ_ITEM_MOVE_RIGHT) {
            rect.left += dx;
            rect.right += dx;
        }
        // Move and stretch add up: edges 10 and 60 with dx = 100 and both flags become 110 and
        // 260.
        if (flags & TQ_ITEM_STRETCH_RIGHT) rect.right += dx;
    }
    if (dy > 0) {
        if (flags & TQ_ITEM_MOVE_DOWN) {
            rect.top += dy;
            rect.bottom += dy;
        }
        if (flags & TQ_ITEM_STRETCH_DOWN) rect.bottom += dy;
    }
    // The offset applies whatever the growth, also to a dialog smaller than its base.
    if (offset) {
        rect.left += offset->x;
        rect.right += offset->x;
        rect.top += offset->y;
        rect.bottom += offset->y;
    }
    *result = rect;
    return true;
}

void TQWin32DialogItem::Reposition(int32_t width, int32_t height, int32_t baseWidth, int32_t baseHeight,
                                   const POINT* offset, bool force)
{
    if (!controlHandle) return;
    RECT rect;
    if (!ComputeItemRect(layoutFlags, initialRect, currentRect, width, height, baseWidth, baseHeight, offset, force,
                         &rect)) {
        return;
    }
    currentRect = rect;
    // SWP_NOZORDER makes the null second argument ignored and keeps the control's place in the
    // z-order, which is also the dialog's tab order.
    SetWindowPos(controlHandle, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOACTIVATE | SWP_NOZORDER);
    // clientOffset depends on the place just set and would be stale without this.
    RefreshClientOffset();
}

void TQWin32DialogItem::MoveCompanion(HWND control, const RECT& initial, RECT* current)
{
    if (!control || !current) return;
    // Reads currentRect, so the main control must have been repositioned first. Its right edge
    // going from 200 to 260, by moving or stretching, shifts a companion at 210..240 to 270..300.
    const int32_t dx = currentRect.right - initialRect.right;
    RECT rect = initial;
    rect.left += dx;
    rect.right += dx;
    *current = rect;
    SetWindowPos(control, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOACTIVATE | SWP_NOZORDER);
}

void TQWin32DialogItem::OnEnterSizeMove() {}

void TQWin32DialogItem::OnExitSizeMove() {}

void TQWin32DialogItem::DrawItem(int32_t, DRAWITEMSTRUCT*) {}

int32_t TQWin32DialogItem::OnCommand(int32_t, int32_t, LPARAM)
{
    return 1;
}

int32_t TQWin32DialogItem::OnNotify(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

int32_t TQWin32DialogItem::SendItemEvent(int32_t kind, intptr_t a, intptr_t b, intptr_t c)
{
    if (!eventsOn) return 1;
    // An event window's answer is final, even 0: the parent windows are not asked then.
    if (eventWindow) return eventWindow->OnItemEvent(dialogHandle, controlId, kind, a, b, c, 0);
    if (!controlHandle || !dialogHandle) return 0;
    // The frame of the dialog, then its parents: a shared handler may sit
    // above the dialog window.
    for (TQWin32Window* window = TQWin32Window::FromHandle(GetParent(dialogHandle)); window;
         window = window->parent) {
        // The test after this call reads a member of the item, so a sender whose handler may
        // destroy the dialog has to run inside a TQWin32ItemDispatch; outside one,
        // ReleaseDialogItem deletes the item at once. The loop also must not touch window again
        // before that test.
        const int32_t answer = window->OnItemEvent(dialogHandle, controlId, kind, a, b, c, 0);
        // A handler that destroyed the dialog released this item (it is
        // unbound now): the windows above may be gone with it.
        if (answer != 0 || !dialogHandle) return answer;
    }
    return 0;
}
