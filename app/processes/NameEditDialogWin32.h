// The name-entry dialog (template 148): one edit box (1202) with a length
// limit in bytes, "決定" and "中止". Renaming layers, brushes, brush tabs,
// palettes and textures asks through ShowNameEditDialog.
//
// User-interface thread only.
#pragma once

#include <stdint.h>

#include "core/text/TQString.h"
#include "win32/TQWin32DialogWindow.h"

class NameEditDialog : public TQWin32DialogWindow {
public:
    // Limits in bytes (Shift-JIS); -1 is no limit.
    NameEditDialog(HINSTANCE instance, const char* initial, int32_t minimum, int32_t maximum);

    TQWin32DialogWindowCreateInfo* MakeCreateInfo(TQWin32Window* parent, const char* title);
    // "決定": a text within the limits becomes the name (result 1); any other
    // text keeps the dialog open after the message of NameLengthMessage.
    int32_t OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) override;

    TQString name;
    const int32_t minimum;
    const int32_t maximum;
    TQString initial;
};

// The message of a refused name: "名前を", the limits in full-width
// characters (minimum (m + 1) / 2, maximum m / 2), "入力してください。".
TQString NameLengthMessage(int32_t minimum, int32_t maximum);

// The caption without a title.
extern const char kDefaultNameCaption[];

// Asks for a name over parent (null: the main window); the name, or an
// empty text when cancelled. The input method's open state is the one the
// last name dialog ended with (open at first).
TQString ShowNameEditDialog(TQWin32Window* parent, const char* initial, const char* title, int32_t minimum,
                            int32_t maximum);
