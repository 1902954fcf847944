// TabbedListDialog: what the brush list, the texture list and the named
// colour palettes share: a modeless palette window with a tab bar above a
// picture list, one tab per ListTabs tab, the tab bar's context menu (rename,
// move left and right, delete, add, import from and export to a tab file),
// the entry's context menu (rename, delete), dragging an entry to a new
// place, and the settings file, read in PostCreate and written through the
// safe save when the window goes, only when something changed.
//
// Until PostCreate has bound the list and the tab bar every operation does
// nothing and answers -1, false or null. Tab index -1 means the tab shown.
// User-interface thread only.
#pragma once

#include <stdint.h>

#include "core/text/TQString.h"
#include "palettes/ListTabs.h"
#include "palettes/PaletteSettingsFile.h"
#include "win32/TQWin32DialogItemPictureList.h"
#include "win32/TQWin32DialogWindow.h"

class PaletteHost;
class TQBitmap;
class TQFile;
class TQWin32TabBar;
class TabbedListDialog;

// The ids and texts that tell the three windows apart.
struct TabbedListSetup {
    int32_t listId;
    int32_t tabMenuId;
    int32_t entryMenuId;
    // Commands of the tab menu.
    int32_t renameTab, moveLeft, moveRight, deleteTab, addTab, importTab, exportTab;
    // Commands of the entry menu.
    int32_t renameEntry, deleteEntry;
    const char* settingsName;       // "BrushList.dat"
    const char* fileDescription;    // "ブラシタブデータ"
    const char* extension;          // "btd"
    const char* renameEntryTitle;   // "変更するブラシの名前を入力してください"
    int32_t entryNameMinimum;       // -1: none
    int32_t entryNameMaximum;
    const char* deleteEntryText;    // "「%s」ブラシを削除しますか？"; null: no question
    const char* deleteEntryCaption; // "ブラシ削除の確認"
};

// How one of the three windows is made: its dialog template and title, the
// class name of a window without an owner (a format with %d: each such
// window needs a class of its own) and its place when none is given.
struct TabbedListWindowForm {
    int32_t templateId;
    const wchar_t* title;
    const wchar_t* classFormat;  // L"TQBrushList%d"
    RECT defaultRect;            // screen
};

// One cell of a list: its tab and entry; the window draws it.
class TabbedListItem : public TQWin32PictureListItem {
public:
    TabbedListItem(TabbedListDialog* owner, int32_t tab, int32_t index) : owner(owner), tab(tab), index(index) {}
    void Draw(TQWin32DialogItemPictureList* list, TQWin32DIB32* frameBuffer, int32_t x, int32_t y,
              int32_t cellWidth, int32_t cellHeight, int32_t horizontalPosition) override;

    TabbedListDialog* owner;
    int32_t tab;
    int32_t index;
};

class TabbedListDialog : public TQWin32DialogWindow {
public:
    TabbedListDialog(HINSTANCE instance, PaletteHost* host, const TabbedListSetup& setup, ListTabsBase* tabs);
    ~TabbedListDialog() override;

