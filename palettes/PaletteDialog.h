// The palette window (tool window 3): named colour palettes.
//
// Incomplete: this is the least form behind the main window's pointer: no
// window and no palettes. The tool windows replace it.
#pragma once

#include "win32/TQWin32Window.h"

class PaletteDialog : public TQWin32Window {
public:
    explicit PaletteDialog(HINSTANCE instance) : TQWin32Window(instance) {}
};
