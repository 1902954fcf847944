// The indexed-colour conversion: exact palettes of few colours, the colour
// reduction for more.
#include "plugins/common/TQIndexedColor.h"

#include <string.h>

#include <new>

#include "plugins/common/TQColorPalette.h"
#include "raster/bitmap/TQBitmap.h"

namespace {

// The palettised image of a source with at most limit distinct keys; null
// (with *tooMany set) when it has more.
TQBitmap* ExactIndexed(const TQBitmap* source, int32_t keyMode, int32_t limit, bool* tooMany)
{
    *tooMany = false;
    const int32_t width = source->width, height = source->height;
    TQBitmap* result = new (std::nothrow) TQBitmap();
    if (!result) return nullptr;
    if (!result->CreatePalettised(width, height, 1)) {
        delete result;
        return nullptr;
    }
    uint32_t* palette = result->pixels;
    int32_t entries = 0;
    // Keys are found through a small open-addressed table (at most 256
    // keys in 1,024 slots).
    const int32_t kSlots = 1024;
    uint32_t slotKey[kSlots];
    int16_t slotIndex[kSlots];
    memset(slotIndex, 0xFF, sizeof(slotIndex));
    const int32_t stride = result->GetStride();
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* row = source->pixels + static_cast<size_t>(y) * width;
        uint8_t* out = result->rows + static_cast<size_t>(y) * stride;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t key = MakeColorKey(row[x], keyMode);
            uint32_t slot = (key * 0x9E3779B1u) >> 22;
            while (slotIndex[slot] >= 0 && slotKey[slot] != key) slot = (slot + 1) & (kSlots - 1);
            if (slotIndex[slot] < 0) {
                if (entries == limit) {
                    *tooMany = true;
                    delete result;
                    return nullptr;
                }
                palette[entries] = key;
                slotKey[slot] = key;
                slotIndex[slot] = static_cast<int16_t>(entries++);
            }
            out[x] = static_cast<uint8_t>(slotIndex[slot]);
        }
    }
    result->paletteCount = entries;
    return result;
}

} // namespace

TQBitmap* ToIndexed(TQBitmap* source, int32_t keyMode, int32_t bitCount, int32_t dither)
{
    if (!source || source->pixelType >= 0) return nullptr;
    if ((bitCount != 4 && bitCount != 8) || dither < 0 || dither > 3) return nullptr;
    if (!source->pixels && source->compressed) source->Expand();
    if (!source->pixels || source->width <= 0 || source->height <= 0) return nullptr;
    const int32_t limit = 1 << bitCount;
    if (source->IsPalettised()) {
        if (source->paletteCount <= limit) return CloneBitmap(source);
        // More entries than the depth holds: indices past 2^bitCount would
        // be written, so its colours are reduced as a 32-bit image's.
        TQBitmap expanded(source->width, source->height);
        if (!expanded.pixels) return nullptr;
        source->StretchTo(&expanded);
        return ToIndexed(&expanded, keyMode, bitCount, dither);
    }
    bool tooMany = false;
    TQBitmap* exact = ExactIndexed(source, keyMode, limit, &tooMany);
    if (exact || !tooMany) return exact;
    return ReduceColors(source, keyMode, bitCount, dither, false);
}
