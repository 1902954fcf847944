// Tests of the window object core, the dispatcher and the message loop.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TQWin32TestResources.h"
#include "TQWin32TestSupport.h"
#include "win32/TQWin32StandardWindow.h"
#include "win32/TQWin32Window.h"

using namespace tqwin32test;

namespace {

const LRESULT kDefaultMarker = 0x5151;

// Records which handlers ran and whether the default procedure ran.
class ProbeWindow : public TQWin32Window {
public:
    ProbeWindow() : TQWin32Window(Instance()) {}
    ~ProbeWindow() override
    {
        if (handle && IsWindow(handle) && FromHandle(handle) == this) DestroyWindow(handle);
        DrainQuit();
    }

    std::vector<std::string> calls;
    int32_t defaultCalls = 0;
    LPARAM lastDefaultLParam = 0;
    // Messages whose default procedure answers kDefaultMarker instead of
    // running DefWindowProcW.
    std::vector<UINT> markedMessages;

    int32_t userResult = -1;
    int32_t appResult = -1;
    bool refuseDestroy = false;
    LPARAM ncActivateLParam = 0;
    int32_t idleRounds = 0;
    std::vector<int32_t> idleTimes;
    std::vector<std::string>* order = nullptr;
    int32_t quitAfterTimer = -1;
    std::vector<int32_t> commands;
    int32_t wheelResult = 1;

