// The rules of editing existing paths with the pointer, apart from the
// document window: the points of two open paths joined at their ends, the
// parts of a path under the pointer (for the press of the point-editing
// tools), the gradient-line handle under it, which hit of the selection
// tools lies on selected points, and the points a shape edit of the
// rectangle, polygon and ellipse tools moves together.
//
// Everything here works on plain points and reports a failed allocation as
// a result (2), never by leaving points out.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"
#include "paths/PathCP.h"
#include "paths/PathSelection.h"
#include "raster/geometry/TQVector.h"

class PathObject;

// ---------------------------------------------------------------------------
// Joining

// Joins open path a at its end point endA (0 or its last index) to open
// path b at its end endB: out receives a + b - 1 points in which b keeps
// its order and every point, its joint point included (made sharp, with
// the handle and taper of a's dropped end on the side toward a), and a's
// other points continue through the joint (reversed where the ends ask
// for it, each reversed point taking the segment of its former
// predecessor with the profile run the other way). bAtStart tells whether
// b's joint was its first point (b then follows a). 0; -1 when either path
// has fewer than two points or is closed, or an index is not an end; 2
// when out cannot grow (out then empty).
int32_t JoinPathPoints(const TQArray<PathCPData>& a, int32_t endA, const TQArray<PathCPData>& b, int32_t endB,
                       TQArray<PathCPData>& out, bool& bAtStart);

// ---------------------------------------------------------------------------
// The press on the current path

// A part of the current path under the pointer.
struct PathPickCandidate {
    int32_t point;
    int32_t part;  // kPathPart... 0 to 5
    double t;      // along the segment (part 5), else 0
};

// The parts of the path within reach of canvas point p, k canvas units to
// the window pixel (reach 6k): for every point in order its anchor, its
// handle points where the segment on that side exists and is curved, its
// outgoing segment (within half the brush size at the profile's pressure
// + 3k + 1, or 1 without a brush), then the two handle lines. The path's
// geometry must be flattened. The number found, or -1 when out cannot
// grow.
int32_t CollectPathPickCandidates(const PathObject& path, const TQVector2Dbl& p, double k,
                                  TQArray<PathPickCandidate>& out);

// The points a shape edit of a creation tool's drag state moves together,
// from first to last cyclically (count of them in saved): the rectangle
// tools (23, 24) move a segment's two ends, or an anchor with its two
// neighbours (an open path's end alone; on a closed path of two points the
// other point and the anchor), and start nothing from a handle; the
// polygon and ellipse tools (25 to 28) move every point. False when no
// shape edit starts (another state, a handle, a path of fewer than two
// points).
bool GetPathShapeEditRange(int32_t dragState, int32_t part, int32_t point, int32_t pointCount, bool closed,
                           int32_t& first, int32_t& last, int32_t& saved);

// ---------------------------------------------------------------------------
// Gradient lines and the selection tools

// A path object's gradient line as a drag saves it: start, end and the
// two shape-gradient terms.
struct GradationCP {
    TQVector2 start;
    TQVector2 end;
    float shapeOffset;
    float shapeScale;
    GradationCP() : shapeOffset(0.0f), shapeScale(0.0f) {}
};

// The gradient-line handle under p within radius: 0 the start, 1 the end
// (each within the radius), 2 the whole line (near it when neither end
// is). Of several, the one examined last in the order previous + 1,
// previous + 2, previous + 3 (modulo 3) wins, so the handle picked last
// time wins again and from -1 the end wins over the start. -1 for none.
int32_t ChooseGradientHandle(const TQVector2Dbl& p, const TQVector2Dbl& start, const TQVector2Dbl& end,
                             double radius, int32_t previous);

// Whether a hit of the selection tools on the path lies on selected
// points: a point part on a selected point; a segment whose two ends are
// selected (the path has more than one selected point; an open path's
// last point starts none); the inside of a path whose every point is
// selected.
bool IsSelectedPathHit(const PathObject& path, const PathSelectStatus& hit);
