// BrushTip: the stamping form of a brush. The brush's settings in pixels
// and fractions plus a square 16-bit coverage mask, stamped as dabs into a
// canvas-sized TQColor64 buffer (normally the document's work buffer) and
// drawn as the small previews of the brush palettes.
//
// Coverage and density are on the pixel scale: 65280 is full, not 65535.
// Colours are 0x00RRGGBB. Rectangles (touched rectangle, work area) store
// right and bottom one past the last pixel and count as empty while
// right < left or bottom < top.
//
// Two stamps:
//   StampDab        1:1, the mask as built, centred on a pixel: hard round
//                   tips, whose dabs never change size.
//   StampDabScaled  centre and diameter in tenths of a pixel, optional
//                   rotation and texture, 10 x 10 samples per pixel: soft,
//                   pattern and textured tips.
// Two blend rules: with build-up the dab is laid "over" the buffer pixel;
// without, the pixel keeps whichever of the two has the larger alpha, so a
// stroke never gets darker where its dabs overlap.
//
// The work area is the part of the buffer already cleared for the current
// stroke. A dab that reaches past it zero-fills only the strips by which it
// grows; outside it the buffer holds whatever the last stroke left.
//
// The scaled stamp keeps the coverage of the unrotated dab shapes it drew
// last (one diameter, each sub-pixel phase) and draws the next dab of the
// same shape from it; the mask makers and CopyFrom drop it, and so does
// ForgetCoverage, which the stroke engine calls when a stroke ends (the
// cache takes up to some 16 MB and is worth keeping only while dabs of one
// stroke follow each other). Code that writes into the mask itself must
// make the mask anew instead. A tip is stamped on one thread at a time
// (each stroke stamps its own copy).
//
// A tip owns its mask. Its texture (a tile brush's pattern image) belongs
// to the brush's pattern object, except in a copy made with CopyFrom, which
// owns a copy of it: a stroke works on such a copy, so the palette may
// change or drop its own tip and brush while the stroke runs.
#pragma once

#include <stdint.h>

#include "core/vm/VMIntSeq.h"
#include "raster/pixels/TQColor64.h"

class TQBitmap;
class DabCoverageCache;  // the scaled stamp's coverage of recent dab shapes (BrushTipStamp.cpp)

// The per-dab hook of the filter tools (the document implements it). A
// stamp given a filter asks it once per dab and once per covered pixel.
class DabFilter {
public:
    virtual ~DabFilter() {}
    // The dab's pixel range clipped to the buffer, edges inclusive; false
    // skips the dab (after the touched rectangle and the work area were
    // updated).
    virtual bool PrepareFilterDab(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    // The dab pixel about to be blended at (x, y); may rewrite all four
    // channels; false skips the pixel.
    virtual bool FilterDabPixel(int32_t x, int32_t y, TQColor64& pixel) = 0;
};

class BrushTip {
public:
    // Minimum size 0, size 8, no jitter, densities 0 and 1, interval 0.1,
    // soft edge on (position 0), inner ratio 1, no rotation, no mask, no
    // texture. With maskSide above 0 a zeroed maskSide x maskSide mask is
    // allocated (the mask side stays 0 until a mask is made); a refused
    // allocation leaves the tip without mask memory.
    explicit BrushTip(int32_t maskSide = 0);
    ~BrushTip();

    BrushTip(const BrushTip&) = delete;
    BrushTip& operator=(const BrushTip&) = delete;

    // Makes this tip an independent copy of other: every setting, the mask
    // and (when other has one) a private copy of the texture. False when
    // memory runs out; the tip is then left without mask and texture.
    bool CopyFrom(const BrushTip& other);

    // Round mask of the given diameter (pixels; below 1 counts as 1). With
    // soft edge on the mask is 10 pixels larger and its rim fades over
    // softEdgePosition x 0.9 % of the radius (a negative position counts as
    // 0: a supersampled hard disc); off, a hard disc. False when the mask
    // memory cannot be had.
    bool CreateRoundMask(int32_t diameter, int32_t softEdgePosition);
    // Mask from an 8-bit grey image (0 black = full coverage, 255 white =
    // none), centred in a square of its larger side. False for a missing
    // image, one without pixels or a refused allocation.
    bool CreateBitmapMask(TQBitmap* pattern);

