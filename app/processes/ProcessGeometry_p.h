// Small geometry helpers shared by the whole-image and the per-layer
// processes: the side clamp, the pixel and point matrices of a turn or a
// flip, and the unit square a warp maps from.
#pragma once

#include <stdint.h>

#include "docwindow/ImageProcessOperations.h"
#include "raster/geometry/TQMatrix.h"
#include "raster/geometry/TQVector.h"

namespace processgeometry {

const double kUnitSquare[8] = {0.0, 0.0, 1.0, 0.0, 1.0, 1.0, 0.0, 1.0};

// A side of a processed image: 1 .. kImageProcessMaxSide.
inline int32_t ClampSide(int64_t v)
{
    if (v < 1) return 1;
    if (v > kImageProcessMaxSide) return kImageProcessMaxSide;
    return static_cast<int32_t>(v);
}

// Row vector (x, y, 1) x m: source x = xx x + yx y + tx, source y = xy x +
// yy y + ty.
inline void SetIntMatrix(TQMatrix3Int& m, int32_t xx, int32_t yx, int32_t tx, int32_t xy, int32_t yy, int32_t ty)
{
    m.m[0][0] = xx;
    m.m[1][0] = yx;
    m.m[2][0] = tx;
    m.m[0][1] = xy;
    m.m[1][1] = yy;
    m.m[2][1] = ty;
    m.m[0][2] = 0;
    m.m[1][2] = 0;
    m.m[2][2] = 1;
}

// x' = xx x + yx y + tx, y' = xy x + yy y + ty.
inline void SetPointMatrix(TQMatrix4Dbl& m, double xx, double yx, double tx, double xy, double yy, double ty)
{
    m.SetIdentity();
    m.m[0][0] = xx;
    m.m[1][0] = yx;
    m.m[3][0] = tx;
    m.m[0][1] = xy;
    m.m[1][1] = yy;
    m.m[3][1] = ty;
}

inline void MapPoint(const TQMatrix4Dbl& m, double* x, double* y)
{
    const TQVector2Dbl p = TQVector2Dbl(*x, *y).Transform(m);
    *x = p.x;
    *y = p.y;
}

} // namespace processgeometry
