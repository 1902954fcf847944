// The pixel work of the filter library's blur, sharpen, noise, channel
// swap, scroll and mosaic, on TQColor64 layer buffers
// (raster/pixels/TQColor64.h).
//
// Buffers are width x height pixels, rows top to bottom without padding.
// Rectangles are pixels with right and bottom exclusive; every kernel takes
// them already clipped to the image (ClipFilterRect) and touches nothing
// outside its output rectangle.
//
// Blur and sharpen mix the taps weighted by their alpha, so that
// transparent pixels do not darken the result: a pixel's colour is the
// alpha-weighted mean of its taps' colours and its alpha the weighted sum
// of their alphas. Both work in exact integer sums and truncate once at
// the end, so a uniform area keeps its exact colour and alpha whatever the
// strength.
#pragma once

#include <stdint.h>

#include "raster/pixels/TQColor64.h"

class TQHeap;

namespace effectpack {

// A rectangle of the filter protocol: four int32 in the layout of a
// Windows RECT.
struct FilterRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
};

// The largest image side a filter works on (the program's canvas stops at
// 5120); larger figures are refused before anything is indexed.
const int32_t kMaxFilterImageSide = 32768;

// The rectangle (four int32, or null) limited to the image; false for a
// null rectangle. The result may be empty (right <= left or bottom <=
// top), never reversed.
bool ClipFilterRect(const int32_t* rect, int32_t width, int32_t height, FilterRect* out);

// The rectangle grown by `by` on every side, limited to the image.
FilterRect GrowFilterRect(const FilterRect& rect, int32_t by, int32_t width, int32_t height);

// How a tap outside the image is treated (the blur's BoundaryType).
enum : int32_t {
    kBoundaryClip = 0,    // skipped: the outside counts as transparent
    kBoundaryClamp = 1,   // the nearest edge pixel
    kBoundaryRepeat = 2,  // wraps around to the other side
};

// A tap coordinate mapped into 0..n - 1 by the boundary kind; -1 when the
// tap is skipped. Coordinates inside 0..n - 1 stay as they are.
int32_t MapBoundaryCoordinate(int32_t c, int32_t n, int32_t boundary);

// The largest radius the box blur takes (its sums stay exact and its
// quotients' floors exact below it; the filter's own radius is 1..20).
const int32_t kMaxBlurRadius = 127;

// The box blur of radius r (0 .. kMaxBlurRadius) over outputRect, which
// must hold sourceRect: each output pixel takes the (2r + 1) x (2r + 1)
// taps around it, equal weights; a tap row or column outside the image is
// mapped by `boundary`, and a tap whose mapped row or column lies outside
// sourceRect is skipped. Colour = the taps' alpha-weighted colour mean,
// alpha = their alpha sum / (2r + 1)^2, each the exact floor; pixels whose
// taps hold no alpha are not written. The window slides down the rows
// with column sums of whole numbers (each source row enters once and
// leaves once) and along them (the cost does not grow with r); the
// working rows come from heap (null: an unlimited heap of the library).
// False, the output untouched, when they cannot be had or the radius is
// above kMaxBlurRadius.
bool BoxBlur(TQColor64* output, const TQColor64* source, int32_t width, int32_t height, const FilterRect& sourceRect,
             const FilterRect& outputRect, int32_t radius, int32_t boundary, TQHeap* heap);

// Which loops the blur runs: 0 the widest the processor has, 2 the
// portable loops (plain integers, what runs where AVX2 is missing), 4 the
// four-lane (AVX2) ones; false (nothing changed) for a width the processor
// does not run. The same pixels either way; for tests and benchmarks.
bool SetFilterKernelLanes(int32_t lanes);

// The blur and the sharpen spread a large layer's rows over the machine's
// threads (ParallelParts, at most kMaxFilterKernelThreads), each band
// writing only its own rows; the bands give the same pixels as one pass. A
// positive count forces that many bands whatever the size (tests), 0
// restores the automatic choice.
const int32_t kMaxFilterKernelThreads = 64;
void SetFilterKernelThreads(int32_t threads);

// A 3 x 3 kernel of integer weights over a common positive divisor:
// weight[1 + dy][1 + dx] / divisor is the weight of the tap (x + dx, y + dy).
struct FilterKernel3x3 {
    int32_t weight[3][3];
    int32_t divisor;
};

// The sharpen kernel of strength c (1..20): the eight neighbours weigh
// -c / 40 and the centre 1 + 8c / 40, so that the weights add up to 1.
FilterKernel3x3 MakeSharpenKernel(int32_t coefficient);

