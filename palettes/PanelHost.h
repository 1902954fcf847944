// PanelHost: what the layer panel and the preview navigator ask of the main
// window, in one narrow interface (the main window implements it; tests
// fake it).
//
// The base class answers as a program without a frame would: no settings
// folder (the panel then reads and writes no Layer.dat), rectangles are
// forgotten, errors are not shown and no name is ever entered (the rename
// is cancelled). User-interface thread only.
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"
#include "core/text/TQString.h"

class TQWin32Window;

class PanelHost {
public:
    virtual ~PanelHost() {}

    // The folder of the settings files, ending with a path separator;
    // empty: no settings file is read or written.
    virtual TQString GetSettingsFolder() { return TQString(); }
    // A tool window gives its window rectangle (screen) back when it goes.
    virtual void RememberToolWindowRect(TQWin32Window* /*window*/, const RECT& /*rect*/) {}
    // The error box of a result code above 0.
    virtual void ShowErrorMessage(int32_t /*code*/) {}
    // The name entry: the title, the initial name (null: none), the length
    // limits in bytes (-1: none), on a dialog centred on centreOn; the name
    // entered, empty when cancelled.
    virtual TQString AskName(TQWin32Window* /*centreOn*/, const char* /*initial*/, const char* /*title*/,
                             int32_t /*minimum*/, int32_t /*maximum*/)
    {
        return TQString();
    }
};
