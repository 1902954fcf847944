// The system's colour dialog for the colour buttons of the program's
// dialogs: full open, started on a colour, with one table of 16 custom
// colours that every caller shares for the whole run (not stored).
//
// User-interface thread only.
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"

// The shared custom colours (COLORREF, 0x00BBGGRR).
COLORREF* TQWin32SharedCustomColors();

// Opens the colour dialog over owner started on argb's colour; true with
// *argb = the chosen colour with alpha 0xFF when the user confirmed.
bool TQWin32ChooseColor(HWND owner, uint32_t* argb);

// Test seam: while set, TQWin32ChooseColor asks this function instead.
typedef bool (*TQWin32ColorChooser)(void* context, HWND owner, uint32_t* argb);
void SetTQWin32ColorChooser(TQWin32ColorChooser chooser, void* context);
