// What the document window calls on a single-layer process (scaling,
// rotating or flipping a layer, and the filters) while it applies it
// (DocumentWindow::ApplyLayerProcess). The shell's LayerProcess family
// implements these operations; the document only sees this interface, so
// that it depends on nothing above it.
//
// Rectangles are canvas pixels with right and bottom exclusive; an empty
// one has right < left or bottom < top.
#pragma once

#include <stdint.h>

#include "core/vm/VMIntSeq.h"
#include "raster/pixels/TQColor64.h"

class ImageAccess;

// Where a process's result goes (the asNewDocument answer of ProcessLayer).
enum : int32_t {
    kLayerResultNewDocument = -1,  // below 0: the process's own image becomes a new document
    kLayerResultPixels = 0,        // the result is in the destination buffer
    kLayerResultImport = 1,        // above 0: the process's layers are imported into the document
};

class LayerProcessOperations {
public:
    // source: the target's pixels in a canvas-sized buffer; sourceRect:
    // their bounds, or null when the target has none. destination: a
    // canvas-sized buffer, cleared; destinationRect (empty on entry)
    // receives the area written. canvas: the composited canvas.
    // vectorContent: a text or path target, whose pixels the document
    // rebuilds itself. asNewLayer (0 on entry): non-zero adds the result as
    // a new layer instead of replacing the target; targetIndex (in: the
    // target's index) the place of an added layer or of imported layers;
    // asNewDocument (0 on entry): see above. False: nothing is applied.
    virtual bool ProcessLayer(TQColor64* destination, VMRect* destinationRect, const TQColor64* source,
                              const VMRect* sourceRect, const TQColor64* canvas, bool vectorContent,
                              int32_t* asNewLayer, int32_t* targetIndex, int32_t* asNewDocument) = 0;
    // Factors for path brush sizes (1.0 on entry).
    virtual void AdjustScale(double* scaleX, double* scaleY) = 0;
    // Moves one point of the target's vector content; false when it cannot
    // be mapped.
    virtual bool AdjustLocate(double* x, double* y) = 0;
    // The process as an image source (a result other than pixels), or null
    // when it is none.
    virtual ImageAccess* GetImageSource() = 0;

protected:
    ~LayerProcessOperations() = default;
};
