// The dialog window: creation, the dialog procedure, item routing, layout
// and the modal run.
#include "win32/TQWin32DialogWindow.h"

#include "win32/TQWin32Monitors.h"

#include <commctrl.h>

#include "core/TQLog.h"
#include "win32/TQWin32DialogColors.h"
#include "win32/TQWin32Window_p.h"

// ---------------------------------------------------------------------------
// Create info
// ---------------------------------------------------------------------------

TQWin32DialogWindowCreateInfo::TQWin32DialogWindowCreateInfo(int32_t id, bool isModal, int32_t count,
                                                             TQWin32DialogItem* const* itemList)
    : resourceId(id),
      modal(isModal),
      resizable(false),
      focusFirstTabStop(isModal),
      placement(-1),
      anchor(nullptr)
{
    // Ownership passes to the info, null slots left out. PostCreate later moves the items on to
    // the window one at a time.
    if (itemList) {
        for (int32_t i = 0; i < count; ++i) {
            if (itemList[i]) items.Add(itemList[i]);
        }
    }
    // The default frame is a captioned popup without a sizing border. PreCreate here only clears
    // style bits, so setting resizable does not by itself add WS_THICKFRAME.
    style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    exStyle = WS_EX_DLGMODALFRAME;
}

TQWin32DialogWindowCreateInfo::~TQWin32DialogWindowCreateInfo()
{
    // Slots whose item went to a window are null by now, so this deletes just the items that were
    // never taken.
    for (int32_t i = 0; i < items.GetCount(); ++i) delete items[i];
    items.Clear();
}

// ---------------------------------------------------------------------------
// Placement
// ---------------------------------------------------------------------------

bool ComputeDialogPlacement(int32_t placement, POINT origin, int32_t anchorWidth, int32_t anchorHeight,
                            int32_t frameWidth, int32_t frameHeight, POINT* position)
{
    // Any value outside 0 to 8, such as the create info's default of -1, means no placement, and
    // position is left untouched.
    if (placement < 0 || placement > 8 || !position) return false;
    const int32_t freeWidth = anchorWidth - frameWidth;
    const int32_t freeHeight = anchorHeight - frameHeight;
    // The nine placements form a 3x3 grid, counted row by row from the top left. Placement 5 is
    // column 2, row 1: for an 800x600 anchor at (100, 50) and a 300x200 frame, the free space is
    // 500x400, which gives x = 100 + 500 = 600 and y = 50 + 200 = 250.
    const int32_t column = placement % 3;
    const int32_t row = placement / 3;
    // A frame wider than its anchor makes freeWidth negative, so centring lets it stick out on
    // both sides. ApplyPlacement brings it back to the work area afterwards.
    position->x = origin.x + (column == 1 ? freeWidth / 2 : column == 2 ? freeWidth : 0);
    position->y = origin.y + (row == 1 ? freeHeight / 2 : row == 2 ? freeHeight : 0);
    return true;
}

// ---------------------------------------------------------------------------
// The common dialog procedure
// ---------------------------------------------------------------------------

INT_PTR CALLBACK TQWin32DialogProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The dialog stores no pointer to its window object; it is looked up through the parent frame
    // for each message. A dialog that uses this procedure must therefore be a direct child of the
    // frame.
    TQWin32DialogWindow* window = dynamic_cast<TQWin32DialogWindow*>(TQWin32Window::FromHandle(GetParent(hwnd)));
    if (!window) return TRUE;
    const INT_PTR result = window->DialogProc(hwnd, message, wParam, lParam);
    // A handler that destroyed the dialog (an item event that closed it)
    // leaves nothing for the dialog manager's default handling to work on.
    if (!IsWindow(hwnd)) return TRUE;
    return result;
}

// What the message loop asks of the windows in its modeless-dialog list.
HWND GetModelessDialogHandle(TQWin32Window* window)
{
    TQWin32DialogWindow* dialog = dynamic_cast<TQWin32DialogWindow*>(window);
    // GetDialogHandle is virtual, so for a sheet window the loop gets the page that is current at
    // that moment.
    return dialog ? dialog->GetDialogHandle() : nullptr;
}

