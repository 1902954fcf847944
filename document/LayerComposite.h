// The composite of a document's layer stack into its canvas buffer: the
// one pass that the document window, the stroke worker's preview and its
// final flush all run.
//
// The rectangle (right/bottom exclusive) is clipped to the canvas and
// filled with the canvas colour; then every visible layer is composited
// from the bottom (the last index) to the top (index 0).
//
// Clipping groups: a base layer with the unbroken run of layers directly
// above it that are masked with the layer below. The base records its
// coverage into the clip plane (cleared over the rectangle first) and
// every member of the run is composited with its alpha multiplied by that
// coverage. A base is drawn normally even when it carries the flag itself
// (a masked layer at the bottom, or above a hidden or missing layer, has
// nothing to clip to and starts the run); a hidden base leaves the plane
// empty and so hides its whole run.
//
// The current layer can be composited together with a pending stroke (the
// work buffer, painting or erasing, limited by a selection mask), and its
// stored pixels can be left out while its text is edited in place.
#pragma once

#include <stdint.h>

#include "core/vm/VMIntSeq.h"
#include "raster/pixels/TQColor64.h"

class LayerObject;

// The memory guard run before each layer: above 0 stops the pass with that
// code (the canvas is then only partly rebuilt).
typedef int32_t (*LayerCompositeGuard)(void* context, int32_t layerIndex);

struct LayerStackComposite {
    TQColor64* target;            // the canvas-sized composite buffer
    int32_t width;                // canvas size
    int32_t height;
    uint32_t canvasColor;         // 0xAARRGGBB under every layer
    LayerObject* const* layers;   // index 0 the top; null entries are skipped
    int32_t layerCount;
    int32_t currentLayer;
    // Two canvas-sized byte planes: the stroke's scratch plane, then the
    // clip plane of the groups. Null: no groups, no stroke outside blocks.
    uint8_t* planes;
    const TQColor64* stroke;      // canvas-sized pending stroke of the current layer, or null
    bool strokeErases;
    const uint8_t* strokeMask;    // canvas-sized selection limiting the stroke, or null
    const VMRect* strokeMaskBounds;  // its inclusive bounds
    bool skipCurrentPixels;       // with a stroke: the current editable text layer's own pixels are left out
    LayerCompositeGuard guard;    // or null
    void* guardContext;

    LayerStackComposite()
        : target(nullptr), width(0), height(0), canvasColor(0), layers(nullptr), layerCount(0), currentLayer(-1),
          planes(nullptr), stroke(nullptr), strokeErases(false), strokeMask(nullptr), strokeMaskBounds(nullptr),
          skipCurrentPixels(false), guard(nullptr), guardContext(nullptr)
    {
    }
};

// 0 when done (also when the rectangle or the canvas is empty), else the
// guard's code.
int32_t CompositeLayerStack(const LayerStackComposite& job, const VMRect& rect);

// The same pass in bands of rows on up to parts threads (ParallelParts.h),
// for the whole composite of a document just read: the same pixels come
// out. Only a job without guard and without pending stroke is parted (any
// other runs as one pass), and every layer must be safe to composite from
// several threads at once: see CanCompositeLayersInParts.
int32_t CompositeLayerStackInParts(const LayerStackComposite& job, const VMRect& rect, int32_t parts);

// True when every layer is a plain raster layer (LayerObjectDraw itself,
// no kind derived from it) held in memory: compositing such a layer only
// reads it.
bool CanCompositeLayersInParts(LayerObject* const* layers, int32_t count);
