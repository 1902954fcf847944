// CRC-32 by slicing by sixteen: table k gives the CRC contribution of a byte
// followed by k zero bytes, so sixteen bytes are folded per step.
#include "core/TQCrc32.h"

#include <string.h>

namespace {

struct CrcTables {
    uint32_t t[16][256];
};

constexpr CrcTables MakeCrcTables()
{
    CrcTables tables{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        tables.t[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i) {
        for (int k = 1; k < 16; ++k) {
            const uint32_t prev = tables.t[k - 1][i];
            tables.t[k][i] = (prev >> 8) ^ tables.t[0][prev & 0xFFu];
        }
    }
    return tables;
}

constexpr CrcTables kCrc = MakeCrcTables();

// The contribution of the four bytes of word, followed by `after` bytes.
inline uint32_t CrcWord(uint32_t word, int after)
{
    return kCrc.t[after + 3][word & 0xFFu] ^ kCrc.t[after + 2][(word >> 8) & 0xFFu] ^
           kCrc.t[after + 1][(word >> 16) & 0xFFu] ^ kCrc.t[after][word >> 24];
}

} // namespace

uint32_t UpdateCrc32(uint32_t crc, const void* data, size_t count)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (count >= 16) {
        uint32_t w[4];
        memcpy(w, p, 16);
        crc = CrcWord(w[0] ^ crc, 12) ^ CrcWord(w[1], 8) ^ CrcWord(w[2], 4) ^ CrcWord(w[3], 0);
        p += 16;
        count -= 16;
    }
    while (count-- > 0) crc = (crc >> 8) ^ kCrc.t[0][(crc ^ *p++) & 0xFFu];
    return crc;
}

const uint32_t* GetCrc32Table()
{
    return kCrc.t[0];
}
