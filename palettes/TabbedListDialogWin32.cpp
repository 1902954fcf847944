// The list windows' shared window: tabs, list, menus and settings file
// (see TabbedListDialog.h).
#include "palettes/TabbedListDialog.h"

#include <new>

#include "core/TQLog.h"
#include "core/io/TQMemoryFile.h"
#include "core/io/TQWin32File.h"
#include "core/io/TQWin32FileDialog.h"
#include "core/text/TQWideString.h"
#include "palettes/PaletteHost.h"
#include "palettes/ToolWindowSizeWin32.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/surface/TQWin32DIB.h"
#include "win32/TQWin32DialogColors.h"
#include "win32/TQWin32MessageBox.h"
#include "win32/TQWin32TabBar.h"
// After the Windows definitions.
#include <commctrl.h>

namespace {

// Stands in when the constructor gets no host, so host is non-null and the methods use it without
// a test. Windows opened without a host share this one object.
PaletteHost defaultHost;

// settingsFile takes a plain function and a context pointer. The context is the dialog itself,
// passed as this in PostCreate, and the call goes on to the ReadSettingsBody of the list window.
// WriteBody does the same for saving.
bool ReadBody(TQFile* file, void* context)
{
    return static_cast<TabbedListDialog*>(context)->ReadSettingsThrough(file);
}

bool WriteBody(TQFile* file, void* context)
{
    return static_cast<TabbedListDialog*>(context)->WriteSettingsThrough(file);
}

// COLORREF keeps red in the lowest byte, so red and blue change places and the top byte is
// dropped: 0xFF102030 becomes 0x00302010.
COLORREF ToColorRef(uint32_t argb)
{
    return RGB((argb >> 16) & 0xFFu, (argb >> 8) & 0xFFu, argb & 0xFFu);
}

// Works on a copy, so the caller's string stays as it is. The result has to live in a variable, or
// within one full expression, for as long as its GetData() pointer is used.
TQString NullTerminated(const TQString& text)
{
    TQString copy(text);
    copy.NullTerminate();
    return copy;
}

} // namespace

// The item holds no picture or name, only its tab and index, and asks the window to draw that
// entry. Refresh must therefore renumber the items whenever the tab or the order changes.
void TabbedListItem::Draw(TQWin32DialogItemPictureList*, TQWin32DIB32* frameBuffer, int32_t x, int32_t y,
                          int32_t cellWidth, int32_t cellHeight, int32_t)
{
    if (owner && frameBuffer) owner->DrawEntry(frameBuffer, tab, index, selected, x, y, cellWidth, cellHeight);
}

// Draws one cell: the preview from (4, 4), its frame around it, and the name centred in the strip
// from 56 to 67 below the top. A selected entry gets the other table colour, and its frame lies
// one pixel further out.
void DrawPreviewCell(TQWin32DIB32* frameBuffer, HFONT font, TQBitmap* preview, const TQString& name, bool selected,
                     int32_t x, int32_t y, int32_t cellWidth)
{
    if (!frameBuffer) return;
    const uint32_t colour = DialogColorTable[selected ? 7 : 6];
    if (preview) {
        // The clip ends at 53, so a larger preview cannot run over the frame or the name below it.
        const VMRect clip(x + 4, y + 4, x + 53, y + 53);
        preview->BlitToArgb32(static_cast<uint32_t*>(frameBuffer->GetBits()), frameBuffer->GetWidth(),
                              frameBuffer->GetHeight(), x + 4, y + 4, &clip);
        if (selected) {
            frameBuffer->FrameRect(x + 2, y + 2, x + 55, y + 55, colour);
        } else {
            frameBuffer->FrameRect(x + 3, y + 3, x + 54, y + 54, colour);
        }
    }
    HDC dc = frameBuffer->GetDC();
    // An entry without a name ends here with its preview and frame already drawn.
    if (!dc || name.IsEmpty()) return;
    TQWideString wide = TQWideString::FromAnsi(name.GetData(), name.GetLength());
    if (wide.IsEmpty()) return;
    // Without a font the text uses the one already in the DC. Otherwise the old font is put back
    // below, because nameFont is deleted later and must not still be selected in a DC then.
    HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ToColorRef(colour));
    RECT r = {x + 3, y + 56, x + cellWidth - 3, y + 67};
    DrawTextW(dc, wide.GetData(), wide.GetLength(), &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    if (previous) SelectObject(dc, previous);
    // GDI may hold drawing calls back in a batch. The pixels are also written directly through
    // GetBits(), so the text has to be finished before the next direct access.
    GdiFlush();
}

