// The adjustment plug-in's resampling: a rectangle of one TQColor64 image
// (straight colour) copied onto a rectangle of another image of a
// different size, by nearest neighbour, by pixel average (a box filter over
// each destination pixel's footprint) or by bilinear interpolation with a
// choice of boundary handling. The rectangles are fractional (dx, dy, dW,
// dH and sx, sy, sW, sH in pixels; a negative sW or sH means the source
// width or height); partial edge pixels of the destination rectangle get
// their coverage as alpha. Colours are weighted by alpha, so transparent
// pixels never darken an edge; only source pixels inside the clip rectangle
// (right and bottom exclusive, cut to the source; null: the whole source)
// are ever read. Destination pixels a routine does not cover, or for which
// no source pixel counts, keep their content.
//
// Geometry, common to the three: the source rectangle is cut to the source
// image and the destination rectangle to the destination image, the other
// rectangle losing the same fraction; nothing is written when an extent
// falls below 1e-6. The destination columns visited are floor(dx) ..
// ceil(dx + dW) - 1; column j covers wx = j - dx + 1 when j < dx, else
// min(dx + dW - j, 1), and its footprint starts at ax, the running sum of
// the coverages before it; a position a maps to sx + a x sW / dW (rows
// alike).
//
// - ResampleNearest: the source pixel at the footprint's start; its colour
//   and alpha x wx x wy (truncated); a transparent or clipped-away pixel
//   leaves the destination pixel.
// - ResampleAverage: every source pixel the footprint covers, weighted by
//   its covered area: the colour is the alpha-weighted mean of the pixels
//   inside the clip, the alpha the mean alpha over the whole footprint
//   (clipped-away pixels count as transparent) times wx x wy.
// - ResampleBilinear: four samples around the footprint's centre (offset
//   0.5). Boundary 0 clip skips samples outside the clip rectangle, 1 clamp
//   moves them onto its edge, 2 repeat wraps them into it (true modulo);
//   clamped and wrapped samples count as outside. The colour is the
//   alpha-weighted mean, the alpha the weighted alpha times wx x wy; with
//   the fade (not for clip) a pixel with less than 0.85 of its sample
//   weight inside gets its alpha times (inside weight / 0.85). Clamp and
//   repeat write nothing where no sample lies inside.
//
// Precision: the column and row tables (source positions, coverages) are
// the same doubles as a pixel-by-pixel evaluation of the rules above, so
// the nearest neighbour is exactly that evaluation. The average and the
// bilinear form sum colour times alpha and alpha in doubles, separably
// (down the rows first, then along the row), and divide once per pixel; a
// result lies within one unit of the exactly computed value in every
// channel, and a uniform area keeps its colour and alpha exactly (a tiny
// bias lifts quotients that undershoot a whole number). Where the
// processor has AVX2 the same operations run four lanes at a time, with the
// same bits.
//
// Working memory: tables of the visited columns and a few rows of the
// source's width, from heap (null: the library's own, unlimited). The
// routines answer false, the destination untouched, only when that memory
// cannot be had; true otherwise, also when there is nothing to do.
// Portable; safe on several threads at once (no state).
#pragma once

#include <stdint.h>

#include "raster/pixels/TQColor64.h"

class TQHeap;
class VMRect;

namespace adjustpack {

// Boundary modes of the bilinear form.
enum : int32_t {
    kBoundaryClip = 0,
    kBoundaryClamp = 1,
    kBoundaryRepeat = 2,
};

bool ResampleNearest(TQColor64* destination, int32_t destinationWidth, int32_t destinationHeight,
                     const TQColor64* source, int32_t sourceWidth, int32_t sourceHeight, const VMRect* clip, double dx,
                     double dy, double dW, double dH, double sx, double sy, double sW, double sH,
                     TQHeap* heap = nullptr);

bool ResampleAverage(TQColor64* destination, int32_t destinationWidth, int32_t destinationHeight,
                     const TQColor64* source, int32_t sourceWidth, int32_t sourceHeight, const VMRect* clip, double dx,
                     double dy, double dW, double dH, double sx, double sy, double sW, double sH,
                     TQHeap* heap = nullptr);

// boundary: kBoundaryClip, kBoundaryClamp or kBoundaryRepeat (any other
// value counts as clip).
bool ResampleBilinear(TQColor64* destination, int32_t destinationWidth, int32_t destinationHeight,
                      const TQColor64* source, int32_t sourceWidth, int32_t sourceHeight, const VMRect* clip,
                      double dx, double dy, double dW, double dH, double sx, double sy, double sW, double sH,
                      int32_t boundary, bool fade, TQHeap* heap = nullptr);

// Threads a large destination is spread over: 0 the library's choice (the
// machine's hardware threads, GetPartThreadCount), 1 one thread, n up to n
// (at most kMaxPartThreads). For tests and the benchmark's one-thread runs.
void SetResampleThreads(int32_t threads);

// Test seam: false makes the routines use their portable loops even where
// the processor has AVX2 (they compute the same bits either way).
void SetResampleVectorLoops(bool enabled);

} // namespace adjustpack
