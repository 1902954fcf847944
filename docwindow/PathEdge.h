// Edge record of the polygon scan converter of the lasso selection.
//
// Incomplete: this is the least form that the edge arrays need (the record
// and its plain copy); the document window completes it with the scan
// converter that builds the per-line edge lists.
#pragma once

#include <stdint.h>

// One run of the outline on a scan line (x values for a row, y values for
// a column), first <= last; 12 bytes, copied as plain bytes.
struct PathEdge {
    int32_t first;
    int32_t last;
    uint8_t turning;  // 1: the outline touches the line and turns back; 0: it crosses it
};
