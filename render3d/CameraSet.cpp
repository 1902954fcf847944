// The camera set: defaults of guides and grid, the stored record "CSt0" and
// the undo snapshots.
#include "render3d/CameraSet.h"

#include <math.h>
#include <string.h>

#include "core/io/TQMemoryFile.h"
#include "render3d/Render3DSupport_p.h"

namespace {

// The grid settings as the records hold them ("CSt0" fields 6 to 10, the
// whole of "CSG0").
struct GridBlock {
    int32_t planes;
    bool follows;
    TQVector3Dbl origins[3];
    int32_t lineCounts[3];
    double interval;

    // The block stands between the set and the file, so the whole set record and the grid snapshot
    // share one writer, one reader and one field order. The moved-grid flag is not here; it
    // travels with the guides.
    void LoadFrom(const CameraSet& set)
    {
        planes = set.gridPlanes;
        follows = set.gridFollows;
        for (int32_t i = 0; i < 3; ++i) {
            origins[i] = set.gridOrigins[i];
            lineCounts[i] = set.gridLineCounts[i];
        }
        interval = set.gridInterval;
    }

    // Checks nothing itself. ReadGridBlock has already validated the block, so callers call this
    // only after their last read has succeeded.
    void StoreTo(CameraSet& set) const
    {
        set.gridPlanes = planes;
        set.gridFollows = follows;
        for (int32_t i = 0; i < 3; ++i) {
            set.gridOrigins[i] = origins[i];
            set.gridLineCounts[i] = lineCounts[i];
        }
        set.gridInterval = interval;
    }
};

// The guides as the records hold them ("CSt0" fields 11 to 13, "CSP0" after
// its projection).
struct GuideBlock {
    // Row 2 x vanishing point + line, each row x1, y1, x2, y2. The reader and writer treat the
    // array as 24 consecutive doubles, so its shape must match CameraSet::guideLines, which is
    // also copied byte for byte.
    double lines[6][4];
    TQVector3Dbl offset;
    bool gridMoved;

    void LoadFrom(const CameraSet& set)
    {
        memcpy(lines, set.guideLines, sizeof lines);
        offset = set.cameraOffset;
        gridMoved = set.gridMoved;
    }

    void StoreTo(CameraSet& set) const
    {
        memcpy(set.guideLines, lines, sizeof lines);
        set.cameraOffset = offset;
        set.gridMoved = gridMoved;
    }
};

// Rejects NaN as well as both infinities. A count of 0 gives true.
bool AllFinite(const double* values, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        if (!isfinite(values[i])) return false;
    }
    return true;
}

bool IsFinite(const TQVector3Dbl& v)
{
    return isfinite(v.x) && isfinite(v.y) && isfinite(v.z);
}

bool IsFinite(const TQVector2Dbl& v)
{
    return isfinite(v.x) && isfinite(v.y);
}

bool IsCameraFinite(const TQRenderCamera& camera)
{
    const double values[5] = {camera.pitch, camera.yaw, camera.roll, camera.nearZ, camera.farZ};
    return IsFinite(camera.eye) && IsFinite(camera.target) && AllFinite(values, 5) && IsFinite(camera.viewScale) &&
           IsFinite(camera.viewOffset);
}

// Checks the axis directions and the three guide entries whatever projection.count says, so an
// unused entry holding a NaN also fails the record.
bool IsProjectionFinite(const TQRenderCameraProjection& projection)
{
    for (int32_t k = 0; k < kCameraAxisCount; ++k) {
        if (!IsFinite(projection.axisDirections[k])) return false;
    }
    if (!IsFinite(projection.principalPoint)) return false;
    for (int32_t i = 0; i < 3; ++i) {
        const TQLine2Dbl& line = projection.guideLines[i];
        const double coefficients[3] = {line.a, line.b, line.c};
        if (!IsFinite(projection.vanishingPoints[i]) || !AllFinite(coefficients, 3) ||
            !IsFinite(projection.guideSegments[i][0]) || !IsFinite(projection.guideSegments[i][1]))
            return false;
    }
    return true;
}

bool IsLineCountValid(int32_t count)
{
    return count >= kMinGridLineCount && count <= kMaxGridLineCount;
}

// A NaN fails both comparisons, so it is refused here without a separate finite test.
bool IsIntervalValid(double interval)
{
    return interval >= kMinGridInterval && interval <= kMaxGridInterval;
}

