// The region fill of the painting tools: the filled shapes, the fill
// bucket, the Edit menu's fill and the fills of paths paint an area of the
// work buffer in one colour and density, limited by a rectangle, by the
// spans of an outline's points or by an area mask (optionally with a soft
// edge), optionally textured by a tile brush's tip.
//
// Pixels are TQColor64 (0..65280 per channel), densities and alphas
// 0..65280, colours 0x00RRGGBB. Rectangles have right and bottom
// exclusive.
#pragma once

#include <stdint.h>

#include "core/vm/VMIntSeq.h"
#include "raster/pixels/TQColor64.h"

class BrushTip;

// What limits and shapes one fill; every pointer may be null (none).
struct RegionFillSpec {
    uint32_t color;              // 0x00RRGGBB
    int32_t density;             // 0..65280; 0 fills nothing
    // Only these rows and, in them, these columns count.
    const VMRect* rectMask;
    // Outline points (canvas pixels): a row counts from the smallest to the
    // largest x of its points (both included); a row without points is
    // skipped.
    const VMPoint* points;
    int32_t pointCount;
    // A pixel whose work-buffer alpha is not below the density stays (the
    // inside of an antialiased outline drawn before).
    bool onlyLower;
    // A tip whose texture image modulates the fill (the tile brush).
    const BrushTip* texture;
    // Canvas-sized coverage plane (0..255) valid within areaBounds.
    const uint8_t* areaMask;
    VMRect areaBounds;
    // Width of the soft edge drawn from the area mask (0: the mask as it
    // is).
    int32_t blur;
    // The colour goes behind the pixels already there instead of replacing
    // them.
    bool under;
    // Canvas-sized source of each pixel's colour and density (its alpha).
    const TQColor64* colorSource;
    // With an area mask and no soft edge: the area's pixels that the mask
    // leaves out become transparent (a work area cleared in the same pass).
    bool clearOutside;

    RegionFillSpec()
        : color(0), density(0), rectMask(nullptr), points(nullptr), pointCount(0), onlyLower(false),
          texture(nullptr), areaMask(nullptr), blur(0), under(false), colorSource(nullptr), clearOutside(false)
    {
    }
};

// Paints the area of the canvas-sized work buffer. The area is clamped to
// the canvas in place; nothing happens without a buffer, with density 0 or
// an empty area. False only when the memory for a point list's row spans
// cannot be had (nothing painted).
bool FillRegionPixels(TQColor64* work, int32_t width, int32_t height, VMRect& area, const RegionFillSpec& spec);

// The coverage N (0..255) the fill takes from the area mask at (x, y):
// with blur 0 the mask byte, 0 outside the bounds; otherwise the
// weighted average over the disc of radius (blur + 1) / 2 around it, full
// weight inside the inner radius and falling off to the outer one.
int32_t AreaMaskCoverage(const uint8_t* mask, int32_t width, const VMRect& bounds, int32_t blur, int32_t x,
                         int32_t y);
