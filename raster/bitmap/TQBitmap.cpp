// TQBitmap: pixel blocks, in-memory compression, the TQcb record, the packed
// DIB writer, the checksum, the grey copy and the anchored placement.
#include "raster/bitmap/TQBitmap.h"

#include <string.h>

#include <new>

#include "core/io/TQDeflate.h"
#include "core/io/TQFile.h"
#include "core/io/TQInflate.h"

namespace {

// Largest pixel block a bitmap holds: its size must fit the int32 counts of
// the compressed container calls and of the TQcb record.
const int64_t kMaxPixelBlockBytes = INT32_MAX;

// Bytes of the pixel block of a layout; 0 when a size is not above 0, the
// palette count is outside 0..256 or the block would pass the limit.
int64_t PixelBlockBytes(int32_t width, int32_t height, int32_t paletteCount)
{
    if (width <= 0 || height <= 0 || paletteCount < 0 || paletteCount > kTQBitmapPaletteSize) return 0;
    // Width x height x 4 must fit 32 bits for either layout: the readers and
    // drawing operations index pixels with it.
    const int64_t count = static_cast<int64_t>(width) * height;  // below 2^62
    if (count > kMaxPixelBlockBytes / 4) return 0;
    const int64_t plain = count * 4;
    if (paletteCount == 0) return plain;
    const int64_t stride = (static_cast<int64_t>(width) + 3) & ~int64_t(3);
    const int64_t bytes = kTQBitmapPaletteBytes + stride * height;
    return bytes > kMaxPixelBlockBytes ? 0 : bytes;
}

// Largest compressed block a record may announce for a pixel block of raw
// bytes: a deflate stream grows stored data by 5 bytes per 16 KB block, the
// container adds its header and trailer. A larger size is a damaged record
// and is refused before anything is allocated.
int64_t MaxCompressedBytes(int64_t raw)
{
    return raw + raw / 64 + 4096;
}

void PutInt32(uint8_t* p, int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

int32_t GetInt32(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

TQBitmapDeflateFunction g_deflate = nullptr;

// The pixel block of bytes as a compressed container.
void* DeflatePixelBlock(int32_t* outSize, const void* pixels, int64_t bytes)
{
    *outSize = 0;
    if (bytes <= 0 || bytes > kMaxPixelBlockBytes) return nullptr;
    const int32_t count = static_cast<int32_t>(bytes);
    return g_deflate ? g_deflate(outSize, pixels, count) : DeflateMemory(outSize, pixels, count);
}

} // namespace

void SetBitmapDeflateFunction(TQBitmapDeflateFunction function)
{
    g_deflate = function;
}

namespace {

TQBitmapAllocateFunction g_allocate = nullptr;

// A zero-filled pixel block.
void* AllocatePixelBlock(int64_t bytes)
{
    const SIZE_T size = static_cast<SIZE_T>(bytes);
    return g_allocate ? g_allocate(size) : GlobalAlloc(GPTR, size);
}

} // namespace

void SetBitmapAllocateFunction(TQBitmapAllocateFunction function)
{
    g_allocate = function;
}

TQBitmap::TQBitmap()
    : width(0), height(0), pixels(nullptr), imageWidth(0), imageHeight(0), valid(0), borrowed(0), paletteCount(0),
      rows(nullptr), compressed(nullptr), compressedSize(0), pixelType(-1)
{
}

TQBitmap::TQBitmap(int32_t w, int32_t h) : TQBitmap()
{
    Create(w, h);
}

TQBitmap::TQBitmap(void* p, int32_t w, int32_t h, bool owns) : TQBitmap()
{
    if (!p || w <= 0 || h <= 0) return;
    pixels = static_cast<uint32_t*>(p);
    width = imageWidth = w;
    height = imageHeight = h;
    valid = 1;
    borrowed = owns ? 0 : 1;
}

TQBitmap::~TQBitmap()
{
    Clear();
}

uint32_t TQBitmap::GetTypeTag() const
{
    return valid ? kTQBitmapTag32 : 0;
}

bool TQBitmap::LoadBmp(TQInflate* stream, const BITMAPINFOHEADER*, int32_t, int32_t, int32_t, int32_t, bool, uint32_t,
                       bool close, bool)
{
    if (close && stream) stream->Close();
    return false;
}

bool TQBitmap::Create(int32_t w, int32_t h)
{
    const int64_t bytes = PixelBlockBytes(w, h, 0);
    if (bytes <= 0) return false;
    void* block = AllocatePixelBlock(bytes);
    if (!block) return false;
    pixels = static_cast<uint32_t*>(block);
    width = imageWidth = w;
    height = imageHeight = h;
    valid = 1;
    return true;
}

bool TQBitmap::CreatePalettised(int32_t w, int32_t h, int32_t count)
{
    if (count < 1) return false;
    const int64_t bytes = PixelBlockBytes(w, h, count);
    if (bytes <= 0) return false;
    void* block = AllocatePixelBlock(bytes);
    if (!block) return false;
    pixels = static_cast<uint32_t*>(block);
    rows = static_cast<uint8_t*>(block) + kTQBitmapPaletteBytes;
    paletteCount = count;
    width = imageWidth = w;
    height = imageHeight = h;
    valid = 1;
    return true;
}

void TQBitmap::Clear()
{
    if (compressed) GlobalFree(compressed);
    if (pixels && !borrowed) GlobalFree(pixels);
    width = height = imageWidth = imageHeight = 0;
    pixels = nullptr;
    rows = nullptr;
    compressed = nullptr;
    compressedSize = 0;
    paletteCount = 0;
    valid = 0;
    borrowed = 0;
    pixelType = -1;
    subImageSizes.RemoveAll();
    subImageOffsets.Clear();
}

int64_t TQBitmap::GetPixelBlockBytes() const
{
    return PixelBlockBytes(width, height, paletteCount);
}

// --- Compression -------------------------------------------------------------

void TQBitmap::Compress()
{
    if (borrowed || !pixels) return;
    if (!compressed) {
        int32_t size = 0;
        void* block = DeflatePixelBlock(&size, pixels, GetPixelBlockBytes());
        if (!block) return;
        compressed = block;
        compressedSize = size;
    }
    GlobalFree(pixels);
    pixels = nullptr;
    rows = nullptr;
}

void* TQBitmap::Expand()
{
    if (borrowed || !compressed || pixels) return nullptr;
    const int64_t needed = GetPixelBlockBytes();
    // A record with a size or palette count no pixel block can have.
    if (needed <= 0 || compressedSize <= 0) return nullptr;
    int32_t size = 0;
    void* block = InflateMemory(compressed, compressedSize, &size);
    if (!block) return nullptr;
    if (paletteCount == 0) {
        // The content must be exactly the pixel block: anything else would
        // leave rows unread or reads past the block's end.
        if (size != needed) {
            GlobalFree(block);
            return nullptr;
        }
        pixels = static_cast<uint32_t*>(block);
        return pixels;
    }
    if (size != needed) {
        // The packed form: palette-count words, then rows of width bytes.
        const int64_t packed = static_cast<int64_t>(paletteCount) * 4 + static_cast<int64_t>(width) * height;
        if (size != packed) {
            GlobalFree(block);
            return nullptr;
        }
        uint8_t* padded = static_cast<uint8_t*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(needed)));
        if (!padded) {
            GlobalFree(block);
            return nullptr;
        }
        const uint8_t* source = static_cast<const uint8_t*>(block);
        memcpy(padded, source, static_cast<size_t>(paletteCount) * 4);
        source += static_cast<size_t>(paletteCount) * 4;
        const int32_t stride = GetStride();
        for (int32_t y = 0; y < height; ++y) {
            memcpy(padded + kTQBitmapPaletteBytes + static_cast<size_t>(y) * stride,
                   source + static_cast<size_t>(y) * width, static_cast<size_t>(width));
        }
        GlobalFree(block);
        block = padded;
    }
    pixels = static_cast<uint32_t*>(block);
    rows = static_cast<uint8_t*>(block) + kTQBitmapPaletteBytes;
    return rows;
}

