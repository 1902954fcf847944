// Static text and edit box items.
#include "win32/TQWin32DialogItemText.h"

// ---------------------------------------------------------------------------
// Static text
// ---------------------------------------------------------------------------

TQWin32DialogItemStaticText::TQWin32DialogItemStaticText(int32_t id, bool isLink, const char* initialText,
                                                         int32_t flags)
    : TQWin32DialogItem(id, flags),
      link(isLink),
      hasText(initialText != nullptr),
      text(initialText),
      underlinedFont(nullptr),
      previousFont(nullptr)
{
}

// Covers the case where RestoreWindowProc has not run, since that method clears underlinedFont.
// The window may already be gone, hence IsWindow, and a font set by someone else in the meantime
// is left in place.
TQWin32DialogItemStaticText::~TQWin32DialogItemStaticText()
{
    if (underlinedFont) {
        if (controlHandle && IsWindow(controlHandle) &&
            reinterpret_cast<HFONT>(SendMessageW(controlHandle, WM_GETFONT, 0, 0)) == underlinedFont) {
            // A control keeps the font handle, not a copy, so ours must be taken out before it is
            // deleted.
            SendMessageW(controlHandle, WM_SETFONT, reinterpret_cast<WPARAM>(previousFont), FALSE);
        }
        DeleteObject(underlinedFont);
        underlinedFont = nullptr;
    }
}

bool TQWin32DialogItemStaticText::OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events)
{
    if (!TQWin32DialogItem::OnInitDialog(window, dialog, events)) return false;
    // A flag of its own is needed because an empty string is a real text that blanks the label,
    // while null keeps the template's.
    if (hasText) {
        TQString copy = text;
        copy.NullTerminate();
        SetWindowTextA(controlHandle, copy.GetData() ? copy.GetData() : "");
    }
    if (link) {
        previousFont = reinterpret_cast<HFONT>(SendMessageW(controlHandle, WM_GETFONT, 0, 0));
        LOGFONTW font = {};
        // WM_GETFONT answers null when the control uses the system font. The stock GUI font then
        // serves as the pattern, and previousFont stays null so that the system font is what gets
        // restored.
        HGDIOBJ source = previousFont ? static_cast<HGDIOBJ>(previousFont) : GetStockObject(DEFAULT_GUI_FONT);
        // If the font cannot be read or created, the label merely lacks its underline; it still
        // becomes clickable below.
        if (GetObjectW(source, sizeof(font), &font) == sizeof(font)) {
            font.lfUnderline = TRUE;
            underlinedFont = CreateFontIndirectW(&font);
            if (underlinedFont) SendMessageW(controlHandle, WM_SETFONT, reinterpret_cast<WPARAM>(underlinedFont), TRUE);
        }
        // A static control sends STN_CLICKED only with SS_NOTIFY.
        SetWindowLongW(controlHandle, GWL_STYLE, GetWindowLongW(controlHandle, GWL_STYLE) | SS_NOTIFY);
    }
    return true;
}

void TQWin32DialogItemStaticText::RestoreWindowProc()
{
    if (underlinedFont) {
        if (controlHandle && IsWindow(controlHandle)) {
            SendMessageW(controlHandle, WM_SETFONT, reinterpret_cast<WPARAM>(previousFont), FALSE);
        }
        // Deleted only after the control has its old font back; clearing the handle keeps the
        // destructor from deleting it again.
        DeleteObject(underlinedFont);
        underlinedFont = nullptr;
    }
    TQWin32DialogItem::RestoreWindowProc();
}

int32_t TQWin32DialogItemStaticText::OnCommand(int32_t, int32_t code, LPARAM)
{
    // The link flag is not tested: clicks depend on SS_NOTIFY, which OnInitDialog adds for links
    // and a template may set itself.
    if (code == STN_CLICKED) SendItemEvent(0, 0, 0, 0);
    return 1;
}

// ---------------------------------------------------------------------------
// Edit box
// ---------------------------------------------------------------------------

