// The marks of the path overlays: anchors, direction handles and flattened
// segments drawn straight into the frame buffer by adding a constant to
// the red, green and blue of every touched pixel (alpha unchanged), and
// removed by adding the inverse. Nothing is saved: because every primitive
// touches each of its pixels once and additions commute, drawing the same
// marks with the inverse addend puts back every byte, also where marks
// overlap (an anchor box over the first pixels of its segment, two handles
// on one pixel). The document window keeps which overlay is drawn and what
// it showed (DocumentWindowPathOverlays.cpp); these functions only draw.
//
// Window position of a canvas point (x, y): x x zoom / 100 + originX (at
// zoom 100 originX + x), truncated toward zero; a path's screen polyline is
// already at the display zoom, relative to the canvas origin.
//
// The primitives (TQSurfaceDraw.h): boxes of 13 x 13 around an anchor
// (filled when selected, else the outline), circles of diameter 13 on
// handles and gradient ends, a 14 x 14 diamond on a gradient start, lines
// without their end pixel (the crosses with both ends).
//
// Plain surface pixels only, built and tested natively.
#pragma once

#include <stdint.h>

#include "core/vm/VMIntSeq.h"
#include "raster/geometry/TQVector.h"
#include "raster/surface/TQSurfaceDraw.h"

class PathObject;

// The addend that shows the marks (-191, which is +65 modulo 256), and the
// one that removes them on a frame buffer of the bit count: +191 on 32
// bits; on 16 bits, whose 5-bit channels take the addend's top five bits,
// +192, so that the removal is exact there too.
int32_t PathOverlayAddend(bool show, int32_t bitCount);

// Where one overlay draws and what it touched.
struct PathOverlayCanvas {
    TQSurfacePixels surface;   // the frame buffer (empty: nothing is drawn, the marks still counted)
    int32_t zoom;              // display zoom in percent
    int32_t originX;           // window position of the canvas origin
    int32_t originY;
    int32_t addend;            // added to R, G and B
    VMRect dirty;              // window pixels touched, inclusive; empty 0, 0, -1, -1

    PathOverlayCanvas() : surface{nullptr, 0, 0, 32}, zoom(100), originX(0), originY(0), addend(0) {}
    // The window pixel of a canvas point.
    VMPoint Map(double x, double y) const;
};

// What the control-point overlay shows selected, and its cross.
struct PathEditMarks {
    bool selectionOnPath;    // the selection names the path's layer and sub-layer
    int32_t point;           // the selection's control point
    int32_t part;            // its part code
    int32_t dragMode;        // 25..28: a shape edit runs, its mark point is crossed
    TQVector2Dbl markPoint;  // canvas coordinates

    PathEditMarks() : selectionOnPath(false), point(-1), part(-1), dragMode(-1) {}
};

// The control-point overlay of the path being edited: per point the shown
// handles (line to the anchor and circle), the anchor box, the segment;
// then the mark point's cross.
void DrawPathEditMarks(PathOverlayCanvas& canvas, const PathObject& path, const PathEditMarks& marks);
// The fill overlay: every anchor's box outline and the segments; for a
// gradient fill its line, a diamond on the start and a circle on the end.
void DrawPathFillMarks(PathOverlayCanvas& canvas, const PathObject& path);
// The selection overlay of one path: every anchor's box (filled when its
// overlaySelected is set, which showing first copies from selected) and
// the canvas polyline of every segment.
void DrawPathSelectionMarks(PathOverlayCanvas& canvas, PathObject& path, bool showing);
// The outline overlay of one path: the canvas polylines only.
void DrawPathOutlineMarks(PathOverlayCanvas& canvas, const PathObject& path);