uint32_t TQBitmap::GetCrc32()
{
    bool recompress = false;
    if (!pixels && compressed) {
        if (!Expand()) return 0;
        recompress = true;
    }
    if (!pixels) return 0;
    const int64_t bytes = GetPixelBlockBytes();
    if (bytes <= 0) return 0;
    uint32_t crc = 0xFFFFFFFFu;
    if (paletteCount > 0) {
        crc = UpdateContainerCrc32(crc, pixels, static_cast<size_t>(paletteCount) * 4);
        crc = UpdateContainerCrc32(crc, static_cast<const uint8_t*>(static_cast<void*>(pixels)) + kTQBitmapPaletteBytes,
                                   static_cast<size_t>(bytes - kTQBitmapPaletteBytes));
    } else {
        crc = UpdateContainerCrc32(crc, pixels, static_cast<size_t>(bytes));
    }
    if (recompress) Compress();
    return ~crc;
}

// --- Stored forms ---------------------------------------------------------------

bool TQBitmap::ReadRecord(TQFile* file)
{
    if (!file) return false;
    uint8_t header[20];
    if (file->ReadBytes(header, 20) != 20) return false;
    if (GetInt32(header) != static_cast<int32_t>(kTQBitmapRecordMagic)) return false;
    width = imageWidth = GetInt32(header + 4);
    height = imageHeight = GetInt32(header + 8);
    paletteCount = GetInt32(header + 12);
    const int32_t size = GetInt32(header + 16);
    if (width <= 0 || height <= 0 || paletteCount < 0 || size < 0) return false;
    // A palette count past the 256-entry palette, or a size whose pixel
    // block would not fit 32 bits, describes no bitmap.
    const int64_t raw = GetPixelBlockBytes();
    if (raw <= 0) return false;
    if (size == 0) return true;
    if (size > MaxCompressedBytes(raw)) return false;
    // The stored size is outside input: the block grows with what the stream
    // actually delivers (1 MiB first, then doubling), so a record claiming a
    // huge body on a short stream never allocates that much.
    const int32_t kFirstBlock = 1 << 20;
    int32_t capacity = size < kFirstBlock ? size : kFirstBlock;
    void* block = GlobalAlloc(GPTR, static_cast<SIZE_T>(capacity));
    if (!block) return false;
    int32_t got = 0;
    while (got < size) {
        if (got == capacity) {
            const int32_t grown = capacity > size / 2 ? size : capacity * 2;
            void* moved = GlobalReAlloc(block, static_cast<SIZE_T>(grown), GMEM_MOVEABLE | GMEM_ZEROINIT);
            if (!moved) {
                GlobalFree(block);
                return false;
            }
            block = moved;
            capacity = grown;
        }
        const int32_t want = capacity - got;
        if (file->ReadBytes(static_cast<uint8_t*>(block) + got, want) != want) {
            GlobalFree(block);
            return false;
        }
        got += want;
    }
    compressed = block;
    compressedSize = size;
    return true;
}

