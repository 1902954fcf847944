// The camera of the 3D scene: a plain value record (copied whole, the
// fingerprint included) saying where the viewer stands, where it looks, how
// the view is rolled and how the picture is projected, with its rotation,
// view and projection matrices and its stored record "CAi0".
//
// Matrices act on row vectors from the left (TQMatrix.h): a point
// (x, y, z, 1) times the matrix, translation in row 3. Camera space is
// right-handed, x right, y up, looking along -z; the projection maps depth
// to 0 at the near plane and 1 at the far plane.
//
// The fingerprint is the CRC-32 of the 128-byte image (ToBytes): users
// compare fingerprints to notice a changed camera. Whoever changes fields
// calls UpdateAngles (after moving eye or target) or ApplyAngles (after
// changing the angles), which refresh it.
#pragma once

#include <stdint.h>

#include "core/io/TQFile.h"
#include "core/io/TQSettingsFile.h"
#include "core/text/TQString.h"
#include "raster/geometry/TQMatrix.h"
#include "raster/geometry/TQVector.h"

// The camera record's tag, the bytes "CAi0".
const uint32_t kRenderCameraTag = TQFourCC("CAi0");
// The byte image (tag to far plane) and the whole record (with the
// fingerprint).
const int32_t kRenderCameraImageBytes = 128;
const int32_t kRenderCameraRecordBytes = 132;

// Camera modes: how the view matrix is built and which point follows the
// angles.
const int32_t kCameraModeTurntable = 0;  // R x T: the world turns about its origin; angles move nothing
const int32_t kCameraModeLook = 1;       // T x R: the target turns around the fixed eye
const int32_t kCameraModeOrbit = 2;      // T x R: the eye turns around the fixed target

struct TQRenderCamera {
    int32_t mode;
    TQVector3Dbl eye;
    TQVector3Dbl target;
    // Radians: about x (positive when the eye is above the target), about
    // y, and about the view axis.
    double pitch;
    double yaw;
    double roll;
    // Focal factors: y is the cotangent of half the vertical field of view,
    // x the horizontal one before the aspect correction.
    TQVector2Dbl viewScale;
    // Added to the normalized device coordinates after the divide by the
    // renderer and the guides; the camera's own matrices do not use it.
    TQVector2Dbl viewOffset;
    double nearZ;
    double farZ;
    uint32_t fingerprint;

    // Look mode, eye at the origin looking at (0, 0, -1), angles 0, view
    // scale (2, 2), no offset, planes 0.1 and 1000, fingerprint computed.
    TQRenderCamera();

    // Derives pitch and yaw from eye and target (not in turntable mode, and
    // not for eye and target closer than 1e-4); refreshes the fingerprint.
    void UpdateAngles();
    // Moves the target (look mode) or the eye (orbit mode) to follow pitch
    // and yaw at the same distance; refreshes the fingerprint.
    void ApplyAngles();
    // Makes the camera an orbit camera that shows the same view; an orbit
    // camera is left as it is.
    void ConvertToOrbit();
    // Look mode at eye looking at target; roll from up, which is expected to
    // be a unit vector at right angles to the view direction.
    void LookAt(const TQVector3Dbl& newEye, const TQVector3Dbl& newTarget, const TQVector3Dbl& up);
    // The fingerprint of the fields as they are now.
    void UpdateFingerprint();

    // R = Ry(yaw) x Rx(pitch) x Rz(roll): world directions to camera
    // directions.
    TQMatrix4Dbl& GetRotationMatrix(TQMatrix4Dbl& out) const;
    // T x R (look, orbit) or R x T (turntable), T the move by -eye.
    TQMatrix4Dbl& GetViewMatrix(TQMatrix4Dbl& out) const;
    // Perspective for a target of width x height with a horizontal shift of
    // the frustum (0 for every caller); the identity when a side is 0 or
    // less.
    TQMatrix4Dbl& GetProjectionMatrix(TQMatrix4Dbl& out, int32_t width, int32_t height, double shift) const;

    // The 128 bytes of the record from the tag to the far plane (an empty
    // string when it cannot be allocated).
    TQString ToBytes() const;
    // The same bytes into a caller's buffer.
    void FillImage(uint8_t image[kRenderCameraImageBytes]) const;

    // The 132-byte record. Read stops at the first short read or a foreign
    // tag (the read status is then false); the fields read before keep
    // their new values; the fingerprint is taken as stored. Write stops at
    // the first failed write.
    bool Read(TQFile* file);
    bool Write(TQFile* file) const;

    // The record alone in a block of the program heap (its size into
    // outLength); null when it cannot be made. Restoring reads such a block
    // whole or changes nothing; false for a null or damaged block.
    void* SaveSnapshot(int32_t* outLength) const;
    bool RestoreSnapshot(void* block);
};
