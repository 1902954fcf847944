// Private part of the surface pixel code: the per-pixel effects of both
// layouts as small function objects, and the dispatch that picks one per
// call (never per pixel), so that every algorithm is written once as a
// template over its plotter.
#pragma once

#include <stdint.h>

#include "raster/surface/TQSurfaceDraw.h"

namespace tqsurface {

// A plotter writes one effect at (x, y), which the caller has clipped.
template <class Pixel>
struct PlotBase {
    Pixel* bits;
    int32_t width;
    int32_t height;

    PlotBase(const TQSurfacePixels& s) : bits(static_cast<Pixel*>(s.bits)), width(s.width), height(s.height) {}
    Pixel& At(int64_t x, int64_t y) const { return bits[y * width + x]; }
};

struct SetColour32 : PlotBase<uint32_t> {
    uint32_t colour;
    SetColour32(const TQSurfacePixels& s, const TQPixelEffect& e) : PlotBase(s), colour(e.colour) {}
    void operator()(int64_t x, int64_t y) const { At(x, y) = colour; }
};

struct AddOffsets32 : PlotBase<uint32_t> {
    uint32_t dr, dg, db;
    AddOffsets32(const TQSurfacePixels& s, const TQPixelEffect& e)
        : PlotBase(s), dr(static_cast<uint32_t>(e.red) & 0xFFu), dg(static_cast<uint32_t>(e.green) & 0xFFu),
          db(static_cast<uint32_t>(e.blue) & 0xFFu)
    {
    }
    void operator()(int64_t x, int64_t y) const
    {
        uint32_t& p = At(x, y);
        const uint32_t r = ((p >> 16) + dr) & 0xFFu;
        const uint32_t g = ((p >> 8) + dg) & 0xFFu;
        const uint32_t b = (p + db) & 0xFFu;
        p = (p & 0xFF000000u) | r << 16 | g << 8 | b;
    }
};

struct Invert32 : PlotBase<uint32_t> {
    Invert32(const TQSurfacePixels& s, const TQPixelEffect&) : PlotBase(s) {}
    void operator()(int64_t x, int64_t y) const { At(x, y) ^= 0x00FFFFFFu; }
};

struct SetColour16 : PlotBase<uint16_t> {
    uint16_t colour;
    SetColour16(const TQSurfacePixels& s, const TQPixelEffect& e) : PlotBase(s), colour(PackRgb555(e.colour)) {}
    void operator()(int64_t x, int64_t y) const { At(x, y) = colour; }
};

// The offset's top five bits added to the 5-bit channel, modulo 32.
struct AddOffsets16 : PlotBase<uint16_t> {
    uint32_t dr, dg, db;
    AddOffsets16(const TQSurfacePixels& s, const TQPixelEffect& e)
        : PlotBase(s), dr((static_cast<uint32_t>(e.red) & 0xFFu) >> 3),
          dg((static_cast<uint32_t>(e.green) & 0xFFu) >> 3), db((static_cast<uint32_t>(e.blue) & 0xFFu) >> 3)
    {
    }
    void operator()(int64_t x, int64_t y) const
    {
        uint16_t& p = At(x, y);
        const uint32_t r = ((static_cast<uint32_t>(p) >> 10) + dr) & 31u;
        const uint32_t g = ((static_cast<uint32_t>(p) >> 5) + dg) & 31u;
        const uint32_t b = (static_cast<uint32_t>(p) + db) & 31u;
        p = static_cast<uint16_t>((p & 0x8000u) | r << 10 | g << 5 | b);
    }
};

struct Invert16 : PlotBase<uint16_t> {
    Invert16(const TQSurfacePixels& s, const TQPixelEffect&) : PlotBase(s) {}
    void operator()(int64_t x, int64_t y) const { At(x, y) ^= 0x7FFFu; }
};

// Calls draw(plotter) with the plotter of the surface's depth and the
// effect's kind; nothing for an empty surface or another depth.
template <class Draw>
void WithPlotter(const TQSurfacePixels& s, const TQPixelEffect& effect, Draw draw)
{
    if (s.IsEmpty()) return;
    if (s.bitCount == 32) {
        switch (effect.kind) {
        case TQPixelEffect::kSetColour: draw(SetColour32(s, effect)); break;
        case TQPixelEffect::kAddOffsets: draw(AddOffsets32(s, effect)); break;
        case TQPixelEffect::kInvert: draw(Invert32(s, effect)); break;
        default: break;
        }
    } else if (s.bitCount == 16) {
        switch (effect.kind) {
        case TQPixelEffect::kSetColour: draw(SetColour16(s, effect)); break;
        case TQPixelEffect::kAddOffsets: draw(AddOffsets16(s, effect)); break;
        case TQPixelEffect::kInvert: draw(Invert16(s, effect)); break;
        default: break;
        }
    }
}

// A clip box: left <= x < right, top <= y < bottom.
struct Box {
    int64_t left, top, right, bottom;

    bool Contains(int64_t x, int64_t y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
};

// The surface (0, 0, width, height) intersected with an optional clip
// rectangle (right and bottom exclusive).
inline Box SurfaceBox(int32_t width, int32_t height, const VMRect* clip)
{
    Box b{0, 0, width, height};
    if (clip) {
        if (clip->left > b.left) b.left = clip->left;
        if (clip->top > b.top) b.top = clip->top;
        if (clip->right < b.right) b.right = clip->right;
        if (clip->bottom < b.bottom) b.bottom = clip->bottom;
    }
    return b;
}

} // namespace tqsurface
