// The pixel walk of the document view: renders a client rectangle of the
// frame buffer from the canvas's composite buffer at a zoom, with the
// transparency checkerboard, the grid and the animated selection outline.
// Plain buffers only, so that it is tested and benchmarked natively.
//
// Sampling: the walk steps in units of 1/100 view pixel (a view pixel is
// 100 units wide, a canvas pixel Z units). At 100 % and above a view pixel
// lies inside one canvas pixel and takes it. Below 100 % it takes the
// average of the canvas pixels it covers, each weighted by the area it
// covers (weight wy * 1024 * wx / 10000, out of 1024); the colour is
// weighted by alpha as well, so a pixel partly covered by transparent ones
// keeps its colour and only its alpha drops (half white, half transparent
// gives white at alpha 127, not grey). It is display only.
//
// Output pixel = the checkerboard (8 x 8 canvas pixels, 4 x 4 at 10 %) put
// behind the sample, the grid colour over it on grid lines, each byte
// (c * A / 65280 + 127) >> 8, alpha 0xFF. A grid line is one view pixel
// wide at the first view pixel of canvas row or column k * spacing
// (k >= 1).
//
// Without full redraw only selected pixels and grid pixels are written (so
// the outline drawn around them survives a stroke's partial redraw); while
// no outline is drawn every pixel counts as selected.
#pragma once

#include <stdint.h>

#include "core/vm/VMIntSeq.h"
#include "raster/pixels/TQColor64.h"

// Frame-buffer colours of the view.
const uint32_t kViewMarginColor = 0xFFC0C0C0u;
const uint32_t kCheckerLight = 0xFFFFFFFFu;
const uint32_t kCheckerDark = 0xFFC0C0C0u;
// The selection outline's eight colours, by (coordinate - phase + offset) & 7.
extern const uint32_t kOutlineColors[8];

struct ViewRenderJob {
    const TQColor64* composite;  // canvasWidth x canvasHeight
    int32_t canvasWidth;
    int32_t canvasHeight;
    uint32_t* frame;             // top-down 32-bit pixels, frameStride per row
    int32_t frameStride;
    int32_t frameHeight;
    int32_t zoom;                // percent
    int32_t originX;             // view position of canvas pixel (0, 0)
    int32_t originY;
    int32_t canvasRight;         // view column just after the canvas (originX + W x Z / 100)
    int32_t canvasBottom;        // view row just below it
    // The client rectangle to walk (right/bottom exclusive), inside the
    // frame buffer and the canvas's view area.
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    bool writePixels;
    bool fullRedraw;
    // The selection (plane 0) and its inclusive bounds; null: none.
    const uint8_t* selection;
    VMRect selectionBounds;
    bool drawOutline;            // the outline is drawn (a selection is shown)
    int32_t outlinePhase;        // 0..7
    uint8_t* aboveRow;           // right - left bytes of scratch (drawOutline only; at most 16 x canvasWidth)
    bool gridOn;
    int32_t gridWidth;
    int32_t gridHeight;
    uint32_t gridColor;          // 0xAARRGGBB

    ViewRenderJob();
};

// Renders the job's rectangle. Nothing for an empty rectangle, a zoom below
// 1 or missing buffers.
void RenderViewPixels(const ViewRenderJob& job);

// The frame-buffer word of a sample after the checkerboard colour was put
// behind it (and the grid colour over it on a grid line).
uint32_t ViewPixelWord(TQColor64 sample, uint32_t checker, bool gridLine, const TQColor64& grid);
