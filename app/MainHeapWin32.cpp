// The program heap (see MainHeapWin32.h).
#include "app/MainHeapWin32.h"

MainHeap::MainHeap(int64_t budget)
    : TQWin32Heap(budget), relief(nullptr), reliefContext(nullptr), interfaceThread(GetCurrentThreadId()),
      relieving(false)
{
}

MainHeap::~MainHeap() {}

void MainHeap::SetRelief(ReliefFunction function, void* context)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    relief = function;
    reliefContext = context;
}

void MainHeap::Relieve()
{
    ReliefFunction function;
    void* context;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        function = relief;
        context = reliefContext;
    }
    // Only the interface thread touches its documents; a worker's request
    // is checked against the budget as it stands. Relief frees blocks (and
    // may allocate), so it runs outside the lock and never nests.
    if (!function || GetCurrentThreadId() != interfaceThread || relieving) return;
    relieving = true;
    function(context);
    relieving = false;
}

int64_t MainHeap::GetBudget()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return TQWin32Heap::GetBudget();
}

bool MainHeap::SetBudget(int64_t budget)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return TQWin32Heap::SetBudget(budget);
}

int64_t MainHeap::GetUsedBytes()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return TQWin32Heap::GetUsedBytes();
}

void* MainHeap::Alloc(uint32_t bytes)
{
    Relieve();
    std::lock_guard<std::recursive_mutex> guard(lock);
    return TQWin32Heap::Alloc(bytes);
}

void* MainHeap::Realloc(void* block, int32_t bytes)
{
    Relieve();
    std::lock_guard<std::recursive_mutex> guard(lock);
    return TQWin32Heap::Realloc(block, bytes);
}

void MainHeap::Free(void* block)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    TQWin32Heap::Free(block);
}

int32_t MainHeap::GetBlockSize(void* block)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return TQWin32Heap::GetBlockSize(block);
}
