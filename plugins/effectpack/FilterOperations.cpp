// The filter library's operation table (FilterOperations.h).
#include "plugins/effectpack/FilterOperations.h"

#include <string.h>

#include "plugins/effectpack/BlurFilterProcess.h"
#include "plugins/effectpack/NoiseFilterProcess.h"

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

// Incomplete: scroll, mosaic and palette making have no job class here
// yet (they come with their own filters); until then every export answers
// their keys as it answers an unknown key.
const FilterOperation kOperations[kFilterOperationCount] = {
    {"blur", "ぼかし", TQ_WTEXT("ぼかし"), 205, 2, kBlurSettings, false, &CreateBlurFilterProcess},
    {"sharp", "シャープ", TQ_WTEXT("シャープ"), 206, 1, kSharpSettings, false, &CreateSharpFilterProcess},
    {"noise", "ノイズ", TQ_WTEXT("ノイズ"), 208, 2, kNoiseSettings, true, &CreateNoiseFilterProcess},
    {"scroll", "スクロール", TQ_WTEXT("スクロール"), 207, 0, nullptr, false, nullptr},
    {"mosaic", "モザイク", TQ_WTEXT("モザイク"), 209, 0, nullptr, false, nullptr},
    {"chan_swap", "チャンネル入れ替え", TQ_WTEXT("チャンネル入れ替え"), 210, 5, kChannelSwapSettings, false,
     &CreateChannelSwapFilterProcess},
    {"pal_make", "パレット作成", TQ_WTEXT("パレットを作成"), 211, 0, nullptr, false, nullptr},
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

const FilterOperation* FindBuiltOperation(const char* key)
{
    const FilterOperation* op = GetFilterOperation(FindOperationKey(key));
    return op && op->create ? op : nullptr;
}

int32_t CheckFilterSetting(const FilterSettingInfo& info, int32_t value)
{
    return CorrectPluginSetting(info.rule, value);
}

} // namespace effectpack
