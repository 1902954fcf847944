// The adjustpack DLL as the host meets it: loaded by its full path, every
// export found by its plain name, and whole runs of each process through
// the fake host with the DLL's own dialogs worked on the display.
#include <gtest/gtest.h>

#include <string>

#include "AdjustDialogTestSupportWin32.h"
#include "FakeImageHost.h"
#include "resources/adjustpack/adjustpack.h"

using namespace adjustwin32test;

namespace {

const char* const kExportNames[] = {
    "PluginGetName",           "ImagePluginIsSizeChange", "ImagePluginIsBatchEnable", "ImagePluginGetPhase",
    "ImagePluginBatchPrepare", "ImagePluginBatchDispose", "ImagePluginPrepare2",      "ImagePluginDialog",
    "ImagePluginPhase2",       "ImagePluginExecute4",     "ImagePluginAdjustScale",   "ImagePluginAdjustLocate2",
    "ImagePluginDispose",
};

std::string DllPath()
{
    std::string path = TQ_ADJUSTPACK_DLL;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    if (!path.empty() && path[0] == '\\') path = "Z:" + path;
    return path;
}

class AdjustDll : public ::testing::Test {
protected:
    void SetUp() override
    {
        module = LoadLibraryExA(DllPath().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        ASSERT_NE(nullptr, module) << DllPath();
        for (const char* key : {"gray", "mono", "nega"}) DeleteSettings(key);
    }
    void TearDown() override
    {
        if (module) FreeLibrary(module);
        for (const char* key : {"gray", "mono", "nega"}) DeleteSettings(key);
    }

    template <typename T>
    T Bind(const char* name)
    {
        return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }

    fakehost::ImagePluginExports Exports()
    {
        fakehost::ImagePluginExports e;
        e.prepare2 = Bind<decltype(e.prepare2)>("ImagePluginPrepare2");
        e.dialog = Bind<decltype(e.dialog)>("ImagePluginDialog");
        e.phase2 = Bind<decltype(e.phase2)>("ImagePluginPhase2");
        e.execute4 = Bind<decltype(e.execute4)>("ImagePluginExecute4");
        e.adjustLocate2 = Bind<decltype(e.adjustLocate2)>("ImagePluginAdjustLocate2");
        e.dispose = Bind<decltype(e.dispose)>("ImagePluginDispose");
        e.getPhase = Bind<decltype(e.getPhase)>("ImagePluginGetPhase");
        return e;
    }

    HMODULE module = nullptr;
};

TEST_F(AdjustDll, ExportsEveryEntryByItsPlainName)
{
    for (const char* name : kExportNames) EXPECT_NE(nullptr, GetProcAddress(module, name)) << name;
    auto getName = Bind<PluginGetNameProc>("PluginGetName");
    auto getPhase = Bind<ImagePluginGetPhaseProc>("ImagePluginGetPhase");
    ASSERT_NE(nullptr, getName);
    EXPECT_STREQ("グレースケール", getName("Gray"));
    EXPECT_EQ(nullptr, getName("gray "));
    EXPECT_EQ(2, getPhase("chan_merge"));
    EXPECT_EQ(0, getPhase("unknown"));
}

TEST_F(AdjustDll, EachProcessRunsThroughTheDllsDialog)
{
    const TQColor64 red = {65280, 0, 0, 65280};
    const TQColor64 blue = {0, 0, 65280, 65280};
    const struct {
        const char* key;
        const wchar_t* title;
        int32_t target;
        TQColor64 want;  // the top layer's first pixel afterwards
    } cases[] = {
        {"gray", L"グレースケール", 1, {32640, 32640, 32640, 65280}},
        {"mono", L"2階調化", 1, {65280, 65280, 65280, 65280}},
        {"nega", L"階調の反転", 1, {0, 65280, 65280, 65280}},
    };
    OwnerWindow owner;
    for (const auto& c : cases) {
        fakehost::Host host(Exports(), 8, 6);
        host.layers = {host.MakeLayer(red, 0, 0, 8, 6), host.MakeLayer(blue, 0, 0, 8, 6)};
        DialogDriver driver(c.title, {
                                         [&](HWND page) {
                                             SelectCombo(page, IDC_ADJUST_TARGET, c.target);
                                             Click(page, IDC_ADJUST_PREVIEW);
                                             return true;
                                         },
                                         [&](HWND page) {
                                             Click(page, IDOK);
                                             return true;
                                         },
                                     });
        EXPECT_EQ(1, host.Run(c.key, 0, -1)) << c.key;
        EXPECT_TRUE(driver.Finished()) << c.key;
        EXPECT_EQ(1, host.applyCount) << c.key << ": the preview is kept";
        EXPECT_TRUE(host.disposeResult);
        ASSERT_EQ(2u, host.layers.size());
        const TQColor64& p = host.layers[0].pixels[0];
        EXPECT_EQ(c.want.r, p.r) << c.key;
        EXPECT_EQ(c.want.g, p.g) << c.key;
        EXPECT_EQ(c.want.b, p.b) << c.key;
        EXPECT_EQ(c.want.a, p.a) << c.key;
        EXPECT_EQ(c.target, ReadSetting(c.key, "TargetType"));
    }
}

} // namespace
