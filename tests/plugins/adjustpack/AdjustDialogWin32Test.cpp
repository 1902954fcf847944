// The adjustment dialogs on the display, worked through their controls by
// real messages: the preview callback's count, the registry written only
// when an interactive dialog is confirmed, the values read from it
// corrected, the batch set-up's disabled controls, a failing apply, and
// the owner disabled while a dialog is open; the colour reduction's
// controls, and the scaling dialog's enabling, its fixed aspect and its
// confirmation without preview.
#include <gtest/gtest.h>

#include "AdjustDialogTestSupportWin32.h"
#include "plugins/adjustpack/AdjustExports.h"
#include "plugins/adjustpack/AdjustImageProcess.h"
#include "plugins/adjustpack/ScalingImageProcess.h"
#include "resources/adjustpack/adjustpack.h"

using namespace adjustwin32test;

namespace {

// Runs the dialogs of five processes through the library's exported functions and compares three
// outcomes: the answer of the call, the number of applies and what the registry holds afterwards.
// Run carries an interactive test from prepare to dispose; the batch tests call
// ImagePluginBatchPrepare themselves, which opens the dialog on its own. Script steps note what
// they see in locals of the test, and the checks follow once the dialog has closed. The registry
// keys and ApplyCounter's statics outlive a single test, so both are put back around each one.
class AdjustDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A missing key makes a dialog start from its defaults. Values left by an aborted run
        // would otherwise change what the tests see, and the checks that no key exists afterwards
        // would mean nothing.
        for (const char* key : kKeys) DeleteSettings(key);
        ApplyCounter::Reset(true);
    }
    void TearDown() override
    {
        // Google Test calls TearDown after a fatal failure in the test body too, so stored values
        // do not stay behind for the next program that reads these keys.
        for (const char* key : kKeys) DeleteSettings(key);
    }

    // One interactive run: Prepare2, Dialog with the counting callback
    // while the driver works the dialog, then check (with the process) and
    // Dispose. Answers Dialog's result.
    int32_t Run(const char* key, const wchar_t* title, std::vector<std::function<bool(HWND)>> steps,
                std::function<void(adjustpack::ImageProcess&)> check = nullptr, int32_t width = 64,
                int32_t height = 48)
    {
        int32_t cancelled = 0;
        void* handle = ImagePluginPrepare2(key, width, height, 1, 0, -1, 0xFF000000u, 0xFFFFFFFFu, 1, owner.handle,
                                           &cancelled, nullptr);
        EXPECT_NE(nullptr, handle);
        // The driver must exist before the next call, since ImagePluginDialog returns only when
        // the dialog has closed and the steps have to run meanwhile. The title must be the caption
        // of the dialog under test.
        DialogDriver driver(title, std::move(steps));
        // The answers the tests rely on are 1 for a confirmed dialog, -1 for a dropped one and 0
        // when the apply callback failed.
        const int32_t result = ImagePluginDialog(key, handle, &ApplyCounter::Apply);
        EXPECT_TRUE(driver.Finished()) << "the dialog closed before the script ended";
        // The check has to come before the dispose below, which ends the life of the process
        // object. The null test is needed because the EXPECT_NE above reports a null handle but
        // does not stop the run.
        if (check && handle) check(*static_cast<adjustpack::ImageProcess*>(handle));
        EXPECT_TRUE(ImagePluginDispose(key, handle));
        return result;
    }

    // Keys cleared before and after each test. A process whose dialog stores settings has to be
    // listed here as soon as a test uses it, or its values leak from one test into the next.
    static constexpr const char* kKeys[5] = {"gray", "mono", "nega", "col_reduce", "scaling"};

    // Built with the fixture, so it is there before SetUp and is destroyed only after TearDown.
    // Each test gets a window of its own that starts enabled.
    OwnerWindow owner;
};

