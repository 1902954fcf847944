// Integer and decimal slider items.
#include "win32/TQWin32DialogItemSlider.h"

#include <commctrl.h>
#include <stdio.h>

#include "core/TQLog.h"
#include "core/text/TQStringUtil.h"
#include "win32/TQWin32DialogNumberText.h"

// Couples a trackbar with an optional edit box and up-down, for whole numbers in one class and one
// decimal in the other. OnInitDialog binds the controls, then sends the range and after it the
// value, which is clamped to the stored limits. Later changes enter through OnCommand for typed
// text and OnNotify for scrolling and arrows, and leave as item event 0. Writing the edit box
// makes it send EN_CHANGE, so the trackbar or the current value is updated before the text and
// OnCommand finds nothing new to report. The integer slider reads its value from the trackbar, the
// decimal one from the edit text.
static const int32_t kIntegerTextBytes = 15;
static const int32_t kDecimalTextBytes = 127;

// The up-down beside a slider's edit box, bound as a base item; null (and
// a log line) when it fails.
static TQWin32DialogBaseItem* BindUpDown(int32_t id, int32_t focusReturn, bool subclassed, TQWin32DialogWindow* window,
                                         HWND dialog, TQWin32Window* events)
{
    TQWin32DialogBaseItem* upDown = new TQWin32DialogBaseItem(id, focusReturn, subclassed);
    if (upDown->OnInitDialog(window, dialog, events)) return upDown;
    // The window procedure is put back before the item is deleted, the same order as in the
    // sliders' RestoreWindowProc.
    upDown->RestoreWindowProc();
    delete upDown;
    return nullptr;
}

static void SetTrackRange(HWND trackbar, int32_t low, int32_t high, bool redraw)
{
    // The minimum is sent without a redraw, so the trackbar repaints at most once, when both
    // limits are in place.
    SendMessageW(trackbar, TBM_SETRANGEMIN, FALSE, static_cast<LPARAM>(low));
    SendMessageW(trackbar, TBM_SETRANGEMAX, redraw ? TRUE : FALSE, static_cast<LPARAM>(high));
}

// ---------------------------------------------------------------------------
// Integer slider
// ---------------------------------------------------------------------------

TQWin32DialogItemSlider::TQWin32DialogItemSlider(int32_t trackbarId, int32_t startValue, int32_t low, int32_t high,
                                                 int32_t edit, int32_t spin)
    : TQWin32DialogItem(trackbarId, 0),
      value(startValue),
      minimum(low),
      maximum(high),
      editId(edit),
      editHandle(nullptr),
      editInitialRect{0, 0, 0, 0},
      editCurrentRect{0, 0, 0, 0},
      upDownId(spin),
      upDown(nullptr),
      upDownInitialRect{0, 0, 0, 0},
      upDownCurrentRect{0, 0, 0, 0}
{
}

TQWin32DialogItemSlider::~TQWin32DialogItemSlider()
{
    delete upDown;
    upDown = nullptr;
}

bool TQWin32DialogItemSlider::IsId(int32_t id)
{
    // An id of 0 means the control was left out; without the tests against 0, a query for id 0
    // would match a slider that has no edit box or up-down.
    return id == controlId || (editId != 0 && id == editId) || (upDownId != 0 && id == upDownId);
}

bool TQWin32DialogItemSlider::IsHandle(HWND hwnd)
{
    // The null test comes first because editHandle is null until it is bound, and a null window
    // would otherwise match it.
    return hwnd && (hwnd == controlHandle || hwnd == editHandle || (upDown && hwnd == upDown->controlHandle));
}

void TQWin32DialogItemSlider::Enable(bool on)
{
    TQWin32DialogItem::Enable(on);
    if (editHandle) EnableWindow(editHandle, on ? TRUE : FALSE);
    if (upDown) upDown->Enable(on);
}

bool TQWin32DialogItemSlider::Show(bool on)
{
    // The answer is the trackbar's earlier visibility; the companions follow it without being
    // asked for theirs.
    const bool wasVisible = TQWin32DialogItem::Show(on);
    if (editHandle) ShowWindow(editHandle, on ? SW_SHOW : SW_HIDE);
    if (upDown) upDown->Show(on);
    return wasVisible;
}

