// Tests of the layer composite and the one-colour blend: the edge cases of
// the modes and flags with exact values, and the optimised composite
// against the one-pixel-at-a-time reference on random buffers.
#include <gtest/gtest.h>

#include <vector>

#include "raster/pixels/TQBlend.h"
#include "tests/raster/pixels/BlendReference.h"
#include "tests/raster/pixels/PixelTestSupport.h"

namespace {

// One pixel composited onto one pixel.
TQColor64 CompositeOne(TQColor64 target, TQColor64 source, uint32_t mode, int32_t opacity = 100, uint8_t flags = 0)
{
    CompositePixels(&target, 1, 1, 0, 0, &source, 1, 1, 0, 0, mode, false, nullptr, false, nullptr, VMRect(), -1,
                    -1, opacity, nullptr, flags, 0, nullptr);
    return target;
}

const TQColor64 kOpaqueGrey = {32640, 32640, 32640, 65280};

TEST(CompositePixels, NormalOpaqueSourceGivesSourceOverAnyTarget)
{
    const TQColor64 source = {52224, 26112, 6656, 65280};
    // Every 8-bit target alpha, some of which made a + b - a * b land just
    // below 1 when computed as written.
    for (uint32_t a = 0; a <= 255; a++) {
        const TQColor64 target = {13056, 39168, 58624, (uint16_t)(a << 8)};
        EXPECT_EQ(CompositeOne(target, source, 0), source) << "target alpha " << a;
    }
}

TEST(CompositePixels, NormalHalfSourceOntoTransparentKeepsColourAndAlpha)
{
    const TQColor64 source = {52224, 26112, 6656, 32640};
    EXPECT_EQ(CompositeOne(TQColor64{1, 2, 3, 0}, source, 0), source);
}

TEST(CompositePixels, TranslucentSourceOverOpaqueTargetStaysOpaque)
{
    for (uint32_t mode = 0; mode <= 12; mode++) {
        for (uint32_t a = 1; a <= 255; a += 17) {
            const TQColor64 source = {52224, 26112, 6656, (uint16_t)(a << 8)};
            EXPECT_EQ(CompositeOne(TQColor64{13056, 39168, 58624, 65280}, source, mode).a, 65280)
                << "mode " << mode << " alpha " << a;
        }
    }
}

TEST(CompositePixels, OpacityScalesSourceAlphaAndZeroSkips)
{
    const TQColor64 source = {52224, 26112, 6656, 65280};
    // Opacity 50 gives alpha 32640 onto a transparent target.
    EXPECT_EQ(CompositeOne(TQColor64{0, 0, 0, 0}, source, 0, 50), (TQColor64{52224, 26112, 6656, 32640}));
    // Opacity 0 skips every pixel, in every mode.
    const TQColor64 target = {1000, 2000, 3000, 4000};
    for (uint32_t mode = 0; mode <= 14; mode++)
        EXPECT_EQ(CompositeOne(target, source, mode, 0), target) << "mode " << mode;
}

TEST(CompositePixels, EraseClearsAlphaAndKeepsColour)
{
    const TQColor64 target = {13056, 39168, 58624, 65280};
    EXPECT_EQ(CompositeOne(target, TQColor64{1, 2, 3, 65280}, 13), (TQColor64{13056, 39168, 58624, 0}));
    // Half erase of an opaque pixel; the protect flags play no part.
    for (uint8_t flags : {0, 4, 16, 20})
        EXPECT_EQ(CompositeOne(target, TQColor64{0, 0, 0, 32640}, 13, 100, flags).a, 32640);
}

TEST(CompositePixels, AddAndSubtractOfMidGrey)
{
    EXPECT_EQ(CompositeOne(kOpaqueGrey, kOpaqueGrey, 2), (TQColor64{65280, 65280, 65280, 65280}));
    EXPECT_EQ(CompositeOne(kOpaqueGrey, kOpaqueGrey, 3), (TQColor64{0, 0, 0, 65280}));
}

TEST(CompositePixels, DifferenceOfIdenticalOpaquePixelsIsBlack)
{
    const TQColor64 p = {52224, 26112, 6656, 65280};
    EXPECT_EQ(CompositeOne(p, p, 12), (TQColor64{0, 0, 0, 65280}));
}

TEST(CompositePixels, ProtectFlagsKeepAlphaOrColour)
{
    tqtest::PixelRandom random(7);
    for (uint32_t mode = 0; mode <= 14; mode++) {
        if (mode == 13)
            continue;
        for (int n = 0; n < 50; n++) {
            const TQColor64 target = random.Pixel(), source = random.Pixel();
            EXPECT_EQ(CompositeOne(target, source, mode, 100, 4).a, target.a) << "mode " << mode;
            const TQColor64 colourKept = CompositeOne(target, source, mode, 100, 16);
            EXPECT_EQ(colourKept.r, target.r) << "mode " << mode;
            EXPECT_EQ(colourKept.g, target.g) << "mode " << mode;
            EXPECT_EQ(colourKept.b, target.b) << "mode " << mode;
        }
    }
}

TEST(CompositePixels, ModeAbove13ChangesOnlyAlpha)
{
    const TQColor64 target = {13056, 39168, 58624, 32640};
    EXPECT_EQ(CompositeOne(target, TQColor64{1, 2, 3, 32640}, 14), (TQColor64{13056, 39168, 58624, 48960}));
    EXPECT_EQ(CompositeOne(target, TQColor64{1, 2, 3, 32640}, 200, 100, 4), target);
}

TEST(CompositePixels, DodgeAndBurnDoNotDivideByZero)
{
    // Colour dodge with a full source channel and colour burn with a zero
    // one take their first branches: the results are finite.
    const TQColor64 target = {13056, 39168, 58624, 40000};
    const TQColor64 dodge = CompositeOne(target, TQColor64{65280, 65280, 65280, 30000}, 8);
    const TQColor64 burn = CompositeOne(target, TQColor64{0, 0, 0, 30000}, 9);
    TQColor64 expectDodge = target, expectBurn = target;
    tqref::BlendPixel(expectDodge, TQColor64{65280, 65280, 65280, 30000}, 30000, 8, 0);
    tqref::BlendPixel(expectBurn, TQColor64{0, 0, 0, 30000}, 30000, 9, 0);
    EXPECT_EQ(dodge, expectDodge);
    EXPECT_EQ(burn, expectBurn);
    // Dodge with an opaque full source gives full channels, burn with an
    // opaque black source keeps nothing of a non-white target.
    EXPECT_EQ(CompositeOne(kOpaqueGrey, TQColor64{65280, 65280, 65280, 65280}, 8),
              (TQColor64{65280, 65280, 65280, 65280}));
    EXPECT_EQ(CompositeOne(kOpaqueGrey, TQColor64{0, 0, 0, 65280}, 9), (TQColor64{0, 0, 0, 65280}));
}

// A 4 x 1 composite with a mask plane, optionally an overlay.
struct MaskCase {
    std::vector<TQColor64> target = std::vector<TQColor64>(4, TQColor64{0, 0, 0, 0});
    std::vector<TQColor64> source = std::vector<TQColor64>(4, TQColor64{52224, 26112, 6656, 65280});
    std::vector<uint8_t> mask = {0, 128, 255, 255};
    VMRect bounds = VMRect(0, 0, 2, 0);  // inclusive: pixels 0, 1 and 2

