// The program's menus in the main window of the test process: the Edit and
// Select commands on a real document (with their dialogs answered or
// driven), their enable rules, the View and Window commands, the keys of
// the tool family, Accelerator.dat at start-up, the shortcut texts of the
// real menus and the key-assignment dialog.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AcceleratorFileWin32.h"
#include "app/CommandProcess.h"
#include "app/DefaultAcceleratorsWin32.h"
#include "app/FileCreateDialogWin32.h"
#include "app/KeyAssignDialogWin32.h"
#include "app/MainWindow.h"
#include "app/processes/EditProcess.h"
#include "app/processes/MenuDialogsWin32.h"
#include "app/processes/NameEditDialogWin32.h"
#include "app/processes/SelectProcess.h"
#include "docwindow/DocumentWindow.h"
#include "document/LayerObjectDraw.h"
#include "core/text/TQWideString.h"
#include "palettes/LayerDialog.h"
#include "palettes/ModeToolBar.h"
#include "resources/menu_dialogs.h"
#include "resources/resource.h"
#include "tests/app/MainWindowTestSupportWin32.h"
#include "tests/app/ShellDialogScriptWin32.h"
#include "tests/support/TestSupport.h"
#include "tests/win32/TQWin32TestSupport.h"
#include "docwindow/EditGridDialogWin32.h"
#include "win32/TQWin32ColorChoice.h"
#include "win32/TQWin32DialogItemButton.h"
#include "win32/TQWin32DialogItemPictureList.h"
#include "win32/TQWin32MessageBox.h"
#include "win32/TQWin32Tablet.h"
#include "win32/TQWin32ToolBar.h"

namespace {

using tqwin32test::PumpMessages;
using tqwin32test::TimerScript;

class MenuMainWindow : public MainWindow {
public:
    explicit MenuMainWindow(HINSTANCE instance) : MainWindow(instance) {}
    void AfterShow() override { TQWin32MDIWindow::AfterShow(); }
    bool FinishPendingEditsOf(DocumentWindow* document) override
    {
        ++commits;
        return MainWindow::FinishPendingEditsOf(document);
    }
    int32_t commits = 0;
};

// Dialogs answered without showing them: the answer function sees the
// dialog (to read what it opened with and set what it returns).
struct DialogAnswers {
    std::vector<int32_t> templates;
    std::function<int32_t(TQWin32DialogWindow*, TQWin32DialogWindowCreateInfo*)> answer;
    static int32_t Run(void* context, TQWin32DialogWindow* dialog, TQWin32DialogWindowCreateInfo* info)
    {
        auto* self = static_cast<DialogAnswers*>(context);
        self->templates.push_back(info->resourceId);
        return self->answer ? self->answer(dialog, info) : TQ_DIALOG_RESULT_CANCEL;
    }
};

struct Boxes {
    std::vector<std::string> texts;
    static int32_t Answer(void* context, const char* text, const char*, int32_t, const int32_t* ids, int32_t)
    {
        static_cast<Boxes*>(context)->texts.push_back(text ? text : "");
        return ids[0];
    }
};

std::wstring ItemText(HMENU menu, UINT id)
{
    wchar_t text[256] = {};
    GetMenuStringW(menu, id, text, 256, MF_BYCOMMAND);
    return text;
}

std::wstring TempPath(const wchar_t* name)
{
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + name;
}

std::string Narrow(const std::wstring& text)
{
    char buffer[MAX_PATH * 2] = {};
    WideCharToMultiByte(932, 0, text.c_str(), -1, buffer, sizeof(buffer), nullptr, nullptr);
    return buffer;
}

// A layer that holds sub-layers (as a path layer does), as far as the
// layer panel's rows look at it.
class SubLayerHolder : public LayerObjectDraw {
public:
    SubLayerHolder(LayerOwner* owner, int32_t w, int32_t h, int32_t count) : LayerObjectDraw(owner, "holder", w, h)
    {
        for (int32_t i = 0; i < count; ++i) {
            LayerObjectDraw* sub = new LayerObjectDraw(owner, "sub", w, h);
            sub->Acquire();
            subLayers.Add(sub);
        }
    }
    ~SubLayerHolder() override
    {
        for (int32_t i = 0; i < subLayers.GetCount(); ++i) subLayers[i]->Release();
    }
    bool HoldsSubLayers(bool) override { return true; }
    int32_t GetSubLayerCount() override { return subLayers.GetCount(); }
    LayerObject* GetSubLayer(int32_t i) override { return i >= 0 && i < subLayers.GetCount() ? subLayers[i] : nullptr; }
    int32_t GetCurrentSubLayer() override { return 0; }

    TQArray<LayerObject*> subLayers;
};

class MenuCommandsTest : public ::testing::Test {
protected:
    // The shell's own dialogs (File > New's new-image settings among them)
    // answered without showing them, for the fixture's whole life.
    tqapptest::ShellDialogScript shellDialogs;

    void SetUp() override
    {
        SetMessageBoxAnswer(Boxes::Answer, &boxes);
        SetMenuDialogRunner(DialogAnswers::Run, &dialogs);
        TQWin32Tablet::SetLoadingEnabled(false);
        main = new MenuMainWindow(GetModuleHandleW(nullptr));
        // A fresh settings folder for each test: what one test leaves in
        // Config.dat, Window.dat or Accelerator.dat (the grid shown, a new
        // image's size, reassigned keys) must not reach the next.
        main->settingsFolder = TQString((tqtest::TempFolder("menu_commands_settings") + "\\").c_str());
        created = tqapptest::StartTestMainWindow(main, L"tequo2 menu test frame");
    }

