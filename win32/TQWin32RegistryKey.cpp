// The registry key record.
#include "win32/TQWin32RegistryKey.h"

bool TQWin32RegistryKey::Create(HKEY root, const char* path, REGSAM access)
{
    Close();
    if (!path) return false;
    HKEY opened = nullptr;
    DWORD created = 0;
    if (RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &opened, &created) !=
        ERROR_SUCCESS) {
        return false;
    }
    key = opened;
    disposition = created;
    return true;
}

void TQWin32RegistryKey::Close()
{
    if (key) RegCloseKey(key);
    key = nullptr;
    disposition = 0;
}
