// The layer panel (see LayerDialog.h): creation, settings, refreshes and the
// user's actions.
#include "palettes/LayerDialog.h"

#include <new>

#include "core/TQLog.h"
#include "core/io/TQSettingsFile.h"
#include "core/io/TQWin32File.h"
#include "core/text/TQWideString.h"
#include "docwindow/DocumentWindow.h"
#include "document/LayerObject.h"
#include "palettes/ToolWindowSizeWin32.h"
#include "resources/layerpanel.h"
#include "win32/TQWin32DialogItemButton.h"
#include "win32/TQWin32DialogItemList.h"
#include "win32/TQWin32DialogItemSlider.h"

namespace {

// Keeps a floating layer window in step with one bound document: a list with rows for layers and
// shown sub-layers, and controls for opacity, blend mode, masking and opacity protection. The
// document holds the real state, and the rows are derived from it again through the shared rows_
// whenever they are needed. User input enters through OnItemEvent and OnCommand and turns into
// calls on the document; property changes, part clicks and commands then end in FinishAction.
// Changes in the document come back through Refresh and the Update methods. Events, commands and
// refreshes have no effect of their own until PostCreate has set ready.
PanelHost defaultHost;

// Sub-layer moves of MoveSubLayer.
enum : int32_t {
    kMoveSubLayerTop = 33107,
    kMoveSubLayerUp = 33108,
    kMoveSubLayerDown = 33109,
    kMoveSubLayerBottom = 33110,
    // Unlike the four moves above, this one is passed with the index of the row dropped on, not
    // the index of the sub-layer that moves.
    kMoveSubLayerTo = 145,
};

// RunCommand's answer for an id it does not know; OnCommand then hands the message to the base
// class. It must stay distinct from the results of the document's calls.
const int32_t kNotHandled = -4;
// Negative, so FinishAction shows no error, yet not 0, so OnPropertyEvent still puts the controls
// back to the target's values.
const int32_t kNothingDone = -1;
const int32_t kListCellHeight = 48;
const int32_t kListStyle = TQ_PLS_KEEP_ONE | TQ_PLS_DRAG_ITEMS | TQ_PLS_VSCROLL | TQ_PLS_DOUBLE_CLICKS |
                           TQ_PLS_NO_CLICK_ON_SELECT;
const int32_t kListNotify = TQ_PLN_SELECT | TQ_PLN_CLICK | TQ_PLN_RIGHT_CLICK;
const char kRenamePrompt[] = "変更するレイヤーの名前を入力してください";

bool ReadIconTitleFont(LOGFONTW* font)
{
    return SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(LOGFONTW), font, 0) != FALSE;
}

