// The model layer: a 3D model rendered into pixels of its own. It holds a
// 32-bit ARGB bitmap (transparent at creation) that it composites like a
// raster layer, and the render scene of a model file (TQRenderScene.h)
// loaded when the layer is made, with the camera and lights of that file
// (the default ones when the file has none).
//
// Its canvas tool, while the model tool window is in its creation mode
// (tool state 1), drags a rectangle on a grid plane of the document's
// camera: the current set of the first camera layer that has one, else the
// layer's own "ローカルカメラ" (free mode, orbit camera, its grid drawn over
// the view while the layer's tool runs). The band shows as
// a toggled preview; on release the rectangle's corners are projected to
// the canvas and the scene is rendered into the rectangle that bounds them
// (the whole bitmap when that has no area), with a renderer and buffers of
// the render's own size, never the document's. The render is copied into
// the bitmap clipped to the bitmap's size, so a layer of another size (a
// clone) or without a bitmap (after ReleaseResources) never reads or
// writes outside a buffer.
//
// The stored body is empty: a model layer read back is a new layer that
// loads its scene from the model file setting again and starts
// transparent. The model file path is the shell's per-user setting
// (ModelLayerHost), never taken from a document or the clipboard.
//
// User-interface thread only.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"
#include "core/text/TQString.h"
#include "raster/geometry/TQVector.h"
#include "render3d/CameraSet.h"
#include "render3d/LayerObjectEx.h"
#include "render3d/TQRenderCamera.h"
#include "render3d/TQRenderLight.h"
#include "render3d/TQRenderModel.h"
#include "render3d/TQRenderScene.h"

class TQBitmap;

// The name of the model layer's own camera set.
extern const char kModelLocalCameraName[];
// The most pixels one render may take (colour and depth of its size).
const int64_t kModelRenderMaxPixels = int64_t(8192) * 8192;

// What the model layer asks of its kind (the shell's model command).
class ModelLayerHost {
public:
    virtual ~ModelLayerHost() {}
    // The model tool window is open.
    virtual bool HasModelToolWindow() = 0;
    // The tool window's "座標刻み" and step; false leaves the caller's
    // values (snap on, 0.001) when a control is not there.
    virtual void GetModelSnap(bool& snap, double& step) = 0;
    // The model file every new model layer loads (the per-user setting).
    virtual TQString GetModelFilePath() = 0;
    // The decoder of the images inside model files (may be null).
    virtual TQRenderSceneImageDecoder GetModelImageDecoder() = 0;
};

class ModelLayerObject : public LayerObjectEx {
public:
    // A bitmap of width x height (each taken from the document's canvas
    // when below 1), all 0; the local camera set; the scene loaded from the
    // host's model file path (none without a host: an empty scene).
    ModelLayerObject(LayerOwner* owner, ExLayerDocument* document, const char* name, int32_t width, int32_t height,
                     ExLayerKind* process);
    ~ModelLayerObject() override;

    // ---- LayerObject --------------------------------------------------------
    // Releases the scene, the local camera set and the bitmap, then deletes
    // the work file.
    void ReleaseResources() override;
    uint32_t GetTag() const override;
    // "【モデル】".
    void GetDisplayName(TQString& out) const override;
    // A new model layer of the same document, name and process with an
    // empty bitmap of the given size; null when it cannot be made.
    LayerObject* CloneResized(bool copyContent, bool copySubLayers, bool subLayerFlag, int32_t width,
                              int32_t height) override;
    // Nothing is read or written; ReadBody fails for a foreign tag.
    bool ReadBody(LayerOwner* owner, TQInflate* stream, uint32_t tag, int32_t version) override;
    bool WriteBody(TQFile* file) override;
    // Whole: the rectangle grown over the bitmap; otherwise the bounds of
    // the pixels with alpha (right and bottom exclusive, or inclusive).
    void GetContentBounds(VMRect& rect, bool whole, bool inclusive) override;
    bool HasBlendMode() override;
    bool HasOpacity() override;
    // Regions are canvas rectangles with right and bottom exclusive (null:
    // the whole bitmap), clipped to the bitmap first.
    // The bitmap over the region into the ARGB32 buffer at targetRect,
    // copied or blended over it.
    void CopyToArgb32(uint32_t* target, const VMRect& targetRect, const VMRect* region, bool composite) override;
    // The bitmap over the region onto the composite buffer with the layer's
    // blend mode and opacity.
    void Composite(TQColor64* target, int32_t targetWidth, int32_t targetHeight, const VMRect& region,
                   uint8_t* plane, uint32_t flags, uint32_t flags2, const TQColor64* overlay, bool overlayErases,
                   const uint8_t* mask, const VMRect* maskRect, bool honourProtect) override;
    // One byte of the bitmap's pixels (0 red, 1 green, 3 alpha, else blue)
    // over the region into the plane at the same positions.
    void CopyChannelTo(int32_t channel, uint8_t* plane, int32_t planeWidth, int32_t planeHeight,
                       const VMRect* region) override;

