// The text editor's messages and editing operations: keys and caret
// movement with the goal column, characters, inline composition, the
// candidate window, the pointer, clipboard text, style changes and nudges.
#include "win32/TQWin32Ime.h"

#include <string.h>

#include "win32/TQImeFont.h"
#include "win32/TQWin32Ime_p.h"
#include "win32/TQWin32Window.h"

namespace {

// A line break is held in the text as a single CR. LineStart and LineEnd look for nothing else,
// CopySelection adds the LF on the way out and ImeTextFromClipboard drops it on the way in.
const WCHAR kCR = 13;
const WCHAR kLF = 10;
const WCHAR kTab = 9;

bool IsHighSurrogate(WCHAR unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(WCHAR unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

bool KeyHeld(int key)
{
    // GetKeyState sets the high bit while the key is down, which makes the SHORT negative. It
    // reflects the key state that belongs to the message being handled.
    return GetKeyState(key) < 0;
}

// The code point that ends at index: 2 units when a pair ends there.
int32_t UnitsBefore(const TQWideString& text, int32_t index)
{
    const WCHAR* t = text.GetData();
    if (!t || index <= 0) return 0;
    // For the units A, high, low the answer is 2 at index 3 and 1 at index 1. At index 2, inside
    // the pair, the unit before is a high surrogate, so the answer is 1.
    if (index >= 2 && IsLowSurrogate(t[index - 1]) && IsHighSurrogate(t[index - 2])) return 2;
    return 1;
}

// Index after the last CR before index, or 0.
int32_t LineStart(const TQWideString& text, int32_t index)
{
    const WCHAR* t = text.GetData();
    // The scan begins one unit before index, so a caret standing right before a CR still belongs
    // to the line which that CR ends. In "ab", CR, "cd" index 2 gives 0 and index 3 gives 3.
    for (int32_t i = index - 1; i >= 0; --i) {
        if (t[i] == kCR) return i + 1;
    }
    return 0;
}

// Index of the first CR at or after index, or the length.
int32_t LineEnd(const TQWideString& text, int32_t index)
{
    const WCHAR* t = text.GetData();
    const int32_t length = text.GetLength();
    // The unit at index itself is tested, so a caret already before a CR stays there. In "ab", CR,
    // "cd" index 1 gives 2 and index 3 gives 5, the length.
    for (int32_t i = index; i < length; ++i) {
        if (t[i] == kCR) return i;
    }
    return length;
}

} // namespace

// ---------------------------------------------------------------------------
// Messages

int32_t TQWin32Ime::HandleMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    // IsUsable also brings caret and anchor into the text, so it has to run before the handlers
    // below, which index the text and the records with them.
    if (!IsUsable() || !active) return -1;
    switch (message) {
    case WM_KEYDOWN:
        return HandleKeyDown(wParam);
    case WM_CHAR:
        return HandleChar(wParam);
    case WM_SYSKEYDOWN:
        // Arrow keys arrive as WM_SYSKEYDOWN while Alt is held. Other Alt combinations answer -1
        // so that the owner's dispatch goes on with them.
        switch (wParam) {
        case VK_LEFT: NudgeSelection(-1.0f, 0.0f); return 0;
        case VK_UP: NudgeSelection(0.0f, -1.0f); return 0;
        case VK_RIGHT: NudgeSelection(1.0f, 0.0f); return 0;
        case VK_DOWN: NudgeSelection(0.0f, 1.0f); return 0;
        default: return -1;
        }
    case WM_IME_STARTCOMPOSITION:
        // While this is set, HandleChar swallows characters and HandleComposition discards the
        // previous composition before it reads the next one.
        composing = true;
        return 0;
    case WM_IME_COMPOSITION:
        return HandleComposition(lParam);
    case WM_IME_ENDCOMPOSITION:
        composing = false;
        ResetComposition();
        return 0;
    case WM_IME_NOTIFY:
        if (wParam == IMN_OPENCANDIDATE) PlaceCandidateWindow();
        // The notification is passed on even after the candidate window was placed, so the owner's
        // dispatch still sees it.
        return -1;
    default:
        return -1;
    }
}

int32_t TQWin32Ime::HandleKeyDown(WPARAM key)
{
    TQWin32ImeData& data = *currentData;
    const bool vertical = data.vertical != 0;
    // The keys that move between lines keep the goal column: Up and Down in
    // horizontal writing, Left and Right (the column moves) in vertical.
    const bool lineKey = vertical ? (key == VK_LEFT || key == VK_RIGHT) : (key == VK_UP || key == VK_DOWN);
    // -1 stands for no goal column; the next line key then takes the column from the caret.
    if (!lineKey) data.goalColumn = -1;

    const TQWideString& text = data.text;
    const int32_t length = text.GetLength();
    const int32_t caret = data.caret;
    int32_t n = caret;
    switch (key) {
    case VK_HOME:
        // Home and End without Control go by the CRs in the text, not by the laid-out lines in
        // data.lines.
        n = KeyHeld(VK_CONTROL) ? 0 : LineStart(text, caret);
        break;
    case VK_END:
        n = KeyHeld(VK_CONTROL) ? length : LineEnd(text, caret);
        break;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        int32_t c = 0;
        int32_t l = 0;
        // c is a step along the text and l a step between lines. In vertical writing Down is the
        // next character and Left the next line, because the columns run right to left.
        if (!vertical) {
            c = key == VK_LEFT ? -1 : (key == VK_RIGHT ? 1 : 0);
            l = key == VK_UP ? -1 : (key == VK_DOWN ? 1 : 0);
        } else {
            c = key == VK_UP ? -1 : (key == VK_DOWN ? 1 : 0);
            l = key == VK_LEFT ? 1 : (key == VK_RIGHT ? -1 : 0);
        }
        // Both steps cover a whole code point, so the caret does not stop between the units of a
        // surrogate pair.
        if (c < 0 && n > 0) n -= UnitsBefore(text, n);
        if (c > 0 && n < length) n += ImeCodePointLength(text.GetData(), length, n);
        if (l != 0) {
            const int32_t s = LineStart(text, n);
            int32_t from = -1;
            int32_t to = -1;
            // s - 1 is the index of the CR that ends the previous line, so that line spans from up
            // to, but not including, s - 1. In "abc", CR, "de" with the caret at 5, s is 4, the
            // target line is 0 to 3, the column is 1 and the caret lands at 1.
            if (l < 0 && s > 0) {
                from = LineStart(text, s - 1);
                to = s - 1;
            } else if (l > 0 && n < length) {
                const int32_t e = LineEnd(text, n);
                // When the line ends at the text's end there is no next line; from stays -1 and
                // the caret does not move.
                if (e < length) {
                    from = e + 1;
                    to = LineEnd(text, e + 1);
                }
            }
            if (from >= 0) {
                // Columns count code points, not units. With lines "abcde", "ab", "abcde" and the
                // caret at 5, Down stores goal 5 and lands at 8, the end of the short line. The
                // next Down finds column 2, takes the goal 5 instead and lands at 14.
                int32_t column = text.CountCodePoints(s, n);
                if (data.goalColumn == -1) {
                    data.goalColumn = column;
                } else if (data.goalColumn > column) {
                    column = data.goalColumn;
                }
                const int32_t lineLength = text.CountCodePoints(from, to);
                // Capping the column at the line's length keeps the caret before the CR of the
                // target line.
                n = text.StepCodePoints(from, column < lineLength ? column : lineLength);
            }
        }
        break;
    }
    case VK_BACK:
    case VK_DELETE: {
        bool deleted = false;
        if (HasSelection()) {
            // DeleteSelection answers the start but leaves the caret alone, so the caller has to
            // store it. ClearAnchor follows below, as the anchor would otherwise point into the
            // changed text.
            data.caret = DeleteSelection(nullptr);
            deleted = true;
        } else if (key == VK_BACK && data.caret > 0) {
            // The caret moves back by what went; read it before, as the
            // removal's layout brings a caret past the end into the text.
            const int32_t caretBefore = data.caret;
            data.caret = caretBefore - DeleteBackward();
            deleted = true;
        } else if (key == VK_DELETE && data.caret < length) {
            // The caret stays where it is, since the text after it moves up to it.
            DeleteForward();
            deleted = true;
        }
        ClearAnchor();
        if (deleted) {
            UpdateCaret();
            Redraw(0, 0);
        }
        return 0;
    }
    default:
        return -1;
    }

