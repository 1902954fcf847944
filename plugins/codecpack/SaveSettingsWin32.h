// The save-option dialogs' registry store: a format's key below
// HKEY_CURRENT_USER (SaveSettings.h), opened for reading without creating
// it, or created for writing.
#pragma once

#include <stdint.h>

#include "plugins/codecpack/SaveSettings.h"
#include "win32/TQWin32RegistryKey.h"

namespace codecpack {

class RegistrySaveSettings : public SaveSettingsStore {
public:
    // False when the key is missing (or the format unknown).
    bool OpenForReading(int32_t format);
    // False when the key cannot be created.
    bool OpenForWriting(int32_t format);
    bool ReadValue(const char* name, uint32_t* value) override;
    bool WriteValue(const char* name, uint32_t value) override;

private:
    TQWin32RegistryKey key;
};

} // namespace codecpack
