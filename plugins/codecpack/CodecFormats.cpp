// The codec plug-in's operation table.
#include "plugins/codecpack/CodecFormats.h"

#include <string.h>

namespace codecpack {

namespace {

// Maps operation keys to format indices and indices to fixed table entries. The rows must stay in
// the order of CodecFormat, because FindFormatKey returns a row's position and GetFormatInfo uses
// it as the index.
const CodecFormatInfo kFormats[kFormatCount] = {
    {"bmp", "BMPファイル", "bmp", 0},
    {"jpeg", "JPEGファイル", "jpg;jpeg", 2},
    {"png", "PNGファイル", "png", 5},
    {"gif", "GIFファイル", "gif", 3},
};

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

int32_t FindFormatKey(const char* key)
{
    if (!key) return -1;
    const size_t length = strlen(key);
    for (int32_t i = 0; i < kFormatCount; ++i) {
        const char* name = kFormats[i].key;
        if (strlen(name) != length) continue;
        size_t k = 0;
        while (k < length && LowerAscii(key[k]) == name[k]) ++k;
        if (k == length) return i;
    }
    return -1;
}

const CodecFormatInfo* GetFormatInfo(int32_t format)
{
    return format >= 0 && format < kFormatCount ? &kFormats[format] : nullptr;
}

} // namespace codecpack
