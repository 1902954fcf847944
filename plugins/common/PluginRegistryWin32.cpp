// The plug-ins' settings in the per-user registry.
#include "plugins/common/PluginRegistryWin32.h"

#include "core/TQPlatform.h"
#include "win32/TQWin32RegistryKey.h"

namespace {

const int32_t kKeyBytes = 260;

} // namespace

bool ReadPluginSettings(const char* library, const char* operation, const PluginSettingRule* rules, int32_t* values,
                        int32_t count)
{
    char path[kKeyBytes];
    if (!rules || !values || !MakePluginSettingsKey(path, kKeyBytes, library, operation)) return false;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    for (int32_t i = 0; i < count; ++i) {
        DWORD type = 0;
        DWORD data = 0;
        DWORD size = sizeof data;
        if (RegQueryValueExA(key, rules[i].name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) !=
                ERROR_SUCCESS ||
            type != REG_DWORD || size != sizeof data) {
            continue;
        }
        // A setting whose range reaches below 0 (a shift) was written as
        // its two's complement and is read back signed; any other is read
        // unsigned, so a "negative" one is a large value outside its range.
        const int64_t value = rules[i].minimum < 0 ? static_cast<int64_t>(static_cast<int32_t>(data))
                                                   : static_cast<int64_t>(static_cast<uint32_t>(data));
        values[i] = CorrectPluginSetting(rules[i], value);
    }
    RegCloseKey(key);
    return true;
}

bool WritePluginSettings(const char* library, const char* operation, const PluginSettingRule* rules,
                         const int32_t* values, int32_t count)
{
    char path[kKeyBytes];
    if (!rules || !values || !MakePluginSettingsKey(path, kKeyBytes, library, operation)) return false;
    TQWin32RegistryKey key;
    if (!key.Create(HKEY_CURRENT_USER, path, KEY_WRITE)) return false;
    bool ok = true;
    for (int32_t i = 0; i < count; ++i) {
        const DWORD data = static_cast<DWORD>(values[i]);
        if (RegSetValueExA(key.key, rules[i].name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data) !=
            ERROR_SUCCESS) {
            ok = false;
        }
    }
    return ok;
}
