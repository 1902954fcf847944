/* The records of the layered-image exchange (ImageAccess.h), in plain C:
 * the same layouts cross into plug-in libraries (plugins/PluginProtocol.h
 * includes this header), so they compile as C and as C++ and hold only
 * fixed-width fields. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
#define TQ_RECORD_STATIC_ASSERT(condition, text) static_assert(condition, text)
#else
#define TQ_RECORD_STATIC_ASSERT(condition, text) _Static_assert(condition, text)
#endif

/* The document's own grid (16 bytes, exchanged by pointer): cell width and
 * height (4..5120), grid colour (its top byte 63), flags (bit 0 the
 * document has a grid of its own, bit 1 the grid is switched on). The
 * caller zero-fills it before GetInfo; the reading side takes it only when
 * every field lies in these ranges. */
typedef struct ImageGridInfo {
    int32_t cellWidth;
    int32_t cellHeight;
    uint32_t colour;
    uint32_t flags;
} ImageGridInfo;

/* One shared path brush (68 bytes): the settings of a brush in the order
 * the brush record keeps them. Path brushes are numbered from 1 in the
 * order they are sent; 0 means no brush. */
typedef struct PathBrushInfo {
    float minSize;              /* 0 */
    float size;                 /* 1 */
    int32_t sizeJitter;         /* 2: 0..100 */
    int32_t minDensity;         /* 3: 0..100 */
    int32_t density;            /* 4: opacity 1..100 */
    int32_t interval;           /* 5: 1..400 */
    int32_t sizePressure;       /* 6-9: the four brush flags, 0 or 1 */
    int32_t densityPressure;
    int32_t buildUp;
    int32_t softEdge;
    int32_t softEdgePosition;   /* 10: 0..100 */
    int32_t angle;              /* 11: -180..180 */
    int32_t angleJitter;        /* 12: 0..180 */
    int32_t rotateWithDirection;  /* 13: the flag of brush version 1, 0 or 1 */
    int32_t tipType;            /* 14: 0 round, 1 pattern, 2 tile */
    uint32_t patternId;         /* 15: the texture or brush pattern */
    int32_t textureScale;       /* 16: the setting of brush version 1, -100..100 */
} PathBrushInfo;

/* One control point of a path object (64 bytes): its eight 32-bit
 * coordinate and pressure values in stored order, its five kind codes
 * (ranges 0..3, 0..3, 0..2, 0..3, 0..2), its two flags (0 or 1) and the
 * number of its path brush (0 none). */
typedef struct PathPointInfo {
    uint32_t values[8];
    int32_t kinds[5];
    int32_t flags[2];
    int32_t brush;
} PathPointInfo;

/* The fill settings of a path object (64 bytes) in stored order: field 0
 * the fill kind (0..3), 1 a setting of -1..5, 4 a setting of 0..4, 11 and
 * 13 percentages (0..100), 14 a flag (0 or 1), the others integer settings;
 * then the number of the fill's path brush (0 none). */
typedef struct PathFillInfo {
    int32_t fields[15];
    int32_t brush;
} PathFillInfo;

TQ_RECORD_STATIC_ASSERT(sizeof(ImageGridInfo) == 16, "the grid record crosses into plug-ins");
TQ_RECORD_STATIC_ASSERT(sizeof(PathBrushInfo) == 68, "the path brush record crosses into plug-ins");
TQ_RECORD_STATIC_ASSERT(sizeof(PathPointInfo) == 64, "the control point record crosses into plug-ins");
TQ_RECORD_STATIC_ASSERT(sizeof(PathFillInfo) == 64, "the fill record crosses into plug-ins");
