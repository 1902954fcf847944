// The settings dialogs' "実行" and "プレビュー" whatever draws them: range
// tests, the comparison with the last run, the apply and record callbacks,
// the job's settings around a preview.
#include <gtest/gtest.h>

#include <vector>

#include "plugins/effectpack/FilterProcess.h"

namespace {

using effectpack::FilterDialogCommands;
using effectpack::FilterProcess;
using effectpack::kDialogResultAccept;
using effectpack::kDialogResultFailed;

int32_t applies = 0;
bool applyAnswer = true;
// The job's settings at each apply.
std::vector<std::vector<int32_t>> applied;
FilterProcess* current = nullptr;
std::vector<std::vector<int32_t>> records;

PluginBool TQ_PLUGIN_CALL Apply()
{
    ++applies;
    std::vector<int32_t> s;
    for (int32_t i = 0; i < current->GetOperation().settingCount; ++i) s.push_back(current->GetSetting(i));
    applied.push_back(s);
    return applyAnswer ? 1 : 0;
}

PluginBool TQ_PLUGIN_UTILITY_CALL Record(int32_t length, const void* data)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    std::vector<int32_t> v;
    for (int32_t i = 0; i + 4 <= length; i += 4) {
        v.push_back(int32_t(uint32_t(p[i]) | uint32_t(p[i + 1]) << 8 | uint32_t(p[i + 2]) << 16 |
                            uint32_t(p[i + 3]) << 24));
    }
    records.push_back(v);
    return 1;
}

class DialogCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        applies = 0;
        applyAnswer = true;
        applied.clear();
        records.clear();
    }
    void TearDown() override { delete current; }
    FilterProcess* Make(int32_t operation)
    {
        current = effectpack::GetFilterOperation(operation)->create();
        current->applyCallback = &Apply;
        current->recordCallback = &Record;
        return current;
    }
};

} // namespace

// Blur: the first press always runs; a preview leaves the job's previous
// settings; "実行" with the previewed values records them without running
// again; changed values run again.
TEST_F(DialogCommands, BlurPreviewThenAccept)
{
    FilterProcess* job = Make(effectpack::kFilterBlur);
    FilterDialogCommands commands(job);
    EXPECT_EQ(0, commands.GetLastRun(0));
    EXPECT_EQ(-1, commands.GetLastRun(1));

    const int32_t preview[2] = {5, 2};
    EXPECT_EQ(0, commands.Press(false, preview));
    EXPECT_EQ(1, applies);
    EXPECT_EQ((std::vector<int32_t>{5, 2}), applied[0]);
    EXPECT_EQ(1, job->GetSetting(0));  // the defaults are back
    EXPECT_EQ(1, job->GetSetting(1));
    EXPECT_EQ(0, commands.Press(false, preview));  // unchanged: nothing runs
    EXPECT_EQ(1, applies);

    EXPECT_EQ(kDialogResultAccept, commands.Press(true, preview));
    EXPECT_EQ(1, applies);
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ((std::vector<int32_t>{5, 2}), records[0]);
    EXPECT_EQ(5, job->GetSetting(0));

    // A changed boundary alone runs again.
    FilterDialogCommands again(job);
    const int32_t first[2] = {5, 2}, second[2] = {5, 0};
    EXPECT_EQ(0, again.Press(false, first));
    EXPECT_EQ(kDialogResultAccept, again.Press(true, second));
    EXPECT_EQ(3, applies);
}

// Values outside a range make the press do nothing, the dialog stays open.
TEST_F(DialogCommands, RangeTests)
{
    struct Case {
        int32_t operation;
        std::vector<int32_t> values;
    } refused[] = {
        {effectpack::kFilterBlur, {0, 1}},    {effectpack::kFilterBlur, {21, 1}},
        {effectpack::kFilterBlur, {3, -1}},   {effectpack::kFilterBlur, {3, 3}},
        {effectpack::kFilterSharpen, {0}},    {effectpack::kFilterNoise, {401, 0}},
        {effectpack::kFilterNoise, {0, 1}},   {effectpack::kFilterChannelSwap, {6, 1, 2, 3, 1}},
    };
    for (const Case& c : refused) {
        FilterProcess* job = Make(c.operation);
        FilterDialogCommands commands(job);
        EXPECT_EQ(0, commands.Press(true, c.values.data())) << c.operation;
        EXPECT_EQ(0, commands.Press(false, c.values.data())) << c.operation;
        EXPECT_EQ(0, applies);
        EXPECT_TRUE(records.empty());
        delete current;
        current = nullptr;
    }
}

// Noise compares nothing: every press runs, "実行" too, and records the
// block with GrayScale as 0 or 1.
TEST_F(DialogCommands, NoiseRunsOnEveryPress)
{
    FilterProcess* job = Make(effectpack::kFilterNoise);
    FilterDialogCommands commands(job);
    const int32_t v[2] = {80, 1};
    EXPECT_EQ(0, commands.Press(false, v));
    EXPECT_EQ(0, commands.Press(false, v));
    EXPECT_EQ(kDialogResultAccept, commands.Press(true, v));
    EXPECT_EQ(3, applies);
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ((std::vector<int32_t>{80, 1}), records[0]);
}

