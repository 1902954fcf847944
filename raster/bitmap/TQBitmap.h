// TQBitmap: the class library's plain raster image, a block of 32-bit
// pixels or an 8-bit palettised image, with its in-memory compression, the
// TQcb record, the packed-DIB writer, the checksum and the drawing
// operations onto other bitmaps and 32-bit buffers (TQBitmapDraw.cpp).
//
// Pixel layouts of the pixel block (a zero-filled global memory block the
// bitmap owns unless borrowed, freed with GlobalFree):
//  - 32-bit (palette count 0): width x height words 0xAARRGGBB (bytes B, G,
//    R, A), rows top to bottom without padding, pixel (x, y) at index
//    y x width + x. Alpha 0 is transparent, 255 opaque; not premultiplied.
//  - palettised (palette count 1..256): a 1,024-byte palette of 256 words
//    0xAARRGGBB (the first palette-count in use), then height rows of one
//    index byte per pixel, each row padded to a multiple of 4 bytes.
//    Code that treats a bitmap as a plain 32-bit buffer sees a palettised
//    one as its palette: palette-count words in a single row.
//
// A bitmap may keep its pixel block compressed (Compress); the compressed
// block is then its content and the pixel block only an expanded cache, so
// pixels are not modified while a compressed copy exists. Every operation
// that reads pixels expands first, and so must every caller that reads the
// pixel block directly (Expand).
//
// The TQcb record (little-endian): "TQcb", width, height, palette count,
// compressed size n (int32 each), then n bytes of a compressed container
// (id 0xFA41, no password) holding the pixel block. Palettised content is
// either the in-memory form above or the packed form (palette-count words,
// then rows of exactly width bytes); writers produce the in-memory form.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "core/TQPlatform.h"
#include "core/containers/TQArray.h"
#include "core/vm/VMClassArray.h"
#include "core/vm/VMIntSeq.h"

class TQFile;
class TQInflate;

// The four bytes "TQcb" read as a little-endian word.
const uint32_t kTQBitmapRecordMagic = 0x62635154u;
// Bytes of the palette at the start of a palettised pixel block.
const int32_t kTQBitmapPaletteBytes = 1024;
// Entries of that palette.
const int32_t kTQBitmapPaletteSize = 256;
// Type tags: the words whose bytes in memory read "BM04" ... "BM32".
const uint32_t kTQBitmapTag04 = 0x34304D42u;
const uint32_t kTQBitmapTag08 = 0x38304D42u;
const uint32_t kTQBitmapTag16 = 0x36314D42u;
const uint32_t kTQBitmapTag24 = 0x34324D42u;
const uint32_t kTQBitmapTag32 = 0x32334D42u;

// Test seam: the compressor of the pixel block, DeflateMemory's contract
// (null on failure; null restores DeflateMemory).
typedef void* (*TQBitmapDeflateFunction)(int32_t* outSize, const void* data, int32_t count);
void SetBitmapDeflateFunction(TQBitmapDeflateFunction function);
// Test seam: the allocator of pixel blocks (Create, CreatePalettised). It
// must answer zero-filled global memory (GlobalFree frees it) or null; null
// restores GlobalAlloc.
typedef void* (*TQBitmapAllocateFunction)(SIZE_T bytes);
void SetBitmapAllocateFunction(TQBitmapAllocateFunction function);

class TQBitmap {
public:
    // Empty: all sizes 0, no pixels, palette count 0, flags 0, pixel
    // type -1, no sub-images.
    TQBitmap();
    // Empty, then Create (width, height); stays empty when that fails.
    TQBitmap(int32_t width, int32_t height);
    // Wraps caller pixels in the 32-bit layout; owns says whether the
    // bitmap frees them (borrowed = !owns). A null pointer or a size not
    // above 0 leaves the bitmap empty.
    TQBitmap(void* pixels, int32_t width, int32_t height, bool owns);
    // Clear.
    virtual ~TQBitmap();

