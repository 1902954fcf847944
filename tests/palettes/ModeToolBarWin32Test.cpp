// The tool-option bar as a window on the display: its tool buttons driven
// by real clicks (the commands the bar receives compared with a table),
// the button states, the enable message documents send, the page of the
// current tool in each mode, the option controls and their enable rule,
// the documents following the current tool, and Option.dat across restarts
// (a damaged file kept until something changes).
#include <gtest/gtest.h>

#include <memory>

#include "docwindow/DocumentWindow.h"
#include "palettes/ModeToolBar.h"
#include "resources/palettes.h"
#include "tests/docwindow/DocumentFixtureWin32.h"
#include "tests/palettes/PaletteTestSupportWin32.h"
#include "tests/win32/TQWin32MessageSequence.h"
#include "win32/TQWin32DialogItemSlider.h"
#include "win32/TQWin32ToolBar.h"

using namespace palettetest;
using tqwin32test::ExpectedMessage;
using tqwin32test::kCall;
using tqwin32test::kLParam;
using tqwin32test::kSent;
using tqwin32test::kWParam;
using tqwin32test::MatchSequence;
using tqwin32test::MessageLog;

namespace {

// Host calls recorded among the bar's messages.
const UINT kEnableCommandCall = WM_APP + 0x100;

// The bar with the tool buttons' commands and the user messages it
// receives recorded (the edit boxes' change notices while a page loads its
// values are left out).
class RecordingBar : public ModeToolBar {
public:
    RecordingBar(HINSTANCE instance, PaletteHost* host) : ModeToolBar(instance, host) {}
    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override
    {
        if (toolBar && reinterpret_cast<HWND>(lParam) == toolBar->handle) log.Add(WM_COMMAND, kSent, wParam, lParam);
        return ModeToolBar::OnCommand(hwnd, wParam, lParam);
    }
    int32_t OnUserMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        log.Add(message, kSent, wParam, lParam);
        return ModeToolBar::OnUserMessage(hwnd, message, wParam, lParam);
    }
    MessageLog log;
};

class RecordingHost : public FakeHost {
public:
    void EnableCommand(int32_t commandId, bool enabled) override
    {
        FakeHost::EnableCommand(commandId, enabled);
        if (log) log->Add(kEnableCommandCall, kCall, static_cast<WPARAM>(commandId), enabled ? 1 : 0);
    }
    MessageLog* log = nullptr;
};

class ToolBarWindow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(owner.Make()); }
    void TearDown() override
    {
        host.log = nullptr;
        bar.reset();
        PumpMessages();
    }
    bool Open()
    {
        bar.reset(new RecordingBar(Instance(), &host));
        const bool made = bar->CreatePalette(&owner, RECT{20, 40, 300, 200}, true);
        PumpMessages();
        host.log = bar ? &bar->log : nullptr;
        bar->log.Clear();
        return made;
    }
    void Close()
    {
        host.log = nullptr;
        bar.reset();
        PumpMessages();
    }
    HWND Buttons() { return bar->toolBar ? bar->toolBar->handle : nullptr; }
    // A real click on a tool button (command 500 + tool).
    void ClickTool(int32_t tool)
    {
        RECT rect = {0, 0, 0, 0};
        ASSERT_TRUE(SendMessageW(Buttons(), TB_GETRECT, kFirstToolCommand + tool, reinterpret_cast<LPARAM>(&rect)));
        const LPARAM point = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        SendMessageW(Buttons(), WM_LBUTTONDOWN, MK_LBUTTON, point);
        SendMessageW(Buttons(), WM_LBUTTONUP, 0, point);
        PumpMessages();
    }
    // The checked tool buttons, as tools.
    std::vector<int32_t> Checked()
    {
        std::vector<int32_t> tools;
        for (int32_t t = 0; t < kToolCount; ++t) {
            if (SendMessageW(Buttons(), TB_ISBUTTONCHECKED, kFirstToolCommand + t, 0)) tools.push_back(t);
        }
        return tools;
    }
    bool ButtonEnabled(int32_t tool)
    {
        return SendMessageW(Buttons(), TB_ISBUTTONENABLED, kFirstToolCommand + tool, 0) != 0;
    }
    TQWin32DialogSheet* Page() { return bar->GetSheet(-1); }
    HWND PageControl(int32_t id) { return Page() ? GetDlgItem(Page()->pageHandle, id) : nullptr; }

    OwnerWindow owner;
    RecordingHost host;
    std::unique_ptr<RecordingBar> bar;
};

} // namespace

