// RunInParts: one job of independent parts (rows of an image, say) spread
// over a few threads for the large images of a document being read and
// first composited, and for the plug-ins' filters and resampling. Each part
// is a contiguous slice [begin, end) of the job's items; the slices do not
// overlap and together cover every item once. The caller's thread runs the
// first slice, then takes any slice no worker has taken yet, and returns
// only when every slice is done; with no worker to be had (none can be
// started, or all are busy) the caller's thread does the whole job.
//
// The workers are a pool of this module (the program, or each plug-in
// library that links tqcore), as many threads as the machine has hardware
// threads beside the caller's (GetPartThreadCount() - 1), started when a
// job first needs them and reused by the jobs after it. A worker out of
// slices looks out for a next job for a moment (200 microseconds) before
// it sleeps; one that has had nothing to do for the idle time (two
// seconds) ends itself, so a pool that is not used holds no threads. On Windows each worker holds a reference on the
// module whose code it runs and drops it as it exits
// (FreeLibraryAndExitThread), so a plug-in library freed by the host stays
// mapped until its last idle worker has ended, and then unloads with no
// thread of its own left behind.
//
// The work must be safe on several threads at once: it may read shared
// data but write only what belongs to its own slice, and it must not
// allocate from or page through anything the user interface owns. Work may
// itself call RunInParts (the inner job is done by the caller's thread if
// no worker is free).
#pragma once

#include <stdint.h>

#include <functional>

// The most threads a job is spread over, whatever the machine: callers may
// size per-thread tables by it.
const int32_t kMaxPartThreads = 64;

// Threads a large job is spread over: the machine's hardware threads, 1 up
// to kMaxPartThreads (read once).
int32_t GetPartThreadCount();

// Runs work(begin, end) over [0, count) in up to parts slices of about
// equal size (one slice when parts or count is below 2).
void RunInParts(int32_t count, int32_t parts, const std::function<void(int32_t begin, int32_t end)>& work);

// The pool's worker threads alive now (busy or idle).
int32_t GetLivePartThreadCount();

// Test seam: how long an idle worker waits for work before it ends
// (milliseconds, at least 1; 2000 by default). Workers already waiting
// take it at their next wait.
void SetPartThreadIdleTime(int32_t milliseconds);

// Platform primitive of the pool (ParallelPartsNative.cpp,
// ParallelPartsWin32.cpp): starts a detached thread running run(); false
// when no thread can be started. On Windows the thread holds a reference
// on this module while it runs.
bool StartPartThread(void (*run)());
