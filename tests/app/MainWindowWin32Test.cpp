// The main window in the test process: what its creation builds (menus,
// bars, tables, heap), new documents and their placement, command routing
// with merged keys, the enable table, the shell's messages and the status
// texts, and the teardown.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "app/CommandProcess.h"
#include "app/MainHeapWin32.h"
#include "app/MainWindow.h"
#include "app/MemoryLimits.h"
#include "app/ProgramServicesWin32.h"
#include "app/processes/ToolProcess.h"
#include "core/TQLog.h"
#include "core/TQMainHeap.h"
#include "docwindow/DocumentExLayerSite.h"
#include "docwindow/DocumentWindow.h"
#include "document/LayerObjectDraw.h"
#include "palettes/CameraToolWindow.h"
#include "palettes/LayerDialog.h"
#include "palettes/ModeToolBar.h"
#include "palettes/PreviewWindow.h"
#include "app/ProgramSettingsWin32.h"
#include "app/processes/ExLayerProcess.h"
#include "palettes/ModelToolWindow.h"
#include "render3d/ModelLayerObject.h"
#include "tests/render3d/ModelFixture.h"
#include "resources/camera.h"
#include "resources/resource.h"
#include "tests/app/MainWindowTestSupportWin32.h"
#include "tests/app/ShellDialogScriptWin32.h"
#include "tests/support/TestSupport.h"
#include "tests/win32/TQWin32TestSupport.h"
#include "win32/TQWin32DialogItemList.h"
#include "win32/TQWin32MessageBox.h"
#include "win32/TQWin32StatusBar.h"
#include "win32/TQWin32Tablet.h"
#include "win32/TQWin32ToolBar.h"

namespace {

using tqwin32test::DrainQuit;
using tqwin32test::PumpMessages;
using tqwin32test::PumpUntil;

// The main window with its commit step recorded. The test process's own
// command line is no document to open: AfterShow is the frame's alone.
class TestMainWindow : public MainWindow {
public:
    explicit TestMainWindow(HINSTANCE instance) : MainWindow(instance) {}
    void AfterShow() override { TQWin32MDIWindow::AfterShow(); }
    bool FinishPendingEditsOf(DocumentWindow* document) override
    {
        calls.push_back("commit");
        committed.push_back(document);
        return commitAnswer;
    }
    std::vector<std::string> calls;
    std::vector<DocumentWindow*> committed;
    bool commitAnswer = true;
};

// A command that records its calls into the main window's list.
class ScriptedProcess : public CommandProcess {
public:
    ScriptedProcess(int32_t id, int32_t category, int32_t result, std::vector<std::string>* log,
                    bool commit = true)
        : CommandProcess(id), category_(category), result_(result), commit_(commit), log_(log)
    {
    }
    CommandProcess* Clone() override { return new ScriptedProcess(*this); }
    void GetName(TQString& name) override { name = "scripted"; }
    int32_t GetCategory() override { return category_; }
    bool NeedsCommit() override
    {
        log_->push_back("needs-commit " + std::to_string(commandId));
        return commit_;
    }
    int32_t Execute(DocumentWindow* document) override
    {
        log_->push_back("execute " + std::to_string(commandId) + (document ? " doc" : " none"));
        return result_;
    }

private:
    int32_t category_;
    int32_t result_;
    bool commit_;
    std::vector<std::string>* log_;
};

using tqapptest::ScriptedBoxes;

// The message boxes answered instead of shown, by script and then 1.
ScriptedBoxes AnsweringOne()
{
    ScriptedBoxes boxes;
    boxes.answer = 1;
    return boxes;
}

std::wstring MenuText(HMENU menu, int32_t position)
{
    wchar_t text[128] = {};
    GetMenuStringW(menu, static_cast<UINT>(position), text, 128, MF_BYPOSITION);
    return text;
}

// Creates the frame as the program does, with a class of its own.
bool CreateFrame(MainWindow* main)
{
    TQWin32MDIWindowCreateInfo info;
    info.className.Assign(L"tequo2 test frame");
    info.title.Assign(kMainWindowTitle);
    info.showCommand = SW_SHOW;
    info.frameMenuResource = MAKEINTRESOURCEA(IDR_MENU_FRAME);
    info.documentMenuResource = MAKEINTRESOURCEA(IDR_MENU_DOCUMENT);
    info.icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_TEQUO2));
    return main->CreateAndShow(&info);
}

void CloseFrame(MainWindow* main)
{
    if (main->handle && IsWindow(main->handle)) {
        SendMessageW(main->handle, WM_CLOSE, 0, 0);
        PumpMessages();
        if (main->handle && IsWindow(main->handle)) DestroyWindow(main->handle);
    }
    DrainQuit();
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetMessageBoxAnswer(ScriptedBoxes::Answer, &boxes);
        // The tests run without a pen tablet, as the program's tests do.
        TQWin32Tablet::SetLoadingEnabled(false);
        main = new TestMainWindow(GetModuleHandleW(nullptr));
        // The settings files of these tests live in a folder of their own.
        main->settingsFolder = TQString((tqtest::TempFolder("main_window_settings") + "\\").c_str());
        SetMainWindow(main);
        TQWin32MainWindow = main;
        created = CreateFrame(main);
        PumpMessages();
    }

    void TearDown() override
    {
        CloseFrame(main);
        TQWin32Tablet::SetLoadingEnabled(true);
        TQWin32MainWindow = nullptr;
        SetMainWindow(nullptr);
        delete main;
        SetMessageBoxAnswer(nullptr, nullptr);
        EXPECT_EQ(nullptr, GetShellServices() == static_cast<ShellServices*>(main) ? main : nullptr);
    }

    // File > New through the command handler; the new active document.
    DocumentWindow* New()
    {
        SendMessageW(main->handle, WM_COMMAND, MAKEWPARAM(32773, 0), 0);
        PumpMessages();
        return main->GetActiveDocumentWindow();
    }

    std::wstring StatusText(int32_t part)
    {
        wchar_t text[128] = {};
        if (!main->statusBar || main->statusBar->GetText(text, 128, part) != 1) return L"?";
        return text;
    }

    bool ButtonEnabled(int32_t id) { return SendMessageW(main->toolBar->handle, TB_ISBUTTONENABLED, id, 0) != 0; }
    bool ButtonChecked(int32_t id) { return SendMessageW(main->toolBar->handle, TB_ISBUTTONCHECKED, id, 0) != 0; }

    ScriptedBoxes boxes = AnsweringOne();
    // File dialogs are cancelled, the new-image dialog accepts its values.
    tqapptest::ShellDialogScript dialogs;
    TestMainWindow* main = nullptr;
    bool created = false;
};

