// The camera layer: an ordered list of named cameras (CameraSet.h) and the
// index of the current one. It adds no pixels to the picture; over the view
// it draws the reference grid of the current camera and either its
// perspective guides (tool state 0) or the handles of its free camera (tool
// state 1), and only the grid while it is not the current layer. Other
// layers ask it for its current camera (HandleNotification code 0).
//
// Every change goes through ApplyEdit, so that one table applies an edit,
// undoes it and redoes it. The edit types and their value records
// (little-endian; bytes a type does not use are zero; "set" is the set at
// the row):
//   0  (snapshot of a whole set) insert a set restored from it at row 0..n
//   1  zero-terminated name: the set's name
//   2  remove the set
//   3  int32 target: move the set there
//   4  (snapshot of a whole set) restore the set from it
//   5  int32 mode, int32 free-camera flag (-1 keep, 0 clear, 1 set); with a
//      camera snapshot the camera is restored from it
//   6  int32 grid planes mask (0..7)
//   7  int32 grid follows flag
//   8  int32 axis 0..2, int32 line count 1..100
//   9  double grid interval 0.0001..100
//   10 int32 plane (-1 all), int32 moved flag (-1 keep, 0, 1), then 3 (or
//      9 for all) doubles of grid origins
//   11 int32 plane (-1 all): the grid of the plane reset
//   12 (grid snapshot "CSG0") the grid settings restored
//   13 int32 guide end 0..11, int32 which end 0..1, int32 second end (-1
//      none, 0..1), doubles x, y, x2, y2 at 16, 24, 32, 40: guide ends set
//   14 int32 hit code, int32 both lines flag: guides reset
//   15 (perspective snapshot "CSP0") projection and guides restored
//   16 12 doubles: camera offset, then the three grid origins
//   17 int32 free-camera flag (camera snapshot required): camera restored
// An edit whose row is not in the list, whose value lies outside its range
// or whose required snapshot is missing or damaged changes nothing: it is
// refused (false) with a line in the debug log, also during undo and redo.
//
// The tool-window operations below (rename, mode, grid settings, resets,
// grid move) each apply one edit to the current set and record one undo
// step of the old and the new state through the document. An edit whose
// undo step cannot be made (a snapshot or the step refused) is not made.
// Repeated changes of one value (mode, grid planes, follows, line count of
// one axis, interval) coalesce with the newest step while the document
// allows it (ExLayerDocument::PeekExLayerHistory): the step takes the new
// value, and a value back where the step started drops the step.
//
// Stored body after the tag and the extended header: int32 current index,
// int32 count n, then n "CSt0" records. The count is outside input: it must
// fit what the stream still holds (each record takes at least
// kMinCameraSetRecordBytes) before the list is sized, and the index must
// lie within the count.
//
// User-interface thread only.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"
#include "core/containers/TQPtrArray.h"
#include "core/text/TQString.h"
#include "raster/geometry/TQVector.h"
#include "render3d/CameraSet.h"
#include "render3d/LayerObjectEx.h"

class CameraLayerObject;

// Edit types of CameraLayerObject::ApplyEdit.
enum : int32_t {
    kCameraEditInsert = 0,
    kCameraEditRename = 1,
    kCameraEditRemove = 2,
    kCameraEditMove = 3,
    kCameraEditRestoreSet = 4,
    kCameraEditMode = 5,
    kCameraEditGridPlanes = 6,
    kCameraEditGridFollows = 7,
    kCameraEditLineCount = 8,
    kCameraEditInterval = 9,
    kCameraEditGridOrigins = 10,
    kCameraEditResetGrid = 11,
    kCameraEditRestoreGrid = 12,
    kCameraEditGuideEnds = 13,
    kCameraEditResetGuides = 14,
    kCameraEditRestorePerspective = 15,
    kCameraEditOffsetAndOrigins = 16,
    kCameraEditRestoreCamera = 17,
    kCameraEditTypeCount = 18,
};

// The smallest "CSt0" record (an empty name), in bytes.
const int32_t kMinCameraSetRecordBytes = 865;
// The longest name the rename writes (the name dialog's limit).
const int32_t kCameraRenameLimit = 20;

// What the camera layer asks of its kind's tool window and of the shell's
// dialogs (the camera kind's command object answers it).
class CameraLayerHost {
public:
    virtual ~CameraLayerHost();

    // The kind holds its tool window.
    virtual bool HasToolWindow() = 0;
    // The tool window's list row of the set at index shows its name again.
    virtual void UpdateCameraName(CameraLayerObject* layer, int32_t index) = 0;
    // The tool window shows the layer's state again (force: also when it
    // shows this layer; rebuildList: the list is filled anew).
    virtual void BindLayer(CameraLayerObject* layer, bool force, bool rebuildList) = 0;
    // What the last right click hit: the guide or handle code (-1 none),
    // the grid handle picked (-1 none) and its world point.
    virtual void SetRightClickPick(int32_t hitCode, int32_t pickedPlane, const TQVector3Dbl& pickedPoint) = 0;
    // The right-click menu at the pointer, whose commands the tool window
    // carries out.
    virtual void ShowContextMenu() = 0;
    // The name dialog over the main window: true with the entered text,
    // false when it was cancelled.
    virtual bool AskName(TQString& out, const TQString& current, const char* title, int32_t minimum,
                         int32_t maximum) = 0;
    // The program's yes/no message box ("いいえ" the default): 6 yes, 7 no.
    virtual int32_t AskYesNo(const char* text, const char* caption) = 0;
};

