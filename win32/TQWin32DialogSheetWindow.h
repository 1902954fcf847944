// The dialog sheet window: a dialog window holding several dialog pages
// (TQWin32DialogSheet) of which one is visible at a time; the base of the
// tool-option bar, which shows one page per tool mode.
//
// The window makes no dialog of its own and is not in the modeless-dialog
// list: each page is a plain dialog handle of the main window
// (AddDialogHandle), so that keyboard navigation works inside it. Commands,
// notifications and owner drawing reach the items of the current page only
// (the dialog procedure dispatches through GetItems).
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"
#include "win32/TQWin32DialogWindow.h"

// One page: a template, its dialog and its items.
class TQWin32DialogSheet {
public:
    // Takes the non-null pointers of items[0 .. count - 1].
    TQWin32DialogSheet(int32_t resourceId, int32_t count, TQWin32DialogItem* const* items);

    // ---- virtual operations, in slot order --------------------------------

    // Deletes the items it still holds.
    virtual ~TQWin32DialogSheet();
    // Makes the page in the window's frame and binds its items; false, with
    // a log line, when the page or an item fails.
    virtual bool OnCreate(TQWin32DialogWindow* window);
    // Unbinds and deletes the items; the page leaves the dialog-handle list.
    virtual void Destroy();
    // The page to x, y with the size; the items follow their layout rules
    // against the page's base size.
    virtual void Move(int32_t x, int32_t y, int32_t width, int32_t height);
    // The first item that takes the id, or null.
    virtual TQWin32DialogItem* FindItem(int32_t id);

    int32_t resourceId;  // also the sheet's identifier
    HWND pageHandle;
    TQArray<TQWin32DialogItem*> items;
    int32_t baseWidth;
    int32_t baseHeight;
};

class TQWin32DialogSheetWindowCreateInfo : public TQWin32DialogWindowCreateInfo {
public:
    // Takes the non-null pointers of sheets[0 .. count - 1]; not modal.
    TQWin32DialogSheetWindowCreateInfo(int32_t count, TQWin32DialogSheet* const* sheets);
    // Deletes the sheets no window took.
    ~TQWin32DialogSheetWindowCreateInfo() override;

    TQArray<TQWin32DialogSheet*> sheets;
};

class TQWin32DialogSheetWindow : public TQWin32DialogWindow {
public:
    explicit TQWin32DialogSheetWindow(HINSTANCE instance);
    // A frame still there is destroyed first; sheets still held go.
    ~TQWin32DialogSheetWindow() override;

    // The sheets made and bound, the frame sized to the largest page, the
    // first sheet shown and focused. No sheet at all fails.
    bool PostCreate(TQWin32WindowCreateInfo* info) override;
    void OnPostDestroy() override;
    // The current page, or null.
    HWND GetDialogHandle() override;
    // The current sheet's items, or the window's own when there is none.
    TQArray<TQWin32DialogItem*>* GetItems() override;
    // Every sheet to the layout area (frame less docked bars).
    void LayoutItems() override;

    // ---- virtual operations appended, in slot order ----------------------

    // GetSheet, then its FindItem; null when either is missing.
    virtual TQWin32DialogItem* GetSheetItem(int32_t sheetId, int32_t itemId);
    // A negative id: the current sheet (null for none); otherwise the first
    // sheet with that resource id, or null.
    virtual TQWin32DialogSheet* GetSheet(int32_t sheetId);
    // Shows that sheet's page, hides every other and makes it current; with
    // focus the page takes the keyboard focus. Null when there is no such
    // sheet or it has no page.
    virtual TQWin32DialogSheet* ShowSheet(int32_t sheetId, bool focus);

    int32_t currentSheet;
    TQArray<TQWin32DialogSheet*> sheets;

private:
    void ReleaseSheets();
};
