// A straightforward reference of the layer composite: one pixel at a time,
// every formula in doubles exactly as the blend modes define it, no fast
// paths. The tests and the blend benchmark compare the optimised kernels
// against it bit for bit.
#pragma once

#include <stdint.h>

#include "core/vm/VMIntSeq.h"
#include "raster/pixels/TQColor64.h"

namespace tqref {

// Truncation toward zero into int32; outside the range (or NaN) 0x80000000.
inline int32_t Trunc(double v)
{
    if (v > -2147483649.0 && v < 2147483648.0)
        return (int32_t)v;
    return INT32_MIN;
}

// Low 16 bits of the truncated value.
inline uint16_t Channel(double v)
{
    return (uint16_t)(uint32_t)Trunc(v);
}

// a + b - a * b, exactly 1 when either alpha is full.
inline double Union(double a, double b)
{
    if (a == 1.0 || b == 1.0)
        return 1.0;
    return a + b - a * b;
}

inline double Smaller(double a, double b)
{
    return a < b ? a : b;
}

inline double Larger(double a, double b)
{
    return a > b ? a : b;
}

// Source-over of a colour with alpha fraction sa onto d (the arithmetic of
// BlendPixelOver).
inline void Over(TQColor64& d, const TQColor64& colour, double sa, bool keepAlpha)
{
    const double da = d.a / 65280.0;
    const double ra = Union(sa, da);
    const double wd = (1 - sa) * da;
    d.r = Channel((colour.r * sa + d.r * wd) * (1 / ra));
    d.g = Channel((colour.g * sa + d.g * wd) * (1 / ra));
    d.b = Channel((colour.b * sa + d.b * wd) * (1 / ra));
    if (!keepAlpha)
        d.a = Channel(ra * 65280);
}

// X of modes 1 to 12 for one channel.
inline double ModeX(uint32_t mode, double Sca, double Dca, double Sc, double Sa, double Da)
{
    switch (mode) {
    case 1:
        return Sca * Dca + Sca * (1 - Da) + Dca * (1 - Sa);
    case 2:
        return Smaller(Sca + Dca, Sa * Da + Sca * (1 - Da) + Dca * (1 - Sa));
    case 3:
        return Larger(Dca - Sca, Sca * (1 - Da) + Dca * (1 - Sa));
    case 4:
        return Sca + Dca - Sca * Dca;
    case 5:
        if (Da > 2 * Dca)
            return 2 * Sca * Dca + Sca * (1 - Da) + Dca * (1 - Sa);
        return Sa * Da - 2 * (Sa - Sca) * (Da - Dca) + Sca * (1 - Da) + Dca * (1 - Sa);
    case 6:
        return (Sca * Dca + Sca * (1 - Da) + Dca * (1 - Sa)) * (1 - Dca) + (Sca + Dca - Sca * Dca) * Dca;
    case 7:
        if (Sa > 2 * Sca)
            return 2 * Sca * Dca + Sca * (1 - Da) + Dca * (1 - Sa);
        return Sa * Da - 2 * (Sa - Sca) * (Da - Dca) + Sca * (1 - Da) + Dca * (1 - Sa);
    case 8:
        if (Sca * Da + Dca * Sa >= Sa * Da)
            return Sa * Da + Sca * (1 - Da) + Dca * (1 - Sa);
        return Dca * Sa / (1 - Sc) + Sca * (1 - Da) + Dca * (1 - Sa);
    case 9:
        if (Sca * Da + Dca * Sa <= Sa * Da)
            return Sca * (1 - Da) + Dca * (1 - Sa);
        return (Sca * Da + Dca * Sa - Sa * Da) * Sa / Sca + Sca * (1 - Da) + Dca * (1 - Sa);
    case 10:
        return Larger(Sca * Da, Dca * Sa) + Sca * (1 - Da) + Dca * (1 - Sa);
    case 11:
        return Smaller(Sca * Da, Dca * Sa) + Sca * (1 - Da) + Dca * (1 - Sa);
    default:
        return Sca + Dca - 2 * Smaller(Sca * Da, Dca * Sa);
    }
}

// Blends source colour s with effective alpha A (not 0) onto t by the mode.
inline void BlendPixel(TQColor64& t, const TQColor64& s, int32_t A, uint32_t mode, uint8_t flags)
{
    const bool keepAlpha = (flags & 4) != 0, keepColour = (flags & 16) != 0;
    const double Sa = A / 65280.0, Da = t.a / 65280.0;
    if (mode == 13) {
        t.a = Channel((1 - Sa) * Da * 65280);
        return;
    }
    const double Ra = Union(Sa, Da);
    if (mode == 0) {
        if (!keepColour) {
            t.r = Channel((t.r * (1 - Sa) * Da + s.r * Sa) / Ra);
            t.g = Channel((t.g * (1 - Sa) * Da + s.g * Sa) / Ra);
            t.b = Channel((t.b * (1 - Sa) * Da + s.b * Sa) / Ra);
        }
        if (!keepAlpha)
            t.a = Channel(Ra * 65280);
        return;
    }
    if (!keepAlpha)
        t.a = Channel(Ra * 65280);
    if (mode > 12 || keepColour)
        return;
    const uint16_t sc[3] = {s.r, s.g, s.b};
    uint16_t* tc[3] = {&t.r, &t.g, &t.b};
    for (int k = 0; k < 3; k++) {
        const double Sc = sc[k] / 65280.0, Dc = *tc[k] / 65280.0;
        const double X = ModeX(mode, Sc * Sa, Dc * Da, Sc, Sa, Da);
        *tc[k] = Channel(X * 65280 / Ra);
    }
}

// The whole composite, one pixel after the other. Either source or
// sourceArgb is given; argbGeometry selects the planes of
// CompositeArgb32Pixels (always the target's).
inline void Composite(TQColor64* target, int32_t targetWidth, int32_t targetHeight, int32_t targetX, int32_t targetY,
                      const TQColor64* source, const uint32_t* sourceArgb, int32_t sourceWidth, int32_t sourceHeight,
                      int32_t sourceX, int32_t sourceY, uint32_t mode, bool targetSpace, const TQColor64* overlay,
                      bool overlayErases, const uint8_t* mask, const VMRect& maskBounds, int32_t width,
                      int32_t height, int32_t opacity, uint8_t* planes, uint8_t flags, uint8_t flags2,
                      const VMPointSize* placement)
{
    if (!target || (!source && !sourceArgb))
        return;
    // Clipped transfer rule.
    int64_t w = width < 0 ? sourceWidth : width, h = height < 0 ? sourceHeight : height;
    int64_t sx = sourceX, sy = sourceY, tx = targetX, ty = targetY;
    if (sx < 0) { w += sx; tx -= sx; sx = 0; }
    if (sy < 0) { h += sy; ty -= sy; sy = 0; }
    if (sx + w > sourceWidth) w = sourceWidth - sx;
    if (sy + h > sourceHeight) h = sourceHeight - sy;
    if (w < 0 || h < 0) return;
    if (tx < 0) { w += tx; sx -= tx; tx = 0; }
    if (ty < 0) { h += ty; sy -= ty; ty = 0; }
    if (tx + w > targetWidth) w = targetWidth - tx;
    if (ty + h > targetHeight) h = targetHeight - ty;
    if (w < 0 || h < 0) return;
    // Plane geometry.
    int64_t stride, planeHeight, px0, py0;
    if (sourceArgb) {
        stride = targetWidth;
        planeHeight = targetHeight;
        px0 = tx;
        py0 = ty;
    } else if (placement) {
        stride = placement->cx;
        planeHeight = placement->cy;
        px0 = (targetSpace ? tx : sx) + placement->x;
        py0 = (targetSpace ? ty : sy) + placement->y;
    } else {
        stride = targetSpace ? targetWidth : sourceWidth;
        planeHeight = targetSpace ? targetHeight : sourceHeight;
        px0 = targetSpace ? tx : sx;
        py0 = targetSpace ? ty : sy;
    }
    uint8_t* plane0 = planes;
    uint8_t* plane1 = planes ? planes + stride * planeHeight : nullptr;
    for (int64_t j = 0; j < h; j++) {
        for (int64_t i = 0; i < w; i++) {
            const int64_t px = px0 + i, py = py0 + j, pos = py * stride + px;
            TQColor64& t = target[(ty + j) * targetWidth + tx + i];
            const int64_t si = (sy + j) * sourceWidth + sx + i;
            int32_t v = 255;
            int32_t cover = 255;  // the overlay's alone (flags2 4)
            bool skip = false;
            const bool inside = px >= maskBounds.left && px <= maskBounds.right && py >= maskBounds.top &&
                                py <= maskBounds.bottom;
            if (mask && overlay && (flags2 & 4)) {
                cover = inside ? mask[pos] : 0;
            } else if (mask) {
                if (px >= maskBounds.left && px <= maskBounds.right && py >= maskBounds.top &&
                    py <= maskBounds.bottom) {
                    v = mask[pos];
                    skip = v == 0;
                } else {
                    skip = !overlay;
                }
            }
            if (!skip) {
                TQColor64 s = source ? source[si] : Argb32ToColor64(sourceArgb[si]);
                int64_t A = s.a;
                if (overlay) {
                    const TQColor64& o = overlay[pos];
                    if (overlayErases) {
                        const int32_t O = o.a * cover / 255;
                        if (O != 0)
                            A = Trunc((1 - O / 65280.0) * A);
                    } else if (cover != 255) {
                        const int32_t O = o.a * cover / 255;
                        if (O != 0) {
                            Over(s, o, O / 65280.0, (flags & 8) != 0);
                            A = s.a;
                        }
                    } else if (v != 255) {
                        const int32_t O = o.a * v / 255;
                        if (O != 0) {
                            Over(s, o, O / 65280.0, (flags & 8) != 0);
                            A = s.a;
                        }
                        v = 255;
                    } else if (o.a != 0) {
                        Over(s, o, o.a / 65280.0, (flags & 8) != 0);
                        A = s.a;
                    }
                }
                if (opacity != 100)
                    A = A * opacity / 100;
                if (planes && (flags & 2))
                    plane1[pos] = (uint8_t)((A + 127) >> 8);
                if (planes && (flags2 & 2))
                    A = A * plane1[pos] / 255;
                if (v != 255)
                    A = A * v / 255;
                if (A != 0)
                    BlendPixel(t, s, (int32_t)A, mode, flags);
            }
            if (planes && (flags & 1))
                plane0[pos] = 0;
        }
    }
}

} // namespace tqref
