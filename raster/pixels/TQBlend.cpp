// Layer compositing with blend modes (CompositePixels,
// CompositeArgb32Pixels) and the one-colour form of the mode formulas
// (BlendColorDbl and its helpers).
//
// The composite runs row by row in chunks of up to kChunk pixels. A first
// pass over a chunk does the integer work of every pixel in order (mask
// coverage, overlay merge, opacity, the work planes) and leaves the
// source's effective alpha per pixel, 0 for a skipped one (an opacity with
// none of the others takes a tight loop of its own); a second pass
// blends the chunk by the mode in doubles, two or four pixels at a time in
// the lanes of a vector (TQBlendSpans_p.h), with one loop per mode and
// protect flags so that nothing is decided per pixel that is fixed per
// call. Channel fractions (v / 65280) are computed with the division's bits
// but without dividing (ChannelFraction, TQColor64.h). Every
// result has the bits of the formulas computed one pixel at a time,
// whatever the vector width; per pixel the order of reads and writes of the
// planes and the target is that of a plain loop.
#include "raster/pixels/TQBlend.h"

#include <string.h>

#include <atomic>

#include "raster/pixels/TQBlendLanes2_p.h"
#include "raster/pixels/TQBlendModes_p.h"
#include "raster/pixels/TQBlendSpans_p.h"
#include "raster/pixels/TQPixelMath_p.h"

using namespace tqpixels;

namespace tqpixels {

// The four-lane loops (TQBlendAvx2.cpp); null where they are not built.
const BlendSpanTable* GetAvx2BlendSpans();

void AddLanes2SpansNormal(BlendSpanTable& table)
{
    AddSpanPart(table, Lanes2SpanPart<0, 13, 14>::kTable);
}

} // namespace tqpixels

