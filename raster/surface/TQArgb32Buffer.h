// Operations on plain ARGB32 buffers (row-major, width words per row, no
// padding, 0xAARRGGBB): rectangle copies with optional source-over, one
// channel into an 8-bit plane, and the bounds of the visible pixels. The 3D
// model layer, the native document saver and the 32-bit surface use them.
// A null buffer makes every operation do nothing.
#pragma once

#include <stdint.h>

#include "core/vm/VMIntSeq.h"

// Copies the w x h rectangle at (sourceX, sourceY) of the source to
// (targetX, targetY) of the target, clipped to the source first and then
// to the target. blend false copies the rows; blend true composites each
// pixel source-over with straight colours (a source alpha of 0 leaves the
// target pixel alone; every stored byte is the 16-bit result + 127 >> 8).
void CopyArgb32Rect(uint32_t* target, int32_t targetWidth, int32_t targetHeight, int32_t targetX, int32_t targetY,
                    const uint32_t* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceX,
                    int32_t sourceY, int32_t w, int32_t h, bool blend);

// Copies one byte of each source pixel of the rectangle into the plane (one
// byte per pixel, targetWidth bytes per row): channel 0 red, 1 green, 3
// alpha, any other blue. A negative w or h means the source width or
// height. Clipped as CopyArgb32Rect.
void CopyArgb32ChannelToBytes(int32_t channel, uint8_t* target, int32_t targetWidth, int32_t targetHeight,
                              int32_t targetX, int32_t targetY, const uint32_t* source, int32_t sourceWidth,
                              int32_t sourceHeight, int32_t sourceX, int32_t sourceY, int32_t w, int32_t h);

// The bounds of the visible pixels inside the rectangle (x, y, w, h; a
// negative w or h means the buffer's width or height), right and bottom
// exclusive; (0, 0, -1, -1) when there are none. Visible: alpha not 0, or
// with colourTest R + G + B of at least 3. Answers out.
VMRect& GetArgb32Bounds(VMRect& out, const uint32_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y,
                        int32_t w, int32_t h, bool colourTest);
