// The camera projection record: vanishing points and guides of a camera,
// and the stored record.
#include "render3d/TQRenderCameraProjection.h"

#include <math.h>

#include "render3d/Render3DSupport_p.h"

using render3d::kEpsilon;

namespace {

// Turns a 3D camera into canvas vanishing points and guide lines, and stores the result as a
// record of fixed size. Compute takes the axis table below into camera space, projects the axes
// that point into the view, and joins the resulting points by guide segments, from which the line
// equations are made. The axis numbers kept in the record index this table, so its order is part
// of the stored format; among the first four entries, those two places apart are opposites. Read
// and Write must keep the same field order.
const TQVector3Dbl kAxes[kCameraAxisCount] = {
    TQVector3Dbl(0.0, 0.0, -1.0), TQVector3Dbl(1.0, 0.0, 0.0),  TQVector3Dbl(0.0, 0.0, 1.0),
    TQVector3Dbl(-1.0, 0.0, 0.0), TQVector3Dbl(0.0, 1.0, 0.0), TQVector3Dbl(0.0, -1.0, 0.0),
};

// x, y of a camera-space direction through the projection's first two
// columns, without the divide.
double ProjectColumn(const TQVector3Dbl& d, const TQMatrix4Dbl& p, int32_t column)
{
    // Adds the translation row as for a point with w = 1. Columns 0 and 1 give the numerators and
    // column 3 the divisor.
    return d.x * p.m[0][column] + d.y * p.m[1][column] + d.z * p.m[2][column] + p.m[3][column];
}

} // namespace

TQRenderCameraProjection::TQRenderCameraProjection()
{
    Reset();
}

void TQRenderCameraProjection::Reset()
{
    fingerprint = 0;
    mainAxis = -1;
    nextAxis = -1;
    previousAxis = -1;
    firstAxis = -1;
    count = 0;
    for (int32_t i = 0; i < 3; ++i) guideLines[i] = TQLine2Dbl();
    hasHorizontal = false;
    hasVertical = false;
}

