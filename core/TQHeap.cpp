// Budgeted allocation on the global heap; see TQHeap.h.
//
// Alloc, Realloc and Free all count a block by the size the system reports
// for it, so the bytes in use never drift however a block was obtained, and
// every sum is 64-bit so that no request can wrap the count.
#include "core/TQHeap.h"

#include "core/TQLog.h"
#include "core/TQPlatform.h"

TQHeap::TQHeap(int64_t budget) : budget_(budget), usedBytes_(0) {}

TQHeap::~TQHeap() {}

int64_t TQHeap::GetBudget()
{
    return budget_.load();
}

bool TQHeap::SetBudget(int64_t budget)
{
    budget_.store(budget);
    return !(budget > 0 && usedBytes_.load() > budget);
}

int64_t TQHeap::GetUsedBytes()
{
    return usedBytes_.load();
}

bool TQHeap::Reserve(int64_t bytes)
{
    if (bytes <= 0) {
        usedBytes_ += bytes;
        return true;
    }
    int64_t used = usedBytes_.load();
    for (;;) {
        const int64_t budget = budget_.load();
        if (budget > 0 && used + bytes > budget) return false;
        if (usedBytes_.compare_exchange_weak(used, used + bytes)) return true;
    }
}

void TQHeap::Adjust(int64_t delta)
{
    usedBytes_ += delta;
}

void* TQHeap::Alloc(uint32_t bytes)
{
    // Block sizes are int32 everywhere (GetBlockSize, Realloc): a block of
    // 2 GB or more could never be sized again, so never freed.
    if (bytes > kMaxBlockBytes) return nullptr;
    if (!Reserve(static_cast<int64_t>(bytes))) return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes);
    const SIZE_T size = block ? GlobalSize(block) : 0;
    if (!block || size > kMaxBlockBytes) {
        if (block) GlobalFree(block);
        Adjust(-static_cast<int64_t>(bytes));
        return nullptr;
    }
    Adjust(static_cast<int64_t>(size) - static_cast<int64_t>(bytes));
    return block;
}

int32_t TQHeap::GetBlockSize(void* block)
{
    if (!block) return -1;
    SIZE_T size = GlobalSize(static_cast<HGLOBAL>(block));
    if (size > 0x7FFFFFFFu) {
        WriteLog("[TQHeap::Free]ヒープのサイズが取得できない。\n");
        return -1;
    }
    return static_cast<int32_t>(size);
}

void* TQHeap::Realloc(void* block, int32_t bytes)
{
    if (!block || bytes < 0) return nullptr;
    int32_t oldSize = GetBlockSize(block);
    if (oldSize < 0) {
        WriteLog("[TQHeap::Realloc]ヒープのサイズが取得できない。\n");
        return nullptr;
    }
    // A growth is reserved first; a shrink is counted once it happened.
    const int64_t growth = static_cast<int64_t>(bytes) - oldSize;
    if (growth > 0 && !Reserve(growth)) return nullptr;
    HGLOBAL moved = GlobalReAlloc(static_cast<HGLOBAL>(block), static_cast<SIZE_T>(bytes), GMEM_ZEROINIT | GMEM_MOVEABLE);
    if (!moved) {
        if (growth > 0) Adjust(-growth);
        return nullptr;
    }
    Adjust(static_cast<int64_t>(GlobalSize(moved)) - oldSize - (growth > 0 ? growth : 0));
    return moved;
}

void TQHeap::Free(void* block)
{
    if (!block) return;
    int32_t size = GetBlockSize(block);
    if (size < 0) return; // logged by GetBlockSize
    GlobalFree(static_cast<HGLOBAL>(block));
    Adjust(-static_cast<int64_t>(size));
}
