// The tab bar.
#include "win32/TQWin32TabBar.h"

#include <commctrl.h>

#include "core/TQLog.h"
#include "win32/TQWin32Bar_p.h"
#include "win32/TQWin32Window_p.h"

TQWin32TabBarCreateInfo::TQWin32TabBarCreateInfo() : fontHeight(0) {}

TQWin32TabBarCreateInfo::~TQWin32TabBarCreateInfo() {}

TQWin32TabBar::TQWin32TabBar(HINSTANCE instance)
    : TQWin32Window(instance), previousProc(nullptr), stripHeight(-1), font(nullptr)
{
}

TQWin32TabBar::~TQWin32TabBar()
{
    if (handle && IsWindow(handle) && FromHandle(handle) == this) TQWin32TabBar::OnPostDestroy();
    if (font) DeleteObject(font);
    font = nullptr;
    previousProc = nullptr;
}

bool TQWin32TabBar::PreCreate(TQWin32WindowCreateInfo* info)
{
    if (!info) {
        WriteLog("[TQWin32TabBar::PreCreate]ウィンドウ生成情報が指定されていません。\n");
        return false;
    }
    if (!info->parent) {
        WriteLog("[TQWin32TabBar::PreCreate]親ウィンドウが指定されていません。\n");
        return false;
    }
    info->className.Assign(WC_TABCONTROLW);
    info->useExistingClass = true;
    info->style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TCS_FOCUSNEVER;
    info->exStyle = 0;
    info->background = nullptr;
    info->rectIsWindowRect = true;
    info->rect = RECT{0, 0, 0, 0};
    return TQWin32Window::PreCreate(info);
}

bool TQWin32TabBar::PostCreate(TQWin32WindowCreateInfo* info)
{
    if (!parent) {
        WriteLog("[TQWin32TabBar::PostCreate]親ウィンドウが指定されていません。\n");
        return false;
    }
    if (!info) {
        WriteLog("[TQWin32TabBar::PostCreate]ウィンドウ生成情報が指定されていません。\n");
        return false;
    }
    const TQWin32TabBarCreateInfo* tabInfo = dynamic_cast<const TQWin32TabBarCreateInfo*>(info);
    const int32_t fontHeight = tabInfo ? tabInfo->fontHeight : 0;
    if (fontHeight != 0) {
        LOGFONTA logFont = {};
        SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof(logFont), &logFont, 0);
        logFont.lfHeight = -fontHeight;
        HFONT made = CreateFontIndirectA(&logFont);
        if (!made) {
            WriteLog("[TQWin32TabBar::PostCreate]フォントの作成に失敗しました。\n");
            return false;
        }
        font = made;
        SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    parent->dockedChildren.Add(this);
    previousProc = tqwin32bar::Subclass(handle);
    return true;
}

void TQWin32TabBar::OnPostDestroy()
{
    if (parent) parent->RemoveDockedWindow(this);
    tqwin32bar::Unsubclass(handle, previousProc);
    previousProc = nullptr;
    if (font) {
        if (handle && IsWindow(handle)) SendMessageW(handle, WM_SETFONT, 0, FALSE);
        DeleteObject(font);
        font = nullptr;
    }
    TQWin32Window::OnPostDestroy();
}

LRESULT TQWin32TabBar::ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC previous = previousProc;
    if (message == WM_DESTROY) {
        OnPostDestroy();
        tqwin32window::ForgetObject(hwnd);
    }
    if (!previous) return DefWindowProcW(hwnd, message, wParam, lParam);
    return CallWindowProcW(previous, hwnd, message, wParam, lParam);
}

void TQWin32TabBar::FitToParent(WPARAM, LPARAM)
{
    if (!handle || !parent || !parent->handle) return;
    tqwin32bar::ClipToDockedSiblings(this);
    // From the window rectangle to the display area: the difference at the
    // top is the strip.
    RECT display = layoutRect;
    SendMessageW(handle, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    stripHeight = display.top - layoutRect.top;
    const int32_t top = dockKind == 2 ? layoutRect.bottom - stripHeight : layoutRect.top;
    MoveWindow(handle, layoutRect.left, top, layoutRect.right - layoutRect.left, stripHeight, TRUE);
}

void TQWin32TabBar::DeleteTab(int32_t index)
{
    if (index < 0 || !handle) return;
    const int32_t count = static_cast<int32_t>(SendMessageW(handle, TCM_GETITEMCOUNT, 0, 0));
    if (index >= count) return;
    const int32_t focused = static_cast<int32_t>(SendMessageW(handle, TCM_GETCURFOCUS, 0, 0));
    if (index == focused && index == count - 1 && index > 0) {
        SendMessageW(handle, TCM_SETCURFOCUS, static_cast<WPARAM>(index - 1), 0);
    }
    SendMessageW(handle, TCM_DELETEITEM, static_cast<WPARAM>(index), 0);
}

int32_t TQWin32TabBar::GetTabAtCursor()
{
    if (!handle) return -1;
    POINT cursor;
    if (!GetCursorPos(&cursor)) return -1;
    ScreenToClient(handle, &cursor);
    const int32_t count = static_cast<int32_t>(SendMessageW(handle, TCM_GETITEMCOUNT, 0, 0));
    for (int32_t i = 0; i < count; ++i) {
        RECT tab;
        if (!SendMessageW(handle, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tab))) continue;
        if (cursor.x >= tab.left && cursor.x <= tab.right && cursor.y >= tab.top && cursor.y <= tab.bottom) return i;
    }
    return -1;
}
