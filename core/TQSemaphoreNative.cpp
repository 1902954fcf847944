// The native build's counting semaphore, over a mutex and a condition
// variable; stands in for TQWin32Semaphore in the portable code's tests.
#include "core/TQSemaphore.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// Once threads share the object, mutex_ guards the changes to count_, and changed_ wakes waiters
// after a release.
class TQNativeSemaphore : public TQSemaphore {
public:
    TQNativeSemaphore(int32_t initialCount, int32_t maximumCount) : count_(initialCount), maximum_(maximumCount) {}

    bool IsCreated() override { return maximum_ > 0 && count_ >= 0 && count_ <= maximum_; }

    bool Wait(int32_t milliseconds) override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Tested before sleeping and after each wake-up, so Wait(0) can still take a free count
        // and a spurious wake-up takes nothing.
        auto ready = [this] { return count_ > 0; };
        if (milliseconds < 0) {
            changed_.wait(lock, ready);
        } else if (!changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), ready)) {
            return false;
        }
        --count_;
        return true;
    }

    void Release(int32_t count) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A release is refused whole, not clipped: with count 1 and maximum 1, Release(1) changes
        // nothing.
        if (count <= 0 || count_ + count > maximum_) return; // as ReleaseSemaphore refuses
        count_ += count;
        // One release may serve several waiters; those that find the count at 0 again go on
        // waiting.
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int32_t count_;
    int32_t maximum_;
};

} // namespace

// The caller owns the new object.
TQSemaphore* CreateTQSemaphore(int32_t initialCount, int32_t maximumCount)
{
    return new TQNativeSemaphore(initialCount, maximumCount);
}