TEST_F(MainWindowTest, CreationBuildsFrameMenuBarsAndTables)
{
    ASSERT_TRUE(created);
    // Menu 109: File, View, Help.
    HMENU bar = GetMenu(main->handle);
    ASSERT_NE(nullptr, bar);
    ASSERT_EQ(3, GetMenuItemCount(bar));
    EXPECT_EQ(L"ファイル(&F)", MenuText(bar, 0));
    EXPECT_EQ(L"表示(&V)", MenuText(bar, 1));
    EXPECT_EQ(L"ヘルプ(&H)", MenuText(bar, 2));

    // Five status parts with their right edges and the texts without a
    // document.
    ASSERT_NE(nullptr, main->statusBar);
    int edges[8] = {};
    ASSERT_EQ(5, SendMessageW(main->statusBar->handle, SB_GETPARTS, 8, reinterpret_cast<LPARAM>(edges)));
    EXPECT_EQ(92, edges[0]);
    EXPECT_EQ(328, edges[1]);
    EXPECT_EQ(408, edges[2]);
    EXPECT_EQ(458, edges[3]);
    EXPECT_EQ(-1, edges[4]);
    EXPECT_EQ(L"X:---- Y:----", StatusText(0));
    EXPECT_EQ(L"R:--- G:--- B:--- H:--- S:--- V:---", StatusText(1));
    EXPECT_EQ(L"---- x ----", StatusText(2));
    EXPECT_EQ(L"----%", StatusText(3));

    // Sixteen tool-bar entries (14 buttons, 2 separators); without a
    // document only New, Open, the grid and the path view are live.
    ASSERT_NE(nullptr, main->toolBar);
    EXPECT_EQ(16, SendMessageW(main->toolBar->handle, TB_BUTTONCOUNT, 0, 0));
    EXPECT_TRUE(ButtonEnabled(32773));
    EXPECT_TRUE(ButtonEnabled(32776));
    for (int32_t id : {32808, 32807, 32832, 32833, 32834, 32830, 32831, 33019, 32934, 32935}) {
        EXPECT_FALSE(ButtonEnabled(id)) << id;
    }
    EXPECT_FALSE(ButtonChecked(32929));
    EXPECT_TRUE(ButtonChecked(33222));

    // The command table in its order: 1 + ... ids; the first and last, the
    // extended-layer processes at their place, and one object per id.
    EXPECT_EQ(32773, main->commands.Get(0)->GetCommandId());
    EXPECT_EQ(156, main->commands.Get(main->commands.GetCount() - 1)->GetCommandId());
    // File 11, Edit 10, Image 9, Layer 30 (with the three extended-layer
    // processes), Select 11, filter commands 2, Path 77, View 13, Window 6,
    // Help 3, Tool 33.
    EXPECT_EQ(205, main->commands.GetCount());
    for (int32_t i = 0; i < main->commands.GetCount(); ++i) {
        const int32_t id = main->commands.Get(i)->GetCommandId();
        EXPECT_EQ(main->commands.Get(i), main->commands.Find(id)) << "id " << id << " twice";
    }
    ASSERT_EQ(3, main->exLayerProcesses.GetCount());
    EXPECT_EQ(main->FindCommandProcess(33259), main->FindExLayerProcess(0x5593FB48u));
    EXPECT_EQ(main->FindCommandProcess(33256), main->FindExLayerProcess(0x3D6A454Du));
    EXPECT_EQ(nullptr, main->FindExLayerProcess(0x12345678u));
    EXPECT_EQ(main->commands.Get(33), main->FindCommandProcess(33259));

    // Tool windows are real objects; index 8 is none.
    for (int32_t i = 0; i < kToolWindowCount; ++i) EXPECT_NE(nullptr, main->GetToolWindow(i)) << i;
    EXPECT_EQ(nullptr, main->GetToolWindow(8));
    EXPECT_EQ(nullptr, main->GetToolWindow(-1));

    // The heap, its budget and the native format.
    ASSERT_NE(nullptr, main->heap);
    EXPECT_EQ(static_cast<TQHeap*>(main->heap), GetMainHeap());
    EXPECT_EQ(HeapBudgetForLimit(main->memoryLimitMB), main->heap->GetBudget());
    ASSERT_EQ(1, main->savers.GetCount());
    ASSERT_EQ(1, main->loaders.GetCount());
    EXPECT_EQ(0, main->savers[0]->GetSaverId());
    EXPECT_EQ(0, main->loaders[0]->GetLoaderId());
    EXPECT_EQ(static_cast<ShellServices*>(main), GetShellServices());

    // The keyboard: 99 entries, three keys merged.
    EXPECT_EQ(99, main->accelerators.GetCount());
    EXPECT_EQ(3, main->GetMergedKeys().GetGroupCount());
    EXPECT_NE(nullptr, main->acceleratorTable);
    EXPECT_NE(0u, main->clipboardFormat);
    for (int32_t i = 0; i < kCursorCount; ++i) EXPECT_NE(nullptr, main->cursors[i]) << i;
}

