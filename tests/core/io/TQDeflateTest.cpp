// The container writer: headers byte for byte (id, flags, size, CRC words)
// against zlib as the reference, enciphered bodies, many small writes, the
// memory-file helpers, every failure message of Open and Close through a
// file that refuses writes, seeks or flushes, and large containers written
// in pieces on several threads.
#include "core/io/TQDeflate.h"

#include "core/io/TQCipher.h"
#include "core/io/TQInflate.h"
#include "core/io/TQMemoryFile.h"
#include "tests/core/io/ContainerTestSupport.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

using tqtest::Bytes;
using tqtest::LogRecorder;

namespace {

// Expected after the final block of a container's deflate stream. Raw inflate stops at the end of
// the final block, so ZlibInflate gives the same result whether a test passes these five bytes or
// cuts them off.
const Bytes kTrailer = {0x00, 0x00, 0x00, 0xFF, 0xFF};

// A memory file that fails on demand: writes after a number of successful
// ones, seeks, or flushes.
class FailingFile : public TQMemoryFile {
public:
    bool Write(const void* buffer, int32_t position, int32_t count) override
    {
        // The count goes up before the check, so a refused write counts too and later ones are
        // refused as well. With allowedWrites 2, writes 1 and 2 reach the memory file and the
        // third is the first to fail.
        ++writes;
        if (allowedWrites >= 0 && writes > allowedWrites) return false;
        return TQMemoryFile::Write(buffer, position, count);
    }
    bool Seek(int64_t offset, int32_t origin) override
    {
        if (failSeek) return false;
        return TQMemoryFile::Seek(offset, origin);
    }
    bool Flush() override
    {
        // Counted even when the flush is made to fail, so a test can tell that Close reached the
        // flush after an earlier error.
        ++flushes;
        return !failFlush;
    }

    int writes = 0;
    // Negative means no limit; 0 refuses the very first write, which is the container header.
    int allowedWrites = -1;
    int flushes = 0;
    bool failSeek = false;
    bool failFlush = false;
};

// Copies GetSize bytes, the written content, and not GetBufferSize, the larger capacity. The copy
// stays valid after the file is deleted.
Bytes Contents(TQMemoryFile& file)
{
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.GetSize());
}

// A container written in pieces of the given sizes (cycled).
Bytes Write(const Bytes& data, const char* password, const std::vector<size_t>& pieces = {})
{
    TQMemoryFile file;
    // The first argument is the step in which the file's buffer grows, in bytes.
    EXPECT_TRUE(file.Create(8192, false));
    TQDeflate writer;
    EXPECT_TRUE(writer.Open(&file, password));
    size_t done = 0;
    size_t index = 0;
    // Empty data skips the loop, so such a container comes from Open and Close alone, without a
    // single Write call. The sizes in pieces must not all be zero, or done would stand still.
    while (done < data.size()) {
        size_t n = pieces.empty() ? data.size() : pieces[index++ % pieces.size()];
        // The last piece is cut to what is left. With 200000 bytes and the sizes {1, 2, 3, 100, 7,
        // 4096, 1}, 47 rounds of 4210 bytes leave 2130; five small pieces take 113 and the 4096
        // shrinks to 2017.
        if (n > data.size() - done) n = data.size() - done;
        EXPECT_TRUE(writer.Write(data.data(), int32_t(done), int32_t(n), false));
        done += n;
    }
    EXPECT_EQ(writer.GetTotal(), uint32_t(data.size()));
    EXPECT_TRUE(writer.Close());
    // Close goes back to patch the header, so the position it leaves is part of what is checked: a
    // reader can start at once.
    EXPECT_EQ(file.Tell(), 0);
    return Contents(file);
}

// Checks the 16-byte header of a container without a password: id and flags, data size at 4, CRC
// of the body at 8, CRC of the uncompressed data at 12. The body CRC runs from byte 16 to the end
// and so covers the trailer too.
void ExpectPlainHeader(const Bytes& c, const Bytes& data)
{
    ASSERT_GE(c.size(), 16u);
    EXPECT_EQ(c[0], 0x41);
    EXPECT_EQ(c[1], 0xFA);
    EXPECT_EQ(c[2], 0x00);
    EXPECT_EQ(c[3], 0x00);
    EXPECT_EQ(tqtest::Word32At(c, 4), uint32_t(data.size()));
    EXPECT_EQ(tqtest::Word32At(c, 8), tqtest::ZlibCrc(c, 16));
    EXPECT_EQ(tqtest::Word32At(c, 12), tqtest::ZlibCrc(data));
}