namespace {

const int32_t kChunk = 256;

// The loops in use: those of the widest vectors the processor runs, unless
// SetBlendLanes asked for others. 0 until the first composite decides.
std::atomic<int32_t> g_lanes(0);

// The two-lane loops, joined from the parts of their files.
const BlendSpanTable* Lanes2Spans()
{
    static const BlendSpanTable* const spans = [] {
        static BlendSpanTable table = {};
        AddLanes2SpansNormal(table);
        AddLanes2SpansMultiply(table);
        AddLanes2SpansOverlay(table);
        AddLanes2SpansDodge(table);
        AddLanes2SpansLighten(table);
        return &table;
    }();
    return spans;
}

const BlendSpanTable* SpansOfWidth(int32_t lanes)
{
    if (lanes == 2)
        return Lanes2Spans();
    if (lanes == 4)
        return GetAvx2BlendSpans();
    return nullptr;
}

int32_t WidestLanes()
{
    return GetAvx2BlendSpans() ? 4 : 2;
}

BlendSpanFn SelectSpan(uint32_t mode, uint8_t flags)
{
    int32_t lanes = g_lanes.load(std::memory_order_relaxed);
    if (lanes == 0) {
        lanes = WidestLanes();
        g_lanes.store(lanes, std::memory_order_relaxed);
    }
    const BlendSpanTable* table = SpansOfWidth(lanes);
    const uint32_t index = mode > 13 ? 14 : mode;
    return table->spans[index][((flags & kCompositeKeepAlpha) ? 1 : 0) | ((flags & kCompositeKeepColor) ? 2 : 0)];
}

// Everything of one composite that is fixed per call.
struct Composite {
    TQColor64* target;
    int32_t targetWidth;
    const TQColor64* source;    // TQColor64 source, or
    const uint32_t* sourceArgb;  // ARGB32 source
    int32_t sourceWidth;
    TransferRect rect;
    const TQColor64* overlay;
    bool overlayErases;
    const uint8_t* mask;
    VMRect maskBounds;
    int32_t opacity;
    uint8_t* plane0;  // null unless plane 0 is cleared
    uint8_t* plane1;  // null without work planes
    bool storePlane1;
    bool maskWithPlane1;
    bool maskLimitsOverlay;  // the mask limits the overlay, not the source
    bool overlayKeepsAlpha;
    int64_t stride;
    int64_t planeX, planeY;  // plane position of the first pixel
    BlendSpanFn span;
};

// The effective alphas A * opacity / 100 of n source pixels (src, or argb
// converted into colours). An opacity from 0 to 65535 keeps every product
// of a 16-bit alpha within 32 bits: the quotients of unsigned 32-bit
// products, which an optimiser that vectorises loops turns into vector
// multiplies, are then those of the 64-bit signed products.
void OpacityAlphas(int32_t opacity, const TQColor64* src, const uint32_t* argb, int32_t n, int32_t* alpha,
                   TQColor64* colours)
{
    if (!src) {
        for (int32_t k = 0; k < n; k++)
            colours[k] = Argb32ToColor64(argb[k]);
        src = colours;
    }
    if (opacity >= 0 && opacity <= 65535) {
        const uint32_t factor = (uint32_t)opacity;
        for (int32_t k = 0; k < n; k++)
            alpha[k] = (int32_t)((uint32_t)src[k].a * factor / 100u);
        return;
    }
    for (int32_t k = 0; k < n; k++)
        alpha[k] = (int32_t)((int64_t)src[k].a * opacity / 100);
}

// First pass over one chunk of a row: the effective alpha of each pixel
// (0 when it is skipped) and, where the colour is not the source's own
// TQColor64, the colour in colours. Answers the colours the second pass
// blends; alpha becomes null when the alphas are the colours' own.
const TQColor64* PrepareChunk(const Composite& c, int32_t row, int32_t first, int32_t n, int32_t*& alpha,
                              TQColor64* colours)
{
    const TQColor64* src =
        c.source ? c.source + (size_t)(c.rect.sourceY + row) * c.sourceWidth + c.rect.sourceX + first : nullptr;
    const uint32_t* argb =
        c.sourceArgb ? c.sourceArgb + (size_t)(c.rect.sourceY + row) * c.sourceWidth + c.rect.sourceX + first
                     : nullptr;
    const int64_t py = c.planeY + row;
    const int64_t px0 = c.planeX + first;
    const int64_t base = py * c.stride + px0;

    // Plain case: the source's own alpha (alpha becomes null).
    if (!c.mask && !c.overlay && c.opacity == 100 && !c.storePlane1 && !c.maskWithPlane1) {
        alpha = nullptr;
        if (src)
            return src;
        for (int32_t k = 0; k < n; k++)
            colours[k] = Argb32ToColor64(argb[k]);
        return colours;
    }

    // Opacity alone (a layer's opacity below 100 %): the source's alpha
    // scaled, as the loop below gives it.
    if (!c.mask && !c.overlay && !c.storePlane1 && !c.maskWithPlane1) {
        OpacityAlphas(c.opacity, src, argb, n, alpha, colours);
        return src ? src : colours;
    }

    const bool rowInBounds = py >= c.maskBounds.top && py <= c.maskBounds.bottom;
    const bool merge = c.overlay && !c.overlayErases;
    const bool ownColours = merge || !src;
    for (int32_t k = 0; k < n; k++) {
        const int64_t px = px0 + k;
        const int64_t pos = base + k;
        int32_t v = 255;      // coverage of the source (and of a merged overlay)
        int32_t cover = 255;  // coverage of the overlay alone
        if (c.maskLimitsOverlay) {
            cover = rowInBounds && px >= c.maskBounds.left && px <= c.maskBounds.right ? c.mask[pos] : 0;
        } else if (c.mask) {
            if (rowInBounds && px >= c.maskBounds.left && px <= c.maskBounds.right) {
                v = c.mask[pos];
                if (v == 0) {
                    alpha[k] = 0;
                    continue;
                }
            } else if (!c.overlay) {
                alpha[k] = 0;
                continue;
            }
        }
        TQColor64 colour = src ? src[k] : Argb32ToColor64(argb[k]);
        int64_t A = colour.a;
        if (c.overlay) {
            const TQColor64& o = c.overlay[pos];
            if (c.overlayErases) {
                const int32_t O = cover != 255 ? o.a * cover / 255 : o.a;
                if (O != 0)
                    A = TruncToInt32((1 - O / kFull) * (double)A);
            } else {
                const int32_t limit = v != 255 ? v : cover;
                const int32_t O = limit != 255 ? o.a * limit / 255 : o.a;
                if (O != 0) {
                    BlendOver(colour, o.r, o.g, o.b, O / kFull, c.overlayKeepsAlpha);
                    A = colour.a;
                }
                v = 255;
            }
        }
        if (ownColours)
            colours[k] = colour;
        if (c.opacity != 100)
            A = A * c.opacity / 100;
        if (c.storePlane1)
            c.plane1[pos] = (uint8_t)((A + 127) >> 8);
        if (c.maskWithPlane1)
            A = A * c.plane1[pos] / 255;
        if (v != 255)
            A = A * v / 255;
        alpha[k] = (int32_t)A;
    }
    return ownColours ? colours : src;
}

void RunComposite(const Composite& c)
{
    int32_t alphaChunk[kChunk];
    TQColor64 colours[kChunk];
    for (int32_t row = 0; row < c.rect.height; row++) {
        TQColor64* dst = c.target + (size_t)(c.rect.targetY + row) * c.targetWidth + c.rect.targetX;
        for (int32_t first = 0; first < c.rect.width; first += kChunk) {
            const int32_t n = c.rect.width - first < kChunk ? c.rect.width - first : kChunk;
            int32_t* alpha = alphaChunk;
            const TQColor64* colour = PrepareChunk(c, row, first, n, alpha, colours);
            c.span(dst + first, colour, alpha, n);
            if (c.plane0)
                memset(c.plane0 + ((c.planeY + row) * c.stride + c.planeX + first), 0, (size_t)n);
        }
    }
}

void SetUpComposite(Composite& c, uint32_t blendMode, const TQColor64* overlay, bool overlayErases,
                    const uint8_t* mask, const VMRect& maskBounds, int32_t opacity, uint8_t* workPlanes,
                    uint8_t flags, uint8_t flags2, int64_t planeHeight)
{
    c.overlay = overlay;
    c.overlayErases = overlayErases;
    c.mask = mask;
    c.maskBounds = maskBounds;
    c.opacity = opacity;
    c.plane0 = (workPlanes && (flags & kCompositeClearPlane0)) ? workPlanes : nullptr;
    c.plane1 = workPlanes ? workPlanes + c.stride * planeHeight : nullptr;
    c.storePlane1 = workPlanes && (flags & kCompositeStorePlane1);
    c.maskWithPlane1 = workPlanes && (flags2 & kCompositeMaskWithPlane1);
    c.maskLimitsOverlay = mask && overlay && (flags2 & kCompositeMaskLimitsOverlay);
    c.overlayKeepsAlpha = (flags & kCompositeOverlayKeepsAlpha) != 0;
    c.span = SelectSpan(blendMode, flags);
}

} // namespace

