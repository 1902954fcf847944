// Seeded random corruption of stored text data records: each read either
// fails, leaving the data as it was, or yields data whose counts and
// indexes agree, which the writer stores again and the reader takes back
// unchanged. Nothing reads outside its input (the native build runs this
// under AddressSanitizer; each input lies in a heap block of exactly its
// size).
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "tests/document/TextTestSupport.h"

using namespace docsupport;
using namespace texttest;

namespace {

const uint32_t kInteresting[] = {0u,          1u,          2u,          3u,          4u,          5u,
                                 10u,         13u,         16u,         64u,         1000u,       1001u,
                                 1039u,       1040u,       0x7FFFu,     0xFFFFu,     0x10000u,    0x1000000u,
                                 0x1000001u,  0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFFEu, 0x3F800000u,
                                 0x7FC00000u, 0x7F800000u, 0xFF800000u, 0x4B800001u, 0xD800u,     0xDC00u};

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
            // A telling value over a 4-byte field (most fields are).
            const size_t field = at & ~size_t(3);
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

// A byte stream over a heap copy of exactly the data's size.
struct ExactStream {
    explicit ExactStream(const Bytes& b) : data(new uint8_t[b.size() ? b.size() : 1]), inflate(kTQContainerId)
    {
        if (!b.empty()) memcpy(data.get(), b.data(), b.size());
        TQMemoryFile* file = new TQMemoryFile;
        file->Attach(data.get(), 0, int32_t(b.size()));
        opened = inflate.Open(file);
    }
    std::unique_ptr<uint8_t[]> data;
    TQInflate inflate;
    int32_t opened;
};

std::vector<Bytes> Seeds(CountingFontSource& source)
{
    std::vector<Bytes> seeds;
    TQWin32FontObject* fonts[] = {source.GetFontObject(Settings("ゴシック", 16)),
                                  source.GetFontObject(Settings("明朝", 40, true, true, false))};
    const WCHAR pair[] = {'a', 0xD842, 0xDF9F, 13, 'b', 13, 0};
    const WCHAR* texts[] = {TQ_WTEXT(""), TQ_WTEXT("横書き"), TQ_WTEXT("縦\r書\rき"), pair};
    for (const WCHAR* t : texts) {
        for (bool laidOut : {false, true}) {
            TextImeData data;
            FillText(data, t, fonts, 2);
            if (laidOut) AddLines(data);
            data.caret = data.text.GetLength();
            data.anchor = data.text.GetLength() > 0 ? 0 : -1;
            data.SetVertical(laidOut);
            data.region.sourceRect = VMRect(0, 0, 30, 20);
            data.region.corners[1] = TQVector2Dbl(29.0, 0.0);
            seeds.push_back(RecordOf(data));
        }
    }
    return seeds;
}

} // namespace

TEST(TextRecordFuzz, CorruptedRecordsFailCleanlyOrRoundTrip)
{
    CountingFontSource source;
    const std::vector<Bytes> seeds = Seeds(source);
    for (const Bytes& s : seeds) ASSERT_FALSE(s.empty());
    std::mt19937 random(0x7E47DA7Au);
    int accepted = 0;
    for (int iteration = 0; iteration < 6000; ++iteration) {
        ExactStream input(Mutate(seeds[random() % seeds.size()], random));
        TextImeData data;
        data.caret = -7;  // a marker the reader must keep on failure
        if (!data.Read(&input.inflate)) {
            ASSERT_EQ(-7, data.caret) << "iteration " << iteration;
            ASSERT_TRUE(data.IsEmpty()) << "iteration " << iteration;
            continue;
        }
        ++accepted;
        // What the editor relies on holds.
        ASSERT_TRUE(data.HasMatchingRecords()) << "iteration " << iteration;
        ASSERT_TRUE(data.IsCaretIndex(data.caret)) << "iteration " << iteration;
        ASSERT_TRUE(data.anchor == -1 || data.IsCaretIndex(data.anchor)) << "iteration " << iteration;
        for (int32_t i = 0; i < data.lines.GetCount(); ++i) {
            ASSERT_LE(0, data.lines[i].first);
            ASSERT_LE(data.lines[i].first, data.lines[i].end);
            ASSERT_LE(data.lines[i].end, data.text.GetLength());
        }
        for (int32_t i = 0; i < data.characters.GetCount(); ++i) ASSERT_TRUE(IsImeFontUsable(data.characters[i].font));

        const Bytes written = RecordOf(data);
        ASSERT_FALSE(written.empty()) << "iteration " << iteration;
        ExactStream again(written);
        ASSERT_EQ(-1, again.opened);  // plain data, passed through
        TextImeData reread;
        ASSERT_TRUE(reread.Read(&again.inflate)) << "iteration " << iteration;
        EXPECT_EQ(again.inflate.GetTotalRead(), int64_t(written.size()));
        EXPECT_TRUE(reread.Equals(&data)) << "iteration " << iteration;
        EXPECT_EQ(written, RecordOf(reread)) << "iteration " << iteration;
    }
    EXPECT_GT(accepted, 300);
}
