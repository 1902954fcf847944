// The memory limits of the program heap.
//
// The memory limit (MB) is the soft limit under which the main window
// tries to keep the heap's use by freeing undo steps and paging layers
// out; the heap budget, one and a half times the limit, is the hard limit
// at which the program heap refuses memory. The largest limit the
// preferences allow, and the default limit, follow from the physical
// memory size.
#pragma once

#include <stdint.h>

struct MemoryLimits {
    int32_t largestMB;
    int32_t limitMB;
};

// Limits for a physical memory size in MB (0 or less: unknown, which keeps
// the starting values 2048 and 512). Half the physical memory, at most
// 2048 (the default limit is then 1638) and at least 64 (both 64); between
// those the default limit is four fifths of it, at least 64.
MemoryLimits ComputeMemoryLimits(int64_t physicalMB);

// The heap budget in bytes for a limit in MB: limit x 1572864 (1.5 MiB).
int64_t HeapBudgetForLimit(int32_t limitMB);

// The limit in bytes: limit x 2^20.
int64_t MemoryLimitBytes(int32_t limitMB);
