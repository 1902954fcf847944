// The filter library's operation table (FilterOperations.h).
#include "plugins/effectpack/FilterOperations.h"

#include <string.h>

#include "plugins/effectpack/BlurFilterProcess.h"
#include "plugins/effectpack/NoiseFilterProcess.h"
#include "plugins/effectpack/PaletteMakeFilterProcess.h"
#include "plugins/effectpack/ScrollFilterProcess.h"

namespace effectpack {

const char kFilterLibraryName[] = "effectpack";

namespace {

// {{name, minimum, maximum, fallback}, default, compared, read on preview}
const FilterSettingInfo kBlurSettings[] = {
    {{"Coefficient", 1, 20, 1}, 1, true, true},
    {{"BoundaryType", 0, 2, 1}, 1, true, true},
};

const FilterSettingInfo kSharpSettings[] = {
    {{"Coefficient", 1, 20, 1}, 1, true, true},
};

// GrayScale is a switch: 0 is off and any other value on, so the values
// outside 0..1 become 1.
const FilterSettingInfo kNoiseSettings[] = {
    {{"Coefficient", 1, 400, 100}, 100, false, true},
    {{"GrayScale", 0, 1, 1}, 0, false, true},
};

// Link ("チャンネルを連動") is kept and handed back but changes nothing the
// filter does; the dialog reads it only when the user accepts.
const FilterSettingInfo kChannelSwapSettings[] = {
    {{"SrcR", 0, 5, 0}, 0, true, true},
    {{"SrcG", 0, 5, 1}, 1, true, true},
    {{"SrcB", 0, 5, 2}, 2, true, true},
    {{"SrcA", 0, 5, 3}, 3, true, true},
    {{"Link", 0, 1, 1}, 1, false, false},
};

// The shifts and cells are bounded by the image: these rules are the
// widest (a batch set-up's image of the largest canvas); the jobs narrow
// them to their own image (ScrollFilterProcess.h).
const FilterSettingInfo kScrollSettings[] = {
    {{"MoveX", 1 - kLargestCanvasSide, kLargestCanvasSide - 1, 0}, 0, true, true},
    {{"MoveY", 1 - kLargestCanvasSide, kLargestCanvasSide - 1, 0}, 0, true, true},
    {{"KeepPath", 0, 1, 0}, 0, true, true},
};

// A new mosaic job holds 0 x 0, outside the range: its dialog starts at
// 1 x 1, and a job given no cells at all refuses to run.
const FilterSettingInfo kMosaicSettings[] = {
    {{"ParamX", 1, kLargestCanvasSide, 1}, 0, true, true},
    {{"ParamY", 1, kLargestCanvasSide, 1}, 0, true, true},
};

const FilterSettingInfo kPaletteMakeSettings[] = {
    {{"PaletteSize", 1, 256, 16}, 16, true, true},
};

const FilterOperation kOperations[kFilterOperationCount] = {
    {"blur", "ぼかし", TQ_WTEXT("ぼかし"), 205, 2, kBlurSettings, false, 0, &CreateBlurFilterProcess},
    {"sharp", "シャープ", TQ_WTEXT("シャープ"), 206, 1, kSharpSettings, false, 0, &CreateSharpFilterProcess},
    {"noise", "ノイズ", TQ_WTEXT("ノイズ"), 208, 2, kNoiseSettings, true, 0, &CreateNoiseFilterProcess},
    {"scroll", "スクロール", TQ_WTEXT("スクロール"), 207, 3, kScrollSettings, false, kLargestCanvasSide,
     &CreateScrollFilterProcess},
    {"mosaic", "モザイク", TQ_WTEXT("モザイク"), 209, 2, kMosaicSettings, false, kLargestCanvasSide,
     &CreateMosaicFilterProcess},
    {"chan_swap", "チャンネル入れ替え", TQ_WTEXT("チャンネル入れ替え"), 210, 5, kChannelSwapSettings, false,
     kLargestCanvasSide, &CreateChannelSwapFilterProcess},
    {"pal_make", "パレット作成", TQ_WTEXT("パレットを作成"), 211, 1, kPaletteMakeSettings, false,
     kLargestCanvasSide, &CreatePaletteMakeFilterProcess},
};

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

const FilterOperation* GetFilterOperation(int32_t index)
{
    if (index < 0 || index >= kFilterOperationCount) return nullptr;
    return &kOperations[index];
}

int32_t FindOperationKey(const char* key)
{
    if (!key) return -1;
    const size_t length = strlen(key);
    for (int32_t i = 0; i < kFilterOperationCount; ++i) {
        const char* k = kOperations[i].key;
        if (strlen(k) != length) continue;
        size_t j = 0;
        while (j < length && LowerAscii(k[j]) == LowerAscii(key[j])) ++j;
        if (j == length) return i;
    }
    return -1;
}

const FilterOperation* FindFilterOperation(const char* key)
{
    return GetFilterOperation(FindOperationKey(key));
}

} // namespace effectpack
