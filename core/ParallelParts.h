// RunInParts: one job of independent parts (rows of an image, say) spread
// over a few threads for the large images of a document being read and
// first composited. Each part is a contiguous slice [begin, end) of the
// job's items; the slices do not overlap and together cover every item
// once. The caller's thread runs the first slice and returns only when
// every slice is done; a thread that cannot be started leaves its slice to
// the caller's thread, so the job is always done whole.
//
// The work must be safe on several threads at once: it may read shared
// data but write only what belongs to its own slice, and it must not
// allocate from or page through anything the user interface owns.
#pragma once

#include <stdint.h>

#include <functional>

// Threads a large job is spread over: the machine's hardware threads, 1 up
// to 8 (more only adds the cost of starting them for the sizes a document
// has).
int32_t GetPartThreadCount();

// Runs work(begin, end) over [0, count) in up to parts slices of about
// equal size (one slice when parts or count is below 2).
void RunInParts(int32_t count, int32_t parts, const std::function<void(int32_t begin, int32_t end)>& work);