bool ModelessDialogWantsKeys(TQWin32Window* window, int32_t keyCode)
{
    TQWin32DialogWindow* dialog = dynamic_cast<TQWin32DialogWindow*>(window);
    return dialog && dialog->WantsDialogKeys(keyCode);
}

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

TQWin32DialogWindow::TQWin32DialogWindow(HINSTANCE instanceHandle)
    : TQWin32StandardWindow(instanceHandle),
      dialogHandle(nullptr),
      resizable(false),
      focusFirstTabStop(false),
      baseWidth(0),
      baseHeight(0),
      modal(false),
      parentDisabled(false),
      modalResult(0),
      relayoutRunning(false),
      cameUp(false)
{
}

TQWin32DialogWindow::~TQWin32DialogWindow()
{
    if (handle && IsWindow(handle) && FromHandle(handle) == this) {
        // Only the base parts run now: the window goes quietly, without a
        // modal result for a loop that no longer waits for it.
        cameUp = false;
        DestroyWindow(handle);
        tqwin32window::FlushReleasedClasses();
    }
    // Does the work when the frame was never made or is already gone. After a normal destruction
    // OnPostDestroy has emptied the list and nothing is left to do.
    ReleaseItems();
}

void TQWin32DialogWindow::ReleaseItems()
{
    // An item whose event destroyed the dialog is still to be returned to:
    // ReleaseDialogItem keeps it until its dispatch ends.
    for (int32_t i = 0; i < items.GetCount(); ++i) ReleaseDialogItem(items[i]);
    // The list forgets the items at once, so no lookup can find one that is only being kept until
    // its dispatch ends.
    items.Clear();
}

// ---------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------

bool TQWin32DialogWindow::PreCreate(TQWin32WindowCreateInfo* info)
{
    if (!info) {
        WriteLog("[TQWin32DialogWindow::PreCreate]ウィンドウ生成情報が指定されていません。\n");
        return false;
    }
    // A create info of another type is accepted here and treated as not resizable; PostCreate is
    // what rejects it.
    TQWin32DialogWindowCreateInfo* dialogInfo = dynamic_cast<TQWin32DialogWindowCreateInfo*>(info);
    // The maximize box goes even for a resizable dialog; only the sizing border depends on the
    // flag.
    info->style &= ~static_cast<uint32_t>(WS_MAXIMIZEBOX);
    const bool isResizable = dialogInfo && dialogInfo->resizable;
    if (!isResizable) info->style &= ~static_cast<uint32_t>(WS_THICKFRAME);
    resizable = isResizable;
    focusFirstTabStop = dialogInfo && dialogInfo->focusFirstTabStop;
    info->background = nullptr;

    FillDialogColorTableOnce();
    // The templates use the up-down, trackbar and progress classes.
    static bool controlsRegistered = false;
    // The flag is set only on success, so a failed registration is tried again with the next
    // dialog. It has to happen before PostCreate, since a dialog cannot be created from a template
    // naming an unregistered control class.
    if (!controlsRegistered) {
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
        controlsRegistered = InitCommonControlsEx(&controls) != FALSE;
    }
    return TQWin32StandardWindow::PreCreate(info);
}

