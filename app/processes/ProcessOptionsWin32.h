// The registry form of the process option store: keys below
// HKEY_CURRENT_USER\<root> (the program's root, or a test's own).
#pragma once

#include "app/processes/ProcessOptions.h"
#include "core/text/TQString.h"

class RegistryProcessOptionStore : public ProcessOptionStore {
public:
    // root: below HKEY_CURRENT_USER, e.g. "Software\\vomel\\tequo2".
    explicit RegistryProcessOptionStore(const char* root);
    bool ReadDword(const char* key, const char* value, uint32_t& out) override;
    bool ReadQword(const char* key, const char* value, uint64_t& out) override;
    void WriteDword(const char* key, const char* value, uint32_t data) override;
    void WriteQword(const char* key, const char* value, uint64_t data) override;

private:
    bool Read(const char* key, const char* value, void* out, uint32_t size, uint32_t type);
    void Write(const char* key, const char* value, const void* data, uint32_t size, uint32_t type);

    TQString root;
};
