// The framework's window procedure, the message dispatcher and the message
// loop of TQWin32Window.
#include "core/TQTimer.h"
#include "win32/TQWin32Window.h"
#include "win32/TQWin32Window_p.h"

using namespace tqwin32window;

LRESULT CALLBACK TQWin32WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The object only when the window carries the framework's mark beside
    // its user data, the same rule as FromHandle: a window that uses this
    // procedure but whose user data something else set reaches no object.
    TQWin32Window* window = MarkedObject(hwnd);
    if (!window && message == WM_NCCREATE) {
        // The first message of a window made by TQWin32Window::Create: from
        // here on its messages reach its own object.
        const CREATESTRUCTW* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        TQWin32Window* creating = creatingWindow;
        if (create && creating && create->lpCreateParams == creating) {
            creating->handle = hwnd;
            StoreObject(hwnd, creating);
            window = creating;
        }
    }
    // A window without an object (made elsewhere, or whose object went
    // before it) is not the business of any other window's object.
    if (!window) return DefWindowProcW(hwnd, message, wParam, lParam);

    const LRESULT result = window->HandleMessage(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY && MarkedObject(hwnd) == window) {
        // The last message of the window. The object keeps its (dead)
        // handle; the class it registered for the window goes once the
        // window has been freed, so that the same name can be registered
        // again while the object lives.
        ForgetObject(hwnd);
        if (window->classRegistered) {
            window->classRegistered = false;
            ReleaseClassLater(window->className.GetData(), window->instance);
        }
    }
    return result;
}

LRESULT TQWin32Window::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The count is read again on every turn: a hook may remove itself.
    for (int32_t i = 0; i < hooks.GetCount(); ++i) {
        const TQWin32WindowProcReg hook = hooks[i];
        if (!hook.function) continue;
        if (hook.function(hook.context, hwnd, message, wParam, lParam) == 0) return 0;
    }

    if (message >= WM_USER && message <= 0x7FFF) {
        if (OnUserMessage(hwnd, message, wParam, lParam) == 0) return 0;
        return DefaultProc(hwnd, message, wParam, lParam);
    }
    if (message >= 0x8000 && message <= 0xBFFF) {
        if (OnAppMessage(hwnd, message, wParam, lParam) == 0) return 0;
        return DefaultProc(hwnd, message, wParam, lParam);
    }

    int32_t result;
    switch (message) {
    case WM_CREATE: result = OnCreate(hwnd, wParam, lParam); break;
    case WM_DESTROY: result = OnDestroy(hwnd, wParam, lParam); break;
    case WM_MOVE: result = OnMove(hwnd, wParam, lParam); break;
    case WM_SIZE: result = OnSize(hwnd, wParam, lParam); break;
    case WM_ACTIVATE: result = OnActivate(hwnd, wParam, lParam); break;
    case WM_SETFOCUS: result = OnSetFocus(hwnd, wParam, lParam); break;
    case WM_KILLFOCUS: result = OnKillFocus(hwnd, wParam, lParam); break;
    case WM_PAINT: result = OnPaint(hwnd, wParam, lParam); break;
    case WM_CLOSE: result = OnClose(hwnd, wParam, lParam); break;
    case WM_QUERYENDSESSION: {
        const uint32_t refusals = destroyRefusals;
        result = OnClose(hwnd, wParam, lParam);
        // 0 would refuse the end of the session. A window that closed has
        // agreed: destroyed, or hidden (the close of a floating palette only
        // hides it). A window whose close was refused (Destroy refused
        // during OnClose), or that is still on the screen, refuses. The
        // object may be gone with the window: only the handle and the
        // refusal count are looked at.
        if (result == 0) {
            if (!IsWindow(hwnd)) return TRUE;
            if (destroyRefusals != refusals) return 0;
            return IsWindowVisible(hwnd) ? 0 : TRUE;
        }
        break;
    }
    case WM_ACTIVATEAPP: result = OnActivateApp(hwnd, wParam, lParam); break;
    case WM_SETCURSOR: result = OnSetCursor(hwnd, wParam, lParam); break;
    case WM_DRAWITEM: result = OnDrawItem(hwnd, wParam, lParam); break;
    case WM_COPYDATA: result = OnCopyData(hwnd, wParam, lParam); break;
    case WM_NOTIFY: result = OnNotify(hwnd, wParam, lParam); break;
    case WM_NCACTIVATE: {
        WPARAM w = wParam;
        LPARAM l = lParam;
        if (OnNcActivate(hwnd, w, l) == 0) return 0;
        return DefaultProc(hwnd, message, w, l);
    }
    case WM_KEYDOWN: result = OnKeyDown(hwnd, wParam, lParam); break;
    case WM_KEYUP: result = OnKeyUp(hwnd, wParam, lParam); break;
    case WM_CHAR: result = OnChar(hwnd, wParam, lParam); break;
    case WM_COMMAND: result = OnCommand(hwnd, wParam, lParam); break;
    case WM_SYSCOMMAND: result = OnSysCommand(hwnd, wParam, lParam); break;
    case WM_TIMER: result = OnTimer(hwnd, wParam, lParam); break;
    case WM_HSCROLL: result = OnHScroll(hwnd, wParam, lParam); break;
    case WM_VSCROLL: result = OnVScroll(hwnd, wParam, lParam); break;
    case WM_INITMENUPOPUP: result = OnInitMenuPopup(hwnd, wParam, lParam); break;
    case WM_MOUSEMOVE: result = OnMouseMove(hwnd, wParam, lParam); break;
    case WM_LBUTTONDOWN: result = OnLButtonDown(hwnd, wParam, lParam); break;
    case WM_LBUTTONUP: result = OnLButtonUp(hwnd, wParam, lParam); break;
    case WM_LBUTTONDBLCLK: result = OnLButtonDblClk(hwnd, wParam, lParam); break;
    case WM_RBUTTONDOWN: result = OnRButtonDown(hwnd, wParam, lParam); break;
    case WM_RBUTTONUP: result = OnRButtonUp(hwnd, wParam, lParam); break;
    case WM_RBUTTONDBLCLK: result = OnRButtonDblClk(hwnd, wParam, lParam); break;
    case WM_MBUTTONDOWN: result = OnMButtonDown(hwnd, wParam, lParam); break;
    case WM_MBUTTONUP: result = OnMButtonUp(hwnd, wParam, lParam); break;
    case WM_MBUTTONDBLCLK: result = OnMButtonDblClk(hwnd, wParam, lParam); break;
    case WM_MOUSEWHEEL: result = OnMouseWheel(hwnd, wParam, lParam); break;
    case WM_ENTERMENULOOP: result = OnEnterMenuLoop(hwnd, wParam, lParam); break;
    case WM_EXITMENULOOP: result = OnExitMenuLoop(hwnd, wParam, lParam); break;
    case WM_SIZING: result = OnSizing(hwnd, wParam, lParam); break;
    case WM_MOVING: result = OnMoving(hwnd, wParam, lParam); break;
    case WM_ENTERSIZEMOVE: result = OnEnterSizeMove(hwnd, wParam, lParam); break;
    case WM_EXITSIZEMOVE: result = OnExitSizeMove(hwnd, wParam, lParam); break;
    case WM_DROPFILES: result = OnDropFiles(hwnd, wParam, lParam); break;
    default: return DefaultProc(hwnd, message, wParam, lParam);
    }
    if (result == 0) return 0;
    return DefaultProc(hwnd, message, wParam, lParam);
}