    if (n != caret) {
        if (KeyHeld(VK_SHIFT)) {
            // The anchor is set once, at the place where the selection began; later Shift moves
            // change just the caret. From caret 3, two steps right give anchor 3 and caret 5.
            if (data.anchor == -1) data.anchor = caret;
            Notify(kImeNotifySelection);
            data.caret = n;
            UpdateCaret();
            Redraw(0, 0);
        } else {
            const bool cleared = ClearAnchor();
            data.caret = n;
            UpdateCaret();
            // Moving the caret alone changes no glyph, so a redraw is needed just when a selection
            // mark has to disappear.
            if (cleared) Redraw(0, 0);
        }
    }
    // An arrow key at the edge of the text counts as handled too, so it does not reach the rest of
    // the owner's dispatch.
    return 0;
}

int32_t TQWin32Ime::HandleChar(WPARAM wParam)
{
    // Composed text comes in through HandleComposition; taking characters here as well could
    // insert it twice.
    if (composing) return 0;
    TQWin32ImeData& data = *currentData;
    const WCHAR ch = static_cast<WCHAR>(wParam & 0xFFFF);
    // Control with a letter arrives as the letter's place in the alphabet: 1 is A, 3 is C, 22 is V
    // and 24 is X; 27 is Escape. These return before the selection is replaced further down.
    switch (ch) {
    case 1: SelectAll(); return 0;
    case 3: CopySelection(false); return 0;
    case 24: CopySelection(true); return 0;
    case 22: Paste(); return 0;
    case 27:
        ClearAnchor();
        UpdateCaret();
        Redraw(1, 0);
        Notify(kImeNotifyEscape);
        return 0;
    default: break;
    }
    // The remaining control codes are dropped. Backspace is one of them: it arrives here as 8
    // after HandleKeyDown has already done the deletion.
    if (ch < 32 && ch != kCR && ch != kTab) return 0;
    TQArray<TQWin32ImeStatus> kept;
    // The records of the replaced characters are kept, so the typed character takes the font and
    // colour of the first one it replaces.
    if (HasSelection()) data.caret = DeleteSelection(&kept);
    ClearAnchor();
    const WCHAR one[2] = {ch, 0};
    InsertText(&kept, TQWideString(one));
    // InsertText leaves the caret alone. The step is one unit, because each message brings one
    // unit and a surrogate pair comes as two messages.
    data.caret += 1;
    UpdateCaret();
    Redraw(0, 0);
    return 0;
}

