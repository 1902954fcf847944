// The saver and batch record of the codec plug-in and its format tables.
#include "plugins/codecpack/SaveOptions.h"

#include <new>

#include "plugins/codecpack/CodecFormats.h"
#include "raster/bitmap/TQBitmap.h"

namespace codecpack {

namespace {

// Makes, copies and frees the record that carries a save's options and bitmap, and turns a choice
// number into bit depth and alpha flags through one table per format. A dialog run starts from
// SetFormatDefaults and then applies the stored and confirmed choices; a batch save copies a
// finished record instead. WriteSaveOutputs then reports the alpha handling to the caller, before
// any pixels are in the record.
struct FormatChoice {
    int32_t bitDepth;
    bool alpha;
    bool transparent;
};

// BMP buttons 0..11; 12 and 13 have no button but are accepted when stored.
const FormatChoice kBmpChoices[] = {
    {4, false, false}, {4, true, true},   {4, true, false},   {8, false, false}, {8, true, true},
    {8, true, false},  {16, false, false}, {16, false, false}, {16, true, true},  {16, true, false},
    {24, false, false}, {32, true, false}, {16, false, false}, {24, false, false},
};
const FormatChoice kPngChoices[] = {{8, false, false}, {8, true, true}, {24, false, false}, {32, true, false}};
const FormatChoice kGifChoices[] = {{8, false, false}, {8, true, true}};

// N comes from the table itself, so the range check follows its length: PNG takes 0 to 3 and
// refuses 4. A refused index leaves the record unchanged.
template <size_t N>
bool Choose(SaveOptions* options, const FormatChoice (&table)[N], int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= N) return false;
    // The index is kept beside the flags because they do not identify a choice: BMP 6, 7 and 12
    // all give 16 bits without alpha.
    options->formatIndex = index;
    options->bitDepth = table[index].bitDepth;
    options->alpha = table[index].alpha;
    options->transparent = table[index].transparent;
    return true;
}

} // namespace

SaveOptions* CreateSaveOptions(int32_t format)
{
    const CodecFormatInfo* info = GetFormatInfo(format);
    if (!info) return nullptr;
    SaveOptions* options = new (std::nothrow) SaveOptions;
    if (options) options->encoderSlot = info->encoderSlot;
    return options;
}

// The bitmap is left out on purpose: DeleteSaveOptions frees it with its record, so a shared one
// would be freed twice. SaverPluginSetInfo gives each copy its own.
SaveOptions* CopySaveOptions(const SaveOptions& source, const char* path)
{
    SaveOptions* copy = new (std::nothrow) SaveOptions;
    if (!copy) return nullptr;
    copy->encoderSlot = source.encoderSlot;
    copy->formatIndex = source.formatIndex;
    copy->bitDepth = source.bitDepth;
    copy->transparent = source.transparent;
    copy->alpha = source.alpha;
    copy->alphaThreshold = source.alphaThreshold;
    copy->quality = source.quality;
    copy->dither = source.dither;
    copy->nonZeroBlack = source.nonZeroBlack;
    if (path && *path) {
        copy->path = path;
        // A non-empty path that ends up empty was not stored, so the copy fails here.
        if (copy->path.IsEmpty()) {
            delete copy;
            return nullptr;
        }
    }
    return copy;
}

void DeleteSaveOptions(SaveOptions* options)
{
    if (!options) return;
    delete options->bitmap;
    delete options;
}

bool SetFormatIndex(SaveOptions* options, int32_t format, int32_t index)
{
    if (!options) return false;
    switch (format) {
    case kFormatBmp: return Choose(options, kBmpChoices, index);
    case kFormatPng: return Choose(options, kPngChoices, index);
    case kFormatGif: return Choose(options, kGifChoices, index);
    default: return false;
    }
}

void SetFormatDefaults(SaveOptions* options, int32_t format)
{
    if (!options) return;
    options->alphaThreshold = 50;
    options->dither = kDitherDiffusedLarge;
    options->nonZeroBlack = false;
    options->quality = -1;
    switch (format) {
    case kFormatBmp: SetFormatIndex(options, format, 10); break;
    case kFormatPng: SetFormatIndex(options, format, 3); break;
    case kFormatGif: SetFormatIndex(options, format, 1); break;
    // JPEG has no choice table and SetFormatIndex refuses it, so its fields are set directly.
    case kFormatJpeg:
        options->formatIndex = 0;
        options->bitDepth = 32;
        options->alpha = false;
        options->transparent = false;
        options->quality = 80;
        break;
    default: break;
    }
}

// Outputs that do not apply keep the caller's values. With the default threshold, BMP choice 8
// writes 50 to alphaThreshold, choice 9 sets keepAlpha to 1, and choice 10 writes neither.
void WriteSaveOutputs(int32_t format, const SaveOptions& options, int32_t* flags, int32_t* keepAlpha,
                      int32_t* alphaThreshold)
{
    if (flags) *flags = 1;
    switch (format) {
    case kFormatBmp:
    case kFormatPng:
        if (!options.alpha) break;
        if (options.transparent) {
            if (alphaThreshold) *alphaThreshold = options.alphaThreshold;
        } else if (keepAlpha) {
            *keepAlpha = 1;
        }
        break;
    case kFormatGif:
        if (options.transparent && alphaThreshold) *alphaThreshold = options.alphaThreshold;
        break;
    default: break;
    }
}

} // namespace codecpack
