// StrokeState: everything a brush stroke reads and writes while it is drawn,
// kept together so that the document window holds it as one member and the
// stroke worker, the release handler, the shape and path tools and the
// replay of a recorded stroke all draw through the same state.
//
// Threads: while a stroke runs on the stroke worker (ProcessThread.h), the
// worker alone touches this state, except the point queue and the end
// flag, which both sides touch only under the worker's queue lock. The user
// interface touches the rest again only after it has waited for the worker
// at the release.
//
// Random draws (size and angle jitter) come from the stroke's own state,
// seeded when the stroke starts; the seed is kept with the recorded stroke,
// so a replay draws the same dabs and no stroke ever draws from a generator
// another thread uses.
#pragma once

#include <stdint.h>

#include "core/containers/TQHeapArray.h"
#include "core/vm/VMIntSeq.h"
#include "win32/TabletStatus.h"
#include "document/BrushTip.h"
#include "raster/pixels/TQColor64.h"

class LayerObject;
struct StrokeState;

// Tool ids the stroke rules depend on.
const int32_t kStrokeToolBrush = 0;
const int32_t kStrokeToolFilterFirst = 8;   // filter tools 8..11: always build-up, filter strength
const int32_t kStrokeToolSmudge = 9;
const int32_t kStrokeToolFilterLast = 11;

// The random generator of strokes (and of the main window): a 32-bit state;
// each draw sets state = (NOT state) x multiplier and yields the upper 16
// bits. The multiplier is the main window's, so that the seeds paths keep in
// their files give the same jitter in every stroke drawn from them.
const uint32_t kStrokeRandomMultiplier = 157433u;

inline uint32_t NextStrokeRandom(uint32_t& state)
{
    state = ~state * kStrokeRandomMultiplier;
    return state >> 16;
}

// The seed of a new stroke, taken on the user-interface thread from the
// generator the interface shares (the main window's): it is advanced by
// ((state >> 16) AND 15) + 1 steps, and the state it ends on is the seed.
inline uint32_t TakeStrokeSeed(uint32_t& shared)
{
    const uint32_t steps = ((shared >> 16) & 15u) + 1u;
    for (uint32_t i = 0; i < steps; ++i) NextStrokeRandom(shared);
    return shared;
}

// What the stroke needs of its document beyond the state: compositing, the
// memory guard and a path stroke's pressure and colour. The document window
// implements it; the defaults serve a document without those (tests,
// background documents).
class StrokeHost {
public:
    virtual ~StrokeHost();
    // Composites the layers over rect with the work buffer merged into the
    // current layer, as the filter tools that use the merged image need
    // after every dab and the worker's preview every 250 ms. 0 or less on
    // success, above 0 an error code of the memory guard. The default is
    // CompositeStrokeArea (StrokeRenderer.h).
    virtual int32_t CompositeLayers(StrokeState& state, const VMRect& rect);
    // Before layer index is composited: pages layers out when the heap is
    // over its limit; above 0 stops the compositing. Default 0.
    virtual int32_t EnsureMemory(StrokeState& state, int32_t layerIndex);
    // A path stroke's pressure factor (default 1) and colour 0x00RRGGBB
    // (default the given one) at t (0..1) along the segment being stroked.
    virtual double GetPathPressureAt(double t);
    virtual uint32_t GetPathColorAt(double t, uint32_t colour);
};

struct StrokeState {
    StrokeState();
    // Deletes a point queue still held.
    ~StrokeState();
    StrokeState(const StrokeState&) = delete;
    StrokeState& operator=(const StrokeState&) = delete;

    // --- Tool and options, set when the stroke starts ------------------------
    int32_t tool;               // tool id; 9 (smudge) and 8..11 (filters) change the rules
    uint32_t drawColor;         // 0x00RRGGBB
    uint32_t backColor;         // 0x00RRGGBB
    bool eraseMode;             // the stroke erases (compositing and commit)
    bool sizePressure;          // size follows pressure (pen input only)
    bool densityPressure;       // density follows pressure (pen input only)
    int32_t filterStrength;     // percent, tools 8..11
    bool useMergedImage;        // tools 8..11: the filter reads the composite of all layers
    BrushTip strokeTip;         // the stroke's own copy of the palette's tip

    // --- Geometry of the stroke so far ----------------------------------------
    double positionX;           // where the last segment ended (canvas pixels)
    double positionY;
    double carry;               // distance along the next segment at which the next dab lies
    TabletStatus previous;      // last event drawn
    TabletStatus beforePrevious;
    VMRect workArea;            // part of the work buffer cleared for this stroke
    VMPoint smudgeSource;       // tool 9: where the last dab took its pixels
    VMPoint smudgeTarget;       // tool 9: where it put them
    uint32_t strokeSeed;        // random state when the stroke started (kept with the recorded stroke)
    uint32_t random;            // the stroke's random state

    // --- Buffers of the document (not owned) ----------------------------------
    TQColor64* workBuffer;      // canvas-sized; the stroke's dabs
    int32_t width;              // canvas size
    int32_t height;
    TQColor64* compositeBuffer; // canvas-sized composite, or null
    uint32_t canvasColor;       // ARGB32, under every layer
    uint8_t* selectionMask;     // canvas-sized selection, followed by the coverage and clipping planes
    int32_t selectionCount;     // selected pixels; 0 = no selection
    VMRect selectionBounds;
    LayerObject* const* layers; // the document's layers, index 0 on top
    int32_t layerCount;
    int32_t currentLayer;

    // --- Hooks (not owned; null for none) --------------------------------------
    StrokeHost* host;           // while a worker unit runs, the worker's wrapper of it (ProcessThread.h)
    DabFilter* filter;          // the filter tools' per-dab hook

    // --- The point queue, guarded by the stroke worker's queue lock ------------
    TQHeapArray<TabletStatus>* strokeQueue;  // owned while held; handed to the recorded stroke
    int32_t queueConsumed;      // points drawn by the worker
    bool strokeEnded;           // the release came; the worker takes every point

    // --- Cache of the build-up density correction ------------------------------
    // The per-dab density for (overlap count, density) does not change within
    // a stroke; solving its polynomial once is enough.
    int32_t buildUpCount[2];
    double buildUpValue[2];
    double buildUpRoot[2];
};
