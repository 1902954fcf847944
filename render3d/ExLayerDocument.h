// What an extended layer (LayerObjectEx.h) knows of its document beyond the
// camera sets' view (CameraSetDocument): the zoom and the canvas origin in
// the window, the frame buffer to draw overlays into, the view's line
// clipping, the running drag's press and move count, the document's
// current layer and the undo steps of extended-layer edits with their
// coalescing.
//
// The document window implements it (docwindow/DocumentWindow.h); tests
// use small implementations of their own.
//
// Undo steps of extended-layer edits: each state is an edit type, a row, a
// value record of ExLayerValueBytes bytes and an optional snapshot block of
// the program heap. PushExLayerHistory makes one step of the old state
// (undo) and the new one (redo) and takes both blocks in every case. The
// newest such step can be looked at and changed in place within the
// coalescing window (PeekExLayerHistory: nothing undone since, at most
// 5000 ms since the push, exactly one record on each side, both of this
// layer), or taken back (RevertExLayerHistory: its old state applied, the
// step dropped).
//
// User-interface thread only.
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"
#include "core/text/TQString.h"
#include "core/vm/VMIntSeq.h"
#include "raster/surface/TQSurfaceDraw.h"
#include "render3d/CameraSetDocument.h"
#include "win32/TabletStatus.h"

class CameraSet;
class LayerObject;

// The size of an edit's value record.
const int32_t kExLayerValueBytes = 128;

class ExLayerDocument : public CameraSetDocument {
public:
    // ---- view -----------------------------------------------------------------
    // The zoom in percent (100 = 1:1).
    virtual int32_t GetZoomPercent() = 0;
    // The window point of canvas pixel (0, 0): a canvas point p shows at
    // p x zoom / 100 + origin, truncated.
    virtual VMPoint GetCanvasOrigin() = 0;
    // The frame buffer as a pixel array (empty while there is none).
    virtual TQSurfacePixels GetOverlaySurface() = 0;
    // The part of the line a x + b y + c = 0 (canvas units) that crosses the
    // view, as two window points; false when a and b are both below 1e-6 in
    // size or the line misses the view.
    virtual bool ClipLineToView(VMPoint out[2], double a, double b, double c) = 0;
    // Moves the pointer to a window point of the view.
    virtual void MoveCursorToWindowPoint(const VMPoint& point) = 0;

    // ---- the running pointer drag of the layer's own tool --------------------
    // The moves of the drag so far (0 at the press; each move counts before
    // the layer sees it).
    virtual int32_t GetDragMoveCount() = 0;
    // The press as the document keeps it: the event after the layer's press
    // handler had its say (a snapped window position included).
    virtual TabletStatus GetDragStart() = 0;

    // ---- layers ---------------------------------------------------------------
    // True when the layer is the one that counts as current: the current
    // layer, or its current sub-layer when it holds sub-layers.
    virtual bool IsCurrentExLayer(const LayerObject* layer) = 0;
    // The current camera set of the first camera layer in the layer list
    // that has one (the model layer picks and places with it), or null.
    virtual CameraSet* GetFirstCameraSet() { return nullptr; }

    // ---- undo steps -----------------------------------------------------------
    // -1 when the layer is not in the document (the blocks are freed then
    // too), 2 when the step could not be made (freed as well), else 0.
    virtual int32_t PushExLayerHistory(LayerObject* layer, int32_t undoKind, int32_t undoRow, const void* undoValue,
                                       void* undoBlock, int32_t redoKind, int32_t redoRow, const void* redoValue,
                                       void* redoBlock) = 0;
    // The newest step's states as pointers into its records; false with
    // every output null when no step of this layer coalesces.
    virtual bool PeekExLayerHistory(LayerObject* layer, int32_t** undoKind, int32_t** undoRow, uint8_t** undoValue,
                                    void*** undoBlock, int32_t** redoKind, int32_t** redoRow, uint8_t** redoValue,
                                    void*** redoBlock) = 0;
    // Applies the newest step's old state and drops the step; false when
    // the newest step is not one of this layer.
    virtual bool RevertExLayerHistory(LayerObject* layer) = 0;
};