    void Run(const TQColor64* overlay)
    {
        CompositePixels(target.data(), 4, 1, 0, 0, source.data(), 4, 1, 0, 0, 0, false, overlay, false, mask.data(),
                        bounds, -1, -1, 100, nullptr, 0, 0, nullptr);
    }
};

// The expected pixel of a source pixel with alpha A blended in mode 0 onto
// target.
TQColor64 Normal(TQColor64 target, const TQColor64& source, int32_t A)
{
    tqref::BlendPixel(target, source, A, 0, 0);
    return target;
}

TEST(CompositePixels, MaskSkipsZeroAndOutsideBoundsWithoutOverlay)
{
    MaskCase c;
    c.target.assign(4, TQColor64{13056, 39168, 58624, 65280});
    const TQColor64 before = c.target[0];
    c.Run(nullptr);
    EXPECT_EQ(c.target[0], before);  // mask byte 0
    EXPECT_EQ(c.target[1], Normal(before, c.source[1], 65280 * 128 / 255));  // alpha scaled by 128 / 255
    EXPECT_EQ(c.target[2], c.source[2]);  // 255
    EXPECT_EQ(c.target[3], before);       // outside the bounds
}

TEST(CompositePixels, MaskLimitsOnlyTheOverlay)
{
    // A transparent source under an opaque red overlay.
    MaskCase c;
    c.source.assign(4, TQColor64{1000, 2000, 3000, 0});
    const std::vector<TQColor64> red(4, TQColor64{65280, 0, 0, 65280});
    c.Run(red.data());
    EXPECT_EQ(c.target[0], (TQColor64{0, 0, 0, 0}));  // mask byte 0 still skips
    // The overlay merged with its alpha scaled by 128 / 255; the merged
    // pixel is then composited without the mask.
    TQColor64 merged = c.source[1];
    tqref::Over(merged, red[1], (65280 * 128 / 255) / 65280.0, false);
    EXPECT_EQ(merged.a, 65280 * 128 / 255);
    EXPECT_EQ(c.target[1], Normal(TQColor64{0, 0, 0, 0}, merged, merged.a));
    EXPECT_EQ(c.target[2], (TQColor64{65280, 0, 0, 65280}));
    // Outside the bounds the overlay keeps coverage 255.
    EXPECT_EQ(c.target[3], (TQColor64{65280, 0, 0, 65280}));

    // An opaque source under a masked green overlay: its colour changes,
    // its own alpha is not reduced by the mask.
    MaskCase d;
    const std::vector<TQColor64> green(4, TQColor64{0, 65280, 0, 65280});
    d.Run(green.data());
    TQColor64 tinted = d.source[1];
    tqref::Over(tinted, green[1], (65280 * 128 / 255) / 65280.0, false);
    EXPECT_EQ(tinted.a, 65280);
    EXPECT_EQ(d.target[1], tinted);
}

TEST(CompositePixels, OverlayErasesReducesSourceAlpha)
{
    TQColor64 target = {0, 0, 0, 0};
    const TQColor64 source = {52224, 26112, 6656, 65280};
    const TQColor64 overlay = {1, 2, 3, 32640};
    CompositePixels(&target, 1, 1, 0, 0, &source, 1, 1, 0, 0, 0, false, &overlay, true, nullptr, VMRect(), -1, -1,
                    100, nullptr, 0, 0, nullptr);
    EXPECT_EQ(target, (TQColor64{52224, 26112, 6656, 32640}));
}

TEST(CompositePixels, OverlayKeepsSourceAlphaWithFlag8)
{
    TQColor64 target = {0, 0, 0, 0};
    const TQColor64 source = {0, 0, 0, 32640};
    const TQColor64 overlay = {65280, 65280, 65280, 65280};
    CompositePixels(&target, 1, 1, 0, 0, &source, 1, 1, 0, 0, 0, false, &overlay, false, nullptr, VMRect(), -1, -1,
                    100, nullptr, 8, 0, nullptr);
    EXPECT_EQ(target, (TQColor64{65280, 65280, 65280, 32640}));
}

TEST(CompositePixels, Plane1CarriesAlphaToTheNextLayer)
{
    // Layer 1 has alpha only in its left half; layer 2 is opaque red,
    // masked with the layer below: it shows only where layer 1 had alpha.
    const int32_t w = 4, h = 2;
    std::vector<TQColor64> canvas(w * h, TQColor64{0, 0, 0, 0});
    std::vector<TQColor64> layer1(w * h, TQColor64{0, 0, 65280, 0});
    for (int32_t y = 0; y < h; y++) {
        layer1[y * w + 0].a = 65280;
        layer1[y * w + 1].a = 32640;
    }
    const std::vector<TQColor64> layer2(w * h, TQColor64{65280, 0, 0, 65280});
    std::vector<uint8_t> planes(2 * w * h, 77);
    CompositePixels(canvas.data(), w, h, 0, 0, layer1.data(), w, h, 0, 0, 0, true, nullptr, false, nullptr, VMRect(),
                    -1, -1, 100, planes.data(), 2 | 1, 0, nullptr);
    for (int32_t i = 0; i < w * h; i++)
        EXPECT_EQ(planes[i], 0) << i;  // plane 0 cleared, skipped pixels too
    EXPECT_EQ(planes[w * h + 0], 255);
    EXPECT_EQ(planes[w * h + 1], 127);  // (32640 + 127) >> 8
    EXPECT_EQ(planes[w * h + 2], 0);  // alpha 0: nothing blended, but stored
    std::vector<TQColor64> only2(w * h, TQColor64{0, 0, 0, 0});
    CompositePixels(only2.data(), w, h, 0, 0, layer2.data(), w, h, 0, 0, 0, true, nullptr, false, nullptr, VMRect(),
                    -1, -1, 100, planes.data(), 0, 2, nullptr);
    for (int32_t y = 0; y < h; y++) {
        EXPECT_EQ(only2[y * w + 0], (TQColor64{65280, 0, 0, 65280}));
        EXPECT_EQ(only2[y * w + 1], (TQColor64{65280, 0, 0, 65280 * 127 / 255}));
        EXPECT_EQ(only2[y * w + 2].a, 0);
        EXPECT_EQ(only2[y * w + 3].a, 0);
    }
}

TEST(CompositePixels, ClippingAndPlanePlacement)
{
    // Source 3 x 3 composited at target (-1, 2) of a 4 x 4 target: the
    // first source column and the last source row fall outside.
    std::vector<TQColor64> target(16, TQColor64{0, 0, 0, 0});
    std::vector<TQColor64> source(9);
    for (int32_t i = 0; i < 9; i++)
        source[i] = TQColor64{(uint16_t)(i << 8), 0, 0, 65280};
    CompositePixels(target.data(), 4, 4, -1, 2, source.data(), 3, 3, 0, 0, 0, false, nullptr, false, nullptr,
                    VMRect(), -1, -1, 100, nullptr, 0, 0, nullptr);
    for (int32_t y = 0; y < 4; y++) {
        for (int32_t x = 0; x < 4; x++) {
            const TQColor64& p = target[y * 4 + x];
            if (y >= 2 && x <= 1)
                EXPECT_EQ(p, source[(y - 2) * 3 + x + 1]) << x << "," << y;
            else
                EXPECT_EQ(p.a, 0) << x << "," << y;
        }
    }
    // A placement moves the planes: offset (2, 1) in a 6 x 5 plane, target
    // space, clipped target start (0, 2): plane 0 is cleared at (2..3, 3..4).
    std::vector<uint8_t> planes(2 * 30, 9);
    const VMPointSize placement(2, 1, 6, 5);
    CompositePixels(target.data(), 4, 4, -1, 2, source.data(), 3, 3, 0, 0, 0, true, nullptr, false, nullptr,
                    VMRect(), -1, -1, 100, planes.data(), 1, 0, &placement);
    for (int32_t y = 0; y < 5; y++)
        for (int32_t x = 0; x < 6; x++)
            EXPECT_EQ(planes[y * 6 + x], (x >= 2 && x <= 3 && y >= 3) ? 0 : 9) << x << "," << y;
}

// The optimised composite against the reference on random buffers, for
// every mode, every flag and flags2 bit and every optional buffer.
TEST(CompositePixels, MatchesReferenceOnRandomBuffers)
{
    tqtest::PixelRandom random(20240611);
    const int32_t tw = 300, th = 7, sw = 290, sh = 9;
    for (int iteration = 0; iteration < 900; iteration++) {
        const uint32_t mode = iteration % 15 == 14 ? 14 + random.Below(3) : iteration % 15;
        const uint8_t flags = (uint8_t)random.Below(32);
        const uint8_t flags2 = (uint8_t)random.Below(8);
        const bool useMask = random.Below(2) != 0, useOverlay = random.Below(2) != 0;
        const bool erases = random.Below(3) == 0, usePlanes = random.Below(2) != 0;
        const bool argb = random.Below(4) == 0, targetSpace = random.Below(2) != 0;
        const int32_t opacities[] = {100, 100, 0, 50, 73, 1};
        const int32_t opacity = opacities[random.Below(6)];
        // The plane geometry: the target's or the source's, or a placement.
        const bool usePlacement = !argb && random.Below(3) == 0;
        const VMPointSize placement(1, 2, 320, 12);
        const int64_t stride = argb ? tw : usePlacement ? 320 : targetSpace ? tw : sw;
        const int64_t planeHeight = argb ? th : usePlacement ? 12 : targetSpace ? th : sh;

        std::vector<TQColor64> target = random.Pixels(tw * th);
        std::vector<TQColor64> target2 = target;
        const std::vector<TQColor64> source = random.Pixels(sw * sh);
        std::vector<uint32_t> sourceArgb(sw * sh);
        for (auto& w : sourceArgb)
            w = random.Next();
        const std::vector<TQColor64> overlay = random.Pixels((size_t)(stride * planeHeight));
        const std::vector<uint8_t> mask = random.Bytes((size_t)(stride * planeHeight));
        std::vector<uint8_t> planes = random.Bytes((size_t)(2 * stride * planeHeight));
        std::vector<uint8_t> planes2 = planes;
        const VMRect bounds((int32_t)random.Below(40), 1, 200 + (int32_t)random.Below(100), 5);
        const int32_t sx = (int32_t)random.Below(20) - 5, sy = (int32_t)random.Below(3) - 1;
        const int32_t tx = (int32_t)random.Below(30) - 10, ty = (int32_t)random.Below(3) - 1;
        const int32_t width = random.Below(4) == 0 ? -1 : (int32_t)random.Below(300);
        const int32_t height = random.Below(4) == 0 ? -1 : (int32_t)random.Below(10);

        const TQColor64* ov = useOverlay ? overlay.data() : nullptr;
        const uint8_t* mk = useMask ? mask.data() : nullptr;
        uint8_t* pl = usePlanes ? planes.data() : nullptr;
        uint8_t* pl2 = usePlanes ? planes2.data() : nullptr;
        if (argb) {
            CompositeArgb32Pixels(target.data(), tw, th, tx, ty, sourceArgb.data(), sw, sh, sx, sy, mode,
                                  targetSpace, ov, erases, mk, bounds, width, height, opacity, pl, flags, flags2);
        } else {
            CompositePixels(target.data(), tw, th, tx, ty, source.data(), sw, sh, sx, sy, mode, targetSpace, ov,
                            erases, mk, bounds, width, height, opacity, pl, flags, flags2,
                            usePlacement ? &placement : nullptr);
        }
        tqref::Composite(target2.data(), tw, th, tx, ty, argb ? nullptr : source.data(),
                         argb ? sourceArgb.data() : nullptr, sw, sh, sx, sy, mode, targetSpace, ov, erases, mk,
                         bounds, width, height, opacity, pl2, flags, flags2, usePlacement ? &placement : nullptr);
        size_t firstDifference = target.size();
        for (size_t i = 0; i < target.size() && firstDifference == target.size(); i++)
            if (target[i] != target2[i])
                firstDifference = i;
        ASSERT_EQ(firstDifference, target.size())
            << "iteration " << iteration << " mode " << mode << " flags " << (int)flags << " pixel "
            << firstDifference << ": " << target[firstDifference] << " != " << target2[firstDifference];
        ASSERT_TRUE(planes == planes2) << "iteration " << iteration;
    }
}

// Every 8-bit pair of source and target alpha in every mode, with colours
// drawn at random: the fast paths (opaque source or target, no division)
// against the reference.
TEST(CompositePixels, MatchesReferenceOverAllAlphaPairs)
{
    tqtest::PixelRandom random(99);
    const int32_t n = 256 * 256;
    std::vector<TQColor64> source(n), target(n);
    for (int32_t i = 0; i < n; i++) {
        source[i] = random.Pixel();
        target[i] = random.Pixel();
        source[i].a = (uint16_t)((i & 255) << 8);
        target[i].a = (uint16_t)((i >> 8) << 8);
    }
    for (uint32_t mode = 0; mode <= 14; mode++) {
        for (uint8_t flags : {0, 4, 16}) {
            std::vector<TQColor64> fast = target, slow = target;
            CompositePixels(fast.data(), 256, 256, 0, 0, source.data(), 256, 256, 0, 0, mode, false, nullptr, false,
                            nullptr, VMRect(), -1, -1, 100, nullptr, flags, 0, nullptr);
            for (int32_t i = 0; i < n; i++)
                if (source[i].a != 0)
                    tqref::BlendPixel(slow[i], source[i], source[i].a, mode, flags);
            int32_t mismatches = 0;
            for (int32_t i = 0; i < n; i++) {
                if (fast[i] != slow[i] && mismatches++ < 3)
                    ADD_FAILURE() << "mode " << mode << " flags " << (int)flags << " source " << source[i]
                                  << " target " << target[i] << ": " << fast[i] << " != " << slow[i];
            }
            EXPECT_EQ(mismatches, 0);
        }
    }
}

// Every 16-bit value in every channel of source and target, alpha
// included, in every mode: the fractions the loops look up are those the
// division gives.
TEST(CompositePixels, MatchesReferenceForEveryChannelValue)
{
    const int32_t n = 65536;
    std::vector<TQColor64> source(n), target(n);
    for (int32_t i = 0; i < n; i++) {
        source[i] = TQColor64{(uint16_t)i, (uint16_t)(65535 - i), (uint16_t)(i ^ 0x5A5A), (uint16_t)i};
        target[i] = TQColor64{(uint16_t)(i * 7), (uint16_t)(i ^ 0xA5A5), (uint16_t)i, (uint16_t)(65535 - i)};
    }
    for (uint32_t mode = 0; mode <= 14; mode++) {
        std::vector<TQColor64> fast = target, slow = target;
        CompositePixels(fast.data(), 256, 256, 0, 0, source.data(), 256, 256, 0, 0, mode, false, nullptr, false,
                        nullptr, VMRect(), -1, -1, 100, nullptr, 0, 0, nullptr);
        for (int32_t i = 0; i < n; i++)
            if (source[i].a != 0)
                tqref::BlendPixel(slow[i], source[i], source[i].a, mode, 0);
        int32_t mismatches = 0;
        for (int32_t i = 0; i < n; i++) {
            if (fast[i] != slow[i] && mismatches++ < 3)
                ADD_FAILURE() << "mode " << mode << " source " << source[i] << " target " << target[i] << ": "
                              << fast[i] << " != " << slow[i];
        }
        EXPECT_EQ(mismatches, 0) << "mode " << mode;
    }
}

TEST(BlendColorDbl, ZeroSourceAlphaChangesNothing)
{
    for (uint32_t mode = 0; mode <= 14; mode++) {
        for (double alpha : {0.0, -0.5}) {
            TQColorDbl d = {1000.0, 2000.0, 3000.0, 0.5};
            const TQColorDbl s = {60000.0, 100.0, 32640.0, alpha};
            BlendColorDbl(d, s, mode);
            EXPECT_EQ(d.r, 1000.0);
            EXPECT_EQ(d.g, 2000.0);
            EXPECT_EQ(d.b, 3000.0);
            EXPECT_EQ(d.a, 0.5);
        }
    }
}

TEST(BlendColorDbl, SameFormulasAsTheComposite)
{
    // Converted toward zero, the double blend gives the composite's pixel.
    tqtest::PixelRandom random(5);
    for (uint32_t mode = 0; mode <= 14; mode++) {
        for (int n = 0; n < 200; n++) {
            TQColor64 s = random.Pixel(), t = random.Pixel();
            if (s.a == 0)
                s.a = 100;
            TQColorDbl d = {(double)t.r, (double)t.g, (double)t.b, t.a / 65280.0};
            const TQColorDbl sd = {(double)s.r, (double)s.g, (double)s.b, s.a / 65280.0};
            BlendColorDbl(d, sd, mode);
            TQColor64 expected = t;
            tqref::BlendPixel(expected, s, s.a, mode, 0);
            if (mode != 13 && mode <= 12) {
                EXPECT_EQ(tqref::Channel(d.r), expected.r) << "mode " << mode;
                EXPECT_EQ(tqref::Channel(d.g), expected.g) << "mode " << mode;
                EXPECT_EQ(tqref::Channel(d.b), expected.b) << "mode " << mode;
            }
            EXPECT_EQ(tqref::Channel(d.a * 65280), expected.a) << "mode " << mode;
        }
    }
}

TEST(BlendColorDbl, UnpackAndScale)
{
    TQColorDbl c;
    UnpackColorDbl(c, 0x80FF4001u);
    EXPECT_EQ(c.r, 65280.0);
    EXPECT_EQ(c.g, 16384.0);
    EXPECT_EQ(c.b, 256.0);
    EXPECT_EQ(c.a, 32768.0 / 65280.0);
    TQColorDbl out;
    ScaleColorDbl(c, 0.5, out);
    EXPECT_EQ(out.r, 32640.0);
    EXPECT_EQ(out.g, 8192.0);
    EXPECT_EQ(out.b, 128.0);
    EXPECT_EQ(out.a, c.a * 0.5);
}

} // namespace
