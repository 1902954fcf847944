// Color.dat: the 44-byte form (fixture written from the layout by
// data/make_fixtures.py) read and written back, and the files it refuses.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "core/io/TQMemoryFile.h"
#include "palettes/ColorSettings.h"
#include "tests/support/TestSupport.h"

namespace {

// Checks reading and writing of the colour file in memory, without a window. A stored fixture is
// read into a ColorContent, compared field by field and written out again to the same bytes. The
// refusal tests damage copies of that fixture and expect the read to fail, with the content at its
// defaults.
typedef std::vector<uint8_t> Bytes;

Bytes ReadFixture(const char* name)
{
    return tqtest::ReadSourceFile(std::string("tests/palettes/data/") + name);
}

// The vector's size is the file's length, so a shortened vector plays a truncated file.
bool Read(const Bytes& bytes, ColorContent* out)
{
    TQMemoryFile file;
    file.Attach(bytes.data(), 0, static_cast<int32_t>(bytes.size()));
    return ReadColorFile(&file, out);
}

// Stores the value low byte first. The unsigned cast makes the shifts well defined for negatives,
// so -1 becomes four 0xFF bytes.
void PutI32(Bytes& b, size_t at, int32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

} // namespace

TEST(ColorFile, FortyFourBytesRoundTrip)
{
    const Bytes bytes = ReadFixture("color-v0.dat");
    ASSERT_EQ(static_cast<size_t>(kColorFileSize), bytes.size());
    ColorContent c;
    ASSERT_TRUE(Read(bytes, &c));
    EXPECT_EQ(0xFF102030u, c.colors[0]);
    EXPECT_EQ(0x80405060u, c.colors[1]);  // alpha is kept as stored
    EXPECT_EQ(1, c.activeIndex);
    EXPECT_EQ(1, c.mode);
    EXPECT_EQ(0xFF0000FFu, c.strips[0][0]);
    EXPECT_EQ(0xFFFF0000u, c.strips[0][1]);
    EXPECT_EQ(0x00000000u, c.strips[1][0]);
    EXPECT_EQ(0xFF00FF00u, c.strips[1][1]);
    TQMemoryFile out;
    ASSERT_TRUE(out.Create(64, false));
    ASSERT_TRUE(WriteColorFile(&out, c));
    // 64 is only the room reserved; GetSize must report the 44 bytes written.
    ASSERT_EQ(kColorFileSize, out.GetSize());
    EXPECT_EQ(0, memcmp(bytes.data(), out.GetBuffer(), bytes.size()));
}

TEST(ColorFile, RefusedFilesKeepTheInitialColours)
{
    const Bytes good = ReadFixture("color-v0.dat");
    ASSERT_FALSE(good.empty());
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
    };
    // Offsets follow the layout: 8 bytes of signature and tag, the version at 8, two colours at 12
    // and 16, the active index at 20, the mode at 24, then four strip colours from 28 to 44.
    const Case cases[] = {
        {"version 1", 8, 1}, {"active index 2", 20, 2}, {"active index -1", 20, -1}, {"mode 2", 24, 2},
    };
    for (const Case& k : cases) {
        Bytes bad = good;
        PutI32(bad, k.at, k.value);
        ColorContent c;
        EXPECT_FALSE(Read(bad, &c)) << k.what;
        // The bad word comes after the colours, except for the version, so this proves that values
        // already read do not leak into the result.
        EXPECT_TRUE(c == ColorContent()) << k.what;
    }
    // Ending after the mode word: nothing of it is kept, the strips included.
    ColorContent c;
    EXPECT_FALSE(Read(Bytes(good.begin(), good.begin() + 28), &c));
    EXPECT_TRUE(c == ColorContent());
    EXPECT_EQ(0xFF000000u, c.colors[0]);
    EXPECT_EQ(0xFFFFFFFFu, c.colors[1]);
    // One byte too many is refused as well: the length must be exactly 44.
    Bytes longer = good;
    longer.push_back(1);
    EXPECT_FALSE(Read(longer, &c));
    Bytes tag = good;
    tag[5] = 'X';
    EXPECT_FALSE(Read(tag, &c));
    EXPECT_FALSE(Read(Bytes(), &c));
}
