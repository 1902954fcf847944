// Geometry of the shape tools (line, rectangle, regular polygon, ellipse
// and circle, outlined and filled): the shape from the drag's two points,
// the stroke points of its outline for a tip of odd or even diameter, the
// pixel points whose row spans the region fill paints, and the outline of
// the filled shapes moved outward by an offset.
//
// Circles, ellipses and polygons are made in tenths of a pixel from the
// drag's points times 10 (TQDragGeometry.h), with their exclusive bounds
// and centre in tenths; the mappings below turn tenths into canvas pixels.
// Rectangles of the rectangle tools are inclusive.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"
#include "core/vm/VMClassArray.h"
#include "core/vm/VMIntSeq.h"
#include "raster/geometry/TQVector.h"

// The rectangle of the rectangle tools (inclusive). Centre mode: the start
// is the centre and the half sizes the distances to the end (both the
// larger with square); otherwise the two points are opposite corners (a
// square of the larger side toward the end with square).
VMRect GetShapeRectangle(const VMPoint& start, const VMPoint& end, bool centre, bool square);

// The closed outline of a rectangle, top left clockwise back to it: through
// the pixel centres for an odd tip diameter, along the pixel corners one
// pixel further right and down for an even one.
void GetRectangleOutline(const VMRect& rect, bool oddTip, TQVector2Dbl out[5]);

// The outline of an ellipse, circle or regular polygon in tenths.
struct ShapeOutline {
    VMClassArray<VMPoint> points;  // in order around the shape
    VMRect bounds;                 // exclusive, tenths
    VMPoint centre;                // tenths
    // Parities of the bounds: (left - right - 1) AND 1, likewise vertically.
    int32_t px;
    int32_t py;

    ShapeOutline() : px(0), py(0) {}
};

// Ellipse (circle with circle set) between the drag points (canvas pixels):
// centred on the start in centre mode, else filling the drag box. False
// for fewer than 2 points.
bool MakeEllipseOutline(ShapeOutline& out, const VMPoint& start, const VMPoint& end, bool circle, bool centre);
// The regular polygon of n corners around the start (centre mode) or in
// the drag box; snap rounds its rotation. False for fewer than 2 vertices.
bool MakePolygonOutline(ShapeOutline& out, const VMPoint& start, const VMPoint& end, int32_t corners, bool centre,
                        bool snap);

// A point of an ellipse outline (tenths) as a stroke point of the outline
// tool: odd tip x = (X + (X < cx ? px : 0)) / 10 + 0.5; even tip
// (X + px) / 10 left of the centre, else X / 10 + 1; y alike.
TQVector2Dbl EllipseStrokePoint(const ShapeOutline& shape, const VMPoint& point, bool oddTip);
// The same for the antialiased edge of the filled ellipse (the even rule
// the other way round: (X + px) / 10 + 1 left of the centre, else X / 10).
TQVector2Dbl EllipseEdgePoint(const ShapeOutline& shape, const VMPoint& point, bool oddTip);
// The filled ellipse's pixel points (repeats dropped); false when the list
// cannot grow.
bool GetEllipseFillPoints(const ShapeOutline& shape, bool antialias, VMClassArray<VMPoint>& out);
// The filled polygon's pixel points: its closed edges rasterised in tenths,
// mapped to pixels (repeats dropped).
bool GetPolygonFillPoints(const ShapeOutline& shape, bool antialias, VMClassArray<VMPoint>& out);

// The brush outline of a filled ellipse moved outward by offset pixels
// along the ellipse normal, then + 0.5: the stroke's points in order (the
// stroke starts at the last one).
bool GetEllipseOffsetOutline(const ShapeOutline& shape, double offset, TQArray<TQVector2Dbl>& out);
// The brush outline of a filled polygon: each vertex moved away from the
// centre by offset pixels, then + 0.5.
bool GetPolygonOffsetOutline(const ShapeOutline& shape, double offset, TQArray<TQVector2Dbl>& out);

// The canvas area (exclusive, clamped to the canvas) that a filled ellipse
// or polygon covers: its bounds in tenths to whole pixels.
VMRect GetShapeFillArea(const ShapeOutline& shape, int32_t width, int32_t height);

// Whether ceil(size) is odd.
bool IsOddTipSize(double size);