// The field order is the stored format and must stay in step with ReadGridBlock. The && chain
// stops at the first failed write, so a false result can leave a partial record in the file.
bool WriteGridBlock(TQFile* file, const GridBlock& grid)
{
    double origins[9];
    for (int32_t i = 0; i < 3; ++i) {
        origins[3 * i] = grid.origins[i].x;
        origins[3 * i + 1] = grid.origins[i].y;
        origins[3 * i + 2] = grid.origins[i].z;
    }
    return file->WriteInt32(grid.planes) && file->WriteBool(grid.follows) &&
           render3d::WriteDoubles(file, origins, 9) && file->WriteInt32(grid.lineCounts[0]) &&
           file->WriteInt32(grid.lineCounts[1]) && file->WriteInt32(grid.lineCounts[2]) &&
           file->WriteDouble(grid.interval);
}

// False (status false) at a short read, a bad boolean, a line count or an
// interval out of range, or an origin that is not finite.
bool ReadGridBlock(TQFile* file, GridBlock& grid)
{
    grid.planes = file->ReadInt32(0);
    if (!file->GetReadStatus()) return false;
    grid.follows = file->ReadBool(false);
    if (!file->GetReadStatus()) return false;
    double origins[9];
    if (!render3d::ReadDoubles(file, origins, 9)) return false;
    for (int32_t i = 0; i < 3; ++i) grid.origins[i] = TQVector3Dbl(origins[3 * i], origins[3 * i + 1], origins[3 * i + 2]);
    // The three counts and the interval are read in one go; the status test below covers them all
    // before any value is accepted.
    for (int32_t i = 0; i < 3; ++i) grid.lineCounts[i] = file->ReadInt32(0);
    grid.interval = file->ReadDouble(0.0);
    if (!file->GetReadStatus() || !AllFinite(origins, 9) || !IsLineCountValid(grid.lineCounts[0]) ||
        !IsLineCountValid(grid.lineCounts[1]) || !IsLineCountValid(grid.lineCounts[2]) ||
        !IsIntervalValid(grid.interval)) {
        // The bytes may have been read without error and only their values be wrong, so the status
        // is lowered by hand. Callers that look only at the file then see the refusal too.
        file->SetReadStatus(false);
        return false;
    }
    return true;
}

bool WriteGuideBlock(TQFile* file, const GuideBlock& guides)
{
    const double offset[3] = {guides.offset.x, guides.offset.y, guides.offset.z};
    return render3d::WriteDoubles(file, &guides.lines[0][0], 24) && render3d::WriteDoubles(file, offset, 3) &&
           file->WriteBool(guides.gridMoved);
}

// Requires finite numbers but sets no range, so guide ends outside the canvas are accepted.
bool ReadGuideBlock(TQFile* file, GuideBlock& guides)
{
    if (!render3d::ReadDoubles(file, &guides.lines[0][0], 24)) return false;
    double offset[3];
    if (!render3d::ReadDoubles(file, offset, 3)) return false;
    guides.offset = TQVector3Dbl(offset[0], offset[1], offset[2]);
    guides.gridMoved = file->ReadBool(false);
    if (!file->GetReadStatus() || !AllFinite(&guides.lines[0][0], 24) || !AllFinite(offset, 3)) {
        file->SetReadStatus(false);
        return false;
    }
    return true;
}

// A projection record whose numbers are all finite.
bool ReadProjection(TQFile* file, TQRenderCameraProjection& projection)
{
    if (!projection.Read(file)) return false;
    if (!IsProjectionFinite(projection)) {
        file->SetReadStatus(false);
        return false;
    }
    return true;
}

// A new memory file for a snapshot record.
bool CreateSnapshotFile(TQMemoryFile& file)
{
    return file.Create(8192, false);
}

} // namespace

// Line counts and interval start at 0, below their valid minimum, and gridMoved starts false so
// that the first solve may fill in the grid defaults. Mode, document and flags must be set before
// the closing ResetGuides call, because that call solves the camera.
CameraSet::CameraSet(CameraSetDocument* owner, const char* name)
    : TQObject(name && name[0] ? name : nullptr),
      document(owner),
      mode(kCameraSetPerspective),
      gridPlanes(0),
      gridFollows(false),
      gridInterval(0.0),
      gridMoved(false),
      freeCameraEdited(false)
{
    for (int32_t i = 0; i < 3; ++i) {
        gridLineCounts[i] = 0;
        vanishingValid[i] = false;
        axisVanishing[i] = 0;
    }
    memset(guideLines, 0, sizeof guideLines);
    // -1 lies outside 12..23, so this takes the branch that resets all six lines.
    ResetGuides(-1, false);
}

CameraSet::~CameraSet() {}

