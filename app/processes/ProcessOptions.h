// Where the processes keep their options between runs: values below the
// program's registry key (for example "\\Option\\Image\\Scale"), read when
// a process object is made and written when it goes.
//
// Stored values are outside input: every reader takes a value only when
// it has the expected size and lies in its range, and keeps the default
// otherwise. Without a store (none set) nothing is read or written.
#pragma once

#include <stdint.h>

class ProcessOptionStore {
public:
    virtual ~ProcessOptionStore();
    // False when the key or value is missing or the data has another size
    // (4 bytes for a dword, 8 for a qword).
    virtual bool ReadDword(const char* key, const char* value, uint32_t& out) = 0;
    virtual bool ReadQword(const char* key, const char* value, uint64_t& out) = 0;
    // Creates the key when needed; a failure loses the write silently.
    virtual void WriteDword(const char* key, const char* value, uint32_t data) = 0;
    virtual void WriteQword(const char* key, const char* value, uint64_t data) = 0;
};

// The store the processes use (not owned; null: none).
ProcessOptionStore* GetProcessOptionStore();
void SetProcessOptionStore(ProcessOptionStore* store);

// A dword read as a signed value in minimum..maximum; fallback otherwise.
int32_t ReadProcessOption(const char* key, const char* value, int32_t minimum, int32_t maximum, int32_t fallback);
bool ReadProcessOptionBool(const char* key, const char* value, bool fallback);
// A qword holding a double in minimum..maximum (not a NaN); false otherwise.
bool ReadProcessOptionDouble(const char* key, const char* value, double minimum, double maximum, double& out);
void WriteProcessOption(const char* key, const char* value, int32_t data);
void WriteProcessOptionDouble(const char* key, const char* value, double data);
