// TQHeap on a private Windows heap (HeapCreate, serialized: safe from several
// threads, like the counters of TQHeap); falls back to the global
// heap, exactly as TQHeap, when the private heap cannot be created.
// Destroying the heap frees every block still in it.
#pragma once

#include "core/TQHeap.h"
#include "core/TQPlatform.h"

class TQWin32Heap : public TQHeap {
public:
    explicit TQWin32Heap(int64_t budget = 0);
    ~TQWin32Heap() override;

    void* Alloc(uint32_t bytes) override;
    void* Realloc(void* block, int32_t bytes) override;
    void Free(void* block) override;
    int32_t GetBlockSize(void* block) override;

    HANDLE GetHandle() const { return handle_; }

private:
    HANDLE handle_;
};