int32_t TQWin32Ime::HandleComposition(LPARAM flags)
{
    HIMC context = input->GetContext(owner->handle);
    if (!context) return 0;
    TQWin32ImeData& data = *currentData;
    // A composition message replaces the earlier composition rather than adding to it, so the old
    // string, records and clauses go first.
    if (composing) ResetComposition();

    if (flags & GCS_RESULTSTR) {
        const LONG bytes = input->GetCompositionString(context, GCS_RESULTSTR, nullptr, 0);
        TQWideString result;
        if (bytes >= 2 && result.SetLength(int32_t(bytes / 2))) {
            const LONG got = input->GetCompositionString(context, GCS_RESULTSTR, result.GetData(), DWORD(bytes));
            // The second call may deliver less than the size first reported. With 6 bytes
            // announced and 4 copied the string shrinks from 3 units to 2; an error leaves it
            // empty.
            if (got < bytes) result.SetLength(got > 0 ? int32_t(got / 2) : 0);
        }
        if (!result.IsEmpty()) {
            TQArray<TQWin32ImeStatus> kept;
            // Finished text replaces the selection just as typed text does, with the old records
            // carried over to it.
            if (HasSelection()) data.caret = DeleteSelection(&kept);
            ClearAnchor();
            InsertText(&kept, result);
            data.caret += result.GetLength();
        }
    } else if (flags & GCS_COMPSTR) {
        const LONG bytes = input->GetCompositionString(context, GCS_COMPSTR, nullptr, 0);
        if (bytes >= 2 && compositionString.SetLength(int32_t(bytes / 2))) {
            const LONG got = input->GetCompositionString(context, GCS_COMPSTR, compositionString.GetData(), DWORD(bytes));
            if (got < bytes) compositionString.SetLength(got > 0 ? int32_t(got / 2) : 0);
        }
        if (compositionString.IsEmpty()) {
            compositionString = TQWideString();
            // Laying out again takes the previous composition off the display when the input
            // method has emptied its string.
            Layout();
        } else {
            // The composition is not in the document's text yet. Its units get their own records,
            // all in the style that typed text would take at the caret.
            const TQWin32ImeStatus style = GetStyleAtCaret();
            const int32_t units = compositionString.GetLength();
            if (compositionRecords.SetSize(units)) {
                for (int32_t i = 0; i < units; ++i) compositionRecords[i] = style;
            } else {
                // Without a record for each unit the string cannot be laid out, so it is dropped
                // rather than left without records.
                compositionString = TQWideString();
            }
            Layout();
            if (flags & GCS_COMPATTR) {
                const LONG size = input->GetCompositionString(context, GCS_COMPATTR, nullptr, 0);
                if (size >= 0 && attributes.SetSize(int32_t(size))) {
                    attributeCount = int32_t(size);
                    if (size > 0) input->GetCompositionString(context, GCS_COMPATTR, attributes.GetData(), DWORD(size));
                }
            }
            if (flags & GCS_CURSORPOS) {
                // For the cursor position the return value itself is the answer; no buffer is
                // filled.
                compositionCursor = input->GetCompositionString(context, GCS_CURSORPOS, nullptr, 0);
            }
            if (flags & GCS_COMPCLAUSE) {
                const LONG size = input->GetCompositionString(context, GCS_COMPCLAUSE, nullptr, 0);
                // Clause offsets are 4 bytes each and the size is rounded up, so the array covers
                // every byte the call may write: 10 bytes give 3 entries.
                const int32_t count = size > 0 ? int32_t((size + 3) / 4) : 0;
                if (size >= 0 && clauseOffsets.SetSize(count) && count > 0) {
                    // The list is zeroed first, so entries that the read does not fill hold 0 and
                    // not leftover memory.
                    memset(clauseOffsets.GetData(), 0, size_t(count) * 4);
                    input->GetCompositionString(context, GCS_COMPCLAUSE, clauseOffsets.GetData(), DWORD(size));
                }
            }
        }
    } else {
        // With neither a result nor a composition string, this layout makes the reset above take
        // effect.
        Layout();
    }
    // No path returns between obtaining the context and this line, so it is given back once. Keep
    // it so when adding a branch.
    input->ReleaseContext(owner->handle, context);
    UpdateCaret();
    Redraw(0, 0);
    return 0;
}