bool TQBitmap::WriteRecord(TQFile* file)
{
    if (!file || width <= 0 || height <= 0 || paletteCount < 0 || paletteCount > kTQBitmapPaletteSize ||
        compressedSize < 0)
        return false;
    // A borrowed bitmap's pixels are never compressed in place: the record
    // gets a compressed copy of its own, freed again below.
    void* scratch = nullptr;
    const void* body = nullptr;
    int32_t size = 0;
    if (borrowed && pixels) {
        scratch = DeflatePixelBlock(&size, pixels, GetPixelBlockBytes());
        if (!scratch) return false;
        body = scratch;
    } else {
        const bool hasContent = pixels || compressed;
        Compress();
        // A record without its pixels would load as an empty image.
        if (hasContent && !compressed) return false;
        body = compressed;
        size = compressed ? compressedSize : 0;
    }
    uint8_t header[20];
    PutInt32(header, static_cast<int32_t>(kTQBitmapRecordMagic));
    PutInt32(header + 4, width);
    PutInt32(header + 8, height);
    PutInt32(header + 12, paletteCount);
    PutInt32(header + 16, size);
    bool ok = file->WriteBytes(header, 20);
    if (ok && size > 0) ok = file->WriteBytes(body, size);
    if (scratch) GlobalFree(scratch);
    return ok;
}

