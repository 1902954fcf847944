// The render camera: angles, matrices, the byte image and its fingerprint,
// the stored record and its heap snapshot.
#include "render3d/TQRenderCamera.h"

#include <math.h>
#include <string.h>

#include "core/TQCrc32.h"
#include "core/TQMainHeap.h"
#include "core/io/TQMemoryFile.h"
#include "render3d/Render3DSupport_p.h"

using render3d::kEpsilon;

namespace {

// Single-precision constants of the angle derivation: the distance below
// which eye and target give no direction, and the half turn of a camera
// looking straight up or down.
const double kMinAngleDistance = 9.999999747378752e-05;  // 0.0001f
const double kHalfPiSingle = 1.5707963705062866;         // (float)(pi / 2)

// Keeps acos inside its domain: rounding can leave a cosine at 1.0000000000000002, for which acos
// answers NaN. A NaN argument passes through unchanged.
double Clamp1(double v)
{
    return v < -1.0 ? -1.0 : (v > 1.0 ? 1.0 : v);
}

// |eye - target|, 0 below 1e-6.
double EyeDistance(const TQRenderCamera& camera)
{
    return render3d::Length(camera.eye.Subtract(camera.target));
}

using render3d::RotationX;
using render3d::RotationY;
using render3d::RotationZ;

} // namespace

TQRenderCamera::TQRenderCamera()
    : mode(kCameraModeLook),
      eye(0.0, 0.0, 0.0),
      target(0.0, 0.0, -1.0),
      pitch(0.0),
      yaw(0.0),
      roll(0.0),
      viewScale(2.0, 2.0),
      viewOffset(0.0, 0.0),
      nearZ(0.1),
      farZ(1000.0),
      fingerprint(0)
{
    // Derives the angles from the eye and target set above and replaces the placeholder
    // fingerprint 0.
    UpdateAngles();
}

// Pitch and yaw come from the unit vector from target to eye; roll is not touched. A turntable
// camera keeps its own angles, so there only the fingerprint is renewed.
void TQRenderCamera::UpdateAngles()
{
    if (mode != kCameraModeTurntable) {
        const TQVector3Dbl d = eye.Subtract(target);
        double length = sqrt(d.y * d.y + d.x * d.x + d.z * d.z);
        TQVector3Dbl u;
        if (length >= kEpsilon) {
            u = TQVector3Dbl(d.x / length, d.y / length, d.z / length);
        } else {
            length = 0.0;
        }
        // Eye and target closer than this give no usable direction, so pitch and yaw keep their
        // former values.
        if (length > kMinAngleDistance) {
            double h = sqrt(u.x * u.x + u.z * u.z);
            double horizontalZ = 0.0;
            if (h >= kEpsilon) {
                horizontalZ = u.z / h;
            } else {
                h = 0.0;
            }
            if (h > kEpsilon) {
                pitch = atan(u.y / h);
                // acos loses the side of the turn away from +z, and the sign of u.x restores it.
                // An eye at (1, 0, 0) with the target at the origin gives horizontalZ 0 and yaw
                // -pi/2.
                yaw = acos(Clamp1(horizontalZ));
                if (u.x >= 0.0) yaw = -yaw;
            } else {
                // Straight up or down: the yaw has no meaning and stays.
                pitch = u.y > 0.0 ? kHalfPiSingle : -kHalfPiSingle;
            }
        }
    }
    UpdateFingerprint();
}

// The reverse of UpdateAngles: look mode swings the target round the eye, orbit mode the eye round
// the target, both at the present distance. In turntable mode neither point moves.
void TQRenderCamera::ApplyAngles()
{
    const double distance = EyeDistance(*this);
    // Negated angles in reverse order undo the yaw and pitch of GetRotationMatrix. Roll can be
    // left out because it turns about the z axis, the very direction transformed here.
    const TQMatrix4Dbl q = render3d::Product(RotationX(-pitch), RotationY(-yaw));
    const TQVector3Dbl direction = render3d::TransformDirection(TQVector3Dbl(0.0, 0.0, 1.0), q);
    if (mode == kCameraModeLook) {
        target = eye.Subtract(direction.Scale(distance));
    } else if (mode == kCameraModeOrbit) {
        eye = render3d::Add(target, direction.Scale(distance));
    }
    UpdateFingerprint();
}