// Channel swap: the four selectors count, Link is read only on "実行" and a
// preview leaves it; the first press runs whatever the selections.
TEST_F(DialogCommands, ChannelSwapLinkOnAcceptOnly)
{
    FilterProcess* job = Make(effectpack::kFilterChannelSwap);
    FilterDialogCommands commands(job);
    const int32_t defaults[5] = {0, 1, 2, 3, 0};
    EXPECT_EQ(0, commands.Press(false, defaults));
    EXPECT_EQ(1, applies);
    EXPECT_EQ(1, job->GetSetting(4));  // Link untouched by the preview
    // Link alone changed: recorded, but nothing runs again.
    EXPECT_EQ(kDialogResultAccept, commands.Press(true, defaults));
    EXPECT_EQ(1, applies);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 0}), records[0]);
    EXPECT_EQ(0, job->GetSetting(4));
}

// An apply that fails ends the dialog with the failure code (no cancel),
// nothing recorded.
TEST_F(DialogCommands, FailedApplyEndsTheDialog)
{
    FilterProcess* job = Make(effectpack::kFilterSharpen);
    FilterDialogCommands commands(job);
    applyAnswer = false;
    const int32_t v[1] = {7};
    EXPECT_EQ(kDialogResultFailed, commands.Press(false, v));
    EXPECT_EQ(kDialogResultFailed, commands.Press(true, v));
    EXPECT_TRUE(records.empty());
}

// Without callbacks (a batch set-up) "実行" just keeps the values.
TEST_F(DialogCommands, BatchSetUpHasNoCallbacks)
{
    FilterProcess* job = Make(effectpack::kFilterBlur);
    job->applyCallback = nullptr;
    job->recordCallback = nullptr;
    FilterDialogCommands commands(job);
    const int32_t v[2] = {9, 0};
    EXPECT_EQ(kDialogResultAccept, commands.Press(true, v));
    EXPECT_EQ(0, applies);
    EXPECT_EQ(9, job->GetSetting(0));
    EXPECT_EQ(0, job->GetSetting(1));
}

// Scroll: the ranges follow the job's image (64 x 48: shifts of -63..63
// and -47..47); the last run starts as no shift and no path kept, so
// accepting that runs nothing but records it; ticking only the path switch
// after a preview runs again.
TEST_F(DialogCommands, ScrollRangesAndLastRun)
{
    FilterProcess* job = Make(effectpack::kFilterScroll);
    job->imageWidth = 64;
    job->imageHeight = 48;
    {
        FilterDialogCommands commands(job);
        for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(0, commands.GetLastRun(i));
        const int32_t refused[][3] = {{64, 0, 0}, {-64, 0, 0}, {0, 48, 0}, {0, -48, 0}, {0, 0, 2}};
        for (const auto& v : refused) EXPECT_EQ(0, commands.Press(false, v));
        EXPECT_EQ(0, applies);
        const int32_t none[3] = {0, 0, 0};
        EXPECT_EQ(kDialogResultAccept, commands.Press(true, none));
        EXPECT_EQ(0, applies);
        ASSERT_EQ(1u, records.size());
        EXPECT_EQ((std::vector<int32_t>{0, 0, 0}), records[0]);
    }
    FilterDialogCommands commands(job);
    const int32_t widest[3] = {-63, 47, 0}, withPath[3] = {-63, 47, 1};
    EXPECT_EQ(0, commands.Press(false, widest));
    EXPECT_EQ(1, applies);
    EXPECT_EQ((std::vector<int32_t>{-63, 47, 0}), applied[0]);
    EXPECT_EQ(kDialogResultAccept, commands.Press(true, withPath));
    EXPECT_EQ(2, applies);
    EXPECT_EQ((std::vector<int32_t>{-63, 47, 1}), records.back());
}

// Mosaic: cells of 1..width by 1..height; the widest cell is accepted,
// 0 and one beyond the image are not; the first press always runs.
TEST_F(DialogCommands, MosaicRanges)
{
    FilterProcess* job = Make(effectpack::kFilterMosaic);
    job->imageWidth = 64;
    job->imageHeight = 48;
    FilterDialogCommands commands(job);
    const int32_t refused[][2] = {{0, 1}, {1, 0}, {65, 1}, {1, 49}};
    for (const auto& v : refused) EXPECT_EQ(0, commands.Press(true, v));
    EXPECT_EQ(0, applies);
    const int32_t widest[2] = {64, 48};
    EXPECT_EQ(kDialogResultAccept, commands.Press(true, widest));
    EXPECT_EQ(1, applies);
    EXPECT_EQ((std::vector<int32_t>{64, 48}), records[0]);
}

// Palette making: 1..256 colours whatever the image; the first press
// runs, a repeat of the previewed value does not.
TEST_F(DialogCommands, PaletteMakeRange)
{
    FilterProcess* job = Make(effectpack::kFilterPaletteMake);
    job->imageWidth = 8;
    job->imageHeight = 8;
    FilterDialogCommands commands(job);
    const int32_t zero[1] = {0}, over[1] = {257}, most[1] = {256};
    EXPECT_EQ(0, commands.Press(false, zero));
    EXPECT_EQ(0, commands.Press(false, over));
    EXPECT_EQ(0, applies);
    EXPECT_EQ(0, commands.Press(false, most));
    EXPECT_EQ(1, applies);
    EXPECT_EQ(16, job->GetSetting(0));
    EXPECT_EQ(kDialogResultAccept, commands.Press(true, most));
    EXPECT_EQ(1, applies);
    EXPECT_EQ((std::vector<int32_t>{256}), records[0]);
}