// Only stores its arguments; the controls, font and settings come in PostCreate. The destructor
// frees neither the host nor the tabs, and OnPostDestroy still uses them, so both must outlive the
// window. A menuKind of -1 means that no menu is pending.
TabbedListDialog::TabbedListDialog(HINSTANCE instance, PaletteHost* paletteHost, const TabbedListSetup& listSetup,
                                   ListTabsBase* listTabs)
    : TQWin32DialogWindow(instance), menuRunner(nullptr), fileChooser(nullptr),
      host(paletteHost ? paletteHost : &defaultHost), setup(listSetup), tabs(listTabs), tabBar(nullptr),
      list(nullptr), nameFont(nullptr), modified(false), ready(false), menuKind(-1), menuTab(-1), menuEntry(-1)
{
}

// Covers windows whose PostCreate stopped halfway. After a normal close OnPostDestroy has already
// set both pointers to null, so nothing is freed twice.
TabbedListDialog::~TabbedListDialog()
{
    delete tabBar;
    tabBar = nullptr;
    if (nameFont) DeleteObject(nameFont);
    nameFont = nullptr;
}

bool TabbedListDialog::CreateListWindow(const TabbedListWindowForm& form, int32_t& serial,
                                        TQWin32DialogItem* const* items, int32_t count, TQWin32Window* owner,
                                        const RECT& rect, bool visible)
{
    // Callers may pass items straight from a nothrow new. One null among them means an allocation
    // failed: all the others are deleted here and no window is made. The array itself stays with
    // the caller.
    for (int32_t i = 0; i < count; ++i) {
        if (items[i]) continue;
        for (int32_t k = 0; k < count; ++k) delete items[k];
        return false;
    }
    TQWin32DialogWindowCreateInfo info(form.templateId, false, count, items);
    info.title.Assign(form.title);
    info.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    info.exStyle = WS_EX_TOOLWINDOW;
    info.resizable = true;
    info.parent = owner;
    // Only a window without an owner gets a class name of its own. The serial is raised first, so
    // a serial of 0 gives the first such window the number 1.
    if (!owner) info.className = FormatWideString(form.classFormat, static_cast<int>(++serial));
    // A rectangle without a positive width, such as left 1 and right -1, means no remembered
    // place, and the form's default is taken.
    const bool placed = !(rect.left == 1 && rect.right == -1) && rect.right > rect.left;
    info.rectIsWindowRect = true;
    info.rect = placed ? rect : form.defaultRect;
    // Shown without activation, so the window in use keeps the keyboard.
    info.showCommand = visible ? SW_SHOWNOACTIVATE : SW_HIDE;
    return CreateAndShow(&info);
}

bool TabbedListDialog::ReadSettingsThrough(TQFile* file)
{
    return ReadSettingsBody(file);
}

bool TabbedListDialog::WriteSettingsThrough(TQFile* file)
{
    return WriteSettingsBody(file);
}

