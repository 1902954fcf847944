// The native build has no libraries to load: its system loader refuses
// every one (tests install their own loader), and no window owns a dialog.
#include "app/plugins/PluginAdapters.h"
#include "app/plugins/PluginHost.h"

namespace {

class NoModuleLoader : public PluginModuleLoader {
public:
    void* LoadModule(const char*, int32_t* error) override
    {
        if (error) *error = 2;  // not found
        return nullptr;
    }
    void* FindExport(void*, const char*) override { return nullptr; }
    void UnloadModule(void*) override {}
};

} // namespace

PluginModuleLoader* GetSystemPluginModuleLoader()
{
    static NoModuleLoader loader;
    return &loader;
}

PluginWindow PluginOwnerOf(TQWin32Window*)
{
    return nullptr;
}
