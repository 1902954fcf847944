// The filter library's exports as the host drives them: keys, handles,
// the stored-block path (every filter run without a window), the batch
// path, the settings store and the refusals.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "plugins/effectpack/FilterProcess.h"
#include "plugins/PluginProtocol.h"
#include "plugins/effectpack/NoiseFilterProcess.h"
#include "plugins/effectpack/PaletteMakeFilterProcess.h"
#include "plugins/effectpack/ScrollFilterProcess.h"
#include "tests/plugins/effectpack/FilterTestSupport.h"

namespace {

const char* const kAllKeys[] = {"blur", "sharp", "noise", "scroll", "mosaic", "chan_swap", "pal_make"};

using effectpack::FilterProcess;
using effectpack::FilterRect;
using filtertest::Image;

// A settings store in memory, keyed "operation|name"; values read are
// corrected by their rules, as the registry's are.
class MemoryStore : public effectpack::FilterSettingsStore {
public:
    void Read(const char* operation, const PluginSettingRule* rules, int32_t* out, int32_t count) override
    {
        for (int32_t i = 0; i < count; ++i) {
            auto it = values.find(std::string(operation) + "|" + rules[i].name);
            if (it != values.end()) out[i] = CorrectPluginSetting(rules[i], it->second);
        }
    }
    void Write(const char* operation, const PluginSettingRule* rules, const int32_t* in, int32_t count) override
    {
        for (int32_t i = 0; i < count; ++i) values[std::string(operation) + "|" + rules[i].name] = in[i];
        ++writes;
    }
    std::map<std::string, int32_t> values;
    int32_t writes = 0;
};

// What the fake host's apply callback runs on: the image of the layer, and
// the job and key it filters with.
struct FakeHost {
    const char* key = nullptr;
    PluginHandle handle = nullptr;
    Image source;
    FilterRect sourceRect = {0, 0, 0, 0};
    Image output;
    int32_t outputRect[4] = {0, 0, -1, -1};
    int32_t applies = 0;
    bool executeResult = false;
    bool answer = true;  // what the callback reports besides a failed Execute
    std::vector<std::vector<uint8_t>> records;
};
FakeHost host;

PluginBool TQ_PLUGIN_CALL Apply()
{
    ++host.applies;
    host.output = Image(host.source.width, host.source.height);
    host.outputRect[0] = 0;
    host.outputRect[1] = 0;
    host.outputRect[2] = -1;
    host.outputRect[3] = -1;
    const int32_t bounds[4] = {host.sourceRect.left, host.sourceRect.top, host.sourceRect.right,
                               host.sourceRect.bottom};
    int32_t asNew = 0, index = 0;
    host.executeResult = FilterPluginExecute(host.key, host.handle, host.output.px.data(), host.outputRect,
                                             host.source.px.data(), bounds, nullptr, &asNew, &index) != 0;
    return host.executeResult && host.answer ? 1 : 0;
}

PluginBool TQ_PLUGIN_UTILITY_CALL Record(int32_t length, const void* data)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    host.records.push_back(std::vector<uint8_t>(p, p + length));
    return 1;
}

// The dialog of the tests: answers with `dialogAnswer` after pressing
// through the shared commands with `dialogValues` (as the real dialogs do).
int32_t dialogCalls = 0;
int32_t dialogAnswer = effectpack::kDialogResultAccept;
std::vector<int32_t> dialogValues;
int32_t ScriptedDialog(FilterProcess* job)
{
    ++dialogCalls;
    if (dialogAnswer != effectpack::kDialogResultAccept) return dialogAnswer;
    effectpack::FilterDialogCommands commands(job);
    return commands.Press(true, dialogValues.data());
}

uint32_t FixedSeed()
{
    return 4242;
}

std::vector<uint8_t> Block(std::initializer_list<int32_t> values)
{
    std::vector<uint8_t> b;
    for (int32_t v : values) {
        const uint32_t u = static_cast<uint32_t>(v);
        for (int32_t k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(u >> (8 * k)));
    }
    return b;
}

