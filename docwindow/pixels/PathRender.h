// The path renderer: a path object's pixels made from its control points.
//
// The stroke is drawn segment by segment with the brush of each segment
// through the document's stroke renderer (StrokeRenderer.h), the same dabs
// a brush stroke puts down; the pressure of every stroke point comes from
// the segment's taper settings and pressure profile, its colour runs
// between the colours of the segment's two points. The fill (solid, tile
// or gradient) is scanned from the path's outline at three times the
// canvas resolution into the area mask, combined with the stroke as the
// path's fill area asks, and painted under the stroke by the region fill
// (RegionFill.h). Both leave their result in the work buffer, whose work
// area (the stroke state's) is the rectangle they wrote; the document then
// commits it into the path object.
//
// Plain buffers and the stroke state only, so the renderer runs and is
// tested natively; the document window supplies its buffers and the brush
// tips of its brush settings window.
//
// Taper and pressure: for a segment from point A to point B at t (0..1),
// the factor is A's pressure profile at t (1 without one) times the start
// side's taper (A's next shape and extent) times the end side's (B's
// previous shape and extent, at 1 - t). A taper of shape s (1 round, 2
// thin, 3 sharp: exponents 0.25, 0.5, 0.75) and extent x (0 the tip: the
// first quarter, 1 from the middle: the first half, 2 the whole segment)
// gives (t x scale)^e below the extent's threshold (scales 4, 2, 1) and 1
// beyond it; shape 0 gives 1.
#pragma once

#include <stdint.h>

#include "core/vm/VMIntSeq.h"
#include "raster/pixels/TQColor64.h"

class BrushTip;
class PathBrushObject;
class PathCP;
class PathObject;
struct StrokeState;

// The stroke renderer's tool id while a path is stroked: the freehand path
// drag, which has the brush's rules.
const int32_t kPathStrokeTool = 21;
// Most points of a fill outline at three times the resolution; a path whose
// outline needs more (coordinates far beyond the canvas) fails its fill as
// out of memory.
const int32_t kPathFillOutlineLimit = 1 << 24;

// The pressure factor at t of the segment from start to end (see the top).
float GetPathSegmentPressure(const PathCP& start, const PathCP& end, double t);
// The colour at t between two colours: each of the four bytes k is the
// integer part of (end_k - start_k) x t + start_k + 0.5.
uint32_t GetPathSegmentColor(uint32_t start, uint32_t end, double t);

// The segment being stroked: its start and end point, or none.
struct PathStrokeSegment {
    const PathCP* start;
    const PathCP* end;

    PathStrokeSegment() : start(nullptr), end(nullptr) {}
    // 1 and the colour 0 without a segment.
    float PressureAt(double t) const;
    uint32_t ColorAt(double t) const;
};

// What the renderer asks of the document beyond its buffers.
class PathRenderHost {
public:
    virtual ~PathRenderHost();
    // The stamping tip of a brush (the document's brush settings build
    // it), or null when the brush cannot be drawn (a pattern brush without
    // its image). The tip stays valid until the next call.
    virtual BrushTip* GetTipForBrush(PathBrushObject* brush) = 0;
};

// One render's buffers.
struct PathRenderJob {
    // The document's stroke state, bound to its work buffer and canvas size;
    // its work area is the rectangle the renderer wrote (right and bottom
    // exclusive). Its stroke host keeps serving compositing and the memory
    // guard while a path is stroked; pressure and colour come from segment.
    StrokeState* stroke;
    // The canvas-sized area mask (coverage 0..255) and the canvas-sized
    // gradient buffer of 8 bytes per pixel (the fill's distance field, then
    // its gradient colours).
    uint8_t* areaMask;
    uint8_t* gradient;
    PathRenderHost* host;
    // The segment being stroked, kept where the document's own pressure and
    // colour queries read it; null: the job keeps its own.
    PathStrokeSegment* segment;
    // Where the fill's coverage in the area mask is valid (exclusive; empty
    // when the fill wrote none): set by FillPathObject.
    VMRect areaBounds;

    PathRenderJob() : stroke(nullptr), areaMask(nullptr), gradient(nullptr), host(nullptr), segment(nullptr) {}
};

// Strokes the path into the work buffer (its work area starts empty) and
// answers the highest maximum density (BrushObject::GetMaxDensity, in
// units of 1/65280) of the brushes used; 0 when nothing was stroked. A
// filled path with fill area 0 or a shape gradient has no stroke. The
// stroke state's tool, erase mode, pressure flags, filter hook and stroke
// host are restored afterwards; the tips used lose their coverage caches.
int32_t StrokePathObject(PathRenderJob& job, PathObject& path);

// Renders the fill into the work buffer, under what the stroke left there,
// growing the work area over the filled area (the bands it grows by are
// cleared first). -1 when the path is not filled (nothing changed), 0 when
// done, 2 when memory for the outline or the scan ran out (the work buffer
// then holds the stroke only).
int32_t FillPathObject(PathRenderJob& job, PathObject& path, int32_t maximumStrokeDensity);

// Grows the stroke state's work area to take in rect (clipped to the
// canvas), clearing the work buffer in the bands it grows by; an empty
// work area becomes the rectangle, cleared.
void GrowClearedWorkArea(StrokeState& state, const VMRect& rect);
