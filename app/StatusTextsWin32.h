// The texts of the main window's status bar: pointer position, the colour
// under the pointer, the size of the current area and the zoom.
#pragma once

#include <stdint.h>

#include "core/text/TQString.h"
#include "raster/pixels/TQColor64.h"

// Part 0: "X:%4d Y:%4d", or "X:---- Y:----" without a point.
TQString FormatPointerText(bool hasPoint, int32_t x, int32_t y);

// Part 1: "R:%3d G:%3d B:%3d H:%3d S:%3d V:%3d" of the pixel shown over
// black (each 8-bit channel (c x A / 65280 + 127) >> 8), or the dashed text
// without a pixel.
TQString FormatPixelText(const TQColor64* pixel);

// Part 2: "%4d x " with the width ("---- x " below 1), then "%4d" with the
// height ("----" below 1).
TQString FormatSizeText(int32_t width, int32_t height);

// Part 3: "%4d%%" with the percentage, "----%" below 1.
TQString FormatZoomText(int32_t percent);
