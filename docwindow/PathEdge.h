// Edge record of the polygon scan converters (docwindow/pixels/PolygonScan.h):
// one run of an outline on a scan line, held by value in the per-line edge
// arrays.
#pragma once

#include <stdint.h>

// One run of the outline on a scan line (x values for a row, y values for
// a column), first <= last; 12 bytes, copied as plain bytes.
struct PathEdge {
    int32_t first;
    int32_t last;
    uint8_t turning;  // 1: the outline touches the line and turns back; 0: it crosses it
};
