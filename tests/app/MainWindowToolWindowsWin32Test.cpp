// The main window's tool windows as the program shows them: above the frame
// in the stacking order once a document opens, with the keyboard left to
// the frame; and the brush palette's name question.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/processes/MenuDialogsWin32.h"
#include "app/processes/NameEditDialogWin32.h"
#include "docwindow/DocumentWindow.h"
#include "tests/app/MainWindowTestSupportWin32.h"
#include "tests/app/ShellDialogScriptWin32.h"
#include "tests/support/TestSupport.h"
#include "tests/win32/TQWin32TestSupport.h"
#include "win32/TQWin32Tablet.h"

namespace {

using tqwin32test::PumpMessages;
using tqwin32test::PumpUntil;

// The tool windows come up as in the program; the test process's own
// command line is no document to open.
class ToolWindowsMainWindow : public MainWindow {
public:
    explicit ToolWindowsMainWindow(HINSTANCE instance) : MainWindow(instance) {}
    void AfterShow() override
    {
        TQWin32MDIWindow::AfterShow();
        ShowToolWindows();
    }
};

// True when the window lies above the other one in the stacking order.
bool IsAbove(HWND window, HWND other)
{
    for (HWND next = GetWindow(window, GW_HWNDNEXT); next; next = GetWindow(next, GW_HWNDNEXT)) {
        if (next == other) return true;
    }
    return false;
}

class MainWindowToolWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetMessageBoxAnswer(tqapptest::ScriptedBoxes::Answer, &boxes);
        TQWin32Tablet::SetLoadingEnabled(false);
        main = new ToolWindowsMainWindow(GetModuleHandleW(nullptr));
        main->settingsFolder = TQString((tqtest::TempFolder("main_window_tool_windows") + "\\").c_str());
        created = tqapptest::StartTestMainWindow(main);
    }

    void TearDown() override
    {
        tqapptest::EndTestMainWindow(main);
        TQWin32Tablet::SetLoadingEnabled(true);
        SetMessageBoxAnswer(nullptr, nullptr);
    }

    // The shown tool windows of the default layout.
    std::vector<HWND> ShownToolWindows()
    {
        std::vector<HWND> shown;
        for (int32_t index : {kToolModeToolBar, kToolBrushParam, kToolColor, kToolLayer, kToolPreview}) {
            TQWin32Window* tool = main->GetToolWindow(index);
            if (tool && tool->handle && IsWindowVisible(tool->handle)) shown.push_back(tool->handle);
        }
        return shown;
    }

    bool AllAboveTheFrame()
    {
        for (HWND tool : ShownToolWindows()) {
            if (!IsAbove(tool, main->handle)) return false;
        }
        return true;
    }

    tqapptest::ScriptedBoxes boxes;
    tqapptest::ShellDialogScript dialogs;
    ToolWindowsMainWindow* main = nullptr;
    bool created = false;
};

TEST_F(MainWindowToolWindowsTest, ToolWindowsStayAboveTheFrameWhileTheFrameKeepsTheKeyboard)
{
    ASSERT_TRUE(created);
    ASSERT_EQ(5u, ShownToolWindows().size());
    // The layer panel and the preview are made before the frame shows, the
    // other three after: all of them end above it (at the latest with the
    // frame's timer, 100 ms).
    EXPECT_TRUE(PumpUntil([&] { return AllAboveTheFrame(); }, 2000));
    EXPECT_EQ(main->handle, GetActiveWindow());

    // A document opens (the new-image dialog accepted as it is), and the
    // frame is activated again, as a click on it does.
    SendMessageW(main->handle, WM_COMMAND, MAKEWPARAM(32773, 0), 0);
    PumpMessages();
    ASSERT_NE(nullptr, main->GetActiveDocumentWindow());
    SetActiveWindow(main->GetToolWindow(kToolColor)->handle);
    PumpMessages();
    SetActiveWindow(main->handle);
    // The frame's timer (100 ms) puts right what the activation upset.
    EXPECT_TRUE(PumpUntil([&] { return AllAboveTheFrame(); }, 2000));
    for (HWND tool : ShownToolWindows()) EXPECT_TRUE(IsAbove(tool, main->handle)) << tool;
    EXPECT_EQ(main->handle, GetActiveWindow());
    // Nothing is left to raise.
    EXPECT_FALSE(main->KeepToolWindowsAbove());
}

