// The effectpack DLL as the host meets it: loaded by its full path, its
// eight exports found by their plain names, every filter run from a stored
// block through a fake host against the kernels linked into this test, and
// a dialog of the DLL's own resources worked on the display.
#include <gtest/gtest.h>

#include <string>

#include "FilterDialogTestSupportWin32.h"
#include "plugins/effectpack/FilterKernels.h"
#include "resources/effectpack/effectpack.h"
#include "tests/plugins/effectpack/FilterTestSupport.h"

using namespace filterwin32test;
using effectpack::FilterRect;
using filtertest::Image;

namespace {

const char* const kExportNames[] = {
    "PluginGetName",       "FilterPluginBatchPrepare", "FilterPluginBatchDispose", "FilterPluginPrepare",
    "FilterPluginDialog",  "FilterPluginExecute",      "FilterPluginAdjustLocate", "FilterPluginDispose",
};

std::string DllPath()
{
    std::string path = TQ_EFFECTPACK_DLL;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    if (!path.empty() && path[0] == '\\') path = "Z:" + path;
    return path;
}

// The DLL's exports, and the run the apply callback does with them.
struct Dll {
    HMODULE module = nullptr;
    PluginGetNameProc getName = nullptr;
    FilterPluginPrepareProc prepare = nullptr;
    FilterPluginDialogProc dialog = nullptr;
    FilterPluginExecuteProc execute = nullptr;
    FilterPluginDisposeProc dispose = nullptr;
};
Dll dll;

struct Layer {
    const char* key = nullptr;
    PluginHandle handle = nullptr;
    Image source, output;
    FilterRect bounds = {0, 0, 0, 0};
    int32_t rect[4] = {0, 0, -1, -1};
    int32_t asNew = 0;
};
Layer layer;

void ExecuteThroughDll()
{
    layer.output = Image(layer.source.width, layer.source.height);
    const int32_t b[4] = {layer.bounds.left, layer.bounds.top, layer.bounds.right, layer.bounds.bottom};
    int32_t index = 0;
    layer.asNew = 0;
    layer.rect[0] = layer.rect[1] = 0;
    layer.rect[2] = layer.rect[3] = -1;
    dll.execute(layer.key, layer.handle, layer.output.px.data(), layer.rect, layer.source.px.data(), b, nullptr,
                &layer.asNew, &index);
}

template <typename T>
T Bind(HMODULE module, const char* name)
{
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

class FilterDll : public ::testing::Test {
protected:
    void SetUp() override
    {
        dll.module = LoadLibraryExA(DllPath().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        ASSERT_NE(nullptr, dll.module) << DllPath();
        dll.getName = Bind<PluginGetNameProc>(dll.module, "PluginGetName");
        dll.prepare = Bind<FilterPluginPrepareProc>(dll.module, "FilterPluginPrepare");
        dll.dialog = Bind<FilterPluginDialogProc>(dll.module, "FilterPluginDialog");
        dll.execute = Bind<FilterPluginExecuteProc>(dll.module, "FilterPluginExecute");
        dll.dispose = Bind<FilterPluginDisposeProc>(dll.module, "FilterPluginDispose");
        DeleteSettings("blur");
        layer = Layer();
        layer.source = Image(40, 30);
        layer.bounds = FilterRect{5, 4, 33, 25};
        std::mt19937 random(3);
        Image noise(40, 30);
        filtertest::Randomize(noise, random);
        for (int32_t y = layer.bounds.top; y < layer.bounds.bottom; ++y)
            for (int32_t x = layer.bounds.left; x < layer.bounds.right; ++x) layer.source.at(x, y) = noise.at(x, y);
    }
    void TearDown() override
    {
        DeleteSettings("blur");
        if (dll.module) FreeLibrary(dll.module);
        dll = Dll();
    }

    int32_t RunStored(const char* key, std::vector<int32_t> values)
    {
        std::vector<uint8_t> block;
        for (int32_t v : values) {
            for (int32_t k = 0; k < 4; ++k) block.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
        }
        int32_t cancelled = 0;
        layer.key = key;
        layer.handle = dll.prepare(key, 40, 30, 1, static_cast<int32_t>(block.size()), block.data(), host.owner,
                                   &cancelled, nullptr);
        EXPECT_NE(nullptr, layer.handle) << key;
        host.run = &ExecuteThroughDll;
        const int32_t r = dll.dialog(key, layer.handle, &RecordingHost::Apply, &RecordingHost::Record);
        EXPECT_TRUE(dll.dispose(key, layer.handle));
        return r;
    }

    RecordingHost host;
};

} // namespace

TEST_F(FilterDll, ExportsByPlainName)
{
    for (const char* name : kExportNames) {
        EXPECT_NE(nullptr, reinterpret_cast<void*>(GetProcAddress(dll.module, name))) << name;
    }
    EXPECT_EQ(nullptr, reinterpret_cast<void*>(GetProcAddress(dll.module, "FilterPluginExecute2")));
    EXPECT_EQ(nullptr, reinterpret_cast<void*>(GetProcAddress(dll.module, "PluginGetUtility")));
    ASSERT_NE(nullptr, dll.getName("Noise"));
    EXPECT_STREQ("ノイズ", dll.getName("Noise"));
    EXPECT_EQ(nullptr, dll.getName("noise "));
}

// Every filter from a stored block, without a window: the DLL's result is
// the kernels' (noise seeded by the tick count: checked for its copy of
// the transparent pixels and its rectangle only).
TEST_F(FilterDll, StoredBlocksRunEveryFilter)
{
    const FilterRect& s = layer.bounds;
    EXPECT_EQ(1, RunStored("blur", {4, 0}));
    Image expected(40, 30);
    FilterRect o = effectpack::GrowFilterRect(s, 4, 40, 30);
    ASSERT_TRUE(effectpack::BoxBlur(expected.px.data(), layer.source.px.data(), 40, 30, s, o, 4, 0, nullptr));
    EXPECT_EQ(0, memcmp(expected.px.data(), layer.output.px.data(), expected.px.size() * sizeof(TQColor64)));
    EXPECT_EQ(o.left, layer.rect[0]);

    EXPECT_EQ(1, RunStored("sharp", {9}));
    expected = Image(40, 30);
    o = effectpack::GrowFilterRect(s, 9, 40, 30);
    ASSERT_TRUE(effectpack::ConvolveKernel3x3(expected.px.data(), 40, 30, o.left, o.top, layer.source.px.data(), 40,
                                              30, effectpack::MakeSharpenKernel(9), o.Width(), o.Height(), &s));
    EXPECT_EQ(0, memcmp(expected.px.data(), layer.output.px.data(), expected.px.size() * sizeof(TQColor64)));

    EXPECT_EQ(1, RunStored("chan_swap", {1, 2, 0, 5, 1}));
    expected = Image(40, 30);
    const int32_t sel[4] = {1, 2, 0, 5};
    effectpack::SwapChannels(expected.px.data(), layer.source.px.data(), 40, s, sel);
    EXPECT_EQ(0, memcmp(expected.px.data(), layer.output.px.data(), expected.px.size() * sizeof(TQColor64)));

    EXPECT_EQ(1, RunStored("noise", {400, 1}));
    EXPECT_EQ(s.right, layer.rect[2]);
    for (int32_t y = s.top; y < s.bottom; ++y) {
        for (int32_t x = s.left; x < s.right; ++x) {
            if (layer.source.at(x, y).a != 0) continue;
            EXPECT_TRUE(filtertest::Same(layer.source.at(x, y), layer.output.at(x, y)));
        }
    }
    EXPECT_EQ(4, host.applies);
    // A block of another size runs nothing.
    EXPECT_EQ(0, RunStored("sharp", {9, 1}));
    EXPECT_EQ(4, host.applies);
}

// The DLL's own dialog (its resources, its framework copy): accepted, it
// runs the filter through the DLL's Execute and stores the settings.
TEST_F(FilterDll, DialogFromTheDllsResources)
{
    int32_t cancelled = 0;
    layer.key = "blur";
    layer.handle = dll.prepare("blur", 40, 30, 1, -1, nullptr, host.owner, &cancelled, nullptr);
    ASSERT_NE(nullptr, layer.handle);
    host.run = &ExecuteThroughDll;
    DialogDriver driver(L"ぼかし", {
                                       [&](HWND page) {
                                           SetDlgItemTextA(page, IDC_FILTER_STRENGTH_EDIT, "3");
                                           Click(page, IDOK);
                                           return true;
                                       },
                                   });
    EXPECT_EQ(1, dll.dialog("blur", layer.handle, &RecordingHost::Apply, &RecordingHost::Record));
    EXPECT_TRUE(driver.Finished());
    EXPECT_TRUE(dll.dispose("blur", layer.handle));
    EXPECT_EQ(1, host.applies);
    EXPECT_EQ(3, ReadSetting("blur", "Coefficient"));
    EXPECT_EQ(layer.bounds.left - 3, layer.rect[0]);
}

// Scroll, mosaic and palette making from stored blocks through the DLL: the
// same pixels as the kernels linked into the test; a refused block (a
// mosaic cell of 0) runs nothing; the palette asks for a new layer.
TEST_F(FilterDll, StoredBlocksOfTheImageBoundFilters)
{
    const FilterRect& s = layer.bounds;
    EXPECT_EQ(1, RunStored("scroll", {45, -7, 1}));  // 45 on a 40-wide layer: 5
    Image expected(40, 30);
    FilterRect o = effectpack::ScrollFilterRect(s, 5, -7, 40, 30);
    effectpack::ScrollPixels(expected.px.data(), layer.source.px.data(), 40, 30, s, o, 5, -7);
    EXPECT_EQ(0, memcmp(expected.px.data(), layer.output.px.data(), expected.px.size() * sizeof(TQColor64)));
    EXPECT_EQ(o.left, layer.rect[0]);
    EXPECT_EQ(o.top, layer.rect[1]);

    EXPECT_EQ(1, RunStored("mosaic", {6, 4}));
    expected = Image(40, 30);
    ASSERT_TRUE(effectpack::MosaicCells(expected.px.data(), layer.source.px.data(), 40, s, 6, 4, nullptr));
    EXPECT_EQ(0, memcmp(expected.px.data(), layer.output.px.data(), expected.px.size() * sizeof(TQColor64)));

    EXPECT_EQ(1, RunStored("pal_make", {4}));
    EXPECT_EQ(40, layer.rect[2]);
    EXPECT_EQ(3, layer.rect[3]);
    EXPECT_EQ(65280, layer.output.at(20, 2).a);
    EXPECT_EQ(0, layer.output.at(20, 3).a);
    EXPECT_EQ(1, layer.asNew);
    EXPECT_EQ(3, host.applies);

    EXPECT_EQ(0, RunStored("mosaic", {0, 4}));
    EXPECT_EQ(0, RunStored("pal_make", {300}));
    EXPECT_EQ(3, host.applies);
}
