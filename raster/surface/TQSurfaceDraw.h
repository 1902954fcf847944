// The pixel code of the off-screen surfaces: everything the surfaces
// (TQWin32DIB.h) draw, written directly into their pixel arrays, kept apart
// from the device context so that it runs on any buffer of the surface
// layout.
//
// A surface's pixel array holds width x height pixels of 16 or 32 bits,
// rows top to bottom without gaps; pixel (x, y) is element y x width + x.
// Nothing is ever written outside it: every operation clips to it.
//
// Colours are ARGB32 words 0xAARRGGBB. On the 32-bit layout a pixel is that
// word; on the 16-bit layout a pixel has bit 15 set, red in bits 10-14,
// green in bits 5-9 and blue in bits 0-4 (BI_RGB 5-5-5).
//
// Effects on one pixel:
//  - set colour: 32 bits store the whole word, alpha included; 16 bits
//    store the packed colour (alpha ignored);
//  - add offsets (red, green, blue; only the low byte of each counts):
//    32 bits add them to the colour bytes modulo 256, alpha unchanged;
//    16 bits add the offset's top five bits to the 5-bit channel modulo 32,
//    bit 15 unchanged (the same change scaled to five bits, so the -128
//    of the overlays shows and a second application restores the pixel);
//  - invert: 32 bits XOR 0x00FFFFFF, 16 bits XOR 0x7FFF.
//
// Clip rectangles are VMRect values read with right and bottom exclusive;
// null means none. Coordinates far outside the surface are handled in
// 64-bit arithmetic: they are clipped, never reported.
#pragma once

#include <stdint.h>

#include "core/vm/VMIntSeq.h"

class TQBitmap;

// A pixel array of the surface layout; bits null or a size below 1 is the
// array of a surface that is not created: every operation does nothing.
struct TQSurfacePixels {
    void* bits;
    int32_t width;
    int32_t height;
    int32_t bitCount;  // 16 or 32

    bool IsEmpty() const { return !bits || width < 1 || height < 1; }
};

// What an operation does to each pixel it touches.
struct TQPixelEffect {
    enum Kind { kSetColour, kAddOffsets, kInvert };

    int32_t kind;
    uint32_t colour;            // kSetColour
    int32_t red, green, blue;   // kAddOffsets

    static TQPixelEffect SetColour(uint32_t argb) { return TQPixelEffect{kSetColour, argb, 0, 0, 0}; }
    static TQPixelEffect AddOffsets(int32_t dr, int32_t dg, int32_t db)
    {
        return TQPixelEffect{kAddOffsets, 0, dr, dg, db};
    }
    static TQPixelEffect Invert() { return TQPixelEffect{kInvert, 0, 0, 0, 0}; }
};

// Polygons of more points are not filled.
const int32_t kTQSurfaceMaxPolygonPoints = 12;

// --- Pixel formats -------------------------------------------------------

// 0x8000 | (R >> 3) << 10 | (G >> 3) << 5 | (B >> 3).
uint16_t PackRgb555(uint32_t argb);
// A 16-bit pixel as ARGB32: each channel (c5 << 3) | k with k = 7 when any
// of the 15 colour bits is set, else 0; alpha 0xFF.
uint32_t Rgb555ToArgb32(uint16_t pixel);
// A straight 32-bit pixel premultiplied into a 16-bit pixel: each 5-bit
// channel (A x C) >> 11, written opaque.
uint16_t PremultipliedRgb555(uint32_t argb);

// --- Areas and outlines (TQSurfaceRects.cpp) --------------------------------

// The rectangle (x, y, width, height) clipped to the surface.
void SurfaceApplyRect(const TQSurfacePixels& s, int32_t x, int32_t y, int32_t width, int32_t height,
                      const TQPixelEffect& effect);
// The outline of the rectangle between the inclusive corners (x1, y1) and
// (x2, y2), in any order. sides: left, top, right, bottom. Every outline
// pixel belongs to exactly one side (top-left corner to the top, top-right
// to the right, bottom-right to the bottom, bottom-left to the left); a
// side clipped away is not drawn and its corners pass to its neighbours.
void SurfaceApplyFrameRect(const TQSurfacePixels& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           const TQPixelEffect sides[4]);

// --- Segments and lines (TQSurfaceLines.cpp) --------------------------------

