// The render camera: angles from eye and target and back, the three
// matrices, the orbit conversion, the fingerprint, the record and its
// snapshot.
#include <gtest/gtest.h>

#include <math.h>

#include "core/TQCrc32.h"
#include "core/text/TQStringUtil.h"
#include "render3d/TQRenderCamera.h"
#include "tests/render3d/Render3DTestSupport.h"

using namespace render3dtest;

namespace {

// Compares a camera's angles, positions and matrices with values worked out by hand, and its
// stored form with bytes laid out by the test helpers. Two calls run in opposite directions:
// UpdateAngles derives pitch and yaw from eye and target, while ApplyAngles moves one of those
// points to fit the angles, the mode deciding which. Fields can be set directly, and the
// fingerprint then matches the image again only after a call that refreshes it. Turntable mode
// turns the world instead of the eye, so it gets its own cases.
const double kPi = 3.14159265358979323846;
// Pi / 2 rounded to single precision and widened again, about 4.4e-8 above the double value. The
// straight-down checks compare with it exactly, so kPi / 2 would not do.
const double kHalfPiSingle = 1.5707963705062866;

TQVector3Dbl Apply(const TQMatrix4Dbl& m, const TQVector3Dbl& p)
{
    return p.Transform(m);
}

void ExpectNear(const TQVector3Dbl& expected, const TQVector3Dbl& actual, double tolerance = 1e-12)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// The value a current fingerprint must have. The image leaves the fingerprint itself out, so this
// can be compared after the field has been stored.
uint32_t ImageCrc(const TQRenderCamera& camera)
{
    return ComputeStringCrc32(camera.ToBytes());
}

} // namespace

TEST(TQRenderCamera, NewCameraIsLevelLookingDownMinusZ)
{
    const TQRenderCamera camera;
    EXPECT_EQ(kCameraModeLook, camera.mode);
    EXPECT_EQ(0.0, camera.pitch);
    EXPECT_EQ(0.0, camera.yaw);
    EXPECT_EQ(0.0, camera.roll);
    EXPECT_EQ(2.0, camera.viewScale.x);
    EXPECT_EQ(2.0, camera.viewScale.y);
    EXPECT_EQ(0.1, camera.nearZ);
    EXPECT_EQ(1000.0, camera.farZ);
    TQMatrix4Dbl r, v;
    camera.GetRotationMatrix(r);
    for (int32_t i = 0; i < 4; ++i) {
        for (int32_t j = 0; j < 4; ++j) EXPECT_EQ(i == j ? 1.0 : 0.0, fabs(r.m[i][j])) << i << "," << j;
    }
    camera.GetViewMatrix(v);
    ExpectNear(TQVector3Dbl(0, 0, -1), Apply(v, TQVector3Dbl(0, 0, -1)));
    EXPECT_EQ(ImageCrc(camera), camera.fingerprint);
}

