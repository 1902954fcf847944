// The crossings of paths for the intersection commands: cutting source
// paths where they meet each other and target paths (and where a target's
// anchor lies on them), the new control points of a cut source, and the
// paths that cross a set of sources. Built on the fill graph
// (PathFillGraph.h); the vertex list is the caller's, filled with the
// anchors of the paths named below first (AddPathAnchors).
//
// Results: 0 done, 2 memory refused, 12 an anchor without its vertex, or
// the failure of a graph operation.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"
#include "paths/PathFillGraph.h"

class PathCPData;
class PathObject;

// Every anchor of the path into the vertex list (an anchor that agrees
// with an entry is not added again). False when the list cannot grow.
bool AddPathAnchors(PathFillVertexList& vertices, const PathObject& path);

// The pieces of the sources (in their order, each in path order) cut at
// their own loops, at crossings with each other, at the vertices lying on
// them and at their crossings with the targets (the targets themselves are
// not cut). The sources must be distinct from the targets.
int32_t CutPathsAtCrossings(PathFillVertexList& vertices, const PathFillSource* sources, int32_t sourceCount,
                            const PathFillSource* targets, int32_t targetCount, TQArray<PathFillSegment>& pieces);

// The control points of a source made from its pieces (pieces[0 .. count),
// the run of one source in path order): a point at the start of every
// piece (and at the end of the last one of an open path), the curves the
// exact parts of the source's cubics, pressure profiles cut to the pieces;
// the source's points keep their selection, and a new point is selected
// when both ends of its source segment are.
// -1 when the source gains no point (nothing to rebuild), 0 with the points
// in out, 2 memory.
int32_t BuildPointsFromPieces(const PathObject& source, const PathFillSegment* pieces, int32_t count,
                              TQArray<PathCPData>& out);

// The sub-layers of others (shown paths of the sources' layer) that cross
// a source or share a vertex with one, in the order of others, after the
// sources' own sub-layers. The vertex list holds the anchors of the sources
// and of others.
int32_t FindCrossingPaths(PathFillVertexList& vertices, const PathFillSource* sources, int32_t sourceCount,
                          const PathFillSource* others, int32_t otherCount, TQArray<int32_t>& selected);