// Builds the window in a fixed order: list, tab strip, font, settings, captions, layout. The ready
// flag is set only near the end and holds back the event handlers and the tab and entry methods
// until then. After a failure the destructor frees what was already made.
bool TabbedListDialog::PostCreate(TQWin32WindowCreateInfo* info)
{
    if (!TQWin32DialogWindow::PostCreate(info)) return false;
    // Null both when the id is missing and when the item is of another kind.
    list = dynamic_cast<TQWin32DialogItemPictureList*>(FindItem(setup.listId));
    if (!list) {
        WriteLog("[TabbedListDialog::PostCreate]リストが見つかりません。\n");
        return false;
    }
    tabBar = new (std::nothrow) TQWin32TabBar(instance);
    if (!tabBar) return false;
    TQWin32TabBarCreateInfo tabInfo;
    tabInfo.parent = this;
    tabInfo.dockKind = 1;
    tabInfo.fontHeight = 12;
    if (!tabBar->CreateAndShow(&tabInfo)) {
        WriteLog("[TabbedListDialog::PostCreate]タブを作成できません。\n");
        delete tabBar;
        tabBar = nullptr;
        return false;
    }
    LOGFONTW font = {};
    // The face comes from the user's icon titles; only the size is replaced below.
    if (!SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(LOGFONTW), &font, 0)) {
        WriteLog("[TabbedListDialog::PostCreate]システムフォントを取得できません。\n");
        return false;
    }
    font.lfHeight = -8;  // the names under the previews are small: 8 pixels
    // Zero lets GDI pick the width that suits the height.
    font.lfWidth = 0;
    nameFont = CreateFontIndirectW(&font);
    if (!nameFont) return false;

    const TQString folder = host->GetSettingsFolder();
    // Without a folder the path stays empty, rather than becoming a bare file name that would be
    // looked up in the current directory.
    settingsFile.SetPath(folder.IsEmpty() ? TQString() : TQString::ConcatText(folder, setup.settingsName));
    settingsFile.Load("TabbedListDialog::PostCreate", ReadBody, this);
    // Filling the lists from the file is no change by the user, so whatever set the flag on the
    // way is undone here.
    modified = false;
    // No tabs after loading means the defaults are needed. AddTab refuses while ready is false, so
    // AddDefaultTabs has to fill the tab data directly; the strip gets its captions below. The
    // flag makes the defaults count as unsaved.
    if (tabs->GetTabCount() == 0) {
        AddDefaultTabs();
        modified = true;
    }
    // A refused file stays until the user changes something.
    settingsFile.KeepDefaults(WriteBody, this);
    for (int32_t t = 0; t < tabs->GetTabCount(); ++t) SetTabCaption(t, tabs->GetTabName(t), true);
    if (tabBar->handle) SendMessageW(tabBar->handle, TCM_SETCURSEL, 0, 0);
    Relayout();
    // The least size: the page and the tab strip.
    GrowToLeastClientSize(handle, minWidth, minHeight);
    ready = true;
    // Refresh does nothing until ready is set, so it has to come after it.
    Refresh();
    return true;
}

void TabbedListDialog::OnPostDestroy()
{
    // Saving comes first, while the window still counts as ready. A window that never finished
    // PostCreate does not write here, so half-loaded lists cannot replace the file.
    if (ready && modified) WriteSettings();
    if (handle) {
        RECT rect;
        // The place has to be read now, while the handle is still valid.
        if (GetWindowRect(handle, &rect)) host->RememberToolWindowRect(this, rect);
    }
    ready = false;
    if (tabBar) {
        // Windows destroys child windows along with their parent, so the strip's window may
        // already be gone.
        if (tabBar->handle && IsWindow(tabBar->handle)) DestroyWindow(tabBar->handle);
        delete tabBar;
        tabBar = nullptr;
    }
    if (nameFont) DeleteObject(nameFont);
    nameFont = nullptr;
    // The list belongs to the dialog's items; it is only forgotten here.
    list = nullptr;
    TQWin32DialogWindow::OnPostDestroy();
}

bool TabbedListDialog::WriteSettings()
{
    // After a failure modified stays true, so a later call, such as the one in OnPostDestroy,
    // tries again.
    if (!settingsFile.Save(WriteBody, this)) {
        WriteLog("[TabbedListDialog::WriteSettings]設定ファイルを保存できませんでした。\n");
        return false;
    }
    modified = false;
    return true;
}

