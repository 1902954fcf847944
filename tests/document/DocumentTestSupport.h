// Helpers of the document model tests: a program heap that refuses chosen
// requests, streams over byte vectors, little-endian byte builders, files
// read whole, and deterministic pixel patterns.
#pragma once

#include <stdint.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/TQHeap.h"
#include "core/TQMainHeap.h"
#include "core/io/TQInflate.h"
#include "core/io/TQMemoryFile.h"
#include "raster/pixels/TQColor64.h"

namespace docsupport {

typedef std::vector<uint8_t> Bytes;

// A TQHeap that counts its requests and refuses those whose size lies in a
// chosen range, or every request after a number of granted ones.
class RefusingHeap : public TQHeap {
public:
    void* Alloc(uint32_t bytes) override
    {
        ++requests;
        if (bytes > largest) largest = bytes;
        if (bytes >= refuseFrom && bytes <= refuseTo) return nullptr;
        if (grantsLeft == 0) return nullptr;
        if (grantsLeft > 0) --grantsLeft;
        ++granted;
        return TQHeap::Alloc(bytes);
    }

    // Refuses every request of minimum..maximum bytes.
    void RefuseSizes(uint32_t minimum, uint32_t maximum)
    {
        refuseFrom = minimum;
        refuseTo = maximum;
    }
    // Grants n more requests, then refuses all; -1 grants all.
    void GrantOnly(int32_t n) { grantsLeft = n; }
    void RefuseNothing()
    {
        refuseFrom = 1;
        refuseTo = 0;
        grantsLeft = -1;
    }

    int32_t requests = 0;
    int32_t granted = 0;
    uint32_t largest = 0;  // largest request seen

private:
    uint32_t refuseFrom = 1;
    uint32_t refuseTo = 0;
    int32_t grantsLeft = -1;
};

// Makes a heap the program heap for one scope.
class ScopedMainHeap {
public:
    explicit ScopedMainHeap(TQHeap* heap) { SetMainHeap(heap); }
    ~ScopedMainHeap() { SetMainHeap(nullptr); }
};

// A reader over caller bytes (plain data passes through unchanged; a
// container is inflated). The bytes must outlive the stream.
class ByteStream {
public:
    explicit ByteStream(const Bytes& bytes) : inflate_(kTQContainerId)
    {
        TQMemoryFile* file = new TQMemoryFile;
        static const uint8_t kNothing = 0;
        file->Attach(bytes.empty() ? &kNothing : bytes.data(), 0, static_cast<int32_t>(bytes.size()));
        opened_ = inflate_.Open(file);
    }
    TQInflate* Get() { return &inflate_; }
    int32_t OpenResult() const { return opened_; }

private:
    TQInflate inflate_;
    int32_t opened_;
};

// Little-endian byte builder.
class ByteWriter {
public:
    ByteWriter& I32(int32_t v)
    {
        const uint32_t u = static_cast<uint32_t>(v);
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(u >> (8 * k)));
        return *this;
    }
    ByteWriter& U32(uint32_t v) { return I32(static_cast<int32_t>(v)); }
    ByteWriter& U8(uint8_t v)
    {
        bytes.push_back(v);
        return *this;
    }
    ByteWriter& Text(const char* text)
    {
        bytes.insert(bytes.end(), text, text + strlen(text));
        return *this;
    }
    ByteWriter& Raw(const void* data, size_t count)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + count);
        return *this;
    }
    Bytes bytes;
};

inline int32_t GetI32(const Bytes& bytes, size_t offset)
{
    return static_cast<int32_t>(uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 |
                                uint32_t(bytes[offset + 2]) << 16 | uint32_t(bytes[offset + 3]) << 24);
}

inline void SetI32(Bytes& bytes, size_t offset, int32_t value)
{
    const uint32_t u = static_cast<uint32_t>(value);
    for (int k = 0; k < 4; ++k) bytes[offset + k] = static_cast<uint8_t>(u >> (8 * k));
}

// The content of a writing memory file.
inline Bytes ContentOf(TQMemoryFile& file)
{
    const uint8_t* data = file.GetBuffer();
    return data ? Bytes(data, data + file.GetSize()) : Bytes();
}

// A path of the program ('\\' separators) as the host's C library takes it.
inline std::string HostPath(std::string path)
{
#ifndef _WIN32
    for (char& c : path)
        if (c == '\\') c = '/';
#endif
    return path;
}

inline Bytes ReadWholeFile(const std::string& path)
{
    std::ifstream in(HostPath(path), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool WriteWholeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(HostPath(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// A deterministic pixel for canvas point (x, y) and a seed: varied colour,
// alpha never 0.
inline TQColor64 PatternPixel(int32_t x, int32_t y, uint32_t seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^ seed * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    TQColor64 c;
    c.r = static_cast<uint16_t>((h & 0xFF) << 8);
    c.g = static_cast<uint16_t>(((h >> 8) & 0xFF) << 8);
    c.b = static_cast<uint16_t>(((h >> 16) & 0xFF) << 8);
    c.a = static_cast<uint16_t>((1 + ((h >> 24) % 255)) << 8);
    return c;
}

inline bool SamePixel(const TQColor64& a, const TQColor64& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

} // namespace docsupport
