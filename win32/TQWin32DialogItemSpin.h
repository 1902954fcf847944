// Dialog items of numbers with an up-down control: the integer spin (the
// up-down with its edit box as buddy) and the decimal spin (an up-down
// without UDS_SETBUDDYINT beside an edit box, stepping by a decimal step).
//
// The item's own id is the up-down; the edit box is named by its id and
// bound next to it. Typing is parsed with the thousands separators removed
// and clamped to the range (TQWin32DialogNumberText); text that is out of
// range or unreadable is put right when the edit box loses the focus, not
// while the user types. The up-down gets the 32-bit range and position
// messages, so values beyond 16 bits are never cut.
//
// Events: kind 0 for every accepted change; a = the new value for the
// integer spin, 0 for the decimal spin (its receivers read GetValue).
#pragma once

#include <stdint.h>

#include "win32/TQWin32DialogItem.h"

class TQWin32DialogItemSpin : public TQWin32DialogItem {
public:
    // editId 0: no edit box.
    TQWin32DialogItemSpin(int32_t upDownId, int32_t value, int32_t minimum, int32_t maximum, int32_t editId);

    bool IsId(int32_t id) override;
    bool IsHandle(HWND hwnd) override;
    void Enable(bool on) override;
    bool Show(bool on) override;
    // The up-down, then the edit box; then the range and the value (forced).
    bool OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events) override;
    // GetValue.
    void CommitValue() override;
    // The up-down by the layout rule; the edit box moves along with its
    // right edge.
    void Reposition(int32_t width, int32_t height, int32_t baseWidth, int32_t baseHeight, const POINT* offset,
                    bool force) override;
    // EN_CHANGE and EN_KILLFOCUS of the edit box; always 0.
    int32_t OnCommand(int32_t id, int32_t code, LPARAM lParam) override;
    // Scroll messages of the up-down: a position not reported yet is
    // reported; 1.
    int32_t OnNotify(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    // ---- virtual operations appended, in slot order ----------------------

    virtual void SetRange(int32_t minimum, int32_t maximum);
    // The position (stored); the stored value without control.
    virtual int32_t GetValue();
    // Clamps; the up-down takes the value; the edit box is rewritten ("%d")
    // when the value had to be clamped or force is set. The flag is kept for
    // the callers (the 32-bit position message has no redraw switch).
    // Answers the clamped value.
    virtual int32_t SetValue(int32_t value, bool flag, bool force);

    int32_t value;
    int32_t minimum;
    int32_t maximum;
    int32_t editId;
    HWND editHandle;
    RECT editInitialRect;
    RECT editCurrentRect;
    // The last value written to or accepted from the edit box.
    int32_t lastWritten;

protected:
    // The edit box text "%d" of the value, noted as written first (the
    // change notification that follows then reports nothing).
    void WriteEdit(int32_t number);
};

// Result of TQWin32DialogItemDecimalSpin::GetValue.
enum : int32_t {
    TQ_DECIMAL_VALID = 0,
    TQ_DECIMAL_EMPTY = 1,         // empty text or no edit box: value 0
    TQ_DECIMAL_NOT_A_NUMBER = 2,  // unreadable, trailing bytes or beyond the double range: value 0
    TQ_DECIMAL_OUT_OF_RANGE = 4,  // a number outside the range (the number itself is answered)
};

class TQWin32DialogItemDecimalSpin : public TQWin32DialogItem {
public:
    // A step below 0.000001 (or not a number) becomes 0.1 to the power of
    // the decimals (0..15). The current value starts as the start value
    // printed with the decimals and read back.
    TQWin32DialogItemDecimalSpin(int32_t upDownId, int32_t editId, int32_t decimals, double start, double minimum,
                                 double maximum, double step);

    bool IsId(int32_t id) override;
    bool IsHandle(HWND hwnd) override;
    void Enable(bool on) override;
    bool Show(bool on) override;
    bool OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events) override;
    // GetValue only: nothing is stored.
    void CommitValue() override;
    void Reposition(int32_t width, int32_t height, int32_t baseWidth, int32_t baseHeight, const POINT* offset,
                    bool force) override;
    // EN_CHANGE and EN_KILLFOCUS of the edit box; always 0.
    int32_t OnCommand(int32_t id, int32_t code, LPARAM lParam) override;
    // UDN_DELTAPOS of the up-down: one step per delta; 0 (the up-down goes
    // on). Other notifications: 1.
    int32_t OnNotify(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    // ---- virtual operations appended, in slot order ----------------------

    // Stored only.
    virtual void SetRange(double minimum, double maximum);
    // The edit box's number (at most 127 bytes, separators removed) and its
    // status (TQ_DECIMAL_...) when asked for.
    virtual double GetValue(int32_t* status);
    // Clamps, writes the value with the decimals into the edit box and keeps
    // the printed text read back as the current value; answers the clamped
    // (unrounded) value.
    virtual double SetValue(double value);

    int32_t editId;
    HWND editHandle;
    RECT editInitialRect;
    RECT editCurrentRect;
    double current;
    int32_t decimals;
    double start;
    double minimum;
    double maximum;
    double step;
};