bool TQWin32DialogWindow::PostCreate(TQWin32WindowCreateInfo* info)
{
    TQWin32DialogWindowCreateInfo* dialogInfo = dynamic_cast<TQWin32DialogWindowCreateInfo*>(info);
    if (!dialogInfo) {
        WriteLog("[TQWin32DialogWindow::PostCreate]ウィンドウ生成情報が指定されていません。\n");
        return false;
    }
    // Owned-window registration of a floating window.
    TQWin32StandardWindow::PostCreate(info);

    // WM_INITDIALOG arrives inside this call, when dialogHandle is still null and the items have
    // not been taken over. That is why the items are bound by the loop below and not from
    // OnDialogInit.
    dialogHandle = CreateDialogParamA(instance, MAKEINTRESOURCEA(dialogInfo->resourceId), handle,
                                      TQWin32DialogProcedure, 0);
    if (!dialogHandle) {
        WriteLog("[TQWin32DialogWindow::PostCreate]ダイアログの作成に失敗した。リソースID=%d\n",
                 static_cast<int>(dialogInfo->resourceId));
        return false;
    }
    // Puts the dialog on the list the message loop consults for dialog keys. OnPostDestroy takes
    // it off again.
    if (TQWin32MainWindow) TQWin32MainWindow->modelessDialogs.AddUnique(this);

    // One by one, so that a failure leaves the items taken with the window
    // and the rest with the info.
    for (int32_t i = 0; i < dialogInfo->items.GetCount(); ++i) {
        TQWin32DialogItem* item = dialogInfo->items[i];
        if (!item) continue;
        // Emptied before the item is added, so that the info's destructor and the window never
        // both delete it.
        dialogInfo->items[i] = nullptr;
        items.Add(item);
        if (!item->OnInitDialog(this, dialogHandle, nullptr)) return false;
    }
    // A separate pass, so each OnDialogReady runs when all items have been through OnInitDialog
    // and can rely on one another.
    for (int32_t i = 0; i < items.GetCount(); ++i) {
        if (items[i] && !items[i]->OnDialogReady()) return false;
    }

    RECT dialogClient;
    GetClientRect(dialogHandle, &dialogClient);
    // The size the template gives, read before the frame or the dialog is resized. It serves as
    // the smallest size of a resizable dialog and as the reference for each Reposition.
    baseWidth = dialogClient.right - dialogClient.left;
    baseHeight = dialogClient.bottom - dialogClient.top;

    if (resizable) {
        SetSizeLimits(baseWidth, baseHeight, -1, -1, 0, 0);
    } else {
        // Frame size so that its client area is exactly the dialog: the
        // caption and border sizes are the frame's own.
        RECT frameWindow;
        RECT frameClient;
        RECT dialogWindow;
        GetWindowRect(handle, &frameWindow);
        GetClientRect(handle, &frameClient);
        GetWindowRect(dialogHandle, &dialogWindow);
        // Window less client is the border share, to which the dialog's size is added. A 216x239
        // window with a 200x200 client and a 300x180 dialog becomes 316x219.
        const int32_t width = (frameWindow.right - frameWindow.left) + (dialogWindow.right - dialogWindow.left) -
                              (frameClient.right - frameClient.left);
        const int32_t height = (frameWindow.bottom - frameWindow.top) + (dialogWindow.bottom - dialogWindow.top) -
                               (frameClient.bottom - frameClient.top);
        SetWindowPos(handle, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Needs the final frame size, so it must stay after the SetWindowPos above.
    ApplyPlacement(dialogInfo);
    UpdateGeometry();
    // The dialog takes the frame's area at once, not only at the first
    // size change.
    if (resizable) LayoutItems();

    modal = dialogInfo->modal;
    // The owner is disabled only if it was enabled. When another modal dialog has already disabled
    // it, parentDisabled stays false and closing this dialog does not enable it too early.
    if (modal && parent && parent->handle && IsWindowEnabled(parent->handle)) {
        parentDisabled = true;
        parent->Enable(false, this);
    }
    // Set only when everything has succeeded. The failure returns above leave it false, and
    // OnDestroy then posts no WM_QUIT for a dialog that never came up.
    cameUp = true;
    return true;
}

void TQWin32DialogWindow::ApplyPlacement(TQWin32DialogWindowCreateInfo* info)
{
    if (!info || info->placement < 0 || info->placement > 8) return;
    HWND anchor = info->anchor;
    // The anchor is the info's own, else the parent object's window, else the raw parent handle,
    // and at last the desktop.
    if (!anchor) anchor = parent ? parent->handle : info->parentHandle;
    if (!anchor) anchor = GetDesktopWindow();
    POINT origin = {0, 0};
    // Turns the anchor's client corner into screen coordinates, which is what the popup frame and
    // the work area are measured in.
    ClientToScreen(anchor, &origin);
    RECT anchorClient;
    GetClientRect(anchor, &anchorClient);
    RECT frame;
    // The whole frame with caption and borders is placed, while the anchor counts with its client
    // area only.
    GetWindowRect(handle, &frame);
    POINT position;
    if (!ComputeDialogPlacement(info->placement, origin, anchorClient.right - anchorClient.left,
                                anchorClient.bottom - anchorClient.top, frame.right - frame.left,
                                frame.bottom - frame.top, &position)) {
        return;
    }
    // An anchor near the screen's edge (a tool window at the right) must
    // not push the dialog off the screen: it stays in the work area.
    RECT placed = {position.x, position.y, position.x + (frame.right - frame.left),
                   position.y + (frame.bottom - frame.top)};
    RECT work;
    // Without a work area the computed position is used as it is.
    if (GetWorkAreaNear(placed, &work)) FitRectToArea(&placed, work);
    // Only the corner of placed is used. With SWP_NOSIZE the frame keeps its size, whatever the
    // fitting did to the rectangle.
    SetWindowPos(handle, nullptr, placed.left, placed.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TQWin32DialogWindow::QueryDestroy()
{
    // The owner is enabled while the dialog still exists. If it were still disabled when the
    // dialog goes, Windows could not activate it and might bring another program to the front.
    // Clearing the flag first keeps OnPostDestroy from enabling it a second time.
    if (parentDisabled) {
        parentDisabled = false;
        if (parent) parent->Enable(true, this);
    }
    return true;
}

void TQWin32DialogWindow::OnPostDestroy()
{
    // A dialog destroyed without Destroy (Close(true), DestroyWindow) still
    // owes its owner the enabling.
    if (parentDisabled) {
        parentDisabled = false;
        if (parent) parent->Enable(true, this);
    }
    // Items go first, then the entry in the main window's list, then the handle; the standard
    // window's cleanup comes last.
    ReleaseItems();
    if (TQWin32MainWindow) TQWin32MainWindow->modelessDialogs.RemoveValue(this);
    dialogHandle = nullptr;
    TQWin32StandardWindow::OnPostDestroy();
}

int32_t TQWin32DialogWindow::OnDestroy(HWND, WPARAM, LPARAM)
{
    // Read before OnPostDestroy, so the decision below does not depend on what the cleanup does to
    // parent.
    const bool topLevel = parent == nullptr;
    OnPostDestroy();
    // False after a failed creation and when the destructor or RunModal takes the window down:
    // cleanup still ran above, but no loop is told to quit.
    if (!cameUp) return 0;
    cameUp = false;
    if (modal) {
        // This is how the result travels: the quit code ends the loop in RunModal, which returns
        // it to the caller.
        PostQuitMessage(modalResult);
    } else if (topLevel) {
        // A modeless dialog without a parent ends the message loop when it closes. One with a
        // parent posts nothing.
        PostQuitMessage(0);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// The modal run
// ---------------------------------------------------------------------------

int32_t TQWin32DialogWindow::RunModal(TQWin32DialogWindowCreateInfo* info)
{
    // A create info that is not modal is refused because OnDestroy would not post modalResult, so
    // the loop below could not return the result.
    if (!info || !info->modal) {
        WriteLog("[TQWin32DialogWindow::RunModal]モーダルダイアログの生成情報が指定されていません。\n");
        return TQ_DIALOG_RESULT_FAILED;
    }
    if (!CreateAndShow(info)) {
        // The loop would wait for a WM_QUIT that this dialog never posts.
        WriteLog("[TQWin32DialogWindow::RunModal]ダイアログを表示できません。リソースID=%d\n",
                 static_cast<int>(info->resourceId));
        // Creation may have failed halfway, with the frame already there. It is removed quietly,
        // as in the destructor.
        if (handle && IsWindow(handle) && FromHandle(handle) == this) {
            cameUp = false;
            DestroyWindow(handle);
            tqwin32window::FlushReleasedClasses();
        }
        return TQ_DIALOG_RESULT_FAILED;
    }
    // The main window's loop is used when there is one, since PostCreate registered the dialog in
    // that window's list.
    TQWin32Window* loop = TQWin32MainWindow ? TQWin32MainWindow : this;
    // Without a main window the dialog's own loop gives it its dialog keys.
    const bool ownList = loop == this;
    if (ownList) modelessDialogs.AddUnique(this);
    // Blocks until a WM_QUIT arrives. Normally that is the one OnDestroy posted, and the frame is
    // gone by the time this returns.
    const int32_t code = loop->RunMessageLoop(true);
    // Needed because OnPostDestroy removes the dialog only from the main window's list, not from
    // its own.
    if (ownList) modelessDialogs.RemoveValue(this);
    if (handle && IsWindow(handle) && FromHandle(handle) == this) {
        // Not the dialog's own WM_QUIT: the program is ending. The dialog
        // goes without a result and the outer loop gets the quit too.
        cameUp = false;
        DestroyWindow(handle);
        tqwin32window::FlushReleasedClasses();
        // The inner loop has used up the program's WM_QUIT, so it is posted again with the same
        // code for the outer loop.
        PostQuitMessage(code);
        return 0;
    }
    return code;
}

// ---------------------------------------------------------------------------
// Items
// ---------------------------------------------------------------------------

bool TQWin32DialogWindow::IsModal()
{
    return modal;
}

HWND TQWin32DialogWindow::GetDialogHandle()
{
    return dialogHandle;
}

void TQWin32DialogWindow::EnableItems(bool on)
{
    // Goes through GetItems, so in a sheet window only the current page's items change.
    TQArray<TQWin32DialogItem*>* list = GetItems();
    if (!list) return;
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        if ((*list)[i]) (*list)[i]->Enable(on);
    }
}

void TQWin32DialogWindow::ToggleItemsEnabled()
{
    TQArray<TQWin32DialogItem*>* list = GetItems();
    if (!list) return;
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        TQWin32DialogItem* item = (*list)[i];
        // Each item is flipped on its own: one enabled and one disabled item swap states instead
        // of becoming equal. A second call restores them.
        if (item) item->Enable(!item->IsEnabled());
    }
}

TQArray<TQWin32DialogItem*>* TQWin32DialogWindow::GetItems()
{
    return &items;
}

TQWin32DialogItem* TQWin32DialogWindow::FindItemByHandle(HWND hwnd)
{
    TQArray<TQWin32DialogItem*>* list = GetItems();
    // A null handle is turned away before the search, so it cannot match an item that has no
    // window.
    if (!list || !hwnd) return nullptr;
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        TQWin32DialogItem* item = (*list)[i];
        if (item && item->IsHandle(hwnd)) return item;
    }
    return nullptr;
}

TQWin32DialogItem* TQWin32DialogWindow::FindItem(int32_t id)
{
    const int32_t index = FindItemIndex(id);
    return index >= 0 ? GetItem(index) : nullptr;
}

// Returns the first match, or -1. The index counts in the list GetItems gives now; in a sheet
// window it loses its meaning once another page is shown.
int32_t TQWin32DialogWindow::FindItemIndex(int32_t id)
{
    TQArray<TQWin32DialogItem*>* list = GetItems();
    if (!list) return -1;
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        TQWin32DialogItem* item = (*list)[i];
        if (item && item->IsId(id)) return i;
    }
    return -1;
}

TQWin32DialogItem* TQWin32DialogWindow::GetItem(int32_t index)
{
    TQArray<TQWin32DialogItem*>* list = GetItems();
    // Accepts the -1 of a failed search and gives null. An empty slot gives null as well, so
    // callers must test the result.
    if (!list || index < 0 || index >= list->GetCount()) return nullptr;
    return (*list)[index];
}

bool TQWin32DialogWindow::WantsDialogKeys(int32_t)
{
    // The key code is ignored: a modal dialog claims them all and a modeless one none, unless a
    // derived class decides otherwise.
    return IsModal();
}

int32_t TQWin32DialogWindow::ForwardToItem(HWND control, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Matches by window handle, not by id, because scroll messages carry the control's handle in
    // lParam.
    TQWin32DialogItem* item = FindItemByHandle(control);
    if (!item) return 0;
    return item->OnNotify(control, message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// Dialog procedure
// ---------------------------------------------------------------------------

INT_PTR TQWin32DialogWindow::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Commands, notifications, scrolls and drawings go on to items.
    TQWin32ItemDispatch dispatch;
    // The dispatch object above lives until this function returns, so an item released by its own
    // handler stays valid until that handler is done.
    switch (message) {
    case WM_INITDIALOG:
        return OnDialogInit(hwnd, wParam, lParam);
    case WM_SETFOCUS:
        OnDialogSetFocus(wParam);
        return 1;
    case WM_COMMAND:
        return OnCommand(hwnd, wParam, lParam);
    case WM_NOTIFY: {
        // The answer the sender sees is the dialog's message result: 0, so
        // that no notification is refused by accident (an up-down step goes
        // on unless an item decides otherwise).
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, 0);
        // An item that wants to refuse a notification must set DWLP_MSGRESULT after the reset
        // above and return nonzero. With a zero return the dialog manager does not use the stored
        // result.
        return OnNotify(hwnd, wParam, lParam);
    }
    case WM_DRAWITEM:
        return OnDrawItem(hwnd, wParam, lParam);
    case WM_HSCROLL:
    case WM_VSCROLL:
        // A scroll message from a control has the control's handle in lParam; zero means the
        // dialog's own scroll bar.
        if (lParam) return ForwardToItem(reinterpret_cast<HWND>(lParam), message, wParam, lParam);
        return message == WM_HSCROLL ? OnHScroll(hwnd, wParam, lParam) : OnVScroll(hwnd, wParam, lParam);
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
        // While the mouse is captured, the first item that claims it gets the raw message. Its
        // coordinates are still those of the dialog, not of the control.
        if (GetCapture()) {
            TQArray<TQWin32DialogItem*>* list = GetItems();
            for (int32_t i = 0; list && i < list->GetCount(); ++i) {
                TQWin32DialogItem* item = (*list)[i];
                if (item && item->WantsCapturedMouse()) {
                    HWND control = item->GetHandle(item->GetId(0));
                    return item->OnNotify(control, message, wParam, lParam);
                }
            }
            // Captured, but no item claims it: the message stops here, so a click during a capture
            // does not move the focus.
            return 0;
        }
        if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) {
            // A click on an empty part of the dialog gives the focus to the frame, whose
            // OnSetFocus may pass it on to the first tab stop.
            if (handle) SetFocus(handle);
            return 1;
        }
        return 0;
    }
    case WM_MOUSEWHEEL:
        return OnMouseWheel(hwnd, wParam, lParam);
    default:
        return 0;
    }
}

