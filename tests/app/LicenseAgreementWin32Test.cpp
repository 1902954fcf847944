// The user agreement at the first start: the dialog driven by real clicks,
// the per-user record and the link to the web page.
#include <gtest/gtest.h>

#include <string>

#include "app/LicenseAgreementDialogWin32.h"
#include "app/OpenWebPageWin32.h"
#include "app/ProgramSettingsWin32.h"
#include "resources/resource.h"
#include "tests/win32/TQWin32TestSupport.h"

namespace {

using tqwin32test::TestRegistryRoot;
using tqwin32test::TimerScript;
using tqwin32test::Watchdog;

// The opener is a plain function with no object of its own, so the address it receives reaches the
// test through this variable.
std::string opened;
bool RecordOpened(const char* address)
{
    opened = address;
    return true;
}

// The agreement dialog's frame and its page, while it is open.
HWND FindAgreementFrame()
{
    return FindWindowW(nullptr, L"てくお２ 使用許諾契約");
}

HWND PageOf(HWND frame)
{
    // A null parent would make FindWindowExW search the desktop's children and return some
    // unrelated dialog, so a missing frame gives null at once.
    return frame ? FindWindowExW(frame, nullptr, L"#32770", nullptr) : nullptr;
}

// Sends the button press and release to the middle of the control; SendMessageW returns only after
// each is handled, so the click's effect can be checked right after.
void Click(HWND control)
{
    RECT client;
    GetClientRect(control, &client);
    const LPARAM point = MAKELPARAM(client.right / 2, client.bottom / 2);
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageW(control, WM_LBUTTONUP, 0, point);
}

class LicenseAgreementTest : public ::testing::Test {
protected:
    LicenseAgreementTest() : root("agreement") {}
    void SetUp() override
    {
        opened.clear();
        SetWebPageOpener(RecordOpened);
    }
    void TearDown() override { SetWebPageOpener(nullptr); }

    // Runs ConfirmAgreement while the script clicks the given button once
    // the dialog is up; the page's texts are kept.
    int32_t RunWithClick(int32_t buttonId, bool clickLinkFirst = false)
    {
        Watchdog watchdog(10000);
        // Starts out true when no link click is wanted, so the script goes straight to the button.
        bool linkClicked = !clickLinkFirst;
        // The script has to exist before ConfirmAgreement, which does not return while the dialog
        // is open. Answering false waits for another tick, true ends the script.
        TimerScript script([&](int32_t) {
            HWND frame = FindAgreementFrame();
            HWND page = PageOf(frame);
            if (!page) return false;
            frameFound = true;
            char text[64] = {};
            GetDlgItemTextA(page, IDC_AGREEMENT_TEXT, text, sizeof(text));
            agreementStart = text;
            // DM_GETDEFID puts the button's id in the low word and a flag in the high word.
            defaultButton = static_cast<int32_t>(LOWORD(SendMessageW(page, DM_GETDEFID, 0, 0)));
            if (!linkClicked) {
                Click(GetDlgItem(page, IDC_AGREEMENT_LINK));
                linkClicked = true;
                // The button waits for a later tick, so that the check below sees whether the
                // dialog outlived the link click.
                return false;
            }
            stillOpenAfterLink = IsWindow(frame) != FALSE;
            // 0 stands for no button: the frame is closed as by its close box.
            if (buttonId == 0) {
                SendMessageW(frame, WM_CLOSE, 0, 0);
            } else {
                Click(GetDlgItem(page, buttonId));
            }
            return true;
        });
        const int32_t result = ConfirmAgreement(GetModuleHandleW(nullptr), root.path().c_str());
        EXPECT_FALSE(watchdog.fired());
        return result;
    }

    TestRegistryRoot root;
    bool frameFound = false;
    bool stillOpenAfterLink = false;
    std::string agreementStart;
    int32_t defaultButton = 0;
};

TEST_F(LicenseAgreementTest, AcceptingRecordsItAndIsNotAskedAgain)
{
    EXPECT_NE(0, RunWithClick(IDOK));
    EXPECT_TRUE(frameFound);
    EXPECT_EQ(0u, agreementStart.find("てくお２ 使用許諾契約"));
    // "同意しない" is the default button.
    EXPECT_EQ(IDCANCEL, defaultButton);
    EXPECT_TRUE(IsAgreementAccepted(root.path().c_str()));
    EXPECT_EQ(nullptr, FindAgreementFrame());

    // Accepted once: the next start does not show the dialog.
    frameFound = false;
    // No script runs here, so a dialog shown by mistake would wait for a click; the watchdog
    // reports that case.
    Watchdog watchdog(3000);
    EXPECT_NE(0, ConfirmAgreement(GetModuleHandleW(nullptr), root.path().c_str()));
    EXPECT_FALSE(watchdog.fired());
    EXPECT_EQ(nullptr, TQWin32MainWindow);
}

TEST_F(LicenseAgreementTest, DecliningOrClosingEndsTheProgramAndAsksAgainNextTime)
{
    EXPECT_EQ(0, RunWithClick(IDCANCEL));
    EXPECT_TRUE(frameFound);
    EXPECT_FALSE(IsAgreementAccepted(root.path().c_str()));

    // Cleared so that the second run has to find the dialog itself.
    frameFound = false;
    EXPECT_EQ(0, RunWithClick(0));
    EXPECT_TRUE(frameFound);
    EXPECT_FALSE(IsAgreementAccepted(root.path().c_str()));
    EXPECT_EQ(nullptr, TQWin32MainWindow);
}

TEST_F(LicenseAgreementTest, LinkOpensTheWebPageAtFreewareAndTheDialogStays)
{
    EXPECT_NE(0, RunWithClick(IDOK, true));
    EXPECT_TRUE(stillOpenAfterLink);
    EXPECT_EQ("https://vomel.example/tequo2/index.html#freeware", opened);
}

} // namespace
