// The 12-byte settings-file header: written as "TQa2", tag, version;
// refused when any word does not match or the file is too short.
#include "core/io/TQMemoryFile.h"
#include "core/io/TQSettingsFile.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(SettingsFileHeader, WritesTwelveLittleEndianBytes)
{
    TQMemoryFile f;
    ASSERT_TRUE(f.Create(64, false));
    ASSERT_TRUE(WriteSettingsFileHeader(&f, TQFourCC("COnf"), 5));
    ASSERT_EQ(12, f.GetSize());
    EXPECT_EQ(0, std::memcmp("TQa2COnf\x05\0\0\0", f.GetBuffer(), 12));
    f.Rewind();
    uint32_t version = 99;
    EXPECT_TRUE(CheckSettingsFileHeader(&f, TQFourCC("COnf"), 0, 5, &version));
    EXPECT_EQ(5u, version);
    EXPECT_EQ(12, f.Tell());
}

TEST(SettingsFileHeader, MismatchesAreRefused)
{
    struct Case {
        const char* name;
        const char* bytes;  // 12 bytes
        uint32_t minVersion;
        uint32_t maxVersion;
    };
    const Case cases[] = {
        {"signature", "TQa1COnf\x05\0\0\0", 0, 5},
        {"tag", "TQa2COnF\x05\0\0\0", 0, 5},
        {"version above", "TQa2COnf\x06\0\0\0", 0, 5},
        {"version below", "TQa2COnf\x01\0\0\0", 2, 5},
        {"accelerator prefix", "TQalTQa2COnf", 0, 5},
    };
    for (const Case& c : cases) {
        // A body follows the header: it must not be read as settings.
        std::string bytes(c.bytes, 12);
        bytes += std::string("\x07\0\0\0body", 8);
        TQMemoryFile f;
        ASSERT_TRUE(f.Attach(bytes.data(), 0, static_cast<int32_t>(bytes.size())));
        EXPECT_FALSE(CheckSettingsFileHeader(&f, TQFourCC("COnf"), c.minVersion, c.maxVersion, nullptr)) << c.name;
        // A reader that goes on regardless ends with a failure.
        f.ReadInt32(0);
        EXPECT_FALSE(f.GetReadStatus()) << c.name;
    }
}

TEST(SettingsFileHeader, TruncatedHeaderIsRefused)
{
    TQMemoryFile f;
    ASSERT_TRUE(f.Attach("TQa2COnf\x05", 0, 9));
    SettingsFileHeader header;
    EXPECT_FALSE(ReadSettingsFileHeader(&f, &header));
    f.Rewind();
    EXPECT_FALSE(CheckSettingsFileHeader(&f, TQFourCC("COnf"), 0, 5, nullptr));
}

TEST(SettingsFileHeader, FourCharacterTagsReadBackAsTheirBytes)
{
    EXPECT_EQ(0x32615154u, kSettingsFileSignature); // 'T' 'Q' 'a' '2'
    EXPECT_EQ(TQFourCC("BRls"), static_cast<uint32_t>('B' | 'R' << 8 | 'l' << 16 | 's' << 24));
}

} // namespace
