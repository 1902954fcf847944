// The dialog sheet window and its pages.
#include "win32/TQWin32DialogSheetWindow.h"

#include "core/TQLog.h"
#include "win32/TQWin32Window_p.h"

// ---------------------------------------------------------------------------
// Sheet
// ---------------------------------------------------------------------------

TQWin32DialogSheet::TQWin32DialogSheet(int32_t id, int32_t count, TQWin32DialogItem* const* itemList)
    : resourceId(id), pageHandle(nullptr), baseWidth(0), baseHeight(0)
{
    // Null slots are dropped here. The pointers kept belong to the sheet from now on: both Destroy
    // and the destructor delete them.
    if (itemList) {
        for (int32_t i = 0; i < count; ++i) {
            if (itemList[i]) items.Add(itemList[i]);
        }
    }
}

TQWin32DialogSheet::~TQWin32DialogSheet()
{
    for (int32_t i = 0; i < items.GetCount(); ++i) {
        if (!items[i]) continue;
        items[i]->RestoreWindowProc();
        delete items[i];
    }
    items.Clear();
}

bool TQWin32DialogSheet::OnCreate(TQWin32DialogWindow* window)
{
    if (!window || !window->handle) return false;
    // The window's frame must be the parent, because TQWin32DialogProcedure finds the window
    // object through GetParent. Messages sent during this call arrive while pageHandle is still
    // null.
    pageHandle = CreateDialogParamA(window->instance, MAKEINTRESOURCEA(resourceId), window->handle,
                                    TQWin32DialogProcedure, 0);
    if (!pageHandle) {
        WriteLog("[TQWin32DialogSheet::OnCreate]ダイアログの作成に失敗した。リソースID=%d\n",
                 static_cast<int>(resourceId));
        return false;
    }
    AddDialogHandle(pageHandle);
    for (int32_t i = 0; i < items.GetCount(); ++i) {
        // Stops at the first item that fails. The items bound so far stay in the list and are
        // unbound when the window releases its sheets.
        if (items[i] && !items[i]->OnInitDialog(window, pageHandle, nullptr)) return false;
    }
    RECT client;
    GetClientRect(pageHandle, &client);
    // Measured before any Move, so this is the size the template gives. Move later hands it to the
    // items as the reference for their layout.
    baseWidth = client.right - client.left;
    baseHeight = client.bottom - client.top;
    return true;
}

void TQWin32DialogSheet::Destroy()
{
    for (int32_t i = 0; i < items.GetCount(); ++i) {
        if (!items[i]) continue;
        items[i]->RestoreWindowProc();
        delete items[i];
    }
    // With the list empty, the destructor that runs after Destroy finds no item to delete a second
    // time.
    items.Clear();
    if (pageHandle) RemoveDialogHandle(pageHandle);
}

void TQWin32DialogSheet::Move(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!pageHandle) return;
    MoveWindow(pageHandle, x, y, width, height, TRUE);
    for (int32_t i = 0; i < items.GetCount(); ++i) {
        // The items get the new page size together with the base size, not a step from the last
        // size, so repeated moves add up no rounding error here.
        if (items[i]) items[i]->Reposition(width, height, baseWidth, baseHeight, nullptr, false);
    }
}

