// The colour window (tool window 2): the drawing and the background colour.
//
// Incomplete: this is the least form behind the main window's pointer: no
// window; black is the drawing colour and active, white the background
// colour. The tool windows replace it.
#pragma once

#include <stdint.h>

#include "win32/TQWin32Window.h"

class ColorDialog : public TQWin32Window {
public:
    explicit ColorDialog(HINSTANCE instance) : TQWin32Window(instance) {}

    void GetColors(uint32_t& active, uint32_t& other) const
    {
        active = colors[activeIndex];
        other = colors[1 - activeIndex];
    }
    void SetColor(uint32_t argb) { colors[activeIndex] = argb; }

    uint32_t colors[2] = {0xFF000000u, 0xFFFFFFFFu};
    int32_t activeIndex = 0;
    // Set once the window is set up; readers wait for it.
    bool ready = true;
};
