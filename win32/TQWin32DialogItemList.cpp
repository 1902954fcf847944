// List box and combo box items.
#include "win32/TQWin32DialogItemList.h"

#include <string.h>

#include <new>

#include "win32/TQWin32DialogWindow.h"

// A text for a narrow Windows call: zero-terminated, never null.
static const char* TextOrEmpty(TQString& text)
{
    // The returned pointer may lead into text's own storage, so the caller has to keep text alive
    // and unchanged until the Windows call is done.
    text.NullTerminate();
    return text.GetData() ? text.GetData() : "";
}

// ---------------------------------------------------------------------------
// List box
// ---------------------------------------------------------------------------

TQWin32DialogItemListBox::TQWin32DialogItemListBox(int32_t id, int32_t flags)
    : TQWin32DialogItem(id, flags), selectedIndex(0)
{
}

bool TQWin32DialogItemListBox::OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events)
{
    if (!TQWin32DialogItem::OnInitDialog(window, dialog, events)) return false;
    // Entries go in before the selection is set, since LB_SETCURSEL accepts only an existing
    // index. In a list with LBS_SORT, selectedIndex counts positions after sorting, not positions
    // in texts.
    for (int32_t i = 0; i < texts.GetCount(); ++i) {
        TQString entry = texts[i];
        SendMessageA(controlHandle, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(TextOrEmpty(entry)));
    }
    if (selectedIndex >= 0 && selectedIndex < texts.GetCount()) {
        SendMessageW(controlHandle, LB_SETCURSEL, static_cast<WPARAM>(selectedIndex), 0);
    }
    // The control holds the texts from now on.
    texts.Clear();
    return true;
}

void TQWin32DialogItemListBox::CommitValue()
{
    // Without a selection LB_GETCURSEL answers LB_ERR, so selectedIndex becomes -1.
    if (controlHandle) selectedIndex = static_cast<int32_t>(SendMessageW(controlHandle, LB_GETCURSEL, 0, 0));
}

int32_t TQWin32DialogItemListBox::OnCommand(int32_t, int32_t code, LPARAM)
{
    // 1 reports a notification that was not handled here, 0 one that was.
    if (code != LBN_SELCHANGE) return 1;
    // Stored before the event goes out, so a receiver that reads selectedIndex sees the same value
    // as the argument.
    if (controlHandle) selectedIndex = static_cast<int32_t>(SendMessageW(controlHandle, LB_GETCURSEL, 0, 0));
    SendItemEvent(0, selectedIndex, 0, 0);
    return 0;
}

// ---------------------------------------------------------------------------
// Combo box
// ---------------------------------------------------------------------------

TQWin32DialogItemComboBox::TQWin32DialogItemComboBox(int32_t id, const TQArray<TQString>* initialTexts,
                                                     int32_t selected, int32_t focusAfterCloseUp)
    : TQWin32DialogItem(id, 0),
      selectedIndex(selected),
      editHandle(nullptr),
      editPreviousProc(nullptr),
      closeUpFocusReturn(focusAfterCloseUp)
{
    if (initialTexts) texts.Assign(*initialTexts);
}

TQWin32DialogItemComboBox::TQWin32DialogItemComboBox(int32_t id, int32_t count, const char* const* initialTexts,
                                                     int32_t selected, int32_t focusAfterCloseUp)
    : TQWin32DialogItemComboBox(id, nullptr, selected, focusAfterCloseUp)
{
    // The delegated constructor got a null array, so texts starts empty; a null initialTexts or a
    // count below 1 leaves it so.
    for (int32_t i = 0; initialTexts && i < count; ++i) texts.Add(TQString(initialTexts[i] ? initialTexts[i] : ""));
}

TQWin32DialogItemComboBox::~TQWin32DialogItemComboBox()
{
    // A non-null editPreviousProc marks the edit field as still attached. RestoreWindowProc clears
    // it, which keeps the field from being detached a second time here.
    if (editPreviousProc) {
        DetachControl(editHandle, editPreviousProc);
        editPreviousProc = nullptr;
    }
}

bool TQWin32DialogItemComboBox::OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events)
{
    if (!TQWin32DialogItem::OnInitDialog(window, dialog, events)) return false;
    // An editable combo has its edit field at the top left of its client
    // area; a drop-down list has none.
    POINT inside = {4, 4};
    HWND child = ChildWindowFromPoint(controlHandle, inside);
    // ChildWindowFromPoint answers the combo itself when no child lies at the point, hence the
    // second test.
    if (child && child != controlHandle) {
        editHandle = child;
        // The edit field's messages arrive in the same SubclassProc as the combo's and are told
        // apart there by window handle.
        editPreviousProc = AttachControl(editHandle, true);
    }
    for (int32_t i = 0; i < texts.GetCount(); ++i) {
        TQString entry = texts[i];
        AddString(TextOrEmpty(entry), -1);
    }
    // Has to run before texts.Clear, because the range is checked against texts. With 3 texts,
    // index 2 is selected; index 3 selects nothing and stays in selectedIndex until GetSelection
    // reads the control.
    if (selectedIndex >= 0 && selectedIndex < texts.GetCount()) SetSelection(selectedIndex);
    texts.Clear();
    return true;
}

