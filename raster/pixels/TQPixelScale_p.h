// Private parts of the separable scale (TQPixelScale.cpp): the sums of a
// pixel and the row loops, in two widths. The two-lane loops (SSE2 vectors,
// or plain doubles where SSE2 is missing) always run; the four-lane loops
// (TQPixelScaleAvx2.cpp) run where the processor has AVX2. Each lane does
// the same IEEE double operations in the same order, nothing is fused, so
// every width gives the same bits.
#pragma once

#include <stdint.h>

#include "raster/pixels/TQColor64.h"

namespace tqpixels {

// Premultiplied sums of one pixel: colour times alpha, and alpha.
struct ScaleSum {
    double r, g, b, a;
};

// The taps of one target coordinate: where they start in the tap array,
// how many, and the weight of its samples inside the sampling clip.
struct ScaleAxisTaps {
    int32_t first;
    int32_t count;
    double coverage;
};

// Every target column of a row sums `m` taps (columns with fewer are padded
// with weight 0, which adds exactly nothing): the tap k of column tx reads
// index[tx * m + k] with weight weights[tx * m + k].
struct ScaleRowLoops {
    // filtered[tx] = sum over k of premultiplied(line[index]) * weight,
    // premultiplying each read pixel on the way (a reduction, where a
    // source column is read about once). The same columns of the row read
    // next (null for none) are fetched into the cache meanwhile.
    void (*filterSource)(ScaleSum* filtered, int32_t targetWidth, const TQColor64* line, const TQColor64* next,
                         const int32_t* index, const double* weights, int32_t m);
    // premultiplied[u] = premultiplied(line[used ? used[u] : u]) for u < count.
    void (*premultiply)(ScaleSum* premultiplied, const TQColor64* line, const int32_t* used, int32_t count);
    // The sums of filterSource from premultiplied pixels (an enlargement,
    // where a source column is read many times).
    void (*filterPremultiplied)(ScaleSum* filtered, int32_t targetWidth, const ScaleSum* premultiplied,
                                const int32_t* index, const double* weights, int32_t m);
    // acc[tx] = filtered[tx] * weight: the first tap of a target row (the
    // sums are never negative, so this is 0 + filtered[tx] * weight to the
    // bit).
    void (*start)(ScaleSum* acc, const ScaleSum* filtered, double weight, int32_t targetWidth);
    // acc[tx] += filtered[tx] * weight.
    void (*accumulate)(ScaleSum* acc, const ScaleSum* filtered, double weight, int32_t targetWidth);
    // One target row from its sums: colour = sum / alpha sum, alpha = alpha
    // sum / whole, the weight of a whole pixel (faded below a coverage of
    // 0.85); a pixel whose alpha sum is not above 0, or in the clamping and
    // wrapping modes whose coverage is not, is left alone.
    void (*finish)(TQColor64* out, const ScaleSum* acc, const ScaleAxisTaps* columns, double rowCoverage,
                   double whole, int32_t outsideMode, bool fade, int32_t targetWidth);
};

// The four-lane loops; null where they are not built or the processor
// lacks AVX2.
const ScaleRowLoops* GetAvx2ScaleLoops();

} // namespace tqpixels

// The scale's vector width: the widest the processor runs unless a test
// asks for another (to compare them). SetScaleLanes(2 or 4, or 0 for the
// widest) answers false and changes nothing when the processor cannot run
// that width; GetScaleLanes answers the width in use. Set it only while no
// scale runs.
bool SetScaleLanes(int32_t lanes);
int32_t GetScaleLanes();

// Test seam: split every scale into this many bands of target rows (at
// most one per row), however small; 0 restores the split by size (one
// band for a small scale, several per part thread for a large one). Set
// it only while no scale runs.
void SetScaleParts(int32_t parts);
