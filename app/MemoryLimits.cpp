// The memory limits of the program heap (see MemoryLimits.h).
#include "app/MemoryLimits.h"

// Pure integer arithmetic, with no shared state, derives megabyte limits from physical memory and
// scales a limit to bytes.
MemoryLimits ComputeMemoryLimits(int64_t physicalMB)
{
    MemoryLimits limits = {2048, 512};
    if (physicalMB <= 0) return limits;
    const int64_t largest = physicalMB * 50 / 100;
    if (largest > 2048) {
        limits.largestMB = 2048;
        limits.limitMB = 1638;
    } else if (largest < 64) {
        limits.largestMB = 64;
        limits.limitMB = 64;
    } else {
        limits.largestMB = static_cast<int32_t>(largest);
        // For 150 MB, largest is 75 and this gives 60, which the next line raises to 64.
        const int32_t limit = limits.largestMB * 80 / 100;
        limits.limitMB = limit < 64 ? 64 : limit;
    }
    return limits;
}

int64_t HeapBudgetForLimit(int32_t limitMB)
{
    // Widened before multiplying, since 2048 gives 3221225472, beyond int32_t.
    return static_cast<int64_t>(limitMB) * 1572864;
}

int64_t MemoryLimitBytes(int32_t limitMB)
{
    return static_cast<int64_t>(limitMB) << 20;
}
