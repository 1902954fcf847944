// Image-type detection from the first bytes of a block.
#include "raster/bitmap/TQImageType.h"

#include <string.h>

#include "core/io/TQInflate.h"
#include "core/io/TQMemoryFile.h"

namespace {

bool StartsWith(const uint8_t* bytes, uint32_t size, const char* prefix, uint32_t length)
{
    return size >= length && memcmp(bytes, prefix, length) == 0;
}

// 7 or 8 for a compressed container whose content starts "TQim" or "TQa2";
// -1 for any other content or any failure.
int32_t ContainerContentType(const void* data, uint32_t size)
{
    TQMemoryFile* file = new TQMemoryFile();
    // Only the start matters: a block beyond the stream's range is read as
    // its first 2 GB.
    file->Attach(data, 0, size > static_cast<uint32_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(size));
    TQInflate reader(kTQContainerId);
    if (reader.Open(file, nullptr, "DetectImageType") != 1) return -1;  // the reader destroyed the file
    char content[4] = {0, 0, 0, 0};
    const int32_t n = reader.Read(content, 0, 4);
    reader.Close();
    if (n != 4) return -1;
    if (memcmp(content, "TQim", 4) == 0) return kTQImageTypeTQim;
    if (memcmp(content, "TQa2", 4) == 0) return kTQImageTypeTQa2;
    return -1;
}

} // namespace

int32_t DetectImageType(const void* data, uint32_t size)
{
    if (!data) return kTQImageTypeUnknown;
    const uint8_t* b = static_cast<const uint8_t*>(data);
    if (size >= 2 && b[0] == 0x41 && b[1] == 0x74) return kTQImageTypeLayeredTexture;
    if (size >= 2 && b[0] == 0x41 && b[1] == 0x66) return kTQImageTypeContainer6641;
    if (StartsWith(b, size, "\x89PNG\r\n\x1A\n", 8)) return kTQImageTypePng;
    if (StartsWith(b, size, "DDS ", 4)) return kTQImageTypeDds;
    if (StartsWith(b, size, "\xFF\xD8\xFF", 3)) return kTQImageTypeJpeg;
    if (size < 2) return kTQImageTypeUnknown;
    if (b[0] == 0x41 && b[1] == 0xFA) {
        const int32_t type = ContainerContentType(data, size);
        if (type >= 0) return type;
    }
    if (b[0] == 'B' && b[1] == 'M') return kTQImageTypeBmp;
    if (StartsWith(b, size, "GIF87a", 6) || StartsWith(b, size, "GIF89a", 6)) return kTQImageTypeGif;
    if ((b[0] == 'M' && b[1] == 'M') || (b[0] == 'I' && b[1] == 'I')) return kTQImageTypeTiff;
    return kTQImageTypeUnknown;
}