void TQWin32DialogItemComboBox::CommitValue()
{
    // Both calls are made for what they store: text and selectedIndex keep the last values, which
    // the getters answer once there is no control.
    GetEditText();
    GetSelection();
}

void TQWin32DialogItemComboBox::RestoreWindowProc()
{
    if (editHandle) {
        DetachControl(editHandle, editPreviousProc);
        editPreviousProc = nullptr;
    }
    TQWin32DialogItem::RestoreWindowProc();
}

LRESULT TQWin32DialogItemComboBox::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only the edit field's messages are treated below; those of the combo window take the base
    // route.
    if (!editHandle || hwnd != editHandle) return TQWin32DialogItem::SubclassProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
            SendItemEvent(1, 0, 0, 0);
            return 0;
        }
        break;
    case WM_KEYUP:
    case WM_CHAR:
        // The press was already reported on WM_KEYDOWN, so the rest of the same Enter is dropped
        // too. A single-line edit field would beep on character 13.
        if (wParam == 13) return 0;
        break;
    case WM_GETDLGCODE: {
        // Enter is the field's own key: in a modal dialog the dialog manager
        // would otherwise turn it into the default button's command.
        LRESULT code = editPreviousProc ? CallWindowProcW(editPreviousProc, hwnd, message, wParam, lParam) : 0;
        // lParam is null when the dialog manager asks in general and points to the message when it
        // asks about a particular key.
        const MSG* key = reinterpret_cast<const MSG*>(lParam);
        if (key && (key->message == WM_KEYDOWN || key->message == WM_CHAR) && key->wParam == VK_RETURN) {
            // Added to the field's own answer, so its wishes for arrows and characters stay in
            // force.
            code |= DLGC_WANTMESSAGE;
        }
        return code;
    }
    default:
        break;
    }
    return editPreviousProc ? CallWindowProcW(editPreviousProc, hwnd, message, wParam, lParam)
                            : DefWindowProcW(hwnd, message, wParam, lParam);
}

int32_t TQWin32DialogItemComboBox::OnCommand(int32_t, int32_t code, LPARAM)
{
    switch (code) {
    case CBN_SELCHANGE:
        // GetSelection also stores the index, so selectedIndex is current before the receiver
        // runs.
        SendItemEvent(0, GetSelection(), 0, 0);
        return 0;
    case CBN_EDITCHANGE:
        SendItemEvent(2, 0, 0, 0);
        return 0;
    case CBN_DROPDOWN:
        SendItemEvent(3, 0, 0, 0);
        return 0;
    case CBN_CLOSEUP:
        // Any other closeUpFocusReturn value leaves the focus where Windows puts it.
        if (closeUpFocusReturn == TQ_FOCUS_RETURN_DIALOG) {
            if (dialogWindow && dialogWindow->handle) SetFocus(dialogWindow->handle);
        } else if (closeUpFocusReturn == TQ_FOCUS_RETURN_MAIN) {
            if (TQWin32MainWindow && TQWin32MainWindow->handle) SetFocus(TQWin32MainWindow->handle);
        }
        return 0;
    default:
        return 1;
    }
}

void TQWin32DialogItemComboBox::ResetContent()
{
    // The stored selectedIndex and text keep their old values until the next read from the
    // control.
    if (controlHandle) SendMessageW(controlHandle, CB_RESETCONTENT, 0, 0);
}

TQString TQWin32DialogItemComboBox::GetEditText()
{
    if (!controlHandle) return text;
    // Emptied first, so an empty field or a failed allocation yields an empty text and not the
    // previous one.
    text = TQString();
    const int32_t length = static_cast<int32_t>(SendMessageA(controlHandle, WM_GETTEXTLENGTH, 0, 0));
    if (length > 0) {
        char* buffer = new (std::nothrow) char[static_cast<size_t>(length) + 1];
        if (buffer) {
            const int32_t got = static_cast<int32_t>(
                SendMessageA(controlHandle, WM_GETTEXT, static_cast<WPARAM>(length) + 1, reinterpret_cast<LPARAM>(buffer)));
            // WM_GETTEXT counts without the terminator. The length asked for beforehand can exceed
            // the real one with double-byte text, so the count actually received decides, capped
            // at length.
            if (got > 0) text = TQString(buffer, got < length ? got : length, 0);
            delete[] buffer;
        }
    }
    return text;
}

void TQWin32DialogItemComboBox::GetTextInto(char* buffer, int32_t size)
{
    if (!buffer || size < 1) return;
    memset(buffer, 0, static_cast<size_t>(size));
    // Cut short where needed, but never inside a double-byte character.
    GetEditText().CopyTo(buffer, size);
    // Written after the copy, so the buffer ends in 0 even if the copy used the full size.
    buffer[size - 1] = 0;
}

