// An open registry key below a root (HKEY_CURRENT_USER for the program),
// closed when the record goes. Paths are narrow (Shift-JIS) text.
#pragma once

#include "core/TQPlatform.h"

struct TQWin32RegistryKey {
    HKEY key = nullptr;
    // REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY after Create.
    DWORD disposition = 0;

    TQWin32RegistryKey() {}
    TQWin32RegistryKey(const TQWin32RegistryKey&) = delete;
    TQWin32RegistryKey& operator=(const TQWin32RegistryKey&) = delete;
    ~TQWin32RegistryKey() { Close(); }

    // Opens the key with the given access (KEY_READ, KEY_WRITE), creating
    // it (non-volatile) when it is missing; closes a key held before.
    bool Create(HKEY root, const char* path, REGSAM access);
    void Close();
};
