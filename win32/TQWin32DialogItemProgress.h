// The progress bar item: a number shown by a progress bar, with the 32-bit
// range message. It sends no events.
#pragma once

#include <stdint.h>

#include "win32/TQWin32DialogItem.h"

class TQWin32DialogItemProgress : public TQWin32DialogItem {
public:
    TQWin32DialogItemProgress(int32_t controlId, int32_t value, int32_t minimum, int32_t maximum);

    // Binding, then the range and the value.
    bool OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events) override;
    void CommitValue() override;

    // ---- virtual operations appended, in slot order ----------------------

    virtual void SetRange(int32_t minimum, int32_t maximum);
    // The bar's position (stored); the stored value without control.
    virtual int32_t GetValue();
    // Clamps and shows the value; answers the clamped value (the stored
    // value is left for GetValue to refresh).
    virtual int32_t SetValue(int32_t value);

    int32_t value;
    int32_t minimum;
    int32_t maximum;
};