void TQWin32DialogItemComboBox::SetEditText(const char* newText)
{
    if (controlHandle) SendMessageA(controlHandle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(newText ? newText : ""));
}

int32_t TQWin32DialogItemComboBox::GetCount()
{
    return controlHandle ? static_cast<int32_t>(SendMessageW(controlHandle, CB_GETCOUNT, 0, 0)) : 0;
}

int32_t TQWin32DialogItemComboBox::GetSelection()
{
    // CB_GETCURSEL answers -1 without a selection, and that replaces the stored index.
    if (controlHandle) selectedIndex = static_cast<int32_t>(SendMessageW(controlHandle, CB_GETCURSEL, 0, 0));
    return selectedIndex;
}

void TQWin32DialogItemComboBox::SetSelection(int32_t index)
{
    // CB_SETCURSEL sends no CBN_SELCHANGE, so no kind 0 event follows. An index of -1 clears the
    // selection. The requested index is stored even if the control refuses it; the next
    // GetSelection corrects that.
    if (controlHandle) SendMessageW(controlHandle, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    selectedIndex = index;
}

TQString TQWin32DialogItemComboBox::GetItemText(int32_t index)
{
    if (!controlHandle || index < 0) return TQString();
    const int32_t length = static_cast<int32_t>(SendMessageA(controlHandle, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0));
    // Covers an empty entry (0) as well as an index past the end (CB_ERR, -1); the caller cannot
    // tell them apart.
    if (length <= 0) return TQString();
    char* buffer = new (std::nothrow) char[static_cast<size_t>(length) + 1];
    if (!buffer) return TQString();
    const int32_t got = static_cast<int32_t>(
        SendMessageA(controlHandle, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
    TQString result;
    if (got > 0) result = TQString(buffer, got < length ? got : length, 0);
    delete[] buffer;
    return result;
}

int32_t TQWin32DialogItemComboBox::GetItemTextInto(int32_t index, char* buffer, int32_t size)
{
    if (!controlHandle || index < 0 || !buffer || size < 1) return 0;
    const int32_t length = static_cast<int32_t>(SendMessageA(controlHandle, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0));
    // An invalid index leaves buffer untouched, whereas an empty entry also answers 0 but writes
    // the terminator.
    if (length < 0) return 0;
    // CB_GETLBTEXT has no size: a text that does not fit is not copied.
    if (length >= size) return -length;
    TQString value = GetItemText(index);
    // Measured again because GetItemText can come back shorter than announced, for instance empty
    // when its allocation fails.
    const int32_t copied = value.GetLength() < size - 1 ? value.GetLength() : size - 1;
    if (copied > 0) memcpy(buffer, value.GetData(), static_cast<size_t>(copied));
    buffer[copied > 0 ? copied : 0] = 0;
    return copied > 0 ? copied : 0;
}

int32_t TQWin32DialogItemComboBox::AddString(const char* entry, int32_t index)
{
    if (!controlHandle) return -1;
    const LPARAM textParam = reinterpret_cast<LPARAM>(entry ? entry : "");
    // CB_ADDSTRING sorts the entry in when the combo has CBS_SORT, so the answered index need not
    // be the last; CB_INSERTSTRING keeps to the given position.
    if (index < 0) return static_cast<int32_t>(SendMessageA(controlHandle, CB_ADDSTRING, 0, textParam));
    return static_cast<int32_t>(SendMessageA(controlHandle, CB_INSERTSTRING, static_cast<WPARAM>(index), textParam));
}

void TQWin32DialogItemComboBox::DeleteStrings(int32_t first, int32_t count)
{
    if (!controlHandle || count <= 0 || first < 0) return;
    // Each deletion moves the later entries down by one. For first 2 and count 3 this removes 4,
    // 3, 2; counting upwards would hit the original entries 2, 4 and 6. Indices past the end are
    // refused by the control and the loop goes on.
    for (int32_t i = first + count - 1; i >= first; --i) {
        SendMessageW(controlHandle, CB_DELETESTRING, static_cast<WPARAM>(i), 0);
    }
}

bool TQWin32DialogItemComboBox::ReplaceString(int32_t index, const char* entry)
{
    if (!controlHandle || index < 0) return false;
    // Deleting first leaves the position free for the insertion, also for the last entry, where
    // index then equals the count. If the insertion fails, the old entry is already gone and the
    // answer is false.
    if (SendMessageW(controlHandle, CB_DELETESTRING, static_cast<WPARAM>(index), 0) == CB_ERR) return false;
    return AddString(entry, index) >= 0;
}

int32_t TQWin32DialogItemComboBox::FindString(const char* entry, int32_t start)
{
    if (!controlHandle) return -1;
    // CB_FINDSTRING matches the beginning of an entry without regard to case. It starts after
    // start and wraps round to the top, so -1 searches the whole list from its first entry.
    return static_cast<int32_t>(SendMessageA(controlHandle, CB_FINDSTRING, static_cast<WPARAM>(start),
                                             reinterpret_cast<LPARAM>(entry ? entry : "")));
}
