// The GDI+ image bridge: decoding into a 32-bit bitmap from the locked
// pixels of GDI+'s image and encoding a TQBitmap with the encoder of an
// image type.
#include "raster/bitmap/TQWin32GdiplusBridge.h"

#include <string.h>

#include <new>

#include <objidl.h>
#include <gdiplus.h>

#include "core/io/TQMemoryFile.h"
#include "raster/bitmap/TQBitmap.h"
#include "raster/bitmap/TQWin32FileStream.h"
#include "raster/bitmap/TQWin32GdiplusEncoderTable.h"

namespace G = Gdiplus::DllExports;
using Gdiplus::GpBitmap;
using Gdiplus::GpImage;
using Gdiplus::GpStatus;
using IO::TQIOStream::TQWin32FileStream;

namespace {

// One GDI+ image, disposed of once, with the last failing status of the
// calls made on it.
class GdiplusImage {
public:
    GdiplusImage() : bitmap_(nullptr), status_(Gdiplus::Ok) {}
    ~GdiplusImage() { Dispose(); }
    GdiplusImage(const GdiplusImage&) = delete;
    GdiplusImage& operator=(const GdiplusImage&) = delete;

    GpBitmap** Out() { return &bitmap_; }
    GpBitmap* Get() const { return bitmap_; }
    GpImage* Image() const { return bitmap_; }
    // Takes another image in place of this one.
    void Replace(GpBitmap* other)
    {
        Dispose();
        bitmap_ = other;
    }
    void Dispose()
    {
        if (bitmap_) G::GdipDisposeImage(bitmap_);
        bitmap_ = nullptr;
    }
    // Keeps a failure; answers whether the call succeeded.
    bool Check(GpStatus status)
    {
        if (status != Gdiplus::Ok) status_ = status;
        return status == Gdiplus::Ok;
    }
    bool Failed() const { return status_ != Gdiplus::Ok || !bitmap_; }

private:
    GpBitmap* bitmap_;
    GpStatus status_;
};

typedef GpStatus(WINGDIPAPI* ConvertFormatFunction)(GpBitmap*, Gdiplus::PixelFormat, Gdiplus::DitherType,
                                                    Gdiplus::PaletteType, Gdiplus::ColorPalette*, Gdiplus::REAL);

// GdipBitmapConvertFormat came with GDI+ 1.1: looked up in the loaded
// gdiplus.dll (the 32-bit import library does not carry it); null when the
// system's GDI+ lacks it.
ConvertFormatFunction FindConvertFormat()
{
    HMODULE module = GetModuleHandleW(L"gdiplus.dll");
    FARPROC proc = module ? GetProcAddress(module, "GdipBitmapConvertFormat") : nullptr;
    return reinterpret_cast<ConvertFormatFunction>(reinterpret_cast<void*>(proc));
}

// Converts the image to a pixel format in place, without dithering or
// palette. Where the system's GDI+ lacks the in-place conversion (no such
// function, or it answers NotImplemented) a converted copy of the whole
// image takes its place, which gives the same pixels.
bool ConvertImageFormat(GdiplusImage& image, Gdiplus::PixelFormat format)
{
    static const ConvertFormatFunction convert = FindConvertFormat();
    const GpStatus status = convert ? convert(image.Get(), format, Gdiplus::DitherTypeNone,
                                              Gdiplus::PaletteTypeCustom, nullptr, 0.0f)
                                    : Gdiplus::NotImplemented;
    if (status != Gdiplus::NotImplemented) return image.Check(status);
    UINT w = 0, h = 0;
    if (!image.Check(G::GdipGetImageWidth(image.Image(), &w)) ||
        !image.Check(G::GdipGetImageHeight(image.Image(), &h))) {
        return false;
    }
    GpBitmap* copy = nullptr;
    if (!image.Check(G::GdipCloneBitmapAreaI(0, 0, static_cast<INT>(w), static_cast<INT>(h), format, image.Get(),
                                             &copy))) {
        return false;
    }
    image.Replace(copy);
    return true;
}

// Locks the whole bitmap for writing in format; false (nothing locked) on
// failure.
bool LockWhole(GdiplusImage& image, int32_t w, int32_t h, Gdiplus::PixelFormat format, Gdiplus::BitmapData* data)
{
    Gdiplus::Rect rect(0, 0, w, h);
    memset(data, 0, sizeof(*data));
    return image.Check(G::GdipBitmapLockBits(image.Get(), &rect,
                                             Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite, format, data));
}

uint8_t* LockedRow(const Gdiplus::BitmapData& data, int32_t y)
{
    return static_cast<uint8_t*>(data.Scan0) + static_cast<intptr_t>(data.Stride) * y;
}

// The 8-bit indexed GDI+ bitmap of a palettised bitmap: index rows, each
// locked row zero-padded to its stride, and the palette with alpha.
bool FillIndexed(GdiplusImage& image, TQBitmap* bitmap)
{
    const int32_t w = bitmap->width, h = bitmap->height;
    if (!image.Check(G::GdipCreateBitmapFromScan0(w, h, 0, PixelFormat8bppIndexed, nullptr, image.Out()))) {
        return false;
    }
    Gdiplus::BitmapData data;
    if (!LockWhole(image, w, h, PixelFormat8bppIndexed, &data)) return false;
    const int32_t stride = data.Stride < 0 ? -data.Stride : data.Stride;
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = LockedRow(data, y);
        memcpy(row, bitmap->rows + static_cast<intptr_t>(bitmap->GetStride()) * y, static_cast<size_t>(w));
        if (stride > w) memset(row + w, 0, static_cast<size_t>(stride - w));
    }
    image.Check(G::GdipBitmapUnlockBits(image.Get(), &data));
    const int32_t count = bitmap->paletteCount;
    const size_t bytes = sizeof(Gdiplus::ColorPalette) + sizeof(Gdiplus::ARGB) * static_cast<size_t>(count - 1);
    HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes);
    if (!block) return image.Check(Gdiplus::OutOfMemory);
    Gdiplus::ColorPalette* palette = static_cast<Gdiplus::ColorPalette*>(block);
    palette->Flags = Gdiplus::PaletteFlagsHasAlpha;
    palette->Count = static_cast<UINT>(count);
    memcpy(palette->Entries, bitmap->GetPalette(), sizeof(Gdiplus::ARGB) * static_cast<size_t>(count));
    image.Check(G::GdipSetImagePalette(image.Image(), palette));
    GlobalFree(block);
    return !image.Failed();
}

