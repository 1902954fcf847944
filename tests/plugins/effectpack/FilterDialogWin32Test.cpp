// The filter dialogs on the display, worked through their controls by real
// messages: what the owner and the host's callbacks see (one sequence per
// scenario), the blocks the dialogs record, the registry written only when
// an interactive dialog is accepted, the stored values corrected, the
// batch set-up without preview, a failing apply, the channel swap's reset;
// the ranges of the scroll and mosaic sliders by the image.
#include <gtest/gtest.h>

#include "core/TQPlatform.h"

#include <commctrl.h>

#include "FilterDialogTestSupportWin32.h"
#include "plugins/effectpack/FilterProcess.h"
#include "resources/effectpack/effectpack.h"

using namespace filterwin32test;

namespace {

const char* const kKeys[] = {"blur", "sharp", "noise", "scroll", "mosaic", "chan_swap", "pal_make"};

class FilterDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* key : kKeys) DeleteSettings(key);
    }
    void TearDown() override
    {
        for (const char* key : kKeys) DeleteSettings(key);
    }

    // One interactive run: Prepare, Dialog with the host's callbacks while
    // the driver works the dialog, Dispose. Answers Dialog's result.
    int32_t Run(const char* key, const wchar_t* title, std::vector<std::function<bool(HWND)>> steps)
    {
        int32_t cancelled = 0;
        PluginHandle handle = FilterPluginPrepare(key, 64, 48, 1, -1, nullptr, host.owner, &cancelled, nullptr);
        EXPECT_NE(nullptr, handle);
        job = static_cast<effectpack::FilterProcess*>(handle);
        DialogDriver driver(title, std::move(steps));
        const int32_t result = FilterPluginDialog(key, handle, &RecordingHost::Apply, &RecordingHost::Record);
        EXPECT_TRUE(driver.Finished()) << "the dialog closed before the script ended";
        settingsAfter.clear();
        for (int32_t i = 0; i < job->GetOperation().settingCount; ++i) settingsAfter.push_back(job->GetSetting(i));
        EXPECT_TRUE(FilterPluginDispose(key, handle));
        job = nullptr;
        return result;
    }

    RecordingHost host;
    effectpack::FilterProcess* job = nullptr;
    std::vector<int32_t> settingsAfter;
};

int32_t TrackMinimum(HWND page, int32_t id)
{
    return static_cast<int32_t>(SendMessageW(GetDlgItem(page, id), TBM_GETRANGEMIN, 0, 0));
}

int32_t TrackMaximum(HWND page, int32_t id)
{
    return static_cast<int32_t>(SendMessageW(GetDlgItem(page, id), TBM_GETRANGEMAX, 0, 0));
}

} // namespace

// Blur: the owner is disabled while the dialog is up; a preview runs the
// filter with the dialog's values while the job keeps its own; "実行" with
// the previewed values records the block without running again, and the
// settings reach the registry only then.
TEST_F(FilterDialog, BlurPreviewThenAccept)
{
    std::vector<int32_t> previewed;
    int64_t storedDuringPreview = 0;
    host.run = [&] { previewed = {job->GetSetting(0), job->GetSetting(1)}; };
    const int32_t result = Run("blur", L"ぼかし",
                               {
                                   [&](HWND page) {
                                       EXPECT_EQ("1", ItemText(page, IDC_FILTER_STRENGTH_EDIT));
                                       EXPECT_EQ(1, ComboSelection(page, IDC_FILTER_BOUNDARY));
                                       EXPECT_EQ(3, static_cast<int32_t>(SendMessageW(
                                                        GetDlgItem(page, IDC_FILTER_BOUNDARY), CB_GETCOUNT, 0, 0)));
                                       SetDlgItemTextA(page, IDC_FILTER_STRENGTH_EDIT, "7");
                                       SelectCombo(page, IDC_FILTER_BOUNDARY, 2);
                                       Click(page, IDC_FILTER_PREVIEW);
                                       return true;
                                   },
                                   [&](HWND page) {
                                       EXPECT_EQ(1, job->GetSetting(0)) << "the job's settings are back";
                                       storedDuringPreview = ReadSetting("blur", "Coefficient");
                                       Click(page, IDOK);
                                       return true;
                                   },
                               });
    EXPECT_EQ(1, result);
    const ExpectedMessage sequence[] = {
        {WM_ENABLE, kSent | kWParam, FALSE, 0},
        {kApplyCall, kCall, 0, 0},
        {kRecordCall, kCall | kWParam, 8, 0},
        {WM_ENABLE, kSent | kWParam, TRUE, 0},
    };
    EXPECT_TRUE(tqwin32test::MatchSequence(host.log, sequence, sizeof sequence / sizeof sequence[0]));
    EXPECT_EQ((std::vector<int32_t>{7, 2}), previewed);
    ASSERT_EQ(1u, host.records.size());
    EXPECT_EQ((std::vector<int32_t>{7, 2}), host.records[0]);
    EXPECT_EQ((std::vector<int32_t>{7, 2}), settingsAfter);
    EXPECT_EQ(-1, storedDuringPreview);
    EXPECT_EQ(7, ReadSetting("blur", "Coefficient"));
    EXPECT_EQ(2, ReadSetting("blur", "BoundaryType"));
}