void TQWin32Ime::PlaceCandidateWindow()
{
    if (!owner || !currentData) return;
    HIMC context = input->GetContext(owner->handle);
    if (!context) return;
    // The candidate list should stay off the clause being converted. Failing that the whole
    // composition is taken, and failing that the bounds of the text.
    VMRect area = targetClauseArea;
    if (area.IsEmpty()) area = compositionArea;
    if (area.IsEmpty()) currentData->GetBounds(area);
    RECT rect = {area.left, area.top, area.right, area.bottom};
    // The owner rewrites rect in place, so it must be read into the form after this call.
    // CFS_EXCLUDE then asks the input method to keep the candidate window out of that area.
    Notify(kImeNotifyCandidate, reinterpret_cast<intptr_t>(&rect));
    CANDIDATEFORM form;
    memset(&form, 0, sizeof(form));
    form.dwIndex = 0;
    form.dwStyle = CFS_EXCLUDE;
    form.ptCurrentPos.x = 0;
    form.ptCurrentPos.y = 0;
    form.rcArea = rect;
    input->SetCandidateWindow(context, &form);
    input->ReleaseContext(owner->handle, context);
}

// ---------------------------------------------------------------------------
// Editing

TQWin32ImeStatus TQWin32Ime::GetStyleAtCaret()
{
    TQWin32ImeStatus style;
    if (!owner || !currentData) return style;
    TQWin32ImeData& data = *currentData;
    const int32_t length = data.text.GetLength();
    // Only a caret strictly inside the text takes the style of the character before it. In a text
    // of 4 units, caret 2 uses record 1, while carets 0 and 4 get the owner's default colour and
    // font.
    if (data.caret > 0 && data.caret < length && data.HasMatchingRecords()) {
        style = data.characters[data.caret - UnitsBefore(data.text, data.caret)];
        return style;
    }
    style.color = static_cast<uint32_t>(Notify(kImeNotifyDefaultColor));
    TQWin32FontObject* font = reinterpret_cast<TQWin32FontObject*>(Notify(kImeNotifyDefaultFont));
    // New text never goes without a font: a document could not store it.
    if (!IsImeFontUsable(font)) font = GetImeDefaultFont(GetImeFontSource());
    style.SetFont(font);
    return style;
}

