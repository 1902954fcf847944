// The planar graph of the path fill regions and the intersection commands:
// the operations that build a list of fill segments (PathFill.h) from path
// objects, split them at loops, crossings and vertices lying on them,
// remove duplicates, and find the faces of the graph.
//
// Results: -1 nothing done, 0 done, 2 memory refused (a list or the vertex
// list could not grow), 12 an anchor without its vertex (the vertex list
// was not filled from the paths' anchors); a failure leaves the lists as
// far as they got.
//
// Cost: the near searches go through hashes (the vertex list's cells, a
// grid of segment bounds, blocks of polyline pieces), so building the graph
// of n segments with c crossings costs about (n + c) log (n + c) for
// curves spread over the canvas; the answers are those of the pairwise
// searches, in the same order.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"
#include "paths/PathFill.h"

class PathObject;

// The most polyline points a fill segment is flattened into.
const int32_t kPathMaxFillSteps = 8192;
// The result of an anchor that finds no vertex.
const int32_t kPathFillNoVertex = 12;

// ---------------------------------------------------------------------------
// Building the graph

// The first crossing of segment a with segment b (shared ends, identical
// and overlapping segments excluded); piecesA and piecesB receive the
// pieces that replace them (none for a segment that is not split, or that
// the crossing meets at one of its own vertices). -1 nothing to do, 0 at
// least one was split, 2 the vertex list could not grow.
int32_t IntersectFillSegments(TQArray<PathFillSegment>& piecesA, TQArray<PathFillSegment>& piecesB,
                              PathFillVertexList& vertices, const PathFillSegment& a, const PathFillSegment& b);

// Intersects the segments first..last of the list (the new ones) with the
// segments oldStart..first - 1, splitting both; first and last follow the
// insertions. Without sameSourceToo two segments of one path object are
// not intersected. -1 no pair was split, 0 at least one was, 2 memory.
int32_t IntersectFillSegmentRange(PathFillVertexList& vertices, TQArray<PathFillSegment>& list, int32_t& first,
                                  int32_t& last, int32_t oldStart, bool sameSourceToo);

// Splits the curved segment at index at the first point where its polyline
// crosses itself (into the piece up to the crossing, the loop and the rest).
// 0, or 2 when memory ran out.
int32_t SplitFillSegmentLoop(PathFillVertexList& vertices, TQArray<PathFillSegment>& list, int32_t index);

// Appends the segments of one path object (layer, subLayer name it),
// each split at its own loop and at its crossings with the path's earlier
// segments; distance is the pointer's distance from the path. The anchors
// must be in the vertex list already. -1 the path has no segment, 0 done,
// 2 memory refused, 12 an anchor without its vertex.
int32_t AddPathFillSegments(PathFillVertexList& vertices, TQArray<PathFillSegment>& list, int32_t layer,
                            int32_t subLayer, const PathObject& path, double distance);

// Splits every segment at every vertex that lies on it. 0, or 2.
int32_t SplitFillSegmentsAtVertices(PathFillVertexList& vertices, TQArray<PathFillSegment>& list);

// Removes later segments that duplicate earlier ones (the same two vertices
// either way round and the same course); only segments with a vertex at or
// above minimumVertex are examined. 0, or 2 when memory ran out.
int32_t RemoveDuplicateFillSegments(TQArray<PathFillSegment>& list, int32_t minimumVertex);

// Intersects every segment with the earlier segments of other path
// objects, as IntersectFillSegmentRange over each segment in turn from old
// start 0 would. -1 no pair was split, 0 at least one was, 2 memory.
int32_t IntersectFillSegmentsAcrossSources(PathFillVertexList& vertices, TQArray<PathFillSegment>& list);

// The normalising of a gathered list: split at vertices, duplicates out,
// the crossings of different paths, the duplicates the crossings made out,
// then sorted (the segment nearest to the pointer last). 0, or 2.
int32_t NormaliseFillGraph(PathFillVertexList& vertices, TQArray<PathFillSegment>& list);

// ---------------------------------------------------------------------------
// The faces

// Which regions may be made: a segment passes when its layer is the
// current layer, or create is 0, or create is 1, filter > 0 and the
// segment's layer (at least 0) has the group number filter. groups holds
// each layer's group number (by layer index; a layer beyond it has none).
struct PathFillCreateRule {
    int32_t currentLayer;
    int32_t create;
    int32_t filter;
    const int32_t* groups;
    int32_t groupCount;

    bool Passes(const PathFillSegment& segment) const;
};

// What the face search looks for: every face (allRegions), or the one face
// that holds the pointer (float canvas position, its whole pixel).
struct PathFillSearch {
    bool allRegions;
    TQVector2Dbl pointer;
    VMPoint pointerPixel;
    PathFillCreateRule rule;
};

// Walks the graph of the component list from segment start (forward from
// its start to its end, or backward), in outer mode keeping to the outside
// of the figure, in face mode taking the tightest turn into it; the closed
// walk as table indexes (vertexTrace) and component indexes (segmentTrace),
// with the direction each step took in forwardTrace (face mode sets the
// segments' forward flags too). 0, or 2 when memory ran out.
int32_t TraceFillFace(TQArray<int32_t>& vertexTrace, TQArray<int32_t>& segmentTrace, TQArray<bool>& forwardTrace,
                      TQArray<PathFillSegment>& component, TQArray<PathFillVertex>& table, int32_t start,
                      bool forward, bool outer);

// The point-in-face test of a region: a ray along the region's shorter
// side through point, its crossings with the outline counted.
bool IsPointInFillRegion(const PathFillRegion& region, const TQVector2Dbl& point);

// Finds the faces of the normalised list (consumed: the list is empty
// afterwards): every face that passes the create rule in all-regions mode,
// else the face that holds the pointer, first in the nearest component
// that has one. The regions go to out. 0, or 2.
int32_t FindFillRegions(TQArray<PathFillSegment>& list, const PathFillVertexList& vertices,
                        const PathFillSearch& search, TQArray<PathFillRegion>& out);

// ---------------------------------------------------------------------------
// The whole search

// A path object that bounds the regions, with its layer and sub-layer.
struct PathFillSource {
    int32_t layer;
    int32_t subLayer;
    PathObject* path;
};

// The canvas frame's corners for a canvas of width x height: (-0.5, -0.5),
// (-0.5, H), (W, H), (W, -0.5) with W = width + 0.5 and H = height + 0.5.
void GetFillFrameCorners(int32_t width, int32_t height, TQVector2 corners[4]);

// The graph of the sources (in order) and the canvas frame (corners: the
// four frame points, straight), normalised, and its faces as the search
// asks. Every anchor goes into vertices first. 0 (also when no face was
// found), 2 memory, or another failure of the operations it runs.
int32_t FindFillRegionsOfPaths(const PathFillSource* sources, int32_t count, const PathCPData corners[4],
                               const PathFillSearch& search, PathFillVertexList& vertices,
                               TQArray<PathFillRegion>& out);