// Stored values start the dialog, out-of-range ones replaced by the
// filter's defaults; "中止" after a preview writes nothing and is a cancel.
TEST_F(FilterDialog, StoredValuesAndCancel)
{
    WriteSetting("blur", "Coefficient", 12);
    WriteSetting("blur", "BoundaryType", 9);
    std::string shown;
    int32_t boundary = -2;
    const int32_t result = Run("blur", L"ぼかし",
                               {
                                   [&](HWND page) {
                                       shown = ItemText(page, IDC_FILTER_STRENGTH_EDIT);
                                       boundary = ComboSelection(page, IDC_FILTER_BOUNDARY);
                                       Click(page, IDC_FILTER_PREVIEW);
                                       return true;
                                   },
                                   [&](HWND page) {
                                       Click(page, IDCANCEL);
                                       return true;
                                   },
                               });
    EXPECT_EQ(-1, result);
    EXPECT_EQ("12", shown);
    EXPECT_EQ(1, boundary);
    EXPECT_EQ(1, host.applies);
    EXPECT_TRUE(host.records.empty());
    EXPECT_EQ(12, ReadSetting("blur", "Coefficient"));
    EXPECT_EQ(9, ReadSetting("blur", "BoundaryType")) << "nothing written";
    EXPECT_TRUE(IsWindowEnabled(host.owner));
}

// A value outside the slider's range typed into the edit box is limited by
// the slider; the sharpen records its 4-byte block.
TEST_F(FilterDialog, SharpenAcceptWithoutPreview)
{
    const int32_t result = Run("sharp", L"シャープ",
                               {
                                   [&](HWND page) {
                                       SetDlgItemTextA(page, IDC_FILTER_STRENGTH_EDIT, "35");
                                       Click(page, IDOK);
                                       return true;
                                   },
                               });
    EXPECT_EQ(1, result);
    EXPECT_EQ(1, host.applies);
    ASSERT_EQ(1u, host.records.size());
    EXPECT_EQ((std::vector<int32_t>{20}), host.records[0]);
    EXPECT_EQ(20, ReadSetting("sharp", "Coefficient"));
}

// Noise compares nothing: two previews and "実行" run it three times; the
// gray switch reaches the block as 1.
TEST_F(FilterDialog, NoiseRunsOnEveryPress)
{
    const int32_t result = Run("noise", L"ノイズ",
                               {
                                   [&](HWND page) {
                                       EXPECT_EQ("100", ItemText(page, IDC_FILTER_STRENGTH_EDIT));
                                       SetDlgItemTextA(page, IDC_FILTER_STRENGTH_EDIT, "250");
                                       Toggle(page, IDC_FILTER_GRAY);
                                       Click(page, IDC_FILTER_PREVIEW);
                                       return true;
                                   },
                                   [&](HWND page) {
                                       Click(page, IDC_FILTER_PREVIEW);
                                       return true;
                                   },
                                   [&](HWND page) {
                                       Click(page, IDOK);
                                       return true;
                                   },
                               });
    EXPECT_EQ(1, result);
    EXPECT_EQ(3, host.applies);
    ASSERT_EQ(1u, host.records.size());
    EXPECT_EQ((std::vector<int32_t>{250, 1}), host.records[0]);
    EXPECT_EQ(1, ReadSetting("noise", "GrayScale"));
}

