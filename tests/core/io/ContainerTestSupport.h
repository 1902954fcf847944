// Helpers of the compressed container tests: zlib as the independent
// reference (raw deflate and inflate, CRC-32), a debug-log recorder, a
// deflate bit writer for hand-made streams, and container builders.
#pragma once

#include "core/TQLog.h"
#include "core/io/TQDeflate.h"

#include <zlib.h>

#include <stdint.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

namespace tqtest {

typedef std::vector<uint8_t> Bytes;

// Records the debug-log lines written while it lives.
class LogRecorder {
public:
    LogRecorder() { SetLogObserver(&LogRecorder::Observe, this); }
    ~LogRecorder() { SetLogObserver(nullptr, nullptr); }

    // True when some line contains text (both Shift-JIS).
    bool Contains(const std::string& text) const
    {
        for (const std::string& line : lines) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
    std::string All() const
    {
        std::string all;
        for (const std::string& line : lines) all += line;
        return all;
    }

    std::vector<std::string> lines;

private:
    static void Observe(const char* message, void* context)
    {
        static_cast<LogRecorder*>(context)->lines.push_back(message);
    }
};

inline uint32_t ZlibCrc(const Bytes& data, size_t offset = 0, size_t count = size_t(-1))
{
    if (count == size_t(-1)) count = data.size() - offset;
    return uint32_t(crc32(0L, data.data() + offset, uInt(count)));
}

inline uint32_t Word32At(const Bytes& b, size_t offset)
{
    return uint32_t(b[offset]) | (uint32_t(b[offset + 1]) << 8) | (uint32_t(b[offset + 2]) << 16) |
           (uint32_t(b[offset + 3]) << 24);
}

inline void PutWord16(Bytes& b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

inline void PutWord32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// zlib's raw deflate of data. flushEvery > 0 inserts a flush (flushMode)
// after every flushEvery input bytes; switchLevels alternates level and
// strategy between pieces, which mixes stored, fixed and dynamic blocks.
inline Bytes ZlibDeflate(const Bytes& data, int level, int strategy = Z_DEFAULT_STRATEGY, int memLevel = 8,
                         size_t flushEvery = 0, int flushMode = Z_SYNC_FLUSH, bool switchLevels = false)
{
    z_stream z;
    memset(&z, 0, sizeof z);
    deflateInit2(&z, level, Z_DEFLATED, -15, memLevel, strategy);
    Bytes out(deflateBound(&z, uLong(data.size())) * 2 + 1024);
    size_t done = 0;
    size_t piece = 0;
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    do {
        const size_t n = flushEvery > 0 && data.size() - done > flushEvery ? flushEvery : data.size() - done;
        if (switchLevels && piece > 0) {
            const int levels[4] = {0, 1, 6, 9};
            const int strategies[4] = {Z_DEFAULT_STRATEGY, Z_FIXED, Z_HUFFMAN_ONLY, Z_RLE};
            deflateParams(&z, levels[piece % 4], strategies[(piece / 4) % 4]);
        }
        z.next_in = const_cast<Bytef*>(data.data() + done);
        z.avail_in = uInt(n);
        done += n;
        const bool last = done == data.size();
        deflate(&z, last ? Z_FINISH : (flushEvery > 0 ? flushMode : Z_NO_FLUSH));
        ++piece;
    } while (done < data.size());
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// zlib's raw inflate; false when the stream is not complete and valid.
inline bool ZlibInflate(const Bytes& stream, size_t expected, Bytes* out)
{
    z_stream z;
    memset(&z, 0, sizeof z);
    inflateInit2(&z, -15);
    out->assign(expected + 1, 0);
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = uInt(stream.size());
    z.next_out = out->data();
    z.avail_out = uInt(out->size());
    const int result = inflate(&z, Z_FINISH);
    out->resize(z.total_out);
    inflateEnd(&z);
    return result == Z_STREAM_END;
}

// Test data of a few kinds, from a seed.
inline Bytes MakeData(size_t size, int kind, uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes data(size);
    for (size_t i = 0; i < size; ++i) {
        switch (kind) {
        case 0:  // random bytes
            data[i] = uint8_t(rng());
            break;
        case 1:  // short repeating text
            data[i] = uint8_t("tequo paint layer "[i % 18]);
            break;
        case 2:  // copies of recent bytes with some noise
            data[i] = (rng() % 16 == 0 || i == 0) ? uint8_t(rng()) : data[i - 1 - rng() % (i < 40 ? i : 40)];
            break;
        default:  // few symbols, long runs
            data[i] = uint8_t((i / (1 + rng() % 64)) % 3);
            break;
        }
    }
    return data;
}

// Writes a deflate bit stream, least significant bit first.
class BitWriter {
public:
    void Put(uint32_t value, int bits)
    {
        for (int i = 0; i < bits; ++i) PutBit((value >> i) & 1u);
    }
    // A Huffman code, most significant bit first.
    void PutCode(uint32_t code, int length)
    {
        for (int i = length - 1; i >= 0; --i) PutBit((code >> i) & 1u);
    }
    void AlignToByte()
    {
        while (count_ != 0) PutBit(0);
    }
    // Fixed-code literal/length symbol.
    void PutFixedSymbol(uint32_t symbol)
    {
        if (symbol < 144) {
            PutCode(0x30 + symbol, 8);
        } else if (symbol < 256) {
            PutCode(0x190 + symbol - 144, 9);
        } else if (symbol < 280) {
            PutCode(symbol - 256, 7);
        } else {
            PutCode(0xC0 + symbol - 280, 8);
        }
    }
    void PutFixedDistance(uint32_t code) { PutCode(code, 5); }
    Bytes Finish()
    {
        Bytes out = bytes_;
        if (count_ != 0) out.push_back(current_);
        return out;
    }
    size_t BitCount() const { return bytes_.size() * 8 + size_t(count_); }

private:
    void PutBit(uint32_t bit)
    {
        current_ = uint8_t(current_ | (bit << count_));
        if (++count_ == 8) {
            bytes_.push_back(current_);
            current_ = 0;
            count_ = 0;
        }
    }

    Bytes bytes_;
    uint8_t current_ = 0;
    int count_ = 0;
};

// Canonical codes (most significant bit first) of a set of code lengths.
inline std::vector<uint32_t> CanonicalCodes(const std::vector<uint8_t>& lengths)
{
    uint32_t perLength[16] = {0};
    for (uint8_t l : lengths) ++perLength[l];
    perLength[0] = 0;
    uint32_t next[16] = {0};
    uint32_t code = 0;
    for (int len = 1; len < 16; ++len) {
        code = (code + perLength[len - 1]) << 1;
        next[len] = code;
    }
    std::vector<uint32_t> codes(lengths.size(), 0);
    for (size_t s = 0; s < lengths.size(); ++s) {
        if (lengths[s] != 0) codes[s] = next[lengths[s]]++;
    }
    return codes;
}

// Writes a dynamic block header for the given literal/length and distance
// code lengths, each length as its own code-length symbol (symbols 0-12 of
// four bits, 13-18 of five: a complete set). Returns the literal/length
// and distance codes for the block's symbols.
struct DynamicCodes {
    std::vector<uint8_t> litLengths;
    std::vector<uint32_t> litCodes;
    std::vector<uint8_t> distLengths;
    std::vector<uint32_t> distCodes;

    void PutLiteral(BitWriter& w, uint32_t symbol) const { w.PutCode(litCodes[symbol], litLengths[symbol]); }
    void PutDistance(BitWriter& w, uint32_t symbol) const { w.PutCode(distCodes[symbol], distLengths[symbol]); }
};

inline const uint8_t* CodeLengthOrder()
{
    static const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    return order;
}

inline std::vector<uint8_t> PlainCodeLengthLengths()
{
    std::vector<uint8_t> cl(19, 4);
    for (int s = 13; s < 19; ++s) cl[size_t(s)] = 5;
    return cl;
}

// Writes BFINAL, type 2, HLIT, HDIST, HCLEN 19 and the code-length code
// lengths clLengths; then the lengths of lit and dist one symbol each.
inline DynamicCodes PutDynamicHeader(BitWriter& w, bool final, const std::vector<uint8_t>& lit,
                                     const std::vector<uint8_t>& dist,
                                     const std::vector<uint8_t>& clLengths = PlainCodeLengthLengths())
{
    w.Put(final ? 1 : 0, 1);
    w.Put(2, 2);
    w.Put(uint32_t(lit.size() - 257), 5);
    w.Put(uint32_t(dist.size() - 1), 5);
    w.Put(19 - 4, 4);
    for (int i = 0; i < 19; ++i) w.Put(clLengths[CodeLengthOrder()[i]], 3);
    const std::vector<uint32_t> clCodes = CanonicalCodes(clLengths);
    for (uint8_t l : lit) w.PutCode(clCodes[l], clLengths[l]);
    for (uint8_t l : dist) w.PutCode(clCodes[l], clLengths[l]);
    DynamicCodes codes;
    codes.litLengths = lit;
    codes.litCodes = CanonicalCodes(lit);
    codes.distLengths = dist;
    codes.distCodes = CanonicalCodes(dist);
    return codes;
}

// A container as the writer lays it out, built by hand: id, flags, size,
// CRC words (key check when enciphered) and the body as given.
inline Bytes MakeContainer(uint16_t id, uint16_t flags, uint32_t size, uint32_t dataCrc, const Bytes& body,
                           uint32_t keyCheck = 0)
{
    Bytes out;
    PutWord16(out, id);
    PutWord16(out, flags);
    PutWord32(out, size);
    const bool enciphered = (flags & kTQContainerEnciphered) != 0;
    if ((flags & kTQContainerStored) != 0 && !enciphered) {
        PutWord32(out, dataCrc);
    } else {
        PutWord32(out, ZlibCrc(body));
        PutWord32(out, dataCrc);
        if (enciphered) PutWord32(out, keyCheck);
    }
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

} // namespace tqtest