bool TQWin32DialogItemSlider::OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events)
{
    if (!TQWin32DialogItem::OnInitDialog(window, dialog, events)) return false;
    if (editId != 0) {
        editHandle = GetDlgItem(dialog, editId);
        if (!editHandle) {
            WriteLog("[TQWin32DialogItemSlider::OnInitDialog]ダイアログアイテム%dが取得できません。\n",
                     static_cast<int>(editId));
            return false;
        }
        editInitialRect = GetRectInDialog(editHandle);
        editCurrentRect = editInitialRect;
    }
    if (upDownId != 0) {
        upDown = BindUpDown(upDownId, focusReturn, subclassed, window, dialog, events);
        if (!upDown) return false;
        upDownInitialRect = GetRectInDialog(upDown->controlHandle);
        upDownCurrentRect = upDownInitialRect;
    }
    SetRange(minimum, maximum, true);
    // Forced, because a start value already within the limits would otherwise leave the edit box
    // without text.
    SetValue(value, true, true);
    return true;
}

void TQWin32DialogItemSlider::CommitValue()
{
    GetValue();
}

void TQWin32DialogItemSlider::RestoreWindowProc()
{
    // Clearing the pointer makes the later tests of upDown skip it and leaves the destructor
    // nothing to delete twice.
    if (upDown) {
        upDown->RestoreWindowProc();
        delete upDown;
        upDown = nullptr;
    }
    TQWin32DialogItem::RestoreWindowProc();
}

void TQWin32DialogItemSlider::Reposition(int32_t width, int32_t height, int32_t baseWidth, int32_t baseHeight,
                                         const POINT* offset, bool force)
{
    TQWin32DialogItem::Reposition(width, height, baseWidth, baseHeight, offset, force);
    // Without layout flags the companions keep their place. With them, the rectangles taken in
    // OnInitDialog are the starting point for each move, so they must be taken before the first
    // one.
    if (layoutFlags == 0) return;
    if (editHandle) MoveCompanion(editHandle, editInitialRect, &editCurrentRect);
    if (upDown) MoveCompanion(upDown->controlHandle, upDownInitialRect, &upDownCurrentRect);
}

void TQWin32DialogItemSlider::SetRange(int32_t low, int32_t high, bool redraw)
{
    // Only the limits change here: neither the stored value nor the edit text is rewritten, which
    // is why OnInitDialog calls SetValue afterwards.
    if (controlHandle) SetTrackRange(controlHandle, low, high, redraw);
    minimum = low;
    maximum = high;
    if (upDown && upDown->controlHandle) {
        SendMessageW(upDown->controlHandle, UDM_SETRANGE32, static_cast<WPARAM>(low), static_cast<LPARAM>(high));
    }
}

int32_t TQWin32DialogItemSlider::GetValue()
{
    if (controlHandle) value = static_cast<int32_t>(SendMessageW(controlHandle, TBM_GETPOS, 0, 0));
    return value;
}

void TQWin32DialogItemSlider::WriteEdit(int32_t number)
{
    if (!editHandle) return;
    // The longest number, -2147483648, takes 11 characters and the terminator, so 16 bytes are
    // enough.
    char text[16];
    snprintf(text, sizeof(text), "%d", static_cast<int>(number));
    SetWindowTextA(editHandle, text);
}

int32_t TQWin32DialogItemSlider::SetValue(int32_t newValue, bool redraw, bool force)
{
    const int32_t clamped = ClampInt32(newValue, minimum, maximum);
    value = clamped;
    if (controlHandle) SendMessageW(controlHandle, TBM_SETPOS, redraw ? TRUE : FALSE, static_cast<LPARAM>(clamped));
    // The text is rewritten when clamping changed the number or the caller insists. With 0..100, a
    // value of 150 shows 100, while an unforced 50 moves the trackbar and leaves the text alone.
    if (clamped != newValue || force) WriteEdit(clamped);
    return clamped;
}

