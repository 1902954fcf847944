// The tool windows' default places fitted to the windows' real sizes.
//
// The default layout gives each tool window a slot (a rectangle in screen
// coordinates) in columns beside the documents. A window whose size is fixed
// by its page, or one whose least content is larger than its slot, comes out
// larger than the slot; left there it would cover its neighbours. The fitter
// keeps the layout's columns, their order and the order of the windows in
// each column, and moves the windows so that none covers another:
// - a column starts right of the widest window of the column before it (the
//   layout's gap between the columns kept); when the last column then passes
//   the work area's right edge, every column moves left;
// - in a column each window stands at its slot's top or, when the window
//   above is taller than its slot, below that window with the layout's gap.
//   When the column then passes the work area's bottom, the gaps shrink
//   (to kToolLayoutLeastGap), then the windows that may be sized give up
//   height down to their least height, and last the column moves up, no
//   higher than the work area's top.
// Portable: plain integer rectangles, no window system.
#pragma once

#include <stdint.h>

struct ToolLayoutRect {
    int32_t left;
    int32_t top;
    int32_t right;   // exclusive
    int32_t bottom;  // exclusive
};

struct ToolLayoutEntry {
    ToolLayoutRect slot;  // the default layout's rectangle
    int32_t width;        // the window's size once made at its slot
    int32_t height;
    int32_t leastHeight;  // the least height it may be given (its height when fixed)
    bool fitted;          // false: a stored place, left as it is and out of the columns
};

// The smallest gap left between two windows of a column, in pixels.
const int32_t kToolLayoutLeastGap = 2;

// Writes each entry's fitted rectangle to places[i] (count entries); an
// entry that is not fitted gets its slot.
void FitToolLayout(const ToolLayoutEntry* entries, int32_t count, const ToolLayoutRect& work,
                   ToolLayoutRect* places);

// True when the two rectangles share a pixel.
bool ToolLayoutRectsMeet(const ToolLayoutRect& a, const ToolLayoutRect& b);

// ---- a tool window that opens later ------------------------------------------
//
// Where a tool window of width x height first stands when it has no place
// of its own: beside the tool windows already shown, never over them, and
// where it can over none of the avoid rectangles (the document being worked
// on). The first place that lies whole in the work area, in this order:
// - below a tool window, at its left edge and gap pixels down (pushed
//   further down past any window it would meet); of these the highest, and
//   of equally high ones the rightmost;
// - left of all the tool windows, gap pixels away, level with the highest
//   of them or, when that meets an avoid rectangle, pushed down below it;
// otherwise left of the tool windows level with the highest, moved inside
// the work area. Without tool windows: the work area's top right corner.
ToolLayoutRect PlaceBesideToolWindows(const ToolLayoutRect* tools, int32_t count, const ToolLayoutRect* avoid,
                                      int32_t avoidCount, int32_t width, int32_t height, const ToolLayoutRect& work,
                                      int32_t gap);

// ---- documents beside the tool windows ---------------------------------------
//
// Cascading and tiling place the documents in the part of the frame's
// client area that no tool window covers, not under the tool windows. All
// rectangles here are in the client area's coordinates.

// The client less the tool windows standing over its right or left part:
// a tool window whose centre lies in the right half of the client cuts the
// area's right edge back to its own left edge, one in the left half cuts
// the left edge forward to its right edge; tool windows that do not meet
// the client are ignored. When less than leastWidth would be left, the
// whole client.
ToolLayoutRect FreeDocumentArea(const ToolLayoutRect& client, const ToolLayoutRect* tools, int32_t count,
                                int32_t leastWidth);

// count windows cascaded in the area, each step pixels right of and below
// the one before; all of one size (the area less the steps taken), never
// smaller than half the area: the cascade starts again at the top left
// when it would be. places[0] is the first (bottom-most) window.
void CascadeDocumentRects(const ToolLayoutRect& area, int32_t count, int32_t step, ToolLayoutRect* places);

// count windows tiled over the area: ceil(sqrt(count)) columns, the rows
// of each column as even as they come (the first columns take one fewer
// when the count does not fill the grid), columns and rows splitting the
// area's pixels with the remainders at the right and bottom.
void TileDocumentRects(const ToolLayoutRect& area, int32_t count, ToolLayoutRect* places);
