/*
 * Asks Windows for the counter frequency once; the flag leaves -1 before the query, so even a
 * failed query is not repeated.
 */
#include "core/TQPlatform.h"
#include "core/TQTimer.h"

void InitHighResolutionCounter()
{
    if (HighResolutionCounterFlag != -1) return;
    HighResolutionCounterFlag = 0;
    LARGE_INTEGER frequency;
    if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) {
        HighResolutionCounterFrequency = frequency.QuadPart;
        HighResolutionCounterFlag = 1;
    }
}
