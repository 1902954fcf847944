// The four-lane tile loops of the warp (TQPixelWarp_p.h) for processors
// with AVX2, chosen at run time by TQPixelWarp.cpp: TQPixelWarpLoops_p.h
// compiled for AVX2. One pixel's sums fill one vector (red, green, blue,
// alpha) and four sample positions are worked out at a time; each lane does
// the IEEE double operations of the two-lane loops, in the same order, so
// the bits are the same; nothing here is fused (AVX2 brings no fused
// multiply-add, and the build never contracts).
//
// Everything compiled for AVX2 lies between the target pragmas below and
// has internal linkage. Headers whose inline functions have external
// linkage are included before the pragmas, so the rest of the program
// never links an AVX2 copy of them.
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "raster/pixels/TQColor64.h"
#include "raster/pixels/TQPixelMath_p.h"
#include "raster/pixels/TQPixelWarp_p.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TQ_WARP_AVX2 1
#include <immintrin.h>
#else
#define TQ_WARP_AVX2 0
#endif

#if TQ_WARP_AVX2

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#define TQ_WARP_LANES 4
#include "raster/pixels/TQPixelWarpLoops_p.h"

namespace tqpixels {
namespace {

const WarpLoops kLoops4 = {DrawTile};

} // namespace
} // namespace tqpixels

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

const tqpixels::WarpLoops* tqpixels::GetAvx2WarpLoops()
{
    static const bool usable = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return usable ? &kLoops4 : nullptr;
}

#else

const tqpixels::WarpLoops* tqpixels::GetAvx2WarpLoops()
{
    return nullptr;
}

#endif
