// The tool-option bar's window (see ModeToolBar.h).
#include "palettes/ModeToolBar.h"

#include <new>

#include "core/TQLog.h"
#include "core/io/TQFile.h"
#include "docwindow/DocumentWindow.h"
#include "palettes/ColorDialog.h"
#include "palettes/PaletteHost.h"
#include "resources/palettes.h"
#include "win32/TQImeFont.h"
#include "win32/TQWin32DialogItemButton.h"
#include "win32/TQWin32DialogItemColor.h"
#include "win32/TQWin32DialogItemList.h"
#include "win32/TQWin32DialogItemSlider.h"
#include "win32/TQWin32DialogItemSpin.h"
#include "win32/TQWin32Font.h"
#include "win32/TQWin32Ime.h"
#include "win32/TQWin32ToolBar.h"

namespace {

// The order is the stored value: SetGradientKind accepts 0 to 3 for the normal gradient and 0 to 4
// for the path gradient. The fifth name, index 4, is therefore offered on the path gradient page
// alone, and a new name has to go at the end to keep saved numbers meaning the same.
const char* const kGradientKinds[5] = {"線形", "円形", "双線形", "正方形", "輪郭"};
const char* const kFillTypes[4] = {"描画色", "背景色", "タイル(描画色)", "タイル(背景色)"};
// Indexes match options.fill.region, which SetPathFillValues limits to 0 to 5; a change in the
// number of names has to be made there and in MakeControl's count as well.
const char* const kFillRegions[6] = {"パスの内側", "ブラシの内側", "ブラシの中間",
                                     "ブラシの外側", "内側をマスク", "外側をマスク"};
const char* const kFillTargets[3] = {"全てのパス", "同グループのパス", "同レイヤーのパス"};

// Decides which ids MakeControl builds as a check box. An id missing here falls through to the
// slider table and the switch, and if neither knows it MakeControl returns null, which costs the
// whole page.
bool IsCheckBox(int32_t id)
{
    switch (id) {
    case 1001: case 1135: case 1136: case 1210: case 1211: case 1213: case 1228: case 1229: case 1393:
    case 1231: case 1234: case 1235: case 1236: case 1241: case 1341: case 1352: case 1353: case 1364:
    case 1350: case 1249: case 1250: case 1251: case 1216:
        return true;
    default:
        return false;
    }
}

// One slider with the edit field and spin button that belong to it, and the inclusive range of its
// value.
struct SliderIds {
    int32_t id, edit, spin, low, high;
};
const SliderIds kSliders[] = {
    {1175, 1173, 1174, -100, 100}, {1207, 1208, 1209, 0, 100}, {1219, 1220, 1221, 0, 100},
    {1230, 1232, 1233, 0, 100},    {1237, 1238, 1239, 0, 100}, {1242, 1243, 1244, 0, 100},
};

// A new item of page control id, with the initial option values.
TQWin32DialogItem* MakeControl(int32_t page, int32_t id, const ToolOptionValues& initial, const TextToolValues& text)
{
    if (IsCheckBox(id)) {
        int32_t value = 0;
        // The four text flags live in TextToolValues, which LoadControlValue is not given, so they
        // are read directly here; the other check boxes get their value from the tool options.
        if (id == 1249) value = text.bold;
        else if (id == 1250) value = text.antialias;
        else if (id == 1251) value = text.italic;
        else if (id == 1216) value = text.vertical;
        else LoadControlValue(initial, 0, 0, id, &value, nullptr);
        return new (std::nothrow) TQWin32DialogItemCheckBox(id, value != 0);
    }
    for (const SliderIds& s : kSliders) {
        if (s.id != id) continue;
        int32_t value = 0;
        // LoadControlValue takes a tool number as well as an id. Sliders 1207 and 1219 are asked
        // for as tool 12, 1242 as tool 8 and the rest as tool 0. The value is just a start:
        // ShowPage loads the page again with the real current tool.
        LoadControlValue(initial, 0, id == 1207 ? 12 : id == 1242 ? 8 : id == 1219 ? 12 : 0, id, &value, nullptr);
        return new (std::nothrow) TQWin32DialogItemSlider(id, value, s.low, s.high, s.edit, s.spin);
    }
    switch (id) {
    case 1131: return new (std::nothrow) TQWin32DialogItemSpin(id, 3, 3, 360, IDC_MODE_SIDES_EDIT);
    case 1247: return new (std::nothrow) TQWin32DialogItemSpin(id, text.size, 1, 1000, IDC_MODE_TEXT_SIZE_EDIT);
    case 1223:
        return new (std::nothrow) TQWin32DialogItemDecimalSpin(id, IDC_MODE_ANGLE_EDIT, 2, initial.rotationAngle,
                                                               -360.0, 360.0, 1.0);
    case 1240:
        // The count cuts the shared name table: five kinds on the path gradient page, four
        // elsewhere, so index 4 cannot be picked where SetGradientKind would not store it.
        return new (std::nothrow) TQWin32DialogItemComboBox(id, page == IDD_MODE_PATH_GRADIENT ? 5 : 4, kGradientKinds,
                                                            0, TQ_FOCUS_RETURN_DIALOG);
    case 1356: return new (std::nothrow) TQWin32DialogItemComboBox(id, 4, kFillTypes, 0, TQ_FOCUS_RETURN_DIALOG);
    case 1357: return new (std::nothrow) TQWin32DialogItemComboBox(id, 6, kFillRegions, 0, TQ_FOCUS_RETURN_DIALOG);
    case 1362:
    case 1363: return new (std::nothrow) TQWin32DialogItemComboBox(id, 3, kFillTargets, 0, TQ_FOCUS_RETURN_DIALOG);
    case 1245: {
        const TQArray<TQString>& faces = GetImeFontSource()->GetFaceNames();
        return new (std::nothrow) TQWin32DialogItemComboBox(id, &faces, text.faceIndex, TQ_FOCUS_RETURN_DIALOG);
    }
    case 1254:
        // One item stands for two radio buttons; its value is text.colorChoice, 0 for the text
        // colour button and 1 for the background colour button.
        return new (std::nothrow) TQWin32DialogItemAutoRadioButton(IDC_MODE_TEXT_COLOR, IDC_MODE_TEXT_BACK_COLOR,
                                                                   text.colorChoice, false, 0);
    default: return nullptr;
    }
}

// An id found among the seven path buttons gets the bitmap at the same index, so kPathButtonIds
// and kPathButtonBitmaps must stay in step. Other ids become plain items.
TQWin32DialogItem* MakeButton(int32_t id)
{
    for (int32_t i = 0; i < 7; ++i) {
        if (kPathButtonIds[i] == id) return new (std::nothrow) TQWin32DialogItemBitmapButton(id, kPathButtonBitmaps[i]);
    }
    return new (std::nothrow) TQWin32DialogItem(id);
}

// Keeps the item's own flag and the window control equal. The flag is set even without a window,
// so a page whose controls do not exist yet still holds the right state; an item of another kind,
// or null, is ignored.
void SetCheck(TQWin32DialogItem* item, bool on)
{
    TQWin32DialogItemCheckBox* box = dynamic_cast<TQWin32DialogItemCheckBox*>(item);
    if (!box) return;
    box->checked = on;
    if (box->controlHandle) SendMessageW(box->controlHandle, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Shows a value in a page control of any of the kinds the pages use.
void ShowValue(TQWin32DialogItem* item, int32_t value)
{
    if (!item) return;
    if (TQWin32DialogItemCheckBox* box = dynamic_cast<TQWin32DialogItemCheckBox*>(item)) {
        SetCheck(box, value != 0);
    } else if (TQWin32DialogItemSlider* slider = dynamic_cast<TQWin32DialogItemSlider*>(item)) {
        slider->SetValue(value, true, true);
    } else if (TQWin32DialogItemSpin* spin = dynamic_cast<TQWin32DialogItemSpin*>(item)) {
        spin->SetValue(value, true, true);
    } else if (TQWin32DialogItemComboBox* combo = dynamic_cast<TQWin32DialogItemComboBox*>(item)) {
        combo->SetSelection(value);
    } else if (TQWin32DialogItemAutoRadioButton* radio = dynamic_cast<TQWin32DialogItemAutoRadioButton*>(item)) {
        radio->SetSelection(value);
    }
}

// Callback for settingsFile.Load; context is the bar. The values are read straight into the bar's
// options and text, and the list of faces is passed along with the index to use by default.
bool ReadOptions(TQFile* file, void* context)
{
    ModeToolBar* bar = static_cast<ModeToolBar*>(context);
    TQImeFontSource* source = GetImeFontSource();
    if (!ReadOptionFile(file, source->GetFaceNames(), source->GetDefaultFaceIndex(), &bar->options, &bar->text,
                        nullptr)) {
        return false;
    }
    return true;
}

// Callback for Save and KeepDefaults. The face is written by name rather than as text.faceIndex,
// because the index is just a position in the present list of faces.
bool WriteOptions(TQFile* file, void* context)
{
    ModeToolBar* bar = static_cast<ModeToolBar*>(context);
    return WriteOptionFile(file, bar->options, bar->text, bar->GetFontName());
}

// The text editor of a document while it edits a text.
TQWin32Ime* OpenTextEditor(DocumentWindow* document)
{
    if (!document || !document->textEditor) return nullptr;
    TQWin32Ime* editor = document->textEditor;
    return editor->active && editor->currentData ? editor : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and creation

ModeToolBar::ModeToolBar(HINSTANCE instance, PaletteHost* host)
    : TQWin32DialogSheetWindow(instance), ownToolLayer(nullptr), toolDocument(nullptr), toolBar(nullptr),
      ready(false), host_(host)
{
    // Has to be set before CreatePalette, as MakeControl uses it as the first selection of the
    // face list.
    text.faceIndex = GetImeFontSource()->GetDefaultFaceIndex();
}

// The window is destroyed here, while the object is still a ModeToolBar and its own OnPostDestroy
// can be reached. FromHandle makes sure the handle still belongs to this object and not to a later
// window that was given the same value. If OnPostDestroy has already run, toolBar is null and the
// delete does nothing.
ModeToolBar::~ModeToolBar()
{
    if (handle && IsWindow(handle) && FromHandle(handle) == this) DestroyWindow(handle);
    delete toolBar;
    toolBar = nullptr;
}

// Adds one entry to pages for each tool page, null for a page that could not be built, and leaves
// it to CreatePalette to give up. The id lists from GetPageControls and GetPageButtons end with 0.
void ModeToolBar::BuildPages(TQArray<TQWin32DialogSheet*>& pages)
{
    for (int32_t p = 0; p < kToolPageCount; ++p) {
        const int32_t page = kToolPages[p];
        TQArray<TQWin32DialogItem*> items;
        for (const int32_t* id = GetPageControls(page); *id; ++id) items.Add(MakeControl(page, *id, options, text));
        for (const int32_t* id = GetPageButtons(page); *id; ++id) items.Add(MakeButton(*id));
        bool complete = true;
        // One null item spoils the page; the check runs over the full list first, so that the
        // sheet can be built and then deleted together with the items it holds.
        for (int32_t i = 0; i < items.GetCount(); ++i) complete = complete && items[i];
        TQWin32DialogSheet* sheet =
            new (std::nothrow) TQWin32DialogSheet(page, items.GetCount(), items.GetData());
        if (!sheet) {
            // Without a sheet nobody has taken the items, so they are deleted here. Once the sheet
            // exists they go with it, which is why the incomplete case below deletes the sheet
            // alone.
            for (int32_t i = 0; i < items.GetCount(); ++i) delete items[i];
            pages.Add(nullptr);
            continue;
        }
        if (!complete) {
            delete sheet;
            sheet = nullptr;
        }
        pages.Add(sheet);
    }
}

bool ModeToolBar::CreatePalette(TQWin32Window* owner, const RECT& rect, bool visible)
{
    TQArray<TQWin32DialogSheet*> pages;
    BuildPages(pages);
    // Built before the check for null pages because the info owns the sheets from here on;
    // returning early then frees those that were made.
    TQWin32DialogSheetWindowCreateInfo info(pages.GetCount(), pages.GetData());
    for (int32_t i = 0; i < pages.GetCount(); ++i) {
        if (!pages[i]) return false;  // the info deletes the others
    }
    info.title.Assign(L"編集モード");
    info.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    info.exStyle = WS_EX_TOOLWINDOW;
    info.parent = owner;
    info.rect = rect;
    info.rectIsWindowRect = true;
    // Shown without activation, so that opening the bar does not take the keyboard from the window
    // being worked in.
    info.showCommand = visible ? SW_SHOWNOACTIVATE : SW_HIDE;
    return CreateAndShow(&info);
}

// Runs once the window exists, and the order matters: the tool bar comes first because SetTool
// does nothing without it, then the options, then the controls that show them. On failure ready
// stays false, so OnPostDestroy will not write Option.dat with values that were never loaded.
bool ModeToolBar::PostCreate(TQWin32WindowCreateInfo* info)
{
    if (!TQWin32DialogSheetWindow::PostCreate(info)) return false;
    int32_t ids[kToolCount];
    uint8_t styles[kToolCount];
    uint8_t states[kToolCount];
    for (int32_t i = 0; i < kToolCount; ++i) {
        // Button i carries command 500 + i, and OnCommand gets the tool number back by subtracting
        // kFirstToolCommand.
        ids[i] = kFirstToolCommand + i;
        styles[i] = BTNS_CHECKGROUP;
        states[i] = TBSTATE_ENABLED;
    }
    // Rows 500 .. 507, 508 .. 514, 515 .. 519.
    states[7] |= TBSTATE_WRAP;
    states[14] |= TBSTATE_WRAP;
    toolBar = new (std::nothrow) TQWin32ToolBar(instance);
    if (!toolBar) return false;
    TQWin32ToolBarCreateInfo barInfo(IDB_TOOL_MODES, kToolCount, kToolCount, ids, styles, states);
    barInfo.parent = this;
    // The rows end where the buttons say, not where the width runs out.
    barInfo.wrapable = false;
    if (!toolBar->CreateAndShow(&barInfo)) {
        WriteLog("[ModeToolBar::PostCreate]ツールバーを作成できません。\n");
        delete toolBar;
        toolBar = nullptr;
        return false;
    }
    FitToToolBar();
    ready = true;
    if (host_) {
        TQString folder = host_->GetSettingsFolder();
        // Without a host or a settings folder no path is set, and the bar goes on with the
        // built-in option values.
        if (!folder.IsEmpty()) settingsFile.SetPath(TQString::ConcatText(folder, "Option.dat"));
    }
    LoadOptions();
    // The controls were made with the values from before the file was read, so the text page is
    // filled again.
    LoadTextControls();
    // Forced, because state.currentTool already names this tool and ChangeTool would otherwise see
    // nothing to do: no button pressed, no page shown.
    SetTool(state.currentTool, true, nullptr);
    return true;
}

// Widens the window to eight buttons and adds the height of the button rows. With buttons of 24 by
// 22, a window 180 wide and a client area 174 wide, the width is 8 * 24 + 6 + 4 = 202, and the
// height grows by 6 + 3 * 22 = 72. The height is added to the present one, so every call makes the
// window taller; PostCreate calls it once.
void ModeToolBar::FitToToolBar()
{
    if (!toolBar || !toolBar->handle || !handle) return;
    const DWORD size = static_cast<DWORD>(SendMessageW(toolBar->handle, TB_GETBUTTONSIZE, 0, 0));
    const int32_t buttonWidth = LOWORD(size);
    const int32_t buttonHeight = HIWORD(size);
    RECT window;
    RECT client;
    GetWindowRect(handle, &window);
    GetClientRect(handle, &client);
    const int32_t windowWidth = window.right - window.left;
    int32_t width = 8 * buttonWidth + (windowWidth - (client.right - client.left)) + 4;
    if (width < windowWidth) width = windowWidth;
    // One row for every run of eight buttons that is started.
    const int32_t rows = (kToolCount + 7) / 8;
    const int32_t height = (window.bottom - window.top) + 6 + rows * buttonHeight;
    SetWindowPos(handle, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Relayout();
}

void ModeToolBar::OnPostDestroy()
{
    // Saved while the window and the values still exist. A bar whose creation failed has ready
    // false and leaves both the file and the remembered rectangle alone.
    if (ready) {
        SaveOptions();
        RECT rect;
        if (host_ && handle && GetWindowRect(handle, &rect)) host_->RememberToolWindowRect(this, rect);
    }
    ready = false;
    if (toolBar) {
        // The tool bar is a child window and may already have gone with its parent, hence the test
        // before destroying it.
        if (toolBar->handle && IsWindow(toolBar->handle)) DestroyWindow(toolBar->handle);
        delete toolBar;
        toolBar = nullptr;
    }
    TQWin32DialogSheetWindow::OnPostDestroy();
}

// ---------------------------------------------------------------------------
// Options

bool ModeToolBar::LoadOptions()
{
    const int32_t result = settingsFile.Load("ModeToolBar::LoadOptions", ReadOptions, this);
    if (result == kSettingsFileRefused) settingsFile.KeepDefaults(WriteOptions, this);
    if (result == kSettingsFileRead) UpdateFontDescription();
    return result == kSettingsFileRead;
}

bool ModeToolBar::SaveOptions()
{
    return settingsFile.Save(WriteOptions, this);
}

void ModeToolBar::LoadTextControls()
{
    TQWin32DialogSheet* page = GetSheet(IDD_MODE_TEXT);
    if (!page) return;
    const int32_t faceCount = GetImeFontSource()->GetFaceNames().GetCount();
    // An index outside the list becomes -1, no selection, while GetFontName answers with the
    // fallback face for the same index.
    ShowValue(page->FindItem(IDC_MODE_TEXT_FACE), text.faceIndex >= 0 && text.faceIndex < faceCount ? text.faceIndex : -1);
    ShowValue(page->FindItem(IDC_MODE_TEXT_SIZE), text.size);
    ShowValue(page->FindItem(IDC_MODE_TEXT_BOLD), text.bold);
    ShowValue(page->FindItem(IDC_MODE_TEXT_ITALIC), text.italic);
    ShowValue(page->FindItem(IDC_MODE_TEXT_AA), text.antialias);
    ShowValue(page->FindItem(IDC_MODE_TEXT_COLOR), text.colorChoice);
    ShowValue(page->FindItem(IDC_MODE_TEXT_VERTICAL), text.vertical);
}

TQString ModeToolBar::GetFontName()
{
    return GetTextFaceName(GetImeFontSource()->GetFaceNames(), text.faceIndex);
}

void ModeToolBar::UpdateFontDescription()
{
    TQString face = GetFontName();
    // MakeFontDescription gets a bare pointer without a length, so the text must end in a zero
    // byte.
    face.NullTerminate();
    fontDescription = MakeFontDescription(face.GetData(), text.size, text.bold, text.italic, text.antialias);
}

// The font is chosen from the current text values, not from fontDescription, which is just filled
// here if it is still empty. The caller must not delete the result.
TQWin32FontObject* ModeToolBar::GetTextFont()
{
    if (fontDescription.IsEmpty()) UpdateFontDescription();
    TQImeFontSettings settings;
    settings.faceName = GetFontName();
    settings.pixelSize = text.size;
    settings.bold = text.bold;
    settings.italic = text.italic;
    settings.antiAliased = text.antialias;
    // The cache shares one object per set of settings and keeps it.
    return GetImeFontSource()->GetFontObject(settings);
}

// Takes over what the bar can represent. A face that is not in the list leaves the current face,
// and a size outside 1 to 1000 leaves the current size: a character of 1200 pixels changes its
// face and flags but not text.size. Bold, italic and antialias are taken in either case. A null
// font, or one whose settings cannot be read, changes nothing.
void ModeToolBar::SetFontFromStyle(TQWin32FontObject* font)
{
    TQImeFontSettings settings;
    if (!font || !GetImeFontSettings(font, &settings)) return;
    const int32_t found = GetImeFontSource()->GetFaceNames().Find(settings.faceName);
    if (found >= 0) {
        text.faceIndex = found;
        UpdateFontDescription();
    }
    if (settings.pixelSize >= 1 && settings.pixelSize <= 1000) {
        text.size = settings.pixelSize;
        UpdateFontDescription();
    }
    text.bold = settings.bold;
    text.italic = settings.italic;
    text.antialias = settings.antiAliased;
    UpdateFontDescription();
    LoadTextControls();
}

void ModeToolBar::SetGradientKind(int32_t kind, bool updateControls, int32_t mode)
{
    if (mode == -1) mode = state.mode;
    // With mode -2 each store applies its own limit: kind 4 is kept for paths, while the normal
    // gradient keeps its earlier kind.
    if ((mode == 0 || mode == -2) && kind >= 0 && kind <= 3) options.gradientKind = kind;
    if ((mode == 1 || mode == -2) && kind >= 0 && kind <= 4) options.pathGradientKind = kind;
    if (!updateControls) return;
    TQWin32DialogSheet* page = GetSheet(-1);
    if (!page) return;
    if (TQWin32DialogItem* combo = page->FindItem(IDC_MODE_GRADIENT_KIND)) ShowValue(combo, kind);
    // Kind 4, the outline gradient, is used without a fill region, so the region list is disabled
    // for it. ShowPage and OnItemEvent keep the same rule.
    if (TQWin32DialogItem* region = page->FindItem(IDC_MODE_FILL_REGION)) region->Enable(kind != 4);
}

// The controls are loaded back from the options, not from the arguments, so a rejected value shows
// the one that was kept. A call with -1 and 2 leaves the type, stores region 2 and refreshes both
// lists.
void ModeToolBar::SetPathFillValues(int32_t type, int32_t region)
{
    if (type >= 0 && type <= 3) options.fill.type = type;
    if (region >= 0 && region <= 5) options.fill.region = region;
    ShowOptionsOnPage({IDC_MODE_FILL_TYPE, IDC_MODE_FILL_REGION});
}

// The two opacities are checked, but the two flags are stored on every call; a caller that wants
// to change just an opacity has to pass the current flags.
void ModeToolBar::SetGradientValues(int32_t opacityA, bool useBackColor, int32_t opacityB, bool reverse)
{
    if (opacityA >= 0 && opacityA <= 100) options.colorAOpacity = opacityA;
    if (opacityB >= 0 && opacityB <= 100) options.backOpacity = opacityB;
    options.useBackColor = useBackColor;
    options.reverse = reverse;
    ShowOptionsOnPage({IDC_MODE_OPACITY_A, IDC_MODE_USE_BACK, IDC_MODE_OPACITY_B, IDC_MODE_REVERSE});
}

void ModeToolBar::ShowOptionsOnPage(std::initializer_list<int32_t> controlIds)
{
    TQWin32DialogSheet* page = GetSheet(-1);
    if (!page) return;
    for (int32_t id : controlIds) {
        TQWin32DialogItem* item = page->FindItem(id);
        int32_t value = 0;
        // Skips ids the page does not have and those LoadControlValue does not handle for the
        // current mode and tool, so callers can list controls without knowing which page is on
        // screen.
        if (item && LoadControlValue(options, state.mode, state.currentTool, id, &value, nullptr)) ShowValue(item, value);
    }
}

void ModeToolBar::SetShowLayers(bool flag)
{
    // An unchanged flag stops here, so that the document's pending edits are not finished for
    // nothing.
    if (flag == options.showLayers) return;
    options.showLayers = flag;
    // The active document is updated for tools 18 and 19 alone; with another tool current the flag
    // is just stored.
    if (state.currentTool != 18 && state.currentTool != 19) return;
    DocumentWindow* document = host_ ? host_->GetActiveDocument() : nullptr;
    if (!document) return;
    document->FinishPendingEdits();
    document->UpdateToolMode(-1);
}

void ModeToolBar::ToggleShowCurrentPathOnly(DocumentWindow* document)
{
    options.showCurrentPathOnly = !options.showCurrentPathOnly;
    // Looked up by page id rather than as the page on screen, because the shortcut can be used
    // while another page is shown.
    if (TQWin32DialogSheet* page = GetSheet(IDD_MODE_PATH_SELECT)) {
        ShowValue(page->FindItem(IDC_MODE_CURRENT_PATH_ONLY), options.showCurrentPathOnly);
    }
    if (!document) return;
    document->FinishPendingEdits();
    document->UpdateToolMode(-1);
}

int32_t ModeToolBar::GetLastToolOfMode(int32_t mode) const
{
    if (mode == kToolBarModeNormal) return state.normalTool;
    if (mode == kToolBarModePath) return state.pathTool;
    return 0;
}

// ---------------------------------------------------------------------------
// Tools and pages

void ModeToolBar::SetButtonsOfChange(const ToolChange& change)
{
    if (!toolBar || !toolBar->handle) return;
    for (int32_t id = change.firstButton; id <= change.lastButton; ++id) {
        const bool checked = SendMessageW(toolBar->handle, TB_ISBUTTONCHECKED, static_cast<WPARAM>(id), 0) != 0;
        if (id == change.pressButton) {
            if (!checked) SendMessageW(toolBar->handle, TB_CHECKBUTTON, static_cast<WPARAM>(id), MAKELPARAM(TRUE, 0));
        } else if (checked) {
            SendMessageW(toolBar->handle, TB_CHECKBUTTON, static_cast<WPARAM>(id), MAKELPARAM(FALSE, 0));
        }
    }
    // Outside the range the new tool's own button is pressed too (a change
    // the program makes without a click).
    if (change.pressButton < change.firstButton || change.pressButton > change.lastButton) {
        SendMessageW(toolBar->handle, TB_CHECKBUTTON, static_cast<WPARAM>(change.pressButton), MAKELPARAM(TRUE, 0));
    }
}

// Passes a tool change on to the open documents. The document that asked for the change is spared
// the cancel and the mode update, since it handles these itself or is in the middle of the call;
// with null, as from a button click, every document gets them. Relies on ChangeTool having set
// state.previousTool.
void ModeToolBar::TellDocuments(int32_t tool, DocumentWindow* document)
{
    if (!host_) return;
    DocumentWindow* active = host_->GetActiveDocument();
    const int32_t previous = state.previousTool;
    const int32_t count = host_->GetDocumentCount();
    for (int32_t i = 0; i < count; ++i) {
        DocumentWindow* d = host_->GetDocument(i);
        if (!d) continue;
        if (d != document && d->toolInProgress != -1) {
            // Another document's drag ends properly: its worker and capture
            // are given back, not only its state cleared.
            TabletStatus last = d->lastEvent;
            d->CancelTool(last);
            d->toolInProgress = -1;
        }
        d->returnTool = -1;
        // ShowBrushCursor answers false when no brush cursor is shown for this tool; one still
        // drawn from the tool before must then be removed.
        if (!d->ShowBrushCursor(tool) && d->brushCursor.drawn) d->HideBrushCursor();
        if (d == document) continue;
        // Tool 14 is the text tool: an open text has to be ended before the new tool mode is set.
        if (previous == 14) d->EndTextEdit(false);
        d->UpdateToolMode(tool);
        // What can be copied or pasted depends on whether a text is being edited, so the three
        // commands are checked again when the text tool is entered or left. This comes after
        // UpdateToolMode, so the answers fit the new tool.
        if (d == active && (previous == 14 || tool == 14)) {
            const bool copy = d->CanCopy();
            host_->EnableCommand(32832, copy);
            host_->EnableCommand(32833, copy);
            host_->EnableCommand(32834, d->CanPaste());
        }
    }
}

// ChangeTool updates the state first, because the later steps read it: TellDocuments uses the
// previous tool, and ShowPage the current tool and mode. When it refuses, buttons, documents and
// page stay as they are.
void ModeToolBar::SetTool(int32_t tool, bool force, DocumentWindow* document)
{
    if (!toolBar) return;
    ToolChange change;
    if (!ChangeTool(state, tool, force, &change)) return;
    SetButtonsOfChange(change);
    toolDocument = document;
    TellDocuments(tool, document);
    // Command 520 gives tool 20, which has no option page, so the page on screen stays.
    if (tool <= 19) ShowPage(GetToolPage(state.mode, tool), false);
}

// The controls are loaded on every showing, because one page can serve several tools and the
// options may have changed while it was hidden. Null when the sheet cannot be shown.
TQWin32DialogSheet* ModeToolBar::ShowPage(int32_t pageId, bool focus)
{
    TQWin32DialogSheet* page = ShowSheet(pageId, focus);
    if (!page) return nullptr;
    const int32_t tool = state.currentTool;
    const int32_t mode = state.mode;
    bool hasKind = false;
    int32_t kind = 0;
    for (int32_t i = 0; i < page->items.GetCount(); ++i) {
        TQWin32DialogItem* item = page->items[i];
        if (!item) continue;
        const int32_t id = item->controlId;
        // The angle is a fraction, which LoadControlValue's integer cannot carry, so it is set
        // directly.
        if (id == IDC_MODE_ANGLE) {
            if (TQWin32DialogItemDecimalSpin* spin = dynamic_cast<TQWin32DialogItemDecimalSpin*>(item)) {
                spin->SetValue(options.rotationAngle);
            }
            continue;
        }
        int32_t value = 0;
        bool enabled = true;
        if (!LoadControlValue(options, mode, tool, id, &value, &enabled)) continue;
        ShowValue(item, value);
        if (id == IDC_MODE_OUTLINE_POSITION) item->Enable(enabled);
        if (id == IDC_MODE_GRADIENT_KIND) {
            hasKind = true;
            kind = value;
        }
    }
    // Done after the loop, since the region list may come before or after the kind list among the
    // items.
    if (hasKind) {
        if (TQWin32DialogItem* region = page->FindItem(IDC_MODE_FILL_REGION)) region->Enable(kind != 4);
    }
    return page;
}

// ---------------------------------------------------------------------------
// Events

int32_t ModeToolBar::OnItemEvent(HWND dialog, int32_t controlId, int32_t kind, intptr_t a, intptr_t b, intptr_t c,
                                 intptr_t d)
{
    TQWin32DialogSheet* page = GetSheet(-1);
    TQWin32DialogItem* item = page ? page->FindItem(controlId) : nullptr;
    // Until ready is set, events come from controls being created and must not overwrite the
    // options, so they go to the base class. So do events of controls that are not on the page
    // shown.
    if (!ready || !item) return TQWin32DialogSheetWindow::OnItemEvent(dialog, controlId, kind, a, b, c, d);
    if (kind != 0) return 1;
    const int32_t id = item->controlId;
    const int32_t value = static_cast<int32_t>(a);
    const int32_t tool = state.currentTool;
    DocumentWindow* active = host_ ? host_->GetActiveDocument() : nullptr;
    switch (id) {
    case IDC_MODE_ANGLE: {
        TQWin32DialogItemDecimalSpin* spin = static_cast<TQWin32DialogItemDecimalSpin*>(item);
        int32_t status = 0;
        const double angle = spin->GetValue(&status);
        // Text that is not a complete number, as while typing, leaves the stored angle; the rotate
        // button then uses the last valid one.
        if (status == TQ_DECIMAL_VALID) StoreRotationAngle(options, angle);
        return 1;
    }
    case IDC_MODE_TEXT_VERTICAL:
        text.vertical = value != 0;
        if (active) active->SetTextVertical(text.vertical);
        return 1;
    case IDC_MODE_TEXT_FACE:
        // A list without a selection reports -1, and the face chosen before is kept.
        if (value >= 0) text.faceIndex = value;
        UpdateFontDescription();
        return 1;
    case IDC_MODE_TEXT_SIZE:
        if (value >= 1 && value <= 1000) text.size = value;
        UpdateFontDescription();
        return 1;
    case IDC_MODE_TEXT_BOLD:
        text.bold = value != 0;
        UpdateFontDescription();
        return 1;
    case IDC_MODE_TEXT_ITALIC:
        text.italic = value != 0;
        UpdateFontDescription();
        return 1;
    case IDC_MODE_TEXT_AA:
        text.antialias = value != 0;
        UpdateFontDescription();
        return 1;
    case IDC_MODE_TEXT_COLOR:
        if (value == 0 || value == 1) text.colorChoice = value;
        return 1;
    case IDC_MODE_SHOW_LAYERS:
        // Goes through SetShowLayers instead of StoreControlValue so that the active document is
        // updated too.
        SetShowLayers(value != 0);
        return 1;
    default:
        break;
    }
    // Ids that StoreControlValue does not take for this mode and tool end here, before dependent
    // controls or the document are touched.
    if (!StoreControlValue(options, state.mode, tool, id, value)) return 1;
    if (id == IDC_MODE_OUTLINE) {
        if (TQWin32DialogItem* position = page->FindItem(IDC_MODE_OUTLINE_POSITION)) position->Enable(value != 0);
    } else if (id == IDC_MODE_GRADIENT_KIND) {
        if (TQWin32DialogItem* region = page->FindItem(IDC_MODE_FILL_REGION)) region->Enable(value != 4);
    } else if (id == IDC_MODE_CURRENT_PATH_ONLY && active) {
        active->FinishPendingEdits();
        active->UpdateToolMode(-1);
    }
    return 1;
}

int32_t ModeToolBar::OnUserMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kToolBarEnableButtonMessage) {
        const int32_t id = static_cast<int32_t>(wParam);
        // Limited to 500 to 519, the buttons that exist; other ids are swallowed with the same
        // result 0.
        if (toolBar && toolBar->handle && id >= kFirstToolCommand && id < kFirstToolCommand + kToolCount) {
            SendMessageW(toolBar->handle, TB_ENABLEBUTTON, wParam, MAKELPARAM(lParam != 0 ? TRUE : FALSE, 0));
        }
        return 0;
    }
    return TQWin32DialogSheetWindow::OnUserMessage(hwnd, message, wParam, lParam);
}

// Turns a document's result into the answer to the command. For example, -1 from RunPathButton
// refreshes the tool mode without a message, while 5 refreshes it and shows error 5. document must
// not be null.
int32_t ModeToolBar::FinishAction(DocumentWindow* document, int32_t result, HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    if (result == -4) return TQWin32DialogSheetWindow::OnCommand(hwnd, wParam, lParam);
    if (result == -3) return 0;
    document->UpdateToolMode(-1);
    if (result > 0 && host_) host_->ShowErrorMessage(result);
    return 0;
}

// Path tool mode 2 works on the selected points, mode 0 on the current point, and each button has
// one document call for either. In other modes nothing is done and the result is -1.
int32_t ModeToolBar::RunPathButton(DocumentWindow* document, int32_t id)
{
    const int32_t mode = document->GetPathToolMode(-1);
    if (mode != 0 && mode != 2) return -1;
    const bool selection = mode == 2;
    switch (id) {
    case IDC_MODE_PATH_INSERT: return selection ? document->InsertPathSelectionPoints() : document->InsertPathPoint();
    case IDC_MODE_PATH_DELETE: return selection ? document->DeletePathSelectionPoints() : document->DeletePathPoint();
    case IDC_MODE_PATH_CORNER:
    case IDC_MODE_PATH_SMOOTH:
    case IDC_MODE_PATH_SYMMETRIC: {
        // Gives 0 for corner; the resource ids of corner, smooth and symmetric have to be
        // consecutive in this order for the other two to become 1 and 2.
        const int32_t type = id - IDC_MODE_PATH_CORNER;
        return selection ? document->SetPathSelectionHandleType(type) : document->SetPathHandleType(type);
    }
    case IDC_MODE_PATH_STRAIGHT:
    case IDC_MODE_PATH_CURVE: {
        const bool straight = id == IDC_MODE_PATH_STRAIGHT;
        return selection ? document->SetPathSelectionSegmentType(straight) : document->SetPathSegmentType(straight);
    }
    default: return -1;
    }
}

int32_t ModeToolBar::OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    const int32_t id = LOWORD(wParam);
    // The upper bound is included, so 520 is accepted as tool 20, one past the last button.
    // Handled before the BN_CLICKED test, so these commands work whatever their high word holds.
    if (id >= kFirstToolCommand && id <= kFirstToolCommand + kToolCount) {
        SetTool(id - kFirstToolCommand, false, nullptr);
        return 0;
    }
    if (HIWORD(wParam) != BN_CLICKED) return TQWin32DialogSheetWindow::OnCommand(hwnd, wParam, lParam);
    DocumentWindow* document = nullptr;
    // This first switch sorts out the action buttons and finds their document, so the second one
    // can use it without a check. A new action button must be listed in both, or it goes to the
    // base class. Without an active document a click does nothing.
    switch (id) {
    case IDC_MODE_FLIP_H: case IDC_MODE_FLIP_V: case IDC_MODE_ROTATE_RIGHT: case IDC_MODE_ROTATE_LEFT:
    case IDC_MODE_ROTATE: case IDC_MODE_PATH_INSERT: case IDC_MODE_PATH_DELETE: case IDC_MODE_PATH_CORNER:
    case IDC_MODE_PATH_SMOOTH: case IDC_MODE_PATH_SYMMETRIC: case IDC_MODE_PATH_STRAIGHT: case IDC_MODE_PATH_CURVE:
    case IDC_MODE_FILL_GET: case IDC_MODE_FILL_APPLY: case IDC_MODE_GRADIENT_GET: case IDC_MODE_GRADIENT_APPLY:
    case IDC_MODE_TEXT_GET: case IDC_MODE_TEXT_APPLY:
        document = host_ ? host_->GetActiveDocument() : nullptr;
        if (!document) return 0;
        break;
    default:
        return TQWin32DialogSheetWindow::OnCommand(hwnd, wParam, lParam);
    }
    switch (id) {
    case IDC_MODE_FLIP_H:
    case IDC_MODE_FLIP_V:
        document->FlipTransform(id == IDC_MODE_FLIP_V);
        document->UpdateToolMode(-1);
        return 0;
    case IDC_MODE_ROTATE_RIGHT:
    case IDC_MODE_ROTATE_LEFT:
        document->RotateTransform90(id == IDC_MODE_ROTATE_RIGHT);
        document->UpdateToolMode(-1);
        return 0;
    case IDC_MODE_ROTATE:
        // Uses the stored angle, not the text in the field at this moment.
        document->RotateTransform(options.rotationAngle);
        document->UpdateToolMode(-1);
        return 0;
    case IDC_MODE_FILL_GET: return FinishAction(document, document->GetPathFillSettings(), hwnd, wParam, lParam);
    case IDC_MODE_FILL_APPLY: return FinishAction(document, document->ApplyPathFillSettings(), hwnd, wParam, lParam);
    case IDC_MODE_GRADIENT_GET:
        return FinishAction(document, document->GetPathGradientSettings(), hwnd, wParam, lParam);
    case IDC_MODE_GRADIENT_APPLY:
        return FinishAction(document, document->ApplyPathGradientSettings(), hwnd, wParam, lParam);
    case IDC_MODE_TEXT_GET:
        GetTextStyle(document);
        document->UpdateToolMode(-1);
        return 0;
    case IDC_MODE_TEXT_APPLY:
        ApplyTextStyle(document);
        document->UpdateToolMode(-1);
        return 0;
    default:
        // Just the seven path buttons get this far; the first switch has turned away other ids.
        return FinishAction(document, RunPathButton(document, id), hwnd, wParam, lParam);
    }
}

// ---------------------------------------------------------------------------
// Text style

void ModeToolBar::GetTextStyle(DocumentWindow* document)
{
    TQWin32Ime* editor = OpenTextEditor(document);
    if (!editor) return;
    TQWin32ImeData* data = editor->currentData;
    const int32_t caret = data->caret;
    // The caret stands between characters and the style is taken from the one before it: caret 3
    // reads characters[2]. At caret 0 there is none, so nothing is taken.
    if (caret < 1 || caret > data->characters.GetCount()) return;
    const TQWin32ImeStatus& style = data->characters[caret - 1];
    SetFontFromStyle(style.font);
    // COLORREF 0x00BBGGRR to an opaque 0xAARRGGBB.
    const uint32_t c = style.color;
    // Swaps the red and blue bytes and sets alpha: 0x00332211 becomes 0xFF112233.
    const uint32_t colour = 0xFF000000u | (c & 0xFFu) << 16 | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
    ColorDialog* colours = host_ ? host_->GetColorDialog() : nullptr;
    if (!colours) return;
    // The colour goes to the side the radio buttons select, the same side ApplyTextStyle reads
    // from.
    if (text.colorChoice == 0) {
        colours->SetColor(colour);
    } else if (colours->IsReady()) {
        colours->SetBackColor(colour);
    }
}

void ModeToolBar::ApplyTextStyle(DocumentWindow* document)
{
    TQWin32Ime* editor = OpenTextEditor(document);
    if (!editor) return;
    ColorDialog* colours = host_ ? host_->GetColorDialog() : nullptr;
    // Stays 0, black, when there is no colour dialog or it is not ready; the font is applied all
    // the same.
    uint32_t colour = 0;
    if (colours && colours->IsReady()) colour = text.colorChoice == 0 ? colours->GetColor() : colours->GetBackColor();
    // The reverse of the conversion in GetTextStyle, with alpha dropped: 0xFF112233 becomes
    // 0x00332211.
    const uint32_t rgb = ((colour >> 16) & 0xFFu) | (colour & 0xFF00u) | (colour & 0xFFu) << 16;
    editor->SetSelectionStyle(GetTextFont(), rgb);
}
