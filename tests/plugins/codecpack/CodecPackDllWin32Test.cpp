// The real codecpack.dll, loaded as the host loads it and bound by the
// plain names of its exports: every export is found and called, BMP files
// of every depth open, saves go through the temporary file and replace
// the target, and failed saves leave the old file and no temporary file.
// Loading and unloading the library start nothing (GDI+ runs only inside
// the calls that need it), so unloading it after a PNG returns at once.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "plugins/PluginProtocol.h"
#include "tests/plugins/codecpack/CodecWin32TestSupport.h"
#include "tests/support/DialogDriverWin32.h"

using namespace codectest;

namespace {

// The library's path as a Windows path (Z: under Wine).
std::string LibraryPath()
{
    std::string path = TQ_CODECPACK_DLL;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    if (!path.empty() && path[0] == '\\') path = "Z:" + path;
    return path;
}

// The library's save dialogs are real: the next one that comes up is
// confirmed as it opens (or cancelled), from a timer inside its modal loop,
// while the answer lives.
struct DialogAnswer {
    explicit DialogAnswer(bool ok = true)
        : driver(nullptr,
                 {[ok](HWND page) {
                     SendMessageW(GetDlgItem(page, ok ? IDOK : IDCANCEL), BM_CLICK, 0, 0);
                     return true;
                 }},
                 L"tequo2 plugin")
    {
    }
    tqtest::DialogDriver driver;
};

// The dialogs remember their choices per user: every test starts from the
// defaults.
void ForgetDialogChoices()
{
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\vomel\\tequo2\\plugin\\codecpack");
}

struct Library {
    HMODULE module = nullptr;
    PluginGetNameProc getName = nullptr;
    FilePluginGetExtProc getExt = nullptr;
    LoaderPluginPrepareProc loaderPrepare = nullptr;
    LoaderPluginPrepareMemoryProc loaderPrepareMemory = nullptr;
    LoaderPluginGetInfoProc loaderGetInfo = nullptr;
    LoaderPluginGetLayerInfoProc loaderGetLayerInfo = nullptr;
    LoaderPluginGetLayerPixelProc loaderGetLayerPixel = nullptr;
    LoaderPluginDisposeProc loaderDispose = nullptr;
    SaverPluginPrepareProc saverPrepare = nullptr;
    SaverPluginBatchPrepareProc saverBatchPrepare = nullptr;
    SaverPluginBatchDisposeProc saverBatchDispose = nullptr;
    SaverPluginSetInfoProc saverSetInfo = nullptr;
    SaverPluginSetLayerInfoProc saverSetLayerInfo = nullptr;
    SaverPluginSetLayerPixelProc saverSetLayerPixel = nullptr;
    SaverPluginDisposeProc saverDispose = nullptr;
    int32_t found = 0;

    template <class Proc>
    void Bind(Proc* proc, const char* name)
    {
        FARPROC p = GetProcAddress(module, name);
        EXPECT_NE(p, nullptr) << name;
        *proc = reinterpret_cast<Proc>(reinterpret_cast<void*>(p));
        if (p) ++found;
    }

    bool Load()
    {
        module = LoadLibraryA(LibraryPath().c_str());
        if (!module) return false;
        Bind(&getName, "PluginGetName");
        Bind(&getExt, "FilePluginGetExt");
        Bind(&loaderPrepare, "LoaderPluginPrepare");
        Bind(&loaderPrepareMemory, "LoaderPluginPrepareMemory");
        Bind(&loaderGetInfo, "LoaderPluginGetInfo");
        Bind(&loaderGetLayerInfo, "LoaderPluginGetLayerInfo");
        Bind(&loaderGetLayerPixel, "LoaderPluginGetLayerPixel");
        Bind(&loaderDispose, "LoaderPluginDispose");
        Bind(&saverPrepare, "SaverPluginPrepare");
        Bind(&saverBatchPrepare, "SaverPluginBatchPrepare");
        Bind(&saverBatchDispose, "SaverPluginBatchDispose");
        Bind(&saverSetInfo, "SaverPluginSetInfo");
        Bind(&saverSetLayerInfo, "SaverPluginSetLayerInfo");
        Bind(&saverSetLayerPixel, "SaverPluginSetLayerPixel");
        Bind(&saverDispose, "SaverPluginDispose");
        return found == 15;
    }
    ~Library()
    {
        if (module) FreeLibrary(module);
    }

