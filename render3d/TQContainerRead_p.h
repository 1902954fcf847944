// Reading the rest of a compressed container so that its closing check
// covers the whole content (the model file and the layered texture).
#pragma once

#include <stdint.h>

#include <new>

#include "core/io/TQInflate.h"

namespace render3d {

// Reads everything the reader still holds into a scratch block (a skipped
// byte would switch the CRC check off); false when a read fails.
inline bool ReadContainerRest(TQInflate& reader)
{
    const int32_t kPiece = 64 * 1024;
    uint8_t* scratch = new (std::nothrow) uint8_t[kPiece];
    if (!scratch) return false;
    bool ok = true;
    for (int64_t left = reader.GetSize() - reader.GetTotalRead(); ok && left > 0;) {
        const int32_t piece = left > kPiece ? kPiece : static_cast<int32_t>(left);
        ok = reader.Read(scratch, 0, piece) == piece;
        left -= piece;
    }
    delete[] scratch;
    return ok;
}

// Reads the rest and closes the reader: true when the content is intact
// (a container whose CRC covered every byte, or plain data passed through
// when that is allowed).
inline bool FinishContainer(TQInflate& reader, bool allowPlain)
{
    const bool container = reader.IsContainer();
    const bool read = container && ReadContainerRest(reader);
    const bool closed = reader.Close();
    if (!container) return allowPlain && closed;
    return read && closed && reader.IsVerified();
}

} // namespace render3d
