// Independent parts of one job on a few threads (ParallelParts.h).
#include "core/ParallelParts.h"

#include <system_error>
#include <thread>
#include <vector>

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
    // Slice k is [count * k / parts, count * (k + 1) / parts).
    const auto bound = [count, parts](int32_t k) {
        return static_cast<int32_t>(static_cast<int64_t>(count) * k / parts);
    };
    std::vector<std::thread> threads;
    std::vector<int32_t> leftOver;
    threads.reserve(static_cast<size_t>(parts - 1));
    for (int32_t k = 1; k < parts; ++k) {
        try {
            threads.emplace_back(work, bound(k), bound(k + 1));
        } catch (const std::system_error&) {
            // No thread for this slice: the caller's thread does it.
            leftOver.push_back(k);
        }
    }
    work(0, bound(1));
    for (int32_t k : leftOver) work(bound(k), bound(k + 1));
    for (std::thread& t : threads) t.join();
}
