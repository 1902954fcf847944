// The filter library's settings in the per-user registry, below the
// plug-ins' key, "effectpack" and the operation key
// (plugins/common/PluginRegistryWin32.h).
#include "plugins/common/PluginRegistryWin32.h"
#include "plugins/effectpack/FilterProcess.h"

namespace effectpack {

namespace {

class RegistrySettingsStore : public FilterSettingsStore {
public:
    void Read(const char* operation, const PluginSettingRule* rules, int32_t* values, int32_t count) override
    {
        ReadPluginSettings(kFilterLibraryName, operation, rules, values, count);
    }
    void Write(const char* operation, const PluginSettingRule* rules, const int32_t* values, int32_t count) override
    {
        WritePluginSettings(kFilterLibraryName, operation, rules, values, count);
    }
};

} // namespace

FilterSettingsStore* GetPlatformFilterSettingsStore()
{
    static RegistrySettingsStore store;
    return &store;
}

} // namespace effectpack
