// The document view's arithmetic, free of windows: the mapping between
// window (client) and canvas coordinates at a zoom, the grid snap, the
// canvas line clipped to the view, the scroll-bar positions, the areas of
// the selection outline's redraw and of the brush outline, the eyedropper's
// colour.
//
// Zoom is in percent (10 .. 1600); the canvas origin is the window position
// of canvas pixel (0, 0). Integer divisions truncate toward zero, as the
// document's own conversions do, so points up to one canvas pixel left of
// or above the canvas map to 0 at zooms above 100 %. Intermediate products
// are 64-bit: canvas sizes up to 10240 at 1600 % stay exact.
//
// Rectangles passed to and returned from the area helpers are canvas or
// window pixels with right and bottom exclusive, unless a comment says
// inclusive.
#pragma once

#include <stdint.h>

#include "core/vm/VMIntSeq.h"
#include "raster/geometry/TQVector.h"
#include "raster/pixels/TQColor64.h"

// Window coordinate v to canvas at zoom z: v - origin at 100 %, else
// (v - origin) x 100 / z, rounded up (toward +infinity for positive
// offsets) when roundUp is set.
int32_t WindowToCanvasCoord(int32_t v, int32_t origin, int32_t zoom, bool roundUp);
// The sub-pixel form of a pointer event: (v - origin) x (100 / z) in double.
double WindowToCanvasSubPixel(double v, int32_t origin, int32_t zoom);
// Canvas coordinate v to window: z x v / 100 + origin.
int32_t CanvasToWindowCoord(int32_t v, int32_t origin, int32_t zoom);

// v moved toward zero onto a multiple of cell, after adding cell / 2 - 1
// away from zero: with a cell of 16, 0..8 snap to 0 and 9..24 to 16;
// -9 to -16. A cell of 1 or below leaves v as it is.
int32_t SnapToGridCoord(int32_t v, int32_t cell);
// A double truncated toward zero to an int32 (saturating; NaN gives 0).
int32_t TruncateToInt32(double v);

// The window points where the canvas line a x + b y + c = 0 crosses the
// view (0, 0)-(width, height) of a canvas at zoom z with the origin
// (originX, originY); false when |a| and |b| are both below 1e-6 or the
// line misses the view. The ends are rounded with an offset of 5e-7, so a
// value just below a whole number counts as that number.
bool ClipCanvasLineToView(VMPoint out[2], double a, double b, double c, int32_t zoom, int32_t originX,
                          int32_t originY, int32_t width, int32_t height);

// A 3-D line of a camera's view, its ends a and b in homogeneous clip
// coordinates (w the depth in front of the camera), as two window points:
// cut at the near and far depths, divided by depth, shifted by the view
// offset, cut at the canvas edges (-1..1 in both axes), mapped through the
// view mapping (canvas = centre + ndc x scale) and the zoom and truncated.
// False when nothing is left (both ends nearer than the near depth or both
// farther than the far one, or the line misses the canvas).
bool ProjectLineToWindow(VMPoint out[2], const TQVector4Dbl& a, const TQVector4Dbl& b, double nearDepth,
                         double farDepth, const TQVector2Dbl& viewOffset, const TQVector2Dbl& centre,
                         const TQVector2Dbl& scale, int32_t zoom, int32_t originX, int32_t originY);

// The scroll position after a scroll-bar code (SB_LINEUP 0 .. SB_BOTTOM 7;
// 8 and above leave the position), clamped so that position >= minimum
// and position + page <= maximum (maximum is the range's end, nMax + 1).
// track is the thumb's 32-bit track position for the codes 4 and 5.
int32_t ScrollPositionFor(int32_t code, int32_t position, int32_t track, int32_t page, int32_t minimum,
                          int32_t maximum);

// The canvas area the timer redraws for the animated selection outline:
// the selection bounds (inclusive) within the visible range (inclusive),
// one pixel more on the left and top and two on the right and bottom;
// below 100 % another 199 / zoom pixels on every side. Empty (0, 0, -1,
// -1) when the selection lies outside the visible range.
VMRect OutlineRedrawArea(const VMRect& selectionBounds, const VMRect& visibleRange, int32_t zoom);

// The window area of the brush outline of diameter d around (x, y): from
// (x - d / 2, y - d / 2) to (x + d / 2 + 1, y + d / 2 + 1), one further out
// on the left and top when d is even.
VMRect BrushCursorArea(int32_t x, int32_t y, int32_t diameter);
// The outline's diameter in window pixels for a brush size at a zoom.
int32_t BrushCursorDiameter(int32_t zoom, int32_t brushSize);

// The eyedropper: the colour over black of a composite pixel, opaque
// (0xFF000000 | RGB), each channel (c x A / 65280 + 127) >> 8; false for a
// nearly transparent pixel (alpha below 512), which picks nothing.
bool PickOpaqueColor(const TQColor64& pixel, uint32_t& argb);
