// What a camera makes of the world's axes on a canvas: the vanishing points
// of the axis directions that point into the view (one, two or three of
// them), the principal point and up to three guide lines through them, with
// the stored record "CPs0". It turns a 3D camera back into the 2D
// perspective guides of the camera layer.
//
// World axes in the record's order: 0 -z, 1 +x, 2 +z, 3 -x (the four
// horizontal directions in circular order), 4 +y, 5 -y. Because horizontal
// axes are met first, vanishing point 0 is horizontal whenever one is; in
// the three-point case points 0 and 1 are horizontal and 2 vertical, and
// guide line 0 is the horizon.
#pragma once

#include <stdint.h>

#include "core/io/TQFile.h"
#include "core/io/TQSettingsFile.h"
#include "raster/geometry/TQVector.h"
#include "render3d/TQRenderCamera.h"

const uint32_t kRenderCameraProjectionTag = TQFourCC("CPs0");
const int32_t kRenderCameraProjectionRecordBytes = 406;
const int32_t kCameraAxisCount = 6;
const int32_t kMaxVanishingPoints = 3;

struct TQRenderCameraProjection {
    // Of the camera the record belongs to (the computation compares it and
    // does not store it: it stays 0 unless a stored record brought one).
    uint32_t fingerprint;
    // The horizontal axis (0..3) pointing most into the view (the vertical
    // one when no horizontal axis has a vanishing point), the horizontal
    // axes after and before it in the order 0, 1, 2, 3, 0, and the axis of
    // the first horizontal vanishing point; -1 for none.
    int32_t mainAxis;
    int32_t nextAxis;
    int32_t previousAxis;
    int32_t firstAxis;
    // The six axis directions in camera space.
    TQVector3Dbl axisDirections[kCameraAxisCount];
    // Canvas point of the view axis: centre + view offset x scale.
    TQVector2Dbl principalPoint;
    // Vanishing points 0..3 in use, canvas positions.
    int32_t count;
    TQVector2Dbl vanishingPoints[kMaxVanishingPoints];
    // Lines through the guide segments (unit normals); (0, 0, 0) when not
    // set.
    TQLine2Dbl guideLines[3];
    TQVector2Dbl guideSegments[3][2];
    bool hasHorizontal;
    bool hasVertical;

    // Reset, the other fields zero.
    TQRenderCameraProjection();

    // Fingerprint 0, the axes -1, count 0, the lines zero, both flags
    // false; directions, points and segments are left as they are.
    void Reset();
    // Projects the camera's axes onto a canvas of width x height whose view
    // maps normalized device coordinates ndc to ((ndc + view offset) x
    // scale + centre). Nothing happens when the record's fingerprint is the
    // camera's. Two axes meeting in one canvas point leave count 0. The
    // vanishing points and guide segments it does not set are zero.
    void Compute(int32_t width, int32_t height, const TQVector2Dbl& centre, const TQVector2Dbl& scale,
                 const TQRenderCamera& camera);

    // The 406-byte record. Read stops at the first short read, a foreign
    // tag, a boolean byte other than 0 or 1, a count outside 0..3 or an
    // axis outside its range (the read status is then false); the fields
    // read before keep their new values, the failing one keeps its old.
    // Write stops at the first failed write.
    bool Read(TQFile* file);
    bool Write(TQFile* file) const;
};