TEST(Deflate, EmptyInputGivesHeaderEmptyFinalBlockAndTrailer)
{
    const Bytes c = Write(Bytes(), nullptr);
    ExpectPlainHeader(c, Bytes());
    EXPECT_EQ(tqtest::Word32At(c, 12), 0u);  // complement of the initial register
    Bytes body = tqtest::ZlibDeflate(Bytes(), 6);
    body.insert(body.end(), kTrailer.begin(), kTrailer.end());
    EXPECT_TRUE(Bytes(c.begin() + 16, c.end()) == body);
    Bytes out;
    // The trailer stays on here. ZlibInflate gives zlib one byte more than expected, so even for 0
    // bytes there is an output buffer, and any surplus byte would show in the size.
    EXPECT_TRUE(tqtest::ZlibInflate(Bytes(c.begin() + 16, c.end()), 0, &out));
    EXPECT_TRUE(out.empty());
}

// Compares byte for byte, not just by decoding. This works because these sizes stay below the
// default piece of 1 MiB, where the writer makes one single stream; larger data is cut into pieces
// and gives other bytes.
TEST(Deflate, BodyIsZlibsRawDeflateAtLevelSixFollowedByTheTrailer)
{
    const size_t sizes[] = {1, 1000, 300000};
    uint32_t seed = 1;
    for (size_t size : sizes) {
        for (int kind = 0; kind < 4; ++kind) {
            const Bytes data = tqtest::MakeData(size, kind, seed++);
            const Bytes c = Write(data, nullptr);
            ExpectPlainHeader(c, data);
            Bytes body = tqtest::ZlibDeflate(data, 6);
            body.insert(body.end(), kTrailer.begin(), kTrailer.end());
            EXPECT_TRUE(Bytes(c.begin() + 16, c.end()) == body) << size << " " << kind;
        }
    }
}

TEST(Deflate, ManySmallWritesCarryTheirTotalAndDecodeToTheData)
{
    const Bytes data = tqtest::MakeData(200000, 2, 50);
    const Bytes c = Write(data, nullptr, {1, 2, 3, 100, 7, 4096, 1});
    ExpectPlainHeader(c, data);
    Bytes out;
    // The five trailer bytes are cut off before inflating, which shows that the stream is already
    // complete without them.
    ASSERT_TRUE(tqtest::ZlibInflate(Bytes(c.begin() + 16, c.end() - 5), data.size(), &out));
    EXPECT_TRUE(out == data);
    EXPECT_TRUE(Bytes(c.end() - 5, c.end()) == kTrailer);
}

TEST(Deflate, EncipheredBodyIsBlowfishOverThePaddedStreamWithAKeyCheck)
{
    const size_t sizes[] = {0, 10, 2000, 100000};
    uint32_t seed = 60;
    for (size_t size : sizes) {
        // The largest size uses random bytes, which do not shrink, so its body passes 4096 bytes
        // and reaches the limit of the key check below. The smaller sizes stay under that limit.
        const Bytes data = tqtest::MakeData(size, size > 2000 ? 0 : 2, seed++);
        const Bytes c = Write(data, "secret");
        ASSERT_GE(c.size(), 20u);
        EXPECT_EQ(c[0], 0x41);
        EXPECT_EQ(c[1], 0xFA);
        EXPECT_EQ(c[2], 0x01);
        EXPECT_EQ(c[3], 0x00);
        EXPECT_EQ(tqtest::Word32At(c, 4), uint32_t(size));
        // With a password the header has a fifth word and the body starts at 20. The CRC at 8 is
        // taken over the enciphered bytes, so a reader can check the body before it has the key;
        // the CRC at 12 is that of the original data.
        EXPECT_EQ(tqtest::Word32At(c, 8), tqtest::ZlibCrc(c, 20));
        EXPECT_EQ(tqtest::Word32At(c, 12), tqtest::ZlibCrc(data));
        Bytes body(c.begin() + 20, c.end());
        EXPECT_EQ(body.size() % 8, 0u) << size;

        // Little-endian halves and the 56-byte key limit must match the writer's cipher, or the
        // deciphered stream would be different bytes.
        TQBlowfish cipher(false, true);
        cipher.SetKey("secret");
        cipher.Decrypt(body.data(), 0, int32_t(body.size()));
        Bytes expected = tqtest::ZlibDeflate(data, 6);
        expected.insert(expected.end(), kTrailer.begin(), kTrailer.end());
        ASSERT_GE(body.size(), expected.size());
        // Padding fills up the last 8-byte block and no more: a stream of 21 bytes gets 3 zero
        // bytes, one of 24 gets none.
        EXPECT_LT(body.size() - expected.size(), 8u);
        EXPECT_TRUE(Bytes(body.begin(), body.begin() + expected.size()) == expected) << size;
        for (size_t i = expected.size(); i < body.size(); ++i) EXPECT_EQ(body[i], 0) << size;
        // The key check is the CRC of the deciphered body, padding included, but of its first 4096
        // bytes at most. A wrong password can thus be noticed without deciphering a large body.
        const size_t checked = body.size() < 4096 ? body.size() : 4096;
        EXPECT_EQ(tqtest::Word32At(c, 16), tqtest::ZlibCrc(body, 0, checked)) << size;
    }
}

