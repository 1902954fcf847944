// Process options over the registered store (see ProcessOptions.h).
#include "app/processes/ProcessOptions.h"

#include <string.h>

namespace {

ProcessOptionStore* registeredStore = nullptr;

} // namespace

ProcessOptionStore::~ProcessOptionStore() = default;

ProcessOptionStore* GetProcessOptionStore()
{
    return registeredStore;
}

void SetProcessOptionStore(ProcessOptionStore* store)
{
    registeredStore = store;
}

int32_t ReadProcessOption(const char* key, const char* value, int32_t minimum, int32_t maximum, int32_t fallback)
{
    uint32_t data = 0;
    if (!registeredStore || !registeredStore->ReadDword(key, value, data)) return fallback;
    const int32_t v = static_cast<int32_t>(data);
    return v >= minimum && v <= maximum ? v : fallback;
}

bool ReadProcessOptionBool(const char* key, const char* value, bool fallback)
{
    return ReadProcessOption(key, value, 0, 1, fallback ? 1 : 0) != 0;
}

bool ReadProcessOptionDouble(const char* key, const char* value, double minimum, double maximum, double& out)
{
    uint64_t data = 0;
    if (!registeredStore || !registeredStore->ReadQword(key, value, data)) return false;
    double v = 0.0;
    memcpy(&v, &data, sizeof v);
    // Written so that a NaN fails too.
    if (!(v >= minimum && v <= maximum)) return false;
    out = v;
    return true;
}

void WriteProcessOption(const char* key, const char* value, int32_t data)
{
    if (registeredStore) registeredStore->WriteDword(key, value, static_cast<uint32_t>(data));
}

void WriteProcessOptionDouble(const char* key, const char* value, double data)
{
    if (!registeredStore) return;
    uint64_t bits = 0;
    memcpy(&bits, &data, sizeof bits);
    registeredStore->WriteQword(key, value, bits);
}