INT_PTR TQWin32DialogWindow::OnDialogInit(HWND, WPARAM, LPARAM)
{
    // Nonzero lets the dialog manager set the initial focus itself.
    return 1;
}

void TQWin32DialogWindow::OnDialogSetFocus(WPARAM) {}

int32_t TQWin32DialogWindow::OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    const int32_t id = LOWORD(wParam);
    TQWin32DialogItem* item = FindItem(id);
    // Items come before the built-in commands, so an item that uses the id of the close or about
    // command takes that command over.
    if (item) return item->OnCommand(id, HIWORD(wParam), lParam);
    if (id == TQ_COMMAND_CLOSE) {
        // The frame closes: a WM_CLOSE to the child dialog would only come
        // back as the Cancel command.
        SendMessageW(handle ? handle : hwnd, WM_CLOSE, 0, 0);
        // SendMessageW returns only after the close has been handled, so frame and dialog may be
        // gone here. No member may be used after it; TQWin32DialogProcedure tests the handle for
        // the same reason.
        return 0;
    }
    if (id == TQ_COMMAND_ABOUT) {
        ShowAbout(103, 0, 0, 0);
        return 0;
    }
    return 1;
}

int32_t TQWin32DialogWindow::OnNotify(HWND, WPARAM wParam, LPARAM lParam)
{
    const int32_t id = static_cast<int32_t>(wParam);
    TQWin32DialogItem* item = FindItem(id);
    if (!item) return 1;
    // One item can answer to several ids, so the id is passed on to pick the control that sent the
    // notification.
    return item->OnNotify(item->GetHandle(id), WM_NOTIFY, wParam, lParam);
}

