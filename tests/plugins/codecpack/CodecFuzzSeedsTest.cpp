// The seeds of the codec reader's fuzz target (tests/fuzz/corpus/codec_bmp)
// are files the codec's own writer makes, plus damaged forms of them: this
// test checks that the checked-in seeds are what the writer makes today.
// With TQ_WRITE_FUZZ_SEEDS=1 in the environment it writes them instead.
#include <gtest/gtest.h>

#include <string>

#include "plugins/codecpack/Bmp16Pack.h"
#include "tests/plugins/codecpack/CodecTestSupport.h"
#include "tests/support/FuzzSeeds.h"

using namespace codectest;

namespace {

typedef tqtest::FuzzSeed Seed;

std::vector<Seed> Seeds()
{
    std::vector<Seed> seeds;
    const Pixels px = NoisePixels(5 * 3, 99);
    auto bitmap = MakeBitmap(5, 3, px);
    seeds.push_back({"w32.bmp", Written(bitmap.get(), 32)});
    seeds.push_back({"w24.bmp", Written(bitmap.get(), 24)});
    const char* ditherNames[4] = {"plain", "pattern", "small", "large"};
    const char* layoutNames[4] = {"555", "565", "1555", "4444"};
    for (int32_t layout = 6; layout <= 9; ++layout) {
        const int32_t dither = layout - 6;
        seeds.push_back({std::string("w16_") + layoutNames[layout - 6] + "_" + ditherNames[dither] + ".bmp",
                         Written(bitmap.get(), codecpack::MakeBmpFormatWord(16, layout, dither, 0))});
    }
    auto four = MakeIndexed(3, 2, {0x00112233u, 0x80445566u, 0xFF778899u}, {0, 1, 2, 2, 1, 0});
    seeds.push_back({"w4.bmp", Written(four.get(), 4)});
    Pixels grey;
    for (uint32_t i = 0; i < 256; ++i) grey.push_back(0xFF000000u | i * 0x010101u);
    auto eight = MakeIndexed(4, 2, grey, {0, 50, 100, 255, 1, 2, 3, 4});
    seeds.push_back({"w8.bmp", Written(eight.get(), 8)});

    // Damaged forms of the writer's files.
    Bytes cut = seeds[0].bytes;
    cut.resize(cut.size() - 3);
    seeds.push_back({"cut_rows.bmp", cut});
    Bytes colours = Written(eight.get(), 8);
    bmptest::Set32(colours, 46, 100000);
    seeds.push_back({"colours_used_huge.bmp", colours});
    Bytes sizes = seeds[1].bytes;
    bmptest::Set32(sizes, 18, 0x40000000u);
    bmptest::Set32(sizes, 22, 0x40000000u);
    seeds.push_back({"sizes_overflow.bmp", sizes});
    Bytes offset = seeds[1].bytes;
    bmptest::Set32(offset, 10, 0xFFFFFFF0u);
    seeds.push_back({"pixel_offset_far.bmp", offset});
    Bytes topDown = seeds[0].bytes;
    bmptest::Set32(topDown, 22, uint32_t(-3));
    seeds.push_back({"top_down.bmp", topDown});
    Bytes v4 = seeds[2].bytes;  // 5-5-5 claiming a V4 header it does not have
    bmptest::Set32(v4, 14, 108);
    seeds.push_back({"header_size_108.bmp", v4});
    seeds.push_back({"wrapped24.bin", bmptest::Deflated(seeds[1].bytes)});
    return seeds;
}

} // namespace

TEST(CodecFuzzSeeds, CheckedInSeedsAreTheWritersOutput)
{
    tqtest::CheckFuzzSeeds("codec_bmp", Seeds());
}
