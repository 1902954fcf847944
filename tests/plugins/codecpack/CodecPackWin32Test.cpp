// Tests of the codec plug-in's entry points, called in this process with
// the plug-in's seams (the save dialogs answered by a hook, a disk that
// fills up, the replacing move): the key table of every export, loading
// every depth from files and memory, saving byte for byte in every BMP
// depth the writer makes, the outputs of a prepared save, cancel and
// batch, the safe replacement of the target on every failure, and GDI+
// started only for the formats that need it and stopped after them.
#include <gtest/gtest.h>

#include <windows.h>

#include "core/io/TQWin32File.h"
#include "plugins/PluginProtocol.h"
#include "plugins/codecpack/CodecFormats.h"
#include "plugins/codecpack/CodecGdiplusWin32.h"
#include "plugins/codecpack/CodecPackWin32.h"
#include "plugins/codecpack/CodecSaveFileWin32.h"
#include "plugins/codecpack/SaveOptions.h"
#include "raster/bitmap/TQWin32GdiplusBridge.h"
#include "tests/plugins/codecpack/CodecWin32TestSupport.h"

using namespace codecpack;
using namespace codectest;

namespace {

// What the dialog hook answers: a format index (-1 leaves the defaults),
// a dither kind and a threshold, or a cancel.
struct DialogAnswer {
    bool confirm = true;
    int32_t formatIndex = -1;
    int32_t dither = 0;
    int32_t threshold = 50;
    int32_t calls = 0;
};
DialogAnswer g_answer;

bool AnswerDialog(int32_t format, void*, SaveOptions* options)
{
    ++g_answer.calls;
    if (!g_answer.confirm) return false;
    SetFormatDefaults(options, format);
    if (g_answer.formatIndex >= 0) SetFormatIndex(options, format, g_answer.formatIndex);
    options->dither = g_answer.dither;
    options->alphaThreshold = g_answer.threshold;
    return true;
}

class CodecPack : public testing::Test {
protected:
    void SetUp() override
    {
        g_answer = DialogAnswer();
        SetSaveDialogHook(AnswerDialog);
        SetSaveDiskSpace(-1);
    }
    void TearDown() override
    {
        SetSaveDialogHook(nullptr);
        SetSaveDiskSpace(-1);
        SetReplaceFileFunction(nullptr);
    }

    // Prepare, SetInfo, SetLayerInfo, SetLayerPixel and Dispose(commit) as
    // the host calls them; the result of Dispose, or false when an earlier
    // step failed (then Dispose runs without commit).
    static bool Save(const char* key, const std::string& path, int32_t w, int32_t h, const Pixels& px,
                     PluginHandle batch = nullptr)
    {
        int32_t mode = 1, keep = 0, threshold = 0, cancelled = 0;
        PluginHandle handle = SaverPluginPrepare(key, path.c_str(), &mode, &keep, &threshold, nullptr, &cancelled, batch);
        const bool ok = handle && SaverPluginSetInfo(key, handle, w, h, 1, 0xFFFFFFFFu) &&
                        SaverPluginSetLayerInfo(key, handle, 0, "layer", 0, 100, 1, 0, 0) &&
                        SaverPluginSetLayerPixel(key, handle, 0, px.data());
        const bool disposed = SaverPluginDispose(key, handle, ok ? 1 : 0) != 0;
        return ok && disposed;
    }

