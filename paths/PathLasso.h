// The free-form selection outline of the path selection tools, apart from
// the document window: the drawn outline is split at its self-crossings
// into loops, each loop turned so that its inside lies on the negative
// side of its edges, cut into convex pieces and grown by a margin; a point
// is inside when it lies inside any piece.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"
#include "raster/geometry/TQVector.h"

// One convex piece: its vertices in order and the line of each edge (edge
// k runs from vertex k - 1 to vertex k, cyclically), inside negative.
struct PathLassoPiece {
    TQArray<TQVector2Dbl> vertices;
    TQArray<TQLine2Dbl> lines;
};

// Builds the pieces of the closed outline through points (count of them;
// points closer than 1e-6 to the one kept before them are skipped), each
// grown by margin away from its vertices' centre. 0; -1 when fewer than
// three distinct points remain (out empty); 2 when an array cannot grow
// (out empty). Pieces that cannot be oriented or cut are dropped, so an
// outline may give no pieces at all.
int32_t BuildPathLasso(const TQVector2Dbl* points, int32_t count, double margin, TQArray<PathLassoPiece>& out);

// Whether p lies within 1e-6 of the inside of any piece.
bool IsInsidePathLasso(const TQArray<PathLassoPiece>& pieces, const TQVector2Dbl& p);