bool TQBitmap::WriteDib(TQFile* file)
{
    if (!file || paletteCount != 0) return false;
    if (!pixels) Expand();
    const int64_t bytes = GetPixelBlockBytes();
    if (!pixels || bytes <= 0) return false;
    uint8_t header[40];
    memset(header, 0, sizeof header);
    PutInt32(header, 40);                            // biSize
    PutInt32(header + 4, width);                     // biWidth
    PutInt32(header + 8, height);                    // biHeight: positive, bottom-up
    header[12] = 1;                                  // biPlanes
    header[14] = 32;                                 // biBitCount
    PutInt32(header + 16, BI_RGB);                   // biCompression
    PutInt32(header + 20, static_cast<int32_t>(bytes)); // biSizeImage
    if (!file->WriteBytes(header, 40)) return false;
    const int32_t rowBytes = width * 4;
    for (int32_t y = height - 1; y >= 0; --y) {
        if (!file->WriteBytes(pixels + static_cast<size_t>(y) * width, rowBytes)) return false;
    }
    return true;
}

// --- Derived images and placement ---------------------------------------------------

TQBitmap* TQBitmap::CreateGrayCopy()
{
    if (paletteCount != 0 || width <= 0 || height <= 0) return nullptr;
    if (!pixels) Expand();
    if (!pixels) return nullptr;
    TQBitmap* gray = new (std::nothrow) TQBitmap();
    if (!gray) return nullptr;
    if (!gray->CreatePalettised(width, height, kTQBitmapPaletteSize)) {
        delete gray;
        return nullptr;
    }
    gray->imageWidth = imageWidth;
    gray->imageHeight = imageHeight;
    for (int32_t i = 0; i < kTQBitmapPaletteSize; ++i) gray->pixels[i] = 0xFF000000u + static_cast<uint32_t>(i) * 0x010101u;
    const int32_t stride = gray->GetStride();
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* source = pixels + static_cast<size_t>(y) * width;
        uint8_t* target = gray->rows + static_cast<size_t>(y) * stride;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = source[x];
            target[x] = static_cast<uint8_t>(((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)) / 3);
        }
    }
    return gray;
}

bool TQBitmap::GetAnchoredPlacement(VMPoint* sourceOffset, VMPointSize* destination, int32_t anchor) const
{
    const int32_t iw = imageWidth;
    const int32_t ih = imageHeight;
    // 64-bit intermediates: canvas and image sizes are independent int32s.
    int64_t sx = 0, sy = 0, dx = 0, dy = 0, w = iw, h = ih;
    switch (anchor) {
    case 1: case 4: case 7: dx = (static_cast<int64_t>(width) - iw) / 2; break;
    case 2: case 5: case 8: dx = static_cast<int64_t>(width) - iw; break;
    default: break;
    }
    switch (anchor) {
    case 3: case 4: case 5: dy = (static_cast<int64_t>(height) - ih) / 2; break;
    case 6: case 7: case 8: dy = static_cast<int64_t>(height) - ih; break;
    default: break;
    }
    if (dx < 0) {
        sx = -dx;
        w += dx;
        dx = 0;
    }
    if (dy < 0) {
        sy = -dy;
        h += dy;
        dy = 0;
    }
    if (dx + w > width) w = width - dx;
    if (dy + h > height) h = height - dy;
    bool visible = false;
    if (w >= 0 && h >= 0) {
        if (sx + w > iw) w = iw - sx;
        if (sy + h > ih) h = ih - sy;
        visible = w >= 0 && h >= 0;
    }
    if (sourceOffset) {
        sourceOffset->x = static_cast<int32_t>(sx);
        sourceOffset->y = static_cast<int32_t>(sy);
    }
    if (destination) {
        destination->x = static_cast<int32_t>(dx);
        destination->y = static_cast<int32_t>(dy);
        destination->cx = static_cast<int32_t>(w);
        destination->cy = static_cast<int32_t>(h);
    }
    return visible;
}
