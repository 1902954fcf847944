// The adjustpack DLL as the host meets it: loaded by its full path, every
// export found by its plain name, and whole runs of each process through
// the fake host with the DLL's own dialogs worked on the display: a layer
// split into channels and merged back exactly, the merge's refusal as the
// DLL's own message box, scaling and colour reduction with their dialogs.
#include <gtest/gtest.h>

#include <string>

#include "AdjustDialogTestSupportWin32.h"
#include "FakeImageHost.h"

#include <set>
#include "resources/adjustpack/adjustpack.h"

#include <tlhelp32.h>

using namespace adjustwin32test;

namespace {


// Looked up as plain strings, so an export that is renamed or decorated by the compiler comes back
// as null. The runs through the fake host bind only eight of these; the batch entries, for
// instance, are checked here for their presence alone.
const char* const kExportNames[] = {
    "PluginGetName",           "ImagePluginIsSizeChange", "ImagePluginIsBatchEnable", "ImagePluginGetPhase",
    "ImagePluginBatchPrepare", "ImagePluginBatchDispose", "ImagePluginPrepare2",      "ImagePluginDialog",
    "ImagePluginPhase2",       "ImagePluginExecute4",     "ImagePluginAdjustScale",   "ImagePluginAdjustLocate2",
    "ImagePluginDispose",
};

std::string DllPath()
{
    // A build path such as /build/a.dll becomes Z:\build\a.dll. LoadLibraryEx needs backslashes,
    // and the unload test asks for the module by this same path.
    return WinePath(TQ_ADJUSTPACK_DLL);
}

// Loads the DLL afresh for each test and hands its functions to the fake host, which then plays a
// whole run: prepare, dialog, execution and dispose. Whatever Bind or Exports returned points into
// the DLL and must not be called once TearDown has freed it.
class AdjustDll : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The altered search path makes Windows look for the DLL's own dependencies beside the DLL
        // instead of beside the test program.
        module = LoadLibraryExA(DllPath().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        ASSERT_NE(nullptr, module) << DllPath();
        for (const char* key : kKeys) DeleteSettings(key);
    }
    void TearDown() override
    {
        // Null when the load failed, since TearDown runs even then, and also when a test has
        // already freed the library itself.
        if (module) FreeLibrary(module);
        for (const char* key : kKeys) DeleteSettings(key);
    }

    static constexpr const char* kKeys[5] = {"gray", "mono", "nega", "col_reduce", "scaling"};

    template <typename T>
    T Bind(const char* name)
    {
        // The step through void* keeps compilers from warning about a cast between unlike function
        // types. Nothing checks that T fits the export, and a missing name gives null.
        return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }

