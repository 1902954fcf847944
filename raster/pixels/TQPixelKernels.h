// Pixel kernels over TQColor64 buffers: one-pixel blends, fills and
// gradients, clipped copies between RGBA64 buffers, ARGB32 buffers and 8-bit
// planes, remapping through an integer matrix, warping onto a quadrilateral,
// two one-pixel line drawers and a bounding-box scan. Layer compositing with
// blend modes is in TQBlend.h.
//
// Conventions shared by all kernels:
// - Every buffer is passed with its width and height; a null buffer makes a
//   kernel do nothing. Nothing allocates, nothing fails.
// - Doubles going back into a channel are truncated toward zero (low 16 bits
//   stored); conversions to bytes and ARGB32 add 127 before shifting by 8.
// - Fill and gradient rectangles (left, top, right, bottom) have right and
//   bottom exclusive; a negative right or bottom, or one past the buffer
//   edge, means the edge, a negative left or top means 0.
// - Clip rectangles passed as VMRect are read with right and bottom
//   exclusive; null means the whole buffer. A clip given by the caller must
//   lie inside the buffer it clips.
// - Transfers between two buffers (the Copy... kernels, BlendColorByMask,
//   MaskPixelAlpha) clip the rectangle (source x, source y, width, height)
//   to the source and then to the target, moving the other start with it; a
//   negative width or height means the source's.
#pragma once

#include <stdint.h>

#include "core/vm/VMIntSeq.h"
#include "raster/geometry/TQMatrix.h"
#include "raster/pixels/TQColor64.h"

// Colour test of the flood fills. With allChannels: every channel, alpha
// included, within the tolerance. Without: false when exactly one of the
// two alphas is 0, else R, G and B within the tolerance.
bool IsSimilarPixel(const TQColor64& pixel, const TQColor64& reference, int32_t tolerance, bool allChannels);

// Source-over of one pixel; a source of alpha 0 changes nothing. With
// keepAlpha the destination's alpha stays.
void BlendPixelOver(TQColor64& destination, const TQColor64& source, bool keepAlpha);

// Puts an ARGB32 colour behind the pixel (the pixel composited over the
// colour): an opaque pixel stays, a transparent one takes the colour.
void BlendColorUnder(TQColor64& pixel, uint32_t argb);
// The same with the colour as doubles, R, G, B and alpha on 0..65280.
void BlendColorUnderDbl(TQColor64& pixel, double r, double g, double b, double alpha);

// Every pixel of the rectangle becomes the colour (alpha included).
void FillPixelRect(TQColor64* pixels, int32_t width, int32_t height, uint32_t argb, int32_t left, int32_t top,
                   int32_t right, int32_t bottom);
// Puts the highlight colour 0xFFB0E0FF behind every pixel of the rectangle.
void HighlightPixelRect(TQColor64* pixels, int32_t width, int32_t height, int32_t left, int32_t top, int32_t right,
                        int32_t bottom);

// Gradient fill of the rectangle with 3 x 3 supersampling. Shape 0 linear
// from point 1 to point 2, 1 circular around point 1, 2 mirrored linear and
// 3 diamond around the midpoint of the two points. Opacities in percent
// scale the colours' alpha. Shapes above 3 and coinciding points draw
// nothing.
void FillGradient(uint32_t shape, TQColor64* pixels, int32_t width, int32_t height, const VMPoint& point1,
                  uint32_t argb1, int32_t opacity1, const VMPoint& point2, uint32_t argb2, int32_t opacity2,
                  int32_t left, int32_t top, int32_t right, int32_t bottom);

void CopyPixelRect(TQColor64* target, int32_t targetWidth, int32_t targetHeight, int32_t targetX, int32_t targetY,
                   const TQColor64* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceX,
                   int32_t sourceY, int32_t width, int32_t height);
void CopyArgb32ToPixels(TQColor64* target, int32_t targetWidth, int32_t targetHeight, int32_t targetX,
                        int32_t targetY, const uint32_t* source, int32_t sourceWidth, int32_t sourceHeight,
                        int32_t sourceX, int32_t sourceY, int32_t width, int32_t height);
// With composite, each source pixel is blended over the ARGB32 pixel already
// in the target (source-over); a source of alpha 0 keeps the target pixel.
void CopyPixelsToArgb32(uint32_t* target, int32_t targetWidth, int32_t targetHeight, int32_t targetX,
                        int32_t targetY, const TQColor64* source, int32_t sourceWidth, int32_t sourceHeight,
                        int32_t sourceX, int32_t sourceY, int32_t width, int32_t height, bool composite);

// The colour painted through a coverage mask: the coverage of a mask word is
// the largest of its R, G and B bytes; with skipTransparent, mask words of
// alpha 0 are skipped. A colour of alpha 0 paints black.
void BlendColorByMask(TQColor64* target, int32_t targetWidth, int32_t targetHeight, int32_t targetX,
                      int32_t targetY, const uint32_t* mask, int32_t maskWidth, int32_t maskHeight, int32_t maskX,
                      int32_t maskY, int32_t width, int32_t height, uint32_t argb, bool skipTransparent);

