// Layer compositing with the fourteen blend modes, and the same mode
// formulas on one colour held in doubles (the software 3D rasteriser).
//
// Blend modes: 0 normal, 1 multiply, 2 add, 3 subtract, 4 screen, 5 overlay,
// 6 soft light, 7 hard light, 8 colour dodge, 9 colour burn, 10 lighten,
// 11 darken, 12 difference, 13 erase. A mode above 13 changes only alpha.
//
// Plane geometry of one composite: the mask plane, the overlay buffer and
// the two work planes share a row stride, a plane height and the plane
// position of the first pixel composited. The mask and the work planes hold
// one byte per pixel, the overlay one TQColor64. The work planes are two
// consecutive planes of stride x plane height bytes: plane 0 (cleared behind
// the composite on request) and plane 1 (the alpha kept for masking with the
// layer below). The caller guarantees that these buffers cover every plane
// position the clipped rectangle touches.
#pragma once

#include <stdint.h>

#include "core/vm/VMIntSeq.h"
#include "raster/pixels/TQColor64.h"

// Colour of four doubles: R, G, B on the 0..65280 scale, alpha a fraction
// 0..1.
struct TQColorDbl {
    double r;
    double g;
    double b;
    double a;
};

enum TQBlendMode : uint32_t {
    kBlendNormal = 0,
    kBlendMultiply = 1,
    kBlendAdd = 2,
    kBlendSubtract = 3,
    kBlendScreen = 4,
    kBlendOverlay = 5,
    kBlendSoftLight = 6,
    kBlendHardLight = 7,
    kBlendColorDodge = 8,
    kBlendColorBurn = 9,
    kBlendLighten = 10,
    kBlendDarken = 11,
    kBlendDifference = 12,
    kBlendErase = 13,
};

// Flags of CompositePixels and CompositeArgb32Pixels.
enum : uint8_t {
    kCompositeClearPlane0 = 1,     // plane 0's byte of every pixel visited becomes 0
    kCompositeStorePlane1 = 2,     // the source's effective alpha goes to plane 1 as (A + 127) >> 8
    kCompositeKeepAlpha = 4,       // protect opacity: the target's alpha stays (modes 0 to 12)
    kCompositeOverlayKeepsAlpha = 8,  // merging the overlay keeps the source pixel's alpha
    kCompositeKeepColor = 16,      // the target's colour stays; only its alpha changes
};
// Flags2: the source alpha is multiplied by plane 1's byte / 255 (masking
// with the layer below); with an overlay and a mask, the mask limits the
// overlay alone (the pending stroke inside a selection): its byte limits
// the overlay inside the bounds, nothing of the overlay applies outside
// them, and every source pixel is composited.
enum : uint8_t {
    kCompositeMaskWithPlane1 = 2,
    kCompositeMaskLimitsOverlay = 4,
};

// Composites the source rectangle (sourceX, sourceY, width, height; a
// negative width or height means the source's) onto the target at
// (targetX, targetY), both clipped by the transfer rule.
// - Plane geometry: with a placement (offset x, offset y, width, height)
//   stride and plane height are the placement's size and the first plane
//   position is the clipped target position (targetSpace) or source
//   position plus the offset; without one, the target's (targetSpace) or the
//   source's size and clipped position.
// - mask (or null) with maskBounds (inclusive): inside the bounds the mask
//   byte is the coverage and 0 skips the pixel; outside, the pixel is
//   skipped unless an overlay is given (but see kCompositeMaskLimitsOverlay).
// - overlay (or null) is merged into each source pixel first (source-over,
//   its alpha limited by the coverage, which then no longer limits the
//   source), or with overlayErases it reduces the source alpha.
// - opacity in percent; workPlanes (or null) with the flags above.
void CompositePixels(TQColor64* target, int32_t targetWidth, int32_t targetHeight, int32_t targetX, int32_t targetY,
                     const TQColor64* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceX,
                     int32_t sourceY, uint32_t blendMode, bool targetSpace, const TQColor64* overlay,
                     bool overlayErases, const uint8_t* mask, const VMRect& maskBounds, int32_t width, int32_t height,
                     int32_t opacity, uint8_t* workPlanes, uint8_t flags, uint8_t flags2,
                     const VMPointSize* placement);

// The same from an ARGB32 source (each byte << 8). Its planes always use the
// target's geometry; targetSpace is ignored.
void CompositeArgb32Pixels(TQColor64* target, int32_t targetWidth, int32_t targetHeight, int32_t targetX,
                           int32_t targetY, const uint32_t* source, int32_t sourceWidth, int32_t sourceHeight,
                           int32_t sourceX, int32_t sourceY, uint32_t blendMode, bool targetSpace,
                           const TQColor64* overlay, bool overlayErases, const uint8_t* mask,
                           const VMRect& maskBounds, int32_t width, int32_t height, int32_t opacity,
                           uint8_t* workPlanes, uint8_t flags, uint8_t flags2);

// The composite blends two pixels per vector instruction (SSE2), or four
// where the processor has AVX2; every width gives the same bits. The widest
// the processor runs is used unless a test asks for another (to compare
// them): SetBlendLanes(2 or 4, or 0 for the widest) answers false and
// changes nothing when the processor cannot run that width. GetBlendLanes
// answers the width in use. Set it only while no composite runs.
bool SetBlendLanes(int32_t lanes);
int32_t GetBlendLanes();

// Blends the source colour into the destination in place by the mode; a
// source alpha not above 0 changes nothing. Nothing is converted or clamped.
void BlendColorDbl(TQColorDbl& destination, const TQColorDbl& source, uint32_t blendMode);

// R, G, B = byte << 8, alpha = (alpha byte << 8) / 65280.
void UnpackColorDbl(TQColorDbl& colour, uint32_t argb);

// All four components multiplied by the factor.
void ScaleColorDbl(const TQColorDbl& input, double factor, TQColorDbl& output);
