// The container reader: the raw deflate decoder against zlib's streams
// (stored, fixed and dynamic blocks, every level and strategy), hand-made
// malformed streams with their log lines, the container layer (pass-through,
// passwords, stored bodies, CRC and completeness rules, header checks),
// TQInflateFile, InflateMemory, and a seeded corruption loop.
#include "core/io/TQInflate.h"

#include "core/io/TQCipher.h"
#include "core/io/TQInflateDecoder.h"
#include "core/io/TQMemoryFile.h"
#include "tests/core/io/ContainerTestSupport.h"
#include "tests/core/io/TestFolder.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

using tqtest::Bytes;
using tqtest::BitWriter;
using tqtest::LogRecorder;

namespace {

// ---------------------------------------------------------------------------
// Helpers

// Compressed bytes from memory, handed out in pieces of at most chunk bytes.
class MemoryInput : public TQInflateInput {
public:
    // The bytes are held by reference, so they must outlive this object. A small chunk makes the
    // decoder meet the end of its input buffer inside codes and headers.
    MemoryInput(const Bytes& bytes, size_t chunk) : bytes_(bytes), chunk_(chunk) {}
    // Gives the smallest of what is left, the capacity and the chunk size. At the end it returns 0
    // and copies nothing; such a call still counts in calls.
    int32_t ReadInput(uint8_t* buffer, int32_t capacity) override
    {
        size_t n = bytes_.size() - offset_;
        if (n > size_t(capacity)) n = size_t(capacity);
        if (n > chunk_) n = chunk_;
        if (n > 0) memcpy(buffer, bytes_.data() + offset_, n);
        offset_ += n;
        ++calls;
        return int32_t(n);
    }
    // Read by the stored-block test to limit how often the decoder asks for input.
    int calls = 0;

private:
    const Bytes& bytes_;
    size_t chunk_;
    size_t offset_ = 0;
};

struct DecodeResult {
    Bytes data;
    // The decoder's state after the last read, which tells a proper end from a fault; the data
    // alone cannot, since bytes before a fault are delivered too.
    int32_t state;
};

// Runs the raw decoder over stream, reading pieces of readSize bytes (up to
// limit bytes in all).
DecodeResult Decode(const Bytes& stream, size_t readSize = 1 << 20, size_t chunk = 4096, size_t limit = 64 << 20)
{
    // The decoder works in memory that the caller supplies, so this block has to stay in place
    // from Start to Stop.
    std::vector<uint8_t> work(size_t(TQInflateDecoder::kWorkBytes), 0);
    MemoryInput input(stream, chunk);
    TQInflateDecoder decoder;
    decoder.Start(work.data(), &input, "raw", 0);
    DecodeResult result;
    Bytes piece(readSize);
    // The limit is tested before each read, so the result can pass it by up to readSize - 1 bytes.
    // It stops random streams that would go on producing output.
    while (result.data.size() < limit) {
        const int32_t got = decoder.Read(piece.data(), int32_t(readSize));
        result.data.insert(result.data.end(), piece.begin(), piece.begin() + got);
        // A short read means the end of the stream or a fault; either way nothing more will come.
        if (got < int32_t(readSize)) break;
    }
    // Taken before Stop, so that it is the state the reads led to.
    result.state = decoder.GetState();
    decoder.Stop();
    return result;
}

// A reader over bytes (which must outlive it).
int32_t OpenOver(TQInflate& reader, const Bytes& bytes, const char* password = nullptr)
{
    // The file object is made with new because Open takes it over, even when Open refuses it; the
    // caller must not delete it.
    TQMemoryFile* file = new TQMemoryFile;
    file->Attach(bytes.empty() ? nullptr : bytes.data(), 0, int32_t(bytes.size()));
    // Open gives 1 for a container, -1 for other data that is passed through unchanged, and 0 when
    // it refuses.
    return reader.Open(file, password, "test");
}

// Reads everything in pieces of piece bytes; *failed tells a -1.
Bytes ReadAll(TQInflate& reader, int32_t piece, bool* failed = nullptr)
{
    Bytes out;
    Bytes buffer(static_cast<size_t>(piece));
    if (failed != nullptr) *failed = false;
    for (;;) {
        // Data whose size is a multiple of piece takes one more read, which gives 0: 100 bytes in
        // pieces of 10 need eleven reads.
        const int32_t got = reader.Read(buffer.data(), 0, piece);
        if (got < 0) {
            // The bytes collected before the error are still returned, so a test that cares must
            // look at the flag.
            if (failed != nullptr) *failed = true;
            break;
        }
        out.insert(out.end(), buffer.begin(), buffer.begin() + got);
        if (got < piece) break;
    }
    return out;
}

// A container made by the writer.
Bytes WriteContainer(const Bytes& data, const char* password = nullptr)
{
    // The file is a local object that is read after the writer has closed, so the writer does not
    // own it. The EXPECT forms are used since ASSERT can only return from a void function.
    TQMemoryFile file;
    EXPECT_TRUE(file.Create(8192, false));
    TQDeflate writer;
    EXPECT_TRUE(writer.Open(&file, password));
    EXPECT_TRUE(writer.Write(data.empty() ? nullptr : data.data(), 0, int32_t(data.size()), false));
    EXPECT_TRUE(writer.Close());
    // Copied after Close, when the writer has finished the container; the result no longer depends
    // on the local file.
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.GetSize());
}

// A plain (unenciphered) container around a raw deflate stream.
Bytes WrapStream(const Bytes& stream, const Bytes& data)
{
    // The size and CRC come from data, whether or not the stream really decodes to it. Tests of
    // broken streams use this to put any header they like before the body.
    return tqtest::MakeContainer(kTQContainerId, 0, uint32_t(data.size()), tqtest::ZlibCrc(data), stream);
}

// ---------------------------------------------------------------------------
// CRC-32

TEST(ContainerCrc, MatchesTheStandardCrcAtEveryLengthAndAlignment)
{
    const Bytes data = tqtest::MakeData(300, 0, 11);
    // Nine start offsets cover every alignment of an eight-byte step and one beyond, so both the
    // unaligned start and the tail of a faster loop are exercised.
    for (size_t offset = 0; offset < 9; ++offset) {
        // Every length up to 40 is tried, then steps of 37 (40, 77, 114 and so on) reach the
        // longer runs without testing all of them.
        for (size_t n = 0; n + offset <= data.size(); n += (n < 40 ? 1 : 37)) {
            // The function works on the raw register: the caller starts it with all ones and
            // inverts the final value. This is what lets a CRC be continued in pieces, as below.
            EXPECT_EQ(~UpdateContainerCrc32(0xFFFFFFFFu, data.data() + offset, n), tqtest::ZlibCrc(data, offset, n))
                << offset << " " << n;
        }
    }
    // A CRC continued in pieces equals the CRC in one piece.
    uint32_t crc = 0xFFFFFFFFu;
    // The pieces are 5 + 200 + 95 = 300 bytes. The value is passed on without inverting it between
    // the calls.
    crc = UpdateContainerCrc32(crc, data.data(), 5);
    crc = UpdateContainerCrc32(crc, data.data() + 5, 200);
    crc = UpdateContainerCrc32(crc, data.data() + 205, 95);
    EXPECT_EQ(~crc, tqtest::ZlibCrc(data));
    // "123456789" is the published check value.
    EXPECT_EQ(~UpdateContainerCrc32(0xFFFFFFFFu, "123456789", 9), 0xCBF43926u);
}

// ---------------------------------------------------------------------------
// Raw streams made by zlib

struct ZlibCase {
    int level;
    int strategy;
    // A lower zlib memory level means a smaller symbol buffer, so blocks end sooner; the case with
    // 1 uses this to get many small blocks.
    int memLevel;
    size_t flushEvery;
    int flushMode;
    bool switchLevels;
};

TEST(InflateDecoder, DecodesZlibStreamsOfEveryBlockKind)
{
    const ZlibCase cases[] = {
        {0, Z_DEFAULT_STRATEGY, 8, 0, Z_NO_FLUSH, false},       // stored blocks only
        {1, Z_DEFAULT_STRATEGY, 8, 0, Z_NO_FLUSH, false},
        {6, Z_DEFAULT_STRATEGY, 8, 0, Z_NO_FLUSH, false},       // the writer's settings
        {9, Z_DEFAULT_STRATEGY, 9, 0, Z_NO_FLUSH, false},
        {6, Z_FIXED, 8, 0, Z_NO_FLUSH, false},                  // fixed codes only
        {6, Z_HUFFMAN_ONLY, 8, 0, Z_NO_FLUSH, false},           // literals only
        {6, Z_RLE, 8, 0, Z_NO_FLUSH, false},                    // distance 1
        {6, Z_FILTERED, 1, 0, Z_NO_FLUSH, false},               // small blocks
        {6, Z_DEFAULT_STRATEGY, 8, 1000, Z_SYNC_FLUSH, false},  // empty stored blocks between
        {6, Z_DEFAULT_STRATEGY, 8, 777, Z_FULL_FLUSH, false},
        {6, Z_DEFAULT_STRATEGY, 8, 5000, Z_SYNC_FLUSH, true},   // mixed block kinds
    };
    // 70,000 and 250,000 bytes are more than the 32 KB history and more than one stored block can
    // hold (65,535), so the history wraps and stored data needs several blocks.
    const size_t sizes[] = {0, 1, 300, 70000, 250000};
    uint32_t seed = 1;
    for (const ZlibCase& c : cases) {
        for (int kind = 0; kind < 4; ++kind) {
            for (size_t size : sizes) {
                // A new seed for each combination varies the data while every run of the test
                // still gets the same inputs.
                const Bytes data = tqtest::MakeData(size, kind, seed++);
                const Bytes stream =
                    tqtest::ZlibDeflate(data, c.level, c.strategy, c.memLevel, c.flushEvery, c.flushMode, c.switchLevels);
                const DecodeResult r = Decode(stream);
                ASSERT_EQ(r.state, TQInflateDecoder::kStateEnd)
                    << "level " << c.level << " strategy " << c.strategy << " kind " << kind << " size " << size;
                // Compared with == inside ASSERT_TRUE, so that a failure prints the case and not
                // up to 250,000 bytes.
                ASSERT_TRUE(r.data == data)
                    << "level " << c.level << " strategy " << c.strategy << " kind " << kind << " size " << size;
            }
        }
    }
}

