// The plug-in host in the main window, with the tests' DLLs loaded by the
// real host: plugin.ini's libraries become formats, command processes and
// items of the Image and Filter menus; refused names, missing libraries
// and a dependency that lies only in the current folder are skipped with a
// log line; the plug-ins run through the menus and the runners (applied,
// failed, cancelled, repeated); the host utilities answer on the
// interface thread and from a worker; everything is unloaded with the
// frame.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/ErrorMessages.h"
#include "app/MainWindow.h"
#include "app/plugins/PluginAdapters.h"
#include "app/processes/ProcessRunner.h"
#include "core/TQHistory.h"
#include "core/TQLog.h"
#include "docwindow/DocumentWindow.h"
#include "document/LayerObject.h"
#include "raster/pixels/TQColor64.h"
#include "tests/app/MainWindowTestSupportWin32.h"
#include "tests/app/plugins/PluginLibrariesWin32.h"
#include "tests/app/plugins/ScriptedPlugin.h"
#include "tests/support/TestSupport.h"
#include "tests/win32/TQWin32TestSupport.h"
#include "win32/TQWin32Tablet.h"

namespace {

using tqwin32test::PumpMessages;

std::string MenuText(HMENU menu, int32_t position)
{
    char text[300] = {};
    GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof(text), MF_BYPOSITION);
    return text;
}