class FilterExports : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = FakeHost();
        host.source = Image(32, 24);
        host.sourceRect = FilterRect{6, 5, 20, 16};
        host.source.Fill(host.sourceRect, TQColor64{50000, 20000, 9000, 65280});
        host.source.at(10, 10) = TQColor64{1000, 60000, 30000, 40000};
        dialogCalls = 0;
        dialogAnswer = effectpack::kDialogResultAccept;
        dialogValues.clear();
        effectpack::SetFilterSettingsStore(&store);
        effectpack::SetFilterDialogRunner(&ScriptedDialog);
        effectpack::SetNoiseSeedSource(&FixedSeed);
    }
    void TearDown() override
    {
        effectpack::SetFilterSettingsStore(nullptr);
        effectpack::SetFilterDialogRunner(nullptr);
        effectpack::SetNoiseSeedSource(nullptr);
    }

    // Prepare, Dialog and Dispose of one run; answers Dialog's result.
    int32_t Run(const char* key, int32_t size, const void* block, PluginHandle batch = nullptr)
    {
        int32_t cancelled = 0;
        host.key = key;
        host.handle = FilterPluginPrepare(key, host.source.width, host.source.height, 3, size, block, nullptr,
                                          &cancelled, batch);
        EXPECT_NE(nullptr, host.handle);
        EXPECT_EQ(0, cancelled);
        const int32_t r = FilterPluginDialog(key, host.handle, &Apply, &Record);
        EXPECT_TRUE(FilterPluginDispose(key, host.handle));
        return r;
    }

    MemoryStore store;
};

} // namespace

// Keys are whole and compared without ASCII case.
TEST_F(FilterExports, NamesByKey)
{
    struct Case {
        const char* key;
        const char* name;
    } cases[] = {
        {"blur", "ぼかし"},       {"BLUR", "ぼかし"},  {"Blur", "ぼかし"},   {"sharp", "シャープ"},
        {"noise", "ノイズ"},      {"chan_swap", "チャンネル入れ替え"},       {"CHAN_SWAP", "チャンネル入れ替え"},
        {"blur ", nullptr},       {"blu", nullptr},    {"blurs", nullptr},   {"", nullptr},
        {nullptr, nullptr},       {"scroll", "スクロール"}, {"Mosaic", "モザイク"}, {"PAL_MAKE", "パレット作成"},
        {"pal_make ", nullptr},   {"scrol", nullptr},
    };
    for (const Case& c : cases) {
        const char* name = PluginGetName(c.key);
        if (!c.name) {
            EXPECT_EQ(nullptr, name) << (c.key ? c.key : "(null)");
        } else {
            ASSERT_NE(nullptr, name) << c.key;
            EXPECT_STREQ(c.name, name) << c.key;
        }
    }
    EXPECT_EQ(0, effectpack::FindOperationKey("blur"));
    EXPECT_EQ(3, effectpack::FindOperationKey("Scroll"));
    EXPECT_EQ(6, effectpack::FindOperationKey("pal_make"));
}

// Failure values for bad keys, null handles and handles the library never
// made or already disposed.
TEST_F(FilterExports, BadKeysAndHandles)
{
    int32_t cancelled = 0;
    EXPECT_EQ(nullptr, FilterPluginPrepare("nope", 10, 10, 1, -1, nullptr, nullptr, &cancelled, nullptr));
    EXPECT_EQ(nullptr, FilterPluginBatchPrepare("nope", nullptr, &cancelled));
    EXPECT_EQ(0, cancelled);
    EXPECT_FALSE(FilterPluginBatchDispose("nope", nullptr));
    EXPECT_TRUE(FilterPluginBatchDispose("blur", nullptr));
    EXPECT_FALSE(FilterPluginDispose("blur", nullptr));
    EXPECT_EQ(0, FilterPluginDialog("blur", nullptr, &Apply, &Record));
    double x = 1, y = 2;
    EXPECT_FALSE(FilterPluginAdjustLocate("blur", nullptr, &x, &y));

    PluginHandle h = FilterPluginPrepare("blur", 10, 10, 1, -1, nullptr, nullptr, &cancelled, nullptr);
    ASSERT_NE(nullptr, h);
    EXPECT_FALSE(FilterPluginDispose("nope", h));  // a bad key deletes nothing
    EXPECT_FALSE(FilterPluginAdjustLocate("blur", h, &x, &y));
    EXPECT_EQ(1.0, x);
    // The key does not pick the class: a blur handle under "noise" runs as blur.
    EXPECT_TRUE(FilterPluginDispose("noise", h));
    // Disposed: the handle is no longer the library's.
    EXPECT_FALSE(FilterPluginDispose("blur", h));
    EXPECT_EQ(0, FilterPluginDialog("blur", h, &Apply, &Record));
    int stranger = 0;
    EXPECT_FALSE(FilterPluginDispose("blur", &stranger));
    int32_t rect[4];
    EXPECT_FALSE(FilterPluginExecute("blur", &stranger, nullptr, rect, nullptr, nullptr, nullptr, nullptr, nullptr));
}

