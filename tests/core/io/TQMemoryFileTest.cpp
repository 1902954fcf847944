// TQMemoryFile: growth in whole steps, seeks past the end (zeros when
// writing, the end when reading), borrowed memory and strings, SetSize.
#include "core/io/TQMemoryFile.h"

#include "tests/core/io/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

TEST(TQMemoryFile, GrowsInWholeStepsAndReadsBack)
{
    TQMemoryFile f;
    ASSERT_TRUE(f.Create(8192, false));
    EXPECT_EQ(0, f.GetSize());
    EXPECT_EQ(8192, f.GetBufferSize());
    std::vector<uint8_t> data(10000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i % 251);
    EXPECT_TRUE(f.WriteBytes(data.data(), 10000));
    EXPECT_EQ(16384, f.GetBufferSize());
    EXPECT_EQ(10000, f.GetSize());
    EXPECT_EQ(10000, f.Tell());
    EXPECT_TRUE(f.Rewind());
    std::vector<uint8_t> back(10000);
    EXPECT_EQ(10000, f.ReadBytes(back.data(), 10000));
    EXPECT_EQ(data, back);
    EXPECT_EQ(0, f.ReadBytes(back.data(), 1)); // end of the content
    EXPECT_FALSE(f.GetReadStatus());
}

TEST(TQMemoryFile, PresizedStartsWithTheStep)
{
    TQMemoryFile f;
    ASSERT_TRUE(f.Create(100, true));
    EXPECT_EQ(100, f.GetSize());
    EXPECT_EQ(0, f.Tell());
    ASSERT_TRUE(f.Rewind());
    EXPECT_EQ(0u, f.ReadUInt32(7)); // zero-filled
    EXPECT_TRUE(f.GetReadStatus());
    EXPECT_FALSE(f.Create(0, false));
    EXPECT_FALSE(f.IsOpen());
}

TEST(TQMemoryFile, SeekPastTheEndWhileWritingLeavesZeros)
{
    TQMemoryFile f;
    ASSERT_TRUE(f.Create(64, false));
    ASSERT_TRUE(f.WriteUInt8(0xAA));
    ASSERT_TRUE(f.Seek(100, kTQSeekCurrent)); // beyond the 64-byte block
    EXPECT_EQ(101, f.GetSize());
    ASSERT_TRUE(f.WriteUInt8(0xBB));
    EXPECT_EQ(102, f.GetSize());
    EXPECT_EQ(128, f.GetBufferSize());
    const uint8_t* b = f.GetBuffer();
    EXPECT_EQ(0xAA, b[0]);
    for (int i = 1; i < 101; ++i) ASSERT_EQ(0, b[i]) << i;
    EXPECT_EQ(0xBB, b[101]);
}

TEST(TQMemoryFile, WritingInTheMiddleKeepsTheRestReadable)
{
    TQMemoryFile f;
    ASSERT_TRUE(f.Create(16, false));
    ASSERT_TRUE(f.WriteBytes("abcdef", 6));
    ASSERT_TRUE(f.Seek(2, kTQSeekSet));
    ASSERT_TRUE(f.WriteBytes("XY", 2));
    EXPECT_EQ(6, f.GetSize());
    EXPECT_EQ(2, f.GetBufferCount());
    EXPECT_EQ('e', f.ReadUInt8(0));
    EXPECT_TRUE(f.Seek(-1, kTQSeekEnd));
    EXPECT_EQ('f', f.ReadUInt8(0));
    EXPECT_EQ(0, std::memcmp("abXYef", f.GetBuffer(), 6));
}

TEST(TQMemoryFile, ReadingSeeksStopAtTheEndAndCountFromTheReadPosition)
{
    const uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    TQMemoryFile f;
    ASSERT_TRUE(f.Attach(bytes, 0, 10));
    EXPECT_EQ(0, f.ReadUInt8(9));
    EXPECT_EQ(1, f.ReadUInt8(9));
    EXPECT_TRUE(f.Seek(3, kTQSeekCurrent)); // from the read position, 2
    EXPECT_EQ(5, f.Tell());
    EXPECT_EQ(5, f.ReadUInt8(0));
    EXPECT_TRUE(f.Seek(-100, kTQSeekCurrent)); // clamps to the start
    EXPECT_EQ(0, f.Tell());
    EXPECT_TRUE(f.Seek(50, kTQSeekEnd));
    EXPECT_EQ(10, f.Tell());
    uint8_t b;
    EXPECT_EQ(0, f.ReadBytes(&b, 1));
    EXPECT_EQ(10, f.GetSize());
}

