// Private parts of the blur (FilterKernels.cpp): the sums of a tap and the
// row loops, in two widths. The two-lane loops (SSE2 vectors, or plain
// doubles where SSE2 is missing) always run; the four-lane loops
// (FilterKernelsAvx2.cpp) run where the processor has AVX2. The sums are
// whole numbers below 2^53, so both widths compute the same exact sums;
// the stores do the same IEEE operations in each lane, so the pixels are
// the same bits.
#pragma once

#include <stdint.h>

#include "raster/pixels/TQColor64.h"

namespace effectpack {
namespace kernels {

// The sums of taps: colour times alpha, and alpha.
struct BlurSum {
    double r, g, b, a;
};

// What the stores keep between pixels: 1 / taps with its bias, and the
// reciprocal of the last alpha sum seen (opaque areas repeat it).
struct MeanState {
    double inverseTaps;
    double tapsBias;
    double lastAlpha;
    double inverse;
};

// The bias that lifts a product of a sum with a reciprocal back to a whole
// quotient it may undershoot (see FilterKernels.cpp).
const double kMeanBias = 1e-9;

MeanState MakeMeanState(int32_t taps);

struct BlurRowLoops {
    // taps[p] = premultiplied(line[tapColumn[p]]), or zero where
    // tapColumn[p] < 0, for p < count.
    void (*loadTaps)(BlurSum* taps, const TQColor64* line, const int32_t* tapColumn, int32_t count);
    // One step of the window down the rows: the row sums of `span`
    // consecutive taps for x < width (taps null: a row without taps, all
    // sums 0) go into slot and are added to each column's window sums,
    // the slot's old sums (when oldInWindow) taken away; with out, each
    // column's window sums are then stored as its pixel.
    void (*slideRow)(const BlurSum* taps, int32_t span, int32_t width, BlurSum* slot, bool oldInWindow,
                     BlurSum* window, TQColor64* out, MeanState& mean);
};

const BlurRowLoops& GetBlurRowLoops2();
// Null where the processor has no AVX2.
const BlurRowLoops* GetBlurRowLoops4();

} // namespace kernels
} // namespace effectpack