// The 32-bit ARGB GDI+ bitmap of a 32-bit bitmap.
bool FillArgb32(GdiplusImage& image, TQBitmap* bitmap)
{
    const int32_t w = bitmap->width, h = bitmap->height;
    if (!image.Check(G::GdipCreateBitmapFromScan0(w, h, 0, PixelFormat32bppARGB, nullptr, image.Out()))) {
        return false;
    }
    Gdiplus::BitmapData data;
    if (!LockWhole(image, w, h, PixelFormat32bppARGB, &data)) return false;
    for (int32_t y = 0; y < h; ++y) {
        memcpy(LockedRow(data, y), bitmap->pixels + static_cast<intptr_t>(w) * y, static_cast<size_t>(w) * 4u);
    }
    image.Check(G::GdipBitmapUnlockBits(image.Get(), &data));
    return !image.Failed();
}

} // namespace

TQBitmap* DecodeImageGdiplus(TQMemoryFile* file)
{
    // The BMP encoder is asked for as before (a system without it decodes
    // nothing), although the pixels no longer pass through a BMP: an
    // encoder that writes 32-bit ARGB as 24-bit BMP (Wine's) lost every
    // alpha value of the decoded image that way.
    if (!file || !GetGdiplusEncoderClsid(0)) return nullptr;
    TQWin32FileStream* input = new TQWin32FileStream(file, false);
    GdiplusImage image;
    bool ok = image.Check(G::GdipCreateBitmapFromStream(input, image.Out())) &&
              ConvertImageFormat(image, PixelFormat32bppARGB);
    UINT w = 0, h = 0;
    ok = ok && image.Check(G::GdipGetImageWidth(image.Image(), &w)) &&
         image.Check(G::GdipGetImageHeight(image.Image(), &h)) && w > 0 && h > 0 && w <= INT32_MAX &&
         h <= INT32_MAX;
    TQBitmap* result = nullptr;
    if (ok) {
        result = new (std::nothrow) TQBitmap();
        ok = result && result->Create(static_cast<int32_t>(w), static_cast<int32_t>(h));
    }
    Gdiplus::BitmapData data;
    memset(&data, 0, sizeof data);
    if (ok) {
        Gdiplus::Rect rect(0, 0, static_cast<INT>(w), static_cast<INT>(h));
        ok = image.Check(G::GdipBitmapLockBits(image.Get(), &rect, Gdiplus::ImageLockModeRead,
                                               PixelFormat32bppARGB, &data));
    }
    if (ok) {
        // Straight (not premultiplied) ARGB words, as the bitmap keeps them.
        const size_t rowBytes = static_cast<size_t>(w) * 4u;
        uint32_t alphaBits = 0;
        for (UINT y = 0; y < h; ++y) {
            uint32_t* target = result->pixels + static_cast<size_t>(w) * y;
            memcpy(target, LockedRow(data, static_cast<int32_t>(y)), rowBytes);
            for (UINT x = 0; x < w; ++x) alphaBits |= target[x];
        }
        image.Check(G::GdipBitmapUnlockBits(image.Get(), &data));
        // An image whose alpha is zero everywhere (data without alpha) is
        // opaque, as the BMP reader makes such an image.
        if ((alphaBits >> 24) == 0) {
            const size_t n = static_cast<size_t>(w) * h;
            for (size_t i = 0; i < n; ++i) result->pixels[i] |= 0xFF000000u;
        }
        ok = !image.Failed();
    }
    image.Dispose();
    input->Release();
    if (!ok) {
        delete result;
        return nullptr;
    }
    return result;
}