void TQRenderCameraProjection::Compute(int32_t width, int32_t height, const TQVector2Dbl& centre,
                                       const TQVector2Dbl& scale, const TQRenderCamera& camera)
{
    if (fingerprint == camera.fingerprint) return;
    Reset();
    // Slots this camera does not fill read as zero, so that the stored
    // record depends on the camera alone, not on the ones before it.
    for (TQVector2Dbl& point : vanishingPoints) point = TQVector2Dbl();
    for (auto& ends : guideSegments) ends[0] = ends[1] = TQVector2Dbl();
    const TQVector2Dbl& offset = camera.viewOffset;
    // With centre (400, 300), scale (400, -300) and offset (0.1, 0) this is (440, 300).
    principalPoint = TQVector2Dbl(centre.x + offset.x * scale.x, centre.y + offset.y * scale.y);

    TQMatrix4Dbl view, projection;
    camera.GetViewMatrix(view);
    camera.GetProjectionMatrix(projection, width, height, 0.0);
    for (int32_t k = 0; k < kCameraAxisCount; ++k) axisDirections[k] = render3d::TransformDirection(kAxes[k], view);

    int32_t found = 0;
    for (int32_t k = 0; k < kCameraAxisCount; ++k) {
        const TQVector3Dbl& d = axisDirections[k];
        // An axis parallel to the picture plane has z near 0 and its image at infinity, so it
        // gives no point. With all angles 0 only axis 0 passes, with z = -1, and the result is a
        // one-point perspective. The negated test also skips a NaN.
        if (!(d.z < -kEpsilon)) continue;
        // One of each pair of opposite axes lies behind the camera, so a
        // fourth point cannot come; a record that would need one has none.
        if (found == kMaxVanishingPoints) return;
        const double w = ProjectColumn(d, projection, 3);
        TQVector2Dbl ndc;
        // A divisor near 0 leaves ndc at (0, 0), which the next line maps to the principal point.
        if (fabs(w) >= kEpsilon) ndc = TQVector2Dbl(ProjectColumn(d, projection, 0) / w, ProjectColumn(d, projection, 1) / w);
        const TQVector2Dbl q((ndc.x + offset.x) * scale.x + centre.x, (ndc.y + offset.y) * scale.y + centre.y);
        for (int32_t i = 0; i < found; ++i) {
            // Two coinciding points would give a guide segment without a direction. Since count is
            // set only after the loop, returning here leaves it 0 although some points may already
            // be written.
            if (q.IsNear(vanishingPoints[i], kEpsilon)) return;
        }
        // Axes 3 and 0 are neighbours across the wrap of the circle. By index they would be stored
        // as -z, -x; moving -x to the front gives points (-x, -z) and firstAxis 3.
        if (k == 3 && firstAxis == 0) {
            // -x before -z: the list runs in the circular order of the axes.
            for (int32_t i = found; i > 0; --i) vanishingPoints[i] = vanishingPoints[i - 1];
            vanishingPoints[0] = q;
            firstAxis = 3;
            hasHorizontal = true;
        } else {
            vanishingPoints[found] = q;
            if (k >= 4) {
                hasVertical = true;
            } else {
                hasHorizontal = true;
                if (firstAxis == -1) firstAxis = k;
            }
        }
        ++found;
        // The most frontal axis leads; a vertical one only while no
        // horizontal point exists.
        if (mainAxis == -1 || axisDirections[mainAxis].z > d.z) {
            // With a horizontal axis at z = -0.43 and a vertical one at -0.9, the horizontal one
            // stays main. This relies on the loop meeting axes 0 to 3 before 4 and 5.
            if (k < 4 || !hasHorizontal) mainAxis = k;
        }
    }
    // Without this return a count of 0 would fall through to the three-point branch below and join
    // zero points.
    if (found == 0) return;
    count = found;
    if (hasHorizontal) {
        // Adding 3 steps back by one without a negative remainder: main axis 0 gives next 1 and
        // previous 3, main axis 3 gives next 0 and previous 2.
        nextAxis = (mainAxis + 1) % 4;
        previousAxis = (mainAxis + 3) % 4;
    } else {
        // The main axis is 4 or 5 here, outside the horizontal circle, so +x and -x stand in as
        // its neighbours.
        nextAxis = 1;
        previousAxis = 3;
    }

    const TQVector3Dbl& nextDirection = axisDirections[nextAxis];
    // The canvas direction of the next axis. Centre and view offset are left out because they move
    // points but do not turn directions.
    TQVector2Dbl u(ProjectColumn(nextDirection, projection, 0) * scale.x,
                   ProjectColumn(nextDirection, projection, 1) * scale.y);
    u.Normalize();
    // At right angles to u: u = (1, 0) gives (0, -1).
    const TQVector2Dbl across(u.y, -u.x);
    const TQVector2Dbl* vp = vanishingPoints;
    TQVector2Dbl(*segment)[2] = guideSegments;
    bool built[3] = {true, true, true};
    // One horizontal point: guide 0 runs through it along the next axis, guide 1 across that.
    // There is no second point for guide 2 to pass through.
    if (count == 1 && hasHorizontal) {
        segment[0][0] = vp[0];
        segment[0][1] = vp[0].Add(u);
        segment[1][0] = vp[0];
        segment[1][1] = vp[0].Add(across);
        built[2] = false;
    } else if (count == 1) {
        // One vertical point: the guides through it take slots 1 and 2, and slot 0, the horizon's,
        // stays unset because no horizontal point exists.
        segment[1][0] = vp[0];
        segment[1][1] = vp[0].Add(across);
        segment[2][0] = vp[0];
        segment[2][1] = vp[0].Add(u);
        built[0] = false;
    } else if (count == 2 && hasVertical) {
        // Point 0 is horizontal and point 1 vertical, as the axis order guarantees. Guide 1 joins
        // them; guides 0 and 2 run parallel to each other along u.
        segment[0][0] = vp[0];
        segment[0][1] = vp[0].Add(u);
        segment[1][0] = vp[0];
        segment[1][1] = vp[1];
        segment[2][0] = vp[1];
        segment[2][1] = vp[1].Add(u);
    } else if (count == 2) {
        // Two horizontal points define the horizon themselves, so the perpendiculars through them
        // are taken from the line joining them and not from u.
        TQVector2Dbl t = vp[1].Subtract(vp[0]);
        t.Normalize();
        const TQVector2Dbl tAcross(t.y, -t.x);
        segment[0][0] = vp[0];
        segment[0][1] = vp[1];
        segment[1][0] = vp[0];
        segment[1][1] = vp[0].Add(tAcross);
        segment[2][0] = vp[1];
        segment[2][1] = vp[1].Add(tAcross);
    } else {
        // Three points form a triangle: guide 0 joins the two horizontal points, guides 1 and 2
        // link each of them to the vertical one.
        segment[0][0] = vp[0];
        segment[0][1] = vp[1];
        segment[1][0] = vp[0];
        segment[1][1] = vp[2];
        segment[2][0] = vp[1];
        segment[2][1] = vp[2];
    }
    for (int32_t j = 0; j < 3; ++j) {
        // A slot that was not built keeps the zero line from Reset, which tells it apart from a
        // real line.
        if (built[j]) guideLines[j] = render3d::LineThroughPoints(segment[j][0], segment[j][1]);
    }
}