// The stored-block path runs every filter at once, without a dialog, with
// the block's values: the result is the kernel's on the layer.
TEST_F(FilterExports, StoredBlockRunsEveryFilterWithoutAWindow)
{
    struct Case {
        const char* key;
        std::vector<uint8_t> block;
    } cases[] = {
        {"blur", Block({3, 2})},
        {"sharp", Block({12})},
        {"noise", Block({150, 1})},
        {"chan_swap", Block({2, 1, 0, 5, 0})},
    };
    for (const Case& c : cases) {
        host.applies = 0;
        EXPECT_EQ(1, Run(c.key, static_cast<int32_t>(c.block.size()), c.block.data())) << c.key;
        EXPECT_EQ(0, dialogCalls) << c.key;
        EXPECT_EQ(1, host.applies) << c.key;
        EXPECT_TRUE(host.executeResult) << c.key;
        EXPECT_TRUE(host.records.empty()) << c.key;

        // The same work straight through the kernels.
        Image expected(32, 24);
        const FilterRect& s = host.sourceRect;
        FilterRect o = s;
        if (strcmp(c.key, "blur") == 0) {
            o = effectpack::GrowFilterRect(s, 3, 32, 24);
            ASSERT_TRUE(effectpack::BoxBlur(expected.px.data(), host.source.px.data(), 32, 24, s, o, 3, 2, nullptr));
        } else if (strcmp(c.key, "sharp") == 0) {
            o = effectpack::GrowFilterRect(s, 12, 32, 24);
            ASSERT_TRUE(effectpack::ConvolveKernel3x3(expected.px.data(), 32, 24, o.left, o.top,
                                                      host.source.px.data(), 32, 24,
                                                      effectpack::MakeSharpenKernel(12), o.Width(), o.Height(), &s));
        } else if (strcmp(c.key, "noise") == 0) {
            effectpack::CopyFilterRect(expected.px.data(), host.source.px.data(), 32, s);
            effectpack::AddNoise(expected.px.data(), 32, s, 150, true, FixedSeed());
        } else {
            const int32_t sel[4] = {2, 1, 0, 5};
            effectpack::SwapChannels(expected.px.data(), host.source.px.data(), 32, s, sel);
        }
        EXPECT_EQ(o.left, host.outputRect[0]) << c.key;
        EXPECT_EQ(o.top, host.outputRect[1]) << c.key;
        EXPECT_EQ(o.right, host.outputRect[2]) << c.key;
        EXPECT_EQ(o.bottom, host.outputRect[3]) << c.key;
        for (size_t i = 0; i < expected.px.size(); ++i) {
            ASSERT_TRUE(filtertest::Same(expected.px[i], host.output.px[i])) << c.key << " pixel " << i;
        }
    }
}

