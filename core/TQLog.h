// The debug log: failure lines of the class library and the program.
//
// INCOMPLETE: only the entry point and a test observer exist so far; the
// log object with its file, time prefix, 16 KB buffer and lock is still to
// be built. Until then WriteLog hands the formatted line to the observer (if
// one is set) and writes nothing, which is what a log that is switched off
// does.
#pragma once

#include <stdarg.h>

// Appends one entry: a printf-style message that starts with the class and
// method in square brackets and ends with a line feed. Never fails.
void WriteLog(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
void VWriteLog(const char* format, va_list args);

// Test seam: receives every formatted log message (Shift-JIS text, at most
// 1023 bytes) whether or not the log is enabled. Null switches it off.
typedef void (*TQLogObserver)(const char* message, void* context);
void SetLogObserver(TQLogObserver observer, void* context);