void TQRenderCamera::ConvertToOrbit()
{
    if (mode == kCameraModeOrbit) return;
    if (mode == kCameraModeTurntable) {
        // The eye is a place in the turned world: turn it back, and put the
        // target straight ahead at the same distance.
        const double distance = EyeDistance(*this);
        // The inverse of GetRotationMatrix, roll included. Subtracting the new eye and then
        // turning gives the same view as turning and then subtracting the old eye.
        const TQMatrix4Dbl q =
            render3d::Product(render3d::Product(RotationZ(-roll), RotationX(-pitch)), RotationY(-yaw));
        const TQVector3Dbl newEye = eye.Transform(q);
        const TQVector3Dbl ahead = render3d::TransformDirection(TQVector3Dbl(0.0, 0.0, -1.0), q);
        eye = newEye;
        target = render3d::Add(newEye, ahead.Scale(distance));
    }
    // The mode has to change before UpdateAngles, which derives no angles while it is still
    // turntable.
    mode = kCameraModeOrbit;
    UpdateAngles();
}

void TQRenderCamera::LookAt(const TQVector3Dbl& newEye, const TQVector3Dbl& newTarget, const TQVector3Dbl& up)
{
    mode = kCameraModeLook;
    eye = newEye;
    target = newTarget;
    UpdateAngles();
    // Roll must be 0 while r0 is built, so that w is the up vector as the unrolled camera sees it.
    roll = 0.0;
    TQMatrix4Dbl r0;
    GetRotationMatrix(r0);
    const TQVector3Dbl w = up.Transform(r0);
    // For a unit up square to the line of sight, w.y is the cosine of the roll and w.x tells its
    // side. Facing -z, an up of (1, 0, 0) gives pi/2 and (-1, 0, 0) gives -pi/2.
    roll = acos(Clamp1(w.y));
    if (w.x < 0.0) roll = -roll;
    // The roll changed after UpdateAngles took the fingerprint.
    UpdateFingerprint();
}

// Code that sets a field directly has to call this afterwards, or Write stores an outdated
// checksum.
void TQRenderCamera::UpdateFingerprint()
{
    // The array starts uninitialised and is hashed whole, so its size must equal what FillImage
    // writes: 4 + 4 + 15 x 8 = 128 bytes.
    uint8_t image[kRenderCameraImageBytes];
    FillImage(image);
    fingerprint = ComputeCrc32(image, sizeof image);
}

TQMatrix4Dbl& TQRenderCamera::GetRotationMatrix(TQMatrix4Dbl& out) const
{
    out = render3d::Product(render3d::Product(RotationY(yaw), RotationX(pitch)), RotationZ(roll));
    return out;
}

TQMatrix4Dbl& TQRenderCamera::GetViewMatrix(TQMatrix4Dbl& out) const
{
    TQMatrix4Dbl rotation;
    GetRotationMatrix(rotation);
    TQMatrix4Dbl move;
    move.SetTranslation(eye.Negate());
    // A turntable turns the world first and then moves it, so with the eye at (0, 0, 5) the world
    // origin stays at (0, 0, -5) whatever the angles. The other modes bring the eye to the origin
    // first, then turn.
    out = (mode == kCameraModeTurntable) ? render3d::Product(rotation, move) : render3d::Product(move, rotation);
    return out;
}

TQMatrix4Dbl& TQRenderCamera::GetProjectionMatrix(TQMatrix4Dbl& out, int32_t width, int32_t height,
                                                  double shift) const
{
    out.SetIdentity();
    if (width <= 0 || height <= 0) return out;
    const double n = nearZ;
    const double f = farZ;
    // Half the width of the near-plane window. With near 0.1, scale 2 and 200 x 100 pixels, e is
    // 0.1 and top 0.05, so m[0][0] becomes 1 and m[1][1] 2. A non-zero shift makes the window
    // off-centre.
    const double e = static_cast<double>(width) * n / (static_cast<double>(height) * viewScale.x);
    const double left = shift - e;
    const double right = shift + e;
    const double bottom = -n / viewScale.y;
    const double top = n / viewScale.y;
    // Removes the identity's ones: m[3][3] is not assigned below and must be 0 for w to be -z.
    memset(out.m, 0, sizeof(out.m));
    out.m[0][0] = 2.0 * n / (right - left);
    out.m[1][1] = 2.0 * n / (top - bottom);
    out.m[2][0] = (right + left) / (right - left);
    out.m[2][1] = (top + bottom) / (top - bottom);
    // With m[3][2] this maps z = -n to depth 0 and z = -f to depth 1 after the division by w; n
    // and f must differ.
    out.m[2][2] = f / (n - f);
    out.m[2][3] = -1.0;
    out.m[3][2] = n * f / (n - f);
    return out;
}

