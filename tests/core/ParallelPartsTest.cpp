// RunInParts' slices: every item once, the caller's thread runs the first,
// and the thread count stays within 1..8; its pool: workers reused from job
// to job, ending when idle, and jobs from several callers and from inside
// a slice all done.
#include "core/ParallelParts.h"

#include <gtest/gtest.h>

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

TEST(ParallelParts, ThreadCountIsBetweenOneAndEight)
{
    const int32_t n = GetPartThreadCount();
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 8);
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

TEST(ParallelParts, WorkersAreStartedOnceAndReusedByLaterJobs)
{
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

TEST(ParallelParts, IdleWorkersEnd)
{
    SetPartThreadIdleTime(20);
    RunInParts(8, 8, [](int32_t, int32_t) { Linger(); });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (GetLivePartThreadCount() > 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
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