// A block of another size than the filter's gives 0 and runs nothing.
TEST_F(FilterExports, BlockOfTheWrongSizeIsRefused)
{
    const std::vector<uint8_t> eight = Block({3, 1});
    struct Case {
        const char* key;
        int32_t size;
        const void* block;
    } cases[] = {
        {"sharp", 8, eight.data()}, {"blur", 4, eight.data()},   {"blur", 0, eight.data()},
        {"noise", 7, eight.data()}, {"chan_swap", 8, eight.data()}, {"blur", 8, nullptr},
    };
    for (const Case& c : cases) {
        host.applies = 0;
        EXPECT_EQ(0, Run(c.key, c.size, c.block)) << c.key << " " << c.size;
        EXPECT_EQ(0, host.applies);
        EXPECT_EQ(0, dialogCalls);
    }
    // The sharpen's own 4 bytes run at once.
    EXPECT_EQ(1, Run("sharp", 4, eight.data()));
    EXPECT_EQ(1, host.applies);
}

// Values of a stored block are checked as the registry's are: one outside
// its range becomes the filter's default before a kernel or a count is
// made from it.
TEST_F(FilterExports, StoredValuesOutsideTheirRangesBecomeDefaults)
{
    struct Case {
        int32_t operation;
        std::vector<int32_t> block;
        std::vector<int32_t> taken;
    } cases[] = {
        {effectpack::kFilterBlur, {1000000, 2}, {1, 2}},
        {effectpack::kFilterBlur, {-5, 7}, {1, 1}},
        {effectpack::kFilterSharpen, {21}, {1}},
        {effectpack::kFilterNoise, {0, 9}, {100, 1}},
        {effectpack::kFilterNoise, {401, 0}, {100, 0}},
        {effectpack::kFilterChannelSwap, {6, -1, 5, 4, 2}, {0, 1, 5, 4, 1}},
    };
    for (const Case& c : cases) {
        FilterProcess* job = effectpack::GetFilterOperation(c.operation)->create();
        std::vector<uint8_t> bytes;
        for (int32_t v : c.block) {
            const std::vector<uint8_t> one = Block({v});
            bytes.insert(bytes.end(), one.begin(), one.end());
        }
        ASSERT_TRUE(job->TakeParameterBlock(bytes.data(), static_cast<int32_t>(bytes.size())));
        for (size_t i = 0; i < c.taken.size(); ++i) EXPECT_EQ(c.taken[i], job->GetSetting(int32_t(i))) << i;
        delete job;
    }
    // A blur block with an absurd radius runs with radius 1.
    const std::vector<uint8_t> huge = Block({0x7FFFFFFF, 1});
    EXPECT_EQ(1, Run("blur", 8, huge.data()));
    EXPECT_EQ(host.sourceRect.left - 1, host.outputRect[0]);
}

// An empty layer (no source rectangle) is nothing to do: true, the output
// rectangle left as preset.
TEST_F(FilterExports, EmptyLayer)
{
    for (const char* key : kAllKeys) {
        int32_t cancelled = 0;
        PluginHandle h = FilterPluginPrepare(key, 8, 8, 1, -1, nullptr, nullptr, &cancelled, nullptr);
        Image out(8, 8), in(8, 8);
        int32_t rect[4] = {0, 0, -1, -1};
        int32_t asNew = 0, index = 5;
        EXPECT_TRUE(FilterPluginExecute(key, h, out.px.data(), rect, in.px.data(), nullptr, nullptr, &asNew, &index));
        EXPECT_EQ(-1, rect[2]);
        EXPECT_EQ(0, asNew);
        EXPECT_EQ(5, index);
        // Unusable figures are refused rather than indexed.
        PluginHandle bad = FilterPluginPrepare(key, 0, 8, 1, -1, nullptr, nullptr, &cancelled, nullptr);
        const int32_t bounds[4] = {0, 0, 4, 4};
        EXPECT_FALSE(FilterPluginExecute(key, bad, out.px.data(), rect, in.px.data(), bounds, nullptr, &asNew, &index));
        FilterPluginDispose(key, bad);
        FilterPluginDispose(key, h);
    }
}