// Follows one threshold through a run: 77 is stored and shown, 200 is typed and previewed while
// the registry still says 77, and only OK replaces it with 200. The count stays at 1 from the
// preview to the end.
TEST_F(AdjustDialog, PreviewThenConfirmAppliesOnceAndStoresTheSettings)
{
    WriteSetting("mono", "Threshold", 77);
    // Starts as the opposite of what is expected, so a step that never ran fails the check below
    // instead of passing unnoticed.
    bool ownerDisabled = false;
    std::string shown;
    const int32_t result = Run("mono", L"2階調化",
                               {
                                   [&](HWND page) {
                                       shown = ItemText(page, IDC_ADJUST_THRESHOLD_EDIT);
                                       // Only a step can see this, because the owner is enabled
                                       // again by the time Run returns.
                                       ownerDisabled = !IsWindowEnabled(owner.handle);
                                       SetDlgItemTextA(page, IDC_ADJUST_THRESHOLD_EDIT, "200");
                                       SelectCombo(page, IDC_ADJUST_TARGET, 1);
                                       Click(page, IDC_ADJUST_PREVIEW);
                                       return true;
                                   },
                                   [&](HWND page) {
                                       EXPECT_EQ(1, ApplyCounter::Count()) << "the preview applied";
                                       // Reads the registry between preview and confirmation, the
                                       // one moment that tells a write on preview from a write on
                                       // OK.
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

// The preview has already applied once when the dialog is dropped, so the count is 1 although the
// answer is -1. What the cancel must leave untouched here is the registry.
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
    // Asks for the key itself and not for a value, so a run that merely created an empty key would
    // fail as well.
    EXPECT_FALSE(SettingsKeyExists("mono"));
}

TEST_F(AdjustDialog, StoredValuesOutOfRangeAreCorrected)
{
    WriteSetting("mono", "Threshold", 300);
    WriteSetting("mono", "TargetType", 7);
    std::string shown;
    // Neither a list index nor the -1 that CB_GETCURSEL gives for no selection, so a step that did
    // not run cannot be mistaken for an answer.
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
    // Values outside the range go back to a default and are not clamped to the nearest limit: 300
    // becomes 128, not 255, and target 7 becomes the first entry.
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
                                       // The counts are those of the lists in the dialog, so
                                       // adding or removing a mode or a colouring means changing
                                       // them here too.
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
    // The stored numbers are the list indexes chosen above, so reordering a list would change the
    // meaning of settings already saved.
    EXPECT_EQ(2, ReadSetting("gray", "CalcMode"));
    EXPECT_EQ(7, ReadSetting("gray", "ColorMode"));
    EXPECT_EQ(2, ReadSetting("gray", "TargetType"));
}

TEST_F(AdjustDialog, FailingPreviewClosesTheDialogAsFailed)
{
    // Replaces the succeeding answer given by SetUp and must come before Run, as the callback
    // looks at it when the preview calls it.
    ApplyCounter::Reset(false);
    // The script has no closing click: the failed apply itself has to end the dialog.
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
    // Both start as true so that the two EXPECT_FALSE checks fail if the step never ran.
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
    // Opens the dialog and returns after it has closed, with the set-up as its result. No apply
    // callback is passed, which is why the count must stay 0.
    void* setUp = ImagePluginBatchPrepare("mono", owner.handle, &cancelled);
    // Fatal, because the set-up is dereferenced further down.
    ASSERT_NE(nullptr, setUp);
    EXPECT_TRUE(driver.Finished());
    EXPECT_FALSE(previewEnabled);
    EXPECT_FALSE(targetEnabled);
    EXPECT_EQ(0, cancelled);
    // The typed 90 lives only in the returned object, as the missing registry key below confirms.
    // The cast holds because the set-up was prepared with the key "mono".
    EXPECT_EQ(90, static_cast<adjustpack::MonoImageProcess*>(setUp)->threshold);
    EXPECT_EQ(0, ApplyCounter::Count());
    EXPECT_FALSE(SettingsKeyExists("mono"));
    EXPECT_TRUE(ImagePluginBatchDispose("mono", setUp));
}

TEST_F(AdjustDialog, ColourReductionShowsItsSettingsAndStoresThemOnConfirm)
{
    // Two of the four stored values are out of range and two are valid, so the test shows that
    // each is corrected by itself: 300 becomes 16 and 5 becomes off, while the dither type and the
    // shared palette keep their 1.
    WriteSetting("col_reduce", "ReduceColor", 300);  // out of range: 16
    WriteSetting("col_reduce", "DitherType", 1);
    WriteSetting("col_reduce", "SharePalette", 1);
    WriteSetting("col_reduce", "GraduateReduce", 5);  // out of range: off
    // Each field starts with a value that its check below rejects.
    struct {
        std::string count;
        int32_t dither = -1, ditherItems = 0;
        bool share = false, gradual = true, ownerDisabled = false;
    } seen;
    const int32_t result = Run("col_reduce", L"減色",
                               {
                                   [&](HWND page) {
                                       seen.count = ItemText(page, IDC_REDUCE_COUNT_EDIT);
                                       seen.dither = ComboSelection(page, IDC_REDUCE_DITHER);
                                       seen.ditherItems = static_cast<int32_t>(
                                           SendMessageW(GetDlgItem(page, IDC_REDUCE_DITHER), CB_GETCOUNT, 0, 0));
                                       seen.share = Checked(page, IDC_REDUCE_SHARE);
                                       seen.gradual = Checked(page, IDC_REDUCE_GRADUAL);
                                       seen.ownerDisabled = !IsWindowEnabled(owner.handle);
                                       SetDlgItemTextA(page, IDC_REDUCE_COUNT_EDIT, "8");
                                       // Turns the box from off to on, so the 1 read back at the
                                       // end comes from this click and not from the 5 stored at
                                       // the start.
                                       Toggle(page, IDC_REDUCE_GRADUAL);
                                       SelectCombo(page, IDC_ADJUST_TARGET, 1);
                                       Click(page, IDC_ADJUST_PREVIEW);
                                       return true;
                                   },
                                   [&](HWND page) {
                                       EXPECT_EQ(1, ApplyCounter::Count());
                                       Click(page, IDOK);
                                       return true;
                                   },
                               });
    EXPECT_EQ(1, result);
    EXPECT_EQ("16", seen.count);
    EXPECT_EQ(1, seen.dither);
    EXPECT_EQ(4, seen.ditherItems);
    EXPECT_TRUE(seen.share);
    EXPECT_FALSE(seen.gradual);
    EXPECT_TRUE(seen.ownerDisabled);
    EXPECT_EQ(1, ApplyCounter::Count()) << "confirming what was previewed applies nothing more";
    EXPECT_EQ(8, ReadSetting("col_reduce", "ReduceColor"));
    // Neither the dither type nor the shared palette is touched by the script; they are written
    // back as they were read.
    EXPECT_EQ(1, ReadSetting("col_reduce", "DitherType"));
    EXPECT_EQ(1, ReadSetting("col_reduce", "TargetType"));
    EXPECT_EQ(1, ReadSetting("col_reduce", "SharePalette"));
    EXPECT_EQ(1, ReadSetting("col_reduce", "GraduateReduce"));
}

TEST_F(AdjustDialog, ColourReductionBatchSetUpKeepsItsValues)
{
    bool previewEnabled = true;
    bool targetEnabled = true;
    DialogDriver driver(L"減色", {
                                     [&](HWND page) {
                                         previewEnabled = Enabled(page, IDC_ADJUST_PREVIEW);
                                         targetEnabled = Enabled(page, IDC_ADJUST_TARGET);
                                         SetDlgItemTextA(page, IDC_REDUCE_COUNT_EDIT, "5");
                                         // With no settings stored the box starts off, so one
                                         // toggle makes the share setting 1.
                                         Toggle(page, IDC_REDUCE_SHARE);
                                         Click(page, IDOK);
                                         return true;
                                     },
                                 });
    int32_t cancelled = 0;
    void* setUp = ImagePluginBatchPrepare("col_reduce", owner.handle, &cancelled);
    ASSERT_NE(nullptr, setUp);
    EXPECT_TRUE(driver.Finished());
    EXPECT_FALSE(previewEnabled);
    EXPECT_FALSE(targetEnabled);
    const auto* process = static_cast<adjustpack::ImageProcess*>(setUp);
    // GetSetting goes by index: 0 is the colour count typed as 5, 3 the share box toggled above.
    // Reordering the settings of the process breaks these two lines.
    EXPECT_EQ(5, process->GetSetting(0));
    EXPECT_EQ(1, process->GetSetting(3));
    EXPECT_FALSE(SettingsKeyExists("col_reduce"));
    EXPECT_TRUE(ImagePluginBatchDispose("col_reduce", setUp));
}

// Works the whole dialog in one step, because it closes on OK without a preview. The order of the
// actions matters: each reading depends on the state left by the ones before it, and the final
// state is what gets applied and stored.
TEST_F(AdjustDialog, ScalingEnablesKeepsTheAspectAndConfirmsOnce)
{
    WriteSetting("scaling", "InterType", 7);  // out of range: bilinear
    // The starting values are again ones the checks reject, among them -1 for the selection and 0
    // for the sizes.
    struct {
        bool pixels = false, ratios = true, boundary = false, fade = true;
        int32_t followedHeight = 0, unfollowed = 0, interpolation = -1;
        bool ratiosAfter = false, pixelsAfter = true, boundaryNearest = true, fadeClip = true, fadeClamp = false;
        int32_t ratioMin = 0;
        std::string confirmText;
    } seen;
    const int32_t result = Run(
        "scaling", L"拡大縮小",
        {
            [&](HWND page) {
                seen.pixels = Enabled(page, IDC_SCALE_PIXEL_WIDTH_EDIT);
                seen.ratios = Enabled(page, IDC_SCALE_RATIO_WIDTH_EDIT);
                seen.interpolation = ComboSelection(page, IDC_SCALE_INTERPOLATION);
                seen.boundary = Enabled(page, IDC_SCALE_BOUNDARY);
                seen.fade = Enabled(page, IDC_SCALE_FADE);
                seen.confirmText = ItemText(page, IDOK);
                // 400 x 300 with the aspect fixed: 800 wide is 600 high.
                SetDlgItemTextA(page, IDC_SCALE_PIXEL_WIDTH_EDIT, "800");
                // Can be read at once: setting the text sends the edit's change notice to the
                // dialog before SetDlgItemTextA returns. The height is 800 * 300 / 400 = 600.
                seen.followedHeight = Number(page, IDC_SCALE_PIXEL_HEIGHT_EDIT);
                Toggle(page, IDC_SCALE_FIX_RATIO);
                SetDlgItemTextA(page, IDC_SCALE_PIXEL_WIDTH_EDIT, "100");
                // With the aspect released, the height keeps the earlier 600; had it followed, 100
                // wide would give 75.
                seen.unfollowed = Number(page, IDC_SCALE_PIXEL_HEIGHT_EDIT);
                // The ratio spins' lower limit for 400: 1 %.
                SetDlgItemTextA(page, IDC_SCALE_RATIO_WIDTH_EDIT, "0");
                // Setting text moves no focus, so the notice that the edit has lost it is sent by
                // hand. The 0 must then read back as 1.
                SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_SCALE_RATIO_WIDTH_EDIT, EN_KILLFOCUS),
                             reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_SCALE_RATIO_WIDTH_EDIT)));
                seen.ratioMin = Number(page, IDC_SCALE_RATIO_WIDTH_EDIT);
                // Restores the ratio, and this 100 is what RatioWidth holds at the end.
                SetDlgItemTextA(page, IDC_SCALE_RATIO_WIDTH_EDIT, "100");
                Toggle(page, IDC_SCALE_BY_RATIO);
                seen.ratiosAfter = Enabled(page, IDC_SCALE_RATIO_WIDTH_EDIT);
                seen.pixelsAfter = Enabled(page, IDC_SCALE_PIXEL_WIDTH_EDIT);
                // Back to pixels, so the size applied is the 100 x 600 left in the pixel edits,
                // and RatioSize is stored as 0.
                Toggle(page, IDC_SCALE_BY_PIXELS);
                SelectCombo(page, IDC_SCALE_INTERPOLATION, 0);
                seen.boundaryNearest = Enabled(page, IDC_SCALE_BOUNDARY);
                // Bilinear again, but the boundary is still clip, so the fade stays disabled until
                // the next selection changes the boundary.
                SelectCombo(page, IDC_SCALE_INTERPOLATION, 2);
                seen.fadeClip = Enabled(page, IDC_SCALE_FADE);
                SelectCombo(page, IDC_SCALE_BOUNDARY, 1);
                seen.fadeClamp = Enabled(page, IDC_SCALE_FADE);
                Click(page, IDOK);
                return true;
            },
        },
        [](adjustpack::ImageProcess& p) {
            // The downcast holds because Run was given the key "scaling"; Run calls this before it
            // disposes of the process.
            auto& scaling = static_cast<adjustpack::ScalingImageProcess&>(p);
            EXPECT_EQ(100, scaling.newWidth);
            EXPECT_EQ(600, scaling.newHeight);
            EXPECT_EQ(1, scaling.boundary);
        },
        400, 300);
    EXPECT_EQ(1, result);
    EXPECT_TRUE(seen.pixels);
    EXPECT_FALSE(seen.ratios);
    EXPECT_EQ(2, seen.interpolation);
    EXPECT_TRUE(seen.boundary);
    EXPECT_FALSE(seen.fade) << "clip: no fade";
    EXPECT_EQ("変更", seen.confirmText);
    EXPECT_EQ(600, seen.followedHeight);
    EXPECT_EQ(600, seen.unfollowed);
    EXPECT_EQ(1, seen.ratioMin);
    EXPECT_TRUE(seen.ratiosAfter);
    EXPECT_FALSE(seen.pixelsAfter);
    EXPECT_FALSE(seen.boundaryNearest);
    EXPECT_FALSE(seen.fadeClip);
    EXPECT_TRUE(seen.fadeClamp);
    EXPECT_EQ(1, ApplyCounter::Count()) << "applied once, on 変更";
    EXPECT_EQ(0, ReadSetting("scaling", "RatioSize"));
    EXPECT_EQ(0, ReadSetting("scaling", "FixRatio"));
    EXPECT_EQ(2, ReadSetting("scaling", "InterType"));
    EXPECT_EQ(1, ReadSetting("scaling", "BoundaryType"));
    // No step sets this value or the next one, so both show that confirming also stores settings
    // left at their defaults.
    EXPECT_EQ(1, ReadSetting("scaling", "BoundAlpha"));
    EXPECT_EQ(1, ReadSetting("scaling", "ChangeBrush"));
    EXPECT_EQ(100, ReadSetting("scaling", "RatioWidth"));
}

TEST_F(AdjustDialog, ScalingDroppedOrFailedWritesNothing)
{
    EXPECT_EQ(-1, Run("scaling", L"拡大縮小",
                      {
                          [](HWND page) {
                              Click(page, IDCANCEL);
                              return true;
                          },
                      }));
    EXPECT_EQ(0, ApplyCounter::Count());
    // Also sets the count back to 0, so the 1 expected below belongs to the second run alone.
    ApplyCounter::Reset(false);
    // 0, not -1: the host shows the apply's error.
    EXPECT_EQ(0, Run("scaling", L"拡大縮小",
                     {
                         [](HWND page) {
                             SetDlgItemTextA(page, IDC_SCALE_PIXEL_WIDTH_EDIT, "20");
                             // Here the apply fails on OK, not in a preview. That nothing is
                             // stored shows that the settings are written only once the apply has
                             // succeeded.
                             Click(page, IDOK);
                             return true;
                         },
                     }));
    EXPECT_EQ(1, ApplyCounter::Count());
    EXPECT_FALSE(SettingsKeyExists("scaling"));
    EXPECT_TRUE(IsWindowEnabled(owner.handle));
}

} // namespace
