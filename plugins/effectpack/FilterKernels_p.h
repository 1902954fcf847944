// Private parts of the blur (FilterKernels.cpp): the column sums of its
// window and the row loops over them, in two widths. The portable loops
// (plain integers) always run; the four-lane loops (FilterKernelsAvx2.cpp)
// run where the processor has AVX2. Both keep the same exact integer sums
// and make each pixel the exact floor of its quotients (MeanReciprocal
// below), so the pixels are the same bits.
#pragma once

#include <stdint.h>
#include <string.h>

#include "raster/pixels/TQColor64.h"

namespace effectpack {
namespace kernels {

// The sums of one column of the window's tap rows: colour times alpha
// (R, G, B) and alpha, exact integers (at most 41^2 x 65535^2 < 2^43 in a
// window of the library's largest radius).
struct ColumnSum {
    int64_t r, g, b, a;
};

// The sums of one tap added or taken away: colour times alpha and alpha.
inline void AddTap(ColumnSum& sum, const TQColor64& p)
{
    const int64_t a = p.a;
    sum.r += p.r * a;
    sum.g += p.g * a;
    sum.b += p.b * a;
    sum.a += a;
}

inline void SubtractTap(ColumnSum& sum, const TQColor64& p)
{
    const int64_t a = p.a;
    sum.r -= p.r * a;
    sum.g -= p.g * a;
    sum.b -= p.b * a;
    sum.a -= a;
}

// Where the tap columns of a row come from: tapColumn[p] is the source
// column of tap position p (0 .. count - 1), or -1 for a tap that is
// skipped; positions coreBegin .. coreEnd - 1 take the consecutive
// columns from coreColumn on (the part of the row that needs no mapping).
struct BlurColumns {
    const int32_t* tapColumn;
    int32_t count;
    int32_t coreBegin;
    int32_t coreEnd;
    int32_t coreColumn;
};

// The tap positions [begin, end) of a row one by one, through their
// source columns: the entering row's taps added, the leaving row's taken
// away (either null: none).
inline void SlideMappedColumns(const TQColor64* enter, const TQColor64* leave, const int32_t* tapColumn,
                               int32_t begin, int32_t end, ColumnSum* sums)
{
    for (int32_t p = begin; p < end; ++p) {
        const int32_t c = tapColumn[p];
        if (c < 0) continue;
        if (enter) AddTap(sums[p], enter[c]);
        if (leave) SubtractTap(sums[p], leave[c]);
    }
}

// The reciprocal that turns an integer sum into the floor of its quotient
// by a divisor d (1 .. 2^33) with one multiplication and a truncation:
// 1 / d rounded, then raised by two units in the last place. The product
// with a sum s (s / d at most 65535) then lies at or above s / d (the raise
// outweighs both roundings, to the nearest or toward zero) and less than
// 2^-33 above it, while a quotient that is not whole lies at least 1 / d
// below the next whole number: truncating gives exactly floor(s / d).
inline double MeanReciprocal(double d)
{
    const double inverse = 1.0 / d;
    uint64_t bits;
    memcpy(&bits, &inverse, sizeof bits);
    bits += 2;
    double raised;
    memcpy(&raised, &bits, sizeof raised);
    return raised;
}

struct BlurRowLoops {
    // Bytes per core column of a tap row's kept products (0: none kept).
    // A band keeps them for the 2r + 1 tap rows of its window, so that a
    // row leaving the window does not have to be multiplied again.
    int32_t keptBytesPerColumn;
    // The column sums take the taps of the entering row and lose those of
    // the leaving row (null: no such row, or one outside the source).
    // kept (when the loops keep products): the leaving row's core
    // products on entry, the entering row's on return.
    void (*slideColumns)(const TQColor64* enter, const TQColor64* leave, const BlurColumns& columns,
                         ColumnSum* sums, void* kept);
    // Pixel x (0 .. width - 1) from the window of sums[x .. x + span - 1]:
    // colour = colour sum / alpha sum, alpha = alpha sum x inverseTaps, each
    // truncated (inverseTaps: MeanReciprocal of the taps); a pixel whose
    // window holds no alpha is not written.
    void (*storeRow)(const ColumnSum* sums, int32_t span, int32_t width, TQColor64* out, double inverseTaps);
};

const BlurRowLoops& GetBlurRowLoopsPortable();
// Null where the processor has no AVX2.
const BlurRowLoops* GetBlurRowLoops4();

} // namespace kernels
} // namespace effectpack
