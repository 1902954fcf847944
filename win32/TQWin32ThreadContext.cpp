// The worker thread context.
//
// The thread is started with _beginthreadex rather than _beginthread: its
// handle stays valid after the thread ends, so Stop can wait for the thread
// itself. The done event alone cannot show that the worker has left: it is
// already signalled by the last unit.
#include "win32/TQWin32ThreadContext.h"

#include <process.h>

#include "core/TQLog.h"

namespace {

// One wait of the owner: plain, or serving sent messages.
bool WaitFor(HANDLE object, int32_t milliseconds, bool serve)
{
    if (serve) return WaitServingSentMessages(object, milliseconds);
    const DWORD wait = milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds);
    return WaitForSingleObject(object, wait) == WAIT_OBJECT_0;
}

} // namespace

bool WaitServingSentMessages(HANDLE object, int32_t milliseconds)
{
    const DWORD start = GetTickCount();
    for (;;) {
        // Peeking delivers the messages sent to this thread that wait
        // already; it removes nothing of the posted ones.
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        DWORD left = INFINITE;
        if (milliseconds >= 0) {
            const DWORD spent = GetTickCount() - start;
            left = spent >= static_cast<DWORD>(milliseconds) ? 0 : static_cast<DWORD>(milliseconds) - spent;
        }
        const DWORD result = MsgWaitForMultipleObjectsEx(1, &object, left, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
        if (result == WAIT_OBJECT_0) return true;
        if (result != WAIT_OBJECT_0 + 1) return false;
    }
}

TQWin32ThreadContext::TQWin32ThreadContext()
    : startEvent(nullptr), doneEvent(nullptr), busy(0), quit(false), serveSentMessages(false), thread(nullptr)
{
}

TQWin32ThreadContext::~TQWin32ThreadContext()
{
    if (thread) {
        // The kind did not stop its worker: its part of the object is gone
        // already, so no unit may run any more. Clearing busy before quit
        // and the wake-up keeps a worker that wakes now from calling Run; a
        // unit that is running still can only be waited for.
        WriteLog("[TQWin32ThreadContext::~TQWin32ThreadContext]ワーカースレッドが停止されていません。\n");
        busy = 0;
        quit = true;
        SetEvent(startEvent);
        WaitFor(thread, -1, serveSentMessages);
        CloseHandle(thread);
        thread = nullptr;
    }
    CloseEvents();
}

bool TQWin32ThreadContext::Start()
{
    if (thread) return true;
    busy = 0;
    quit = false;
    startEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    doneEvent = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    if (startEvent && doneEvent) {
        thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, ThreadContextProc, this, 0, nullptr));
    }
    if (!thread) {
        WriteLog("[TQWin32ThreadContext::Start]ワーカースレッドを開始できませんでした。\n");
        CloseEvents();
        return false;
    }
    return true;
}

bool TQWin32ThreadContext::Request()
{
    if (!thread || busy != 0) return false;
    ResetEvent(doneEvent);
    busy = 1;
    SetEvent(startEvent);
    return true;
}

bool TQWin32ThreadContext::Collect(int32_t milliseconds)
{
    if (!thread || busy != 1) return false;
    if (!WaitFor(doneEvent, milliseconds, serveSentMessages)) return false;
    busy = 0;
    return true;
}

bool TQWin32ThreadContext::IsRunning() const
{
    return thread && busy == 1 && WaitForSingleObject(doneEvent, 0) != WAIT_OBJECT_0;
}

bool TQWin32ThreadContext::Stop()
{
    if (!thread) {
        CloseEvents();
        return true;
    }
    quit = true;
    WaitFor(doneEvent, kStopWait, serveSentMessages);
    SetEvent(startEvent);
    if (!WaitFor(thread, kStopWait, serveSentMessages)) {
        WriteLog("[TQWin32ThreadContext::Stop]ワーカースレッドが終了しません。\n");
        return false;
    }
    CloseHandle(thread);
    thread = nullptr;
    CloseEvents();
    return true;
}

void TQWin32ThreadContext::StopAndJoin()
{
    if (Stop()) return;
    WriteLog("[TQWin32ThreadContext::StopAndJoin]ワーカースレッドの終了を待っています。\n");
    WaitFor(thread, -1, serveSentMessages);
    Stop();
}

void TQWin32ThreadContext::CloseEvents()
{
    if (startEvent) CloseHandle(startEvent);
    if (doneEvent) CloseHandle(doneEvent);
    startEvent = nullptr;
    doneEvent = nullptr;
}

unsigned __stdcall ThreadContextProc(void* context)
{
    TQWin32ThreadContext* worker = static_cast<TQWin32ThreadContext*>(context);
    for (;;) {
        WaitForSingleObject(worker->startEvent, INFINITE);
        if (worker->quit) break;
        if (worker->busy) worker->Run();
        SetEvent(worker->doneEvent);
    }
    SetEvent(worker->doneEvent);
    return 0;
}