    // A bitmap owns global memory blocks: it is not copied by value.
    TQBitmap(const TQBitmap&) = delete;
    TQBitmap& operator=(const TQBitmap&) = delete;

    // "BM32" when valid is set, else 0; the loader classes answer their own
    // tag (TQBitmapReader.h).
    virtual uint32_t GetTypeTag() const;
    // Reads device-independent bitmap data into a 32-bit canvas; the base
    // class cannot load: it closes the stream when close is set and answers
    // false. The arguments are described with the loader classes
    // (TQBitmapReader.h).
    virtual bool LoadBmp(TQInflate* stream, const BITMAPINFOHEADER* header, int32_t alphaMode, int32_t canvasWidth,
                         int32_t canvasHeight, int32_t anchor, bool keyEnabled, uint32_t keyColour, bool close,
                         bool extendedMasks);

    // --- Pixel block -------------------------------------------------------

    // width x height x 4 zero bytes (transparent black) in the 32-bit
    // layout; false when a size is not above 0, the block would not fit 32
    // bits or is refused. Called on an empty bitmap (it neither frees
    // earlier pixels nor changes the palette count).
    bool Create(int32_t width, int32_t height);
    // A zero-filled palettised block (palette, then padded index rows) with
    // paletteCount (1..256) entries in use; valid is set. Called on an empty
    // bitmap; false for sizes not above 0, a count outside 1..256, a block
    // that would not fit 32 bits or a refused allocation.
    bool CreatePalettised(int32_t width, int32_t height, int32_t paletteCount);
    // Frees the compressed block, the pixel block unless borrowed and the
    // sub-image lists, and resets every field (pixel type -1).
    void Clear();

    bool IsPalettised() const { return paletteCount > 0; }
    // Bytes of one index row of the palettised layout: width rounded up to
    // a multiple of 4.
    int32_t GetStride() const { return static_cast<int32_t>((static_cast<uint32_t>(width) + 3u) & ~3u); }
    // Bytes of the pixel block of the current layout (1,024 + stride x
    // height, or width x height x 4); 0 for a size not above 0.
    int64_t GetPixelBlockBytes() const;
    // The palette of a palettised bitmap with its pixel block, else null.
    uint32_t* GetPalette() const { return paletteCount > 0 ? pixels : nullptr; }

    // --- Compression --------------------------------------------------------

    // Keeps the pixel block as a compressed container (reusing an existing
    // compressed block, never recompressing) and frees the pixel block.
    // Nothing for a borrowed bitmap or one without pixels; a failed
    // compression keeps the pixels.
    void Compress();
    // Inflates the compressed block into a new pixel block: the pixel block
    // (32-bit) or rows (palettised). Null when borrowed, without compressed
    // block, already expanded, or on failure (the bitmap stays compressed).
    // The compressed block is kept.
    void* Expand();

    // CRC-32 of the pixel data: palette-count palette words then stride x
    // height index bytes, or width x height x 4 bytes. A compressed bitmap
    // is expanded for this and compressed again. 0 without pixel data.
    uint32_t GetCrc32();

    // --- Stored forms -------------------------------------------------------

    // One TQcb record into an empty bitmap; the pixels stay compressed until
    // first use and valid is not set. False on a wrong magic, a size not
    // above 0, a palette count outside 0..256, a negative or oversized
    // compressed size, a short read or a failed allocation; the header
    // fields read stay in the bitmap (callers delete it).
    bool ReadRecord(TQFile* file);
    // Compresses (the bitmap is left compressed) and writes a TQcb record.
    // A borrowed bitmap stays as it is: its pixels are compressed into a
    // block made for the record only. A bitmap with neither pixels nor a
    // compressed block (a record of size 0 read back) is written with
    // compressed size 0. False for sizes not above 0, a palette count
    // outside 0..256, a failed compression (nothing is written) or a failed
    // write.
    bool WriteRecord(TQFile* file);
    // A 32-bit bitmap as a packed DIB (CF_DIB form: BITMAPINFOHEADER, then
    // the rows bottom row first). False for a palettised bitmap, one
    // without pixels, or a failed write.
    bool WriteDib(TQFile* file);