// UpdateAngles from eye and target, in look and orbit mode alike.
TEST(TQRenderCamera, UpdateAnglesDerivesPitchAndYaw)
{
    // Yaw is 0 along -z and grows towards +x: an eye at (-1, 0, 0) looks along +x and gets pi / 2.
    // Looking along +z gives -pi and not +pi, and the comparison does not wrap, so the sign
    // counts. For the eye at (0, 1, 1) the drop of 1 over a run of 1 gives pitch pi / 4.
    struct Case {
        TQVector3Dbl eye, target;
        double pitch, yaw;
    } cases[] = {
        {TQVector3Dbl(1, 0, 0), TQVector3Dbl(0, 0, 0), 0.0, -kPi / 2},
        {TQVector3Dbl(-1, 0, 0), TQVector3Dbl(0, 0, 0), 0.0, kPi / 2},
        {TQVector3Dbl(0, 0, 1), TQVector3Dbl(0, 0, 0), 0.0, 0.0},
        {TQVector3Dbl(0, 0, -1), TQVector3Dbl(0, 0, 0), 0.0, -kPi},
        {TQVector3Dbl(0, 1, 1), TQVector3Dbl(0, 0, 0), kPi / 4, 0.0},   // eye above: positive pitch
        {TQVector3Dbl(0, -1, 1), TQVector3Dbl(0, 0, 0), -kPi / 4, 0.0},
    };
    for (int32_t mode : {kCameraModeLook, kCameraModeOrbit}) {
        for (const Case& c : cases) {
            TQRenderCamera camera;
            camera.mode = mode;
            camera.eye = c.eye;
            camera.target = c.target;
            camera.UpdateAngles();
            EXPECT_NEAR(c.pitch, camera.pitch, 1e-12);
            EXPECT_NEAR(c.yaw, camera.yaw, 1e-12);
            // The view looks from the eye at the target, along -z.
            TQMatrix4Dbl v;
            camera.GetViewMatrix(v);
            // The view matrix must keep lengths, so the target lands this far down -z; for the eye
            // at (0, 1, 1) that is sqrt(2).
            const double distance = sqrt(pow(c.eye.x - c.target.x, 2) + pow(c.eye.y - c.target.y, 2) +
                                         pow(c.eye.z - c.target.z, 2));
            ExpectNear(TQVector3Dbl(0, 0, -distance), Apply(v, c.target));
        }
    }
}

TEST(TQRenderCamera, UpdateAnglesEdgeCases)
{
    // Straight down: the single-precision half turn; yaw keeps its value.
    TQRenderCamera down;
    // Looking straight down leaves no horizontal direction to take a yaw from, so a value other
    // than the default shows that it is kept.
    down.yaw = 0.75;
    down.eye = TQVector3Dbl(0, 5, 0);
    down.target = TQVector3Dbl(0, 0, 0);
    down.UpdateAngles();
    EXPECT_EQ(kHalfPiSingle, down.pitch);
    EXPECT_EQ(0.75, down.yaw);
    down.eye = TQVector3Dbl(0, -5, 0);
    down.UpdateAngles();
    EXPECT_EQ(-kHalfPiSingle, down.pitch);

    // Eye and target closer than 1e-4: the angles stay.
    TQRenderCamera close;
    close.pitch = 0.2;
    close.yaw = 0.3;
    close.eye = TQVector3Dbl(0, 0, 0);
    close.target = TQVector3Dbl(0.00005, 0, 0);
    close.UpdateAngles();
    EXPECT_EQ(0.2, close.pitch);
    EXPECT_EQ(0.3, close.yaw);

    // Turntable: angles never derived, fingerprint refreshed.
    TQRenderCamera turntable;
    turntable.mode = kCameraModeTurntable;
    turntable.pitch = 0.4;
    turntable.eye = TQVector3Dbl(3, 4, 5);
    turntable.UpdateAngles();
    EXPECT_EQ(0.4, turntable.pitch);
    EXPECT_EQ(ImageCrc(turntable), turntable.fingerprint);
}

