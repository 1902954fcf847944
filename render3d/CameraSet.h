// One named camera of a camera layer: a perspective guide solved from up to
// three vanishing points that the user sets by dragging pairs of guide
// lines over the canvas (perspective mode, "パース"), or a freely placed 3D
// camera (free mode, "自由"), with the settings of the 3D reference grid
// drawn through it. The model layer owns one as its local camera.
//
// CameraSet.cpp holds the object, its defaults, the stored record "CSt0"
// and the undo snapshots ("CSt0" whole, "CSG0" grid, "CSP0" perspective);
// CameraSetSolve.cpp turns the guides into vanishing points and a camera;
// CameraSetPick.cpp draws the grid, hit-tests guides and handles and picks
// points on the grid planes.
//
// World axes for the grid: 0 X, 1 Y (up), 2 Z. Grid plane 0 (XZ) spans X
// and Z, plane 1 (YZ) Y and Z, plane 2 (XY) X and Y. Guide vanishing points
// 0 and 1 belong to the horizontal directions, 2 to the vertical one.
//
// Stored values are outside input: a record whose name is longer than
// kMaxCameraNameBytes, whose line counts or interval lie outside the
// ranges below (the tool window's), whose projection count or axes are out
// of range, whose booleans are not 0 or 1 or whose numbers are not finite
// is refused whole, the set unchanged. The drawing and picking code checks
// the same ranges again before a count sizes an array or the interval
// divides, so a set edited into a bad state draws and picks nothing.
//
// User-interface thread only.
#pragma once

#include <stdint.h>

#include "core/TQObject.h"
#include "core/TQPlatform.h"
#include "core/containers/TQArray.h"
#include "core/io/TQFile.h"
#include "core/io/TQSettingsFile.h"
#include "raster/geometry/TQVector.h"
#include "render3d/CameraSetDocument.h"
#include "render3d/TQRenderCamera.h"
#include "render3d/TQRenderCameraProjection.h"

const uint32_t kCameraSetTag = TQFourCC("CSt0");
const uint32_t kCameraGridSnapshotTag = TQFourCC("CSG0");
const uint32_t kCameraPerspectiveSnapshotTag = TQFourCC("CSP0");

// The set's modes.
const int32_t kCameraSetPerspective = 0;
const int32_t kCameraSetFree = 1;

// Bounds of the stored values.
const int32_t kMaxCameraNameBytes = 127;  // a name fits the 128-byte rename record
const int32_t kMinGridLineCount = 1;
const int32_t kMaxGridLineCount = 100;
const double kMinGridInterval = 0.0001;
const double kMaxGridInterval = 100.0;

// Guide hit codes: 12 + 4 x vanishing point + 2 x line (0 A, 1 B) + end
// (0 first, 1 second).
const int32_t kGuideHitFirst = 12;
const int32_t kGuideHitLast = 23;
// Handle codes of HitTestAxisHandles.
const int32_t kHandlePrincipalPoint = 12;
const int32_t kHandleGuideLine0 = 13;      // 13 + guide line of the projection
const int32_t kHandleVerticalPoint = 16;
const int32_t kHandleHorizontalPoint0 = 17;  // 17 + vanishing point index
// Grid handle codes of PickGridHandle: a node of plane p is p; a grid line
// along the plane's axis k is 3 + 2p + k; with the extended flag, the bare
// plane is 9 + p.
const int32_t kGridHandleLine0 = 3;
const int32_t kGridHandlePlane0 = 9;
// The twelve line-end arrays of DrawGrid: 4 x plane + 2 x family + (0
// starts, 1 ends).
const int32_t kGridLineArrayCount = 12;

class CameraSet : public TQObject {
public:
    // A null or empty name gives the object's default name. Sets the
    // default guides, solves the camera and, with a document, the grid
    // defaults.
    CameraSet(CameraSetDocument* owner, const char* name);
    // Every field, the derived ones included, and the name; the copy starts
    // with no holders.
    CameraSet(const CameraSet& other) = default;
    CameraSet& operator=(const CameraSet& other) = default;
    ~CameraSet() override;

    // Plane 0, 1 or 2: that plane's origin to the default; negative: all
    // three origins, and the planes (XZ only), following, the interval 1
    // and the line counts 5. Nothing without a document.
    void ResetGrid(int32_t plane);
    // A guide hit code 12..23 resets the hit line (bothLines: both lines of
    // its vanishing point) to its default; any other code resets all six,
    // the camera offset and the moved-grid flag. Then solves the camera.
    void ResetGuides(int32_t hitCode, bool bothLines);
    // The default guide line i (0..5) of the document's canvas.
    void GetDefaultGuide(int32_t line, double out[4]) const;
    // The default grid origin: 5 units ahead of the eye and 1 below in free
    // mode or with a solved camera, else (0, -1, -5).
    TQVector3Dbl GetDefaultGridOrigin() const;