TEST(InflateDecoder, ReadPiecesAndInputChunksDoNotChangeTheResult)
{
    const Bytes data = tqtest::MakeData(200000, 2, 77);
    // One compressed stream, one stored at level 0, and one with changing levels and flushes, so
    // that each way of producing output is cut at every read size.
    const Bytes streams[] = {tqtest::ZlibDeflate(data, 6), tqtest::ZlibDeflate(data, 0),
                             tqtest::ZlibDeflate(data, 6, Z_DEFAULT_STRATEGY, 8, 3000, Z_SYNC_FLUSH, true)};
    // Reads of 1 and 3 bytes stop in the middle of matches, so the decoder has to keep the rest of
    // a copy for the next call.
    const size_t readSizes[] = {1, 3, 4096, 65536, 1 << 20};
    // With one byte per input read, codes, extra bits and block headers are split between reads.
    const size_t chunks[] = {1, 7, 16, 4096};
    for (const Bytes& stream : streams) {
        for (size_t readSize : readSizes) {
            for (size_t chunk : chunks) {
                if (readSize == 1 && chunk == 1) continue;  // slow, and covered by the neighbours
                const DecodeResult r = Decode(stream, readSize, chunk);
                EXPECT_EQ(r.state, TQInflateDecoder::kStateEnd) << readSize << " " << chunk;
                EXPECT_TRUE(r.data == data) << readSize << " " << chunk;
            }
        }
    }
}