TEST(Deflate, OpenMemoryFileLeavesTheContainerAtPositionZero)
{
    const Bytes data = tqtest::MakeData(20000, 1, 70);
    TQDeflate writer;
    // The file outlives Close and belongs to the caller, who deletes it at the end of the test.
    TQMemoryFile* file = writer.OpenMemoryFile();
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(writer.Write(data.data(), 0, int32_t(data.size()), false));
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(file->Tell(), 0);
    const Bytes c = Contents(*file);
    ExpectPlainHeader(c, data);
    Bytes read(c.size());
    EXPECT_EQ(file->Read(read.data(), 0, int32_t(read.size())), int32_t(c.size()));
    EXPECT_TRUE(read == c);
    delete file;
}

TEST(Deflate, OwnMemoryFileGrowsByHalfItsCapacityAtATime)
{
    // 4 MB that deflate cannot shrink, written in 8 KB pieces. Grown in
    // single 8 KB steps the file is reallocated for every 8 KB of output
    // (its capacity changes over 250 times between these writes); grown by
    // half its capacity, some 16 times.
    const Bytes data = tqtest::MakeData(4 << 20, 0, 11);
    TQDeflate writer;
    TQMemoryFile* file = writer.OpenMemoryFile();
    ASSERT_NE(file, nullptr);
    int32_t changes = 0;
    int32_t capacity = file->GetBufferSize();
    // 512 writes of 8192 bytes. Capacity is compared between writes, so several reallocations
    // within one write count once.
    for (size_t done = 0; done < data.size(); done += 8192) {
        ASSERT_TRUE(writer.Write(data.data(), int32_t(done), 8192, false));
        if (file->GetBufferSize() != capacity) ++changes;
        capacity = file->GetBufferSize();
        EXPECT_EQ(capacity % 8192, 0);  // still whole grow steps
    }
    ASSERT_TRUE(writer.Close());
    // Growing by half from 8 KB to 4 MB takes about 16 steps, since 1.5 to the 16th is about 657
    // and 512 are needed. The limit of 24 leaves room for rounding, yet is far below growth in
    // single steps.
    EXPECT_LE(changes, 24);
    // Guards the other side: growing faster must not leave the buffer more than about twice as
    // large as its content.
    EXPECT_LE(file->GetBufferSize(), file->GetSize() * 2 + 8192);
    const Bytes c = Contents(*file);
    ExpectPlainHeader(c, data);
    Bytes out;
    ASSERT_TRUE(tqtest::ZlibInflate(Bytes(c.begin() + 16, c.end()), data.size(), &out));
    EXPECT_TRUE(out == data);
    delete file;

    // A caller's own memory file keeps its own growth rule.
    TQMemoryFile own;
    ASSERT_TRUE(own.Create(8192, false));
    TQDeflate second;
    ASSERT_TRUE(second.Open(&own, nullptr));
    ASSERT_TRUE(second.Write(data.data(), 0, 1 << 20, false));
    ASSERT_TRUE(second.Close());
    // The size rounded up to whole steps of 8192: a size of 8193 gives 16384. A larger capacity
    // would mean that the writer had applied its own growth rule to the caller's file.
    EXPECT_EQ(own.GetBufferSize(), (own.GetSize() + 8191) / 8192 * 8192);
}