    Pixels LoadFile(const char* key, const std::string& path, int32_t* w, int32_t* h)
    {
        int32_t cancelled = 0, layers = 0;
        PluginHandle handle = loaderPrepare(key, path.c_str(), nullptr, &cancelled, 0);
        Pixels px;
        if (handle && loaderGetInfo(key, handle, w, h, &layers, nullptr) && layers == 1 &&
            loaderGetLayerInfo(key, handle, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) {
            px.assign(size_t(*w) * size_t(*h), 0);
            if (!loaderGetLayerPixel(key, handle, 0, px.data())) px.clear();
        }
        EXPECT_TRUE(loaderDispose(key, handle));
        return px;
    }

    // The host's save walk; the batch handle when given.
    bool Save(const char* key, const std::string& path, int32_t w, int32_t h, const Pixels& px,
              PluginHandle batch = nullptr)
    {
        int32_t mode = 1, keep = 0, threshold = 0, cancelled = 0;
        DialogAnswer answer;
        PluginHandle handle = saverPrepare(key, path.c_str(), &mode, &keep, &threshold, nullptr, &cancelled, batch);
        const bool ok = handle && mode == 1 && saverSetInfo(key, handle, w, h, 1, 0xFFFFFFFFu) &&
                        saverSetLayerInfo(key, handle, 0, "layer", 0, 100, 1, 0, 0) &&
                        saverSetLayerPixel(key, handle, 0, px.data());
        const bool disposed = saverDispose(key, handle, ok ? 1 : 0) != 0;
        return ok && disposed;
    }
};

} // namespace

TEST(CodecPackDll, EveryExportIsFoundByItsPlainName)
{
    Library lib;
    ASSERT_TRUE(lib.Load()) << LibraryPath();
    EXPECT_STREQ(lib.getName("bmp"), "BMPファイル");
    EXPECT_STREQ(lib.getName("JPEG"), "JPEGファイル");
    EXPECT_STREQ(lib.getExt("jpeg"), "jpg;jpeg");
    EXPECT_STREQ(lib.getExt("gif"), "gif");
    EXPECT_EQ(lib.getName("jpg"), nullptr);
    EXPECT_EQ(lib.getExt("bm"), nullptr);
    // No decorated or extra names.
    EXPECT_EQ(GetProcAddress(lib.module, "_PluginGetName"), nullptr);
    EXPECT_EQ(GetProcAddress(lib.module, "PluginGetUtility"), nullptr);
}

TEST(CodecPackDll, OpensBmpFilesAndMemoryOfEveryDepth)
{
    Library lib;
    ASSERT_TRUE(lib.Load());
    const std::string folder = tqtest::FreshFolder("codecpack_dll_open");
    const Pixels px = NoisePixels(5 * 3, 77);
    auto bitmap = MakeBitmap(5, 3, px);
    Pixels opaque = px;
    for (uint32_t& v : opaque) v |= 0xFF000000u;
    auto indexed = MakeIndexed(5, 3, {0xFF102030u, 0xFF405060u}, Bytes(15, 1));
    auto white = MakeBitmap(5, 3, Pixels(15, 0xFFFFFFFFu));
    struct Case {
        const char* name;
        Bytes bytes;
        Pixels expected;
    } cases[] = {
        {"d32.bmp", Written(bitmap.get(), 32), px},
        {"d24.bmp", Written(bitmap.get(), 24), opaque},
        {"d565.bmp", Written(white.get(), codecpack::MakeBmpFormatWord(16, 7, 0, 0)), Pixels(15, 0xFFFFFFFFu)},
        {"d4444.bmp", Written(white.get(), codecpack::MakeBmpFormatWord(16, 9, 0, 0)), Pixels(15, 0xFFFFFFFFu)},
        {"d8.bmp", Written(indexed.get(), 8), Pixels(15, 0xFF405060u)},
        {"d4.bmp", Written(indexed.get(), 4), Pixels(15, 0xFF405060u)},
        {"wrapped.bmp", bmptest::Deflated(Written(bitmap.get(), 24)), opaque},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteAll(folder + "\\" + c.name, c.bytes));
        int32_t w = 0, h = 0;
        EXPECT_EQ(lib.LoadFile("bmp", folder + "\\" + c.name, &w, &h), c.expected) << c.name;
        EXPECT_EQ(w, 5);
        EXPECT_EQ(h, 3);
    }
    // From memory.
    const Bytes bytes = Written(bitmap.get(), 32);
    int32_t cancelled = 0, w = 0, h = 0, n = 0;
    PluginHandle handle = lib.loaderPrepareMemory("bmp", bytes.data(), int32_t(bytes.size()), nullptr, &cancelled, 1);
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(lib.loaderGetInfo("bmp", handle, &w, &h, &n, nullptr));
    Pixels got(size_t(w) * size_t(h));
    ASSERT_TRUE(lib.loaderGetLayerPixel("bmp", handle, 0, got.data()));
    EXPECT_EQ(got, px);
    EXPECT_TRUE(lib.loaderDispose("bmp", handle));
    // A damaged file opens nothing; the host disposes the null handle.
    Bytes damaged = Written(bitmap.get(), 24);
    damaged.resize(damaged.size() - 1);
    ASSERT_TRUE(WriteAll(folder + "\\damaged.bmp", damaged));
    EXPECT_EQ(lib.loaderPrepare("bmp", (folder + "\\damaged.bmp").c_str(), nullptr, &cancelled, 0), nullptr);
    EXPECT_TRUE(lib.loaderDispose("bmp", nullptr));
}

