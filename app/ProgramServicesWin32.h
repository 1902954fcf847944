// The process-wide services the program starts before its main window and
// stops after it: the single-instance mutex and the hand-over of a second
// start, GDI+ with its encoder table, and the socket layer's network
// library.
//
// WinMain (app/program) runs them in the start-up order; every way out of
// the program after the mutex goes through ProgramServices::Shutdown, which
// flushes the debug log, stops GDI+ and the network library when they were
// started and closes the mutex.
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"

// ---- hand-over of a second start -------------------------------------------

// dwData of the hand-over record: the bytes 'T', 'Q', '2', 'o' as a
// little-endian 32-bit value.
const uint32_t kHandOverTag = 'T' | ('Q' << 8) | ('2' << 16) | (static_cast<uint32_t>('o') << 24);
// The receiver's path buffer; a record carries at most 259 bytes (a path of
// 258 bytes and its zero).
const int32_t kHandOverBufferBytes = 260;

// The record for a path (Shift-JIS, with its zero); the record points into
// the path.
void FillHandOverRecord(COPYDATASTRUCT* record, const char* path);

// Reads a record that reached the frame: -1 when it is not a hand-over
// (another tag; the default window procedure gets it), 0 when it is dropped
// (cbData outside 1..259 or no data), 1 when the path was copied into the
// zero-filled buffer: the bytes up to the first zero, never more than
// cbData.
int32_t ReadHandOverRecord(const COPYDATASTRUCT* record, char (&path)[kHandOverBufferBytes]);

// ---- the services -----------------------------------------------------------

// The calls the services make, replaceable by tests.
struct ProgramSystemCalls {
    // The network library of the socket layer (win32/http/TQWin32Http.h):
    // Winsock 2.0 with the active-connection count, and its stop, which
    // waits for busy connections and retries WSACleanup.
    bool (*startNetwork)();
    void (*stopNetwork)();
    // The message box shown without owner when the network cannot start.
    void (*showStartError)(const wchar_t* text, const wchar_t* caption);
};
// The real calls.
ProgramSystemCalls GetSystemCalls();

class ProgramServices {
public:
    explicit ProgramServices(const ProgramSystemCalls& calls);
    ~ProgramServices();

    // The named mutex that marks the running instance. False when an
    // instance holds it already (the handle is then closed again) or when
    // it cannot be created; alreadyRunning tells which.
    bool ClaimInstance(const wchar_t* mutexName, bool* alreadyRunning);

    // GDI+ (background thread and external codecs allowed) and the encoder
    // table; the start result is not checked, as a failed start leaves the
    // table unready and the codec bridge reports that itself.
    void StartGdiplus();

    // The network library, version 2.0, once for the program. False (after
    // the message box "ネットワークライブラリの初期化に失敗しました。") when it
    // does not start; the program then ends with -1.
    bool StartNetwork();

    // Stops GDI+, gives the network library back when this program started
    // it, closes the mutex and flushes the debug log (last, so that the
    // lines written on the way are kept). Safe to call more than once and
    // after any step.
    void Shutdown();

    bool IsGdiplusStarted() const { return gdiplusStarted; }
    bool IsNetworkUser() const { return networkUser; }
    bool HoldsInstance() const { return mutex != nullptr; }

private:
    void StopNetwork();

    ProgramSystemCalls calls;
    HANDLE mutex;
    bool gdiplusStarted;
    ULONG_PTR gdiplusToken;
    bool networkUser;
};

// Finds the running instance's frame window by its class, brings it to the
// foreground and, with a path, hands the path over (WM_COPYDATA, waiting
// until it is handled). False when no such window exists.
bool HandOverToRunningInstance(const wchar_t* frameClass, const char* path);
