// The program heap: the budgeted TQHeap from which all pixel memory of
// layer blocks, canvas buffers and undo snapshots comes.
//
// The shell owns the real heap (it sizes the budget from the memory limit)
// and installs it here at start-up with SetMainHeap; until one is set an
// unlimited TQHeap serves. Tests install a heap of their own (a refusing
// one for the failure paths) and set null again afterwards.
//
// The interface thread and the stroke worker both allocate from it, so
// whatever heap is installed must be safe from several threads (TQHeap and
// TQWin32Heap are). The slot itself is read and written atomically.
#pragma once

#include "core/TQHeap.h"

// The program heap; never null.
TQHeap* GetMainHeap();

// Makes heap the program heap (not owned); null goes back to the unlimited
// one. Blocks keep the heap they came from, so switching is safe at any
// time; the heap set must outlive every block taken from it.
void SetMainHeap(TQHeap* heap);
