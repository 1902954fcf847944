// Seeded random corruption of valid brush records (every stored form, with
// and without images) and of stored pressure profiles: each read either
// fails or yields a brush the writer stores again and the reader takes
// back unchanged, and nothing reads outside its input (the native build
// runs this under AddressSanitizer; each input lies in a heap block of
// exactly its size).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "document/BrushObject.h"
#include "document/BrushPressObject.h"
#include "raster/bitmap/TQBitmapObject.h"
#include "tests/document/BrushRecordTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace brushtest;

namespace {

const uint32_t kInteresting[] = {0u,          1u,          2u,          3u,          12u,         13u,
                                 100u,        101u,        180u,        181u,        200u,        255u,
                                 256u,        400u,        401u,        512u,        513u,        0x7FFFu,
                                 0xFFFFu,     0x10000u,    0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFF9Cu,
                                 0x3F800000u, 0x43480000u, 0x7FC00000u, 0xBF800000u, 0x3E4CCCCDu, 0x7F800000u};

Bytes Mutate(const Bytes& base, std::mt19937& random)
{
    Bytes b = base;
    const int edits = 1 + int(random() % 4);
    for (int e = 0; e < edits && !b.empty(); ++e) {
        const size_t at = random() % b.size();
        switch (random() % 6) {
        case 0: b[at] = uint8_t(random()); break;
        case 1: b[at] ^= uint8_t(1u << (random() % 8)); break;
        case 2: b.resize(random() % (b.size() + 1)); break;
        case 3: {
            // A telling value over a field of the record's fixed part (the
            // fields after the name lie at 4 + L + 4k or one byte apart).
            const size_t field = random() % std::min<size_t>(b.size(), 96);
            const uint32_t v = kInteresting[random() % (sizeof kInteresting / sizeof kInteresting[0])];
            for (size_t k = 0; k < 4 && field + k < b.size(); ++k) b[field + k] = uint8_t(v >> (8 * k));
            break;
        }
        case 4: b.insert(b.begin() + long(at), size_t(1 + random() % 8), uint8_t(random())); break;
        default: b.erase(b.begin() + long(at), b.begin() + long(std::min(b.size(), at + 1 + random() % 8))); break;
        }
    }
    return b;
}

// A memory file over a heap copy of exactly the data's size.
struct ExactCopy {
    explicit ExactCopy(const Bytes& b) : size(b.size()), data(new uint8_t[b.size() ? b.size() : 1])
    {
        if (size) memcpy(data.get(), b.data(), size);
        file.Attach(data.get(), 0, int32_t(size));
    }
    size_t size;
    std::unique_ptr<uint8_t[]> data;
    TQMemoryFile file;
};

Bytes LoadFixture(const std::string& name)
{
    std::ifstream in(tqtest::SourcePath("tests/document/data/brush/" + name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Seed {
    Bytes record;
    int32_t version;
};

std::vector<Seed> Seeds()
{
    std::vector<Seed> seeds = {{LoadFixture("v0_round.brr"), 0},
                               {LoadFixture("v1_pattern.brr"), 1},
                               {LoadFixture("v3_tile.brr"), 3},
                               {LoadFixture("v14_pattern.brr"), 14}};
    RecordFields f;
    f.name = "fuzz";
    f.tipType = kBrushTipPattern;
    f.hasPattern = 1;
    f.pattern = RecordOf(std::unique_ptr<TQBitmap>(MakeGreyBitmap(9, 7, [](int32_t x, int32_t y) {
                             return (x * 29 + y * 7) & 0xFF;
                         })).get());
    f.hasPreview = 1;
    f.preview = Argb32Record(5, 5);
    seeds.push_back({BuildRecord(f, 14), 14});
    seeds.push_back({BuildRecord(f, 2), 2});
    return seeds;
}

} // namespace

TEST(BrushRecordFuzz, CorruptedRecordsFailCleanlyOrRoundTrip)
{
    const std::vector<Seed> seeds = Seeds();
    for (const Seed& s : seeds) ASSERT_FALSE(s.record.empty());
    std::mt19937 random(0x5EED1234u);
    int accepted = 0;
    for (int iteration = 0; iteration < 4000; ++iteration) {
        const Seed& seed = seeds[random() % seeds.size()];
        // Now and then the record is read at a version it was not written for.
        const int32_t version = random() % 8 == 0 ? int32_t(random() % 16) - 1 : seed.version;
        ExactCopy input(Mutate(seed.record, random));
        BrushObject brush;
        if (!brush.Read(&input.file, version)) continue;
        ++accepted;
        ASSERT_TRUE(brush.HasStorableSettings(true, true)) << "iteration " << iteration;
        // What reads is usable: the pattern scans and scales safely.
        brush.GetMaxDensity();
        brush.GetSizeAtPressure(0.5);
        brush.GetDisplayName();

        TQMemoryFile out;
        out.Create(1024, false);
        ASSERT_TRUE(brush.Write(&out, true, true)) << "iteration " << iteration;
        const Bytes written = ContentOf(out);
        ExactCopy again(written);
        BrushObject reread;
        ASSERT_TRUE(reread.Read(&again.file, kBrushRecordVersion)) << "iteration " << iteration;
        EXPECT_EQ(again.file.Tell(), int64_t(written.size()));
        EXPECT_TRUE(brush.IsEqual(reread)) << "iteration " << iteration;
        EXPECT_EQ(brush.patternId, reread.patternId);
        EXPECT_EQ(brush.pattern != nullptr, reread.pattern != nullptr);
        EXPECT_EQ(brush.preview != nullptr, reread.preview != nullptr);
    }
    // The corruption leaves enough records intact to exercise the writer.
    EXPECT_GT(accepted, 100);
}

TEST(BrushRecordFuzz, CorruptedProfilesFailCleanlyOrRoundTrip)
{
    std::mt19937 random(0xC0FFEE01u);
    Bytes base;
    PutI32(base, 6);
    const float numbers[] = {0.0f, 0.2f, 0.1f, 0.35f, 0.5f, 0.5f, 0.5f, 0.9f, 0.75f, 1.0f, 1.0f, 0.6f};
    for (float n : numbers) PutF32(base, n);
    int accepted = 0;
    for (int iteration = 0; iteration < 3000; ++iteration) {
        ExactCopy input(Mutate(base, random));
        BrushPressObject* profile = nullptr;
        if (!BrushPressObject::ReadProfile(&input.file, &profile)) {
            EXPECT_EQ(profile, nullptr);
            continue;
        }
        ++accepted;
        std::unique_ptr<BrushPressObject> owned(profile);
        if (!profile) continue;
        for (int32_t i = 0; i < profile->points.GetCount(); ++i) {
            ASSERT_TRUE(profile->points[i].position >= 0.0f && profile->points[i].position <= 1.0f);
            ASSERT_TRUE(profile->points[i].value >= 0.0f && profile->points[i].value <= 1.0f);
        }
        // Read profiles may be out of order: every operation stays inside.
        for (double t = -0.25; t <= 1.25; t += 0.0625) profile->GetValueAt(t);
        BrushPressObject* left = nullptr;
        BrushPressObject* right = nullptr;
        profile->Split(0.3, &left, &right);
        delete BrushPressObject::Join(left, right, 0.3, 0.7);
        delete left;
        delete right;
        delete profile->ExtractRange(0.2, 0.7);
        delete profile->CreateReversed();

        TQMemoryFile out;
        out.Create(256, false);
        ASSERT_TRUE(BrushPressObject::WriteProfile(&out, profile));
        const Bytes written = ContentOf(out);
        ExactCopy again(written);
        BrushPressObject* reread = nullptr;
        ASSERT_TRUE(BrushPressObject::ReadProfile(&again.file, &reread));
        std::unique_ptr<BrushPressObject> ownedAgain(reread);
        ASSERT_NE(reread, nullptr);
        ASSERT_EQ(reread->points.GetCount(), profile->points.GetCount());
    }
    EXPECT_GT(accepted, 100);
}