int32_t TQWin32DialogWindow::OnDrawItem(HWND, WPARAM wParam, LPARAM lParam)
{
    const int32_t id = static_cast<int32_t>(wParam);
    TQWin32DialogItem* item = FindItem(id);
    if (!item) return 0;
    item->DrawItem(id, reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    return 1;
}

int32_t TQWin32DialogWindow::OnMouseWheel(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    return TQWin32StandardWindow::OnMouseWheel(hwnd, wParam, lParam);
}

// ---------------------------------------------------------------------------
// Focus, size and layout
// ---------------------------------------------------------------------------

namespace {

// Carries the result out of the enumeration, since the callback's return value only says whether
// to go on.
struct TabStopSearch {
    HWND found;
};

BOOL CALLBACK FindFirstTabStop(HWND child, LPARAM context)
{
    TabStopSearch* search = reinterpret_cast<TabStopSearch*>(context);
    if (GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP) {
        search->found = child;
        // FALSE ends the enumeration, which leaves the first match in found.
        return FALSE;
    }
    return TRUE;
}

struct LayoutClip {
    TQWin32Window* window;
    HWND dialog;
};

BOOL CALLBACK ClipByBar(HWND child, LPARAM context)
{
    LayoutClip* clip = reinterpret_cast<LayoutClip*>(context);
    clip->window->ClipLayoutRect(child, clip->dialog, 3);
    // Goes on to the end, because more than one child may cut into the layout rectangle.
    return TRUE;
}

} // namespace

int32_t TQWin32DialogWindow::OnSetFocus(HWND, WPARAM, LPARAM)
{
    HWND dialog = GetDialogHandle();
    // Runs each time the frame gets the focus, so with this flag the focus returns to the first
    // tab stop, not to the control used last. The flag follows modal unless the create info was
    // changed.
    if (focusFirstTabStop && dialog) {
        TabStopSearch search = {nullptr};
        EnumChildWindows(dialog, FindFirstTabStop, reinterpret_cast<LPARAM>(&search));
        SetFocus(search.found ? search.found : dialog);
    }
    return defaultProc == DefMDIChildProcW ? 1 : 0;
}

int32_t TQWin32DialogWindow::OnSize(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    TQWin32StandardWindow::OnSize(hwnd, wParam, lParam);
    // A minimized window is left out: its client area is empty, and a layout against it would
    // squeeze the items together.
    if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) LayoutItems();
    return defaultProc == DefMDIChildProcW ? 1 : 0;
}

