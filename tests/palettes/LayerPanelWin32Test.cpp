// The layer panel and the preview navigator as real windows on the display,
// over a windowless document whose shell passes the document's refreshes
// on to them as the main window does. Presses, drags and menu commands are
// real mouse and command messages to the list control and the panel; the
// item events the panel receives are recorded and compared with tables;
// every action must reach the document as one undo step.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/TQPlatform.h"

#include <commctrl.h>

#include "docwindow/DocumentWindow.h"
#include "palettes/LayerDialog.h"
#include "paths/LayerObjectPath.h"
#include "palettes/PreviewRender.h"
#include "palettes/PreviewWindow.h"
#include "raster/surface/TQWin32DIB.h"
#include "win32/TQWin32DialogItemButton.h"
#include "win32/TQWin32DialogItemList.h"
#include "win32/TQWin32DialogItemSlider.h"
#include "resources/layerpanel.h"
#include "tests/docwindow/LayerTestSupportWin32.h"
#include "tests/win32/TQWin32MessageSequence.h"
#include "tests/win32/TQWin32TestSupport.h"

using tqwin32test::ExpectedMessage;
using tqwin32test::kCall;
using tqwin32test::kLParam;
using tqwin32test::kWParam;
using tqwin32test::MatchSequence;
using tqwin32test::MessageLog;

namespace {

const UINT kItemEvent = WM_APP + 0x100;  // + the list's event kind

// The panel with its list events recorded (kind, row, part).
class RecordingPanel : public LayerDialog {
public:
    RecordingPanel(HINSTANCE instance, PanelHost* host) : LayerDialog(instance, host) {}
    int32_t OnItemEvent(HWND dialog, int32_t controlId, int32_t kind, intptr_t a, intptr_t b, intptr_t c,
                        intptr_t d) override
    {
        if (controlId == IDC_LAYER_LIST) {
            log.Add(kItemEvent + static_cast<UINT>(kind), kCall, static_cast<WPARAM>(a), static_cast<LPARAM>(b));
        }
        return LayerDialog::OnItemEvent(dialog, controlId, kind, a, b, c, d);
    }
    MessageLog log;
};

// The main window as far as the panels see it: a name answered for the
// rename, errors and asks recorded.
class FakePanelHost : public PanelHost {
public:
    void ShowErrorMessage(int32_t code) override { errors.push_back(code); }
    TQString AskName(TQWin32Window*, const char* initial, const char* title, int32_t minimum,
                     int32_t maximum) override
    {
        asked.push_back(initial ? initial : "");
        askedTitle = title ? title : "";
        limits[0] = minimum;
        limits[1] = maximum;
        if (beforeAnswer) beforeAnswer();
        return TQString(answer.c_str());
    }
    std::vector<int32_t> errors;
    std::vector<std::string> asked;
    std::string askedTitle;
    int32_t limits[2] = {0, 0};
    std::string answer;
    std::function<void()> beforeAnswer;
};

// The document's shell: what it asks of the main window is the fixture's
// (recorded), and its refreshes reach the panels as the main window
// passes them on.
class PanelShell : public docwindowtest::FakeShell {
public:
    void RefreshLayerPanel(DocumentWindow* document, bool controls) override
    {
        FakeShell::RefreshLayerPanel(document, controls);
        if (panel && panel->document == document) panel->Refresh(document, controls);
    }
    void RefreshPreview(DocumentWindow* document, const VMRect* rect, bool present, bool refit) override
    {
        FakeShell::RefreshPreview(document, rect, present, refit);
        if (preview && preview->document == document) preview->Refresh(document, rect, present, refit);
    }
    void SetActiveColor(uint32_t argb) override { picked.push_back(argb); }