// ---- tabs -------------------------------------------------------------------

int32_t TabbedListDialog::GetShownTab() const
{
    // The strip's selection is the only record of the shown tab; no member mirrors it. It is
    // checked against the data because TCM_GETCURSEL gives -1 without a selection.
    if (!tabBar || !tabBar->handle) return -1;
    const int32_t shown = static_cast<int32_t>(SendMessageW(tabBar->handle, TCM_GETCURSEL, 0, 0));
    return shown >= 0 && shown < tabs->GetTabCount() ? shown : -1;
}

// Here -1 asks for the shown tab, and any other number must exist. The result can still be -1,
// when no tab is shown or the number is out of range, so callers test it.
int32_t TabbedListDialog::ResolveTab(int32_t tab) const
{
    if (tab == -1) return GetShownTab();
    return tab >= 0 && tab < tabs->GetTabCount() ? tab : -1;
}

void TabbedListDialog::ShowTab(int32_t tab)
{
    if (!ready || tab < 0 || tab >= tabs->GetTabCount()) return;
    // TCM_SETCURSEL sends no TCN_SELCHANGE, so OnNotify will not refresh the list and it is done
    // here.
    SendMessageW(tabBar->handle, TCM_SETCURSEL, static_cast<WPARAM>(tab), 0);
    Refresh();
}

// With insert a new tab goes in and the later ones move right; without it the caption of an
// existing tab is replaced. It touches only the strip, so callers change the tab data themselves.
void TabbedListDialog::SetTabCaption(int32_t position, const TQString& name, bool insert)
{
    if (!tabBar || !tabBar->handle) return;
    TQWideString wide = TQWideString::FromAnsi(name.GetData(), name.GetLength());
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPWSTR>(wide.IsEmpty() ? L"" : wide.GetData());
    SendMessageW(tabBar->handle, insert ? TCM_INSERTITEMW : TCM_SETITEMW, static_cast<WPARAM>(position),
                 reinterpret_cast<LPARAM>(&item));
}

// The data comes first, since InsertTab may refuse. The caption goes to the position it returned,
// not the one asked for, to keep strip and data in step. The new tab is not shown here unless it
// is the only one; callers use ShowTab.
int32_t TabbedListDialog::AddTab(const TQString& name, int32_t position)
{
    if (!ready) return -1;
    const int32_t at = tabs->InsertTab(name, position);
    if (at < 0) return -1;
    SetTabCaption(at, name, true);
    if (tabs->GetTabCount() == 1) {
        SendMessageW(tabBar->handle, TCM_SETCURSEL, 0, 0);
        Relayout();
    }
    modified = true;
    return at;
}

void TabbedListDialog::DeleteTab(int32_t position)
{
    if (!ready || position < 0 || position >= tabs->GetTabCount()) return;
    // Read before the strip loses a tab, since that can change its selection.
    const int32_t shown = GetShownTab();
    tabBar->DeleteTab(position);
    tabs->RemoveTab(position);
    modified = true;
    // A tab at or before the shown one shifts the numbers the items carry, so they are renewed.
    // With tab 1 shown and tab 2 deleted, the list stays as it is.
    if (shown >= position) Refresh();
    // Called last, when data, strip and list agree again.
    AfterTabDeleted();
}

bool TabbedListDialog::RenameTab(int32_t position, const TQString& name)
{
    if (!ready || !tabs->RenameTab(position, name)) return false;
    SetTabCaption(position, name, false);
    modified = true;
    return true;
}

