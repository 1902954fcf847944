// The program's own per-user registry values (see ProgramSettingsWin32.h).
#include "app/ProgramSettingsWin32.h"

#include <string.h>

#include "core/TQPlatform.h"
#include "win32/TQWin32RegistryKey.h"

// Reads and writes single values in the key below HKEY_CURRENT_USER that the caller names by root.
// A read opens the key, queries one value and closes the key again; a missing key, a wrong type or
// a wrong size ends in a default: not accepted, tablet on, or an empty text. A write answers
// whether the value was stored.
const char kProgramRegistryRoot[] = "Software\\vomel\\tequo2";

namespace {

// The REG_DWORD value, or false when it is missing or of another form.
bool ReadDword(const char* root, const char* name, DWORD* value)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, root, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0, size = sizeof(DWORD), stored = 0;
    // size goes in as the room available and comes back as the stored size; data longer than a
    // DWORD makes the query fail.
    const LONG result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(DWORD)) return false;
    *value = stored;
    return true;
}

// The REG_SZ value of at most 259 bytes, or empty when it is missing, of
// another type or longer.
TQString ReadStringValue(const char* root, const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, root, 0, KEY_READ, &key) != ERROR_SUCCESS) return TQString();
    char text[260];
    DWORD type = 0, size = sizeof(text);
    const LONG result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ || size == 0) return TQString();
    // The stored bytes need not end with a zero.
    const size_t length = strnlen(text, size);
    // 260 bytes without a zero give length 260 and are refused, which leaves 259 as the longest
    // text taken.
    if (length >= sizeof(text)) return TQString();
    return TQString(text, static_cast<int32_t>(length), 0);
}

} // namespace

bool IsAgreementAccepted(const char* root)
{
    DWORD value = 0;
    // Only exactly 1 counts; a stored 2 reads as not accepted.
    return ReadDword(root, "LicenseAccepted", &value) && value == 1;
}

bool RecordAgreementAccepted(const char* root)
{
    TQWin32RegistryKey key;
    if (!key.Create(HKEY_CURRENT_USER, root, KEY_WRITE)) return false;
    const DWORD value = 1;
    return RegSetValueExA(key.key, "LicenseAccepted", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof(value)) == ERROR_SUCCESS;
}

bool IsTabletEnabled(const char* root)
{
    DWORD value = 1;
    if (!ReadDword(root, "Tablet", &value)) return true;
    return value != 0;
}

TQString ReadWebSiteSetting(const char* root)
{
    return ReadStringValue(root, "WebSite");
}

TQString ReadModelFileSetting(const char* root)
{
    return ReadStringValue(root, "ModelFile");
}

bool WriteModelFileSetting(const char* root, const char* path)
{
    if (!path) return false;
    const size_t length = strlen(path);
    // A longer path could not be read back, as ReadStringValue has room for 259 bytes and the
    // zero.
    if (length >= 260) return false;
    TQWin32RegistryKey key;
    if (!key.Create(HKEY_CURRENT_USER, root, KEY_WRITE)) return false;
    // The size of a REG_SZ value includes its terminating zero, hence the + 1.
    return RegSetValueExA(key.key, "ModelFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(path),
                          static_cast<DWORD>(length + 1)) == ERROR_SUCCESS;
}
