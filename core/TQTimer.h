// The high-resolution performance counter as the class library knows it:
// whether it exists and its frequency. The program and each plug-in library
// call InitHighResolutionCounter once at start-up (Windows builds).
#pragma once

#include <stdint.h>

// -1 not tested yet, 0 no counter, 1 the counter exists.
extern int32_t HighResolutionCounterFlag;
// Counts per second; valid when HighResolutionCounterFlag is 1.
extern int64_t HighResolutionCounterFrequency;

// When the flag is still -1: sets it to 0 and, when the system reports a
// counter frequency (stored), to 1. Later calls change nothing.
void InitHighResolutionCounter();
