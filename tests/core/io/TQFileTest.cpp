// TQFile's shared reading and writing, run over memory files: typed values
// with their defaults, strings and lengths from outside input, text lines
// and line-end conversion, copying between streams, trailing backslashes.
#include "core/io/TQFile.h"
#include "core/io/TQMemoryFile.h"
#include "core/text/TQWideString.h"

#include <gtest/gtest.h>

#include "tests/support/ArrayAllocations.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// String blocks come from new char[]: the test program counts the largest
// array request (tests/support/ArrayAllocations.h).

namespace {

// A reading memory file over the given bytes (kept alive by the fixture).
class Reader {
public:
    // The members are initialised in declaration order, file before bytes_, so the attaching waits
    // for the constructor body, when bytes_ already holds the moved vector.
    explicit Reader(std::vector<uint8_t> bytes) : bytes_(std::move(bytes))
    {
        // An empty vector may give any pointer from data(), so zero bytes are attached as a null
        // pointer with size 0.
        file.Attach(bytes_.empty() ? nullptr : bytes_.data(), 0, static_cast<int32_t>(bytes_.size()));
    }
    TQMemoryFile file;

private:
    std::vector<uint8_t> bytes_;
};

// Takes the whole buffer from its start, whatever the current position is. The explicit length
// keeps zero bytes, which a plain char pointer would end at.
std::string Content(TQMemoryFile& file)
{
    return std::string(reinterpret_cast<const char*>(file.GetBuffer()), static_cast<size_t>(file.GetSize()));
}

TEST(TQFileTypedReads, LittleAndBigEndian)
{
    // Both passes use up exactly 16 bytes: 2 + 2 + 4 + 8 first, then 8 + 4 + 2 + 2 after the
    // rewind. Each byte differs from its neighbours, so a wrong byte order or offset changes the
    // value: 01 02 reads as 0x0201 little-endian, 03 04 as 0x0304 big-endian.
    Reader r({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08});
    TQFile& f = r.file;
    EXPECT_EQ(0x0201, f.ReadUInt16(0));
    EXPECT_EQ(0x0304, f.ReadUInt16BE(0));
    EXPECT_EQ(0x05060708, f.ReadInt32BE(0));
    EXPECT_EQ(0x0807060504030201ull, f.ReadUInt64(0));
    EXPECT_TRUE(f.GetReadStatus());
    f.Rewind();
    EXPECT_EQ(0x0102030405060708ll, f.ReadInt64BE(0));
    EXPECT_EQ(0x04030201u, f.ReadUInt32(0));
    EXPECT_EQ(0x0506, f.ReadInt16BE(0));
    EXPECT_EQ(static_cast<WCHAR>(0x0807), f.ReadWChar(0));
}

TEST(TQFileTypedReads, SignedValuesAndFloats)
{
    // The 27 bytes in order: FF is -1, FE FF is -2, then 1.0f as 00 00 80 3F and reversed, then
    // 1.0 as six zeros, F0, 3F and reversed.
    Reader r({0xFF, 0xFE, 0xFF, 0x00, 0x00, 0x80, 0x3F, 0x3F, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
              0x00, 0xF0, 0x3F, 0x3F, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    TQFile& f = r.file;
    EXPECT_EQ(-1, f.ReadInt8(0));
    EXPECT_EQ(-2, f.ReadInt16(0));
    EXPECT_EQ(1.0f, f.ReadFloat(0));
    EXPECT_EQ(1.0f, f.ReadFloatBE(0));
    EXPECT_EQ(1.0, f.ReadDouble(0));
    EXPECT_EQ(1.0, f.ReadDoubleBE(0));
    EXPECT_TRUE(f.GetReadStatus());
}

TEST(TQFileTypedReads, ShortStreamGivesTheDefaultsAtFullWidth)
{
    Reader r({0x11, 0x22, 0x33});
    TQFile& f = r.file;
    // The default has a different value in each of its eight bytes, so a default cut to 32 bits or
    // mixed with the three bytes present would show.
    EXPECT_EQ(0x7766554433221100ll, f.ReadInt64(0x7766554433221100ll));
    EXPECT_FALSE(f.GetReadStatus());
    // The failed read consumed what there was; a fresh stream for each width.
    struct Case {
        const char* name;
        bool (*check)(TQFile&);
    };
    // The defaults need their full type: 0xDEADBEEF has its top bit set, the 64-bit one uses the
    // upper half, and 1.0e300 does not fit a float. The lambdas capture nothing, so they convert
    // to the plain function pointer.
    const Case cases[] = {
        {"int32", [](TQFile& g) { return g.ReadInt32(-77) == -77; }},
        {"uint32 BE", [](TQFile& g) { return g.ReadUInt32BE(0xDEADBEEFu) == 0xDEADBEEFu; }},
        {"uint64 BE", [](TQFile& g) { return g.ReadUInt64BE(0xFFFFFFFFFFFFFFF0ull) == 0xFFFFFFFFFFFFFFF0ull; }},
        {"double", [](TQFile& g) { return g.ReadDouble(1.0e300) == 1.0e300; }},
        {"double BE", [](TQFile& g) { return g.ReadDoubleBE(-2.5) == -2.5; }},
        {"float", [](TQFile& g) { return g.ReadFloat(3.25f) == 3.25f; }},
        {"float BE", [](TQFile& g) { return g.ReadFloatBE(-0.5f) == -0.5f; }},
    };
    for (const Case& c : cases) {
        Reader s({0x01, 0x02, 0x03});
        EXPECT_TRUE(c.check(s.file)) << c.name;
        EXPECT_FALSE(s.file.GetReadStatus()) << c.name;
    }
}

TEST(TQFileTypedReads, StatusRecoversAfterASuccessfulRead)
{
    Reader r({0x05, 0x00});
    TQFile& f = r.file;
    EXPECT_EQ(5, f.ReadInt8(0));
    EXPECT_EQ(9, f.ReadInt16(9)); // one byte left
    EXPECT_FALSE(f.GetReadStatus());
    // The failed two-byte read used up the last byte, so the position must go back to 1 before
    // that byte can be read again.
    f.Seek(1, kTQSeekSet);
    // The stored byte is 0 and the default 7, so the result proves a real read; that success also
    // sets the status back to true.
    EXPECT_EQ(0, f.ReadUInt8(7));
    EXPECT_TRUE(f.GetReadStatus());
}

TEST(TQFileTypedReads, ReadBoolAcceptsOnlyZeroAndOne)
{
    Reader r({0x00, 0x01, 0x02});
    TQFile& f = r.file;
    // Each default is the opposite of the stored value, so neither of these two results can come
    // from the default.
    EXPECT_FALSE(f.ReadBool(true));
    EXPECT_TRUE(f.ReadBool(false));
    EXPECT_TRUE(f.GetReadStatus());
    EXPECT_TRUE(f.ReadBool(true)); // byte 2: the default
    EXPECT_FALSE(f.GetReadStatus());
    EXPECT_EQ(3, f.Tell()); // the byte was read all the same
}

TEST(TQFileTypedWrites, LittleEndianBytes)
{
    TQMemoryFile f;
    ASSERT_TRUE(f.Create(64, false));
    EXPECT_TRUE(f.WriteBool(true));
    EXPECT_TRUE(f.WriteInt16(-2));
    EXPECT_TRUE(f.WriteUInt32(0x11223344u));
    EXPECT_TRUE(f.WriteInt64(0x0102030405060708ll));
    EXPECT_TRUE(f.WriteFloat(1.0f));
    EXPECT_TRUE(f.WriteDouble(1.0));
    // The sizes add up to 1 + 2 + 4 + 8 + 4 + 8 = 27 bytes with no padding between values; -2 is
    // stored as FE FF and 0x11223344 as 44 33 22 11.
    const uint8_t expected[] = {0x01, 0xFE, 0xFF, 0x44, 0x33, 0x22, 0x11, 0x08, 0x07, 0x06, 0x05, 0x04,
                                0x03, 0x02, 0x01, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00,
                                0x00, 0xF0, 0x3F};
    ASSERT_EQ(static_cast<int64_t>(sizeof(expected)), f.GetSize());
    EXPECT_EQ(0, std::memcmp(expected, f.GetBuffer(), sizeof(expected)));
    // And back.
    f.Rewind();
    EXPECT_TRUE(f.ReadBool(false));
    EXPECT_EQ(-2, f.ReadInt16(0));
    EXPECT_EQ(0x11223344u, f.ReadUInt32(0));
    EXPECT_EQ(0x0102030405060708ll, f.ReadInt64(0));
    EXPECT_EQ(1.0f, f.ReadFloat(0));
    EXPECT_EQ(1.0, f.ReadDouble(0));
    EXPECT_TRUE(f.GetReadStatus());
}

TEST(TQFileTypedWrites, ReadingStreamRefusesWrites)
{
    Reader r({1, 2, 3});
    EXPECT_FALSE(r.file.WriteInt8(1));
    EXPECT_FALSE(r.file.WriteBytes("x", 1));
}

TEST(TQFileCString, StopsAtZeroOrAtTheMaximum)
{
    char buffer[8];
    // The fill byte shows which places a read left untouched, as checked at buffer[4] below.
    std::memset(buffer, 'z', sizeof(buffer));
    Reader six({'a', 'b', 'c', 'd', 'e', 'f'});
    // The maximum of 4 counts the terminator: three characters and a zero are stored. A result
    // equal to the maximum therefore means the text was cut, while a complete string gives a
    // smaller number.
    EXPECT_EQ(4, six.file.ReadCString(buffer, 0, 4)); // cut: 4 tells so, the text is 3 bytes
    EXPECT_STREQ("abc", buffer);
    EXPECT_EQ('z', buffer[4]);

    Reader terminated({'a', 'b', 0, 'c'});
    EXPECT_EQ(2, terminated.file.ReadCString(buffer, 1, 8));
    EXPECT_STREQ("ab", buffer + 1);
    // The terminating zero was consumed with the string, so the next read gets the byte behind it.
    EXPECT_EQ('c', terminated.file.ReadUInt8(0));

    Reader endOfData({'x'});
    // The end of the data ends a string as a zero byte does, and the terminator is still written.
    EXPECT_EQ(1, endOfData.file.ReadCString(buffer, 0, 8));
    EXPECT_STREQ("x", buffer);

    // A maximum below 1 stores nothing (no write before the buffer).
    Reader any({'q'});
    buffer[0] = 'k';
    EXPECT_EQ(0, any.file.ReadCString(buffer, 0, 0));
    EXPECT_EQ('k', buffer[0]);
}

// The length is independent of bytes.size(), so a test can claim more than it supplies. It is
// stored little-endian; the cast to unsigned turns -1 into FF FF FF FF before the shifts.
std::vector<uint8_t> LengthPrefixed(int32_t length, const std::string& bytes)
{
    std::vector<uint8_t> v;
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(static_cast<uint32_t>(length) >> (8 * i)));
    v.insert(v.end(), bytes.begin(), bytes.end());
    return v;
}

TEST(TQFileLengthString, RoundTrip)
{
    TQMemoryFile f;
    // The three strings take 9 + 4 + 6 = 19 bytes with their four-byte counts, more than the 16
    // given to Create, so the file has to grow.
    ASSERT_TRUE(f.Create(16, false));
    EXPECT_TRUE(f.WriteLengthString(TQString("hello")));
    EXPECT_TRUE(f.WriteLengthString(TQString()));
    // Offset 1 leaves out the 'x', and length -1 means up to the terminator, so "yz" is stored
    // with a count of 2.
    EXPECT_TRUE(f.WriteLengthCString("xyz", 1, -1));
    f.Rewind();
    TQString a = f.ReadLengthString();
    TQString b = f.ReadLengthString();
    TQString c = f.ReadLengthString();
    EXPECT_TRUE(f.GetReadStatus());
    EXPECT_EQ(std::string("hello"), std::string(a.data, static_cast<size_t>(a.length)));
    EXPECT_EQ(0, b.length);
    EXPECT_EQ(std::string("yz"), std::string(c.data, static_cast<size_t>(c.length)));
}

TEST(TQFileLengthString, DamagedLengthsFailWithoutAllocating)
{
    struct Case {
        const char* name;
        int32_t length;
        std::string bytes;
    };
    const Case cases[] = {
        {"negative", -1, "abc"},
        {"beyond the data", 10, "abc"},
        {"huge", 0x7FFFFFFF, "abc"},
        {"huge, no data", 0x7FFFFF00, ""},
    };
    for (const Case& c : cases) {
        Reader r(LengthPrefixed(c.length, c.bytes));
        // Reset just before the read, so that the largest request seen belongs to this read and
        // not to an earlier case.
        tqtest::largestArray = 0;
        TQString s = r.file.ReadLengthString();
        EXPECT_EQ(0, s.length) << c.name;
        EXPECT_FALSE(r.file.GetReadStatus()) << c.name;
        // No block near the claimed size was ever asked for.
        EXPECT_LE(tqtest::largestArray, 65536u + 64u) << c.name;
    }
    // The same for the wide form.
    Reader w(LengthPrefixed(0x7FFFFFFE, "ab"));
    // The wide case claims an even count, 0x7FFFFFFE, so it is the missing data that fails it and
    // not the odd-count rule tested next.
    tqtest::largestArray = 0;
    TQWideString ws = w.file.ReadLengthWString();
    EXPECT_LE(tqtest::largestArray, 65536u + 64u);
    EXPECT_EQ(0, ws.GetLength());
    EXPECT_FALSE(w.file.GetReadStatus());
    // An odd byte count cannot be UTF-16 text.
    Reader odd(LengthPrefixed(3, std::string("a\0b", 3)));
    // All three claimed bytes are present, so the odd count alone makes this read fail.
    TQWideString os = odd.file.ReadLengthWString();
    EXPECT_EQ(0, os.GetLength());
    EXPECT_FALSE(odd.file.GetReadStatus());
}

// A write that could not store all its bytes leaves a hole: the stream
// remembers it, and closing (or a safe save's commit) fails even when later
// writes and the final flush succeed.
TEST(TQFileTypedWrites, ALostWriteMakesTheCloseFail)
{
    // A write stream over an 8-byte block whose Flush can be told to fail a number of times. It
    // sets the base class's buffer fields itself, so the test controls exactly when a write needs
    // a flush.
    struct FlakySink : TQFile {
        int32_t failFlushes = 0;
        std::string written;
        uint8_t block[8];
        FlakySink()
        {
            flags_ = kTQFileWrite;
            bufferStart_ = bufferPointer_ = block;
            bufferSize_ = sizeof(block);
        }
        // ResetState runs here, while block and written still exist and virtual calls still reach
        // this class; neither holds in the base destructor.
        ~FlakySink() override { ResetState(); }
        // A failing flush leaves bufferPointer_ where it is, so the block stays full. A good one
        // moves the bytes to written and starts the block again.
        bool Flush() override
        {
            if (failFlushes > 0) {
                --failFlushes;
                return false;
            }
            written.append(reinterpret_cast<char*>(bufferStart_), static_cast<size_t>(bufferPointer_ - bufferStart_));
            bufferPointer_ = bufferStart_;
            return true;
        }
    };
    FlakySink sink;
    EXPECT_TRUE(sink.Write("01234567", 0, 8));
    sink.failFlushes = 1;
    EXPECT_FALSE(sink.Write("89", 0, 2));  // the buffer is full and cannot be emptied
    EXPECT_TRUE(sink.HasWriteFailed());
    // The single failure is used up, so this flush empties the block and the write succeeds, yet
    // the loss of "89" stays on record.
    EXPECT_TRUE(sink.Write("ab", 0, 2));
    // Without force, Close reports the earlier loss and leaves the stream open. Close(true) below
    // closes it all the same and clears the record.
    EXPECT_FALSE(sink.Close(false));
    EXPECT_TRUE(sink.IsOpen());
    EXPECT_TRUE(sink.Close(true));
    EXPECT_FALSE(sink.HasWriteFailed());
}

TEST(TQFileLengthString, LongStringThroughSeveralBlocks)
{
    // Longer than the first block, so the string grows with what arrives.
    std::string text(200000, 'x');
    // The pattern has period 26, which does not divide 65,536: a piece placed 64 KB off would be
    // 16 letters out of step and fail the comparison.
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
    Reader r(LengthPrefixed(static_cast<int32_t>(text.size()), text));
    TQString s = r.file.ReadLengthString();
    ASSERT_TRUE(r.file.GetReadStatus());
    ASSERT_EQ(static_cast<int32_t>(text.size()), s.length);
    EXPECT_EQ(text, std::string(s.data, static_cast<size_t>(s.length)));
}

TEST(TQFileLengthString, WideRoundTrip)
{
    TQMemoryFile f;
    ASSERT_TRUE(f.Create(16, false));
    TQWideString text(TQ_WTEXT("画像"));
    EXPECT_TRUE(f.WriteLengthWString(text));
    f.Rewind();
    EXPECT_EQ(4, f.ReadInt32(0)); // the count is in bytes
    f.Rewind();
    TQWideString back = f.ReadLengthWString();
    EXPECT_TRUE(f.GetReadStatus());
    ASSERT_EQ(2, back.GetLength());
    EXPECT_EQ(0, CompareWideChars(text.data, 2, back.data, 2));
}

TEST(TQFileReadString, SizedToWhatCameOrEmpty)
{
    Reader r({'a', 'b', 'c'});
    TQString two = r.file.ReadString(2);
    EXPECT_EQ(std::string("ab"), std::string(two.data, 2));
    // One byte is left and five are asked for: the result is an empty string, not the partial "c".
    TQString tooMany = r.file.ReadString(5);
    EXPECT_EQ(0, tooMany.length);
    EXPECT_FALSE(r.file.GetReadStatus());
}

TEST(TQFileLines, CrLfAndLfAndTheEnd)
{
    const std::string text = "ab\r\ncd";
    Reader r(std::vector<uint8_t>(text.begin(), text.end()));
    char line[16];
    // CR and LF are consumed but neither stored nor counted. The last line needs no line end, and
    // -1 marks the end of the data, since 0 is the result for an empty line.
    EXPECT_EQ(2, r.file.ReadLine(line, 0, 16));
    EXPECT_STREQ("ab", line);
    EXPECT_EQ(2, r.file.ReadLine(line, 0, 16));
    EXPECT_STREQ("cd", line);
    EXPECT_EQ(-1, r.file.ReadLine(line, 0, 16));
    EXPECT_STREQ("", line);
}

TEST(TQFileLines, LongLineContinuesAndZeroEndsALine)
{
    // The zero byte is added as a char because a literal would end there when converted to
    // std::string. A buffer of 4 holds three characters and the terminator, so "abcdef" comes in
    // two parts.
    const std::string text = std::string("abcdef\n") + '\0' + "x\n\n";
    Reader r(std::vector<uint8_t>(text.begin(), text.end()));
    char line[4];
    EXPECT_EQ(3, r.file.ReadLine(line, 0, 4));
    EXPECT_STREQ("abc", line);
    EXPECT_EQ(3, r.file.ReadLine(line, 0, 4));
    EXPECT_STREQ("def", line);
    EXPECT_EQ(0, r.file.ReadLine(line, 0, 4)); // the LF left over
    EXPECT_EQ(0, r.file.ReadLine(line, 0, 4)); // the zero byte
    EXPECT_EQ(1, r.file.ReadLine(line, 0, 4));
    EXPECT_STREQ("x", line);
    EXPECT_EQ(0, r.file.ReadLine(line, 0, 4)); // empty line
    EXPECT_EQ(-1, r.file.ReadLine(line, 0, 4));
}

TEST(TQFileLines, WideLines)
{
    const uint8_t bytes[] = {'a', 0, '\r', 0, '\n', 0, 0x42, 0x30};
    Reader r(std::vector<uint8_t>(bytes, bytes + sizeof(bytes)));
    WCHAR line[8];
    // Offsets, maximum and result count WCHARs, not bytes. The bytes 42 30 of the second line form
    // the one unit 0x3042.
    EXPECT_EQ(1, r.file.ReadLineW(line, 0, 8));
    EXPECT_EQ('a', line[0]);
    EXPECT_EQ(0, line[1]);
    EXPECT_EQ(1, r.file.ReadLineW(line, 0, 8));
    EXPECT_EQ(0x3042, line[0]);
    EXPECT_EQ(-1, r.file.ReadLineW(line, 0, 8));
}

TEST(TQFileText, LineFeedsBecomeCrLf)
{
    struct Case {
        const char* text;
        std::string expected;
    };
    // The literals are split after \x0A because a following 'c' is a hex digit and would become
    // part of the escape.
    const Case cases[] = {
        {"a\nb", "a\r\nb"},
        {"a\r\nb", "a\r\r\nb"},       // CR LF already there: CR CR LF
        {"\x81\x0A" "c", "\x81\x0A" "c"}, // second byte 0x0A is not a line feed
        {"\n\n", "\r\n\r\n"},
        {"x\x82", "x\x82"},           // a lead byte at the end is written alone
        {"", ""},
    };
    for (const Case& c : cases) {
        TQMemoryFile f;
        ASSERT_TRUE(f.Create(8, false));
        EXPECT_TRUE(f.WriteText(c.text, 0));
        EXPECT_EQ(c.expected, Content(f)) << c.text;
    }
}

TEST(TQFileText, WideLineFeeds)
{
    TQMemoryFile f;
    ASSERT_TRUE(f.Create(8, false));
    EXPECT_TRUE(f.WriteWText(TQ_WTEXT("a\nb"), 0));
    // The three characters become four 16-bit units, CR added before LF, thus 8 bytes. An empty
    // text then succeeds and leaves the size at 8.
    const uint8_t expected[] = {'a', 0, '\r', 0, '\n', 0, 'b', 0};
    ASSERT_EQ(8, f.GetSize());
    EXPECT_EQ(0, std::memcmp(expected, f.GetBuffer(), 8));
    EXPECT_TRUE(f.WriteWText(TQ_WTEXT(""), 0));
    EXPECT_EQ(8, f.GetSize());
}

TEST(TQFileText, ZeroTerminatedForms)
{
    TQMemoryFile f;
    ASSERT_TRUE(f.Create(8, false));
    EXPECT_TRUE(f.WriteCString("abc", 1));
    EXPECT_TRUE(f.WriteCStringZ("d", 0));
    EXPECT_TRUE(f.WriteStringZ(TQString("e")));
    EXPECT_TRUE(f.WriteWCStringZ(TQ_WTEXT("fg"), 1));
    // The explicit length of 10 is needed for the zeros inside: "bc" has no terminator, "d" and
    // "e" have one zero byte each, and the wide "g" takes two bytes plus a two-byte zero.
    EXPECT_EQ(std::string("bcd\0e\0g\0\0\0", 10), Content(f));
    EXPECT_FALSE(f.WriteLengthCString(nullptr, 0, -1));
}

TEST(TQFileCopy, ReadToSinkInBlocksAndWriteFile)
{
    std::vector<uint8_t> bytes(3000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    Reader r(bytes);
    TQMemoryFile sink;
    ASSERT_TRUE(sink.Create(512, false));
    // The result is the number of bytes copied: 2500 as asked, then the 500 that remain although
    // 9999 are requested.
    EXPECT_EQ(2500, r.file.ReadToSink(&sink, 2500));
    EXPECT_EQ(500, r.file.ReadToSink(&sink, 9999)); // stops at the end
    ASSERT_EQ(3000, sink.GetSize());
    EXPECT_EQ(0, std::memcmp(bytes.data(), sink.GetBuffer(), 3000));

    Reader again(bytes);
    again.file.Seek(1000, kTQSeekSet);
    TQMemoryFile copy;
    ASSERT_TRUE(copy.Create(512, false));
    // WriteFile copies from the source's current position, so 3000 - 1000 = 2000 bytes arrive.
    EXPECT_TRUE(copy.WriteFile(&again.file));
    ASSERT_EQ(2000, copy.GetSize());
    EXPECT_EQ(0, std::memcmp(bytes.data() + 1000, copy.GetBuffer(), 2000));
    // The copied bytes were consumed.
    EXPECT_EQ(0, again.file.GetBufferCount());

    Reader toRefuse(bytes);
    Reader readOnly({1});
    // A sink that refuses the write gives -1, which tells it from a copy of 0 bytes at the end of
    // the source.
    EXPECT_EQ(-1, toRefuse.file.ReadToSink(&readOnly.file, 10));
}

TEST(TQFileCopy, SkipAndNullBuffer)
{
    Reader r({1, 2, 3, 4});
    EXPECT_TRUE(r.file.Skip(3));
    EXPECT_EQ(4, r.file.ReadUInt8(0));
    EXPECT_FALSE(r.file.Skip(1));
}

TEST(TrailingBackslash, ShiftJisAware)
{
    // 0x95 0x5C is one double-byte character: its 0x5C is not a backslash.
    const TQString kanji("C:\\\x95\x5C");
    // A test of the last byte alone would take 0x5C for a backslash and add nothing; the string
    // has to be walked from its start to see that 0x95 claims it.
    TQString added = AddTrailingBackslash(kanji);
    EXPECT_EQ(std::string("C:\\\x95\x5C\\"), std::string(added.data, static_cast<size_t>(added.length)));
    TQString kept = AddTrailingBackslash(TQString("C:\\a\\"));
    EXPECT_EQ(5, kept.length);

    TQString removed = RemoveTrailingBackslash(TQString("C:\\a\\"));
    EXPECT_EQ(std::string("C:\\a"), std::string(removed.data, static_cast<size_t>(removed.length)));
    // A lone backslash is kept, so the result does not become empty.
    EXPECT_EQ(1, RemoveTrailingBackslash(TQString("\\")).length);
    EXPECT_EQ(5, RemoveTrailingBackslash(kanji).length); // ends in a character, not a '\\'

    // Six places are just enough: four characters, the added backslash and the terminator. The
    // second call returns true with no room left, because nothing has to be added.
    char buffer[6] = "C:\\x";
    EXPECT_TRUE(AddTrailingBackslashInPlace(buffer, 6));
    EXPECT_STREQ("C:\\x\\", buffer);
    EXPECT_TRUE(AddTrailingBackslashInPlace(buffer, 6)); // already ends in one
    char full[5] = "abcd";
    EXPECT_FALSE(AddTrailingBackslashInPlace(full, 5)); // no room
    char empty[4] = "";
    // An empty string is refused even with room for a backslash.
    EXPECT_FALSE(AddTrailingBackslashInPlace(empty, 4));
    char kanjiEnd[8] = "a\x95\x5C";
    EXPECT_TRUE(AddTrailingBackslashInPlace(kanjiEnd, 8));
    EXPECT_STREQ("a\x95\x5C\\", kanjiEnd);
}

} // namespace
