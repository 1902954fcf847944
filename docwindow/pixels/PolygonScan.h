// Scan conversion of closed outlines into the area mask: the lasso's pixel
// fill and the path fills' sub-pixel coverage with nearest-point offsets.
// Plain buffers only (tested and benchmarked natively).
//
// An outline is a chain of 8-connected integer points (consecutive points
// differ by at most 1 in x and in y, the last one is followed by the
// first). Both converters walk it from its start vertex (the smallest y,
// among those the smallest x, the first such point in chain order) in a
// walking direction found from the turn at that vertex, and build for each
// scan line the list of edges: the runs of consecutive chain points on the
// line (PathEdge: the smaller and the larger of the run's first and last
// coordinate along the line, and whether the outline touches the line and
// turns back there). A line's list is kept sorted by first, a new edge
// going before the first edge whose first is at least its own.
#pragma once

#include <stdint.h>

#include "core/vm/VMIntSeq.h"
#include "docwindow/PathEdge.h"

// The start vertex and walking direction: +1 forward through the chain, -1
// backward; 0 when the chain has fewer than 3 points or all lie on one line.
int32_t FindChainStart(int32_t count, const VMPoint* chain, int32_t& start);

// The edge lists of the scan lines lo..hi (rows, or with columns set the
// columns): Edges(line) and Count(line) give a line's sorted edges.
class ChainEdgeLists {
public:
    ChainEdgeLists() {}
    ~ChainEdgeLists();
    ChainEdgeLists(const ChainEdgeLists&) = delete;
    ChainEdgeLists& operator=(const ChainEdgeLists&) = delete;

    // False when memory runs out. Rows are walked from the start vertex;
    // columns from the first point (from there on in walking direction)
    // whose predecessor lies on another column, so that no run is split.
    bool Build(int32_t count, const VMPoint* chain, int32_t start, int32_t direction, bool columns, int32_t lo,
               int32_t hi);
    const PathEdge* Edges(int32_t line) const { return edges_ + offsets_[line - lo_]; }
    int32_t Count(int32_t line) const { return offsets_[line - lo_ + 1] - offsets_[line - lo_]; }

private:
    int32_t lo_ = 0;
    int32_t hi_ = -1;
    int32_t* offsets_ = nullptr;
    PathEdge* edges_ = nullptr;
};

// The lasso's conversion at pixel resolution. The area mask is cleared over
// the chain's bounds clipped to the plane, and a pixel x of a row is marked
// 255 when a > 0 or b is odd, a being the number of the row's edges with
// first <= x <= last and b the number of its crossing edges with last < x:
// the outline's own pixels are inside, also where the outline passes a
// pixel twice (a sharp tip), which the parity of (a OR b) would leave out;
// elsewhere the crossings' parity decides. filled receives the bounds
// (inclusive). 1 when drawn; 0 when nothing is drawn (fewer than 3 points,
// all on one line, wholly outside the plane); -1 when memory ran out
// (nothing drawn).
int32_t FillChainArea(uint8_t* area, int32_t width, int32_t height, int32_t count, const VMPoint* chain,
                      VMRect& filled);

// The path fills' conversion at three sub-pixels per pixel and axis
// (sub-pixel columns 3k .. 3k + 2 belong to pixel column k, rows alike).
struct ChainCoverageJob {
    uint8_t* area;             // width x height: coverage 0..255
    int32_t* offsets;          // width x height pairs (dx, dy) in sub-pixels; INT32_MIN in dx: none
    int32_t width;
    int32_t height;
    int32_t count;             // the chain, in sub-pixels
    const VMPoint* chain;
    int32_t referenceCount;    // reference points in sub-pixels (0: no offsets)
    const VMPoint* references;
    const VMRect* clip;        // inclusive pixel rectangle the output must take in, or null

    ChainCoverageJob()
        : area(nullptr), offsets(nullptr), width(0), height(0), count(0), chain(nullptr), referenceCount(0),
          references(nullptr), clip(nullptr)
    {
    }
};

// The pixel rectangle converted (inclusive) goes to out: the sub-pixel
// bounds' pixels united with the clip rectangle, clipped to the plane;
// area and offsets are reset over it. A row pass and a column pass each
// add 1 to a pixel's count per covered sub-pixel (a pixel wholly inside
// collects 18); coverage runs from an entering edge's first coordinate up
// to, not including, a leaving edge's last. With reference points each
// covered sub-pixel offers the offset to the reference point nearest to
// the nearer boundary on its line, and eight sweeps carry the shortest
// offsets across the rectangle. Counts become min(count, 9) x 510 / 18.
// out is empty (0, 0, -1, -1) when there is nothing to convert. 0, or 2
// when memory ran out (out empty, nothing written).
int32_t ScanConvertChainCoverage(const ChainCoverageJob& job, VMRect& out);
