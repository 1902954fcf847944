// The composite's vector widths against each other: the two-pixel loops
// and, where the processor has AVX2, the four-pixel loops must store the
// same bits as each other and as the one-pixel reference, for every mode,
// protect flag and option, on whole-byte pixels and on any 16-bit values,
// mixed within one group of pixels, and on rows whose length leaves a
// partial group. And the computed fraction against the division it stands
// for.
#include <gtest/gtest.h>

#include <vector>

#include "raster/pixels/TQBlend.h"
#include "raster/pixels/TQBlendSpans_p.h"
#include "tests/raster/pixels/BlendReference.h"
#include "tests/raster/pixels/PixelTestSupport.h"

namespace {

// The widths this processor runs; the default is restored at the end.
class LaneWidths {
public:
    LaneWidths()
    {
        for (int32_t lanes : {2, 4})
            if (SetBlendLanes(lanes))
                widths_.push_back(lanes);
        SetBlendLanes(0);
    }
    ~LaneWidths() { SetBlendLanes(0); }
    const std::vector<int32_t>& Widths() const { return widths_; }

private:
    std::vector<int32_t> widths_;
};

TEST(BlendLanes, TwoLanesAlwaysRunAndTheWidestIsTheDefault)
{
    LaneWidths lanes;
    ASSERT_FALSE(lanes.Widths().empty());
    EXPECT_EQ(lanes.Widths().front(), 2);
    EXPECT_EQ(GetBlendLanes(), lanes.Widths().back());
    EXPECT_FALSE(SetBlendLanes(3));
    EXPECT_FALSE(SetBlendLanes(8));
    EXPECT_EQ(GetBlendLanes(), lanes.Widths().back());
}

// A pixel whose channels are all whole bytes (b << 8), alpha included.
TQColor64 WholeBytePixel(tqtest::PixelRandom& random)
{
    TQColor64 c;
    c.r = (uint16_t)(random.Below(256) << 8);
    c.g = (uint16_t)(random.Below(256) << 8);
    c.b = (uint16_t)(random.Below(256) << 8);
    const uint32_t kind = random.Below(8);
    c.a = (uint16_t)(kind == 0 ? 0 : kind == 1 ? 65280 : random.Below(256) << 8);
    return c;
}

// Pixels of one of three kinds: all whole bytes, any values, or runs of
// either (so that groups of both kinds and mixed groups occur).
std::vector<TQColor64> MakePixels(tqtest::PixelRandom& random, size_t n, uint32_t kind)
{
    std::vector<TQColor64> v(n);
    bool whole = true;
    for (size_t i = 0; i < n; i++) {
        if (kind == 2 && random.Below(5) == 0)
            whole = !whole;
        v[i] = kind == 0 || (kind == 2 && whole) ? WholeBytePixel(random) : random.Pixel();
    }
    return v;
}

struct Scene {
    int32_t tw, th, sw, sh;
    uint32_t mode;
    uint8_t flags, flags2;
    bool argb, targetSpace, erases;
    bool useMask, useOverlay, usePlanes, usePlacement;
    int32_t opacity;
    int32_t tx, ty, sx, sy, width, height;
    VMRect bounds;
    VMPointSize placement;
    std::vector<TQColor64> target, source, overlay;
    std::vector<uint32_t> sourceArgb;
    std::vector<uint8_t> mask, planes;
};

Scene MakeScene(tqtest::PixelRandom& random, int32_t iteration)
{
    Scene s;
    s.tw = 61 + (int32_t)random.Below(8);
    s.th = 5;
    s.sw = 57 + (int32_t)random.Below(8);
    s.sh = 6;
    s.mode = iteration % 15 == 14 ? 14 + random.Below(3) : iteration % 15;
    s.flags = (uint8_t)random.Below(32);
    s.flags2 = (uint8_t)random.Below(8);
    s.argb = random.Below(4) == 0;
    s.targetSpace = random.Below(2) != 0;
    s.erases = random.Below(3) == 0;
    s.useMask = random.Below(3) == 0;
    s.useOverlay = random.Below(3) == 0;
    s.usePlanes = random.Below(2) != 0;
    s.usePlacement = !s.argb && random.Below(3) == 0;
    // Opacities above 100 push effective alphas past 16 bits.
    const int32_t opacities[] = {100, 100, 100, 0, 50, 73, 137, 255};
    s.opacity = opacities[random.Below(8)];
    s.tx = (int32_t)random.Below(7) - 3;
    s.ty = (int32_t)random.Below(3) - 1;
    s.sx = (int32_t)random.Below(7) - 3;
    s.sy = (int32_t)random.Below(3) - 1;
    s.width = random.Below(4) == 0 ? -1 : (int32_t)random.Below(70);
    s.height = random.Below(4) == 0 ? -1 : (int32_t)random.Below(7);
    s.bounds = VMRect((int32_t)random.Below(10), 1, 30 + (int32_t)random.Below(40), 4);
    s.placement = VMPointSize(1, 2, 80, 9);
    const size_t stride = s.argb ? s.tw : s.usePlacement ? 80 : s.targetSpace ? s.tw : s.sw;
    const size_t planeHeight = s.argb ? s.th : s.usePlacement ? 9 : s.targetSpace ? s.th : s.sh;
    const uint32_t kind = random.Below(3);
    s.target = MakePixels(random, (size_t)(s.tw * s.th), kind);
    s.source = MakePixels(random, (size_t)(s.sw * s.sh), kind);
    s.overlay = MakePixels(random, stride * planeHeight, kind);
    s.sourceArgb.resize((size_t)(s.sw * s.sh));
    for (auto& w : s.sourceArgb)
        w = random.Next();
    s.mask = random.Bytes(stride * planeHeight);
    s.planes = random.Bytes(2 * stride * planeHeight);
    return s;
}

// The scene composited (reference: one pixel at a time); its target and
// planes afterwards.
void RunScene(const Scene& s, bool reference, std::vector<TQColor64>& target, std::vector<uint8_t>& planes)
{
    target = s.target;
    planes = s.planes;
    const TQColor64* overlay = s.useOverlay ? s.overlay.data() : nullptr;
    const uint8_t* mask = s.useMask ? s.mask.data() : nullptr;
    uint8_t* pl = s.usePlanes ? planes.data() : nullptr;
    const VMPointSize* placement = s.usePlacement ? &s.placement : nullptr;
    if (reference) {
        tqref::Composite(target.data(), s.tw, s.th, s.tx, s.ty, s.argb ? nullptr : s.source.data(),
                         s.argb ? s.sourceArgb.data() : nullptr, s.sw, s.sh, s.sx, s.sy, s.mode, s.targetSpace,
                         overlay, s.erases, mask, s.bounds, s.width, s.height, s.opacity, pl, s.flags, s.flags2,
                         placement);
    } else if (s.argb) {
        CompositeArgb32Pixels(target.data(), s.tw, s.th, s.tx, s.ty, s.sourceArgb.data(), s.sw, s.sh, s.sx, s.sy,
                              s.mode, s.targetSpace, overlay, s.erases, mask, s.bounds, s.width, s.height, s.opacity,
                              pl, s.flags, s.flags2);
    } else {
        CompositePixels(target.data(), s.tw, s.th, s.tx, s.ty, s.source.data(), s.sw, s.sh, s.sx, s.sy, s.mode,
                        s.targetSpace, overlay, s.erases, mask, s.bounds, s.width, s.height, s.opacity, pl, s.flags,
                        s.flags2, placement);
    }
}

TEST(BlendLanes, EveryWidthStoresTheReferenceBits)
{
    LaneWidths lanes;
    tqtest::PixelRandom random(77031);
    for (int32_t iteration = 0; iteration < 1500; iteration++) {
        const Scene scene = MakeScene(random, iteration);
        std::vector<TQColor64> expected, got;
        std::vector<uint8_t> expectedPlanes, gotPlanes;
        RunScene(scene, true, expected, expectedPlanes);
        for (int32_t width : lanes.Widths()) {
            ASSERT_TRUE(SetBlendLanes(width));
            RunScene(scene, false, got, gotPlanes);
            size_t first = got.size();
            for (size_t i = 0; i < got.size() && first == got.size(); i++)
                if (got[i] != expected[i])
                    first = i;
            ASSERT_EQ(first, got.size()) << "iteration " << iteration << " lanes " << width << " mode "
                                         << scene.mode << " flags " << (int)scene.flags << " pixel " << first
                                         << ": " << got[first] << " != " << expected[first];
            ASSERT_TRUE(gotPlanes == expectedPlanes) << "iteration " << iteration << " lanes " << width;
        }
    }
}

// Every pair of whole-byte alphas and every 16-bit value in every channel,
// each width against the reference; rows of 255 pixels end in a partial
// group.
TEST(BlendLanes, EveryWidthOverAllAlphasAndChannelValues)
{
    LaneWidths lanes;
    tqtest::PixelRandom random(5150);
    const int32_t w = 255, h = 257, n = w * h;
    std::vector<TQColor64> wholeSource(n), wholeTarget(n), anySource(n), anyTarget(n);
    for (int32_t i = 0; i < n; i++) {
        wholeSource[i] = WholeBytePixel(random);
        wholeTarget[i] = WholeBytePixel(random);
        wholeSource[i].a = (uint16_t)((i & 255) << 8);
        wholeTarget[i].a = (uint16_t)(((i >> 8) & 255) << 8);
        const uint16_t v = (uint16_t)i;
        anySource[i] = TQColor64{v, (uint16_t)(65535 - v), (uint16_t)(v ^ 0x5A5A), v};
        anyTarget[i] = TQColor64{(uint16_t)(v * 7), (uint16_t)(v ^ 0xA5A5), v, (uint16_t)(65535 - v)};
    }
    const std::vector<TQColor64>* sources[2] = {&wholeSource, &anySource};
    const std::vector<TQColor64>* targets[2] = {&wholeTarget, &anyTarget};
    for (int32_t set = 0; set < 2; set++) {
        for (uint32_t mode = 0; mode <= 14; mode++) {
            for (uint8_t flags : {0, 4, 16}) {
                std::vector<TQColor64> expected = *targets[set];
                for (int32_t i = 0; i < n; i++)
                    if ((*sources[set])[i].a != 0)
                        tqref::BlendPixel(expected[i], (*sources[set])[i], (*sources[set])[i].a, mode, flags);
                for (int32_t width : lanes.Widths()) {
                    ASSERT_TRUE(SetBlendLanes(width));
                    std::vector<TQColor64> got = *targets[set];
                    CompositePixels(got.data(), w, h, 0, 0, sources[set]->data(), w, h, 0, 0, mode, false, nullptr,
                                    false, nullptr, VMRect(), -1, -1, 100, nullptr, flags, 0, nullptr);
                    int32_t mismatches = 0;
                    for (int32_t i = 0; i < n; i++) {
                        if (got[i] != expected[i] && mismatches++ < 3)
                            ADD_FAILURE() << "set " << set << " lanes " << width << " mode " << mode << " flags "
                                          << (int)flags << " source " << (*sources[set])[i] << " target "
                                          << (*targets[set])[i] << ": " << got[i] << " != " << expected[i];
                    }
                    ASSERT_EQ(mismatches, 0);
                }
            }
        }
    }
}

// Over opaque targets (the usual canvas) the loops leave out the terms of
// Da = 1 and the division by Ra = 1. Every mode and protect flag, source
// alphas of every byte and any 16-bit value, with opacities that scale
// them; targets all opaque, or opaque but for one pixel in 13 (groups that
// must take the general formula), with whole-byte and any channel values
// (0 and 65280 included). Each width against the reference.
TEST(BlendLanes, OpaqueTargetsStoreTheReferenceBits)
{
    LaneWidths lanes;
    tqtest::PixelRandom random(24601);
    const int32_t w = 251, h = 64, n = w * h;
    std::vector<TQColor64> source(n), targets[2];
    for (int32_t i = 0; i < n; i++) {
        source[i] = i < n / 2 ? WholeBytePixel(random) : random.Pixel();
        if (i % 3 == 0)
            source[i].a = (uint16_t)((i / 3 % 256) << 8);
    }
    for (int32_t t = 0; t < 2; t++) {
        targets[t].resize(n);
        for (int32_t i = 0; i < n; i++) {
            const uint32_t kind = random.Below(6);
            TQColor64& c = targets[t][i];
            c = kind == 0 ? TQColor64{0, 0, 0, 0} : kind == 1 ? TQColor64{65280, 65280, 65280, 0}
                : kind < 4 ? WholeBytePixel(random) : random.Pixel();
            c.a = (uint16_t)(t == 1 && i % 13 == 5 ? random.Below(65280) : 65280);
        }
    }
    for (int32_t t = 0; t < 2; t++) {
        for (uint32_t mode = 0; mode <= 14; mode++) {
            for (uint8_t flags : {0, 4, 16}) {
                for (int32_t opacity : {100, 61, 137}) {
                    std::vector<TQColor64> expected = targets[t];
                    tqref::Composite(expected.data(), w, h, 0, 0, source.data(), nullptr, w, h, 0, 0, mode, false,
                                     nullptr, false, nullptr, VMRect(), -1, -1, opacity, nullptr, flags, 0, nullptr);
                    for (int32_t width : lanes.Widths()) {
                        ASSERT_TRUE(SetBlendLanes(width));
                        std::vector<TQColor64> got = targets[t];
                        CompositePixels(got.data(), w, h, 0, 0, source.data(), w, h, 0, 0, mode, false, nullptr,
                                        false, nullptr, VMRect(), -1, -1, opacity, nullptr, flags, 0, nullptr);
                        int32_t mismatches = 0;
                        for (int32_t i = 0; i < n; i++) {
                            if (got[i] != expected[i] && mismatches++ < 3)
                                ADD_FAILURE() << "targets " << t << " lanes " << width << " mode " << mode
                                              << " flags " << (int)flags << " opacity " << opacity << " source "
                                              << source[i] << " target " << targets[t][i] << ": " << got[i]
                                              << " != " << expected[i];
                        }
                        ASSERT_EQ(mismatches, 0);
                    }
                }
            }
        }
    }
}

// A layer's opacity alone (no mask, overlay or planes) scales the source
// alpha in a pass of its own: every 16-bit source alpha (and every ARGB32
// alpha byte) at opacities below and above 100, at the edge of 32-bit
// products (65535) and past it, and negative. Each width against the
// reference.
TEST(BlendLanes, OpacityAloneScalesEverySourceAlpha)
{
    LaneWidths lanes;
    tqtest::PixelRandom random(8086);
    const int32_t w = 256, h = 256, n = w * h;
    std::vector<TQColor64> source(n), target(n);
    std::vector<uint32_t> argb(n);
    for (int32_t i = 0; i < n; i++) {
        source[i] = random.Pixel();
        source[i].a = (uint16_t)i;
        target[i] = random.Pixel();
        if (i % 4 == 0)
            target[i].a = 65280;
        argb[i] = (random.Next() & 0x00FFFFFFu) | (uint32_t)(i & 255) << 24;
    }
    for (bool fromArgb : {false, true}) {
        for (uint32_t mode : {0u, 5u, 9u, 13u, 14u}) {
            for (int32_t opacity : {1, 61, 99, 101, 137, 65535, 70000, 1000000, -3}) {
                std::vector<TQColor64> expected = target;
                tqref::Composite(expected.data(), w, h, 0, 0, fromArgb ? nullptr : source.data(),
                                 fromArgb ? argb.data() : nullptr, w, h, 0, 0, mode, false, nullptr, false, nullptr,
                                 VMRect(), -1, -1, opacity, nullptr, 0, 0, nullptr);
                for (int32_t width : lanes.Widths()) {
                    ASSERT_TRUE(SetBlendLanes(width));
                    std::vector<TQColor64> got = target;
                    if (fromArgb)
                        CompositeArgb32Pixels(got.data(), w, h, 0, 0, argb.data(), w, h, 0, 0, mode, false, nullptr,
                                              false, nullptr, VMRect(), -1, -1, opacity, nullptr, 0, 0);
                    else
                        CompositePixels(got.data(), w, h, 0, 0, source.data(), w, h, 0, 0, mode, false, nullptr,
                                        false, nullptr, VMRect(), -1, -1, opacity, nullptr, 0, 0, nullptr);
                    int32_t mismatches = 0;
                    for (int32_t i = 0; i < n; i++) {
                        if (got[i] != expected[i] && mismatches++ < 3)
                            ADD_FAILURE() << "argb " << fromArgb << " lanes " << width << " mode " << mode
                                          << " opacity " << opacity << " pixel " << i << ": " << got[i]
                                          << " != " << expected[i];
                    }
                    ASSERT_EQ(mismatches, 0);
                }
            }
        }
    }
}

// Colours whose quotient by the result alpha is an integer or lies within
// a few units in the last place of one, on either side: where a stored
// channel depends on the last bit of the quotient, so any change in how the
// loops divide shows. Same channel over the same channel (r), and each
// value over each other (g and b), for values at the ends of the range and
// next to them, over source and target alphas from 1 to past full, in two
// orders: the target alpha changing from pixel to pixel (every group
// mixed: transparent, translucent and opaque targets) and changing only
// every few hundred pixels (whole groups over transparent, translucent or
// opaque targets). Every mode, protect flags and two opacities, each width
// against the reference.
TEST(BlendLanes, QuotientsNearAnIntegerStoreTheReferenceBits)
{
    LaneWidths lanes;
    const uint16_t colours[] = {0, 1, 2, 255, 256, 32640, 65279, 65280, 65535};
    const uint16_t sourceAlphas[] = {1, 2, 3, 256, 32640, 65024, 65279, 65280, 65535};
    const uint16_t targetAlphas[] = {0, 1, 2, 256, 32640, 65279, 65280, 65535};
    const int32_t nc = 9, nsa = 9, nta = 8, w = nc * nc * nsa, h = nta, n = w * h;
    std::vector<TQColor64> sources[2], targets[2];
    for (int32_t order = 0; order < 2; order++) {
        sources[order].resize(n);
        targets[order].resize(n);
        for (int32_t i = 0; i < n; i++) {
            // order 0: the target alpha is the fastest-changing index.
            const int32_t ta = order == 0 ? i % nta : i / w;
            const int32_t rest = order == 0 ? i / nta : i % w;
            const uint16_t sc = colours[rest % nc], tc = colours[rest / nc % nc];
            const uint16_t sa = sourceAlphas[rest / (nc * nc)];
            sources[order][i] = TQColor64{sc, sc, tc, sa};
            targets[order][i] = TQColor64{sc, tc, sc, targetAlphas[ta]};
        }
    }
    for (int32_t order = 0; order < 2; order++) {
        for (uint32_t mode = 0; mode <= 14; mode++) {
            for (uint8_t flags : {0, 4, 16}) {
                for (int32_t opacity : {100, 61}) {
                    std::vector<TQColor64> expected = targets[order];
                    tqref::Composite(expected.data(), w, h, 0, 0, sources[order].data(), nullptr, w, h, 0, 0, mode,
                                     false, nullptr, false, nullptr, VMRect(), -1, -1, opacity, nullptr, flags, 0,
                                     nullptr);
                    for (int32_t width : lanes.Widths()) {
                        ASSERT_TRUE(SetBlendLanes(width));
                        std::vector<TQColor64> got = targets[order];
                        CompositePixels(got.data(), w, h, 0, 0, sources[order].data(), w, h, 0, 0, mode, false,
                                        nullptr, false, nullptr, VMRect(), -1, -1, opacity, nullptr, flags, 0,
                                        nullptr);
                        int32_t mismatches = 0;
                        for (int32_t i = 0; i < n; i++) {
                            if (got[i] != expected[i] && mismatches++ < 3)
                                ADD_FAILURE() << "order " << order << " lanes " << width << " mode " << mode
                                              << " flags " << (int)flags << " opacity " << opacity << " source "
                                              << sources[order][i] << " target " << targets[order][i] << ": "
                                              << got[i] << " != " << expected[i];
                        }
                        ASSERT_EQ(mismatches, 0);
                    }
                }
            }
        }
    }
}

// The computed fraction is the division's double for every 16-bit value
// (all whole and partial channel values) and for int32 values across the
// range (alphas that opacities push past 16 bits, negative ones).
TEST(BlendLanes, ComputedFractionIsTheQuotient)
{
    int64_t mismatches = 0;
    for (int64_t v = 0; v < 65536; v++)
        if (::ChannelFraction((double)v) != (double)v / 65280.0)
            mismatches++;
    for (int64_t v = INT32_MIN; v <= INT32_MAX; v += 65537 * 97) {
        const double d = (double)v;
        if (::ChannelFraction(d) != d / 65280.0)
            mismatches++;
    }
    for (double d : {2147483647.0, -2147483648.0, 16711680.0, 65280.0 * 255.0 + 1.0})
        if (::ChannelFraction(d) != d / 65280.0)
            mismatches++;
    EXPECT_EQ(mismatches, 0);
}

} // namespace