bool SetBlendLanes(int32_t lanes)
{
    if (lanes == 0)
        lanes = WidestLanes();
    if (!SpansOfWidth(lanes))
        return false;
    g_lanes.store(lanes, std::memory_order_relaxed);
    return true;
}

int32_t GetBlendLanes()
{
    const int32_t lanes = g_lanes.load(std::memory_order_relaxed);
    return lanes != 0 ? lanes : WidestLanes();
}

void CompositePixels(TQColor64* target, int32_t targetWidth, int32_t targetHeight, int32_t targetX, int32_t targetY,
                     const TQColor64* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceX,
                     int32_t sourceY, uint32_t blendMode, bool targetSpace, const TQColor64* overlay,
                     bool overlayErases, const uint8_t* mask, const VMRect& maskBounds, int32_t width, int32_t height,
                     int32_t opacity, uint8_t* workPlanes, uint8_t flags, uint8_t flags2,
                     const VMPointSize* placement)
{
    Composite c;
    if (!target || !source ||
        !ClipTransfer(targetWidth, targetHeight, targetX, targetY, sourceWidth, sourceHeight, sourceX, sourceY, width,
                      height, c.rect))
        return;
    c.target = target;
    c.targetWidth = targetWidth;
    c.source = source;
    c.sourceArgb = nullptr;
    c.sourceWidth = sourceWidth;
    int64_t planeHeight;
    const int64_t startX = targetSpace ? c.rect.targetX : c.rect.sourceX;
    const int64_t startY = targetSpace ? c.rect.targetY : c.rect.sourceY;
    if (placement) {
        c.stride = placement->cx;
        planeHeight = placement->cy;
        c.planeX = startX + placement->x;
        c.planeY = startY + placement->y;
    } else {
        c.stride = targetSpace ? targetWidth : sourceWidth;
        planeHeight = targetSpace ? targetHeight : sourceHeight;
        c.planeX = startX;
        c.planeY = startY;
    }
    SetUpComposite(c, blendMode, overlay, overlayErases, mask, maskBounds, opacity, workPlanes, flags, flags2,
                   planeHeight);
    RunComposite(c);
}