    // ---- LayerObjectEx --------------------------------------------------------
    // Tool state 1 with the tool window open and a grid point under the
    // pointer starts the rectangle (the pointer put on the picked point).
    bool OnPointerDown(TabletStatus& event, int32_t source, int32_t toolState, bool doubleClick) override;
    void OnPointerMove(TabletStatus& event) override;
    // The render on release; -1.
    int32_t OnPointerUp(TabletStatus& event) override;
    void OnPointerCancel(TabletStatus& event) override;
    // The world point of the grid point under the pointer, or empty.
    TQString GetStatusText(const TabletStatus& event) override;
    // While the layer's tool runs on the local camera (no camera layer, or
    // one whose camera is not solved), that camera's grid: the one the
    // rectangle is dragged on.
    void DrawOverlay(int32_t toolState, const RECT* clip) override;
    // 1: the layer takes the right-button drag (no eyedropper over it).
    int32_t OnRightButtonDown(TabletStatus& event) override;
    bool ApplyEdit(int32_t type, int32_t row, const uint8_t* value, void* block, bool replay) override;

    // ---- the model kind's own operations --------------------------------------
    // The current set of the document's first camera layer that has one
    // and whose camera can pick (free, or perspective with a solved
    // camera), else the local camera set (null after ReleaseResources): a
    // camera layer still at its default guides shows no grid to drag on.
    virtual CameraSet* GetCameraSet();
    // The document of this layer into target; true.
    virtual bool CopyTo(ModelLayerObject* target, bool copyContent, bool a, bool b, int32_t width, int32_t height);

    // Loads the scene, camera and lights from the model file; false when
    // the file cannot be read (the scene is then empty).
    bool LoadScene(const char* path, TQRenderSceneImageDecoder decoder);
    // The scene rendered into the canvas rectangle (right and bottom
    // exclusive; null or without area: the whole bitmap) and copied into
    // the bitmap, which is cleared first. False when nothing could be
    // rendered (no bitmap, a render too large, no memory); the bitmap is
    // then unchanged.
    bool RenderInto(const VMRect* placement);
    // The canvas rectangle that bounds the projected corners of the world
    // rectangle c0..c3 through the camera set; false when a corner lies
    // behind the camera or the bounds have no area.
    bool ProjectRectangle(const CameraSet& set, const TQVector3Dbl corners[4], VMRect& out) const;

    bool IsSceneLoaded() const { return sceneLoaded; }
    const TQRenderScene& GetScene() const { return scene; }
    TQBitmap* GetBitmap() const { return bitmap; }
    CameraSet* GetLocalCameraSet() const { return localCamera; }

    TQRenderCamera sceneCamera;
    TQRenderLightSet sceneLights;
    // The scene file had a camera of its own (the model is rendered where
    // it stands; without one it is placed one unit before the camera).
    bool sceneHasCamera;

    // ---- the rectangle drag -----------------------------------------------------
    int32_t dragState;  // -1 before the first press, 1 from then on
    CameraSet* dragCamera;  // not owned
    bool snap;
    double step;
    int32_t plane;
    TQVector3Dbl planeOrigin;
    TQVector3Dbl axisU, axisV;
    TQVector3Dbl startPoint;
    TQVector3Dbl currentPoint;
    bool bandShown;

private:
    ModelLayerHost* Host() const;
    // The rectangle's corners from the start and current points.
    void GetCorners(TQVector3Dbl corners[4]) const;
    void DragRectangle(TabletStatus& event, bool release, bool cancel);
    void DrawRectanglePreview();
    void ClipToBitmap(const VMRect& region, VMRect& out) const;

    TQBitmap* bitmap;
    CameraSet* localCamera;
    TQArray<TQVector3Dbl> gridLines[kGridLineArrayCount];
    TQRenderScene scene;
    bool sceneLoaded;
};
