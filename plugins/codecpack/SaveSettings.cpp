// The save-option dialogs' remembered choices: defaults, ranges, and the
// check of a confirmed choice.
#include "plugins/codecpack/SaveSettings.h"

#include "plugins/codecpack/CodecFormats.h"
#include "plugins/codecpack/SaveOptions.h"

namespace codecpack {

namespace {

const char kDefaultRoot[] = "Software\\vomel\\tequo2\\plugin\\codecpack\\";
TQString g_root;

const char kBitDepth[] = "BitDepth";
const char kAlphaThreshold[] = "AlphaThreshold";
const char kDitherType[] = "DitherType";
const char kNonZeroBlack[] = "NonZeroBlack";
const char kImageQuality[] = "ImageQuality";

// The highest format index of each format with buttons (BMP also accepts
// its two indices without a button); -1 for JPEG.
int32_t LastFormatIndex(int32_t format)
{
    switch (format) {
    case kFormatBmp: return 13;
    case kFormatPng: return 3;
    case kFormatGif: return 1;
    default: return -1;
    }
}

// The stored value when it lies in [low, high]; fallback otherwise.
int32_t ReadRanged(SaveSettingsStore* store, const char* name, uint32_t low, uint32_t high, int32_t fallback)
{
    uint32_t value = 0;
    if (!store || !store->ReadValue(name, &value) || value < low || value > high) return fallback;
    return static_cast<int32_t>(value);
}

} // namespace

TQString GetSaveSettingsPath(int32_t format)
{
    const CodecFormatInfo* info = GetFormatInfo(format);
    if (!info) return TQString();
    TQString path = g_root.IsEmpty() ? TQString(kDefaultRoot) : g_root;
    path.Append(TQString(info->key));
    return path;
}

void SetSaveSettingsRoot(const char* root)
{
    g_root = root ? TQString(root) : TQString();
}

void LoadSaveSettings(int32_t format, SaveOptions* options, SaveSettingsStore* store)
{
    if (!options) return;
    SetFormatDefaults(options, format);
    if (format == kFormatJpeg) {
        options->quality = ReadRanged(store, kImageQuality, 1, 100, 80);
        return;
    }
    const int32_t last = LastFormatIndex(format);
    if (last < 0) return;
    SetFormatIndex(options, format, ReadRanged(store, kBitDepth, 0, static_cast<uint32_t>(last), options->formatIndex));
    options->alphaThreshold = ReadRanged(store, kAlphaThreshold, 0, 100, 50);
    options->dither = ReadRanged(store, kDitherType, 0, 3, kDitherDiffusedLarge);
    if (format == kFormatPng) {
        uint32_t on = 0;
        options->nonZeroBlack = store && store->ReadValue(kNonZeroBlack, &on) && on == 1;
    }
}

bool AcceptSaveChoice(int32_t format, SaveOptions* options, uint32_t formatIndex, uint32_t threshold,
                      uint32_t dither, bool nonZeroBlack, uint32_t quality)
{
    if (!options) return false;
    if (format == kFormatJpeg) {
        if (quality < 1 || quality > 100) return false;
        SetFormatDefaults(options, format);
        options->quality = static_cast<int32_t>(quality);
        return true;
    }
    const int32_t last = LastFormatIndex(format);
    if (last < 0 || formatIndex > static_cast<uint32_t>(last) || threshold > 100 || dither > 3) return false;
    if (!SetFormatIndex(options, format, static_cast<int32_t>(formatIndex))) return false;
    options->alphaThreshold = static_cast<int32_t>(threshold);
    options->dither = static_cast<int32_t>(dither);
    options->nonZeroBlack = format == kFormatPng && nonZeroBlack;
    return true;
}

bool StoreSaveSettings(int32_t format, const SaveOptions& options, SaveSettingsStore* store)
{
    if (!store || !GetFormatInfo(format)) return false;
    if (format == kFormatJpeg) return store->WriteValue(kImageQuality, static_cast<uint32_t>(options.quality));
    bool ok = store->WriteValue(kBitDepth, static_cast<uint32_t>(options.formatIndex));
    ok = store->WriteValue(kAlphaThreshold, static_cast<uint32_t>(options.alphaThreshold)) && ok;
    ok = store->WriteValue(kDitherType, static_cast<uint32_t>(options.dither)) && ok;
    if (format == kFormatPng) ok = store->WriteValue(kNonZeroBlack, options.nonZeroBlack ? 1u : 0u) && ok;
    return ok;
}

} // namespace codecpack
