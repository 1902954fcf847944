// The extended layers: layer kinds whose content is not pixels but values
// the user edits with the layer's own tool and tool window. LayerObjectEx
// is their base; SceneLayerObject (a named placeholder that draws and
// stores nothing) is the simplest kind, CameraLayerObject
// (CameraLayerObject.h) the camera kind, ModelLayerObject
// (ModelLayerObject.h) the model kind.
//
// Every extended layer is made by, and stays bound to, the command object
// of its kind (ExLayerKind below; the shell's InternalExLayerProcess
// implements it), which owns the kind's tool window. The document window
// drives an extended layer only through the operations LayerObjectEx adds
// to LayerObject, in this slot order after LayerObject's: the pointer
// press, move, release and cancel of the layer's own tool, the status-bar
// text, the right button (down, up), notifications, the overlay drawn over
// the view, the recorded edit (ApplyEdit, the one way every change is
// made, undone and redone), the point transforms of image and layer
// processes and the step after them.
//
// Kind code 6 for every extended kind; numeric tags (little-endian words):
// scene 0x3D6A454D, camera 0x5593FB48, model 0x3386D84E
// (document/LayerObject.h).
//
// Stored record (clipboard blocks and native documents): the tag, the
// extended header, then the kind's body. The extended header, after the
// tag (little-endian int32):
//   0  blend mode   written 0; read: unsigned at most 13, ignored
//   4  opacity      written 100; read: unsigned at most 100, ignored
//   8  flags        bit 0 visible, bit 3 locked (other bits 0; ignored)
//   12 group id     written 0; read: at least 0, ignored
//   16 name length  0..60 (unsigned)
//   20 name bytes   Shift-JIS, no terminator
// The reader always takes these 20 bytes, whatever the data version; a
// short read or a field out of range refuses the record.
//
// Blend mode and opacity keep their defaults (normal, 100): an extended
// layer contributes nothing to the composite, has no sub-layers, no
// content bounds and no pixels.
//
// User-interface thread only.
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"
#include "core/text/TQString.h"
#include "document/LayerObject.h"
#include "raster/geometry/TQMatrix.h"
#include "raster/geometry/TQVector.h"
#include "raster/surface/TQSurfaceDraw.h"
#include "win32/TabletStatus.h"

struct TQRenderCamera;  // render3d/TQRenderCamera.h
class ExLayerDocument;
class CameraLayerHost;
class LayerObjectEx;
class ModelLayerHost;

// A point transform of an image or layer process: operation 0 maps the
// canvas point (*x, *y) in place; false stops the walk.
typedef bool (*ExLayerPointCallback)(void* context, int32_t operation, double* x, double* y);

// The command object of an extended kind as its layers and the document
// window see it.
class ExLayerKind {
public:
    virtual ~ExLayerKind();

    // The kind's layer tag.
    virtual uint32_t GetLayerTag() = 0;

    // ---- the document window's side of the layer's own tool -----------------
    // The tool state the layer's tool starts in (0 or more), or -1 when the
    // kind has no tool for it.
    virtual int32_t GetToolState(ExLayerDocument* document, LayerObjectEx* layer) = 0;
    // Binds the kind's tool window to the layer while its tool runs, and
    // lets it go.
    virtual void AttachLayer(ExLayerDocument* document, LayerObjectEx* layer) = 0;
    virtual void DetachLayer(ExLayerDocument* document) = 0;
    // Shows the kind's tool window without activating it, or hides it.
    virtual void ShowToolWindow(bool show) = 0;

    // ---- what the kind's layers ask of the shell ----------------------------
    // The main window on its active document: 0 restarts the extended
    // layer's tool, 1 composites the canvas and renders the view, 2 (with
    // flag) lays the view out again, then invalidates the window.
    virtual void RefreshActiveDocument(int32_t mode, int32_t flag) = 0;
    // The camera kind's tool window and dialogs (null for the other kinds).
    virtual CameraLayerHost* GetCameraHost();
    // The model kind's tool window and model file (null for the other
    // kinds; render3d/ModelLayerObject.h).
    virtual ModelLayerHost* GetModelHost();
};

// The kind whose tool window shows: one for the program, the kind of the
// active document's current extended layer (null: none). A kind is
// forgotten here when it is destroyed.
ExLayerKind* GetShownExLayerKind();
void SetShownExLayerKind(ExLayerKind* kind);

class LayerObjectEx : public LayerObject {
public:
    // owner: the document as its layers know it; document: the same
    // document as the extended layers see it (either may be null for a
    // layer without a document). process null: an unbound layer.
    LayerObjectEx(LayerOwner* owner, ExLayerDocument* document, const char* name, ExLayerKind* process);
    // Deletes the work file first, then the LayerObject part.
    ~LayerObjectEx() override;

