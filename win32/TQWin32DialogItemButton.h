// Dialog items of the buttons: check box, a group of auto radio buttons,
// and the bitmap variants of push button, check box and radio group.
//
// Events (SendItemEvent kind, a): check box kind 0 with a = the new state
// (0 or 1), only when a click changed it; radio group kind 0 with a = the
// new index (-1 after a click that unchecked the checked button of a group
// that allows it). The bitmap push button sends none: the dialog handles
// its command id itself.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"
#include "win32/TQWin32DialogItem.h"

class TQWin32DialogItemCheckBox : public TQWin32DialogItem {
public:
    // The palettes add focus return 1 with subclassing, so that the keyboard
    // focus goes back to the palette after a click.
    explicit TQWin32DialogItemCheckBox(int32_t controlId, bool checked = false, int32_t layoutFlags = 0);

    bool OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events) override;
    int32_t OnCommand(int32_t id, int32_t code, LPARAM lParam) override;

    bool checked;
};

// Consecutive auto radio buttons from the item's own id to the last id.
class TQWin32DialogItemAutoRadioButton : public TQWin32DialogItem {
public:
    // selected -1: none. A focus return other than 0 subclasses the buttons.
    TQWin32DialogItemAutoRadioButton(int32_t firstId, int32_t lastId, int32_t selected, bool allowUncheck,
                                     int32_t focusReturn);
    ~TQWin32DialogItemAutoRadioButton() override;

    bool IsId(int32_t id) override;
    bool IsHandle(HWND hwnd) override;
    // True when any button is enabled.
    bool IsEnabled() override;
    void Enable(bool on) override;
    bool Show(bool on) override;
    // Binds every button of the group; a missing button or one that is not
    // an auto radio button fails the group.
    bool OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events) override;
    // The companion buttons unbound and deleted, then the group's own.
    void RestoreWindowProc() override;
    int32_t OnCommand(int32_t id, int32_t code, LPARAM lParam) override;

    // An index inside the group checks that button and unchecks all the
    // others; any other index unchecks the selected one (selection -1). No
    // event.
    void SetSelection(int32_t index);

    int32_t lastId;
    int32_t selectedIndex;
    bool allowUncheck;
    // Entry 0 is the item itself; the others are its own companions.
    TQArray<TQWin32DialogBaseItem*> buttons;
};

// A button bitmap: loaded from the dialog window's instance with the
// button-face grey mapped to the system face colour, set on the control,
// and given back with the control's previous image.
class TQWin32DialogItemImage {
public:
    explicit TQWin32DialogItemImage(int32_t bitmapId = 0);
    virtual ~TQWin32DialogItemImage();

    // ---- virtual operations, in slot order --------------------------------

    // False when the bitmap cannot be loaded.
    virtual bool Load(TQWin32DialogWindow* window, HWND control);
    virtual void Release(HWND control);

    int32_t bitmapId;
    HBITMAP bitmap;
    HANDLE previousImage;
    UINT setMessage;  // BM_SETIMAGE unless set otherwise
};

class TQWin32DialogItemBitmapButton : public TQWin32DialogItem {
public:
    TQWin32DialogItemBitmapButton(int32_t controlId, int32_t bitmapId, int32_t layoutFlags = 0);

    bool OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events) override;
    void RestoreWindowProc() override;

    TQWin32DialogItemImage image;
};

class TQWin32DialogItemBitmapCheckBox : public TQWin32DialogItemCheckBox {
public:
    TQWin32DialogItemBitmapCheckBox(int32_t controlId, int32_t bitmapId, bool checked);

    bool OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events) override;
    void RestoreWindowProc() override;

    TQWin32DialogItemImage image;
};

class TQWin32DialogItemBitmapAutoRadioButton : public TQWin32DialogItemAutoRadioButton {
public:
    // One bitmap id per button; the counts must match when binding.
    TQWin32DialogItemBitmapAutoRadioButton(int32_t firstId, int32_t lastId, int32_t imageCount,
                                           const int32_t* bitmapIds, int32_t selected, bool allowUncheck);

    bool OnInitDialog(TQWin32DialogWindow* window, HWND dialog, TQWin32Window* events) override;
    void RestoreWindowProc() override;

    TQArray<TQWin32DialogItemImage> images;
};
