// The texture list window (tool window 5).
//
// Incomplete: this is the least form behind the main window's pointer: no
// window and no textures; no texture is found. The tool windows replace it.
#pragma once

#include <stdint.h>

#include "win32/TQWin32Window.h"

class TQBitmapObject;

class TextureListDialog : public TQWin32Window {
public:
    explicit TextureListDialog(HINSTANCE instance) : TQWin32Window(instance) {}

    TQBitmapObject* FindTexture(int32_t /*id*/) { return nullptr; }
    // The bitmap object of the first texture that has one (the brush
    // settings' pattern when BrushParam.dat gives none).
    TQBitmapObject* FindFirstPattern() { return nullptr; }
};
