// Moving control points with the free transform, apart from the document
// window: a point of the transform's source rectangle goes either through
// the exact mapping of a move, mirror or quarter turn (a matrix on row
// vectors) or through the quadrilateral of the four corners, the way the
// warped pixels go. A control point takes its anchor and both handles
// through the mapping, a gradient line its two ends; everything else of
// the point stays. Results are clamped to the coordinates a stored path
// may hold, so a degenerate frame cannot make a path unreadable.
#pragma once

#include <stdint.h>

#include "core/vm/VMIntSeq.h"
#include "paths/PathCP.h"
#include "raster/geometry/TQMatrix.h"
#include "raster/geometry/TQVector.h"

struct PathPointMapping {
    // Exact: the matrix maps (x, y, 0, 1) as a row vector.
    bool exact = false;
    TQMatrix4Dbl matrix;
    // Otherwise the source rectangle (right and bottom exclusive) onto the
    // corners, clockwise from the one of its top-left pixel.
    VMRect source;
    TQVector2Dbl corners[4];

    // The point mapped; a point the quadrilateral cannot map (parallel
    // lines, an empty source) comes back unchanged.
    TQVector2Dbl Map(const TQVector2Dbl& point) const;
    TQVector2 Map(const TQVector2& point) const;
};

// The quadrilateral mapping: with f and g the point's place across the
// source's inclusive pixel extent (0 where it has a single pixel), the
// crossing of the line between the points at f on the top and bottom edges
// with the line between the points at g on the left and right edges. A
// source one pixel wide or high makes one of those lines a single point:
// the result is then at g (or f) along the other line, so a column of
// points still scales. The point unchanged when the source is empty or the
// lines are parallel.
TQVector2Dbl MapPointToQuad(const VMRect& source, const TQVector2Dbl corners[4], const TQVector2Dbl& point);

// to takes from's anchor and handles mapped; its other fields stay.
void MapPathCPGeometry(const PathCP& from, const PathPointMapping& mapping, PathCP& to);

// The factor the brushes of transformed points are scaled by: the
// perimeter of the corners now over the perimeter as set up; 1 for a
// degenerate frame or a factor below 1e-6.
double TransformBrushFactor(const TQVector2Dbl setUp[4], const TQVector2Dbl now[4]);

// A shape gradient's distance terms for a path scaled by factor (the
// offset is a distance, the scale its inverse).
void ScaleShapeGradientTerms(float& offset, float& scale, double factor);