bool TabbedListDialog::SwapTabs(int32_t a, int32_t b)
{
    if (!ready || !tabs->SwapTabs(a, b)) return false;
    SetTabCaption(a, tabs->GetTabName(a), false);
    SetTabCaption(b, tabs->GetTabName(b), false);
    const int32_t shown = GetShownTab();
    // The captions were rewritten in place, so the selection must move for the same tab to stay
    // shown: with 2 shown, swapping 2 and 1 selects 1.
    if (shown == a || shown == b) SendMessageW(tabBar->handle, TCM_SETCURSEL, static_cast<WPARAM>(shown == a ? b : a), 0);
    modified = true;
    Refresh();
    return true;
}

// The caller owns the item until AddItem accepts it. Refresh casts the list's items back to
// TabbedListItem, so whatever goes into the list has to derive from it.
TabbedListItem* TabbedListDialog::MakeItem(int32_t tab, int32_t index)
{
    return new (std::nothrow) TabbedListItem(this, tab, index);
}

// Fits the list to the shown tab while keeping the items it can. Going from 10 entries to 6
// deletes items 9 down to 6 and renumbers the other six. Without a shown tab the count is 0 and
// the list is emptied.
void TabbedListDialog::Refresh()
{
    if (!ready || !list) return;
    const int32_t shown = GetShownTab();
    const int32_t count = shown >= 0 ? tabs->GetEntryCount(shown) : 0;
    while (list->GetCount() > count) list->DeleteItem(list->GetCount() - 1);
    while (list->GetCount() < count) {
        TabbedListItem* item = MakeItem(shown, list->GetCount());
        if (!item) break;
        // A negative result means the list did not take the item, so it is deleted here. The list
        // then stays shorter than the tab.
        if (list->AddItem(item, false, false) < 0) {
            delete item;
            break;
        }
    }
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        TabbedListItem* item = static_cast<TabbedListItem*>(list->GetListItem(i));
        // Kept items may still carry the number of the tab shown before.
        item->tab = shown;
        item->index = i;
    }
    list->Deselect(false, -1);
    list->UpdateLayout(true);
    const int32_t chosen = tabs->GetChosen(shown);
    // The list can be shorter than the tab after a failed allocation, so the remembered entry is
    // checked against the list.
    if (chosen >= 0 && chosen < list->GetCount()) list->EnsureVisible(chosen, 0, false, false);
    list->Draw();
    list->RedrawItems(0, list->GetCount());
    if (list->GetCount() == 0) list->Draw();
}

// ---- entries ----------------------------------------------------------------

void TabbedListDialog::OnEntryAppended(int32_t tab, int32_t index)
{
    modified = true;
    // One item is added only when the list was exactly in step: with 5 items, index 5 is appended,
    // while any other index rebuilds the shown tab. An entry in a hidden tab needs no drawing.
    if (!ready || tab != GetShownTab() || index != list->GetCount()) {
        if (ready && tab == GetShownTab()) Refresh();
        return;
    }
    TabbedListItem* item = MakeItem(tab, index);
    if (item && list->AddItem(item, true, true) < 0) delete item;
}

// With refresh false several entries can go before one redraw, but the list keeps its surplus
// items until the caller runs Refresh.
void TabbedListDialog::DeleteEntry(int32_t index, int32_t tab, bool refresh)
{
    tab = ResolveTab(tab);
    if (!ready || tab < 0 || !tabs->RemoveEntry(tab, index)) return;
    modified = true;
    if (refresh && tab == GetShownTab()) Refresh();
}

// Moves the entry in the data only. The items stay where they are and draw by index, so a redraw
// shows the new order.
void TabbedListDialog::MoveEntry(int32_t target, int32_t source)
{
    const int32_t tab = GetShownTab();
    if (!ready || tab < 0 || !tabs->MoveEntry(tab, target, source)) return;
    const int32_t count = tabs->GetEntryCount(tab);
    // A target past the end means the last place: with 5 entries, 5 or 7 becomes 4. The selection
    // below needs the real position.
    if (target >= count) target = count - 1;
    modified = true;
    list->Deselect(false, -1);
    list->currentIndex = target;
    list->Select(target, false);
    list->EnsureVisible(target, 0, false, false);
    list->RedrawItems(0, list->GetCount());
}

