// Helpers of the surface tests: pixel arrays of both depths in the surface
// layout, seeded fills, and pixel sets for comparing drawn outlines.
#pragma once

#include <stdint.h>

#include <set>
#include <utility>
#include <vector>

#include "raster/surface/TQSurfaceDraw.h"

namespace surfacetest {

typedef std::pair<int32_t, int32_t> Pixel;
typedef std::set<Pixel> PixelSet;

// A width x height pixel array of 16 or 32 bits (the vector's own memory,
// so that a write outside it is caught by the sanitizers).
class Canvas {
public:
    Canvas(int32_t width, int32_t height, int32_t bitCount, uint32_t fill = 0)
        : width_(width), height_(height), bitCount_(bitCount),
          words_(bitCount == 32 ? static_cast<size_t>(width) * height : 0, fill),
          halves_(bitCount == 16 ? static_cast<size_t>(width) * height : 0, static_cast<uint16_t>(fill))
    {
    }

    TQSurfacePixels Pixels()
    {
        void* bits = bitCount_ == 32 ? static_cast<void*>(words_.data()) : static_cast<void*>(halves_.data());
        return TQSurfacePixels{bits, width_, height_, bitCount_};
    }

    uint32_t At(int32_t x, int32_t y) const
    {
        const size_t i = static_cast<size_t>(y) * width_ + x;
        return bitCount_ == 32 ? words_[i] : halves_[i];
    }
    void Set(int32_t x, int32_t y, uint32_t v)
    {
        const size_t i = static_cast<size_t>(y) * width_ + x;
        if (bitCount_ == 32) {
            words_[i] = v;
        } else {
            halves_[i] = static_cast<uint16_t>(v);
        }
    }

    // Deterministic noise (a linear congruential sequence from seed); 16-bit
    // pixels keep bit 15 set as the surfaces write them.
    void FillNoise(uint32_t seed)
    {
        uint32_t state = seed;
        for (int32_t y = 0; y < height_; ++y) {
            for (int32_t x = 0; x < width_; ++x) {
                state = state * 1664525u + 1013904223u;
                Set(x, y, bitCount_ == 32 ? state : (0x8000u | (state >> 17)));
            }
        }
    }

    // Pixels that differ from other.
    PixelSet Diff(const Canvas& other) const
    {
        PixelSet set;
        for (int32_t y = 0; y < height_; ++y) {
            for (int32_t x = 0; x < width_; ++x) {
                if (At(x, y) != other.At(x, y)) set.insert({x, y});
            }
        }
        return set;
    }
    // Pixels that hold value.
    PixelSet Where(uint32_t value) const
    {
        PixelSet set;
        for (int32_t y = 0; y < height_; ++y) {
            for (int32_t x = 0; x < width_; ++x) {
                if (At(x, y) == value) set.insert({x, y});
            }
        }
        return set;
    }
    bool operator==(const Canvas& other) const { return words_ == other.words_ && halves_ == other.halves_; }

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }

private:
    int32_t width_, height_, bitCount_;
    std::vector<uint32_t> words_;
    std::vector<uint16_t> halves_;
};

inline PixelSet Pixels(std::initializer_list<Pixel> list)
{
    return PixelSet(list);
}

} // namespace surfacetest
