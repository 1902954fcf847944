// Private: the two-lane blend loops (TQBlendSpans_p.h): two pixels per
// SSE2 vector, or two plain doubles where SSE2 is missing. They are
// compiled in several files (TQBlend.cpp and TQBlendLanes2*.cpp), a few
// modes each, so that they build in parallel: each file builds the table
// part of its modes (Lanes2SpanPart) and TQBlend.cpp joins the parts. A
// loop's code does not depend on the file it is compiled in.
#pragma once

#include <stdint.h>

#include "raster/pixels/TQBlendModes_p.h"
#include "raster/pixels/TQBlendSpans_p.h"
#include "raster/pixels/TQColor64.h"
#include "raster/pixels/TQPixelMath_p.h"

namespace tqpixels {

// The table parts of the files of two-lane loops: each sets the entries
// of its own modes.
void AddLanes2SpansNormal(BlendSpanTable& table);
void AddLanes2SpansMultiply(BlendSpanTable& table);
void AddLanes2SpansOverlay(BlendSpanTable& table);
void AddLanes2SpansDodge(BlendSpanTable& table);
void AddLanes2SpansLighten(BlendSpanTable& table);

namespace {

// Two pixels per vector: the SSE2 vectors of TQPixelMath_p.h, or two plain
// doubles where SSE2 is missing.
struct Lanes2 {
    static const int32_t kWidth = 2;
    typedef D2 V;
    typedef M2 M;
    static TQ_PIXELS_INLINE GroupKind Classify(const int32_t* A, const TQColor64* s)
    {
        const int32_t A0 = A ? A[0] : s[0].a, A1 = A ? A[1] : s[1].a;
        GroupKind kind;
        kind.present = (A0 != 0 ? 1u : 0u) | (A1 != 0 ? 2u : 0u);
        kind.whole = (A0 == 0 || A0 == kChannelFull) && (A1 == 0 || A1 == kChannelFull);
        return kind;
    }
    // An opaque source: Ra = 1 and 1 - Sa = 0, the colour is the source's.
    template <bool KeepAlpha, bool KeepColour>
    static TQ_PIXELS_INLINE void StoreWhole(TQColor64* t, const TQColor64* s, uint32_t present)
    {
        for (int32_t i = 0; i < 2; i++) {
            if (!(present & (1u << i)))
                continue;
            if (!KeepColour) {
                t[i].r = s[i].r;
                t[i].g = s[i].g;
                t[i].b = s[i].b;
            }
            if (!KeepAlpha)
                t[i].a = (uint16_t)kChannelFull;
        }
    }
    static TQ_PIXELS_INLINE D2 AlphaValues(const int32_t* A)
    {
        return D2((double)A[0], (double)A[1]);
    }
    static TQ_PIXELS_INLINE void Load(const TQColor64* p, D2& r, D2& g, D2& b, D2& a)
    {
        LoadPair(p[0], p[1], r, g, b, a);
    }
    static TQ_PIXELS_INLINE void Store(TQColor64* p, D2 r, D2 g, D2 b, D2 a, uint32_t present)
    {
        StorePair(p[0], p[1], r, g, b, a, (present & 1) != 0, (present & 2) != 0);
    }
};

// The entries of the given modes in a table whose other entries are null.
template <uint32_t... Modes>
struct Lanes2SpanPart {
    static constexpr BlendSpanTable kTable = MakeSpanTableOf<Lanes2, Modes...>();
};

} // namespace
} // namespace tqpixels
