// Clipping and scan conversion: rectangle unions, Liang-Barsky clipping of
// segments to a rectangle and to the renderer's view volume, the cell walk
// along a segment over a unit grid, and the outline generators of the
// shape tools (Bresenham lines, midpoint circles and ellipses, regular
// polygons) with bounds and nearest-point lookups on point lists.
//
// Outline generators empty their array first and fill it in order around
// the shape; an optional clip VMRect then removes the points outside
// left <= x < right, top <= y < bottom (right and bottom exclusive). A
// point array that cannot grow leaves fewer points; nothing is reported.
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"
#include "core/containers/TQArray.h"
#include "core/vm/VMClassArray.h"
#include "core/vm/VMIntSeq.h"
#include "raster/geometry/TQVector.h"

// Inclusive bounds; empty when left > right or top > bottom.
struct TQRectDbl {
    double left, top, right, bottom;

    TQRectDbl() : left(0.0), top(0.0), right(-1.0), bottom(-1.0) {}
    TQRectDbl(double l, double t, double r, double b) : left(l), top(t), right(r), bottom(b) {}

    bool IsEmpty() const { return left > right || top > bottom; }
    // Grows to contain other (an empty other changes nothing): other's two
    // corners are added as points, the first making an empty rectangle
    // that point.
    TQRectDbl& Union(const TQRectDbl& other);
    // Liang-Barsky: moves start and end onto the part of the segment inside
    // the rectangle; false (points unchanged) when no part lies inside.
    bool ClipSegment(TQVector2Dbl& start, TQVector2Dbl& end) const;
};

// Clips a clip-space segment to -1 <= x <= 1, -1 <= y <= 1, 0 <= z <= 1,
// interpolating all four components of a moved end; false when nothing is
// left.
bool ClipSegmentToViewVolume(TQVector4Dbl& start, TQVector4Dbl& end);

// The walk along a segment from an origin to an end over unit cells.
struct TQGridWalk {
    int32_t cellX, cellY;        // cell of the current point
    double currentX, currentY;
    double directionX, directionY;  // end - origin
    double originX, originY;
    double endX, endY;
    // Parameters of the next cell-boundary crossings; kNotComputed until
    // computed, and when there is none.
    double crossingX, crossingY;
    double t;                    // parameter of the current point
    int32_t stepX, stepY;        // signs of the direction
    uint8_t active;              // cleared when the walk has ended

    static constexpr double kNotComputed = 1.7976931348623157e308;  // the largest double

    // The current point at the origin, its cell floor(origin + 5e-7) per
    // axis, both crossings not computed, active.
    void Start(double fromX, double fromY, double toX, double toY);
};

// Advances the walk to the next cell (to the end when no boundary is left);
// ends the walk once the current point is within 1e-6 of the end.
void StepGridWalk(TQGridWalk& walk);

// result = the union of current and (left, top, right, bottom); a given
// rectangle with right < left or bottom < top adds nothing, and an axis on
// which current is empty takes the given edges. result may be current.
void ExtendRect(RECT& result, const RECT& current, int32_t left, int32_t top, int32_t right, int32_t bottom);

// Bounds of the points, right and bottom exclusive (greatest + 1) unless
// inclusive is set; 0, 0, -1, -1 for none.
void GetPointBounds(VMRect& result, int32_t count, const VMPoint* points, bool inclusive);

// Index of the point nearest to point (squared integer distances, the
// first of equal ones wins); -1 for none.
int32_t FindNearestPoint(const VMPoint& point, int32_t count, const VMPoint* points);

// Appends the Bresenham points from (x0, y0) to (x1, y1), both ends
// included; (x0, y0) is not repeated when the array already ends with it,
// so joined segments form one chain. clear empties the array first.
void AppendLinePoints(VMClassArray<VMPoint>& points, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool clear);

// Midpoint circle of the given diameter around the centre, from (0, +r)
// through (+r, 0), (0, -r), (-r, 0) back toward the start. An odd diameter
// 2r + 1 spans centre - r .. centre + r; an even one 2r + 2 spans
// centre - r - 1 .. centre + r (symmetric about the pixel corner).
void MakeCirclePoints(VMClassArray<VMPoint>& points, int32_t centerX, int32_t centerY, int32_t diameter,
                      const VMRect* clip);

// Midpoint ellipse with rx = width >> 1 and ry = height >> 1, ordered as
// the circle. An odd width 2rx + 1 spans centre - rx .. centre + rx; an
// even width 2rx spans centre - rx - 1 .. centre + rx, that is width + 2
// columns (the drag rectangles of the ellipse tools are made to match);
// likewise vertically. Above a size of 1624 the same steps run in doubles.
void MakeEllipsePoints(VMClassArray<VMPoint>& points, int32_t centerX, int32_t centerY, int32_t width, int32_t height,
                       const VMRect* clip);

// The n vertices of a regular polygon (n >= 3, radius >= 1, else none),
// vertex i at the angle i x 2 pi / n + the start angle, clockwise from
// straight up, offsets rounded half away from zero. 2 pi is taken in single
// precision (6.283185005187988); the start angle is reduced to
// [-step / 2, step / 2].
void MakeRegularPolygonPoints(VMClassArray<VMPoint>& points, int32_t centerX, int32_t centerY, int32_t n,
                              double radius, double angle);
// The same without rounding, with 2 pi in double precision.
void MakeRegularPolygonPointsDbl(TQArray<TQVector2Dbl>& points, const TQVector2Dbl& center, int32_t n, double radius,
                                 double angle);