    LRESULT DefaultProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        for (UINT marked : markedMessages) {
            if (marked == message) {
                ++defaultCalls;
                lastDefaultLParam = lParam;
                return kDefaultMarker;
            }
        }
        return TQWin32Window::DefaultProc(hwnd, message, wParam, lParam);
    }

#define TQ_PROBE(name)                                                   \
    int32_t name(HWND hwnd, WPARAM wParam, LPARAM lParam) override       \
    {                                                                    \
        calls.push_back(#name);                                          \
        return TQWin32Window::name(hwnd, wParam, lParam);                \
    }
    TQ_PROBE(OnKeyDown)
    TQ_PROBE(OnChar)
    TQ_PROBE(OnDropFiles)
    TQ_PROBE(OnCopyData)
    TQ_PROBE(OnSetCursor)
    TQ_PROBE(OnInitMenuPopup)
    TQ_PROBE(OnEnterSizeMove)
    TQ_PROBE(OnActivateApp)
    TQ_PROBE(OnNotify)
    TQ_PROBE(OnPaint)
#undef TQ_PROBE

    // ignoreClose: the close does nothing at all (the window stays as it is).
    bool ignoreClose = false;
    int32_t OnClose(HWND hwnd, WPARAM wParam, LPARAM lParam) override
    {
        calls.push_back("OnClose");
        if (ignoreClose) return 0;
        return TQWin32Window::OnClose(hwnd, wParam, lParam);
    }

    int32_t OnMouseWheel(HWND hwnd, WPARAM wParam, LPARAM lParam) override
    {
        calls.push_back("OnMouseWheel");
        if (this == TQWin32MainWindow) return TQWin32Window::OnMouseWheel(hwnd, wParam, lParam);
        return wheelResult;
    }
    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override
    {
        commands.push_back(LOWORD(wParam));
        return TQWin32Window::OnCommand(hwnd, wParam, lParam);
    }
    int32_t OnTimer(HWND hwnd, WPARAM wParam, LPARAM lParam) override
    {
        calls.push_back("OnTimer");
        if (quitAfterTimer >= 0) {
            KillTimer(hwnd, wParam);
            PostQuitMessage(quitAfterTimer);
        }
        return TQWin32Window::OnTimer(hwnd, wParam, lParam);
    }
    int32_t OnNcActivate(HWND, WPARAM&, LPARAM& lParam) override
    {
        calls.push_back("OnNcActivate");
        lParam = ncActivateLParam;
        return 1;
    }
    int32_t OnUserMessage(HWND, UINT, WPARAM, LPARAM) override
    {
        calls.push_back("OnUserMessage");
        return userResult;
    }
    int32_t OnAppMessage(HWND, UINT, WPARAM, LPARAM) override
    {
        calls.push_back("OnAppMessage");
        return appResult;
    }
    bool QueryDestroy() override { return !refuseDestroy; }
    void OnIdle(int32_t milliseconds) override
    {
        ++idleRounds;
        idleTimes.push_back(milliseconds);
        if (order) order->push_back("OnIdle");
    }

    int32_t Count(const char* name) const
    {
        int32_t n = 0;
        for (const std::string& call : calls) n += call == name;
        return n;
    }
};

// A create info for a test window.
TQWin32WindowCreateInfo MakeInfo(TQWin32Window* parent, uint32_t style, const WCHAR* className = nullptr,
                                 int32_t showCommand = SW_HIDE)
{
    TQWin32WindowCreateInfo info;
    info.parent = parent;
    info.style = style;
    info.showCommand = showCommand;
    if (className) info.className.Assign(className);
    info.rect = RECT{40, 40, 340, 240};
    return info;
}

std::string Text(const TQString& text)
{
    return std::string(text.GetData() ? text.GetData() : "", static_cast<size_t>(text.GetLength()));
}

std::wstring Text(const TQWideString& text)
{
    return std::wstring(text.GetData() ? text.GetData() : L"", static_cast<size_t>(text.GetLength()));
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { DrainQuit(); }
    void TearDown() override
    {
        TQWin32MainWindow = nullptr;
        DrainQuit();
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Creation, numbering, names
// ---------------------------------------------------------------------------

TEST_F(WindowTest, ChildrenAreNumberedFrom1000AndGiveTheLastNumberBack)
{
    ProbeWindow parent;
    parent.registryKey = "Software\\tequo2-tests\\numbering";
    TQWin32WindowCreateInfo info = MakeInfo(nullptr, WS_OVERLAPPEDWINDOW, L"TQTestNumbering");
    ASSERT_TRUE(parent.CreateAndShow(&info));
    EXPECT_EQ("Software\\tequo2-tests\\numbering", Text(parent.registryKey)) << "a key set before creation stays";
    EXPECT_EQ(0, parent.childNumber);
    EXPECT_EQ(1000, parent.nextChildNumber);

    ProbeWindow first;
    std::unique_ptr<ProbeWindow> second(new ProbeWindow);
    TQWin32WindowCreateInfo childInfo = MakeInfo(&parent, WS_CHILD | WS_VISIBLE);
    ASSERT_TRUE(first.CreateAndShow(&childInfo));
    ASSERT_TRUE(second->CreateAndShow(&childInfo));
    EXPECT_EQ(1000, first.childNumber);
    EXPECT_EQ(1001, second->childNumber);
    EXPECT_EQ(1002, parent.nextChildNumber);
    EXPECT_EQ("Software\\tequo2-tests\\numbering\\03e8", Text(first.registryKey));
    EXPECT_EQ("Software\\tequo2-tests\\numbering\\03e9", Text(second->registryKey));
    EXPECT_EQ(L"TQTestNumbering_Child1000", Text(first.className));
    EXPECT_EQ(L"TQTestNumbering_Child1001", Text(second->className));
    EXPECT_TRUE(first.classRegistered);
    // A child's control id is its number; its window parent is the parent's.
    EXPECT_EQ(1000, GetDlgCtrlID(first.handle));
    EXPECT_EQ(parent.handle, GetParent(first.handle));
    EXPECT_EQ(&first, TQWin32Window::FromHandle(first.handle));

    // Destroying an earlier child gives nothing back; the last one gives its
    // number back, and the next child takes it. Its class went with the
    // window, while the object that registered it still lives; that
    // object's end leaves the new registration alone.
    DestroyWindow(first.handle);
    EXPECT_EQ(0, first.childNumber);
    EXPECT_EQ(1002, parent.nextChildNumber);
    DestroyWindow(second->handle);
    EXPECT_EQ(1001, parent.nextChildNumber);
    EXPECT_FALSE(second->classRegistered);
    ProbeWindow third;
    ASSERT_TRUE(third.CreateAndShow(&childInfo));
    EXPECT_EQ(1001, third.childNumber);
    EXPECT_EQ(L"TQTestNumbering_Child1001", Text(third.className));
    EXPECT_TRUE(third.classRegistered);
    second.reset();
    WNDCLASSEXW found = {};
    found.cbSize = sizeof(found);
    EXPECT_TRUE(GetClassInfoExW(Instance(), L"TQTestNumbering_Child1001", &found));

    // A given number is used as it is and leaves the parent's count alone.
    ProbeWindow numbered;
    TQWin32WindowCreateInfo numberedInfo = MakeInfo(&parent, WS_CHILD);
    numberedInfo.childNumber = 7;
    ASSERT_TRUE(numbered.CreateAndShow(&numberedInfo));
    EXPECT_EQ("Software\\tequo2-tests\\numbering\\0007", Text(numbered.registryKey));
    EXPECT_EQ(1002, parent.nextChildNumber);

    // Grandchildren continue the key and the class name.
    ProbeWindow grandchild;
    TQWin32WindowCreateInfo grandInfo = MakeInfo(&third, WS_CHILD);
    ASSERT_TRUE(grandchild.CreateAndShow(&grandInfo));
    EXPECT_EQ("Software\\tequo2-tests\\numbering\\03e9\\03e8", Text(grandchild.registryKey));
    EXPECT_EQ(L"TQTestNumbering_Child1001_Child1000", Text(grandchild.className));
}

TEST_F(WindowTest, ParentlessWindowTakesTheDefaultKeyAndClassAndUnregistersIt)
{
    WNDCLASSEXW found = {};
    found.cbSize = sizeof(found);
    {
        ProbeWindow window;
        TQWin32WindowCreateInfo info = MakeInfo(nullptr, WS_OVERLAPPEDWINDOW);
        ASSERT_TRUE(window.CreateAndShow(&info));
        EXPECT_EQ("Software\\vomel\\TQApp", Text(window.registryKey));
        EXPECT_EQ(L"TQApp", Text(window.className));
        EXPECT_TRUE(GetClassInfoExW(Instance(), L"TQApp", &found));
        // A window without parent ends the loop when it goes.
        DestroyWindow(window.handle);
        int32_t code = -1;
        EXPECT_TRUE(DrainQuit(&code));
        EXPECT_EQ(0, code);
    }
    EXPECT_FALSE(GetClassInfoExW(Instance(), L"TQApp", &found)) << "the destructor unregisters the class";
}

TEST_F(WindowTest, ExistingClassIsUsedWithoutRegistering)
{
    ProbeWindow parent;
    TQWin32WindowCreateInfo info = MakeInfo(nullptr, WS_OVERLAPPEDWINDOW, L"TQTestExisting");
    ASSERT_TRUE(parent.CreateAndShow(&info));
    ProbeWindow control;
    TQWin32WindowCreateInfo controlInfo = MakeInfo(&parent, WS_CHILD, L"STATIC");
    controlInfo.useExistingClass = true;
    ASSERT_TRUE(control.CreateAndShow(&controlInfo));
    EXPECT_FALSE(control.classRegistered);
    WCHAR name[32] = {};
    GetClassNameW(control.handle, name, 32);
    EXPECT_STREQ(L"Static", name);
}

TEST_F(WindowTest, FailedStepsStopTheSequence)
{
    ProbeWindow first;
    TQWin32WindowCreateInfo info = MakeInfo(nullptr, WS_OVERLAPPEDWINDOW, L"TQTestTwice");
    ASSERT_TRUE(first.CreateAndShow(&info));
    // The class exists already: registration fails and nothing is created.
    ProbeWindow second;
    EXPECT_FALSE(second.CreateAndShow(&info));
    EXPECT_EQ(nullptr, second.handle);

    ProbeWindow attached;
    EXPECT_FALSE(attached.AttachAndShow(nullptr, nullptr, SW_HIDE));
}

// ---------------------------------------------------------------------------
// Dispatcher
// ---------------------------------------------------------------------------

namespace {

struct HookLog {
    std::vector<std::string> calls;
};

int32_t WatchingHook(void* context, HWND, UINT message, WPARAM, LPARAM)
{
    if (message == WM_PAINT) static_cast<HookLog*>(context)->calls.push_back("watch");
    return -1;
}

int32_t PaintEatingHook(void* context, HWND, UINT message, WPARAM, LPARAM)
{
    if (message != WM_PAINT) return -1;
    static_cast<HookLog*>(context)->calls.push_back("eat");
    return 0;
}

} // namespace

TEST_F(WindowTest, HooksSeeMessagesFirstAndZeroEndsTheDispatch)
{
    ProbeWindow window;
    TQWin32WindowCreateInfo info = MakeInfo(nullptr, WS_OVERLAPPEDWINDOW, L"TQTestHooks");
    ASSERT_TRUE(window.CreateAndShow(&info));
    window.markedMessages = {WM_PAINT};
    HookLog log;
    window.hooks.Add(TQWin32WindowProcReg{WatchingHook, &log});
    window.hooks.Add(TQWin32WindowProcReg{nullptr, &log});  // skipped
    window.hooks.Add(TQWin32WindowProcReg{PaintEatingHook, &log});

    EXPECT_EQ(0, SendMessageW(window.handle, WM_PAINT, 0, 0));
    EXPECT_EQ((std::vector<std::string>{"watch", "eat"}), log.calls) << "hooks run in registration order";
    EXPECT_EQ(0, window.Count("OnPaint")) << "a hook answering 0 suppresses the handler";
    EXPECT_EQ(0, window.defaultCalls) << "and the default procedure";

    window.RemoveHook(PaintEatingHook, &log);
    window.RemoveHook(PaintEatingHook, nullptr);  // no such registration
    EXPECT_EQ(2, window.hooks.GetCount());
    SendMessageW(window.handle, WM_PAINT, 0, 0);
    EXPECT_EQ(1, window.Count("OnPaint"));
    EXPECT_EQ(0, window.defaultCalls) << "OnPaint answers 0: handled";
}

TEST_F(WindowTest, UserAndApplicationRangesGoToTheirHandlers)
{
    ProbeWindow window;
    TQWin32WindowCreateInfo info = MakeInfo(nullptr, WS_OVERLAPPEDWINDOW, L"TQTestRanges");
    ASSERT_TRUE(window.CreateAndShow(&info));

    struct Row {
        UINT message;
        int32_t handlerResult;
        const char* handler;     // null: no range handler
        LRESULT expected;
    };
    const Row rows[] = {
        {WM_USER - 1, 0, nullptr, kDefaultMarker},
        {WM_USER, 0, "OnUserMessage", 0},
        {WM_USER + 1, 0, "OnUserMessage", 0},
        {WM_USER + 1, -1, "OnUserMessage", kDefaultMarker},
        {0x7FFF, 0, "OnUserMessage", 0},
        {0x8000, 0, "OnAppMessage", 0},
        {0x8001, 5, "OnAppMessage", kDefaultMarker},
        {0xBFFF, 0, "OnAppMessage", 0},
        {0xC000, 0, nullptr, kDefaultMarker},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        window.calls.clear();
        window.defaultCalls = 0;
        window.markedMessages = {row.message};
        window.userResult = row.handlerResult;
        window.appResult = row.handlerResult;
        EXPECT_EQ(row.expected, SendMessageW(window.handle, row.message, 0, 0));
        if (row.handler) {
            EXPECT_EQ((std::vector<std::string>{row.handler}), window.calls);
        } else {
            EXPECT_TRUE(window.calls.empty());
        }
        EXPECT_EQ(row.expected == kDefaultMarker ? 1 : 0, window.defaultCalls);
    }
}

TEST_F(WindowTest, HandlerResultDecidesWhetherTheDefaultProcedureRuns)
{
    ProbeWindow window;
    TQWin32WindowCreateInfo info = MakeInfo(nullptr, WS_OVERLAPPEDWINDOW, L"TQTestTable");
    ASSERT_TRUE(window.CreateAndShow(&info));

    struct Row {
        UINT message;
        const char* handler;
        bool defaultRuns;   // base result 1
    };
    const Row rows[] = {
        {WM_KEYDOWN, "OnKeyDown", true},
        {WM_CHAR, "OnChar", true},
        {WM_DROPFILES, "OnDropFiles", true},
        {WM_SETCURSOR, "OnSetCursor", true},
        {WM_INITMENUPOPUP, "OnInitMenuPopup", true},
        {WM_ENTERSIZEMOVE, "OnEnterSizeMove", true},
        {WM_NOTIFY, "OnNotify", true},
        {WM_COPYDATA, "OnCopyData", false},
        {WM_ACTIVATEAPP, "OnActivateApp", false},
        {WM_TIMER, "OnTimer", false},
        {WM_MOUSEWHEEL, "OnMouseWheel", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.handler);
        window.calls.clear();
        window.defaultCalls = 0;
        window.markedMessages = {row.message};
        const LRESULT result = SendMessageW(window.handle, row.message, 0, 0);
        EXPECT_EQ((std::vector<std::string>{row.handler}), window.calls);
        EXPECT_EQ(row.defaultRuns ? 1 : 0, window.defaultCalls);
        EXPECT_EQ(row.defaultRuns ? kDefaultMarker : 0, result);
    }
}

TEST_F(WindowTest, NcActivatePassesTheHandlersValuesOn)
{
    ProbeWindow window;
    TQWin32WindowCreateInfo info = MakeInfo(nullptr, WS_OVERLAPPEDWINDOW, L"TQTestNcActivate");
    ASSERT_TRUE(window.CreateAndShow(&info));
    window.markedMessages = {WM_NCACTIVATE};
    window.ncActivateLParam = 0x1234;
    EXPECT_EQ(kDefaultMarker, SendMessageW(window.handle, WM_NCACTIVATE, TRUE, 0x55));
    EXPECT_EQ(1, window.defaultCalls);
    EXPECT_EQ(0x1234, window.lastDefaultLParam);
}

TEST_F(WindowTest, QueryEndSessionAgreesForAWindowThatClosed)
{
    ProbeWindow parent;
    TQWin32WindowCreateInfo info = MakeInfo(nullptr, WS_OVERLAPPEDWINDOW, L"TQTestEndSession");
    ASSERT_TRUE(parent.CreateAndShow(&info));

    // The base OnClose destroys the window: the session may end.
    ProbeWindow closing;
    TQWin32WindowCreateInfo childInfo = MakeInfo(&parent, WS_CHILD);
    ASSERT_TRUE(closing.CreateAndShow(&childInfo));
    HWND closingHandle = closing.handle;
    EXPECT_NE(0, SendMessageW(closingHandle, WM_QUERYENDSESSION, 0, 0));
    EXPECT_FALSE(IsWindow(closingHandle));
    EXPECT_EQ(1, closing.Count("OnClose"));

    // A window that refuses to close refuses the end of the session.
    ProbeWindow refusing;
    refusing.refuseDestroy = true;
    childInfo.className.Assign(L"TQTestEndSessionRefusing");
    ASSERT_TRUE(refusing.CreateAndShow(&childInfo));
    EXPECT_EQ(0, SendMessageW(refusing.handle, WM_QUERYENDSESSION, 0, 0));
    EXPECT_TRUE(IsWindow(refusing.handle));

    // WM_CLOSE runs the same handler and answers 0 either way.
    EXPECT_EQ(0, SendMessageW(refusing.handle, WM_CLOSE, 0, 0));
    EXPECT_TRUE(IsWindow(refusing.handle));
}

TEST_F(WindowTest, QueryEndSessionRefusesOnlyWhenTheCloseWasRefused)
{
    ProbeWindow owner;
    TQWin32WindowCreateInfo info = MakeInfo(nullptr, WS_OVERLAPPEDWINDOW, L"TQTestEndSessionCases", SW_SHOWNOACTIVATE);
    ASSERT_TRUE(owner.CreateAndShow(&info));

    struct Row {
        const char* name;
        uint32_t style;
        int32_t showCommand;
        bool refuse;       // QueryDestroy false
        bool ignoreClose;  // OnClose does nothing
        bool agrees;
        bool alive;        // the window is still there afterwards
    };
    const Row rows[] = {
        {"a floating palette hidden by its close", WS_POPUP | WS_CAPTION, SW_SHOWNOACTIVATE, false, false, true, true},
        {"a hidden palette", WS_POPUP | WS_CAPTION, SW_HIDE, false, false, true, true},
        {"a child destroyed by its close", WS_CHILD | WS_VISIBLE, SW_SHOWNOACTIVATE, false, false, true, false},
        {"a palette that refuses to close", WS_POPUP | WS_CAPTION, SW_SHOWNOACTIVATE, true, false, false, true},
        {"a hidden child that refuses to close", WS_CHILD, SW_HIDE, true, false, false, true},
        {"a window still on the screen after its close", WS_POPUP | WS_CAPTION, SW_SHOWNOACTIVATE, false, true,
         false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ProbeWindow window;
        window.refuseDestroy = row.refuse;
        window.ignoreClose = row.ignoreClose;
        TQWin32WindowCreateInfo windowInfo = MakeInfo(&owner, row.style, nullptr, row.showCommand);
        ASSERT_TRUE(window.CreateAndShow(&windowInfo));
        HWND handle = window.handle;
        const LRESULT answer = SendMessageW(handle, WM_QUERYENDSESSION, 0, 0);
        EXPECT_EQ(row.agrees, answer != 0);
        EXPECT_EQ(row.alive, IsWindow(handle) != FALSE);
        EXPECT_EQ(1, window.Count("OnClose"));
        EXPECT_TRUE(IsWindow(owner.handle));
    }
}

// ---------------------------------------------------------------------------
// Windows without an object, objects without a window
// ---------------------------------------------------------------------------

namespace {

// Records the windows whose creation and size messages reach it.
class RoutingProbe : public ProbeWindow {
public:
    std::vector<HWND> created;
    std::vector<HWND> sized;
    bool ownHandleAtCreate = false;
    // The client rectangle after the first size message (sent inside
    // CreateWindowExW).
    RECT firstSizedClient = {0, 0, 0, 0};

    int32_t OnCreate(HWND hwnd, WPARAM wParam, LPARAM lParam) override
    {
        created.push_back(hwnd);
        ownHandleAtCreate = handle == hwnd && FromHandle(hwnd) == this;
        return TQWin32Window::OnCreate(hwnd, wParam, lParam);
    }
    int32_t OnSize(HWND hwnd, WPARAM wParam, LPARAM lParam) override
    {
        sized.push_back(hwnd);
        const int32_t result = TQWin32Window::OnSize(hwnd, wParam, lParam);
        if (sized.size() == 1) firstSizedClient = clientRect;
        return result;
    }
};

bool Holds(const std::vector<HWND>& handles, HWND handle)
{
    for (HWND held : handles) {
        if (held == handle) return true;
    }
    return false;
}

} // namespace

TEST_F(WindowTest, CreationMessagesReachTheNewWindowsOwnObject)
{
    RoutingProbe main;
    TQWin32WindowCreateInfo info = MakeInfo(nullptr, WS_OVERLAPPEDWINDOW, L"TQTestRoutingMain");
    ASSERT_TRUE(main.CreateAndShow(&info));
    EXPECT_EQ(std::vector<HWND>{main.handle}, main.created);
    EXPECT_TRUE(main.ownHandleAtCreate) << "the object and its handle are known from the first message";
    TQWin32MainWindow = &main;

    const RECT mainBefore = main.clientRect;
    main.created.clear();
    main.sized.clear();
    RoutingProbe palette;
    TQWin32WindowCreateInfo paletteInfo = MakeInfo(&main, WS_POPUP | WS_CAPTION | WS_VISIBLE, nullptr,
                                                   SW_SHOWNOACTIVATE);
    paletteInfo.rect = RECT{400, 300, 520, 380};
    ASSERT_TRUE(palette.CreateAndShow(&paletteInfo));
    EXPECT_TRUE(main.created.empty()) << "the main window's handlers never see another window's creation";
    EXPECT_TRUE(main.sized.empty());
    EXPECT_EQ(std::vector<HWND>{palette.handle}, palette.created);
    EXPECT_TRUE(palette.ownHandleAtCreate);
    ASSERT_TRUE(Holds(palette.sized, palette.handle));
    const RECT& first = palette.firstSizedClient;
    EXPECT_TRUE(first.left == 400 && first.top == 300 && first.right == 520 && first.bottom == 380)
        << "the geometry is right from the size message sent during creation: " << first.left << "," << first.top
        << "," << first.right << "," << first.bottom;
    EXPECT_EQ(mainBefore.left, main.clientRect.left);

    // A system class gets no create parameter and its object afterwards.
    ProbeWindow control;
    TQWin32WindowCreateInfo controlInfo = MakeInfo(&main, WS_CHILD, L"STATIC");
    controlInfo.useExistingClass = true;
    ASSERT_TRUE(control.CreateAndShow(&controlInfo));
    EXPECT_EQ(&control, TQWin32Window::FromHandle(control.handle));
    EXPECT_TRUE(main.created.empty());
}

TEST_F(WindowTest, WindowWhoseObjectWentIsNoOtherWindowsBusiness)
{
    ProbeWindow main;
    TQWin32WindowCreateInfo info = MakeInfo(nullptr, WS_OVERLAPPEDWINDOW, L"TQTestOrphanMain");
    ASSERT_TRUE(main.CreateAndShow(&info));
    TQWin32MainWindow = &main;

    // A plain window object does not destroy its window when it goes.
    std::unique_ptr<TQWin32Window> orphan(new TQWin32Window(Instance()));
    TQWin32WindowCreateInfo orphanInfo = MakeInfo(nullptr, WS_OVERLAPPEDWINDOW, L"TQTestOrphan");
    ASSERT_TRUE(orphan->CreateAndShow(&orphanInfo));
    HWND handle = orphan->handle;
    orphan.reset();
    ASSERT_TRUE(IsWindow(handle));
    EXPECT_EQ(nullptr, TQWin32Window::FromHandle(handle));
    EXPECT_EQ(0, GetWindowLongPtrW(handle, GWLP_USERDATA));

    main.calls.clear();
    SendMessageW(handle, WM_PAINT, 0, 0);
    SendMessageW(handle, WM_CLOSE, 0, 0);  // the default procedure destroys it
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_TRUE(main.calls.empty()) << "none of its messages reached the main window";
    EXPECT_TRUE(IsWindow(main.handle));
    EXPECT_FALSE(DrainQuit()) << "no quit was posted for it";

    // Its class went with the window: the name can be registered again.
    WNDCLASSEXW found = {};
    found.cbSize = sizeof(found);
    ProbeWindow again;
    ASSERT_TRUE(again.CreateAndShow(&orphanInfo));
    EXPECT_TRUE(GetClassInfoExW(Instance(), L"TQTestOrphan", &found));
}

TEST_F(WindowTest, ObjectThatGoesBeforeItsWindowLeavesItsParentsLists)
{
    ProbeWindow main;
    TQWin32WindowCreateInfo info = MakeInfo(nullptr, WS_OVERLAPPEDWINDOW, L"TQTestUnlink");
    ASSERT_TRUE(main.CreateAndShow(&info));
    std::unique_ptr<TQWin32StandardWindow> palette(new TQWin32StandardWindow(Instance()));
    TQWin32WindowCreateInfo paletteInfo = MakeInfo(&main, WS_POPUP | WS_CAPTION);
    ASSERT_TRUE(palette->CreateAndShow(&paletteInfo));
    std::unique_ptr<TQWin32Window> bar(new TQWin32Window(Instance()));
    TQWin32WindowCreateInfo barInfo = MakeInfo(&main, WS_CHILD | WS_VISIBLE);
    barInfo.dockKind = 1;
    ASSERT_TRUE(bar->CreateAndShow(&barInfo));
    main.dockedChildren.Add(bar.get());
    ASSERT_EQ(1, main.ownedWindows.GetCount());
    HWND paletteHandle = palette->handle;
    HWND barHandle = bar->handle;

    palette.reset();
    bar.reset();
    EXPECT_TRUE(IsWindow(paletteHandle));
    EXPECT_TRUE(IsWindow(barHandle));
    EXPECT_EQ(0, main.ownedWindows.GetCount());
    EXPECT_EQ(0, main.dockedChildren.GetCount());
    // Neither reaches the objects that went.
    main.Enable(false, nullptr);
    main.Enable(true, nullptr);
    main.Relayout();
    EXPECT_TRUE(IsWindowEnabled(main.handle));
    DestroyWindow(paletteHandle);
}

namespace {

INT_PTR CALLBACK KeepingDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

} // namespace

TEST_F(WindowTest, FromHandleAnswersOnlyWindowsThatHoldAnObject)
{
    ProbeWindow main;
    TQWin32WindowCreateInfo info = MakeInfo(nullptr, WS_POPUP | WS_CAPTION, L"TQTestMarked", SW_SHOWNOACTIVATE);
    info.exStyle = WS_EX_TOPMOST;
    ASSERT_TRUE(main.CreateAndShow(&info));
    TQWin32MainWindow = &main;
    EXPECT_EQ(nullptr, TQWin32Window::FromHandle(nullptr));
    EXPECT_EQ(&main, TQWin32Window::FromHandle(main.handle));

    // A dialog owned by the main window keeps a pointer of its own in its
    // user data: here, an object that is not the dialog's.
    ProbeWindow decoy;
    decoy.wheelResult = 0;
    HWND dialog = CreateDialogParamW(Instance(), MAKEINTRESOURCEW(IDD_TEST_PLAIN), main.handle, KeepingDialogProc, 0);
    ASSERT_NE(nullptr, dialog);
    SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&decoy));
    SetWindowPos(dialog, HWND_TOPMOST, 500, 300, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    PumpMessages();
    EXPECT_EQ(nullptr, TQWin32Window::FromHandle(dialog));

    RECT dialogRect;
    GetWindowRect(dialog, &dialogRect);
    const POINT centre = {(dialogRect.left + dialogRect.right) / 2, (dialogRect.top + dialogRect.bottom) / 2};
    ASSERT_EQ(dialog, GetAncestor(::WindowFromPoint(centre), GA_ROOT));
    EXPECT_EQ(1, main.OnMouseWheel(main.handle, 0, MAKELPARAM(centre.x, centre.y)));
    EXPECT_EQ(0, decoy.Count("OnMouseWheel")) << "the wheel never reaches an object the window does not hold";

    // Attached to an object, the same dialog (with its own window
    // procedure) names it, and the wheel goes to it.
    ProbeWindow attached;
    attached.wheelResult = 0;
    ASSERT_TRUE(attached.AttachAndShow(dialog, &main, SW_SHOWNOACTIVATE));
    EXPECT_EQ(&attached, TQWin32Window::FromHandle(dialog));
    EXPECT_EQ(0, main.OnMouseWheel(main.handle, 0, MAKELPARAM(centre.x, centre.y)));
    EXPECT_EQ(1, attached.Count("OnMouseWheel"));
}

// ---------------------------------------------------------------------------
// Message loop
// ---------------------------------------------------------------------------

TEST_F(WindowTest, RunMessageLoopReturnsTheQuitCode)
{
    ProbeWindow window;
    TQWin32WindowCreateInfo info = MakeInfo(nullptr, WS_OVERLAPPEDWINDOW, L"TQTestLoop");
    ASSERT_TRUE(window.CreateAndShow(&info));
    Watchdog watchdog;
    PostQuitMessage(42);
    EXPECT_EQ(42, window.RunMessageLoop(false));

    // Messages before the quit are dispatched first.
    window.quitAfterTimer = 9;
    SetTimer(window.handle, 1, 20, nullptr);
    EXPECT_EQ(9, window.RunMessageLoop(false));
    EXPECT_EQ(1, window.Count("OnTimer"));
    EXPECT_FALSE(watchdog.fired());
}

namespace {

struct IdleRecord {
    std::vector<std::string>* order;
    const char* name;
    int32_t calls;
    int32_t quitAfter;  // posts WM_QUIT on this call (0: never)
};

void RecordIdle(void* context, int32_t)
{
    IdleRecord* record = static_cast<IdleRecord*>(context);
    ++record->calls;
    record->order->push_back(record->name);
    if (record->calls == record->quitAfter) PostQuitMessage(7);
}

} // namespace

TEST_F(WindowTest, IdleProceduresRunWhenTheQueueIsEmpty)
{
    ProbeWindow window;
    TQWin32WindowCreateInfo info = MakeInfo(nullptr, WS_OVERLAPPEDWINDOW, L"TQTestIdle");
    info.idleLoop = true;
    ASSERT_TRUE(window.CreateAndShow(&info));
    EXPECT_TRUE(window.idleLoop);
    PumpMessages();

    std::vector<std::string> order;
    window.order = &order;
    IdleRecord first = {&order, "first", 0, 3};
    IdleRecord second = {&order, "second", 0, 0};
    window.idleProcs.Add(TQWin32IdleProcReg{RecordIdle, &first});
    window.idleProcs.Add(TQWin32IdleProcReg{nullptr, nullptr});  // skipped
    window.idleProcs.Add(TQWin32IdleProcReg{RecordIdle, &second});

    Watchdog watchdog;
    EXPECT_EQ(7, window.RunMessageLoop(false));
    EXPECT_FALSE(watchdog.fired());
    EXPECT_EQ(3, first.calls);
    EXPECT_EQ(3, second.calls);
    EXPECT_EQ(3, window.idleRounds);
    ASSERT_EQ(9u, order.size());
    for (size_t i = 0; i < 9; i += 3) {
        EXPECT_EQ("first", order[i]);
        EXPECT_EQ("second", order[i + 1]);
        EXPECT_EQ("OnIdle", order[i + 2]);
    }
    for (size_t i = 1; i < window.idleTimes.size(); ++i) EXPECT_GE(window.idleTimes[i], window.idleTimes[i - 1]);
}

TEST_F(WindowTest, WithoutTheIdleFlagNoIdleWorkRuns)
{
    ProbeWindow window;
    TQWin32WindowCreateInfo info = MakeInfo(nullptr, WS_OVERLAPPEDWINDOW, L"TQTestNoIdle");
    ASSERT_TRUE(window.CreateAndShow(&info));
    std::vector<std::string> order;
    window.order = &order;
    IdleRecord record = {&order, "idle", 0, 1};
    window.idleProcs.Add(TQWin32IdleProcReg{RecordIdle, &record});
    window.quitAfterTimer = 5;
    SetTimer(window.handle, 1, 60, nullptr);
    Watchdog watchdog;
    EXPECT_EQ(5, window.RunMessageLoop(false));
    EXPECT_EQ(0, record.calls);
    EXPECT_EQ(0, window.idleRounds);
}

TEST(CounterToMilliseconds, ConvertsWithoutOverflow)
{
    // Expected values: count x 1000 / frequency computed exactly, then cut to
    // 32 bits (the loop's clock wraps).
    struct Row {
        int64_t count;
        int64_t frequency;
        int64_t exact;
    };
    const Row rows[] = {
        {0, 3579545, 0},
        {3579545, 3579545, 1000},                                  // one second
        {12345678901LL, 10000000, 1234567},                        // the 100 ns counter
        {123456789012345LL, 3579545, 34489520040LL},
        {INT64_MAX / 1000 - 1, 1000000000, 9223372036LL},          // last count of the direct formula
        {INT64_MAX / 1000, 1000000000, 9223372036LL},              // first count of the split formula
        {INT64_MAX, 2400000000LL, 3843071682022LL},
        {INT64_MAX, 10000000, 922337203685477LL},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.count);
        const int32_t expected = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(row.exact)));
        EXPECT_EQ(expected, CounterToMilliseconds(row.count, row.frequency));
    }
    EXPECT_EQ(-924047898, CounterToMilliseconds(INT64_MAX, 2400000000LL));
    EXPECT_EQ(0, CounterToMilliseconds(12345, 0));
}