// The Bresenham segment, walked from the upper point. bothEnds: all major +
// 1 pixels; otherwise major pixels, leaving out the second point given.
// With a clip rectangle only its pixels are drawn.
void SurfaceApplyLine(const TQSurfacePixels& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      const TQPixelEffect& effect, bool bothEnds, const VMRect* clip);
// A segment between fixed-point points with fractionBits (modulo 32)
// below the pixel: the exact slope, whole-pixel steps, drawn inside the
// pixel bounds of the two points (and the clip rectangle).
void SurfaceApplyLineFixed(const TQSurfacePixels& s, int32_t fractionBits, int32_t x1, int32_t y1, int32_t x2,
                           int32_t y2, const TQPixelEffect& effect, const VMRect* clip);
// The rhombus in the width x height box centred on (centreX, centreY),
// vertices top, right, bottom, left; bothEnds as SurfaceApplyLine for its
// four segments.
void SurfaceApplyDiamond(const TQSurfacePixels& s, int32_t centreX, int32_t centreY, int32_t width, int32_t height,
                         const TQPixelEffect& effect, bool bothEnds);
// A segment coloured from a repeating pattern of patternLength colours
// starting at phase (pixels along the segment). Answers phase + the
// segment's length (0.0 for an empty array), so that the next segment of a
// polyline continues the pattern.
double SurfaceDrawPatternLine(const TQSurfacePixels& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                              int32_t patternLength, const uint32_t* pattern, double phase);
// The whole straight line through two points (fixed point with
// fractionBits below the pixel; 0 for pixels), across the surface and the
// clip rectangle, beyond both points. Nothing for equal points.
void SurfaceApplyFullLine(const TQSurfacePixels& s, int32_t fractionBits, int32_t x1, int32_t y1, int32_t x2,
                          int32_t y2, const TQPixelEffect& effect, const VMRect* clip);
// The same walk for the integer line inside a width x height box, without
// drawing: the first and last pixel inside in walking order (from the upper
// end). False, with first = (x1, y1) and last = (x2, y2), when nothing of
// the line is inside or the points are equal.
bool ClipFullLineToBox(int32_t width, int32_t height, VMPoint* first, VMPoint* last, int32_t x1, int32_t y1,
                       int32_t x2, int32_t y2, const VMRect* clip);

// --- Shapes (TQSurfaceShapes.cpp) -------------------------------------------

// Clips a polygon of at most kTQSurfaceMaxPolygonPoints points to the
// closed rectangle 0 <= x <= width, 0 <= y <= height (Sutherland-Hodgman,
// integer crossings). out must hold 16 x count points; answers how many it
// received (0 for a count outside 1..12).
int32_t ClipPolygonToRect(int32_t width, int32_t height, int32_t count, const VMPoint* points, VMPoint* out);
// The polygon clipped to the surface and filled as a fan of triangles from
// its first point (exact for convex polygons); the bottom row and the
// right end of each span are not filled.
void SurfaceFillPolygon(const TQSurfacePixels& s, int32_t count, const VMPoint* points, const TQPixelEffect& effect);
// The midpoint circle of the diameter; an even diameter is centred on the
// pixel corner up and left of (centreX, centreY). Every outline pixel once.
void SurfaceApplyCircle(const TQSurfacePixels& s, int32_t centreX, int32_t centreY, int32_t diameter,
                        const TQPixelEffect& effect, const VMRect* clip);
// The ellipse outline of MakeEllipsePoints, each point once.
void SurfaceApplyEllipse(const TQSurfacePixels& s, int32_t centreX, int32_t centreY, int32_t width, int32_t height,
                         const TQPixelEffect& effect);

// --- Bitmaps (TQSurfacePixels.cpp) ------------------------------------------

// Draws a bitmap's image with its top-left corner at (x, y), clipped: on 32
// bits through TQBitmap::BlitToArgb32 (opaque over black); on 16 bits only
// 32-bit bitmaps, alpha 0 skipped and any other alpha premultiplied.
void SurfaceDrawBitmap(const TQSurfacePixels& s, TQBitmap* bitmap, int32_t x, int32_t y);
// Fills a 32-bit bitmap of the array's size with the 16-bit pixels
// converted by Rgb555ToArgb32; nothing unless the sizes match.
void CopyRgb555ToBitmap(const TQSurfacePixels& s, TQBitmap* target);
