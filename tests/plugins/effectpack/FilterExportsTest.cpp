// The filter library's exports as the host drives them: keys, handles,
// the stored-block path (every filter run without a window), the batch
// path, the settings store and the refusals.
#include <gtest/gtest.h>

#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "plugins/effectpack/FilterProcess.h"
#include "plugins/PluginProtocol.h"
#include "plugins/effectpack/NoiseFilterProcess.h"
#include "tests/plugins/effectpack/FilterTestSupport.h"

namespace {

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

// Keys are whole and compared without ASCII case; the filters this library
// does not carry yet answer as unknown keys do.
TEST_F(FilterExports, NamesByKey)
{
    struct Case {
        const char* key;
        const char* name;
    } cases[] = {
        {"blur", "ぼかし"},       {"BLUR", "ぼかし"},  {"Blur", "ぼかし"},   {"sharp", "シャープ"},
        {"noise", "ノイズ"},      {"chan_swap", "チャンネル入れ替え"},       {"CHAN_SWAP", "チャンネル入れ替え"},
        {"blur ", nullptr},       {"blu", nullptr},    {"blurs", nullptr},   {"", nullptr},
        {nullptr, nullptr},       {"scroll", nullptr}, {"mosaic", nullptr},  {"pal_make", nullptr},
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
    for (const char* key : {"blur", "sharp", "noise", "chan_swap"}) {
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
    for (const char* key : {"blur", "sharp", "noise", "chan_swap"}) {
        int32_t cancelled = 0;
        PluginHandle h = FilterPluginPrepare(key, 8, 6, 1, -1, nullptr, nullptr, &cancelled, nullptr);
        Image out(8, 6), in(8, 6, TQColor64{100, 200, 300, 65280});
        int32_t asNew = 0, index = 0;
        const int32_t over[4] = {-100, -100, 100, 100};
        int32_t rect[4] = {0, 0, -1, -1};
        EXPECT_TRUE(FilterPluginExecute(key, h, out.px.data(), rect, in.px.data(), over, nullptr, &asNew, &index));
        EXPECT_EQ(0, rect[0]);
        EXPECT_EQ(8, rect[2]);
        EXPECT_EQ(6, rect[3]);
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