int32_t TQWin32DialogWindow::OnEnterSizeMove(HWND, WPARAM, LPARAM)
{
    TQArray<TQWin32DialogItem*>* list = GetItems();
    for (int32_t i = 0; list && i < list->GetCount(); ++i) {
        // Items are told before inSizeMove changes, both here and in OnExitSizeMove. They see it
        // still false on entering and still true on leaving.
        if ((*list)[i]) (*list)[i]->OnEnterSizeMove();
    }
    inSizeMove = true;
    return 1;
}

int32_t TQWin32DialogWindow::OnExitSizeMove(HWND, WPARAM, LPARAM)
{
    TQArray<TQWin32DialogItem*>* list = GetItems();
    for (int32_t i = 0; list && i < list->GetCount(); ++i) {
        if ((*list)[i]) (*list)[i]->OnExitSizeMove();
    }
    inSizeMove = false;
    return 1;
}

void TQWin32DialogWindow::Relayout()
{
    // Tells LayoutItems, which OnSize reaches below, to renew the size limits as well. It must be
    // set before that call and cleared after it.
    relayoutRunning = true;
    if (handle) {
        RECT client;
        GetClientRect(handle, &client);
        const uint32_t width = static_cast<uint32_t>(client.right - client.left) & 0xFFFF;
        const uint32_t height = static_cast<uint32_t>(client.bottom - client.top) & 0xFFFF;
        // Repeats the current size in the packing of a WM_SIZE message, width in the low word and
        // height in the high one: 400x300 becomes 0x012C0190.
        OnSize(handle, SIZE_RESTORED, static_cast<LPARAM>(width | (height << 16)));
    }
    relayoutRunning = false;
}

