// The program's run from start to end, as WinMain calls it.
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"

// Exit codes of the program.
enum : int32_t {
    kExitHandedOver = 0,        // a running instance took the command line (or none was found)
    kExitStartFailed = -1,      // the network library or the main window object could not be made
    kExitDeclined = -2,         // the agreement was declined, or the frame could not be created
};

// 1. the performance counter; 2. one instance (a second start hands its
// argument to the first and ends with 0); 3. GDI+; 4. the network library
// (-1); 5. the user agreement (-2); 6. the plug-in list; 7. the main window
// object (-1); 8. the frame window (-2); 9. the message loop, whose result
// is the exit code; 10. the main window object goes. Every way out flushes
// the debug log, stops GDI+ and the network library when they were started
// and closes the mutex.
int32_t RunProgram(HINSTANCE instance, int32_t showCommand);

// Step 6: when the plug-in folder has no "plugin.ini" but a "plugin_x32.ini"
// file, the list is copied from it (a failure is silent). programFolder
// ends with a backslash.
void EnsurePluginList(const char* programFolder);