class CameraLayerObject : public LayerObjectEx {
public:
    // One camera set for the document, named by MakeNewCameraName, made
    // current (-1 when it could not be added).
    CameraLayerObject(LayerOwner* owner, ExLayerDocument* document, const char* name, ExLayerKind* process);
    ~CameraLayerObject() override;

    // ---- LayerObject --------------------------------------------------------
    // Every set released (the list empty, no current set), the work file
    // deleted.
    void ReleaseResources() override;
    uint32_t GetTag() const override;
    // "【カメラ】".
    void GetDisplayName(TQString& out) const override;
    // A new camera layer of the same document, name and process, then
    // CopyTo; null when that fails.
    LayerObject* CloneResized(bool copyContent, bool copySubLayers, bool subLayerFlag, int32_t width,
                              int32_t height) override;
    bool ReadBody(LayerOwner* owner, TQInflate* stream, uint32_t tag, int32_t version) override;
    bool WriteBody(TQFile* file) override;

    // ---- LayerObjectEx --------------------------------------------------------
    // The canvas tool (CameraLayerEditing.cpp). A press on a guide end
    // (perspective) or a camera handle (free) starts a drag of it; else a
    // press on a grid handle starts a grid drag and puts the pointer onto
    // the handle; else nothing (false). Drags of 5 moves or fewer are clicks
    // and change nothing; later moves draw toggled previews; the release
    // applies one edit with its undo step (repeated drags of the same thing
    // within the coalescing window update that step); a cancel takes the
    // preview away. The release answers -1 (the layer reports no error).
    bool OnPointerDown(TabletStatus& event, int32_t source, int32_t toolState, bool doubleClick) override;
    void OnPointerMove(TabletStatus& event) override;
    int32_t OnPointerUp(TabletStatus& event) override;
    void OnPointerCancel(TabletStatus& event) override;
    // During a grid drag the dragged origin; else the world point of the
    // grid point under the pointer; else empty.
    TQString GetStatusText(const TabletStatus& event) override;
    // Always 1: the layer takes every right-button drag.
    int32_t OnRightButtonDown(TabletStatus& event) override;
    // The right-click menu: what lies under the point goes to the tool
    // window, the pointer moves onto a picked grid point when no guide was
    // hit, and the menu opens. Nothing without a tool window or a set.
    void OnRightButtonUp(TabletStatus& event) override;
    // Code 0 with argument 0: the current set (GetCameraSet); else 0.
    intptr_t HandleNotification(uint32_t code, intptr_t argument, intptr_t a, intptr_t b, intptr_t c, intptr_t d,
                                bool toolActive) override;
    void DrawOverlay(int32_t toolState, const RECT* clip) override;
    bool ApplyEdit(int32_t type, int32_t row, const uint8_t* value, void* block, bool replay) override;
    // Every guide end of every set through the callback (the sets are not
    // solved here).
    bool TransformPointsForImage(ExLayerPointCallback callback, void* context) override;
    bool TransformPointsForLayer(ExLayerPointCallback callback, void* context) override;
    // Every set in perspective mode solved again for the document's canvas;
    // true.
    bool AfterTransform() override;

    // ---- the camera kind's own operations, in slot order -----------------------
    // The set at the current index; null when there is none.
    virtual CameraSet* GetCameraSet();
    // Document, visible, locked, blend mode, opacity and the two switches
    // into target; with copyContent also the current index and a copy of
    // every set, the perspective sets solved again when the canvas size
    // (width x height; 0 x 0 counts as changed) is not the document's.
    virtual bool CopyTo(CameraLayerObject* target, bool copyContent, bool a, bool b, int32_t width,
                        int32_t height);

    // ---- the list --------------------------------------------------------------
    int32_t GetCameraCount() const { return cameras.GetCount(); }
    // The set at index, or null.
    CameraSet* GetCameraAt(int32_t index) const;
    int32_t GetCurrentIndex() const { return currentIndex; }
    // Makes the set at index current (the tool window's list selection;
    // no undo step); false for an index outside the list.
    bool SetCurrentIndex(int32_t index);
    // "カメラ" followed by one more than the largest number any set's name
    // carries after that prefix.
    TQString MakeNewCameraName() const;