    bool PostCreate(TQWin32WindowCreateInfo* info) override;
    void OnPostDestroy() override;
    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnNotify(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnInitMenuPopup(HWND hwnd, WPARAM wParam, LPARAM lParam) override;
    int32_t OnItemEvent(HWND dialog, int32_t controlId, int32_t kind, intptr_t a, intptr_t b, intptr_t c,
                        intptr_t d) override;

    bool IsReady() const { return ready; }
    // The tab the tab bar shows, -1 without tabs or window.
    int32_t GetShownTab() const;
    void ShowTab(int32_t tab);
    // A tab position, -1 resolved to the tab shown; -1 when none.
    int32_t ResolveTab(int32_t tab) const;

    // ---- tabs ------------------------------------------------------------------
    // A tab caption and an empty tab at position (-1: the end); the
    // position or -1. The first tab re-lays the window out.
    int32_t AddTab(const TQString& name, int32_t position);
    void DeleteTab(int32_t position);
    bool RenameTab(int32_t position, const TQString& name);
    // The moved tab stays shown when one of the two was.
    bool SwapTabs(int32_t a, int32_t b);
    // One item per entry of the tab shown, its chosen entry scrolled into
    // view, redrawn.
    void Refresh();

    // ---- entries of the tab shown (and of any tab) ---------------------------
    // Appends an item for an entry just appended to tab (when shown).
    void OnEntryAppended(int32_t tab, int32_t index);
    void DeleteEntry(int32_t index, int32_t tab, bool refresh);
    void MoveEntry(int32_t target, int32_t source);

    // The settings file through the safe save; true when nothing was to
    // be written.
    bool WriteSettings();
    // Marks the lists changed (written when the window goes).
    void SetModified() { modified = true; }
    // The settings file's reader and writer (the bodies below).
    bool ReadSettingsThrough(TQFile* file);
    bool WriteSettingsThrough(TQFile* file);

    // ---- seams ---------------------------------------------------------------
    // Shows a context menu; null: TrackPopupMenu at the cursor.
    typedef void (*MenuRunner)(TabbedListDialog* window, int32_t menuId, HMENU popup);
    // Asks for a tab file to read (save false) or write into path (260
    // bytes, a proposed name in it); null: the tab file dialogs.
    typedef bool (*FileChooser)(TabbedListDialog* window, bool save, char* path);
    MenuRunner menuRunner;
    FileChooser fileChooser;

    // ---- drawing ---------------------------------------------------------------
    virtual void DrawEntry(TQWin32DIB32* frameBuffer, int32_t tab, int32_t index, bool selected, int32_t x,
                           int32_t y, int32_t cellWidth, int32_t cellHeight) = 0;

    PaletteHost* host;
    TabbedListSetup setup;
    ListTabsBase* tabs;
    TQWin32TabBar* tabBar;
    TQWin32DialogItemPictureList* list;
    HFONT nameFont;
    PaletteSettingsFile settingsFile;
    bool modified;
    bool ready;
    // The open context menu: -1 none, 0 tab menu, 1 entry menu; its tab and
    // entry.
    int32_t menuKind;
    int32_t menuTab;
    int32_t menuEntry;

protected:
    // The whole settings file into the lists (tabs read stay on failure).
    virtual bool ReadSettingsBody(TQFile* file) = 0;
    virtual bool WriteSettingsBody(TQFile* file) = 0;
    // The first-start tabs.
    virtual void AddDefaultTabs() = 0;
    // A tab file read whole into a new tab at position: its position or -1.
    virtual int32_t ImportTabFile(TQFile* file, int32_t position) = 0;
    virtual bool ExportTabFile(TQFile* file, int32_t tab) = 0;
    virtual TabbedListItem* MakeItem(int32_t tab, int32_t index);
    // A click on an entry of the tab shown.
    virtual void OnEntryChosen(int32_t tab, int32_t index) = 0;
    virtual TQString GetEntryName(int32_t tab, int32_t index) = 0;
    virtual bool SetEntryName(int32_t tab, int32_t index, const TQString& name) = 0;
    // Another item event of the list (hover, say); 1 when handled.
    virtual int32_t OnOtherListEvent(int32_t /*kind*/, int32_t /*index*/) { return 1; }
    // After a tab was deleted.
    virtual void AfterTabDeleted() {}
    // The item list's selected-index dragging source.
    int32_t FirstSelected() const;
    // Builds the window from the form with the items (a null item among
    // them: all are freed, false): caption and sizing frame, tool-window
    // style, owned by owner (serial numbers the classes of windows without
    // one), at rect (screen; left 1 and right -1, or an empty rect: the
    // form's place), shown without activation when visible.
    bool CreateListWindow(const TabbedListWindowForm& form, int32_t& serial, TQWin32DialogItem* const* items,
                          int32_t count, TQWin32Window* owner, const RECT& rect, bool visible);

    void ShowContextMenu(int32_t menuId);
    void SetTabCaption(int32_t position, const TQString& name, bool insert);
    void RunTabCommand(int32_t command);
    void ImportTab(int32_t after);
    void ExportTab(int32_t tab);
};

// A tabbed list window over its own lists, data (a ListTabs with the list
// file's ReadListFile and WriteListFile and the tab file's ImportTabFile
// and ExportTabFile): the settings file is data's list file.
template <class Data>
class TabbedDataListDialog : public TabbedListDialog {
public:
    // Appends a copy of entry to tab (-1 the tab shown) and its item; the
    // index or -1.
    int32_t AppendListEntry(const typename Data::Entry& entry, int32_t tab)
    {
        tab = ResolveTab(tab);
        if (!ready || tab < 0) return -1;
        const int32_t index = data.AppendEntry(tab, entry);
        if (index >= 0) OnEntryAppended(tab, index);
        return index;
    }
    // An entry (index -1: the tab's chosen one), or null.
    typename Data::Entry* GetListEntry(int32_t index, int32_t tab)
    {
        tab = ResolveTab(tab);
        return ready && tab >= 0 ? data.GetEntry(tab, index) : nullptr;
    }

    Data data;

protected:
    TabbedDataListDialog(HINSTANCE instance, PaletteHost* host, const TabbedListSetup& setup)
        : TabbedListDialog(instance, host, setup, &data)
    {
    }
    bool ReadSettingsBody(TQFile* file) override { return data.ReadListFile(file); }
    bool WriteSettingsBody(TQFile* file) override { return data.WriteListFile(file); }
    int32_t ImportTabFile(TQFile* file, int32_t position) override { return data.ImportTabFile(file, position); }
    bool ExportTabFile(TQFile* file, int32_t tab) override { return data.ExportTabFile(file, tab); }
};

// Draws a preview cell of the brush and texture lists: the preview at (x + 4,
// y + 4) clipped to 50 x 50, its outline, the name centred below.
void DrawPreviewCell(TQWin32DIB32* frameBuffer, HFONT font, TQBitmap* preview, const TQString& name, bool selected,
                     int32_t x, int32_t y, int32_t cellWidth);