// A source rectangle reaching outside the image (or reversed) is limited
// to it: nothing is read or written outside the buffers.
TEST_F(FilterExports, SourceRectangleIsLimitedToTheImage)
{
    for (const char* key : kAllKeys) {
        int32_t cancelled = 0;
        PluginHandle h = FilterPluginPrepare(key, 8, 6, 1, -1, nullptr, nullptr, &cancelled, nullptr);
        // The filters with settings a new job cannot run with get usable ones.
        FilterProcess* job = static_cast<FilterProcess*>(h);
        if (job->GetOperationIndex() == effectpack::kFilterMosaic) {
            job->SetSetting(0, 3);
            job->SetSetting(1, 2);
        }
        if (job->GetOperationIndex() == effectpack::kFilterScroll) job->SetSetting(0, -3);
        Image out(8, 6), in(8, 6, TQColor64{100, 200, 300, 65280});
        int32_t asNew = 0, index = 0;
        const int32_t over[4] = {-100, -100, 100, 100};
        int32_t rect[4] = {0, 0, -1, -1};
        EXPECT_TRUE(FilterPluginExecute(key, h, out.px.data(), rect, in.px.data(), over, nullptr, &asNew, &index));
        EXPECT_EQ(0, rect[0]);
        EXPECT_EQ(8, rect[2]);
        // The palette's strip: an eighth of the height.
        EXPECT_EQ(strcmp(key, "pal_make") == 0 ? 0 : 6, rect[3]) << key;
        const int32_t reversed[4] = {6, 5, -40, -40};
        EXPECT_TRUE(
            FilterPluginExecute(key, h, out.px.data(), rect, in.px.data(), reversed, nullptr, &asNew, &index));
        FilterPluginDispose(key, h);
    }
}

// The interactive path: the settings come from the store (out-of-range ones
// replaced), the dialog runs, and an accepted dialog writes them back and
// records the block; a cancelled one writes nothing.
TEST_F(FilterExports, InteractiveDialogReadsAndWritesTheStore)
{
    const std::string blur = "blur";
    store.values[blur + "|Coefficient"] = 55;  // out of range: becomes 1
    store.values[blur + "|BoundaryType"] = 2;

    dialogAnswer = effectpack::kDialogResultCancel;
    int32_t cancelled = 0;
    host.key = "blur";
    host.handle = FilterPluginPrepare("blur", 32, 24, 1, -1, nullptr, nullptr, &cancelled, nullptr);
    EXPECT_EQ(-1, FilterPluginDialog("blur", host.handle, &Apply, &Record));
    FilterProcess* job = static_cast<FilterProcess*>(host.handle);
    EXPECT_EQ(1, job->GetSetting(0));
    EXPECT_EQ(2, job->GetSetting(1));
    EXPECT_EQ(0, store.writes);
    FilterPluginDispose("blur", host.handle);

    dialogAnswer = effectpack::kDialogResultAccept;
    dialogValues = {4, 0};
    EXPECT_EQ(1, Run("blur", -1, nullptr));
    EXPECT_EQ(2, dialogCalls);
    EXPECT_EQ(1, host.applies);
    EXPECT_EQ(4, store.values[blur + "|Coefficient"]);
    EXPECT_EQ(0, store.values[blur + "|BoundaryType"]);
    ASSERT_EQ(1u, host.records.size());
    EXPECT_EQ(Block({4, 0}), host.records[0]);
}

// An apply that fails inside the dialog ends the step with 0, so that the
// host shows the apply's error; it is no cancel, and nothing is stored.
TEST_F(FilterExports, FailedApplyIsNoCancel)
{
    host.answer = false;
    dialogValues = {5};
    EXPECT_EQ(0, Run("sharp", -1, nullptr));
    EXPECT_EQ(1, host.applies);
    EXPECT_EQ(0, store.writes);
    EXPECT_TRUE(host.records.empty());
    // The stored-block path too.
    const std::vector<uint8_t> block = Block({5});
    EXPECT_EQ(0, Run("sharp", 4, block.data()));
}

