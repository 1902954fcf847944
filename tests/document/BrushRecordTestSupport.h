// Helpers of the brush tests: a brush record builder that lays the fields
// out by the stored layout of each brush version (independent of the
// writer), TQcb image records, memory files over byte vectors and the
// bytes a writing memory file holds.
#pragma once

#include <stdint.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "core/io/TQMemoryFile.h"
#include "raster/bitmap/TQBitmap.h"

namespace brushtest {

typedef std::vector<uint8_t> Bytes;

inline void PutU8(Bytes& b, uint8_t v)
{
    b.push_back(v);
}

inline void PutU32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void PutI32(Bytes& b, int32_t v)
{
    PutU32(b, static_cast<uint32_t>(v));
}

inline void PutF32(Bytes& b, float v)
{
    uint32_t bits;
    memcpy(&bits, &v, 4);
    PutU32(b, bits);
}

// Marks a stored name length that is the name's own.
const int32_t kOwnLength = INT32_MIN;

// Every field of a brush record as stored; the defaults are a valid round
// brush.
struct RecordFields {
    std::string name = "brush";
    int32_t nameLength = kOwnLength;
    float minSize = 2.0f;
    float size = 16.0f;
    int32_t sizeJitter = 0;
    int32_t minDensity = 0;
    int32_t density = 100;
    int32_t interval = 20;
    uint8_t sizePressure = 1;
    uint8_t densityPressure = 1;
    uint8_t buildUp = 1;
    uint8_t softEdge = 1;
    int32_t softEdgePosition = 0;
    int32_t angle = 0;
    int32_t angleJitter = 0;
    uint8_t rotate = 0;
    int32_t textureScale = 0;
    int32_t tipType = 0;
    uint32_t patternId = 0;
    uint8_t hasPattern = 0;
    Bytes pattern;
    uint8_t hasPreview = 0;
    Bytes preview;
};

// The record of the given brush version: version 0 without the size-
// pressure byte, the rotate byte and the texture scale; below 2 without the
// pattern id; below 4 with the sizes as int32.
inline Bytes BuildRecord(const RecordFields& f, int32_t version)
{
    Bytes b;
    PutI32(b, f.nameLength == kOwnLength ? int32_t(f.name.size()) : f.nameLength);
    b.insert(b.end(), f.name.begin(), f.name.end());
    if (version < 4) {
        PutI32(b, static_cast<int32_t>(f.minSize));
        PutI32(b, static_cast<int32_t>(f.size));
    } else {
        PutF32(b, f.minSize);
        PutF32(b, f.size);
    }
    PutI32(b, f.sizeJitter);
    PutI32(b, f.minDensity);
    PutI32(b, f.density);
    PutI32(b, f.interval);
    if (version >= 1) PutU8(b, f.sizePressure);
    PutU8(b, f.densityPressure);
    PutU8(b, f.buildUp);
    PutU8(b, f.softEdge);
    PutI32(b, f.softEdgePosition);
    PutI32(b, f.angle);
    PutI32(b, f.angleJitter);
    if (version >= 1) {
        PutU8(b, f.rotate);
        PutI32(b, f.textureScale);
    }
    PutI32(b, f.tipType);
    if (version >= 2) PutU32(b, f.patternId);
    PutU8(b, f.hasPattern);
    if (f.hasPattern == 1) b.insert(b.end(), f.pattern.begin(), f.pattern.end());
    PutU8(b, f.hasPreview);
    if (f.hasPreview == 1) b.insert(b.end(), f.preview.begin(), f.preview.end());
    return b;
}

// The content of a writing memory file.
inline Bytes ContentOf(TQMemoryFile& file)
{
    const int64_t size = file.GetSize();
    const uint8_t* data = file.GetBuffer();
    if (size <= 0 || !data) return Bytes();
    return Bytes(data, data + size);
}

// A reading memory file over bytes (the vector must outlive it).
inline std::unique_ptr<TQMemoryFile> ReadFileOver(const Bytes& bytes)
{
    std::unique_ptr<TQMemoryFile> file(new TQMemoryFile());
    static const uint8_t empty = 0;
    file->Attach(bytes.empty() ? &empty : bytes.data(), 0, static_cast<int32_t>(bytes.size()));
    return file;
}

// A new 8-bit grey image (grey ramp palette); pixel (x, y) = grey(x, y).
template <typename Grey>
TQBitmap* MakeGreyBitmap(int32_t width, int32_t height, Grey grey)
{
    TQBitmap* bitmap = new TQBitmap();
    if (!bitmap->CreatePalettised(width, height, 256)) {
        delete bitmap;
        return nullptr;
    }
    uint32_t* palette = bitmap->GetPalette();
    for (uint32_t g = 0; g < 256; ++g) palette[g] = 0xFF000000u | g << 16 | g << 8 | g;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            bitmap->rows[y * bitmap->GetStride() + x] = static_cast<uint8_t>(grey(x, y));
    return bitmap;
}

// The TQcb record of an image (the bitmap is left compressed).
inline Bytes RecordOf(TQBitmap* bitmap)
{
    TQMemoryFile file;
    file.Create(4096, false);
    bitmap->WriteRecord(&file);
    return ContentOf(file);
}

inline Bytes GreyRecord(int32_t width, int32_t height, uint8_t grey)
{
    std::unique_ptr<TQBitmap> bitmap(MakeGreyBitmap(width, height, [grey](int32_t, int32_t) { return grey; }));
    return RecordOf(bitmap.get());
}

inline Bytes Argb32Record(int32_t width, int32_t height)
{
    TQBitmap bitmap(width, height);
    for (int32_t i = 0; i < width * height; ++i) bitmap.pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x010203);
    return RecordOf(&bitmap);
}

} // namespace brushtest
