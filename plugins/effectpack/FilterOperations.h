// The filter library's operation table: the seven operation keys that
// plugin.ini hands the exports, their display names, dialogs and settings.
//
// A filter's settings are int32 values in a fixed order: the same order is
// its parameter block (the values as consecutive little-endian int32, kept
// by the host for a repeat and handed back), its registry values (REG_DWORD
// each, named as below, under the library's key) and its dialog's
// controls. Every value that comes from outside the dialog (the registry,
// a stored block, a batch job) is checked by the job before it is used
// (FilterProcess.h): by default by its rule; the filters whose
// ranges follow the image size (scroll, mosaic) and the palette making
// check them their own way.
#pragma once

#include <stdint.h>

#include "core/TQPlatform.h"
#include "plugins/common/PluginSettings.h"

namespace effectpack {

class FilterProcess;

// The library's name in the settings' registry key
// ("Software\\vomel\\tequo2\\plugin\\effectpack\\" followed by the
// operation key).
extern const char kFilterLibraryName[];

// One setting: its registry value name, its range and the value that
// replaces one outside it (plugins/common/PluginSettings.h), its default,
// and how the settings dialog treats it: whether a changed value makes a
// press run the filter again, and whether a preview reads it (a value read
// only when the user accepts keeps its job value meanwhile).
struct FilterSettingInfo {
    PluginSettingRule rule;
    int32_t defaultValue;
    bool compared;
    bool readOnPreview;
};

// The largest canvas side of the program: the image of a batch set-up's
// job for the filters whose ranges follow the image size.
const int32_t kLargestCanvasSide = 5120;

// The most settings a filter has (channel swap).
const int32_t kMaxFilterSettings = 5;

struct FilterOperation {
    const char* key;          // the operation key, compared without ASCII case
    const char* name;         // display name (Shift-JIS), PluginGetName
    const WCHAR* caption;     // the dialog's caption (UTF-16)
    int32_t dialogResource;   // the dialog template of the library's resources
    int32_t settingCount;
    const FilterSettingInfo* settings;
    // The dialog runs the filter on every press, changed or not (noise:
    // each press gives a new pattern).
    bool alwaysRuns;
    // The image width and height of a batch set-up's job: the largest
    // canvas for the filters whose dialogs offer ranges by the image size,
    // 0 for the others.
    int32_t batchImageSide;
    // A job of the filter with its default settings.
    FilterProcess* (*create)();
};

// Operation indexes (the keys' places in the table).
enum : int32_t {
    kFilterBlur = 0,
    kFilterSharpen = 1,
    kFilterNoise = 2,
    kFilterScroll = 3,
    kFilterMosaic = 4,
    kFilterChannelSwap = 5,
    kFilterPaletteMake = 6,
    kFilterOperationCount = 7,
};

// The entry of an index, or null outside the table.
const FilterOperation* GetFilterOperation(int32_t index);

// The index of the first key of the table with the text's length that
// equals it ignoring ASCII case; -1 for a null text or none.
int32_t FindOperationKey(const char* key);

// The operation of a key; null for an unknown key.
const FilterOperation* FindFilterOperation(const char* key);

} // namespace effectpack