    // LoaderPluginPrepare .. Dispose; the pixels, empty when a step failed.
    static Pixels Load(const char* key, const std::string& path, int32_t* w = nullptr, int32_t* h = nullptr)
    {
        int32_t cancelled = 0;
        PluginHandle handle = LoaderPluginPrepare(key, path.c_str(), nullptr, &cancelled, 0);
        Pixels px;
        int32_t width = -1, height = -1, layers = -1;
        uint32_t canvas = 0x12345678u;
        if (handle && LoaderPluginGetInfo(key, handle, &width, &height, &layers, &canvas) && layers == 1 &&
            LoaderPluginGetLayerInfo(key, handle, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) {
            px.assign(size_t(width) * size_t(height), 0);
            if (!LoaderPluginGetLayerPixel(key, handle, 0, px.data())) px.clear();
        }
        EXPECT_EQ(canvas, 0x12345678u);  // the canvas colour is not the plug-in's
        EXPECT_TRUE(LoaderPluginDispose(key, handle));
        if (w) *w = width;
        if (h) *h = height;
        return px;
    }
};

} // namespace

TEST_F(CodecPack, EveryExportRefusesAnUnknownKey)
{
    for (const char* key : {"jpg", "bmpx", "", "tiff"}) {
        SCOPED_TRACE(key);
        int32_t cancelled = 0, mode = 1, keep = 0, threshold = 0, w = 0, h = 0, n = 0;
        uint32_t pixel = 0;
        const uint8_t data[2] = {'B', 'M'};
        EXPECT_EQ(PluginGetName(key), nullptr);
        EXPECT_EQ(FilePluginGetExt(key), nullptr);
        EXPECT_EQ(LoaderPluginPrepare(key, "x.bmp", nullptr, &cancelled, 0), nullptr);
        EXPECT_EQ(LoaderPluginPrepareMemory(key, data, 2, nullptr, &cancelled, 0), nullptr);
        EXPECT_FALSE(LoaderPluginGetInfo(key, &pixel, &w, &h, &n, nullptr));
        EXPECT_FALSE(LoaderPluginGetLayerInfo(key, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
        EXPECT_FALSE(LoaderPluginGetLayerPixel(key, &pixel, 0, &pixel));
        EXPECT_FALSE(LoaderPluginDispose(key, nullptr));
        EXPECT_EQ(SaverPluginPrepare(key, "x.bmp", &mode, &keep, &threshold, nullptr, &cancelled, nullptr), nullptr);
        EXPECT_EQ(SaverPluginBatchPrepare(key, nullptr, &cancelled), nullptr);
        EXPECT_FALSE(SaverPluginSetInfo(key, &pixel, 1, 1, 1, 0));
        EXPECT_FALSE(SaverPluginSetLayerInfo(key, nullptr, 0, "", 0, 100, 1, 0, 0));
        EXPECT_FALSE(SaverPluginSetLayerPixel(key, &pixel, 0, &pixel));
        EXPECT_FALSE(SaverPluginDispose(key, nullptr, 0));
        EXPECT_EQ(cancelled, 0);
        EXPECT_EQ(g_answer.calls, 0);
    }
    EXPECT_EQ(PluginGetName(nullptr), nullptr);
    // The batch release does not look at the key.
    EXPECT_TRUE(SaverPluginBatchDispose("nothing", nullptr));
}

TEST_F(CodecPack, NamesExtensionsAndTheTrivialCalls)
{
    EXPECT_STREQ(PluginGetName("BMP"), "BMPファイル");
    EXPECT_STREQ(FilePluginGetExt("Jpeg"), "jpg;jpeg");
    EXPECT_STREQ(FilePluginGetExt("png"), "png");
    EXPECT_STREQ(PluginGetName("gif"), "GIFファイル");
    EXPECT_TRUE(LoaderPluginGetLayerInfo("gif", nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(SaverPluginSetLayerInfo("jpeg", nullptr, 0, nullptr, 0, 0, 0, 0, 0));
    EXPECT_TRUE(LoaderPluginDispose("bmp", nullptr));
    EXPECT_TRUE(SaverPluginDispose("bmp", nullptr, 1));
    EXPECT_TRUE(SaverPluginBatchDispose("bmp", nullptr));
    // Calls on handles without an image fail.
    int32_t w = 0;
    EXPECT_FALSE(LoaderPluginGetInfo("bmp", nullptr, &w, &w, &w, nullptr));
    EXPECT_FALSE(SaverPluginSetInfo("bmp", nullptr, 2, 2, 1, 0));
}

TEST_F(CodecPack, LoadsBmpFilesOfEveryDepthPlainAndWrapped)
{
    const std::string folder = tqtest::FreshFolder("codecpack_load");
    const Pixels px = NoisePixels(5 * 3, 31);
    auto bitmap = MakeBitmap(5, 3, px);
    Pixels opaque = px;
    for (uint32_t& v : opaque) v |= 0xFF000000u;
    struct Case {
        const char* name;
        Bytes bytes;
        Pixels expected;
    } cases[] = {
        {"a32.bmp", Written(bitmap.get(), 32), px},
        {"a24.bmp", Written(bitmap.get(), 24), opaque},
        {"wrapped.bmp", bmptest::Deflated(Written(bitmap.get(), 32)), px},
    };
    for (const Case& c : cases) {
        const std::string path = folder + "\\" + c.name;
        ASSERT_TRUE(WriteAll(path, c.bytes));
        int32_t w = 0, h = 0;
        EXPECT_EQ(Load("bmp", path, &w, &h), c.expected) << c.name;
        EXPECT_EQ(w, 5);
        EXPECT_EQ(h, 3);
    }
    // 16 bits and palettes: the reader's expansions.
    auto two = MakeBitmap(2, 1, {0xFFFFFFFFu, 0xFF000000u});
    for (int32_t layout : {6, 7, 8, 9}) {
        const std::string path = folder + "\\l16.bmp";
        ASSERT_TRUE(WriteAll(path, Written(two.get(), codecpack::MakeBmpFormatWord(16, layout, 0, 0))));
        EXPECT_EQ(Load("bmp", path), (Pixels{0xFFFFFFFFu, 0xFF000000u})) << layout;
    }
    auto indexed = MakeIndexed(3, 1, {0xFF102030u, 0xFF405060u}, {1, 0, 1});
    for (uint32_t bits : {4u, 8u}) {
        const std::string path = folder + "\\p.bmp";
        ASSERT_TRUE(WriteAll(path, Written(indexed.get(), bits)));
        EXPECT_EQ(Load("bmp", path), (Pixels{0xFF405060u, 0xFF102030u, 0xFF405060u})) << bits;
    }
    // Not a BMP, a missing file, no path: nothing.
    ASSERT_TRUE(WriteAll(folder + "\\text.bmp", Bytes{'h', 'e', 'l', 'l', 'o'}));
    int32_t cancelled = 0;
    EXPECT_EQ(LoaderPluginPrepare("bmp", (folder + "\\text.bmp").c_str(), nullptr, &cancelled, 0), nullptr);
    EXPECT_EQ(LoaderPluginPrepare("bmp", (folder + "\\missing.bmp").c_str(), nullptr, &cancelled, 0), nullptr);
    EXPECT_EQ(LoaderPluginPrepare("bmp", nullptr, nullptr, &cancelled, 0), nullptr);
    EXPECT_EQ(cancelled, 0);
    // A BMP is never read through GDI+.
    EXPECT_EQ(GetGdiplusStartCount(), 0);
}

TEST_F(CodecPack, LoadsABmpFromMemory)
{
    const Pixels px = NoisePixels(4 * 2, 3);
    auto bitmap = MakeBitmap(4, 2, px);
    const Bytes bytes = Written(bitmap.get(), 32);
    int32_t cancelled = 0;
    PluginHandle handle = LoaderPluginPrepareMemory("bmp", bytes.data(), int32_t(bytes.size()), nullptr, &cancelled, 1);
    ASSERT_NE(handle, nullptr);
    int32_t w = 0, h = 0, n = 0;
    ASSERT_TRUE(LoaderPluginGetInfo("bmp", handle, &w, &h, &n, nullptr));
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    Pixels got(8);
    ASSERT_TRUE(LoaderPluginGetLayerPixel("bmp", handle, 0, got.data()));
    EXPECT_EQ(got, px);
    EXPECT_FALSE(LoaderPluginGetLayerPixel("bmp", handle, 0, nullptr));
    EXPECT_TRUE(LoaderPluginDispose("bmp", handle));
    EXPECT_EQ(LoaderPluginPrepareMemory("bmp", bytes.data(), 10, nullptr, &cancelled, 1), nullptr);
    EXPECT_EQ(LoaderPluginPrepareMemory("bmp", nullptr, 10, nullptr, &cancelled, 1), nullptr);
    EXPECT_EQ(LoaderPluginPrepareMemory("bmp", bytes.data(), 0, nullptr, &cancelled, 1), nullptr);
}

TEST_F(CodecPack, SavesEveryWriterDepthByteForByte)
{
    const std::string folder = tqtest::FreshFolder("codecpack_save");
    const Pixels px = NoisePixels(7 * 3, 17);
    auto bitmap = MakeBitmap(7, 3, px);
    for (int32_t index : {6, 7, 8, 9, 10, 11}) {
        for (int32_t dither : {0, 1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << "index " << index << " dither " << dither);
            g_answer.formatIndex = index;
            g_answer.dither = dither;
            const std::string path = folder + "\\out.bmp";
            ASSERT_TRUE(Save("bmp", path, 7, 3, px));
            const Bytes expected = index <= 9 ? ModelFile16(7, 3, px, index, dither, 127)
                                              : Written(bitmap.get(), index == 10 ? 24 : 32);
            EXPECT_EQ(ReadAll(path), expected);
            EXPECT_EQ(Names(folder), std::vector<std::string>{"out.bmp"});
        }
    }
    EXPECT_EQ(GetGdiplusStartCount(), 0);
}

TEST_F(CodecPack, PreparedSaveOutputsCancelAndBatch)
{
    struct Case {
        int32_t index;
        int32_t keep, threshold;
    } cases[] = {{10, 0, 0}, {11, 1, 0}, {8, 0, 42}, {9, 1, 0}, {6, 0, 0}};
    for (const Case& c : cases) {
        g_answer.formatIndex = c.index;
        g_answer.threshold = 42;
        int32_t mode = 5, keep = 0, threshold = 0, cancelled = 0;
        PluginHandle handle = SaverPluginPrepare("bmp", "C:\\x.bmp", &mode, &keep, &threshold, nullptr, &cancelled,
                                                 nullptr);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(mode, 1);
        EXPECT_EQ(keep, c.keep) << c.index;
        EXPECT_EQ(threshold, c.threshold) << c.index;
        EXPECT_TRUE(SaverPluginDispose("bmp", handle, 0));
    }

    // Cancel: the flag, no handle, nothing written to the outputs.
    g_answer = DialogAnswer();
    g_answer.confirm = false;
    int32_t mode = 9, keep = 9, threshold = 9, cancelled = 0;
    EXPECT_EQ(SaverPluginPrepare("png", "C:\\x.png", &mode, &keep, &threshold, nullptr, &cancelled, nullptr), nullptr);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(mode, 9);
    cancelled = 0;
    EXPECT_EQ(SaverPluginBatchPrepare("gif", nullptr, &cancelled), nullptr);
    EXPECT_EQ(cancelled, 1);

    // A batch: one dialog, then every save with its options and no dialog.
    const std::string folder = tqtest::FreshFolder("codecpack_batch");
    g_answer = DialogAnswer();
    g_answer.formatIndex = 7;
    g_answer.dither = 2;
    cancelled = 0;
    PluginHandle batch = SaverPluginBatchPrepare("bmp", nullptr, &cancelled);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(g_answer.calls, 1);
    g_answer.formatIndex = 10;  // a dialog now would choose 24 bits
    const Pixels px = NoisePixels(3 * 2, 8);
    for (const char* name : {"\\b1.bmp", "\\b2.bmp"}) {
        ASSERT_TRUE(Save("bmp", folder + name, 3, 2, px, batch));
        EXPECT_EQ(ReadAll(folder + name), ModelFile16(3, 2, px, 7, 2, 127));
    }
    EXPECT_EQ(g_answer.calls, 1);
    EXPECT_TRUE(SaverPluginBatchDispose("bmp", batch));
}

TEST_F(CodecPack, AFailedSaveLeavesTheOldTargetWholeAndNoTemporaryFile)
{
    const std::string folder = tqtest::FreshFolder("codecpack_replace");
    const std::string target = folder + "\\old.bmp";
    const Bytes old = {'o', 'l', 'd'};
    const Pixels px = NoisePixels(16 * 16, 4);
    auto bitmap = MakeBitmap(16, 16, px);
    const Bytes whole = Written(bitmap.get(), 32);

    // The disk fills up anywhere in the file.
    for (int64_t space : {int64_t(0), int64_t(10), int64_t(54), int64_t(500), int64_t(whole.size() - 1)}) {
        ASSERT_TRUE(WriteAll(target, old));
        g_answer.formatIndex = 11;
        SetSaveDiskSpace(space);
        EXPECT_FALSE(Save("bmp", target, 16, 16, px)) << space;
        EXPECT_EQ(ReadAll(target), old) << space;
        EXPECT_EQ(Names(folder), std::vector<std::string>{"old.bmp"}) << space;
    }
    // Exactly enough room: the new file replaces the old one.
    SetSaveDiskSpace(int64_t(whole.size()));
    EXPECT_TRUE(Save("bmp", target, 16, 16, px));
    EXPECT_EQ(ReadAll(target), whole);
    SetSaveDiskSpace(-1);

    // The swap fails (the system refuses the move): old file, no temporary.
    ASSERT_TRUE(WriteAll(target, old));
    SetReplaceFileFunction([](const char*, const char*, DWORD) -> BOOL {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    });
    EXPECT_FALSE(Save("bmp", target, 16, 16, px));
    SetReplaceFileFunction(nullptr);
    EXPECT_EQ(ReadAll(target), old);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"old.bmp"});

    // A read-only target stays as it is.
    ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(Save("bmp", target, 16, 16, px));
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadAll(target), old);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"old.bmp"});

