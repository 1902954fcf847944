// Integer and decimal spin items.
#include "win32/TQWin32DialogItemSpin.h"

#include <commctrl.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "core/TQLog.h"
#include "core/text/TQStringUtil.h"
#include "win32/TQWin32DialogNumberText.h"

// Bytes of an edit box the integer kinds read, and the decimal kinds.
static const int32_t kIntegerTextBytes = 15;
// The buffers are declared one byte larger than these counts, because ReadNumberText keeps the
// last byte for the zero. A longer text is cut, not rejected.
static const int32_t kDecimalTextBytes = 127;

// ---------------------------------------------------------------------------
// Integer spin
// ---------------------------------------------------------------------------

TQWin32DialogItemSpin::TQWin32DialogItemSpin(int32_t upDownId, int32_t startValue, int32_t low, int32_t high,
                                             int32_t edit)
    : TQWin32DialogItem(upDownId, 0),
      value(startValue),
      minimum(low),
      maximum(high),
      editId(edit),
      editHandle(nullptr),
      editInitialRect{0, 0, 0, 0},
      editCurrentRect{0, 0, 0, 0},
      lastWritten(startValue)
{
}

// With editId 0 there is no edit box, so an incoming id of 0 must not match through it.
bool TQWin32DialogItemSpin::IsId(int32_t id)
{
    return id == controlId || (editId != 0 && id == editId);
}

// The null test comes first because editHandle stays null without an edit box, and a null hwnd
// would otherwise match it.
bool TQWin32DialogItemSpin::IsHandle(HWND hwnd)
{
    return hwnd && (hwnd == controlHandle || hwnd == editHandle);
}

void TQWin32DialogItemSpin::Enable(bool on)
{
    TQWin32DialogItem::Enable(on);
    if (editHandle) EnableWindow(editHandle, on ? TRUE : FALSE);
}

bool TQWin32DialogItemSpin::Show(bool on)
{
    const bool wasVisible = TQWin32DialogItem::Show(on);
    if (editHandle) ShowWindow(editHandle, on ? SW_SHOW : SW_HIDE);
    return wasVisible;
}

// Binds the edit box before the range and value are sent, because the forced SetValue at the end
// writes its text. A failed lookup ends the setup before either is sent.
bool TQWin32DialogItemSpin::OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events)
{
    if (!TQWin32DialogItem::OnInitDialog(window, dialog, events)) return false;
    if (editId != 0) {
        editHandle = GetDlgItem(dialog, editId);
        if (!editHandle) {
            WriteLog("[TQWin32DialogItemSpin::OnInitDialog]ダイアログアイテム%dが取得できません。\n", static_cast<int>(editId));
            return false;
        }
        // The initial rectangle stays as the reference for every later Reposition, while the
        // current one is handed to MoveCompanion by pointer.
        editInitialRect = GetRectInDialog(editHandle);
        editCurrentRect = editInitialRect;
    }
    // The range must go first: an up-down holds UDM_SETPOS32 to its own range, which by default
    // covers 0 to 100, so a start value of 500 would be cut.
    SetRange(minimum, maximum);
    SetValue(value, true, true);
    return true;
}

void TQWin32DialogItemSpin::CommitValue()
{
    GetValue();
}

void TQWin32DialogItemSpin::Reposition(int32_t width, int32_t height, int32_t baseWidth, int32_t baseHeight,
                                       const POINT* offset, bool force)
{
    TQWin32DialogItem::Reposition(width, height, baseWidth, baseHeight, offset, force);
    if (layoutFlags != 0 && editHandle) MoveCompanion(editHandle, editInitialRect, &editCurrentRect);
}

// Works before the control exists too: the limits are stored, and OnInitDialog sends them later.
// The current value is not clamped here; that happens at the next SetValue or edit.
void TQWin32DialogItemSpin::SetRange(int32_t low, int32_t high)
{
    if (controlHandle) SendMessageW(controlHandle, UDM_SETRANGE32, static_cast<WPARAM>(low), static_cast<LPARAM>(high));
    minimum = low;
    maximum = high;
}

