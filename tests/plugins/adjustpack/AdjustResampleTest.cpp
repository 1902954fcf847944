// The resampling: the rules' own cases (nearest, average, bilinear with
// clip, clamp and repeat and the fade), random rectangles against the
// pixel-by-pixel reading of the rules (ResampleReference.h), the clip
// rectangle as the only pixels read, uniform areas kept exactly, the two
// widths of loops and the bands giving the same bits, and working memory
// that cannot be had.
#include "plugins/adjustpack/AdjustResample.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <random>
#include <vector>

#include "ResampleReference.h"
#include "core/ParallelParts.h"
#include "core/TQHeap.h"
#include "core/vm/VMIntSeq.h"

using namespace adjustpack;

namespace {

const TQColor64 kRed = {65280, 0, 0, 65280};
const TQColor64 kBlue = {0, 0, 65280, 65280};
const TQColor64 kClear = {0, 0, 0, 0};
const TQColor64 kMarker = {1, 2, 3, 4};

bool Same(const TQColor64& a, const TQColor64& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool Near(const TQColor64& a, const TQColor64& b, int32_t tolerance)
{
    return abs(a.r - b.r) <= tolerance && abs(a.g - b.g) <= tolerance && abs(a.b - b.b) <= tolerance &&
           abs(a.a - b.a) <= tolerance;
}

typedef std::vector<TQColor64> Image;

// One call of a kind with the rules' argument list.
bool Resample(resampleref::Kind kind, Image& dst, const resampleref::Args& a, const Image& src, TQHeap* heap = nullptr)
{
    VMRect clip(a.clip[0], a.clip[1], a.clip[2], a.clip[3]);
    const VMRect* c = a.hasClip ? &clip : nullptr;
    switch (kind) {
    case resampleref::kNearest:
        return ResampleNearest(dst.data(), a.dw, a.dh, src.data(), a.sw, a.sh, c, a.dx, a.dy, a.dW, a.dH, a.sx, a.sy,
                               a.sW, a.sH, heap);
    case resampleref::kAverage:
        return ResampleAverage(dst.data(), a.dw, a.dh, src.data(), a.sw, a.sh, c, a.dx, a.dy, a.dW, a.dH, a.sx, a.sy,
                               a.sW, a.sH, heap);
    default:
        return ResampleBilinear(dst.data(), a.dw, a.dh, src.data(), a.sw, a.sh, c, a.dx, a.dy, a.dW, a.dH, a.sx,
                                a.sy, a.sW, a.sH, a.boundary, a.fade, heap);
    }
}

resampleref::Args Whole(int32_t sw, int32_t sh, int32_t dw, int32_t dh)
{
    resampleref::Args a = {};
    a.sw = sw;
    a.sh = sh;
    a.dw = dw;
    a.dh = dh;
    a.dW = dw;
    a.dH = dh;
    a.sW = -1;
    a.sH = -1;
    return a;
}

TEST(AdjustResample, TheRulesOwnCases)
{
    const Image pair = {kRed, kBlue};
    Image out(4, kClear);
    ASSERT_TRUE(Resample(resampleref::kNearest, out, Whole(2, 1, 4, 1), pair));
    EXPECT_TRUE(Same(kRed, out[0]) && Same(kRed, out[1]) && Same(kBlue, out[2]) && Same(kBlue, out[3]));

    Image one(1, kClear);
    ASSERT_TRUE(Resample(resampleref::kAverage, one, Whole(2, 1, 1, 1), pair));
    EXPECT_TRUE(Same(TQColor64{32640, 0, 32640, 65280}, one[0]));
    one[0] = kClear;
    ASSERT_TRUE(Resample(resampleref::kAverage, one, Whole(2, 1, 1, 1), Image{kRed, kClear}));
    EXPECT_TRUE(Same(TQColor64{65280, 0, 0, 32640}, one[0])) << "the transparent half counts as alpha 0";

    // 2x enlargement of an opaque image: the first column away from the
    // top and bottom has fx = 0.75 and its left samples outside.
    const Image opaque(16, kRed);
    const struct {
        int32_t boundary;
        bool fade;
        uint16_t alpha;
    } edges[] = {
        {kBoundaryClip, false, 48960},  {kBoundaryClip, true, 48960},  {kBoundaryClamp, false, 65280},
        {kBoundaryClamp, true, 57600},  {kBoundaryRepeat, false, 65280}, {kBoundaryRepeat, true, 57600},
    };
    for (const auto& e : edges) {
        resampleref::Args a = Whole(4, 4, 8, 8);
        a.boundary = e.boundary;
        a.fade = e.fade;
        Image big(64, kClear);
        ASSERT_TRUE(Resample(resampleref::kBilinear, big, a, opaque));
        EXPECT_EQ(e.alpha, big[3 * 8 + 0].a) << e.boundary << " " << e.fade;
        EXPECT_EQ(65280, big[3 * 8 + 0].r) << "the colour stays";
        EXPECT_EQ(65280, big[3 * 8 + 3].a) << "inside, every sample counts";
    }

    // A rectangle narrower than 1e-6 writes nothing; a negative source
    // extent is the whole source.
    for (double tiny : {1e-7, 0.0, -5.0}) {
        resampleref::Args a = Whole(2, 1, 4, 1);
        a.dW = tiny;
        Image untouched(4, kMarker);
        ASSERT_TRUE(Resample(resampleref::kBilinear, untouched, a, pair));
        for (const TQColor64& p : untouched) EXPECT_TRUE(Same(kMarker, p)) << tiny;
        a = Whole(2, 1, 4, 1);
        a.sW = 1e-7;
        ASSERT_TRUE(Resample(resampleref::kNearest, untouched, a, pair));
        for (const TQColor64& p : untouched) EXPECT_TRUE(Same(kMarker, p)) << tiny;
    }

    // A destination rectangle from x 0.5 covers half of its first column.
    resampleref::Args half = Whole(2, 1, 4, 1);
    half.dx = 0.5;
    half.dW = 2;
    Image partial(4, kClear);
    ASSERT_TRUE(Resample(resampleref::kNearest, partial, half, pair));
    EXPECT_TRUE(Same(TQColor64{65280, 0, 0, 32640}, partial[0]));
    EXPECT_TRUE(Same(kRed, partial[1])) << "its footprint starts at source x 0.5";
    EXPECT_TRUE(Same(TQColor64{0, 0, 65280, 32640}, partial[2]));
    EXPECT_TRUE(Same(kClear, partial[3]));
}

// Random rectangles, clips and pixels against the pixel-by-pixel rules.
TEST(AdjustResample, RandomRectanglesFollowTheRules)
{
    std::mt19937 rng(20240611);
    const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    const auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    int32_t differing = 0;
    int64_t compared = 0;
    for (int32_t round = 0; round < 600; ++round) {
        resampleref::Args a = {};
        a.sw = pick(1, 23);
        a.sh = pick(1, 19);
        a.dw = pick(1, 31);
        a.dh = pick(1, 29);
        Image src(static_cast<size_t>(a.sw) * a.sh);
        const int32_t alphaKind = pick(0, 3);
        for (TQColor64& p : src) {
            p.r = static_cast<uint16_t>(pick(0, 255) << 8);
            p.g = static_cast<uint16_t>(pick(0, 65280));
            p.b = static_cast<uint16_t>(pick(0, 1) * 65280);
            p.a = static_cast<uint16_t>(alphaKind == 0 ? 65280 : (alphaKind == 1 ? pick(0, 1) * 65280 : pick(0, 65280)));
        }
        if (pick(0, 1)) {
            a.dx = 0;
            a.dy = 0;
            a.dW = a.dw;
            a.dH = a.dh;
        } else {
            a.dx = uniform(-5, a.dw);
            a.dy = uniform(-5, a.dh);
            a.dW = uniform(0.3, a.dw + 6);
            a.dH = uniform(0.3, a.dh + 6);
        }
        if (pick(0, 2) == 0) {
            a.sx = 0;
            a.sy = 0;
            a.sW = -1;
            a.sH = -1;
        } else {
            a.sx = uniform(-3, a.sw);
            a.sy = uniform(-3, a.sh);
            a.sW = uniform(0.2, a.sw + 4);
            a.sH = uniform(0.2, a.sh + 4);
        }
        a.hasClip = pick(0, 1) != 0;
        a.clip[0] = pick(-2, a.sw);
        a.clip[1] = pick(-2, a.sh);
        a.clip[2] = pick(a.clip[0], a.sw + 3);
        a.clip[3] = pick(a.clip[1], a.sh + 3);
        a.boundary = pick(0, 2);
        a.fade = pick(0, 1) != 0;
        for (resampleref::Kind kind : {resampleref::kNearest, resampleref::kAverage, resampleref::kBilinear}) {
            Image want(static_cast<size_t>(a.dw) * a.dh, kMarker);
            Image got = want;
            resampleref::Resample(kind, want.data(), src.data(), a);
            ASSERT_TRUE(Resample(kind, got, a, src));
            for (size_t i = 0; i < want.size(); ++i) {
                const int32_t tolerance = kind == resampleref::kNearest ? 0 : 1;
                ASSERT_TRUE(Near(want[i], got[i], tolerance))
                    << "round " << round << " kind " << kind << " pixel " << i << ": " << got[i].r << " " << got[i].g
                    << " " << got[i].b << " " << got[i].a << " against " << want[i].r << " " << want[i].g << " "
                    << want[i].b << " " << want[i].a;
                // Written or not is the rules' decision exactly.
                ASSERT_EQ(Same(kMarker, want[i]), Same(kMarker, got[i])) << "round " << round << " pixel " << i;
                differing += Same(want[i], got[i]) ? 0 : 1;
                ++compared;
            }
        }
    }
    // Off by one only where a value lies within rounding of a whole number:
    // rare (none in these rounds when this was written).
    EXPECT_LE(differing, compared / 10000) << differing << " of " << compared;
}

// Pixels outside the clip rectangle are never read: changing them changes
// nothing, and the clip mode extends nothing beyond them.
TEST(AdjustResample, OnlyTheClipRectangleIsRead)
{
    const int32_t sw = 12, sh = 10;
    Image src(sw * sh);
    for (int32_t i = 0; i < sw * sh; ++i) src[i] = TQColor64{static_cast<uint16_t>(i * 300), 5000, 60000, 65280};
    Image poisoned = src;
    for (int32_t y = 0; y < sh; ++y) {
        for (int32_t x = 0; x < sw; ++x) {
            if (x >= 3 && x < 9 && y >= 2 && y < 7) continue;
            poisoned[y * sw + x] = TQColor64{65280, 65280, 0, 30000};
        }
    }
    resampleref::Args a = Whole(sw, sh, 29, 23);
    a.hasClip = true;
    a.clip[0] = 3;
    a.clip[1] = 2;
    a.clip[2] = 9;
    a.clip[3] = 7;
    for (resampleref::Kind kind : {resampleref::kNearest, resampleref::kAverage, resampleref::kBilinear}) {
        for (int32_t boundary : {kBoundaryClip, kBoundaryClamp, kBoundaryRepeat}) {
            a.boundary = boundary;
            a.fade = true;
            Image one(29 * 23, kMarker), two(29 * 23, kMarker);
            ASSERT_TRUE(Resample(kind, one, a, src));
            ASSERT_TRUE(Resample(kind, two, a, poisoned));
            for (size_t i = 0; i < one.size(); ++i) ASSERT_TRUE(Same(one[i], two[i])) << kind << " " << i;
            if (kind != resampleref::kBilinear || boundary != kBoundaryClip) continue;
            // Clip mode: columns whose samples all lie left of the clip stay.
            for (int32_t y = 0; y < 23; ++y) EXPECT_TRUE(Same(kMarker, one[y * 29 + 0])) << y;
        }
    }
}

// A uniform colour stays that colour exactly, whatever the ratio.
TEST(AdjustResample, UniformAreasKeepTheirColour)
{
    const TQColor64 colour = {12345, 40000, 777, 65280};
    const TQColor64 soft = {50000, 1000, 64000, 30001};
    const int32_t sizes[][4] = {{37, 29, 101, 83}, {101, 83, 37, 29}, {64, 64, 48, 80}, {5, 7, 5120, 3}};
    for (const auto& s : sizes) {
        for (const TQColor64& c : {colour, soft}) {
            const Image src(static_cast<size_t>(s[0]) * s[1], c);
            resampleref::Args a = Whole(s[0], s[1], s[2], s[3]);
            a.boundary = kBoundaryClamp;
            for (resampleref::Kind kind : {resampleref::kAverage, resampleref::kBilinear}) {
                Image out(static_cast<size_t>(s[2]) * s[3], kClear);
                ASSERT_TRUE(Resample(kind, out, a, src));
                for (size_t i = 0; i < out.size(); ++i) ASSERT_TRUE(Same(c, out[i])) << kind << " " << s[0] << " " << i;
            }
        }
    }
}

// The four-lane loops and the bands give exactly the portable loops' bits,
// on pixels of every alpha and on an opaque image (whose groups of four
// meet the same alphas again and again: the inverse kept from the last
// group must be used only for the same alphas).
TEST(AdjustResample, LoopWidthsAndBandsGiveTheSameBits)
{
    std::mt19937 rng(7);
    const int32_t sw = 331, sh = 297;
    Image mixed(sw * sh);
    for (TQColor64& p : mixed) {
        const uint32_t v = rng();
        p = TQColor64{static_cast<uint16_t>(v & 0xFF00), static_cast<uint16_t>((v >> 8) & 0xFFFF),
                      static_cast<uint16_t>(rng() % 65281), static_cast<uint16_t>((v >> 24) < 40 ? 0 : 65280 - (v >> 24))};
    }
    Image opaque = mixed;
    for (TQColor64& p : opaque) p.a = 65280;
    const int32_t targets[][3] = {{640, 701, 0}, {97, 113, 0}, {662, 594, 1}, {83, 74, 1}};
    for (const auto& t : targets) {
        const Image& src = t[2] ? opaque : mixed;
        for (resampleref::Kind kind : {resampleref::kNearest, resampleref::kAverage, resampleref::kBilinear}) {
            for (int32_t boundary : {kBoundaryClip, kBoundaryClamp, kBoundaryRepeat}) {
                resampleref::Args a = Whole(sw, sh, t[0], t[1]);
                a.boundary = boundary;
                a.fade = true;
                a.dx = 0.25;
                a.dW = t[0] - 0.5;
                a.hasClip = true;
                a.clip[0] = 4;
                a.clip[1] = 0;
                a.clip[2] = 300;
                a.clip[3] = 290;
                Image reference(static_cast<size_t>(t[0]) * t[1], kMarker);
                SetResampleVectorLoops(false);
                SetResampleThreads(1);
                ASSERT_TRUE(Resample(kind, reference, a, src));
                SetResampleVectorLoops(true);
                for (int32_t threads : {1, 3, 8, 16}) {
                    SetResampleThreads(threads);
                    Image out(reference.size(), kMarker);
                    ASSERT_TRUE(Resample(kind, out, a, src));
                    for (size_t i = 0; i < out.size(); ++i) {
                        ASSERT_TRUE(Same(reference[i], out[i])) << kind << " " << boundary << " " << threads << " " << i;
                    }
                }
            }
        }
    }
    SetResampleThreads(0);
}

// A destination large enough for many bands (each with working rows of its
// own) is made in as many, for every kind, with the pixels of one thread.
TEST(AdjustResample, ManyBandsHaveTheirWorkingRowsAndTheSameBits)
{
    std::mt19937 rng(3);
    const int32_t sw = 97, sh = 61, dw = 1500, dh = 1400;
    Image src(sw * sh);
    for (TQColor64& p : src) {
        const uint32_t v = rng();
        p = TQColor64{static_cast<uint16_t>(v & 0xFF00), static_cast<uint16_t>(v >> 16), static_cast<uint16_t>(rng()),
                      static_cast<uint16_t>(v % 3 == 0 ? 0 : 65280)};
    }
    for (resampleref::Kind kind : {resampleref::kNearest, resampleref::kAverage, resampleref::kBilinear}) {
        resampleref::Args a = Whole(sw, sh, dw, dh);
        a.boundary = kBoundaryClamp;
        SetResampleThreads(1);
        Image one(static_cast<size_t>(dw) * dh, kMarker);
        ASSERT_TRUE(Resample(kind, one, a, src));
        SetResampleThreads(kMaxPartThreads);
        Image banded(one.size(), kMarker);
        ASSERT_TRUE(Resample(kind, banded, a, src)) << kind;
        for (size_t i = 0; i < one.size(); ++i) ASSERT_TRUE(Same(one[i], banded[i])) << kind << " " << i;
    }
    SetResampleThreads(0);
}

TEST(AdjustResample, WithoutWorkingMemoryNothingIsWritten)
{
    const Image src(40 * 30, kRed);
    TQHeap refusing(1);
    for (resampleref::Kind kind : {resampleref::kNearest, resampleref::kAverage, resampleref::kBilinear}) {
        Image out(50 * 50, kMarker);
        EXPECT_FALSE(Resample(kind, out, Whole(40, 30, 50, 50), src, &refusing)) << kind;
        for (const TQColor64& p : out) ASSERT_TRUE(Same(kMarker, p)) << kind;
        // Nothing to do needs no memory and succeeds.
        resampleref::Args empty = Whole(40, 30, 50, 50);
        empty.hasClip = true;
        empty.clip[0] = 10;
        empty.clip[2] = 10;
        empty.clip[3] = 30;
        EXPECT_TRUE(Resample(kind, out, empty, src, &refusing)) << kind;
    }
}

} // namespace