// 8-bit plane into channel 0 R, 1 G, 2 B or 3 A (byte << 8); another channel
// number writes nothing.
void CopyBytesToChannel(int32_t channel, TQColor64* target, int32_t targetWidth, int32_t targetHeight,
                        int32_t targetX, int32_t targetY, const uint8_t* source, int32_t sourceWidth,
                        int32_t sourceHeight, int32_t sourceX, int32_t sourceY, int32_t width, int32_t height);
// One channel into an 8-bit plane ((channel + 127) >> 8); another channel
// number writes 0 into every byte of the rectangle.
void CopyChannelToBytes(int32_t channel, uint8_t* target, int32_t targetWidth, int32_t targetHeight,
                        int32_t targetX, int32_t targetY, const TQColor64* source, int32_t sourceWidth,
                        int32_t sourceHeight, int32_t sourceX, int32_t sourceY, int32_t width, int32_t height);

// Alpha multiplied by an 8-bit mask m (integer division toward zero): with
// keepWhereSet A * m / 255, else A * (255 - m) / 255.
void MaskPixelAlpha(TQColor64* target, int32_t targetWidth, int32_t targetHeight, int32_t targetX,
                    int32_t targetY, const uint8_t* mask, int32_t maskWidth, int32_t maskHeight, int32_t maskX,
                    int32_t maskY, int32_t width, int32_t height, bool keepWhereSet);

// Each target pixel (tx, ty) of the rectangle (x, y, width, height), clipped
// to the target, takes the source pixel at (tx, ty, 1) x matrix when that
// lies inside the source clip; otherwise it stays.
void RemapPixelRect(TQColor64* target, int32_t targetWidth, int32_t targetHeight, int32_t x, int32_t y,
                    const TQColor64* source, int32_t sourceWidth, int32_t sourceHeight, const TQMatrix3Int& matrix,
                    int32_t width, int32_t height, const VMRect* sourceClip);

// Opaque black one-pixel line, both ends included, clipped to the buffer.
void DrawBlackLine(TQColor64* pixels, int32_t width, int32_t height, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// One-pixel line in an 8-step grey pattern of period 8 pixels along the
// line, anchored at the start point (x0, y0) whose distance is
// startDistance (not negative). Returns the distance at the end point, the
// start of the next segment of a chain; also when nothing was drawn.
double DrawPatternLine(TQColor64* pixels, int32_t width, int32_t height, int32_t x0, int32_t y0, int32_t x1,
                       int32_t y1, double startDistance);

// Draws the source rectangle (the mapping rectangle, default the whole
// source) onto the quadrilateral of the four corners (x, y pairs). The
// texture coordinates (s, t pairs) are fractions of the mapping rectangle
// at each corner. cornerOrder names which corners span the patch (0 around
// the quad, 1 in rows, 2 around starting at the last corner). Each target
// pixel takes (2n + 1)^2 samples; bilinear reads four source pixels per
// sample. Sample positions outside the sampling clip: outsideMode 0 reads
// nothing, 1 clamps into the clip, 2 wraps around it; edgeFade fades pixels
// that are less than 85 % covered by the clip in modes 1 and 2.
void WarpPixelsToQuad(TQColor64* target, int32_t targetWidth, int32_t targetHeight, const TQColor64* source,
                      int32_t sourceWidth, int32_t sourceHeight, const double corners[8], const double texCoords[8],
                      int32_t cornerOrder, uint8_t supersampling, bool bilinear, const VMRect* samplingClip,
                      int32_t outsideMode, bool edgeFade, const VMRect* mapping);

// The whole source scaled onto the whole target: what WarpPixelsToQuad
// draws onto the corners (0, 0), (targetWidth - 1, 0), (targetWidth - 1,
// targetHeight - 1), (0, targetHeight - 1) from the unit texture square
// (corner order 0, the whole source mapped), within rounding, computed in
// two separable passes; a target one pixel wide or high is drawn too. The
// one kernel here that allocates (its tap tables and a row cache): false
// when memory is refused or a sample would read outside the source (a
// sampling clip reaching past it), and nothing was drawn.
bool ScalePixelsToRect(TQColor64* target, int32_t targetWidth, int32_t targetHeight, const TQColor64* source,
                       int32_t sourceWidth, int32_t sourceHeight, uint8_t supersampling, bool bilinear,
                       const VMRect* samplingClip, int32_t outsideMode, bool edgeFade);

// Bounding box (right and bottom exclusive) of the pixels of alpha other
// than 0 inside the clip; 0, 0, -1, -1 when there are none.
void GetPixelBounds(VMRect& result, const TQColor64* pixels, int32_t width, int32_t height, const VMRect* clip);
