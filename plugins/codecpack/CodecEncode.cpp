// The encoding of a committed save by format and options.
#include "plugins/codecpack/CodecEncode.h"

#include "plugins/codecpack/BmpFile.h"
#include "plugins/codecpack/CodecFormats.h"
#include "plugins/codecpack/CodecGdiplusEncode.h"
#include "plugins/codecpack/CodecIndexed.h"
#include "plugins/codecpack/SaveOptions.h"
#include "raster/bitmap/TQBitmap.h"

namespace codecpack {

namespace {

// The indexed image of the record at its depth; null when it cannot be made.
TQBitmap* Indexed(SaveOptions& options)
{
    // The caller owns the result and deletes it after encoding.
    return ConvertToIndexed(options.bitmap, options.alpha ? 1 : -1, options.bitDepth, options.dither);
}

bool EncodeBmp(SaveOptions& options, TQFile* file)
{
    switch (options.bitDepth) {
    case 4:
    case 8: {
        TQBitmap* indexed = Indexed(options);
        // The bare bit depth is a complete format word here, because WriteBmp passes a palettised
        // bitmap on with nothing but its bit count.
        const bool ok = indexed && WriteBmp(indexed, file, static_cast<uint32_t>(options.bitDepth));
        delete indexed;
        return ok;
    }
    case 16:
        // The format index lands in the layout bits, where WriteBmp turns any value outside 6 to 9
        // into 5-5-5. The final 0 selects its default threshold.
        return WriteBmp(options.bitmap, file, MakeBmpFormatWord(16, options.formatIndex, options.dither, 0));
    case 24:
    case 32:
        return WriteBmp(options.bitmap, file, static_cast<uint32_t>(options.bitDepth));
    default:
        return false;
    }
}

bool EncodeGdiplus(int32_t format, SaveOptions& options, TQFile* file)
{
    // JPEG is never converted to a palette, so even at depth 8 it goes to the encoder with the
    // record's own bitmap.
    if (format != kFormatJpeg && options.bitDepth == 8) {
        TQBitmap* indexed = Indexed(options);
        // The palette has to be changed before encoding. A failed conversion skips both steps, and
        // deleting null is harmless.
        if (indexed && format == kFormatPng && options.nonZeroBlack) ApplyNonZeroBlack(indexed);
        const bool ok = indexed && EncodeImageGdiplusWithDepth(options.encoderSlot, file, indexed, options.quality, 8);
        delete indexed;
        return ok;
    }
    return EncodeImageGdiplusWithDepth(options.encoderSlot, file, options.bitmap, options.quality,
                                       options.bitDepth);
}

} // namespace

bool EncodeSaveFile(int32_t format, SaveOptions& options, TQFile* file)
{
    if (!options.bitmap || !file) return false;
    if (format == kFormatBmp) return EncodeBmp(options, file);
    if (format == kFormatJpeg || format == kFormatPng || format == kFormatGif) {
        return EncodeGdiplus(format, options, file);
    }
    return false;
}

void ApplyNonZeroBlack(TQBitmap* palettised)
{
    if (!palettised || !palettised->IsPalettised()) return;
    if (!palettised->pixels && palettised->compressed) palettised->Expand();
    uint32_t* palette = palettised->GetPalette();
    if (!palette) return;
    for (int32_t i = 0; i < palettised->paletteCount; ++i) {
        // Alpha is not kept: 0xFF000000 and the half-transparent 0x80000000 both become
        // 0xFF010101, while 0x00000000 stays as it is.
        if ((palette[i] & 0x00FFFFFFu) == 0 && (palette[i] >> 24) != 0) palette[i] = 0xFF010101u;
    }
}

} // namespace codecpack
