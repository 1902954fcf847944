// Fixed results of the kernels that compute in doubles, as hashes of their
// output buffers: composites with overlay, mask, planes and opacity in every
// mode, gradients, warps, pattern lines and the one-colour blend. The same
// hashes hold on every build, so the native and the Windows kernels give
// the same bits; the composites hold them at every vector width the
// processor runs.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "raster/pixels/TQBlend.h"
#include "raster/pixels/TQPixelKernels.h"
#include "raster/pixels/TQPixelWarp_p.h"
#include "tests/raster/pixels/PixelTestSupport.h"

namespace {

// FNV-1a over the bytes of a buffer.
class Hash {
public:
    template <class T>
    Hash& Add(const std::vector<T>& v)
    {
        return Add(v.data(), v.size() * sizeof(T));
    }
    Hash& Add(const void* data, size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; i++) {
            value_ ^= p[i];
            value_ *= 1099511628211ull;
        }
        return *this;
    }
    uint64_t Value() const { return value_; }

private:
    uint64_t value_ = 14695981039346656037ull;
};

TEST(PixelGolden, CompositeWithEveryOption)
{
    static const uint64_t expected[15] = {
        0x01f2bf87f66c1ff5ull, 0x5d04a6139d7d054dull, 0x2c3f06faa156c897ull, 0xb5e69b4ca95dc2d0ull,
        0x930ff159094cb75full, 0x2c302d50ac3791a6ull, 0xac2b9781216817bdull, 0xda003aa085d3e0c1ull,
        0x4877fb40dfe9c0e6ull, 0x147e40debad04388ull, 0xf1cec01821464f60ull, 0xe86938ccea09fd84ull,
        0x26bc9b1a64c3d146ull, 0x5eff8ea2f6c317c0ull, 0xe51a5831b5a4c87eull,
    };
    for (int32_t lanes : {2, 4}) {
        if (!SetBlendLanes(lanes))
            continue;
        for (uint32_t mode = 0; mode <= 14; mode++) {
            tqtest::PixelRandom random(1000 + mode);
            const int32_t w = 61, h = 13;
            Hash hash;
            // Four passes: plain with opacity; mask with overlay; erasing overlay
            // with planes; ARGB32 source with the layer-below mask.
            for (int pass = 0; pass < 4; pass++) {
                std::vector<TQColor64> target = random.Pixels(w * h);
                const std::vector<TQColor64> source = random.Pixels(w * h);
                const std::vector<TQColor64> overlay = random.Pixels(w * h);
                const std::vector<uint8_t> mask = random.Bytes(w * h);
                std::vector<uint8_t> planes = random.Bytes(2 * w * h);
                std::vector<uint32_t> argb(w * h);
                for (auto& word : argb)
                    word = random.Next();
                const VMRect bounds(3, 1, 50, 11);
                const uint8_t flags = (uint8_t)(pass * 7 + mode) & 0x1F;
                switch (pass) {
                case 0:
                    CompositePixels(target.data(), w, h, 2, 1, source.data(), w, h, 0, 0, mode, false, nullptr, false,
                                    nullptr, bounds, -1, -1, 61, nullptr, flags, 0, nullptr);
                    break;
                case 1:
                    CompositePixels(target.data(), w, h, 0, 0, source.data(), w, h, 0, 0, mode, true, overlay.data(),
                                    false, mask.data(), bounds, -1, -1, 100, nullptr, flags, 0, nullptr);
                    break;
                case 2:
                    CompositePixels(target.data(), w, h, -1, 0, source.data(), w, h, 0, 1, mode, true, overlay.data(),
                                    true, nullptr, bounds, -1, -1, 87, planes.data(), flags | 3, 0, nullptr);
                    break;
                default:
                    CompositeArgb32Pixels(target.data(), w, h, 0, 0, argb.data(), w, h, 0, 0, mode, false,
                                          overlay.data(), false, mask.data(), bounds, -1, -1, 45, planes.data(),
                                          flags, 2);
                    break;
                }
                hash.Add(target).Add(planes);
            }
            EXPECT_EQ(hash.Value(), expected[mode]) << lanes << " lanes, mode " << mode << ": 0x" << std::hex
                                                    << hash.Value();
        }
    }
    SetBlendLanes(0);
}

TEST(PixelGolden, BlendColorDbl)
{
    tqtest::PixelRandom random(77);
    Hash hash;
    for (uint32_t mode = 0; mode <= 14; mode++) {
        for (int n = 0; n < 64; n++) {
            TQColorDbl d, s;
            UnpackColorDbl(d, random.Next());
            UnpackColorDbl(s, random.Next());
            ScaleColorDbl(s, 0.75, s);
            BlendColorDbl(d, s, mode);
            hash.Add(&d, sizeof(d));
        }
    }
    EXPECT_EQ(hash.Value(), 0xa4ba933fd38e218cull) << std::hex << hash.Value();
}

TEST(PixelGolden, Gradients)
{
    static const uint64_t expected[4] = {0xe6369fe176614c00ull, 0xd514ad9adad6edeeull, 0x92dc333cda615ab9ull,
                                         0xc3d70974adc60e88ull};
    for (uint32_t shape = 0; shape <= 3; shape++) {
        std::vector<TQColor64> pixels(97 * 61, TQColor64{0, 0, 0, 0});
        FillGradient(shape, pixels.data(), 97, 61, VMPoint(13, 17), 0xC0FF8010u, 90, VMPoint(71, 44), 0x4010A0FFu, 60,
                     5, 3, 93, -1);
        EXPECT_EQ(Hash().Add(pixels).Value(), expected[shape]) << "shape " << shape << ": 0x" << std::hex
                                                               << Hash().Add(pixels).Value();
    }
}

