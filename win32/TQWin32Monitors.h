// Keeping window rectangles on the monitors.
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"

// Moves a rectangle onto the monitor holding its centre: a rectangle
// narrower (lower) than the monitor is pushed inside it, a wider (higher)
// one is centred on its centre. The monitors are enumerated once per process
// (at most 16) and never refreshed. Nothing changes without a monitor.
void KeepRectOnMonitors(RECT* rect);

// The rule of KeepRectOnMonitors on a given list of monitor rectangles and
// their union.
void FitRectToMonitors(RECT* rect, const RECT* monitors, int32_t count, const RECT& bounds);