void TQWin32Ime::InsertText(const TQArray<TQWin32ImeStatus>* kept, const TQWideString& string)
{
    if (!IsUsable() || string.IsEmpty()) return;
    TQWin32ImeData& data = *currentData;
    // The style is read before the text changes: GetStyleAtCaret needs one record per unit, which
    // does not hold between the two insertions below.
    const TQWin32ImeStatus style = GetStyleAtCaret();
    const int32_t units = string.GetLength();
    if (!data.text.Insert(data.caret, string)) return;
    for (int32_t i = 0; i < units; ++i) {
        // Replaced text hands its styles on by position. With 2 kept records and 5 new units, the
        // first 2 take the kept ones and the other 3 the style at the caret.
        const TQWin32ImeStatus& record = kept && kept->GetCount() > i ? (*kept)[i] : style;
        if (data.characters.InsertAt(data.caret + i, record) < 0) {
            // Keep text and records in step: take the text back.
            if (i > 0) data.characters.RemoveAt(data.caret, i);
            data.text.Remove(data.caret, units);
            return;
        }
    }
    Layout();
    Notify(kImeNotifyInserted);
}

int32_t TQWin32Ime::DeleteSelection(TQArray<TQWin32ImeStatus>* removed)
{
    // Callers assign the answer to the caret, so the paths that remove nothing mostly hand back
    // the caret itself and the assignment changes nothing.
    if (!owner) return currentData ? currentData->caret : 0;
    if (!IsUsable()) return 0;
    TQWin32ImeData& data = *currentData;
    if (data.anchor == -1) return data.caret;
    // The anchor may lie on either side of the caret. Anchor 7 and caret 3 remove units 3 to 6 and
    // answer 3.
    const int32_t s = data.anchor < data.caret ? data.anchor : data.caret;
    const int32_t e = data.anchor < data.caret ? data.caret : data.anchor;
    if (e <= s) return s;
    if (removed) {
        for (int32_t i = s; i < e; ++i) removed->Add(data.characters[i]);
    }
    // The text goes first and the records follow only on success, so a failed removal leaves both
    // unchanged and in step.
    if (!data.text.Remove(s, e - s)) return data.caret;
    data.characters.RemoveAt(s, e - s);
    Layout();
    Notify(kImeNotifyRemoved);
    // Anchor and caret still hold their old values here. The callers in this file store the answer
    // and then call ClearAnchor.
    return s;
}

int32_t TQWin32Ime::DeleteForward()
{
    if (!IsUsable()) return 0;
    TQWin32ImeData& data = *currentData;
    const int32_t n = ImeCodePointLength(data.text.GetData(), data.text.GetLength(), data.caret);
    if (n == 0 || !data.text.Remove(data.caret, n)) return 0;
    data.characters.RemoveAt(data.caret, n);
    Layout();
    Notify(kImeNotifyRemoved);
    return n;
}

int32_t TQWin32Ime::DeleteBackward()
{
    if (!IsUsable()) return 0;
    TQWin32ImeData& data = *currentData;
    const int32_t n = UnitsBefore(data.text, data.caret);
    // The caret is not moved; the caller subtracts the units answered, 2 for a surrogate pair.
    if (n == 0 || !data.text.Remove(data.caret - n, n)) return 0;
    data.characters.RemoveAt(data.caret - n, n);
    Layout();
    Notify(kImeNotifyRemoved);
    return n;
}

void TQWin32Ime::SelectAll()
{
    if (!IsUsable() || currentData->IsEmpty()) return;
    currentData->anchor = 0;
    currentData->caret = currentData->text.GetLength();
    Notify(kImeNotifySelection);
    UpdateCaret();
    Redraw(0, 0);
}

void TQWin32Ime::NudgeSelection(float dx, float dy)
{
    if (!IsUsable()) return;
    TQWin32ImeData& data = *currentData;
    const int32_t length = data.text.GetLength();
    // The selection is half-open; without one the character after the caret
    // moves (both units of a pair).
    int32_t start = data.caret;
    int32_t end = data.caret + ImeCodePointLength(data.text.GetData(), length, data.caret);
    if (HasSelection()) {
        start = data.anchor < data.caret ? data.anchor : data.caret;
        end = data.anchor < data.caret ? data.caret : data.anchor;
    }
    if (end > length) end = length;
    if (start >= end) return;
    for (int32_t i = start; i < end; ++i) {
        TQWin32ImeStatus& r = data.characters[i];
        // The record's offsets follow the writing direction. In vertical writing along runs
        // downwards and across runs leftwards, so a move left, dx of -1, adds 1 to acrossOffset.
        // Repeated nudges add up.
        if (!data.vertical) {
            r.alongOffset += dx;
            r.acrossOffset += dy;
        } else {
            r.alongOffset += dy;
            r.acrossOffset -= dx;
        }
    }
    Layout();
    UpdateCaret();
    Redraw(0, 0);
}

