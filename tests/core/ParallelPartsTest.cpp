// RunInParts' slices: every item once, the caller's thread runs the first,
// and the thread count stays within 1..8.
#include "core/ParallelParts.h"

#include <gtest/gtest.h>

#include <atomic>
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

} // namespace
