// The Windows counting semaphore (CreateSemaphoreW, unnamed); safe to use
// from any thread.
#pragma once

#include "core/TQPlatform.h"
#include "core/TQSemaphore.h"

class TQWin32Semaphore : public TQSemaphore {
public:
    TQWin32Semaphore(int32_t initialCount, int32_t maximumCount);
    ~TQWin32Semaphore() override;

    bool IsCreated() override;
    // True exactly when the wait succeeds; time-outs and abandoned waits
    // answer false. A negative time waits without limit.
    bool Wait(int32_t milliseconds) override;
    void Release(int32_t count) override;

    HANDLE GetHandle() const { return handle_; }

private:
    HANDLE handle_;
};
