// TransformRegion: the geometry of a free transform, a source rectangle of
// pixels and the four canvas points onto which its corners are dragged.
//
// The corners are the canvas positions of the source's top-left, top-right,
// bottom-right and bottom-left corner pixels, in that order: positions of
// pixels, not of pixel edges, so an untransformed region over a source of
// width w has its right corners at left + w - 1. A region is never smaller
// than 4 x 4 pixel positions.
//
// The region maps points both ways between the source and the canvas, tests
// whether a canvas point lies inside the transformed shape, gives its
// integer bounds, carries the transform over when the source rectangle
// changes size, and draws a source image through the transform: exactly
// (integer remapping) for a move, a mirror or a quarter turn, by warping
// onto the quadrilateral otherwise.
//
// Cross products are a.x b.y - a.y b.x; on the canvas (y down) a point
// lies inside an edge when Cross(edge direction, point - edge start) is not
// below -1e-6.
#pragma once

#include <stdint.h>

#include "core/vm/VMIntSeq.h"
#include "raster/geometry/TQVector.h"
#include "raster/pixels/TQColor64.h"

// Orders and classifies four quad corners (given in the region's order):
// starts at the corner with the smallest y (then x), turns every quad the
// same way round, and answers 0 for a convex quad, 1 when edges 1 and 3
// crossed (corners 2 and 3 swapped), 2 when edges 0 and 2 crossed (corners
// 1 and 2 swapped), 3 for a concave quad handled as the triangle of the
// three outer corners (given first, with its three edge directions; the
// inner corner last). units receive each corner's place in the source (0 or
// 1 per axis), directions the unit edge directions (zero for an edge
// shorter than 1e-6; the fourth is zero for a triangle).
int32_t ClassifyQuad(TQVector2Dbl corners[4], TQVector2Dbl units[4], TQVector2Dbl directions[4],
                     const TQVector2Dbl input[4]);

class TransformRegion {
public:
    // Empty source rectangle, corners at 0, nearest sampling, no
    // supersampling, warp option 0.
    TransformRegion();
    TransformRegion(const TransformRegion& other);
    TransformRegion& operator=(const TransformRegion& other);
    virtual ~TransformRegion();

    // Gives the region a new source rectangle (nothing unless both sides are
    // at least 1). Without reset a transformed region keeps its transform,
    // scaled to the new size; with reset, or when not transformed, the
    // corners become the rectangle's (at least 4 x 4 positions), keeping the
    // region's offset from its source.
    void SetSourceRect(const VMRect& rect, bool reset);
    // False for an empty source, or when the corners form an upright
    // rectangle of the source's own size (a moved region is not
    // transformed; a mirrored one is).
    bool IsTransformed() const;
    // Floors of the corners, right and bottom + 1; empty for an empty source.
    void GetBounds(VMRect& out) const;
    bool Contains(const TQVector2Dbl& point) const;
    // Source point to canvas point (rounded down); p itself for an empty
    // source; out unchanged when the mapping lines are parallel.
    void MapToCanvas(VMPoint& out, const VMPoint& point) const;
    // Canvas point to a source position relative to the source's top-left;
    // false (out = the point) outside the quad or for a concave quad.
    bool MapToSource(VMPoint& out, const VMPoint& point) const;
    // Draws the source image (the source rectangle's pixels, sourceWidth x
    // sourceHeight) through the region into the target. quality selects the
    // region's bilinear flag, supersampling and warp option for warping;
    // without it the warp samples once, nearest. A concave quad is warped
    // through the bilinear patch of the corners in their own order.
    void DrawImage(const TQColor64* source, int32_t sourceWidth, int32_t sourceHeight, TQColor64* target,
                   int32_t targetWidth, int32_t targetHeight, bool quality) const;

    VMRect sourceRect;
    TQVector2Dbl corners[4];
    uint8_t bilinear;
    uint8_t supersampling;  // n: (2n + 1) x (2n + 1) samples per pixel
    uint8_t warpOption;     // the warp kernel's edge-fade option
};
