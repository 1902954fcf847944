// The geometry of the path creation tools, apart from the document window:
// the free-line fit of a pen trail into cubic segments with pressure
// profiles, the points of the line, rectangle, regular polygon and ellipse
// tools, the smoothing of nearly smooth corners, and the small rules the
// snapping and joining of new paths share (which end of a hit segment,
// whether two ends close a path, which of overlapping picks comes next).
//
// Everything here works on plain samples and points and reports a failed
// allocation as a result (2), never by leaving points out.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"
#include "core/vm/VMIntSeq.h"
#include "document/BrushPressObject.h"
#include "paths/PathCP.h"
#include "raster/geometry/TQVector.h"

// ---------------------------------------------------------------------------
// Free-line fit

// One sample of the trail: canvas position and pressure (0..1, 1 for the
// mouse).
struct PathStrokeSample {
    TQVector2Dbl position;
    double pressure;
};

// The fewest samples a free line is made from.
const int32_t kFreePathMinSamples = 6;

// One control point of a fitted free line. index is the position in the
// smoothed trail; the profile of the segment leaving the point is
// profile[profileFirst .. profileFirst + profileCount - 1] of the fit
// (profileCount 0: full pressure throughout).
struct FreePathPoint {
    TQVector2Dbl anchor;
    TQVector2Dbl prevHandle;  // (0, 0) at the first point
    TQVector2Dbl nextHandle;  // (0, 0) at the last point
    int32_t index;
    int32_t profileFirst;
    int32_t profileCount;
};

struct FreePathFit {
    TQArray<FreePathPoint> points;
    TQArray<BrushPressData> profile;
};

// Fits the trail of count samples: a running mean over two samples, split
// candidates at the curvature peaks ranked by prominence, one cubic over
// the whole trail when it fits within tolerance 1, else the best-ranked
// candidates and then halvings until every span fits or is a straight
// piece of one step. 0 with the points in out (the first and last of
// handle type end, the others sharp when made into a path); -1 for fewer
// than kFreePathMinSamples samples or a trail shorter than 0.0001; 2 when
// an array cannot grow (out then holds nothing).
int32_t FitFreePath(const PathStrokeSample* samples, int32_t count, FreePathFit& out);

// ---------------------------------------------------------------------------
// Shapes

// The rectangle of a rectangle drag between whole-pixel points: around the
// start from the centre (both half extents the larger with square), else
// the spanned rectangle (a square from the start with square). The four
// corners, pixel centres, in the order (left, top), (left, bottom),
// (right, bottom), (right, top); false, with corners untouched, when the
// rectangle is a single point.
bool MakeRectanglePathCorners(TQVector2Dbl corners[4], const VMPoint& start, const VMPoint& end, bool fromCentre,
                              bool square);

// The centre, radius and rotation of a polygon drag (around the start with
// a corner toward the pointer, or fitted to the drag box); snap rounds the
// rotation to the corner step.
void GetPolygonPathFrame(TQVector2Dbl& centre, double& radius, double& angle, const TQVector2Dbl& start,
                         const TQVector2Dbl& pointer, int32_t cornerCount, bool fromCentre, bool snap);
// The corners of the regular polygon: none for fewer than 3 corners or a
// radius below 1; corner 0 at the rotation reduced into half a step either
// side of straight up, each offset pushed half a pixel away from zero. The
// number of corners written (out grows to it), or -1 when out cannot grow.
int32_t MakePolygonPathCorners(TQArray<TQVector2Dbl>& out, const TQVector2Dbl& centre, double radius, double angle,
                               int32_t cornerCount);

// The box of an ellipse drag: centre, width and height (from the centre
// twice the extents, a circle of the larger; from a corner the drag box
// with one pixel added, a circle of the larger extent).
void GetEllipsePathBox(TQVector2Dbl& centre, double& width, double& height, const TQVector2Dbl& start,
                       const TQVector2Dbl& pointer, bool fromCentre, bool circle);
// The circle factor of a quarter's handles.
const double kEllipseHandleFactor = 0.55228474983;
// The four points top, right, bottom, left with their handles (a cubic per
// quarter); false when width or height is below 1.
bool MakeEllipsePathPoints(TQVector2Dbl anchors[4], TQVector2Dbl prevHandles[4], TQVector2Dbl nextHandles[4],
                           const TQVector2Dbl& centre, double width, double height);

// ---------------------------------------------------------------------------
// Smoothing

// Corners whose two handles deviate less than this from one line through
// the anchor are made smooth.
const double kPathSmoothAngle = 0.5235987755982988;

// The smoothing of a path's points (closed: the last point's segment runs
// to point 0): every point whose two sides are curved and whose handles lie
// within kPathSmoothAngle of one line gets both handles on one line (the
// lengths kept) and handle type smooth, the segments beside it refitted to
// the curve before; a segment that cannot be refitted keeps both its ends
// as they were. out receives the changed points as snapshots (index, full
// point, selected), ascending. 0 when any point changes, -1 when none, 2
// when an array cannot grow (out then empty).
int32_t SmoothPathPoints(const TQArray<PathCPData>& points, bool closed, TQArray<PathCPDataHist>& out);

// ---------------------------------------------------------------------------
// Snapping and joining rules

// The end of segment point .. point + 1 that a hit at t snaps to: the end
// for t >= 0.5.
inline int32_t GetSegmentSnapEnd(int32_t point, int32_t pointCount, double t)
{
    return t >= 0.5 ? (point + 1 >= pointCount ? 0 : point + 1) : point;
}

// Whether a new path closes: its first and last anchors, each coordinate
// truncated toward zero, at most 3 pixels apart (squared distance <= 9).
bool PathEndsMeet(const TQVector2& first, const TQVector2& last);

// The next pick among overlapping candidates: parts (codes 0..6) in
// candidate order, repeated the position of the candidate that equals the
// current pick (-1 none). When any point part (0..2) is among them only
// point parts are eligible. Without a repeat the first eligible; with one,
// the first eligible after it (cyclically), else the repeat itself.
// -1 for no candidates.
int32_t ChoosePathPick(const int32_t* parts, int32_t count, int32_t repeated);

// The pick radius in canvas units: six window pixels at the zoom percent.
inline double GetPathPickRadius(int32_t zoomPercent)
{
    return 6.0 * 100.0 / (zoomPercent > 0 ? zoomPercent : 100);
}
