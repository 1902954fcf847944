// The fuzz targets of the readers of outside bytes: each takes one input
// and runs a reader over it the way the program does, then uses what came
// out (a write back, a walk of the tables), so that anything a reader lets
// through is touched too. A target must never crash, leak or read outside
// its input, whatever the bytes; it answers 0 (libFuzzer's convention).
//
// They run twice: as a replay of the checked-in corpora (corpus/<name>/,
// FuzzReplayTest.cpp) in the native sanitizer tests, and as libFuzzer
// targets for longer runs (scripts/fuzz.sh, docs/ARCHITECTURE.md).
// Where a reader takes an argument as well (a record version, an alpha
// mode), the input's first byte chooses it and the rest is the data.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct FuzzTarget {
    const char* name;  // also the corpus folder's name
    int (*run)(const uint8_t* data, size_t size);
};

extern const FuzzTarget kFuzzTargets[];
extern const int32_t kFuzzTargetCount;

// The target of that name, or null.
const FuzzTarget* FindFuzzTarget(const char* name);
