// The preview navigator's picture without a window: where the canvas lies
// in the window (the fit), drawing a canvas rectangle of the document's
// composite into the 32-bit frame buffer over a checkerboard, and the
// canvas point under a window point. Portable, so that it is tested
// natively too; the window is PreviewWindow.h.
//
// Rectangles are right and bottom exclusive. The checkerboard has squares
// of 8 x 8 client pixels aligned to the client origin, white where the
// square's column and row parities are equal and 0xFFC0C0C0 where they
// differ; outside the image rectangle the window is 0xFFC0C0C0 too.
#pragma once

#include <stdint.h>

#include "core/vm/VMIntSeq.h"
#include "raster/pixels/TQColor64.h"

const uint32_t kPreviewBackground = 0xFFC0C0C0u;
const uint32_t kPreviewCheckerLight = 0xFFFFFFFFu;

// The image rectangle of a canvas of w x h shown in a client area of
// cw x ch: the whole canvas scaled to fit, aspect kept, centred; at least
// 1 x 1. The empty rectangle (0, 0, -1, -1) for a canvas without pixels.
VMRect FitPreviewImage(int32_t clientWidth, int32_t clientHeight, int32_t canvasWidth, int32_t canvasHeight);

// The checkerboard colour at a client pixel.
uint32_t PreviewCheckerColor(int32_t x, int32_t y);

// Draws the canvas rectangle of the composite (w x h pixels, rows of w)
// into the frame (rows of stride pixels, frameWidth x frameHeight) inside
// the image rectangle, nearest-neighbour, each pixel over the checkerboard
// and opaque. covered receives the client rectangle drawn. False (nothing
// drawn) when the rectangle misses the canvas, or without pixels or image.
bool RenderPreviewArea(uint32_t* frame, int32_t stride, int32_t frameWidth, int32_t frameHeight, const VMRect& image,
                       const TQColor64* composite, int32_t canvasWidth, int32_t canvasHeight,
                       const VMRect& canvasRect, VMRect* covered);

// The canvas point under a client point (integer division, not clipped to
// the canvas); false without an image.
bool PreviewPointToCanvas(const VMRect& image, int32_t canvasWidth, int32_t canvasHeight, int32_t x, int32_t y,
                          VMPoint* canvasPoint);
