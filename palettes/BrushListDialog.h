// The brush list window (tool window 4): the brushes and their patterns.
//
// Incomplete: this is the least form behind the main window's pointer: no
// window and no brushes; no pattern is found. The tool windows replace it.
#pragma once

#include <stdint.h>

#include "win32/TQWin32Window.h"

class BrushObject;
class TQBitmapObject;
class TQString;

class BrushListDialog : public TQWin32Window {
public:
    explicit BrushListDialog(HINSTANCE instance) : TQWin32Window(instance) {}

    TQBitmapObject* FindPattern(int32_t /*id*/) { return nullptr; }
    // Adds a brush under the name at the end of the current tab (the brush
    // settings' register button); the least form adds nothing.
    bool AddBrush(const BrushObject& /*brush*/, const TQString& /*name*/) { return false; }
};
