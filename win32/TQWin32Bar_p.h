// Private part of the three bars (status, tab and tool bar): the subclass
// of their controls, shared by TQWin32StatusBar.cpp, TQWin32TabBar.cpp,
// TQWin32ToolBar.cpp and TQWin32BarSubclass.cpp.
#pragma once

#include "core/TQPlatform.h"

class TQWin32Window;

// The window procedure installed on each bar control: the bar object's
// ControlProc, or the control's own procedure when the control has no bar
// object (any more).
LRESULT CALLBACK TQWin32BarSubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

namespace tqwin32bar {

// Installs TQWin32BarSubclassProc on the control and answers the
// procedure it replaced (also kept with the control, for the fallback).
WNDPROC Subclass(HWND control);
// Puts the previous procedure back while TQWin32BarSubclassProc is still
// the control's procedure.
void Unsubclass(HWND control, WNDPROC previous);

// Places the bar in its parent's client area clipped by the docked
// siblings of the bar's own edge (the tab bar's layout rectangle).
void ClipToDockedSiblings(TQWin32Window* bar);

} // namespace tqwin32bar