bool TQRenderCameraProjection::Read(TQFile* file)
{
    if (!file) return false;
    const uint32_t tag = file->ReadUInt32(0);
    if (!file->GetReadStatus()) return false;
    if (tag != kRenderCameraProjectionTag) {
        file->SetReadStatus(false);
        return false;
    }
    // Read into a local first, so that a short read does not overwrite the old value. The fields
    // below follow the same pattern.
    const uint32_t storedFingerprint = file->ReadUInt32(0);
    if (!file->GetReadStatus()) return false;
    fingerprint = storedFingerprint;
    // The axes index the direction table: main any axis, the others
    // horizontal ones, -1 for none.
    int32_t* axes[4] = {&mainAxis, &nextAxis, &previousAxis, &firstAxis};
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t axis = file->ReadInt32(0);
        // Only the main axis may be vertical (up to 5); the other three stop at 3. Compute uses
        // these numbers as array indices.
        const int32_t last = (i == 0) ? kCameraAxisCount - 1 : 3;
        if (!file->GetReadStatus() || axis < -1 || axis > last) {
            file->SetReadStatus(false);
            return false;
        }
        *axes[i] = axis;
    }
    // Shared by the reads below and sized for the largest, six directions of three doubles.
    double block[18];
    if (!render3d::ReadDoubles(file, block, 18)) return false;
    for (int32_t k = 0; k < kCameraAxisCount; ++k)
        axisDirections[k] = TQVector3Dbl(block[3 * k], block[3 * k + 1], block[3 * k + 2]);
    if (!render3d::ReadDoubles(file, block, 2)) return false;
    principalPoint = TQVector2Dbl(block[0], block[1]);
    const int32_t storedCount = file->ReadInt32(0);
    // The count is checked before it is stored because it bounds the use of the three-element
    // point array.
    if (!file->GetReadStatus() || storedCount < 0 || storedCount > kMaxVanishingPoints) {
        file->SetReadStatus(false);
        return false;
    }
    count = storedCount;
    if (!render3d::ReadDoubles(file, block, 6)) return false;
    for (int32_t i = 0; i < 3; ++i) vanishingPoints[i] = TQVector2Dbl(block[2 * i], block[2 * i + 1]);
    if (!render3d::ReadDoubles(file, block, 9)) return false;
    for (int32_t i = 0; i < 3; ++i) guideLines[i] = TQLine2Dbl(block[3 * i], block[3 * i + 1], block[3 * i + 2]);
    if (!render3d::ReadDoubles(file, block, 12)) return false;
    for (int32_t i = 0; i < 3; ++i) {
        guideSegments[i][0] = TQVector2Dbl(block[4 * i], block[4 * i + 1]);
        guideSegments[i][1] = TQVector2Dbl(block[4 * i + 2], block[4 * i + 3]);
    }
    const bool horizontal = file->ReadBool(false);
    if (!file->GetReadStatus()) return false;
    hasHorizontal = horizontal;
    const bool vertical = file->ReadBool(false);
    if (!file->GetReadStatus()) return false;
    hasVertical = vertical;
    return true;
}

bool TQRenderCameraProjection::Write(TQFile* file) const
{
    if (!file) return false;
    double directions[18];
    for (int32_t k = 0; k < kCameraAxisCount; ++k) {
        directions[3 * k] = axisDirections[k].x;
        directions[3 * k + 1] = axisDirections[k].y;
        directions[3 * k + 2] = axisDirections[k].z;
    }
    const double principal[2] = {principalPoint.x, principalPoint.y};
    double points[6];
    double lines[9];
    double segments[12];
    for (int32_t i = 0; i < 3; ++i) {
        points[2 * i] = vanishingPoints[i].x;
        points[2 * i + 1] = vanishingPoints[i].y;
        lines[3 * i] = guideLines[i].a;
        lines[3 * i + 1] = guideLines[i].b;
        lines[3 * i + 2] = guideLines[i].c;
        segments[4 * i] = guideSegments[i][0].x;
        segments[4 * i + 1] = guideSegments[i][0].y;
        segments[4 * i + 2] = guideSegments[i][1].x;
        segments[4 * i + 3] = guideSegments[i][1].y;
    }
    // The chain stops at the first failure, leaving a partial record in the file. The sizes add up
    // to 4 + 4 + 16 + 144 + 16 + 4 + 48 + 72 + 96 + 2 = 406 bytes.
    return file->WriteUInt32(kRenderCameraProjectionTag) && file->WriteUInt32(fingerprint) &&
           file->WriteInt32(mainAxis) && file->WriteInt32(nextAxis) && file->WriteInt32(previousAxis) &&
           file->WriteInt32(firstAxis) && render3d::WriteDoubles(file, directions, 18) &&
           render3d::WriteDoubles(file, principal, 2) && file->WriteInt32(count) &&
           render3d::WriteDoubles(file, points, 6) && render3d::WriteDoubles(file, lines, 9) &&
           render3d::WriteDoubles(file, segments, 12) && file->WriteBool(hasHorizontal) &&
           file->WriteBool(hasVertical);
}