    // ---- LayerObject --------------------------------------------------------
    int32_t GetKind() const override;
    // True; with requireBound only while a process is bound.
    bool IsExtended(bool requireBound) override;
    // The extended header (the top of this file).
    bool ReadHeader(TQInflate* stream, int32_t version) override;
    bool WriteHeader(TQFile* file) override;

    // ---- the operations extended layers add, in slot order ------------------
    // source: 1 mouse, 2 pen. True starts the layer's own drag; the base
    // ignores the press.
    virtual bool OnPointerDown(TabletStatus& event, int32_t source, int32_t toolState, bool doubleClick);
    virtual void OnPointerMove(TabletStatus& event);
    // -1, or an error code above 0 that the shell shows.
    virtual int32_t OnPointerUp(TabletStatus& event);
    virtual void OnPointerCancel(TabletStatus& event);
    // The text of status-bar part 4 for the point (the base: empty).
    virtual TQString GetStatusText(const TabletStatus& event);
    // Above 0 the layer takes the right-button drag, below 0 handled, 0 the
    // document runs its own right-button action (the base).
    virtual int32_t OnRightButtonDown(TabletStatus& event);
    virtual void OnRightButtonUp(TabletStatus& event);
    // An answer by code (the base: 0); toolActive: an extended layer's tool
    // runs in the document.
    virtual intptr_t HandleNotification(uint32_t code, intptr_t argument, intptr_t a, intptr_t b, intptr_t c,
                                        intptr_t d, bool toolActive);
    // Draws the layer's guides into the document's frame buffer within the
    // clip rectangle (window pixels, right and bottom exclusive; null: the
    // whole frame buffer); tool state -1 when the layer is not current.
    virtual void DrawOverlay(int32_t toolState, const RECT* clip);
    // One edit of the kind's edit table: type, row, a value record of
    // kExLayerValueBytes bytes (or null), a snapshot block (or null), the
    // replay flag of undo and redo. False when the edit could not be made
    // (nothing changed); the base makes none.
    virtual bool ApplyEdit(int32_t type, int32_t row, const uint8_t* value, void* block, bool replay);
    // The layer's canvas points through a process's callback; true when
    // every point went through. The base has none (false).
    virtual bool TransformPointsForImage(ExLayerPointCallback callback, void* context);
    virtual bool TransformPointsForLayer(ExLayerPointCallback callback, void* context);
    // After an image process: the layer rebuilds what follows from its
    // points (the base: nothing, false).
    virtual bool AfterTransform();
    // The canvas point of an event's window position at the document's
    // zoom and origin, and a canvas point in the window (kept within the
    // window's integer range).
    TQVector2Dbl CanvasOf(const TabletStatus& event) const;
    VMPoint WindowOf(const TQVector2Dbl& canvas) const;
    // Draws the world segment from a to b onto the overlay surface with the
    // pixel effect as the camera shows it: matrix is the camera's view x
    // projection for the canvas, centre and scale the document's view
    // mapping (canvas = centre + ndc x scale). The segment is cut where its
    // depth falls below the camera's near depth (nothing when both ends
    // do), divided by depth, shifted by the view offset, clipped to the
    // view volume's x and y and drawn between the window points.
    void DrawCameraSegment(const TQSurfacePixels& surface, const TQRenderCamera& camera, const TQMatrix4Dbl& matrix,
                           const TQVector2Dbl& centre, const TQVector2Dbl& scale, const TQVector3Dbl& a,
                           const TQVector3Dbl& b, const TQPixelEffect& effect) const;

    ExLayerKind* process;       // not owned; null: unbound
    ExLayerDocument* document;  // not owned
};

class SceneLayerObject : public LayerObjectEx {
public:
    SceneLayerObject(LayerOwner* owner, ExLayerDocument* document, const char* name, ExLayerKind* process);
    ~SceneLayerObject() override;

    uint32_t GetTag() const override;
    // "【シーン】".
    void GetDisplayName(TQString& out) const override;
    // A new scene layer of the same document, name and process (visible and
    // unlocked); null when memory is refused.
    LayerObject* CloneResized(bool copyContent, bool copySubLayers, bool subLayerFlag, int32_t width,
                              int32_t height) override;
    // The body is empty: nothing is read or written. ReadBody fails only for
    // a foreign expected tag (0 means the layer's own).
    bool ReadBody(LayerOwner* owner, TQInflate* stream, uint32_t tag, int32_t version) override;
    bool WriteBody(TQFile* file) override;

    // The copy operation of the scene kind: the document of this layer;
    // nothing else to copy. True.
    virtual bool CopyTo(SceneLayerObject* target, bool copyContent, bool a, bool b, int32_t width, int32_t height);
};
