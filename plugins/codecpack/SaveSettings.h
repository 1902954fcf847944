// The save-option dialogs' remembered choices: per user, one registry key
// per format ("Software\vomel\tequo2\plugin\codecpack\" followed by the
// format's key), REG_DWORD values:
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
// A missing key or value keeps the default; a value of another type or
// size counts as missing. The values reach the registry through a store
// (the registry on Windows, SaveSettingsWin32.h; a table in the tests).
#pragma once

#include <stdint.h>

#include "core/text/TQString.h"

namespace codecpack {

struct SaveOptions;

// The values of one format's key.
class SaveSettingsStore {
public:
    virtual ~SaveSettingsStore() {}
    // The value as a 4-byte REG_DWORD; false when there is none.
    virtual bool ReadValue(const char* name, uint32_t* value) = 0;
    virtual bool WriteValue(const char* name, uint32_t value) = 0;
};

// The registry path of a format's key below HKEY_CURRENT_USER: the root
// (SetSaveSettingsRoot) followed by the format's key; empty for an unknown
// format.
TQString GetSaveSettingsPath(int32_t format);
// Test seam: the root of the keys, ending in a backslash (null restores
// "Software\vomel\tequo2\plugin\codecpack\").
void SetSaveSettingsRoot(const char* root);

// What a dialog starts from: the format's defaults (SetFormatDefaults),
// then each stored value within its range (store null: no key).
void LoadSaveSettings(int32_t format, SaveOptions* options, SaveSettingsStore* store);

// The choice read from a dialog at OK, compared as unsigned numbers: the
// format index within the format's range (BMP 0..13, PNG 0..3, GIF 0..1),
// the threshold within 0..100 and the dither kind within 0..3; JPEG only
// its quality within 1..100. True and the record set (format index, bit
// depth, alpha and transparent flags, threshold, dither, PNG's non-zero
// black, JPEG's quality) when it is accepted; false leaves the record.
bool AcceptSaveChoice(int32_t format, SaveOptions* options, uint32_t formatIndex, uint32_t threshold,
                      uint32_t dither, bool nonZeroBlack, uint32_t quality);

// Writes the format's values of the record; false when a write failed.
bool StoreSaveSettings(int32_t format, const SaveOptions& options, SaveSettingsStore* store);

} // namespace codecpack
