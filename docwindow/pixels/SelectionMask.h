// The selection plane of a document with its bookkeeping, and the one merge
// through which every selection tool and command changes it: the area mask
// (the tools' working plane) combined into the selection with a combine
// mode and an optional feather. Plain buffers only, so that the kernels are
// tested and benchmarked natively.
//
// The selection is one byte per canvas pixel: 0 not selected, 255 fully
// selected, 1..254 partly selected. Its count (non-zero bytes) and its
// inclusive bounds (0, 0, -1, -1 when the count is 0) are kept exact by
// every function here.
//
// Combine modes: 0 replace, 1 add, 2 subtract, 3 area only (the region stays
// in the area mask and the selection is not changed).
//
// Feather f: a disc kernel of half-size half = (f + 1) >> 1 with the
// constants x = (f + 1) / 2, d = int((x + 1)^2), e = d - int(x^2). Offsets
// (i, j) with i^2 + j^2 < d count: those with i^2 + j^2 <= int(x^2) with
// weight 1, the outer ring with weight (d - m2) / e, each term an integer
// division (o (d - m2) / e for an area byte o). The value of a pixel is
// (acc x 255 + 127) / sum with sum the kernel's total for o = 255 and area
// bytes outside the merged rectangle counting 0. Where the kernel's square
// holds only 0 or only 255 the value is known without the sum (0 or 255),
// so the cost of a feather falls on the pixels near the region's edge.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "core/vm/VMIntSeq.h"

enum : int32_t {
    kSelectReplace = 0,
    kSelectAdd = 1,
    kSelectSubtract = 2,
    kSelectAreaOnly = 3,
};

struct SelectionPlane {
    uint8_t* plane;   // width x height bytes
    int32_t width;
    int32_t height;
    int32_t count;    // non-zero bytes
    VMRect bounds;    // inclusive; 0, 0, -1, -1 when count is 0

    SelectionPlane() : plane(nullptr), width(0), height(0), count(0) {}
};

// Zeroes the plane within the bounds; count 0, bounds empty.
void ClearSelectionPlane(SelectionPlane& s);

// Recomputes count and bounds: over the whole plane (full) or within the
// current bounds; with a count of 0 and not full only the bounds are
// emptied.
void RecountSelectionPlane(SelectionPlane& s, bool full);

// byte := 255 - byte over the rectangle (exclusive, clipped to the plane;
// null = the whole plane); count and bounds stay exact.
void InvertSelectionPlane(SelectionPlane& s, const VMRect* rect);

// Bytes of scratch the feather needs for a plane of this size (the prefix
// sums of the merged rectangle's rows and one row of column sums); the
// document's third buffer (W x H x 8 + W x 16) always holds them.
size_t FeatherScratchBytes(int32_t width, int32_t height);

// The merge: rect (exclusive) of the area mask into the selection with the
// feather and the combine mode. Mode 0 clears the selection first; for each
// pixel of the work rectangle (rect, grown by the feather's half-size and
// clipped to the plane, when there is a feather) with a value v != 0:
// modes 0 and 1 leave a byte of 255 alone and store v (mode 0) or
// min(255, c + v) (mode 1); mode 2 stores max(0, c - v) and recounts the
// bounds at the end; mode 3 changes nothing. scratch (FeatherScratchBytes)
// may be null: the feather then sums every pixel's kernel in full.
void MergeAreaIntoSelection(SelectionPlane& s, const uint8_t* area, const VMRect& rect, int32_t feather, int32_t mode,
                            void* scratch, size_t scratchBytes);

// The feather's value of one pixel (the kernel summed in full): the
// reference the fast paths are tested against.
uint8_t FeatherValueAt(const uint8_t* area, int32_t width, const VMRect& rect, int32_t feather, int32_t x, int32_t y);
