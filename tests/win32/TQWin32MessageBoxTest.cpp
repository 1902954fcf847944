// Tests of the framework message box, driven by keys posted to the open box
// from a thread timer, and of the monitor fitting rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TQWin32TestSupport.h"
#include "win32/TQWin32MessageBox.h"
#include "win32/TQWin32Monitors.h"
#include "win32/TQWin32Window.h"

using namespace tqwin32test;

namespace {

struct BoxButton {
    std::string caption;
    int32_t id;
    bool isDefault;
    RECT rect;  // in the box's client coordinates
};

std::vector<BoxButton> ReadButtons(HWND box)
{
    std::vector<BoxButton> buttons;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        BoxButton button;
        button.caption = WindowTextA(child);
        button.id = GetDlgCtrlID(child);
        button.isDefault = (GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
        GetWindowRect(child, &button.rect);
        MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&button.rect), 2);
        buttons.push_back(button);
    }
    return buttons;
}

int32_t FocusId()
{
    HWND focus = GetFocus();
    return focus ? GetDlgCtrlID(focus) : -100;
}

// Keys go where the keyboard would send them: to the focused button.
void PostKeyDown(WPARAM key)
{
    PostMessageW(GetFocus(), WM_KEYDOWN, key, 0);
}

void PostChar(WPARAM character)
{
    PostMessageW(GetFocus(), WM_CHAR, character, 0);
}

class TopWindow : public TQWin32Window {
public:
    TopWindow() : TQWin32Window(Instance()) {}
    ~TopWindow() override
    {
        if (handle && IsWindow(handle) && FromHandle(handle) == this) DestroyWindow(handle);
        DrainQuit();
    }
};

bool MakeOwner(TopWindow& window, const WCHAR* className)
{
    TQWin32WindowCreateInfo info;
    info.className.Assign(className);
    info.rect = RECT{200, 200, 600, 500};
    info.showCommand = SW_SHOWNOACTIVATE;
    return window.CreateAndShow(&info);
}

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { DrainQuit(); }
    void TearDown() override
    {
        TQWin32MainWindow = nullptr;
        SetMessageBoxAnswer(nullptr, nullptr);
        SetMessageBoxAllocator(nullptr);
        EXPECT_EQ(nullptr, FindMessageBox()) << "no box is left open";
        DrainQuit();
    }
};

} // namespace

