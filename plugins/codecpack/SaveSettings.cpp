// The save-option dialogs' remembered choices: the rules of each format's
// values, the record to and from them, and the check of a confirmed choice.
#include "plugins/codecpack/SaveSettings.h"

#include "plugins/codecpack/CodecFormats.h"
#include "plugins/codecpack/SaveOptions.h"

namespace codecpack {

namespace {

// Carries the save dialogs' choices between a SaveOptions record and a flat array of integers
// whose positions follow the rule tables. GetSaveSettingRules picks the table for a format;
// CollectSaveSettings fills the array in that order, and ApplySaveSettings reads it back, putting
// fallbacks in place of values out of range. AcceptSaveChoice takes a dialog's answer instead and
// refuses what is out of range.
const char kLibrary[] = "codecpack";
const char* g_library = nullptr;

// Format index, threshold, dither kind (and PNG's non-zero black), in
// this order; JPEG its quality alone.
const PluginSettingRule kBmpRules[] = {
    {"BitDepth", 0, 13, 10}, {"AlphaThreshold", 0, 100, 50}, {"DitherType", 0, 3, 3}};
// The longest table: its four rules fill kSaveSettingsMax, which sizes the array in
// ApplySaveSettings, so a fifth rule needs that constant raised too.
const PluginSettingRule kPngRules[] = {
    {"BitDepth", 0, 3, 3}, {"AlphaThreshold", 0, 100, 50}, {"DitherType", 0, 3, 3}, {"NonZeroBlack", 0, 1, 0}};
const PluginSettingRule kGifRules[] = {
    {"BitDepth", 0, 1, 1}, {"AlphaThreshold", 0, 100, 50}, {"DitherType", 0, 3, 3}};
const PluginSettingRule kJpegRules[] = {{"ImageQuality", 1, 100, 80}};

} // namespace

const PluginSettingRule* GetSaveSettingRules(int32_t format, int32_t* count)
{
    int32_t n = 0;
    const PluginSettingRule* rules = nullptr;
    switch (format) {
    case kFormatBmp: rules = kBmpRules, n = 3; break;
    case kFormatPng: rules = kPngRules, n = 4; break;
    case kFormatGif: rules = kGifRules, n = 3; break;
    case kFormatJpeg: rules = kJpegRules, n = 1; break;
    default: break;
    }
    if (count) *count = n;
    return rules;
}

void CollectSaveSettings(int32_t format, const SaveOptions& options, int32_t* values)
{
    if (!values) return;
    if (format == kFormatJpeg) {
        values[0] = options.quality;
        return;
    }
    values[0] = options.formatIndex;
    values[1] = options.alphaThreshold;
    values[2] = options.dither;
    if (format == kFormatPng) values[3] = options.nonZeroBlack ? 1 : 0;
}

void ApplySaveSettings(int32_t format, SaveOptions* options, const int32_t* values)
{
    int32_t count = 0;
    const PluginSettingRule* rules = GetSaveSettingRules(format, &count);
    if (!options || !values || !rules) return;
    int32_t v[kSaveSettingsMax] = {};
    // A stored BMP "BitDepth" of 20 lies outside 0..13 and becomes 10, while 13 stays.
    for (int32_t i = 0; i < count; ++i) v[i] = CorrectPluginSetting(rules[i], values[i]);
    if (format == kFormatJpeg) {
        options->quality = v[0];
        return;
    }
    // The index goes through SetFormatIndex because the bit depth and the alpha and transparent
    // flags must change with it.
    SetFormatIndex(options, format, v[0]);
    options->alphaThreshold = v[1];
    options->dither = v[2];
    options->nonZeroBlack = format == kFormatPng && v[3] == 1;
}

bool AcceptSaveChoice(int32_t format, SaveOptions* options, uint32_t formatIndex, uint32_t threshold,
                      uint32_t dither, bool nonZeroBlack, uint32_t quality)
{
    int32_t count = 0;
    const PluginSettingRule* rules = GetSaveSettingRules(format, &count);
    if (!options || !rules) return false;
    if (format == kFormatJpeg) {
        if (quality < 1 || quality > 100) return false;
        // Resets the whole record first; the default quality it brings is then replaced by the
        // chosen one.
        SetFormatDefaults(options, format);
        options->quality = static_cast<int32_t>(quality);
        return true;
    }
    // Upper bounds are enough for unsigned numbers: a -1 from a dialog arrives as 4294967295 and
    // is refused. Nothing has been stored yet, so the record stays as it was.
    if (formatIndex > static_cast<uint32_t>(rules[0].maximum) || threshold > 100 || dither > 3) return false;
    if (!SetFormatIndex(options, format, static_cast<int32_t>(formatIndex))) return false;
    options->alphaThreshold = static_cast<int32_t>(threshold);
    options->dither = static_cast<int32_t>(dither);
    options->nonZeroBlack = format == kFormatPng && nonZeroBlack;
    return true;
}

const char* GetSaveSettingsLibrary()
{
    return g_library ? g_library : kLibrary;
}

void SetSaveSettingsLibrary(const char* library)
{
    // Only the pointer is kept, not a copy of the text.
    g_library = library;
}

} // namespace codecpack
