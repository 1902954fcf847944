// The save-option dialogs' remembered choices: per user, one registry key
// per format below the plug-ins' root (plugins/common/PluginSettings.h:
// library "codecpack", operation the format's key), REG_DWORD values:
//
//   format          value             range   default (also when out of range)
//   BMP             "BitDepth"        0..13   10
//   PNG             "BitDepth"        0..3    3
//   GIF             "BitDepth"        0..1    1
//   BMP, PNG, GIF   "AlphaThreshold"  0..100  50
//   BMP, PNG, GIF   "DitherType"      0..3    3
//   PNG             "NonZeroBlack"    1 on, anything else off
//   JPEG            "ImageQuality"    1..100  80
//
// A missing key or value keeps the default (PluginRegistryWin32.h reads
// and writes them by these rules).
#pragma once

#include <stdint.h>

#include "plugins/common/PluginSettings.h"

namespace codecpack {

struct SaveOptions;

// The most values a format keeps.
const int32_t kSaveSettingsMax = 4;

// The rules of a format's values, in their order; null (count 0) for an
// unknown format.
const PluginSettingRule* GetSaveSettingRules(int32_t format, int32_t* count);

// The record's values of the format, in the rules' order.
void CollectSaveSettings(int32_t format, const SaveOptions& options, int32_t* values);
// Sets the record from values within their rules' ranges.
void ApplySaveSettings(int32_t format, SaveOptions* options, const int32_t* values);

// The choice read from a dialog at OK, compared as unsigned numbers: the
// format index within the format's range (BMP 0..13, PNG 0..3, GIF 0..1),
// the threshold within 0..100 and the dither kind within 0..3; JPEG only
// its quality within 1..100. True and the record set (format index, bit
// depth, alpha and transparent flags, threshold, dither, PNG's non-zero
// black, JPEG's quality) when it is accepted; false leaves the record.
bool AcceptSaveChoice(int32_t format, SaveOptions* options, uint32_t formatIndex, uint32_t threshold,
                      uint32_t dither, bool nonZeroBlack, uint32_t quality);

// The library name of the keys, "codecpack" (test seam: another name,
// which must stay valid while it is set; null restores it).
const char* GetSaveSettingsLibrary();
void SetSaveSettingsLibrary(const char* library);

} // namespace codecpack
