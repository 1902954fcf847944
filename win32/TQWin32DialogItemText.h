// Dialog items of the text controls: static text (optionally a clickable
// underlined label) and the edit box.
//
// Events (SendItemEvent kind, a): static text kind 0 on a click of a link
// label (STN_CLICKED); edit box kind 0 on every change of its text
// (EN_CHANGE). Any item kind may be bound to id 0xFFFF, which resolves to
// the first control carrying that id (the unnamed labels of the templates).
#pragma once

#include <stdint.h>

#include "win32/TQWin32DialogItem.h"

// The id the templates give unnamed static labels.
enum : int32_t { TQ_DIALOG_UNNAMED_ID = 0xFFFF };

class TQWin32DialogItemStaticText : public TQWin32DialogItem {
public:
    // A null text keeps the template's text. A link label is underlined and
    // reports clicks.
    TQWin32DialogItemStaticText(int32_t controlId, bool link, const char* text, int32_t layoutFlags);
    ~TQWin32DialogItemStaticText() override;

    bool OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events) override;
    // The control's own font back; the underlined font is deleted.
    void RestoreWindowProc() override;
    int32_t OnCommand(int32_t id, int32_t code, LPARAM lParam) override;

    bool link;
    bool hasText;
    TQString text;
    HFONT underlinedFont;
    HFONT previousFont;
};

class TQWin32DialogItemEditBox : public TQWin32DialogItem {
public:
    // text null: empty. A length limit below 0 is no limit.
    TQWin32DialogItemEditBox(int32_t controlId, const char* text, bool selectAll, int32_t minimumLength,
                             int32_t maximumLength);

    // Re-reads the control's text into the item and answers a copy; with
    // validate an empty string when the byte length is below the minimum
    // or above the maximum. Without control: the stored text.
    TQString GetText(bool validate) override;
    // Stores a copy (null: empty) and sets the control's text; with
    // selectAll all of it is selected.
    void SetText(const char* text, bool selectAll) override;
    bool OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events) override;
    // GetText with validate.
    void CommitValue() override;
    int32_t OnCommand(int32_t id, int32_t code, LPARAM lParam) override;

    // ---- virtual operations appended, in slot order ----------------------

    // The control's text length in bytes; -1 without control.
    virtual int32_t GetTextLength();
    virtual int32_t GetMinLength();
    virtual void SetMinLength(int32_t length);
    virtual int32_t GetMaxLength();
    virtual void SetMaxLength(int32_t length);
    // SetText without selecting, when the control exists.
    virtual void SetTextNoSelect(const char* text);
    virtual void ReplaceSelection(const char* text);
    virtual void SetSelection(int32_t start, int32_t end);
    virtual void MoveCaretToEnd();

    TQString text;
    int32_t minLength;
    int32_t maxLength;
    bool selectAll;
};