// Channel swap: "リセット" puts the selections back to R, G, B, A (Link
// stays); "実行" then runs with them, reads Link and records all five.
TEST_F(FilterDialog, ChannelSwapResetThenAccept)
{
    WriteSetting("chan_swap", "SrcR", 2);
    WriteSetting("chan_swap", "SrcG", 5);
    std::vector<int32_t> ran;
    host.run = [&] {
        for (int32_t i = 0; i < 5; ++i) ran.push_back(job->GetSetting(i));
    };
    const int32_t result = Run("chan_swap", L"チャンネル入れ替え",
                               {
                                   [&](HWND page) {
                                       EXPECT_EQ(2, ComboSelection(page, IDC_FILTER_SOURCE_R));
                                       EXPECT_EQ(5, ComboSelection(page, IDC_FILTER_SOURCE_G));
                                       EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(page, IDC_FILTER_LINK));
                                       Toggle(page, IDC_FILTER_LINK);
                                       Click(page, IDC_FILTER_RESET);
                                       EXPECT_EQ(0, ComboSelection(page, IDC_FILTER_SOURCE_R));
                                       EXPECT_EQ(1, ComboSelection(page, IDC_FILTER_SOURCE_G));
                                       EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(page, IDC_FILTER_LINK));
                                       Click(page, IDOK);
                                       return true;
                                   },
                               });
    EXPECT_EQ(1, result);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 0}), ran);
    ASSERT_EQ(1u, host.records.size());
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 0}), host.records[0]);
    EXPECT_EQ(0, ReadSetting("chan_swap", "Link"));
}

// An apply that fails closes the dialog: Dialog answers 0 (the host shows
// the apply's error), not -1, and nothing is stored.
TEST_F(FilterDialog, FailingApplyIsReportedAsFailure)
{
    host.answer = false;
    const int32_t result = Run("sharp", L"シャープ",
                               {
                                   [](HWND page) {
                                       Click(page, IDC_FILTER_PREVIEW);
                                       return true;
                                   },
                               });
    EXPECT_EQ(0, result);
    EXPECT_EQ(1, host.applies);
    EXPECT_FALSE(SettingsKeyExists("sharp"));
    EXPECT_TRUE(IsWindowEnabled(host.owner));
}