    // 1:1 stamp centred on the pixel (x, y) at density 0..65280.
    void StampDab(TQColor64* buffer, int32_t width, int32_t height, int32_t x, int32_t y, uint32_t colour,
                  int32_t density, bool buildUp, VMRect* touched, VMRect* workArea, DabFilter* filter) const;
    // Scaled stamp: centre (x10, y10) and diameter in tenths of a pixel,
    // angle in degrees (positive turns clockwise on screen).
    void StampDabScaled(TQColor64* buffer, int32_t width, int32_t height, int32_t x10, int32_t y10,
                        int32_t diameter10, uint32_t colour, int32_t density, int32_t angle, bool buildUp,
                        VMRect* touched, VMRect* workArea, DabFilter* filter) const;

    // The mask 1:1 in black over 32-bit ARGB pixels, centred at (cx, cy).
    void DrawPreview(uint32_t* pixels, int32_t width, int32_t height, int32_t cx, int32_t cy) const;
    // The mask scaled to size10 tenths around (cx10, cy10), unrotated, with
    // the texture tiled centred in the picture.
    void DrawPreviewScaled(uint32_t* pixels, int32_t width, int32_t height, int32_t cx10, int32_t cy10,
                           int32_t size10) const;

    // True for the tips the scaled stamp draws: a pattern mask, a texture
    // or a soft edge. The others are hard round masks stamped 1:1.
    bool IsScaled() const { return maskFromPattern || texture != nullptr || softEdge; }

    // Frees the scaled stamp's coverage cache (the next scaled dab starts a
    // new one). Only on the thread that stamps the tip.
    void ForgetCoverage();
    // Whether the scaled stamp holds a coverage cache now.
    bool HoldsCoverage() const { return coverage_ != nullptr; }

    float minSize;             // diameter at zero pressure, pixels
    float size;                // diameter at full pressure, pixels
    float sizeJitter;          // largest random reduction of the diameter, pixels
    float minDensity;          // 0..1, density at zero pressure
    float density;             // 0..1
    float interval;            // dab spacing as a fraction of the current diameter
    bool buildUp;              // dabs blend over each other; off: the largest coverage stays
    bool softEdge;             // partial coverage kept; off: scaled dabs cover fully where they cover
    int32_t softEdgePosition;  // the soft-edge argument of the last CreateRoundMask (-1 none)
    float innerRatio;          // radius of full coverage / outer radius (1 for hard and pattern masks)
    int32_t angle;             // degrees
    int32_t angleJitter;       // degrees
    bool rotateWithDirection;  // the stroke direction is added to the angle
    int32_t maskSide;          // side of the square mask (0 = no mask yet)
    int32_t maskCapacity;      // side the mask memory was allocated for
    uint16_t* mask;            // maskSide x maskSide coverage values 0..65280, row 0 on top; owned
    TQBitmap* texture;         // 8-bit grey image that modulates coverage, or null
    int32_t textureScale;      // -100..100
    bool maskFromPattern;      // the mask was made from a pattern image

private:
    // Mask memory for a side of at least side (zero-filled when it had to be
    // reallocated); false when refused.
    bool EnsureCapacity(int32_t side);
    void ReleaseTexture();

    bool ownsTexture_;                     // texture is this tip's own copy (CopyFrom)
    mutable DabCoverageCache* coverage_;   // owned; null until the first scaled dab
};

// The brush preview control's picture: cleared to faceColour (ARGB, the
// dialog face colour of the framework's interface colour table), the tip
// drawn at the centre (scaled tips with DrawPreviewScaled at the tip's size,
// hard round ones 1:1), and a frame of 0xFF404040 along the picture's edge.
// A null tip leaves the picture untouched and answers false; the control
// repaints when the answer is true.
bool DrawBrushImageTip(uint32_t* pixels, int32_t width, int32_t height, const BrushTip* tip, uint32_t faceColour);
