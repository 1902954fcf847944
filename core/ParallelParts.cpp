// Independent parts of one job on a pool of threads (ParallelParts.h).
#include "core/ParallelParts.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <thread>

namespace {

// How long a worker that has run out of slices looks out for a new job
// before it sleeps.
const std::chrono::microseconds kWatchTime(200);

// One RunInParts call, on its caller's stack. Its slices are taken with an
// atomic counter, so threads hand slices out without the pool's lock; the
// lock is taken only to join the job (while it is in the queue) and to
// leave it. The caller returns once every slice is done and no worker is
// left in the job, both seen under the lock, so nothing refers to the job
// after that.
struct Job {
    const std::function<void(int32_t, int32_t)>* work;
    int32_t count;
    int32_t parts;
    std::atomic<int32_t> next;  // the first slice nobody has taken
    std::atomic<int32_t> done;  // slices finished
    int32_t helpers;            // workers in the job (the lock held)
};

struct Pool {
    std::mutex lock;
    std::condition_variable workReady;  // a job was queued (or the idle time changed)
    std::condition_variable jobDone;    // some job's last worker left it
    std::deque<Job*> queue;             // jobs that may have slices nobody has taken, oldest first
    std::atomic<int32_t> queued{0};     // the queue's length, read without the lock
    int32_t live = 0;                   // workers alive
    int32_t idle = 0;                   // of them, waiting for work or not yet started
    std::chrono::milliseconds idleTime{2000};
    const int32_t maxWorkers = GetPartThreadCount() - 1;  // beside the caller's thread
};

// The pool lives in static storage and is never destroyed: workers may
// still be waiting on its lock while the program exits, and a plug-in
// library is unmapped only after its last worker has gone.
Pool& GetPool()
{
    alignas(Pool) static unsigned char storage[sizeof(Pool)];
    static Pool* const pool = new (storage) Pool;
    return *pool;
}

int32_t SliceStart(const Job& j, int32_t k)
{
    return static_cast<int32_t>(static_cast<int64_t>(j.count) * k / j.parts);
}

void RunSlice(Job& j, int32_t k)
{
    (*j.work)(SliceStart(j, k), SliceStart(j, k + 1));
    j.done.fetch_add(1, std::memory_order_release);
}

// Runs slices of j nobody has taken until none is left.
void RunSlices(Job& j)
{
    for (int32_t k = j.next.fetch_add(1); k < j.parts; k = j.next.fetch_add(1)) RunSlice(j, k);
}

// Takes j out of the queue if it is there (the lock held).
void Unqueue(Pool& p, Job& j)
{
    const auto at = std::find(p.queue.begin(), p.queue.end(), &j);
    if (at != p.queue.end()) p.queue.erase(at);
    p.queued.store(static_cast<int32_t>(p.queue.size()), std::memory_order_relaxed);
}

void WorkerMain()
{
    Pool& p = GetPool();
    std::unique_lock<std::mutex> hold(p.lock);
    --p.idle;  // counted idle from its start, so that jobs meanwhile count on it
    for (;;) {
        if (!p.queue.empty()) {
            Job& j = *p.queue.front();
            ++j.helpers;
            hold.unlock();
            RunSlices(j);
            hold.lock();
            // Every slice is taken: nobody else joins the job.
            Unqueue(p, j);
            if (--j.helpers == 0 && j.done.load(std::memory_order_acquire) == j.parts) p.jobDone.notify_all();
            continue;
        }
        ++p.idle;
        // Jobs often come in runs (band after band, call after call): the
        // worker looks out for the next one a little before it sleeps, and
        // is then at hand without being woken.
        hold.unlock();
        const auto until = std::chrono::steady_clock::now() + kWatchTime;
        while (p.queued.load(std::memory_order_relaxed) == 0 && std::chrono::steady_clock::now() < until) {
            std::this_thread::yield();
        }
        hold.lock();
        const bool timedOut = p.queue.empty() && p.workReady.wait_for(hold, p.idleTime) == std::cv_status::timeout;
        --p.idle;
        if (timedOut && p.queue.empty()) break;
    }
    --p.live;
}

} // namespace

int32_t GetPartThreadCount()
{
    // Asked once: the system's answer costs a call into it (on Linux a file
    // read), more than a small job's hand-over.
    static const int32_t count = [] {
        const uint32_t n = std::thread::hardware_concurrency();
        if (n < 1) return 1;
        return n > static_cast<uint32_t>(kMaxPartThreads) ? kMaxPartThreads : static_cast<int32_t>(n);
    }();
    return count;
}

void RunInParts(int32_t count, int32_t parts, const std::function<void(int32_t begin, int32_t end)>& work)
{
    if (count <= 0) return;
    if (parts > count) parts = count;
    if (parts < 2) {
        work(0, count);
        return;
    }
    Pool& p = GetPool();
    // Slice 0 is the caller's.
    Job j{&work, count, parts, {1}, {0}, 0};
    int32_t woken = 0;
    bool wakeAll = false;
    {
        std::lock_guard<std::mutex> hold(p.lock);
        p.queue.push_back(&j);
        p.queued.store(static_cast<int32_t>(p.queue.size()), std::memory_order_relaxed);
        // Idle workers take the slices first; new ones are started only for
        // what they cannot cover.
        const int32_t wanted = std::min(parts - 1, p.maxWorkers);
        for (int32_t n = std::min(wanted - p.idle, p.maxWorkers - p.live); n > 0; --n) {
            ++p.live;
            ++p.idle;
            if (!StartPartThread(WorkerMain)) {
                // No thread: the slices wait for a worker or this thread.
                --p.live;
                --p.idle;
                break;
            }
        }
        woken = std::min(wanted, p.idle);
        wakeAll = woken > 0 && woken == p.idle;
    }
    // Woken outside the lock, so that they need not wait for it at once.
    if (wakeAll) {
        p.workReady.notify_all();
    } else {
        for (int32_t n = 0; n < woken; ++n) p.workReady.notify_one();
    }
    RunSlice(j, 0);
    RunSlices(j);
    // The slices still running on workers are short (a job is cut into
    // parts for that): the caller gives way to them a little before it
    // sleeps, so that it need not be woken.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(100);
    while (j.done.load(std::memory_order_acquire) < parts && std::chrono::steady_clock::now() < until) {
        std::this_thread::yield();
    }
    std::unique_lock<std::mutex> hold(p.lock);
    Unqueue(p, j);
    p.jobDone.wait(hold, [&j] { return j.helpers == 0 && j.done.load(std::memory_order_acquire) == j.parts; });
}

int32_t GetLivePartThreadCount()
{
    Pool& p = GetPool();
    std::lock_guard<std::mutex> hold(p.lock);
    return p.live;
}

void SetPartThreadIdleTime(int32_t milliseconds)
{
    Pool& p = GetPool();
    std::lock_guard<std::mutex> hold(p.lock);
    p.idleTime = std::chrono::milliseconds(milliseconds < 1 ? 1 : milliseconds);
    p.workReady.notify_all();
}
