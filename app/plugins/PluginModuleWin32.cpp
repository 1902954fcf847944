// The system's plug-in module loader: a library is loaded by its full path
// with a search for its own dependencies that covers the library's folder
// and the system folder only, never the current folder (a library planted
// there is never picked up); no error box is shown for a library or a
// dependency that is missing.
#include "app/plugins/PluginAdapters.h"
#include "app/plugins/PluginHost.h"

#include <windows.h>

#include "win32/TQWin32Window.h"

namespace {

class SystemModuleLoader : public PluginModuleLoader {
public:
    void* LoadModule(const char* path, int32_t* error) override
    {
        DWORD oldMode = 0;
        const BOOL modeSet = SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
        HMODULE module =
            LoadLibraryExA(path, nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
        DWORD code = module ? 0 : GetLastError();
        if (!module && code == ERROR_INVALID_PARAMETER) {
            // A system without the search flags: the current folder is taken
            // out of the search for the whole process, then the library's
            // folder leads the search.
            SetDllDirectoryA("");
            module = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
            code = module ? 0 : GetLastError();
        }
        if (modeSet) SetThreadErrorMode(oldMode, nullptr);
        if (error) *error = static_cast<int32_t>(code);
        return module;
    }

    void* FindExport(void* module, const char* name) override
    {
        return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
    }

    void UnloadModule(void* module) override
    {
        if (module) FreeLibrary(static_cast<HMODULE>(module));
    }
};

} // namespace

PluginModuleLoader* GetSystemPluginModuleLoader()
{
    static SystemModuleLoader loader;
    return &loader;
}

PluginWindow PluginOwnerOf(TQWin32Window* window)
{
    return window ? window->handle : nullptr;
}