bool TQWin32Window::PreTranslateMessage(MSG* message)
{
    if (!message) return false;
    if (message->message == WM_KEYDOWN && (message->wParam == VK_RETURN || message->wParam == VK_ESCAPE)) {
        // Enter and Escape are dialog keys only inside a modeless dialog that
        // asks for them; elsewhere they reach the accelerators and the
        // focused control.
        HWND root = GetAncestor(message->hwnd, GA_ROOT);
        if (!root) return false;
        TQWin32Window* dialog = nullptr;
        for (int32_t i = 0; i < modelessDialogs.GetCount(); ++i) {
            if (modelessDialogs[i] && modelessDialogs[i]->handle == root) {
                dialog = modelessDialogs[i];
                break;
            }
        }
        if (!dialog) return false;
        if (!ModelessDialogWantsKeys(dialog, static_cast<int32_t>(message->wParam))) return false;
    }
    for (int32_t i = 0; i < modelessDialogs.GetCount(); ++i) {
        if (!modelessDialogs[i]) continue;
        HWND dialogHandle = GetModelessDialogHandle(modelessDialogs[i]);
        if (dialogHandle && IsDialogMessageW(dialogHandle, message)) return true;
    }
    for (int32_t i = 0; i < dialogHandles.GetCount(); ++i) {
        if (dialogHandles[i] && IsDialogMessageW(dialogHandles[i], message)) return true;
    }
    return false;
}

int32_t CounterToMilliseconds(int64_t count, int64_t frequency)
{
    if (frequency <= 0) return 0;
    int64_t milliseconds;
    if (frequency == 10000000) {
        milliseconds = count / 10000;
    } else if (count < INT64_MAX / 1000) {
        milliseconds = count * 1000 / frequency;
    } else {
        milliseconds = (count % frequency) * 1000 / frequency + (count / frequency) * 1000;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(milliseconds)));
}

// The idle loop's clock: the performance counter at the frequency read at
// start-up; the tick count when there is no counter.
static int32_t LoopMilliseconds()
{
    if (HighResolutionCounterFlag == 1) {
        LARGE_INTEGER count;
        if (QueryPerformanceCounter(&count)) {
            return CounterToMilliseconds(count.QuadPart, HighResolutionCounterFrequency);
        }
    }
    return static_cast<int32_t>(GetTickCount());
}

int32_t TQWin32Window::RunMessageLoop(bool)
{
    MSG message = {};
    if (idleLoop) {
        for (;;) {
            if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (message.message == WM_QUIT) break;
                if (PreTranslateMessage(&message)) continue;
                if (acceleratorTable && acceleratorsEnabled &&
                    TranslateAcceleratorW(handle, acceleratorTable, &message)) {
                    continue;
                }
                TranslateMessage(&message);
                DispatchMessageW(&message);
            } else {
                const int32_t milliseconds = LoopMilliseconds();
                for (int32_t i = 0; i < idleProcs.GetCount(); ++i) {
                    const TQWin32IdleProcReg idle = idleProcs[i];
                    if (idle.function) idle.function(idle.context, milliseconds);
                }
                OnIdle(milliseconds);
            }
        }
        return static_cast<int32_t>(message.wParam);
    }

    BOOL got;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
        if (PreTranslateMessage(&message)) continue;
        if (acceleratorTable && acceleratorsEnabled && TranslateAcceleratorW(handle, acceleratorTable, &message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return got == 0 ? static_cast<int32_t>(message.wParam) : -1;
}