TQVector3Dbl CameraSet::GetDefaultGridOrigin() const
{
    if (mode == kCameraSetFree || (mode == kCameraSetPerspective && projection.count > 0)) {
        // The step is five times the eye-to-target vector, so it is 5 units long only when the
        // target is 1 unit away. With eye (0, 2, 0) and target (0, 2, -1) the step is (0, 0, -5)
        // and the origin, one unit lower, is (0, 1, -5).
        const TQVector3Dbl ahead = camera.target.Subtract(camera.eye).Scale(5.0);
        return render3d::Add(camera.eye, ahead).Subtract(TQVector3Dbl(0.0, 1.0, 0.0));
    }
    return TQVector3Dbl(0.0, -1.0, -5.0);
}

void CameraSet::ResetGrid(int32_t plane)
{
    // The upper bound protects the index into the three origins; negative values pass on purpose
    // and mean the whole grid.
    if (!document || plane > 2) return;
    const TQVector3Dbl origin = GetDefaultGridOrigin();
    if (plane >= 0) {
        // A single-plane reset leaves the plane mask, line counts, interval and follows flag
        // alone. Neither form of the reset touches gridMoved.
        gridOrigins[plane] = origin;
        return;
    }
    for (int32_t i = 0; i < 3; ++i) {
        gridOrigins[i] = origin;
        gridLineCounts[i] = 5;
    }
    gridPlanes = 1;
    gridFollows = true;
    gridInterval = 1.0;
}

void CameraSet::GetDefaultGuide(int32_t line, double out[4]) const
{
    const double w = document ? static_cast<double>(document->GetCanvasWidth()) : 0.0;
    const double h = document ? static_cast<double>(document->GetCanvasHeight()) : 0.0;
    const double a = w / 4.0;
    const double b = h / 4.0;
    // Two diagonal families and one vertical one: the lines of each pair
    // are parallel, so the defaults make no vanishing point.
    const double defaults[6][4] = {
        {0.0, b, w - a, h}, {a, 0.0, w, h - b},      // vanishing point 0
        {w, b, a, h},       {w - a, 0.0, 0.0, h - b},  // vanishing point 1
        {a, 0.0, a, h},     {w - a, 0.0, w - a, h},    // vanishing point 2
    };
    const int32_t i = (line >= 0 && line < 6) ? line : 0;
    for (int32_t k = 0; k < 4; ++k) out[k] = defaults[i][k];
}

void CameraSet::ResetGuides(int32_t hitCode, bool bothLines)
{
    if (hitCode >= kGuideHitFirst && hitCode <= kGuideHitLast) {
        // Code 18 gives offset 6: point 6 / 4 = 1, line (6 / 2) % 2 = 1, so row 3 is reset. Code
        // 19, the other end of that line, gives the same row, because a reset replaces both ends.
        // With bothLines set, rows 2 and 3 are both reset.
        const int32_t point = (hitCode - kGuideHitFirst) / 4;
        const int32_t line = ((hitCode - kGuideHitFirst) / 2) % 2;
        for (int32_t j = 0; j < 2; ++j) {
            if (bothLines || j == line) GetDefaultGuide(2 * point + j, guideLines[2 * point + j]);
        }
    } else {
        for (int32_t i = 0; i < 6; ++i) GetDefaultGuide(i, guideLines[i]);
        // Only the full reset clears the offset and the moved flag. Both must be cleared before
        // the solve below, which adds the offset to the camera and keeps the grid while the flag
        // is set.
        cameraOffset = TQVector3Dbl();
        gridMoved = false;
    }
    SolveCamera(0, 0);
}

// ---------------------------------------------------------------------------
// Records

bool CameraSet::Write(TQFile* file) const
{
    if (!file) return false;
    // The vanishing points, their valid flags and the axis mapping are not part of the record; in
    // perspective mode Read gets them back by solving.
    GridBlock grid;
    grid.LoadFrom(*this);
    GuideBlock guides;
    guides.LoadFrom(*this);
    return file->WriteUInt32(kCameraSetTag) && file->WriteLengthString(name) && file->WriteInt32(mode) &&
           camera.Write(file) && projection.Write(file) && WriteGridBlock(file, grid) &&
           WriteGuideBlock(file, guides) && file->WriteBool(freeCameraEdited);
}

