// Small geometry helpers shared by the whole-image and the per-layer
// processes: the side clamp, the pixel and point matrices of a turn or a
// flip, and the warp from the unit square with the resampling options.
#pragma once

#include <stdint.h>

#include "app/processes/ProcessOptions.h"
#include "docwindow/ImageProcessOperations.h"
#include "raster/pixels/TQPixelKernels.h"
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

// The matrices of a flip of a width x height image: mode 0 mirrors the
// columns, any other mode the rows.
inline void SetFlipMatrices(int32_t mode, int32_t width, int32_t height, TQMatrix3Int& pixel, TQMatrix4Dbl& point)
{
    if (mode == 0) {
        SetIntMatrix(pixel, -1, 0, width - 1, 0, 1, 0);
        SetPointMatrix(point, -1, 0, width, 0, 1, 0);
    } else {
        SetIntMatrix(pixel, 1, 0, 0, 0, -1, height - 1);
        SetPointMatrix(point, 1, 0, 0, 0, -1, height);
    }
}

// The whole source (sourceWidth x sourceHeight) warped onto the corners,
// sampled inside sourceRect as the resampling options say.
inline void Warp(TQColor64* destination, int32_t width, int32_t height, const TQColor64* source,
                 int32_t sourceWidth, int32_t sourceHeight, const double corners[8], const VMRect* sourceRect,
                 const ResampleOptions& o)
{
    WarpPixelsToQuad(destination, width, height, source, sourceWidth, sourceHeight, corners, kUnitSquare, 0,
                     o.antiAlias ? 1 : 0, o.bilinear, sourceRect, o.boundaryType, o.boundaryAlpha, nullptr);
}

} // namespace processgeometry
