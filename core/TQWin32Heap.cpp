// Budgeted allocation on a private Windows heap; see TQWin32Heap.h.
#include "core/TQWin32Heap.h"

#include "core/TQLog.h"

// Maximum size 0 makes the heap growable, so the budget is what limits it.
TQWin32Heap::TQWin32Heap(int64_t budget) : TQHeap(budget), handle_(HeapCreate(0, 0, 0))
{
    if (!handle_) WriteLog("[TQWin32Heap::TQWin32Heap]ヒープが作成できない。\n");
}

TQWin32Heap::~TQWin32Heap()
{
    if (handle_) HeapDestroy(handle_);
}

void* TQWin32Heap::Alloc(uint32_t bytes)
{
    if (!handle_) return TQHeap::Alloc(bytes);
    if (bytes > kMaxBlockBytes) return nullptr;  // could never be sized again (see TQHeap::Alloc)
    if (!Reserve(static_cast<int64_t>(bytes))) return nullptr;
    void* block = HeapAlloc(handle_, HEAP_ZERO_MEMORY, bytes);
    // HeapSize reports failure as the largest SIZE_T value, which the next line tests for.
    const SIZE_T size = block ? HeapSize(handle_, 0, block) : 0;
    if (!block || size == static_cast<SIZE_T>(-1) || size > kMaxBlockBytes) {
        if (block) HeapFree(handle_, 0, block);
        // Takes back what Reserve charged, since no block came of it.
        Adjust(-static_cast<int64_t>(bytes));
        return nullptr;
    }
    // Reserve charged the bytes asked for; this corrects the charge to the size the heap reports,
    // the same figure Free takes off later. For 100 asked and 104 reported it adds 4.
    Adjust(static_cast<int64_t>(size) - static_cast<int64_t>(bytes));
    return block;
}

// -1 for null, a failed query or a size beyond int32_t.
int32_t TQWin32Heap::GetBlockSize(void* block)
{
    if (!handle_) return TQHeap::GetBlockSize(block);
    if (!block) return -1;
    SIZE_T size = HeapSize(handle_, 0, block);
    if (size == static_cast<SIZE_T>(-1) || size > 0x7FFFFFFFu) {
        WriteLog("[TQWin32Heap::Free]ヒープのサイズが取得できない。\n");
        return -1;
    }
    return static_cast<int32_t>(size);
}

void* TQWin32Heap::Realloc(void* block, int32_t bytes)
{
    if (!handle_) return TQHeap::Realloc(block, bytes);
    if (!block || bytes < 0) return nullptr;
    int32_t oldSize = GetBlockSize(block);
    if (oldSize < 0) {
        WriteLog("[TQWin32Heap::Realloc]ヒープのサイズが取得できない。\n");
        return nullptr;
    }
    const int64_t growth = static_cast<int64_t>(bytes) - oldSize;
    // Only growth needs budget; a shrinking block gives some back afterwards.
    if (growth > 0 && !Reserve(growth)) return nullptr;
    void* moved = HeapReAlloc(handle_, HEAP_ZERO_MEMORY, block, static_cast<SIZE_T>(bytes));
    if (!moved) {
        // The old block is still valid and still charged, so only the growth is returned.
        if (growth > 0) Adjust(-growth);
        return nullptr;
    }
    // The growth is already charged, so it is left out here: 100 to 160 gives 160 - 100 - 60 = 0,
    // and 100 to 40 gives 40 - 100 - 0 = -60.
    Adjust(static_cast<int64_t>(HeapSize(handle_, 0, moved)) - oldSize - (growth > 0 ? growth : 0));
    return moved;
}

void TQWin32Heap::Free(void* block)
{
    if (!handle_) {
        TQHeap::Free(block);
        return;
    }
    if (!block) return;
    // Asked before HeapFree, as the size cannot be read from a freed block.
    int32_t size = GetBlockSize(block);
    if (size < 0) return; // logged by GetBlockSize
    if (!HeapFree(handle_, 0, block)) {
        WriteLog("[TQWin32Heap::Free]ヒープが解放できない。\n");
        return;
    }
    Adjust(-static_cast<int64_t>(size));
}