// Batch: the set-up shows the dialog without an apply callback and writes
// nothing; each document's job runs at once with its settings, ahead of a
// stored size; a cancelled set-up makes no handle and raises the flag.
TEST_F(FilterExports, BatchSetUpAndRuns)
{
    int32_t cancelled = 0;
    dialogAnswer = effectpack::kDialogResultCancel;
    EXPECT_EQ(nullptr, FilterPluginBatchPrepare("noise", nullptr, &cancelled));
    EXPECT_EQ(1, cancelled);

    cancelled = 0;
    dialogAnswer = effectpack::kDialogResultAccept;
    dialogValues = {250, 0};
    PluginHandle batch = FilterPluginBatchPrepare("noise", nullptr, &cancelled);
    ASSERT_NE(nullptr, batch);
    EXPECT_EQ(0, cancelled);
    EXPECT_EQ(0, store.writes);
    dialogCalls = 0;

    EXPECT_EQ(1, Run("noise", -1, nullptr, batch));
    const std::vector<uint8_t> other = Block({1, 1});
    EXPECT_EQ(1, Run("noise", 8, other.data(), batch));  // the batch's settings win
    EXPECT_EQ(0, dialogCalls);
    EXPECT_EQ(2, host.applies);
    Image expected(32, 24);
    effectpack::CopyFilterRect(expected.px.data(), host.source.px.data(), 32, host.sourceRect);
    effectpack::AddNoise(expected.px.data(), 32, host.sourceRect, 250, false, FixedSeed());
    for (size_t i = 0; i < expected.px.size(); ++i) ASSERT_TRUE(filtertest::Same(expected.px[i], host.output.px[i]));

    // A batch job of another filter is refused, not read as this one's.
    EXPECT_EQ(0, Run("blur", -1, nullptr, batch));
    EXPECT_TRUE(FilterPluginBatchDispose("noise", batch));
    // A disposed batch handle is taken for none: the job asks the user.
    dialogValues = {3, 1};
    EXPECT_EQ(1, Run("blur", -1, nullptr, batch));
    EXPECT_EQ(1, dialogCalls);
}