    // ---- the tool window's operations on the current set -----------------------
    // Each answers as the window needs it; nothing happens without a set.
    // The name dialog; a new name different from the old one is one step.
    // True.
    bool RenameCurrentCamera();
    // 1 applied, 0 already that mode, -1 refused (the user declined to
    // leave an edited free camera, or the step could not be made).
    int32_t SetCameraMode(int32_t mode);
    // The grid planes (bit 0 XZ, 1 YZ, 2 XY), the grid follows flag, the
    // line count of an axis (0 X, 1 Y, 2 Z; 1..100) and the grid interval
    // (0.0001..100; a change below 1e-6 is none): true when the value is as
    // asked afterwards.
    bool SetGridPlanes(int32_t mask);
    bool SetGridFollows(bool follows);
    bool SetGridLineCount(int32_t axis, int32_t count);
    bool SetGridInterval(double interval);
    // Plane 0..2, or -1 for the whole grid.
    bool ResetCameraGrid(int32_t plane);
    // A guide hit code 12..23 (bothLines: its pair too), else every guide.
    bool ResetCameraGuides(int32_t hitCode, bool bothLines);
    // The camera offset and the three grid origins moved by delta.
    bool MoveGridOrigin(const TQVector3Dbl& delta);
    // The list commands of the tool window: a new set after the current one
    // (duplicate: a copy of the current set), the current set removed (only
    // while two or more are there), the current set moved one place up
    // (-1) or down (+1). Each is one undo step; false when nothing was done.
    bool AddCamera(bool duplicate);
    bool DeleteCurrentCamera();
    bool MoveCurrentCamera(int32_t direction);

    // The grid line end points DrawGrid filled on the last overlay: array
    // 4p + 2f + e holds plane p, family f, starts (e 0) or ends (e 1).
    TQArray<TQVector3Dbl> gridLines[kGridLineArrayCount];

    // ---- the canvas drag ---------------------------------------------------------
    // The steps of the three drags (event, release, cancel): a grid handle
    // (both modes), a guide end (perspective) and a camera handle (free;
    // CameraLayerFreeCamera.cpp). Each erases its previous preview first;
    // a move draws the new one, a release applies the edit, a cancel only
    // erases.
    void DragGridHandle(TabletStatus& event, bool release, bool cancel);
    void DragGuide(TabletStatus& event, bool release, bool cancel);
    int32_t DragCamera(TabletStatus& event, bool release, bool cancel);
    // The previews, drawn by adding 128 to colour channels (drawn twice, a
    // preview is gone again).
    void DrawGridPreview();
    void DrawGuidePreview();
    void DrawCameraPreview();

    // The drag state: the set's mode at the press (-1 before the first),
    // what the press hit (0..11 a grid handle, 12.. a guide end or camera
    // handle; -1), the grabbed grid handle's canvas and world point, the
    // grid drag's world offset, the guide preview line (all 0: none), the
    // free drag's preview camera with its projection, whether a grid
    // preview is drawn, the grid preview's line ends (family 0 starts,
    // ends, family 1 starts, ends) and the status text of a grid drag.
    int32_t dragKind;
    int32_t dragTarget;
    TQVector2Dbl grabPoint;
    TQVector3Dbl grabWorld;
    TQVector3Dbl dragOffset;
    TQLine2Dbl previewLine;
    TQRenderCamera previewCamera;
    TQRenderCameraProjection previewProjection;
    bool previewShown;
    TQArray<TQVector3Dbl> previewLines[4];
    TQString statusOverride;

private:
    // The kind's tool window and dialogs, or null.
    CameraLayerHost* Host() const;
    // The refreshes after an applied edit of the type (the rules of the
    // edit table).
    void RefreshAfterEdit(int32_t type, int32_t row, const uint8_t* value, bool replay);
    // The edit itself; false when it could not be made.
    bool ApplyEditToList(int32_t type, int32_t row, const uint8_t* value, void* block);
    bool ApplyEditToSet(CameraSet& set, int32_t type, const uint8_t* value, void* block);
    // One step of the old and new state pushed, then the new state applied
    // (replay as given); false (nothing applied, the blocks freed) when the
    // step could not be made.
    bool RecordAndApply(int32_t oldKind, const uint8_t* oldValue, void* oldBlock, int32_t newKind,
                        const uint8_t* newValue, void* newBlock, bool replay);
    // A grid drag's world offset for the pointer (the modifier rules); the
    // plane of the dragged handle.
    TQVector3Dbl GridDragOffset(const CameraSet& set, const TabletStatus& event, int32_t plane) const;
    // The edit of a drag at its release: the newest step of the same edit
    // and keys (the first keyBytes of the value) takes the new value from
    // byte valueFrom on, else one step of the old and new value is pushed;
    // then the new state is applied. False (nothing applied) when the step
    // could not be made.
    bool ApplyDragEdit(int32_t kind, const uint8_t* oldValue, const uint8_t* newValue, int32_t keyBytes,
                       int32_t valueFrom);
    // The coalescing of a repeated value change (kinds 5 to 9): 1 handled
    // through the newest step (updated and applied, or dropped), 0 a new
    // step is needed.
    int32_t Coalesce(int32_t kind, const uint8_t* newValue, bool narrow);

    int32_t currentIndex;
    TQObjectArray<CameraSet*> cameras;
};