TEST(Deflate, BusyIdleAndFinishedWritersRefuseWhatTheyCannotDo)
{
    TQMemoryFile a, b;
    ASSERT_TRUE(a.Create(8192, false));
    ASSERT_TRUE(b.Create(8192, false));
    TQDeflate writer;
    // Without an open container, both Write and Close report failure.
    EXPECT_FALSE(writer.Write("x", 0, 1, false));
    EXPECT_FALSE(writer.Close());
    ASSERT_TRUE(writer.Open(&a, nullptr));
    {
        LogRecorder log;
        EXPECT_FALSE(writer.Open(&b, nullptr));
        char expected[80];
        // The message names the refused file b, not the one in use. The cast keeps the low 32 bits
        // of the pointer, which is what the eight hex digits show in a 64-bit build.
        snprintf(expected, sizeof expected, "[TQDeflate]他のファイルを操作中 - 0x%08x\n",
                 static_cast<unsigned>(reinterpret_cast<uintptr_t>(&b)));
        EXPECT_EQ(log.All(), expected);
    }
    // The first container goes on unharmed.
    EXPECT_TRUE(writer.Write("abc", 0, 3, true));
    // The true in the write before this one ended the stream, so further data is refused, while
    // Close still has to complete the header.
    EXPECT_FALSE(writer.Write("d", 0, 1, false));  // after the final block
    EXPECT_TRUE(writer.Close());
    const Bytes c = Contents(a);
    ExpectPlainHeader(c, Bytes{'a', 'b', 'c'});
    // The refused Open wrote nothing to b, not even a header.
    EXPECT_EQ(b.GetSize(), 0);
    // Open again on the other file.
    ASSERT_TRUE(writer.Open(&b, nullptr));
    // The second argument is an offset into the buffer: from 1, two bytes, gives "yz".
    EXPECT_TRUE(writer.Write("xyz", 1, 2, false));
    EXPECT_TRUE(writer.Close());
    ExpectPlainHeader(Contents(b), Bytes{'y', 'z'});
}

TEST(Deflate, DestructorFinishesAnOpenContainer)
{
    // Declared outside the inner block because the writer's destructor still writes to the file.
    TQMemoryFile file;
    ASSERT_TRUE(file.Create(8192, false));
    {
        TQDeflate writer;
        ASSERT_TRUE(writer.Open(&file, nullptr));
        EXPECT_TRUE(writer.Write("hello", 0, 5, false));
    }
    ExpectPlainHeader(Contents(file), Bytes{'h', 'e', 'l', 'l', 'o'});
}

// Writes that one container of the given data and password needs.
int CountWrites(const Bytes& data, const char* password)
{
    // A trial run without failures. The same data and password give the same number of writes, so
    // a test can aim at a write counted from the end.
    FailingFile file;
    EXPECT_TRUE(file.Create(8192, false));
    TQDeflate writer;
    EXPECT_TRUE(writer.Open(&file, password));
    EXPECT_TRUE(writer.Write(data.data(), 0, int32_t(data.size()), false));
    EXPECT_TRUE(writer.Close());
    return file.writes;
}

struct FailureCase {
    const char* name;
    const char* password;
    // 1 is the last write, 0 means that no write fails.
    int writesFromEnd;  // the write that fails, counted back from the last
    bool failSeek;
    bool failFlush;
    const char* message;
};