int32_t TabbedListDialog::FirstSelected() const
{
    if (!list) return -1;
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        if (list->IsSelected(i)) return i;
    }
    // Without a selection the current entry is taken; this can be negative, so callers test the
    // result.
    return list->currentIndex;
}

// ---- events -------------------------------------------------------------------

int32_t TabbedListDialog::OnItemEvent(HWND dialog, int32_t controlId, int32_t kind, intptr_t a, intptr_t b,
                                      intptr_t c, intptr_t d)
{
    if (!ready || controlId != setup.listId) return TQWin32DialogWindow::OnItemEvent(dialog, controlId, kind, a, b, c, d);
    const int32_t tab = GetShownTab();
    const int32_t index = static_cast<int32_t>(a);
    // False for a click outside the entries. The handled kinds then do nothing but still return 1.
    const bool onEntry = tab >= 0 && index >= 0 && index < tabs->GetEntryCount(tab);
    switch (kind) {
    case 4:  // a click
        if (onEntry) {
            tabs->SetChosen(tab, index);
            OnEntryChosen(tab, index);
        }
        return 1;
    case 5:  // a right press
        if (onEntry) {
            // The menu command will carry only its id, so the entry it was opened on is kept for
            // OnCommand.
            menuKind = 1;
            menuTab = tab;
            menuEntry = index;
            ShowContextMenu(setup.entryMenuId);
        }
        return 1;
    case 3: {  // the dragged entry was dropped on another one
        // The event gives only the entry dropped on; the dragged one is taken from the selection.
        // Dropping an entry on itself changes nothing.
        const int32_t source = FirstSelected();
        if (onEntry && source >= 0 && source != index) MoveEntry(index, source);
        return 1;
    }
    default:
        return OnOtherListEvent(kind, onEntry ? index : -1);
    }
}

int32_t TabbedListDialog::OnNotify(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!ready || !header || !tabBar || header->hwndFrom != tabBar->handle) {
        return TQWin32DialogWindow::OnNotify(hwnd, wParam, lParam);
    }
    if (header->code == TCN_SELCHANGE) {
        // The strip has already changed its selection when this arrives, so Refresh reads the new
        // tab.
        Refresh();
    } else if (header->code == static_cast<UINT>(NM_RCLICK)) {
        // Taken from the cursor and not from the selection, so the menu can act on a tab that is
        // not shown.
        const int32_t tab = tabBar->GetTabAtCursor();
        if (tab >= 0) {
            menuKind = 0;
            menuTab = tab;
            menuEntry = -1;
            ShowContextMenu(setup.tabMenuId);
        }
    }
    return 0;
}

void TabbedListDialog::ShowContextMenu(int32_t menuId)
{
    HMENU menu = LoadMenuA(instance, MAKEINTRESOURCEA(menuId));
    if (!menu) {
        WriteLog("[TabbedListDialog::ShowContextMenu]メニューを読み込めません。ID=%d\n", static_cast<int>(menuId));
        menuKind = -1;
        return;
    }
    HMENU popup = GetSubMenu(menu, 0);
    if (popup) {
        // A runner, when set, replaces the popup and gets the same menu.
        if (menuRunner) {
            menuRunner(this, menuId, popup);
        } else {
            POINT point;
            GetCursorPos(&point);
            // Without TPM_RETURNCMD the choice comes as WM_COMMAND to OnCommand, so menuTab and
            // menuEntry must keep their values after this returns.
            TrackPopupMenu(popup, TPM_LEFTBUTTON, point.x, point.y, 0, handle, nullptr);
        }
    }
    DestroyMenu(menu);
}

