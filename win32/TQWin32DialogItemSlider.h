// Dialog items of numbers with a trackbar: the integer slider (trackbar,
// optional edit box, optional up-down on the edit box) and the decimal
// slider (one decimal, step 0.1; the trackbar shows whole numbers).
//
// The item's own id is the trackbar; the edit box and the up-down are named
// by their ids (0 leaves a control out) and bound next to it, the up-down
// as a base item the slider owns. Typing moves the trackbar, moving the
// trackbar writes the edit box. Range messages are the 32-bit ones.
//
// Events: kind 0 for every accepted change; a = the new value for the
// integer slider; for the decimal slider the trackbar position on a
// trackbar move and 0 otherwise (its receivers read GetValue).
#pragma once

#include <stdint.h>

#include "win32/TQWin32DialogItem.h"

class TQWin32DialogItemSlider : public TQWin32DialogItem {
public:
    TQWin32DialogItemSlider(int32_t trackbarId, int32_t value, int32_t minimum, int32_t maximum, int32_t editId,
                            int32_t upDownId);
    ~TQWin32DialogItemSlider() override;

    bool IsId(int32_t id) override;
    bool IsHandle(HWND hwnd) override;
    void Enable(bool on) override;
    bool Show(bool on) override;
    bool OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events) override;
    void CommitValue() override;
    // The up-down item goes, then the trackbar's own procedure comes back.
    void RestoreWindowProc() override;
    void Reposition(int32_t width, int32_t height, int32_t baseWidth, int32_t baseHeight, const POINT* offset,
                    bool force) override;
    // EN_CHANGE and EN_KILLFOCUS of the edit box; always 0.
    int32_t OnCommand(int32_t id, int32_t code, LPARAM lParam) override;
    // Scroll messages of the trackbar; 1.
    int32_t OnNotify(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    // ---- virtual operations appended, in slot order ----------------------

    virtual void SetRange(int32_t minimum, int32_t maximum, bool redraw);
    virtual int32_t GetValue();
    virtual int32_t SetValue(int32_t value, bool redraw, bool force);

    int32_t value;
    int32_t minimum;
    int32_t maximum;
    int32_t editId;
    HWND editHandle;
    RECT editInitialRect;
    RECT editCurrentRect;
    int32_t upDownId;
    TQWin32DialogBaseItem* upDown;
    RECT upDownInitialRect;
    RECT upDownCurrentRect;

protected:
    void WriteEdit(int32_t number);
};

class TQWin32DialogItemDecimalSlider : public TQWin32DialogItem {
public:
    // Subclassed with focus return 1; the current value starts as the start
    // value printed with one decimal and read back.
    TQWin32DialogItemDecimalSlider(int32_t trackbarId, int32_t editId, double start, double minimum, double maximum,
                                   int32_t upDownId);
    ~TQWin32DialogItemDecimalSlider() override;

    bool IsId(int32_t id) override;
    bool IsHandle(HWND hwnd) override;
    // The edit box for its id, the up-down for its id, the trackbar
    // otherwise.
    HWND GetHandle(int32_t id) override;
    void Enable(bool on) override;
    bool Show(bool on) override;
    bool OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events) override;
    // GetValue only: nothing is stored.
    void CommitValue() override;
    void RestoreWindowProc() override;
    void Reposition(int32_t width, int32_t height, int32_t baseWidth, int32_t baseHeight, const POINT* offset,
                    bool force) override;
    int32_t OnCommand(int32_t id, int32_t code, LPARAM lParam) override;
    int32_t OnNotify(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    // ---- virtual operations appended, in slot order ----------------------

    // The trackbar's range: the minimum rounded away from zero and the
    // maximum toward zero.
    virtual void SetRange(double minimum, double maximum, bool redraw);
    // The edit box's number (at most 127 bytes, separators removed, read as
    // atof reads); the text's length after removal when asked for (0 when
    // empty or without edit box).
    virtual double GetValue(int32_t* length);
    // Clamps; the trackbar goes to the value rounded away from zero; the
    // edit box shows one decimal, read back as the current value. Answers
    // the clamped value.
    virtual double SetValue(double value, bool redraw);

    double start;
    double minimum;
    double maximum;
    int32_t trackMinimum;
    int32_t trackMaximum;
    int32_t editId;
    HWND editHandle;
    RECT editInitialRect;
    RECT editCurrentRect;
    double current;
    int32_t decimals;
    int32_t upDownId;
    TQWin32DialogBaseItem* upDown;
    RECT upDownInitialRect;
    RECT upDownCurrentRect;
    double step;

protected:
    // The edit box shows the value with one decimal; the printed text read
    // back is the current value (set before the text changes).
    void WriteEdit(double number);
};
