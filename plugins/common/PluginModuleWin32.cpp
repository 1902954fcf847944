// Start-up and shutdown of a plug-in library.
#include "plugins/common/PluginModuleWin32.h"

#include "core/TQLog.h"
#include "core/TQTimer.h"

namespace {

// Keeps the library's module handle from process attach to process detach, where PluginModuleEntry
// sets and clears it and GetPluginInstance hands it out.
HINSTANCE pluginInstance = nullptr;

} // namespace

BOOL PluginModuleEntry(HINSTANCE instance, DWORD reason)
{
    if (reason == DLL_PROCESS_ATTACH) {
        pluginInstance = instance;
        InitHighResolutionCounter();
    } else if (reason == DLL_PROCESS_DETACH) {
        CloseLog();
        pluginInstance = nullptr;
    }
    return TRUE;
}

HINSTANCE GetPluginInstance()
{
    return pluginInstance;
}