int32_t TabbedListDialog::OnInitMenuPopup(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    HMENU menu = reinterpret_cast<HMENU>(wParam);
    // Only the tab menu is adjusted. A nonzero high word marks the window's system menu, which
    // goes to the base class.
    if (!ready || menuKind != 0 || !menu || HIWORD(lParam)) return TQWin32DialogWindow::OnInitMenuPopup(hwnd, wParam, lParam);
    const int32_t count = tabs->GetTabCount();
    // With three tabs, tab 0 cannot move left and tab 2 cannot move right. Deleting needs at least
    // two tabs, so one is left.
    EnableMenuItem(menu, static_cast<UINT>(setup.moveLeft), MF_BYCOMMAND | (menuTab <= 0 ? MF_GRAYED : MF_ENABLED));
    EnableMenuItem(menu, static_cast<UINT>(setup.moveRight),
                   MF_BYCOMMAND | (menuTab >= count - 1 ? MF_GRAYED : MF_ENABLED));
    EnableMenuItem(menu, static_cast<UINT>(setup.deleteTab), MF_BYCOMMAND | (count < 2 ? MF_GRAYED : MF_ENABLED));
    return 0;
}

int32_t TabbedListDialog::OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    const int32_t command = LOWORD(wParam);
    // Menu commands have an lParam of 0; a control sends its handle there and is left to the base
    // class.
    if (!ready || lParam != 0) return TQWin32DialogWindow::OnCommand(hwnd, wParam, lParam);
    if (command == setup.renameEntry || command == setup.deleteEntry) {
        // Copied, so the rest keeps to one entry even if the members change while a question is
        // open.
        const int32_t tab = menuTab;
        const int32_t index = menuEntry;
        menuKind = -1;
        // The entry may have gone since the menu was opened.
        if (tab < 0 || tab >= tabs->GetTabCount() || index < 0 || index >= tabs->GetEntryCount(tab)) return 0;
        const TQString name = NullTerminated(GetEntryName(tab, index));
        if (command == setup.renameEntry) {
            const TQString entered = host->AskName(this, name.GetData() ? name.GetData() : "", setup.renameEntryTitle,
                                                   setup.entryNameMinimum, setup.entryNameMaximum);
            if (entered.IsEmpty()) return 0;
            if (SetEntryName(tab, index, entered)) {
                modified = true;
                if (tab == GetShownTab()) Refresh();
            }
        } else {
            // Without a question text the entry goes at once.
            bool confirmed = true;
            if (setup.deleteEntryText) {
                const TQString text =
                    NullTerminated(FormatString(setup.deleteEntryText, name.GetData() ? name.GetData() : ""));
                confirmed = ShowMessageBox(this, true, text.GetData(), setup.deleteEntryCaption, -997, 2, nullptr,
                                           nullptr, 7) == 6;
            }
            if (confirmed) DeleteEntry(index, tab, true);
        }
        return 0;
    }
    if (command == setup.renameTab || command == setup.moveLeft || command == setup.moveRight ||
        command == setup.deleteTab || command == setup.addTab || command == setup.importTab ||
        command == setup.exportTab) {
        RunTabCommand(command);
        return 0;
    }
    return TQWin32DialogWindow::OnCommand(hwnd, wParam, lParam);
}

