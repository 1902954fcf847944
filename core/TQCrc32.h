// CRC-32 of ISO 3309 / ITU-T V.42 (reflected polynomial 0xEDB88320, initial
// value 0xFFFFFFFF, final complement), the one checksum of the system: the
// compressed container, text hashes, VM type ids, key seeds and bitmap
// checksums all use it.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Continues a CRC-32 register over count bytes, without the initial value
// or the final complement (the caller supplies both):
// ~UpdateCrc32(0xFFFFFFFF, data, n) is the CRC of data. Sixteen bytes per
// step, so it keeps up with the inflater.
uint32_t UpdateCrc32(uint32_t crc, const void* data, size_t count);

// The complete CRC-32 of count bytes.
inline uint32_t ComputeCrc32(const void* data, size_t count)
{
    return ~UpdateCrc32(0xFFFFFFFFu, data, count);
}

// The 256-entry byte table, for callers that feed bytes one at a time
// (crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8)).
const uint32_t* GetCrc32Table();