TEST(Deflate, FailuresOfCloseAreReportedWithTheirMessage)
{
    // 37 bytes of text: its deflate stream and trailer do not fill whole
    // cipher blocks, so Close pads.
    const Bytes data = tqtest::MakeData(37, 1, 80);
    // If the stream and trailer happened to fill whole blocks, there would be no padding write,
    // and the case that counts three writes back would hit another one.
    ASSERT_NE((tqtest::ZlibDeflate(data, 6).size() + 5) % 8, 0u);
    // The cases follow the order of the last writes in Close: padding when enciphered, then the
    // size word, then the CRC words. A failed seek to the size field is reported with the same
    // message as a failed write there.
    const FailureCase cases[] = {
        {"CRC words", nullptr, 1, false, false, "[TQDeflate]CRC書き込みエラー\n"},
        {"size word", nullptr, 2, false, false, "[TQDeflate]サイズ書き込みエラー\n"},
        {"seek to the size", nullptr, 0, true, false, "[TQDeflate]サイズ書き込みエラー\n"},
        {"CRC words, enciphered", "k", 1, false, false, "[TQDeflate]CRC書き込みエラー\n"},
        {"padding block", "k", 3, false, false, "[TQDeflate]パディング書き込みエラー\n"},
        {"final flush", nullptr, 0, false, true, "[TQDeflate]ファイル書き込みエラー\n"},
    };
    for (const FailureCase& c : cases) {
        const int total = CountWrites(data, c.password);
        FailingFile file;
        ASSERT_TRUE(file.Create(8192, false));
        // With a total of 5 and writesFromEnd 2, three writes pass and the fourth fails. Open and
        // Write must get by with the allowed writes, so that the failure falls into Close.
        file.allowedWrites = c.writesFromEnd > 0 ? total - c.writesFromEnd : -1;
        file.failSeek = c.failSeek;
        file.failFlush = c.failFlush;
        TQDeflate writer;
        ASSERT_TRUE(writer.Open(&file, c.password)) << c.name;
        EXPECT_TRUE(writer.Write(data.data(), 0, int32_t(data.size()), false)) << c.name;
        // Created after Open and Write, so it holds the lines of Close alone. Comparing the whole
        // log also shows that one error gives one message, though later writes would fail too.
        LogRecorder log;
        EXPECT_FALSE(writer.Close()) << c.name;
        EXPECT_FALSE(writer.IsWriting()) << c.name;
        EXPECT_EQ(log.All(), c.message) << c.name;
        // Close flushes the file once even when an earlier step has failed.
        EXPECT_EQ(file.flushes, 1) << c.name;
        if (c.failFlush) {
            EXPECT_FALSE(file.IsOpen()) << c.name;  // force-closed
        }
    }
}

TEST(Deflate, FailedHeaderOrBodyWritesFail)
{
    {
        FailingFile file;
        ASSERT_TRUE(file.Create(8192, false));
        file.allowedWrites = 0;
        LogRecorder log;
        TQDeflate writer;
        EXPECT_FALSE(writer.Open(&file, nullptr));
        // After a failed Open the writer is idle again and does not hold on to the file.
        EXPECT_FALSE(writer.IsWriting());
        char expected[80];
        snprintf(expected, sizeof expected, "[TQDeflate]ファイル書き込みエラー - 0x%08x\n",
                 static_cast<unsigned>(reinterpret_cast<uintptr_t>(&file)));
        EXPECT_EQ(log.All(), expected);
    }
    {
        // Random data: the compressor's output overflows its buffer during
        // Write, and the file refuses it.
        const Bytes data = tqtest::MakeData(100000, 0, 81);
        FailingFile file;
        ASSERT_TRUE(file.Create(8192, false));
        file.allowedWrites = 2;
        TQDeflate writer;
        ASSERT_TRUE(writer.Open(&file, nullptr));
        EXPECT_FALSE(writer.Write(data.data(), 0, int32_t(data.size()), false));
        // The failure sticks: a small write that might fit the buffer is refused too, and so is
        // Close.
        EXPECT_FALSE(writer.Write(data.data(), 0, 10, false));
        EXPECT_FALSE(writer.Close());
        // The size and CRC words were never patched in.
        const Bytes c = Contents(file);
        // Open leaves the size as 0 and a successful Close fills it in, so a container that was
        // broken off can be told by this word.
        EXPECT_EQ(tqtest::Word32At(c, 4), 0u);
    }
}

// Pieces of 32 KB (the smallest) while a test runs, so that a few hundred
// KB make many pieces; the threads as given.
class PieceSettings {
public:
    // The setters are global and not tied to a writer, so they are called before the test opens
    // one, and the destructor puts them back for the tests that follow.
    explicit PieceSettings(int32_t threads, uint32_t pieceBytes = 32768)
    {
        SetDeflateThreads(threads);
        SetDeflatePieceBytes(pieceBytes);
    }
    ~PieceSettings()
    {
        // 0 selects the default for each setting.
        SetDeflateThreads(0);
        SetDeflatePieceBytes(0);
    }
};