bool CameraSet::Read(TQFile* file)
{
    if (!file) return false;
    const uint32_t tag = file->ReadUInt32(0);
    if (!file->GetReadStatus()) return false;
    if (tag != kCameraSetTag) {
        file->SetReadStatus(false);
        return false;
    }
    // The length is read separately so that it can be bounded before ReadString uses it. The -1
    // default is itself an invalid length.
    const int32_t nameLength = file->ReadInt32(-1);
    if (!file->GetReadStatus() || nameLength < 0 || nameLength > kMaxCameraNameBytes) {
        file->SetReadStatus(false);
        return false;
    }
    const TQString storedName = file->ReadString(nameLength);
    if (!file->GetReadStatus()) return false;
    const int32_t storedMode = file->ReadInt32(0);
    if (!file->GetReadStatus()) return false;
    // Everything is read into locals first, so a failure at any later field leaves the set as it
    // was.
    TQRenderCamera storedCamera;
    if (!storedCamera.Read(file)) return false;
    if (!IsCameraFinite(storedCamera)) {
        file->SetReadStatus(false);
        return false;
    }
    TQRenderCameraProjection storedProjection;
    GridBlock grid;
    GuideBlock guides;
    if (!ReadProjection(file, storedProjection) || !ReadGridBlock(file, grid) || !ReadGuideBlock(file, guides))
        return false;
    const bool storedFreeEdited = file->ReadBool(false);
    if (!file->GetReadStatus()) return false;

    // Everything read and checked: the set takes it.
    SetName(storedName);
    mode = storedMode;
    camera = storedCamera;
    projection = storedProjection;
    grid.StoreTo(*this);
    guides.StoreTo(*this);
    freeCameraEdited = storedFreeEdited;
    // The solve comes after both StoreTo calls because it works from the guides, the offset and
    // the moved flag. In free mode the stored camera and projection stand as read.
    if (mode == kCameraSetPerspective) SolveCamera(0, 0);
    return true;
}

void* CameraSet::SaveSnapshot() const
{
    TQMemoryFile file;
    if (!CreateSnapshotFile(file) || !Write(&file)) return nullptr;
    // The memory file is local to this call, so its contents are copied to a heap block that
    // outlives it.
    return render3d::CopyToMainHeap(file, nullptr);
}

bool CameraSet::RestoreSnapshot(void* block)
{
    TQMemoryFile file;
    if (!render3d::AttachMainHeapBlock(file, block)) return false;
    // Goes through the same checks as loading from a file, and replaces the name and mode along
    // with everything else.
    return Read(&file);
}

// Leaves out gridMoved, so restoring this snapshot does not change whether a later solve keeps the
// grid.
void* CameraSet::SaveGridSnapshot() const
{
    GridBlock grid;
    grid.LoadFrom(*this);
    TQMemoryFile file;
    if (!CreateSnapshotFile(file) || !file.WriteUInt32(kCameraGridSnapshotTag) || !WriteGridBlock(&file, grid))
        return nullptr;
    return render3d::CopyToMainHeap(file, nullptr);
}

bool CameraSet::RestoreGridSnapshot(void* block)
{
    TQMemoryFile file;
    if (!render3d::AttachMainHeapBlock(file, block)) return false;
    GridBlock grid;
    // The tag is tested first, so a block of another snapshot kind is refused before any grid
    // field is read.
    if (file.ReadUInt32(0) != kCameraGridSnapshotTag || !file.GetReadStatus() || !ReadGridBlock(&file, grid))
        return false;
    grid.StoreTo(*this);
    return true;
}

// Holds the projection, the guides, the camera offset and the moved flag. The camera itself is
// left out because the restore solves it again.
void* CameraSet::SavePerspectiveSnapshot() const
{
    GuideBlock guides;
    guides.LoadFrom(*this);
    TQMemoryFile file;
    if (!CreateSnapshotFile(file) || !file.WriteUInt32(kCameraPerspectiveSnapshotTag) || !projection.Write(&file) ||
        !WriteGuideBlock(&file, guides))
        return nullptr;
    return render3d::CopyToMainHeap(file, nullptr);
}

bool CameraSet::RestorePerspectiveSnapshot(void* block)
{
    TQMemoryFile file;
    if (!render3d::AttachMainHeapBlock(file, block)) return false;
    TQRenderCameraProjection storedProjection;
    GuideBlock guides;
    if (file.ReadUInt32(0) != kCameraPerspectiveSnapshotTag || !file.GetReadStatus() ||
        !ReadProjection(&file, storedProjection) || !ReadGuideBlock(&file, guides))
        return false;
    projection = storedProjection;
    guides.StoreTo(*this);
    // Must follow StoreTo, since the solve reads the restored guides. If the restored moved flag
    // is false, the solve also rebuilds the grid settings, so this restore can change more than
    // the snapshot holds.
    SolveCamera(0, 0);
    return true;
}
