// The layered texture reader (see TQLayeredTexture.h): the header, the
// single image or the layer tree, the closing check, then the flattening
// through the layered image model.
#include "render3d/TQLayeredTexture.h"

#include <string.h>

#include <new>

#include "core/TQPlatform.h"
#include "core/io/TQDeflate.h"
#include "core/io/TQFile.h"
#include "core/io/TQInflate.h"
#include "core/vm/VMString.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/bitmap/TQBitmapReader.h"
#include "raster/bitmap/TQLayeredImage.h"
#include "raster/bitmap/VMBitmapObject.h"
#include "render3d/TQContainerRead_p.h"

namespace {

const int32_t kHeaderBytes = 12;
const int32_t kKindSingle = 1;
const int32_t kKindLayered = 2;
const int32_t kMaxBlendMode = 13;
const int32_t kMaxOpacity = 100;
const int32_t kMaxPixelType = 14;
const uint32_t kMaxPaletteCount = 256;

uint32_t Word(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

int32_t Int(const uint8_t* p)
{
    return static_cast<int32_t>(Word(p));
}

bool ReadExact(TQInflate* reader, uint8_t* buffer, int32_t count)
{
    return count == 0 || reader->Read(buffer, 0, count) == count;
}

// The most bytes the reader can still deliver (the container's expansion
// bound for its body bytes left).
int64_t Remaining(TQInflate* reader)
{
    const int64_t left = reader->GetRemainingBound();
    return left > 0 ? left : 0;
}

bool IsSide(int64_t side)
{
    return side >= 1 && side <= kLayeredTextureMaxSide;
}

// Decodes width x height pixels of a pixel type (0..14) as the BMP
// decoders read them after an info header of that size, bit count and
// compression; the bit-field types with alpha read four masks.
TQBitmap* DecodePixels(TQInflate* reader, int32_t type, uint32_t paletteCount, int32_t width, int32_t height)
{
    static const uint16_t kBits[kMaxPixelType + 1] = {4, 4, 4, 8, 8, 8, 16, 16, 16, 16, 24, 32, 16, 24, 32};
    static const uint8_t kBitFields[kMaxPixelType + 1] = {0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0};
    if (type < 0 || type > kMaxPixelType) return nullptr;
    BITMAPINFOHEADER header;
    memset(&header, 0, sizeof header);
    header.biSize = 40;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = kBits[type];
    header.biCompression = kBitFields[type] ? BI_BITFIELDS : BI_RGB;
    header.biClrUsed = paletteCount;
    const bool alphaMask = type == 12 || type == 13;
    return CreateBitmapFromStream(reader, &header, alphaMask);
}

// Inserts child as entry i of parent and drops the caller's reference;
// false (child released) when the list cannot grow.
bool Adopt(VMObjectLayer* parent, int32_t i, TQImageLayer* child)
{
    const bool ok = parent->InsertChild(i, child) >= 0;
    child->Release(0);
    return ok;
}

// Reads count layer records at depth into parent; false on the first that
// fails. Every record takes 44 bytes at least, so a count that the rest of
// the data cannot hold is refused before anything is read.
bool ReadChildren(TQInflate* reader, VMObjectLayer* parent, int32_t count, int32_t depth)
{
    if (count < 0 || int64_t(count) * kLayeredTextureLayerBytes > Remaining(reader)) return false;
    for (int32_t i = 0; i < count; ++i) {
        TQImageLayer* child = ReadTextureLayer(reader, depth);
        if (!child || !Adopt(parent, i, child)) return false;
    }
    return true;
}

} // namespace

TQImageLayer* ReadTextureLayer(TQInflate* reader, int32_t depth)
{
    if (!reader || depth < 1 || depth > kLayeredTextureMaxDepth) return nullptr;
    uint8_t record[kLayeredTextureLayerBytes];
    if (!ReadExact(reader, record, kLayeredTextureLayerBytes)) return nullptr;
    const uint32_t nameLength = Word(record);
    const uint32_t blendMode = Word(record + 4);
    const uint32_t opacity = Word(record + 8);
    const uint32_t flags = Word(record + 12);
    const int32_t left = Int(record + 16);
    const int32_t top = Int(record + 20);
    const int32_t right = Int(record + 24);
    const int32_t bottom = Int(record + 28);
    const int32_t pixelType = Int(record + 32);
    const uint32_t paletteCount = Word(record + 36);
    const int32_t childCount = Int(record + 40);
    if (nameLength > kLayeredTextureMaxName || blendMode > kMaxBlendMode || opacity > kMaxOpacity ||
        pixelType < -1 || pixelType > kMaxPixelType || paletteCount > kMaxPaletteCount)
        return nullptr;

    char nameBytes[kLayeredTextureMaxName];
    if (!ReadExact(reader, reinterpret_cast<uint8_t*>(nameBytes), static_cast<int32_t>(nameLength))) return nullptr;
    VMString* name = new (std::nothrow) VMString();
    if (!name) return nullptr;
    name->AssignBytes(nameBytes, static_cast<int32_t>(nameLength), 0, nullptr);

    TQImageLevelLayer* layer = pixelType < 0 ? new (std::nothrow) TQImageLevelLayer(name)
                                             : new (std::nothrow) TQImageDrawLayer(name);
    bool ok = layer != nullptr;
    if (ok) {
        layer->blendMode = static_cast<int32_t>(blendMode);
        layer->opacity = static_cast<int32_t>(opacity);
        layer->visible = (flags & 0x1u) ? 1 : 0;
        layer->maskedWithBelow = (flags & 0x4000u) ? 1 : 0;
        layer->flag15 = (flags & 0x8000u) ? 1 : 0;
        layer->flagsHigh = static_cast<int32_t>(flags >> 16);
    }
    const int64_t width = int64_t(right) - left;
    const int64_t height = int64_t(bottom) - top;
    if (ok && pixelType >= 0 && width > 0 && height > 0) {
        // Pixels that do not decode leave the reader somewhere inside them:
        // the texture is refused rather than read on out of step.
        TQBitmap* bitmap = nullptr;
        if (IsSide(width) && IsSide(height)) {
            bitmap = DecodePixels(reader, pixelType, paletteCount, static_cast<int32_t>(width),
                                  static_cast<int32_t>(height));
        }
        VMBitmapObject* object = bitmap ? new (std::nothrow) VMBitmapObject(name, bitmap) : nullptr;
        if (object) {
            TQImageDrawLayer* draw = static_cast<TQImageDrawLayer*>(layer);
            draw->SetBitmapObject(object);
            object->Release(0);
            draw->rect = VMRect(left, top, right - 1, bottom - 1);
        } else {
            delete bitmap;
            ok = false;
        }
    }
    name->Release(0);
    ok = ok && ReadChildren(reader, layer, childCount, depth + 1);
    if (!ok) {
        if (layer) layer->Release(0);
        return nullptr;
    }
    return layer;
}

TQBitmap* ReadLayeredTextureContent(TQInflate* reader)
{
    if (!reader) return nullptr;
    TQBitmap* bitmap = nullptr;
    TQImageRootLayer* root = nullptr;
    uint8_t header[kHeaderBytes];
    uint8_t more[8];
    // Only a container has a check to make: plain data is no layered
    // texture.
    bool ok = reader->IsContainer() && ReadExact(reader, header, kHeaderBytes) && ReadExact(reader, more, 8);
    const int32_t kind = ok ? Int(header) & 3 : 0;
    const int32_t width = Int(header + 4);
    const int32_t height = Int(header + 8);
    ok = ok && IsSide(width) && IsSide(height);
    if (ok && kind == kKindSingle) {
        const uint32_t palette = Word(more + 4);
        bitmap = palette <= kMaxPaletteCount ? DecodePixels(reader, Int(more), palette, width, height) : nullptr;
        ok = bitmap != nullptr;
    } else if (ok && kind == kKindLayered) {
        root = new (std::nothrow) TQImageRootLayer();
        ok = root != nullptr;
        if (ok) {
            root->width = width;
            root->height = height;
            ok = ReadChildren(reader, root, Int(more + 4), 1);
        }
    } else {
        ok = false;
    }
    // The closing check: the content's CRC must cover every byte.
    ok = render3d::FinishContainer(*reader, false) && ok;

    if (ok && root) {
        bitmap = new (std::nothrow) TQBitmap(width, height);
        ok = bitmap && bitmap->pixels;
        if (ok) {
            const uint32_t background = Word(more);
            const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
            for (size_t i = 0; i < n; ++i) bitmap->pixels[i] = background;
            root->Composite(bitmap, 0, 0, 100, nullptr, false);
        }
    }
    if (root) root->Release(0);
    if (!ok) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

TQBitmap* ReadLayeredTexture(TQFile* file)
{
    if (!file) return nullptr;
    TQInflate* reader = new (std::nothrow) TQInflate(kTQLayeredTextureId);
    if (!reader) {
        delete file;
        return nullptr;
    }
    // The reader takes the file over, also when it fails.
    TQBitmap* bitmap = reader->Open(file, nullptr, nullptr) != 0 ? ReadLayeredTextureContent(reader) : nullptr;
    delete reader;
    return bitmap;
}