int32_t TQWin32DialogItemSlider::OnCommand(int32_t id, int32_t code, LPARAM)
{
    if (editId == 0 || id != editId || !editHandle || !controlHandle) return 0;
    if (code != EN_CHANGE && code != EN_KILLFOCUS) return 0;
    char text[kIntegerTextBytes + 1];
    const int32_t length = ReadNumberText(editHandle, text, sizeof(text));
    // An empty box is ignored while typing, so that the user can clear it and start again without
    // the value jumping. On leaving the box, empty counts as 0 and is then clamped: with 5..100 it
    // becomes 5.
    if (length == 0 && code == EN_CHANGE) return 0;
    const int64_t typed = length == 0 ? 0 : ParseTypedInteger(text);
    const int32_t clamped = ClampInt32(typed, minimum, maximum);
    const bool outside = typed != clamped;
    const int32_t position = static_cast<int32_t>(SendMessageW(controlHandle, TBM_GETPOS, 0, 0));
    // The comparison is with the trackbar, not with the stored value. SetValue and OnNotify write
    // the text when the trackbar already stands at the number, so the EN_CHANGE they cause stops
    // here and sends no event.
    if (clamped != position) {
        SendMessageW(controlHandle, TBM_SETPOS, TRUE, static_cast<LPARAM>(clamped));
        value = clamped;
        SendItemEvent(0, clamped, 0, 0);
    }
    // Text outside the limits is corrected on leaving the box, not during typing. With 10..200,
    // the first digit of 150 puts the trackbar at 10 but the box keeps its 1; replacing it at once
    // would spoil the rest of the input.
    if (code == EN_KILLFOCUS && (outside || length == 0)) WriteEdit(clamped);
    return 0;
}

int32_t TQWin32DialogItemSlider::OnNotify(HWND hwnd, UINT message, WPARAM, LPARAM)
{
    if ((message != WM_HSCROLL && message != WM_VSCROLL) || !controlHandle || hwnd != controlHandle) return 0;
    const int32_t position = static_cast<int32_t>(SendMessageW(controlHandle, TBM_GETPOS, 0, 0));
    // The value and the text are brought up to date before the event, so a receiver that looks at
    // the slider finds the new number.
    value = position;
    WriteEdit(position);
    SendItemEvent(0, position, 0, 0);
    return 1;
}

// ---------------------------------------------------------------------------
// Decimal slider
// ---------------------------------------------------------------------------

static double ReadBack(const TQString& printed)
{
    // The copy is there because the argument is const and the text must be terminated before
    // parsing. Using the same parser as GetValue lets OnCommand compare the two numbers exactly.
    TQString copy = printed;
    copy.NullTerminate();
    return ParseTypedDecimalPrefix(copy.GetData());
}

TQWin32DialogItemDecimalSlider::TQWin32DialogItemDecimalSlider(int32_t trackbarId, int32_t edit, double startValue,
                                                               double low, double high, int32_t spin)
    : TQWin32DialogItem(trackbarId, 0, TQ_FOCUS_RETURN_DIALOG, true),
      start(startValue),
      minimum(low),
      maximum(high),
      trackMinimum(0),
      trackMaximum(0),
      editId(edit),
      editHandle(nullptr),
      editInitialRect{0, 0, 0, 0},
      editCurrentRect{0, 0, 0, 0},
      current(0),
      decimals(1),
      upDownId(spin),
      upDown(nullptr),
      upDownInitialRect{0, 0, 0, 0},
      upDownCurrentRect{0, 0, 0, 0},
      step(0.1)
{
    // Set in the body, not in the initializer list: current is declared before decimals, so
    // decimals would not yet have its value there. A start of 12.34 becomes 12.3.
    current = ReadBack(FormatDouble(decimals, start));
}

TQWin32DialogItemDecimalSlider::~TQWin32DialogItemDecimalSlider()
{
    delete upDown;
    upDown = nullptr;
}

bool TQWin32DialogItemDecimalSlider::IsId(int32_t id)
{
    return id == controlId || (editId != 0 && id == editId) || (upDownId != 0 && id == upDownId);
}

