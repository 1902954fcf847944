// Little-endian 32-bit fields of the stored records of the document model.
#pragma once

#include <stdint.h>

namespace tqdocument {

inline int32_t ReadLE32(const uint8_t* b)
{
    return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

inline void PutLE32(uint8_t* b, uint32_t value)
{
    b[0] = static_cast<uint8_t>(value);
    b[1] = static_cast<uint8_t>(value >> 8);
    b[2] = static_cast<uint8_t>(value >> 16);
    b[3] = static_cast<uint8_t>(value >> 24);
}

} // namespace tqdocument
