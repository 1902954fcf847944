// Helpers of the pixel kernel tests: a seeded random source, pixel
// comparison and printing.
#pragma once

#include <stdint.h>

#include <ostream>
#include <vector>

#include "raster/pixels/TQColor64.h"

inline bool operator==(const TQColor64& a, const TQColor64& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

inline bool operator!=(const TQColor64& a, const TQColor64& b)
{
    return !(a == b);
}

inline std::ostream& operator<<(std::ostream& os, const TQColor64& c)
{
    return os << "{" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << "}";
}

namespace tqtest {

// xorshift64*: the same sequence on every build.
class PixelRandom {
public:
    explicit PixelRandom(uint64_t seed) : state_(seed ? seed : 1) {}

    uint32_t Next()
    {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return (uint32_t)((state_ * 2685821657736338717ull) >> 32);
    }

    // 0 .. n - 1.
    uint32_t Below(uint32_t n) { return Next() % n; }

    // A channel value: often 0 or full, mostly 8-bit values shifted by 8,
    // sometimes any 16-bit value (the results of earlier blends), now and
    // then one above full.
    uint16_t Channel()
    {
        const uint32_t kind = Below(16);
        if (kind == 0)
            return 0;
        if (kind == 1)
            return 65280;
        if (kind < 10)
            return (uint16_t)(Below(256) << 8);
        if (kind == 15)
            return (uint16_t)(65280 + Below(256));
        return (uint16_t)Below(65281);
    }

    TQColor64 Pixel()
    {
        TQColor64 c;
        c.r = Channel();
        c.g = Channel();
        c.b = Channel();
        c.a = Channel();
        return c;
    }

    std::vector<TQColor64> Pixels(size_t n)
    {
        std::vector<TQColor64> v(n);
        for (auto& p : v)
            p = Pixel();
        return v;
    }

    std::vector<uint8_t> Bytes(size_t n)
    {
        std::vector<uint8_t> v(n);
        for (auto& b : v) {
            const uint32_t kind = Below(4);
            b = kind == 0 ? 0 : kind == 1 ? 255 : (uint8_t)Below(256);
        }
        return v;
    }

private:
    uint64_t state_;
};

} // namespace tqtest
