// Shrinking and expanding the selection by a radius while a soft edge stays
// soft: a distance map of the selection, then each pixel's new value as the
// weighted average of the selection over the cells of its window whose
// distance qualifies. Plain buffers only (tested and benchmarked natively).
//
// Edge pixels are the selected pixels (byte != 0) on the border of the
// selection bounds or with an unselected direct neighbour. The map holds,
// per pixel of the region worked on (row-major, stride = the plane width):
// -BIG for unselected pixels, the edge value E on edge pixels (a - 1 when
// shrinking, a + 1 when expanding) and E + the Euclidean distance to the
// nearest edge pixel inside; expanding also gives the unselected pixels
// nearer than a + 1 to an edge pixel the value a + 1 - that distance. The
// distances are exact (a two-pass distance transform), so the map costs
// the same for every radius.
//
// The new value of a pixel at distance D (map value minus E):
// - shrink: the average selection value of the cells q of its window with
//   |q - p| < a + 1 and map(q) in [U - a - 0.5, U - a + 1) (U = map(p)),
//   each weighted 1, or ((a + 1)^2 - |q - p|^2) / (2a + 1) beyond a; a pixel
//   with D <= a - 1 finds none and is dropped;
// - expand: over the cells with |q - p| < a + 1 and a + 1 <= map(q) <
//   D + a + 1, weighted by f = 1 (map(q) >= D + a) or ((map(q) - a) / D)^2
//   and by the same distance weight.
// Where the window holds no partly selected byte every qualifying cell is
// fully selected and the average is 255; such windows are recognised from
// running counts, and which of their pixels keep a qualifying cell follows
// from the distance alone (shrink: D > a - 1; expand: a map value above 0).
// A selection without partly selected bytes is therefore done without the
// map at all: only whether an edge pixel lies within the radius is found
// (column distances, then a sweep along each row), in integers, in a few
// passes whatever the radius. Averages are taken in integers where the
// weights allow (shrink), so a uniform window keeps its value exactly.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "core/vm/VMIntSeq.h"

struct SelectionDistanceJob {
    const uint8_t* selection;  // width x height
    uint8_t* area;             // width x height: receives the new selection over the region
    int32_t width;
    int32_t height;
    VMRect bounds;             // the selection's bounds, inclusive
    int32_t radius;            // a >= 1
    // The document's third buffer: width x height doubles (the map)
    // followed by 16 x width bytes.
    void* scratch;
    size_t scratchBytes;

    SelectionDistanceJob()
        : selection(nullptr), area(nullptr), width(0), height(0), radius(0), scratch(nullptr), scratchBytes(0)
    {
    }
};

// What the job's scratch must hold.
size_t DistanceScratchBytes(int32_t width, int32_t height);

// The distance map's sentinel BIG (beyond any distance in a 5120 x 5120
// canvas).
double DistanceSentinel();

// Writes the shrunk (expanded) selection into the area over the region and
// gives the region (exclusive): the bounds (shrink), the bounds grown by the
// radius and clipped to the plane (expand). False, with nothing written,
// for an empty bounds, a radius below 1 or a scratch too small.
bool ShrinkSelectionArea(const SelectionDistanceJob& job, VMRect& region);
bool ExpandSelectionArea(const SelectionDistanceJob& job, VMRect& region);

// The map the two build, for the tests: the region's values in the job's
// scratch (map row y, column x at scratch[y * width + x]). False as above.
bool BuildDistanceMap(const SelectionDistanceJob& job, bool expand, VMRect& region);