TEST_F(MessageBoxTest, PresetsGiveTheirButtonsAndEscapeAnswersTwo)
{
    struct Row {
        int32_t preset;
        std::vector<std::string> captions;
        std::vector<int32_t> ids;
    };
    const std::vector<Row> rows = {
        {-999, {"OK"}, {1}},
        {-998, {"OK", "ｷｬﾝｾﾙ"}, {1, 2}},
        {-997, {"はい", "いいえ"}, {6, 7}},
        {-996, {"はい", "いいえ", "ｷｬﾝｾﾙ"}, {6, 7, 2}},
        {-995, {"はい", "すべてはい", "いいえ", "すべていいえ", "ｷｬﾝｾﾙ"}, {6, 256, 7, 257, 2}},
        {-994, {"再試行", "ｷｬﾝｾﾙ"}, {4, 2}},
        {-993, {"継続", "中止"}, {11, 3}},
        {-992, {"中止", "再試行", "無視"}, {3, 4, 5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.preset);
        std::vector<BoxButton> buttons;
        std::string caption;
        int32_t focus = 0;
        Watchdog watchdog;
        TimerScript script([&](int32_t) {
            HWND box = FindMessageBox();
            if (!box) return false;
            buttons = ReadButtons(box);
            caption = WindowTextA(box);
            focus = FocusId();
            PostChar(VK_ESCAPE);
            return true;
        });
        EXPECT_EQ(2, ShowMessageBox(nullptr, false, "本文", "見出し", row.preset, 0, nullptr, nullptr, 99));
        EXPECT_FALSE(watchdog.fired());
        EXPECT_EQ("見出し", caption);
        ASSERT_EQ(row.captions.size(), buttons.size());
        for (size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(row.captions[i], buttons[i].caption);
            EXPECT_EQ(row.ids[i], buttons[i].id);
            EXPECT_EQ(i == 0, buttons[i].isDefault);
        }
        EXPECT_EQ(row.ids[0], focus) << "the default button has the focus";
    }
}

TEST_F(MessageBoxTest, UnknownPresetShowsNothing)
{
    EXPECT_EQ(-1, ShowMessageBox(nullptr, false, "x", "y", -991, 0, nullptr, nullptr, 2));
    EXPECT_EQ(-1, ShowMessageBox(nullptr, false, "x", "y", -1000, 0, nullptr, nullptr, 2));
    EXPECT_EQ(-1, ShowMessageBox(nullptr, false, "x", "y", -1, 0, nullptr, nullptr, 2));
}

TEST_F(MessageBoxTest, DefaultButtonTakesEnter)
{
    std::vector<BoxButton> buttons;
    Watchdog watchdog;
    TimerScript script([&](int32_t) {
        HWND box = FindMessageBox();
        if (!box) return false;
        buttons = ReadButtons(box);
        PostChar(VK_RETURN);
        return true;
    });
    EXPECT_EQ(2, ShowMessageBox(nullptr, false, "保存しますか？", "確認", -998, 2, nullptr, nullptr, 0));
    EXPECT_FALSE(watchdog.fired());
    ASSERT_EQ(2u, buttons.size());
    EXPECT_FALSE(buttons[0].isDefault);
    EXPECT_TRUE(buttons[1].isDefault) << "default 2 makes ｷｬﾝｾﾙ the default button";

    // Out of range: the first button.
    TimerScript again([&](int32_t) {
        if (!FindMessageBox()) return false;
        PostChar(VK_RETURN);
        return true;
    });
    EXPECT_EQ(1, ShowMessageBox(nullptr, false, "x", "y", -998, 3, nullptr, nullptr, 0));
}

TEST_F(MessageBoxTest, ArrowsAndTabMoveTheDefaultButtonAround)
{
    std::vector<int32_t> focusSeen;
    std::vector<int32_t> defaultSeen;
    BYTE keys[256];
    GetKeyboardState(keys);
    Watchdog watchdog;
    TimerScript script([&](int32_t step) {
        HWND box = FindMessageBox();
        if (!box) return false;
        for (const BoxButton& button : ReadButtons(box)) {
            if (button.isDefault) defaultSeen.push_back(button.id);
        }
        focusSeen.push_back(FocusId());
        switch (step) {
        case 0: PostKeyDown(VK_LEFT); return false;   // from the first to the last
        case 1: PostKeyDown(VK_DOWN); return false;   // from the last to the first
        case 2: PostKeyDown(VK_RIGHT); return false;
        case 3: PostChar(VK_TAB); return false;
        case 4: {
            BYTE shifted[256];
            memcpy(shifted, keys, sizeof(shifted));
            shifted[VK_SHIFT] = 0x80;
            SetKeyboardState(shifted);
            PostChar(VK_TAB);
            return false;
        }
        case 5:
            SetKeyboardState(keys);
            PostKeyDown(VK_UP);
            return false;
        default: PostChar(VK_RETURN); return true;
        }
    });
    EXPECT_EQ(6, ShowMessageBox(nullptr, false, "変更を保存しますか？", "確認", -996, 1, nullptr, nullptr, 0));
    SetKeyboardState(keys);
    EXPECT_FALSE(watchdog.fired());
    EXPECT_EQ((std::vector<int32_t>{6, 2, 6, 7, 2, 7, 6}), focusSeen);
    EXPECT_EQ(focusSeen, defaultSeen) << "exactly one default button, the focused one";
}

TEST_F(MessageBoxTest, ButtonsWithoutCaptionsAreNumbered)
{
    std::vector<BoxButton> buttons;
    bool stillOpenAfterEscape = false;
    Watchdog watchdog;
    TimerScript script([&](int32_t step) {
        HWND box = FindMessageBox();
        if (!box) return false;
        if (step == 0) {
            buttons = ReadButtons(box);
            PostChar(VK_ESCAPE);  // a negative escape result: Escape is not the box's
            return false;
        }
        stillOpenAfterEscape = true;
        PostMessageW(box, WM_CLOSE, 0, 0);
        return true;
    });
    EXPECT_EQ(-5, ShowMessageBox(nullptr, false, "本文", "見出し", 2, 0, nullptr, nullptr, -5));
    EXPECT_FALSE(watchdog.fired());
    EXPECT_TRUE(stillOpenAfterEscape);
    ASSERT_EQ(2u, buttons.size());
    EXPECT_EQ("ボタン1", buttons[0].caption);
    EXPECT_EQ("ボタン2", buttons[1].caption);
    EXPECT_EQ(1, buttons[0].id);
    EXPECT_EQ(2, buttons[1].id);

    TimerScript second([&](int32_t step) {
        if (!FindMessageBox()) return false;
        // One key per step: a key goes to the button focused when it is sent.
        if (step == 0) {
            PostKeyDown(VK_RIGHT);
            return false;
        }
        PostChar(VK_RETURN);
        return true;
    });
    EXPECT_EQ(2, ShowMessageBox(nullptr, false, "本文", "見出し", 2, 0, nullptr, nullptr, -5));

    // The caller's captions and ids.
    const char* captions[] = {"上書き", "別名"};
    const int32_t ids[] = {40, 41};
    TimerScript third([&](int32_t) {
        HWND box = FindMessageBox();
        if (!box) return false;
        buttons = ReadButtons(box);
        PostChar(VK_RETURN);
        return true;
    });
    EXPECT_EQ(41, ShowMessageBox(nullptr, false, "本文", "見出し", 2, 2, captions, ids, 9));
    ASSERT_EQ(2u, buttons.size());
    EXPECT_EQ("別名", buttons[1].caption);
    EXPECT_EQ(41, buttons[1].id);
}

TEST_F(MessageBoxTest, PresetWithoutCancelStillAnswersTwoForEscapeAndClose)
{
    Watchdog watchdog;
    TimerScript escape([&](int32_t) {
        if (!FindMessageBox()) return false;
        PostChar(VK_ESCAPE);
        return true;
    });
    EXPECT_EQ(2, ShowMessageBox(nullptr, false, "続けますか？", "確認", -993, 0, nullptr, nullptr, -1));
    TimerScript close([&](int32_t) {
        HWND box = FindMessageBox();
        if (!box) return false;
        PostMessageW(box, WM_CLOSE, 0, 0);
        return true;
    });
    EXPECT_EQ(2, ShowMessageBox(nullptr, false, "続けますか？", "確認", -993, 0, nullptr, nullptr, -1));
    EXPECT_FALSE(watchdog.fired());
}

TEST_F(MessageBoxTest, OwnerIsDisabledWhileOpenAndEnabledOnlyIfItWasEnabled)
{
    TopWindow owner;
    ASSERT_TRUE(MakeOwner(owner, L"TQTestBoxOwner"));
    bool disabledWhileOpen = false;
    bool centred = false;
    Watchdog watchdog;
    TimerScript script([&](int32_t) {
        HWND box = FindMessageBox();
        if (!box) return false;
        disabledWhileOpen = !IsWindowEnabled(owner.handle);
        RECT ownerRect;
        RECT boxRect;
        GetWindowRect(owner.handle, &ownerRect);
        GetWindowRect(box, &boxRect);
        centred = abs((ownerRect.left + ownerRect.right) / 2 - (boxRect.left + boxRect.right) / 2) <= 1 &&
                  abs((ownerRect.top + ownerRect.bottom) / 2 - (boxRect.top + boxRect.bottom) / 2) <= 1;
        PostChar(VK_RETURN);
        return true;
    });
    EXPECT_EQ(1, ShowMessageBox(&owner, true, "本文", "見出し", -999, 0, nullptr, nullptr, 0));
    EXPECT_TRUE(disabledWhileOpen);
    EXPECT_TRUE(IsWindowEnabled(owner.handle));
    EXPECT_TRUE(centred);

    // An owner that was disabled before stays disabled.
    owner.Enable(false, nullptr);
    TimerScript again([&](int32_t) {
        if (!FindMessageBox()) return false;
        PostChar(VK_RETURN);
        return true;
    });
    EXPECT_EQ(1, ShowMessageBox(&owner, true, "本文", "見出し", -999, 0, nullptr, nullptr, 0));
    EXPECT_FALSE(IsWindowEnabled(owner.handle));
    EXPECT_EQ(0, owner.enableCount);
    owner.Enable(true, nullptr);

    // Without the flag the main window is the one disabled.
    TopWindow main;
    ASSERT_TRUE(MakeOwner(main, L"TQTestBoxMain"));
    TQWin32MainWindow = &main;
    bool mainDisabled = false;
    bool ownerEnabled = false;
    TimerScript third([&](int32_t) {
        if (!FindMessageBox()) return false;
        mainDisabled = !IsWindowEnabled(main.handle);
        ownerEnabled = IsWindowEnabled(owner.handle) != FALSE;
        PostChar(VK_RETURN);
        return true;
    });
    EXPECT_EQ(1, ShowMessageBox(&owner, false, "本文", "見出し", -999, 0, nullptr, nullptr, 0));
    EXPECT_TRUE(mainDisabled);
    EXPECT_TRUE(ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(main.handle));
    EXPECT_FALSE(watchdog.fired());
}

namespace {

HGLOBAL RefuseAllocation(UINT, SIZE_T)
{
    return nullptr;
}

} // namespace

TEST_F(MessageBoxTest, BoxThatCannotBeLaidOutLeavesTheOwnerAsItWas)
{
    TopWindow owner;
    ASSERT_TRUE(MakeOwner(owner, L"TQTestBoxLayoutFailure"));
    SetMessageBoxAllocator(RefuseAllocation);
    EXPECT_EQ(-1, ShowMessageBox(&owner, true, "本文", "見出し", -998, 0, nullptr, nullptr, 0));
    EXPECT_EQ(1, owner.enableCount) << "nothing was disabled, so nothing is enabled";
    EXPECT_TRUE(IsWindowEnabled(owner.handle));
    SetMessageBoxAllocator(nullptr);

    // The class went with the failed box: the next one opens.
    Watchdog watchdog;
    TimerScript script([&](int32_t) {
        if (!FindMessageBox()) return false;
        PostChar(VK_RETURN);
        return true;
    });
    EXPECT_EQ(1, ShowMessageBox(&owner, true, "本文", "見出し", -998, 0, nullptr, nullptr, 0));
    EXPECT_FALSE(watchdog.fired());
    EXPECT_EQ(1, owner.enableCount);
}

TEST_F(MessageBoxTest, BoxDestroyedWithItsOwnerEnablesWhatItDisabled)
{
    // The box is destroyed from outside when its owner window goes: the
    // window it disabled (the owner, or the main window) is enabled again.
    for (const bool disableOwner : {false, true}) {
        SCOPED_TRACE(disableOwner ? "owner disabled" : "main window disabled");
        TopWindow main;
        ASSERT_TRUE(MakeOwner(main, L"TQTestBoxGoneMain"));
        TQWin32MainWindow = &main;
        TopWindow owner;
        ASSERT_TRUE(MakeOwner(owner, L"TQTestBoxGoneOwner"));
        TQWin32Window* disabled = disableOwner ? static_cast<TQWin32Window*>(&owner) : &main;
        bool disabledWhileOpen = false;
        Watchdog watchdog;
        TimerScript script([&](int32_t) {
            if (!FindMessageBox()) return false;
            disabledWhileOpen = disabled->enableCount == 0;
            DestroyWindow(owner.handle);
            return true;
        });
        EXPECT_EQ(2, ShowMessageBox(&owner, disableOwner, "本文", "見出し", -998, 0, nullptr, nullptr, 0))
            << "the escape result";
        EXPECT_FALSE(watchdog.fired());
        EXPECT_TRUE(disabledWhileOpen);
        EXPECT_EQ(1, disabled->enableCount);
        EXPECT_EQ(1, main.enableCount);
        EXPECT_TRUE(IsWindowEnabled(main.handle));
        TQWin32MainWindow = nullptr;
        DrainQuit();  // the owner without parent posted one when it went
    }
}

TEST_F(MessageBoxTest, HighBitBringsTheBoxToTheForeground)
{
    HWND foreground = nullptr;
    HWND box = nullptr;
    std::vector<BoxButton> buttons;
    Watchdog watchdog;
    TimerScript script([&](int32_t) {
        box = FindMessageBox();
        if (!box) return false;
        foreground = GetForegroundWindow();
        buttons = ReadButtons(box);
        PostChar(VK_RETURN);
        return true;
    });
    EXPECT_EQ(6, ShowMessageBox(nullptr, false, "本文", "見出し", -997, 0x80000001u, nullptr, nullptr, 0));
    EXPECT_FALSE(watchdog.fired());
    EXPECT_EQ(box, foreground);
    ASSERT_EQ(2u, buttons.size());
    EXPECT_TRUE(buttons[0].isDefault);
}

TEST_F(MessageBoxTest, LayoutPutsTheButtonsInOneCentredRow)
{
    std::vector<BoxButton> buttons;
    RECT client = {};
    Watchdog watchdog;
    TimerScript script([&](int32_t) {
        HWND box = FindMessageBox();
        if (!box) return false;
        buttons = ReadButtons(box);
        GetClientRect(box, &client);
        PostChar(VK_ESCAPE);
        return true;
    });
    ShowMessageBox(nullptr, false, "一行目\n二行目の方が長いテキスト", "見出し", -995, 0, nullptr, nullptr, 0);
    EXPECT_FALSE(watchdog.fired());
    ASSERT_EQ(5u, buttons.size());
    HDC dc = GetDC(nullptr);
    const int32_t margin = MulDiv(9, GetDeviceCaps(dc, LOGPIXELSY), 72);
    const int32_t minimumWidth = MulDiv(64, GetDeviceCaps(dc, LOGPIXELSX), 72);
    const int32_t buttonHeight = MulDiv(16, GetDeviceCaps(dc, LOGPIXELSY), 72);
    ReleaseDC(nullptr, dc);
    for (size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[0].rect.top, buttons[i].rect.top);
        EXPECT_GE(buttons[i].rect.right - buttons[i].rect.left, minimumWidth);
        EXPECT_EQ(buttonHeight, buttons[i].rect.bottom - buttons[i].rect.top);
        if (i > 0) {
            EXPECT_EQ(buttons[i - 1].rect.right + margin, buttons[i].rect.left);
        }
    }
    EXPECT_EQ(client.bottom - margin, buttons[0].rect.bottom);
    const int32_t leftSpace = buttons.front().rect.left;
    const int32_t rightSpace = client.right - buttons.back().rect.right;
    EXPECT_LE(abs(leftSpace - rightSpace), 1) << "the row is centred";
    EXPECT_GE(leftSpace, margin);
}

