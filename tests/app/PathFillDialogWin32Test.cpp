// The path fill dialog shown for real and driven by messages from a timer
// inside its modal loop: the first opening shows the first entry of every
// list, "実行" takes the choices into the record and the store, the next
// opening shows them again (each form its own), and "中止" leaves both the
// record and the store as they were.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/processes/MenuDialogsWin32.h"
#include "app/processes/PathFillDialogOptions.h"
#include "app/processes/PathFillDialogWin32.h"
#include "resources/menu_dialogs.h"
#include "tests/app/ProcessTestSupport.h"

namespace {

// Opens the path fill dialog through RunPathFillDialog and works its controls from inside the
// modal loop. The fixture registers Script::Run as the dialog runner; Run arms a timer and enters
// RunModal, and Tick then calls the test's steps with the dialog's handle. A test must set its
// steps before opening the dialog and end them with a button press, or the loop has nothing to end
// it.
struct Script {
    std::function<void(HWND)> steps;
    TQWin32DialogWindow* dialog = nullptr;
    std::wstring caption;
    // The timer callback receives no context pointer, so Run leaves the script here for Tick. Only
    // one script can wait at a time.
    static Script* current;

    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD)
    {
        // A timer keeps firing until it is killed, and the steps may take longer than one
        // interval.
        KillTimer(nullptr, id);
        Script* self = current;
        if (!self || !self->dialog) return;
        current = nullptr;
        HWND handle = self->dialog->GetDialogHandle();
        // Without a window the steps cannot run. Closing as cancelled lets RunModal return instead
        // of leaving the test hanging.
        if (!handle) {
            self->dialog->modalResult = TQ_DIALOG_RESULT_CANCEL;
            self->dialog->Close(false);
            return;
        }
        wchar_t text[64] = {};
        // The caption is taken from the parent window when there is one, otherwise from the dialog
        // itself.
        GetWindowTextW(GetParent(handle) ? GetParent(handle) : handle, text, 64);
        self->caption = text;
        self->steps(handle);
    }
    static int32_t Run(void* context, TQWin32DialogWindow* dialog, TQWin32DialogWindowCreateInfo* info)
    {
        auto* self = static_cast<Script*>(context);
        self->dialog = dialog;
        // Must be set before RunModal, which returns only after the dialog has closed.
        current = self;
        // With no window given, the tick arrives as a message of this thread, and the modal loop's
        // dispatching calls Tick.
        SetTimer(nullptr, 0, 50, Tick);
        return dialog->RunModal(info);
    }
};
Script* Script::current = nullptr;

int32_t Selected(HWND dialog, int32_t id)
{
    // CB_GETCURSEL gives the zero-based index, or -1 when nothing is selected.
    return static_cast<int32_t>(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0));
}

void Press(HWND dialog, int32_t id)
{
    // SendMessage returns only after the dialog has handled the click, so a press belongs last in
    // the steps.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

class PathFillDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = GetProcessOptionStore();
        SetProcessOptionStore(&store);
        SetMenuDialogRunner(Script::Run, &script);
    }
    void TearDown() override
    {
        // The runner and the store both point at members of this fixture, so they are unhooked
        // before it is destroyed.
        SetMenuDialogRunner(nullptr, nullptr);
        SetProcessOptionStore(previous);
    }

    tqprocesstest::MemoryOptionStore store;
    ProcessOptionStore* previous = nullptr;
    Script script;
};

} // namespace

TEST_F(PathFillDialogTest, TheFillAllFormRemembersItsChoices)
{
    // -2 is neither an index nor the -1 for no selection, so steps that never ran would fail the
    // checks.
    int32_t shown[4] = {-2, -2, -2, -2};
    script.steps = [&](HWND d) {
        shown[0] = Selected(d, IDC_PATH_FILL_TYPE);
        shown[1] = Selected(d, IDC_PATH_FILL_REGION);
        shown[2] = Selected(d, IDC_PATH_FILL_TARGET);
        shown[3] = Selected(d, IDC_PATH_FILL_CREATE);
        // CB_SETCURSEL sends the dialog no change notification. Target is left alone and must come
        // back as 0.
        SendDlgItemMessageW(d, IDC_PATH_FILL_TYPE, CB_SETCURSEL, 2, 0);
        SendDlgItemMessageW(d, IDC_PATH_FILL_REGION, CB_SETCURSEL, 4, 0);
        SendDlgItemMessageW(d, IDC_PATH_FILL_CREATE, CB_SETCURSEL, 1, 0);
        Press(d, IDOK);
    };
    PathFillOptions o = {0, 0, 0, 0};
    ASSERT_TRUE(RunPathFillDialog(nullptr, o, false));
    EXPECT_EQ(L"全領域を塗る", script.caption);
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(0, shown[k]) << k;
    EXPECT_EQ(2, o.Type);
    EXPECT_EQ(4, o.Region);
    EXPECT_EQ(0, o.Target);
    EXPECT_EQ(1, o.Create);
    EXPECT_EQ(2u, store.dwords[std::string(kPathFillAllOptionKey) + "|Type"]);

    // The next opening shows them; "中止" changes neither the record nor
    // the store.
    script.steps = [&](HWND d) {
        shown[0] = Selected(d, IDC_PATH_FILL_TYPE);
        shown[1] = Selected(d, IDC_PATH_FILL_REGION);
        // Differs from the stored 2, so a cancel that saved its choice would show as 3.
        SendDlgItemMessageW(d, IDC_PATH_FILL_TYPE, CB_SETCURSEL, 3, 0);
        Press(d, IDCANCEL);
    };
    // Zeros again, so the 2 and 4 shown at this opening can only come from the store.
    PathFillOptions again = {0, 0, 0, 0};
    EXPECT_FALSE(RunPathFillDialog(nullptr, again, false));
    EXPECT_EQ(2, shown[0]);
    EXPECT_EQ(4, shown[1]);
    EXPECT_EQ(0, again.Type);
    EXPECT_EQ(2u, store.dwords[std::string(kPathFillAllOptionKey) + "|Type"]);
}

TEST_F(PathFillDialogTest, TheIntersectionFormHasOnlyItsTarget)
{
    // Starts as true so the check fails if the steps never ran; GetDlgItem gives null for a
    // control the dialog lacks.
    bool typeShown = true;
    int32_t target = -2;
    script.steps = [&](HWND d) {
        typeShown = GetDlgItem(d, IDC_PATH_FILL_TYPE) != nullptr;
        target = Selected(d, IDC_PATH_FILL_TARGET);
        SendDlgItemMessageW(d, IDC_PATH_FILL_TARGET, CB_SETCURSEL, 2, 0);
        Press(d, IDOK);
    };
    PathFillOptions o = {0, 0, 0, 0};
    ASSERT_TRUE(RunPathFillDialog(nullptr, o, true));
    EXPECT_EQ(L"交点に制御点を挿入", script.caption);
    EXPECT_FALSE(typeShown);
    EXPECT_EQ(0, target);
    EXPECT_EQ(2, o.Target);
    EXPECT_EQ(2u, store.dwords[std::string(kPathIntersectOptionKey) + "|Target"]);
    // Each test has a fresh store, so an entry here could only come from this form writing under
    // the wrong key.
    EXPECT_EQ(0u, store.dwords.count(std::string(kPathFillAllOptionKey) + "|Target"));
}
