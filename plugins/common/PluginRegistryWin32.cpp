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
        // Stored as unsigned: a "negative" setting is a large value and
        // falls outside every range.
        values[i] = CorrectPluginSetting(rules[i], static_cast<int64_t>(static_cast<uint32_t>(data)));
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
