// DocumentWindow::ExLayerSite: the document window as its extended layers
// see it (render3d/ExLayerDocument.h). Every answer comes from the window
// (DocumentWindowExLayers.cpp); the site also holds the kind whose tool runs
// in the document (null: none).
//
// User-interface thread only.
#pragma once

#include <stdint.h>

#include "docwindow/DocumentWindow.h"
#include "render3d/ExLayerDocument.h"

class ExLayerKind;

class DocumentWindow::ExLayerSite : public ExLayerDocument {
public:
    explicit ExLayerSite(DocumentWindow& document) : toolKind(nullptr), document_(document) {}

    // ---- CameraSetDocument ------------------------------------------------------
    int32_t GetCanvasWidth() override;
    int32_t GetCanvasHeight() override;
    void GetViewMapping(TQVector2Dbl& centre, TQVector2Dbl& scale) override;
    TQVector2Dbl SnapToWindowPixel(const TQVector2Dbl& canvasPoint) override;
    bool HasFrameBuffer() override;
    // The line between two points in view space (x, y and depth) cut to
    // the camera's near and far planes, into the frame buffer within the
    // clip rectangle.
    void DrawProjectedLine(const TQRenderCamera& camera, uint32_t color, const RECT* clip, const TQVector4Dbl& a,
                           const TQVector4Dbl& b) override;

    // ---- ExLayerDocument --------------------------------------------------------
    int32_t GetZoomPercent() override;
    VMPoint GetCanvasOrigin() override;
    TQSurfacePixels GetOverlaySurface() override;
    bool ClipLineToView(VMPoint out[2], double a, double b, double c) override;
    void MoveCursorToWindowPoint(const VMPoint& point) override;
    int32_t GetDragMoveCount() override;
    TabletStatus GetDragStart() override;
    bool IsCurrentExLayer(const LayerObject* layer) override;
    // The camera answer of the layers (QueryExLayers, camera tag, first
    // that answers).
    CameraSet* GetFirstCameraSet() override;
    int32_t PushExLayerHistory(LayerObject* layer, int32_t undoKind, int32_t undoRow, const void* undoValue,
                               void* undoBlock, int32_t redoKind, int32_t redoRow, const void* redoValue,
                               void* redoBlock) override;
    bool PeekExLayerHistory(LayerObject* layer, int32_t** undoKind, int32_t** undoRow, uint8_t** undoValue,
                            void*** undoBlock, int32_t** redoKind, int32_t** redoRow, uint8_t** redoValue,
                            void*** redoBlock) override;
    bool RevertExLayerHistory(LayerObject* layer) override;

    DocumentWindow& GetDocument() { return document_; }

    // The kind whose tool runs in the document (not owned), or null.
    ExLayerKind* toolKind;

private:
    DocumentWindow& document_;
};
