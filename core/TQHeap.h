// Block allocators with a byte budget.
//
// TQHeap hands out zero-filled blocks from the global heap, counts the bytes
// in use and refuses a request that would take the count above its budget.
// TQWin32Heap (TQWin32Heap.h) does the same on a private Windows heap; the
// program heap derives from it. Every refusal is a null result, never an
// exception.
//
// Threads: both kinds are safe to use from several threads at once (the
// program heap is reached from the interface thread and the stroke
// worker). The bytes in use and the budget are atomic counters, and a
// request reserves its bytes against the budget before it allocates, so two
// requests can never pass the budget together and no update is lost; the
// system allocators behind them are thread-safe. A kind that adds state of
// its own must keep this rule.
#pragma once

#include <stdint.h>

#include <atomic>

class TQHeap {
public:
    // budget > 0 limits the bytes in use; 0 or less means unlimited.
    explicit TQHeap(int64_t budget = 0);
    virtual ~TQHeap();

    virtual int64_t GetBudget();
    // Stores the budget; false when it is positive and the bytes in use
    // already exceed it (the budget is stored either way).
    virtual bool SetBudget(int64_t budget);
    virtual int64_t GetUsedBytes();

    // The largest block: sizes are int32 (GetBlockSize, Realloc).
    static const uint32_t kMaxBlockBytes = 0x7FFFFFFFu;

    // A zero-filled block of the given size, or null when the budget or the
    // system refuses, or for more than kMaxBlockBytes. The bytes in use grow
    // by the block's size.
    virtual void* Alloc(uint32_t bytes);
    // Resizes a block (it may move; growth is zero-filled). Null for a null
    // block, a negative size, a budget refusal or a system refusal; the
    // caller then still owns the old block, and the count is unchanged.
    virtual void* Realloc(void* block, int32_t bytes);
    // Gives a block back; null is ignored.
    virtual void Free(void* block);
    // The size the system reports for a block, -1 on failure or for null.
    virtual int32_t GetBlockSize(void* block);

protected:
    // Adds bytes (a growth; 0 or less always succeeds) to the bytes in use
    // when the result stays within the budget, in one atomic step; false,
    // nothing added, when it would not.
    bool Reserve(int64_t bytes);
    // Adds delta to the bytes in use unconditionally (a correction once the
    // system has reported a block's real size, or a release).
    void Adjust(int64_t delta);

    std::atomic<int64_t> budget_;
    std::atomic<int64_t> usedBytes_;
};
