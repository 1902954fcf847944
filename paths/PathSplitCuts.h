// Where the split command of the path selection cuts one path: the cut
// points follow the selected runs (a run of two or more selected points
// becomes a piece of its own, a lone selected point is where two pieces
// meet), so the pieces alternate between selected and unselected stretches.
// Portable; reads only the selected flags.
#pragma once

#include <stdint.h>

// The path qualifies for the split (closed: 2 or more points, 2 or more
// selected; open: 3 or more points and 3 or more selected, or 2 that are
// not both end points, or 1 that is no end point). selected holds n flags.
bool SplitQualifies(const uint8_t* selected, int32_t n, bool closed);

// The cut points in path order, written to cuts (room for n + 1 entries);
// the count is returned. Consecutive cut points bound one piece (a cut
// point belongs to both pieces it joins). A fully selected path is cut at
// every point (and a closed one at point 0 again). Otherwise an open path
// starts at point 0 and ends at its last point; a closed one starts and
// ends at the first selected point whose preceding point is not selected,
// and every selected point on the way counts, the last point included.
// 0 for a path without points or without a selected point.
int32_t FindSplitCuts(const uint8_t* selected, int32_t n, bool closed, int32_t* cuts);

// Whether the points of piece p (0 first) are selected: every piece of a
// fully selected path; otherwise the pieces alternate, starting selected on
// a closed path and with point 0's state on an open one.
bool SplitPieceSelected(const uint8_t* selected, int32_t n, bool closed, int32_t piece);