// Refreshes the stored value as a side effect, which is what CommitValue relies on. Without an
// edit box the position is taken even when the control reports a failure.
int32_t TQWin32DialogItemSpin::GetValue()
{
    if (!controlHandle) return value;
    BOOL failed = FALSE;
    const int32_t position =
        static_cast<int32_t>(SendMessageW(controlHandle, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)));
    // With its buddy showing text it cannot read (typed "6,000" beyond the
    // range, say) the up-down answers its old position: the value accepted
    // from the edit box is the one that holds.
    value = failed && editHandle ? lastWritten : position;
    return value;
}

void TQWin32DialogItemSpin::WriteEdit(int32_t number)
{
    lastWritten = number;
    if (!editHandle) return;
    // The longest text, "-2147483648", takes 11 characters and the zero, so 16 bytes are enough.
    char text[16];
    snprintf(text, sizeof(text), "%d", static_cast<int>(number));
    SetWindowTextA(editHandle, text);
}

// Sends no item event itself. With the range 0 to 100, a call with 150 stores 100 and writes "100"
// into the edit box; a call with 50 and no force leaves the text to the up-down's own buddy
// update.
int32_t TQWin32DialogItemSpin::SetValue(int32_t newValue, bool, bool force)
{
    const int32_t clamped = ClampInt32(newValue, minimum, maximum);
    value = clamped;
    if (controlHandle) {
        // The up-down may rewrite its buddy; what it writes is this value.
        lastWritten = clamped;
        SendMessageW(controlHandle, UDM_SETPOS32, 0, static_cast<LPARAM>(clamped));
    }
    if (editHandle && (clamped != newValue || force)) WriteEdit(clamped);
    return clamped;
}

// Accepts typed numbers at once but corrects the text only on focus loss. With the range 0 to 100,
// typing "250" sets the value to 100 and reports it while the box still shows 250; EN_KILLFOCUS
// then writes "100".
int32_t TQWin32DialogItemSpin::OnCommand(int32_t id, int32_t code, LPARAM)
{
    if (editId == 0 || id != editId || !editHandle) return 0;
    if (code != EN_CHANGE && code != EN_KILLFOCUS) return 0;
    char text[kIntegerTextBytes + 1];
    // The cut comes before the commas are removed, so they count toward the 15 bytes;
    // "-2,147,483,648" has 14 and still fits.
    const int32_t length = ReadNumberText(editHandle, text, sizeof(text));
    // An emptied box is usually the middle of retyping, so it changes nothing yet. On focus loss
    // it counts as 0 and is clamped, giving 5 for a range of 5 to 50.
    if (length == 0 && code == EN_CHANGE) return 0;
    // Kept in 64 bits so that "3000000000" is still seen as outside the range instead of wrapping.
    const int64_t typed = length == 0 ? 0 : ParseTypedInteger(text);
    const int32_t clamped = ClampInt32(typed, minimum, maximum);
    const bool outside = typed != clamped;
    if (clamped != lastWritten) {
        // Stored before the event goes out, so that a notification arriving while the receiver
        // runs is compared with the new value.
        lastWritten = clamped;
        value = clamped;
        SendItemEvent(0, clamped, 0, 0);
    }
    if (code == EN_KILLFOCUS && (outside || length == 0)) WriteEdit(clamped);
    return 0;
}

// Scroll messages of other controls get 0, so the check on hwnd keeps this item from claiming
// them; its own answer 1 even when the position is unchanged.
int32_t TQWin32DialogItemSpin::OnNotify(HWND hwnd, UINT message, WPARAM, LPARAM)
{
    if ((message != WM_VSCROLL && message != WM_HSCROLL) || !controlHandle || hwnd != controlHandle) return 0;
    const int32_t position = static_cast<int32_t>(SendMessageW(controlHandle, UDM_GETPOS32, 0, 0));
    // One click comes as the buddy's new text (reported through the edit
    // box) and two scroll messages (the step and the release): only a
    // position not reported yet is a change.
    const bool changed = position != lastWritten;
    lastWritten = position;
    value = position;
    if (changed) SendItemEvent(0, position, 0, 0);
    return 1;
}