TEST_F(MessageBoxTest, SecondBoxWhileOneIsOpenAnswersMinusOne)
{
    int32_t nested = 0;
    Watchdog watchdog;
    TimerScript script([&](int32_t) {
        if (!FindMessageBox()) return false;
        nested = ShowMessageBox(nullptr, false, "二つ目", "見出し", -999, 0, nullptr, nullptr, 0);
        PostChar(VK_RETURN);
        return true;
    });
    EXPECT_EQ(1, ShowMessageBox(nullptr, false, "一つ目", "見出し", -999, 0, nullptr, nullptr, 0));
    EXPECT_FALSE(watchdog.fired());
    EXPECT_EQ(-1, nested);
}

TEST_F(MessageBoxTest, QuitForTheOuterLoopClosesTheBoxAndIsPostedAgain)
{
    TopWindow main;
    ASSERT_TRUE(MakeOwner(main, L"TQTestBoxQuit"));
    TQWin32MainWindow = &main;
    Watchdog watchdog;
    TimerScript script([&](int32_t) {
        if (!FindMessageBox()) return false;
        PostQuitMessage(77);
        return true;
    });
    EXPECT_EQ(2, ShowMessageBox(nullptr, false, "本文", "見出し", -996, 0, nullptr, nullptr, 0));
    EXPECT_FALSE(watchdog.fired());
    EXPECT_EQ(nullptr, FindMessageBox());
    EXPECT_TRUE(IsWindowEnabled(main.handle));
    int32_t code = 0;
    EXPECT_TRUE(DrainQuit(&code)) << "the quit is not swallowed";
    EXPECT_EQ(77, code);

    // The outer loop sees it and ends with its code.
    TimerScript again([&](int32_t) {
        if (!FindMessageBox()) return false;
        PostQuitMessage(78);
        return true;
    });
    EXPECT_EQ(-3, ShowMessageBox(nullptr, false, "本文", "見出し", 1, 0, nullptr, nullptr, -3));
    EXPECT_EQ(78, main.RunMessageLoop(false));
}