// Stores the state in the item as well as in the control, so it also works before the control
// exists. BM_SETCHECK sends no BN_CLICKED, so a refresh does not come back as a user action.
void SetCheck(TQWin32DialogItemCheckBox* check, bool on)
{
    if (!check) return;
    check->checked = on;
    if (check->controlHandle) {
        SendMessageW(check->controlHandle, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

// Calls Enable just on a real change, because the refreshes run this often and would otherwise
// touch the control each time.
void EnableItem(TQWin32DialogItem* item, bool on)
{
    if (item && item->IsEnabled() != on) item->Enable(on);
}

// Gives -1 for no object, the same value the constructor puts in menuSerial and controlsSerial.
int32_t SerialOf(LayerObject* object)
{
    return object ? object->serialNumber : -1;
}

} // namespace

// Builds an empty shell: the control pointers stay null until PostCreate finds the items. A null
// panelHost selects the shared default host, so host is never null here.
LayerDialog::LayerDialog(HINSTANCE instance, PanelHost* panelHost)
    : TQWin32DialogWindow(instance), keyReader(nullptr), menuRunner(nullptr), fontSource(nullptr),
      document(nullptr), host(panelHost ? panelHost : &defaultHost), opacitySlider(nullptr), blendCombo(nullptr),
      maskCheck(nullptr), protectCheck(nullptr), subLayersCheck(nullptr), list(nullptr), ready(false),
      rowFont(nullptr), showSubLayers(true), menuLayer(-1), menuSubLayer(-1), menuDocument(nullptr),
      menuSerial(-1), menuSubSerial(-1), controlsTarget(nullptr), controlsSerial(-1), rowsDrawn(0), placeCount_(0), shownKey_(0), placeDepth_(0)
{
}

// Frees the font for a panel that goes away without OnPostDestroy having run, such as one whose
// creation failed after the font was made. OnPostDestroy nulls the pointer, so the font is not
// deleted twice.
LayerDialog::~LayerDialog()
{
    if (rowFont) DeleteObject(rowFont);
    rowFont = nullptr;
}

// ---------------------------------------------------------------------------
// Creation

bool LayerDialog::CreatePanel(TQWin32Window* owner, const RECT& rect, bool show)
{
    static const char* const kBlendNames[kLayerBlendModeCount] = {
        "通常", "乗算", "加算", "減算", "スクリーン", "オーバーレイ", "ソフトライト",
        "ハードライト", "覆い焼き", "焼き込み", "比較（明）", "比較（暗）", "差の絶対値", "削除",
    };
    // The three check boxes get variables of their own because two more fields are set on them
    // below, before the window is created.
    TQWin32DialogItemCheckBox* mask = new (std::nothrow) TQWin32DialogItemCheckBox(IDC_LAYER_MASK_BELOW, false);
    TQWin32DialogItemCheckBox* protect =
        new (std::nothrow) TQWin32DialogItemCheckBox(IDC_LAYER_PROTECT_OPACITY, false);
    TQWin32DialogItemCheckBox* subLayers = new (std::nothrow)
        TQWin32DialogItemCheckBox(IDC_LAYER_SHOW_SUBLAYERS, showSubLayers, TQ_ITEM_MOVE_RIGHT | TQ_ITEM_MOVE_DOWN);
    TQWin32DialogItem* items[14] = {
        new (std::nothrow) TQWin32DialogItemSlider(IDC_LAYER_OPACITY, 100, 0, 100, IDC_LAYER_OPACITY_EDIT,
                                                   IDC_LAYER_OPACITY_SPIN),
        new (std::nothrow) TQWin32DialogItem(IDC_LAYER_OPACITY_LABEL),
        new (std::nothrow) TQWin32DialogItemComboBox(IDC_LAYER_BLEND, kLayerBlendModeCount, kBlendNames, 0,
                                                     TQ_FOCUS_RETURN_DIALOG),
        mask,
        protect,
        subLayers,
        new (std::nothrow) TQWin32DialogItemPictureList(IDC_LAYER_LIST, 0, kListCellHeight, kListStyle, kListNotify),
        new (std::nothrow) TQWin32DialogItemBitmapButton(IDC_LAYER_ADD_DRAW, IDB_LAYER_ADD_DRAW, TQ_ITEM_MOVE_DOWN),
        new (std::nothrow) TQWin32DialogItemBitmapButton(IDC_LAYER_ADD_PATH, IDB_LAYER_ADD_PATH, TQ_ITEM_MOVE_DOWN),
        new (std::nothrow) TQWin32DialogItemBitmapButton(IDC_LAYER_DUPLICATE, IDB_LAYER_DUPLICATE, TQ_ITEM_MOVE_DOWN),
        new (std::nothrow) TQWin32DialogItemBitmapButton(IDC_LAYER_DELETE, IDB_LAYER_DELETE, TQ_ITEM_MOVE_DOWN),
        new (std::nothrow) TQWin32DialogItemBitmapButton(IDC_LAYER_MERGE_DOWN, IDB_LAYER_MERGE_DOWN,
                                                         TQ_ITEM_MOVE_DOWN),
        new (std::nothrow) TQWin32DialogItemBitmapButton(IDC_LAYER_MOVE_UP, IDB_LAYER_MOVE_UP, TQ_ITEM_MOVE_DOWN),
        new (std::nothrow) TQWin32DialogItemBitmapButton(IDC_LAYER_MOVE_DOWN, IDB_LAYER_MOVE_DOWN, TQ_ITEM_MOVE_DOWN),
    };
    // The check boxes give the keyboard back to the palette after a click.
    TQWin32DialogItemCheckBox* checks[3] = {mask, protect, subLayers};
    for (TQWin32DialogItemCheckBox* check : checks) {
        if (!check) continue;
        check->focusReturn = TQ_FOCUS_RETURN_DIALOG;
        check->subclassed = true;
    }
    // All or nothing: the items are allocated without exceptions, so one null among them means
    // memory ran out. The whole array is then deleted, where deleting the null entries does
    // nothing.
    for (TQWin32DialogItem* item : items) {
        if (item) continue;
        for (TQWin32DialogItem* made : items) delete made;
        WriteLog("[LayerDialog::CreatePanel]メモリが不足しています。\n");
        return false;
    }
    // The 14 must match the length of the items array; adding a control means changing both.
    TQWin32DialogWindowCreateInfo info(IDD_LAYER_PANEL, false, 14, items);
    info.title.Assign(L"レイヤー");
    info.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    info.exStyle = WS_EX_TOOLWINDOW;
    info.resizable = true;
    info.parent = owner;
    if (!owner) {
        // A window without a parent needs a class name of its own.
        static int32_t serial = 0;
        // The counter is shared by all panels and raised before use, so the first parentless panel
        // gets TQLayerPanel1 and the next TQLayerPanel2.
        info.className = FormatWideString(L"TQLayerPanel%d", static_cast<int>(++serial));
    }
    // A rectangle whose left lies beyond its right, such as left 1 and right -1, means that no
    // position is known. The panel then opens at 480,160 with a size of 232 by 360.
    const bool placed = rect.left <= rect.right && !(rect.left == 1 && rect.right == -1);
    info.rectIsWindowRect = true;
    info.rect = placed ? rect : RECT{480, 160, 480 + 232, 160 + 360};
    // Shows the panel without activating it, so the window the user is working in keeps the focus.
    info.showCommand = show ? SW_SHOWNOACTIVATE : SW_HIDE;
    return CreateAndShow(&info);
}

// Completes the panel in a fixed order: items, font, settings, ready, then the first fill. The
// settings must come before UpdateList because showSubLayers decides which rows exist, and after
// the item lookup because ReadSettings also sets the check box.
bool LayerDialog::PostCreate(TQWin32WindowCreateInfo* info)
{
    if (!TQWin32DialogWindow::PostCreate(info)) return false;
    GrowToLeastClientSize(handle, minWidth, minHeight);
    opacitySlider = dynamic_cast<TQWin32DialogItemSlider*>(FindItem(IDC_LAYER_OPACITY));
    blendCombo = dynamic_cast<TQWin32DialogItemComboBox*>(FindItem(IDC_LAYER_BLEND));
    maskCheck = dynamic_cast<TQWin32DialogItemCheckBox*>(FindItem(IDC_LAYER_MASK_BELOW));
    protectCheck = dynamic_cast<TQWin32DialogItemCheckBox*>(FindItem(IDC_LAYER_PROTECT_OPACITY));
    subLayersCheck = dynamic_cast<TQWin32DialogItemCheckBox*>(FindItem(IDC_LAYER_SHOW_SUBLAYERS));
    list = dynamic_cast<TQWin32DialogItemPictureList*>(FindItem(IDC_LAYER_LIST));
    // An item that is absent or of another type gives null from dynamic_cast, so this one test
    // covers both cases.
    if (!opacitySlider || !blendCombo || !maskCheck || !protectCheck || !subLayersCheck || !list) {
        WriteLog("[LayerDialog::PostCreate]コントロールが見つかりません。\n");
        return false;
    }
    // The row font: the icon-title font at 12 pixels.
    LOGFONTW font = {};
    if (!(fontSource ? fontSource(&font) : ReadIconTitleFont(&font))) {
        WriteLog("[LayerDialog::PostCreate]システムフォントを取得できません。\n");
        return false;
    }
    // A negative height asks for a character height of 12 pixels without the internal leading; a
    // width of 0 lets the system choose the width that suits that height.
    font.lfHeight = -12;
    font.lfWidth = 0;
    rowFont = CreateFontIndirectW(&font);
    if (!rowFont) {
        WriteLog("[LayerDialog::PostCreate]フォントを作成できません。\n");
        return false;
    }
    const TQString folder = host->GetSettingsFolder();
    // Without a settings folder the path stays empty, and both ReadSettings and SaveSettings then
    // return early.
    settingsPath = folder.IsEmpty() ? TQString() : TQString::ConcatText(folder, "Layer.dat");
    ReadSettings();
    // Only a complete panel reads and writes Layer.dat: one that failed on
    // the way must not overwrite the stored flag with its default.
    ready = true;
    UpdateControls();
    UpdateList();
    return true;
}

// The order matters: SaveSettings refuses to write once ready is false, and the window rectangle
// can be read only while the handle is still valid. Clearing ready afterwards makes later events
// and refreshes fall through.
void LayerDialog::OnPostDestroy()
{
    SaveSettings();
    RECT rect;
    if (handle && GetWindowRect(handle, &rect)) host->RememberToolWindowRect(this, rect);
    if (rowFont) DeleteObject(rowFont);
    rowFont = nullptr;
    ready = false;
    document = nullptr;
    TQWin32DialogWindow::OnPostDestroy();
}

// ---------------------------------------------------------------------------
// Layer.dat

void LayerDialog::ReadSettings()
{
    // The file is opened through a raw character pointer, so the path must be terminated first; if
    // that fails, the defaults stay.
    if (settingsPath.IsEmpty() || !settingsPath.NullTerminate()) return;
    TQWin32File* file = OpenWin32File(settingsPath.GetData(), kTQFileShareRead);
    if (!file) return;
    // Reads into a copy, so a damaged or short file leaves showSubLayers as it was.
    bool flag = showSubLayers;
    if (ReadLayerPanelSettings(file, &flag)) showSubLayers = flag;
    delete file;
    SetCheck(subLayersCheck, showSubLayers);
}

bool LayerDialog::SaveSettings()
{
    if (!ready || settingsPath.IsEmpty()) return false;
    // The new contents go through a TQSafeSave: a failed write is abandoned, and the result of
    // Commit decides whether the save counts as done.
    TQSafeSave save;
    TQFile* file = save.Begin(settingsPath);
    if (!file) return false;
    if (!WriteLayerPanelSettings(file, showSubLayers)) {
        save.Abandon();
        return false;
    }
    return save.Commit();
}

// ---------------------------------------------------------------------------
// Rows

// ---------------------------------------------------------------------------
// Where the list stood on a set of rows

uint64_t LayerDialog::KeyOfRows()
{
    // Gives a fingerprint of what the list shows. Objects count by address and not by content, so
    // a new name or opacity leaves the key alone, while adding, removing, reordering or choosing
    // another current row changes it.
    const LayerPanelRows& rows = CurrentRows();
    if (!rows.HasDocument()) return 0;
    // FNV-1a over the row count, the current row and the rows' objects.
    uint64_t key = 14695981039346656037ull;
    auto mix = [&key](uint64_t value) {
        // Feeds all eight bytes, lowest first, so a row of -1 and a 64-bit address are both mixed
        // in full.
        for (int32_t i = 0; i < 8; ++i) {
            key ^= (value >> (8 * i)) & 0xFFu;
            key *= 1099511628211ull;
        }
    };
    const int32_t count = rows.GetRowCount();
    mix(static_cast<uint64_t>(count));
    mix(static_cast<uint64_t>(static_cast<int64_t>(rows.LayerToRow(rows.GetCurrentLayer(), true))));
    for (int32_t r = 0; r < count; ++r) mix(reinterpret_cast<uintptr_t>(rows.GetRowObject(r)));
    // 0 is reserved for "no document" and for "nothing shown yet", so a hash that happens to be 0
    // is moved to 1.
    return key == 0 ? 1 : key;
}

// With shownKey_ at 0 the next PlaceKeeper stores no place for the rows it leaves, but still
// records the key of the new rows.
void LayerDialog::ForgetPlaces()
{
    placeCount_ = 0;
    shownKey_ = 0;
}

// Remembers the scroll position for sets of rows and brings it back when the same set returns.
// Switching the sub-layers off and on again, for example, gives the first key a second time and so
// the old position. Declare it before any change to the list: the constructor must see the old
// scroll position, and the destructor must run after EnsureVisible so that the stored place wins.
struct LayerDialog::PlaceKeeper {
    LayerDialog& d;
    uint64_t key = 0;
    // Set in the outermost keeper alone, when the document's rows differ from those last shown;
    // the destructor does nothing without it.
    bool changes = false;

    explicit PlaceKeeper(LayerDialog& dialog) : d(dialog)
    {
        // Methods that hold a keeper call each other, as Refresh calls UpdateList. The depth
        // counter leaves the work to the outermost one, which still sees the list as it was before
        // any change.
        if (d.placeDepth_++ > 0 || !d.list) return;
        key = d.KeyOfRows();
        changes = key != d.shownKey_;
        if (!changes || d.shownKey_ == 0) return;
        // The rows left: where the list stands on them, newest first.
        int32_t at = 0;
        while (at < d.placeCount_ && d.places_[at].key != d.shownKey_) ++at;
        // A key not found takes a new slot while there is room. When the table is full, the next
        // line reuses the last slot, which drops the place left longest ago.
        if (at == d.placeCount_ && at < kRowsPlaces) ++d.placeCount_;
        if (at == kRowsPlaces) at = kRowsPlaces - 1;
        // Moves the newer places back by one to free slot 0. With places A, B, C and B being left,
        // at is 1, A moves to slot 1, B goes to slot 0 and C stays.
        for (int32_t i = at; i > 0; --i) d.places_[i] = d.places_[i - 1];
        d.places_[0].key = d.shownKey_;
        d.places_[0].position = d.list->verticalPosition;
    }
    ~PlaceKeeper()
    {
        // The counter goes down before any other test, so it stays balanced with the constructor
        // even when there is nothing to restore.
        if (--d.placeDepth_ > 0 || !changes || !d.list) return;
        d.shownKey_ = key;
        for (int32_t i = 0; i < d.placeCount_; ++i) {
            if (d.places_[i].key != key) continue;
            TQWin32DialogItemPictureList& list = *d.list;
            if (list.verticalPosition == d.places_[i].position) return;
            list.verticalPosition = d.places_[i].position;
            // Setting verticalPosition is not enough by itself: the layout has to follow it, and
            // the cells must be drawn again at their new places.
            list.UpdateLayout(true);
            list.DrawCells();
            list.Redraw();
            return;
        }
    }
};

// Sets the one shared rows_ afresh on each call. A reference from an earlier call therefore shows
// the new state too, but after a change in the document the rows are out of date until this runs
// again.
const LayerPanelRows& LayerDialog::CurrentRows()
{
    if (!document) {
        rows_.Clear();
    } else {
        rows_.Set(document->layers.GetData(), document->layers.GetCount(), document->currentLayer, showSubLayers);
    }
    return rows_;
}

int32_t LayerDialog::LayerToRow(int32_t layer, bool toCurrentSubLayer)
{
    return CurrentRows().LayerToRow(layer, toCurrentSubLayer);
}

int32_t LayerDialog::SubLayerToRow(int32_t layer, int32_t subLayer)
{
    return CurrentRows().SubLayerToRow(layer, subLayer);
}

bool LayerDialog::RowToLayer(int32_t row, int32_t* layer, int32_t* subLayer)
{
    return CurrentRows().RowToLayer(row, layer, subLayer);
}

int32_t LayerDialog::GetRowCount()
{
    return CurrentRows().GetRowCount();
}

// Scans from the top and gives the first selected row, or -1 when none is selected or the list
// does not exist.
int32_t LayerDialog::GetSelectedRow() const
{
    if (!list) return -1;
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        if (list->IsSelected(i)) return i;
    }
    return -1;
}

// True only when the selected row still leads to an object in the document. The list may lag
// behind the document, so callers must not use the two outputs after false.
bool LayerDialog::GetSelectedTarget(int32_t* layer, int32_t* subLayer)
{
    const int32_t row = GetSelectedRow();
    return CurrentRows().RowToLayer(row, layer, subLayer) && rows_.GetLayerObject(*layer, *subLayer) != nullptr;
}

// ---------------------------------------------------------------------------
// Binding and the shell's refresh

void LayerDialog::Bind(DocumentWindow* bound)
{
    // The document is stored even before the panel is ready; PostCreate then fills the controls
    // from it.
    document = bound;
    // Places belong to the rows of the former document. Their keys are built from object
    // addresses, which could turn up again in another one.
    ForgetPlaces();
    if (!ready) return;
    UpdateControls();
    UpdateList();
    // UpdateList sets the title only while there is a document, so unbinding needs this call to
    // refresh the caption.
    UpdateTitle();
}

// Brings the panel up to date with as little drawing as it can: a full rebuild when the row count
// differs, all cells after a scroll, otherwise just the rows that look different. Calls for a
// document other than the bound one are ignored.
void LayerDialog::Refresh(DocumentWindow* changed, bool controls)
{
    if (!ready || !list || changed != document) return;
    PlaceKeeper keeper(*this);
    const LayerPanelRows& rows = CurrentRows();
    if (list->GetCount() != rows.GetRowCount()) {
        UpdateList();
        UpdateControls();
        return;
    }
    const int32_t position = list->verticalPosition;
    SyncSelection(true);
    if (list->verticalPosition != position) {
        // Scrolled: every visible row moved.
        list->DrawCells();
        list->Redraw();
    } else {
        RedrawChangedRows();
    }
    UpdateTitle();
    int32_t layer;
    int32_t subLayer;
    rows.GetTarget(&layer, &subLayer);
    LayerObject* target = rows.GetLayerObject(layer, subLayer);
    // The serial number is compared along with the pointer, because a new object may sit at the
    // address of a deleted one.
    if (controls || target != controlsTarget || SerialOf(target) != controlsSerial) UpdateControls();
}

// Makes the list follow the document, never the reverse. Returns true when the selected row
// changed, which tells OnSelectionEvent that a full redraw is needed; with no valid current row
// the selection is left alone.
bool LayerDialog::SyncSelection(bool scroll)
{
    if (!list) return false;
    const LayerPanelRows& rows = CurrentRows();
    const int32_t wanted = rows.HasDocument() ? rows.LayerToRow(rows.GetCurrentLayer(), true) : -1;
    const int32_t now = GetSelectedRow();
    if (wanted < 0 || wanted == now) return false;
    list->Deselect(false, -1);
    list->Select(wanted, false);
    if (scroll) list->EnsureVisible(wanted, -1, false, false);
    return true;
}

// Compares what each visible row last drew with what it would draw now, and redraws the ones that
// differ.
void LayerDialog::RedrawChangedRows()
{
    if (!list || list->cellHeight < 1 || list->GetCount() == 0) return;
    const LayerPanelRows& rows = CurrentRows();
    // Takes every row that the view touches, even in part. With cells 48 high, a position of 60
    // and a visible height of 200, first is 60 / 48 = 1 and last is 260 / 48 = 5.
    const int32_t first = list->verticalPosition / list->cellHeight;
    int32_t last = (list->verticalPosition + (list->visibleHeight > 0 ? list->visibleHeight : 0)) / list->cellHeight;
    if (last > list->GetCount() - 1) last = list->GetCount() - 1;
    LayerRowLook now;
    for (int32_t row = first < 0 ? 0 : first; row <= last; ++row) {
        // The cast relies on UpdateList filling this list with PictureListItemLayer objects and
        // nothing else.
        PictureListItemLayer* item = static_cast<PictureListItemLayer*>(list->GetListItem(row));
        if (!item) continue;
        now.Describe(rows, row, item->selected);
        if (item->drawnValid && item->drawn.Matches(now)) continue;
        list->RedrawItems(row, 1);
    }
}

// ---------------------------------------------------------------------------
// Refreshes

void LayerDialog::UpdateBlendModeCombo()
{
    if (!blendCombo) return;
    int32_t layer;
    int32_t subLayer;
    // This call refreshes rows_, which the next line reads directly; the other control updates use
    // the same pair of steps.
    CurrentRows().GetTarget(&layer, &subLayer);
    LayerObject* target = rows_.GetLayerObject(layer, subLayer);
    const bool on = target && target->HasBlendMode();
    EnableItem(blendCombo, on);
    // Without a target that has a blend mode the box is disabled and goes back to entry 0.
    const int32_t mode = on ? target->blendMode : 0;
    if (blendCombo->GetSelection() != mode) blendCombo->SetSelection(mode);
}

void LayerDialog::UpdateOpacitySlider()
{
    if (!opacitySlider) return;
    int32_t layer;
    int32_t subLayer;
    CurrentRows().GetTarget(&layer, &subLayer);
    LayerObject* target = rows_.GetLayerObject(layer, subLayer);
    const bool on = target && target->HasOpacity();
    EnableItem(opacitySlider, on);
    // A target without an opacity shows as 100 on a disabled slider.
    opacitySlider->SetValue(on ? target->opacity : 100, true, true);
}

void LayerDialog::UpdateMaskBelowCheck()
{
    int32_t layer;
    int32_t subLayer;
    CurrentRows().GetTarget(&layer, &subLayer);
    LayerObject* target = rows_.GetLayerObject(layer, subLayer);
    const bool on = target && target->SupportsMaskWithBelow();
    EnableItem(maskCheck, on);
    SetCheck(maskCheck, on && target->maskWithBelow);
}

void LayerDialog::UpdateProtectOpacityCheck()
{
    int32_t layer;
    int32_t subLayer;
    CurrentRows().GetTarget(&layer, &subLayer);
    LayerObject* target = rows_.GetLayerObject(layer, subLayer);
    // Path layers and path objects are excluded here even when they report support for protection.
    const bool on = target && target->SupportsProtectOpacity() && !target->IsPathLayer(false) &&
                    !target->IsPathObject(false);
    EnableItem(protectCheck, on);
    SetCheck(protectCheck, on && target->protectOpacity);
}

// Also records whose values the controls now show, so that Refresh can tell a change of target
// from a change elsewhere.
void LayerDialog::UpdateControls()
{
    UpdateBlendModeCombo();
    UpdateOpacitySlider();
    UpdateMaskBelowCheck();
    UpdateProtectOpacityCheck();
    int32_t layer;
    int32_t subLayer;
    CurrentRows().GetTarget(&layer, &subLayer);
    controlsTarget = rows_.GetLayerObject(layer, subLayer);
    controlsSerial = SerialOf(controlsTarget);
}

// Matches the number of items to the number of rows, then selects the current row and scrolls to
// it. Items are made with a row number and not with a layer, so adding and removing at the end is
// enough even when layers were reordered.
void LayerDialog::UpdateList()
{
    if (!list) return;
    PlaceKeeper keeper(*this);
    const int32_t count = CurrentRows().GetRowCount();
    while (list->GetCount() < count) {
        PictureListItemLayer* item = new (std::nothrow) PictureListItemLayer(this, list->GetCount());
        if (!item) break;
        // A refused item still belongs to this method and is deleted. The list then stays shorter
        // than the rows, and the next Refresh sees the different count and tries again.
        if (list->AddItem(item, false, false) < 0) {
            delete item;
            break;
        }
        // Keeps a row selected from the first item on; the current row takes over below.
        if (list->selectedCount == 0) list->Select(0, false);
    }
    while (list->GetCount() > count) list->DeleteItem(list->GetCount() - 1);
    if (document) {
        const int32_t row = rows_.LayerToRow(rows_.GetCurrentLayer(), true);
        if (row >= 0 && !list->IsSelected(row)) {
            list->Deselect(false, -1);
            list->Select(row, false);
        }
        list->UpdateLayout(true);
        if (row >= 0) list->EnsureVisible(row, -1, false, false);
    }
    list->Draw();
    list->Redraw();
    if (document) UpdateTitle();
}

// Redraws one layer's row, or the whole list for a negative layer. A different row count means the
// list is out of date, and it is rebuilt instead.
void LayerDialog::UpdateLayerRows(int32_t layer, bool withSubLayers)
{
    if (!list) return;
    const LayerPanelRows& rows = CurrentRows();
    if (list->GetCount() != rows.GetRowCount()) {
        UpdateList();
        return;
    }
    if (layer < 0) {
        list->Draw();
        list->Redraw();
    } else {
        const int32_t row = rows.LayerToRow(layer, false);
        if (row >= 0) {
            // Sub-layer rows are counted just for the current layer. With three of them shown,
            // extra is 3 and four rows are redrawn, starting at the layer's own.
            const int32_t extra = withSubLayers && layer == rows.GetCurrentLayer() ? rows.GetShownSubLayerCount() : 0;
            list->RedrawItems(row, extra + 1);
        }
    }
    UpdateTitle();
}

// Moves the selection in the list without touching the document. The row may be the layer's
// current sub-layer instead of the layer itself.
void LayerDialog::SelectLayerRow(int32_t layer)
{
    PlaceKeeper keeper(*this);
    const int32_t row = LayerToRow(layer, true);
    // The document can already have more rows than the list has items, so the row is checked
    // against the list too.
    if (row >= 0 && list && row < list->GetCount()) {
        list->Deselect(false, -1);
        list->Select(row, false);
        list->EnsureVisible(row, -1, true, false);
    }
    UpdateTitle();
}

void LayerDialog::SelectSubLayerRow(int32_t layer, int32_t subLayer)
{
    PlaceKeeper keeper(*this);
    const int32_t row = SubLayerToRow(layer, subLayer);
    if (row < 0 || !list || row >= list->GetCount()) return;
    list->Deselect(false, -1);
    list->Select(row, false);
    list->EnsureVisible(row, -1, true, false);
    UpdateTitle();
}

void LayerDialog::UpdateSubLayerRow(int32_t layer, int32_t subLayer)
{
    const int32_t row = SubLayerToRow(layer, subLayer);
    if (row < 0 || !list) return;
    list->RedrawItems(row, 1);
    UpdateTitle();
}

void LayerDialog::UpdateTitle()
{
    if (!handle) return;
    const TQString text = MakeLayerPanelCaption(CurrentRows(), GetSelectedRow());
    // Skips the window call when the text is unchanged. An empty caption does not count as
    // unchanged, so the first title is written in any case.
    if (text == caption && !caption.IsEmpty()) return;
    caption = text;
    TQWideString wide = TQWideString::FromAnsi(text.GetData(), text.GetLength());
    SetWindowTextW(handle, wide.GetData() ? wide.GetData() : L"");
}

// ---------------------------------------------------------------------------
// Actions

void LayerDialog::StopDrag()
{
    // Called once a press has been taken as a selection or as a click on a part of the row, so
    // that it does not go on to drag the row.
    if (list) list->style |= TQ_PLS_NO_CAPTURE;
}

// Takes the result of a document call: a positive value is an error to show, while 0 and negative
// values stay silent. The tool mode is updated in all cases. The document is tested because a
// command may have run a message loop in which it was unbound.
void LayerDialog::FinishAction(int32_t result)
{
    if (result > 0) host->ShowErrorMessage(result);
    if (document) document->UpdateToolMode(-1);
}

// Stores serial numbers next to the indices, since a menu or a dialog may stay open while layers
// are moved or deleted.
void LayerDialog::SetMenuTarget(int32_t layer, int32_t subLayer)
{
    const LayerPanelRows& rows = CurrentRows();
    menuLayer = layer;
    menuSubLayer = subLayer;
    menuDocument = document;
    menuSerial = SerialOf(rows.GetLayer(layer));
    menuSubSerial = subLayer >= 0 ? SerialOf(rows.GetLayerObject(layer, subLayer)) : -1;
}

// Accepts the target only if the same object still sits at the same index of the same document. If
// a menu opened on layer 2 with serial 17 and layer 2 now has serial 18, the answer is false, even
// if 17 lives on at another index. The outputs are filled in either way and count only after true.
bool LayerDialog::ResolveMenuTarget(int32_t* layer, int32_t* subLayer)
{
    *layer = menuLayer;
    *subLayer = menuSubLayer;
    if (!document || document != menuDocument) return false;
    const LayerPanelRows& rows = CurrentRows();
    LayerObject* object = rows.GetLayer(menuLayer);
    if (!object || object->serialNumber != menuSerial) return false;
    if (menuSubLayer < 0) return true;
    LayerObject* sub = rows.GetLayerObject(menuLayer, menuSubLayer);
    return sub && sub->serialNumber == menuSubSerial;
}

// SetMenuTarget must have run first, because OnInitMenuPopup and the chosen command both read the
// target from there.
void LayerDialog::ShowContextMenu(int32_t menuId)
{
    if (menuId <= 0) return;
    HMENU menu = LoadMenuA(instance, MAKEINTRESOURCEA(menuId));
    if (!menu) {
        WriteLog("[LayerDialog::ShowContextMenu]メニューを読み込めません。ID=%d\n", static_cast<int>(menuId));
        return;
    }
    // The popup belongs to the loaded menu, so the DestroyMenu at the end frees both.
    HMENU popup = GetSubMenu(menu, 0);
    if (popup) {
        if (menuRunner) {
            menuRunner(this, menuId, popup);
        } else {
            POINT point;
            GetCursorPos(&point);
            // Without TPM_RETURNCMD the choice arrives as a WM_COMMAND message and takes the same
            // way through OnCommand as a button.
            TrackPopupMenu(popup, TPM_LEFTBUTTON, point.x, point.y, 0, handle, nullptr);
        }
    }
    DestroyMenu(menu);
}

int32_t LayerDialog::OnItemEvent(HWND dialog, int32_t controlId, int32_t kind, intptr_t a, intptr_t b, intptr_t c,
                                 intptr_t d)
{
    // Controls can report while the dialog is still being built; those events go to the base class
    // alone.
    if (!ready) return TQWin32DialogWindow::OnItemEvent(dialog, controlId, kind, a, b, c, d);
    switch (controlId) {
    case IDC_LAYER_LIST:
        OnListEvent(kind, static_cast<int32_t>(a), static_cast<int32_t>(b));
        return 1;
    case IDC_LAYER_OPACITY:
    case IDC_LAYER_BLEND:
    case IDC_LAYER_MASK_BELOW:
    case IDC_LAYER_PROTECT_OPACITY:
        if (kind == 0) OnPropertyEvent(controlId, static_cast<int32_t>(a));
        return 1;
    case IDC_LAYER_SHOW_SUBLAYERS:
        if (kind != 0) return 1;
        // The flag must change before UpdateList, since CurrentRows reads it to decide which rows
        // exist.
        showSubLayers = a != 0;
        UpdateList();
        UpdateControls();
        if (document) {
            document->FinishPendingEdits();
            document->UpdateToolMode(-1);
        }
        return 1;
    default:
        return TQWin32DialogWindow::OnItemEvent(dialog, controlId, kind, a, b, c, d);
    }
}

// Lets other code open the sub-layers. It sets the check box itself, because no click has done so.
void LayerDialog::ShowSubLayers()
{
    if (showSubLayers) return;
    showSubLayers = true;
    SetCheck(subLayersCheck, true);
    UpdateList();
    UpdateControls();
}

// Turns an event on a row into an action on its layer or sub-layer. The row comes from the list,
// so it is first checked against the document's present rows, and an event on a row that is gone
// is dropped.
int32_t LayerDialog::OnListEvent(int32_t kind, int32_t row, int32_t part)
{
    if (!document) return 0;
    int32_t layer;
    int32_t subLayer;
    const LayerPanelRows& rows = CurrentRows();
    if (!rows.RowToLayer(row, &layer, &subLayer) || !rows.GetLayerObject(layer, subLayer)) return 0;
    switch (kind) {
    case 0:  // selection changed
        StopDrag();
        return OnSelectionEvent(layer, subLayer);
    case 3: {  // dropped on another row
        int32_t fromLayer;
        int32_t fromSubLayer;
        int32_t result = kNothingDone;
        // The event's row is the place of the drop, and the selected row is the one dragged.
        // Layers go onto layers and sub-layers onto sub-layers; a mixed drop leaves the result at
        // kNothingDone.
        if (GetSelectedTarget(&fromLayer, &fromSubLayer)) {
            if (fromSubLayer < 0 && subLayer < 0) {
                result = document->MoveLayer(layer, -1, false);
            } else if (fromSubLayer >= 0 && subLayer >= 0) {
                result = document->MoveSubLayer(layer, subLayer, kMoveSubLayerTo);
            }
        }
        FinishAction(result);
        return 1;
    }
    case 4:  // click
        return OnClickEvent(layer, subLayer, part);
    case 5:  // right click
        // The target must be set before the menu opens, since the enabled states of its entries
        // are worked out from it.
        SetMenuTarget(layer, subLayer);
        ShowContextMenu(ChooseLayerMenu(rows, layer, subLayer));
        return 1;
    case 6:  // double click
        if (part == kLayerPartRow) {
            SetMenuTarget(layer, subLayer);
            if (handle) {
                // Posted and not called, so the list finishes handling the mouse message before
                // the name dialog opens. The high word is 0, which makes OnCommand take it for a
                // menu choice.
                PostMessageW(handle, WM_COMMAND, MAKEWPARAM(subLayer < 0 ? IDM_LAYER_RENAME : IDM_PATH_RENAME, 0), 0);
            }
            return 1;
        }
        // A double click on any other part counts as one more click, so quick clicks on a toggle
        // each take effect.
        return OnClickEvent(layer, subLayer, part);
    default:
        return 1;
    }
}

// Passes the user's choice to the document and then sets the list by what the document accepted,
// which may be a different row.
int32_t LayerDialog::OnSelectionEvent(int32_t layer, int32_t subLayer)
{
    if (subLayer < 0) {
        document->SetCurrentLayer(layer, false, false, true);
        LayerObject* object = CurrentRows().GetLayer(layer);
        // The document is asked again after SetCurrentLayer, because it may have refused the
        // change; the sub-layer selection is cleared only for a layer that really became current.
        if (document->currentLayer == layer && object && object->HoldsSubLayers(false)) {
            document->SelectSubLayer(showSubLayers ? layer : -1, -1, false, true, true, false, true);
        }
    } else {
        // The path tool's marks follow the path whose row was chosen.
        const PathObject* was = document->currentPathObject;
        document->SelectSubLayer(layer, subLayer, false, false, true, false, true);
        document->ShowMarksOfChangedPath(was);
    }
    // A refused change (a drag running in the document) leaves the list
    // where the document is.
    if (SyncSelection(true)) {
        list->Draw();
        list->Redraw();
    } else {
        RedrawChangedRows();
    }
    UpdateTitle();
    // The rows the user chose from are where the list stands now: earlier
    // places would pull it back from where they scrolled it.
    ForgetPlaces();
    // Recording the key by hand makes the next change of rows store the position the user scrolled
    // to; with the 0 left by ForgetPlaces it would be lost.
    shownKey_ = KeyOfRows();
    document->UpdateToolMode(-1);
    return 1;
}

// Acts on the part of the row that was hit. Only a handled part stops the drag, so a press
// elsewhere on the row can still move it.
int32_t LayerDialog::OnClickEvent(int32_t layer, int32_t subLayer, int32_t part)
{
    int32_t result = kNothingDone;
    switch (part) {
    case kLayerPartVisible:
        result = subLayer < 0 ? document->SetLayerVisible(layer, -1, false)
                              : document->ToggleSubLayerVisible(layer, subLayer);
        break;
    case kLayerPartLock:
        // Sub-layer rows have no lock action, so the result stays kNothingDone.
        if (subLayer < 0) result = document->SetLayerLocked(layer, -1, false);
        break;
    case kLayerPartSelect:
    case kLayerPartSelectAdd:
    case kLayerPartSelectRemove: {
        // Counts from the first select part, so the three part values must stay consecutive in
        // this order. Plain select gives 0, the same mode the menu command passes.
        const int32_t mode = part - kLayerPartSelect;
        LayerObject* object = CurrentRows().GetLayerObject(layer, subLayer);
        const bool path = object && (object->IsPathLayer(false) || object->IsPathObject(false));
        // Points are selected just when a path layer is active and the clicked row is itself a
        // path; otherwise the row's opacity makes the selection.
        if (document->IsPathLayerActive(true) && path) {
            result = document->SelectPathObjectPoints(layer, subLayer, mode);
        } else {
            result = document->SelectByOpacity(layer, subLayer, false, mode);
        }
        break;
    }
    default:
        // A plain click on the row: the press may still drag the row.
        return 1;
    }
    StopDrag();
    FinishAction(result);
    return 1;
}

void LayerDialog::OnPropertyEvent(int32_t controlId, int32_t value)
{
    if (!document) return;
    int32_t layer;
    int32_t subLayer;
    // Property changes apply to the selected row and not to the menu target.
    if (!GetSelectedTarget(&layer, &subLayer)) return;
    const bool sub = subLayer >= 0;
    int32_t result = kNothingDone;
    switch (controlId) {
    case IDC_LAYER_OPACITY:
        result = sub ? document->SetSubLayerOpacity(layer, subLayer, value, false)
                     : document->SetLayerOpacity(layer, value, false);
        break;
    case IDC_LAYER_BLEND:
        result = sub ? document->SetSubLayerBlendMode(layer, subLayer, value, false)
                     : document->SetLayerBlendMode(layer, value, false);
        break;
    case IDC_LAYER_MASK_BELOW:
        result = sub ? document->SetSubLayerMaskWithBelow(layer, subLayer, value, false)
                     : document->SetLayerMaskWithBelow(-1, value, false);
        break;
    case IDC_LAYER_PROTECT_OPACITY:
        result = sub ? document->SetSubLayerProtectOpacity(layer, subLayer, value, false)
                     : document->SetLayerProtectOpacity(-1, value, false);
        break;
    default:
        return;
    }
    // A refused change puts the control back to the target's value.
    if (result != 0) UpdateControls();
    FinishAction(result);
}

// Works on the menu target alone: the caller's layer and sub-layer must be those set by
// SetMenuTarget, or the check after the dialog fails. An empty answer changes nothing.
int32_t LayerDialog::Rename(int32_t layer, int32_t subLayer)
{
    LayerObject* object = CurrentRows().GetLayerObject(layer, subLayer);
    if (!object) return kNothingDone;
    TQString initial = object->GetName();
    initial.NullTerminate();
    const TQString name = host->AskName(this, initial.GetData() ? initial.GetData() : "", kRenamePrompt, 1,
                                        kLayerNameLimit);
    if (name.IsEmpty()) return kNothingDone;
    // The dialog ran a message loop: the layer may have gone meanwhile.
    int32_t nowLayer;
    int32_t nowSubLayer;
    // The test also covers the document itself, which may have been unbound or replaced while the
    // dialog was open; it has to come before document is used again.
    if (!ResolveMenuTarget(&nowLayer, &nowSubLayer) || nowLayer != layer || nowSubLayer != subLayer) {
        return kNothingDone;
    }
    TQString text = name;
    // A positive result, so FinishAction shows it as an error.
    if (!text.NullTerminate()) return 2;
    return subLayer < 0 ? document->RenameLayer(layer, text.GetData(), false)
                        : document->RenameSubLayer(layer, subLayer, text.GetData(), false);
}

// Runs one command and returns its result without showing it. Buttons act on the selected row,
// context-menu commands on the remembered target. For an unknown id the answer is kNotHandled; for
// a known id whose target is gone it is kNothingDone, so the message does not travel on to the
// base class.
int32_t LayerDialog::RunCommand(int32_t commandId)
{
    if (!document) return kNotHandled;
    DocumentWindow& d = *document;

    // The buttons work on the selected row.
    switch (commandId) {
    case IDC_LAYER_ADD_DRAW:
        return d.AddDrawLayer();
    case IDC_LAYER_ADD_PATH:
        return d.AddPathLayer(-1, nullptr);
    case IDC_LAYER_DUPLICATE:
    case IDC_LAYER_DELETE:
    case IDC_LAYER_MERGE_DOWN:
    case IDC_LAYER_MOVE_UP:
    case IDC_LAYER_MOVE_DOWN: {
        int32_t l;
        int32_t s;
        if (!GetSelectedTarget(&l, &s)) return kNothingDone;
        const bool sub = s >= 0;
        switch (commandId) {
        case IDC_LAYER_DUPLICATE:
            return sub ? d.DuplicateSubLayer(l, s) : d.DuplicateLayer(-1);
        case IDC_LAYER_DELETE:
            return sub ? d.DeleteSubLayer(l, s, false) : d.DeleteLayer(l, false, -1, true);
        case IDC_LAYER_MERGE_DOWN:
            // Index 0 is the top, so l + 1 is the layer below: for layer 2 the call names 3 and
            // then 2. Moving up goes to l - 1 for the same reason.
            return sub ? d.MergeSubLayerDown(l, s + 1, s, false) : d.MergeLayerDown(l + 1, l, false);
        case IDC_LAYER_MOVE_UP:
            return sub ? d.MoveSubLayer(l, s, kMoveSubLayerUp) : d.MoveLayer(l - 1, l, false);
        default:
            return sub ? d.MoveSubLayer(l, s, kMoveSubLayerDown) : d.MoveLayer(l + 1, l, false);
        }
    }
    default:
        break;
    }

    // The context-menu commands work on the menu target, when it still
    // shows what it showed when the menu opened.
    switch (commandId) {
    // This list separates known ids from foreign ones before the target is looked at. A new menu
    // command must be added here and in the switch below; missing from either, it ends as
    // kNotHandled.
    case IDM_LAYER_RENAME:
    case IDM_LAYER_DELETE:
    case IDM_LAYER_DUPLICATE:
    case IDM_LAYER_TO_TOP:
    case IDM_LAYER_UP:
    case IDM_LAYER_DOWN:
    case IDM_LAYER_TO_BOTTOM:
    case IDM_LAYER_MERGE_DOWN:
    case IDM_LAYER_VISIBLE:
    case IDM_LAYER_OTHERS_VISIBLE:
    case IDM_LAYER_SELECT_OPACITY:
    case IDM_TEXT_REVERT_TO_TEXT:
    case IDM_TEXT_REVERT_TRANSFORM:
    case IDM_TEXT_REVERT_POSITIONS:
    case IDM_TEXT_TO_DRAW:
    case IDM_LAYER_GROUP:
    case IDM_PATH_LAYER_TO_DRAW:
    case IDM_PATH_LAYER_REVERT:
    case IDM_PATH_DUPLICATE:
    case IDM_PATH_DELETE:
    case IDM_PATH_RENAME:
    case IDM_PATH_TO_TOP:
    case IDM_PATH_UP:
    case IDM_PATH_DOWN:
    case IDM_PATH_TO_BOTTOM:
    case IDM_PATH_VISIBLE:
    case IDM_PATH_OTHERS_VISIBLE:
    case IDM_SUBLAYER_ADD_DRAW:
    case IDM_PATH_TO_DRAW:
    case IDM_PATH_REVERT:
    case IDM_SUBLAYER_ADD_TEXT:
    case IDM_SUBLAYER_MERGE_DOWN:
    case IDM_SUBLAYER_DISCARD:
        break;
    default:
        return kNotHandled;
    }
    int32_t l;
    int32_t s;
    if (!ResolveMenuTarget(&l, &s)) return kNothingDone;
    const bool sub = s >= 0;
    switch (commandId) {
    case IDM_LAYER_RENAME:
    case IDM_PATH_RENAME:
        return Rename(l, s);
    // The layer commands also accept a sub-layer target where a matching call exists, while the
    // path commands further down do nothing on a layer row.
    case IDM_LAYER_DELETE:
        return sub ? d.DeleteSubLayer(l, s, false) : d.DeleteLayer(l, false, -1, true);
    case IDM_LAYER_DUPLICATE:
        return sub ? d.DuplicateSubLayer(l, s) : d.DuplicateLayer(l);
    case IDM_LAYER_TO_TOP:
        return sub ? d.MoveSubLayer(l, s, kMoveSubLayerTop) : d.MoveLayer(0, l, false);
    case IDM_LAYER_UP:
        return sub ? d.MoveSubLayer(l, s, kMoveSubLayerUp) : d.MoveLayer(l - 1, l, false);
    case IDM_LAYER_DOWN:
        return sub ? d.MoveSubLayer(l, s, kMoveSubLayerDown) : d.MoveLayer(l + 1, l, false);
    case IDM_LAYER_TO_BOTTOM:
        // The bottom is the last index: with five layers the move goes to 4.
        return sub ? d.MoveSubLayer(l, s, kMoveSubLayerBottom) : d.MoveLayer(d.layers.GetCount() - 1, l, false);
    case IDM_LAYER_MERGE_DOWN:
        return sub ? kNothingDone : d.MergeLayerDown(l + 1, l, false);
    case IDM_LAYER_VISIBLE:
        return sub ? d.ToggleSubLayerVisible(l, s) : d.SetLayerVisible(l, -1, false);
    case IDM_LAYER_OTHERS_VISIBLE:
        return sub ? d.ToggleOtherSubLayersVisible(l, s) : d.ToggleOtherLayersVisible(l, nullptr, 0);
    case IDM_LAYER_SELECT_OPACITY:
        return d.SelectByOpacity(l, s, false, 0);
    case IDM_TEXT_REVERT_TO_TEXT:
        return d.RevertToTextLayer(l, s, false);
    case IDM_TEXT_REVERT_TRANSFORM:
        return d.RevertTextTransform(l, s, false);
    case IDM_TEXT_REVERT_POSITIONS:
        return d.RevertTextPositions(l, s, false);
    case IDM_TEXT_TO_DRAW:
        return d.ConvertTextToDraw(l, s);
    case IDM_LAYER_GROUP:
        return d.ToggleLayerGroup(l, s, -1, false);
    case IDM_PATH_LAYER_TO_DRAW:
        return sub ? kNothingDone : d.ConvertToDrawLayer(l);
    case IDM_PATH_LAYER_REVERT:
        return sub ? kNothingDone : d.RevertToPathLayer(l, false);
    case IDM_PATH_DUPLICATE:
        return sub ? d.DuplicateSubLayer(l, s) : kNothingDone;
    case IDM_PATH_DELETE:
        return sub ? d.DeleteSubLayer(l, s, false) : kNothingDone;
    case IDM_PATH_TO_TOP:
        return sub ? d.MoveSubLayer(l, s, kMoveSubLayerTop) : kNothingDone;
    case IDM_PATH_UP:
        return sub ? d.MoveSubLayer(l, s, kMoveSubLayerUp) : kNothingDone;
    case IDM_PATH_DOWN:
        return sub ? d.MoveSubLayer(l, s, kMoveSubLayerDown) : kNothingDone;
    case IDM_PATH_TO_BOTTOM:
        return sub ? d.MoveSubLayer(l, s, kMoveSubLayerBottom) : kNothingDone;
    case IDM_PATH_VISIBLE:
        return sub ? d.ToggleSubLayerVisible(l, s) : kNothingDone;
    case IDM_PATH_OTHERS_VISIBLE:
        return sub ? d.ToggleOtherSubLayersVisible(l, s) : kNothingDone;
    case IDM_SUBLAYER_ADD_DRAW:
        return d.AddDrawSubLayer(l, s);
    case IDM_SUBLAYER_ADD_TEXT:
        return d.AddTextSubLayer(l, s);
    case IDM_PATH_TO_DRAW:
        return sub ? d.ConvertPathObjectToDraw(l, s) : kNothingDone;
    case IDM_PATH_REVERT:
        return sub ? d.RevertToPathData(l, s, false) : kNothingDone;
    case IDM_SUBLAYER_MERGE_DOWN:
        return sub ? d.MergeSubLayerDown(l, s + 1, s, false) : kNothingDone;
    case IDM_SUBLAYER_DISCARD:
        return sub ? kNothingDone : d.DiscardSubLayers(l, false);
    default:
        return kNotHandled;
    }
}

int32_t LayerDialog::OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    const int32_t id = LOWORD(wParam);
    // Buttons report BN_CLICKED, menus 0 (the same value); the controls'
    // own notifications go to their items.
    if (ready && document && HIWORD(wParam) == BN_CLICKED) {
        const int32_t result = RunCommand(id);
        // Handled commands end here, with one call of FinishAction for all of them, so
        // RunCommand's cases need not report errors themselves.
        if (result != kNotHandled) {
            FinishAction(result);
            return 0;
        }
    }
    return TQWin32DialogWindow::OnCommand(hwnd, wParam, lParam);
}

// Grays out the entries that do not fit the target just before the popup appears.
int32_t LayerDialog::OnInitMenuPopup(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    // A nonzero high word marks the window's system menu, which is left to the base class.
    if (!ready || !document || HIWORD(lParam)) return TQWin32DialogWindow::OnInitMenuPopup(hwnd, wParam, lParam);
    HMENU menu = reinterpret_cast<HMENU>(wParam);
    int32_t layer;
    int32_t subLayer;
    // If the target has changed since the right click, the entries keep the state they were loaded
    // with, and RunCommand checks the target again when one is chosen.
    if (!menu || !ResolveMenuTarget(&layer, &subLayer)) return 0;
    LayerMenuState states[32];
    // The last argument is the room in the array; it must be raised together with the array's
    // size.
    const int32_t count = GetLayerMenuStates(CurrentRows(), layer, subLayer, states, 32);
    for (int32_t i = 0; i < count; ++i) {
        EnableMenuItem(menu, static_cast<UINT>(states[i].commandId),
                       MF_BYCOMMAND | (states[i].enabled ? MF_ENABLED : MF_GRAYED));
    }
    return 0;
}