// ApplyAngles moves the target around the eye (look) or the eye around the
// target (orbit), keeping the distance; UpdateAngles then gives the angles
// back.
TEST(TQRenderCamera, ApplyAnglesFollowsTheAngles)
{
    const double angles[][2] = {{0.3, 0.5}, {-0.7, 2.0}, {1.2, -2.5}, {0.0, 0.0}};
    for (const auto& a : angles) {
        TQRenderCamera look;
        look.eye = TQVector3Dbl(1, 2, 3);
        // The distance is 3. For pitch 0.3 and yaw 0.5 the view direction is about (0.458, -0.296,
        // -0.838), which puts the target near (2.374, 1.113, 0.485).
        look.target = TQVector3Dbl(1, 2, 0);
        look.pitch = a[0];
        look.yaw = a[1];
        look.ApplyAngles();
        ExpectNear(TQVector3Dbl(1, 2, 3), look.eye);
        EXPECT_NEAR(3.0, sqrt(pow(look.target.x - 1, 2) + pow(look.target.y - 2, 2) + pow(look.target.z - 3, 2)),
                    1e-12);
        EXPECT_EQ(ImageCrc(look), look.fingerprint);
        TQRenderCamera derived = look;
        derived.UpdateAngles();
        // The angles come back as the same numbers because each pitch lies within a quarter turn
        // and each yaw within a half turn of 0.
        EXPECT_NEAR(a[0], derived.pitch, 1e-12);
        EXPECT_NEAR(a[1], derived.yaw, 1e-12);

        // The copy keeps pitch and yaw but gets a new pair of points 2 apart. Now the eye moves,
        // and the target must appear 2 ahead of it.
        TQRenderCamera orbit = look;
        orbit.mode = kCameraModeOrbit;
        orbit.target = TQVector3Dbl(0, 0, 0);
        orbit.eye = TQVector3Dbl(0, 0, 2);
        orbit.ApplyAngles();
        ExpectNear(TQVector3Dbl(0, 0, 0), orbit.target);
        TQMatrix4Dbl v;
        orbit.GetViewMatrix(v);
        ExpectNear(TQVector3Dbl(0, 0, -2), Apply(v, orbit.target));
    }
    // Eye on the target: the distance counts as 0.
    TQRenderCamera onTarget;
    // An offset of 1e-7 is treated as no distance at all, so the target ends exactly on the eye;
    // hence the tolerance of 0.
    onTarget.target = TQVector3Dbl(0, 0, 0.0000001);
    onTarget.pitch = 0.5;
    onTarget.ApplyAngles();
    ExpectNear(onTarget.eye, onTarget.target, 0.0);
    // Turntable: nothing moves.
    TQRenderCamera turntable;
    turntable.mode = kCameraModeTurntable;
    turntable.pitch = 0.5;
    turntable.ApplyAngles();
    ExpectNear(TQVector3Dbl(0, 0, -1), turntable.target, 0.0);
}

TEST(TQRenderCamera, TurntableViewTurnsTheWorldFirst)
{
    TQRenderCamera camera;
    camera.mode = kCameraModeTurntable;
    camera.yaw = kPi / 2;
    camera.eye = TQVector3Dbl(0, 0, 5);
    TQMatrix4Dbl v;
    camera.GetViewMatrix(v);
    // The world turns about its origin, then moves by -eye: the x axis
    // point (1, 0, 0) turned by Ry(pi / 2) lies on -z, then 5 further.
    ExpectNear(TQVector3Dbl(0, 0, -6), Apply(v, TQVector3Dbl(1, 0, 0)));
    // Look mode works in the other order: subtract the eye, then turn. With the same yaw the
    // camera faces +x, so the point one unit to the +x side of the eye ends one unit ahead.
    camera.mode = kCameraModeLook;
    camera.GetViewMatrix(v);
    ExpectNear(TQVector3Dbl(0, 0, -1), Apply(v, TQVector3Dbl(1, 0, 5)));
}

