// The registry form of the process option store.
#include "app/processes/ProcessOptionsWin32.h"

#include <string.h>

#include "core/TQPlatform.h"
#include "win32/TQWin32RegistryKey.h"

// Keeps process options in the registry below HKEY_CURRENT_USER, with the four typed methods
// passing their size and type to a shared Read and Write. The key is appended to the root without
// a separator, so it must bring its own leading backslash, as "\Option\Path\FillAll" does.
RegistryProcessOptionStore::RegistryProcessOptionStore(const char* registryRoot) : root(registryRoot) {}

bool RegistryProcessOptionStore::Read(const char* key, const char* value, void* out, uint32_t size, uint32_t type)
{
    const TQString path = TQString::ConcatText(root, key);
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.GetData(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    DWORD storedType = 0;
    // In: the room offered; out: the size found. The size must not exceed the 8 bytes of the
    // buffer, which the callers' 4 and 8 respect.
    DWORD storedSize = size;
    uint8_t buffer[8] = {};
    const LONG result = RegQueryValueExA(opened, value, nullptr, &storedType, buffer, &storedSize);
    RegCloseKey(opened);
    // Another type or size counts as missing.
    if (result != ERROR_SUCCESS || storedType != type || storedSize != size) return false;
    // The caller's variable is written only after every check has passed, so a failed read leaves
    // it unchanged.
    memcpy(out, buffer, size);
    return true;
}

void RegistryProcessOptionStore::Write(const char* key, const char* value, const void* data, uint32_t size,
                                       uint32_t type)
{
    const TQString path = TQString::ConcatText(root, key);
    TQWin32RegistryKey opened;
    if (!opened.Create(HKEY_CURRENT_USER, path.GetData(), KEY_WRITE)) return;
    // The result is dropped, so a failed write goes unreported, as when the key cannot be created.
    RegSetValueExA(opened.key, value, 0, type, static_cast<const BYTE*>(data), size);
}

bool RegistryProcessOptionStore::ReadDword(const char* key, const char* value, uint32_t& out)
{
    return Read(key, value, &out, 4, REG_DWORD);
}

bool RegistryProcessOptionStore::ReadQword(const char* key, const char* value, uint64_t& out)
{
    return Read(key, value, &out, 8, REG_QWORD);
}

void RegistryProcessOptionStore::WriteDword(const char* key, const char* value, uint32_t data)
{
    Write(key, value, &data, 4, REG_DWORD);
}

void RegistryProcessOptionStore::WriteQword(const char* key, const char* value, uint64_t data)
{
    Write(key, value, &data, 8, REG_QWORD);
}