void TQWin32Ime::SetSelectionStyle(TQWin32FontObject* font, uint32_t colour)
{
    if (!IsUsable() || !HasSelection()) return;
    TQWin32ImeData& data = *currentData;
    // An unusable font is replaced once, before the loop, so the whole selection gets the same
    // font.
    if (!IsImeFontUsable(font)) font = GetImeDefaultFont(GetImeFontSource());
    const int32_t s = data.anchor < data.caret ? data.anchor : data.caret;
    const int32_t e = data.anchor < data.caret ? data.caret : data.anchor;
    for (int32_t i = s; i < e; ++i) {
        data.characters[i].color = colour;
        data.characters[i].SetFont(font);
    }
    // A new font can change the character boxes, so the layout is redone before the caret is
    // placed. Caret and anchor are untouched and the selection remains.
    Layout();
    UpdateCaret();
    Redraw(0, 0);
}

// ---------------------------------------------------------------------------
// Clipboard

TQWideString ImeTextFromClipboard(const WCHAR* units, size_t blockBytes)
{
    TQWideString string;
    if (!units) return string;
    // An odd last byte is ignored: 7 bytes give a limit of 3 units. The limit is tested before the
    // unit is read, so the scan stays within the block.
    const size_t limit = blockBytes / sizeof(WCHAR);
    size_t length = 0;
    while (length < limit && units[length] != 0) ++length;
    size_t kept = 0;
    // The units to keep are counted first so that the string is sized exactly. The units a, CR,
    // LF, b give 3.
    for (size_t i = 0; i < length; ++i) {
        if (units[i] != kLF) ++kept;
    }
    // The upper bound keeps the count within int32_t before it is narrowed.
    if (kept == 0 || kept > size_t(INT32_MAX / 2) || !string.SetLength(int32_t(kept))) return TQWideString();
    WCHAR* out = string.GetData();
    for (size_t i = 0; i < length; ++i) {
        if (units[i] != kLF) *out++ = units[i];
    }
    return string;
}

void TQWin32Ime::CopySelection(bool cut)
{
    if (!IsUsable() || !HasSelection()) return;
    TQWin32ImeData& data = *currentData;
    const int32_t s = data.anchor < data.caret ? data.anchor : data.caret;
    const int32_t e = data.anchor < data.caret ? data.caret : data.anchor;
    // Each CR leaves as CR LF, so it needs one more unit. Five selected units with one CR make 6,
    // and with the closing zero the block has 14 bytes.
    int32_t breaks = 0;
    for (int32_t i = s; i < e; ++i) {
        if (data.text.GetData()[i] == kCR) ++breaks;
    }
    const int32_t units = e - s + breaks;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, SIZE_T(units + 1) * 2);
    if (!block) return;
    WCHAR* out = static_cast<WCHAR*>(GlobalLock(block));
    if (!out) {
        GlobalFree(block);
        return;
    }
    int32_t o = 0;
    for (int32_t i = s; i < e; ++i) {
        out[o++] = data.text.GetData()[i];
        if (data.text.GetData()[i] == kCR) out[o++] = kLF;
    }
    out[o] = 0;
    GlobalUnlock(block);
    bool taken = false;
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        // Once SetClipboardData succeeds the system owns the block and it must not be freed here.
        // On failure it is still ours.
        taken = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        CloseClipboard();
    }
    if (!taken) {
        GlobalFree(block);
        return;
    }
    // The selection is deleted only after the clipboard has taken the text, so a failed cut loses
    // nothing.
    if (cut) {
        data.caret = DeleteSelection(nullptr);
        ClearAnchor();
        UpdateCaret();
        Redraw(0, 0);
    }
}