TEST_F(WindowTest, AcceleratorsTranslateOnlyWhileEnabled)
{
    ProbeWindow window;
    TQWin32WindowCreateInfo info = MakeInfo(nullptr, WS_OVERLAPPEDWINDOW, L"TQTestAccelerators");
    ASSERT_TRUE(window.CreateAndShow(&info));
    ACCEL entries[] = {{FVIRTKEY, VK_F5, 4242}};
    EXPECT_TRUE(window.CreateAccelerators(entries, 0)) << "no entries: nothing to build";
    EXPECT_EQ(nullptr, window.acceleratorTable);
    ASSERT_TRUE(window.CreateAccelerators(entries, 1));
    EXPECT_EQ(window.acceleratorTable, window.ownedAcceleratorTable);

    Watchdog watchdog;
    PostMessageW(window.handle, WM_KEYDOWN, VK_F5, 0);
    PostQuitMessage(1);
    EXPECT_EQ(1, window.RunMessageLoop(false));
    EXPECT_EQ((std::vector<int32_t>{4242}), window.commands);
    EXPECT_EQ(0, window.Count("OnKeyDown"));

    EXPECT_TRUE(window.EnableAccelerators(false));
    PostMessageW(window.handle, WM_KEYDOWN, VK_F5, 0);
    PostQuitMessage(2);
    EXPECT_EQ(2, window.RunMessageLoop(false));
    EXPECT_EQ(1u, window.commands.size());
    EXPECT_EQ(1, window.Count("OnKeyDown"));
    EXPECT_FALSE(watchdog.fired());

    window.DestroyAccelerators();
    EXPECT_EQ(nullptr, window.acceleratorTable);
    EXPECT_EQ(nullptr, window.ownedAcceleratorTable);
    EXPECT_FALSE(window.LoadAccelerators("NoSuchTable"));
}