    // A target that is a folder, and a folder that does not exist.
    ASSERT_TRUE(CreateDirectoryA((folder + "\\dir.bmp").c_str(), nullptr));
    EXPECT_FALSE(Save("bmp", folder + "\\dir.bmp", 16, 16, px));
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"dir.bmp", "old.bmp"}));
    EXPECT_TRUE(GetFileAttributesA((folder + "\\dir.bmp").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(Save("bmp", folder + "\\missing\\new.bmp", 16, 16, px));
    EXPECT_FALSE(Exists(folder + "\\missing"));

    // No commit writes nothing; a commit without an image fails.
    int32_t mode = 1, keep = 0, threshold = 0, cancelled = 0;
    PluginHandle handle = SaverPluginPrepare("bmp", (folder + "\\none.bmp").c_str(), &mode, &keep, &threshold,
                                             nullptr, &cancelled, nullptr);
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(SaverPluginDispose("bmp", handle, 0));
    handle = SaverPluginPrepare("bmp", (folder + "\\none.bmp").c_str(), &mode, &keep, &threshold, nullptr, &cancelled,
                                nullptr);
    EXPECT_FALSE(SaverPluginDispose("bmp", handle, 1));
    // Only the low byte of the flag commits.
    handle = SaverPluginPrepare("bmp", (folder + "\\none.bmp").c_str(), &mode, &keep, &threshold, nullptr, &cancelled,
                                nullptr);
    ASSERT_TRUE(SaverPluginSetInfo("bmp", handle, 2, 2, 1, 0));
    EXPECT_TRUE(SaverPluginDispose("bmp", handle, 0x100));
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"dir.bmp", "old.bmp"}));
}

