// The program heap slot; see TQMainHeap.h.
#include "core/TQMainHeap.h"

#include <atomic>

namespace {

std::atomic<TQHeap*> g_mainHeap{nullptr};

TQHeap* UnlimitedHeap()
{
    static TQHeap unlimited;
    return &unlimited;
}

} // namespace

TQHeap* GetMainHeap()
{
    TQHeap* heap = g_mainHeap.load(std::memory_order_acquire);
    return heap ? heap : UnlimitedHeap();
}

void SetMainHeap(TQHeap* heap)
{
    g_mainHeap.store(heap, std::memory_order_release);
}
