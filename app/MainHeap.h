// The program heap: the budgeted TQHeap from which all pixel memory of
// layer blocks, canvas buffers and undo snapshots comes.
//
// Incomplete: this is the least form that the document model needs (where
// the heap is found). The main window owns the real heap, sizes its budget
// from physical memory and sets it here at start-up; until one is set an
// unlimited TQHeap serves. Tests set a heap of their own (a refusing one for
// the failure paths) and set null again afterwards.
#pragma once

#include "core/TQHeap.h"

inline TQHeap*& MainHeapSlot()
{
    static TQHeap* heap = nullptr;
    return heap;
}

// The program heap; never null.
inline TQHeap* GetMainHeap()
{
    static TQHeap unlimited;
    TQHeap* heap = MainHeapSlot();
    return heap ? heap : &unlimited;
}

// Makes heap the program heap (not owned); null goes back to the unlimited
// one. Blocks keep the heap they came from, so switching is safe at any time.
inline void SetMainHeap(TQHeap* heap)
{
    MainHeapSlot() = heap;
}