bool TQWin32DialogWindow::ComputeLayoutArea(int32_t* width, int32_t* height)
{
    if (!handle) return false;
    // Starts from the full client area on each call, so cuts made by bars in an earlier layout do
    // not add up.
    GetClientRect(handle, &layoutRect);
    LayoutClip clip = {this, GetDialogHandle()};
    // Each child may shrink layoutRect through ClipByBar, so width and height are read only after
    // this call.
    EnumChildWindows(handle, ClipByBar, reinterpret_cast<LPARAM>(&clip));
    *width = layoutRect.right - layoutRect.left;
    *height = layoutRect.bottom - layoutRect.top;
    return true;
}

void TQWin32DialogWindow::LayoutItems()
{
    // A fixed dialog keeps the size of its template, to which PostCreate has already fitted the
    // frame.
    if (!handle || !dialogHandle || !resizable) return;
    RECT client;
    GetClientRect(handle, &client);
    const int32_t fullWidth = client.right - client.left;
    const int32_t fullHeight = client.bottom - client.top;
    int32_t width;
    int32_t height;
    if (!ComputeLayoutArea(&width, &height)) return;
    // Limits change only during Relayout; ordinary sizing leaves them alone. With a 400x300
    // client, a bar 30 high and a 320x200 base, the smallest size becomes 320x230.
    if (relayoutRunning && (width < fullWidth || height < fullHeight)) {
        // The smallest frame still leaves the base size free beside the bars.
        SetSizeLimits(baseWidth + (fullWidth - width), baseHeight + (fullHeight - height), -1, -1, 0, 0);
    }
    // ComputeLayoutArea has left the free rectangle in layoutRect, so the dialog starts beside the
    // bars and not under them.
    MoveWindow(dialogHandle, layoutRect.left, layoutRect.top, width, height, TRUE);
    for (int32_t i = 0; i < items.GetCount(); ++i) {
        // Each item is placed against the base size, so the result depends on the present size and
        // not on the sizes passed through before.
        if (items[i]) items[i]->Reposition(width, height, baseWidth, baseHeight, nullptr, false);
    }
}

void TQWin32DialogWindow::RepositionItem(TQWin32DialogItem* item, bool force)
{
    // Asks GetDialogHandle and not dialogHandle, which stays null in a sheet window.
    if (!handle || !GetDialogHandle() || !resizable || !item) return;
    int32_t width;
    int32_t height;
    if (!ComputeLayoutArea(&width, &height)) return;
    // Lays out this one item without moving the dialog. The caller chooses force, whereas a full
    // layout passes false.
    item->Reposition(width, height, baseWidth, baseHeight, nullptr, force);
}
