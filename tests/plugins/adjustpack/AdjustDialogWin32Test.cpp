// The adjustment dialogs on the display, worked through their controls by
// real messages: the preview callback's count, the registry written only
// when an interactive dialog is confirmed, the values read from it
// corrected, the batch set-up's disabled controls, a failing apply, and
// the owner disabled while a dialog is open.
#include <gtest/gtest.h>

#include "AdjustDialogTestSupportWin32.h"
#include "plugins/adjustpack/AdjustExports.h"
#include "plugins/adjustpack/AdjustImageProcess.h"
#include "resources/adjustpack/adjustpack.h"

using namespace adjustwin32test;

namespace {

class AdjustDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* key : {"gray", "mono", "nega"}) DeleteSettings(key);
        ApplyCounter::Reset(true);
    }
    void TearDown() override
    {
        for (const char* key : {"gray", "mono", "nega"}) DeleteSettings(key);
    }

    // One interactive run: Prepare2, Dialog with the counting callback
    // while the driver works the dialog, Dispose. Answers Dialog's result.
    int32_t Run(const char* key, const wchar_t* title, std::vector<std::function<bool(HWND)>> steps)
    {
        int32_t cancelled = 0;
        void* handle = ImagePluginPrepare2(key, 64, 48, 1, 0, -1, 0xFF000000u, 0xFFFFFFFFu, 1, owner.handle,
                                           &cancelled, nullptr);
        EXPECT_NE(nullptr, handle);
        DialogDriver driver(title, std::move(steps));
        const int32_t result = ImagePluginDialog(key, handle, &ApplyCounter::Apply);
        EXPECT_TRUE(driver.Finished()) << "the dialog closed before the script ended";
        EXPECT_TRUE(ImagePluginDispose(key, handle));
        return result;
    }

    OwnerWindow owner;
};

TEST_F(AdjustDialog, PreviewThenConfirmAppliesOnceAndStoresTheSettings)
{
    WriteSetting("mono", "Threshold", 77);
    bool ownerDisabled = false;
    std::string shown;
    const int32_t result = Run("mono", L"2階調化",
                               {
                                   [&](HWND page) {
                                       shown = ItemText(page, IDC_ADJUST_THRESHOLD_EDIT);
                                       ownerDisabled = !IsWindowEnabled(owner.handle);
                                       SetDlgItemTextA(page, IDC_ADJUST_THRESHOLD_EDIT, "200");
                                       SelectCombo(page, IDC_ADJUST_TARGET, 1);
                                       Click(page, IDC_ADJUST_PREVIEW);
                                       return true;
                                   },
                                   [&](HWND page) {
                                       EXPECT_EQ(1, ApplyCounter::Count()) << "the preview applied";
                                       EXPECT_EQ(77, ReadSetting("mono", "Threshold"))
                                           << "nothing written before the confirmation";
                                       Click(page, IDOK);
                                       return true;
                                   },
                               });
    EXPECT_EQ(1, result);
    EXPECT_EQ("77", shown) << "the stored threshold was read";
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner.handle)) << "the owner is enabled again";
    EXPECT_EQ(1, ApplyCounter::Count()) << "confirming what was previewed applies nothing more";
    EXPECT_EQ(200, ReadSetting("mono", "Threshold"));
    EXPECT_EQ(1, ReadSetting("mono", "TargetType"));
}

TEST_F(AdjustDialog, DroppingAfterAPreviewWritesNothing)
{
    const int32_t result = Run("mono", L"2階調化",
                               {
                                   [](HWND page) {
                                       Click(page, IDC_ADJUST_PREVIEW);
                                       return true;
                                   },
                                   [](HWND page) {
                                       Click(page, IDCANCEL);
                                       return true;
                                   },
                               });
    EXPECT_EQ(-1, result);
    EXPECT_EQ(1, ApplyCounter::Count());
    EXPECT_FALSE(SettingsKeyExists("mono"));
}

