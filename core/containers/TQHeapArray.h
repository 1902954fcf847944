// The array whose block comes from a TQHeap.
//
// Everything but the memory source is TQArray's. The heap is not owned: it
// must outlive the array and every block the array holds. Without a heap,
// or when the heap's budget is spent, growing fails like any refused block
// (SetSize answers false, Add -1) and the array keeps its elements.
#pragma once

#include <stdint.h>

#include "core/TQHeap.h"
#include "core/containers/TQArray.h"

template <typename T, typename A = typename TQArrayElementTraits<T>::Argument>
class TQHeapArray : public TQArray<T, A> {
public:
    explicit TQHeapArray(TQHeap* source) : heap(source) {}
    // A copy would have to pick a heap; copy through Assign instead.
    TQHeapArray(const TQHeapArray&) = delete;
    TQHeapArray& operator=(const TQHeapArray&) = delete;
    // The block goes back to the heap here, while this array's FreeStorage
    // is still the one that runs.
    ~TQHeapArray() override { this->Clear(); }

    TQHeap* GetHeap() const { return heap; }

protected:
    // A zero-filled block of the heap; TQHeap counts blocks in 32-bit sizes.
    void* AllocateStorage(size_t bytes) override
    {
        if (!heap || bytes > UINT32_MAX) return nullptr;
        return heap->Alloc(static_cast<uint32_t>(bytes));
    }
    void FreeStorage(void* block) override
    {
        if (heap) heap->Free(block);
    }

private:
    TQHeap* heap;
};
