// Counting semaphores. The system creates them with an initial and maximum
// count of 1 and uses them as locks (debug log, stroke queue, workers).
// TQSemaphore is the interface; TQWin32Semaphore (TQWin32Semaphore.h) is the
// Windows kind, and the native build has a kind of its own. CreateTQSemaphore
// makes the platform's kind.
#pragma once

#include <stdint.h>

class TQSemaphore {
public:
    virtual ~TQSemaphore();
    virtual bool IsCreated();
    // Waits up to the given milliseconds (negative: without limit); true
    // when the semaphore was taken. Wait(0) only tests.
    virtual bool Wait(int32_t milliseconds);
    virtual void Release(int32_t count);
};

// A new semaphore of the platform's kind; check IsCreated before use.
TQSemaphore* CreateTQSemaphore(int32_t initialCount, int32_t maximumCount);
