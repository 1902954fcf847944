// Inside the soft expand (SelectionDistance.cpp): the window sums of four
// adjacent pixels at once, with AVX2 where the processor has it
// (SelectionDistanceAvx2.cpp).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "core/vm/VMIntSeq.h"

// A run of window offsets along one row: dx .. dx + count - 1 at dy, their
// weights from `first` on in the offset list's arrays.
struct OffsetRun {
    int32_t dy;
    int32_t dx;
    int32_t count;
    int32_t first;
};

// What the sums read: the map and the selection (plane indices), the
// disc's offsets (dy x width + dx) and their distance weights, the same
// offsets as runs along the rows, the radius.
struct ExpandWindow {
    const double* map;
    const uint8_t* selection;
    const ptrdiff_t* indices;
    const double* rings;
    int32_t count;
    const OffsetRun* runs;
    int32_t runCount;
    int32_t a;
    // Per plane row, the first and last column holding a selected byte
    // (first > last for none; only cells between them can count), or null.
    const int32_t* firstSelected;
    const int32_t* lastSelected;
};

// The sums of the four pixels x .. x + 3 of row y (a plane of the width),
// whose windows lie whole inside the region, with d the pixels' map values
// (each at least 1e-6): the weighted selection into total[0..3] and the
// weights into weights[0..3], exactly as the one-pixel loop sums them (the
// cells it skips, and those that cannot count, left out).
typedef void (*ExpandSums4Proc)(const ExpandWindow& window, int32_t x, int32_t y, int32_t width, const double* d,
                                double* total, double* weights);

// The same for the four pixels x .. x + 3 of row y whose windows reach out
// of the region (inclusive edges in the rectangle's four fields) but lie
// inside the plane's columns (x - a >= 0, x + 3 + a < width): the cells
// outside the region count for nothing, as the one-pixel loop skips them.
typedef void (*ExpandClippedSums4Proc)(const ExpandWindow& window, int32_t x, int32_t y, int32_t width,
                                       const VMRect& inclusive, const double* d, double* total, double* weights);

// A run of selected pixels whose windows lie whole inside the region, for
// the sums from prefix rows (SelectionDistance.cpp's InsideSums): per disc
// row from the top its four prefix planes (the weights' sums and their
// errors, the weighted selection's sums and their errors), each at the
// cell before the first pixel's window, and the row's width 2h + 1; per
// ring cell its offset dy x width + dx and its distance weight.
struct InsideRun {
    int32_t count;  // pixels, a multiple of 4, at most 64
    int32_t rows;   // 2a + 1
    const double* const* prefix;
    const int32_t* spans;
    const double* map;         // the run's first pixel's map value
    const uint8_t* selection;  // and selection byte
    const ptrdiff_t* ringAt;
    const double* ringWeights;
    int32_t ringCount;
    int32_t a;
};

// The sums of each pixel j of the run into total[j] and weights[j], with
// the operations of the one-pixel prefix sums in the same order.
typedef void (*InsideRunSumsProc)(const InsideRun& run, double* total, double* weights);

// The AVX2 sums, or null where the processor has no AVX2.
ExpandSums4Proc GetAvx2ExpandSums();
ExpandClippedSums4Proc GetAvx2ExpandClippedSums();
InsideRunSumsProc GetAvx2InsideRunSums();

// Test seam: whether the soft expand uses the four-pixel sums where it can
// (the default) or sums every pixel alone; false when asked for four lanes
// that the processor does not have.
bool SetExpandLanes(bool four);

// Test seam: whether the soft expand sums the windows of selected pixels
// from prefix rows (the default) or cell by cell as the others.
void SetExpandInsideSums(bool prefix);