namespace {

INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

} // namespace

TEST_F(WindowTest, PlainDialogHandlesGetDialogMessagesExceptEnterAndEscape)
{
    ProbeWindow main;
    TQWin32WindowCreateInfo info = MakeInfo(nullptr, WS_OVERLAPPEDWINDOW, L"TQTestDialogKeys");
    ASSERT_TRUE(main.CreateAndShow(&info));
    HWND dialog = CreateDialogParamW(Instance(), MAKEINTRESOURCEW(IDD_TEST_PLAIN), main.handle, PlainDialogProc, 0);
    ASSERT_NE(nullptr, dialog);
    HWND edit = GetDlgItem(dialog, IDC_TEST_FIRST);

    AddDialogHandle(dialog);  // no main window: nothing
    EXPECT_EQ(0, main.dialogHandles.GetCount());
    TQWin32MainWindow = &main;
    AddDialogHandle(dialog);
    ASSERT_EQ(1, main.dialogHandles.GetCount());

    MSG tab = {edit, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    EXPECT_TRUE(main.PreTranslateMessage(&tab));
    MSG enter = {edit, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    EXPECT_FALSE(main.PreTranslateMessage(&enter)) << "Enter belongs to the focused control outside modeless dialogs";
    MSG escape = {edit, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
    EXPECT_FALSE(main.PreTranslateMessage(&escape));
    MSG elsewhere = {main.handle, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    EXPECT_FALSE(main.PreTranslateMessage(&elsewhere));

    RemoveDialogHandle(dialog);
    EXPECT_EQ(0, main.dialogHandles.GetCount());
    EXPECT_FALSE(main.PreTranslateMessage(&tab));
    DestroyWindow(dialog);
}

// ---------------------------------------------------------------------------
// Enabling, destroying, floating windows
// ---------------------------------------------------------------------------

TEST_F(WindowTest, EnableNestsAndReachesOwnedWindows)
{
    ProbeWindow main;
    TQWin32WindowCreateInfo info = MakeInfo(nullptr, WS_OVERLAPPEDWINDOW, L"TQTestEnable");
    ASSERT_TRUE(main.CreateAndShow(&info));
    ProbeWindow palette;
    TQWin32WindowCreateInfo paletteInfo = MakeInfo(&main, WS_POPUP | WS_CAPTION);
    ASSERT_TRUE(palette.CreateAndShow(&paletteInfo));
    main.ownedWindows.Add(&palette);

    main.Enable(false, &main);
    EXPECT_TRUE(IsWindowEnabled(main.handle)) << "the excepted window is left alone";
    EXPECT_FALSE(IsWindowEnabled(palette.handle));
    main.Enable(true, &main);
    EXPECT_TRUE(IsWindowEnabled(palette.handle));

    main.Enable(false, nullptr);
    main.Enable(false, nullptr);
    main.Enable(true, nullptr);
    EXPECT_FALSE(IsWindowEnabled(main.handle)) << "disabled twice, enabled once";
    EXPECT_FALSE(IsWindowEnabled(palette.handle));
    main.Enable(true, nullptr);
    EXPECT_TRUE(IsWindowEnabled(main.handle));
    EXPECT_TRUE(IsWindowEnabled(palette.handle));
    EXPECT_EQ(1, main.enableCount);
}

TEST_F(WindowTest, DestroyHidesAFloatingWindowAndDestroysAChild)
{
    ProbeWindow main;
    TQWin32WindowCreateInfo info = MakeInfo(nullptr, WS_OVERLAPPEDWINDOW, L"TQTestDestroy");
    ASSERT_TRUE(main.CreateAndShow(&info));
    ProbeWindow palette;
    TQWin32WindowCreateInfo paletteInfo = MakeInfo(&main, WS_POPUP | WS_CAPTION, nullptr, SW_SHOWNOACTIVATE);
    ASSERT_TRUE(palette.CreateAndShow(&paletteInfo));
    EXPECT_TRUE(palette.IsFloating());
    EXPECT_TRUE(palette.Destroy());
    EXPECT_TRUE(IsWindow(palette.handle));
    EXPECT_FALSE(IsWindowVisible(palette.handle));

    ProbeWindow child;
    TQWin32WindowCreateInfo childInfo = MakeInfo(&main, WS_CHILD | WS_VISIBLE);
    ASSERT_TRUE(child.CreateAndShow(&childInfo));
    EXPECT_FALSE(child.IsFloating());
    HWND childHandle = child.handle;
    EXPECT_TRUE(child.Destroy());
    EXPECT_FALSE(IsWindow(childHandle));

    child.refuseDestroy = true;
    EXPECT_FALSE(child.Destroy());
}

TEST_F(WindowTest, WindowFromPointFindsOnlyTheMainWindowsFloatingWindows)
{
    auto place = [](ProbeWindow& window, TQWin32Window* parent, HWND owner, int32_t x, int32_t y,
                    const WCHAR* className) {
        TQWin32WindowCreateInfo info = MakeInfo(parent, WS_POPUP | WS_CAPTION, className, SW_SHOWNOACTIVATE);
        info.parentHandle = owner;
        info.exStyle = WS_EX_TOPMOST;
        info.rect = RECT{x, y, x + 200, y + 120};
        return window.CreateAndShow(&info);
    };
    ProbeWindow main;
    ProbeWindow palette;
    ProbeWindow other;
    ProbeWindow otherOwned;
    ASSERT_TRUE(place(main, nullptr, nullptr, 40, 60, L"TQTestPointMain"));
    ASSERT_TRUE(place(palette, &main, nullptr, 300, 60, nullptr));
    ASSERT_TRUE(place(other, nullptr, nullptr, 40, 300, L"TQTestPointOther"));
    ASSERT_TRUE(place(otherOwned, nullptr, other.handle, 300, 300, L"TQTestPointOtherOwned"));
    main.ownedWindows.Add(&palette);
    TQWin32MainWindow = &main;
    PumpMessages();

    auto centre = [](ProbeWindow& window) {
        POINT point = {(window.clientRect.left + window.clientRect.right) / 2,
                       (window.clientRect.top + window.clientRect.bottom) / 2};
        return point;
    };
    POINT mainPoint = centre(main);
    POINT palettePoint = centre(palette);
    POINT otherPoint = centre(other);
    POINT otherOwnedPoint = centre(otherOwned);
    EXPECT_EQ(&main, main.WindowFromPoint(&mainPoint));
    EXPECT_EQ(&palette, main.WindowFromPoint(&palettePoint));
    EXPECT_EQ(&main, palette.WindowFromPoint(&mainPoint));
    EXPECT_EQ(nullptr, main.WindowFromPoint(&otherPoint));
    EXPECT_EQ(nullptr, main.WindowFromPoint(&otherOwnedPoint)) << "owned by another top-level window";
    EXPECT_EQ(nullptr, main.WindowFromPoint(nullptr));

    // The wheel goes to the palette under the cursor, and its answer back.
    palette.wheelResult = 0;
    const LPARAM at = MAKELPARAM(palettePoint.x, palettePoint.y);
    EXPECT_EQ(0, main.OnMouseWheel(main.handle, 0, at));
    EXPECT_EQ(1, palette.Count("OnMouseWheel"));
    EXPECT_EQ(1, main.OnMouseWheel(main.handle, 0, MAKELPARAM(otherOwnedPoint.x, otherOwnedPoint.y)));
    EXPECT_EQ(1, palette.Count("OnMouseWheel"));
}
