// Independent parts of one job on a pool of threads (ParallelParts.h).
#include "core/ParallelParts.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <thread>

namespace {

const int32_t kMaxWorkers = 7;

// One RunInParts call, on its caller's stack. Its slices are taken one at
// a time under the pool's lock; a thread touches the job only between
// taking a slice and counting it done (both under the lock), so once the
// caller has seen every slice done, nothing refers to the job.
struct Job {
    const std::function<void(int32_t, int32_t)>* work;
    int32_t count;
    int32_t parts;
    int32_t next;  // the first slice nobody has taken
    int32_t done;  // slices finished
};

struct Pool {
    std::mutex lock;
    std::condition_variable workReady;  // a job was queued (or the idle time changed)
    std::condition_variable jobDone;    // some job's last slice finished
    std::deque<Job*> queue;             // jobs with slices nobody has taken, oldest first
    int32_t live = 0;                   // workers alive
    int32_t idle = 0;                   // of them, waiting for work
    std::chrono::milliseconds idleTime{2000};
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

// Takes the next slice of j (the lock held); the job leaves the queue with
// its last slice.
int32_t TakeSlice(Pool& p, Job& j)
{
    const int32_t k = j.next++;
    if (j.next == j.parts) {
        const auto at = std::find(p.queue.begin(), p.queue.end(), &j);
        if (at != p.queue.end()) p.queue.erase(at);
    }
    return k;
}

// Runs slice k of j with the lock released, then counts it done.
void RunSlice(Pool& p, std::unique_lock<std::mutex>& hold, Job& j, int32_t k)
{
    hold.unlock();
    (*j.work)(SliceStart(j, k), SliceStart(j, k + 1));
    hold.lock();
    if (++j.done == j.parts) p.jobDone.notify_all();
}

void WorkerMain()
{
    Pool& p = GetPool();
    std::unique_lock<std::mutex> hold(p.lock);
    for (;;) {
        if (!p.queue.empty()) {
            Job& j = *p.queue.front();
            RunSlice(p, hold, j, TakeSlice(p, j));
            continue;
        }
        ++p.idle;
        const bool timedOut = p.workReady.wait_for(hold, p.idleTime) == std::cv_status::timeout;
        --p.idle;
        if (timedOut && p.queue.empty()) break;
    }
    --p.live;
}

} // namespace

int32_t GetPartThreadCount()
{
    const uint32_t n = std::thread::hardware_concurrency();
    if (n < 1) return 1;
    return n > 8 ? 8 : static_cast<int32_t>(n);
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
    Job j{&work, count, parts, 1, 0};
    std::unique_lock<std::mutex> hold(p.lock);
    p.queue.push_back(&j);
    // Idle workers take the slices first; new ones are started only for
    // what they cannot cover.
    const int32_t wanted = std::min(parts - 1, kMaxWorkers);
    for (int32_t n = std::min(wanted - p.idle, kMaxWorkers - p.live); n > 0; --n) {
        ++p.live;
        if (!StartPartThread(WorkerMain)) {
            // No thread: the slices wait for a worker or this thread.
            --p.live;
            break;
        }
    }
    p.workReady.notify_all();
    RunSlice(p, hold, j, 0);
    while (j.next < j.parts) RunSlice(p, hold, j, TakeSlice(p, j));
    p.jobDone.wait(hold, [&j] { return j.done == j.parts; });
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