    LayerDialog* panel = nullptr;
    PreviewWindow* preview = nullptr;
    std::vector<uint32_t> picked;
};

// Opaque or translucent pixels over a rectangle of a raster layer (its
// blocks made first), the thumbnail following.
void Fill(LayerObjectDraw* layer, const VMRect& rect, uint32_t argb)
{
    ASSERT_GE(layer->CoverRect(rect), 0);
    layer->FillRect(rect, argb);
}

LayerRowKeys NoKeys()
{
    return LayerRowKeys{false, false, false};
}

LayerRowKeys CtrlKeys()
{
    return LayerRowKeys{true, false, false};
}

// The context menu the panel asked for, and the command the test picks
// from it (0: none), posted as a menu's choice is.
struct MenuScript {
    std::vector<int32_t> shown;
    int32_t choose = 0;
};
MenuScript* menuScript = nullptr;

void RunScriptedMenu(LayerDialog* panel, int32_t menuId, HMENU)
{
    if (!menuScript) return;
    menuScript->shown.push_back(menuId);
    if (menuScript->choose && panel->handle) {
        PostMessageW(panel->handle, WM_COMMAND, MAKEWPARAM(menuScript->choose, 0), 0);
    }
}

class LayerPanelWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell.undoLimit = 1000;
        layertest::FakeNow() = 1000000;
        DocumentWindow::SetLayerTickClock(&layertest::FakeClock);
        menuScript = &menus;
    }
    void TearDown() override
    {
        menuScript = nullptr;
        if (preview) {
            if (preview->handle) DestroyWindow(preview->handle);
            delete preview;
            preview = nullptr;
        }
        if (panel) {
            if (panel->handle) DestroyWindow(panel->handle);
            delete panel;
            panel = nullptr;
        }
        tqwin32test::PumpMessages();
        tqwin32test::DrainQuit();
        document.reset();
        DocumentWindow::SetLayerTickClock(nullptr);
    }

    DocumentWindow& doc() { return *document; }

    // A transparent w x h canvas with the layers named from the top, each
    // filled with its own colour where given (0: left empty); layer 0
    // current.
    void MakeLayers(int32_t w, int32_t h, const std::vector<std::string>& names,
                    const std::vector<uint32_t>& colours = {})
    {
        document.reset(new DocumentWindow(GetModuleHandleW(nullptr), &shell));
        ASSERT_TRUE(doc().InitNewDocument(w, h, 0xFFFFFFFFu, true, kFirstLayerRaster));
        doc().layers[0]->SetNameText(names[0].c_str());
        for (size_t i = 1; i < names.size(); ++i) {
            LayerObjectDraw* layer = new LayerObjectDraw(document.get(), names[i].c_str(), w, h);
            layer->Acquire();
            doc().layers.Add(layer);
        }
        for (size_t i = 0; i < colours.size() && i < names.size(); ++i) {
            if (!colours[i]) continue;
            LayerObjectDraw* layer = dynamic_cast<LayerObjectDraw*>(doc().layers[static_cast<int32_t>(i)]);
            ASSERT_NE(nullptr, layer);
            Fill(layer, VMRect(0, 0, w, h), colours[i]);
        }
        doc().currentLayer = 0;
        doc().CompositeLayers(VMRect(0, 0, w, h), false, false, false);
    }

    // The panel as a real window over the document.
    void OpenPanel()
    {
        panel = new RecordingPanel(GetModuleHandleW(nullptr), &host);
        panel->keyReader = &NoKeys;
        panel->menuRunner = &RunScriptedMenu;
        ASSERT_TRUE(panel->CreatePanel(nullptr, RECT{40, 40, 40 + 240, 40 + 640}, true));
        ASSERT_TRUE(panel->ready);
        shell.panel = panel;
        panel->Bind(document.get());
        tqwin32test::PumpMessages();
        ASSERT_NE(nullptr, panel->list);
        ASSERT_NE(nullptr, panel->list->controlHandle);
        panel->log.Clear();
    }

    // The panel's window gone, as between cases of a table.
    void ClosePanel()
    {
        DestroyWindow(panel->handle);
        delete panel;
        panel = nullptr;
        shell.panel = nullptr;
        tqwin32test::PumpMessages();
    }

    HWND List() { return panel->list->controlHandle; }
    PictureListItemLayer* Row(int32_t row)
    {
        return static_cast<PictureListItemLayer*>(panel->list->GetListItem(row));
    }
    // Points of a row (control client pixels) from its last drawing.
    LPARAM RowText(int32_t row)
    {
        const RECT& box = Row(row)->lockBox.left >= 0 ? Row(row)->lockBox : Row(row)->visibleBox;
        return MAKELPARAM(box.right + 30, box.bottom + 10);
    }
    LPARAM VisibleBox(int32_t row)
    {
        const RECT& box = Row(row)->visibleBox;
        return MAKELPARAM((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    }
    LPARAM LockBox(int32_t row)
    {
        const RECT& box = Row(row)->lockBox;
        return MAKELPARAM((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    }
    void Press(LPARAM at) { SendMessageW(List(), WM_LBUTTONDOWN, MK_LBUTTON, at); }
    void Move(LPARAM at) { SendMessageW(List(), WM_MOUSEMOVE, MK_LBUTTON, at); }
    void Release(LPARAM at) { SendMessageW(List(), WM_LBUTTONUP, 0, at); }
    void Click(LPARAM at)
    {
        Press(at);
        Release(at);
        tqwin32test::PumpMessages();
    }
    void RightClick(LPARAM at)
    {
        SendMessageW(List(), WM_RBUTTONDOWN, MK_RBUTTON, at);
        SendMessageW(List(), WM_RBUTTONUP, 0, at);
        tqwin32test::PumpMessages();
    }

    // A real click on one of the panel's buttons.
    void ClickButton(int32_t id)
    {
        TQWin32DialogItem* item = panel->FindItem(id);
        ASSERT_NE(nullptr, item);
        ASSERT_NE(nullptr, item->controlHandle);
        SendMessageW(item->controlHandle, BM_CLICK, 0, 0);
    }
    std::string Name(int32_t layer)
    {
        TQString name = doc().layers[layer]->GetName();
        return std::string(name.GetData() ? name.GetData() : "", static_cast<size_t>(name.GetLength()));
    }
    std::string Caption()
    {
        return tqwin32test::WindowTextA(panel->handle);
    }
    int32_t Steps() { return doc().history.steps.GetCount(); }
    // The list's frame buffer pixel (control client pixels).
    uint32_t ListPixel(int32_t x, int32_t y)
    {
        TQWin32DIB32* fb = panel->list->frameBuffer;
        return static_cast<const uint32_t*>(fb->GetBits())[static_cast<size_t>(y) * fb->GetWidth() + x];
    }

    PanelShell shell;
    FakePanelHost host;
    MenuScript menus;
    std::unique_ptr<DocumentWindow> document;
    RecordingPanel* panel = nullptr;
    PreviewWindow* preview = nullptr;
};

TEST_F(LayerPanelWindow, ListsTheLayersWithTheCurrentOneSelectedAndCaptioned)
{
    MakeLayers(64, 48, {"上", "中", "下"}, {0xFFFF0000u, 0, 0xFF0000FFu});
    OpenPanel();
    EXPECT_EQ(3, panel->list->GetCount());
    EXPECT_EQ(0, panel->GetSelectedRow());
    EXPECT_EQ("レイヤー：上", Caption());
    doc().SetCurrentLayer(2, true, false, true);
    tqwin32test::PumpMessages();
    EXPECT_EQ(2, panel->GetSelectedRow());
    EXPECT_EQ("レイヤー：下", Caption());

    // Unbound: no rows, the bare caption.
    panel->Detach();
    EXPECT_EQ(0, panel->list->GetCount());
    panel->Bind(document.get());
    EXPECT_EQ(3, panel->list->GetCount());
}

TEST_F(LayerPanelWindow, RowsAreDrawnWithTheirBoxesAndThumbnails)
{
    MakeLayers(64, 48, {"赤", "空"}, {0xFFFF0000u, 0});
    doc().layers[1]->locked = 1;
    doc().layers[1]->visible = 0;
    OpenPanel();
    for (int32_t row = 0; row < 2; ++row) {
        const RECT v = Row(row)->visibleBox;
        const RECT l = Row(row)->lockBox;
        ASSERT_GE(v.left, 0) << row;
        ASSERT_GE(l.left, 0) << row;
        EXPECT_EQ(14, v.right - v.left) << row;
        EXPECT_EQ(14, v.bottom - v.top) << row;
        EXPECT_EQ(18, l.left - v.left) << row;
        EXPECT_EQ(row * panel->list->cellHeight + 7, v.top) << row;
        // The boxes' black frames.
        EXPECT_EQ(0xFF000000u, ListPixel(v.left, v.top) | 0xFF000000u) << row;
        EXPECT_EQ(0xFF000000u, ListPixel(l.right, l.bottom) | 0xFF000000u) << row;
    }
    // The tick of the visible row and the X of the locked row; the other
    // boxes are white inside.
    auto marked = [&](const RECT& box) {
        int32_t dark = 0;
        for (int32_t y = box.top + 2; y <= box.bottom - 2; ++y) {
            for (int32_t x = box.left + 2; x <= box.right - 2; ++x) dark += (ListPixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu;
        }
        return dark;
    };
    EXPECT_GT(marked(Row(0)->visibleBox), 5);
    EXPECT_EQ(0, marked(Row(0)->lockBox));
    EXPECT_EQ(0, marked(Row(1)->visibleBox));
    EXPECT_GT(marked(Row(1)->lockBox), 5);
    // The red layer's thumbnail shows red inside its frame; the empty one
    // does not.
    const RECT v0 = Row(0)->visibleBox;
    const int32_t thumbX = v0.left - 66 + 20;
    const int32_t thumbY = v0.top - 7 + 20;
    const uint32_t thumb = ListPixel(thumbX, thumbY);
    EXPECT_GE((thumb >> 16) & 0xFFu, 0xF0u);
    EXPECT_LE(thumb & 0xFFFFu, 0x1010u);
    const RECT v1 = Row(1)->visibleBox;
    EXPECT_NE(0xFF0000u, ListPixel(v1.left - 66 + 20, v1.top - 7 + 20) & 0xFFFFFFu);
}

TEST_F(LayerPanelWindow, PressingARowSelectsItsLayer)
{
    MakeLayers(32, 32, {"a", "b", "c"});
    OpenPanel();
    Click(RowText(2));
    static const ExpectedMessage select[] = {
        {kItemEvent + 0, kCall | kWParam, 2, 0},
    };
    EXPECT_TRUE(MatchSequence(panel->log, select));
    EXPECT_EQ(2, doc().currentLayer);
    EXPECT_EQ(2, panel->GetSelectedRow());
    EXPECT_EQ("レイヤー：c", Caption());
    // A selection is no undo step; a press on the selected row changes
    // nothing (a click, no selection).
    EXPECT_EQ(0, Steps());
    panel->log.Clear();
    Click(RowText(2));
    static const ExpectedMessage again[] = {
        {kItemEvent + 4, kCall | kWParam | kLParam, 2, static_cast<LPARAM>(kLayerPartRow)},
    };
    EXPECT_TRUE(MatchSequence(panel->log, again));
    EXPECT_EQ(2, doc().currentLayer);
}

TEST_F(LayerPanelWindow, VisibilityAndLockBoxesAreOneUndoStepEach)
{
    MakeLayers(32, 32, {"a", "b", "c"});
    OpenPanel();
    Click(VisibleBox(1));
    static const ExpectedMessage visible[] = {
        {kItemEvent + 4, kCall | kWParam | kLParam, 1, static_cast<LPARAM>(kLayerPartVisible)},
    };
    EXPECT_TRUE(MatchSequence(panel->log, visible));
    EXPECT_EQ(0, doc().layers[1]->visible);
    EXPECT_EQ(0, doc().currentLayer);  // the box does not select
    EXPECT_EQ(1, Steps());
    // The row shows the change: its visibility box lost the tick.
    EXPECT_FALSE(Row(1)->drawn.visible);

    panel->log.Clear();
    Click(LockBox(2));
    static const ExpectedMessage lock[] = {
        {kItemEvent + 4, kCall | kWParam | kLParam, 2, static_cast<LPARAM>(kLayerPartLock)},
    };
    EXPECT_TRUE(MatchSequence(panel->log, lock));
    EXPECT_EQ(1, doc().layers[2]->locked);
    EXPECT_EQ(2, Steps());
    EXPECT_TRUE(Row(2)->drawn.locked);

    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(0, doc().layers[2]->locked);
    EXPECT_FALSE(Row(2)->drawn.locked);
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(1, doc().layers[1]->visible);
    EXPECT_TRUE(Row(1)->drawn.visible);
}

TEST_F(LayerPanelWindow, DraggingTheSelectedRowOntoAnotherMovesTheLayerThere)
{
    MakeLayers(32, 32, {"a", "b", "c", "d"});
    OpenPanel();
    LayerObject* a = doc().layers[0];
    Press(RowText(0));
    Move(RowText(1));
    Move(RowText(3));
    Release(RowText(3));
    tqwin32test::PumpMessages();
    static const ExpectedMessage drag[] = {
        {kItemEvent + 4, kCall | kWParam | kLParam, 0, static_cast<LPARAM>(kLayerPartRow)},
        {kItemEvent + 2, kCall | kWParam, 1, 0},
        {kItemEvent + 2, kCall | kWParam, 3, 0},
        {kItemEvent + 3, kCall | kWParam | kLParam, 3, static_cast<LPARAM>(kLayerPartRow)},
    };
    EXPECT_TRUE(MatchSequence(panel->log, drag));
    ASSERT_EQ(4, doc().layers.GetCount());
    EXPECT_EQ("b", Name(0));
    EXPECT_EQ("c", Name(1));
    EXPECT_EQ("d", Name(2));
    EXPECT_EQ("a", Name(3));
    EXPECT_EQ(a, doc().layers[3]);
    EXPECT_EQ(3, doc().currentLayer);
    EXPECT_EQ(3, panel->GetSelectedRow());
    EXPECT_EQ(1, Steps());
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ("a", Name(0));
    EXPECT_EQ(0, panel->GetSelectedRow());

    // A drag released where it started moves nothing.
    panel->log.Clear();
    Press(RowText(0));
    Release(RowText(0));
    tqwin32test::PumpMessages();
    EXPECT_EQ("a", Name(0));
}

TEST_F(LayerPanelWindow, CtrlPressSelectsFromTheLayersOpacity)
{
    MakeLayers(32, 32, {"a", "b"}, {0, 0});
    LayerObjectDraw* b = dynamic_cast<LayerObjectDraw*>(doc().layers[1]);
    Fill(b, VMRect(4, 4, 12, 10), 0xFF00FF00u);
    OpenPanel();
    panel->keyReader = &CtrlKeys;
    Click(RowText(1));
    static const ExpectedMessage select[] = {
        {kItemEvent + 4, kCall | kWParam | kLParam, 1, static_cast<LPARAM>(kLayerPartSelect)},
    };
    EXPECT_TRUE(MatchSequence(panel->log, select));
    EXPECT_EQ(0, doc().currentLayer);  // the Ctrl press does not select the row
    EXPECT_NE(nullptr, doc().selectionMask);
}

TEST_F(LayerPanelWindow, RenameFromTheContextMenuAndByDoubleClick)
{
    MakeLayers(32, 32, {"a", "b"});
    OpenPanel();
    host.answer = "新しい名前";
    menus.choose = IDM_LAYER_RENAME;
    RightClick(RowText(1));
    ASSERT_EQ(1u, menus.shown.size());
    EXPECT_EQ(130, menus.shown[0]);
    ASSERT_EQ(1u, host.asked.size());
    EXPECT_EQ("b", host.asked[0]);
    EXPECT_EQ("変更するレイヤーの名前を入力してください", host.askedTitle);
    EXPECT_EQ(1, host.limits[0]);
    EXPECT_EQ("新しい名前", Name(1));
    EXPECT_EQ(1, Steps());
    EXPECT_TRUE(Row(1)->drawn.name == TQString("新しい名前"));
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ("b", Name(1));

    // Double click on the row's text: the same flow; cancelled renames
    // nothing.
    host.answer.clear();
    SendMessageW(List(), WM_LBUTTONDBLCLK, MK_LBUTTON, RowText(0));
    SendMessageW(List(), WM_LBUTTONUP, 0, RowText(0));
    tqwin32test::PumpMessages();
    ASSERT_EQ(2u, host.asked.size());
    EXPECT_EQ("a", host.asked[1]);
    EXPECT_EQ("a", Name(0));
    EXPECT_EQ(1, Steps());  // the undone step stays for redo, nothing new
}

TEST_F(LayerPanelWindow, RenameOfALayerThatWentWhileTheNameWasAskedChangesNothing)
{
    MakeLayers(32, 32, {"a", "b", "c"});
    OpenPanel();
    host.answer = "x";
    // While the name dialog runs, the layer of the menu is deleted.
    host.beforeAnswer = [&]() { ASSERT_EQ(0, doc().DeleteLayer(1, false, -1, true)); };
    menus.choose = IDM_LAYER_RENAME;
    RightClick(RowText(1));
    ASSERT_EQ(1u, host.asked.size());
    ASSERT_EQ(2, doc().layers.GetCount());
    EXPECT_EQ("a", Name(0));
    EXPECT_EQ("c", Name(1));
    EXPECT_EQ(1, Steps());  // the deletion only
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(LayerPanelWindow, ContextMenuStatesFollowTheRow)
{
    MakeLayers(32, 32, {"a", "b"});
    OpenPanel();
    menus.choose = 0;
    RightClick(RowText(1));
    ASSERT_EQ(1u, menus.shown.size());
    HMENU menu = LoadMenuA(GetModuleHandleW(nullptr), MAKEINTRESOURCEA(130));
    ASSERT_NE(nullptr, menu);
    HMENU popup = GetSubMenu(menu, 0);
    SendMessageW(panel->handle, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
    // The bottom layer: down, to bottom and merge down are grey; up stays.
    EXPECT_TRUE(GetMenuState(popup, IDM_LAYER_DOWN, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(popup, IDM_LAYER_MERGE_DOWN, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(popup, IDM_LAYER_UP, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(popup, IDM_LAYER_DELETE, MF_BYCOMMAND) & MF_GRAYED);
    DestroyMenu(menu);
}

TEST_F(LayerPanelWindow, ButtonsActOnTheSelectedRow)
{
    MakeLayers(32, 32, {"a", "b", "c"});
    OpenPanel();
    Click(RowText(1));
    ClickButton(IDC_LAYER_MOVE_DOWN);
    tqwin32test::PumpMessages();
    EXPECT_EQ("b", Name(2));
    EXPECT_EQ(2, doc().currentLayer);
    EXPECT_EQ(2, panel->GetSelectedRow());
    EXPECT_EQ(1, Steps());
    ClickButton(IDC_LAYER_DELETE);
    tqwin32test::PumpMessages();
    EXPECT_EQ(2, doc().layers.GetCount());
    EXPECT_EQ(2, panel->list->GetCount());
    EXPECT_EQ(2, Steps());
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(3, panel->list->GetCount());
    // A new raster layer above the selected one, selected.
    ClickButton(IDC_LAYER_ADD_DRAW);
    tqwin32test::PumpMessages();
    EXPECT_EQ(4, doc().layers.GetCount());
    EXPECT_EQ(4, panel->list->GetCount());
    EXPECT_EQ(doc().currentLayer, panel->GetSelectedRow());
}

TEST_F(LayerPanelWindow, PropertyControlsSetTheSelectedLayersValuesAsUndoSteps)
{
    MakeLayers(32, 32, {"a", "b"});
    OpenPanel();
    Click(RowText(1));
    ASSERT_EQ(1, doc().currentLayer);
    LayerObject* b = doc().layers[1];

    // The opacity trackbar moved twice: one coalesced step.
    HWND track = panel->opacitySlider->controlHandle;
    ASSERT_NE(nullptr, track);
    for (int32_t value : {70, 40}) {
        SendMessageW(track, TBM_SETPOS, TRUE, value);
        SendMessageW(GetParent(track), WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, value), reinterpret_cast<LPARAM>(track));
    }
    tqwin32test::PumpMessages();
    EXPECT_EQ(40, b->opacity);
    EXPECT_EQ(1, Steps());
    EXPECT_EQ(40, Row(1)->drawn.opacity);

    // The blend mode: "乗算".
    HWND combo = panel->blendCombo->controlHandle;
    ASSERT_NE(nullptr, combo);
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(IDC_LAYER_BLEND, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
    tqwin32test::PumpMessages();
    EXPECT_EQ(1, b->blendMode);
    EXPECT_EQ(2, Steps());

    // Protect opacity by a click on its box.
    SendMessageW(panel->protectCheck->controlHandle, BM_CLICK, 0, 0);
    tqwin32test::PumpMessages();
    EXPECT_EQ(1, b->protectOpacity);
    EXPECT_EQ(3, Steps());
    EXPECT_EQ(0, doc().layers[0]->protectOpacity);

    // Undone, the controls show the layer's values again.
    ASSERT_TRUE(doc().Undo());
    ASSERT_TRUE(doc().Undo());
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(100, b->opacity);
    EXPECT_EQ(0, b->blendMode);
    EXPECT_EQ(100, panel->opacitySlider->GetValue());
    EXPECT_EQ(0, panel->blendCombo->GetSelection());
    EXPECT_EQ(BST_UNCHECKED, SendMessageW(panel->protectCheck->controlHandle, BM_GETCHECK, 0, 0));
}

TEST_F(LayerPanelWindow, PathLayerShowsItsSubLayerRowsAndSelectsThem)
{
    MakeLayers(32, 32, {"a", "b"});
    // Five layers, the third a path layer with three sub-layers.
    layertest::FakePathLayer* path = new layertest::FakePathLayer(document.get(), "パス", 32, 32);
    path->Acquire();
    doc().layers.InsertAt(2, path);
    for (const char* name : {"線1", "線2", "線3"}) {
        layertest::FakePathObject* sub = new layertest::FakePathObject(document.get(), name, 32, 32);
        path->InsertSubLayer(path->GetSubLayerCount(), sub);
    }
    path->currentSub = 0;
    for (const char* name : {"c", "d"}) {
        LayerObjectDraw* layer = new LayerObjectDraw(document.get(), name, 32, 32);
        layer->Acquire();
        doc().layers.Add(layer);
    }
    ASSERT_EQ(5, doc().layers.GetCount());
    OpenPanel();
    EXPECT_EQ(5, panel->list->GetCount());
    Click(RowText(2));
    EXPECT_EQ(2, doc().currentLayer);
    ASSERT_EQ(8, panel->list->GetCount());
    EXPECT_EQ(-1, path->currentSub) << "the layer's own row: the layer itself";
    EXPECT_EQ("レイヤー：パス", Caption());

    // The third sub-layer's row makes that sub-layer current; its row has
    // a visibility box and no lock box. (The box's command refuses the
    // fake path layer: it changes nothing.)
    EXPECT_EQ(-1, Row(5)->lockBox.left);
    panel->log.Clear();
    Click(RowText(5));
    Click(VisibleBox(4));
    static const ExpectedMessage subLayerRows[] = {
        {kItemEvent + 0, kCall | kWParam, 5, 0},
        {kItemEvent + 4, kCall | kWParam | kLParam, 4, static_cast<LPARAM>(kLayerPartVisible)},
    };
    EXPECT_TRUE(MatchSequence(panel->log, subLayerRows));
    EXPECT_EQ(2, path->currentSub);
    EXPECT_EQ(5, panel->GetSelectedRow());
    EXPECT_EQ("レイヤー：パス＞線3", Caption());
    EXPECT_EQ(0, Steps());

    // The sub-layer's own change, as the document will make it, redraws
    // its row.
    path->subLayers[1]->visible = 0;
    shell.RefreshLayerPanel(document.get(), false);
    EXPECT_FALSE(Row(4)->drawn.visible);
    EXPECT_TRUE(Row(3)->drawn.visible);

    // Without sub-layers shown: five rows, the path layer's row selected.
    SendMessageW(panel->subLayersCheck->controlHandle, BM_CLICK, 0, 0);
    tqwin32test::PumpMessages();
    EXPECT_EQ(5, panel->list->GetCount());
    EXPECT_EQ(2, panel->GetSelectedRow());
    EXPECT_EQ("レイヤー：パス", Caption());
}

// A real path layer's sub-layer rows run the sub-layer commands: the
// visibility box, the rename of the menu, a drag of a row onto another and
// the buttons, one undo step each, the rows following.
TEST_F(LayerPanelWindow, SubLayerRowsRunTheSubLayerCommands)
{
    MakeLayers(32, 32, {"a"});
    LayerObjectPath* path = new LayerObjectPath(document.get(), "パス", 32, 32);
    path->Acquire();
    doc().layers.InsertAt(0, path);
    for (const char* name : {"上", "中", "下"}) {
        LayerObjectDraw* sub = new LayerObjectDraw(document.get(), name, 32, 32);
        sub->Acquire();
        Fill(sub, VMRect(0, 0, 8, 8), 0xFF0000FFu);
        path->InsertSubLayer(path->GetSubLayerCount(), sub);
        sub->Release();
    }
    ASSERT_EQ(0, doc().CompositeSubLayers(0, nullptr, true, false, false));
    OpenPanel();
    Click(RowText(0));
    ASSERT_EQ(5, panel->list->GetCount());
    auto subName = [&](int32_t k) {
        TQString name = path->GetSubLayer(k)->GetName();
        return std::string(name.GetData() ? name.GetData() : "", static_cast<size_t>(name.GetLength()));
    };

    // The visibility box of the second sub-layer (row 2).
    Click(VisibleBox(2));
    EXPECT_EQ(0, path->GetSubLayer(1)->visible);
    EXPECT_FALSE(Row(2)->drawn.visible);
    EXPECT_EQ(1, Steps());
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(1, path->GetSubLayer(1)->visible);
    EXPECT_TRUE(Row(2)->drawn.visible);

    // Rename from the row's menu.
    host.answer = "名前";
    menus.choose = IDM_LAYER_RENAME;
    RightClick(RowText(3));
    EXPECT_EQ("名前", subName(2));
    EXPECT_TRUE(Row(3)->drawn.name == TQString("名前"));
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ("下", subName(2));

    // A drag of the first sub-layer's row onto the last one's.
    menus.choose = 0;
    Click(RowText(1));
    EXPECT_EQ(0, path->GetCurrentSubLayer());
    Press(RowText(1));
    Move(RowText(2));
    Move(RowText(3));
    Release(RowText(3));
    tqwin32test::PumpMessages();
    EXPECT_EQ("中", subName(0));
    EXPECT_EQ("下", subName(1));
    EXPECT_EQ("上", subName(2));
    EXPECT_EQ(2, path->GetCurrentSubLayer());
    EXPECT_EQ(3, panel->GetSelectedRow());
    EXPECT_TRUE(Row(3)->drawn.name == TQString("上"));
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ("上", subName(0));
    EXPECT_TRUE(Row(1)->drawn.name == TQString("上"));

    // The buttons on the selected sub-layer row: duplicate, then delete.
    Click(RowText(2));
    ClickButton(IDC_LAYER_DUPLICATE);
    tqwin32test::PumpMessages();
    EXPECT_EQ(4, path->GetSubLayerCount());
    EXPECT_EQ(6, panel->list->GetCount());
    ClickButton(IDC_LAYER_DELETE);
    tqwin32test::PumpMessages();
    EXPECT_EQ(3, path->GetSubLayerCount());
    EXPECT_EQ(5, panel->list->GetCount());
    // The undone move went with the first new step.
    EXPECT_EQ(2, Steps());
    EXPECT_TRUE(host.errors.empty());
}

// Every sub-layer command that adds or takes away a row, its undo and its
// redo leave the panel's rows showing exactly the document's layers and
// sub-layers, also on a path layer with nothing drawn (where compositing
// the layer again draws nothing and so did not refresh the panel).
TEST_F(LayerPanelWindow, UndoAndRedoOfSubLayerCommandsKeepTheRows)
{
    struct Case {
        const char* name;
        std::function<int32_t(DocumentWindow&)> run;
        int32_t rowChange;
    };
    const Case cases[] = {
        {"add a drawing", [](DocumentWindow& d) { return d.AddDrawSubLayer(0, -1); }, 1},
        {"add a text", [](DocumentWindow& d) { return d.AddTextSubLayer(0, -1); }, 1},
        {"duplicate", [](DocumentWindow& d) { return d.DuplicateSubLayer(0, -1); }, 1},
        {"delete", [](DocumentWindow& d) { return d.DeleteSubLayer(0, -1, false); }, -1},
        {"merge down", [](DocumentWindow& d) { return d.MergeSubLayerDown(0, 1, 0, false); }, -1},
        {"merge the visible ones", [](DocumentWindow& d) { return d.MergeSubLayers(0, true, 0, false); }, -1},
    };
    for (bool painted : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (painted ? ", painted" : ", nothing drawn"));
            MakeLayers(32, 32, {"a"});
            LayerObjectPath* path = new LayerObjectPath(document.get(), "パス", 32, 32);
            path->Acquire();
            doc().layers.InsertAt(0, path);
            for (const char* name : {"上", "下"}) {
                LayerObjectDraw* sub = new LayerObjectDraw(document.get(), name, 32, 32);
                sub->Acquire();
                if (painted) Fill(sub, VMRect(0, 0, 8, 8), 0xFF0000FFu);
                path->InsertSubLayer(path->GetSubLayerCount(), sub);
                sub->Release();
            }
            path->SetCurrentSubLayer(0);
            doc().CompositeSubLayers(0, nullptr, true, false, false);
            OpenPanel();
            ASSERT_EQ(4, panel->list->GetCount());
            // Rows: the list's count and what each row was last drawn with,
            // against the document now.
            auto expectRows = [&](int32_t count) {
                LayerPanelRows rows;
                rows.Set(doc().layers.GetData(), doc().layers.GetCount(), doc().currentLayer, true);
                ASSERT_EQ(count, rows.GetRowCount());
                ASSERT_EQ(count, panel->list->GetCount());
                for (int32_t r = 0; r < count; ++r) {
                    EXPECT_TRUE(Row(r)->drawnValid) << "row " << r;
                    EXPECT_EQ(rows.GetRowObject(r), Row(r)->drawn.object) << "row " << r;
                }
            };
            ASSERT_EQ(0, c.run(doc()));
            tqwin32test::PumpMessages();
            expectRows(4 + c.rowChange);
            ASSERT_TRUE(doc().Undo());
            tqwin32test::PumpMessages();
            expectRows(4);
            ASSERT_TRUE(doc().Redo(false));
            tqwin32test::PumpMessages();
            expectRows(4 + c.rowChange);
            EXPECT_TRUE(host.errors.empty());
            ClosePanel();
        }
    }
}

// Undoing a command that moved the current row out of view or changed the
// rows (a sub-layer moved down or to the bottom, a new layer made current,
// which hides the path layer's sub-layer rows) shows the rows the list
// showed before it, where scrolling the current row into view alone would
// leave it at an edge; redo shows the rows of after the command again.
TEST_F(LayerPanelWindow, UndoShowsTheRowsShownBeforeTheCommand)
{
    const struct {
        const char* name;
        std::function<int32_t(LayerDialog&, DocumentWindow&)> run;
    } cases[] = {
        {"a sub-layer moved down", [](LayerDialog&, DocumentWindow& d) { return d.MoveCurrentSubLayer(33109); }},
        {"a sub-layer moved to the bottom",
         [](LayerDialog&, DocumentWindow& d) { return d.MoveCurrentSubLayer(33110); }},
        {"a new layer", [](LayerDialog& p, DocumentWindow&) { return p.RunCommand(IDC_LAYER_ADD_DRAW); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Three layers, the second a path layer with thirty sub-layers, its
        // eleventh current: 33 rows, the current one row 12.
        MakeLayers(32, 32, {"a", "b"});
        LayerObjectPath* path = new LayerObjectPath(document.get(), "パス", 32, 32);
        path->Acquire();
        doc().layers.InsertAt(1, path);
        for (int32_t i = 0; i < 30; ++i) {
            LayerObjectDraw* sub = new LayerObjectDraw(document.get(), ("線" + std::to_string(i)).c_str(), 32, 32);
            sub->Acquire();
            path->InsertSubLayer(path->GetSubLayerCount(), sub);
            sub->Release();
        }
        doc().currentLayer = 1;
        path->SetCurrentSubLayer(10);
        OpenPanel();
        ASSERT_EQ(33, panel->list->GetCount());
        ASSERT_EQ(12, panel->GetSelectedRow());
        TQWin32DialogItemPictureList& list = *panel->list;
        ASSERT_GT(list.cellHeight, 0);
        const int32_t shown = list.visibleHeight / list.cellHeight;
        ASSERT_GE(shown, 4);
        ASSERT_LT(shown, 20) << "the rows must not all fit";
        // The user scrolls so that the current row stands in the middle.
        for (int32_t i = 0; i < 12 - shown / 2; ++i) SendMessageW(List(), WM_VSCROLL, SB_LINEDOWN, 0);
        tqwin32test::PumpMessages();
        const int32_t before = list.verticalPosition;
        ASSERT_GT(before, 0);

        ASSERT_EQ(0, c.run(*panel, doc()));
        tqwin32test::PumpMessages();
        const int32_t after = list.verticalPosition;
        ASSERT_TRUE(doc().Undo());
        tqwin32test::PumpMessages();
        EXPECT_EQ(12, panel->GetSelectedRow());
        EXPECT_EQ(before, list.verticalPosition);
        ASSERT_TRUE(doc().Redo(false));
        tqwin32test::PumpMessages();
        EXPECT_EQ(after, list.verticalPosition);
        ASSERT_TRUE(doc().Undo());
        tqwin32test::PumpMessages();
        EXPECT_EQ(before, list.verticalPosition);
        EXPECT_TRUE(host.errors.empty());
        ClosePanel();
    }
}

TEST_F(LayerPanelWindow, AStrokeOnOneOfFiftyLayersRedrawsOneRow)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < 50; ++i) names.push_back("layer" + std::to_string(i));
    MakeLayers(64, 64, names);
    doc().currentLayer = 1;
    OpenPanel();
    LayerObjectDraw* target = dynamic_cast<LayerObjectDraw*>(doc().layers[1]);
    const uint32_t before = panel->rowsDrawn;
    // A refresh with nothing changed draws nothing.
    panel->Refresh(document.get(), false);
    EXPECT_EQ(before, static_cast<uint32_t>(panel->rowsDrawn));
    // Pixels of layer 1 change (its thumbnail follows): one row is drawn.
    Fill(target, VMRect(0, 0, 40, 40), 0xFF102030u);
    doc().CompositeLayers(VMRect(0, 0, 64, 64), false, false, false);
    shell.RefreshLayerPanel(document.get(), false);
    EXPECT_EQ(before + 1, static_cast<uint32_t>(panel->rowsDrawn));
    // Pixels that leave the thumbnail as it was draw nothing.
    panel->Refresh(document.get(), false);
    EXPECT_EQ(before + 1, static_cast<uint32_t>(panel->rowsDrawn));
}

TEST_F(LayerPanelWindow, ShowSubLayersSettingIsKeptInLayerDat)
{
    MakeLayers(32, 32, {"a"});
    char folder[MAX_PATH];
    ASSERT_NE(0u, GetTempPathA(MAX_PATH, folder));
    std::string base = std::string(folder) + "tq-layerpanel-test\\";
    CreateDirectoryA(base.c_str(), nullptr);
    DeleteFileA((base + "Layer.dat").c_str());
    struct FolderHost : FakePanelHost {
        std::string path;
        TQString GetSettingsFolder() override { return TQString(path.c_str()); }
    } folderHost;
    folderHost.path = base;

    RecordingPanel first(GetModuleHandleW(nullptr), &folderHost);
    ASSERT_TRUE(first.CreatePanel(nullptr, RECT{1, 0, -1, 0}, true));
    EXPECT_TRUE(first.showSubLayers);
    HWND check = first.subLayersCheck ? first.subLayersCheck->controlHandle : nullptr;
    ASSERT_NE(nullptr, check);
    SendMessageW(check, BM_CLICK, 0, 0);
    tqwin32test::PumpMessages();
    EXPECT_EQ(BST_UNCHECKED, SendMessageW(check, BM_GETCHECK, 0, 0));
    EXPECT_FALSE(first.subLayersCheck->checked);
    EXPECT_FALSE(first.showSubLayers);
    DestroyWindow(first.handle);
    tqwin32test::PumpMessages();

    RecordingPanel second(GetModuleHandleW(nullptr), &folderHost);
    ASSERT_TRUE(second.CreatePanel(nullptr, RECT{1, 0, -1, 0}, false));
    EXPECT_FALSE(second.showSubLayers);
    DestroyWindow(second.handle);

    // A panel that failed on the way (no row font) leaves the file alone.
    RecordingPanel broken(GetModuleHandleW(nullptr), &folderHost);
    broken.showSubLayers = true;
    broken.fontSource = [](LOGFONTW*) { return false; };
    EXPECT_FALSE(broken.CreatePanel(nullptr, RECT{1, 0, -1, 0}, false));
    EXPECT_FALSE(broken.ready);
    if (broken.handle) DestroyWindow(broken.handle);
    tqwin32test::PumpMessages();
    RecordingPanel third(GetModuleHandleW(nullptr), &folderHost);
    ASSERT_TRUE(third.CreatePanel(nullptr, RECT{1, 0, -1, 0}, false));
    EXPECT_FALSE(third.showSubLayers);
    DestroyWindow(third.handle);
    tqwin32test::PumpMessages();
    tqwin32test::DrainQuit();
    DeleteFileA((base + "Layer.dat").c_str());
    RemoveDirectoryA(base.c_str());
}

// ---------------------------------------------------------------------------
// The preview navigator

class PreviewNavigator : public LayerPanelWindow {
protected:
    // A canvas of 1000 x 500 (left half red, right half blue) in a view of
    // 400 x 300, and the navigator over it.
    void OpenPreview()
    {
        MakeLayers(1000, 500, {"絵"}, {0});
        LayerObjectDraw* layer = dynamic_cast<LayerObjectDraw*>(doc().layers[0]);
        Fill(layer, VMRect(0, 0, 500, 500), 0xFFFF0000u);
        Fill(layer, VMRect(500, 0, 1000, 500), 0xFF0000FFu);
        doc().CompositeLayers(VMRect(0, 0, 1000, 500), false, false, false);
        doc().clientWidth = 400;
        doc().clientHeight = 300;
        ASSERT_TRUE(doc().CreateFrameBuffer());
        preview = new PreviewWindow(GetModuleHandleW(nullptr), &host);
        ASSERT_TRUE(preview->CreatePreview(nullptr, RECT{300, 40, 300 + 220, 40 + 160}, true));
        shell.preview = preview;
        preview->Bind(document.get());
        ASSERT_TRUE(tqwin32test::PumpUntil([&]() { return preview->frameBuffer != nullptr; }));
        tqwin32test::PumpMessages();
        ASSERT_LT(preview->imageRect.left, preview->imageRect.right);
    }
    uint32_t PreviewPixel(int32_t x, int32_t y)
    {
        TQWin32DIB* fb = preview->frameBuffer;
        return static_cast<const uint32_t*>(fb->GetBits())[static_cast<size_t>(y) * fb->GetWidth() + x];
    }
    // The client point over a canvas point.
    LPARAM Over(int32_t cx, int32_t cy)
    {
        const VMRect& r = preview->imageRect;
        const int32_t x = r.left + (cx * (r.right - r.left) + 999) / 1000;
        const int32_t y = r.top + (cy * (r.bottom - r.top) + 499) / 500;
        return MAKELPARAM(x, y);
    }
};

TEST_F(PreviewNavigator, ShowsTheWholeDocumentFitted)
{
    OpenPreview();
    const VMRect r = preview->imageRect;
    RECT client;
    GetClientRect(preview->handle, &client);
    EXPECT_EQ(0, (r.right - r.left) * 500 / 1000 - (r.bottom - r.top)) << "aspect kept";
    EXPECT_TRUE(r.left == 0 || r.top == 0);
    EXPECT_EQ(0xFFFF0000u, PreviewPixel(r.left + 1, r.top + 1));
    EXPECT_EQ(0xFF0000FFu, PreviewPixel(r.right - 2, r.bottom - 2));
    if (r.top > 0) {
        EXPECT_EQ(kPreviewBackground, PreviewPixel(r.left + 1, 0));
    }
    // A change of canvas pixels redraws only the changed rectangle.
    const int64_t before = preview->pixelsDrawn;
    LayerObjectDraw* layer = dynamic_cast<LayerObjectDraw*>(doc().layers[0]);
    Fill(layer, VMRect(0, 0, 100, 100), 0xFF00FF00u);
    doc().CompositeLayers(VMRect(0, 0, 100, 100), false, false, false);
    const VMRect changed(0, 0, 100, 100);
    shell.RefreshPreview(document.get(), &changed, true, false);
    EXPECT_EQ(0xFF00FF00u, PreviewPixel(r.left + 1, r.top + 1));
    EXPECT_EQ(0xFFFF0000u, PreviewPixel(r.left + (r.right - r.left) / 4, r.top + (r.bottom - r.top) / 2));
    const int64_t drawn = preview->pixelsDrawn - before;
    EXPECT_GT(drawn, 0);
    // A tenth of each side of the canvas (a 50th of it), rounded out.
    EXPECT_LE(drawn, static_cast<int64_t>(r.right - r.left) * (r.bottom - r.top) / 25);
}

TEST_F(PreviewNavigator, ClickAndDragMoveTheViewThere)
{
    OpenPreview();
    const int32_t before = doc().horzScroll.nPos;
    SendMessageW(preview->handle, WM_LBUTTONDOWN, MK_LBUTTON, Over(750, 250));
    VMPoint p;
    ASSERT_TRUE(PreviewPointToCanvas(preview->imageRect, 1000, 500, LOWORD(Over(750, 250)), HIWORD(Over(750, 250)),
                                     &p));
    // The point lies in the middle of the 400-pixel view (128 pixels of
    // margin before the canvas in the scroll range).
    EXPECT_EQ(p.x - 200 + 128, doc().horzScroll.nPos);
    EXPECT_NE(before, doc().horzScroll.nPos);
    SendMessageW(preview->handle, WM_MOUSEMOVE, MK_LBUTTON, Over(100, 250));
    SendMessageW(preview->handle, WM_LBUTTONUP, 0, Over(100, 250));
    ASSERT_TRUE(PreviewPointToCanvas(preview->imageRect, 1000, 500, LOWORD(Over(100, 250)), HIWORD(Over(100, 250)),
                                     &p));
    EXPECT_EQ(p.x - 200 + 128, doc().horzScroll.nPos);
    EXPECT_FALSE(preview->dragging);
    // Moves without the button pressed do nothing.
    const int32_t now = doc().horzScroll.nPos;
    SendMessageW(preview->handle, WM_MOUSEMOVE, 0, Over(900, 250));
    EXPECT_EQ(now, doc().horzScroll.nPos);
}

TEST_F(PreviewNavigator, RightClickPicksTheColourThere)
{
    OpenPreview();
    SendMessageW(preview->handle, WM_RBUTTONDOWN, MK_RBUTTON, Over(800, 100));
    ASSERT_EQ(1u, shell.picked.size());
    EXPECT_EQ(0xFF0000FFu, shell.picked[0]);
    SendMessageW(preview->handle, WM_RBUTTONDOWN, MK_RBUTTON, Over(200, 400));
    ASSERT_EQ(2u, shell.picked.size());
    EXPECT_EQ(0xFFFF0000u, shell.picked[1]);
    // Outside the image nothing is picked.
    SendMessageW(preview->handle, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(0, 0));
    if (preview->imageRect.left > 0 || preview->imageRect.top > 0) {
        EXPECT_EQ(2u, shell.picked.size());
    }
}

TEST_F(PreviewNavigator, PanelAndPreviewSideBySide)
{
    // Both windows over one document, for the screenshot of the session.
    OpenPreview();
    LayerObjectDraw* extra = new LayerObjectDraw(document.get(), "線画", 1000, 500);
    extra->Acquire();
    doc().layers.Add(extra);
    OpenPanel();
    EXPECT_EQ(2, panel->list->GetCount());
    RedrawWindow(panel->handle, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RedrawWindow(preview->handle, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    tqwin32test::PumpMessages();
    if (GetEnvironmentVariableA("TQ_PANEL_HOLD", nullptr, 0) > 0) Sleep(4000);
}

} // namespace
