// The callbacks a process's ShowDialog receives from the runner
// (ProcessRunner.h): they carry no arguments of the run, which they find in
// the registered runner.
#pragma once

#include <stdint.h>

// Applies the running process to the document being processed; true when
// the application succeeded (0), false for a cancel (-1) or an error code.
typedef bool (*ProcessApplyCallback)();
// Stores the settings block of the running filter for a repeat; true when
// stored. length 0 stores no block.
typedef bool (*ProcessSettingsCallback)(int32_t length, const void* bytes);