namespace {

struct AnswerCall {
    int32_t calls = 0;
    std::string text;
    std::vector<int32_t> ids;
    int32_t defaultIndex = -1;
};

int32_t Answer(void* context, const char* text, const char*, int32_t count, const int32_t* ids, int32_t defaultIndex)
{
    AnswerCall* call = static_cast<AnswerCall*>(context);
    ++call->calls;
    call->text = text;
    call->ids.assign(ids, ids + count);
    call->defaultIndex = defaultIndex;
    return ids[defaultIndex];
}

} // namespace

TEST_F(MessageBoxTest, InjectedAnswerReplacesTheBox)
{
    AnswerCall call;
    SetMessageBoxAnswer(Answer, &call);
    EXPECT_EQ(257, ShowMessageBox(nullptr, false, "全部？", "確認", -995, 4, nullptr, nullptr, 0));
    EXPECT_EQ(1, call.calls);
    EXPECT_EQ("全部？", call.text);
    EXPECT_EQ((std::vector<int32_t>{6, 256, 7, 257, 2}), call.ids);
    EXPECT_EQ(3, call.defaultIndex);
    EXPECT_EQ(2, ShowMessageBox(nullptr, false, "x", "y", 3, 2, nullptr, nullptr, 0));
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), call.ids);
    EXPECT_EQ(-1, ShowMessageBox(nullptr, false, "x", "y", -991, 0, nullptr, nullptr, 0));
    EXPECT_EQ(2, call.calls) << "an unknown preset never reaches the answer";
}