TEST_F(AdjustDialog, StoredValuesOutOfRangeAreCorrected)
{
    WriteSetting("mono", "Threshold", 300);
    WriteSetting("mono", "TargetType", 7);
    std::string shown;
    int32_t target = -2;
    Run("mono", L"2階調化",
        {
            [&](HWND page) {
                shown = ItemText(page, IDC_ADJUST_THRESHOLD_EDIT);
                target = ComboSelection(page, IDC_ADJUST_TARGET);
                Click(page, IDCANCEL);
                return true;
            },
        });
    EXPECT_EQ("128", shown);
    EXPECT_EQ(0, target);
}

TEST_F(AdjustDialog, GrayScaleConfirmedWithoutPreviewAppliesOnce)
{
    const int32_t result = Run("gray", L"グレースケール",
                               {
                                   [&](HWND page) {
                                       HWND modes = GetDlgItem(page, IDC_ADJUST_GRAY_MODE);
                                       HWND colourings = GetDlgItem(page, IDC_ADJUST_GRAY_COLOURING);
                                       EXPECT_EQ(10, SendMessageW(modes, CB_GETCOUNT, 0, 0));
                                       EXPECT_EQ(9, SendMessageW(colourings, CB_GETCOUNT, 0, 0));
                                       SelectCombo(page, IDC_ADJUST_GRAY_MODE, 2);
                                       SelectCombo(page, IDC_ADJUST_GRAY_COLOURING, 7);
                                       SelectCombo(page, IDC_ADJUST_TARGET, 2);
                                       Click(page, IDOK);
                                       return true;
                                   },
                               });
    EXPECT_EQ(1, result);
    EXPECT_EQ(1, ApplyCounter::Count());
    EXPECT_EQ(2, ReadSetting("gray", "CalcMode"));
    EXPECT_EQ(7, ReadSetting("gray", "ColorMode"));
    EXPECT_EQ(2, ReadSetting("gray", "TargetType"));
}

TEST_F(AdjustDialog, FailingPreviewClosesTheDialogAsFailed)
{
    ApplyCounter::Reset(false);
    const int32_t result = Run("nega", L"階調の反転",
                               {
                                   [](HWND page) {
                                       Click(page, IDC_ADJUST_PREVIEW);
                                       return true;
                                   },
                               });
    // 0, not -1: the host shows the apply's error instead of a cancel.
    EXPECT_EQ(0, result);
    EXPECT_EQ(1, ApplyCounter::Count());
    EXPECT_FALSE(SettingsKeyExists("nega"));
    EXPECT_TRUE(IsWindowEnabled(owner.handle));
}

TEST_F(AdjustDialog, BatchSetUpHasNoPreviewAndStoresNothing)
{
    bool previewEnabled = true;
    bool targetEnabled = true;
    DialogDriver driver(L"2階調化", {
                                        [&](HWND page) {
                                            previewEnabled = IsWindowEnabled(GetDlgItem(page, IDC_ADJUST_PREVIEW));
                                            targetEnabled = IsWindowEnabled(GetDlgItem(page, IDC_ADJUST_TARGET));
                                            SetDlgItemTextA(page, IDC_ADJUST_THRESHOLD_EDIT, "90");
                                            Click(page, IDOK);
                                            return true;
                                        },
                                    });
    int32_t cancelled = 0;
    void* setUp = ImagePluginBatchPrepare("mono", owner.handle, &cancelled);
    ASSERT_NE(nullptr, setUp);
    EXPECT_TRUE(driver.Finished());
    EXPECT_FALSE(previewEnabled);
    EXPECT_FALSE(targetEnabled);
    EXPECT_EQ(0, cancelled);
    EXPECT_EQ(90, static_cast<adjustpack::MonoImageProcess*>(setUp)->threshold);
    EXPECT_EQ(0, ApplyCounter::Count());
    EXPECT_FALSE(SettingsKeyExists("mono"));
    EXPECT_TRUE(ImagePluginBatchDispose("mono", setUp));
}

} // namespace