TEST_F(MainWindowToolWindowsTest, ARegisteredBrushNameIsAskedWithItsLimitsAndTheProposedName)
{
    ASSERT_TRUE(created);
    struct Case {
        bool accept;
        const char* typed;
        const char* expected;
    };
    const Case cases[] = {
        {true, "やわらか", "やわらか"},
        {false, "やわらか", ""},
    };
    // The name dialog's modal run, answered here.
    typedef std::function<int32_t(TQWin32DialogWindow*, TQWin32DialogWindowCreateInfo*)> Answer;
    Answer answer;
    SetMenuDialogRunner(
        [](void* context, TQWin32DialogWindow* dialog, TQWin32DialogWindowCreateInfo* info) {
            return (*static_cast<Answer*>(context))(dialog, info);
        },
        &answer);
    for (const Case& c : cases) {
        std::string initial, title;
        int32_t minimum = 0, maximum = 0;
        answer = [&](TQWin32DialogWindow* dialog, TQWin32DialogWindowCreateInfo* info) -> int32_t {
            NameEditDialog* names = dynamic_cast<NameEditDialog*>(dialog);
            if (!names) return TQ_DIALOG_RESULT_CANCEL;
            initial.assign(names->initial.data ? names->initial.data : "", static_cast<size_t>(names->initial.length));
            minimum = names->minimum;
            maximum = names->maximum;
            const std::wstring wide(info->title.GetData() ? info->title.GetData() : L"",
                                    static_cast<size_t>(info->title.GetLength()));
            char text[256] = {};
            WideCharToMultiByte(932, 0, wide.c_str(), -1, text, 255, nullptr, nullptr);
            title = text;
            if (!c.accept) return TQ_DIALOG_RESULT_CANCEL;
            names->name = TQString(c.typed);
            return TQ_DIALOG_RESULT_OK;
        };
        const TQString name = main->AskBrushName(main->GetToolWindow(kToolBrushParam), TQString("円形16.0"));
        EXPECT_EQ(c.expected, std::string(name.data ? name.data : "", static_cast<size_t>(name.length))) << c.accept;
        EXPECT_EQ("円形16.0", initial);
        EXPECT_EQ("ブラシの登録名を入力してください", title);
        EXPECT_EQ(1, minimum);
        EXPECT_EQ(12, maximum);
    }
    SetMenuDialogRunner(nullptr, nullptr);
}

// Cascade and tile (Window menu) place the documents beside the tool
// windows, not under them.
TEST_F(MainWindowToolWindowsTest, CascadeAndTileLeaveTheToolWindowsUncovered)
{
    ASSERT_TRUE(created);
    for (int32_t i = 0; i < 3; ++i) ASSERT_EQ(0, main->NewDocument());
    PumpMessages();
    const std::vector<HWND> tools = ShownToolWindows();
    ASSERT_FALSE(tools.empty());
    for (int32_t command : {32783, 32784}) {
        SCOPED_TRACE(command);
        SendMessageW(main->handle, WM_COMMAND, MAKEWPARAM(command, 0), 0);
        PumpMessages();
        int32_t documents = 0;
        for (HWND child = GetWindow(main->control, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (!dynamic_cast<DocumentWindow*>(TQWin32Window::FromHandle(child))) continue;
            ++documents;
            RECT document;
            GetWindowRect(child, &document);
            for (HWND tool : tools) {
                RECT t;
                GetWindowRect(tool, &t);
                RECT overlap;
                EXPECT_FALSE(IntersectRect(&overlap, &document, &t)) << "a document under a tool window";
            }
            EXPECT_GT(document.right - document.left, 100);
            EXPECT_GT(document.bottom - document.top, 100);
        }
        EXPECT_EQ(3, documents);
    }
}

// A tool window hidden by its own close box is switched off as its View
// item would switch it off: the item's check goes, one choice of the item
// brings the window back, the show-all switch leaves it hidden, and the
// placement written at the end keeps it hidden.
TEST_F(MainWindowToolWindowsTest, AToolWindowClosedByItsCloseBoxIsSwitchedOff)
{
    ASSERT_TRUE(created);
    TQWin32Window* colour = main->GetToolWindow(kToolColor);
    ASSERT_TRUE(colour && colour->handle && IsWindowVisible(colour->handle));
    const int32_t item = 32920 + kToolColor;
    HMENU view = GetSubMenu(GetMenu(main->handle), 1);
    ASSERT_NE(nullptr, view);
    auto checked = [&] {
        SendMessageW(main->handle, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(view), MAKELPARAM(1, 0));
        return (GetMenuState(view, item, MF_BYCOMMAND) & MF_CHECKED) != 0;
    };
    auto closeBox = [&] {
        SendMessageW(colour->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
        PumpMessages();
    };
    auto command = [&](int32_t id) {
        SendMessageW(main->handle, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        PumpMessages();
    };
    EXPECT_TRUE(checked());

    closeBox();
    ASSERT_FALSE(IsWindowVisible(colour->handle));
    EXPECT_FALSE(checked());
    command(item);
    EXPECT_TRUE(IsWindowVisible(colour->handle));
    EXPECT_TRUE(checked());

    // Hide all and show all again: the window closed by its box stays away.
    closeBox();
    command(32909);
    command(32909);
    EXPECT_FALSE(IsWindowVisible(colour->handle));
    EXPECT_TRUE(IsWindowVisible(main->GetToolWindow(kToolBrushParam)->handle));

    // Closed by its box again after being shown, then the program ends.
    command(item);
    ASSERT_TRUE(IsWindowVisible(colour->handle));
    closeBox();
    tqapptest::CloseTestFrame(main);
    EXPECT_FALSE(main->toolPlacements[kToolColor].visible);
    EXPECT_TRUE(main->toolPlacements[kToolBrushParam].visible);
}

} // namespace
