// Drag geometry of the shape tools: the two drag points of a line,
// rectangle, circle, ellipse or regular polygon turned into the shape (the
// snapped line end, the rectangle or square, centre and size, centre,
// radius and rotation) with the rectangle the caller redraws.
//
// The first point (x0, y0) is where the drag began, the second (x1, y1)
// the pointer. Rectangles of lines and rectangles are inclusive; those of
// circles, ellipses and polygons are exclusive and cover the outline the
// generators of TQClip.h produce. Angles are radians clockwise on screen
// from straight up, negative left of the centre. The integer forms serve
// the raster shape tools, the double forms the path tools.
#pragma once

#include <stdint.h>

#include "core/vm/VMClassArray.h"
#include "core/vm/VMIntSeq.h"
#include "raster/geometry/TQVector.h"

// With snap, moves end so that the line from start lies at a multiple of 15
// degrees, the longer extent kept and the shorter one converted toward
// zero; result (when given) spans start and the end.
void SnapLineEnd(VMRect* result, const VMPoint& start, VMPoint& end, bool snap);
// The same for float points (no snap while both extents are at most
// 0.0001); result as GetVector2Bounds of the two points.
void SnapLineEndVector2(VMRect* result, const TQVector2& start, TQVector2& end, bool snap);

// The rectangle spanned by the two points; with square, the square of side
// max(|dx|, |dy|) from the first point toward the second.
void GetDragRect(VMRect& result, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool square);

// The circle in the drag box: diameter the larger extent, centred on the
// longer axis and half the diameter from the first point on the other.
void GetDragCircle(int32_t& centerX, int32_t& centerY, int32_t& diameter, VMRect* result, int32_t x0, int32_t y0,
                   int32_t x1, int32_t y1);
void GetDragCircleDbl(TQVector2Dbl& center, double& diameter, const TQVector2Dbl& first, const TQVector2Dbl& second);
// The circle around the first point, diameter 2 max(|dx|, |dy|).
void GetDragCircleFromCenter(int32_t& centerX, int32_t& centerY, int32_t& diameter, VMRect* result, int32_t x0,
                             int32_t y0, int32_t x1, int32_t y1);
void GetDragCircleFromCenterDbl(TQVector2Dbl& center, double& diameter, const TQVector2Dbl& first,
                                const TQVector2Dbl& second);
// Its outline (MakeCirclePoints, no clip) and centre.
void MakeCirclePointsFromCenter(VMClassArray<VMPoint>& points, VMRect* result, VMPoint* center, int32_t x0,
                                int32_t y0, int32_t x1, int32_t y1);

// The ellipse filling the drag box: width |dx| + 1, height |dy| + 1.
void GetDragEllipse(int32_t& centerX, int32_t& centerY, int32_t& width, int32_t& height, VMRect* result, int32_t x0,
                    int32_t y0, int32_t x1, int32_t y1);
// The ellipse around the first point: width 2 |dx|, height 2 |dy|.
void GetDragEllipseFromCenter(int32_t& centerX, int32_t& centerY, int32_t& width, int32_t& height, VMRect* result,
                              int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// Its outline (MakeEllipsePoints, no clip) and centre.
void MakeEllipsePointsFromCenter(VMClassArray<VMPoint>& points, VMRect* result, VMPoint* center, int32_t x0,
                                 int32_t y0, int32_t x1, int32_t y1);

// The n-gon fitted to the drag box: radius half the longer extent, the
// rotation growing from upright (square box) toward half a turn as the box
// flattens. snap rounds the rotation down to a multiple of pi / n.
void GetPolygonInBox(int32_t& centerX, int32_t& centerY, double& radius, double& angle, int32_t x0, int32_t y0,
                     int32_t x1, int32_t y1, int32_t n, bool snap);
void GetPolygonInBoxDbl(TQVector2Dbl& center, double& radius, double& angle, const TQVector2Dbl& first,
                        const TQVector2Dbl& second, int32_t n, bool snap);
// The n-gon around the first point with a corner at the pointer.
void GetPolygonFromCenterDbl(TQVector2Dbl& center, double& radius, double& angle, const TQVector2Dbl& first,
                             const TQVector2Dbl& second, int32_t n, bool snap);
// Vertices (MakeRegularPolygonPoints) of the polygon around the first point
// or in the drag box; result the vertices' exclusive bounds, or (cx, cy,
// cx, cy) when there are none.
void MakePolygonPointsFromCenter(VMClassArray<VMPoint>& points, VMRect* result, VMPoint* center, int32_t x0,
                                 int32_t y0, int32_t x1, int32_t y1, int32_t n, bool snap);
void MakePolygonPointsInBox(VMClassArray<VMPoint>& points, VMRect* result, VMPoint* center, int32_t x0, int32_t y0,
                            int32_t x1, int32_t y1, int32_t n, bool snap);
