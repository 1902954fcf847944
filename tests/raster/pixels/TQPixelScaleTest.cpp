// The separable scale against the quadrilateral warp it stands in for:
// the same pixels within rounding over enlargements and reductions by
// whole and uneven factors (down to a seventeenth, where a target pixel
// sums more taps than the fixed-length loops take and most source columns
// are never read), every resampling, the three boundary modes, a sampling
// clip smaller than the source and the edge fade. And the vector widths
// of the scale against each other, and its split into bands of rows on
// the part threads against one band: the same bits from every width and
// every split.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <random>
#include <vector>

#include "raster/pixels/TQPixelKernels.h"
#include "raster/pixels/TQPixelScale_p.h"

namespace {

std::vector<TQColor64> MakeSource(int32_t w, int32_t h, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<TQColor64> pixels(static_cast<size_t>(w) * h);
    for (TQColor64& p : pixels) {
        const uint32_t kind = rng() % 4;
        // A quarter transparent, the rest opaque or translucent.
        p.a = kind == 0 ? 0 : (kind == 1 ? static_cast<uint16_t>((rng() % 256) << 8) : 0xFF00);
        p.r = static_cast<uint16_t>((rng() % 256) << 8);
        p.g = static_cast<uint16_t>((rng() % 256) << 8);
        p.b = static_cast<uint16_t>((rng() % 256) << 8);
    }
    return pixels;
}

TEST(TQPixelScaleTest, AgreesWithTheWarpOntoTheWholeTarget)
{
    struct Case {
        int32_t sw, sh, tw, th;
    };
    const Case sizes[] = {{16, 12, 48, 36}, {40, 30, 10, 7}, {17, 13, 29, 5}, {9, 9, 9, 9}, {64, 8, 13, 31},
                          // No sample of this one falls exactly on a source pixel's edge (odd multiples of
                          // the step over even target sizes), where nearest may take either neighbour.
                          {121, 23, 7, 3}};
    const VMRect innerClip(2, 1, 13, 10);
    int32_t compared = 0;
    for (const Case& c : sizes) {
        const std::vector<TQColor64> source = MakeSource(c.sw, c.sh, static_cast<uint32_t>(c.sw * 31 + c.tw));
        for (int32_t aa = 0; aa <= 1; ++aa) {
            for (int32_t bilinear = 0; bilinear <= 1; ++bilinear) {
                for (int32_t mode = 0; mode <= 2; ++mode) {
                    for (int32_t clipped = 0; clipped <= 1; ++clipped) {
                        const VMRect* clip = clipped && c.sw > 13 && c.sh > 10 ? &innerClip : nullptr;
                        if (clipped && !clip) continue;
                        const bool fade = clipped != 0;
                        std::vector<TQColor64> warped(static_cast<size_t>(c.tw) * c.th, TQColor64{1, 2, 3, 4});
                        std::vector<TQColor64> scaled = warped;
                        const double w = c.tw - 1, h = c.th - 1;
                        const double corners[8] = {0, 0, w, 0, w, h, 0, h};
                        const double tex[8] = {0, 0, 1, 0, 1, 1, 0, 1};
                        WarpPixelsToQuad(warped.data(), c.tw, c.th, source.data(), c.sw, c.sh, corners, tex, 0,
                                         static_cast<uint8_t>(aa), bilinear != 0, clip, mode, fade, nullptr);
                        ASSERT_TRUE(ScalePixelsToRect(scaled.data(), c.tw, c.th, source.data(), c.sw, c.sh,
                                                      static_cast<uint8_t>(aa), bilinear != 0, clip, mode, fade));
                        for (size_t i = 0; i < warped.size(); ++i) {
                            const TQColor64& a = warped[i];
                            const TQColor64& b = scaled[i];
                            ASSERT_TRUE(abs(a.r - b.r) <= 2 && abs(a.g - b.g) <= 2 && abs(a.b - b.b) <= 2 &&
                                        abs(a.a - b.a) <= 2)
                                << c.sw << "x" << c.sh << " -> " << c.tw << "x" << c.th << " aa " << aa << " bilinear "
                                << bilinear << " mode " << mode << " clip " << clipped << " at " << i % c.tw << ","
                                << i / c.tw << ": warp " << a.r << "/" << a.a << " scale " << b.r << "/" << b.a;
                            ++compared;
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(compared, 20000);
}

TEST(TQPixelScaleTest, AOnePixelWideTargetIsDrawn)
{
    std::vector<TQColor64> source(4 * 2, TQColor64{0, 0, 0, 0});
    for (int32_t x = 0; x < 4; ++x) source[x] = TQColor64{static_cast<uint16_t>(x * 0x1000), 0, 0, 0xFF00};
    std::vector<TQColor64> target(1 * 2, TQColor64{0, 0, 0, 0});
    ASSERT_TRUE(ScalePixelsToRect(target.data(), 1, 2, source.data(), 4, 2, 1, false, nullptr, 0, false));
    // Row 0 is opaque throughout; its colour is the mean of the columns the
    // three samples read (0, 2 and 3).
    EXPECT_EQ(0xFF00, target[0].a);
    EXPECT_NEAR(0x5000 / 3, target[0].r, 2);
    EXPECT_EQ(0, target[1].a);
}

// The clamping and wrapping modes read only inside the clip (the whole
// source without one): the source lies in a larger block between guard
// rows of another colour, and the pixels outside an inner clip have that
// colour too, so a tap one past an edge shows in the result on every build,
// not only as an out-of-bounds read a sanitizer reports.
TEST(TQPixelScaleTest, ClampAndWrapReadNothingPastTheSourceOrItsClip)
{
    const TQColor64 inside = {0x4000, 0x8000, 0xC000, 0xFF00};
    const TQColor64 guard = {0xFF00, 0, 0, 0xFF00};
    struct Case {
        int32_t sw, sh, tw, th;
        bool clipped;
    };
    const Case cases[] = {{5, 4, 23, 19, false}, {9, 7, 4, 3, false}, {12, 10, 31, 7, true}, {12, 10, 5, 4, true}};
    for (const Case& c : cases) {
        const int32_t guardRows = 2;
        std::vector<TQColor64> block(static_cast<size_t>(c.sw) * (c.sh + 2 * guardRows), guard);
        TQColor64* source = block.data() + static_cast<size_t>(guardRows) * c.sw;
        const VMRect clip(2, 3, c.sw - 3, c.sh - 2);
        for (int32_t y = 0; y < c.sh; ++y) {
            for (int32_t x = 0; x < c.sw; ++x) {
                const bool in = !c.clipped || (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom);
                source[static_cast<size_t>(y) * c.sw + x] = in ? inside : guard;
            }
        }
        for (int32_t aa = 0; aa <= 1; ++aa) {
            for (int32_t bilinear = 0; bilinear <= 1; ++bilinear) {
                for (int32_t mode = 1; mode <= 2; ++mode) {
                    std::vector<TQColor64> target(static_cast<size_t>(c.tw) * c.th, TQColor64{1, 2, 3, 4});
                    ASSERT_TRUE(ScalePixelsToRect(target.data(), c.tw, c.th, source, c.sw, c.sh,
                                                  static_cast<uint8_t>(aa), bilinear != 0,
                                                  c.clipped ? &clip : nullptr, mode, false));
                    for (size_t i = 0; i < target.size(); ++i) {
                        const TQColor64& p = target[i];
                        // With a clip, a target pixel none of whose samples
                        // falls inside it is left as it was.
                        const bool untouched = c.clipped && p.r == 1 && p.g == 2 && p.b == 3 && p.a == 4;
                        ASSERT_TRUE(untouched || (abs(p.r - inside.r) <= 2 && abs(p.g - inside.g) <= 2 &&
                                                  abs(p.b - inside.b) <= 2 && abs(p.a - inside.a) <= 2))
                            << c.sw << "x" << c.sh << " -> " << c.tw << "x" << c.th << " clip " << c.clipped
                            << " aa " << aa << " bilinear " << bilinear << " mode " << mode << " at " << i % c.tw
                            << "," << i / c.tw << ": " << p.r << "/" << p.g << "/" << p.b << "/" << p.a;
                    }
                }
            }
        }
    }
}

// Any 16-bit values (not only whole bytes), with alpha 0, 65535 and
// everything between, so that sums, quotients and truncations of every
// magnitude come up.
std::vector<TQColor64> MakeAnySource(int32_t w, int32_t h, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<TQColor64> pixels(static_cast<size_t>(w) * h);
    for (TQColor64& p : pixels) {
        const uint32_t kind = rng() % 5;
        p.a = kind == 0 ? 0 : (kind == 1 ? 0xFFFF : static_cast<uint16_t>(rng()));
        p.r = static_cast<uint16_t>(rng());
        p.g = static_cast<uint16_t>(rng());
        p.b = static_cast<uint16_t>(rng());
    }
    return pixels;
}

// The widths this processor runs; the widest is restored at the end.
class ScaleLaneWidths {
public:
    ScaleLaneWidths()
    {
        for (int32_t lanes : {2, 4})
            if (SetScaleLanes(lanes)) widths_.push_back(lanes);
        SetScaleLanes(0);
    }
    ~ScaleLaneWidths() { SetScaleLanes(0); }
    const std::vector<int32_t>& Widths() const { return widths_; }

private:
    std::vector<int32_t> widths_;
};

TEST(TQPixelScaleTest, EveryVectorWidthGivesTheSameBits)
{
    ScaleLaneWidths lanes;
    ASSERT_FALSE(lanes.Widths().empty());
    EXPECT_EQ(2, lanes.Widths().front());
    EXPECT_FALSE(SetScaleLanes(3));
    EXPECT_EQ(lanes.Widths().back(), GetScaleLanes()) << "the widest width is the default";
    if (lanes.Widths().size() < 2) GTEST_SKIP() << "this processor runs only the two-lane loops";
    struct Case {
        int32_t sw, sh, tw, th;
    };
    // Reductions (pixels premultiplied as the filter reads them; odd target
    // widths leave the last column of a pair alone; 121 -> 7 sums more taps
    // than the fixed-length loops take), enlargements (rows premultiplied
    // first, with every column or, 3 -> 40 x 2, reused through the row
    // cache) and an uneven mix.
    const Case sizes[] = {{64, 48, 16, 12}, {61, 37, 15, 9}, {121, 23, 7, 3}, {16, 12, 48, 36},
                          {3, 2, 40, 17},   {40, 30, 10, 7}, {17, 13, 29, 5}, {1, 1, 5, 3}};
    const VMRect innerClip(2, 1, 13, 10);
    for (const Case& c : sizes) {
        const std::vector<TQColor64> source = MakeAnySource(c.sw, c.sh, static_cast<uint32_t>(c.sw * 7 + c.th));
        for (int32_t aa = 0; aa <= 2; ++aa) {
            for (int32_t bilinear = 0; bilinear <= 1; ++bilinear) {
                for (int32_t mode = 0; mode <= 2; ++mode) {
                    for (int32_t clipped = 0; clipped <= 1; ++clipped) {
                        const VMRect* clip = clipped && c.sw > 13 && c.sh > 10 ? &innerClip : nullptr;
                        if (clipped && !clip) continue;
                        std::vector<std::vector<TQColor64>> results;
                        for (int32_t width : lanes.Widths()) {
                            ASSERT_TRUE(SetScaleLanes(width));
                            results.emplace_back(static_cast<size_t>(c.tw) * c.th, TQColor64{1, 2, 3, 4});
                            ASSERT_TRUE(ScalePixelsToRect(results.back().data(), c.tw, c.th, source.data(), c.sw,
                                                          c.sh, static_cast<uint8_t>(aa), bilinear != 0, clip, mode,
                                                          clipped != 0));
                        }
                        for (size_t w = 1; w < results.size(); ++w) {
                            for (size_t i = 0; i < results[0].size(); ++i) {
                                const TQColor64& a = results[0][i];
                                const TQColor64& b = results[w][i];
                                ASSERT_EQ(0, memcmp(&a, &b, sizeof a))
                                    << c.sw << "x" << c.sh << " -> " << c.tw << "x" << c.th << " aa " << aa
                                    << " bilinear " << bilinear << " mode " << mode << " clip " << clipped << " at "
                                    << i % c.tw << "," << i / c.tw << ": two lanes " << a.r << "/" << a.g << "/"
                                    << a.b << "/" << a.a << ", " << lanes.Widths()[w] << " lanes " << b.r << "/"
                                    << b.g << "/" << b.b << "/" << b.a;
                            }
                        }
                    }
                }
            }
        }
    }
}

// Restores the split by size at the end.
class ScaleParts {
public:
    ~ScaleParts() { SetScaleParts(0); }
};

// One band against many (more bands than threads, bands of one row, as
// many bands as rows, a split by size), at every width: bands sharing the
// row spaces, a band whose first target row needs source rows the band
// before it filtered, odd sizes whose bands differ in height, and edge
// rows that read past the source in every boundary mode.
TEST(TQPixelScaleTest, EverySplitIntoBandsGivesTheSameBits)
{
    ScaleLaneWidths lanes;
    ScaleParts restore;
    struct Case {
        int32_t sw, sh, tw, th;
    };
    // Reductions (one by 17, where rows sum more taps than the fixed loops
    // take), enlargements (rows premultiplied first; 3 x 2 -> 40 x 17 reads
    // each source row for many target rows), an uneven mix and a target
    // large enough for the split by size to use the part threads.
    const Case sizes[] = {{61, 37, 15, 9}, {121, 23, 7, 3},  {16, 12, 48, 37}, {3, 2, 40, 17},
                          {17, 13, 29, 5}, {300, 220, 601, 443}, {513, 389, 97, 61}};
    const int32_t splits[] = {2, 3, 7, 64, 0};
    const VMRect innerClip(2, 1, 13, 10);
    for (const Case& c : sizes) {
        const std::vector<TQColor64> source = MakeAnySource(c.sw, c.sh, static_cast<uint32_t>(c.sw * 5 + c.tw));
        for (int32_t width : lanes.Widths()) {
            ASSERT_TRUE(SetScaleLanes(width));
            for (int32_t aa = 0; aa <= 1; ++aa) {
                for (int32_t bilinear = 0; bilinear <= 1; ++bilinear) {
                    for (int32_t mode = 0; mode <= 2; ++mode) {
                        const VMRect* clip = mode == 2 && c.sw > 13 && c.sh > 10 ? &innerClip : nullptr;
                        SetScaleParts(1);
                        std::vector<TQColor64> one(static_cast<size_t>(c.tw) * c.th, TQColor64{1, 2, 3, 4});
                        ASSERT_TRUE(ScalePixelsToRect(one.data(), c.tw, c.th, source.data(), c.sw, c.sh,
                                                      static_cast<uint8_t>(aa), bilinear != 0, clip, mode, true));
                        for (int32_t parts : splits) {
                            SetScaleParts(parts == 64 ? c.th : parts);
                            std::vector<TQColor64> many(one.size(), TQColor64{1, 2, 3, 4});
                            ASSERT_TRUE(ScalePixelsToRect(many.data(), c.tw, c.th, source.data(), c.sw, c.sh,
                                                          static_cast<uint8_t>(aa), bilinear != 0, clip, mode,
                                                          true));
                            for (size_t i = 0; i < one.size(); ++i) {
                                ASSERT_EQ(0, memcmp(&one[i], &many[i], sizeof one[i]))
                                    << c.sw << "x" << c.sh << " -> " << c.tw << "x" << c.th << " lanes " << width
                                    << " aa " << aa << " bilinear " << bilinear << " mode " << mode << " parts "
                                    << parts << " at " << i % c.tw << "," << i / c.tw << ": one band " << one[i].r
                                    << "/" << one[i].a << ", split " << many[i].r << "/" << many[i].a;
                            }
                        }
                    }
                }
            }
        }
    }
}

} // namespace
