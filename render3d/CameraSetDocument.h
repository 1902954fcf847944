// What a camera set knows of its document: the canvas size, the view
// mapping from normalized device coordinates to canvas pixels, the window
// pixels of the view and the drawing of 3-D lines into its frame buffer.
// The document window implements it; tests and the model layer's local
// camera use small implementations of their own.
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"
#include "raster/geometry/TQVector.h"

struct TQRenderCamera;  // render3d/TQRenderCamera.h

class CameraSetDocument {
public:
    virtual ~CameraSetDocument() {}

    // The canvas in pixels; 0 x 0 while no canvas buffer is attached.
    virtual int32_t GetCanvasWidth() = 0;
    virtual int32_t GetCanvasHeight() = 0;
    // canvas = centre + ndc x scale; set with the canvas buffers to
    // centre (w / 2, h / 2) and scale (w / 2, -h / 2).
    virtual void GetViewMapping(TQVector2Dbl& centre, TQVector2Dbl& scale) = 0;
    // A canvas point taken to the whole window pixel it falls on at the
    // view's zoom and scroll origin (truncated), and back to canvas pixels.
    virtual TQVector2Dbl SnapToWindowPixel(const TQVector2Dbl& canvasPoint) = 0;

    // The view has a frame buffer to draw into.
    virtual bool HasFrameBuffer() = 0;
    // Draws the 3-D line from a to b, given in homogeneous clip coordinates
    // of the camera's view and projection, in the 32-bit colour within the
    // clip rectangle (window pixels, right and bottom exclusive; null: the
    // whole view): clipped at the camera's near and far depths, divided by
    // depth, shifted by its view offset and mapped through the view mapping
    // and the zoom.
    virtual void DrawProjectedLine(const TQRenderCamera& camera, uint32_t color, const RECT* clip,
                                   const TQVector4Dbl& a, const TQVector4Dbl& b) = 0;
};
