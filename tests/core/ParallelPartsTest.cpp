// RunInParts' slices: every item once, the caller's thread runs the first,
// and the thread count is the machine's (within 1..kMaxPartThreads); its
// pool: as wide as that count, workers reused from job to job, ending when
// idle, and jobs from several callers and from inside a slice all done.
#include "core/ParallelParts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

TEST(ParallelParts, SlicesCoverEveryItemOnceAndTheCallerRunsTheFirst)
{
    struct Case {
        int32_t count;
        int32_t parts;
        int32_t slices;  // expected number of calls
    };
    const Case cases[] = {{0, 4, 0}, {1, 4, 1}, {5, 8, 5}, {7, 3, 3}, {1000, 8, 8}, {10, 1, 1}, {10, 0, 1}, {10, -3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " items in " << c.parts << " parts");
        std::vector<std::atomic<int32_t>> visits(static_cast<size_t>(c.count > 0 ? c.count : 1));
        for (auto& v : visits) v = 0;
        std::mutex lock;
        std::vector<std::pair<int32_t, int32_t>> slices;
        std::thread::id firstSliceThread;
        RunInParts(c.count, c.parts, [&](int32_t begin, int32_t end) {
            for (int32_t i = begin; i < end; ++i) ++visits[static_cast<size_t>(i)];
            std::lock_guard<std::mutex> hold(lock);
            slices.push_back({begin, end});
            if (begin == 0) firstSliceThread = std::this_thread::get_id();
        });
        EXPECT_EQ(static_cast<int32_t>(slices.size()), c.slices);
        for (int32_t i = 0; i < c.count; ++i) EXPECT_EQ(visits[static_cast<size_t>(i)], 1) << "item " << i;
        for (const auto& s : slices) EXPECT_LT(s.first, s.second) << "an empty slice";
        if (c.count > 0) {
            EXPECT_EQ(firstSliceThread, std::this_thread::get_id());
        }
    }
}

TEST(ParallelParts, ThreadCountIsTheMachinesWithinTheLimit)
{
    const uint32_t machine = std::thread::hardware_concurrency();
    const int32_t expected =
        machine < 1 ? 1 : (machine > static_cast<uint32_t>(kMaxPartThreads) ? kMaxPartThreads : static_cast<int32_t>(machine));
    EXPECT_EQ(expected, GetPartThreadCount());
}

// Keeps a slice busy long enough for the pool's workers to take the others.
void Linger()
{
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// Holds a slice until another slice of the same job has begun (or five
// seconds have passed), so that the caller cannot do a job alone: a worker
// must take part of it.
void AwaitAnother(std::atomic<int32_t>& begun)
{
    ++begun;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (begun.load() < 2 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
}

// Waits (up to 20 seconds) until the pool's idle workers have ended.
void AwaitNoWorkers()
{
    SetPartThreadIdleTime(20);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (GetLivePartThreadCount() > 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TEST(ParallelParts, WorkersAreStartedOnceAndReusedByLaterJobs)
{
    // From an empty pool: the jobs of 8 slices need 7 workers at most.
    AwaitNoWorkers();
    ASSERT_EQ(0, GetLivePartThreadCount());
    SetPartThreadIdleTime(60000);
    // A thread-local mark tells a new thread from an old one even where the
    // system reuses thread ids.
    static thread_local bool seen = false;
    seen = true;  // the caller
    std::atomic<int32_t> threads{0};
    for (int32_t round = 0; round < 40; ++round) {
        std::atomic<int32_t> begun{0};
        RunInParts(8, 8, [&](int32_t, int32_t) {
            AwaitAnother(begun);
            if (!seen) {
                seen = true;
                ++threads;
            }
        });
    }
    EXPECT_GE(threads.load(), 1) << "no slice ever ran on a worker";
    EXPECT_LE(threads.load(), 7) << "new threads for later jobs";
    EXPECT_LE(GetLivePartThreadCount(), 7);
    SetPartThreadIdleTime(2000);
}

// A job of as many slices as the thread count runs them all at once: each
// slice holds on until every other one has begun, which only a pool of
// GetPartThreadCount() - 1 workers beside the caller lets happen.
TEST(ParallelParts, AJobRunsOnAsManyThreadsAsTheCountSays)
{
    SetPartThreadIdleTime(60000);
    const int32_t n = GetPartThreadCount();
    std::atomic<int32_t> begun{0};
    std::mutex lock;
    std::vector<std::thread::id> ids;
    RunInParts(n, n, [&](int32_t, int32_t) {
        {
            std::lock_guard<std::mutex> hold(lock);
            ids.push_back(std::this_thread::get_id());
        }
        ++begun;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (begun.load() < n && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    });
    EXPECT_EQ(n, begun.load());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids.end(), std::adjacent_find(ids.begin(), ids.end())) << "two slices on one thread";
    EXPECT_EQ(static_cast<size_t>(n), ids.size());
    EXPECT_LE(GetLivePartThreadCount(), n - 1);
    SetPartThreadIdleTime(2000);
}

TEST(ParallelParts, IdleWorkersEnd)
{
    SetPartThreadIdleTime(20);
    RunInParts(8, 8, [](int32_t, int32_t) { Linger(); });
    AwaitNoWorkers();
    EXPECT_EQ(0, GetLivePartThreadCount());
    // A job after they have gone starts workers again and is done whole.
    std::atomic<int32_t> items{0};
    RunInParts(1000, 8, [&](int32_t begin, int32_t end) {
        Linger();
        items += end - begin;
    });
    EXPECT_EQ(1000, items.load());
    SetPartThreadIdleTime(2000);
}

TEST(ParallelParts, JobsFromSeveralCallersAndFromInsideASliceAreDoneWhole)
{
    // Four callers at once, each slice running an inner job: more slices
    // than workers, so callers and slices do inner work themselves.
    std::atomic<int64_t> total{0};
    std::vector<std::thread> callers;
    for (int32_t c = 0; c < 4; ++c) {
        callers.emplace_back([&total] {
            for (int32_t round = 0; round < 20; ++round) {
                RunInParts(6, 6, [&total](int32_t begin, int32_t end) {
                    for (int32_t i = begin; i < end; ++i) {
                        RunInParts(100, 5, [&total](int32_t b, int32_t e) {
                            int64_t sum = 0;
                            for (int32_t k = b; k < e; ++k) sum += k;
                            total += sum;
                        });
                    }
                });
            }
        });
    }
    for (std::thread& t : callers) t.join();
    EXPECT_EQ(int64_t{4} * 20 * 6 * (99 * 100 / 2), total.load());
}

} // namespace