TEST_F(MainWindowTest, NewGivesA512DocumentAndSwitchesToTheDocumentMenu)
{
    ASSERT_TRUE(created);
    DocumentWindow* first = New();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(512, first->width);
    EXPECT_EQ(512, first->height);
    EXPECT_EQ(1, first->layers.GetCount());
    EXPECT_EQ(4, first->zoomStep);
    wchar_t title[32] = {};
    GetWindowTextW(first->handle, title, 32);
    EXPECT_EQ(std::wstring(L"無題"), std::wstring(title).substr(0, 2));

    // Menu 129: ten menus, Help last.
    ASSERT_FALSE(IsZoomed(first->handle));
    HMENU bar = GetMenu(main->handle);
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ(10, GetMenuItemCount(bar));
    EXPECT_EQ(L"ファイル(&F)", MenuText(bar, 0));
    EXPECT_EQ(L"パス(&P)", MenuText(bar, 6));
    EXPECT_EQ(L"ヘルプ(&H)", MenuText(bar, 9));
    EXPECT_TRUE(ButtonEnabled(32807));
    EXPECT_TRUE(ButtonEnabled(32934));

    // Placement: the client area at (24, 48) of the MDI client, the next
    // one 48 pixels further right and down.
    POINT origin = {0, 0};
    MapWindowPoints(first->handle, main->control, &origin, 1);
    EXPECT_EQ(24, origin.x);
    EXPECT_EQ(48, origin.y);
    DocumentWindow* second = New();
    ASSERT_NE(nullptr, second);
    ASSERT_NE(first, second);
    POINT next = {0, 0};
    MapWindowPoints(second->handle, main->control, &next, 1);
    EXPECT_EQ(72, next.x);
    EXPECT_EQ(96, next.y);

    // The Window menu (the bar's ウィンドウ) lists both documents, the
    // active one checked, also with the active one maximised.
    for (bool maximised : {false, true}) {
        SCOPED_TRACE(maximised);
        if (maximised) {
            SendMessageW(main->control, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(second->handle), 0);
            PumpMessages();
        }
        HMENU menuBar = GetMenu(main->handle);
        HMENU window = nullptr;
        for (int32_t i = 0; i < GetMenuItemCount(menuBar); ++i) {
            if (MenuText(menuBar, i) == L"ウィンドウ(&W)") window = GetSubMenu(menuBar, i);
        }
        ASSERT_NE(nullptr, window);
        std::vector<UINT> listed;
        UINT checked = 0;
        for (int32_t i = 0; i < GetMenuItemCount(window); ++i) {
            const UINT id = GetMenuItemID(window, i);
            if (id >= 2000 && id < 2100) {
                listed.push_back(id);
                if (GetMenuState(window, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) checked = id;
            }
        }
        EXPECT_EQ(2u, listed.size()) << "the documents are listed";
        EXPECT_EQ(static_cast<UINT>(GetDlgCtrlID(second->handle)), checked);
    }
}

TEST_F(MainWindowTest, ActivatingADocumentShowsItInTheLayerPanelAndThePreview)
{
    ASSERT_TRUE(created);
    LayerDialog* layers = main->GetLayerDialog();
    PreviewWindow* preview = main->GetPreviewWindow();
    ASSERT_NE(nullptr, layers);
    ASSERT_NE(nullptr, preview);
    ASSERT_NE(nullptr, layers->handle);
    ASSERT_NE(nullptr, preview->handle);
    EXPECT_EQ(nullptr, layers->document);

    DocumentWindow* first = New();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, layers->document);
    EXPECT_EQ(first, preview->document);
    ASSERT_EQ(0, first->AddDrawLayer());
    PumpMessages();
    EXPECT_EQ(2, layers->list->GetCount());

    DocumentWindow* second = New();
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(second, layers->document);
    EXPECT_EQ(second, preview->document);
    EXPECT_EQ(1, layers->list->GetCount());

    // Back to the first: both follow, the panel with its two rows.
    SendMessageW(main->control, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(first->handle), 0);
    PumpMessages();
    EXPECT_EQ(first, main->GetActiveDocumentWindow());
    EXPECT_EQ(first, layers->document);
    EXPECT_EQ(first, preview->document);
    EXPECT_EQ(2, layers->list->GetCount());
    // The first document was changed: it closes without saving.
    boxes.answer = IDNO;
}

TEST_F(MainWindowTest, PlacementLowersTheZoomOfLargeCanvasesAndKeepsAMinimumSize)
{
    ASSERT_TRUE(created);
    struct Case {
        int32_t width, height;
        int32_t step, cx, cy;
    } cases[] = {
        {100, 100, 4, 132, 132},
        {10, 10, 4, 128, 128},
        {5120, 5120, 0, 544, 544},
    };
    for (const Case& c : cases) {
        DocumentWindow document(GetModuleHandleW(nullptr), main);
        document.width = c.width;
        document.height = c.height;
        TQWin32MDIDocumentCreateInfo info;
        info.window = &document;
        main->cascade = 0;
        main->PlaceNewDocument(&info);
        info.window = nullptr;
        EXPECT_EQ(c.step, document.zoomStep) << c.width;
        EXPECT_EQ(kZoomPercents[c.step], document.zoomPercent) << c.width;
        EXPECT_EQ(c.cx, info.width) << c.width;
        EXPECT_EQ(c.cy, info.height) << c.width;
    }
    // A window that would come within 48 pixels of the edge starts the
    // cascade again.
    DocumentWindow document(GetModuleHandleW(nullptr), main);
    document.width = main->clientWidth - 200;
    document.height = 100;
    TQWin32MDIDocumentCreateInfo info;
    info.window = &document;
    main->cascade = 3;
    main->PlaceNewDocument(&info);
    info.window = nullptr;
    EXPECT_EQ(24, info.x);
    EXPECT_EQ(48, info.y);
    EXPECT_EQ(0, main->cascade);
}

