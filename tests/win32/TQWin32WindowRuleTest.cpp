// One rule for the window procedure and FromHandle: a window names a
// framework object only when its user data and the framework's window
// property agree. A window of the framework's procedure whose user data
// something else has set (or whose property is gone) reaches no object.
#include <gtest/gtest.h>

#include <vector>

#include "TQWin32TestSupport.h"
#include "win32/TQWin32Window.h"

using namespace tqwin32test;

namespace {

class UserMessageSpy : public TQWin32Window {
public:
    UserMessageSpy() : TQWin32Window(Instance()) {}
    int32_t OnUserMessage(HWND, UINT message, WPARAM, LPARAM) override
    {
        seen.push_back(message);
        return 0;
    }
    std::vector<UINT> seen;
};

} // namespace

TEST(WindowRule, UserDataWithoutTheFrameworkMarkReachesNoObject)
{
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = TQWin32WindowProc;
    wc.hInstance = Instance();
    wc.lpszClassName = L"TQTestForeignUserData";
    ASSERT_NE(0, RegisterClassExW(&wc));
    // Made outside the framework, with its procedure.
    HWND foreign = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, Instance(), nullptr);
    ASSERT_NE(nullptr, foreign);
    UserMessageSpy spy;
    SetWindowLongPtrW(foreign, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&spy));
    EXPECT_EQ(nullptr, TQWin32Window::FromHandle(foreign));
    SendMessageW(foreign, WM_USER + 5, 0, 0);
    EXPECT_TRUE(spy.seen.empty()) << "the procedure dispatched to an object FromHandle does not name";

    // A framework window whose user data was changed afterwards: the mark
    // no longer agrees, so neither the old object nor the new one is asked.
    UserMessageSpy framework;
    TQWin32WindowCreateInfo info;
    info.style = WS_POPUP;
    info.showCommand = SW_HIDE;
    info.className.Assign(L"TQTestMarkedUserData");
    info.rect = RECT{0, 0, 50, 50};
    ASSERT_TRUE(framework.CreateAndShow(&info));
    SendMessageW(framework.handle, WM_USER + 6, 0, 0);
    EXPECT_EQ(std::vector<UINT>{WM_USER + 6}, framework.seen);
    SetWindowLongPtrW(framework.handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&spy));
    EXPECT_EQ(nullptr, TQWin32Window::FromHandle(framework.handle));
    SendMessageW(framework.handle, WM_USER + 7, 0, 0);
    EXPECT_TRUE(spy.seen.empty());
    EXPECT_EQ(std::vector<UINT>{WM_USER + 6}, framework.seen);
    // Put back, it names its object again.
    SetWindowLongPtrW(framework.handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(static_cast<TQWin32Window*>(&framework)));
    EXPECT_EQ(&framework, TQWin32Window::FromHandle(framework.handle));
    DestroyWindow(framework.handle);
    DrainQuit();  // a parentless framework window posts the quit when it goes

    SetWindowLongPtrW(foreign, GWLP_USERDATA, 0);
    DestroyWindow(foreign);
    UnregisterClassW(wc.lpszClassName, Instance());
}
