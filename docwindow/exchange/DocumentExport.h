// The pixel exporters of a document: the reduced thumbnail of the
// composite, the composite as 32-bit pixels (with its alpha, or flattened
// onto the canvas colour), and the same flattening in place over a 32-bit
// image. Portable kernels over plain buffers; the document window calls
// them with its own buffers (DocumentWindowFile.cpp).
//
// Composite pixels are TQColor64 (channels 0..65280, straight colour);
// 32-bit pixels are ARGB32 words. Every channel leaves as (value + 127) >> 8
// of its 16-bit value, the value truncated first.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "raster/pixels/TQColor64.h"

// The smallest divisor d >= 1 for which both (side + d - 1) / d are at most
// 256: the thumbnail's reduction (1000 x 300 gives 4, 513 x 1 gives 3).
int32_t GetThumbnailDivisor(int32_t width, int32_t height);

// The reduced image of a width x height composite: outWidth = ceil(width /
// xFactor), outHeight = ceil(height / yFactor), the boxes of xFactor x
// yFactor source pixels centred on the canvas (positions outside count as
// transparent). A pixel's colour is the alpha-weighted mean of its box, its
// alpha the box's mean coverage; a box without coverage takes the canvas
// colour's red, green and blue with alpha 0. The sums are 64-bit, so any
// box size is exact. Nothing (the sizes untouched) when a factor is below
// 1 or a side below 1. out holds outWidth x outHeight words.
void ReduceCompositeImage(const TQColor64* composite, int32_t width, int32_t height, uint32_t canvasColor,
                          int32_t xFactor, int32_t yFactor, int32_t* outWidth, int32_t* outHeight, uint32_t* out);

// The composite as width x height ARGB32 pixels. keepAlpha: each pixel's
// straight colour with its own alpha (a fully transparent pixel carries the
// canvas colour with alpha 0). Otherwise flattened over the canvas colour
// and opaque; with alphaThreshold >= 0 (percent) a pixel whose alpha is
// below it becomes alpha 0 (its colour stays the flattened one).
void ExportCompositePixels(const TQColor64* composite, int32_t width, int32_t height, uint32_t canvasColor,
                           bool keepAlpha, int32_t alphaThreshold, uint32_t* out);

// The same computation in place over count ARGB32 pixels.
void FlattenArgb32Pixels(uint32_t* pixels, size_t count, uint32_t canvasColor, bool keepAlpha,
                         int32_t alphaThreshold);
