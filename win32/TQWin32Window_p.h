// Private part of the window object core, shared by TQWin32Window.cpp and
// TQWin32WindowDispatch.cpp.
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"

class TQWin32Window;

namespace tqwin32window {

// How many times Destroy was refused (QueryDestroy false) in this process.
// WM_QUERYENDSESSION compares it before and after OnClose to learn whether
// the close was refused, which a hidden window cannot show otherwise.
extern uint32_t destroyRefusals;

// The object whose CreateWindowExW is running on this thread (creation is
// on the user-interface thread only); WM_NCCREATE stores it in its window
// when the create parameter names the same object.
extern TQWin32Window* creatingWindow;

// Keeps the object in the window: GWLP_USERDATA and the marker property
// that FromHandle checks.
void StoreObject(HWND hwnd, TQWin32Window* window);
// Takes both away again.
void ForgetObject(HWND hwnd);
// The object a window holds: its user data when the marker property agrees
// with it, else none. The one rule of the window procedure and FromHandle.
TQWin32Window* MarkedObject(HWND hwnd);

// A class this framework registered whose window is going or gone: it is
// unregistered as soon as no window of it is left (UnregisterClassW fails
// while one exists, also during that window's own WM_NCDESTROY).
void ReleaseClassLater(const WCHAR* className, HINSTANCE instance);
// Unregisters the released classes that have no window left.
void FlushReleasedClasses();

} // namespace tqwin32window