void TQWin32Ime::Paste()
{
    if (!IsUsable() || !IsClipboardFormatAvailable(CF_UNICODETEXT)) return;
    if (!OpenClipboard(nullptr)) return;
    TQWideString string;
    // The block stays the clipboard's property: it is copied and unlocked before CloseClipboard
    // and is not freed.
    HANDLE block = GetClipboardData(CF_UNICODETEXT);
    const WCHAR* text = block ? static_cast<const WCHAR*>(GlobalLock(block)) : nullptr;
    if (text) {
        string = ImeTextFromClipboard(text, GlobalSize(block));
        GlobalUnlock(block);
    }
    CloseClipboard();
    // This test comes before the selection is deleted, so a clipboard without usable text leaves
    // the selection in place.
    if (string.IsEmpty()) return;
    TQWin32ImeData& data = *currentData;
    TQArray<TQWin32ImeStatus> kept;
    if (HasSelection()) data.caret = DeleteSelection(&kept);
    ClearAnchor();
    InsertText(&kept, string);
    data.caret += string.GetLength();
    UpdateCaret();
    Redraw(0, 0);
}

// ---------------------------------------------------------------------------
// Pointer

bool TQWin32Ime::MoveCaretToPoint(int32_t x, int32_t y, bool extend)
{
    return MoveCaretToHit(x, y, extend, false);
}

bool TQWin32Ime::MoveCaretToPointVertical(int32_t x, int32_t y, bool extend)
{
    return MoveCaretToHit(x, y, extend, true);
}

// Lines are found across the writing direction, characters along it. In
// vertical writing the columns run right to left: a point right of the
// first column lies before it, one left of the last column after it. A
// point before the first line puts the caret at 0, one after the last line
// at that line's end.
bool TQWin32Ime::MoveCaretToHit(int32_t x, int32_t y, bool extend, bool vertical)
{
    if (!IsUsable()) return false;
    TQWin32ImeData& data = *currentData;
    const TQArray<TQWin32ImeLineInfo>& lines = data.lines;
    const int32_t length = data.text.GetLength();
    const int32_t count = lines.GetCount();

    int32_t d = -1;
    for (int32_t i = 0; i < count; ++i) {
        const VMRect& box = lines[i].box;
        if (!vertical) {
            if (y < box.top) break;
            d = i;
            if (y < box.bottom) break;
            d = i + 1;
        } else {
            if (x >= box.right) break;
            d = i;
            if (x >= box.left) break;
            d = i + 1;
        }
    }

    bool hit = false;
    int32_t n = 0;
    if (d >= count && count > 0) {
        n = lines[count - 1].end;
    } else if (d >= 0 && d < count) {
        int32_t f = lines[d].first;
        int32_t e = lines[d].end;
        if (f < 0) f = 0;
        if (e > length) e = length;
        // h records how far the point lies along the line: f - 1 means before its first character,
        // and it moves past each character the point has left behind.
        int32_t h = f - 1;
        for (int32_t i = f; i < e; i += ImeCodePointLength(data.text.GetData(), length, i)) {
            const VMRect& box = data.characters[i].box;
            const int32_t along = vertical ? y : x;
            const int32_t low = vertical ? box.top : box.left;
            const int32_t high = vertical ? box.bottom : box.right;
            if (along < low) break;
            h = i;
            if (along < high) {
                // A hit puts the caret before the character wherever in its box the point lies;
                // there is no rounding to the nearer edge.
                n = i;
                hit = true;
                break;
            }
            h = i + 1;
        }
        // For a line of single units 4 to 6, a point before it gives 4 and one past it gives 7. A
        // point in a gap between two characters leaves the caret where it is.
        if (!hit) n = h < f ? f : (h >= e ? e : data.caret);
    }
    if (n > length) n = length;
    if (n < 0) n = 0;

    // The answer tells whether the point lay on a character, not whether the caret moved. A point
    // at the caret's own place also leaves an existing selection as it is.
    if (n == data.caret) return hit;
    if (extend) {
        if (n == data.anchor) return hit;
        // Dragging moves the anchor and leaves the caret at the place of the press, the reverse of
        // Shift with the arrow keys. Other code takes the lower of the two as the start, so both
        // forms work.
        data.anchor = n;
        Notify(kImeNotifySelection);
        data.goalColumn = -1;
        UpdateCaret();
        Redraw(0, 0);
    } else {
        data.caret = n;
        const bool cleared = ClearAnchor();
        // A pointer move begins a new column, so a goal left by earlier line keys must not pull
        // the next one back.
        data.goalColumn = -1;
        UpdateCaret();
        if (cleared) Redraw(0, 0);
    }
    return hit;
}