TEST(TQMemoryFile, AttachWithOffsetReadsOnlyTheRest)
{
    const uint8_t bytes[4] = {10, 11, 12, 13};
    TQMemoryFile f;
    ASSERT_TRUE(f.Attach(bytes, 3, 4));
    EXPECT_EQ(3, f.Tell());
    EXPECT_EQ(1, f.GetBufferCount());
    uint8_t out[4] = {};
    EXPECT_EQ(1, f.ReadBytes(out, 4)); // never past the caller's memory
    EXPECT_EQ(13, out[0]);
    ASSERT_TRUE(f.Attach(bytes, 9, 4)); // offset beyond the size: at the end
    EXPECT_EQ(0, f.GetBufferCount());
    ASSERT_TRUE(f.Attach(nullptr, 0, 4));
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(0, f.ReadBytes(out, 1));
}

TEST(TQMemoryFile, BorrowedMemoryIsNeitherWrittenNorGrown)
{
    uint8_t bytes[4] = {1, 2, 3, 4};
    TQMemoryFile f;
    ASSERT_TRUE(f.Attach(bytes, 0, 4));
    EXPECT_FALSE(f.WriteUInt8(9));
    EXPECT_FALSE(f.Grow(100));
    EXPECT_FALSE(f.SetSize(100)); // a reading file refuses
    EXPECT_EQ(4, f.GetSize());
    EXPECT_TRUE(f.Close(false));
    EXPECT_EQ(1, bytes[0]); // still there: never freed
}

// A write that cannot grow the block stores only what fits: the file keeps
// the failure, later successful writes do not clear it.
TEST(TQMemoryFile, AWriteThatCannotGrowIsRemembered)
{
    struct NoGrowth : TQMemoryFile {
        bool Grow(int32_t) override { return false; }
    };
    NoGrowth f;
    ASSERT_TRUE(f.Create(8, true));
    EXPECT_FALSE(f.Write("0123456789", 0, 10));
    EXPECT_EQ(8, f.GetSize());
    EXPECT_TRUE(f.HasWriteFailed());
    ASSERT_TRUE(f.Seek(0, kTQSeekSet));
    EXPECT_TRUE(f.WriteUInt8(7));
    EXPECT_TRUE(f.HasWriteFailed());
    f.Close(true);
    EXPECT_FALSE(f.HasWriteFailed());
}

TEST(TQMemoryFile, OpenStringKeepsTheString)
{
    TQMemoryFile f;
    {
        TQString text("hello");
        ASSERT_TRUE(f.OpenString(text));
    } // the file holds its own reference
    EXPECT_EQ(5, f.GetSize());
    TQString back = f.ReadString(5);
    EXPECT_EQ(0, std::memcmp("hello", back.data, 5));

    TQMemoryFile empty;
    EXPECT_TRUE(empty.OpenString(TQString("")));
    EXPECT_FALSE(empty.IsOpen());
    TQMemoryFile* made = OpenMemoryFile(TQString("ab"));
    ASSERT_NE(nullptr, made);
    EXPECT_EQ('a', made->ReadUInt8(0));
    delete made;
}

TEST(TQMemoryFile, SetSizeShrinksAndAGapAfterwardsReadsZeros)
{
    TQMemoryFile f;
    ASSERT_TRUE(f.Create(64, false));
    ASSERT_TRUE(f.WriteBytes("0123456789", 10));
    ASSERT_TRUE(f.SetSize(4));
    EXPECT_EQ(4, f.GetSize());
    EXPECT_EQ(4, f.Tell()); // the position lay beyond: moved to the new end
    ASSERT_TRUE(f.Seek(9, kTQSeekSet));
    ASSERT_TRUE(f.WriteUInt8('x'));
    EXPECT_EQ(0, std::memcmp("0123\0\0\0\0\0x", f.GetBuffer(), 10));

    ASSERT_TRUE(f.Seek(2, kTQSeekSet));
    ASSERT_TRUE(f.SetSize(0));
    EXPECT_EQ(0, f.GetSize());
    ASSERT_TRUE(f.SetSize(8)); // longer: zeros, position kept
    EXPECT_EQ(0, f.Tell());
    EXPECT_EQ(0u, f.ReadUInt64(1));
}

TEST(TQMemoryFile, SaveToFileWritesTheContent)
{
    const std::string folder = tqtest::FreshFolder("memory_file_save");
#ifdef _WIN32
    const std::string path = folder + "\\out.bin";
#else
    const std::string path = folder + "/out.bin";
#endif
    TQMemoryFile f;
    ASSERT_TRUE(f.Create(8, false));
    ASSERT_TRUE(f.WriteBytes("0123456789abc", 13));
    EXPECT_TRUE(f.SaveToFile(path.c_str()));
    FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(nullptr, in);
    char buffer[32];
    EXPECT_EQ(13u, std::fread(buffer, 1, sizeof(buffer), in));
    std::fclose(in);
    EXPECT_EQ(0, std::memcmp("0123456789abc", buffer, 13));
    EXPECT_FALSE(f.SaveToFile((folder + "/missing/x.bin").c_str()));
}

} // namespace