bool TQWin32DialogItemDecimalSlider::IsHandle(HWND hwnd)
{
    return hwnd && (hwnd == controlHandle || hwnd == editHandle || (upDown && hwnd == upDown->controlHandle));
}

HWND TQWin32DialogItemDecimalSlider::GetHandle(int32_t id)
{
    if (editId != 0 && id == editId) return editHandle;
    // An up-down that is not bound answers null for its id and does not fall through to the
    // trackbar.
    if (upDownId != 0 && id == upDownId) return upDown ? upDown->controlHandle : nullptr;
    return controlHandle;
}

void TQWin32DialogItemDecimalSlider::Enable(bool on)
{
    TQWin32DialogItem::Enable(on);
    if (editHandle) EnableWindow(editHandle, on ? TRUE : FALSE);
    if (upDown) upDown->Enable(on);
}

bool TQWin32DialogItemDecimalSlider::Show(bool on)
{
    const bool wasVisible = TQWin32DialogItem::Show(on);
    if (editHandle) ShowWindow(editHandle, on ? SW_SHOW : SW_HIDE);
    if (upDown) upDown->Show(on);
    return wasVisible;
}

bool TQWin32DialogItemDecimalSlider::OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events)
{
    if (!TQWin32DialogItem::OnInitDialog(window, dialog, events)) return false;
    if (editId != 0) {
        editHandle = GetDlgItem(dialog, editId);
        if (!editHandle) {
            WriteLog("[TQWin32DialogItemDecimalSlider::OnInitDialog]ダイアログアイテム%dが取得できません。\n",
                     static_cast<int>(editId));
            return false;
        }
        editInitialRect = GetRectInDialog(editHandle);
        editCurrentRect = editInitialRect;
    }
    if (upDownId != 0) {
        upDown = BindUpDown(upDownId, focusReturn, subclassed, window, dialog, events);
        if (!upDown) return false;
        upDownInitialRect = GetRectInDialog(upDown->controlHandle);
        upDownCurrentRect = upDownInitialRect;
    }
    SetRange(minimum, maximum, true);
    // Passes the number already reduced to one decimal, not start. No force flag is needed, as
    // this SetValue writes the edit box on every call.
    SetValue(current, true);
    return true;
}

void TQWin32DialogItemDecimalSlider::CommitValue()
{
    GetValue(nullptr);
}

void TQWin32DialogItemDecimalSlider::RestoreWindowProc()
{
    if (upDown) {
        upDown->RestoreWindowProc();
        delete upDown;
        upDown = nullptr;
    }
    TQWin32DialogItem::RestoreWindowProc();
}

void TQWin32DialogItemDecimalSlider::Reposition(int32_t width, int32_t height, int32_t baseWidth, int32_t baseHeight,
                                                const POINT* offset, bool force)
{
    TQWin32DialogItem::Reposition(width, height, baseWidth, baseHeight, offset, force);
    if (layoutFlags == 0) return;
    if (editHandle) MoveCompanion(editHandle, editInitialRect, &editCurrentRect);
    if (upDown) MoveCompanion(upDown->controlHandle, upDownInitialRect, &upDownCurrentRect);
}

void TQWin32DialogItemDecimalSlider::SetRange(double low, double high, bool redraw)
{
    // The trackbar gets whole limits while the exact ones stay in minimum and maximum for
    // clamping: 0.5..99.5 gives a trackbar of 1..99, yet 0.5 can still be typed. The up-down gets
    // no range, since its arrows go through SetValue and are clamped there.
    trackMinimum = RoundAwayFromZero(low);
    trackMaximum = RoundTowardZero(high);
    if (controlHandle) SetTrackRange(controlHandle, trackMinimum, trackMaximum, redraw);
    minimum = low;
    maximum = high;
}

