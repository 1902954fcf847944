// The default keyboard table: the accelerator entries the program starts
// with when Accelerator.dat is missing or cannot be read.
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"

const int32_t kDefaultAcceleratorCount = 99;

// The 99 entries in table order; every entry carries FVIRTKEY and FNOINVERT
// and its modifiers. Three key combinations are bound twice (Insert,
// Delete and Ctrl+D); the main window merges them into one key each.
const ACCEL* GetDefaultAccelerators();
