// What the document window's tests in a real MDI frame share: a message
// pump, a pump that waits for a condition, a hold for screenshots
// (TQ_TEST_HOLD_MS), the frame's menu and the frame itself.
#pragma once

#include <stdint.h>
#include <stdlib.h>

#include <functional>

#include "core/TQPlatform.h"
#include "win32/TQWin32MDIWindow.h"

namespace docwindowtest {

inline void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Pumps until done() answers true (true) or the time runs out (false).
inline bool PumpUntil(const std::function<bool()>& done, int32_t milliseconds = 3000)
{
    const DWORD start = GetTickCount();
    for (;;) {
        Pump();
        if (done()) return true;
        if (static_cast<int32_t>(GetTickCount() - start) > milliseconds) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Keeps the windows on the display for TQ_TEST_HOLD_MS milliseconds, so a
// screenshot of the test's state can be taken; does nothing without it.
inline void Hold()
{
    const char* hold = getenv("TQ_TEST_HOLD_MS");
    if (!hold) return;
    const DWORD until = GetTickCount() + static_cast<DWORD>(atoi(hold));
    while (static_cast<int32_t>(until - GetTickCount()) > 0) {
        Pump();
        Sleep(10);
    }
}

// A menu bar with the window menu the MDI client lists its children in.
inline HMENU MakeMenu(const wchar_t* popup = L"ウィンドウ(&W)")
{
    HMENU bar = CreateMenu();
    HMENU window = CreatePopupMenu();
    AppendMenuW(window, MF_STRING, 32783, L"重ねて表示");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(window), popup);
    return bar;
}

// The frame of a test; its documents go before it.
class TestFrame : public TQWin32MDIWindow {
public:
    TestFrame() : TQWin32MDIWindow(GetModuleHandleW(nullptr)) {}
    // Makes and shows the frame at rect (screen) with a class and title of
    // its own, the window menus and no document background (the frame
    // buffers cover the client area); pumps once it is up.
    bool CreateTestWindow(const wchar_t* className, const wchar_t* title, const RECT& rect)
    {
        TQWin32MDIWindowCreateInfo info;
        info.className.Assign(className);
        info.title.Assign(title);
        info.frameMenu = MakeMenu();
        info.documentMenu = MakeMenu();
        info.documentBackground = nullptr;
        info.rect = rect;
        info.showCommand = SW_SHOW;
        if (!CreateAndShow(&info)) return false;
        Pump();
        return true;
    }
    // Makes window a document of the frame: a child titled title with
    // scroll bars, width x height at (x, y) (CW_USEDEFAULT: the frame's
    // choice); the window, or null when it could not be made.
    TQWin32Window* CreateTestDocument(TQWin32Window* window, const wchar_t* title, int32_t width, int32_t height,
                                      int32_t x = CW_USEDEFAULT, int32_t y = CW_USEDEFAULT)
    {
        TQWin32MDIDocumentCreateInfo* info = new TQWin32MDIDocumentCreateInfo();
        info->window = window;
        info->title.Assign(title);
        info->style = WS_HSCROLL | WS_VSCROLL;
        info->x = x;
        info->y = y;
        info->width = width;
        info->height = height;
        return CreateDocument(info);
    }
    // The documents closed, with the messages before and after them.
    void CloseTestDocuments()
    {
        Pump();
        CloseAllDocuments();
        Pump();
    }
    ~TestFrame() override
    {
        if (control) CloseAllDocuments();
        if (handle && IsWindow(handle) && FromHandle(handle) == this) DestroyWindow(handle);
        if (frameMenu && IsMenu(frameMenu)) DestroyMenu(frameMenu);
        if (documentMenu && IsMenu(documentMenu)) DestroyMenu(documentMenu);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        if (TQWin32MainWindow == this) TQWin32MainWindow = nullptr;
    }
};

}  // namespace docwindowtest