// The batch set-up: no preview, nothing stored, the settings kept in the
// batch job; the sliders whose ranges follow the image offer those of the
// largest canvas; "中止" raises the cancelled flag.
TEST_F(FilterDialog, BatchSetUp)
{
    struct Case {
        const char* key;
        const wchar_t* title;
        int32_t setting, slider, edit;
        const char* typed;
        int32_t taken, minimum, maximum;
    } cases[] = {
        {"noise", L"ノイズ", 0, IDC_FILTER_STRENGTH, IDC_FILTER_STRENGTH_EDIT, "40", 40, 1, 400},
        {"scroll", L"スクロール", 0, IDC_FILTER_MOVE_X, IDC_FILTER_MOVE_X_EDIT, "5119", 5119, -5119, 5119},
        {"mosaic", L"モザイク", 1, IDC_FILTER_CELL_Y, IDC_FILTER_CELL_Y_EDIT, "6000", 5120, 1, 5120},
    };
    for (const Case& c : cases) {
        bool previewEnabled = true;
        int32_t minimum = 0, maximum = 0;
        DialogDriver driver(c.title, {
                                         [&](HWND page) {
                                             previewEnabled = IsWindowEnabled(GetDlgItem(page, IDC_FILTER_PREVIEW));
                                             minimum = TrackMinimum(page, c.slider);
                                             maximum = TrackMaximum(page, c.slider);
                                             SetDlgItemTextA(page, c.edit, c.typed);
                                             Click(page, IDOK);
                                             return true;
                                         },
                                     });
        int32_t cancelled = 0;
        PluginHandle batch = FilterPluginBatchPrepare(c.key, host.owner, &cancelled);
        ASSERT_NE(nullptr, batch) << c.key;
        EXPECT_TRUE(driver.Finished());
        EXPECT_FALSE(previewEnabled);
        EXPECT_EQ(0, cancelled);
        EXPECT_EQ(c.minimum, minimum) << c.key;
        EXPECT_EQ(c.maximum, maximum) << c.key;
        const effectpack::FilterProcess* job = static_cast<effectpack::FilterProcess*>(batch);
        EXPECT_EQ(c.taken, job->GetSetting(c.setting)) << c.key;
        EXPECT_FALSE(SettingsKeyExists(c.key));
        EXPECT_TRUE(host.records.empty());
        EXPECT_TRUE(FilterPluginBatchDispose(c.key, batch));
    }
    DialogDriver driver(L"ノイズ", {
                                       [&](HWND page) {
                                           Click(page, IDCANCEL);
                                           return true;
                                       },
                                   });
    int32_t cancelled = 0;
    EXPECT_EQ(nullptr, FilterPluginBatchPrepare("noise", host.owner, &cancelled));
    EXPECT_EQ(1, cancelled);
}

// The frame: the class "tequo2 plugin", the filter's name as its caption,
// owned by the host's window.
TEST_F(FilterDialog, FrameClassCaptionAndOwner)
{
    HWND ownerSeen = nullptr;
    wchar_t className[64] = {};
    Run("chan_swap", L"チャンネル入れ替え",
        {
            [&](HWND page) {
                HWND frame = GetParent(page);
                GetClassNameW(frame, className, 64);
                ownerSeen = GetWindow(frame, GW_OWNER);
                Click(page, IDCANCEL);
                return true;
            },
        });
    EXPECT_STREQ(L"tequo2 plugin", className);
    EXPECT_EQ(host.owner, ownerSeen);
}


// Scroll on a 64 x 48 image: the sliders span -63..63 and -47..47; a
// negative shift stored in the registry comes back negative; a typed shift
// beyond the image is limited; the path switch alone makes the next press
// run again; the shifts reach the block and the registry signed.
TEST_F(FilterDialog, ScrollShiftsAndPathSwitch)
{
    WriteSetting("scroll", "MoveX", static_cast<DWORD>(-5));
    WriteSetting("scroll", "MoveY", 7);
    std::vector<std::vector<int32_t>> ran;
    host.run = [&] { ran.push_back({job->GetSetting(0), job->GetSetting(1), job->GetSetting(2)}); };
    const int32_t result = Run("scroll", L"スクロール",
                               {
                                   [&](HWND page) {
                                       EXPECT_EQ("-5", ItemText(page, IDC_FILTER_MOVE_X_EDIT));
                                       EXPECT_EQ("7", ItemText(page, IDC_FILTER_MOVE_Y_EDIT));
                                       EXPECT_EQ(-63, TrackMinimum(page, IDC_FILTER_MOVE_X));
                                       EXPECT_EQ(63, TrackMaximum(page, IDC_FILTER_MOVE_X));
                                       EXPECT_EQ(-47, TrackMinimum(page, IDC_FILTER_MOVE_Y));
                                       EXPECT_EQ(47, TrackMaximum(page, IDC_FILTER_MOVE_Y));
                                       EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(page, IDC_FILTER_KEEP_PATH));
                                       SetDlgItemTextA(page, IDC_FILTER_MOVE_X_EDIT, "-20");
                                       SetDlgItemTextA(page, IDC_FILTER_MOVE_Y_EDIT, "100");
                                       Click(page, IDC_FILTER_PREVIEW);
                                       return true;
                                   },
                                   [&](HWND page) {
                                       EXPECT_EQ(-5, job->GetSetting(0)) << "the job's settings are back";
                                       Toggle(page, IDC_FILTER_KEEP_PATH);
                                       Click(page, IDOK);
                                       return true;
                                   },
                               });
    EXPECT_EQ(1, result);
    EXPECT_EQ((std::vector<std::vector<int32_t>>{{-20, 47, 0}, {-20, 47, 1}}), ran);
    const ExpectedMessage sequence[] = {
        {WM_ENABLE, kSent | kWParam, FALSE, 0}, {kApplyCall, kCall, 0, 0},
        {kApplyCall, kCall, 0, 0},              {kRecordCall, kCall | kWParam, 12, 0},
        {WM_ENABLE, kSent | kWParam, TRUE, 0},
    };
    EXPECT_TRUE(tqwin32test::MatchSequence(host.log, sequence, sizeof sequence / sizeof sequence[0]));
    ASSERT_EQ(1u, host.records.size());
    EXPECT_EQ((std::vector<int32_t>{-20, 47, 1}), host.records[0]);
    EXPECT_EQ(static_cast<int64_t>(static_cast<DWORD>(-20)), ReadSetting("scroll", "MoveX"));
    EXPECT_EQ(47, ReadSetting("scroll", "MoveY"));
    EXPECT_EQ(1, ReadSetting("scroll", "KeepPath"));
}

