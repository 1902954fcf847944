// The status bar.
#include "win32/TQWin32StatusBar.h"

#include <commctrl.h>

#include "core/TQLog.h"
#include "win32/TQWin32Bar_p.h"
#include "win32/TQWin32Window_p.h"

TQWin32StatusBar::TQWin32StatusBar(HINSTANCE instance) : TQWin32Window(instance), previousProc(nullptr) {}

TQWin32StatusBar::~TQWin32StatusBar()
{
    if (handle && IsWindow(handle) && FromHandle(handle) == this) TQWin32StatusBar::OnPostDestroy();
    previousProc = nullptr;
}

bool TQWin32StatusBar::PreCreate(TQWin32WindowCreateInfo* info)
{
    if (!info) return false;
    if (!info->parent) {
        WriteLog("[TQWin32StatusBar::PreCreate]親ウィンドウが指定されていません。\n");
        return false;
    }
    info->className.Assign(STATUSCLASSNAMEW);
    info->useExistingClass = true;
    info->style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | CCS_BOTTOM;
    const HWND parentHandle = info->parent->handle;
    if (parentHandle && (GetWindowLongW(parentHandle, GWL_STYLE) & WS_THICKFRAME)) info->style |= SBARS_SIZEGRIP;
    info->exStyle = 0;
    info->dockKind = 2;
    info->rect = RECT{0, 0, 0, 0};
    return TQWin32Window::PreCreate(info);
}

bool TQWin32StatusBar::PostCreate(TQWin32WindowCreateInfo*)
{
    if (!parent) {
        WriteLog("[TQWin32StatusBar::PostCreate]親ウィンドウが指定されていません。\n");
        return false;
    }
    parent->dockedChildren.Add(this);
    previousProc = tqwin32bar::Subclass(handle);
    SendMessageW(handle, SB_SIMPLE, TRUE, 0);
    return true;
}

void TQWin32StatusBar::OnPostDestroy()
{
    if (parent) parent->RemoveDockedWindow(this);
    tqwin32bar::Unsubclass(handle, previousProc);
    previousProc = nullptr;
    TQWin32Window::OnPostDestroy();
}

LRESULT TQWin32StatusBar::ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // OnPostDestroy gives the control its procedure back.
    WNDPROC previous = previousProc;
    if (message == WM_DESTROY) {
        OnPostDestroy();
        tqwin32window::ForgetObject(hwnd);
    }
    if (!previous) return DefWindowProcW(hwnd, message, wParam, lParam);
    return CallWindowProcW(previous, hwnd, message, wParam, lParam);
}

void TQWin32StatusBar::FitToParent(WPARAM wParam, LPARAM lParam)
{
    if (handle) SendMessageW(handle, WM_SIZE, wParam, lParam);
}

LRESULT TQWin32StatusBar::SetParts(int32_t count, const int32_t* rightEdges)
{
    if (!handle) return 0;
    SendMessageW(handle, SB_SIMPLE, FALSE, 0);
    return SendMessageW(handle, SB_SETPARTS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(rightEdges));
}

int32_t TQWin32StatusBar::GetText(WCHAR* buffer, int32_t bufferSize, int32_t part)
{
    if (!handle || !buffer) return 0;
    const int32_t length = LOWORD(SendMessageW(handle, SB_GETTEXTLENGTHW, static_cast<WPARAM>(part), 0));
    if (length >= bufferSize) return -length;
    // An empty part is not copied by every version of the control.
    buffer[0] = 0;
    SendMessageW(handle, SB_GETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(buffer));
    return 1;
}

LRESULT TQWin32StatusBar::SetTextW(const WCHAR* text, int32_t part, uint32_t flags)
{
    if (!handle) return 0;
    return SendMessageW(handle, SB_SETTEXTW, static_cast<WPARAM>(static_cast<uint32_t>(part) | flags),
                        reinterpret_cast<LPARAM>(text));
}

LRESULT TQWin32StatusBar::SetText(const char* text, int32_t part, uint32_t flags)
{
    if (!handle) return 0;
    return SendMessageW(handle, SB_SETTEXTA, static_cast<WPARAM>(static_cast<uint32_t>(part) | flags),
                        reinterpret_cast<LPARAM>(text));
}
