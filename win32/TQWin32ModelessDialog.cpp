// What the message loop asks of the modeless dialog windows in a window's
// modelessDialogs list (TQWin32Window.h).
//
// PLACEHOLDER until the dialog window class exists: no dialog window can be
// in the list yet, so these answer "no dialog handle" and "no dialog keys".
// The dialog window's file replaces them with calls of its
// GetDialogHandle and WantsDialogKeys.
#include "win32/TQWin32Window.h"

HWND GetModelessDialogHandle(TQWin32Window*)
{
    return nullptr;
}

bool ModelessDialogWantsKeys(TQWin32Window*, int32_t)
{
    return false;
}
