// TQColor64, the RGBA64 pixel of every layer, canvas and work buffer, and
// its conversions to and from 32-bit ARGB words.
//
// A channel holds an 8-bit value shifted left by 8: full intensity is 65280
// (0xFF00), not 65535. Colour is straight, never premultiplied by alpha. A
// pixel buffer is a row-major array of width x height pixels without row
// padding; pixel (x, y) is element y * width + x.
//
// ARGB32 words are 0xAARRGGBB (blue in the low byte; in memory B, G, R, A).
#pragma once

#include <stdint.h>

struct TQColor64 {
    uint16_t r;
    uint16_t g;
    uint16_t b;
    uint16_t a;
};

// Full intensity of a channel, and of alpha.
const int32_t kChannelFull = 65280;

// A channel value's fraction of full intensity, v / 65280, for any int32 v
// held in a double, with exactly the bits of that division but from two
// products and a sum: 1 / 65280 split into kChannelFractionHigh, its first
// 17 significant bits, and kChannelFractionLow, the rest rounded.
// v * kChannelFractionHigh is exact (48 bits at most); v *
// kChannelFractionLow, far smaller, carries an error near 2^-75 of the
// result; so the sum is v / 65280 within about 2^-73 (relative) before its
// one rounding. That rounding lands where the division's does, since
// v / 65280 never lies that near a rounding boundary: past its integer
// part v / 255 repeats an 8-bit pattern, which keeps it at least 1/510 of a
// unit in the last place (2^-62 relative) from every midpoint (an exact
// quotient comes out exact). Checked for every int32 value; the tests check
// every 16-bit one. Keep the two products and the sum as written (the
// build never fuses them).
const double kChannelFractionHigh = 0x1.0101p-16;
const double kChannelFractionLow = 0x1.010101010101p-40;  // (1 - 65280 kChannelFractionHigh) / 65280

inline double ChannelFraction(double v)
{
    return v * kChannelFractionHigh + v * kChannelFractionLow;
}

// ARGB32 word to pixel: each byte shifted left by 8.
inline TQColor64 Argb32ToColor64(uint32_t argb)
{
    TQColor64 c;
    c.r = (uint16_t)(((argb >> 16) & 0xFF) << 8);
    c.g = (uint16_t)(argb & 0xFF00);
    c.b = (uint16_t)((argb & 0xFF) << 8);
    c.a = (uint16_t)((argb >> 24) << 8);
    return c;
}

// One channel to a byte: (channel + 127) >> 8, which gives 0..255 for
// channels up to 65280.
inline uint32_t ChannelToByte(uint32_t channel)
{
    return (channel + 127) >> 8;
}

// Pixel to ARGB32 word, each channel through ChannelToByte. (A channel
// above 65408, outside the pixel's range, carries into the next byte.)
inline uint32_t Color64ToArgb32(const TQColor64& c)
{
    return (ChannelToByte(c.a) << 24) | (ChannelToByte(c.r) << 16) | (ChannelToByte(c.g) << 8) |
           ChannelToByte(c.b);
}
