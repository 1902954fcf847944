// The debug log object, its 16 KB buffer and the flush that turns LF into
// CR LF; see TQLog.h.
#include "core/TQLog.h"

#include <new>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/TQSemaphore.h"
#include "core/text/TQString.h"

namespace {

const int32_t kBufferBytes = 16384;
const int32_t kMessageBytes = 1024;
const int32_t kPrefixLength = 22;
const int32_t kMaxIndent = 31;
// Output bytes handed to the sink per write.
const int32_t kChunkBytes = 4096;

const char* const kEnvironmentVariable = "TQ_DEBUG_LOG";

void SystemClock(SYSTEMTIME* time)
{
    GetLocalTime(time);
}

bool SameSecond(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

// Output of one unit of waiting text: a double-byte character (lead byte
// and the byte after it, unchanged), an LF (CR LF) or any other byte. A lead
// byte with nothing after it is a unit of its own.
struct Unit {
    int32_t sourceBytes;
    int32_t outputBytes;
};

Unit UnitAt(const uint8_t* text, int32_t i, int32_t count)
{
    if (IsShiftJisLeadByte(text[i]) && i + 1 < count) return {2, 2};
    if (text[i] == 0x0A) return {1, 2};
    return {1, 1};
}

int32_t PutUnit(uint8_t* out, const uint8_t* text, int32_t i, Unit unit)
{
    if (unit.sourceBytes == 2) {
        out[0] = text[i];
        out[1] = text[i + 1];
    } else if (unit.outputBytes == 2) {
        out[0] = 0x0D;
        out[1] = 0x0A;
    } else {
        out[0] = text[i];
    }
    return unit.outputBytes;
}

class TQLog {
public:
    TQLog();

    void Write(const char* format, va_list args);
    bool AppendLogText(const char* text);
    bool FlushLog();
    void CloseLog();

    void Enable(const char* path, bool buffering, bool timePrefix, int32_t indent);
    void Disable();
    void SetObserver(TQLogObserver observer, void* context)
    {
        observer_ = observer;
        observerContext_ = context;
    }
    void SetClock(TQLogClock clock) { clock_ = clock ? clock : SystemClock; }
    void SetSink(TQLogSink* sink) { testSink_ = sink; }
    int32_t GetBufferCount() const { return bufferCount_; }

private:
    TQLogSink* Sink();
    bool Lock();
    void Unlock();
    // Writes text (zero-terminated) to the open sink with LF as CR LF.
    bool WriteConverted(TQLogSink* sink, const char* text);

    // Fields in the order the log uses them.
    bool enabled_ = false;
    bool fileUsable_ = false;
    TQString path_;
    int32_t indent_ = 0;
    bool timePrefix_ = false;
    SYSTEMTIME lastTime_;
    bool buffering_ = false;
    int32_t bufferCount_ = 0;
    uint8_t buffer_[kBufferBytes];
    TQSemaphore* lock_ = nullptr;

    // Output bytes of the first waiting unit that an interrupted flush has
    // already written (0 or 1), so that the next flush does not repeat them.
    int32_t unitBytesWritten_ = 0;
    TQLogSink* fileSink_ = nullptr;
    TQLogSink* testSink_ = nullptr;
    TQLogClock clock_ = SystemClock;
    TQLogObserver observer_ = nullptr;
    void* observerContext_ = nullptr;
};

TQLog::TQLog() : path_("")
{
    memset(&lastTime_, 0, sizeof(lastTime_));
    memset(buffer_, 0, sizeof(buffer_));
    lock_ = CreateTQSemaphore(1, 1);
    const char* path = getenv(kEnvironmentVariable);
    if (path && *path) Enable(path, true, true, 0);
}

TQLogSink* TQLog::Sink()
{
    if (testSink_) return testSink_;
    if (!fileSink_) fileSink_ = CreateLogFileSink();
    return fileSink_;
}

bool TQLog::Lock()
{
    return !lock_ || lock_->Wait(-1);
}

void TQLog::Unlock()
{
    if (lock_) lock_->Release(1);
}

void TQLog::Write(const char* format, va_list args)
{
    if (!format) return;
    if (observer_) {
        char seen[kMessageBytes];
        va_list copy;
        va_copy(copy, args);
        if (VFormat(seen, kMessageBytes, format, copy) < 0) seen[0] = 0;
        va_end(copy);
        observer_(seen, observerContext_);
    }
    if (!enabled_) return;
    if (!Lock()) return;

    char message[kMessageBytes];
    if (VFormat(message, kMessageBytes, format, args) < 0) message[0] = 0;
    SYSTEMTIME now;
    clock_(&now);
    char prefix[64];
    if (SameSecond(now, lastTime_)) {
        memset(prefix, ' ', kPrefixLength);
        prefix[kPrefixLength] = 0;
    } else {
        snprintf(prefix, sizeof(prefix), "%04d/%02d/%02d %02d:%02d:%02d : ", now.wYear, now.wMonth, now.wDay,
                 now.wHour, now.wMinute, now.wSecond);
    }
    char indent[kMaxIndent + 1];
    const int32_t blanks = indent_ < 0 ? 0 : (indent_ > kMaxIndent ? kMaxIndent : indent_);
    memset(indent, ' ', static_cast<size_t>(blanks));
    indent[blanks] = 0;

    bool failed = false;
    if (fileUsable_) {
        if (buffering_) {
            bool ok = true;
            if (timePrefix_) ok = AppendLogText(prefix);
            lastTime_ = now;
            if (ok) ok = AppendLogText(indent) && AppendLogText(message);
            failed = !ok;
        } else {
            TQLogSink* sink = Sink();
            path_.NullTerminate();
            if (sink && path_.data && sink->Open(path_.data)) {
                bool ok = true;
                if (timePrefix_) ok = WriteConverted(sink, prefix);
                lastTime_ = now;
                if (ok) ok = WriteConverted(sink, indent) && WriteConverted(sink, message);
                sink->Close();
                failed = !ok;
            }
        }
    }
    if (failed) fileUsable_ = false;
    Unlock();
}

bool TQLog::WriteConverted(TQLogSink* sink, const char* text)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    const int32_t count = static_cast<int32_t>(strlen(text));
    uint8_t out[kChunkBytes];
    int32_t i = 0;
    while (i < count) {
        int32_t o = 0;
        while (i < count && o + 2 <= kChunkBytes) {
            const Unit unit = UnitAt(p, i, count);
            o += PutUnit(out + o, p, i, unit);
            i += unit.sourceBytes;
        }
        if (sink->Write(out, o) != o) return false;
    }
    return true;
}

bool TQLog::AppendLogText(const char* text)
{
    int32_t remaining = static_cast<int32_t>(strlen(text));
    while (remaining > 0) {
        if (remaining + bufferCount_ > kBufferBytes && !FlushLog()) return false;
        const int32_t room = kBufferBytes - bufferCount_;
        const int32_t n = remaining < room ? remaining : room;
        if (n <= 0) return false;
        memcpy(buffer_ + bufferCount_, text, static_cast<size_t>(n));
        bufferCount_ += n;
        text += n;
        remaining -= n;
    }
    return true;
}

bool TQLog::FlushLog()
{
    if (bufferCount_ <= 0) return true;
    TQLogSink* sink = Sink();
    path_.NullTerminate();
    if (!sink || !path_.data || !sink->Open(path_.data)) return false;

    // `done` counts the waiting bytes whose output reached the file; only
    // the rest stays in the buffer.
    int32_t done = 0;
    bool ok = true;
    uint8_t out[kChunkBytes];
    while (ok && done < bufferCount_) {
        int32_t o = 0;
        int32_t end = done;
        while (end < bufferCount_ && o + 2 <= kChunkBytes) {
            const Unit unit = UnitAt(buffer_, end, bufferCount_);
            o += PutUnit(out + o, buffer_, end, unit);
            end += unit.sourceBytes;
        }
        const int32_t skip = unitBytesWritten_;
        const int32_t written = sink->Write(out + skip, o - skip);
        if (written == o - skip) {
            done = end;
            unitBytesWritten_ = 0;
            continue;
        }
        ok = false;
        // Walk the units of this chunk to the first one not wholly written.
        int32_t reached = skip + (written > 0 ? written : 0);
        int32_t outAt = 0;
        while (done < end) {
            const Unit unit = UnitAt(buffer_, done, bufferCount_);
            if (outAt + unit.outputBytes > reached) break;
            outAt += unit.outputBytes;
            done += unit.sourceBytes;
        }
        unitBytesWritten_ = reached - outAt;
    }
    sink->Close();
    if (done > 0) {
        memmove(buffer_, buffer_ + done, static_cast<size_t>(bufferCount_ - done));
        bufferCount_ -= done;
    }
    return ok;
}

void TQLog::CloseLog()
{
    if (buffering_) {
        if (lock_) {
            if (lock_->Wait(-1)) {
                FlushLog();
                lock_->Release(1);
            }
        } else {
            FlushLog();
        }
    }
    delete lock_;
    lock_ = nullptr;
    path_ = TQString();
}

void TQLog::Enable(const char* path, bool buffering, bool timePrefix, int32_t indent)
{
    if (!lock_) lock_ = CreateTQSemaphore(1, 1);
    if (!Lock()) return;
    // What waits goes to the file it was written for; without one (after
    // CloseLog) it stays for the new file.
    if (buffering_ && path_.length > 0) FlushLog();
    path_ = path;
    indent_ = indent < 0 ? 0 : (indent > kMaxIndent ? kMaxIndent : indent);
    timePrefix_ = timePrefix;
    buffering_ = buffering;
    memset(&lastTime_, 0, sizeof(lastTime_));
    fileUsable_ = path && *path;
    enabled_ = fileUsable_;
    if (!buffering_ && fileUsable_) FlushLog();
    Unlock();
}

void TQLog::Disable()
{
    enabled_ = false;
}

// The log lives in static storage and is never destroyed, so that code
// running at exit may still call WriteLog; an exit handler closes it.
alignas(TQLog) unsigned char g_logStorage[sizeof(TQLog)];

void CloseLogAtExit()
{
    CloseLog();
}

TQLog& TheLog()
{
    static TQLog* log = [] {
        TQLog* made = new (g_logStorage) TQLog;
        atexit(CloseLogAtExit);
        return made;
    }();
    return *log;
}

// Reads the start-up setting before main runs.
struct StartLog {
    StartLog() { TheLog(); }
} g_startLog;

} // namespace

TQLogSink::~TQLogSink() {}

void VWriteLog(const char* format, va_list args)
{
    TheLog().Write(format, args);
}

void WriteLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TheLog().Write(format, args);
    va_end(args);
}

void CloseLog()
{
    TheLog().CloseLog();
}

void EnableLog(const char* path, bool buffering, bool timePrefix, int32_t indent)
{
    TheLog().Enable(path, buffering, timePrefix, indent);
}

void DisableLog()
{
    TheLog().Disable();
}

void SetLogObserver(TQLogObserver observer, void* context)
{
    TheLog().SetObserver(observer, context);
}

void SetLogClock(TQLogClock clock)
{
    TheLog().SetClock(clock);
}

void SetLogSink(TQLogSink* sink)
{
    TheLog().SetSink(sink);
}

int32_t GetLogBufferCount()
{
    return TheLog().GetBufferCount();
}
