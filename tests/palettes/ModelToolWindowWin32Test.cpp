// The model tool window on the display: real clicks on its controls, the
// item events it receives and the restarts it asks of its kind compared
// with a table per step; the mode and the snap settings it answers.
#include <gtest/gtest.h>

#include "palettes/ModelToolWindow.h"
#include "render3d/LayerObjectEx.h"
#include "resources/camera.h"
#include "tests/win32/TQWin32MessageSequence.h"
#include "tests/win32/TQWin32TestSupport.h"
#include "win32/TQWin32DialogItemSpin.h"

using tqwin32test::ExpectedMessage;
using tqwin32test::kCall;
using tqwin32test::kLParam;
using tqwin32test::kWParam;
using tqwin32test::MatchSequence;
using tqwin32test::MessageLog;
using tqwin32test::PumpMessages;

namespace {

// An item event of the window (wParam control id, lParam phase) and the
// kind's refresh (wParam mode, lParam flag).
const UINT kItemEventCall = WM_APP + 0x200;
// Both values only mark entries in the log. They lie above WM_APP, so no system message number can
// be mistaken for them.
const UINT kRefreshCall = WM_APP + 0x201;

// Stands in for the layer kind. Only RefreshActiveDocument leaves a trace; the other overrides do
// nothing or return a fixed answer.
class RecordingKind : public ExLayerKind {
public:
    uint32_t GetLayerTag() override { return kLayerTagModel; }
    int32_t GetToolState(ExLayerDocument*, LayerObjectEx*) override { return -1; }
    void AttachLayer(ExLayerDocument*, LayerObjectEx*) override {}
    void DetachLayer(ExLayerDocument*) override {}
    void ShowToolWindow(bool) override {}
    void RefreshActiveDocument(int32_t mode, int32_t flag) override
    {
        log.Add(kRefreshCall, kCall, static_cast<WPARAM>(mode), flag);
    }
    // Shared with RecordingWindow, so events and refreshes land in one list and their order can be
    // compared.
    MessageLog log;
};

// Keeps a reference to the kind's log, not a copy, so the kind must be non-null and outlive the
// window.
class RecordingWindow : public ModelToolWindow {
public:
    RecordingWindow(HINSTANCE instance, RecordingKind* kind) : ModelToolWindow(instance, kind), log_(kind->log) {}
    int32_t OnItemEvent(HWND dialog, int32_t controlId, int32_t eventKind, intptr_t a, intptr_t b, intptr_t c,
                        intptr_t d) override
    {
        // Logged before the base class handles the event, so a refresh caused by that handling is
        // listed after it, as the restart table expects.
        log_.Add(kItemEventCall, kCall, static_cast<WPARAM>(controlId), eventKind);
        return ModelToolWindow::OnItemEvent(dialog, controlId, eventKind, a, b, c, d);
    }

private:
    MessageLog& log_;
};

} // namespace

TEST(ModelToolWindow, TheModeSwitchRestartsTheLayerToolAndNothingElseDoes)
{
    RecordingKind kind;
    RecordingWindow* tool = new RecordingWindow(GetModuleHandleW(nullptr), &kind);
    ASSERT_TRUE(BuildModelToolWindow(tool, nullptr, nullptr));
    tool->Show(SW_SHOWNOACTIVATE);
    PumpMessages();
    EXPECT_EQ(0, tool->GetMode()) << "選択 at the start";
    // Both start values differ from the expected ones, so the checks pass only if GetSnap writes
    // both outputs.
    bool snap = false;
    double step = 0.0;
    tool->GetSnap(snap, step);
    EXPECT_TRUE(snap);
    EXPECT_DOUBLE_EQ(0.001, step);

    // GetDlgItem looks only at direct children, so each child window of the tool is asked in turn.
    // A failed ASSERT leaves just the lambda; the step loop goes on.
    const auto click = [&](int32_t id) {
        HWND button = nullptr;
        for (HWND child = GetWindow(tool->handle, GW_CHILD); child && !button; child = GetWindow(child, GW_HWNDNEXT))
            button = GetDlgItem(child, id);
        ASSERT_NE(nullptr, button) << id;
        SendMessageW(button, BM_CLICK, 0, 0);
        PumpMessages();
    };
    struct Step {
        const char* what;
        int32_t control;
        bool restarts;
        int32_t modeAfter;
    };
    // Counts refreshes alone, because the other controls may still log item events of their own.
    const auto restarts = [&]() {
        int32_t n = 0;
        for (const auto& e : kind.log.entries) n += e.message == kRefreshCall ? 1 : 0;
        return n;
    };
    // The steps build on each other. The mode is 0 at first, so 作成 comes first and each mode step
    // is a real change: 0 to 1, 1 to 0, 0 to 1.
    const Step steps[] = {
        {"作成", IDC_MODEL_MODE_CREATE, true, 1},
        {"選択", IDC_MODEL_MODE_SELECT, true, 0},
        {"座標刻み", IDC_MODEL_SNAP, false, 0},
        {"grid XZ", IDC_CAMERA_GRID_XZ, false, 0},
        {"追従移動", IDC_CAMERA_FOLLOW, false, 0},
        {"追加", IDC_CAMERA_ADD, false, 0},
        {"作成 again", IDC_MODEL_MODE_CREATE, true, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        kind.log.Clear();
        click(s.control);
        // The event carries the id of 選択 even when 作成 was clicked, and the refresh has mode 0 both
        // times; which button is on shows only in GetMode.
        if (s.restarts) {
            // The group's change, then the one restart.
            const ExpectedMessage restart[] = {
                {kItemEventCall, kCall | kWParam | kLParam, IDC_MODEL_MODE_SELECT, 0},
                {kRefreshCall, kCall | kWParam | kLParam, 0, 0},
            };
            EXPECT_TRUE(MatchSequence(kind.log, restart, 2));
        } else {
            EXPECT_EQ(0, restarts());
        }
        EXPECT_EQ(s.modeAfter, tool->GetMode());
    }
    tool->GetSnap(snap, step);
    EXPECT_FALSE(snap) << "座標刻み was clicked off";

    // The step as typed: a valid value, and one below the range taken at
    // its limit.
    auto* spin = dynamic_cast<TQWin32DialogItemDecimalSpin*>(tool->FindItem(IDC_MODEL_STEP_SPIN));
    ASSERT_NE(nullptr, spin);
    ASSERT_NE(nullptr, spin->editHandle);
    // The rows run on the same box. "0.00001" is raised to 0.0001, and "abc" is no number and
    // leaves 0.0001 as the answer.
    const struct {
        const wchar_t* text;
        double expected;
    } typed[] = {{L"0.5000", 0.5}, {L"0.00001", 0.0001}, {L"abc", 0.0001}};
    for (const auto& t : typed) {
        SetWindowTextW(spin->editHandle, t.text);
        PumpMessages();
        tool->GetSnap(snap, step);
        EXPECT_DOUBLE_EQ(t.expected, step);
    }
    // The kind is still alive here, so events raised while closing can still be logged.
    tool->Close(true);
    delete tool;
}
