// The algebra of dragging parts of a path with the pointer, apart from the
// document window: an anchor (alone with Ctrl, along a straight side with
// the line tool's constraint), a direction handle with the other handle
// following the point's handle type, a segment moved bodily or bent, and
// the shape edits of the rectangle tools (sides kept parallel) and of the
// polygon and ellipse tools (rotated and scaled about the centre). Every
// result is computed from the points saved at the press and the total
// offset since, so that nothing accumulates; the snapping that decides the
// offset stays with the caller.
#pragma once

#include <stdint.h>

#include "paths/PathCP.h"
#include "raster/geometry/TQVector.h"

// The single-precision third the drags place handles at.
const double kPathDragThird = 0.33333298563957214;

// The dragged point's place in its path (live values).
struct PathDragContext {
    bool hasPrev = false;      // a neighbour before (wrapping on a closed path)
    bool hasNext = false;      // and after
    TQVector2Dbl prevAnchor;
    TQVector2Dbl nextAnchor;
    bool inStraight = false;   // the segment arriving at the point is straight
    bool outStraight = false;  // the segment leaving it is straight
    bool firstOfOpen = false;  // the first point of an open path
    bool lastOfOpen = false;   // its last point
};

// A move of the pointer during a part drag.
struct PathPartDrag {
    int32_t part = 0;          // kPathPart... 0 to 5
    double t = 0.0;            // along the segment for part 5
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool lineConstraint = false;  // the anchor slides along the constraint line
    TQVector2Dbl offset;          // the total offset since the press (snapped)
    TQVector2Dbl pressPoint;      // the canvas point of the press
    TQVector2Dbl pointer;         // the canvas point now
};

// The line the line tool's Ctrl moves an anchor along: through the next
// anchor and the previous one (both sides straight) or the anchor itself
// (only the outgoing side straight), or through the anchor and the
// previous one (only the incoming side straight). False when there is none
// or its points are closer than 1e-6.
bool GetPathAnchorLine(const TQVector2Dbl& anchor, const PathDragContext& c, TQLine2Dbl& line);
// The offset that puts the anchor at the foot of the pointer on the line.
TQVector2Dbl GetOffsetOnLine(const TQLine2Dbl& line, const TQVector2Dbl& pointer, const TQVector2Dbl& anchor);

// Applies the drag to the points saved at the press: saved[0] is the
// point of the part, saved[1] (part 5 only) the segment's end point. out
// receives full copies of them with the drag applied (out[1] for part 5).
// False, out left as copies of the saved points, when a curved segment
// cannot be bent at the picked position.
bool ApplyPathPartDrag(const PathCP* saved, const PathDragContext& c, const PathPartDrag& d, PathCP* out);

// The rectangle tools' shape edit of count saved points (a cyclic run of
// the path; one point is an open path's end, whose only neighbour is
// neighbour): each side between consecutive saved points moves parallel
// to itself by how far the pointer moved across it from the press (with
// Ctrl both sides of a corner by the larger of their two moves; a single
// side moves with the pointer, Ctrl or not); a lone end moves along its
// side by the change of the pointer's distance from the neighbour. press and pointer are
// whole-pixel canvas positions. out receives count moved copies.
void ApplyRectangleShapeEdit(const PathCP* saved, int32_t count, const TQVector2Dbl& neighbour,
                             const TQVector2Dbl& press, const TQVector2Dbl& pointer, bool ctrl, PathCP* out);

// The polygon and ellipse tools' shape edit: every saved point rotated
// (anchor picks, by the pointer's turn about the centre) and scaled (by
// the change of its distance; not for anchors and handles with Ctrl; a
// segment dragged across the centre mirrors the shape) about centre, from
// grab (the picked part's point at the press) to pointer. mark receives
// the grab point transformed. False, out unchanged copies, when grab lies
// on the centre.
bool ApplyCentroidShapeEdit(const PathCP* saved, int32_t count, const TQVector2Dbl& centre, const TQVector2Dbl& grab,
                            const TQVector2Dbl& pointer, int32_t part, bool ctrl, PathCP* out, TQVector2Dbl& mark);