TEST(CodecPackDll, SavesThroughATemporaryFileThatReplacesTheTarget)
{
    Library lib;
    ASSERT_TRUE(lib.Load());
    const std::string folder = tqtest::FreshFolder("codecpack_dll_save");
    const Pixels px = NoisePixels(9 * 4, 5);
    auto bitmap = MakeBitmap(9, 4, px);
    const std::string target = folder + "\\picture.bmp";
    ASSERT_TRUE(WriteAll(target, Bytes{'o', 'l', 'd'}));
    // The dialog confirmed as it opens: the BMP default, 24 bits.
    ForgetDialogChoices();
    ASSERT_TRUE(lib.Save("bmp", target, 9, 4, px));
    EXPECT_EQ(ReadAll(target), Written(bitmap.get(), 24));
    EXPECT_EQ(Names(folder), std::vector<std::string>{"picture.bmp"});
    int32_t w = 0, h = 0;
    Pixels opaque = px;
    for (uint32_t& v : opaque) v |= 0xFF000000u;
    EXPECT_EQ(lib.LoadFile("bmp", target, &w, &h), opaque);

    // A batch handle's options, with no dialog per file.
    int32_t cancelled = 0;
    PluginHandle batch;
    {
        DialogAnswer answer;
        batch = lib.saverBatchPrepare("bmp", nullptr, &cancelled);
    }
    ASSERT_NE(batch, nullptr);
    ASSERT_TRUE(lib.Save("bmp", folder + "\\batch.bmp", 9, 4, px, batch));
    EXPECT_EQ(ReadAll(folder + "\\batch.bmp"), Written(bitmap.get(), 24));
    EXPECT_TRUE(lib.saverBatchDispose("bmp", batch));

    // Failures: a read-only target, a folder as target, a missing folder.
    const Bytes before = ReadAll(target);
    ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(lib.Save("bmp", target, 2, 2, Pixels(4, 0)));
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadAll(target), before);
    ASSERT_TRUE(CreateDirectoryA((folder + "\\dir.bmp").c_str(), nullptr));
    EXPECT_FALSE(lib.Save("bmp", folder + "\\dir.bmp", 2, 2, Pixels(4, 0)));
    EXPECT_FALSE(lib.Save("bmp", folder + "\\missing\\x.bmp", 2, 2, Pixels(4, 0)));
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"batch.bmp", "dir.bmp", "picture.bmp"}));
    // Dispose without commit writes nothing.
    int32_t mode = 1, keep = 0, threshold = 0;
    PluginHandle handle;
    {
        DialogAnswer answer;
        handle = lib.saverPrepare("bmp", (folder + "\\no.bmp").c_str(), &mode, &keep, &threshold, nullptr, &cancelled,
                                  nullptr);
    }
    ASSERT_NE(handle, nullptr);
    // A cancelled dialog: no handle, the cancelled flag set.
    cancelled = 0;
    DialogAnswer cancel(false);
    EXPECT_EQ(lib.saverPrepare("bmp", (folder + "\\no.bmp").c_str(), &mode, &keep, &threshold, nullptr, &cancelled,
                               nullptr),
              nullptr);
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(lib.saverDispose("bmp", handle, 0));
    EXPECT_FALSE(Exists(folder + "\\no.bmp"));
    EXPECT_TRUE(lib.saverDispose("bmp", nullptr, 0));
}

TEST(CodecPackDll, GdiplusFormatsWorkAndTheLibraryUnloadsCleanly)
{
    ForgetDialogChoices();
    const std::string folder = tqtest::FreshFolder("codecpack_dll_gdiplus");
    Pixels px = NoisePixels(4 * 4, 12);
    for (uint32_t& v : px) v |= 0xFF000000u;
    for (int round = 0; round < 2; ++round) {
        Library lib;
        ASSERT_TRUE(lib.Load());
        const std::string path = folder + "\\p" + std::to_string(round) + ".png";
        ASSERT_TRUE(lib.Save("png", path, 4, 4, px));
        int32_t w = 0, h = 0;
        EXPECT_EQ(lib.LoadFile("png", path, &w, &h), px);
        const Bytes png = ReadAll(path);
        ASSERT_GT(png.size(), 4u);
        EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
        // The destructor unloads the library: nothing of GDI+ waits for it.
    }
}