// The container's data as the program's own reader gives it back (CRC
// checked), or nothing.
Bytes ReadBack(const Bytes& c)
{
    // Failure gives empty Bytes, the same as an empty container would, so this helper is used with
    // data that is not empty. The block comes from the global heap and is freed here after
    // copying.
    int32_t size = -1;
    void* block = InflateMemory(c.data(), int32_t(c.size()), &size);
    if (block == nullptr) return Bytes();
    Bytes data(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
    GlobalFree(block);
    return data;
}

TEST(DeflatePieces, ALargeContainerIsOneStreamThatZlibAndTheReaderRead)
{
    PieceSettings settings(4);
    for (int kind = 0; kind < 4; ++kind) {
        // 12.5 pieces.
        const Bytes data = tqtest::MakeData(12 * 32768 + 16384, kind, 200 + kind);
        // The write sizes do not line up with the pieces: the second write runs from 5000 to 75000
        // and crosses the borders at 32768 and 65536.
        const Bytes c = Write(data, nullptr, {5000, 70000, 1, 32768});
        ExpectPlainHeader(c, data);
        Bytes out;
        ASSERT_TRUE(tqtest::ZlibInflate(Bytes(c.begin() + 16, c.end() - 5), data.size(), &out)) << kind;
        EXPECT_TRUE(out == data) << kind;
        EXPECT_TRUE(Bytes(c.end() - 5, c.end()) == kTrailer);
        EXPECT_TRUE(ReadBack(c) == data) << kind;
        // Each piece ends on a sync flush (an empty stored block): more than
        // one stream, not the single one zlib makes of the whole.
        Bytes single = tqtest::ZlibDeflate(data, 6);
        EXPECT_FALSE(Bytes(c.begin() + 16, c.end() - 5) == single) << kind;
    }
}

TEST(DeflatePieces, TheBytesDependOnTheDataAloneNotOnThreadsOrWrites)
{
    const Bytes data = tqtest::MakeData(20 * 32768 + 999, 2, 300);
    Bytes reference;
    for (int32_t threads : {1, 2, 8}) {
        PieceSettings settings(threads);
        // One write of everything; writes that end exactly on piece borders (1 + 32767 is one
        // piece, 65536 is two); and eight writes to a piece. With three thread counts that makes
        // nine containers, compared with the first.
        for (const std::vector<size_t>& writes :
             {std::vector<size_t>{}, std::vector<size_t>{1, 32767, 65536}, std::vector<size_t>{4096}}) {
            const Bytes c = Write(data, nullptr, writes);
            if (reference.empty()) reference = c;
            EXPECT_TRUE(c == reference) << threads << " threads, " << writes.size() << " write sizes";
        }
    }
    EXPECT_TRUE(ReadBack(reference) == data);
}

TEST(DeflatePieces, UpToOnePieceIsZlibsSingleStream)
{
    PieceSettings settings(4);
    const Bytes data = tqtest::MakeData(32768 + 1, 2, 310);
    // Exactly one piece: one stream; one byte more: two pieces.
    const Bytes one(data.begin(), data.end() - 1);
    Bytes body = tqtest::ZlibDeflate(one, 6);
    body.insert(body.end(), kTrailer.begin(), kTrailer.end());
    // The piece is full after 33 writes and nothing follows. It must still come out as one final
    // stream, so a full piece may not be ended with a sync flush before it is known that more data
    // comes.
    const Bytes c1 = Write(one, nullptr, {1000});
    EXPECT_TRUE(Bytes(c1.begin() + 16, c1.end()) == body);
    const Bytes c2 = Write(data, nullptr);
    EXPECT_TRUE(ReadBack(c2) == data);
    EXPECT_FALSE(Bytes(c2.begin() + 16, c2.end() - 5) == tqtest::ZlibDeflate(data, 6));
}

TEST(DeflatePieces, PiecesOfTheDefaultSizeCostAtMostAPercentMore)
{
    // 6 MB of a painted layer's kind of bytes (long runs and noisy copies)
    // in pieces of 1 MiB against zlib's single stream of the same bytes.
    PieceSettings settings(4, 0);
    Bytes data = tqtest::MakeData(6 << 20, 2, 320);
    const Bytes runs = tqtest::MakeData(1 << 20, 1, 321);
    // The repeating text replaces the third MiB, which is exactly one piece of the default size.
    std::copy(runs.begin(), runs.end(), data.begin() + (2 << 20));
    const Bytes c = Write(data, nullptr, {65536});
    EXPECT_TRUE(ReadBack(c) == data);
    const size_t single = tqtest::ZlibDeflate(data, 6).size();
    // Without the 16-byte header and the trailer, to compare stream with stream.
    const size_t pieces = c.size() - 16 - 5;
    EXPECT_LE(pieces, single + single / 100) << pieces << " against " << single;
}

TEST(DeflatePieces, AnEncipheredLargeContainerDecodes)
{
    PieceSettings settings(3);
    // The tenth and last piece holds just 5 bytes.
    const Bytes data = tqtest::MakeData(9 * 32768 + 5, 2, 330);
    const Bytes c = Write(data, "secret", {40000});
    ASSERT_GE(c.size(), 20u);
    EXPECT_EQ(tqtest::Word32At(c, 8), tqtest::ZlibCrc(c, 20));
    EXPECT_EQ(tqtest::Word32At(c, 12), tqtest::ZlibCrc(data));
    Bytes body(c.begin() + 20, c.end());
    ASSERT_EQ(body.size() % 8, 0u);
    TQBlowfish cipher(false, true);
    cipher.SetKey("secret");
    cipher.Decrypt(body.data(), 0, int32_t(body.size()));
    Bytes out;
    // The trailer and the zero padding are still attached; inflate ends at the final block before
    // them.
    EXPECT_TRUE(tqtest::ZlibInflate(body, data.size(), &out));
    EXPECT_TRUE(out == data);
}

TEST(DeflatePieces, AFailedWriteOfAPieceFailsTheContainerAndTheThreadsEnd)
{
    PieceSettings settings(4);
    const Bytes data = tqtest::MakeData(30 * 32768, 0, 340);
    for (int32_t allowed : {1, 3, 6}) {
        FailingFile file;
        ASSERT_TRUE(file.Create(8192, false));
        file.allowedWrites = allowed;  // the header, then a few pieces
        TQDeflate writer;
        ASSERT_TRUE(writer.Open(&file, nullptr));
        bool ok = true;
        // The loop stops at the first refused write. As pieces are compressed on other threads, a
        // file error may show in a later Write or not until Close.
        for (size_t done = 0; ok && done < data.size(); done += 32768)
            ok = writer.Write(data.data(), int32_t(done), 32768, false);
        const bool closed = writer.Close();
        // Which call reports the error is left open, but they may not both claim success.
        EXPECT_FALSE(ok && closed) << allowed;
        EXPECT_FALSE(writer.IsWriting());
        // The writer can be used again (its threads have ended).
        TQMemoryFile again;
        ASSERT_TRUE(again.Create(8192, false));
        ASSERT_TRUE(writer.Open(&again, nullptr));
        ASSERT_TRUE(writer.Write(data.data(), 0, int32_t(data.size()), false));
        ASSERT_TRUE(writer.Close());
        EXPECT_TRUE(ReadBack(Contents(again)) == data);
    }
}

TEST(DeflatePieces, AWriterClosedByItsDestructorEndsItsThreads)
{
    PieceSettings settings(8);
    const Bytes data = tqtest::MakeData(40 * 32768, 2, 350);
    // The file must outlive the writer, whose destructor has to wait for the remaining pieces and
    // write them before the threads end.
    TQMemoryFile file;
    ASSERT_TRUE(file.Create(8192, false));
    {
        TQDeflate writer;
        ASSERT_TRUE(writer.Open(&file, nullptr));
        ASSERT_TRUE(writer.Write(data.data(), 0, int32_t(data.size()), false));
    }
    EXPECT_TRUE(ReadBack(Contents(file)) == data);
}

TEST(DeflateMemory, CompressesIntoAGlobalBlock)
{
    const Bytes data = tqtest::MakeData(50000, 2, 90);
    int32_t size = -1;
    // The size comes back through the pointer, and the caller frees the block with GlobalFree.
    void* block = DeflateMemory(&size, data.data(), int32_t(data.size()));
    ASSERT_NE(block, nullptr);
    const Bytes c(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
    ExpectPlainHeader(c, data);
    Bytes out;
    ASSERT_TRUE(tqtest::ZlibInflate(Bytes(c.begin() + 16, c.end()), data.size(), &out));
    EXPECT_TRUE(out == data);
    GlobalFree(block);

    EXPECT_EQ(DeflateMemory(&size, nullptr, 10), nullptr);
    // size still held the length of the first container, so 0 shows that the failed call reset it.
    EXPECT_EQ(size, 0);
}

} // namespace