// Convolves the region (left, top, regionWidth x regionHeight) of the
// destination with the kernel over the source: the region is first limited
// to the destination (a region that ends up with a negative side does
// nothing); taps outside `valid` (null: the whole source) or outside the
// source are skipped. Where the taps' weighted alpha is above 0 the pixel
// gets colour = weighted colour mean and alpha = weighted alpha sum, each
// limited to 0..65280; elsewhere it is left as it is. Weights may be
// negative. The source must not be the destination. False, nothing
// written, when the working rows cannot be had.
bool ConvolveKernel3x3(TQColor64* destination, int32_t destinationWidth, int32_t destinationHeight, int32_t left,
                       int32_t top, const TQColor64* source, int32_t sourceWidth, int32_t sourceHeight,
                       const FilterKernel3x3& kernel, int32_t regionWidth, int32_t regionHeight,
                       const FilterRect* valid);

// Copies the rectangle of the source into the same place of the output.
void CopyFilterRect(TQColor64* output, const TQColor64* source, int32_t width, const FilterRect& rect);

// One step of the noise generator: s = (NOT s) x 157433, modulo 2^32.
inline uint32_t StepNoiseState(uint32_t s)
{
    return (~s) * 157433u;
}

// The number of disturbed pixels: coefficient x (h - 1) x (w - 1) / 100 of
// the rectangle's sides, in 64 bits; 0 for a side below 2.
int64_t CountNoiseDraws(int32_t coefficient, int32_t width, int32_t height);

// Disturbs the pixels of the rectangle in place (the output already holds
// the copy): CountNoiseDraws random pixels, each of whose colour channels
// (one offset for all three when grayScale) is set to its 8-bit level plus
// an offset of -128..127 levels, limited to 0..65280; transparent pixels
// are drawn but left alone. The generator starts from seed.
void AddNoise(TQColor64* output, int32_t width, const FilterRect& rect, int32_t coefficient, bool grayScale,
              uint32_t seed);

// The channel swap's sources of one output channel.
enum : int32_t {
    kChannelRed = 0,
    kChannelGreen = 1,
    kChannelBlue = 2,
    kChannelAlpha = 3,
    kChannelBlack = 4,  // 0
    kChannelWhite = 5,  // 65280
};

// Every pixel of the rectangle, transparent ones too: output channel k
// (R, G, B, A) takes what selectors[k] names of the source pixel; a
// selector outside 0..5 leaves that output channel as it is.
void SwapChannels(TQColor64* output, const TQColor64* source, int32_t width, const FilterRect& rect,
                  const int32_t selectors[4]);

// ---- scroll ----------------------------------------------------------------

// A scroll shift reduced to an image side: the remainder of shift / side,
// with the shift's sign, so that |result| < side (a shift of the side or a
// multiple of it moves nothing); 0 for a side below 1. The picture is the
// same as the whole shift's on the torus.
int32_t ReduceScrollShift(int64_t shift, int32_t side);

// Where the scroll writes a rectangle of the image moved by (dx, dy), each
// already reduced (|dx| < width, |dy| < height): on each axis the moved
// rectangle when it stays inside; moved back by the side when it lies
// wholly beyond the far edge (a positive shift) or the near one (a
// negative shift); the whole side when it crosses the edge. Always inside
// the image.
FilterRect ScrollFilterRect(const FilterRect& rect, int32_t dx, int32_t dy, int32_t width, int32_t height);

// The scroll: every output pixel of outputRect (ScrollFilterRect) whose
// source pixel, (x - dx, y - dy) wrapped around the image, lies in
// sourceRect becomes a copy of it; the others are not written. dx and dy
// reduced as above.
void ScrollPixels(TQColor64* output, const TQColor64* source, int32_t width, int32_t height,
                  const FilterRect& sourceRect, const FilterRect& outputRect, int32_t dx, int32_t dy);

// ---- mosaic ----------------------------------------------------------------

// The mosaic over the rectangle: cells of cellWidth x cellHeight on a grid
// that starts at the image's top-left corner, cut to the rectangle (a cell
// larger than the rectangle covers all of it). Every pixel of a cell
// becomes the cell's alpha-weighted mean colour, with the mean alpha of
// all its pixels (transparent ones count as 0), each the exact floor; a
// cell whose pixels hold no alpha is not written. False, nothing written,
// for a cell side below 1 or when the cells' sums cannot be had (heap
// null: the library's).
bool MosaicCells(TQColor64* output, const TQColor64* source, int32_t width, const FilterRect& rect, int32_t cellWidth,
                 int32_t cellHeight, TQHeap* heap);

} // namespace effectpack
