// Native stand-in: the monotonic clock in nanoseconds plays the counter.
#include "core/TQTimer.h"

void InitHighResolutionCounter()
{
    if (HighResolutionCounterFlag != -1) return;
    HighResolutionCounterFrequency = 1000000000;
    HighResolutionCounterFlag = 1;
}