TQWin32DialogItemEditBox::TQWin32DialogItemEditBox(int32_t id, const char* initialText, bool select,
                                                   int32_t minimumLength, int32_t maximumLength)
    : TQWin32DialogItem(id, 0), text(initialText), minLength(minimumLength), maxLength(maximumLength), selectAll(select)
{
}

// The stored text is refreshed before the length check, so a rejected text is still kept. With a
// minimum of 3, "ab" is stored but an empty string is answered, which a caller cannot tell from an
// empty box.
TQString TQWin32DialogItemEditBox::GetText(bool validate)
{
    if (!controlHandle) return text;
    text = ReadControlText(controlHandle);
    if (validate) {
        const int32_t length = text.GetLength();
        if (minLength >= 0 && length < minLength) return TQString();
        if (maxLength >= 0 && length > maxLength) return TQString();
    }
    return text;
}

// On a single-line box SetWindowTextA raises EN_CHANGE, so setting the text from code can be
// reported like typing.
void TQWin32DialogItemEditBox::SetText(const char* newText, bool select)
{
    text = newText ? newText : "";
    if (!controlHandle) return;
    TQString copy = text;
    copy.NullTerminate();
    SetWindowTextA(controlHandle, copy.GetData() ? copy.GetData() : "");
    if (select) SendMessageW(controlHandle, EM_SETSEL, 0, static_cast<LPARAM>(GetWindowTextLengthW(controlHandle)));
}

bool TQWin32DialogItemEditBox::OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events)
{
    if (!TQWin32DialogItem::OnInitDialog(window, dialog, events)) return false;
    // A separate copy is passed because SetText assigns to the text member, which must not be its
    // own source.
    TQString start = text;
    start.NullTerminate();
    SetText(start.GetData(), selectAll);
    return true;
}

// Called for its side effect of storing the text; the validated answer is dropped.
void TQWin32DialogItemEditBox::CommitValue()
{
    GetText(true);
}

int32_t TQWin32DialogItemEditBox::OnCommand(int32_t id, int32_t code, LPARAM)
{
    if (id == controlId && code == EN_CHANGE) SendItemEvent(0, 0, 0, 0);
    return 0;
}

int32_t TQWin32DialogItemEditBox::GetTextLength()
{
    return controlHandle ? GetWindowTextLengthA(controlHandle) : -1;
}

int32_t TQWin32DialogItemEditBox::GetMinLength()
{
    return minLength;
}

void TQWin32DialogItemEditBox::SetMinLength(int32_t length)
{
    minLength = length;
}

int32_t TQWin32DialogItemEditBox::GetMaxLength()
{
    return maxLength;
}

// No limit is sent to the control, so longer typing stays possible; the new limit counts at the
// next GetText with validate.
void TQWin32DialogItemEditBox::SetMaxLength(int32_t length)
{
    maxLength = length;
}

void TQWin32DialogItemEditBox::SetTextNoSelect(const char* newText)
{
    if (controlHandle) SetText(newText, false);
}

// TRUE lets the user undo the replacement. The stored text follows only at the next GetText.
void TQWin32DialogItemEditBox::ReplaceSelection(const char* replacement)
{
    if (controlHandle) SendMessageA(controlHandle, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(replacement ? replacement : ""));
}

// The edit control's own conventions apply: 0 and -1 select everything, and a start of -1 removes
// the selection.
void TQWin32DialogItemEditBox::SetSelection(int32_t start, int32_t end)
{
    if (controlHandle) SendMessageW(controlHandle, EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
}

void TQWin32DialogItemEditBox::MoveCaretToEnd()
{
    if (!controlHandle) return;
    const int32_t length = GetWindowTextLengthW(controlHandle);
    // Equal start and end select nothing and just place the caret.
    SendMessageW(controlHandle, EM_SETSEL, static_cast<WPARAM>(length), static_cast<LPARAM>(length));
}