// Mosaic: a new job's cells start at 1 x 1; the sliders end at the image's
// width and height, and the widest cell is accepted.
TEST_F(FilterDialog, MosaicCellsUpToTheImage)
{
    const int32_t result = Run("mosaic", L"モザイク",
                               {
                                   [&](HWND page) {
                                       EXPECT_EQ("1", ItemText(page, IDC_FILTER_CELL_X_EDIT));
                                       EXPECT_EQ("1", ItemText(page, IDC_FILTER_CELL_Y_EDIT));
                                       EXPECT_EQ(1, TrackMinimum(page, IDC_FILTER_CELL_X));
                                       EXPECT_EQ(64, TrackMaximum(page, IDC_FILTER_CELL_X));
                                       EXPECT_EQ(48, TrackMaximum(page, IDC_FILTER_CELL_Y));
                                       SetDlgItemTextA(page, IDC_FILTER_CELL_X_EDIT, "64");
                                       SetDlgItemTextA(page, IDC_FILTER_CELL_Y_EDIT, "200");
                                       Click(page, IDOK);
                                       return true;
                                   },
                               });
    EXPECT_EQ(1, result);
    EXPECT_EQ(1, host.applies);
    ASSERT_EQ(1u, host.records.size());
    EXPECT_EQ((std::vector<int32_t>{64, 48}), host.records[0]);
    EXPECT_EQ(64, ReadSetting("mosaic", "ParamX"));
    EXPECT_EQ(48, ReadSetting("mosaic", "ParamY"));
}

// Palette making: its own caption, 16 colours to start, 1..256; a preview
// and an accept of the same count run once.
TEST_F(FilterDialog, PaletteMakeCount)
{
    WriteSetting("pal_make", "PaletteSize", 999);
    const int32_t result = Run("pal_make", L"パレットを作成",
                               {
                                   [&](HWND page) {
                                       EXPECT_EQ("16", ItemText(page, IDC_FILTER_STRENGTH_EDIT));
                                       EXPECT_EQ(1, TrackMinimum(page, IDC_FILTER_STRENGTH));
                                       EXPECT_EQ(256, TrackMaximum(page, IDC_FILTER_STRENGTH));
                                       SetDlgItemTextA(page, IDC_FILTER_STRENGTH_EDIT, "8");
                                       Click(page, IDC_FILTER_PREVIEW);
                                       return true;
                                   },
                                   [&](HWND page) {
                                       Click(page, IDOK);
                                       return true;
                                   },
                               });
    EXPECT_EQ(1, result);
    EXPECT_EQ(1, host.applies);
    ASSERT_EQ(1u, host.records.size());
    EXPECT_EQ((std::vector<int32_t>{8}), host.records[0]);
    EXPECT_EQ(8, ReadSetting("pal_make", "PaletteSize"));
}
