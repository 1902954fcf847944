// Tests of window geometry, size limits and docked layout.
#include <gtest/gtest.h>

#include "TQWin32TestSupport.h"
#include "win32/TQWin32Window.h"

using namespace tqwin32test;

namespace {

class GeometryWindow : public TQWin32Window {
public:
    GeometryWindow() : TQWin32Window(Instance()) {}
    ~GeometryWindow() override
    {
        if (handle && IsWindow(handle) && FromHandle(handle) == this) DestroyWindow(handle);
        DrainQuit();
    }
};

// A bar that places itself: full width, at the top or the bottom.
class BarWindow : public GeometryWindow {
public:
    int32_t height = 0;
    void FitToParent(WPARAM, LPARAM) override
    {
        RECT client;
        GetClientRect(parent->handle, &client);
        const int32_t top = dockKind == 1 ? 0 : client.bottom - height;
        MoveWindow(handle, 0, top, client.right, height, TRUE);
    }
};

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

::testing::AssertionResult RectIs(const RECT& actual, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (SameRect(actual, RECT{left, top, right, bottom})) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rect " << actual.left << "," << actual.top << "," << actual.right << ","
                                         << actual.bottom << " expected " << left << "," << top << "," << right
                                         << "," << bottom;
}

TQWin32WindowCreateInfo TopLevelInfo(const WCHAR* className, RECT client)
{
    TQWin32WindowCreateInfo info;
    info.className.Assign(className);
    info.rect = client;
    info.showCommand = SW_SHOWNOACTIVATE;
    return info;
}

} // namespace

TEST(OnSizing, HoldsTheClientSizeToLimitsAndSteps)
{
    // A frame 16 pixels wider and 39 higher than its client area.
    const int32_t ncw = 16;
    const int32_t nch = 39;
    struct Row {
        const char* name;
        int32_t minW, minH, maxW, maxH, stepW, stepH;
        WPARAM edge;
        int32_t clientW, clientH;   // proposed client size at (100, 100)
        RECT expected;              // window rectangle afterwards
    };
    const Row rows[] = {
        {"min 192, step 16: 150 gives 192", 192, -1, -1, -1, 16, 0, WMSZ_RIGHT, 150, 200,
         {100, 100, 100 + ncw + 192, 100 + nch + 200}},
        {"min 192, step 16: 250 gives 240", 192, -1, -1, -1, 16, 0, WMSZ_RIGHT, 250, 200,
         {100, 100, 100 + ncw + 240, 100 + nch + 200}},
        {"the step never goes below the minimum: 150 gives 208", 200, -1, -1, -1, 16, 0, WMSZ_RIGHT, 150, 200,
         {100, 100, 100 + ncw + 208, 100 + nch + 200}},
        {"no multiple within the limits: the minimum", 200, -1, 200, -1, 16, 0, WMSZ_RIGHT, 150, 200,
         {100, 100, 100 + ncw + 200, 100 + nch + 200}},
        {"maximum, left edge moves", -1, -1, 300, -1, 0, 0, WMSZ_LEFT, 400, 200,
         {100 + 100, 100, 100 + ncw + 400, 100 + nch + 200}},
        {"height step, top edge moves the top", -1, -1, -1, -1, 0, 10, WMSZ_TOP, 300, 95,
         {100, 100 + 5, 100 + ncw + 300, 100 + nch + 95}},
        {"minimum height, top-right", 120, 100, -1, -1, 0, 0, WMSZ_TOPRIGHT, 100, 50,
         {100, 100 - 50, 100 + ncw + 120, 100 + nch + 50}},
        {"bottom-left", 120, 100, -1, -1, 0, 0, WMSZ_BOTTOMLEFT, 100, 50,
         {100 - 20, 100, 100 + ncw + 100, 100 + nch + 100}},
        {"bottom-right with both steps", -1, -1, -1, -1, 16, 16, WMSZ_BOTTOMRIGHT, 250, 250,
         {100, 100, 100 + ncw + 240, 100 + nch + 240}},
        {"no limits: untouched", -1, -1, -1, -1, 0, 0, WMSZ_BOTTOMRIGHT, 123, 45,
         {100, 100, 100 + ncw + 123, 100 + nch + 45}},
        {"within the limits and on the grid: untouched", 100, 100, 400, 400, 10, 10, WMSZ_RIGHT, 200, 200,
         {100, 100, 100 + ncw + 200, 100 + nch + 200}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TQWin32Window window(Instance());
        window.nonClientWidth = ncw;
        window.nonClientHeight = nch;
        window.SetSizeLimits(row.minW, row.minH, row.maxW, row.maxH, row.stepW, row.stepH);
        RECT rect = {100, 100, 100 + ncw + row.clientW, 100 + nch + row.clientH};
        EXPECT_EQ(1, window.OnSizing(nullptr, row.edge, reinterpret_cast<LPARAM>(&rect)));
        EXPECT_TRUE(RectIs(rect, row.expected.left, row.expected.top, row.expected.right, row.expected.bottom));
        EXPECT_TRUE(window.sized);
    }
}

TEST(OnSizing, ResultKeepsTheDefaultProcedureRunning)
{
    GeometryWindow window;
    TQWin32WindowCreateInfo info = TopLevelInfo(L"TQTestSizing", RECT{60, 60, 360, 260});
    ASSERT_TRUE(window.CreateAndShow(&info));
    window.SetSizeLimits(200, -1, -1, -1, 16, 0);
    RECT rect = window.windowRect;
    rect.right = rect.left + window.nonClientWidth + 150;
    SendMessageW(window.handle, WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&rect));
    EXPECT_EQ(208, rect.right - rect.left - window.nonClientWidth);
}

