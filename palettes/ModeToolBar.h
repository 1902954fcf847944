// The tool-option bar (tool window 0): the current tool, its mode and the
// tools' options.
//
// Incomplete: this is the least form behind the main window's pointer, so
// that callers need no null tests: it has no window and no tool buttons,
// the current tool is the brush (0) in mode 0, and SetTool only records
// the tool. The tool windows replace it.
#pragma once

#include <stdint.h>

#include "win32/TQWin32Window.h"

class DocumentWindow;

class ModeToolBar : public TQWin32Window {
public:
    explicit ModeToolBar(HINSTANCE instance) : TQWin32Window(instance) {}

    // Tool ids 0..19; force applies an unchanged tool again.
    void SetTool(int32_t tool, bool /*force*/, DocumentWindow* /*document*/)
    {
        if (tool >= 0 && tool < 20) currentTool = tool;
    }
    bool HasToolButtons() const { return false; }

    int32_t currentTool = 0;
    // 0 normal, 1 path layer, 2 a layer with its own tools.
    int32_t mode = 0;
};