TEST(TQRenderCamera, ConvertToOrbit)
{
    TQRenderCamera turntable;
    turntable.mode = kCameraModeTurntable;
    turntable.eye = TQVector3Dbl(0, 0, 5);
    // This target is discarded: a turntable turns the world about its origin, so the origin
    // becomes the orbit target. With both angles 0 the eye stays in place.
    turntable.target = TQVector3Dbl(3, 0, 1);
    turntable.ConvertToOrbit();
    EXPECT_EQ(kCameraModeOrbit, turntable.mode);
    ExpectNear(TQVector3Dbl(0, 0, 5), turntable.eye);
    ExpectNear(TQVector3Dbl(0, 0, 0), turntable.target);

    // A turned turntable camera shows the same view as an orbit camera.
    TQRenderCamera turned;
    turned.mode = kCameraModeTurntable;
    turned.pitch = 0.3;
    turned.yaw = -0.8;
    turned.eye = TQVector3Dbl(0.5, 1, 6);
    turned.target = TQVector3Dbl(0, 0, 0);
    TQMatrix4Dbl before, after;
    // The matrix has to be taken before the conversion, which changes mode and eye in place. The
    // wider tolerance leaves room for the rounding of both paths.
    turned.GetViewMatrix(before);
    turned.ConvertToOrbit();
    turned.GetViewMatrix(after);
    const TQVector3Dbl probe(1.5, -2, 0.25);
    ExpectNear(Apply(before, probe), Apply(after, probe), 1e-9);

    TQRenderCamera look;
    look.eye = TQVector3Dbl(1, 1, 1);
    // From look mode the points are kept, and the target is still the default (0, 0, -1).
    look.ConvertToOrbit();
    EXPECT_EQ(kCameraModeOrbit, look.mode);
    ExpectNear(TQVector3Dbl(0, 0, -1), look.target, 0.0);

    // An orbit camera changes nothing, not even a stale fingerprint.
    TQRenderCamera orbit;
    orbit.mode = kCameraModeOrbit;
    orbit.fingerprint = 12345;
    orbit.ConvertToOrbit();
    EXPECT_EQ(12345u, orbit.fingerprint);
}

TEST(TQRenderCamera, LookAtDerivesRoll)
{
    // Seen along -z, roll is the angle of the up vector from +y towards +x. Up along +x gives pi /
    // 2, and upside down gives +pi, not -pi.
    const struct {
        TQVector3Dbl up;
        double roll;
    } cases[] = {
        {TQVector3Dbl(0, 1, 0), 0.0},
        {TQVector3Dbl(1, 0, 0), kPi / 2},
        {TQVector3Dbl(-1, 0, 0), -kPi / 2},
        {TQVector3Dbl(0, -1, 0), kPi},
    };
    for (const auto& c : cases) {
        TQRenderCamera camera;
        // Mode and roll start out wrong on purpose, so the checks show that LookAt replaces both.
        camera.mode = kCameraModeOrbit;
        camera.roll = 0.3;
        camera.LookAt(TQVector3Dbl(0, 0, 0), TQVector3Dbl(0, 0, -1), c.up);
        EXPECT_EQ(kCameraModeLook, camera.mode);
        EXPECT_NEAR(c.roll, camera.roll, 1e-12);
        // The fingerprint is that of the camera as it ends, roll included.
        EXPECT_EQ(ImageCrc(camera), camera.fingerprint);
    }
}

TEST(TQRenderCamera, ProjectionMatrix)
{
    const TQRenderCamera camera;
    TQMatrix4Dbl p;
    camera.GetProjectionMatrix(p, 200, 100, 0.0);
    // On a 200 by 100 canvas the half sizes are 100 and 50, and 100 * 1 equals 50 * 2, so a unit
    // covers as many pixels across as down.
    EXPECT_EQ(1.0, p.m[0][0]);
    EXPECT_EQ(2.0, p.m[1][1]);
    // These are far / (near - far) and near * far / (near - far), about -1.0001 and -0.10001. At z
    // = -0.1 the two terms cancel and the depth is 0; at z = -1000 the sum is 1000, and divided by
    // w it gives 1.
    EXPECT_EQ(1000 / (0.1 - 1000), p.m[2][2]);
    EXPECT_EQ(100 / (0.1 - 1000), p.m[3][2]);
    EXPECT_EQ(-1.0, p.m[2][3]);
    EXPECT_EQ(0.0, p.m[3][3]);
    EXPECT_EQ(0.0, p.m[2][0]);
    EXPECT_EQ(0.0, p.m[2][1]);
    // Depth 0 at the near plane and 1 at the far plane.
    for (const double z : {-0.1, -1000.0}) {
        const double w = -z;
        const double depth = (z * p.m[2][2] + p.m[3][2]) / w;
        EXPECT_NEAR(z == -0.1 ? 0.0 : 1.0, depth, 1e-12);
    }
    // A shifted frustum moves the centre column.
    camera.GetProjectionMatrix(p, 200, 100, 0.05);
    EXPECT_NEAR(0.05 / 0.1, p.m[2][0], 1e-12);
    // No target: the identity.
    for (const int32_t w : {0, -5}) {
        camera.GetProjectionMatrix(p, w, 100, 0.0);
        // These entries tell the identity from a projection, which has -1 in m[2][3] and 0 in
        // m[3][3].
        EXPECT_EQ(1.0, p.m[0][0]);
        EXPECT_EQ(0.0, p.m[2][3]);
        camera.GetProjectionMatrix(p, 100, w, 0.0);
        EXPECT_EQ(1.0, p.m[3][3]);
    }
}