TEST_F(ToolBarWindow, WithoutItsWindowTheBarAnswersTheFreehandToolAndTakesNothing)
{
    ModeToolBar lone(Instance(), &host);
    EXPECT_FALSE(lone.HasToolButtons());
    EXPECT_EQ(0, lone.GetCurrentTool());
    EXPECT_EQ(kToolBarModeNormal, lone.GetMode());
    lone.SetTool(5, true, nullptr);
    EXPECT_EQ(0, lone.GetCurrentTool());
    EXPECT_EQ(0, lone.GetLastToolOfMode(kToolBarModeNormal));
}

TEST_F(ToolBarWindow, ShowsTwentyButtonsWithTheCurrentToolPressedAndItsPage)
{
    ASSERT_TRUE(Open());
    ASSERT_TRUE(bar->HasToolButtons());
    EXPECT_EQ("編集モード", tqwin32test::WindowTextA(bar->handle));
    EXPECT_EQ(WS_EX_TOOLWINDOW, GetWindowLongW(bar->handle, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_EQ(owner.handle, GetWindow(bar->handle, GW_OWNER));
    EXPECT_EQ(kToolCount, SendMessageW(Buttons(), TB_BUTTONCOUNT, 0, 0));
    EXPECT_EQ(std::vector<int32_t>{0}, Checked());
    for (int32_t t = 0; t < kToolCount; ++t) EXPECT_TRUE(ButtonEnabled(t)) << t;
    ASSERT_NE(nullptr, Page());
    EXPECT_EQ(IDD_MODE_NONE, Page()->resourceId);
    EXPECT_TRUE(IsWindowVisible(Page()->pageHandle));
    // Three rows: eight, seven and five buttons, the window wide enough for
    // the first.
    RECT first, eighth, ninth, last, client;
    SendMessageW(Buttons(), TB_GETRECT, kFirstToolCommand + 0, reinterpret_cast<LPARAM>(&first));
    SendMessageW(Buttons(), TB_GETRECT, kFirstToolCommand + 7, reinterpret_cast<LPARAM>(&eighth));
    SendMessageW(Buttons(), TB_GETRECT, kFirstToolCommand + 8, reinterpret_cast<LPARAM>(&ninth));
    SendMessageW(Buttons(), TB_GETRECT, kFirstToolCommand + 19, reinterpret_cast<LPARAM>(&last));
    EXPECT_EQ(first.top, eighth.top);
    EXPECT_GT(ninth.top, first.top);
    EXPECT_EQ(first.left, ninth.left);
    EXPECT_GT(last.top, ninth.top);
    GetClientRect(bar->handle, &client);
    EXPECT_GE(client.right, eighth.right);
}

// A click on a button: the bar receives the tool's command, exactly that
// button stays pressed, the tool is current and its page shown; the same
// tool again changes nothing.
TEST_F(ToolBarWindow, ClickingToolButtonsMakesThemCurrentAndShowsTheirPages)
{
    ASSERT_TRUE(Open());
    struct Row {
        int32_t tool;
        int32_t page;
    };
    const Row rows[] = {
        {3, IDD_MODE_FILL_SHAPE}, {13, IDD_MODE_GRADIENT}, {15, IDD_MODE_RECT_SELECT},
        {8, IDD_MODE_FILTER},     {19, IDD_MODE_TRANSFORM}, {14, IDD_MODE_TEXT},
    };
    for (const Row& r : rows) {
        bar->log.Clear();
        ClickTool(r.tool);
        const ExpectedMessage click[] = {
            {WM_COMMAND, kSent | kWParam | kLParam, MAKEWPARAM(kFirstToolCommand + r.tool, BN_CLICKED),
             reinterpret_cast<LPARAM>(Buttons())},
        };
        EXPECT_TRUE(MatchSequence(bar->log, click)) << r.tool;
        EXPECT_EQ(r.tool, bar->GetCurrentTool());
        EXPECT_EQ(std::vector<int32_t>{r.tool}, Checked()) << r.tool;
        ASSERT_NE(nullptr, Page());
        EXPECT_EQ(r.page, Page()->resourceId) << r.tool;
        EXPECT_TRUE(IsWindowVisible(Page()->pageHandle)) << r.tool;
    }
    EXPECT_EQ(19, bar->state.previousTool);
    EXPECT_EQ(14, bar->GetLastToolOfMode(kToolBarModeNormal));
    // The current tool again: nothing changes.
    ClickTool(14);
    EXPECT_EQ(19, bar->state.previousTool);
    EXPECT_EQ(std::vector<int32_t>{14}, Checked());
}

// In path mode the bar refuses the tools the mode lacks, pages come from
// the path row, and a transform tool is remembered in both modes.
TEST_F(ToolBarWindow, PathModeRefusesItsMissingToolsAndRemembersTheTransformInBoth)
{
    ASSERT_TRUE(Open());
    ClickTool(6);
    bar->state.mode = kToolBarModePath;
    bar->SetTool(8, false, nullptr);  // blur: not a path tool
    EXPECT_EQ(6, bar->GetCurrentTool());
    EXPECT_EQ(std::vector<int32_t>{6}, Checked());
    bar->SetTool(12, false, nullptr);
    EXPECT_EQ(IDD_MODE_PATH_FILL, Page()->resourceId);
    EXPECT_EQ(std::vector<int32_t>{12}, Checked());
    EXPECT_EQ(12, bar->GetLastToolOfMode(kToolBarModePath));
    EXPECT_EQ(6, bar->GetLastToolOfMode(kToolBarModeNormal));
    ClickTool(18);
    EXPECT_EQ(IDD_MODE_TRANSFORM, Page()->resourceId);
    EXPECT_EQ(18, bar->GetLastToolOfMode(kToolBarModePath));
    EXPECT_EQ(18, bar->GetLastToolOfMode(kToolBarModeNormal));
    // Forced, the program's own change presses the button too.
    bar->SetTool(0, true, nullptr);
    EXPECT_EQ(std::vector<int32_t>{0}, Checked());
    EXPECT_EQ(IDD_MODE_PATH_STROKE, Page()->resourceId);
}

// Documents enable and disable buttons with the bar's user message; ids
// outside the tool buttons are ignored.
TEST_F(ToolBarWindow, TheEnableMessageSwitchesOneButton)
{
    ASSERT_TRUE(Open());
    SendMessageW(bar->handle, kToolBarEnableButtonMessage, kFirstToolCommand + 9, 0);
    PostMessageW(bar->handle, kToolBarEnableButtonMessage, kFirstToolCommand + 10, 0);
    SendMessageW(bar->handle, kToolBarEnableButtonMessage, kFirstToolCommand + kToolCount, 0);
    SendMessageW(bar->handle, kToolBarEnableButtonMessage, kFirstToolCommand - 1, 0);
    PumpMessages();
    const ExpectedMessage sent[] = {
        {kToolBarEnableButtonMessage, kSent | kWParam | kLParam, kFirstToolCommand + 9, 0},
        {kToolBarEnableButtonMessage, kSent | kWParam | kLParam, kFirstToolCommand + kToolCount, 0},
        {kToolBarEnableButtonMessage, kSent | kWParam | kLParam, kFirstToolCommand - 1, 0},
        {kToolBarEnableButtonMessage, kSent | kWParam | kLParam, kFirstToolCommand + 10, 0},
    };
    EXPECT_TRUE(MatchSequence(bar->log, sent));
    for (int32_t t = 0; t < kToolCount; ++t) EXPECT_EQ(t != 9 && t != 10, ButtonEnabled(t)) << t;
    SendMessageW(bar->handle, kToolBarEnableButtonMessage, kFirstToolCommand + 9, 1);
    EXPECT_TRUE(ButtonEnabled(9));
    EXPECT_FALSE(ButtonEnabled(10));
}

// The outline check box of the filled rectangle's page: a real click
// stores the option and switches the outline position on and off; the
// other filled shape keeps its own value.
TEST_F(ToolBarWindow, PageControlsStoreTheCurrentToolsOptions)
{
    ASSERT_TRUE(Open());
    ClickTool(3);
    HWND outline = PageControl(IDC_MODE_OUTLINE);
    ASSERT_NE(nullptr, outline);
    EXPECT_EQ(BST_CHECKED, SendMessageW(outline, BM_GETCHECK, 0, 0));
    EXPECT_TRUE(Enabled(PageControl(IDC_MODE_OUTLINE_POSITION)));
    Click(outline);
    PumpMessages();
    EXPECT_FALSE(bar->options.shapes[3].outline);
    EXPECT_TRUE(bar->options.shapes[7].outline);
    EXPECT_FALSE(Enabled(PageControl(IDC_MODE_OUTLINE_POSITION)));
    // The filled ellipse shares the page and shows its own value.
    ClickTool(7);
    EXPECT_EQ(IDD_MODE_FILL_SHAPE, Page()->resourceId);
    EXPECT_EQ(BST_CHECKED, SendMessageW(PageControl(IDC_MODE_OUTLINE), BM_GETCHECK, 0, 0));
    EXPECT_TRUE(Enabled(PageControl(IDC_MODE_OUTLINE_POSITION)));
    ClickTool(3);
    EXPECT_EQ(BST_UNCHECKED, SendMessageW(PageControl(IDC_MODE_OUTLINE), BM_GETCHECK, 0, 0));
    EXPECT_FALSE(Enabled(PageControl(IDC_MODE_OUTLINE_POSITION)));
}

// Every document follows the current tool: a drag in progress elsewhere
// ends, the remembered return tool goes, and the active document's copy
// and paste commands are set again when the text tool comes or goes.
TEST_F(ToolBarWindow, DocumentsFollowTheCurrentTool)
{
    docwindowtest::FakeShell shell;
    DocumentWindow active(Instance(), &shell);
    DocumentWindow other(Instance(), &shell);
    ASSERT_TRUE(active.InitNewDocument(64, 48, 0xFFFFFFFFu, false, kFirstLayerRaster));
    ASSERT_TRUE(other.InitNewDocument(32, 32, 0xFFFFFFFFu, false, kFirstLayerRaster));
    host.documents = {&active, &other};
    host.active = &active;
    ASSERT_TRUE(Open());
    other.toolInProgress = 2;
    other.returnTool = 16;
    active.returnTool = 15;
    ClickTool(14);
    EXPECT_EQ(-1, other.toolInProgress);
    EXPECT_EQ(-1, other.returnTool);
    EXPECT_EQ(-1, active.returnTool);
    const ExpectedMessage toText[] = {
        {WM_COMMAND, kSent | kWParam, MAKEWPARAM(kFirstToolCommand + 14, BN_CLICKED), 0},
        {kEnableCommandCall, kCall | kWParam, 32832, 0},
        {kEnableCommandCall, kCall | kWParam, 32833, 0},
        {kEnableCommandCall, kCall | kWParam, 32834, 0},
    };
    EXPECT_TRUE(MatchSequence(bar->log, toText));
    // Between two other tools the commands stay as they are.
    bar->log.Clear();
    ClickTool(0);
    ClickTool(1);
    const ExpectedMessage plain[] = {
        {WM_COMMAND, kSent | kWParam, MAKEWPARAM(kFirstToolCommand + 0, BN_CLICKED), 0},
        {kEnableCommandCall, kCall | kWParam, 32832, 0},
        {kEnableCommandCall, kCall | kWParam, 32833, 0},
        {kEnableCommandCall, kCall | kWParam, 32834, 0},
        {WM_COMMAND, kSent | kWParam, MAKEWPARAM(kFirstToolCommand + 1, BN_CLICKED), 0},
    };
    EXPECT_TRUE(MatchSequence(bar->log, plain));
    // The document that changes the tool itself is left to do its own.
    other.toolInProgress = 2;
    bar->SetTool(4, false, &other);
    EXPECT_EQ(2, other.toolInProgress);
    EXPECT_EQ(&other, bar->toolDocument);
    Close();
}

TEST_F(ToolBarWindow, OptionsComeBackAfterARestartAndADamagedFileStays)
{
    host.folder = FolderOf("option_restart");
    const std::string path = host.folder + "Option.dat";
    ASSERT_TRUE(Open());
    ClickTool(3);
    Click(PageControl(IDC_MODE_OUTLINE));
    PumpMessages();
    ClickTool(12);
    Close();
    const Bytes saved = ReadBytes(path);
    ASSERT_FALSE(saved.empty());

    ASSERT_TRUE(Open());
    EXPECT_FALSE(bar->options.shapes[3].outline);
    ClickTool(3);
    EXPECT_EQ(BST_UNCHECKED, SendMessageW(PageControl(IDC_MODE_OUTLINE), BM_GETCHECK, 0, 0));
    Close();

    // Cut short: the defaults and a log line, the file left as it was until
    // an option changes.
    Bytes damaged(saved.begin(), saved.begin() + saved.size() / 2);
    ASSERT_TRUE(WriteBytes(path, damaged));
    {
        LogLines log;
        ASSERT_TRUE(Open());
        EXPECT_TRUE(log.Contains("[ModeToolBar::LoadOptions]"));
    }
    EXPECT_TRUE(bar->options == ToolOptionValues());
    Close();
    EXPECT_EQ(damaged, ReadBytes(path));
    ASSERT_TRUE(Open());
    ClickTool(3);
    Click(PageControl(IDC_MODE_OUTLINE));
    PumpMessages();
    Close();
    EXPECT_EQ(saved.size(), ReadBytes(path).size());
}

// A path's fill and gradient taken into the bar: the options change and
// the page on screen shows them; a value outside its list keeps the bar's.
TEST_F(ToolBarWindow, TakenFillAndGradientSettingsShowOnThePage)
{
    ASSERT_TRUE(Open());
    bar->state.mode = kToolBarModePath;
    bar->SetTool(12, false, nullptr);
    ASSERT_EQ(IDD_MODE_PATH_FILL, Page()->resourceId);
    bar->SetPathFillValues(2, 4);
    EXPECT_EQ(2, bar->options.fill.type);
    EXPECT_EQ(4, bar->options.fill.region);
    EXPECT_EQ(2, SendMessageW(PageControl(IDC_MODE_FILL_TYPE), CB_GETCURSEL, 0, 0));
    EXPECT_EQ(4, SendMessageW(PageControl(IDC_MODE_FILL_REGION), CB_GETCURSEL, 0, 0));
    bar->SetPathFillValues(-1, 6);
    EXPECT_EQ(2, bar->options.fill.type);
    EXPECT_EQ(4, bar->options.fill.region);

    bar->SetTool(13, false, nullptr);
    ASSERT_EQ(IDD_MODE_PATH_GRADIENT, Page()->resourceId);
    bar->options.backOpacity = 70;
    bar->SetGradientValues(40, true, 300, true);
    EXPECT_EQ(40, bar->options.colorAOpacity);
    EXPECT_EQ(70, bar->options.backOpacity);
    EXPECT_TRUE(bar->options.useBackColor);
    EXPECT_TRUE(bar->options.reverse);
    auto* opacity = dynamic_cast<TQWin32DialogItemSlider*>(Page()->FindItem(IDC_MODE_OPACITY_A));
    ASSERT_NE(nullptr, opacity);
    EXPECT_EQ(40, opacity->GetValue());
    EXPECT_EQ(BST_CHECKED, SendMessageW(PageControl(IDC_MODE_USE_BACK), BM_GETCHECK, 0, 0));
    EXPECT_EQ(BST_CHECKED, SendMessageW(PageControl(IDC_MODE_REVERSE), BM_GETCHECK, 0, 0));
    EXPECT_EQ(4, SendMessageW(PageControl(IDC_MODE_FILL_REGION), CB_GETCURSEL, 0, 0)) << "the region is shared";
}
