// Dialog items of the list controls: list box and combo box.
//
// The owner fills the item's texts before binding; binding hands them to
// the control, which holds them from then on. A start index outside the
// texts shows no selection and is kept until the user selects or the value
// is read.
//
// Events (SendItemEvent kind, a): list box kind 0 with a = the selected
// index (LBN_SELCHANGE). Combo box kind 0 with a = the selection
// (CBN_SELCHANGE), kind 1 on Enter in the edit field of an editable combo
// (the key never reaches the dialog's default button), kind 2 on a change of
// the edit field (CBN_EDITCHANGE), kind 3 when the list drops down.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"
#include "win32/TQWin32DialogItem.h"

class TQWin32DialogItemListBox : public TQWin32DialogItem {
public:
    TQWin32DialogItemListBox(int32_t controlId, int32_t layoutFlags);

    bool OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events) override;
    // Stores LB_GETCURSEL.
    void CommitValue() override;
    int32_t OnCommand(int32_t id, int32_t code, LPARAM lParam) override;

    TQArray<TQString> texts;
    int32_t selectedIndex;
};

class TQWin32DialogItemComboBox : public TQWin32DialogItem {
public:
    // texts may be null. focusAfterCloseUp: where the keyboard focus goes
    // when the list closes (TQ_FOCUS_RETURN_...).
    TQWin32DialogItemComboBox(int32_t controlId, const TQArray<TQString>* texts, int32_t selected,
                              int32_t focusAfterCloseUp);
    // count Shift-JIS texts; a null entry becomes an empty text.
    TQWin32DialogItemComboBox(int32_t controlId, int32_t count, const char* const* texts, int32_t selected,
                              int32_t focusAfterCloseUp);
    ~TQWin32DialogItemComboBox() override;

    bool OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events) override;
    // GetEditText, then GetSelection.
    void CommitValue() override;
    // The edit field's procedure first, then the combo's.
    void RestoreWindowProc() override;
    // The edit field of an editable combo: Enter reports kind 1 and is
    // swallowed. The combo itself: the base procedure.
    LRESULT SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    int32_t OnCommand(int32_t id, int32_t code, LPARAM lParam) override;

    // ---- virtual operations appended, in slot order ----------------------

    virtual void ResetContent();
    // GetEditText copied into buffer (size bytes, the last one always 0, a
    // double-byte character never cut in two);
    // nothing for a null buffer or a size below 1.
    virtual void GetTextInto(char* buffer, int32_t size);
    // The control's text into the item and a copy (the stored text without
    // control).
    virtual TQString GetEditText();
    virtual void SetEditText(const char* text);
    virtual int32_t GetCount();
    // CB_GETCURSEL, stored; the stored index without control.
    virtual int32_t GetSelection();
    // CB_SETCURSEL, stored.
    virtual void SetSelection(int32_t index);
    // Empty for an invalid index.
    virtual TQString GetItemText(int32_t index);
    // 0 without control or for an invalid index; the negative length when
    // the text needs the whole size or more; else the length copied.
    virtual int32_t GetItemTextInto(int32_t index, char* buffer, int32_t size);
    // A negative index appends; the index of the new entry, or below 0.
    virtual int32_t AddString(const char* text, int32_t index);
    // From the last of the range back to the first.
    virtual void DeleteStrings(int32_t first, int32_t count);
    // Delete, and when that worked insert at the same index.
    virtual bool ReplaceString(int32_t index, const char* text);
    // CB_FINDSTRING; -1 without control.
    virtual int32_t FindString(const char* text, int32_t start);

    TQArray<TQString> texts;
    int32_t selectedIndex;
    TQString text;
    HWND editHandle;
    WNDPROC editPreviousProc;
    int32_t closeUpFocusReturn;
};
