// The raw decoder's fast loop with a match that reaches one byte before the
// first byte decoded. Short "too far" streams only ever reach the slow
// symbol path (fewer than 8 input bytes left); here enough data follows the
// match that the fast loop must refuse it.
#include "core/io/TQInflateDecoder.h"

#include "tests/core/io/ContainerTestSupport.h"

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

using tqtest::BitWriter;
using tqtest::Bytes;
using tqtest::LogRecorder;

namespace {

class ChunkInput : public TQInflateInput {
public:
    ChunkInput(const Bytes& bytes, size_t chunk) : bytes_(bytes), chunk_(chunk) {}
    int32_t ReadInput(uint8_t* buffer, int32_t capacity) override
    {
        size_t n = bytes_.size() - offset_;
        if (n > size_t(capacity)) n = size_t(capacity);
        if (n > chunk_) n = chunk_;
        if (n > 0) memcpy(buffer, bytes_.data() + offset_, n);
        offset_ += n;
        return int32_t(n);
    }

private:
    const Bytes& bytes_;
    size_t chunk_;
    size_t offset_ = 0;
};

// A fixed block: 16 literals, a match of length 3 at distance (16 or 17,
// distance codes 7 and 8 with their extra bits), 40 more literals, end.
Bytes MatchAfterSixteenBytes(uint32_t distance)
{
    BitWriter w;
    w.Put(1, 1);
    w.Put(1, 2);
    for (uint32_t i = 0; i < 16; ++i) w.PutFixedSymbol('a' + i);
    w.PutFixedSymbol(257);
    if (distance == 16) {
        w.PutFixedDistance(7);  // 13..16
        w.Put(3, 2);
    } else {
        w.PutFixedDistance(8);  // 17..24
        w.Put(distance - 17, 3);
    }
    for (int i = 0; i < 40; ++i) w.PutFixedSymbol('z');
    w.PutFixedSymbol(256);
    return w.Finish();
}

} // namespace

TEST(InflateDecoderFastPath, MatchOneByteBeyondTheHistoryFails)
{
    for (size_t chunk : {size_t(4096), size_t(1)}) {
        for (uint32_t distance : {16u, 17u}) {
            const Bytes stream = MatchAfterSixteenBytes(distance);
            std::vector<uint8_t> work(size_t(TQInflateDecoder::kWorkBytes), 0xEE);
            ChunkInput input(stream, chunk);
            TQInflateDecoder decoder;
            LogRecorder log;
            decoder.Start(work.data(), &input, "raw", 0);
            Bytes out(128, 0);
            const int32_t got = decoder.Read(out.data(), 128);
            if (distance == 16) {
                // The first byte is as far back as a match may reach.
                ASSERT_EQ(59, got) << chunk;
                EXPECT_EQ(TQInflateDecoder::kStateEnd, decoder.GetState()) << chunk;
                EXPECT_EQ(Bytes({'a', 'b', 'c'}), Bytes(out.begin() + 16, out.begin() + 19)) << chunk;
                EXPECT_TRUE(log.lines.empty()) << log.All();
            } else {
                EXPECT_EQ(TQInflateDecoder::kStateFailed, decoder.GetState()) << chunk;
                EXPECT_TRUE(log.Contains("[TQInflate]不明な距離(dist:17 op:")) << chunk << ": " << log.All();
                EXPECT_LE(got, 16) << chunk;
            }
            decoder.Stop();
        }
    }
}