TEST(Geometry, FollowsUserMovesAndSizeChanges)
{
    GeometryWindow window;
    TQWin32WindowCreateInfo info = TopLevelInfo(L"TQTestGeometry", RECT{100, 100, 400, 300});
    ASSERT_TRUE(window.CreateAndShow(&info));
    PumpMessages();

    auto clientOnScreen = [&]() {
        RECT client;
        GetClientRect(window.handle, &client);
        MapWindowPoints(window.handle, nullptr, reinterpret_cast<POINT*>(&client), 2);
        return client;
    };
    EXPECT_EQ(300, window.clientWidth);
    EXPECT_EQ(200, window.clientHeight);
    EXPECT_TRUE(SameRect(clientOnScreen(), window.clientRect));
    RECT windowRect;
    GetWindowRect(window.handle, &windowRect);
    EXPECT_EQ(windowRect.right - windowRect.left - 300, window.nonClientWidth);
    EXPECT_EQ(windowRect.bottom - windowRect.top - 200, window.nonClientHeight);
    EXPECT_LT(window.frameInsets.left, 0);
    EXPECT_LT(window.frameInsets.top, 0);

    // A programmatic move keeps the old picture.
    const RECT before = window.clientRect;
    SetWindowPos(window.handle, nullptr, windowRect.left + 30, windowRect.top + 20, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(SameRect(before, window.clientRect));
    EXPECT_FALSE(window.moved);

    // A move announced by WM_MOVING, as the user's drag sends it, refreshes it.
    RECT moving = windowRect;
    SendMessageW(window.handle, WM_MOVING, 0, reinterpret_cast<LPARAM>(&moving));
    EXPECT_TRUE(window.moved);
    SetWindowPos(window.handle, nullptr, windowRect.left + 50, windowRect.top + 40, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_FALSE(window.moved);
    EXPECT_TRUE(SameRect(clientOnScreen(), window.clientRect));
    EXPECT_EQ(before.left + 50, window.clientRect.left);

    // A size change refreshes it too.
    SetWindowPos(window.handle, nullptr, 0, 0, windowRect.right - windowRect.left + 40,
                 windowRect.bottom - windowRect.top + 10, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(340, window.clientWidth);
    EXPECT_EQ(210, window.clientHeight);
    EXPECT_TRUE(SameRect(clientOnScreen(), window.clientRect));
}

TEST(Geometry, MinimizedWindowKeepsItsPictureUntilRestored)
{
    GeometryWindow window;
    TQWin32WindowCreateInfo info = TopLevelInfo(L"TQTestMinimize", RECT{120, 120, 320, 270});
    ASSERT_TRUE(window.CreateAndShow(&info));
    PumpMessages();
    const RECT before = window.clientRect;

    ShowWindow(window.handle, SW_MINIMIZE);
    ASSERT_TRUE(PumpUntil([&] { return window.minimized; })) << "no SIZE_MINIMIZED arrived";
    EXPECT_TRUE(SameRect(before, window.clientRect));
    EXPECT_EQ(200, window.clientWidth);
    EXPECT_FALSE(window.UpdateGeometry()) << "no client area while minimized";

    ShowWindow(window.handle, SW_RESTORE);
    ASSERT_TRUE(PumpUntil([&] { return !window.minimized; }));
    EXPECT_FALSE(window.maximized);
    EXPECT_EQ(200, window.clientWidth);
    EXPECT_EQ(150, window.clientHeight);

    ShowWindow(window.handle, SW_MAXIMIZE);
    ASSERT_TRUE(PumpUntil([&] { return window.maximized; }));
    EXPECT_GT(window.clientWidth, 200);
    ShowWindow(window.handle, SW_RESTORE);
    ASSERT_TRUE(PumpUntil([&] { return !window.maximized; }));
    EXPECT_EQ(200, window.clientWidth);
}

TEST(DockedLayout, FillingWindowTakesTheAreaBetweenTheBars)
{
    GeometryWindow frame;
    TQWin32WindowCreateInfo info = TopLevelInfo(L"TQTestDocking", RECT{80, 80, 380, 280});
    info.style |= WS_CLIPCHILDREN;
    ASSERT_TRUE(frame.CreateAndShow(&info));

    auto makeChild = [&](GeometryWindow& child, int32_t dockKind, RECT rect) {
        TQWin32WindowCreateInfo childInfo;
        childInfo.parent = &frame;
        childInfo.style = WS_CHILD | WS_VISIBLE;
        childInfo.dockKind = dockKind;
        childInfo.rect = rect;
        childInfo.rectIsWindowRect = true;
        childInfo.background = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_WINDOW + 1));
        return child.CreateAndShow(&childInfo);
    };
    // The bottom bar is made first and the top bar last: the order does not
    // matter.
    BarWindow bottom;
    bottom.height = 30;
    GeometryWindow filler;
    GeometryWindow loose;
    BarWindow top;
    top.height = 20;
    ASSERT_TRUE(makeChild(bottom, 2, RECT{0, 0, 10, 10}));
    ASSERT_TRUE(makeChild(filler, 3, RECT{0, 0, 10, 10}));
    ASSERT_TRUE(makeChild(loose, 0, RECT{0, 0, 300, 200}));  // not docked: ignored
    ASSERT_TRUE(makeChild(top, 1, RECT{0, 0, 10, 10}));
    EXPECT_EQ(3, filler.dockKind);
    frame.dockedChildren.Add(&filler);
    frame.dockedChildren.Add(&bottom);
    frame.dockedChildren.Add(&top);

    frame.Relayout();
    RECT rect;
    GetWindowRect(filler.handle, &rect);
    MapWindowPoints(nullptr, frame.handle, reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_TRUE(RectIs(rect, 0, 20, 300, 170));
    EXPECT_TRUE(RectIs(filler.layoutRect, 0, 20, 300, 170));

    // The frame's size changes lay the children out again.
    RECT frameRect;
    GetWindowRect(frame.handle, &frameRect);
    SetWindowPos(frame.handle, nullptr, 0, 0, frameRect.right - frameRect.left + 100,
                 frameRect.bottom - frameRect.top + 50, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetWindowRect(filler.handle, &rect);
    MapWindowPoints(nullptr, frame.handle, reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_TRUE(RectIs(rect, 0, 20, 400, 220));

    frame.RemoveDockedWindow(&top);
    EXPECT_EQ(2, frame.dockedChildren.GetCount());
    frame.RemoveDockedWindow(&top);
    EXPECT_EQ(2, frame.dockedChildren.GetCount());
}

TEST(DockedLayout, OnlySiblingsThatHoldAnObjectAreDocked)
{
    GeometryWindow frame;
    TQWin32WindowCreateInfo info = TopLevelInfo(L"TQTestDockingMarked", RECT{80, 80, 380, 280});
    ASSERT_TRUE(frame.CreateAndShow(&info));

    // A plain control at the top whose user data happens to point at a
    // window object that is docked at the top: not a docked sibling.
    TQWin32Window decoy(Instance());
    decoy.dockKind = 1;
    HWND plain = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 25, frame.handle, nullptr,
                                 Instance(), nullptr);
    ASSERT_NE(nullptr, plain);
    SetWindowLongPtrW(plain, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&decoy));

    // A control attached to an object (it keeps its own window procedure)
    // is one, at the bottom.
    GeometryWindow attached;
    HWND control = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 170, 300, 30, frame.handle, nullptr,
                                   Instance(), nullptr);
    ASSERT_NE(nullptr, control);
    ASSERT_TRUE(attached.AttachAndShow(control, &frame, SW_SHOWNA));
    attached.dockKind = 2;

    GeometryWindow filler;
    TQWin32WindowCreateInfo fillerInfo;
    fillerInfo.parent = &frame;
    fillerInfo.style = WS_CHILD | WS_VISIBLE;
    fillerInfo.dockKind = 3;
    fillerInfo.rect = RECT{0, 0, 10, 10};
    ASSERT_TRUE(filler.CreateAndShow(&fillerInfo));
    frame.dockedChildren.Add(&filler);
    frame.Relayout();
    EXPECT_TRUE(RectIs(filler.layoutRect, 0, 0, 300, 170));
    DestroyWindow(plain);
}
