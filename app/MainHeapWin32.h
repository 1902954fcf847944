// The program heap: all pixel memory of layers, canvas buffers and undo
// snapshots comes from it (installed as core's main heap, TQMainHeap.h).
//
// A private Windows heap with a 64-bit budget (the hard limit, one and a
// half times the memory limit) and a 64-bit use counter. Before every
// allocation and resize it asks the main window to free memory (memory
// relief: drop old undo steps, page layers out), so that the use stays
// under the soft limit.
//
// The interface thread, the stroke worker and the batch worker all
// allocate from it. Memory relief works on the documents of the interface
// thread, so it runs only when the request comes from that thread (and
// never from inside itself); the counters and the private heap are guarded
// by one lock, so a budget check and the count it allows are one step.
// Every block is counted by the size the system reports for it, on the way
// in and on the way out.
#pragma once

#include <stdint.h>

#include <mutex>

#include "core/TQWin32Heap.h"

class MainHeap : public TQWin32Heap {
public:
    // Memory relief: the main window's FreeMemory(false).
    typedef void (*ReliefFunction)(void* context);

    // The thread that constructs the heap is the interface thread.
    explicit MainHeap(int64_t budget);
    ~MainHeap() override;

    int64_t GetBudget() override;
    bool SetBudget(int64_t budget) override;
    int64_t GetUsedBytes() override;
    void* Alloc(uint32_t bytes) override;
    void* Realloc(void* block, int32_t bytes) override;
    void Free(void* block) override;
    int32_t GetBlockSize(void* block) override;

    // Sets the relief function (null: none).
    void SetRelief(ReliefFunction function, void* context);

    // Test seam: the thread treated as the interface thread.
    void SetInterfaceThread(DWORD threadId) { interfaceThread = threadId; }

private:
    // Memory relief when the caller is the interface thread and no relief
    // is running already.
    void Relieve();

    std::recursive_mutex lock;
    ReliefFunction relief;
    void* reliefContext;
    DWORD interfaceThread;
    bool relieving;
};