// Stored blocks go straight from the input into reads of 32 KB or more; a
// compressed part behind them copies matches from the last 32 KB of them,
// whatever the read and input sizes (reads just below, at and above 32 KB,
// reads spanning the switch, input handed out in small and large pieces).
TEST(InflateDecoder, StoredBlocksReadStraightIntoTheBufferStayInTheHistory)
{
    const Bytes stored = tqtest::MakeData(150000, 0, 31);
    Bytes data = stored;
    // Behind them: stretches copied from the stored part's last 32 KB.
    std::mt19937 rng(32);
    while (data.size() < 260000) {
        // The source starts at most 32,000 bytes before the last stored byte, so the first copies
        // can be coded as matches into the stored part. Lengths run from 3, the shortest match, to
        // 302.
        const size_t from = stored.size() - 1 - rng() % 32000, length = 3 + rng() % 300;
        for (size_t k = 0; k < length && from + k < stored.size(); ++k) data.push_back(stored[from + k]);
        // A random byte after each stretch keeps neighbouring stretches from joining into one long
        // repeat.
        data.push_back(uint8_t(rng()));
    }
    z_stream z;
    // Null allocator fields make zlib use its own default allocation.
    memset(&z, 0, sizeof z);
    // Window bits of -15 ask for a raw deflate stream with a 32 KB window and no zlib header or
    // trailer. Level 0 stores the first part.
    ASSERT_EQ(deflateInit2(&z, 0, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // Twice the data size leaves room for all the output, so each deflate call can finish in one
    // go.
    Bytes stream(data.size() * 2);
    z.next_out = stream.data();
    z.avail_out = uInt(stream.size());
    z.next_in = const_cast<Bytef*>(data.data());
    // Just the stored part is offered first; the rest follows after the level change.
    z.avail_in = uInt(stored.size());
    ASSERT_EQ(deflate(&z, Z_NO_FLUSH), Z_OK);
    // The level changes inside the same stream, so the matches of the second part can still refer
    // to the bytes stored before it.
    ASSERT_EQ(deflateParams(&z, 9, Z_DEFAULT_STRATEGY), Z_OK);
    // next_in already points behind the stored part, because deflate moved it on; only the count
    // needs setting.
    z.avail_in = uInt(data.size() - stored.size());
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    stream.resize(z.total_out);
    deflateEnd(&z);
    // The 110,000 bytes behind the stored part must shrink to less than half. If they did not, few
    // matches would reach back and the test would prove little.
    ASSERT_LT(stream.size(), stored.size() + (data.size() - stored.size()) / 2);  // the matches were found

    for (size_t readSize : {size_t(1) << 20, size_t(40000), size_t(32768), size_t(32767), size_t(65537)}) {
        for (size_t chunk : {size_t(16), size_t(4096), size_t(1) << 20}) {
            const DecodeResult r = Decode(stream, readSize, chunk);
            EXPECT_EQ(r.state, TQInflateDecoder::kStateEnd) << readSize << " " << chunk;
            EXPECT_TRUE(r.data == data) << readSize << " " << chunk;
        }
    }
}

// A run of stored blocks read whole costs one input read per block: each
// read brings the next block's header along.
TEST(InflateDecoder, RunOfStoredBlocksTakesOneInputReadPerBlock)
{
    const Bytes data = tqtest::MakeData(1 << 20, 0, 33);
    const Bytes stream = tqtest::ZlibDeflate(data, 6);
    // Count the stored blocks (each header: 3 bits, padding, LEN, NLEN).
    size_t blocks = 0;
    // Stored blocks end on a byte boundary, so each header starts at bit 0 of a byte: one byte for
    // the three bits and their padding, two for LEN and two for NLEN.
    for (size_t at = 0; at + 5 <= stream.size(); ++blocks) {
        // Bits 1 and 2 are the block type, 0 for stored. Any other type would make the length
        // arithmetic below meaningless, so the test stops here.
        ASSERT_EQ((stream[at] >> 1) & 3, 0) << "block " << blocks << " is not stored";
        at += 5 + (size_t(stream[at + 1]) | size_t(stream[at + 2]) << 8);
    }
    // A stored block holds at most 65,535 bytes, so 1 MB needs at least 17. The check guards
    // against a count too small to show an extra read per block.
    ASSERT_GT(blocks, 10u);
    std::vector<uint8_t> work(size_t(TQInflateDecoder::kWorkBytes), 0);
    // The chunk size is larger than the stream, so the decoder's own requests alone decide how
    // many calls are made.
    MemoryInput input(stream, 1 << 30);
    TQInflateDecoder decoder;
    decoder.Start(work.data(), &input, "raw", 0);
    Bytes out(data.size());
    EXPECT_EQ(decoder.Read(out.data(), int32_t(out.size())), int32_t(data.size()));
    EXPECT_EQ(decoder.GetState(), TQInflateDecoder::kStateEnd);
    EXPECT_TRUE(out == data);
    // One read per block, with two calls of allowance for the whole stream. A separate read for
    // each header would roughly double the count and fail.
    EXPECT_LE(size_t(input.calls), blocks + 2);
    decoder.Stop();
}

TEST(InflateDecoder, LongMatchesAtEveryShortDistance)
{
    // Periods 1 to 20 repeated for long runs: the overlapping match copies.
    Bytes data;
    for (int period = 1; period <= 20; ++period) {
        const Bytes pattern = tqtest::MakeData(size_t(period), 0, uint32_t(period));
        // A match longer than its distance reads bytes that it has just written itself. With
        // period 3 and length 258, all but the first three source bytes are produced by the copy.
        for (int i = 0; i < 3000; ++i) data.push_back(pattern[size_t(i % period)]);
    }
    for (int level : {1, 6, 9}) {
        const DecodeResult r = Decode(tqtest::ZlibDeflate(data, level));
        EXPECT_EQ(r.state, TQInflateDecoder::kStateEnd);
        EXPECT_TRUE(r.data == data) << level;
    }
}

TEST(InflateDecoder, StreamEndingRightAfterItsLastCodeStillDecodes)
{
    // Fixed block: 3 header bits, six 9-bit literals and the 7-bit end
    // code fill exactly 8 bytes; the end code's 9-bit lookup runs past the
    // input.
    BitWriter w;
    w.Put(1, 1);
    w.Put(1, 2);
    // Symbols from 144 to 255 have 9-bit fixed codes, so these six take 54 bits: 3 + 54 + 7 = 64.
    for (int i = 0; i < 6; ++i) w.PutFixedSymbol(200 + uint32_t(i));
    w.PutFixedSymbol(256);
    // Guards the setting of the test: with any other bit count, padding or another byte would
    // follow the end code and the lookup would not run past the input.
    ASSERT_EQ(w.BitCount(), 64u);
    const DecodeResult r = Decode(w.Finish());
    EXPECT_EQ(r.state, TQInflateDecoder::kStateEnd);
    EXPECT_EQ(r.data, (Bytes{200, 201, 202, 203, 204, 205}));
}

TEST(InflateDecoder, DataAfterTheFinalBlockIsNotRead)
{
    const Bytes data = tqtest::MakeData(5000, 2, 3);
    Bytes stream = tqtest::ZlibDeflate(data, 6);
    const Bytes garbage = tqtest::MakeData(100, 0, 4);
    stream.insert(stream.end(), garbage.begin(), garbage.end());
    const DecodeResult r = Decode(stream);
    // The final block's end code ends the stream, so the state is the proper end and the bytes
    // behind it cause no fault.
    EXPECT_EQ(r.state, TQInflateDecoder::kStateEnd);
    EXPECT_TRUE(r.data == data);
}

// Dynamic blocks whose code sets come from random trees (complete and
// incomplete, up to 15 bits), with random symbols: exercises the table
// builder's sub-tables against the test's own canonical encoder.
TEST(InflateDecoder, DynamicBlocksWithRandomCodeSets)
{
    std::mt19937 rng(2024);
    // Random code lengths: split leaves of a binary tree at random, deep
    // trees favoured, for count symbols.
    auto randomLengths = [&](size_t count, size_t used, bool complete) {
        // Two one-bit leaves form a complete code. Splitting a leaf of length n into two of n + 1
        // uses the same share of the code space (1/2 becomes 1/4 + 1/4), so the set stays
        // complete.
        std::vector<uint8_t> leaves{1, 1};
        while (leaves.size() < used) {
            const size_t i = rng() % leaves.size();
            // Deflate codes have at most 15 bits, so a leaf at that depth is not split and another
            // is drawn.
            if (leaves[i] >= 15) continue;
            const uint8_t depth = uint8_t(leaves[i] + 1);
            leaves[i] = depth;
            leaves.push_back(depth);
        }
        // Leaving out one leaf leaves part of the code space unused, which makes the set
        // incomplete but never over-subscribed.
        if (!complete) leaves.pop_back();
        std::vector<uint8_t> lengths(count, 0);
        std::vector<size_t> slots(count);
        for (size_t i = 0; i < count; ++i) slots[i] = i;
        // Shuffled slots spread the lengths over the symbols, so that long and short codes do not
        // follow symbol order.
        std::shuffle(slots.begin(), slots.end(), rng);
        for (size_t i = 0; i < leaves.size() && i < count; ++i) lengths[slots[i]] = leaves[i];
        return lengths;
    };
    for (int round = 0; round < 60; ++round) {
        // Every third round has an incomplete literal/length set and every fourth an incomplete
        // distance set, so round 0 has both and the combinations vary.
        std::vector<uint8_t> lit = randomLengths(286, 20 + rng() % 266, round % 3 != 0);
        std::vector<uint8_t> dist = randomLengths(30, 2 + rng() % 28, round % 4 != 0);
        if (lit[256] == 0) {
            // The block needs its end code: give it the place of a used one.
            for (size_t s = 0; s < 286; ++s) {
                if (lit[s] != 0 && s != 256) {
                    // Moving a length from one symbol to another keeps the collection of lengths,
                    // so the set is as complete as it was before.
                    lit[256] = lit[s];
                    lit[s] = 0;
                    break;
                }
            }
        }
        BitWriter w;
        const tqtest::DynamicCodes codes = tqtest::PutDynamicHeader(w, true, lit, dist);
        // First a few literals, so that matches have history.
        Bytes expected;
        std::vector<uint32_t> literals, lengthSyms, distSyms;
        for (uint32_t s = 0; s < 286; ++s) {
            if (lit[s] == 0 || s == 256) continue;
            (s < 256 ? literals : lengthSyms).push_back(s);
        }
        for (uint32_t s = 0; s < 30; ++s) {
            if (dist[s] != 0) distSyms.push_back(s);
        }
        // A match needs a byte before it, so a set without literals cannot begin a block and the
        // round is skipped.
        if (literals.empty()) continue;
        // Indexed by symbol - 257. The value sent in the extra bits is added to the base: symbol
        // 265 has base 11 and one extra bit, so it covers the lengths 11 and 12.
        const uint16_t lengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                         31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        const uint8_t lengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        // Indexed by the distance code: code 4 has base 5 and one extra bit, so it covers the
        // distances 5 and 6.
        const uint32_t distBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                       33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                       1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        const uint8_t distExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                       6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
        for (int i = 0; i < 3000; ++i) {
            // About one symbol in three is a match, given that both sets have codes for it and
            // there is some output to copy from.
            const bool match = !lengthSyms.empty() && !distSyms.empty() && expected.size() > 0 && rng() % 3 == 0;
            if (!match) {
                const uint32_t s = literals[rng() % literals.size()];
                codes.PutLiteral(w, s);
                expected.push_back(uint8_t(s));
                continue;
            }
            // A distance that stays inside the history.
            uint32_t d = distSyms[rng() % distSyms.size()];
            uint32_t dextra = distExtra[d] > 0 ? rng() % (1u << distExtra[d]) : 0;
            uint32_t distance = distBase[d] + dextra;
            // Tested before anything is written to the stream, so skipping here keeps the stream
            // and the expected data in step.
            if (distance > expected.size()) continue;
            const uint32_t l = lengthSyms[rng() % lengthSyms.size()];
            const uint32_t lextra = lengthExtra[l - 257] > 0 ? rng() % (1u << lengthExtra[l - 257]) : 0;
            const uint32_t length = lengthBase[l - 257] + lextra;
            // The order is fixed by the format: length code, its extra bits, distance code, its
            // extra bits. A decoder that took them in another order would lose its place in the
            // stream.
            codes.PutLiteral(w, l);
            w.Put(lextra, lengthExtra[l - 257]);
            codes.PutDistance(w, d);
            w.Put(dextra, distExtra[d]);
            // The size grows with each byte added, so the source moves along with it. A distance
            // of 1 therefore repeats the last byte, as an overlapping copy must.
            for (uint32_t k = 0; k < length; ++k) expected.push_back(expected[expected.size() - distance]);
        }
        codes.PutLiteral(w, 256);
        // A random read size from 1 to 5000 makes blocks and matches end at different places
        // within the caller's buffer.
        const DecodeResult r = Decode(w.Finish(), 1 + rng() % 5000);
        ASSERT_EQ(r.state, TQInflateDecoder::kStateEnd) << round;
        ASSERT_TRUE(r.data == expected) << round;
    }
}

TEST(InflateDecoder, TableBuilderRefusesOverSubscribedSetsAndAFullSpace)
{
    std::vector<uint32_t> entries(288, 0x8000u);
    std::vector<uint16_t> work(320);
    std::vector<uint32_t> table(4096);
    uint32_t bits = 0;
    int32_t used = 0;
    // Three one-bit codes would need 3/2 of the code space; the result 1 stands for such a set.
    const uint8_t three[3] = {1, 1, 1};
    EXPECT_EQ(BuildInflateTable(three, 3, entries.data(), 9, table.data(), 4096, work.data(), &bits, &used), 1);
    // Incomplete: accepted; the root is clamped to the longest code.
    const uint8_t two[3] = {1, 0, 2};
    EXPECT_EQ(BuildInflateTable(two, 3, entries.data(), 9, table.data(), 4096, work.data(), &bits, &used), 0);
    // The caller asks for a 9-bit root, but the longest code has 2 bits, so bits comes back as 2.
    // Lookups must use this returned value.
    EXPECT_EQ(bits, 2u);
    // No codes at all: an empty table.
    const uint8_t none[4] = {0, 0, 0, 0};
    EXPECT_EQ(BuildInflateTable(none, 4, entries.data(), 9, table.data(), 4096, work.data(), &bits, &used), 0);
    // Codes of 15 bits need sub-tables beyond a 512-entry space.
    std::vector<uint8_t> deep(288, 0);
    // Eight 4-bit codes take 1/2 of the space, 192 of 9 bits take 3/8 and 88 of 15 bits very
    // little more, so the set is incomplete but not over-subscribed. Only the size of the table
    // can make it fail.
    for (size_t s = 0; s < 288; ++s) deep[s] = s < 8 ? 4 : (s < 200 ? 9 : 15);
    // The 9-bit root alone fills all 512 entries. Result 2 means that no room is left for the
    // sub-tables, as against 1 for a bad set; with 4096 entries the same set succeeds.
    EXPECT_EQ(BuildInflateTable(deep.data(), 288, entries.data(), 9, table.data(), 512, work.data(), &bits, &used), 2);
    EXPECT_EQ(BuildInflateTable(deep.data(), 288, entries.data(), 9, table.data(), 4096, work.data(), &bits, &used), 0);
    EXPECT_GT(used, 512);
}

// The decoder's table space holds every set that is not over-subscribed:
// random trees, deep ones favoured, never need more than the space's
// share for their kind.
TEST(InflateDecoder, TableSpaceHoldsEveryValidCodeSet)
{
    std::mt19937 rng(99);
    std::vector<uint32_t> entries(288, 0x8000u);
    std::vector<uint16_t> work(320);
    // Far larger than needed, so the builder does not run out of room here and used shows what
    // each set really takes.
    std::vector<uint32_t> table(1 << 16);
    int32_t maxLit = 0, maxDist = 0;
    for (int round = 0; round < 3000; ++round) {
        const bool isLit = round % 2 == 0;
        const size_t count = isLit ? 288 : 32;
        // From 2 to count codes, so the set can have a code for every symbol.
        const size_t usedCodes = 2 + rng() % (count - 1);
        std::vector<uint8_t> leaves{1, 1};
        while (leaves.size() < usedCodes) {
            // Split the deepest leaves more often: long codes under many
            // prefixes are what fills sub-tables.
            size_t i = rng() % leaves.size();
            if (rng() % 2) {
                for (size_t k = 0; k < leaves.size(); ++k) {
                    // Moves to a deeper leaf that can still be split, for as long as there is one.
                    if (leaves[k] > leaves[i] && leaves[k] < 15) i = k;
                }
            }
            if (leaves[i] >= 15) continue;
            leaves[i]++;
            leaves.push_back(leaves[i]);
        }
        if (rng() % 2) leaves.pop_back();  // incomplete
        std::vector<uint8_t> lengths(count, 0);
        for (size_t i = 0; i < leaves.size(); ++i) lengths[i] = leaves[i];
        std::shuffle(lengths.begin(), lengths.end(), rng);
        uint32_t bits = 0;
        int32_t used = 0;
        ASSERT_EQ(BuildInflateTable(lengths.data(), int32_t(count), entries.data(), isLit ? 10 : 8, table.data(),
                                    int32_t(table.size()), work.data(), &bits, &used),
                  0);
        (isLit ? maxLit : maxDist) = std::max(isLit ? maxLit : maxDist, used);
    }
    // The limit is the 10-bit root of 1024 entries plus 1552 for sub-tables. A change of the root
    // width or of the decoder's table space has to keep these sums true.
    EXPECT_LE(maxLit, 1024 + 1552);
    // For distances the root has 8 bits, 256 entries, with 576 more for sub-tables.
    EXPECT_LE(maxDist, 256 + 576);
}

// ---------------------------------------------------------------------------
// Malformed raw streams

struct MalformedStream {
    const char* name;
    Bytes stream;
    // The text to look for in the log. Some end at "op:", where a value follows that the tests do
    // not fix.
    const char* message;
};

Bytes FixedBlock(const std::vector<uint32_t>& symbols)
{
    // Each value: a literal/length symbol; a value >= 1000 is a distance
    // code (value - 1000) with no extra bits.
    BitWriter w;
    // The final-block bit, then type 1 in two bits: a single block with the fixed codes.
    w.Put(1, 1);
    w.Put(1, 2);
    for (uint32_t s : symbols) {
        if (s >= 1000) {
            w.PutFixedDistance(s - 1000);
        } else {
            w.PutFixedSymbol(s);
        }
    }
    return w.Finish();
}

std::vector<MalformedStream> MalformedStreams()
{
    std::vector<MalformedStream> cases;
    {
        BitWriter w;
        w.Put(1, 1);
        // Type 3 is reserved in deflate, so the two type bits alone make the stream invalid.
        w.Put(3, 2);
        cases.push_back({"block type 3", w.Finish(), "[TQInflate]不正なブロックタイプ - raw\n"});
    }
    {
        BitWriter w;
        w.Put(1, 1);
        w.Put(0, 2);
        w.AlignToByte();
        w.Put(5, 16);
        w.Put(0xFFFB, 16);  // complement of 4
        // The log shows the second length field inverted: 0xFFFB becomes 0x0004, which differs
        // from the length 0x0005.
        cases.push_back(
            {"stored length check", w.Finish(), "[TQInflate]ブロックサイズが異常(len:0x0005, xlen:0x0004) - raw\n"});
    }
    {
        BitWriter w;
        w.Put(1, 1);
        w.Put(0, 2);
        w.AlignToByte();
        w.Put(10, 16);
        // 0xFFF5 is the correct complement of 10, so the header passes and the fault is the data:
        // two bytes follow instead of ten.
        w.Put(0xFFF5, 16);
        w.Put('a', 8);
        w.Put('b', 8);
        cases.push_back({"stored block cut short", w.Finish(), "[TQInflate]ファイル読み込みエラー - raw\n"});
    }
    {
        BitWriter w;
        w.Put(1, 1);
        w.Put(0, 2);
        w.AlignToByte();
        // One of the four length bytes is present, so the input ends before the two fields can be
        // compared.
        w.Put(10, 8);
        cases.push_back({"stored header cut short", w.Finish(), "[TQInflate]データが足りない - raw\n"});
    }
    // Fixed block cut inside its codes (no end code).
    cases.push_back({"fixed block cut short", FixedBlock({'a', 'b', 'c'}), "[TQInflate]データが足りない - raw\n"});
    // A match before any byte: distance 1 with no history.
    cases.push_back({"distance before the first byte", FixedBlock({257, 1000, 256}),
                     "[TQInflate]不明な距離(dist:1 op:"});
    // Distance 5 (code 4, one extra bit 0) after 2 bytes.
    {
        BitWriter w;
        w.Put(1, 1);
        w.Put(1, 2);
        w.PutFixedSymbol('x');
        w.PutFixedSymbol('y');
        w.PutFixedSymbol(257);
        w.PutFixedDistance(4);
        w.Put(0, 1);
        w.PutFixedSymbol(256);
        cases.push_back({"distance past the history", w.Finish(), "[TQInflate]不明な距離(dist:5 op:"});
    }
    // The fixed sets have codes for distance 30 and length symbol 286, but deflate gives them no
    // meaning. They decode as codes and must then be refused, here and in the next case.
    cases.push_back({"distance code 30", FixedBlock({'a', 257, 1030, 256}), "[TQInflate]不明な距離("});
    cases.push_back({"length symbol 286", FixedBlock({'a', 286, 256}), "[TQInflate]不明なコード("});
    {
        // Code-length code: 19 codes of one bit.
        BitWriter w;
        w.Put(1, 1);
        w.Put(2, 2);
        // The counts are stored with an offset: 0 stands for 257 literal/length codes, the next 0
        // for one distance code, and 15 for all 19 code-length entries.
        w.Put(0, 5);
        w.Put(0, 5);
        w.Put(15, 4);
        // Each entry is three bits wide. Nineteen one-bit codes need 19/2 of the code space, where
        // two would already fill it.
        for (int i = 0; i < 19; ++i) w.Put(1, 3);
        cases.push_back({"over-subscribed code-length code", w.Finish(), "[TQInflate]ハフマンコードが異常 - raw\n"});
    }
    {
        // Code-length code of symbols 0 and 16 only; the first length is a
        // repeat of nothing.
        std::vector<uint8_t> cl(19, 0);
        cl[0] = 1;
        cl[16] = 1;
        BitWriter w;
        w.Put(1, 1);
        w.Put(2, 2);
        w.Put(0, 5);
        w.Put(0, 5);
        w.Put(15, 4);
        // The header sends these lengths in deflate's own permuted order, not by symbol number, so
        // each has to be looked up through that order.
        for (int i = 0; i < 19; ++i) w.Put(cl[tqtest::CodeLengthOrder()[i]], 3);
        // Canonical codes follow symbol order, so symbol 0 has the code 0 and symbol 16 the code
        // 1. The two bits after it are the repeat count, 0 for three copies.
        w.PutCode(1, 1);  // symbol 16
        w.Put(0, 2);
        cases.push_back({"repeat without a previous length", w.Finish(), "[TQInflate]ビット長のリピート値が異常 - raw\n"});
    }
    {
        // Zero runs (symbol 18) past the 258 lengths of HLIT 257 + HDIST 1.
        std::vector<uint8_t> cl(19, 0);
        cl[1] = 1;
        cl[18] = 1;
        BitWriter w;
        w.Put(1, 1);
        w.Put(2, 2);
        w.Put(0, 5);
        w.Put(0, 5);
        w.Put(15, 4);
        for (int i = 0; i < 19; ++i) w.Put(cl[tqtest::CodeLengthOrder()[i]], 3);
        w.PutCode(1, 1);
        // The seven bits are added to 11, so 127 means 138 zeros. The first run still fits the 258
        // lengths; only the second passes their end.
        w.Put(127, 7);  // 138 zeros
        w.PutCode(1, 1);
        w.Put(127, 7);  // 138 more: 276 > 258
        cases.push_back({"repeat past the lengths", w.Finish(), "[TQInflate]ビット長のリピート値が異常 - raw\n"});
    }
    {
        // Code-length code that has no code for the symbols the stream
        // uses (incomplete: only symbol 1, one bit; the stream sends a 1).
        std::vector<uint8_t> cl(19, 0);
        cl[1] = 1;
        BitWriter w;
        w.Put(1, 1);
        w.Put(2, 2);
        w.Put(0, 5);
        w.Put(0, 5);
        w.Put(15, 4);
        for (int i = 0; i < 19; ++i) w.Put(cl[tqtest::CodeLengthOrder()[i]], 3);
        // Symbol 1 is the only one with a code, and that code is 0. A 1 bit therefore matches
        // nothing in the set.
        w.PutCode(1, 1);
        cases.push_back({"code-length code not in the set", w.Finish(), "[TQInflate]ハフマンコードが異常 - raw\n"});
    }
    {
        std::vector<uint8_t> lit(257, 0), dist(1, 1);
        // Three one-bit codes need 3/2 of the code space. The distance set has a single code, so
        // the literal/length set is what gets refused.
        lit[0] = lit[1] = lit[256] = 1;  // three one-bit codes
        BitWriter w;
        tqtest::PutDynamicHeader(w, true, lit, dist);
        cases.push_back({"over-subscribed literal/length code", w.Finish(),
                         "[TQInflate]長さのハフマンテーブルが異常 - raw\n"});
    }
    {
        std::vector<uint8_t> lit(257, 0), dist(3, 1);
        // Two one-bit codes make a complete literal/length set, so the decoder gets as far as the
        // three one-bit distance codes.
        lit['a'] = lit[256] = 1;
        BitWriter w;
        tqtest::PutDynamicHeader(w, true, lit, dist);
        cases.push_back(
            {"over-subscribed distance code", w.Finish(), "[TQInflate]距離のハフマンテーブルが異常 - raw\n"});
    }
    {
        // Incomplete literal/length code: 'a' = 0, end = 10, and 11 unused.
        std::vector<uint8_t> lit(257, 0), dist(1, 0);
        lit['a'] = 1;
        lit[256] = 2;
        BitWriter w;
        const tqtest::DynamicCodes codes = tqtest::PutDynamicHeader(w, true, lit, dist);
        codes.PutLiteral(w, 'a');
        // The value 3 in two bits, 11, belongs to no symbol. The message names an unknown code, so
        // the incomplete set itself was accepted.
        w.PutCode(3, 2);
        cases.push_back({"unused code of an incomplete set", w.Finish(), "[TQInflate]不明なコード(code:"});
    }
    {
        // No distance codes at all, and a length symbol.
        std::vector<uint8_t> lit(258, 0), dist(1, 0);
        // The codes are 0 for 'a', 10 for the end and 11 for length 3. An empty distance set is
        // allowed as long as no match is used, so the fault appears only at symbol 257.
        lit['a'] = 1;
        lit[256] = 2;
        lit[257] = 2;
        BitWriter w;
        const tqtest::DynamicCodes codes = tqtest::PutDynamicHeader(w, true, lit, dist);
        codes.PutLiteral(w, 'a');
        codes.PutLiteral(w, 257);
        // Gives the decoder bits to look the distance up with, so that the missing code and not
        // the end of the input is what fails.
        w.Put(0, 8);
        cases.push_back({"match without distance codes", w.Finish(), "[TQInflate]不明な距離("});
    }
    {
        // A dynamic header cut inside its code lengths.
        std::vector<uint8_t> lit(257, 0), dist(1, 1);
        lit['a'] = lit[256] = 1;
        BitWriter w;
        tqtest::PutDynamicHeader(w, true, lit, dist);
        Bytes bytes = w.Finish();
        // Half the bytes keep the start of the header valid, so the input ends while the code
        // lengths are being read.
        bytes.resize(bytes.size() / 2);
        cases.push_back({"dynamic header cut short", bytes, "[TQInflate]データが足りない - raw\n"});
    }
    // Without even a block header the result is a fault, not an empty success.
    cases.push_back({"empty input", Bytes(), "[TQInflate]データが足りない - raw\n"});
    return cases;
}

TEST(InflateDecoder, MalformedStreamsFailWithTheirMessage)
{
    for (const MalformedStream& c : MalformedStreams()) {
        // The same message is required whether the input comes byte by byte or in one piece, as
        // the decoder takes different paths for the two.
        for (size_t chunk : {size_t(1), size_t(4096)}) {
            // A new recorder for each run starts with no lines, which the count of exactly one
            // line below relies on.
            LogRecorder log;
            const DecodeResult r = Decode(c.stream, 1 << 16, chunk);
            EXPECT_EQ(r.state, TQInflateDecoder::kStateFailed) << c.name;
            EXPECT_TRUE(log.Contains(c.message)) << c.name << ": " << log.All();
            EXPECT_EQ(log.lines.size(), 1u) << c.name << ": " << log.All();
        }
    }
}

// A stored block longer than one input read, then a stored header with a
// wrong complement: the header read along with the block's last bytes is
// checked like any other, and the block's bytes are delivered.
TEST(InflateDecoder, HeaderReadWithAStoredBlockIsChecked)
{
    // Two stored blocks: the first is valid and not final, with 6000 bytes, more than a 4096-byte
    // input read can bring.
    BitWriter w;
    w.Put(0, 1);
    w.Put(0, 2);
    w.AlignToByte();
    w.Put(6000, 16);
    // Inverting works on a full unsigned value, so it is cut to the 16 bits of the field.
    w.Put(~6000u & 0xFFFFu, 16);
    Bytes block;
    for (int i = 0; i < 6000; ++i) {
        block.push_back(uint8_t(i * 7));
        w.Put(uint32_t(i * 7) & 0xFFu, 8);
    }
    w.Put(1, 1);
    w.Put(0, 2);
    w.AlignToByte();
    w.Put(3, 16);
    // The complement of 0x1234 is 0xEDCB, the xlen value expected in the log; it would have to be
    // 3.
    w.Put(0x1234, 16);
    // Bytes behind the bad header make sure that the failed comparison, and not the end of the
    // input, is reported.
    for (int i = 0; i < 20; ++i) w.Put(0x55, 8);
    const Bytes stream = w.Finish();
    for (size_t chunk : {size_t(16), size_t(4096), size_t(1) << 20}) {
        LogRecorder log;
        const DecodeResult r = Decode(stream, 1 << 16, chunk);
        EXPECT_EQ(r.state, TQInflateDecoder::kStateFailed) << chunk;
        // The whole first block must arrive although the fault may be found in the same input read
        // that brought the block's last bytes.
        EXPECT_TRUE(r.data == block) << chunk;
        EXPECT_EQ(log.All(), "[TQInflate]ブロックサイズが異常(len:0x0003, xlen:0xedcb) - raw\n") << chunk;
    }
}

TEST(InflateDecoder, BytesBeforeAFaultAreDeliveredAndTheFaultStays)
{
    // 'a' 'b', then a distance before the first byte.
    const Bytes stream = FixedBlock({'a', 'b', 258, 1003, 256});
    std::vector<uint8_t> work(size_t(TQInflateDecoder::kWorkBytes), 0);
    MemoryInput input(stream, 4096);
    TQInflateDecoder decoder;
    LogRecorder log;
    decoder.Start(work.data(), &input, "raw", 0);
    uint8_t two[2] = {0, 0};
    // Symbol 258 with distance code 3 asks for distance 4 after two bytes. The request for exactly
    // two is met in full before that fault matters.
    EXPECT_EQ(decoder.Read(two, 2), 2);
    EXPECT_EQ(two[0], 'a');
    EXPECT_EQ(two[1], 'b');
    uint8_t more[8];
    EXPECT_EQ(decoder.Read(more, 8), 0);
    EXPECT_EQ(decoder.GetState(), TQInflateDecoder::kStateFailed);
    // The failed state is permanent: another read gives 0 bytes again and adds no second log line.
    EXPECT_EQ(decoder.Read(more, 8), 0);
    EXPECT_EQ(log.lines.size(), 1u);
}

// ---------------------------------------------------------------------------
// Containers

TEST(Inflate, PlainDataPassesThroughFromItsFirstByte)
{
    Bytes settings = {'T', 'Q', 'a', '2', 1, 0, 0, 0};
    const Bytes more = tqtest::MakeData(5000, 1, 5);
    settings.insert(settings.end(), more.begin(), more.end());
    TQInflate reader;
    // The data begins with the letters TQ and still opens as no container, so similar first
    // letters are not enough.
    ASSERT_EQ(OpenOver(reader, settings), -1);
    EXPECT_FALSE(reader.IsContainer());
    EXPECT_EQ(reader.GetSize(), int64_t(settings.size()));
    EXPECT_TRUE(reader.IsByteForByte());
    // Pieces of 7 bytes cut across the bytes that Open looked at. They must be handed out again in
    // order, with no gap at the point where reading from the file goes on.
    EXPECT_TRUE(ReadAll(reader, 7) == settings);
    EXPECT_EQ(reader.Read(nullptr, 0, 10), 0);
    EXPECT_TRUE(reader.Close());
    // Passed-through data carries no CRC to compare, so closing succeeds but the data does not
    // count as verified.
    EXPECT_FALSE(reader.IsVerified());
}

TEST(Inflate, HeadersThatAreNoContainerPassThrough)
{
    const Bytes data = tqtest::MakeData(1000, 2, 8);
    const Bytes good = WriteContainer(data);
    struct Case {
        const char* name;
        Bytes bytes;
        uint16_t expectedId;
    } cases[] = {
        {"other id expected", good, kTQLayeredTextureId},
        {"flags 8", [&] { Bytes b = good; b[2] = 8; return b; }(), kTQContainerId},
        {"shorter than 12 bytes", Bytes(good.begin(), good.begin() + 11), kTQContainerId},
        {"header cut at 14 bytes", Bytes(good.begin(), good.begin() + 14), kTQContainerId},
        {"empty", Bytes(), kTQContainerId},
    };
    for (const Case& c : cases) {
        TQInflate reader(c.expectedId);
        EXPECT_EQ(OpenOver(reader, c.bytes), -1) << c.name;
        // Whatever Open consumed while looking for a header must come back, even where the data
        // ends inside it, at 0, 11 or 14 bytes.
        EXPECT_TRUE(ReadAll(reader, 100) == c.bytes) << c.name;
        EXPECT_TRUE(reader.Close()) << c.name;
    }
    // The layered texture id is read when it is the one expected.
    Bytes texture = good;
    // Only the second id byte changes. The body and its CRC stay valid, so the id alone decides
    // whether the data is opened as a container.
    texture[1] = 0x74;
    TQInflate reader(kTQLayeredTextureId);
    EXPECT_EQ(OpenOver(reader, texture), 1);
    EXPECT_TRUE(ReadAll(reader, 4096) == data);
    EXPECT_TRUE(reader.Close());
    EXPECT_TRUE(reader.IsVerified());
}

TEST(Inflate, RoundTripsInOneByteAndBulkReads)
{
    // 4095, 4096 and 4097 lie on both sides of a 4 KB buffer edge; 0 checks that an empty
    // container still ends and verifies properly.
    const size_t sizes[] = {0, 1, 4095, 4096, 4097, 100000, 1 << 20};
    uint32_t seed = 40;
    for (size_t size : sizes) {
        for (int kind : {0, 2}) {
            const Bytes data = tqtest::MakeData(size, kind, seed++);
            const Bytes container = WriteContainer(data);
            // The last piece size, 2 MB, is larger than any of the data, so everything arrives in
            // one short read.
            for (int32_t piece : {1, 1000, 1 << 21}) {
                if (piece == 1 && size > 100000) continue;
                TQInflate reader;
                ASSERT_EQ(OpenOver(reader, container), 1);
                EXPECT_EQ(reader.GetSize(), int64_t(size));
                // Starts as true, so the check below also proves that ReadAll has set it.
                bool failed = true;
                EXPECT_TRUE(ReadAll(reader, piece, &failed) == data) << size << " " << piece;
                EXPECT_FALSE(failed);
                EXPECT_EQ(reader.GetTotalRead(), int64_t(size));
                EXPECT_EQ(reader.GetState(), TQInflateDecoder::kStateEnd);
                // At the end of an open container a read gives 0, after Close it gives -1; callers
                // can tell the two apart.
                EXPECT_EQ(reader.Read(nullptr, 0, 1), 0);
                EXPECT_TRUE(reader.Close());
                EXPECT_TRUE(reader.IsVerified()) << size << " " << piece;
                EXPECT_EQ(reader.Read(nullptr, 0, 1), -1);  // closed
            }
        }
    }
}

TEST(Inflate, PasswordOpensAndWrongOrMissingPasswordsAreRefused)
{
    const Bytes data = tqtest::MakeData(20000, 2, 9);
    const Bytes container = WriteContainer(data, "pass word");
    {
        TQInflate reader;
        ASSERT_EQ(OpenOver(reader, container, "pass word"), 1);
        EXPECT_TRUE(ReadAll(reader, 333) == data);
        EXPECT_TRUE(reader.Close());
        EXPECT_TRUE(reader.IsVerified());
    }
    {
        LogRecorder log;
        TQInflate reader;
        // The password differs by one space. Open itself refuses it, before any data is handed
        // out, and leaves the reader closed.
        EXPECT_EQ(OpenOver(reader, container, "password"), 0);
        EXPECT_EQ(log.All(), "[TQInflate]パスワードが間違っている - test\n");
        EXPECT_FALSE(reader.IsOpen());
        EXPECT_EQ(reader.Read(nullptr, 0, 1), -1);
    }
    {
        LogRecorder log;
        TQInflate reader;
        EXPECT_EQ(OpenOver(reader, container, nullptr), 0);
        EXPECT_EQ(log.All(), "[TQInflate]パスワードが必要 - test\n");
    }
    {
        // A body of 8 bytes cannot hold 20,000 bytes: refused as damaged
        // before the key check.
        LogRecorder log;
        Bytes cut = container;
        cut.resize(20 + 8);
        TQInflate reader;
        EXPECT_EQ(OpenOver(reader, cut, "pass word"), 0);
        EXPECT_EQ(log.All(), "[TQInflate]ファイルが破損している - test\n");
    }
}

TEST(Inflate, KeystreamCipheredBodyIsRead)
{
    // Flags 5: the deflate stream XOR-ed with the keystream, no padding.
    const Bytes data = tqtest::MakeData(9000, 2, 10);
    const Bytes stream = tqtest::ZlibDeflate(data, 6);
    // Encrypt changes the buffer in place. The plain stream is kept because the key check is
    // computed from it.
    Bytes body = stream;
    TQRandomCrypt cipher;
    cipher.SetKey("key");
    cipher.Encrypt(body.data(), 0, int32_t(body.size()));
    // The key check is a CRC over the plain body, limited to its first 4096 bytes, so a shorter
    // stream is covered as a whole.
    const size_t checked = body.size() < 4096 ? body.size() : 4096;
    const Bytes container = tqtest::MakeContainer(kTQContainerId, 5, uint32_t(data.size()), tqtest::ZlibCrc(data),
                                                  body, tqtest::ZlibCrc(stream, 0, checked));
    TQInflate reader;
    ASSERT_EQ(OpenOver(reader, container, "key"), 1);
    EXPECT_TRUE(ReadAll(reader, 100) == data);
    EXPECT_TRUE(reader.Close());
    EXPECT_TRUE(reader.IsVerified());
}

TEST(Inflate, StoredBodyIsDeliveredAndChecked)
{
    // Pieces smaller than the input buffer go through it; larger ones are
    // read straight into the caller's buffer, 64 KB at a time.
    const Bytes data = tqtest::MakeData(150000, 0, 12);
    const Bytes container = tqtest::MakeContainer(kTQContainerId, kTQContainerStored, uint32_t(data.size()),
                                                  tqtest::ZlibCrc(data), data);
    // A plain stored container has a 12-byte header, where a deflated one has 16 bytes and an
    // enciphered one 20.
    ASSERT_EQ(container.size(), data.size() + 12);
    // 777 is below the 4 KB input buffer, 4099 just above it and no multiple of it, and 200,000
    // more than the data holds.
    for (int32_t piece : {777, 4099, 200000}) {
        TQInflate reader;
        ASSERT_EQ(OpenOver(reader, container), 1);
        EXPECT_TRUE(reader.IsByteForByte());
        EXPECT_TRUE(ReadAll(reader, piece) == data) << piece;
        EXPECT_TRUE(reader.Close());
        EXPECT_TRUE(reader.IsVerified()) << piece;
    }
    {
        LogRecorder log;
        Bytes wrong = container;
        // The header and size remain valid, so Open and the reads succeed with the right data. The
        // mismatch can be found only when everything has been read, and Close reports it.
        wrong[8] ^= 1;  // the data CRC
        TQInflate reader;
        ASSERT_EQ(OpenOver(reader, wrong), 1);
        EXPECT_TRUE(ReadAll(reader, 4096) == data);
        EXPECT_FALSE(reader.Close());
        EXPECT_FALSE(reader.IsVerified());
        EXPECT_EQ(log.All(), "[TQInflate]CRCエラー - test\n");
    }
    {
        // Stored and Blowfish-enciphered (flags 3): 20-byte header.
        Bytes body = data;
        // Rounds the size up to Blowfish's 8-byte blocks. 150,000 is already a multiple of 8, so
        // nothing is added for this size, but another size would get zero padding.
        body.resize((data.size() + 7) & ~size_t(7), 0);
        const Bytes plain = body;
        TQBlowfish cipher(false, true);
        cipher.SetKey("s");
        cipher.Encrypt(body.data(), 0, int32_t(body.size()));
        const Bytes enciphered = tqtest::MakeContainer(kTQContainerId, 3, uint32_t(data.size()), tqtest::ZlibCrc(data),
                                                       body, tqtest::ZlibCrc(plain, 0, 4096));
        for (int32_t piece : {1000, 4099, 200000}) {
            TQInflate reader;
            ASSERT_EQ(OpenOver(reader, enciphered, "s"), 1);
            // The body is stored but enciphered, so the file's bytes are not the data's bytes,
            // unlike the plain stored body above.
            EXPECT_FALSE(reader.IsByteForByte());
            EXPECT_TRUE(ReadAll(reader, piece) == data) << piece;
            EXPECT_TRUE(reader.Close());
            EXPECT_TRUE(reader.IsVerified()) << piece;
        }
    }
}

TEST(Inflate, PartialAndSkippedReadsCloseTrueButAreNotVerified)
{
    const Bytes data = tqtest::MakeData(50000, 2, 13);
    const Bytes container = WriteContainer(data);
    {
        TQInflate reader;
        ASSERT_EQ(OpenOver(reader, container), 1);
        Bytes half(25000);
        EXPECT_EQ(reader.Read(half.data(), 0, 25000), 25000);
        // Stopping early is not an error: Close succeeds, and the missing check shows only in
        // IsVerified.
        EXPECT_TRUE(reader.Close());
        EXPECT_FALSE(reader.IsVerified());
    }
    {
        TQInflate reader;
        ASSERT_EQ(OpenOver(reader, container), 1);
        Bytes rest(50000);
        // A null buffer skips bytes and still counts them. All 50,000 bytes are passed in the end,
        // yet the skipped part keeps the result from being verified.
        EXPECT_EQ(reader.Read(nullptr, 0, 100), 100);
        EXPECT_EQ(reader.Read(rest.data(), 100, 49900), 49900);
        EXPECT_TRUE(Bytes(rest.begin() + 100, rest.end()) == Bytes(data.begin() + 100, data.end()));
        EXPECT_TRUE(reader.Close());
        EXPECT_FALSE(reader.IsVerified());
    }
}

TEST(Inflate, ReaderCanBeOpenedAgainAfterClose)
{
    const Bytes a = tqtest::MakeData(3000, 2, 14), b = tqtest::MakeData(4000, 1, 15);
    const Bytes ca = WriteContainer(a), cb = WriteContainer(b);
    TQInflate reader;
    ASSERT_EQ(OpenOver(reader, ca), 1);
    EXPECT_TRUE(ReadAll(reader, 100) == a);
    EXPECT_TRUE(reader.Close());
    // Close on a reader with nothing open gives false. It must not disturb the next Open.
    EXPECT_FALSE(reader.Close());  // nothing open
    ASSERT_EQ(OpenOver(reader, cb), 1);
    // Opening clears the verified state of the earlier container, so it cannot be mistaken for a
    // result of this one.
    EXPECT_FALSE(reader.IsVerified());
    EXPECT_TRUE(ReadAll(reader, 100) == b);
    EXPECT_TRUE(reader.Close());
    EXPECT_TRUE(reader.IsVerified());
}

// A file that records its destruction.
class TrackedFile : public TQMemoryFile {
public:
    explicit TrackedFile(bool* destroyed) : destroyed_(destroyed) {}
    // Writes through a pointer to the test's own variable, which can still be read when the object
    // is gone.
    ~TrackedFile() override { *destroyed_ = true; }

private:
    bool* destroyed_;
};

TEST(Inflate, OpenOnABusyReaderOrWithoutFileFails)
{
    const Bytes container = WriteContainer(tqtest::MakeData(100, 1, 16));
    TQInflate reader;
    ASSERT_EQ(OpenOver(reader, container), 1);
    LogRecorder log;
    bool destroyed = false;
    TrackedFile* other = new TrackedFile(&destroyed);
    other->Attach(container.data(), 0, int32_t(container.size()));
    // The refused file is destroyed by the call itself. Ownership passes with every Open, so a
    // caller that deleted the file after a failure would free it twice.
    EXPECT_EQ(reader.Open(other, nullptr, "second"), 0);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(log.All(), "[TQInflate]他のファイルを操作中 - second\n");
    EXPECT_EQ(reader.OpenPath("x.bin", nullptr), 0);
    EXPECT_TRUE(log.Contains("[TQInflate]他のファイルを操作中 - x.bin\n"));
    // The first container is still readable.
    EXPECT_EQ(ReadAll(reader, 10).size(), 100u);
    EXPECT_TRUE(reader.Close());

    log.lines.clear();
    // With neither file nor name, the message shows a null address in the place of the name.
    EXPECT_EQ(reader.Open(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(log.All(), "[TQInflate]ファイルが指定されてない - 0x00000000\n");
}

TEST(Inflate, MessagesNameTheSourceObjectWithoutAName)
{
    Bytes container = WriteContainer(tqtest::MakeData(100, 1, 17), "p");
    TQMemoryFile* file = new TQMemoryFile;
    file->Attach(container.data(), 0, int32_t(container.size()));
    char expected[128];
    // The expected text is made before Open, which takes the object over. The cast keeps the low
    // 32 bits of the address, the eight hex digits that the message shows.
    snprintf(expected, sizeof expected, "[TQInflate]パスワードが必要 - 0x%08x\n",
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(file)));
    LogRecorder log;
    TQInflate reader;
    EXPECT_EQ(reader.Open(file, nullptr), 0);
    EXPECT_EQ(log.All(), expected);
}

TEST(Inflate, DamagedBodiesFailAndCountsStayWithinTheSize)
{
    const Bytes data = tqtest::MakeData(60000, 2, 18);
    const Bytes container = WriteContainer(data);
    std::mt19937 rng(5);
    int decodeErrors = 0, crcErrors = 0;
    for (int round = 0; round < 200; ++round) {
        Bytes damaged = container;
        // The first 16 bytes, the header, stay intact so that Open succeeds; the last five bytes
        // are left out as well.
        const size_t at = 16 + rng() % (damaged.size() - 16 - 5);  // not the ignored trailer
        damaged[at] = uint8_t(damaged[at] ^ (1u << (rng() % 8)));
        LogRecorder log;
        TQInflate reader;
        ASSERT_EQ(OpenOver(reader, damaged), 1);
        int64_t total = 0;
        bool failed = false;
        Bytes buffer(4000);
        for (;;) {
            const int32_t got = reader.Read(buffer.data(), 0, 4000);
            if (got < 0) {
                failed = true;
                break;
            }
            total += got;
            if (got < 4000) break;
        }
        EXPECT_LE(total, int64_t(data.size()));
        const bool closed = reader.Close();
        // A read that failed must not end in a verified result, whatever Close returns.
        EXPECT_FALSE(reader.IsVerified() && failed);
        if (failed) {
            ++decodeErrors;
            EXPECT_FALSE(closed);
            EXPECT_EQ(reader.Read(buffer.data(), 0, 1), -1);
            // The reads after the error and the Close add no lines of their own; the first fault
            // is reported once.
            EXPECT_EQ(log.lines.size(), 1u) << log.All();
        } else if (!closed) {
            // The damaged stream still decoded, so only the CRC comparison in Close could notice
            // the wrong data.
            ++crcErrors;
            EXPECT_EQ(log.All(), "[TQInflate]CRCエラー - test\n");
        } else {
            // A flip that leaves the data intact (an unused bit), or one
            // that shortens the stream: never a verified wrong result.
            EXPECT_TRUE(!reader.IsVerified() || total == int64_t(data.size()));
        }
    }
    // Both kinds of failure have to occur in the 200 rounds, otherwise one of the branches above
    // was not tested at all.
    EXPECT_GT(decodeErrors, 0);
    EXPECT_GT(crcErrors, 0);
}

TEST(Inflate, AfterADecodingErrorReadsAndCloseFail)
{
    // Header size 100, then a stream whose third code is a distance before
    // the first byte.
    const Bytes stream = FixedBlock({'a', 'b', 258, 1003, 256});
    // The header claims 100 bytes, so a read beyond the first two really goes on to the fault and
    // is not ended by the size.
    const Bytes container = tqtest::MakeContainer(kTQContainerId, 0, 100, 0, stream);
    LogRecorder log;
    TQInflate reader;
    ASSERT_EQ(OpenOver(reader, container), 1);
    uint8_t buffer[100];
    EXPECT_EQ(reader.Read(buffer, 0, 2), 2);
    // The container layer turns the fault into -1, where the raw decoder gives a short count.
    // Later reads repeat the -1, and Close fails too.
    EXPECT_EQ(reader.Read(buffer, 2, 10), -1);
    EXPECT_EQ(reader.GetState(), TQInflateDecoder::kStateFailed);
    EXPECT_EQ(reader.Read(buffer, 0, 1), -1);
    EXPECT_FALSE(reader.Close());
    EXPECT_FALSE(reader.IsVerified());
    EXPECT_TRUE(log.Contains("[TQInflate]不明な距離(dist:4 op:")) << log.All();
}

// Malformed containers: each refused (Open 0, a read -1, or a Close that is
// not a verified success) without a crash.
TEST(Inflate, MalformedContainersAreRefused)
{
    const Bytes data = tqtest::MakeData(30000, 2, 19);
    const Bytes good = WriteContainer(data);
    // The deflate stream starts behind the 16-byte header of an unenciphered container.
    const Bytes stream(good.begin() + 16, good.end());
    struct Case {
        const char* name;
        Bytes bytes;
        std::string message;  // empty: any one line
        int32_t opened;
    };
    std::vector<Case> cases;
    cases.push_back({"truncated body", Bytes(good.begin(), good.begin() + 16 + 1000),
                     "[TQInflate]データが足りない - test\n", 1});
    cases.push_back({"body of one byte", Bytes(good.begin(), good.begin() + 17),
                     "[TQInflate]ファイルが破損している - test\n", 0});
    {
        Bytes b = good;
        // Bytes 4 to 7 hold the size, lowest byte first. 30,000 is 0x7530, so replacing the two
        // low bytes is enough to move it a little down or up.
        b[4] = 0x10;
        b[5] = 0x75;  // 29,968: fewer than the stream holds
        cases.push_back({"size smaller than the data", b, "[TQInflate]CRCエラー - test\n", 1});
    }
    {
        Bytes b = good;
        b[4] = 0x50;
        b[5] = 0x75;  // 30,032: more than the stream holds
        cases.push_back({"size larger than the data", b, "[TQInflate]データが足りない - test\n", 1});
    }
    {
        Bytes b = good;
        // A size of 4 GB - 1 cannot come from so small a body, so Open refuses it before any
        // decoding.
        b[4] = b[5] = b[6] = b[7] = 0xFF;
        cases.push_back({"size beyond any expansion", b, "[TQInflate]ファイルが破損している - test\n", 0});
    }
    {
        // A stored body has to hold at least as many bytes as the header claims; one byte too few
        // is found by Open.
        const Bytes tiny = tqtest::MakeContainer(kTQContainerId, kTQContainerStored, 1000, 0, Bytes(999, 1));
        cases.push_back({"stored body shorter than its size", tiny, "[TQInflate]ファイルが破損している - test\n", 0});
    }
    {
        Bytes b = good;
        // Bytes 12 to 15 hold the CRC of the data. The stream itself is intact, so the error comes
        // from Close.
        b[12] ^= 0x40;
        cases.push_back({"wrong data CRC", b, "[TQInflate]CRCエラー - test\n", 1});
    }
    {
        Bytes s = stream;
        // Bits 1 and 2 are the block type. Both are set and the other bits kept, so the
        // final-block flag stays as it was.
        s[0] = uint8_t((s[0] & ~6u) | 6u);  // block type 3
        cases.push_back({"bad block type", WrapStream(s, data), "[TQInflate]不正なブロックタイプ - test\n", 1});
    }
    // Distance code 1 means distance 2, but a single byte has been decoded. The four bytes given
    // as data match what the header would claim for one literal and a match of three.
    cases.push_back({"bad distance", WrapStream(FixedBlock({'a', 257, 1001, 256}), Bytes(4, 'a')),
                     "[TQInflate]不明な距離(dist:2 op:", 1});
    for (const MalformedStream& m : MalformedStreams()) {
        if (m.stream.empty()) continue;
        std::string message = m.message;
        // Through the container the messages end with the name given to Open, so the ending is
        // exchanged. Messages that stop at "op:" do not contain it and remain as they are.
        const size_t raw = message.find(" - raw\n");
        if (raw != std::string::npos) message.replace(raw, 7, " - test\n");
        cases.push_back({m.name, WrapStream(m.stream, Bytes(10, 0)), message, 1});
    }
    for (const Case& c : cases) {
        LogRecorder log;
        TQInflate reader;
        const int32_t opened = OpenOver(reader, c.bytes);
        EXPECT_EQ(opened, c.opened) << c.name;
        // Asked before Close, while the reader can still tell it; the reads must not deliver more
        // than this.
        const int64_t size = reader.GetSize();
        bool failed = false;
        const Bytes got = ReadAll(reader, 1000, &failed);
        EXPECT_LE(int64_t(got.size()), size) << c.name;
        const bool closed = reader.Close();
        EXPECT_FALSE(closed && reader.IsVerified()) << c.name;
        if (opened == 1) {
            // Where Open accepted the container, the damage must show later: in a read, in Close
            // or in a count below the size.
            EXPECT_TRUE(failed || !closed || int64_t(got.size()) < size) << c.name;
        }
        if (!c.message.empty()) {
            EXPECT_TRUE(log.Contains(c.message)) << c.name << ": " << log.All();
        }
        EXPECT_EQ(log.lines.size(), c.message.empty() ? 0u : 1u) << c.name << ": " << log.All();
    }
}

// ---------------------------------------------------------------------------
// TQInflateFile

TEST(InflateFile, TypedReadsOverAContainer)
{
    // The typed values are written to a memory file first, so the container holds exactly the
    // bytes that the typed reads expect.
    TQMemoryFile plain;
    ASSERT_TRUE(plain.Create(8192, false));
    plain.WriteInt32(-5);
    plain.WriteUInt16(0xBEEF);
    plain.WriteDouble(2.5);
    plain.WriteLengthString(TQString("layer"));
    const Bytes data(plain.GetBuffer(), plain.GetBuffer() + plain.GetSize());
    const Bytes container = WriteContainer(data);

    TQInflate reader;
    ASSERT_EQ(OpenOver(reader, container), 1);
    TQInflateFile file;
    ASSERT_TRUE(file.Open(&reader, false));
    // The second Open is refused without losing the first reader; the reads below still come from
    // it.
    EXPECT_FALSE(file.Open(&reader, false));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetSize(), int64_t(data.size()));
    EXPECT_EQ(file.ReadInt32(0), -5);
    EXPECT_EQ(file.ReadUInt16(0), 0xBEEF);
    EXPECT_EQ(file.ReadDouble(0), 2.5);
    const TQString name = file.ReadLengthString();
    EXPECT_EQ(std::string(name.GetData(), size_t(name.GetLength())), "layer");
    EXPECT_TRUE(file.GetReadStatus());
    EXPECT_EQ(file.Tell(), 0);  // deflated: no position
    // All the data has been read, so the default comes back and the status turns false, as with
    // any other TQFile.
    EXPECT_EQ(file.ReadInt32(77), 77);
    EXPECT_FALSE(file.GetReadStatus());
    // The reader was passed as not owned, so closing the file ends just the file's use of it, and
    // the test closes the reader itself.
    EXPECT_TRUE(file.Close(false));
    EXPECT_EQ(file.Read(nullptr, 0, 1), -1);
    // Not owned: the reader stays open.
    EXPECT_TRUE(reader.IsOpen());
    EXPECT_TRUE(reader.Close());
}

TEST(InflateFile, TellFollowsPassedThroughDataAndOwnedReadersAreDestroyed)
{
    const Bytes data = tqtest::MakeData(100, 1, 20);
    TQInflate* reader = new TQInflate;
    ASSERT_EQ(OpenOver(*reader, data), -1);
    TQInflateFile file;
    // True hands the reader over to the file, which is why it was made with new and is not deleted
    // here.
    ASSERT_TRUE(file.Open(reader, true));
    EXPECT_EQ(file.ReadInt32(0), int32_t(tqtest::Word32At(data, 0)));
    EXPECT_EQ(file.Tell(), 4);
    // Passed-through data has a position that follows reads and skips: 4 bytes for the integer and
    // 10 skipped give 14.
    EXPECT_TRUE(file.Skip(10));
    EXPECT_EQ(file.Tell(), 14);
    EXPECT_TRUE(file.Close(true));  // destroys the reader (checked under ASan)
}

// ---------------------------------------------------------------------------
// InflateMemory and OpenPath

TEST(InflateMemory, InflatesContainersAndCopiesPlainData)
{
    const Bytes data = tqtest::MakeData(100000, 2, 21);
    const Bytes container = WriteContainer(data);
    int32_t size = 0;
    // The result is a new block that the caller has to release with GlobalFree; the size comes
    // back through the last argument.
    void* block = InflateMemory(container.data(), int32_t(container.size()), &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, int32_t(data.size()));
    EXPECT_EQ(memcmp(block, data.data(), data.size()), 0);
    GlobalFree(block);

    // Data that is no container is copied into such a block as well, so callers free the result in
    // the same way.
    block = InflateMemory(data.data(), int32_t(data.size()), &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, int32_t(data.size()));
    EXPECT_EQ(memcmp(block, data.data(), data.size()), 0);
    GlobalFree(block);
}

TEST(InflateMemory, RefusesWhatItCannotVerify)
{
    const Bytes data = tqtest::MakeData(30000, 2, 22);
    const Bytes good = WriteContainer(data);
    int32_t size = 0;
    // Impossible size: refused before any allocation.
    Bytes huge = good;
    // Changes the highest byte of the size, which then claims over 2 GB for a small body. The size
    // comes back as -1.
    huge[7] = 0x7F;
    EXPECT_EQ(InflateMemory(huge.data(), int32_t(huge.size()), &size), nullptr);
    EXPECT_EQ(size, -1);
    // Larger than the data: fewer bytes came.
    Bytes larger = good;
    larger[4] = uint8_t(larger[4] + 1);
    EXPECT_EQ(InflateMemory(larger.data(), int32_t(larger.size()), &size), nullptr);
    // Null with the size from the header, 30,001: the size was plausible, but the data did not
    // fill it. A null result therefore has to be tested before the size is used.
    EXPECT_EQ(size, int32_t(data.size()) + 1);
    // CRC mismatch.
    Bytes wrong = good;
    // One of the four CRC bytes at 12 to 15. Every byte decodes, but data that does not match its
    // CRC is not returned.
    wrong[13] ^= 1;
    EXPECT_EQ(InflateMemory(wrong.data(), int32_t(wrong.size()), &size), nullptr);
    // Empty container.
    const Bytes empty = WriteContainer(Bytes());
    EXPECT_EQ(InflateMemory(empty.data(), int32_t(empty.size()), &size), nullptr);
    // An empty container gives null too, but with size 0, which tells it from refused input with
    // size -1.
    EXPECT_EQ(size, 0);
    EXPECT_EQ(InflateMemory(nullptr, 10, &size), nullptr);
    EXPECT_EQ(size, -1);
}

TEST(InflateMemory, SizeCapHoldsForHighlyCompressibleData)
{
    // A body of 1.1 MB could expand past the 1 GB cap: build the header by
    // hand with a size of 1 GB + 1 over a body of zeros' deflate stream.
    const Bytes stream = tqtest::ZlibDeflate(Bytes(2000000, 0), 9);
    Bytes body = stream;
    // Deflate can expand about 1032 times, so 1,100,000 bytes could hold some 1.13 GB. The claimed
    // size is therefore possible, and only the memory limit can refuse it.
    body.resize(1100000, 0);
    const Bytes container = tqtest::MakeContainer(kTQContainerId, 0, uint32_t(kTQInflateMemoryLimit + 1), 0, body);
    int32_t size = 0;
    EXPECT_EQ(InflateMemory(container.data(), int32_t(container.size()), &size), nullptr);
    // The refused size is reported, so the caller can see what the container asked for.
    EXPECT_EQ(size, int32_t(kTQInflateMemoryLimit + 1));
}

TEST(Inflate, OpenPathReadsFixturesAndReportsMissingFiles)
{
    TQInflate reader;
    ASSERT_EQ(reader.OpenPath(tqtest::SourcePath("tests/core/io/data/container-password.bin").c_str(), "tequo"), 1);
    const Bytes text = ReadAll(reader, 4096);
    EXPECT_TRUE(reader.Close());
    EXPECT_TRUE(reader.IsVerified());
    const std::string expected = "Compressed container fixture: enciphered with the password tequo.\n";
    std::string all;
    for (int i = 0; i < 40; ++i) all += expected;
    EXPECT_EQ(std::string(text.begin(), text.end()), all);

    // The same reader opens a second file after Close, this time one without a container, and
    // gives -1.
    ASSERT_EQ(reader.OpenPath(tqtest::SourcePath("tests/core/io/data/settings-plain.bin").c_str(), nullptr), -1);
    const Bytes plain = ReadAll(reader, 3);
    // The comparison below reads four bytes, so the test must stop here if fewer have come.
    ASSERT_GE(plain.size(), 4u);
    EXPECT_EQ(std::string(plain.begin(), plain.begin() + 4), "TQa2");
    EXPECT_TRUE(reader.Close());

    LogRecorder log;
    const std::string missing = tqtest::SourcePath("tests/core/io/data/no-such-file.bin");
    EXPECT_EQ(reader.OpenPath(missing.c_str(), nullptr), 0);
    EXPECT_EQ(log.All(), "[TQInflate]ファイルが開けない - " + missing + "\n");
}

// ---------------------------------------------------------------------------
// Seeded corruption: never a crash, an over-read or a wrong verified result.

TEST(InflateFuzz, CorruptedContainersNeverCrash)
{
    // The fixed seed gives the same damage in every run, so a failing iteration can be repeated.
    std::mt19937 rng(31337);
    std::vector<Bytes> originals, containers;
    for (int i = 0; i < 6; ++i) {
        // The originals are kept beside their containers under the same index, because a verified
        // result is compared with them. Their sizes run from 500 to 20,499 bytes over four kinds
        // of data.
        originals.push_back(tqtest::MakeData(500 + rng() % 20000, i % 4, uint32_t(100 + i)));
        containers.push_back(WriteContainer(originals.back()));
    }
    // A stored-block container and a fixed-code one as well.
    originals.push_back(tqtest::MakeData(3000, 0, 7));
    containers.push_back(WrapStream(tqtest::ZlibDeflate(originals.back(), 0), originals.back()));
    originals.push_back(tqtest::MakeData(3000, 2, 8));
    containers.push_back(WrapStream(tqtest::ZlibDeflate(originals.back(), 6, Z_FIXED), originals.back()));

    Bytes buffer(1 << 16);
    for (int iteration = 0; iteration < 3000; ++iteration) {
        const size_t which = rng() % containers.size();
        Bytes bytes = containers[which];
        const int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            // The edits stay behind the first 16 bytes, so the header with its size and CRC
            // remains true to the original data.
            const size_t at = 16 + rng() % (bytes.size() - 16);
            switch (rng() % 4) {
            case 0:
                bytes[at] = uint8_t(rng());
                break;
            case 1:
                bytes[at] = uint8_t(bytes[at] ^ (1u << (rng() % 8)));
                break;
            case 2:
                bytes.resize(at);
                break;
            default:
                bytes.insert(bytes.begin() + at, uint8_t(rng()));
                break;
            }
            // A cut can leave just the 16 header bytes. Another edit would then take a remainder
            // by zero.
            if (bytes.size() <= 16) break;
        }
        SetLogObserver(nullptr, nullptr);
        TQInflate reader;
        const int32_t opened = OpenOver(reader, bytes);
        int64_t total = 0;
        const int32_t piece = int32_t(1 + rng() % 70000);
        // Pieces can be up to 70,000 bytes, more than the 65,536 the buffer starts with.
        if (size_t(piece) > buffer.size()) buffer.resize(size_t(piece));
        Bytes out;
        for (;;) {
            const int32_t got = reader.Read(buffer.data(), 0, piece);
            if (got < 0) break;
            total += got;
            out.insert(out.end(), buffer.begin(), buffer.begin() + got);
            if (got < piece) break;
        }
        // However the body is damaged, the size in the header limits what is delivered.
        ASSERT_LE(total, reader.GetSize());
        reader.Close();
        // Failed, short or unverified results are accepted in any form; what must hold is that a
        // verified one equals the original.
        if (opened == 1 && reader.IsVerified()) {
            // A verified result is the original data (a flip in bytes the
            // decoder never reads, such as the trailer).
            ASSERT_TRUE(out == originals[which]) << iteration;
        }
    }
}

TEST(InflateFuzz, RandomBytesAsRawStreamsNeverCrash)
{
    std::mt19937 rng(4711);
    for (int iteration = 0; iteration < 2000; ++iteration) {
        Bytes stream = tqtest::MakeData(1 + rng() % 600, 0, rng());
        // Steer a share of them into dynamic and fixed blocks.
        if (iteration % 3 == 0) stream[0] = uint8_t((stream[0] & ~6u) | 4u);
        // Sets the two type bits to 1 for the fixed codes; the line above sets them to 2 for
        // dynamic blocks. The remaining third keeps its random type.
        if (iteration % 3 == 1) stream[0] = uint8_t((stream[0] & ~6u) | 2u);
        SetLogObserver(nullptr, nullptr);
        // The output limit of 1 MB is needed because random data can decode to a long run of valid
        // blocks.
        const DecodeResult r = Decode(stream, 1 + rng() % 5000, 1 + rng() % 64, 1 << 20);
        // Decoding has to finish or fail. Any other state is accepted only where the output limit
        // stopped the loop.
        ASSERT_TRUE(r.state == TQInflateDecoder::kStateEnd || r.state == TQInflateDecoder::kStateFailed ||
                    r.data.size() >= (1u << 20))
            << iteration;
    }
}

} // namespace
