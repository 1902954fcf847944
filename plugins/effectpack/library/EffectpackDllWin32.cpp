// The effectpack DLL's entry point: the plug-ins' shared start-up and
// shutdown (plugins/common/PluginModuleWin32.h). The exports are those of
// FilterExports.cpp, named in effectpack.def.
#include "core/TQPlatform.h"
#include "plugins/common/PluginModuleWin32.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    return PluginModuleEntry(instance, reason);
}