    fakehost::ImagePluginExports Exports()
    {
        fakehost::ImagePluginExports e;
        // Each type is taken from the field it fills, so a signature is declared in one place
        // only.
        e.prepare2 = Bind<decltype(e.prepare2)>("ImagePluginPrepare2");
        e.dialog = Bind<decltype(e.dialog)>("ImagePluginDialog");
        e.phase2 = Bind<decltype(e.phase2)>("ImagePluginPhase2");
        e.execute4 = Bind<decltype(e.execute4)>("ImagePluginExecute4");
        e.adjustLocate2 = Bind<decltype(e.adjustLocate2)>("ImagePluginAdjustLocate2");
        e.adjustScale = Bind<decltype(e.adjustScale)>("ImagePluginAdjustScale");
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
    // The lookup ignores case, as the key is "gray" elsewhere, but it does not trim: the trailing
    // space below makes the name unknown.
    EXPECT_STREQ("グレースケール", getName("Gray"));
    EXPECT_EQ(nullptr, getName("gray "));
    EXPECT_EQ(2, getPhase("chan_merge"));
    EXPECT_EQ(0, getPhase("unknown"));
}

TEST_F(AdjustDll, EachProcessRunsThroughTheDllsDialog)
{
    // 65280 is 255 * 256, the full value of a channel in these tests.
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

TEST_F(AdjustDll, ChannelsSplitAndJoinBackExactly)
{
    fakehost::Host host(Exports(), 8, 6);
    fakehost::Layer source = host.MakeLayer(TQColor64{0, 0, 0, 0}, 0, 0, 0, 0);
    // On a canvas 8 wide this fills rows 1 to 4 and leaves the first and last rows transparent.
    // The largest products, 39 * 1500 = 58500 and 39 * 1600 = 62400, still fit 16 bits. Each fifth
    // pixel has colour but no alpha, and that colour must survive too.
    for (int32_t i = 8; i < 40; ++i) {
        source.pixels[i] = TQColor64{static_cast<uint16_t>(i * 1500), static_cast<uint16_t>(65280 - i * 900),
                                     static_cast<uint16_t>(i * 77), static_cast<uint16_t>(i % 5 == 0 ? 0 : i * 1600)};
    }
    source.name = "背景";
    const fakehost::Layer other = host.MakeLayer(TQColor64{65280, 0, 0, 65280}, 0, 0, 2, 2);
    host.layers = {other, source};
    ASSERT_EQ(1, host.Run("chan_decomp", 1, -1));
    // The split layer gives way to four in its place: 2 - 1 + 4 = 5, at indexes 1 to 4.
    ASSERT_EQ(5u, host.layers.size());
    EXPECT_EQ("[G]背景", host.layers[2].name);
    // Started from index 2, the second of the four, so the merge has to find the others around it
    // and put the result back at index 1.
    ASSERT_EQ(1, host.Run("chan_merge", 2, -1));
    ASSERT_EQ(2u, host.layers.size());
    EXPECT_EQ("背景", host.layers[1].name);
    for (size_t i = 0; i < source.pixels.size(); ++i) {
        const TQColor64& a = source.pixels[i];
        const TQColor64& b = host.layers[1].pixels[i];
        ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a) << i;
    }
}

TEST_F(AdjustDll, AMergeThatCannotBeMadeShowsItsOwnMessage)
{
    OwnerWindow owner;
    fakehost::Host host(Exports(), 4, 4);
    host.layers = {host.MakeLayer(TQColor64{1, 2, 3, 65280}, 0, 0, 4, 4)};
    // Must be in place before the run, which blocks in the message box; the box's own message loop
    // delivers the timer that closes it.
    BoxCloser closer;
    // The fake host hands no owner: the box stands on its own.
    EXPECT_EQ(-1, host.Run("chan_merge", 0, -1));
    EXPECT_EQ(1, closer.closed);
    EXPECT_EQ(1u, host.layers.size());
}

TEST_F(AdjustDll, ScalingAndColourReductionRunThroughTheirDialogs)
{
    OwnerWindow owner;
    {
        fakehost::Host host(Exports(), 8, 6);
        host.layers = {host.MakeLayer(TQColor64{65280, 0, 0, 65280}, 0, 0, 8, 6)};
        DialogDriver driver(L"拡大縮小", {
                                             [&](HWND page) {
                                                 SetDlgItemTextA(page, IDC_SCALE_PIXEL_WIDTH_EDIT, "16");
                                                 Click(page, IDOK);
                                                 return true;
                                             },
                                         });
        EXPECT_EQ(1, host.Run("scaling", 0, -1));
        EXPECT_TRUE(driver.Finished());
        EXPECT_EQ(16, host.width);
        EXPECT_EQ(12, host.height) << "the aspect is fixed by default";
        EXPECT_EQ(1, host.applyCount);
        // Row 6, column 8 of the new 16 x 12 image, a pixel in its middle that must be as opaque
        // as the source.
        EXPECT_EQ(65280, host.layers[0].pixels[16 * 6 + 8].a);
    }
    {
        fakehost::Host host(Exports(), 8, 6);
        fakehost::Layer many = host.MakeLayer(TQColor64{}, 0, 0, 0, 0);
        for (size_t i = 0; i < many.pixels.size(); ++i) {
            // The red value differs for each pixel, so the layer starts with as many colours as
            // pixels. The modulo keeps the blue within 16 bits: from i = 37 on, i * 7 passes 255.
            many.pixels[i] = TQColor64{static_cast<uint16_t>((i * 5) << 8), static_cast<uint16_t>((i * 3) << 8),
                                       static_cast<uint16_t>((i * 7 % 256) << 8), 65280};
        }
        host.layers = {many};
        DialogDriver driver(L"減色", {
                                         [&](HWND page) {
                                             SetDlgItemTextA(page, IDC_REDUCE_COUNT_EDIT, "2");
                                             SelectCombo(page, IDC_ADJUST_TARGET, 1);
                                             Click(page, IDOK);
                                             return true;
                                         },
                                     });
        EXPECT_EQ(1, host.Run("col_reduce", 0, -1));
        EXPECT_TRUE(driver.Finished());
        std::set<uint64_t> colours;
        for (const TQColor64& p : host.layers[0].pixels) {
            // Packs three 16-bit channels without overlap, so equal numbers mean equal colours;
            // the alpha is left out.
            colours.insert(static_cast<uint64_t>(p.r) << 32 | static_cast<uint64_t>(p.g) << 16 | p.b);
        }
        EXPECT_LE(colours.size(), 2u);
        EXPECT_EQ(2, ReadSetting("col_reduce", "ReduceColor"));
    }
}

// Threads of this process now.
int32_t CountThreads()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    int32_t n = 0;
    THREADENTRY32 entry = {};
    // Thread32First fails unless the size is filled in beforehand.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        // A thread snapshot covers the whole system, whatever process is asked for, so the owner
        // has to be compared.
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++n;
    }
    CloseHandle(snapshot);
    return n;
}