TEST(PixelGolden, Warps)
{
    tqtest::PixelRandom random(31);
    const int32_t sw = 40, sh = 30, tw = 64, th = 56;
    const std::vector<TQColor64> source = random.Pixels(sw * sh);
    // A quad turned by 0.4 radians and sheared, with a far corner off its
    // parallelogram, onto a larger target.
    double corners[8];
    const double c = cos(0.4), s = sin(0.4);
    const double local[8] = {0, 0, 44, 0, 50, 33, -3, 30};
    for (int k = 0; k < 4; k++) {
        corners[2 * k] = 10 + local[2 * k] * c - local[2 * k + 1] * s;
        corners[2 * k + 1] = 2 + local[2 * k] * s + local[2 * k + 1] * c;
    }
    const double tex[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const VMRect clip(2, 3, 37, 28), mapping(-4, -2, 44, 33);
    // The warp's sums are exact (whole-number weights, the bilinear fraction
    // in 1/256 of a pixel), which changed these from the earlier sums of
    // fractional weights by up to one 8-bit level per channel.
    static const uint64_t expected[6] = {0xd1bcbf33085eda4cull, 0x05a439bec7319d7dull, 0x35a5acfd273a1639ull,
                                         0x5ffffbb96019754cull, 0xade22120f213b20eull, 0x5cb38e66064a22fcull};
    for (int variant = 0; variant < 6; variant++) {
        std::vector<TQColor64> target(tw * th, TQColor64{1, 2, 3, 4});
        const int32_t mode = variant % 3;
        const bool bilinear = variant >= 3;
        WarpPixelsToQuad(target.data(), tw, th, source.data(), sw, sh, corners, tex, 0, (uint8_t)(variant % 2 + 1),
                         bilinear, &clip, mode, mode != 0, &mapping);
        EXPECT_EQ(Hash().Add(target).Value(), expected[variant]) << "variant " << variant << ": 0x" << std::hex
                                                                 << Hash().Add(target).Value();
    }
}

// A turn by 30 degrees (the image rotation's parallelogram) onto a target
// of many bands and tiles of the warp's walk, with reads inside, across
// and outside the sampling clip, pinned so that a change of the walk or of
// the tiles' caches shows.
TEST(PixelGolden, TurnedWarpsOverManyTiles)
{
    tqtest::PixelRandom random(43);
    const int32_t sw = 300, sh = 200, tw = 360, th = 330;
    const std::vector<TQColor64> source = random.Pixels(sw * sh);
    const double c = cos(0.52359877559829882), s = sin(0.52359877559829882);
    const double local[8] = {0, 0, sw - 1.0, 0, sw - 1.0, sh - 1.0, 0, sh - 1.0};
    double corners[8];
    for (int k = 0; k < 4; k++) {
        corners[2 * k] = 105 + local[2 * k] * c - local[2 * k + 1] * s;
        corners[2 * k + 1] = 2 + local[2 * k] * s + local[2 * k + 1] * c;
    }
    const double tex[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const VMRect clip(3, 2, 290, 196);
    // Changed with the exact sums as above; the nearest reads (variant 4)
    // changed only where a sample lands exactly on a source pixel's edge.
    static const uint64_t expected[6] = {0x4b53bc28a41410a9ull, 0xb05d98e72223e3ffull, 0xb4e4d90bf658072aull,
                                         0xb0cfed89ec12392eull, 0xafcb7c02ab44d6f1ull, 0x4f6c8f3fdf5dd86cull};
    // Every vector width this processor runs (the two-lane loops read
    // differently: see TQPixelWarpLoops_p.h).
    for (int32_t lanes : {2, 4}) {
        if (!SetWarpLanes(lanes)) continue;
        for (int variant = 0; variant < 6; variant++) {
            std::vector<TQColor64> target(tw * th, TQColor64{1, 2, 3, 4});
            const int32_t mode = variant % 3;
            const bool bilinear = variant < 3 || variant == 5;
            WarpPixelsToQuad(target.data(), tw, th, source.data(), sw, sh, corners, tex, 0,
                             (uint8_t)(variant < 4 ? 1 : 0), bilinear, &clip, mode, mode != 0, nullptr);
            EXPECT_EQ(Hash().Add(target).Value(), expected[variant])
                << lanes << " lanes, variant " << variant << ": 0x" << std::hex << Hash().Add(target).Value();
        }
    }
    SetWarpLanes(0);
}

TEST(PixelGolden, PatternLinesAndUnderBlends)
{
    std::vector<TQColor64> pixels(50 * 40, TQColor64{0, 0, 0, 0});
    double distance = 0.0;
    const int32_t points[][2] = {{3, 4}, {47, 9}, {20, 38}, {-10, 20}, {60, -5}, {25, 25}, {25, 3}};
    for (size_t k = 0; k + 1 < sizeof(points) / sizeof(points[0]); k++)
        distance = DrawPatternLine(pixels.data(), 50, 40, points[k][0], points[k][1], points[k + 1][0],
                                   points[k + 1][1], distance);
    tqtest::PixelRandom random(8);
    for (auto& p : pixels) {
        const TQColor64 q = random.Pixel();
        p.a = (uint16_t)(p.a ? p.a - q.a / 2 : q.a);
        BlendColorUnderDbl(p, q.r * 0.9, q.g * 0.7, q.b * 0.5, q.a * 0.3);
        BlendColorUnder(p, random.Next());
    }
    EXPECT_EQ(Hash().Add(pixels).Add(&distance, sizeof(distance)).Value(), 0x61407317a28d6a92ull)
        << std::hex << Hash().Add(pixels).Add(&distance, sizeof(distance)).Value();
}

} // namespace