void CompositeArgb32Pixels(TQColor64* target, int32_t targetWidth, int32_t targetHeight, int32_t targetX,
                           int32_t targetY, const uint32_t* source, int32_t sourceWidth, int32_t sourceHeight,
                           int32_t sourceX, int32_t sourceY, uint32_t blendMode, bool /*targetSpace*/,
                           const TQColor64* overlay, bool overlayErases, const uint8_t* mask,
                           const VMRect& maskBounds, int32_t width, int32_t height, int32_t opacity,
                           uint8_t* workPlanes, uint8_t flags, uint8_t flags2)
{
    Composite c;
    if (!target || !source ||
        !ClipTransfer(targetWidth, targetHeight, targetX, targetY, sourceWidth, sourceHeight, sourceX, sourceY, width,
                      height, c.rect))
        return;
    c.target = target;
    c.targetWidth = targetWidth;
    c.source = nullptr;
    c.sourceArgb = source;
    c.sourceWidth = sourceWidth;
    c.stride = targetWidth;
    c.planeX = c.rect.targetX;
    c.planeY = c.rect.targetY;
    SetUpComposite(c, blendMode, overlay, overlayErases, mask, maskBounds, opacity, workPlanes, flags, flags2,
                   targetHeight);
    RunComposite(c);
}

void BlendColorDbl(TQColorDbl& destination, const TQColorDbl& source, uint32_t blendMode)
{
    const double sa = source.a, da = destination.a;
    if (!(sa > 0.0))
        return;
    if (blendMode == 13) {
        destination.a = (1 - sa) * da;
        return;
    }
    const double ra = UnionAlpha(sa, da);
    if (blendMode == 0) {
        destination.r = (source.r * sa + destination.r * (1 - sa) * da) / ra;
        destination.g = (source.g * sa + destination.g * (1 - sa) * da) / ra;
        destination.b = (source.b * sa + destination.b * (1 - sa) * da) / ra;
    } else if (blendMode <= 12) {
        double* channels[3] = {&destination.r, &destination.g, &destination.b};
        const double sources[3] = {source.r, source.g, source.b};
        for (int k = 0; k < 3; k++) {
            const double Sc = sources[k] / kFull, Dc = *channels[k] / kFull;
            const double Sca = Sc * sa, Dca = Dc * da;
            double x = 0;
            switch (blendMode) {
            case 1: x = BlendModeX<1>(Sca, Dca, Sc, sa, da); break;
            case 2: x = BlendModeX<2>(Sca, Dca, Sc, sa, da); break;
            case 3: x = BlendModeX<3>(Sca, Dca, Sc, sa, da); break;
            case 4: x = BlendModeX<4>(Sca, Dca, Sc, sa, da); break;
            case 5: x = BlendModeX<5>(Sca, Dca, Sc, sa, da); break;
            case 6: x = BlendModeX<6>(Sca, Dca, Sc, sa, da); break;
            case 7: x = BlendModeX<7>(Sca, Dca, Sc, sa, da); break;
            case 8: x = BlendModeX<8>(Sca, Dca, Sc, sa, da); break;
            case 9: x = BlendModeX<9>(Sca, Dca, Sc, sa, da); break;
            case 10: x = BlendModeX<10>(Sca, Dca, Sc, sa, da); break;
            case 11: x = BlendModeX<11>(Sca, Dca, Sc, sa, da); break;
            default: x = BlendModeX<12>(Sca, Dca, Sc, sa, da); break;
            }
            *channels[k] = x * kFull / ra;
        }
    }
    destination.a = ra;
}

void UnpackColorDbl(TQColorDbl& colour, uint32_t argb)
{
    colour.r = (double)(((argb >> 16) & 0xFF) << 8);
    colour.g = (double)(argb & 0xFF00);
    colour.b = (double)((argb & 0xFF) << 8);
    colour.a = (double)((argb >> 24) << 8) / kFull;
}

void ScaleColorDbl(const TQColorDbl& input, double factor, TQColorDbl& output)
{
    output.r = input.r * factor;
    output.g = input.g * factor;
    output.b = input.b * factor;
    output.a = input.a * factor;
}
