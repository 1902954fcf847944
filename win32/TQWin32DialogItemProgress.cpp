// The progress bar item.
#include "win32/TQWin32DialogItemProgress.h"

#include <commctrl.h>

#include "win32/TQWin32DialogNumberText.h"

// Wraps a progress bar as a dialog item: the limits and the start value wait in the members until
// OnInitDialog binds the control and sends them to it.
TQWin32DialogItemProgress::TQWin32DialogItemProgress(int32_t id, int32_t startValue, int32_t low, int32_t high)
    : TQWin32DialogItem(id, 0), value(startValue), minimum(low), maximum(high)
{
}

bool TQWin32DialogItemProgress::OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events)
{
    if (!TQWin32DialogItem::OnInitDialog(window, dialog, events)) return false;
    // The range goes first because the bar limits a position to the range it has at that moment:
    // with 0..1000 and a start value of 500, the bar's default range would stop it at 100.
    SetRange(minimum, maximum);
    SetValue(value);
    return true;
}

void TQWin32DialogItemProgress::CommitValue()
{
    GetValue();
}

void TQWin32DialogItemProgress::SetRange(int32_t low, int32_t high)
{
    if (controlHandle) SendMessageW(controlHandle, PBM_SETRANGE32, static_cast<WPARAM>(low), static_cast<LPARAM>(high));
    minimum = low;
    maximum = high;
}

int32_t TQWin32DialogItemProgress::GetValue()
{
    if (controlHandle) value = static_cast<int32_t>(SendMessageW(controlHandle, PBM_GETPOS, 0, 0));
    return value;
}

int32_t TQWin32DialogItemProgress::SetValue(int32_t newValue)
{
    const int32_t clamped = ClampInt32(newValue, minimum, maximum);
    if (controlHandle) SendMessageW(controlHandle, PBM_SETPOS, static_cast<WPARAM>(clamped), 0);
    return clamped;
}
