/*
 * Defines the shared counter state, starting as untested with no frequency.
 */
#include "core/TQTimer.h"

int32_t HighResolutionCounterFlag = -1;
int64_t HighResolutionCounterFrequency = 0;
