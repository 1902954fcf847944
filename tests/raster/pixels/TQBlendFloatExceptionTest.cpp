// The composite loops and the one-colour blend raise no floating-point
// exception: lanes that are worked out but not stored (a skipped pixel, the
// dummies that fill up the last group of a row) and the dropped branches of
// colour dodge (at Sc = 1) and colour burn (at Sca = 0) never divide by
// zero. Each case runs, at every vector width the processor runs, once with
// the exceptions masked, checking the sticky flags, and once with them
// unmasked, where the results must have the same bits.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "raster/pixels/TQBlend.h"
#include "tests/raster/pixels/FloatExceptionGuard.h"
#include "tests/raster/pixels/PixelTestSupport.h"

namespace {

const int32_t kWidth = 7;  // the last group of each row is a partial one
const int32_t kHeight = 3;

// Sources with full and zero channels (dodge at Sc = 1, burn at Sca = 0),
// skipped pixels (alpha 0) beside blended ones, and opaque ones; targets
// transparent, translucent and opaque, shifted row by row so that every
// kind of source meets every kind of target.
struct Scene {
    std::vector<TQColor64> source, target;
    std::vector<uint32_t> sourceArgb;
    Scene()
    {
        const TQColor64 sources[kWidth] = {
            {65280, 0, 32640, 40000}, {0, 65280, 65280, 0},    {65280, 65280, 0, 65280}, {0, 0, 65280, 20000},
            {12345, 65280, 0, 0},     {65280, 0, 0, 256},      {0, 65280, 65280, 30000},
        };
        const TQColor64 targets[kWidth] = {
            {1000, 2000, 3000, 0}, {0, 0, 0, 0},        {65280, 0, 0, 30000}, {0, 65280, 0, 65280},
            {0, 0, 0, 0},          {40000, 0, 65280, 20000}, {65280, 65280, 65280, 0},
        };
        for (int32_t y = 0; y < kHeight; y++) {
            for (int32_t x = 0; x < kWidth; x++) {
                const TQColor64& s = sources[x];
                source.push_back(s);
                target.push_back(targets[(x + y * 3) % kWidth]);
                sourceArgb.push_back((uint32_t)(s.a >> 8) << 24 | (uint32_t)(s.r >> 8) << 16 |
                                     (uint32_t)(s.g >> 8) << 8 | (uint32_t)(s.b >> 8));
            }
        }
    }
};

// Every mode, with the protect flags, two opacities and a mask, over the
// whole scene and over its last column alone (width 1: only the dummy
// beside it), from both source kinds. The targets after all of them.
std::vector<TQColor64> CompositeEverything()
{
    Scene scene;
    std::vector<TQColor64> results;
    const std::vector<uint8_t> mask(kWidth * kHeight, 200);
    for (uint32_t mode = 0; mode <= 14; mode++) {
        for (uint8_t flags : {0, 4, 16}) {
            for (int32_t opacity : {100, 50}) {
                for (bool masked : {false, true}) {
                    for (int32_t column : {0, kWidth - 1}) {
                        const int32_t width = column == 0 ? -1 : 1;
                        std::vector<TQColor64> t = scene.target;
                        CompositePixels(t.data(), kWidth, kHeight, column, 0, scene.source.data(), kWidth, kHeight,
                                        column, 0, mode, true, nullptr, false, masked ? mask.data() : nullptr,
                                        VMRect(0, 0, kWidth - 1, kHeight - 1), width, -1, opacity, nullptr, flags,
                                        0, nullptr);
                        results.insert(results.end(), t.begin(), t.end());
                        t = scene.target;
                        CompositeArgb32Pixels(t.data(), kWidth, kHeight, column, 0, scene.sourceArgb.data(), kWidth,
                                              kHeight, column, 0, mode, true, nullptr, false,
                                              masked ? mask.data() : nullptr, VMRect(0, 0, kWidth - 1, kHeight - 1),
                                              width, -1, opacity, nullptr, flags, 0);
                        results.insert(results.end(), t.begin(), t.end());
                    }
                }
            }
        }
    }
    return results;
}

// BlendColorDbl in every mode with full and zero source channels.
std::vector<TQColorDbl> BlendColoursEverything()
{
    std::vector<TQColorDbl> results;
    for (uint32_t mode = 0; mode <= 14; mode++) {
        for (double sa : {1.0, 0.5, 0.0}) {
            for (double da : {0.0, 0.25, 1.0}) {
                TQColorDbl d = {13056, 65280, 0, da};
                const TQColorDbl s = {65280, 0, 32640, sa};
                BlendColorDbl(d, s, mode);
                results.push_back(d);
            }
        }
    }
    return results;
}

bool SameBits(const std::vector<TQColorDbl>& a, const std::vector<TQColorDbl>& b)
{
    return a.size() == b.size() && memcmp(a.data(), b.data(), a.size() * sizeof(TQColorDbl)) == 0;
}

} // namespace

TEST(BlendFloatExceptions, CompositeRaisesNone)
{
    for (int32_t lanes : {2, 4}) {
        if (!SetBlendLanes(lanes))
            continue;
        tqtest::ClearFloatFlags();
        const std::vector<TQColor64> masked = CompositeEverything();
        EXPECT_FALSE(tqtest::RaisedTrappingException()) << "lanes " << lanes;

        std::vector<TQColor64> unmasked;
        {
            tqtest::UnmaskedFloatExceptions scope;
            ASSERT_TRUE(tqtest::UnmaskedFloatExceptions::VectorUnitTraps());
            unmasked = CompositeEverything();
        }
        EXPECT_TRUE(unmasked == masked) << "lanes " << lanes;
    }
    SetBlendLanes(0);
}

TEST(BlendFloatExceptions, BlendColorDblRaisesNone)
{
    tqtest::ClearFloatFlags();
    const std::vector<TQColorDbl> masked = BlendColoursEverything();
    EXPECT_FALSE(tqtest::RaisedTrappingException());

    std::vector<TQColorDbl> unmasked;
    {
        tqtest::UnmaskedFloatExceptions scope;
        ASSERT_TRUE(tqtest::UnmaskedFloatExceptions::VectorUnitTraps());
        unmasked = BlendColoursEverything();
    }
    EXPECT_TRUE(SameBits(unmasked, masked));
}