TEST_F(CodecPack, GdiplusRunsOnlyWhileAFormatNeedsIt)
{
    const std::string folder = tqtest::FreshFolder("codecpack_gdiplus");
    EXPECT_FALSE(IsGdiplusRunning());
    const int32_t starts = GetGdiplusStartCount();
    // Opaque pixels: how GDI+ keeps the colour of translucent ones is its
    // own affair.
    Pixels px = NoisePixels(6 * 4, 9);
    for (uint32_t& v : px) v |= 0xFF000000u;
    // A PNG made through the class library's bridge while a session runs.
    {
        GdiplusSession session;
        ASSERT_TRUE(session.IsStarted());
        auto bitmap = MakeBitmap(6, 4, px);
        TQWin32File* file = OpenWin32File((folder + "\\in.png").c_str(), kTQFileWrite);
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(EncodeImageGdiplus(bitmap.get(), file, 5));
        ASSERT_TRUE(file->Close(false));
        delete file;
    }
    EXPECT_FALSE(IsGdiplusRunning());
    EXPECT_EQ(GetGdiplusStartCount(), starts + 1);
    // Loading it starts GDI+ for the call and stops it afterwards.
    int32_t w = 0, h = 0;
    EXPECT_EQ(Load("png", folder + "\\in.png", &w, &h), px);
    EXPECT_EQ(w, 6);
    EXPECT_FALSE(IsGdiplusRunning());
    EXPECT_EQ(GetGdiplusStartCount(), starts + 2);
    // So does a PNG save (32 bits with alpha: the format's defaults).
    ASSERT_TRUE(Save("png", folder + "\\out.png", 6, 4, px));
    EXPECT_FALSE(IsGdiplusRunning());
    EXPECT_EQ(GetGdiplusStartCount(), starts + 3);
    const Bytes png = ReadAll(folder + "\\out.png");
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
    EXPECT_EQ(Load("png", folder + "\\out.png"), px);
    // A file GDI+ cannot read gives nothing, and GDI+ stops all the same.
    ASSERT_TRUE(WriteAll(folder + "\\bad.jpg", Bytes(100, 0x11)));
    EXPECT_TRUE(Load("jpeg", folder + "\\bad.jpg").empty());
    EXPECT_FALSE(IsGdiplusRunning());
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"bad.jpg", "in.png", "out.png"}));
}
