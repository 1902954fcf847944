// The debug log: failure lines of the class library and the program.
//
// One log object per module (the program and each plug-in library), made
// before anything logs and closed at exit. It is off by default. Setting the
// environment variable TQ_DEBUG_LOG to a file path before the program starts
// switches it on (read once, at start-up): entries are then time-stamped
// and collected in a 16 KB buffer that is appended to that file when it
// would overflow and when the log is closed.
//
// File format (Shift-JIS bytes, always appended): each entry is the prefix
// "%04d/%02d/%02d %02d:%02d:%02d : " of the local time (22 blanks when the
// second equals that of the previous entry), the indent blanks and the
// message (at most 1023 bytes). Every LF of the text is written as CR LF;
// the second byte of a double-byte character is never taken for one.
//
// While the log is off WriteLog returns at once: nothing is formatted and
// the lock is not touched. No failure of the log reaches its callers.
#pragma once

#include <stdarg.h>
#include <stdint.h>

#include "core/TQPlatform.h"

#if defined(__GNUC__)
#if defined(__MINGW32__)
#define TQ_LOG_FORMAT(f, a) __attribute__((format(gnu_printf, f, a)))
#else
#define TQ_LOG_FORMAT(f, a) __attribute__((format(printf, f, a)))
#endif
#else
#define TQ_LOG_FORMAT(f, a)
#endif

// Appends one entry: a printf-style message that starts with the class and
// method in square brackets and ends with a line feed. Never fails.
void WriteLog(const char* format, ...) TQ_LOG_FORMAT(1, 2);
void VWriteLog(const char* format, va_list args);
// Writes out what the buffer holds (when buffering), deletes the lock and
// forgets the path. Called after the message loop and again at exit; the
// second call finds nothing to do.
void CloseLog();

// Where the log's bytes go: a file opened for appending for each entry or
// each flush. The Windows build writes through OpenWin32File, the native
// build through stdio (TQLogWin32.cpp, TQLogNative.cpp).
class TQLogSink {
public:
    virtual ~TQLogSink();
    virtual bool Open(const char* path) = 0;
    // Answers how many of the bytes reached the file (all of them, or fewer
    // when writing failed).
    virtual int32_t Write(const void* bytes, int32_t count) = 0;
    virtual void Close() = 0;
};
// The platform's file sink.
TQLogSink* CreateLogFileSink();

// Switches the log on for path (flushing what waits for the previous path
// first); what the start-up does when TQ_DEBUG_LOG is set, and what tests
// use. indent blanks (0..31) follow the time prefix.
void EnableLog(const char* path, bool buffering, bool timePrefix, int32_t indent);
// Switches the log off (what waits in the buffer stays for CloseLog).
void DisableLog();

// Test seams.
// Receives every formatted message (at most 1023 bytes) whether or not the
// log is on; null switches it off. While an observer is set, messages are
// formatted for it even when the log is off.
typedef void (*TQLogObserver)(const char* message, void* context);
void SetLogObserver(TQLogObserver observer, void* context);
// The local-time source of the prefix (null: GetLocalTime).
typedef void (*TQLogClock)(SYSTEMTIME* time);
void SetLogClock(TQLogClock clock);
// Replaces the file sink (not owned; null: the platform's file sink).
void SetLogSink(TQLogSink* sink);
// Bytes waiting in the buffer.
int32_t GetLogBufferCount();
