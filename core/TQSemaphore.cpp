/*
 * Gives the semaphore interface inert defaults: never created, never taken, nothing released.
 */
#include "core/TQSemaphore.h"

TQSemaphore::~TQSemaphore() {}

bool TQSemaphore::IsCreated()
{
    return false;
}

bool TQSemaphore::Wait(int32_t)
{
    return false;
}

void TQSemaphore::Release(int32_t) {}
