// The codec plug-in's operation table: the four formats it reads and
// writes, each chosen by the operation key that the host passes first to
// every export, with the display name, the extension list and the GDI+
// encoder slot of the format.
#pragma once

#include <stdint.h>

namespace codecpack {

enum CodecFormat : int32_t {
    kFormatBmp = 0,
    kFormatJpeg = 1,
    kFormatPng = 2,
    kFormatGif = 3,
    kFormatCount = 4,
};

struct CodecFormatInfo {
    const char* key;         // the operation key ("bmp", "jpeg", "png", "gif")
    const char* name;        // display name (Shift-JIS), PluginGetName
    const char* extensions;  // "jpg;jpeg", FilePluginGetExt
    int32_t encoderSlot;     // slot of the GDI+ encoder table (image type code)
};

// The format index of a key: compared with each key in table order, ASCII
// letters without case and only at equal lengths; -1 for null or no match
// ("jpg" is an extension, not a key).
int32_t FindFormatKey(const char* key);

// The table entry of a format index 0..3; null otherwise. The texts belong
// to the library and stay valid while it is loaded.
const CodecFormatInfo* GetFormatInfo(int32_t format);

} // namespace codecpack
