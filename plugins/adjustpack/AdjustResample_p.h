// Private parts of the resampling (AdjustResample.cpp): the sums of
// premultiplied pixels, the column tables of the average and the bilinear
// form, and their row loops in two widths. The portable loops always run;
// the four-lane loops (AdjustResampleAvx2.cpp) run where the processor has
// AVX2. Both do the same IEEE double operations in the same order in each
// channel, so they give the same bits.
#pragma once

#include <stdint.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "raster/pixels/TQColor64.h"

namespace adjustpack {
namespace resample {

// A premultiplied pixel (R x A, G x A, B x A, A) or a weighted sum of them.
struct Sum4 {
    double r, g, b, a;
};

// What lifts a quotient that undershoots a whole number by its rounding
// back to that number before it is truncated.
const double kResultBias = 0x1p-20;

// One destination column of the bilinear form: its two samples (their
// positions in the row of premultiplied source columns and their weights,
// 0 for a sample the clip mode skips).
struct BilinearColumn {
    int32_t position0;
    int32_t position1;
    double weight0;
    double weight1;
};

// The columns of the bilinear form, and side by side each column's
// coverage and the weight of its samples that lie inside the clip
// rectangle, and what the rows of coverage 1 whose samples all lie inside
// need: the alpha factor there (the general one's value: times 1 is exact)
// and 1 where such a row may write the pixel (clip mode, or a sample
// weight inside).
struct BilinearTable {
    const BilinearColumn* columns;
    const double* coverages;
    const double* insides;
    const double* interiorFactors;
    const uint8_t* interiorWritable;
    int32_t count;
};

// One destination row of the bilinear form, as the store needs it.
struct BilinearRow {
    double coverage;
    double inside;
    bool clipMode;
    bool fade;
    // Coverage 1 and inside weight 1: the columns' interior factors hold.
    bool interior;
};

// One destination column of the average: its taps (tapStart .. tapStart +
// tapCount - 1 of the tap table) and its alpha factor, coverage / area.
struct AverageColumn {
    int32_t tapStart;
    int32_t tapCount;
    double factor;
    double area;
};

struct AverageTap {
    int32_t position;  // in the row of vertical sums
    double weight;
};

// The columns of the average with their taps, and side by side the
// columns' factors, 1 for a column with taps, and the least area of those.
struct AverageTable {
    const AverageColumn* columns;
    const AverageTap* taps;
    const double* factors;
    const uint8_t* usable;
    double minimumArea;
    int32_t count;
};

struct RowLoops {
    // out[i] = premultiplied(row[columns[i]]) for i < count; columns null:
    // row[i].
    void (*premultiply)(const TQColor64* row, const int32_t* columns, int32_t count, Sum4* out);
    // out[i] = w0 x a[i] + w1 x b[i].
    void (*blend)(const Sum4* a, double w0, const Sum4* b, double w1, int32_t count, Sum4* out);
    // The same from two source rows, premultiplied on the way: out[i] =
    // w0 x premultiplied(a[columns[i]]) + w1 x premultiplied(b[columns[i]]).
    // next: the rows the next call will read (or null), fetched into the
    // caches on the way (a row of a reduced image lies rows away from the
    // last, where the processor's own fetching has not looked).
    void (*blendRows)(const TQColor64* a, double w0, const TQColor64* b, double w1, const int32_t* columns,
                      int32_t count, const TQColor64* const* next, Sum4* out);
    // acc[i] plus w[r] x premultiplied(rows[r][i]) for r = 0 .. rowCount -
    // 1 in that order, starting from acc[i] (or from nothing when first).
    void (*accumulateRows)(const TQColor64* const* rows, const double* w, int32_t rowCount, bool first,
                           int32_t count, Sum4* acc);
    // The row's pixels from the vertical sums v: out[j] for j < count;
    // stream: with stores that bypass the caches where they can (a
    // destination far larger than the caches; the four-lane loops stream
    // whole groups of four pixels, the portable ones store as usual).
    void (*storeBilinear)(const BilinearRow& row, const BilinearTable& table, const Sum4* v, TQColor64* out,
                          bool stream);
    // areaY: the row's area; factorY its coverage / area.
    void (*storeAverage)(double areaY, double factorY, const AverageTable& table, const Sum4* v, TQColor64* out,
                         bool stream);
    // The nearest neighbour's fully covered columns: out[j] (and twin[j]
    // unless twin is null, a row at a multiple of 32 bytes from out) =
    // line[sources[j]] unless that pixel is transparent; next (or null) the
    // row the next call reads, fetched into the caches on the way.
    void (*nearestRun)(const TQColor64* line, const int32_t* sources, int32_t count, const TQColor64* next,
                       TQColor64* out, TQColor64* twin, bool stream);
};

// The rows the average sums at a time.
const int32_t kRowsAtOnce = 16;

// Asks for the cache line of p (a hint; nothing happens without SSE).
inline void PrefetchPixel(const TQColor64* p)
{
#if defined(__SSE2__)
    _mm_prefetch(reinterpret_cast<const char*>(p), _MM_HINT_T0);
#else
    (void)p;
#endif
}

// Makes the stores that bypassed the caches visible (the end of a band).
inline void StreamDone()
{
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

const RowLoops& GetPortableRowLoops();
// Null where the processor has no AVX2.
const RowLoops* GetVectorRowLoops();

} // namespace resample
} // namespace adjustpack