// The library's resampling runs on its pool of workers; when the host frees
// the library, the idle workers keep it mapped until they end, and then it
// unloads with none of its threads left.
TEST_F(AdjustDll, AFreedLibraryUnloadsWhenItsWorkersHaveEnded)
{
    OwnerWindow owner;
    {
        fakehost::Host host(Exports(), 512, 512);
        host.layers = {host.MakeLayer(TQColor64{65280, 0, 0, 65280}, 0, 0, 512, 512)};
        DialogDriver driver(L"拡大縮小", {
                                             [&](HWND page) {
                                                 SetDlgItemTextA(page, IDC_SCALE_PIXEL_WIDTH_EDIT, "1024");
                                                 Click(page, IDOK);
                                                 return true;
                                             },
                                         });
        ASSERT_EQ(1, host.Run("scaling", 0, -1));
        ASSERT_EQ(1024, host.width);
    }
    // Counted while the workers still idle; after the free they may end at any time, and the final
    // comparison needs the higher number.
    const int32_t withWorkers = CountThreads();
    FreeLibrary(module);
    // Keeps TearDown from freeing the library a second time.
    module = nullptr;
    // GetModuleHandleA adds no reference, so asking here and in the loop does not itself keep the
    // library loaded.
    EXPECT_NE(nullptr, GetModuleHandleA(DllPath().c_str())) << "freed under its running workers";
    const DWORD start = GetTickCount();
    while (GetModuleHandleA(DllPath().c_str()) && GetTickCount() - start < 20000) Sleep(20);
    EXPECT_EQ(nullptr, GetModuleHandleA(DllPath().c_str())) << "the workers never ended";
    int32_t after = CountThreads();
    // The library can be gone a moment before its last thread has left the snapshot, hence a
    // second wait. Both waits share the 20 seconds counted from start.
    while (after >= withWorkers && GetTickCount() - start < 20000) {
        Sleep(20);
        after = CountThreads();
    }
    EXPECT_LT(after, withWorkers);
}

} // namespace
