// Start-up and shutdown of a plug-in library (the adjustment and the
// filter plug-in share them).
//
// The library's DllMain hands its calls to PluginModuleEntry: on process
// attach it records the module handle (the instance whose resources hold
// the library's dialogs) and, the first time, notes whether the
// high-resolution performance counter exists, as the program does; on
// process detach it closes the library's own debug log and forgets the
// handle. Thread attach and detach change nothing. It always answers TRUE.
#pragma once

#include "core/TQPlatform.h"

BOOL PluginModuleEntry(HINSTANCE instance, DWORD reason);

// The module handle recorded at attach; null before and after.
HINSTANCE GetPluginInstance();
