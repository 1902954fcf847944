/*
 * Wraps a kernel semaphore whose handle this object owns, from creation in the constructor to
 * closing in the destructor; without a handle, waits fail and releases do nothing.
 */
#include "core/TQWin32Semaphore.h"

TQWin32Semaphore::TQWin32Semaphore(int32_t initialCount, int32_t maximumCount)
    : handle_(CreateSemaphoreW(nullptr, initialCount, maximumCount, nullptr))
{
}

TQWin32Semaphore::~TQWin32Semaphore()
{
    if (handle_) CloseHandle(handle_);
}

bool TQWin32Semaphore::IsCreated()
{
    return handle_ != nullptr;
}

bool TQWin32Semaphore::Wait(int32_t milliseconds)
{
    if (!handle_) return false;
    DWORD timeout = milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds);
    return WaitForSingleObject(handle_, timeout) == WAIT_OBJECT_0;
}

void TQWin32Semaphore::Release(int32_t count)
{
    // Windows refuses a count below 1 or past the maximum and leaves the semaphore unchanged.
    if (handle_) ReleaseSemaphore(handle_, count, nullptr);
}

TQSemaphore* CreateTQSemaphore(int32_t initialCount, int32_t maximumCount)
{
    return new TQWin32Semaphore(initialCount, maximumCount);
}