// The order of the fields is part of the fingerprint: reordering them changes the checksum of an
// unchanged camera.
void TQRenderCamera::FillImage(uint8_t image[kRenderCameraImageBytes]) const
{
    uint8_t* p = render3d::PutUInt32(image, kRenderCameraTag);
    p = render3d::PutUInt32(p, static_cast<uint32_t>(mode));
    const double fields[15] = {eye.x,       eye.y,        eye.z,        target.x, target.y,
                               target.z,    pitch,        yaw,          roll,     viewScale.x,
                               viewScale.y, viewOffset.x, viewOffset.y, nearZ,    farZ};
    for (int32_t i = 0; i < 15; ++i) p = render3d::PutDouble(p, fields[i]);
}

TQString TQRenderCamera::ToBytes() const
{
    uint8_t image[kRenderCameraImageBytes];
    FillImage(image);
    TQString bytes;
    if (bytes.SetLength(kRenderCameraImageBytes)) memcpy(bytes.data, image, sizeof image);
    return bytes;
}

// Fields are assigned as they arrive, so a failure midway leaves the earlier ones changed. The
// fingerprint is taken from the record, not recomputed.
bool TQRenderCamera::Read(TQFile* file)
{
    if (!file) return false;
    const uint32_t tag = file->ReadUInt32(0);
    if (!file->GetReadStatus()) return false;
    if (tag != kRenderCameraTag) {
        // Marks the file as failed too, so a caller that looks only at the read status notices the
        // wrong tag.
        file->SetReadStatus(false);
        return false;
    }
    const int32_t storedMode = file->ReadInt32(0);
    if (!file->GetReadStatus()) return false;
    mode = storedMode;
    double block[3];
    if (!render3d::ReadDoubles(file, block, 3)) return false;
    eye = TQVector3Dbl(block[0], block[1], block[2]);
    if (!render3d::ReadDoubles(file, block, 3)) return false;
    target = TQVector3Dbl(block[0], block[1], block[2]);
    if (!render3d::ReadDoubles(file, block, 3)) return false;
    pitch = block[0];
    yaw = block[1];
    roll = block[2];
    if (!render3d::ReadDoubles(file, block, 2)) return false;
    viewScale = TQVector2Dbl(block[0], block[1]);
    if (!render3d::ReadDoubles(file, block, 2)) return false;
    viewOffset = TQVector2Dbl(block[0], block[1]);
    const double storedNear = file->ReadDouble(0.0);
    if (!file->GetReadStatus()) return false;
    nearZ = storedNear;
    const double storedFar = file->ReadDouble(0.0);
    if (!file->GetReadStatus()) return false;
    farZ = storedFar;
    const uint32_t storedFingerprint = file->ReadUInt32(0);
    if (!file->GetReadStatus()) return false;
    fingerprint = storedFingerprint;
    return true;
}

bool TQRenderCamera::Write(TQFile* file) const
{
    if (!file) return false;
    const double eyeBlock[3] = {eye.x, eye.y, eye.z};
    const double targetBlock[3] = {target.x, target.y, target.z};
    const double angles[3] = {pitch, yaw, roll};
    const double scale[2] = {viewScale.x, viewScale.y};
    const double offset[2] = {viewOffset.x, viewOffset.y};
    // The order must match Read field for field; the chain stops at the first write that fails.
    return file->WriteUInt32(kRenderCameraTag) && file->WriteInt32(mode) &&
           render3d::WriteDoubles(file, eyeBlock, 3) && render3d::WriteDoubles(file, targetBlock, 3) &&
           render3d::WriteDoubles(file, angles, 3) && render3d::WriteDoubles(file, scale, 2) &&
           render3d::WriteDoubles(file, offset, 2) && file->WriteDouble(nearZ) && file->WriteDouble(farZ) &&
           file->WriteUInt32(fingerprint);
}

void* TQRenderCamera::SaveSnapshot(int32_t* outLength) const
{
    TQMemoryFile file;
    if (!file.Create(8192, false) || !Write(&file)) return nullptr;
    return render3d::CopyToMainHeap(file, outLength);
}

bool TQRenderCamera::RestoreSnapshot(void* block)
{
    TQMemoryFile file;
    if (!render3d::AttachMainHeapBlock(file, block)) return false;
    // Reading into a copy keeps this camera whole when the block turns out short or has the wrong
    // tag.
    TQRenderCamera restored = *this;
    if (!restored.Read(&file)) return false;
    *this = restored;
    return true;
}