    // --- Derived images and placement -----------------------------------------

    // A new palettised bitmap of the same size with a 256-entry opaque grey
    // ramp; each index is (B + G + R) / 3. Null for a palettised source, a
    // size not above 0 or when memory runs out.
    TQBitmap* CreateGrayCopy();
    // Places the image (imageWidth x imageHeight) into the canvas (width x
    // height) by anchor (row x 3 + column: 0 top left, 4 centre, 8 bottom
    // right): the offset of the first visible image pixel and the visible
    // rectangle in the canvas. False when nothing is visible.
    bool GetAnchoredPlacement(VMPoint* sourceOffset, VMPointSize* destination, int32_t anchor) const;

    // --- Drawing (TQBitmapDraw.cpp) -------------------------------------------
    // The source area is the image size from the canvas's top-left corner.
    // "Opaque over black" writes skip alpha 0 and store alpha 255 with each
    // channel (c x a) / 256.

    // Nearest-neighbour copy scaled to the target's size (16.16 stepping).
    // 32-bit or palettised into 32-bit; palettised into palettised copies
    // indices (the target keeps its palette); 32-bit into palettised copies
    // nothing.
    void StretchTo(TQBitmap* target);
    // Draws the image at (x, y) opaque over black into a width x height
    // buffer, clipped by the buffer and an optional inclusive rectangle.
    void BlitToArgb32(uint32_t* target, int32_t targetWidth, int32_t targetHeight, int32_t x, int32_t y,
                      const VMRect* clip);
    // Fills min(columns, width) x min(rows, height) pixels with the image
    // repeated from (phaseX, phaseY), opaque over black.
    void TileToArgb32(uint32_t* target, int32_t targetWidth, int32_t targetHeight, int32_t columns, int32_t rows,
                      int32_t phaseX, int32_t phaseY);
    // Draws the image scaled to fit min(columns, width) x min(rows, height),
    // aspect kept and centred, 4 x 4 supersampled, opaque over black.
    void FitToArgb32(uint32_t* target, int32_t targetWidth, int32_t targetHeight, int32_t columns, int32_t rows);
    // Blends the image into the buffer at (x, y) with blend mode 0..13 and
    // opacity in percent; alphaBuffer (one byte per target pixel) receives
    // the source alpha (writeAlpha) or scales it (multiplyAlpha).
    void CompositeTo(uint32_t* target, int32_t targetWidth, int32_t targetHeight, int32_t x, int32_t y,
                     int32_t blendMode, int32_t opacity, uint8_t* alphaBuffer, bool writeAlpha, bool multiplyAlpha);

    // --- Fields ---------------------------------------------------------------

    int32_t width;         // pixels per row of the pixel block (canvas width)
    int32_t height;        // rows
    uint32_t* pixels;      // global memory block, or null (empty or compressed)
    int32_t imageWidth;    // the part of the canvas, from its top-left corner,
    int32_t imageHeight;   // that holds the image
    uint8_t valid;         // set when the bitmap allocated or wraps pixels
    uint8_t borrowed;      // the pixels are the caller's: never freed or compressed
    int32_t paletteCount;  // 0 for the 32-bit layout, else 1..256
    uint8_t* rows;         // first index row of a palettised bitmap (pixels + 1024), or null
    HGLOBAL compressed;    // compressed container of the pixel block, or null
    int32_t compressedSize;
    // -1 for a plain 32-bit or palettised bitmap; a BMP pixel type (0..14)
    // for a bitmap that still holds its decoder's pixels as stored.
    int32_t pixelType;
    // Extra sub-images kept in the same pixel block after the main image:
    // their sizes, and at the same index each one's start in the block in
    // 32-bit units.
    VMClassArray<VMSize> subImageSizes;
    TQArray<int32_t> subImageOffsets;
};