TQWin32DialogItem* TQWin32DialogSheet::FindItem(int32_t id)
{
    for (int32_t i = 0; i < items.GetCount(); ++i) {
        if (items[i] && items[i]->IsId(id)) return items[i];
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Create info
// ---------------------------------------------------------------------------

TQWin32DialogSheetWindowCreateInfo::TQWin32DialogSheetWindowCreateInfo(int32_t count,
                                                                       TQWin32DialogSheet* const* sheetList)
    : TQWin32DialogWindowCreateInfo(0, false, 0, nullptr)
{
    if (sheetList) {
        for (int32_t i = 0; i < count; ++i) {
            if (sheetList[i]) sheets.Add(sheetList[i]);
        }
    }
}

TQWin32DialogSheetWindowCreateInfo::~TQWin32DialogSheetWindowCreateInfo()
{
    // PostCreate sets a slot to null when it takes the sheet, and deleting null does nothing, so
    // only sheets left behind are deleted.
    for (int32_t i = 0; i < sheets.GetCount(); ++i) delete sheets[i];
    sheets.Clear();
}

// ---------------------------------------------------------------------------
// Sheet window
// ---------------------------------------------------------------------------

TQWin32DialogSheetWindow::TQWin32DialogSheetWindow(HINSTANCE instanceHandle)
    : TQWin32DialogWindow(instanceHandle), currentSheet(-1)
{
}

TQWin32DialogSheetWindow::~TQWin32DialogSheetWindow()
{
    // Done here and not left to the base destructor, because by then virtual calls would no longer
    // reach this class's OnPostDestroy. The last test makes sure that the handle still maps to
    // this object.
    if (handle && IsWindow(handle) && FromHandle(handle) == this) {
        // Keeps OnDestroy from posting a WM_QUIT for a window that goes with its object.
        cameUp = false;
        DestroyWindow(handle);
        tqwin32window::FlushReleasedClasses();
    }
    ReleaseSheets();
}

void TQWin32DialogSheetWindow::ReleaseSheets()
{
    for (int32_t i = 0; i < sheets.GetCount(); ++i) {
        if (!sheets[i]) continue;
        // Destroy has to come before delete: it also takes the page off the dialog-handle list,
        // which the sheet's destructor does not do.
        sheets[i]->Destroy();
        delete sheets[i];
    }
    sheets.Clear();
    // From here GetSheet(-1) gives null and GetItems falls back to the window's own list. A second
    // call of ReleaseSheets finds nothing to do.
    currentSheet = -1;
}

bool TQWin32DialogSheetWindow::PostCreate(TQWin32WindowCreateInfo* info)
{
    TQWin32DialogSheetWindowCreateInfo* sheetInfo = dynamic_cast<TQWin32DialogSheetWindowCreateInfo*>(info);
    if (!sheetInfo) {
        WriteLog("[TQWin32DialogSheetWindow::PostCreate]ウィンドウ生成情報が指定されていません。\n");
        return false;
    }
    // Goes past TQWin32DialogWindow::PostCreate on purpose: that one would create a single dialog
    // from resourceId, which is 0 for a sheet window.
    TQWin32StandardWindow::PostCreate(info);

    baseWidth = 0;
    baseHeight = 0;
    for (int32_t i = 0; i < sheetInfo->sheets.GetCount(); ++i) {
        TQWin32DialogSheet* sheet = sheetInfo->sheets[i];
        if (!sheet) continue;
        // The sheet changes owner before OnCreate can fail. If the second of three sheets fails,
        // the window holds the first two and the info still deletes the third.
        sheetInfo->sheets[i] = nullptr;
        sheets.Add(sheet);
        if (!sheet->OnCreate(this)) return false;
        // Width and height grow separately: pages of 200x150 and 180x220 give a base size of
        // 200x220.
        if (sheet->baseWidth > baseWidth) baseWidth = sheet->baseWidth;
        if (sheet->baseHeight > baseHeight) baseHeight = sheet->baseHeight;
    }
    if (sheets.GetCount() == 0) {
        WriteLog("[TQWin32DialogSheetWindow::PostCreate]シートが1枚もない。\n");
        return false;
    }
    // An index into sheets, not a resource id. It must be set before ShowSheet(-1) below, which
    // would otherwise find no sheet.
    currentSheet = 0;
    resizable = sheetInfo->resizable;
    if (!resizable) {
        RECT frameWindow;
        RECT frameClient;
        GetWindowRect(handle, &frameWindow);
        GetClientRect(handle, &frameClient);
        // Borders and caption are the window size less the client size. A 216x239 window with a
        // 200x200 client has 16x39 of them, so a 200x220 base needs a 216x259 window.
        const int32_t width = (frameWindow.right - frameWindow.left) - (frameClient.right - frameClient.left) + baseWidth;
        const int32_t height =
            (frameWindow.bottom - frameWindow.top) - (frameClient.bottom - frameClient.top) + baseHeight;
        SetWindowPos(handle, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Smaller pages are stretched to the common size too, so that each fills the client area
        // when shown.
        for (int32_t i = 0; i < sheets.GetCount(); ++i) sheets[i]->Move(0, 0, baseWidth, baseHeight);
    }
    // Comes after the sizing, because the placement is worked out from the frame's current size.
    ApplyPlacement(sheetInfo);
    UpdateGeometry();
    if (resizable) LayoutItems();
    ShowSheet(-1, true);
    cameUp = true;
    return true;
}

void TQWin32DialogSheetWindow::OnPostDestroy()
{
    // The pages' items are unbound and deleted before the standard window's own cleanup.
    ReleaseSheets();
    TQWin32StandardWindow::OnPostDestroy();
}

HWND TQWin32DialogSheetWindow::GetDialogHandle()
{
    TQWin32DialogSheet* sheet = GetSheet(-1);
    return sheet ? sheet->pageHandle : nullptr;
}

TQArray<TQWin32DialogItem*>* TQWin32DialogSheetWindow::GetItems()
{
    TQWin32DialogSheet* sheet = GetSheet(-1);
    // The base class looks up, enables and dispatches through this list, so FindItem does not see
    // items on hidden pages; GetSheetItem does.
    return sheet ? &sheet->items : &items;
}

void TQWin32DialogSheetWindow::LayoutItems()
{
    if (!handle || sheets.GetCount() == 0) return;
    int32_t width;
    int32_t height;
    if (!ComputeLayoutArea(&width, &height)) return;
    // Hidden pages are moved as well, so ShowSheet can switch without a new layout. Unlike the
    // base version, this one does not test resizable.
    for (int32_t i = 0; i < sheets.GetCount(); ++i) {
        if (sheets[i]) sheets[i]->Move(layoutRect.left, layoutRect.top, width, height);
    }
}

TQWin32DialogSheet* TQWin32DialogSheetWindow::GetSheet(int32_t sheetId)
{
    // Two kinds of number meet here: sheetId is compared with resource ids, while currentSheet is
    // a position in the array.
    if (sheetId < 0) {
        if (currentSheet < 0 || currentSheet >= sheets.GetCount()) return nullptr;
        return sheets[currentSheet];
    }
    for (int32_t i = 0; i < sheets.GetCount(); ++i) {
        if (sheets[i] && sheets[i]->resourceId == sheetId) return sheets[i];
    }
    return nullptr;
}

TQWin32DialogItem* TQWin32DialogSheetWindow::GetSheetItem(int32_t sheetId, int32_t itemId)
{
    TQWin32DialogSheet* sheet = GetSheet(sheetId);
    return sheet ? sheet->FindItem(itemId) : nullptr;
}

TQWin32DialogSheet* TQWin32DialogSheetWindow::ShowSheet(int32_t sheetId, bool focus)
{
    TQWin32DialogSheet* sheet = GetSheet(sheetId);
    // Leaves before anything changes, so after a failed call the earlier page is still visible and
    // current.
    if (!sheet || !sheet->pageHandle) return nullptr;
    // The new page is shown before the others are hidden, so a switch does not leave the frame
    // empty in between.
    ShowWindow(sheet->pageHandle, SW_SHOW);
    for (int32_t i = 0; i < sheets.GetCount(); ++i) {
        if (sheets[i] == sheet) {
            currentSheet = i;
        } else if (sheets[i] && sheets[i]->pageHandle) {
            ShowWindow(sheets[i]->pageHandle, SW_HIDE);
        }
    }
    if (focus) SetFocus(sheet->pageHandle);
    return sheet;
}