double TQWin32DialogItemDecimalSlider::GetValue(int32_t* length)
{
    int32_t ignored;
    // Callers that do not need the length pass null; a local then takes its place, so the code
    // below can write it without further tests.
    if (!length) length = &ignored;
    *length = 0;
    if (!editHandle) return 0;
    char text[kDecimalTextBytes + 1];
    *length = ReadNumberText(editHandle, text, sizeof(text));
    return ParseTypedDecimalPrefix(text);
}

void TQWin32DialogItemDecimalSlider::WriteEdit(double number)
{
    TQString printed = FormatDouble(decimals, number);
    // This must come before SetWindowTextA: the EN_CHANGE it causes makes OnCommand parse the new
    // text and compare it with current, and a stale number there would send an extra event.
    // Without an edit box, current is still updated.
    current = ReadBack(printed);
    if (!editHandle) return;
    printed.NullTerminate();
    SetWindowTextA(editHandle, printed.GetData() ? printed.GetData() : "");
}

double TQWin32DialogItemDecimalSlider::SetValue(double newValue, bool redraw)
{
    // The answer is the clamped number, not the one shown. With 0..100, 12.54 puts the trackbar at
    // 13, writes 12.5 to the box and to current, and returns 12.54.
    const double clamped = ClampDouble(newValue, minimum, maximum);
    if (controlHandle) {
        SendMessageW(controlHandle, TBM_SETPOS, redraw ? TRUE : FALSE, static_cast<LPARAM>(RoundAwayFromZero(clamped)));
    }
    WriteEdit(clamped);
    return clamped;
}

int32_t TQWin32DialogItemDecimalSlider::OnCommand(int32_t id, int32_t code, LPARAM)
{
    if (editId == 0 || id != editId || !editHandle) return 0;
    if (code != EN_CHANGE && code != EN_KILLFOCUS) return 0;
    int32_t length = 0;
    const double typed = GetValue(&length);
    if (length == 0 && code == EN_CHANGE) return 0;
    const double clamped = ClampDouble(typed, minimum, maximum);
    const bool wasClamped = clamped != typed;
    // The comparison is with current, not with the trackbar, whose whole positions would miss a
    // change from 2.1 to 2.2.
    if (clamped != current) {
        if (controlHandle) SendMessageW(controlHandle, TBM_SETPOS, TRUE, static_cast<LPARAM>(RoundUp(clamped)));
        current = clamped;
        SendItemEvent(0, 0, 0, 0);
    }
    // In-range text is left as typed, so 3.14 keeps both decimals. Clamped or empty text is
    // replaced on leaving the box; with 1..10, an empty box becomes 1.
    if (code == EN_KILLFOCUS && (wasClamped || length == 0)) SetValue(clamped, true);
    return 0;
}

int32_t TQWin32DialogItemDecimalSlider::OnNotify(HWND hwnd, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_HSCROLL || message == WM_VSCROLL) {
        if (!controlHandle || hwnd != controlHandle) return 0;
        const int32_t position = static_cast<int32_t>(SendMessageW(controlHandle, TBM_GETPOS, 0, 0));
        // A trackbar move replaces the decimals with a whole number: at position 3, a box that
        // showed 2.5 goes to 3 with a zero decimal.
        WriteEdit(position);
        SendItemEvent(0, position, 0, 0);
        return 1;
    }
    if (message != WM_NOTIFY || !lParam || !upDown || !upDown->controlHandle) return 0;
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->hwndFrom != upDown->controlHandle) return 0;
    // The code is tested before the cast below, because NMUPDOWN is the structure of UDN_DELTAPOS,
    // not of other notifications.
    if (header->code != static_cast<UINT>(UDN_DELTAPOS)) return 1;
    const NMUPDOWN* change = reinterpret_cast<const NMUPDOWN*>(lParam);
    // The step starts from the number in the edit box, not from the up-down's own position. One
    // arrow step up from 2.5 gives 2.6; at a maximum of 10 the result is clamped back to 10,
    // equals the number before, and no event is sent.
    const double before = GetValue(nullptr);
    const double after = SetValue(before + ArrowSteps(upDown->controlHandle, change->iDelta) * step, true);
    if (after != before) SendItemEvent(0, 0, 0, 0);
    return 0;
}
