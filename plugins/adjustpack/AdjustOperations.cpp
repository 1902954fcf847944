// The adjustment plug-in's operation table.
#include "plugins/adjustpack/AdjustOperations.h"

#include <string.h>

namespace adjustpack {

// Keeps parallel constant arrays indexed by operation number, with the lookups over them. A caller
// turns a key into an index with FindOperationKey and hands that index to the getters; each getter
// checks the range first, so the -1 of a failed lookup yields false or 0 rather than a read
// outside the array. The three arrays and the Operation enum must stay in the same order.
const char* const kOperationKeys[kOperationCount] = {
    "gray", "mono", "nega", "chan_decomp", "chan_merge", "col_reduce", "scaling",
};

const char* const kOperationNames[kOperationCount] = {
    "グレースケール", "2階調化", "階調の反転", "チャンネル分解",
    "チャンネル結合", "減色",    "拡大縮小",
};

namespace {

struct OperationTraits {
    bool batch;
    int32_t phases;
    bool sizeChange;
    int32_t dialog;
};

const OperationTraits kTraits[kOperationCount] = {
    {true, 1, false, 207}, {true, 1, false, 205}, {true, 1, false, 206}, {false, 1, false, 0},
    {false, 2, false, 0},  {true, 1, false, 208}, {true, 1, true, 209},
};

bool IsOperation(int32_t operation)
{
    return operation >= 0 && operation < kOperationCount;
}

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

int32_t FindOperationKey(const char* key)
{
    if (!key) return -1;
    const size_t length = strlen(key);
    for (int32_t i = 0; i < kOperationCount; ++i) {
        const char* candidate = kOperationKeys[i];
        // Equal lengths are settled here, so the loop below can bound k by one length for both
        // strings, and a mere prefix such as "gra" never matches.
        if (strlen(candidate) != length) continue;
        size_t k = 0;
        while (k < length && LowerAscii(key[k]) == LowerAscii(candidate[k])) ++k;
        if (k == length) return i;
    }
    return -1;
}

bool IsBatchOperation(int32_t operation)
{
    return IsOperation(operation) && kTraits[operation].batch;
}

bool IsSizeChangeOperation(int32_t operation)
{
    return IsOperation(operation) && kTraits[operation].sizeChange;
}

int32_t GetOperationPhases(int32_t operation)
{
    return IsOperation(operation) ? kTraits[operation].phases : 0;
}

int32_t GetOperationDialog(int32_t operation)
{
    return IsOperation(operation) ? kTraits[operation].dialog : 0;
}

} // namespace adjustpack
