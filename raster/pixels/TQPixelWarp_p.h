// Private parts of the quadrilateral warp (TQPixelWarp.cpp): what the
// loops of one vector width need to draw a tile of the target, and the
// table of those loops. The two-lane loops (SSE2 vectors, or plain doubles
// where SSE2 is missing) always run; the four-lane loops
// (TQPixelWarpAvx2.cpp) run where the processor has AVX2. Both are the same
// source (TQPixelWarpLoops_p.h) compiled for each width.
//
// The sums of a target pixel are exact: a bilinear read's weights are
// whole numbers (the fractions of the sample position in 1/256 of a pixel,
// (256 - fx) (256 - fy) and so on), a nearest read weighs 1, and the sums of
// premultiplied channels (colour x alpha x weight) stay below 2^53 for up
// to 5 x 5 samples a pixel, so no addition rounds and the order of the
// reads changes no bit. An opaque area therefore stays at alpha 65280, a
// uniform colour keeps its value, and every width, build and walk gives
// the same pixels. (Beyond 5 x 5 samples the sums may round; the reads are
// added in the same order on every width, so the bits still agree.)
#pragma once

#include <stdint.h>

#include "raster/pixels/TQColor64.h"

namespace tqpixels {

// Entries of a sample list: the samples of a chunk of one row's pixels.
const int32_t kWarpListEntries = 1024;

// P(h, i) = origin + a h + b i + d h i: the quad widened by half a pixel.
struct WarpPatch {
    double originX, originY, aX, aY, bX, bY, dX, dY;
    double quadA;    // 2 (d.y a.x - d.x a.y)
    double crossBA;  // b.y a.x - b.x a.y
};

// An affine function of the sample position: (c0 + cy sy) + cx sx, in that
// order on every width.
struct WarpAffine {
    double c0, cx, cy;
};

struct WarpSetup {
    TQColor64* target;
    int32_t targetWidth;
    const TQColor64* source;
    int32_t sourceWidth;
    int32_t clipLeft, clipTop, clipRight, clipBottom;
    int32_t outsideMode;
    bool fade;
    bool bilinear;
    int32_t n;           // supersampling level: (2n + 1)^2 samples a pixel
    int32_t steps;       // 2n + 1
    const double* offsets;  // k / steps for k = -n .. n (steps values)
    // What a sample weighs (65536 bilinear, 1 nearest) and the weight of a
    // whole pixel: steps^2 x unit.
    int32_t unit;
    double whole;
    // Pixels a sample list holds (at most 64) and the sample rows of each
    // pixel it holds at a time (all steps, or for many samples one pixel
    // and as many rows as fit): see SetListShape.
    int32_t chunkPixels;
    int32_t listRows;
    // Sample positions. Affine (a parallelogram from a parallelogram of
    // texture coordinates): the patch parameters h, i and the read
    // position (x, y) as affine functions of the sample position. Otherwise
    // the patch is solved per sample and the texture interpolated. A read
    // position is the source position in the taps' units: bilinear,
    // 256 xs - 127.5, whose floor P gives the first tap floor(P / 256) and
    // the fraction (P mod 256) / 256 of the second; nearest, xs itself.
    bool affine;
    bool bounded;  // affine read positions within +-2^29 over the whole box
    WarpAffine h, i, x, y;
    WarpPatch patch;
    double sO, sdH, sdI, sdHI, tO, tdH, tdI, tdHI;  // texture s, t = O + dH h + dI i + dHI h i
    double mapWidth, mapHeight, mapLeft, mapTop;
};

// Premultiplied source pixels of a tile (r a, g a, b a, a), read in place of
// the source where a tile's reads fall inside it.
struct WarpCache {
    double* pixels;  // capacity x 4 doubles, at a 16-byte boundary
    int32_t capacity;
};

// The pixels of one tile: rows [top, bottom), in each row y the columns
// [max(firsts[y - top], left), min(lasts[y - top], right)). The cache (null
// pixels for none) may be filled and used for the tile.
struct WarpTile {
    int32_t top, bottom, left, right;
    const int32_t* firsts;
    const int32_t* lasts;
};

struct WarpLoops {
    void (*drawTile)(const WarpSetup& setup, const WarpTile& tile, WarpCache& cache);
};

// The four-lane loops; null where they are not built or the processor
// lacks AVX2.
const WarpLoops* GetAvx2WarpLoops();

} // namespace tqpixels

// The warp's vector width: the widest the processor runs unless a test or
// a benchmark asks for another (to compare them). SetWarpLanes(2 or 4, or 0
// for the widest) answers false, changing nothing, for a width this
// processor cannot run; GetWarpLanes answers the width in use. Set it only
// while no warp runs.
bool SetWarpLanes(int32_t lanes);
int32_t GetWarpLanes();