// The stored-block path of scroll, mosaic and palette making: each runs at
// once with the block's values, and the result is its kernel's. A shift
// larger than the image is the shift modulo the image; a cell larger
// than the image covers the whole content.
TEST_F(FilterExports, StoredBlocksOfTheImageBoundFilters)
{
    struct Case {
        const char* key;
        std::vector<int32_t> values;
        int32_t dx, dy;  // scroll: the reduced shift
    } cases[] = {
        {"scroll", {5, -3, 0}, 5, -3},      {"scroll", {32 * 4 + 7, -24 * 2 - 1, 1}, 7, -1},
        {"scroll", {32, 24, 0}, 0, 0},      {"scroll", {INT32_MIN, INT32_MAX, 0}, INT32_MIN % 32, INT32_MAX % 24},
        {"mosaic", {4, 3}, 0, 0},           {"mosaic", {5000, 5000}, 0, 0},
        {"pal_make", {3}, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block;
        for (int32_t v : c.values) {
            const std::vector<uint8_t> one = Block({v});
            block.insert(block.end(), one.begin(), one.end());
        }
        host.applies = 0;
        ASSERT_EQ(1, Run(c.key, int32_t(block.size()), block.data())) << c.key;
        EXPECT_EQ(1, host.applies);
        ASSERT_TRUE(host.executeResult) << c.key;
        Image expected(32, 24);
        const FilterRect& s = host.sourceRect;
        FilterRect o = s;
        if (strcmp(c.key, "scroll") == 0) {
            o = effectpack::ScrollFilterRect(s, c.dx, c.dy, 32, 24);
            effectpack::ScrollPixels(expected.px.data(), host.source.px.data(), 32, 24, s, o, c.dx, c.dy);
        } else if (strcmp(c.key, "mosaic") == 0) {
            ASSERT_TRUE(effectpack::MosaicCells(expected.px.data(), host.source.px.data(), 32, s, c.values[0],
                                                c.values[1], nullptr));
        } else {
            o = FilterRect{0, 0, 32, 3};
        }
        EXPECT_EQ(o.left, host.outputRect[0]) << c.key;
        EXPECT_EQ(o.top, host.outputRect[1]) << c.key;
        EXPECT_EQ(o.right, host.outputRect[2]) << c.key;
        EXPECT_EQ(o.bottom, host.outputRect[3]) << c.key;
        if (strcmp(c.key, "pal_make") == 0) continue;  // its strip: FilterPaletteMakeTest
        for (size_t i = 0; i < expected.px.size(); ++i) {
            ASSERT_TRUE(filtertest::Same(expected.px[i], host.output.px[i])) << c.key << " pixel " << i;
        }
    }
    // The content of the layer over the mosaic's single cell: one colour.
    const std::vector<uint8_t> whole = Block({5000, 5000});
    ASSERT_EQ(1, Run("mosaic", 8, whole.data()));
    const FilterRect& s = host.sourceRect;
    EXPECT_TRUE(filtertest::Same(host.output.at(s.left, s.top), host.output.at(s.right - 1, s.bottom - 1)));
}

// Values a stored block hands back that the filter cannot run with are
// refused: Dialog answers 0 and nothing runs (a mosaic cell of 0 is never
// divided by, a palette size outside 1..256 never reaches the reduction).
// A scroll's path switch outside 0..1 is read as off, as the registry's.
TEST_F(FilterExports, StoredValuesTheFiltersRefuse)
{
    struct Case {
        const char* key;
        std::vector<uint8_t> block;
    } refused[] = {
        {"mosaic", Block({0, 4})},   {"mosaic", Block({4, 0})},      {"mosaic", Block({-3, 4})},
        {"mosaic", Block({4, INT32_MIN})}, {"pal_make", Block({0})}, {"pal_make", Block({257})},
        {"pal_make", Block({-16})},  {"pal_make", Block({INT32_MAX})},
    };
    for (const Case& c : refused) {
        host.applies = 0;
        EXPECT_EQ(0, Run(c.key, int32_t(c.block.size()), c.block.data())) << c.key;
        EXPECT_EQ(0, host.applies) << c.key;
    }
    for (const int32_t size : {1, 256}) {
        const std::vector<uint8_t> ok = Block({size});
        EXPECT_EQ(1, Run("pal_make", 4, ok.data())) << size;
    }
    FilterProcess* scroll = effectpack::CreateScrollFilterProcess();
    const std::vector<uint8_t> block = Block({70000, -70000, 7});
    ASSERT_TRUE(scroll->TakeParameterBlock(block.data(), 12));
    EXPECT_EQ(70000, scroll->GetSetting(0));
    EXPECT_EQ(-70000, scroll->GetSetting(1));
    EXPECT_EQ(0, scroll->GetSetting(2));
    delete scroll;
}

// The settings store's values are brought into the job's ranges, which
// follow its image (64 x 48 here): shifts and cells to the nearest end,
// the palette size and the path switch to their defaults.
TEST_F(FilterExports, StoredSettingsFollowTheImage)
{
    struct Case {
        const char* key;
        std::vector<std::pair<std::string, int32_t>> stored;
        std::vector<int32_t> taken;
    } cases[] = {
        {"scroll", {{"MoveX", 500}, {"MoveY", -500}, {"KeepPath", 3}}, {63, -47, 0}},
        {"scroll", {{"MoveX", -12}, {"MoveY", 47}, {"KeepPath", 1}}, {-12, 47, 1}},
        {"mosaic", {{"ParamX", 0}, {"ParamY", 9999}}, {1, 48}},
        {"mosaic", {{"ParamX", -7}, {"ParamY", 30}}, {1, 30}},
        {"pal_make", {{"PaletteSize", 300}}, {16}},
        {"pal_make", {{"PaletteSize", 0}}, {16}},
        {"pal_make", {{"PaletteSize", 200}}, {200}},
    };
    dialogAnswer = effectpack::kDialogResultCancel;
    for (const Case& c : cases) {
        store.values.clear();
        for (const auto& v : c.stored) store.values[std::string(c.key) + "|" + v.first] = v.second;
        int32_t cancelled = 0;
        PluginHandle h = FilterPluginPrepare(c.key, 64, 48, 1, -1, nullptr, nullptr, &cancelled, nullptr);
        ASSERT_NE(nullptr, h);
        EXPECT_EQ(-1, FilterPluginDialog(c.key, h, &Apply, &Record));
        const FilterProcess* job = static_cast<FilterProcess*>(h);
        for (size_t i = 0; i < c.taken.size(); ++i) EXPECT_EQ(c.taken[i], job->GetSetting(int32_t(i))) << c.key << i;
        FilterPluginDispose(c.key, h);
    }
}

// A batch over documents of several sizes: the set-up offers the ranges of
// the largest canvas (a shift of up to 5119, cells of up to 5120), and
// every document runs with those settings, a shift larger than it reduced
// modulo its size, a cell larger than it covering its content.
TEST_F(FilterExports, BatchOverDocumentsOfSeveralSizes)
{
    struct Step {
        const char* key;
        std::vector<int32_t> values;
    } steps[] = {
        {"scroll", {300, -250, 1}},
        {"mosaic", {40, 7}},
        {"pal_make", {6}},
    };
    const int32_t sizes[][2] = {{16, 12}, {300, 200}, {640, 48}, {1, 1}};
    for (const Step& step : steps) {
        int32_t cancelled = 0;
        dialogValues = step.values;
        PluginHandle batch = FilterPluginBatchPrepare(step.key, nullptr, &cancelled);
        ASSERT_NE(nullptr, batch) << step.key;
        FilterProcess* set = static_cast<FilterProcess*>(batch);
        EXPECT_EQ(5120, set->imageWidth);
        EXPECT_EQ(5120, set->imageHeight);
        for (size_t i = 0; i < step.values.size(); ++i) EXPECT_EQ(step.values[i], set->GetSetting(int32_t(i)));
        for (const auto& size : sizes) {
            const int32_t w = size[0], h = size[1];
            host.source = Image(w, h);
            std::mt19937 random(uint32_t(w * 1000 + h));
            filtertest::Randomize(host.source, random);
            host.sourceRect = FilterRect{w / 4, h / 3, w, h};
            host.applies = 0;
            ASSERT_EQ(1, Run(step.key, -1, nullptr, batch)) << step.key << " " << w << "x" << h;
            ASSERT_TRUE(host.executeResult);
            const FilterRect& s = host.sourceRect;
            Image expected(w, h);
            if (strcmp(step.key, "scroll") == 0) {
                const int32_t dx = 300 % w, dy = -250 % h;
                const FilterRect o = effectpack::ScrollFilterRect(s, dx, dy, w, h);
                effectpack::ScrollPixels(expected.px.data(), host.source.px.data(), w, h, s, o, dx, dy);
                EXPECT_EQ(o.left, host.outputRect[0]);
                EXPECT_EQ(o.bottom, host.outputRect[3]);
            } else if (strcmp(step.key, "mosaic") == 0) {
                ASSERT_TRUE(effectpack::MosaicCells(expected.px.data(), host.source.px.data(), w, s, 40, 7, nullptr));
            } else {
                EXPECT_EQ(w, host.outputRect[2]);
                EXPECT_EQ(std::min(h / 8, 64), host.outputRect[3]);
                continue;
            }
            for (size_t i = 0; i < expected.px.size(); ++i) {
                ASSERT_TRUE(filtertest::Same(expected.px[i], host.output.px[i]))
                    << step.key << " " << w << "x" << h << " pixel " << i;
            }
        }
        EXPECT_TRUE(FilterPluginBatchDispose(step.key, batch));
    }
    EXPECT_EQ(0, store.writes);
    // The batch dialog's ranges are the largest canvas's: a shift of the
    // whole canvas and a cell beyond it are refused there.
    int32_t cancelled = 0;
    dialogValues = {5120, 0, 0};
    EXPECT_EQ(nullptr, FilterPluginBatchPrepare("scroll", nullptr, &cancelled));
    dialogValues = {5121, 3};
    EXPECT_EQ(nullptr, FilterPluginBatchPrepare("mosaic", nullptr, &cancelled));
    dialogValues = {-5119, 5119, 0};
    PluginHandle widest = FilterPluginBatchPrepare("scroll", nullptr, &cancelled);
    EXPECT_NE(nullptr, widest);
    EXPECT_TRUE(FilterPluginBatchDispose("scroll", widest));
}
