// The pixels of the filter brushes: blur (tool 8), smudge (9), dodge (10)
// and burn (11). Each dab pixel the stamp is about to blend takes its
// colour from the filter source (the image under the dab, prepared before
// the dab) and keeps the stamp's coverage in its alpha.
//
// The source is a canvas-sized TQColor64 buffer; channels and alphas are
// 0..65280. Each function answers false when the pixel is to be skipped.
#pragma once

#include <stdint.h>

#include "core/vm/VMIntSeq.h"
#include "raster/pixels/TQColor64.h"

// Blur: the alpha-weighted average of the source pixels of the 3 x 3 block
// around (x, y) that lie on the canvas and are not transparent; alpha =
// (their mean alpha) x dab alpha / 65280. False when every one is
// transparent.
bool BlurDabPixel(const TQColor64* source, int32_t width, int32_t height, int32_t x, int32_t y, TQColor64& pixel);
// Smudge: the source pixel displaced by (source - target), the points of
// the last dab; alpha = dab alpha x its alpha / 65280. False off the
// canvas.
bool SmudgeDabPixel(const TQColor64* source, int32_t width, int32_t height, int32_t x, int32_t y,
                    const VMPoint& from, const VMPoint& to, TQColor64& pixel);
// Dodge and burn: the source pixel composited over itself with colour
// dodge (burn). False on a transparent source pixel.
bool DodgeDabPixel(const TQColor64& sourcePixel, TQColor64& pixel);
bool BurnDabPixel(const TQColor64& sourcePixel, TQColor64& pixel);

// How far beyond a dab's pixel range the filter reads: 1 for blur, the
// dab spacing (interval x size) + 1 for smudge, 0 for dodge and burn and
// the other tools.
int32_t FilterDabReach(int32_t tool, double interval, double size);
