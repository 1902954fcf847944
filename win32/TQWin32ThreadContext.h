// The worker thread context: base of the program's worker threads (the
// stroke renderer, the batch converter, the HTTP client's connections).
//
// A worker sleeps on the start event, runs one unit of work (Run) when its
// owner asks for one, and signals the done event, which the owner polls
// from the user interface (a timer) or waits on. Workers never touch a
// window: they only signal; the owner looks.
//
// A worker that sends messages to windows of the owner's thread (the batch
// worker: its questions, the plug-ins' host utilities) would wait on the
// owner while the owner waits on it. Such a kind sets serveSentMessages:
// every wait of the owner on it then serves the messages sent to the
// owner's thread meanwhile (nothing else of the owner's queue runs).
//
// Owner's protocol:
//   Start    makes the events and the thread; false: no worker (the owner
//            deletes the object and goes on without it).
//   Request  only while busy is 0: done reset, busy 1, start set.
//   Collect  busy 1 and done signalled: the unit is finished, busy 0.
//   Stop     quit 1; waits for a running unit; wakes the worker; waits for
//            the thread to end; closes the events.
// busy is never cleared by the worker: a wake-up with busy still set runs
// Run again. busy and quit are plain fields, ordered by the two events:
// the owner writes them before it sets the start event and reads results
// only after the done event.
//
// Stopping is the kind's (or its owner's) duty, before the kind's members
// go: every kind calls StopAndJoin (or Stop, and waits for the thread
// while Stop answers false) first thing in its own destructor, or the
// owner stops the worker before it deletes the object. The base destructor
// comes too late for that: by then the kind's part is gone, and a worker
// that wakes with busy set would call Run on what is left of the object
// (the pure virtual of the base, or the kind's freed members). It only
// checks that the worker has ended; one still running is logged and, as a
// last resort, ended without any further unit (busy cleared, quit set,
// then a wait for the thread without limit).
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"

class TQWin32ThreadContext {
public:
    TQWin32ThreadContext();
    // Expects the worker to be stopped already (see the top of this file);
    // closes the events.
    virtual ~TQWin32ThreadContext();
    // One unit of work, on the worker thread.
    virtual void Run() = 0;

    bool Start();
    // False (nothing done) while the previous unit is not collected, or
    // without a worker.
    bool Request();
    // Waits up to the given milliseconds (0: only tests) for the requested
    // unit; true when it was finished and is now collected.
    bool Collect(int32_t milliseconds);
    // True when the worker has ended (or never ran); false when a unit was
    // still running after the waits (the worker and its events stay; quit
    // is set, so it ends after that unit).
    bool Stop();
    // Stop; when a unit still runs after its waits, waits for the thread
    // without limit and stops again. What a kind's destructor calls.
    void StopAndJoin();

    bool IsStarted() const { return thread != nullptr; }
    // True while the requested unit has not finished (and false without a
    // worker); only the owner asks.
    bool IsRunning() const;
    // The thread handle (null without a worker); signalled once it ended.
    HANDLE GetThreadHandle() const { return thread; }

    // Auto-reset, not signalled at start: wakes the worker.
    HANDLE startEvent;
    // Manual-reset, signalled at start: set after every unit and when the
    // worker ends.
    HANDLE doneEvent;
    int32_t busy;
    bool quit;
    // The owner's waits serve sent messages (see the top of this file);
    // false unless the kind sets it before Start.
    bool serveSentMessages;

    // Milliseconds Stop waits for a running unit, and then for the thread.
    static const int32_t kStopWait = 10000;

private:
    friend unsigned __stdcall ThreadContextProc(void* context);
    void CloseEvents();

    HANDLE thread;
};

// The thread procedure: wait for start; leave on quit; Run while busy;
// signal done; again. Signals done once more when it leaves.
unsigned __stdcall ThreadContextProc(void* context);

// Waits up to the milliseconds (negative: without limit) for the object,
// serving the messages that other threads send to this thread meanwhile;
// true when it was signalled.
bool WaitServingSentMessages(HANDLE object, int32_t milliseconds);