namespace {

GdiplusSaveFunction g_save = nullptr;

// GDI+'s EncoderQuality parameter: {1d5be4b5-fa4a-452d-9cdd-5db35105e7eb}.
const GUID kEncoderQuality = {0x1d5be4b5, 0xfa4a, 0x452d, {0x9c, 0xdd, 0x5d, 0xb3, 0x51, 0x05, 0xe7, 0xeb}};

GpStatus SaveImage(GpImage* image, IStream* stream, const CLSID* encoder, const Gdiplus::EncoderParameters* parameters)
{
    if (g_save) return static_cast<GpStatus>(g_save(image, stream, encoder, parameters));
    return G::GdipSaveImageToStream(image, stream, encoder, parameters);
}

// The encoding of both entries: bitDepth 0 is the bitmap's own layout
// without conversion.
bool Encode(TQBitmap* bitmap, TQFile* target, int32_t imageType, int32_t bitDepth, int32_t quality)
{
    const CLSID* encoder = GetGdiplusEncoderClsid(imageType);
    if (!bitmap || !target || !encoder || quality > 100) return false;
    if (!bitmap->pixels && bitmap->compressed) bitmap->Expand();
    if (!bitmap->pixels || bitmap->width < 1 || bitmap->height < 1) return false;
    if (bitmap->IsPalettised() && !bitmap->rows) return false;
    if (bitDepth != 0 && (bitDepth == 8) != bitmap->IsPalettised()) return false;
    if (bitDepth != 0 && bitDepth != 8 && bitDepth != 24 && bitDepth != 32) return false;
    GdiplusImage image;
    const bool filled = bitmap->IsPalettised() ? FillIndexed(image, bitmap) : FillArgb32(image, bitmap);
    if (!filled) return false;
    if (bitDepth == 24 && !ConvertImageFormat(image, PixelFormat24bppRGB)) return false;
    // One quality parameter (a Long) when asked for.
    Gdiplus::EncoderParameters parameters;
    ULONG value = quality >= 0 ? static_cast<ULONG>(quality) : 0u;
    parameters.Count = 1;
    parameters.Parameter[0].Guid = kEncoderQuality;
    parameters.Parameter[0].NumberOfValues = 1;
    parameters.Parameter[0].Type = Gdiplus::EncoderParameterValueTypeLong;
    parameters.Parameter[0].Value = &value;
    TQWin32FileStream* stream = new TQWin32FileStream(target, false);
    image.Check(SaveImage(image.Image(), stream, encoder, quality >= 0 ? &parameters : nullptr));
    const bool ok = !image.Failed();
    image.Dispose();
    stream->Release();
    return ok;
}

} // namespace

bool EncodeImageGdiplus(TQBitmap* bitmap, TQFile* target, int32_t imageType)
{
    return Encode(bitmap, target, imageType, 0, -1);
}

bool EncodeImageGdiplusAtDepth(TQBitmap* bitmap, TQFile* target, int32_t imageType, int32_t bitDepth,
                               int32_t quality)
{
    if (bitDepth == 0) return false;
    return Encode(bitmap, target, imageType, bitDepth, quality);
}

void SetGdiplusSaveFunction(GdiplusSaveFunction function)
{
    g_save = function;
}