class PluginHostWin32Test : public testing::Test {
protected:
    void SetUp() override
    {
        SetMessageBoxAnswer(tqapptest::ScriptedBoxes::Answer, &boxes);
        SetLogObserver(&PluginHostWin32Test::Observe, this);
        TQWin32Tablet::SetLoadingEnabled(false);
        settings = tqtest::TempFolder("plugin_settings");
        root = tqtest::TempFolder("plugin_host");
        folder = root + "\\plugin";
        CreateDirectoryA(folder.c_str(), nullptr);
        GetCurrentDirectoryA(sizeof(savedDirectory), savedDirectory);
    }
    void TearDown() override
    {
        Stop();
        SetCurrentDirectoryA(savedDirectory);
        TQWin32Tablet::SetLoadingEnabled(true);
        SetLogObserver(nullptr, nullptr);
        SetMessageBoxAnswer(nullptr, nullptr);
    }
    static void Observe(const char* message, void* context)
    {
        static_cast<PluginHostWin32Test*>(context)->logLines.push_back(message ? message : "");
    }
    bool Logged(const std::string& part) const
    {
        for (const std::string& line : logLines) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    // The DLLs into a folder, and the list beside them.
    void Install(const std::vector<std::string>& libraries, const std::string& list, const std::string& into = "")
    {
        const std::string target = into.empty() ? folder : into;
        for (const std::string& library : libraries) {
            const std::string from = plugintest::TestPluginLibraryFolder() + "\\" + library;
            ASSERT_TRUE(CopyFileA(from.c_str(), (target + "\\" + library).c_str(), FALSE)) << from;
        }
        if (!list.empty()) tqapptest::WriteBytes(folder + "\\plugin.ini", list);
    }

    void Start()
    {
        main = new tqapptest::FileTestMainWindow(GetModuleHandleW(nullptr));
        main->settingsFolder = TQString((settings + "\\").c_str());
        main->pluginFolder = TQString((folder + "\\").c_str());
        ASSERT_TRUE(tqapptest::StartTestMainWindow(main));
    }
    void Stop() { tqapptest::EndTestMainWindow(main); }

    // The module the host loaded from the plug-in folder (no reference of
    // the test's own), or null.
    HMODULE Module(const std::string& library) { return GetModuleHandleA((folder + "\\" + library).c_str()); }
    template <typename F>
    F Control(const std::string& library, const char* name)
    {
        HMODULE module = Module(library);
        return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
    }
    ScriptedPluginScript* Script(const std::string& library)
    {
        ScriptedPluginScriptOfProc f = Control<ScriptedPluginScriptOfProc>(library, "ScriptedPluginScriptOf");
        return f ? f() : nullptr;
    }
    std::string Log(const std::string& library)
    {
        ScriptedPluginLogProc f = Control<ScriptedPluginLogProc>(library, "ScriptedPluginLog");
        return f ? f() : "";
    }
    void ResetLibrary(const std::string& library)
    {
        ScriptedPluginResetProc f = Control<ScriptedPluginResetProc>(library, "ScriptedPluginReset");
        if (f) f();
    }
    bool LogHas(const std::string& library, const std::string& part) { return Log(library).find(part) != std::string::npos; }

    DocumentWindow* NewDocument()
    {
        if (main->NewDocument() != 0) return nullptr;
        PumpMessages();
        return main->GetActiveDocumentWindow();
    }
    void Command(int32_t id)
    {
        SendMessageW(main->handle, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        PumpMessages();
    }
    uint32_t PixelOf(DocumentWindow* d, int32_t x, int32_t y)
    {
        TQColor64 p = {};
        const VMRect at(x, y, x + 1, y + 1);
        d->layers[0]->CopyToPixels(&p, at, &at);
        return Color64ToArgb32(p);
    }
    int32_t Steps(DocumentWindow* d) { return d->history.steps.GetCount(); }
    bool BoxShown(const char* text) const
    {
        for (const std::string& t : boxes.texts) {
            if (t.find(text) != std::string::npos) return true;
        }
        return false;
    }

    tqapptest::ScriptedBoxes boxes;
    tqapptest::FileTestMainWindow* main = nullptr;
    std::vector<std::string> logLines;
    std::string settings;
    std::string root;
    std::string folder;
    char savedDirectory[MAX_PATH] = {};
};

const char kList[] =
    "[File]\r\n"
    "File0=tp_loader1.dll;one\r\n"
    "File1=tp_full.dll;ext8\r\n"
    "File2=missing.dll;x\r\n"
    "File3=..\\tp_full.dll;up\r\n"
    "[Image3]\r\n"
    "Folder=調整\r\n"
    "File0=tp_full.dll;gray\r\n"
    "File4=tp_image_min.dll;nega\r\n"
    "[Image5]\r\n"
    "Folder=空\r\n"
    "File0=tp_nameonly.dll;x\r\n"
    "[Filter0]\r\n"
    "File=tp_full.dll;blur\r\n";

TEST_F(PluginHostWin32Test, TheListsLibrariesBecomeFormatsCommandsAndMenuItems)
{
    Install({"tp_loader1.dll", "tp_full.dll", "tp_image_min.dll", "tp_nameonly.dll"}, kList);
    // A library of the same name outside the plug-in folder.
    Install({"tp_full.dll"}, "", root);
    Start();

    // The Image menu ends with the folder's pop-up; "空" has none.
    HMENU image = GetSubMenu(main->documentMenu, 2);
    ASSERT_NE(nullptr, image);
    const int32_t last = GetMenuItemCount(image) - 1;
    EXPECT_EQ("調整(&3)", MenuText(image, last));
    HMENU folderMenu = GetSubMenu(image, last);
    ASSERT_NE(nullptr, folderMenu);
    ASSERT_EQ(2, GetMenuItemCount(folderMenu));
    EXPECT_EQ(230u, GetMenuItemID(folderMenu, 0));
    EXPECT_EQ("gray(&0)", MenuText(folderMenu, 0));
    EXPECT_EQ(234u, GetMenuItemID(folderMenu, 1));
    EXPECT_EQ("nega(&4)", MenuText(folderMenu, 1));
    EXPECT_NE("空(&5)", MenuText(image, last - 1));
    HMENU filter = GetSubMenu(main->documentMenu, 5);
    const int32_t lastFilter = GetMenuItemCount(filter) - 1;
    EXPECT_EQ(300u, GetMenuItemID(filter, lastFilter));
    EXPECT_EQ("blur(&0)", MenuText(filter, lastFilter));

    // The processes, in the command table.
    ASSERT_NE(nullptr, dynamic_cast<PluginImageProcess*>(main->FindCommandProcess(230)));
    ASSERT_NE(nullptr, dynamic_cast<PluginImageProcess*>(main->FindCommandProcess(234)));
    ASSERT_NE(nullptr, dynamic_cast<PluginFilterProcess*>(main->FindCommandProcess(300)));
    EXPECT_EQ(kCategoryFilter, main->FindCommandProcess(300)->GetCategory());

    // The formats after the native one: the loader-only library has id -1.
    ASSERT_EQ(3, main->loaders.GetCount());
    ASSERT_EQ(2, main->savers.GetCount());
    EXPECT_EQ(-1, main->loaders[1]->GetLoaderId());
    EXPECT_EQ(1, main->loaders[2]->GetLoaderId());
    EXPECT_EQ(1, main->savers[1]->GetSaverId());
    EXPECT_EQ(main->loaders[2], main->FindLoader("C:\\a.jpeg", -1));
    EXPECT_EQ(main->loaders[1], main->FindLoader("C:\\a.scr", -1));

    // Skipped with a log line: the missing library and the name outside.
    EXPECT_TRUE(Logged("LoadLibrary failed. dll:" + folder + "\\missing.dll error:126"));
    EXPECT_TRUE(Logged("dll:..\\tp_full.dll"));
    EXPECT_EQ(nullptr, GetModuleHandleA((root + "\\tp_full.dll").c_str()));

    // With a document the items are enabled when their menu opens.
    ASSERT_NE(nullptr, NewDocument());
    HMENU bar = GetMenu(main->handle);
    const int32_t shift = IsZoomed(main->GetActiveDocumentWindow()->handle) ? 1 : 0;
    ASSERT_EQ(image, GetSubMenu(bar, 2 + shift));
    main->OnInitMenuPopup(main->handle, reinterpret_cast<WPARAM>(image), MAKELPARAM(2 + shift, 0));
    EXPECT_FALSE(GetMenuState(image, 230, MF_BYCOMMAND) & MF_GRAYED);
    tqapptest::CloseTestDocuments(main);

    // The frame goes: so do the libraries.
    ASSERT_NE(nullptr, Module("tp_full.dll"));
    Stop();
    EXPECT_EQ(nullptr, Module("tp_full.dll"));
    EXPECT_EQ(nullptr, Module("tp_loader1.dll"));
    EXPECT_EQ(nullptr, Module("tp_image_min.dll"));
}

TEST_F(PluginHostWin32Test, AnImagePlugInRunsThroughTheMenuAndItsFailuresAreShown)
{
    Install({"tp_full.dll"}, "[Image0]\r\nFile=tp_full.dll;adj\r\n");
    Start();
    DocumentWindow* d = NewDocument();
    ASSERT_NE(nullptr, d);
    const uint32_t before = PixelOf(d, 3, 3);
    const int32_t steps = Steps(d);
    ResetLibrary("tp_full.dll");

    // Applied: one undo step, the library's pixels on the layer.
    Command(200);
    EXPECT_EQ(0xFF00FF00u, PixelOf(d, 3, 3));
    EXPECT_EQ(steps + 1, Steps(d));
    EXPECT_TRUE(LogHas("tp_full.dll", "ImagePluginPrepare2 adj"));
    EXPECT_TRUE(LogHas("tp_full.dll", "ImagePluginExecute4 adj"));
    EXPECT_TRUE(LogHas("tp_full.dll", "ImagePluginDispose adj"));
    EXPECT_TRUE(boxes.texts.empty());
    ASSERT_TRUE(d->Undo());
    EXPECT_EQ(before, PixelOf(d, 3, 3));
    const int32_t undone = Steps(d);

    ScriptedPluginScript* script = Script("tp_full.dll");
    ASSERT_NE(nullptr, script);
    // The dialog fails after a preview: the user gets error 15, the
    // document stays as it was.
    script->dialogResult = 0;
    Command(200);
    EXPECT_TRUE(BoxShown(GetErrorMessageText(kErrorPluginFailed)));
    EXPECT_EQ(before, PixelOf(d, 3, 3));
    EXPECT_EQ(undone, Steps(d));
    boxes.Clear();

    // Cancelled: nothing shown, nothing changed.
    script->dialogResult = -1;
    Command(200);
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(before, PixelOf(d, 3, 3));

    // "Applied" after an apply that failed: nothing counts as applied.
    script->dialogResult = 1;
    script->executeResult = 0;
    Command(200);
    EXPECT_EQ(before, PixelOf(d, 3, 3));
    EXPECT_EQ(undone, Steps(d));
    script->executeResult = 1;

    // A Prepare the user cancels shows nothing; one that fails shows 15.
    script->prepareCancels = 1;
    Command(200);
    EXPECT_TRUE(boxes.texts.empty());
    script->prepareCancels = 0;
    script->prepareFails = 1;
    Command(200);
    EXPECT_TRUE(BoxShown(GetErrorMessageText(kErrorPluginFailed)));
    script->prepareFails = 0;
    tqapptest::CloseTestDocuments(main);
}

TEST_F(PluginHostWin32Test, AFileFormatOfALibraryOpensAndSavesDocuments)
{
    Install({"tp_full.dll"}, "[File]\r\nFile0=tp_full.dll;scr\r\n");
    Start();
    ResetLibrary("tp_full.dll");
    ScriptedPluginScript* script = Script("tp_full.dll");
    ASSERT_NE(nullptr, script);
    script->loaderWidth = 7;
    script->loaderHeight = 5;
    const std::string file = root + "\\picture.scr";
    tqapptest::WriteBytes(file, "x");
    // Opened through the library's loader: the document walks its Get calls.
    ASSERT_EQ(0, main->OpenDocumentByPath(file.c_str(), -1));
    DocumentWindow* d = main->GetActiveDocumentWindow();
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(7, d->width);
    EXPECT_EQ(5, d->height);
    EXPECT_EQ(0xFF00FF00u, PixelOf(d, 6, 4));
    EXPECT_EQ(1, d->formatId);
    EXPECT_TRUE(LogHas("tp_full.dll", "LoaderPluginPrepare scr " + file + " quiet=0 h=1"));
    EXPECT_TRUE(LogHas("tp_full.dll", "LoaderPluginDispose scr h=1"));

    // Saved through its saver: Prepare, the Set calls, Dispose with commit.
    ResetLibrary("tp_full.dll");
    const std::string saved = root + "\\saved.scr";
    EXPECT_EQ(0, main->SaveDocument(d, saved.c_str(), -1));
    EXPECT_TRUE(LogHas("tp_full.dll", "SaverPluginPrepare2 scr " + saved + " mode=1"));
    EXPECT_TRUE(LogHas("tp_full.dll", "SaverPluginSetInfo2 scr h=1 7x5 1"));
    EXPECT_TRUE(LogHas("tp_full.dll", "SaverPluginDispose scr h=1 commit=1"));
    // A cancelled save dialog of the library: done, nothing written, no box.
    ResetLibrary("tp_full.dll");
    script->prepareCancels = 1;
    EXPECT_EQ(kCommandDone, main->SaveDocument(d, saved.c_str(), -1));
    EXPECT_TRUE(LogHas("tp_full.dll", "SaverPluginDispose scr h=0 commit=0"));
    script->prepareCancels = 0;
    EXPECT_TRUE(boxes.texts.empty());
    tqapptest::CloseTestDocuments(main);
}

TEST_F(PluginHostWin32Test, AFilterRunsItsSettingsAreKeptAndTheRepeatUsesThem)
{
    Install({"tp_full.dll"}, "[Filter0]\r\nFile=tp_full.dll;blur\r\n");
    Start();
    DocumentWindow* d = NewDocument();
    ASSERT_NE(nullptr, d);
    const int32_t steps = Steps(d);
    ScriptedPluginScript* script = Script("tp_full.dll");
    ASSERT_NE(nullptr, script);
    ResetLibrary("tp_full.dll");
    script->storeLength = 4;
    Command(300);
    EXPECT_EQ(0xFF00FF00u, PixelOf(d, 3, 3));
    EXPECT_EQ(steps + 1, Steps(d));
    EXPECT_EQ(300, main->processRunner->GetLastFilterId());
    EXPECT_EQ(4, main->processRunner->GetLastFilterSettingsLength());
    EXPECT_TRUE(LogHas("tp_full.dll", "FilterPluginPrepare blur 512x512 layers=1 settings=-1"));

    // 32942 repeats with the kept block, 33016 asks again.
    script->storeLength = -1;
    ResetLibrary("tp_full.dll");
    script->storeLength = -1;
    Command(32942);
    EXPECT_TRUE(LogHas("tp_full.dll", "settings=4+"));
    auto settingsOf = Control<int32_t(TQ_PLUGIN_CALL*)(uint8_t*, int32_t)>("tp_full.dll", "ScriptedPluginSettings");
    ASSERT_NE(nullptr, settingsOf);
    uint8_t block[4] = {};
    EXPECT_EQ(4, settingsOf(block, 4));
    EXPECT_EQ(1, block[0]);
    EXPECT_EQ(4, block[3]);
    ResetLibrary("tp_full.dll");
    script->storeLength = -1;
    Command(33016);
    EXPECT_TRUE(LogHas("tp_full.dll", "settings=-1"));

    // A result read as a new document through the library's loader calls.
    ResetLibrary("tp_full.dll");
    script->storeLength = -1;
    script->newDocument = 1;
    script->colour = 0xFF0000FFu;
    const int32_t documents = main->GetDocumentCount();
    Command(300);
    EXPECT_EQ(documents + 1, main->GetDocumentCount());
    DocumentWindow* made = main->GetActiveDocumentWindow();
    ASSERT_NE(nullptr, made);
    EXPECT_NE(d, made);
    EXPECT_EQ(4, made->width);
    EXPECT_EQ(3, made->height);
    EXPECT_TRUE(LogHas("tp_full.dll", "LoaderPluginGetInfo2 blur"));
    tqapptest::CloseTestDocuments(main);
}

TEST_F(PluginHostWin32Test, AFilterStepOfABatchAppliesItsBatchSettingsAndKeepsNothing)
{
    Install({"tp_full.dll"}, "[Filter0]\r\nFile=tp_full.dll;blur\r\n");
    Start();
    CommandProcess* listed = main->FindCommandProcess(300);
    ASSERT_NE(nullptr, listed);
    ASSERT_TRUE(listed->IsBatchEnabled());
    std::unique_ptr<CommandProcess> step(listed->Clone());
    ASSERT_NE(nullptr, step);
    ResetLibrary("tp_full.dll");
    ScriptedPluginScript* script = Script("tp_full.dll");
    ASSERT_NE(nullptr, script);
    script->storeLength = 4;
    EXPECT_EQ(1, step->BatchPrepare(main));
    EXPECT_TRUE(step->IsBatchPrepared());
    // A document of a batch: never shown, no undo.
    DocumentWindow document(GetModuleHandleW(nullptr), main);
    ASSERT_TRUE(document.InitNewDocument(16, 12, 0xFFFFFFFFu, false, kFirstLayerRaster));
    document.background = true;
    EXPECT_TRUE(step->ExecuteInBatch(&document));
    EXPECT_EQ(0xFF00FF00u, PixelOf(&document, 3, 3));
    EXPECT_TRUE(LogHas("tp_full.dll", "FilterPluginPrepare blur 16x12 layers=1 settings=-1 batch=1 h=2"));
    // The settings of a batch step are never kept for a repeat.
    EXPECT_TRUE(LogHas("tp_full.dll", "record=0"));
    EXPECT_EQ(0, main->processRunner->GetLastFilterId());
    // A failed dialog fails the step; a cancelled one did not carry it out.
    script->storeLength = -1;
    script->dialogResult = 0;
    EXPECT_FALSE(step->ExecuteInBatch(&document));
    script->dialogResult = -1;
    EXPECT_FALSE(step->ExecuteInBatch(&document));
    EXPECT_TRUE(step->ExecuteInBatch(nullptr));
    EXPECT_TRUE(step->BatchDispose());
    EXPECT_FALSE(step->IsBatchPrepared());
    EXPECT_TRUE(LogHas("tp_full.dll", "FilterPluginBatchDispose blur h=1"));
    step.reset();
}

TEST_F(PluginHostWin32Test, TheUtilitiesAnswerOnTheInterfaceThreadAndForAWorker)
{
    Install({"tp_full.dll"}, "[Image0]\r\nFile=tp_full.dll;util-full\r\n");
    Start();
    auto tableOf = Control<ScriptedPluginTableProc>("tp_full.dll", "ScriptedPluginTable");
    ASSERT_NE(nullptr, tableOf);
    PluginUtility* table = tableOf();
    ASSERT_NE(nullptr, table);
    ASSERT_NE(nullptr, table->ListOpenDocuments);
    ASSERT_EQ(table->FreeResult, table->FreeResultAgain);

    ASSERT_NE(nullptr, NewDocument());
    ASSERT_NE(nullptr, NewDocument());
    PluginUtilityResult* list = table->ListOpenDocuments();
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(2, list->first);
    EXPECT_GE(list->second, 0);
    EXPECT_EQ(0, memcmp(list->block, "無題\0無題\0\0", 11));
    table->FreeResult(list);
    table->FreeResult(nullptr);

    // The work folder, with room for its zero only.
    const TQString work = main->GetWorkFolderBase();
    std::vector<char> buffer(static_cast<size_t>(work.GetLength()) + 1, 'x');
    EXPECT_TRUE(table->GetWorkFolder(buffer.data(), static_cast<int32_t>(buffer.size())));
    EXPECT_EQ(std::string(work.GetData(), static_cast<size_t>(work.GetLength())), std::string(buffer.data()));
    EXPECT_FALSE(table->GetWorkFolder(buffer.data(), work.GetLength()));

    // The composite of a file read for the call, then let go.
    const std::string file = root + "\\picture.tq2";
    ASSERT_TRUE(tqapptest::WriteNativeDocument(file, 6, 5, 0xFF336699u));
    PluginUtilityResult* picture = table->GetDocumentImage(file.c_str());
    ASSERT_NE(nullptr, picture);
    EXPECT_EQ(6, picture->first);
    EXPECT_EQ(5, picture->second);
    const TQColor64* pixels = static_cast<const TQColor64*>(picture->block);
    EXPECT_EQ(0xFF336699u, Color64ToArgb32(pixels[29]));
    table->FreeResult(picture);
    EXPECT_EQ(nullptr, table->GetDocumentImage(""));
    EXPECT_EQ(nullptr, table->GetDocumentImage((root + "\\none.tq2").c_str()));
    EXPECT_EQ(2, main->GetDocumentCount());

    // From a worker: carried to the interface thread while it runs its
    // messages.
    std::atomic<bool> done{false};
    PluginUtilityResult* fromWorker = nullptr;
    bool folderFromWorker = false;
    std::vector<char> workerBuffer(300, 0);
    std::thread worker([&] {
        fromWorker = table->ListOpenDocuments();
        folderFromWorker = table->GetWorkFolder(workerBuffer.data(), 300) != 0;
        done = true;
    });
    for (int32_t i = 0; i < 500 && !done; ++i) {
        PumpMessages();
        Sleep(5);
    }
    worker.join();
    ASSERT_NE(nullptr, fromWorker);
    EXPECT_EQ(2, fromWorker->first);
    table->FreeResult(fromWorker);
    EXPECT_TRUE(folderFromWorker);
    EXPECT_EQ(std::string(buffer.data()), std::string(workerBuffer.data()));

    // A message of that number that no worker sent runs nothing.
    SendMessageW(main->handle, WM_APP + 0x130, 0, 12345);

    // Without a main window every function refuses, on any thread.
    SetMainWindow(nullptr);
    EXPECT_EQ(nullptr, table->ListOpenDocuments());
    EXPECT_FALSE(table->GetWorkFolder(workerBuffer.data(), 300));
    bool refused = false;
    std::thread late([&] { refused = table->ListOpenDocuments() == nullptr; });
    late.join();
    EXPECT_TRUE(refused);
    SetMainWindow(main);
    tqapptest::CloseTestDocuments(main);
}

TEST_F(PluginHostWin32Test, ALibraryFindsItsDependencyBesideItNeverInTheCurrentFolder)
{
    // The dependency in the current folder only: the library is skipped.
    const std::string current = tqtest::TempFolder("plugin_current");
    Install({"tp_needsdep.dll"}, "[Filter0]\r\nFile=tp_needsdep.dll;x\r\n");
    Install({"tp_dependency.dll"}, "", current);
    ASSERT_TRUE(SetCurrentDirectoryA(current.c_str()));
    Start();
    EXPECT_EQ(nullptr, main->FindCommandProcess(300));
    EXPECT_TRUE(Logged("LoadLibrary failed. dll:" + folder + "\\tp_needsdep.dll"));
    Stop();

    // Beside it: loaded.
    Install({"tp_dependency.dll"}, "");
    logLines.clear();
    Start();
    EXPECT_NE(nullptr, main->FindCommandProcess(300));
    EXPECT_FALSE(Logged("LoadLibrary failed."));
}

TEST_F(PluginHostWin32Test, ALibraryThatStartsTheGraphicsLibraryLazilyLoads)
{
    Install({"tp_gdiplus.dll"}, "[File]\r\nFile0=tp_gdiplus.dll;lzy\r\n");
    Start();
    ASSERT_EQ(2, main->loaders.GetCount());
    EXPECT_STREQ("lazy", main->loaders[1]->GetName().GetData());
    auto started = Control<int32_t(TQ_PLUGIN_CALL*)(void)>("tp_gdiplus.dll", "LazyGdiplusStarted");
    ASSERT_NE(nullptr, started);
    EXPECT_EQ(1, started());
}

TEST_F(PluginHostWin32Test, WithoutAListNothingIsAdded)
{
    Start();
    const int32_t imageItems = GetMenuItemCount(GetSubMenu(main->documentMenu, 2));
    const int32_t filterItems = GetMenuItemCount(GetSubMenu(main->documentMenu, 5));
    EXPECT_EQ(1, main->loaders.GetCount());
    EXPECT_EQ(nullptr, main->FindCommandProcess(200));
    Stop();
    // The same list with nothing loadable in it adds nothing either.
    tqapptest::WriteBytes(folder + "\\plugin.ini", "[Image0]\r\nFolder=x\r\nFile0=missing.dll\r\n");
    Start();
    EXPECT_EQ(imageItems, GetMenuItemCount(GetSubMenu(main->documentMenu, 2)));
    EXPECT_EQ(filterItems, GetMenuItemCount(GetSubMenu(main->documentMenu, 5)));
}

} // namespace