TEST(TQRenderCamera, FingerprintFollowsEveryField)
{
    const TQRenderCamera base;
    const TQRenderCamera same;
    EXPECT_EQ(base.fingerprint, same.fingerprint);
    EXPECT_EQ(kRenderCameraImageBytes, base.ToBytes().length);
    // Pitch and yaw are missing because UpdateAngles derives them again from eye and target in
    // look mode, so a value set here would be lost. The step of 1e-9 shows that even a tiny change
    // reaches the image.
    void (*changes[])(TQRenderCamera&) = {
        [](TQRenderCamera& c) { c.mode = kCameraModeTurntable; },
        [](TQRenderCamera& c) { c.eye.z = 1e-9; },
        [](TQRenderCamera& c) { c.target.x = 0.5; },
        [](TQRenderCamera& c) { c.roll = 0.1; },
        [](TQRenderCamera& c) { c.viewScale.x = 2.5; },
        [](TQRenderCamera& c) { c.viewScale.y = 2.5; },
        [](TQRenderCamera& c) { c.viewOffset.x = 0.01; },
        [](TQRenderCamera& c) { c.viewOffset.y = 0.01; },
        [](TQRenderCamera& c) { c.nearZ = 0.2; },
        [](TQRenderCamera& c) { c.farZ = 999.0; },
    };
    for (auto change : changes) {
        TQRenderCamera c = base;
        change(c);
        c.UpdateAngles();
        EXPECT_NE(base.fingerprint, c.fingerprint);
        EXPECT_EQ(ImageCrc(c), c.fingerprint);
    }
}

// The record, against the layout table laid out by the test's own writer.
TEST(TQRenderCamera, RecordRoundTripIsBitExact)
{
    TQRenderCamera camera;
    camera.mode = kCameraModeOrbit;
    // Negative zero, values far outside the single-precision range and the smallest denormal below
    // would not survive a detour through float, so the doubles must be stored bit for bit.
    camera.eye = TQVector3Dbl(-0.0, 1e-300, 3.0);
    camera.target = TQVector3Dbl(kPi, -2.5, 1e300);
    camera.pitch = 0.1;
    camera.yaw = -0.2;
    camera.roll = 0.3;
    camera.viewScale = TQVector2Dbl(1.75, 2.25);
    camera.viewOffset = TQVector2Dbl(-0.125, 4.9e-324);
    camera.nearZ = 0.5;
    camera.farZ = 250.0;
    camera.fingerprint = 0xDEADBEEFu;  // taken as stored, not computed
    const Bytes expected = CameraRecord(camera);
    ASSERT_EQ(size_t(kRenderCameraRecordBytes), expected.size());
    const Bytes written = Written(camera);
    EXPECT_EQ(expected, written);
    // The image behind the fingerprint is the leading part of the record, so a change to the
    // record layout there also changes fingerprints.
    EXPECT_EQ(0, memcmp(expected.data(), camera.ToBytes().data, kRenderCameraImageBytes));

    ByteReader reader(written);
    TQRenderCamera back;
    ASSERT_TRUE(back.Read(&reader.file));
    EXPECT_EQ(camera.mode, back.mode);
    const double a[] = {camera.eye.x,       camera.eye.y,       camera.eye.z,        camera.target.x,
                        camera.target.y,    camera.target.z,    camera.pitch,        camera.yaw,
                        camera.roll,        camera.viewScale.x, camera.viewScale.y,  camera.viewOffset.x,
                        camera.viewOffset.y, camera.nearZ,      camera.farZ};
    const double b[] = {back.eye.x,       back.eye.y,       back.eye.z,        back.target.x,
                        back.target.y,    back.target.z,    back.pitch,        back.yaw,
                        back.roll,        back.viewScale.x, back.viewScale.y,  back.viewOffset.x,
                        back.viewOffset.y, back.nearZ,      back.farZ};
    for (size_t i = 0; i < sizeof a / sizeof a[0]; ++i) EXPECT_TRUE(SameBits(a[i], b[i])) << i;
    EXPECT_EQ(0xDEADBEEFu, back.fingerprint);
    EXPECT_EQ(written, Written(back));
}