    void TearDown() override
    {
        tqapptest::CloseTestDocuments(main);
        tqapptest::EndTestMainWindow(main);
        TQWin32Tablet::SetLoadingEnabled(true);
        SetMenuDialogRunner(nullptr, nullptr);
        SetMessageBoxAnswer(nullptr, nullptr);
    }

    void Command(int32_t id)
    {
        SendMessageW(main->handle, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        PumpMessages();
    }

    // File > New answered with the size typed into the new-image dialog;
    // null unless the new active document has that size.
    DocumentWindow* New(int32_t width = 512, int32_t height = 512)
    {
        int32_t asked = 0;
        shellDialogs.modal = [&](TQWin32DialogWindow* dialog, TQWin32DialogWindowCreateInfo*) {
            auto* create = dynamic_cast<FileCreateDialog*>(dialog);
            if (!create) return TQ_DIALOG_RESULT_CANCEL;
            ++asked;
            create->values.width = width;
            create->values.height = height;
            return TQ_DIALOG_RESULT_OK;
        };
        DocumentWindow* before = main->GetActiveDocumentWindow();
        Command(32773);
        shellDialogs.modal = nullptr;
        DocumentWindow* d = main->GetActiveDocumentWindow();
        EXPECT_EQ(1, asked);
        if (!d || d == before || d->width != width || d->height != height) return nullptr;
        return d;
    }

    bool Enabled(DocumentWindow* d, int32_t category, int32_t id) { return main->IsCommandEnabled(d, category, id); }

    Boxes boxes;
    DialogAnswers dialogs;
    MenuMainWindow* main = nullptr;
    bool created = false;
};

TEST_F(MenuCommandsTest, SelectCommandsChangeTheSelectionAndFollowTheirEnableRules)
{
    ASSERT_TRUE(created);
    // Without a document every Edit and Select command is off.
    for (int32_t id : {32830, 32831, 33019, 32832, 32833, 32834, 32882, 32881, 33090, 33089}) {
        EXPECT_FALSE(Enabled(nullptr, kCategoryEdit, id)) << id;
    }
    for (int32_t id : {32814, 32818, 32819, 33012, 33014, 32817, 32874, 32877, 33021, 33060, 33058}) {
        EXPECT_FALSE(Enabled(nullptr, kCategorySelect, id)) << id;
    }
    DocumentWindow* d = New(40, 30);
    ASSERT_NE(nullptr, d);
    ASSERT_EQ(0, d->selectionCount);

    struct Rule {
        int32_t category, id;
        bool withoutSelection, withSelection;
    };
    // With nothing selected only the commands that make a selection (all,
    // by opacity) and those that need none are on; a selection turns on the
    // commands that work on it. Undo and redo follow the history.
    const Rule rules[] = {
        {kCategorySelect, 32814, true, true},   {kCategorySelect, 32818, false, true},
        {kCategorySelect, 32819, false, true},  {kCategorySelect, 33012, false, true},
        {kCategorySelect, 33014, false, true},  {kCategorySelect, 32817, false, true},
        {kCategorySelect, 32874, true, true},   {kCategorySelect, 32877, false, true},
        {kCategorySelect, 33021, false, true},  {kCategorySelect, 33060, false, false},
        {kCategorySelect, 33058, false, false}, {kCategoryEdit, 32830, false, true},
        {kCategoryEdit, 32831, false, false},   {kCategoryEdit, 32832, false, true},
        {kCategoryEdit, 32833, false, true},    {kCategoryEdit, 32882, true, true},
        {kCategoryEdit, 32881, true, true},     {kCategoryEdit, 33090, true, true},
        {kCategoryEdit, 33089, true, true},
    };
    for (const Rule& r : rules) EXPECT_EQ(r.withoutSelection, Enabled(d, r.category, r.id)) << r.id;

    Command(32814);
    EXPECT_EQ(40 * 30, d->selectionCount);
    for (const Rule& r : rules) EXPECT_EQ(r.withSelection, Enabled(d, r.category, r.id)) << r.id;

    // Undo takes the selection back, redo brings it again.
    Command(32830);
    EXPECT_EQ(0, d->selectionCount);
    EXPECT_TRUE(Enabled(d, kCategoryEdit, 32831));
    Command(32831);
    EXPECT_EQ(40 * 30, d->selectionCount);
    // Ctrl+D, the merged key of deselect and a path command: deselect on a
    // raster layer.
    SendMessageW(main->handle, WM_COMMAND, MAKEWPARAM(kMergedKeyBase + 2, 1), 0);
    EXPECT_EQ(0, d->selectionCount);
    Command(32814);
    Command(32818);
    EXPECT_EQ(0, d->selectionCount);
    Command(32814);
    // Selection steps never mark the document modified.
    EXPECT_FALSE(d->modified);

    // While a drag runs a command is dropped quietly: nothing runs, nothing
    // is committed.
    const int32_t commits = main->commits;
    d->toolInProgress = 0;
    Command(32817);
    EXPECT_EQ(40 * 30, d->selectionCount);
    EXPECT_EQ(commits, main->commits);
    d->toolInProgress = -1;

    // The pivot and region resets act on the pending transform itself: no
    // commit first, and with none floating nothing happens.
    Command(33058);
    Command(33060);
    EXPECT_EQ(commits, main->commits);
    EXPECT_EQ(40 * 30, d->selectionCount);
}

TEST_F(MenuCommandsTest, AmountDialogsAreBoundByTheCanvasAndRememberConfirmedValues)
{
    ASSERT_TRUE(created);
    DocumentWindow* d = New(30, 10);
    ASSERT_NE(nullptr, d);
    Command(32814);
    ASSERT_EQ(300, d->selectionCount);

    int32_t seenMaximum = 0, seenStart = 0, seenKind = -1;
    dialogs.answer = [&](TQWin32DialogWindow* dialog, TQWin32DialogWindowCreateInfo*) {
        auto* amount = dynamic_cast<SelectAmountDialog*>(dialog);
        if (!amount) return TQ_DIALOG_RESULT_CANCEL;
        seenMaximum = amount->maximum;
        seenStart = amount->value;
        seenKind = amount->kind;
        amount->value = 3;
        return TQ_DIALOG_RESULT_OK;
    };
    // Shrink on 30 x 10: up to 15 (half the longer side).
    main->selectionShrink = 2;
    Command(33012);
    EXPECT_EQ(IDD_SELECT_ZOOM, dialogs.templates.back());
    EXPECT_EQ(1, seenKind);
    EXPECT_EQ(15, seenMaximum);
    EXPECT_EQ(2, seenStart);
    EXPECT_EQ(3, main->selectionShrink);
    // 3 pixels off every edge of the full selection: 24 x 4.
    EXPECT_EQ(24 * 4, d->selectionCount);

    // A cancelled dialog changes neither the amount nor the selection.
    dialogs.answer = [](TQWin32DialogWindow*, TQWin32DialogWindowCreateInfo*) { return TQ_DIALOG_RESULT_CANCEL; };
    Command(33014);
    EXPECT_EQ(1, main->selectionExpand);
    EXPECT_EQ(24 * 4, d->selectionCount);

    // The blur dialog goes up to 20 whatever the canvas.
    dialogs.answer = [&](TQWin32DialogWindow* dialog, TQWin32DialogWindowCreateInfo*) {
        auto* amount = dynamic_cast<SelectAmountDialog*>(dialog);
        seenMaximum = amount->maximum;
        seenKind = amount->kind;
        amount->value = 4;
        return TQ_DIALOG_RESULT_OK;
    };
    Command(32819);
    EXPECT_EQ(IDD_SELECT_GRADATION, dialogs.templates.back());
    EXPECT_EQ(0, seenKind);
    EXPECT_EQ(20, seenMaximum);
    EXPECT_EQ(4, main->selectionBlur);

    // A large canvas never goes beyond 20; a one-pixel canvas still has 1.
    EXPECT_EQ(20, SelectZoomMaximum(5000, 10));
    EXPECT_EQ(15, SelectZoomMaximum(30, 10));
    EXPECT_EQ(1, SelectZoomMaximum(1, 1));
}

TEST_F(MenuCommandsTest, TheRealAmountDialogTakesTheTypedValue)
{
    ASSERT_TRUE(created);
    DocumentWindow* d = New(64, 64);
    ASSERT_NE(nullptr, d);
    Command(32814);
    SetMenuDialogRunner(nullptr, nullptr);
    std::wstring caption, label;
    HWND shown = nullptr;
    TimerScript script([&](int32_t) {
        HWND frame = FindWindowW(nullptr, L"選択範囲を拡大");
        if (!frame) return false;
        HWND dialog = FindWindowExW(frame, nullptr, nullptr, nullptr);
        HWND edit = dialog ? GetDlgItem(dialog, IDC_ZOOM_EDIT) : nullptr;
        if (!edit) return false;
        wchar_t text[64] = {};
        GetWindowTextW(frame, text, 64);
        caption = text;
        GetDlgItemTextW(dialog, IDC_ZOOM_LABEL, text, 64);
        label = text;
        shown = frame;
        SetWindowTextW(edit, L"2");
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
        return true;
    });
    tqwin32test::Watchdog watchdog;
    // Expanding a full selection changes nothing; the amount is remembered.
    Command(33014);
    EXPECT_FALSE(watchdog.fired());
    ASSERT_NE(nullptr, shown);
    EXPECT_EQ(L"選択範囲を拡大", caption);
    EXPECT_EQ(L"拡大量", label);
    EXPECT_EQ(2, main->selectionExpand);
    EXPECT_EQ(64 * 64, d->selectionCount);
}

TEST_F(MenuCommandsTest, FillAndCanvasColourAskWithTheirRememberedValues)
{
    ASSERT_TRUE(created);
    DocumentWindow* d = New(16, 16);
    ASSERT_NE(nullptr, d);
    ASSERT_EQ(0u, d->canvasColor >> 24);  // a new document's canvas is transparent

    int32_t shownKind = -1;
    dialogs.answer = [&](TQWin32DialogWindow* dialog, TQWin32DialogWindowCreateInfo*) {
        auto* fill = dynamic_cast<FillEditProcessDialog*>(dialog);
        if (!fill) return TQ_DIALOG_RESULT_CANCEL;
        shownKind = fill->fillKind;
        fill->fillKind = 1;
        return TQ_DIALOG_RESULT_OK;
    };
    main->fillMode = 0;
    const int32_t steps = d->history.steps.GetCount();
    Command(32882);
    EXPECT_EQ(steps + 1, d->history.steps.GetCount());
    EXPECT_TRUE(d->modified);
    EXPECT_EQ(IDD_FILL_EDIT, dialogs.templates.back());
    EXPECT_EQ(0, shownKind);
    EXPECT_EQ(1, main->fillMode);
    Command(32882);
    EXPECT_EQ(1, shownKind);  // opens on the kind chosen last from the menu
    // Erase the filled layer inside a selection: one more step.
    Command(32814);
    const int32_t beforeErase = d->history.steps.GetCount();
    Command(32881);
    EXPECT_EQ(beforeErase + 1, d->history.steps.GetCount());
    EXPECT_TRUE(boxes.texts.empty());

    // A batch's choice stays in its process; the menu's kind is kept.
    FillEditProcess batch(32882);
    dialogs.answer = [&](TQWin32DialogWindow* dialog, TQWin32DialogWindowCreateInfo*) {
        dynamic_cast<FillEditProcessDialog*>(dialog)->fillKind = 3;
        return TQ_DIALOG_RESULT_OK;
    };
    EXPECT_EQ(1, batch.BatchPrepare(main));
    EXPECT_TRUE(batch.IsBatchPrepared());
    EXPECT_EQ(3, batch.fillKind);
    EXPECT_EQ(1, main->fillMode);
    std::unique_ptr<CommandProcess> clone(batch.Clone());
    EXPECT_EQ(3, static_cast<FillEditProcess*>(clone.get())->fillKind);
    EXPECT_TRUE(clone->IsBatchPrepared());
    batch.BatchDispose();
    EXPECT_FALSE(batch.IsBatchPrepared());

    // The canvas colour opens opaque, with "透明" ticked exactly when the
    // canvas is transparent.
    uint32_t shownColor = 0;
    bool shownTransparent = false;
    dialogs.answer = [&](TQWin32DialogWindow* dialog, TQWin32DialogWindowCreateInfo* info) {
        auto* canvas = dynamic_cast<SetCanvasColorEditProcessDialog*>(dialog);
        if (!canvas) return TQ_DIALOG_RESULT_CANCEL;
        EXPECT_EQ(L"キャンバス色の変更", std::wstring(info->title.GetData()));
        shownColor = canvas->color;
        shownTransparent = canvas->transparent;
        canvas->color = 0xFF102030u;
        canvas->transparent = false;
        return TQ_DIALOG_RESULT_OK;
    };
    Command(33090);
    EXPECT_EQ(IDD_CANVAS_COLOR, dialogs.templates.back());
    EXPECT_EQ(0xFFu, shownColor >> 24);
    EXPECT_TRUE(shownTransparent);
    EXPECT_EQ(0xFF102030u, d->canvasColor);
    Command(33090);
    EXPECT_EQ(0xFF102030u, shownColor);
    EXPECT_FALSE(shownTransparent);

    // A cancelled canvas colour changes nothing.
    dialogs.answer = nullptr;
    Command(33090);
    EXPECT_EQ(0xFF102030u, d->canvasColor);
}

TEST_F(MenuCommandsTest, PaletteTogglesAndTheAllWindowsSwitch)
{
    ASSERT_TRUE(created);
    for (int32_t i = 0; i < kToolWindowCount; ++i) {
        main->toolPlacements[i].visible = i < 3;
        main->toolShownWanted[i] = i < 3;
    }
    // The texture list's own item: shown and wanted.
    Command(32925);
    EXPECT_TRUE(main->toolShownWanted[5]);
    EXPECT_TRUE(main->toolPlacements[5].visible);
    Command(32925);
    EXPECT_FALSE(main->toolShownWanted[5]);
    EXPECT_FALSE(main->toolPlacements[5].visible);
    Command(32925);
    // Hide the colour window by hand (not through its item): still wanted.
    main->toolPlacements[2].visible = false;

    // Three visible: all go; again: every wanted one comes, the colour
    // window included.
    Command(32909);
    for (int32_t i = 0; i < kToolWindowCount; ++i) EXPECT_FALSE(main->toolPlacements[i].visible) << i;
    EXPECT_TRUE(main->toolShownWanted[0]);
    Command(32909);
    for (int32_t i = 0; i < kToolWindowCount; ++i) {
        EXPECT_EQ(i < 3 || i == 5, main->toolPlacements[i].visible) << i;
    }

    // The View menu shows the state.
    HMENU frameView = GetSubMenu(GetMenu(main->handle), 1);
    SendMessageW(main->handle, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(frameView), MAKELPARAM(1, 0));
    EXPECT_TRUE(GetMenuState(frameView, 32925, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(frameView, 32926, MF_BYCOMMAND) & MF_CHECKED);
}

TEST_F(MenuCommandsTest, ZoomGridAndPathDisplay)
{
    ASSERT_TRUE(created);
    DocumentWindow* d = New(64, 64);
    ASSERT_NE(nullptr, d);
    ASSERT_EQ(4, d->zoomStep);
    Command(32934);
    EXPECT_EQ(5, d->zoomStep);
    EXPECT_EQ(200, d->zoomPercent);
    Command(32935);
    Command(32935);
    EXPECT_EQ(3, d->zoomStep);
    EXPECT_EQ(75, d->zoomPercent);
    // The ends stay where they are.
    d->SetZoom(13);
    Command(32934);
    EXPECT_EQ(13, d->zoomStep);
    d->SetZoom(0);
    Command(32935);
    EXPECT_EQ(0, d->zoomStep);
    EXPECT_EQ(10, d->zoomPercent);

    // The program's grid, as the document has no grid of its own.
    ASSERT_FALSE(main->grid.on);
    Command(32929);
    EXPECT_TRUE(main->grid.on);
    EXPECT_TRUE(SendMessageW(main->toolBar->handle, TB_ISBUTTONCHECKED, 32929, 0) != 0);
    // A document with its own grid toggles that one only.
    d->ownGrid = true;
    d->gridOn = false;
    Command(32929);
    EXPECT_TRUE(d->gridOn);
    EXPECT_TRUE(main->grid.on);
    Command(32929);
    EXPECT_FALSE(d->gridOn);
    EXPECT_TRUE(main->grid.on);

    const bool paths = main->showPaths;
    Command(33222);
    EXPECT_EQ(!paths, main->showPaths);
    EXPECT_EQ(!paths, SendMessageW(main->toolBar->handle, TB_ISBUTTONCHECKED, 33222, 0) != 0);
}

TEST_F(MenuCommandsTest, WindowCommandsArrangeAndSwitchTheDocuments)
{
    ASSERT_TRUE(created);
    DocumentWindow* first = New(64, 64);
    DocumentWindow* second = New(64, 64);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    ASSERT_NE(first, second);
    if (IsZoomed(second->handle)) SendMessageW(GetParent(second->handle), WM_MDIRESTORE, reinterpret_cast<WPARAM>(second->handle), 0);
    EXPECT_EQ(second, main->GetActiveDocumentWindow());
    Command(33254);
    EXPECT_EQ(first, main->GetActiveDocumentWindow());
    Command(33253);
    EXPECT_EQ(second, main->GetActiveDocumentWindow());

    // Tiled: side by side over the whole client area, no overlap.
    Command(32784);
    RECT a, b;
    GetWindowRect(first->handle, &a);
    GetWindowRect(second->handle, &b);
    RECT overlap;
    EXPECT_FALSE(IntersectRect(&overlap, &a, &b));
    // Cascaded: overlapping again.
    Command(32783);
    GetWindowRect(first->handle, &a);
    GetWindowRect(second->handle, &b);
    EXPECT_TRUE(IntersectRect(&overlap, &a, &b));
}

TEST_F(MenuCommandsTest, ToolKeysMoveTheCurrentLayerWithinTheList)
{
    ASSERT_TRUE(created);
    DocumentWindow* d = New(16, 16);
    ASSERT_NE(nullptr, d);
    for (int32_t i = 0; i < 2; ++i) {
        LayerObjectDraw* layer = new LayerObjectDraw(d, "layer", d->width, d->height);
        layer->Acquire();
        d->layers.Add(layer);
    }
    d->currentLayer = 0;
    struct Step {
        int32_t id, current;
    };
    // Up on the top and down on the bottom do nothing.
    const Step steps[] = {{148, 0}, {149, 1}, {149, 2}, {149, 2}, {147, 0}, {150, 2}, {148, 1}};
    for (const Step& s : steps) {
        Command(s.id);
        EXPECT_EQ(s.current, d->currentLayer) << s.id;
    }
    // Sub-layer moves on a layer without sub-layers do nothing.
    Command(155);
    EXPECT_EQ(1, d->currentLayer);
    // The tool-mode keys pick the tool of the mode bar, once the bar has its
    // window and tool buttons (this fixture's frame opens without its tool
    // windows): before that a key changes nothing.
    ModeToolBar* bar = main->GetModeToolBar();
    ASSERT_NE(nullptr, bar);
    ASSERT_FALSE(bar->HasToolButtons());
    Command(517);
    EXPECT_EQ(0, bar->GetCurrentTool());
    ASSERT_TRUE(bar->CreatePalette(main, main->GetToolWindowRect(kToolModeToolBar), false));
    ASSERT_TRUE(bar->HasToolButtons());
    struct Key {
        int32_t id, tool;
    };
    // 517 and 515 on a raster layer (every tool allowed), 500 back to the
    // first, 519 the last.
    const Key keys[] = {{517, 17}, {515, 15}, {500, 0}, {519, 19}};
    for (const Key& k : keys) {
        Command(k.id);
        EXPECT_EQ(k.tool, bar->GetCurrentTool()) << k.id;
    }
}

TEST_F(MenuCommandsTest, TheSubLayerKeySwitchesThePanelsSubLayerRows)
{
    ASSERT_TRUE(created);
    DocumentWindow* d = New(16, 16);
    ASSERT_NE(nullptr, d);
    LayerObject* holder = new SubLayerHolder(d, d->width, d->height, 3);
    holder->Acquire();
    d->layers.Add(holder);
    d->currentLayer = 1;
    LayerDialog* panel = main->GetLayerDialog();
    ASSERT_NE(nullptr, panel);
    ASSERT_TRUE(panel->ready);
    ASSERT_EQ(d, panel->document);
    // A fresh settings folder: the rows start with the sub-layers shown.
    ASSERT_TRUE(panel->showSubLayers);
    panel->UpdateList();
    ASSERT_EQ(5, panel->list->GetCount());
    const HWND box = panel->subLayersCheck->controlHandle;
    ASSERT_NE(nullptr, box);
    // Each press of the key switches the rows and the box with them.
    struct Step {
        bool shown;
        int32_t rows;
    };
    const Step steps[] = {{false, 2}, {true, 5}, {false, 2}};
    for (const Step& s : steps) {
        Command(151);
        EXPECT_EQ(s.shown, panel->showSubLayers);
        EXPECT_EQ(s.shown ? BST_CHECKED : BST_UNCHECKED, SendMessageW(box, BM_GETCHECK, 0, 0));
        EXPECT_EQ(s.rows, panel->list->GetCount());
        EXPECT_EQ(1, d->currentLayer);
    }
}

TEST_F(MenuCommandsTest, ShortcutTextsStandBehindTheMenuItems)
{
    ASSERT_TRUE(created);
    HMENU document = main->documentMenu;
    HMENU frame = main->frameMenu;
    ASSERT_NE(nullptr, document);
    EXPECT_EQ(L"元に戻す(&U)\tCtrl+Z", ItemText(document, 32830));
    EXPECT_EQ(L"消去(&E)\tDelete", ItemText(document, 32881));
    EXPECT_EQ(L"塗りつぶし(&F)\tInsert", ItemText(document, 32882));
    EXPECT_EQ(L"選択範囲をぼかす(&G)\tCtrl+Shift+D", ItemText(document, 32819));
    EXPECT_EQ(L"ズームイン(&I)\tCtrl+Num+", ItemText(document, 32934));
    EXPECT_EQ(L"新規(&N)\tCtrl+N", ItemText(frame, 32773));
    // Unchanged texts are not written again; a key without a name drops the
    // text.
    EXPECT_FALSE(UpdateMenuShortcuts(main->accelerators, document));
    for (int32_t i = 0; i < main->accelerators.GetCount(); ++i) {
        if (main->accelerators[i].cmd == 32830) main->accelerators[i].key = VK_F13;
    }
    main->BuildAccelerators();
    EXPECT_EQ(L"元に戻す(&U)", ItemText(document, 32830));
}

class AcceleratorFileWin32Test : public ::testing::Test {
protected:
    void TearDown() override
    {
        DeleteFileW(path.c_str());
    }
    std::wstring path = TempPath(L"tq-accel-test.dat");
};

TEST_F(AcceleratorFileWin32Test, ADamagedFileGivesTheDefaultsAndIsKept)
{
    const std::string file = Narrow(path);
    // Round trip of a written table.
    TQArray<ACCEL> table;
    ACCEL entries[2] = {{FVIRTKEY | FCONTROL, 'K', 32814}, {FVIRTKEY, VK_F5, 32817}};
    table.InsertRangeAt(0, entries, 2);
    ASSERT_TRUE(WriteAcceleratorFile(table, file.c_str()));
    TQArray<ACCEL> read;
    ASSERT_TRUE(ReadAcceleratorFile(read, file.c_str()));
    ASSERT_EQ(2, read.GetCount());
    EXPECT_EQ(32817, read[1].cmd);
    EXPECT_TRUE(LoadAcceleratorTable(read, file.c_str()));
    EXPECT_EQ(2, read.GetCount());

    // Count 0: no keys at all (not the defaults).
    table.SetSize(0);
    ASSERT_TRUE(WriteAcceleratorFile(table, file.c_str()));
    EXPECT_TRUE(LoadAcceleratorTable(read, file.c_str()));
    EXPECT_EQ(0, read.GetCount());

    // Damaged: one entry names a merged key's id. The defaults come and the
    // file stays as it was.
    const uint8_t damaged[] = {'T', 'Q', 'a', 'l', 'T', 'Q', 'a', '2', 1, 0, 0, 0, 0x09, 0, 'K', 0, 0x00, 0xC0};
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    DWORD written = 0;
    WriteFile(h, damaged, sizeof(damaged), &written, nullptr);
    CloseHandle(h);
    int32_t status = -1;
    EXPECT_FALSE(ReadAcceleratorFile(read, file.c_str(), &status));
    EXPECT_EQ(kAccelFileBadEntry, status);
    EXPECT_FALSE(LoadAcceleratorTable(read, file.c_str()));
    EXPECT_EQ(kDefaultAcceleratorCount, read.GetCount());
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(sizeof(damaged), data.nFileSizeLow);

    // A missing file: the defaults.
    DeleteFileW(path.c_str());
    EXPECT_FALSE(LoadAcceleratorTable(read, file.c_str()));
    EXPECT_EQ(kDefaultAcceleratorCount, read.GetCount());
    // Writing into a folder that does not exist fails and leaves nothing.
    EXPECT_FALSE(WriteAcceleratorFile(table, Narrow(TempPath(L"tq-no-folder\\Accelerator.dat")).c_str()));
}

TEST_F(MenuCommandsTest, KeyAssignmentMovesAKeyWithinItsCategoryAndComesBackAfterARestart)
{
    ASSERT_TRUE(created);
    const std::wstring file = TempPath(L"tq-accel-assign.dat");
    DeleteFileW(file.c_str());
    main->acceleratorPath = Narrow(file).c_str();

    // The real dialog, driven: Edit, "コピー", Ctrl+Z (undo's key), 変更, 設定.
    SetMenuDialogRunner(nullptr, nullptr);
    std::wstring before, after;
    TimerScript script([&](int32_t) {
        HWND frame = FindWindowW(nullptr, L"キーボード設定");
        HWND dialog = frame ? FindWindowExW(frame, nullptr, nullptr, nullptr) : nullptr;
        if (!dialog || !GetDlgItem(dialog, IDC_KEY_COMMAND)) return false;
        auto select = [&](int32_t id, LRESULT index) {
            SendDlgItemMessageW(dialog, id, CB_SETCURSEL, index, 0);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
        };
        auto click = [&](int32_t id) {
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
        };
        select(IDC_KEY_CATEGORY, kCategoryEdit);
        const LRESULT copy = SendDlgItemMessageW(dialog, IDC_KEY_COMMAND, CB_FINDSTRINGEXACT, -1,
                                                 reinterpret_cast<LPARAM>(L"コピー"));
        select(IDC_KEY_COMMAND, copy);
        select(IDC_KEY_KEY, FindKeyNameRow('Z'));  // Ctrl stays ticked from Ctrl+C
        wchar_t text[256] = {};
        GetDlgItemTextW(dialog, IDC_KEY_CURRENT, text, 256);
        before = text;
        click(IDC_KEY_CHANGE);
        GetDlgItemTextW(dialog, IDC_KEY_CURRENT, text, 256);
        after = text;
        click(IDOK);
        return true;
    });
    tqwin32test::Watchdog watchdog;
    Command(32974);
    EXPECT_FALSE(watchdog.fired());
    EXPECT_EQ(L"編集／元に戻す", before);
    EXPECT_EQ(L"編集／コピー", after);
    EXPECT_TRUE(boxes.texts.empty());

    // Undo lost Ctrl+Z, copy has it; the menu says so.
    EXPECT_EQ(L"コピー(&C)\tCtrl+Z", ItemText(main->documentMenu, 32833));
    EXPECT_EQ(L"元に戻す(&U)", ItemText(main->documentMenu, 32830));
    EXPECT_EQ(kDefaultAcceleratorCount - 1, main->accelerators.GetCount());

    // The file holds the new table; a new start reads it.
    TQArray<ACCEL> restarted;
    ASSERT_TRUE(LoadAcceleratorTable(restarted, Narrow(file).c_str()));
    ASSERT_EQ(main->accelerators.GetCount(), restarted.GetCount());
    EXPECT_EQ(0, memcmp(main->accelerators.GetData(), restarted.GetData(), sizeof(ACCEL) * restarted.GetCount()));
    DeleteFileW(file.c_str());
}

TEST_F(MenuCommandsTest, KeyAssignmentListsOtherCategoriesAndRemovesOnlyTheFirstEntry)
{
    ASSERT_TRUE(created);
    KeyAssignFileProcessDialog dialog(GetModuleHandleW(nullptr), main->commands, main->accelerators);
    TQWin32DialogWindowCreateInfo* info = dialog.MakeCreateInfo();
    info->modal = false;
    ASSERT_TRUE(dialog.CreateAndShow(info));
    delete info;
    PumpMessages();
    HWND items = dialog.dialogHandle;
    ASSERT_NE(nullptr, items);
    auto current = [&]() {
        wchar_t text[256] = {};
        GetDlgItemTextW(items, IDC_KEY_CURRENT, text, 256);
        return std::wstring(text);
    };
    // Delete is erase (Edit) and a path command: both named.
    dialog.FillCommandList(kCategoryEdit);
    int32_t erase = -1;
    for (int32_t i = 0; i < dialog.commandIds.GetCount(); ++i) {
        if (dialog.commandIds[i] == 32881) erase = i;
    }
    ASSERT_GE(erase, 0);
    dialog.SelectCommand(erase);
    EXPECT_EQ(FindKeyNameRow(VK_DELETE), SendDlgItemMessageW(items, IDC_KEY_KEY, CB_GETCURSEL, 0, 0));
    TQString pathName;
    main->commands.Find(33028)->GetName(pathName);
    const std::wstring expected = L"編集／消去、パス／" + std::wstring(TQWideString::FromAnsi(pathName.GetData(), -1).GetData());
    EXPECT_EQ(expected, current());
    // "未設定" and 変更 remove the command's entry only.
    SendDlgItemMessageW(items, IDC_KEY_KEY, CB_SETCURSEL, kKeyNameCount, 0);
    dialog.ChangeBinding();
    EXPECT_TRUE(dialog.modified);
    EXPECT_EQ(-1, dialog.FindCommandEntry(32881));
    EXPECT_GE(dialog.FindCommandEntry(33028), 0);
    EXPECT_EQ(kDefaultAcceleratorCount - 1, dialog.working.GetCount());
    // The main window's table is untouched until "設定".
    EXPECT_EQ(kDefaultAcceleratorCount, main->accelerators.GetCount());
    // An unused combination.
    SendDlgItemMessageW(items, IDC_KEY_KEY, CB_SETCURSEL, FindKeyNameRow(VK_F12), 0);
    dialog.UpdateCurrentSetting();
    EXPECT_EQ(L"未使用", current());
    dialog.Close(true);
    PumpMessages();
}

// The frame of the dialog with the caption, and its dialog page.
HWND FindDialogPage(const wchar_t* caption)
{
    HWND frame = FindWindowW(nullptr, caption);
    return frame ? FindWindowExW(frame, nullptr, nullptr, nullptr) : nullptr;
}

void ClickButton(HWND page, int32_t id)
{
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}

TEST_F(MenuCommandsTest, GridSettingsApplyPerDocumentOrStayTheProgramsOwn)
{
    ASSERT_TRUE(created);
    DocumentWindow* d = New(32, 32);
    ASSERT_NE(nullptr, d);
    main->grid.on = true;
    main->grid.width = 24;
    main->grid.height = 12;
    main->grid.color = 0x800000FFu;
    d->ownGrid = false;
    d->gridWidth = 16;
    d->gridHeight = 16;
    d->gridColor = 0x3FFF0000u;
    d->gridOn = false;

    // Run the real dialog: check what it shows, act, close.
    struct Seen {
        bool spinsEnabled = true;
        std::wstring width;
    } seen;
    auto drive = [&](std::function<void(HWND)> act) {
        TimerScript script([&](int32_t) {
            HWND page = FindDialogPage(L"グリッド設定");
            if (!page || !GetDlgItem(page, IDC_GRID_WIDTH_EDIT)) return false;
            seen.spinsEnabled = IsWindowEnabled(GetDlgItem(page, IDC_GRID_WIDTH_SPIN)) != 0;
            wchar_t text[32] = {};
            GetDlgItemTextW(page, IDC_GRID_WIDTH_EDIT, text, 32);
            seen.width = text;
            act(page);
            return true;
        });
        tqwin32test::Watchdog watchdog;
        Command(33089);
        EXPECT_FALSE(watchdog.fired());
    };

    // Without its own grid the dialog shows the program's values, greyed.
    drive([](HWND page) { ClickButton(page, IDCANCEL); });
    EXPECT_FALSE(seen.spinsEnabled);
    EXPECT_EQ(L"24", seen.width);

    // Ticking the box, nothing else: the program's grid is copied, visible
    // as the program's is; the document colour keeps its alpha.
    drive([](HWND page) {
        SendDlgItemMessageW(page, IDC_GRID_OWN, BM_SETCHECK, BST_CHECKED, 0);
        ClickButton(page, IDC_GRID_OWN);
        ClickButton(page, IDOK);
    });
    EXPECT_TRUE(d->ownGrid);
    EXPECT_TRUE(d->gridOn);
    EXPECT_EQ(24, d->gridWidth);
    EXPECT_EQ(12, d->gridHeight);
    EXPECT_EQ(0x3F0000FFu, d->gridColor);
    EXPECT_EQ(0x800000FFu, main->grid.color);

    // Own values now: typed spacing, a colour chosen; enabled spins. Values
    // beyond the spin's range stop at 5120.
    struct Chooser {
        static bool Pick(void*, HWND, uint32_t* argb)
        {
            *argb = 0xFF00FF00u;
            return true;
        }
    };
    SetTQWin32ColorChooser(Chooser::Pick, nullptr);
    drive([](HWND page) {
        SetDlgItemTextW(page, IDC_GRID_WIDTH_EDIT, L"40");
        SetDlgItemTextW(page, IDC_GRID_HEIGHT_EDIT, L"9999");
        ClickButton(page, IDC_GRID_COLOR);
        ClickButton(page, IDOK);
    });
    SetTQWin32ColorChooser(nullptr, nullptr);
    EXPECT_TRUE(seen.spinsEnabled);
    EXPECT_EQ(40, d->gridWidth);
    EXPECT_EQ(5120, d->gridHeight);
    EXPECT_EQ(0x3F00FF00u, d->gridColor);
    EXPECT_EQ(24, main->grid.width);

    // Clearing the box keeps the document's values stored but unused.
    drive([](HWND page) {
        SendDlgItemMessageW(page, IDC_GRID_OWN, BM_SETCHECK, BST_UNCHECKED, 0);
        ClickButton(page, IDC_GRID_OWN);
        ClickButton(page, IDOK);
    });
    EXPECT_FALSE(d->ownGrid);
    EXPECT_EQ(40, d->gridWidth);
    EXPECT_EQ(0x3F00FF00u, d->gridColor);
}

TEST(NameEditMessageTest, LimitsAreToldInFullWidthCharacters)
{
    struct Case {
        int32_t minimum, maximum;
        const char* text;
    };
    const Case cases[] = {
        {1, 60, "名前を全角1～30文字以内で入力してください。"},
        {1, 12, "名前を全角1～6文字以内で入力してください。"},
        {3, -1, "名前を全角2文字以上で入力してください。"},
        {-1, 32, "名前を全角16文字以下で入力してください。"},
        {-1, -1, "名前を入力してください。"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.text, NameLengthMessage(c.minimum, c.maximum).GetData()) << c.minimum << " " << c.maximum;
    }
    EXPECT_STREQ("名前を入力してください", kDefaultNameCaption);
}

TEST_F(MenuCommandsTest, NameDialogRefusesNamesOutsideItsLimits)
{
    ASSERT_TRUE(created);
    SetMenuDialogRunner(nullptr, nullptr);
    const std::string tooLong(61, 'a');
    std::wstring caption;
    TimerScript script([&](int32_t step) {
        HWND frame = FindWindowW(nullptr, L"名前を入力してください");
        HWND page = frame ? FindWindowExW(frame, nullptr, nullptr, nullptr) : nullptr;
        if (!page || !GetDlgItem(page, IDC_NAME_EDIT)) return false;
        wchar_t text[64] = {};
        GetWindowTextW(frame, text, 64);
        caption = text;
        if (step < 100) {
            SetDlgItemTextA(page, IDC_NAME_EDIT, tooLong.c_str());
            ClickButton(page, IDOK);
            SetDlgItemTextA(page, IDC_NAME_EDIT, "");
            ClickButton(page, IDOK);
            SetDlgItemTextW(page, IDC_NAME_EDIT, L"下書き");
            ClickButton(page, IDOK);
        }
        return true;
    });
    tqwin32test::Watchdog watchdog;
    const TQString name = ShowNameEditDialog(nullptr, "レイヤー1", nullptr, 1, 60);
    EXPECT_FALSE(watchdog.fired());
    EXPECT_EQ(L"名前を入力してください", caption);
    ASSERT_EQ(2u, boxes.texts.size());
    EXPECT_EQ("名前を全角1～30文字以内で入力してください。", boxes.texts[0]);
    EXPECT_EQ(boxes.texts[0], boxes.texts[1]);
    EXPECT_STREQ("下書き", name.GetData());

    // Cancelled: an empty name; a title of the caller's.
    TimerScript cancel([&](int32_t) {
        HWND page = FindDialogPage(L"ブラシ名");
        if (!page) return false;
        ClickButton(page, IDCANCEL);
        return true;
    });
    EXPECT_TRUE(ShowNameEditDialog(nullptr, "x", "ブラシ名", 1, 12).IsEmpty());
    EXPECT_FALSE(watchdog.fired());
}

} // namespace

TEST_F(MenuCommandsTest, TheGroupMergeIsOnOnlyForALayerInAGroup)
{
    ASSERT_TRUE(created);
    DocumentWindow* d = New(16, 16);
    ASSERT_NE(nullptr, d);
    auto* layer = dynamic_cast<LayerObjectDraw*>(d->layers[d->currentLayer]);
    ASSERT_NE(nullptr, layer);
    // Out of any group the merge has nothing to merge: off, and chosen it
    // changes nothing.
    ASSERT_EQ(0, layer->GetGroupId());
    EXPECT_FALSE(Enabled(d, kCategoryLayer, 33002));
    const int32_t count = d->layers.GetCount();
    Command(33002);
    EXPECT_EQ(count, d->layers.GetCount());
    layer->groupId = 1;
    EXPECT_TRUE(Enabled(d, kCategoryLayer, 33002));
}
