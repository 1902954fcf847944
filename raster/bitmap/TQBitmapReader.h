// The BMP readers: five loader classes that decode uncompressed device-
// independent bitmap data (after a BITMAPINFOHEADER) of one bit depth each
// into a 32-bit TQBitmap, and the factories that pick the class from a
// header: BMP files, packed DIBs (clipboard CF_DIB) and streams whose header
// the caller built.
//
// LoadBmp (stream, header, alphaMode, canvasWidth, canvasHeight, anchor,
//          keyEnabled, keyColour, close, extendedMasks):
//  - stream: a TQInflate positioned at the header, or at the data after it
//    when header is given; every read goes through TQInflate::Read.
//  - header: the info header, or null to read it from the stream. A header
//    read from the stream may be a BITMAPINFOHEADER (40 bytes) or one of
//    its longer forms (52, 56, 108 or 124 bytes: V2, V3, V4, V5); the
//    longer ones are consumed whole and their channel masks used.
//  - alphaMode: below 0 keep the stored alpha; 0 opaque; above 0 keep it
//    only when the data carries alpha (an image whose alphas are all 0 is
//    made opaque).
//  - canvasWidth, canvasHeight: 0 the image size; negative the smallest
//    power of two not below it; positive that size. anchor 0..8 places the
//    image in the canvas (TQBitmap::GetAnchoredPlacement).
//  - keyEnabled, keyColour: pixels (palette entries for 4 and 8 bits)
//    whose final 0xAARRGGBB value is keyColour become 0.
//  - close: TQInflate::Close before returning, on every path.
//  - extendedMasks: bit-field data carries four masks and per-channel
//    lookup tables (16 and 24 bits).
//
// The data is outside input: palette counts, masks, sizes and lengths are
// checked before use, and every failure is a false result (the bitmap may
// hold a partly filled pixel block; the factories delete it).
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"
#include "raster/bitmap/TQBitmap.h"

class TQFile;
class TQInflate;

class TQBitmap04 : public TQBitmap {
public:
    uint32_t GetTypeTag() const override;
    bool LoadBmp(TQInflate* stream, const BITMAPINFOHEADER* header, int32_t alphaMode, int32_t canvasWidth,
                 int32_t canvasHeight, int32_t anchor, bool keyEnabled, uint32_t keyColour, bool close,
                 bool extendedMasks) override;
};

class TQBitmap08 : public TQBitmap {
public:
    uint32_t GetTypeTag() const override;
    bool LoadBmp(TQInflate* stream, const BITMAPINFOHEADER* header, int32_t alphaMode, int32_t canvasWidth,
                 int32_t canvasHeight, int32_t anchor, bool keyEnabled, uint32_t keyColour, bool close,
                 bool extendedMasks) override;
};

class TQBitmap16 : public TQBitmap {
public:
    uint32_t GetTypeTag() const override;
    bool LoadBmp(TQInflate* stream, const BITMAPINFOHEADER* header, int32_t alphaMode, int32_t canvasWidth,
                 int32_t canvasHeight, int32_t anchor, bool keyEnabled, uint32_t keyColour, bool close,
                 bool extendedMasks) override;
};

class TQBitmap24 : public TQBitmap {
public:
    uint32_t GetTypeTag() const override;
    bool LoadBmp(TQInflate* stream, const BITMAPINFOHEADER* header, int32_t alphaMode, int32_t canvasWidth,
                 int32_t canvasHeight, int32_t anchor, bool keyEnabled, uint32_t keyColour, bool close,
                 bool extendedMasks) override;
};

class TQBitmap32 : public TQBitmap {
public:
    uint32_t GetTypeTag() const override;
    bool LoadBmp(TQInflate* stream, const BITMAPINFOHEADER* header, int32_t alphaMode, int32_t canvasWidth,
                 int32_t canvasHeight, int32_t anchor, bool keyEnabled, uint32_t keyColour, bool close,
                 bool extendedMasks) override;
};

// The loader tag for a header: BI_RGB with 4, 8, 16, 24, 32 bits gives
// "BM04" ... "BM32"; BI_BITFIELDS with 16, 24, 32 bits "BM16", "BM24",
// "BM32"; anything else (and null) 0.
uint32_t GetBmpTypeTag(const BITMAPINFOHEADER* header);

// Reads a BMP file, which it takes over (deleted on every path): "BM", the
// info header (any of its forms), masks or palette, then the rows from the
// file header's pixel offset (or right after the palette, or a 16-, 24- or
// 32-bit image's colour table of biClrUsed entries, when the offset points
// before it). Alpha is kept when the data carries it. A new 32-bit bitmap,
// or null.
TQBitmap* CreateBitmapFromBmpFile(TQFile* file);

// Reads a BMP file from an open stream (a container reader over the file:
// a BMP kept in the compressed container, or the file's own bytes passed
// through), which stays open for the caller to close: the 14-byte file
// header, then as CreateBitmapFromBmpFile, and also two-colour (1-bit)
// images. A new 32-bit bitmap, or null.
TQBitmap* CreateBitmapFromBmpStream(TQInflate* stream);

// Reads a packed DIB (CF_DIB data: info header, masks or palette, the
// colour table of biClrUsed entries a 16-, 24- or 32-bit image may carry,
// rows),
// taking over the file (deleted on every path). alphaMode as for LoadBmp
// (paste 1, a new document from the clipboard 0). A new bitmap, or null.
TQBitmap* CreateBitmapFromDib(TQFile* file, int32_t alphaMode);

// Decodes the data after a caller-built info header from an open stream
// (left open), stored alpha kept. A new bitmap, or null.
TQBitmap* CreateBitmapFromStream(TQInflate* stream, const BITMAPINFOHEADER* header, bool extendedMasks);