    // Rebuilds the vanishing points, the camera, its projection, the axis
    // mapping and, unless the grid was moved, the grid settings from the
    // guides. A size below 1 takes the size and view mapping from the
    // document.
    void SolveCamera(int32_t width, int32_t height);

    // The "CSt0" record. Read refuses a record that breaks the bounds at
    // the top of this file (false, set unchanged); in perspective mode it
    // solves the camera from the stored guides.
    bool Write(TQFile* file) const;
    bool Read(TQFile* file);

    // Snapshots of the program heap for undo steps; null when one cannot
    // be made (no memory file, a failed write, a refused block): the caller
    // then refuses its edit rather than record a step that restores
    // nothing. The restores read a whole block or change nothing (false for
    // a null, foreign or damaged block); the perspective restore solves the
    // camera afterwards.
    void* SaveSnapshot() const;
    bool RestoreSnapshot(void* block);
    void* SaveGridSnapshot() const;
    bool RestoreGridSnapshot(void* block);
    void* SavePerspectiveSnapshot() const;
    bool RestorePerspectiveSnapshot(void* block);

    // Guide hit code 12..23 of the first guide line whose infinite line
    // lies within radius of the point, or -1.
    int32_t HitTestGuides(double radius, const TQVector2Dbl& point) const;
    // Handle code of the projection under the point: 16 the vertical
    // vanishing point, 17 + i a horizontal one, 13 + i a guide line, 12 the
    // principal point; -1.
    int32_t HitTestAxisHandles(double radius, const TQVector2Dbl& point) const;
    // Free mode, or perspective mode with a solved camera: only then are
    // a grid drawn and points picked on it (the default guides, all pairs
    // parallel, solve no camera).
    bool HasUsableCamera() const
    {
        return mode == kCameraSetFree || (mode == kCameraSetPerspective && projection.count > 0);
    }
    // Fills the caller's twelve arrays with the grid lines' end points and
    // draws them through the document.
    void DrawGrid(const RECT* clip, TQArray<TQVector3Dbl>* lineArrays) const;
    // The plane (0..2) of the grid node or line nearest the point, with the
    // snapped canvas point and its world point; -1.
    int32_t PickGridPoint(TQVector2Dbl& outPoint, TQVector3Dbl& outWorld, const TQVector2Dbl& point,
                          double tolerance) const;
    // The point on the plane through planePoint spanned by the two
    // directions, snapped to grid plane row (0..2, when shown) within
    // tolerance; false when the ray misses it in front of the camera.
    bool PickPlanePoint(TQVector2Dbl& outPoint, TQVector3Dbl& outWorld, const TQVector2Dbl& point, int32_t row,
                        const TQVector3Dbl& planePoint, const TQVector3Dbl& directionA,
                        const TQVector3Dbl& directionB, double tolerance) const;
    // Grid handle code 0..11 (see above) under the point, or -1.
    int32_t PickGridHandle(TQVector2Dbl& outPoint, TQVector3Dbl& outWorld, const TQVector2Dbl& point,
                           int32_t excludedPlane, bool extended, double tolerance) const;

    CameraSetDocument* document;  // not owned
    int32_t mode;
    TQRenderCamera camera;
    TQRenderCameraProjection projection;
    // Bit 0 XZ, bit 1 YZ, bit 2 XY.
    int32_t gridPlanes;
    // Dragging one plane's origin moves all three.
    bool gridFollows;
    TQVector3Dbl gridOrigins[3];
    // Half line counts along X, Y, Z: 2n + 1 lines per direction.
    int32_t gridLineCounts[3];
    double gridInterval;
    // Canvas pixels (x1, y1, x2, y2): lines A and B of vanishing point 0,
    // then of 1, then of 2.
    double guideLines[6][4];
    // World offset added to the solved eye and target.
    TQVector3Dbl cameraOffset;
    // A grid origin was dragged in perspective mode: solving keeps the grid.
    bool gridMoved;
    // The free camera was edited: going back to perspective mode asks.
    bool freeCameraEdited;

    // Derived by the solve.
    bool vanishingValid[3];
    TQVector2Dbl vanishingPoints[3];
    // For each vanishing point of the projection, the nearest valid guide
    // vanishing point, -1 none.
    int32_t axisVanishing[3];
};
