// Check box, radio group and bitmap button items.
#include "win32/TQWin32DialogItemButton.h"

#include "core/TQLog.h"
#include "win32/TQWin32DialogWindow.h"

// ---------------------------------------------------------------------------
// Check box
// ---------------------------------------------------------------------------

TQWin32DialogItemCheckBox::TQWin32DialogItemCheckBox(int32_t id, bool isChecked, int32_t flags)
    : TQWin32DialogItem(id, flags), checked(isChecked)
{
}

// The base call comes first because it supplies controlHandle. The stored state is then pushed to
// the control; BM_SETCHECK raises no BN_CLICKED, so binding sends no event.
bool TQWin32DialogItemCheckBox::OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events)
{
    if (!TQWin32DialogItem::OnInitDialog(window, dialog, events)) return false;
    SendMessageW(controlHandle, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    return true;
}

// The member holds the last known state and the control holds the new one; comparing the two tells
// whether a click changed anything. With checked true and the control now reading BST_UNCHECKED,
// checked becomes false and the event carries 0.
int32_t TQWin32DialogItemCheckBox::OnCommand(int32_t, int32_t code, LPARAM)
{
    if (code != BN_CLICKED || !controlHandle) return 1;
    // A click that left the state as it was (a double click toggles twice)
    // reports nothing.
    const bool now = SendMessageW(controlHandle, BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (now != checked) {
        // Stored before the event goes out, so a handler that reads checked sees the new state.
        checked = now;
        SendItemEvent(0, checked ? 1 : 0, 0, 0);
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Radio group
// ---------------------------------------------------------------------------

TQWin32DialogItemAutoRadioButton::TQWin32DialogItemAutoRadioButton(int32_t firstId, int32_t last, int32_t selected,
                                                                   bool uncheck, int32_t focus)
    : TQWin32DialogItem(firstId, 0, focus, focus != TQ_FOCUS_RETURN_NONE),
      lastId(last),
      selectedIndex(selected),
      allowUncheck(uncheck)
{
}

TQWin32DialogItemAutoRadioButton::~TQWin32DialogItemAutoRadioButton()
{
    // Starts at 1 because entry 0 is this object, which must not delete itself. After
    // RestoreWindowProc the list is empty and the loop does nothing.
    for (int32_t i = 1; i < buttons.GetCount(); ++i) delete buttons[i];
    buttons.Clear();
}

bool TQWin32DialogItemAutoRadioButton::IsId(int32_t id)
{
    // Both ends belong to the group: with ids 200 to 202, id 202 is accepted and 203 is not.
    // OnCommand turns such an id into an index by subtracting controlId.
    return id >= controlId && id <= lastId;
}

bool TQWin32DialogItemAutoRadioButton::IsHandle(HWND hwnd)
{
    // Without this test a null handle would match a button that has no control.
    if (!hwnd) return false;
    for (int32_t i = 0; i < buttons.GetCount(); ++i) {
        if (buttons[i] && buttons[i]->controlHandle == hwnd) return true;
    }
    // Covers the time before binding, when the list is still empty.
    return hwnd == controlHandle;
}

bool TQWin32DialogItemAutoRadioButton::IsEnabled()
{
    for (int32_t i = 0; i < buttons.GetCount(); ++i) {
        HWND button = buttons[i] ? buttons[i]->controlHandle : nullptr;
        if (button && IsWindowEnabled(button)) return true;
    }
    return false;
}

void TQWin32DialogItemAutoRadioButton::Enable(bool on)
{
    for (int32_t i = 0; i < buttons.GetCount(); ++i) {
        if (buttons[i] && buttons[i]->controlHandle) EnableWindow(buttons[i]->controlHandle, on ? TRUE : FALSE);
    }
}

bool TQWin32DialogItemAutoRadioButton::Show(bool on)
{
    bool wasVisible = false;
    for (int32_t i = 0; i < buttons.GetCount(); ++i) {
        if (buttons[i] && buttons[i]->controlHandle) {
            // ShowWindow returns whether the window was visible before. It stands left of the ||
            // so that it still runs for the remaining buttons once wasVisible is true.
            wasVisible = ShowWindow(buttons[i]->controlHandle, on ? SW_SHOW : SW_HIDE) != FALSE || wasVisible;
        }
    }
    return wasVisible;
}

// Binds the first button as this item and creates a companion for each further id, with the same
// focus return and subclassing. After a failure, companions already in the list stay bound until
// RestoreWindowProc takes them down.
bool TQWin32DialogItemAutoRadioButton::OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events)
{
    if (!TQWin32DialogItem::OnInitDialog(window, dialog, events)) return false;
    buttons.Clear();
    // Putting the item itself at entry 0 makes the list index equal to id - controlId: for ids 200
    // to 202, button 202 is entry 2. OnCommand and SetSelection depend on this.
    buttons.Add(this);
    for (int32_t id = controlId + 1; id <= lastId; ++id) {
        TQWin32DialogBaseItem* button = new TQWin32DialogBaseItem(id, focusReturn, subclassed);
        bool bound = button->OnInitDialog(window, dialog, events);
        // bound is tested first, so the style is read only from a control that was found.
        if (bound && (GetWindowLongW(button->controlHandle, GWL_STYLE) & BS_AUTORADIOBUTTON) != BS_AUTORADIOBUTTON) {
            WriteLog("[TQWin32DialogItemAutoRadioButton::OnInitDialog]アイテムID%dは自動ラジオボタンではありません。\n",
                     static_cast<int>(id));
            bound = false;
        }
        // This button is not in the list yet, so nothing else would clean it up: it is unhooked
        // first and then deleted.
        if (!bound) {
            button->RestoreWindowProc();
            delete button;
            return false;
        }
        buttons.Add(button);
    }
    if (selectedIndex >= 0 && selectedIndex < buttons.GetCount()) {
        SendMessageW(buttons[selectedIndex]->controlHandle, BM_SETCHECK, BST_CHECKED, 0);
    } else {
        // An index outside the group is normalised to -1, so later code can take any index from 0
        // up as a real button.
        selectedIndex = -1;
    }
    return true;
}

void TQWin32DialogItemAutoRadioButton::RestoreWindowProc()
{
    // Entry 0 is this object, and calling its RestoreWindowProc here would recurse without end.
    // The own control is handled by the base call at the end.
    for (int32_t i = 1; i < buttons.GetCount(); ++i) {
        if (!buttons[i]) continue;
        buttons[i]->RestoreWindowProc();
        delete buttons[i];
    }
    // The companions are deleted, so their pointers must go before the destructor walks the list.
    buttons.Clear();
    TQWin32DialogItem::RestoreWindowProc();
}

// Auto radio buttons move the check mark themselves on a click, so this only follows the
// selection. The one case that needs a message is unchecking the selected button, which such
// buttons do not do on their own.
int32_t TQWin32DialogItemAutoRadioButton::OnCommand(int32_t id, int32_t code, LPARAM)
{
    if (code != BN_CLICKED) return 1;
    int32_t index = id - controlId;
    // With selectedIndex 2 and unchecking allowed, a second click on button 2 clears its mark,
    // stores -1 and sends -1. Without allowUncheck the click ends here with no event.
    if (index == selectedIndex) {
        if (!allowUncheck) return 1;
        if (index >= 0 && index < buttons.GetCount() && buttons[index]->controlHandle) {
            SendMessageW(buttons[index]->controlHandle, BM_SETCHECK, BST_UNCHECKED, 0);
        }
        index = -1;
    }
    selectedIndex = index;
    SendItemEvent(0, index, 0, 0);
    return 1;
}

void TQWin32DialogItemAutoRadioButton::SetSelection(int32_t index)
{
    if (index >= 0 && index < buttons.GetCount()) {
        // BM_SETCHECK changes only the button it is sent to and leaves its neighbours alone, so
        // each one gets its own state.
        for (int32_t i = 0; i < buttons.GetCount(); ++i) {
            if (buttons[i]->controlHandle) {
                SendMessageW(buttons[i]->controlHandle, BM_SETCHECK, i == index ? BST_CHECKED : BST_UNCHECKED, 0);
            }
        }
        selectedIndex = index;
        return;
    }
    // Also reached before binding: the list is empty then, so whatever index is passed, the
    // selection ends up as -1.
    if (selectedIndex >= 0 && selectedIndex < buttons.GetCount() && buttons[selectedIndex]->controlHandle) {
        SendMessageW(buttons[selectedIndex]->controlHandle, BM_SETCHECK, BST_UNCHECKED, 0);
    }
    selectedIndex = -1;
}

// ---------------------------------------------------------------------------
// Button images
// ---------------------------------------------------------------------------

TQWin32DialogItemImage::TQWin32DialogItemImage(int32_t id)
    : bitmapId(id), bitmap(nullptr), previousImage(nullptr), setMessage(BM_SETIMAGE)
{
}

// Frees nothing: the bitmap is given back by Release, which needs the control to restore the
// previous image.
TQWin32DialogItemImage::~TQWin32DialogItemImage() {}

bool TQWin32DialogItemImage::Load(TQWin32DialogWindow* window, HWND control)
{
    if (!window) return false;
    // Width and height 0 without LR_DEFAULTSIZE keep the size stored in the resource. The handle
    // belongs to this object until Release deletes it.
    HANDLE loaded = LoadImageA(window->instance, MAKEINTRESOURCEA(bitmapId), IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS);
    if (!loaded) return false;
    bitmap = static_cast<HBITMAP>(loaded);
    if (control) {
        // The control answers with the image it had, or null for none; Release puts that one back.
        previousImage = reinterpret_cast<HANDLE>(
            SendMessageW(control, setMessage, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    }
    return true;
}

void TQWin32DialogItemImage::Release(HWND control)
{
    if (!bitmap) return;
    // The window may already be destroyed by now; the bitmap still has to be deleted in that case.
    if (control && IsWindow(control)) {
        SendMessageW(control, setMessage, IMAGE_BITMAP, reinterpret_cast<LPARAM>(previousImage));
    }
    // Only after the control has its previous image back, or it would be left holding a deleted
    // bitmap. The null assignments make a second Release do nothing.
    DeleteObject(bitmap);
    bitmap = nullptr;
    previousImage = nullptr;
}

// ---------------------------------------------------------------------------
// Bitmap button, bitmap check box
// ---------------------------------------------------------------------------

TQWin32DialogItemBitmapButton::TQWin32DialogItemBitmapButton(int32_t id, int32_t bitmapId, int32_t flags)
    : TQWin32DialogItem(id, flags, TQ_FOCUS_RETURN_DIALOG, true), image(bitmapId)
{
}

bool TQWin32DialogItemBitmapButton::OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events)
{
    // Load takes the resource from the window's instance, so the item refuses to bind without one.
    if (!window) {
        WriteLog("[TQWin32DialogItemBitmapButton::OnInitDialog]ダイアログウィンドウが必要です。\n");
        return false;
    }
    if (!TQWin32DialogItem::OnInitDialog(window, dialog, events)) return false;
    if (!image.Load(window, controlHandle)) {
        WriteLog("[TQWin32DialogItemBitmapButton::OnInitDialog]ビットマップリソース%dが読み込めません。\n",
                 static_cast<int>(image.bitmapId));
        return false;
    }
    return true;
}

void TQWin32DialogItemBitmapButton::RestoreWindowProc()
{
    // Release uses controlHandle, so it runs before the base class unbinds the item. If Load
    // failed, there is no bitmap and it does nothing.
    image.Release(controlHandle);
    TQWin32DialogItem::RestoreWindowProc();
}

TQWin32DialogItemBitmapCheckBox::TQWin32DialogItemBitmapCheckBox(int32_t id, int32_t bitmapId, bool isChecked)
    : TQWin32DialogItemCheckBox(id, isChecked, 0), image(bitmapId)
{
    // The check box constructor has no parameters for these two, so they are set here, before
    // OnInitDialog binds the control.
    focusReturn = TQ_FOCUS_RETURN_DIALOG;
    subclassed = true;
}

bool TQWin32DialogItemBitmapCheckBox::OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events)
{
    if (!TQWin32DialogItemCheckBox::OnInitDialog(window, dialog, events)) return false;
    if (!image.Load(window, controlHandle)) {
        WriteLog("[TQWin32DialogItemBitmapCheckBox::OnInitDialog]ビットマップリソース%dが読み込めません。\n",
                 static_cast<int>(image.bitmapId));
        return false;
    }
    return true;
}

void TQWin32DialogItemBitmapCheckBox::RestoreWindowProc()
{
    // As for the bitmap button, the image goes back while the control is still bound.
    image.Release(controlHandle);
    TQWin32DialogItemCheckBox::RestoreWindowProc();
}

// ---------------------------------------------------------------------------
// Bitmap radio group
// ---------------------------------------------------------------------------

TQWin32DialogItemBitmapAutoRadioButton::TQWin32DialogItemBitmapAutoRadioButton(int32_t firstId, int32_t last,
                                                                               int32_t imageCount,
                                                                               const int32_t* bitmapIds,
                                                                               int32_t selected, bool uncheck)
    : TQWin32DialogItemAutoRadioButton(firstId, last, selected, uncheck, TQ_FOCUS_RETURN_DIALOG)
{
    // A null id array leaves the list empty. Binding then fails on the count check, since the
    // group holds at least one button.
    for (int32_t i = 0; bitmapIds && i < imageCount; ++i) images.Add(TQWin32DialogItemImage(bitmapIds[i]));
}

bool TQWin32DialogItemBitmapAutoRadioButton::OnInitDialog(TQWin32DialogWindow* window, HWND dialog,
                                                          TQWin32Window* events)
{
    if (!TQWin32DialogItemAutoRadioButton::OnInitDialog(window, dialog, events)) return false;
    if (images.GetCount() != buttons.GetCount()) {
        WriteLog("[TQWin32DialogItemBitmapAutoRadioButton::OnInitDialog]ビットマップの数%dとボタンの数%dが一致しません。\n",
                 static_cast<int>(images.GetCount()), static_cast<int>(buttons.GetCount()));
        return false;
    }
    // Image i belongs to button i. If one fails to load, the earlier ones stay set until
    // RestoreWindowProc releases them.
    for (int32_t i = 0; i < images.GetCount(); ++i) {
        if (!images[i].Load(window, buttons[i]->controlHandle)) {
            WriteLog("[TQWin32DialogItemBitmapAutoRadioButton::OnInitDialog]ビットマップリソース%dが読み込めません。\n",
                     static_cast<int>(images[i].bitmapId));
            return false;
        }
    }
    return true;
}

void TQWin32DialogItemBitmapAutoRadioButton::RestoreWindowProc()
{
    // The images must go first, because the base call deletes the companions whose handles are
    // needed here. Unequal counts mean that binding stopped before the first Load, so there is
    // nothing to release.
    if (images.GetCount() == buttons.GetCount()) {
        for (int32_t i = 0; i < images.GetCount(); ++i) images[i].Release(buttons[i]->controlHandle);
    }
    // The bitmap ids go too, so a later OnInitDialog would fail on the count check.
    images.Clear();
    TQWin32DialogItemAutoRadioButton::RestoreWindowProc();
}
