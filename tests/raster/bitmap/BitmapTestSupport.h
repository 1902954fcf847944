// Helpers of the bitmap tests: memory files over byte vectors (one that
// records its destruction, one whose writes fail on demand), fixture
// loading, a BMP builder for hand-made and damaged files, and TQcb record
// building.
#pragma once

#include <stdint.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/io/TQDeflate.h"
#include "core/io/TQMemoryFile.h"
#include "raster/bitmap/TQBitmap.h"
#include "tests/support/TestSupport.h"

namespace bmptest {

typedef std::vector<uint8_t> Bytes;

// A memory file over caller bytes that records its destruction.
class TrackedFile : public TQMemoryFile {
public:
    explicit TrackedFile(bool* destroyed = nullptr) : destroyed_(destroyed) {}
    ~TrackedFile() override
    {
        if (destroyed_) *destroyed_ = true;
    }

private:
    bool* destroyed_;
};

// A new file over bytes (the vector must outlive it), positioned at offset.
inline TrackedFile* FileOver(const Bytes& bytes, int32_t offset = 0, bool* destroyed = nullptr)
{
    TrackedFile* file = new TrackedFile(destroyed);
    file->Attach(bytes.data(), offset, static_cast<int32_t>(bytes.size()));
    return file;
}

// A writing memory file whose writes fail after allowedWrites bytes.
class FailingFile : public TQMemoryFile {
public:
    explicit FailingFile(int64_t allowedBytes) : allowed_(allowedBytes) { Create(256, false); }
    bool Write(const void* buffer, int32_t position, int32_t count) override
    {
        if (written_ + count > allowed_) return false;
        written_ += count;
        return TQMemoryFile::Write(buffer, position, count);
    }

private:
    int64_t allowed_;
    int64_t written_ = 0;
};

inline Bytes Contents(TQMemoryFile& file)
{
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.GetSize());
}

inline Bytes ReadFixture(const std::string& name)
{
    return tqtest::ReadSourceFile("tests/raster/bitmap/data/" + name);
}

inline void Put16(Bytes& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
inline uint32_t Get32(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
inline void Set32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// A BMP (or, without the file header, a packed DIB) from its parts; the
// pixel bytes are given as stored (rows padded, in file order).
struct BmpParts {
    int32_t width = 2;
    int32_t height = 2;
    uint16_t bits = 24;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    uint32_t headerSize = 40;
    Bytes headerExtra;  // header bytes after the first 40 (headerSize - 40 of them)
    Bytes masks;
    Bytes palette;
    Bytes gap;
    Bytes pixels;
    int64_t offBits = -1;  // -1: right after header, masks, palette and gap
};

inline Bytes MakeDib(const BmpParts& p)
{
    Bytes b;
    Put32(b, p.headerSize);
    Put32(b, uint32_t(p.width));
    Put32(b, uint32_t(p.height));
    Put16(b, 1);
    Put16(b, p.bits);
    Put32(b, p.compression);
    Put32(b, uint32_t(p.pixels.size()));
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, p.colorsUsed);
    Put32(b, 0);
    b.insert(b.end(), p.headerExtra.begin(), p.headerExtra.end());
    b.insert(b.end(), p.masks.begin(), p.masks.end());
    b.insert(b.end(), p.palette.begin(), p.palette.end());
    b.insert(b.end(), p.gap.begin(), p.gap.end());
    b.insert(b.end(), p.pixels.begin(), p.pixels.end());
    return b;
}

inline Bytes MakeBmp(const BmpParts& p)
{
    const Bytes dib = MakeDib(p);
    const uint32_t off = p.offBits >= 0 ? uint32_t(p.offBits)
                                        : uint32_t(14 + dib.size() - p.pixels.size());
    Bytes b = {'B', 'M'};
    Put32(b, uint32_t(14 + dib.size()));
    Put32(b, 0);
    Put32(b, off);
    b.insert(b.end(), dib.begin(), dib.end());
    return b;
}

// A TQcb record with the given header fields and container bytes.
inline Bytes MakeRecord(int32_t width, int32_t height, int32_t paletteCount, const Bytes& container,
                        int32_t sizeField = -1)
{
    Bytes b = {'T', 'Q', 'c', 'b'};
    Put32(b, uint32_t(width));
    Put32(b, uint32_t(height));
    Put32(b, uint32_t(paletteCount));
    Put32(b, uint32_t(sizeField >= 0 ? sizeField : int32_t(container.size())));
    b.insert(b.end(), container.begin(), container.end());
    return b;
}

// The compressed container of data (DeflateMemory).
inline Bytes Deflated(const Bytes& data)
{
    int32_t size = 0;
    void* block = DeflateMemory(&size, data.data(), int32_t(data.size()));
    if (!block) return Bytes();
    Bytes out(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
    GlobalFree(block);
    return out;
}

// The 32-bit pixels of a bitmap, rows top to bottom.
inline std::vector<uint32_t> PixelsOf(const TQBitmap& b)
{
    if (!b.pixels || b.paletteCount) return {};
    return std::vector<uint32_t>(b.pixels, b.pixels + size_t(b.width) * size_t(b.height));
}

// A bitwise CRC-32 (reflected 0xEDB88320), independent of the library's.
inline uint32_t ReferenceCrc32(const uint8_t* p, size_t n, uint32_t crc = 0xFFFFFFFFu)
{
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

} // namespace bmptest
