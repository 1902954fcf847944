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

// Moves a rectangle into an area, keeping its size: pushed inside along an
// axis where it fits, else its left (top) edge on the area's, so that a
// caption stays within reach.
void FitRectToArea(RECT* rect, const RECT& area);

// The work area (the monitor without the task bar) of the monitor nearest
// the rectangle; false when there is none.
bool GetWorkAreaNear(const RECT& rect, RECT* workArea);