void TabbedListDialog::RunTabCommand(int32_t command)
{
    const int32_t tab = menuTab;
    menuKind = -1;
    if (tab < 0 || tab >= tabs->GetTabCount()) return;
    if (command == setup.renameTab) {
        const TQString name = NullTerminated(tabs->GetTabName(tab));
        const TQString entered = host->AskName(this, name.GetData() ? name.GetData() : "",
                                               "変更するタブの名前を入力してください", 1, kListTabNameLimit);
        if (!entered.IsEmpty()) RenameTab(tab, entered);
    } else if (command == setup.moveLeft) {
        if (tab > 0) SwapTabs(tab, tab - 1);
    } else if (command == setup.moveRight) {
        if (tab + 1 < tabs->GetTabCount()) SwapTabs(tab, tab + 1);
    } else if (command == setup.deleteTab) {
        // The menu greys this out too, but the command is checked again because OnCommand does not
        // ask how it came.
        if (tabs->GetTabCount() < 2) return;
        const TQString name = NullTerminated(tabs->GetTabName(tab));
        const TQString text = NullTerminated(FormatString("「%s」タブを削除しますか？", name.GetData() ? name.GetData() : ""));
        if (ShowMessageBox(this, true, text.GetData(), "タブ削除の確認", -997, 2, nullptr, nullptr, 7) != 6) return;
        // Has to be read before the deletion changes the strip.
        const bool wasShown = tab == GetShownTab();
        DeleteTab(tab);
        if (wasShown) {
            // The right neighbour moves into the gap and is shown; after the last tab it is the
            // new last one. Of four tabs, deleting 1 shows 1, and deleting 3 shows 2.
            const int32_t next = tab < tabs->GetTabCount() ? tab : tabs->GetTabCount() - 1;
            ShowTab(next);
        }
    } else if (command == setup.addTab) {
        const TQString entered =
            host->AskName(this, nullptr, "追加するタブの名前を入力してください", 1, kListTabNameLimit);
        if (entered.IsEmpty()) return;
        // The new tab goes to the right of the clicked one, not to the end.
        const int32_t at = AddTab(entered, tab + 1);
        if (at >= 0) ShowTab(at);
    } else if (command == setup.importTab) {
        ImportTab(tab + 1);
    } else if (command == setup.exportTab) {
        ExportTab(tab);
    }
}

void TabbedListDialog::ImportTab(int32_t after)
{
    char path[MAX_PATH] = {0};
    bool chosen;
    if (fileChooser) {
        chosen = fileChooser(this, false, path);
    } else {
        if (TQWin32MainWindow) TQWin32MainWindow->EnableOwned(false, nullptr);
        chosen = ShowOpenTabDialog(path, setup.fileDescription, setup.extension, handle);
        // Runs before the result is tested, so the windows are enabled again after a cancel too.
        if (TQWin32MainWindow) TQWin32MainWindow->EnableOwned(true, nullptr);
    }
    if (!chosen || !path[0]) return;
    TQWin32File* file = OpenWin32File(path, kTQFileShareRead);
    // A file that cannot be opened is reported just like one that cannot be read.
    const int32_t at = file ? ImportTabFile(file, after) : -1;
    delete file;
    if (at < 0) {
        // 3: the file could not be read; the lists are as they were.
        host->ShowFileError(3, path);
        return;
    }
    // The import fills only the tab data, so the strip gets its new tab here.
    SetTabCaption(at, tabs->GetTabName(at), true);
    modified = true;
    ShowTab(at);
}

void TabbedListDialog::ExportTab(int32_t tab)
{
    char path[MAX_PATH] = {0};
    const TQString proposed = NullTerminated(FormatString("%s.%s", NullTerminated(tabs->GetTabName(tab)).GetData(),
                                                          setup.extension));
    // The dialog starts with this name in path, and the same buffer brings back the chosen one.
    if (proposed.GetData()) proposed.CopyTo(path, sizeof(path));
    bool chosen;
    if (fileChooser) {
        chosen = fileChooser(this, true, path);
    } else {
        if (TQWin32MainWindow) TQWin32MainWindow->EnableOwned(false, nullptr);
        chosen = ShowSaveTabDialog(path, setup.fileDescription, setup.extension, handle);
        if (TQWin32MainWindow) TQWin32MainWindow->EnableOwned(true, nullptr);
    }
    if (!chosen || !path[0]) return;
    TQMemoryFile memory;
    // The whole tab is built in memory first, so a failed export never reaches the chosen file.
    bool saved = memory.Create(4096, false) && ExportTabFile(&memory, tab) && !memory.HasWriteFailed();
    saved = saved && memory.SaveToFile(path);
    if (!saved) ShowMessageBox(this, true, "タブの保存に失敗しました。", "エラー", -999, 0, nullptr, nullptr, 1);
}
