// What the document window calls on a whole-image process while it applies
// it (DocumentWindow::ApplyImageProcess). The shell's ImageProcess family
// implements these operations; the document only sees this interface, so
// that it depends on nothing above it.
//
// Rectangles given as "exclusive" have right and bottom one past the last
// pixel; an empty one is (0, 0, -1, -1).
#pragma once

#include <stdint.h>

#include "core/vm/VMIntSeq.h"
#include "raster/pixels/TQColor64.h"

// Largest canvas side a process may ask for.
const int32_t kImageProcessMaxSide = 5120;

// Layer actions a process answers from ProcessLayer.
enum : int32_t {
    kImageLayerReplace = 0,  // the result replaces the layer's pixels
    kImageLayerRemove = 1,   // remove the layer (the only layer is replaced instead)
    kImageLayerInsert = 2,   // keep the layer; insert the result above it as a new layer
};

class ImageProcessOperations {
public:
    // Number of phases of one apply; 0 or less runs none.
    virtual int32_t GetPhaseCount() = 0;
    // Start of a phase (0 first). width and height hold the canvas size on
    // entry and receive the size the phase produces. composite: the
    // composited canvas (old size); selectionMask: one byte per canvas pixel
    // or null when the selection is not used; selectionBounds inclusive.
    // Setting *readOnly to 1 makes the phase a pass that only reads.
    // Above 0 process the layers; -1 skip the phase; 0 or below -1 cancel.
    virtual int32_t RunPhase(int32_t phase, int32_t* width, int32_t* height, const TQColor64* composite,
                             const uint8_t* selectionMask, const VMRect* selectionBounds, int32_t* readOnly) = 0;
    // One layer (subLayer -1) or sub-layer. source: the layer's pixels at
    // the old canvas size; sourceRect its pixel bounds (exclusive) or null
    // when it has none. destination: a buffer of the phase's size, cleared;
    // destinationRect (empty on entry) receives the area written
    // (exclusive). vectorContent: text and path layers, whose pixels the
    // document rebuilds (only the rectangle matters). The last six carry the
    // layer's properties in and out; name is a 64-byte Shift-JIS buffer.
    // False stops the apply as cancelled.
    virtual bool ProcessLayer(int32_t phase, int32_t layer, int32_t subLayer, int32_t groupId,
                              TQColor64* destination, VMRect* destinationRect, const TQColor64* source,
                              const VMRect* sourceRect, bool vectorContent, int32_t* layerAction, int32_t* visible,
                              int32_t* blendMode, int32_t* opacity, int32_t* maskWithBelow, char* name) = 0;
    // Brush-size factors of a path layer (preset by the caller).
    virtual void AdjustScale(int32_t phase, int32_t layer, double* scaleX, double* scaleY) = 0;
    // Moves one point of vector content from old to new canvas coordinates;
    // false when it cannot be mapped.
    virtual bool AdjustLocate(int32_t phase, int32_t layer, int32_t subLayer, double* x, double* y) = 0;

protected:
    ~ImageProcessOperations() = default;
};

// The context handed with DocumentWindow::AdjustPointsByImageProcess to an
// extended layer.
struct ImageProcessAdjustContext {
    ImageProcessOperations* process;
    int32_t phase;
    int32_t layer;
    int32_t subLayer;  // -1
};