TEST_F(MainWindowTest, RoutingFindsTheFirstProcessCommitsFirstAndRefusesDuringADrag)
{
    ASSERT_TRUE(created);
    std::vector<std::string>& log = main->calls;
    // Two processes with one id: the first in the table answers.
    main->commands.Append(new ScriptedProcess(41000, kCategoryEdit, -1, &log));
    main->commands.Append(new ScriptedProcess(41000, kCategoryEdit, -1, &log));
    main->commands.Append(new ScriptedProcess(41001, kCategorySelect, -1, &log, false));

    SendMessageW(main->handle, WM_COMMAND, 41000, 0);
    EXPECT_EQ((std::vector<std::string>{"execute 41000 none"}), log);

    DocumentWindow* document = New();
    ASSERT_NE(nullptr, document);
    log.clear();
    SendMessageW(main->handle, WM_COMMAND, 41000, 0);
    SendMessageW(main->handle, WM_COMMAND, 41001, 0);
    EXPECT_EQ((std::vector<std::string>{"needs-commit 41000", "commit", "execute 41000 doc", "needs-commit 41001",
                                        "execute 41001 doc"}),
              log);

    // A command during a pointer drag is dropped silently.
    log.clear();
    document->toolInProgress = 3;
    SendMessageW(main->handle, WM_COMMAND, 41000, 0);
    document->toolInProgress = -1;
    EXPECT_TRUE(log.empty());

    // A pending transform that could not be committed stops the command.
    main->commitAnswer = false;
    SendMessageW(main->handle, WM_COMMAND, 41000, 0);
    main->commitAnswer = true;
    EXPECT_EQ((std::vector<std::string>{"needs-commit 41000", "commit"}), log);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(MainWindowTest, ResultsRefreshShowErrorsOrGoToTheFramework)
{
    ASSERT_TRUE(created);
    std::vector<std::string>& log = main->calls;
    main->commands.Append(new ScriptedProcess(41002, kCategoryFile, 16, &log));
    SendMessageW(main->handle, WM_COMMAND, 41002, 0);
    ASSERT_EQ(1u, boxes.texts.size());
    EXPECT_EQ("コマンドの実行に失敗しました。\n", boxes.texts[0]);
    EXPECT_EQ("エラー", boxes.captions[0]);

    // -4 (the Window commands): the frame's own handling switches documents.
    DocumentWindow* first = New();
    DocumentWindow* second = New();
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(second, main->GetActiveDocumentWindow());
    SendMessageW(main->handle, WM_COMMAND, 33254, 0);
    PumpMessages();
    EXPECT_EQ(first, main->GetActiveDocumentWindow());
    // An id no process knows goes the same way (quietly).
    SendMessageW(main->handle, WM_COMMAND, 45678, 0);
    EXPECT_EQ(1u, boxes.texts.size());
}

// Quit with a document open ends the frame, not only the document.
TEST_F(MainWindowTest, QuitClosesTheFrameWithItsDocuments)
{
    ASSERT_TRUE(created);
    ASSERT_NE(nullptr, New());
    ASSERT_NE(nullptr, New());
    HWND frame = main->handle;
    SendMessageW(frame, WM_COMMAND, 105, 0);
    PumpMessages();
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_TRUE(DrainQuit());
}

TEST_F(MainWindowTest, MergedKeysChooseByCategoryAndNeverFallBack)
{
    ASSERT_TRUE(created);
    std::vector<std::string>& log = main->calls;
    // The real table's groups: Insert, Delete, Ctrl+D.
    const MergedKeyTable& keys = main->GetMergedKeys();
    ASSERT_EQ(3, keys.GetGroupCount());
    EXPECT_EQ(32882, keys.GetCandidate(0, 0));
    EXPECT_EQ(33040, keys.GetCandidate(0, 1));

    // Without a document neither candidate of Insert is eligible.
    EXPECT_EQ(0, main->ChooseMergedCommand(0, nullptr, false));
    EXPECT_EQ(0, main->ChooseMergedCommand(2, nullptr, false));

    DocumentWindow* document = New();
    ASSERT_NE(nullptr, document);
    // A raster layer: the fill (category 1 beats the path's 0).
    EXPECT_EQ(32882, main->ChooseMergedCommand(0, document, false));
    EXPECT_EQ(32881, main->ChooseMergedCommand(1, document, false));
    // On an active path layer the path command is taken at once; it is
    // disabled here (no path to edit), and then the key does nothing.
    EXPECT_EQ(0, main->ChooseMergedCommand(0, document, true));
    // Ctrl+D: deselect (category 4) wins, but nothing is selected.
    EXPECT_EQ(0, main->ChooseMergedCommand(2, document, false));

    // Through the handler: the chosen process runs, the other does not.
    // (The extended-layer table names processes of the command table.)
    main->exLayerProcesses.SetSize(0);
    main->commands.Clear();
    main->commands.Append(new ScriptedProcess(32882, kCategoryEdit, -1, &log));
    main->commands.Append(new ScriptedProcess(33040, kCategoryPath, -1, &log));
    log.clear();
    SendMessageW(main->handle, WM_COMMAND, kMergedKeyBase + 0, 0);
    EXPECT_EQ((std::vector<std::string>{"needs-commit 32882", "commit", "execute 32882 doc"}), log);
    // Equal priorities keep the earlier candidate of the group, whatever
    // the order of the table.
    main->commands.Clear();
    main->commands.Append(new ScriptedProcess(33040, kCategoryFile, -1, &log));
    main->commands.Append(new ScriptedProcess(32882, kCategoryFile, -1, &log));
    EXPECT_EQ(32882, main->ChooseMergedCommand(0, document, false));
    // A higher priority later in the group wins.
    main->commands.Clear();
    main->commands.Append(new ScriptedProcess(32882, kCategoryPath, -1, &log));
    main->commands.Append(new ScriptedProcess(33040, kCategoryTool, -1, &log));
    EXPECT_EQ(33040, main->ChooseMergedCommand(0, document, false));
    // An id beyond the groups is an ordinary id: no process, so only the
    // pending edits are finished before the frame's handling.
    log.clear();
    SendMessageW(main->handle, WM_COMMAND, kMergedKeyBase + 3, 0);
    EXPECT_EQ((std::vector<std::string>{"commit"}), log);
}

TEST_F(MainWindowTest, EnableTableFollowsTheDocument)
{
    ASSERT_TRUE(created);
    // Without a document.
    struct NoDocument {
        int32_t category, id;
        bool enabled;
    } none[] = {
        {0, 32808, false}, {0, 32807, false}, {0, 32773, true},  {0, 32884, false}, {1, 32830, false},
        {2, 32939, false}, {3, 32836, false}, {4, 32814, false}, {5, 32942, false}, {6, 33224, false},
        {7, 32920, true},  {8, 32780, true},  {9, 104, true},    {10, 508, true},   {11, 1, true},
    };
    for (const NoDocument& c : none) {
        EXPECT_EQ(c.enabled, main->IsCommandEnabled(nullptr, c.category, c.id)) << c.category << "/" << c.id;
    }

    DocumentWindow* d = New();
    ASSERT_NE(nullptr, d);
    // A new document: never saved, one layer, nothing to undo.
    EXPECT_TRUE(main->IsCommandEnabled(d, 0, 32808));
    EXPECT_TRUE(main->IsCommandEnabled(d, 0, 32807));
    EXPECT_FALSE(main->IsCommandEnabled(d, 1, 32830));
    EXPECT_FALSE(main->IsCommandEnabled(d, 1, 32831));
    EXPECT_TRUE(main->IsCommandEnabled(d, 1, 32882));
    EXPECT_TRUE(main->IsCommandEnabled(d, 1, 32881));
    EXPECT_TRUE(main->IsCommandEnabled(d, 2, 32939));
    for (int32_t id : {32775, 32846, 32847, 32848, 32849, 32855, 32864}) {
        EXPECT_FALSE(main->IsCommandEnabled(d, 3, id)) << id;
    }
    EXPECT_TRUE(main->IsCommandEnabled(d, 3, 32836));
    EXPECT_TRUE(main->IsCommandEnabled(d, 4, 32814));
    EXPECT_FALSE(main->IsCommandEnabled(d, 4, 32817));
    EXPECT_FALSE(main->IsCommandEnabled(d, 4, 33060));
    EXPECT_FALSE(main->IsCommandEnabled(d, 5, 32942));
    EXPECT_FALSE(main->IsCommandEnabled(d, 6, 33224));
    EXPECT_FALSE(main->IsCommandEnabled(d, 6, 33040));
    EXPECT_TRUE(main->IsCommandEnabled(d, 10, 508));

    // Three layers with the middle one current: every move and merge.
    for (int32_t i = 0; i < 2; ++i) {
        LayerObjectDraw* layer = new LayerObjectDraw(d, "layer", d->width, d->height);
        layer->Acquire();
        d->layers.Add(layer);
    }
    d->currentLayer = 1;
    for (int32_t id : {32775, 32846, 32847, 32848, 32849, 32855, 32864}) {
        EXPECT_TRUE(main->IsCommandEnabled(d, 3, id)) << id;
    }
    d->currentLayer = 0;
    EXPECT_FALSE(main->IsCommandEnabled(d, 3, 32846));
    EXPECT_TRUE(main->IsCommandEnabled(d, 3, 32848));
    d->currentLayer = 2;
    EXPECT_TRUE(main->IsCommandEnabled(d, 3, 32847));
    EXPECT_FALSE(main->IsCommandEnabled(d, 3, 32849));

    // Undo and redo follow the history position; a saved, unmodified
    // document has nothing to save.
    ASSERT_TRUE(d->history.Add(new TQHistoryData()));
    ASSERT_TRUE(d->history.Add(new TQHistoryData()));
    EXPECT_TRUE(main->IsCommandEnabled(d, 1, 32830));
    EXPECT_FALSE(main->IsCommandEnabled(d, 1, 32831));
    d->history.position = 2;
    EXPECT_FALSE(main->IsCommandEnabled(d, 1, 32830));
    EXPECT_TRUE(main->IsCommandEnabled(d, 1, 32831));
    d->history.position = 0;
    d->filePath = "C:\\a.tq2";
    d->modified = false;
    EXPECT_FALSE(main->IsCommandEnabled(d, 0, 32808));
    d->modified = true;
    EXPECT_TRUE(main->IsCommandEnabled(d, 0, 32808));

    // The transform resets: a region moved from its set-up corners, a pivot.
    d->transform.handleState = 1;
    d->transform.corners[2].x = d->transform.setupCorners[2].x + 0.5;
    EXPECT_TRUE(main->IsCommandEnabled(d, 4, 33060));
    d->transform.corners[2].x = d->transform.setupCorners[2].x + 1e-9;
    EXPECT_FALSE(main->IsCommandEnabled(d, 4, 33060));
    d->transform.hasPivot = 1;
    EXPECT_TRUE(main->IsCommandEnabled(d, 4, 33058));
    d->transform.handleState = 0;
    EXPECT_FALSE(main->IsCommandEnabled(d, 4, 33058));

    // The menus: opening Edit grays Undo and enables Redo from the history.
    d->history.position = 1;
    HMENU bar = GetMenu(main->handle);
    const int32_t offset = IsZoomed(d->handle) ? 1 : 0;
    HMENU edit = GetSubMenu(bar, 1 + offset);
    ASSERT_NE(nullptr, edit);
    SendMessageW(main->handle, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(edit), MAKELPARAM(1 + offset, 0));
    EXPECT_FALSE(GetMenuState(edit, 32830, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(edit, 32831, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(edit, 32833, MF_BYCOMMAND) & MF_GRAYED);
    HMENU layerMenu = GetSubMenu(bar, 3 + offset);
    SendMessageW(main->handle, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(layerMenu), MAKELPARAM(3 + offset, 0));
    // The bottom layer is current: down and merge down are off, up is on.
    EXPECT_TRUE(GetMenuState(layerMenu, 32849, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(layerMenu, 32855, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(layerMenu, 32847, MF_BYCOMMAND) & MF_GRAYED);
    HMENU view = GetSubMenu(bar, 7 + offset);
    SendMessageW(main->handle, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(view), MAKELPARAM(7 + offset, 0));
    EXPECT_TRUE(GetMenuState(view, 33222, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(view, 32929, MF_BYCOMMAND) & MF_CHECKED);
    d->ownGrid = true;
    d->gridOn = true;
    SendMessageW(main->handle, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(view), MAKELPARAM(7 + offset, 0));
    EXPECT_TRUE(GetMenuState(view, 32929, MF_BYCOMMAND) & MF_CHECKED);
    // The frame closes the document at the end: unmodified, so that no save
    // question comes up (saving is not built yet and would fail each time).
    d->modified = false;
}

TEST_F(MainWindowTest, HandOverOpensThePathWithinTheBoundAndIgnoresOtherTags)
{
    ASSERT_TRUE(created);
    std::string path = "C:\\" + std::string(255, 'a');  // 258 bytes
    COPYDATASTRUCT record;
    FillHandOverRecord(&record, path.c_str());
    EXPECT_EQ(259u, record.cbData);
    EXPECT_EQ(0, SendMessageW(main->handle, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record)));
    // The opening reports the path it could not read.
    ASSERT_EQ(1u, boxes.texts.size());
    EXPECT_EQ("ファイルが正しく読み込めませんでした。\n\n" + path + "\n", boxes.texts[0]);

    std::string longer = path + "b";
    FillHandOverRecord(&record, longer.c_str());
    EXPECT_EQ(260u, record.cbData);
    EXPECT_EQ(0, SendMessageW(main->handle, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record)));
    EXPECT_EQ(1u, boxes.texts.size());

    record.dwData = 0x12345678;
    record.cbData = 3;
    record.lpData = const_cast<char*>("ab");
    SendMessageW(main->handle, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record));
    EXPECT_EQ(1u, boxes.texts.size());
}

TEST_F(MainWindowTest, ErrorsAfterOutOfMemoryShowOnlyNewKinds)
{
    ASSERT_TRUE(created);
    main->ShowErrorMessage(2);
    main->ShowErrorMessage(2);
    main->ShowErrorMessage(1);
    main->errors.SetDetail(TQString("D:\\x.tq2"));
    main->ShowErrorMessage(4);
    main->ShowErrorMessage(18);
    ASSERT_EQ(3u, boxes.texts.size());
    EXPECT_EQ(0u, boxes.texts[0].find("作業用メモリを確保できませんでした。"));
    EXPECT_EQ(0u, boxes.texts[1].find("作業用メモリが不足しています。"));
    EXPECT_EQ("ファイルの保存に失敗しました。\n\nD:\\x.tq2\n", boxes.texts[2]);
}

TEST_F(MainWindowTest, StatusTextsAndViewButtons)
{
    ASSERT_TRUE(created);
    const VMPoint point(-3, 41);
    const TQColor64 pixel = {65280, 32768, 0, 65280};
    main->ShowPointerStatus(&point, &pixel);
    main->ShowSizeStatus(1, 1);
    main->ShowZoomStatus(1600);
    main->ShowStatusText(4, "カメラ");
    EXPECT_EQ(L"X:  -3 Y:  41", StatusText(0));
    EXPECT_EQ(L"R:255 G:128 B:  0 H: 30 S:255 V:255", StatusText(1));
    EXPECT_EQ(L"   1 x    1", StatusText(2));
    EXPECT_EQ(L"1600%", StatusText(3));
    EXPECT_EQ(L"カメラ", StatusText(4));
    main->ShowPointerStatus(&point, nullptr);
    EXPECT_EQ(L"R:--- G:--- B:--- H:--- S:--- V:---", StatusText(1));

    // The grid button follows the document's own grid when it has one.
    DocumentWindow* d = New();
    ASSERT_NE(nullptr, d);
    d->ownGrid = true;
    d->gridOn = true;
    main->UpdateViewToolButtons();
    EXPECT_TRUE(ButtonChecked(32929));
    d->ownGrid = false;
    main->UpdateViewToolButtons();
    EXPECT_FALSE(ButtonChecked(32929));
    main->grid.on = true;
    main->UpdateViewToolButtons();
    EXPECT_TRUE(ButtonChecked(32929));

    // Closing the last document puts the frame back in its empty state.
    main->ShowZoomStatus(100);
    SendMessageW(main->handle, WM_COMMAND, 32780, 0);
    PumpMessages();
    EXPECT_EQ(nullptr, main->GetActiveDocumentWindow());
    EXPECT_EQ(L"----%", StatusText(3));
    EXPECT_FALSE(ButtonEnabled(32807));
    EXPECT_EQ(3, GetMenuItemCount(GetMenu(main->handle)));
}

TEST_F(MainWindowTest, TheStatusBarShowsTheActiveDocumentsZoomAndSize)
{
    ASSERT_TRUE(created);
    // A new document shows its zoom and size at once, before any change of
    // the view.
    main->newWidth = 64;
    main->newHeight = 48;
    DocumentWindow* first = New();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(L" 100%", StatusText(3));
    EXPECT_EQ(L"  64 x   48", StatusText(2));
    main->newWidth = 30;
    main->newHeight = 20;
    DocumentWindow* second = New();
    ASSERT_NE(nullptr, second);
    ASSERT_NE(first, second);
    second->SetZoom(second->zoomStep + 1);
    EXPECT_EQ(L" 200%", StatusText(3));
    EXPECT_EQ(L"  30 x   20", StatusText(2));
    // Switching documents shows the other one's.
    SendMessageW(main->control, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(first->handle), 0);
    PumpMessages();
    ASSERT_EQ(first, main->GetActiveDocumentWindow());
    EXPECT_EQ(L" 100%", StatusText(3));
    EXPECT_EQ(L"  64 x   48", StatusText(2));
    SendMessageW(main->control, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(second->handle), 0);
    PumpMessages();
    EXPECT_EQ(L" 200%", StatusText(3));
    EXPECT_EQ(L"  30 x   20", StatusText(2));
    // An opened file too, as the program opens one given at the start.
    const std::string path = tqtest::TempFolder("status_open") + "\\opened.tq2";
    ASSERT_TRUE(tqapptest::WriteNativeDocument(path, 40, 30, 0xFF336699u));
    main->OpenFileAndReport(path.c_str());
    PumpMessages();
    DocumentWindow* opened = main->GetActiveDocumentWindow();
    ASSERT_NE(nullptr, opened);
    ASSERT_NE(second, opened);
    EXPECT_EQ(L"  40 x   30", StatusText(2));
    EXPECT_EQ(L" 100%", StatusText(3));
    // Closing the active document shows the one that becomes active.
    opened->modified = false;
    SendMessageW(opened->handle, WM_CLOSE, 0, 0);
    PumpMessages();
    DocumentWindow* left = main->GetActiveDocumentWindow();
    ASSERT_TRUE(left == first || left == second);
    EXPECT_EQ(left == second ? L" 200%" : L" 100%", StatusText(3));
    EXPECT_EQ(left == second ? L"  30 x   20" : L"  64 x   48", StatusText(2));
}

// The save question: cancel keeps the document, "保存しないで閉じる" lets it
// close, a save that does not succeed asks again.
TEST_F(MainWindowTest, SaveQuestionAsksAgainUntilSavedOrDecided)
{
    ASSERT_TRUE(created);
    DocumentWindow* d = New();
    ASSERT_NE(nullptr, d);
    boxes.texts.clear();
    boxes.script = {2};
    EXPECT_FALSE(main->QuerySaveDocument(d));
    ASSERT_EQ(1u, boxes.texts.size());
    EXPECT_EQ("内容が変更されています。\n\n無題\n", boxes.texts[0]);
    EXPECT_EQ("保存の確認", boxes.captions[0]);

    // Save of a document never saved goes to Save as, whose dialog is
    // cancelled, as is Save as itself: asked again each time.
    boxes.texts.clear();
    boxes.script = {1, 6, 7};
    EXPECT_TRUE(main->QuerySaveDocument(d));
    EXPECT_EQ(3u, boxes.texts.size());

    d->filePath = "C:\\絵\\a.tq2";
    boxes.texts.clear();
    boxes.script = {7};
    EXPECT_TRUE(main->QuerySaveDocument(d));
    ASSERT_EQ(1u, boxes.texts.size());
    EXPECT_EQ("内容が変更されています。\n\nC:\\絵\\a.tq2\n", boxes.texts[0]);
}

// A document that refuses to close until it is allowed to.
class RefusingDocument : public DocumentWindow {
public:
    explicit RefusingDocument(MainWindow* main) : DocumentWindow(GetModuleHandleW(nullptr), main) {}
    bool QueryDestroy() override { return allow && DocumentWindow::QueryDestroy(); }
    bool allow = false;
};

int32_t DocumentCount(HWND client)
{
    int32_t count = 0;
    for (HWND child = GetWindow(client, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (TQWin32Window::FromHandle(child)) ++count;
    }
    return count;
}

// Closing the frame with three documents when the second one enumerated
// refuses: the first goes, the other two stay, nothing else is released.
TEST_F(MainWindowTest, ARefusingDocumentKeepsTheFrameAndEverythingElse)
{
    ASSERT_TRUE(created);
    auto open = [&](DocumentWindow* document) {
        TQWin32MDIDocumentCreateInfo* info = main->WrapDocumentInfo(document);
        return main->CreateDocument(info) != nullptr;
    };
    ASSERT_TRUE(open(new DocumentWindow(GetModuleHandleW(nullptr), main)));
    RefusingDocument* refusing = new RefusingDocument(main);
    ASSERT_TRUE(open(refusing));
    ASSERT_TRUE(open(new DocumentWindow(GetModuleHandleW(nullptr), main)));
    ASSERT_EQ(3, DocumentCount(main->control));

    EXPECT_FALSE(main->QueryDestroy());
    PumpMessages();
    EXPECT_EQ(2, DocumentCount(main->control));
    EXPECT_NE(nullptr, main->heap);
    EXPECT_NE(nullptr, main->toolBar);
    EXPECT_EQ(205, main->commands.GetCount());

    refusing->allow = true;
    EXPECT_TRUE(main->QueryDestroy());
    PumpMessages();
    EXPECT_EQ(0, DocumentCount(main->control));
}

#ifdef TQ_FAKE_WINTAB_PARTIAL
HMODULE LoadPartialDriver(void*)
{
    std::string path = TQ_FAKE_WINTAB_PARTIAL;
    if (!path.empty() && path[0] == '/') {
        for (char& c : path) {
            if (c == '/') c = '\\';
        }
        path = "Z:" + path;
    }
    return LoadLibraryA(path.c_str());
}

// A tablet driver without a usable context: one error box, and the program
// goes on without pressure.
TEST(MainWindowTabletTest, DriverWithoutContextIsReportedOnceAndTheFrameRunsOn)
{
    ScriptedBoxes boxes = AnsweringOne();
    SetMessageBoxAnswer(ScriptedBoxes::Answer, &boxes);
    TQWin32Tablet::SetLoadingEnabled(true);
    TQWin32Tablet::SetLibraryLoader(LoadPartialDriver, nullptr);
    // Only when the per-user switch leaves the tablet on.
    MainWindow* main = new TestMainWindow(GetModuleHandleW(nullptr));
    SetMainWindow(main);
    TQWin32MainWindow = main;
    const bool created = CreateFrame(main);
    EXPECT_TRUE(created);
    if (main->tabletEnabled) {
        ASSERT_EQ(1u, boxes.texts.size());
        EXPECT_EQ("タブレットの初期化に失敗しました。\n筆圧は使用できません。", boxes.texts[0]);
        EXPECT_EQ("エラー", boxes.captions[0]);
    }
    EXPECT_EQ(nullptr, main->tablet);
    EXPECT_NE(nullptr, main->statusBar);
    CloseFrame(main);
    TQWin32Tablet::SetLibraryLoader(nullptr, nullptr);
    TQWin32MainWindow = nullptr;
    SetMainWindow(nullptr);
    delete main;
    SetMessageBoxAnswer(nullptr, nullptr);
}
#endif

TEST(BroadcastTest, ModesSelectTheDocuments)
{
    DocumentWindow active(GetModuleHandleW(nullptr), nullptr);
    DocumentWindow saved(GetModuleHandleW(nullptr), nullptr);
    DocumentWindow changed(GetModuleHandleW(nullptr), nullptr);
    changed.modified = true;
    struct Case {
        int32_t mode;
        bool active, saved, changed;
    } cases[] = {
        {0, true, true, true},
        {1, false, true, false},
        {2, false, true, true},
        {3, false, false, false},
    };
    for (const Case& c : cases) {
        DocumentBroadcast b = {c.mode, 3, 0, &active};
        EXPECT_EQ(c.active, BroadcastSelects(b, &active)) << c.mode;
        EXPECT_EQ(c.saved, BroadcastSelects(b, &saved)) << c.mode;
        EXPECT_EQ(c.changed, BroadcastSelects(b, &changed)) << c.mode;
        EXPECT_FALSE(BroadcastSelects(b, nullptr));
    }
}

TEST_F(MainWindowTest, QueryDestroyReleasesEverythingOnce)
{
    ASSERT_TRUE(created);
    ASSERT_NE(nullptr, New());
    EXPECT_TRUE(main->QueryDestroy());
    EXPECT_EQ(nullptr, main->GetActiveDocumentWindow());
    EXPECT_EQ(nullptr, main->heap);
    EXPECT_EQ(nullptr, main->worker);
    EXPECT_EQ(nullptr, main->toolBar);
    EXPECT_EQ(nullptr, main->statusBar);
    EXPECT_EQ(0, main->commands.GetCount());
    EXPECT_EQ(0, main->exLayerProcesses.GetCount());
    for (int32_t i = 0; i < kToolWindowCount; ++i) EXPECT_EQ(nullptr, main->GetToolWindow(i));
    // The program heap slot no longer names the destroyed heap.
    EXPECT_NE(nullptr, GetMainHeap());
    void* block = GetMainHeap()->Alloc(16);
    EXPECT_NE(nullptr, block);
    GetMainHeap()->Free(block);
}

} // namespace

// The Layer menu's extended-layer items add a camera and a scene layer
// above the current one with one undo step each; undo takes the layer
// away, redo brings back the same layer object.
TEST_F(MainWindowTest, ExtendedLayerItemsAddLayersWithUndoAndRedo)
{
    ASSERT_TRUE(created);
    DocumentWindow* document = New();
    ASSERT_NE(nullptr, document);
    struct Case {
        int32_t id;
        uint32_t tag;
    } cases[] = {{33259, kLayerTagCamera}, {33256, kLayerTagScene}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const int32_t count = document->layers.GetCount();
        SendMessageW(main->handle, WM_COMMAND, c.id, 0);
        ASSERT_EQ(count + 1, document->layers.GetCount());
        LayerObject* added = document->layers[document->currentLayer];
        ASSERT_NE(nullptr, added);
        EXPECT_EQ(kLayerKindExtended, added->GetKind());
        EXPECT_EQ(c.tag, added->GetTag());
        EXPECT_TRUE(added->IsExtended(true));
        const int32_t at = document->currentLayer;
        ASSERT_TRUE(document->Undo());
        EXPECT_EQ(count, document->layers.GetCount());
        ASSERT_TRUE(document->Redo(false));
        ASSERT_EQ(count + 1, document->layers.GetCount());
        EXPECT_EQ(added, document->layers[at]);
    }
    CameraLayerObject* camera = nullptr;
    for (int32_t i = 0; i < document->layers.GetCount() && !camera; ++i)
        camera = dynamic_cast<CameraLayerObject*>(document->layers[i]);
    ASSERT_NE(nullptr, camera);
    EXPECT_EQ(1, camera->GetCameraCount());
    EXPECT_TRUE(boxes.texts.empty());
    // The frame closes the document at the end: unmodified, so that no save
    // question comes up.
    document->modified = false;
}

// The model item asks for the model file, starting at the stored choice and
// storing the new one: cancelled, nothing happens; a file that cannot be
// read is reported and adds no layer; a readable one adds a model layer
// with one undo step and shows the model tool window, whose mode switch
// restarts the document's layer tool in the new state.
TEST_F(MainWindowTest, TheModelItemAddsALayerOfTheChosenFileAndReportsOneItCannotRead)
{
    ASSERT_TRUE(created);
    DocumentWindow* document = New();
    ASSERT_NE(nullptr, document);
    const std::string folder = tqtest::TempFolder("main_window_model");
    const std::string good = folder + "\\triangle.tqm";
    const std::string missing = folder + "\\missing.tqm";
    ASSERT_TRUE(modeltest::SaveModel(good, modeltest::TriangleModel(false)));
    const int32_t count = document->layers.GetCount();
    const auto add = [&](bool accept, const std::string& path) {
        tqapptest::FileAnswer answer;
        answer.accept = accept;
        answer.path = path;
        dialogs.fileAnswers.push_back(answer);
        SendMessageW(main->handle, WM_COMMAND, kCommandAddModelLayer, 0);
        PumpMessages();
    };

    add(false, "");
    EXPECT_EQ(count, document->layers.GetCount());
    EXPECT_TRUE(boxes.texts.empty());
    ASSERT_EQ(1u, dialogs.fileCalls.size());
    EXPECT_EQ("モデルファイルを開く", dialogs.fileCalls[0].title);

    add(true, missing);
    EXPECT_EQ(count, document->layers.GetCount()) << "no layer that shows nothing";
    ASSERT_EQ(1u, boxes.texts.size());
    EXPECT_EQ("モデルファイルを読み込めません。\n" + missing, boxes.texts[0]);

    add(true, good);
    ASSERT_EQ(3u, dialogs.fileCalls.size());
    EXPECT_EQ(missing, dialogs.fileCalls[2].startPath) << "the dialog starts at the stored choice";
    TQString root = main->registryKey.IsEmpty() ? TQString(kProgramRegistryRoot) : main->registryKey;
    TQString stored = ReadModelFileSetting(root.NullTerminate() ? root.data : kProgramRegistryRoot);
    EXPECT_EQ(good, std::string(stored.NullTerminate() && stored.data ? stored.data : ""));
    ASSERT_EQ(count + 1, document->layers.GetCount());
    ModelLayerObject* layer = dynamic_cast<ModelLayerObject*>(document->layers[document->currentLayer]);
    ASSERT_NE(nullptr, layer);
    EXPECT_TRUE(layer->IsSceneLoaded());
    EXPECT_EQ(1u, boxes.texts.size());

    InternalExLayerProcess* process = dynamic_cast<InternalExLayerProcess*>(main->FindExLayerProcess(kLayerTagModel));
    ASSERT_NE(nullptr, process);
    ASSERT_NE(nullptr, process->modelWindow);
    HWND window = process->modelWindow->handle;
    ASSERT_NE(nullptr, window);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(0, document->layerToolState) << "選択";
    EXPECT_EQ(layer, process->modelWindow->layer);
    HWND create = nullptr;
    for (HWND child = GetWindow(window, GW_CHILD); child && !create; child = GetWindow(child, GW_HWNDNEXT))
        create = GetDlgItem(child, IDC_MODEL_MODE_CREATE);
    ASSERT_NE(nullptr, create);
    SendMessageW(create, BM_CLICK, 0, 0);
    PumpMessages();
    EXPECT_EQ(1, document->layerToolState) << "作成: the tool started again in the new state";

    ASSERT_TRUE(document->Undo());
    EXPECT_EQ(count, document->layers.GetCount());
    ASSERT_TRUE(document->Redo(false));
    ASSERT_EQ(count + 1, document->layers.GetCount());
    EXPECT_EQ(layer, document->layers[document->currentLayer]);
    document->modified = false;
}

// A camera layer added from the Layer menu shows its kind's tool window
// above the frame (it was made hidden before the frame came up, and showing
// alone left it under the frame), bound to the layer whose tool runs (the
// bar's change of mode starts it, so the guides are drawn); another layer
// made current hides it again.
TEST_F(MainWindowTest, ACameraLayerShowsItsToolWindowAboveTheFrameAndStartsItsTool)
{
    ASSERT_TRUE(created);
    DocumentWindow* document = New();
    ASSERT_NE(nullptr, document);
    InternalExLayerProcess* process =
        dynamic_cast<InternalExLayerProcess*>(main->FindExLayerProcess(kLayerTagCamera));
    ASSERT_NE(nullptr, process);
    ASSERT_NE(nullptr, process->cameraWindow);
    HWND window = process->cameraWindow->handle;
    ASSERT_NE(nullptr, window);
    EXPECT_FALSE(IsWindowVisible(window));

    SendMessageW(main->handle, WM_COMMAND, 33259, 0);
    PumpMessages();
    CameraLayerObject* layer = dynamic_cast<CameraLayerObject*>(document->layers[document->currentLayer]);
    ASSERT_NE(nullptr, layer);
    EXPECT_TRUE(IsWindowVisible(window));
    // Above the frame in the stacking order: the frame follows it.
    const auto frameBelow = [&]() {
        for (HWND w = GetWindow(window, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT)) {
            if (w == main->handle) return true;
        }
        return false;
    };
    EXPECT_TRUE(frameBelow());
    // The frame raised over it (as activating a document does under Wine):
    // the frame's timer raises it again with its own tool windows.
    SetActiveWindow(main->handle);
    SetWindowPos(main->handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    if (!frameBelow()) {
        EXPECT_TRUE(main->KeepToolWindowsAbove());
        EXPECT_TRUE(frameBelow());
    }
    EXPECT_EQ(0, document->layerToolState);
    EXPECT_EQ(layer, process->cameraWindow->layer);
    ASSERT_NE(nullptr, process->cameraWindow->list);
    EXPECT_EQ(1, static_cast<int32_t>(SendMessageW(process->cameraWindow->list->controlHandle, LB_GETCOUNT, 0, 0)));

    // The raster layer below made current: the window goes.
    document->FinishPendingEdits();
    document->currentLayer = document->layers.GetCount() - 1;
    document->UpdateToolMode(-1);
    PumpMessages();
    EXPECT_FALSE(IsWindowVisible(window));
    document->modified = false;
}

// The camera tool window's list buttons on a camera layer of the active
// document, driven by real button clicks: each is one undo step of the
// document, and the list follows the layer through undo and redo.
TEST_F(MainWindowTest, CameraToolWindowListButtonsWithUndo)
{
    ASSERT_TRUE(created);
    DocumentWindow* document = New();
    ASSERT_NE(nullptr, document);
    SendMessageW(main->handle, WM_COMMAND, 33259, 0);
    CameraLayerObject* layer = dynamic_cast<CameraLayerObject*>(document->layers[document->currentLayer]);
    ASSERT_NE(nullptr, layer);
    InternalExLayerProcess* process =
        dynamic_cast<InternalExLayerProcess*>(main->FindExLayerProcess(kLayerTagCamera));
    ASSERT_NE(nullptr, process);
    ASSERT_TRUE(process->OpenToolWindow(main->handle));
    CameraToolWindow* window = process->cameraWindow;
    ASSERT_NE(nullptr, window);
    process->AttachLayer(document->GetExLayerSite(), layer);
    ASSERT_NE(nullptr, window->list);
    HWND dialog = window->list->dialogHandle;
    HWND list = window->list->controlHandle;
    ASSERT_NE(nullptr, list);
    const auto rows = [&]() { return static_cast<int32_t>(SendMessageW(list, LB_GETCOUNT, 0, 0)); };
    const auto click = [&](int32_t id) {
        HWND button = GetDlgItem(dialog, id);
        ASSERT_NE(nullptr, button) << id;
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        PumpMessages();
    };
    EXPECT_EQ(1, rows());
    const int32_t steps = document->history.steps.GetCount();

    click(IDC_CAMERA_ADD);
    EXPECT_EQ(2, layer->GetCameraCount());
    click(IDC_CAMERA_DUPLICATE);
    EXPECT_EQ(3, layer->GetCameraCount());
    EXPECT_EQ(2, layer->GetCurrentIndex());
    click(IDC_CAMERA_UP);
    EXPECT_EQ(1, layer->GetCurrentIndex());
    click(IDC_CAMERA_DELETE);
    EXPECT_EQ(2, layer->GetCameraCount());
    EXPECT_EQ(2, rows());
    EXPECT_EQ(steps + 4, document->history.steps.GetCount());

    // Undone one by one, the list shows each state again.
    const int32_t counts[4] = {3, 3, 2, 1};
    for (int32_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(document->Undo()) << i;
        PumpMessages();
        EXPECT_EQ(counts[i], layer->GetCameraCount()) << i;
        EXPECT_EQ(counts[i], rows()) << i;
    }
    ASSERT_TRUE(document->Redo(false));
    PumpMessages();
    EXPECT_EQ(2, rows());
    EXPECT_TRUE(boxes.texts.empty());

    process->DetachLayer(document->GetExLayerSite());
    document->modified = false;
}
