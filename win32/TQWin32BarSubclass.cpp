// The subclass of the bar controls.
#include "win32/TQWin32Bar_p.h"

#include "win32/TQWin32StatusBar.h"
#include "win32/TQWin32TabBar.h"
#include "win32/TQWin32ToolBar.h"

namespace {

// The control's own procedure, kept beside the subclass.
const WCHAR kPreviousProcProperty[] = TQ_WTEXT("TQWin32BarPrevious");

} // namespace

// One procedure serves three kinds of bar, so the object's runtime type picks the ControlProc. A
// null window fails all three casts and reaches the fallback below.
LRESULT CALLBACK TQWin32BarSubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    TQWin32Window* window = TQWin32Window::FromHandle(hwnd);
    if (TQWin32StatusBar* status = dynamic_cast<TQWin32StatusBar*>(window)) {
        return status->ControlProc(hwnd, message, wParam, lParam);
    }
    if (TQWin32TabBar* tabs = dynamic_cast<TQWin32TabBar*>(window)) {
        return tabs->ControlProc(hwnd, message, wParam, lParam);
    }
    if (TQWin32ToolBar* tools = dynamic_cast<TQWin32ToolBar*>(window)) {
        return tools->ControlProc(hwnd, message, wParam, lParam);
    }
    // No bar object: the control keeps working as itself.
    WNDPROC previous = reinterpret_cast<WNDPROC>(GetPropW(hwnd, kPreviousProcProperty));
    // The saved value may be a handle rather than a plain function address, so it must go through
    // CallWindowProcW.
    if (previous) return CallWindowProcW(previous, hwnd, message, wParam, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

namespace tqwin32bar {

WNDPROC Subclass(HWND control)
{
    if (!control) return nullptr;
    WNDPROC previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC));
    // Saving this procedure as its own predecessor would make the fallback call itself without
    // end. The null answer also makes a later Unsubclass with it do nothing.
    if (previous == TQWin32BarSubclassProc) return nullptr;
    // Stored before the switch, so the fallback has its target from the first message on.
    SetPropW(control, kPreviousProcProperty, reinterpret_cast<HANDLE>(previous));
    SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TQWin32BarSubclassProc));
    return previous;
}

void Unsubclass(HWND control, WNDPROC previous)
{
    if (!control || !previous || !IsWindow(control)) return;
    // If another subclass was installed on top since, writing here would cut it out of the chain.
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC)) == TQWin32BarSubclassProc) {
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    }
    RemovePropW(control, kPreviousProcProperty);
}

namespace {

BOOL CALLBACK ClipByOwnEdge(HWND sibling, LPARAM parameter)
{
    reinterpret_cast<TQWin32Window*>(parameter)->ClipLayoutRect(sibling, nullptr, -1);
    return TRUE;
}

} // namespace

void ClipToDockedSiblings(TQWin32Window* bar)
{
    // Starts from the parent's whole client area; each enumerated window may then clip it further.
    GetClientRect(bar->parent->handle, &bar->layoutRect);
    EnumChildWindows(bar->parent->handle, ClipByOwnEdge, reinterpret_cast<LPARAM>(bar));
}

} // namespace tqwin32bar