// ---------------------------------------------------------------------------
// Decimal spin
// ---------------------------------------------------------------------------

// Printed with the decimals: what the edit box shows.
static TQString PrintDecimal(int32_t decimals, double number)
{
    return FormatDouble(decimals, number);
}

// Passes a number through its printed text, so the result equals what OnCommand later parses from
// the edit box. A third, for example, differs from its few printed digits and would look like a
// change. The copy is needed because NullTerminate works on the string itself.
static double ReadBack(const TQString& printed)
{
    TQString copy = printed;
    copy.NullTerminate();
    return ParseTypedDecimalPrefix(copy.GetData());
}

TQWin32DialogItemDecimalSpin::TQWin32DialogItemDecimalSpin(int32_t upDownId, int32_t edit, int32_t places,
                                                           double startValue, double low, double high,
                                                           double stepValue)
    : TQWin32DialogItem(upDownId, 0),
      editId(edit),
      editHandle(nullptr),
      editInitialRect{0, 0, 0, 0},
      editCurrentRect{0, 0, 0, 0},
      current(0),
      decimals(places < 0 ? 0 : places > 15 ? 15 : places),
      start(startValue),
      minimum(low),
      maximum(high),
      step(stepValue)
{
    // Written as a negated comparison so that a NaN step is caught along with zero and negative
    // ones. With 2 decimals the replacement is about 0.01, with 0 decimals it is 1.
    if (!(step >= 0.000001)) step = pow(0.1, decimals);
    // Not clamped yet; the SetValue call in OnInitDialog does that.
    current = ReadBack(PrintDecimal(decimals, start));
}

bool TQWin32DialogItemDecimalSpin::IsId(int32_t id)
{
    return id == controlId || (editId != 0 && id == editId);
}

bool TQWin32DialogItemDecimalSpin::IsHandle(HWND hwnd)
{
    return hwnd && (hwnd == controlHandle || hwnd == editHandle);
}

void TQWin32DialogItemDecimalSpin::Enable(bool on)
{
    TQWin32DialogItem::Enable(on);
    if (editHandle) EnableWindow(editHandle, on ? TRUE : FALSE);
}

bool TQWin32DialogItemDecimalSpin::Show(bool on)
{
    const bool wasVisible = TQWin32DialogItem::Show(on);
    if (editHandle) ShowWindow(editHandle, on ? SW_SHOW : SW_HIDE);
    return wasVisible;
}

bool TQWin32DialogItemDecimalSpin::OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events)
{
    if (!TQWin32DialogItem::OnInitDialog(window, dialog, events)) return false;
    if (editId != 0) {
        editHandle = GetDlgItem(dialog, editId);
        if (!editHandle) {
            WriteLog("[TQWin32DialogItemDecimalSpin::OnInitDialog]ダイアログアイテム%dが取得できません。\n",
                     static_cast<int>(editId));
            return false;
        }
        editInitialRect = GetRectInDialog(editHandle);
        editCurrentRect = editInitialRect;
    }
    // With this style the up-down would write its integer position over the decimal text. The
    // setup only logs it and goes on.
    if (GetWindowLongW(controlHandle, GWL_STYLE) & UDS_SETBUDDYINT) {
        WriteLog("[TQWin32DialogItemDecimalSpin::OnInitDialog]ダイアログアイテム%dに整数連動フラグが設定されているので正しく動作しません。\n",
                 static_cast<int>(controlId));
    }
    SetRange(minimum, maximum);
    SetValue(current);
    return true;
}

void TQWin32DialogItemDecimalSpin::CommitValue()
{
    GetValue(nullptr);
}

void TQWin32DialogItemDecimalSpin::Reposition(int32_t width, int32_t height, int32_t baseWidth, int32_t baseHeight,
                                              const POINT* offset, bool force)
{
    TQWin32DialogItem::Reposition(width, height, baseWidth, baseHeight, offset, force);
    if (layoutFlags != 0 && editHandle) MoveCompanion(editHandle, editInitialRect, &editCurrentRect);
}

