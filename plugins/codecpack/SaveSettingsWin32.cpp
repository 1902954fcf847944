// The save-option dialogs' registry store.
#include "plugins/codecpack/SaveSettingsWin32.h"

namespace codecpack {

// Gives the settings code access to one format's registry key through a single key member.
// OpenForReading or OpenForWriting has to succeed before ReadValue or WriteValue can do anything,
// since both answer false without an open key.
bool RegistrySaveSettings::OpenForReading(int32_t format)
{
    key.Close();
    const TQString path = GetSaveSettingsPath(format);
    if (path.IsEmpty()) return false;
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.GetData(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    key.key = opened;
    return true;
}

bool RegistrySaveSettings::OpenForWriting(int32_t format)
{
    const TQString path = GetSaveSettingsPath(format);
    return !path.IsEmpty() && key.Create(HKEY_CURRENT_USER, path.GetData(), KEY_WRITE);
}

bool RegistrySaveSettings::ReadValue(const char* name, uint32_t* value)
{
    if (!key.key || !name || !value) return false;
    DWORD type = 0, stored = 0, size = sizeof(stored);
    // size goes in as the room in stored and comes back as the bytes the value holds; a value
    // longer than four bytes already fails here.
    if (RegQueryValueExA(key.key, name, nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size) != ERROR_SUCCESS)
        return false;
    // A shorter value or another type is refused too, and *value keeps what the caller put there.
    if (type != REG_DWORD || size != sizeof(stored)) return false;
    *value = stored;
    return true;
}

bool RegistrySaveSettings::WriteValue(const char* name, uint32_t value)
{
    if (!key.key || !name) return false;
    const DWORD stored = value;
    return RegSetValueExA(key.key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&stored), sizeof(stored)) ==
           ERROR_SUCCESS;
}

} // namespace codecpack
