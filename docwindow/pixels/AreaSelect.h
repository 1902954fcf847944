// Colour and flood selection into the area mask (the selection tools'
// plane 1 of the document's mask block), which the fill bucket then fills
// and the magic wand merges into the selection; and the smoothing of the
// area mask's staircase edges.
//
// The area mask is a canvas-sized byte plane whose bounds (exclusive) say
// where it is valid: the flood clears it lazily, only over the strips its
// bounds grow into, so a small region in a large canvas costs little.
// Colours are compared on the canvas-sized TQColor64 source the caller
// gives (the composite, or a layer's pixels).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "core/vm/VMIntSeq.h"
#include "raster/pixels/TQColor64.h"

struct AreaMask {
    uint8_t* plane;  // width x height bytes
    int32_t width;
    int32_t height;
    VMRect bounds;   // exclusive; where the plane is valid

    AreaMask() : plane(nullptr), width(0), height(0) {}
};

// Grows the bounds to take in (x, y) (clamped to the canvas), zeroing the
// strips added: left, right, top, bottom in that order.
void GrowAreaBounds(AreaMask& mask, int32_t x, int32_t y);
// Zeroes the rectangle clipped to the canvas (a right or bottom below 0 or
// beyond the canvas means its edge; negative left and top mean 0).
void ClearAreaMask(AreaMask& mask, int32_t left, int32_t top, int32_t right, int32_t bottom);

// The colour test of the selections against a seed colour, tolerance
// 0..65280. A dark opaque seed (premultiplied channels all below 512,
// alpha at least 512) compares the raw channels, alpha included;
// otherwise every pixel is premultiplied by its alpha and matches when
// both alphas are 0 or both are not and each premultiplied channel is
// within the tolerance.
class SimilarColor {
public:
    SimilarColor(const TQColor64& seed, int32_t tolerance);
    const TQColor64& Seed() const { return seed_; }
    // Matches of count pixels (64 at most): bit k for pixels[k].
    uint64_t MatchBits(const TQColor64* pixels, int32_t count) const;
    bool Matches(const TQColor64& p) const
    {
        // The seed's own colour (most of a flooded area) needs no sums.
        if (p.r == seed_.r && p.g == seed_.g && p.b == seed_.b && p.a == seed_.a) return true;
        if (raw_) {
            return Near(p.r, seed_.r) && Near(p.g, seed_.g) && Near(p.b, seed_.b) && Near(p.a, seed_.a);
        }
        if ((p.a == 0) != (seed_.a == 0)) return false;
        const uint32_t a = p.a;
        return Near(static_cast<int32_t>(p.r * a / 65280), r_) && Near(static_cast<int32_t>(p.g * a / 65280), g_) &&
               Near(static_cast<int32_t>(p.b * a / 65280), b_);
    }

private:
    bool Near(int32_t value, int32_t reference) const
    {
        const int32_t d = value - reference;
        return d <= tolerance_ && -d <= tolerance_;
    }

    TQColor64 seed_;
    int32_t tolerance_;
    bool raw_;
    int32_t r_;  // premultiplied seed
    int32_t g_;
    int32_t b_;
};

// Where a selection limits the fill bucket: the selection plane and its
// bounds (inclusive); a pixel is eligible inside them with a non-zero byte.
struct SelectionLimit {
    const uint8_t* plane;
    VMRect bounds;

    SelectionLimit() : plane(nullptr) {}
    bool Allows(int32_t width, int32_t x, int32_t y) const
    {
        if (!plane) return true;
        if (x < bounds.left || x > bounds.right || y < bounds.top || y > bounds.bottom) return false;
        return plane[static_cast<size_t>(y) * width + x] != 0;
    }
};

// Marks 255 every pixel of rect (exclusive, clipped to the canvas) similar
// to the seed and allowed by the limit (null: none); the rest of rect is
// zeroed. The area bounds become the clipped rect.
void SelectSimilarPixels(AreaMask& mask, const TQColor64* source, const VMRect& rect, const SimilarColor& test,
                         const SelectionLimit* limit);

// The connected region (4-neighbours) of similar, allowed pixels around
// the seed (x, y): 255 on the region and 0 on the rest of the bounds, which
// are the region's grown by a pixel each way (within the canvas); nothing
// outside the bounds is written. A small region is filled run by run from
// seeds; once the flood has looked at pixelBudget pixels (negative: 64
// rows' worth; a test seam) the region is found by labelling the runs of
// whole rows instead. False when the memory of the pending seeds runs out
// (what was marked stays).
bool FloodSimilarPixels(AreaMask& mask, const TQColor64* source, int32_t x, int32_t y, const SimilarColor& test,
                        const SelectionLimit* limit, int64_t pixelBudget = -1);

// Partial coverage (63, 127 or 191) on the staircase edges of the marked
// region within rect: each unmarked pixel is scored in four orientations
// from which of its 5 x 5 neighbours inside rect are marked 255.
void SmoothAreaMask(AreaMask& mask, const VMRect& rect);