// The up-down keeps its own range, whose direction ArrowSteps reads; these limits are applied by
// SetValue, GetValue and OnCommand.
void TQWin32DialogItemDecimalSpin::SetRange(double low, double high)
{
    minimum = low;
    maximum = high;
}

// Parses the edit box anew on each call and leaves current untouched. A result of 0 is ambiguous
// without the status, since empty and unreadable texts give it too.
double TQWin32DialogItemDecimalSpin::GetValue(int32_t* status)
{
    int32_t ignored;
    if (!status) status = &ignored;
    if (!editHandle) {
        *status = TQ_DECIMAL_EMPTY;
        return 0;
    }
    char text[kDecimalTextBytes + 1];
    ReadNumberText(editHandle, text, sizeof(text));
    double number = 0;
    const int32_t parsed = ParseTypedDecimal(text, &number);
    if (parsed == TQ_NUMBER_EMPTY) {
        *status = TQ_DECIMAL_EMPTY;
        return 0;
    }
    if (parsed != TQ_NUMBER_OK) {
        *status = TQ_DECIMAL_NOT_A_NUMBER;
        return 0;
    }
    *status = number < minimum || number > maximum ? TQ_DECIMAL_OUT_OF_RANGE : TQ_DECIMAL_VALID;
    return number;
}

// Two precisions leave this method: current holds the number as printed, while the answer is the
// clamped number before printing.
double TQWin32DialogItemDecimalSpin::SetValue(double newValue)
{
    const double clamped = ClampDouble(newValue, minimum, maximum);
    TQString printed = PrintDecimal(decimals, clamped);
    // Kept before the edit box changes, so that its change notification
    // finds nothing new.
    current = ReadBack(printed);
    if (editHandle) {
        printed.NullTerminate();
        SetWindowTextA(editHandle, printed.GetData() ? printed.GetData() : "");
    }
    return clamped;
}

// Compares the typed number with current to decide whether to report it. On focus loss an empty or
// unreadable text arrives as 0 and is clamped, so with a minimum of 1 the box is rewritten with 1.
int32_t TQWin32DialogItemDecimalSpin::OnCommand(int32_t id, int32_t code, LPARAM)
{
    if (editId == 0 || id != editId || !editHandle) return 0;
    if (code != EN_CHANGE && code != EN_KILLFOCUS) return 0;
    int32_t status = TQ_DECIMAL_VALID;
    const double typed = GetValue(&status);
    // Nothing is corrected while the user types.
    if (status != TQ_DECIMAL_VALID && code == EN_CHANGE) return 0;
    const double clamped = ClampDouble(typed, minimum, maximum);
    bool changed = false;
    // The exact comparison works because SetValue keeps current as the printed text reads back, so
    // an unchanged text parses to the same double.
    if (clamped != current) {
        current = clamped;
        changed = true;
    }
    // The rewrite raises a nested EN_CHANGE, which finds current already up to date. The event is
    // sent afterwards, when text and value agree.
    if (typed != clamped || status != TQ_DECIMAL_VALID) SetValue(clamped);
    if (changed) SendItemEvent(0, 0, 0, 0);
    return 0;
}

int32_t TQWin32DialogItemDecimalSpin::OnNotify(HWND, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_NOTIFY || !lParam || !controlHandle) return 0;
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    // Only the item's own up-down is listened to.
    if (header->hwndFrom != controlHandle) return 0;
    if (header->code != static_cast<UINT>(UDN_DELTAPOS)) return 1;
    const NMUPDOWN* change = reinterpret_cast<const NMUPDOWN*>(lParam);
    // Steps start from what the box shows, so a number just typed counts; an unreadable text
    // starts from 0.
    const double before = GetValue(nullptr);
    // With "1.50" in the box, a step of 0.25 and one step upward, 1.75 is written, if the range
    // allows it.
    const double after = SetValue(before + ArrowSteps(controlHandle, change->iDelta) * step);
    // At a limit the clamped result equals the old number, so pressing the arrow further reports
    // nothing.
    if (after != before) SendItemEvent(0, 0, 0, 0);
    return 0;
}