// ---------------------------------------------------------------------------
// Monitor fitting
// ---------------------------------------------------------------------------

TEST(Monitors, RectanglesAreKeptOnTheMonitorOfTheirCentre)
{
    const RECT single[] = {{0, 0, 1920, 1080}};
    const RECT singleBounds = {0, 0, 1920, 1080};
    // A second monitor left of the primary, lower down.
    const RECT pair[] = {{0, 0, 1920, 1080}, {-1280, 200, 0, 1224}};
    const RECT pairBounds = {-1280, 0, 1920, 1224};
    struct Row {
        const char* name;
        const RECT* monitors;
        int32_t count;
        const RECT* bounds;
        RECT in;
        RECT out;
    };
    const Row rows[] = {
        {"inside: unchanged", single, 1, &singleBounds, {100, 100, 500, 400}, {100, 100, 500, 400}},
        {"half off the right edge ends flush with it", single, 1, &singleBounds, {1700, 100, 2100, 400},
         {1520, 100, 1920, 400}},
        {"off the left edge starts at it", single, 1, &singleBounds, {-150, 100, 250, 400}, {0, 100, 400, 400}},
        {"off the bottom", single, 1, &singleBounds, {100, 900, 500, 1200}, {100, 780, 500, 1080}},
        {"above the top", single, 1, &singleBounds, {100, -100, 500, 200}, {100, 0, 500, 300}},
        {"wider than the monitor: centred on its centre", single, 1, &singleBounds, {-100, 100, 2300, 400},
         {-100, 100, 2300, 400}},
        {"wider and far right: centred on the clamped centre", single, 1, &singleBounds, {1000, 100, 3400, 400},
         {720, 100, 3120, 400}},
        {"centre beyond every monitor: clamped onto the union", single, 1, &singleBounds, {3000, 100, 3400, 400},
         {1520, 100, 1920, 400}},
        {"on the left monitor", pair, 2, &pairBounds, {-1300, 300, -900, 600}, {-1280, 300, -880, 600}},
        {"centre above the left monitor: the last monitor holding x", pair, 2, &pairBounds,
         {-800, 0, -400, 150}, {-800, 200, -400, 350}},
        {"no monitor: unchanged", single, 0, &singleBounds, {1700, 100, 2100, 400}, {1700, 100, 2100, 400}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RECT rect = row.in;
        FitRectToMonitors(&rect, row.monitors, row.count, *row.bounds);
        EXPECT_EQ(row.out.left, rect.left);
        EXPECT_EQ(row.out.top, rect.top);
        EXPECT_EQ(row.out.right, rect.right);
        EXPECT_EQ(row.out.bottom, rect.bottom);
    }
}

TEST(Monitors, KeepRectOnMonitorsUsesTheDisplay)
{
    POINT origin = {0, 0};
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &info));
    const RECT& monitor = info.rcMonitor;
    RECT rect = {monitor.right - 100, monitor.top + 50, monitor.right + 300, monitor.top + 250};
    KeepRectOnMonitors(&rect);
    EXPECT_EQ(monitor.right, rect.right);
    EXPECT_EQ(400, rect.right - rect.left);
    EXPECT_EQ(monitor.top + 50, rect.top);
}