TEST(TQRenderCamera, ReadFailures)
{
    const TQRenderCamera camera = MakeCamera(0.2, 0.4, 0.0, 1.5);
    const Bytes good = CameraRecord(camera);
    // Every cut refuses.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        const Bytes shorter(good.begin(), good.begin() + cut);
        ByteReader reader(shorter);
        TQRenderCamera back;
        EXPECT_FALSE(back.Read(&reader.file)) << cut;
        EXPECT_FALSE(reader.file.GetReadStatus());
    }
    // A foreign tag reads nothing else.
    Bytes foreign = good;
    // Changes the last byte of the four-byte tag. Read stops right after it, at position 4, and
    // leaves the mode of 7 alone.
    foreign[3] = '1';
    ByteReader reader(foreign);
    TQRenderCamera back;
    back.mode = 7;
    EXPECT_FALSE(back.Read(&reader.file));
    EXPECT_EQ(7, back.mode);
    EXPECT_EQ(4, reader.file.Tell());
    EXPECT_FALSE(back.Read(nullptr));
}

TEST(TQRenderCamera, SnapshotRoundTrip)
{
    const TQRenderCamera camera = MakeCamera(-0.3, 1.1, 0.2, 1.25, 0.1, -0.05);
    int32_t length = 0;
    void* block = camera.SaveSnapshot(&length);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(kRenderCameraRecordBytes, length);
    EXPECT_EQ(CameraRecord(camera), BlockBytes(block));
    TQRenderCamera back;
    ASSERT_TRUE(back.RestoreSnapshot(block));
    EXPECT_EQ(CameraRecord(camera), CameraRecord(back));
    // The block comes from the main heap and belongs to the caller; restoring from it does not
    // free it.
    GetMainHeap()->Free(block);

    TQRenderCamera untouched;
    EXPECT_FALSE(untouched.RestoreSnapshot(nullptr));
    // A damaged block changes nothing.
    block = camera.SaveSnapshot(&length);
    ASSERT_NE(nullptr, block);
    // Breaks the tag at the start of the block.
    static_cast<uint8_t*>(block)[0] = 'X';
    EXPECT_FALSE(untouched.RestoreSnapshot(block));
    EXPECT_EQ(CameraRecord(TQRenderCamera()), CameraRecord(untouched));
    GetMainHeap()->Free(block);

    // Declared before the scope object, so it is destroyed after the scope has ended. Both blocks
    // are freed above, while the heap they came from is still the main one. When allocation fails,
    // the length is not written and keeps its -1.
    RefusingHeap heap;
    ScopedMainHeap scoped(&heap);
    length = -1;
    EXPECT_EQ(nullptr, camera.SaveSnapshot(&length));
    EXPECT_EQ(-1, length);
}
